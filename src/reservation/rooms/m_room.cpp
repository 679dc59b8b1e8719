/*
 * Allocates rooms for one path of a reservation by the settings of a template. Settings go from
 * roompa_store into the work row and from there into the controls, and they go back into the store
 * when New, Change or the add button saves them. The engine is given a template by name, so New
 * and Change first store what is shown, then call the engine, and after_engine tidies up and
 * redraws the grid. The path row s_reser_p holds the split, the pair counts and the template's
 * name, and the handlers write to it directly. New, Change and Delete do nothing unless the
 * calling form is in edit mode.
 */
#include "reservation/rooms/m_room.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>

#include "engines/common/row_fields.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvspinner.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/user_steps.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/rooms/rooms_page.h"
#include "reservation/rooms/s_reser_room.h"

using namespace engines::reservation;

using engines::reservation::roompa_store;
using engines::common::row_fields;
using xbase::decimal;

namespace reservation {

namespace {

// Alias of the work cursor in the session. open_work() creates it under this name, and work() and
// the form builder find it by the same name.
const QString k_work = QStringLiteral("w_aroom");

}  // namespace

// The template chooser: the house's named templates, and any text (the path's automatic
// template's name is shown without being listed). A confirmation acts only when the text
// differs from the one shown when the box took the focus.
class pattern_box : public QComboBox, public forms::form_control {
public:
    pattern_box(m_room& wizard, QWidget* parent) : QComboBox(parent), wizard_(wizard)
    {
        setObjectName(QStringLiteral("i_pattern"));
        setEditable(true);
        // A typed name stays out of the list, whose entries come from the store by way of
        // pattern_init().
        setInsertPolicy(QComboBox::NoInsert);
        lineEdit()->setMaxLength(roompa_store::name_width);
        // Qt emits activated for a pick by the user and not for an index set in code, so filling
        // the box does not confirm it.
        connect(this, &QComboBox::activated, this, [this] { forms::confirm(*this); });
    }
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::combo_box; }
    xbase::value value() const override { return xbase::value(currentText()); }
    void set_value(const xbase::value& v) override
    {
        // The index goes first and the text second, because an index of -1 empties the edit line.
        // A name that is not listed gives -1 from findText, and setEditText then shows it all the
        // same. A value that is not text leaves the box empty.
        blockSignals(true);
        setCurrentIndex(findText(v.is_text() ? v.text() : QString()));
        setEditText(v.is_text() ? v.text() : QString());
        blockSignals(false);
    }
    QString display_text() const override { return currentText(); }
    bool when() override
    {
        wizard_.remembered_ = currentText();
        return true;
    }
    bool valid() override
    {
        if (currentText() != wizard_.remembered_) {
            // The remembered text moves on before the call, so a second confirmation of the same
            // text does not load the template again over settings changed since.
            wizard_.remembered_ = currentText();
            wizard_.pattern_chosen(currentText());
        }
        return true;
    }

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QComboBox::focusInEvent(e);
        forms::user_steps::focus_in(*this, e);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QComboBox::focusOutEvent(e);
        forms::user_steps::focus_out(*this, e);
    }

private:
    m_room& wizard_;
};

