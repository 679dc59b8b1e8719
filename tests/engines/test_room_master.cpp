// The rules of rooms and closing periods in every save: a room another workstation has
// booked keeps its type and is not deleted, also when the booking was stored after the
// room was read; a closing period does not end before it starts.
#include <QtTest>

#include "engines/availability/room_master_check.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/house_fixture.h"
#include "framework/general_procedures.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "reservation_desk.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

struct program_rules {
    program_rules() { framework::set_session_rules(engines::reservation::session_rules()); }
    ~program_rules() { framework::set_session_rules({}); }
};

// The save of `c`'s changes: empty when it passed, else the refusal's text.
QString saved(db::session& s, db::cursor& c)
{
    try {
        s.save({&c});
        return {};
    } catch (const db::error& e) {
        c.revert_all();
        return e.what();
    }
}

}  // namespace

class test_room_master : public QObject {
    Q_OBJECT

private slots:
    void booked_room_keeps_type_and_stays()
    {
        program_rules rules;
        house_fixture h;
        h.house();
        h.room(QStringLiteral("101"), 4, 1);
        h.room(QStringLiteral("102"), 4, 1);
        const auto inst = std::make_shared<db::installation>(h.root(), house_fixture::schema());
        // the back office reads both rooms first, then the front desk books 101
        reservation_desk office(inst);
        db::cursor& rooms = office.s.at(QStringLiteral("s_room"));
        QVERIFY(rooms.seek_fields({QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("101")}, db::seek_mode::exact));
        h.reservation(QStringLiteral("R1"), QStringLiteral("7"), house_fixture::guest_no(1));
        h.path(QStringLiteral("R1"), 1, ymd(2030, 6, 10), 2, 2);
        h.booking(QStringLiteral("R1"), 1, QStringLiteral("101"), {{QStringLiteral("beds"), dec("2")}});

        rooms.replace(QStringLiteral("rtype"), QStringLiteral("2"));
        const QString retyped = saved(office.s, rooms);
        QVERIFY2(retyped.contains(QStringLiteral("room 101 is booked")) && retyped.contains(QStringLiteral("7")), qPrintable(retyped));

        QVERIFY(rooms.seek_fields({QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("101")}, db::seek_mode::exact));
        rooms.mark_deleted();
        QVERIFY(!saved(office.s, rooms).isEmpty());

        // the description of a booked room changes; a room without bookings goes
        QVERIFY(rooms.seek_fields({QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("101")}, db::seek_mode::exact));
        rooms.replace(QStringLiteral("descript"), QStringLiteral("Garden side"));
        QCOMPARE(saved(office.s, rooms), QString());
        QVERIFY(rooms.seek_fields({QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("102")}, db::seek_mode::exact));
        rooms.mark_deleted();
        QCOMPARE(saved(office.s, rooms), QString());
    }

    // The master forms ask who books the row they stand on: the booking's reservation for a
    // booked room, nothing for a free room, a row not stored yet or no row at all.
    void booking_of_the_row_a_form_stands_on()
    {
        house_fixture h;
        h.house();
        h.room(QStringLiteral("101"), 4, 1);
        h.room(QStringLiteral("102"), 4, 1);
        h.reservation(QStringLiteral("R1"), QStringLiteral("7"), house_fixture::guest_no(1));
        h.path(QStringLiteral("R1"), 1, ymd(2030, 6, 10), 2, 2);
        h.booking(QStringLiteral("R1"), 1, QStringLiteral("101"), {{QStringLiteral("beds"), dec("2")}});
        reservation_desk office(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        db::cursor& rooms = office.s.at(QStringLiteral("s_room"));
        rooms.set_order(QStringLiteral("lkey"));
        using engines::availability::room_master_check;

        QVERIFY(rooms.seek_fields({QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("101")}, db::seek_mode::exact));
        QCOMPARE(room_master_check::booked_by(office.s, rooms).trimmed(), QStringLiteral("7"));
        QVERIFY(rooms.seek_fields({QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("102")}, db::seek_mode::exact));
        QCOMPARE(room_master_check::booked_by(office.s, rooms), QString());

        // a new row that names the booked room is not the booked row
        rooms.append();
        rooms.replace(QStringLiteral("org"), QStringLiteral("001"));
        rooms.replace(QStringLiteral("firm"), QStringLiteral("001"));
        rooms.replace(QStringLiteral("room"), QStringLiteral("101"));
        QCOMPARE(room_master_check::booked_by(office.s, rooms), QString());
        rooms.revert_all();

        rooms.go_bottom();
        rooms.skip(1);
        QVERIFY(rooms.eof());
        QCOMPARE(room_master_check::booked_by(office.s, rooms), QString());
    }

    void closing_period_in_order()
    {
        program_rules rules;
        house_fixture h;
        h.house();
        reservation_desk office(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        db::cursor& closed = office.s.at(QStringLiteral("s_closed"));
        struct want { xbase::date from, to; bool ok; };
        const want rows[] = {{ymd(2030, 1, 10), ymd(2030, 1, 9), false},
                             {ymd(2030, 1, 10), ymd(2030, 1, 10), true},
                             {ymd(2030, 2, 10), {}, true}};
        for (const want& r : rows) {
            closed.append();
            closed.replace(QStringLiteral("org"), QStringLiteral("001"));
            closed.replace(QStringLiteral("firm"), QStringLiteral("001"));
            closed.replace(QStringLiteral("dfrom"), r.from);
            closed.replace(QStringLiteral("dto"), r.to);
            const QString out = saved(office.s, closed);
            QVERIFY2(out.isEmpty() == r.ok, qPrintable(out));
        }
    }
};

QTEST_GUILESS_MAIN(test_room_master)
#include "test_room_master.moc"
