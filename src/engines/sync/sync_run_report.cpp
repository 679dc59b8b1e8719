// The run's reporting: errors (the display and the run log), a booking's errors in its memo,
// warnings, status lines and the notification commands.
#include "engines/sync/sync_run.h"

#include <QFile>

#include "engines/prices/channel_connections.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "framework/error_handler.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/notify_commands.h"

namespace engines::sync {

namespace {

using xbase::s;

const QString crlf = QStringLiteral("\r\n");

// Decides whether warnings_add takes its argument as an error number. Empty text counts as no
// number, so it is never looked up.
bool all_digits(const QString& t)
{
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (!c.isDigit())
            return false;
    return true;
}

}  // namespace

QString sync_run::fill_out(QString text, const QString& p1, const QString& p2, const QString& p3) const
{
    // a placeholder without its argument stays as it is
    const QString* params[] = {&p1, &p2, &p3};
    // Null means the argument was not given. An empty but non-null argument does take its
    // placeholder out. With p1 = " 12 ", "Room #1 is taken" becomes "Room 12 is taken".
    for (int n = 0; n < 3; ++n)
        if (!params[n]->isNull())
            text.replace(u'#' + QString::number(n + 1), params[n]->trimmed());
    return text;
}

QString sync_run::error_text(int number, const QString& p1, const QString& p2, const QString& p3)
{
    // Empty is the answer for zero, a negative number, an unknown code and a code without a text
    // alike; callers test for it to fall back or to write nothing.
    if (number <= 0)
        return {};
    const QString code = QString::number(number);
    if (!config_.code(s("in_error"), xbase::value(code)))
        return {};
    const QString t = config_.code_descript(s("in_error"), xbase::value(code)).trimmed();
    return t.isEmpty() ? QString() : fill_out(t, p1, p2, p3);
}

QString sync_run::status_text(const QString& code)
{
    // Each code is looked up once. An unknown code is kept as well, with an empty text, so it does
    // not go back to the configuration.
    if (auto it = status_texts_.find(code); it != status_texts_.end())
        return it->second;
    const QString t = config_.code(s("in_status"), xbase::value(code))
                          ? config_.code_descript(s("in_status"), xbase::value(code)).trimmed()
                          : QString();
    status_texts_.emplace(code, t);
    return t;
}

void sync_run::internet_error_handling(int number, int default_number, const QString& p1, const QString& p2,
                                       const QString& p3)
{
    // The text of number comes first, that of default_number only when the first is empty. The
    // number shown changes only if it was 0: 17 without a text and default 5 gives the text of 5
    // with "(#17)", while 0 gives it with "(#5)".
    QString text = error_text(number, p1, p2, p3);
    if (text.isEmpty()) {
        text = error_text(default_number, p1, p2, p3);
        if (number == 0)
            number = default_number;
    }
    // display_error and log_record put the text out as they get it, so it must be redacted before
    // both.
    text = redact(text);
    display_error(number, text);
    if (o_.autorun)
        log_record(framework::datetime_text(os::clock::now_value()) + s(" Error: ") + QString::number(number) + u' ' + text +
                   crlf + crlf);
}

void sync_run::display_error(int number, const QString& text)
{
    // Three forms: without a text, 12 gives "ERROR #12"; "No answer" with 12 gives "No answer
    // (#12)"; with 0 or less the text stands alone.
    if (text.trimmed().isEmpty())
        error_ = s("ERROR #") + QString::number(number);
    else if (number > 0)
        error_ = text.trimmed() + s(" (#") + QString::number(number) + u')';
    else
        error_ = text.trimmed();
    if (o_.ui) {
        o_.ui->error_changed(error_);
        o_.ui->idle();
    }
}

void sync_run::add_reser_error(int number, bool allocation_not_possible, const QString& p1, const QString& p2,
                               const QString& p3)
{
    db::cursor& reser = table(s("s_reser"));
    // The two parts are independent: number 0 with allocation_not_possible writes no memo but
    // still does the second part.
    if (number > 0) {
        const QString text = redact(error_text(number, p1, p2, p3));
        // The text goes after what the memo already holds, followed by a blank line, so several
        // errors of one booking stay readable one below the other.
        if (!text.isEmpty() && reser.on_row())
            reser.replace(s("memo"), xbase::value::memo(reser.text(s("memo")) + text + crlf + crlf));
    }
    if (allocation_not_possible) {
        db::cursor& w = connection();
        // The connection's house is noted even when no booking row is current; only the change of
        // regcode needs that row.
        map_no_float_.add(framework::house_key::of_row(w).key());
        if (reser.on_row())
            reser.replace(s("regcode"), xbase::value(w.text(s("altregcode"))));
    }
}

void sync_run::warnings_init()
{
    warnings_.clear();
    forget_connection_warnings();
}

void sync_run::warnings_add(const QString& text_or_number, const QString& p1, const QString& p2, const QString& p3)
{
    // "12" is looked up as error 12 and filled with p1 to p3; other text is taken as it is and the
    // parameters are ignored. Digits too large for an int convert to 0, which error_text answers
    // with an empty text.
    const QString text =
        redact(all_digits(text_or_number) ? error_text(text_or_number.toInt(), p1, p2, p3) : text_or_number).trimmed();
    if (!warnings_.isEmpty())
        warnings_ += crlf;
    warnings_ += text;
}

void sync_run::warnings_display()
{
    if (warnings_.isEmpty())
        return;
    // The commands run first and get warnings_ through set_run. Nothing is cleared here: the list
    // stands until warnings_init.
    notify(o_.autorun ? s("W") : s("WI"));
    if (o_.autorun)
        framework::run_log::write(s("m_internet"), warnings_);
    else if (o_.ui)
        o_.ui->show_warnings(warnings_);
}

void sync_run::display_status(const QString& text, int placement)
{
    // Only blanks at the end go. Those in front must stay, because a text with placement 1 brings
    // its own gap: "Sending" and then " ok." gives "Sending ok.".
    QString t = redact(text);
    while (!t.isEmpty() && t.back() == u' ')
        t.chop(1);
    // 1 extends the last line, 2 replaces it, and other values start a new one. On an empty list 1
    // and 2 start a line too, as back() needs an element.
    if (placement == 1 && !status_.isEmpty())
        status_.back() += t;
    else if (placement == 2 && !status_.isEmpty())
        status_.back() = t;
    else
        status_ << t;
    if (o_.ui) {
        o_.ui->status_changed(status_);
        o_.ui->idle();
    }
}

void sync_run::display_fields_init()
{
    error_.clear();
    status_.clear();
    if (o_.ui) {
        o_.ui->error_changed(QString());
        o_.ui->status_changed(status_);
    }
}

void sync_run::notify(const QString& code)
{
    // A code that is not set up, or one with an empty command, switches its notification off
    // without an error.
    if (!config_.code(s("in_msg"), xbase::value(code)))
        return;
    const QString command = config_.control().trimmed();
    if (command.isEmpty())
        return;
    notify_commands run(s_, config_);
    run.set_run(booking_count_, warnings_, o_.autorun, framework::house_key(corg_, cfirm_).key());
    run.run(command);
}

// What a connection's credentials must never reach: the status list, the error display, the
// run log, a warning or a memo. The current connection's password and pass key, opened once
// per connection while the connections' copy stands, and their sealed texts are put out as
// "***".
QString sync_run::redact(const QString& text)
{
    if (text.isEmpty() || !in_pass_ || !w_internet_->on_row())
        return text;
    // The copied row is used only while it is the record the cursor stands on. Otherwise the id
    // comes from the cursor, so the secrets are always filed under the row they are read from.
    const bool known = current_ < rows_.size() && rows_[current_].recno == w_internet_->recno();
    const QString id = known ? rows_[current_].id : w_internet_->text(s("id"));
    auto it = secrets_.find(id);
    if (it == secrets_.end()) {
        QStringList found;
        for (const char* field : {"in_passwd", "passkey"}) {
            const QString stored = w_internet_->text(s(field)).trimmed();
            if (stored.isEmpty())
                continue;
            // The sealed text is listed before the opening is tried, so it is masked even when the
            // opening fails; the reason in problem is not reported.
            found << stored;
            QString problem;
            if (std::optional<QByteArray> clear = engines::prices::channel_credentials::open(o_.root, *w_internet_, s(field), problem)) {
                found << QString::fromUtf8(*clear);
                engines::prices::channel_credentials::wipe(*clear);
            }
        }
        // a secret of fewer than 4 characters would blot out ordinary words
        found.removeIf([](const QString& t) { return t.size() < 4; });
        // An empty list is stored as well, so a connection without usable secrets is not opened
        // again at each message.
        it = secrets_.emplace(id, found).first;
    }
    QString out = text;
    for (const QString& secret : it->second)
        out.replace(secret, s("***"));
    return out;
}

void sync_run::log_record(const QString& text)
{
    // Opened without text mode, so the line ends go out exactly as the callers wrote them. If the
    // file cannot be opened the record is dropped and the run goes on.
    QFile f(o_.log_file.isEmpty() ? framework::unattended_log_file() : o_.log_file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write(text.toUtf8());
}

}  // namespace engines::sync
