// The availability servers' replies, byte for byte, and the room occupancy matrix they
// count, on a small house; then both servers on a loopback listener.
#include <QtTest>

#include <QTcpSocket>
#include <QTimer>

#include <functional>

#include "engines/availability/room_matrix.h"
#include "fixtures/house_fixture.h"
#include "fixtures/turn_probe.h"
#include "framework/forms/messages.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "inventory/a_server.h"
#include "inventory/a_server2.h"
#include "inventory/free_bed_service.h"
#include "inventory/house_availability_service.h"
#include "inventory/server_common.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using engines::availability::room_matrix;
using xbase::date;

namespace {

// Most cases work on one pattern: fill a small house through the fixture, open the server tables,
// ask a service for a reply and compare it literally. Replies without a date start at today, so
// this day has to match the clock that init() sets; move one without the other and the literal
// replies no longer fit. The helpers below write day rows and room rows that belong together
// through the same ident and position 1.
const date monday = ymd(2026, 12, 21);

// A day row of a reservation (or of an allotment, quota "0") with the texts the matrix
// shows.
struct day_spec {
    // Cases fill this struct with designated initializers, which C++ accepts only in declaration
    // order, so moving a field breaks the calls that name it together with its neighbours.
    QString ident;
    date night;
    int nights = 1;
    QString guest = house_fixture::guest_no(7);
    QString quota = QStringLiteral("1");
    // The type code decides which counts a row lowers: a "31" row lowers READ but not RALL, and a
    // "33" row with quota "0" holds its room in ROOM but not in ROLD.
    QString regcode = QStringLiteral("01");
    QString match1 = QStringLiteral("Miller");
    // Right-aligned with leading blanks; the matrix text drops them, so "   12" with the name
    // "Adams" shows as "Adams/12".
    QString reg = QStringLiteral("  4711");
    // "Y" lets the booking take its room's cell at once; with "U" the cell stays free until the
    // path is checked in, as matrix_cells() shows.
    QString reduce_q = QStringLiteral("Y");
    // Release of an allotment: so many days before the night, at this hour. Both zero means that
    // it isn't released.
    int qdays = 0, qhours = 0;
    std::vector<std::pair<int, int>> rt{};  // (type, rooms)
    // The free-bed server subtracts this number, while READ and RALL of the house server go by the
    // rooms per type in rt. A case therefore sets the one its server counts.
    int beds = 2;
};

void add_days(house_fixture& h, const day_spec& d)
{
    // One row for each night, with the same beds and rooms on all of them. Two nights from Monday
    // give rows for Monday and Tuesday, and the day of departure gets none.
    for (int n = 0; n < d.nights; ++n) {
        // The ident is padded to 17 characters here, in room_booking() and in the check-in row of
        // matrix_cells(), so that the rows of one booking carry the same key.
        fixtures::row r{{QStringLiteral("ident"), xbase::padr(d.ident, 17)},
                        {QStringLiteral("position"), xbase::decimal(1)},
                        {QStringLiteral("regdate"), d.night.add_days(n)},
                        {QStringLiteral("guest_r"), d.guest},
                        {QStringLiteral("quota"), d.quota},
                        {QStringLiteral("reduce_q"), d.reduce_q},
                        {QStringLiteral("qdays"), xbase::decimal(d.qdays)},
                        {QStringLiteral("qhours"), xbase::decimal(d.qhours)},
                        {QStringLiteral("regcode"), d.regcode},
                        {QStringLiteral("reg"), d.reg},
                        {QStringLiteral("match1"), d.match1},
                        {QStringLiteral("beds"), xbase::decimal(d.beds)}};
        // The pair {1, 2} becomes column rt1 with the value 2; types that are not listed are left
        // out of the row.
        for (const auto& [t, n2] : d.rt)
            r.emplace_back(QStringLiteral("rt%1").arg(t), xbase::decimal(n2));
        h.insert(QStringLiteral("s_reser_d"), r);
    }
}

// A room row carries no date. The nights come from the day rows with the same ident and position,
// so add_days() must supply those for the room to be taken, and a second call with another room
// makes the booking hold both rooms on each night.
void room_booking(house_fixture& h, const QString& ident, const QString& room, const QString& sex = QStringLiteral(" "))
{
    h.insert(QStringLiteral("s_reser_hq"), {{QStringLiteral("ident"), xbase::padr(ident, 17)},
                                            {QStringLiteral("position"), xbase::decimal(1)},
                                            {QStringLiteral("room"), room},
                                            {QStringLiteral("sex"), sex}});
}

// The house of most cases: rooms 101 and 102 (type 1, two beds) and 201 (type 2, six beds).
void three_rooms(house_fixture& h)
{
    // The beds add up to 2 + 2 + 6 = 10, the free-bed count of a night without bookings, and the
    // rooms to two of type 1 and one of type 2, which READ shows as "#1/2#2/1".
    h.house();
    h.room(QStringLiteral("101"), 2, 1);
    h.room(QStringLiteral("102"), 2, 1);
    h.room(QStringLiteral("201"), 6, 2);
}

// The house of three rooms with both servers over its session.
struct served_house {
    // The member order matters: members are built from top to bottom and destroyed in reverse, so
    // the fixture exists before the services that use its session and outlives them.
    house_fixture h;
    // This member exists for its side effects. The comma expression fills the house and opens the
    // tables while the struct is being built, after h and before the two services, and then yields
    // true.
    bool opened = (three_rooms(h), inventory::open_server_tables(h.session(), h.org(), h.firm(), true), true);
    inventory::free_bed_service beds{h.session(), h.config(QStringLiteral("a_server")), h.org(), h.firm()};
    inventory::house_availability_service house{h.session(), h.config(QStringLiteral("a_server")), h.org(), h.firm(), 8};
};

// A booking of two beds on `night` saved at another desk (`desk`, a session of its own);
// `more` fills further fields before the save.
void book_at_desk(db::session& desk, const house_fixture& h, const QString& ident, date night,
                  const std::function<void(db::cursor&)>& more = {})
{
    db::cursor& days = desk.open(QStringLiteral("s_reser_d"));
    days.append();
    // The row is written straight to the cursor here, so it has to name the house itself; org and
    // firm tie it to the house that the servers count.
    days.replace(QStringLiteral("org"), h.org());
    days.replace(QStringLiteral("firm"), h.firm());
    days.replace(QStringLiteral("ident"), xbase::padr(ident, 17));
    days.replace(QStringLiteral("position"), xbase::decimal(1));
    days.replace(QStringLiteral("regdate"), night);
    days.replace(QStringLiteral("quota"), QStringLiteral("1"));
    days.replace(QStringLiteral("reduce_q"), QStringLiteral("Y"));
    days.replace(QStringLiteral("beds"), xbase::decimal(2));
    // An empty function converts to false, so a call without `more` saves the plain row: two beds,
    // but no guest, type code or rooms per type.
    if (more)
        more(days);
    desk.save({&days});
}

// Splits a house server reply into its records. "SENDa;b;" gives "a" and "b", and "SEND" alone
// gives an empty list. The piece after the last ";" is dropped whatever it holds, so a record
// without its closing ";" would be missing from the result and the comparison would fail.
QStringList records(const QByteArray& reply)
{
    QString s = QString::fromLatin1(reply);
    // A reply without the prefix comes back as one readable entry, so that a failing comparison
    // prints what the server sent.
    if (!s.startsWith(QStringLiteral("SEND")))
        return {QStringLiteral("no SEND: ") + s};
    s = s.mid(4);
    QStringList out = s.split(u';');
    out.removeLast();  // after the last ";"
    return out;
}

}  // namespace

