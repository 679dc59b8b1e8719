// configured_selection: stored rows chosen by a condition that configuration holds (the
// tourism report's "exclres", "exclinc", "exclpay" ...). The rows are read by SQL written in
// the code, its values bound (the house, a time stamp), never put into its text; the
// configured condition then runs on each row in the evaluator's sandbox, over that row's
// fields alone (no files, processes, macros or EVALUATE()). A condition that does not compile
// or fails on a row selects nothing and says why, so no row is reported by mistake.
//
// A field name that configuration gives (the reservation field a booking's value goes to,
// the field a report reads) is taken only when it names a text column of s_reser.
#pragma once

#include <vector>

#include <QString>

#include "platform/xbase/value.h"

namespace db {
class cursor;
class session;
}  // namespace db

namespace channels {

class configured_selection {
public:
    configured_selection(db::session& s, QString alias) : s_(s), alias_(std::move(alias)) {}

    // `sql` with `params` read into the cursor `alias`; the record numbers of its rows for
    // which `condition` holds (every row when it is empty), in the cursor's order. Empty with
    // `problem` set when the condition fails.
    std::vector<long long> select(const QString& sql, const std::vector<xbase::value>& params, const QString& condition,
                                  QString* problem = nullptr);
    db::cursor& rows();

    // `configured` (blanks around it dropped, any case) when it names a text column of
    // s_reser, in lower case; empty otherwise.
    static QString reser_text_field(const db::session& s, const QString& configured);

private:
    db::session& s_;
    QString alias_;
};

}  // namespace channels
