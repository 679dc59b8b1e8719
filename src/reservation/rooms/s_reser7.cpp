/*
 * Builds page 7 of the reservation form and keeps its counts, views and edit states in step with
 * the current rows of s_reser, s_reser_p and s_firm, which are looked up by name in the form's
 * session when needed. Control starts in make_rooms_page, which builds s_reser7; that makes the
 * grid first, then the sub-page container working on it, and links the two by callbacks. A full
 * refresh runs refresh_page, a written booking just refresh_values. Typed beds and requests go
 * through beds_user and quantity_changed, which write the path's totals and have f_hq work out the
 * states again. A save passes two button-bar hooks: after_save collects findings,
 * reenter_after_save shows them once edit mode is left.
 */
#include "reservation/rooms/s_reser7.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "engines/f_hq.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/label_row.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvspinner.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/path.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/form/page_controls.h"
#include "reservation/rooms/count_spinner.h"
#include "reservation/rooms/m_room.h"
#include "desk_api/popup_values.h"
#include "reservation/rooms/s_reser_room.h"

using xbase::decimal;

namespace reservation {

namespace {

// The s_reser7 constructor gives the page this object name and rooms_page() searches for it, so
// both have to use the one constant.
const char* const k_page_name = "page";

// False for a null cursor as well as for one before the first or behind the last row, so callers
// treat a table that is not open like one without a current row.
bool on_row(const db::cursor* c) { return c && !c->eof() && !c->bof(); }

// The counts the page shows (set_value, so that a resize keeps them): a refresh of the form
// leaves them as the page last wrote them.
using shown_value = shown;

// Zero becomes an empty text, so a group or room type with nothing in it shows a blank instead of
// 0, while 3 shows as "3".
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
        // The ordinary caption is set first and the variant laid over it; in the other order the
        // base refresh would put the ordinary one back.
        nelvprompt::on_refresh();
        nelvform* f = form();
        db::cursor* firm = f ? f->session().find(QStringLiteral("s_firm")) : nullptr;
        const QString letter = on_row(firm) ? firm->text(QStringLiteral("housetype2")).left(1).trimmed() : QString();
        // With the letter "H", "beds" looks for "bedsH", but the ten characters of "bedsbooked"
        // are cut to nine and look for "bedsbookeH". f cannot be null here: a letter is found only
        // through a firm row, and that only through f.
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
        // The ordinary texts come first, so a house without a letter, or without a row for it,
        // simply keeps them.
        nelvcmdbutton::init_texts(n);
        apply_variant(n);
    }

protected:
    void on_refresh() override
    {
        nelvcmdbutton::on_refresh();
        // The texts depend on the house alone, so they are read again just on a refresh that
        // house_refresh reports, not on every one.
        if (nelvform* f = form(); f && forms::house_refresh(f))
            apply_variant(f->nelv1);
    }

private:
    void apply_variant(nelv& n)
    {
        nelvform* f = form();
        db::cursor* firm = f ? f->session().find(QStringLiteral("s_firm")) : nullptr;
        const QString letter = on_row(firm) ? firm->text(QStringLiteral("housetype2")).left(1).trimmed() : QString();
        // Unlike the prompt, the button uses its whole name: "cmdroom" with the letter "H" reads
        // "cmdroomH". A successful readlabel also leaves that row current, and the three
        // label_column calls below take their texts from it.
        if (letter.isEmpty() || !n.readlabel(QStringLiteral("BC"), objectName() + letter))
            return;
        caption1 = xbase::rtrim(forms::label_column(n, "label"));
        tooltiptext1 = xbase::rtrim(forms::label_column(n, "header"));
        statusbartext1 = forms::label_column(n, "errorm");
        // The new texts are those of face 1, so that face is shown again to bring them onto the
        // button.
        show_face(1);
    }
};

// mid counts from 0, so this tests the fifth character of housetype2 and hotel_house the fourth:
// "H  ZK" satisfies both. A shorter text gives an empty piece and a missing firm row gives false,
// so neither kind of house is assumed.
bool k_house(const db::cursor* firm) { return on_row(firm) && firm->text(QStringLiteral("housetype2")).mid(4, 1) == u"K"; }
bool hotel_house(const db::cursor* firm) { return on_row(firm) && firm->text(QStringLiteral("housetype2")).mid(3, 1) == u"Z"; }

}  // namespace

// --- sub-pages -------------------------------------------------------------------------

