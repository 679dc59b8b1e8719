// Due-date lists without a window: the fill as a table of rows (types, reach, thresholds,
// the waiting-list test, the user's filter, the cash program's balances), the writes to a
// due row under the reservation's and the row's locks, and the marked-day rule.
#include <QtTest>

#include "engines/common/dated_values.h"
#include "engines/prices/cash_program.h"
#include "engines/reminders/due_dates.h"
#include "fixtures/balance_cash.h"
#include "fixtures/house_fixture.h"
#include "framework/device_secrets.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::reminders::due_dates;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::row;
using fixtures::ymd;
using xbase::date;
using xbase::datetime;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const date today = ymd(2030, 6, 15);
const datetime now = datetime::from_qdatetime(QDateTime(QDate(2030, 6, 15), QTime(12, 0)));

datetime at(int days, int minutes = 0) { return now.add_seconds(int64_t(days) * 86400 + int64_t(minutes) * 60); }
datetime day_at(date d, int hour) { return datetime::from_qdatetime(QDateTime(QDate(d.year(), d.month(), d.day()), QTime(hour, 0))); }

QString ident(const char* tag) { return house_fixture::ident(s(tag)); }

using fake_cash = fixtures::balance_cash;

// A house "001001" that keeps due dates, with 3 beds and 14 nights of free-bed test; a house
// "001002" that keeps none; "001003" that keeps them. Rows are added per test.
struct desk {
    house_fixture h;
    desk()
    {
        os::clock::set(now.to_qdatetime());
        h.house({{s("term_st"), value(s("Y"))}, {s("showf_b"), value(dec("14"))}, {s("descript"), value(s("Sea side"))}});
        h.house_of(s("001"), s("002"), {{s("term_st"), value(s("N"))}});
        h.house_of(s("001"), s("003"), {{s("term_st"), value(s("Y"))}});
        h.room(s("101"), 2);
        h.room(s("102"), 1);
        h.code(s("exchange"), s("EUROUSD "), s(" 1.2"));
        h.open_cursors();
        h.session().set_lock_timeout(200);
    }
    ~desk() { os::clock::reset(); }

    // A due row.
    void due(const QString& org_firm, const QString& id, const char* type, const datetime& when, const row& more = {})
    {
        row r{{s("org"), value(org_firm.left(3))}, {s("firm"), value(org_firm.mid(3, 3))}, {s("ident"), value(id)},
              {s("datetype"), value(s(type))}, {s("termdate"), value(when)}, {s("autoctrl"), value(true)}};
        r.insert(r.end(), more.begin(), more.end());
        h.insert(s("s_dates"), r);
    }
    void due(const char* tag, const char* type, const datetime& when, const row& more = {}) { due(s("001001"), ident(tag), type, when, more); }
    // A reservation of the house with a departure `back` days before today.
    void reservation(const char* tag, const char* reg, int back, const row& fields = {})
    {
        row r{{s("match1"), value(s("Guest ") + s(tag))}, {s("departure"), value(day_at(today.add_days(-back), 10))}};
        r.insert(r.end(), fields.begin(), fields.end());
        h.reservation(ident(tag), s(reg), house_fixture::guest_no(1), r);
    }

    due_dates::context ctx() const
    {
        due_dates::context c;
        c.user = s("clerk     ");
        c.seclevel = s("10");
        c.house = framework::house_key(s("001"), s("001"));
        c.now = now;
        c.today = today;
        return c;
    }
    due_dates::fill_result fill(const due_dates::context& c)
    {
        due_dates e(h.session(), h.config(s("a_dates")));
        return e.fill(c);
    }
    // The listed rows as "ident-tag:type[=amount currency]".
    static QStringList listed(const due_dates::fill_result& r)
    {
        QStringList out;
        for (const auto& x : r.rows) {
            QString t = x.ident.trimmed() + u':' + x.datetype;
            if (x.amount_unknown)
                t += s("=?");
            else if (x.openamount != xbase::decimal(0))
                t += u'=' + x.openamount.normalized().to_qstring() + u' ' + x.openac.trimmed();
            out << t;
        }
        return out;
    }
    bool closed(const char* tag, const char* type)
    {
        bool out = false;
        h.session().read_rows(s("SELECT closed FROM s_dates WHERE org = ? AND firm = ? AND ident = ? AND datetype = ?"),
                              {value(h.org()), value(h.firm()), value(ident(tag)), value(s(type))},
                              [&](const std::vector<value>& v) {
                                  out = v[0].logical();
                                  return false;
                              });
        return out;
    }
};

}  // namespace

