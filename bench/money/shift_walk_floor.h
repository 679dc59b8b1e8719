// The floors' walk to the shift before, as the shift balance and the stock sheet take it: the
// desk's heads back in posting order from the current shift's first posting, only the shift
// just before searched, newest head first.
#pragma once

#include <sqlite3.h>

#include <QByteArray>

namespace bench {

// `first`: SELECT MIN(journalpno) FROM s_jhead WHERE ... journal = ?1 AND jposno = ?2 AND
// jdayno = ?3. `back`: SELECT jdayno, transact, ... FROM s_jhead WHERE ... journal = ?1 AND
// jposno = ?2 AND journalpno < ?3 ORDER BY journalpno DESC. True with `back` on the first
// head of `code` met; false when there is none.
inline bool previous_shift_head(sqlite3_stmt* first, sqlite3_stmt* back, const char* journal, const char* desk,
                                const QByteArray& shift, const char* code)
{
    sqlite3_reset(first);
    sqlite3_bind_text(first, 1, journal, -1, SQLITE_STATIC);
    sqlite3_bind_text(first, 2, desk, -1, SQLITE_STATIC);
    sqlite3_bind_text(first, 3, shift.constData(), int(shift.size()), SQLITE_STATIC);
    if (sqlite3_step(first) != SQLITE_ROW || sqlite3_column_type(first, 0) == SQLITE_NULL)
        return false;
    sqlite3_reset(back);
    sqlite3_bind_text(back, 1, journal, -1, SQLITE_STATIC);
    sqlite3_bind_text(back, 2, desk, -1, SQLITE_STATIC);
    sqlite3_bind_int64(back, 3, sqlite3_column_int64(first, 0));
    QByteArray in_shift = shift;
    while (sqlite3_step(back) == SQLITE_ROW) {
        const QByteArray here(reinterpret_cast<const char*>(sqlite3_column_text(back, 0)), sqlite3_column_bytes(back, 0));
        if (in_shift != shift && here != in_shift)
            return false;
        in_shift = here;
        if (QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(back, 1))).trimmed() == code)
            return true;
    }
    return false;
}

}  // namespace bench