s_reser_room_page::s_reser_room_page(nelvform& form, f_hq& hq, s_reser_room& grid, QWidget* parent)
    : QWidget(parent), form_(form), hq_(hq), grid_(grid)
{
    setObjectName(QStringLiteral("Pageframe1"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    const QString P = QStringLiteral("s_reser_p.");

    // Page1: persons and beds per group, the group the grid books for, the booked counts.
    page1 = new QWidget(this);
    page1->setObjectName(QStringLiteral("Page1"));
    auto* g1 = new QGridLayout(page1);
    g1->setContentsMargins(2, 2, 2, 2);
    g1->setHorizontalSpacing(4);
    g1->setVerticalSpacing(2);
    auto* groups = new QButtonGroup(page1);
    // The group numbers serve as button ids handed to the grid's set_group and as part of the
    // object names ("i_b3", "d_r3", "o3") by which the refresh methods find the controls. 0 stands
    // for the whole path and 10 for the fill-up beds; changing a number breaks those lookups.
    const struct {
        const char* name;
        int group;
    } rows[] = {{"All", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"Fill-up", 10}};
    g1->addWidget(new nelvprompt(QStringLiteral("number"), page1), 1, 0);
    g1->addWidget(new variant_prompt(QStringLiteral("beds"), page1), 2, 0);
    g1->addWidget(new variant_prompt(QStringLiteral("bedsbooked"), page1), 3, 0);
    int col = 1;
    for (const auto& r : rows) {
        auto* b = new QRadioButton(page1);
        b->setObjectName(QStringLiteral("opt_group%1").arg(r.group));
        b->setText(QString::fromLatin1(r.name));
        groups->addButton(b, r.group);
        g1->addWidget(b, 0, col);
        const QString k = r.group == 0 ? QString() : r.group == 10 ? QStringLiteral("fill") : QString::number(r.group);
        // The fill-up column has no persons, beds or target of its own, just its button and the
        // booked count below.
        if (r.group != 10) {
            auto* n = new nelvtextbox(r.group == 0 ? QStringLiteral("d_number") : QStringLiteral("i_n%1").arg(r.group), page1,
                                      P + (r.group == 0 ? QStringLiteral("number") : QStringLiteral("n%1").arg(r.group)));
            n->setEnabled(r.group != 0);
            g1->addWidget(n, 1, col);
            // Only groups 1 to 6 carry the rule. The total keeps an empty function, because
            // beds_user works from the groups towards the total and not the other way round.
            std::function<bool()> rule;
            if (r.group != 0)
                rule = [this] { return beds_user(); };
            g1->addWidget(new count_spinner(r.group == 0 ? QStringLiteral("i_beds") : QStringLiteral("i_b%1").arg(r.group), page1,
                                          P + (r.group == 0 ? QStringLiteral("beds") : QStringLiteral("b%1").arg(r.group)),
                                          std::move(rule)),
                          2, col);
            auto* o = new shown_value(QStringLiteral("o%1").arg(r.group), page1);
            o->setReadOnly(true);
            g1->addWidget(o, 4, col);
        }
        auto* d = new shown_value(r.group == 0 ? QStringLiteral("d_bedsbooked")
                                   : r.group == 10 ? QStringLiteral("d_bfill")
                                                   : QStringLiteral("d_r%1").arg(r.group),
                                   page1);
        d->setReadOnly(true);
        g1->addWidget(d, 3, col);
        ++col;
    }
    // idClicked is sent for a user's click and not for setChecked, so checking a button from code,
    // here or in refresh_page, does not call the grid's set_group.
    groups->button(0)->setChecked(true);
    connect(groups, &QButtonGroup::idClicked, this, [this](int id) { grid_.set_group(id); });
    // The room-type view and both views, named by their text rows (with the house's variant
    // letter for the first).
    cmdroom = new variant_button(QStringLiteral("cmdroom"), page1);
    cmdroom->init_texts(form.nelv1);
    auto* both1 = new nelvcmdbutton(QStringLiteral("cmdroombed"), page1);
    both1->setFocusPolicy(Qt::NoFocus);
    both1->init_texts(form.nelv1);
    g1->addWidget(cmdroom, 0, col);
    g1->addWidget(both1, 1, col);
    // The allocation wizard of the path, one per form, open while the form edits.
    cmdaroom = new nelvcmdbutton(QStringLiteral("cmdaroom"), page1);
    cmdaroom->setFocusPolicy(Qt::ClickFocus);
    cmdaroom->init_texts(form.nelv1);
    // After the eight rows col is 9, so the view buttons and the wizard stand in column 9, the
    // order, delete and overbook controls in column 10, and column 11 takes the stretch. The
    // wizard's button spans two grid rows.
    g1->addWidget(cmdaroom, 2, col, 2, 1);
    connect(cmdaroom, &QPushButton::clicked, this, [this] { open_wizard(); });
    cmdorder = new nelvcmdbutton(QStringLiteral("cmdorder"), page1);
    cmdorder->init_texts(form.nelv1);
    g1->addWidget(cmdorder, 0, col + 1);
    connect(cmdorder, &QPushButton::clicked, this, [this] {
        // The menu opens at the button's lower left corner with the grid's present order passed
        // in; an empty answer leaves that order as it is.
        const QString chosen = desk_api::popup_values::popup006(form_.nelv1, grid_.order(), cmdorder->mapToGlobal(QPoint(0, cmdorder->height())));
        if (!chosen.isEmpty())
            grid_.setorder(chosen);
    });
    cmddelgu = new nelvcmdbutton(QStringLiteral("cmddelgu"), page1);
    cmddelgu->setFocusPolicy(Qt::ClickFocus);
    cmddelgu->init_texts(form.nelv1);
    g1->addWidget(cmddelgu, 1, col + 1);
    connect(cmddelgu, &QPushButton::clicked, this, [this] { delete_persons(); });
    auto* overbook_prompt = new nelvprompt(QStringLiteral("overbook"), page1);
    i_overbook = new nelvcheckbox(QStringLiteral("i_overbook"), page1);
    if (form.nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("overbook")))
        i_overbook->setToolTip(xbase::rtrim(form.nelv1.c_label().text(QStringLiteral("header"))));
    auto* overbook_line = new QHBoxLayout;
    overbook_line->addWidget(i_overbook);
    overbook_line->addWidget(overbook_prompt, 1);
    g1->addLayout(overbook_line, 2, col + 1);
    // the space the hidden groups of a path not split leave stays at the end
    g1->setColumnStretch(col + 2, 1);
    // Tied to clicked and not to a state change, so the setChecked calls of refresh_page never
    // write to the reservation. The field holds "Y" or a blank, and refresh_page reads any
    // non-blank text as checked.
    connect(i_overbook, &QCheckBox::clicked, this, [this](bool on) {
        db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
        if (grid_.editing() && on_row(h))
            h->replace(QStringLiteral("overbook"), xbase::value(on ? QStringLiteral("Y") : QStringLiteral(" ")));
    });
    // The wizard's button depends on the bar's edit mode, so it follows each refresh of the bar's
    // buttons; the direct call below gives it its first state.
    if (auto* bar = qobject_cast<nelvbtns*>(form.bar_widget()))
        connect(bar, &nelvbtns::buttons_refreshed, this, [this] { wizard_button_refresh(); });
    wizard_button_refresh();
    lay->addWidget(page1);

    // Page2: requested and booked rooms (beds, for a type counted in beds) per room type,
    // each type's column captioned by its name while the type is in use.
    page2 = new QWidget(this);
    page2->setObjectName(QStringLiteral("Page2"));
    auto* g2 = new QGridLayout(page2);
    g2->setContentsMargins(2, 2, 2, 2);
    g2->setHorizontalSpacing(4);
    g2->setVerticalSpacing(2);
    // The view buttons stand behind the last type, in column 16 with fifteen types and in column 9
    // with eight. The methods below still loop to 15 and skip a type whose controls are not found.
    const int types = framework::g().inst.g_rtex ? 15 : 8;
    g2->addWidget(new nelvprompt(QStringLiteral("number_r"), page2), 1, 0);
    g2->addWidget(new nelvprompt(QStringLiteral("booked_r"), page2), 2, 0);
    for (int t = 1; t <= types; ++t) {
        auto* head = new QLabel(page2);
        head->setObjectName(QStringLiteral("rtr%1").arg(t));
        head->setAlignment(Qt::AlignCenter);
        g2->addWidget(head, 0, t);
        // The spinner's rule is requests_changed, which accepts every number and carries it on
        // into the path's beds.
        auto* wanted = new count_spinner(QStringLiteral("i_rtr%1").arg(t), page2, P + QStringLiteral("rtr%1").arg(t),
                                         [this] { return requests_changed(); });
        wanted->top = 5000;
        wanted->setRange(0, 5000);
        g2->addWidget(wanted, 1, t);
        auto* d = new shown_value(QStringLiteral("d_rtb%1").arg(t), page2);
        d->setReadOnly(true);
        g2->addWidget(d, 2, t);
    }
    cmdbed = new variant_button(QStringLiteral("cmdbed"), page2);
    cmdbed->init_texts(form.nelv1);
    auto* order2 = new nelvcmdbutton(QStringLiteral("cmdorder"), page2);
    order2->init_texts(form.nelv1);
    cmddelrt = new nelvcmdbutton(QStringLiteral("cmddelrt"), page2);
    cmddelrt->setFocusPolicy(Qt::NoFocus);
    cmddelrt->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    cmddelrt->init_texts(form.nelv1);
    auto* both2 = new nelvcmdbutton(QStringLiteral("cmdroombed"), page2);
    both2->setFocusPolicy(Qt::NoFocus);
    both2->init_texts(form.nelv1);
    // This box has the same object name as the one on Page1, so a search by name from the
    // container could return either; code that needs this one goes through i_overbook2.
    auto* overbook2 = new nelvcheckbox(QStringLiteral("i_overbook"), page2);
    overbook2->setToolTip(i_overbook->toolTip());
    auto* overbook2_line = new QHBoxLayout;
    overbook2_line->addWidget(overbook2);
    overbook2_line->addWidget(new nelvprompt(QStringLiteral("overbook"), page2), 1);
    g2->addWidget(cmdbed, 0, types + 1);
    g2->addWidget(order2, 0, types + 2);
    g2->addWidget(cmddelrt, 1, types + 1);
    g2->addWidget(both2, 1, types + 2);
    g2->addLayout(overbook2_line, 2, types + 1, 1, 2);
    g2->setColumnStretch(types + 3, 1);
    i_overbook2 = overbook2;
    lay->addWidget(page2);
    // Page1 alone is visible at first, which matches the starting value 1 of activepage_.
    page2->hide();

    // The values are brought up to date before the view appears. The focus then moves to the
    // opposite button, since the one just clicked disappears with its page.
    connect(cmdroom, &QPushButton::clicked, this, [this] {
        refresh_values();
        set_activepage(2);
        cmdbed->setFocus();
    });
    // Going back to persons and beds also takes the targets anew, because their row "o0" to "o6"
    // and the enabled state of the bed spinners belong to Page1.
    connect(cmdbed, &QPushButton::clicked, this, [this] {
        refresh_targets();
        refresh_values();
        set_activepage(1);
        cmdroom->setFocus();
    });
    for (QPushButton* b : {static_cast<QPushButton*>(both1), static_cast<QPushButton*>(both2)})
        connect(b, &QPushButton::clicked, this, [this] { roombed_click(true); });
    connect(order2, &QPushButton::clicked, this, [this, order2] {
        const QString chosen = desk_api::popup_values::popup006(form_.nelv1, grid_.order(), order2->mapToGlobal(QPoint(0, order2->height())));
        if (!chosen.isEmpty())
            grid_.setorder(chosen);
    });
    connect(cmddelrt, &QPushButton::clicked, this, [this] { clear_requests(); });
    // Each box copies its state to the other. setChecked sends no clicked signal, so the two
    // handlers do not call each other in a circle.
    connect(overbook2, &QCheckBox::clicked, this, [this](bool on) {
        db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
        if (grid_.editing() && on_row(h))
            h->replace(QStringLiteral("overbook"), xbase::value(on ? QStringLiteral("Y") : QStringLiteral(" ")));
        i_overbook->setChecked(on);
    });
    connect(i_overbook, &QCheckBox::clicked, this, [this](bool on) { i_overbook2->setChecked(on); });
}

// open_wizard stores the window in the property; as long as nothing is stored there, the cast
// gives null, which callers read as no open wizard.
m_room* s_reser_room_page::wizard() const { return qobject_cast<m_room*>(cmdaroom->property("prop1").value<QObject*>()); }

void s_reser_room_page::wizard_button_refresh()
{
    nelv& n = form_.nelv1;
    const bool row = n.readlabel(QStringLiteral("BC"), QStringLiteral("cmdaroom"));
    cmdaroom->setVisible(framework::g().user.g_aroom && !(row && n.label_rule_applies(QStringLiteral("invisible"))));
    // label_rule_applies is given just the name of a rule and so goes by the row last read. The
    // row is read again so that the second test starts from the button's own row, whatever the
    // first test read in between.
    n.readlabel(QStringLiteral("BC"), QStringLiteral("cmdaroom"));
    auto* bar = qobject_cast<nelvbtns*>(form_.bar_widget());
    cmdaroom->setEnabled(bar && bar->editmode() && !(row && n.label_rule_applies(QStringLiteral("disabled"))));
    // isEnabled is also false when a parent widget is disabled, so the wizard closes in that case
    // as well as on leaving edit mode.
    if (!cmdaroom->isEnabled())
        if (m_room* w = wizard())
            w->close();
}

void s_reser_room_page::open_wizard()
{
    // A second click brings the open wizard back instead of making another. Inside an MDI area the
    // surrounding sub-window is restored first, since a minimized frame would keep the form
    // hidden.
    if (m_room* w = wizard()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->showNormal();
        w->showNormal();
        w->raise();
        w->activateWindow();
        return;
    }
    auto* w = new m_room(cmdaroom, form_);
    // Stored before the form is shown, so wizard() already finds it if the bar refreshes its
    // buttons while the wizard opens.
    cmdaroom->setProperty("prop1", QVariant::fromValue<QObject*>(w));
    w->show_form();
}

void s_reser_room_page::set_activepage(int view)
{
    const int old = activepage_;
    activepage_ = view;
    if (view == 1 || view == 2) {
        page1->setVisible(view == 1);
        page2->setVisible(view == 2);
        // oldpage remembers single views and is left alone by view 3, which lets roombed_click
        // return to it: from 2 to 3 and back gives 2 again, not 1.
        oldpage = view;
    } else if (view == 3 && old != 3) {
        page1->show();
        page2->show();
    }
}

// A toggle: from view 1 or 2 it goes to 3, from 3 to oldpage. With `targets` false the targets
// stay as they are, which switch_view needs because delete_persons may just have set the path's
// persons to 0.
void s_reser_room_page::roombed_click(bool targets)
{
    if (targets)
        refresh_targets();
    refresh_values();
    set_activepage(activepage_ == 3 ? oldpage : 3);
}

bool s_reser_room_page::requests_changed()
{
    quantity_changed();
    // The result answers the spinner's rule; a request is never refused, unlike the beds in
    // beds_user.
    return true;
}

// Does nothing outside edit mode or without a current path.
void s_reser_room_page::clear_requests()
{
    db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
    if (!grid_.editing() || !on_row(p))
        return;
    // every type, also those the installation does not show; the total follows once
    for (int t = 1; t <= 15; ++t)
        p->replace(QStringLiteral("rtr%1").arg(t), xbase::value(decimal(0)));
    // Called once after the loop and not per type, so the beds and the allocation states are
    // worked out from the finished set of zeros.
    requests_changed();
    refresh_values();
    if (auto* beds = dynamic_cast<forms::form_control*>(findChild<nelvspinner*>(QStringLiteral("i_beds"))))
        beds->refresh();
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
        auto* head = page2->findChild<QLabel*>(QStringLiteral("rtr%1").arg(t));
        if (!head)
            continue;
        // The type's code is its number as one hexadecimal digit in capitals: type 9 is "9", type
        // 10 "A" and type 15 "F".
        const QString code = QString::number(t, 16).toUpper();
        // A type counts as used when its code row exists and is not marked disabled. The order of
        // the two tests matters, as c_code() is read only after code() has found the row.
        const bool used = n.code(QStringLiteral("rtype"), xbase::value(code)) && !n.c_code().text(QStringLiteral("disable")).startsWith(u'Y');
        if (used) {
            const QString name = n.readcode_d() ? xbase::rtrim(n.c_code_d().text(QStringLiteral("descript"))) : QString();
            // A used type without a name still gets a visible caption, "***", so that its column
            // can be told from an unused one.
            head->setText(name.isEmpty() ? QStringLiteral("***") : name);
            head->setToolTip(head->text());
        }
        head->setVisible(used);
        const decimal wanted = on_row(p) ? p->number(QStringLiteral("rtr%1").arg(t)) : decimal(0);
        if (auto* box = page2->findChild<count_spinner*>(QStringLiteral("i_rtr%1").arg(t))) {
            // With hostelbedc "Y" a used type with request 0 loses its box but keeps caption and
            // booked count; a request of 2 keeps all three.
            box->setVisible(used && !(hostelbedc && wanted.is_zero()));
            // One decimal place where the sixth character of housetype2 is "D", whole numbers
            // otherwise.
            box->setDecimals(tenths ? 1 : 0);
        }
        if (auto* d = page2->findChild<nelvdescript*>(QStringLiteral("d_rtb%1").arg(t)))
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
    // switching_ ends a nested call that arrives while the toggle below is refreshing the page.
    if (hotel_house(firm) || !on_row(p) || switching_)
        return;
    bool requests = false;
    for (int t = 1; t <= 15 && !requests; ++t)
        requests = !p->number(QStringLiteral("rtr%1").arg(t)).is_zero();
    // The parent has to stay the s_reser7 itself: under another parent the cast gives null and a
    // default view of 3 would no longer count.
    auto* page = qobject_cast<s_reser7*>(parentWidget());
    const bool without = !requests && !(page && page->activepagedefault == 3);
    // Leaves when the view already fits. On view 1 with a request, false equals false and the
    // toggle runs to 3; on view 3 with the same request, true differs from false and nothing
    // happens. On view 3 without requests and without the default 3, it goes back to the single
    // view.
    if ((activepage_ == 3) != without)
        return;
    // (the persons a "K" house's page has just kept as targets stay the targets)
    switching_ = true;
    roombed_click(false);
    switching_ = false;
}

void s_reser_room_page::refresh_targets()
{
    db::session& s = form_.session();
    db::cursor* p = s.find(QStringLiteral("s_reser_p"));
    db::cursor* firm = s.find(QStringLiteral("s_firm"));
    const bool k = k_house(firm), counted = k && grid_.editing() && on_row(p);
    const bool split = counted && p->logical(QStringLiteral("split"));
    // A split path with 10 persons, 6 in group 1 and 4 in group 2, gives 10, 6, 4 and then zeros;
    // the same path not split gives 10 and six zeros. Outside edit mode or a "K" house all seven
    // are 0 and their displays blank.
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
            // The flag is noted in either mode, but the widget is switched only while the form
            // edits, so a refresh in view mode cannot open a box for typing.
            c->disabled = off;
            if (grid_.editing())
                c->widget()->setEnabled(!off);
        }
    };
    // The total is typed directly only where nothing else makes it: not in "K" houses or hotels,
    // and not on a split path, where beds_user or quantity_changed keep it.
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
    // Both state fields have to be blank; one filled in is enough to keep the persons and hide the
    // button.
    const bool unallocated = on_row(p) && p->text(QStringLiteral("st_hqrtype")).trimmed().isEmpty()
                             && p->text(QStringLiteral("st_hqbed")).trimmed().isEmpty();
    const bool self = on_row(firm) && firm->text(QStringLiteral("hostelbedc")).startsWith(u'Y');
    // delete_persons keeps the targets it finds, so refresh_targets has to run before this, as it
    // does in refresh_page; otherwise the persons would be gone before they were noted. deleting_
    // stops a refresh during the deletion from starting a second one.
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
    // The copy has to be taken before refresh_targets below, which reads the persons just set to 0
    // and would lose the goal.
    const std::array<decimal, 7> kept = targets;
    // the room types go too; the beds follow the requests that are left, none
    for (int t = 1; t <= 15; ++t)
        p->replace(QStringLiteral("rtr%1").arg(t), xbase::value(decimal(0)));
    // bedsarerooms has to come after the requests are cleared, since it takes the total from them,
    // and roomstatus after the beds, so that the states rest on the new total.
    p->replace(QStringLiteral("beds"), xbase::value(hq_.bedsarerooms()));
    hq_.roomstatus();
    // Run for the enabled and visible states of the controls; the targets it sets are replaced
    // right after. With 10 persons before, targets[0] falls to 0 here, returns to 10 from the copy
    // and is shown again in "o0".
    refresh_targets();
    refresh_values();
    targets = kept;
    for (int g = 0; g <= 6; ++g)
        if (auto* o = findChild<nelvdescript*>(QStringLiteral("o%1").arg(g)))
            o->set_value(xbase::value(count_text(targets[size_t(g)])));
    deleting_ = false;
}

