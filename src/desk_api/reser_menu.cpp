/*
 * Builds the shortcut menus on a reservation and carries out what was chosen. popup020 collects
 * the choice in locals and acts after the menu has closed: popup020_1 opens a form, popup021 and
 * popup021_1 extend the stay, and set_checkin writes the check-in state. These paths first confirm
 * that the reservation is still stored. Where a pooled form is needed, they take a slot from
 * reser_pool, put its form on the reservation's record and path, and only then let it work or show
 * it.
 */
#include "desk_api/reser_menu.h"

#include <QApplication>
#include <QPushButton>

#include "desk_api/reser_operations.h"
#include "desk_api/reser_pool.h"
#include "engines/desklists/checkin_state.h"
#include "engines/reservation/reser_tables.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/shortcut_menu.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace desk_api {

namespace {

const QString k_summary = QStringLiteral("m_reser");
const QString k_billing = QStringLiteral("s_reser11");

// The caller's pending changes of heads and paths go when it may be closed (it does not edit),
// so that what it shows afterwards is what is stored.
void discard(const reser_menu::caller& c, const char* alias)
{
    if (!c.closable || !c.form)
        return;
    if (db::cursor* cur = c.form->session().find(QString::fromLatin1(alias)))
        if (!cur->is_read_only() && cur->has_pending())
            cur->revert_all();
}

// A reservation's number as s_reser stores it.
QString stored_ident(const nelvform& f, const QString& ident)
{
    return f.session().padded(QStringLiteral("s_reser"), QStringLiteral("ident"), ident);
}

bool head_stored(const nelvform& f, const QString& ident)
{
    return engines::reservation::reser_tables::head_stored(f.session(), f.form_house(), stored_ident(f, ident));
}

// A path counts as stored when its days can be read; the days themselves are not needed here.
bool path_stored(const nelvform& f, const QString& ident, int position)
{
    return engines::reservation::reser_tables::stored_path_days(f.session(), f.form_house(), stored_ident(f, ident),
                                                       xbase::decimal(position))
        .has_value();
}

void activate(const reser_menu::caller& c)
{
    if (c.activate)
        c.activate();
}

nelvbtns* bar_of(nelvform* f) { return f ? qobject_cast<nelvbtns*>(f->bar_widget()) : nullptr; }

// The pooled form on the reservation: record, ends of the list, navigation.
bool place(nelvform* f, reser_operations& o, const QString& ident, int position)
{
    const int record = o.ident(ident);
    // Record 0 means the form did not find the number; the callers then give up before anything is
    // shown.
    if (record == 0)
        return false;
    o.recno(record);
    if (nelvbtns* bar = bar_of(f)) {
        bar->leave_ends();
        bar->navrefresh(position <= 1, false);
    }
    return true;
}

void refresh_page(reser_operations& o)
{
    if (nelvpageframe* pages = o.reser_pages())
        pages->page_activated();
}

bool forms_there() { return reser_pool::available(); }

// The entry just defined as `bar` has no action: a heading, shown but not to be chosen (a
// choice that does nothing); a divider stays a divider.
void heading(forms::shortcut_menu& m, int bar, const QString& menu)
{
    const auto& entries = m.entries(menu);
    // The entry is looked up again because definebar tells only that it was defined; the last one
    // is it when the bar numbers agree.
    if (!entries.empty() && entries.back().bar == bar && !entries.back().divider)
        m.set_enabled(bar, false, menu);
}

// The check-in state entries of `menu`: each sets `chosen` to its state. With `batch` the
// batch check-out entry ("X") too; `plain` leaves web check-in out.
void checkin_entries(forms::shortcut_menu& m, const QString& state, bool batch, const QString& menu,
                     std::optional<QString>& chosen, bool plain = false)
{
    const QString now = state.isEmpty() ? QStringLiteral(" ") : state.left(1);
    struct st {
        int bar;
        const char* key;
        const char* value;
        bool shown;
    };
    // State 1 offers 1, 8 and blank; 8 offers 1 and 8; blank offers 1 and blank. 0 is added unless
    // plain is set, and a current 0 then offers 8 as well.
    const st states[] = {
        {3, "popup017_2", "1", true},
        {4, "popup017_3", "8", now == u"8" || now == u"1" || (!plain && now == u"0")},
        {1, "popup017_1", " ", now == u" " || now == u"1"},
        {2, "popup017_0", "0", !plain},
        {5, "popup017_9", "X", batch},
    };
    for (const st& s : states) {
        if (!s.shown || !m.definebar(s.bar, QString::fromLatin1(s.key), menu))
            continue;
        const QString value = QString::fromLatin1(s.value);
        // The batch entry is an action and not a state, so it never carries the mark.
        m.mark(s.bar, s.bar != 5 && value == now, menu);
        m.on_choose(s.bar, [&chosen, value] { chosen = value; }, menu);
    }
}

}  // namespace

