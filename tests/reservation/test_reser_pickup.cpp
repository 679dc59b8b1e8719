// What a stored change of a reservation tells others: the pick-up log (the invoice after
// the change less the invoice when it began, per group), the cash program's record through
// the simulator library loaded as the real one would be, and a deletion that tells nothing
// unless it is stored; on the files and on the server.
#include <algorithm>
#include <tuple>

#include <QtTest>

#include <QDir>
#include <QFile>

#include "engines/common/reservation_context.h"
#include "engines/guests/stay_mirror.h"
#include "engines/prices/cash_program.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/reser_pickup.h"
#include "engines/reservation/reser_save.h"
#include "engines/reservation/reser_tables.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/trigger_set.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/form/reser_propagate.h"
#include "reservation/form/s_reser.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::row;
using fixtures::ymd;
using xbase::value;

namespace {

// Latin-1 turns each byte of the literal into one character, so it suits plain ASCII keys and
// texts; the guest's name with umlauts in setup_house uses QStringLiteral instead.
QString s(const char* t) { return QString::fromLatin1(t); }
// The arrival day of the test stay and the day of the invoice lines; changes_in_any_order also
// counts its days from here.
const xbase::date june10 = ymd(2030, 6, 10);

// The reservation type "01" with the cash program's flag "E", invoice preparation "Y" and
// profile "PR01" (control positions 34-39); "09" means nothing to the cash program.
QString type_control(bool cash)
{
    // Blanks first, then single positions. QString counts from 0, so index 33 with length 6 covers
    // control positions 34 to 39. The flags at indexes 1 and 5 are set for both types, so "01" and
    // "09" differ only in what the cash program reads.
    QString c(60, u' ');
    c[1] = u'Y';
    c[5] = u'Y';
    if (cash) {
        c.replace(33, 6, s("EYPR01"));
    }
    return c;
}

// An article line of the reservation R1 with amount and tax.
void line(house_fixture& h, int bill, const char* article, long long q, const char* amount, const char* tax, const row& more = {})
{
    row f{{s("eamount"), dec(amount)}, {s("etaxa"), dec(tax)}, {s("epricea"), dec("50")}, {s("ecurrency"), s("EUR")},
          {s("artd1"), s("Room ") + s(article)}};
    f.insert(f.end(), more.begin(), more.end());
    // The price is 50 whatever the amount, so a second line of the same article on the same day
    // joins the first one's group: two A lines of 1 / 50 / 5 count as 2 / 100 / 10.
    h.journal_line(s("R1"), bill, s(article), june10, q, dec("50"), s("1"), dec("10"), f);
}

// The save's side without a form: session, configuration, engine, save and propagation,
// on the reservation R1.
struct host {
    // Members are built in the order of declaration, and the later ones use the session and the
    // context, so ss has to stay first and ctx before opened, hq and save.
    db::session ss;
    nelv n;
    engines::common::reservation_context ctx;
    // Exists for its initializer: open_all runs between the building of ctx and of hq, so the
    // tables are already open when hq and save are made.
    bool opened;
    f_hq hq;
    engines::reservation::reser_save save;
    reservation::reser_propagate prop;

