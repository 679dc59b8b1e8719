// The bar's navigation refresh and its record actions in browse: add, copy, edit, undo,
// delete, the four moves and exit.
#include <exception>
#include <optional>
#include <tuple>
#include <utility>

#include <QApplication>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>

#include "framework/forms/drawing_held.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_page.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/quiet_refresh.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace {

using forms::drawing_held;

// A record lock taken for a step of the bar: let go as the step is left before it began (a
// read after the lock that fails, a hook that refuses), kept once it began (`keep`).
class lock_taken {
public:
    explicit lock_taken(db::cursor& c) : c_(c), rec_(c.recno()) {}
    ~lock_taken() { let_go(); }
    lock_taken(const lock_taken&) = delete;
    lock_taken& operator=(const lock_taken&) = delete;
    void keep() { kept_ = true; }
    void let_go()
    {
        if (std::exchange(kept_, true))
            return;
        try {
            c_.unlock(rec_);
        } catch (const std::exception& e) {
            qCWarning(lc_forms) << c_.alias() << "the lock of record" << rec_ << "could not be let go:" << e.what();
        }
    }

private:
    db::cursor& c_;
    long long rec_;
    bool kept_ = false;
};

bool has_next(db::cursor& c)
{
    if (c.eof())
        return false;
    c.skip(1);
    const bool next = !c.eof();
    c.skip(-1);
    return next;
}

bool has_previous(db::cursor& c)
{
    if (c.eof() || c.bof())
        return false;
    c.skip(-1);
    if (c.bof())
        return false;  // stands on the first record again, where it was
    c.skip(1);
    return true;
}

// The record lives until the save gives it its number; before that it has none to go back to.
void go_back_to(db::cursor& c, long long rec)
{
    try {
        if (rec > c.reccount() || !c.go_record(rec))
            c.go_top();
    } catch (const db::error&) {
        c.go_top();
    }
}

}  // namespace

// --- house positioning ---------------------------------------------------------------

void nelvbtns::seek_house(bool last)
{
    db::cursor& c = *nworkarea_;
    const QString house = form_.form_house().key();
    if (!last) {
        c.seek(house);
        return;
    }
    c.seek(house + xbase::chr(255));
    c.skip(-1);
}

bool nelvbtns::order_begins_with_house() const
{
    const QString key = nworkarea_->key_expression().remove(u' ').toLower();
    return key.startsWith(QLatin1String("org+firm"));
}

// The first call of a house-scoped form: the list opens inside the form's house (or at its
// last record with `lstartatend`), not wherever the table happens to stand.
void nelvbtns::first_positioning()
{
    db::cursor& c = *nworkarea_;
    const QString order = c.order().toLower();
    const bool at_end = form_.lstartatend && (order == QLatin1String("reg") || order == QLatin1String("lkey"));
    if (at_end) {
        if (house_bound()) {
            const QString house = form_.form_house().key();
            c.seek(house + QStringLiteral(" ") + xbase::chr(255));
            c.skip(-1);
        } else {
            c.go_bottom();
            endfile_ = true;
        }
        topfile_ = orgtopfile_ = false;
    } else if (house_bound() && !of_house() && order_begins_with_house()) {
        seek_house(false);
    }
}

// --- navrefresh --------------------------------------------------------------------

void nelvbtns::navrefresh(bool no_child_adjust, bool no_detail_refresh)
{
    navrefresh_after({}, no_child_adjust, no_detail_refresh);
}

