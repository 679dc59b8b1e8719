#include "reservation/quick/m_quickres.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engines/dated_values.h"
#include "engines/f_hq.h"
#include "framework/forms/combo_list_target.h"
#include "framework/forms/d_weekday1.h"
#include "framework/forms/d_weekday2.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/i_nights.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/m_warning.h"
#include "framework/forms/nelv_set_defaults.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvoptiongroup.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvspinner.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/user_steps.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/form/guest_picker.h"
#include "reservation/form/s_reser.h"
#include "reservation/form/page_controls.h"
#include "reservation/form/s_reser_children.h"

namespace reservation {

namespace {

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

bool on_row(const db::cursor& c) { return !c.eof() && !c.bof(); }

QChar at_pos(const QString& s, int position)
{
    return position >= 1 && position <= s.size() ? s.at(position - 1) : QChar(u' ');
}

// The package list: article, description and price per row; the value is the article.
class package_list : public QComboBox, public forms::form_control {
public:
    package_list(const QString& name, QWidget* parent, const QString& source) : QComboBox(parent)
    {
        setObjectName(name);
        control_source = source;
        connect(this, &QComboBox::activated, this, [this](int) { forms::confirm(*this); });
    }
    std::function<void()> on_when, on_valid;
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::combo_box; }
    xbase::value value() const override { return xbase::value(currentIndex() < 0 ? QString() : currentData().toString()); }
    void set_value(const xbase::value& v) override
    {
        const QString code = v.is_null() ? QString() : v.text().trimmed();
        const int at = findData(code);
        if (at < 0 && !code.isEmpty()) {
            addItem(code, code);
            setCurrentIndex(count() - 1);
            return;
        }
        setCurrentIndex(at);
    }
    bool when() override
    {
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
        if (!view()->isVisible())
            forms::user_steps::focus_out(*this, e);
    }
};

}  // namespace

// --- opening ------------------------------------------------------------------------------

m_quickres::opening m_quickres::read_arguments(std::span<const xbase::value> args)
{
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
    number(8, o.spare);
    if (args.size() > 9 && args[9].is_numeric())
        o.nights = int(args[9].number().to_int());
    return o;
}

m_quickres::m_quickres(QWidget* parent) : nelvform(QStringLiteral("m_quickres"), parent)
{
    modal = true;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_room"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_guest"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_pricelist"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_article"), QStringLiteral("s_incl"), QStringLiteral("st_incl"));
    db::cursor& w = session().create_work(k_row, db::table_def::parse(QString::fromLatin1(k_layout), QStringLiteral("temp")));
    w.append();
    session().select(k_row);
    hq_ = std::make_unique<f_hq>(session(), &nelv1);
    recorder_ = std::make_unique<nelv_set_defaults>(nelv1);
    build();
    set_designed_size(760, 520);
}

m_quickres::~m_quickres() { releaseforms(); }

db::cursor& m_quickres::row() const { return session().at(k_row); }

m_quickres* m_quickres::make(const opening& o)
{
    auto* d = new m_quickres;
    d->start();
    d->open_on(o);
    return d;
}

QString m_quickres::house_text(const QString& field) const
{
    db::cursor* f = session().find(QStringLiteral("s_firm"));
    return f && on_row(*f) && f->field_index(field) >= 0 ? f->text(field) : QString();
}

QString m_quickres::guest_house() const { return house_text(QStringLiteral("orgc")) + house_text(QStringLiteral("firmc")); }

