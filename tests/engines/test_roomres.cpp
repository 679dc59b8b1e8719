// Room allocation engine: the room work cursor over a stay (free beds, genders, allotment
// marks, other bookings), the booking primitives and their refusals, the room bookings and
// path counters writetable keeps (as a property over random sequences), and the save that
// refuses a bed booked twice by two workstations.
#include <map>
#include <optional>

#include <QtTest>

#include <random>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include "engines/availability/room_booking_check.h"
#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_roomres.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/house_fixture.h"
#include "fixtures/workstations.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation_desk.h"

using engines::common::reservation_context;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

#include "roomres_desk.h"

using namespace roomres_test;


class test_roomres : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        framework::g().inst.g_rtex = false;
    }
    void cleanup() { os::clock::reset(); }

    // One stay of 3 nights over rooms that other bookings, allotments and the path itself
    // hold in different ways.
    void work_cursor_snapshot()
    {
        desk d;
        for (const char* r : {"101", "102", "103", "105", "106"})
            d.h.room(QString::fromLatin1(r), 4, 1);
        d.h.room(QStringLiteral("104"), 4, 1, arrival1.add_days(1));   // valid from the 2nd night
        d.h.room(QStringLiteral("107"), 4, 1, {}, arrival1.add_days(2)); // valid until the last night
        d.stay(3, 2);
        d.other(QStringLiteral("O1"), QStringLiteral("101"), "2", arrival1.add_days(1), 1, {{QStringLiteral("sex"), QStringLiteral("1")}});
        d.other(QStringLiteral("O2"), QStringLiteral("102"), "1", arrival1, 1, {{QStringLiteral("sex"), QStringLiteral("1")}});
        d.other(QStringLiteral("O3"), QStringLiteral("102"), "1", arrival1, 1, {{QStringLiteral("sex"), QStringLiteral("2")}});
        d.other(QStringLiteral("O4"), QStringLiteral("103"), "1", arrival1, 3, {{QStringLiteral("sex"), QStringLiteral("2")},
                                                                                {QStringLiteral("mix"), true}});
        // allotment of another guest: marks only
        d.other(QStringLiteral("A1"), QStringLiteral("105"), "4", arrival1, 3, {}, QStringLiteral("0"));
        // reduce_q "U" never blocks a room
        {
            house_fixture::stay s;
            s.ident = QStringLiteral("U1");
            s.beds = dec("4");
            s.reduce_q = QStringLiteral("U");
            d.h.days(s, arrival1, 3);
            d.h.booking(QStringLiteral("U1"), 1, QStringLiteral("106"), {{QStringLiteral("beds"), dec("4")}});
        }
        // own booking of 2 beds in the allotment room and in a room of a later validity
        d.h.booking(R1, 1, QStringLiteral("105"), {{QStringLiteral("beds"), dec("2")}});
        d.open();
        QVERIFY(d.rr->wrongquota);

        struct want { const char* room; const char* free; const char* sex; const char* q_other; const char* booked; };
        const want rows[] = {
            {"101", "2", "1", "F", "Y"},        // 2 beds on one night of three
            {"102", "2", "3", "F", "Y"},    // two 1-bed bookings of one night, both genders
            {"103", "3", "6", "F", "Y"},        // the same bed on every night, female allowing mix
            {"105", "2", "4", "T", ""},           // allotment: no bed taken, own 2 beds
            {"106", "4", "4", "F", ""},           // unassigned reservation
            {"107", "4", "4", "F", ""},           // valid until the last night
        };
        for (const want& r : rows) {
            QVERIFY2(d.on(QString::fromLatin1(r.room)), r.room);
            QCOMPARE(d.wv("free"), QString::fromLatin1(r.free));
            QCOMPARE(d.wv("sex"), QString::fromLatin1(r.sex));
            QCOMPARE(d.wv("q_other"), QString::fromLatin1(r.q_other));
            QCOMPARE(!d.wv("booked").isEmpty(), *r.booked != 0);
        }
        QVERIFY(!d.on(QStringLiteral("104")));
        QVERIFY(d.on(QStringLiteral("105")));
        QCOMPARE(d.wv("beds"), QStringLiteral("2"));
    }

    // A fill counts what is stored when it runs: a booking this session stored after the
    // fill before, and another program's change of it on its own connection, are seen by the
    // next fill, and what the allocation changed in the cursor goes with it.
    void work_cursor_follows_stored_bookings()
    {
        desk d;
        for (const char* r : {"101", "102", "103"})
            d.h.room(QString::fromLatin1(r), 4, 1);
        d.stay(3, 2);
        d.open();
        QVERIFY(d.on(QStringLiteral("102")));
        QCOMPARE(d.wv("free"), QStringLiteral("4"));
        QVERIFY(d.on(QStringLiteral("101")));
        d.rr->group = 0;
        d.rr->bookbed();
        QCOMPARE(d.wv("beds"), QStringLiteral("1"));
        d.c("s_reser_hq").revert_all();

        d.other(QStringLiteral("O1"), QStringLiteral("102"), "3", arrival1, 3);
        d.rr->book_init();
        QVERIFY(d.on(QStringLiteral("101")));
        QCOMPARE(d.wv("beds"), QStringLiteral("0"));
        QCOMPARE(d.wv("free"), QStringLiteral("4"));
        QVERIFY(d.on(QStringLiteral("102")));
        QCOMPARE(d.wv("free"), QStringLiteral("1"));
        QVERIFY(!d.wv("booked").isEmpty());

        d.h.raw_sql(QStringLiteral("hqvar"), QStringLiteral("UPDATE s_reser_hq SET beds = beds / 3 WHERE ident LIKE 'O1%'"));
        d.rr->book_init();
        QVERIFY(d.on(QStringLiteral("102")));
        QCOMPARE(d.wv("free"), QStringLiteral("3"));
    }

    // Inside a period read once, a fill counts what a fill of the path's own nights counts
    // (the bookings of nights the path does not stay left out) and sees a change of the
    // stored bookings at the next fill, also under a nested period; a path whose nights go
    // beyond the period reads its own.
    void work_cursor_period_read_once()
    {
        desk d;
        for (const char* r : {"101", "102", "103"})
            d.h.room(QString::fromLatin1(r), 4, 1);
        d.stay(3, 2);
        d.other(QStringLiteral("O1"), QStringLiteral("102"), "3", arrival1, 3);
        d.other(QStringLiteral("O2"), QStringLiteral("103"), "2", arrival1.add_days(3), 2);  // after the stay
        d.other(QStringLiteral("O3"), QStringLiteral("101"), "1", arrival1.add_days(2), 2);  // from its last night
        d.open();
        const auto free_beds = [&] {
            d.rr->book_init();
            QStringList out;
            for (const char* r : {"101", "102", "103"}) {
                if (!d.on(QString::fromLatin1(r)))
                    return QStringLiteral("no room ") + QString::fromLatin1(r);
                out << d.wv("free");
            }
            return out.join(u' ');
        };
        // Another program's change of O1's beds (stored as mantissas: scaled in place).
        const auto o1_beds = [&](const char* scaled) {
            d.h.raw_sql(QStringLiteral("hqvar"),
                        QStringLiteral("UPDATE s_reser_hq SET beds = beds %1 WHERE ident LIKE 'O1%'").arg(QString::fromLatin1(scaled)));
        };
        QCOMPARE(free_beds(), QStringLiteral("3 1 4"));
        {
            const f_roomres::stored_period_scope period(*d.rr, arrival1.add_days(-7), arrival1.add_days(7));
            QCOMPARE(free_beds(), QStringLiteral("3 1 4"));
            o1_beds("/ 3");
            QCOMPARE(free_beds(), QStringLiteral("3 3 4"));
            const f_roomres::stored_period_scope nested(*d.rr, arrival1, arrival1);
            o1_beds("* 2");
            QCOMPARE(free_beds(), QStringLiteral("3 2 4"));
        }
        const f_roomres::stored_period_scope shorter(*d.rr, arrival1, arrival1.add_days(1));
        o1_beds("* 3 / 2");
        QCOMPARE(free_beds(), QStringLiteral("3 1 4"));
    }

    // The rooms and their descriptions, kept from one fill to the next, follow every change
    // of them: a room's beds, type and validity, a room added, a type's description edited.
    void work_cursor_follows_room_changes()
    {
        desk d;
        d.h.code(QStringLiteral("rtype"), QStringLiteral("1"), {}, QStringLiteral("Dorm"));
        d.h.code(QStringLiteral("rtype"), QStringLiteral("2"), {}, QStringLiteral("Double"));
        d.h.room(QStringLiteral("101"), 4, 1);
        d.h.room(QStringLiteral("102"), 2, 1);
        d.stay(3, 2);
        d.open();
        const auto rooms = [&] {
            d.rr->book_init();
            QStringList out;
            for (const char* r : {"101", "102", "103"})
                out << QString::fromLatin1(r) + u':'
                           + (d.on(QString::fromLatin1(r)) ? d.wv("bed") + u':' + d.wv("free") + u':' + d.wv("des_rtype") : QStringLiteral("-"));
            return out.join(u' ');
        };
        db::session& s = d.h.session();
        const auto sql = [&](const char* text, const std::vector<xbase::value>& values = {}) {
            s.execute(QString::fromLatin1(text), values);
        };
        QCOMPARE(rooms(), QStringLiteral("101:4:4:Dorm 102:2:2:Dorm 103:-"));
        QCOMPARE(rooms(), QStringLiteral("101:4:4:Dorm 102:2:2:Dorm 103:-"));
        sql("UPDATE s_room SET bed = 6 WHERE room LIKE '101%'");
        QCOMPARE(rooms(), QStringLiteral("101:6:6:Dorm 102:2:2:Dorm 103:-"));
        sql("UPDATE s_room SET rtype = '2', rt = 2 WHERE room LIKE '102%'");
        QCOMPARE(rooms(), QStringLiteral("101:6:6:Dorm 102:2:2:Double 103:-"));
        d.h.room(QStringLiteral("103"), 3, 1);
        QCOMPARE(rooms(), QStringLiteral("101:6:6:Dorm 102:2:2:Double 103:3:3:Dorm"));
        sql("UPDATE s_room SET dfrom = ? WHERE room LIKE '101%'", {xbase::value(arrival1.add_days(1))});
        QCOMPARE(rooms(), QStringLiteral("101:- 102:2:2:Double 103:3:3:Dorm"));
        sql("UPDATE c_code_d SET descript = 'Dormitory' WHERE field = 'rtype' AND code = '1'");
        QCOMPARE(rooms(), QStringLiteral("101:- 102:2:2:Double 103:3:3:Dormitory"));
    }

    // Other reservations whose bookings wait in the session's buffers count as the buffers
    // hold them at every fill, also when they change between two fills (what the engine
    // keeps of them from one fill to the next follows): more beds, another room, the head
    // made an allotment, fields it does not read, a booking deleted and recalled, one
    // added, the buffers given back as stored.
    void waiting_reservations_follow_the_buffers()
    {
        desk d;
        for (const char* r : {"101", "102"})
            d.h.room(QString::fromLatin1(r), 4, 1);
        d.stay(3, 2);
        d.h.reservation(QStringLiteral("O1"), QStringLiteral("2"), house_fixture::guest_no(2));
        d.h.path(QStringLiteral("O1"), 1, arrival1, 3, 2);
        d.other(QStringLiteral("O1"), QStringLiteral("101"), "2", arrival1, 3);
        d.rules.pending_reservations = true;
        d.open();
        const QString key = d.h.org() + d.h.firm();
        db::cursor& heads = d.c("s_reser");
        db::cursor& bookings = d.c("s_reser_hq");
        const auto fill = [&] {
            heads.set_order(QStringLiteral("lkey"));
            QVERIFY(heads.seek(key + house_fixture::ident(R1)));
            QVERIFY(d.c("s_reser_p").seek(key + house_fixture::ident(R1) + QStringLiteral("  1")));
            d.rr->book_init();
        };
        const auto free_beds = [&] {
            QStringList out;
            for (const char* r : {"101", "102"}) {
                if (!d.on(QString::fromLatin1(r)))
                    return QStringLiteral("no room ") + QString::fromLatin1(r);
                out << d.wv("free");
            }
            return out.join(u' ');
        };
        const auto o1_booking = [&] {
            bookings.set_order(QStringLiteral("lkey"));
            QVERIFY(bookings.seek(key + house_fixture::ident(QStringLiteral("O1"))));
        };
        QCOMPARE(free_beds(), QStringLiteral("2 4"));  // stored, nothing waits
        // A booking of room 102 appended to the buffer, its key written after the append.
        const auto append_booking = [&](const QString& ident, const char* beds) {
            bookings.append();
            const std::pair<const char*, xbase::value> cells[] = {
                {"org", xbase::value(d.h.org())},
                {"firm", xbase::value(d.h.firm())},
                {"ident", xbase::value(house_fixture::ident(ident))},
                {"position", xbase::value(dec("1"))},
                {"room", xbase::value(QStringLiteral("102"))},
                {"beds", xbase::value(dec(beds))},
            };
            for (const auto& [field, v] : cells)
                bookings.replace(QString::fromLatin1(field), v);
        };

        o1_booking();
        bookings.replace(QStringLiteral("beds"), xbase::value(dec("3")));
        fill();
        QCOMPARE(free_beds(), QStringLiteral("1 4"));
        fill();  // the same again, from what was kept
        QCOMPARE(free_beds(), QStringLiteral("1 4"));

        o1_booking();
        bookings.replace(QStringLiteral("room"), xbase::value(xbase::padr(QStringLiteral("102"), 9)));
        fill();
        QCOMPARE(free_beds(), QStringLiteral("4 1"));

        QVERIFY(heads.seek(key + house_fixture::ident(QStringLiteral("O1"))));
        heads.replace(QStringLiteral("quota"), xbase::value(QStringLiteral("0")));
        fill();
        QCOMPARE(free_beds(), QStringLiteral("4 4"));  // an allotment waiting: no beds

        for (const char* t : {"s_reser", "s_reser_hq"})
            d.c(t).revert_all();
        fill();
        QCOMPARE(free_beds(), QStringLiteral("2 4"));

        // What is kept follows a change it reads no field of (a head's and a path's states
        // and counters), a booking's beds mended in it, a booking marked deleted, then
        // recalled.
        o1_booking();
        bookings.replace(QStringLiteral("beds"), xbase::value(dec("3")));
        fill();
        QCOMPARE(free_beds(), QStringLiteral("1 4"));
        QVERIFY(heads.seek(key + house_fixture::ident(QStringLiteral("O1"))));
        heads.replace(QStringLiteral("st_hqbed"), xbase::value(QStringLiteral("2")));
        db::cursor& paths = d.c("s_reser_p");
        QVERIFY(paths.seek(key + house_fixture::ident(QStringLiteral("O1")) + QStringLiteral("  1")));
        paths.replace(QStringLiteral("bedsbooked"), xbase::value(dec("3")));
        fill();
        QCOMPARE(free_beds(), QStringLiteral("1 4"));
        o1_booking();
        bookings.replace(QStringLiteral("bfill"), xbase::value(dec("1")));
        fill();
        QCOMPARE(free_beds(), QStringLiteral("0 4"));
        o1_booking();
        const long long o1_row = bookings.recno();
        bookings.mark_deleted();
        fill();
        QCOMPARE(free_beds(), QStringLiteral("4 4"));
        bookings.go_record(o1_row);
        bookings.recall();
        fill();
        QCOMPARE(free_beds(), QStringLiteral("0 4"));
        append_booking(QStringLiteral("O1"), "1");  // another booking of the waiting O1
        fill();
        QCOMPARE(free_beds(), QStringLiteral("0 3"));
        for (const char* t : {"s_reser", "s_reser_p", "s_reser_hq"})
            d.c(t).revert_all();
        fill();
        QCOMPARE(free_beds(), QStringLiteral("2 4"));

        // A booking appended to the buffer counts under the key written into it after the
        // append; a change set back to the stored values leaves the row as stored.
        d.h.reservation(QStringLiteral("O2"), QStringLiteral("2"), house_fixture::guest_no(2));
        d.h.path(QStringLiteral("O2"), 1, arrival1, 3, 2);
        fill();
        append_booking(QStringLiteral("O2"), "3");
        fill();
        QCOMPARE(free_beds(), QStringLiteral("2 1"));
        o1_booking();
        bookings.replace(QStringLiteral("beds"), xbase::value(dec("4")));
        fill();
        QCOMPARE(free_beds(), QStringLiteral("0 1"));
        o1_booking();
        bookings.replace(QStringLiteral("beds"), xbase::value(dec("2")));
        fill();
        QCOMPARE(free_beds(), QStringLiteral("2 1"));
        bookings.revert_all();
        fill();
        QCOMPARE(free_beds(), QStringLiteral("2 4"));
    }

    // Many other paths (more guests than one read of their room bookings takes), one path
    // in two rooms and a reservation with two paths: each room's free beds are its beds
    // less the most held on one night, its booked list names each guest once, in the order
    // of the nights and guests.
    void work_cursor_many_paths()
    {
        desk d;
        for (const char* room : {"101", "102", "103", "104"})
            d.h.room(QString::fromLatin1(room), 300, 1);
        d.stay(3, 2);
        std::map<QString, std::array<int, 3>> held;
        std::map<QString, std::vector<std::pair<std::pair<int, QString>, QString>>> named;  // room -> ((night, ident), entry)
        auto path = [&](const QString& ident, int position, const QStringList& rooms, int beds, int from, int nights) {
            house_fixture::stay s;
            s.ident = ident;
            s.position = position;
            s.beds = decimal(beds);
            s.guest_r = house_fixture::guest_no(2);
            for (int k = from; k < from + nights; ++k) {
                fixtures::row r = d.h.day_row(s, arrival1.add_days(k));
                r.emplace_back(QStringLiteral("match1"), QStringLiteral("GUEST ") + ident);
                r.emplace_back(QStringLiteral("reg"), QStringLiteral(" 4 %1").arg(position));
                d.h.insert(QStringLiteral("s_reser_d"), r);
            }
            for (const QString& room : rooms) {
                d.h.booking(ident, position, room, {{QStringLiteral("beds"), decimal(beds)}});
                for (int k = from; k < from + nights; ++k) {
                    held[room][size_t(k)] += beds;
                    named[room].push_back({{k, xbase::padr(ident, 17)}, QStringLiteral(" GUEST %1/4%2").arg(ident).arg(position)});
                }
            }
        };
        d.h.hold_rows();
        for (int i = 0; i < 520; ++i)
            path(QStringLiteral("G%1").arg(i, 3, 10, QChar(u'0')), 1, {QString::number(101 + i % 4)},
                 1 + i % 3, i % 3 == 0 ? 0 : 1, 2);
        path(QStringLiteral("G000"), 2, {QStringLiteral("102")}, 5, 2, 1);
        path(QStringLiteral("S1"), 1, {QStringLiteral("101"), QStringLiteral("102")}, 2, 0, 3);
        d.h.release_rows();
        d.open();
        const int width = d.w().def().field(d.w().def().field_index(QStringLiteral("booked"))).width;
        for (const char* room : {"101", "102", "103", "104"}) {
            const QString r = QString::fromLatin1(room);
            std::vector<std::pair<std::pair<int, QString>, QString>>& n = named[r];
            std::stable_sort(n.begin(), n.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            QString booked;
            for (const auto& e : n)
                if (!booked.contains(QStringView(e.second).mid(1)))
                    booked += e.second;
            const int most = *std::max_element(held[r].begin(), held[r].end());
            QVERIFY(d.on(r));
            QCOMPARE(d.wv("free"), QString::number(300 - most));
            QCOMPARE(d.wv("booked"), xbase::rtrim(booked.left(width)));
        }
    }

    // Longer than showf_r: nothing of other bookings counts; a closed house shows no bed.
    void work_cursor_limits()
    {
        {
            desk d({{QStringLiteral("showf_r"), dec("2")}});
            d.h.room(QStringLiteral("101"), 4, 1);
            d.stay(3, 2);
            d.other(QStringLiteral("O1"), QStringLiteral("101"), "4", arrival1, 3);
            d.open();
            QVERIFY(d.on(QStringLiteral("101")));
            QCOMPARE(d.wv("free"), QStringLiteral("4"));
            QCOMPARE(d.wv("booked"), QString());
        }
        {
            desk d;
            d.h.room(QStringLiteral("101"), 4, 1);
            d.h.closed(arrival1.add_days(-5), arrival1.add_days(1));
            d.stay(3, 2);
            d.h.booking(R1, 1, QStringLiteral("101"), {{QStringLiteral("beds"), dec("1")}});
            d.open();
            QVERIFY(d.on(QStringLiteral("101")));
            QCOMPARE(d.wv("free"), QStringLiteral("-1"));  // no bed while closed, less the path's own
        }
        {
            // Released allotment: neither mark.
            desk d;
            d.h.room(QStringLiteral("101"), 4, 1);
            d.stay(3, 2);
            house_fixture::stay s;
            s.ident = QStringLiteral("A1");
            s.quota = QStringLiteral("0");
            s.qdays = 12;
            s.guest_r = house_fixture::guest_no(2);
            d.h.days(s, arrival1, 3);
            d.h.booking(QStringLiteral("A1"), 1, QStringLiteral("101"), {{QStringLiteral("beds"), dec("4")}});
            d.open();
            QVERIFY(d.on(QStringLiteral("101")));
            QCOMPARE(d.wv("q_other"), QStringLiteral("F"));
        }
    }

    // The primitives' rules and refusals on one split and one plain path.
    void primitives()
    {
        desk d;
        d.h.room(QStringLiteral("101"), 3, 1);
        d.h.room(QStringLiteral("102"), 2, 1);
        d.stay(1, 2, {{QStringLiteral("split"), true}, {QStringLiteral("b1"), dec("1")}, {QStringLiteral("b2"), dec("1")},
                      {QStringLiteral("n1"), dec("1")}, {QStringLiteral("n2"), dec("1")}});
        d.open();
        QVERIFY(d.on(QStringLiteral("101")));
        d.rr->group = 0;  // whole path on a split path: nothing
        d.rr->book();
        QCOMPARE(d.wv("beds"), QStringLiteral("0"));
        d.rr->group = 1;
        d.rr->book();  // group 1 takes the whole room
        QCOMPARE(d.wv("beds"), QStringLiteral("3"));
        QCOMPARE(d.wv("b1"), QStringLiteral("3"));
        QCOMPARE(d.wv("free"), QStringLiteral("0"));
        d.rr->releasebed();  // no unassigned bed: the bed goes back
        d.rr->releasebed();
        QCOMPARE(d.wv("beds"), QStringLiteral("1"));
        QCOMPARE(d.wv("free"), QStringLiteral("2"));
        d.rr->group = 2;
        d.rr->bookbed();
        QCOMPARE(d.wv("b2"), QStringLiteral("1"));
        QCOMPARE(d.pv("r2"), QStringLiteral("1"));
        d.rr->group = 0;
        d.rr->releasebed();  // beds held by groups: nothing
        QCOMPARE(d.wv("beds"), QStringLiteral("2"));
        d.rr->group = 1;
        d.rr->releaseroom();  // only group 1's bed
        QCOMPARE(d.wv("beds"), QStringLiteral("1"));
        QCOMPARE(d.wv("b2"), QStringLiteral("1"));
        d.rr->group = 10;
        d.rr->book();
        QCOMPARE(d.wv("bfill"), QStringLiteral("2"));
        QCOMPARE(d.pv("bfill"), QStringLiteral("2"));
        // a locked row is left alone
        QVERIFY(d.on(QStringLiteral("102")));
        d.w().replace(QStringLiteral("fix"), true);
        d.rr->group = 1;
        d.rr->bookbed();
        QCOMPARE(d.wv("beds"), QStringLiteral("0"));
        // bookbed overbooks a full room, stops at 200 beds
        d.w().replace(QStringLiteral("fix"), false);
        d.w().replace(QStringLiteral("free"), decimal(0));
        d.rr->bookbed();
        QCOMPARE(d.wv("free"), QStringLiteral("-1"));
        d.w().replace(QStringLiteral("beds"), decimal(200));
        d.rr->bookbed();
        QCOMPARE(d.wv("beds"), QStringLiteral("200"));
        QCOMPARE(d.wv("free"), QStringLiteral("-1"));
    }

    // A step booked bed by bed under written_once_scope: the rows and counters move at every
    // bed, the path's states and the host's `written` once at the scope's end (nested scopes
    // leave it to the outer one), as the same steps give them without the scope, or at its
    // close; a scope in which nothing was written, or that an exception leaves, runs nothing.
    void written_once_per_scope()
    {
        desk d;
        d.h.room(QStringLiteral("101"), 4, 1);
        d.stay(1, 3);
        int written = 0;
        d.rules.written = [&] { ++written; };
        d.open();
        QVERIFY(d.on(QStringLiteral("101")));
        db::cursor& p = d.c("s_reser_p");
        const auto state = [&] { return p.get(QStringLiteral("st_hqbed")).text(); };
        const QString before = state();
        {
            f_roomres::written_once_scope once(*d.rr);
            d.rr->bookbed();
            {
                f_roomres::written_once_scope inner(*d.rr);
                d.rr->bookbed();
            }
            d.rr->bookbed();
            QCOMPARE(written, 0);
            QCOMPARE(state(), before);
            QCOMPARE(d.pv("bedsbooked"), QStringLiteral("3"));
            QCOMPARE(d.wv("beds"), QStringLiteral("3"));
        }
        QCOMPARE(written, 1);
        const QString once_state = state();
        // the same beds given back and booked again bed by bed, the states after each
        for (int i = 0; i < 3; ++i)
            d.rr->releasebed();
        for (int i = 0; i < 3; ++i)
            d.rr->bookbed();
        QCOMPARE(written, 7);
        QCOMPARE(state(), once_state);
        QVERIFY(once_state != before);
        {
            f_roomres::written_once_scope idle(*d.rr);
        }
        QCOMPARE(written, 7);
        try {
            f_roomres::written_once_scope left(*d.rr);
            d.rr->releasebed();
            throw std::runtime_error("left");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(written, 7);
        d.rr->bookbed();  // the engine writes at once again
        QCOMPARE(written, 8);
        {
            f_roomres::written_once_scope closed(*d.rr);
            d.rr->releasebed();
            QCOMPARE(written, 8);
            closed.close();  // what waits runs at the close, what follows at once
            QCOMPARE(written, 9);
            d.rr->bookbed();
            QCOMPARE(written, 10);
        }
        QCOMPARE(written, 10);
    }

    // Room shares of a room-counted type snap to whole rooms; hotel houses count rooms;
    // spare beds; template types by beds; bed numbers among other bookings.
    void writetable_counters()
    {
        {
            desk d;
            d.h.room(QStringLiteral("101"), 3, 2);
            d.stay(1, 3);
            d.open();
            QVERIFY(d.on(QStringLiteral("101")));
            // the share of the booking as two beds booked at once leave it, not the sum of
            // each bed's rounding
            for (const char* want : {"0.333", "0.667", "1"}) {
                d.rr->bookbed();
                QCOMPARE(d.pv("rtb2"), QString::fromLatin1(want));
            }
        }
        {
            desk d({{QStringLiteral("housetype2"), QStringLiteral("   Z")}});
            d.h.room(QStringLiteral("101"), 2, 1);
            d.stay(1, 2, {{QStringLiteral("split"), true}, {QStringLiteral("b1"), dec("2")}, {QStringLiteral("n1"), dec("2")}});
            d.open();
            QVERIFY(d.on(QStringLiteral("101")));
            d.rr->group = 1;
            d.rr->bookbed();
            QCOMPARE(d.pv("bedsbooked"), QStringLiteral("0.5"));
            d.rr->bookbed();
            QCOMPARE(d.pv("bedsbooked"), QStringLiteral("1"));
            QCOMPARE(d.pv("r1"), QStringLiteral("1"));
        }
        {
            desk d({{QStringLiteral("st_spare"), QStringLiteral("Y")}});
            d.h.room(QStringLiteral("101"), 4, 1);
            d.stay(1, 6);
            d.open();
            QVERIFY(d.on(QStringLiteral("101")));
            for (int i = 0; i < 6; ++i)
                d.rr->bookbed();
            QCOMPARE(d.pv("sparebeds"), QStringLiteral("2"));
            d.rr->releasebed();
            QCOMPARE(d.pv("sparebeds"), QStringLiteral("1"));
            d.rr->releasebed();
            d.rr->releasebed();
            QCOMPARE(d.pv("sparebeds"), QStringLiteral("0"));
        }
        {
            desk d;
            d.h.room(QStringLiteral("101"), 4, 5);
            d.stay(1, 3);
            d.open();
            d.rr->template_rtype = QStringLiteral("34");
            QVERIFY(d.on(QStringLiteral("101")));
            const char* want[] = {"3", "4", "*"};
            for (const char* t : want) {
                d.rr->bookbed();
                QCOMPARE(d.wv("rtypeused"), QString::fromLatin1(t));
            }
            QCOMPARE(d.pv("rtex5"), QStringLiteral("0"));
            d.rr->releasebed();  // 2 beds: type 4 used, room's type 5 gives one
            QCOMPARE(d.pv("rtex5"), QStringLiteral("-1"));
            QCOMPARE(d.pv("rtex4"), QStringLiteral("1"));
            d.rr->group = 0;
            d.rr->releaseroom();  // removing the booking undoes the exchange
            QCOMPARE(d.pv("rtex5"), QStringLiteral("0"));
            QCOMPARE(d.pv("rtex4"), QStringLiteral("0"));
            QCOMPARE(d.bookings_sum("beds"), decimal(0));
        }
        {
            desk d({{QStringLiteral("hqinfo"), QStringLiteral("Y")}});
            d.h.room(QStringLiteral("101"), 4, 1);
            d.h.room(QStringLiteral("102"), 12, 1);
            d.stay(1, 2);
            d.other(QStringLiteral("O1"), QStringLiteral("101"), "2", arrival1, 1, {{QStringLiteral("info"), QStringLiteral("13")}});
            d.other(QStringLiteral("O2"), QStringLiteral("102"), "2", arrival1, 1, {{QStringLiteral("info"), QStringLiteral("1/10")}});
            d.open();
            QVERIFY(d.on(QStringLiteral("101")));
            d.rr->bookbed();
            d.rr->bookbed();
            QCOMPARE(d.wv("info"), QStringLiteral("24"));
            d.rr->releasebed();
            QCOMPARE(d.wv("info"), QStringLiteral("2"));
            QVERIFY(d.on(QStringLiteral("102")));
            d.rr->bookbed();
            d.rr->bookbed();
            QCOMPARE(d.wv("info"), QStringLiteral("23"));
        }
    }

    // Removing an allocation, with and without the persons, in a bed and a room house.
    void remove_allocation()
    {
        struct c { bool flag; const char* type2; const char* beds; const char* b2; const char* number; };
        const c cases[] = {{false, "", "5", "3", "5"}, {true, "", "0", "0", "0"}, {false, "   Z", "0", "3", "5"}};
        for (const c& k : cases) {
            desk d({{QStringLiteral("housetype2"), QString::fromLatin1(k.type2)}});
            d.h.room(QStringLiteral("101"), 4, 1);
            d.h.room(QStringLiteral("102"), 4, 1);
            d.h.room(QStringLiteral("103"), 4, 1);
            d.stay(1, 5, {{QStringLiteral("split"), true}, {QStringLiteral("n1"), dec("2")}, {QStringLiteral("n2"), dec("3")},
                          {QStringLiteral("b1"), dec("2")}, {QStringLiteral("b2"), dec("3")}, {QStringLiteral("beds"), dec("6")},
                          {QStringLiteral("bfill"), dec("1")}, {QStringLiteral("bedsbooked"), dec("3")},
                          {QStringLiteral("d12"), dec("1")}, {QStringLiteral("d12r"), dec("1")}, {QStringLiteral("rtb1"), dec("1")}});
            d.h.booking(R1, 1, QStringLiteral("101"), {{QStringLiteral("beds"), dec("1")}});
            d.h.booking(R1, 1, QStringLiteral("102"), {{QStringLiteral("beds"), dec("1")}});
            d.other(QStringLiteral("O1"), QStringLiteral("103"), "1", arrival1, 1);
            d.open();
            QVERIFY(d.on(QStringLiteral("103")));
            d.rr->group = 1;
            d.rr->bookbed();  // added in this edit
            for (int twice = 0; twice < 2; ++twice)
                d.rr->cmd_del(k.flag);
            QCOMPARE(d.pv("beds"), QString::fromLatin1(k.beds));
            QCOMPARE(d.pv("b2"), QString::fromLatin1(k.b2));
            QCOMPARE(d.pv("number"), QString::fromLatin1(k.number));
            QCOMPARE(d.pv("bfill"), QStringLiteral("0"));
            QCOMPARE(d.pv("bedsbooked"), QStringLiteral("0"));
            QCOMPARE(d.pv("rtb1"), QStringLiteral("0"));
            QCOMPARE(d.pv("d12r"), QStringLiteral("0"));
            QCOMPARE(d.pv("d12"), k.flag ? QStringLiteral("0") : QStringLiteral("1"));
            QCOMPARE(d.c("s_reser_p").get(QStringLiteral("st_hqbed")).text(), QStringLiteral(" "));
            // the saved bookings are marked, the added one is gone; a revert brings the saved back
            db::cursor& hq = d.c("s_reser_hq");
            QCOMPARE(d.bookings_sum("beds"), decimal(0));
            QCOMPARE(hq.pending_rows().size(), size_t(2));
            hq.revert_all();
            QCOMPARE(d.bookings_sum("beds"), decimal(2));
            // the work cursor still shows the old beds until the next build
            QVERIFY(d.on(QStringLiteral("101")));
            QCOMPARE(d.wv("beds"), QStringLiteral("1"));
        }
    }

    // The template of a path: the caller's when the house has it, else the customer's
    // guest-code template (private paths another one), else the empty template.
    void template_choice()
    {
        struct c { const char* name; bool priv; const char* code; const char* want; };
        const c cases[] = {
            {"", true, "GC", "PRIVATE"},
            {"MISSING", true, "GC", "PRIVATE"},
            {"", false, "GC", "STANDARD"},
            {"#SYSTEM#_EMPTY", false, "GC", "STANDARD"},
            {"OWN", false, "GC", "OWN"},
            {"", false, "", "#SYSTEM#_EMPTY"},
            {"", false, "NOTPL", "#SYSTEM#_EMPTY"},
        };
        for (const c& k : cases) {
            desk d;
            d.h.room(QStringLiteral("101"), 2, 1);
            d.h.code(QStringLiteral("guestcode"), QStringLiteral("GC"), QString(60, u' ') + xbase::padr(QStringLiteral("STANDARD"), 20)
                                                                           + xbase::padr(QStringLiteral("PRIVATE"), 20));
            d.h.code(QStringLiteral("guestcode"), QStringLiteral("NOTPL"), QString(60, u' ') + xbase::padr(QStringLiteral("NONE"), 20));
            d.h.guest(house_fixture::guest_no(1), QString::fromLatin1(k.code));
            for (const char* n : {"STANDARD", "PRIVATE", "OWN", "#SYSTEM#_EMPTY"})
                d.h.insert(QStringLiteral("s_roompa"), {{QStringLiteral("descript"), QString::fromLatin1(n)},
                                                        {QStringLiteral("rtype"), QString::fromLatin1(n).left(1)}});
            d.stay(1, 1, {{QStringLiteral("private"), k.priv}});
            d.open();
            QString name = QString::fromLatin1(k.name);
            QVERIFY(d.rr->template_check(name));
            QCOMPARE(name.trimmed(), QString::fromLatin1(k.want));
            QCOMPARE(d.rr->template_rtype.trimmed(), QString::fromLatin1(k.want).left(1));
        }
    }

    // Room conditions, blocking, groups into one room, ranks of preferred rooms and types.
    void room_order_and_filters()
    {
        desk d;
        struct r { const char* room; int beds; int type; const char* building; };
        const r rooms[] = {{"101", 4, 1, "A"}, {"102", 2, 3, "AB"}, {"201", 2, 3, "B"}, {"205", 4, 1, ""}, {"301", 2, 1, "a"}};
        for (const r& x : rooms)
            d.h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QString::fromLatin1(x.room)}, {QStringLiteral("bed"), decimal(x.beds)},
                                                  {QStringLiteral("rtype"), QString::number(x.type)},
                                                  {QStringLiteral("building"), QString::fromLatin1(x.building)}});
        d.stay(1, 8);
        d.other(QStringLiteral("O1"), QStringLiteral("201"), "1", arrival1, 1);
        d.open();
        auto passing = [&](const f_roomres::room_condition& f) {
            QStringList out;
            d.w().set_order(QStringLiteral("room"));
            d.w().scan(f, [&](db::cursor& c) {
                out << xbase::rtrim(c.get(QStringLiteral("room")).text());
                return true;
            });
            return out.join(u',');
        };
        const QStringList ab = f_roomres::comma_list(QStringLiteral("A,B"));
        QCOMPARE(passing(d.rr->get_filter(0, ab, {}, {}, {})), QStringLiteral("101,201"));
        QCOMPARE(passing(d.rr->get_filter(1, ab, {}, {}, {})), QStringLiteral("101"));
        QCOMPARE(passing(d.rr->get_filter(0, {}, {}, {}, {QStringLiteral("3"), QStringLiteral("*ORD")})), QStringLiteral("102,201"));

        // ranks: later mention wins; types by list position, markers rank nothing
        d.rr->reorder({QStringLiteral("101"), QStringLiteral("205"), QStringLiteral("101")});
        auto ranks = [&] {
            QStringList out;
            d.w().set_order(QStringLiteral("room"));
            d.w().scan({}, [&](db::cursor& c) {
                out << xbase::rtrim(c.get(QStringLiteral("rorder")).text());
                return true;
            });
            return out.join(u',');
        };
        QCOMPARE(ranks(), QStringLiteral("003,,,002,"));
        // every row of a listed type is ranked, and every rank cleared, whatever order the
        // cursor stood in (the marks are part of the bed and building keys)
        for (const char* order : {"room", "bed", "building", ""}) {
            d.w().set_order(QString::fromLatin1(order));
            d.rr->reorderrtype({QStringLiteral("*ORD"), QStringLiteral("3"), QStringLiteral("1")});
            QCOMPARE(d.w().order(), QString::fromLatin1(order));
            QVERIFY2(ranks() == QStringLiteral("003,002,002,003,003"), order);
            d.w().set_order(QString::fromLatin1(order));
            d.rr->reorderdel();
            QVERIFY2(ranks() == QStringLiteral(",,,,"), order);
        }
        d.rr->reorderrtype({QStringLiteral("*ORD"), QStringLiteral("3"), QStringLiteral("1")});
        d.w().set_order(QStringLiteral("bed"));
        d.w().go_top();
        QCOMPARE(xbase::rtrim(d.w().get(QStringLiteral("room")).text()), QStringLiteral("102"));

        int g = 7;
        d.rr->group = g;
        d.rr->set_group(QStringLiteral("G"), 3);
        QCOMPARE(d.rr->group, 7);
        d.rr->set_group(QStringLiteral("L"), 2);
        QCOMPARE(d.rr->group, 4);

        // one group into a 4-bed room
        struct b { long long n; bool fill; bool split; long long left; const char* beds; const char* bfill; };
        const b cases[] = {{4, false, false, 0, "4", "0"}, {3, true, false, 0, "3", "1"}, {3, false, false, 0, "3", "0"},
                           {5, false, true, 1, "4", "0"}, {5, false, false, 5, "0", "0"}};
        for (const b& k : cases) {
            QVERIFY(d.on(QStringLiteral("101")));
            d.rr->group = 10;
            d.rr->releaseroom();
            d.rr->group = 0;
            d.rr->releaseroom();
            QCOMPARE(d.rr->book_group(k.n, k.fill, k.split), k.left);
            QCOMPARE(d.wv("beds"), QString::fromLatin1(k.beds));
            QCOMPARE(d.wv("bfill"), QString::fromLatin1(k.bfill));
            d.rr->group = 10;
            d.rr->releaseroom();
            d.rr->group = 0;
            d.rr->releaseroom();
        }

        // blocking: the flag with an empty list takes only rooms without a building
        d.rr->fill_up(true, false, false, {}, {}, {});
        QVERIFY(d.on(QStringLiteral("205")));
        QCOMPARE(d.wv("bfill"), QStringLiteral("4"));
        QVERIFY(d.on(QStringLiteral("102")));
        QCOMPARE(d.wv("bfill"), QStringLiteral("0"));

        std::vector<QStringList> places;
        d.rr->build_room_array(QStringLiteral("999\r\n201\r\n101\r\n205"), 1, {}, {}, {}, places);
        QCOMPARE(places.size(), size_t(4));
        QVERIFY(places[0].isEmpty());
        QCOMPARE(places[1].join(u'|').trimmed(), QStringLiteral("B"));
        d.rr->build_room_array(QStringLiteral("*OPT"), 1, {}, {}, {}, places);
        QCOMPARE(places.size(), size_t(5));  // "", A, AB, B, a
    }

    // The optimised preferred rooms: the fewest fill beds, listed rooms first.
    void preferred_room_optimisation()
    {
        struct c { const char* beds; const char* list; long long guests; const char* want; };
        const QString N = QStringLiteral("\u00AC");
        const c cases[] = {
            {"6,6,4,4,4", "*OPT|R1|R2|R3|R4|R5", 12, "R1~R2"},
            {"4,4,4,4,4,3,3,3,3,3", "*opt", 21, "R1~R2~R3~R10~R6~R7"},  // room-number order: R10 before R6
            {"6,4,2", "*OPT", 7, "R1~R3"},
            {"8,10,8,10", "*OPT", 19, "R2~R4"},
            {"6,6,4", "*OPT|R3|R1|*STOP|", 8, "R1~R3~*STOP"},
            {"4,4", "*OPT|R1|R2", 8, "*OPT|R1|R2"},            // the listed beds fit exactly
            {"4,4,4", "*OPT|R1|*STOP", 6, "*OPT|R1|*STOP"},       // fewer listed beds, no widening
            {"4,4", "R1|R2", 3, "R1|R2"},                         // no marker
            {"4,4", "", 3, ""},
        };
        for (const c& k : cases) {
            desk d;
            const QStringList beds = QString::fromLatin1(k.beds).split(u',');
            for (int i = 0; i < beds.size(); ++i)
                d.h.room(QStringLiteral("R%1").arg(i + 1), beds[i].toInt(), 1);
            d.stay(1, int(k.guests));
            d.open();
            const QString list = QString::fromLatin1(k.list).replace(u'|', QStringLiteral("\r\n"));
            QString got = d.rr->opt_rooms(list, {}, k.guests, {}, {}, {});
            QCOMPARE(got.replace(N, QStringLiteral("~")).replace(QStringLiteral("\r\n"), QStringLiteral("|")),
                     QString::fromLatin1(k.want));
        }
        // two groups one after the other never share a room
        desk d;
        for (int i = 1; i <= 4; ++i)
            d.h.room(QStringLiteral("R%1").arg(i), 2, 1);
        d.stay(1, 4);
        d.open();
        const QString a = d.rr->opt_rooms(QStringLiteral("*OPT"), {}, 2, {}, {}, {});
        const QString b = d.rr->opt_rooms(QStringLiteral("*OPT"), {}, 2, {}, {}, {});
        QCOMPARE(a, QStringLiteral("R1"));
        QCOMPARE(b, QStringLiteral("R2"));
    }

    // Template lists are lists of values: a value matches one whole item, nothing else.
    void template_lists()
    {
        QCOMPARE(f_roomres::line_list(QStringLiteral(" 101 \r\n102\r\n*STOP\r\n")),
                 QStringList({QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("*STOP")}));
        const QStringList b = f_roomres::comma_list(QStringLiteral("A, B ,C1"));
        QCOMPARE(b, QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C1")}));
        QVERIFY(f_roomres::in_list(b, QStringLiteral("B   ")));
        QVERIFY(!f_roomres::in_list(b, QStringLiteral("C")));
        QVERIFY(!f_roomres::in_list(b, QStringLiteral("A,B")));
        QVERIFY(!f_roomres::in_list(b, QStringLiteral("' OR .T. OR '")));
        QVERIFY(f_roomres::in_list({}, QStringLiteral("anything")));
        // the first line alone is the first item of the whole list
        for (const char* t : {" *OPT \r\n101", "\r\n*OPT", "101\xc2\xac*OPT", "*opt\r", "\r\r\n", "", " \t "})
            QCOMPARE(f_roomres::first_line(QString::fromUtf8(t)), f_roomres::line_list(QString::fromUtf8(t)).value(0));
    }

    // Head states from the paths.
    void head_states()
    {
        struct c { const char* p1; const char* p2; const char* reduce; const char* want; };
        const c cases[] = {{" ", "2", "Y", "1"}, {"2", "2", "Y", "2"}, {" ", " ", "Y", " "}, {"2", "2", "U", "U"}};
        for (const c& k : cases) {
            desk d;
            d.h.room(QStringLiteral("101"), 2, 1);
            d.stay(1, 1, {{QStringLiteral("st_hqbed"), QString::fromLatin1(k.p1)}},
                   {{QStringLiteral("reduce_q"), QString::fromLatin1(k.reduce)}});
            d.h.path(R1, 2, arrival1, 1, 1, {{QStringLiteral("st_hqbed"), QString::fromLatin1(k.p2)},
                                             {QStringLiteral("st_hqrtype"), QStringLiteral(" ")}});
            d.open();
            d.rr->roomstatus();
            QCOMPARE(d.c("s_reser").get(QStringLiteral("st_hqbed")).text(), QString::fromLatin1(k.want));
        }
    }

    // Six workstations allocate the last four beds of one night at once: no bed is booked
    // twice, every refused save is reported and followed by a new allocation.
    void last_beds_at_once()
    {
        desk d;
        d.h.room(QStringLiteral("101"), 2, 1);
        d.h.room(QStringLiteral("102"), 2, 1);
        const int stations = 6;
        for (int i = 1; i <= stations; ++i) {
            const QString id = QStringLiteral("H%1").arg(i);
            d.h.reservation(id, QString::number(i), house_fixture::guest_no(i));
            d.h.path(id, 1, arrival1, 1, 1);
            house_fixture::stay st;
            st.ident = id;
            st.beds = dec("1");
            d.h.days(st, arrival1, 1);
        }
        const QString go = d.h.root() + QStringLiteral("/go");
        fixtures::workstations ws(go);
        for (int i = 1; i <= stations; ++i)
            QVERIFY(ws.start({d.h.root(), QStringLiteral("H%1").arg(i), go}));
        QVERIFY(ws.ready());
        ws.go();
        int ok = 0, full = 0, refused = 0;
        for (const auto& [exit_code, lines] : ws.finish()) {
            QCOMPARE(exit_code, 0);
            QVERIFY(!lines.isEmpty());
            for (const QString& l : lines) {
                if (l.startsWith(QLatin1String("conflict"))) {
                    ++refused;
                    QVERIFY2(l.contains(QLatin1String("room 10")) && l.contains(QLatin1String("bed 3"))
                                 && l.contains(QLatin1String("2030-06-10")), qPrintable(l));
                }
            }
            ok += lines.last().startsWith(QLatin1String("ok")) ? 1 : 0;
            full += lines.last() == u"full" ? 1 : 0;
        }
        QCOMPARE(ok, 4);
        QCOMPARE(full, stations - 4);
        // What is stored: each room holds its two beds, one booking per saved allocation.
        QStringList per_room;
        d.h.session().read_rows(QStringLiteral("SELECT room, SUM(beds), COUNT(*) FROM s_reser_hq GROUP BY room"), {},
                                [&](const std::vector<xbase::value>& r) {
                                    per_room << xbase::rtrim(r[0].text()) + u':' + num(r[1].number()) + u'/'
                                                    + num(r[2].number());
                                    return true;
                                });
        QCOMPARE(per_room.join(u' '), QStringLiteral("101:2/2 102:2/2"));
        qInfo("refused saves reported: %d", refused);
    }

    // A save that would put a third guest into a 2-bed room on a night is refused as an
    // update conflict and leaves the buffers as they were; with a spare bed it passes, as the
    // room grid offers the spare beds whether or not the house counts the spare beds booked.
    // The rule is the session's: the engine's save and a bare session save (the booking
    // import's road) meet it alike.
    void save_refuses_clash()
    {
        for (bool bare : {false, true})
            for (bool spare : {false, true}) {
                const program_rules rules;
                desk d({{QStringLiteral("st_spare"), QStringLiteral("N")}});
                d.h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QStringLiteral("101")}, {QStringLiteral("bed"), dec("2")},
                                                      {QStringLiteral("sparebed"), spare ? dec("1") : dec("0")},
                                                      {QStringLiteral("rtype"), QStringLiteral("1")}});
                d.stay(2, 1);
                d.own_days("1", 2);
                d.other(QStringLiteral("O1"), QStringLiteral("101"), "2", arrival1.add_days(1), 1);
                d.open();
                // Another workstation's booking arrived after book_init: this one still sees 1 bed.
                QVERIFY(d.on(QStringLiteral("101")));
                d.w().replace(QStringLiteral("free"), decimal(1));
                d.rr->bookbed();
                db::cursor& hq = d.c("s_reser_hq");
                bool refused = false;
                try {
                    if (bare)
                        d.h.session().save({&hq, &d.c("s_reser_p")});
                    else
                        engines::availability::room_booking_check::save(d.h.session(), {&hq, &d.c("s_reser_p")}, hq);
                } catch (const db::error& e) {
                    refused = e.code() == db::errc::conflict;
                    QCOMPARE(e.cause(), QStringLiteral("room 101, bed 3, night 2030-06-11 is already taken"));
                }
                QCOMPARE(refused, !spare);
                QCOMPARE(hq.has_pending(), !spare);
                // The explicit override books beyond the count, and only for that save.
                if (!spare) {
                    engines::availability::room_booking_check::save(d.h.session(), {&hq, &d.c("s_reser_p")}, hq, true);
                    QVERIFY(!d.h.session().waived(QStringLiteral("room capacity")));
                }
                QVERIFY(!hq.has_pending());
            }
    }

    // A longer stay adds day rows and changes no room booking: its rooms are checked on the
    // new nights all the same, whether the nights come from the engine or from SQL.
    void save_refuses_extended_stay()
    {
        for (bool by_sql : {false, true})
            for (bool occupied : {true, false}) {
                const QString ctx = QStringLiteral("sql %1 occupied %2").arg(by_sql).arg(occupied);
                const program_rules rules;
                desk d;
                d.h.room(QStringLiteral("101"), 2, 1);
                d.stay(1, 2);
                house_fixture::stay mine;
                mine.ident = R1;
                mine.beds = dec("2");
                d.h.days(mine, arrival1, 1);
                d.h.booking(R1, 1, QStringLiteral("101"), {{QStringLiteral("beds"), dec("2")}});
                // Another guest holds one of the two beds on the night after.
                d.other(QStringLiteral("O1"), occupied ? QStringLiteral("101") : QStringLiteral("102"), "1", arrival1.add_days(1), 1);
                d.open();
                db::cursor& days = d.c("s_reser_d");
                bool refused = false;
                try {
                    if (by_sql) {
                        const fixtures::row night = d.h.day_row(mine, arrival1.add_days(1));
                        QStringList names, marks;
                        std::vector<xbase::value> values;
                        for (const auto& [name, v] : night) {
                            names << name;
                            marks << QStringLiteral("?");
                            values.push_back(v);
                        }
                        d.h.session().execute(QStringLiteral("INSERT INTO s_reser_d (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')),
                                              values);
                    } else {
                        db::cursor& p = d.c("s_reser_p");
                        p.replace(QStringLiteral("nights"), decimal(2));
                        p.replace(QStringLiteral("departure"), xbase::datetime::from_parts(arrival1.add_days(2), 10));
                        d.c("s_reser").replace(QStringLiteral("store"), QStringLiteral("Y"));
                        d.hq->resdcreate();
                        QVERIFY2(days.has_pending(), qPrintable(ctx));
                        QVERIFY2(!d.c("s_reser_hq").has_pending(), qPrintable(ctx));
                        d.h.session().save({&d.c("s_reser"), &p, &days});
                    }
                } catch (const db::error& e) {
                    refused = e.code() == db::errc::conflict;
                    QCOMPARE(e.cause(), QStringLiteral("room 101, bed 3, night 2030-06-11 is already taken"));
                }
                QVERIFY2(refused == occupied, qPrintable(ctx));
                long long nights = 0;
                d.h.session().read_rows(QStringLiteral("SELECT count(*) FROM s_reser_d WHERE ident = ?"), {house_fixture::ident(R1)},
                                        [&](const std::vector<xbase::value>& r) {
                                            nights = r[0].number().to_int();
                                            return false;
                                        });
                QCOMPARE(nights, occupied ? 1LL : 2LL);
                if (!by_sql)
                    QCOMPARE(days.has_pending(), occupied);
            }
    }

    // Every mode of a new allocation on a house of two buildings, two floors, two corridors.
    void new_allocation_modes()
    {
        using opt = std::optional<QString>;
        struct c {
            const char* name;
            opt mode;
            long long guests;
            const char* prefroom;
            const char* building;
            const char* occupied;   // rooms other guests fill
            bool ok;
            int level;              // characters of the room number compared
            const char* want;
        };
        const c cases[] = {
            {"plain", std::nullopt, 3, "", "", "", true, 9, "A1X1:2,A1X2:1"},
            {"building", opt("1"), 10, "", "", "", true, 1, "A"},
            {"no building holds all: the template's own placement", opt("1"), 18, "", "B, A", "", true, 1, "A,B"},
            {"floor", opt("2"), 6, "", "", "A1X1,A1Y1", true, 2, "A2"},
            {"corridor", opt("3"), 4, "", "", "A1X1", true, 3, "A1Y"},
            {"building of the preferred room; its number only orders", opt("4"), 4, "B2Y1", "", "", true, 9, "B1X1:2,B1X2:2"},
            {"7 on a whole path is 4", opt("7"), 4, "B2Y1", "", "", true, 9, "B1X1:2,B1X2:2"},
            {"a blank before the digit: no mode", opt(" 4"), 4, "B2Y1", "", "", true, 9, "A1X1:2,B2Y1:2"},
            {"two digits: no mode", opt("11"), 4, "B2Y1", "", "", true, 9, "A1X1:2,B2Y1:2"},
            {"floor of the preferred room", opt("5"), 4, "B2Y1", "", "", true, 9, "B2X1:2,B2X2:2"},
            {"8 on a whole path is 5", opt("8"), 4, "B2Y1", "", "", true, 9, "B2X1:2,B2X2:2"},
            {"corridor within the floor list", opt("6"), 4, "", "", "", true, 9, "A1X1:2,A1X2:2"},
            {"a whole path never leaves the place in a try", opt("3"), 6, "", "B", "", true, 9, "B1X1:2,B1X2:2,B1Y1:2"},
        };
        for (const c& k : cases) {
            desk d;
            d.campus();
            int o = 0;
            for (const QString& r : QString::fromLatin1(k.occupied).split(u',', Qt::SkipEmptyParts))
                d.other(QStringLiteral("O%1").arg(++o), r, "2", arrival1, 2);
            d.templ(QStringLiteral("T"), {{QStringLiteral("prefroom"), QString::fromLatin1(k.prefroom)},
                                          {QStringLiteral("building"), QString::fromLatin1(k.building)}});
            d.stay(2, k.guests);
            d.open();
            const bool ok = d.rr->cmd_new({0, 0, 0, 0, 0, 0, decimal(k.guests)}, {}, QStringLiteral("T"), false, {}, k.mode);
            QVERIFY2(ok == k.ok, k.name);
            QVERIFY2((k.level == 9 ? d.booked() : d.places(k.level)) == QString::fromLatin1(k.want),
                     qPrintable(QString::fromLatin1(k.name) + u' ' + d.booked()));
            QVERIFY2(d.counters_true(), k.name);
            QCOMPARE(d.pv("number"), QString::number(k.guests));
            QCOMPARE(d.c("s_reser_p").get(QStringLiteral("rt_name")).text().trimmed(), QStringLiteral("T"));
            QVERIFY(!d.c("s_firm").get(QStringLiteral("st_allroom")).logical());
            QVERIFY(!d.c("s_firm").has_pending());
            QCOMPARE(d.rr->rtypeused, QStringLiteral(" "));
        }

        // Men and women in two different corridors; the same corridor for both is no choice.
        struct sc { const char* men; const char* women; const char* want; };
        const sc sexes[] = {{"A1X1", "B2Y2", "A1X1:2/2.0,B2Y1:2/0.2"}, {"A1X1", "A1X2", "A1X1:2/2.0,A1X2:2/0.2"}};
        for (const sc& k : sexes) {
            desk d({{QStringLiteral("housetype2"), QStringLiteral("    K")}});
            d.campus();
            d.templ(QStringLiteral("S"), {{QStringLiteral("prefroom1"), QString::fromLatin1(k.men)},
                                          {QStringLiteral("prefroom2"), QString::fromLatin1(k.women)},
                                          {QStringLiteral("do1"), true}, {QStringLiteral("do2"), true}});
            d.stay(2, 4, {{QStringLiteral("split"), true}});
            d.open();
            QVERIFY(d.rr->cmd_new({2, 2, 0, 0, 0, 0, 4}, {}, QStringLiteral("S"), false, {}, QStringLiteral("9")));
            QCOMPARE(d.booked(), QString::fromLatin1(k.want));
            QCOMPARE(d.pv("r2"), QStringLiteral("2"));
            QVERIFY(d.counters_true());
        }
        {
            // Floors for men and women; in a "K" house the pairs asked become those booked.
            desk d({{QStringLiteral("housetype2"), QStringLiteral("    K")}});
            d.campus();
            d.templ(QStringLiteral("S"), {{QStringLiteral("prefroom1"), QStringLiteral("A1X1")}, {QStringLiteral("prefroom2"), QStringLiteral("B2Y2")},
                                          {QStringLiteral("do1"), true}, {QStringLiteral("do2"), true}});
            d.stay(2, 2, {{QStringLiteral("split"), true}, {QStringLiteral("d12"), dec("1")}});
            d.open();
            QVERIFY(d.rr->cmd_new({1, 1, 0, 0, 0, 0, 2}, {1, 0, 0}, QStringLiteral("S"), false, {}, QStringLiteral("8")));
            QCOMPARE(d.booked(), QStringLiteral("A1X1:1/1.0,B2X1:1/0.1"));
            QCOMPARE(d.pv("d12"), QStringLiteral("0"));
            QCOMPARE(d.pv("d12r"), QStringLiteral("0"));
        }

        // Allowed room types; a booked type for the bookings. Under a picture_scope (twice,
        // the second on a fill the cursor is given at the scope's end) the other types are
        // taken out of the picture as the cursor's rows are marked deleted.
        QString cursor_left;
        for (const bool pictured : {false, true}) {
            desk d;
            d.campus();
            d.stay(2, 3);
            d.open();
            {
                std::optional<f_roomres::picture_scope> picture;
                if (pictured)
                    picture.emplace(*d.rr);
                for (int run = 0; run < (pictured ? 2 : 1); ++run) {
                    if (run > 0)
                        d.rr->cmd_del();
                    QVERIFY(d.rr->cmd_new({0, 0, 0, 0, 0, 0, 3}, {}, QString(), false, {QStringLiteral("2")}, std::nullopt,
                                          QStringLiteral("5")));
                    QCOMPARE(d.booked(), QStringLiteral("A1X2:2,A1Y2:1"));
                }
            }
            QCOMPARE(d.rr->rtypeused, QStringLiteral("5"));
            QCOMPARE(d.c("s_reser_p").get(QStringLiteral("rt_name")).text().trimmed(), QStringLiteral("#SYSTEM#_EMPTY"));
            d.c("s_reser_hq").go_top();
            QCOMPARE(d.c("s_reser_hq").get(QStringLiteral("rtypeused")).text().trimmed(), QStringLiteral("5"));
            const QString left = d.room_cursor_state();
            if (pictured)
                QCOMPARE(left, cursor_left);
            cursor_left = left;
        }
    }

    // Which rooms the strategies choose, in which order, with how many beds.
    void new_allocation_strategies()
    {
        struct r { const char* room; int beds; int type; };
        struct c {
            const char* name;
            std::vector<r> rooms;
            const char* occupied;   // room:beds:sex of other guests
            bool split;
            std::array<long long, 7> n;
            std::array<long long, 3> pairs;
            fixtures::row templ;
            bool ok;
            const char* want;
        };
        const QString pr = QStringLiteral("pr"), pref = QStringLiteral("prefroom"), fill = QStringLiteral("fill");
        const std::vector<r> three{{"101", 6, 1}, {"105", 4, 1}, {"203", 4, 1}};
        const std::vector<r> twos{{"D1", 2, 1}, {"D2", 2, 1}, {"D3", 2, 1}, {"D4", 2, 1}};
        const c cases[] = {
            {"one to a room, smallest first, list order", three, "", false, {0, 0, 0, 0, 0, 0, 3}, {},
             {{pref, QStringLiteral("105\r\n101\r\n203")}, {pr, true}}, true, "101:1+5,105:1+3,203:1+3"},
            {"whole rooms in list order, the rest filled", three, "", false, {0, 0, 0, 0, 0, 0, 8}, {},
             {{pref, QStringLiteral("105\r\n101\r\n203")}, {fill, true}}, true, "101:4+2,105:4"},
            {"the rest left free without the fill flag", three, "", false, {0, 0, 0, 0, 0, 0, 8}, {},
             {{pref, QStringLiteral("105\r\n101\r\n203")}}, true, "101:4,105:4"},
            {"a stop after the listed rooms", three, "", false, {0, 0, 0, 0, 0, 0, 8}, {},
             {{pref, QStringLiteral("105\r\n*STOP\r\n")}}, false, "105:4"},
            {"men's rooms: the group goes whole into the first that holds it", {{"M1", 6, 1}, {"M2", 8, 1}, {"M3", 8, 1}}, "M1:3:1,M2:2:1",
             true, {5, 0, 0, 0, 0, 0, 5}, {}, {{QStringLiteral("prefroom1"), QStringLiteral("*H")}, {QStringLiteral("do1"), true}}, true,
             "M2:5/5.0"},
            {"types by list position, smallest rooms first", {{"T5a", 4, 5}, {"T3a", 2, 3}, {"T5b", 2, 5}, {"T1", 2, 1}}, "", false,
             {0, 0, 0, 0, 0, 0, 4}, {}, {{QStringLiteral("prefrtype"), QStringLiteral("*ORD\r\n5\r\n3")}}, true, "T3a:2,T5b:2"},
            {"types by list position after the listed rooms left the walk in bed order",
             {{"T5a", 4, 5}, {"T3a", 2, 3}, {"T5b", 2, 5}, {"T1", 2, 1}, {"T3b", 2, 3}}, "", false, {0, 0, 0, 0, 0, 0, 3}, {},
             {{pref, QStringLiteral("T1")}, {pr, true}, {QStringLiteral("prefrtype"), QStringLiteral("*ORD\r\n5\r\n3")}}, true,
             "T1:1+1,T3a:1+1,T5b:1+1"},
            {"listed rooms: a full one passed, a number that begins another's is not that room",
             {{"R1", 2, 1}, {"R10", 2, 1}, {"R2", 2, 1}}, "R1:2:1", false, {0, 0, 0, 0, 0, 0, 2}, {},
             {{pref, QStringLiteral("R1\r\nR10\r\nR2")}}, true, "R10:2"},
            {"a number of two rooms: the first free of them in room order", {{"R1", 2, 1}, {"R1    B", 2, 1}, {"R1    C", 2, 1}},
             "R1:2:1", false, {0, 0, 0, 0, 0, 0, 2}, {}, {{pref, QStringLiteral("R1\r\n*STOP")}}, true, "R1    B:2"},
            {"a room listed twice is booked once, the next listed takes the rest",
             {{"R1", 2, 1}, {"R2", 2, 1}, {"R3", 2, 1}}, "", false, {0, 0, 0, 0, 0, 0, 3}, {},
             {{pref, QStringLiteral("R1\r\nR1\r\nR3")}}, true, "R1:2,R3:1"},
            {"a pair into the first listed double, the single into the next listed", twos, "", false,
             {0, 0, 0, 0, 0, 0, 3}, {1, 0, 0}, {{pref, QStringLiteral("D3\r\nD1")}}, true, "D1:1,D3:2"},
            {"doubles asked for more guests than there are", twos, "", false, {0, 0, 0, 0, 0, 0, 3}, {2, 0, 0}, {}, false,
             "D1:2,D2:2"},
            {"a pair in the smallest room, the rest single", {{"P4", 4, 1}, {"P2", 2, 1}}, "", true, {2, 1, 0, 0, 0, 0, 3}, {1, 0, 0},
             {{QStringLiteral("do1"), true}, {QStringLiteral("do2"), true}}, true, "P2:2/1.1,P4:1/1.0"},
            {"a group not placed counts nothing", twos, "", true, {2, 2, 0, 0, 0, 0, 4}, {1, 0, 0}, {{QStringLiteral("do1"), true}}, true,
             "D1:2/2.0"},
            {"blocking the rest of the building, also on failure", {{"A1", 2, 1}, {"A2", 2, 1}, {"B1", 2, 1}}, "A2:2:1", false,
             {0, 0, 0, 0, 0, 0, 3}, {}, {{QStringLiteral("building"), QStringLiteral("A")}, {QStringLiteral("fillb"), true},
             {QStringLiteral("prefrtype"), QStringLiteral("*STOP")}}, false, "A1:2"},
        };
        // Each case on the cursor, and again under a picture_scope, where the steps place on
        // the engine's picture of the rooms: the first allocation on a fill the cursor holds,
        // the second (after the first taken apart) on a fill the cursor is given only at the
        // scope's end, or where a step reads the cursor itself (the listed rooms, the ranks).
        // The picture decides as the cursor does and leaves the cursor as it would stand.
        for (const c& k : cases) {
            QString cursor_left;
            for (const bool pictured : {false, true}) {
                desk d;
                for (const r& x : k.rooms)
                    d.placed_room(QString::fromLatin1(x.room), x.beds, QString::fromLatin1(x.room).left(1), {}, {}, x.type);
                int o = 0;
                for (const QString& e : QString::fromLatin1(k.occupied).split(u',', Qt::SkipEmptyParts)) {
                    const QStringList p = e.split(u':');
                    d.other(QStringLiteral("O%1").arg(++o), p[0], p[1].toLatin1().constData(), arrival1, 1, {{QStringLiteral("sex"), p[2]}});
                }
                d.templ(QStringLiteral("T"), k.templ);
                d.stay(1, k.n[6], {{QStringLiteral("split"), k.split}});
                d.open();
                std::array<decimal, 7> n;
                for (size_t i = 0; i < 7; ++i)
                    n[i] = decimal(k.n[i]);
                const std::array<decimal, 3> pairs{decimal(k.pairs[0]), decimal(k.pairs[1]), decimal(k.pairs[2])};
                const QString name = QString::fromLatin1(k.name) + (pictured ? QStringLiteral(" (picture)") : QString());
                {
                    std::optional<f_roomres::picture_scope> picture;
                    if (pictured)
                        picture.emplace(*d.rr);
                    for (int run = 0; run < 2; ++run) {
                        if (run > 0)
                            d.rr->cmd_del();
                        const bool ok = d.rr->cmd_new(n, pairs, QStringLiteral("T"));
                        QVERIFY2(ok == k.ok, qPrintable(name));
                        QVERIFY2(d.booked() == QString::fromLatin1(k.want), qPrintable(name + u' ' + d.booked()));
                        QVERIFY2(d.counters_true(), qPrintable(name));
                    }
                }
                const QString left = d.room_cursor_state();
                if (pictured)
                    QVERIFY2(left == cursor_left, qPrintable(name + u'\n' + left + QStringLiteral("\nagainst\n") + cursor_left));
                cursor_left = left;
            }
        }
    }

    // The whole path's walk over the free rooms goes no further than the rooms that take its
    // guests, and leaves the room cursor on the last room it booked, also when it runs out of
    // rooms.
    void placement_walk_stops_at_its_last_room()
    {
        struct c {
            const char* name;
            long long guests;
            fixtures::row templ;
            bool ok;
            const char* want;
            const char* stands_on;
        };
        const c cases[] = {
            {"stops at the room that takes the last guest", 3, {}, true, "A1:2,A2:1", "A2"},
            {"the last guests take a room whole", 4, {}, true, "A1:2,A2:2", "A2"},
            {"out of rooms", 7, {{QStringLiteral("prefrtype"), QStringLiteral("*STOP")}}, false, "A1:2,A2:2,A3:2", "A3"},
        };
        for (const c& k : cases) {
            desk d;
            for (const char* room : {"A1", "A2", "A3"})
                d.placed_room(QString::fromLatin1(room), 2, QStringLiteral("A"), {}, {});
            d.templ(QStringLiteral("T"), k.templ);
            d.stay(1, k.guests);
            d.open();
            std::array<decimal, 7> n{};
            n[6] = decimal(k.guests);
            const bool ok = d.rr->cmd_new(n, {}, QStringLiteral("T"));
            QVERIFY2(ok == k.ok, k.name);
            QVERIFY2(d.booked() == QString::fromLatin1(k.want), qPrintable(QString::fromLatin1(k.name) + u' ' + d.booked()));
            db::cursor& w = d.rr->w_roomres();
            QVERIFY2(w.on_row() && w.text(QStringLiteral("room")).trimmed() == QString::fromLatin1(k.stands_on), k.name);
        }
    }

    // The walks follow the rooms as each fill describes them: a room moved to another
    // building between two allocations of the path is walked in its new place.
    void placement_walk_follows_room_places()
    {
        desk d;
        d.placed_room(QStringLiteral("A1"), 2, QStringLiteral("A"), {}, {});
        d.placed_room(QStringLiteral("A2"), 2, QStringLiteral("B"), {}, {});
        d.templ(QStringLiteral("T"), {});
        d.stay(1, 2);
        d.open();
        QVERIFY(d.rr->cmd_new({0, 0, 0, 0, 0, 0, 2}, {}, QStringLiteral("T")));
        QCOMPARE(d.booked(), QStringLiteral("A1:2"));
        d.rr->cmd_del();
        d.h.session().execute(QStringLiteral("UPDATE s_room SET building = 'C' WHERE room LIKE 'A1%'"));
        QVERIFY(d.rr->cmd_new({0, 0, 0, 0, 0, 0, 2}, {}, QStringLiteral("T")));
        QCOMPARE(d.booked(), QStringLiteral("A2:2"));
    }

    // A change books or gives back only the difference.
    void change_grow_and_shrink()
    {
        {
            // Whole path: 6 -> 4 -> 7 guests.
            desk d;
            for (int r = 1; r <= 5; ++r)
                d.placed_room(QStringLiteral("C%1").arg(r), 2, {}, {}, {});
            d.stay(1, 6);
            d.open();
            QVERIFY(d.rr->cmd_new({0, 0, 0, 0, 0, 0, 6}, {}, QString()));
            QCOMPARE(d.booked(), QStringLiteral("C1:2,C2:2,C3:2"));
            QVERIFY(d.rr->cmd_change({0, 0, 0, 0, 0, 0, 4}, {}, QString()));
            QCOMPARE(d.booked(), QStringLiteral("C2:2,C3:2"));
            QVERIFY(d.counters_true());
            QVERIFY(d.rr->cmd_change({0, 0, 0, 0, 0, 0, 7}, {}, QString()));
            QCOMPARE(d.booked(), QStringLiteral("C1:2,C2:2,C3:2,C4:1"));
            QCOMPARE(d.pv("number"), QStringLiteral("7"));
            QVERIFY(d.counters_true());
            // unchanged numbers: nothing moves
            QVERIFY(d.rr->cmd_change({0, 0, 0, 0, 0, 0, 7}, {}, QString()));
            QCOMPARE(d.booked(), QStringLiteral("C1:2,C2:2,C3:2,C4:1"));
            // more than the house holds: what fits stays, the result says it is short
            QVERIFY(!d.rr->cmd_change({0, 0, 0, 0, 0, 0, 12}, {}, QString()));
            QCOMPARE(d.booked(), QStringLiteral("C1:2,C2:2,C3:2,C4:2,C5:2"));
            QCOMPARE(d.pv("number"), QStringLiteral("12"));
            QVERIFY(d.counters_true());
        }
        {
            // One more guest and one more double, an empty preferred double: R ends at -1.
            desk d;
            for (const char* r : {"E1", "E2", "E3"})
                d.placed_room(QString::fromLatin1(r), 2, {}, {}, {});
            d.templ(QStringLiteral("T"), {{QStringLiteral("prefroom"), QStringLiteral("E3\r\nE2")}});
            d.stay(1, 1);
            d.open();
            QVERIFY(d.rr->cmd_new({0, 0, 0, 0, 0, 0, 1}, {}, QStringLiteral("T")));
            QCOMPARE(d.booked(), QStringLiteral("E3:1"));
            QVERIFY(d.rr->cmd_change({0, 0, 0, 0, 0, 0, 2}, {1, 0, 0}, QStringLiteral("T")));
            QCOMPARE(d.booked(), QStringLiteral("E2:2,E3:1"));
            QCOMPARE(d.pv("d12r"), QStringLiteral("1"));
            // two fewer and one double fewer: that double goes back whole
            QVERIFY(d.rr->cmd_change({0, 0, 0, 0, 0, 0, 1}, {0, 0, 0}, QStringLiteral("T")));
            QCOMPARE(d.booked(), QStringLiteral("E3:1"));
            QCOMPARE(d.pv("d12r"), QStringLiteral("0"));
        }
        {
            // A long preferred list is taken in its order: a listed room another stay holds
            // is passed over, an entry names the room of those six characters only (E1 is
            // not E10), and the rooms not listed come last.
            desk d;
            for (const char* r : {"E1", "E10", "E2", "E3", "E4", "E5"})
                d.placed_room(QString::fromLatin1(r), 2, {}, {}, {});
            d.other(QStringLiteral("O1"), QStringLiteral("E3"), "2", arrival1, 2);
            d.templ(QStringLiteral("T"), {{QStringLiteral("prefroom"), QStringLiteral("E3\r\nE5\r\nE1\r\nE4")}});
            d.stay(2, 7);
            d.open();
            QVERIFY(d.rr->cmd_new({0, 0, 0, 0, 0, 0, 7}, {}, QStringLiteral("T")));
            QCOMPARE(d.booked(), QStringLiteral("E1:2,E10:1,E4:2,E5:2"));
            QVERIFY(d.counters_true());
        }
        {
            // Split: a group grows in its own room first, shrinks from the last rooms; a
            // pair of leaders goes back with its room, the guests' pair stays.
            desk d;
            for (int r = 1; r <= 4; ++r)
                d.placed_room(QStringLiteral("S%1").arg(r), 2, {}, {}, {});
            d.templ(QStringLiteral("T"), {{QStringLiteral("do1"), true}, {QStringLiteral("do2"), true}, {QStringLiteral("do3"), true},
                                          {QStringLiteral("do4"), true}});
            d.stay(1, 3, {{QStringLiteral("split"), true}});
            d.open();
            QVERIFY(d.rr->cmd_new({3, 0, 0, 0, 0, 0, 3}, {}, QStringLiteral("T")));
            QCOMPARE(d.booked(), QStringLiteral("S1:2/2.0,S2:1/1.0"));
            QVERIFY(d.rr->cmd_change({4, 0, 0, 0, 0, 0, 4}, {}, QStringLiteral("T")));
            QCOMPARE(d.booked(), QStringLiteral("S1:2/2.0,S2:2/2.0"));
            QVERIFY(d.rr->cmd_change({1, 0, 0, 0, 0, 0, 1}, {}, QStringLiteral("T")));
            QCOMPARE(d.booked(), QStringLiteral("S1:1/1.0"));
            QVERIFY(d.counters_true());

            QVERIFY(d.rr->cmd_change({1, 1, 1, 1, 0, 0, 4}, {1, 1, 0}, QStringLiteral("T")));
            // group 1 unchanged: no couple of guests, group 2 alone; the leaders as a couple
            QCOMPARE(d.booked(), QStringLiteral("S1:1/1.0,S2:1/0.1,S3:2/0.0.1.1"));
            QCOMPARE(d.pv("d12r"), QStringLiteral("0"));
            QCOMPARE(d.pv("d34r"), QStringLiteral("1"));
            QVERIFY(d.rr->cmd_change({1, 1, 0, 0, 0, 0, 2}, {1, 0, 0}, QStringLiteral("T")));
            QCOMPARE(d.booked(), QStringLiteral("S1:1/1.0,S2:1/0.1"));
            QCOMPARE(d.pv("d34r"), QStringLiteral("0"));
            QVERIFY(d.counters_true());
        }
    }

    // Giving back beds of one group by preferred room kinds and numbers.
    void regroup_release_order()
    {
        desk d;
        for (const char* r : {"X1", "X2", "X3"})
            d.placed_room(QString::fromLatin1(r), 6, {}, {}, {});
        // X1 and X2 are mixed rooms (other guests of both genders), X3 the path's alone
        int o = 0;
        for (const char* r : {"X1", "X2"}) {
            d.other(QStringLiteral("M%1").arg(++o), QString::fromLatin1(r), "1", arrival1, 1, {{QStringLiteral("sex"), QStringLiteral("1")}});
            d.other(QStringLiteral("F%1").arg(o), QString::fromLatin1(r), "1", arrival1, 1, {{QStringLiteral("sex"), QStringLiteral("2")}});
        }
        d.stay(1, 8, {{QStringLiteral("split"), true}, {QStringLiteral("r1"), dec("8")}, {QStringLiteral("bedsbooked"), dec("11")},
                      {QStringLiteral("bfill"), dec("3")}});
        d.h.booking(R1, 1, QStringLiteral("X1"), {{QStringLiteral("beds"), dec("2")}, {QStringLiteral("b1"), dec("2")}, {QStringLiteral("bfill"), dec("1")}});
        d.h.booking(R1, 1, QStringLiteral("X2"), {{QStringLiteral("beds"), dec("4")}, {QStringLiteral("b1"), dec("4")}, {QStringLiteral("bfill"), dec("2")}});
        d.h.booking(R1, 1, QStringLiteral("X3"), {{QStringLiteral("beds"), dec("2")}, {QStringLiteral("b1"), dec("2")}});
        d.open();
        const QStringList mixed{QStringLiteral("*b")};
        d.rr->w_roomres();
        // mixed rooms, fewest fill beds first: X1 gives both, X2 one
        QCOMPARE(d.rr->achange(QStringLiteral("G"), 1, -3, false, false, mixed, {}, {}, {}, {}), 0LL);
        QCOMPARE(d.booked(), QStringLiteral("X2:3+2/3.0,X3:2/2.0"));
        // more than the rooms in reach hold: the rest comes back negative
        QCOMPARE(d.rr->achange(QStringLiteral("G"), 1, -6, false, false, {QStringLiteral("X2"), QStringLiteral("*STOP")}, {}, {}, {}, {}),
                 -3LL);
        QCOMPARE(d.booked(), QStringLiteral("X3:2/2.0"));
        // growth into a mixed room the path does not use is for abook, not here
        QCOMPARE(d.rr->achange(QStringLiteral("G"), 1, 2, true, false, mixed, {}, {}, {}, {}), 2LL);
        QCOMPARE(d.rr->achange(QStringLiteral("G"), 1, 0, false, false, mixed, {}, {}, {}, {}), 0LL);
        QCOMPARE(d.rr->achange(QStringLiteral("G"), 1, 3, false, false, mixed, {}, {}, {}, {}), 0LL);
        QCOMPARE(d.booked(), QStringLiteral("X1:3/3.0,X3:2/2.0"));
        QVERIFY(d.counters_true());
    }

    // A failed automatic allocation puts back the requests of all room types in use.
    void automatic_allocation_restores_requests()
    {
        framework::g().inst.g_rtex = true;
        desk d;
        d.h.room(QStringLiteral("101"), 1, 1);
        d.stay(1, 3, {{QStringLiteral("rtr1"), dec("1")}, {QStringLiteral("rtr9"), dec("2")}, {QStringLiteral("rtr15"), dec("1")},
                      {QStringLiteral("nbrt12"), dec("3")}});
        d.open();
        QVERIFY(!d.rr->cmd_auto());
        QCOMPARE(d.booked(), QString());
        for (const auto& [f, v] : {std::pair{"rtr1", "1"}, {"rtr9", "2"}, {"rtr15", "1"}, {"nbrt12", "3"}, {"number", "3"}, {"bedsbooked", "0"}})
            QVERIFY2(d.pv(f) == QString::fromLatin1(v), f);
        framework::g().inst.g_rtex = false;

        desk e;
        e.h.room(QStringLiteral("101"), 4, 1);
        e.stay(1, 3);
        e.open();
        QVERIFY(e.rr->cmd_auto());
        QCOMPARE(e.booked(), QStringLiteral("101:3"));
    }

    // After any sequence of primitives and commands the path's counters are the sums over its bookings,
    // and writetable on an unchanged row moves nothing.
    void counters_stay_true()
    {
        struct house_kind { const char* name; const char* type2; };
        const house_kind kinds[] = {{"hostel", ""}, {"hotel", "   Z"}, {"K", "    K"}};
        // Under the allocation wizard's rules and the room grid's, whose clicks come with
        // edits of the row's cells (lock, mix, type used, name, bed numbers, VIP).
        for (const bool grid : {false, true})
        for (const house_kind& k : kinds) {
            for (unsigned seed = 1; seed <= 6; ++seed) {
                desk d({{QStringLiteral("housetype2"), QString::fromLatin1(k.type2)}, {QStringLiteral("st_spare"), QStringLiteral("Y")}});
                if (grid)
                    d.rules = f_roomres::policy::room_grid({});
                for (int r = 1; r <= 5; ++r)
                    d.placed_room(QStringLiteral("1%1").arg(r), r % 4 + 1, QString(QChar(u'A' + r % 2)), QStringLiteral("1"), {}, r % 3 + 1);
                const bool split = seed % 2 == 0;
                d.stay(2, 6, {{QStringLiteral("split"), split}, {QStringLiteral("b1"), dec("3")}, {QStringLiteral("b2"), dec("3")}});
                d.open();
                std::mt19937 rng(seed);
                for (int step = 0; step < 60; ++step) {
                    QVERIFY(d.on(QStringLiteral("1%1").arg(int(rng() % 5) + 1)));
                    const int g = int(rng() % 4);
                    d.rr->group = g == 3 ? 10 : (split ? g % 2 + 1 + (g == 2 ? 0 : 0) : 0);
                    const long long a = static_cast<long long>(rng() % 5), b = static_cast<long long>(rng() % 4);
                    const std::array<decimal, 7> wanted = split ? std::array<decimal, 7>{a, b, 0, 0, 0, 0, a + b}
                                                                : std::array<decimal, 7>{0, 0, 0, 0, 0, 0, a + b};
                    const std::array<decimal, 3> pairs{decimal(static_cast<long long>(rng() % 2)), 0, 0};
                    switch (rng() % (grid ? 14 : 8)) {
                    case 8: d.w().replace(QStringLiteral("fix"), xbase::value(rng() % 2 == 0)); d.rr->writetable(); break;
                    case 9: d.w().replace(QStringLiteral("mix"), xbase::value(rng() % 2 == 0)); d.rr->writetable(); break;
                    case 10: d.w().replace(QStringLiteral("rtypeused"), QString::number(rng() % 4)); d.rr->writetable(); break;
                    case 11: d.w().replace(QStringLiteral("match1r"), QStringLiteral("Guest %1").arg(rng() % 9)); d.rr->writetable(); break;
                    case 12: d.w().replace(QStringLiteral("info"), QStringLiteral("/1%1").arg(rng() % 9)); d.rr->writetable(); break;
                    case 13: d.w().replace(QStringLiteral("vip"), QStringLiteral("V%1").arg(rng() % 3)); d.rr->writetable(); break;
                    case 0: d.rr->book(); break;
                    case 1: d.rr->bookbed(); break;
                    case 2: d.rr->releasebed(); break;
                    case 3: d.rr->releaseroom(); break;
                    case 4:
                        d.rr->cmd_del(true);
                        d.rr->cmd_new(wanted, pairs, QString(), false, {}, std::optional<QString>(QString::number(rng() % 4)));
                        break;
                    case 5: d.rr->cmd_change(wanted, pairs, QString()); break;
                    case 6: d.rr->cmd_del(rng() % 2 == 0); break;
                    default: d.rr->releaseroom(); break;
                    }
                }
                const QString ctx = QStringLiteral("%1 seed %2%3").arg(QString::fromLatin1(k.name)).arg(seed).arg(grid ? " grid" : "");
                const bool hotel = QByteArray(k.type2) == "   Z";
                if (!hotel) {
                    QVERIFY2(d.c("s_reser_p").get(QStringLiteral("bedsbooked")).number()
                                 == d.bookings_sum("beds") + d.bookings_sum("bfill"), qPrintable(ctx));
                    QVERIFY2(d.c("s_reser_p").get(QStringLiteral("r1")).number() == d.bookings_sum("b1"), qPrintable(ctx));
                    QVERIFY2(d.c("s_reser_p").get(QStringLiteral("bfill")).number() == d.bookings_sum("bfill"), qPrintable(ctx));
                } else {
                    // rooms: the sum of the room shares, up to snapping
                    decimal shares;
                    db::cursor& b = d.c("s_reser_hq");
                    b.scan({}, [&](db::cursor& r) {
                        const int bed = r.get(QStringLiteral("room")).text().trimmed().mid(1).toInt() % 4 + 1;
                        const decimal s = (r.get(QStringLiteral("beds")).number() + r.get(QStringLiteral("bfill")).number()) / decimal(bed);
                        shares += s > 1 ? decimal(1) : s;
                        return true;
                    });
                    const decimal diff = (d.c("s_reser_p").get(QStringLiteral("bedsbooked")).number() - shares).abs();
                    QVERIFY2(diff < dec("0.01"), qPrintable(ctx + QStringLiteral(" ") + num(diff)));
                }
                // Each room written twice, unchanged: the second pass moves nothing (the
                // first may: commands leave the numbers they were asked for).
                for (int r = 1; r <= 5; ++r) {
                    QVERIFY(d.on(QStringLiteral("1%1").arg(r)));
                    d.rr->writetable();
                }
                const auto before = d.c("s_reser_p").pending_images();
                for (int r = 1; r <= 5; ++r) {
                    QVERIFY(d.on(QStringLiteral("1%1").arg(r)));
                    d.rr->writetable();
                }
                const auto after = d.c("s_reser_p").pending_images();
                QVERIFY2(before.size() == after.size() && (before.empty() || before[0].current == after[0].current), qPrintable(ctx));
            }
        }
    }
};

