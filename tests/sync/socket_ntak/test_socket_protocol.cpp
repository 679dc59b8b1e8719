// The socket booking protocol against a scripted peer on loopback: the whole dialogue byte for
// byte and the bookings it hands over (names, quota lines, rejected slots, arrival time, the
// announced count not binding), the same when the peer's writes are split or merged, the first
// download and no new bookings, a bad keyword, a silent peer, a refused connect, a password
// that would change its message, and TLS with the authority's certificate and a stranger's.
// No secret reaches an error, a warning or a status line.
#include <QtTest>

#include <QElapsedTimer>

#include "engines/prices/channel_connections.h"
#include "fake_channel.h"
#include "fixtures/recording_run.h"
#include "engines/sync/hw_download.h"
#include "throwaway_ca.h"

using fixtures::house_fixture;
using step = fake_channel::step;

namespace {

// Decodes UTF-8. The street name in the customer record holds a Latin-1 byte, so texts built from
// it go through QString::fromLatin1 instead.
QString s(const char* t) { return QString::fromUtf8(t); }

// The client owes this answer to each +BKLINE, also to the lines whose slot is rejected later, so
// the script repeats it after every one of them.
const QByteArray ok_line = "+OKLINE Got the booking sub-record!";

// A customer record: booking number, source, name, e-mail, reference, comment.
QByteArray cust(const char* no, const char* name, const char* ref)
{
    // The fields are told apart by position alone, so the runs of tabs matter: four empty fields
    // stand between the street and `ref`, and one between `ref` and the comment. Dropping a tab
    // would shift everything behind it. The blank after \xc5 also ends the hex escape.
    return QByteArray("+CUST ") + no + "\tweb\t" + name + "\t+36 1 555\tguest@example.org\tx\tHU\tF\xc5 utca 1\t\t\t\t\t" + ref +
           "\t\tlate arrival";
}

// The opening shared by the scripts that get past the password. 'S' steps are what the peer sends,
// 'C' steps what it must hear. `reference` is one less than the connection's in_count: a house
// with 42 sends "+CUSTRF 41", a new one with 0 sends "+CUSTRF -1".
std::vector<step> login(long long reference)
{
    // User and password equal what socket_house stores by default; changing one side alone breaks
    // every dialogue.
    return {{'S', "+HELLO hw-service 1.0"},
            {'C', "+USER anna"},
            {'S', "+OK user known"},
            {'C', "+PASSWD s3cret"},
            {'S', "+AUTH welcome"},
            {'C', "+OK I'm just fine, a bit tired though."},
            {'S', "+NUMBK 3"},
            {'C', "+CUSTRF " + QByteArray::number(reference)}};
}

// Counts whole days and multiplies, so no time zone can move the date: 5 March 2027 is day 20882,
// which gives 1804204800.
long long epoch_seconds(int y, int m, int d) { return QDate(1970, 1, 1).daysTo(QDate(y, m, d)) * 86400LL; }

// Three bookings while two are announced.
std::vector<step> three_bookings()
{
    // Reference 41 ties this script to a house created with in_count 42.
    std::vector<step> v = login(41);
    // A quota line may carry its date as ISO text or as seconds since 1970. The second booking
    // uses seconds and must still end up with the calendar dates 2027-03-05 and 2027-03-06.
    const QByteArray d1 = QByteArray::number(epoch_seconds(2027, 3, 5)), d2 = QByteArray::number(epoch_seconds(2027, 3, 6));
    // The first booking has two rooms on one date and a proper time. The second has dates out of
    // order and two slots that do not exist, R13 and X2. The third has a time without a colon and
    // the highest slot, R12.
    const std::vector<step> rest = {
        {'S', "+NEWBKS 2"},
        {'C', "+HITME WOW! New bookings! Tell me more!"},
        {'S', "+BOOKNO 7001"},
        {'C', "+OKBKG Got the booking number!"},
        {'S', cust("BK1", "Anna  Berg", "42")},
        {'C', "+OKCUST Got the customer record!"},
        {'S', "+BKLINE x\t2027-03-01\t14:30\tDorm\tR1\t2\tEUR 20"},
        {'C', ok_line},
        {'S', "+BKLINE x\t2027-03-01\t\tPrivate\tR3\t1\tEUR 50"},
        {'C', ok_line},
        {'S', "+BOOKNO 7002"},
        {'C', "+OKBKG Got the booking number!"},
        {'S', cust("BK2", "Madonna", "43")},
        {'C', "+OKCUST Got the customer record!"},
        {'S', "+BKLINE x\t" + d1 + "\t\tDorm\tR1\t1\t"},
        {'C', ok_line},
        {'S', "+BKLINE x\t" + d2 + "\t\tDorm\tR2\t1\t"},
        {'C', ok_line},
        {'S', "+BKLINE x\t" + d1 + "\t\tDorm\tR1\t1\t"},
        {'C', ok_line},
        {'S', "+BKLINE x\t" + d1 + "\t\tSuite\tR13\t1\t"},
        {'C', ok_line},
        {'S', "+BKLINE x\t" + d1 + "\t\tSuite\tX2\t1\t"},
        {'C', ok_line},
        {'S', "+BOOKNO 7003"},
        {'C', "+OKBKG Got the booking number!"},
        {'S', cust("BK3", "Jean Luc  Picard", "44")},
        {'C', "+OKCUST Got the customer record!"},
        {'S', "+BKLINE x\t2027-04-01\t1400\tDorm\tR12\t1\t"},
        {'C', ok_line},
        {'S', "+NOMORE bye"}};
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
}

// Keeps the 'C' texts in script order, which is the form peer.heard() is compared with; a missing,
// extra or reordered client message therefore fails the test.
std::vector<QByteArray> client_part(const std::vector<step>& script)
{
    std::vector<QByteArray> out;
    for (const step& st : script)
        if (st.who == 'C')
            out.push_back(st.text);
    return out;
}

// The entries of a handed-over booking, one "key=value" each (dates as ISO text).
QStringList entries(const std::vector<engines::sync::booking_record::entry>& b)
{
    // Order is kept and keys may repeat, as "quotas" and "quota" do, so a list is built and not a
    // map.
    QStringList out;
    for (const auto& e : b) {
        QString v = e.value.toString();
        // The prefixes "date:" and "time:" make the type visible: an arrival without a time of day
        // must be handed over as a date, not as a date-time at midnight.
        if (e.value.typeId() == QMetaType::QDate)
            v = s("date:") + e.value.toDate().toString(Qt::ISODate);
        if (e.value.typeId() == QMetaType::QDateTime)
            v = s("time:") + e.value.toDateTime().toString(s("yyyy-MM-dd hh:mm"));
        out << e.key + u'=' + v;
    }
    return out;
}

QString customer_data(const char* no, const char* name, const char* ref)
{
    // Cuts the six characters of "+CUST " and turns each byte into one character, because the mail
    // body repeats the record undecoded, tabs and doubled blanks included.
    return QString::fromLatin1(cust(no, name, ref).mid(6));
}

// A house with the single connection HW1 pointing at a port on loopback. `fx` must outlive the run
// built on it, which the tests get by declaring the house first.
struct socket_house {
    house_fixture fx;
    socket_house(int port, long long in_count, const QByteArray& password = "s3cret", bool secure = false)
    {
        fx.house();
        QString problem;
        // The column takes the sealed text, not the password itself. If sealing fails, `problem`
        // is not looked at and the column stays empty.
        const auto sealed = engines::prices::channel_credentials::seal(fx.root(), s("HW1"), s("in_passwd"), password, problem);
        // The port travels as text in in_path. in_secure switches the same dialogue to TLS.
        fx.insert(s("s_internet"), {{s("id"), s("HW1")},
                                    {s("is_enabled"), true},
                                    {s("in_stype"), s("W")},
                                    {s("in_server"), s("127.0.0.1")},
                                    {s("in_path"), QString::number(port)},
                                    {s("in_secure"), secure},
                                    {s("in_user"), s("anna")},
                                    {s("in_passwd"), sealed.value_or(QString())},
                                    {s("in_count"), xbase::decimal(in_count)}});
    }
};

// Both initialisers run before the download. The result is the number of bookings handed over, 0
// when there are none and -1 on failure, even if some bookings were imported before it.
int download(fixtures::recording_run& run)
{
    engines::sync::init_socket(run);
    engines::sync::control_init_hw(run);
    return engines::sync::internet_one_download_hw(run);
}

}  // namespace

