// A table written as a workbook (.xlsx): a first row of column names, then one row per
// record; numbers as number cells, dates as date cells, texts as texts. A sheet holds at
// most `rows_per_sheet` rows (names included, the format's 1,048,576 by default); the rows
// beyond go on in a further sheet that repeats the names, so nothing is cut off.
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/xbase/value.h"

namespace report {

class sheet_writer {
public:
    static constexpr long long max_rows = 1048576;
    // `next` fills the next record's values and returns false after the last one. False
    // with the reason in `error` when the file could not be written (an existing one stays).
    static bool write(const QString& path, const QStringList& names, const std::function<bool(std::vector<xbase::value>&)>& next,
                      QString* error, long long rows_per_sheet = max_rows);
};

}  // namespace report
