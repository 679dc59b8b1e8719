// Key cards without a window: the card numbers of c_counter (also drawn by workstations at
// once), the workstation's settings, the generation of a reservation's open cards as a
// table of cases, and the issuing engine on the simulator and a loopback encoder: batches,
// failures, Escape between cards, future cards, the error texts and reading a card back; a
// hostile encoder (late, busy for ever, a driver that never ends) and a card written whose
// row could not be stored.
#include <QTextStream>
#include <QtTest>

#include "engines/common/id_counter.h"
#include "engines/keycards/card_generation.h"
#include "engines/keycards/card_issue.h"
#include "fixtures/house_fixture.h"
#include "fixtures/workstations.h"
#include "framework/general_procedures.h"
#include "framework/f_card.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/lock_encoder_sim.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::keycards::card_generation;
using engines::keycards::card_issue;
using engines::common::id_counter;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::datetime;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

datetime at(int y, int m, int d, int h = 0, int mi = 0)
{
    return datetime::from_qdatetime(QDateTime(QDate(y, m, d), QTime(h, mi)));
}

QString ident(const char* tag) { return house_fixture::ident(s(tag)); }

struct host : engines::keycards::card_issue_host {
    QStringList shown;        // "insert: line1 | line2", "close", "error caption: text"
    int escape_after = -1;    // answers Escape at this call
    int escape_calls = 0;
    std::function<void()> on_insert;   // what the user does when the insert-card window shows
    void show_insert(const QString& caption, const QString& l1, const QString& l2) override
    {
        shown << s("insert:") + caption + u'|' + l1 + u'|' + l2;
        if (on_insert)
            on_insert();
    }
    void close_insert() override { shown << s("close"); }
    void show_error(const QString& caption, const QString& text) override { shown << caption + s(": ") + text; }
    bool escape_pressed() override { return escape_calls++ == escape_after; }
    QStringList errors() const
    {
        QStringList e;
        for (const QString& l : shown)
            if (!l.startsWith(u"insert:") && l != u"close")
                e << l;
        return e;
    }
};

// The stored cards of R1: "room/bed counter zones-on selected issued?" in counter order.
QStringList stored_cards(db::session& se, const QString& id = ident("R1"))
{
    QStringList out;
    QStringList cols{s("room"), s("bed"), s("counter"), s("selected"), s("issued")};
    for (int i = 1; i <= 40; ++i)
        cols << QStringLiteral("zone%1").arg(i);
    se.read_rows(s("SELECT ") + cols.join(s(", ")) + s(" FROM s_card WHERE ident = ? ORDER BY counter"), {value(id)},
                 [&](const std::vector<value>& r) {
                     QString z;
                     for (int i = 0; i < 40; ++i)
                         if (r[5 + i].logical())
                             z += QString::number(i + 1) + u',';
                     out << xbase::rtrim(r[0].text()) + u'/' + QString::number(r[1].number().to_int()) + u' ' +
                                r[2].text().trimmed() + u' ' + z + (r[3].logical() ? s(" sel") : QString()) +
                                (r[4].empty() ? QString() : s(" issued"));
                     return true;
                 });
    return out;
}

// A house with a reservation R1 of two room bookings, card mode "I".
struct desk {
    house_fixture h;
    desk()
    {
        h.house({{s("hqinfo"), s("Y")}, {s("checkouth"), dec("11")}, {s("checkoutm"), dec("0")}});
        h.room(s("101"), 4);
        h.room(s("102"), 2);
        h.insert(s("s_room"), {{s("room"), s("1234567")}, {s("bed"), dec("1")}});
        h.guest(house_fixture::guest_no(7), s("VIP"), {{s("firstname"), s("Max")}, {s("lastname"), s("Muster")}});
        h.reservation(s("R1"), s("1"), house_fixture::guest_no(7), {{s("guest_g"), house_fixture::guest_no(7)}});
        h.path(s("R1"), 1, ymd(2030, 6, 10), 3, 4, {{s("boardtype"), s("HP")}});
        h.code(s("card_enabl"), QString(), s("I"));
    }
    card_generation::request request()
    {
        card_generation::request r;
        r.house = framework::house_key(h.org(), h.firm());
        r.ident = ident("R1");
        r.user = s("ANNA");
        return r;
    }
    db::cursor& card_view()
    {
        db::cursor& c = h.session().open(s("s_card"), s("s_card"), db::buffering::table);
        c.set_order(s("issued2"));
        return c;
    }
};

