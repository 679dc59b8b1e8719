/*
 * Builds the rooms page of the reservation form, a strip on top, the sub-pages for persons and
 * room types, and the room grid, and keeps their counts in step with the path row s_reser_p. Input
 * in the sub-pages changes that row, then has f_hq work out the status. The grid reports back
 * through on_written, which shows the counts again, and on_refreshed, which runs refresh_page.
 * That method reads the targets before it may delete persons, and picks the view last. Hooks on
 * the button bar count again after a save and reopen the form for editing where rooms are
 * overbooked.
 */
#include "reservation/rooms/rooms_page.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QWindow>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>

#include "desk_api/popup_values.h"
#include "desk_api/reser_changes.h"
#include "engines/reservation/f_hq.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/grid_view.h"
#include "framework/forms/label_row.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvspinner.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/path.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/form/page_controls.h"
#include "reservation/form/page_header.h"
#include "reservation/rooms/count_spinner.h"
#include "reservation/rooms/m_room.h"
#include "reservation/rooms/s_reser_room.h"

using namespace engines::reservation;

using xbase::decimal;

namespace reservation {

namespace {

bool on_row(const db::cursor* c) { return c && c->on_row(); }

// The counts the page shows (set_value, so that a resize keeps them): a refresh of the form
// leaves them as the page last wrote them.
using shown_value = shown;

// Zero becomes an empty text, so groups and types without beds show a blank field and no 0.
QString count_text(const decimal& d)
{
    const decimal n = d.normalized();
    return n.is_zero() ? QString() : n.to_qstring();
}


// A prompt whose house's variant letter (position 1 of housetype2) names a caption of its
// own: the row of the first nine characters of the name and the letter, where the text
// table has it; the ordinary one otherwise.
class variant_prompt : public nelvprompt {
public:
    using nelvprompt::nelvprompt;

protected:
    void on_refresh() override
    {
        // The ordinary caption is set first and stays where the house has no letter or the text
        // table no row for it.
        nelvprompt::on_refresh();
        nelvform* f = form();
        db::cursor* firm = f ? f->session().find(QStringLiteral("s_firm")) : nullptr;
        const QString letter = on_row(firm) ? firm->text(QStringLiteral("housetype2")).left(1).trimmed() : QString();
        // `f` needs no test of its own: a letter can come only from a house row that was found
        // through it.
        if (!letter.isEmpty() && f->nelv1.readlabel(QStringLiteral("LA"), objectName().left(9) + letter))
            set_prompt_text(f->nelv1.label());
    }
};

// A button whose house's variant letter names texts of its own: the "BC" row of its name and
// the letter, where the text table has it, in place of the ordinary one.
class variant_button : public nelvcmdbutton {
public:
    using nelvcmdbutton::nelvcmdbutton;

