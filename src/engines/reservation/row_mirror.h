// row_mirror: the work cursor a page grid shows for some rows of a reservation table (the
// paths of the reservation, the board rows of a path), since a grid shows a whole cursor and
// the form's cursors hold every reservation's rows. Each work row carries the record number
// of its source row (`rec`, negative for a row added in this edit) and the fields the grid
// shows, in the source's key order (`seq`).
//
// The mirror only reads: the page writes what the user changes into the source row and
// fills the mirror again, so the form's buffers stay the one copy that is saved.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

namespace engines::reservation {

class row_mirror {
public:
    // The work cursor `alias` with `fields` of `source` (their types and widths); made once.
    // `followers`: cursors the source's relations move, put back after every fill.
    row_mirror(db::session& s, const QString& alias, db::cursor& source, const QStringList& fields,
               const QStringList& followers = {});

    db::cursor& work() const { return *work_; }
    // The rows of `source` whose key in `tag` begins with the key of `fields` (none for no
    // fields); the source and its followers stay on their orders and records. The work
    // cursor ends on the mirror of the source's current row, else at its top.
    void fill(const QString& tag, const std::vector<xbase::value>& fields);
    // The source record the work cursor's current row mirrors, 0 at its end.
    long long source_record() const;
    // Puts the work cursor on the mirror of source record `rec`; false when none mirrors it.
    bool go_source(long long rec);
    int rows() const { return rows_; }

private:
    db::session& session_;
    db::cursor& source_;
    db::cursor* work_ = nullptr;
    QStringList followers_;
    QStringList fields_;
    int rows_ = 0;
};

}  // namespace engines::reservation
