// The block's services against a loopback fake of the own server: the meeting-room upload
// byte for byte (closed days, validity, linked rooms, long bookings), its answers and stamp.
#include "services_fixture.h"

#include "engines/sync/mr_upload.h"

using namespace services;
namespace in_error = channels::in_error;

namespace {

// 24 blank slots with `marks` (slot number from 1, letter) set.
QByteArray slots_of(std::initializer_list<std::pair<int, char>> marks, char fill = ' ')
{
    QByteArray d(24, fill);
    for (const auto& [slot, letter] : marks)
        d[slot - 1] = letter;
    return d;
}

void meeting_room(fixtures::house_fixture& h, const char* code, const char* hierarchy, const fixtures::row& more = {})
{
    fixtures::row r{{s("croom"), v(code)}, {s("hierarchy"), v(hierarchy)}};
    r.insert(r.end(), more.begin(), more.end());
    h.insert(s("s_croom"), r);
}

void conference(fixtures::house_fixture& h, const char* ident, const char* room, date from, date to,
                std::initializer_list<int> slot_numbers, const fixtures::row& more = {})
{
    fixtures::row r{{s("ident"), v(ident)}, {s("croom"), v(room)}, {s("period1"), from}, {s("period2"), to}};
    for (int k : slot_numbers)
        r.emplace_back(QStringLiteral("own%1").arg(k, 2, 10, QLatin1Char('0')), v("B"));
    r.insert(r.end(), more.begin(), more.end());
    h.insert(s("s_reser_cr"), r);
}

}  // namespace

class test_block_services : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        net::endpoint_map::clear();
        set_clock(2024, 3, 10, 12);
    }
    void cleanup() { os::clock::reset(); }
    void meeting_rooms();
    void meeting_room_answers();
};

void test_block_services::meeting_rooms()
{
    // today 10 March 2024: the window runs from yesterday (9th) to the "croomdays" default (12th)
    channel_house c;
    c.h.date_default(s("croomdays"), day(2024, 3, 12));
    meeting_room(c.h, "HALL", "1");
    meeting_room(c.h, "HALL A", "2");
    meeting_room(c.h, "HALL+B;", "2");
    meeting_room(c.h, "LATE", " ", {{s("dfrom"), day(2024, 3, 10)}, {s("dto"), day(2024, 3, 11)}});
    meeting_room(c.h, "HIDDEN", " ", {{s("hide"), v("Y")}});
    meeting_room(c.h, "GONE", " ", {{s("dto"), day(2024, 3, 1)}});
    c.h.insert(s("s_croom"), {{s("org"), v("002")}, {s("croom"), v("OTHER")}});
    for (const char* sub : {"HALL A", "HALL+B;"})
        c.h.insert(s("s_croom_s"), {{s("croom"), v("HALL")}, {s("croomsub"), v(sub)}});
    // closed from the 11th, but meeting rooms stay bookable on its first day
    c.h.insert(s("s_closed"), {{s("dfrom"), day(2024, 3, 11)}, {s("dto"), day(2024, 3, 12)}, {s("opencroom"), xbase::value(true)}});

    conference(c.h, "R1", "HALL", day(2024, 3, 9), day(2024, 3, 9), {9, 10, 11, 12});  // master: its subs blocked
    conference(c.h, "R2", "HALL A", day(2024, 3, 10), day(2024, 3, 10), {10});       // sub: its master blocked ...
    conference(c.h, "R3", "HALL", day(2024, 3, 10), day(2024, 3, 10), {10});         // ... then the master booked
    conference(c.h, "R4", "LATE", day(2024, 3, 11), day(2024, 3, 11), {1}, {{s("cancelcr"), v("Y")}});  // still booked
    // began 37 days before the first day and still runs: its slot is held, never sent as free
    conference(c.h, "R0", "HALL+B;", day(2024, 2, 1), day(2024, 3, 9), {24});
    conference(c.h, "R5", "HALL", day(2024, 3, 13), day(2024, 3, 14), {1});  // after the window
    c.h.insert(s("s_reser_cr"), {{s("org"), v("002")}, {s("ident"), v("R6")}, {s("croom"), v("HALL")},
                                 {s("period1"), day(2024, 3, 9)}, {s("period2"), day(2024, 3, 9)}, {s("own01"), v("B")}});

    c.ok();
    QCOMPARE(channels::internet_one_upload_mr(c.run), 1);
    const QByteArray free = slots_of({}), closed = slots_of({}, 'C'), invalid = slots_of({}, 'I');
    const QByteArray list =
        "HALL!20240309!" + slots_of({{9, 'B'}, {10, 'B'}, {11, 'B'}, {12, 'B'}, {24, 'S'}}) + ',' + slots_of({{10, 'B'}}) + ',' +
        free + ',' + closed + ";HALL A!20240309!" + slots_of({{9, 'S'}, {10, 'S'}, {11, 'S'}, {12, 'S'}}) + ',' +
        slots_of({{10, 'S'}}) + ',' + free + ',' + closed + ";HALL*B.!20240309!" +
        slots_of({{9, 'S'}, {10, 'S'}, {11, 'S'}, {12, 'S'}, {24, 'B'}}) + ',' + slots_of({{10, 'S'}}) + ',' + free + ',' + closed +
        ";LATE!20240309!" + invalid + ',' + free + ',' + slots_of({{1, 'B'}}) + ',' + invalid;
    const QByteArray sent = c.last_request();
    QCOMPARE(QString::fromUtf8(sent.mid(sent.indexOf("croomquota=") + 11)).split(u';'), QString::fromUtf8(list).split(u';'));
    QCOMPARE(sent, channel_house::request("/croom.php", login + "&croomquota=" + list));
    QCOMPARE(c.stored_stamp("lastmdate"), at(2024, 3, 10, 12));
    QCOMPARE(c.run.status_lines.join(QString()), s("WEB1: Send Meeting Rooms ... ok."));
    QVERIFY(c.no_secret_shown());

    // a house without meeting rooms sends nothing and keeps its stamp
    channel_house none;
    QCOMPARE(channels::internet_one_upload_mr(none.run), 1);
    QVERIFY(none.f.requests().empty());
    QVERIFY(none.stored_stamp("lastmdate").empty());
}

void test_block_services::meeting_room_answers()
{
    for (const answer_case& a : failing_answers(in_error::invalid_access)) {
        channel_house d;
        d.h.date_default(s("croomdays"), day(2024, 3, 10));
        meeting_room(d.h, "HALL", " ");
        d.script(a.reply);
        QVERIFY2(channels::internet_one_upload_mr(d.run) == -1, a.name);
        QVERIFY2(d.run.errors.size() == 1 && d.run.errors[0].number == a.number &&
                     d.run.errors[0].default_number == a.default_number,
                 a.name);
        QVERIFY2(d.stored_stamp("lastmdate").empty(), a.name);
    }
}

QTEST_MAIN(test_block_services)
#include "test_block_services.moc"