// A wait that never ends fails the test at once instead of holding it.
struct watchdog {
    QTimer timer;
    explicit watchdog(int ms)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [] { qFatal("the wait for the encoder never ended"); });
        timer.start(ms);
    }
};

// A driver whose wait never ends of itself.
struct stuck_lock : devices::lock_system {
    using lock_system::lock_system;
    void init_() override { finish_start(true); }
    devices::locks::answer issue_card_(const devices::locks::card&) override { return devices::locks::answer::done(); }
    devices::locks::answer poll_() override { return devices::locks::answer::waiting(); }
    qint64 longest_wait_ms() const override { return 300; }
};

}  // namespace

class test_key_cards : public QObject {
    Q_OBJECT

private slots:
    void counters();
    void counters_of_two_workstations();
    void settings();
    void bed_numbers_and_genders();
    void generation();
    void generation_only_new_ones_and_passed_stays();
    void issuing_on_the_simulator();
    void issuing_batch_failures_and_escape();
    void error_texts();
    void reading_a_card();
    void card_opens_at_the_arrival_or_now();
    void late_answer_is_not_the_next_cards();
    void encoder_busy_for_ever_lets_the_desk_go();
    void card_written_but_not_recorded();
};

void test_key_cards::counters()
{
    house_fixture h;
    id_counter c(h.session());
    QCOMPARE(c.get(s("s_card")).number, std::optional<long long>(1));
    QCOMPARE(c.get(s(" s_card ")).number, std::optional<long long>(2));
    h.insert(s("c_counter"), {{s("id"), s("other")}, {s("id_count"), dec("5")}});
    h.insert(s("c_counter"), {{s("id"), s("other ")}, {s("id_count"), dec("7")}});
    QCOMPARE(c.get(s("other")).number, std::optional<long long>(8));
    QStringList rows;
    h.session().read_rows(s("SELECT id_count FROM c_counter WHERE id = ? ORDER BY id_count"), {value(s("other"))},
                          [&](const std::vector<value>& r) {
                              rows << QString::number(r[0].number().to_int());
                              return true;
                          });
    QCOMPARE(rows.join(u' '), s("6 8"));
    QCOMPARE(id_counter::as_text(42), s("        42"));

    // Counters another workstation holds past the wait are a refusal, a counter row the
    // store refuses its error; neither writes anything.
    db::session other(h.installation());
    QVERIFY(other.lock_name(s("hqvar"), s("c_counter")));
    h.session().set_lock_timeout(200);
    const id_counter::drawn held = c.get(s("s_card"));
    other.unlock_name(s("hqvar"), s("c_counter"));
    QVERIFY(!held && held.failure.refused() && !held.failure.store_failed());
    QCOMPARE(held.failure.row(), s("msgcounter"));
    for (const char* event : {"UPDATE", "INSERT"}) {
        h.refuse(s("c_counter"), s(event), s("1 = 1"));
        const id_counter::drawn refused = c.get(s(*event == 'U' ? "s_card" : "new"));
        h.lift_refusal(s("c_counter"));
        QVERIFY2(!refused && refused.failure.store_failed() && refused.failure.row().isEmpty(), event);
        QVERIFY(refused.failure.store_error()->message().contains(s("c_counter")));
    }
    QCOMPARE(c.get(s("s_card")).number, std::optional<long long>(3));
    QCOMPARE(c.get(s("new")).number, std::optional<long long>(1));
}

void test_key_cards::counters_of_two_workstations()
{
    // Three workstations draw 20 numbers each at once: every number once, no gap.
    house_fixture h;
    id_counter(h.session()).get(s("s_card"));
    const QString go = h.root() + s("/go");
    fixtures::workstations ws(go);
    for (int i = 0; i < 3; ++i)
        QVERIFY(ws.start({h.root(), go}));
    QVERIFY(ws.ready());
    ws.go();
    QList<long long> all;
    for (const auto& [code, lines] : ws.finish()) {
        QCOMPARE(code, 0);
        for (const QString& l : lines)
            if (l != u"ready")
                all << l.toLongLong();
    }
    std::sort(all.begin(), all.end());
    QCOMPARE(all.size(), 60);
    for (int i = 0; i < 60; ++i)
        QCOMPARE(all[i], i + 2LL);
}