    void init_texts(nelv& n) override
    {
        nelvcmdbutton::init_texts(n);
        apply_variant(n);
    }

protected:
    void on_refresh() override
    {
        nelvcmdbutton::on_refresh();
        // A plain refresh leaves the texts alone; they are read again when the house may have
        // changed, after the base class has set its ordinary ones.
        if (nelvform* f = form(); f && forms::house_refresh(f))
            apply_variant(f->nelv1);
    }

private:
    void apply_variant(nelv& n)
    {
        nelvform* f = form();
        db::cursor* firm = f ? f->session().find(QStringLiteral("s_firm")) : nullptr;
        const QString letter = on_row(firm) ? firm->text(QStringLiteral("housetype2")).left(1).trimmed() : QString();
        if (letter.isEmpty() || !n.readlabel(QStringLiteral("BC"), objectName() + letter))
            return;
        // The columns come from the row readlabel has just found, so no other label may be read
        // between the two.
        caption1 = xbase::rtrim(forms::label_column(n, "label"));
        tooltiptext1 = xbase::rtrim(forms::label_column(n, "header"));
        statusbartext1 = forms::label_column(n, "errorm");
        show_face(1);
    }
};

// mid counts from 0: "K" stands at the fifth position of housetype2, "Z" for hotel_house at the
// fourth. Without a house row both answer false.
bool k_house(const db::cursor* firm) { return on_row(firm) && firm->text(QStringLiteral("housetype2")).mid(4, 1) == u"K"; }
bool hotel_house(const db::cursor* firm) { return on_row(firm) && firm->text(QStringLiteral("housetype2")).mid(3, 1) == u"Z"; }

}  // namespace

// --- sub-pages -------------------------------------------------------------------------

s_reser_room_page::s_reser_room_page(nelvform& form, f_hq& hq, s_reser_room& grid, QWidget* parent)
    : QWidget(parent), form_(form), hq_(hq), grid_(grid)
{
    setObjectName(QStringLiteral("Pageframe1"));
    forms::form_builder build(form, nullptr, QStringLiteral("s_reser_p"));
    // The persons come first: build_types copies the tooltip of i_overbook, which build_persons
    // makes.
    build_persons(build);
    build_types(build);
    build.place(*this, forms::stack({forms::widget(page1), forms::widget(page2)}).margins(0, 0, 0, 0));
    page2->hide();
    connect_views();
    // The wizard button follows the bar's edit mode. The signal comes with the next refresh of the
    // bar, so the state is also set once right after.
    if (auto* bar = qobject_cast<nelvbtns*>(form.bar_widget()))
        connect(bar, &nelvbtns::buttons_refreshed, this, [this] { wizard_button_refresh(); });
    wizard_button_refresh();
}

namespace {

// The sub-pages' button of `name` with its texts, its click `step`.
forms::page_item page_button(nelvform& form, const char* name, std::function<void(nelvcmdbutton&)> step, Qt::FocusPolicy focus = Qt::StrongFocus)
{
    return forms::make<nelvcmdbutton>(QString::fromLatin1(name)).then<nelvcmdbutton>([&form, step = std::move(step), focus](nelvcmdbutton* b) {
        if (focus != Qt::StrongFocus)
            b->setFocusPolicy(focus);
        // Texts are read when the button is made, while the click passes the button itself to
        // `step`, so choose_order can place its menu under whichever of the two order buttons was
        // pressed.
        b->init_texts(form.nelv1);
        QObject::connect(b, &QPushButton::clicked, b, [b, step] { step(*b); });
    });
}

// A count the page only shows (read-only, kept over a refresh).
forms::page_item shown_count(const QString& name)
{
    return forms::make<shown_value>(name).then<shown_value>([](shown_value* w) { w->setReadOnly(true); });
}

}  // namespace

void s_reser_room_page::build_persons(forms::form_builder& build)
{
    using namespace forms;
    // Page1: persons and beds per group, the group the grid books for, the booked counts;
    // a column per group, the focus going down each before the next.
    page1 = new QWidget(this);
    page1->setObjectName(QStringLiteral("Page1"));
    auto* groups = new QButtonGroup(page1);
    const struct {
        const char* name;
        int group;
    } rows[] = {{"All", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"Fill-up", 10}};
    // The table is a list of columns. The fill-up column puts two spaces under its button so that
    // d_bfill lines up with the booked beds, and the last cell of the other columns is the target
    // o0 to o6.
    std::vector<std::vector<page_item>> table{
        {space(0), label(QStringLiteral("number")), make<variant_prompt>(QStringLiteral("beds")), make<variant_prompt>(QStringLiteral("bedsbooked"))}};
    for (const auto& r : rows) {
        const int group = r.group;
        const QString text = QString::fromLatin1(r.name);
        std::vector<page_item> column{widget([groups, group, text](QWidget* parent) -> QWidget* {
            auto* b = new QRadioButton(parent);
            b->setObjectName(QStringLiteral("opt_group%1").arg(group));
            b->setText(text);
            // The button's id is the group number the grid uses, 0 to 6 and 10, so idClicked can
            // be passed to set_group unchanged.
            groups->addButton(b, group);
            return b;
        })};
        if (group == 10) {
            column.insert(column.end(), {space(0), space(0), shown_count(QStringLiteral("d_bfill"))});
        } else if (group == 0) {
            column.push_back(forms::text(QStringLiteral("number")).named(QStringLiteral("d_number")).then([](QWidget* w) { w->setEnabled(false); }));
            column.push_back(count(QStringLiteral("beds")).as([](const QString& name, QWidget* parent) -> QWidget* {
                return new count_spinner(name, parent, QString());
            }));
            column.push_back(shown_count(QStringLiteral("d_bedsbooked")));
            column.push_back(shown_count(QStringLiteral("o0")));
        } else {
            column.push_back(forms::text(QStringLiteral("n%1").arg(group)));
            column.push_back(count(QStringLiteral("b%1").arg(group)).as([this](const QString& name, QWidget* parent) -> QWidget* {
                // Groups 1 to 6 run beds_user when their beds change. The spinner for the path's
                // total above has no such step.
                return new count_spinner(name, parent, QString(), [this] { return beds_user(); });
            }));
            column.push_back(shown_count(QStringLiteral("d_r%1").arg(group)));
            column.push_back(shown_count(QStringLiteral("o%1").arg(group)));
        }
        table.push_back(std::move(column));
    }
    // The room-type view and both views, named by their text rows (with the house's variant
    // letter for the first); the allocation wizard of the path, one per form, open while the
    // form edits.
    table.push_back({make<variant_button>(QStringLiteral("cmdroom")).into(cmdroom).then([this](QWidget*) { cmdroom->init_texts(form_.nelv1); }),
                     page_button(form_, "cmdroombed", [this](nelvcmdbutton&) { roombed_click(true); }, Qt::NoFocus),
                     page_button(form_, "cmdaroom", [this](nelvcmdbutton&) { open_wizard(); }, Qt::ClickFocus).into(cmdaroom).tall(2)});
    // The order, the persons taken away, the overbooking allowed.
    table.push_back({page_button(form_, "cmdorder", [this](nelvcmdbutton& b) { choose_order(b); }).into(cmdorder),
                     page_button(form_, "cmddelgu", [this](nelvcmdbutton&) { delete_persons(); }, Qt::ClickFocus).into(cmddelgu),
                     row(QString(), {make<nelvcheckbox>(QStringLiteral("i_overbook")).into(i_overbook), label(QStringLiteral("overbook")).stretch(1)})});
    // the space the hidden groups of a path not split leave stays at the end
    std::vector<int> room_at_end(table.size() + 1, 0);
    room_at_end.back() = 1;
    build.place(*page1, grid(std::move(table)).by_columns().column_stretch(std::move(room_at_end)).margins(2, 2, 2, 2).spacing(4, 2));
    // idClicked comes from a user's click only, so this does not call set_group; the same holds
    // when refresh_page checks the button of the grid's group.
    groups->button(0)->setChecked(true);
    connect(groups, &QButtonGroup::idClicked, this, [this](int id) { grid_.set_group(id); });
    if (form_.nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("overbook")))
        i_overbook->setToolTip(xbase::rtrim(form_.nelv1.c_label().text(QStringLiteral("header"))));
}

