// The walk-in import against the simulated cash program: new walk-ins with their guest,
// path, room booking and day rows; check-ins and cancellations; a document that does not
// read, or whose rows the store refuses, stops the read there and is asked for again; the
// guest counter's lock; two desks and a run killed in the middle; on the files and on the
// server.
#include <QtTest>

#include <QProcess>

#include "articles/articles_forms.h"
#include "cash_sim_install.h"
#include "desk_api/walk_ins.h"
#include "desk_api/widgets/blacklist_alert.h"
#include "engines/prices/cash_program.h"
#include "engines/reservation/session_rules.h"
#include "engines/reservation/walkin_import.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "fixtures/workstations.h"
#include "framework/forms/nelvform.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using cash_sim::record;
using cash_sim::s;
using fixtures::dec;
using fixtures::house_fixture;
using xbase::value;

namespace {

const QString L1 = QStringLiteral("001001");

// The link of cash point "07" to house 001/001 with its reservation type and match prefix.
void setup(house_fixture& h, const QString& mode = s("1"), const QString& guest = {})
{
    h.house({{s("nelvpos_st"), mode}, {s("nelvpos_no"), s("07")}, {s("nelvpos_dr"), s("D")}});
    h.insert(s("s_pos"), {{s("posno"), s("07")}, {s("invno"), dec("0")}, {s("matchpre"), s("K-")}, {s("guest"), guest},
                          {s("regcode"), s("01")}});
    h.room(s("101"), 2, 1);
    h.room(s("102"), 4, 2);
    // a booking (store "Y") that counts in occupancy, with board rows (boardstore "Y")
    h.code(s("regcode"), s("01"), s(" Y   Y").leftJustified(60, u' '));
    h.code(s("boardtype"), s("HP"), s("1 1 1").leftJustified(120, u' '));
    h.code(s("boardpos"), s("HP  "), s("HP"));
    h.code(s("nation1"), s("IRL"), QString(), s("Ireland"));
}

// Runs the import on a session of its own, as a desk does.
std::vector<engines::reservation::walkin_outcome> run(house_fixture& h, QStringList* told = nullptr, int lock_ms = 6000)
{
    db::session_options o;
    o.triggers = engines::reservation::session_rules();
    o.lock_timeout_ms = lock_ms;
    db::session s(h.installation(), o);
    engines::prices::cash_library lib(h.root());
    engines::reservation::walkin_import imp(s, lib, framework::g());
    imp.tell = [told](const QString& caption, const QString& text) {
        if (told)
            *told << caption + u'|' + text;
    };
    return imp.run();
}

// A new walk-in of cash point 07.
record walk(long long doc, const char* name, const char* room = "101   ", int n1 = 2)
{
    record r = cash_sim::walkin("07", doc, "300610", "300613", n1);
    r.at(39, name).at(99, "Hauptstraße 4").at(129, "Wien").at(17, "1010").at(162, "A  ").at(167, "HP  ").at(207, room);
    return r;
}

QString line(const char* type, const record& r) { return s("vx74 ") + s(type) + u' ' + r.text; }

long long count(house_fixture& h, const QString& sql, const std::vector<value>& p = {})
{
    long long n = 0;
    h.session().read_rows(sql, p, [&](const std::vector<value>& r) {
        n = r[0].number().to_int();
        return false;
    });
    return n;
}

long long invno(house_fixture& h) { return count(h, s("SELECT invno FROM s_pos WHERE posno = '07'")); }

QString ident(long long doc) { return xbase::padr(s("07") + QString::number(doc).rightJustified(8, u'0'), 17); }

}  // namespace

class test_walkin_import : public QObject {
    Q_OBJECT

