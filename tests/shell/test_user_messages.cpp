// Messages between users: the mailbox text, who a recipients text reaches, presence, and
// workstations sending to one mailbox at the same moment.
#include <QCoreApplication>
#include <QTextStream>
#include <QtTest>

#include "data/schema_loader.h"
#include "engines/common/user_messages.h"
#include "fixtures/house_fixture.h"
#include "fixtures/workstations.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "shell_fixture.h"

using engines::common::user_messages;

namespace {

// The instant the pinned clock shows; the "Date:" line expected in parts_of_a_mailbox spells it
// out, so the two change together.
const QDateTime noon(QDate(2030, 5, 10), QTime(12, 0));

// One workstation: sends `count` messages "<tag> n" to ANNA, each at once after the start.
int sending_workstation(const QString& root, const QString& tag, const QString& go)
{
    // Opens the installation a second time in a process of its own, so the sends compete through
    // the store and not through shared objects.
    auto inst = data::schema_loader::open(root);
    db::session s(inst);
    nelv n(s, nelv::owner_info{QStringLiteral("screen"), false, {}, {}});
    framework::g().user.g_user = xbase::padr(tag, 10);
    QTextStream out(stdout);
    // Qt::endl flushes, so the line leaves the process before it turns to the start signal.
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    int failed = 0;
    // The ten is repeated in workstations_send_to_one_mailbox_at_once, which looks for the numbers
    // 1 to 10 of each tag; change both together.
    for (int k = 1; k <= 10; ++k)
        if (!user_messages::sendmessage(n, framework::g(), s, QStringLiteral("ANNA"), false, false, QStringLiteral("%1 %2").arg(tag).arg(k)))
            ++failed;
    // Must stay the last line printed: the parent compares the final line with "failed 0", since
    // the exit code is 0 even when sends fail.
    out << "failed " << failed << Qt::endl;
    return 0;
}

}  // namespace

class test_user_messages : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::desk_installation> inst;
    // Built on the session inside inst, so it has to go before inst does.
    std::unique_ptr<nelv> n;

    // Adds a c_user row, and an s_msg row only with `mailbox`. Without a `lastcheck` the user has
    // a mailbox but does not count as signed on.
    void user(const char* code, const char* level, bool mailbox, const xbase::datetime& lastcheck = {})
    {
        db::cursor& u = inst->table(QStringLiteral("c_user"));
        u.append();
        u.replace(QStringLiteral("usercode"), QString::fromLatin1(code));
        u.replace(QStringLiteral("seclevel"), QString::fromLatin1(level));
        u.save();
        if (!mailbox)
            return;
        db::cursor& m = inst->table(QStringLiteral("s_msg"));
        m.append();
        m.replace(QStringLiteral("usercode"), QString::fromLatin1(code));
        m.replace(QStringLiteral("lastcheck"), lastcheck);
        m.save();
    }
    QString text_of(const char* code)
    {
        db::session s(inst->inst);
        db::cursor& m = s.open(QStringLiteral("s_msg"));
        m.set_order(QStringLiteral("lkey"));
        if (!m.seek(xbase::padr(QString::fromLatin1(code), 10), db::seek_mode::exact))
            return QStringLiteral("<none>");
        return user_messages::mailbox_text(m);
    }