void m_quickres::open_on(const opening& o)
{
    if (!o.org.isEmpty()) {
        corg = xbase::padr(o.org, 3);
        cfirm = xbase::padr(o.firm, 3);
    }
    p_room = o.room;
    p_bed = o.beds;
    p_bedkey = o.bedkey;
    p_rtype = o.rtype;
    p_spare = o.spare;
    p_latest_departure = o.latest_departure;
    p_arrival = o.arrival.empty() ? os::clock::today() : o.arrival;
    // The house's own installation, when it has one; the tables follow it.
    work_in_house_folder(corg + cfirm);
    nelv1.set_house(corg, cfirm);
    position_house_row();
    db::cursor& w = row();
    db::cursor& rooms = session().at(QStringLiteral("s_room"));
    const bool room_found = rooms.seek(corg + cfirm + xbase::padr(o.room, 9), db::seek_mode::exact);
    const xbase::date arrival = o.arrival.empty() ? os::clock::today() : o.arrival;
    w.replace(QStringLiteral("arrival"), xbase::value(xbase::datetime::from_parts(arrival)));
    const QString h2 = house_text(QStringLiteral("housetype2"));
    is_hotel = at_pos(h2, 4) == u'Z';
    is_hotelshare = at_pos(h2, 6) == u'D';
    p_hostel_bed_category = at_pos(h2, 5) == u'K';
    has_invoice = house_text(QStringLiteral("nelvpos_st")) == u"0";
    apply_defaults();
    if (room_found && rooms.field_index(QStringLiteral("fill")) >= 0 && rooms.logical(QStringLiteral("fill")))
        w.replace(QStringLiteral("fill"), xbase::value(true));

    init();
    refresh_all();
    show_room();
    forms::confirm(*i_nights);   // the departure proposed from the defaulted nights
    guest_confirmed(false);
    apply_visibility();
    for (forms::form_control* c : std::initializer_list<forms::form_control*>{
             i_regcode, i_guest, i_guestcode, i_nation2, i_boardtype, i_nights, i_number, i_gender, i_fill, i_mix})
        recorder_->add_control(*c);
    for (const char* f : {"i_ruser01", "i_ruser04", "i_ruser05", "i_ruser06"})
        if (forms::form_control* c = forms::find_control(this, QString::fromLatin1(f)))
            recorder_->add_control(*c);
    if (o.nights) {
        forms::enter(*i_nights);
        forms::set(*i_nights, xbase::value(xbase::decimal(*o.nights)));
        forms::confirm(*i_nights);
    }
    const auto key_default = [this](const char* key) {
        const xbase::value v = nelv1.default_value(QString::fromLatin1(key), xbase::value(xbase::decimal(0)));
        return v.is_numeric() ? int(v.number().to_int()) : 0;
    };
    cardreaderstart = key_default("cardstart");
    if (cardreaderstart == 0)
        cardreaderstart = 254;
    cardreaderstarta = key_default("cardstarta");

    // The focus: the control the caption row names, else the match code; the guest while
    // there is none.
    QWidget* first = i_match1;
    if (nelv1.readlabel(QStringLiteral("FC")))
        if (forms::form_control* c = forms::find_control(this, nelv1.c_label().text(QStringLiteral("header")).trimmed()))
            first = c->widget();
    if (w.text(QStringLiteral("guest")).trimmed().isEmpty())
        first = i_guest;
    first->setFocus(Qt::OtherFocusReason);
}

void m_quickres::apply_defaults()
{
    db::cursor& w = row();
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
    if ((arrival == today && now.time() > QTime(10, 0, 0)) || arrival == today.add_days(-1)) {
        const xbase::value walkin = nelv1.default_value(QStringLiteral("regcode2"), xbase::value(QString()));
        if (nelv1.default_st && !walkin.text().trimmed().isEmpty())
            w.replace(QStringLiteral("regcode"), walkin);
    }
    w.replace(QStringLiteral("rtype"), xbase::value(QStringLiteral("*")));
    const auto fill_default = [&] {
        if (nelv1.readcheck(QStringLiteral("fill")))
            return !nelv1.c_check().number(QStringLiteral("ndefault")).is_zero();
        return house_text(QStringLiteral("bookroom")) == u"Y";
    };
    if (is_hotel) {
        if (w.number(QStringLiteral("number2")).is_zero())
            w.replace(QStringLiteral("number2"), xbase::value(xbase::decimal(p_bed)));
        if (is_hotelshare)
            w.replace(QStringLiteral("fill"), xbase::value(fill_default()));
    } else {
        w.replace(QStringLiteral("fill"), xbase::value(fill_default()));
        if (nelv1.readcheck(QStringLiteral("mix")))
            w.replace(QStringLiteral("mix"), xbase::value(!nelv1.c_check().number(QStringLiteral("ndefault")).is_zero()));
    }
}

// --- building -----------------------------------------------------------------------------

