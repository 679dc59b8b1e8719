// Expressions of a table's declaration (computed key parts, tag filters) evaluated on
// one row's values, for the maintained key and filter columns.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace db {

class row_evaluator {
public:
    row_evaluator(const table_def& def, const xbase::settings& set);
    ~row_evaluator();
    row_evaluator(const row_evaluator&) = delete;
    row_evaluator& operator=(const row_evaluator&) = delete;

    // Compiles once; returns the id for run(). Throws db::error(errc::schema).
    int compile(const QString& expression);
    // Throws db::error(errc::value) when the expression fails on this row.
    xbase::value run(int id, const std::vector<xbase::value>& row);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace db