void test_key_cards::settings()
{
    house_fixture h;
    nelv& n = h.config();
    f_card f(n);
    QCOMPARE(f.cards_enabled(), s("N"));
    framework::g().run.g_pos = s("007");
    h.code(s("card_enabl"), QString(), s(" I "));
    QCOMPARE(f.cards_enabled(), s("I"));
    h.code(s("card_enabl"), s("007"), s("i"));   // the workstation's row hides the default
    QCOMPARE(f.cards_enabled(), s("N"));
    h.code(s("card_conf"), QString(), s("evva,,01,B,4711,5"));
    QCOMPARE(f.get_card_conf(f_card::CARD_SYSTEM), s("evva"));
    QCOMPARE(f.get_card_conf(f_card::CARD_MACHINE), QString());
    QCOMPARE(f.get_card_conf(f_card::CARD_ENCODER_ADDRESS), s("01"));
    QCOMPARE(f.get_card_conf(f_card::CARD_REMOTE_PORT), s("4711"));
    QCOMPARE(f.get_card_conf(f_card::CARD_USER_TIMEOUT), s("5"));
    QCOMPARE(f.get_card_conf(7), QString());
    QCOMPARE(f.user_timeout(), 5);
    h.code(s("card_clsid"), QString(), s("{A,B},C"));
    QCOMPARE(f.get_card_conf(f_card::CARD_CLASS_ID), s("{A,B},C"));
    h.code(s("card_conf"), s("007"), s("nelv,x"));
    QCOMPARE(f.get_card_conf(f_card::CARD_REMOTE_PORT), QString());
    QCOMPARE(f.user_timeout(), 12);
    framework::g().run.g_pos = s("   ");
    QCOMPARE(f.open_cards(h.org(), h.firm(), ident("R1")), 0);
}

void test_key_cards::bed_numbers_and_genders()
{
    const struct {
        bool hqinfo;
        const char* info;
        int beds;
        std::vector<int> numbers;
    } beds[] = {{true, "1 2/10", 4, {1, 2, 10, 3}}, {true, "12", 2, {1, 2}}, {true, "/12", 1, {12}},
                {true, "123", 2, {1, 2}},           {false, "9", 2, {1, 2}}, {true, "", 0, {1}}};
    for (const auto& b : beds)
        QCOMPARE(card_generation::bed_numbers(b.hqinfo, s(b.info), b.beds), b.numbers);
    const auto g = card_generation::group_genders(s("12"));
    QCOMPARE(g, (std::array<int, 6>{1, 2, 3, 3, 3, 3}));
    const std::array<double, 6> groups{2, 1, 0, 0, 0, 0};
    const int want[] = {1, 1, 2, 3};
    for (int p = 1; p <= 4; ++p)
        QCOMPARE(card_generation::bed_gender(p, groups, g, 3), want[p - 1]);
    QCOMPARE(card_generation::group_genders(s("1x"))[1], 0);
}

