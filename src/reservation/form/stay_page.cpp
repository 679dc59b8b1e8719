/*
 * Builds and drives the page of the reservation form that edits one stay: path dates, persons,
 * beds, packages and allotment settings beside the reservation's type and guest. The builder makes
 * the inputs from the cell descriptions of stay_block and guest_block and leaves pointers to them
 * in one controls struct, which the hooks work on. A confirmed input is written to the reservation
 * head or the current path row first; then the engines recalculate from those rows, and the free
 * count and the room-type grid are refreshed. Engines come from the host form where it is a
 * stay_host, otherwise from instances the page owns. Because later steps read the rows and not the
 * inputs, the order of writing, recalculating and refreshing matters throughout.
 */
#include "reservation/form/stay_page.h"

#include <algorithm>
#include <functional>

#include <QComboBox>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>

#include "desk_api/widgets/guest_picker.h"
#include "engines/availability/f_freebeds.h"
#include "engines/common/code_slots.h"
#include "engines/common/dated_values.h"
#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/reser_save.h"
#include "engines/reservation/reser_type_flags.h"
#include "framework/forms/count_spinner.h"
#include "framework/forms/d_weekday1.h"
#include "framework/forms/d_weekday2.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/i_arrival.h"
#include "framework/forms/i_departure.h"
#include "framework/forms/i_nights.h"
#include "framework/forms/m_warning.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/path.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/data_stamp.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/form/guest_contacts.h"
#include "reservation/form/page_combo.h"
#include "reservation/form/page_controls.h"
#include "reservation/form/page_header.h"
#include "reservation/form/s_reser_rtype1.h"

using namespace engines::reservation;

using forms::count_spinner;
using forms::page_item;
using xbase::decimal;
using xbase::value;

namespace reservation {

namespace {

const QString k_path = QStringLiteral("s_reser_p");

// The guest number box: also a drop target for guests dragged from the system's own guest
// cells, which the page takes from its house's guest file only.
class guest_box : public hooked<nelvtextbox> {
public:
    // The box keeps a plain reference to the page and uses it from its drag events, so the page
    // has to outlive it; the builder makes it as a child within the page.
    guest_box(const QString& name, QWidget* parent, stay_page& page) : hooked<nelvtextbox>(name, parent), page_(page)
    {
        setAcceptDrops(true);
    }

protected:
    // Enter and move are judged alike: QDragEnterEvent derives from QDragMoveEvent, so one judge
    // serves both, and an input enabled or disabled during the drag is answered by its present
    // state.
    void dragEnterEvent(QDragEnterEvent* e) override { judge(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { judge(e); }
    void dropEvent(QDropEvent* e) override
    {
        QString house, guest;
        // Asked again at the drop, since the answer given during the move may be outdated.
        // read_guest_drag has to stand first: it fills `house`, which guest_drop_fits then
        // compares.
        if (!forms::read_guest_drag(e->mimeData(), house, guest) || !page_.guest_drop_fits(house) || !isEnabled()) {
            e->ignore();
            return;
        }
        e->acceptProposedAction();
        page_.guest_dropped(guest);
    }

private:
    void judge(QDragMoveEvent* e)
    {
        QString house, guest;
        if (forms::read_guest_drag(e->mimeData(), house, guest) && page_.guest_drop_fits(house) && isEnabled())
            e->acceptProposedAction();
        else
            e->ignore();
    }
    stay_page& page_;
};

// A button of the page whose click is a hook (the alternative-date buttons): a form control,
// so that the bar opens it in edit mode as it opens an input.
class stay_button : public QPushButton, public forms::form_control {
public:
    stay_button(const QString& name, QWidget* parent) : QPushButton(parent) { setObjectName(name); }
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::command_button; }
    // The button carries no data. An empty value and a set_value that does nothing let the form
    // treat it like its other controls without a refresh changing anything.
    xbase::value value() const override { return {}; }
    void set_value(const xbase::value&) override {}
};

decimal num(const db::cursor& c, const QString& f) { return c.number(f); }

// While it lives, the free count knows that the room-type grid counts its window per type
// after it, and reads the totals with the types' columns once for both.
QScopedValueRollback<int> types_hint(f_freebeds& fb, const s_reser_rtype1* grid)
{
    // The rollback puts the former count back when it is destroyed, so the hint set by the free
    // count's own refresh can nest inside that of refresh_page. The caller must hold the result in
    // a named variable; a discarded one would end the hint at once. The class cannot be copied, so
    // it is returned as a temporary built directly in the caller.
    return QScopedValueRollback<int>(fb.i_types_after, grid ? grid->types() : 0);
}

QChar at_pos(const QString& s, int position)
{
    // Positions count from 1, and one outside the text gives a blank instead of an out-of-range
    // read. With "AB", position 2 gives B, while positions 0 and 3 give a blank, so a short
    // control text reads as if its missing places were unset.
    return position >= 1 && position <= s.size() ? s.at(position - 1) : QChar(u' ');
}


// The count `field` of the current path; `changed` is its step after a taken value, which
// sees the value before in uservalue and may refuse the new one (false).
page_item path_count(const QString& field, std::function<bool()> changed = {})
{
    // Without `changed` the item keeps the widget forms::count makes. With it the maker is
    // replaced by a hooked spinner, and the function is captured by copy because the maker runs
    // later, when the builder places the page.
    page_item item = forms::count(field).in(k_path);
    if (changed)
        item.as([changed](const QString& name, QWidget* parent) -> QWidget* {
            return new hooked<count_spinner>(name, parent, QString(), changed);
        });
    return item;
}

// A framework input that names itself (i_arrival, i_departure, i_nights) as the input of
// `field` of the current path.
template <class T>
page_item path_input(const QString& field)
{
    return forms::text(field).in(k_path).as([](const QString&, QWidget* parent) -> QWidget* { return new hooked<T>(parent, QString()); });
}

// A button of the guest's line: an icon, clicks wired by the page.
page_item picker_button(const char* name, QPushButton*& out)
{
    // `out` is captured by reference and filled when the builder runs this maker, so it must refer
    // to something that lives until then. The callers pass members of the controls struct, and
    // `name` is a string literal for the same reason.
    return forms::widget([name, &out](QWidget* parent) -> QWidget* {
        out = new QPushButton(parent);
        out->setObjectName(QString::fromLatin1(name));
        out->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView));
        return out;
    });
}

}  // namespace

// --- controls ------------------------------------------------------------------------------

struct stay_page::controls {
    // These pointers are filled while build() places the page, by the into() calls and by
    // find_prompts; before that they are null. They own nothing: the widgets are made with a
    // parent, which deletes them.
    forms::form_control* i_arrival = nullptr;
    forms::form_control* i_departure = nullptr;
    forms::form_control* i_nights = nullptr;
    count_spinner* i_number = nullptr;
    count_spinner* i_beds = nullptr;
    // Index 0 to 5 stands for the groups 1 to 6 of the fields n1-n6 and b1-b6; the prompts in p_n
    // use the same index.
    count_spinner* i_n[6] = {};
    count_spinner* i_b[6] = {};
    nelvprompt* p_n[6] = {};
    nelvprompt* p_beds = nullptr;
    nelvcheckbox* i_split = nullptr;
    nelvprompt* p_split = nullptr;
    nelvcombobox* i_regcode = nullptr;
    nelvcombobox* i_reduce_q = nullptr;
    // Index 0 to 6 stands for the prompts dow1 to dow7 and for the places 1 to 7 in the path's
    // dowlock text.
    nelvcheckbox* i_dow[7] = {};
    nelvprompt* p_dow[7] = {};
    nelvprompt* p_dowlock = nullptr;
    nelvprompt* p_qdays = nullptr;
    count_spinner* i_qdays = nullptr;
    count_spinner* i_qhours = nullptr;
    nelvtextbox* i_alt_arrive = nullptr;
    nelvtextbox* i_alt_depart = nullptr;
    QWidget* i_button2 = nullptr;
    QWidget* i_button3 = nullptr;
    forms::form_control* d_weekday1_ = nullptr;
    forms::form_control* d_weekday2_ = nullptr;
    nelvdescript* d_free = nullptr;
    nelvtextbox* i_guest_r = nullptr;
    QString guest_comment;   // the number shown at the last refresh or confirmation
    QString contact_before;  // guest_rco as the list last showed or took it (the box writes first)
    QPushButton* f_button_g1 = nullptr;
    QPushButton* f_button_c = nullptr;
    nelvdescript* d_name2 = nullptr;
    nelvdescript* d_name3 = nullptr;
    nelvdescript* d_street = nullptr;
    nelvdescript* d_zip_city = nullptr;
    nelvdescript* d_guestcode = nullptr;
    pick_list* i_guest_rco = nullptr;
    pick_list* i_inclusive = nullptr;
    nelvtextbox* i_incdes = nullptr;
    nelvtextbox* i_incprice = nullptr;
    nelvtextbox* i_incpricec = nullptr;
    pick_list* i_incl = nullptr;
    nelvdescript* d_incl = nullptr;
    // What refresh_free last showed, also handed out by free_text(); empty where no count applies.
    QString free_text;
    // An invalid colour means the palette's ordinary text colour, which refresh_free looks up when
    // it shows the count.
    QColor free_color;
    // The lines of the last few guests shown, as their seeks found them, kept while the
    // guest file, the configuration and the language stay as they were: moving to and fro
    // between the reservations of a few guests reads none of them again.
    struct guest_lines {
        // A guest that was not found is kept as well, with false here, so the same missing number
        // is not sought again on the next refresh.
        bool found = false;
        QString key;
        QString name2, name3, street, zip_city, guestcode;
    };
    // With four kept, reading a fifth guest drops the one read longest ago: after guests 1 to 5
    // the list holds 5, 4, 3, 2. A hit does not move its entry to the front, so the order is that
    // of reading, not of use.
    static constexpr size_t guests_kept_most = 4;
    std::vector<guest_lines> guests_kept;  // the newest first
    QString guests_language;
    // The states the kept lines belong to. Zero in either one stands for a state that cannot be
    // relied on: refresh_guest then empties the list before it looks.
    unsigned long long guests_stamp = 0, guests_config = 0;
};

// --- page -----------------------------------------------------------------------------------

