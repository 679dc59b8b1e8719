// count_sheet: the rows a money count offers at a desk, read from the count-sheet table
// s_countca (the installation's rows, no house key). A row is on the sheet of desk D on day T
// when its pos is empty or D, and T lies within dfrom..dto (both days included; an empty
// dfrom is valid since always, an empty dto has no end). The sheet keeps the table's order
// of article codes, by which a booked count is matched to it again.
//
// The desk is always the caller's: a count called for another desk (the shift form switched
// to it, the stand-alone count of a safe) builds that desk's sheet, never the workstation's.
#pragma once

#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace db {
template <class Row>
class record_fields;
}

namespace engines::money {

struct count_sheet_row {
    QString article;   // 8 characters, as stored
    QString artd1;
    QString currency;
    xbase::decimal jquantity, pricea, amount;
    // "Y" = the cashier may type the count, the text, the value, choose the currency, type
    // the amount.
    bool inp_qu = false, inp_de = false, inp_pr = false, inp_cu = false, inp_am = false;

    // The amount follows count x value (a denomination row), else it is the preset or a
    // typed amount.
    bool counted() const { return inp_qu || inp_pr; }
};

class count_sheet {
public:
    // The sheet of `desk` (3 characters) on `day`, in article order.
    static std::vector<count_sheet_row> rows(db::session& s, const QString& desk, const xbase::date& day);
    // Whether the current row of an s_countca cursor is on that sheet.
    static bool offered(const db::cursor& row, const QString& desk, const xbase::date& day);
    // The row as the sheet takes it.
    static count_sheet_row of(const db::cursor& row);
    // The row's fields: the sheet's work cursor takes the same ones.
    static const db::record_fields<count_sheet_row>& fields();
};

}  // namespace engines::money
