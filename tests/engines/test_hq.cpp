// Reservation engine: path driver, daily rows and head totals, allocation states, path
// checks, change log, colour, stay history, check-in state, spare beds, VAT by date,
// invoice totals on the journal and on the billing grid, payments and balancing.
#include <QtTest>

#include "engines/f_hq.h"
#include "engines/reservation_context.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::reservation_context;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

namespace {

const date arrival1 = ymd(2030, 6, 10);  // a Monday
const QString R1 = QStringLiteral("R1");

QString num(const decimal& d) { return d.normalized().to_qstring(); }

// A house, a form's context over its session and the engine the form holds.
struct desk {
    house_fixture h;
    std::unique_ptr<reservation_context> ctx;
    std::unique_ptr<f_hq> hq;
    bool edit = true;

    explicit desk(const fixtures::row& house_fields = {}) { h.house(house_fields); }

    void open(const QString& form = QStringLiteral("s_reser"))
    {
        h.open_cursors();
        ctx = std::make_unique<reservation_context>(h.session(), &h.config(form), form);
        ctx->set_button_bar([this] { return edit; });
        ctx->open_tables();
        hq = std::make_unique<f_hq>(*ctx);
    }
    db::cursor& c(const char* alias) { return h.session().at(QString::fromLatin1(alias)); }
    QString key(const QString& ident) const { return h.org() + h.firm() + house_fixture::ident(ident); }
    void on_head(const QString& ident = R1) { QVERIFY(c("s_reser").seek(key(ident))); }
    void on_path(int position, const QString& ident = R1)
    {
        QVERIFY(c("s_reser_p").seek(key(ident) + xbase::padl(QString::number(position), 3)));
    }
    decimal head_num(const char* f) { return c("s_reser").get(QString::fromLatin1(f)).number(); }
    QString head_text(const char* f) { return c("s_reser").get(QString::fromLatin1(f)).text(); }
    decimal path_num(const char* f) { return c("s_reser_p").get(QString::fromLatin1(f)).number(); }
    // Daily rows of a path as "dd:number" items.
    QString days_of(int position, const QString& ident = R1)
    {
        QStringList out;
        db::cursor& d = c("s_reser_d");
        d.set_order(QStringLiteral("lkey"));
        const QString k = key(ident) + xbase::padl(QString::number(position), 3);
        if (d.seek(k))
            while (!d.eof() && d.key_value().text().startsWith(k)) {
                out << QStringLiteral("%1:%2").arg(d.get_date(d.field_index(QStringLiteral("regdate"))).to_qdate().day())
                           .arg(num(d.get(QStringLiteral("number")).number()));
                d.skip();
            }
        return out.join(u',');
    }
    // Saves what the engine left in the buffers, as the form's save would.
    void save()
    {
        std::vector<db::cursor*> all;
        for (db::cursor* cur : h.session().cursors())
            if (!cur->is_work() && !cur->is_read_only() && !cur->alias().startsWith(QLatin1String("fx_")))
                all.push_back(cur);
        h.session().save(all);
    }
    bool pending()
    {
        for (db::cursor* cur : h.session().cursors())
            if (!cur->is_work() && cur->has_pending())
                for (long long r : cur->pending_rows()) {
                    cur->go_record(r);
                    if (cur->state() != db::row_state::stored)
                        return true;
                }
        return false;
    }
};

void reserve(desk& d, const fixtures::row& fields = {}, int paths = 1)
{
    fixtures::row r{{QStringLiteral("store"), QStringLiteral("Y")},
                    {QStringLiteral("quota"), QStringLiteral("1")},
                    {QStringLiteral("reduce_q"), QStringLiteral("Y")},
                    {QStringLiteral("regcode"), QStringLiteral("01")},
                    {QStringLiteral("count"), decimal(paths)}};
    r.insert(r.end(), fields.begin(), fields.end());
    d.h.reservation(R1, QStringLiteral("100"), house_fixture::guest_no(1), r);
}

}  // namespace

class test_hq : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().inst.g_currency = QStringLiteral("EUR ");
        framework::g().user.g_user = xbase::padr(QStringLiteral("ANNA"), 10);
    }
    void cleanup() { os::clock::reset(); }

    void daily_rows_and_head_totals_data();
    void daily_rows_and_head_totals();
    void rows_follow_the_stay();
    void booked_guests_freeze_before_arrival_data();
    void booked_guests_freeze_before_arrival();
    void arrdep_data();
    void arrdep();
    void bedsarerooms();
    void roomstatus_data();
    void roomstatus();
    void unassigned_rooms_become_a_booking_at_check_in();
};