void m_quickres::build()
{
    const QString W = k_row + u'.';
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QGridLayout;
    auto* right = new QGridLayout;
    auto* bottom = new QGridLayout;
    for (QGridLayout* g : {left, right, bottom}) {
        g->setHorizontalSpacing(6);
        g->setVerticalSpacing(3);
    }
    columns->addLayout(left, 1);
    columns->addSpacing(12);
    columns->addLayout(right, 1);
    outer->addLayout(columns);
    outer->addLayout(bottom);
    QGridLayout* grid = left;
    auto prompt = [this](const QString& field) { return new nelvprompt(field, this); };
    auto code = [this](const QString& field) {
        auto* c = new hooked<nelvcombobox>(QStringLiteral("i_") + field, this);
        c->alias = k_row;
        return c;
    };
    auto descript = [this](const QString& field) { return new nelvdescript(QStringLiteral("d_") + field, this); };
    int ln = 0;
    auto code_row = [&](const QString& field, int col, nelvcombobox** into) {
        auto* c = code(field);
        grid->addWidget(prompt(field), ln, col);
        auto* g = new QHBoxLayout;
        g->addWidget(c);
        g->addWidget(descript(field), 1);
        grid->addLayout(g, ln, col + 1);
        if (into)
            *into = c;
        return c;
    };

    // Left column: guest, match codes, type, board, dates, guests.
    grid->addWidget(prompt(QStringLiteral("guest")), ln, 0);
    {
        auto* g = new QHBoxLayout;
        auto* guest = new hooked<nelvtextbox>(QStringLiteral("i_guest"), this, W + QStringLiteral("guest"));
        guest->on_valid = [this] { guest_confirmed(true); };
        i_guest = guest;
        i_button_g2 = new nelvcmdbutton(QStringLiteral("i_button_g2"), this);
        guest_picker::wire(*i_button_g2, [this] { guest_button(false); }, [this] { guest_button(true); });
        d_name2 = new nelvdescript(QStringLiteral("d_name2"), this);
        i_guest->setMaximumWidth(100);
        i_button_g2->setMaximumWidth(32);
        g->addWidget(i_guest);
        g->addWidget(i_button_g2);
        g->addWidget(d_name2, 1);
        grid->addLayout(g, ln, 1);
    }
    ++ln;
    grid->addWidget(prompt(QStringLiteral("match1")), ln, 0);
    {
        auto* m = new hooked<nelvtextbox>(QStringLiteral("i_match1"), this, W + QStringLiteral("match1"));
        m->select = true;
        m->on_valid = [this] { blacklist(row().text(QStringLiteral("match1")).trimmed().toUpper()); };
        i_match1 = m;
        grid->addWidget(i_match1, ln, 1);
    }
    ++ln;
    {
        i_match2 = new nelvtextbox(QStringLiteral("i_match2"), this, W + QStringLiteral("match2"));
        i_match2->setFocusPolicy(Qt::ClickFocus);
        d_name3 = new nelvdescript(QStringLiteral("d_name3"), this);
        auto* g = new QHBoxLayout;
        g->addWidget(i_match2, 1);
        g->addWidget(d_name3, 1);
        grid->addLayout(g, ln, 1);
    }
    ++ln;
    code_row(QStringLiteral("regcode"), 0, &i_regcode);
    ++ln;
    code_row(QStringLiteral("boardtype"), 0, &i_boardtype);
    ++ln;
    i_boardstart = code(QStringLiteral("boardstart"));
    i_boardstart->hide();

    // The stay inputs share one container, where the framework's nights and departure steps
    // find each other.
    auto* stay = new QWidget(this);
    stay->setObjectName(QStringLiteral("stay"));
    {
        auto* g = new QGridLayout(stay);
        g->setContentsMargins(0, 0, 0, 0);
        g->setHorizontalSpacing(6);
        g->addWidget(new nelvprompt(QStringLiteral("arrival"), stay), 0, 0);
        auto* arrival = new hooked<nelvtextbox>(QStringLiteral("i_arrival"), stay, W + QStringLiteral("arrival"));
        arrival->refused = [this, arrival] { return arrival_refusal(arrival->value()); };
        arrival->on_valid = [this] {
            checkin_confirmed();  // the day taken keeps the check-in time
            test_latest_departure();
        };
        i_arrival = arrival;
        i_arrival->date_only = true;
        i_arrival->calendar_enabled = false;
        i_arrival->setReadOnly(true);
        i_arrival->setFocusPolicy(Qt::NoFocus);
        i_arrival->setMinimumWidth(100);
        g->addWidget(i_arrival, 0, 1);
        g->addWidget(new d_weekday1(stay), 0, 2);
        auto* h = new hooked<nelvspinner>(QStringLiteral("i_checkinh"), stay);
        auto* m = new hooked<nelvspinner>(QStringLiteral("i_checkinm"), stay);
        h->setRange(0, 99);
        m->setRange(0, 99);
        h->setDecimals(0);
        m->setDecimals(0);
        h->on_valid = [this] { checkin_confirmed(); };
        m->on_valid = [this] { checkin_confirmed(); };
        i_checkinh = h;
        i_checkinm = m;
        auto* t = new QHBoxLayout;
        t->addWidget(i_checkinh);
        t->addWidget(new QLabel(QStringLiteral(":"), stay));
        t->addWidget(i_checkinm);
        g->addLayout(t, 0, 3);
        auto* dep = new hooked<nelvtextbox>(QStringLiteral("i_departure"), stay, W + QStringLiteral("departure"));
        dep->date_only = true;
        dep->setMinimumWidth(110);
        dep->on_valid = [this] { departure_confirmed(); };
        i_departure = dep;
        g->addWidget(new nelvprompt(QStringLiteral("departure"), stay), 1, 0);
        g->addWidget(i_departure, 1, 1);
        g->addWidget(new d_weekday2(stay), 1, 2);
        auto* n = new hooked<::i_nights>(stay, W + QStringLiteral("nights"));
        n->on_valid = [this] { nights_confirmed(); };
        i_nights = n;
        g->addWidget(new nelvprompt(QStringLiteral("nights"), stay), 2, 0);
        g->addWidget(i_nights, 2, 1);
    }
    grid->addWidget(stay, ln, 0, 1, 2);
    ++ln;

    grid->addWidget(prompt(QStringLiteral("number")), ln, 0);
    {
        auto* g = new QHBoxLayout;
        for (const char* field : {"number", "number2"}) {
            auto* s = new hooked<nelvspinner>(QStringLiteral("i_") + QLatin1String(field), this, W + QLatin1String(field));
            s->refused = [this, s] { return guests_refusal(s->value()); };
            (QLatin1String(field) == QLatin1String("number") ? i_number : i_number2) = s;
        }
        for (nelvspinner* s : {i_number, i_number2}) {
            s->setRange(0, 999);
            s->setDecimals(0);
            s->setSpecialValueText(QStringLiteral(" "));
            s->setMaximumWidth(70);
            g->addWidget(s);
        }
        i_gender = new nelvoptiongroup(QStringLiteral("i_gender"), 3, this, W + QStringLiteral("gender"), Qt::Horizontal);
        g->addWidget(i_gender, 1);
        grid->addLayout(g, ln, 1);
    }
    ++ln;

    // Right column: room, room type, flags, children, package, bill, user codes.
    left->setRowStretch(ln, 1);
    grid = right;
    const int rc = 0;
    ln = 0;
    grid->addWidget(prompt(QStringLiteral("room")), ln, rc);
    {
        auto* g = new QHBoxLayout;
        i_room = new QLabel(this);
        i_room->setObjectName(QStringLiteral("i_room"));
        rtype_display = new QLabel(this);
        rtype_display->setObjectName(QStringLiteral("rtype_display"));
        g->setSpacing(12);
        g->addWidget(i_room);
        g->addWidget(rtype_display, 1);
        grid->addLayout(g, ln, rc + 1);
    }
    ++ln;
    {
        auto* rt = static_cast<hooked<nelvcombobox>*>(code_row(QStringLiteral("rtype"), rc, &i_rtype));
        rt->on_valid = [this] { rtype_confirmed(); };
    }
    ++ln;
    {
        auto* g = new QHBoxLayout;
        i_fill = new nelvcheckbox(QStringLiteral("i_fill"), this, W + QStringLiteral("fill"));
        i_mix = new nelvcheckbox(QStringLiteral("i_mix"), this, W + QStringLiteral("mix"));
        i_mix->setFocusPolicy(Qt::ClickFocus);
        g->addWidget(prompt(QStringLiteral("fill")));
        g->addWidget(i_fill);
        g->addSpacing(18);
        g->addWidget(prompt(QStringLiteral("mix")));
        g->addWidget(i_mix);
        g->addStretch(1);
        grid->addLayout(g, ln, rc, 1, 2);
    }
    ++ln;
    s_reser_children1 = new s_reser_children(this, k_row);
    s_reser_children2 = new s_reser_children(this, k_row);
    s_reser_children2->setObjectName(QStringLiteral("s_reser_children2"));
    for (s_reser_children* c : {s_reser_children1, s_reser_children2})
        for (int k : {8, 9}) {
            // The dialog's row has no categories 8 and 9.
            c->count(k)->control_source.clear();
            c->count(k)->hide();
            if (QWidget* p = c->findChild<nelvprompt*>(QStringLiteral("children%1").arg(k)))
                p->hide();
        }
    grid->addWidget(s_reser_children1, ln, rc, 1, 2);
    grid->addWidget(s_reser_children2, ln, rc, 1, 2);
    ++ln;
    grid->addWidget(prompt(QStringLiteral("inclusive")), ln, rc);
    {
        auto* g = new QHBoxLayout;
        auto* p = new package_list(QStringLiteral("i_inclusive"), this, W + QStringLiteral("inclusive"));
        p->on_when = [this] { fill_packages(); };
        p->on_valid = [this] { inclusive_confirmed(); };
        i_inclusive = p;
        g->addWidget(p, 1);
        i_incprice = new nelvtextbox(QStringLiteral("i_incprice"), this, W + QStringLiteral("incprice"));
        i_incpricec = new nelvtextbox(QStringLiteral("i_incpricec"), this, W + QStringLiteral("incpricec"));
        for (nelvtextbox* t : {i_incprice, i_incpricec}) {
            t->setReadOnly(true);
            t->setFocusPolicy(Qt::NoFocus);
            t->setMinimumWidth(t == i_incprice ? 90 : 44);
            g->addWidget(t);
        }
        grid->addLayout(g, ln, rc + 1);
    }
    ++ln;
    code_row(QStringLiteral("guestcode"), rc, &i_guestcode);
    ++ln;
    code_row(QStringLiteral("nation2"), rc, &i_nation2);
    ++ln;
    for (const char* f : {"ruser01", "ruser04", "ruser05", "ruser06"}) {
        code_row(QString::fromLatin1(f), rc, nullptr);
        ++ln;
    }
    right->setRowStretch(ln, 1);
    grid = bottom;
    ln = 0;

    grid->addWidget(prompt(QStringLiteral("pathinfo")), ln, 0);
    i_pathinfo = new nelvtextbox(QStringLiteral("i_pathinfo"), this, W + QStringLiteral("pathinfo"));
    grid->addWidget(i_pathinfo, ln, 1);
    ++ln;
    grid->addWidget(prompt(QStringLiteral("memo")), ln, 0);
    {
        auto* g = new QHBoxLayout;
        i_memo = new nelveditbox(QStringLiteral("i_memo"), this, W + QStringLiteral("memo"));
        i_memo->setMinimumHeight(60);
        i_button_m = new nelvcmdbutton(QStringLiteral("i_button_m"), this);
        i_button_m->setMaximumWidth(32);
        connect(i_button_m, &QPushButton::clicked, this, [this] { memo_button(); });
        g->addWidget(i_memo, 1);
        g->addWidget(i_button_m, 0, Qt::AlignTop);
        grid->addLayout(g, ln, 1);
    }
    ++ln;

    auto* buttons = new QHBoxLayout;
    cmdcreasav = new nelvcmdbutton(QStringLiteral("cmdcreasav"), this);
    cmdcrea = new nelvcmdbutton(QStringLiteral("cmdcrea"), this);
    setdefault = new nelvcmdbutton(QStringLiteral("setdefault"), this);
    cmdcancel = new nelvcmdbutton(QStringLiteral("cmdcancel"), this);
    connect(cmdcreasav, &QPushButton::clicked, this, [this] { create_reser(true); });
    connect(cmdcrea, &QPushButton::clicked, this, [this] { create_reser(false); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { release(); });
    connect(setdefault, &QPushButton::clicked, this, [this] { recorder_->set_defaults(); });
    buttons->addWidget(cmdcreasav);
    buttons->addWidget(cmdcrea);
    buttons->addStretch(1);
    buttons->addWidget(setdefault);
    buttons->addWidget(cmdcancel);
    outer->addLayout(buttons);
}

forms::form_control* m_quickres::package() const { return dynamic_cast<forms::form_control*>(i_inclusive); }

void m_quickres::apply_visibility()
{
    // Controls the security rule hides stay hidden: only what the house leaves out is taken
    // away here.
    const auto show = [](QWidget* w, bool on) {
        if (!on)
            w->hide();
    };
    show(i_number, !is_hotel);
    show(i_gender, !is_hotel);
    show(i_number2, is_hotel);
    show(i_fill, !is_hotel || is_hotelshare);
    show(i_mix, at_pos(house_text(QStringLiteral("housetype1")), 13) != u'Y');
    s_reser_children1->setVisible(!is_hotel);
    s_reser_children2->setVisible(is_hotel);
    for (QWidget* w : std::initializer_list<QWidget*>{i_guestcode, i_nation2})
        show(w, has_invoice);
    for (const char* d : {"d_guestcode", "d_nation2"})
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(d)))
            show(w, has_invoice);
    for (nelvprompt* p : findChildren<nelvprompt*>()) {
        const QString f = p->objectName();
        if ((f == u"guestcode" || f == u"nation2") && !has_invoice)
            p->hide();
        if (f == u"fill" && is_hotel && !is_hotelshare)
            p->hide();
    }
    d_name3->setVisible(i_match2->isHidden());
    // The text library is not offered through the registry yet: until it is, its button stays
    // off rather than do nothing when pressed.
    i_button_m->setEnabled(false);
    setdefault->setVisible(framework::g().user.g_seclevel.trimmed().toInt() >= 20);
    // The check-in time is typed only where the house switches it on.
    const auto typed = [this](const char* list) {
        return nelv1.code(QString::fromLatin1(list), xbase::value(QStringLiteral(" "))) && at_pos(nelv1.control(), 1) == u'Y';
    };
    i_checkinh->setFocusPolicy(typed("checkinht") ? Qt::StrongFocus : Qt::ClickFocus);
    i_checkinm->setFocusPolicy(typed("checkinmt") ? Qt::StrongFocus : Qt::ClickFocus);
}

