// The block's services against a loopback fake of the own server: the meeting-room upload
// byte for byte (closed days, validity, linked rooms, long bookings), its answers and stamp;
// the review requests against a TLS fake of the review service on a set clock and random
// source (once a day, the opt-in answer, who is sent, the counter's stamp, the key masked).
#include "services_fixture.h"

#include <QTemporaryDir>

#include "platform/db/cursor.h"
#include "engines/sync/mr_upload.h"
#include "engines/sync/review_requests.h"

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

// The review service over TLS on loopback (host ta.test, port 443), the house's settings
// and its departed guests.
struct review_house {
    QTemporaryDir dir;
    fixtures::throwaway_ca ca{dir.path()};
    std::unique_ptr<fake_channel> service;
    channel_house c;
    // `changed`: settings that differ from the house's usual ones
    explicit review_house(const std::map<QString, QString>& changed = {})
    {
        if (!ca.ok() || !ca.server(s("ta"), s("ta.test")))
            qFatal("openssl could not make the test certificates");
        service = std::make_unique<fake_channel>(ca.cert(s("ta")), ca.key(s("ta")));
        net::endpoint_map::set(s("ta.test"), 443, {service->port(), ca.ca_file()});
        const std::pair<const char*, const char*> settings[] = {
            {"active", "Y"}, {"001001", "L123"}, {"server", "ta.test"}, {"path1", "/api/optin"}, {"path2", "/api/requests"},
            {"apikey", "K3Y-secret"}, {"agreement", "s_reser.ruser07"}, {"regomit", " 22 , 23"}, {"guestomit", "STAFF"}};
        for (const auto& [code, control] : settings) {
            const auto other = changed.find(s(code));
            c.h.code(s("tripadv"), s(code), other == changed.end() ? s(control) : other->second);
        }
        c.h.code(s("nation2"), s("049"), s("DE"));
        c.h.code(s("nation2"), s("490"), s("US"));
        c.h.code(s("in_status"), s("901"), {}, s("Guests uploaded for"));
    }
    void customer(const char* guest, const char* email, const char* nation, const char* code = "")
    {
        c.h.guest(xbase::padl(s(guest), 10), s(code), {{s("email"), v(email)}, {s("nation2"), v(nation)}});
    }
    // A reservation of customer `guest` that departs on `departure` after two nights.
    void stay(const char* reg, const char* guest, date departure, const char* email, const char* agreed = "Y",
              const char* regcode = "21")
    {
        c.h.reservation(s("I") + s(reg), s(reg), xbase::padl(s(guest), 10),
                        {{s("regcode"), v(regcode)}, {s("email"), v(email)}, {s("ruser07"), v(agreed)},
                         {s("arrival"), datetime::from_parts(departure.add_days(-2), 14)},
                         {s("departure"), datetime::from_parts(departure, 10)}});
    }
    void opted_in(const QByteArray& line = "true") { service->script({.body = "{\n  \"review_express_opted_in\": " + line + "\n}"}); }
    int run(int minute = 30) { return channels::review_requests(c.run, [minute](int, int) { return minute; }); }
    QString stamp()
    {
        QString out;
        c.h.session().read_cells(s("SELECT anumber FROM c_number WHERE field LIKE 'ta%'"), {},
                                 [&](const db::session::cells& r) {
                                     out = r.text(0, true);
                                     return true;
                                 });
        return out;
    }
    QByteArray request(size_t n) const { return n < service->requests().size() ? service->requests()[n].bytes : QByteArray(); }
    static QByteArray post(const QByteArray& body)
    {
        return "POST /api/requests HTTP/1.1\r\nHost: ta.test\r\nContent-Type: application/json\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nX-TripAdvisor-API-Key: K3Y-secret\r\nConnection: close\r\n\r\n" + body;
    }
    static QByteArray guest(const char* email, const char* in, const char* out, const char* country)
    {
        return "{\"location_id\":\"L123\",\"recipient\":\"" + QByteArray(email) + "\",\"checkin\":\"" + in +
               "\",\"checkout\":\"" + out + "\",\"country\":\"" + country + "\"}";
    }
    bool key_hidden() const { return !c.run.everything_shown().contains(s("K3Y-secret")); }
};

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
    void review_requests();
    void review_once_a_day();
    void review_failures();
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

