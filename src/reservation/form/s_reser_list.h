// What the reservation list shows beside the fields of its rows: the reservation type's
// description, the manual-invoicing mark, the row colours, the selections of the option
// group, and which guest drops the search input takes.
#pragma once

#include <utility>
#include <vector>

#include <QColor>
#include <QString>

#include "platform/xbase/date.h"

class QMimeData;

namespace reservation::reser_list {

// The description of reservation type `code` in `types` (code, description); empty when none.
QString type_text(const std::vector<std::pair<QString, QString>>& types, const QString& code);
// The billing state with "M" behind it for manual invoicing.
QString billed_text(const QString& billed, const QString& jauto);

struct colors {
    QColor back, fore;
};
// The colours of list column `column` (1-based) of a row.
colors row_colors(bool current, xbase::date departure, xbase::date today, const QString& billed, int column);

// A drop of a guest (forms::make_guest_drag) on the search input is taken for order codes
// "50" and "60" and from a form on the same guest file only; `guest` is then its number.
bool guest_drop_accepted(const QMimeData* data, const QString& guest_file_house, const QString& code,
                         QString* guest = nullptr);

// The house row's selection code of option 1-5 (" ", "4", "1", "2", "3").
QString selection_code(int option);
// The list order `tag` in its plain form or its selection form ("t_" + tag).
QString order_for(const QString& tag, bool selection);

}  // namespace reservation::reser_list