stay_page::stay_page(nelvform& form, QWidget* host)
    : forms::form_page(form, host, QString::fromLatin1(page_class)), c_(std::make_unique<controls>())
{
    // A form that is itself a stay_host lends its engines, its path repair and its blacklist
    // search. Otherwise host_ stays null and the accessors below fall back to the page's own
    // engines or do nothing.
    host_ = dynamic_cast<stay_host*>(&form);
    if (!host_) {
        // A host form of its own (tests, tools): engines over the form's session.
        own_hq_ = std::make_unique<f_hq>(form.session(), &form.nelv1, framework::g());
        // The engine learns whether the form is in edit mode by asking the button bar at the time
        // of the question. The bar is held by plain pointer, so it has to live as long as the
        // engine may ask.
        if (QWidget* bar = form.bar_widget())
            if (auto* b = dynamic_cast<nelvbtns*>(bar))
                own_hq_->context().set_button_bar([b] { return b->editmode(); });
        own_hq_->context().set_form_name(form.form_name());
        own_freebeds_ = std::make_unique<f_freebeds>(form.session(), &form.nelv1);
    }
    // Has to come after the engines are settled: build() fills the package lists, which already
    // goes through hq().
    build();
}

// Defined here because the unique_ptr to controls needs the complete struct to delete it, and the
// struct is declared in this file.
stay_page::~stay_page() = default;

// These three accessors hand out a reference with no test for a current row. Methods that may run
// while nothing is shown, such as the refreshes, use find() instead and test the pointer and
// on_row() themselves.
db::cursor& stay_page::head() const { return form_.session().at(QStringLiteral("s_reser")); }
db::cursor& stay_page::paths() const { return form_.session().at(k_path); }
db::cursor& stay_page::house() const { return form_.session().at(QStringLiteral("s_firm")); }
// One of the two exists from the constructor on, so no null test is needed here or in freebeds().
f_hq& stay_page::hq() const { return host_ ? host_->hq() : *own_hq_; }
f_freebeds& stay_page::freebeds() const { return host_ ? host_->freebeds() : *own_freebeds_; }

bool stay_page::noroomcheck() const
{
    // Without a host the form's dynamic property decides; a property that was not set reads as
    // false, so the room check is on by default.
    return host_ ? host_->noroomcheck() : form_.property("noroomcheck").toBool();
}

void stay_page::pathcorrect()
{
    if (host_)
        host_->pathcorrect();
}

QChar stay_page::housetype(int position) const
{
    // Without a current house row the answer is a blank, the same as an unset place, so
    // comparisons with a letter simply fail and the page can be built before a house is read.
    db::cursor* h = form_.session().find(QStringLiteral("s_firm"));
    return h && h->on_row() ? at_pos(h->text(QStringLiteral("housetype2")), position) : QChar(u' ');
}

bool stay_page::hostelbedc() const
{
    db::cursor* h = form_.session().find(QStringLiteral("s_firm"));
    return h && h->on_row() && h->text(QStringLiteral("hostelbedc")).startsWith(u'Y');
}

QString stay_page::free_text() const { return c_->free_text; }

// --- the page's tree --------------------------------------------------------------------------

// One grid of seven columns: the stay in columns 0-4 and the guest in 5-6 share its rows;
// the stay's inputs are made first, so the focus goes through the stay, then the guest.
// The room-type grid takes the rest of the page below both.
void stay_page::build()
{
    using namespace forms;
    // The stay's lines carry no positions of their own, so their order in the list is their row;
    // they must come first. The guest's lines name their row and column with at() and can be
    // appended behind them.
    std::vector<std::vector<page_item>> cells = stay_block();
    for (std::vector<page_item>& line : guest_block())
        cells.push_back(std::move(line));
    cells.push_back({widget([this](QWidget* parent) -> QWidget* {
                         rtypegrid_ = new s_reser_rtype1(*this, parent);
                         return rtypegrid_;
                     })
                         .at(9, 0)
                         .span(7)});
    // the hidden key inputs: the record's key (house and identity), whatever the number typed
    page_item house_keys = keys({QStringLiteral("org"), QStringLiteral("firm"), QStringLiteral("ident")}).key_tag(QStringLiteral("lkey"));
    // place() runs the makers, and with them the into() calls. What follows (the prompts, the tab
    // order, the wiring, the house mode) dereferences those pointers and so cannot move above this
    // call.
    page_builder(form_).place(*this, stack({std::move(house_keys), grid(std::move(cells))
                                                                       .column_stretch({0, 0, 1, 0, 0, 0, 2})
                                                                       .row_stretch({0, 0, 0, 0, 0, 0, 0, 0, 0, 1})
                                                                       .spacing(6, 4)})
                                         .margins(6, 6, 6, 6));
    find_prompts();
    // The parked dates are typed before their buttons are reached.
    QWidget::setTabOrder(c_->i_alt_depart, c_->i_button2);
    QWidget::setTabOrder(c_->i_button2, c_->i_button3);
    // Both buttons take a left and a right click: for the guest, choosing and making a new one;
    // for the contact the same, except that a left click with no contact entered also leads to the
    // new one.
    desk_api::guest_picker::wire(*c_->f_button_g1, [this] { guest_button_click(); }, [this] { guest_button_right_click(); });
    desk_api::guest_picker::wire(*c_->f_button_c, [this] { contact_button_click(); }, [this] { contact_button_right_click(); });
    fill_packages();
    apply_house_mode();
}

// Rows 0-8 of columns 0-4: number and path, type, arrival, departure, the parked dates,
// persons and beds, split and the free count, the gender groups, the allotment settings.
std::vector<std::vector<page_item>> stay_page::stay_block()
{
    using namespace forms;
    // This only describes the cells; no widget exists yet. into() keeps references to members of
    // the struct, which stay valid because c_ holds it on the heap, and the hooks read their
    // widgets through c_ when they run.
    controls& c = *c_;
    const auto f = [](const char* name) { return QString::fromLatin1(name); };
    // Before a path input takes the focus the form repairs a path pointer that left the
    // reservation.
    const auto when_path = [this] { pathcorrect(); };
    // The type pickers fill their cells and are as high as the row's text boxes (the
    // builder's code-picker sizing makes room for an icon beside the code).
    const auto text_high = [](QWidget* w) { static_cast<QComboBox*>(w)->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow); };
    // The click is passed as a member function pointer, so both arrow buttons share one maker: one
    // parks the stay, the other takes it back.
    const auto alt_button = [this, f](const char* name, QStyle::StandardPixmap icon, void (stay_page::*click)()) {
        return make<stay_button>(f(name)).then<stay_button>([this, icon, click](stay_button* b) {
            b->setIcon(style()->standardIcon(icon));
            connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        });
    };
    return {
        {label(f("reg")), text(f("reg")), make<path>(f("d_count")).span(2)},
        {label(f("regcode")),
         picker(f("regcode"))
             .into(c.i_regcode)
             .valid([this] {
                 // The hook can run for an input left unchanged. Without this test such a pass
                 // would create the records of the paths and their boards again for a type that
                 // did not change.
                 if (c_->i_regcode->newvalue)
                     regcode_valid();
             })
             .refreshed([this] {
                 // the type's visibility follows a type shown for the first time or changed
                 const QString shown = c_->i_regcode->value().text();
                 // Both marks are set before regcode_user runs, so a refresh set off from within
                 // it finds the type already handled. regcode_valid sets them too, which spares a
                 // second pass after a typed type. Mode R changes visibility but does not write
                 // the type's terms to the head.
                 if (!regcode_shown_ || shown != shown_regcode_) {
                     regcode_shown_ = true;
                     shown_regcode_ = shown;
                     regcode_user(QStringLiteral("R"));
                 }
             })
             .then(text_high),
         make<nelvdescript>(f("d_regcode")).span(2),
         picker(f("reduce_q"))
             .into(c.i_reduce_q)
             .valid([this] {
                 if (c_->i_reduce_q->newvalue)
                     reduce_q_valid();
             })
             .then([text_high](QWidget* w) {
                 text_high(w);
                 // Click focus takes the picker out of the tab order: the keyboard passes from the
                 // type on to the dates.
                 w->setFocusPolicy(Qt::ClickFocus);
             })},
        {label(f("arrival")), path_input<i_arrival>(f("arrival")).when(when_path).into(c.i_arrival),
         widget([](QWidget* parent) -> QWidget* { return new d_weekday1(parent); }).into(c.d_weekday1_), label(f("nights")),
         path_input<i_nights>(f("nights")).when(when_path).valid([this] { dates_changed(); }).into(c.i_nights)},
        {label(f("departure")), path_input<i_departure>(f("departure")).when(when_path).valid([this] { departure_in_reach(); }).into(c.i_departure),
         widget([](QWidget* parent) -> QWidget* { return new d_weekday2(parent); }).into(c.d_weekday2_), label(f("inquiry")),
         text(f("inquiry"))},
        // the parked stay of a type that parks stays
        {space(0), row(QString(), {alt_button("i_button2", QStyle::SP_ArrowRight, &stay_page::alt_park).into(c.i_button2),
                                   text(f("alt_arrive")).into(c.i_alt_arrive), text(f("alt_depart")).into(c.i_alt_depart),
                                   alt_button("i_button3", QStyle::SP_ArrowLeft, &stay_page::alt_take_back).into(c.i_button3)})
                       .span(4)},
        {label(f("number")),
         path_count(f("number"),
                    [this] {
                        // stepping() gives the signed number of spin steps, or zero for a typed
                        // number. Steps move the beds by the same count at once; a typed number
                        // moves them by its difference to the remembered one.
                        if (const int steps = c_->i_number->stepping())
                            number_step(steps);
                        else
                            number_valid();
                        // The hook does not refuse a number; path_count allows that by returning
                        // false, which the groups' beds make use of.
                        return true;
                    })
             .when([this] {
                 pathcorrect();
                 // Remembers the number as the focus comes in. number_valid measures a typed
                 // change from here, so without it the beds would move by the wrong difference.
                 c_->i_number->uservalue = c_->i_number->value().number();
             })
             .into(c.i_number),
         space(0), label(f("beds")), path_count(f("beds")).valid([this] { refresh_free(); }).into(c.i_beds)},
        {label(f("split")), check(f("split")).in(k_path).valid([this] { split_changed(); }).refreshed([this] { split_user(); }).into(c.i_split),
         space(0), label(f("free")), make<hooked<shown>>(f("d_free")).into(c.d_free).then([this](QWidget* w) {
             auto* d = static_cast<hooked<shown>*>(w);
             d->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
             // A refresh of the controls, the page's or the form's, goes on to the room-type
            // grid, which counts the same window per type.
            d->on_refreshed = [this] {
                // The local keeps the hint alive for the whole count below; it ends with this
                // function.
                const auto hint = types_hint(freebeds(), rtypegrid_);
                refresh_free();
            };
         })},
        {groups_line().span(5)},
        {allotment_line().span(5)},
    };
}

