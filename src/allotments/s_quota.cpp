#include "allotments/s_quota.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QLabel>
#include <QPalette>
#include <QDateTime>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>

#include "allotments/m_float.h"
#include "allotments/quota_days.h"
#include "allotments/s_quota_mover.h"
#include "desk_api/widgets/guest_picker.h"
#include "framework/forms/d_weekday1.h"
#include "framework/forms/d_weekday2.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/hooked.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace allotments {

namespace {

using xbase::s;

const QString k_head = s("s_quota");


constexpr int most_nights = 1500;

long long whole(const xbase::value& v)
{
    if (v.is_numeric())
        return v.number().to_int();
    return v.is_text() ? v.text().trimmed().toLongLong() : 0;
}

// The colour code picker: the list "color" over the number field `color`, which the form
// writes itself (the code's number), so the box writes no field of its own.
class colour_code_box : public forms::hooked<nelvcombobox> {
public:
    using forms::hooked<nelvcombobox>::hooked;
    db::cursor* table() const override { return nullptr; }
};

// A colour code as the list holds it: two digits, blank for none.
QString colour_code_text(long long n) { return n <= 0 ? QString() : QString::number(n).rightJustified(2, u'0'); }

QColor rgb(long long c) { return QColor(int(c % 256), int((c / 256) % 256), int((c / 65536) % 256)); }

// The weekday name of one of the bulk period's boxes.
class bulk_weekday : public d_weekday1 {
public:
    bulk_weekday(const QString& name, const QString& date_box, QWidget* parent)
        : d_weekday1(name, date_box, parent), box_(date_box)
    {
        setMaximumWidth(100);
    }

protected:
    // the box is bound to no field: its text read as a date
    void on_refresh() override
    {
        nelvform* f = form();
        forms::form_control* box = f ? forms::find_control(f, box_) : nullptr;
        const xbase::date day = box ? xbase::ctod(box->value().text().trimmed(), f->session().settings()) : xbase::date();
        set_value(xbase::value(f ? description(f->nelv1, s("weekday"), weekday_code(day)) : s(" ")));
    }

private:
    QString box_;
};

}  // namespace

