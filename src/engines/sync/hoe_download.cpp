/*
 * Asks the partner engine for its bookings and has them scanned under the record's own key names.
 * The request is built from the login, the stored count and the house; the answer goes to
 * scan_answer, which is given partner_entry as its hook for the single elements.
 */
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

// Adds one element to the record under the key used here. Blank elements add no key at all, and a
// name without a branch of its own is kept unchanged.
void partner_entry(booking_record& r, QStringView name, QStringView raw)
{
    const QStringView text = raw.trimmed();
    if (text.isEmpty())
        return;
    // The engine's count fills two keys, regnr and count; its booking number goes to f_regnr
    // instead, so the two numbers must not be swapped.
    if (name == u"count") {
        r.add_view(u"regnr", text);
        r.add_view(u"count", text);
    } else if (name == u"guests") {
        r.add_view(u"pad", text);
    } else if (name == u"booking_no") {
        r.add_view(u"f_regnr", text);
    } else if (name == u"booking_date") {
        r.add_view(u"date", text);
    } else if (name == u"first_name") {
        r.add_view(u"firstname", text);
    } else if (name == u"last_name") {
        r.add_view(u"lastname", text);
    } else if (name == u"country") {
        r.add_view(u"cou", text);
    } else if (name == u"currency") {
        // The capitals are a new string, not a part of the answer's text, so this goes through add
        // and not add_view.
        r.add(QStringLiteral("currency"), text.toString().toUpper());
    } else if (name == u"uarr") {
        r.add_view(u"arrival", text);
        r.add_view(u"uarr", text);
    } else if (name == u"udep") {
        r.add_view(u"depart", text);
        r.add_view(u"udep", text);
    } else {
        r.add_view(name, text);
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
    // A stored count of 0 is sent as 1; other counts go out as they are.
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
