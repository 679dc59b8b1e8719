// kovauto's start-up: the installation of the working folder (never created here: a new
// installation needs its supervisor's password from a person), the settings with the
// unattended error handler, no dialogs. A failure goes to kovautoerror.txt and ends the run.
// The synchronisation cycle itself runs on top of this.
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "shell/start_arguments.h"

namespace db {
class installation;
class session;
}  // namespace db

namespace shell {

class auto_program {
public:
    auto_program(start_arguments args, QString root, QString program_folder = {});
    ~auto_program();

    bool start();   // false: the run ends (the error record is written)
    void shutdown();  // OnShutdownserver: no notice, no question

    // --- synchronisation run
    // One run of the synchronisation cycle: the downloads of the enabled channel connections
    // (none are built yet, so no house receives bookings), then the formula prices of the
    // houses whose downloads ran, before the uploads.
    void run_cycle();
    // The guest mirror pulled once per guest-file house (while "mysql" is set); the houses
    // that took rows.
    QStringList pull_mirror();
    // The formula prices of `houses` (org + firm each) recalculated after the downloads;
    // failures and one summary per house go to the run log, nothing waits for an answer.
    void update_prices(const QStringList& houses);
    // The floating allotments of `houses` recalculated after the prices, before the uploads;
    // a night that cannot be saved ends that house's run, its text in the error file.
    void update_floats(const QStringList& houses);
    // --- end synchronisation run
    db::session* session() { return session_.get(); }

private:
    start_arguments args_;
    QString root_, folder_;
    std::shared_ptr<db::installation> inst_;
    std::unique_ptr<db::session> session_;
};

}  // namespace shell
