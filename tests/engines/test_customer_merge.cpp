// The customer merge over two installations whose houses share one guest file, on the
// files and on the server: both modes with every role of a reservation, bill heads and
// documents; a reservation another desk holds (skipped, the guests untouched, a rerun
// completes); a run cut off inside a house and inside the guest-file stage (nothing of that
// transaction stays, a rerun completes); the refusals; the bulk run's work list and rule.
#include <QtTest>

#include <QBuffer>

#include "engines/guests/customer_merge.h"
#include <atomic>
#include <thread>
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString no(int n) { return house_fixture::guest_no(n); }
QString id(const char* t) { return house_fixture::ident(QString::fromLatin1(t)); }

QString one(db::session& s, const QString& sql, const std::vector<xbase::value>& p = {})
{
    QString v = QStringLiteral("<none>");
    s.read_rows(sql, p, [&](const std::vector<xbase::value>& r) {
        v = r[0].is_text()   ? r[0].text().trimmed()
            : r[0].is_date() ? xbase::dtos(r[0].as_date())
                             : QString::number(r[0].number().to_int());
        return false;
    });
    return v;
}

// Two installations: house 001/001 (the guest file) in the first, house 001/002 with its
// reservations in the second, named by the first's house table.
struct two_installations {
    house_fixture a{QStringLiteral("001"), QStringLiteral("001")};
    house_fixture b{QStringLiteral("001"), QStringLiteral("002")};
    QBuffer out;
    engines::guests::merge_log log{&out};

    two_installations()
    {
        out.open(QIODevice::WriteOnly);
        a.house();
        a.house_of(QStringLiteral("001"), QStringLiteral("002"),
                   {{QStringLiteral("orgc"), QStringLiteral("001")},
                    {QStringLiteral("firmc"), QStringLiteral("001")},
                    {QStringLiteral("fuser12"), b.root()}});
        b.house({{QStringLiteral("orgc"), QStringLiteral("001")}, {QStringLiteral("firmc"), QStringLiteral("001")}});
        a.guest(no(1), QStringLiteral("VIP"),
                {{QStringLiteral("name1"), QStringLiteral("Miller Tom")},
                 {QStringLiteral("stays"), xbase::decimal(2)},
                 {QStringLiteral("last_stay"), ymd(2030, 1, 5)},
                 {QStringLiteral("memo"), QStringLiteral("merged one")},
                 {QStringLiteral("birth"), ymd(1970, 3, 4)},
                 {QStringLiteral("name3"), QStringLiteral("Tom Miller")}});
        a.guest(no(2), QStringLiteral("VIP"),
                {{QStringLiteral("name1"), QStringLiteral("Miller T.")},
                 {QStringLiteral("stays"), xbase::decimal(3)},
                 {QStringLiteral("city"), QStringLiteral("Berlin")}});
        a.guest(no(3), {}, {{QStringLiteral("guestma"), no(1)}});  // a contact of MC
        // house 1: MC in every role of R1, as guest of R2; house 2: MC as customer of R3
        a.reservation(QStringLiteral("R1"), QStringLiteral("1"), no(1),
                      {{QStringLiteral("guest_i"), no(1)}, {QStringLiteral("guest_gco"), no(9)}});
        a.reservation(QStringLiteral("R2"), QStringLiteral("2"), no(1), {{QStringLiteral("guest_g"), no(2)}});
        a.reservation(QStringLiteral("R9"), QStringLiteral("9"), no(2));
        b.reservation(QStringLiteral("R3"), QStringLiteral("3"), no(2), {{QStringLiteral("guest_g"), no(1)}});
        a.journal_head(QStringLiteral("R1"), 1, {{QStringLiteral("guest"), no(1)}});
        a.journal_head(QStringLiteral("R9"), 1, {{QStringLiteral("guest"), no(1)}});  // of no re-pointed stay
        a.insert(QStringLiteral("s_auto"), {{QStringLiteral("ident1"), id("R1")}, {QStringLiteral("ident2"), no(1)}});
        // the guest's own document (of no stay), and a supplier's of the same number
        a.insert(QStringLiteral("s_auto"), {{QStringLiteral("identtype"), QStringLiteral("RG")}, {QStringLiteral("ident2"), no(1)}});
        a.insert(QStringLiteral("s_auto"), {{QStringLiteral("identtype"), QStringLiteral("SU")}, {QStringLiteral("ident2"), no(1)}});
        a.insert(QStringLiteral("s_guest_st"), {{QStringLiteral("guest"), no(1)},
                                                {QStringLiteral("orgc"), QStringLiteral("001")},
                                                {QStringLiteral("firmc"), QStringLiteral("001")},
                                                {QStringLiteral("ident"), id("R1")},
                                                {QStringLiteral("position"), xbase::decimal(1)},
                                                {QStringLiteral("type"), QStringLiteral("1")}});
    }