void m_quickres::refresh_all()
{
    forms::walk_controls(this, [](forms::form_control& c) {
        c.refresh();
        return true;
    });
    s_reser_children1->refresh_names();
    s_reser_children2->refresh_names();
    fill_packages();
    if (forms::form_control* p = package())
        p->set_value(row().get(QStringLiteral("inclusive")));
    const xbase::datetime a = row().stamp(QStringLiteral("arrival"));
    i_checkinh->set_value(xbase::value(xbase::decimal(a.empty() ? 0 : a.hour())));
    i_checkinm->set_value(xbase::value(xbase::decimal(a.empty() ? 0 : a.minute())));
}

void m_quickres::show_room()
{
    QString text = p_room.left(6).trimmed() + QStringLiteral(" (") + QString::number(p_bed);
    if (p_spare > 0)
        text += u'+' + QString::number(p_spare);
    i_room->setText(text + u')');
    rtype_display->setText(xbase::alltrim(nelv1.code_descript(QStringLiteral("rtype"), xbase::value(p_rtype))));
}

// --- dates and nights -----------------------------------------------------------------------

void m_quickres::paint_departure(const QColor& c)
{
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
        row().replace(QStringLiteral("nights"), xbase::value(xbase::decimal(0)));
        i_nights->refresh();
    }
    test_latest_departure();
}

