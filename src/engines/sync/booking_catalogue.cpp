// create_catalogue: a catalogue request (booking kind "K") as an inquiry of the connection's
// house, under the rules of the inquiry form in the guest-file house: its guest named by number
// or made from the booking, its number from the counter "reg" (drawn under the counter's lock
// and stored at once), the staff of its category, and the category's letter queued. The
// inquiry's own save (engines::correspondence::inquiry_save) adds what every inquiry save adds; the
// letter rows, the history row, the inquiry and a new guest are stored in the booking's one
// save, so a failed save leaves no letter behind.
#include <QStringList>

#include "engines/correspondence/f_spool.h"
#include "engines/correspondence/inquiry_save.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "engines/sync/booking_import_impl.h"

using xbase::value;

namespace engines::sync {

bool booking_import::create_catalogue(const QString& match)
{
    return d_->catalogue(match);
}

bool booking_import::impl::catalogue(const QString& match)
{
    // request sources the house does not take
    if (const std::optional<QString> excluded = control(q("no_cat"), QString())) {
        const QString list = u',' + excluded->trimmed() + u',';
        if (list.contains(u',' + text("fromd") + u','))
            return true;
    }
    const form_name as_inquiry(run, q("s_inquiry"));
    nelv config(run.session(), nelv::owner_info{q("s_inquiry"), true, orgc, firmc});
    config.init();
    db::session& s = run.session();
    db::cursor& inquiry = t("s_inquiry");
    inquiry.append();
    fill_defaults(config, inquiry, {});
    // the guest the booking or the connection names, as stored (right-aligned), else a new one
    QString key = text("guest");
    if (key.isEmpty() && !conn_text("guest").trimmed().isEmpty())
        key = conn_text("guest");
    if (key.isEmpty() || !find_guest(key))
        owner.create_guest(match);
    const QString guest_no = guest().on_row() ? guest().text(q("guest")) : QString();
    engines::correspondence::inquiry_save save(s, config, state());
    if (inquiry.text(q("reg")).trimmed().isEmpty()) {
        const QString reg = save.draw_number();
        if (reg.trimmed().isEmpty()) {
            // no number: the inquiry would clash with the next one; the request comes again
            run.error(0, in_error::counter_refused, q("reg"), text("regnr").trimmed());
            return false;
        }
        inquiry.replace(q("reg"), value(reg));
    }
    inquiry.replace(q("org"), value(org));
    inquiry.replace(q("firm"), value(firm));
    const QString crlf = q("\r\n");
    const std::pair<const char*, value> fields[] = {
        {"match1", value(match)},
        {"catcode", conn().get(q("catcode"))},
        {"inquiry", value(booking_record::date_of(rec().value(q("date"))))},
        {"guest", value(guest_no)},
        {"memo", value::memo(text("fromd") + crlf + text("house-name") + crlf + crlf + text("txt"))},
        {"catplan", value(text("catplan"))},
        {"fromd", value(text("fromd"))},
        {"house", value(text("house"))},
        {"email", value(text("mail"))},
        {"in_mail", value::memo(text("mail_body"))},
        {"user", value(state().user.g_user)},
        {"wdate", value(xbase::datetime::from_qdatetime(os::clock::now()))},
        {"cdate", value(xbase::datetime())}};
    for (const auto& [field, v] : fields)
        inquiry.replace(q(field), v);
    if (config.code(q("catcode"), conn().get(q("catcode"))))
        inquiry.replace(q("staff"), value(config.control().left(10)));
    // the category's letter, in the guest's language, under the guest-file house
    if (!s.is_open(q("s_spool")))
        s.open(q("s_spool"), q("s_spool"), db::buffering::table);
    {
        db::order_guard keep(s.at(q("s_spool")));
        s.at(q("s_spool")).set_order(q("reg"));
        engines::correspondence::f_spool spool(s, config, framework::house_key(orgc, firmc), state());
        spool.newinquiry();
    }
    // what every inquiry save adds (its history row in the guest file, the memo's stamp)
    save.children(false, false);
    if (!guest_no.trimmed().isEmpty())
        find_guest(guest_no);
    return true;
}

}  // namespace engines::sync
