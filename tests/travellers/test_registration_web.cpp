// The registration web service against a loopback HTTP fake: the send message byte for byte
// (member order, escapes, no participants for a lone guest), the request's headers (basic
// authentication, none of the headers the service must not get), a 500 and a time-out, the
// import answer read by a JSON reader (compact, a "}" inside a text, another reservation, a
// missing key), the page's address, and plain http refused towards other hosts.
#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>

#include <QJsonDocument>

#include "engines/travellers/registration_web.h"
#include "platform/net/http_post.h"

using engines::travellers::traveller;
namespace web = engines::travellers::registration_web;

namespace {

// Latin-1 only, so the one name with an umlaut goes through QString::fromUtf8 in main_guest().
QString s(const char* t) { return QString::fromLatin1(t); }

// Answers each request with `status` and `body`; status 0 stays silent.
struct fake_service {
    QTcpServer server;
    // Complete requests, head and body as received, in order of arrival; a request left without an
    // answer is kept too.
    QList<QByteArray> requests;
    int status = 200;
    QByteArray body = "{}";
    fake_service()
    {
        // Port 0 lets the system pick a free port, so test runs side by side do not collide; url()
        // reads the port back.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            QTcpSocket* c = server.nextPendingConnection();
            // One buffer for each connection, shared with the handler below, because a request may
            // arrive in several pieces.
            auto got = std::make_shared<QByteArray>();
            QObject::connect(c, &QTcpSocket::readyRead, c, [this, c, got] {
                *got += c->readAll();
                const qsizetype head = got->indexOf("\r\n\r\n");
                // The blank line that ends the head is not there yet; the next readyRead looks
                // again from the start.
                if (head < 0)
                    return;
                const QByteArray h = got->left(head).toLower();
                const qsizetype at = h.indexOf("content-length:");
                // 15 is the length of "content-length:". The head was lowered first, so the
                // spelling of the header name does not matter.
                const int length = h.mid(at + 15, h.indexOf('\r', at) - at - 15).trimmed().toInt();
                // 4 is the blank line's "\r\n\r\n". For the body {"a":1} the request is complete
                // at head + 4 + 7 bytes.
                if (got->size() < head + 4 + length)
                    return;
                requests << *got;
                // The connection stays open without a byte sent, so the client runs into its own
                // read limit instead of seeing a closed socket.
                if (status == 0)
                    return;
                // The length tells the client where the body ends, as the connection is not closed
                // after it.
                c->write("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Internal Server Error") +
                         "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                c->flush();
            });
        });
    }
    QUrl url() const { return QUrl(s("http://127.0.0.1:%1/travellers").arg(server.serverPort())); }
};

// The reservation is padded the way fixed-width fields are: reg has leading blanks and match2
// trailing ones, so the tests can see them trimmed to "1" and "REF 7".
web::reservation booking()
{
    web::reservation r;
    r.org = s("001");
    r.firm = s("002");
    r.ident = s("00100200000001001");
    r.reg = s("         1");
    r.match2 = s("REF 7     ");
    r.regcode = s("21");
    r.number = 2;
    r.count = 1;
    r.arrival = xbase::datetime::from_parts(xbase::date::from_ymd(2027, 1, 5), 14);
    r.departure = xbase::datetime::from_parts(xbase::date::from_ymd(2027, 1, 8), 11);
    r.paths.push_back({1, 2, r.arrival, r.departure});
    return r;
}

// The surname carries a two-byte UTF-8 letter, quotes that need escaping and trailing blanks that
// must go; children and number are set as integers and stay bare numbers in the message.
traveller main_guest()
{
    traveller t;
    t.no = 1;
    t.set(s("lastname"), QString::fromUtf8("M\u00fcller \"Jr\"   "));
    t.set(s("birth"), xbase::date::from_ymd(1990, 5, 10));
    t.set(s("children"), 0);
    t.set(s("number"), 2);
    return t;
}

}  // namespace

