// The post-code service client against a loopback HTTP fake: the request as sent (headers,
// escaped values), the answers it reads, the failures it reports and logs (never the key),
// the time-out, and the address page filled from the lookup dialog.
#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "fixtures/house_fixture.h"
#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "guests/m_pca.h"
#include "guests/pca_client.h"
#include "guests/s_guest.h"
#include "guests/address_page.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

using fixtures::house_fixture;
using guests::pca_client;

namespace {

// Answers every request with the next canned answer (status and body); an answer of status
// 0 is never sent (the connection stays silent).
class fake_service : public QObject {
public:
    // A status of 0 marks an answer that is held back. Any other status is sent in the status line
    // as it stands.
    struct answer {
        int status;
        QByteArray body;
    };
    // Used up from the front, one for each complete request. When the list is empty, the service
    // answers 200 with an empty body, so a request too many does not hang; the tests notice it by
    // counting requests.
    QList<answer> answers;
    // Each entry is the raw request, headers and body together, in the order of arrival. A request
    // that gets no answer is recorded too.
    QList<QByteArray> requests;
    // Declared last and therefore destroyed first: its sockets go with it while the two lists
    // their handlers use still exist.
    QTcpServer server;

    fake_service()
    {
        // Port 0 lets the system pick a free port, so test programs running side by side do not
        // collide. url() reads the chosen port back, which works only after this call.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so all of them are taken.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                // A request can arrive in several pieces. Each connection collects its own, and
                // the handler's shared pointer keeps the buffer alive after this function has
                // returned.
                auto buffer = std::make_shared<QByteArray>();
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    const int head = buffer->indexOf("\r\n\r\n");
                    // The blank line that ends the headers has not come yet, so the handler waits
                    // for the next piece.
                    if (head < 0)
                        return;
                    const QRegularExpression len(QStringLiteral("Content-Length: *(\\d+)"), QRegularExpression::CaseInsensitiveOption);
                    const auto m = len.match(QString::fromLatin1(buffer->left(head)));
                    // The request is complete at head + 4 + length bytes, the 4 being the blank
                    // line's own characters: with headers of 200 bytes and a length of 50, that is
                    // 254. Without a Content-Length, it counts as complete after the headers.
                    if (m.hasMatch() && buffer->size() < head + 4 + m.captured(1).toInt())
                        return;
                    requests << *buffer;
                    const answer a = answers.isEmpty() ? answer{200, {}} : answers.takeFirst();
                    // Leaves the connection open without a word, so that only the client's own
                    // time-out can end the request.
                    if (a.status == 0)
                        return;
                    // The length is worked out from the body, so canned answers can be changed
                    // freely. "Connection: close" makes the next request come on a new connection
                    // with an empty buffer; this one is not cleared after an answer.
                    s->write("HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: text/xml\r\nContent-Length: " +
                             QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/pca").arg(server.serverPort()); }
};

// The second item has no Place, so three items come with only two places. find_and_retrieve uses
// this to show how places are matched to items.
const QByteArray find_answer =
    "<soap:Envelope><soap:Body><Results>"
    "<Item><Id>ID1</Id><StreetAddress>1 High Street</StreetAddress><Place>Aberdeen</Place></Item>"
    "<Item><Id>ID2</Id><StreetAddress>2 High Street</StreetAddress></Item>"
    "<Item><Id>ID3</Id><StreetAddress>3 High Street</StreetAddress><Place>Dyce</Place></Item>"
    "</Results></soap:Body></soap:Envelope>";

// Line1 with 60 characters and PostTown with 30 are longer than the guest fields they end up in.
// Company and Line3 are empty, and there is no mailsort element at all, which covers the cases of
// an empty and an absent value.
const QByteArray retrieve_answer =
    "<soap:Envelope><soap:Body><Result><Udprn>12345678</Udprn><Company/>"
    "<Line1>" + QByteArray(60, 'L') + "</Line1><Line2>Flat 2</Line2><Line3></Line3><Line4>Old Town</Line4><Line5>North</Line5>"
    "<PostTown>" + QByteArray(30, 'T') + "</PostTown><County>Aberdeenshire</County><Postcode>AB1 2CD</Postcode>"
    "</Result></soap:Body></soap:Envelope>";

}  // namespace

class test_pca : public QObject {
    Q_OBJECT
private slots:
    void init();
    void find_and_retrieve();
    void answers_that_hold_no_address_data();
    void answers_that_hold_no_address();
    void failures_are_shown_and_logged_without_the_key();
    void settings();
    void address_page_takes_the_address();

private:
    void configure(const QString& url);
    QString log() const;
    std::unique_ptr<house_fixture> h;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<fake_service> fake;
    QStringList told;
    forms::messages::responder before;
};

// Runs before each test and builds everything anew. The order matters: the fixture has to exist
// before its installation is given to the forms, and the service must be listening before
// configure() stores its address.
void test_pca::init()
{
    // The globals outlive a test, so user and folders left by the one before are cleared first.
    framework::g() = {};
    framework::g().user.g_user = QStringLiteral("ANNA      ");
    h = std::make_unique<house_fixture>();
    h->house();
    nelvform::set_installation(h->installation());
    dir = std::make_unique<QTemporaryDir>();
    // The application folder is where the client finds its two request templates and writes
    // pca_http.log, so both stay inside the temporary folder.
    framework::g().run.g_appdirectory = dir->path() + u'/';
    QFile find(dir->filePath(QStringLiteral("pca_find_soap.txt")));
    find.open(QIODevice::WriteOnly);
    // The words in parentheses are the places the client fills in. The filter is filled with
    // nothing, so the request carries <F></F>.
    find.write("<Find><Key>(key)</Key><SearchTerm>(searchterm)</SearchTerm><Lang>(language)</Lang><F>(filter)</F></Find>");
    find.close();
    QFile retr(dir->filePath(QStringLiteral("pca_retrieve_soap.txt")));
    retr.open(QIODevice::WriteOnly);
    retr.write("<Retrieve><Key>(key)</Key><Id>(id)</Id></Retrieve>");
    retr.close();
    fake = std::make_unique<fake_service>();
    told.clear();
    // Records every message as caption|message and answers 1 at once, so no message box waits for
    // a click.
    before = forms::messages::set_responder([this](const forms::question& q) {
        told << q.caption + u'|' + q.message;
        return 1;
    });
    configure(fake->url());
}

void test_pca::configure(const QString& url)
{
    // All pca rows go first, the proxy and time-out rows included, so that a test can call this
    // again to get back to the plain settings.
    h->raw_sql(QStringLiteral("hqfix"), QStringLiteral("DELETE FROM c_code WHERE field LIKE 'pca%'"));
    // Key and language share one value, separated by a comma; postserv() takes them apart.
    h->code(QStringLiteral("pca"), QStringLiteral("postserv"), QStringLiteral("SECRETKEY9, English"));
    // Find and retrieve use the same address. The fake service does not tell them apart, so the
    // answers must be queued in the order of the calls.
    h->code(QStringLiteral("pca"), QStringLiteral("interactfindsrv"), url);
    h->code(QStringLiteral("pca"), QStringLiteral("soapactionfind"), QStringLiteral("http://services/Find"));
    h->code(QStringLiteral("pca"), QStringLiteral("retreivebyidsrv"), url);
    h->code(QStringLiteral("pca"), QStringLiteral("soapactionretr"), QStringLiteral("http://services/Retrieve"));
    // The seconds follow two leading characters: "xx5" means 5.
    h->code(QStringLiteral("pca"), QStringLiteral("timeout"), QStringLiteral("xx5"));
}

// A log file that cannot be opened reads as empty here, so a test that expects an empty log must
// check separately that the file exists.
QString test_pca::log() const
{
    QFile f(dir->filePath(QStringLiteral("pca_http.log")));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

void test_pca::find_and_retrieve()
{
    fake->answers = {{200, find_answer}, {200, retrieve_answer}};
    pca_client c(h->config(), nullptr);
    // The search term holds <, & and >, which would break the XML of the request if they were put
    // in unescaped.
    const auto found = c.find(QStringLiteral("AB1 <&>"), QStringLiteral("SECRETKEY9"), QStringLiteral("English"));
    QCOMPARE(int(found.size()), 3);
    QCOMPARE(found[0].place, QStringLiteral("Aberdeen"));
    QCOMPARE(found[1].place, QStringLiteral("Dyce"));  // paired by position: the missing place moves up
    QCOMPARE(found[2].place, QString());
    const QByteArray request = fake->requests.value(0);
    QVERIFY(request.contains("SOAPAction: http://services/Find"));
    QVERIFY(request.contains("Content-Type: text/xml; charset=utf-8"));
    QVERIFY(request.contains("<SearchTerm>AB1 &lt;&amp;&gt;</SearchTerm>"));
    QVERIFY(request.contains("<F></F>"));
    const auto a = c.postidresults(QStringLiteral("ID1"), QStringLiteral("SECRETKEY9"), QStringLiteral("English"));
    QVERIFY(a);
    QCOMPARE(a->udprn, 12345678LL);
    // The answer has no such element, and a missing number reads as 0.
    QCOMPARE(a->mailsort, 0LL);
    QCOMPARE(a->field(QStringLiteral("Company")), QString());
    // The client hands the town over in full length; the shortening to the guest's field happens
    // in the address page.
    QCOMPARE(a->field(QStringLiteral("PostTown")).size(), 30);
    QVERIFY(fake->requests.value(1).contains("<Id>ID1</Id>"));
    QVERIFY(told.isEmpty());
    // A successful exchange leaves the log file in place but writes nothing into it, hence the two
    // checks.
    QVERIFY(QFile::exists(dir->filePath(QStringLiteral("pca_http.log"))));
    QCOMPARE(log(), QString());
}

void test_pca::answers_that_hold_no_address_data()
{
    pca_client c(h->config(), nullptr);
    fake->answers = {{200, "<soap:Fault><faultcode>Client</faultcode><faultstring>Bad key</faultstring></soap:Fault>"}};
    QVERIFY(c.find(QStringLiteral("AB1"), {}, {}).empty());
    QCOMPARE(told.value(0), QStringLiteral("ATTENTION!|ClientBad key"));
    fake->answers = {{200, "<Table><Error>2</Error><Description>Unknown key</Description><Cause>c</Cause><Resolution>r</Resolution></Table>"}};
    QVERIFY(c.find(QStringLiteral("AB1"), {}, {}).empty());
    QCOMPARE(told.value(1), QStringLiteral("ATTENTION!|Error: 2\rDescription: Unknown key\rCause: c\rResolution: r\r"));
    fake->answers = {{200, "<Results></Results>"}};
    QVERIFY(c.find(QStringLiteral("AB1"), {}, {}).empty());
    QCOMPARE(told.value(2), QStringLiteral("ATTENTION!|No address is found!"));
    fake->answers = {{200, "<Results></Results>"}};
    QVERIFY(!c.postidresults(QStringLiteral("X"), {}, {}));
    QCOMPARE(told.value(3), QStringLiteral("ATTENTION!|Another type of error occurs!"));
}

void test_pca::answers_that_hold_no_address()
{
    pca_client c(h->config(), nullptr);
    fake->answers = {{200, {}}};
    QVERIFY(c.find(QStringLiteral("AB1"), {}, {}).empty());
    QVERIFY(told.isEmpty());  // an empty body: nothing to say
    // a fault with status 500 is a failed request, not a fault to show
    fake->answers = {{500, "<soap:Fault><faultstring>inner</faultstring></soap:Fault>"}};
    QVERIFY(c.find(QStringLiteral("AB1"), {}, {}).empty());
    QCOMPARE(told.size(), 1);
    QVERIFY(told[0].startsWith(QStringLiteral("ATTENTION!|Connection error ")));
    QVERIFY(!told[0].contains(QLatin1String("inner")));
    // endpoints missing: no request
    h->raw_sql(QStringLiteral("hqfix"), QStringLiteral("DELETE FROM c_code WHERE code LIKE 'soapaction%'"));
    // The count before the two calls is the yardstick: with the SOAP actions gone, both must
    // return empty without sending anything, although the addresses are still set.
    const int sent = int(fake->requests.size());
    QVERIFY(c.find(QStringLiteral("AB1"), {}, {}).empty());
    QVERIFY(!c.postidresults(QStringLiteral("ID"), {}, {}));
    QCOMPARE(int(fake->requests.size()), sent);
    QVERIFY(told.last().contains(QLatin1String("Retrieve by Id Service address")));
}

void test_pca::failures_are_shown_and_logged_without_the_key()
{
    // a port nobody listens on: two messages, three log lines
    QTcpServer closed;
    // Opening a port and closing it again gives a number that was free a moment ago, so a
    // connection to it is refused.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    configure(QStringLiteral("http://127.0.0.1:%1/pca").arg(port));
    // The proxy value is rejected with a warning, yet the request is still tried, as the two
    // messages after it show. Its user and password serve the later check that neither is shown or
    // logged.
    h->code(QStringLiteral("pca"), QStringLiteral("proxy"), QStringLiteral("127.0.0.1;3128;basic;proxyuser;PROXYPASS7;"));
    pca_client c(h->config(), nullptr);
    QVERIFY(c.find(QStringLiteral("AB1"), QStringLiteral("SECRETKEY9"), {}).empty());
    QCOMPARE(told.size(), 3);
    QVERIFY(told[0].startsWith(QStringLiteral("Warning!|Incorrect format of proxy parameter.")));  // five parts
    QVERIFY(told[1].startsWith(QStringLiteral("ATTENTION!|Unsuccessful HTTP request. Error: ")));
    QVERIFY(told[2].startsWith(QStringLiteral("ATTENTION!|Connection error ")));
    const QStringList lines = log().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QStringLiteral("DATE ")));
    QVERIFY(lines[1].contains(QLatin1String("Connection fail reason")));
    QVERIFY(lines[2].startsWith(QStringLiteral("Connection error text: ")));
    // Messages and log lines are searched together, since either could carry the key or the
    // proxy's user and password to someone who should not have them.
    for (const QString& t : told + lines) {
        QVERIFY(!t.contains(QLatin1String("SECRETKEY9")));
        QVERIFY(!t.contains(QLatin1String("PROXYPASS7")));
        QVERIFY(!t.contains(QLatin1String("proxyuser")));
    }
    // a service that never answers ends at the time-out
    configure(fake->url());
    // configure() has just stored 5 seconds, so that row must go before the shorter time-out is
    // added.
    h->raw_sql(QStringLiteral("hqfix"), QStringLiteral("DELETE FROM c_code WHERE code LIKE 'timeout%'"));
    h->code(QStringLiteral("pca"), QStringLiteral("timeout"), QStringLiteral("xx1"));
    // This is the client made before the change, so the setting is read when it is needed and not
    // kept from construction.
    QCOMPARE(c.timeout_seconds(), 1);
    fake->answers = {{0, {}}};
    told.clear();
    QElapsedTimer t;
    t.start();
    QVERIFY(c.find(QStringLiteral("AB1"), {}, {}).empty());
    // A wide margin over the 1 second set: it shows that the wait ends without making the test
    // depend on a fast machine.
    QVERIFY(t.elapsed() < 10000);
    QVERIFY(told.last().startsWith(QStringLiteral("ATTENTION!|Connection error ")));
}

void test_pca::settings()
{
    pca_client c(h->config(), nullptr);
    QCOMPARE(c.postserv(), std::make_pair(QStringLiteral("SECRETKEY9"), QStringLiteral("English")));
    h->raw_sql(QStringLiteral("hqfix"), QStringLiteral("DELETE FROM c_code WHERE code LIKE 'postserv%' OR code LIKE 'timeout%'"));
    // A value without a comma is taken as the language alone, and the key comes back empty.
    h->code(QStringLiteral("pca"), QStringLiteral("postserv"), QStringLiteral("Welsh"));
    h->code(QStringLiteral("pca"), QStringLiteral("timeout"), QStringLiteral("45"));
    pca_client d(h->config(), nullptr);
    QCOMPARE(d.postserv(), std::make_pair(QString(), QStringLiteral("Welsh")));
    // Without the two leading characters, "45" holds no seconds behind them, and the time-out
    // falls back to 30.
    QCOMPARE(d.timeout_seconds(), 30);
    h->raw_sql(QStringLiteral("hqfix"), QStringLiteral("DELETE FROM c_code WHERE code LIKE 'timeout%'"));
    h->code(QStringLiteral("pca"), QStringLiteral("timeout"), QStringLiteral("xx45"));
    pca_client e(h->config(), nullptr);
    QCOMPARE(e.timeout_seconds(), 45);
    QCOMPARE(pca_client::xml_escape(QStringLiteral("a<b>&\"'")), QStringLiteral("a&lt;b&gt;&amp;&quot;&apos;"));
}

void test_pca::address_page_takes_the_address()
{
    h->code(QStringLiteral("pca"), QStringLiteral("pcaon"), QStringLiteral("Y"));
    h->code(QStringLiteral("pca"), QStringLiteral("pcanation1"), QStringLiteral("GB "));
    // The guest's nation1 matches the pcanation1 setting, blank included, which puts this guest
    // among those the lookup is meant for.
    h->guest(house_fixture::guest_no(9), QStringLiteral("01"), {{QStringLiteral("nation1"), QStringLiteral("GB ")}});
    guests::s_guest f;
    f.start();
    QVERIFY(f.cursor(QStringLiteral("s_guest"))->seek(QStringLiteral("001001") + house_fixture::guest_no(9)));
    // Navigating brings the found guest into the form before editing starts; the post code can
    // only be changed in edit mode, so that is checked before going on.
    f.bar->navrefresh();
    f.bar->cmdedit_click();
    QVERIFY(f.bar->editmode());
    f.show_page(2);
    guests::address_page& p = *f.page2();
    // the dialog closed with its close button: nothing taken
    fake->answers = {{200, find_answer}};
    // The driver works the dialog in place of a user. It is set before the post code is confirmed,
    // since that is what opens the dialog.
    guests::m_pca::driver() = [](guests::m_pca& d) { d.cmdclose->click(); };
    // Enter, set and confirm repeat what a clerk does: going into the box, changing it and leaving
    // it. The lookup comes with the last step.
    forms::enter(*p.i_zip);
    forms::set(*p.i_zip, xbase::value(QStringLiteral("AB1 2CD")));
    forms::confirm(*p.i_zip);
    QCOMPARE(f.cursor(QStringLiteral("s_guest"))->text(QStringLiteral("street")).trimmed(), QString());
    // the first address chosen
    fake->answers = {{200, find_answer}, {200, retrieve_answer}};
    guests::m_pca::driver() = [](guests::m_pca& d) { d.select(0); };
    forms::enter(*p.i_zip);
    // A different code from the first try, so that the box changes again. The address found
    // carries AB1 2CD, and that replaces the typed AB1 2CE in the guest's record.
    forms::set(*p.i_zip, xbase::value(QStringLiteral("AB1 2CE")));
    forms::confirm(*p.i_zip);
    // The driver is shared by all dialogs of this kind, so it is taken away once this part is
    // done.
    guests::m_pca::driver() = nullptr;
    db::cursor& g = *f.cursor(QStringLiteral("s_guest"));
    // Of the 60 characters in Line1, the first 40 are kept.
    QCOMPARE(g.text(QStringLiteral("street")), QString(40, u'L'));
    QCOMPARE(g.text(QStringLiteral("user11")).trimmed(), QStringLiteral("Flat 2"));
    // Line4 and Line5 are joined with one blank, and the empty Line3 leaves no gap in front of
    // them.
    QCOMPARE(g.text(QStringLiteral("user12")).trimmed(), QStringLiteral("Old Town North"));
    QCOMPARE(g.text(QStringLiteral("zip")).trimmed(), QStringLiteral("AB1 2CD"));
    // The town is cut in the same way, from 30 characters to 25.
    QCOMPARE(g.text(QStringLiteral("city")), QString(25, u'T'));
    QCOMPARE(g.text(QStringLiteral("state")).trimmed(), QStringLiteral("Aberdeenshire"));
    QCOMPARE(int(fake->requests.size()), 3);  // one find per change, one retrieve: the filling asked nothing more
    // an emptied post code asks for one
    told.clear();
    forms::enter(*p.i_zip);
    // An empty code leads to a message asking for one, and no further answer is queued because
    // none should be needed.
    forms::set(*p.i_zip, xbase::value(QString()));
    forms::confirm(*p.i_zip);
    QCOMPARE(told.value(0), QStringLiteral("ATTENTION!|Please enter Post Code for searching in Post Service!"));
    forms::messages::set_responder(before);
}

QTEST_MAIN(test_pca)
#include "test_pca.moc"