namespace {

// A workstation allocating one bed for its reservation: builds its room work cursor, waits
// for the start signal, books a bed in the first room with one free and saves; an update
// conflict makes it allocate again. Prints "conflict ..." for each refused save and ends
// with "ok <room>" or "full".
int allocating_workstation(const QString& root, const QString& ident, const QString& go)
{
    reservation_desk desk(std::make_shared<db::installation>(root, house_fixture::schema()));
    db::session& s = desk.s;
    f_roomres& rr = desk.rr;
    const QString key = QStringLiteral("001001") + house_fixture::ident(ident);
    s.at(QStringLiteral("s_firm")).seek(QStringLiteral("001001"));
    s.at(QStringLiteral("s_reser")).seek(key);
    s.at(QStringLiteral("s_reser_p")).seek(key + QStringLiteral("  1"));
    QTextStream out(stdout);
    for (int attempt = 0; attempt < 8; ++attempt) {
        rr.book_init();
        rr.set_special();
        if (attempt == 0) {
            out << "ready" << Qt::endl;
            fixtures::workstations::start_signal(go);
        }
        db::cursor& w = rr.w_roomres();
        w.set_order(QStringLiteral("room"));
        if (!w.locate([](const db::cursor& c) { return c.get(QStringLiteral("free")).number() > 0; })) {
            out << "full" << Qt::endl;
            return 0;
        }
        const QString room = xbase::rtrim(w.get(QStringLiteral("room")).text());
        rr.group = 0;
        rr.bookbed();
        try {
            engines::availability::room_booking_check::save(s, {&s.at(QStringLiteral("s_reser_hq")), &s.at(QStringLiteral("s_reser_p")),
                                                  &s.at(QStringLiteral("s_reser"))},
                                              s.at(QStringLiteral("s_reser_hq")));
            out << "ok " << room << Qt::endl;
            return 0;
        } catch (const db::error& e) {
            if (e.code() != db::errc::conflict && e.code() != db::errc::busy) {
                out << "error " << e.message() << Qt::endl;
                return 1;
            }
            out << "conflict " << e.cause() << Qt::endl;
            for (const char* t : {"s_reser_hq", "s_reser_p", "s_reser"})
                s.at(QString::fromLatin1(t)).revert_all();
        }
    }
    out << "gave up" << Qt::endl;
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "helper") {
        QCoreApplication app(argc, argv);
        return allocating_workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                      QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    test_roomres t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_roomres.moc"