    static db::session_options options(std::shared_ptr<const db::trigger_set> t)
    {
        // Without a trigger set the options keep their own default; an empty pointer is not passed
        // on as if it were a choice.
        db::session_options o;
        if (t)
            o.triggers = std::move(t);
        return o;
    }
    explicit host(std::shared_ptr<const db::installation> inst, std::shared_ptr<const db::trigger_set> t = {})
        : ss(std::move(inst), options(std::move(t))),
          n(ss, {s("s_reser"), true, s("001"), s("001")}),
          ctx(ss, &n, s("s_reser"), framework::g()),
          opened(open_all(ctx)),
          hq(ctx),
          save(ctx, hq, {}),
          prop(save, {[] { return false; }, [] { return true; }, nullptr})
    {
        // Places the firm and the reservation as the current rows, which the code under test and
        // the type change in changes() work on. QVERIFY can stand here because a constructor, like
        // a void function, may return without a value.
        ss.at(s("s_firm")).seek(s("001001"));
        QVERIFY(ss.at(s("s_reser")).seek(s("001001") + house_fixture::ident(s("R1")), db::seek_mode::exact));
    }
    // Returns a bool only so that the call can initialize the member opened.
    static bool open_all(engines::common::reservation_context& c)
    {
        c.open_tables();
        engines::reservation::reser_tables::open(c.session());
        return true;
    }
};

// The pick-up rows as "jtype article jben_date quantity amount tax regnew regcode<regcodeold".
QStringList pickup_rows(db::session& ss)
{
    // The order by article, day and amount makes the expected lists independent of the order in
    // which the rows were written. The type is trimmed, so a blank one leaves the leading space of
    // the expected texts; regnew is not trimmed, so a blank one shows as three spaces before the
    // code, as in "5   01<01".
    QStringList out;
    ss.read_rows(s("SELECT jtype, article, jben_date, jquantity, eamount, etaxa, regnew, regcode, regcodeold, reg FROM s_pickup "
                   "ORDER BY article, jben_date, eamount"),
                 {}, [&](const std::vector<value>& r) {
                     out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8<%9 %10")
                                .arg(r[0].text().trimmed(), r[1].text().trimmed(), xbase::dtos(r[2].as_date()),
                                     r[3].number().normalized().to_qstring(), r[4].number().normalized().to_qstring(),
                                     r[5].number().normalized().to_qstring(), r[6].text(), r[7].text().trimmed(),
                                     r[8].text().trimmed())
                                .arg(r[9].text().trimmed());
                     // True asks for the next row; the count in deletion() returns false because
                     // one row is all it needs.
                     return true;
                 });
    return out;
}

// The common starting point: one room, the two reservation types, one guest and the reservation R1
// with number 12345. Fields given in house switch on what a test needs, such as nelvpos_st for the
// cash program. Invoice lines are left to each test, because whether any exist at the snapshot
// decides the value of regnew.
void setup_house(house_fixture& h, const row& house = {})
{
    h.house(house);
    h.room(s("101"), 4, 1);
    h.code(s("regcode"), s("01"), type_control(true));
    h.code(s("regcode"), s("09"), type_control(false));
    // These values come back in cash_record_through_the_library, padded to fixed widths, so a
    // change here needs the same change in the expected record.
    h.guest(house_fixture::guest_no(1), s("10"),
            {{s("name1"), s("Miller")}, {s("name2"), QStringLiteral("J\u00fcrgen M\u00fcller")}, {s("name3"), s("Works Ltd")},
             {s("street"), s("High Street 4")}, {s("zip"), s("A-1010")}, {s("city"), s("Vienna")}, {s("nation1"), s("A")},
             {s("nation2"), s("AT")}});
    const auto at = [](xbase::date d, int hour) { return value(xbase::datetime::from_parts(d, hour)); };
    // The stay runs from June 10 to June 13, which the cash record carries as 300610 and 300613.
    h.reservation(s("R1"), s("12345"), house_fixture::guest_no(1),
                  {{s("regcode"), s("01")}, {s("match1"), s("MILLER")}, {s("guest_i"), house_fixture::guest_no(1)},
                   {s("arrival"), at(june10, 14)}, {s("departure"), at(june10.add_days(3), 10)}, {s("store"), s("Y")},
                   {s("number"), dec("2")}});
    h.path(s("R1"), 1, june10, 3, 2);
}

}  // namespace

// The tests work at two levels. Those with a host call snapshot() and afterupdaterows()
// themselves, while a second session, the fixture's, changes the invoice in between; those with
// open() click through the real form. Both leave their traces in the s_pickup table, the
// simulator's log file, logged_ and told_, which the tests then compare.
class test_reser_pickup : public QObject {
    Q_OBJECT

