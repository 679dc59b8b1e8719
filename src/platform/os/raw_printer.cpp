/*
 * Hands raw bytes to a printer as one job at a time. open() copies the process-wide configuration,
 * checks the printer and leaves a job that holds either a file or a running lp; write() feeds
 * whichever is there, and close() ends it and tells whether it was taken. job_ is set only at the
 * end of a successful open(), so a null job_ means closed. The mutex guards the configuration
 * alone, not the printer object.
 */
#include "platform/os/raw_printer.h"

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>

namespace os {

namespace {

QMutex& config_mutex()
{
    static QMutex m;
    return m;
}

raw_printer::config& stored_config()
{
    // The initializer runs once, at first use: the environment is read then, and a later change to
    // the variable has no effect.
    static raw_printer::config c = [] {
        raw_printer::config d;
        const QString folder = qEnvironmentVariable("HQ_RAW_PRINTER_FOLDER");
        if (!folder.isEmpty()) {
            d.kind = raw_printer::backend::folder;
            d.folder = folder;
        }
        return d;
    }();
    return c;
}

}  // namespace

// An open job has either lp or file set, and write() and close() choose their path by testing
// file. cfg is a copy, so a configure() during the job does not change its timeout.
struct raw_printer::job {
    config cfg;
    std::unique_ptr<QProcess> lp;
    std::unique_ptr<QFile> file;
};

void raw_printer::configure(const config& c)
{
    QMutexLocker l(&config_mutex());
    stored_config() = c;
}

raw_printer::config raw_printer::configuration()
{
    QMutexLocker l(&config_mutex());
    return stored_config();
}

raw_printer::raw_printer() = default;

raw_printer::~raw_printer()
{
    close();
}

bool raw_printer::valid_name(const QString& printer)
{
    // A leading "-" would reach lp as an option, while ".", ".." and the slashes refused below
    // could lead the folder backend out of its folder.
    if (printer.isEmpty() || printer.size() > 127 || printer.startsWith(u'-') || printer == QLatin1String(".")
        || printer == QLatin1String(".."))
        return false;
    for (QChar c : printer) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == u'/' || c == u'\\' || c == u'#')
            return false;
    }
    return true;
}

bool raw_printer::is_open() const
{
    return job_ != nullptr;
}

bool raw_printer::open(const QString& printer, const QString& document)
{
    // The result of a job still open is dropped here and error_ starts again at 0; call close()
    // first to learn how that job ended.
    close();
    error_ = 0;
    writes_ = 0;
    job_file_.clear();
    if (!valid_name(printer)) {
        error_ = EINVAL;
        return false;
    }
    auto j = std::make_unique<job>();
    j->cfg = configuration();
    // a job name is shown by the spooler only; keep it to one plain line
    QString title = document;
    title.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f]")), QStringLiteral(" "));

    if (j->cfg.kind == backend::folder) {
        const QDir dir(QDir(j->cfg.folder).filePath(printer));
        if (j->cfg.folder.isEmpty() || !dir.exists()) {
            error_ = ENOENT;
            return false;
        }
        // The number comes from a count: with two .raw files present n is 3 and base is
        // "job-000003".
        const int n = int(dir.entryList({QStringLiteral("job-*.raw")}, QDir::Files).size()) + 1;
        const QString base = QStringLiteral("job-%1").arg(n, 6, 10, QLatin1Char('0'));
        QFile name(dir.filePath(base + QStringLiteral(".txt")));
        if (name.open(QIODevice::WriteOnly | QIODevice::Truncate))
            name.write(title.toUtf8() + '\n');
        j->file = std::make_unique<QFile>(dir.filePath(base + QStringLiteral(".raw")));
        // NewOnly makes the open fail when the name is taken, so an existing job is not
        // overwritten.
        if (!j->file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            error_ = EACCES;
            return false;
        }
        job_file_ = j->file->fileName();
        job_ = std::move(j);
        return true;
    }

    // CUPS: the printer must be known to the spooler before a job is started
    QProcess stat;
    stat.start(j->cfg.lpstat, {QStringLiteral("-p"), printer});
    if (!stat.waitForStarted(5000)) {
        error_ = ENOENT;
        return false;
    }
    stat.closeWriteChannel();
    if (!stat.waitForFinished(10000) || stat.exitStatus() != QProcess::NormalExit || stat.exitCode() != 0) {
        error_ = ENODEV;
        return false;
    }
    j->lp = std::make_unique<QProcess>();
    j->lp->setProcessChannelMode(QProcess::MergedChannels);
    // The final "-" makes lp read the job from its standard input, which write() feeds. An empty
    // title becomes "raw" so that -t has a value.
    j->lp->start(j->cfg.lp, {QStringLiteral("-d"), printer, QStringLiteral("-o"), QStringLiteral("raw"),
                             QStringLiteral("-t"), title.isEmpty() ? QStringLiteral("raw") : title, QStringLiteral("-")});
    if (!j->lp->waitForStarted(5000)) {
        error_ = ENOENT;
        return false;
    }
    job_ = std::move(j);
    return true;
}

bool raw_printer::write(const QByteArray& bytes)
{
    // An empty write is refused without touching error_ or the count in writes_.
    if (!job_ || bytes.isEmpty())
        return false;
    ++writes_;
    if (job_->file)
        return job_->file->write(bytes) == bytes.size();
    if (job_->lp->state() != QProcess::Running) {
        error_ = EPIPE;
        return false;
    }
    if (job_->lp->write(bytes) != bytes.size()) {
        error_ = EIO;
        return false;
    }
    // True means that the bytes were handed over to QProcess; whether lp accepted the job is known
    // only from its exit code in close().
    job_->lp->waitForBytesWritten(job_->cfg.timeout_ms);
    return true;
}

bool raw_printer::close()
{
    if (!job_)
        return true;
    // Taking the job out first leaves the object closed whatever the outcome, and a second close()
    // returns true.
    std::unique_ptr<job> j = std::move(job_);
    if (j->file) {
        const bool ok = j->file->flush();
        j->file->close();
        return ok;
    }
    // The end of input tells lp that the job is complete; without it lp would go on waiting for
    // bytes until the timeout.
    j->lp->closeWriteChannel();
    const bool finished = j->lp->waitForFinished(j->cfg.timeout_ms);
    if (!finished) {
        j->lp->kill();
        j->lp->waitForFinished(1000);
        error_ = ETIMEDOUT;
        return false;
    }
    if (j->lp->exitStatus() != QProcess::NormalExit || j->lp->exitCode() != 0) {
        error_ = EIO;
        return false;
    }
    return true;
}

}  // namespace os
