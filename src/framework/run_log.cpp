/*
 * Turns each message into one line for the logging category and, when a path is set, for a file
 * that is opened and closed again per message. Sink and path share one state behind a mutex that
 * stays locked for the whole write, so lines from several threads do not mix, and a sink must not
 * call back into this class.
 */
#include "framework/run_log.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMutex>

#include "platform/os/clock.h"

Q_LOGGING_CATEGORY(lc_run, "hq.run")

namespace framework {

namespace {

struct log_state {
    QMutex lock;
    QString file;
    run_log::sink sink;
};

log_state& state()
{
    static log_state s;
    return s;
}

QString one_line(QString text)
{
    // The pair goes first: taken singly, its two characters would give two separators, where
    // "a\r\nb" should become "a | b".
    text.replace(QLatin1String("\r\n"), QLatin1String(" | "));
    text.replace(QLatin1Char('\n'), QLatin1String(" | "));
    text.replace(QLatin1Char('\r'), QLatin1String(" | "));
    return text;
}

}  // namespace

void run_log::write(const QString& source, const QString& text)
{
    log_state& s = state();
    QMutexLocker guard(&s.lock);
    if (s.sink) {
        s.sink(source, text);
        return;
    }
    const QString line = one_line(text);
    qCInfo(lc_run).noquote() << source << line;
    if (s.file.isEmpty())
        return;
    QFile f(s.file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    const QString stamp = os::clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    f.write((stamp + QLatin1Char(' ') + source + QLatin1String(": ") + line + QLatin1Char('\n')).toUtf8());
}

void run_log::set_file(const QString& path)
{
    QMutexLocker guard(&state().lock);
    state().file = path;
}

QString run_log::file()
{
    QMutexLocker guard(&state().lock);
    return state().file;
}

void run_log::set_sink(sink s)
{
    QMutexLocker guard(&state().lock);
    state().sink = std::move(s);
}

}  // namespace framework