// pasteobject is the button the wizard was opened from: its prop1 is cleared when the wizard goes,
// and grid() and cmdback_click() start from it. It may be null, so its uses test it first.
m_room::m_room(QWidget* pasteobject, nelvform& pasteform)
    : nelvform(QStringLiteral("m_room"), pasteform), pasteobject_(pasteobject), pasteform_(&pasteform)
{
    // Qt deletes a closed widget later, from the event loop. The close handler below therefore
    // clears prop1 itself and does not wait for the destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("helpcontextid", 1057);
    // Once closed it is no longer the button's wizard, also before it is gone.
    on_close({}, [this] {
        if (pasteobject_)
            pasteobject_->setProperty("prop1", QVariant());
    });
    db::session& s = session();
    ctx_ = std::make_unique<engines::common::reservation_context>(s, &nelv1, QStringLiteral("m_room"), framework::g());
    // Passed as a function and not as a value, because the calling form can enter or leave edit
    // mode while the wizard is open.
    ctx_->set_button_bar([this] { return editing(); });
    f_hq_ = std::make_unique<f_hq>(*ctx_);
    // Built on the context and on f_hq, so both must exist before it.
    f_roomres1_ = std::make_unique<f_roomres>(*ctx_, *f_hq_);

    // The template table and the work record come before the controls that show them.
    store_ = std::make_unique<roompa_store>(s, framework::house_key(pasteform.corg, pasteform.cfirm));
    // A failure is kept in made and told after the form is built and started; the wizard opens in
    // spite of it.
    const roompa_store::outcome made = store_->ensure_empty([this](db::cursor& row) { set_defaults(row); });
    open_work();
    build();
    set_designed_size(820, 560);
    start();
    // Boxes without a prompt beside them show their text row's label.
    for (nelvcheckbox* b : captioned_)
        if (nelv1.readlabel(QStringLiteral("LA"), b->objectName().mid(2)))
            b->setText(nelv1.label());
    if (!made)
        tell_store_failure(made);

    show_mode(work().text(QStringLiteral("mode")));
    pattern_init();
    show_caption();
    // The path's template, as if the user had chosen it.
    remembered_ = pattern_text();
    const QString rt = xbase::rtrim(ctx_->s_reser_p().text(QStringLiteral("rt_name")));
    i_pattern->set_value(xbase::value(rt));
    // The chooser is still empty here, so a path without a template name loads nothing and keeps
    // the defaults that open_work() put into the work row.
    if (rt != remembered_) {
        remembered_ = rt;
        pattern_chosen(rt);
    }
    // The empty template's settings show without its name: New and Change then keep them as
    // the path's own template, which the engine uses as shown (it takes the empty name for
    // none and would fall back to the customer's template instead).
    if (roompa_store::key_name(rt) == roompa_store::empty_name()) {
        work().replace(QStringLiteral("descript"), xbase::value(QString()));
        i_descript->refresh();
    }
    if (nelv1.pool_st)
        nelv1.setpool();
    // Needed even after pattern_chosen(), which returns before its own refresh when the name is
    // empty or not in the store.
    refresh_controls();
    // Enter leaves the box it is in (so its value counts) and asks for a new allocation.
    const auto enter = [this] {
        if (QWidget* f = focusWidget())
            if (forms::form_control* c = forms::control_of(f))
                forms::confirm(*c);
        cmdnew_click();
    };
    // Enter is not taken while a nelveditbox has the focus. The boxes of preferred rooms and types
    // are of that class and keep the key for themselves.
    set_dialog_keys({.escape = [this] { cmdclose_click(); }, .enter = enter,
                     .enter_if = [this] { return !qobject_cast<nelveditbox*>(focusWidget()); }, .buttons = false,
                     .plain_enter = false});
}

// Covers a wizard that is destroyed without having been closed, for example together with its
// parent.
m_room::~m_room()
{
    if (pasteobject_)
        pasteobject_->setProperty("prop1", QVariant());
}

// Looked up by alias on each call, so it may be used from open_work() onwards and not before.
db::cursor& m_room::work() const { return session().at(k_work); }

// Without a calling form, or with a bar that is not a nelvbtns, the answer is false and the
// commands stay idle.
bool m_room::editing() const
{
    if (!pasteform_)
        return false;
    auto* bar = qobject_cast<nelvbtns*>(pasteform_->bar_widget());
    return bar && bar->editmode();
}

bool m_room::k_house() const
{
    // The fifth character decides: in "ABCDK" mid(4, 1) is "K". A shorter text gives an empty
    // piece and so counts as no K house.
    db::cursor& f = ctx_->s_firm();
    return f.on_row() && f.text(QStringLiteral("housetype2")).mid(4, 1) == u"K";
}

// May return null, so callers test the result. The walk up from the button finds the right page
// even if the form holds more than one grid; the search by name is the fallback.
s_reser_room* m_room::grid() const
{
    // The grid of the rooms page the wizard button sits on.
    for (QWidget* w = pasteobject_; w; w = w->parentWidget())
        if (auto* page = qobject_cast<rooms_page*>(w))
            return page->i_roomgrid;
    return pasteform_ ? pasteform_->findChild<s_reser_room*>(QStringLiteral("i_roomgrid")) : nullptr;
}

// Gives an empty text when the default is not a text. Trailing blanks go, so the result can be
// compared and shown as it is.
QString m_room::default_mode()
{
    const xbase::value v = nelv1.default_value(QStringLiteral("mode"), xbase::value(QString()));
    return v.is_text() ? xbase::rtrim(v.text()) : QString();
}

// A default that is not a logical value counts as false.
bool m_room::default_flag(const char* field)
{
    const xbase::value v = nelv1.default_value(QString::fromLatin1(field), xbase::value(false));
    return v.is_logical() && v.logical();
}