void m_quickres::departure_confirmed() { test_latest_departure(); }

void m_quickres::test_latest_departure()
{
    db::cursor& w = row();
    const xbase::date arrival = w.stamp(QStringLiteral("arrival")).to_date();
    const xbase::datetime departure = w.stamp(QStringLiteral("departure"));
    // A free range that ends on or before the arrival (no caller hands one) is taken as
    // one night, so the clamp never swings between its two ends.
    const xbase::date latest = p_latest_departure.empty() || p_latest_departure <= arrival ? arrival.add_days(1)
                                                                                          : p_latest_departure;
    const xbase::date day = departure.to_date();
    QColor colour(0, 0, 255);
    if (day.empty() || day > latest || day <= arrival) {
        const xbase::date to = !day.empty() && day > latest ? latest : arrival.add_days(1);
        w.replace(QStringLiteral("departure"), xbase::value(xbase::datetime::from_parts(to)));
        colour = QColor(255, 0, 0);
    }
    const long long n = w.stamp(QStringLiteral("departure")).to_date() - arrival;
    w.replace(QStringLiteral("nights"), xbase::value(xbase::decimal(n < 0 || n > 999 ? 0 : n)));
    i_departure->refresh();
    i_nights->refresh();
    for (const char* name : {"d_weekday1", "d_weekday2"})
        if (forms::form_control* c = forms::find_control(this, QString::fromLatin1(name)))
            c->refresh();
    paint_departure(colour);
}