void test_key_cards::generation()
{
    desk d;
    d.h.code(s("sex"), QString(), s("12"));
    // zone 1 for men, zone 2 for half board, zone 3 for VIPs of any kind, zone 4 off by "n",
    // zone 5 only for women with half board
    d.h.code(s("zone1"), s("m"), s("y"));
    d.h.code(s("zone2"), s(" HP"), s("+"));
    d.h.code(s("zone3"), s("   VIP"), s("x"));
    d.h.code(s("zone4"), QString(), s("n"));
    d.h.code(s("zone5"), s("wHP"), s("1"));
    d.h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("3")}, {s("b1"), dec("2")}, {s("b2"), dec("1")}, {s("info"), s("2")}});
    d.h.booking(s("R1"), 1, s("102"), {{s("beds"), dec("0")}, {s("sex"), s("2")}});
    os::fixed_clock clock(QDateTime(QDate(2030, 6, 11), QTime(9, 0)));
    db::cursor& cards = d.card_view();
    id_counter counter(d.h.session());
    card_generation gen(d.h.session(), counter);
    card_generation::request r = d.request();
    const auto made = gen.generate(cards, r);
    QCOMPARE(made.made, 4);
    QCOMPARE(made.refused, 0);
    QCOMPARE(made.made_recnos.size(), size_t(4));
    QCOMPARE(stored_cards(d.h.session()), (QStringList{s("101/2 1 1,2,3, sel"), s("101/1 2 1,2,3, sel"),
                                                       s("101/3 3 2,3,5, sel"), s("102/1 4 2,3,5, sel")}));
    // the departure without time gets the house's check-out; the card keeps the arrival
    std::vector<value> first;
    d.h.session().read_rows(s("SELECT departure, arrival, user FROM s_card WHERE counter = ?"), {value(s("         1"))},
                            [&](const std::vector<value>& v) {
                                first = v;
                                return false;
                            });
    QCOMPARE(first.size(), size_t(3));
    QCOMPARE(first[0].as_datetime(), at(2030, 6, 13, 10));
    QCOMPARE(first[1].as_datetime(), at(2030, 6, 10, 14));
    QCOMPARE(xbase::rtrim(first[2].text()), s("ANNA"));
    // again: the open cards go, fresh ones with new numbers come; an issued one stays
    d.h.session().execute(s("UPDATE s_card SET issued = ? WHERE counter = ?"), {value(at(2030, 6, 11, 8)), value(s("         4"))});
    cards.refresh();
    gen.generate(cards, r);
    QCOMPARE(stored_cards(d.h.session()), (QStringList{s("102/1 4 2,3,5, sel issued"), s("101/2 5 1,2,3, sel"),
                                                       s("101/1 6 1,2,3, sel"), s("101/3 7 2,3,5, sel"), s("102/1 8 2,3,5, sel")}));
    card_generation::mark_all(cards, framework::house_key(d.h.org(), d.h.firm()), ident("R1"), false);
    QCOMPARE(stored_cards(d.h.session()).filter(s("sel")), QStringList{s("102/1 4 2,3,5, sel issued")});
    QCOMPARE(card_generation::delete_open(cards, framework::house_key(d.h.org(), d.h.firm()), ident("R1")), 4);
    cards.save();
    QCOMPARE(stored_cards(d.h.session()).size(), 1);
    // a counter the store refuses stops the drawing with its error, not as numbers refused
    d.h.refuse(s("c_counter"), s("UPDATE"), s("1 = 1"));
    const auto stopped = gen.generate(cards, r);
    d.h.lift_refusal(s("c_counter"));
    QCOMPARE(stopped.made, 0);
    QCOMPARE(stopped.refused, 0);
    QVERIFY(stopped.failure.store_failed());
    QVERIFY(stopped.failure.store_error()->message().contains(s("c_counter")));
    QCOMPARE(stored_cards(d.h.session()).size(), 1);
}

void test_key_cards::generation_only_new_ones_and_passed_stays()
{
    desk d;
    d.h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("2")}});
    d.h.booking(s("R1"), 1, s("102"), {{s("beds"), dec("1")}});
    db::cursor& cards = d.card_view();
    id_counter counter(d.h.session());
    card_generation gen(d.h.session(), counter);
    card_generation::request r = d.request();
    r.only_new_ones = true;
    r.issued = {{s("101"), at(2030, 6, 13, 10)}};   // room 101 was written for this stay
    {
        os::fixed_clock clock(QDateTime(QDate(2030, 6, 13), QTime(4, 59)));
        QCOMPARE(gen.generate(cards, r).made, 1);
        QCOMPARE(stored_cards(d.h.session()), QStringList{s("102/1 1  sel")});
    }
    {
        // from the hotel day's change on (05:00) the stay has ended: nothing is made
        os::fixed_clock clock(QDateTime(QDate(2030, 6, 13), QTime(5, 0)));
        r.only_new_ones = false;
        QCOMPARE(gen.generate(cards, r).made, 0);
        QVERIFY(stored_cards(d.h.session()).isEmpty());
    }
}