private slots:
    // QtTest runs this before each test function, so every test starts from a new installation
    // with BOSS as the sender.
    void init()
    {
        inst = std::make_unique<fixture::desk_installation>();
        n = std::make_unique<nelv>(*inst->s, nelv::owner_info{QStringLiteral("screen"), false, {}, {}});
        framework::g().user.g_user = xbase::padr(QStringLiteral("BOSS"), 10);
    }
    void cleanup()
    {
        // Reverse order of init: n refers to the session that inst owns.
        n.reset();
        inst.reset();
    }

    void parts_of_a_mailbox()
    {
        const QString long_text = QString(6000, u'x');
        const auto p = user_messages::split_msg(long_text);
        QCOMPARE(p[0].size(), 254);
        // 5080 is 20 parts of 254, so of the 6000 characters the last 920 are lost.
        QCOMPARE(user_messages::combine_msg(p).size(), 5080);
        QVERIFY(user_messages::split_msg(QStringLiteral("short"))[1].isEmpty());
        // a full mailbox: the newest message first, the oldest text beyond 5080 gone
        os::fixed_clock clock(noon);
        user("ANNA", "20", true);
        {
            db::cursor& m = inst->table(QStringLiteral("s_msg"));
            m.refresh_row();
            QVERIFY(m.seek(xbase::padr(QStringLiteral("ANNA"), 10)));
            // 4990 + 6 = 4996 characters still fit. The 200 sent below make at least 5196 even
            // without the heading, so at least 116 fall off the end, more than the six of OLDEST.
            user_messages::set_mailbox_text(m, QString(4990, u'o') + QStringLiteral("OLDEST"));
            m.save();
        }
        QVERIFY(user_messages::sendmessage(*n, framework::g(), *inst->s, QStringLiteral("ANNA"), true, false, QString(200, u'n')));
        const QString text = text_of("ANNA");
        QVERIFY2(text.startsWith(QStringLiteral("Date:           2030-05-10 12:00:00\r\nFrom:           BOSS\r\n"
                                                "To:             ANNA\r\n\r\nnnn")),
                 qPrintable(text.left(120)));
        QCOMPARE(text.size(), 5080);
        QVERIFY(!text.contains(QStringLiteral("OLDEST")));
    }

    void who_a_message_reaches()
    {
        os::fixed_clock clock(noon);
        // Read after the clock is pinned, so the ages given to the users below are exact to the
        // second when the send judges them.
        const xbase::datetime now = os::clock::now_value();
        user("ANNA", "20", true, now.add_seconds(-419));
        user("BERT", "20", true, now.add_seconds(-421));
        user("CARL", "20", false);   // never had a mailbox
        user("DORA", "10", true, now);
        // a level reaches those of the level with a mailbox; a named user and his level once
        QVERIFY(user_messages::sendmessage(*n, framework::g(), *inst->s, QStringLiteral("*20\r\nANNA\r\n"), false, false, QStringLiteral("Hello")));
        QCOMPARE(text_of("ANNA").count(QStringLiteral("Hello")), 1);
        QCOMPARE(text_of("BERT").count(QStringLiteral("Hello")), 1);
        QCOMPARE(text_of("CARL"), QStringLiteral("<none>"));
        QCOMPARE(text_of("DORA"), QString());
        // The heading shows the recipients text on one line: line breaks become ", " and the
        // trailing one disappears.
        QVERIFY(text_of("ANNA").contains(QStringLiteral("To:             *20, ANNA\r\n")));
        // only the users signed on: 419 seconds ago counts, 421 does not
        QVERIFY(user_messages::sendmessage(*n, framework::g(), *inst->s, QStringLiteral("*20"), true, true, QStringLiteral("Now")));
        QVERIFY(text_of("ANNA").startsWith(QStringLiteral("Date:")));
        QVERIFY(text_of("ANNA").contains(QStringLiteral("Now")));
        QVERIFY(!text_of("BERT").contains(QStringLiteral("Now")));
        // a named user without a mailbox gets one with the message
        QVERIFY(user_messages::sendmessage(*n, framework::g(), *inst->s, QStringLiteral("CARL"), false, false, QStringLiteral("Welcome")));
        QVERIFY(text_of("CARL").contains(QStringLiteral("Welcome")));
        QVERIFY(user_messages::present(now.add_seconds(-419), now));
        // The limit itself is outside: an age of 419 seconds is present, 420 is not, and an empty
        // last check never is.
        QVERIFY(!user_messages::present(now.add_seconds(-420), now));
        QVERIFY(!user_messages::present({}, now));
    }

    void a_mailbox_locked_elsewhere_ends_the_send()
    {
        user("ANNA", "20", true);
        user("BERT", "20", true);
        // A second session holds BERT's row, so the sending session meets a lock that is not its
        // own.
        db::session other(inst->inst);
        db::cursor& m = other.open(QStringLiteral("s_msg"));
        m.set_order(QStringLiteral("lkey"));
        QVERIFY(m.seek(xbase::padr(QStringLiteral("BERT"), 10)));
        QVERIFY(m.lock());
        // Set on the sending session, which is the one that has to give up waiting.
        inst->s->set_lock_timeout(200);
        // ANNA stands first on purpose: recipients are written one by one, and what was written
        // before the failure stays.
        QVERIFY(!user_messages::sendmessage(*n, framework::g(), *inst->s, QStringLiteral("ANNA\r\nBERT"), false, false, QStringLiteral("Hi")));
        QVERIFY(text_of("ANNA").contains(QStringLiteral("Hi")));  // written before the refusal
        QVERIFY(!text_of("BERT").contains(QStringLiteral("Hi")));
    }

    void a_mailbox_the_store_refuses_ends_the_send()
    {
        // not taken for a mailbox another workstation made at the same moment
        user("ANNA", "20", false);
        // ANNA has no mailbox, so the send must insert one; the condition 1 = 1 holds for every
        // row, so that insert fails.
        fixtures::house_fixture::refuse(*inst->inst, inst->dir.path(), QStringLiteral("s_msg"), QStringLiteral("INSERT"), QStringLiteral("1 = 1"));
        QVERIFY(!user_messages::sendmessage(*n, framework::g(), *inst->s, QStringLiteral("ANNA"), false, false, QStringLiteral("Hi")));
        QCOMPARE(text_of("ANNA"), QStringLiteral("<none>"));
    }

    void workstations_send_to_one_mailbox_at_once()
    {
        user("ANNA", "20", true);
        const QString root = inst->dir.path();
        fixtures::workstations ws(root + QStringLiteral("/go"));
        for (const char* tag : {"W1", "W2", "W3", "W4"})
            QVERIFY(ws.start({root, QString::fromLatin1(tag), root + QStringLiteral("/go")}));
        // The signal is given only after the helpers have reported, so that their sends overlap
        // instead of following one another.
        QVERIFY(ws.ready());
        ws.go();
        for (const auto& [code, lines] : ws.finish()) {
            QCOMPARE(code, 0);
            QCOMPARE(lines.value(lines.size() - 1), QStringLiteral("failed 0"));
        }
        // Forty messages of roughly 90 characters, heading included, stay below 5080. More or
        // longer ones would push the oldest out and fail the counts below.
        const QString text = text_of("ANNA");
        for (const char* tag : {"W1", "W2", "W3", "W4"})
            for (int k = 1; k <= 10; ++k)
                QCOMPARE(text.count(QStringLiteral("\r\n%1 %2\r\n").arg(QLatin1String(tag)).arg(k)), 1);
    }
};

// Written out instead of QTEST_MAIN because the same program also serves as the workstation:
// "helper", root, tag and signal file make argc 5, and that case must return before QtTest sees
// the arguments.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "helper")
        return sending_workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                   QString::fromLocal8Bit(argv[4]));
    test_user_messages t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_user_messages.moc"
