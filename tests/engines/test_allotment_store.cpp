// Allotment save and delete: the day rows and placeholder rows derived from the head and
// the day grid, the period's edges and the template day, the number check, a failed save
// that leaves the buffers as they were, two desks on one allotment, and every availability
// reader before and after a save and a delete.
#include <QtTest>

#include <functional>

#include "engines/allotments/allotment_store.h"
#include "engines/availability/f_freebeds.h"
#include "engines/availability/room_list.h"
#include "engines/availability/room_matrix.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/night_totals.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::allotments::allotment_store;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const QDateTime now0(QDate(2030, 6, 1), QTime(9, 0));
const date today = ymd(2030, 6, 1);
const QString user = s("ANNA      ");
const QString holder = house_fixture::guest_no(7);

QString num(const decimal& d) { return d.normalized().to_qstring(); }

// A house of two rooms of 4 beds (type 1); slot 0 "Beds" counts beds, a quarter room each.
struct desk {
    house_fixture h;
    allotment_store store{h.session(), framework::g()};
    explicit desk(bool rooms = true)
    {
        h.house();
        if (rooms) {
            h.room(s("101"), 4, 1);
            h.room(s("102"), 4, 1);
        }
        h.guest(holder, s("TOUR"));
        h.open_cursors();
        store.open();
    }
    db::cursor& head() { return store.head(); }

    // A new allotment in the buffers: `nights` from `arrival`, the grid loaded.
    void add(const QString& ident, const QString& reg, date arrival, int nights, const QString& store_flag = s("Y"),
             const QString& quota = s("0"))
    {
        db::cursor& q = head();
        q.append();
        const std::vector<std::pair<QString, xbase::value>> f{
            {s("org"), h.org()},       {s("firm"), h.firm()},       {s("ident"), xbase::padr(ident, 17)},
            {s("reg"), reg},           {s("guest_r"), holder},      {s("match1"), s("Sunny Tours")},
            {s("arrival"), arrival},   {s("departure"), arrival.add_days(nights)},
            {s("nights"), nights},     {s("regcode"), s("33")},     {s("quota"), quota},
            {s("store"), store_flag},  {s("user"), user},           {s("wdate"), xbase::datetime::from_qdatetime(now0)},
            {s("qnam_0"), s("Beds")},  {s("qnbo0"), s("*")},        {s("qnb0"), 1},
            {s("qrtype0"), s("1")},    {s("qrto0"), s("/")},        {s("qrt0"), 4}};
        for (const auto& [name, v] : f)
            q.replace(name, v);
        store.load_grid();
    }
    // Counts of slot 0 into the grid, night by night from its first row.
    void counts(const std::vector<int>& c)
    {
        db::cursor& g = store.grid();
        size_t i = 0;
        for (g.go_top(); !g.eof() && i < c.size(); g.skip(), ++i)
            g.replace(s("quota_0"), c[i]);
    }
    bool find(const QString& ident)
    {
        return head().seek(h.org() + h.firm() + xbase::padr(ident, 17), db::seek_mode::exact);
    }

    // The stored rows of a table for the allotment, as "yyyymmdd:field=value ..." lines.
    QString stored(const QString& table, const QString& ident, const QStringList& fields)
    {
        QStringList out;
        h.session().read_rows(QStringLiteral("SELECT regdate, %1 FROM %2 WHERE org = ? AND firm = ? AND ident = ? ORDER BY regdate")
                                  .arg(fields.join(s(", ")), table),
                              {h.org(), h.firm(), xbase::padr(ident, 17)}, [&](const std::vector<xbase::value>& r) {
                                  QStringList line;
                                  line << xbase::dtos(r[0].as_date());
                                  for (size_t k = 1; k < r.size(); ++k) {
                                      const xbase::value& v = r[k];
                                      line << (v.is_numeric() ? num(v.number())
                                               : v.is_datetime() ? (v.as_datetime().empty() ? s("-") : xbase::ttoc1(v.as_datetime()))
                                                                 : (v.is_text() ? v.text().trimmed() : QString()));
                                  }
                                  out << line.join(u' ');
                                  return true;
                              });
        return out.join(u'\n');
    }
    long long count(const QString& sql)
    {
        long long n = 0;
        h.session().read_rows(sql, {h.org(), h.firm()}, [&](const std::vector<xbase::value>& r) {
            n = r[0].number().to_int();
            return false;
        });
        return n;
    }
};