void s_reser_room_page::build_types(forms::form_builder& build)
{
    using namespace forms;
    // Page2: requested and booked rooms (beds, for a type counted in beds) per room type,
    // each type's column captioned by its name while the type is in use.
    page2 = new QWidget(this);
    page2->setObjectName(QStringLiteral("Page2"));
    // With eight types shown, the widgets of types 9 to 15 do not exist. Loops elsewhere run to 15
    // all the same and pass over what they do not find.
    const int types = framework::g().inst.g_rtex ? 15 : 8;
    std::vector<std::vector<page_item>> table{{space(0), label(QStringLiteral("number_r")), label(QStringLiteral("booked_r"))}};
    for (int t = 1; t <= types; ++t)
        table.push_back({widget([t](QWidget* parent) -> QWidget* {
                             auto* head = new QLabel(parent);
                             head->setObjectName(QStringLiteral("rtr%1").arg(t));
                             head->setAlignment(Qt::AlignCenter);
                             return head;
                         }),
                         count(QStringLiteral("rtr%1").arg(t))
                             .as([this](const QString& name, QWidget* parent) -> QWidget* {
                                 return new count_spinner(name, parent, QString(), [this] { return requests_changed(); });
                             })
                             .top(5000)
                             .then<count_spinner>([](count_spinner* w) { w->setRange(0, 5000); }),
                         shown_count(QStringLiteral("d_rtb%1").arg(t))});
    nelvcmdbutton* order2 = nullptr;
    table.push_back({make<variant_button>(QStringLiteral("cmdbed")).into(cmdbed).then([this](QWidget*) { cmdbed->init_texts(form_.nelv1); }),
                     page_button(form_, "cmddelrt", [this](nelvcmdbutton&) { clear_requests(); }, Qt::NoFocus).into(cmddelrt),
                     row(QString(), {make<nelvcheckbox>(QStringLiteral("i_overbook")).into(i_overbook2), label(QStringLiteral("overbook")).stretch(1)}).span(2)});
    table.push_back({page_button(form_, "cmdorder", [this](nelvcmdbutton& b) { choose_order(b); }).into(order2),
                     page_button(form_, "cmdroombed", [this](nelvcmdbutton&) { roombed_click(true); }, Qt::NoFocus)});
    std::vector<int> room_at_end(table.size() + 1, 0);
    room_at_end.back() = 1;
    build.place(*page2, grid(std::move(table)).by_columns().column_stretch(std::move(room_at_end)).margins(2, 2, 2, 2).spacing(4, 2));
    cmddelrt->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    // the order before the overbooking, as on Page1
    setTabOrder(order2, i_overbook2);
    i_overbook2->setToolTip(i_overbook->toolTip());
}

void s_reser_room_page::choose_order(nelvcmdbutton& button)
{
    // The menu opens at the lower left corner of the button. An empty answer means that nothing
    // was chosen, and the order stays.
    const QString chosen = desk_api::popup_values::popup006(form_.nelv1, grid_.order(), button.mapToGlobal(QPoint(0, button.height())));
    if (!chosen.isEmpty())
        grid_.setorder(chosen);
}

void s_reser_room_page::connect_views()
{
    connect(cmdroom, &QPushButton::clicked, this, [this] {
        refresh_values();
        set_activepage(2);
        // The button just clicked disappears with its page, so the focus goes to its counterpart
        // on the page now shown.
        cmdbed->setFocus();
    });
    connect(cmdbed, &QPushButton::clicked, this, [this] {
        // Going back to the persons reads the targets again, because that page shows them; the way
        // to the room types leaves them alone.
        refresh_targets();
        refresh_values();
        set_activepage(1);
        cmdroom->setFocus();
    });
    // Both boxes write the stay's overbooking and show the same.
    connect(i_overbook, &QCheckBox::clicked, this, [this](bool on) {
        db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
        // The flag is stored as "Y" or a blank. Outside edit mode the row stays as it is, though
        // the boxes still follow each other.
        if (grid_.editing() && on_row(h))
            h->replace(QStringLiteral("overbook"), xbase::value(on ? QStringLiteral("Y") : QStringLiteral(" ")));
    });
    connect(i_overbook2, &QCheckBox::clicked, this, [this](bool on) {
        db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
        if (grid_.editing() && on_row(h))
            h->replace(QStringLiteral("overbook"), xbase::value(on ? QStringLiteral("Y") : QStringLiteral(" ")));
        i_overbook->setChecked(on);
    });
    // Both boxes listen to clicked, which setChecked does not emit, so mirroring one into the
    // other cannot start a loop.
    connect(i_overbook, &QCheckBox::clicked, this, [this](bool on) { i_overbook2->setChecked(on); });
}

// The button's property prop1 holds the open wizard. While it is unset the cast gives null, which
// the callers take as no wizard open.
m_room* s_reser_room_page::wizard() const { return qobject_cast<m_room*>(cmdaroom->property("prop1").value<QObject*>()); }

void s_reser_room_page::wizard_button_refresh()
{
    nelv& n = form_.nelv1;
    const bool row = n.readlabel(QStringLiteral("BC"), QStringLiteral("cmdaroom"));
    // Two things decide whether the button is seen: the user's right g_aroom and the "invisible"
    // rule of its text row. Without such a row the right alone counts.
    cmdaroom->setVisible(framework::g().user.g_aroom && !(row && n.label_rule_applies(QStringLiteral("invisible"))));
    // Read again so that the "disabled" rule below is judged on the button's own row, whatever the
    // first rule has left as the current label.
    n.readlabel(QStringLiteral("BC"), QStringLiteral("cmdaroom"));
    auto* bar = qobject_cast<nelvbtns*>(form_.bar_widget());
    cmdaroom->setEnabled(bar && bar->editmode() && !(row && n.label_rule_applies(QStringLiteral("disabled"))));
    // Leaving edit mode disables the button and so closes an open wizard, which changes the same
    // pending rows as the form.
    if (!cmdaroom->isEnabled())
        if (m_room* w = wizard())
            w->close();
}

