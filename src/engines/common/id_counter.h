// id_counter: the named number sequences of `c_counter` (key cards draw from "s_card").
// A number is drawn under the table's lock, shared by every workstation and the unattended
// program, held only while the number is drawn and written. Several rows of one name are
// tolerated: drawing continues from the greatest and raises every row of the name.
#pragma once

#include <optional>

#include <QString>

namespace db {
class session;
}

namespace engines::common {

class id_counter {
public:
    explicit id_counter(db::session& s) : s_(s) {}
    // The next number of `name` (1 for a name without a row, whose row is then made);
    // nothing when the table could not be locked in time or the write failed: then nothing
    // was written and the caller refuses what it wanted the number for.
    std::optional<long long> get(const QString& name);
    // The same as right-aligned text of `width` (a card's `counter`).
    static QString as_text(long long n, int width = 10) { return QString::number(n).rightJustified(width, u' '); }

private:
    db::session& s_;
};

}  // namespace engines::common
