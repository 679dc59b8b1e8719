/*
 * Runs a modal dialog that takes the values of a new reservation for the room its caller hands in.
 * make() builds the dialog and fills it through open_on(); run() shows it and holds the caller in
 * an event loop until it is released or closed. The controls edit one work row, w_quickres, and
 * their confirmations act on that row and on each other: the departure is held within the free
 * nights, and guest and package bring further codes along. check_all() tests the finished row. The
 * order in open_on() counts: house, defaults, refresh, confirmations, visibility.
 */
#include "reservation/quick/m_quickres.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>

#include "desk_api/guest_operations.h"
#include "desk_api/widgets/blacklist_alert.h"
#include "desk_api/widgets/guest_picker.h"
#include "desk_api/widgets/text_library.h"
#include "engines/common/code_slots.h"
#include "engines/common/dated_values.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/reser_save.h"
#include "framework/forms/combo_list_target.h"
#include "framework/forms/d_weekday1.h"
#include "framework/forms/d_weekday2.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/i_nights.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/m_warning.h"
#include "framework/forms/nelv_set_defaults.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvoptiongroup.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvspinner.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/text_drop_box.h"
#include "framework/forms/user_steps.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/form/page_controls.h"
#include "reservation/form/s_reser.h"
#include "reservation/form/s_reser_children.h"

namespace reservation {

namespace {

// One name for the work row wherever it is needed: the cursor, the form builder, the children
// blocks and the package rules of hq_ all reach the same row by it.
const QString k_row = QStringLiteral("w_quickres");

// The input row. Widths are those of the reservation fields each one feeds.
const char* const k_layout =
    "table w_quickres\n"
    "field org C 3\nfield firm C 3\n"
    "field guest C 10\nfield match1 C 60\nfield match2 C 30\n"
    "field regcode C 2\nfield boardtype C 2\nfield boardstart C 1\n"
    "field arrival T\nfield departure T\n"
    "field nights N 3 0\nfield number N 3 0\nfield number2 N 3 0\nfield gender N 1 0\n"
    "field rtype C 1\nfield fill L\nfield mix L\n"
    "field children1 N 3 0\nfield children2 N 3 0\nfield children3 N 3 0\nfield children4 N 3 0\n"
    "field children5 N 3 0\nfield children6 N 3 0\nfield children7 N 3 0\n"
    "field inclusive C 8\nfield incprice N 12 2\nfield incpricec C 4\n"
    "field guestcode C 3\nfield nation2 C 3\n"
    "field ruser01 C 10\nfield ruser04 C 20\nfield ruser05 C 20\nfield ruser06 C 20\n"
    "field pathinfo C 60\nfield memo M\n";


QChar at_pos(const QString& s, int position)
{
    // Positions count from 1, and one outside the text reads as a blank. at_pos("ABZ", 3) is 'Z'
    // and at_pos("ABZ", 4) is ' ', so a short or empty switch field simply has its later switches
    // off.
    return position >= 1 && position <= s.size() ? s.at(position - 1) : QChar(u' ');
}

// The package list: article, description and price per row; the value is the article.
// The dialog fills it before its When and takes the package after its Valid.
class package_list : public QComboBox, public forms::form_control, public forms::input_rule {
public:
    package_list(const QString& name, QWidget* parent) : QComboBox(parent)
    {
        setObjectName(name);
        // Qt sends activated for a choice made by the user, not for clear() or setCurrentIndex().
        // Refilling the list in fill_packages therefore confirms nothing.
        connect(this, &QComboBox::activated, this, [this](int) { forms::confirm(*this); });
    }
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::combo_box; }
    // The article code is the item's data, not its text, which also holds description and price.
    // No selection reads as an empty code.
    xbase::value value() const override { return xbase::value(currentIndex() < 0 ? QString() : currentData().toString()); }
    void set_value(const xbase::value& v) override
    {
        const QString code = v.is_null() ? QString() : v.text().trimmed();
        const int at = findData(code);
        // A code the list does not offer, such as a package no longer shown, is added as a row of
        // its own, so the row's value stays visible instead of turning into no selection. An empty
        // code is not added; it selects the empty row, or nothing in an empty list.
        if (at < 0 && !code.isEmpty()) {
            addItem(code, code);
            setCurrentIndex(count() - 1);
            return;
        }
        setCurrentIndex(at);
    }
    bool when() override
    {
        // The dialog's hook runs first, so the list is filled for the current arrival before the
        // user opens it.
        if (on_when)
            on_when();
        return true;
    }
    bool valid() override
    {
        if (on_valid)
            on_valid();
        return true;
    }

protected:
    void on_refresh() override {}   // the dialog fills and selects the list
    void focusInEvent(QFocusEvent* e) override
    {
        QComboBox::focusInEvent(e);
        forms::user_steps::focus_in(*this, e);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QComboBox::focusOutEvent(e);
        // Opening the drop-down also takes the focus from the box. While the list is showing this
        // is not reported as leaving the control, otherwise the package would be confirmed before
        // a row was picked.
        if (!view()->isVisible())
            forms::user_steps::focus_out(*this, e);
    }
};

// A children block of the dialog: its row has no categories 8 and 9.
s_reser_children* children_block(QWidget* parent)
{
    // The work row has only children1 to children7. Counters 8 and 9 lose their source first, so
    // that a refresh does not look for fields that are not there, and then they are hidden with
    // their prompts.
    auto* c = new s_reser_children(parent, k_row);
    for (int k : {8, 9}) {
        c->count(k)->control_source.clear();
        c->count(k)->hide();
        if (QWidget* p = c->findChild<nelvprompt*>(QStringLiteral("children%1").arg(k)))
            p->hide();
    }
    return c;
}

}  // namespace

// --- opening ------------------------------------------------------------------------------

m_quickres::opening m_quickres::read_arguments(std::span<const xbase::value> args)
{
    // Arguments are taken by position, 0 to 9. One that is left out or of the wrong type keeps the
    // default of its member in the opening, so callers may stop early.
    opening o;
    const auto text = [&](size_t i, QString& to) {
        if (args.size() > i && args[i].is_text())
            to = args[i].text();
    };
    const auto number = [&](size_t i, int& to) {
        if (args.size() > i && args[i].is_numeric())
            to = int(args[i].number().to_int());
    };
    const auto day = [&](size_t i, xbase::date& to) {
        // The date goes through the same conversion as the arrival tested in arrival_refusal, so
        // both sides of that comparison are made alike.
        if (args.size() > i)
            to = i_nights::date_of(args[i]);
    };
    text(0, o.org);
    text(1, o.firm);
    text(2, o.room);
    number(3, o.beds);
    text(4, o.bedkey);
    text(5, o.rtype);
    day(6, o.arrival);
    day(7, o.latest_departure);
    // nights is optional, unlike the other numbers.
    number(8, o.spare);
    // Stays unset unless a number was handed in, so that open_on can tell "no nights given" from a
    // number and leave the defaulted nights alone.
    if (args.size() > 9 && args[9].is_numeric())
        o.nights = int(args[9].number().to_int());
    return o;
}

m_quickres::m_quickres(QWidget* parent) : nelvform(QStringLiteral("m_quickres"), parent)
{
    modal = true;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    // The tables are opened before build() and open_on(), which rely on finding them in the
    // session. The article table goes under the name s_incl, in the order st_incl, for the package
    // list and the package lookup.
    open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_room"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_guest"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_pricelist"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_article"), QStringLiteral("s_incl"), QStringLiteral("st_incl"));
    db::cursor& w = session().create_work(k_row, db::table_def::parse(QString::fromLatin1(k_layout), QStringLiteral("temp")));
    // The work table holds this one row for the dialog's whole life. Without it the bound controls
    // and row() would have no record to read or write.
    w.append();
    session().select(k_row);
    // hq_ and recorder_ come before build(), since the package list and the defaults button use
    // them.
    hq_ = std::make_unique<f_hq>(session(), &nelv1, framework::g());
    recorder_ = std::make_unique<nelv_set_defaults>(nelv1);
    build();
    set_designed_size(760, 520);
}