void test_key_cards::issuing_on_the_simulator()
{
    desk d;
    d.h.insert(s("s_room"), {{s("room"), s("103")}, {s("bed"), dec("2")}, {s("card_room"), s("L-103")}});
    d.h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("1")}});
    d.h.booking(s("R1"), 1, s("103"), {{s("beds"), dec("1")}});
    os::fixed_clock clock(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
    db::cursor& cards = d.card_view();
    id_counter counter(d.h.session());
    card_generation(d.h.session(), counter).generate(cards, d.request());
    host h;
    card_issue issue(d.h.config(), h, framework::g());
    issue.set_key(framework::house_key(d.h.org(), d.h.firm()), ident("R1"), {});
    devices::locks::settings st;
    st.system = s("nelv");
    st.room_or_beds = s("B");
    auto sim = std::make_unique<devices::nelv_lock>(st);
    sim->delay_ms = 100;
    QVERIFY(issue.start(std::move(sim)));
    QCOMPARE(issue.lock_room(s("101"), 3), s("10103"));
    QCOMPARE(issue.lock_room(s("103"), 105), s("L-10305"));
    QCOMPARE(issue.lock_room(s("1234567"), 1), s("12345601"));
    QCOMPARE(issue.issue_cards(std::nullopt), 2);
    QCOMPARE(stored_cards(d.h.session()), (QStringList{s("101/1 1  issued"), s("103/1 2  issued")}));
    QVERIFY(h.errors().isEmpty());
    QCOMPARE(h.shown.first(), s("insert:|INSERT CARD|INSERT CARD"));
    // a card written already is never written again
    engines::keycards::card_row written;
    written.counter = s("         1");
    written.room = s("101");
    QCOMPARE(issue.issue_card(written), -1);
}

void test_key_cards::issuing_batch_failures_and_escape()
{
    desk d;
    d.h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("3")}});
    os::fixed_clock clock(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
    db::cursor& cards = d.card_view();
    id_counter counter(d.h.session());
    card_generation(d.h.session(), counter).generate(cards, d.request());
    devices::lock_encoder_sim sim(s("messerschmitt"));
    QVERIFY(sim.start());
    devices::locks::settings st;
    st.system = s("messerschmitt");
    st.port = QString::number(sim.port());
    st.encoder_address = s("01");
    st.user_timeout_s = 1;
    host h;
    card_issue issue(d.h.config(), h, framework::g());
    issue.set_key(framework::house_key(d.h.org(), d.h.firm()), ident("R1"), {});
    QVERIFY(issue.start(st));
    // the second of three fails: the first is written, the rest stay open and marked
    sim.script({{QByteArray("72       10101") + "0", 0}});
    sim.script({{QByteArray("72       10101") + "2", 0}});
    QCOMPARE(issue.issue_cards(std::nullopt), 0);
    QCOMPARE(stored_cards(d.h.session()), (QStringList{s("101/1 1  issued"), s("101/2 2  sel"), s("101/3 3  sel")}));
    QCOMPARE(h.errors().size(), 1);
    QCOMPARE(h.errors()[0], s("ERROR: CARD ENCODING FAILED The encoder does not know room 101 (#3)"));
    // Escape while the second is written: it is finished, the third not attempted
    h.shown.clear();
    h.escape_after = 2;   // call 0 empties the buffer before the batch, 1 follows the written card
    h.escape_calls = 0;
    const int escaped = issue.issue_cards(std::nullopt);
    QVERIFY2(escaped == 1, qPrintable(h.shown.join(u'|')));
    QCOMPARE(stored_cards(d.h.session()), (QStringList{s("101/1 1  issued"), s("101/2 2  issued"), s("101/3 3  sel")}));
}