// Qt Test runs each private slot as a case, with init() before and cleanup() after each one and
// each data row. A slot whose name ends in _data supplies the rows for the slot of the same name
// without that ending.
class test_servers : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The globals outlive a case, and the date format case changes them; without this reset
        // its last format would reach the replies of later cases.
        framework::g() = {};
        // Pins today to the Monday of the expected replies.
        os::clock::set(QDateTime(QDate(2026, 12, 21), QTime(9, 0)));
    }
    // Runs after a failed case too, so the pinned time doesn't leak out of a case that returned
    // early.
    void cleanup() { os::clock::reset(); }

    void free_bed_records()
    {
        house_fixture h;
        h.house();
        h.room(QStringLiteral("101"), 2, 1);
        h.room(QStringLiteral("102"), 2, 1);
        // The house has 2 + 2 = 4 beds. Tuesday's 3 booked beds leave 1, and Wednesday's 6 leave
        // -2: overbooking shows as a negative number and is not cut off at zero.
        add_days(h, {.ident = QStringLiteral("R1"), .night = monday.add_days(1), .beds = 3});
        add_days(h, {.ident = QStringLiteral("R2"), .night = monday.add_days(2), .beds = 6});
        // Sunday has no description: two blanks stand for it.
        h.session().execute(QStringLiteral("DELETE FROM c_code_d WHERE field = ? AND code = ?"),
                            {QStringLiteral("weekday"), QStringLiteral("7")});
        // The last argument is true in the cases that build the house availability service and
        // false in those that need the free-bed service alone.
        inventory::open_server_tables(h.session(), h.org(), h.firm(), false);
        inventory::free_bed_service svc(h.session(), h.config(QStringLiteral("a_server")), h.org(), h.firm());

        // Each record has 13 bytes without a separator: two for the weekday, eight for the date
        // and three for the right-aligned count. A client can find a day by its position alone, so
        // the blanks must stay.
        QCOMPARE(svc.reply("READ"), QByteArray("SEND"
                                               "Mo12/21/26  4" "Tu12/22/26  1" "We12/23/26 -2" "Th12/24/26  4"
                                               "Fr12/25/26  4" "Sa12/26/26  4" "  12/27/26  4"));
        // The text after READ shifts the first day: "-01" starts on Sunday the 20th and " 10" on
        // the 31st. A trailing line end does no harm, and text that is no number counts as no
        // shift.
        QCOMPARE(svc.reply("READ-01\r\n").left(17), QByteArray("SEND  12/20/26  4"));
        QCOMPARE(svc.reply("READ 10").left(17), QByteArray("SENDTh12/31/26  4"));
        QCOMPARE(svc.reply("READxyz").left(17), QByteArray("SENDMo12/21/26  4"));
        // The command is case-sensitive and must be complete; otherwise the reply is empty,
        // without even the SEND prefix.
        QCOMPARE(svc.reply("read"), QByteArray());
        QCOMPARE(svc.reply("REA"), QByteArray());
        QCOMPARE(svc.reply("READ").size(), 4 + 7 * 13);
    }

    void free_bed_count_that_does_not_fit()
    {
        house_fixture h;
        h.house();
        h.room(QStringLiteral("101"), 999, 1);
        h.room(QStringLiteral("102"), 1, 1);
        add_days(h, {.ident = QStringLiteral("R1"), .night = monday.add_days(1), .beds = 1100});
        inventory::open_server_tables(h.session(), h.org(), h.firm(), false);
        inventory::free_bed_service svc(h.session(), h.config(QStringLiteral("a_server")), h.org(), h.firm());
        const QByteArray r = svc.reply("READ");
        // The count stands after SEND and the ten bytes of weekday and date. 999 + 1 = 1000 beds
        // need four characters, as does 1000 - 1100 = -100 in the next record. Stars fill the
        // three places instead, so the records behind keep their positions.
        QCOMPARE(r.mid(4 + 10, 3), QByteArray("***"));       // 1000 free
        QCOMPARE(r.mid(4 + 13 + 10, 3), QByteArray("***"));  // -100
    }

    // The dates of the replies follow the installation's date format and separator.
    void free_bed_dates_in_the_installation_format()
    {
        // The first 14 bytes hold SEND, the weekday and the date. Format "04" normally brings its
        // own dots; with g_mark1 "Y" the character in g_mark2 replaces them, giving 21-12-26.
        const struct {
            const char* date;
            const char* mark1;
            const char* mark2;
            const char* first;
        } cases[] = {
            {"01", "N", " ", "SENDMo12/21/26"}, {"04", "N", " ", "SENDMo21.12.26"},
            {"04", "Y", "-", "SENDMo21-12-26"}, {"06", "N", " ", "SENDMo26/12/21"},
        };
        house_fixture h;
        h.house();
        h.room(QStringLiteral("101"), 2, 1);
        for (const auto& c : cases) {
            framework::g().inst.g_date = QString::fromLatin1(c.date);
            framework::g().inst.g_mark1 = QString::fromLatin1(c.mark1);
            framework::g().inst.g_mark2 = QString::fromLatin1(c.mark2);
            // Session, tables and service are made anew after the globals are set, so each case
            // sees its own format, no matter whether it is taken up at construction or at each
            // reply.
            db::session s(h.session().inst_ptr(), framework::session_options());
            inventory::open_server_tables(s, h.org(), h.firm(), false);
            inventory::free_bed_service svc(s, h.config(QStringLiteral("a_server")), h.org(), h.firm());
            QCOMPARE(svc.reply("READ").left(14), QByteArray(c.first));
        }
    }

    void read_and_rall()
    {
        house_fixture h;
        three_rooms(h);
        add_days(h, {.ident = QStringLiteral("R1"), .night = monday, .rt = {{1, 1}}});
        add_days(h, {.ident = QStringLiteral("R3"), .night = monday, .rt = {{2, 2}}});  // overbooked
        // Type "31" lowers READ's counts, not RALL's.
        add_days(h, {.ident = QStringLiteral("R2"), .night = monday.add_days(1), .regcode = QStringLiteral("31"),
                     .rt = {{1, 2}}});
        inventory::open_server_tables(h.session(), h.org(), h.firm(), true);
        inventory::house_availability_service svc(h.session(), h.config(QStringLiteral("a_server")), h.org(), h.firm(), 8);

        // Each record is the date, then "#type/free rooms" for each type. On Monday type 1 has 2 -
        // 1 = 1 room free and type 2 has 1 - 2 = -1; on Tuesday the "31" booking takes both rooms
        // of type 1.
        QCOMPARE(records(svc.reply("READ002")), (QStringList{QStringLiteral("20261221#1/1#2/-1"),
                                                             QStringLiteral("20261222#1/0#2/1")}));
        // RALL adds figures for each type; the second one is the number of rooms, 2 for type 1 and
        // 1 for type 2. On Tuesday type 1 still has 2 free, because the "31" row doesn't count
        // here.
        QCOMPARE(records(svc.reply("RALL002\r\n")), (QStringList{QStringLiteral("20261221#1/1/2/0#2/-1/1/0"),
                                                                 QStringLiteral("20261222#1/2/2/0#2/1/1/0")}));
        // A missing, zero or negative number of days falls back to seven.
        QCOMPARE(records(svc.reply("READ")).size(), 7);
        QCOMPARE(records(svc.reply("READ000")).size(), 7);
        QCOMPARE(records(svc.reply("READ-05")).size(), 7);
        QCOMPARE(records(svc.reply("READ014")).size(), 14);
        // Past the engine's 500-day window the counts go on, window after window.
        const QStringList long_reply = records(svc.reply("READ999"));
        QCOMPARE(long_reply.size(), 999);
        // Index 600 lies beyond the first 500 days and has no bookings, so both types must show
        // all their rooms, and the date must have moved on without a gap or a repeat.
        QCOMPARE(long_reply.at(600), QStringLiteral("%1#1/2#2/1").arg(xbase::dtos(monday.add_days(600))));
        QCOMPARE(svc.reply("read007"), QByteArray());
        QCOMPARE(svc.reply("XYZ"), QByteArray());
    }

    // The figures of the replies, as text and as reply bytes.
    void reply_figures()
    {
        const auto dec3 = [](const char* t) { return *xbase::decimal::parse(QString::fromLatin1(t)); };
        // rounded() takes halves away from zero: 2.5 gives 3 and -2.5 gives -3. free_figure() goes
        // down instead, so 1.6 gives 1 and -0.5 gives -1, yet 2.999 still counts as 3. A free room
        // is thus not promised on the strength of a fraction.
        const struct {
            const char* value;
            long long free, round;
        } figures[] = {
            {"0", 0, 0},    {"5", 5, 5},        {"-3", -3, -3},    {"2.5", 2, 3},    {"2.999", 3, 3},
            {"0.499", 0, 0}, {"-0.5", -1, -1}, {"-2.5", -3, -3}, {"4.000", 4, 4}, {"1.6", 1, 2},
        };
        for (const auto& f : figures) {
            QCOMPARE(inventory::free_figure(dec3(f.value)), f.free);
            QCOMPARE(inventory::rounded(dec3(f.value)), f.round);
        }
        // The width is a limit and not a padding: 0 in three places gives just "0". The minus sign
        // takes a place, so -12 fits into three and -100 doesn't. The smallest long long is listed
        // because its negation overflows; with its sign it needs exactly 20 characters.
        const struct {
            long long n;
            int width;
            const char* text;
        } fits[] = {
            {0, 3, "0"}, {123, 3, "123"}, {1000, 3, "***"}, {-12, 3, "-12"}, {-100, 3, "***"},
            {std::numeric_limits<long long>::min(), 4, "****"}, {std::numeric_limits<long long>::min(), 20, "-9223372036854775808"},
        };
        for (const auto& f : fits) {
            // Both targets start with "x" to show that append_fit() adds to what is there and
            // doesn't replace it.
            QString text = QStringLiteral("x");
            QByteArray bytes = "x";
            inventory::append_fit(text, f.n, f.width);
            inventory::append_fit(bytes, f.n, f.width);
            QCOMPARE(text, u'x' + QString::fromLatin1(f.text));
            QCOMPARE(bytes, "x" + QByteArray(f.text));
        }
        // The byte version must agree with xbase::dtos() on a leap day, on a month and day that
        // need leading zeros, and on the empty date.
        for (const date& d : {monday, ymd(2028, 2, 29), ymd(1999, 1, 5), date()}) {
            QByteArray b;
            inventory::append_dtos(b, d);
            QCOMPARE(b, xbase::dtos(d).toLatin1());
        }
    }

    // The servers keep their engines from request to request: a night another desk books
    // between two requests counts in the next reply of both.
    void replies_follow_another_desks_booking()
    {
        served_house sh;
        house_fixture& h = sh.h;
        inventory::free_bed_service& beds = sh.beds;
        inventory::house_availability_service& house = sh.house;
        // These first replies are part of the check: they make the services load what they keep.
        // Without them the replies further down would be counted from scratch and prove nothing
        // about stale data.
        QCOMPARE(beds.reply("READ").left(4 + 2 * 13), QByteArray("SENDMo12/21/26 10Tu12/22/26 10"));
        QCOMPARE(records(house.reply("READ002")), (QStringList{QStringLiteral("20261221#1/2#2/1"),
                                                               QStringLiteral("20261222#1/2#2/1")}));
        QCOMPARE(records(house.reply("RALL001")), QStringList{QStringLiteral("20261221#1/2/2/0#2/1/1/0")});

        db::session other(h.session().inst_ptr(), framework::session_options());
        // The booking fills both kinds of figures: its two beds lower Monday from 10 to 8 for the
        // free-bed server, and rt1 lowers type 1 from 2 to 1 for the house server. Tuesday must
        // stand.
        book_at_desk(other, h, QStringLiteral("R9"), monday, [](db::cursor& days) {
            days.replace(QStringLiteral("guest_r"), house_fixture::guest_no(7));
            days.replace(QStringLiteral("regcode"), QStringLiteral("01"));
            days.replace(QStringLiteral("rt1"), xbase::decimal(1));
        });

        QCOMPARE(beds.reply("READ").left(4 + 2 * 13), QByteArray("SENDMo12/21/26  8Tu12/22/26 10"));
        QCOMPARE(records(house.reply("READ002")), (QStringList{QStringLiteral("20261221#1/1#2/1"),
                                                               QStringLiteral("20261222#1/2#2/1")}));
        QCOMPARE(records(house.reply("RALL001")), QStringList{QStringLiteral("20261221#1/1/2/0#2/1/1/0")});
    }

    // The same within the servers' own session: a booking it saves counts, and so does a room
    // it adds afterwards (the rooms are kept across its own writes of other tables).
    void replies_follow_the_sessions_own_writes()
    {
        served_house sh;
        house_fixture& h = sh.h;
        QCOMPARE(sh.beds.reply("READ").left(4 + 2 * 13), QByteArray("SENDMo12/21/26 10Tu12/22/26 10"));
        add_days(h, {.ident = QStringLiteral("R9"), .night = monday, .beds = 2});
        QCOMPARE(sh.beds.reply("READ").left(4 + 2 * 13), QByteArray("SENDMo12/21/26  8Tu12/22/26 10"));
        h.room(QStringLiteral("301"), 3, 3);
        // The new room adds its three beds to both nights: 8 + 3 = 11 on Monday, where the booking
        // still counts, and 10 + 3 = 13 on Tuesday.
        QCOMPARE(sh.beds.reply("READ").left(4 + 2 * 13), QByteArray("SENDMo12/21/26 11Tu12/22/26 13"));
    }

    // The servers keep the house's room groups across other desks' commits that leave the
    // rooms and closings alone (a booking); a room another desk adds, changes, removes or
    // closes counts in the next reply all the same.
    void replies_follow_another_desks_rooms_data()
    {
        // The number selects the branch of the switch in the test slot, so rows and branches have
        // to be renumbered together.
        QTest::addColumn<int>("change");
        QTest::addColumn<QByteArray>("nights");   // Monday's and Tuesday's free beds after it
        QTest::addColumn<QStringList>("types");   // READ002 after it
        QTest::newRow("room added") << 0 << QByteArray("SENDMo12/21/26 13Tu12/22/26 13")
                                    << QStringList{QStringLiteral("20261221#1/2#2/1#3/1"), QStringLiteral("20261222#1/2#2/1#3/1")};
        // Room 201 goes from six beds to four, so 10 becomes 8, while the rooms per type stay as
        // they were.
        QTest::newRow("beds changed") << 1 << QByteArray("SENDMo12/21/26  8Tu12/22/26  8")
                                      << QStringList{QStringLiteral("20261221#1/2#2/1"), QStringLiteral("20261222#1/2#2/1")};
        // The end date is the last valid night: room 102 still counts on Monday and is gone on
        // Tuesday, which costs two beds and one room of type 1.
        QTest::newRow("valid until Monday") << 2 << QByteArray("SENDMo12/21/26 10Tu12/22/26  8")
                                            << QStringList{QStringLiteral("20261221#1/2#2/1"), QStringLiteral("20261222#1/1#2/1")};
        QTest::newRow("room removed") << 3 << QByteArray("SENDMo12/21/26  8Tu12/22/26  8")
                                      << QStringList{QStringLiteral("20261221#1/1#2/1"), QStringLiteral("20261222#1/1#2/1")};
        // A closing without a room applies to the whole house, so both servers show nothing free
        // on Monday.
        QTest::newRow("Monday closed") << 4 << QByteArray("SENDMo12/21/26  0Tu12/22/26 10")
                                       << QStringList{QStringLiteral("20261221#1/0#2/0"), QStringLiteral("20261222#1/2#2/1")};
    }
    void replies_follow_another_desks_rooms()
    {
        QFETCH(int, change);
        QFETCH(QByteArray, nights);
        QFETCH(QStringList, types);
        served_house sh;
        house_fixture& h = sh.h;
        const QByteArray before("SENDMo12/21/26 10Tu12/22/26 10");
        const QStringList types_before{QStringLiteral("20261221#1/2#2/1"), QStringLiteral("20261222#1/2#2/1")};
        QCOMPARE(sh.beds.reply("READ").left(4 + 2 * 13), before);
        QCOMPARE(records(sh.house.reply("READ002")), types_before);

        // First a commit to the same file that leaves the rooms alone: the replies stand.
        db::session other(h.session().inst_ptr(), framework::session_options());
        // The booking lies on Saturday, outside the two nights compared, so the expected texts
        // don't change. It still makes the servers meet a foreign commit before the one that
        // touches the rooms; both have to be noticed for what they are.
        book_at_desk(other, h, QStringLiteral("R9"), monday.add_days(5));
        QCOMPARE(sh.beds.reply("READ").left(4 + 2 * 13), before);
        QCOMPARE(records(sh.house.reply("READ002")), types_before);

        db::cursor& rooms = other.open(QStringLiteral("s_room"));
        // seek_fields() below passes org, firm and room, the fields by which this order finds a
        // room.
        rooms.set_order(QStringLiteral("lkey"));
        const auto at = [&](const QString& room) {
            QVERIFY(rooms.seek_fields({h.org(), h.firm(), room}, db::seek_mode::exact));
        };
        switch (change) {
        case 0:
            rooms.append();
            rooms.replace(QStringLiteral("org"), h.org());
            rooms.replace(QStringLiteral("firm"), h.firm());
            rooms.replace(QStringLiteral("room"), QStringLiteral("301"));
            rooms.replace(QStringLiteral("bed"), xbase::decimal(3));
            rooms.replace(QStringLiteral("rt"), xbase::decimal(3));
            rooms.replace(QStringLiteral("rtype"), QStringLiteral("3"));
            break;
        case 1:
            at(QStringLiteral("201"));
            rooms.replace(QStringLiteral("bed"), xbase::decimal(4));
            break;
        case 2:
            at(QStringLiteral("102"));
            rooms.replace(QStringLiteral("dto"), monday);
            break;
        case 3:
            at(QStringLiteral("101"));
            rooms.mark_deleted();
            break;
        default: {
            db::cursor& closings = other.open(QStringLiteral("s_closed"));
            closings.append();
            closings.replace(QStringLiteral("org"), h.org());
            closings.replace(QStringLiteral("firm"), h.firm());
            closings.replace(QStringLiteral("dfrom"), monday);
            closings.replace(QStringLiteral("dto"), monday);
            // The closing is saved inside its branch because its cursor is known only here. The
            // room cursor has nothing pending in this case, which is why the common save below
            // asks first.
            other.save({&closings});
        }
        }
        if (rooms.has_pending())
            other.save({&rooms});
        QCOMPARE(sh.beds.reply("READ").left(4 + 2 * 13), nights);
        QCOMPARE(records(sh.house.reply("READ002")), types);
    }

    void room_and_rold()
    {
        house_fixture h;
        three_rooms(h);
        add_days(h, {.ident = QStringLiteral("R1"), .night = monday, .nights = 2});
        room_booking(h, QStringLiteral("R1"), QStringLiteral("101"));
        // A definitive allotment (type "33") holds 102 on the first day.
        add_days(h, {.ident = QStringLiteral("Q1"), .night = monday, .quota = QStringLiteral("0"),
                     .regcode = QStringLiteral("33")});
        room_booking(h, QStringLiteral("Q1"), QStringLiteral("102"));
        inventory::open_server_tables(h.session(), h.org(), h.firm(), true);
        inventory::house_availability_service svc(h.session(), h.config(QStringLiteral("a_server")), h.org(), h.firm(), 8);

        // The records read type, beds, free rooms: "T2B6F1" is one free room of type 2 with six
        // beds. On Monday R1 holds 101 and the allotment holds 102, so type 1 is left out
        // altogether; on Tuesday 102 is free again.
        QCOMPARE(records(svc.reply("ROOM20261221002")),
                 (QStringList{QStringLiteral("20261221T2B6F1"), QStringLiteral("20261222T1B2F1T2B6F1")}));
        // ROLD doesn't count the allotment, so Monday also shows 102 as free. The booked 101 is
        // missing from both replies.
        QCOMPARE(records(svc.reply("ROLD20261221002")),
                 (QStringList{QStringLiteral("20261221T1B2F1T2B6F1"), QStringLiteral("20261222T1B2F1T2B6F1")}));
        QCOMPARE(records(svc.reply("ROOM")).size(), 7);
        // Eight blanks in place of the date mean today and keep the number of days in its fixed
        // position behind them.
        const QStringList month = records(svc.reply("ROOM        031"));
        QCOMPARE(month.size(), 31);
        QVERIFY(month.first().startsWith(QStringLiteral("20261221")));
        // 32 days from the 1st are one more than a 31-day month, so the last record must be 1
        // January, with the days following on without a break.
        const QStringList chunks = records(svc.reply("ROOM20261201032"));
        QCOMPARE(chunks.size(), 32);
        QVERIFY(chunks.last().startsWith(QStringLiteral("20270101")));
        // A date that is given but impossible yields an empty reply; it is neither rolled over
        // into the next month nor replaced by today, as a blank one is.
        QCOMPARE(svc.reply("ROOM20261301"), QByteArray());   // month 13
        QCOMPARE(svc.reply("ROOM20240230"), QByteArray());   // no such day
        QCOMPARE(svc.reply("ROOM014"), QByteArray());        // "014" is no date
    }

    void matrix_cells()
    {
        house_fixture h;
        h.house();
        // Index n of a row's days is this date plus n, so days[4] is the 5th. The fields of the
        // work cursor count from 1 instead, and the same cell is ident5 there.
        const date first = ymd(2026, 12, 1);
        h.room(QStringLiteral("101"), 2, 1);
        h.room(QStringLiteral("102"), 6, 1);
        h.room(QStringLiteral("301"), 2, 2, ymd(2026, 12, 10));          // valid from the 10th
        h.room(QStringLiteral("302"), 2, 2, {}, ymd(2026, 11, 30));      // ended before
        // Both ends belong to the closing: the 4th, 5th and 6th, that is indexes 3 to 5.
        h.closed(ymd(2026, 12, 4), ymd(2026, 12, 6));
        // Two bookings in 101 on the 5th: the first in day order owns the cell, the
        // genders merge; a gender of 5 changes nothing.
        add_days(h, {.ident = QStringLiteral("R1"), .night = ymd(2026, 12, 5), .guest = house_fixture::guest_no(1),
                     .match1 = QStringLiteral("Adams"), .reg = QStringLiteral("   12")});
        room_booking(h, QStringLiteral("R1"), QStringLiteral("101"), QStringLiteral("1"));
        add_days(h, {.ident = QStringLiteral("R2"), .night = ymd(2026, 12, 5), .guest = house_fixture::guest_no(2)});
        room_booking(h, QStringLiteral("R2"), QStringLiteral("101"), QStringLiteral("2"));
        add_days(h, {.ident = QStringLiteral("R5"), .night = ymd(2026, 12, 5), .guest = house_fixture::guest_no(3)});
        room_booking(h, QStringLiteral("R5"), QStringLiteral("101"), QStringLiteral("5"));
        // An allotment in 102 on the closed 5th: navy over grey, holder text.
        add_days(h, {.ident = QStringLiteral("Q1"), .night = ymd(2026, 12, 5), .guest = house_fixture::guest_no(44),
                     .quota = QStringLiteral("0"), .match1 = QStringLiteral("Agency  ")});
        room_booking(h, QStringLiteral("Q1"), QStringLiteral("102"));
        // A path on the ended room 302, days 12 and 13: a bare row.
        add_days(h, {.ident = QStringLiteral("R9"), .night = ymd(2026, 12, 12), .nights = 2});
        room_booking(h, QStringLiteral("R9"), QStringLiteral("302"));
        // Rooms not firmly assigned take no cell until the path is checked in.
        add_days(h, {.ident = QStringLiteral("R7"), .night = ymd(2026, 12, 20), .reduce_q = QStringLiteral("U")});
        room_booking(h, QStringLiteral("R7"), QStringLiteral("102"));

        // A path that books two rooms takes a cell in each, on each of its nights.
        add_days(h, {.ident = QStringLiteral("R3"), .night = ymd(2026, 12, 8), .nights = 2, .guest = house_fixture::guest_no(5)});
        room_booking(h, QStringLiteral("R3"), QStringLiteral("102"));
        room_booking(h, QStringLiteral("R3"), QStringLiteral("101"));

        room_matrix m(h.session(), &h.config());
        m.build(h.key(), first, 31);
        // Room 302 ended before the period but has a row because a path still books it; the other
        // three rows are the valid rooms.
        QCOMPARE(int(m.rows().size()), 4);
        for (size_t n : {size_t(7), size_t(8)})
            for (size_t r : {size_t(0), size_t(1)}) {
                QCOMPARE(m.rows()[r].days[n].ident.trimmed(), QStringLiteral("R3"));
                QCOMPARE(m.rows()[r].days[n].bgcolor, room_matrix::red);
            }
        // The two nights of R3 are the 8th and 9th, so the cell of the 10th, the day of departure,
        // is free.
        QCOMPARE(m.rows()[0].days[9].bgcolor, room_matrix::white);
        // These references point into the rows of this build. After m is built again below, the
        // checks go through m.rows() anew.
        const auto& r101 = m.rows()[0];
        const auto& r102 = m.rows()[1];
        const auto& r301 = m.rows()[2];
        const auto& r302 = m.rows()[3];
        QCOMPARE(r302.room.trimmed(), QStringLiteral("302"));
        QVERIFY(r302.bare);

        const auto& c = r101.days[4];
        QCOMPARE(c.ident.trimmed(), QStringLiteral("R1"));
        QCOMPARE(c.day, QStringLiteral("Adams/12"));
        QCOMPARE(c.status, QStringLiteral("1X"));
        // The 5th is a closed day, yet the booking's red wins over the grey that the empty 4th
        // shows.
        QCOMPARE(c.bgcolor, room_matrix::red);
        QCOMPARE(c.fgcolor, room_matrix::green);
        // The gender goes from 1 to 3 with the second booking and stays 3 after the one with
        // gender 5; gender_merge() lists the rule.
        QCOMPARE(c.sex, 3);
        QCOMPARE(r101.days[3].bgcolor, room_matrix::grey);  // closed, nothing booked
        QCOMPARE(r101.days[6].bgcolor, room_matrix::white);
        QCOMPARE(r101.free, QStringLiteral("X"));

        QCOMPARE(r102.days[4].bgcolor, room_matrix::navy);
        // An allotment shows the holder's number and name, both trimmed. The ident stays empty, so
        // the cell can't be mistaken for a reservation's.
        QCOMPARE(r102.days[4].day, QStringLiteral("44/Agency"));
        QVERIFY(r102.days[4].ident.trimmed().isEmpty());
        QCOMPARE(r102.days[19].bgcolor, room_matrix::white);  // the unassigned path

        for (int n = 0; n < 9; ++n)
            QCOMPARE(r301.days[size_t(n)].bgcolor, room_matrix::grey);
        QCOMPARE(r301.days[9].bgcolor, room_matrix::white);

        QCOMPARE(r302.days[11].bgcolor, room_matrix::red);
        QCOMPARE(r302.days[12].bgcolor, room_matrix::red);
        QCOMPARE(r302.days[13].bgcolor, room_matrix::white);
        QCOMPARE(r302.days[4].bgcolor, room_matrix::white);  // a bare row is never grey

        // Checked in, the unassigned path takes its room.
        h.insert(QStringLiteral("s_reser_p"), {{QStringLiteral("ident"), xbase::padr(QStringLiteral("R7"), 17)},
                                               {QStringLiteral("position"), xbase::decimal(1)},
                                               {QStringLiteral("checkio"), QStringLiteral("1")}});
        m.build(h.key(), first, 31);
        QCOMPARE(m.rows()[1].days[19].bgcolor, room_matrix::red);

        // A second period leaves only its own cells; no day is filled for 0 days.
        m.build(h.key(), ymd(2027, 1, 1), 0);
        // With no days in the period the path on 302 no longer counts, so its bare row goes away
        // and the three rooms in the list remain.
        QCOMPARE(int(m.rows().size()), 3);
        for (const auto& r : m.rows())
            QCOMPARE(r.days[0].bgcolor, room_matrix::white);

        // The matrix in its work cursor, in room order.
        m.build(h.key(), first, 31);
        db::cursor& w = h.session().create_work(QStringLiteral("w_roombedres"), QStringLiteral("w_roombed"), {},
                                                {{QStringLiteral("room"), QStringLiteral("room+bedkey"), {}, false, {}}});
        w.set_order(QStringLiteral("room"));
        m.write(w);
        QCOMPARE(w.count(), 4LL);
        // The order's key is room followed by bedkey, so the sought text must contain the room's
        // blanks in full before the "++".
        QVERIFY(w.seek(QStringLiteral("101      ++")));
        QCOMPARE(w.get(QStringLiteral("ident5")).text().trimmed(), QStringLiteral("R1"));
        QCOMPARE(w.get(QStringLiteral("sex5")).number().to_int(), 3LL);
        QCOMPARE(w.get(QStringLiteral("bgcolor4")).number().to_int(), room_matrix::grey);
        QCOMPARE(w.get(QStringLiteral("bgcolor31")).number().to_int(), room_matrix::white);
        m.write(w);  // written again, the rows are replaced
        QCOMPARE(w.count(), 4LL);

        // Without the texts (the server's counts) every cell is taken or free as shown.
        room_matrix counts(h.session(), &h.config());
        // Has to be set before build(), which fills the cells. The comparison below relies on m
        // having last been built for the same 31 days.
        counts.cell_texts = false;
        counts.build(h.key(), first, 31);
        QCOMPARE(counts.rows().size(), m.rows().size());
        for (size_t r = 0; r < m.rows().size(); ++r) {
            QCOMPARE(counts.rows()[r].room, m.rows()[r].room);
            QCOMPARE(counts.rows()[r].free, m.rows()[r].free);
            for (size_t n = 0; n < 31; ++n) {
                const room_matrix::cell &a = counts.rows()[r].days[n], &b = m.rows()[r].days[n];
                QCOMPARE(a.ident, b.ident);
                QCOMPARE(a.bgcolor, b.bgcolor);
                QCOMPARE(a.status, b.status);
                QVERIFY(a.day.isEmpty());
            }
        }
        // The rooms are read again once something was written.
        h.room(QStringLiteral("103"), 2, 1);
        // This matrix has already read the rooms once, so a list kept too long would still show
        // four rows. The new room must also fall into room order, between 102 and 301.
        counts.build(h.key(), first, 31);
        QCOMPARE(int(counts.rows().size()), 5);
        QCOMPARE(counts.rows()[2].room.trimmed(), QStringLiteral("103"));
    }

    void gender_merge_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QList<int>>("after");  // for sex 1, 2, 3, 5
        // 4 stands for a cell without a gender yet: it takes over 1, 2 or 3 as given, and 5 leaves
        // it at 4. Once a cell is mixed it stays so, and male and female give 3 in either order.
        QTest::newRow("none") << 4 << QList<int>{1, 2, 3, 4};
        QTest::newRow("male") << 1 << QList<int>{1, 3, 3, 1};
        QTest::newRow("female") << 2 << QList<int>{3, 2, 3, 2};
        QTest::newRow("mixed") << 3 << QList<int>{3, 3, 3, 3};
    }
    void gender_merge()
    {
        QFETCH(int, before);
        QFETCH(QList<int>, after);
        const int sexes[] = {1, 2, 3, 5};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(room_matrix::merge_sex(before, sexes[i]), after[i]);
    }

    void allotment_release_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("qdays");
        QTest::addColumn<int>("qhours");
        QTest::addColumn<bool>("held");
        const QDate d18(2026, 12, 18);
        // The night is 20 December; two days before it at hour 18 means release on the 18th at
        // 18:00. One minute earlier the allotment still holds the room, and at the full hour it no
        // longer does.
        QTest::newRow("before the hour") << QDateTime(d18, QTime(17, 59)) << 2 << 18 << true;
        QTest::newRow("at the hour") << QDateTime(d18, QTime(18, 0)) << 2 << 18 << false;
        // 8:00 is an earlier hour than 18:00 but on the next day. Comparing the hour without the
        // day would wrongly keep the room held.
        QTest::newRow("a day later") << QDateTime(d18.addDays(1), QTime(8, 0)) << 2 << 18 << false;
        // The clock stands at 23:00 on the night itself. If two zeros were read as a release at
        // midnight of that day, the room would be free by now.
        QTest::newRow("no release") << QDateTime(d18.addDays(2), QTime(23, 0)) << 0 << 0 << true;
    }
    void allotment_release()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, qdays);
        QFETCH(int, qhours);
        QFETCH(bool, held);
        // Replaces the time set by init(), which lies after the release, and must stand before
        // build() asks for the time.
        os::fixed_clock at(now);
        house_fixture h;
        h.house();
        h.room(QStringLiteral("101"), 2, 1);
        add_days(h, {.ident = QStringLiteral("Q1"), .night = ymd(2026, 12, 20), .quota = QStringLiteral("0"),
                     .qdays = qdays, .qhours = qhours});
        room_booking(h, QStringLiteral("Q1"), QStringLiteral("101"));
        room_matrix m(h.session());
        m.build(h.key(), ymd(2026, 12, 20), 1);
        QCOMPARE(m.rows()[0].days[0].bgcolor == room_matrix::navy, held);
    }

    // Both servers on loopback: a long ROOM on one, a READ on the other.
    void servers_on_loopback()
    {
        served_house sh;
        inventory::free_bed_service& beds = sh.beds;
        inventory::house_availability_service& house = sh.house;
        // The listener takes answer() where the other cases call reply(). The lambdas refer to the
        // services, so the served house is declared first and outlives both listeners.
        net::tcp_listener l1([&](const QByteArray& r) { return beds.answer(r); });
        net::tcp_listener l2([&](const QByteArray& r) { return house.answer(r); });
        QVERIFY(l1.listen({}));
        QVERIFY(l2.listen({}));

        QTcpSocket a, b;
        QByteArray got_a, got_b;
        // TCP may deliver a reply in pieces of any size, so the bytes are gathered here and the
        // checks wait for the total.
        connect(&a, &QTcpSocket::readyRead, this, [&] { got_a += a.readAll(); });
        connect(&b, &QTcpSocket::readyRead, this, [&] { got_b += b.readAll(); });
        a.connectToHost(QHostAddress::LocalHost, quint16(l2.port()));
        b.connectToHost(QHostAddress::LocalHost, quint16(l1.port()));
        QVERIFY(a.waitForConnected(2000));
        QVERIFY(b.waitForConnected(2000));
        a.write("ROOM        999");
        a.flush();
        // The second question goes out once the long reply has begun, so both servers have to
        // share one event loop.
        QTRY_VERIFY(got_a.startsWith("SEND"));
        b.write("READ");
        b.flush();
        QTRY_COMPARE(got_b.size(), 4 + 7 * 13);
        // Each record ends with ";", so 999 of them show that the long reply arrived complete,
        // also across the other server's answer.
        QTRY_COMPARE_WITH_TIMEOUT(got_a.count(';'), 999, 20000);
    }
    // The house server under a peer that asks for long answers and never reads them: the
    // unsent replies stay bounded, the connection is closed and logged, the next is served.
    void house_server_under_a_peer_that_never_reads()
    {
        house_fixture h;
        three_rooms(h);
        inventory::open_server_tables(h.session(), h.org(), h.firm(), true);
        inventory::house_availability_service house(h.session(), h.config(QStringLiteral("a_server")), h.org(),
                                                    h.firm(), 8);
        net::tcp_listener l([&](const QByteArray& r) { return house.answer(r); });
        QSignalSpy failed(&l, &net::tcp_listener::failed);
        net::listener_options o;
        // 262144 bytes. A RALL999 reply for this house has 4 + 999 * 25 = 24979, so about eleven
        // unsent replies pass the limit, on top of what the system's socket buffers take.
        o.output_limit = 256 << 10;
        QVERIFY(l.listen(o));
        QTcpSocket greedy;
        // Set before connecting, together with the one-byte read buffer below. Otherwise the
        // system and Qt would take in replies on the client's side, and it would be much later
        // before anything piled up at the server.
        greedy.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        greedy.setReadBufferSize(1);
        greedy.connectToHost(QHostAddress::LocalHost, quint16(l.port()));
        QVERIFY(greedy.waitForConnected(2000));
        QTimer ask;
        connect(&ask, &QTimer::timeout, &greedy, [&] {
            // Once the server has closed the connection, the timer must stop writing to the dead
            // socket.
            if (greedy.state() == QAbstractSocket::ConnectedState) {
                greedy.write("RALL999");
                greedy.flush();
            }
        });
        ask.start(5);
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() == 1, 60000);
        ask.stop();
        // The message names the request, so the log tells which question the peer left unread.
        QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("RALL999")));
        // The listener must have let go of the old client before the next one connects.
        QVERIFY(!l.has_client());
        QTcpSocket next;
        QByteArray got;
        connect(&next, &QTcpSocket::readyRead, this, [&] { got += next.readAll(); });
        next.connectToHost(QHostAddress::LocalHost, quint16(l.port()));
        QVERIFY(next.waitForConnected(2000));
        next.write("READ  7");
        next.flush();
        QTRY_COMPARE(got.count(';'), 7);
    }

    // Two hundred clients that ask the house server for a month of rooms and reset at once:
    // its reply steps run one a turn of the event loop, as the free-bed server's one-step
    // replies do, and the client after them gets its answer.
    void house_server_under_a_crowd_that_resets_after_asking()
    {
        served_house sh;
        int steps = 0;
        // The wrapper counts the reply steps in `steps`, which the probe below reads at each turn
        // of the event loop. The counter therefore has to outlive both.
        net::tcp_listener l(fixtures::counting_steps([&](const QByteArray& r) { return sh.house.answer(r); }, steps));
        QVERIFY(l.listen({}));
        fixtures::turn_probe probe(steps);
        QVERIFY(fixtures::crowd_that_resets(l.port(), 200, "ROOM        031"));
        QTcpSocket last;
        QByteArray got;
        connect(&last, &QTcpSocket::readyRead, this, [&] { got += last.readAll(); });
        last.connectToHost(QHostAddress::LocalHost, quint16(l.port()));
        QVERIFY(last.waitForConnected(2000));
        last.write("READ007");
        last.flush();
        QTRY_COMPARE_WITH_TIMEOUT(got.count(';'), 7, 30000);
        // Guards the next check: had the replies run in a single step, at most one step a turn
        // would hold trivially.
        QVERIFY(steps > 1);
        QVERIFY2(probe.most() <= 1, qPrintable(QStringLiteral("%1 reply steps in one turn (%2 steps, %3 turns)")
                                                   .arg(probe.most()).arg(steps).arg(probe.turns())));
    }

    // The windows: texts from the text table, minimised, listening; a bad house port
    // refuses to start with a message and a log line.
    void windows()
    {
        house_fixture h;
        h.house({{QStringLiteral("rvtport"), QStringLiteral("80")}});
        h.room(QStringLiteral("101"), 2, 1);
        // The windows take no session as an argument; they find their installation through this
        // global, which is cleared again at the end.
        nelvform::set_installation(h.session().inst_ptr());
        QStringList told, logged;
        // Answers messages in place of a dialog, which would wait for a click and stop the run.
        // The previous responder is kept so that it can be put back.
        const auto old = forms::messages::set_responder([&](const forms::question& q) {
            told << q.message;
            return 1;
        });
        framework::run_log::set_sink([&](const QString& source, const QString& text) { logged << source + u':' + text; });
        // Replaces the configured port for listening. The configured text is still checked, which
        // is why the house server below refuses "80" all the same.
        inventory::server_window::set_port_override(0);

        inventory::a_server beds;
        beds.start();
        QVERIFY2(beds.listening(), qPrintable(beds.problem()));
        QCOMPARE(beds.caption(), QStringLiteral("Availability server"));
        QVERIFY(beds.windowState() & Qt::WindowMinimized);
        QVERIFY(beds.findChild<QWidget*>(QStringLiteral("cmdexit")));

        inventory::a_server2 house;
        house.start();
        QVERIFY(!house.listening());
        // One message and one log line: a refused start is reported once, and the message quotes
        // the port text so that the user can find the setting.
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first().contains(QStringLiteral("\"80\"")));
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.first().startsWith(QStringLiteral("a_server:")));

        int port = 0;
        // Blank text and 65536, one above the highest TCP port, are refused; blanks around a valid
        // number are ignored.
        QVERIFY(!inventory::server_port(QStringLiteral("      "), port, nullptr));
        QVERIFY(!inventory::server_port(QStringLiteral("65536"), port, nullptr));
        QVERIFY(inventory::server_port(QStringLiteral(" 8799 "), port, nullptr));
        QCOMPARE(port, 8799);

        // -1 lifts the override. The responder and the log sink refer to local lists of this slot,
        // so they have to be taken out before it returns.
        inventory::server_window::set_port_override(-1);
        framework::run_log::set_sink({});
        forms::messages::set_responder(old);
        nelvform::set_installation({});
    }

    // The house server's matrix in its work cursor, made once and refilled.
    void getrooms_fills_the_work_cursor()
    {
        house_fixture h;
        three_rooms(h);
        // three_rooms() has already set up the house; this second call gives it a port that the
        // window accepts, since start() refuses a bad one even with the override.
        h.house({{QStringLiteral("rvtport"), QStringLiteral("8799")}});
        add_days(h, {.ident = QStringLiteral("R1"), .night = monday});
        room_booking(h, QStringLiteral("R1"), QStringLiteral("201"));
        nelvform::set_installation(h.session().inst_ptr());
        inventory::server_window::set_port_override(0);
        inventory::a_server2 house;
        house.start();
        QVERIFY2(house.listening(), qPrintable(house.problem()));
        house.getrooms(monday, 2);
        QVERIFY(!house.firstcall);
        db::cursor* w = house.session().find(QStringLiteral("w_roombedres"));
        QVERIFY(w);
        // One row for each room, the free ones included.
        QCOMPARE(w->count(), 3LL);
        QVERIFY(w->seek(QStringLiteral("201      ++")));
        QCOMPARE(w->get(QStringLiteral("ident1")).text().trimmed(), QStringLiteral("R1"));
        house.getrooms(monday.add_days(5), 1);
        // The second call must refill the same cursor, so the pointer obtained earlier stays
        // valid.
        QCOMPARE(w, house.session().find(QStringLiteral("w_roombedres")));
        QVERIFY(w->seek(QStringLiteral("201      ++")));
        // ident1 now means 26 December, the first day of the new period. R1's Monday must not
        // linger from the first filling.
        QVERIFY(w->get(QStringLiteral("ident1")).text().trimmed().isEmpty());
        inventory::server_window::set_port_override(-1);
        nelvform::set_installation({});
    }

};

// Creates the application object that the windows and sockets need and runs the slots. The class
// is declared in a source file with Q_OBJECT, so its moc output has to be included here at the
// end.
QTEST_MAIN(test_servers)
#include "test_servers.moc"