// The linked forms are let go here too, for a dialog destroyed without release() or a close. After
// either of those guest_form_ is already null, and a second pass skips it.
m_quickres::~m_quickres() { releaseforms(); }

db::cursor& m_quickres::row() const { return session().at(k_row); }

m_quickres* m_quickres::make(const opening& o)
{
    // The dialog comes back filled but not shown; run() shows it. start() has to come before
    // open_on(), which already works with the house's tables and the controls.
    auto* d = new m_quickres;
    d->start();
    d->open_on(o);
    return d;
}

QString m_quickres::house_text(const QString& field) const
{
    // Gives an empty text when the house table is not open, has no current row or lacks the field.
    // Callers thus read a missing switch as off and need no test of their own.
    db::cursor* f = session().find(QStringLiteral("s_firm"));
    return f && f->on_row() && f->field_index(field) >= 0 ? f->text(field) : QString();
}

QString m_quickres::guest_house() const
{
    // Guests are kept under the house named by orgc and firmc of the house row, which need not be
    // the house of the reservation. Guest lookups and guest drops both use this key.
    return framework::house_key(house_text(QStringLiteral("orgc")), house_text(QStringLiteral("firmc"))).key();
}

bool m_quickres::seek_guest(db::cursor& g, const QString& number) const
{
    // The number is right-aligned to the width of the guest field, because the index compares the
    // stored form. When this returns true the cursor stands on the guest, and callers read its
    // fields straight away.
    const xbase::value org = house_text(QStringLiteral("orgc")), firm = house_text(QStringLiteral("firmc"));
    return g.seek_fields({org, firm, g.right_aligned(QStringLiteral("guest"), number)}, db::seek_mode::exact);
}

void m_quickres::open_on(const opening& o)
{
    // Without an organisation the form keeps the house it already has.
    if (!o.org.isEmpty()) {
        const framework::house_key house(o.org, o.firm);
        corg = house.org();
        cfirm = house.firm();
    }
    p_room = o.room;
    p_bed = o.beds;
    p_bedkey = o.bedkey;
    p_rtype = o.rtype;
    p_spare = o.spare;
    p_latest_departure = o.latest_departure;
    // p_arrival stays the first free night offered, the lower bound in arrival_refusal, while the
    // row's arrival is what the user's stay is worked out from.
    p_arrival = o.arrival.empty() ? os::clock::today() : o.arrival;
    // The house's own installation, when it has one; the tables follow it.
    work_in_house_folder(form_house().key());
    // The house has to be set before the defaults, codes and labels below are read, since those
    // are looked up through nelv1.
    nelv1.set_house(corg, cfirm);
    position_house_row();
    db::cursor& w = row();
    db::cursor& rooms = session().at(QStringLiteral("s_room"));
    // The room is looked up now, but its fill switch is applied only after the defaults, which
    // would otherwise overwrite it.
    const bool room_found = rooms.seek_fields({corg, cfirm, o.room}, db::seek_mode::exact);
    const xbase::date arrival = o.arrival.empty() ? os::clock::today() : o.arrival;
    w.replace(QStringLiteral("arrival"), xbase::value(xbase::datetime::from_parts(arrival)));
    // the house's check-in time, as the reservation's save would give it
    if (db::cursor* house = session().find(QStringLiteral("s_firm")))
        engines::reservation::take_house_times(*house, w);
    const QString h2 = house_text(QStringLiteral("housetype2"));
    // These flags come before apply_defaults() and apply_visibility(), which both branch on them.
    // Each is one character of housetype2, counted from 1: the fourth, the sixth and the fifth.
    is_hotel = at_pos(h2, 4) == u'Z';
    is_hotelshare = at_pos(h2, 6) == u'D';
    p_hostel_bed_category = at_pos(h2, 5) == u'K';
    has_invoice = house_text(QStringLiteral("nelvpos_st")) == u"0";
    apply_defaults();
    // Only a set switch of the room counts. A room without it leaves the defaulted value of fill
    // as it is.
    if (room_found && rooms.field_index(QStringLiteral("fill")) >= 0 && rooms.logical(QStringLiteral("fill")))
        w.replace(QStringLiteral("fill"), xbase::value(true));

    init();
    // The controls are brought to the defaulted row before any is confirmed, because a
    // confirmation works with what the control shows.
    refresh_all();
    show_room();
    forms::confirm(*i_nights);   // the departure proposed from the defaulted nights
    // Shows the names of a defaulted guest without deriving codes from it, and remembers its
    // number, so that confirming the same guest later does not overwrite the other defaults.
    guest_confirmed(false);
    apply_visibility();
    // The controls named here and the user codes below are the ones handed to the recorder, which
    // the setdefault button calls.
    for (forms::form_control* c : std::initializer_list<forms::form_control*>{
             i_regcode, i_guest, i_guestcode, i_nation2, i_boardtype, i_nights, i_number, i_gender, i_fill, i_mix})
        recorder_->add_control(*c);
    for (const char* f : {"i_ruser01", "i_ruser04", "i_ruser05", "i_ruser06"})
        if (forms::form_control* c = forms::find_control(this, QString::fromLatin1(f)))
            recorder_->add_control(*c);
    if (o.nights) {
        // Nights from the caller take the same steps as typed ones: enter, set, confirm. They are
        // therefore held to the free range too: 5 nights asked with 3 free end as 3, with the
        // departure moved to match.
        forms::enter(*i_nights);
        forms::set(*i_nights, xbase::value(xbase::decimal(*o.nights)));
        forms::confirm(*i_nights);
    }
    const auto key_default = [this](const char* key) {
        const xbase::value v = nelv1.default_value(QString::fromLatin1(key), xbase::value(xbase::decimal(0)));
        // A default that is not a number counts as 0.
        return v.is_numeric() ? int(v.number().to_int()) : 0;
    };
    cardreaderstart = key_default("cardstart");
    // 0 stands for no start key set up, and 254 is used then. The modifier value below has no such
    // substitute: 0 there means that no modifier key is held.
    if (cardreaderstart == 0)
        cardreaderstart = 254;
    cardreaderstarta = key_default("cardstarta");

    // The focus: the control the caption row names, else the match code; the guest while
    // there is none.
    QWidget* first = i_match1;
    // A name that matches no control leaves the match code as the first control.
    if (nelv1.readlabel(QStringLiteral("FC")))
        if (forms::form_control* c = forms::find_control(this, nelv1.c_label().text(QStringLiteral("header")).trimmed()))
            first = c->widget();
    // Tested last, so an empty guest number wins over the control named by the caption row.
    if (w.text(QStringLiteral("guest")).trimmed().isEmpty())
        first = i_guest;
    first->setFocus(Qt::OtherFocusReason);
}

