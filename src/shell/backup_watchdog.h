// The backup watchdog at start: the installation's backup tool writes nelvbackupkey.txt in
// the program folder (line 2 the warning threshold in hours, line 3 the stop threshold, line
// 4 the date-time of the last backup, each enciphered under the backup pass phrase and
// Base64-encoded; 999 = never). Too many hours since the last backup warn, more stop the
// start. The pass phrase is the general setting "backupkey", shared with the backup tool.
//
// The cipher is libsodium's secret box (XSalsa20-Poly1305) under a key hashed from the pass
// phrase: each line holds the 24-byte nonce followed by the box. The date-time is written
// "yyyy-MM-dd HH:mm:ss".
#pragma once

#include <QDateTime>
#include <QString>

namespace shell {

enum class watchdog_outcome { none, warning, stop };

struct watchdog_result {
    watchdog_outcome outcome = watchdog_outcome::none;
    long long hours = 0;
    QString caption;  // "Warning" or "Error"
    QString text;
};

class backup_watchdog {
public:
    static QString key_file(const QString& program_folder);
    // Reads the key file and judges it against now; no file = no check.
    static watchdog_result check(const QString& program_folder, const QString& pass_phrase, const QDateTime& now);
    // The judgement alone, from the decoded values.
    static watchdog_result judge(long long warn, long long stop, const QDateTime& last, const QDateTime& now);

    // One line of the key file, as the backup tool writes it; and its reading (empty when
    // the line does not decode under the pass phrase).
    static QString encode(const QString& value, const QString& pass_phrase);
    static QString decode(const QString& line, const QString& pass_phrase);
};

}  // namespace shell
