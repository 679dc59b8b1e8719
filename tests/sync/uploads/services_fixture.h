// A house with connection WEB1 of the own server towards a loopback fake of the channel, for
// the block's services (meeting rooms, web check-in, review requests).
#pragma once

#include <QtTest>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "fixtures/fake_channel.h"
#include "fixtures/house_fixture.h"
#include "fixtures/recording_run.h"
#include "platform/db/session.h"
#include "platform/net/endpoint_map.h"
#include "platform/net/http_client.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "engines/sync/run_errors.h"

namespace services {

using fixtures::fake_channel;
using xbase::date;
using xbase::datetime;

inline QString s(const char* t) { return QString::fromUtf8(t); }
inline xbase::value v(const char* t) { return xbase::value(QString::fromUtf8(t)); }
inline xbase::value dec(const char* t) { return xbase::value(fixtures::dec(t)); }
inline date day(int y, int m, int d) { return date::from_ymd(y, m, d); }
inline datetime at(int y, int m, int d, int h, int mi = 0) { return datetime::from_parts(day(y, m, d), h, mi); }
inline void set_clock(int y, int m, int d, int h, int mi = 0) { os::clock::set(QDateTime(QDate(y, m, d), QTime(h, mi))); }

// How upload bodies to this house begin, with the blank after the stored user name gone. The
// meeting-room upload sends the password's UTF-8 bytes as they are, whereas web check-in
// percent-encodes them.
inline const QByteArray login = "user=hostel&passwd=pa\xc3\xa9ss&house=H1";

struct channel_house {
    // `run` is built on `h`, so `h` must stay declared before it.
    fixtures::house_fixture h;
    fake_channel f;
    fixtures::recording_run run;
    explicit channel_house(const fixtures::row& more = {}) : run(h, QStringLiteral("nelv"))
    {
        h.house();
        // The blanks around server, user and paths are deliberate: the expected requests contain
        // the trimmed values.
        fixtures::row r{{s("in_server"), v(" booking.test ")}, {s("in_stype"), v("A")}, {s("in_user"), v("hostel ")},
                        {s("in_passwd"), v("pa\xc3\xa9ss")},    {s("in_house"), v("H1")}, {s("reg"), v("A1")},
                        {s("in_path_mr"), v(" /croom.php ")},   {s("in_path_wr"), v("/checkin.php")}};
        for (const auto& m : more) {
            // A field given in `more` replaces the usual one, as in_server does; an unknown one,
            // such as ruser02, is added to the row.
            auto it = std::find_if(r.begin(), r.end(), [&](const auto& x) { return x.first == m.first; });
            if (it != r.end())
                it->second = m.second;
            else
                r.push_back(m);
        }
        run.connect(s("WEB1"), r);
        // Short limits keep the silent answers from holding up the tests.
        run.http().set_timeouts(2000, 700);
        // Requests go to the fake's port while their Host header still says booking.test.
        net::endpoint_map::set(s("booking.test"), 80, {f.port(), {}});
    }
    void script(fake_channel::reply r) { f.script(std::move(r)); }
    void ok() { script({.body = "<answer>OK</answer>"}); }
    static QByteArray request(const char* path, const QByteArray& body)
    {
        return "POST " + QByteArray(path) + " HTTP/1.1\r\nHost: booking.test\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + body;
    }
    QByteArray last_request() const { return f.requests().empty() ? QByteArray() : f.requests().back().bytes; }
    // MAX yields a row even when no stamp was written; the result is then empty, which the callers
    // test for.
    datetime stored_stamp(const char* field)
    {
        datetime out;
        h.session().read_cells(s("SELECT MAX(") + s(field) + s(") FROM s_internet"), {}, [&](const db::session::cells& c) {
            out = c.datetime(0);
            return false;
        });
        return out;
    }
    bool no_secret_shown() const { return !run.everything_shown().contains(s("pa\xc3\xa9ss")); }
};

// The answers an upload tells apart: refused by the server, failing, empty, silent.
struct answer_case {
    // `name` labels a failed check; `number` and `default_number` are what the run's one error
    // must carry.
    const char* name;
    fake_channel::reply reply;
    int number, default_number;
};
// Services differ in the default for a refusal, so the caller passes it: meeting rooms expect
// invalid_access, web check-in query_failed. The number itself comes from the answer, 42 from the
// ERROR tag or 503 from the HTTP status.
inline std::vector<answer_case> failing_answers(int error_tag_default)
{
    namespace in_error = engines::sync::in_error;
    return {{"refused", {.body = "<answer><ERROR>42</ERROR></answer>"}, 42, error_tag_default},
            {"status 503", {.status = 503, .body = "busy"}, 503, in_error::query_failed},
            {"empty body", {.body = ""}, 0, in_error::bad_answer},
            {"silent", {.silent = true}, in_error::no_answer, in_error::query_failed}};
}

}  // namespace services