void m_quickres::apply_defaults()
{
    db::cursor& w = row();
    // Every field of the work row but the house is offered its default under its own name.
    // default_st tells whether the last call found one; without it the field keeps what open_on
    // put there, such as the arrival.
    for (int i = 0; i < w.field_count(); ++i) {
        const QString name = w.def().field(i).name.toLower();
        if (name == u"org" || name == u"firm")
            continue;
        const xbase::value v = nelv1.default_value(name, w.get(i));
        if (nelv1.default_st)
            w.replace(i, v);
    }
    // A walk-in: arriving today after ten o'clock, or yesterday.
    const QDateTime now = os::clock::now();
    const xbase::date arrival = w.stamp(QStringLiteral("arrival")).to_date();
    const xbase::date today = xbase::date::from_qdate(now.date());
    // Ten o'clock itself is not yet late: arriving today at 10:00:00 keeps the normal code, at
    // 10:00:01 the walk-in code applies. An arrival yesterday takes it at any hour, and an empty
    // walk-in code changes nothing.
    if ((arrival == today && now.time() > QTime(10, 0, 0)) || arrival == today.add_days(-1)) {
        const xbase::value walkin = nelv1.default_value(QStringLiteral("regcode2"), xbase::value(QString()));
        if (nelv1.default_st && !walkin.text().trimmed().isEmpty())
            w.replace(QStringLiteral("regcode"), walkin);
    }
    // Written after the loop, so it replaces any default found for rtype. The type of the room
    // handed in is only displayed, by show_room.
    w.replace(QStringLiteral("rtype"), xbase::value(QStringLiteral("*")));
    // The check rule for fill decides when there is one, even if its default is 0. The house's
    // bookroom switch is asked only where no rule exists.
    const auto fill_default = [&] {
        if (nelv1.readcheck(QStringLiteral("fill")))
            return !nelv1.c_check().number(QStringLiteral("ndefault")).is_zero();
        return house_text(QStringLiteral("bookroom")) == u"Y";
    };
    if (is_hotel) {
        // A number of guests that came from the defaults stays. Only a zero is replaced by the
        // number of beds handed in.
        if (w.number(QStringLiteral("number2")).is_zero())
            w.replace(QStringLiteral("number2"), xbase::value(xbase::decimal(p_bed)));
        if (is_hotelshare)
            w.replace(QStringLiteral("fill"), xbase::value(fill_default()));
    } else {
        // a bed taken from the plan is one guest's unless a rule says otherwise
        if (w.number(QStringLiteral("number")).is_zero())
            w.replace(QStringLiteral("number"), xbase::value(xbase::decimal(1)));
        w.replace(QStringLiteral("fill"), xbase::value(fill_default()));
        if (nelv1.readcheck(QStringLiteral("mix")))
            w.replace(QStringLiteral("mix"), xbase::value(!nelv1.c_check().number(QStringLiteral("ndefault")).is_zero()));
    }
}

// --- building -----------------------------------------------------------------------------

namespace {

// A count of guests: 0 to 999 in whole numbers, zero shown empty.
QWidget* guests_box(const QString& name, QWidget* parent)
{
    auto* s = new forms::hooked<nelvspinner>(name, parent);
    s->setRange(0, 999);
    s->setDecimals(0);
    // A Qt spin box shows its special text at its minimum, here 0. A single blank is used because
    // an empty text would switch the feature off.
    s->setSpecialValueText(QStringLiteral(" "));
    return s;
}

// A part of the check-in time: hours or minutes, put right when confirmed.
QWidget* time_box(const QString& name, QWidget* parent)
{
    auto* s = new forms::hooked<nelvspinner>(name, parent);
    // The range is wider than a clock's on purpose of the step that follows: 75 minutes can be
    // typed and reach checkin_confirmed, which turns them into 0.
    s->setRange(0, 99);
    s->setDecimals(0);
    return s;
}

QWidget* read_only(QWidget* w)
{
    // The cast is unchecked, so this may be used on nelvtextbox controls only. It returns the
    // widget so that stay_panel can go on setting it up.
    static_cast<nelvtextbox*>(w)->setReadOnly(true);
    w->setFocusPolicy(Qt::NoFocus);
    return w;
}

// A display the dialog writes itself (the room, its type, the time's colon).
forms::page_item shown_text(const QString& name, QLabel** into = nullptr, const QString& text = {})
{
    return forms::widget([name, into, text](QWidget* parent) -> QWidget* {
        auto* l = new QLabel(text, parent);
        l->setObjectName(name);
        // The label is created when the page item is placed, so the pointer behind `into` has to
        // live until then. The callers pass members of the dialog or nothing.
        if (into)
            *into = l;
        return l;
    });
}

// A code under its prompt with its description beside it: the two cells of a grid row.
std::vector<forms::page_item> code_cells(const QString& field, nelvcombobox*& into)
{
    return {forms::label(field), forms::row(QString(), {forms::picker(field).into(into)})};
}
std::vector<forms::page_item> code_cells(const QString& field)
{
    return {forms::label(field), forms::row(QString(), {forms::picker(field)})};
}

// The rows of a column of the dialog, held at its top.
forms::page_item column_rows(std::vector<std::vector<forms::page_item>> cells)
{
    // An empty last row takes all the spare height. Three rows give the stretches 0, 0, 0, 1, so
    // the rows stay together at the top when the other column is taller.
    cells.emplace_back();
    std::vector<int> stretch(cells.size(), 0);
    stretch.back() = 1;
    return forms::grid(std::move(cells)).row_stretch(std::move(stretch)).spacing(6, 3);
}

}  // namespace