void s_reser_room_page::open_wizard()
{
    if (m_room* w = wizard()) {
        // Inside an MDI area the wizard's parent is the sub-window, which may be minimised on its
        // own and has to be restored before the wizard is raised.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->showNormal();
        w->showNormal();
        w->raise();
        w->activateWindow();
        return;
    }
    auto* w = new m_room(cmdaroom, form_);
    // Stored before the wizard is shown, so that wizard() already finds it while show_form runs.
    cmdaroom->setProperty("prop1", QVariant::fromValue<QObject*>(w));
    w->show_form();
}

void s_reser_room_page::set_activepage(int view)
{
    const int old = activepage_;
    activepage_ = view;
    // View 1 or 2 shows that page alone and is remembered in oldpage; view 3 shows both and leaves
    // oldpage as it was. Another number, such as the 0 default_view can pass, is stored but
    // changes neither page.
    if (view == 1 || view == 2) {
        page1->setVisible(view == 1);
        page2->setVisible(view == 2);
        oldpage = view;
    } else if (view == 3 && old != 3) {
        page1->show();
        page2->show();
    }
}

void s_reser_room_page::roombed_click(bool targets)
{
    if (targets)
        refresh_targets();
    refresh_values();
    // Switches between both views and the single one last shown: from view 2 a click gives 3, the
    // next one 2 again. The values are refreshed before the pages change.
    set_activepage(activepage_ == 3 ? oldpage : 3);
}

bool s_reser_room_page::requests_changed()
{
    quantity_changed();
    return true;
}

void s_reser_room_page::clear_requests()
{
    db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
    // The rows are written directly and not through the spinners, so requests_changed does not run
    // fifteen times with totals in between.
    if (!grid_.editing() || !on_row(p))
        return;
    // every type, also those the installation does not show; the total follows once
    for (int t = 1; t <= 15; ++t)
        p->replace(QStringLiteral("rtr%1").arg(t), xbase::value(decimal(0)));
    requests_changed();
    refresh_values();
    if (auto* beds = dynamic_cast<forms::form_control*>(findChild<nelvspinner*>(QStringLiteral("i_beds"))))
        beds->refresh();
}

template <class W>
W* s_reser_room_page::named(QObject& in, const QString& name)
{
    // The key joins the address of the parent, the class and the name, since the same name occurs
    // on both pages and with different classes.
    found& f = named_[QString::number(quintptr(&in), 16) + u'/' + QLatin1String(W::staticMetaObject.className()) + u'/' + name];
    // Looked up again only when what was found is gone.
    if (!f.looked || (f.hit && f.at.isNull())) {
        f.looked = true;
        f.at = in.findChild<W*>(name);
        f.hit = !f.at.isNull();
    }
    return static_cast<W*>(f.at.data());  // what findChild<W*> gave
}

void s_reser_room_page::refresh_types()
{
    db::session& s = form_.session();
    db::cursor* p = s.find(QStringLiteral("s_reser_p"));
    db::cursor* firm = s.find(QStringLiteral("s_firm"));
    nelv& n = form_.nelv1;
    const bool hostelbedc = on_row(firm) && firm->text(QStringLiteral("hostelbedc")).startsWith(u'Y');
    const bool tenths = on_row(firm) && firm->text(QStringLiteral("housetype2")).mid(5, 1) == u"D";
    for (int t = 1; t <= 15; ++t) {
        auto* head = named<QLabel>(*page2, QStringLiteral("rtr%1").arg(t));
        if (!head)
            continue;
        // The code is the type's number as one hexadecimal digit: type 9 is "9", type 10 is "A"
        // and type 15 is "F".
        const QString code = QString::number(t, 16).toUpper();
        const bool used = n.code(QStringLiteral("rtype"), xbase::value(code)) && !n.c_code().text(QStringLiteral("disable")).startsWith(u'Y');
        if (used) {
            const QString name = n.readcode_d() ? xbase::rtrim(n.c_code_d().text(QStringLiteral("descript"))) : QString();
            // A type in use without a readable name keeps a visible heading of three stars. For a
            // type not in use the old text stays, but the heading is hidden.
            head->setText(name.isEmpty() ? QStringLiteral("***") : name);
            head->setToolTip(head->text());
        }
        head->setVisible(used);
        const decimal wanted = on_row(p) ? p->number(QStringLiteral("rtr%1").arg(t)) : decimal(0);
        if (auto* box = named<count_spinner>(*page2, QStringLiteral("i_rtr%1").arg(t))) {
            // In a house with hostelbedc "Y" a request field appears only where a request is
            // stored; the booked count beside it is shown for each type in use.
            box->setVisible(used && !(hostelbedc && wanted.is_zero()));
            // A house with "D" at the sixth position of housetype2 enters requests with one
            // decimal, others whole numbers.
            box->setDecimals(tenths ? 1 : 0);
        }
        if (auto* d = named<nelvdescript>(*page2, QStringLiteral("d_rtb%1").arg(t)))
            d->setVisible(used);
    }
    // the requests are cleared here only where they make the beds ("K" houses)
    cmddelrt->setVisible(!hostelbedc && k_house(firm));
    cmddelrt->setEnabled(grid_.editing());
}

void s_reser_room_page::switch_view()
{
    db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
    db::cursor* firm = form_.session().find(QStringLiteral("s_firm"));
    if (hotel_house(firm) || !on_row(p) || switching_)
        return;
    bool requests = false;
    for (int t = 1; t <= 15 && !requests; ++t)
        requests = !p->number(QStringLiteral("rtr%1").arg(t)).is_zero();
    auto* page = qobject_cast<rooms_page*>(parentWidget());
    // Both views belong on the screen when some type is requested or when the default view is 3. A
    // first request on view 1 leads to view 3; once the last one is cleared, the page returns to
    // the single view, unless 3 is the default.
    const bool without = !requests && !(page && page->activepagedefault == 3);
    // Equal here means that the view does not fit: both shown without a reason, or one shown
    // although both are wanted.
    if ((activepage_ == 3) != without)
        return;
    // (the persons a "K" house's page has just kept as targets stay the targets)
    switching_ = true;
    // False leaves the targets unread. delete_persons has zeroed the path by now, and reading it
    // again would turn the kept targets into zeros.
    roombed_click(false);
    switching_ = false;
}

