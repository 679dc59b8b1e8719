// The store's per-night totals of the reservation days: kept by the database's triggers
// whoever writes the rows (a cursor's save, SQL of other code), found wrong by the check,
// made again by the rebuild and at the next start.
#include <QtTest>

#include <functional>


#include "data/schema_loader.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/night_totals.h"
#include "platform/db/schema.h"
#include "platform/db/table_def.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;

namespace {

const date night1 = ymd(2030, 6, 10);

// Stored beds are thousandths; the expectations write them in tenths.
constexpr long long tenth = 100;

// "night:bg/be/pg/pe/rt1g" for every stored night of the house from night1 on.
QString sums(house_fixture& h, int nights = 5)
{
    QStringList out;
    db::night_totals::read(h.session(), h.org(), h.firm(), night1, night1.add_days(nights - 1), 15,
                           [&](const db::night_totals::night& n) {
                               if (n.beds_g || n.beds_e || n.persons_g || n.persons_e || n.rt_g[0] || n.rt_e[0])
                                   out << QStringLiteral("%1:%2/%3/%4/%5/%6/%7")
                                              .arg(n.regdate - night1)
                                              .arg(n.beds_g / tenth).arg(n.beds_e / tenth).arg(n.persons_g).arg(n.persons_e)
                                              .arg(n.rt_g[0]).arg(n.rt_e[0]);
                           });
    return out.join(u' ');
}

house_fixture::stay stay_of(const char* ident, const char* beds, const QString& quota = QStringLiteral("1"),
                            const QString& reduce_q = QStringLiteral("Y"))
{
    house_fixture::stay s;
    s.ident = QString::fromLatin1(ident);
    s.guest_r = house_fixture::guest_no(7);
    s.quota = quota;
    s.reduce_q = reduce_q;
    s.beds = dec(beds);
    s.number = s.beds.round(0).to_int();
    s.rt = {{1, dec("1.5")}};
    return s;
}

}  // namespace

class test_night_totals : public QObject {
    Q_OBJECT

private slots:
    void follow_saves_and_sql();
    void check_and_rebuild();
    void one_save_of_many_new_rows();
    void many_new_rows_over_far_nights();
    void writes_after_a_save_of_many_rows();
    void beds_of_an_older_file_brought_up();
};

void test_night_totals::follow_saves_and_sql()
{
    house_fixture h;
    db::session& s = h.session();
    // Saved through cursors: a booking of two nights, an extra booking, an allotment (not
    // in the sums) and another house's booking (not in this house's sums).
    h.days(stay_of("R1", "2"), night1, 2);
    h.days(stay_of("R2", "1.5", QStringLiteral("1"), QStringLiteral("N")), night1, 1);
    h.days(stay_of("A1", "10", QStringLiteral("0")), night1, 3);
    h.insert(QStringLiteral("s_reser_d"), {{QStringLiteral("org"), QStringLiteral("002")},
                                           {QStringLiteral("ident"), house_fixture::ident(QStringLiteral("X1"))},
                                           {QStringLiteral("regdate"), xbase::value(night1)},
                                           {QStringLiteral("beds"), dec("4")}});
    QCOMPARE(sums(h), QStringLiteral("0:20/15/2/2/1500/1500 1:20/0/2/0/1500/0"));
    QCOMPARE(db::night_totals::check(s), 0LL);

    // Changed by SQL: each moved column moves the sums, the deleted mark takes a row out,
    // a booking turned allotment leaves them.
    struct step { const char* sql; const char* expect; };
    const step steps[] = {
        {"UPDATE s_reser_d SET beds = 3 WHERE ident = 'R1' AND regdate = ?", "0:30/15/2/2/1500/1500 1:20/0/2/0/1500/0"},
        {"UPDATE s_reser_d SET regdate = ? WHERE ident = 'R1' AND regdate = ?", "0:0/15/0/2/0/1500 1:20/0/2/0/1500/0 2:30/0/2/0/1500/0"},
        {"UPDATE s_reser_d SET reduce_q = 'Y' WHERE ident = 'R2' AND regdate = ?", "0:15/0/2/0/1500/0 1:20/0/2/0/1500/0 2:30/0/2/0/1500/0"},
        {"UPDATE s_reser_d SET quota = '0' WHERE ident = 'R2' AND regdate = ?", "1:20/0/2/0/1500/0 2:30/0/2/0/1500/0"},
        {"UPDATE s_reser_d SET quota = '1', rt1 = 2 WHERE ident = 'A1' AND regdate = ?", "0:100/0/10/0/2000/0 1:20/0/2/0/1500/0 2:30/0/2/0/1500/0"},
        {"DELETE FROM s_reser_d WHERE ident = 'A1' AND regdate = ?", "1:20/0/2/0/1500/0 2:30/0/2/0/1500/0"},
    };
    for (const step& st : steps) {
        std::vector<xbase::value> params{xbase::value(night1)};
        if (QByteArray(st.sql).contains("regdate = ? WHERE"))
            params.insert(params.begin(), xbase::value(night1.add_days(2)));
        s.execute(QString::fromLatin1(st.sql), params);
        QCOMPARE(sums(h), QString::fromLatin1(st.expect));
        QCOMPARE(db::night_totals::check(s), 0LL);
    }

    // A cursor's edits count once saved, and a rolled-back save leaves the sums as they were.
    h.open_cursors();
    db::cursor& d = s.at(QStringLiteral("s_reser_d"));
    QVERIFY(d.seek(h.org() + h.firm() + house_fixture::ident(QStringLiteral("R1"))));
    d.replace(QStringLiteral("beds"), dec("5"));
    s.begin();
    s.save({&d});
    s.rollback();
    QCOMPARE(sums(h), QStringLiteral("1:20/0/2/0/1500/0 2:30/0/2/0/1500/0"));
    s.save({&d});
    QCOMPARE(sums(h), QStringLiteral("1:50/0/2/0/1500/0 2:30/0/2/0/1500/0"));
    QCOMPARE(db::night_totals::check(s), 0LL);
}

