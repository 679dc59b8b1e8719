// The meeting-room time-slot plan's rows: the first and last day's sections, overbooking
// rows, closed and invalid days, cancelled and long bookings.
#include <QtTest>

#include <functional>

#include "engines/availability/croom_plan.h"
#include "fixtures/house_fixture.h"
#include "platform/db/error.h"
#include "platform/db/internal/store.h"
#include "platform/db/session.h"
#include "platform/db/store_settings.h"
#include "platform/xbase/convert.h"

using engines::availability::croom_plan;
using engines::availability::croom_request;
using engines::availability::croom_row;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
const date first = ymd(2030, 6, 10);

// Sections of a day: 1 before 10:00, 2 to 14:00, 3 after.
int slotstart(const QString& t)
{
    if (t.trimmed().isEmpty())
        return 0;
    return t < u"10:00" ? 1 : t < u"14:00" ? 2 : 3;
}
int slotend(const QString& t)
{
    if (t.trimmed().isEmpty())
        return 25;
    return t <= u"10:00" ? 1 : t <= u"14:00" ? 2 : 3;
}

struct plan_desk {
    house_fixture h;
    plan_desk()
    {
        h.house();
        for (const char* room : {"HALL", "LOFT"})
            h.insert(s("s_croom"), {{s("croom"), value(s(room))}, {s("descript"), value(s(room))}});
        h.reservation(s("R1"), s("100"), house_fixture::guest_no(1), {{s("match1"), value(s("Smith"))}, {s("bgcolor"), value(xbase::decimal(255))}});
        h.reservation(s("R2"), s("101"), house_fixture::guest_no(2), {{s("match1"), value(s("Jones"))}});
    }
    void booking(const char* ident, const char* room, date p1, date p2, const char* flags, const char* start = "", const char* end = "",
                 const char* cancel = "")
    {
        fixtures::row r{{s("ident"), value(house_fixture::ident(s(ident)))}, {s("croom"), value(s(room))}, {s("period1"), value(p1)},
                        {s("period2"), value(p2)},        {s("slotstart"), value(s(start))},                 {s("slotend"), value(s(end))},
                        {s("cancelcr"), value(s(cancel))}};
        for (int k = 0; k < 3 && flags[k]; ++k)
            r.emplace_back(QStringLiteral("own%1").arg(k + 1, 2, 10, QLatin1Char('0')), value(QString(QChar::fromLatin1(flags[k]))));
        h.insert(s("s_reser_cr"), r);
    }
    std::vector<croom_row> fill(int nights)
    {
        croom_request r;
        r.house = h.key();
        r.first = first;
        r.nights = nights;
        r.cols = 3;
        r.slotstart = slotstart;
        r.slotend = slotend;
        return croom_plan::fill(h.session(), r);
    }
};

// A row as "room day overbooked: s1 s2 s3" with the section texts ("-" when free, "#" grey).
QString show(const croom_row& row)
{
    QStringList cells;
    for (int k = 0; k < 3; ++k)
        cells << (!row.section[size_t(k)].isEmpty() ? row.section[size_t(k)]
                  : row.bgcolor[size_t(k)] == engines::availability::grey ? s("#")
                                                                : s("-"));
    return QStringLiteral("%1 %2%3: %4").arg(xbase::rtrim(row.croom)).arg(row.regdate.day()).arg(row.overbooked.trimmed()).arg(cells.join(u' '));
}

QString show(const std::vector<croom_row>& rows, const QString& room = {})
{
    QStringList out;
    for (const croom_row& r : rows)
        if (room.isEmpty() || xbase::rtrim(r.croom) == room)
            out << show(r);
    return out.join(u" | ");
}

}  // namespace

class test_croom_plan : public QObject {
    Q_OBJECT

private slots:
    void days_and_sections();
    void overbooking_and_closings();
    void long_bookings_after_a_change();
    void related_rooms_blocked();
    void optional_tables();
};

void test_croom_plan::days_and_sections()
{
    plan_desk d;
    // the whole day on every day; cut at both ends; the last day up to the end's section
    d.booking("R1", "HALL", first, first.add_days(1), "BBB", "00:00", "00:00");
    d.booking("R2", "LOFT", first, first, "BB+", "10:30", "15:00");
    d.booking("R2", "LOFT", first.add_days(1), first.add_days(2), "B-B", "15:00", "09:00");
    QCOMPARE(int(d.fill(0).size()), 2);
    QCOMPARE(int(d.fill(31).size()), 64);
    const auto rows = d.fill(2);
    QCOMPARE(show(rows, s("HALL")), s("HALL 10: Smith/100 Smith/100 Smith/100 | HALL 11: Smith/100 Smith/100 Smith/100 | HALL 12: - - -"));
    QCOMPARE(show(rows, s("LOFT")), s("LOFT 10: - Jones/101 ++ | LOFT 11: - - Jones/101 | LOFT 12: Jones/101 - -"));
    // colours and identity of the booked sections
    QCOMPARE(rows[0].bgcolor[0], 255LL);
    QCOMPARE(rows[0].ident[0], house_fixture::ident(s("R1")));
}