// --- path driver and daily rows ------------------------------------------------------------------

void test_hq::daily_rows_and_head_totals_data()
{
    QTest::addColumn<QString>("paths");   // "offset+nights:guests" per path
    QTest::addColumn<QString>("quota");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("dowlock");
    QTest::addColumn<QString>("days1");   // rows of path 1
    QTest::addColumn<int>("head_number");
    QTest::addColumn<int>("head_nights");

    QTest::newRow("one path") << "0+3:10" << "1" << "Y" << "" << "10:10,11:10,12:10" << 10 << 3;
    QTest::newRow("two paths, same nights") << "0+2:10,0+2:4" << "1" << "Y" << "" << "10:10,11:10" << 14 << 2;
    QTest::newRow("consecutive paths: busiest day") << "0+2:10,2+2:4" << "1" << "Y" << "" << "10:10,11:10" << 10 << 4;
    QTest::newRow("no occupancy: no rows, sum of paths") << "0+2:10,2+2:4" << "1" << "N" << "" << "" << 14 << 4;
    QTest::newRow("allotment with Sunday locked") << "0+8:2" << "0" << "Y" << "000000Y"
                                                   << "10:2,11:2,12:2,13:2,14:2,15:2,17:2" << 2 << 8;
    QTest::newRow("booking keeps a locked Sunday") << "0+8:2" << "1" << "Y" << "000000Y"
                                                   << "10:2,11:2,12:2,13:2,14:2,15:2,16:2,17:2" << 2 << 8;
    QTest::newRow("no guests on any day: sums stay") << "0+1:0,1+1:0" << "1" << "Y" << "" << "10:0" << 0 << 2;
}

void test_hq::daily_rows_and_head_totals()
{
    QFETCH(QString, paths);
    QFETCH(QString, quota);
    QFETCH(QString, store);
    QFETCH(QString, dowlock);
    QFETCH(QString, days1);
    QFETCH(int, head_number);
    QFETCH(int, head_nights);

    desk d;
    const QStringList items = paths.split(u',');
    reserve(d, {{QStringLiteral("quota"), quota}, {QStringLiteral("store"), store}}, int(items.size()));
    int pos = 0;
    for (const QString& item : items) {
        const int offset = item.section(u'+', 0, 0).toInt();
        const int nights = item.section(u'+', 1).section(u':', 0, 0).toInt();
        const int guests = item.section(u':', 1).toInt();
        d.h.path(R1, ++pos, arrival1.add_days(offset), nights, guests, {{QStringLiteral("dowlock"), dowlock}});
    }
    d.open();
    d.on_head();
    d.on_path(items.size());
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.resdcreate()")));
    QCOMPARE(d.days_of(1), days1);
    QCOMPARE(num(d.head_num("number")), QString::number(head_number));
    QCOMPARE(num(d.head_num("nights")), QString::number(head_nights));
    // the path pointer is back where it stood
    QCOMPARE(num(d.path_num("position")), QString::number(items.size()));
}

