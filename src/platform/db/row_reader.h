// Several fields of a cursor's current row read at once.
#pragma once

#include <vector>

#include <QString>
#include <QStringView>

#include "platform/db/cursor.h"
#include "platform/xbase/value.h"

namespace db {

// Bound to a list of fields once; each read() takes the current row's values of all of
// them in one pass (whether the row is a pending one, where the stored row's cells stand,
// what the walk's reads left out are checked once for the row, not at every field). The
// values are what the cursor's own reads of the same fields give: a pending row's buffer,
// the stored row as the cursor read it (another desk's saved change once the cursor reads
// the row again), a field the walk's reads left out read on demand; and the fields count
// as read for the projection of the cursor's next walks, as single reads do.
class row_reader {
public:
    // `fields`: field numbers of the cursor's table; one it does not have -> errc::not_found.
    row_reader(const cursor& c, std::vector<int> fields);

    // The current row; errc::usage at eof/bof. What the reads below give is valid until
    // the cursor moves, changes, reads again or closes.
    void read();

    // By place in the bound list; the kinds of the cursor's typed reads (get_text,
    // get_number, get_date), a field of another kind -> errc::usage.
    const QString& text(int i) const;
    bool text_equals(int i, QStringView text, bool ignore_trailing_blanks = false) const;
    xbase::decimal number(int i) const;
    xbase::date date(int i) const;
    xbase::value value(int i) const;  // any kind, as cursor::get
    int size() const { return int(fields_.size()); }

private:
    enum class sort : char { text, number, date, other };
    void bind();
    [[noreturn]] void wrong_kind(int i) const;

    cursor::impl* d_;
    std::vector<int> fields_;
    std::vector<sort> sorts_;
    std::vector<int> scales_;   // of a number field's cells
    std::vector<int> cells_;    // window cells of the row read; -1: in values_
    std::vector<const xbase::value*> values_;
    const void* layout_ = nullptr;  // the layout the kinds were taken from
};

}  // namespace db