// The dialog: the guest and the stay on the left, the room and its extras on the right, the
// notes across and the buttons below.
void m_quickres::build()
{
    forms::form_builder b(*this, nullptr, k_row);
    // place() creates the controls and fills the member pointers. The wiring below uses those
    // pointers and has to come after it.
    b.place(*this, forms::stack({forms::row(QString(), {guest_column(b).stretch(1), forms::space(12), booking_column().stretch(1)}),
                                 notes_rows(), button_row()}));
    // The two handlers differ in the flag they pass on: false for the plain click, true for the
    // right click, which leads to the guest list.
    desk_api::guest_picker::wire(*i_button_g2, [this] { guest_button(false); }, [this] { guest_button(true); });
    desk_api::text_library::wire(*i_button_m, *this, QStringLiteral("i_memo"));
    wire_drops();
    connect(cmdcreasav, &QPushButton::clicked, this, [this] { create_reser(true); });
    connect(cmdcrea, &QPushButton::clicked, this, [this] { create_reser(false); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { release(); });
    connect(setdefault, &QPushButton::clicked, this, [this] { recorder_->set_defaults(); });
}

// Guest, match codes, type, board, the stay and the guests.
forms::page_item m_quickres::guest_column(forms::form_builder& b)
{
    using namespace forms;
    // Confirming the box goes to guest_confirmed with derive set, so a new guest brings its codes
    // and names along. The button beside it opens the guest form for the same box.
    auto guest =
        forms::row(QString(), {forms::text(QStringLiteral("guest")).width(100).valid([this] { guest_confirmed(true); }).into(i_guest),
                               forms::make<nelvcmdbutton>(QStringLiteral("i_button_g2")).width(32).into(i_button_g2),
                               forms::make<nelvdescript>(QStringLiteral("d_name2")).stretch(1).into(d_name2)});
    auto match = forms::text(QStringLiteral("match1"))
                     .valid([this] { blacklist(row().text(QStringLiteral("match1")).trimmed().toUpper()); })
                     .into(i_match1)
                     .then<nelvtextbox>([](nelvtextbox* w) { w->select = true; });
    auto match2 = forms::row(
        QString(),
        {forms::text(QStringLiteral("match2")).stretch(1).into(i_match2).then([](QWidget* w) { w->setFocusPolicy(Qt::ClickFocus); }),
         forms::make<nelvdescript>(QStringLiteral("d_name3")).stretch(1).into(d_name3)});
    // the board's start day is kept with the board, never shown
    auto board = forms::row(QString(),
                            {picker(QStringLiteral("boardtype")).into(i_boardtype),
                             picker(QStringLiteral("boardstart")).no_description().into(i_boardstart).then([](QWidget* w) { w->hide(); })});
    // Both counters are built and share one refusal. apply_visibility later leaves number or
    // number2, depending on the kind of house, and check_all tests the one that counts there.
    auto guests = forms::row(QString(), {count(QStringLiteral("number"))
                                             .as(guests_box)
                                             .width(70)
                                             .refused([this] { return guests_refusal(i_number->value()); })
                                             .into(i_number),
                                         count(QStringLiteral("number2"))
                                             .as(guests_box)
                                             .width(70)
                                             .refused([this] { return guests_refusal(i_number2->value()); })
                                             .into(i_number2),
                                         forms::text(QStringLiteral("gender"))
                                             .as([](const QString& name, QWidget* parent) -> QWidget* {
                                                 return new nelvoptiongroup(name, 3, parent, QString(), Qt::Horizontal);
                                             })
                                             .stretch(1)
                                             .into(i_gender),
                                         // where the house books whole rooms (no group buttons) the
                                         // room's guests stay at the left
                                         stretch().stretch(0)});
    std::vector<std::vector<page_item>> cells{{label(QStringLiteral("guest")), guest},
                                              {label(QStringLiteral("match1")), match},
                                              {space(0), match2},
                                              code_cells(QStringLiteral("regcode"), i_regcode),
                                              {label(QStringLiteral("boardtype")), board},
                                              {stay_panel(b).span(2)},
                                              {label(QStringLiteral("number")), guests}};
    return column_rows(std::move(cells));
}

// Arrival with its weekday and check-in time, departure, nights: one container of their
// own, where the framework's nights and departure steps find each other.
forms::page_item m_quickres::stay_panel(forms::form_builder& b)
{
    using namespace forms;
    // The arrival is display only: read-only, without focus and without a calendar. The refusal
    // and the confirmation still apply when its value is set and confirmed by code.
    auto arrival = forms::text(QStringLiteral("arrival"))
                       .min_width(100)
                       .refused([this] { return arrival_refusal(i_arrival->value()); })
                       .valid([this] {
                           checkin_confirmed();  // the day taken keeps the check-in time
                           test_latest_departure();
                       })
                       .into(i_arrival)
                       .then([](QWidget* w) {
                           auto* t = static_cast<nelvtextbox*>(read_only(w));
                           t->date_only = true;
                           t->calendar_enabled = false;
                       });
    // The two time boxes have no field of their own. refresh_all fills them from the arrival, and
    // checkin_confirmed writes them back into it.
    auto checkin = forms::row(
        QString(), {count(QStringLiteral("checkinh")).unbound().as(time_box).valid([this] { checkin_confirmed(); }).into(i_checkinh),
                    shown_text(QString(), nullptr, QStringLiteral(":")),
                    count(QStringLiteral("checkinm")).unbound().as(time_box).valid([this] { checkin_confirmed(); }).into(i_checkinm)});
    auto departure = forms::text(QStringLiteral("departure"))
                         .min_width(110)
                         .valid([this] { departure_confirmed(); })
                         .into(i_departure)
                         .then<nelvtextbox>([](nelvtextbox* w) { w->date_only = true; });
    auto nights = count(QStringLiteral("nights"))
                      .as([](const QString&, QWidget* parent) -> QWidget* { return new hooked<::i_nights>(parent); })
                      .valid([this] { nights_confirmed(); })
                      .into(i_nights);
    auto panel =
        grid({{label(QStringLiteral("arrival")), arrival, widget([](QWidget* p) -> QWidget* { return new d_weekday1(p); }), checkin},
              {label(QStringLiteral("departure")), departure, widget([](QWidget* p) -> QWidget* { return new d_weekday2(p); })},
              {label(QStringLiteral("nights")), nights}})
            .margins(0, 0, 0, 0)
            .spacing(6, -1);
    // The builder is captured by reference and belongs to build(). That holds because the panel is
    // created during build()'s own place() call; the item must not be kept for later.
    return widget([&b, panel = std::move(panel)](QWidget* parent) -> QWidget* {
        auto* stay = new QWidget(parent);
        stay->setObjectName(QStringLiteral("stay"));
        b.place(*stay, panel);
        return stay;
    });
}

// Room, room type, fill and mix, the children, the package, the bill's codes and the user
// codes.
forms::page_item m_quickres::booking_column()
{
    using namespace forms;
    auto room = forms::row(QString(), {shown_text(QStringLiteral("i_room"), &i_room),
                                       shown_text(QStringLiteral("rtype_display"), &rtype_display).stretch(1)})
                    .spacing(12);
    // Choosing a room type goes on to rtype_confirmed, which may set the number of guests from the
    // type's beds.
    auto rtype = forms::row(QString(), {picker(QStringLiteral("rtype")).valid([this] { rtype_confirmed(); }).into(i_rtype)});
    auto flags = forms::row(
        QString(), {label(QStringLiteral("fill")), check(QStringLiteral("fill")).into(i_fill), space(18), label(QStringLiteral("mix")),
                    check(QStringLiteral("mix")).into(i_mix).then([](QWidget* w) { w->setFocusPolicy(Qt::ClickFocus); }), stretch()});
    // one block per kind of house, the other one hidden
    auto children = stack({widget([this](QWidget* parent) -> QWidget* { return s_reser_children1 = children_block(parent); }),
                           widget([this](QWidget* parent) -> QWidget* {
                               s_reser_children2 = children_block(parent);
                               // The second block gets its own object name so that a lookup by
                               // name can tell the two apart.
                               s_reser_children2->setObjectName(QStringLiteral("s_reser_children2"));
                               return s_reser_children2;
                           })});
    // The list is refilled each time it is entered, because the prices shown depend on the arrival
    // at that moment. Price and currency beside it are written by inclusive_confirmed and cannot
    // be typed.
    auto package = forms::row(QString(), {picker(QStringLiteral("inclusive"))
                                              .no_description()
                                              .as<package_list>()
                                              .when([this] { fill_packages(); })
                                              .valid([this] { inclusive_confirmed(); })
                                              .stretch(1)
                                              .into(i_inclusive)
                                              .then<QComboBox>([](QComboBox* w) {
                                                  // as wide as its rows (article, description, price), not as the code
                                                  auto* list = w;
                                                  list->setMinimumContentsLength(0);
                                                  list->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
                                              }),
                                          forms::text(QStringLiteral("incprice")).min_width(90).then(read_only).into(i_incprice),
                                          forms::text(QStringLiteral("incpricec")).min_width(44).then(read_only).into(i_incpricec)});
    std::vector<std::vector<page_item>> cells{{label(QStringLiteral("room")), room},
                                              {label(QStringLiteral("rtype")), rtype},
                                              {flags.span(2)},
                                              {children.span(2)},
                                              {label(QStringLiteral("inclusive")), package},
                                              code_cells(QStringLiteral("guestcode"), i_guestcode),
                                              code_cells(QStringLiteral("nation2"), i_nation2)};
    for (const char* f : {"ruser01", "ruser04", "ruser05", "ruser06"})
        cells.push_back(code_cells(QString::fromLatin1(f)));
    return column_rows(std::move(cells));
}

// The path info and the memo across the dialog.
forms::page_item m_quickres::notes_rows()
{
    using namespace forms;
    auto memo_line =
        forms::row(QString(), {memo(QStringLiteral("memo")).as<forms::text_drop_box>().height(60).stretch(1).into(i_memo),
                               forms::make<nelvcmdbutton>(QStringLiteral("i_button_m")).width(32).align(Qt::AlignTop).into(i_button_m)});
    return grid({{label(QStringLiteral("pathinfo")), forms::text(QStringLiteral("pathinfo")).into(i_pathinfo)},
                 {label(QStringLiteral("memo")), memo_line}})
        .spacing(6, 3);
}

// Create and save, create; the defaults and cancel at the right.
forms::page_item m_quickres::button_row()
{
    using namespace forms;
    return buttons({forms::make<nelvcmdbutton>(QStringLiteral("cmdcreasav")).into(cmdcreasav),
                    forms::make<nelvcmdbutton>(QStringLiteral("cmdcrea")).into(cmdcrea), stretch(),
                    forms::make<nelvcmdbutton>(QStringLiteral("setdefault")).into(setdefault),
                    forms::make<nelvcmdbutton>(QStringLiteral("cmdcancel")).into(cmdcancel)});
}

// i_inclusive is held as a combo box, which is not a form control by itself. The dynamic cast
// crosses over to the control side of package_list and gives null for any other kind of box.
forms::form_control* m_quickres::package() const { return dynamic_cast<forms::form_control*>(i_inclusive); }

void m_quickres::apply_visibility()
{
    // Controls the security rule hides stay hidden: only what the house leaves out is taken
    // away here.
    const auto show = [](QWidget* w, bool on) {
        // Never calls show(), so a control hidden earlier by someone else is not brought back.
        if (!on)
            w->hide();
    };
    show(i_number, !is_hotel);
    show(i_gender, !is_hotel);
    show(i_number2, is_hotel);
    show(i_fill, !is_hotel || is_hotelshare);
    show(i_mix, at_pos(house_text(QStringLiteral("housetype1")), 13) != u'Y');
    // The children blocks belong to this dialog alone and exactly one of them applies, so they are
    // set both ways.
    s_reser_children1->setVisible(!is_hotel);
    s_reser_children2->setVisible(is_hotel);
    for (QWidget* w : std::initializer_list<QWidget*>{i_guestcode, i_nation2})
        show(w, has_invoice);
    for (const char* d : {"d_guestcode", "d_nation2"})
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(d)))
            show(w, has_invoice);
    // Prompts carry the plain field name as object name. They are hidden separately, otherwise the
    // caption of a hidden control would stay on the dialog.
    for (nelvprompt* p : findChildren<nelvprompt*>()) {
        const QString f = p->objectName();
        if ((f == u"guestcode" || f == u"nation2") && !has_invoice)
            p->hide();
        if (f == u"fill" && is_hotel && !is_hotelshare)
            p->hide();
    }
    // isHidden() looks at the control's own flag. The dialog is not on screen yet when this runs,
    // so isVisible() would be false for every control.
    d_name3->setVisible(i_match2->isHidden());
    setdefault->setVisible(framework::g().user.g_seclevel.trimmed().toInt() >= 20);
    // The check-in time is typed only where the house switches it on.
    const auto typed = [this](const char* list) {
        // The first character of the code's control text has to be Y. A missing code counts as no,
        // and the box is then skipped by the Tab key but can still be reached with the mouse.
        return nelv1.code(QString::fromLatin1(list), xbase::value(QStringLiteral(" "))) && at_pos(nelv1.control(), 1) == u'Y';
    };
    i_checkinh->setFocusPolicy(typed("checkinht") ? Qt::StrongFocus : Qt::ClickFocus);
    i_checkinm->setFocusPolicy(typed("checkinmt") ? Qt::StrongFocus : Qt::ClickFocus);
}

