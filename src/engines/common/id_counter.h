// id_counter: the named number sequences of `c_counter` (key cards draw from "s_card").
// A number is drawn under the table's lock, shared by every workstation and the unattended
// program, held only while the number is drawn and written. Several rows of one name are
// tolerated: drawing continues from the greatest and raises every row of the name.
#pragma once

#include <optional>

#include <QString>

#include "framework/outcome.h"
#include "platform/db/db_fwd.h"

namespace engines::common {

class id_counter {
public:
    // A number drawn, or why none was: refused with "msgcounter" when the counters stayed
    // locked by another workstation past the wait (the caller refuses what it wanted the
    // number for and the user tries again), or the store's error. Nothing was written then.
    struct drawn {
        std::optional<long long> number;
        framework::outcome failure;
        explicit operator bool() const { return number.has_value(); }
        long long operator*() const { return *number; }
    };

    explicit id_counter(db::session& s) : s_(s) {}
    // The next number of `name` (1 for a name without a row, whose row is then made).
    drawn get(const QString& name);
    // The same as right-aligned text of `width` (a card's `counter`).
    static QString as_text(long long n, int width = 10) { return QString::number(n).rightJustified(width, u' '); }
    // The refusal of a number not drawn in time.
    static QString refusal_row() { return QStringLiteral("msgcounter"); }

private:
    db::session& s_;
};

}  // namespace engines::common