class test_registration_web : public QObject {
    Q_OBJECT

private slots:
    void send_message_byte_for_byte();
    void post_headers_and_failures();
    void import_answers();
    void page_address_and_schemes();
};

void test_registration_web::send_message_byte_for_byte()
{
    const QByteArray lone = web::send_message(booking(), main_guest(), {});
    const QByteArray expected =
        "{\"reservation\":{\"org\":\"001\",\"firm\":\"002\",\"ident\":\"00100200000001001\",\"reg\":\"1\",\"match2\":\"REF 7\","
        "\"regcode\":\"21\",\"number\":\"2\",\"count\":\"1\",\"arrival\":\"2027-01-05T14:00:00\",\"departure\":\"2027-01-08T11:00:00\"},"
        "\"paths\":[{\"position\":\"1\",\"arrival\":\"2027-01-05T14:00:00\",\"departure\":\"2027-01-08T11:00:00\",\"number\":\"2\"}],"
        "\"guest\":{\"no\":1,\"jpurpose\":\"\",\"doctype\":\"\",\"docnum\":\"\",\"docissu\":\"\",\"docexp\":\"\","
        "\"lastname\":\"M\xc3\xbcller \\\"Jr\\\"\",\"lastname2\":\"\",\"firstname\":\"\",\"strnum\":\"\",\"street\":\"\",\"zip\":\"\","
        "\"city\":\"\",\"nation1\":\"\",\"nation2\":\"\",\"gender\":\"\",\"birth\":\"1990-05-10T00:00:00\",\"birthplace\":\"\","
        "\"vplate\":\"\",\"vnation\":\"\",\"children\":0,\"number\":2,\"arrival\":\"\",\"departure\":\"\"}}";
    QCOMPARE(lone, expected);
    traveller second;
    second.no = 2;
    second.set(s("lastname"), s("Rossi"));
    // One further traveller is enough to bring the "participants" key, which follows the guest and
    // has its own, shorter member list.
    const QByteArray group = web::send_message(booking(), main_guest(), {second});
    QVERIFY(group.endsWith(",\"participants\":[{\"no\":2,\"lastname\":\"Rossi\",\"lastname2\":\"\",\"firstname\":\"\",\"gender\":\"\","
                           "\"birth\":\"\",\"birthplace\":\"\",\"nation1\":\"\",\"nation2\":\"\",\"doctype\":\"\",\"docnum\":\"\","
                           "\"docissu\":\"\",\"docexp\":\"\",\"arrival\":\"\",\"departure\":\"\"}]}"));
    // Comparing bytes does not prove the text is JSON; fromJson gives a null document when parsing
    // fails.
    QVERIFY(!QJsonDocument::fromJson(group).isNull());
}

void test_registration_web::post_headers_and_failures()
{
    fake_service f;
    net::http_request q;
    q.url = f.url();
    q.login = s("desk");
    q.password = s("s3cret");
    q.body = "{\"a\":1}";
    // The fake lives in this same thread, so it can answer only if http_post lets events run while
    // it waits.
    const net::http_answer ok = net::http_post(q);
    QVERIFY2(ok.ok(), qPrintable(ok.error));
    QCOMPARE(ok.body, QByteArray("{}"));
    QCOMPARE(f.requests.size(), 1);
    const QByteArray r = f.requests[0];
    QVERIFY(r.startsWith("POST /travellers HTTP/1.1\r\n"));
    QVERIFY(r.contains("\r\nAuthorization: Basic " + QByteArray("desk:s3cret").toBase64() + "\r\n"));
    QVERIFY(r.contains("\r\nContent-Type: application/json\r\n"));
    // The whole request is searched in lower case, so neither a header's spelling nor its position
    // can hide it.
    for (const char* h : {"user-agent", "accept-language", "accept-charset", "accept-encoding"})
        QVERIFY2(!r.toLower().contains(h), h);
    QVERIFY(r.endsWith("\r\n\r\n{\"a\":1}"));

    f.status = 500;
    const net::http_answer bad = net::http_post(q);
    QCOMPARE(bad.status, 500);
    QCOMPARE(bad.status_line, s("HTTP/1.1 500 Internal Server Error"));
    // This 0 tells the fake to stay silent; the 0 expected in late.status means that no status
    // line came. The short read_ms keeps the test from waiting out the default limit.
    f.status = 0;
    q.read_ms = 300;
    const net::http_answer late = net::http_post(q);
    QCOMPARE(late.status, 0);
    QVERIFY(!late.error.isEmpty());
}