    QStringList logged_;
    // What the message boxes would have shown: the question's row, or its message text where there
    // is no row.
    QStringList told_;
    // The responder found by init(), put back by cleanup().
    forms::messages::responder before_;

private slots:
    // Once for all tests: the form registry must know s_reser before open() asks for it by name,
    // and the sessions of the forms need the reservation's rules.
    void initTestCase()
    {
        framework::set_session_rules(engines::reservation::session_rules());
        reservation::register_forms();
    }
    void cleanupTestCase() { framework::set_session_rules({}); }
    void init()
    {
        fixtures::desk_globals();
        framework::g().user.g_seclevel = s("20");
        // A fixed day nine days before the arrival, so the results do not depend on the day the
        // tests run.
        os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        logged_.clear();
        told_.clear();
        // Source and text are joined by a colon, which is why a test looks for "s_reser:Interface
        // POS missing!".
        framework::run_log::set_sink([this](const QString& source, const QString& text) { logged_ << source + u':' + text; });
        // Answers each question with 1 at once, so a click handler that asks something goes on
        // without a user.
        before_ = forms::messages::set_responder([this](const forms::question& q) {
            told_ << (q.row.isEmpty() ? q.message : q.row);
            return 1;
        });
    }
    // QtTest calls this after each test function and data row, also after a failed one. The clock,
    // the sink, the responder, the cash program, the mirror and the environment variables belong
    // to the whole process, so anything left set would reach the next test.
    void cleanup()
    {
        os::clock::reset();
        framework::run_log::set_sink({});
        forms::messages::set_responder(before_);
        engines::prices::set_cash_program({});
        engines::guests::set_stay_mirror({});
        qunsetenv("HQ_CASH_SIM_LOG");
        qunsetenv("HQ_CASH_SIM_OVERRUN");
    }