void test_key_cards::error_texts()
{
    desk d;
    // the installation's texts (the seed's), their marks filled
    host h;
    card_issue issue(d.h.config(), h, framework::g());
    using devices::locks::answer;
    QCOMPARE(issue.error_text(answer::error(3), 0, s(" 101 "), {}, {}, true).text,
             s("CARD ENCODING FAILED The encoder does not know room 101 (#3)"));
    QCOMPARE(issue.error_text(answer::error(9), 0, s("101"), {}, {}, true).caption, s("ERROR"));
    // a socket's number without a text of its own: the connection text, the socket's number
    QCOMPARE(issue.error_text(answer::error(1000), 1, s("127.0.0.1"), s("4711"), {}, false).text,
             s("No connection to the encoder 127.0.0.1 (4711) (#1000)"));
    QCOMPARE(issue.error_text(answer::message(s("jammed")), 0, {}, {}, {}, true).text, s("CARD ENCODING FAILED jammed"));
    // an error without its own text never shows the refusal text of code 0
    d.h.code(s("card_error"), s("0"), QString(), s("Not before arrival"));
    QCOMPARE(issue.error_text(answer::error(12), 0, {}, {}, {}, true).text, s("CARD ENCODING FAILED  (#12)"));
    // the refusal of a future card, on the hotel day
    d.h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("1")}});
    db::cursor& cards = d.card_view();
    id_counter counter(d.h.session());
    devices::locks::settings st;
    st.system = s("nelv");
    auto sim = std::make_unique<devices::nelv_lock>(st);
    sim->delay_ms = 50;
    {
        os::fixed_clock clock(QDateTime(QDate(2030, 6, 9), QTime(9, 0)));
        card_generation(d.h.session(), counter).generate(cards, d.request());
        issue.set_key(framework::house_key(d.h.org(), d.h.firm()), ident("R1"), {});
        QVERIFY(issue.start(std::move(sim)));
        QCOMPARE(issue.issue_cards(std::nullopt), 0);
        QCOMPARE(h.errors().last(), s("ERROR: CARD ENCODING FAILED Not before arrival (#0)"));
    }
    {
        os::fixed_clock clock(QDateTime(QDate(2030, 6, 10), QTime(4, 0)));   // still the 9th's hotel day
        QCOMPARE(issue.issue_cards(std::nullopt), 0);
    }
    {
        os::fixed_clock clock(QDateTime(QDate(2030, 6, 10), QTime(5, 0)));
        QCOMPARE(issue.issue_cards(std::nullopt), 1);
    }
}

void test_key_cards::reading_a_card()
{
    desk d;
    d.h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("1")}});
    os::fixed_clock clock(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
    db::cursor& cards = d.card_view();
    id_counter counter(d.h.session());
    card_generation(d.h.session(), counter).generate(cards, d.request());
    devices::lock_encoder_sim sim(s("assaabloy"));
    QVERIFY(sim.start());
    devices::locks::settings st;
    st.system = s("assaabloy");
    st.port = QString::number(sim.port());
    st.encoder_address = s("01");
    host h;
    card_issue issue(d.h.config(), h, framework::g());
    issue.set_key(framework::house_key(d.h.org(), d.h.firm()), ident("R1"), QStringList{s("Pool")});
    auto lock = std::make_unique<devices::assaabloy_lock>(st);
    lock->pause_ms = 20;
    QVERIFY(issue.start(std::move(lock)));
    QCOMPARE(issue.issue_cards(std::nullopt), 1);
    QVERIFY(sim.requests()[0].contains("UFMax;USMuster;"));
    h.shown.clear();
    QCOMPARE(issue.read_card(), 0);
    QCOMPARE(h.shown.first(), s("insert:Read card|INSERT CARD|"));
    QVERIFY(h.errors().last().startsWith(s("Card Information: Room:   101\r\nBed:    1\r\n")));
    // nobody signed on: no operator, so no user line
    // the card's times in the desk's date format, not the lock's day-first one
    QCOMPARE(h.errors().last().section(s("\r\nEnd:    "), 1), s("06/13/2030 10:00"));
    QCOMPARE(card_issue::card_information(QString(QChar(0xB3)) + s("LT") + QChar(0xB3) + s("01") + QChar(0xB3) + s("101") +
                                              QChar(0xB3) + s("a") + QChar(0xB3) + QChar(0xB3) + QChar(0xB3),
                                          true),
             s("Zimmer:   101\r\nExtra:    a  "));
}


