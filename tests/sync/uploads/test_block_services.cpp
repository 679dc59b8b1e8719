// The block's services against a loopback fake of the own server: the meeting-room upload
// byte for byte (closed days, validity, linked rooms, long bookings), its answers and stamp;
// the review requests against a TLS fake of the review service on a set clock and random
// source (once a day, the opt-in answer, who is sent, the counter's stamp, the key masked);
// the web check-in upload's documents byte for byte, its jobs, the fixed room bookings, TLS.
#include "services_fixture.h"

#include <QTemporaryDir>

#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "engines/sync/mr_upload.h"
#include "engines/sync/review_requests.h"
#include "engines/sync/webcheckin_upload.h"

using namespace services;
namespace in_error = engines::sync::in_error;

namespace {

// 24 blank slots with `marks` (slot number from 1, letter) set.
QByteArray slots_of(std::initializer_list<std::pair<int, char>> marks, char fill = ' ')
{
    // Every day is sent with exactly 24 characters, so the fill matters as much as the marks.
    QByteArray d(24, fill);
    // Slot 10 goes to index 9. Nothing checks the range, so slots must lie between 1 and 24.
    for (const auto& [slot, letter] : marks)
        d[slot - 1] = letter;
    return d;
}

void meeting_room(fixtures::house_fixture& h, const char* code, const char* hierarchy, const fixtures::row& more = {})
{
    // `more` is appended without looking for duplicates, so it should only name fields not set
    // here.
    fixtures::row r{{s("croom"), v(code)}, {s("hierarchy"), v(hierarchy)}};
    r.insert(r.end(), more.begin(), more.end());
    h.insert(s("s_croom"), r);
}

void conference(fixtures::house_fixture& h, const char* ident, const char* room, date from, date to,
                std::initializer_list<int> slot_numbers, const fixtures::row& more = {})
{
    fixtures::row r{{s("ident"), v(ident)}, {s("croom"), v(room)}, {s("period1"), from}, {s("period2"), to}};
    // The slot columns have two digits: slot 9 becomes "own09", slot 24 "own24". The same slots
    // are booked on every day from `from` to `to`.
    for (int k : slot_numbers)
        r.emplace_back(QStringLiteral("own%1").arg(k, 2, 10, QLatin1Char('0')), v("B"));
    r.insert(r.end(), more.begin(), more.end());
    h.insert(s("s_reser_cr"), r);
}

// The review service over TLS on loopback (host ta.test, port 443), the house's settings
// and its departed guests.
struct review_house {
    // Members are built in this order: `ca` needs the folder's path, so `dir` must come first, and
    // the folder must outlive the files in it.
    QTemporaryDir dir;
    fixtures::throwaway_ca ca{dir.path()};
    std::unique_ptr<fake_channel> service;
    channel_house c;
    // `changed`: settings that differ from the house's usual ones
    explicit review_house(const std::map<QString, QString>& changed = {})
    {
        // Without certificates no test of this service means anything, so the process is stopped
        // instead of reporting misleading failures.
        if (!ca.ok() || !ca.server(s("ta"), s("ta.test")))
            qFatal("openssl could not make the test certificates");
        service = std::make_unique<fake_channel>(ca.cert(s("ta")), ca.key(s("ta")));
        // Also hands over the authority's file, so the fake's certificate for ta.test is checked
        // and accepted. The mapping is shared by the process: a test with several houses runs each
        // one before it creates the next.
        net::endpoint_map::set(s("ta.test"), 443, {service->port(), ca.ca_file()});
        // The blanks in "regomit" are deliberate; code 22 must still be left out. "agreement"
        // names the reservation field that holds the guest's consent, which stay() fills.
        const std::pair<const char*, const char*> settings[] = {
            {"active", "Y"}, {"001001", "L123"}, {"server", "ta.test"}, {"path1", "/api/optin"}, {"path2", "/api/requests"},
            {"apikey", "K3Y-secret"}, {"agreement", "s_reser.ruser07"}, {"regomit", " 22 , 23"}, {"guestomit", "STAFF"}};
        for (const auto& [code, control] : settings) {
            // A key in `changed` wins even with an empty value, which is how a test takes a
            // required setting away.
            const auto other = changed.find(s(code));
            c.h.code(s("tripadv"), s(code), other == changed.end() ? s(control) : other->second);
        }
        // Translate the stored nationality into the country that is sent: 049 gives DE, 490 gives
        // US.
        c.h.code(s("nation2"), s("049"), s("DE"));
        c.h.code(s("nation2"), s("490"), s("US"));
        c.h.code(s("in_status"), s("901"), {}, s("Guests uploaded for"));
    }
    void customer(const char* guest, const char* email, const char* nation, const char* code = "")
    {
        // Customer numbers are right-aligned in ten places; a reservation finds its customer only
        // if both sides are padded alike.
        c.h.guest(xbase::padl(s(guest), 10), s(code), {{s("email"), v(email)}, {s("nation2"), v(nation)}});
    }
    // A reservation of customer `guest` that departs on `departure` after two nights.
    void stay(const char* reg, const char* guest, date departure, const char* email, const char* agreed = "Y",
              const char* regcode = "21")
    {
        // Arrival is two nights before departure, so a departure on 20 February must show up as
        // check-in on the 18th.
        c.h.reservation(s("I") + s(reg), s(reg), xbase::padl(s(guest), 10),
                        {{s("regcode"), v(regcode)}, {s("email"), v(email)}, {s("ruser07"), v(agreed)},
                         {s("arrival"), datetime::from_parts(departure.add_days(-2), 14)},
                         {s("departure"), datetime::from_parts(departure, 10)}});
    }
    // Scripts the answer to the first request of a run. When guests are to be sent, the
    // hand-over's reply has to be scripted after this one. The flag stands on a line of its own,
    // and a test may replace its value.
    void opted_in(const QByteArray& line = "true") { service->script({.body = "{\n  \"review_express_opted_in\": " + line + "\n}"}); }
    // Puts a fixed minute in place of the random source and ignores the range it is asked for, so
    // runs just after midnight can be predicted.
    int run(int minute = 30) { return engines::sync::review_requests(c.run, [minute](int, int) { return minute; }); }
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
    // Gives empty bytes for a request that was not made, so a comparison fails instead of reading
    // past the end.
    QByteArray request(size_t n) const { return n < service->requests().size() ? service->requests()[n].bytes : QByteArray(); }
    static QByteArray post(const QByteArray& body)
    {
        // The key goes in a header here, whereas the opt-in question carries it in the address.
        return "POST /api/requests HTTP/1.1\r\nHost: ta.test\r\nContent-Type: application/json\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nX-TripAdvisor-API-Key: K3Y-secret\r\nConnection: close\r\n\r\n" + body;
    }
    static QByteArray guest(const char* email, const char* in, const char* out, const char* country)
    {
        // The order of the members is fixed, because bodies are compared as bytes and not as
        // parsed JSON.
        return "{\"location_id\":\"L123\",\"recipient\":\"" + QByteArray(email) + "\",\"checkin\":\"" + in +
               "\",\"checkout\":\"" + out + "\",\"country\":\"" + country + "\"}";
    }
    // Looks through all the run has shown, so it belongs after the run, also after a failed one.
    bool key_hidden() const { return !c.run.everything_shown().contains(s("K3Y-secret")); }
};

// A house with web check-in jobs: "A" reservations (ruser01 "WEB"), "B" guests of Wien,
// "C" disabled; two stays to send and two that are not selected.
struct checkin_house {
    channel_house c;
    // The seventh part of `scandoc` lists the children categories; " K1, K2" is sent as
    // "childrenK1,K2". `more` changes fields of the connection.
    explicit checkin_house(const fixtures::row& more = {}, const char* scandoc = "a;b;c;d;e;f; K1, K2") : c(more)
    {
        auto& h = c.h;
        // Job A uploads reservations ("R"), job B guests ("G").
        h.code(s("webupload"), s("A"), s("R"));
        h.code(s("webupload"), s("B"), s("G"));
        h.insert(s("c_code"), {{s("field"), v("webupload")}, {s("code"), v("C")}, {s("control"), v("R")}, {s("disable"), v("Y")}});
        // A condition may be spread over numbered rows. The two rows of job A join to:
        // s_reser.ruser01 == "WEB".
        h.code(s("webupload2"), s("A R1"), s("  s_reser.ruser01"));
        h.code(s("webupload2"), s("A R2"), s(" == \"WEB\"  "));  // the blank before "==" is kept
        h.code(s("webupload2"), s("B G1"), s("s_guest.city = \"Wien\""));
        // Would select everything, so a disabled job that ran by mistake would be noticed.
        h.code(s("webupload2"), s("C R1"), s(".T."));
        h.code(s("webagent"), s("A"), s("s_guest.guestcode = \"AGENT\""));
        // The blank code is the fallback for jobs without an entry of their own, as asked for job
        // "Z".
        h.code(s("webagent"), {}, s(".T."));
        h.code(s("webfields"), s("A"), s("name,birth"));
        h.code(s("webtabsdis"), s("A"), s("rooms"));
        // Customer 2 matches this, so the document must leave that customer's data out.
        h.code(s("webgeneric"), {}, s("s_guest.lastname = \"Generic\""));
        h.code(s("scandoc"), {}, s(scandoc));
        // The account names matter for the balance: the deposit below is booked on PREPAID.
        h.house({{s("account_p"), v("PREPAID")}, {s("account_c"), v("CREDIT")}});
        // The document shows these as bed="2" rtype="1" for room 101 and bed="3" rtype="2" for
        // room 102.
        h.room(s("101"), 2, 1);
        h.room(s("102"), 3, 2);
        // The guest code satisfies job A's agent condition, which turns into
        // <agentcollect>Y</agentcollect>. The blank after "Ms" must be gone in the document.
        h.guest(xbase::padl(s("1"), 10), s("AGENT"), {{s("lastname"), v("Berg")}, {s("firstname"), v("Anna")},
                                                       {s("email"), v("anna@guest.test")}, {s("city"), v("Wien")},
                                                       {s("birth"), day(1990, 5, 17)}, {s("salutation"), v("Ms ")}});
        h.guest(xbase::padl(s("2"), 10), {}, {{s("lastname"), v("Generic")}, {s("name1"), v("Tours & Co")},
                                               {s("email"), v("tours@guest.test")}, {s("city"), v("Graz")}});
        // The angle brackets test the escaping. This customer has no stay and so appears only in
        // the guest document.
        h.guest(xbase::padl(s("3"), 10), {}, {{s("lastname"), v("Kern")}, {s("firstname"), v("Eva")}, {s("name3"), v("Kern GmbH")},
                                               {s("name1"), v("Kern <GmbH>")}, {s("city"), v("Wien")}});
        // Each stay carries its own address and token: the address replaces the data of a generic
        // customer, and the token must not appear in anything the run shows.
        const auto stay = [&](const char* ident, const char* reg, const char* guest, const char* ruser01, const char* checkio) {
            h.reservation(s(ident), s(reg), xbase::padl(s(guest), 10),
                          {{s("ruser01"), v(ruser01)}, {s("match2"), v("BK-1 ")}, {s("email"), v("own@guest.test")},
                           {s("pinadi"), v("tok_123 ")}, {s("number"), dec("2")},
                           {s("arrival"), at(2024, 3, 12, 14)}, {s("departure"), at(2024, 3, 14, 10)}});
            h.path(s(ident), 1, day(2024, 3, 12), 2, 2, {{s("checkio"), v(checkio)}, {s("boardtype"), v("BB")},
                                                        {s("children1"), dec("1")}});
            fixtures::house_fixture::stay st;
            st.ident = s(ident);
            // Without these day rows a reservation is not selected, which R4 below relies on.
            h.days(st, day(2024, 3, 12), 2);
        };
        stay("R1", "1", "1", "WEB", " ");
        // "1" marks the path as checked in; the reservation is still sent, but its room bookings
        // are not fixed.
        stay("R2", "2", "2", "WEB", "1");
        // Fails job A's condition through "NO".
        stay("R3", "3", "1", "NO", " ");
        h.reservation(s("R4"), s("4"), xbase::padl(s("1"), 10), {{s("ruser01"), v("WEB")}});  // no day rows
        // The star in rtypeused is sent together with the room's own type, as "*1".
        h.booking(s("R1"), 1, s("101"), {{s("rtypeused"), v("*")}, {s("beds"), dec("2")}, {s("info"), v("1 2 ")}, {s("sex"), v("F")}});
        h.booking(s("R1"), 1, s("102"), {{s("rtypeused"), v("B")}, {s("beds"), dec("1")}, {s("bfill"), dec("0.5")}});
        h.booking(s("R2"), 1, s("102"), {{s("rtypeused"), v("B")}, {s("beds"), dec("2")}});
        // The time of day in jinv_date is there to be dropped: the document shows midnight. The
        // blank in "01 " on the other hand is kept.
        h.journal_head(s("R1"), 1, {{s("jposno"), v("01 ")}, {s("jinvno"), dec("77")}, {s("jinv_date"), at(2024, 3, 14, 9, 30)},
                                     {s("currency"), v("EUR")}, {s("amount"), dec("-180.5")}, {s("jptype1"), v("CA ")},
                                     {s("jpamount1"), dec("180.5")}, {s("jtax1"), dec("10")}, {s("jtax2"), dec("7.5")},
                                     {s("jgross1"), dec("180.5")}, {s("jtext"), v("Thanks")}});
        // Adds 180.50 to the balance: two nights at 90.25. The name contains characters that must
        // be escaped.
        h.journal_line(s("R1"), 1, s("ROOM"), day(2024, 3, 12), 2, fixtures::dec("90.25"), s("B"), fixtures::dec("10"),
                       {{s("artd1"), v("Room <double> ")}, {s("amount"), dec("180.5")}, {s("eamount"), dec("180.5")},
                        {s("currency"), v("EUR ")}, {s("account_j"), v("4000")}});
        // A payment, so its 100 is subtracted from the balance.
        h.journal_line(s("R1"), 1, s("CASH"), day(2024, 3, 14), 1, fixtures::dec("100"), {}, {},
                       {{s("jtype"), v("P")}, {s("amount"), dec("100")}, {s("eamount"), dec("100")}, {s("account_j"), v("1000")}});
        // On the prepayment account: listed on the invoice but left out of the balance. Only
        // eamount is set, so the invoice line shows an amount of 0.00.
        h.journal_line(s("R1"), 1, s("DEPO"), day(2024, 3, 1), 1, fixtures::dec("50"), {}, {},
                       {{s("jtype"), v("P")}, {s("eamount"), dec("50")}, {s("account_j"), v("PREPAID")}});
        // The other way round: it counts 0.10 + 0.02 in the balance but does not appear among the
        // invoice lines.
        h.journal_line(s("R1"), 1, s("ROOM"), day(2024, 3, 12), 1, fixtures::dec("0"), {}, {},
                       {{s("jtype"), v("S")}, {s("eamount"), dec("0.1")}, {s("eround"), dec("0.02")}, {s("account_j"), v("4000")}});
    }
    // The fixed marks of the room bookings, "ident room" of those set.
    QStringList fixed()
    {
        // Returns only bookings whose mark is set, sorted by reservation and room, so a list
        // comparison also proves that the others were left alone.
        QStringList out;
        c.h.session().read_cells(s("SELECT ident, room, fix FROM s_reser_hq ORDER BY ident, room"), {},
                                 [&](const db::session::cells& r) {
                                     if (r.logical(2))
                                         out << r.text(0, true) + u' ' + r.text(1, true);
                                     return true;
                                 });
        return out;
    }
    // The document a request carried, decoded.
    static QByteArray document(const QByteArray& request, const char* field)
    {
        // The body starts four bytes after the first "\r\n\r\n".
        const QByteArray body = request.mid(request.indexOf("\r\n\r\n") + 4);
        // Comparing with the '=' keeps a field from matching a longer name. The percent encoding
        // is undone before Base64, the reverse of how the value was packed. A missing field gives
        // empty bytes.
        for (const QByteArray& f : body.split('&'))
            if (f.startsWith(QByteArray(field) + '='))
                return QByteArray::fromBase64(QByteArray::fromPercentEncoding(f.mid(qsizetype(strlen(field)) + 1)));
        return {};
    }
};

}  // namespace

