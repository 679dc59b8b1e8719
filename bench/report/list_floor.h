// The raw floor of a list report (bench_report): the rows walked once, the same texts formed
// in C++ and drawn at the same places in the same fonts straight onto a QPdfWriter: the page
// header with its number, the column header, a group header and a footer with the group's
// total every group, a total at the end, each band on a new page where it does not fit.
#pragma once

#include <vector>

#include <QString>

#include "bench_raw.h"

namespace bench {

struct list_row {
    QString grp, room, descript;   // as shown (trimmed)
    long long cents = 0;           // the amount in hundredths
};

// The sheet in 1/10000 inch, as the layout sets it up.
struct list_sheet {
    int width = 0, height = 0, left = 0, top = 0, bottom = 0;
};

// The rows (in group order) drawn into the PDF `file`; `drawn` given, each text as
// "page|x|y|text" (x and y from the sheet's top left corner) in the order drawn. Returns the
// pages drawn.
int list_pdf(const std::vector<list_row>& rows, const list_sheet& sheet, const QString& file, answer* drawn = nullptr);

}  // namespace bench