void s_reser_room_page::refresh_targets()
{
    db::session& s = form_.session();
    db::cursor* p = s.find(QStringLiteral("s_reser_p"));
    db::cursor* firm = s.find(QStringLiteral("s_firm"));
    const bool k = k_house(firm), counted = k && grid_.editing() && on_row(p);
    // Outside a "K" house, or while browsing, all targets are 0 and their fields blank. While
    // editing there, a split path with number 5, n1 3 and n2 2 gives 5, 3, 2 and zeros; the same
    // path not split gives 5 and zeros.
    const bool split = counted && p->logical(QStringLiteral("split"));
    targets[0] = counted ? p->number(QStringLiteral("number")) : decimal(0);
    for (int g = 1; g <= 6; ++g)
        targets[size_t(g)] = split ? p->number(QStringLiteral("n%1").arg(g)) : decimal(0);
    for (int g = 0; g <= 6; ++g)
        if (auto* o = findChild<nelvdescript*>(QStringLiteral("o%1").arg(g)))
            o->set_value(xbase::value(count_text(targets[size_t(g)])));
    // the total follows the groups or the room types; group 1 takes the rest in a "K" house,
    // whose other groups follow the bookings while the path requests no room type
    bool types = false;
    for (int t = 1; t <= 15 && on_row(p) && !types; ++t)
        types = !p->number(QStringLiteral("rtr%1").arg(t)).is_zero();
    auto rule = [&](const QString& name, bool off) {
        if (auto* c = dynamic_cast<forms::form_control*>(findChild<nelvspinner*>(name))) {
            // The control remembers the rule in either mode, but the widget is switched only in
            // edit mode, so that browsing does not open a field for input.
            c->disabled = off;
            if (grid_.editing())
                c->widget()->setEnabled(!off);
        }
    };
    rule(QStringLiteral("i_beds"), k || hotel_house(firm) || (on_row(p) && p->logical(QStringLiteral("split"))));
    rule(QStringLiteral("i_b1"), k);
    for (int g = 2; g <= 6; ++g)
        rule(QStringLiteral("i_b%1").arg(g), k && !types);
    // the gender groups only on a split path
    const bool groups = on_row(p) && p->logical(QStringLiteral("split"));
    for (int g = 1; g <= 6; ++g)
        for (const QString& name : {QStringLiteral("opt_group%1"), QStringLiteral("i_n%1"), QStringLiteral("i_b%1"), QStringLiteral("d_r%1"),
                                    QStringLiteral("o%1")})
            if (QWidget* w = page1->findChild<QWidget*>(name.arg(g)))
                w->setVisible(groups);
}

void s_reser_room_page::delgu_refresh()
{
    db::session& s = form_.session();
    db::cursor* p = s.find(QStringLiteral("s_reser_p"));
    db::cursor* firm = s.find(QStringLiteral("s_firm"));
    // Unallocated means that both status fields, st_hqrtype and st_hqbed, are blank.
    const bool unallocated = on_row(p) && p->text(QStringLiteral("st_hqrtype")).trimmed().isEmpty()
                             && p->text(QStringLiteral("st_hqbed")).trimmed().isEmpty();
    const bool self = on_row(firm) && firm->text(QStringLiteral("hostelbedc")).startsWith(u'Y');
    // With hostelbedc "Y" the persons are taken away without a button as soon as an unallocated
    // path is edited; other "K" houses get the button instead. refresh_page calls refresh_targets
    // before this, so the persons are already kept as targets when the path is zeroed. deleting_
    // stops a refresh in between from starting over.
    if (k_house(firm) && self && unallocated && grid_.editing() && !deleting_)
        delete_persons();
    cmddelgu->setVisible(k_house(firm) && !self && unallocated);
    cmddelgu->setEnabled(grid_.editing());
}

void s_reser_room_page::delete_persons()
{
    db::session& s = form_.session();
    db::cursor* p = s.find(QStringLiteral("s_reser_p"));
    if (!grid_.editing() || !on_row(p) || deleting_)
        return;
    deleting_ = true;
    p->replace(QStringLiteral("number"), xbase::value(decimal(0)));
    p->replace(QStringLiteral("beds"), xbase::value(decimal(0)));
    for (int g = 1; g <= 6; ++g) {
        p->replace(QStringLiteral("n%1").arg(g), xbase::value(decimal(0)));
        p->replace(QStringLiteral("b%1").arg(g), xbase::value(decimal(0)));
    }
    for (int t = 1; t <= 15; ++t)
        p->replace(QStringLiteral("nbrt%1").arg(t), xbase::value(decimal(0)));
    // A copy, because refresh_targets below reads the path, now zero, into `targets`. A path of 5
    // persons ends with number 0 but targets[0] still 5, which the grid's engine reads through its
    // targets rule. They last until refresh_targets runs again.
    const std::array<decimal, 7> kept = targets;
    // the room types go too; the beds follow the requests that are left, none
    for (int t = 1; t <= 15; ++t)
        p->replace(QStringLiteral("rtr%1").arg(t), xbase::value(decimal(0)));
    // Worked out after the requests are zeroed; bedsarerooms called earlier would still count
    // them. The status follows the new total, and the fields follow the status.
    p->replace(QStringLiteral("beds"), xbase::value(hq_.bedsarerooms()));
    hq_.roomstatus();
    refresh_targets();
    refresh_values();
    targets = kept;
    // refresh_targets has blanked these fields together with the targets, so they are written once
    // more from the restored values.
    for (int g = 0; g <= 6; ++g)
        if (auto* o = findChild<nelvdescript*>(QStringLiteral("o%1").arg(g)))
            o->set_value(xbase::value(count_text(targets[size_t(g)])));
    deleting_ = false;
}