class test_block_services : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function. It drops the host mappings of the previous
    // test and puts the clock at noon on 10 March 2024, the day all dates below are counted from.
    void init()
    {
        net::endpoint_map::clear();
        set_clock(2024, 3, 10, 12);
    }
    // Runs after a failed test too, so the set clock does not leak into the next one.
    void cleanup() { os::clock::reset(); }
    void meeting_rooms();
    void meeting_room_answers();
    void review_requests();
    void review_countries();
    void review_once_a_day();
    void review_failures();
    void webcheckin_documents();
    void webcheckin_jobs();
    void webcheckin_user_fields();
};

void test_block_services::meeting_rooms()
{
    // today 10 March 2024: the window runs from yesterday (9th) to the "croomdays" default (12th)
    channel_house c;
    // Bounds the window: each room is sent with four days, the 9th to the 12th.
    c.h.date_default(s("croomdays"), day(2024, 3, 12));
    meeting_room(c.h, "HALL", "1");
    meeting_room(c.h, "HALL A", "2");
    // ';' separates rooms in the upload, so the name must not go out as it is: the expected list
    // has "HALL*B.".
    meeting_room(c.h, "HALL+B;", "2");
    // Valid for two of the four days. The 12th is both closed and outside the validity, and the
    // expected list shows that invalid wins.
    meeting_room(c.h, "LATE", " ", {{s("dfrom"), day(2024, 3, 10)}, {s("dto"), day(2024, 3, 11)}});
    // This room and the next two must be absent from the list: one hidden, one whose validity
    // ended before the window, one of another organisation.
    meeting_room(c.h, "HIDDEN", " ", {{s("hide"), v("Y")}});
    meeting_room(c.h, "GONE", " ", {{s("dto"), day(2024, 3, 1)}});
    c.h.insert(s("s_croom"), {{s("org"), v("002")}, {s("croom"), v("OTHER")}});
    for (const char* sub : {"HALL A", "HALL+B;"})
        c.h.insert(s("s_croom_s"), {{s("croom"), v("HALL")}, {s("croomsub"), v(sub)}});
    // closed from the 11th, but meeting rooms stay bookable on its first day
    c.h.insert(s("s_closed"), {{s("dfrom"), day(2024, 3, 11)}, {s("dto"), day(2024, 3, 12)}, {s("opencroom"), xbase::value(true)}});

    // Slots 9 to 12 become 'B' in HALL and 'S' in both linked rooms.
    conference(c.h, "R1", "HALL", day(2024, 3, 9), day(2024, 3, 9), {9, 10, 11, 12});  // master: its subs blocked
    // R2 and R3 take the same slot, and the later one decides: HALL ends with 'B' and HALL A with
    // 'S', although HALL A was booked first.
    conference(c.h, "R2", "HALL A", day(2024, 3, 10), day(2024, 3, 10), {10});       // sub: its master blocked ...
    conference(c.h, "R3", "HALL", day(2024, 3, 10), day(2024, 3, 10), {10});         // ... then the master booked
    conference(c.h, "R4", "LATE", day(2024, 3, 11), day(2024, 3, 11), {1}, {{s("cancelcr"), v("Y")}});  // still booked
    // began 37 days before the first day and still runs: its slot is held, never sent as free
    conference(c.h, "R0", "HALL+B;", day(2024, 2, 1), day(2024, 3, 9), {24});
    conference(c.h, "R5", "HALL", day(2024, 3, 13), day(2024, 3, 14), {1});  // after the window
    // The same room name in another organisation: if it were counted, slot 1 of HALL would be
    // taken on the 9th.
    c.h.insert(s("s_reser_cr"), {{s("org"), v("002")}, {s("ident"), v("R6")}, {s("croom"), v("HALL")},
                                 {s("period1"), day(2024, 3, 9)}, {s("period2"), day(2024, 3, 9)}, {s("own01"), v("B")}});

    c.ok();
    QCOMPARE(engines::sync::internet_one_upload_mr(c.run), 1);
    const QByteArray free = slots_of({}), closed = slots_of({}, 'C'), invalid = slots_of({}, 'I');
    // Each room reads name!first day!days, with commas between days and semicolons between rooms.
    // HALL also has slot 24 as 'S' on the 9th, because R0 holds that slot in its linked room
    // HALL+B;.
    const QByteArray list =
        "HALL!20240309!" + slots_of({{9, 'B'}, {10, 'B'}, {11, 'B'}, {12, 'B'}, {24, 'S'}}) + ',' + slots_of({{10, 'B'}}) + ',' +
        free + ',' + closed + ";HALL A!20240309!" + slots_of({{9, 'S'}, {10, 'S'}, {11, 'S'}, {12, 'S'}}) + ',' +
        slots_of({{10, 'S'}}) + ',' + free + ',' + closed + ";HALL*B.!20240309!" +
        slots_of({{9, 'S'}, {10, 'S'}, {11, 'S'}, {12, 'S'}, {24, 'B'}}) + ',' + slots_of({{10, 'S'}}) + ',' + free + ',' + closed +
        ";LATE!20240309!" + invalid + ',' + free + ',' + slots_of({{1, 'B'}}) + ',' + invalid;
    const QByteArray sent = c.last_request();
    // Compares room by room first, so a failure shows the room concerned; 11 is the length of
    // "croomquota=". The next check covers the whole request, headers included.
    QCOMPARE(QString::fromUtf8(sent.mid(sent.indexOf("croomquota=") + 11)).split(u';'), QString::fromUtf8(list).split(u';'));
    QCOMPARE(sent, channel_house::request("/croom.php", login + "&croomquota=" + list));
    // The stamp is the set clock, written because the answer was OK.
    QCOMPARE(c.stored_stamp("lastmdate"), at(2024, 3, 10, 12));
    QCOMPARE(c.run.status_lines.join(QString()), s("WEB1: Send Meeting Rooms ... ok."));
    QVERIFY(c.no_secret_shown());

    // a house without meeting rooms sends nothing and keeps its stamp
    channel_house none;
    // 1 means that nothing went wrong, not that something was sent.
    QCOMPARE(engines::sync::internet_one_upload_mr(none.run), 1);
    QVERIFY(none.f.requests().empty());
    QVERIFY(none.stored_stamp("lastmdate").empty());
}

