// all_house_dates: the due-date list of every house of every installation, without a
// window. The houses are those of the own installation's house table (one per org, firm and
// installation folder); a house whose data lie in another installation (s_firm.fuser12) is
// read from there, through framework::house_access only: a folder that names no
// installation leaves the house out. Each house's tables are opened once per fill in its
// installation, restricted to the house, and closed after it; the rules of the list are
// those of due_dates, with the reservation's own amounts (the cash program is never asked),
// the house's flags and the filter over the rows of the house's installation, the waiting-
// list test on that installation's rooms and days, and configuration from the own one.
//
// Rows carry the invoice recipient and the house's letterhead; they are grouped by type and
// recipient, where a recipient is a guest number of one guest file: the row's house's
// guest-file house (orgc + firmc) with guest_i. Each group gets its earliest due time, its
// total and one subtotal row. A row's installation is found again from its house key at every
// write, never from the folder text the list shows (rempath, cut to 50 characters).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "engines/reminders/due_dates.h"
#include "framework/globals.h"
#include "platform/db/db_fwd.h"

namespace engines::reminders {

class all_house_dates {
public:
    struct row : due_dates::row {
        QString descript, rempath;
        bool chngtb = false;            // the house lies in another installation
        QString match1r, match2r, reg;
        xbase::datetime arrival;
        QString guest_i, match1g;
        xbase::datetime termdateo;      // the group's earliest due time
        xbase::decimal totalcust;       // 5555555555555 less the group's total
        QString subtotal = QStringLiteral("0");   // "1" the group's subtotal row
        QString name1, name2, name3, street, zip_city, country, salutation, language;
        QString enveloppe, addr2, addr3, addr4, bank, bankcode, account;
        QString guest_house;            // orgc + firmc of the row's house
    };
    struct fill_result {
        std::vector<row> rows;          // the rows, then one subtotal row per group
        int houses = 0;                 // houses read
        QStringList left_out;           // org + firm of houses whose installation is not there
        long long read = 0;
        int closed = 0;
    };
    enum class order { termdate, guest_i, match1g, termdateo, totalcust };

    // `own`: a session of the own installation; `config`: the form's configuration access.
    all_house_dates(db::session& own, nelv& config, const framework::globals& state);
    ~all_house_dates();

    fill_result fill(const due_dates::context& c);
    // The order of a tag name ("termdate" when unknown).
    static order order_named(const QString& tag);
    // The rows to show, in `o`: order termdate leaves the subtotal rows out, the others put
    // each group's subtotal row after its rows; `type` restricts to types beginning with it.
    static std::vector<const row*> ordered(const std::vector<row>& rows, order o, const QString& type = {});

    // The root of the installation that holds the house `orgfirm`: the own one for a house
    // without folder, empty when its folder names no installation.
    QString root_of(const QString& orgfirm) const;
    // Writes in the row's installation; `missing` when that installation or the row is not there.
    due_dates::write_result set_closed(row& r, bool on);
    due_dates::write_result set_terminfo(row& r, const QString& text);

    // The reminder level after `level`: blank counts as "0"; "9" is followed by "A", "Z" by
    // "a"; "z" stays "z".
    static QString next_level(const QString& level);
    // The batch reminder of the marked rows: each in its installation, under the reservation's
    // and the row's locks, gets the reminder date, the next level, the user and now. The rows
    // that could not be written, as "org+firm ident type" lines.
    QStringList remind_batch(const std::vector<row*>& marked, const xbase::date& today, const QString& user,
                             const xbase::datetime& now);

private:
    due_dates::write_result in_installation(row& r, const std::function<due_dates::write_result(due_dates&)>& write);
    db::session* session_for(const QString& root);
    db::session& own_;
    nelv& config_;
    const framework::globals& state_;
    struct sessions;
    std::unique_ptr<sessions> d_;
};

}  // namespace engines::reminders