void test_croom_plan::overbooking_and_closings()
{
    plan_desk d;
    d.booking("R1", "HALL", first, first, "BB");
    d.booking("R2", "HALL", first, first, " B");
    // cancelled: not shown
    d.booking("R2", "LOFT", first, first, "B", "", "", "Y");
    // begun more than 30 days before the first day and reaching into it: shown
    d.booking("R2", "LOFT", first.add_days(-40), first.add_days(1), "B");
    // closed from the second day; a closing with rooms open begins a day later; a closing that
    // begins on the last shown day greys that day too
    d.h.insert(s("s_closed"), {{s("dfrom"), value(first.add_days(1))}, {s("dto"), value(first.add_days(1))}});
    d.h.insert(s("s_closed"), {{s("dfrom"), value(first.add_days(2))}, {s("dto"), value(first.add_days(4))}, {s("opencroom"), value(true)}});
    d.h.insert(s("s_closed"), {{s("dfrom"), value(first.add_days(5))}});
    const auto rows = d.fill(5);
    QCOMPARE(show(rows, s("HALL")), s("HALL 10: Smith/100 Smith/100 - | HALL 10*: # Jones/101 # | HALL 11: # # # | HALL 12: - - - | "
                                      "HALL 13: # # # | HALL 14: # # # | HALL 15: # # #"));
    // a booking on a closed day still shows in its colours
    QCOMPARE(show(rows, s("LOFT")).left(45), s("LOFT 10: Jones/101 - - | LOFT 11: Jones/101 #"));
}

// The bookings begun before the look-back are found among the long ones, which every writer
// keeps: a booking made longer by a statement shows, one made shorter leaves the plan.
void test_croom_plan::long_bookings_after_a_change()
{
    plan_desk d;
    d.booking("R1", "HALL", first.add_days(-40), first.add_days(-35), "B");
    d.booking("R2", "LOFT", first.add_days(-45), first.add_days(2), "B");
    QCOMPARE(show(d.fill(0), s("HALL")), s("HALL 10: - - -"));
    QCOMPARE(show(d.fill(0), s("LOFT")), s("LOFT 10: Jones/101 - -"));
    d.h.session().execute(s("UPDATE s_reser_cr SET period2 = ? WHERE croom = ?"), {value(first.add_days(3)), value(s("HALL"))});
    d.h.session().execute(s("UPDATE s_reser_cr SET period1 = ? WHERE croom = ?"), {value(first.add_days(-1)), value(s("LOFT"))});
    QCOMPARE(show(d.fill(0), s("HALL")), s("HALL 10: Smith/100 - -"));
    QCOMPARE(show(d.fill(0), s("LOFT")), s("LOFT 10: Jones/101 - -"));
    d.h.session().execute(s("UPDATE s_reser_cr SET period1 = ?, period2 = ? WHERE croom = ?"),
                          {value(first.add_days(-40)), value(first.add_days(-1)), value(s("LOFT"))});
    QCOMPARE(show(d.fill(0), s("LOFT")), s("LOFT 10: - - -"));
}