bool s_reser_room_page::beds_user()
{
    db::session& s = form_.session();
    db::cursor* p = s.find(QStringLiteral("s_reser_p"));
    // Without a current path there is nothing to check, so the entry is accepted.
    if (!on_row(p))
        return true;
    auto refresh = [&](const char* name) {
        if (auto* c = dynamic_cast<forms::form_control*>(findChild<nelvspinner*>(QString::fromLatin1(name))))
            c->refresh();
    };
    if (p->logical(QStringLiteral("split")) && k_house(s.find(QStringLiteral("s_firm")))) {
        const decimal rest = group1_beds(*p);
        // A rest of 0 is still accepted, leaving group 1 without beds. At -1 the message appears
        // and false goes back to the spinner before b1 or the states are touched.
        if (rest < 0) {
            forms::messages::tell(form_.nelv1, QStringLiteral("msgbox291"), forms::notice_icon::warning, &form_);
            return false;
        }
        p->replace(QStringLiteral("b1"), xbase::value(rest));
        refresh("i_b1");
    } else {
        // The fill-up beds count towards the total: bfill 1, b1 4 and b2 3 give beds 8. The
        // spinner is refreshed afterwards because the total was written to the row, not typed into
        // the box.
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
        // With beds 8, b1 5 and a new total of 10, b1 becomes 5 + 10 - 8 = 7 and beds 10, so the
        // other groups keep their numbers. An equal total writes nothing, and in other houses the
        // beds stay untouched.
        if (total != beds) {
            if (k_house(firm) && p->logical(QStringLiteral("split")))
                p->replace(QStringLiteral("b1"), xbase::value(p->number(QStringLiteral("b1")) + total - beds));
            p->replace(QStringLiteral("beds"), xbase::value(total));
        }
    }
    // Runs even when the total stayed the same, because requests may have moved from one type to
    // another.
    hq_.roomstatus();
    for (const char* name : {"i_beds", "i_b1"})
        if (auto* c = dynamic_cast<forms::form_control*>(findChild<nelvspinner*>(QString::fromLatin1(name))))
            c->refresh();
}