class test_due_dates : public QObject {
    Q_OBJECT

private slots:
    void open_prepayments();
    void fill_table();
    void reach_and_mode();
    void user_filter();
    void cash_program_balances();
    void row_edits();
    void store_refusals();
    void marked_days();
};

// Received 150 on prepayments of 100 and 80 (and a third of 40): the first is paid, the
// second open 30, the third whole; received in another currency it is converted first.
void test_due_dates::open_prepayments()
{
    due_dates::amounts a;
    a.pinad1 = dec("100");
    a.pinad2 = dec("80");
    a.pinad3 = dec("40");
    a.pinad1c = a.pinad2c = a.pinad3c = s("EURO");
    auto same = [](const xbase::decimal& v, const QString&, const QString&) { return v; };
    QCOMPARE(due_dates::open_prepayment(1, a, dec("150"), s("EURO"), same).normalized().to_qstring(), s("0"));
    QCOMPARE(due_dates::open_prepayment(2, a, dec("150"), s("EURO"), same).normalized().to_qstring(), s("30"));
    QCOMPARE(due_dates::open_prepayment(3, a, dec("150"), s("EURO"), same).normalized().to_qstring(), s("40"));
    QCOMPARE(due_dates::open_prepayment(3, a, dec("200"), s("EURO"), same).normalized().to_qstring(), s("20"));
    QCOMPARE(due_dates::open_prepayment(2, a, dec("50"), s("EURO"), same).normalized().to_qstring(), s("80"));
    // 60 USD received at 1 EURO = 1.2 USD are 50 EURO
    auto rate = [](const xbase::decimal& v, const QString& from, const QString& to) {
        return from == u"USD " && to == u"EURO" ? (v / dec("1.2")).round(2) : v;
    };
    QCOMPARE(due_dates::open_prepayment(1, a, dec("60"), s("USD "), rate).normalized().to_qstring(), s("50"));
}