void m_quickres::refresh_all()
{
    forms::refresh_controls(this);
    s_reser_children1->refresh_names();
    s_reser_children2->refresh_names();
    // The list is filled first and the row's package selected after it. fill_packages only
    // restores what the list showed before, which is nothing on opening.
    fill_packages();
    if (forms::form_control* p = package())
        p->set_value(row().get(QStringLiteral("inclusive")));
    // An empty arrival shows as 0 hours and 0 minutes.
    const xbase::datetime a = row().stamp(QStringLiteral("arrival"));
    i_checkinh->set_value(xbase::value(xbase::decimal(a.empty() ? 0 : a.hour())));
    i_checkinm->set_value(xbase::value(xbase::decimal(a.empty() ? 0 : a.minute())));
}

void m_quickres::show_room()
{
    // Room "101" with 2 beds reads "101 (2)", and with 1 spare bed "101 (2+1)". At most six
    // characters of the room number are shown.
    QString text = p_room.left(6).trimmed() + QStringLiteral(" (") + QString::number(p_bed);
    if (p_spare > 0)
        text += u'+' + QString::number(p_spare);
    i_room->setText(text + u')');
    rtype_display->setText(xbase::alltrim(nelv1.code_descript(QStringLiteral("rtype"), xbase::value(p_rtype))));
}

// --- dates and nights -----------------------------------------------------------------------

void m_quickres::paint_departure(const QColor& c)
{
    // The colour is kept besides being set on both boxes, which change together because departure
    // and nights are two views of one value.
    departure_colour_ = c;
    for (QWidget* w : std::initializer_list<QWidget*>{i_departure, i_nights}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, c);
        w->setPalette(p);
    }
}

void m_quickres::nights_confirmed()
{
    // The framework's step put the departure at arrival + nights; one that is no date
    // leaves no nights.
    if (row().stamp(QStringLiteral("departure")).empty()) {
        // The 0 does not last: the test below finds no departure, puts it one day after the
        // arrival, and so ends at 1 night.
        row().replace(QStringLiteral("nights"), xbase::value(xbase::decimal(0)));
        i_nights->refresh();
    }
    // Nights typed too high are cut here as well: the departure they produced is moved back and
    // the nights are counted again from it.
    test_latest_departure();
}

void m_quickres::departure_confirmed() { test_latest_departure(); }

void m_quickres::test_latest_departure()
{
    // Works on the row, not on the controls, and leaves departure and nights in agreement
    // whichever of arrival, departure or nights was confirmed.
    db::cursor& w = row();
    const xbase::date arrival = w.stamp(QStringLiteral("arrival")).to_date();
    const xbase::datetime departure = w.stamp(QStringLiteral("departure"));
    // A free range that ends on or before the arrival (no caller hands one) is taken as
    // one night, so the clamp never swings between its two ends.
    const xbase::date latest = p_latest_departure.empty() || p_latest_departure <= arrival ? arrival.add_days(1)
                                                                                          : p_latest_departure;
    const xbase::date day = departure.to_date();
    QColor colour(0, 0, 255);
    // Too late goes to the latest day; missing or too early goes to one night. With arrival on the
    // 10th and latest departure on the 14th, the 16th becomes the 14th with 4 nights, and the 9th
    // becomes the 11th with 1 night. Red marks a departure changed here, blue one left as entered.
    if (day.empty() || day > latest || day <= arrival) {
        const xbase::date to = !day.empty() && day > latest ? latest : arrival.add_days(1);
        w.replace(QStringLiteral("departure"), xbase::value(xbase::datetime::from_parts(to)));
        colour = QColor(255, 0, 0);
    }
    // Nights are counted from the departure as it now stands in the row. The field holds three
    // digits, so a count outside 0 to 999 is written as 0.
    const long long n = w.stamp(QStringLiteral("departure")).to_date() - arrival;
    w.replace(QStringLiteral("nights"), xbase::value(xbase::decimal(n < 0 || n > 999 ? 0 : n)));
    i_departure->refresh();
    i_nights->refresh();
    // The weekdays are drawn from the dates and do not follow a change of the row by themselves,
    // so they are refreshed by name.
    for (const char* name : {"d_weekday1", "d_weekday2"})
        if (forms::form_control* c = forms::find_control(this, QString::fromLatin1(name)))
            c->refresh();
    paint_departure(colour);
}

