// f_hq_history: the change log of a reservation's paths and the guests' stay history.
#include "engines/reservation/f_hq_history.h"
#include "engines/availability/fb_config.h"
#include "engines/common/code_control.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/f_hq_run.h"
#include "engines/reservation/stay_roles.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::availability::fb_config;
using engines::common::row_fields;
using xbase::decimal;

namespace {

// The stay row of the path's guest of `type` (s_guest_st in order ident: the path's house,
// ident and position, then the type).
bool seek_stay(db::cursor& st, const db::cursor& p, const QString& type)
{
    // On success st stands on the row found, and the callers then remove or fill that current row.
    std::vector<xbase::value> key = engines::reservation::path_fields(p);
    key.emplace_back(type);
    return st.seek_fields(key, db::seek_mode::exact);
}

}  // namespace

f_hq_history::f_hq_history(f_hq& hq) : f_hq_job(hq) {}

// --- change log ---------------------------------------------------------------------------------

void f_hq_history::history()
{
    // Works on the current rows of s_reser_p and s_reser and has to run while their changes are
    // still pending, since it compares them with what is stored.
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& head = ctx_->s_reser();
    auto changed = [](const db::cursor& c, const char* f) { return c.field_changed(c.index_of(QString::fromLatin1(f))); };
    const int f_checkio = p.index_of(QStringLiteral("checkio"));
    // A new path is logged whatever its fields hold.
    bool write = p.is_added();
    for (const char* f : {"arrival", "departure", "number", "beds", "boardtype"})
        write = write || changed(p, f);
    // checkio is compared by value, so one set and then put back to its stored value does not
    // count as a change.
    write = write || !(p.get(f_checkio) == p.stored_value(f_checkio));
    // These two belong to the reservation, so changing either logs a line for the current path
    // even if the path itself is untouched.
    write = write || changed(head, "st_conf") || changed(head, "regcode");
    if (!write)
        return;

    const QString boardtype = p.text(QStringLiteral("boardtype"));
    QString board;
    if (nelv1_) {
        board = xbase::rtrim(nelv1_->code_descript(QStringLiteral("boardtype"), boardtype));
    }
    // Numbers take a fixed width to keep the columns aligned: position 2 at width 3 becomes two
    // blanks and a 2. The user and board texts are trimmed, so what follows them shifts.
    auto right = [](const decimal& n, int w) { return row_fields::str(n, w); };
    const QString line = framework::datetime_text(os::clock::now_value()) + u' '
                         + xbase::padr(head.text(QStringLiteral("regcode")), 2)
                         + xbase::padr(head.text(QStringLiteral("st_conf")), 1)
                         + right(p.number(QStringLiteral("position")), 3) + u' '
                         + framework::date_text(p.day(QStringLiteral("arrival"))) + QStringLiteral(" - ")
                         + framework::date_text(p.day(QStringLiteral("departure"))) + QStringLiteral(" =")
                         + right(p.number(QStringLiteral("nights")), 3) + QStringLiteral("   ")
                         + right(p.number(QStringLiteral("number")), 3) + QStringLiteral("  ")
                         + right(p.number(QStringLiteral("beds")), 3) + u' '
                         + xbase::rtrim(state_.user.g_user) + u' ' + xbase::padr(boardtype, 2) + u' '
                         + board + u' ' + xbase::padr(p.get_text(f_checkio), 1);
    const QString old = head.text(QStringLiteral("history"));
    // The newest line comes first. The field history is not among those tested above, so writing
    // it does not make the next path log a line.
    head.replace(QStringLiteral("history"), xbase::value::memo(line + QStringLiteral("\r\n") + old));
}

// --- stay history ------------------------------------------------------------------------------------

void f_hq_history::write_guest_st()
{
    // Brings the stay rows of the current path in line with the reservation: none when its regcode
    // keeps no history, otherwise one per role, with rows of unused roles removed.
    db::cursor& head = ctx_->s_reser();
    // Stays blank without a configuration or when the regcode is unknown, and blank is treated
    // below like "N".
    QString sw = QStringLiteral(" ");
    if (nelv1_) {
        fb_config cfg(nelv1_);
        // Positions count from 1 and include both ends, so 41 to 41 is a single character.
        if (auto control = cfg.control(QStringLiteral("regcode"), head.text(QStringLiteral("regcode"))))
            sw = engines::common::code_control::mid(*control, 41, 41);
    }
    // Tested before the switch, so with st_reorg filled the stay rows are neither written nor
    // deleted.
    if (!head.text(QStringLiteral("st_reorg")).trimmed().isEmpty())
        return;
    if (sw.trimmed().isEmpty() || sw == u"N") {
        delete_guest_st();
        return;
    }
    const auto rows = engines::reservation::stay_roles(head.text(QStringLiteral("guest_r")), head.text(QStringLiteral("guest_g")),
                                          head.text(QStringLiteral("guest_i")));
    for (const engines::reservation::stay_role& role : rows)
        write_guest_st2(sw, role.guest, role.staytype, role.type);
    db::cursor& st = ctx_->at(QStringLiteral("s_guest_st"));
    // A role that had a guest at an earlier save may have none now; its old row would otherwise
    // remain, as the loop above only visits the roles in use.
    for (const QString& type : engines::reservation::stay_roles_absent(rows))
        if (seek_stay(st, ctx_->s_reser_p(), type))
            row_fields::remove(st);
}