// Maps a default action to an opening code: N gives 20, Y 19, B 11, and 2 to 8 give themselves.
// Everything else, 1, 9 and E included, gives 0, which popup020_1 ignores.
int reser_menu::default_code(const QString& action)
{
    const QString a = action.trimmed().toUpper();
    if (a == QLatin1String("N"))
        return 20;
    if (a == QLatin1String("Y"))
        return 19;
    if (a == QLatin1String("B"))
        return 11;
    bool ok = false;
    const int n = a.toInt(&ok);
    return ok && n >= 2 && n <= 8 ? n : 0;
}

QString reser_menu::popup017(nelv& n, const QString& state, bool batch, const QPoint& where)
{
    forms::shortcut_menu m(forms::shortcut_menu::config_or(n));
    // Optional, because a blank is a real choice: only an unset value means the menu closed
    // without one, and then the state passed in comes back.
    std::optional<QString> chosen;
    checkin_entries(m, state, batch, forms::shortcut_menu::main_name, chosen);
    m.show(where);
    return chosen.value_or(state);
}

// Shows the full menu and returns the code chosen. Opening codes are carried out here before
// returning; 110 (split) and 120 (merge) are only reported, for the caller to act on. 0 stands for
// nothing chosen, a check-in change, a new default or a stay extension.
int reser_menu::popup020(const caller& c, const QString& ident, int position, bool activate_flag, const QString& room,
                         std::optional<QString> checkin, bool extend, bool split, bool merge)
{
    if (!c.form)
        return 0;
    forms::shortcut_menu m(forms::shortcut_menu::config_or(c.form->nelv1));
    const framework::globals& g = framework::g();
    const QString def = g.inst.g_reseredit.trimmed().toUpper();
    int code = 0;
    std::optional<QString> chosen_state;
    bool extend_chosen = false;  // the nights' menu opens once this one has closed
    const bool form = forms_there();
    auto open_entry = [&](int bar, const char* key, const char* mark, int open, bool enabled, const QString& menu) {
        if (!m.definebar(bar, QString::fromLatin1(key), menu))
            return;
        if (mark)
            m.mark(bar, def == QLatin1String(mark), menu);
        m.set_enabled(bar, enabled, menu);
        m.on_choose(bar, [&code, open] { code = open; }, menu);
    };
    // Fills the submenu that changes the default action: a choice here only sets g_reseredit and
    // leaves code at 0, so no form opens.
    auto default_entry = [&](int bar, const char* key, const char* value) {
        const QString sub = QStringLiteral("shortcut2");
        if (!m.definebar(bar, QString::fromLatin1(key), sub))
            return;
        if (!value) {
            heading(m, bar, sub);
            return;
        }
        const QString v = QString::fromLatin1(value);
        m.on_choose(bar, [v] { framework::g().inst.g_reseredit = v; }, sub);
    };
    const QString main = forms::shortcut_menu::main_name;
    open_entry(100, "popup02000", "Y", 19, form, main);
    if (extend) {
        if (m.definebar(29, QStringLiteral("popup02029")))
            heading(m, 29, forms::shortcut_menu::main_name);
        if (m.definebar(30, QStringLiteral("popup02030"))) {
            m.mark(30, def == QLatin1String("E"));
            m.set_enabled(30, form);
            m.on_choose(30, [&extend_chosen] { extend_chosen = true; });
        }
    }
    m.definebar(97, QStringLiteral("popup02099"));
    static const char* const pages[] = {"2", "3", "4", "5", "6", "7", "8"};
    // Entry k opens page k + 1: popup02001 gets code 2 and is marked when the default is 2. Page 1
    // is not on offer.
    for (int k = 1; k <= 7; ++k)
        open_entry(k, QStringLiteral("popup0200%1").arg(k).toLatin1().constData(), pages[k - 1], k + 1, form, main);
    open_entry(8, "popup02008", "B", 11, form && forms::form_registry::has(k_billing), main);
    m.definebar(98, QStringLiteral("popup02099"));
    open_entry(20, "popup02020", "N", 20, forms::form_registry::has(k_summary), main);
    m.definebar(99, QStringLiteral("popup02099"));
    // Only a user with g_r02 set and g_userchio unset loses the check-in submenu; a caller that
    // passes no state gets none either.
    const bool may_checkin = !(g.user.g_r02 && !g.user.g_userchio);
    if (checkin && may_checkin && m.definebar(90, QStringLiteral("popup02090"))) {
        m.set_submenu(90, QStringLiteral("shortcut1"));
        checkin_entries(m, *checkin, false, QStringLiteral("shortcut1"), chosen_state, c.plain_checkin);
        m.definebar(96, QStringLiteral("popup02099"));
    }
    if (m.definebar(80, QStringLiteral("popup02080"))) {
        m.set_submenu(80, QStringLiteral("shortcut2"));
        default_entry(100, "popup02000", "Y");
        default_entry(29, "popup02029", nullptr);
        default_entry(30, "popup02030", "E");
        default_entry(97, "popup02099", nullptr);
        for (int k = 1; k <= 7; ++k)
            default_entry(k, QStringLiteral("popup0200%1").arg(k).toLatin1().constData(), pages[k - 1]);
        default_entry(8, "popup02008", "B");
        default_entry(98, "popup02099", nullptr);
        default_entry(20, "popup02020", "N");
    }
    if (split || merge)
        m.definebar(109, QStringLiteral("popup02099"));
    if (split)
        open_entry(110, "popup02110", nullptr, 110, true, main);
    if (merge)
        open_entry(120, "popup02120", nullptr, 120, true, main);

    m.show(c.where);
    if (extend_chosen) {
        popup021(c, ident, position);
        return 0;
    }
    if (code != 0 && code != 110 && code != 120)
        popup020_1(code, c, ident, position, activate_flag, room);
    // A state choice leaves code at 0, so popup020_1 was not called; the caller is activated
    // whether or not the state was written.
    if (chosen_state) {
        set_checkin(c, ident, position, room, *chosen_state);
        activate(c);
        return 0;
    }
    return code;
}