// The gender groups side by side, each its prompt over its persons and its beds.
page_item stay_page::groups_line()
{
    using namespace forms;
    std::vector<page_item> groups;
    // `g` counts from 0 for the arrays while the field names count from 1, and the hooks capture
    // it by value, since the loop is long over when they run.
    for (int g = 0; g < 6; ++g) {
        const QString n = QString::number(g + 1);
        page_item persons = path_count(QStringLiteral("n") + n,
                                       [this, g] {
                                           // The same split as at the total: spin steps and typed
                                           // numbers take different ways, but both end in
                                           // number_user, which brings the totals into line.
                                           if (const int steps = c_->i_n[g]->stepping())
                                               group_step(g, steps);
                                           else
                                               group_valid(g);
                                           return true;
                                       })
                                .when([this, g] {
                                    pathcorrect();
                                    // The persons before the change. They also decide whether the
                                    // group's beds follow: beds equal to this number move along,
                                    // others stay.
                                    c_->i_n[g]->uservalue = c_->i_n[g]->value().number();
                                })
                                .into(c_->i_n[g]);
        // group_beds_fit may refuse the new figure; beds_user belongs to the confirmation and then
        // recalculates the beds of the path or of group 1.
        page_item beds = path_count(QStringLiteral("b") + n, [this] { return group_beds_fit(); }).valid([this] { beds_user(); }).into(c_->i_b[g]);
        groups.push_back(stack({label(QStringLiteral("n") + n), std::move(persons), std::move(beds)}));
    }
    return row(QString(), std::move(groups));
}

// The weekday locks and the release of an allotment.
page_item stay_page::allotment_line()
{
    using namespace forms;
    std::vector<page_item> items{label(QStringLiteral("dowlock"))};
    for (int d = 0; d < 7; ++d) {
        const QString n = QString::number(d + 1);
        items.push_back(label(QStringLiteral("dow") + n));
        // Seven boxes share the one text field dowlock, so none is bound to a field. The refresh
        // hook reads the box's own character and dowlock_changed writes it back.
        items.push_back(check(QStringLiteral("dow") + n)
                            .unbound()
                            .valid([this, d] { dowlock_changed(d, c_->i_dow[d]->isChecked()); })
                            .refreshed([this, d] {
                                // the bit of the path's dowlock
                                db::cursor* p = form_.session().find(k_path);
                                // With no current path the text is empty, at_pos gives blanks and
                                // the boxes come out unchecked.
                                const QString bits = p && p->on_row() ? p->text(QStringLiteral("dowlock")) : QString();
                                const QChar b = at_pos(bits, d + 1);
                                // Reading accepts 1, Y and y as locked, while dowlock_changed
                                // writes 1 or a blank.
                                c_->i_dow[d]->setChecked(b == u'1' || b == u'Y' || b == u'y');
                            })
                            .into(c_->i_dow[d])
                            .then([](QWidget* w) { w->setFocusPolicy(Qt::ClickFocus); }));
    }
    items.push_back(label(QStringLiteral("qdays")));
    items.push_back(path_count(QStringLiteral("qdays")).into(c_->i_qdays));
    items.push_back(path_count(QStringLiteral("qhours")).top(23).into(c_->i_qhours));
    items.push_back(stretch());
    return row(QString(), std::move(items));
}

// Rows 0-8 of columns 5-6: the reservation guest with its button, names, contact, address
// and guest code; the packages of the reservation and of the path.
std::vector<std::vector<page_item>> stay_page::guest_block()
{
    using namespace forms;
    controls& c = *c_;
    const auto f = [](const char* name) { return QString::fromLatin1(name); };
    // a list of the page's own entries, bound as a plain input
    const auto list = [](const QString& field) {
        return forms::text(field).as([](const QString& name, QWidget* parent) -> QWidget* { return new pick_list(name, parent, QString()); });
    };
    const auto display = [](const QString& name, nelvdescript*& out) { return make<shown>(name).into(out); };
    return {
        {label(f("guest_r")).at(0, 5),
         row(QString(), {text(f("guest_r"))
                             .as([this](const QString& name, QWidget* parent) -> QWidget* { return new guest_box(name, parent, *this); })
                             .valid([this] { guest_valid(); })
                             .refreshed([this] {
                                 // The number shown becomes the one guest_valid compares with, so
                                 // moving to another reservation does not count as a change of
                                 // guest. It is kept trimmed because guest_valid trims its side
                                 // too.
                                 c_->guest_comment = c_->i_guest_r->value().text().trimmed();
                                 refresh_guest();
                             })
                             .into(c.i_guest_r),
                         picker_button("f_button_g1", c.f_button_g1)})},
        {display(f("d_name2"), c.d_name2).at(1, 6)},
        {row(QString(), {display(f("d_name3"), c.d_name3), list(f("guest_rco")).valid([this] { guest_rco_valid(); }).into(c.i_guest_rco),
                         picker_button("f_button_c", c.f_button_c)})
             .at(2, 6)},
        {display(f("d_street"), c.d_street).at(3, 6)},
        {display(f("d_zip_city"), c.d_zip_city).at(4, 6)},
        {display(f("d_guestcode"), c.d_guestcode).at(5, 6)},
        {label(f("inclusive")).at(6, 5),
         row(QString(), {list(f("inclusive")).when([this] { fill_packages(); }).valid([this] { inclusive_valid(); }).into(c.i_inclusive).stretch(1),
                         text(f("incprice")).into(c.i_incprice), text(f("incpricec")).into(c.i_incpricec)})},
        {label(f("incdes")).at(7, 5), text(f("incdes")).into(c.i_incdes)},
        {label(f("incl")).at(8, 5),
         row(QString(), {list(f("incl")).in(k_path).when([this] { fill_packages(); }).valid([this] { incl_valid(); }).into(c.i_incl),
                         make<hooked<shown>>(f("d_incl")).into(c.d_incl).stretch(1).then([this](QWidget* w) {
                             // Whenever d_incl is refreshed, its text is looked up again from the
                             // path's package; incl_valid relies on this and just refreshes the
                             // field.
                             static_cast<hooked<shown>*>(w)->on_refreshed = [this] { show_path_package(); };
                         })})},
    };
}

// The prompts whose visibility and texts the page sets.
void stay_page::find_prompts()
{
    controls& c = *c_;
    // Only direct children are searched, so a prompt of the same name inside a nested widget
    // cannot be taken by mistake. The names are those given to label() in the blocks; a renamed
    // label gives null here.
    const auto prompt = [this](const QString& name) { return findChild<nelvprompt*>(name, Qt::FindDirectChildrenOnly); };
    c.p_beds = prompt(QStringLiteral("beds"));
    c.p_split = prompt(QStringLiteral("split"));
    c.p_dowlock = prompt(QStringLiteral("dowlock"));
    c.p_qdays = prompt(QStringLiteral("qdays"));
    for (int g = 0; g < 6; ++g) {
        // The next statement uses the pointer untested: groups_line has to go on making a label
        // for each of n1 to n6.
        c.p_n[g] = prompt(QStringLiteral("n%1").arg(g + 1));
        // a group's prompt rules its beds too
        c.p_n[g]->secondprops = QStringLiteral("i_b%1").arg(g + 1);
    }
    for (int d = 0; d < 7; ++d)
        c.p_dow[d] = prompt(QStringLiteral("dow%1").arg(d + 1));
}

// --- house mode -------------------------------------------------------------------------

void stay_page::apply_house_mode()
{
    controls& c = *c_;
    // The beds caption of the house's variant.
    const QChar variant = housetype(1);
    // The variant letter is appended to the label's key: variant A looks for "bedsA". A blank
    // variant, or one without such a label, leaves the caption the builder set.
    if (variant != u' ' && form_.nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("beds") + variant))
        c.p_beds->set_prompt_text(form_.nelv1.label());
    // The flags say which inputs stay closed when the form is edited. split_user sets those of the
    // number and the beds again for the current path, with the same conditions plus the split, so
    // a change here has to be made there too.
    c.i_beds->disabled = whole_rooms() || mode_k();
    c.i_number->disabled = mode_k();
    // In mode K group 1 is calculated by number_user and beds_user as what the other groups leave
    // over, so it is not open to typing. The groups 2 to 6 are closed only where hostelbedc holds
    // as well.
    c.i_n[0]->disabled = mode_k();
    c.i_b[0]->disabled = mode_k();
    for (int g = 1; g < 6; ++g) {
        c.i_n[g]->disabled = mode_k() && hostelbedc();
        c.i_b[g]->disabled = mode_k() && hostelbedc();
    }
    // Place 3 of the house type set to N takes the split away, box and prompt together.
    const bool no_split = housetype(3) == u'N';
    c.i_split->setVisible(!no_split);
    c.p_split->setVisible(!no_split);
}

// --- persons and beds ---------------------------------------------------------------------

namespace {

// A spin step carried to coupled beds: up while below 999 and never above 998, down while
// above 0 and never below 0.
decimal carried(decimal beds, int steps, const decimal& step)
{
    // The cap applies to the result, not to the start: 997 and three steps up give 998, while 999
    // is not below the limit and stays 999. Going down, 1 and three steps give 0. `steps` is
    // negative on the way down, so both branches add. Zero steps leave the beds as they were.
    if (steps > 0 && beds < decimal(999))
        beds = std::min(beds + step * decimal(steps), decimal(998));
    else if (steps < 0 && beds > decimal(0))
        beds = std::max(beds + step * decimal(steps), decimal(0));
    return beds;
}

void put(forms::form_control& c, const decimal& v)
{
    // Setting the input alone would not reach the row, and the sums below read the row through
    // num(). Both are therefore done together, so the screen and the path agree before the next
    // calculation.
    c.set_value(xbase::value(v));
    c.write_source();
}

}  // namespace