// Fills both the store's empty template and a work row without a template, so the two start from
// the same settings. do1 to do6 start ticked and do not ask for a default.
void m_room::set_defaults(db::cursor& row)
{
    row.replace(QStringLiteral("fill"), xbase::value(default_flag("fill")));
    row.replace(QStringLiteral("pr"), xbase::value(default_flag("pr")));
    for (int k = 1; k <= 6; ++k) {
        // The temporary byte array lives until the end of the full expression, so the pointer
        // holds for the call. Splitting this line with the pointer kept in a variable would leave
        // it dangling.
        row.replace(QStringLiteral("pr%1").arg(k), xbase::value(default_flag(QStringLiteral("pr%1").arg(k).toLatin1().constData())));
        row.replace(QStringLiteral("do%1").arg(k), xbase::value(true));
    }
    row.replace(QStringLiteral("mode"), xbase::value(default_mode()));
}

// Sets up the row the controls are bound to: the fields of s_roompa plus ten counts (number, n1 to
// n6, d12, d34, d56). The constructor calls it before build(), because the controls need the row.
void m_room::open_work()
{
    db::session& s = session();
    std::vector<db::field_def> counts{db::field_def::number(QStringLiteral("number"), 4)};
    for (int k = 1; k <= 6; ++k)
        counts.push_back(db::field_def::number(QStringLiteral("n%1").arg(k), 4));
    for (const char* f : {"d12", "d34", "d56"})
        counts.push_back(db::field_def::number(QString::fromLatin1(f), 4));
    db::cursor& w = s.create_work(k_work, QStringLiteral("s_roompa"), counts);
    w.append();
    db::cursor& p = ctx_->s_reser_p();
    const QString rt = p.text(QStringLiteral("rt_name"));
    // find() comes directly before load_into(), which is given no name and works on the row just
    // found. pattern_chosen() relies on the same order.
    if (!rt.trimmed().isEmpty() && store_->find(rt)) {
        store_->load_into(w);
        if (roompa_store::key_name(rt) == roompa_store::empty_name())
            w.replace(QStringLiteral("descript"), xbase::value(QString()));
    } else {
        // No template is loaded in this branch, so the house key has to come from the reservation.
        db::cursor& h = ctx_->s_reser();
        w.replace(QStringLiteral("org"), h.get(QStringLiteral("org")));
        w.replace(QStringLiteral("firm"), h.get(QStringLiteral("firm")));
        set_defaults(w);
    }
    // The counts belong to the path and not to a template, so they are copied whichever branch
    // ran.
    for (const char* f : {"number", "n1", "n2", "n3", "n4", "n5", "n6", "d12", "d34", "d56"})
        w.replace(QString::fromLatin1(f), p.get(QString::fromLatin1(f)));
}

void m_room::build()
{
    // Bound to the work row w_aroom; its key (the template's name) is chosen, never typed.
    forms::form_builder build(*this, nullptr, k_work, QString());
    build.place(*this, forms::stack({persons_grid(), places_grid(), template_row(), commands()}).margins(8, 8, 8, 8));
    cmdnew->setDefault(true);
    // Comes after place(), because it needs the controls that the layout has created and stored in
    // the members.
    keyboard_road();
}

