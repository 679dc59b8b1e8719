/*
 * Builds the unit form and keeps its record, room chooser and day grid in step. The constructor
 * opens the tables, lays out the pages and hangs the form's work on the bar's hooks and the page
 * change. Rooms travel from the record to the chooser in show_rooms and back in children, which
 * writes only in edit mode. The day grid is computed again when its page is shown or the record
 * changes under it, so pending rooms are written first. The template form is held in a guarded
 * pointer that opening, button refresh and closing share.
 */
#include "allotments/s_unit.h"

#include "allotments/s_quota_mover.h"
#include "allotments/s_templ.h"
#include "allotments/s_unit_quota.h"
#include "engines/availability/room_list.h"
#include "engines/reservation/roompa_store.h"
#include "framework/forms/bound_combo.h"
#include "framework/forms/form_control.h"
#include "framework/forms/hooked.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvpageframe.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace allotments {

namespace {

using xbase::s;

const QString k_unit = s("s_unit");


// Tab indexes count from 0, so the page built as "Page3" is index 2 and "Page4" is index 3. Moving
// a page means changing these too.
constexpr int rooms_page = 2, days_page = 3;  // 0-based

using template_box = forms::hooked<forms::bound_combo>;

}  // namespace

s_unit::s_unit(QWidget* parent) : list_form(s("s_unit"), k_unit, parent)
{
    open_table(s("s_firm"), s("s_firm"), s("lkey"));
    open_table(k_unit, k_unit, s("lkey"));
    // The unit table is opened a second time, unbuffered and under its own alias. KeyCheck names
    // this alias, so the key check does not work on the cursor that holds the pending edit.
    session().open(k_unit, s("s_unit1"), db::buffering::none).set_order(s("lkey"));
    open_table(s("s_unit_quota"), s("s_unit_quota"), s("lkey"));
    for (const char* t : {"s_room", "s_closed", "s_reser_d", "s_reser_hq"})
        open_table(s(t), s(t), s("lkey"));
    // The opens above deal with other tables, so the unit table is selected again before the pages
    // and the bar are made.
    session().select(k_unit);
    KeyCheck = s("s_unit1");

    using namespace forms;
    make_list_page();
    make_bar();
    bar->childalias[0] = s("s_unit_quota");
    build.add_columns({{"unitid", "lkey"}, {"name1"}, {"gmin"}, {"gmax"}, {"lmax"}});
    build.page(s("Page2"), column({keys({s("org"), s("firm")}), text(s("unitid")).width(100), text(s("name1")), text(s("name2")),
                                   count(s("gmin")).top(9999).width(90), count(s("gmax")).top(9999).width(90),
                                   count(s("lmax")).top(9999).width(90),
                                   forms::row(s("template"),
                                              {text(s("template"))
                                                   .as([](const QString& name, QWidget* parent) -> QWidget* {
                                                       return new template_box(name, parent, QString(), forms::bound_combo::pick::confirms);
                                                   })
                                                   .into(i_template)
                                                   .min_width(240)
                                                   .width(300)
                                                   .entered([this] { fill_templates(); }),
                                               make<nelvcmdbutton>(s("cmdMroom")).into(cmdMroom), stretch()}),
                                   picker(s("delete")),
                                   memo(s("descript1")).height(60), memo(s("descript2")).height(60), stamps()}));
    build.page(s("Page3"), stack({forms::row(s("roomsleft"), {label(s("roomsright"))}),
                                  widget([this](QWidget* p) -> QWidget* { return rooms = new s_quota_mover(*this, p); })}));
    build.page(s("Page4"), stack({widget([this](QWidget* p) -> QWidget* { return days = new s_unit_quota(*this, p); })}));
    place_pages();

    bar->hooks.children = [this] { children(); };
    // The chooser follows each move to another record, but the days are computed again only while
    // their page is in front. On other pages page_changed does it on arrival.
    bar->hooks.navrefreshadd = [this] {
        show_rooms();
        if (pages->currentIndex() == days_page)
            days->refresh_days();
    };
    bar->hooks.buttonrefresh = [this] {
        if (days)
            days->set_editable(bar->editmode());
        // The button needs edit mode and a control behind the template box, the same two
        // conditions open_templates tests before it makes a new form.
        if (cmdMroom)
            cmdMroom->setEnabled(bar->editmode() && forms::control_of(i_template) != nullptr);
        if (templ_)
            templ_->caller_changed();
    };
    connect(cmdMroom, &QPushButton::clicked, this, [this] { open_templates(); });
    on_close(nullptr, [this] { release_templates(); });
    connect(pages, &QTabWidget::currentChanged, this, &s_unit::page_changed);
    set_designed_size(760, 520);
}