// One fill over rows of every kind: what is listed, in which order, with which amounts, and
// which settled rows were closed on the way.
void test_due_dates::fill_table()
{
    desk d;
    // the empty due date comes first; a manual row without reservation has no text
    d.due(s("001001"), QString(17, u' '), "95", datetime(), {{s("terminfo"), value(s("Paint the hall"))}});
    // prepayments: open 100 | paid, left 31 days | paid, left 32 days: closed | the threshold
    d.reservation("P1", "1001", 2, {{s("pinad1"), value(dec("100"))}, {s("pinad1c"), value(s("EURO"))}});
    d.due("P1", "10", at(-1));
    d.reservation("P2", "1002", 31, {{s("pinad1"), value(dec("100"))}, {s("pinad"), value(dec("100"))}});
    d.due("P2", "10", at(-2));
    d.reservation("P3", "1003", 32, {{s("pinad1"), value(dec("100"))}, {s("pinad"), value(dec("100"))}});
    d.due("P3", "10", at(-3));
    d.reservation("P4", "1004", 0, {{s("pinad1"), value(dec("100"))}, {s("pinad"), value(dec("99"))}});
    d.due("P4", "10", at(-4, 1));
    // received 150 on 100 and 80: the second open 30
    d.reservation("P5", "1005", 0, {{s("pinad1"), value(dec("100"))}, {s("pinad2"), value(dec("80"))},
                                    {s("pinad"), value(dec("150"))}, {s("pinad1c"), value(s("EURO"))},
                                    {s("pinad2c"), value(s("EURO"))}, {s("pinadc"), value(s("EURO"))}});
    d.due("P5", "10", at(-5));
    d.due("P5", "15", at(-5));
    // the third of 100, 80 and 40 when 150 came: the first two leave 30 paid toward it, all 40 open
    d.reservation("P6", "1006", 0, {{s("pinad1"), value(dec("100"))}, {s("pinad2"), value(dec("80"))}, {s("pinad3"), value(dec("40"))},
                                    {s("pinad"), value(dec("150"))}, {s("pinad1c"), value(s("EURO"))}, {s("pinad2c"), value(s("EURO"))},
                                    {s("pinad3c"), value(s("EURO"))}, {s("pinadc"), value(s("EURO"))}});
    d.due("P6", "17", at(-5));
    // credit: open 50 USD | paid, due and left 62 days back: closed | paid, left 10 days back
    d.reservation("C1", "2001", 1, {{s("creditopen"), value(dec("50"))}, {s("creditc"), value(s("USD "))}});
    d.due("C1", "20", at(-6));
    d.reservation("C2", "2002", 62, {{s("creditdue"), value(today.add_days(-62))}});
    d.due("C2", "20", at(-62));
    d.reservation("C3", "2003", 10, {{s("creditdue"), value(today.add_days(-62))}});
    d.due("C3", "20", at(-63));
    // waiting list: left today: closed | 3 beds with 2 free on a night | 1 bed | 15 nights untested
    d.reservation("W1", "3001", 0, {{s("st_wait"), value(s("Y"))}});
    d.due("W1", "30", at(-7));
    for (const char* w : {"W2", "W3", "W4"}) {
        d.reservation(w, "3002", -20, {{s("st_wait"), value(s("Y"))}, {s("guest_r"), value(house_fixture::guest_no(9))}});
        d.due(w, "30", at(-8));
    }
    // the test takes each reservation's first path, stored before or after its second one
    d.h.path(ident("W3"), 2, today.add_days(12), 2, 9);
    d.h.path(ident("W2"), 1, today.add_days(10), 2, 3);
    d.h.path(ident("W2"), 2, today.add_days(12), 2, 1);
    d.h.path(ident("W3"), 1, today.add_days(10), 2, 1);
    d.h.path(ident("W4"), 1, today.add_days(10), 15, 9);
    house_fixture::stay b;
    b.ident = ident("B1");
    b.beds = dec("1");
    b.number = 1;
    d.h.days(b, today.add_days(11), 1);
    // a closed row, a row of a reservation that is gone, rows due now, a minute later and after
    d.due("X1", "95", at(-9), {{s("closed"), value(true)}});
    d.due("G1", "10", at(-9));
    d.due("N1", "95", at(0));
    d.due("N2", "95", at(0, 1));
    d.due("N3", "95", at(1));

    due_dates::context c = d.ctx();
    c.euroround = dec("1");
    const auto r = d.fill(c);
    QCOMPARE(desk::listed(r), (QStringList{s(":95"), s("W3:30"), s("W4:30"), s("C1:20=50 USD"), s("P5:15=30 EURO"),
                                           s("P6:17=40 EURO"), s("P1:10=100 EURO"), s("N1:95")}));
    // the empty date first, then due order; the manual row's type name is its info text
    QCOMPARE(r.rows[0].datetyped.trimmed(), s("Paint the hall"));
    QCOMPARE(r.rows[0].text, QString());
    QCOMPARE(r.rows[6].text, s("Guest P1/1001"));
    QCOMPARE(r.rows[6].datetyped.trimmed(), s("Deposit 1"));
    // closed rows are not in the order, and reading stopped at the first row due later (N2):
    // N3 was never read
    QCOMPARE(r.read, 18LL);
    QVERIFY(d.closed("P3", "10"));
    QVERIFY(!d.closed("P2", "10"));
    QVERIFY(!d.closed("P4", "10"));
    QVERIFY(d.closed("C2", "20"));
    QVERIFY(!d.closed("C3", "20"));
    QVERIFY(d.closed("W1", "30"));
    QVERIFY(!d.closed("G1", "10"));   // no reservation to lock: left as it is
    QCOMPARE(r.closed, 3);
    // the closed rows are gone at the next fill, the rest is the same
    const auto again = d.fill(c);
    QCOMPARE(desk::listed(again), desk::listed(r));
    QCOMPARE(again.closed, 0);
}