    engines::guests::merge_request request(engines::guests::merge_mode mode, int procinv)
    {
        engines::guests::merge_request r;
        r.guest_org = QStringLiteral("001");
        r.guest_firm = QStringLiteral("001");
        r.sel_org = QStringLiteral("001");
        r.mc = no(1);
        r.tc = no(2);
        r.mode = mode;
        r.procinv = procinv;
        r.seclevel = QStringLiteral("30");
        db::cursor& g = a.session().open(QStringLiteral("s_guest"), QStringLiteral("t_guest"));
        g.set_order(QStringLiteral("lkey"));
        g.seek(QStringLiteral("001001") + r.mc);
        r.MC = engines::guests::take_snapshot(g);
        g.seek(QStringLiteral("001001") + r.tc);
        r.TC = engines::guests::take_snapshot(g);
        a.session().close(QStringLiteral("t_guest"));
        return r;
    }
    engines::guests::merge_result run(const engines::guests::merge_request& r, std::function<void(const QString&)> fault = {})
    {
        engines::guests::customer_merge m(a.session(), log);
        m.lock_timeout_ms = 200;
        m.fault = std::move(fault);
        return m.process(r, engines::guests::merge_houses(a.session(), framework::house_key(QStringLiteral("001"), QStringLiteral("001")), false));
    }
    QString roles(house_fixture& h, const char* ident)
    {
        QString v;
        h.session().read_rows(QStringLiteral("SELECT guest_r, guest_g, guest_i, guest_rco, guest_gco, user FROM s_reser "
                                             "WHERE ident = ?"),
                              {xbase::value(id(ident))}, [&](const std::vector<xbase::value>& r) {
                                  QStringList p;
                                  for (const auto& x : r)
                                      p << x.text().trimmed();
                                  v = p.join(u'|');
                                  return false;
                              });
        return v;
    }
    QString guest(const char* field, int n)
    {
        return one(a.session(), QStringLiteral("SELECT ") + QString::fromLatin1(field) +
                                    QStringLiteral(" FROM s_guest WHERE guest = ?"),
                   {xbase::value(no(n))});
    }
};

}  // namespace

