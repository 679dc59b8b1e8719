// invalid_repair: reservation rows that lost their head, and package split lines that lost
// their bill (w_invalid lists and deletes them, over every house at once). A head marked
// deleted counts as absent. Allotment placeholder days (identity beginning with "Q") have no
// head and never count.
//
// Deleting an orphan removes what the head's deletion would have taken (reser_removal: the
// reservation's child rows), its queued letters and its open bills (each under its lock; a
// locked or booked one stays), in one transaction per reservation. No head is put in the
// store for the purpose, so nothing half-made is left when the program stops in between.
//
// A broken identity (a NUL in its second character) cannot occur here: the table layer never
// stores a NUL in a text.
#pragma once

#include "framework/house_key.h"

#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"

namespace engines::admin {

class invalid_repair {
public:
    explicit invalid_repair(db::session& s) : s_(s) {}

    struct orphan {
        QString org, firm, ident;
        long long recno = 0;  // the orphan row
    };
    std::vector<orphan> orphan_paths();
    std::vector<orphan> orphan_days();
    // Split lines (jtype "S") open and without receipt whose bill head is missing.
    std::vector<orphan> orphan_splits();

    // The listings: one block per orphan, lines ending in CR LF; empty when there is none.
    QString list_paths();
    QString list_days();
    // The orphan split lines with all their columns, as a read-only cursor under `alias`.
    db::cursor& split_rows(const QString& alias);
    // The same as a table of text: a line of field names, then a line per row, the columns
    // separated by TAB; empty when there is none.
    QString list_splits();

    // Deletes them; the number of reservations (or lines) cleared.
    long long delete_paths() { return clear(orphan_paths()); }
    long long delete_days() { return clear(orphan_days()); }
    long long delete_splits();

private:
    std::vector<orphan> read(const QString& sql);
    long long clear(const std::vector<orphan>& rows);
    void clear_one(const orphan& o);
    QString room_lines(const framework::house_key& house, const QString& ident, const QString& position);

    db::session& s_;
};

}  // namespace engines::admin
