/*
 * Serves reservation forms from a program-wide list of guarded pointers, so a slot empties by
 * itself when its form is destroyed. A request scans the slots in order for an idle form, switches
 * it to the requested house and returns its slot number; failing that, a new form goes into a free
 * slot. The slot number is the handle callers pass to at and ops. Showing, hiding and releasing
 * act on the form's MDI frame when it has one, else on the form itself.
 */
#include "desk_api/reser_pool.h"

#include <algorithm>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "framework/forms/form_registry.h"
#include "framework/forms/grid_view.h"
#include "framework/globals.h"
#include "desk_api/reser_operations.h"
#include "framework/house_key.h"

namespace desk_api {

namespace {

// Marks a form that was opened hidden and still has to be centred; show reads the mark and clears
// it, so centring happens once.
const char* const centred_property = "hq_pool_centred";

QMdiSubWindow* frame_of(const nelvform* f) { return f ? qobject_cast<QMdiSubWindow*>(f->parentWidget()) : nullptr; }

// Shows with the drawing held until the form stands, so a reused form never flickers through
// the reservation it showed before.
void show_frozen(nelvform* f)
{
    f->setUpdatesEnabled(false);
    reser_pool::show(f);
    // The frame is looked up only after show, which may just have given the form one.
    if (QMdiSubWindow* sub = frame_of(f)) {
        sub->showNormal();
        sub->raise();
        sub->setFocus();
    } else {
        f->showNormal();
        f->raise();
    }
    f->setUpdatesEnabled(true);
}

bool minimised(const nelvform* f)
{
    const QMdiSubWindow* sub = frame_of(f);
    return sub ? sub->isMinimized() : f->isMinimized();
}

// The window state back to normal without showing the window: a hidden form the caller
// shows later opens neither minimised nor maximised.
void set_normal(nelvform* f)
{
    QWidget* w = frame_of(f);
    if (!w)
        w = f;
    w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

}  // namespace

reser_pool::reser_pool() : slots_(1) {}

reser_pool& reser_pool::as_reser()
{
    static reser_pool pool;
    return pool;
}

bool reser_pool::available() { return forms::form_registry::can_make(form_name); }

bool reser_pool::is_shown(const nelvform* f)
{
    if (!f)
        return false;
    // Both must be visible: a minimised frame can still be on screen while the form inside it is
    // hidden, and that counts as not shown.
    if (const QMdiSubWindow* sub = frame_of(f))
        return sub->isVisible() && !f->isHidden();
    return f->isVisible();
}

void reser_pool::show(nelvform* f)
{
    if (QMdiSubWindow* sub = frame_of(f)) {
        f->show();
        sub->show();
        return;
    }
    if (f->isVisible())
        return;
    f->show_form();
    if (!f->property(centred_property).toBool())
        return;
    f->setProperty(centred_property, false);
    QMdiSubWindow* sub = frame_of(f);
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    // Centres the frame, clamped at the top left: in a viewport 1000 wide, a 600 wide frame lands
    // at x 200, while a 1200 wide one would get -100 and is put at 0.
    if (sub && area)
        sub->move(std::max(0, (area->viewport()->width() - sub->width()) / 2),
                  std::max(0, (area->viewport()->height() - sub->height()) / 2));
}

void reser_pool::hide(nelvform* f)
{
    if (QMdiSubWindow* sub = frame_of(f))
        sub->hide();
    else
        f->hide();
}

void reser_pool::release(nelvform* f)
{
    if (!f)
        return;
    if (QMdiSubWindow* sub = frame_of(f)) {
        // the frame owns the form: both go
        f->setParent(nullptr);
        // The form is detached by now, so deleting the frame does not delete it too and the delete
        // below runs on a live object.
        delete sub;
    }
    delete f;
}

bool reser_pool::leave(const nelvform* form)
{
    const int slot = slot_of(form);
    if (slot == 0)
        return false;
    slots_[size_t(slot - 1)] = nullptr;
    return true;
}

nelvform* reser_pool::at(int index) const
{
    // Slot 1 is element 0. Index 0, the "none" result of the other methods, gives nullptr, as does
    // a slot whose form was destroyed.
    return index >= 1 && index <= size() ? slots_[size_t(index - 1)].data() : nullptr;
}

reser_operations* reser_pool::ops(int index) const { return reser_ops(at(index)); }

bool reser_pool::live(int index) const { return ops(index) != nullptr; }

bool reser_pool::idle(int index) const
{
    const reser_operations* o = ops(index);
    return o && !o->reser_editmode();
}

int reser_pool::slot_of(const nelvform* form) const
{
    // The test of form keeps a null argument from matching an empty slot, whose at(i) is null as
    // well.
    for (int i = 1; form && i <= size(); ++i)
        if (at(i) == form)
            return i;
    return 0;
}

bool reser_pool::keep_on_close(const nelvform* form) const
{
    if (!slot_of(form))
        return false;
    // Keeps at most one spare: with an idle hidden form in slot 1, closing the form in slot 2
    // gives false and that form is released.
    for (int i = 1; i <= size(); ++i)
        if (at(i) != form && idle(i) && !is_shown(at(i)))
            return false;
    return true;
}

int reser_pool::free_slot()
{
    for (int i = 1; i <= size(); ++i)
        if (!live(i))
            return i;
    slots_.emplace_back();
    return size();
}

// Returns the slot, or 0 when no form is made or it lacks the reservation operations. The slot
// then stays empty, and one just appended by free_slot serves the next request.
int reser_pool::open_into(int slot, const QString& org, const QString& firm, bool shown, bool cascade)
{
    std::vector<xbase::value> args;
    if (!org.isEmpty() || !firm.isEmpty())
        args = {xbase::value(org), xbase::value(firm)};
    nelvform* f = forms::form_registry::make(form_name, args);
    if (!f)
        return 0;
    if (!reser_ops(f)) {
        delete f;
        return 0;
    }
    slots_[size_t(slot - 1)] = f;
    // Code works on the pool's forms while they are hidden (check-in, batch check-out): their
    // grids wait until the form shows.
    forms::set_worked_hidden(*f, true);
    if (shown) {
        show_frozen(f);
    } else if (!cascade) {
        f->setProperty(centred_property, true);  // centred when the caller shows it
    }
    return slot;
}

void reser_pool::reuse(int slot, const QString& org, const QString& firm)
{
    reser_operations* o = ops(slot);
    if (framework::g().inst.g_readpos == QLatin1String("YY") && import_pos)
        import_pos();
    o->setmode(0);
    o->switch_house(framework::house_key(org, firm).key());
}

void reser_pool::start_reser()
{
    if (!available())
        return;
    open_into(free_slot(), {}, {}, true, true);
}

int reser_pool::use_reser(const QString& org, const QString& firm)
{
    if (!available())
        return 0;
    for (int i = 1; i <= size(); ++i)
        if (idle(i)) {
            reuse(i, org, firm);
            show_frozen(at(i));
            return i;
        }
    return open_into(free_slot(), org, firm, true, true);
}

int reser_pool::use_reser_hide(const QString& org, const QString& firm, bool cascade)
{
    if (!available())
        return 0;
    for (int i = 1; i <= size(); ++i)
        if (idle(i) && !is_shown(at(i))) {
            // Hidden before set_normal clears the minimised state, which would otherwise bring a
            // still visible frame back on screen.
            if (minimised(at(i)))
                hide(at(i));
            reuse(i, org, firm);
            set_normal(at(i));
            return i;
        }
    return open_into(free_slot(), org, firm, false, cascade);
}

void reser_pool::release_reser_hide()
{
    // Releasing nulls the slot but leaves the list's length alone, so the indexes stay valid
    // during the loop.
    for (int i = 1; i <= size(); ++i)
        if (idle(i) && !is_shown(at(i)))
            release(at(i));
}

void reser_pool::clear()
{
    // Unlike release_reser_hide, this takes shown and editing forms too.
    for (int i = 1; i <= size(); ++i)
        if (at(i))
            release(at(i));
    slots_.assign(1, nullptr);
}

}  // namespace desk_api
