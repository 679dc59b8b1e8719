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

#include <memory>
#include <vector>

#include <QString>

namespace db {
class session;
}

namespace takeover {

class orka_context;

class orka_import {
public:
    // The step. A table held elsewhere, a missing export file or counter: "Fehler" naming
    // it, the failure flag set, nothing changed.
    static void reser(orka_context& c);
    // The house's reservations in the reservation form's record order (lkey), for the
    // update pass.
    static std::vector<QString> house_idents(db::session& s, const QString& org, const QString& firm);

    struct impl;
};

}  // namespace takeover