// The house flag, the user's house list and reach, and automatic mode.
void test_due_dates::reach_and_mode()
{
    desk d;
    d.due(s("001001"), ident("A"), "95", at(-1));
    d.due(s("001001"), ident("B"), "95", at(-1), {{s("autoctrl"), value(false)}});
    d.due(s("001002"), ident("C"), "95", at(-1));   // the house keeps no due dates
    d.due(s("001003"), ident("D"), "95", at(-1));
    d.due(s("001009"), ident("E"), "95", at(-1));   // no such house
    struct reach {
        const char* name;
        std::function<void(due_dates::context&)> set;
        QStringList expected;
    };
    const std::vector<reach> cases = {
        {"everything", [](due_dates::context&) {}, {s("A:95"), s("B:95"), s("D:95")}},
        {"automatic mode", [](due_dates::context& c) { c.automode = true; }, {s("A:95"), s("D:95")}},
        {"house list", [](due_dates::context& c) { c.limitfirm = s("001003,001002"); }, {s("D:95")}},
        {"own house only", [](due_dates::context& c) { c.r_firm = true; c.user_house = framework::house_key(s("001"), s("003")); }, {s("D:95")}},
        {"default house", [](due_dates::context& c) { c.r_firm = true; }, {s("A:95"), s("B:95")}},
    };
    for (const reach& r : cases) {
        due_dates::context c = d.ctx();
        r.set(c);
        QCOMPARE(desk::listed(d.fill(c)), r.expected);
    }
}

// The user's filter: true, false, by user, by level, failing; one log line per fill.
void test_due_dates::user_filter()
{
    struct filt {
        const char* code;
        const char* text;
        QStringList expected;
        int failures;
    };
    const std::vector<filt> cases = {
        {"", ".T.", {s(":95"), s("F1:95"), s("F2:95")}, 0},
        {"", ".F.", {}, 0},
        {"", "ALLTRIM(s_reser.match1) == \"Keep\" OR EMPTY(ident)", {s(":95"), s("F1:95")}, 0},
        {"10", "s_firm.descript = \"Sea\" AND datetype = \"95\" AND !EMPTY(s_dates.ident)", {s("F1:95"), s("F2:95")}, 0},
        {"clerk", "1/VAL(s_reser.reg) > 0", {s("F1:95"), s("F2:95")}, 1},   // fails on the row without reservation
        {"clerk", "nosuch.field = 1", {}, 3},
        {"clerk", "((", {}, 3},
    };
    QStringList log;
    framework::run_log::set_sink([&](const QString&, const QString& text) { log << text; });
    for (const filt& f : cases) {
        desk d;
        d.reservation("F1", "4001", 0, {{s("match1"), value(s("Keep"))}});
        d.reservation("F2", "4002", 0, {{s("match1"), value(s("Drop"))}});
        d.due("F1", "95", at(-1));
        d.due("F2", "95", at(-1));
        d.due(s("001001"), QString(17, u' '), "95", at(-1));
        d.h.code(s("user"), s(f.code), s(f.text));
        log.clear();
        const auto r = d.fill(d.ctx());
        QCOMPARE(desk::listed(r), f.expected);
        QCOMPARE(r.filter_failures, f.failures);
        QCOMPARE(log.size(), f.failures > 0 ? 1 : 0);
    }
    framework::run_log::set_sink({});

    // The filter reads the globals of the context's state, not the program's.
    desk d;
    d.reservation("F1", "4001", 0, {});
    d.due("F1", "95", at(-1));
    d.h.code(s("user"), s("clerk"), s("ALLTRIM(g_user) == \"clerk\""));
    framework::globals own;
    own.user.g_user = s("clerk     ");
    framework::g().user.g_user = s("somebody  ");
    due_dates::context c = d.ctx();
    c.state = &own;
    const auto r = d.fill(c);
    framework::g().user.g_user.clear();
    QCOMPARE(desk::listed(r), QStringList{s("F1:95")});
    QCOMPARE(r.filter_failures, 0);
}

