// The calendar pages in the real room-plan hosts (a_calendar, a_dayview): made from the class their
// page names, filled from the availability engine and the dated prices, the frame's weekday
// row, house loop and position memory, the reservation calendar's rows and beds by category,
// and the daily price grid's one write (the day, the restoring next day, the log), also with
// a second desk on the same cell.
#include <QtTest>

#include <QComboBox>

#include "calendars/a_calendar01.h"
#include "calendars/a_calendar02.h"
#include "calendars/a_calendar03.h"
#include "calendars/a_calendar04.h"
#include "calendars/a_calendar05.h"
#include "calendars/a_calendar10.h"
#include "calendars/a_calendar11.h"
#include "calendars/a_calendar18.h"
#include "calendars/a_calendar19.h"
#include "calendars/a_calendar_blocks.h"
#include "calendars/calendars_forms.h"
#include "desk_api/page_report.h"
#include "engines/availability/f_freebeds.h"
#include "engines/availability/room_availability.h"
#include "engines/calendars/calendar_days.h"
#include "engines/calendars/day_prices.h"
#include "engines/calendars/meal_plan.h"
#include "engines/calendars/price_plan.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelv_vbars.h"
#include "framework/forms/nelvform.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "inventory/free_bed_service.h"
#include "inventory/server_common.h"
#include "plan/a_calendar.h"
#include "platform/db/cursor.h"
#include "platform/db/data_stamp.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/layout.h"
#include "platform/xbase/convert.h"
#include "reservation/form/stay_page.h"
#include "reservation/reser_desk.h"

using engines::calendars::calendar_days;
using engines::calendars::day_prices;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;

namespace {

const date today = ymd(2030, 6, 10);

QString s(const char* t) { return QString::fromLatin1(t); }

// The day view's pages as the seed names them.
// Room plan (a_calendar): free beds, price plan, daily prices, year, rooms; day view
// (a_dayview): reservations, beds by category, meals, blocks.
constexpr int free_beds_page = 5, price_plan_page = 6, prices_page = 7, year_page = 8, rooms_page = 9;
constexpr int reservations_page = 6, categories_page = 7, meals_page = 8, blocks_page = 9, activities_page = 10;

template <class page>
page* open_page(plan::a_calendar& host, int number, date first, int nights)
{
    host.start();
    host.set_first_day(first);
    host.set_nights(nights);
    host.activate_page(number);
    return dynamic_cast<page*>(host.active_grid());
}

// Every question answered with `button`, each noted.
struct answers {
    QStringList asked;
    forms::messages::responder before;
    explicit answers(int button = 1)
    {
        before = forms::messages::set_responder([this, button](const forms::question& q) {
            asked << (q.row.isEmpty() ? q.caption : q.row);
            return button;
        });
    }
    ~answers() { forms::messages::set_responder(before); }
};

// The prices stored for an article, "yyyymmdd=price/currency" in date order.
QString stored_prices(house_fixture& h, const QString& article)
{
    QStringList out;
    h.session().read_rows(s("SELECT pricedate, pricea, pricec FROM s_pricelist WHERE article = ? ORDER BY pricedate"),
                          {xbase::value(article)}, [&](const std::vector<xbase::value>& v) {
                              out << xbase::dtos(v[0].as_date()) + u'=' + xbase::alltrim(xbase::str(v[1].number(), 12, 2)) +
                                         u'/' + xbase::alltrim(v[2].text());
                              return true;
                          });
    return out.join(u' ');
}

// The availability engine asked for the house's free beds of `nights` days from `first`, as
// the free-bed page asks it.
void ask_free_beds(f_freebeds& fb, const house_fixture& h, date first, int nights)
{
    fb.i_org = h.org();
    fb.i_firm = h.firm();
    fb.i_arrival = first;
    fb.i_nights = nights;
    fb.i_ident = QString(17, u' ');
    fb.i_guest_r = QString(10, u' ');
    fb.i_quota = s("1");
    fb.i_showf_rt = 500;
}

QString day_cells(const engines::calendars::calendar_row& r, int n)
{
    QStringList out;
    for (int k = 0; k < n; ++k)
        out << r.day[size_t(k)];
    return out.join(u',');
}

// A house with two room types: 1 "Dorm", counted in beds of four a room, with the rooms D1
// and D2, and 2 "Double", without rooms yet.
void dorms_and_doubles(house_fixture& h)
{
    h.house();
    h.code(s("rtype"), s("1"), s("        B 04"), s("Dorm"));
    h.code(s("rtype"), s("2"), {}, s("Double"));
    h.room(s("D1"), 4, 1);
    h.room(s("D2"), 4, 1);
}

}  // namespace

