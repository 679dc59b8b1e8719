// The front desk's booking road on the demonstration installation the program makes
// (hqdesk --demo): its own seed rows, signed on as DEMO in Harbour Hostel (001/002), the
// reservation form made through the registry as the menu makes it. A new booking counts on
// its nights, takes a number the house does not have and the house's times; the demo's own
// bookings keep their nights when saved, moved or extended; the dorms hold no more than
// their beds on any road, unless the reservation allows overbooking.
#include <QtTest>

#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "guests/guests_forms.h"
#include "guests/m_guest.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "plan/plan_forms.h"
#include "reservation/form/s_reser.h"
#include "reservation/quick/m_quickres.h"
#include "reservation/reservation_forms.h"
#include "reservation/rooms/rooms_page.h"
#include "reservation/rooms/s_reser_room.h"
#include "shell/desk_dialogs.h"
#include "shell/desk_program.h"
#include "shell/installation_setup.h"
#include "shell/main_window.h"
#include "shell/signon.h"
#include "fixtures/quiet_dialogs.h"
#include "fixtures/test_store.h"

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const xbase::date jan(int day) { return xbase::date::from_ymd(2027, 1, day); }

// The demonstration installation made as `make run` makes it, DEMO signed on, every
// question answered with its first button and written down.
struct demo_desk {
    QTemporaryDir dir;
    std::unique_ptr<shell::desk_program> program;
    QStringList told;
    forms::messages::responder before;

    // made before its bookings, unless told (a demo made later moves its dates along)
    explicit demo_desk(const QDate& made = QDate(2026, 12, 1))
    {
        framework::g() = {};
        os::clock::set(QDateTime(made, QTime(9, 0)));
        shell::desk_program::options o;
        o.args = shell::start_arguments::parse({s("--demo"), s("--supervisor-password=Secret1")});
        o.root = dir.path();
        test_store::place(o.root);
        o.show = false;
        o.terminal = os::terminal_session::from(QProcessEnvironment(), s("DESK1"));
        o.dialogs = std::make_unique<fixtures::quiet_dialogs>();
        program = std::make_unique<shell::desk_program>(std::move(o));
        if (!program->start())
            qFatal("the demo installation did not start");
        os::clock::reset();
        shell::signon so(program->session(), program->root(), program->throttle());
        if (!so.sign_on(s("DEMO"), s("Secret1"), {}).signed_on)
            qFatal("DEMO was not signed on");
        program->after_sign_on();
        for (nelvform* open : program->window().findChildren<nelvform*>())
            delete open;
        before = forms::messages::set_responder([this](const forms::question& q) {
            told << q.message;
            return 1;
        });
    }
    ~demo_desk() { forms::messages::set_responder(before); }

    // A reservation form of Harbour Hostel, as the menu opens it (a desk of its own: its
    // own data session).
    std::unique_ptr<reservation::s_reser> form()
    {
        const xbase::value args[] = {xbase::value(s("001")), xbase::value(s("002"))};
        std::unique_ptr<reservation::s_reser> f(
            dynamic_cast<reservation::s_reser*>(forms::form_registry::make(s("s_reser"), args)));
        if (!f)
            qFatal("no reservation form");
        f->is_expert = true;   // no guest question on add
        return f;
    }
    // A new form (another desk) standing on the reservation numbered `reg`, editing it on
    // the stay page.
    std::unique_ptr<reservation::s_reser> edit(int reg)
    {
        return edit(text(s("SELECT ident FROM s_reser WHERE org = '001' AND firm = '002' AND reg = ?"),
                         {xbase::padl(QString::number(reg), 10)}));
    }
    std::unique_ptr<reservation::s_reser> edit(const QString& ident)
    {
        auto f = form();
        db::cursor& k = f->session().at(s("s_reser1"));
        k.set_order(s("lkey"));
        if (!k.seek(s("001002") + ident, db::seek_mode::exact))
            qFatal("no reservation %s", qPrintable(ident));
        f->recno(int(k.recno()));
        f->btns->navrefresh();
        f->reser_pages()->set_active_page(2);
        f->btns->cmdedit_click();
        return f;
    }