forms::page_item m_room::persons_grid()
{
    using forms::check;
    using forms::count;
    using forms::label;
    using forms::make;
    using forms::memo;
    using forms::page_item;
    using forms::space;
    const auto prompt = [](const QString& row, nelvprompt*& out) { return make<nelvprompt>(row).into(out); };
    const auto ticked = [](const QString& field, nelvcheckbox*& out) { return check(field).into(out).align(Qt::AlignHCenter); };

    // Persons and settings for the whole path (column 1) and per group (columns 2..7).
    std::vector<page_item> heads{check(QStringLiteral("split"))
                                     .in(QStringLiteral("s_reser_p"))
                                     .into(i_split)
                                     .valid([this] { split_changed(); })
                                     .then<nelvcheckbox>([this](nelvcheckbox* w) {
                                         // the split acts on its click
                                         auto* b = w;
                                         captioned_.push_back(b);
                                         // clicked is emitted for the user's click and not for a
                                         // state set in code. apply_split_state() can therefore
                                         // set this box without starting split_changed() again.
                                         connect(b, &QCheckBox::clicked, this, [b] { forms::confirm(*b); });
                                     }),
                                 label(QStringLiteral("number")).align(Qt::AlignHCenter)};
    std::vector<page_item> persons{space(0), count(QStringLiteral("number")).width(150).into(i_number).valid([this] { total_changed(); })};
    std::vector<page_item> each{prompt(QStringLiteral("do"), p_do), space(0)};
    std::vector<page_item> privates{label(QStringLiteral("private")), ticked(QStringLiteral("pr"), i_pr_all)};
    for (size_t k = 0; k < 6; ++k) {
        // The arrays count from 0 and the fields from 1: k = 0 stands for n1, do1 and pr1.
        const QString n = QString::number(k + 1);
        heads.push_back(prompt(QStringLiteral("n") + n, p_n[k]).align(Qt::AlignHCenter));
        persons.push_back(count(QStringLiteral("n") + n).width(150).into(i_n[k]).valid([this] { groups_changed(); }));
        each.push_back(ticked(QStringLiteral("do") + n, i_do[k]));
        privates.push_back(ticked(QStringLiteral("pr") + n, i_pr[k]));
    }

    // Couples or shared rooms, each over two groups' columns.
    std::vector<page_item> pair_heads{space(0), space(0)};
    // Two leading cells and three of span 2 make 8 columns, as many as the rows with six groups
    // have. So d12 lies under groups 1 and 2, d34 under 3 and 4, and d56 under 5 and 6.
    std::vector<page_item> pairs{prompt(QStringLiteral("doubles"), p_doubles), space(0)};
    static const char* pair_prompt[] = {"double", "triple", "quad"};
    static const char* pair_field[] = {"d12", "d34", "d56"};
    for (size_t k = 0; k < 3; ++k) {
        pair_heads.push_back(prompt(QString::fromLatin1(pair_prompt[k]), p_pairs[k]).span(2).align(Qt::AlignHCenter));
        pairs.push_back(count(QString::fromLatin1(pair_field[k])).span(2).into(i_d[k]).valid([this, k] { pair_confirmed(int(k)); }));
    }

    // The preferred rooms, then types: the whole path's, then the groups'.
    const auto preferred = [](const QString& field, std::array<nelveditbox*, 7>& boxes) {
        // On screen the whole path's box comes first, but in the array it has slot 6, after the
        // groups in 0 to 5. counts() orders the persons in the same way.
        std::vector<page_item> line{label(field), memo(field).min_width(90).height(54).width(150).into(boxes[6])};
        for (size_t k = 0; k < 6; ++k)
            line.push_back(memo(field + QString::number(k + 1)).min_width(90).height(54).width(150).into(boxes[k]));
        return line;
    };
    // The rows must stay in step column by column. The ninth stretch lies past the eight columns
    // in use and takes up the spare width, so the columns do not drift apart.
    return forms::grid({std::move(heads), std::move(persons), std::move(each), std::move(privates), std::move(pair_heads),
                        std::move(pairs), preferred(QStringLiteral("prefroom"), i_prefroom),
                        preferred(QStringLiteral("prefrtype"), i_prefrtype)})
        .spacing(6, 3)
        .column_stretch({0, 0, 0, 0, 0, 0, 0, 0, 1});
}

forms::page_item m_room::places_grid()
{
    using forms::check;
    using forms::label;
    using forms::page_item;
    using forms::picker;
    // Places with their blocking, the fill-up; mode, the type counted and the private room.
    const auto place = [this](const char* field, const char* block) {
        return std::vector<page_item>{label(QString::fromLatin1(field)), forms::text(QString::fromLatin1(field)),
                                      check(QString::fromLatin1(block)).then<nelvcheckbox>([this](nelvcheckbox* w) {
                                          captioned_.push_back(w);
                                      })};
    };
    std::vector<page_item> building = place("building", "fillb");
    building.insert(building.end(), {label(QStringLiteral("mode")), picker(QStringLiteral("mode")).no_description().into(i_mode)});
    std::vector<page_item> floor = place("floor", "fillf");
    floor.insert(floor.end(), {label(QStringLiteral("rtype")), picker(QStringLiteral("rtype")).no_description().into(i_rtype)});
    std::vector<page_item> corridor = place("corridor", "fillc");
    // This box writes to the path row and not to the work row. It is named by hand, since its
    // field is called private while keyboard_road() looks for i_pr_room.
    corridor.insert(corridor.end(), {label(QStringLiteral("pr_room")),
                                     check(QStringLiteral("private")).in(QStringLiteral("s_reser_p")).named(QStringLiteral("i_pr_room"))});
    return forms::grid({std::move(building), std::move(floor), std::move(corridor),
                        {label(QStringLiteral("fill")), check(QStringLiteral("fill"))}})
        .spacing(6, -1)
        .column_stretch({0, 2, 0, 0, 2});
}