s_quota::s_quota(QWidget* parent)
    : list_form(s("s_quota"), k_head, parent), store(session(), framework::g())
{
    open_table(s("s_firm"), s("s_firm"), s("lkey"));
    open_table(k_head, k_head, s("reg"));
    open_table(s("s_guest"), s("s_guest"), s("lkey"));
    open_table(s("s_room"), s("s_room"), s("lkey"));
    // what the free figures of the day page count
    open_table(s("s_closed"), s("s_closed"), s("lkey"));
    open_table(s("s_reser_d"), s("s_reser_d"), s("lkey"));
    store.open();
    session().select(k_head);

    using namespace forms;
    make_list_page();
    make_bar();
    bar->childalias[0] = s("s_reser_d1");
    bar->childalias[9] = s("s_quota_d");
    build.add_columns({{"reg", "reg"}, {"match1", "match1"}, {"guest_r", "guest_r"},
                       {.field = "arrival", .tag = "arrival", .ctod = true}, {.field = "departure", .tag = "depart", .ctod = true},
                       {"descript"}});
    build.add_stamp_columns();

    build.page(s("Page2"), stack({row(s("freebeds"), {check(s("freebeds")).valid([this] {
                                                         if (days)
                                                             days->show_rows();
                                                     }),
                                                     stretch()}),
                                  widget([this](QWidget* p) -> QWidget* { return days = new quota_days(*this, store, p); }).stretch(1),
                                  bulk_block()}));

    const auto side_button = [](const char* name, nelvcmdbutton*& into) {
        return make<nelvcmdbutton>(s(name)).into(into).then<nelvcmdbutton>([](nelvcmdbutton* b) {
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::ClickFocus);  // the tab key passes it
        });
    };
    build.page(s("Page3"),
               column({keys({s("org"), s("firm")}), text(s("reg")).width(120), text(s("descript")), text(s("match1")),
                       forms::row(s("guest_r"), {text(s("guest_r")).width(120).valid([this] { align_holder(); }).then([this](QWidget* box) {
                                                     // a guest dragged from a guest list of the house's guest file
                                                     box->setAcceptDrops(true);
                                                     box->installEventFilter(this);
                                                 }),
                                                 side_button("i_button_g1", i_button_g1),
                                                 widget(d_name2 = new QLabel(this)), widget(d_name3 = new QLabel(this)), stretch()}),
                       picker(s("regcode")).valid([this] { type_chosen(); }),
                       // the colour code (a number of the list "color") with its sample and the
                       // two colour buttons
                       forms::row(s("color"), {picker(s("color")).unbound().as<colour_code_box>().valid([this] { colour_code_chosen(); }),
                                               widget(d_color2 = new QLabel(s("AB"), this)), side_button("i_button_b", i_button_b),
                                               side_button("i_button_f", i_button_f), stretch()}),
                       forms::row(s("arrival"), {text(s("arrival")).width(120).valid([this] { period_changed(s("arrival")); }),
                                                 widget([](QWidget* p) -> QWidget* { return new d_weekday1(p); }), stretch()}),
                       forms::row(s("departure"), {text(s("departure"))
                                                       .width(120)
                                                       .refused([this] { return departure_refusal(); })
                                                       .valid([this] { period_changed(s("departure")); }),
                                                   widget([](QWidget* p) -> QWidget* { return new d_weekday2(p); }), stretch()}),
                       count(s("nights")).top(most_nights).width(90).valid([this] { period_changed(s("nights")); }),
                       count(s("qdays")).top(999).width(90), count(s("qhours")).top(23).width(90), stamps()}));
    d_name2->setObjectName(s("d_name2"));
    d_name3->setObjectName(s("d_name3"));
    d_color2->setObjectName(s("d_color2"));
    d_color2->setAlignment(Qt::AlignCenter);
    d_color2->setFixedWidth(40);
    d_color2->setAutoFillBackground(true);
    connect(i_button_b, &QPushButton::clicked, this, [this] { pick_colour(s("bgcolor")); });
    connect(i_button_f, &QPushButton::clicked, this, [this] { pick_colour(s("fgcolor")); });

    // the sub-quotas: name, bed link (operator, factor), room-type link (type, operator, factor)
    std::vector<std::vector<page_item>> lines;
    lines.push_back({label(s("slot")), label(s("qnam")), label(s("qnbo")), label(s("qnb")), label(s("qrtype")),
                     label(s("qrto")), label(s("qrt")), stretch()});
    // slots 12-17 only with the extended sub-quotas; the grid carries them all the same
    const int shown_slots = framework::g().inst.g_rtexweb ? engines::allotments::allotment_store::slot_count : 12;
    for (int k = 0; k < shown_slots; ++k) {
        const QString n = QString::number(k);
        lines.push_back({label(s("slot") + n), text(s("qnam_") + n).width(160).valid([this, k] { slot_named(k); }),
                         text(s("qnbo") + n).width(30),
                         text(s("qnb") + n).width(60), text(s("qrtype") + n).width(30), text(s("qrto") + n).width(30),
                         text(s("qrt") + n).width(60), stretch()});
    }
    build.page(s("Page4"), stack({forms::grid(std::move(lines)).column_stretch({0, 0, 0, 0, 0, 0, 0, 1}),
                                  column({text(s("lastupdate")).width(160)})}));
    build.page(s("Page5"), stack({forms::row(s("roomsleft"), {label(s("roomsright"))}),
                                  widget([this](QWidget* p) -> QWidget* { return rooms = new s_quota_mover(*this, p); })}));
    place_pages();

    bar->hooks.uniquekeybefore = [this] {
        db::cursor& h = *cursor(k_head);
        h.replace(s("ident"), engines::allotments::allotment_store::draw_ident(os::clock::now(), QRandomGenerator::global()->generateDouble()));
    };
    bar->hooks.addchildbefore = [this](const QString&) {
        show_days();
        show_rooms();
    };
    bar->hooks.checkall = [this] { check_number(); };
    // a new allotment's default type applies as if it were chosen
    bar->hooks.filldefault = [this] {
        if (!xbase::alltrim(cursor(k_head)->get(s("regcode")).text()).isEmpty())
            type_chosen();
    };
    bar->hooks.children = [this] {
        // the chosen rooms, in the order chosen
        if (rooms)
            cursor(k_head)->replace(s("qrooms0"), xbase::value::memo(rooms->chosen()));
        store.derive(framework::g().user.g_user);
    };
    bar->hooks.afterupdaterows = [this](const QString& what) {
        if (what == u"U")
            store.saved();
    };
    bar->hooks.delete_rows = [this] { store.prepare_remove(framework::g().user.g_user); };
    bar->hooks.navrefreshadd = [this] {
        if (!bar->editmode()) {
            show_days();
            show_rooms();
        }
    };
    bar->hooks.buttonrefresh = [this] {
        if (QPushButton* b1 = bar->button(s("cmd1")))
            b1->setEnabled(forms::form_registry::has(s("m_float")));
        if (days)
            days->set_editable(bar->editmode());
    };
    connect(bar->button(s("cmd1")), &QPushButton::clicked, this, &s_quota::run_floats);
    // the holder from the guest file of the house: the guest form as the picker of the box;
    // the right button starts a new guest there
    desk_api::guest_picker::wire(*i_button_g1, [this] { desk_api::guest_picker::open(*i_button_g1, *this, s("i_guest_r")); },
                                 [this] { desk_api::guest_picker::open_new(*i_button_g1, *this, s("i_guest_r")); });
    on_close(nullptr, [this] { desk_api::guest_picker::release(*i_button_g1); });
    // names and links given on the sub-quota page show on the day page at once
    connect(pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (last_page_ == k_slots_page - 1 && days)
            days->refill();
        last_page_ = page;
    });
    set_designed_size(820, 560);
}

