/*
 * Offers a line that does nothing and one that runs the nmcli command, and picks between them by
 * whether the entry is blank. The nmcli line keeps no connection state: each query or change
 * starts a new process through run and blocks until it ends or the time-out passes.
 */
#include "platform/os/dial_line.h"

#include <QProcess>
#include <QStringList>

namespace os {

namespace {

class no_line : public dial_line {
public:
    QString entry() const override { return {}; }
    bool connected() override { return false; }
    int connect() override { return 0; }
    void disconnect() override {}
};

class nmcli_line : public dial_line {
public:
    // A time-out of zero or less counts as one second, so the waits never get a zero or negative
    // limit.
    nmcli_line(QString entry, int timeout) : entry_(std::move(entry)), timeout_ms_(std::max(1, timeout) * 1000) {}
    QString entry() const override { return entry_; }
    bool connected() override
    {
        QString out;
        if (run({QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("NAME"), QStringLiteral("connection"),
                 QStringLiteral("show"), QStringLiteral("--active")},
                &out) != 0)
            return false;
        // Whole lines are compared, so an active "Office 2" does not pass for the entry "Office".
        return out.split(u'\n').contains(entry_);
    }
    int connect() override
    {
        return run({QStringLiteral("connection"), QStringLiteral("up"), QStringLiteral("id"), entry_});
    }
    void disconnect() override
    {
        run({QStringLiteral("connection"), QStringLiteral("down"), QStringLiteral("id"), entry_});
    }

private:
    // nmcli's exit code; 10000 + the process error when it could not run or ran too long
    int run(const QStringList& args, QString* out = nullptr) const
    {
        QProcess p;
        p.start(QStringLiteral("nmcli"), args);
        // The base of 10000 keeps a failed start apart from success, since QProcess::FailedToStart
        // is itself 0.
        if (!p.waitForStarted(timeout_ms_))
            return 10000 + int(p.error());
        if (!p.waitForFinished(timeout_ms_)) {
            p.kill();
            // Gives the killed process up to a second to end before p is destroyed.
            p.waitForFinished(1000);
            return 10000 + int(QProcess::Timedout);
        }
        if (out)
            *out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 10000 + int(QProcess::Crashed);
    }

    QString entry_;
    int timeout_ms_;
};

}  // namespace

std::unique_ptr<dial_line> dial_line::none() { return std::make_unique<no_line>(); }

std::unique_ptr<dial_line> dial_line::nmcli(const QString& entry, int timeout_seconds)
{
    return std::make_unique<nmcli_line>(entry, timeout_seconds);
}

std::unique_ptr<dial_line> dial_line::for_entry(const QString& entry, int timeout_seconds)
{
    // An entry of blanks alone counts as empty, and the name is trimmed before it is compared or
    // passed on.
    return entry.trimmed().isEmpty() ? none() : nmcli(entry.trimmed(), timeout_seconds);
}

}  // namespace os