    // The change per group, from the state when editing began to the state after the save.
    void changes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("unchanged") << s("none") << QStringList{};
        // A tax difference of exactly 0.10, with quantity and amount unchanged, is still below
        // what is logged; the next row shows that 0.11 is logged.
        QTest::newRow("tax by 0.10") << s("tax10") << QStringList{};
        QTest::newRow("tax by 0.11") << s("tax11") << QStringList{s(" A 20300610 0 0 0.11   01<01 12345")};
        // The added line has type P, and payments are no part of the pick-up.
        QTest::newRow("payment") << s("payment") << QStringList{};
        // The A group grows from 1 / 50 / 5 to 2 / 100 / 10, and only the difference 1 / 50 / 5 is
        // logged. B is unchanged and gives no row.
        QTest::newRow("quantity") << s("quantity")
                                  << QStringList{s(" A 20300610 1 50 5   01<01 12345")};
        // The day belongs to the group's key, so moving the service by two days empties the group
        // of June 10 and fills one on June 12: two rows that add up to zero.
        QTest::newRow("service date") << s("realdate")
                                      << QStringList{s(" A 20300610 -1 -50 -5   01<01 12345"),
                                                     s(" A 20300612 1 50 5   01<01 12345")};
        // With no line left each group is logged negated and regnew turns to "D", although the
        // reservation itself still exists.
        QTest::newRow("all gone") << s("gone")
                                  << QStringList{s(" A 20300610 -1 -50 -5 D 01<01 12345"), s(" B 20300610 -2 -80 -8 D 01<01 12345")};
        // The new type stands before the "<" and the one from the start of editing after it.
        QTest::newRow("type changed") << s("type") << QStringList{s(" A 20300610 1 50 5   09<01 12345")};
    }
    void changes()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, rows);
        house_fixture h;
        setup_house(h);
        line(h, 1, "A", 1, "50", "5");
        line(h, 1, "B", 2, "80", "8");
        // The lines of A and B are stored before the host starts, so the snapshot takes them as
        // the state when editing began.
        host x(h.installation());
        x.save.snapshot();
        // Blank because the reservation already had invoice lines; new_lines shows the "Y" of one
        // that had none.
        QCOMPARE(x.save.st.regnew, s(" "));
        // The change is written through the fixture's session, not the host's, so the host can
        // learn of it only by reading the invoice from the tables again.
        db::session& w = h.session();
        const QString r1 = house_fixture::ident(s("R1"));
        if (change == u"tax10" || change == u"tax11")
            w.execute(s("UPDATE s_journal SET etaxa = etaxa + ? WHERE ident = ? AND article = ?"),
                      {dec(change == u"tax10" ? "0.10" : "0.11"), value(r1), value(s("A"))});
        else if (change == u"payment")
            line(h, 1, "P", 1, "-130", "0", {{s("jtype"), s("P")}});
        else if (change == u"quantity" || change == u"type")
            line(h, 1, "A", 1, "50", "5");
        else if (change == u"realdate")
            w.execute(s("UPDATE s_journal SET jreal_date = ? WHERE ident = ? AND article = ?"),
                      {value(june10.add_days(2)), value(r1), value(s("A"))});
        else if (change == u"gone")
            w.execute(s("DELETE FROM s_journal WHERE ident = ?"), {value(r1)});
        // This case also got a second A line above, so there is a difference to log that can carry
        // both types. The replace acts on the row the host's constructor found, and must come
        // before afterupdaterows.
        if (change == u"type")
            x.ss.at(s("s_reser")).replace(s("regcode"), s("09"));
        x.prop.afterupdaterows(s("U"));
        QCOMPARE(pickup_rows(w), rows);
        // No row is waiting for a later write, also where nothing was logged.
        QCOMPARE(x.prop.pickup().pending(), 0LL);
    }

    // The groups after less those before, whatever order the two lists come in: equal keys
    // meet (the greater article text kept), a price of its own is a group of its own, groups
    // that cancel and payments are left out, the result in key order.
    void changes_in_any_order()
    {
        using engines::reservation::pickup_group;
        const auto g = [](const char* type, int day, const char* article, const char* price, const char* q, const char* amount,
                          const char* text) {
            pickup_group p;
            p.jtype = s(type);
            p.day = june10.add_days(day);
            p.article = s(article);
            p.epricea = dec(price);
            p.jquantity = dec(q);
            p.eamount = dec(amount);
            p.artd1 = s(text);
            return p;
        };
        const std::vector<pickup_group> after = {g("A", 0, "N", "50", "2", "100", "Night"), g("A", 0, "B", "40", "1", "40", "Bed B"),
                                                 g("A", 1, "N", "50", "1", "50", "Night"), g("A", 1, "N", "60", "1", "60", "Night"),
                                                 g("P", 0, "C", "0", "1", "-10", "Cash")};
        // The groups before the change come with negative quantities and amounts, so "after less
        // before" is a plain sum. N on day 0 gives 2 - 2 and 100 - 100 and drops out; B gives 1 -
        // 2 = -1 and 40 - 80 = -40 and keeps "Bed C" as the greater text; X stands only here and
        // passes through as -1 / -30.
        const std::vector<pickup_group> before = {g("A", 0, "N", "50", "-2", "-100", "Bed"), g("A", 0, "B", "40", "-2", "-80", "Bed C"),
                                                  g("A", 0, "X", "30", "-1", "-30", "Gone")};
        // One line per group with the day as a distance from June 10, so a mismatch can be read in
        // the test output.
        const auto text = [](const std::vector<pickup_group>& v) {
            QStringList out;
            for (const pickup_group& p : v)
                out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                           .arg(p.jtype, QString::number(p.day - june10), p.article, p.epricea.to_qstring(), p.jquantity.to_qstring(),
                                p.eamount.to_qstring(), p.artd1);
            return out;
        };
        const QStringList expected = {s("A 0 B 40 -1 -40 Bed C"), s("A 0 X 30 -1 -30 Gone"), s("A 1 N 50 1 50 Night"),
                                      s("A 1 N 60 1 60 Night")};
        // The same groups go in three times: sorted by key, as written above, and reversed. The
        // result has to be the same each time, so changes() may not count on sorted input.
        auto sorted_after = after, sorted_before = before;
        const auto in_order = [](std::vector<pickup_group>& v) {
            // The four fields of the group key in the order of the expected result; the article
            // text is no part of it.
            std::sort(v.begin(), v.end(), [](const pickup_group& a, const pickup_group& b) {
                return std::tie(a.jtype, a.day, a.article, a.epricea) < std::tie(b.jtype, b.day, b.article, b.epricea);
            });
        };
        in_order(sorted_after);
        in_order(sorted_before);
        QCOMPARE(text(engines::reservation::reser_pickup::changes(sorted_before, sorted_after)), expected);
        QCOMPARE(text(engines::reservation::reser_pickup::changes(before, after)), expected);
        QCOMPARE(text(engines::reservation::reser_pickup::changes({before.rbegin(), before.rend()}, {after.rbegin(), after.rend()})), expected);
    }

    // A reservation without invoice lines when editing began: its first lines are new
    // bookings; saved without any, it logs nothing.
    void new_lines()
    {
        house_fixture h;
        setup_house(h);
        host x(h.installation());
        x.save.snapshot();
        QCOMPARE(x.save.st.regnew, s("Y"));
        x.prop.afterupdaterows(s("U"));
        // Nothing before and nothing after gives no difference, even with regnew "Y".
        QVERIFY(pickup_rows(h.session()).isEmpty());
        // No new snapshot is taken here, so the second save still measures from the empty invoice
        // and the whole line counts as new.
        line(h, 1, "A", 1, "50", "5");
        x.prop.afterupdaterows(s("U"));
        QCOMPARE(pickup_rows(h.session()), QStringList{s(" A 20300610 1 50 5 Y 01<01 12345")});
    }

    // After the billing page booked a bill only the pick-up log hears of it: no record goes
    // to the cash program.
    void billing_page_logs_only()
    {
        house_fixture h;
        setup_house(h, {{s("nelvpos_st"), s("1")}});
        // The library is in place and nelvpos_st is on, so the missing record below comes from the
        // mode "P" and not from the setup.
        simulator(h);
        host x(h.installation());
        x.save.snapshot();
        line(h, 1, "A", 1, "50", "5", {{s("jstate"), s("1")}});
        x.prop.afterupdaterows(s("P"));
        QCOMPARE(pickup_rows(h.session()), QStringList{s(" A 20300610 1 50 5 Y 01<01 12345")});
        QVERIFY(sim_calls(h).isEmpty());
        // The counter-check: the same host sends its record as soon as the save is reported as
        // "U".
        x.prop.afterupdaterows(s("U"));
        QCOMPARE(sim_calls(h).size(), 1);
    }

    // A write of the log that fails is logged and its rows wait: the next write stores them
    // with the next change's.
    void failed_write_keeps_the_rows()
    {
        house_fixture h;
        setup_house(h);
        // Declared before the host because the trigger holds a reference to it: it outlives the
        // host's session, and changing it later changes the trigger's answer.
        bool refuse = true;
        auto t = std::make_shared<db::trigger_set>();
        // The trigger set belongs to the host's session alone. Refusing the insert makes the write
        // of the log fail while the rest of the save runs as usual.
        t->add(s("s_pickup"), db::trigger_kind::insert, [&refuse](const db::trigger_event&) { return !refuse; });
        host x(h.installation(), t);
        x.save.snapshot();
        line(h, 1, "A", 1, "50", "5");
        x.prop.afterupdaterows(s("U"));
        QVERIFY(pickup_rows(h.session()).isEmpty());
        QCOMPARE(x.prop.pickup().pending(), 1LL);
        QVERIFY2(logged_.join(u'|').contains(s("Pick-up log not written")), qPrintable(logged_.join(u'|')));
        refuse = false;
        // The new snapshot already contains the A line, so the second change is B alone. Two rows
        // at the end therefore prove that the waiting row of A was written too.
        x.save.snapshot();
        line(h, 2, "B", 1, "30", "3");
        x.prop.afterupdaterows(s("U"));
        QCOMPARE(x.prop.pickup().pending(), 0LL);
        QCOMPARE(pickup_rows(h.session()).size(), 2);
    }

    // Two workstations logging changes of the same reservation at once: the log only grows,
    // so neither write conflicts with the other and no row is lost.
    void two_desks_log_at_once()
    {
        house_fixture h;
        setup_house(h);
        host a(h.installation()), b(h.installation());
        // Both desks take their snapshot before the line exists, so each finds the same
        // difference.
        a.save.snapshot();
        b.save.snapshot();
        line(h, 1, "A", 1, "50", "5");
        a.prop.afterupdaterows(s("U"));
        b.prop.afterupdaterows(s("U"));
        QCOMPARE(a.prop.pickup().pending() + b.prop.pickup().pending(), 0LL);
        // Two equal rows are expected: each desk logs what it found, and neither replaces or
        // merges the other's row.
        QCOMPARE(pickup_rows(h.session()), (QStringList{s(" A 20300610 1 50 5 Y 01<01 12345"), s(" A 20300610 1 50 5 Y 01<01 12345")}));
    }

    // The deletion logs the open lines negated, as "*D" and "D"; the booked bill, which
    // stays, logs nothing. A deletion whose write fails logs and sends nothing.
    void deletion_data()
    {
        QTest::addColumn<bool>("booked_only");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("rows");
        // Bill 1 is open and bill 2 booked, so only A of bill 1 is logged, negated to -1 / -50 /
        // -5.
        QTest::newRow("open and booked") << false << false << QStringList{s(" A 20300610 -1 -50 -5 D *D<01 12345")};
        // An empty log does not mean silence here: the cash program still gets its one removal
        // record, as the count of calls below checks.
        QTest::newRow("all booked") << true << false << QStringList{};
        QTest::newRow("write fails") << false << true << QStringList{};
    }
    void deletion()
    {
        QFETCH(bool, booked_only);
        QFETCH(bool, refused);
        QFETCH(QStringList, rows);
        house_fixture h;
        setup_house(h, {{s("nelvpos_st"), s("1")}});
        simulator(h);
        h.journal_head(s("R1"), 1, {{s("jstate"), booked_only ? s("1") : s(" ")}});
        line(h, 1, "A", 1, "50", "5", {{s("jstate"), booked_only ? s("1") : s(" ")}});
        h.journal_head(s("R1"), 2, {{s("jstate"), s("1")}});
        line(h, 2, "B", 2, "80", "8", {{s("jstate"), s("1")}});
        // A copy of the reservation's rules with one more trigger, so the shared set stays as it
        // is. The form deletes under the full rules, and only the removal of the s_reser row is
        // refused where the case asks for it.
        std::shared_ptr<db::trigger_set> rules = std::make_shared<db::trigger_set>(*engines::reservation::session_rules());
        rules->add(s("s_reser"), db::trigger_kind::remove, [refused](const db::trigger_event&) { return !refused; });
        framework::set_session_rules(rules);
        {
            // The form lives only in this block, so it is closed before the tables and the
            // simulator's log are read. R1 is the only reservation in the house, so none is chosen
            // first.
            auto f = open(h);
            f->btns->cmddelete_click();
            QCOMPARE(told_.contains(s("msgbox01")), true);
        }
        framework::set_session_rules(engines::reservation::session_rules());
        long long heads = 0;
        h.session().read_rows(s("SELECT count(*) FROM s_reser"), {}, [&](const std::vector<value>& r) {
            heads = r[0].number().to_int();
            return false;
        });
        // The row itself shows whether the deletion was stored: 1 left after the refusal, 0
        // otherwise.
        QCOMPARE(heads, refused ? 1LL : 0LL);
        QCOMPARE(pickup_rows(h.session()), rows);
        const QList<QByteArray> calls = sim_calls(h);
        QCOMPARE(calls.size(), refused ? 0 : 1);
        // In the simulator's log 13 characters and a tab come before the record, so index 14 is
        // the record's first byte: "D" for a removal, "U" for an update.
        if (!refused)
            QCOMPARE(calls.front().mid(14, 1), QByteArray("D"));
    }

    // The record as the simulator receives it, byte for byte in the code page; a reservation
    // without number sends none; a library that writes past its buffer is not believed.
    void cash_record_through_the_library()
    {
        house_fixture h;
        setup_house(h, {{s("nelvpos_st"), s("1")}, {s("nelvpos_no"), s("3")}, {s("nelvpos_dr"), s("D")}, {s("hqinfo"), s("Y")}});
        h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("2")}, {s("info"), s("13ab")}});
        simulator(h);
        {
            auto f = open(h);
            f->ident(house_fixture::ident(s("R1")));
            f->btns->cmdedit_click();
            QVERIFY(f->btns->editmode());
            // In edit mode this click saves; the form having left edit mode is the sign that the
            // save went through. On failure the message shows the findings and all the texts told
            // so far.
            f->btns->cmdadd_click();
            QVERIFY2(!f->btns->editmode(), qPrintable(f->btns->last_findings() + told_.join(u'|')));
        }
        const QList<QByteArray> calls = sim_calls(h);
        QCOMPARE(calls.size(), 1);
        QByteArray want = "ANNA    3 20D\t";
        want += "U1Y12345";                                  // update, link mode, prepared, number
        want += "A-1010 F";                                  // post code, flag E for guest code 10
        // The umlaut is the single byte FC, so the padding to 30 counts bytes and characters
        // alike; in UTF-8 it would take two bytes and shift all the fields after it. The escapes
        // end where they should because "r" and "l" are no hexadecimal digits.
        want += QByteArray("J\xfcrgen M\xfcller").leftJustified(30, ' ');
        want += QByteArray("Works Ltd").leftJustified(30, ' ');
        want += QByteArray("High Street 4").leftJustified(30, ' ');
        want += "A  A-1010 ";
        want += QByteArray("Vienna").leftJustified(30, ' ');
        want += "A300610300613  2  0";                       // category, dates, persons
        want += "101   1313ab";                              // room, bed, key
        want += " PR0110AT  ";                               // board, profile, code, nation2, past
        want += " ";
        // Checks the expected text itself first: 13 characters and a tab, then a record of 189
        // bytes. A slip in a field's width shows here before the comparison with the call.
        QCOMPARE(want.size(), 13 + 1 + 189);
        QCOMPARE(calls.front(), want);

        // no number yet: nothing goes
        h.reservation(s("R2"), s(""), house_fixture::guest_no(1), {{s("regcode"), s("01")}, {s("guest_i"), house_fixture::guest_no(1)}});
        h.path(s("R2"), 1, june10, 2, 1);
        // Without the counter row the save cannot draw a number, so R2 is stored without one
        // instead of getting it during the save.
        counter_locked(h);
        {
            auto f = open(h);
            f->ident(house_fixture::ident(s("R2")));
            f->btns->cmdedit_click();
            f->btns->cmdadd_click();
            QVERIFY(!f->btns->editmode());
        }
        // The log file grows over the whole test, so the single call is still that of R1.
        QCOMPARE(sim_calls(h).size(), 1);

        // The simulator takes this from the environment and writes past its buffer from now on;
        // cleanup() unsets it.
        qputenv("HQ_CASH_SIM_OVERRUN", "1");
        {
            auto f = open(h);
            f->ident(house_fixture::ident(s("R1")));
            f->btns->cmdedit_click();
            f->btns->cmdadd_click();
        }
        // The run log must name the buffer and its size, the 189 bytes of the record above.
        QVERIFY2(logged_.join(u'|').contains(s("answered outside buffer 2 of 189")), qPrintable(logged_.join(u'|')));
        QVERIFY2(logged_.join(u'|').contains(s("sha256")), qPrintable(logged_.join(u'|')));
    }

    // Without the library a hidden instance tells the run log, never a box; a type that
    // lost its meaning sends a removal that keeps the address.
    void missing_library_and_meaningless_type()
    {
        house_fixture h;
        setup_house(h, {{s("nelvpos_st"), s("1")}});
        // The folder is named, but no library has been copied for this house yet.
        framework::g().inst.g_nelvpos_pa = s("C:\\POS\\");
        {
            auto f = open(h);
            f->ident(house_fixture::ident(s("R1")));
            f->btns->cmdedit_click();
            f->btns->cmdadd_click();
            // A missing library does not hold up the save: the form leaves edit mode as usual.
            QVERIFY(!f->btns->editmode());
        }
        QVERIFY(logged_.contains(s("s_reser:Interface POS missing!")));
        QVERIFY(!told_.contains(s("Interface POS missing!")));

        simulator(h);
        // The type is changed directly in the table, so the form opens on a reservation that
        // already has the meaningless type "09".
        h.session().execute(s("UPDATE s_reser SET regcode = ? WHERE ident = ?"), {value(s("09")), value(house_fixture::ident(s("R1")))});
        {
            auto f = open(h);
            f->ident(house_fixture::ident(s("R1")));
            f->btns->cmdedit_click();
            f->btns->cmdadd_click();
        }
        const QList<QByteArray> calls = sim_calls(h);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.front().mid(14, 3), QByteArray("D1 "));
        // The byte at index 187 of the record, the last but one, is blank in the update record of
        // the test before; in this removal it is "Y".
        QCOMPARE(calls.front().mid(14 + 187, 1), QByteArray("Y"));
    }

    // The stay history goes to the mirror only while g_mysql names one: the first save
    // inserts, a later save marks the server's rows deleted first and updates.
    void stay_mirror()
    {
        // Stands in for the mirror's server and notes the calls in order: "X" for marking an ident
        // deleted, the mode letter for a pushed row, "close" at the end.
        struct fake : engines::guests::stay_mirror {
            QStringList calls;
            bool open() override { return true; }
            void mark_all_deleted(const framework::house_key&, const QString& ident) override { calls << s("X ") + ident.trimmed(); }
            void push(const engines::guests::stay_row& r, QChar mode) override
            {
                QString ident;
                // A row is a list of name and value pairs, so the ident has to be searched for; a
                // row without one would be noted with an empty ident.
                for (const auto& [name, v] : r)
                    if (name == u"ident")
                        ident = v.text().trimmed();
                calls << QString(mode) + u' ' + ident;
            }
            void close() override { calls << s("close"); }
        };
        auto m = std::make_shared<fake>();
        engines::guests::set_stay_mirror(m);
        house_fixture h;
        setup_house(h);
        // One history row for R1, so exactly one push is expected.
        h.insert(s("s_guest_st"), {{s("guest"), house_fixture::guest_no(1)}, {s("orgc"), s("001")}, {s("firmc"), s("001")},
                                   {s("ident"), house_fixture::ident(s("R1"))}, {s("position"), dec("1")}, {s("type"), s("1")}});
        host x(h.installation());
        x.save.snapshot();
        x.prop.afterupdaterows(s("U"));
        QVERIFY(m->calls.isEmpty());  // no g_mysql
        framework::g().inst.g_mysql = s("DSN=mirror");
        x.prop.afterupdaterows(s("U"));
        // The order matters as much as the calls: the marking covers the whole ident and so has to
        // come before the push, and the close comes last.
        QCOMPARE(m->calls, (QStringList{s("X R1"), s("U R1"), s("close")}));
    }