namespace {

// The dialog's text row `name` (its "errorm"), else `fallback`.
QString message_of(nelv& n, const char* name, const QString& fallback)
{
    // A row with an empty message counts like no row at all, so the user is not shown a blank
    // refusal.
    if (n.readlabel(QStringLiteral("FC"), QString::fromLatin1(name)))
        if (const QString m = xbase::rtrim(n.c_label().text(QStringLiteral("errorm"))); !m.isEmpty())
            return m;
    return fallback;
}

}  // namespace

QString m_quickres::arrival_refusal(const xbase::value& arrival)
{
    const xbase::date day = i_nights::date_of(arrival);
    // The free run offered: from its first night to the night before the latest departure
    // (one night where the caller gives no later end).
    const xbase::date last = p_latest_departure.empty() || p_latest_departure <= p_arrival ? p_arrival
                                                                                          : p_latest_departure.add_days(-1);
    // An empty result means accepted. With free nights from the 10th and a latest departure on the
    // 14th, arrivals from the 10th to the 13th pass; an empty date is refused.
    if (!day.empty() && day >= p_arrival && day <= last)
        return {};
    return message_of(nelv1, "msgarrival", QStringLiteral("The arrival lies outside the free nights offered."))
           + QStringLiteral(" (") + framework::date_text(p_arrival) + QStringLiteral(" - ") + framework::date_text(last) + u')';
}

QString m_quickres::guests_refusal(const xbase::value& guests)
{
    // A value that is not a number is refused like 0, so an empty counter does not pass.
    if (guests.is_numeric() && guests.number() > xbase::decimal(0))
        return {};
    return message_of(nelv1, "msgguests", QStringLiteral("A reservation needs at least one guest."));
}

void m_quickres::checkin_confirmed()
{
    int h = int(i_checkinh->value().number().to_int());
    int m = int(i_checkinm->value().number().to_int());
    // Each part is put right by itself: 24:30 becomes 00:30 and 10:75 becomes 10:00.
    if (h < 0 || h > 23)
        h = 0;
    if (m < 0 || m > 59)
        m = 0;
    i_checkinh->set_value(xbase::value(xbase::decimal(h)));
    i_checkinm->set_value(xbase::value(xbase::decimal(m)));
    // Only the day is taken from the row and the time is put on it again. A newly set arrival,
    // which may come without a time, gets the time in the boxes back this way.
    const xbase::date day = row().stamp(QStringLiteral("arrival")).to_date();
    row().replace(QStringLiteral("arrival"), xbase::value(xbase::datetime::from_parts(day, h, m)));
}

// --- guest, room type, package --------------------------------------------------------------

void m_quickres::guest_confirmed(bool derive)
{
    db::cursor& w = row();
    db::cursor& g = session().at(QStringLiteral("s_guest"));
    // a name typed in place of the number: the one guest it names, else the guest form
    if (derive)
        desk_api::guest_picker::take_by_name(g, guest_house(), w, QStringLiteral("guest"), *i_guest, *i_button_g2, *this);
    // The number is read after the search by name, which may have replaced it in the row.
    const QString number = w.text(QStringLiteral("guest")).trimmed();
    const bool found = !number.isEmpty() && seek_guest(g, number);
    // Fields of a guest that was not found read as empty, so the name displays below are cleared
    // for an unknown or empty number.
    const auto t = [&](const char* f) { return found ? g.text(QString::fromLatin1(f)) : QString(); };
    const QString name = t("name1").trimmed().isEmpty() ? t("name2").trimmed() : t("name1").trimmed();
    d_name2->set_value(xbase::value(name));
    d_name2->setToolTip(t("city").trimmed());
    d_name3->set_value(xbase::value(t("name3").trimmed()));
    // Codes are derived once per newly chosen guest, so confirming the same number again keeps
    // what the user changed since. An unknown number leaves last_guest_ as it was, while an
    // emptied box clears it, and choosing the same guest after that derives again.
    if (!derive || !found || number == last_guest_.trimmed()) {
        if (found || number.isEmpty())
            last_guest_ = number;
        return;
    }
    // Derived codes go through enter, set and confirm, so the rules attached to these controls run
    // as if the user had chosen the code.
    const auto set_code = [](nelvcombobox* c, const QString& code) {
        forms::enter(*c);
        forms::set(*c, xbase::value(code));
        forms::confirm(*c);
    };
    const QString user01 = t("user01");
    // The first two characters of the user01 code's control give the reservation type. This comes
    // before the guest code, whose own type, when it has one, replaces it.
    if (!user01.trimmed().isEmpty() && nelv1.code(QStringLiteral("user01"), xbase::value(user01))
        && !nelv1.control().left(2).trimmed().isEmpty())
        set_code(i_regcode, nelv1.control().left(2));
    const QString guestcode = t("guestcode");
    if (!guestcode.trimmed().isEmpty() && nelv1.code(QStringLiteral("guestcode"), xbase::value(guestcode))) {
        const engines::common::guestcode_control control(nelv1.control());
        const QString type = control.text(control.regcode), board = control.text(control.boardtype);
        // A blank type or board in the guest code leaves the present choice alone.
        if (!type.trimmed().isEmpty())
            set_code(i_regcode, type);
        if (!board.trimmed().isEmpty())
            set_code(i_boardtype, board);
    }
    w.replace(QStringLiteral("match1"), xbase::value(t("match1")));
    w.replace(QStringLiteral("guestcode"), xbase::value(guestcode.left(3)));
    w.replace(QStringLiteral("nation2"), xbase::value(t("nation2")));
    // Written to the row first, then shown, then confirmed: the confirmation works with what the
    // control holds.
    for (forms::form_control* c : std::initializer_list<forms::form_control*>{i_match1, i_guestcode, i_nation2}) {
        c->refresh();
        forms::confirm(*c);
    }
    // The match code is skipped when the guest brought one, and typing goes on at the board.
    QWidget* next = t("match1").trimmed().isEmpty() ? static_cast<QWidget*>(i_match1) : i_boardtype;
    next->setFocus(Qt::OtherFocusReason);
    // The key joins names, city, e-mail, street, zip and second match code without separators, in
    // capitals.
    blacklist((t("name1").trimmed() + t("name2").trimmed() + t("name3").trimmed() + t("city").trimmed()
               + t("email").trimmed() + t("street").trimmed() + t("zip").trimmed() + t("match2").trimmed())
                  .toUpper());
    last_guest_ = number;
}

void m_quickres::blacklist(const QString& key)
{
    // the guest file's check; the key is kept so that the same guest is not searched twice
    if (key.isEmpty() || key == last_key_)
        return;
    // The key is stored before the check starts, so a confirmation arriving while the check is
    // busy with the same key does not start it again.
    last_key_ = key;
    desk_api::check_blacklist(session(), key, this);
}

void m_quickres::rtype_confirmed()
{
    if (p_hostel_bed_category)
        return;
    const QString code = row().text(QStringLiteral("rtype"));
    if (!nelv1.code(QStringLiteral("rtype"), xbase::value(code)))
        return;
    // Characters 11 and 12 of the type's control text hold its beds: "02" there sets number2 to 2.
    // Blanks or other text convert to 0 and leave the number as it is.
    const int beds = nelv1.control().mid(10, 2).trimmed().toInt();
    if (beds > 0) {
        row().replace(QStringLiteral("number2"), xbase::value(xbase::decimal(beds)));
        i_number2->refresh();
    }
}

