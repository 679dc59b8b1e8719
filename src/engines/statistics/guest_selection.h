// The guest report's selection: a definition (r_guest row) becomes one SELECT over the
// joined tables of its join type, with the guest criteria, the free condition and the sort
// order, every value bound; its rows become the result cursor w_query. Duplicate column
// names are suffixed "_a", "_b" in column-list order, which the outputs and layouts read.
// The pick-up join types "70", "72", "74" read the pick-up log (pickup_stats).
#pragma once

#include <map>
#include <vector>

#include <QString>
#include <QStringList>

#include "engines/statistics/guest_filter.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/value.h"

namespace engines::statistics {

// The definition's fields by name (lower case).
using definition = std::map<QString, xbase::value>;
definition definition_of(const db::cursor& r_guest);

struct selection_request {
    definition def;
    QString sort_control;   // control text of the definition's sort code ("reportsort")
    bool sort_found = false;
    QString type_columns;   // control text of its output type ("reporttype"): a column list
    bool contact = false;   // the check rule "contact" defaults to "Y"
    xbase::date today;
};

struct selection_statement {
    QString sql;
    std::vector<xbase::value> params;
    QStringList columns;    // the result's column names, in order
};

class guest_selection {
public:
    // A bound of a relative range: "T" today + offset, "W" the Monday on or before today +
    // offset, else the fixed date.
    static xbase::date bound(const xbase::date& fixed, const QString& mode, long long offset, const xbase::date& today);
    // [A1, A2] from arrival/arrst/arrmo and arrival2/arrst2/arrmo2 ("arrival"), [D1, D2] from
    // the departure fields ("departure").
    static std::pair<xbase::date, xbase::date> range(const definition& d, const QString& which, const xbase::date& today);
    static QString join_of(const definition& d);
    // The statement of every join type but "70", "72", "74"; throws query_error.
    static selection_statement statement(const db::schema& schema, const selection_request& r);
    // Runs the definition into `alias` (w_query); returns its row count. Errors of the
    // statement or the store come as query_error.
    static long long run(db::session& s, const selection_request& r, const QString& alias = QStringLiteral("w_query"));
};

}  // namespace engines::statistics
