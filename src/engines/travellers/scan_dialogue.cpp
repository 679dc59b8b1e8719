/*
 * Runs one conversation with the document scanner as a chain of phases: connect, status, scan,
 * quit, done. start opens the link, on_opened sends the status request, and on_piece gathers the
 * answers, sends the scan request when the scanner is ready and hands the scan answer to the
 * `process` callback. One single-shot timer serves every phase, so on_timer decides by phase_ what
 * has run out. Endings pass through enable_quit, which calls `release` at most once; an accepted
 * scan then ends by itself after a second, other outcomes wait for cancel.
 */
#include "engines/travellers/scan_dialogue.h"

#include <QDateTime>

#include "platform/devices/document_scanner.h"

namespace engines::travellers {

// Two layouts share the text, told apart by the number of fields. Up to three fields are kind,
// children list and match2 flag; longer rows are kind, address, port, time-out, log flag, output
// folder, children list and match2 flag.
scan_settings scan_settings::parse(const QString& control)
{
    scan_settings s;
    QStringList f = control.split(u';');
    for (QString& p : f)
        p = p.trimmed();
    s.field_count = int(f.size());
    // Counts from 1 and gives an empty text beyond the end, so a short row leaves the later
    // settings empty.
    const auto at = [&f](int n) { return n <= f.size() ? f[n - 1] : QString(); };
    s.kind = at(1);
    if (f.size() <= 3) {
        s.children_list = at(2);
        s.copy_match2 = at(3) == u"Y";
        return s;
    }
    s.address = at(2);
    s.port = at(3).toInt();
    // A time-out of 0 or no number would leave the scan waiting for ever.
    bool ok = false;
    const int t = at(4).toInt(&ok);
    // Empty or "abc" gives the default; 0 or a negative number is raised to the minimum.
    s.timeout_s = !ok ? default_scan_seconds : std::max(t, min_scan_seconds);
    s.log = at(5) == u"Y";
    QString out = at(6);
    while (out.endsWith(u'\\') || out.endsWith(u' '))
        out.chop(1);
    s.out_folder = out;
    s.children_list = at(7);
    s.copy_match2 = at(8) == u"Y";
    return s;
}

// An unknown code gives an empty text. The marks %s1% and %s2% are left in place; say sends their
// values alongside.
QString scan_dialogue::default_text(const QString& code)
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("01"), QStringLiteral("SCANDOC parameter(s) not set in C_CODE")},
        {QStringLiteral("02"), QStringLiteral("Operation cancelled by user")},
        {QStringLiteral("03"), QStringLiteral("Connecting to scanner")},
        {QStringLiteral("04"), QStringLiteral("Scanner not ready")},
        {QStringLiteral("05"), QStringLiteral("Scanning document, please wait")},
        {QStringLiteral("06"), QStringLiteral("Scan result: %s1%, errors: %s2%")},
        {QStringLiteral("07"), QStringLiteral("Unable to read scanner response")},
        {QStringLiteral("08"), QStringLiteral("Wrong res: requested %s1%, returned %s2%")},
        {QStringLiteral("09"), QStringLiteral("%s1% doc(s) attached to reservation %s2%")},
        {QStringLiteral("10"), QStringLiteral("%s1%, %s2% field(s) updated.")},
        {QStringLiteral("11"), QStringLiteral("Scanner not responding at %s1% port %s2%")},
        {QStringLiteral("12"), QStringLiteral("Timeout occured while checking status")},
        {QStringLiteral("13"), QStringLiteral("Timeout occured while scanning document")},
        {QStringLiteral("14"), QStringLiteral("Unknown timeout occured")},
        {QStringLiteral("15"), QStringLiteral("Unknown data received")},
        {QStringLiteral("16"), QStringLiteral("Scanner closed connection")},
        {QStringLiteral("17"), QStringLiteral("Exception occurred. See log for details.")}};
    return texts.value(code);
}

