// The free-bed server's protocol: "READ" with a day offset K answers the free beds
// (rooms in a house that books rooms) of the house for the seven days from today + K, as
// "SEND" and seven records of 13 bytes: weekday (2), date as the installation shows it
// (8), free count (3). Headless: the window a_server puts it on a listener.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "engines/availability/f_freebeds.h"
#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/net/tcp_listener.h"
#include "platform/xbase/convert.h"

namespace inventory {

class free_bed_service {
public:
    static constexpr int port = 8798;
    static constexpr int buffer_size = 1024;

    // The session holds the tables of open_server_tables (without the matrix tables).
    free_bed_service(db::session& s, nelv& nelv1, QString org, QString firm);

    // The reply to one request; empty when the request gets none.
    QByteArray reply(const QByteArray& request);
    std::unique_ptr<net::reply_job> answer(const QByteArray& request);

    // The 8-character date text of a record: the installation's date format with
    // two-digit years (the record has room for no more).
    QString date_text(const xbase::date& d) const;

private:
    // The installation's settings with two-digit years; the date text of a record in them.
    static xbase::settings record_settings(xbase::settings set);
    static QString date_text(const xbase::date& d, const xbase::settings& set);
    db::session& s_;
    nelv& nelv1_;
    QString org_, firm_;
    // A request's blank stay segment and guest number, in their declared widths (made once)
    const QString blank_ident_, blank_guest_;
    f_freebeds engine_;
    // Weekday texts "1" Monday .. "7" Sunday, read on the first request (the window's texts
    // are read once, like every form's).
    std::vector<QString> weekdays_;
    // The records' weekday and date bytes for the seven days from heads_day_: the same for
    // every request of the day (the session's settings do not change).
    std::optional<xbase::date> heads_day_;
    std::array<QByteArray, 7> heads_;
};

}  // namespace inventory
