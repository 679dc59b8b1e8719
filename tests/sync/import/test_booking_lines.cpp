// The lines of a booking that take capacity, and catalogue requests, over a run of the test's
// own: allotment lines moving the allotment's day counts and placeholder days (one stay, more
// than one, outside the allotment, overbooked, Hostelworld's whole rooms), activities and
// meeting rooms booked and replaced by a modification, the default price lines; a catalogue
// request stored as an inquiry with its letter queued; a failed save; another desk holding the
// allotment or the counter. On the files and on the server.
#include <QtTest>

#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "fixtures/recording_run.h"
#include "import_setup.h"
#include "platform/os/clock.h"
#include "engines/sync/booking_import.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

using import_setup::count;
using import_setup::ctl;
using import_setup::set_code;
using import_setup::text;

const QString allotment = house_fixture::ident(s("QA"));

// The house with a connection of kind `kind` selling allotment Q1 (1-10 July 2030): slot 0
// "DBL" double rooms of room type 1 (two beds each) with 5 left a night, slot 1 "DORM" beds
// with 1 left, and its placeholder days.
void setup(house_fixture& h, const QString& kind = s("R"), const QString& reg = s("Q1"))
{
    import_setup::web_connection(h, kind, ctl({{11, "N"}}), {}, {{s("reg"), value(reg)}, {s("catcode"), value(s("CA"))}});
    h.allotment(allotment, s("Q1"), QString(10, u' '),
                {{s("arrival"), ymd(2030, 7, 1)}, {s("departure"), ymd(2030, 7, 10)}, {s("store"), s("Y")},
                 {s("qnam_0"), s("DBL")}, {s("qrto0"), s("*")}, {s("qrt0"), dec("1")}, {s("qrtype0"), s("1")},
                 {s("qnbo0"), s("*")}, {s("qnb0"), dec("2")}, {s("qnam_1"), s("DORM")}, {s("qnbo1"), s("*")},
                 {s("qnb1"), dec("1")}, {s("rtypehw0"), s("1")}, {s("bed0"), dec("2")}});
    house_fixture::stay hold;
    hold.ident = allotment;
    hold.quota = s("0");
    for (int d = 1; d <= 9; ++d)
        h.allotment_day(allotment, ymd(2030, 7, d), {5, 1});
    h.days(hold, ymd(2030, 7, 1), 9);
}

// Ann Smith's booking 41 from 1 to 4 July 2030, with more entries.
void booking(engines::sync::booking_record& r, const std::vector<std::pair<QString, QString>>& more = {})
{
    r.clear();
    const std::pair<const char*, const char*> base[] = {
        {"regnr", "41"},   {"f_regnr", "BK-1"},       {"type", "B"},          {"lastname", "Smith"},
        {"firstname", "Ann"}, {"mail", "ann@example.com"}, {"arrival", "2030-07-01"}, {"depart", "2030-07-04"},
        {"per", "2"}};
    for (const auto& [k, v] : base)
        r.add(s(k), s(v));
    for (const auto& [k, v] : more)
        r.add(k, v);
}

std::vector<std::pair<QString, QString>> lines_of(const char* key, const QStringList& lines)
{
    std::vector<std::pair<QString, QString>> out;
    for (const QString& l : lines)
        out.emplace_back(s(key), l);
    return out;
}

long long day_count(house_fixture& h, int day, int slot = 0)
{
    return count(h, s("SELECT quota_%1 FROM s_quota_d WHERE regdate = ?").arg(slot), {value(ymd(2030, 7, day))});
}

}  // namespace