    QStringList logged_;

private slots:
    void initTestCase() { framework::set_session_rules(engines::reservation::session_rules()); }
    void cleanupTestCase() { framework::set_session_rules({}); }
    void init()
    {
        fixtures::desk_globals();
        framework::g().user.g_seclevel = s("30");
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(11, 0)));
        logged_.clear();
        framework::run_log::set_sink([this](const QString& source, const QString& text) { logged_ << source + u':' + text; });
    }
    void cleanup()
    {
        os::clock::reset();
        framework::run_log::set_sink({});
    }

    void match_codes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("ten characters") << s("Blue Sky") << s("BLUE SKY");
        QTest::newRow("last word") << s("Harbour Tours") << s("TOURS");
        QTest::newRow("short last word") << s("Red Rock Sea Inn") << s("SEA INN");
        QTest::newRow("long last word") << s("Red Rock Seaside") << s("SEASIDE");
        QTest::newRow("one word") << s("  Supercalifragilistic ") << s("SUPERCALIFRAGILISTIC");
        QTest::newRow("umlauts") << s("Jürgen Müller") << s("MÜLLER");
    }
    void match_codes()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(engines::reservation::walkin_import::match_code(name), code);
    }

    // A new walk-in: a guest of its own from the counter, head, path, room booking, board
    // and day rows, all from the one record; the link record moves on to its document.
    void new_walkin()
    {
        house_fixture h;
        setup(h);
        cash_sim::installed sim(h.root());
        record r = walk(1, "Jürgen Müller");
        r.at(162, "IRL").at(159, "AT ").at(165, "10").at(195, " 2").at(203, "1   ");
        sim.script({line("N", r)});
        const auto out = run(h);
        QCOMPARE(out.size(), size_t(1));
        QVERIFY2(out[0].failure.isEmpty(), qPrintable(out[0].failure));
        QCOMPARE(out[0].taken, 1);
        QCOMPARE(out[0].last_docno, 1LL);
        QCOMPARE(invno(h), 1LL);
        // the read began after the last document, with the link's cash number
        const QList<QByteArray> calls = sim.calls();
        QVERIFY(!calls.isEmpty());
        QVERIFY2(calls[0].startsWith("ANNA    0730D\tS\t \t0700000000"), calls[0].constData());

        db::session& w = h.session();
        db::cursor& head = w.open(s("s_reser"), s("t_head"));
        head.set_order(s("lkey"));
        QVERIFY(head.seek(L1 + ident(1), db::seek_mode::exact));
        QCOMPARE(head.text(s("reg")), s("0700000001"));
        const QString guest = head.text(s("guest_r"));
        QVERIFY(!guest.trimmed().isEmpty());
        QCOMPARE(head.text(s("guest_g")), guest);
        QCOMPARE(head.text(s("guest_i")), guest);
        QCOMPARE(xbase::rtrim(head.text(s("match1"))), s("K-MÜLLER"));
        QCOMPARE(head.text(s("regcode")), s("01"));
        QCOMPARE(xbase::dtos(head.day(s("arrival"))), s("20300610"));
        QCOMPARE(xbase::dtos(head.day(s("departure"))), s("20300613"));
        QCOMPARE(head.number(s("nights")).to_int(), 3LL);
        QCOMPARE(head.number(s("count")).to_int(), 1LL);
        QCOMPARE(head.number(s("number")).to_int(), 2LL);
        QVERIFY(head.logical(s("split")));
        QCOMPARE(head.text(s("memo")), QString());  // a guest of its own: no address memo

        db::cursor& g = w.open(s("s_guest"), s("t_guest"));
        g.set_order(s("lkey"));
        QVERIFY(g.seek(L1 + guest, db::seek_mode::exact));
        QCOMPARE(xbase::rtrim(g.text(s("name2"))), s("Jürgen Müller"));
        QCOMPARE(xbase::rtrim(g.text(s("firstname"))), s("Jürgen"));
        QCOMPARE(xbase::rtrim(g.text(s("lastname"))), s("Müller"));
        QCOMPARE(xbase::rtrim(g.text(s("street"))), s("Hauptstraße 4"));
        QCOMPARE(g.text(s("language")), s("E "));
        QCOMPARE(xbase::rtrim(g.text(s("salutation"))), s("Dear Sir or Madam"));
        QCOMPARE(xbase::rtrim(g.text(s("country"))), s("IRELAND"));
        QCOMPARE(xbase::rtrim(g.text(s("zip_city"))), s("IRL-1010 Wien"));
        QCOMPARE(g.text(s("nation2")), s("AT "));
        QCOMPARE(xbase::rtrim(g.text(s("guestcode"))), s("10"));

        db::cursor& p = w.open(s("s_reser_p"), s("t_path"));
        p.set_order(s("lkey"));
        QVERIFY(p.seek(L1 + ident(1) + s("  1"), db::seek_mode::exact));
        QCOMPARE(p.text(s("checkio")), s("1"));
        QCOMPARE(p.text(s("boardtype")), s("HP"));
        QCOMPARE(p.number(s("n1")).to_int(), 2LL);
        QCOMPARE(p.number(s("b1")).to_int(), 2LL);
        QCOMPARE(p.number(s("number")).to_int(), 2LL);
        QCOMPARE(p.number(s("beds")).to_qstring(), s("2.0"));
        QCOMPARE(p.number(s("rtb1")).normalized().to_qstring(), s("1"));
        QCOMPARE(p.number(s("bedsbooked")).normalized().to_qstring(), s("2"));

        // the room booking with the bed list and the bed number's digit
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_hq WHERE ident = ? AND room = ? AND beds = 2 AND info = ? AND sex = '3'"),
                       {value(ident(1)), value(xbase::padr(s("101"), 9)), value(s("12"))}),
                 1LL);
        // one day row per night, board rows over the stay
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_d WHERE ident = ?"), {value(ident(1))}), 3LL);
        QVERIFY(count(h, s("SELECT COUNT(*) FROM s_reser_bo WHERE ident = ?"), {value(ident(1))}) >= 3);

        // a second run reads after document 1: nothing new
        QCOMPARE(run(h)[0].taken, 0);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 1LL);
    }

    // The rules' defaults fill the new rows' fields the walk-in does not set, in every
    // walk-in of a run (the fields with a rule are found once a run while the rules stand);
    // a field the walk-in sets keeps its own value.
    void rule_defaults_in_every_walkin()
    {
        house_fixture h;
        setup(h);
        const auto rule = [&](const char* form, const char* field, const char* adefault) {
            h.insert(s("c_check"), {{s("form"), s(form)}, {s("field"), s(field)}, {s("adefault"), s(adefault)}});
        };
        rule("s_guest", "user01", "VIP");
        rule("s_guest", "firstname", "Nobody");  // the walk-in's own name stands
        rule("s_reser", "ruser01", "CASH");
        cash_sim::installed sim(h.root());
        sim.script({line("N", walk(1, "Jürgen Müller")), line("N", walk(2, "Anna Berg", "102   "))});
        const auto out = run(h);
        QCOMPARE(out.size(), size_t(1));
        QVERIFY2(out[0].failure.isEmpty(), qPrintable(out[0].failure));
        QCOMPARE(out[0].taken, 2);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest WHERE user01 = 'VIP'")), 2LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest WHERE firstname = 'Nobody'")), 0LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser WHERE ruser01 = 'CASH'")), 2LL);
    }

    // A default guest on the link: found, it is used and the memo holds the walk-in's
    // address; not found, the walk-in gets a guest of its own and the memo all the same.
    void default_guest_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("found") << true;
        QTest::newRow("not in the guest file") << false;
    }
    void default_guest()
    {
        QFETCH(bool, exists);
        house_fixture h;
        const QString number = house_fixture::guest_no(900);
        setup(h, s("1"), number);
        if (exists)
            h.guest(number, s("01"), {{s("name2"), s("Walk-ins")}});
        cash_sim::installed sim(h.root());
        record r = walk(4, "Ann Lee");
        r.at(69, "Tours Ltd");
        sim.script({line("N", r)});
        QCOMPARE(run(h)[0].taken, 1);
        db::cursor& head = h.session().open(s("s_reser"), s("t_head"));
        head.set_order(s("lkey"));
        QVERIFY(head.seek(L1 + ident(4), db::seek_mode::exact));
        QCOMPARE(head.text(s("guest_r")) == number, exists);
        QCOMPARE(head.text(s("memo")), s("Ann Lee\r\nTours Ltd\r\nHauptstraße 4\r\nA-1010 Wien"));
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest")), 1LL);
    }

    // A check-in of a reservation the system sent: the persons, a later departure and the
    // room; the day rows follow.
    void checkin()
    {
        house_fixture h;
        setup(h);
        cash_sim::installed sim(h.root());
        const QString r1 = s("R1");
        h.reservation(r1, s("     12345"), house_fixture::guest_no(1), {{s("number"), value(2LL)}, {s("store"), s("Y")}});
        h.path(r1, 1, fixtures::ymd(2030, 6, 10), 2, 2);
        h.reservation(s("R2"), s("     12346"), house_fixture::guest_no(1));
        h.path(s("R2"), 1, fixtures::ymd(2030, 6, 10), 2, 2);
        h.path(s("R2"), 2, fixtures::ymd(2030, 6, 12), 2, 2);
        record in = cash_sim::walkin("07", 8, "      ", "300614", 3);
        in.at(34, "12345").at(39, "Ann Lee").at(207, "102   ");
        record two = cash_sim::walkin("07", 9, "      ", "300614", 3);
        two.at(34, "12346").at(39, "Ann Lee");
        sim.script({line("R", in), line("R", two)});
        const auto out = run(h);
        QVERIFY2(out[0].failure.isEmpty(), qPrintable(out[0].failure));
        QCOMPARE(out[0].taken, 1);
        QCOMPARE(out[0].passed, 1);  // the reservation of two paths is read, not changed
        QCOMPARE(invno(h), 9LL);
        db::cursor& p = h.session().open(s("s_reser_p"), s("t_path"));
        p.set_order(s("lkey"));
        QVERIFY(p.seek(L1 + house_fixture::ident(r1) + s("  1"), db::seek_mode::exact));
        QCOMPARE(p.text(s("checkio")), s("1"));
        QCOMPARE(p.text(s("user")).trimmed(), s("*POS"));
        QCOMPARE(p.number(s("number")).to_int(), 3LL);
        QCOMPARE(p.number(s("beds")).normalized().to_qstring(), s("3"));
        QCOMPARE(xbase::dtos(p.day(s("departure"))), s("20300614"));
        QCOMPARE(p.number(s("nights")).to_int(), 4LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_hq WHERE ident = ? AND room = ?"),
                       {value(house_fixture::ident(r1)), value(xbase::padr(s("102"), 9))}),
                 1LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_d WHERE ident = ?"), {value(house_fixture::ident(r1))}), 4LL);
        QVERIFY(p.seek(L1 + house_fixture::ident(s("R2")) + s("  1"), db::seek_mode::exact));
        QCOMPARE(p.number(s("number")).to_int(), 2LL);
        QCOMPARE(p.text(s("checkio")).trimmed(), QString());
    }

    // A cancellation removes the walk-in with every row it made, and its own guest; a guest
    // another reservation names, or the link's default guest, stays.
    void cancellation_data()
    {
        QTest::addColumn<QString>("guest");  // "own", "shared", "default"
        QTest::newRow("own guest goes") << s("own");
        QTest::newRow("guest of another reservation stays") << s("shared");
        QTest::newRow("default guest stays") << s("default");
    }
    void cancellation()
    {
        QFETCH(QString, guest);
        house_fixture h;
        const QString def = house_fixture::guest_no(900);
        setup(h, s("1"), guest == u"default" ? def : QString());
        if (guest == u"default")
            h.guest(def, s("01"));
        cash_sim::installed sim(h.root());
        sim.script({line("N", walk(1, "Ann Lee"))});
        QCOMPARE(run(h)[0].taken, 1);
        const QString g = [&] {
            QString x;
            h.session().read_rows(s("SELECT guest_g FROM s_reser"), {}, [&](const std::vector<value>& r) {
                x = r[0].text();
                return false;
            });
            return x;
        }();
        if (guest == u"shared")
            h.reservation(s("OTHER"), s("        77"), g, {{s("guest_g"), g}});
        record cancel(276);
        cancel.at(1, "0700000002").at(24, "0700000001");
        sim.script({line("N", walk(1, "Ann Lee")), line("S", cancel)});
        const auto out = run(h);
        QVERIFY2(out[0].failure.isEmpty(), qPrintable(out[0].failure));
        QCOMPARE(invno(h), 2LL);
        for (const char* t : {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_d", "s_reser_bo"})
            QCOMPARE(count(h, s("SELECT COUNT(*) FROM %1 WHERE ident = ?").arg(s(t)), {value(ident(1))}), 0LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest WHERE guest = ?"), {value(g)}), guest == u"own" ? 0LL : 1LL);
        // a walk-in that is not there: read and passed over
        record again(276);
        again.at(1, "0700000003").at(24, "0700000001");
        sim.script({line("S", again)});
        QCOMPARE(run(h)[0].passed, 1);
        QCOMPARE(invno(h), 3LL);
    }

    // A document that does not read stops the read before it: the documents before it are
    // stored, it and those after it are asked for again at the next run.
    void failing_document_in_the_middle()
    {
        house_fixture h;
        setup(h);
        cash_sim::installed sim(h.root());
        record bad = walk(2, "Bo Berg");
        bad.at(171, "301340");
        sim.script({line("N", walk(1, "Ann Lee")), line("N", bad), line("N", walk(3, "Cy Cole", "102   "))});
        auto out = run(h);
        QCOMPARE(out[0].taken, 1);
        QVERIFY2(out[0].failure.contains(s("document 00000002")) && out[0].failure.contains(s("arrival")), qPrintable(out[0].failure));
        QVERIFY(logged_.join(u'|').contains(s("document 00000002 not taken over")));
        QCOMPARE(invno(h), 1LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 1LL);
        QCOMPARE(run(h)[0].taken, 0);  // still stuck at the same document
        QCOMPARE(invno(h), 1LL);
        sim.script({line("N", walk(1, "Ann Lee")), line("N", walk(2, "Bo Berg", "      ")), line("N", walk(3, "Cy Cole", "102   "))});
        out = run(h);
        QVERIFY2(out[0].failure.isEmpty(), qPrintable(out[0].failure));
        QCOMPARE(out[0].taken, 2);
        QCOMPARE(invno(h), 3LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 3LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest")), 3LL);
    }

    // The room of the second walk-in is full: its save is refused whole (no guest, head, path
    // or day rows stay), the user is told, and the read stops there.
    void refused_save_keeps_nothing()
    {
        house_fixture h;
        setup(h);
        cash_sim::installed sim(h.root());
        sim.script({line("N", walk(1, "Ann Lee")), line("N", walk(2, "Bo Berg"))});
        const QString counter = s("SELECT nnumber FROM c_number WHERE field = 'guest'");
        const long long first = count(h, counter);
        QStringList told;
        bool counter_free = false;  // when the user is told, another desk can draw
        const auto out = [&] {
            db::session_options o;
            o.triggers = engines::reservation::session_rules();
            db::session ss(h.installation(), o);
            engines::prices::cash_library lib(h.root());
            engines::reservation::walkin_import imp(ss, lib, framework::g());
            imp.tell = [&](const QString& caption, const QString& text) {
                told << caption + u'|' + text;
                db::session_options quick;
                quick.lock_timeout_ms = 200;
                db::session other(h.installation(), quick);
                db::cursor& n = other.open(s("c_number"), s("t_number"), db::buffering::table);
                counter_free = n.locate([](const db::cursor& c) { return c.text(s("field")).trimmed() == u"guest"; }) && n.lock();
            };
            return imp.run();
        }();
        QVERIFY(counter_free);
        QCOMPARE(out[0].taken, 1);
        QVERIFY(!out[0].failure.isEmpty());
        QCOMPARE(invno(h), 1LL);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith(s("Nelv - Bitte melden / Please notify|Error:")), qPrintable(told[0]));
        QVERIFY(told[0].contains(s("Kassenschnittstelle/POS: Walk In\r\nBeleg nicht verarbeitet: 0700000002")));
        for (const char* t : {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_d"})
            QCOMPARE(count(h, s("SELECT COUNT(*) FROM %1 WHERE ident = ?").arg(s(t)), {value(ident(2))}), 0LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest")), 1LL);
        // the refused walk-in's number stays used (stored alone, as a plain draw would have
        // stored it): the next run draws a new one, never one handed out before
        QCOMPARE(count(h, counter), first + 2);
    }

    // The guest counter held by another desk: the draw is retried, then the walk-in waits for
    // the next run; no number is made up.
    void guest_counter_locked()
    {
        house_fixture h;
        setup(h);
        cash_sim::installed sim(h.root());
        sim.script({line("N", walk(1, "Ann Lee"))});
        {
            db::session other(h.installation());
            db::cursor& n = other.open(s("c_number"), s("t_number"), db::buffering::table);
            QVERIFY(n.locate([](const db::cursor& c) { return c.text(s("field")).trimmed() == u"guest"; }));
            QVERIFY(n.lock());
            const auto out = run(h, nullptr, 200);
            QCOMPARE(out[0].taken, 0);
            QVERIFY2(out[0].failure.contains(s("no guest number")), qPrintable(out[0].failure));
            QCOMPARE(invno(h), 0LL);
            QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest")), 0LL);
            QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 0LL);
        }
        QCOMPARE(run(h)[0].taken, 1);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest WHERE guest = ?"), {value(house_fixture::guest_no(1))}), 1LL);
    }

    // Only houses in link mode "1" are read; a link record another desk holds is skipped.
    void which_cash_points_are_read_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("read");
        QTest::newRow("mode 1") << s("1") << false << true;
        QTest::newRow("mode 2") << s("2") << false << false;
        QTest::newRow("mode 0") << s("0") << false << false;
        QTest::newRow("held by another desk") << s("1") << true << false;
    }
    void which_cash_points_are_read()
    {
        QFETCH(QString, mode);
        QFETCH(bool, held);
        QFETCH(bool, read);
        house_fixture h;
        setup(h, mode);
        cash_sim::installed sim(h.root());
        sim.script({line("N", walk(1, "Ann Lee"))});
        db::session other(h.installation());
        db::cursor& link = other.open(s("s_pos"), s("t_pos"), db::buffering::table);
        if (held) {
            QVERIFY(link.go_top());
            QVERIFY(link.lock());
        }
        const auto out = run(h, nullptr, 200);
        QCOMPARE(out[0].read, read);
        // asking is free: a held cash point is asked, only its documents wait
        QCOMPARE(sim.calls().isEmpty(), mode != u"1");
        QCOMPARE(invno(h), read ? 1LL : 0LL);
    }

    // Two desks import at once, each in a process of its own: every walk-in is stored once.
    void two_desks_at_once()
    {
        house_fixture h;
        setup(h);
        cash_sim::installed sim(h.root());
        QStringList lines;
        for (int d = 1; d <= 12; ++d)
            lines << line("N", walk(d, qPrintable(s("Guest %1").arg(d)), "      ", 1));
        sim.script(lines);
        const QString go = h.root() + s("/go");
        fixtures::workstations ws(go);
        QVERIFY(ws.start({h.root(), go, s("run")}));
        QVERIFY(ws.start({h.root(), go, s("run")}));
        QVERIFY(ws.ready());
        ws.go();
        int taken = 0;
        for (const auto& [code, out] : ws.finish()) {
            QCOMPARE(code, 0);
            QVERIFY(!out.isEmpty());
            taken += out.last().toInt();
        }
        QCOMPARE(taken, 12);
        QCOMPARE(invno(h), 12LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 12LL);
        QCOMPARE(count(h, s("SELECT COUNT(DISTINCT guest) FROM s_guest")), 12LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_d")), 36LL);
    }

    // A run killed in the middle of a read leaves every document before it whole and the link
    // record at the last of them; the next run goes on from there.
    void killed_run()
    {
        house_fixture h;
        setup(h);
        cash_sim::installed sim(h.root());
        QStringList lines;
        for (int d = 1; d <= 5; ++d) {
            if (d == 4)
                lines << s("vx74 KILL 0700000004");
            lines << line("N", walk(d, qPrintable(s("Guest %1").arg(d)), "      ", 1));
        }
        sim.script(lines);
        const QString go = h.root() + s("/go");
        {
            fixtures::workstations ws(go);
            QVERIFY(ws.start({h.root(), go, s("run")}));
            QVERIFY(ws.ready());
            ws.go();
            const auto res = ws.finish();
            QVERIFY(res[0].exit_code != 0);
        }
        QCOMPARE(invno(h), 3LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 3LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_d")), 9LL);
        lines.removeAll(s("vx74 KILL 0700000004"));
        sim.script(lines);
        QCOMPARE(run(h)[0].taken, 2);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 5LL);
    }

    // The blacklist: the key of a walk-in and of a check-in (name, second name line and
    // city, each without trailing blanks, joined, in upper case) is searched once per new key
    // of a run; the hits go to the desk's alert window, or to the run log where none may
    // open. A hit keeps nothing from being taken.
    void blacklist()
    {
        house_fixture h;
        setup(h);
        // hits only the joined key: "MILLER" + "ACME" + "WIEN" with no blank between
        h.insert(s("s_blacklist"), {{s("search1"), s("MILLERACME")}, {s("search2"), s("ACMEWIEN")},
                                    {s("blackinfo"), s("Hausverbot Miller")}});
        h.insert(s("s_blacklist"), {{s("search1"), s("BYRNE")}, {s("blackinfo"), s("old entry")}, {s("delete"), s("Y")}});
        cash_sim::installed sim(h.root());
        const auto miller = [](long long doc) { return walk(doc, "tom Miller", "      ").at(69, "Acme"); };  // no room: the walk-ins never meet
        record checkin = miller(4);
        checkin.at(34, "99999");  // no such reservation: passed over, but searched
        sim.script({line("N", miller(1)), line("N", miller(2)), line("N", walk(3, "Ann Byrne", "      ")), line("R", checkin)});

        QStringList shown;
        db::session_options o;
        o.triggers = engines::reservation::session_rules();
        {
            db::session ses(h.installation(), o);
            engines::prices::cash_library lib(h.root());
            engines::reservation::walkin_import imp(ses, lib, framework::g());
            imp.blacklist_alert = [&](const QString& text) { shown << text; };
            const auto out = imp.run();
            QCOMPARE(out.size(), size_t(1));
            QCOMPARE(out[0].taken, 3);
            QCOMPARE(out[0].passed, 1);
        }
        // the first walk-in and the check-in after the other name; never the switched-off entry
        QCOMPARE(shown, QStringList({s("Hausverbot Miller"), s("Hausverbot Miller")}));
        QVERIFY(std::none_of(logged_.begin(), logged_.end(), [](const QString& l) { return l.contains(u"Hausverbot"); }));

        // a run of its own searches the key again; without a window the hit is logged
        sim.script({line("N", miller(5))});
        {
            db::session ses(h.installation(), o);
            engines::prices::cash_library lib(h.root());
            engines::reservation::walkin_import imp(ses, lib, framework::g());
            QCOMPARE(imp.run().at(0).taken, 1);
        }
        QVERIFY2(std::any_of(logged_.begin(), logged_.end(),
                             [](const QString& l) { return l.contains(u"TOM MILLERACMEWIEN") && l.contains(u"Hausverbot Miller"); }),
                 qPrintable(logged_.join(u'\n')));

        // the desk's import shows the hit in the alert; the unattended program logs it
        articles::register_forms();
        nelvform::set_installation(h.installation());
        framework::g().inst.g_readpos = s("Y ");
        desk_api::set_blacklist_alert([&](const QString& text) {
            shown << text;
            return true;
        });
        shown.clear();
        logged_.clear();
        sim.script({line("N", miller(6))});
        desk_api::import_walk_ins();
        QCOMPARE(shown, QStringList({s("Hausverbot Miller")}));
        framework::g().run.g_autostart = true;
        sim.script({line("N", miller(7))});
        desk_api::import_walk_ins();
        framework::g().run.g_autostart = false;
        desk_api::set_blacklist_alert({});
        nelvform::set_installation({});
        QCOMPARE(shown.size(), 1);
        QVERIFY(std::any_of(logged_.begin(), logged_.end(), [](const QString& l) { return l.contains(u"Hausverbot Miller"); }));
        QCOMPARE(invno(h), 7LL);
    }

    // The room plan's refresh and the search bar take new walk-ins through the registered
    // form "a_pos" while "readpos" begins with "Y", and leave them while it does not.
    void taken_by_the_desk_while_readpos_says_so()
    {
        house_fixture h;
        setup(h);
        cash_sim::installed sim(h.root());
        sim.script({line("N", walk(1, "Ann Byrne"))});
        articles::register_forms();
        nelvform::set_installation(h.installation());
        framework::g().inst.g_readpos = s("N ");
        desk_api::import_walk_ins();
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 0LL);
        framework::g().inst.g_readpos = s("Y ");
        desk_api::import_walk_ins();
        nelvform::set_installation({});
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 1LL);
        QCOMPARE(invno(h), 1LL);
    }
};

namespace {

// A desk in a process of its own: the import once the start file is there; prints the
// number of documents it stored.
int importing_desk(const QString& root, const QString& go)
{
    fixtures::desk_globals();
    framework::g().user.g_seclevel = QStringLiteral("30");
    framework::g().inst.g_nelvpos_pa = QStringLiteral("C:\\POS\\");
    framework::set_session_rules(engines::reservation::session_rules());
    os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(11, 0)));
    db::session_options o;
    o.triggers = engines::reservation::session_rules();
    db::session s(std::make_shared<db::installation>(root, house_fixture::schema()), o);
    engines::prices::cash_library lib(root);
    engines::reservation::walkin_import imp(s, lib, framework::g());
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    int taken = 0;
    for (const engines::reservation::walkin_outcome& o2 : imp.run())
        taken += o2.taken;
    out << taken << Qt::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "helper") {
        QCoreApplication app(argc, argv);
        return importing_desk(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    test_walkin_import t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_walkin_import.moc"
