// The NTAK report (channel type "ntak"): the house's rooms and beds, the stays of the
// reservations changed since the last complete report, their payments and revenue, and the
// cash desk's, as up to six XML documents POSTed over HTTPS with a bearer token.
//
// Rules of this system:
// - The token is the control text of code "auth" of list "hungary", sealed under the
//   installation's channel pass phrase (engines::prices::channel_credentials::seal_entry with entry
//   "hungary;auth"); it is opened only for the request header and reaches no status line,
//   error or warning.
// - A reservation counts as changed by its cdate, or by its wdate while cdate is empty (a
//   reservation never edited since it was made is reported too).
// - Cash-desk sales are taken from the day of the last report on, so a sale made on that day
//   after the report is not left out; NTAK takes a sent payment again under the same id.
// - Every request is bounded (connect 5 s, answer within the run's time-out, answers capped);
//   a request without answer counts as the service not reachable: error 601, nothing more is
//   sent, and the time stamp stays.
// - A report moves lastpdate only when every request was answered with status 200.
#pragma once

#include "engines/sync/sync_fwd.h"
#include "framework/framework_fwd.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/xbase/date.h"

namespace engines::sync {

inline constexpr int ntak_error_unreachable = 601;  // #1 server
inline constexpr int ntak_error_refused = 602;      // #1 HTTP status

// Always 0: the report brings no bookings and does not stop the run.
int internet_one_download_ntak(run_context& run);

namespace ntak {

// One document of a report, in the order of sending.
struct document {
    QString what;      // "rooms", "reservations", "credits", "debits", "house account credits" ...
    QString name;      // "Rooms", "Reservations", ..., "Credits House Account resId=0"
    QString resource;  // "/rooms", "/reservations", "/credits" or "/debits"
    QByteArray xml;    // UTF-8
    int elements = 0;  // sent only when it holds one
};

// What the report of house org/firm sends, read from the stored rows and the configuration
// `config` (list "hungary"); `lastpdate` empty for the first report, `today` the calendar date.
std::vector<document> build(db::session& s, nelv& config, const framework::house_key& house,
                            const xbase::datetime& lastpdate, const xbase::date& today);

// The upper-case hexadecimal MD5 digest of `text` in UTF-8.
QString md5_upper(const QString& text);

}  // namespace ntak

}  // namespace engines::sync
