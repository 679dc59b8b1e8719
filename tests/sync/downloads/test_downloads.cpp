// The channel downloads against loopback fakes of the channels: each request byte for byte,
// the answers whole, split, merged, silent, refused and over wrong certificates; the booking
// scanner's rules; the value conversions.
#include <QtTest>

// replies are written with designated initializers, naming only what differs
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "fixtures/fake_channel.h"
#include "fixtures/house_fixture.h"
#include "fixtures/recording_run.h"
#include "framework/device_secrets.h"
#include "framework/general_settings.h"
#include "platform/db/cursor.h"
#include "platform/net/endpoint_map.h"
#include "platform/net/http_client.h"
#include "platform/xbase/date.h"
#include "engines/sync/answer_readers.h"
#include "engines/sync/channel_values.h"
#include "engines/sync/hoe_download.h"
#include "engines/sync/http_settings.h"
#include "engines/sync/howo_download.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/nelv_download.h"
#include "engines/sync/scan_bookings.h"
#include "engines/sync/server_login.h"

using engines::sync::channel_values;
using fixtures::fake_channel;
using fixtures::house_fixture;
using fixtures::recording_run;
namespace in_error = engines::sync::in_error;

namespace {

// Literals are read as UTF-8, so é is written \xc3\xa9 here; expected request bytes are plain byte
// literals instead, where the same letter is the single ISO-8859-1 byte \xe9.
QString s(const char* t) { return QString::fromUtf8(t); }
xbase::value v(const char* t) { return xbase::value(QString::fromUtf8(t)); }

// Entries of one imported booking as "key=value" lines.
QStringList lines_of(const std::vector<engines::sync::booking_record::entry>& e)
{
    QStringList out;
    // A nested element shows as a START and a STOP line, so the list also fixes where each group
    // opens and closes.
    for (const auto& x : e)
        out << x.key + u'=' + x.value.toString();
    return out;
}

// A house with the status texts, an own-server connection "WEB1" towards `port` on loopback
// and its run.
struct own_server {
    // The house must stay declared before the run: members are built in this order, and the run is
    // built from the house.
    house_fixture h;
    recording_run run{h};
    explicit own_server(int port, const fixtures::row& more = {}, const QString& server = QStringLiteral("127.0.0.1"))
    {
        fixtures::row r{{s("in_server"), xbase::value(server)}, {s("in_path"), v("/bookings.php")},
                        {s("in_user"), v("hostel")},           {s("in_passwd"), v("pa\xc3\xa9ss")},
                        {s("in_house"), v("H1")},              {s("in_type"), v("T2")},
                        {s("in_count"), xbase::value(xbase::decimal(0))}};
        // A field given by the test replaces the default of the same name or is added, so no name
        // stands twice. With {in_user, is_reser}, in_user is overwritten in place and is_reser is
        // appended.
        for (const auto& f : more) {
            auto it = std::find_if(r.begin(), r.end(), [&](const auto& x) { return x.first == f.first; });
            if (it != r.end())
                it->second = f.second;
            else
                r.push_back(f);
        }
        run.connect(s("WEB1"), r);
        // Both names lead to the fake's port, without a certificate authority file. The map is
        // shared by the whole process, so building a second own_server sends both names to its
        // port from then on.
        net::endpoint_map::set(s("booking.test"), 80, {port, {}});
        net::endpoint_map::set(s("127.0.0.1"), 80, {port, {}});
    }
};

// Holds the awkward inputs in one answer: a raw ISO-8859-1 byte (\xfc), blanks and a tab around a
// name, entities in two places, a repeated group, an empty pending element and a second booking
// with a single field.
const QByteArray two_bookings =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<answer><bookings>\n"
    " <booking>\n  <regnr>7</regnr>\n  <lastname> \t M\xfcller &amp; Co </lastname>\n  <article>\n   <art>BED</art>\n  </article>\n"
    "  <article>\n   <art>&lt;B&gt;</art>\n  </article>\n  <pending></pending>\n </booking>\n"
    " <booking><regnr>8</regnr></booking>\n</bookings></answer>";

}  // namespace

// Each test stands for itself: it builds its own house and run, then calls the engines directly or
// through a fake channel. What outlives a test is process-wide state, the endpoint map and the
// installed answer readers.
class test_downloads : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, so a port mapped by one test cannot lead the
    // next one to a fake that is gone.
    void init() { net::endpoint_map::clear(); }
    void conversions();
    void scanner_rules();
    void own_server_request_and_answer();
    void answers_split_merged_and_failing();
    void refused_values_send_nothing();
    void tls_certificates();
    void booking_kinds_two_and_three();
    void partner_engine();
    void hostelworld();
    void client_connections_and_limits();
    void server_login_sealed();
    void secure_by_default();
    void settings_and_proxy();
    void simulator_program();
};