void test_night_totals::check_and_rebuild()
{
    house_fixture h;
    h.days(stay_of("R1", "2"), night1, 3);
    const QString good = sums(h);
    // A night made wrong and a night gone are both found.
    // Written into the stored totals past the triggers, as a program without them would.
    h.raw_sql(QStringLiteral("hqvar"), QStringLiteral("UPDATE _hq_nights SET bg = bg + 10 WHERE regdate = (SELECT MIN(regdate) FROM _hq_nights);"
                                                      "DELETE FROM _hq_nights WHERE regdate = (SELECT MAX(regdate) FROM _hq_nights)"));
    QCOMPARE(db::night_totals::check(h.session()), 2LL);
    db::night_totals::rebuild(h.session());
    QCOMPARE(db::night_totals::check(h.session()), 0LL);
    QCOMPARE(sums(h), good);

    // Found at the next start: rebuilt, and said so in the update's report.
    h.raw_sql(QStringLiteral("hqvar"), QStringLiteral("UPDATE _hq_nights SET g1 = 0"));
    db::installation again(h.root(), house_fixture::schema());
    const db::update_report r = again.create_or_update();
    QCOMPARE(r.rebuilt_totals, QStringList{QStringLiteral("hqvar._hq_nights")});
    QCOMPARE(db::night_totals::check(h.session()), 0LL);
    // A start on sound totals changes nothing.
    QVERIFY(!db::installation(h.root(), house_fixture::schema()).create_or_update().changed());
}