QString stamp(const QDateTime& t) { return xbase::ttoc1(xbase::datetime::from_qdatetime(t)); }

}  // namespace

class test_allotment_store : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        os::clock::set(now0);
    }
    void cleanup() { os::clock::reset(); }

    void identity();
    void type_flags();
    void room_list_format();
    void new_allotment_rows();
    void store_flag_off_keeps_days();
    void period_edges_and_stamps();
    void float_only_keeps_stamp();
    void template_day_on_extension();
    void no_template_for_short_period();
    void duplicate_number();
    void failed_save_leaves_buffers();
    void two_desks_one_allotment();
    void readers_see_save_and_delete_data();
    void readers_see_save_and_delete();
    void hidden_slots_written_back();
    void bulk_change_by_weekday();
};

void test_allotment_store::identity()
{
    const QDateTime t(QDate(2030, 6, 1), QTime(0, 0, 1, 5));
    const QString jdn = QString::number(t.date().toJulianDay());
    QCOMPARE(allotment_store::draw_ident(t, 0.05), u'Q' + jdn.mid(1, 6) + s("    1005") + s(" 5"));
    QCOMPARE(allotment_store::draw_ident(t, 0.42).right(2), s("42"));
    QCOMPARE(allotment_store::draw_ident(t, 0.996).right(2), s("00"));
    QCOMPARE(allotment_store::draw_ident(t, 0.42).size(), 17);
}

void test_allotment_store::type_flags()
{
    const auto f = allotment_store::flags_of(s(" YY12"));
    QCOMPARE(f.store, s("Y"));
    QCOMPARE(f.quota, s("0"));
    QCOMPARE(f.regcode_o, s("12"));
    const auto n = allotment_store::flags_of(s(" N"));
    QCOMPARE(n.store + n.quota, s("N1"));
    const auto missing = allotment_store::flags_of(s(" YY12"), false);
    QCOMPARE(missing.store + missing.quota + missing.regcode_o, s("N1  "));
}

// Lines of 11 characters in the order chosen, CR LF between them and none after the last;
// read up to the first empty line.
void test_allotment_store::room_list_format()
{
    using engines::availability::room_list;
    QCOMPARE(room_list::text({s("105"), s("12"), s("A-ROOM-LONGER")}), s("#105      #\r\n#12       #\r\n#A-ROOM-LO#"));
    QCOMPARE(room_list::text({}), QString());
    QCOMPARE(room_list::rooms(s("#105      #\r\n#12       #\r\n\r\n#9        #")), QStringList({s("105      "), s("12       ")}));
    QCOMPARE(room_list::rooms(QString()), QStringList());
}

// Three nights: three day rows stamped now and three placeholder rows converted from them.
void test_allotment_store::new_allotment_rows()
{
    desk d;
    d.add(s("Q1"), s("A7"), today.add_days(10), 3);
    d.counts({4, 6, 0});
    QVERIFY(d.store.save(user));
    QCOMPARE(d.stored(s("s_quota_d"), s("Q1"), {s("quota_0"), s("user"), s("cdate")}),
             s("20300611 4 ANNA %1\n20300612 6 ANNA %1\n20300613 0 ANNA %1").arg(stamp(now0)));
    QCOMPARE(d.stored(s("s_reser_d"), s("Q1"),
                      {s("position"), s("beds"), s("rt1"), s("reduce_q"), s("reg"), s("match1"), s("guest_r"),
                       s("regcode"), s("quota"), s("user"), s("qdays")}),
             s("20300611 1 4 1 Y A7 Sunny Tours 7 33 0 ANNA 0\n"
               "20300612 1 6 1.5 Y A7 Sunny Tours 7 33 0 ANNA 0\n"
               "20300613 1 0 0 Y A7 Sunny Tours 7 33 0 ANNA 0"));
    QVERIFY(d.find(s("Q1")));
    QCOMPARE(d.head().get(s("guestcode")).text().trimmed(), s("TOUR"));
}