void stay_page::number_step(int steps)
{
    controls& c = *c_;
    // Where beds are coupled they take the same steps as the persons, and the free count follows
    // because it asks for the beds.
    if (coupled()) {
        put(*c.i_beds, carried(c.i_beds->value().number(), steps, decimal(1)));
        refresh_free();
    }
    // The base moves on with the step. If the number goes from 2 to 3, the beds have followed
    // already; were the base still 2, number_valid would add the same person's bed once more on
    // leaving the input.
    c.i_number->uservalue = c.i_number->value().number();
}

void stay_page::number_valid()
{
    controls& c = *c_;
    const decimal now = c.i_number->value().number();
    if (coupled() && now != c.i_number->uservalue) {
        // The beds move by the difference and keep their distance to the persons: from 2 persons
        // and 3 beds, typing 5 gives 3 + 5 - 2 = 6 beds. A large drop stops at 0.
        put(*c.i_beds, std::max(decimal(0), c.i_beds->value().number() + now - c.i_number->uservalue));
        refresh_free();
        // Moves the base on, so a second confirmation of the same number finds no difference and
        // leaves the beds alone.
        c.i_number->uservalue = now;
    }
    board_after_persons();
}

void stay_page::group_step(int g, int steps)
{
    controls& c = *c_;
    // The group's beds follow only while they equal the persons before the step, so beds set apart
    // by hand are kept: with 2 persons and 2 beds a step up gives 3 beds, with 2 persons and 1 bed
    // the bed count stays 1. The comparison needs the old base, which is why that is moved on
    // last.
    if (coupled() && c.i_b[g]->value().number() == c.i_n[g]->uservalue)
        put(*c.i_b[g], carried(c.i_b[g]->value().number(), steps, decimal(1)));
    number_user();
    c.i_n[g]->uservalue = c.i_n[g]->value().number();
}

void stay_page::group_valid(int g)
{
    controls& c = *c_;
    const decimal now = c.i_n[g]->value().number();
    const decimal before = c.i_n[g]->uservalue;
    // The typed counterpart of the step: with 2 persons and 2 beds before, typing 4 gives 4 beds,
    // while a group with other than 2 beds keeps them.
    if (coupled() && now != before && c.i_b[g]->value().number() == before)
        put(*c.i_b[g], std::max(decimal(0), c.i_b[g]->value().number() + now - before));
    number_user();
    c.i_n[g]->uservalue = now;
}

void stay_page::number_user()
{
    controls& c = *c_;
    db::cursor& p = paths();
    if (p.logical(QStringLiteral("split")) && mode_k()) {
        // Here the total is given and group 1 takes the remainder: 10 persons with 3 in group 2
        // and 2 in group 3 leave 5 for group 1. The total itself does not change, so the board is
        // not created again.
        decimal rest = num(p, QStringLiteral("number"));
        for (int g = 2; g <= 6; ++g)
            rest -= num(p, QStringLiteral("n%1").arg(g));
        put(*c.i_n[0], rest);
        beds_user();
        return;
    }
    // Otherwise the groups rule the total: 2 in group 1 and 1 in group 2 write 3 to the number.
    // The groups are read from the path row, so an input must have been written before this runs.
    decimal sum;
    for (int g = 1; g <= 6; ++g)
        sum += num(p, QStringLiteral("n%1").arg(g));
    put(*c.i_number, sum);
    beds_user();
    board_after_persons();
}

void stay_page::beds_user()
{
    controls& c = *c_;
    db::cursor& p = paths();
    if (p.logical(QStringLiteral("split")) && mode_k()) {
        // Where the total is given, the first group's beds are worked out from the path row, as
        // its persons are in number_user.
        put(*c.i_b[0], group1_beds(p));
    } else {
        // bfill counts towards the beds beside the groups: a bfill of 1 with 2 and 1 beds in two
        // groups writes 4. split_changed subtracts the same bfill when it fills group 1, so the
        // two must stay in step.
        decimal sum = num(p, QStringLiteral("bfill"));
        for (int g = 1; g <= 6; ++g)
            sum += num(p, QStringLiteral("b%1").arg(g));
        put(*c.i_beds, sum);
        refresh_free();
    }
    // Runs after either branch, once the path row holds the new beds.
    hq().roomstatus();
}

bool stay_page::group_beds_fit()
{
    db::cursor& p = paths();
    // Only a split path in mode K can fail here. A group 1 that would end below zero means the
    // other groups have taken more beds than the path has; the user is told and the new figure is
    // refused.
    if (!p.logical(QStringLiteral("split")) || !mode_k() || group1_beds(p) >= 0)
        return true;
    forms::messages::tell(form_.nelv1, QStringLiteral("msgbox291"), forms::notice_icon::warning, &form_);
    return false;
}

void stay_page::board_after_persons()
{
    // Board records are written in edit mode only, so that looking through reservations changes
    // none.
    if (editing())
        hq().boardcreate(QStringLiteral("G"));
}

void stay_page::split_user()
{
    controls& c = *c_;
    // Runs on refreshes too, where there may be no current path; that counts as not split and
    // hides the groups.
    db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
    const bool split = p && p->on_row() && p->logical(QStringLiteral("split"));
    const bool edit = editing();
    // With a split the totals come from the groups, or are given in mode K, so they are closed.
    // The flags are set in either mode, but the enabled state is touched only while editing: a
    // refresh in show mode must not open an input.
    c.i_number->disabled = split || mode_k();
    c.i_beds->disabled = split || whole_rooms() || mode_k();
    if (edit) {
        c.i_number->setEnabled(!c.i_number->disabled);
        c.i_beds->setEnabled(!c.i_beds->disabled);
    }
    for (int g = 0; g < 6; ++g) {
        // An input with its own invisible flag stays hidden even when the path is split.
        c.i_n[g]->setVisible(split && !c.i_n[g]->invisible);
        c.i_b[g]->setVisible(split && !c.i_b[g]->invisible);
        c.p_n[g]->setVisible(split);
    }
}

void stay_page::split_changed()
{
    controls& c = *c_;
    db::cursor& p = paths();
    const bool on = c.i_split->isChecked();
    // Written to the row before split_user runs, because that reads the split from the row and not
    // from the box.
    p.replace(QStringLiteral("split"), xbase::value(on));
    if (on) {
        if (!hostelbedc()) {
            // Everyone starts in group 1, and its beds leave out bfill: 5 beds with a bfill of 1
            // put 4 into the group, which beds_user adds up to 5 again. Where hostelbedc holds,
            // the groups are left as the path has them.
            put(*c.i_n[0], num(p, QStringLiteral("number")));
            put(*c.i_b[0], num(p, QStringLiteral("beds")) - num(p, QStringLiteral("bfill")));
        }
        split_user();
    } else {
        split_user();
        if (!hostelbedc())
            for (int g = 0; g < 6; ++g) {
                // Emptying the groups goes through put and not through number_user, which would
                // add them up and write 0 to the total; the number and beds of the path are thus
                // not written here.
                put(*c.i_n[g], decimal(0));
                put(*c.i_b[g], decimal(0));
            }
    }
}

// --- dates ----------------------------------------------------------------------------------

// A stay typed as dates begins and ends at the house's times, shown as soon as typed.
void stay_page::stay_times()
{
    // The edit test stands first, so outside edit mode take_house_times is not called and no times
    // are written while browsing. Its answer decides whether the two inputs need showing again.
    if (!editing() || !take_house_times(house(), paths()))
        return;
    c_->i_arrival->refresh();
    c_->i_departure->refresh();
}

void stay_page::dates_changed()
{
    controls& c = *c_;
    // The house times go in before anything is counted or created from the dates.
    stay_times();
    if (i_nights::date_of(c.i_arrival->value()).empty()) {
        // No arrival: no departure and no nights.
        c.i_departure->set_value(xbase::value(xbase::datetime()));
        c.i_departure->write_source();
        // The nights have to be zero before the free count below, which takes them from this input
        // and shows nothing for a stay of no nights.
        put(*c.i_nights, decimal(0));
        c.d_weekday1_->refresh();
        c.d_weekday2_->refresh();
    }
    refresh_free();
    refresh_rtypegrid();
    if (editing()) {
        // The board records are brought in line with the new dates first, then the boards are
        // created on them; regcode_valid and incl_valid keep the same order.
        hq().boardrecords();
        hq().boardcreate();
    }
}

void stay_page::departure_in_reach()
{
    controls& c = *c_;
    const xbase::value departure = c.i_departure->value();
    const xbase::date to = i_nights::date_of(departure);
    const xbase::date from = i_nights::date_of(c.i_arrival->value());
    // Up to 999 nights pass, as does a departure before the arrival, which is not judged here. An
    // empty date on either side ends the check too.
    if (to.empty() || from.empty() || to - from <= 999)
        return;
    const xbase::datetime old = departure.is_datetime() ? departure.as_datetime() : xbase::datetime();
    // A stay too long falls back to the arrival's day but keeps the departure's time: 1000 nights
    // ending at 11:00 become a departure at 11:00 on the arrival day. A departure without a time
    // gets zero seconds added.
    c.i_departure->set_value(xbase::value(xbase::datetime::from_parts(from).add_seconds(old.empty() ? 0 : old.seconds_of_day())));
    c.i_departure->write_source();
}

void stay_page::alt_park()
{
    controls& c = *c_;
    db::cursor& h = head();
    db::cursor& p = paths();
    // The path's dates must be copied to the head before the path is emptied below, or they would
    // be lost. Only the days are parked, not the times.
    h.replace(QStringLiteral("alt_arrive"), xbase::value(p.day(QStringLiteral("arrival"))));
    h.replace(QStringLiteral("alt_depart"), xbase::value(p.day(QStringLiteral("departure"))));
    p.replace(QStringLiteral("arrival"), xbase::value(xbase::datetime()));
    p.replace(QStringLiteral("departure"), xbase::value(xbase::datetime()));
    // The rows were written directly, past the inputs, so the four date inputs have to read them
    // again.
    for (forms::form_control* f : std::initializer_list<forms::form_control*>{c.i_alt_arrive, c.i_alt_depart, c.i_arrival, c.i_departure})
        f->refresh();
    departure_in_reach();
    // Leaves the departure as if it had been typed, so what hangs on leaving that input happens
    // for the new dates as well.
    c.i_departure->lost_focus();
}

