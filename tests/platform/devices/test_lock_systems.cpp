// The lock systems' telegrams byte for byte, and each driver against its loopback encoder:
// answers whole and in pieces, late, wrong or missing, the EVVA readiness question, the
// VingCard check-out before the check-in, the Assa Abloy joiner card and its repeat, and
// values from data that must not change a telegram. A hostile encoder besides: silent, late
// (a card's answer after its time-out is never the next card's), flooding, busy for ever;
// every wait is bounded and short.
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include "platform/devices/lock_encoder_sim.h"
#include "platform/devices/lock_system.h"
#include "platform/devices/lock_telegrams.h"

using namespace devices;
using namespace devices::locks;

namespace {

// Called with a date alone it gives midnight. The tests use that for an arrival whose hour is
// unknown: card_start() is expected to turn at(2024, 3, 5) into 14:00, not 00:00.
QDateTime at(int y, int m, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi));
}

// Zone numbers count from 1 and the string from 0, so zones({2, 12}) sets places 1 and 11 of the
// forty. Numbers must stay within 1 to 40; zones({}) is forty zeros, not an empty string.
QString zones(std::initializer_list<int> on)
{
    QString z(40, u'0');
    for (int i : on)
        z[i - 1] = u'1';
    return z;
}

// Takes ints so that control bytes such as 0x06 can be listed as plain numbers; each is cast to
// char on its own, which also lets a zero byte through where a C string would end.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int c : b)
        out += char(c);
    return out;
}

// Waits for the driver's final answer as the engine does: on its signals, never spinning.
answer wait_for(lock_system& sys, const std::function<answer()>& poll, int limit_ms = 20000)
{
    // The first poll comes before the loop: an answer that is already final may bring no further
    // signal, and the loop would then end with the limit.
    answer a = poll();
    if (a.final())
        return a;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // The loop is the context object, so the connection dies with it; the lambda holds references
    // to locals of this function and must not run after the return.
    QObject::connect(&sys, &lock_system::changed, &loop, [&] {
        if (a.final())
            return;   // signals already queued when the answer came
        a = poll();
        if (a.final())
            loop.quit();
    });
    // The test's own limit, apart from the driver's time-outs: if it runs out, the caller gets
    // code -99 instead of a wait without end.
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        a = answer::error(-99);
        loop.quit();
    });
    // Started after both connections are made. No signal can slip in between, since queued events
    // are delivered once loop.exec() runs.
    limit.start(limit_ms);
    loop.exec();
    return a;
}

// A start may be settled inside init_() or stay pending until a connection succeeds or fails. In
// the second case the loop ends with start_finished, for success and failure alike, so the state
// is read again afterwards.
bool started(lock_system& sys)
{
    sys.init_();
    if (sys.state() == lock_system::start_state::pending) {
        QEventLoop loop;
        QObject::connect(&sys, &lock_system::start_finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return sys.state() == lock_system::start_state::started;
}

// Settings for a driver that talks to the simulator on its port. The user time-out of 2 seconds
// keeps the no-answer cases short; tests that need it shorter set 1 afterwards.
settings tcp(const QString& system, quint16 port, const QString& address = QStringLiteral("01"))
{
    settings s;
    s.system = system;
    s.encoder_address = address;
    s.port = QString::number(port);
    s.user_timeout_s = 2;
    return s;
}

// The card most tests start from: room 101, bed 3, zones 2 and 12, leaving on 8 March 2024 at
// 11:00. "now" is fixed at 09:37 on 5 March, so start times in expected telegrams don't depend on
// the clock. The user is padded to ten characters on purpose; the telegrams are expected to hold
// the bare "MAX".
card a_card()
{
    card c;
    c.room = QStringLiteral("101");
    c.bed = 3;
    c.departure = at(2024, 3, 8, 11);
    c.zones = zones({2, 12});
    c.user = QStringLiteral("MAX       ");
    c.now = at(2024, 3, 5, 9, 37);
    return c;
}

// EVVA as the driver holds its input, for the flood.
struct evva_probe : evva_lock {
    using evva_lock::evva_lock;
    // Reaches the driver's input buffer by inheritance. hostile_encoder_flooding() samples it at
    // each changed signal to find the largest size.
    qsizetype held() const { return in_.size(); }
};

// Picks one kind of request out of the simulator's log by its opening: "CCC;" counts the status
// questions and leaves "CCA;" and "CCB;" out.
int count_of(const std::vector<QByteArray>& requests, const char* start)
{
    return int(std::count_if(requests.begin(), requests.end(), [start](const QByteArray& r) { return r.startsWith(start); }));
}

// Stands in for the Timelox object: it logs what it is given and answers from a list. The test
// keeps a bare pointer to it to read the logs and change the answers while the driver owns it.
class fake_timelox : public timelox_encoder {
public:
    QStringList issued, asked;
    QStringList statuses;   // answered in turn; the last one stays
    void IssueCard(const QString& r) override { issued << r; }
    QString ReadStatusForRequest(const QString& r) override
    {
        asked << r;
        // With RC4, RC4, RC0 in the list, the first two questions take their entry out and the
        // third and later ones get RC0. An empty list gives an empty string.
        return statuses.size() > 1 ? statuses.takeFirst() : statuses.value(0);
    }
};

}  // namespace

// QtTest runs each private slot as a test of its own. A failed QCOMPARE or QVERIFY returns from
// the slot at once, so the later steps of that slot are skipped, and whatever must be undone has
// to hang on a destructor.
class test_lock_systems : public QObject {
    Q_OBJECT

private slots:
    void timelox_request_and_status();
    void timelox_without_object_does_not_start();
    void messerschmitt_telegram();
    void messerschmitt_answers();
    void evva_telegrams();
    void evva_issue_and_read();
    void evva_readiness();
    void vingcard_message();
    void vingcard_checkout_then_checkin();
    void dialock_message();
    void dialock_answers();
    void assaabloy_requests();
    void assaabloy_joiner_and_read();
    void values_from_data_cannot_change_a_telegram();
    void simulator_nelv();
    void no_port_or_no_encoder_fails_the_start();
    void hostile_encoder_silent();
    void hostile_encoder_late_answers();
    void hostile_encoder_busy_for_ever();
    void hostile_encoder_flooding();
};

// First the request and status texts on their own, then the driver with a fake object: a card
// written after two busy answers, and one whose encoder stays busy until the user time-out.
void test_lock_systems::timelox_request_and_status()
{
    settings s;
    s.system = QStringLiteral("timelox");
    s.encoder_address = QStringLiteral("01");
    card c = a_card();
    c.reservation = true;
    // The X stands at place 23, behind eight blanks. The expected US item holds neither: the name
    // is cut to its field and the blanks at its end go too.
    c.match1 = QStringLiteral("MUSTERMANN MAX        X");
    QCOMPARE(timelox_issue(s, c), QStringLiteral("CCA;EA01;CO202403081100;GR101;USMUSTERMANN MAX;CR2,12;"));
    // With no zone set the CR item is left out altogether, while US stays in the telegram with
    // nothing behind it when there is no reservation. The additional text is expected at the very
    // end, as entered.
    c.zones = zones({});
    c.reservation = false;
    s.additional = QStringLiteral("XY;");
    QCOMPARE(timelox_issue(s, c), QStringLiteral("CCA;EA01;CO202403081100;GR101;US;XY;"));
    QCOMPARE(timelox_status_request(s), QStringLiteral("CCC;EA01;"));
    QCOMPARE(timelox_status(QStringLiteral("CCC;RC0;")).code, 0);
    // RC4 means the encoder is still working. It becomes -1, the code for "no final answer yet",
    // so the driver goes on asking.
    QCOMPARE(timelox_status(QStringLiteral("CCC;RC4;")).code, -1);
    QCOMPARE(timelox_status(QStringLiteral("CCC;RC7;ETno card;")).text, QStringLiteral("no card"));

    // the driver: busy, then written; and an encoder that stays busy is given up
    auto* fake = new fake_timelox;
    fake->statuses = {QStringLiteral(";RC4;"), QStringLiteral(";RC4;"), QStringLiteral(";RC0;")};
    // The maker wraps the same pointer at every call, so it may serve one driver only; a second
    // call would give the fake two owners. After the driver is built and started, the fake lives
    // as long as the driver does.
    install_timelox_maker([fake](const QString&, const QString&) { return std::unique_ptr<timelox_encoder>(fake); });
    // The maker is shared by the whole process, and timelox_without_object_does_not_start() needs
    // it gone. A destructor removes it even when a comparison above returns early.
    struct uninstall {
        ~uninstall() { install_timelox_maker({}); }
    } later;
    s.user_timeout_s = 1;
    timelox_lock lock(s);
    // A short pause between status questions: the two busy answers cost some 40 ms, and many
    // questions fit into the one second of the time-out.
    lock.status_pause_ms = 20;
    QVERIFY(started(lock));
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, 0);
    QCOMPARE(fake->issued.size(), 1);
    // Two busy answers and the final one need at least three questions, while the request itself
    // went out once: busy means ask again, not write again.
    QVERIFY(fake->asked.size() >= 3);
    QCOMPARE(fake->asked.first(), QStringLiteral("CCC;EA01;"));
    // The single entry stays in the list, so every further question is answered with busy and the
    // card has to end by the time-out.
    fake->statuses = {QStringLiteral(";RC4;")};
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, int(hq_timeout));
}