void test_downloads::conversions()
{
    struct date_case {
        xbase::value in;
        xbase::date out;
    };
    // A text of digits alone counts seconds from 1970-01-01: 86400 is exactly one day, hence 2
    // January. Input that gives no day yields the empty date, not an error, and a value that is a
    // date already passes through unchanged.
    const date_case dates[] = {
        {v("86400"), xbase::date::from_ymd(1970, 1, 2)},
        {v("2024-02-29"), xbase::date::from_ymd(2024, 2, 29)},
        {v("2023-02-29"), {}},              // no such day
        {v("2024-13-01"), {}},
        {v("no digits"), {}},
        {v(""), {}},
        {v("86400 "), {}},                  // cutting the blank leaves the number as it was
        {xbase::value(false), {}},          // a missing key
        {xbase::value(xbase::date::from_ymd(2030, 6, 10)), xbase::date::from_ymd(2030, 6, 10)},
    };
    for (const date_case& c : dates)
        QCOMPARE(channel_values::in_date2date(c.in).as_date(), c.out);
    // 1700000000 is 2023-11-14 22:13:20 UTC: the time of day is dropped and the day is the UTC
    // one.
    QCOMPARE(channel_values::in_date2date(QVariant(s("1700000000"))).as_date(), xbase::date::from_ymd(2023, 11, 14));

    struct val_case {
        const char* in;
        QChar point;
        const char* out;
    };
    // Reading stops at the first character that cannot continue the number. "1,5.0" with a comma
    // as point gives 1.5, because the second point ends it; with a full stop as point the comma
    // already ends it at 1. An exponent is not read, so "1e5" is 1, and a text without digits is
    // 0.
    const val_case vals[] = {{"12.50", u',', "12.5"}, {"12.50", u'.', "12.5"}, {"1,5.0", u'.', "1"},
                             {"1,5.0", u',', "1.5"},  {" -3.25x", u'.', "-3.25"}, {"abc", u'.', "0"},
                             {"1e5", u'.', "1"}};
    // This pass names the input text when a conversion is wrong; a failed check leaves the test
    // function at once.
    for (const val_case& c : vals)
        QVERIFY2(channel_values::in_val(s(c.in), c.point) == fixtures::dec(c.out), c.in);
    for (const val_case& c : vals)
        QCOMPARE(channel_values::in_val(s(c.in), c.point), fixtures::dec(c.out));

    struct currency_case {
        const char* installation;
        const char* in;
        const char* out;
    };
    // Both texts are compared exactly, including case and padding: "usd" and "USD " come back
    // unchanged while "USD" becomes the four-character "$   ". The installation's currency counts
    // in its padded form too: "EUR " leaves USD alone, but "EUR" without the blank does not.
    const currency_case currencies[] = {{"HUF ", "USD", "$   "}, {"HUF ", "usd", "usd"}, {"HUF ", "USD ", "USD "},
                                        {"HUF ", "DEM", "DM"},   {"HUF ", "DM", "DM"},   {"HUF ", "EUR", "EURO"},
                                        {"HUF ", "EURO", "EURO"}, {"HUF ", "CHF", "CHF"}, {"EUR ", "USD", "USD"},
                                        {"EEK ", "DEM", "DEM"},  {"EUR", "USD", "$   "}};
    for (const currency_case& c : currencies)
        QCOMPARE(channel_values::in_currency2currency(s(c.in), s(c.installation)), s(c.out));
}

void test_downloads::scanner_rules()
{
    // Port 1 is never contacted: the scanner gets its text directly, and the object only supplies
    // a house with a connection row.
    own_server o(1);
    recording_run& run = o.run;
    run.status(s("WEB1: started"));
    QString answer = QString::fromLatin1(two_bookings);
    // The scan is started at the list's own tag, past the XML declaration and the enclosing answer
    // element.
    QCOMPARE(engines::sync::scan_bookings(run, answer, {}, answer.indexOf(s("<bookings>"))), 2);
    // the record reads the answer in place and holds it: the caller's text changed after the
    // scan leaves the last booking as it was read
    answer.fill(u'x');
    QCOMPARE(run.booking().text(s("regnr")), s("8"));
    QCOMPARE(run.imported.size(), size_t(2));
    // Leading blanks and the tab are dropped but the trailing blank stays. &lt; and &gt; are
    // decoded while &amp; is left as written. The booking's end and the empty pending element
    // leave no entry, unlike the end of an article.
    QCOMPARE(lines_of(run.imported[0]), QStringList({s("booking=START"), s("regnr=7"), s("lastname=M\xc3\xbcller &amp; Co "),
                                                    s("article=START"), s("art=BED"), s("article=STOP"), s("article=START"),
                                                    s("art=<B>"), s("article=STOP")}));
    QCOMPARE(lines_of(run.imported[1]), QStringList({s("booking=START"), s("regnr=8")}));
    {
        // texts kept past the scan are texts of their own: each ends as any text ends, and
        // one changed leaves the others as read
        QString number = run.imported[0][1].value.toString(), name = run.imported[0][2].value.toString();
        // Both sources of the texts are emptied first, so the checks below can only pass if the
        // two strings hold their own characters.
        run.imported.clear();
        run.booking().clear();
        // QString promises a zero after its last character when read through utf16(); a string
        // that merely pointed into the answer would show the answer's next character here.
        QCOMPARE(number.utf16()[number.size()], ushort(0));
        number += s("00");
        QCOMPARE(name, s("M\xc3\xbcller &amp; Co "));
        // Cuts the four characters " Co " from the end; number, already grown to "700", must not
        // be touched by it.
        name.chop(4);
        QCOMPARE(number, s("700"));
        QCOMPARE(name, s("M\xc3\xbcller &amp;"));
    }
    QCOMPARE(run.last_status(), s("WEB1: bookings downloaded: 2"));
    QCOMPARE(run.held_uploads, std::set<QString>({s("001001")}));  // an empty pending element marks the house
    QVERIFY(run.errors.empty());

    // what the scanner cannot read is "bad data"; the bookings before it stay handed on
    struct bad_case {
        const char* list;
        int imported;
    };
    // In order: an attribute on a booking, a self-closing element, an end tag that does not match,
    // a list that breaks off, and ten nested levels. Only the broken-off list has a complete
    // booking before the fault, so one import is expected there and none elsewhere.
    const bad_case bad[] = {
        {"<bookings><booking id=\"1\"><a>x</a></booking></bookings>", 0},
        {"<bookings><booking><a/><b>x</b></booking></bookings>", 0},
        {"<bookings><booking><a>x</b></booking></bookings>", 0},
        {"<bookings><booking><a>1</a></booking><booking><a>2</a>", 1},
        {"<bookings><a><b><c><d><e><f><g><h><i><j>x</j></i></h></g></f></e></d></c></b></a></bookings>", 0},
    };
    for (const bad_case& c : bad) {
        // A run of its own for each case, on the shared house, keeps imports and errors from
        // adding up across cases.
        recording_run r(o.h);
        r.stand_on(s("WEB1"));
        QCOMPARE(engines::sync::scan_bookings(r, QString::fromLatin1(c.list)), -1);
        QCOMPARE(int(r.imported.size()), c.imported);
        QCOMPARE(r.errors.size(), size_t(1));
        QCOMPARE(r.errors[0].default_number, in_error::bad_data);
    }
    // an element's name keys its entry as the record keys any: "rtype2_1" is "rtype2,1"
    recording_run keys(o.h);
    keys.stand_on(s("WEB1"));
    QCOMPARE(engines::sync::scan_bookings(keys, s("<bookings><booking><rtype2_1>3</rtype2_1></booking></bookings>")), 1);
    QCOMPARE(lines_of(keys.imported[0]), QStringList({s("booking=START"), s("rtype2,1=3")}));
    // The entry is stored under "rtype2,1", yet asking with the underscore finds it too: the same
    // key rule applies when reading.
    QCOMPARE(keys.booking().text(s("rtype2_1")), s("3"));
    // nine levels under the list are read
    recording_run deep(o.h);
    deep.stand_on(s("WEB1"));
    // The levels b to j make nine, one fewer than the refused list above. None of them is a
    // booking, so the scan succeeds with 0.
    QCOMPARE(engines::sync::scan_bookings(deep, s("<bookings><b><c><d><e><f><g><h><i><j>x</j></i></h></g></f></e></d></c></b></bookings>")), 0);
    // an import that fails ends the scan at that booking
    recording_run failing(o.h);
    failing.stand_on(s("WEB1"));
    // The second import reports failure. The scan must then return -1 without handing on the third
    // booking, which the count of two calls proves.
    failing.import_result = [](int n) { return n == 2 ? -1 : 1; };
    QCOMPARE(engines::sync::scan_bookings(failing, s("<bookings><booking><a>1</a></booking><booking><a>2</a></booking>"
                                                 "<booking><a>3</a></booking></bookings>")),
             -1);
    QCOMPARE(failing.import_calls, 2);
}