void test_block_services::review_requests()
{
    review_house r;
    r.customer("1", "first@guest.test", "049");
    r.customer("2", "customer@guest.test", "");   // no nationality: the code of "490"
    r.customer("3", "", "049");
    r.customer("4", "staff@guest.test", "049", "STAFF");
    r.stay("1", "1", day(2024, 2, 20), "stay@guest.test");  // the reservation's own address first
    r.stay("2", "2", day(2024, 3, 9), "");                  // the customer's address
    r.stay("3", "3", day(2024, 3, 1), "");                  // no address at all: never sent
    r.stay("4", "1", day(2024, 2, 17), "x@guest.test");     // before the 21 days of a new counter
    r.stay("5", "1", day(2024, 3, 10), "x@guest.test");     // departs today
    r.stay("6", "1", day(2024, 3, 1), "x@guest.test", "N");  // did not agree
    r.stay("7", "1", day(2024, 3, 1), "x@guest.test", "Y", "01");  // not a stay type
    r.stay("8", "1", day(2024, 3, 1), "x@guest.test", "Y", "22");  // left out by "regomit"
    r.stay("9", "4", day(2024, 3, 1), "");                         // left out by "guestomit"
    r.stay("10", "99", day(2024, 3, 1), "x@guest.test");           // customer missing

    r.opted_in();
    r.service->script({.body = "{}"});
    QCOMPARE(r.run(), 2);
    QCOMPARE(r.service->requests().size(), size_t(2));
    QCOMPARE(r.request(0), QByteArray("GET /api/optin/L123?key=K3Y-secret HTTP/1.1\r\nHost: ta.test\r\nConnection: close\r\n\r\n"));
    QCOMPARE(r.request(1), review_house::post("[" + review_house::guest("stay@guest.test", "2024-02-18", "2024-02-20", "DE") + "," +
                                              review_house::guest("customer@guest.test", "2024-03-07", "2024-03-09", "US") + "]"));
    QCOMPARE(r.stamp(), s("2024-03-10T12:00:00"));
    QCOMPARE(r.c.run.last_status(), s("Guests uploaded for 001/001: 2"));
    QVERIFY(r.key_hidden());

    // an empty "sourceupld" sends nobody, and the day counts as handed over
    review_house none;
    none.customer("1", "first@guest.test", "049");
    none.stay("1", "1", day(2024, 3, 9), "stay@guest.test");
    none.c.h.code(s("tripadv"), s("sourceupld"), {});
    none.opted_in();
    QCOMPARE(none.run(), 0);
    QCOMPARE(none.service->requests().size(), size_t(1));
    QCOMPARE(none.stamp(), s("2024-03-10T12:00:00"));
    QCOMPARE(none.c.run.last_status(), s("Guests uploaded for 001/001: 0"));

    // a "daysback" without a number leaves no day to send
    review_house zero;
    zero.customer("1", "first@guest.test", "049");
    zero.stay("1", "1", day(2024, 3, 9), "stay@guest.test");
    zero.c.h.code(s("tripadv"), s("daysback"), s("none"));
    zero.opted_in();
    QCOMPARE(zero.run(), 0);
    QCOMPARE(zero.service->requests().size(), size_t(1));
}

void test_block_services::review_once_a_day()
{
    review_house r;
    r.customer("1", "first@guest.test", "049");
    r.stay("1", "1", day(2024, 3, 9), "a@guest.test");
    r.opted_in();
    r.service->script({.body = "{}"});
    QCOMPARE(r.run(), 1);
    // the same day again: nothing is asked
    set_clock(2024, 3, 10, 23, 59);
    QCOMPARE(r.run(), 0);
    QCOMPARE(r.service->requests().size(), size_t(2));

    // past midnight the random minute decides; at minute 0 nothing ever happens
    r.stay("2", "1", day(2024, 3, 10), "b@guest.test");
    struct minute_case {
        int minute, drawn;
        bool runs;
    } const minutes[] = {{0, 1, false}, {30, 31, false}, {30, 30, true}};
    for (const minute_case& m : minutes) {
        set_clock(2024, 3, 11, 0, m.minute);
        const size_t before = r.service->requests().size();
        if (m.runs) {
            r.opted_in();
            r.service->script({.body = "{}"});
        }
        QCOMPARE(r.run(m.drawn), m.runs ? 1 : 0);
        QCOMPARE(r.service->requests().size(), before + (m.runs ? 2 : 0));
    }
    // the next start day is the last stamp's: the 9th is not sent again
    QCOMPARE(r.request(3), review_house::post("[" + review_house::guest("b@guest.test", "2024-03-08", "2024-03-10", "DE") + "]"));
    QCOMPARE(r.stamp(), s("2024-03-11T00:30:00"));
}

void test_block_services::review_failures()
{
    struct failure_case {
        const char* name;
        std::vector<fake_channel::reply> replies;
        const char* warning;
    };
    const failure_case cases[] = {
        {"opt-in line with a comma", {{.body = "{\"review_express_opted_in\": true,\n}"}}, "902"},
        {"not opted in", {{.body = "{\"review_express_opted_in\": false\n}"}}, "902"},
        {"opt-in silent", {{.silent = true}}, "903"},
        {"hand-over refused", {{.body = "{\"review_express_opted_in\": TRUE\n}"}, {.status = 403, .body = "bad key K3Y-secret"}}, "902"},
        {"hand-over silent", {{.body = "{\"review_express_opted_in\": true\n}"}, {.silent = true}}, "903"},
    };
    for (const failure_case& f : cases) {
        review_house r;
        r.customer("1", "first@guest.test", "049");
        r.stay("1", "1", day(2024, 3, 9), "a@guest.test");
        r.c.run.read_ms = 700;
        for (const fake_channel::reply& reply : f.replies)
            r.service->script(reply);
        QVERIFY2(r.run() == -1, f.name);
        QVERIFY2(r.c.run.warnings.size() == 1 && r.c.run.warnings[0].startsWith(s(f.warning)), f.name);
        QVERIFY2(r.stamp() == s("2000-01-01T00:00:00"), f.name);  // tried again at the next run
        QVERIFY2(r.key_hidden(), f.name);
    }
    // a required setting missing
    review_house r(std::map<QString, QString>{{s("path2"), QString()}});
    QCOMPARE(r.run(), -1);
    QCOMPARE(r.c.run.warning_lines(), QStringList{s("901")});
    QVERIFY(r.service->requests().empty());
    // not in use, or declined by the house: nothing at all
    for (const char* code : {"active", "001001"}) {
        review_house off(std::map<QString, QString>{{s(code), s(code[0] == 'a' ? "N" : "*NO")}});
        QCOMPARE(off.run(), 0);
        QVERIFY(off.service->requests().empty() && off.c.run.warnings.empty());
    }
}

QTEST_MAIN(test_block_services)
#include "test_block_services.moc"
