// Values of fields in their stored form: C text padded and in the storage form of the
// code page; N as the INTEGER mantissa at the field's decimals; Y at 4 decimals; I as
// INTEGER; D as the Julian day number (0 = empty); T as seconds (0 = empty); L as 0/1;
// M as text.
#pragma once

#include <sqlite3.h>

#include <string>

#include "platform/db/internal/code_page_map.h"
#include "platform/db/field_def.h"
#include "platform/db/internal/key_plan.h"
#include "platform/db/internal/text_arena.h"
#include "platform/xbase/value.h"

namespace db {

class prepared;

class field_codec {
public:
    // `v` conformed to the field already (field_def::conform). Throws errc::value when a
    // number does not fit the store.
    static sql_value encode(const field_def& f, const xbase::value& v, const code_page_map& m);
    static xbase::value decode_int(const field_def& f, long long v);
    static xbase::value decode_text(const field_def& f, const char* utf8, int len, const code_page_map& m);
    // The SQL DEFAULT of the column: the blank value.
    static std::string default_literal(const field_def& f);
    static bool is_text(const field_def& f) { return f.type == xbase::kind::text || f.type == xbase::kind::memo; }

    static int bind(sqlite3_stmt* s, int index, const sql_value& v);
    // The value of a result column holding the field's stored form (NULL -> null value).
    static xbase::value column(sqlite3_stmt* s, int col, const field_def& f, const code_page_map& m);
    // The same into `into`, the previous row's cell of this column: a short text of plain
    // ASCII is left as it is when it did not change, copied into the text buffer `into`
    // holds when nobody else shares it, or else taken from `arena` (when given), so a read
    // of many rows builds no string per text cell.
    static void column_into(sqlite3_stmt* s, int col, const field_def& f, const code_page_map& m, xbase::value& into,
                            detail::text_arena* arena = nullptr);
    // A text cell's bytes into `into`, a value read before of the same field: left as it
    // is when the same, written into its buffer when nobody else shares it, else given a
    // buffer of its own of the field's width (the next text is written into it). False
    // when the bytes need the code page or the field is no text.
    static bool text_into(xbase::value& into, const field_def& f, const char* t, int len);
    // The same on a statement of any store.
    static xbase::value column(prepared& s, int col, const field_def& f, const code_page_map& m);
    static void column_into(prepared& s, int col, const field_def& f, const code_page_map& m, xbase::value& into,
                            detail::text_arena* arena = nullptr);
};

}  // namespace db
