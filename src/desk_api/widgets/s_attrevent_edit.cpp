/*
 * Edits the event on which the session's shared s_attrevent cursor stands, either for a
 * reservation path or, with packdef, for a package template. The controls are not bound to the
 * table: refresh() fills them from the row, and their handlers write back through the choose,
 * enter and toggle methods. Most of these end in valid(), which runs the host's hook, warns about
 * exceeded limits, withdraws codes of a changed event and refreshes. The host supplies house,
 * owner, arrival and nights in the a... members, and these must be set before an event is added.
 */
#include "desk_api/widgets/s_attrevent_edit.h"

#include "desk_api/widgets/attrcal_parts.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "engines/attractions/attract_calendar.h"
#include "engines/attractions/attract_events.h"
#include "framework/forms/bound_combo.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/hooked.h"
#include "framework/forms/kept_picker.h"
#include "framework/forms/m_warning.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/os/install_path.h"
#include "platform/xbase/convert.h"
#include "framework/general_procedures.h"

using namespace engines::attractions;

using xbase::datetime;
using xbase::decimal;

namespace attractions {

namespace {

// Clock time of a stamp by way of minutes since midnight: 09:05 becomes 545 before it is
// formatted. An empty stamp gives empty text.
QString hh_mm(const datetime& t) { return t.empty() ? QString() : hhmm(t.hour() * 60 + t.minute()); }

}  // namespace

// Which controls exist depends on the two flags. A template has no participants, package or lock
// controls, and hasarrival decides between the day list and the plain day box. The pointers of
// controls left out are not filled in, so refresh() tests them before use.
s_attrevent_edit::s_attrevent_edit(nelvform& form, const QString& name, bool pack, QWidget* parent, bool arrival)
    : QWidget(parent), packdef(pack), hasarrival(arrival), form_(form)
{
    setObjectName(name);
    using namespace forms;
    auto label = [this](QLabel*& out, const char* object) {
        out = new QLabel(this);
        out->setObjectName(QString::fromLatin1(object));
        out->setTextFormat(Qt::PlainText);
        return widget(out);
    };
    auto button = [this, &form](QPushButton*& out, const char* object, const char* caption, std::function<void()> act) {
        out = new QPushButton(QString::fromLatin1(caption), this);
        out->setObjectName(QString::fromLatin1(object));
        // The caption passed in remains when the label table has no text, or only blanks, for this
        // button.
        if (form.nelv1.readlabel(QStringLiteral("BC"), out->objectName()) && !form.nelv1.label().trimmed().isEmpty())
            out->setText(form.nelv1.label().trimmed());
        // while the host's new key is typed the buttons do nothing
        connect(out, &QPushButton::clicked, this, [this, act = std::move(act)] {
            if (editable())
                act();
        });
        return out;
    };
    // Unbound, so typing alone changes no field: a value reaches the row only through the handler
    // named with the control.
    auto in = [](const char* field) { return text(QString::fromLatin1(field)).in(QStringLiteral("s_attrevent")).unbound(); };
    std::vector<page_item> rows{
        row(QStringLiteral("attract"),
            {in("attract").as<list_box>().into(i_attract).stretch(1).refused([this] {
                 // a code that is not offered keeps the focus
                 const QString code = i_attract->value().text().trimmed();
                 // An empty code passes, and so does anything typed while the host is not editing,
                 // so the focus is never trapped in a box that cannot be corrected.
                 return code.isEmpty() || offered_codes().contains(code) || !editable() ? QString() : QStringLiteral("?");
             }).valid([this] { choose_attraction(i_attract->value().text().trimmed()); }),
             widget(button(i_attradd, "i_attradd", "...", [this] { open_picker(); }))}),
        label(d_attract, "d_attract").indented(),
        in("btime").named(QStringLiteral("i_btime")).into(i_btime).valid([this] { enter_begin(i_btime->value().text()); }),
        in("etime").named(QStringLiteral("i_etime")).into(i_etime).valid([this] { enter_end(i_etime->value().text()); }),
        in("triptime").into(i_triptime).refused([this] { return i_triptime->value().number() < xbase::decimal(0) ? QStringLiteral("< 0") : QString(); })
            .valid([this] { enter_trip(i_triptime->value().number().to_int()); }),
    };
    if (!packdef) {
        rows.push_back(in("numberat").into(i_numberat).refused([this] {
            return i_numberat->value().number().to_int() <= 0 && events().on_row() ? QStringLiteral("<= 0") : QString();
        }).valid([this] { enter_participants(i_numberat->value().number().to_int()); }));
        rows.push_back(label(d_groupsize, "d_groupsize").indented());
    }
    if (hasarrival)
        rows.push_back(in("day").as<list_box>().named(QStringLiteral("i_daybox")).into(i_daybox).entered([this] { fill_days(); }).valid([this] {
            const QString typed = i_daybox->value().text().trimmed();
            bool ok = false;
            // A list entry carries the day in its first three characters, so "  4  Mon ..." gives
            // 4. A plain typed "12" works as well, and text without a number there is ignored.
            const int day = typed.left(3).trimmed().toInt(&ok);
            if (ok)
                enter_day(day);
        }));
    else
        rows.push_back(in("day").into(i_day).valid([this] { enter_day(i_day->value().number().to_int()); }));
    rows.push_back(label(d_regdate, "d_regdate").indented());
    if (!packdef) {
        rows.push_back(label(d_pack, "d_pack").indented());
        rows.push_back(row(QStringLiteral("lock"), {check(QStringLiteral("lock")).in(QStringLiteral("s_attrevent")).unbound().into(i_lock).valid([this] {
                                                         toggle_lock();
                                                     }),
                                                     label(imglock, "imglock"), label(imgunlock, "imgunlock"), stretch()}));
    }
    rows.push_back(buttons({button(i_attrdel, "i_attrdel", "Delete", [this] { delete_event(); }),
                            button(i_attrcpy, "i_attrcpy", "Copy", [this] { copy_event(); }),
                            button(i_attrnew, "i_attrnew", "New", [this] { new_event(); })}));
    form_builder(form, nullptr, QStringLiteral("s_attrevent")).place(*this, column(std::move(rows)));
    d_regdate->hide();
    // The lock pictures exist only outside package mode; they are created together, so one test
    // covers both.
    if (imglock) {
        imglock->setPixmap(state_icon(QStringLiteral("imglock")));
        imgunlock->setPixmap(state_icon(QStringLiteral("imgunlock")));
    }
    const auto picture = [](QPushButton* b, const char* file) {
        const QString path = os::install_path::resolve(framework::g().run.g_appdirectory, QStringLiteral("iconsnew/") + QString::fromLatin1(file));
        // A missing picture file leaves the button with its caption alone.
        if (!path.isEmpty() && QFile::exists(path))
            b->setIcon(QIcon(path));
    };
    picture(i_attradd, "file_find.bmp");
    picture(i_attrdel, "file_del.bmp");
    picture(i_attrcpy, "copy.bmp");
    picture(i_attrnew, "new.bmp");
    fill_attractions();
}

// Without a host callback the panel counts as editable.
bool s_attrevent_edit::editable() const { return !host_editing || host_editing(); }

QStringList s_attrevent_edit::offered_codes() const
{
    QStringList codes;
    // Until the host has set a house, the form's own house decides which attractions are offered.
    for (const engines::attractions::offered_attraction& a :
         engines::attractions::offered_attractions(form_.session(), framework::house_key(aorg.isEmpty() ? form_.corg : aorg, afirm.isEmpty() ? form_.cfirm : afirm)))
        codes << a.code;
    return codes;
}

void s_attrevent_edit::fill_attractions()
{
    const QString house = framework::house_key(aorg.isEmpty() ? form_.corg : aorg, afirm.isEmpty() ? form_.cfirm : afirm).key();
    // refresh() calls this every time, so the list is rebuilt only when the house has changed.
    if (house == listed_house_)
        return;
    listed_house_ = house;
    // Clearing the list would lose the shown text, so it is saved here and set again afterwards.
    const QString shown = i_attract->currentText();
    i_attract->clear_list();
    const framework::house_key here = framework::house_key::of_key(house);
    for (const engines::attractions::offered_attraction& a : engines::attractions::offered_attractions(form_.session(), here))
        i_attract->addItem(a.code + QStringLiteral("  ") + a.name, QStringList{a.code, a.name});
    i_attract->set_value(xbase::value(shown));
}

QStringList s_attrevent_edit::day_entries() const
{
    QStringList out;
    // Days count from 0, the arrival day: with anights = 3 the entries are 0, 1 and 2. The number
    // is padded to three characters and followed by two blanks, the layout on which the cuts at 3
    // and 5 in fill_days() depend. Without an arrival date the weekday is left out.
    for (int d = 0; d < anights; ++d)
        out << QStringLiteral("%1  %2").arg(d, 3).arg(aarrival.empty() ? QString() : aarrival.add_days(d).to_qdate().toString(QStringLiteral("ddd ")) + framework::date_text(aarrival.add_days(d)));
    return out;
}

void s_attrevent_edit::fill_days()
{
    if (!i_daybox)
        return;
    const QString shown = i_daybox->currentText();
    i_daybox->clear_list();
    for (const QString& entry : day_entries())
        i_daybox->addItem(entry, QStringList{entry.left(3), entry.mid(5)});
    i_daybox->set_value(xbase::value(shown));
}

nelvform* s_attrevent_edit::open_picker()
{
    if (!editable() || !i_attract->isEnabled())
        return nullptr;
    const framework::house_key house(aorg.isEmpty() ? form_.corg : aorg, afirm.isEmpty() ? form_.cfirm : afirm);
    const QString &org = house.org(), &firm = house.firm();
    const auto args = forms::kept_picker::args_for(org, firm, i_attract->objectName(), form_);
    return forms::kept_picker::open(*i_attradd, form_, QStringLiteral("s_attract"), args);
}

db::cursor& s_attrevent_edit::events() const { return form_.session().at(QStringLiteral("s_attrevent")); }

// Looks up the attraction of the current event and moves the shared s_attract cursor there,
// changing its order too. Null means that the table is not open, no event is current or the code
// has no exact match. The result points at the shared cursor, so a later lookup moves it.
db::cursor* s_attrevent_edit::attraction() const
{
    db::cursor& e = events();
    db::cursor* a = form_.session().find(QStringLiteral("s_attract"));
    if (!a || !e.on_row())
        return nullptr;
    a->set_order(QStringLiteral("lkey"));
    const bool found =
        a->seek_fields({e.get(QStringLiteral("org")), e.get(QStringLiteral("firm")), e.get(QStringLiteral("attract"))}, db::seek_mode::exact);
    return found ? a : nullptr;
}

// Records who changed the event and when. A new event gets its user and wdate in
// choose_attraction() instead.
void s_attrevent_edit::stamp()
{
    db::cursor& e = events();
    e.replace(QStringLiteral("user"), framework::g().user.g_user);
    e.replace(QStringLiteral("cdate"), os::clock::now_value());
}

// Rebuilds every control's value and enabled state from the current row. Three things restrict
// editing: the host not editing, a locked event, and an attraction with a filled boardslot, which
// blocks delete, copy and the participant count. Without a row the boxes are emptied.
void s_attrevent_edit::refresh()
{
    db::cursor& e = events();
    const bool editing = !host_editing || host_editing();
    const bool on = e.on_row();
    const bool locked = on && e.logical(QStringLiteral("lock"));
    db::cursor* a = attraction();
    const bool board = a && !a->text(QStringLiteral("boardslot")).trimmed().isEmpty();
    fill_attractions();
    i_attract->set_value(on ? xbase::rtrim(e.text(QStringLiteral("attract"))) : QString());
    d_attract->setText(a ? a->text(QStringLiteral("attrd")).trimmed() : QString());
    // Does not require a row: with none current, choosing an attraction is what creates the event.
    i_attract->setEnabled(editing && !locked);
    i_attradd->setEnabled(i_attract->isEnabled() && forms::form_registry::has(QStringLiteral("s_attract")));
    d_regdate->setText(on && !e.day(QStringLiteral("regdate")).empty() ? framework::date_text(e.day(QStringLiteral("regdate")))
                                                                       : QString());
    i_btime->set_value(on ? hh_mm(e.stamp(QStringLiteral("btime"))) : QString());
    i_etime->set_value(on ? hh_mm(e.stamp(QStringLiteral("etime"))) : QString());
    i_btime->setEnabled(editing && on && !locked);
    i_etime->setEnabled(editing && on && !locked);
    i_triptime->set_value(on ? e.number(QStringLiteral("triptime")) : decimal(0));
    i_triptime->setEnabled(editing && !locked);
    if (i_day) {
        i_day->set_value(on ? e.number(QStringLiteral("day")) : decimal(0));
        i_day->setEnabled(editing && on && !locked);
    }
    if (i_daybox) {
        // The number is padded to three characters like the day column of the list entries.
        i_daybox->set_value(xbase::value(on ? QStringLiteral("%1").arg(e.number(QStringLiteral("day")).to_int(), 3) : QString()));
        i_daybox->setEnabled(editing && on && !locked);
    }
    if (i_numberat) {
        i_numberat->set_value(on ? e.number(QStringLiteral("numberat")) : decimal(0));
        i_numberat->setEnabled(editing && !board && !locked);
        // Only a group size above 1 is shown, for example "/12" beside the participants.
        const long long g = a ? a->number(QStringLiteral("groupsize")).to_int() : 0;
        d_groupsize->setText(g > 1 ? QStringLiteral("/%1").arg(g) : QString());
    }
    if (i_lock) {
        i_lock->set_value(locked);
        i_lock->setEnabled(editing && on);
        // When the lock box has been hidden explicitly, the pictures are left as they are, so a
        // refresh does not bring them back.
        if (!i_lock->isHidden()) {
            imglock->setVisible(on && locked);
            imgunlock->setVisible(on && !locked);
        }
    }
    if (d_pack) {
        QString pack;
        if (on && !e.text(QStringLiteral("pack")).trimmed().isEmpty()) {
            pack = e.text(QStringLiteral("pack")).trimmed();
            // The code is shown even when no description is found for it.
            if (const auto d = engines::attractions::package_description(form_.session(), framework::house_key::of_row(e), e.text(QStringLiteral("pack"))))
                pack += u' ' + *d;
        }
        d_pack->setText(pack);
    }
    i_attrdel->setEnabled(editing && on && !locked && !board);
    i_attrcpy->setEnabled(editing && on && !board);
    i_attrnew->setEnabled(editing && on);
}

// Creates an event when no row is current, otherwise puts another attraction on the existing one.
// An empty or unchanged code counts as success without a write, so merely leaving the box does not
// mark the event as changed. False means that the code was refused and nothing was written.
bool s_attrevent_edit::choose_attraction(const QString& code)
{
    if (host_editing && !host_editing())
        return false;
    db::cursor& e = events();
    if (code.isEmpty() || (e.on_row() && xbase::rtrim(e.text(QStringLiteral("attract"))) == code))
        return true;
    db::cursor* a = form_.session().find(QStringLiteral("s_attract"));
    if (!a)
        return false;
    a->set_order(QStringLiteral("lkey"));
    // Besides unknown codes, disabled attractions and those with a boardslot cannot be chosen
    // here.
    if (!a->seek_fields({aorg, afirm, code}, db::seek_mode::exact) || a->text(QStringLiteral("disable")) == u"Y" ||
        !a->text(QStringLiteral("boardslot")).trimmed().isEmpty())
        return false;
    // The participant count starts from the host's number and is cut to the group size or, if that
    // is 0, to the attraction's maximum. With anumberat = 30, groupsize = 12 and maxnum = 20 the
    // result is 12; with groupsize = 0 it is 20. A template keeps 0.
    long long n = packdef ? 0 : anumberat;
    if (!packdef && anumberat != 0)
        n = std::min<long long>(n, anumberat);
    if (const long long g = a->number(QStringLiteral("groupsize")).to_int(); g != 0)
        n = std::min<long long>(n, g);
    else if (const long long m = a->number(QStringLiteral("maxnum")).to_int(); m != 0)
        n = std::min<long long>(n, m);
    const QString attract = a->text(QStringLiteral("attract"));
    if (!e.on_row()) {
        db::cursor& at = *a;
        // The next position among the events of the same owner is worked out before the append,
        // while the new row does not exist yet.
        const int attrpos = attract_events(form_.session(), e, at).next_attrpos(framework::house_key(aorg, afirm), atype, aident, aposition, apack);
        e.append();
        e.replace(QStringLiteral("org"), aorg);
        e.replace(QStringLiteral("firm"), afirm);
        e.replace(QStringLiteral("type"), atype);
        e.replace(QStringLiteral("ident"), aident);
        e.replace(QStringLiteral("position"), decimal(aposition));
        e.replace(QStringLiteral("pack"), apack);
        e.replace(QStringLiteral("attrpos"), decimal(attrpos));
        e.replace(QStringLiteral("lock"), false);
        e.replace(QStringLiteral("day"), decimal(0));
        e.replace(QStringLiteral("triptime"), decimal(0));
        e.replace(QStringLiteral("numberat"), decimal(n));
        e.replace(QStringLiteral("attract"), attract);
        e.replace(QStringLiteral("user"), framework::g().user.g_user);
        e.replace(QStringLiteral("wdate"), os::clock::now_value());
        // A new event takes over the attraction's own times. Changing the attraction of an
        // existing event leaves its times alone.
        e.replace(QStringLiteral("btime"), at.get(QStringLiteral("btime")));
        e.replace(QStringLiteral("etime"), at.get(QStringLiteral("etime")));
        // The new event starts on day 0, so its date is the arrival date itself.
        if (!aarrival.empty())
            e.replace(QStringLiteral("regdate"), aarrival);
        eventnew = true;
    } else {
        e.replace(QStringLiteral("attract"), attract);
        e.replace(QStringLiteral("numberat"), decimal(n));
        stamp();
        // Tells valid() that a stored event changed, which makes it withdraw the event's codes;
        // eventnew alone only allows the warning.
        eventchange = true;
    }
    return valid();
}

// Moves the whole event and keeps its length. For 10:00 to 11:30 and a typed 14:15, m is 855, the
// begin moves by 15300 seconds and the end becomes 15:45. Text that gives no time (m below 0) or a
// locked event changes nothing, and valid() puts the stored time back into the box.
void s_attrevent_edit::enter_begin(const QString& typed)
{
    db::cursor& e = events();
    const int m = typed_time(typed);
    if (e.on_row() && m >= 0 && !e.logical(QStringLiteral("lock"))) {
        const datetime b = e.stamp(QStringLiteral("btime")), end = e.stamp(QStringLiteral("etime"));
        // Built on the date part of the old begin, so only the clock time changes.
        const datetime nb = datetime::from_parts(b.to_date()).add_seconds(m * 60LL);
        e.replace(QStringLiteral("btime"), nb);
        e.replace(QStringLiteral("etime"), end.add_seconds(nb - b));
        stamp();
        eventchange = true;
    }
    valid();
}

void s_attrevent_edit::enter_end(const QString& typed)
{
    db::cursor& e = events();
    const int m = typed_time(typed);
    if (e.on_row() && m >= 0 && !e.logical(QStringLiteral("lock"))) {
        const datetime b = e.stamp(QStringLiteral("btime"));
        // The end is placed on the begin's date and has to lie after the begin. With a begin at
        // 10:00, a typed 09:30 is dropped and the old end is shown again.
        const datetime ne = datetime::from_parts(b.to_date()).add_seconds(m * 60LL);
        if (ne > b) {
            e.replace(QStringLiteral("etime"), ne);
            stamp();
            eventchange = true;
        }
    }
    valid();
}

// Writes the minutes without setting eventchange, so a new trip time on its own neither raises a
// warning nor withdraws codes.
bool s_attrevent_edit::enter_trip(int minutes)
{
    if (minutes < 0)
        return false;
    db::cursor& e = events();
    if (e.on_row() && !e.logical(QStringLiteral("lock")))
        e.replace(QStringLiteral("triptime"), decimal(minutes));
    valid();
    return true;
}

bool s_attrevent_edit::enter_participants(int n)
{
    db::cursor& e = events();
    // Without a row there is nothing to check, so the entry is accepted and the box can be left.
    if (!e.on_row())
        return true;
    if (n <= 0)
        return false;
    // A number above the group size is still stored; valid() only warns about it.
    e.replace(QStringLiteral("numberat"), decimal(n));
    eventchange = true;
    valid();
    return true;
}

void s_attrevent_edit::enter_day(int day)
{
    db::cursor& e = events();
    if (e.on_row() && !e.logical(QStringLiteral("lock"))) {
        const int top = anights > 0 ? anights : 999;
        // Clamped to 0 up to anights, or up to 999 when no nights are set. With anights = 5, a
        // typed 9 is stored as 5.
        e.replace(QStringLiteral("day"), decimal(std::clamp(day, 0, top)));
        // The date follows the day just stored, after clamping: day 2 gives the arrival plus two
        // days.
        if (!aarrival.empty())
            e.replace(QStringLiteral("regdate"), aarrival.add_days(e.number(QStringLiteral("day")).to_int()));
        stamp();
        eventchange = true;
    }
    valid();
}

void s_attrevent_edit::toggle_lock()
{
    db::cursor& e = events();
    if (!e.on_row())
        return;
    const bool now = !e.logical(QStringLiteral("lock"));
    e.replace(QStringLiteral("lock"), now);
    const bool codes = !e.text(QStringLiteral("voucherid")).trimmed().isEmpty() || !e.text(QStringLiteral("orderid")).trimmed().isEmpty();
    // Unlocking an event that carries a voucher or order code needs the user's consent; a refusal
    // sets the lock again. Locking asks nothing.
    if (!now && codes && !forms::messages::ask(form_.nelv1, QStringLiteral("msgbox90"), &form_))
        e.replace(QStringLiteral("lock"), true);
    valid();
}

void s_attrevent_edit::delete_event()
{
    db::cursor& e = events();
    db::cursor* a = attraction();
    if (!e.on_row() || e.logical(QStringLiteral("lock")) || (a && !a->text(QStringLiteral("boardslot")).trimmed().isEmpty()))
        return;
    // A row that was only added in this session is taken back entirely, while a stored one is
    // marked as deleted.
    if (e.is_added())
        e.revert_row();
    else
        e.mark_deleted();
    // Leaves the cursor without a current event, so that valid() finds no attraction to check and
    // refresh() empties the controls.
    past_last(e);
    valid();
}

void s_attrevent_edit::copy_event()
{
    db::cursor& e = events();
    db::cursor* a = attraction();
    if (!e.on_row() || (a && !a->text(QStringLiteral("boardslot")).trimmed().isEmpty()))
        return;
    // All values are taken before the append, because afterwards the cursor stands on the new row.
    std::vector<std::pair<int, xbase::value>> fields;
    for (int f = 0; f < e.field_count(); ++f)
        fields.emplace_back(f, e.get(f));
    // As for a new event, the position is determined before the copy exists, among the events of
    // the same owner and package.
    const int attrpos = attract_events(form_.session(), e, *form_.session().find(QStringLiteral("s_attract")))
                            .next_attrpos(framework::house_key::of_row(e), e.text(QStringLiteral("type")),
                                          e.text(QStringLiteral("ident")), e.number(QStringLiteral("position")).to_int(),
                                          e.text(QStringLiteral("pack")));
    e.append(fields);
    e.replace(QStringLiteral("attrpos"), decimal(attrpos));
    // The copy must not share the original's voucher and order codes, so these fields are blanked.
    // The lock is cleared as well, which is why a locked event can be copied into an editable one.
    for (const char* f : {"voucherid", "orderid", "oldvid", "newvid", "oldoid", "newoid"})
        e.replace(QString::fromLatin1(f), QString());
    e.replace(QStringLiteral("lock"), false);
    eventnew = true;
    valid();
}

// Appends nothing yet. The cursor leaves the current event and the emptied attraction box gets the
// focus; the row is created once choose_attraction() accepts a code.
void s_attrevent_edit::new_event()
{
    past_last(events());
    valid();
    i_attract->setFocus();
}

// The common end of the edits. It always returns true: exceeded limits lead to a warning and never
// undo what was written. The host's hook runs first, so the checks and the refresh see what it has
// done.
bool s_attrevent_edit::valid()
{
    if (before_valid)
        before_valid();
    db::cursor& e = events();
    if (db::cursor* a = attraction()) {
        QString message;
        const long long g = a->number(QStringLiteral("groupsize")).to_int(), m = a->number(QStringLiteral("maxnum")).to_int();
        form_.nelv1.clear_errors();
        // A group size of 0 or 1 sets no limit here. With 12 and 14 participants, the text's #x#
        // becomes 12.
        if (g > 1 && e.number(QStringLiteral("numberat")).to_int() > g)
            if (!form_.nelv1.check(QStringLiteral("attrgroup"), xbase::value(QStringLiteral("N"))))
                message = form_.nelv1.errorm.replace(QStringLiteral("#x#"), QString::number(g));
        // The count and its record come from the store's one count (templates count too).
        attract_events store(form_.session(), e, *a);
        // The concurrency check comes second and discards the group message, so at most one
        // warning appears. A maxnum of 0 skips the count.
        if (m > 0 && store.countconcurrencies() > m) {
            form_.nelv1.clear_errors();
            message.clear();
            if (!form_.nelv1.check(QStringLiteral("attrconcur"), xbase::value(QStringLiteral("N"))))
                message = form_.nelv1.errorm.replace(QStringLiteral("#x#"), QString::number(m));
        }
        // Shown only after an actual addition or change, so other calls, such as toggling the
        // lock, do not repeat it. A g_warning of 0 turns it off.
        if ((eventnew || eventchange) && !message.trimmed().isEmpty() && framework::g().inst.g_warning != 0)
            m_warning::show_warning(message.trimmed(), true);
        if (eventchange)
            store.withdraw_codes();
    }
    // The flags cover a single pass; left set, they would make the next call warn and withdraw
    // codes again.
    eventnew = eventchange = false;
    refresh();
    return true;
}

}  // namespace attractions
