// buffer_guard: the buffers of a session's cursors as they stood when a derivation began, so
// that a derivation that fails half-way (a configuration expression that does not run, a
// head the engine refuses) leaves the form's edit exactly as it was. Covers the cursors
// that buffer (table or row buffering); work cursors that write at once are the
// derivation's own and are rebuilt by it.
#pragma once

#include <vector>

#include <QString>

#include "platform/db/buffer_mark.h"
#include "platform/db/cursor.h"
#include "platform/db/db_fwd.h"

namespace engines::common {

class buffer_guard {
public:
    explicit buffer_guard(db::session& s);
    // Puts every buffer, order and record pointer back as it was at construction.
    void restore();

private:
    struct buffer {
        db::cursor* c = nullptr;
        QString order;
        long long recno = 0;   // 0 = at eof or bof
        db::buffer_mark rows;  // the pending rows as they stood, copied when first changed
    };
    db::session& s_;
    std::vector<buffer> buffers_;
};

}  // namespace engines::common