    long long count(const QString& sql, const std::vector<xbase::value>& params = {})
    {
        long long n = -1;
        program->session().read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
            n = r[0].number().to_int();
            return false;
        });
        return n;
    }
    QString text(const QString& sql, const std::vector<xbase::value>& params = {})
    {
        QString t;
        program->session().read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
            t = r[0].is_datetime() ? r[0].as_datetime().to_qdatetime().toString(s("yyyy-MM-dd hh:mm")) : r[0].text();
            return false;
        });
        return t;
    }
    // The stored beds of D1 (or `room`) on `night`, over every booking.
    long long beds_on(const xbase::date& night, const QString& room = s("D1"))
    {
        return count(s("SELECT coalesce(sum(h.beds + h.bfill), 0) FROM s_reser_hq h JOIN s_reser_d d ON d.org = h.org AND "
                       "d.firm = h.firm AND d.ident = h.ident AND d.position = h.position WHERE h.org = '001' AND "
                       "h.firm = '002' AND h.room = ? AND d.regdate = ?"),
                     {xbase::padr(room, 9), night});
    }
    void sql(const QString& statement, const std::vector<xbase::value>& params = {})
    {
        db::session& ss = program->session();
        ss.begin();
        ss.execute(statement, params);
        ss.commit();
    }
};

template <class T = forms::form_control>
T& control(QWidget* page, const char* name)
{
    forms::form_control* c = forms::find_control(page, s(name));
    if (!c)
        qFatal("no control %s", name);
    return dynamic_cast<T&>(*c);
}

bool type_in(QWidget* page, const char* name, const xbase::value& v)
{
    forms::form_control& c = control(page, name);
    if (!forms::enter(c))
        return false;
    forms::set(c, v);
    return forms::confirm(c);
}

// Types a new stay of guest `guest` on the stay page: `persons` from `arrival` for
// `nights` nights; the form is adding.
void stay(reservation::s_reser& f, int guest, const xbase::date& arrival, int nights, int persons)
{
    QWidget* page = forms::find_page<reservation::stay_page>(f);
    QVERIFY(page);
    QVERIFY(type_in(page, "i_guest_r", xbase::value(xbase::padl(QString::number(guest), 10))));
    QVERIFY(type_in(page, "i_arrival", xbase::value(xbase::datetime::from_parts(arrival))));
    QVERIFY(type_in(page, "i_departure", xbase::value(xbase::datetime::from_parts(arrival.add_days(nights)))));
    QVERIFY(type_in(page, "i_number", xbase::value(xbase::decimal(persons))));
}

// Books `beds` beds of `room` on the rooms page, bed by bed as a user clicks "+".
void book(reservation::s_reser& f, const QString& room, int beds)
{
    f.reser_pages()->set_active_page(7);
    reservation::s_reser_room* grid = forms::find_page<reservation::rooms_page>(f)->i_roomgrid;
    grid->fillgrid();
    QVERIFY(forms::enter(*grid));
    QVERIFY(grid->go_room(room));
    for (int i = 0; i < beds; ++i)
        grid->bookbed();
}

// A new booking: `persons` of guest `guest` in `beds` beds of `room`, saved. The form stays.
std::unique_ptr<reservation::s_reser> new_booking(demo_desk& d, int guest, const xbase::date& arrival, int nights, int persons,
                                                  const QString& room, int beds)
{
    auto f = d.form();
    f->btns->cmdadd_click();
    if (!f->btns->editmode())
        qFatal("the form does not add");
    stay(*f, guest, arrival, nights, persons);
    book(*f, room, beds);
    f->btns->cmdadd_click();
    return f;
}

QString ident_of(reservation::s_reser& f) { return f.session().at(s("s_reser")).text(s("ident")); }

// Nights on the stay page, as the plan's extension types them.
void set_nights(reservation::s_reser& f, int nights)
{
    QVERIFY(type_in(forms::find_page<reservation::stay_page>(f), "i_nights", xbase::value(xbase::decimal(nights))));
}

}  // namespace