void s_reser_room_page::refresh_values()
{
    db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
    // Without a current path the displays keep what they showed last.
    if (!on_row(p))
        return;
    auto show = [&](const char* name, const decimal& v) {
        if (auto* d = findChild<nelvdescript*>(QString::fromLatin1(name)))
            d->set_value(xbase::value(count_text(v)));
    };
    show("d_bedsbooked", p->number(QStringLiteral("bedsbooked")));
    show("d_bfill", p->number(QStringLiteral("bfill")));
    for (int k = 1; k <= 6; ++k)
        if (auto* d = findChild<nelvdescript*>(QStringLiteral("d_r%1").arg(k)))
            d->set_value(xbase::value(count_text(p->number(QStringLiteral("r%1").arg(k)))));
    // The booked count of a type is the sum of two fields: rtb 3 and rtex 1 show 4, and only a sum
    // of 0 shows blank.
    for (int t = 1; t <= 15; ++t)
        if (auto* d = findChild<nelvdescript*>(QStringLiteral("d_rtb%1").arg(t)))
            d->set_value(xbase::value(count_text(p->number(QStringLiteral("rtb%1").arg(t)) + p->number(QStringLiteral("rtex%1").arg(t)))));
    for (nelvtextbox* b : findChildren<nelvtextbox*>())
        b->refresh();
    // Just the request spinners of Page2 are refreshed here; the bed spinners of Page1 are
    // refreshed by the methods that write beds.
    for (count_spinner* b : page2->findChildren<count_spinner*>())
        b->refresh();
    // Last, because it decides from the requests which boxes remain visible.
    refresh_types();
}