// With the cash program: the received amount and the credit are its balances; a failed query
// shows the amount unknown and closes nothing.
void test_due_dates::cash_program_balances()
{
    desk d;
    d.h.raw_sql(s("hqvar"), s("UPDATE s_firm SET nelvpos_st = '1', account_p = '1800', account_c = '1400' WHERE firm = '001'"));
    d.reservation("K1", "5001", 40, {{s("pinad1"), value(dec("100"))}, {s("pinad1c"), value(s("EURO"))}, {s("pinad"), value(dec("100"))}});
    d.due("K1", "10", at(-1));
    d.reservation("K2", "5002", 70, {{s("creditopen"), value(dec("0"))}, {s("creditdue"), value(today.add_days(-70))}});
    d.due("K2", "20", at(-2));
    auto cash = std::make_shared<fake_cash>();
    engines::prices::set_cash_program(cash);
    QString problem;
    QVERIFY2(framework::device_secrets::write(d.h.root(), s("cash.constant"), s("0123456789"), problem), qPrintable(problem));
    due_dates::context c = d.ctx();
    c.cash_link = true;
    // the program has 40.00 received and 25.50 open on credit (the head says paid)
    cash->cents = 4000;
    QCOMPARE(desk::listed(d.fill(c)), (QStringList{s("K2:20=40 EURO"), s("K1:10=60 EURO")}));
    // it fails: both listed as unknown, neither closed although the head says settled and old
    cash->fail = true;
    const auto r = d.fill(c);
    QCOMPARE(desk::listed(r), (QStringList{s("K2:20=?"), s("K1:10=?")}));
    QCOMPARE(r.rows[0].openac, s("    "));
    QVERIFY(!d.closed("K1", "10"));
    QVERIFY(!d.closed("K2", "20"));
    // without the link the head's amounts: both settled and old, so closed
    c.cash_link = false;
    QVERIFY(desk::listed(d.fill(c)).isEmpty());
    QVERIFY(d.closed("K1", "10"));
    QVERIFY(d.closed("K2", "20"));
    engines::prices::set_cash_program(nullptr);
}