forms::page_item m_room::template_row()
{
    using forms::make;
    // Keeps the two template buttons out of the Tab order; they still take the focus on a click.
    const auto by_click = [](QWidget* w) { w->setFocusPolicy(Qt::ClickFocus); };
    return forms::row(QStringLiteral("pattern"),
                      {forms::widget([this](QWidget* parent) -> QWidget* { return new pattern_box(*this, parent); }).into(i_pattern).stretch(2),
                       forms::text(QStringLiteral("descript")).into(i_descript).stretch(2),
                       make<nelvcmdbutton>(QStringLiteral("cmdpaadd")).into(cmdpaadd).then(by_click),
                       make<nelvcmdbutton>(QStringLiteral("cmdpadel")).into(cmdpadel).then([by_click](QWidget* w) {
                           by_click(w);
                           // Starts disabled because no name is shown yet; update_delete_button()
                           // enables it once there is one.
                           w->setEnabled(false);
                       })});
}

forms::page_item m_room::commands()
{
    const auto button = [this](const char* name, std::function<void()> click) {
        return forms::make<nelvcmdbutton>(QString::fromLatin1(name)).then<nelvcmdbutton>([this, click = std::move(click)](nelvcmdbutton* w) {
            connect(w, &QPushButton::clicked, this, click);
        });
    };
    return forms::buttons({button("cmdnew", [this] { cmdnew_click(); }).into(cmdnew),
                           button("cmdchg", [this] { cmdchg_click(); }),
                           button("cmddelete", [this] { cmddelete_click(); }),
                           forms::stretch(),
                           button("cmdback", [this] { cmdback_click(); }),
                           button("cmdclose", [this] { cmdclose_click(); })});
}

void m_room::keyboard_road()
{
    // The keyboard walks the ticks group by group (room each, then private) and the places
    // down their column before the mode, the type and the private room.
    std::vector<QWidget*> ticks{i_n[5], i_pr_all};
    for (size_t k = 0; k < 6; ++k)
        ticks.insert(ticks.end(), {i_do[k], i_pr[k]});
    std::vector<QWidget*> places{i_prefrtype[5]};
    // These are object names, "i_" and the field, and must change together with the fields in
    // places_grid().
    for (const char* name : {"i_building", "i_fillb", "i_floor", "i_fillf", "i_corridor", "i_fillc", "i_fill", "i_mode", "i_rtype", "i_pr_room"})
        places.push_back(findChild<QWidget*>(QString::fromLatin1(name)));
    for (const std::vector<QWidget*>* road : {&ticks, &places})
        for (size_t i = 1; i < road->size(); ++i)
            setTabOrder((*road)[i - 1], (*road)[i]);
}

void m_room::show_caption()
{
    db::cursor& h = ctx_->s_reser();
    QString caption = nelv1.readlabel(QStringLiteral("FC"), QString()) ? nelv1.label() : QStringLiteral("*** m_room");
    // The outer trim removes the joining blank when one part is empty: reg "12 " with an empty
    // match1 gives ": 12".
    if (h.on_row())
        caption += QStringLiteral(": ") +
                   (h.text(QStringLiteral("reg")).trimmed() + u' ' + h.text(QStringLiteral("match1"))).trimmed();
    setWindowTitle(caption);
}

// Takes over a single digit from 1 to 9 and otherwise shows the house's default. "3 " shows 3,
// while "0", "12" and an empty text show the default.
void m_room::show_mode(const QString& mode)
{
    const QString m = mode.trimmed();
    const bool known = m.size() == 1 && m[0] >= u'1' && m[0] <= u'9';
    i_mode->set_value(xbase::value(known ? m : default_mode()));
}

// Leaves out two controls: i_mode, where a refresh could undo the default chosen by show_mode(),
// and i_pattern, whose text is set by the template methods. Whoever changes the mode in the work
// row must call show_mode() as well.
void m_room::refresh_controls()
{
    forms::walk_kept_controls(this, [](forms::form_control& c) {
        if (c.name().compare(QLatin1String("i_mode"), Qt::CaseInsensitive) != 0 &&
            c.name().compare(QLatin1String("i_pattern"), Qt::CaseInsensitive) != 0)
            c.refresh();
        return true;
    });
    i_rtype->refresh();
    apply_split_state();
}

// Reads the path row and not the check box, so it also holds before the box is up to date. No
// current row counts as not split.
bool m_room::split() const
{
    db::cursor& p = ctx_->s_reser_p();
    return p.on_row() && p.logical(QStringLiteral("split"));
}