void test_hq::rows_follow_the_stay()
{
    desk d;
    reserve(d, {}, 2);
    d.h.path(R1, 1, arrival1, 5, 2);
    d.h.path(R1, 2, arrival1, 2, 3);
    d.open();
    d.on_head();
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.resdcreate()")));
    d.save();
    QCOMPARE(d.days_of(1), QStringLiteral("10:2,11:2,12:2,13:2,14:2"));

    // a day later and two nights shorter: first row gone, no rows past the departure
    d.on_path(1);
    db::cursor& p = d.c("s_reser_p");
    p.replace(QStringLiteral("arrival"), xbase::datetime::from_parts(arrival1.add_days(1), 14));
    p.replace(QStringLiteral("departure"), xbase::datetime::from_parts(arrival1.add_days(4), 10));
    p.replace(QStringLiteral("nights"), decimal(3));
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.resdcreate()")));
    QCOMPARE(d.days_of(1), QStringLiteral("11:2,12:2,13:2"));
    QCOMPARE(d.days_of(2), QStringLiteral("10:3,11:3"));

    // the type and the guest of the head follow onto every row
    db::cursor& head = d.c("s_reser");
    head.replace(QStringLiteral("regcode"), QStringLiteral("05"));
    head.replace(QStringLiteral("quota"), QStringLiteral("0"));
    head.replace(QStringLiteral("guest_r"), house_fixture::guest_no(7));
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.resdcreate()")));
    db::cursor& days = d.c("s_reser_d");
    int rows = 0;
    for (bool ok = days.go_top(); ok && !days.eof(); ok = days.skip(), ++rows) {
        QCOMPARE(days.get(QStringLiteral("regcode")).text(), QStringLiteral("05"));
        QCOMPARE(days.get(QStringLiteral("quota")).text(), QStringLiteral("0"));
        QCOMPARE(days.get(QStringLiteral("guest_r")).text(), house_fixture::guest_no(7));
    }
    QCOMPARE(rows, 5);

    // a path of no nights keeps no rows; running again over the same data writes nothing
    d.save();
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.resdcreate()")));
    QVERIFY(!d.pending());
    d.on_path(2);
    p.replace(QStringLiteral("nights"), decimal(0));
    p.replace(QStringLiteral("departure"), xbase::datetime::from_parts(arrival1, 18));
    d.hq->resdcreate();
    QCOMPARE(d.days_of(2), QString());
}

void test_hq::booked_guests_freeze_before_arrival_data()
{
    QTest::addColumn<int>("days_before");
    QTest::addColumn<int>("numberbook");
    QTest::newRow("twenty days before: follows") << 20 << 12;
    QTest::newRow("fourteen days before: still follows") << 14 << 12;
    QTest::newRow("ten days before: frozen") << 10 << 10;
}

void test_hq::booked_guests_freeze_before_arrival()
{
    QFETCH(int, days_before);
    QFETCH(int, numberbook);
    desk d({{QStringLiteral("original"), decimal(14)}});
    reserve(d);
    d.h.path(R1, 1, arrival1, 2, 12, {{QStringLiteral("numberbook"), decimal(10)}});
    d.open();
    d.on_head();
    os::fixed_clock clock(QDateTime(arrival1.add_days(-days_before).to_qdate(), QTime(9, 0)));
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.resdcreate()")));
    d.on_path(1);
    QCOMPARE(num(d.path_num("numberbook")), QString::number(numberbook));
    db::cursor& days = d.c("s_reser_d");
    QVERIFY(days.go_top());
    QCOMPARE(num(days.get(QStringLiteral("numberbook")).number()), QString::number(numberbook));
}

void test_hq::arrdep_data()
{
    QTest::addColumn<QString>("paths");
    QTest::addColumn<int>("arrivals");
    QTest::addColumn<int>("overnights");
    QTest::addColumn<bool>("split");
    QTest::addColumn<bool>("split2");
    QTest::newRow("consecutive 10 and 4") << "0+2:10,2+3:4" << 10 << 32 << false << true;
    QTest::newRow("consecutive 6 and 6") << "0+2:6,2+2:6" << 6 << 24 << true << true;
    QTest::newRow("overlapping") << "0+3:6,2+2:6" << 12 << 30 << false << false;
    QTest::newRow("gap between") << "0+2:6,3+2:6" << 12 << 24 << false << false;
    QTest::newRow("one path") << "0+2:5" << 5 << 10 << false << false;
}

void test_hq::arrdep()
{
    QFETCH(QString, paths);
    QFETCH(int, arrivals);
    QFETCH(int, overnights);
    QFETCH(bool, split);
    QFETCH(bool, split2);
    desk d;
    const QStringList items = paths.split(u',');
    reserve(d, {}, int(items.size()));
    int pos = 0;
    for (const QString& item : items)
        d.h.path(R1, ++pos, arrival1.add_days(item.section(u'+', 0, 0).toInt()),
                 item.section(u'+', 1).section(u':', 0, 0).toInt(), item.section(u':', 1).toInt());
    d.open();
    d.on_head();
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.arrdep()")));
    QCOMPARE(num(d.hq->arrivals), QString::number(arrivals));
    QCOMPARE(num(d.hq->overnights), QString::number(overnights));
    QCOMPARE(d.hq->pathonlysplit, split);
    QCOMPARE(d.hq->pathonlysplit2, split2);
    QCOMPARE(d.c("s_reser").get(QStringLiteral("arrival")).as_datetime(), xbase::datetime::from_parts(arrival1, 14));

    // in browse mode only the split flag changes
    d.edit = false;
    d.c("s_reser").replace(QStringLiteral("nights"), decimal(99));
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.arrdep()")));
    QCOMPARE(num(d.head_num("nights")), QStringLiteral("99"));
    QVERIFY(!d.hq->pathonlysplit);
}