// Edits of a listed row: written at once; with the reservation or the row locked at a second
// desk nothing is written and the stored value comes back; gone rows and other types' closed box.
void test_due_dates::row_edits()
{
    desk d;
    d.reservation("E1", "6001", 0);
    d.due("E1", "95", at(-1), {{s("terminfo"), value(s("call back"))}});
    d.due("E1", "10", at(-1));
    due_dates e(d.h.session(), d.h.config(s("a_dates")));
    auto r = e.fill(d.ctx());
    QCOMPARE(r.rows.size(), size_t(1));
    due_dates::row manual = r.rows[0];
    auto stored_info = [&] {
        QString out;
        d.h.session().read_rows(s("SELECT terminfo FROM s_dates WHERE ident = ? AND datetype = '95'"), {value(ident("E1"))},
                                [&](const std::vector<value>& v) {
                                    out = v[0].text().trimmed();
                                    return false;
                                });
        return out;
    };
    QCOMPARE(e.set_terminfo(manual, s("called")), due_dates::outcome::written);
    QCOMPARE(stored_info(), s("called"));
    QCOMPARE(manual.terminfo.trimmed(), s("called"));

    // a second desk holds the reservation, then only the due row
    db::session other(d.h.installation());
    db::cursor& head = other.open(s("s_reser"), s("x_reser"));
    head.set_order(s("lkey"));
    QVERIFY(head.seek(d.h.org() + d.h.firm() + ident("E1"), db::seek_mode::exact));
    QVERIFY(head.lock());
    QCOMPARE(e.set_terminfo(manual, s("lost")), due_dates::outcome::refused);
    QCOMPARE(manual.terminfo.trimmed(), s("called"));   // the stored value to show again
    QCOMPARE(e.set_autoctrl(manual, false), due_dates::outcome::refused);
    QVERIFY(manual.autoctrl);
    head.unlock();
    db::cursor& row_c = other.open(s("s_dates"), s("x_dates"));
    row_c.set_order(s("lkey"));
    QVERIFY(row_c.seek_fields(due_dates::lkey_of(manual), db::seek_mode::exact));
    QVERIFY(row_c.lock());
    QCOMPARE(e.set_closed(manual, true), due_dates::outcome::refused);
    QVERIFY(!manual.closed);
    QVERIFY(!d.closed("E1", "95"));
    row_c.unlock();
    // free again: the box closes the stored row; on a prepayment row it stays unticked
    QCOMPARE(e.set_closed(manual, true), due_dates::outcome::written);
    QVERIFY(d.closed("E1", "95"));
    due_dates::row prepay = manual;
    prepay.datetype = s("10");
    QCOMPARE(e.set_closed(prepay, true), due_dates::outcome::not_allowed);
    QVERIFY(!prepay.closed);
    QVERIFY(!d.closed("E1", "10"));
    // a row removed since the fill
    d.h.raw_sql(s("hqvar"), s("DELETE FROM s_dates WHERE datetype = '95'"));
    QCOMPARE(e.set_terminfo(manual, s("gone")), due_dates::outcome::missing);
}

// A write the store refuses: the edit answers the store's error and shows the stored value
// again; a reminder whose reservation date the store refuses leaves its due row as stored
// too; once the store takes them both are written.
void test_due_dates::store_refusals()
{
    desk d;
    d.reservation("E1", "6001", 0);
    d.due("E1", "95", at(-1), {{s("terminfo"), value(s("call back"))}});
    d.due("E1", "10", at(-1));
    due_dates e(d.h.session(), d.h.config(s("a_dates")));
    auto r = e.fill(d.ctx());
    QCOMPARE(r.rows.size(), size_t(1));
    due_dates::row manual = r.rows[0];
    due_dates::row prepay = manual;  // the prepayment row of the same reservation
    prepay.datetype = s("10");
    const auto stored_value = [&](const char* sql) {
        value out;
        d.h.session().read_rows(s(sql), {value(ident("E1"))}, [&](const std::vector<value>& v) {
            out = v[0];
            return false;
        });
        return out;
    };
    const auto stored = [&](const char* sql) { return stored_value(sql).is_text() ? stored_value(sql).text().trimmed() : QString(); };
    const auto reservation_day = [&] { return stored_value("SELECT pinad1d FROM s_reser WHERE ident = ?").day(); };

    d.h.refuse(s("s_dates"), s("UPDATE"), s("1 = 1"));
    const due_dates::write_result edit = e.set_terminfo(manual, s("lost"));
    QCOMPARE(edit, due_dates::outcome::store_failed);
    QVERIFY(edit.failure.store_failed());
    QCOMPARE(manual.terminfo.trimmed(), s("call back"));
    QCOMPARE(stored("SELECT terminfo FROM s_dates WHERE ident = ? AND datetype = '95'"), s("call back"));
    d.h.lift_refusal(s("s_dates"));

    const datetime moved = datetime::from_parts(today.add_days(7), 10);
    const auto level = [](const QString&) { return s("1"); };
    const date before = reservation_day();
    d.h.refuse(s("s_reser"), s("UPDATE"), s("1 = 1"));
    const due_dates::write_result refused = e.remind(prepay, today, moved, level, s("clerk"), now);
    QCOMPARE(refused, due_dates::outcome::store_failed);
    QVERIFY(refused.failure.store_failed());
    QVERIFY(prepay.remindl.trimmed().isEmpty());
    QCOMPARE(stored("SELECT remindl FROM s_dates WHERE ident = ? AND datetype = '10'"), QString());
    QCOMPARE(reservation_day(), before);
    d.h.lift_refusal(s("s_reser"));

    QCOMPARE(e.remind(prepay, today, moved, level, s("clerk"), now), due_dates::outcome::written);
    QCOMPARE(prepay.remindl, s("1"));
    QCOMPARE(stored("SELECT remindl FROM s_dates WHERE ident = ? AND datetype = '10'"), s("1"));
    QCOMPARE(reservation_day(), today.add_days(7));
    QCOMPARE(e.set_terminfo(manual, s("called")), due_dates::outcome::written);
    QCOMPARE(stored("SELECT terminfo FROM s_dates WHERE ident = ? AND datetype = '95'"), s("called"));
}