class test_booking_lines : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        import_setup::start_case(s("*KOVAUTO  "));
    }
    void cleanup() { os::clock::reset(); }

    void allotment_lines_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("reg");         // the connection's allotment
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("counts");      // slot 0 and 1 on 1 to 4 July
        QTest::addColumn<QString>("path");        // rtr1/beds of the path, "" without
        QTest::addColumn<bool>("several");        // more than one stay: noted, alternative type
        QTest::addColumn<QString>("warning");     // the first warning's number
        QTest::newRow("one stay") << s("nelv") << s("Q1")
                                  << QStringList{s("2030-07-01 -1 0"), s("2030-07-02 -1 0"), s("2030-07-03 -1 0")}
                                  << s("4 1|4 1|4 1|5 1") << s("1/2") << false << QString();
        QTest::newRow("a gap") << s("nelv") << s("Q1") << QStringList{s("2030-07-01 -1 0"), s("2030-07-03 -1 0")}
                               << s("4 1|5 1|4 1|5 1") << QString() << true << QString();
        QTest::newRow("other numbers") << s("nelv") << s("Q1") << QStringList{s("2030-07-01 -1 0"), s("2030-07-02 -2 0")}
                                       << s("4 1|3 1|5 1|5 1") << QString() << true << QString();
        QTest::newRow("all zero") << s("nelv") << s("Q1") << QStringList{s("2030-07-01 0 0")} << s("5 1|5 1|5 1|5 1")
                                  << QString() << false << QString();
        QTest::newRow("overbooked") << s("nelv") << s("Q1") << QStringList{s("2030-07-01 0 -3")} << s("5 0|5 1|5 1|5 1")
                                    << s("0/3") << false << s("751");
        QTest::newRow("missing number") << s("nelv") << s("Q1") << QStringList{s("2030-07-01 -1")} << s("4 1|5 1|5 1|5 1")
                                        << s("1/2") << false << QString();
        QTest::newRow("departure day") << s("nelv") << s("Q1") << QStringList{s("2030-07-10 -1 0")} << s("5 1|5 1|5 1|5 1")
                                       << QString() << false << s("752");
        QTest::newRow("no allotment") << s("nelv") << s("Q9") << QStringList{s("2030-07-01 -1 0")} << s("5 1|5 1|5 1|5 1")
                                      << QString() << false << s("753");
        // Hostelworld sells private rooms whole: -3 beds of two-bed rooms take two rooms
        QTest::newRow("whole rooms") << s("howo") << s("Q1") << QStringList{s("2030-07-01 -3 0")} << s("1 1|5 1|5 1|5 1")
                                     << s("4/8") << false << QString();
    }
    void allotment_lines()
    {
        QFETCH(QString, server);
        QFETCH(QString, reg);
        QFETCH(QStringList, lines);
        QFETCH(QString, counts);
        QFETCH(QString, path);
        QFETCH(bool, several);
        QFETCH(QString, warning);
        house_fixture h;
        setup(h, s("R"), reg);
        const xbase::datetime before = xbase::datetime::from_parts(ymd(2030, 1, 1));
        h.session().execute(s("UPDATE s_quota_d SET cdate = ?"), {value(before)});
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        run.set_server_type(server);
        booking(run.booking(), lines_of("quota", lines));
        engines::sync::booking_import imp(run);
        QVERIFY2(imp.create_main(), qPrintable(run.error_lines().join(u'|')));
        QStringList got;
        for (int d = 1; d <= 4; ++d)
            got << QString::number(day_count(h, d)) + u' ' + QString::number(day_count(h, d, 1));
        QCOMPARE(got.join(u'|'), counts);
        // a changed day is stamped for the upload and its placeholder day holds what is left
        for (int d = 1; d <= 4; ++d) {
            const bool changed = got[d - 1] != u"5 1";
            QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_quota_d WHERE regdate = ? AND cdate > ?"), {value(ymd(2030, 7, d)), value(before)}),
                     changed ? 1LL : 0LL);
            const long long rooms = count(h, s("SELECT rt1 FROM s_reser_d WHERE ident = ? AND regdate = ?"), {value(allotment), value(ymd(2030, 7, d))});
            if (changed)
                QCOMPARE(rooms, day_count(h, d));
        }
        // one stay: its need per room type and in beds is the path's
        if (!path.isEmpty())
            QCOMPARE(QString::number(count(h, s("SELECT rtr1 FROM s_reser_p"))) + u'/' + QString::number(count(h, s("SELECT beds FROM s_reser_p"))),
                     path);
        const QString memo = text(h, s("SELECT memo FROM s_reser"));
        QCOMPARE(memo.contains(s("Error 714")), several);
        QCOMPARE(text(h, s("SELECT regcode FROM s_reser")), several ? s("02") : s("01"));
        QCOMPARE((run.held_floats.count(s("001001")) > 0), several);
        QCOMPARE(run.warnings.empty() ? QString() : run.warnings.front().left(3), warning);
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 42LL);
    }

    // A connection that books inquiries warns of a booking with allotment lines.
    void inquiry_with_allotment_lines()
    {
        house_fixture h;
        setup(h);
        h.session().execute(s("UPDATE s_internet SET in_per2per = '20'"));
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), lines_of("quota", {s("2030-07-01 -1 0")}));
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QCOMPARE(QStringList(run.warnings.begin(), run.warnings.end()), QStringList{s("754WEB1")});
    }

    // Activities and meeting-room hours of the house are booked; lines naming what the house
    // does not have are passed over; a modification replaces what the booking booked before.
    void activities_and_meeting_rooms()
    {
        house_fixture h;
        setup(h);
        h.article(s("CANOE"), {{s("activity"), s("Y")}});
        h.article(s("BIKE"), {{s("activity"), s("N")}});
        h.insert(s("s_croom"), {{s("croom"), s("HALL")}, {s("hierarchy"), s("1")}});
        set_code(h, s("regcode"), s("07"), ctl({{2, "Y"}}));
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        auto more = lines_of("extra_quota", {s("2030-07-02 CANOE -2"), s("2030-07-02 BIKE -1"), s("2030-07-03 GHOST -1")});
        for (const auto& l : lines_of("croom_quota", {s("2030-07-02_2030-07-03 HALL!_!   BBBB"), s("2030-07-02_2030-07-02 NOROOM!_!B")}))
            more.push_back(l);
        booking(run.booking(), more);
        engines::sync::booking_import imp(run);
        QVERIFY2(imp.create_main(), qPrintable(run.error_lines().join(u'|')));
        const QString ident = text(h, s("SELECT ident FROM s_reser"));
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_a")), 1LL);
        QCOMPARE(text(h, s("SELECT article FROM s_reser_a WHERE ident = ?"), {value(ident)}).trimmed(), s("CANOE"));
        QCOMPARE(count(h, s("SELECT number FROM s_reser_a")), 2LL);
        QCOMPARE(text(h, s("SELECT user FROM s_reser_a")).trimmed(), s("*KOVAUTO"));
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_cr WHERE ident = ?"), {value(ident)}), 1LL);
        QCOMPARE(text(h, s("SELECT hierarchy FROM s_reser_cr")), s("1"));
        QString hours;
        for (int k = 1; k <= 8; ++k)
            hours += text(h, s("SELECT own%1 FROM s_reser_cr").arg(k, 2, 10, QChar(u'0')));
        QCOMPARE(hours, s("   BBBB "));

        // the booking changed: three canoes, no meeting room; a clerk's own activity stays
        h.insert(s("s_reser_a"), {{s("ident"), ident}, {s("regdate"), ymd(2030, 7, 3)}, {s("article"), s("CANOE")}, {s("number"), dec("1")}});
        run.hand_over_members().modifyregcode = s("07");
        booking(run.booking(), {{s("regnr"), s("42")}, {s("extra_quota"), s("2030-07-02 CANOE -3")}});
        QVERIFY2(imp.create_main(), qPrintable(run.error_lines().join(u'|')));
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 1LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_a")), 2LL);
        QCOMPARE(count(h, s("SELECT number FROM s_reser_a WHERE regdate = ?"), {value(ymd(2030, 7, 2))}), 3LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_cr")), 0LL);
    }

    // A new booking takes the default price lines of the connection's type; a modification
    // none again.
    void price_lines()
    {
        house_fixture h;
        setup(h);
        h.code(s("regcode_ar"), s("01 01"), ctl({{1, "BRK"}, {9, "Breakfast"}, {49, "01"}, {51, "000150"}}));
        h.code(s("regcode_ar"), s("01 02"), ctl({{1, "TAX"}, {9, "City tax"}, {49, "02"}, {51, "000100"}}));
        h.code(s("regcode_ar"), s("02 01"), ctl({{1, "OTHER"}}));
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking());
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_pr")), 2LL);
        QCOMPARE(text(h, s("SELECT article FROM s_reser_pr WHERE itemid = 1")).trimmed(), s("BRK"));
        QCOMPARE(text(h, s("SELECT info FROM s_reser_pr WHERE itemid = 1")).trimmed(), s("Breakfast"));
        QCOMPARE(text(h, s("SELECT billit FROM s_reser_pr WHERE itemid = 1")), s("01"));
        QCOMPARE(count(h, s("SELECT billtimes * 100 FROM s_reser_pr WHERE itemid = 1")), 150LL);
        QCOMPARE(count(h, s("SELECT prorder FROM s_reser_pr WHERE article = 'TAX'")), 2LL);
        QCOMPARE(count(h, s("SELECT pricea * 100 FROM s_reser_pr WHERE itemid = 2")), 0LL);
        run.hand_over_members().modifyregcode = s("01");
        booking(run.booking(), {{s("regnr"), s("42")}});
        QVERIFY(imp.create_main());
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_pr")), 2LL);
    }

    // A save that fails stores none of it: the allotment keeps its counts, the connection its
    // next booking number; the next run takes it.
    void failed_save_keeps_the_allotment()
    {
        house_fixture h;
        setup(h);
        h.refuse(s("s_reser_p"), s("INSERT"), s("1 = 1"));
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), lines_of("quota", {s("2030-07-01 -1 0")}));
        engines::sync::booking_import imp(run);
        QVERIFY(!imp.create_main());
        QCOMPARE(day_count(h, 1), 5LL);
        QCOMPARE(count(h, s("SELECT rt1 FROM s_reser_d WHERE ident = ? AND regdate = ?"), {value(allotment), value(ymd(2030, 7, 1))}), 0LL);
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 5LL);
        h.lift_refusal(s("s_reser_p"));
        booking(run.booking(), lines_of("quota", {s("2030-07-01 -1 0")}));
        QVERIFY(imp.create_main());
        QCOMPARE(day_count(h, 1), 4LL);
        QCOMPARE(count(h, s("SELECT rt1 FROM s_reser_d WHERE ident = ? AND regdate = ?"), {value(allotment), value(ymd(2030, 7, 1))}), 4LL);
    }

    // A desk holds the allotment's head (its allotment form in edit): the booking is not
    // taken, nothing stored, and comes again; while the import holds it, no desk gets it.
    void allotment_held_by_another_desk()
    {
        house_fixture h;
        setup(h);
        db::session other(h.installation());
        other.set_lock_timeout(100);
        db::cursor& desk = other.open(s("s_quota"), s("t_quota"), db::buffering::table);
        desk.go_top();
        QVERIFY(desk.lock());
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), lines_of("quota", {s("2030-07-01 -1 0")}));
        engines::sync::booking_import imp(run);
        QVERIFY(!imp.create_main());
        QCOMPARE(run.error_lines().join(u'|'), s("0/702: 001/001/Q1"));
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 0LL);
        QCOMPARE(day_count(h, 1), 5LL);
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 5LL);
        desk.unlock();

        bool desk_got_it = true;
        run.before_save = [&] { desk_got_it = desk.lock(); };
        run.errors.clear();
        QVERIFY2(imp.create_main(), qPrintable(run.error_lines().join(u'|')));
        QVERIFY(!desk_got_it);
        QCOMPARE(day_count(h, 1), 4LL);
        // let go after the save
        QVERIFY(desk.lock());
        desk.unlock();
    }

    void catalogue_requests_data()
    {
        QTest::addColumn<bool>("exclusion");   // a no_cat entry
        QTest::addColumn<QString>("list");     // its control
        QTest::addColumn<QString>("source");   // the request's fromd
        QTest::addColumn<QString>("key");      // the booking's guest
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("new_guest");
        QTest::newRow("no list") << false << QString() << s("A") << QString() << true << true;
        QTest::newRow("listed A") << true << s(" A,B ") << s("A") << QString() << false << false;
        QTest::newRow("listed B") << true << s("A,B") << s("B") << QString() << false << false;
        QTest::newRow("AB is not listed") << true << s("A,B") << s("AB") << QString() << true << true;
        QTest::newRow("no source, listed A,B") << true << s("A,B") << QString() << QString() << true << true;
        QTest::newRow("empty list, no source") << true << QString() << QString() << QString() << false << false;
        QTest::newRow("empty list, a source") << true << QString() << s("X") << QString() << true << true;
        QTest::newRow("the guest's number") << false << QString() << s("A") << s("       123") << true << false;
        QTest::newRow("a number as typed") << false << QString() << s("A") << s("123") << true << true;
    }
    void catalogue_requests()
    {
        QFETCH(bool, exclusion);
        QFETCH(QString, list);
        QFETCH(QString, source);
        QFETCH(QString, key);
        QFETCH(bool, stored);
        QFETCH(bool, new_guest);
        house_fixture h;
        setup(h, s("K"));
        h.guest(house_fixture::guest_no(123), s("AA"), {{s("lastname"), s("Known")}, {s("language"), s("D ")}});
        h.code(s("catcode"), s("CA"), ctl({{1, "STAFF1"}, {11, "INF"}}));
        h.code(s("letter"), s("INF"), ctl({{2, "2"}}));
        if (exclusion)
            h.code(s("no_cat"), QString(), list);
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {{s("fromd"), source},
                                {s("guest"), key},
                                {s("date"), s("2030-06-09")},
                                {s("house-name"), s("Lake House")},
                                {s("txt"), s("Please send the brochure")},
                                {s("catplan"), s("SUMMER")},
                                {s("mail_body"), s("Dear house")}});
        engines::sync::booking_import imp(run);
        QVERIFY2(imp.create_main(), qPrintable(run.error_lines().join(u'|')));
        QCOMPARE(run.config_form(), s("m_internet"));
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 42LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 0LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_inquiry")), stored ? 1LL : 0LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest")), new_guest ? 2LL : 1LL);
        if (!stored)
            return;
        const QString guest = new_guest ? house_fixture::guest_no(100) : house_fixture::guest_no(123);
        QCOMPARE(text(h, s("SELECT guest FROM s_inquiry")), guest);
        QCOMPARE(text(h, s("SELECT reg FROM s_inquiry")), s("      5000"));
        // the inquiry form's counter
        QCOMPARE(count(h, s("SELECT nnumber FROM c_number WHERE field = 'reg' ORDER BY nnumber DESC")), 5001LL);
        QCOMPARE(text(h, s("SELECT staff FROM s_inquiry")).trimmed(), s("STAFF1"));
        QCOMPARE(text(h, s("SELECT catcode FROM s_inquiry")).trimmed(), s("CA"));
        QCOMPARE(text(h, s("SELECT match1 FROM s_inquiry")).trimmed(), s("SMITH ANN"));
        QCOMPARE(text(h, s("SELECT catplan FROM s_inquiry")).trimmed(), s("SUMMER"));
        QCOMPARE(text(h, s("SELECT email FROM s_inquiry")).trimmed(), s("ann@example.com"));
        QCOMPARE(text(h, s("SELECT in_mail FROM s_inquiry")), s("Dear house"));
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_inquiry WHERE inquiry = ?"), {value(ymd(2030, 6, 9))}), 1LL);
        QVERIFY(text(h, s("SELECT memo FROM s_inquiry")).endsWith(source + s("\r\nLake House\r\n\r\nPlease send the brochure")));
        // the category's letter, two copies, in the guest's language, with the inquiry's number
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_spool WHERE letter = 'INF' AND reg = ?"), {value(s("      5000"))}), 2LL);
        QCOMPARE(count(h, s("SELECT SUM(count) FROM s_spool")), 1LL);
        QCOMPARE(text(h, s("SELECT language FROM s_spool")), new_guest ? s("  ") : s("D "));
        // the inquiry's history row in the guest file, as every inquiry save keeps it
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest_st WHERE guest = ?"), {value(guest)}), 1LL);
    }

    // The save of a request fails: no inquiry, no letter, no guest; the number drawn is a gap.
    // A counter another desk holds gives no number: the request is not taken and comes again.
    void catalogue_not_stored()
    {
        house_fixture h;
        setup(h, s("K"));
        h.code(s("catcode"), s("CA"), ctl({{1, "STAFF1"}, {11, "INF"}}));
        h.code(s("letter"), s("INF"), ctl({{2, "1"}}));
        h.refuse(s("s_inquiry"), s("INSERT"), s("1 = 1"));
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {{s("fromd"), s("A")}});
        engines::sync::booking_import imp(run);
        QVERIFY(!imp.create_main());
        for (const char* t : {"s_inquiry", "s_spool", "s_guest", "s_guest_st"})
            QCOMPARE(count(h, s("SELECT COUNT(*) FROM %1").arg(s(t))), 0LL);
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 5LL);
        h.lift_refusal(s("s_inquiry"));

        db::session other(h.installation());
        db::cursor& n = other.open(s("c_number"), s("t_number"), db::buffering::table);
        for (n.go_top(); !n.eof(); n.skip())
            QVERIFY(n.lock());
        run.errors.clear();
        QVERIFY(!imp.create_main());
        QCOMPARE(run.error_lines().join(u'|'), s("0/729: reg | 41"));
        QCOMPARE(run.config_form(), s("m_internet"));  // the form name given back after the refusal
        for (const char* t : {"s_inquiry", "s_spool", "s_guest"})
            QCOMPARE(count(h, s("SELECT COUNT(*) FROM %1").arg(s(t))), 0LL);
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 5LL);
        n.unlock_all();
        QVERIFY(imp.create_main());
        QCOMPARE(text(h, s("SELECT reg FROM s_inquiry")), s("      5001"));  // 5000 went with the failed save
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_spool")), 1LL);
    }
};

QTEST_MAIN(test_booking_lines)
#include "test_booking_lines.moc"