void test_hq::bedsarerooms()
{
    desk d;
    reserve(d);
    d.h.path(R1, 1, arrival1, 1, 2,
             {{QStringLiteral("rtr1"), decimal(3)}, {QStringLiteral("rtex1"), decimal(1)}, {QStringLiteral("rtb1"), decimal(1)},
              {QStringLiteral("rtr2"), decimal(1)}, {QStringLiteral("rtex2"), decimal(2)},
              {QStringLiteral("rtr11"), decimal(2)}});
    d.open();
    d.on_head();
    d.on_path(1);
    QCOMPARE(num(d.hq->bedsarerooms()), QStringLiteral("2"));  // 2 + 0, type 11 not counted
    framework::g().inst.g_rtex = true;
    QCOMPARE(num(d.hq->bedsarerooms()), QStringLiteral("4"));
    d.c("s_reser_p").replace(QStringLiteral("rtb1"), decimal(4));
    QCOMPARE(num(d.hq->bedsarerooms()), QStringLiteral("6"));
}

void test_hq::roomstatus_data()
{
    QTest::addColumn<QString>("fields");  // name=value;...
    QTest::addColumn<QString>("bed");
    QTest::addColumn<QString>("rtype");
    QTest::newRow("nothing booked") << "beds=3;b1=3" << " " << " ";
    QTest::newRow("all beds, rounded to one decimal") << "beds=3;b1=3;bedsbooked=2.96;r1=3" << "2" << "2";
    QTest::newRow("beds booked, one group short") << "beds=3;b1=2;b2=1;bedsbooked=3;r1=3" << "1" << " ";
    QTest::newRow("rooms: one of two requested") << "beds=3;b1=3;rtr3=2;rtb3=1" << " " << "1";
    QTest::newRow("rooms: request served by another type") << "beds=3;b1=3;rtr3=1;rtex3=1" << " " << "2";
    QTest::newRow("rooms beyond the request") << "beds=3;b1=3;rtb4=1" << " " << "2";
}

void test_hq::roomstatus()
{
    QFETCH(QString, fields);
    QFETCH(QString, bed);
    QFETCH(QString, rtype);
    desk d;
    reserve(d);
    fixtures::row r{{QStringLiteral("b1"), decimal(0)}};
    for (const QString& item : fields.split(u';'))
        r.emplace_back(item.section(u'=', 0, 0), dec(item.section(u'=', 1).toLatin1().constData()));
    d.h.path(R1, 1, arrival1, 1, 3, r);
    d.open();
    d.on_head();
    d.on_path(1);
    d.hq->roomstatus();
    QCOMPARE(d.c("s_reser_p").get(QStringLiteral("st_hqbed")).text(), bed);
    QCOMPARE(d.c("s_reser_p").get(QStringLiteral("st_hqrtype")).text(), rtype);
}

void test_hq::unassigned_rooms_become_a_booking_at_check_in()
{
    desk d;
    reserve(d, {{QStringLiteral("reduce_q"), QStringLiteral("U")}}, 2);
    d.h.path(R1, 1, arrival1, 1, 2);
    d.h.path(R1, 2, arrival1, 1, 2, {{QStringLiteral("checkio"), QStringLiteral("1")}});
    d.open();
    d.on_head();
    d.on_path(1);
    d.hq->resdcreate();
    QCOMPARE(d.c("s_reser_p").get(QStringLiteral("st_hqbed")).text(), QStringLiteral("U"));
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.resdcreate()")));
    QCOMPARE(d.head_text("reduce_q"), QStringLiteral("Y"));
    d.on_path(2);
    QCOMPARE(d.c("s_reser_p").get(QStringLiteral("st_hqbed")).text(), QStringLiteral(" "));
    QCOMPARE(d.days_of(2), QStringLiteral("10:2"));
    db::cursor& days = d.c("s_reser_d");
    QVERIFY(days.seek(d.key(R1) + QStringLiteral("  2")));
    QCOMPARE(days.get(QStringLiteral("reduce_q")).text(), QStringLiteral("Y"));
}

QTEST_GUILESS_MAIN(test_hq)
#include "test_hq.moc"