// No maker is installed here, so the driver has no object to talk to and its start must fail
// rather than leave a driver that fails at the first card.
void test_lock_systems::timelox_without_object_does_not_start()
{
    settings s;
    s.system = QStringLiteral("timelox");
    timelox_lock lock(s);
    QVERIFY(!started(lock));
}

// The telegram has fixed places and no separators, so one field of the wrong width would shift all
// that follow. The sizes add up: 26 characters up to the departure hour, one "0", sixteen zeros
// and forty zone places make 83.
void test_lock_systems::messerschmitt_telegram()
{
    settings s;
    s.encoder_address = QStringLiteral("3");
    card c = a_card();
    c.departure = at(2024, 3, 5, 11);
    // Zones 1 and 3 give "1010" and 36 zeros: the zone string goes into the telegram place by
    // place.
    c.zones = zones({1, 3});
    const QByteArray t = *messerschmitt_issue(s, c);
    QCOMPARE(t.size(), 83);
    QCOMPARE(t, QByteArray("41       10103110503202411") + "0" + QByteArray(16, '0') + "1010" + QByteArray(36, '0'));
    // Places 14 and 15 hold "11" while the additional setting is empty; the setting replaces them
    // and moves nothing else.
    s.additional = QStringLiteral("20");
    QCOMPARE(messerschmitt_issue(s, c)->mid(14, 2), QByteArray("20"));
    // Eleven characters for a room field of ten. A cut number could be another, existing room, so
    // the result is empty instead of a telegram.
    c.room = QStringLiteral("12345678901");   // longer than its field: refused, never cut
    QVERIFY(!messerschmitt_issue(s, c));
}

// The table checks the parser by itself: a whole answer is 15 bytes, the "72", ten places for the
// room, two for the encoder and one digit for the result. After it the driver runs against the
// simulator, where each script() entry settles the reply to one request.
void test_lock_systems::messerschmitt_answers()
{
    const struct {
        QByteArray in;
        int code;
    } cases[] = {
        {"72       10101" "0", 0},  {"72       10101" "2", room_not_found}, {"72       10101" "6", bad_data},
        {"72       10101" "9", bad_response}, {"72       101", -1},   // not whole yet
        {"99xx", -1},                                                  // no answer of ours
    };
    for (const auto& c : cases) {
        // The parser takes what it has used out of the buffer, hence a copy that may be changed.
        QByteArray b = c.in;
        QCOMPARE(messerschmitt_take(b).code, c.code);
    }

    lock_encoder_sim sim(QStringLiteral("messerschmitt"));
    QVERIFY(sim.start());
    messerschmitt_lock lock(tcp(QStringLiteral("messerschmitt"), sim.port()));
    QVERIFY(started(lock));
    sim.pieces = 4;   // the answer comes in pieces: taken only when whole
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, 0);
    // An answer in four pieces must not lead to a second request, since each one would write a
    // card.
    QCOMPARE(sim.requests().size(), size_t(1));
    QCOMPARE(sim.requests()[0].size(), 83);
    // garbage first, then the room refused
    sim.script({{QByteArray("XYZ"), 0}, {QByteArray("72       10101") + "2", 50, 3}});
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, int(room_not_found));
    // no answer: the user time-out
    sim.script({});
    QElapsedTimer t;
    t.start();
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, int(hq_timeout));
    // The time-out is the 2 seconds set by tcp(). The lower bound shows that the driver waited
    // them out and didn't fail for another reason at once.
    QVERIFY(t.elapsed() >= 2000);
}

// Fields are parted by the byte 0xB3, and empty ones keep their separators, so a field is found by
// counting. The telegram runs from 0x02 to 0x03 0x0D.
void test_lock_systems::evva_telegrams()
{
    settings s;
    s.encoder_address = QStringLiteral("01");
    s.evva_start = QStringLiteral("0014");
    card c = a_card();
    c.reservation = true;
    // The validity start is written as hour, day, month and two-digit year. An arrival at 15:00
    // still gives "14050324", since a planned start is not put later than 14 o'clock.
    c.arrival = at(2024, 3, 5, 15);
    c.reservation_arrival = at(2024, 3, 5, 15);
    const QByteArray sep(1, char(0xB3));
    const QByteArray t = evva::issue(s, c);
    QCOMPARE(t, QByteArray("\x02") + sep + "CC1" + sep + "01" + sep + "E" + sep + "101" + sep + sep + sep + sep + "212" +
                    sep + sep + "14050324" + sep + "11080324" + sep + "MAX" + sep + sep + sep + "\x03\x0D");
    // An earlier arrival wins over 14 o'clock, in whole hours: 09:30 gives "09". Without an
    // arrival the hour is 14 again, and without a reservation there is no start at all.
    c.arrival = at(2024, 3, 5, 9, 30);
    QCOMPARE(evva::validity_start(s, c), QStringLiteral("09050324"));
    c.arrival = QDateTime();
    QCOMPARE(evva::validity_start(s, c), QStringLiteral("14050324"));
    c.reservation = false;
    QCOMPARE(evva::validity_start(s, c), QString());
    // The third character of the additional setting replaces the kind "E" by "T", in the issue and
    // the read telegram alike.
    s.additional = QStringLiteral("20T");
    QVERIFY(evva::issue(s, c).startsWith(QByteArray("\x02") + sep + "CN2" + sep + "01" + sep + "T" + sep));
    QCOMPARE(evva::read(s), QByteArray("\x02") + sep + "LT" + sep + "01" + sep + "T" + sep + "\x03\x0D");
    // One character is too short to hold a kind at its third place, so "E" is used again.
    s.additional = QStringLiteral("2");
    QCOMPARE(evva::read(s), QByteArray("\x02") + sep + "LT" + sep + "01" + sep + "E" + sep + "\x03\x0D");
}