// The bulk change of the chosen sub-quota over a period's ticked weekdays: the period (its
// three boxes keep inside the allotment's), the change of the count (operator and amount),
// the five float settings, the weekdays and the button. Bound to no field.
forms::page_item s_quota::bulk_block()
{
    using namespace forms;
    const auto unbound_count = [](const char* field, int top, int width) {
        return count(s(field)).unbound().top(top).width(width).blank_zero(false);
    };
    const auto weekday_of = [](const char* name, const char* box) {
        return widget([name, box](QWidget* p) -> QWidget* { return new bulk_weekday(s(name), s(box), p); });
    };
    std::vector<page_item> period{text(s("bfrom")).unbound().width(110).valid([this] { bulk_period(0); }),
                                  weekday_of("d_bfrom", "i_bfrom"), label(s("bto")),
                                  text(s("bto")).unbound().width(110).valid([this] { bulk_period(2); }),
                                  weekday_of("d_bto", "i_bto"),
                                  unbound_count("bnights", most_nights, 80).valid([this] { bulk_period(1); }), stretch()};
    std::vector<page_item> change{text(s("qoper")).unbound().width(40), unbound_count("chg", 800, 80)};
    for (const char* f : {"float", "floatmin", "floatmax", "floatrest", "lead"}) {
        change.push_back(label(s(f)));
        change.push_back(unbound_count(f, std::string_view(f) == "float" ? 900 : std::string_view(f) == "lead" ? 999 : 99999, 80));
    }
    change.push_back(stretch());
    std::vector<page_item> weekdays;
    for (int k = 1; k <= 7; ++k) {
        // each day's box with its name
        weekdays.push_back(label(s("dow") + QString::number(k)));
        weekdays.push_back(check(s("dow") + QString::number(k)).unbound());
    }
    weekdays.push_back(stretch());
    weekdays.push_back(make<nelvcmdbutton>(s("i_cmdchg")).then<nelvcmdbutton>([this](nelvcmdbutton* b) {
        connect(b, &QPushButton::clicked, this, [this] { run_bulk(); });
    }));
    return group(s("bulk"), {forms::row(s("bfrom"), std::move(period)), forms::row(s("qoper"), std::move(change)),
                             forms::row(s("dow"), std::move(weekdays))});
}