class test_socket_protocol : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds this by the suffix "_data" and runs the test once per row, so both names have
    // to change together.
    void dialogue_byte_for_byte_data();
    void dialogue_byte_for_byte();
    void first_download_without_bookings();
    void failures();
    void tls();
};

void test_socket_protocol::dialogue_byte_for_byte_data()
{
    // The column name must equal the variable in QFETCH. The enum travels as int and is cast back
    // when the peer is made.
    QTest::addColumn<int>("writes");
    QTest::newRow("whole") << int(fake_channel::writes::whole);
    QTest::newRow("split") << int(fake_channel::writes::split);
    QTest::newRow("merged") << int(fake_channel::writes::merged);
}

void test_socket_protocol::dialogue_byte_for_byte()
{
    QFETCH(int, writes);
    const std::vector<step> script = three_bookings();
    // The qualified name is the enum; the bare `writes` is the fetched int that hides nothing
    // here.
    fake_channel peer(script, fake_channel::writes(writes));
    socket_house h(peer.port(), 42);
    fixtures::recording_run run(h.fx, s("hw"));
    run.stand_on(s("HW1"));
    // Three although the peer announced two: reading goes on until "+NOMORE ". The booking with
    // rejected slots counts as well.
    QCOMPARE(download(run), 3);
    // The peer may still be reading the last answer when the download returns, so the comparison
    // is retried for a while.
    QTRY_COMPARE(peer.heard(), client_part(script));
    QCOMPARE(run.error_lines(), QStringList());
    QCOMPARE(run.status_lines, QStringList{s("HW1: bookings downloaded: 3")});
    QCOMPARE(run.imported.size(), size_t(3));

    // The record is followed directly by one line per quota line: date, room type, number and
    // price, without the time of arrival.
    const QString mail1 = customer_data("BK1", "Anna  Berg", "42") + s("2027-03-01, Dorm, 2, EUR 20\n2027-03-01, Private, 1, EUR 50\n");
    // A quota line has twelve places, one per slot: two in R1 and one in R3 give -2 in the first
    // and -1 in the third, and per=3. The departure is the day after the last night. "Anna  Berg"
    // is two words, so it splits into first and last name.
    QCOMPARE(entries(run.imported[0]),
             (QStringList{s("f_regnr=BK1"), s("regnr=42"), s("fromd=web"), s("tel=+36 1 555"), s("mail=guest@example.org"),
                          s("cou=HU"), QString::fromLatin1("str=F\xc5 utca 1"), s("txt=late arrival"), s("firstname=Anna"),
                          s("lastname=Berg"), s("quotas=START"), s("quota=2027-03-01 -2 0 -1 0 0 0 0 0 0 0 0 0"),
                          s("quotas=STOP"), s("arrival=time:2027-03-01 14:30"), s("depart=date:2027-03-02"), s("per=3"),
                          s("mail_body=") + mail1}));
    QCOMPARE(run.booking_errors[0].first, 0);
    // dates not grouped give a quota line per run of a date; rejected slots in line order
    const QStringList second = entries(run.imported[1]);
    // One word gives no first name, so the last name already stands at index 8. The latest night
    // is the 6th although the lines end with the 5th, hence departure on the 7th.
    QCOMPARE(second.mid(8, 8), (QStringList{s("lastname=Madonna"), s("quotas=START"),
                                            s("quota=2027-03-05 -1 0 0 0 0 0 0 0 0 0 0 0"),
                                            s("quota=2027-03-06 0 -1 0 0 0 0 0 0 0 0 0 0"),
                                            s("quota=2027-03-05 -1 0 0 0 0 0 0 0 0 0 0 0"), s("quotas=STOP"),
                                            s("arrival=date:2027-03-05"), s("depart=date:2027-03-07")}));
    // Accepted lines are not summed over the whole booking: three lines of one each still give 1,
    // whereas the two neighbouring lines of one date above gave 3.
    QCOMPARE(second.at(16), s("per=1"));
    QCOMPARE(run.booking_errors[1].first, engines::sync::in_error_bad_room);
    QCOMPARE(run.booking_errors[1].second, s("R13, X2"));
    // three words stay whole; a time without a colon is no time
    const QStringList third = entries(run.imported[2]);
    // The doubled blank shrinks to one in the name, unlike in the mail body.
    QCOMPARE(third.at(8), s("lastname=Jean Luc Picard"));
    QVERIFY(!third.join(u' ').contains(s("firstname=")));
    QVERIFY(third.contains(s("arrival=date:2027-04-01")));
    // R12 is the last valid slot and fills the twelfth place.
    QVERIFY(third.contains(s("quota=2027-04-01 0 0 0 0 0 0 0 0 0 0 0 -1")));
    QVERIFY(!run.everything_shown().contains(s("s3cret")));
}

