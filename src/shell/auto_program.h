// kovauto's start-up: the installation of the working folder (never created here: a new
// installation needs its supervisor's password from a person), the settings with the
// unattended error handler, no dialogs. A failure goes to kovautoerror.txt and ends the run.
// The synchronisation cycle itself runs on top of this.
#pragma once

#include <memory>

#include <QString>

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
    db::session* session() { return session_.get(); }

private:
    start_arguments args_;
    QString root_, folder_;
    std::shared_ptr<db::installation> inst_;
    std::unique_ptr<db::session> session_;
};

}  // namespace shell
