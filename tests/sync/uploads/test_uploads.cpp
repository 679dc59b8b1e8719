// The block's uploads against a loopback fake of the channel: each request byte for byte,
// the answers (accepted, refused, failing, silent), the stamps moving only after the server
// accepted, nothing sent when nothing changed; the rate-plan series against hand-computed
// ones; and the run repeating a block's downloads after an allotment upload that sent.
#include <QtTest>

// replies are written with designated initializers, naming only what differs
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engines/prices/channel_connections.h"
#include "fixtures/fake_channel.h"
#include "fixtures/house_fixture.h"
#include "fixtures/recording_run.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/net/endpoint_map.h"
#include "platform/net/http_client.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "engines/sync/allotment_upload.h"
#include "engines/sync/channel_table.h"
#include "engines/sync/extras_upload.h"
#include "engines/sync/operations.h"
#include "engines/sync/price_upload.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/sync_run.h"
#include "engines/sync/unit_upload.h"

using fixtures::fake_channel;
using fixtures::house_fixture;
using fixtures::recording_run;
using xbase::date;
using xbase::datetime;
namespace in_error = engines::sync::in_error;

namespace {

// Decodes UTF-8, so the byte pair \xc3\xa9 in a literal becomes the one character é in the
// QString.
QString s(const char* t) { return QString::fromUtf8(t); }
xbase::value v(const char* t) { return xbase::value(QString::fromUtf8(t)); }
xbase::value dec(const char* t) { return xbase::value(fixtures::dec(t)); }
date day(int y, int m, int d) { return date::from_ymd(y, m, d); }
datetime at(int y, int m, int d, int h, int mi = 0) { return datetime::from_parts(day(y, m, d), h, mi); }
// Pins the clock that the uploads take their stamps from. Every expected stamp and every
// changed-since check below counts from the time set here.
void set_clock(int y, int m, int d, int h, int mi = 0) { os::clock::set(QDateTime(QDate(y, m, d), QTime(h, mi))); }

// A house with connection WEB1 of the own server towards the fake on loopback.
struct channel_house {
    // The order of these members matters: `run` is constructed from `h`, so `h` has to be declared
    // before it, and it is also destroyed after it.
    house_fixture h;
    fake_channel f;
    recording_run run;
    // `more` changes single fields of the default connection row, so that a test names only what
    // it needs: a stamp, or one damaged value.
    explicit channel_house(const QString& type = QStringLiteral("nelv"), const fixtures::row& more = {}) : run(h, type)
    {
        h.house();
        // The blanks around the host, the user and the quota path are deliberate. The expected
        // requests carry "booking.test", "hostel" and "/quota.php", so the uploads have to trim
        // them.
        fixtures::row r{{s("in_server"), v(" booking.test ")}, {s("in_stype"), v("A")},
                        {s("in_user"), v("hostel ")},          {s("in_passwd"), v("pa\xc3\xa9ss")},
                        {s("in_house"), v("H1")},              {s("reg"), v("A1")},
                        {s("in_path_ex"), v(" /quota.php ")},  {s("in_path_pr"), v("/prices.php")},
                        {s("in_path_un"), v("/units.php")},    {s("in_path_ac"), v("/extras.php")}};
        // Merges by field name: in_house, already in the row, is overwritten, while lastpdate, not
        // in it, is appended. No field of the connection row occurs twice this way.
        for (const auto& m : more) {
            auto it = std::find_if(r.begin(), r.end(), [&](const auto& x) { return x.first == m.first; });
            if (it != r.end())
                it->second = m.second;
            else
                r.push_back(m);
        }
        run.connect(s("WEB1"), r);
        // Short, because the silent answers wait until a timeout runs out. The answer that
        // allotments_own_server delays by 300 ms must still arrive in time, so don't go near that.
        run.http().set_timeouts(2000, 700);
        // The channel keeps its ordinary name and port 80 and only the map leads to the fake. The
        // request therefore says "Host: booking.test" without the fake's port, as request()
        // expects.
        net::endpoint_map::set(s("booking.test"), 80, {f.port(), {}});
    }
    // The next answer of the fake, which the channel's host reaches from now on.
    void script(fake_channel::reply r)
    {
        // The map holds one target per host for the whole process, and constructing another
        // channel_house takes it over. Tests that keep one house while others come and go, such as
        // price_changes, would otherwise send to a fake that is no longer theirs.
        net::endpoint_map::set(s("booking.test"), 80, {f.port(), {}});
        f.script(std::move(r));
    }
    void ok() { script({.body = "<answer>OK</answer>"}); }
    // The whole request of a form post to `path` with `body`.
    static QByteArray request(const char* path, const QByteArray& body)
    {
        // The length is counted in bytes, so the é of the password adds two. The result is
        // compared as a whole, which also pins the order and the spelling of the headers.
        return "POST " + QByteArray(path) + " HTTP/1.1\r\nHost: booking.test\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + body;
    }
    // Empty when nothing was sent, so that a missing request shows up as a failed comparison and
    // back() is never called on an empty list.
    QByteArray last_request() const { return f.requests().empty() ? QByteArray() : f.requests().back().bytes; }
    datetime stored_stamp(const char* table, const char* field)
    {
        // MAX gives a single row whatever the table holds, and returning false ends the reading
        // after it. With several allotments this is the latest stamp of them all, not that of a
        // particular one.
        datetime out;
        h.session().read_cells(s("SELECT MAX(") + s(field) + s(") FROM ") + s(table), {}, [&](const db::session::cells& c) {
            out = c.datetime(0);
            return false;
        });
        return out;
    }
    // The run errors reported, for a failure's message.
    QByteArray errors() const
    {
        QString out;
        // The three texts go in with a single arg() call, so a "%4" inside an error text is not
        // taken for a placeholder.
        for (const auto& e : run.errors)
            out += QStringLiteral("%1/%2 %3 %4 %5; ").arg(e.number).arg(e.default_number).arg(e.p1, e.p2, e.p3);
        return out.toUtf8();
    }
    // The password has to be absent from everything the run displayed, errors included. QVERIFY
    // leaves only this helper when it fails: the test is marked as failed but goes on with its
    // next line.
    void no_secret_shown() const { QVERIFY(!run.everything_shown().contains(s("pa\xc3\xa9ss"))); }
};

// Sets `field` of the rows of `table` that `pick` chooses, through a cursor of its own.
void change_rows(db::session& ses, const char* table, const std::function<bool(db::cursor&)>& pick, const char* field,
                 const xbase::value& value)
{
    // With table buffering the changed rows are collected and written by the one save below. The
    // cursor is closed again at the end, so the name "changer" is free for the next call.
    db::cursor& c = ses.open(s(table), s("changer"), db::buffering::table);
    // On an empty table go_top() is false and the body never runs.
    for (bool on = c.go_top(); on; on = c.skip())
        if (pick(c))
            c.replace(s(field), value);
    ses.save({&c});
    ses.close(s("changer"));
}
void change_rows(house_fixture& h, const char* table, const std::function<bool(db::cursor&)>& pick, const char* field,
                 const xbase::value& value)
{
    // The version taking a session exists for changes made from a second session, as the other
    // desk in allotments_own_server does.
    change_rows(h.session(), table, pick, field, value);
}
const auto every_row = [](db::cursor&) { return true; };

// The installation's own guarantee codes CARD and NONE, with blank control strings.
const QByteArray blank = ";;;;;;;;;;;;;;;;;;;;;";
// Without control values a guarantee still sends its code and all its empty fields, and "!" stands
// between the guarantees. This is built from `blank` during static initialization, so `blank` has
// to stay above it.
const QByteArray seed_restrictions = "CARD" + blank + "!NONE" + blank;

// The fields that open each body for the own server. Values travel unencoded: the é goes out as
// its two UTF-8 bytes, not as %C3%A9. That is why characters such as "&" need the special
// treatment tested further down.
const QByteArray login = "user=hostel&passwd=pa\xc3\xa9ss&house=H1";

// The answers every upload tells apart: accepted, refused by the server, failing, silent.
struct answer_case {
    // Passed as the message of the checks, so that a failure inside a loop tells which case it
    // was.
    const char* name;
    fake_channel::reply reply;
    // `number` is the specific cause, such as the server's own 42 or the HTTP status 503, and
    // `default_number` the general error it belongs to. The tests compare both, except extras(),
    // which checks only `number`.
    int number, default_number;
};
// An empty body is the one case on which the uploads differ: the price upload reports it as
// no_bookings, the allotment and extras uploads as bad_answer. The caller passes the one it
// expects.
std::vector<answer_case> failing_answers(int empty_error)
{
    return {{"refused", {.body = "<answer><ERROR>42</ERROR></answer>"}, 42, in_error::invalid_access},
            {"status 503", {.status = 503, .body = "busy"}, 503, in_error::query_failed},
            {"empty body", {.body = ""}, 0, empty_error},
            {"silent", {.silent = true}, in_error::no_answer, in_error::query_failed}};
}

// Stores one row per day with `cdate` as the time of its last change. Slots beyond the given
// counts are left out of the insert, so {4} sets only quota_0.
void allotment_days(house_fixture& h, const QString& ident, const std::vector<std::pair<date, std::vector<int>>>& days,
                    const datetime& cdate)
{
    for (const auto& [d, counts] : days) {
        fixtures::row r{{s("ident"), xbase::padr(ident, 17)}, {s("regdate"), d}, {s("cdate"), cdate}};
        for (size_t i = 0; i < counts.size(); ++i)
            r.emplace_back(QStringLiteral("quota_%1").arg(i), xbase::decimal(counts[i]));
        h.insert(s("s_quota_d"), r);
    }
}

}  // namespace