void test_downloads::own_server_request_and_answer()
{
    fake_channel f;
    f.script({.body = two_bookings});
    // The blanks around the host and after the user name must be gone from the request, and the ô
    // must go out as one byte.
    own_server o(f.port(), {{s("in_server"), v(" booking.test ")}, {s("in_user"), v("h\xc3\xb4tel ")}, {s("is_reser"), v("0")}});
    o.h.code(s("is_reser"), s("0"), s("                CD"));
    QString problem;
    // The login of the web server itself lies sealed under two codes, "0" for the user and "1" for
    // the password. It is separate from in_user and in_passwd, which travel in the form body.
    o.h.code(s("in_gnorf"), s("0"), *engines::sync::server_login::seal(o.h.root(), s("0"), s("srv-login"), problem));
    o.h.code(s("in_gnorf"), s("1"), *engines::sync::server_login::seal(o.h.root(), s("1"), s("srv-s3cret"), problem));
    recording_run& run = o.run;
    // Must follow the two code rows above: this call opens the sealed login and gives it to the
    // run's HTTP client.
    engines::sync::control_init_nelv(run);
    run.status(s("WEB1: download"));
    QCOMPARE(engines::sync::internet_one_download_nelv(run), 2);
    QCOMPARE(f.requests().size(), size_t(1));
    // The values go out as they are, without percent coding. In ISO-8859-1 the body is 48 bytes
    // long; in UTF-8 ô and é would make it 50, so the Content-Length below also proves that the
    // text was converted before it was measured.
    const QByteArray body = "user=h\xf4tel&passwd=pa\xe9ss&count=0&house=H1&type=T2";
    // The whole request is compared as one text, so the order of the headers and their exact
    // spelling are part of what is fixed here.
    QCOMPARE(f.requests()[0].bytes, "POST /bookings.php HTTP/1.1\r\nHost: booking.test\r\n"
                                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                        QByteArray::number(body.size()) + "\r\nAuthorization: Basic " +
                                        QByteArray("srv-login:srv-s3cret").toBase64() +
                                        "\r\nConnection: keep-alive\r\n\r\n" + body);
    QCOMPARE(run.hand_over_members().modifyregcode, s("CD"));
    QCOMPARE(run.last_status(), s("WEB1: bookings downloaded: 2"));
    QCOMPARE(run.imported[0][2].value.toString(), s("M\xc3\xbcller &amp; Co "));  // decoded from ISO-8859-1
    // plain HTTP towards a host off loopback: sent, and a warning says so
    QCOMPARE(run.warnings.size(), size_t(1));
    QVERIFY(run.warnings[0].startsWith(s("WEB1: The connection to booking.test:80 is not encrypted")));
    QVERIFY(run.errors.empty());
    // Looks through everything the run showed: neither password nor the server's user name may
    // turn up in a status, warning or error.
    for (const char* secret : {"pa\xc3\xa9ss", "srv-s3cret", "srv-login"})
        QVERIFY(!run.everything_shown().contains(s(secret)));

    // the stored next number is sent; a kind without a code row clears the modification type;
    // kind "1" ends on the web shop's line; an empty list gives 0
    run.stored_connection().replace(s("in_count"), xbase::value(xbase::decimal(42)));
    run.stored_connection().replace(s("is_reser"), v("1"));
    run.connection().replace(s("is_reser"), v("1"));
    f.script({.body = "<bookings>\n</bookings>", .content_type = "text/xml; charset=utf-8"});
    QCOMPARE(engines::sync::internet_one_download_nelv(run), 0);
    QVERIFY(f.requests()[1].body.contains("&count=42&"));
    QCOMPARE(run.hand_over_members().modifyregcode, QString());
    QCOMPARE(run.last_status(), s("WEB1: Web shop entries transferred: 0"));
    QCOMPARE(run.warnings.size(), size_t(1));   // the plain line is said once for the connection
}

