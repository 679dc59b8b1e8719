// traveller_import: a workbook's sheets "Guest" (rows of number, label, value) and "Group"
// (a heading row, then one row per further traveller) into the registration's travellers.
// Both sheets' first row is a heading, in either workbook format. A label fills the field
// whose label it begins with (case ignored; of several rows the one whose label sorts first);
// the group's rows that hold a number (not "no...") and another filled cell are numbered 2,
// 3, ... in sheet order and fill the travellers of those numbers; more rows than travellers
// are counted as skipped, none is added.
#pragma once

#include <vector>

#include <QStringList>

#include "engines/travellers/traveller_rules.h"
#include "platform/xbase/convert.h"

namespace engines::travellers {

namespace traveller_import {

// The main guest's fields from the "Guest" rows; gives the control characters its cells lost
// (the rule of every import road).
long long fill_main(const std::vector<QStringList>& rows, traveller& main, const xbase::settings& dates);

struct outcome {
    int taken = 0, skipped = 0;
    bool over = false;   // more rows than travellers: taken and skipped say how many
    long long controls_dropped = 0;   // taken out of the cells
};
// `columns`: the sheet's columns after the number, the grid's fields that are not hidden
// (every further-traveller field when empty); the hidden fields are emptied.
outcome fill_further(const std::vector<QStringList>& rows, std::vector<traveller>& further, const xbase::settings& dates,
                     const QStringList& columns = {});

// A date cell: the installation's format, or yyyy-mm-dd as workbooks store dates.
xbase::date date_of(const QString& cell, const xbase::settings& dates);
// The code between the last "(" and the ")" after it.
QString code_of(const QString& cell);

}  // namespace traveller_import

}  // namespace engines::travellers