bool s_reser_room_page::beds_user()
{
    db::session& s = form_.session();
    db::cursor* p = s.find(QStringLiteral("s_reser_p"));
    if (!on_row(p))
        return true;
    auto refresh = [&](const char* name) {
        if (auto* c = dynamic_cast<forms::form_control*>(findChild<nelvspinner*>(QString::fromLatin1(name))))
            c->refresh();
    };
    if (p->logical(QStringLiteral("split")) && k_house(s.find(QStringLiteral("s_firm")))) {
        // In a split "K" path the total is given by the room types, so group 1 takes what the
        // other groups leave. A negative rest means that they ask for more than there is: the user
        // is told, b1 stays and false is returned.
        const decimal rest = group1_beds(*p);
        if (rest < 0) {
            forms::messages::tell(form_.nelv1, QStringLiteral("msgbox291"), forms::notice_icon::warning, &form_);
            return false;
        }
        p->replace(QStringLiteral("b1"), xbase::value(rest));
        refresh("i_b1");
    } else {
        // Elsewhere the total follows the groups: fill-up 1, b1 3 and b2 2 give 6 beds. The
        // fill-up beds count, although no group has them.
        decimal sum = p->number(QStringLiteral("bfill"));
        for (int g = 1; g <= 6; ++g)
            sum += p->number(QStringLiteral("b%1").arg(g));
        p->replace(QStringLiteral("beds"), xbase::value(sum));
        refresh("i_beds");
    }
    hq_.roomstatus();
    return true;
}

void s_reser_room_page::quantity_changed()
{
    db::session& s = form_.session();
    db::cursor* p = s.find(QStringLiteral("s_reser_p"));
    db::cursor* h = s.find(QStringLiteral("s_reser"));
    db::cursor* firm = s.find(QStringLiteral("s_firm"));
    if (!on_row(p))
        return;
    // Whole rooms (a reservation not split) and bed categories take their total from the
    // requests; group 1 of a split path takes the difference.
    const bool rooms = hotel_house(firm) && !(on_row(h) && h->logical(QStringLiteral("split")));
    if (rooms || k_house(firm)) {
        const decimal total = hq_.bedsarerooms();
        const decimal beds = p->number(QStringLiteral("beds"));
        if (total != beds) {
            // Group 1 takes the whole difference so that the groups still add up to the total:
            // with 10 beds, b1 4 and a new total of 12, b1 becomes 6 and beds 12. Where the total
            // has not changed nothing is written.
            if (k_house(firm) && p->logical(QStringLiteral("split")))
                p->replace(QStringLiteral("b1"), xbase::value(p->number(QStringLiteral("b1")) + total - beds));
            p->replace(QStringLiteral("beds"), xbase::value(total));
        }
    }
    // Runs in every house type, since the requests changed even where the total does not depend on
    // them.
    hq_.roomstatus();
    // The row was changed behind these two spinners, which would go on showing the old counts.
    for (const char* name : {"i_beds", "i_b1"})
        if (auto* c = dynamic_cast<forms::form_control*>(findChild<nelvspinner*>(QString::fromLatin1(name))))
            c->refresh();
}

void s_reser_room_page::refresh_values(bool after_bed)
{
    // After a bed booked while the form is worked hidden, the fields are not written; the flag has
    // showEvent do it once when the page appears. A call without after_bed writes them at once and
    // clears the flag.
    if (after_bed && forms::worked_hidden(form_)) {
        values_behind_ = true;
        return;
    }
    values_behind_ = false;
    db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
    if (!on_row(p))
        return;
    auto show = [&](const char* name, const decimal& v) {
        if (auto* d = named<nelvdescript>(*this, QString::fromLatin1(name)))
            d->set_value(xbase::value(count_text(v)));
    };
    show("d_bedsbooked", p->number(QStringLiteral("bedsbooked")));
    show("d_bfill", p->number(QStringLiteral("bfill")));
    for (int k = 1; k <= 6; ++k)
        if (auto* d = named<nelvdescript>(*this, QStringLiteral("d_r%1").arg(k)))
            d->set_value(xbase::value(count_text(p->number(QStringLiteral("r%1").arg(k)))));
    // The booked count of a type is the sum of two fields, rtb and rtex: 3 and 1 show as 4.
    for (int t = 1; t <= 15; ++t)
        if (auto* d = named<nelvdescript>(*this, QStringLiteral("d_rtb%1").arg(t)))
            d->set_value(xbase::value(count_text(p->number(QStringLiteral("rtb%1").arg(t)) + p->number(QStringLiteral("rtex%1").arg(t)))));
    for (nelvtextbox* b : findChildren<nelvtextbox*>())
        b->refresh();
    // Only the request spinners of Page2 are refreshed here. Those for the beds on Page1 are
    // refreshed by the methods that change them.
    for (count_spinner* b : page2->findChildren<count_spinner*>())
        b->refresh();
    refresh_types();
}

void s_reser_room_page::showEvent(QShowEvent* e)
{
    // Before the base class, so that the page appears with the current counts.
    if (values_behind_)
        refresh_values();
    QWidget::showEvent(e);
}

// --- the page ----------------------------------------------------------------------------