void test_lock_systems::evva_issue_and_read()
{
    lock_encoder_sim sim(QStringLiteral("evva"));
    QVERIFY(sim.start());
    evva_lock lock(tcp(QStringLiteral("evva"), sim.port()));
    // The driver asks this hook for the text of a code such as "EVVA-XE", made of the system and
    // the answer's kind. An empty string means that the code is unknown.
    lock.code_text = [](const QString& code) { return code == u"EVVA-XE" ? QStringLiteral("card refused") : QString(); };
    QVERIFY(started(lock));
    sim.pieces = 3;
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, 0);
    // One card takes two requests: the single byte 0x05, which asks whether the encoder is ready,
    // and after its 0x06 the card telegram.
    QCOMPARE(sim.requests().size(), size_t(2));
    QCOMPARE(sim.requests()[0], QByteArray(1, 0x05));
    // reading gives back what the card holds, the whole telegram as content
    QCOMPARE(lock.read_card_().code, 0);
    // A reading is polled with poll_read_(), a card with poll_(); the content is filled in once
    // the reading has ended with 0.
    QCOMPARE(wait_for(lock, [&] { return lock.poll_read_(); }).code, 0);
    QCOMPARE(content_field(lock.cardcontent, 1), QStringLiteral("LT"));
    QCOMPARE(content_field(lock.cardcontent, 3), QStringLiteral("101"));
    // an answer of another kind: its text, else not understood; NAK: the data refused
    const QByteArray sep(1, char(0xB3));
    // Two entries for one card: the first answers the readiness question, the second the telegram,
    // with an acknowledgement and 10 ms later the answer proper. One entry alone would be spent on
    // the question.
    sim.script({{bytes({0x06}), 0}});
    sim.script({{bytes({0x06}), 0}, {QByteArray("\x02") + sep + "XE" + sep + "\x03\x0D", 10}});
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    const answer refused = wait_for(lock, [&] { return lock.poll_(); });
    QCOMPARE(refused.text, QStringLiteral("card refused"));
    sim.script({{bytes({0x06}), 0}});
    // 0x1F in answer to the telegram means bad data. The same byte in answer to the readiness
    // question means encoder_not_ready, as evva_readiness() shows, so the driver must know which
    // of the two it is waiting for.
    sim.script({{bytes({0x06}), 0}, {bytes({0x1F}), 10}});
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, int(bad_data));
}

void test_lock_systems::evva_readiness()
{
    lock_encoder_sim sim(QStringLiteral("evva"));
    QVERIFY(sim.start());
    evva_lock lock(tcp(QStringLiteral("evva"), sim.port()));
    // The question has a wait of its own, shortened here so that the silent case below ends
    // quickly.
    lock.ready_ms = 600;
    QVERIFY(started(lock));
    sim.script({{bytes({0x1F}), 0}});
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, int(encoder_not_ready));
    // 0x15 is no answer to the question: the wait runs out
    sim.script({{bytes({0x15}), 0}});
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, int(hq_timeout));
    // One request for each of the two cards, and both are readiness questions. A telegram sent
    // without the 0x06 would have made it three or four.
    QCOMPARE(sim.requests().size(), size_t(2));   // no card telegram went out
}

// The message has a fixed size: 18 bytes of header, the letter of the command at 18, items from 19
// in a block of 512 bytes filled up with '|', and fixed fields from 531 on.
void test_lock_systems::vingcard_message()
{
    settings s;
    s.encoder_address = QStringLiteral("7");
    s.vc_user_type = QStringLiteral("G");
    s.vc_user_group = QStringLiteral("1");
    s.vc_local_id = QStringLiteral("AB");
    card c = a_card();
    c.reservation = true;
    c.match1 = QStringLiteral("MUSTERMANN MAX FRITZ");
    c.reservation_arrival = at(2024, 3, 5, 12);
    const QByteArray g = *vingcard::encode('G', s, c);
    QCOMPARE(g.size(), vingcard::message_size);
    // The length is given because the header holds zero bytes; without it the literal would end at
    // the first of them.
    QCOMPARE(g.left(18), QByteArray("\x55\x55\x55\x55\xAA\xAA\xAA\xAA\x01\x00\x04\x00\x00\x00\x35\x02\x00\x00", 18));
    QCOMPARE(g[18], 'G');
    // The literals are split after \x1E where the next letter is a hex digit: "\x1ED2" would be
    // read as one longer escape. The name is cut to 15 characters, "MUSTERMANN MAX " with its
    // blank, and the zero byte closes the items.
    const QByteArray items = QByteArray("\x1ER101\x1ETG03\x1EU1\x1E" "D202403051200\x1EO202403081100\x1ENMUSTERMANN MAX \x1E" "A") +
                             zones({2, 12}).toLatin1() + '\0';
    QCOMPARE(g.mid(19, items.size()), items);
    QCOMPARE(g.mid(19 + items.size(), 512 - items.size()), QByteArray(512 - items.size(), '|'));
    // 531 is 19 + 512, the first byte behind the block. A short value is closed by a zero byte and
    // the rest of its field filled with 0xFF.
    QCOMPARE(g.mid(531, 3), QByteArray("7\0\xFF", 3));
    QCOMPARE(g.mid(534, 3), QByteArray("AB\0", 3));
    QCOMPARE(g.mid(541, 10), QByteArray("NELV\0\xFF\xFF\xFF\xFF\xFF", 10));
    // The check-out 'B' names the room and the user type only. Its items end after ten bytes, and
    // the filling starts right behind the zero byte.
    const QByteArray b = *vingcard::encode('B', s, c);
    QCOMPARE(b.mid(19, 12), QByteArray("\x1ER101\x1ETG03\0|", 12));
    // room;group;mode
    const struct {
        QString room;
        int bed;
        QString user_type, group;
    } parts[] = {{QStringLiteral("101;G2;A"), 3, QStringLiteral("GC"), QStringLiteral("G2")},
                 {QStringLiteral("101;G2;A"), 17, QStringLiteral("G"), QStringLiteral("G2")},
                 {QStringLiteral("101;G2;Z"), 3, QStringLiteral("G3"), QStringLiteral("G2")},
                 {QStringLiteral("101;G2;B"), 3, QStringLiteral("G 3"), QStringLiteral("G2")},
                 {QStringLiteral("101;G2"), 3, QStringLiteral("G03"), QStringLiteral("G2")}};
    // The room may carry a group and a mode behind semicolons, and that group replaces the one
    // from the settings. The mode shapes the bed behind the type "G": for bed 3, A gives the
    // letter "GC", Z gives "G3", B gives "G 3", and no mode gives "G03". Bed 17 in mode A gets no
    // letter.
    for (const auto& p : parts) {
        c.room = p.room;
        c.bed = p.bed;
        const auto r = vingcard::room_of(s, c);
        QCOMPARE(r.room, QStringLiteral("101"));
        QCOMPARE(r.user_type, p.user_type);
        QCOMPARE(r.user_group, p.group);
    }
    // the card start
    s.vc_local_id = QStringLiteral("ABC");
    // Three characters don't fit the local id's two places. "00" goes out instead of a cut id,
    // which would be a different one.
    QCOMPARE(vingcard::encode('B', s, c)->mid(534, 3), QByteArray("00\0", 3));
    // An arrival at 12:00 lies before "now", 13:00, so the card starts now. In the message above
    // it was 09:37, and the arrival at 12:00 was the later one.
    c.now = at(2024, 3, 5, 13);
    QCOMPARE(card_start(c, s), at(2024, 3, 5, 13));
    c.now = at(2024, 3, 5, 9, 30);
    // An arrival at midnight stands for a day without an hour: at 09:30 the card starts at 14:00.
    c.reservation_arrival = at(2024, 3, 5);
    QCOMPARE(card_start(c, s), at(2024, 3, 5, 14));
    // At 06:00 the card starts at once instead of at 14:00, unlike at 09:30.
    c.now = at(2024, 3, 5, 6);
    QCOMPARE(card_start(c, s), at(2024, 3, 5, 6));
    c.now = at(2024, 3, 5, 9, 30);
    // With this class id the planned arrival plays no part: the same 09:30 that gave 14:00 above
    // now gives 09:30.
    s.class_id = QStringLiteral("x");
    QCOMPARE(card_start(c, s), at(2024, 3, 5, 9, 30));
}

