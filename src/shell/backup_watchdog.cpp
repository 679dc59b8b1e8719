/*
 * Decides from the backup tool's key file whether the program may start. check() reads the lines,
 * decode() opens the ones it needs and judge() compares the age of the last backup with the two
 * thresholds. Failures lean towards stopping: an unreadable threshold becomes 0 and an unreadable
 * date counts as no backup, while only an absent file skips the check.
 */
#include "shell/backup_watchdog.h"

#include <QDir>
#include <QFile>

#include "framework/sealed_text.h"

namespace shell {

namespace {

long long number_of(const QString& text)
{
    bool ok = false;
    const long long n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

}  // namespace

QString backup_watchdog::key_file(const QString& program_folder)
{
    return QDir(program_folder).filePath(QStringLiteral("nelvbackupkey.txt"));
}

QString backup_watchdog::encode(const QString& value, const QString& pass_phrase)
{
    return QString::fromLatin1(framework::sealed_text::seal(value.toUtf8(), pass_phrase).toBase64());
}

QString backup_watchdog::decode(const QString& line, const QString& pass_phrase)
{
    const auto plain = framework::sealed_text::open(QByteArray::fromBase64(line.trimmed().toLatin1()), pass_phrase);
    return plain ? QString::fromUtf8(*plain) : QString();
}

watchdog_result backup_watchdog::judge(long long warn, long long stop, const QDateTime& last, const QDateTime& now)
{
    watchdog_result r;
    // a last backup that cannot be read counts as none at all
    const long long seconds = last.isValid() ? last.secsTo(now) : now.toSecsSinceEpoch();
    // Whole hours, rounded down; a last backup in the future counts as 0. Both comparisons are
    // strict: with warn 24 and stop 72, an age of 72 hours 59 minutes still only warns, and 73
    // hours stops.
    r.hours = seconds < 0 ? 0 : seconds / 3600;
    const QString hours = QString::number(r.hours);
    // Tested before the warning, since an age past the stop threshold is normally past the warning
    // one too.
    if (r.hours > stop && stop != 999) {
        r.outcome = watchdog_outcome::stop;
        r.caption = QStringLiteral("Error");
        r.text = QStringLiteral("There was no backup for ") + hours
                 + QStringLiteral(" hours. Please make a backup first to use the system again.");
    } else if (r.hours > warn && warn != 999) {
        r.outcome = watchdog_outcome::warning;
        r.caption = QStringLiteral("Warning");
        r.text = QStringLiteral("There was no backup for ") + hours
                 + QStringLiteral(" hours. Please make a backup to avoid that system stops working after ")
                 + QString::number(stop) + QStringLiteral(" hours without backup. ");
    }
    return r;
}

watchdog_result backup_watchdog::check(const QString& program_folder, const QString& pass_phrase, const QDateTime& now)
{
    QFile f(key_file(program_folder));
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        return judge(0, 0, {}, now);  // present but unreadable: as lines that do not decode
    // Split on CR LF exactly; a line the file does not have reads as empty, which makes its
    // threshold 0 or its date invalid.
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    const auto line = [&](int n) { return lines.size() >= n ? decode(lines[n - 1], pass_phrase) : QString(); };
    const QDateTime last = QDateTime::fromString(line(4).trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return judge(number_of(line(2)), number_of(line(3)), last, now);
}

}  // namespace shell
