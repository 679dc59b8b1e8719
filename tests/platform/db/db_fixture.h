// The table layer's test fixture: a fresh installation of the test declarations, the
// day rows' helpers, child processes of the test executable and the helper roles they
// play (locking, writing, waiting) against the parent.
#pragma once

#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <functional>
#include <memory>
#include <thread>

#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "fixtures/test_store.h"

namespace db_test {

using namespace db;
using xbase::date;
using xbase::decimal;
using xbase::value;

inline std::shared_ptr<const schema> test_schema()
{
    static std::shared_ptr<const schema> s = std::make_shared<schema>(schema::load_folder(QStringLiteral(HQ_TEST_SCHEMA)));
    return s;
}

// A fresh installation in a temporary folder, made from the test declarations (in a
// server run its data on the run's server).
struct fixture {
    QTemporaryDir dir;
    QString server_db;  // the installation's database in a server run, dropped with the fixture
    std::shared_ptr<installation> inst;
    explicit fixture(std::shared_ptr<const schema> s = test_schema())
    {
        server_db = test_store::place(dir.path());
        inst = std::make_shared<installation>(dir.path(), std::move(s));
        inst->create_or_update();
    }
    ~fixture()
    {
        inst.reset();
        test_store::release(server_db);
    }
    fixture(const fixture&) = delete;
    fixture& operator=(const fixture&) = delete;
    std::unique_ptr<session> open(session_options o = {}) { return std::make_unique<session>(inst, o); }
};

inline date ymd(int y, int m, int d) { return date::from_ymd(y, m, d); }

// A tag as an installation adds it (installation::add_tag).
inline tag_def added_tag(const char* name, const char* key, const char* filter = "")
{
    tag_def t;
    t.name = QString::fromLatin1(name);
    t.key = QString::fromLatin1(key);
    t.filter = QString::fromLatin1(filter);
    return t;
}

inline void add_day(cursor& c, const QString& org, const QString& firm, date d, const QString& guest, const QString& quota,
             const QString& ident, int pos, const char* beds = "1")
{
    c.append();
    c.replace("org", org);
    c.replace("firm", firm);
    c.replace("regdate", d);
    c.replace("guest_r", guest);
    c.replace("quota", quota);
    c.replace("ident", ident);
    c.replace("position", value(decimal(pos)));
    c.replace("beds", value(*decimal::parse(std::string_view(beds))));
}

// A guest of house 001/001 appended (not saved).
inline void add_guest(cursor& c, const QString& guest, const QString& name, int visits)
{
    c.append();
    c.replace("org", QStringLiteral("001"));
    c.replace("firm", QStringLiteral("001"));
    c.replace("guest", guest);
    c.replace("name", name);
    c.replace("visits", value(decimal(visits)));
}

inline QString keys_in_order(cursor& c, const QString& field = QStringLiteral("ident"))
{
    QStringList out;
    for (c.go_top(); !c.eof(); c.skip())
        out << xbase::rtrim(c.get(field).text());
    return out.join(u',');
}

inline QString helper_path()
{
    QString p = qEnvironmentVariable("HQ_TEST_HELPER");
    return p.isEmpty() ? QCoreApplication::applicationFilePath() : p;
}

// A child process of this executable running one helper role.
struct child {
    QProcess p;
    child(const QStringList& args)
    {
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(helper_path(), QStringList{QStringLiteral("helper")} + args);
        p.waitForStarted();
    }
    ~child()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
    }
    QString line(int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!p.canReadLine() && t.elapsed() < ms)
            p.waitForReadyRead(100);
        return QString::fromUtf8(p.readLine()).trimmed();
    }
    void kill()
    {
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished();
    }
};

// A helper role: the role's name, its arguments after the installation folder, the
// installation and the output the parent reads; returns the exit code, or not_mine.
constexpr int not_mine = -1;
using role = std::function<int(const QString& name, const QStringList& args, const std::shared_ptr<db::installation>& inst,
                               QTextStream& out)>;

[[noreturn]] inline void wait_forever()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// The roles several executables use: hold a record lock, hold a write transaction over
// t_day and t_guest, and save the same count into both in a loop (to be killed).
inline int shared_role(const QString& name, const QStringList& args, const std::shared_ptr<db::installation>& inst,
                       QTextStream& out)
{
    using xbase::decimal;
    using xbase::value;
    if (name == u"hold-lock") {
        db::session s(inst);
        db::cursor& c = s.open("t_code");
        if (!c.lock(args.value(0).toLongLong()))
            return 2;
        out << "locked\n";
        out.flush();
        wait_forever();
    }
    if (name == u"save-and-wait") {
        db::session s(inst);
        db::cursor& d = s.open("t_day");
        db::cursor& g = s.open("t_guest");
        d.go_top();
        g.go_top();
        d.replace("beds", value(decimal(5)));
        g.replace("visits", value(decimal(5)));
        s.begin();
        d.save();
        g.save();
        out << "written\n";
        out.flush();
        wait_forever();
    }
    if (name == u"count-loop") {
        db::session s(inst);
        db::cursor& d = s.open("t_day");
        db::cursor& g = s.open("t_guest");
        out << "running\n";
        out.flush();
        for (;;) {
            d.go_top();
            g.go_top();
            decimal n = (g.get("visits").number() + 1) % decimal(500);
            d.replace("beds", value(n));
            g.replace("visits", value(n));
            s.save({&d, &g});
        }
    }
    return not_mine;
}

// With "helper <role> <installation folder> <args>" on the command line: runs the role
// (the executable's own first) and gives its exit code; otherwise not_mine.
inline int run_helper(int argc, char** argv, const role& own)
{
    if (argc < 2 || QByteArray(argv[1]) != "helper")
        return not_mine;
    QStringList a;
    for (int i = 2; i < argc; ++i)
        a << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    auto inst = std::make_shared<db::installation>(a.value(1), test_schema());
    try {
        int rc = own ? own(a.value(0), a.mid(2), inst, out) : not_mine;
        if (rc == not_mine)
            rc = shared_role(a.value(0), a.mid(2), inst, out);
        return rc == not_mine ? 3 : rc;
    } catch (const std::exception& e) {
        out << "error " << e.what() << '\n';
        return 1;
    }
}

// The test executable's main: "helper <role> <args...>" runs a helper role in a child
// process (the executable's own roles first), anything else the tests of T.
template <class T>
int test_main(int argc, char** argv, const role& own = {})
{
    QCoreApplication app(argc, argv);
    if (int rc = run_helper(argc, argv, own); rc != not_mine)
        return rc;
    T t;
    return QTest::qExec(&t, argc, argv);
}

}  // namespace db_test