scan_dialogue::scan_dialogue(std::unique_ptr<devices::scanner_link> link, scan_settings settings, QString reg, QObject* parent)
    : QObject(parent), link_(std::move(link)), settings_(std::move(settings)), reg_(std::move(reg))
{
    timer_.setSingleShot(true);
    // The minimum is applied again because settings can also be built without parse. A time-out of
    // 30 gives 30000 ms.
    scan_ms_ = std::max(settings_.timeout_s, scan_settings::min_scan_seconds) * 1000;
    connect(&timer_, &QTimer::timeout, this, &scan_dialogue::on_timer);
    connect(link_.get(), &devices::scanner_link::opened, this, &scan_dialogue::on_opened);
    connect(link_.get(), &devices::scanner_link::received, this, &scan_dialogue::on_piece);
    connect(link_.get(), &devices::scanner_link::closed, this, &scan_dialogue::on_closed);
    if (settings_.log && !settings_.out_folder.isEmpty()) {
        log_path_ = settings_.out_folder + QStringLiteral("/ScanDocLog.txt");
        log_.setFileName(log_path_);
        // identity data never reach it, and still: the owner's alone
        if (log_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            log_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

scan_dialogue::~scan_dialogue()
{
    timer_.stop();
    // Disconnected before closing, so that a closed signal cannot reach on_closed while the object
    // is being destroyed.
    link_->disconnect(this);
    if (link_->is_open())
        link_->close();
    // Covers a dialogue destroyed before any ending reached enable_quit.
    if (!released_ && release) {
        released_ = true;
        release();
    }
}

void scan_dialogue::log_line(const QString& text)
{
    if (!log_.isOpen())
        return;
    log_.write((QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("  ") + text +
                QStringLiteral("\r\n"))
                   .toUtf8());
    // Flushed line by line, so the log is current even when the program ends abruptly.
    log_.flush();
}

// Keeps the code as the latest one said, then leaves the display to the receiver of the signal.
void scan_dialogue::say(const QString& code, const QString& v1, const QString& v2)
{
    code_ = code;
    emit message(code, default_text(code), v1, v2);
}

// May run more than once in a conversation; the signal is then sent again, but `release` is not
// called again.
void scan_dialogue::enable_quit()
{
    can_quit_ = true;
    if (!released_ && release) {
        // Set before the call, so a `release` that leads back here does not run twice.
        released_ = true;
        release();
    }
    emit quit_enabled(true);
    // Only an accepted scan is in this phase; the second leaves its last message on show before
    // on_timer finishes.
    if (phase_ == phase::quit) {
        log_line(QStringLiteral("Quit timeout set to 1 s"));
        timer_.start(1000);
    }
}

void scan_dialogue::start()
{
    collected_.clear();
    if (link_->is_open())
        link_->close();
    // Phase and timer are set before the link opens, because on_opened ignores the signal in any
    // other phase.
    phase_ = phase::connect;
    log_line(QStringLiteral("Connect timeout set to 5 s"));
    timer_.start(5000);
    say(QStringLiteral("03"));
    log_line(QStringLiteral("Connecting to scanner at %1 : %2").arg(settings_.address).arg(settings_.port));
    link_->open(settings_.address, quint16(settings_.port));
}

// While the conversation is still running this aborts the link and says 02. Once quitting is
// allowed it only finishes, so the message of the real outcome stays. A second call does nothing,
// so finished is not sent again.
void scan_dialogue::cancel()
{
    if (phase_ == phase::done)
        return;
    timer_.stop();
    if (phase_ != phase::quit && !can_quit_) {
        link_->abort();
        say(QStringLiteral("02"));
        log_line(QStringLiteral("Cancelled by the user"));
    }
    // Set before enable_quit, which would otherwise start the one-second timer again when called
    // in the quit phase.
    phase_ = phase::done;
    enable_quit();
    emit finished();
}

void scan_dialogue::send(const QByteArray& request, phase p, int timeout_ms)
{
    // The previous answer must go first: it already ends with the end tag, and its text would be
    // joined to the next answer.
    collected_.clear();
    link_->send(request);
    sent_.start();
    phase_ = p;
    // Restarting the timer replaces the time-out of the phase before.
    timer_.start(timeout_ms);
}

void scan_dialogue::on_opened()
{
    // An opening that arrives after the connect time-out or a cancel is ignored.
    if (phase_ != phase::connect)
        return;
    log_line(QStringLiteral("Connected to scanner, sending status request"));
    const QByteArray r = scan_text::status_request();
    log_line(QStringLiteral("Status request = %1 bytes").arg(r.size()));
    send(r, phase::status, 5000);
    log_line(QStringLiteral("Status timeout set to 5 s"));
}

void scan_dialogue::on_piece(const QByteArray& piece)
{
    if (phase_ != phase::status && phase_ != phase::scan) {
        // Data after an ending is dropped silently; data that comes before a request was sent ends
        // the conversation with message 15.
        if (can_quit_ || phase_ == phase::done)
            return;
        timer_.stop();
        say(QStringLiteral("15"));
        log_line(QStringLiteral("Unknown data received"));
        enable_quit();
        return;
    }
    // The timer is not restarted for a piece: the time-out covers the whole answer, not the gap
    // between pieces.
    if (!collected_.add(piece)) {
        log_line(QStringLiteral("%1: received %2 bytes").arg(collected_.pieces(), 3).arg(piece.size()));
        return;
    }
    // Stopped before the answer is handled, so the time spent in `process` does not count.
    timer_.stop();
    log_line(QStringLiteral("Received %1 bytes in %2 pieces for %3 s")
                 .arg(collected_.length())
                 .arg(collected_.pieces())
                 .arg(sent_.elapsed() / 1000));
    if (phase_ == phase::status) {
        if (scan_text::ready(collected_.text())) {
            say(QStringLiteral("05"));
            const QByteArray r = scan_text::scan_request(reg_);
            log_line(QStringLiteral("Scan request = %1 bytes").arg(r.size()));
            // Clears the collected status answer and moves to the scan phase, so the next complete
            // text is taken as the scan answer.
            send(r, phase::scan, scan_ms_);
            log_line(QStringLiteral("Scan timeout set to %1 s").arg(scan_ms_ / 1000));
        } else {
            say(QStringLiteral("04"));
            log_line(QStringLiteral("Scanner not ready"));
            enable_quit();
        }
        return;
    }
    bool accepted = false;
    // An exception from `process` counts as a refused scan, so enable_quit below is still reached
    // and the user is not locked in. Without a callback the scan is refused as well.
    try {
        accepted = process && process(collected_.text());
    } catch (const std::exception& e) {
        log_line(QStringLiteral("Exception occurred! ") + QString::fromUtf8(e.what()));
        say(QStringLiteral("17"));
    }
    // A refused scan stays in the scan phase with no timer running, so the dialogue remains until
    // cancel.
    if (accepted)
        phase_ = phase::quit;
    enable_quit();
}

void scan_dialogue::on_closed()
{
    // After an accepted scan or the end, a closing link is expected and needs no message.
    if (phase_ == phase::done || phase_ == phase::quit)
        return;
    timer_.stop();
    link_->close();
    say(QStringLiteral("16"));
    log_line(QStringLiteral("Scanner closed connection"));
    enable_quit();
}

void scan_dialogue::on_timer()
{
    switch (phase_) {
    case phase::connect:
        say(QStringLiteral("11"), settings_.address, QString::number(settings_.port));
        log_line(QStringLiteral("Scanner not responding at %1 port %2").arg(settings_.address).arg(settings_.port));
        // Nothing is connected yet, so the attempt is aborted; the later phases close an open
        // link.
        link_->abort();
        break;
    case phase::status:
        log_line(QStringLiteral("Timeout occured while checking scanner status, disconnecting socket"));
        link_->close();
        say(QStringLiteral("12"));
        break;
    case phase::scan:
        log_line(QStringLiteral("Timeout occured while scanning document, disconnecting socket"));
        link_->close();
        say(QStringLiteral("13"));
        break;
    case phase::quit:
        log_line(QStringLiteral("Quitting after 1 s"));
        // Ends here without the common tail below, since enable_quit already ran before this timer
        // was started.
        phase_ = phase::done;
        if (link_->is_open())
            link_->close();
        emit finished();
        return;
    default:
        if (link_->is_open())
            link_->close();
        say(QStringLiteral("14"));
        log_line(QStringLiteral("Unknown timeout occured"));
        break;
    }
    // The link is finished with, so pieces that still arrive match no request and on_piece drops
    // them once quitting is allowed.
    phase_ = phase::none;
    enable_quit();
}

}  // namespace engines::travellers