void stay_page::alt_take_back()
{
    controls& c = *c_;
    db::cursor& h = head();
    db::cursor& p = paths();
    // The reverse of alt_park in the same order: copy first, then empty the parked dates. The
    // dates the path had are overwritten, and the parked days come back without a time of their
    // own.
    p.replace(QStringLiteral("arrival"), xbase::value(xbase::datetime::from_parts(h.day(QStringLiteral("alt_arrive")))));
    p.replace(QStringLiteral("departure"), xbase::value(xbase::datetime::from_parts(h.day(QStringLiteral("alt_depart")))));
    h.replace(QStringLiteral("alt_arrive"), xbase::value(xbase::date()));
    h.replace(QStringLiteral("alt_depart"), xbase::value(xbase::date()));
    for (forms::form_control* f : std::initializer_list<forms::form_control*>{c.i_alt_arrive, c.i_alt_depart, c.i_arrival, c.i_departure})
        f->refresh();
    departure_in_reach();
    c.i_departure->lost_focus();
}

// --- reservation type -----------------------------------------------------------------------

void stay_page::regcode_user(const QString& mode, bool edit_forced)
{
    controls& c = *c_;
    db::cursor& h = head();
    const QString type = c.i_regcode->value().text();
    // Mode V is a type just taken and writes its terms to the head; another mode, such as R, only
    // sets what is visible. Even V writes only in edit mode, unless the caller forces it.
    const bool edit = edit_forced || editing();
    const engines::reservation::reser_type_flags t = engines::reservation::reser_type_flags::of(form_.nelv1, type);
    // A type that is not found leaves both false, so the parked dates and the reduce_q picker are
    // hidden.
    bool alt = false, reduce = false;
    if (t.found) {
        const QString& ctl = t.control;
        if (mode == u"V" && edit) {
            // A blank in place 45 of the type's control text leaves the head's receipt as it was.
            if (at_pos(ctl, 45) != u' ')
                h.replace(QStringLiteral("receipt"), xbase::value(QString(at_pos(ctl, 45))));
            // A confirmation already marked Y is left alone, date included. Otherwise place 10
            // decides: Y sets N and, if no date stands there, one confd days from today, so a
            // confd of 7 gives a week; anything else clears both mark and date.
            if (h.text(QStringLiteral("st_conf")) != u"Y") {
                if (at_pos(ctl, 10) == u'Y') {
                    h.replace(QStringLiteral("st_conf"), xbase::value(QStringLiteral("N")));
                    if (h.day(QStringLiteral("st_confd")).empty())
                        // The system date, not the hotel day.
                        h.replace(QStringLiteral("st_confd"),
                                  xbase::value(os::clock::today().add_days(house().number(QStringLiteral("confd")).to_int())));
                } else {
                    h.replace(QStringLiteral("st_conf"), xbase::value(QStringLiteral(" ")));
                    h.replace(QStringLiteral("st_confd"), xbase::value(xbase::date()));
                }
                hq().dates(QStringLiteral("05"));
            }
        }
        // Place 1 set to 2 shows the parked stay with its two buttons.
        alt = at_pos(ctl, 1) == u'2';
        reduce = t.store == u"Y" && !t.allotment;
    }
    const bool allotment = t.allotment;
    c.i_alt_arrive->setVisible(alt);
    c.i_alt_depart->setVisible(alt);
    c.i_button2->setVisible(alt);
    c.i_button3->setVisible(alt);
    c.i_reduce_q->setVisible(reduce);
    for (int d = 0; d < 7; ++d) {
        c.i_dow[d]->setVisible(allotment);
        c.p_dow[d]->setVisible(allotment);
    }
    c.p_dowlock->setVisible(allotment);
    c.p_qdays->setVisible(allotment);
    c.i_qdays->setVisible(allotment);
    c.i_qhours->setVisible(allotment);
    c.d_guestcode->setVisible(!allotment);
    c.d_zip_city->setVisible(!allotment);
    // As with the terms above, only a taken type writes to the head here; a refresh just shows.
    if (mode == u"V" && edit)
        t.put(h);
    hq().color(QString());
    hq().term_dates();
}

void stay_page::regcode_valid()
{
    // The head takes the new type first, since the recalculation and the counts below work on the
    // rows. The two marks then tell the refresh hook that this type has been handled.
    head().replace(QStringLiteral("regcode"), c_->i_regcode->value());
    shown_regcode_ = c_->i_regcode->value().text();
    regcode_shown_ = true;
    regcode_user(QStringLiteral("V"));
    // The change touches each path of the reservation, so the steps go through allpath: resdcreate
    // before the counts are refreshed, the board records after, and the boards last.
    hq().allpath({&f_hq::resdcreate});
    refresh_free();
    refresh_rtypegrid();
    hq().allpath({&f_hq::boardrecords, f_hq::path_step::boardcreate()});
}

void stay_page::reduce_q_valid()
{
    // stay_request reads reduce_q from the head, so it has to be written before the two counts.
    head().replace(QStringLiteral("reduce_q"), c_->i_reduce_q->value());
    refresh_free();
    refresh_rtypegrid();
}

void stay_page::dowlock_changed(int bit, bool on)
{
    db::cursor& p = paths();
    // Padding to seven characters makes the index 0 to 6 valid for a short or empty text. Locking
    // bit 2 of "1" gives "1 1" followed by four blanks; the other days keep their characters.
    QString bits = p.text(QStringLiteral("dowlock")).leftJustified(7, u' ');
    bits[bit] = on ? u'1' : u' ';
    p.replace(QStringLiteral("dowlock"), xbase::value(bits));
}

// --- free count -------------------------------------------------------------------------------

void stay_page::stay_request(f_freebeds& fb, int nights) const
{
    const db::cursor& h = head();
    const db::cursor& p = paths();
    // Fills the request from the head and path rows, apart from the beds, which refresh_free sets
    // itself. The identity and the position name the stay the question is about. Values still only
    // in an input are not seen.
    fb.i_nights = nights;
    fb.i_arrival = p.day(QStringLiteral("arrival"));
    fb.i_org = h.text(QStringLiteral("org"));
    fb.i_firm = h.text(QStringLiteral("firm"));
    fb.i_ident = h.text(QStringLiteral("ident"));
    fb.i_position = int(p.number(QStringLiteral("position")).to_int());
    fb.i_quota = h.text(QStringLiteral("quota"));
    fb.i_reduce_q = h.text(QStringLiteral("reduce_q"));
    fb.i_guest_r = h.text(QStringLiteral("guest_r"));
}

void stay_page::refresh_free()
{
    controls& c = *c_;
    // Cleared first, so an early way out shows an empty field and not the count of the stay
    // before.
    c.free_text.clear();
    static constexpr QPalette::ColorGroup colour_groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    auto show = [&] {
        c.d_free->set_value(xbase::value(c.free_text));
        // The colour set before, in every group, stays: a palette set again resolves it
        // against the inherited one only to find nothing changed.
        const QColor colour = c.free_color.isValid() ? c.free_color : palette().color(QPalette::Text);
        const QPalette& now = c.d_free->palette();
        const bool same = std::all_of(std::begin(colour_groups), std::end(colour_groups), [&](QPalette::ColorGroup g) {
            return now.isBrushSet(g, QPalette::Text) && now.color(g, QPalette::Text) == colour;
        });
        if (same)
            return;
        QPalette pal = now;
        pal.setColor(QPalette::Text, colour);
        c.d_free->setPalette(pal);
    };
    db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
    db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
    db::cursor* firm = form_.session().find(QStringLiteral("s_firm"));
    const int nights = int(c.i_nights->value().number().to_int());
    // No count is made without the room check, without current rows, or for a stay of no nights or
    // more than the house's showf_b: with a showf_b of 30, a stay of 31 nights shows nothing. The
    // pointers are tested before on_row() is asked of them.
    if (noroomcheck() || !h || !p || !firm || !h->on_row() || !p->on_row() || !firm->on_row() || nights <= 0
        || nights > firm->number(QStringLiteral("showf_b")).to_int()) {
        show();
        return;
    }
    f_freebeds& fb = freebeds();
    stay_request(fb, nights);
    // The beds asked for come from the input, less the path's sparebeds: 4 beds with 1 spare ask
    // for 3. A reservation whose store is not Y asks for none.
    fb.i_beds = h->text(QStringLiteral("store")) != u"Y"
                    ? decimal(0)
                    : c.i_beds->value().number() - p->number(QStringLiteral("sparebeds"));
    fb.calculate();
    // No answer, or its one empty element (a one-night stay answers with one figure).
    if (fb.o_free_array.empty() || (fb.o_free_array.size() == 1 && !fb.o_free_array[0].is_numeric())) {
        show();
        return;
    }
    // The stay is only as free as its tightest element: figures of 5, 2 and 4 show 2.
    decimal least = f_freebeds::figure(fb.o_free_array[0]);
    for (const auto& v : fb.o_free_array)
        least = std::min(least, f_freebeds::figure(v));
    // Whole figures are shown without decimals, others with one.
    const bool whole = least.round(0) == least;
    auto shown = [](const decimal& d, bool w) { return QString::number(d.to_double(), 'f', w ? 0 : 1); };
    if (!fb.o_quota || h->text(QStringLiteral("quota")) == u"0") {
        // Padded to 5 characters for a whole figure and 7 for one with a decimal, so 2 gives four
        // blanks and "2", and 2.5 gives four blanks and "2.5". Below zero it is red, otherwise
        // blue.
        c.free_text = shown(least, whole).rightJustified(whole ? 5 : 7, u' ');
        c.free_color = least < decimal(0) ? QColor(255, 0, 0) : QColor(0, 0, 255);
    } else {
        decimal open = f_freebeds::figure(fb.o_quota_array.empty() ? xbase::value() : fb.o_quota_array[0]);
        for (const auto& v : fb.o_quota_array)
            open = std::min(open, f_freebeds::figure(v));
        // With a quota both minima stand side by side: free figures 5, 2, 4 and quota figures 3, 1
        // show "2/1". The invalid colour sets the field back to the ordinary text colour.
        c.free_text = shown(least, whole) + u'/' + shown(open, open.round(0) == open);
        c.free_color = QColor();
    }
    show();
}

