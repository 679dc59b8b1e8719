// The raw floors of the shell's procedures (bench_shell), each on the kit's connection to
// hqvar with its statements prepared once:
// - the messages form's recipients list: c_user and s_msg read once each, the same list made
//   (codes as texts, each distinct house limit judged once, presence and news as pictures,
//   then one entry per level);
// - a message to a level: the header's three labels looked up in the configuration file (code
//   list "msgheader" and its texts in the user's language), kept while that file's data version
//   stands and, when it moved, while the change counts of its rules, codes and code texts stand,
//   as the configuration access keeps them; the level's users read with their mailboxes' record
//   numbers, then per mailbox its record lock taken on the byte of the database file the table
//   layer places it at (through its gate), a write transaction that reads its parts and writes
//   the new parts, the stamp and the urgency, and the lock let go;
// - a path deleted with its rows and the reservation saved: one write transaction marking the
//   same rows deleted by their keys and setting the head's count.
#pragma once

#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "bench_raw.h"

namespace bench {

class shell_floor {
public:
    // `file` hqvar, `configuration` hqfix; `language` the user's (padded as stored); `house`
    // and `own` the installation's and the user's house (org + firm, padded); `now` and
    // `presence` in seconds (a user is present that long after a check).
    shell_floor(const QString& file, const QString& configuration, const QString& language, const QString& house, const QString& own,
                long long now, long long presence);
    ~shell_floor();

    // The recipients, with `listed` given as "entry|picture|mailbox|lastread" each; returns
    // how many.
    size_t recipients(answer* listed = nullptr);
    // `body` from `sender` to the entries `to` ("*20"), stamped `when`, sent to every user of
    // level `level` (padded as stored).
    void send_to_level(const QByteArray& level, const QString& sender, const QString& to, const QString& body, const QDateTime& when);
    // How many times the header's labels were read from the configuration file.
    long long label_reads() const;
    // Position `position` of reservation `ident` deleted, the head's count set to `count`.
    void delete_path(const QByteArray& org, const QByteArray& firm, const QByteArray& ident, int position, int count);

    raw_writer& connection();

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
