// The identity of a new reservation: 17 characters, the Julian day of its creation (7), the
// milliseconds of that day (8, right-aligned) and two digits of a random number. Every
// writer draws it here. The counter "ident" (c_number, its text) keeps the last identity
// drawn in the installation, raised under the counter's lock: an identity that would not lie
// after it (two desks in the same millisecond, a clock set back) becomes the one right after
// it, so that no two desks draw the same identity.
#pragma once

#include <QDateTime>
#include <QString>

#include "framework/framework_fwd.h"

namespace framework {

class held_counters;

class identity {
public:
    static constexpr int width = 17;
    static inline const QString counter = QStringLiteral("ident");

    // A new identity drawn through the counter of `n`'s session. When the counter cannot be
    // drawn (held locked past the lock time, a store error) the clock's identity is given,
    // as before the counter existed, and the failure logged.
    static QString draw(nelv& n);
    // The same, the counter's raise held in `hold` for a save that writes it with its rows.
    static QString draw(nelv& n, held_counters& hold);

    // The clock's identity at `now` with the two digits `digits` (0..99).
    static QString at(const QDateTime& now, int digits);
    // The identity to draw after `last` was drawn, given the clock's `candidate`: the
    // candidate when it lies after `last` (or `last` is no identity), else the identity
    // right after `last` (its two digits counted on, into the milliseconds and the day).
    static QString after(const QString& last, const QString& candidate);

private:
    static QString draw_through(nelv& n, held_counters* hold);
};

}  // namespace framework