void test_socket_protocol::first_download_without_bookings()
{
    // An in_count of 0 is a connection that has not downloaded yet, and gives reference -1.
    std::vector<step> script = login(-1);
    script.push_back({'S', "+NEWBKS 0"});
    fake_channel peer(script);
    socket_house h(peer.port(), 0);
    fixtures::recording_run run(h.fx, s("hw"));
    run.stand_on(s("HW1"));
    QCOMPARE(download(run), 0);
    QTest::qWait(400);   // the program says nothing after its +CUSTRF
    // A plain comparison after the wait: a retrying one would pass at once and miss a message sent
    // too late.
    QCOMPARE(peer.heard(), client_part(script));
    QCOMPARE(run.status_lines, QStringList());
    QCOMPARE(run.error_lines(), QStringList());
}

void test_socket_protocol::failures()
{
    const QString bad = QString::number(engines::sync::in_error_bad_dialog);
    {   // "+NOMORE" without its blank: the booking before stays imported
        std::vector<step> script = login(41);
        for (const step& st : std::vector<step>{{'S', "+NEWBKS 1"},
                                                {'C', "+HITME WOW! New bookings! Tell me more!"},
                                                {'S', "+BOOKNO 1"},
                                                {'C', "+OKBKG Got the booking number!"},
                                                {'S', cust("BK1", "Anna Berg", "42")},
                                                {'C', "+OKCUST Got the customer record!"},
                                                {'S', "+NOMORE"}})
            script.push_back(st);
        fake_channel peer(script);
        socket_house h(peer.port(), 42);
        fixtures::recording_run run(h.fx, s("hw"));
        run.stand_on(s("HW1"));
        QCOMPARE(download(run), -1);
        QCOMPARE(run.imported.size(), size_t(1));
        // The part after the number names the keywords that were awaited, then what came instead.
        QCOMPARE(run.error_lines(), QStringList{s("0/") + bad + s(": +BOOKNO/NOMORE | +NOMORE")});
    }
    {   // a peer that falls silent: the read ends with the run's time-out
        fake_channel peer({{'S', "+HELLO x"}, {'C', "+USER anna"}, {'Z', {}}});
        socket_house h(peer.port(), 1);
        fixtures::recording_run run(h.fx, s("hw"));
        run.stand_on(s("HW1"));
        // Has to be set before the download starts; it bounds the wait for the peer's missing
        // answer to +USER.
        run.read_ms = 300;
        QElapsedTimer t;
        t.start();
        QCOMPARE(download(run), -1);
        // A loose limit, far above 300 ms, so a slow machine passes but a read that ignores
        // read_ms does not.
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(run.error_lines(), QStringList{s("0/") + bad + s(": +OK | +ERROR")});
        QVERIFY(!run.everything_shown().contains(s("s3cret")));
    }
    int closed_port = 0;
    {
        QTcpServer gone;
        // Port 0 lets the system pick a free one. The server is destroyed at the end of the block,
        // which leaves a port number nobody listens on.
        gone.listen(QHostAddress::LocalHost, 0);
        closed_port = gone.serverPort();
    }
    {   // nobody listens
        socket_house h(closed_port, 1);
        fixtures::recording_run run(h.fx, s("hw"));
        run.stand_on(s("HW1"));
        QCOMPARE(download(run), -1);
        QCOMPARE(run.error_lines().size(), 1LL);
        QVERIFY2(run.error_lines()[0].endsWith(s("/") + QString::number(engines::sync::in_error_server_unreachable) + s(": 127.0.0.1")),
                 qPrintable(run.error_lines()[0]));
    }
    {   // a TAB in the password would change its message: refused before anything is sent
        // The closed port proves the order: had a connect been tried first, the error would be the
        // unreachable server and not the credentials.
        socket_house h(closed_port, 1, "s3cret\tmore");
        fixtures::recording_run run(h.fx, s("hw"));
        run.stand_on(s("HW1"));
        QCOMPARE(download(run), -1);
        QCOMPARE(run.error_lines().size(), 1LL);
        QVERIFY(run.error_lines()[0].startsWith(s("0/") + QString::number(engines::sync::in_error_bad_credentials) + s(": HW1 | ")));
        QVERIFY(!run.everything_shown().contains(s("s3cret")));
        QVERIFY(!run.socket() || !run.socket()->connected());
    }
}