void m_quickres::fill_packages()
{
    auto* list = dynamic_cast<package_list*>(i_inclusive);
    if (!list)
        return;
    // The selection is saved before the list is cleared and set again at the end. A package that
    // has dropped out of the list meanwhile is added back by set_value with its code alone.
    const QString keep = list->value().text();
    list->clear();
    // The empty first row lets the user take the package off again.
    list->addItem(QString(), QString());
    db::cursor& incl = session().at(QStringLiteral("s_incl"));
    const xbase::date arrival = row().stamp(QStringLiteral("arrival")).to_date();
    const framework::house_key house = form_house();
    db::order_guard guard(&incl, QStringLiteral("st_incl"));
    // The scan needs the order that starts with organisation and firm, so that it meets the
    // articles of this house.
    incl.set_order(QStringLiteral("st_incl"));
    incl.scan_key({house.org(), house.firm()},
                        [&](db::cursor& a) {
                            const QString code = a.text(QStringLiteral("article")).trimmed();
                            // A missing, blank or F field keeps the article in the list; any other
                            // content takes it out.
                            const bool quick_off = a.field_index(QStringLiteral("inclquick")) >= 0
                                && !xbase::to_text(a.get(QStringLiteral("inclquick"))).trimmed().isEmpty()
                                && xbase::to_text(a.get(QStringLiteral("inclquick"))).trimmed() != u"F";
                            // Returning true goes on with the next article; the row is left out
                            // without ending the scan.
                            if (a.text(QStringLiteral("disable")) == u"Y" || code == u"*SPLIT" || quick_off)
                                return true;
                            QString price;
                            // The price is the one valid on the day of arrival. An article without
                            // a price for that day is still listed, with nothing after its
                            // description.
                            if (const auto p = engines::common::dated_values::price_on(session(), framework::house_key(corg, cfirm), code, arrival))
                                price = QLocale(QLocale::English).toString(p->pricea.to_double(), 'f', 2) + u' ' + p->pricec.trimmed();
                            // The text is for reading, the last argument is the data that value()
                            // returns. Changing the layout of the text does not affect which
                            // package is stored.
                            list->addItem(code + QStringLiteral("  ") + hq_->getartd(framework::g().inst.g_language, a.alias()).trimmed()
                                              + QStringLiteral("  ") + price,
                                          code);
                            return true;
                        });
    list->set_value(xbase::value(keep));
}

void m_quickres::inclusive_confirmed()
{
    db::cursor& w = row();
    const QString code = w.text(QStringLiteral("inclusive")).trimmed();
    db::cursor& incl = session().at(QStringLiteral("s_incl"));
    db::order_guard guard(&incl, QStringLiteral("st_incl"));
    incl.set_order(QStringLiteral("st_incl"));
    // An empty code is not looked up. It then counts as not found, and price and currency are
    // cleared below.
    const bool found = !code.isEmpty() && incl.seek_fields({corg, cfirm, code}, db::seek_mode::exact);
    xbase::decimal price(0);
    QString currency(4, u' ');
    if (found) {
        QString warnings;
        // A package the present stay does not fit may change the dates in the row, so arrival,
        // departure, nights and both weekdays are shown afresh.
        if (hq_->package_broken(k_row)) {
            hq_->inclnights(warnings, k_row);
            for (forms::form_control* c : std::initializer_list<forms::form_control*>{i_arrival, i_departure, i_nights})
                c->refresh();
            for (const char* name : {"d_weekday1", "d_weekday2"})
                if (forms::form_control* c = forms::find_control(this, QString::fromLatin1(name)))
                    c->refresh();
        }
        // The board is touched only when the package names one.
        if (!incl.text(QStringLiteral("boardtype")).trimmed().isEmpty()) {
            hq_->inclboard(warnings, k_row);
            i_boardtype->refresh();
        }
        // Warnings are collected from both steps and shown once. Nothing is shown while the dialog
        // is still being filled and not yet visible, or where warnings are switched off.
        if (isVisible() && !warnings.isEmpty() && framework::g().inst.g_warning != 0)
            m_warning::show_warning(warnings);
        // The arrival is read from the row only now, so the price follows the date that the
        // package's nights step left there.
        if (const auto p = engines::common::dated_values::price_on(session(), framework::house_key(corg, cfirm), code, w.stamp(QStringLiteral("arrival")).to_date())) {
            price = p->pricea;
            currency = p->pricec;
        }
    }
    // Written in every case: with no package or no price the row gets 0 and a currency of four
    // blanks, so nothing of an earlier choice remains.
    w.replace(QStringLiteral("incprice"), xbase::value(price));
    w.replace(QStringLiteral("incpricec"), xbase::value(currency));
    i_incprice->refresh();
    i_incpricec->refresh();
}

// --- checks ---------------------------------------------------------------------------------

bool m_quickres::check_all()
{
    // Findings pile up in nelv1 during the whole method. They are cleared first, so that errors of
    // an earlier attempt do not block this one.
    nelv1.clear_errors();
    db::cursor& w = row();
    const QString number = w.text(QStringLiteral("guest")).trimmed();
    if (!number.isEmpty()) {
        db::cursor& g = session().at(QStringLiteral("s_guest"));
        // The existence of the guest and its lock are separate checks. The lock is read straight
        // from the cursor, which the successful lookup left on that guest. An empty number is not
        // looked up here.
        if (seek_guest(g, number)) {
            nelv1.check(QStringLiteral("guest1"), xbase::value(QStringLiteral("Y")));
            nelv1.check(QStringLiteral("guest2"), xbase::value(g.text(QStringLiteral("res_lock"))));
        } else {
            nelv1.check(QStringLiteral("guest1"), xbase::value(QStringLiteral("N")));
        }
    }
    // The dialog's controls by name, each name's first in the walk's order (as find_control
    // finds it): one walk for all the fields, not one for each.
    QHash<QString, forms::form_control*> named;
    forms::walk_controls(this, [&named](forms::form_control& c) {
        const QString name = c.name().toLower();
        // The first control of a name wins, which matters where the same name occurs twice.
        if (!named.contains(name))
            named.insert(name, &c);
        return true;
    });
    for (int i = 0; i < w.field_count(); ++i) {
        const QString field = w.def().field(i).name.toLower();
        if (field == u"org" || field == u"firm")
            continue;
        // Only fields with a control that is not hidden are checked. In a hotel, for instance,
        // i_number is hidden and number is passed over.
        QWidget* c = nullptr;
        if (field == u"inclusive")
            c = i_inclusive;
        else if (forms::form_control* fc = named.value(QStringLiteral("i_") + field))
            c = fc->widget();
        // The children counters lie in their blocks, which check nothing here.
        if (!c || c->isHidden() || qobject_cast<s_reser_children*>(c->parentWidget()))
            continue;
        nelv1.check(field, w.get(i));
    }
    // The same counter that apply_visibility leaves showing is the one tested here.
    const xbase::decimal guests = w.number(is_hotel ? QStringLiteral("number2") : QStringLiteral("number"));
    // What the controls refuse is refused here too, for the values never typed.
    if (const QString why = guests_refusal(xbase::value(guests)); !why.isEmpty())
        nelv1.add_finding(is_hotel ? QStringLiteral("number2") : QStringLiteral("number"), why);
    if (const QString why = arrival_refusal(w.get(QStringLiteral("arrival"))); !why.isEmpty())
        nelv1.add_finding(QStringLiteral("arrival"), why);
    xbase::decimal children(0);
    for (int k = 1; k <= 7; ++k)
        children = children + w.number(QStringLiteral("children%1").arg(k));
    // There must be more guests than children, so at least one adult remains: 3 guests with 2
    // children pass, 2 with 2 do not. With both at zero this is skipped, since the missing guests
    // are already a finding.
    if ((!guests.is_zero() || !children.is_zero()) && !(guests > children))
        nelv1.check(QStringLiteral("childlogic"), xbase::value(QStringLiteral("N")));
    if (nelv1.errorm.isEmpty()) {
        // A message window left from an earlier failed attempt is closed once everything passes.
        if (m_errormsg::find())
            m_errormsg::release_window();
        return true;
    }
    // The controls are refreshed before the messages appear, so the user compares the messages
    // with the values that were really tested.
    refresh_form();
    m_errormsg::show_messages(nelv1.errorm, true, {}, this);
    return false;
}

