// scan_dialogue: one scan at the identity-document scanner, as a state machine on the
// link's signals and one timer (no waiting loop): connect (5 s), ask the status (5 s), ask
// for the scan (the settings' time-out, at least min_scan_seconds), hand the complete answer
// to the processing, and close itself one second after an accepted scan. Every outcome ends
// in quit(): the caller's locks are released there, once, and also by cancel(), which works
// in every phase, and by the destructor.
//
// The step log (setting field 5) holds the steps, lengths, piece counts and outcomes; never
// the answer's text or the scanned values. It is readable by its owner only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include "engines/travellers/scan_answer.h"

namespace devices {
class scanner_link;
}

namespace engines::travellers {

struct scan_settings {
    QString kind, address;
    int port = 0;
    int timeout_s = 0;     // the scan phase's time-out, after the minimum
    bool log = false;
    QString out_folder;    // as field 6 gives it (trailing blanks and backslashes removed)
    QString children_list; // field 7 (the traveller form)
    bool copy_match2 = false;   // field 8 (the traveller form)
    int field_count = 0;

    static constexpr int min_scan_seconds = 10;
    static constexpr int default_scan_seconds = 60;
    // The fields of a "scandoc" control text; a row of three fields or fewer gives the
    // children list and the copy flag in fields 2 and 3.
    static scan_settings parse(const QString& control);
    // "OFF" in any case: no scanning at all.
    bool off() const { return kind.trimmed().toUpper().startsWith(QLatin1String("OFF")); }
};

class scan_dialogue : public QObject {
    Q_OBJECT

public:
    enum class phase { none, connect, status, scan, quit, done };

    scan_dialogue(std::unique_ptr<devices::scanner_link> link, scan_settings settings, QString reg,
                  QObject* parent = nullptr);
    ~scan_dialogue() override;

    // Called with the complete scan answer; true when it was accepted (the dialogue then
    // closes itself after a second). May throw: message 17.
    std::function<bool(const QString& answer)> process;
    // Called once, on the first way out (an outcome, cancel, destruction).
    std::function<void()> release;

    void start();          // connectsocket
    void cancel();         // always possible: the connection dropped, the locks released
    void log_line(const QString& text);   // a line of the step log (when it is on)

    phase current() const { return phase_; }
    bool can_quit() const { return can_quit_; }
    // What was collected for the last request sent (the caller's result).
    QString readxml() const { return collected_.text(); }
    const scan_collector& collected() const { return collected_; }
    const QString& message_code() const { return code_; }
    const QString& log_file() const { return log_path_; }
    int scan_timeout_ms() const { return scan_ms_; }

    // The default text of a message code of list "scanmsg".
    static QString default_text(const QString& code);

signals:
    // A message of list "scanmsg" (code, default text, first and second value).
    void message(const QString& code, const QString& text, const QString& v1, const QString& v2);
    void quit_enabled(bool on);
    void finished();   // the dialogue closes (an accepted scan after 1 s, or cancel)

private:
    void say(const QString& code, const QString& v1 = {}, const QString& v2 = {});
    void enable_quit();
    void on_opened();
    void on_piece(const QByteArray& piece);
    void on_closed();
    void on_timer();
    void send(const QByteArray& request, phase p, int timeout_ms);

    std::unique_ptr<devices::scanner_link> link_;
    scan_settings settings_;
    QString reg_;
    QTimer timer_;
    QElapsedTimer sent_;
    scan_collector collected_;
    phase phase_ = phase::none;
    bool can_quit_ = false, released_ = false;
    int scan_ms_ = 0;
    QString code_;
    QFile log_;
    QString log_path_;
};

}  // namespace engines::travellers