void test_block_services::meeting_room_answers()
{
    for (const answer_case& a : failing_answers(in_error::invalid_access)) {
        channel_house d;
        // One day is enough here; only the handling of the answer is tested.
        d.h.date_default(s("croomdays"), day(2024, 3, 10));
        meeting_room(d.h, "HALL", " ");
        d.script(a.reply);
        QVERIFY2(engines::sync::internet_one_upload_mr(d.run) == -1, a.name);
        // Exactly one error, with the number taken from the answer and the default used to explain
        // it.
        QVERIFY2(d.run.errors.size() == 1 && d.run.errors[0].number == a.number &&
                     d.run.errors[0].default_number == a.default_number,
                 a.name);
        // Without a stamp the failed upload does not pass for a finished one.
        QVERIFY2(d.stored_stamp("lastmdate").empty(), a.name);
    }
}

void test_block_services::review_requests()
{
    review_house r;
    // The reservations that follow each miss or meet one condition. Only "1" and "2" may be sent.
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

    // The first reply answers the opt-in question, the second the hand-over.
    r.opted_in();
    r.service->script({.body = "{}"});
    // A new counter reaches back 21 days, to 18 February, so the departure on the 20th is in and
    // the one on the 17th is out. The result counts the guests sent, not the requests.
    QCOMPARE(r.run(), 2);
    QCOMPARE(r.service->requests().size(), size_t(2));
    QCOMPARE(r.request(0), QByteArray("GET /api/optin/L123?key=K3Y-secret HTTP/1.1\r\nHost: ta.test\r\nConnection: close\r\n\r\n"));
    // Byte for byte, so the order of the guests counts too. The second one has no nationality and
    // gets US.
    QCOMPARE(r.request(1), review_house::post("[" + review_house::guest("stay@guest.test", "2024-02-18", "2024-02-20", "DE") + "," +
                                              review_house::guest("customer@guest.test", "2024-03-07", "2024-03-09", "US") + "]"));
    QCOMPARE(r.stamp(), s("2024-03-10T12:00:00"));
    // The text comes from the house's status code 901; organisation, house and number are added to
    // it.
    QCOMPARE(r.c.run.last_status(), s("Guests uploaded for 001/001: 2"));
    QVERIFY(r.key_hidden());

    // an empty "sourceupld" sends nobody, and the day counts as handed over
    review_house none;
    none.customer("1", "first@guest.test", "049");
    none.stay("1", "1", day(2024, 3, 9), "stay@guest.test");
    none.c.h.code(s("tripadv"), s("sourceupld"), {});
    none.opted_in();
    QCOMPARE(none.run(), 0);
    // The opt-in question alone: with nobody to send, no hand-over follows.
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
    // Again only the question, although a guest departed yesterday.
    QCOMPARE(zero.service->requests().size(), size_t(1));
}