void test_downloads::answers_split_merged_and_failing()
{
    fake_channel f;
    own_server o(f.port());
    recording_run& run = o.run;
    // split into single bytes at first, then in odd pieces; the head and body in one write;
    // and after a pause shorter than the read time
    const std::vector<std::vector<int>> splits = {std::vector<int>(40, 1), {3, 70, 1, 200, 5}, {}, {}};
    for (const auto& pieces : splits) {
        // The last entry is recognised by its address, because its value equals the one before it.
        // The loop therefore has to bind by reference: with a copy the addresses would never match
        // and the 400 ms pause would never be used.
        f.script({.body = two_bookings, .delay_ms = &pieces == &splits.back() ? 400 : 0, .pieces = pieces, .gap_ms = 2});
        // Imports add up over downloads; without clearing, imported[1] would still be the booking
        // of the first answer.
        run.imported.clear();
        QCOMPARE(engines::sync::internet_one_download_nelv(run), 2);
        QCOMPARE(lines_of(run.imported[1]), QStringList({s("booking=START"), s("regnr=8")}));
    }
    QVERIFY(run.warnings.empty());  // loopback: no warning
    QVERIFY(run.errors.empty());

    struct failure {
        fake_channel::reply reply;
        int number, default_number;
    };
    // The read time drops to 300 ms only now, since the 400 ms pause of the last split answer
    // would have run into it.
    run.http().set_timeouts(2000, 300);
    // The number comes from the best source at hand: the HTTP status, the digits after <ERROR>,
    // 101 when no complete answer arrived, otherwise 0. <ERROR> counts inside a list as well as
    // without one. The last answer announces 100 bytes and delivers the 10 of "<bookings>", so it
    // breaks off and must not be scanned.
    const failure failures[] = {
        {{.status = 500, .body = "oops"}, 500, in_error::query_failed},
        {{.body = ""}, 0, in_error::no_bookings},
        {{.body = "<bookings><ERROR>17 no such house</ERROR></bookings>"}, 17, in_error::invalid_access},
        {{.body = "<ERROR>none"}, 0, in_error::invalid_access},
        {{.body = "<answer></answer>"}, 0, in_error::bad_data},
        {{.silent = true}, 101, in_error::query_failed},
        {{.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<bookings>"}, 101, in_error::query_failed},
    };
    for (const failure& c : failures) {
        f.script(c.reply);
        run.errors.clear();
        // Each case starts on a new connection, so a silent or broken-off one is not picked up
        // again by the next case.
        run.http().close_all();
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(engines::sync::internet_one_download_nelv(run), -1);
        // A silent channel ends by the 300 ms read time; the generous bound only shows that the
        // download does not hang.
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(run.errors.size(), size_t(1));
        QCOMPARE(run.errors[0].number, c.number);
        QCOMPARE(run.errors[0].default_number, c.default_number);
        // Failed queries name the host and the path as the two parameters of the message, joined
        // here to check both at once.
        if (c.default_number == in_error::query_failed)
            QCOMPARE(run.errors[0].p1 + u'|' + run.errors[0].p2, s("127.0.0.1|/bookings.php"));
    }
    // nobody listens
    net::endpoint_map::set(s("127.0.0.1"), 80, {1, {}});
    run.errors.clear();
    // A refused connection is reported with the same number 101 as an answer that does not come.
    QCOMPARE(engines::sync::internet_one_download_nelv(run), -1);
    QCOMPARE(run.errors.at(0).number, 101);
}

void test_downloads::refused_values_send_nothing()
{
    fake_channel f;
    // Because values are sent without coding, each of these characters would change the form: &
    // and = separate fields, % and + are read as codes, and line ends break the text. Such a value
    // stops the download before a connection is used.
    for (const char* user : {"a&b", "a=b", "a%41", "a+b", "a\rb", "a\nb"}) {
        own_server o(f.port(), {{s("in_user"), v(user)}});
        QCOMPARE(engines::sync::internet_one_download_nelv(o.run), -1);
        QCOMPARE(o.run.errors.at(0).default_number, in_error::unsafe_field);
        QCOMPARE(o.run.errors[0].p2, s("user"));
    }
    // Pairs the column of the connection row with the form field it fills. The error names the
    // form field, so a bad in_passwd is reported as "passwd".
    const std::pair<const char*, const char*> others[] = {{"in_passwd", "passwd"}, {"in_house", "house"}, {"in_type", "type"}};
    for (const auto& [field, key] : others) {
        own_server o(f.port(), {{s(field), v("x&count=999")}});
        QCOMPARE(engines::sync::internet_one_download_nelv(o.run), -1);
        QCOMPARE(o.run.errors.at(0).p2, s(key));
        // The message must name the field without repeating the refused value, which may be a
        // password.
        QVERIFY(!o.run.everything_shown().contains(s("999")));
    }
    // One fake serves all nine attempts, so a single count at the end covers every one of them.
    QCOMPARE(f.requests().size(), size_t(0));
}

void test_downloads::tls_certificates()
{
    QTemporaryDir dir;
    fixtures::throwaway_ca ca(dir.path());
    QVERIFY(ca.ok());
    QVERIFY(ca.server(s("good"), s("booking.test")));
    QVERIFY(ca.server(s("other"), s("other.test")));
    // The second authority also issues a certificate called "good"; a directory of its own keeps
    // its files from overwriting those of the first.
    QDir(dir.path()).mkpath(s("x"));
    fixtures::throwaway_ca foreign(dir.filePath(s("x")));
    QVERIFY(foreign.ok() && foreign.server(s("good"), s("booking.test")));

    struct tls_case {
        QString cert, key;
        bool trusted;
        bool works;
    };
    const tls_case cases[] = {
        {ca.cert(s("good")), ca.key(s("good")), true, true},
        {ca.cert(s("good")), ca.key(s("good")), false, false},            // an authority the client does not know
        {ca.cert(s("other")), ca.key(s("other")), true, false},           // issued for another host
        {foreign.cert(s("good")), foreign.key(s("good")), true, false},   // signed by another authority
    };
    for (const tls_case& c : cases) {
        fake_channel f(c.cert, c.key);
        f.script({.body = two_bookings});
        own_server o(f.port(), {{s("in_server"), v("booking.test")}, {s("in_secure"), xbase::value(true)}});
        // own_server maps port 80 only, and a secure connection looks for 443. The authority file
        // named is always the first one's, also in the case signed by the foreign authority, so
        // that case fails on the signature and not for lack of an authority.
        net::endpoint_map::set(s("booking.test"), 443, {f.port(), c.trusted ? ca.ca_file() : QString()});
        QCOMPARE(engines::sync::internet_one_download_nelv(o.run), c.works ? 2 : -1);
        if (!c.works)
            QCOMPARE(o.run.errors.at(0).number, 101);
        QVERIFY(o.run.warnings.empty());
        // The check of the certificate comes before the request: where it fails the fake receives
        // nothing, so no password has left the client.
        if (c.works)
            QVERIFY(f.requests().at(0).bytes.startsWith("POST /bookings.php HTTP/1.1\r\nHost: booking.test\r\n"));
        else
            QCOMPARE(f.requests().size(), size_t(0));
    }
}

void test_downloads::booking_kinds_two_and_three()
{
    fake_channel f;
    own_server o(f.port(), {{s("is_reser"), v("2")}});
    o.h.code(s("in_status"), s("32"), {}, s("Participants"));
    QString seen;
    // participants() gives access to one reader slot for the whole process. This reader captures a
    // local variable, so it must be replaced before the test ends.
    engines::sync::answer_readers::participants() = [&](engines::sync::run_context&, const QString& answer) {
        seen = answer;
        return 4;
    };
    f.script({.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><list note=\"UTF-8\"><p>\xc3\xa9</p></list>",
              .content_type = "text/xml; charset=utf-8"});
    o.run.status(s("x"));
    QCOMPARE(engines::sync::internet_one_download_nelv(o.run), 4);
    // The reader gets decoded text, and every "UTF-8" in it is turned into "ISO-8859-1", in the
    // note attribute as well as in the declaration.
    QCOMPARE(seen, s("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><list note=\"ISO-8859-1\"><p>\xc3\xa9</p></list>"));
    QCOMPARE(o.run.last_status(), s("WEB1: Participants: 4"));
    // a reader's failure is handed on as it is, without a status line of the download
    engines::sync::answer_readers::participants() = [](engines::sync::run_context&, const QString&) { return -1; };
    f.script({.body = "<list/>"});
    // A known status is set first, so that the check after the failed reader can tell that no line
    // was added.
    o.run.status(s("WEB1: started"));
    QCOMPARE(engines::sync::internet_one_download_nelv(o.run), -1);
    QCOMPARE(o.run.last_status(), s("WEB1: started"));
    // Leaves a reader that captures nothing and finds 0 entries, for whatever runs later in this
    // process.
    engines::sync::answer_readers::participants() = [](engines::sync::run_context&, const QString&) { return 0; };

    // kind "3" without its own text, and its reader not built: 0 entries
    own_server keys(f.port(), {{s("is_reser"), v("3")}});
    f.script({.body = "<keys/>"});
    keys.run.status(s("x"));
    QCOMPARE(engines::sync::internet_one_download_nelv(keys.run), 0);
    QCOMPARE(keys.run.last_status(), s("WEB1: Door key entries transferred: 0"));
}

void test_downloads::partner_engine()
{
    fake_channel f;
    own_server o(f.port());
    recording_run& run = o.run;
    // A login and a modification type left from an earlier connection are planted here. Neither
    // may reach this engine's request or import, as the missing header and the empty code show
    // below.
    run.http().set_login(s("left"), s("over"));
    run.hand_over_members().modifyregcode = s("CD");
    engines::sync::control_init_hoe(run);
    f.script({.body = "<bookings><booking><count> 12 </count><currency> eur </currency><booking_no>B-1</booking_no>"
                      "<first_name>Ann</first_name><last_name>Lee &lt;2&gt;</last_name><country>AT</country><guests>2</guests>"
                      "<uarr>2030-06-10</uarr><udep>2030-06-12</udep><pending>later</pending>"
                      "<article><uarr>2030-06-11</uarr></article></booking></bookings>"});
    QCOMPARE(engines::sync::internet_one_download_hoe(run), 1);
    // This engine's form has no type field, and the stored number 0 goes out as count=1, where the
    // own-server request sends count=0.
    QCOMPARE(f.requests().at(0).body, QByteArray("user=hostel&passwd=pa\xe9ss&count=1&house=H1"));
    QVERIFY(f.requests()[0].header("authorization").isEmpty());
    // The partner's names are mapped to the record's own: count fills both regnr and count, uarr
    // both arrival and uarr, udep both depart and udep, guests becomes pad. Inside an article the
    // same date rule applies. The currency is trimmed and put in capitals.
    QCOMPARE(lines_of(run.imported[0]),
             QStringList({s("booking=START"), s("regnr=12"), s("count=12"), s("currency=EUR"), s("f_regnr=B-1"),
                          s("firstname=Ann"), s("lastname=Lee <2>"), s("cou=AT"), s("pad=2"), s("arrival=2030-06-10"),
                          s("uarr=2030-06-10"), s("depart=2030-06-12"), s("udep=2030-06-12"), s("pending=later"),
                          s("article=START"), s("arrival=2030-06-11"), s("uarr=2030-06-11"), s("article=STOP")}));
    // Here pending has the text "later": it is kept as an ordinary entry, and only an empty
    // element holds the uploads of the house.
    QVERIFY(run.held_uploads.empty());
    QCOMPARE(run.hand_over_members().modifyregcode, QString());
    QCOMPARE(run.last_status(), s("WEB1: bookings downloaded: 1"));
}

void test_downloads::hostelworld()
{
    fake_channel f;
    own_server o(f.port(), {{s("in_user"), v("4711")}, {s("reg"), v("HW")}});
    recording_run& run = o.run;
    // The allotment row keeps its room types in numbered fields. Slots 1 and 12 have a name but no
    // portal type.
    o.h.allotment(house_fixture::ident(s("Q1")), s("HW"), QString(10, u' '),
                  {{s("qnam_0"), v("Dorm")}, {s("rtypehw0"), v("2")}, {s("bed0"), xbase::value(xbase::decimal(8))},
                   {s("qnam_1"), v("No type")}, {s("bed1"), xbase::value(xbase::decimal(2))},
                   {s("qnam_11"), v("Suite")}, {s("rtypehw11"), v("3")}, {s("bed11"), xbase::value(xbase::decimal(12))},
                   {s("ensuite11"), xbase::value(true)},
                   {s("qnam_12"), v("Slot 13")}});
    engines::sync::control_init_howo(run);
    // A slot becomes "R" and its number plus one, then beds, ensuite as 0 or 1, and the portal's
    // type: slot 11 with 12 beds, ensuite and type 3 gives "R12;12,1,3;". Slots without a type are
    // left out, and the numbers of the others do not move up.
    QCOMPARE(run.hand_over_members().hwroomtypes, s("R1;8,0,2;R12;12,1,3;"));
    // The portal's list carries attributes on Bookings and booking, which the plain scanner
    // refuses, and mixes upper and lower case in element names; this engine has to accept both.
    f.script({.body = "<x><Bookings count=\"1\"><booking id=\"9\"><regnr>5</regnr><f_Regnr>HW-9</f_Regnr>"
                      "<country>DE</country><price>20.00 EUR</price><price>22.00 EUR</price><quota>1 2030-06-10</quota>"
                      "<quota>1 2030-06-11</quota><quota>1 2030-06-12</quota><pending></pending></booking></Bookings></x>"});
    QCOMPARE(engines::sync::internet_one_download_howo(run), 1);
    QCOMPARE(f.requests().at(0).body, QByteArray("HostelNumber=4711&Pass=pa\xe9ss&Ref=-1&Action=BOOKINGS&RoomTypes=R1;8,0,2;R12;12,1,3;"));
    const QStringList got = lines_of(run.imported.at(0));
    QCOMPARE(got.mid(0, 4), QStringList({s("booking=START"), s("regnr=5"), s("f_regnr=HW-9"), s("cou=DE")}));
    // Repeated prices and quotas are gathered while the booking is read and added as one last
    // entry: the prices, a blank line, then the quotas, each on a line of its own.
    QCOMPARE(got.last(), s("mail_body=20.00 EUR\r\n22.00 EUR\r\n\r\n1 2030-06-10\r\n1 2030-06-11\r\n1 2030-06-12\r\n"));
    QCOMPARE(run.held_uploads, std::set<QString>({s("001001")}));

    // a missing allotment: no room types; the portal's own refusal; "<ERROR>" wins over it;
    // an upper-case booking end tag is not a booking
    o.h.session().find(s("w_internet"))->replace(s("reg"), v("NONE"));
    engines::sync::control_init_howo(run);
    QCOMPARE(run.hand_over_members().hwroomtypes, QString());
    struct refusal {
        QByteArray body;
        int number, result;
        QString p1;
    };
    // The portal's <error> gives number 110 and its own text, trimmed, with CR and LF each turned
    // into a blank: the forged second line stays inside the first. With <ERROR> present its digits
    // count, 33 here, and no text is handed on.
    const refusal refusals[] = {
        {"<error> Wrong password </error>", 110, -1, s("Wrong password")},
        {"<error>Wrong\r\n2030-01-01 Error: 1 forged</error>", 110, -1, s("Wrong  2030-01-01 Error: 1 forged")},
        {"<error>x</error><ERROR>33", 33, -1, {}},
        {"<bookings><BOOKING><regnr>1</regnr></BOOKING></bookings>", 0, 0, {}},
    };
    for (const refusal& r : refusals) {
        f.script({.body = r.body});
        run.errors.clear();
        run.imported.clear();
        QCOMPARE(engines::sync::internet_one_download_howo(run), r.result);
        QVERIFY(run.imported.empty());
        if (r.result < 0) {
            QCOMPARE(run.errors.at(0).number, r.number);
            QCOMPARE(run.errors[0].default_number, in_error::invalid_access);
            QCOMPARE(run.errors[0].p1, r.p1);
        }
    }
    QVERIFY(f.requests().back().body.contains("&RoomTypes="));
    // With no room types the field is still sent, empty and as the last one.
    QVERIFY(f.requests().back().body.endsWith("&RoomTypes="));
}

void test_downloads::client_connections_and_limits()
{
    fake_channel f;
    net::http_client c;
    c.set_timeouts(2000, 2000);
    net::http_client::request q;
    q.path = s("/a");
    // ISO-8859-1 has é as byte E9 but no euro sign, so that character becomes a question mark and
    // the load still succeeds.
    QVERIFY(q.load_body(s("x=\xc3\xa9\xe2\x82\xac"), "ISO-8859-1"));
    QCOMPARE(q.body, QByteArray("x=\xe9?"));
    // kept within a pass, closed by close_all
    f.script({.body = "one", .keep_open = true});
    f.script({.body = "two", .keep_open = true});
    // Two sends on one kept connection: the fake counts a single connection for both, and the
    // client holds it until close_all.
    QCOMPARE(c.send(s("127.0.0.1"), f.port(), false, q)->body, s("one"));
    QCOMPARE(c.send(s("127.0.0.1"), f.port(), false, q)->body, s("two"));
    QCOMPARE(f.connections(), 1);
    QCOMPARE(c.open_connections(), 1);
    c.close_all();
    QCOMPARE(c.open_connections(), 0);
    // chunked, decoded from the declared set; a body over the limit is no answer
    f.script({.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=windows-1252\r\nTransfer-Encoding: chunked\r\n\r\n"
                     "3\r\nab\x80\r\n2\r\ncd\r\n0\r\n\r\n"});
    // The first chunk's length 3 counts bytes: a, b and 80, which is the euro sign in
    // windows-1252. The chunks are joined before the text is decoded.
    const auto chunked = c.send(s("127.0.0.1"), f.port(), false, q);
    QVERIFY2(chunked, qPrintable(c.last_error()));
    // The literal is split because c and d are hexadecimal digits and would otherwise be read as
    // part of the \xac escape.
    QCOMPARE(chunked->body, s("ab\xe2\x82\xac" "cd"));
    // The body that follows is 11 bytes, just one over the limit; it is refused as a whole, not
    // cut to ten.
    c.set_answer_limit(10);
    f.script({.body = QByteArray(11, 'x')});
    QVERIFY(!c.send(s("127.0.0.1"), f.port(), false, q));
    QVERIFY(c.last_error().contains(s("longer")));
    // a path that would split the request line is refused before anything is sent
    const size_t sent = f.requests().size();
    q.path = s("/a HTTP/1.1\r\nX: y");
    QVERIFY(!c.send(s("127.0.0.1"), f.port(), false, q));
    QCOMPARE(f.requests().size(), sent);
    // the map is read from the installation's file
    QTemporaryDir dir;
    QFile map(dir.filePath(net::endpoint_map::file_name()));
    QVERIFY(map.open(QIODevice::WriteOnly));
    // A line holds host, port, target port and, if needed, an authority file; lines beginning with
    // # are skipped.
    map.write("# fakes\nbooking.test 443 4711 fake-ca.pem\nBoth.Test 80 4712\n");
    map.close();
    QString problem;
    QVERIFY(net::endpoint_map::load_installation(dir.path(), problem));
    // Host names match without regard to case, whether the capitals stand in the file or in the
    // question. The port belongs to the key, so booking.test on 80 finds nothing below.
    QCOMPARE(net::endpoint_map::find(s("BOOKING.test"), 443)->port, 4711);
    QCOMPARE(net::endpoint_map::find(s("both.test"), 80)->ca_file, QString());
    QVERIFY(!net::endpoint_map::find(s("booking.test"), 80));
}

void test_downloads::server_login_sealed()
{
    house_fixture h;
    QString problem;
    const QString sealed = *engines::sync::server_login::seal(h.root(), s("0"), s("login-0"), problem);
    QVERIFY(!sealed.contains(s("login")));
    h.code(s("in_gnorf"), s("0"), sealed);
    // A sealed text is bound to the code it was sealed for. The copy is intact but stands in the
    // wrong place, so it must not open.
    h.code(s("in_gnorf"), s("1"), sealed);  // the login's text under the password's code
    QVERIFY(!engines::sync::server_login::open(h.root(), h.config(s("m_internet")), problem));
    QVERIFY(problem.contains(s("code 1")));
    // the set-up then sends no authorisation and says why, without the stored text
    recording_run run(h);
    // Without a login already present, has_login() below would be false anyway; this way it shows
    // that the failed set-up removes the old one.
    run.http().set_login(s("earlier"), s("connection"));
    run.connect(s("WEB1"), {});
    engines::sync::control_init_nelv(run);
    QVERIFY(!run.http().has_login());
    QCOMPARE(run.warnings, std::vector<QString>({s("WEB1: code 1 of list in_gnorf does not open")}));
    house_fixture none;  // nothing stored: no authorisation
    // Nothing stored is a success with empty user and password, whereas a text that does not open
    // gives no value at all. Callers can tell the two apart.
    const auto empty = engines::sync::server_login::open(none.root(), none.config(s("m_internet")), problem);
    QVERIFY(empty && empty->user.isEmpty() && empty->password.isEmpty());
}

void test_downloads::secure_by_default()
{
    // a new connection row starts with TLS on (the rule's default)
    house_fixture h;
    nelv& n = h.config(s("s_internet"));
    // False is handed in, so a true answer cannot simply be the given value coming back.
    QVERIFY(n.default_value(s("in_secure"), xbase::value(false)).logical());
    QVERIFY(n.default_st);
}

void test_downloads::settings_and_proxy()
{
    house_fixture h;
    using framework::general_settings;
    // Reads the settings afresh on each call, so every write below is seen by the next check.
    auto read = [&] { return engines::sync::http_settings::read(h.session(), h.root()); };
    QCOMPARE(read().read_seconds, 60);
    QVERIFY(read().proxy.host.isEmpty());
    QVERIFY(general_settings::write(h.session(), s("RasTimeout"), s("7")));
    // The proxy's host decides for the whole group: while it is blank, the user written in the
    // next line is not taken over.
    QVERIFY(general_settings::write(h.session(), s("HProxyHost"), s("   ")));
    QVERIFY(general_settings::write(h.session(), s("HProxyUser"), s("pu")));
    QCOMPARE(read().read_seconds, 7);
    QVERIFY(read().proxy.user.isEmpty());  // a blank host: nothing of the proxy is read
    QVERIFY(general_settings::write(h.session(), s("RasTimeout"), s("0")));
    QCOMPARE(read().read_seconds, 60);    // no read that ends at once

    // through the proxy: a tunnel to the channel's host and port, the request inside it
    fake_channel proxy;
    QVERIFY(general_settings::write(h.session(), s("HProxyHost"), s(" 127.0.0.1 ")));
    QVERIFY(general_settings::write(h.session(), s("HProxyPort"), QString::number(proxy.port())));
    // The setting holds only "*"; the password itself is written to the device secrets and must
    // come back from there as "pp".
    QVERIFY(general_settings::write(h.session(), s("HProxyPass"), s("*")));
    QString problem;
    QVERIFY2(framework::device_secrets::write(h.root(), s("proxy"), s("pp"), problem), qPrintable(problem));
    const engines::sync::http_settings::values v = read();
    // The user written while the host was still blank is in force now, and the blanks around the
    // host are gone.
    QCOMPARE(v.proxy.host + u'|' + QString::number(v.proxy.port) + u'|' + v.proxy.user + u'|' + v.proxy.password,
             s("127.0.0.1|%1|pu|pp").arg(proxy.port()));
    net::http_client c;
    engines::sync::http_settings::apply(c, v);
    QCOMPARE(c.connect_ms(), 5000);
    QCOMPARE(c.read_ms(), 60000);
    // Two answers on one connection: the first accepts the CONNECT, the second answers the request
    // inside the tunnel. The first must leave the connection open, or the tunnel would end there.
    proxy.script({.raw = "HTTP/1.1 200 Connection established\r\n\r\n", .keep_open = true});
    proxy.script({.body = "<bookings></bookings>"});
    net::http_client::request q;
    q.path = s("/b");
    const auto a = c.send(s("booking.test"), 80, false, q);
    QVERIFY2(a, qPrintable(c.last_error()));
    QCOMPARE(a->body, s("<bookings></bookings>"));
    QCOMPARE(proxy.requests().size(), size_t(2));
    // The tunnel is asked for even though the channel is plain HTTP on port 80. Inside it the
    // request names only the path, as it would towards the channel itself.
    QVERIFY(proxy.requests()[0].bytes.startsWith("CONNECT booking.test:80 HTTP/1.1\r\n"));
    QVERIFY(proxy.requests()[1].bytes.startsWith("POST /b HTTP/1.1\r\nHost: booking.test\r\n"));
}

void test_downloads::simulator_program()
{
    // the demo's channels over TLS with a self-signed certificate of the demo's script: only
    // the bookings from the asked number on, the password unseen; the certificate is trusted
    // through the installation's endpoint line alone, checked as any other
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(s("answers"));
    // The list is filed under the request's path with .xml added, so /bookings.php is answered
    // from bookings.php.xml.
    QFile list(dir.filePath(s("answers/bookings.php.xml")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<bookings>\n <booking><regnr>1</regnr></booking>\n"
               " <booking><regnr>2</regnr><lastname>M\xc3\xbcller</lastname></booking>\n</bookings>\n");
    list.close();
    QProcess make_cert;
    make_cert.start(s(HQ_CHANNELSIM_CERT), {dir.filePath(s("tls")), s("booking.demo")});
    QVERIFY(make_cert.waitForFinished(30000) && make_cert.exitCode() == 0);
    house_fixture h;
    // an earlier start's line for the endpoint and a line of another program
    QFile endpoints(QDir(h.root()).filePath(net::endpoint_map::file_name()));
    QVERIFY(endpoints.open(QIODevice::WriteOnly));
    // The old line differs in case from the name given to the simulator and points to port 9. It
    // must still count as the same endpoint and be replaced.
    endpoints.write("other.demo 80 4711\nBOOKING.demo 443 9\n");
    endpoints.close();
    // The first output serves as the sign that the simulator is up; only after it may the endpoint
    // file be read and a port be used.
    const auto start = [&](QProcess& sim) {
        sim.start(s(HQ_CHANNELSIM), {s("--answers"), dir.filePath(s("answers")), s("--cert"), dir.filePath(s("tls/channelsim.pem")),
                                      s("--key"), dir.filePath(s("tls/channelsim.key")), s("--installation"), h.root(),
                                      s("--tls-endpoint"), s("booking.demo:443"), s("--endpoint"), s("plain.demo:80")});
        return sim.waitForReadyRead(10000);
    };
    {
        // A complete earlier start leaves its own lines in the file. It is ended inside this
        // block, before the second simulator runs.
        QProcess earlier;
        QVERIFY(start(earlier));
        earlier.terminate();
        QVERIFY(earlier.waitForFinished(5000));
    }
    QProcess sim;
    QVERIFY(start(sim));
    QVERIFY(endpoints.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(endpoints.readAll()).split(u'\n', Qt::SkipEmptyParts);
    endpoints.close();
    QCOMPARE(lines.size(), 3);   // each endpoint's line written once, in place of the earlier ones
    QCOMPARE(lines[0], s("other.demo 80 4711"));
    QString problem;
    QVERIFY(net::endpoint_map::load_installation(h.root(), problem));
    const std::optional<net::endpoint_map::target> to = net::endpoint_map::find(s("booking.demo"), 443);
    QVERIFY(to && to->port != 9);
    const std::optional<net::endpoint_map::target> plain = net::endpoint_map::find(s("plain.demo"), 80);
    // Each endpoint listens on a port of its own, and the plain one names no authority file.
    QVERIFY(plain && plain->port != to->port && plain->ca_file.isEmpty());
    // A self-signed certificate is its own authority, so the line names the certificate file
    // itself, with its absolute path.
    QCOMPARE(lines[2], s("booking.demo 443 %1 %2").arg(to->port).arg(QFileInfo(dir.filePath(s("tls/channelsim.pem"))).absoluteFilePath()));
    QCOMPARE(lines[1], s("plain.demo 80 %1").arg(plain->port));

    recording_run run(h);
    // Asking from number 2 leaves out the first booking of the list, hence one import below.
    run.connect(s("WEB1"), {{s("in_server"), v("booking.demo")}, {s("in_secure"), xbase::value(true)},
                            {s("in_path"), v("/bookings.php")}, {s("in_user"), v("u")}, {s("in_passwd"), v("pw-sim")},
                            {s("in_count"), xbase::value(xbase::decimal(2))}});
    QCOMPARE(engines::sync::internet_one_download_nelv(run), 1);
    QVERIFY(run.errors.empty() && run.warnings.empty());   // loopback aside, TLS: no warning
    // The list file stores ü as two UTF-8 bytes; it must arrive as a single letter.
    QCOMPARE(lines_of(run.imported.at(0)), QStringList({s("booking=START"), s("regnr=2"), s("lastname=M\xc3\xbcller")}));

    // the plain port answers the same lists
    run.connection().replace(s("in_server"), v("plain.demo"));
    run.connection().replace(s("in_secure"), xbase::value(false));
    run.imported.clear();
    QCOMPARE(engines::sync::internet_one_download_nelv(run), 1);
    QCOMPARE(run.imported.size(), size_t(1));
    // Back to TLS before the last check, which would otherwise run over plain HTTP and never look
    // at a certificate.
    run.connection().replace(s("in_secure"), xbase::value(true));

    // the same certificate for a host it does not name is refused
    net::endpoint_map::set(s("other.demo"), 443, *to);
    run.connection().replace(s("in_server"), v("other.demo"));
    QCOMPARE(engines::sync::internet_one_download_nelv(run), -1);
    QCOMPARE(run.errors.size(), size_t(1));
    net::endpoint_map::clear();

    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    // Read after the process has ended, so the output of all the requests is complete.
    const QString printed = QString::fromUtf8(sim.readAllStandardOutput());
    // The log shows the form fields with the password masked. House and type are empty because
    // this connection row does not set them.
    QVERIFY2(printed.contains(s("POST /bookings.php HTTP/1.1  user=u&passwd=***&count=2&house=&type=")), qPrintable(printed));
    QVERIFY(!printed.contains(s("pw-sim")));
}

QTEST_MAIN(test_downloads)
#include "test_downloads.moc"