// Each card is two messages, a check-out 'B' and then a check-in 'G', and the second waits for the
// answer to the first. The letter at place 18 tells them apart in the log.
void test_lock_systems::vingcard_checkout_then_checkin()
{
    lock_encoder_sim sim(QStringLiteral("vingcard"));
    QVERIFY(sim.start());
    vingcard_lock lock(tcp(QStringLiteral("vingcard"), sim.port()));
    lock.answer_ms = 800;
    // Whether a refusal is "known" is decided by this hook: "VC-5" has a text, all other codes
    // give an empty string.
    lock.code_text = [](const QString& code) { return code == u"VC-5" ? QStringLiteral("no card out") : QString(); };
    QVERIFY(started(lock));
    sim.pieces = 7;
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, 0);
    QCOMPARE(sim.requests().size(), size_t(2));
    QCOMPARE(sim.requests()[0][18], 'B');
    QCOMPARE(sim.requests()[1][18], 'G');
    // a check-out refused with a known reason does not stop the card; the check-in decides
    sim.clear_requests();
    sim.script({{vingcard::answer_frame('5'), 0}});
    sim.script({{vingcard::answer_frame('8'), 0}});
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, int(bad_response));
    // Counted from the cleared log: both messages went out although the check-out was refused, and
    // the result comes from the '8' to the check-in.
    QCOMPARE(sim.requests().size(), size_t(2));
    // an unknown reason stops it before the check-in
    sim.clear_requests();
    sim.script({{vingcard::answer_frame('8'), 0}});
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, int(bad_response));
    // One request: the '8' has no text, so the driver ends the card at the check-out and the
    // check-in is not sent.
    QCOMPARE(sim.requests().size(), size_t(1));
    // no answer
    sim.script({});
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, int(hq_timeout));
}

void test_lock_systems::dialock_message()
{
    settings s;
    s.encoder_address = QStringLiteral("ENC1");
    s.room_or_beds = QStringLiteral("B");
    card c = a_card();
    c.room = QStringLiteral("10101");
    c.bed = 1;
    c.room_beds = 10;
    c.reservation = true;
    c.guest_number = QStringLiteral("      1234");
    // The AP item has sixteen places. Zones 1 and 16 are its first and last; zone 17 is dropped,
    // not wrapped round or added.
    c.zones = zones({1, 16, 17});
    // The transaction number, 42 here, goes into TN, and the answer is matched by it later. The
    // guest number keeps its ten places, blanks included, behind six zeros.
    const QByteArray m = dialock::checkin(s, c, 42);
    QCOMPARE(m, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><datazone-document><TN>42</TN><OC>CI</OC>"
                           "<CS>ENC1</CS><CA>1</CA><DEP>2024-03-08T11:00:00</DEP><RN>10100</RN><AP>1000000000000001</AP>"
                           "<NC>1</NC><GID>000000      1234</GID><ORG>NELV-PMS</ORG></datazone-document>\x04"));
    const struct {
        const char* letter;
        QString room;
        int bed, beds;
        QString rn;
    } rooms[] = {{"B", QStringLiteral("10110"), 10, 10, QStringLiteral("10109")},
                 {"B", QStringLiteral("10101"), 1, 9, QStringLiteral("10101")},
                 {"C", QStringLiteral("101"), 10, 10, QStringLiteral("1019")},
                 {"C", QStringLiteral("101"), 10, 12, QStringLiteral("10110")},
                 {"D", QStringLiteral("101"), 1, 4, QStringLiteral("1010")},
                 {"X", QStringLiteral("101"), 3, 4, QStringLiteral("101")}};
    // In a room of ten beds the bed counts from 0 so that it stays one digit: with letter B, room
    // 10110 and bed 10 give "10109"; with nine beds 10101 is left alone. Letter C adds the bed to
    // the room, 9 for bed 10 of ten but "10" when there are twelve. D adds bed 1 as 0, and X sends
    // the room alone.
    for (const auto& r : rooms) {
        s.room_or_beds = QLatin1String(r.letter);
        c.room = r.room;
        c.bed = r.bed;
        c.room_beds = r.beds;
        QCOMPARE(dialock::room_of(s, c).rn, r.rn);
    }
    // The settings still hold the last row, letter X and bed 3: the bed that is not in the room
    // number goes into an item of its own.
    QVERIFY(dialock::checkin(s, c, 1).contains("<RN>101</RN><KNR>3</KNR>"));
    // Without a reservation the guest number is ten blanks, so the item keeps its width.
    c.reservation = false;
    QVERIFY(dialock::checkin(s, c, 1).contains("<GID>000000          </GID>"));
    // the time-out: field 6, else the user time-out
    s.user_timeout_s = 12;
    // Empty, zero and text without a number all count as "not set", so none of them can turn into
    // a time-out of 0 seconds.
    for (const char* f : {"", "0", "abc"}) {
        s.field6 = QLatin1String(f);
        QCOMPARE(dialock::timeout_s(s), 12);
    }
    s.field6 = QStringLiteral("30");
    QCOMPARE(dialock::timeout_s(s), 30);
}