void test_block_services::review_countries()
{
    // the nationality's rule decides the country: codes of "nation3" are two-letter codes
    // already, another list's are cut; an empty one is "US" in both
    struct rule_case {
        // `list` is the code list that the house's rule assigns to nationalities.
        const char* list;
        const char* first;  // of "AUT"
    } const rules[] = {{"nation3", "AUT"}, {"nation1", "AU"}};
    for (const rule_case& c : rules) {
        review_house r;
        // This rule makes the nationality refer to another list, so the codes set up by
        // review_house no longer apply. "AUT" goes out whole with nation3 and as "AU" with
        // nation1.
        r.c.h.insert(s("c_check"), {{s("field"), v("nation2")}, {s("afield"), v(c.list)}});
        r.customer("1", "a@guest.test", "AUT");
        r.customer("2", "b@guest.test", "");
        r.stay("1", "1", day(2024, 3, 9), "");
        r.stay("2", "2", day(2024, 3, 9), "");
        r.opted_in();
        r.service->script({.body = "{}"});
        QVERIFY2(r.run() == 2, c.list);
        // The second request is the hand-over; only its end is compared, because the headers are
        // covered elsewhere.
        QVERIFY2(r.request(1).endsWith("[" + review_house::guest("a@guest.test", "2024-03-07", "2024-03-09", c.first) + "," +
                                       review_house::guest("b@guest.test", "2024-03-07", "2024-03-09", "US") + "]"),
                 c.list);
    }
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
    // Still the two requests of the first run, so not even the opt-in question was repeated.
    QCOMPARE(r.service->requests().size(), size_t(2));

    // past midnight the random minute decides; at minute 0 nothing ever happens
    r.stay("2", "1", day(2024, 3, 10), "b@guest.test");
    struct minute_case {
        // `minute` is the clock's minute after midnight, `drawn` what the random source returns.
        // The run starts once the drawn minute is not later than the clock's: 31 at 00:30 waits,
        // 30 at 00:30 runs.
        int minute, drawn;
        bool runs;
    } const minutes[] = {{0, 1, false}, {30, 31, false}, {30, 30, true}};
    for (const minute_case& m : minutes) {
        set_clock(2024, 3, 11, 0, m.minute);
        const size_t before = r.service->requests().size();
        // Replies are scripted only where requests are expected. A run that does start adds two,
        // the question and the hand-over.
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
        // Replies in the order of the requests; a second one is there only if the opt-in is meant
        // to succeed.
        std::vector<fake_channel::reply> replies;
        // The start of the one warning expected: 903 for a service that stays silent, 902 for an
        // answer that does not let the run go on.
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
        // Shortens the wait in the cases where the service does not answer.
        r.c.run.read_ms = 700;
        for (const fake_channel::reply& reply : f.replies)
            r.service->script(reply);
        QVERIFY2(r.run() == -1, f.name);
        // Exactly one warning, so a failure is neither swallowed nor reported twice.
        QVERIFY2(r.c.run.warnings.size() == 1 && r.c.run.warnings[0].startsWith(s(f.warning)), f.name);
        // A new counter starts with this date and keeps it on failure, also when the question
        // succeeded and only the hand-over failed.
        QVERIFY2(r.stamp() == s("2000-01-01T00:00:00"), f.name);  // tried again at the next run
        // The refusing answer quotes the key, so this also covers a key that comes back in the
        // service's own text.
        QVERIFY2(r.key_hidden(), f.name);
    }
    // the day's stamp the store refuses: the run fails in the store's words and the next
    // run sends again
    {
        review_house r;
        r.customer("1", "first@guest.test", "049");
        r.stay("1", "1", day(2024, 3, 9), "a@guest.test");
        r.opted_in();
        r.service->script({.body = "{}"});
        // The condition is true for every row, so no update of the counter gets through. Both
        // requests have succeeded by then.
        r.c.h.refuse(s("c_number"), s("UPDATE"), s("1 = 1"));
        QCOMPARE(r.run(), -1);
        // Lifted once the run is over; the checks below look at what it left behind.
        r.c.h.lift_refusal(s("c_number"));
        QVERIFY2(r.c.run.warning_lines().join(u';').contains(s("refused")), qPrintable(r.c.run.warning_lines().join(u';')));
        QCOMPARE(r.stamp(), s("2000-01-01T00:00:00"));
    }
    // a required setting missing
    review_house r(std::map<QString, QString>{{s("path2"), QString()}});
    QCOMPARE(r.run(), -1);
    QCOMPARE(r.c.run.warning_lines(), QStringList{s("901")});
    QVERIFY(r.service->requests().empty());
    // not in use, or declined by the house: nothing at all
    for (const char* code : {"active", "001001"}) {
        // The first letter tells the two codes apart: "active" is set to "N", the house's own
        // entry to "*NO".
        review_house off(std::map<QString, QString>{{s(code), s(code[0] == 'a' ? "N" : "*NO")}});
        // Returns 0 and not -1: a service that is switched off is no failure and gives no warning.
        QCOMPARE(off.run(), 0);
        QVERIFY(off.service->requests().empty() && off.c.run.warnings.empty());
    }
}