// Each test builds its own houses. What the tests share is process-wide: the clock, the endpoint
// map and the framework globals, which init() puts back before each test function.
class test_uploads : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        net::endpoint_map::clear();
        framework::g().inst.g_currency = s("EUR ");
        // Two tests switch this on to get 18 slots. Resetting it here keeps the others at the
        // narrower width, in whatever order they run.
        framework::g().inst.g_rtexweb = false;
        set_clock(2024, 3, 10, 12);
    }
    // Qt calls this after a failed test too, so a pinned clock does not outlive the test that set
    // it.
    void cleanup() { os::clock::reset(); }
    void day_list();
    void allotments_own_server();
    void allotment_answers();
    void allotments_hostelworld();
    void prices_and_restrictions();
    void price_changes();
    void rate_plans();
    void units();
    void extras();
    void refused_values_send_nothing();
    void repeated_download_in_the_cycle();
};

void test_uploads::day_list()
{
    using engines::sync::allotment_day;
    // The year is fixed at 2024, a leap year, which the case with 29 February needs. An empty
    // string stands for a slot without a count.
    const auto d = [](int m, int dd, std::vector<QString> c) { return allotment_day{day(2024, m, dd), std::move(c)}; };
    struct list_case {
        const char* name;
        std::vector<allotment_day> days;
        const char* list;
    };
    // Entries are separated by ";". A "D" with the date opens the list and follows each gap, "R"
    // repeats the counts of the day listed before, and empty slots at the end lose their commas.
    // In the worked example the 2nd equals the 1st and becomes "R", the 3rd differs and is written
    // out, the 6th follows a gap and is empty, and the 7th is just "4". The second case shows that
    // "R" also reaches back over a gap.
    const list_case cases[] = {
        {"worked example",
         {d(3, 1, {s("5"), {}, s("3")}), d(3, 2, {s("5"), {}, s("3")}), d(3, 3, {s("5"), {}, s("2")}), d(3, 6, {{}, {}, {}}),
          d(3, 7, {s("4"), {}, {}})},
         "D20240301;5,,3;R;5,,2;D20240306;;4"},
        {"the same after a gap", {d(3, 1, {s("2")}), d(3, 5, {s("2")})}, "D20240301;2;D20240305;R"},
        {"empty days repeat", {d(3, 1, {{}, {}}), d(3, 2, {{}, {}})}, "D20240301;;R"},
        {"negative and the month's end", {d(2, 29, {s("-1"), s("3")}), d(3, 1, {s("-1"), s("3")})}, "D20240229;-1,3;R"},
        {"nothing", {}, ""},
    };
    for (const list_case& c : cases)
        QVERIFY2(engines::sync::allotment_day_list(c.days) == s(c.list), c.name);
}