void test_allotment_store::store_flag_off_keeps_days()
{
    desk d;
    d.add(s("Q1"), s("A7"), today.add_days(10), 3, s("N"));
    d.counts({1, 2, 3});
    QVERIFY(d.store.save(user));
    QCOMPARE(d.count(s("SELECT COUNT(*) FROM s_quota_d WHERE org = ? AND firm = ?")), 3);
    QCOMPARE(d.count(s("SELECT COUNT(*) FROM s_reser_d WHERE org = ? AND firm = ?")), 0);
    // Stored, then turned off: the placeholder rows go, the day rows stay.
    d.head().replace(s("store"), s("Y"));
    QVERIFY(d.store.save(user));
    QCOMPARE(d.count(s("SELECT COUNT(*) FROM s_reser_d WHERE org = ? AND firm = ?")), 3);
    d.head().replace(s("store"), s("N"));
    QVERIFY(d.store.save(user));
    QCOMPARE(d.count(s("SELECT COUNT(*) FROM s_reser_d WHERE org = ? AND firm = ?")), 0);
    QCOMPARE(d.count(s("SELECT COUNT(*) FROM s_quota_d WHERE org = ? AND firm = ?")), 3);
}

// Nights that leave the period: older than 30 days deleted, the others cleared and stamped
// again at every save; nights inside it keep their stamp while their counts stay.
void test_allotment_store::period_edges_and_stamps()
{
    desk d;
    const date arrival = today.add_days(-32);
    d.add(s("Q1"), {}, arrival, 35);  // to today + 2
    std::vector<int> c(35, 2);
    d.counts(c);
    QVERIFY(d.store.save(user));
    QCOMPARE(d.count(s("SELECT COUNT(*) FROM s_reser_d WHERE org = ? AND firm = ?")), 35);

    const QDateTime later = now0.addSecs(3600);
    os::clock::set(later);
    // Three nights off the start (today - 32, - 31, - 30), three off the end.
    d.head().replace(s("arrival"), today.add_days(-29));
    d.head().replace(s("departure"), today);
    d.head().replace(s("nights"), 29);
    QVERIFY(d.store.save(user));
    const QString rows = d.stored(s("s_quota_d"), s("Q1"), {s("quota_0"), s("cdate")});
    const QStringList lines = rows.split(u'\n');
    QCOMPARE(lines.size(), 29 + 1 + 3);  // -32 and -31 deleted, -30 and the end cleared
    QCOMPARE(lines.first(), s("20300502 0 %1").arg(stamp(later)));
    QCOMPARE(lines[1], s("20300503 2 %1").arg(stamp(now0)));
    QCOMPARE(lines[lines.size() - 4], s("20300531 2 %1").arg(stamp(now0)));
    QCOMPARE(lines[lines.size() - 3], s("20300601 0 %1").arg(stamp(later)));
    QCOMPARE(lines.last(), s("20300603 0 %1").arg(stamp(later)));
    QCOMPARE(d.count(s("SELECT COUNT(*) FROM s_reser_d WHERE org = ? AND firm = ?")), 29);

    // Saved again unchanged: the cleared rows are stamped anew, the period's rows are not.
    const QDateTime again = later.addSecs(60);
    os::clock::set(again);
    QVERIFY(d.store.save(user));
    const QStringList after = d.stored(s("s_quota_d"), s("Q1"), {s("quota_0"), s("cdate")}).split(u'\n');
    QCOMPARE(after.first(), s("20300502 0 %1").arg(stamp(again)));
    QCOMPARE(after[1], s("20300503 2 %1").arg(stamp(now0)));
    QCOMPARE(after.last(), s("20300603 0 %1").arg(stamp(again)));
}

void test_allotment_store::float_only_keeps_stamp()
{
    desk d;
    d.add(s("Q1"), {}, today.add_days(5), 2);
    d.counts({3, 3});
    QVERIFY(d.store.save(s("FIRST     ")));
    os::clock::set(now0.addSecs(600));
    db::cursor& g = d.store.grid();
    g.go_top();
    g.replace(s("float3"), 50);
    g.skip();
    g.replace(s("quota_5"), 1);
    QVERIFY(d.store.save(user));
    QCOMPARE(d.stored(s("s_quota_d"), s("Q1"), {s("quota_0"), s("quota_5"), s("float3"), s("user"), s("cdate")}),
             s("20300606 3 0 50 FIRST %1\n20300607 3 1 0 ANNA %2").arg(stamp(now0), stamp(now0.addSecs(600))));
}