void test_socket_protocol::tls()
{
    // Static, so the temporary folder with its keys lasts until the process ends.
    static throwaway_ca ca;
    QVERIFY(ca.made);
    // Changes the default TLS configuration of the process, so it must come before the first
    // client is set up.
    ca.trust();
    std::vector<step> script = login(9);
    script.push_back({'S', "+NEWBKS 0"});
    {
        fake_channel peer(script, fake_channel::writes::split, fake_channel::tls_identity{ca.server, ca.server_key});
        socket_house h(peer.port(), 10, "s3cret", true);
        fixtures::recording_run run(h.fx, s("hw"));
        run.stand_on(s("HW1"));
        QCOMPARE(download(run), 0);
        QCOMPARE(run.error_lines(), QStringList());
        QTRY_COMPARE(peer.heard(), client_part(script));
        QVERIFY(run.warnings.empty());
    }
    {   // a certificate no authority of ours signed
        fake_channel peer(script, fake_channel::writes::whole, fake_channel::tls_identity{ca.stranger, ca.stranger_key});
        socket_house h(peer.port(), 10, "s3cret", true);
        fixtures::recording_run run(h.fx, s("hw"));
        run.stand_on(s("HW1"));
        QCOMPARE(download(run), -1);
        QCOMPARE(run.error_lines().size(), 1LL);
        QVERIFY(run.error_lines()[0].contains(s("/") + QString::number(engines::sync::in_error_server_unreachable) + s(": 127.0.0.1")));
        // The handshake ends before "+USER", so neither user nor password reached the stranger.
        QVERIFY(peer.heard().empty());
    }
}

QTEST_MAIN(test_socket_protocol)
#include "test_socket_protocol.moc"