void reser_menu::popup020_0(const QString& action, const caller& c, const QString& ident, int position, bool activate_flag,
                            const QString& room)
{
    // E is caught before default_code, which would turn it into 0 and open nothing.
    if (action.trimmed().toUpper() == QLatin1String("E")) {
        popup021(c, ident, position);
        return;
    }
    popup020_1(default_code(action), c, ident, position, activate_flag, room);
}

// Opens the reservation for a code: 20 the summary, 19 the form without choosing a page, 2 to 8
// that page, 11 the page with the open bill. Position 0 means the head alone, so no path is
// checked or selected.
void reser_menu::popup020_1(int code, const caller& c, const QString& ident, int position, bool activate_flag,
                            const QString& room)
{
    if (code < 1 || code > 20 || !c.form)
        return;
    nelvform& from = *c.form;
    discard(c, "s_reser");
    const bool head = head_stored(from, ident);
    if (position != 0) {
        discard(c, "s_reser_p");
        // A path or head gone from the tables means the caller shows outdated rows: it is
        // activated so that it can refresh, and no form opens.
        if (!path_stored(from, ident, position)) {
            activate(c);
            return;
        }
    }
    if (!head) {
        activate(c);
        return;
    }
    if (code == 20) {
        if (activate_flag && c.activated)
            *c.activated = false;
        const std::vector<xbase::value> args{xbase::value(from.form_house().org()), xbase::value(from.form_house().firm()),
                                             xbase::value(stored_ident(from, ident))};
        // The summary deletes itself on close, so no pointer is kept; make may give null, and then
        // nothing is shown.
        if (nelvform* summary = forms::form_registry::make(k_summary, args)) {
            summary->setAttribute(Qt::WA_DeleteOnClose);
            summary->modal = true;
            summary->show_form();
        }
        return;
    }
    reser_pool& pool = reser_pool::as_reser();
    if (code == 19) {
        const int slot = pool.use_reser(from.corg, from.cfirm);
        reser_operations* o = pool.ops(slot);
        if (!o || !place(pool.at(slot), *o, ident, position))
            return;
        if (position != 0)
            o->path(position);
        o->setmode(0);
        reser_pool::show(pool.at(slot));
        return;
    }
    // 1, 9, 10 and 12 to 18 have no page here; what passes is 2 to 8 and 11.
    if (code > 11 || (code > 8 && code < 11) || code == 1)
        return;
    const int slot = pool.use_reser_hide(from.corg, from.cfirm);
    reser_operations* o = pool.ops(slot);
    nelvform* f = pool.at(slot);
    if (!o || !place(f, *o, ident, position))
        return;
    nelvpageframe* pages = o->reser_pages();
    const int count = pages ? pages->count() : 0;
    if (pages) {
        // A frame with fewer pages than the code asks for shows its last one: code 11 on 10 pages
        // gives page 10 and skips jumpopenbill.
        if (code <= count) {
            if (code == 11)
                o->jumpopenbill();
            pages->set_active_page(code);
        } else {
            pages->set_active_page(count);
        }
    }
    if (position != 0)
        o->path(position);
    refresh_page(*o);
    // For page 7 the room is looked for while the form is still hidden; if that fails, the jump is
    // repeated once the form is up. Painting is off meanwhile, so the steps do not show.
    const bool found = code == 7 && o->jump_to_room(room);
    o->setmode(1);
    f->setUpdatesEnabled(false);
    reser_pool::show(f);
    if (code == 7 && !found)
        o->jump_to_room(room);
    f->setUpdatesEnabled(true);
    f->setFocus();
}