class test_calendars : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        calendars::register_forms();
        reservation::register_forms();
    }
    void init()
    {
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
        framework::g().user.g_user = s("BOB       ");
    }
    void cleanup()
    {
        os::clock::reset();
        nelvform::set_installation({});
        framework::g().user = {};
    }

    // --- pieces without a house -------------------------------------------------------

    void free_text_data()
    {
        QTest::addColumn<QString>("free");
        QTest::addColumn<int>("per_room");
        QTest::addColumn<QString>("shown");
        QTest::newRow("10 beds, 4 a room") << "10" << 4 << "10 / 2";
        QTest::newRow("3 beds, 4 a room") << "3" << 4 << "3 / 0";
        QTest::newRow("overbooked by 2") << "-2" << 4 << "-2 / -1";
        QTest::newRow("rooms alone") << "7" << 0 << "7";
        QTest::newRow("half a bed down") << "2.5" << 0 << "2";
        QTest::newRow("whole") << "2" << 0 << "2";
        QTest::newRow("none") << "0" << 0 << "0";
        QTest::newRow("minus a half") << "-0.5" << 0 << "-1";
        QTest::newRow("whole with a decimal") << "2.0" << 0 << "2";
        QTest::newRow("overbooked by 9, 8 a room") << "-9" << 8 << "-9 / -2";
        QTest::newRow("a room and a half") << "12.4" << 8 << "12 / 1";
    }
    void free_text()
    {
        QFETCH(QString, free);
        QFETCH(int, per_room);
        QFETCH(QString, shown);
        QCOMPARE(calendar_days::free_text(dec(free.toLatin1().constData()), per_room), shown);
    }

    void access_rule_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("may");
        QTest::newRow("deny, empty list") << "deny:" << "anna" << false;
        QTest::newRow("allow, empty list") << "allow:  " << "anna" << false;
        QTest::newRow("deny anna, capitals: bob may") << "DENY:anna" << "bob" << true;
        QTest::newRow("deny anna, capitals: anna may not") << "DENY:anna" << "ANNA" << false;
        QTest::newRow("deny anna; bob") << "deny:anna; bob" << "bob" << false;
        QTest::newRow("allow anna, ann signed on") << "allow:anna" << "ann" << false;
        QTest::newRow("allow anna-bob") << "allow:anna-bob" << "bob" << true;
        QTest::newRow("other beginning") << "anna" << "anna" << false;
    }
    void access_rule()
    {
        QFETCH(QString, control);
        QFETCH(QString, user);
        QFETCH(bool, may);
        QCOMPARE(day_prices::may_change(control, user), may);
    }

    void typed_prices_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("price");
        QTest::newRow("point") << "12.50" << "12.50";
        QTest::newRow("comma") << "12,5" << "12.50";
        QTest::newRow("empty") << "" << "0.00";
        QTest::newRow("stops at a letter") << "45x7" << "45.00";
        QTest::newRow("second sign ends it") << "1.2.3" << "1.20";
    }
    void typed_prices()
    {
        QFETCH(QString, typed);
        QFETCH(QString, price);
        QCOMPARE(xbase::alltrim(xbase::str(day_prices::read_price(typed), 12, 2)), price);
    }

    // --- the frame --------------------------------------------------------------------

    // A marked period from the 3rd to the 5th and a window from the 4th: the 4th and 5th
    // show three letters of the weekday and the letter, with the text as tip; the period of
    // another house just before in key order is not taken.
    void weekday_row_marks_the_house_period()
    {
        house_fixture h;
        h.house();
        h.code(s("weekday"), s("1"), {}, s("Monday"));
        h.code(s("weekday"), s("2"), {}, s("Tuesday"));
        h.code(s("weekday"), s("3"), {}, s("Wednesday"));
        h.insert(s("s_days"), {{s("dday"), ymd(2030, 6, 3)}, {s("ddayto"), ymd(2030, 6, 5)}, {s("daytype"), s("F")},
                               {s("daytext"), s("Fair")}});
        h.insert(s("s_days"), {{s("org"), s("001")}, {s("firm"), s("000")}, {s("dday"), ymd(2030, 6, 1)},
                               {s("ddayto"), ymd(2030, 6, 30)}, {s("daytype"), s("X")}, {s("daytext"), s("Other")}});
        calendar_days d(h.session(), &h.config(), ymd(2030, 6, 4), 3, {});
        std::array<QString, calendar_days::days> tips;
        const engines::calendars::calendar_row r = d.weekday_row(framework::house_key(h.org(), h.firm()), &tips);
        QCOMPARE(day_cells(r, 4), s("TueF,WedF,Thursday,"));
        QCOMPARE(tips[0], s("Fair"));
        QCOMPARE(tips[2], QString());
    }

    // One calendar over several houses (the page's loop): each house's own figures, and the
    // caller's s_firm on its record again when the calendar goes, not before.
    void free_beds_house_after_house()
    {
        house_fixture h;
        h.house();
        h.house_of(s("001"), s("002"));
        h.room(s("A1"), 4, 1);
        h.insert(s("s_room"), {{s("firm"), s("002")}, {s("room"), s("B1")}, {s("bed"), dec("6")}, {s("rt"), dec("1")}, {s("rtype"), s("1")}});
        h.insert(s("s_room"), {{s("firm"), s("002")}, {s("room"), s("B2")}, {s("bed"), dec("2")}, {s("rt"), dec("1")}, {s("rtype"), s("1")}});
        h.open_cursors();
        db::cursor& firm = h.session().at(s("s_firm"));
        firm.set_order(s("lkey"));
        QVERIFY(firm.seek_fields({s("001"), s("002")}, db::seek_mode::exact));
        const long long caller = firm.recno();
        firm.set_order({});
        {
            calendar_days d(h.session(), &h.config(), today, 3, {});
            for (const auto& [house, beds] : std::vector<std::pair<const char*, const char*>>{{"001", "4,4,4"}, {"002", "8,8,8"}, {"001", "4,4,4"}}) {
                const std::vector<engines::calendars::calendar_row> rows = d.free_beds(framework::house_key(s("001"), s(house)), s("House"));
                QCOMPARE(day_cells(rows.at(0), 3), s(beds));
                QCOMPARE(firm.text(s("firm")), s(house));
            }
        }
        QCOMPARE(firm.recno(), caller);
        QCOMPARE(firm.order(), QString());
    }

    // A room type's description and units are kept between the page's fills while the
    // configuration stands; another desk's change of them shows at the next fill.
    void free_beds_room_types_after_another_desk()
    {
        house_fixture h;
        h.house();
        h.code(s("rtype"), s("1"), s("        B 04"), s("Dorm"));
        h.room(s("D1"), 4, 1);
        h.room(s("D2"), 4, 1);
        h.open_cursors();
        const auto fill = [&] {
            calendar_days d(h.session(), &h.config(), today, 2, {});
            const std::vector<engines::calendars::calendar_row> rows = d.free_beds(h.key(), s("House"));
            return rows.size() < 2 ? QString() : rows[1].text + u'|' + day_cells(rows[1], 2);
        };
        QCOMPARE(fill(), s("Dorm|8 / 2,8 / 2"));
        QCOMPARE(fill(), s("Dorm|8 / 2,8 / 2"));
        db::session desk2(h.installation());
        desk2.execute(s("UPDATE c_code SET control = ? WHERE field = ? AND code = ?"), {QString(), s("rtype"), s("1")});
        desk2.execute(s("UPDATE c_code_d SET descript = ? WHERE field = ? AND code = ?"), {s("Dormitory"), s("rtype"), s("1")});
        QCOMPARE(fill(), s("Dormitory|2,2"));
    }

    // The house row's seek is kept between the page's fills while s_firm's change count
    // stands: another desk's commit to another table of the house's file, or its counts listed
    // anew in another order, reads no house row again; another desk's change of the house row
    // is read at the next fill. The figures'
    // texts are shared between fills: a bed-counted type and a room-counted one of the same
    // figure keep their own texts.
    void free_beds_house_row_by_its_count()
    {
        house_fixture h;
        dorms_and_doubles(h);
        for (const char* r : {"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8"})
            h.room(s(r), 1, 2);
        h.open_cursors();
        db::cursor& firm = h.session().at(s("s_firm"));
        QString shown;
        const auto house_reads = [&] {
            const unsigned long long before = db::detail::access::of(firm).row_reads;
            calendar_days d(h.session(), &h.config(), today, 2, {});
            const std::vector<engines::calendars::calendar_row> rows = d.free_beds(h.key(), s("House"));
            shown.clear();
            for (const auto& r : rows)
                shown += day_cells(r, 2) + u'|';
            return (long long)(db::detail::access::of(firm).row_reads - before);
        };
        const QString figures = s("16,16|8 / 2,8 / 2|8,8|");
        house_reads();
        QCOMPARE(shown, figures);
        house_reads();
        QCOMPARE(house_reads(), 0LL);
        QCOMPARE(shown, figures);
        const unsigned long long file_stamp = db::data_stamp(h.session(), firm);
        h.raw_sql(s("hqvar"), s("CREATE TABLE IF NOT EXISTS hqvar.t_other_desk (n INTEGER); INSERT INTO hqvar.t_other_desk (n) VALUES (1)"));
        QVERIFY(db::data_stamp(h.session(), firm) != file_stamp);
        QCOMPARE(house_reads(), 0LL);
        QCOMPARE(shown, figures);
        // the file lists its counts anew, in another order, none of them moved: still none
        h.raw_sql(s("hqvar"), s("CREATE TABLE hqvar.t_counts AS SELECT tab, n FROM hqvar._hq_changes; DELETE FROM hqvar._hq_changes; "
                                "INSERT INTO hqvar._hq_changes (tab, n) SELECT tab, n FROM hqvar.t_counts ORDER BY tab DESC; "
                                "DROP TABLE hqvar.t_counts"));
        QCOMPARE(house_reads(), 0LL);
        QCOMPARE(shown, figures);
        db::session desk2(h.installation());
        desk2.execute(s("UPDATE s_firm SET descript = ? WHERE org = ? AND firm = ?"), {s("Renamed"), h.org(), h.firm()});
        QVERIFY(house_reads() > 0);
        QCOMPARE(firm.text(s("descript")).trimmed(), s("Renamed"));
        // the field asked here widens the cursor's reads: the next fill reads the row once more
        house_reads();
        QCOMPARE(house_reads(), 0LL);
        QCOMPARE(shown, figures);
    }

    // Mode "A": the user's own house first, then the others in key order, never "***";
    // "U" for a user who may not switch houses, and any other mode: the host's house alone.
    void house_loop_order()
    {
        house_fixture h;
        h.house();
        for (const char* f : {"002", "003", "***"})
            h.house_of(s("001"), s(f));
        framework::g().user.g_userorg = s("001");
        framework::g().user.g_userfirm = s("003");
        QCOMPARE(calendar_days::houses(h.session(), framework::g(), s("A"), framework::house_key(s("001"), s("001"))).join(u' '), s("001003 001001 001002"));
        QCOMPARE(calendar_days::houses(h.session(), framework::g(), s("N"), framework::house_key(s("001"), s("002"))).join(u' '), s("001002"));
        framework::g().user.g_r_firm = true;
        QCOMPARE(calendar_days::houses(h.session(), framework::g(), s("U"), framework::house_key(s("001"), s("001"))).join(u' '), s("001001"));
        framework::g().user.g_r_firm = false;
        QCOMPARE(calendar_days::houses(h.session(), framework::g(), s("U"), framework::house_key(s("001"), s("001"))).size(), 3);
    }

    // The free-bed page shows the engine's figures for the same days: the house row is
    // calculate's, each type row calcrtype's (a bed-counted type with four beds a room as
    // "v / rooms"); 7 days leave the headers after the 7th empty.
    void free_beds_equal_the_engine()
    {
        house_fixture h;
        dorms_and_doubles(h);
        h.room(s("R1"), 2, 2);
        house_fixture::stay st;
        st.ident = house_fixture::ident(s("R1"));
        st.beds = dec("3");
        st.number = 3;
        st.rt = {{1, dec("3")}};
        h.days(st, today.add_days(1), 2);
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host;
        auto* p = open_page<calendars::a_calendar04>(host, free_beds_page, today, 7);
        QVERIFY(p);
        QCOMPARE(p->header(7), xbase::dtoc(today.add_days(6), host.session().settings()));
        QCOMPARE(p->header(8), QString());

        h.open_cursors();
        f_freebeds fb(h.session(), &h.config());
        ask_free_beds(fb, h, today, 7);
        fb.calculate();
        fb.calcrtype();
        // row: house, type 1 (beds, 4 a room), type 2 (rooms)
        const std::vector<engines::calendars::calendar_row>& rows = p->rows();
        QCOMPARE(int(rows.size()), 4);
        QCOMPARE(rows[1].reg, s("firm"));
        for (int k = 0; k < 7; ++k) {
            QCOMPARE(rows[1].day[size_t(k)], QString::number(f_freebeds::figure(fb.o_free_array[size_t(k)]).round(0).to_int()));
            QCOMPARE(rows[2].day[size_t(k)], calendar_days::free_text(fb.o_rtypefree.at(k, 0), 4));
            QCOMPARE(rows[3].day[size_t(k)], calendar_days::free_text(fb.o_rtypefree.at(k, 1), 0));
        }
        QCOMPARE(day_cells(rows[2], 3), s("8 / 2,5 / 1,5 / 1"));
        QCOMPARE(rows[1].day[7], QString());
        QCOMPARE(p->cell(2, 0), s("Dorm"));
    }

    // One table of days: what a day shows on the free-bed page is what the availability
    // engine gives for it, what the reservation form's stay page counts for a one-night stay
    // arriving that day, and what the free-bed server sends for it.
    void free_beds_one_table_of_days_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("free");
        // ten beds; 3 booked on days 1-2, 2 on days 2-4, 6 on day 6
        const int free[] = {10, 7, 5, 8, 8, 10, 4};
        for (int k = 0; k < 7; ++k)
            QTest::addRow("day %d", k) << k << free[k];
    }
    void free_beds_one_table_of_days()
    {
        QFETCH(int, day);
        QFETCH(int, free);
        reser_test::desk d;
        house_fixture& h = d.h;
        h.session().execute(s("UPDATE s_firm SET showf_b = ?"), {xbase::value(dec("30"))});
        h.room(s("D1"), 4, 1);
        h.room(s("D2"), 4, 1);
        h.room(s("T1"), 2, 2);
        const auto stay = [&](const char* ident, int beds, int first, int nights) {
            house_fixture::stay st;
            st.ident = house_fixture::ident(s(ident));
            st.beds = xbase::decimal(beds);
            st.number = beds;
            st.rt = {{1, xbase::decimal(beds)}};
            h.days(st, today.add_days(first), nights);
        };
        stay("S1", 3, 1, 2);
        stay("S2", 2, 2, 3);
        stay("S3", 6, 6, 1);
        // a one-night stay arriving on the day, not yet counting
        h.reservation(s("RX"), s("9"), reser_test::g(1), {{s("store"), s("N")}, {s("quota"), s("1")}});
        h.path(s("RX"), 1, today.add_days(day), 1, 1);
        d.ready();

        plan::a_calendar host;
        auto* p = open_page<calendars::a_calendar04>(host, free_beds_page, today, 7);
        QVERIFY(p);
        const QString shown = p->rows()[1].day[size_t(day)];

        h.open_cursors();
        f_freebeds fb(h.session(), &h.config());
        ask_free_beds(fb, h, today, 7);
        fb.calculate();
        const QString engine = QString::number(f_freebeds::figure(fb.o_free_array[size_t(day)]).round(0).to_int());

        auto form = d.open(2, s("001001") + house_fixture::ident(s("RX")));
        auto* stay_page = forms::find_page<reservation::stay_page>(*form);
        QVERIFY(stay_page);
        const QString counted = stay_page->free_text().trimmed();

        inventory::open_server_tables(h.session(), h.org(), h.firm(), false);
        inventory::free_bed_service server(h.session(), h.config(s("a_server")), h.org(), h.firm());
        const QString sent = QString::fromLatin1(server.reply("READ").mid(4 + 13 * day + 10, 3)).trimmed();

        const QString expected = QString::number(free);
        QCOMPARE(shown, expected);
        QCOMPARE(engine, expected);
        QCOMPARE(counted, expected);
        QCOMPARE(sent, expected);
    }

    // After a refresh the current row comes back (by record); after another house it starts
    // at the top.
    void position_memory_by_record()
    {
        house_fixture h;
        h.house();
        h.house_of(s("001"), s("002"));
        for (int t = 1; t <= 3; ++t)
            h.room(QStringLiteral("R%1").arg(t), 1, t);
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host;
        auto* p = open_page<calendars::a_calendar04>(host, free_beds_page, today, 3);
        QVERIFY(p);
        QCOMPARE(int(p->rows().size()), 5);
        p->set_current_row(3);
        host.refreshdata();
        QCOMPARE(p->current_row(), 3);
        host.corg = s("001");
        host.cfirm = s("002");
        host.refreshdata();
        QCOMPARE(p->current_row(), 0);
    }

    // The reservation calendar: a reservation row, the guest's open allotment lowered by
    // the bookings drawing on it, an allotment held as placeholder; the open-bill mark only
    // for a line dated on or before the first day; persons in mode "C".
    void reservation_calendar_rows()
    {
        house_fixture h;
        h.house();
        h.room(s("D1"), 20, 1);
        h.code(s("regcode"), s("01"), {}, s("Booking"), s("BK"));
        const QString holder = house_fixture::guest_no(7), other = house_fixture::guest_no(8);
        h.guest(holder, s("VIP"), {{s("city"), s("Graz")}, {s("name2"), s("Tours")}});
        h.guest(other, s("STD"), {{s("city"), s("Linz")}});
        const auto stay = [&](const char* tag, const QString& guest, const char* quota, const char* beds, int number) {
            house_fixture::stay st;
            st.ident = house_fixture::ident(s(tag));
            st.guest_r = guest;
            st.quota = s(quota);
            st.beds = dec(beds);
            st.number = number;
            h.days(st, today, 2);
            h.reservation(st.ident, QString::fromLatin1(tag).mid(1).rightJustified(10), guest,
                          {{s("regcode"), s("01")}, {s("match1"), s("M") + s(tag)}, {s("guest_g"), guest}});
        };
        stay("A1", holder, "0", "10", 0);
        stay("B1", holder, "1", "3", 2);
        stay("B2", holder, "1", "3", 2);
        stay("C1", other, "1", "2", 1);
        h.journal_line(house_fixture::ident(s("C1")), 1, s("BED"), today, 1, dec("10"), s("1"), dec("0"));
        h.journal_line(house_fixture::ident(s("B1")), 1, s("BED"), today.add_days(1), 1, dec("10"), s("1"), dec("0"));
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host(s("a_dayview"));
        auto* p = open_page<calendars::a_calendar02>(host, reservations_page, today, 2);
        QVERIFY(p);
        QStringList got;
        for (size_t i = 2; i < p->rows().size(); ++i) {
            const engines::calendars::calendar_row& r = p->rows()[i];
            got << r.ident.left(1) + u':' + day_cells(r, 2) + u':' + r.billed;
        }
        got.sort();
        QCOMPARE(got.join(u' '), s("G:4,4: R:2,2:O R:3,3: R:3,3:"));
        // record 2: the house's free beds, 20 less 10 allotment and 2 beds outside it
        QCOMPARE(day_cells(p->rows()[1], 2), s("8,8"));
        const int r = [&] {
            for (size_t i = 2; i < p->rows().size(); ++i)
                if (p->rows()[i].ident.startsWith(u'R'))
                    return int(i);
            return -1;
        }();
        QVERIFY(p->rows()[size_t(r)].text.startsWith(s("BK")));
        QVERIFY(!p->reservation_of(r).isEmpty());
        QCOMPARE(p->reservation_of(1), QString());
        // Persons: the reservations count their guests; the current row stays.
        p->set_current_row(r);
        const QString key = engines::calendars::calendar_days::guest_order(p->rows()[size_t(r)]);
        p->choose_type_gu(s("C"));
        QCOMPARE(engines::calendars::calendar_days::guest_order(p->rows()[size_t(p->current_row())]), key);
        got.clear();
        for (size_t i = 2; i < p->rows().size(); ++i)
            got << p->rows()[i].ident.left(1) + u':' + day_cells(p->rows()[i], 1);
        got.sort();
        QCOMPARE(got.join(u' '), s("R:1 R:2 R:2"));
    }

    // Beds by category: rows of one type, category and state sum; another state is a row
    // of its own.
    void beds_by_category()
    {
        house_fixture h;
        h.house();
        h.room(s("D1"), 20, 1);
        h.code(s("regcode"), s("01"), {}, s("Booking"), s("BK"));
        h.code(s("guestcode"), s("VIP"), s("01"), s("Important"), s("VI"));
        const QString g1 = house_fixture::guest_no(1);
        h.guest(g1, s("VIP"));
        int n = 0;
        for (const auto& [beds, conf] : std::vector<std::pair<const char*, const char*>>{{"2", "Y"}, {"3", "Y"}, {"1", "N"}}) {
            house_fixture::stay st;
            st.ident = house_fixture::ident(QStringLiteral("S%1").arg(++n));
            st.guest_r = g1;
            st.beds = dec(beds);
            st.number = 1;
            h.days(st, today, 1);
            h.reservation(st.ident, QString::number(n).rightJustified(10), g1,
                          {{s("regcode"), s("01")}, {s("guest_g"), g1}, {s("st_conf"), s(conf)}});
        }
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host(s("a_dayview"));
        auto* p = open_page<calendars::a_calendar03>(host, categories_page, today, 1);
        QVERIFY(p);
        QStringList got;
        for (size_t i = 2; i < p->rows().size(); ++i)
            got << p->rows()[i].text + u'=' + p->rows()[i].day[0];
        QCOMPARE(got.join(u'|'), s("VIN Booking=1|VIY Booking=5"));
    }

    // The year view: the engine's free beds of each day of the year in calendar order, a
    // period begun the year before marks its January days, two periods of one day give two
    // letters, days a month does not have stay empty and white; entering a day moves the
    // host's first day, within the year without a refill.
    void year_view()
    {
        house_fixture h;
        h.house();
        h.room(s("D1"), 10, 1);
        for (const auto& [from, to, letter] : std::vector<std::tuple<date, date, const char*>>{
                 {ymd(2029, 12, 30), ymd(2030, 1, 2), "P"},
                 {ymd(2030, 7, 10), ymd(2030, 7, 10), "A"},
                 {ymd(2030, 7, 9), ymd(2030, 7, 12), "B"},
                 {ymd(2030, 12, 30), ymd(2031, 1, 3), "Q"}})
            h.insert(s("s_days"), {{s("dday"), from}, {s("ddayto"), to}, {s("daytype"), s(letter)}, {s("daytext"), s("mark")}});
        house_fixture::stay st;
        st.ident = house_fixture::ident(s("R1"));
        st.beds = dec("12");
        st.number = 12;
        h.days(st, ymd(2030, 3, 1), 1);
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host;
        auto* p = open_page<calendars::a_calendar01>(host, year_page, today, 7);
        QVERIFY(p);
        const auto& f = p->figures;
        const auto at = [&](int day, int month) { return f.text[size_t(day - 1)][size_t(month - 1)]; };
        QCOMPARE(at(1, 1), s("  10P"));
        QCOMPARE(at(3, 1), s("  10"));
        QCOMPARE(at(10, 7), s("  10BA"));
        QCOMPARE(at(31, 12), s("  10Q"));
        QCOMPARE(at(1, 3), s("  -2"));
        QCOMPARE(f.number[0][2], -2LL);
        for (const auto& [day, month] : std::vector<std::pair<int, int>>{{29, 2}, {30, 2}, {31, 2}, {31, 4}, {31, 11}}) {
            QCOMPARE(at(day, month), QString());
            QCOMPARE(f.colour[size_t(day - 1)][size_t(month - 1)], 0xFFFFFFLL);
        }
        QCOMPARE(f.colour[5][0], calendar_days::yellow_default);  // 6 January 2030, a Sunday
        QVERIFY(p->enter_day(15, 3));
        QCOMPARE(host.first_day(), ymd(2030, 3, 15));
        QCOMPARE(p->tip, QString());
        QVERIFY(!p->enter_day(30, 2));
        QCOMPARE(host.first_day(), ymd(2030, 3, 15));
        QVERIFY(p->enter_day(9, 7));
        QCOMPARE(p->tip, s("mark"));
    }

    // The block chart: a window of 3 days draws 7 bars named by day and month; one of 20
    // days draws 20 named by the day alone.
    void block_chart_bars()
    {
        house_fixture h;
        h.house();
        h.room(s("D1"), 10, 1);
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host(s("a_dayview"));
        auto* p = open_page<calendars::a_calendar_blocks>(host, blocks_page, today, 3);
        QVERIFY(p);
        QCOMPARE(int(p->bars.size()), 7);
        QCOMPARE(p->bars[0].name, s("10 Jun"));
        host.set_nights(20);
        QCOMPARE(int(p->bars.size()), 20);
        QCOMPARE(p->bars[19].name, s("29"));
        QCOMPARE(p->Nelv_vbars1->barCount(), 20);
        // the room-type bar's choice: type B is type 11; a code outside the types is all
        QVERIFY(static_cast<desk_api::host_grid*>(p)->set_room_type(s("b")));
        QCOMPARE(p->getRtype(), s("B"));
        p->setRtype(s("Z"));
        QCOMPARE(p->getRtype(), s(" "));
    }

    // The gender state of a room after its bookings, in order ("1m" = men, mixing allowed).
    void gender_merge_data()
    {
        QTest::addColumn<QString>("bookings");
        QTest::addColumn<int>("beds");
        QTest::addColumn<int>("state");
        QTest::newRow("men then women") << "1,2" << 4 << 3;
        QTest::newRow("men mixing, then women") << "1m,2" << 4 << 3;
        QTest::newRow("women mixing, then women") << "2m,2" << 4 << 2;
        QTest::newRow("women mixing twice") << "2m,2m" << 4 << 6;
        QTest::newRow("mixed stays mixed") << "3,1" << 4 << 3;
        QTest::newRow("no gender leaves it") << "0" << 4 << 4;
        QTest::newRow("a place without beds") << "1" << 0 << 4;
    }
    void gender_merge()
    {
        QFETCH(QString, bookings);
        QFETCH(int, beds);
        QFETCH(int, state);
        int st = 4;
        for (const QString& b : bookings.split(u','))
            st = engines::availability::room_availability::merge_sex(st, b.left(1).toInt(), b.endsWith(u'm'), beds);
        QCOMPARE(st, state);
    }

    // The room list: a 4-bed room with a spare bed booked 2 beds on the first night and 3
    // on the second shows 2 free, as 101(4+1), both reservations and a mixed state; an
    // allotment day past its release marks nothing, another holder's marks its room; a room
    // valid a night too short is listed only because it is booked, and never free.
    void room_list_rows()
    {
        house_fixture h;
        h.house();
        h.insert(s("s_room"), {{s("room"), s("101")}, {s("bed"), dec("4")}, {s("sparebed"), dec("1")}, {s("building"), s("A")}});
        h.room(s("102"), 2, 1);
        h.room(s("103"), 2, 1);
        h.room(s("104"), 2, 1, {}, today);
        const auto stay = [&](const char* tag, date from, const char* room, const char* beds, const char* sex, const char* quota,
                              int qdays, const QString& guest) {
            house_fixture::stay st;
            st.ident = house_fixture::ident(s(tag));
            st.beds = dec(beds);
            st.quota = s(quota);
            st.qdays = qdays;
            st.guest_r = guest;
            h.days(st, from, 1);
            h.booking(st.ident, 1, s(room), {{s("beds"), dec(beds)}, {s("sex"), s(sex)}});
            h.session().execute(s("UPDATE s_reser_d SET match1 = ?, reg = ? WHERE ident = ?"),
                                {xbase::value(s("M") + s(tag)), xbase::value(QString::fromLatin1(tag).mid(1).rightJustified(10)),
                                 xbase::value(st.ident)});
        };
        stay("R1", today, "101", "2", "1", "1", 0, QString(10, u' '));
        stay("R2", today.add_days(1), "101", "3", "2", "1", 0, QString(10, u' '));
        stay("Q1", today, "102", "2", " ", "0", 5, house_fixture::guest_no(9));
        stay("Q2", today, "103", "2", " ", "0", 0, house_fixture::guest_no(9));
        stay("R4", today, "104", "1", " ", "1", 0, QString(10, u' '));
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host;
        auto* p = open_page<calendars::a_calendar05>(host, rooms_page, today, 2);
        QVERIFY(p);
        p->choose_order(s("room"));
        QStringList got;
        for (int r = 0; r < int(p->rows().size()); ++r) {
            const auto& row = p->rows()[size_t(r)];
            got << p->cell(r, 4) + u':' + p->cell(r, 5) + u':' + p->cell(r, 9) + u':' + QString::number(row.sex) +
                       (row.q_own ? s("o") : QString()) + (row.q_other ? s("q") : QString()) + (row.invalid ? s("!") : QString());
        }
        QCOMPARE(got.join(u' '), s("101(4+1):2:MR1/1 MR2/2:3 102(2):2::4 103(2):2::4q 104(2)::MR4/4:4!"));
        // 0 nights: every valid room all free, nothing booked
        host.set_nights(0);
        QCOMPARE(p->cell(0, 5), s("5"));
        QCOMPARE(p->cell(0, 9), QString());
    }

    // The meal plan, split by type: a board row with type X in slots 1 and 2 gives its
    // reservation a blank-type row (slot 3) and an X row (slots 1, 2), and the day and the
    // window an X sum besides the blank one; summed, one row per reservation and day; two
    // reservations of a summed category share one row with both notes.
    void meal_plan_rows()
    {
        house_fixture h;
        h.house();
        h.code(s("guestcode"), s("GRP"), QString(39, u' ') + u'Y', s("Groups"));
        const QString g1 = house_fixture::guest_no(1), g2 = house_fixture::guest_no(2);
        h.guest(g1, s("STD"));
        h.guest(g2, s("GRP"));
        const auto reservation = [&](const char* tag, const QString& guest) {
            h.reservation(house_fixture::ident(s(tag)), QString::fromLatin1(tag).mid(1).rightJustified(10), guest,
                          {{s("match1"), s("M") + s(tag)}, {s("guest_g"), guest}});
        };
        reservation("R1", g1);
        reservation("G1", g2);
        reservation("G2", g2);
        const auto board = [&](const char* tag, const char* info, int q3) {
            h.insert(s("s_reser_bo"), {{s("ident"), house_fixture::ident(s(tag))}, {s("regdate"), today}, {s("position"), s("0001")},
                                       {s("type1"), s("X")}, {s("type2"), s("X")}, {s("quantity1"), dec("1")},
                                       {s("quantity2"), dec("1")}, {s("quantity3"), xbase::decimal(q3)}, {s("info"), s(info)}});
        };
        board("R1", "late", 2);
        board("G1", "veg", 1);
        board("G2", "nuts", 1);
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host(s("a_dayview"));
        auto* p = open_page<calendars::a_calendar10>(host, meals_page, today, 1);
        QVERIFY(p);
        const auto lines = [&] {
            QStringList out;
            for (int r = 0; r < int(p->shown().size()); ++r) {
                const auto& row = p->shown()[size_t(r)];
                out << row.group1 + row.group2 + row.detail + u':' + p->cell(r, 1) + u':' + p->cell(r, 2) + u':' + p->cell(r, 3) + u',' +
                           p->cell(r, 4) + u',' + p->cell(r, 5) + u':' + p->cell(r, 9);
            }
            return out.join(u" | ");
        };
        p->choose_order(s("lkey"));
        QCOMPARE(lines(), s("001:MR1/1::,,2:late | 001:MR1/1:X:1,1,:late | 002:Groups::,,2:veg nuts | 002:Groups:X:2,2,:veg nuts | "
                            "01:Day total::,,4: | 01:Day total:X:3,3,: | 01:Day total::,,: | "
                            "11:06/10/30-06/11/30::,,4: | 11:06/10/30-06/11/30:X:3,3,:"));
        p->choose_type_st(s("B"));
        p->choose_order(s("lkey"));
        QCOMPARE(lines(), s("001:MR1/1::1,1,2:late | 002:Groups::2,2,2:veg nuts | 01:Day total::3,3,4: | 01:Day total::,,: | "
                            "11:06/10/30-06/11/30::3,3,4:"));
        p->choose_guesttype_st(s("B"));
        p->choose_order(s("board3"));
        QCOMPARE(lines(), s("11:06/10/30-06/11/30::3,3,4:"));
        p->choose_order(s("board1"));
        QCOMPARE(p->cell(1, 1), s("MG2/2"));
        QCOMPARE(p->cell(2, 1), s("MR1/1"));
        // 0 nights: one day
        host.set_nights(0);
        QCOMPARE(int(p->shown().size()), 5);
    }

    // The meal plan's day sums carry the house's marked day: a period's days through its last,
    // one starting later from its first day, no other house's period.
    void meal_plan_day_sums_carry_the_marks()
    {
        house_fixture h;
        h.house();
        const auto mark = [&](const QString& firm, const date& from, const date& to, const char* letter) {
            h.insert(s("s_days"), {{s("firm"), firm}, {s("dday"), from}, {s("ddayto"), to}, {s("daytype"), s(letter)}});
        };
        mark(h.firm(), ymd(2030, 6, 3), ymd(2030, 6, 5), "F");
        mark(h.firm(), ymd(2030, 6, 7), ymd(2030, 6, 7), "H");
        mark(s("000"), ymd(2030, 6, 1), ymd(2030, 6, 30), "X");
        QStringList marks;
        for (const auto& r : engines::calendars::meal_plan::rows(h.session(), &h.config(), framework::house_key(h.org(), h.firm()),
                                                                  ymd(2030, 6, 4), 3, {}))
            if (r.group1 == u"0" && r.group2 == u"1" && r.type.trimmed().isEmpty()) {
                // the day's text, its weekday and the mark's letter
                const QString last = r.text1.section(u' ', -1);
                marks << (last.size() == 1 ? last : QString());
            }
        QCOMPARE(marks.join(u','), s("F,F,,H"));
    }

    // The price plan below the free beds: an article's prices with total and average, the
    // persons in house and arrivals of the day, value colours; a public guarantee code's
    // minimum stay and its closed-out article, and its rate plan priced only on the days the
    // restrictions let the window's three nights be booked.
    void price_plan_rows()
    {
        house_fixture h;
        h.house();
        h.room(s("D1"), 10, 1);
        h.article(s("BED"), {{s("artd1"), s("Bed")}});
        h.article(s("CLOSED"), {{s("artd1"), s("Closed out")}});
        h.insert(s("s_pricelist"), {{s("article"), s("BED")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("45")}});
        h.insert(s("s_pricelist"), {{s("article"), s("CLOSED")}, {s("pricedate"), today.add_days(1)}, {s("pricea"), dec("1")}});
        h.insert(s("s_pricelist"), {{s("article"), s("CLOSED")}, {s("pricedate"), today.add_days(2)}, {s("pricea"), dec("0")}});
        h.code(s("priceprod"), s("1"), s("BED     Y"), s("Bed"));
        h.code(s("priceprod0"), s("1"), s("40,255,50,65280"));
        h.code(s("priceprod"), s("2"), s("*GH"), s("In house"));
        h.code(s("priceprod"), s("3"), s("*CI"), s("Arrivals"));
        QString control(254, u' ');
        control.replace(54, 2, s("R1"));
        control.replace(68, 3, s("\"2\""));
        control.replace(110, 6, s("CLOSED"));
        h.code(s("guarantee"), s("G1"), control, s("Flexible"));
        h.session().execute(s("UPDATE c_code SET public = 'Y' WHERE field = 'guarantee' AND code = 'G1'"));
        h.insert(s("s_guest_p"), {{s("guest"), s("X$R1")}, {s("orgc"), h.org()}, {s("firmc"), h.firm()}, {s("article"), s("BED")},
                                  {s("pricedate"), ymd(2030, 1, 1)}, {s("jdiscount"), dec("40")}, {s("guestpr"), s("P")}});
        house_fixture::stay st;
        st.ident = house_fixture::ident(s("R1"));
        st.beds = dec("2");
        st.number = 2;
        st.regcode = s("21");
        h.days(st, today.add_days(1), 2);
        h.reservation(st.ident, s("         1"), QString(10, u' '), {{s("regcode"), s("21")}});
        h.path(st.ident, 1, today.add_days(1), 2, 2);
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host;
        auto* p = open_page<calendars::a_calendar18>(host, price_plan_page, today, 3);
        QVERIFY(p);
        QStringList got;
        for (size_t i = 1; i < p->rows().size(); ++i)
            got << p->rows()[i].reg.trimmed() + u'|' + p->rows()[i].text + u'|' + day_cells(p->rows()[i], 5);
        QCOMPARE(got.mid(0, 2).join(u" / "), s("firm|House 001001|10,8,8,, / ||1,1,1,,"));
        QCOMPARE(got.mid(2, 4).join(u" / "), s("pricehead|House / article|,,,, / |BED(Bed)|45.00,45.00,45.00,=135.00,=45.00 / "
                                               "|In house|,2,2,, / |Arrivals|,1,,,"));
        QCOMPARE(p->rows()[4].daybg[0], 65280LL);
        const qsizetype g = got.indexOf(s("pricehead|G1|,,,,"));
        QVERIFY2(g >= 6, qPrintable(got.join(u'\n')));
        QCOMPARE(got.value(g + 1).section(u'|', 2), s("2,2,2,,"));
        QCOMPARE(got.value(g + 2).section(u'|', 2), s(",1,,,"));
        QCOMPARE(got.value(g + 3), s("|BED(Bed)|40.00,,40.00,=80.00,=40.00"));
    }

    // A rate plan's day whose value is 0 (every day 0, Sundays a value of their own): in
    // percent and amount mode the standard price, in price mode no price.
    void rate_plan_day_of_value_0()
    {
        struct mode_case {
            const char* mode;
            const char* sunday;
            const char* cells;  // Monday 10 to Sunday 16 June
        } cases[] = {
            {"%", "20", "45.00,45.00,45.00,45.00,45.00,45.00,36.00"},
            {"V", "5", "45.00,45.00,45.00,45.00,45.00,45.00,40.00"},
            {"P", "40", ",,,,,,40.00"},
        };
        for (const mode_case& c : cases) {
            house_fixture h;
            h.house();
            h.room(s("D1"), 10, 1);
            h.article(s("BED"), {{s("artd1"), s("Bed")}});
            h.insert(s("s_pricelist"), {{s("article"), s("BED")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("45")}});
            QString control(254, u' ');
            control.replace(54, 2, s("R1"));
            h.code(s("guarantee"), s("G1"), control, s("Flexible"));
            h.session().execute(s("UPDATE c_code SET public = 'Y' WHERE field = 'guarantee' AND code = 'G1'"));
            h.insert(s("s_guest_p"), {{s("guest"), s("X$R1")}, {s("orgc"), h.org()}, {s("firmc"), h.firm()}, {s("article"), s("BED")},
                                      {s("pricedate"), ymd(2030, 1, 1)}, {s("jdiscount"), dec("0")}, {s("jdis7"), dec(c.sunday)},
                                      {s("guestpr"), s(c.mode)}});
            nelvform::set_installation(h.session().inst_ptr());
            plan::a_calendar host;
            auto* p = open_page<calendars::a_calendar18>(host, price_plan_page, today, 7);
            QVERIFY(p);
            QString got;
            for (const auto& r : p->rows())
                if (r.text == s("BED(Bed)"))
                    got = day_cells(r, 7);
            QVERIFY2(got == s(c.cells), qPrintable(s(c.mode) + u' ' + got));
        }
    }

    // Activities: bookings of 3 and 4 places (one from package positions) against 6 give 7
    // booked and -1 free; an article not offered on Tuesdays is missing then; a day full only
    // by reservations of a type beginning with "3" is left out; the last day is included.
    void activity_rows()
    {
        house_fixture h;
        h.house();
        h.article(s("TOUR"), {{s("artd1"), s("City tour")}, {s("activity"), s("Y")}, {s("actmax"), dec("6")}, {s("argr1"), s("A")}});
        h.article(s("BOAT"), {{s("artd1"), s("Boat trip")}, {s("activity"), s("Y")}, {s("actmax"), dec("2")}, {s("argr1"), s("A")},
                              {s("actdow"), s("Y YYYYY")}});
        h.insert(s("s_pricelist"), {{s("article"), s("TOUR")}, {s("pricedate"), today.add_days(1)}, {s("pricea"), dec("12")}});
        h.reservation(house_fixture::ident(s("R1")), s("         1"), QString(10, u' '), {{s("regcode"), s("21")}});
        h.reservation(house_fixture::ident(s("R3")), s("         3"), QString(10, u' '), {{s("regcode"), s("31")}});
        const auto book = [&](const char* tag, const char* article, date d, const char* number, const char* packnum) {
            h.insert(s("s_reser_a"), {{s("ident"), house_fixture::ident(s(tag))}, {s("regdate"), d}, {s("article"), s(article)},
                                      {s("number"), dec(number)}, {s("packnum"), dec(packnum)}});
        };
        book("R1", "TOUR", today, "3", "0");
        book("R3", "TOUR", today, "0", "4");
        book("R3", "BOAT", today.add_days(2), "2", "0");
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host(s("a_dayview"));
        auto* p = open_page<calendars::a_calendar11>(host, activities_page, today, 2);  // Monday 10 .. Wednesday 12 June
        QVERIFY(p);
        QStringList got;
        for (int r = 0; r < int(p->rows().size()); ++r)
            got << p->cell(r, 1) + u' ' + xbase::dtos(p->rows()[size_t(r)].regdate).right(2) + u':' + p->cell(r, 2) + u':' +
                       p->cell(r, 4) + u':' + p->cell(r, 5);
        QCOMPARE(got.join(u" | "), s("Boat trip 10::2: | City tour 10::-1:7 | City tour 11:12.00:6: | City tour 12:12.00:6:"));
        // typing in the name column finds the first row whose name begins with the text and
        // shows the text as the heading until another key ends the search
        const QString heading = p->name_heading();
        const auto type = [&](Qt::Key k, const QString& t = QString()) {
            QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, t);
            return p->type_name(e);
        };
        QVERIFY(!type(Qt::Key_C, s("c")));   // not in the name column
        p->grid->setCurrentIndex(p->grid->model()->index(0, 1));
        QVERIFY(type(Qt::Key_C, s("c")));
        QCOMPARE(p->current_row(), 1);
        QCOMPARE(p->name_heading(), s("C"));
        QVERIFY(type(Qt::Key_I, s("i")));
        QCOMPARE(p->current_row(), 1);
        QVERIFY(type(Qt::Key_Backspace));
        QVERIFY(type(Qt::Key_Backspace));
        QVERIFY(type(Qt::Key_B, s("b")));
        QCOMPARE(p->current_row(), 0);
        QVERIFY(!type(Qt::Key_Down));
        QCOMPARE(p->name_heading(), heading);
    }

    // A report variant names a layout of the reports folder only when it is a plain name:
    // letters, digits, "_" and "-", at most 20; anything else is no variant.
    void report_variant_is_a_plain_name()
    {
        house_fixture h;
        h.house();
        nelvform::set_installation(h.session().inst_ptr());
        framework::g().run.g_appdirectory = h.root() + u'/';
        QDir(h.root()).mkpath(s("reports"));
        const QString ext = QString::fromLatin1(report::layout::report_extension);
        for (const char* name : {"r_calendar04", "r_calendar04X-1"}) {
            QFile f(h.root() + s("/reports/") + s(name) + u'.' + ext);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        plan::a_calendar host;
        auto* p = open_page<calendars::a_calendar04>(host, free_beds_page, today, 3);
        QVERIFY(p);
        auto* variant = host.findChild<QComboBox*>(s("i_report"));
        QVERIFY(variant);
        const auto layout_with = [&](const QString& v) {
            variant->addItem(v);
            variant->setCurrentIndex(variant->count() - 1);
            return QFileInfo(p->output()->layout_file()).fileName();
        };
        QCOMPARE(layout_with(s("X-1")), s("r_calendar04X-1.") + ext);
        QCOMPARE(layout_with(s("X-1\\..\\..")), s("r_calendar04.") + ext);
        QCOMPARE(layout_with(s("X-1/../../r")), s("r_calendar04.") + ext);
        QCOMPARE(layout_with(QString(21, u'X')), s("r_calendar04.") + ext);
        framework::g().run.g_appdirectory.clear();
    }

    // A board condition drops its leading connective and is refused when it names what is no
    // field of the board row, or does not compile.
    void board_condition_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("condition");
        QTest::newRow("and") << "AND type2 = 'VEG'" << true << "type2 = 'VEG'";
        QTest::newRow("or, lower case") << "or quantity2 > 1" << true << "quantity2 > 1";
        QTest::newRow("qualified") << "AND s_reser_bo.boardtype = 'HB'" << true << "s_reser_bo.boardtype = 'HB'";
        QTest::newRow("blank") << "   " << true << "";
        QTest::newRow("unknown field") << "AND nosuch = 1" << false << "nosuch = 1";
        QTest::newRow("no expression") << "AND (" << false << "(";
    }
    void board_condition()
    {
        QFETCH(QString, stored);
        QFETCH(bool, ok);
        QFETCH(QString, condition);
        QString c;
        QCOMPARE(engines::calendars::price_plan::board_condition(stored, c), ok);
        QCOMPARE(c, condition);
    }

    // Every writer's save of a price-plan row refuses a board condition the plan would refuse;
    // another list's text is not looked at.
    void board_condition_refused_at_the_save()
    {
        framework::set_session_rules(engines::reservation::session_rules());
        house_fixture h;
        h.house();
        const QString br = s("*BR") + QString(12, u' ');
        h.code(s("priceprod"), s("1"), br + s("AND type2 = 'VEG'"), s("Vegetarian"));
        h.code(s("priceprod0"), s("1"), br + s("AND nosuch = 1"));
        QString refused;
        try {
            h.code(s("priceprod"), s("2"), br + s("AND nosuch = 1"), s("Broken"));
        } catch (const db::error& e) {
            refused = e.code() == db::errc::refused ? e.message() : QString();
        }
        framework::set_session_rules({});
        QVERIFY2(refused.contains(s("nosuch")), qPrintable(refused));
    }

    // The evaluated price rows: "*BR" sums the second meal of the day's board rows that meet
    // its condition, an unknown field leaves the row empty; "*O" gives its expression's text
    // per day from the day counter.
    void price_plan_evaluated_rows()
    {
        house_fixture h;
        h.house();
        h.room(s("D1"), 10, 1);
        const auto board = [&](const char* tag, const char* type2, const char* q2) {
            h.insert(s("s_reser_bo"), {{s("ident"), house_fixture::ident(s(tag))}, {s("regdate"), today}, {s("position"), s("0001")},
                                       {s("type2"), s(type2)}, {s("quantity2"), dec(q2)}});
        };
        board("R1", "VEG", "3");
        board("R2", "MEAT", "2");
        h.code(s("priceprod"), s("1"), s("*BR") + QString(12, u' ') + s("AND type2 = 'VEG'"), s("Vegetarian"));
        h.code(s("priceprod"), s("2"), s("*BR") + QString(12, u' ') + s("AND nosuch = 1"), s("Broken"));
        h.code(s("priceprod"), s("3"), s("*O") + QString(13, u' ') + s("ALLTRIM(STR(nCnt * 10))"), s("Counter"));
        // fields named in any case, qualified, and the summed one itself
        h.code(s("priceprod"), s("4"), s("*BR") + QString(12, u' ') + s("AND (TYPE2 = 'MEAT' OR s_reser_bo.Quantity2 > 2) AND Position = '0001'"),
               s("Either"));
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host;
        auto* p = open_page<calendars::a_calendar18>(host, price_plan_page, today, 3);
        QVERIFY(p);
        QStringList got;
        for (const auto& r : p->rows())
            if (r.text == u"Vegetarian" || r.text == u"Broken" || r.text == u"Counter" || r.text == u"Either")
                got << r.text + u':' + day_cells(r, 4);
        QCOMPARE(got.join(u" | "), s("Vegetarian:3,,, | Broken:,,, | Counter:20,30,40, | Either:5,,,"));
    }

    // --- the daily price grid -----------------------------------------------------------

    // 45.00 in force from an earlier day, 50 typed on the second day: that day gets 50 and
    // the third day 45.00 again in the old row's currency; the log holds the change; the
    // cell shows what is stored. Retyping the same amount writes nothing. Without the right
    // no cell is open.
    void price_grid_writes_one_day()
    {
        house_fixture h;
        h.house();
        h.article(s("BED"), {{s("artd1"), s("Bed")}});
        h.insert(s("s_pricelist"), {{s("article"), s("BED")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("45")},
                                    {s("pricec"), s("GBP")}});
        h.code(s("priceprod2"), s("1"), s("BED"));
        h.code(s("prseclevel"), s("1"), s("deny:anna"));
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host;
        auto* p = open_page<calendars::a_calendar19>(host, prices_page, today, 3);
        QVERIFY(p);
        QVERIFY(p->allowpricemodification);
        QCOMPARE(int(p->rows().size()), 3);
        const engines::calendars::calendar_row& bed = p->rows()[2];
        QCOMPARE(bed.text, s("BED(Bed)"));
        QCOMPARE(day_cells(bed, 5), s("45.00,45.00,45.00,=135.00,=45.00"));
        QVERIFY(p->header(1).contains(u'\n'));

        p->type_price(2, 2, s("50,5"));
        QCOMPARE(p->last_outcome, day_prices::outcome::written);
        QCOMPARE(stored_prices(h, s("BED")), s("20300101=45.00/GBP 20300611=50.50/ 20300612=45.00/GBP"));
        QCOMPARE(p->cell(2, 2), s("50.50"));
        QCOMPARE(p->cell(2, 4), s("=135.00"));  // the total follows at the next fill
        QStringList logged;
        h.session().read_rows(s("SELECT oldprice, newprice, user FROM s_pricelog WHERE article = ?"), {xbase::value(s("BED"))},
                              [&](const std::vector<xbase::value>& v) {
                                  logged << xbase::alltrim(xbase::str(v[0].number(), 12, 2)) + u'>' +
                                                xbase::alltrim(xbase::str(v[1].number(), 12, 2)) + u' ' + xbase::alltrim(v[2].text());
                                  return true;
                              });
        QCOMPARE(logged.join(u'|'), s("45.00>50.50 BOB"));
        p->type_price(2, 2, s("50.50"));
        QCOMPARE(p->last_outcome, day_prices::outcome::unchanged);
        // The weekday row and the house row take no price.
        p->type_price(1, 1, s("9"));
        QCOMPARE(stored_prices(h, s("BED")), s("20300101=45.00/GBP 20300611=50.50/ 20300612=45.00/GBP"));
        host.refreshdata();
        QCOMPARE(day_cells(p->rows()[2], 5), s("45.00,50.50,45.00,=140.50,=46.83"));

        framework::g().user.g_user = s("anna      ");
        plan::a_calendar host2;
        auto* refused = open_page<calendars::a_calendar19>(host2, prices_page, today, 3);
        QVERIFY(refused && !refused->allowpricemodification);
        refused->type_price(2, 1, s("1"));
        QCOMPARE(stored_prices(h, s("BED")), s("20300101=45.00/GBP 20300611=50.50/ 20300612=45.00/GBP"));
        // nor moves between the price cells by keys, where the user with the right does
        for (auto* page : {p, refused}) {
            page->grid->setCurrentIndex(page->grid->model()->index(2, 1));
            QTest::keyClick(page->grid, Qt::Key_Right);
            QCOMPARE(page->grid->currentIndex().column(), page == p ? 2 : 1);
        }
    }

    // A day whose own row holds a formula: the second button keeps it and stores nothing,
    // the first clears it and stores the price.
    void price_grid_asks_before_a_formula()
    {
        house_fixture h;
        h.house();
        h.insert(s("s_pricelist"), {{s("article"), s("BED")}, {s("pricedate"), today}, {s("pricea"), dec("45")},
                                    {s("pfunction"), xbase::value::memo(s("*f 45"))}});
        day_prices p(h.session(), &h.config(), framework::g());
        const day_prices::edit e{h.key(), s("BED"), today, s("45.00"), s("60"), s("BOB")};
        int asked = 0;
        QCOMPARE(p.set_price(e, [&] { return ++asked, true; }), day_prices::outcome::formula_kept);
        QCOMPARE(asked, 1);
        QCOMPARE(stored_prices(h, s("BED")), s("20300610=45.00/"));
        QCOMPARE(p.set_price(e, [&] { return ++asked, false; }), day_prices::outcome::written);
        QCOMPARE(stored_prices(h, s("BED")), s("20300610=60.00/ 20300611=45.00/"));
        QString formula = s("?");
        h.session().read_rows(s("SELECT pfunction FROM s_pricelist WHERE pricedate = ?"), {xbase::value(today)},
                              [&](const std::vector<xbase::value>& v) {
                                  formula = v[0].is_text() ? v[0].text() : QString();
                                  return false;
                              });
        QCOMPARE(formula.trimmed(), QString());
        // the day after has no row of its own: a day priced from the formula row before
        // it is written without a question
        const day_prices::edit later{h.key(), s("BED"), today.add_days(2), s("45.00"), s("40"), s("BOB")};
        QCOMPARE(p.set_price(later, [&] { return ++asked, true; }), day_prices::outcome::written);
        QCOMPARE(asked, 2);
    }

    // The grid's articles (the code list "priceprod2") are kept between fills while the
    // configuration stands: another desk's change of the list shows at the next fill, and
    // so does a code this session adds.
    void price_grid_articles_after_another_desk()
    {
        house_fixture h;
        h.house();
        for (const char* a : {"BED", "DORM", "TOUR"})
            h.article(s(a), {{s("artd1"), s(a).toLower()}});
        h.code(s("priceprod2"), s("1"), s("BED"));
        h.open_cursors();
        const auto fill = [&] {
            calendar_days d(h.session(), &h.config(), today, 2, {});
            day_prices p(h.session(), &h.config(), framework::g());
            QStringList texts;
            for (const engines::calendars::calendar_row& r : p.rows(d, h.key(), s("House")))
                texts << r.text;
            return texts.mid(1).join(u' ');
        };
        QCOMPARE(fill(), s("BED(bed)"));
        QCOMPARE(fill(), s("BED(bed)"));
        db::session desk2(h.installation());
        desk2.execute(s("UPDATE c_code SET control = ? WHERE field = ? AND code = ?"), {s("DORM"), s("priceprod2"), s("1")});
        QCOMPARE(fill(), s("DORM(dorm)"));
        h.code(s("priceprod2"), s("2"), s("TOUR"));
        QCOMPARE(fill(), s("DORM(dorm) TOUR(tour)"));
    }

    // Two desks type into one cell: the first stores; the second, which showed the old
    // price, is told and forces nothing over; while one desk holds the article the other
    // stores nothing.
    void two_desks_one_price_cell()
    {
        house_fixture h;
        h.house();
        h.insert(s("s_pricelist"), {{s("article"), s("BED")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("45")}});
        db::session desk2(h.installation());
        day_prices one(h.session(), nullptr, framework::g()), two(desk2, nullptr, framework::g());
        const day_prices::edit first{h.key(), s("BED"), today, s("45.00"), s("50"), s("BOB")};
        const day_prices::edit second{h.key(), s("BED"), today, s("45.00"), s("55"), s("EVE")};
        QCOMPARE(one.set_price(first), day_prices::outcome::written);
        QCOMPARE(two.set_price(second), day_prices::outcome::changed_meanwhile);
        QCOMPARE(stored_prices(h, s("BED")), s("20300101=45.00/ 20300610=50.00/ 20300611=45.00/"));

        desk2.set_lock_timeout(200);
        QVERIFY(h.session().lock_name(s("hqvar"), s("s_pricelist ") + h.org() + h.firm() + s("BED     ")));
        const day_prices::edit third{h.key(), s("BED"), today, s("50.00"), s("52"), s("EVE")};
        QCOMPARE(two.set_price(third), day_prices::outcome::locked);
        h.session().unlock_name(s("hqvar"), s("s_pricelist ") + h.org() + h.firm() + s("BED     "));
        QCOMPARE(two.set_price(third), day_prices::outcome::written);
        QCOMPARE(stored_prices(h, s("BED")), s("20300101=45.00/ 20300610=52.00/ 20300611=45.00/"));
    }
};

QTEST_MAIN(test_calendars)
#include "test_calendars.moc"
