// Slows down guessing at the sign-on box: after repeated failures for one user code each
// further try of that code waits a growing time (1 s after the third failure, doubling up to
// a minute). A success clears the code's count. The count and the time of the next try live
// in the installation (s_signon), so every workstation and program shares them and a
// restart does not clear them.
#pragma once

#include <QString>

#include "platform/db/db_fwd.h"

namespace shell {

class signon_throttle {
public:
    static constexpr int free_failures = 2;
    static constexpr int max_wait_seconds = 60;

    // Seconds the user code must still wait before its next try is judged; 0 = now.
    int wait_seconds(db::session& s, const QString& usercode) const;
    void failed(db::session& s, const QString& usercode);
    void succeeded(db::session& s, const QString& usercode);
    int failures(db::session& s, const QString& usercode) const;

private:
    static QString key(const QString& usercode);
    // The code's row, read as stored now; false when it has none.
    static bool find(db::cursor& c, const QString& key);
    static db::cursor& table(db::session& s);
};

}  // namespace shell