void test_uploads::allotments_own_server()
{
    channel_house c;
    c.h.allotment(s("Q1"), s("A1"), {});
    // Its registration is B2 while the connection has A1, so the 9 stored for it below must not
    // appear in any request.
    c.h.allotment(s("Q2"), s("B2"), {});  // another allotment of the house
    const datetime changed = at(2024, 3, 9, 10);
    allotment_days(c.h, s("Q1"),
                   {{day(2024, 3, 1), {5, 0, 3}}, {day(2024, 3, 2), {5, 0, 3}}, {day(2024, 3, 3), {5, 0, 2}},
                    {day(2024, 3, 6), {0, 0, 0}}, {day(2024, 3, 7), {4}}},
                   changed);
    allotment_days(c.h, s("Q2"), {{day(2024, 3, 1), {9}}}, changed);
    c.run.stored_by_update = {s("s_quota")};

    // never uploaded: every day of the allotment
    c.ok();
    QVERIFY2(engines::sync::internet_one_upload(c.run) == 1, c.errors());
    // The counts of 0 are sent as empty slots: {5, 0, 3} becomes "5,,3", and the 6th, with nothing
    // but zeros, becomes an empty entry.
    QCOMPARE(c.last_request(), channel_house::request("/quota.php", login + "&quota=D20240301;5,,3;R;5,,2;D20240306;;4"));
    QVERIFY(c.run.errors.empty());
    QCOMPARE(c.run.last_status(), s(" ok."));
    QCOMPARE(c.stored_stamp("s_quota", "lastupdate"), at(2024, 3, 10, 12));

    // nothing changed since: nothing sent
    set_clock(2024, 3, 10, 14);
    // The allotment upload answers 0 when there was nothing to send, whereas the price and extras
    // uploads answer 1 in that situation.
    QCOMPARE(engines::sync::internet_one_upload(c.run), 0);
    QCOMPARE(c.f.requests().size(), size_t(1));

    // a day changed within the hour before the stamp, and one after it: both, each after a gap
    const auto on = [](date d) { return [d](db::cursor& r) { return r.day(s("regdate")) == d; }; };
    // The stamp is 12:00. The 2nd, changed at 11:30, lies inside the hour before it and the 7th,
    // changed at 13:00, after it. The remaining days date from 9 March and stay at home.
    change_rows(c.h, "s_quota_d", on(day(2024, 3, 2)), "cdate", at(2024, 3, 10, 11, 30));
    change_rows(c.h, "s_quota_d", on(day(2024, 3, 7)), "cdate", at(2024, 3, 10, 13));
    c.ok();
    QCOMPARE(engines::sync::internet_one_upload(c.run), 1);
    QCOMPARE(c.f.requests().back().body, login + "&quota=D20240302;5,,3;D20240307;4");
    QCOMPARE(c.stored_stamp("s_quota", "lastupdate"), at(2024, 3, 10, 14));

    // another desk changes a day while the list travels: the stamp is the time the upload
    // began, and that day goes with the next upload
    set_clock(2024, 3, 10, 15);
    change_rows(c.h, "s_quota_d", on(day(2024, 3, 3)), "cdate", at(2024, 3, 10, 14, 59));
    // The upload waits 300 ms for this answer and the timer below fires after 50, so the change
    // falls between sending the list and writing the stamp. For that the waiting upload has to
    // keep the event loop running.
    c.script({.body = "<answer>OK</answer>", .delay_ms = 300});
    QTimer::singleShot(50, [&] {
        // Moves the clock on while the upload waits. A stamp taken at the end would read 15:05,
        // and the check for 15:00 below would catch it.
        set_clock(2024, 3, 10, 15, 5);
        // A session of its own on the same installation, so the change reaches the store without
        // passing through the buffers of the uploading session.
        db::session other(c.h.session().inst_ptr());
        change_rows(other, "s_quota_d", on(day(2024, 3, 1)), "quota_0", xbase::value(xbase::decimal(6)));
        change_rows(other, "s_quota_d", on(day(2024, 3, 1)), "cdate", at(2024, 3, 10, 15, 5));
    });
    QCOMPARE(engines::sync::internet_one_upload(c.run), 1);
    // The previous stamp is 14:00. The 7th, changed at 13:00, lies exactly one hour before it and
    // is still sent, so the limit is inclusive. The 2nd, changed at 11:30, has dropped out.
    QCOMPARE(c.f.requests().back().body, login + "&quota=D20240303;5,,2;D20240307;4");  // the 7th within the hour
    QCOMPARE(c.stored_stamp("s_quota", "lastupdate"), at(2024, 3, 10, 15));
    set_clock(2024, 3, 10, 17);
    c.ok();
    QCOMPARE(engines::sync::internet_one_upload(c.run), 1);
    // From the stamp of 15:00 the limit is now 14:00. The change at 15:05 and the one at 14:59
    // both pass, while the 7th from 13:00 no longer does.
    QCOMPARE(c.f.requests().back().body, login + "&quota=D20240301;6,,3;D20240303;5,,2");
    c.no_secret_shown();
}

void test_uploads::allotment_answers()
{
    for (const answer_case& a : failing_answers(in_error::bad_answer)) {
        channel_house c;
        // The old stamp lies before the change of 9 March, so the day is due and a request really
        // goes out. The same old stamp must be found again after each failure.
        c.h.allotment(s("Q1"), s("A1"), {}, {{s("lastupdate"), at(2024, 3, 1, 8)}});
        allotment_days(c.h, s("Q1"), {{day(2024, 3, 20), {1}}}, at(2024, 3, 9, 10));
        c.run.stored_by_update = {s("s_quota")};
        c.script(a.reply);
        QVERIFY2(engines::sync::internet_one_upload(c.run) == -1, a.name);
        QCOMPARE(c.run.errors.size(), size_t(1));
        QVERIFY2(c.run.errors[0].number == a.number && c.run.errors[0].default_number == a.default_number, a.name);
        QVERIFY2(c.stored_stamp("s_quota", "lastupdate") == at(2024, 3, 1, 8), a.name);
        // When the query itself failed, the second text of the error names the path that was
        // asked.
        if (a.default_number == in_error::query_failed)
            QCOMPARE(c.run.errors[0].p2, s("/quota.php"));
        c.no_secret_shown();
    }
    // a stamp dated 1 January 2000 stays: every day ever changed goes again; 18 slots
    channel_house c;
    framework::g().inst.g_rtexweb = true;
    c.h.allotment(s("Q1"), s("A1"), {}, {{s("lastupdate"), at(2000, 1, 1, 0)}});
    // Only the last of the 18 slots has a count. The 17 empty ones before it have to remain as
    // commas, since the position alone tells the server which slot the 2 belongs to.
    std::vector<int> counts(18, 0);
    counts[17] = 2;
    allotment_days(c.h, s("Q1"), {{day(2024, 3, 20), counts}}, at(2024, 3, 9, 10));
    c.run.stored_by_update = {s("s_quota")};
    c.ok();
    QCOMPARE(engines::sync::internet_one_upload(c.run), 1);
    QCOMPARE(c.f.requests().back().body, login + "&quota=D20240320;,,,,,,,,,,,,,,,,,2");
    QCOMPARE(c.stored_stamp("s_quota", "lastupdate"), at(2000, 1, 1, 0));
    // Nothing has changed since the accepted upload, yet a second request follows because the
    // stamp was left at 2000. With an ordinary stamp this call would answer 0.
    c.ok();
    QCOMPARE(engines::sync::internet_one_upload(c.run), 1);
    QCOMPARE(c.f.requests().size(), size_t(2));
}

