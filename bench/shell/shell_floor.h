// The raw floors of the shell's procedures (bench_shell), each on the kit's connection to
// hqvar with its statements prepared once:
// - the messages form's recipients list: c_user and s_msg read once each, the same list made
//   (codes as texts, each distinct house limit judged once, presence and news as pictures,
//   then one entry per level);
// - a message to a level: the level's users read, then per mailbox a write transaction that
//   reads its parts and writes the new parts, the stamp and the urgency;
// - a path deleted with its rows and the reservation saved: one write transaction marking the
//   same rows deleted by their keys and setting the head's count.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class shell_floor {
public:
    // `file` hqvar; `house` and `own` the installation's and the user's house (org + firm,
    // padded); `now` and `presence` in seconds (a user is present that long after a check).
    shell_floor(const QString& file, const QString& house, const QString& own, long long now, long long presence);
    ~shell_floor();

    // The recipients, with `listed` given as "entry|picture|mailbox|lastread" each; returns
    // how many.
    size_t recipients(answer* listed = nullptr);
    // `header_and_body` sent to every user of level `level` (padded as stored).
    void send_to_level(const QByteArray& level, const QByteArray& header_and_body);
    // Position `position` of reservation `ident` deleted, the head's count set to `count`.
    void delete_path(const QByteArray& org, const QByteArray& firm, const QByteArray& ident, int position, int count);

    raw_writer& connection();

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