// Brings visibility in line with the path's split and writes no counts. A group is shown when the
// split is on and its spinner is not marked invisible; its ticks and preference boxes follow it.
void m_room::apply_split_state()
{
    const bool on = split();
    // With the split on the total is the sum made by groups_changed(), so it cannot be typed.
    i_number->setEnabled(!on);
    std::array<bool, 6> group{};
    for (size_t k = 0; k < 6; ++k) {
        group[k] = on && !i_n[k]->invisible;
        i_n[k]->setVisible(group[k]);
        p_n[k]->setVisible(on);
        for (QWidget* w : std::initializer_list<QWidget*>{i_do[k], i_pr[k], i_prefroom[k], i_prefrtype[k]})
            w->setVisible(group[k]);
    }
    p_do->setVisible(group[0]);
    i_pr_all->setVisible(!group[0]);
    bool any_pair = false;
    for (size_t k = 0; k < 3; ++k) {
        // A pair needs both of its groups. With the split on and group 2 hidden, d12 goes while
        // d34 and d56 stay if groups 3 to 6 are shown. Without a split the three pairs are all
        // shown.
        const bool shown = !on || (group[2 * k] && group[2 * k + 1]);
        i_d[k]->setVisible(shown);
        p_pairs[k]->setVisible(!on);
        any_pair = any_pair || shown;
    }
    p_doubles->setVisible(on && any_pair);
    i_split->set_value(xbase::value(on));
}

// Works out the total from the six group counts: 2, 1 and four times 0 give 3. The sum goes into
// the work row first, because the refresh reads it from there.
void m_room::groups_changed()
{
    decimal sum = 0;
    for (nelvspinner* n : i_n)
        sum = sum + n->value().number();
    work().replace(QStringLiteral("number"), xbase::value(sum));
    i_number->refresh();
}

void m_room::total_changed()
{
    // With the split on the total is derived from the groups and nothing is to be adjusted.
    if (split())
        return;
    const long long total = i_number->value().number().to_int();
    const long long triples = i_d[1]->value().number().to_int();
    // Keeps twice d34 within the total. With a total of 5 and d34 at 3, 5 is less than 6 and d34
    // becomes 5 / 2 = 2, as the division drops the remainder. With a total of 6 it stays 3.
    if (total < 2 * triples) {
        work().replace(QStringLiteral("d34"), xbase::value(decimal(total / 2)));
        i_d[1]->refresh();
        // The value was set by code and not confirmed by the user, so it is passed on to the path
        // here. The refresh must come first, since pair_confirmed() reads the box.
        pair_confirmed(1);
    }
}

// Copies a pair count into the path as soon as it is confirmed. k must be 0, 1 or 2, for d12, d34
// and d56.
void m_room::pair_confirmed(int k)
{
    static const char* fields[] = {"d12", "d34", "d56"};
    db::cursor& p = ctx_->s_reser_p();
    if (p.on_row())
        row_fields::put(p, QString::fromLatin1(fields[k]), i_d[size_t(k)]->value());
}

void m_room::split_changed()
{
    db::cursor& p = ctx_->s_reser_p();
    // The framework wrote the box into the path; the house may keep the groups as they are.
    const bool on = p.logical(QStringLiteral("split"));
    db::cursor& firm = ctx_->s_firm();
    const bool keep = firm.on_row() && firm.text(QStringLiteral("hostelbedc")) == u"Y";
    // Turning the split on makes the whole path group 1. It takes over number as n1, and beds less
    // bfill as b1: 4 beds with a bfill of 1 give 3.
    if (on && !keep) {
        row_fields::put(p, QStringLiteral("n1"), p.get(QStringLiteral("number")));
        row_fields::put(p, QStringLiteral("b1"), xbase::value(p.number(QStringLiteral("beds")) - p.number(QStringLiteral("bfill"))));
    }
    apply_split_state();
    // Turning it off clears persons and beds of the six groups in the path row; number itself is
    // not touched.
    if (!on && !keep)
        for (int k = 1; k <= 6; ++k) {
            row_fields::put(p, QStringLiteral("n%1").arg(k), xbase::value(decimal(0)));
            row_fields::put(p, QStringLiteral("b%1").arg(k), xbase::value(decimal(0)));
        }
}

// --- commands ----------------------------------------------------------------------------

void m_room::cmddelete_click(bool by_new)
{
    if (!editing())
        return;
    // In a "K" house the persons follow the beds: New removes them, a click asks first
    // (no question without its text row, and the persons stay).
    bool persons = false;
    if (k_house()) {
        if (by_new)
            persons = true;
        else if (nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("msgbox57")))
            persons = forms::messages::ask(nelv1, QStringLiteral("msgbox57"), this);
    }
    f_roomres1_->cmd_del(persons, true);
    if (s_reser_room* g = grid())
        g->fillgrid();
}