void test_uploads::allotments_hostelworld()
{
    channel_house c(s("howo"));
    // This text is expected back unchanged as the RoomTypes field of the request.
    c.run.hand_over_members().hwroomtypes = s("R1;4,0,D;R3;2,1,P;");
    // Slots 0 and 2 have a room type and an article for the price. NOPRICE has no price row, so
    // slot 2 goes out as "1:0.00".
    c.h.allotment(s("Q1"), s("A1"), {},
                  {{s("rtypehw0"), v("D")}, {s("ar0"), v("BED")}, {s("rtypehw2"), v("P")}, {s("ar2"), v("NOPRICE")}});
    c.h.insert(s("s_pricelist"), {{s("article"), v("BED")}, {s("pricedate"), day(2024, 1, 1)}, {s("pricea"), dec("45")},
                                  {s("pricec"), v("EUR ")}});
    // The second price starts on 3 March. The 1st and 2nd therefore carry 45.00, which lets the
    // 2nd shrink to "R", and the 3rd carries 47.50.
    c.h.insert(s("s_pricelist"), {{s("article"), v("BED")}, {s("pricedate"), day(2024, 3, 3)}, {s("pricea"), dec("47.5")},
                                  {s("pricec"), v("EUR ")}});
    // slot 1 has a count but no Hostelworld type: written empty; slots 12 and on never go there
    framework::g().inst.g_rtexweb = true;
    std::vector<int> wide(18, 0);
    wide[0] = 3;
    // A count in slot 15 must leave no trace: the 3rd ends after its first slot, as "3:47.50".
    wide[15] = 4;
    allotment_days(c.h, s("Q1"), {{day(2024, 3, 1), {3, 2, 1}}, {day(2024, 3, 2), {3, 2, 1}}, {day(2024, 3, 3), wide}},
                   at(2024, 3, 9, 10));
    c.run.stored_by_update = {s("s_quota")};
    // The blanks and line breaks around the 1 are deliberate: the answer still has to count as
    // accepted.
    c.script({.body = "<response>\n <success> 1 </success>\n</response>"});
    QCOMPARE(engines::sync::internet_one_upload(c.run), 1);
    QCOMPARE(c.last_request(),
             channel_house::request("/quota.php", "HostelNumber=hostel&Pass=pa\xc3\xa9ss&RoomTypes=R1;4,0,D;R3;2,1,P;"
                                                  "&Action=ALLOCATION&Allocation=D20240301;3:45.00,,1:0.00;R;3:47.50"));
    QCOMPARE(c.stored_stamp("s_quota", "lastupdate"), at(2024, 3, 10, 12));

    // the portal's refusal: error 109 with its words on one line; no stamp
    set_clock(2024, 3, 11, 12);
    // Puts every day after the stamp of 10 March 12:00. Without this the second upload would have
    // nothing to send and would never meet the refusal.
    change_rows(c.h, "s_quota_d", every_row, "cdate", at(2024, 3, 11, 11));
    c.script({.body = "<response><success>0</success><error> Room\ttype\nunknown </error></response>"});
    QCOMPARE(engines::sync::internet_one_upload(c.run), -1);
    QCOMPARE(c.run.errors.size(), size_t(1));
    QCOMPARE(c.run.errors[0].number, 109);
    QCOMPARE(c.run.errors[0].p1, s("Room type unknown"));
    QCOMPARE(c.stored_stamp("s_quota", "lastupdate"), at(2024, 3, 10, 12));
    c.no_secret_shown();
}