xbase::value s_quota::bulk_value(const char* name) const
{
    forms::form_control* c = forms::find_control(const_cast<s_quota*>(this), s("i_") + s(name));
    return c ? c->value() : xbase::value();
}

void s_quota::set_bulk(const char* name, const xbase::value& v)
{
    if (forms::form_control* c = forms::find_control(this, s("i_") + s(name)))
        forms::set(*c, v);
}

// Every box of the bulk change at its start: no period, "+", 0, every weekday ticked.
void s_quota::reset_bulk()
{
    bulk_from_ = bulk_to_ = {};
    set_bulk("bfrom", xbase::value(QString()));
    set_bulk("bto", xbase::value(QString()));
    for (const char* f : {"bnights", "chg", "float", "floatmin", "floatmax", "floatrest", "lead"})
        set_bulk(f, xbase::value(xbase::decimal()));
    set_bulk("qoper", xbase::value(s("+")));
    for (int k = 1; k <= 7; ++k)
        if (auto* tick = findChild<QAbstractButton*>(s("i_dow") + QString::number(k)))
            tick->setChecked(true);
    show_bulk_weekdays();
}

// The bulk period's three boxes agree and keep inside the allotment's period: `changed` 0
// the first day, 1 the nights, 2 the day after the last.
void s_quota::bulk_period(int changed)
{
    const db::cursor& h = *cursor(k_head);
    if (!h.on_row())
        return;
    const auto& set = session().settings();
    const xbase::date first = h.day(s("arrival")), end = h.day(s("departure"));
    xbase::date from = xbase::ctod(bulk_value("bfrom").text().trimmed(), set);
    xbase::date to = xbase::ctod(bulk_value("bto").text().trimmed(), set);
    long long nights = std::clamp<long long>(whole(bulk_value("bnights")), 0, most_nights);
    if (!from.empty() && from < first)
        from = first;
    if (from.empty()) {
        nights = 0;
    } else if (changed == 2) {
        if (!to.empty() && to > end)
            to = end;
        nights = to.empty() ? 0 : std::clamp<long long>(to - from, 0, most_nights);
        to = from.add_days(nights);
    } else {
        to = from.add_days(nights);
        if (to > end) {
            to = std::max(end, from);
            nights = to - from;
        }
    }
    bulk_from_ = from;
    bulk_to_ = from.empty() ? xbase::date() : to;
    set_bulk("bfrom", xbase::value(from.empty() ? QString() : xbase::dtoc(from, set)));
    set_bulk("bto", xbase::value(bulk_to_.empty() ? QString() : xbase::dtoc(bulk_to_, set)));
    set_bulk("bnights", xbase::value(xbase::decimal(nights)));
    show_bulk_weekdays();
}

void s_quota::show_bulk_weekdays()
{
    for (const char* name : {"d_bfrom", "d_bto"})
        if (forms::form_control* c = forms::find_control(this, s(name)))
            c->refresh();
}

int s_quota::run_bulk()
{
    if (!bar->editmode() || bulk_from_.empty() || bulk_to_ <= bulk_from_ || !days)
        return 0;
    engines::allotments::allotment_store::bulk b;
    b.from = bulk_from_;
    b.to = bulk_to_;
    b.slot = days->slot();
    for (int k = 1; k <= 7; ++k) {
        auto* tick = findChild<QAbstractButton*>(s("i_dow") + QString::number(k));
        b.weekdays[size_t(k - 1)] = tick && tick->isChecked();
    }
    const QString op = bulk_value("qoper").text().trimmed();
    b.op = op.isEmpty() ? QChar(u' ') : op.at(0);
    b.amount = whole(bulk_value("chg"));
    b.percent = whole(bulk_value("float"));
    b.minimum = whole(bulk_value("floatmin"));
    b.maximum = whole(bulk_value("floatmax"));
    b.rest = whole(bulk_value("floatrest"));
    b.lead = whole(bulk_value("lead"));
    const int changed = store.bulk_change(b);
    days->show_rows();
    return changed;
}