// A save of new day rows sums them itself and writes each night once, the triggers standing
// aside for those rows only: allotment rows among them, SQL of the same session and inserts
// on another connection still go through the triggers.
void test_night_totals::one_save_of_many_new_rows()
{
    house_fixture h;
    db::session& s = h.session();
    // Guest 7 holds an allotment on nights 0 and 1 (saved before, by the triggers).
    h.days(stay_of("A1", "10", QStringLiteral("0")), night1, 2);

    house_fixture::stay r1 = stay_of("R1", "2"), r2 = stay_of("R2", "1.5", QStringLiteral("1"), QStringLiteral("N"));
    house_fixture::stay r3 = stay_of("R3", "1"), a2 = stay_of("A2", "5", QStringLiteral("0")), r4 = stay_of("R4", "3");
    r3.guest_r = a2.guest_r = r4.guest_r = house_fixture::guest_no(8);
    // In saving order: bookings of the holder's guest, an extra booking, bookings of guest 8
    // before and after guest 8's first allotment rows (its holder nights sum the rows before).
    const std::vector<std::pair<house_fixture::stay, int>> rows{{r1, 0}, {r1, 1}, {r1, 2}, {r2, 0}, {r3, 0},
                                                                 {r3, 1}, {a2, 0}, {a2, 1}, {r4, 0}};
    db::cursor& d = s.open(QStringLiteral("s_reser_d"), QStringLiteral("bulk"));
    auto append = [&](const house_fixture::stay& st, int night) {
        d.append();
        for (const auto& [field, value] : h.day_row(st, night1.add_days(night)))
            d.replace(field, value);
    };
    for (const auto& [st, night] : rows)
        append(st, night);
    // Enough rows for the save to sum them: another house's bookings, not in this house's sums.
    auto other_house = [&](const char* ident, int count) {
        house_fixture::stay other = stay_of(ident, "1");
        for (int k = 0; k < count; ++k) {
            append(other, k % 4);
            d.replace(QStringLiteral("org"), QStringLiteral("002"));
        }
    };
    other_house("H1", 40);
    s.save({&d});
    QCOMPARE(sums(h), QStringLiteral("0:60/15/6/2/4500/1500 1:30/0/3/0/3000/0 2:20/0/2/0/1500/0"));
    QCOMPARE(db::night_totals::check(s), 0LL);
    QStringList held;
    db::night_totals::holders(s, h.org(), h.firm(), night1, night1.add_days(2), ymd(2030, 1, 1), 0, 15,
                              [&](const db::night_totals::holder& x) {
                                  held << QStringLiteral("%1:%2:%3/%4").arg(x.regdate - night1).arg(x.guest_r.trimmed())
                                              .arg(x.allot_beds / tenth).arg(x.booked_beds / tenth);
                              });
    QCOMPARE(held.join(u' '), QStringLiteral("0:7:100/20 0:8:50/40 1:7:100/20 1:8:50/10"));

    // A rolled-back save leaves the totals as they were, and the triggers in place (the
    // session's own SQL below moves them).
    house_fixture::stay r5 = stay_of("R5", "1");
    s.begin();
    append(r5, 2);
    append(r5, 3);
    other_house("H2", 40);
    s.save({&d});
    s.rollback();
    d.revert_all();
    QCOMPARE(sums(h), QStringLiteral("0:60/15/6/2/4500/1500 1:30/0/3/0/3000/0 2:20/0/2/0/1500/0"));

    // Inserts past the layer's save move the totals: SQL of the session, and raw SQL on a
    // connection of its own (a booking of guest 7 on a holder night among them).
    s.execute(QStringLiteral("INSERT INTO s_reser_d (org, firm, ident, position, regdate, guest_r, quota, reduce_q, beds, number, rt1)"
                             " VALUES (?, ?, ?, 1, ?, ?, '1', 'Y', ?, 2, ?)"),
              {xbase::value(h.org()), xbase::value(h.firm()), xbase::value(house_fixture::ident(QStringLiteral("Q1"))),
               xbase::value(night1.add_days(3)), xbase::value(house_fixture::guest_no(9)), xbase::value(dec("2")),
               xbase::value(dec("1"))});
    h.raw_sql(QStringLiteral("hqvar"),
              QStringLiteral("INSERT INTO s_reser_d (_recno, org, firm, ident, position, regdate, guest_r, quota, reduce_q, beds, number, rt1)"
                             " VALUES (900001, '%1', '%2', 'RAW1', 1, %3, '%4', '1', 'Y', 4000, 4, 2000)")
                  .arg(h.org(), h.firm())
                  .arg(night1.add_days(1).jdn())
                  .arg(house_fixture::guest_no(7)));
    QCOMPARE(sums(h), QStringLiteral("0:60/15/6/2/4500/1500 1:70/0/7/0/5000/0 2:20/0/2/0/1500/0 3:20/0/2/0/1000/0"));
    QCOMPARE(db::night_totals::check(s), 0LL);
}

void test_night_totals::many_new_rows_over_far_nights()
{
    // One save sums its rows by night: nights below the first row's, and nights decades
    // apart (summed apart from the others), the same night met again on either side.
    house_fixture h;
    db::session& s = h.session();
    db::cursor& d = s.open(QStringLiteral("s_reser_d"), QStringLiteral("bulk"));
    const std::vector<int> offsets{0, 2, -3, 20000, 1, -20000, 20000, -3, 2, 19999, -20000, 4};
    int n = 0;
    for (int round = 0; round < 4; ++round)
        for (int night : offsets) {
            house_fixture::stay st = stay_of(qPrintable(QStringLiteral("F%1").arg(n++)), round % 2 ? "1" : "2");
            d.append();
            for (const auto& [field, value] : h.day_row(st, night1.add_days(night)))
                d.replace(field, value);
        }
    s.save({&d});
    QCOMPARE(db::night_totals::check(s), 0LL);
    // Night 0 four times, night 1 four times, night 2 eight times, beds 2 and 1 in turn.
    QCOMPARE(sums(h), QStringLiteral("0:60/0/6/0/6000/0 1:60/0/6/0/6000/0 2:120/0/12/0/12000/0 4:60/0/6/0/6000/0"));
}