rooms_page::rooms_page(nelvform& form, QWidget* host, f_hq& hq, std::function<bool()> editing, std::function<bool()> noroomcheck)
    : forms::form_page(form, host, QString::fromLatin1(page_class)), noroomcheck_(noroomcheck)
{
    using namespace forms;
    auto shown_text = [](const char* name) {
        return make<nelvdescript>(QString::fromLatin1(name)).then<nelvdescript>([](nelvdescript* w) { w->setReadOnly(true); });
    };
    auto flag = [](const char* field) {
        return check(QString::fromLatin1(field)).in(QStringLiteral("s_reser_p")).then([](QWidget* w) { w->setFocusPolicy(Qt::ClickFocus); });
    };
    // The strip: the reservation number (a key input, so never open on this page), guest,
    // path, dates, the path's flags.
    page_item strip = row(QStringLiteral("reg"), {forms::text(QStringLiteral("reg")).into(i_reg).then([](QWidget* w) {
                                                      w->setEnabled(false);
                                                      w->setFocusPolicy(Qt::NoFocus);
                                                  }),
                                                  shown_text("d_name2").into(d_name2).stretch(2), make<path>(QStringLiteral("d_count")).then<path>([this](path* w) { d_count = w; }),
                                                  shown_text("d_arrival").into(d_arrival).stretch(1), flag("private").into(i_private),
                                                  flag("mix").into(i_mix)});
    // The grid is made with the sub-pages it books for, before them in the keyboard road.
    page_item views = widget([this, &hq, editing = std::move(editing), noroomcheck = std::move(noroomcheck)](QWidget* page) mutable -> QWidget* {
        // The grid comes first because the sub-page takes a reference to it. The two functions are
        // moved into the grid, so this item can be built once; noroomcheck_ has its own copy from
        // the initialiser list, which after_save uses.
        i_roomgrid = new s_reser_room(form_, hq, std::move(editing), std::move(noroomcheck), page);
        Pageframe1 = new s_reser_room_page(form_, hq, *i_roomgrid, page);
        return Pageframe1;
    });
    // The third item makes nothing: it hands over the grid that the second has made, so the order
    // of the two must stay.
    page_builder(form_).place(*this, stack({std::move(strip), std::move(views), widget([this](QWidget*) -> QWidget* { return i_roomgrid; }).stretch(1)})
                                         .margins(2, 4, 2, 2)
                                         .spacing(4));
    // Returns the targets at the time of the call, so the engine sees what refresh_targets or
    // delete_persons last left there.
    i_roomgrid->engine().rules.targets = [this] { return Pageframe1->targets; };
    follow_saves();
    follow_others();
    i_roomgrid->on_written = [this] { Pageframe1->refresh_values(true); };
    i_roomgrid->on_refreshed = [this] { refresh_page(); };
    // The links to the sub-pages are set before the first fill, so that a report from it reaches
    // them. default_view comes last and chooses the page to start with.
    i_roomgrid->fillgrid();
    default_view();
}

void rooms_page::follow_saves()
{
    auto* bar = qobject_cast<nelvbtns*>(form_.bar_widget());
    if (!bar)
        return;
    // The hook that was there is kept and runs first; replacing it would switch off what other
    // pages have attached to the bar. navrefreshadd below is chained the same way.
    bar->hooks.afterupdaterows = [this, before = bar->hooks.afterupdaterows](const QString& mode) {
        if (before)
            before(mode);
        // The count is made when the rows have been written, but editing cannot be resumed yet.
        // after_save therefore leaves its text in after_save_findings_, and the later hook picks
        // it up.
        if (mode == u"U")
            after_save();
    };
    // (the last step of leaving edit mode, so that edit mode is entered after it)
    bar->hooks.navrefreshadd = [this, before = bar->hooks.navrefreshadd] {
        if (before)
            before();
        reenter_after_save();
    };
}

void rooms_page::follow_others()
{
    // Another reservation of the house saved in this desk: the free beds shown follow it.
    connect(&desk_api::reser_changes::instance(), &desk_api::reser_changes::saved, this,
            [this](const QString& org, const QString& firm, const QString&) {
                // The number of the reservation is not looked at, so one saved by this form counts
                // again too; recount itself turns the call away while the form edits.
                if (framework::house_key(org, firm) == form_.form_house())
                    recount();
            });
    // Back in the page's window: another desk may have booked meanwhile.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
        // `w` is null when the focus leaves the application. Windows of other forms are passed
        // over by comparing handles.
        if (w && window()->windowHandle() == w)
            recount();
    });
}

void rooms_page::recount()
{
    // Only a page the clerk sees and only while the form browses: an edit counts its own
    // bookings, and a hidden form refills when it is shown.
    if (!isVisible() || editing() || !i_roomgrid)
        return;
    i_roomgrid->refresh_grid();
}

void rooms_page::start_page()
{
    i_roomgrid->start();
    refresh_page();
}

void rooms_page::default_view()
{
    nelv* n = &form_.nelv1;
    db::cursor* firm = form_.session().find(QStringLiteral("s_firm"));
    const QString type2 = on_row(firm) ? firm->text(QStringLiteral("housetype2")) : QString();
    const QString first = type2.left(1).trimmed();
    auto rule = [&](const QString& field) {
        const xbase::value v = n->default_value(field, xbase::value(QString()));
        // default_st tells whether the configuration holds a default for the field; without one
        // neither the view nor activepagedefault changes. Text is converted as well, "3" to view
        // 3, and a text without a number gives 0.
        if (n->default_st) {
            const int view = v.is_numeric() ? int(v.number().to_int()) : v.is_text() ? int(xbase::val(v.text()).to_int()) : 0;
            Pageframe1->set_activepage(view);
            activepagedefault = view;
        }
    };
    // The field is "page7" with the house's letter, or plain "page7" where that letter is blank.
    // The "K" rule runs second and so wins where both have a default.
    rule(QStringLiteral("page7") + first);
    if (type2.mid(4, 1) == u"K")
        rule(QStringLiteral("page7K"));
}

