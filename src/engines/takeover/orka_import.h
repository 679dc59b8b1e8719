// The reservation import of the Orka migration (step `reser`): the house's reservations, due
// dates, bills, journal and guest history replaced by the reservations of the export files
// 0100 (heads), 0112 (stay segments), 0107 (rooms and meeting rooms), 0111 (notes), 0104
// (billed services) and 0003 (the service catalogue), then the open prepayments and
// receivables of 0050 posted. The work is the reservation engine's (f_hq) over the import's
// own cursors: the heads and segments written here, their day rows, prepayments, board and
// due dates derived by it, in batches of reservations committed at once.
//
// Sources: orka_import.cpp (checks, holds, the old data, the loop, the postings),
// orka_import_heads.cpp (the head and finish steps, the type flags), orka_import_segments.cpp
// (stay segments, room bookings, board), orka_import_finish.cpp (the completion: derived
// records, the Orka bill head, price agreements, package, extra meals).
#pragma once

#include "framework/house_key.h"

#include <memory>
#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"

namespace engines::takeover {

class orka_context;

class orka_import {
public:
    struct impl;
    // What `prepare` made ready: the counters read, the export files loaded, the step's
    // tables held and the house's old reservation data gone. Empty after a failure.
    class prepared {
    public:
        prepared();
        explicit prepared(std::unique_ptr<impl> d);
        prepared(prepared&&) noexcept;
        prepared& operator=(prepared&&) noexcept;
        ~prepared();
        explicit operator bool() const { return bool(d_); }
        impl* get() const { return d_.get(); }

    private:
        std::unique_ptr<impl> d_;
    };
    // The step's first half: every check before anything goes, then the holds and the
    // removal of the house's reservations, bills, journal and guest history. The run does it
    // before the room steps, so that the bookings it replaces anyway no longer keep the rooms
    // and meeting rooms those steps replace. A table held elsewhere, a missing export file
    // or counter: "Fehler" naming it, the failure flag set, nothing changed.
    static prepared prepare(orka_context& c);
    // The second half: the reservations written, then the prepayments and receivables
    // posted; nothing when `p` is empty. The holds go when it ends.
    static void reser(orka_context& c, prepared p);
    // Both halves at once.
    static void reser(orka_context& c);
    // The house's reservations in the reservation form's record order (lkey), for the
    // update pass.
    static std::vector<QString> house_idents(db::session& s, const framework::house_key& house);
};

}  // namespace engines::takeover