// The grid pointer is null until build() has run the grid's maker, so a refresh that comes earlier
// passes it by.
void stay_page::refresh_rtypegrid()
{
    // As the form's refresh leaves it: a form worked on hidden (the pool's, typed into by
    // code) fills the grid once as it shows, not at each of the type, guest and dates.
    if (rtypegrid_)
        form_.refresh_grid(*rtypegrid_);
}

void stay_page::start_page()
{
    // The grid is started before the refresh, which asks it for its number of types.
    rtypegrid_->start();
    refresh_page();
}

void stay_page::refresh_page()
{
    // The controls' lookups and both counts read the files dozens of times: under one read
    // transaction they are locked and checked once.
    const db::read_transaction reading(form_.session());
    // Spans both counts: the one set off by d_free inside refresh_controls, then the grid's. The
    // grid has to come second, since the hint promises that the types are counted after the total.
    const auto hint = types_hint(freebeds(), rtypegrid_);
    forms::refresh_controls(this);
    refresh_rtypegrid();
}

// --- guest --------------------------------------------------------------------------------------

namespace {

// The guest file of the house: its orgc and firmc.
framework::house_key guest_file(const db::cursor& firm) { return framework::house_key::of_row(firm, "orgc", "firmc"); }

}  // namespace

void stay_page::refresh_guest()
{
    controls& c = *c_;
    db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
    db::cursor* firm = form_.session().find(QStringLiteral("s_firm"));
    db::cursor* guest = form_.session().find(QStringLiteral("s_guest"));
    // These stay empty when there is no reservation, house or guest, which clears the lines of the
    // guest shown before.
    QString name2, name3, street, zip_city, guestcode;
    const bool has_head = h && h->on_row();
    if (has_head && firm && guest && firm->on_row() && !h->text(QStringLiteral("guest_r")).trimmed().isEmpty()) {
        // The key of the house's guest file followed by the guest number, as the lkey order
        // expects it. The house is part of it because the same number may exist in another guest
        // file.
        const QString key = guest_file(*firm).key() + h->text(QStringLiteral("guest_r"));
        // Unsaved guest rows of this session are read by the seek, never kept.
        const unsigned long long stamp = guest->has_pending() ? 0 : db::data_stamp(form_.session(), *guest);
        const unsigned long long config = form_.nelv1.config_state();
        const QString& language = framework::g().inst.g_language;
        std::vector<controls::guest_lines>& kept_lines = c.guests_kept;
        // One difference in the guest file, the configuration or the language drops the whole
        // list, since each kept line may depend on it. A zero state does so too, so lines read
        // under it serve one call only.
        if (stamp == 0 || config == 0 || c.guests_stamp != stamp || c.guests_config != config || c.guests_language != language) {
            kept_lines.clear();
            c.guests_stamp = stamp;
            c.guests_config = config;
            c.guests_language = language;
        }
        auto at = std::find_if(kept_lines.begin(), kept_lines.end(), [&](const controls::guest_lines& l) { return l.key == key; });
        if (at == kept_lines.end()) {
            controls::guest_lines read;
            read.key = key;
            db::order_guard keep(guest, QStringLiteral("lkey"));
            guest->set_order(QStringLiteral("lkey"));
            if (guest->seek(key, db::seek_mode::exact)) {
                read.found = true;
                read.name2 = guest->text(QStringLiteral("name1")).trimmed();
                // The first line shows name1 and falls back to name2 when that is empty.
                if (read.name2.isEmpty())
                    read.name2 = guest->text(QStringLiteral("name2")).trimmed();
                read.name3 = guest->text(QStringLiteral("name3")).trimmed();
                read.street = guest->text(QStringLiteral("street")).trimmed();
                read.zip_city =
                    (guest->text(QStringLiteral("zip")).trimmed() + u' ' + guest->text(QStringLiteral("city")).trimmed()).trimmed();
                read.guestcode =
                    form_.nelv1.code_descript(QStringLiteral("guestcode"), xbase::value(guest->text(QStringLiteral("guestcode")))).trimmed();
            }
            // The lookups above may move the configuration's state: what they read is of the
            // state after them, the lines kept before it are not.
            c.guests_config = form_.nelv1.config_state();
            if (c.guests_config != config)
                kept_lines.clear();
            if (kept_lines.size() >= controls::guests_kept_most)
                kept_lines.pop_back();
            // Clearing or popping made the earlier iterator invalid, so `at` is taken anew from
            // the insertion. A guest not found is inserted as well.
            at = kept_lines.insert(kept_lines.begin(), std::move(read));
        }
        const controls::guest_lines& kept = *at;
        if (kept.found) {
            name2 = kept.name2;
            name3 = kept.name3;
            street = kept.street;
            zip_city = kept.zip_city;
            guestcode = kept.guestcode;
        }
    }
    // Without a name3, or without a guest at all, the reservation's own match1 stands in this
    // line.
    if (name3.isEmpty() && has_head)
        name3 = h->text(QStringLiteral("match1")).trimmed();
    c.d_name2->set_value(xbase::value(name2));
    c.d_name3->set_value(xbase::value(name3));
    c.d_street->set_value(xbase::value(street));
    c.d_zip_city->set_value(xbase::value(zip_city));
    c.d_guestcode->set_value(xbase::value(guestcode));
    // Comes last because the contact list works with d_name3, which must already hold this guest's
    // text.
    fill_contacts();
}

void stay_page::fill_contacts()
{
    controls& c = *c_;
    db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
    // Taken from the row before the list is filled, as the base guest_rco_valid compares with;
    // empty without a reservation.
    c.contact_before = h && h->on_row() ? h->text(QStringLiteral("guest_rco")) : QString();
    reservation::fill_contacts(form_.session(), {QStringLiteral("guest_r"), QStringLiteral("guest_rco"), false}, *c.i_guest_rco, *c.d_name3,
                               *c.f_button_c);
}

void stay_page::guest_button_click() { desk_api::guest_picker::open(*c_->f_button_g1, form_, QStringLiteral("i_guest_r")); }

void stay_page::guest_button_right_click() { desk_api::guest_picker::open_new(*c_->f_button_g1, form_, QStringLiteral("i_guest_r")); }

void stay_page::contact_button_click()
{
    // With no contact entered there is nothing to open, so the click leads on to making a new one.
    if (c_->i_guest_rco->value().text().trimmed().isEmpty())
        contact_button_right_click();
    else
        desk_api::guest_picker::open(*c_->f_button_c, form_, QStringLiteral("i_guest_rco"));
}

// A new contact of the reservation guest: made from the guest in the guest form, handed back
// by its take-over, which takes only a guest whose master is the reservation guest.
void stay_page::contact_button_right_click()
{
    // When the picker already keeps something for this button, that is opened again and no second
    // new contact is begun.
    if (desk_api::guest_picker::kept(*c_->f_button_c)) {
        desk_api::guest_picker::open(*c_->f_button_c, form_, QStringLiteral("i_guest_rco"));
        return;
    }
    const QString guest = head().text(QStringLiteral("guest_r"));
    desk_api::guest_picker::open_new_contact(*c_->f_button_c, form_, QStringLiteral("i_guest_rco"), guest);
}

void stay_page::guest_valid()
{
    controls& c = *c_;
    db::cursor& h = head();
    // A name typed in place of the number: the one guest it names, else the guest form to
    // choose in.
    if (db::cursor* firm = form_.session().find(QStringLiteral("s_firm")); firm && firm->on_row())
        if (db::cursor* all = form_.session().find(QStringLiteral("s_guest1")))
            desk_api::guest_picker::take_by_name(*all, guest_file(*firm).key(), h, QStringLiteral("guest_r"), *c.i_guest_r, *c.f_button_g1, form_);
    // Read after take_by_name, which may have replaced a typed name by the guest's number.
    const QString number = c.i_guest_r->value().text().trimmed();
    const QString before = c.guest_comment;
    const bool changed = number != before;
    const QString guest_r = h.text(QStringLiteral("guest_r"));
    if (changed) {
        // The contact belonged to the previous guest, so row, box and remembered value are emptied
        // together. Were contact_before left, guest_rco_valid would compare with a contact that no
        // longer counts.
        h.replace(QStringLiteral("guest_rco"), xbase::value(QString()));
        c.i_guest_rco->set_value(xbase::value(QString()));
        c.contact_before.clear();
    }
    db::cursor* firm = form_.session().find(QStringLiteral("s_firm"));
    db::cursor* guest = form_.session().find(QStringLiteral("s_guest"));
    bool found = false;
    if (firm && guest && firm->on_row() && !number.isEmpty()) {
        // The cursor is left on the guest found, because the helpers below read their fields from
        // its current row.
        guest->set_order(QStringLiteral("lkey"));
        const framework::house_key file = guest_file(*firm);
        found = guest->seek_fields({file.org(), file.firm(), guest_r}, db::seek_mode::exact);
    }
    if (found) {
        // Looked up once and handed on, as both the type proposal and the terms need it; without a
        // usable code it is nullopt and both pass it over.
        const std::optional<QString> gc = code_control(QStringLiteral("guestcode"), guest->text(QStringLiteral("guestcode")));
        propose_type(*guest, gc);
        guest_code_terms(gc);
        // Roles that were the previous guest's (numbers compared trimmed, as `before` holds
        // them) follow the new one.
        customer_follows(*guest, changed, before);
        const QString recipient = h.text(QStringLiteral("guest_i"));
        // The recipient changes if it is empty or was the guest before: going from 17 to 25, a
        // recipient 17 becomes 25 and a recipient 30 stays. Without a change of number only an
        // empty one is filled.
        if (recipient.trimmed().isEmpty() || (changed && recipient.trimmed() == before))
            h.replace(QStringLiteral("guest_i"), xbase::value(guest_r));
        // Fills a match code still empty after customer_follows, which returns early when the
        // customer is someone else.
        if (h.text(QStringLiteral("match1")).trimmed().isEmpty())
            h.replace(QStringLiteral("match1"), xbase::value(guest->text(QStringLiteral("match1"))));
        blacklist_check(*guest);
    }
    // From now on this is the number known, so confirming it again does not count as a change of
    // guest.
    c.guest_comment = number;
    refresh_guest();
    refresh_free();
    refresh_rtypegrid();
    if (changed) {
        // Set blank again after the refresh, which has filled the list anew, and then confirmed,
        // so that a customer contact that followed the old one is handled too.
        forms::set(*c.i_guest_rco, xbase::value(QString()));
        guest_rco_valid();
        fill_contacts();
    }
}