void s_unit::init()
{
    nelvform::init();
    show_rooms();
}

void s_unit::refresh_form()
{
    nelvform::refresh_form();
    if (pages && pages->currentIndex() == days_page && days)
        days->refresh_days();
}

// Writes the chooser's rooms only when they differ from the record's text, so that looking at an
// unchanged unit does not replace the field. Without a current row or outside edit mode nothing
// happens.
void s_unit::children()
{
    db::cursor& u = *cursor(k_unit);
    if (rooms && u.on_row() && bar->editmode()) {
        const QString chosen = rooms->chosen();
        if (u.get(s("rooms")).text() != chosen)
            u.replace(s("rooms"), xbase::value::memo(chosen));
    }
}

// Without a current row the chooser is filled from an empty text, which keeps the rooms of the
// previous record from staying on show.
void s_unit::show_rooms()
{
    db::cursor& u = *cursor(k_unit);
    if (rooms)
        rooms->fill(u.on_row() ? u.get(s("rooms")).text() : QString());
}

// Leaving the rooms in edit mode writes them, so the days count with the rooms chosen.
void s_unit::page_changed(int page)
{
    // The tab has already switched when this runs, so last_page_ still names the page being left.
    // It must be tested before it takes the new index. Going from page 2 to 3, for instance,
    // writes the rooms here and then computes the days.
    if (last_page_ == rooms_page && bar && bar->editmode())
        children();
    last_page_ = page;
    if (page == days_page && days) {
        if (bar->editmode())
            children();
        days->refresh_days();
    } else if (page == rooms_page) {
        show_rooms();
    }
}

// The house's named templates after one blank entry; none without any.
void s_unit::fill_templates()
{
    auto* box = dynamic_cast<template_box*>(i_template);
    if (!box)
        return;
    // Refilling the list would lose what the box shows, perhaps a name that is not in the list, so
    // the text is kept here and put back at the end.
    const QString shown = box->currentText();
    QStringList names = engines::reservation::roompa_store(session(), framework::house_key(corg, cfirm)).names();
    if (!names.isEmpty())
        names.prepend(QString());
    box->clear_list();
    for (const QString& n : names)
        box->addItem(n, QStringList{n});
    box->setEditText(shown);
}

s_templ* s_unit::open_templates()
{
    // The pointer turns null by itself when the template form is destroyed, so a form found here
    // still exists and is brought back even outside edit mode.
    if (templ_) {
        templ_->showNormal();
        templ_->raise();
        templ_->activateWindow();
        return templ_;
    }
    auto* box = forms::control_of(i_template);
    if (!box || !bar->editmode())
        return nullptr;
    s_templ::options o;
    o.org = corg;
    o.firm = cfirm;
    o.caller = this;
    o.target = box;
    // Rooms are handed over only for a blank template box, counting one that holds just spaces.
    // With a name in the box the rooms option stays empty and the target alone tells the form what
    // to work on.
    if (box->display_text().trimmed().isEmpty()) {
        // the rooms as the chooser holds them now, saved or not
        const QString list = rooms ? rooms->chosen() : cursor(k_unit)->get(s("rooms")).text();
        for (const QString& r : engines::availability::room_list::rooms(list))
            o.rooms << r.trimmed();
    }
    templ_ = new s_templ(std::move(o));
    templ_->start();
    templ_->show_picker();
    return templ_;
}

void s_unit::release_templates()
{
    // The member is cleared before the form is closed, so a button refresh during the closing no
    // longer reaches it through templ_.
    s_templ* t = templ_.data();
    templ_ = nullptr;
    if (!t)
        return;
    // A form in the middle of an edit is kept open and only loses its link for pasting. Any other
    // is set to delete itself on closing, since close alone would just hide it.
    if (t->bar->editmode()) {
        t->leave_paste_mode();
    } else {
        t->setAttribute(Qt::WA_DeleteOnClose);
        t->close();
    }
}

}  // namespace allotments
