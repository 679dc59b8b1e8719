// The raw floor of a logged family save (bench_audit (a) against raw) on copies of hqvar and
// hqfix: the family's rows (a head, its paths) and their log rows (a row per saved row with
// its change lines, the head's two memo rows) inserted by prepared statements into the same
// tables with their indexes, the log's numbers drawn in its key row, in one transaction over
// both files, as the code commits them. The rows are those the code stored for its first
// family, learnt (bench_row_diff.h) and written again for each family with its ident, its
// memos' texts and the log's numbers drawn anew.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "log_files_floor.h"
#include "bench_row_diff.h"

namespace bench::audit {

class family_floor {
public:
    // Copies of `hqvar` and `hqfix` in `folder`.
    family_floor(const QString& folder, const QString& hqvar, const QString& hqfix);

    // The rows the code added in its save of the family `ident` (padded as stored) with the
    // memos `memos`, as `w` found them; every other change but the log's key row refused.
    void learn(const written_rows& w, const QByteArray& ident, const std::vector<QByteArray>& memos);
    // One family saved: its ident (padded as stored) and its memos' texts.
    void save(const QByteArray& ident, const std::vector<QByteArray>& memos);
    sqlite3* handle() const { return raw_.handle(); }

private:
    // How a learnt cell is written again: as stored, its ident replaced, a memo's text, or a
    // log number (its distance from the family's first).
    enum class kind { stored, ident, memo, log_key };
    struct cell {
        kind k = kind::stored;
        written_rows::cell v;
        int memo = 0;
        long long offset = 0;
    };
    struct table {
        sqlite3_stmt* insert = nullptr;
        std::vector<std::vector<cell>> rows;
    };

    floor_files raw_;
    std::vector<table> tables_;
    sqlite3_stmt *draw_ = nullptr, *drawn_ = nullptr;
    long long log_rows_ = 0;
    QByteArray ident_;
};

}  // namespace bench::audit
