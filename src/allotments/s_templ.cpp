/*
 * Edits the rows of s_roompa and, when opened with a caller and a target, hands the current row's
 * name back to that target. The constructor opens the tables, then builds the bar and pages, and
 * last hangs the hooks on the bar. From then on the bar drives the form: its refresh runs
 * buttons(), which settles the paste button and ends in enable_groups(). Whether pasting is
 * possible is worked out afresh at each call from the caller's house and edit state, so a change
 * there needs a call of caller_changed().
 */
#include "allotments/s_templ.h"

#include <algorithm>

#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "desk_api/room_picker.h"
#include "engines/reservation/roompa_store.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvgrid.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace allotments {

namespace {

using xbase::s;

const QString k_table = s("s_roompa");
const QString k_named = s("nosys");  // the list without the automatic rows
const QString k_all = s("lkey");


}  // namespace

s_templ::s_templ(QWidget* parent) : s_templ(options{}, parent) {}

s_templ::s_templ(options o, QWidget* parent) : list_form(s("s_templ"), k_table, parent), opts_(std::move(o))
{
    open_table(k_table, k_table, k_named);
    open_table(s("s_firm"), s("s_firm"), s("lkey"));
    // A second, unbuffered cursor on the same table for the key check. Its order lkey also holds
    // the automatic rows, so a name hidden from the nosys list is still found. The main cursor is
    // selected again afterwards.
    session().open(k_table, s("s_roompa1"), db::buffering::none).set_order(k_all);
    session().select(k_table);
    KeyCheck = s("s_roompa1");
    pastemode = opts_.target != nullptr && opts_.caller;

    make_list_page({forms::check(s("show_system")).unbound().named(s("show_system")).prompt(s("system")).into(show_system)});
    build.add_column(s("descript"));
    build.add_stamp_columns();
    make_bar();
    build_template_page();
    place_pages();
    connect(show_system, &QCheckBox::toggled, this, [this](bool on) { set_system_shown(on); });
    install_hooks();
    set_designed_size(860, 600);
}

s_templ::~s_templ() = default;

void s_templ::build_template_page()
{
    using namespace forms;
    // The filter sits on the viewport because Qt sends a text box's mouse events there, not to the
    // box itself; eventFilter() gets back to the box through parent().
    const auto list_box = [this](const QString& field, nelveditbox*& out) {
        return memo(field).min_width(110).height(46).into(out).then([this](QWidget* w) {
            if (auto* box = qobject_cast<QPlainTextEdit*>(w))
                box->viewport()->installEventFilter(this);
        });
    };
    const auto group_tick = [this](const QString& field, nelvcheckbox*& out) {
        return check(field).into(out).align(Qt::AlignHCenter).valid([this] {
            enable_groups();
            refresh_form();
        });
    };
    // the whole path, then groups 1 to 6: allocate, room each, preferred rooms and types
    std::vector<std::vector<page_item>> rows;
    rows.push_back({space(0), label(s("do")), label(s("private")), label(s("prefroom")), label(s("prefrtype"))});
    rows.push_back({space(0), space(0), space(0), label(s("prefroomd")), label(s("prefrtyped"))});
    rows.push_back({label(s("n0")), space(0), check(s("pr")).align(Qt::AlignHCenter), list_box(s("prefroom"), i_prefroom[0]),
                    list_box(s("prefrtype"), i_prefrtype[0])});
    // The arrays are offset against each other: slot 0 of the list boxes is the whole path, while
    // i_do and i_pr start at group 1. For k = 2 the fields are do3, pr3, prefroom3 and prefrtype3,
    // held in i_do[2], i_pr[2], i_prefroom[3] and i_prefrtype[3].
    for (size_t k = 0; k < 6; ++k) {
        const QString n = QString::number(k + 1);
        rows.push_back({label(s("n") + n), group_tick(s("do") + n, i_do[k]), check(s("pr") + n).into(i_pr[k]).align(Qt::AlignHCenter),
                        list_box(s("prefroom") + n, i_prefroom[k + 1]), list_box(s("prefrtype") + n, i_prefrtype[k + 1])});
    }
    // the places with their blocking, the fill-up, the mode and the room type counted
    const auto place = [](const char* field, const char* block) {
        return std::vector<page_item>{label(s(field)), text(s(field)).width(260), label(s(block)), check(s(block))};
    };
    std::vector<std::vector<page_item>> places{place("building", "fillb"), place("floor", "fillf"), place("corridor", "fillc")};
    places.push_back({label(s("mode")), picker(s("mode")).width(260), label(s("fill")), check(s("fill"))});
    places.push_back({label(s("rtypeused")), picker(s("rtype")).width(260)});
    build.page(s("Page2"), stack({column({keys({s("org"), s("firm")}), text(s("descript")).width(300)}),
                                  forms::grid(std::move(rows)).spacing(6, 3).column_stretch({0, 0, 0, 1, 1}),
                                  forms::grid(std::move(places)).spacing(6, -1).column_stretch({0, 1, 0, 0}), column({stamps()}),
                                  stretch()}));
}