namespace {

// The dialog's text row `name` (its "errorm"), else `fallback`.
QString message_of(nelv& n, const char* name, const QString& fallback)
{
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
    if (!day.empty() && day >= p_arrival && day <= last)
        return {};
    return message_of(nelv1, "msgarrival", QStringLiteral("The arrival lies outside the free nights offered."))
           + QStringLiteral(" (") + framework::date_text(p_arrival) + QStringLiteral(" - ") + framework::date_text(last) + u')';
}

QString m_quickres::guests_refusal(const xbase::value& guests)
{
    if (guests.is_numeric() && guests.number() > xbase::decimal(0))
        return {};
    return message_of(nelv1, "msgguests", QStringLiteral("A reservation needs at least one guest."));
}

void m_quickres::checkin_confirmed()
{
    int h = int(i_checkinh->value().number().to_int());
    int m = int(i_checkinm->value().number().to_int());
    if (h < 0 || h > 23)
        h = 0;
    if (m < 0 || m > 59)
        m = 0;
    i_checkinh->set_value(xbase::value(xbase::decimal(h)));
    i_checkinm->set_value(xbase::value(xbase::decimal(m)));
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
        guest_picker::take_by_name(g, guest_house(), w, QStringLiteral("guest"), *i_guest, *i_button_g2, *this);
    const QString number = w.text(QStringLiteral("guest")).trimmed();
    const bool found = !number.isEmpty() && g.seek(guest_house() + number.rightJustified(10, u' '), db::seek_mode::exact);
    const auto t = [&](const char* f) { return found ? g.text(QString::fromLatin1(f)) : QString(); };
    const QString name = t("name1").trimmed().isEmpty() ? t("name2").trimmed() : t("name1").trimmed();
    d_name2->set_value(xbase::value(name));
    d_name2->setToolTip(t("city").trimmed());
    d_name3->set_value(xbase::value(t("name3").trimmed()));
    if (!derive || !found || number == last_guest_.trimmed()) {
        if (found || number.isEmpty())
            last_guest_ = number;
        return;
    }
    const auto set_code = [this](nelvcombobox* c, const QString& code) {
        forms::enter(*c);
        forms::set(*c, xbase::value(code));
        forms::confirm(*c);
    };
    const QString user01 = t("user01");
    if (!user01.trimmed().isEmpty() && nelv1.code(QStringLiteral("user01"), xbase::value(user01))
        && !nelv1.control().left(2).trimmed().isEmpty())
        set_code(i_regcode, nelv1.control().left(2));
    const QString guestcode = t("guestcode");
    if (!guestcode.trimmed().isEmpty() && nelv1.code(QStringLiteral("guestcode"), xbase::value(guestcode))) {
        const QString control = nelv1.control();
        const QString type = control.mid(49, 2), board = control.mid(114, 2);
        if (!type.trimmed().isEmpty())
            set_code(i_regcode, type);
        if (!board.trimmed().isEmpty())
            set_code(i_boardtype, board);
    }
    w.replace(QStringLiteral("match1"), xbase::value(t("match1")));
    w.replace(QStringLiteral("guestcode"), xbase::value(guestcode.left(3)));
    w.replace(QStringLiteral("nation2"), xbase::value(t("nation2")));
    for (forms::form_control* c : std::initializer_list<forms::form_control*>{i_match1, i_guestcode, i_nation2}) {
        c->refresh();
        forms::confirm(*c);
    }
    QWidget* next = t("match1").trimmed().isEmpty() ? static_cast<QWidget*>(i_match1) : i_boardtype;
    next->setFocus(Qt::OtherFocusReason);
    blacklist((t("name1").trimmed() + t("name2").trimmed() + t("name3").trimmed() + t("city").trimmed()
               + t("email").trimmed() + t("street").trimmed() + t("zip").trimmed() + t("match2").trimmed())
                  .toUpper());
    last_guest_ = number;
}

void m_quickres::blacklist(const QString& key)
{
    // The blacklist search itself belongs to the guest file; the key is kept so that the
    // same guest is not searched twice.
    if (key.isEmpty() || key == last_key_)
        return;
    last_key_ = key;
}

void m_quickres::rtype_confirmed()
{
    if (p_hostel_bed_category)
        return;
    const QString code = row().text(QStringLiteral("rtype"));
    if (!nelv1.code(QStringLiteral("rtype"), xbase::value(code)))
        return;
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
    const QString keep = list->value().text();
    list->clear();
    list->addItem(QString(), QString());
    db::cursor& incl = session().at(QStringLiteral("s_incl"));
    const xbase::date arrival = row().stamp(QStringLiteral("arrival")).to_date();
    const QString house = corg + cfirm;
    db::order_guard guard(&incl, QStringLiteral("st_incl"));
    incl.set_order(QStringLiteral("st_incl"));
    if (incl.seek(house))
        incl.scan_while([&](const db::cursor& a) { return a.text(QStringLiteral("org")) + a.text(QStringLiteral("firm")) == house; },
                        [&](db::cursor& a) {
                            const QString code = a.text(QStringLiteral("article")).trimmed();
                            const bool quick_off = a.field_index(QStringLiteral("inclquick")) >= 0
                                && !xbase::to_text(a.get(QStringLiteral("inclquick"))).trimmed().isEmpty()
                                && xbase::to_text(a.get(QStringLiteral("inclquick"))).trimmed() != u"F";
                            if (a.text(QStringLiteral("disable")) == u"Y" || code == u"*SPLIT" || quick_off)
                                return true;
                            QString price;
                            if (const auto p = engines::dated_values::price_on(session(), corg, cfirm, code, arrival))
                                price = QLocale(QLocale::English).toString(p->pricea.to_double(), 'f', 2) + u' ' + p->pricec.trimmed();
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
    const bool found = !code.isEmpty() && incl.seek(corg + cfirm + xbase::padr(code, 8), db::seek_mode::exact);
    xbase::decimal price(0);
    QString currency(4, u' ');
    if (found) {
        QString warnings;
        if (hq_->package_broken(k_row)) {
            hq_->inclnights(warnings, k_row);
            for (forms::form_control* c : std::initializer_list<forms::form_control*>{i_arrival, i_departure, i_nights})
                c->refresh();
            for (const char* name : {"d_weekday1", "d_weekday2"})
                if (forms::form_control* c = forms::find_control(this, QString::fromLatin1(name)))
                    c->refresh();
        }
        if (!incl.text(QStringLiteral("boardtype")).trimmed().isEmpty()) {
            hq_->inclboard(warnings, k_row);
            i_boardtype->refresh();
        }
        if (isVisible() && !warnings.isEmpty() && framework::g().inst.g_warning != 0)
            m_warning::show_warning(warnings);
        if (const auto p = engines::dated_values::price_on(session(), corg, cfirm, code, w.stamp(QStringLiteral("arrival")).to_date())) {
            price = p->pricea;
            currency = p->pricec;
        }
    }
    w.replace(QStringLiteral("incprice"), xbase::value(price));
    w.replace(QStringLiteral("incpricec"), xbase::value(currency));
    i_incprice->refresh();
    i_incpricec->refresh();
}

// --- checks ---------------------------------------------------------------------------------

bool m_quickres::check_all()
{
    nelv1.clear_errors();
    db::cursor& w = row();
    const QString number = w.text(QStringLiteral("guest")).trimmed();
    if (!number.isEmpty()) {
        db::cursor& g = session().at(QStringLiteral("s_guest"));
        if (g.seek(guest_house() + number.rightJustified(10, u' '), db::seek_mode::exact)) {
            nelv1.check(QStringLiteral("guest1"), xbase::value(QStringLiteral("Y")));
            nelv1.check(QStringLiteral("guest2"), xbase::value(g.text(QStringLiteral("res_lock"))));
        } else {
            nelv1.check(QStringLiteral("guest1"), xbase::value(QStringLiteral("N")));
        }
    }
    for (int i = 0; i < w.field_count(); ++i) {
        const QString field = w.def().field(i).name.toLower();
        if (field == u"org" || field == u"firm")
            continue;
        QWidget* c = nullptr;
        if (field == u"inclusive")
            c = i_inclusive;
        else if (forms::form_control* fc = forms::find_control(this, QStringLiteral("i_") + field))
            c = fc->widget();
        // The children counters lie in their blocks, which check nothing here.
        if (!c || c->isHidden() || qobject_cast<s_reser_children*>(c->parentWidget()))
            continue;
        nelv1.check(field, w.get(i));
    }
    const xbase::decimal guests = w.number(is_hotel ? QStringLiteral("number2") : QStringLiteral("number"));
    // What the controls refuse is refused here too, for the values never typed.
    if (const QString why = guests_refusal(xbase::value(guests)); !why.isEmpty())
        nelv1.add_finding(is_hotel ? QStringLiteral("number2") : QStringLiteral("number"), why);
    if (const QString why = arrival_refusal(w.get(QStringLiteral("arrival"))); !why.isEmpty())
        nelv1.add_finding(QStringLiteral("arrival"), why);
    xbase::decimal children(0);
    for (int k = 1; k <= 7; ++k)
        children = children + w.number(QStringLiteral("children%1").arg(k));
    if ((!guests.is_zero() || !children.is_zero()) && !(guests > children))
        nelv1.check(QStringLiteral("childlogic"), xbase::value(QStringLiteral("N")));
    if (nelv1.errorm.isEmpty()) {
        if (m_errormsg::find())
            m_errormsg::release_window();
        return true;
    }
    refresh_form();
    m_errormsg::show_messages(nelv1.errorm, true, {}, this);
    return false;
}

// --- linked forms, keys, closing ------------------------------------------------------------

// The guest form as the picker of i_guest; a new guest is started there while no guest is
// chosen or the chosen one is locked against edits. The right click shows the guest list.
void m_quickres::guest_button(bool right_click)
{
    nelvform* f = guest_picker::open(*i_button_g2, *this, QStringLiteral("i_guest"));
    guest_form_ = f;
    if (!f || guest_picker::editing(*f))
        return;
    if (right_click) {
        f->set_active_page(1);
        f->refresh_form();
        return;
    }
    const QString number = row().text(QStringLiteral("guest")).trimmed();
    db::cursor& g = session().at(QStringLiteral("s_guest"));
    const bool locked = !number.isEmpty() && g.seek(guest_house() + number.rightJustified(10, u' '), db::seek_mode::exact) &&
                        g.logical(QStringLiteral("editlock"));
    if (number.isEmpty() || locked)
        if (auto* bar = qobject_cast<nelvbtns*>(f->bar_widget())) {
            f->set_active_page(2);
            bar->cmdadd_click();
        }
}

void m_quickres::memo_button() {}

void m_quickres::releaseforms()
{
    for (QPointer<nelvform>* f : {&guest_form_, &text_form_}) {
        if (!*f)
            continue;
        if (!guest_picker::editing(**f))
            (*f)->deleteLater();
        else
            (*f)->pastemode = false;
        *f = nullptr;
    }
}

void m_quickres::release()
{
    releaseforms();
    released_ = true;
    if (m_errormsg::find())
        m_errormsg::release_window();
    hide();
}

void m_quickres::closeEvent(QCloseEvent* e)
{
    releaseforms();
    released_ = true;
    nelvform::closeEvent(e);
}

void m_quickres::keyPressEvent(QKeyEvent* e)
{
    // Card reader: its start key collects the card's characters up to Enter, which goes to
    // the guest form once it can take it.
    if (cardreader_) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            cardreader_ = false;
        else
            cardreaderstring_ += e->text();
        return;
    }
    if (e->key() == cardreaderstart && int(e->modifiers() >> 25) == cardreaderstarta) {
        cardreader_ = true;
        cardreaderstring_ = e->text();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        cmdcancel->click();
        return;
    }
    if (e->key() == Qt::Key_Delete && i_gender->isAncestorOf(focusWidget())) {
        forms::set(*i_gender, xbase::value(xbase::decimal(0)));
        i_gender->write_source();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Ctrl+Enter creates and saves; Enter on a button presses it, elsewhere it moves on.
        if (e->modifiers() & Qt::ControlModifier) {
            cmdcreasav->setFocus();
            cmdcreasav->click();
        } else if (auto* b = qobject_cast<QPushButton*>(focusWidget())) {
            b->click();
        } else if (focusWidget() != i_memo) {
            focusNextChild();
        }
        return;
    }
    nelvform::keyPressEvent(e);
}

void m_quickres::run()
{
    if (framework::g().run.g_autostart)
        return;
    show_form(nullptr);
    QEventLoop loop;
    while (!released_ && isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace reservation
