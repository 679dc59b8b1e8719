#include "engines/sync/hoe_download.h"

#include "platform/db/cursor.h"
#include "platform/net/http_client.h"
#include "engines/sync/booking_record.h"
#include "engines/sync/channel_request.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/run_context.h"
#include "engines/sync/scan_bookings.h"

namespace engines::sync {

namespace {

void partner_entry(booking_record& r, const QString& name, const QString& raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return;
    if (name == u"count") {
        r.add(QStringLiteral("regnr"), text);
        r.add(QStringLiteral("count"), text);
    } else if (name == u"guests") {
        r.add(QStringLiteral("pad"), text);
    } else if (name == u"booking_no") {
        r.add(QStringLiteral("f_regnr"), text);
    } else if (name == u"booking_date") {
        r.add(QStringLiteral("date"), text);
    } else if (name == u"first_name") {
        r.add(QStringLiteral("firstname"), text);
    } else if (name == u"last_name") {
        r.add(QStringLiteral("lastname"), text);
    } else if (name == u"country") {
        r.add(QStringLiteral("cou"), text);
    } else if (name == u"currency") {
        r.add(QStringLiteral("currency"), text.toUpper());
    } else if (name == u"uarr") {
        r.add(QStringLiteral("arrival"), text);
        r.add(QStringLiteral("uarr"), text);
    } else if (name == u"udep") {
        r.add(QStringLiteral("depart"), text);
        r.add(QStringLiteral("udep"), text);
    } else {
        r.add(name, text);
    }
}

}  // namespace

void control_init_hoe(run_context& run) { run.http().set_login({}, {}); }

int internet_one_download_hoe(run_context& run)
{
    run.hand_over_members().modifyregcode.clear();  // modifications are the own server's
    std::optional<channel_request> fields = login_request(run, QStringLiteral("user"), QStringLiteral("passwd"));
    if (!fields)
        return -1;
    const long long count = stored_count(run);
    fields->add(QStringLiteral("count"), QString::number(count == 0 ? 1 : count), false);
    fields->add(QStringLiteral("house"), connection_field(run, "in_house"));
    const std::optional<QString> body = post_download(run, *fields);
    if (!body)
        return -1;
    scan_hooks hooks;
    hooks.pending_marks_house = false;
    hooks.entry = partner_entry;
    return scan_answer(run, *body, QLatin1StringView("<bookings>"), Qt::CaseSensitive, hooks, status_line(run, QStringLiteral("3")));
}

}  // namespace engines::sync