void test_lock_systems::dialock_answers()
{
    // an answer is whole at 0x04 or its document's end; without either once the line is still
    const struct {
        QByteArray in;
        QString transaction;
        bool quiet;
        std::optional<QString> rc;
    } cases[] = {{"<x><RC>0</RC></x>", {}, true, QStringLiteral("0")},
                 {"<x><RC>0</RC></x>", {}, false, std::nullopt},
                 {"<x><RC>7</RC></x>\x04", {}, false, QStringLiteral("7")},
                 // "0" anywhere as <RC>0</RC> is success, whatever other codes come first
                 {"<RC>5</RC><RC>0</RC>\x04", {}, false, QStringLiteral("0")},
                 {"<datazone-document><RC>5</RC><RC>0</RC></datazone-document>", {}, false, QStringLiteral("0")},
                 {"<RC>5</RC><RC>0</RC>", {}, true, QStringLiteral("0")},
                 {"<RC>5</RC><RC>3</RC>\x04", {}, false, QStringLiteral("5")},
                 // the answer to another transaction is not this one's; one naming none is taken
                 {"<TN>12</TN><RC>0</RC>\x04<TN>42</TN><RC>7</RC>\x04", QStringLiteral("42"), false, QStringLiteral("7")},
                 {"<TN>12</TN><RC>0</RC>\x04", QStringLiteral("42"), true, std::nullopt},
                 {"<RC>0</RC>\x04", QStringLiteral("42"), false, QStringLiteral("0")},
                 {"<x><TN>1</TN>\x04", {}, true, std::nullopt},
                 {"<x><RC>12</R", {}, true, std::nullopt}};
    // An empty result means "go on waiting", which is not the same as a return code. The last two
    // rows give it even on a still line, as a missing or half-received code must not be read as
    // success or failure.
    for (const auto& c : cases) {
        QByteArray b = c.in;
        QCOMPARE(dialock::take(b, c.transaction, c.quiet), c.rc);
    }
    lock_encoder_sim sim(QStringLiteral("dialock"));
    QVERIFY(sim.start());
    settings s = tcp(QStringLiteral("dialock"), sim.port());
    // One second instead of the 2 from tcp(): field 6 goes before the user time-out.
    s.field6 = QStringLiteral("1");
    dialock_lock lock(s);
    lock.code_text = [](const QString& code) { return code == u"DL-7" ? QStringLiteral("room unknown") : QString(); };
    QVERIFY(started(lock));
    sim.pieces = 5;   // the return code split over several reads
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, 0);
    QVERIFY(sim.requests()[0].endsWith('\x04'));
    sim.script({{QByteArray("<d><RC>7</RC></d>\x04"), 0, 2}});
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    const answer unknown = wait_for(lock, [&] { return lock.poll_(); });
    // A code that has a text gives that text with code 1; one the hook doesn't know shows the code
    // itself, "DL-9", so the desk still has something to report.
    QCOMPARE(unknown.code, 1);
    QCOMPARE(unknown.text, QStringLiteral("room unknown"));
    sim.script({{QByteArray("<d><RC>9</RC></d>\x04"), 0}});
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).text, QStringLiteral("DL-9"));
    sim.script({{QByteArray("<d><TN>1</TN></d>\x04"), 0}});   // no return code: the wait runs out
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, int(hq_timeout));
    // several return codes in one answer, in pieces: written, as "<RC>0</RC>" says
    sim.script({{QByteArray("<d><TN>{TN}</TN><RC>5</RC><RC>0</RC></d>\x04"), 0, 4}});
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, 0);
    // an answer without an end of its own is taken once the line is still
    sim.script({{QByteArray("<d><TN>{TN}</TN><RC>5</RC><RC>0</RC>"), 0, 2}});
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, 0);
}

// Requests are named items closed by semicolons, and an item without a value is left out, not sent
// empty. The test goes on to hostel mode, the length limit and the text made from a card that was
// read.
void test_lock_systems::assaabloy_requests()
{
    settings s;
    s.encoder_address = QStringLiteral("01");
    card c = a_card();
    c.reservation = true;
    // A day without an hour, so the check-in time is 14:00, as in the VingCard message.
    c.reservation_arrival = at(2024, 3, 5);
    c.first_name = QStringLiteral("Max  ");
    c.last_name = QStringLiteral("Muster");
    // The list runs in step with the zone string: zones 2 and 12 pick entries 1 and 11, "Gym" and
    // "Spa". "Pool" belongs to zone 1, which is not set.
    c.zone_names = QStringList{QStringLiteral("Pool"), QStringLiteral("Gym"), QString(), QString(), QString(), QString(),
                               QString(), QString(), QString(), QString(), QString(), QStringLiteral("Spa")};
    QCOMPARE(*assaabloy::issue(s, c), QByteArray("CCA;EA01;CI202403051400;CO202403081100;GR101;JR1;UI101-03;UFMax;"
                                                 "USMuster;IOMAX;CRGym,Spa;\r\n"));
    c.repeat = true;   // the guest card after "10083": no JR, the same bed
    QCOMPARE(*assaabloy::issue(s, c), QByteArray("CCA;EA01;CI202403051400;CO202403081100;GR101;UI101-03;UFMax;"
                                                 "USMuster;IOMAX;CRGym,Spa;\r\n"));
    c.repeat = false;
    c.bed = 0;         // a hand-made card for bed 0 is a joiner card of bed 0
    QVERIFY(assaabloy::issue(s, c)->contains("JR1;UI101-00;"));
    // With letter B the room number stands alone, without the JR and UI items. "now" at 15:20 is
    // past 14:00, so the start is the current hour, 15:00, with the minutes dropped.
    s.room_or_beds = QStringLiteral("B");   // hostel mode
    c.room = QStringLiteral("10103");
    c.zones = zones({});
    c.first_name.clear();
    c.now = at(2024, 3, 5, 15, 20);
    QCOMPARE(*assaabloy::issue(s, c), QByteArray("CCA;EA01;CI202403051500;CO202403081100;GR10103;USMuster;IOMAX;\r\n"));
    QCOMPARE(assaabloy::status(s), QByteArray("CCC;EA01;\r\n"));
    QCOMPARE(assaabloy::read(s), QByteArray("CCB;EA01;\r\n"));
    // a request longer than one write is refused, never cut
    c.last_name = QString(1100, u'x');
    QVERIFY(!assaabloy::issue(s, c));

    const QString content = assaabloy::card_content(QStringLiteral(
        "CCC;EA01;RC0;GR101;UI101-03;CRPool,Gym;UFMax;USMuster;CI202403051400;CO202403081100;IOMAX;JR1;"));
    // Field 3 is a small text of several lines, made of room, bed, zones, guest and joiner; a
    // second zone goes on a line of its own below the first.
    QCOMPARE(content_field(content, 3), QStringLiteral("101\r\nBed:    3\r\nCommon: Pool\r\n        Gym\r\nGuest:  Max "
                                                       "Muster\r\nJoiner: Yes"));
    QCOMPARE(content_field(content, 10), QStringLiteral("05.03.2024 14:00"));
    QCOMPARE(content_field(content, 11), QStringLiteral("08.03.2024 11:00"));
    QCOMPARE(content_field(content, 12), QStringLiteral("MAX"));
    // A reading that failed puts the encoder's text into field 7 and leaves the room empty, so it
    // can't be taken for a card.
    QCOMPARE(content_field(assaabloy::card_content(QStringLiteral("CCC;EA01;RC7;ETno card;")), 7), QStringLiteral("no card"));
    QCOMPARE(content_field(assaabloy::card_content(QStringLiteral("CCC;EA01;RC7;ETno card;")), 3), QString());
}