// After a save that stood in for the triggers, every later write of day rows moves the totals
// again, whichever way it comes: a statement run before that save and again after it, a
// cursor's change and its deleted mark, a write of another table between (which the triggers
// do not watch), a second such save, a rolled-back change.
void test_night_totals::writes_after_a_save_of_many_rows()
{
    house_fixture h;
    db::session& s = h.session();
    db::cursor& d = s.open(QStringLiteral("s_reser_d"), QStringLiteral("bulk"));
    int made = 0;
    const auto many = [&](const char* beds) {
        for (int k = 0; k < 40; ++k) {
            d.append();
            for (const auto& [field, value] : h.day_row(stay_of(qPrintable(QStringLiteral("M%1").arg(made++)), beds), night1.add_days(k % 4)))
                d.replace(field, value);
        }
        s.save({&d});
    };
    const QString more_beds = QStringLiteral("UPDATE s_reser_d SET beds = beds + ? WHERE ident = ?");
    const auto update = [&](const char* ident) {
        s.execute(more_beds, {xbase::value(dec("1")), xbase::value(house_fixture::ident(QString::fromLatin1(ident)))});
    };
    update("M0");  // prepared before any such save: nothing to move yet
    const std::vector<std::pair<const char*, std::function<void()>>> writes{
        {"the save of many rows", [&] { many("1"); }},
        {"a statement prepared before it", [&] { update("M0"); }},
        {"another table's write, then the statement", [&] {
             s.execute(QStringLiteral("UPDATE s_reser SET memo = 'x' WHERE org = ?"), {xbase::value(h.org())});
             update("M1");
         }},
        {"a second save of many rows", [&] { many("2"); }},
        {"a cursor's change", [&] {
             d.go_top();
             d.replace(QStringLiteral("beds"), dec("3"));
             s.save({&d});
         }},
        {"a cursor's deleted mark", [&] {
             d.go_top();
             d.mark_deleted();
             s.save({&d});
         }},
        {"a save of many rows rolled back, then the statement", [&] {
             s.begin();
             many("3");
             s.rollback();
             d.revert_all();
             update("M2");
         }},
    };
    QString before = sums(h);
    for (const auto& [what, write] : writes) {
        write();
        QVERIFY2(db::night_totals::check(s) == 0, what);
        QVERIFY2(sums(h) != before, what);
        before = sums(h);
    }
}

// A file made while the reservation days held beds in tenths: the update brings them to
// thousandths, so they read as before and the totals agree with the rows.
void test_night_totals::beds_of_an_older_file_brought_up()
{
    house_fixture h;
    db::schema older = *house_fixture::schema();
    const db::table_def& now = older.at(QStringLiteral("s_reser_d"));
    db::table_def was(now.name(), now.database());
    for (db::field_def f : now.fields()) {
        if (f.name == u"beds") {
            f.width = 7;
            f.decimals = 1;
        }
        was.add_field(f);
    }
    for (const db::tag_def& g : now.tags())
        was.add_tag(g);
    older.add(was);
    db::installation(h.root(), std::make_shared<db::schema>(older)).create_or_update();
    // 2.5 beds as the older file holds them
    h.raw_sql(QStringLiteral("hqvar"),
              QStringLiteral("INSERT INTO s_reser_d (_recno, org, firm, ident, position, regdate, guest_r, quota, reduce_q, beds, number, rt1)"
                             " VALUES (900002, '%1', '%2', 'OLD1', 1, %3, '%4', '1', 'Y', 25, 2, 1000)")
                  .arg(h.org(), h.firm())
                  .arg(night1.jdn())
                  .arg(house_fixture::guest_no(7)));
    db::installation(h.root(), house_fixture::schema()).create_or_update();
    QCOMPARE(sums(h, 1), QStringLiteral("0:25/0/2/0/1000/0"));
    QCOMPARE(db::night_totals::check(h.session()), 0LL);
    xbase::decimal beds;
    h.session().read_rows(QStringLiteral("SELECT beds FROM s_reser_d"), {}, [&](const std::vector<xbase::value>& r) {
        beds = r[0].number();
        return false;
    });
    QCOMPARE(beds, dec("2.5"));
}

QTEST_GUILESS_MAIN(test_night_totals)
#include "test_night_totals.moc"