class test_demo_booking : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        reservation::register_forms();
        plan::register_forms();
        guests::register_forms();
        // the guest question of a new reservation: for later, as its Esc answers it
        guests::m_guest::driver() = [](guests::m_guest& q) { q.choose(3); };
    }

    // A new booking gets the default type's flags and colours and so its night rows, which a
    // second desk's free count and the plan read; saving it again keeps them.
    void a_new_booking_counts_on_its_nights()
    {
        demo_desk d;
        os::fixed_clock at(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        auto f = new_booking(d, 1, jan(20), 3, 2, s("D1"), 2);
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
        const QString ident = ident_of(*f);
        QCOMPARE(d.text(s("SELECT regcode FROM s_reser WHERE ident = ?"), {ident}), s("21"));
        QCOMPARE(d.text(s("SELECT store FROM s_reser WHERE ident = ?"), {ident}), s("Y"));
        // the house colours by type: the confirmed stay's orange (set off from the room bands),
        // black text
        QCOMPARE(d.text(s("SELECT color FROM s_reser WHERE ident = ?"), {ident}), s("99"));
        QCOMPARE(d.count(s("SELECT bgcolor FROM s_reser WHERE ident = ?"), {ident}), 255LL + 256 * 190 + 65536 * 120);
        QCOMPARE(d.count(s("SELECT fgcolor FROM s_reser WHERE ident = ?"), {ident}), 0LL);
        QCOMPARE(d.count(s("SELECT count(*) FROM s_reser_d WHERE ident = ? AND quota = '1'"), {ident}), 3LL);
        QCOMPARE(d.beds_on(jan(21)), 2LL);
        // saved again unchanged, and extended by a night
        f->btns->cmdedit_click();
        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        QCOMPARE(d.count(s("SELECT count(*) FROM s_reser_d WHERE ident = ?"), {ident}), 3LL);
        f->reser_pages()->set_active_page(2);
        f->btns->cmdedit_click();
        set_nights(*f, 4);
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
        QCOMPARE(d.count(s("SELECT count(*) FROM s_reser_d WHERE ident = ?"), {ident}), 4LL);
    }

    // The demo's own bookings carry their type and count: saved again, moved to another
    // room as the plan moves them, or extended by a night, they keep their nights.
    void the_demo_bookings_keep_their_nights()
    {
        demo_desk d;
        os::fixed_clock at(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        for (int reg = 1; reg <= 4; ++reg) {
            const long long nights = d.count(s("SELECT nights FROM s_reser WHERE reg = ?"), {xbase::padl(QString::number(reg), 10)});
            auto f = d.edit(reg);
            QVERIFY(f->btns->editmode());
            f->btns->cmdadd_click();
            QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
            QCOMPARE(d.count(s("SELECT count(*) FROM s_reser_d WHERE ident = ?"), {ident_of(*f)}), nights);
        }
        // Miller's two beds move from D1 to D2 (4 of 8 taken by Lindqvist on 10-11 only)
        {
            auto f = d.form();
            db::cursor& k = f->session().at(s("s_reser1"));
            k.set_order(s("lkey"));
            QVERIFY(k.seek(s("001002") + s("00100200000001001"), db::seek_mode::exact));
            desk_api::move_request r;
            r.record = int(k.recno());
            r.position = 1;
            r.oldroom = s("D1");
            r.newroom = s("D2");
            const desk_api::move_outcome out = f->move_room(r);
            QVERIFY2(out.saved(), qPrintable(d.told.join(u'|')));
            QCOMPARE(d.count(s("SELECT count(*) FROM s_reser_d WHERE ident = '00100200000001001'")), 3LL);
            QCOMPARE(d.beds_on(jan(6), s("D2")), 2LL);
            QCOMPARE(d.beds_on(jan(6), s("D1")), 0LL);
        }
        {
            auto f = d.edit(2);
            set_nights(*f, 6);
            f->btns->cmdadd_click();
            QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
            QCOMPARE(d.count(s("SELECT count(*) FROM s_reser_d WHERE ident = '00100200000002001'")), 6LL);
        }
    }

    // D1 has 8 beds; Miller holds 2 of them on the 5th to the 7th. Whatever the road, a
    // night of D1 holds no more than its beds (and spare beds), counted or numbered, unless
    // the reservation allows overbooking: then the user's decision stands.
    void a_dorm_holds_its_beds_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("night");       // of January
        QTest::addColumn<long long>("beds");  // stored in D1 that night afterwards
        // 8 beds on the 4th, then a second desk extends the stay into the 5th
        QTest::newRow("extension into a full night") << s("extend") << QString() << false << 5 << 2LL;
        QTest::newRow("extension, beds numbered") << s("extend") << s("numbered") << false << 5 << 2LL;
        QTest::newRow("extension into the spare beds") << s("extend") << s("spare") << true << 5 << 10LL;
        QTest::newRow("extension, overbooking allowed") << s("extend") << s("overbook") << true << 5 << 10LL;
        // two desks book 6 beds of the 20th at once
        QTest::newRow("two desks at once") << s("two desks") << QString() << false << 20 << 6LL;
        QTest::newRow("two desks, beds numbered") << s("two desks") << s("numbered") << false << 20 << 6LL;
        // the quick reservation books 8 beds of a night
        QTest::newRow("quick reservation, a free night") << s("quick") << QString() << true << 4 << 8LL;
        QTest::newRow("quick reservation, a night with 2 taken") << s("quick") << QString() << false << 5 << 2LL;
        // 8 beds on the 8th and 9th, then Okafor's bed (D3, 6th to 10th) is moved to D1
        QTest::newRow("move onto a full room") << s("move") << QString() << false << 8 << 8LL;
        QTest::newRow("move over what the plan showed taken") << s("move shown") << QString() << true << 8 << 9LL;
    }
    void a_dorm_holds_its_beds()
    {
        QFETCH(QString, road);
        QFETCH(QString, setup);
        QFETCH(bool, saved);
        QFETCH(int, night);
        QFETCH(long long, beds);
        demo_desk d;
        os::fixed_clock at(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        if (setup == u"numbered")
            d.sql(s("UPDATE s_firm SET hqinfo = 'Y' WHERE org = '001' AND firm = '002'"));
        if (setup == u"spare")
            d.sql(s("UPDATE s_room SET sparebed = 2 WHERE org = '001' AND firm = '002' AND room = 'D1'"));
        bool refused = false;
        if (road == u"extend") {
            auto first = new_booking(d, 3, jan(4), 1, 8, s("D1"), 8);
            QVERIFY2(!first->btns->editmode(), qPrintable(d.told.join(u'|') + first->btns->last_findings()));
            auto f = d.edit(ident_of(*first));
            if (setup == u"overbook")
                f->session().at(s("s_reser")).replace(s("overbook"), s("Y"));
            set_nights(*f, 2);
            f->btns->cmdadd_click();
            refused = f->btns->editmode();
        } else if (road == u"two desks") {
            auto a = d.form(), b = d.form();
            for (reservation::s_reser* f : {a.get(), b.get()}) {
                f->btns->cmdadd_click();
                stay(*f, 3, jan(20), 1, 6);
                book(*f, s("D1"), 6);
            }
            a->btns->cmdadd_click();
            QVERIFY2(!a->btns->editmode(), qPrintable(d.told.join(u'|') + a->btns->last_findings()));
            b->btns->cmdadd_click();
            refused = b->btns->editmode();
        } else if (road == u"quick") {
            const std::vector<xbase::value> args{xbase::value(s("001")), xbase::value(s("002")),  xbase::value(s("D1")),
                                                 xbase::value(xbase::decimal(8)), xbase::value(s("++")),
                                                 xbase::value(s("1")),   xbase::value(jan(night)), xbase::value(jan(night + 1)),
                                                 xbase::value(xbase::decimal(0)), xbase::value(xbase::decimal(1))};
            std::unique_ptr<reservation::m_quickres> q(
                dynamic_cast<reservation::m_quickres*>(forms::form_registry::make(s("m_quickres"), args)));
            QVERIFY(q);
            for (const auto& [name, v] : {std::pair{"i_guest", xbase::value(xbase::padl(s("3"), 10))},
                                          std::pair{"i_number", xbase::value(xbase::decimal(8))},
                                          std::pair{"i_gender", xbase::value(xbase::decimal(1))}}) {
                forms::form_control* c = forms::find_control(q.get(), s(name));
                QVERIFY2(c && forms::input(*c, v), name);
            }
            q->create_reser(true);
            reservation::s_reser* f = q->last_form();
            QVERIFY(f);
            refused = f->btns->editmode();
            // refused for the beds, not for want of a type: the dialog's default type is the form's
            QCOMPARE(f->session().at(s("s_reser")).text(s("regcode")), s("21"));
            if (refused)
                f->btns->cmdedit_click(true);
        } else {
            auto first = new_booking(d, 3, jan(8), 2, 8, s("D1"), 8);
            QVERIFY2(!first->btns->editmode(), qPrintable(d.told.join(u'|') + first->btns->last_findings()));
            auto f = d.form();
            db::cursor& k = f->session().at(s("s_reser1"));
            k.set_order(s("lkey"));
            QVERIFY(k.seek(s("001002") + s("00100200000002001"), db::seek_mode::exact));
            desk_api::move_request r;
            r.record = int(k.recno());
            r.position = 1;
            r.oldroom = s("D3");
            r.newroom = s("D1");
            r.over_others = road == u"move shown";
            refused = !f->move_room(r).saved();
        }
        QCOMPARE(refused, !saved);
        QCOMPARE(d.beds_on(jan(night)), beds);
    }

    // New reservations draw numbers the house does not have: the demo's counter stands past
    // its bookings, and a counter set back passes over the numbers in use.
    // The demo's dates follow the day it is made: up to 8 January 2027 as drawn, later on by
    // whole weeks, so its stays lie ahead of that day on the same weekdays.
    void the_demo_moves_with_its_day_data()
    {
        QTest::addColumn<QDate>("made");
        QTest::addColumn<int>("days");
        QTest::newRow("as drawn") << QDate(2026, 12, 28) << 0;
        QTest::newRow("its last day as drawn") << QDate(2027, 1, 8) << 0;
        QTest::newRow("a day later") << QDate(2027, 1, 9) << 7;
        QTest::newRow("a week later") << QDate(2027, 1, 15) << 7;
        QTest::newRow("years later") << QDate(2031, 3, 2) << 1519;
    }
    void the_demo_moves_with_its_day()
    {
        QFETCH(QDate, made);
        QFETCH(int, days);
        QCOMPARE(shell::installation_setup::demo_shift(xbase::date::from_qdate(made)), days);
        if (days == 1519)
            return;  // one installation a row is enough: the first two are made alike
        demo_desk d(made);
        QCOMPARE(d.text(s("SELECT arrival FROM s_reser WHERE reg = ?"), {xbase::value(xbase::padl(s("1"), 10))}),
                 QDateTime(QDate(2027, 1, 5).addDays(days), QTime(14, 0)).toString(s("yyyy-MM-dd HH:mm")));
        // Miller, Okafor and Baker, who is in the house over the first days
        QCOMPARE(d.count(s("SELECT count(*) FROM s_reser_d WHERE regdate = ?"), {xbase::value(jan(6).add_days(days))}), 3LL);
    }

    void new_numbers_are_new()
    {
        demo_desk d;
        os::fixed_clock at(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        QCOMPARE(d.count(s("SELECT nnumber FROM c_number WHERE field = 'reg'")), 6LL);
        QCOMPARE(d.count(s("SELECT nnumber FROM c_number WHERE field = 'guest'")), 6LL);
        auto f = new_booking(d, 1, jan(20), 1, 1, s("D2"), 1);
        QVERIFY(!f->btns->editmode());
        QCOMPARE(f->session().at(s("s_reser")).text(s("reg")).trimmed(), s("6"));
        // set back by hand: 2 to 6 are taken
        d.sql(s("UPDATE c_number SET nnumber = 2 WHERE field = 'reg'"));
        auto g = new_booking(d, 2, jan(22), 1, 1, s("D2"), 1);
        QVERIFY(!g->btns->editmode());
        QCOMPARE(g->session().at(s("s_reser")).text(s("reg")).trimmed(), s("7"));
        QCOMPARE(d.count(s("SELECT nnumber FROM c_number WHERE field = 'reg'")), 8LL);
        QCOMPARE(d.count(s("SELECT count(*) FROM s_reser WHERE org = '001' AND firm = '002' GROUP BY reg ORDER BY count(*) DESC")),
                 1LL);
    }

    // A stay typed by its dates is stored at the house's check-in and check-out times (the
    // demo's 14:00 and 11:00, as its own bookings); the demo's guests keep last and first
    // name apart as the guest form stores a new guest, the full name derived from both.
    void stays_take_the_house_times_and_guests_their_names()
    {
        demo_desk d;
        os::fixed_clock at(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        auto f = new_booking(d, 1, jan(20), 3, 2, s("D1"), 2);
        QVERIFY(!f->btns->editmode());
        const QString ident = ident_of(*f);
        for (const char* table : {"s_reser", "s_reser_p"}) {
            QCOMPARE(d.text(s("SELECT arrival FROM %1 WHERE ident = ?").arg(s(table)), {ident}), s("2027-01-20 14:00"));
            QCOMPARE(d.text(s("SELECT departure FROM %1 WHERE ident = ?").arg(s(table)), {ident}), s("2027-01-23 11:00"));
        }
        // a house without times keeps the dates' midnight
        d.sql(s("UPDATE s_firm SET checkinh = 0, checkouth = 0 WHERE org = '001' AND firm = '002'"));
        auto g = new_booking(d, 1, jan(24), 1, 1, s("D1"), 1);
        QVERIFY(!g->btns->editmode());
        QCOMPARE(d.text(s("SELECT arrival FROM s_reser_p WHERE ident = ?"), {ident_of(*g)}), s("2027-01-24 00:00"));

        QStringList names;
        for (const char* field : {"lastname", "firstname", "name2", "name1"})
            names << d.text(s("SELECT %1 FROM s_guest WHERE org = '001' AND firm = '002' AND guest = ?").arg(s(field)),
                            {xbase::padl(s("1"), 10)})
                         .trimmed();
        QCOMPARE(names, (QStringList{s("Miller"), s("Anna"), s("Anna Miller"), QString()}));
    }
};

QTEST_MAIN(test_demo_booking)
#include "test_demo_booking.moc"