void test_uploads::prices_and_restrictions()
{
    channel_house c;
    // In names the characters that divide the list are replaced: ";" becomes ",", "&" becomes "X"
    // and "%" a blank. Outer blanks go before that, which is why "50%" in the next article keeps a
    // blank at its end. In the codes "-" becomes "_" and "+" becomes "*".
    c.h.article(s("ROOM-1"), {{s("artd1"), v(" Room; one & two ")}});
    c.h.article(s("A+B"), {{s("artd1"), v("Br\xc3\xb6tchen 50%")}});
    c.h.article(s("OLD"), {});
    const auto price = [&](const char* article, date d, const char* amount, const fixtures::row& more = {}) {
        fixtures::row r{{s("article"), v(article)}, {s("pricedate"), d}, {s("pricea"), dec(amount)}, {s("pricec"), v("EUR ")},
                        {s("wdate"), at(2024, 3, 1, 8)}};
        // Appended, not merged, so the dollar rows below name pricec twice. The expected 51 cents
        // rely on the later value winning; in euros 1.01 would be sent as 101.
        r.insert(r.end(), more.begin(), more.end());
        c.h.insert(s("s_pricelist"), r);
    };
    // A price is sent as code, "!", date and then the cents without a separator: 45.50 from 1
    // March 2024 is "ROOM_1!202403014550". A negative amount brings its own sign, as in
    // "20240101-250".
    price("ROOM-1", day(2024, 3, 1), "45.50");
    price("ROOM-1", day(2022, 5, 1), "40");                                       // a plain price of any year
    // Of the two prices with a formula only the one from 2024 is sent. The plain price from 2022
    // is older than this one and goes out all the same.
    price("ROOM-1", day(2023, 5, 1), "41", {{s("pfunction"), xbase::value::memo(s("       x"))}});  // an old formula
    price("ROOM-1", day(2024, 4, 1), "42", {{s("pfunction"), xbase::value::memo(s("       y"))}});
    price("A+B", day(2024, 1, 1), "-2.5");
    price("OLD", day(2024, 1, 1), "9", {{s("delete"), v("Y")}});  // withdrawn: neither price nor name
    // held in dollars at half a euro, converted to 4 decimals: whole cents halves away from zero
    c.h.article(s("HALF"), {});
    c.h.code(s("exchange"), s("USD EUR "), s("M") + xbase::padr(s("0.5"), 13) + s(" 4"));
    // 1.01 at 0.5 is 0.5050, that is 50.5 cents, sent as 51; the negative price below gives -51.
    // Rounding halves to even would give 50 in both.
    price("HALF", day(2024, 1, 1), "1.01", {{s("pricec"), v("USD ")}});
    price("HALF", day(2024, 2, 1), "-1.01", {{s("pricec"), v("USD ")}});
    // Of the three periods this one is missing from the expected list, while the one from January
    // 2023 is sent. The period without an end gets eight blanks in place of the date.
    c.h.closed(day(2022, 12, 1), day(2022, 12, 24));
    c.h.closed(day(2023, 1, 5), day(2023, 1, 6));
    c.h.closed(day(2024, 4, 1), {});
    // guarantee codes: the restrictions by position of the control string
    QString control(151, u' ');
    // Positions count from 1 as in the control string. Each text replaces as many characters as it
    // has itself, so the positions after it don't move.
    const auto put = [&](int from, const QString& text) { control.replace(from - 1, text.size(), text); };
    put(41, s("14"));
    put(43, s("50"));
    // In restrictions a "&" or ";" inside a value is sent as "?", unlike in article names. The
    // fields also don't follow the positions: this value comes first, and those from 41 and 43
    // only much later.
    put(55, s("RC&1"));
    put(63, s("2"));
    put(69, s("3;"));
    put(147, s("1"));
    put(149, s("100"));
    c.h.code(s("guarantee"), s("G1"), control);
    // Disabled, so G2 must be missing between G1 and G3 in the expected list.
    c.h.insert(s("c_code"), {{s("field"), v("guarantee")}, {s("code"), v("G2")}, {s("disable"), v("Y")}, {s("control"), v("x")}});
    // This control string ends long before the positions filled for G1, so all fields of G3 have
    // to come out empty.
    c.h.code(s("guarantee"), s("G3"), s("z\xc3\x97zz"));

    c.ok();
    QVERIFY2(engines::sync::internet_one_upload_prices(c.run) == 1, c.errors());
    const QByteArray restrictions = "CARD" + blank + "!G1;RC?1;2;;3?;;;;;;;;;;14;50;;;;;1;100!G3" + blank + "!NONE" + blank;
    QCOMPARE(QString::fromUtf8(c.last_request()),
             QString::fromUtf8(channel_house::request("/prices.php", login + "&prices=A*B!20240101-250;HALF!2024010151;HALF!20240201-51;ROOM_1!202205014000;ROOM_1!202403014550;"
                                                           "ROOM_1!202404014200"
                                                           "&articles=A*B!Br\xc3\xb6tchen 50 ;HALF!Article HALF;ROOM_1!Room, one X two"
                                                           "&closedt=20230105-20230106;20240401-        "
                                                           "&restrictions=" + restrictions + "&endofdata=YES")));
    QCOMPARE(c.stored_stamp("s_internet", "lastpdate"), at(2024, 3, 10, 12));
    QVERIFY(c.run.errors.empty());
    c.no_secret_shown();

    for (const answer_case& a : failing_answers(in_error::no_bookings)) {
        channel_house d;
        d.h.article(s("ROOM"), {});
        d.h.insert(s("s_pricelist"), {{s("article"), v("ROOM")}, {s("pricedate"), day(2024, 1, 1)}, {s("pricea"), dec("1")}});
        d.script(a.reply);
        QVERIFY2(engines::sync::internet_one_upload_prices(d.run) == -1, a.name);
        QVERIFY2(d.run.errors.size() == 1 && d.run.errors[0].number == a.number &&
                     d.run.errors[0].default_number == a.default_number,
                 a.name);
        // After a failure the connection has no price stamp, just as before, so the next run sends
        // the full list again.
        QVERIFY2(d.stored_stamp("s_internet", "lastpdate").empty(), a.name);
    }
}

void test_uploads::price_changes()
{
    channel_house c({}, {{s("lastpdate"), at(2024, 3, 10, 9)}});
    c.h.article(s("ROOM"), {});
    c.h.insert(s("s_pricelist"), {{s("article"), v("ROOM")}, {s("pricedate"), day(2024, 1, 1)}, {s("pricea"), dec("10")},
                                  {s("pricec"), v("EUR ")}, {s("wdate"), at(2024, 3, 1, 8)}});
    c.h.insert(s("s_pricelist"), {{s("article"), v("ROOM")}, {s("pricedate"), day(2024, 2, 1)}, {s("pricea"), dec("11")},
                                  {s("pricec"), v("EUR ")}, {s("wdate"), at(2024, 3, 1, 8)}});
    // Written five minutes before the stamp of 9:00, one more than the tolerance for closing
    // periods, so it does not count as a change. The first case below uses 8:56, the last minute
    // that does.
    c.h.insert(s("s_closed"), {{s("dfrom"), day(2024, 5, 1)}, {s("dto"), day(2024, 5, 2)}, {s("wdate"), at(2024, 3, 10, 8, 55)}});
    // nothing changed since the stamp less the tolerances: nothing sent, 1
    QCOMPARE(engines::sync::internet_one_upload_prices(c.run), 1);
    QVERIFY(c.f.requests().empty());

    // the tolerances: a price counts 15 minutes after its stamp, a closing period 4
    struct change_case {
        const char* name;
        datetime closed_written, price_changed;
        bool sent;
    };
    // Each limit is inclusive: 8:45 is exactly 15 minutes before the stamp and still sends, 8:44
    // does not. An empty price_changed is a price that was never changed.
    const change_case cases[] = {
        {"a closing period written 4 minutes before the stamp", at(2024, 3, 10, 8, 56), {}, true},
        {"a price changed 15 minutes before the stamp", at(2024, 3, 1, 8), at(2024, 3, 10, 8, 45), true},
        {"a price changed 16 minutes before", at(2024, 3, 1, 8), at(2024, 3, 10, 8, 44), false},
    };
    for (const change_case& k : cases) {
        channel_house d({}, {{s("lastpdate"), at(2024, 3, 10, 9)}});
        d.h.insert(s("s_pricelist"), {{s("article"), v("ROOM")}, {s("pricedate"), day(2024, 2, 1)}, {s("pricea"), dec("11")},
                                      {s("wdate"), at(2024, 3, 1, 8)}, {s("cdate"), k.price_changed}});
        d.h.insert(s("s_closed"), {{s("dfrom"), day(2024, 5, 1)}, {s("wdate"), k.closed_written}});
        // An answer is ready in each case, so where nothing should be sent it is the count of
        // requests that decides, not a failed connection.
        d.ok();
        QVERIFY2(engines::sync::internet_one_upload_prices(d.run) == 1, k.name);
        QVERIFY2(d.f.requests().size() == (k.sent ? 1u : 0u), k.name);
    }

    // a price row deleted by its editor counts as a change: the full list goes without it
    {
        db::cursor& p = c.h.session().open(s("s_pricelist"), s("price_editor"), db::buffering::table);
        p.set_order(s("lkey"));
        // Exact, and checked, because the next lines change and delete the row the cursor stands
        // on. The key is organisation, firm, article and date.
        QVERIFY(p.seek_fields({v("001"), v("001"), v("ROOM"), xbase::value(day(2024, 2, 1))}, db::seek_mode::exact));
        // The time of change is written onto the row before it is marked deleted, so the deleted
        // row itself carries a change later than the stamp of 9:00.
        p.replace(s("cdate"), xbase::value(os::clock::now_value()));
        p.mark_deleted();
        c.h.session().save({&p});
        c.h.session().close(s("price_editor"));
    }
    c.ok();
    QCOMPARE(engines::sync::internet_one_upload_prices(c.run), 1);
    QCOMPARE(c.f.requests().size(), size_t(1));
    // One change sends everything again: the January price and the closing period are here
    // although neither has changed since the stamp. Only the deleted February price is missing.
    QCOMPARE(c.f.requests()[0].body, login + "&prices=ROOM!202401011000&articles=ROOM!Article ROOM"
                                             "&closedt=20240501-20240502&restrictions=" + seed_restrictions + "&endofdata=YES");
}