// Makes sure the settings shown are stored under the name in descript, which the caller then hands
// to the engine. If a named template is shown and one tick was changed, the named template stays
// as it was and the settings go under the path's automatic name. False means nothing was stored
// and the user has been told.
bool m_room::autosave()
{
    db::cursor& w = work();
    db::cursor& p = ctx_->s_reser_p();
    const QString name = xbase::rtrim(w.text(QStringLiteral("descript")));
    if (!name.isEmpty() && store_->find(name) && store_->same_settings(w))
        return true;  // an unchanged template: the engine takes it by its name
    const QString own = roompa_store::auto_name(ctx_->s_reser().text(QStringLiteral("ident")), p.number(QStringLiteral("position")).to_int());
    w.replace(QStringLiteral("descript"), xbase::value(own));
    const roompa_store::outcome o = store_->store(w, own, framework::g().user.g_user, os::clock::now_value());
    // Without this the row would go on naming a template that was not stored.
    if (!o)
        w.replace(QStringLiteral("descript"), xbase::value(QString()));
    i_descript->refresh();
    pattern_init();
    // Set after pattern_init(), which puts back the text shown before. The remembered text
    // follows, so that this name does not count as a choice by the user.
    i_pattern->set_value(xbase::value(o ? own : QString()));
    remembered_ = pattern_text();
    update_delete_button();
    if (!o) {
        tell_store_failure(o);
        return false;
    }
    return true;
}

// Removes what autosave() stored for this path, unless is_system() holds for the path's rt_name.
// The name is built from ident and position just as in autosave(), so the two must be changed
// together.
void m_room::autodelete()
{
    db::cursor& p = ctx_->s_reser_p();
    if (roompa_store::is_system(p.text(QStringLiteral("rt_name"))))
        return;
    store_->remove(roompa_store::auto_name(ctx_->s_reser().text(QStringLiteral("ident")), p.number(QStringLiteral("position")).to_int()));
}

std::pair<std::array<decimal, 7>, std::array<decimal, 3>> m_room::counts() const
{
    // Groups 1..6 and the whole path as the boxes show them; couples or shared rooms.
    std::array<decimal, 7> persons{};
    for (size_t k = 0; k < 6; ++k)
        persons[k] = i_n[k]->value().number();
    persons[6] = i_number->value().number();
    std::array<decimal, 3> pairs{};
    for (size_t k = 0; k < 3; ++k)
        pairs[k] = i_d[k]->value().number();
    return {persons, pairs};
}

void m_room::cmdnew_click()
{
    if (!editing())
        return;
    // Runs before autosave() and the engine call, so that New starts from a path whose old
    // allocation has been given up.
    cmddelete_click(true);
    // A template that could not be stored leaves the engine uncalled: it would allocate by
    // other settings than those shown.
    if (!autosave())
        return;
    const auto [persons, pairs] = counts();
    // The mode goes along as the box shows it, trimmed; cmd_change() is not given one.
    const bool complete = f_roomres1_->cmd_new(persons, pairs, work().text(QStringLiteral("descript")), false, {},
                                               i_mode->display_text().trimmed());
    after_engine(complete);
}

void m_room::cmdchg_click()
{
    if (!editing())
        return;
    // Unlike New, Change does not remove the existing allocation first.
    if (!autosave())
        return;
    const auto [persons, pairs] = counts();
    after_engine(f_roomres1_->cmd_change(persons, pairs, work().text(QStringLiteral("descript"))));
}

void m_room::after_engine(bool complete)
{
    // The grid comes back on the first room the allocation uses.
    if (db::cursor* w = session().find(QStringLiteral("w_roomres"))) {
        // Rows with neither beds nor bfill are passed over: with beds of 0, 0 and 2 and no bfill
        // the cursor stops on the third. If no row matches it goes to the top and is not left
        // where the search ended.
        if (!w->locate([](const db::cursor& c) {
                return !c.number(QStringLiteral("beds")).is_zero() || !c.number(QStringLiteral("bfill")).is_zero();
            }))
            w->go_top();
    }
    // Comes before the list is rebuilt, so that a template just removed is no longer read from the
    // store. Its name may still be shown, as free text.
    autodelete();
    const QString shown = pattern_text();
    pattern_init();
    i_pattern->set_value(xbase::value(shown));
    update_delete_button();
    if (s_reser_room* g = grid())
        g->refresh_grid();
    // Told last, when the grid already shows what the engine did allocate.
    if (!complete)
        displayerror();
}

void m_room::displayerror()
{
    forms::messages::tell(nelv1, QStringLiteral("msgbox58"), forms::notice_icon::information, this);
}