std::optional<QString> stay_page::code_control(const QString& list, const QString& code) const
{
    nelv& n = form_.nelv1;
    // A blank or unknown code gives nullopt, which callers must tell apart from a control text
    // that is merely blank. The text is returned by value, so it outlasts later lookups.
    if (code.trimmed().isEmpty() || !n.code(list, xbase::value(code)))
        return std::nullopt;
    return n.control();
}

// A reservation of no type takes the type its guest proposes: the guest's user01 code's,
// the guest code's winning.
void stay_page::propose_type(const db::cursor& guest, const std::optional<QString>& guestcode)
{
    controls& c = *c_;
    // Tested once before both proposals. The second may therefore replace what the first has just
    // set, which is how the guest code wins over user01.
    if (!c.i_regcode->value().text().trimmed().isEmpty())
        return;
    auto propose = [&](const std::optional<QString>& ctl, int position) {
        if (!ctl)
            return;
        // `position` counts from 1 and the type is two characters: 50 reads the 50th and 51st. A
        // text too short gives an empty result and proposes nothing.
        const QString type = ctl->mid(position - 1, 2);
        if (type.trimmed().isEmpty())
            return;
        forms::set(*c.i_regcode, xbase::value(type));
        // Confirmed like a typed type, so the input's own hook carries the new type to the head
        // and the paths.
        forms::confirm(*c.i_regcode);
    };
    propose(code_control(QStringLiteral("user01"), guest.text(QStringLiteral("user01"))), 1);
    propose(guestcode, 50);
}

// The guarantee of the reservation and the board type of the path, where empty, from the
// guest code.
void stay_page::guest_code_terms(const std::optional<QString>& guestcode)
{
    if (!guestcode)
        return;
    db::cursor& h = head();
    db::cursor& p = paths();
    using gcs = engines::common::guestcode_control;
    const gcs gc(*guestcode);
    // A guarantee already entered is kept, and a blank place in the code writes nothing; the board
    // type below follows the same rule on the path.
    if (h.text(QStringLiteral("guarantee")).trimmed().isEmpty() && !gc.blank(gcs::guarantee))
        h.replace(QStringLiteral("guarantee"), xbase::value(gc.text(gcs::guarantee)));
    if (p.text(QStringLiteral("boardtype")).trimmed().isEmpty() && !gc.blank(gcs::boardtype))
        p.replace(QStringLiteral("boardtype"), xbase::value(gc.text(gcs::boardtype)));
}

// The customer follows the guest where it is empty or was the previous guest: its contact,
// its match code, the guest code's colours and the open bill's guest.
void stay_page::customer_follows(const db::cursor& guest, bool changed, const QString& before)
{
    db::cursor& h = head();
    const QString customer = h.text(QStringLiteral("guest_g"));
    // The customer is left alone unless it is empty, or the guest changed and the customer was the
    // old guest: from 17 to 25, customer 17 follows and customer 30 stays. In the latter case
    // match code, colours and bill are left alone as well.
    if (!customer.trimmed().isEmpty() && !(changed && customer.trimmed() == before))
        return;
    h.replace(QStringLiteral("guest_g"), xbase::value(h.text(QStringLiteral("guest_r"))));
    // The contact belonged to the previous customer and means nothing for the new one.
    h.replace(QStringLiteral("guest_gco"), xbase::value(QString()));
    // A changed guest replaces the match code even when one is there, but a guest without a match
    // code does not blank it.
    if (h.text(QStringLiteral("match1")).trimmed().isEmpty() || changed)
        if (!guest.text(QStringLiteral("match1")).trimmed().isEmpty())
            h.replace(QStringLiteral("match1"), xbase::value(guest.text(QStringLiteral("match1"))));
    guest_colours(guest.text(QStringLiteral("guestcode")));
    guest_bill(guest, changed);
}

// The guest code's colours, where the house colours by guest code and the reservation has
// none, or shows the colours of a guest code already.
void stay_page::guest_colours(const QString& guestcode)
{
    db::cursor& h = head();
    const std::optional<QString> cc = code_control(QStringLiteral("guestcode"), guestcode);
    const auto colours = cc ? engines::common::guestcode_control(*cc).colour_pair(engines::common::guestcode_control::color) : std::nullopt;
    const bool by_code = house().text(QStringLiteral("colg")) == u"Y" && h.text(QStringLiteral("color")).trimmed().isEmpty();
    if (!colours || !(by_code || h.text(QStringLiteral("color")) == u"98"))
        return;
    // The mark 98 goes in together with the two colours. It is what lets the next guest's code
    // replace them, while a colour set otherwise is kept.
    h.replace(QStringLiteral("color"), xbase::value(QStringLiteral("98")));
    h.replace(QStringLiteral("bgcolor"), xbase::value(decimal(colours->back)));
    h.replace(QStringLiteral("fgcolor"), xbase::value(decimal(colours->fore)));
}

// A house that bills itself: the reservation's open bill takes the new guest's guest code
// and nationality.
void stay_page::guest_bill(const db::cursor& guest, bool changed)
{
    db::cursor& h = head();
    db::cursor* bill = form_.session().find(QStringLiteral("s_jhead"));
    // The bill cursor may stand on the bill of another reservation, so its ident is compared
    // before anything is written. A jstate that is not blank means the bill is no longer open, and
    // it is left as it is.
    if (changed && house().text(QStringLiteral("nelvpos_st")) == u"0" && bill && bill->on_row()
        && bill->text(QStringLiteral("ident")) == h.text(QStringLiteral("ident")) && bill->text(QStringLiteral("jstate")).trimmed().isEmpty()) {
        bill->replace(QStringLiteral("guestcode"), xbase::value(guest.text(QStringLiteral("guestcode")).left(3)));
        bill->replace(QStringLiteral("nation2"), xbase::value(guest.text(QStringLiteral("nation2"))));
    }
}

// The form's blacklist search by the guest's names, address and match code.
void stay_page::blacklist_check(const db::cursor& guest)
{
    QString key;
    // The parts are joined in this fixed order without separators and in capitals: a name1 "Inn"
    // and a city "Rome" alone give "INNROME". The search gets one text, so the order is part of
    // the key.
    for (const char* f : {"name1", "name2", "name3", "city", "email", "street", "zip", "match2"})
        key += guest.text(QString::fromLatin1(f)).trimmed();
    key = key.toUpper();
    // An empty key is not searched, nor is there a search without the room check or without a host
    // form.
    if (!key.isEmpty() && !noroomcheck() && host_)
        host_->blacklist_search(key);
}

bool stay_page::guest_drop_fits(const QString& house) const
{
    db::cursor* h = form_.session().find(QStringLiteral("s_firm"));
    // Compares the dragged house with the key of the house's guest file, not of the house itself,
    // since several houses may share one file. With no current house row the drop is refused.
    return h && h->on_row() && house == framework::house_key::of_row(*h, "orgc", "firmc").key();
}

void stay_page::guest_dropped(const QString& guest)
{
    forms::set(*c_->i_guest_r, xbase::value(guest));
    // The number goes through the input's confirmation as if typed, which brings in guest_valid.
    // Only if it is accepted is the contact emptied and the form brought to the front, as the drag
    // may have started in another window.
    if (forms::confirm(*c_->i_guest_r)) {
        forms::set(*c_->i_guest_rco, xbase::value(QString()));
        forms::confirm(*c_->i_guest_rco);
        form_.raise();
        form_.activateWindow();
    }
}

void stay_page::guest_rco_valid()
{
    db::cursor& h = head();
    // Both contacts are brought to the width of the row's field, so they compare equal to the
    // stored guest_gco whatever blanks were typed. The width is read before the row is
    // overwritten.
    const int width = h.text(QStringLiteral("guest_rco")).size();
    const QString before = contact_number(c_->contact_before, width);
    const QString contact = contact_number(c_->i_guest_rco->value().text(), width);
    h.replace(QStringLiteral("guest_rco"), xbase::value(contact));
    c_->contact_before = contact;
    // The customer's contact follows while customer and guest are the same and it was the old
    // contact: with contact 5 on both sides, choosing 7 changes both; a customer contact 9 stays.
    if (before == h.text(QStringLiteral("guest_gco")) && h.text(QStringLiteral("guest_r")) == h.text(QStringLiteral("guest_g")))
        h.replace(QStringLiteral("guest_gco"), xbase::value(contact));
}

// --- packages -------------------------------------------------------------------------------