// An extension takes the counts and float settings of the latest floating day 30 to 89
// nights before the old end; the grid's nights keep their own values.
void test_allotment_store::template_day_on_extension()
{
    desk d;
    const date arrival = today.add_days(10);
    d.h.allotment(s("Q1"), {}, holder,
                  {{s("arrival"), arrival}, {s("departure"), arrival.add_days(100)}, {s("nights"), 100},
                   {s("store"), s("Y")}, {s("quota"), s("0")}, {s("qnam_0"), s("Beds")}, {s("qnbo0"), s("*")},
                   {s("qnb0"), 1}});
    for (int n = 0; n < 100; ++n) {
        fixtures::row r{{s("ident"), house_fixture::ident(s("Q1"))}, {s("regdate"), arrival.add_days(n)},
                        {s("quota_0"), n == 60 ? 9 : 1}};
        if (n == 60 || n == 5)  // 40 and 95 nights before the old end
            r.insert(r.end(), {{s("float0"), 20}, {s("floatmax0"), n}});
        if (n == 80)            // within the last month: not a template
            r.emplace_back(s("float0"), 30);
        d.h.insert(s("s_quota_d"), r);
    }
    QVERIFY(d.find(s("Q1")));
    d.store.load_grid();
    QVERIFY(d.head().lock());
    d.head().replace(s("departure"), arrival.add_days(110));
    d.head().replace(s("nights"), 110);
    QVERIFY(d.store.save(user));
    const QStringList rows =
        d.stored(s("s_quota_d"), s("Q1"), {s("quota_0"), s("float0"), s("floatmax0")}).split(u'\n');
    QCOMPARE(rows.size(), 110);
    QCOMPARE(rows[100].section(u' ', 1), s("9 20 60"));
    QCOMPARE(rows[109].section(u' ', 1), s("9 20 60"));
    QCOMPARE(rows[99].section(u' ', 1), s("1 0 0"));
    QCOMPARE(d.count(s("SELECT COUNT(*) FROM s_reser_d WHERE org = ? AND firm = ?")), 110);
}

void test_allotment_store::no_template_for_short_period()
{
    desk d;
    const date arrival = today.add_days(10);
    d.h.allotment(s("Q1"), {}, holder,
                  {{s("arrival"), arrival}, {s("departure"), arrival.add_days(20)}, {s("nights"), 20}});
    for (int n = 0; n < 20; ++n)
        d.h.insert(s("s_quota_d"), {{s("ident"), house_fixture::ident(s("Q1"))}, {s("regdate"), arrival.add_days(n)},
                                    {s("quota_0"), 4}, {s("float0"), 10}});
    QVERIFY(d.find(s("Q1")));
    d.store.load_grid();
    d.head().replace(s("departure"), arrival.add_days(22));
    d.head().replace(s("nights"), 22);
    QVERIFY(d.store.save(user));
    const QStringList rows = d.stored(s("s_quota_d"), s("Q1"), {s("quota_0"), s("float0")}).split(u'\n');
    QCOMPARE(rows.size(), 22);
    QCOMPARE(rows.last().section(u' ', 1), s("0 0"));
}

// The same number in the same house is refused before anything is written; another
// house, or no number at all, is not a duplicate.
void test_allotment_store::duplicate_number()
{
    desk d;
    d.h.house_of(s("001"), s("002"));
    d.h.insert(s("s_quota"), {{s("org"), s("001")}, {s("firm"), s("002")}, {s("ident"), house_fixture::ident(s("Q9"))},
                              {s("reg"), s("B2")}});
    d.add(s("Q1"), s("A7"), today.add_days(3), 2);
    QVERIFY(d.store.save(user));
    d.add(s("Q2"), s("A7"), today.add_days(3), 2);
    const auto refused = d.store.save(user);
    QCOMPARE(refused.what, allotment_store::outcome::result::duplicate);
    QVERIFY(d.head().is_added());
    QCOMPARE(d.count(s("SELECT COUNT(*) FROM s_quota_d WHERE org = ? AND firm = ?")), 2);
    d.head().replace(s("reg"), s("B2"));
    QVERIFY(d.store.save(user));
    for (const char* q : {"Q3", "Q4"}) {
        d.add(s(q), {}, today.add_days(3), 1);
        QVERIFY(d.store.save(user));
    }
    // Stored under its own number, it is not its own duplicate.
    QVERIFY(d.find(s("Q1")));
    d.head().replace(s("descript"), s("again"));
    QVERIFY(d.store.save(user));
}