class test_customer_merge : public QObject {
    Q_OBJECT

private slots:
    void replace_over_two_installations()
    {
        os::fixed_clock at(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
        two_installations t;
        const engines::guests::merge_result res = t.run(t.request(engines::guests::merge_mode::replace, 1));
        QVERIFY(res.refused.isEmpty());
        QCOMPARE(res.houses, 2);
        QCOMPARE(res.updated, 3);
        QCOMPARE(res.skipped, 0);
        QVERIFY(res.merged);
        QCOMPARE(t.roles(t.a, "R1"), QStringLiteral("2|2|2||9|W_MERGE"));
        QCOMPARE(t.roles(t.a, "R2"), QStringLiteral("2|2||||W_MERGE"));
        QCOMPARE(t.roles(t.b, "R3"), QStringLiteral("2|2||||W_MERGE"));
        // every bill head of MC (procinv 1); the documents of its stays and its own go to TC,
        // the supplier's stays
        QCOMPARE(one(t.a.session(), QStringLiteral("SELECT COUNT(*) FROM s_jhead WHERE guest = ?"), {xbase::value(no(1))}),
                 QStringLiteral("0"));
        QCOMPARE(one(t.a.session(), QStringLiteral("SELECT identtype FROM s_auto WHERE ident2 = ?"), {xbase::value(no(1))}),
                 QStringLiteral("SU"));
        QCOMPARE(one(t.a.session(), QStringLiteral("SELECT COUNT(*) FROM s_auto WHERE ident2 = ?"), {xbase::value(no(2))}),
                 QStringLiteral("2"));
        // the guest file: sums, the later stay, empty fields, memo, contacts, stay history
        QCOMPARE(t.guest("stays", 2), QStringLiteral("5"));
        QCOMPARE(t.guest("birth", 2), QStringLiteral("19700304"));
        QCOMPARE(t.guest("last_stay", 2), QStringLiteral("20300105"));
        QCOMPARE(t.guest("name3", 2), QStringLiteral("Tom Miller"));
        QCOMPARE(t.guest("city", 2), QStringLiteral("Berlin"));
        QCOMPARE(t.guest("memo", 2), QStringLiteral("merged one"));  // CR LF + the memo, trimmed
        QCOMPARE(t.guest("user", 2), QStringLiteral("*M20300610"));
        QCOMPARE(t.guest("guestma", 3), no(2).trimmed());
        QCOMPARE(t.guest("guest", 1), QStringLiteral("<none>"));
        QCOMPARE(one(t.a.session(), QStringLiteral("SELECT guest FROM s_guest_st")), no(2).trimmed());
        const QStringList& l = t.log.lines();
        QCOMPARE(l.first(), QString(70, u'*'));
        QVERIFY(l.at(1).endsWith(QStringLiteral(" Replacing customer 1 with customer 2")));
        QVERIFY(l.contains(QStringLiteral("   Processing reservation 3")));
        QVERIFY(l.contains(QStringLiteral("   Guest_i updated")));
        QVERIFY(l.contains(QStringLiteral("Total 2 hostels processed.")));
        QVERIFY(l.contains(QStringLiteral("Total 3 reservations processed.")));
        QVERIFY(std::any_of(l.begin(), l.end(), [](const QString& x) { return x.endsWith(QLatin1String("Deleted MC")); }));
        QVERIFY(t.out.data().contains("\r\n"));
    }

    void make_contact_keeps_set_contact_fields()
    {
        two_installations t;
        const engines::guests::merge_result res = t.run(t.request(engines::guests::merge_mode::make_contact, 2));
        QVERIFY(res.merged);
        // R1: guest role set, its contact empty -> MC; the customer's contact was set: kept
        QCOMPARE(t.roles(t.a, "R1"), QStringLiteral("2|2|2|1|9|W_MERGE"));
        // bill heads of re-pointed stays only
        QCOMPARE(one(t.a.session(), QStringLiteral("SELECT COUNT(*) FROM s_jhead WHERE guest = ?"), {xbase::value(no(1))}),
                 QStringLiteral("1"));
        // MC stays as a contact of TC with its own stays; name3 became its name
        QCOMPARE(t.guest("guestma", 1), no(2).trimmed());
        QCOMPARE(t.guest("stays", 1), QStringLiteral("2"));
        QCOMPARE(t.guest("name2", 1), QStringLiteral("Tom Miller"));
        QCOMPARE(t.guest("name3", 1), QString());
        QCOMPARE(t.guest("stays", 2), QStringLiteral("5"));
    }

    void reservation_held_elsewhere_then_rerun()
    {
        two_installations t;
        const engines::guests::merge_request r = t.request(engines::guests::merge_mode::replace, 0);
        {
            db::session other(t.a.installation());
            db::cursor& c = other.open(QStringLiteral("s_reser"));
            c.set_order(QStringLiteral("lkey"));
            QVERIFY(c.seek(QStringLiteral("001001") + id("R2")));
            QVERIFY(c.lock());
            const engines::guests::merge_result res = t.run(r);
            QCOMPARE(res.skipped, 1);
            QCOMPARE(res.updated, 2);
            QVERIFY(!res.merged);
            QCOMPARE(t.roles(t.a, "R1").left(5), QStringLiteral("2|2|2"));
            QCOMPARE(t.roles(t.a, "R2").left(3), QStringLiteral("1|2"));
            QCOMPARE(t.guest("stays", 2), QStringLiteral("3"));  // the guest file untouched
            QVERIFY(t.log.lines().contains(QStringLiteral("   Reservation 2 locked by another user, skipping")));
            QVERIFY(t.log.lines().contains(
                QStringLiteral("Customers not merged in guest database. Try again after some time.")));
        }
        const engines::guests::merge_result again = t.run(r);
        QCOMPARE(again.updated, 1);  // only what was left
        QVERIFY(again.merged);
        QCOMPARE(t.roles(t.a, "R2").left(3), QStringLiteral("2|2"));
        QCOMPARE(t.guest("guest", 1), QStringLiteral("<none>"));
    }

    void run_cut_off_then_rerun_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("after");
        QTest::newRow("inside the first house") << QStringLiteral("reservation") << 2;
        QTest::newRow("inside the second house") << QStringLiteral("reservation") << 3;
        QTest::newRow("first house written, not committed") << QStringLiteral("house") << 1;
        QTest::newRow("inside the guest-file stage") << QStringLiteral("guests") << 1;
    }
    void run_cut_off_then_rerun()
    {
        QFETCH(QString, where);
        QFETCH(int, after);
        two_installations t;
        const engines::guests::merge_request r = t.request(engines::guests::merge_mode::replace, 1);
        int seen = 0;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, t.run(r, [&](const QString& w) {
                                     if (w == where && ++seen == after)
                                         throw std::runtime_error("cut off");
                                 }));
        // the transaction that was cut off left nothing; a house written before it stays
        if (after == 2 || where == QLatin1String("house")) {
            QCOMPARE(t.roles(t.a, "R1").left(1), QStringLiteral("1"));
            QCOMPARE(t.roles(t.b, "R3").left(3), QStringLiteral("2|1"));
        }
        if (after == 3) {
            QCOMPARE(t.roles(t.a, "R1").left(1), QStringLiteral("2"));
            QCOMPARE(t.roles(t.b, "R3").left(3), QStringLiteral("2|1"));
        }
        QCOMPARE(t.guest("stays", 2), QStringLiteral("3"));
        QCOMPARE(t.guest("guestma", 3), no(1).trimmed());
        // the locks went with the run: a rerun completes the pair
        const engines::guests::merge_result res = t.run(r);
        QVERIFY(res.merged);
        QCOMPARE(t.roles(t.a, "R1").left(5), QStringLiteral("2|2|2"));
        QCOMPARE(t.roles(t.a, "R2").left(3), QStringLiteral("2|2"));
        QCOMPARE(t.roles(t.b, "R3").left(3), QStringLiteral("2|2"));
        QCOMPARE(t.guest("stays", 2), QStringLiteral("5"));
        QCOMPARE(t.guest("guestma", 3), no(2).trimmed());
        QCOMPARE(t.guest("guest", 1), QStringLiteral("<none>"));
    }

    void refusals()
    {
        two_installations t;
        engines::guests::merge_request r = t.request(engines::guests::merge_mode::replace, 1);
        r.seclevel = QStringLiteral("20");
        QCOMPARE(t.run(r).refused, QStringLiteral("level"));
        r.seclevel = QStringLiteral("30");
        r.mode = engines::guests::merge_mode::none;
        QCOMPARE(t.run(r).refused, QStringLiteral("pair"));
        r.mode = engines::guests::merge_mode::replace;
        r.tc = r.mc;
        QCOMPARE(t.run(r).refused, QStringLiteral("pair"));
        // a target that is a contact of the merged guest
        r = t.request(engines::guests::merge_mode::replace, 1);
        r.tc = no(3);
        r.TC[QStringLiteral("guestma")] = xbase::value(no(1));
        QCOMPARE(t.run(r).refused, QStringLiteral("contact"));
        // a target that is a contact of a third guest takes no contacts: neither the merged
        // guest itself nor its contacts (guest 3 is one of guest 1)
        t.a.session().execute(QStringLiteral("UPDATE s_guest SET guestma = ? WHERE guest = ?"), {xbase::value(no(7)), xbase::value(no(2))});
        r = t.request(engines::guests::merge_mode::make_contact, 1);
        QCOMPARE(t.run(r).refused, QStringLiteral("contact"));
        r.mode = engines::guests::merge_mode::replace;
        QCOMPARE(t.run(r).refused, QStringLiteral("contact"));
        QVERIFY(t.log.lines().isEmpty());
        QCOMPARE(t.roles(t.a, "R1").left(1), QStringLiteral("1"));
    }

    // A desk that chose the merged guest before another desk merged it, and the target
    // after: it is refused, and the target's stays are counted once.
    void second_desk_merges_a_guest_gone()
    {
        two_installations t;
        engines::guests::merge_request late = t.request(engines::guests::merge_mode::replace, 1);
        QVERIFY(t.run(t.request(engines::guests::merge_mode::replace, 1)).merged);
        late.TC = t.request(engines::guests::merge_mode::replace, 1).TC;
        const engines::guests::merge_result res = t.run(late);
        QCOMPARE(res.refused, QStringLiteral("gone"));
        QVERIFY(!res.merged);
        QCOMPARE(t.guest("stays", 2), QStringLiteral("5"));
    }

    // Two desks start the same pair at once, each in a session of its own: one merges, the
    // other is refused once the first is done.
    void two_desks_merge_at_once()
    {
        two_installations t;
        const engines::guests::merge_request r = t.request(engines::guests::merge_mode::replace, 1);
        const auto houses = engines::guests::merge_houses(t.a.session(), framework::house_key(QStringLiteral("001"), QStringLiteral("001")), false);
        std::atomic<bool> go{false};
        engines::guests::merge_result results[2];
        QString errors[2];
        const auto desk = [&](int n) {
            try {
                db::session own(t.a.installation());
                own.set_lock_timeout(20000);
                engines::guests::merge_log log;
                engines::guests::customer_merge m(own, log);
                m.lock_timeout_ms = 20000;
                while (!go)
                    std::this_thread::yield();
                results[n] = m.process(r, houses);
            } catch (const std::exception& e) {
                errors[n] = QString::fromUtf8(e.what());
            }
        };
        std::thread one(desk, 0), two(desk, 1);
        go = true;
        one.join();
        two.join();
        QCOMPARE(errors[0] + errors[1], QString());
        QCOMPARE(int(results[0].merged) + int(results[1].merged), 1);
        QCOMPARE(results[0].merged ? results[1].refused : results[0].refused, QStringLiteral("gone"));
        QCOMPARE(t.guest("stays", 2), QStringLiteral("5"));
        QCOMPARE(t.guest("guest", 1), QStringLiteral("<none>"));
    }

    void bulk_rule_and_work_list()
    {
        QVERIFY(engines::guests::bulk_replaces(QStringLiteral("VIP"), QStringLiteral("STD, VIP;X")));
        QVERIFY(!engines::guests::bulk_replaces(QStringLiteral("VI"), QStringLiteral("VIP")));  // whole codes only
        QVERIFY(!engines::guests::bulk_replaces(QStringLiteral("  "), QStringLiteral("VIP")));
        QVERIFY(!engines::guests::bulk_replaces(QStringLiteral("VIP"), QStringLiteral(" ")));

        two_installations t;
        const auto link = [&](int local, int sub) {
            t.a.insert(QStringLiteral("s_guest_a"), {{QStringLiteral("guest"), no(local)},
                                                     {QStringLiteral("subguest"), no(sub)}});
        };
        link(7, 1);
        link(7, 2);
        link(7, 3);  // a contact: left out
        link(8, 2);  // one link only: no group
        t.a.raw_sql(QStringLiteral("hqshared"),
                    QStringLiteral("UPDATE s_guest SET note = ':-) keep' WHERE guest = '%1'").arg(no(2)));
        const std::vector<engines::guests::bulk_row> w = engines::guests::bulk_work(t.a.session(), framework::house_key(QStringLiteral("001"),
                                                                  QStringLiteral("001")));
        QCOMPARE(w.size(), size_t(2));
        QCOMPARE(w[0].subguest, no(2));  // the note ":-)" ranks first: the target
        QCOMPARE(w[1].subguest, no(1));

        // the run: a limit of 0 merges nothing; a reservation held elsewhere keeps the pair
        // and its link; once free, the pair is merged (by replacing: the whole code "VIP")
        // and only then its link goes
        const auto links = [&] {
            return one(t.a.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest_a"));
        };
        engines::guests::merge_request base = t.request(engines::guests::merge_mode::none, 1);
        engines::guests::customer_merge m(t.a.session(), t.log);
        m.lock_timeout_ms = 200;
        const auto houses = engines::guests::merge_houses(t.a.session(), framework::house_key(QStringLiteral("001"), QStringLiteral("001")), false);
        db::cursor& g = t.a.session().open(QStringLiteral("s_guest"), QStringLiteral("bulk_guest"));
        QCOMPARE(engines::guests::bulk_run(m, g, w, base, QStringLiteral("STD VIP"), 0, houses), 0);
        QCOMPARE(links(), QStringLiteral("4"));
        {
            db::session other(t.a.installation());
            db::cursor& c = other.open(QStringLiteral("s_reser"));
            c.set_order(QStringLiteral("lkey"));
            QVERIFY(c.seek(QStringLiteral("001001") + id("R2")));
            QVERIFY(c.lock());
            QCOMPARE(engines::guests::bulk_run(m, g, w, base, QStringLiteral("STD VIP"), 10, houses), 0);
            QCOMPARE(links(), QStringLiteral("4"));
        }
        QCOMPARE(engines::guests::bulk_run(m, g, w, base, QStringLiteral("STD VIP"), 10, houses), 1);
        QCOMPARE(links(), QStringLiteral("3"));
        QCOMPARE(t.guest("guest", 1), QStringLiteral("<none>"));  // replaced
        QCOMPARE(one(t.a.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest_a WHERE subguest = ?"),
                     {xbase::value(no(1))}),
                 QStringLiteral("0"));
    }
};

QTEST_MAIN(test_customer_merge)
#include "test_customer_merge.moc"