void reser_menu::popup021(const caller& c, const QString& ident, int position)
{
    if (!c.form)
        return;
    forms::shortcut_menu m(forms::shortcut_menu::config_or(c.form->nelv1));
    int nights = 0;
    bool before = false;
    for (int k = 1; k <= 5; ++k) {
        // Added only when the entry just before was defined, so a gap in the nights does not give
        // two in a row; bars 102 to 105 keep clear of the nights' 1 to 5.
        if (k > 1 && before)
            m.definebar(100 + k, QStringLiteral("popup02199"));
        before = m.definebar(k, QStringLiteral("popup021_%1").arg(k));
        if (before) {
            m.set_enabled(k, forms_there());
            m.on_choose(k, [&nights, k] { nights = k; });
        }
    }
    m.show(c.where);
    if (nights > 0)
        popup021_1(nights, c, ident, position);
}

// Adds 1 to 5 nights in a pooled form and leaves it open for the clerk: stay page first, then edit
// mode, the extension and the open bill. Without edit mode the form still appears, with no nights
// added.
void reser_menu::popup021_1(int nights, const caller& c, const QString& ident, int position)
{
    if (!c.form || nights < 1 || nights > 5 || !head_stored(*c.form, ident))
        return;
    reser_pool& pool = reser_pool::as_reser();
    const int slot = pool.use_reser_hide(c.form->corg, c.form->cfirm);
    reser_operations* o = pool.ops(slot);
    nelvform* f = pool.at(slot);
    if (!o || !place(f, *o, ident, position))
        return;
    o->show_page<reser_pages::stay>();
    if (position != 0)
        o->path(position);
    refresh_page(*o);
    o->setmode(0);
    nelvbtns* bar = bar_of(f);
    // The edit button is pressed only for a user without g_r02 and when the form is not editing
    // yet; the press may not lead to edit mode, hence the second test below.
    if (bar && !framework::g().user.g_r02 && !o->reser_editmode())
        bar->cmdedit_click();
    if (o->reser_editmode()) {
        o->extend_stay(nights);
        if (o->show_page<reser_pages::billing>()) {
            refresh_page(*o);
            o->jumpopenbill();
        }
    }
    f->setUpdatesEnabled(false);
    reser_pool::show(f);
    f->setUpdatesEnabled(true);
    // the clerk works on in the form: its bar's keys (Ctrl+S saves the extension) reach it
    f->setFocus();
}