void test_uploads::rate_plans()
{
    // today 10 March 2024 (a Sunday), yesterday the 9th; the weekday pass runs to the 16th
    channel_house c;
    c.h.date_default(s("maxdate"), day(2024, 3, 16));
    c.h.article(s("ROOM"), {});
    c.h.article(s("GONE"), {{s("disable"), v("Y")}});
    c.h.article(s("NOPR"), {});  // without any price: the base price is 0
    // The two base prices that the plans are measured against: 100 from January and 120 from 12
    // March.
    for (const auto& [d, amount] : {std::pair{day(2024, 1, 1), "100"}, std::pair{day(2024, 3, 12), "120"}})
        c.h.insert(s("s_pricelist"), {{s("article"), v("ROOM")}, {s("pricedate"), d}, {s("pricea"), dec(amount)}, {s("pricec"), v("EUR ")}});
    const auto plan = [&](const char* code, const char* pub, const QString& letters = {}) {
        // The letters for marked days start at position 101 of the control string, hence the 100
        // blanks. The first letter belongs to jdisa, the second to jdisb.
        c.h.insert(s("c_code"), {{s("field"), v("ratecode")}, {s("code"), v(code)}, {s("public"), v(pub)},
                                 {s("control"), QString(100, u' ') + letters}});
    };
    plan("NR", "Y");
    plan("WK", "Y");
    plan("MD", "Y", s("GH"));
    plan("MD2", "Y", s("Z"));
    plan("BAR_01", "Y");
    plan("HID", "N");
    const auto entry = [&](const char* plan_code, const char* article, date from, const fixtures::row& values) {
        fixtures::row r{{s("guest"), s("X$") + s(plan_code)}, {s("orgc"), v("001")}, {s("firmc"), v("001")},
                        {s("article"), v(article)}, {s("pricedate"), from}};
        r.insert(r.end(), values.begin(), values.end());
        c.h.insert(s("s_guest_p"), r);
    };
    // A plan sends its difference from the base price in cents: 10 % of 100 is -1000, and of 120,
    // from 12 March, -1200. Yesterday, the 9th, would give -1000 again, and a repeated difference
    // is not written.
    entry("NR", "ROOM", day(2024, 1, 1), {{s("jdiscount"), dec("10")}});                         // 10 % off
    // Mode "V" takes the amount off the price, while mode "P" on the next line sets the price
    // itself. The digit in jdis6 is the weekday, with Monday as 1. The 9th and the 16th are
    // Saturdays, and each day after one goes back to 0.
    entry("WK", "ROOM", day(2024, 3, 1), {{s("jdis6"), dec("20")}, {s("guestpr"), v("V")}});     // Saturdays 20 off
    // A fixed price of 50 means -5000 on the 11th against 100, and -7000 on the 12th against 120.
    // On the 13th, the first unmarked day, the difference is 0 again.
    entry("MD", "ROOM", day(2024, 3, 1), {{s("jdisb"), dec("50")}, {s("guestpr"), v("P")}});     // marked "H": 50
    entry("MD2", "ROOM", day(2024, 3, 1), {{s("jdisa"), dec("10")}, {s("guestpr"), v("P")}});    // no day of type "Z"
    entry("WK", "NOPR", day(2024, 3, 1), {{s("jdis1"), dec("5")}, {s("guestpr"), v("V")}});     // Mondays 5 off nothing
    entry("BAR_01", "ROOM", day(2024, 1, 1), {{s("guestpr"), v("P")}});                          // every pass, nothing set
    entry("HID", "ROOM", day(2024, 1, 1), {{s("jdiscount"), dec("5")}});                         // not published
    entry("NR", "GONE", day(2024, 1, 1), {{s("jdiscount"), dec("5")}});                          // article disabled
    c.h.insert(s("s_days"), {{s("dday"), day(2024, 3, 11)}, {s("ddayto"), day(2024, 3, 12)}, {s("daytype"), v("H")}});
    c.h.insert(s("s_days"), {{s("dday"), day(2024, 3, 14)}, {s("daytype"), v("X")}});  // not a type of the plan

    c.ok();
    QCOMPARE(engines::sync::internet_one_upload_prices(c.run), 1);
    const QString body = QString::fromUtf8(c.f.requests().at(0).body);
    // The login takes up the first three fields of the body, numbers 0 to 2, so the prices are
    // field 3.
    const QString prices = body.section(u'&', 3, 3);
    QCOMPARE(prices, s("prices=ROOM!2024010110000;ROOM!2024031212000;"
                       "NOPR@WK!202403010;NOPR@WK!20240311-500;NOPR@WK!202403120;"
                       // BAR_01 with mode "P" and nothing set: the weekday pass writes 0 over the plain pass's -100
                       "ROOM@BAR_01!202401010;"
                       // marked days of type "H" (the plan's second letter) at 50, up to the day after the last
                       "ROOM@MD!202403010;ROOM@MD!20240311-5000;ROOM@MD!20240312-7000;ROOM@MD!202403130;"
                       // letters that match no marked day: up to maxdate, never a difference
                       "ROOM@MD2!202403010;"
                       // 10 % off: yesterday, the entry's own day and the price days from today
                       "ROOM@NR!20240101-1000;ROOM@NR!20240312-1200;"
                       // 20 off on Saturdays from yesterday to maxdate, the entry's own day outside it
                       "ROOM@WK!202403010;ROOM@WK!20240309-2000;ROOM@WK!202403100;ROOM@WK!20240316-2000"));
}