void s_templ::install_hooks()
{
    bar->hooks.buttonrefresh = [this] { buttons(); };
    bar->hooks.navrefreshadd = [this] { enable_groups(); };
    // every group takes part in a new template unless the check table says otherwise, as in
    // the house's empty template
    bar->hooks.filldefault = [this] {
        db::cursor& c = *cursor(k_table);
        for (int k = 1; k <= 6; ++k) {
            const QString f = s("do") + QString::number(k);
            const xbase::value v = nelv1.default_value(f, xbase::value(true));
            // A default that is not a logical value counts as true.
            c.replace(f, xbase::value(v.is_logical() ? v.logical() : true));
        }
    };
    connect(bar->button(s("cmd1")), &QPushButton::clicked, this, [this] { paste(); });
}

void s_templ::load()
{
    nelvform::load();
    // Set after the base load, so the house asked for has the last word; a blank org keeps the
    // house the base form chose.
    if (!opts_.org.trimmed().isEmpty()) {
        const framework::house_key house(opts_.org, opts_.firm);
        corg = house.org();
        cfirm = house.firm();
    }
}

void s_templ::init()
{
    // in paste mode on the target's template, searched among every row of the house
    const xbase::value shown = opts_.target ? opts_.target->value() : xbase::value();
    const QString name = shown.is_text() ? xbase::rtrim(shown.text()) : QString();
    if (pastemode && !name.trimmed().isEmpty()) {
        db::cursor& c = *cursor(k_table);
        if (engines::reservation::roompa_store::is_system(name.trimmed())) {
            // The tick is set silently: its handler, set_system_shown(), would move the list to
            // its first row. The order is therefore switched by hand, and before the seek, as
            // nosys does not hold the automatic rows.
            const QSignalBlocker quiet(show_system);
            show_system->setChecked(true);
            c.set_order(k_all);
        }
        c.seek_fields({corg, cfirm, engines::reservation::roompa_store::key_name(name)}, db::seek_mode::exact);
    }
    nelvform::init();
    // A name that was not found leaves the cursor off a row, and the bar is then not refreshed for
    // it.
    if (pastemode && !name.trimmed().isEmpty() && cursor(k_table)->on_row())
        bar->navrefresh();
    enable_groups();
}

void s_templ::show_picker()
{
    show_form();
    // an empty target: a new template, once the form is shown (the bar puts the focus on
    // its name)
    const xbase::value shown = opts_.target ? opts_.target->value() : xbase::value();
    // A target whose value is not text starts nothing; text of blanks counts as empty.
    if (pastemode && shown.is_text() && shown.text().trimmed().isEmpty())
        start_from_target();
}

void s_templ::refresh_form()
{
    nelvform::refresh_form();
    // Comes after the base refresh, so that the group rule decides the final state of the boxes.
    enable_groups();
}

// A new template, as the add button makes it, whose preferred-room lists hold the caller's
// rooms (the whole path's, and each group's that takes part by default).
void s_templ::start_from_target()
{
    bar->cmdadd_click();
    // The add may not have gone through; without this test the lists would be written into the row
    // that was current before.
    if (!bar->addmode() || opts_.rooms.isEmpty())
        return;
    // One room to a line, each line ended: rooms 101 and 102 give "101\r\n102\r\n".
    QString lines;
    for (const QString& room : opts_.rooms)
        lines += room + s("\r\n");
    db::cursor& c = *cursor(k_table);
    c.replace(s("prefroom"), xbase::value::memo(lines));
    // Reads the ticks of the new row, so a group whose default is off keeps its own list
    // untouched.
    for (int k = 1; k <= 6; ++k)
        if (c.logical(s("do") + QString::number(k)))
            c.replace(s("prefroom") + QString::number(k), xbase::value::memo(lines));
    refresh_form();
}

void s_templ::set_system_shown(bool on)
{
    db::cursor& c = *cursor(k_table);
    c.set_order(on ? k_all : k_named);
    // The row shown may not be in the new order, so the list starts again at the top before the
    // buttons are refreshed.
    bar->cmdtop_click();
    bar->leave_ends();
    bar->buttonrefresh();
}