// A card opens on its arrival day at the house's check-in time while that lies ahead and the
// guest is not in yet, else from now; read back, its start and end show as the desk shows
// dates, whatever the encoder's own form.
void test_key_cards::card_opens_at_the_arrival_or_now()
{
    struct at_case {
        const char* name;
        QTime now;
        const char* checkio;
        const char* start;
    } cases[] = {{"ahead", QTime(9, 0), " ", "06/10/2030 14:00"},
                 {"checked in early", QTime(9, 0), "1", "06/10/2030 09:00"},
                 {"check-in time passed", QTime(15, 30), " ", "06/10/2030 15:30"}};
    for (const at_case& c : cases) {
        desk d;
        QVERIFY(d.h.session().execute(s("UPDATE s_firm SET checkinh = 14, checkinm = 0")) >= 0);
        QVERIFY(d.h.session().execute(s("UPDATE s_reser_p SET checkio = ?"), {xbase::value(s(c.checkio))}) >= 0);
        d.h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("1")}});
        os::fixed_clock clock(QDateTime(QDate(2030, 6, 10), c.now));
        db::cursor& cards = d.card_view();
        id_counter counter(d.h.session());
        card_generation(d.h.session(), counter).generate(cards, d.request());
        QString arrival;
        d.h.session().read_rows(s("SELECT arrival FROM s_card"), {}, [&](const std::vector<xbase::value>& v) {
            arrival = xbase::ttoc(v[0].as_datetime());
            return false;
        });
        QCOMPARE(arrival, s("06/10/2030 14:00:00"));
        host h;
        card_issue issue(d.h.config(), h, framework::g());
        issue.set_key(framework::house_key(d.h.org(), d.h.firm()), ident("R1"), {});
        devices::locks::settings st;
        st.system = s("nelv");
        auto sim = std::make_unique<devices::nelv_lock>(st);
        sim->delay_ms = 20;
        QVERIFY(issue.start(std::move(sim)));
        QCOMPARE(issue.issue_cards(std::nullopt), 1);
        QCOMPARE(issue.read_card(), 0);
        const QString shown = h.errors().last();
        QVERIFY2(shown.contains(s("\r\nStart:  ") + s(c.start) + s("\r\nEnd:    06/13/2030 10:00")), qPrintable(s(c.name) + u' ' + shown));
    }
}

// The encoder is slow with a card: the desk gives it up, the clerk tries again, and the first
// card's late "written" arrives. The card is recorded only on its own answer.
void test_key_cards::late_answer_is_not_the_next_cards()
{
    desk d;
    d.h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("2")}});
    os::fixed_clock clock(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
    db::cursor& cards = d.card_view();
    id_counter counter(d.h.session());
    card_generation(d.h.session(), counter).generate(cards, d.request());
    devices::lock_encoder_sim sim(s("messerschmitt"));
    QVERIFY(sim.start());
    devices::locks::settings st;
    st.system = s("messerschmitt");
    st.port = QString::number(sim.port());
    st.encoder_address = s("01");
    st.user_timeout_s = 1;
    host h;
    card_issue issue(d.h.config(), h, framework::g());
    issue.set_key(framework::house_key(d.h.org(), d.h.firm()), ident("R1"), {});
    QVERIFY(issue.start(st));
    watchdog dog(20000);
    sim.script({{QByteArray("72       10101") + "0", 1500}});
    QCOMPARE(issue.issue_cards(std::nullopt), 0);
    sim.script({});   // the next try has no answer of its own
    QCOMPARE(issue.issue_cards(std::nullopt), 0);
    QCOMPARE(stored_cards(d.h.session()), (QStringList{s("101/1 1  sel"), s("101/2 2  sel")}));
    QCOMPARE(h.errors().size(), 2);
    QCOMPARE(h.errors().last(), s("ERROR: CARD ENCODING FAILED No answer from the encoder in time (#9)"));
}