void test_uploads::units()
{
    set_clock(2024, 5, 20, 12);
    channel_house c;
    c.h.room(s("101"), 2);
    // The period is four days long, which gives one letter per day: "YY" for the 1st and 2nd, "N"
    // for the booked 3rd and "X" for the locked 4th.
    c.h.date_default(s("uadate1"), day(2024, 6, 1));
    c.h.date_default(s("uadate2"), day(2024, 6, 4));
    c.h.insert(s("s_unit"), {{s("unitid"), v("U1")}, {s("name1"), v(" Garden ")}, {s("gmin"), dec("2")}, {s("gmax"), dec("8")},
                             {s("lmax"), dec("14")}, {s("rooms"), xbase::value::memo(s("#101      #\r\n"))}});
    // Has no rooms, so it appears among the units but not in the quota field, and its unset
    // numbers go out as 0. In its texts "!" becomes ".", and the carriage return, the line feed
    // and "%" each become a blank.
    c.h.insert(s("s_unit"), {{s("unitid"), v("U2")}, {s("name1"), v("Sea!view;&")},
                             {s("descript1"), xbase::value::memo(s("Big; bright\r\n100% quiet"))}});
    c.h.insert(s("s_unit"), {{s("unitid"), v("U3")}, {s("name1"), v("Old")}, {s("delete"), v("Y")}});
    // booked on the 3rd, locked on the 4th
    house_fixture::stay st;
    st.ident = s("R1");
    st.beds = 2;
    c.h.days(st, day(2024, 6, 3), 1);
    c.h.booking(s("R1"), 1, s("101"));
    c.h.unit_day(s("U1"), day(2024, 6, 4), true);

    c.ok();
    QCOMPARE(engines::sync::internet_one_upload_units(c.run), 1);
    QCOMPARE(c.last_request(), channel_house::request("/units.php", login + "&quota=U1!20240601!YYNX"
                                                                            "&units=U1!Garden! !2!8!14;U2!Sea.view,X!Big, bright  100  quiet!0!0!0"));
    QVERIFY(c.run.errors.empty());
    c.no_secret_shown();

    // no units: both fields empty; a refusal is reported
    channel_house none;
    // The closing tag is left out on purpose: the number has to be read without it.
    none.script({.body = "<ERROR>7"});
    QCOMPARE(engines::sync::internet_one_upload_units(none.run), -1);
    QCOMPARE(none.last_request(), channel_house::request("/units.php", login + "&quota=&units="));
    QCOMPARE(none.run.errors.at(0).number, 7);
}

void test_uploads::extras()
{
    // today 2 June 2024 (a Sunday): the period runs from yesterday to the "actdays" default
    set_clock(2024, 6, 2, 12);
    channel_house c;
    // Gives a period of three days, 1 to 3 June, so each activity sends three numbers.
    c.h.date_default(s("actdays"), day(2024, 6, 3));
    const auto activity = [&](const char* article, const char* most, const fixtures::row& more = {}) {
        fixtures::row r{{s("activity"), v("Y")}, {s("actmax"), dec(most)}};
        r.insert(r.end(), more.begin(), more.end());
        c.h.article(s(article), r);
    };
    activity("KAYAK", "8");
    activity("TOUR", "20");
    // The letters run from Monday to Sunday. 2 June is the Sunday, hence "5,0,5".
    activity("SUNX", "5", {{s("actdow"), v("YYYYYY ")}});   // not on Sundays
    activity("FUT", "2", {{s("dfrom"), day(2024, 6, 3)}});  // valid from the 3rd
    activity("UNL", "999");                                 // unlimited: never sent
    activity("NONE", "0");
    activity("ENDED", "4", {{s("dto"), day(2024, 5, 31)}});
    c.h.article(s("PLAIN"), {{s("actmax"), dec("3")}});     // no activity
    // `org_firm` holds both codes in a row, three characters each. fromLatin1 is given a fixed
    // length, so the text must have six characters.
    const auto booked = [&](const char* org_firm, const char* article, date d, const char* number, const char* packnum) {
        c.h.insert(s("s_reser_a"), {{s("org"), QString::fromLatin1(org_firm, 3)}, {s("firm"), QString::fromLatin1(org_firm + 3, 3)},
                                    {s("ident"), v("R1")}, {s("article"), v(article)}, {s("regdate"), d},
                                    {s("number"), dec(number)}, {s("packnum"), dec(packnum)}});
    };
    // What is left is the limit less number and packnum together. KAYAK has 8 - 8 = 0 here and 8 -
    // (5 + 4) = -1 on the next day: an overbooked day is sent as negative, not cut off at 0.
    booked("001001", "KAYAK", day(2024, 6, 2), "8", "0");
    booked("001001", "KAYAK", day(2024, 6, 3), "5", "4");  // overbooked
    booked("001001", "TOUR", day(2024, 6, 2), "1", "2");
    // If bookings of other houses counted, TOUR would have 11 left on the 1st instead of 20.
    booked("002001", "TOUR", day(2024, 6, 1), "9", "0");   // another house
    booked("001001", "TOUR", day(2024, 6, 4), "9", "0");   // after the period

    c.ok();
    QCOMPARE(engines::sync::internet_one_upload_extras(c.run), 1);
    QCOMPARE(c.last_request(), channel_house::request("/extras.php", login + "&extraquota=FUT!20240601!0,0,2;KAYAK!20240601!8,0,-1;"
                                                                             "SUNX!20240601!5,0,5;TOUR!20240601!20,17,20"));
    QCOMPARE(c.stored_stamp("s_internet", "lastadate"), at(2024, 6, 2, 12));
    c.no_secret_shown();

    // the period's end without "actdays"
    QCOMPARE(engines::sync::extras_period_end(day(2024, 6, 30), {}), day(2025, 12, 31));
    QCOMPARE(engines::sync::extras_period_end(day(2024, 7, 1), {}), day(2026, 12, 31));
    QCOMPARE(engines::sync::extras_period_end(day(2024, 7, 1), day(2024, 8, 1)), day(2024, 8, 1));

    // a house without limited activities sends nothing
    channel_house none;
    // Nothing to send counts as success, but the stamp stays empty too, because no server accepted
    // anything.
    QCOMPARE(engines::sync::internet_one_upload_extras(none.run), 1);
    QVERIFY(none.f.requests().empty());
    QVERIFY(none.stored_stamp("s_internet", "lastadate").empty());

    for (const answer_case& a : failing_answers(in_error::bad_answer)) {
        channel_house d;
        d.h.article(s("KAYAK"), {{s("activity"), v("Y")}, {s("actmax"), dec("8")}});
        d.h.date_default(s("actdays"), day(2024, 6, 3));
        d.script(a.reply);
        QVERIFY2(engines::sync::internet_one_upload_extras(d.run) == -1, a.name);
        QVERIFY2(d.run.errors.size() == 1 && d.run.errors[0].number == a.number, a.name);
        QVERIFY2(d.stored_stamp("s_internet", "lastadate").empty(), a.name);
    }
    // accepted, but the store refuses the connection's stamp: 711 in the store's words, the
    // stamp as it was, so the next run sends again
    {
        channel_house d;
        d.h.article(s("KAYAK"), {{s("activity"), v("Y")}, {s("actmax"), dec("8")}});
        d.h.date_default(s("actdays"), day(2024, 6, 3));
        d.ok();
        // Set up only after the connection and the article are stored. The condition "1 = 1" holds
        // for every row, so any update of s_internet is refused until the refusal is lifted.
        d.h.refuse(s("s_internet"), s("UPDATE"), s("1 = 1"));
        QCOMPARE(engines::sync::internet_one_upload_extras(d.run), -1);
        d.h.lift_refusal(s("s_internet"));
        QCOMPARE(d.run.errors.size(), size_t(1));
        QCOMPARE(d.run.errors[0].default_number, in_error::bad_update);
        QVERIFY2(d.run.errors[0].p1.startsWith(s(": ")) && d.run.errors[0].p1.contains(s("refused")), qPrintable(d.run.errors[0].p1));
        QVERIFY(d.stored_stamp("s_internet", "lastadate").empty());
        // The refused stamp must not stay behind in the buffered row, where a later save of the
        // same connection would write it after all.
        QVERIFY(!d.run.stored_connection().has_pending());
    }
}