void s_quota::init()
{
    nelvform::init();
    show_days();
    show_rooms();
}

void s_quota::refresh_form()
{
    nelvform::refresh_form();
    if (days && bar)
        days->set_editable(bar->editmode());
    show_head();
}

// The holder's names, the colour code and the colour sample of the allotment shown.
void s_quota::show_head()
{
    if (!d_name2)
        return;
    const db::cursor& h = *cursor(k_head);
    const bool on = h.on_row();
    const auto names = on ? store.holder_names() : std::pair<QString, QString>{};
    d_name2->setText(names.first);
    d_name3->setText(names.second);
    const long long back = on ? h.number(s("bgcolor")).to_int() : 0, fore = on ? h.number(s("fgcolor")).to_int() : 0;
    const bool none = back == 0 && fore == 0;
    QPalette p = d_color2->palette();
    p.setColor(QPalette::Window, none ? QColor(192, 192, 192) : rgb(back));
    p.setColor(QPalette::WindowText, none ? QColor(192, 192, 192) : rgb(fore));
    d_color2->setPalette(p);
    if (auto* box = findChild<nelvcombobox*>(s("i_color"))) {
        box->set_value(xbase::value(on ? colour_code_text(h.number(s("color")).to_int()) : QString()));
        if (auto* d = dynamic_cast<nelvdescript*>(forms::find_control(this, s("d_color"))))
            d->set_value(xbase::value(box->description()));
    }
}

std::function<QColor(const QColor&, QWidget*)>& s_quota::colour_dialog()
{
    static std::function<QColor(const QColor&, QWidget*)> f = [](const QColor& now, QWidget* parent) {
        return QColorDialog::getColor(now, parent);
    };
    return f;
}

void s_quota::colour_code_chosen()
{
    db::cursor& h = *cursor(k_head);
    auto* box = findChild<nelvcombobox*>(s("i_color"));
    if (!h.on_row() || !box || !bar->editmode())
        return;
    bool ok = false;
    const long long n = box->currentText().trimmed().toLongLong(&ok);
    h.replace(s("color"), xbase::decimal(ok && n > 0 ? n : 0));
    apply_colour_code();
    show_head();
}

// A code of the list "color" whose control string holds colours sets both.
void s_quota::apply_colour_code()
{
    db::cursor& h = *cursor(k_head);
    const QString code = colour_code_text(h.number(s("color")).to_int());
    if (code.isEmpty() || !nelv1.code(s("color"), xbase::value(code)))
        return;
    if (const auto c = engines::allotments::allotment_store::code_colours(nelv1.control())) {
        h.replace(s("bgcolor"), xbase::decimal(c->back));
        h.replace(s("fgcolor"), xbase::decimal(c->fore));
    }
}

void s_quota::pick_colour(const QString& field)
{
    db::cursor& h = *cursor(k_head);
    if (!h.on_row() || !bar->editmode() || !colour_dialog())
        return;
    const QColor c = colour_dialog()(rgb(h.number(field).to_int()), this);
    if (!c.isValid())
        return;
    h.replace(field, xbase::decimal(c.red() + 256LL * c.green() + 65536LL * c.blue()));
    // a colour code with colours of its own overrides the chosen colour
    apply_colour_code();
    show_head();
}

void s_quota::take_holder(const QString& guest)
{
    if (forms::form_control* c = forms::find_control(this, s("i_guest_r")))
        forms::input(*c, xbase::value(guest));
}