void test_registration_web::import_answers()
{
    const web::reservation r = booking();
    // The reg "1" has to match the padded "         1" of booking(). The "}" and "]" inside the
    // surnames would end the object or the list early for a reader that only counts brackets.
    const QByteArray compact =
        "{\"org\":\"001\",\"firm\":\"002\",\"ident\":\"00100200000001001\",\"reg\":\"1\",\"guest\":{\"no\":1,\"lastname\":\"Brace}d\","
        "\"birth\":\"1990-05-10T00:00:00\"},\"participants\":[{\"no\":2,\"lastname\":\"Two]\"},{\"no\":6,\"lastname\":\"Six\"}]}";
    const web::imported in = web::read_answer(compact, r);
    // The enumeration is cast to int so that a failed comparison prints both values.
    QCOMPARE(int(in.what), int(web::imported::failure::none));
    QCOMPARE(in.main->text(s("lastname")), s("Brace}d"));
    QCOMPARE(in.main->get(s("birth")).as_date(), xbase::date::from_ymd(1990, 5, 10));
    QCOMPARE(in.main->text(s("email")), QString());   // no key: emptied
    QCOMPARE(in.further.size(), size_t(2));
    QCOMPARE(in.further[0].text(s("lastname")), s("Two]"));
    // The largest "no" in the answer, not the count: two travellers with the numbers 2 and 6 give
    // 6.
    QCOMPARE(in.highest, 6);
    // an identity that lost its blanks is another reservation
    web::reservation padded = r;
    padded.ident = s("001002 1       ");
    QCOMPARE(int(web::read_answer(compact, padded).what), int(web::imported::failure::mismatch));
    QCOMPARE(int(web::read_answer("{\"org\":", r).what), int(web::imported::failure::unreadable));
    // The identity matches even without "reg", so what is reported is the missing guest and not a
    // mismatch.
    QCOMPARE(int(web::read_answer("{\"org\":\"001\",\"firm\":\"002\",\"ident\":\"00100200000001001\"}", r).what),
             int(web::imported::failure::guest));
}

void test_registration_web::page_address_and_schemes()
{
    // The padding of reg and match2 is dropped, while the blank inside "REF 7" is kept and encoded
    // as %20.
    const QUrl u = web::open_url(s("https://checkin.example/page"), booking());
    QCOMPARE(u.toString(QUrl::FullyEncoded),
             s("https://checkin.example/page?org=001&firm=002&ident=00100200000001001&reg=1&match2=REF%207"));
    QVERIFY(net::http_url_allowed(QUrl(s("https://checkin.example/x"))));
    // Plain http is allowed towards the loopback address; the fake service above depends on it.
    QVERIFY(net::http_url_allowed(QUrl(s("http://127.0.0.1:8080/x"))));
    QVERIFY(!net::http_url_allowed(QUrl(s("http://checkin.example/x"))));
    QVERIFY(!net::http_url_allowed(QUrl(s("file:///etc/passwd"))));
    net::http_request q;
    q.url = QUrl(s("http://checkin.example/x"));
    QVERIFY(!net::http_post(q).error.isEmpty());
    // Four parts split by commas: address, login, password and flag. An empty setting gives no
    // service at all, so callers must test the result before using it.
    QVERIFY(web::service::parse(s("https://x/y,desk,pw,Y"))->flag == u"Y");
    QVERIFY(!web::service::parse(QString()));
}

// The class with Q_OBJECT is defined in this .cpp, so moc's output has to be included after it.
QTEST_MAIN(test_registration_web)
#include "test_registration_web.moc"