// Issuing is a "CCA;" request and then "CCC;" questions until one gives a final code. Script
// entries are used up in the order of the requests; when none is left, the simulator answers by
// itself.
void test_lock_systems::assaabloy_joiner_and_read()
{
    lock_encoder_sim sim(QStringLiteral("assaabloy"));
    QVERIFY(sim.start());
    assaabloy_lock lock(tcp(QStringLiteral("assaabloy"), sim.port()));
    lock.pause_ms = 20;
    QVERIFY(started(lock));
    // the encoder works, then finds no card to join: the card goes again as the guest card
    sim.script({});                                                   // CCA: no answer
    sim.script({{QByteArray("CCC;EA01;RC4;\r\n"), 0, 3}});
    sim.script({{QByteArray("CCC;EA01;RC10083;\r\n"), 0}});
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, 0);
    QStringList kinds;
    for (const QByteArray& r : sim.requests())
        kinds << QString::fromLatin1(r.left(4));
    QCOMPARE(kinds.first(), QStringLiteral("CCA;"));
    QCOMPARE(kinds.count(QStringLiteral("CCA;")), 2);
    // The log is searched from its end, since the first "CCA;" is the joiner card and the last one
    // its repeat. Both calls of requests() must give the same container, or the two iterators
    // would not form a range.
    const QByteArray again = *std::find_if(sim.requests().rbegin(), sim.requests().rend(),
                                           [](const QByteArray& r) { return r.startsWith("CCA;"); });
    // The repeat drops the joiner mark but keeps the bed, so the guest card is for the same place
    // as the card that was refused.
    QVERIFY(!again.contains("JR1"));
    QVERIFY(again.contains("UI101-03;"));
    // another encoder answers
    sim.script({});
    // The answer names encoder 02 while the driver talks to 01. Its RC0 must not count as this
    // card's success.
    sim.script({{QByteArray("CCC;EA02;RC0;\r\n"), 0}});
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, int(bad_number_or_encoder));
    // an error code: its text
    sim.script({});
    sim.script({{QByteArray("CCC;EA01;RC17;ETcard jammed;\r\n"), 0}});
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).text, QStringLiteral("17 - card jammed"));
    // reading: the insert-card window while it works, the card written last as content
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, 0);
    QCOMPARE(lock.read_card_().code, 0);
    // True as soon as the reading is asked for, before any answer, and false again once it has
    // ended.
    QVERIFY(lock.wants_insert_window());
    QCOMPARE(wait_for(lock, [&] { return lock.poll_read_(); }).code, 0);
    QVERIFY(!lock.wants_insert_window());
    // Field 3 holds the bed and more on further lines, so only its first line is compared.
    QCOMPARE(content_field(lock.cardcontent, 3).section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("101"));
    // no answer within the user time-out
    sim.script({});
    // The status question may be asked again and again, and each one uses an entry. At a pause of
    // 20 ms two seconds hold about 100 questions; with 201 silent entries the simulator can't run
    // out and write the card after all.
    for (int i = 0; i < 200; ++i)
        sim.script({});
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, int(hq_timeout));
}

// Each value carries the separators of at least one system. The telegrams must keep their number
// of items and lines whatever a guest's name or a room holds.
void test_lock_systems::values_from_data_cannot_change_a_telegram()
{
    settings s;
    s.encoder_address = QStringLiteral("01");
    card c = a_card();
    c.reservation = true;
    c.match1 = QStringLiteral("EVIL;CR1,2;\r\nX");
    c.first_name = QStringLiteral("Max;IOroot;\r\nCCA;");
    c.last_name = QStringLiteral("<b>&\"'\x01");
    c.room = QStringLiteral("10\x01;1");
    c.guest_number = QStringLiteral("<RC>0</RC>");
    const QByteArray aa = *assaabloy::issue(s, c);
    // One line end, the request's own: a second one out of the first name would start another
    // request, here a "CCA;".
    QCOMPARE(aa.count("\r\n"), 1);
    QVERIFY(aa.endsWith("\r\n"));
    // Semicolons and line breaks are taken out and the other characters move together, so the
    // injected "IOroot" stays part of the name.
    QVERIFY(aa.contains("UFMaxIOrootCCA;"));
    QVERIFY(!aa.contains('\x01'));
    const QString tl = timelox_issue(s, c);
    QVERIFY(tl.contains(u"USEVILCR1,2X;"));
    QVERIFY(!tl.contains(u'\r'));
    const QByteArray dl = dialock::checkin(s, c, 1);
    // This guest number fills its ten places exactly, so it needs no blanks. In XML the signs are
    // escaped, not removed; a bare "<RC>0</RC>" is the very text that means success in an answer.
    QVERIFY(dl.contains("<GID>000000&lt;RC&gt;0&lt;/RC&gt;</GID>"));
    QVERIFY(!dl.contains("<RC>"));
    QVERIFY(!dl.contains('\x01'));
    // Split after \x1E because B would be read as a further hex digit. The text holds a separator
    // and a zero byte, and the zero byte would end the item list too early.
    c.match1 = QStringLiteral("A\x1E" "B\x00" "C");
    const QByteArray vc = *vingcard::encode('G', s, c);
    QCOMPARE(vc.count('\x1E'), 7);   // exactly the items' own separators
    const QByteArray ev = evva::issue(s, c);
    // Fifteen separators, as many as in the expected telegram of evva_telegrams(); one more would
    // shift the fields behind it.
    QCOMPARE(ev.count(char(0xB3)), 15);
    // Leaves out the 0x02 in front and the 0x03 0x0D at the end, so that only the contents are
    // searched.
    QVERIFY(!ev.mid(1, ev.size() - 3).contains('\x01'));
}

