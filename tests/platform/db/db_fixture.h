// The table layer's test fixture: a fresh installation of the test declarations, the
// day rows' helpers and child processes of the test executable.
#pragma once

#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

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

// A fresh installation in a temporary folder, made from the test declarations.
struct fixture {
    QTemporaryDir dir;
    std::shared_ptr<installation> inst;
    explicit fixture(std::shared_ptr<const schema> s = test_schema())
    {
        inst = std::make_shared<installation>(dir.path(), std::move(s));
        inst->create_or_update();
    }
    std::unique_ptr<session> open(session_options o = {}) { return std::make_unique<session>(inst, o); }
};

inline date ymd(int y, int m, int d) { return date::from_ymd(y, m, d); }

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


// The test executable's main: "helper <role> <args...>" runs a helper role in a child
// process, anything else the tests of T.
template <class T>
int test_main(int argc, char** argv, int (*helper)(const QStringList&))
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "helper") {
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return helper(args);
    }
    T t;
    return QTest::qExec(&t, argc, argv);
}

}  // namespace db_test