// A guest dragged from a guest list of the house's guest file is taken as the holder while
// editing; a guest of another guest file is refused.
bool s_quota::eventFilter(QObject* watched, QEvent* event)
{
    if (watched->objectName() == u"i_guest_r") {
        const auto take = [this](const QString& guest) {
            take_holder(guest);
            activateWindow();
            raise();
        };
        const bool on = cursor(k_head)->on_row();
        if (forms::handle_guest_drop(event, bar && bar->editmode() && on, on ? store.guest_house() : QString(), take))
            return true;
    }
    return nelvform::eventFilter(watched, event);
}

void s_quota::show_rooms()
{
    if (!rooms)
        return;
    db::cursor& h = *cursor(k_head);
    rooms->fill(h.on_row() ? h.get(s("qrooms0")).text() : QString());
}

void s_quota::show_days()
{
    if (!days)
        return;
    db::cursor& h = *cursor(k_head);
    if (h.on_row())
        store.load_grid();
    else
        store.grid().revert_all();
    days->refill();
    reset_bulk();
}

// The period's three fields agree: a changed arrival or number of nights moves the
// departure, a changed departure the number of nights; the grid then shows the new nights.
void s_quota::period_changed(const QString& field)
{
    db::cursor& h = *cursor(k_head);
    const xbase::date arrival = h.day(s("arrival"));
    if (arrival.empty())
        return;
    long long nights = h.number(s("nights")).to_int();
    if (field == u"departure") {
        const xbase::date departure = h.day(s("departure"));
        nights = departure.empty() ? 0 : std::clamp<long long>(departure - arrival, 0, most_nights);
        h.replace(s("nights"), xbase::decimal(nights));
    }
    nights = std::clamp<long long>(nights, 0, most_nights);
    h.replace(s("departure"), arrival.add_days(nights));
    store.fit_grid();
    days->refill();
    refresh_form();
}

// Guest numbers are held right-aligned, as the day rows and the counts compare them.
void s_quota::align_holder()
{
    db::cursor& h = *cursor(k_head);
    const QString typed = xbase::alltrim(h.get(s("guest_r")).text());
    h.replace(s("guest_r"), h.right_aligned(s("guest_r"), typed));
    // the holder's guest-code colours, where the house colours allotments by guest code
    if (house_flag("colg")) {
        const QString code = store.holder_code();
        if (!code.trimmed().isEmpty() && nelv1.code(s("guestcode"), xbase::value(code)))
            take_colours(98, engines::allotments::allotment_store::holder_colours(nelv1.control()));
    }
    refresh_form();
}

// A reservation type sets whether the allotment counts as allotment or booking and whether
// it is held as placeholder rows.
void s_quota::type_chosen()
{
    db::cursor& h = *cursor(k_head);
    const xbase::value code = h.get(s("regcode"));
    const bool found = !xbase::alltrim(code.text()).isEmpty() && nelv1.code(s("regcode"), code);
    const QString control = found ? nelv1.control() : QString();
    const auto f = engines::allotments::allotment_store::flags_of(control, found);
    h.replace(s("quota"), f.quota);
    h.replace(s("store"), f.store);
    h.replace(s("regcode_o"), f.regcode_o);
    // the type's colours, where the house colours allotments by type and the allotment has
    // no colours of its own
    if (found && house_flag("colr"))
        take_colours(99, engines::allotments::allotment_store::type_colours(control));
    show_head();
}

bool s_quota::house_flag(const char* field) const
{
    const db::cursor* f = cursor(s("s_firm"));
    return f && f->on_row() && f->field_index(s(field)) >= 0 && f->get(s(field)).text().trimmed() == u"Y";
}

// Colour code 98 (the holder's guest code) or 99 (the reservation type) with its colours,
// when the allotment has no colour code or already that one.
void s_quota::take_colours(int code, const std::optional<engines::allotments::allotment_store::colours>& c)
{
    db::cursor& h = *cursor(k_head);
    const long long now = h.number(s("color")).to_int();
    if (!c || (now != 0 && now != code))
        return;
    h.replace(s("color"), xbase::decimal(code));
    h.replace(s("bgcolor"), xbase::decimal(c->back));
    h.replace(s("fgcolor"), xbase::decimal(c->fore));
}