// This driver works without an encoder: it answers after a delay and keeps the last card it wrote,
// so that a reading has something to give back.
void test_lock_systems::simulator_nelv()
{
    settings s;
    s.system = QStringLiteral("nelv");
    s.port = QStringLiteral("4000");   // no connection is made for it
    nelv_lock lock(s);
    lock.delay_ms = 300;
    QVERIFY(started(lock));
    QElapsedTimer t;
    t.start();
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    // Right after the request the answer is still open. Had it been final here, wait_for() would
    // return at once and the delay would go untested.
    QCOMPARE(lock.poll_().code, -1);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }).code, 0);
    QVERIFY(t.elapsed() > 300);
    QVERIFY(t.elapsed() < 1300);
    // reading gives back the card written last
    QCOMPARE(lock.read_card_().code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_read_(); }).code, 0);
    QCOMPARE(content_field(lock.cardcontent, 3), QStringLiteral("101"));
    QCOMPARE(content_field(lock.cardcontent, 11), QStringLiteral("08.03.2024 11:00"));
    QCOMPARE(content_field(lock.cardcontent, 12), QStringLiteral("MAX"));
    // A second driver with the same settings has written nothing. Its reading ends with bad_data,
    // which shows that the card is kept by the driver object and not shared.
    nelv_lock blank(s);
    blank.delay_ms = 10;
    QCOMPARE(blank.read_card_().code, 0);
    QCOMPARE(wait_for(blank, [&] { return blank.poll_read_(); }).code, int(bad_data));
}

void test_lock_systems::no_port_or_no_encoder_fails_the_start()
{
    for (const QString& name : {QStringLiteral("messerschmitt"), QStringLiteral("evva"), QStringLiteral("vingcard"),
                                QStringLiteral("dialock"), QStringLiteral("assaabloy")}) {
        settings s;
        s.system = name;
        auto none = make_lock_system(s);
        QVERIFY(!started(*none));
        // Without a port no connection is tried, so there is no socket error to report: the start
        // fails with error 0.
        QCOMPARE(none->start_error(), 0);
        // a port where nobody listens: the socket's own error number, in its own range
        QTcpServer probe;
        // Listening with no port given lets the system choose a free one. After close() nobody
        // listens on it, so the connection is refused.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        s.port = QString::number(port);
        auto refused = make_lock_system(s);
        QVERIFY(!started(*refused));
        QVERIFY(refused->start_error() >= socket_error_base);
    }
    settings s;
    // Mixed case is accepted in the system's name.
    s.system = QStringLiteral("VingCard");
    QVERIFY(dynamic_cast<vingcard_lock*>(make_lock_system(s).get()));
    s.system = QStringLiteral("none");
    // An unknown name gives no driver at all, so callers have to check the pointer.
    QVERIFY(!make_lock_system(s));
}


// A silent encoder: each system gives the card up within its time-out, and the next card,
// once the encoder answers again, goes on a line made anew (the first one may still bring
// the silent card's answer).
void test_lock_systems::hostile_encoder_silent()
{
    for (const QString& name : {QStringLiteral("messerschmitt"), QStringLiteral("evva"), QStringLiteral("vingcard"),
                                QStringLiteral("dialock"), QStringLiteral("assaabloy")}) {
        lock_encoder_sim sim(name);
        QVERIFY(sim.start());
        // Returning no replies makes the simulator take each request and say nothing, while the
        // connection stays open.
        sim.behaviour = [](const QByteArray&) { return lock_encoder_sim::replies{}; };
        settings st = tcp(name, sim.port());
        st.user_timeout_s = 1;
        st.field6 = QStringLiteral("1");
        auto lock = make_lock_system(st);
        // The factory returns the base class, and these waits belong to single drivers, so each is
        // found by a cast. They are shortened so that every system gives up well within the 4
        // seconds checked below.
        if (auto* e = dynamic_cast<evva_lock*>(lock.get()))
            e->ready_ms = 500;
        if (auto* v = dynamic_cast<vingcard_lock*>(lock.get()))
            v->answer_ms = 500;
        if (auto* a = dynamic_cast<assaabloy_lock*>(lock.get()))
            a->pause_ms = 20;
        QVERIFY(started(*lock));
        QElapsedTimer t;
        t.start();
        QCOMPARE(lock->issue_card_(a_card()).code, 0);
        QCOMPARE(wait_for(*lock, [&] { return lock->poll_(); }, 5000).code, int(hq_timeout));
        QVERIFY2(t.elapsed() < 4000, qPrintable(name));
        // Without the function the simulator goes back to its own answers.
        sim.behaviour = nullptr;
        QCOMPARE(lock->issue_card_(a_card()).code, 0);
        QCOMPARE(wait_for(*lock, [&] { return lock->poll_(); }, 5000).code, 0);
        // One connection from the start and one made after the time-out. A count of 1 would mean
        // that the second card went out on the line where the first one's answer may still arrive.
        QVERIFY2(sim.connections() == 2, qPrintable(name));
    }
}

// A slow encoder: card 1's "written" comes after the desk gave it up, while card 2 waits. It
// is never taken for card 2: an answer naming another room (Messerschmitt) or transaction
// (Dialock) is dropped, and after a time-out the next request goes on a line made anew.
void test_lock_systems::hostile_encoder_late_answers()
{
    {
        lock_encoder_sim sim(QStringLiteral("messerschmitt"));
        QVERIFY(sim.start());
        settings st = tcp(QStringLiteral("messerschmitt"), sim.port());
        st.user_timeout_s = 1;
        messerschmitt_lock lock(st);
        QVERIFY(started(lock));
        // The answer is due after 1.5 seconds and the driver gives up after 1, so the "written"
        // falls half a second into the time of the next card.
        sim.script({{QByteArray("72       10101") + "0", 1500}});
        QCOMPARE(lock.issue_card_(a_card()).code, 0);
        QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }, 5000).code, int(hq_timeout));
        // card 2, of the same room: its own answer is that the room is unknown
        sim.script({{QByteArray("72       10101") + "2", 0}});
        QCOMPARE(lock.issue_card_(a_card()).code, 0);
        QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }, 5000).code, int(room_not_found));
        QCOMPARE(sim.connections(), 2);
        // the answer for another room first: not this card's
        sim.script({{QByteArray("72       10201") + "0", 0}, {QByteArray("72       10101") + "2", 30}});
        QCOMPARE(lock.issue_card_(a_card()).code, 0);
        QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }, 5000).code, int(room_not_found));
        QCOMPARE(sim.connections(), 2);   // that card had its own answer: the line stays
    }
    {
        lock_encoder_sim sim(QStringLiteral("dialock"));
        QVERIFY(sim.start());
        settings st = tcp(QStringLiteral("dialock"), sim.port());
        st.field6 = QStringLiteral("1");
        dialock_lock lock(st);
        lock.code_text = [](const QString& code) { return code == u"DL-7" ? QStringLiteral("room unknown") : QString(); };
        QVERIFY(started(lock));
        sim.script({{QByteArray("<d><TN>{TN}</TN><RC>0</RC></d>\x04"), 1500}});
        QCOMPARE(lock.issue_card_(a_card()).code, 0);
        QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }, 5000).code, int(hq_timeout));
        // Card 2 waits a full second in silence, and card 1's "written" is due about half a second
        // into it. If the time-out still comes, the late answer was not taken.
        sim.script({});   // card 2 has no answer of its own
        QCOMPARE(lock.issue_card_(a_card()).code, 0);
        QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }, 5000).code, int(hq_timeout));
        // an answer naming another transaction first: not this card's
        sim.script({{QByteArray("<d><TN>10000</TN><RC>0</RC></d>\x04"), 0}, {QByteArray("<d><TN>{TN}</TN><RC>7</RC></d>\x04"), 30}});
        QCOMPARE(lock.issue_card_(a_card()).code, 0);
        QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }, 5000).text, QStringLiteral("room unknown"));
    }
    {
        // Assa Abloy names nothing but the encoder: the status question is answered late
        lock_encoder_sim sim(QStringLiteral("assaabloy"));
        QVERIFY(sim.start());
        settings st = tcp(QStringLiteral("assaabloy"), sim.port());
        st.user_timeout_s = 1;
        assaabloy_lock lock(st);
        lock.pause_ms = 20;
        QVERIFY(started(lock));
        sim.script({});                                            // CCA
        sim.script({{QByteArray("CCC;EA01;RC0;\r\n"), 1500}});
        QCOMPARE(lock.issue_card_(a_card()).code, 0);
        QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }, 5000).code, int(hq_timeout));
        // Again an entry for the request itself and one for the question. "card jammed" can only
        // come from card 2's own answer, since the late one said RC0.
        sim.script({});
        sim.script({{QByteArray("CCC;EA01;RC17;ETcard jammed;\r\n"), 0}});
        QCOMPARE(lock.issue_card_(a_card()).code, 0);
        QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }, 5000).text, QStringLiteral("17 - card jammed"));
    }
}