// A save the store refuses at its third placeholder row writes nothing and leaves the
// head pending and the child buffers empty; once the refusal is gone, the same save
// stores what the first would have.
void test_allotment_store::failed_save_leaves_buffers()
{
    desk d;
    d.h.refuse(s("s_reser_d"), s("INSERT"), s("NEW.beds = 7000"));  // 7 beds, as stored
    d.add(s("Q1"), s("A7"), today.add_days(3), 4);
    d.counts({1, 2, 7, 3});
    const auto failed = d.store.save(user);
    QCOMPARE(failed.what, allotment_store::outcome::result::failed);
    QVERIFY(d.head().is_added());
    QVERIFY(!d.store.days().has_pending());
    QVERIFY(!d.store.holds().has_pending());
    QCOMPARE(d.count(s("SELECT COUNT(*) FROM s_quota WHERE org = ? AND firm = ?")), 0);
    QCOMPARE(d.count(s("SELECT COUNT(*) FROM s_quota_d WHERE org = ? AND firm = ?")), 0);
    QCOMPARE(d.count(s("SELECT COUNT(*) FROM s_reser_d WHERE org = ? AND firm = ?")), 0);

    d.h.lift_refusal(s("s_reser_d"));
    QVERIFY(d.store.save(user));
    QCOMPARE(d.stored(s("s_reser_d"), s("Q1"), {s("beds")}), s("20300604 1\n20300605 2\n20300606 7\n20300607 3"));
    QCOMPARE(d.stored(s("s_quota_d"), s("Q1"), {s("quota_0")}), s("20300604 1\n20300605 2\n20300606 7\n20300607 3"));
}

// Two desks edit one allotment: the second save is refused, the first desk's rows stay and
// the second keeps its edit.
void test_allotment_store::two_desks_one_allotment()
{
    desk d;
    d.add(s("Q1"), s("A7"), today.add_days(3), 2);
    d.counts({2, 2});
    QVERIFY(d.store.save(user));

    db::session other(d.h.installation());
    other.open(s("s_firm")).set_order(s("lkey"));
    other.at(s("s_firm")).seek(d.h.org() + d.h.firm());
    allotment_store second(other, framework::g());
    second.open();
    QVERIFY(second.head().seek(d.h.org() + d.h.firm() + house_fixture::ident(s("Q1"))));
    second.load_grid();
    second.head().replace(s("descript"), s("second desk"));

    d.head().replace(s("descript"), s("first desk"));
    d.counts({5, 5});
    QVERIFY(d.store.save(user));

    db::cursor& g = second.grid();
    g.go_top();
    g.replace(s("quota_0"), 1);
    const auto refused = second.save(s("BEN       "));
    QCOMPARE(refused.what, allotment_store::outcome::result::failed);
    QCOMPARE(second.head().get(s("descript")).text().trimmed(), s("second desk"));
    QCOMPARE(d.stored(s("s_reser_d"), s("Q1"), {s("beds")}), s("20300604 5\n20300605 5"));
    QCOMPARE(d.count(s("SELECT COUNT(*) FROM s_quota WHERE org = ? AND firm = ? AND descript LIKE 'first%'")), 1);
}

// Every availability reader: nothing before the save, the allotment right after it, nothing
// again after its delete (day rows kept with zeros, stamped).
void test_allotment_store::readers_see_save_and_delete_data()
{
    QTest::addColumn<QString>("quota");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("saved");
    // free beds | booked beds in the totals | held beds of the holder | held cells of the plan
    QTest::newRow("counted as allotment") << s("0") << s("8|0|0|0") << s("2|0|6|2");
    QTest::newRow("counted as booking") << s("1") << s("8|0|0|0") << s("2|6|0|2");
}