// The head page, where the number and the period are typed.
QString s_quota::head_page() const { return QString::number(k_head_page); }

// A number another allotment of the house carries is refused, by the rule "reg2" when the
// check table has one, else by the form's own message; the head page, where the number can
// be corrected, comes forward. A named sub-quota whose operator has no factor is refused on
// the sub-quota page.
void s_quota::check_number()
{
    if (const int k = store.slot_without_factor(); k >= 0) {
        const QString n = QString::number(k);
        nelv1.add_finding(s("qnb") + n + u';' + s("qrt") + n,
                          form_text(s("msgfactor")).arg(xbase::alltrim(cursor(k_head)->get(s("qnam_") + n).text())),
                          QString::number(k_slots_page));
    }
    if (!store.duplicate_number())
        return;
    const QString before = nelv1.errorm;
    if (nelv1.readcheck(s("reg2")))
        nelv1.check(s("reg2"), xbase::value(s("Y")));
    if (nelv1.errorm == before)
        nelv1.add_finding(s("reg"), form_text(s("msgreg2")), head_page());
    else
        nelv1.add_finding(s("reg"), {}, head_page());
}

// A message of the form's text rows ("*** name" where the row is missing).
QString s_quota::form_text(const QString& name)
{
    return nelv1.readlabel(s("FC"), name) ? xbase::rtrim(nelv1.c_label().text(s("errorm"))) : s("*** ") + name;
}

// A departure further than the nights the period may have is refused with their range,
// rather than cut to the longest period.
QString s_quota::departure_refusal()
{
    const db::cursor& h = *cursor(k_head);
    forms::form_control* box = forms::find_control(this, s("i_departure"));
    const xbase::date arrival = h.on_row() ? h.day(s("arrival")) : xbase::date();
    const xbase::value typed = box ? box->value() : xbase::value();
    const xbase::date departure = typed.is_date() ? typed.as_date() : xbase::ctod(typed.text().trimmed(), session().settings());
    if (arrival.empty() || departure.empty() || departure - arrival <= most_nights)
        return {};
    return form_text(s("msgnights")) + s(" (") + QString::number(departure - arrival) + u')';
}

// A sub-quota named while it links nothing starts as one bed a unit, so that its counts
// hold beds; its links stay as given otherwise.
void s_quota::slot_named(int k)
{
    db::cursor& h = *cursor(k_head);
    const QString n = QString::number(k);
    if (!h.on_row() || !bar->editmode() || xbase::alltrim(h.get(s("qnam_") + n).text()).isEmpty())
        return;
    for (const char* f : {"qnbo", "qrto", "qrtype"})
        if (!h.get(s(f) + n).text().trimmed().isEmpty())
            return;
    if (!h.get(s("qnb") + n).number().is_zero() || !h.get(s("qrt") + n).number().is_zero())
        return;
    h.replace(s("qnbo") + n, s("*"));
    h.replace(s("qnb") + n, xbase::decimal(1));
    for (const char* f : {"i_qnbo", "i_qnb"})
        if (forms::form_control* c = forms::find_control(this, s(f) + n))
            c->refresh();
}

void s_quota::run_floats()
{
    if (!forms::form_registry::has(s("m_float")))
        return;
    const xbase::value args[] = {xbase::value(corg), xbase::value(cfirm)};
    // a modal window that shows its progress; the form goes on once the run is over
    QPointer<nelvform> run = forms::form_registry::make(s("m_float"), args);
    if (run)
        run->show_form();
    if (auto* window = qobject_cast<m_float*>(run.data())) {
        window->run();
        window->close();
    }
    if (run)
        run->deleteLater();
    if (!bar->editmode()) {
        store.days().refresh();
        store.holds().refresh();
        show_days();
    }
}

}  // namespace allotments