// An encoder that is busy for ever: the desk gets its time-out, the insert-card window's stop
// ends the wait at once, and a driver that never ends is given up by the engine itself.
void test_key_cards::encoder_busy_for_ever_lets_the_desk_go()
{
    desk d;
    d.h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("1")}});
    os::fixed_clock clock(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
    db::cursor& cards = d.card_view();
    id_counter counter(d.h.session());
    card_generation(d.h.session(), counter).generate(cards, d.request());
    devices::lock_encoder_sim sim(s("assaabloy"));
    QVERIFY(sim.start());
    sim.behaviour = [](const QByteArray& r) {
        return r.startsWith("CCC;") ? devices::lock_encoder_sim::replies{{QByteArray("CCC;EA01;RC4;\r\n"), 0}}
                                    : devices::lock_encoder_sim::replies{};
    };
    devices::locks::settings st;
    st.system = s("assaabloy");
    st.port = QString::number(sim.port());
    st.encoder_address = s("01");
    st.user_timeout_s = 1;
    host h;
    card_issue issue(d.h.config(), h, framework::g());
    issue.set_key(framework::house_key(d.h.org(), d.h.firm()), ident("R1"), {});
    auto lock = std::make_unique<devices::assaabloy_lock>(st);
    lock->pause_ms = 20;
    QVERIFY(issue.start(std::move(lock)));
    watchdog dog(20000);
    QElapsedTimer t;
    t.start();
    QCOMPARE(issue.issue_cards(std::nullopt), 0);
    QVERIFY(t.elapsed() < 4000);
    QCOMPARE(h.errors().last(), s("ERROR: CARD ENCODING FAILED No answer from the encoder in time (#9)"));
    QCOMPARE(issue.read_card(), -1);
    QCOMPARE(h.errors().last(), s("ERROR: No answer from the encoder in time (#9)"));
    QCOMPARE(h.shown.last(), s("ERROR: No answer from the encoder in time (#9)"));
    // a long time-out: the window's stop ends the wait, the card stays open, nothing is told
    st.user_timeout_s = 60;
    lock = std::make_unique<devices::assaabloy_lock>(st);
    lock->pause_ms = 20;
    QVERIFY(issue.start(std::move(lock)));
    h.shown.clear();
    h.on_insert = [&issue] { QTimer::singleShot(150, [&issue] { issue.stop_waiting(); }); };
    t.restart();
    QCOMPARE(issue.issue_cards(std::nullopt), 0);
    QVERIFY(t.elapsed() < 3000);
    QVERIFY(h.errors().isEmpty());
    QCOMPARE(h.shown.last(), s("close"));
    QVERIFY(!issue.waiting());
    QCOMPARE(stored_cards(d.h.session()), QStringList{s("101/1 1  sel")});
    t.restart();
    QCOMPARE(issue.read_card(), -1);   // reading as well
    QVERIFY(t.elapsed() < 3000);
    QVERIFY(h.errors().isEmpty());
    // a driver whose wait would never end: the engine gives it up after its longest exchange
    h.on_insert = nullptr;
    QVERIFY(issue.start(std::make_unique<stuck_lock>(st)));
    issue.wait_margin_ms = 200;
    t.restart();
    QCOMPARE(issue.issue_cards(std::nullopt), 0);
    QVERIFY(t.elapsed() < 3000);
    QCOMPARE(h.errors().last(), s("ERROR: CARD ENCODING FAILED No answer from the encoder in time (#9)"));
}

// The encoder wrote the card and its row could not be stored: the desk is told that the card
// was written and not recorded, so that no second card is made unknowingly.
void test_key_cards::card_written_but_not_recorded()
{
    desk d;
    d.h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("2")}});
    os::fixed_clock clock(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
    db::cursor& cards = d.card_view();
    id_counter counter(d.h.session());
    card_generation(d.h.session(), counter).generate(cards, d.request());
    host h;
    // the key-card form's texts (the seed's)
    card_issue issue(d.h.config(s("s_card")), h, framework::g());
    issue.set_key(framework::house_key(d.h.org(), d.h.firm()), ident("R1"), {});
    devices::locks::settings st;
    st.system = s("nelv");
    auto sim = std::make_unique<devices::nelv_lock>(st);
    sim->delay_ms = 50;
    QVERIFY(issue.start(std::move(sim)));
    d.h.refuse(s("s_card"), s("UPDATE"), s("1 = 1"));
    QCOMPARE(issue.issue_cards(std::nullopt), 0);   // the batch ends with it
    QCOMPARE(h.errors().size(), 1);
    const QString told = h.errors().first();
    QVERIFY2(told.startsWith(s("Key card written, not recorded: The card for room 101, bed 1 was written, but it could "
                               "not be recorded (")),
             qPrintable(told));
    QVERIFY2(told.contains(s("refused")) && told.contains(s("do not write another one for it")), qPrintable(told));
    QCOMPARE(stored_cards(d.h.session()), (QStringList{s("101/1 1  sel"), s("101/2 2  sel")}));
    d.h.lift_refusal(s("s_card"));
    QCOMPARE(issue.issue_cards(std::nullopt), 2);
}

namespace {

// A workstation drawing 20 card numbers as soon as it is let go; prints each.
int drawing_workstation(const QString& root, const QString& go)
{
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session se(inst);
    id_counter c(se);
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    for (int i = 0; i < 20; ++i) {
        const auto n = c.get(s("s_card"));
        if (!n)
            return 1;
        out << *n << Qt::endl;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "helper") {
        QCoreApplication app(argc, argv);
        return drawing_workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    test_key_cards t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_key_cards.moc"