void stay_page::fill_packages()
{
    controls& c = *c_;
    db::cursor* incl = form_.session().find(QStringLiteral("s_incl"));
    db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
    db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
    // Also called from build(), when there may be no package file or reservation yet; the lists
    // are then left as they are.
    if (!incl || !h || !h->on_row())
        return;
    if (editing())
        hq().allpath({&f_hq::arrdep});   // the head's arrival is current
    const QString org = h->text(QStringLiteral("org")), firm = h->text(QStringLiteral("firm"));
    const QString lang = package_language();
    // The two lists are priced by different days: packages of the whole reservation by the head's
    // arrival, those of the path by its own.
    const xbase::date head_arrival = h->day(QStringLiteral("arrival"));
    const xbase::date path_arrival = p && p->on_row() ? p->day(QStringLiteral("arrival")) : xbase::date();
    // Both choices are read from the rows before the lists are cleared, and set again after the
    // scan; clearing alone would lose what was chosen.
    const QString whole = h->text(QStringLiteral("inclusive"));
    const QString of_path = p && p->on_row() ? p->text(QStringLiteral("incl")) : QString();
    c.i_inclusive->clear();
    c.i_incl->clear();
    // The first entry of each list is empty and stands for no package.
    c.i_inclusive->addItem(QString(), QString());
    c.i_incl->addItem(QString(), QString());
    // Gives an empty text when the code has no price on that day. Otherwise the price is padded to
    // 12 characters, so 12.5 becomes seven blanks and "12.50", followed by a blank and the
    // currency.
    auto priced = [&](const QString& code, const xbase::date& day) {
        const auto price = engines::common::dated_values::price_on(form_.session(), framework::house_key(org, firm), code, day);
        if (!price)
            return QString();
        return QString::number(price->pricea.to_double(), 'f', 2).rightJustified(12, u' ') + u' ' + price->pricec;
    };
    db::order_guard keep(incl, QStringLiteral("st_incl"));
    incl->set_order(QStringLiteral("st_incl"));
    incl->scan_key({org, firm},
                         [&](db::cursor& a) {
                             const QString code = a.text(QStringLiteral("article")).trimmed();
                             // *SPLIT is offered for the whole reservation only, even when
                             // disabled; other disabled packages appear in neither list.
                             // seek_package applies the same rule to a typed code, so the two must
                             // change together.
                             const bool split = code == u"*SPLIT";
                             const bool disabled = a.text(QStringLiteral("disable")) == u"Y";
                             if (!disabled || split)
                                 c.i_inclusive->addItem(code + QStringLiteral("  ") + hq().getartd(lang, a.alias()).trimmed() + QStringLiteral("  ")
                                                              + priced(code, head_arrival),
                                                          code);
                             if (!disabled && !split)
                                 c.i_incl->addItem(code + QStringLiteral("  ") + hq().getartd(framework::g().inst.g_language, a.alias()).trimmed()
                                                         + QStringLiteral("  ") + priced(code, path_arrival),
                                                     code);
                             // Goes on with the next package of the house.
                             return true;
                         });
    c.i_inclusive->set_value(xbase::value(whole));
    c.i_incl->set_value(xbase::value(of_path));
}

QString stay_page::package_language() const
{
    db::cursor& h = head();
    db::cursor* firm = form_.session().find(QStringLiteral("s_firm"));
    // A letter setting of 2 takes the customer's language, read through s_guest1; otherwise the
    // guest's counts, read through s_guest. Without a matching guest the program's language is
    // used.
    const bool customer = h.text(QStringLiteral("st_lett_cu")) == u"2";
    db::cursor* guests = form_.session().find(customer ? QStringLiteral("s_guest1") : QStringLiteral("s_guest"));
    if (firm && guests && firm->on_row()) {
        db::order_guard keep(guests, QStringLiteral("lkey"));
        guests->set_order(QStringLiteral("lkey"));
        const framework::house_key file = guest_file(*firm);
        if (guests->seek_fields({file.org(), file.firm(), h.get(customer ? QStringLiteral("guest_g") : QStringLiteral("guest_r"))}, db::seek_mode::exact))
            return guests->text(QStringLiteral("language"));
    }
    return framework::g().inst.g_language;
}

// The package of `code` current in s_incl; false when the house has none of that code (or
// it may not be chosen here).
bool stay_page::seek_package(const QString& code, bool whole_reservation)
{
    db::cursor* incl = form_.session().find(QStringLiteral("s_incl"));
    if (!incl || code.trimmed().isEmpty())
        return false;
    db::cursor& h = head();
    // Order and position are left set on purpose of the callers: breaks_package, getartd and the
    // reading of boardtype all work on the row found here.
    incl->set_order(QStringLiteral("st_incl"));
    if (!incl->seek_fields({h.get(QStringLiteral("org")), h.get(QStringLiteral("firm")), code.trimmed()}, db::seek_mode::exact))
        return false;
    const bool split = code.trimmed() == u"*SPLIT";
    // *SPLIT is answered before the disable flag is looked at, so it can be chosen for the
    // reservation even when disabled, and not for a single path.
    if (split)
        return whole_reservation;
    return incl->text(QStringLiteral("disable")) != u"Y";
}

// Does the current path break a rule of the package in s_incl?
bool stay_page::breaks_package() const
{
    return hq().package_broken();
}

void stay_page::show_package_warnings(const QString& warnings)
{
    // Nothing is shown for a blank text, for a form worked on while hidden, or when g_warning is
    // 0.
    if (!warnings.trimmed().isEmpty() && form_.isVisible() && framework::g().inst.g_warning != 0)
        m_warning::show_warning(warnings);
}

void stay_page::after_package_fit()
{
    controls& c = *c_;
    // The engine has changed the rows, so the inputs read them again. This goes before the free
    // count, which takes the nights from the input.
    for (forms::form_control* f : std::initializer_list<forms::form_control*>{c.i_arrival, c.i_departure, c.i_nights, c.d_weekday1_, c.d_weekday2_})
        f->refresh();
    refresh_free();
    refresh_rtypegrid();
}

bool stay_page::package_price(const QString& code, const xbase::date& day, decimal* price, QString* currency) const
{
    const db::cursor& h = head();
    const auto found = engines::common::dated_values::price_on(form_.session(), framework::house_key::of_row(h), code, day);
    // Either pointer may be null when the caller does not need that value. Without a price the
    // amount is 0 and the currency a text of blanks in the field's width, and the result is false.
    if (price)
        *price = found ? found->pricea : decimal(0);
    if (currency)
        *currency = found ? found->pricec : form_.session().padded(QStringLiteral("s_pricelist"), QStringLiteral("pricec"), {});
    return bool(found);
}

bool stay_page::inclusive_user(decimal* price, QString* currency)
{
    return package_price(head().text(QStringLiteral("inclusive")), head().day(QStringLiteral("arrival")), price, currency);
}

void stay_page::inclusive_valid()
{
    controls& c = *c_;
    db::cursor& h = head();
    const QString code = c.i_inclusive->value().text();
    // Written before anything else: inclusive_user reads the code from the head to find the price.
    h.replace(QStringLiteral("inclusive"), xbase::value(code));
    if (seek_package(code, true)) {
        f_hq& e = hq();
        // The description is in the language of the guest or customer and is taken from the row
        // seek_package has just made current.
        h.replace(QStringLiteral("incdes"), xbase::value(e.getartd(package_language(), QStringLiteral("s_incl"))));
        // Emptied first, so the warnings shown further down come from this confirmation alone.
        e.w_incerrorm.clear();
        if (breaks_package()) {
            // A path that breaks the package's rule is fitted to it first; the board records and
            // boards are then built on the corrected nights, and the page shows the result.
            e.allpath({f_hq::path_step::inclnights(), &f_hq::boardrecords, f_hq::path_step::boardcreate()});
            after_package_fit();
        }
        const QString boards = form_.session().at(QStringLiteral("s_incl")).text(QStringLiteral("boardtype")).trimmed();
        // The length of the package's board text chooses the way: more than two characters run
        // inclboard and then boardcreate with B, with arrdep before them; one or two characters
        // run the same with A and no arrdep; an empty text changes no boards.
        if (boards.size() > 2)
            e.allpath({&f_hq::arrdep, f_hq::path_step::inclboard(), f_hq::path_step::boardcreate(QStringLiteral("B"))});
        else if (!boards.isEmpty())
            e.allpath({f_hq::path_step::inclboard(), f_hq::path_step::boardcreate(QStringLiteral("A"))});
        show_package_warnings(e.w_incerrorm);
        // Brings the head's arrival up to date after the paths may have moved, because the price
        // below is looked up by that day.
        e.allpath({&f_hq::arrdep});
    } else {
        // A blank code, or one that may not be chosen, leaves no old description behind.
        h.replace(QStringLiteral("incdes"), xbase::value(QString()));
    }
    decimal price;
    QString currency;
    // Also runs for a blank or refused code; without a price the two inputs are set to 0 and
    // blanks, so the previous package's price does not stay.
    inclusive_user(&price, &currency);
    forms::set(*c.i_incprice, xbase::value(price));
    forms::confirm(*c.i_incprice);
    forms::set(*c.i_incpricec, xbase::value(currency));
    forms::confirm(*c.i_incpricec);
    c.i_incdes->refresh();
}

// The description of the path's package in d_incl.
void stay_page::show_path_package()
{
    db::cursor* p = form_.session().find(k_path);
    db::cursor* incl = form_.session().find(QStringLiteral("s_incl"));
    QString text;
    // A path without a package, or one whose package is not found, leaves the text empty, which
    // clears the description shown before.
    if (p && incl && p->on_row() && !p->text(QStringLiteral("incl")).trimmed().isEmpty()) {
        db::order_guard keep(incl);
        if (incl->seek_fields({p->get(QStringLiteral("org")), p->get(QStringLiteral("firm")), p->get(QStringLiteral("incl"))}, db::seek_mode::exact))
            text = incl->text(QStringLiteral("artd1")).trimmed();
    }
    c_->d_incl->set_value(xbase::value(text));
}

void stay_page::incl_valid()
{
    controls& c = *c_;
    db::cursor& p = paths();
    const QString code = c.i_incl->value().text();
    p.replace(QStringLiteral("incl"), xbase::value(code));
    // False refuses *SPLIT here, as it belongs to the whole reservation. The code is already in
    // the path by then, but nothing is recalculated for it.
    if (seek_package(code, false)) {
        f_hq& e = hq();
        // The steps are called directly on the engine for the current path and not through
        // allpath, and their warnings gather in this local text instead of the engine's own.
        QString warnings;
        if (breaks_package()) {
            e.inclnights(warnings);
            e.boardrecords();
            e.boardcreate();
            after_package_fit();
        }
        const QString boards = form_.session().at(QStringLiteral("s_incl")).text(QStringLiteral("boardtype")).trimmed();
        // The same choice by length as in inclusive_valid, with the steps in the same order, but
        // for this path alone.
        if (boards.size() > 2) {
            e.arrdep();
            e.inclboard(warnings);
            e.boardcreate(QStringLiteral("B"));
        } else if (!boards.isEmpty()) {
            e.inclboard(warnings);
            e.boardcreate(QStringLiteral("A"));
        }
        show_package_warnings(warnings);
    }
    // The refresh runs show_path_package through the field's hook, so the description follows the
    // new code, an empty one included.
    c.d_incl->refresh();
}

}  // namespace reservation