void test_block_services::webcheckin_documents()
{
    checkin_house w;
    // Reads the settings of job A once; the copies made further down differ only in the disabled
    // pages.
    const engines::sync::webcheckin_settings set = engines::sync::webcheckin_settings::read(w.c.run.config(), s("A"));
    QCOMPARE(set.agent, s("s_guest.guestcode = \"AGENT\""));
    // The fixture has no entry for this setting, and the default is a condition that is false.
    QCOMPARE(set.rooms, s(".F."));
    QCOMPARE(engines::sync::webcheckin_settings::read(w.c.run.config(), s("Z")).agent, s(".T."));  // the blank code's
    // A global of the process, needed before the document is built: the balance shows EUR also for
    // R2, which has no invoice to take a currency from.
    framework::g().inst.g_currency = s("EUR");
    const engines::sync::webcheckin_document doc = engines::sync::webcheckin_reservations(w.c.run, s("s_reser.ruser01 = \"WEB\""), set);
    // R3 fails the condition and R4 has no day rows, which leaves R1 and R2.
    QCOMPARE(doc.count, 2);
    // Key fields such as <ident> and <reg> keep their padding, while texts like <match2> lose
    // their trailing blanks.
    const QByteArray head =
        "<s_reser><org>001</org><firm>001</firm><ident>R1               </ident><reg>         1</reg><match1></match1>"
        "<match2>BK-1</match2><arrival>2024-03-12T14:00:00</arrival><departure>2024-03-14T10:00:00</departure><number>2</number>";
    // Numbers of beds have one decimal. A missing gender is sent as a blank, but missing info as
    // an empty text, and the room number keeps its padding.
    const QByteArray path1 =
        "<paths count=\"1\"><s_reser_p><position>1</position><checkio> </checkio><arrival>2024-03-12T14:00:00</arrival>"
        "<departure>2024-03-14T10:00:00</departure><children1>1</children1><children2>0</children2><children3>0</children3>"
        "<children4>0</children4><children8>0</children8><children9>0</children9><boardtype>BB</boardtype><rooms count=\"2\">"
        "<room rtypeused=\"*1\" bed=\"2\" booked=\"2.0\" bfill=\"0.0\" gender=\"F\" info=\"1 2\" rtype=\"1\">101      </room>"
        "<room rtypeused=\"B\" bed=\"3\" booked=\"1.0\" bfill=\"0.5\" gender=\" \" info=\"\" rtype=\"2\">102      </room>"
        "</rooms></s_reser_p></paths>";
    // Money has two decimals and the quantity none. The invoice lines are ordered by type before
    // date: the room of the 12th with its blank type comes first, then the payments of the 1st and
    // the 14th.
    const QByteArray bill =
        "<invoices count=\"1\"><s_jhead><jnumber>1</jnumber><jposno>01 </jposno><jinvno>77</jinvno>"
        "<jinv_date>2024-03-14T00:00:00</jinv_date><currency>EUR </currency><amount>-180.50</amount><jptype1>CA</jptype1>"
        "<jptype2></jptype2><jptype3></jptype3><jptype4></jptype4><jpamount1>180.50</jpamount1><jpamount2>0.00</jpamount2>"
        "<jpamount3>0.00</jpamount3><jpamount4>0.00</jpamount4><jtax1>10.00</jtax1><jtax2>7.50</jtax2><jtax3>0.00</jtax3>"
        "<jtax4>0.00</jtax4><jgross1>180.50</jgross1><jgross2>0.00</jgross2><jgross3>0.00</jgross3><jgross4>0.00</jgross4>"
        "<jtext>Thanks</jtext><invoicelines count=\"3\">"
        "<s_journal><jtype> </jtype><jben_date>2024-03-12</jben_date><article>ROOM</article><artd1>Room &lt;double&gt;</artd1>"
        "<jquantity>2</jquantity><pricea>90.25</pricea><currency>EUR</currency><jdiscount>0.00</jdiscount><amount>180.50</amount>"
        "<jtax>10.00</jtax><vat>B</vat></s_journal>"
        "<s_journal><jtype>P</jtype><jben_date>2024-03-01</jben_date><article>DEPO</article><artd1>"
        "</artd1><jquantity>1</jquantity><pricea>50.00</pricea><currency></currency><jdiscount>0.00</jdiscount><amount>0.00</amount>"
        "<jtax>0.00</jtax><vat></vat></s_journal>"
        "<s_journal><jtype>P</jtype><jben_date>2024-03-14</jben_date><article>CASH</article><artd1>"
        "</artd1><jquantity>1</jquantity><pricea>100.00</pricea><currency></currency><jdiscount>0.00</jdiscount><amount>100.00</amount>"
        "<jtax>0.00</jtax><vat></vat></s_journal></invoicelines></s_jhead></invoices>";
    // 180.50 - 100 (a payment) + 0.12 (the split row); the prepayment account's line left out
    const QByteArray first = head + "<balance>80.62</balance><balancec>EUR</balancec><agentcollect>Y</agentcollect>"
                                    "<roomsdisable>N</roomsdisable><pinadi>tok_123</pinadi><guest_r>1</guest_r>"
                                    "<s_guest><guest>         1</guest><salutation>Ms</salutation><email>anna@guest.test</email>"
                                    "<guestclass>I</guestclass><lastname>Berg</lastname><firstname>Anna</firstname><name1></name1>"
                                    "<name2></name2><name3></name3><street></street><zip></zip><city>Wien</city><state></state>"
                                    "<nation1></nation1><nation2></nation2><country></country><phone></phone><phone2></phone2>"
                                    "<language></language><birth>1990-05-17</birth></s_guest>" +
                             path1 + bill + "</s_reser>";
    QByteArray second = first.left(0);
    // Customer 2 is a generic one, so all personal fields are empty, the number included, and the
    // address is the reservation's own. A reservation without invoices gets the short form
    // <invoices count="0"/>.
    second = "<s_reser><org>001</org><firm>001</firm><ident>R2               </ident><reg>         2</reg><match1></match1>"
             "<match2>BK-1</match2><arrival>2024-03-12T14:00:00</arrival><departure>2024-03-14T10:00:00</departure>"
             "<number>2</number><balance>0.00</balance><balancec>EUR</balancec><agentcollect>N</agentcollect>"
             "<roomsdisable>N</roomsdisable><pinadi>tok_123</pinadi><guest_r>2</guest_r>"
             "<s_guest><guest></guest><salutation></salutation><email>own@guest.test</email><guestclass>I</guestclass>"
             "<lastname></lastname><firstname></firstname><name1></name1><name2></name2><name3></name3><street></street>"
             "<zip></zip><city></city><state></state><nation1></nation1><nation2></nation2><country></country><phone></phone>"
             "<phone2></phone2><language></language><birth></birth></s_guest>"
             "<paths count=\"1\"><s_reser_p><position>1</position><checkio>1</checkio><arrival>2024-03-12T14:00:00</arrival>"
             "<departure>2024-03-14T10:00:00</departure><children1>1</children1><children2>0</children2><children3>0</children3>"
             "<children4>0</children4><children8>0</children8><children9>0</children9><boardtype>BB</boardtype><rooms count=\"1\">"
             "<room rtypeused=\"B\" bed=\"3\" booked=\"2.0\" bfill=\"0.0\" gender=\" \" info=\"\" rtype=\"2\">102      </room>"
             "</rooms></s_reser_p></paths><invoices count=\"0\"/></s_reser>";
    // The count is an attribute of the root and must agree with doc.count. The line break at the
    // end belongs to the document.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><bookings count=\"2\">" + first + second + "</bookings>\n";
    {
        // Split at '>' so that a failure points to the first differing element instead of printing
        // two long documents.
        const QStringList a = QString::fromUtf8(doc.xml).split(u'>'), e = QString::fromUtf8(expected).split(u'>');
        // Stops at the shorter list; a missing or extra tail is caught by the full comparison
        // below.
        for (qsizetype i = 0; i < std::min(a.size(), e.size()); ++i)
            QVERIFY2(a[i] == e[i], qPrintable(QStringLiteral("at %1: %2 | %3").arg(i).arg(a[i], e[i])));
    }
    QCOMPARE(QString::fromUtf8(doc.xml), QString::fromUtf8(expected));
    // R2's path is checked in: only R1's bookings are fixed
    QCOMPARE(w.fixed(), (QStringList{s("R1 101"), s("R1 102")}));

    // "keys" among the disabled pages: nothing is fixed; "Keys" does not count
    checkin_house keys;
    // A copy, so `set` keeps its own pages for the later calls.
    engines::sync::webcheckin_settings with_keys = set;
    with_keys.tabs = s("rooms,Keys");
    QCOMPARE(engines::sync::webcheckin_reservations(keys.c.run, s("s_reser.ruser01 = \"WEB\""), with_keys).count, 2);
    // Names of pages are compared with their case, so "Keys" does not switch the marking off and
    // both bookings of R1 are fixed.
    QCOMPARE(keys.fixed().size(), 2);
    with_keys.tabs = s("rooms,keys");
    checkin_house none;
    engines::sync::webcheckin_reservations(none.c.run, s("s_reser.ruser01 = \"WEB\""), with_keys);
    QVERIFY(none.fixed().isEmpty());
    // an empty condition selects nothing
    QVERIFY(engines::sync::webcheckin_reservations(none.c.run, {}, set).xml.isEmpty());

    // a room booking another desk holds is passed over, the others are fixed
    checkin_house held;
    // Opens a second cursor on the same table and holds one row, as a colleague at another desk
    // would.
    db::cursor& other = held.c.h.session().open(s("s_reser_hq"), s("other_desk"), db::buffering::table);
    other.set_order(s("lkey"));
    // The full key: organisation, house, padded reservation, position and room. A partial key
    // could hold the wrong booking.
    QVERIFY(other.seek_fields({v("001"), v("001"), xbase::value(fixtures::house_fixture::ident(s("R1"))), dec("1"), v("101")},
                              db::seek_mode::exact));
    QVERIFY(other.lock());
    // The run needs its own database session here, since a lock is to meet somebody else and not
    // its holder.
    fixtures::recording_run desk(held.c.h, fixtures::recording_run::session_of_its_own{s("WEB1"), 300});
    // The document is complete all the same; only the mark is missing.
    QCOMPARE(engines::sync::webcheckin_reservations(desk, s("s_reser.ruser01 = \"WEB\""), set).count, 2);
    QCOMPARE(held.fixed(), QStringList{s("R1 102")});
    // A held row is passed over in silence, unlike a refused one below.
    QVERIFY(desk.warnings.empty());
    other.unlock();

    // a room booking the store refuses is passed over too, and the run says so
    checkin_house refused;
    // Refuses the update of room 101 alone, so room 102 shows that the loop goes on after a
    // refusal.
    refused.c.h.refuse(s("s_reser_hq"), s("UPDATE"), s("trim(NEW.room) = '101'"));
    QCOMPARE(engines::sync::webcheckin_reservations(refused.c.run, s("s_reser.ruser01 = \"WEB\""), set).count, 2);
    refused.c.h.lift_refusal(s("s_reser_hq"));
    QCOMPARE(refused.fixed(), QStringList{s("R1 102")});
    QCOMPARE(refused.c.run.warnings.size(), size_t(1));
    // Only the beginning is compared, since the database's own words follow it.
    QVERIFY2(refused.c.run.warnings.front().startsWith(s("Room booking R1 101 not marked fixed, the database refused it: ")),
             qPrintable(refused.c.run.warnings.front()));

    // the guest document: class "G" with its names only, texts escaped
    const engines::sync::webcheckin_document guests = engines::sync::webcheckin_guests(w.c.run, s("s_guest.city = \"Wien\""));
    // Customers 1 and 3 live in Wien; customer 2 lives in Graz.
    QCOMPARE(guests.count, 2);
    QVERIFY(guests.xml.contains("<guests count=\"2\"><s_guest><org>001</org><firm>001</firm><guest>         1</guest>"));
    // Customer 3 does have a last and a first name, but this document sends them empty and keeps
    // the company names.
    QVERIFY(guests.xml.contains("<guestclass>G</guestclass><lastname></lastname><firstname></firstname>"
                                "<name1>Kern &lt;GmbH&gt;</name1><name2></name2><name3>Kern GmbH</name3>"));
    // Decodes, and does so only once: "&amp;lt;" must end as "&lt;" and not as "<".
    QCOMPARE(engines::sync::xmlentities(s("&lt;a&gt; &amp;lt; &apos;&quot;")), s("<a> &lt; '\""));
}