// --- linked forms, keys, closing ------------------------------------------------------------

// The guest form as the picker of i_guest; a new guest is started there while no guest is
// chosen or the chosen one is locked against edits. The right click shows the guest list.
void m_quickres::guest_button(bool right_click)
{
    // The form is remembered even when the method then returns early, because releaseforms has to
    // deal with it on closing.
    nelvform* f = desk_api::guest_picker::open(*i_button_g2, *this, QStringLiteral("i_guest"));
    guest_form_ = f;
    // A guest form in the middle of an edit is left exactly as it is, on its page and with its
    // record.
    if (!f || desk_api::guest_picker::editing(*f))
        return;
    if (right_click) {
        f->set_active_page(forms::list_page);
        f->refresh_form();
        return;
    }
    const QString number = row().text(QStringLiteral("guest")).trimmed();
    db::cursor& g = session().at(QStringLiteral("s_guest"));
    // seek_guest also moves the cursor, so the lock must be tested after it in the same condition.
    const bool locked = !number.isEmpty() && seek_guest(g, number) &&
                        g.logical(QStringLiteral("editlock"));
    if (number.isEmpty() || locked)
        if (auto* guests = dynamic_cast<desk_api::guest_operations*>(f))
            guests->add_guest();
}

// A guest of the guest file dragged from a guest list onto the guest box, a text module of
// the house onto the memo: each taken as typed, while its box takes input.
void m_quickres::wire_drops()
{
    i_guest->installEventFilter(this);
    // The cast relies on notes_rows having built the memo as a text_drop_box.
    auto* memo = static_cast<forms::text_drop_box*>(i_memo);
    memo->fits = [this](const QString& house) {
        // House and state of the box are asked at the time of the drag, not when the handler is
        // set.
        return i_memo->isEnabled() && !i_memo->isReadOnly() && house == form_house().key();
    };
    memo->take = [this](const QString& text, bool at_start) {
        // As on the text page, a drop at the start replaces the memo and one elsewhere is added at
        // the end: "AB" and "CD" give "CD" or "ABCD".
        forms::input(*i_memo, xbase::value::memo(at_start ? text : i_memo->toPlainText() + text));
        raise();
    };
}

bool m_quickres::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == i_guest) {
        const auto take = [this](const QString& guest) {
            // forms::input takes the number the way typing does, so the guest's codes follow from
            // the confirmation of the box.
            forms::input(*i_guest, xbase::value(guest.trimmed()));
            activateWindow();
            raise();
        };
        // A handled event stops here and does not reach the text box, which could otherwise insert
        // the dragged data as plain text. All other events go on to the base form.
        if (forms::handle_guest_drop(e, i_guest->isEnabled(), guest_house(), take))
            return true;
    }
    return nelvform::eventFilter(watched, e);
}

// A swiped card: the guest form of the guest button (kept or opened for i_guest) makes a new
// guest from it.
void m_quickres::card_read()
{
    nelvform* f = desk_api::guest_picker::open(*i_button_g2, *this, QStringLiteral("i_guest"));
    guest_form_ = f;
    // Without a form, or with one that has no guest operations, the card is dropped silently.
    if (auto* guests = dynamic_cast<desk_api::guest_operations*>(f))
        guests->take_card(cardreaderstring_);
}

void m_quickres::releaseforms()
{
    if (guest_form_) {
        // A guest form with an edit in progress stays open for the user, but out of paste mode,
        // since this dialog will no longer be there to take a guest. Otherwise the form is deleted
        // once control is back in the event loop.
        if (!desk_api::guest_picker::editing(*guest_form_))
            guest_form_->deleteLater();
        else
            guest_form_->pastemode = false;
        guest_form_ = nullptr;
    }
    desk_api::text_library::release(*i_button_m);
}

void m_quickres::release()
{
    releaseforms();
    // run() waits for this flag. The dialog is only hidden here, not deleted, so the caller can
    // still read it afterwards.
    released_ = true;
    if (m_errormsg::find())
        m_errormsg::release_window();
    hide();
}

void m_quickres::closeEvent(QCloseEvent* e)
{
    releaseforms();
    // Closing by the window's button ends run() like cancel does.
    released_ = true;
    nelvform::closeEvent(e);
}

void m_quickres::keyPressEvent(QKeyEvent* e)
{
    // Card reader: its start key collects the card's characters up to Enter, which goes to
    // the guest form once it can take it.
    if (cardreader_) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // The collecting ends before the card is handed over, so keys pressed during that step
            // are normal keys again.
            cardreader_ = false;
            card_read();
        } else {
            cardreaderstring_ += e->text();
        }
        return;
    }
    // Qt's modifier flags begin at bit 25 with Shift, so the shift gives small numbers: none 0,
    // Shift 1, Ctrl 2, Shift with Ctrl 3. Key and modifiers have to match exactly.
    if (e->key() == cardreaderstart && int(e->modifiers() >> 25) == cardreaderstarta) {
        cardreader_ = true;
        // The text of the start key is kept as the beginning of the card's text, and anything from
        // an earlier card is replaced.
        cardreaderstring_ = e->text();
        return;
    }
    // Option buttons offer no way back to no choice, so Delete sets the group to 0. set() alone
    // changes the control; write_source() brings the 0 into the row.
    if (e->key() == Qt::Key_Delete && i_gender->isAncestorOf(focusWidget())) {
        forms::set(*i_gender, xbase::value(xbase::decimal(0)));
        i_gender->write_source();
        return;
    }
    // Ctrl+Enter creates and saves; Enter on a button presses it, elsewhere it moves on.
    const auto enter = [this, ctrl = bool(e->modifiers() & Qt::ControlModifier)] {
        if (ctrl) {
            // The focus moves to the button first, so that the box being typed in is left, and its
            // value confirmed, before the click creates the reservation.
            cmdcreasav->setFocus();
            cmdcreasav->click();
        } else if (auto* b = qobject_cast<QPushButton*>(focusWidget())) {
            b->click();
        } else if (focusWidget() != i_memo) {
            focusNextChild();
        }
    };
    // Escape presses the cancel button, so it ends in release() like a click. A key that is not
    // taken goes to the base form.
    if (!forms::take_dialog_key(*this, e, {.escape = [this] { cmdcancel->click(); }, .enter = enter, .buttons = false, .plain_enter = false}))
        nelvform::keyPressEvent(e);
}

void m_quickres::run()
{
    // In an automatic run nobody is there to answer, so the dialog is not shown and the method
    // returns at once.
    if (framework::g().run.g_autostart)
        return;
    show_form(nullptr);
    QEventLoop loop;
    // Blocks the caller while events go on being handled, and sleeps between them. Both conditions
    // are needed: released_ covers release() and closing, and isVisible() covers a dialog hidden
    // in some other way, which would otherwise keep the loop waiting.
    while (!released_ && isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace reservation