void test_uploads::refused_values_send_nothing()
{
    // a connection value that would change the fields the server reads, and an article code
    // that cannot travel unencoded: refused, nothing sent
    struct refusal {
        const char* name;
        fixtures::row connection;
        const char* article;
        const char* key;
    };
    const refusal cases[] = {
        {"house", {{s("in_house"), v("H1&count=0")}}, "ROOM", "house"},
        {"user", {{s("in_user"), v("a\nb")}}, "ROOM", "user"},
        {"article code", {}, "R%41", "prices"},
    };
    for (const refusal& r : cases) {
        channel_house c({}, r.connection);
        c.h.article(s(r.article), {});
        c.h.insert(s("s_pricelist"), {{s("article"), v(r.article)}, {s("pricedate"), day(2024, 1, 1)}, {s("pricea"), dec("1")}});
        QVERIFY2(engines::sync::internet_one_upload_prices(c.run) == -1, r.name);
        QVERIFY2(c.f.requests().empty(), r.name);
        QCOMPARE(c.run.errors.at(0).default_number, in_error::unsafe_field);
        QCOMPARE(c.run.errors.at(0).p2, s(r.key));
    }
}

void test_uploads::repeated_download_in_the_cycle()
{
    // An allotment upload that sent makes the run download the block again; the repeat
    // brought no booking, so no further sequence follows.
    house_fixture h;
    h.house();
    fake_channel f;
    net::endpoint_map::set(s("booking.test"), 80, {f.port(), {}});
    QString problem;
    // The real run reads the password from the connection row, where it is kept sealed. The
    // expected body below shows that the upload gets it back in the clear.
    const std::optional<QString> sealed =
        engines::prices::channel_credentials::seal(h.root(), s("WEB1"), s("in_passwd"), QByteArray("pa\xc3\xa9ss"), problem);
    QVERIFY(sealed);
    // Only the paths for bookings and allotments are filled in, and a single request is expected
    // in the whole run.
    h.insert(s("s_internet"), {{s("id"), v("WEB1")},          {s("is_enabled"), true},      {s("in_server"), v("booking.test")},
                               {s("in_house"), v("H1")},      {s("in_stype"), v("A")},      {s("in_user"), v("hostel")},
                               {s("in_passwd"), xbase::value::memo(*sealed)}, {s("reg"), v("A1")},
                               {s("in_path"), v("/bookings.php")}, {s("in_path_ex"), v("/quota.php")},
                               {s("in_count"), dec("1")}});
    h.allotment(s("Q1"), s("A1"), {});
    allotment_days(h, s("Q1"), {{day(2024, 3, 20), {2, 1}}}, at(2024, 3, 9, 10));
    engines::sync::register_operations();
    int downloads = 0;
    // Registered after register_operations(), so that this counter is what the run finds under the
    // name. It answers 0, for no bookings, and never touches the network.
    engines::sync::channel_table::add(s("internet_one_download_nelv"), [&](engines::sync::run_context&) {
        ++downloads;
        return 0;
    });
    f.script({.body = "<answer>OK</answer>"});
    net::http_client client;
    client.set_timeouts(2000, 2000);
    engines::sync::sync_run::options o;
    o.root = h.root();
    o.autorun = true;
    o.user = s("*KOVAUTO");
    o.log_file = h.root() + s("/kovautoerror.txt");
    o.http = &client;
    o.walk = [](const QString&, const QString&) {};
    {
        engines::sync::sync_run run(h.session(), h.config(s("m_internet")), o);
        QCOMPARE(run.internet_do_all(), 1);
    }
    // The table is process-wide and the entry refers to the local `downloads`, so it has to go
    // before this function returns.
    engines::sync::channel_table::remove(s("internet_one_download_nelv"));
    // One download from the ordinary sequence and one repeat. The repeat must not cause another
    // upload either, as the single request below shows.
    QCOMPARE(downloads, 2);
    QCOMPARE(f.requests().size(), size_t(1));
    QCOMPARE(f.requests()[0].body, login + "&quota=D20240320;2,1");
    datetime stamp;
    h.session().read_cells(s("SELECT lastupdate FROM s_quota"), {}, [&](const db::session::cells& r) {
        stamp = r.datetime(0);
        return false;
    });
    QCOMPARE(stamp, at(2024, 3, 10, 12));
}

// Creates the application object that the timer and the loopback connections need. The .moc file
// is included below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(test_uploads)
#include "test_uploads.moc"
