/*
 * Builds the portal's room type text from the connection's allotment row and fetches bookings with
 * one HTTP request. The set-up leaves that text in the run's hand-over members and the download
 * reads it from there, so the set-up must have run for the same connection first. The answer is
 * searched for an error element before it goes to scan_answer, whose hooks rename some tags and
 * gather the price and quota texts until the booking is imported.
 */
#include "engines/sync/howo_download.h"

#include "platform/db/cursor.h"
#include "platform/net/http_client.h"
#include "platform/xbase/value.h"
#include "engines/sync/booking_record.h"
#include "engines/sync/channel_request.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/run_context.h"
#include "engines/sync/scan_bookings.h"

namespace engines::sync {

namespace {

constexpr int described_slots = 12;

}  // namespace

QString hostelworld_room_types(const db::cursor& q)
{
    QString out;
    for (int slot = 1; slot <= described_slots; ++slot) {
        // Slots count from 1 but the columns from 0: slot 1 reads qnam_0, rtypehw0, bed0 and
        // ensuite0.
        const QString suffix = QString::number(slot - 1);
        const QString name = q.text(QStringLiteral("qnam_") + suffix).trimmed();
        const QString type = q.text(QStringLiteral("rtypehw") + suffix);
        if (name.isEmpty() || type.trimmed().isEmpty())
            continue;
        long long beds = 0;
        try {
            // The last two digits are the bed count: 104 gives 4. A value that cannot be converted
            // gives 0 beds and the slot is still listed.
            beds = q.number(QStringLiteral("bed") + suffix).to_int() % 100;
        } catch (const std::exception&) {
            beds = 0;
        }
        // Slot 2 with 6 beds, its own bathroom and the type "T" becomes "R2;6,1,T;". The type goes
        // out untrimmed, as stored.
        out += u'R' + QString::number(slot) + u';' + QString::number(beds) + u',' +
               (q.logical(QStringLiteral("ensuite") + suffix) ? u'1' : u'0') + u',' + type + u';';
    }
    return out;
}

void control_init_howo(run_context& run)
{
    run.http().set_login({}, {});
    QString& types = run.hand_over_members().hwroomtypes;
    // Emptied before the seek, so a connection without an allotment row does not keep the text of
    // the one before.
    types.clear();
    db::cursor& c = run.connection();
    db::cursor& q = run.table(QStringLiteral("s_quota"));
    // The seek needs the order "reg"; the cursor is the run's, so its former order is put back at
    // the end.
    const QString order = q.order();
    q.set_order(QStringLiteral("reg"));
    if (q.seek_fields({xbase::value(c.text(QStringLiteral("org"))), xbase::value(c.text(QStringLiteral("firm"))),
                       xbase::value(c.text(QStringLiteral("reg")))},
                      db::seek_mode::exact))
        types = hostelworld_room_types(q);
    q.set_order(order);
}

int internet_one_download_howo(run_context& run)
{
    run.hand_over_members().modifyregcode.clear();  // modifications are the own server's
    std::optional<channel_request> fields = login_request(run, QStringLiteral("HostelNumber"), QStringLiteral("Pass"));
    if (!fields)
        return -1;
    const long long count = stored_count(run);
    // A stored count of 8 asks with Ref 7.
    fields->add(QStringLiteral("Ref"), QString::number(count - 1), false);
    fields->add(QStringLiteral("Action"), QStringLiteral("BOOKINGS"), false);
    fields->add(QStringLiteral("RoomTypes"), run.hand_over_members().hwroomtypes);
    const std::optional<QString> body = post_download(run, *fields);
    if (!body)
        return -1;
    if (const qsizetype at = body->indexOf(QLatin1String("<error>")); at >= 0) {
        // The 7 is the length of "<error>". Without a closing tag the length -1 takes the rest of
        // the body.
        const qsizetype end = body->indexOf(QLatin1String("</error>"), at + 7);
        // the portal's words go into the error display and the run log: one line, not too long
        const QString message = one_line(body->mid(at + 7, end < 0 ? -1 : end - at - 7));
        run.error(in_error::hostelworld_refused, in_error::invalid_access, message);
        return -1;
    }
    QString prices, quotas;
    scan_hooks hooks;
    hooks.cut_tag_at_blank = true;
    hooks.ends_list = [](QStringView name) { return name == u"bookings" || name == u"Bookings"; };
    hooks.entry = [&](booking_record& r, QStringView name, QStringView text) {
        if (name == u"f_Regnr") {
            r.add_view(u"f_regnr", text);
        } else if (name == u"country") {
            r.add_view(u"cou", text);
        } else if (name == u"price") {
            r.add_view(u"price", text);
            prices += text;
            prices += u"\r\n";
        } else if (name == u"quota") {
            r.add_view(u"quota", text);
            quotas += text;
            quotas += u"\r\n";
        } else {
            r.add_view(name, text);
        }
    };
    // Both collections are emptied once they are in the record; otherwise the next booking's mail
    // text would repeat them.
    hooks.before_import = [&](booking_record& r) {
        r.add(QStringLiteral("mail_body"), prices + QStringLiteral("\r\n") + quotas);
        prices.clear();
        quotas.clear();
    };
    return scan_answer(run, *body, QLatin1StringView("<bookings"), Qt::CaseInsensitive, hooks, status_line(run, QStringLiteral("3")));
}

}  // namespace engines::sync