void nelvbtns::navrefresh_after(const std::function<void()>& position, bool no_child_adjust, bool no_detail_refresh)
{
    if (!nworkarea_) {
        if (position)
            position();
        return;
    }
    db::cursor& c = *nworkarea_;
    // The positioning and the neighbours' checks read one state of the files under one lock
    // (the form's hooks run after it: they may ask the user), and the configuration is
    // checked against its file once for all of it and the detail refresh. A step of a form
    // that names the files it reads locks those alone.
    const bool first = form_.lorgfirminit();
    const QString files = first || form_.lorgfirmrefresh() || editmode_ ? QString() : form_.step_databases();
    std::optional<db::read_transaction> reading(std::in_place, form_.session(), files);
    const nelv::call lookups(form_.nelv1);
    if (position)
        position();
    if (first && form_.lorgfirm) {
        form_.position_house_row();
    }
    if (first || form_.lorgfirmrefresh()) {
        first_positioning();
        form_.house_table_placed();
    }
    form_.session().select(c);

    // The bar's own checks below step from the record to its neighbours and back; where the
    // house's checks took the same steps from the record and came back to it by them, their
    // answer is the bar's too (`walked`: the last, the first).
    std::optional<std::pair<bool, bool>> walked;
    ends_behind_ = false;
    if (!editmode_ && house_bound()) {
        const bool empty_order = c.order().compare(QLatin1String("no"), Qt::CaseInsensitive) == 0;
        // The pointer stands inside the house's records or right behind them.
        if (!of_house() && !c.bof() && !(c.eof() && empty_order))
            c.skip(-1);
        if (!of_house()) {
            orgtopfile_ = orgendfile_ = true;
            if (!empty_order) {
                orgoldorder_ = c.order();
                c.set_order(QStringLiteral("no"));
            }
            c.go_top();  // lists nothing: past the end
            endfile_ = true;
        } else {
            if (c.order().compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
                c.set_order(orgoldorder_);
            // A form worked on hidden whose controls wait (a save nobody looks at) leaves
            // the steps to the neighbours to its show or to whoever asks for the ends.
            if (states_wait())
                ends_behind_ = true;
            else
                walked = walk_house_ends(c);
        }
    }
    if (!ends_behind_)
        show_ends(walked);

    if (form_.active_page() == forms::list_page || form_.active_page() == 0)
        for (form_grid* g : form_.grids())
            g->refresh_grid();

    const bool hb = house_bound();
    const bool browse = !editmode_;
    if (!read_only()) {
        const auto& u = framework::g().user;
        QPushButton* edit = button(QStringLiteral("cmdEdit"));
        if (editmode_) {
            edit->setEnabled(true);
        } else if (c.eof() || c.bof() || (hb && !of_house())) {   // a row stood on: the table has records
            set_enabled(QStringLiteral("cmdEdit"), false);
            set_enabled(QStringLiteral("cmdDelete"), false);
            set_enabled(QStringLiteral("cmdCopy"), false);
        } else if (!edit->isEnabled()) {
            set_enabled(QStringLiteral("cmdEdit"), !u.g_r02 && !button_disabled(QStringLiteral("cmdEdit")));
            set_enabled(QStringLiteral("cmdDelete"), !u.g_r04 && !button_disabled(QStringLiteral("cmdDelete")));
            set_enabled(QStringLiteral("cmdCopy"), !u.g_r03 && !button_disabled(QStringLiteral("cmdCopy")));
        }
        if (browse && u.g_r02)
            set_enabled(QStringLiteral("cmdEdit"), false);
    }

    const int page = form_.active_page();
    const bool adjust = page > forms::list_page && !no_child_adjust && hooks.childrenadjust;
    const bool detail = page > forms::list_page && !no_detail_refresh && !controls_left_;
    // A form whose refresh asks nobody is refreshed under the same read: one lock of the
    // files for the whole step. A failing adjustment is told with no lock held.
    if (!(detail && forms::refresh_asks_nobody(form_) && !form_.lorgfirmrefresh()))
        reading.reset();
    if (adjust) {
        if (!reading) {
            guarded(QStringLiteral("childrenadjust"), hooks.childrenadjust);
        } else {
            try {
                hooks.childrenadjust();
            } catch (...) {
                const std::exception_ptr failed = std::current_exception();
                reading.reset();
                guarded(QStringLiteral("childrenadjust"), [failed] { std::rethrow_exception(failed); });
            }
        }
    }
    if (detail)
        form_.refresh_form();
    reading.reset();
    if (hooks.navrefreshadd)
        guarded(QStringLiteral("navrefreshadd"), hooks.navrefreshadd);
}

// Within the house: the neighbours decide; the pointer comes back to its record. The last
// and the first where the walk came back to the record by the steps the bar's checks take.
std::optional<std::pair<bool, bool>> nelvbtns::walk_house_ends(db::cursor& c)
{
    const long long here = c.recno();
    c.skip(1);
    const bool last = c.eof();
    orgendfile_ = last || !of_house();
    // A step back from the next row (or from the end) comes to the record only where the
    // order still shows it: a row another desk deleted meanwhile, or one the filter or scope
    // hides now, is passed over, and the bar's checks must move off it.
    c.skip(-1);
    const bool shown = c.on_row() && c.recno() == here;
    if (!shown)
        c.go_record(here);
    c.skip(-1);
    const bool first_row = c.bof();
    orgtopfile_ = first_row || !of_house();
    if (!shown) {
        c.go_record(here);
        return std::nullopt;
    }
    // Back where the bar's checks end: the row after the previous one, or the first row
    // itself.
    if (!first_row)
        c.skip(1);
    else if (!c.eof())
        c.go_top();
    return std::pair{last, first_row};
}

void nelvbtns::show_ends(const std::optional<std::pair<bool, bool>>& walked)
{
    db::cursor& c = *nworkarea_;
    if (walked) {
        endfile_ = walked->first;
        topfile_ = walked->second;
    } else if (!editmode_) {
        endfile_ = c.eof() || !has_next(c);
        if (c.eof())
            c.go_bottom();
        topfile_ = c.bof() || c.eof() || !has_previous(c);
        if (c.bof() && !c.eof())
            c.go_top();
    }
    const bool hb = house_bound();
    const bool browse = !editmode_;
    set_enabled(QStringLiteral("cmdTop"), browse && !(hb ? orgtopfile_ : topfile_));
    set_enabled(QStringLiteral("cmdPrev"), browse && !(hb ? orgtopfile_ : topfile_));
    set_enabled(QStringLiteral("cmdNext"), browse && !(hb ? orgendfile_ : endfile_));
    set_enabled(QStringLiteral("cmdEnd"), browse && !(hb ? orgendfile_ : endfile_));
}

void nelvbtns::open_moves()
{
    orgtopfile_ = orgendfile_ = false;
    show_ends(std::pair{false, false});
}

void nelvbtns::settle_ends()
{
    if (!std::exchange(ends_behind_, false) || !nworkarea_)
        return;
    // The record the pointer stands on now (nothing but a navigation moves it on a form
    // nobody looks at); one state of the files for the steps.
    const db::read_transaction reading(form_.session());
    db::cursor& c = *nworkarea_;
    std::optional<std::pair<bool, bool>> walked;
    if (!editmode_ && house_bound() && of_house())
        walked = walk_house_ends(c);
    show_ends(walked);
}

// --- shared steps ------------------------------------------------------------------

void nelvbtns::stamp(bool created)
{
    db::cursor& c = *nworkarea_;
    const xbase::datetime now = os::clock::now_value();
    if (c.field_index(QStringLiteral("user")) >= 0)
        c.replace(QStringLiteral("user"), framework::g().user.g_user);
    if (created) {
        if (c.field_index(QStringLiteral("wdate")) >= 0)
            c.replace(QStringLiteral("wdate"), now);
        if (c.field_index(QStringLiteral("cdate")) >= 0)
            c.replace(QStringLiteral("cdate"), xbase::datetime());
    } else if (c.field_index(QStringLiteral("cdate")) >= 0) {
        c.replace(QStringLiteral("cdate"), now);
    }
}

void nelvbtns::refresh_after_change()
{
    // The buttons' rules and the navigation's refresh check the configuration against its
    // file once for both (each lookup outside a call checks it on its own)
    const nelv::call lookups(form_.nelv1);
    // a form worked on hidden whose controls wait draws nothing meanwhile, nor does a form
    // not shown (the pool's, the move tool's): no freeze, whose switch walks every widget
    const drawing_held frozen(form_, !states_wait() && form_.isVisible());
    buttonrefresh();
    navrefresh();
}

void nelvbtns::enter_edit_mode(bool add)
{
    editmode_ = true;
    addmode_ = keymode_ = add;
    if (add)
        topfile_ = false;
    refresh_after_change();
    focus_first_input();
}

void nelvbtns::leave_edit_mode()
{
    editmode_ = addmode_ = keymode_ = false;
    topfile_ = false;
    refresh_after_change();
}

void nelvbtns::for_each_record_field(const std::function<void(int, const QString&)>& f)
{
    const nelv::call lookups(form_.nelv1);  // the rules of every field, checked as one call
    db::cursor& c = *nworkarea_;
    for (int i = 0; i < c.field_count(); ++i) {
        const QString name = c.def().field(i).name.toLower();
        if (name != QLatin1String("org") && name != QLatin1String("firm"))
            f(i, name);
    }
}

void nelvbtns::filldefault()
{
    db::cursor& c = *nworkarea_;
    nelv& n = form_.nelv1;
    const nelv::call lookups(n);  // the defaults of every field, looked up as one call
    for_each_record_field([&](int i, const QString& name) {
        const xbase::value v = n.default_value(name, c.get(i));
        if (n.default_st)
            c.replace(i, v);
    });
    if (hooks.filldefault)
        hooks.filldefault();
}

bool nelvbtns::userown()
{
    const auto& u = framework::g().user;
    db::cursor& c = *nworkarea_;
    if (u.g_userown && c.field_index(QStringLiteral("user")) >= 0 &&
        c.text(QStringLiteral("user")) != xbase::padr(u.g_user, c.def().field(c.field_index(QStringLiteral("user"))).width)) {
        tell(QStringLiteral("msgbox25"));
        return false;
    }
    return hooks.userown ? hooks.userown() : true;
}

bool nelvbtns::rlock()
{
    db::cursor* c = form_.session().selected();
    if (!c)
        return false;
    if (!form_.isVisible() || framework::g().run.g_autostart)
        return c->lock();
    // A clerk hears at once that another workstation holds the record: the first try does
    // not wait; each retry the clerk asks for waits the retry time under the busy cursor.
    db::session& s = form_.session();
    const int wait = s.lock_timeout();
    s.set_lock_timeout(0);
    const bool free = c->lock();
    s.set_lock_timeout(wait);
    if (free)
        return true;
    for (;;) {
        if (!ask(QStringLiteral("msgbox02")))
            return false;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool locked = c->lock();
        QApplication::restoreOverrideCursor();
        if (locked)
            return true;
    }
}

void nelvbtns::revert()
{
    for (db::cursor* c : tables())
        c->revert_all();
    if (nworkarea_)
        form_.session().select(*nworkarea_);
}

// --- actions -----------------------------------------------------------------------

void nelvbtns::cmdadd_click()
{
    if (!nworkarea_ || read_only())
        return;
    if (editmode_) {
        save();
        return;
    }
    if (framework::g().user.g_r01 || button_disabled(QStringLiteral("cmdAdd")))
        return;
    add_new(false);
}

void nelvbtns::add_for_page()
{
    const QScopedValueRollback<bool> for_page(add_for_page_, true);
    cmdadd_click();
}

void nelvbtns::cmdcopy_click()
{
    if (!nworkarea_ || read_only() || editmode_)
        return;
    if (framework::g().user.g_r03 || button_disabled(QStringLiteral("cmdCopy")) || nworkarea_->eof() || nworkarea_->bof() ||
        (house_bound() && !of_house()))
        return;
    if (hooks.allowed && !hooks.allowed(QStringLiteral("C")))
        return;
    add_new(true);
}

void nelvbtns::add_new(bool copy)
{
    db::cursor& c = *nworkarea_;
    form_.session().select(c);
    if (form_.active_page() != forms::record_page)
        form_.set_active_page(forms::record_page);
    oldalias_ = c.alias();
    oldrec_ = c.recno();
    std::vector<xbase::value> source;
    if (copy) {
        for (int i = 0; i < c.field_count(); ++i)
            source.push_back(c.get(i));
    } else {
        c.revert_all();
    }
    const bool ok = guarded(copy ? QStringLiteral("cmdcopy") : QStringLiteral("cmdadd"), [&] {
        c.append();
        if (copy) {
            for (int i = 0; i < c.field_count(); ++i)
                if (!c.def().field(i).autoinc)
                    c.replace(i, source[size_t(i)]);
        } else {
            filldefault();
            if (form_.lorgfirm && house_bound()) {
                c.replace(QStringLiteral("org"), form_.corg);
                c.replace(QStringLiteral("firm"), form_.cfirm);
            }
        }
        if (hooks.uniquekeybefore)
            hooks.uniquekeybefore();
        stamp(true);
        if (hooks.addchildbefore)
            hooks.addchildbefore(copy ? QStringLiteral("C") : QStringLiteral("A"));
    });
    if (!ok) {
        c.revert_all();
        go_back_to(c, oldrec_);
        return;
    }
    {
        const QScopedValueRollback<bool> left(controls_left_, add_for_page_ && !copy);
        enter_edit_mode(true);
    }
    if (!copy && hooks.added)
        hooks.added();
}

void nelvbtns::cmdedit_click(bool no_question)
{
    if (!nworkarea_)
        return;
    if (editmode_) {
        undo(no_question);
        return;
    }
    if (read_only() || framework::g().user.g_r02 || button_disabled(QStringLiteral("cmdEdit")))
        return;
    edit();
}

void nelvbtns::edit()
{
    db::cursor& c = *nworkarea_;
    form_.session().select(c);
    if (c.eof() || c.bof() || (house_bound() && !of_house()))
        return;
    if (!userown())
        return;
    if (hooks.allowed && !hooks.allowed(QStringLiteral("E")))
        return;
    oldalias_ = c.alias();
    const long long rec = c.recno();
    if (hooks.childrensavepos && !guarded(QStringLiteral("childrensavepos"), hooks.childrensavepos))
        return;
    {
        // The record and its children read again under one lock of the files, not one per
        // statement; it ends before the hook, which may tell the clerk something, and the
        // record's lock, which may wait for another desk.
        const db::read_transaction reading(form_.session());
        revert();
        go_back_to(c, rec);
    }
    if (hooks.childrenadjust && !guarded(QStringLiteral("childrenadjust"), hooks.childrenadjust))
        return;
    if (!rlock())
        return;
    lock_taken taken(c);
    // Read what is stored now: another workstation may have changed or deleted it.
    c.refresh_row();
    if (c.is_deleted()) {
        taken.let_go();
        // Off the deleted row first, to the house's row before it (else the one after), so
        // that the bar's checks are those of the record shown.
        const long long gone = c.recno();
        c.skip(-1);
        if (c.bof() || !of_house()) {
            c.go_record(gone);
            c.skip(1);
        }
        const drawing_held frozen(form_);
        navrefresh();
        return;
    }
    if (form_.active_page() == forms::list_page)
        form_.set_active_page(forms::record_page);
    oldalias_ = c.alias();
    oldrec_ = c.recno();
    const bool ok = guarded(QStringLiteral("cmdedit"), [&] {
        stamp(false);
        if (hooks.addchildbefore)
            hooks.addchildbefore(QStringLiteral("E"));
    });
    if (!ok) {
        revert();
        return;
    }
    // from here on the undo lets the locks go
    taken.keep();
    enter_edit_mode(false);
}

void nelvbtns::undo(bool no_question)
{
    db::cursor& c = *nworkarea_;
    nelv& n = form_.nelv1;
    if (form_.isVisible() && addmode_ && !no_question &&
        n.readlabel(QStringLiteral("FC"), QStringLiteral("msgbox37"))) {
        QApplication::beep();
        if (!ask(QStringLiteral("msgbox37")))
            return;
    }
    n.errorf.clear();
    n.errorp.clear();
    close_findings();
    try {
        revert();
        go_back_to(c, oldrec_);
    } catch (...) {
        // The changes are given up whatever the read of the stored row met (a database
        // another desk holds): the locks go with them and the form is in browse. Where its
        // refresh cannot read either, the pointer stands at the end: the moves take the
        // clerk back to the records once the files can be read.
        c.unlock_all();
        try {
            leave_edit_mode();
        } catch (...) {
            open_moves();
            throw;
        }
        throw;
    }
    c.unlock_all();
    leave_edit_mode();
}

void nelvbtns::cmddelete_click()
{
    if (!nworkarea_ || editmode_ || read_only())
        return;
    const auto& u = framework::g().user;
    if (u.g_r04 || button_disabled(QStringLiteral("cmdDelete")))
        return;
    db::cursor& c = *nworkarea_;
    form_.session().select(c);
    if (c.eof() || c.bof() || (house_bound() && !of_house()))
        return;
    if (u.g_userown) {
        const int uf = c.field_index(QStringLiteral("user"));
        const int wf = c.field_index(QStringLiteral("wdate"));
        const bool other = uf >= 0 && c.get_text(uf) != xbase::padr(u.g_user, c.def().field(uf).width);
        const bool old = wf >= 0 && c.get_datetime(wf) <= os::clock::now_value().add_seconds(-3600);
        if (other || old) {
            tell(QStringLiteral("msgbox24"));
            return;
        }
    }
    if (hooks.allowed && !hooks.allowed(QStringLiteral("D")))
        return;
    if (!rlock())
        return;
    lock_taken taken(c);  // let go however the delete ends
    if (hooks.ask_delete ? !hooks.ask_delete() : !ask(QStringLiteral("msgbox01")))
        return;
    form_.session().select(c);
    const drawing_held frozen(form_);
    const long long rec = c.recno();
    bool ok = guarded(QStringLiteral("cmddelete"), [&] {
        if (hooks.afterupdaterows)
            hooks.afterupdaterows(QStringLiteral("D"));
        if (hooks.delete_rows)
            hooks.delete_rows();
        c.mark_deleted();
    });
    try {
        ok = ok && updaterows();
        if (!ok) {
            revert();
            go_back_to(c, rec);
        }
    } catch (...) {
        // the revert's read of the stored row failed too: the pointer stands at the end
        open_moves();
        throw;
    }
    if (ok) {
        if (!c.eof())
            c.skip(1);
        if (c.eof() && !c.bof())
            c.skip(-1);
    }
    taken.let_go();
    buttonrefresh();
    navrefresh();
}

// The four moves. House-bound, first and last seek the house's own first and last record.
void nelvbtns::move(move_to where)
{
    static const char* const names[] = {"cmdTop", "cmdPrev", "cmdNext", "cmdEnd"};
    if (!nworkarea_ || editmode_ || !button(QString::fromLatin1(names[int(where)]))->isEnabled())
        return;
    db::cursor& c = *nworkarea_;
    form_.session().select(c);
    // A step that fails (a database another desk holds past the busy wait) is abandoned:
    // the pointer and the ends go back to the record the form shows, and the error goes on
    // to whoever delivered the click.
    const long long from = c.on_row() ? c.recno() : 0;
    const auto ends = std::tuple(topfile_, endfile_, orgtopfile_, orgendfile_);
    try {
        navrefresh_after([&] { step(c, where); });
    } catch (...) {
        std::tie(topfile_, endfile_, orgtopfile_, orgendfile_) = ends;
        try {
            // a step back over the rows the cursor holds reads nothing, where the files
            // may still be held
            const bool moved = from != 0 && (!c.on_row() || c.recno() != from);
            if (moved && (where == move_to::next || where == move_to::previous))
                c.skip(where == move_to::next ? -1 : 1);
            if (from != 0 && (!c.on_row() || c.recno() != from))
                c.go_record(from);
        } catch (const std::exception& e) {
            qCWarning(lc_forms) << form_.form_name() << "the pointer could not go back to record" << from << e.what();
        }
        throw;
    }
}

void nelvbtns::step(db::cursor& c, move_to where)
{
    const bool hb = house_bound();
    switch (where) {
    case move_to::first:
        if (hb)
            seek_house(false);
        else
            c.go_top();
        topfile_ = !hb;
        orgtopfile_ = hb;
        endfile_ = c.eof();
        orgendfile_ = false;
        break;
    case move_to::previous:
    case move_to::next:
        if (where == move_to::previous ? !c.bof() : !c.eof())
            c.skip(where == move_to::previous ? -1 : 1);
        topfile_ = c.bof();
        endfile_ = c.eof();
        orgtopfile_ = orgendfile_ = false;
        break;
    case move_to::last:
        if (hb)
            seek_house(true);
        else
            c.go_bottom();
        endfile_ = !hb;
        orgendfile_ = hb;
        topfile_ = orgtopfile_ = false;
        break;
    }
}

void nelvbtns::cmdtop_click() { move(move_to::first); }
void nelvbtns::cmdprev_click() { move(move_to::previous); }
void nelvbtns::cmdnext_click() { move(move_to::next); }
void nelvbtns::cmdend_click() { move(move_to::last); }

void nelvbtns::cmdexit_click()
{
    if (editmode_)
        return;
    form_.close();
}