void test_allotment_store::readers_see_save_and_delete()
{
    QFETCH(QString, quota);
    QFETCH(QString, before);
    QFETCH(QString, saved);
    desk d;
    d.h.house({{s("hqinfo"), s("Y")}});
    const date night = today.add_days(4);
    auto readers = [&] {
        f_freebeds fb(d.h.session(), &d.h.config());
        fb.i_org = d.h.org();
        fb.i_firm = d.h.firm();
        fb.i_arrival = night;
        fb.i_nights = 1;
        fb.i_ident = s("      #*         ");
        fb.i_position = 0;
        fb.i_guest_r = house_fixture::guest_no(99);
        fb.i_quota = s("1");
        fb.i_reduce_q = s("Y");
        fb.i_beds = 0;
        fb.i_showf_rt = 500;
        fb.calculate();
        const QString free = num(f_freebeds::figure(fb.o_free_array[0]));
        long long booked = 0, held = 0;
        db::night_totals::read(d.h.session(), d.h.org(), d.h.firm(), night, night, 15,
                               [&](const db::night_totals::night& n) { booked += n.beds_g / 1000; });
        db::night_totals::holders(d.h.session(), d.h.org(), d.h.firm(), night, night, today, 0, 15,
                                  [&](const db::night_totals::holder& n) { held += n.allot_beds / 1000; });
        engines::availability::room_matrix m(d.h.session());
        engines::availability::room_matrix::plan_options o;
        o.split = s("R");
        o.nights = 1;
        o.minnights = 1;
        m.build_plan(d.h.key(), night, o);
        int cells = 0;
        for (const auto& r : m.rows())
            if (!r.days[0].day.isEmpty())
                ++cells;
        return QStringLiteral("%1|%2|%3|%4").arg(free).arg(booked).arg(held).arg(cells);
    };
    QCOMPARE(readers(), before);
    d.add(s("Q1"), s("A7"), night, 1, s("Y"), quota);
    d.head().replace(s("qrooms0"), xbase::value::memo(s("#101      #\r\n#102      #")));
    d.counts({6});
    QCOMPARE(readers(), before);  // unsaved: no reader sees it
    QVERIFY(d.store.save(user));
    QCOMPARE(readers(), saved);

    os::clock::set(now0.addSecs(120));
    QVERIFY(d.find(s("Q1")));
    QVERIFY(d.store.remove(user));
    QCOMPARE(readers(), before);
    QCOMPARE(d.count(s("SELECT COUNT(*) FROM s_quota WHERE org = ? AND firm = ?")), 0);
    QCOMPARE(d.stored(s("s_quota_d"), s("Q1"), {s("quota_0"), s("user"), s("cdate")}),
             s("20300605 0 ANNA %1").arg(stamp(now0.addSecs(120))));
}

// Without the extra slots the grid still carries slots 12-17 as stored, and a save writes
// them back unchanged.
void test_allotment_store::hidden_slots_written_back()
{
    desk d;
    const date arrival = today.add_days(2);
    d.h.allotment(s("Q1"), {}, holder, {{s("arrival"), arrival}, {s("departure"), arrival.add_days(1)}, {s("nights"), 1}});
    d.h.insert(s("s_quota_d"), {{s("ident"), house_fixture::ident(s("Q1"))}, {s("regdate"), arrival},
                                {s("quota_0"), 1}, {s("quota_14"), 6}, {s("float16"), 25}});
    QVERIFY(!framework::g().inst.g_rtexweb);
    QVERIFY(d.find(s("Q1")));
    d.store.load_grid();
    d.counts({2});
    QVERIFY(d.store.save(user));
    QCOMPARE(d.stored(s("s_quota_d"), s("Q1"), {s("quota_0"), s("quota_14"), s("float16")}), s("20300603 2 6 25"));
}

// Mondays and Tuesdays of a week lose 3 from their count of slot 2, never below 0, and take
// the float settings (held in their ranges); other days and slots stay.
void test_allotment_store::bulk_change_by_weekday()
{
    desk d;
    const date monday = ymd(2030, 6, 3);
    d.add(s("Q1"), {}, monday, 7);
    db::cursor& g = d.store.grid();
    for (g.go_top(); !g.eof(); g.skip()) {
        g.replace(s("quota_2"), 2);
        g.replace(s("quota_3"), 5);
    }
    allotment_store::bulk b;
    b.from = monday;
    b.to = monday.add_days(7);
    b.weekdays = {true, true, false, false, false, false, false};
    b.slot = 2;
    b.op = u'-';
    b.amount = 3;
    b.percent = 950;
    b.rest = -5;
    QCOMPARE(d.store.bulk_change(b), 2);
    QStringList c2, c3, f2;
    for (g.go_top(); !g.eof(); g.skip()) {
        c2 << num(g.number(s("quota_2")));
        c3 << num(g.number(s("quota_3")));
        f2 << num(g.number(s("float2"))) + u'/' + num(g.number(s("floatrest2")));
    }
    QCOMPARE(c2.join(u','), s("0,0,2,2,2,2,2"));
    QCOMPARE(c3.join(u','), s("5,5,5,5,5,5,5"));
    QCOMPARE(f2.first(), s("900/-5"));
    QCOMPARE(f2.last(), s("0/0"));
    // "=" sets the count even to 0; an empty period changes nothing
    b.op = u'=';
    b.amount = 0;
    b.weekdays.fill(true);
    QCOMPARE(d.store.bulk_change(b), 7);
    g.go_top();
    g.skip(3);
    QCOMPARE(num(g.number(s("quota_2"))), s("0"));
    b.to = b.from;
    QCOMPARE(d.store.bulk_change(b), 0);
}

QTEST_GUILESS_MAIN(test_allotment_store)
#include "test_allotment_store.moc"