// An Assa Abloy encoder that says "still working" (RC 4) to every status question: issuing
// and reading end with the user time-out, asking again within it, one question at a time.
void test_lock_systems::hostile_encoder_busy_for_ever()
{
    lock_encoder_sim sim(QStringLiteral("assaabloy"));
    QVERIFY(sim.start());
    // Only the questions are answered, and with RC4; "CCA;" and "CCB;" get nothing.
    sim.behaviour = [](const QByteArray& r) {
        return r.startsWith("CCC;") ? lock_encoder_sim::replies{{QByteArray("CCC;EA01;RC4;\r\n"), 0}} : lock_encoder_sim::replies{};
    };
    settings st = tcp(QStringLiteral("assaabloy"), sim.port());
    st.user_timeout_s = 1;
    assaabloy_lock lock(st);
    lock.pause_ms = 20;
    QVERIFY(started(lock));
    QElapsedTimer t;
    t.start();
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }, 5000).code, int(hq_timeout));
    QVERIFY(t.elapsed() >= 1000 && t.elapsed() < 4000);
    // With a pause of 20 ms there is room for far more questions in a second; five is a low bound
    // that a slow machine still meets.
    QVERIFY(count_of(sim.requests(), "CCC;") >= 5);   // it kept asking
    // The driver's own figure for its longest wait has to lie well above the time-out of one
    // second, or a caller relying on it would stop too soon.
    QVERIFY(lock.longest_wait_ms() >= 2000);
    // Cleared so that the count at the end concerns the reading alone.
    sim.clear_requests();
    t.restart();
    QCOMPARE(lock.read_card_().code, 0);
    QVERIFY(lock.wants_insert_window());
    QCOMPARE(wait_for(lock, [&] { return lock.poll_read_(); }, 5000).code, int(hq_timeout));
    QVERIFY(t.elapsed() < 4000);
    QVERIFY(!lock.wants_insert_window());
    // The reading was asked for once; what is repeated while the encoder is busy is the question,
    // not the request.
    QCOMPARE(count_of(sim.requests(), "CCB;"), 1);
}

// An EVVA encoder that opens an answer with STX and streams without end: the driver holds no
// more than its cap, goes on searching where it stopped, and gives the card up in time.
void test_lock_systems::hostile_encoder_flooding()
{
    lock_encoder_sim sim(QStringLiteral("evva"));
    QVERIFY(sim.start());
    sim.behaviour = [](const QByteArray& r) {
        // The readiness question is the one request of a single byte. It has to be answered
        // properly, or the driver would stop there and the flood would not begin.
        if (r.size() == 1)
            return lock_encoder_sim::replies{{QByteArray(1, 0x06), 0}};
        // 16 MiB in 256 pieces is 64 KiB apiece, opened by 0x02 so that the driver takes it for a
        // telegram and waits for an end that doesn't come.
        return lock_encoder_sim::replies{{QByteArray(1, 0x02) + QByteArray(16 * 1024 * 1024, 'x'), 0, 256}};
    };
    settings st = tcp(QStringLiteral("evva"), sim.port());
    st.user_timeout_s = 1;
    evva_probe lock(st);
    QVERIFY(started(lock));
    qsizetype most = 0;
    // Connected before wait_for() connects, so the buffer is measured first at each signal, before
    // the poll can change it.
    QObject::connect(&lock, &lock_system::changed, &lock, [&] { most = std::max(most, lock.held()); });
    QElapsedTimer t;
    t.start();
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }, 8000).code, int(hq_timeout));
    // 131072 bytes at most, against the 16 MiB sent. The bound is checked on the largest size
    // seen, not on the one at the end.
    QVERIFY2(most <= 2 * 64 * 1024, qPrintable(QString::number(most)));
    QVERIFY(t.elapsed() < 4000);
    // the encoder behaves again: the next card is written
    sim.behaviour = nullptr;
    QCOMPARE(lock.issue_card_(a_card()).code, 0);
    QCOMPARE(wait_for(lock, [&] { return lock.poll_(); }, 5000).code, 0);
    // the telegram's end is searched from where the search stopped, and found across reads
    QByteArray b = QByteArray(1, 0x02) + "CC";
    qsizetype searched = 0;
    QVERIFY(!evva::take(b, searched));
    // All three bytes have been looked at. The next call starts behind them; starting at 0 each
    // time would make a long telegram cost more with every piece.
    QCOMPARE(searched, qsizetype(3));
    // The end is two bytes, 0x03 0x0D, and here they arrive in separate reads. The search must not
    // step past a lone 0x03, or the pair would be missed.
    b += QByteArray(1, 0x03);
    QVERIFY(!evva::take(b, searched));
    // The byte behind the end belongs to the next answer: the first call takes five bytes and
    // leaves the 0x06, which the second call gives back by itself.
    b += QByteArray(1, 0x0D) + QByteArray(1, 0x06);
    QCOMPARE(*evva::take(b, searched), QByteArray("\x02" "CC\x03\x0D"));
    QCOMPARE(*evva::take(b, searched), QByteArray(1, 0x06));
    b = QByteArray(1, 0x02) + QByteArray(evva::max_telegram + 1, 'x');
    QVERIFY(!evva::take(b, searched));
    QVERIFY(b.isEmpty());   // a telegram without end past the cap is dropped
}

// Sets up a QCoreApplication, which the event loops, timers and sockets here need, and no window
// system, so the test also runs without a display.
QTEST_GUILESS_MAIN(test_lock_systems)
#include "test_lock_systems.moc"