// Asks for confirmation only when the day lies ahead; true means go on. State 1 is weighed against
// arrival, 8 against departure: a check-out due on the 12th while the hotel day is the 10th asks
// with 2 days. Other states, an empty day or a day already reached pass without a question.
bool reser_menu::checkin_in_time(nelv& n, const QString& state, const xbase::date& arrival, const xbase::date& departure,
                                 QWidget* parent)
{
    const xbase::date today = os::clock::hotel_day(framework::g().inst.g_hotelday);
    const bool in = state.left(1) == u"1", out = state.left(1) == u"8";
    const xbase::date& day = in ? arrival : departure;
    if (!(in || out) || day.empty() || !(today < day))
        return true;
    return forms::messages::ask_filled(n, in ? QStringLiteral("msgchio3") : QStringLiteral("msgchio4"), framework::date_text(day),
                                       QString::number(day - today), parent, QStringLiteral("checkin"));
}

// Writes the state for one path and returns whether it was saved. Two ways lead there: through a
// pooled form when g_checkinext is Y or the caller asks for it, else by a direct write to the
// tables. Position 0 is turned down, since a state needs a path.
bool reser_menu::set_checkin(const caller& c, const QString& ident, int position, const QString& room, const QString& state)
{
    if (!c.form)
        return false;
    nelvform& from = *c.form;
    discard(c, "s_reser");
    if (!head_stored(from, ident) || position == 0)
        return false;
    discard(c, "s_reser_p");
    // the stored path, its days for the question about an early check-in or check-out
    const auto days = engines::reservation::reser_tables::stored_path_days(from.session(), from.form_house(),
                                                                  stored_ident(from, ident), xbase::decimal(position));
    if (!days)
        return false;
    if (!checkin_in_time(forms::shortcut_menu::config_or(from.nelv1), state, days->first, days->second, &from))
        return false;
    const bool per_room = framework::g().inst.g_checkinext == QLatin1String("Y");
    if (per_room || c.checkin_by_form) {
        if (!forms_there())
            return false;
        reser_pool& pool = reser_pool::as_reser();
        const int slot = pool.use_reser_hide(from.corg, from.cfirm);
        reser_operations* o = pool.ops(slot);
        nelvform* f = pool.at(slot);
        if (!o)
            return false;
        const int record = o->ident(ident);
        if (record == 0)
            return false;
        o->recno(record);
        o->path(position);
        // The form must stand on the record and path before this call. The room goes along only
        // with g_checkinext at Y; otherwise an empty one is passed.
        o->checkin(record, position, per_room ? room : QString(), state);
        // Being out of edit mode is taken as the sign that the state was saved; only then is the
        // form left through its bar's exit button.
        const bool saved = !o->reser_editmode();
        if (saved) {
            if (nelvbtns* bar = bar_of(f))
                bar->cmdexit_click();
        }
        return saved;
    }
    // One short edit of head and path on a session of its own; a refusal is told.
    nelv& n = forms::shortcut_menu::config_or(from.nelv1);
    // A locked or failed write is told to the user; not_stored gives false without a message.
    switch (engines::desklists::write_checkin_state(from.session(), framework::house_key(from.corg, from.cfirm), ident, position, state, framework::g().user.g_user)) {
    case engines::desklists::checkin_write::stored:
        return true;
    case engines::desklists::checkin_write::not_stored:
        return false;
    case engines::desklists::checkin_write::locked:
        forms::messages::tell(n, QStringLiteral("msgchio1"), forms::notice_icon::warning, &from);
        return false;
    case engines::desklists::checkin_write::failed:
        forms::messages::tell(n, QStringLiteral("msgchio2"), forms::notice_icon::warning, &from);
        return false;
    }
    return false;
}

}  // namespace desk_api