// --- the page ----------------------------------------------------------------------------

s_reser7::s_reser7(nelvform& form, f_hq& hq, std::function<bool()> editing, std::function<bool()> noroomcheck,
                   QWidget* parent)
    : QWidget(parent), form_(form)
{
    setObjectName(QString::fromLatin1(k_page_name));
    setProperty("page_class", QStringLiteral("s_reser7"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 4, 2, 2);
    lay->setSpacing(4);

    auto* head = new QHBoxLayout;
    head->addWidget(new nelvprompt(QStringLiteral("reg"), this));
    i_reg = new nelvtextbox(QStringLiteral("i_reg"), this, QStringLiteral("s_reser.reg"));
    i_reg->setEnabled(false);
    head->addWidget(i_reg);
    d_name2 = new nelvdescript(QStringLiteral("d_name2"), this);
    d_name2->setReadOnly(true);
    head->addWidget(d_name2, 2);
    head->addWidget(new path(QStringLiteral("d_count"), this));
    d_arrival = new nelvdescript(QStringLiteral("d_arrival"), this);
    d_arrival->setReadOnly(true);
    head->addWidget(d_arrival, 1);
    i_private = new nelvcheckbox(QStringLiteral("i_private"), this, QStringLiteral("s_reser_p.private"));
    i_private->setFocusPolicy(Qt::ClickFocus);
    i_mix = new nelvcheckbox(QStringLiteral("i_mix"), this, QStringLiteral("s_reser_p.mix"));
    i_mix->setFocusPolicy(Qt::ClickFocus);
    head->addWidget(i_private);
    head->addWidget(i_mix);
    lay->addLayout(head);

    // The copy has to be made before the move in the next line, which may leave the parameter
    // empty; after_save asks this copy.
    noroomcheck_ = noroomcheck;
    i_roomgrid = new s_reser_room(form, hq, std::move(editing), std::move(noroomcheck), this);
    // The container keeps a reference to the grid, so the grid is made first although it stands
    // below in the layout.
    Pageframe1 = new s_reser_room_page(form, hq, *i_roomgrid, this);
    // Asked at each call and returned as a copy, so the engine sees the targets of the moment and
    // cannot change the page's own.
    i_roomgrid->engine().rules.targets = [this] { return Pageframe1->targets; };
    if (auto* bar = qobject_cast<nelvbtns*>(form.bar_widget())) {
        // The hook already set is kept in `before` and run first, so that other users of the bar
        // still get their call. Only mode "U" leads on to after_save.
        bar->hooks.afterupdaterows = [this, before = bar->hooks.afterupdaterows](const QString& mode) {
            if (before)
                before(mode);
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
    lay->addWidget(Pageframe1);
    lay->addWidget(i_roomgrid, 1);
    // A booking renews the counts alone. A full refresh_page here would take the targets again
    // from persons that the bookings have already changed.
    i_roomgrid->on_written = [this] { Pageframe1->refresh_values(); };
    i_roomgrid->on_refreshed = [this] { refresh_page(); };
    // Filled after the callbacks are in place, so that a refresh reported by the grid already
    // reaches the page.
    i_roomgrid->fillgrid();
    default_view();
}

void s_reser7::default_view()
{
    nelv* n = &form_.nelv1;
    db::cursor* firm = form_.session().find(QStringLiteral("s_firm"));
    const QString type2 = on_row(firm) ? firm->text(QStringLiteral("housetype2")) : QString();
    const QString first = type2.left(1).trimmed();
    auto rule = [&](const QString& field) {
        // default_st tells whether the rule gave a default; without one the view stays. Both a
        // number 3 and a text "3" lead to view 3, and the value is kept for switch_view, which
        // holds both views open when it is 3.
        const xbase::value v = n->default_value(field, xbase::value(QString()));
        if (n->default_st) {
            const int view = v.is_numeric() ? int(v.number().to_int()) : v.is_text() ? int(xbase::val(v.text()).to_int()) : 0;
            Pageframe1->set_activepage(view);
            activepagedefault = view;
        }
    };
    // For a housetype2 of "H   K" this asks "page7H" and then "page7K"; the second comes later and
    // so wins where both are set. With a blank first character the field is plain "page7".
    rule(QStringLiteral("page7") + first);
    if (type2.mid(4, 1) == u"K")
        rule(QStringLiteral("page7K"));
}

void s_reser7::refresh_page()
{
    db::session& s = form_.session();
    db::cursor* h = s.find(QStringLiteral("s_reser"));
    db::cursor* p = s.find(QStringLiteral("s_reser_p"));
    db::cursor* g = s.find(QStringLiteral("s_guest"));
    QString name;
    if (on_row(h)) {
        name = h->text(QStringLiteral("match1"));
        // The guest row is used only if it belongs to this reservation; the cursor may stand on
        // another guest, and then the reservation's own match1 is shown.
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
    // Hidden where the thirteenth character of housetype1 is "Y"; without a firm row the box stays
    // visible.
    i_mix->setVisible(!(on_row(firm) && firm->text(QStringLiteral("housetype1")).mid(12, 1) == u"Y"));
    // the group the grid books for, the fill-up beds only while their column is shown
    if (QWidget* fill = Pageframe1->page1->findChild<QWidget*>(QStringLiteral("opt_group10")))
        fill->setVisible(i_roomgrid->bed_columns_shown());
    if (auto* chosen = Pageframe1->page1->findChild<QRadioButton*>(QStringLiteral("opt_group%1").arg(i_roomgrid->group())))
        chosen->setChecked(true);
    // The order counts: the targets are noted before delgu_refresh can set the persons to 0, the
    // values are shown after that, and the view is chosen last, when the requests are final.
    Pageframe1->refresh_targets();
    Pageframe1->delgu_refresh();
    Pageframe1->refresh_values();
    Pageframe1->i_overbook->setChecked(on_row(h) && !h->text(QStringLiteral("overbook")).trimmed().isEmpty());
    Pageframe1->i_overbook2->setChecked(Pageframe1->i_overbook->isChecked());
    Pageframe1->switch_view();
}

void s_reser7::after_save()
{
    after_save_findings_.clear();
    db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
    // No count where the save skips the room check, where there is no reservation, or where
    // overbooking is already allowed. The findings were cleared before this, so an earlier save's
    // text cannot show up again.
    if ((noroomcheck_ && noroomcheck_()) || !on_row(h) || !h->text(QStringLiteral("overbook")).trimmed().isEmpty())
        return;
    // fillgrid returns whether the stay is overbooked, as findings() also uses it; if it is not,
    // the rule is not asked.
    if (!i_roomgrid->fillgrid())
        return;
    nelv& n = form_.nelv1;
    // The check adds its messages to the end of errorm, so the part beyond the old length is what
    // this rule said: "AB" before and "ABxyz" after leaves "xyz". The old text is then put back,
    // so that the finding is shown just once, by reenter_after_save.
    const QString before = n.errorm;
    n.check(QStringLiteral("overbook2"), xbase::value(QStringLiteral("Y")), QStringLiteral("s_reser"));
    after_save_findings_ = n.errorm.mid(before.size()).trimmed();
    n.errorm = before;
}

void s_reser7::reenter_after_save()
{
    auto* bar = qobject_cast<nelvbtns*>(form_.bar_widget());
    // While the bar is still in edit mode the findings are kept, and a later call of the hook can
    // show them.
    if (after_save_findings_.isEmpty() || !bar || bar->editmode())
        return;
    const QString text = after_save_findings_;
    // Cleared before cmdedit_click, which may refresh the navigation and reach this method again;
    // the empty text then ends that call at once.
    after_save_findings_.clear();
    form_.set_active_page(7);
    bar->cmdedit_click(true);
    // Shown last, so that the message stands over the rooms page with edit mode already on.
    m_errormsg::show_messages(text, true, form_.form_name(), &form_);
}

reser_validation::host::room_findings s_reser7::findings()
{
    reser_validation::host::room_findings f;
    // The count has to come first, so that the two questions after it are answered from the grid
    // as just filled.
    f.overbooked = i_roomgrid->fillgrid();
    f.other_allotment = i_roomgrid->wrongquota();
    f.gender = i_roomgrid->wrongsex();
    return f;
}

void make_rooms_page(nelvform& form, f_hq& hq, std::function<bool()> editing, std::function<bool()> noroomcheck,
                     QWidget* page)
{
    auto* rooms = new s_reser7(form, hq, std::move(editing), std::move(noroomcheck), page);
    // A host page that already has a layout keeps it and the rooms page is added to it.
    if (!page->layout())
        new QVBoxLayout(page);
    page->layout()->setContentsMargins(0, 0, 0, 0);
    page->layout()->addWidget(rooms);
    // The grid is started before the refresh, which asks it for its group and its bed columns.
    rooms->i_roomgrid->start();
    rooms->refresh_page();
}

// Null until make_rooms_page has run for this form. The search also goes by type, so another
// widget named "page" is not taken for it.
s_reser7* rooms_page(nelvform& form) { return form.findChild<s_reser7*>(QString::fromLatin1(k_page_name)); }

}  // namespace reservation