private:
    // Makes the form as the program does, by name through the registry, and hands it to the
    // caller, who closes it by letting the pointer go. The installation must be set first, because
    // the form is given only its two key arguments and not the database.
    std::unique_ptr<reservation::s_reser> open(house_fixture& h)
    {
        nelvform::set_installation(h.installation());
        const xbase::value args[] = {value(s("001")), value(s("001"))};
        return std::unique_ptr<reservation::s_reser>(
            dynamic_cast<reservation::s_reser*>(forms::form_registry::make(s("s_reser"), args)));
    }

    // The simulator in the installation's library folder, its calls logged.
    void simulator(house_fixture& h)
    {
        framework::g().inst.g_nelvpos_pa = s("C:\\POS\\");
        const QString lib = engines::prices::cash_library::file(h.root(), s("vx62"));
        QDir().mkpath(QFileInfo(lib).path());
        // QFile::copy does not overwrite, so a library already there would make the copy fail.
        QFile::remove(lib);
        QVERIFY(QFile::copy(QStringLiteral(HQ_CASH_SIM), lib));
        qputenv("HQ_CASH_SIM_LOG", QDir(h.root()).filePath(s("sim.log")).toLocal8Bit());
    }
    QList<QByteArray> sim_calls(house_fixture& h)
    {
        QFile f(QDir(h.root()).filePath(s("sim.log")));
        // The file appears with the first call, so a missing one means no calls. Splitting leaves
        // an empty piece after the last line break, which is removed so that the size is the
        // number of calls.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> lines = f.readAll().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }
    // No reg counter row: a new save stays without number.
    void counter_locked(house_fixture& h) { h.session().execute(s("DELETE FROM c_number WHERE field = ?"), {value(s("reg"))}); }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included below it.
QTEST_MAIN(test_reser_pickup)
#include "test_reser_pickup.moc"