// Finds or adds the row of one role, then puts the current values into it. Both s_reser and
// s_reser_p must stand on the rows concerned.
void f_hq_history::write_guest_st2(const QString& /*sw*/, const QString& guest, const QString& staytype, const QString& type)
{
    db::cursor& head = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& house = ctx_->s_firm();
    db::cursor& st = ctx_->at(QStringLiteral("s_guest_st"));
    const QString orgc = house.text(QStringLiteral("orgc"));
    const QString firmc = house.text(QStringLiteral("firmc"));
    if (db::cursor* g1 = ctx_->find(QStringLiteral("s_guest1"))) {
        // Guests are sought under the house's orgc and firmc, not its org and firm. One marked
        // "*nohistory" ends the call before the stay row is sought, so nothing is added or
        // changed.
        if (g1->seek_fields({orgc, firmc, guest}, db::seek_mode::exact)
            && xbase::rtrim(g1->text(QStringLiteral("user10"))) == u"*nohistory")
            return;
    }
    // Taken once, so that wdate and cdate of a new row are equal.
    const xbase::datetime now = os::clock::now_value();
    if (!seek_stay(st, p, type)) {
        st.append();
        st.replace(QStringLiteral("ident"), head.text(QStringLiteral("ident")));
        // The names cross over: orgc and firmc of the stay row hold the reservation's org and
        // firm, while its org and firm get the house's orgc and firmc below. With ident, position
        // and type they form the key seek_stay uses, so a wrong value here would add another row
        // at the next save.
        st.replace(QStringLiteral("orgc"), head.text(QStringLiteral("org")));
        st.replace(QStringLiteral("firmc"), head.text(QStringLiteral("firm")));
        st.replace(QStringLiteral("position"), p.number(QStringLiteral("position")));
        st.replace(QStringLiteral("type"), type);
        // Set on adding only; later changes move cdate and leave wdate alone.
        st.replace(QStringLiteral("wdate"), now);
    }
    const xbase::date arrival = p.day(QStringLiteral("arrival"));
    const QDate a = arrival.to_qdate();
    const decimal number = p.number(QStringLiteral("number"));
    bool wrote = false;
    // put tells whether the value differed, and wrote gathers this over the fields. The |= still
    // runs put after an earlier change; a short-circuiting || would skip the remaining fields.
    auto put = [&](const char* f, const xbase::value& v) { wrote |= row_fields::put(st, QString::fromLatin1(f), v); };
    put("org", orgc);
    put("firm", firmc);
    put("guest", guest);
    // Without a valid arrival both year and month are empty texts. The month has two digits, so
    // March gives "03" and sorts before "10".
    put("stayyear", a.isValid() ? QString::number(a.year()) : QString());
    put("staymonth", a.isValid() ? QStringLiteral("%1").arg(a.month(), 2, 10, QChar(u'0')) : QString());
    put("reg", head.text(QStringLiteral("reg")));
    put("arrival", arrival);
    put("departure", p.day(QStringLiteral("departure")));
    // Number times nights: 2 for 3 nights gives 6.
    put("total", number * p.number(QStringLiteral("nights")));
    put("number", number);
    put("regcode", head.text(QStringLiteral("regcode")));
    put("boardtype", p.text(QStringLiteral("boardtype")));
    put("staytype", staytype);
    put("ruser05h", head.text(QStringLiteral("ruser05")));
    put("bdate", head.day(QStringLiteral("bdate")));
    put("bvalue", head.number(QStringLiteral("bvalue")));
    put("cancelled", head.day(QStringLiteral("cancelled")));
    // The stamps follow a real change only, so that a save without changes writes nothing.
    if (wrote || st.is_added()) {
        st.replace(QStringLiteral("cdate"), now);
        st.replace(QStringLiteral("user"), state_.user.g_user);
    }
}

void f_hq_history::delete_guest_st()
{
    db::cursor& st = ctx_->at(QStringLiteral("s_guest_st"));
    // Each type is sought afresh, so a missing row is passed over and the others still go. Rows of
    // the reservation's other paths stay, as the key holds the position.
    for (const char* type : {"1", "2", "3"})
        if (seek_stay(st, ctx_->s_reser_p(), QLatin1String(type)))
            row_fields::remove(st);
}