bool rooms_page::recalculate_rooms(const std::function<void(const QString&)>& progress)
{
    // False means that the grid or the path navigator is missing and nothing was calculated; the
    // other ways out return true.
    if (!i_roomgrid || !d_count)
        return false;
    auto say = [&](const QString& text) {
        if (progress)
            progress(text);
    };
    say(QStringLiteral("  first path"));
    db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
    auto count = [&] { return on_row(p) ? p->number(QStringLiteral("count")).to_int() : 0; };
    for (;;) {
        const long long at = count();
        i_roomgrid->engine().recalculate_path(say);
        // With no next path to go to, the work is done after the path just calculated.
        if (!d_count->Command2 || !d_count->Command2->isEnabled())
            return true;
        d_count->next_path();
        // the navigator comes back to the first path after the last one
        if (count() <= at)
            return true;
        // The grid has to show the new path before the next round, since the engine calculates on
        // the grid's rows.
        i_roomgrid->refresh_grid();
        say(QStringLiteral("  new path"));
    }
}

void rooms_page::refresh_page()
{
    db::session& s = form_.session();
    db::cursor* h = s.find(QStringLiteral("s_reser"));
    db::cursor* p = s.find(QStringLiteral("s_reser_p"));
    db::cursor* g = s.find(QStringLiteral("s_guest"));
    QString name;
    if (on_row(h)) {
        name = h->text(QStringLiteral("match1"));
        // The guest row may still be that of another reservation, so its names are used only when
        // its number is the one on the head. Otherwise, or when both name1 and name3 are blank,
        // the head's match1 stands.
        if (on_row(g) && g->text(QStringLiteral("guest")).trimmed() == h->text(QStringLiteral("guest_r")).trimmed()) {
            if (!g->text(QStringLiteral("name1")).trimmed().isEmpty())
                name = g->text(QStringLiteral("name1"));
            else if (!g->text(QStringLiteral("name3")).trimmed().isEmpty())
                name = g->text(QStringLiteral("name2"));
        }
    }
    d_name2->setText(name.trimmed());
    d_arrival->setText(on_row(p) ? xbase::dtoc(p->day(QStringLiteral("arrival"))) + QStringLiteral(" - ")
                                       + xbase::dtoc(p->day(QStringLiteral("departure")))
                                 : QString());
    db::cursor* firm = s.find(QStringLiteral("s_firm"));
    // "Y" at the thirteenth position of housetype1 hides the mix flag.
    i_mix->setVisible(!(on_row(firm) && firm->text(QStringLiteral("housetype1")).mid(12, 1) == u"Y"));
    // the group the grid books for, the fill-up beds only while their column is shown
    if (QWidget* fill = Pageframe1->page1->findChild<QWidget*>(QStringLiteral("opt_group10")))
        fill->setVisible(i_roomgrid->bed_columns_shown());
    if (auto* chosen = Pageframe1->page1->findChild<QRadioButton*>(QStringLiteral("opt_group%1").arg(i_roomgrid->group())))
        chosen->setChecked(true);
    // The order matters: the targets are read while the path still has its persons, delgu_refresh
    // may then delete them, and the counts are shown after that. switch_view at the end decides by
    // the requests that are left.
    Pageframe1->refresh_targets();
    Pageframe1->delgu_refresh();
    Pageframe1->refresh_values();
    // A character other than a blank counts as allowed, though the boxes themselves write "Y".
    Pageframe1->i_overbook->setChecked(on_row(h) && !h->text(QStringLiteral("overbook")).trimmed().isEmpty());
    Pageframe1->i_overbook2->setChecked(Pageframe1->i_overbook->isChecked());
    Pageframe1->switch_view();
}

void rooms_page::after_save()
{
    // Cleared first, so that a save without findings does not reopen the form with the text of an
    // earlier one.
    after_save_findings_.clear();
    db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
    // Nothing is counted where the room check is switched off or the stay may be overbooked.
    if ((noroomcheck_ && noroomcheck_()) || !on_row(h) || !h->text(QStringLiteral("overbook")).trimmed().isEmpty())
        return;
    // the count after the save books no bed: the next edit counts again before a bed is booked
    if (!i_roomgrid->count_findings())
        return;
    nelv& n = form_.nelv1;
    const QString before = n.errorm;
    n.check(QStringLiteral("overbook2"), xbase::value(QStringLiteral("Y")), QStringLiteral("s_reser"));
    // check adds its message to errorm, so what lies beyond the old length is the new text. With
    // 20 characters there before, it starts at position 20. The old text is put back, so the
    // message appears once, from reenter_after_save.
    after_save_findings_ = n.errorm.mid(before.size()).trimmed();
    n.errorm = before;
}

void rooms_page::reenter_after_save()
{
    auto* bar = qobject_cast<nelvbtns*>(form_.bar_widget());
    // The hook also runs on refreshes without a save; an empty text or a form already in edit mode
    // ends it here.
    if (after_save_findings_.isEmpty() || !bar || bar->editmode())
        return;
    const QString text = after_save_findings_;
    // Emptied before editing starts, because cmdedit_click can refresh the bar and so bring this
    // hook round again.
    after_save_findings_.clear();
    // The rooms page comes to the front before edit mode and the message, so that the user reads
    // the findings with the grid in view.
    form_.set_active_page(forms::page_number<rooms_page>());
    bar->cmdedit_click(true);
    m_errormsg::show_messages(text, true, form_.form_name(), &form_);
}

reser_validation::host::room_findings rooms_page::findings()
{
    reser_validation::host::room_findings f;
    // Counted whatever the stay's overbooking flag says; after_save tests that flag itself before
    // it counts.
    f.overbooked = i_roomgrid->count_findings();
    f.other_allotment = i_roomgrid->wrongquota();
    f.gender = i_roomgrid->wrongsex();
    return f;
}

}  // namespace reservation