// A master room with two sub-rooms: a sub-room's booking blocks its master ("S", silver) and
// leaves the other sub-room free; the master and a sub-room booked in one section give an
// overbooking row on both, in either order; seats come from the chosen seat plan.
void test_croom_plan::related_rooms_blocked()
{
    house_fixture h;
    h.house();
    for (const auto& [room, hierarchy, order] : {std::tuple{"HALL", "1", "10"}, std::tuple{"HALLN", "2", "20"}, std::tuple{"HALLS", "2", "30"}})
        h.insert(s("s_croom"), {{s("croom"), value(s(room))}, {s("descript"), value(s(room))}, {s("hierarchy"), value(s(hierarchy))},
                                {s("croomorder"), value(s(order))}});
    for (const char* sub : {"HALLN", "HALLS"})
        h.insert(s("s_croom_s"), {{s("croom"), value(s("HALL"))}, {s("croomsub"), value(s(sub))}});
    h.insert(s("s_croom_p"), {{s("croom"), value(s("HALL"))}, {s("seatplan"), value(s("TH"))}, {s("seatn"), value(xbase::decimal(120))}});
    h.reservation(s("R1"), s("100"), house_fixture::guest_no(1), {{s("match1"), value(s("Smith"))}});
    h.reservation(s("R2"), s("101"), house_fixture::guest_no(2), {{s("match1"), value(s("Jones"))}});
    auto booking = [&](const char* ident, const char* room, const char* flags) {
        fixtures::row r{{s("ident"), value(house_fixture::ident(s(ident)))}, {s("croom"), value(s(room))}, {s("period1"), value(first)},
                        {s("period2"), value(first)}};
        for (int k = 0; k < 3 && flags[k]; ++k)
            r.emplace_back(QStringLiteral("own%1").arg(k + 1, 2, 10, QLatin1Char('0')), value(QString(QChar::fromLatin1(flags[k]))));
        h.insert(s("s_reser_cr"), r);
    };
    booking("R1", "HALLN", "B");
    booking("R2", "HALL", " B");
    booking("R1", "HALLS", " B");
    croom_request r;
    r.house = h.key();
    r.first = first;
    r.cols = 3;
    r.seatplan = s("TH");
    const auto rows = croom_plan::fill(h.session(), r);
    auto idents = [](const croom_row& row) {
        QStringList out;
        for (int k = 0; k < 3; ++k)
            out << (row.ident[size_t(k)] == u"S" ? s("S") : row.ident[size_t(k)].trimmed().isEmpty() ? s("-") : xbase::rtrim(row.ident[size_t(k)]).right(2));
        return xbase::rtrim(row.croom) + row.overbooked.trimmed() + u':' + out.join(u' ');
    };
    QStringList shown;
    for (const croom_row& row : rows)
        shown << idents(row);
    QCOMPARE(shown.join(u" | "), s("HALL:S S - | HALL*:- R2 - | HALLN:R1 S - | HALLS:- R1 - | HALLS*:- S -"));
    QCOMPARE(rows[0].seatn, 120LL);
    QCOMPARE(rows[0].bgcolor[0], engines::availability::silver);
}

// The room links and seat plans are tables an older installation may lack: missing, the plan
// shows the rooms without them. A store that fails while they are opened is the store's
// failure, for the plan's message, never read as a table that is not there.
void test_croom_plan::optional_tables()
{
    plan_desk d;
    d.booking("R1", "HALL", first, first, "B");
    const auto plan = [&](db::session& s) {
        croom_request r;
        r.house = d.h.key();
        r.first = first;
        r.cols = 3;
        r.slotstart = slotstart;
        r.slotend = slotend;
        return croom_plan::fill(s, r);
    };
    QString shown;
    {
        db::session present(d.h.installation());
        shown = show(plan(present), s("HALL"));
        QVERIFY2(shown.contains(s("HALL 10")), qPrintable(shown));
    }
    // as an installation made before the room links: neither the table nor its entries
    d.h.raw_sql(s("hqvar"), s("DROP TABLE s_croom_s; DELETE FROM _hq_tables WHERE name = 's_croom_s'"));
    {
        db::session missing(d.h.installation());
        QCOMPARE(show(plan(missing), s("HALL")), shown);
    }
    // the session has its database open; then another program holds that database (the
    // files) or the seat plans' table (the server)
    db::session failing(d.h.installation());
    failing.set_busy_timeout(300);
    failing.open(s("s_reser_cr"));
    std::unique_ptr<db::store> other = d.h.raw_connection(s("hqvar"));
    if (db::store_settings::read(d.h.root()).server)
        other->exec("BEGIN; LOCK TABLE s_croom_p IN ACCESS EXCLUSIVE MODE");
    else
        other->exec("BEGIN EXCLUSIVE");
    const auto store_failure = [](const std::function<void()>& work) {
        try {
            work();
        } catch (const db::error& e) {
            return e.code();
        }
        return db::errc::usage;
    };
    // the table's opening says busy, not "no such table", and so does the plan
    QCOMPARE(store_failure([&] { failing.open(s("s_croom_p"), s("probe_croom_p")); }), db::errc::busy);
    QCOMPARE(store_failure([&] { plan(failing); }), db::errc::busy);
    other->exec("ROLLBACK");
    QCOMPARE(show(plan(failing), s("HALL")), shown);
}

QTEST_GUILESS_MAIN(test_croom_plan)
#include "test_croom_plan.moc"