// Can run before the bar or the controls exist, hence the null tests. While editing with do2
// ticked, i_pr[1], i_prefroom[2] and i_prefrtype[2] are enabled; the whole path's boxes in slot 0
// are not touched here.
void s_templ::enable_groups()
{
    const bool editing = bar && bar->editmode();
    for (size_t k = 0; k < 6; ++k) {
        const bool on = editing && i_do[k] && i_do[k]->isChecked();
        for (QWidget* w : std::initializer_list<QWidget*>{i_pr[k], i_prefroom[k + 1], i_prefrtype[k + 1]})
            if (w)
                w->setEnabled(on);
    }
}

void s_templ::buttons()
{
    const bool on = paste_enabled();
    if (auto* b1 = qobject_cast<nelvcmdbutton*>(bar->button(s("cmd1")))) {
        b1->setEnabled(on);
        // The caption follows paste_possible(), not paste_enabled(): while this form is editing,
        // the button is disabled but still reads as paste. If the label is not found, the old text
        // stays.
        if (nelv1.readlabel(s("BC"), paste_possible() ? s("cmdPaste") : s("cmd1"))) {
            b1->setText(xbase::rtrim(nelv1.c_label().text(s("label"))));
            b1->setToolTip(xbase::rtrim(nelv1.c_label().text(s("header"))));
        }
    }
    // caller is a QPointer and turns null when that form is destroyed, but target is a raw pointer
    // to one of its controls. Both are dropped together so that target is not used after its form
    // has gone.
    if (!pastemode || !opts_.caller) {
        opts_.caller = nullptr;
        opts_.target = nullptr;
    }
    // a picker keeps to its caller's house
    if (pastemode && bar->cmdFirm)
        bar->cmdFirm->setEnabled(false);
    enable_groups();
}

bool s_templ::paste_possible() const
{
    // The caller is tested first, as the lines below dereference it. A caller whose bar is not a
    // nelvbtns counts as not editing.
    if (!pastemode || !opts_.caller || !opts_.target)
        return false;
    if (framework::house_key(opts_.caller->corg, opts_.caller->cfirm) != form_house())
        return false;
    auto* caller_bar = qobject_cast<nelvbtns*>(opts_.caller->bar_widget());
    return caller_bar && caller_bar->editmode();
}

bool s_templ::paste_enabled() const { return paste_possible() && !bar->editmode() && cursor(k_table)->on_row(); }

bool s_templ::paste()
{
    // Asked again at the click, since the caller may have changed since the last refresh. Passing
    // it also means that the cursor is on a row and the target is set.
    if (!paste_enabled() || !opts_.target->widget()->isEnabled())
        return false;
    forms::set(*opts_.target, cursor(k_table)->get(s("descript")));
    forms::confirm(*opts_.target);
    close();
    return true;
}

void s_templ::caller_changed()
{
    // Goes through the bar, whose refresh hook runs buttons().
    if (bar)
        bar->buttonrefresh();
}

void s_templ::leave_paste_mode()
{
    // Cleared before the refresh below, because buttons() would otherwise disable the house button
    // again.
    pastemode = false;
    opts_.caller = nullptr;
    opts_.target = nullptr;
    if (bar->cmdFirm)
        bar->cmdFirm->setEnabled(!bar->editmode());
    bar->buttonrefresh();
}

// A double-click into a list box while editing opens the picker on the seven boxes of its
// kind, the clicked one ticked.
bool s_templ::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick)
        if (auto* box = qobject_cast<QPlainTextEdit*>(watched->parent()))
            if (bar && bar->editmode()) {
                // The event is consumed here, so the box does not also act on the double-click;
                // outside edit mode it passes on to the base form.
                open_picker(*box);
                return true;
            }
    return nelvform::eventFilter(watched, e);
}

void s_templ::open_picker(QPlainTextEdit& box)
{
    // A box not among the preferred-room boxes is taken as a room-type box: a double-click in
    // prefrtype3 hands over the seven i_prefrtype boxes, with the clicked one given by its object
    // name in lower case.
    const bool rooms = std::find(i_prefroom.begin(), i_prefroom.end(), &box) != i_prefroom.end();
    desk_api::room_picker::boxes kind{};
    for (size_t k = 0; k < 7; ++k)
        kind[k] = rooms ? i_prefroom[k] : i_prefrtype[k];
    desk_api::room_picker::open(*this, kind, corg, cfirm, box.objectName().toLower());
}

}  // namespace allotments