// Brings the calling form to the front and leaves the wizard open.
void m_room::cmdback_click()
{
    if (!pasteform_)
        return;
    // The button sits on the rooms page. While another page is active it is not given the focus
    // and the form is just shown.
    if (pasteform_->active_page() != forms::page_number<rooms_page>()) {
        pasteform_->show();
    } else if (pasteobject_) {
        pasteform_->activateWindow();
        pasteobject_->setFocus();
    }
    // Inside an MDI area the window to restore is the sub-window around the form; otherwise it is
    // the form itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(pasteform_->parentWidget()))
        sub->showNormal();
    else
        pasteform_->showNormal();
}

void m_room::cmdclose_click() { close(); }

// --- templates ---------------------------------------------------------------------------

QString m_room::pattern_text() const { return i_pattern->currentText(); }

// Reads the names afresh from the store and keeps the text shown. clear() empties the edit line
// too, so the text is saved before and put back after, and blocked signals keep the rebuild from
// counting as a choice.
void m_room::pattern_init()
{
    const QString shown = pattern_text();
    i_pattern->blockSignals(true);
    i_pattern->clear();
    const QStringList names = store_->names();
    if (!names.isEmpty()) {
        // The empty first entry lets the user choose no template. Without any names the list stays
        // empty.
        i_pattern->addItem(QString());
        i_pattern->addItems(names);
    }
    i_pattern->blockSignals(false);
    i_pattern->set_value(xbase::value(shown));
    update_delete_button();
}

void m_room::update_delete_button() { cmdpadel->setEnabled(!pattern_text().trimmed().isEmpty()); }

// Loads a template into the work row, shows it and notes its name in the path. With an empty or
// unknown text it does no more than update the delete button, so a new name can be typed without
// losing the settings, and the path keeps its rt_name.
void m_room::pattern_chosen(const QString& text)
{
    update_delete_button();
    if (text.trimmed().isEmpty() || !store_->find(text))
        return;
    // Painting stops while the many controls change, so they appear in one go. There must be no
    // return before it is switched on again.
    setUpdatesEnabled(false);
    db::cursor& w = work();
    store_->load_into(w);
    // Called separately because refresh_controls() leaves the mode out.
    show_mode(w.text(QStringLiteral("mode")));
    i_rtype->refresh();
    refresh_controls();
    setUpdatesEnabled(true);
    db::cursor& p = ctx_->s_reser_p();
    // The path gets the key form of the name and not the text as typed; open_work() and the
    // constructor compare by that form too.
    if (p.on_row())
        row_fields::put(p, QStringLiteral("rt_name"), xbase::value(roompa_store::key_name(text)));
}

// Stores the settings shown under the name in the descript box, which need not be the one in the
// chooser. An empty name is refused, and an existing one is overwritten only after a question.
void m_room::cmdpaadd_click()
{
    db::cursor& w = work();
    const QString name = xbase::rtrim(w.text(QStringLiteral("descript")));
    if (name.isEmpty()) {
        forms::messages::tell(nelv1, QStringLiteral("msgbox53"), forms::notice_icon::information, this);
        return;
    }
    if (store_->find(name) && !forms::messages::ask(nelv1, QStringLiteral("msgbox54"), this))
        return;
    // The old row goes in the same transaction as the new one comes, under its lock.
    const roompa_store::outcome o = store_->store(w, name, framework::g().user.g_user, os::clock::now_value());
    // The name is set after the rebuild because pattern_init() restores the old text. On failure
    // the chooser is emptied, so that it does not show a name that was not stored.
    pattern_init();
    i_pattern->set_value(xbase::value(o ? name : QString()));
    remembered_ = pattern_text();
    update_delete_button();
    if (!o)
        tell_store_failure(o);
}

// With by_save the template goes without a question, and the chooser is left as it is for the
// caller to set.
void m_room::cmdpadel_click(bool by_save)
{
    if (!by_save && !forms::messages::ask(nelv1, QStringLiteral("msgbox01"), this))
        return;
    // A template that cannot be locked stays, and nothing is said.
    if (store_->remove(pattern_text()) && !by_save) {
        pattern_init();
        // pattern_init() has just put the deleted name back as text, so it is cleared here. The
        // settings in the work row and the controls stay.
        i_pattern->set_value(xbase::value(QString()));
        remembered_.clear();
        update_delete_button();
    }
}

// Shows the text of msgbox59 as a warning, with the store's own message on a new line below it if
// there is one.
void m_room::tell_store_failure(const roompa_store::outcome& o)
{
    forms::question q = forms::messages::notice_texts(nelv1, QStringLiteral("msgbox59"));
    if (!o.message.isEmpty())
        q.message += u'\n' + o.message;
    forms::messages::tell(q.caption, q.message, forms::notice_icon::warning, this, form_name());
}

}  // namespace reservation
