// What the table layer's test executables share: an installation made from the test
// declarations in a temporary folder, and child processes of the running executable that
// play one helper role each (locking, writing, waiting) against it.
#pragma once

#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "platform/db/installation.h"
#include "platform/db/session.h"

namespace db_test {

inline std::shared_ptr<const db::schema> test_schema()
{
    static std::shared_ptr<const db::schema> s =
        std::make_shared<db::schema>(db::schema::load_folder(QStringLiteral(HQ_TEST_SCHEMA)));
    return s;
}

// A fresh installation in a temporary folder, made from the test declarations.
struct fixture {
    QTemporaryDir dir;
    std::shared_ptr<db::installation> inst;
    explicit fixture(std::shared_ptr<const db::schema> s = test_schema())
    {
        inst = std::make_shared<db::installation>(dir.path(), std::move(s));
        inst->create_or_update();
    }
    std::unique_ptr<db::session> open(db::session_options o = {}) { return std::make_unique<db::session>(inst, o); }
};

inline QString helper_path()
{
    QString p = qEnvironmentVariable("HQ_TEST_HELPER");
    return p.isEmpty() ? QCoreApplication::applicationFilePath() : p;
}

// A child process of this executable running one helper role ("helper <role> <args>").
struct child {
    QProcess p;
    explicit child(const QStringList& args)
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

}  // namespace db_test