// The marked day of a date: the period that starts on it, else the latest that started before
// and has not ended; a later overlapping period ends the earlier one's marks.
void test_due_dates::marked_days()
{
    desk d;
    auto period = [&](date from, date to, const char* type, const char* text) {
        d.h.insert(s("s_days"), {{s("dday"), value(from)}, {s("ddayto"), value(to)}, {s("daytype"), value(s(type))},
                                 {s("daytext"), value(s(text))}});
    };
    period(ymd(2031, 1, 1), ymd(2031, 1, 31), "H", "High season");
    period(ymd(2031, 1, 10), ymd(2031, 1, 12), "F", "Fair");
    period(ymd(2031, 2, 5), date(), "M", "Market");
    d.h.house_of(s("001"), s("004"));
    d.h.insert(s("s_days"), {{s("firm"), value(s("004"))}, {s("dday"), value(ymd(2031, 1, 15))}, {s("ddayto"), value(ymd(2031, 1, 15))},
                             {s("daytype"), value(s("X"))}});
    // a second period of one first day (the form refuses it; another writer may not): the
    // first stored counts, for every reader
    d.h.insert(s("s_days"), {{s("firm"), value(s("004"))}, {s("dday"), value(ymd(2031, 1, 15))}, {s("ddayto"), value(ymd(2031, 1, 20))},
                             {s("daytype"), value(s("Z"))}});
    struct day_case {
        date day;
        const char* type;
        const char* text;
    };
    const std::vector<day_case> cases = {
        {ymd(2030, 12, 31), "", ""},      {ymd(2031, 1, 1), "H", "High season"}, {ymd(2031, 1, 5), "H", "High season"},
        {ymd(2031, 1, 10), "F", "Fair"},  {ymd(2031, 1, 11), "F", "Fair"},       {ymd(2031, 1, 12), "F", "Fair"},
        {ymd(2031, 1, 13), "", ""},       {ymd(2031, 1, 15), "", ""},            {ymd(2031, 2, 5), "M", "Market"},
        {ymd(2031, 2, 6), "", ""},        {date(), "", ""},
    };
    engines::common::dated_values::memo memo(d.h.session());
    for (const day_case& c : cases) {
        const QString day = xbase::dtos(c.day);
        QCOMPARE(engines::common::dated_values::marked_day(d.h.session(), framework::house_key(d.h.org(), d.h.firm()), c.day) + u'@' + day, s(c.type) + u'@' + day);
        QCOMPARE(memo.marked_day(framework::house_key(d.h.org(), d.h.firm()), c.day) + u'@' + day, s(c.type) + u'@' + day);
        const auto m = memo.mark_of(framework::house_key(d.h.org(), d.h.firm()), c.day);
        QCOMPARE(m ? m->text : QString(), s(c.text));
    }
    QCOMPARE(engines::common::dated_values::marked_day(d.h.session(), framework::house_key(s("001"), s("004")), ymd(2031, 1, 15)), s("X"));
    // the memo's own rows asked backwards and out of turn, another house between: the same marks
    engines::common::dated_values::memo held(d.h.session());
    for (const std::vector<size_t>& turn : {std::vector<size_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, std::vector<size_t>{5, 0, 8, 3, 3, 9, 1, 6, 2, 7, 4}}) {
        for (size_t i : turn) {
            const day_case& c = cases[i];
            const auto* m = held.mark_at(framework::house_key(d.h.org(), d.h.firm()), c.day);
            QCOMPARE((m ? m->type + u'/' + m->text : QString(u'/')) + u'@' + xbase::dtos(c.day), s(c.type) + u'/' + s(c.text) + u'@' + xbase::dtos(c.day));
            const auto* other = held.mark_at(framework::house_key(s("001"), s("004")), ymd(2031, 1, 15));
            QVERIFY(other && other->type == s("X"));
        }
    }
    // the second house asked reads the org's other houses at once: a house without rows, a
    // house of another org and the first house asked keep their own marks
    d.h.insert(s("s_days"), {{s("org"), value(s("002"))}, {s("firm"), value(d.h.firm())}, {s("dday"), value(ymd(2031, 1, 13))},
                             {s("ddayto"), value(ymd(2031, 1, 20))}, {s("daytype"), value(s("Y"))}});
    engines::common::dated_values::memo batch(d.h.session());
    QVERIFY(batch.mark_at(framework::house_key(s("001"), s("004")), ymd(2031, 1, 15)));
    for (const day_case& c : cases) {
        const auto* m = batch.mark_at(framework::house_key(d.h.org(), d.h.firm()), c.day);
        QCOMPARE((m ? m->type + u'/' + m->text : QString(u'/')) + u'@' + xbase::dtos(c.day), s(c.type) + u'/' + s(c.text) + u'@' + xbase::dtos(c.day));
        QVERIFY(!batch.mark_at(framework::house_key(s("001"), s("009")), c.day));
        QVERIFY(!batch.mark_at(framework::house_key(s("001"), s("004")), c.day) == (c.day != ymd(2031, 1, 15)));
    }
    QCOMPARE(batch.marked_day(framework::house_key(s("002"), d.h.firm()), ymd(2031, 1, 14)), s("Y"));
    QCOMPARE(batch.marked_day(framework::house_key(d.h.org(), d.h.firm()), ymd(2031, 1, 14)), QString());
    // a batch walking day after day across every start and end, forwards and back, with the
    // strings of one house kept and made anew: each day as the rule answers it alone
    engines::common::dated_values::memo walk(d.h.session());
    const QString org = d.h.org(), firm = d.h.firm();
    QStringList wrong;
    for (int step : {1, -1})
        for (date day = step > 0 ? ymd(2030, 12, 28) : ymd(2031, 2, 9); day >= ymd(2030, 12, 28) && day <= ymd(2031, 2, 9);
             day = day.add_days(step))
            for (const auto& [o, f] : {std::pair{org, firm}, std::pair{QString(org.constData(), org.size()), QString(firm.constData(), firm.size())}, std::pair{org, s("004")}}) {
                const auto* m = walk.mark_at(framework::house_key(o, f), day);
                const auto alone = engines::common::dated_values::mark_of(d.h.session(), framework::house_key(o, f), day);
                if (bool(m) != bool(alone) || (m && (m->type != alone->type || m->text != alone->text || m->from != alone->from)))
                    wrong << f + u'@' + xbase::dtos(day);
            }
    QCOMPARE(wrong, QStringList());
}

QTEST_GUILESS_MAIN(test_due_dates)
#include "test_due_dates.moc"