void test_block_services::webcheckin_jobs()
{
    checkin_house w;
    // One reply per job that is enabled.
    w.c.script({.body = "<answer>OK</answer>"});
    w.c.script({.body = "<answer>OK</answer>"});
    QVERIFY2(engines::sync::internet_one_upload_wr(w.c.run) == 1, qPrintable(w.c.run.error_lines().join(u'|')));
    QCOMPARE(w.c.f.requests().size(), size_t(2));  // the disabled job sends nothing
    // Copies of the requests; job A is sent before job B.
    const QByteArray first = w.c.f.requests()[0].bytes, second = w.c.f.requests()[1].bytes;
    const QByteArray body = first.mid(first.indexOf("\r\n\r\n") + 4);
    QVERIFY(first.startsWith("POST /checkin.php HTTP/1.1\r\n"));
    // The commas are percent-encoded. The children categories come first, followed by the job's
    // own fields from "webfields".
    QVERIFY2(body.startsWith("user=hostel&passwd=pa%C3%A9ss&house=H1&pfields=childrenK1%2CK2%2Cname%2Cbirth&tabsdisable=rooms&bookings="),
             body.left(160).constData());
    QVERIFY(body.endsWith("&mailtype=A"));
    // Decoding the field proves that the document survives both encodings.
    QVERIFY(checkin_house::document(first, "bookings").contains("<bookings count=\"2\">"));
    QVERIFY(second.contains("&guests=") && second.endsWith("&mailtype=B"));
    QVERIFY(checkin_house::document(second, "guests").contains("<guests count=\"2\">"));
    QCOMPARE(w.c.run.status_lines.join(u'|'), s("WEB1: Web check-in A R ...| 2 reservation(s) sent.|WEB1: Web check-in B G ...| 2 guests(s) sent."));
    // The guests' tokens are part of the upload but must not reach status or error lines.
    QVERIFY(!w.c.run.everything_shown().contains(s("tok_123")));
    QVERIFY(w.c.no_secret_shown());

    // the first job failing: the second is not sent
    for (const answer_case& a : failing_answers(in_error::query_failed)) {
        checkin_house f;
        f.c.script(a.reply);
        QVERIFY2(engines::sync::internet_one_upload_wr(f.c.run) == -1, a.name);
        // One request for two enabled jobs: a failed job ends the upload.
        QVERIFY2(f.c.f.requests().size() == 1 && f.c.run.errors.size() == 1 && f.c.run.errors[0].number == a.number &&
                     f.c.run.errors[0].default_number == a.default_number,
                 a.name);
        QVERIFY2(f.fixed().size() == 2, a.name);  // the marks stay
    }
    // the registration settings of one part: no children categories
    checkin_house off({}, "OFF");
    off.c.script({.body = "<answer>OK</answer>"});
    off.c.script({.body = "<answer>OK</answer>"});
    QCOMPARE(engines::sync::internet_one_upload_wr(off.c.run), 1);
    QVERIFY(off.c.f.requests()[0].bytes.contains("&pfields=children%2Cname%2Cbirth&"));
    // The comma stays even when no field follows it.
    QVERIFY(off.c.f.requests()[1].bytes.contains("&pfields=children%2C&"));  // guests: no fields of their own
    // guests' data go over TLS alone unless the server is loopback
    checkin_house plain({{s("in_server"), v("checkin.example.net")}});
    QCOMPARE(engines::sync::internet_one_upload_wr(plain.c.run), -1);
    // Refused before sending, so the fake has heard nothing.
    QVERIFY(plain.c.f.requests().empty());
    QCOMPARE(plain.c.run.errors[0].number, in_error::needs_tls);
    // no jobs at all: nothing to send
    channel_house none;
    QCOMPARE(engines::sync::internet_one_upload_wr(none.run), 1);
    QVERIFY(none.f.requests().empty());
}

void test_block_services::webcheckin_user_fields()
{
    // the reservation's empty user fields take the connection's; filled ones stay
    channel_house c({{s("ruser02"), v("MARKET")}, {s("ruser05"), v("SOURCE")}});
    c.h.reservation(s("R1"), s("1"), xbase::padl(s("1"), 10), {{s("ruser02"), v("KEEP")}});
    db::cursor& r = c.run.table(s("s_reser"));
    r.set_order(s("lkey"));
    // The cursor must stand on the reservation before it is passed on; update_ruser works on the
    // current row.
    QVERIFY(r.seek_fields({v("001"), v("001"), xbase::value(fixtures::house_fixture::ident(s("R1")))}, db::seek_mode::exact));
    QVERIFY(engines::sync::update_ruser(c.run, r));
    QCOMPARE(r.text(s("ruser02")).trimmed(), s("KEEP"));
    QCOMPARE(r.text(s("ruser05")).trimmed(), s("SOURCE"));
    // Empty on both sides, so it has to stay empty.
    QVERIFY(r.text(s("ruser01")).trimmed().isEmpty());
}

// Supplies main(). The class is declared in a .cpp, so the generated .moc file has to be included
// after it.
QTEST_MAIN(test_block_services)
#include "test_block_services.moc"
