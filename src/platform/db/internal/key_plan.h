// How an index tag becomes SQL. A key that concatenates fixed-width parts of fields
// (a text field, DTOC(d,1)/DTOS(d), TTOC(t,1), STR(n,w[,0]) of a whole number, a text
// literal) becomes a multi-column index over those fields, whose order equals the key's
// text order. Any other part is evaluated by the layer into a maintained key column.
// A key of one field that is not text (a date, a number) orders by that field's value.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/db/table_def.h"
#include "platform/expr/expr_fwd.h"
#include "platform/xbase/value.h"

namespace db {

// A value as SQLite holds it: INTEGER or TEXT (storage form, UTF-8).
struct sql_value {
    bool is_text = false;
    bool is_null = false;   // a NULL parameter (of text kind when is_text), or a query's NULL cell in a row's key
    long long i = 0;
    QByteArray t;
    static sql_value integer(long long v) { sql_value s; s.i = v; return s; }
    static sql_value text(QByteArray v) { sql_value s; s.is_text = true; s.t = std::move(v); return s; }
    static sql_value null(bool text = false) { sql_value s; s.is_text = text; s.is_null = true; return s; }
};

// Appends the order-preserving byte form of a value (texts as stored, integers
// big-endian with the sign bit flipped), so that keys compare with memcmp.
void append_key_bytes(QByteArray& out, const sql_value& v);
void append_key_bytes(QByteArray& out, long long v);
void append_key_bytes(QByteArray& out, const char* text, int len);

struct key_part {
    enum class kind {
        text,       // C field as stored
        date,       // DTOC(d,1) / DTOS(d): 8 characters, INTEGER day number
        datetime,   // TTOC(t,1): 14 characters, INTEGER seconds
        str_number, // STR(n,w[,0]) of a whole number: w characters, INTEGER; ordered by the value
                    // (negative numbers first), sought exactly by a full text of either sign
        literal,    // a text constant, not stored
        computed,   // evaluated by the layer into a maintained TEXT column
        value,      // the whole key is one non-text field (D, T, N, I, Y, L)
    };
    kind k = kind::text;
    int field = -1;      // field of the part (not for literal/computed)
    int width = 0;       // characters the part contributes to the key text
    QString literal;     // literal text (storage form)
    QString source;      // the part as written
    QString column;      // SQL column of the part (field or maintained column); empty for literal
};

class key_plan {
public:
    // Throws db::error(errc::schema) for a key the layer cannot index.
    key_plan(const table_def& def, const tag_def& tag);

    const tag_def& tag() const { return tag_; }
    const std::vector<key_part>& parts() const { return parts_; }
    bool text_key() const { return text_key_; }
    int key_width() const { return width_; }
    bool never() const { return never_; }             // FOR .F.: lists no record
    bool has_filter() const { return !tag_.filter.isEmpty() && !never_; }
    const QString& filter_column() const { return filter_column_; }  // maintained 0/1 column
    bool has_computed() const;
    // Columns the index orders by (literal parts have none), in order.
    const std::vector<int>& column_parts() const { return column_parts_; }

    // Lower bound of a seek: the first `values.size()` key columns compared as a row value
    // with >= (or > when strict). An empty bound without `strict` is the top; `above_all`
    // means no record can follow.
    struct bound {
        std::vector<sql_value> values;
        bool strict = false;
        bool above_all = false;
        // Every part of the key was matched as written: a record is found exactly when
        // its key columns begin with the values (no text comparison needed).
        bool exact = true;
    };
    // `key` in its storage form (see code_page_map).
    bound seek_bound(const QString& key) const;
    bound seek_bound(const sql_value& one_value) const;
    // How many leading key columns `key` (storage form) gives whole: its text ends where a
    // column part ends. 0 when it ends inside a part or passes a literal part.
    size_t whole_columns(const QString& key) const;

    // The key text of a row from its key-column values (storage form, one per column part).
    QString key_text(const std::vector<sql_value>& column_values, const QString& code_page) const;

private:
    tag_def tag_;
    std::vector<key_part> parts_;
    std::vector<int> column_parts_;
    bool text_key_ = true;
    bool never_ = false;
    int width_ = 0;
    QString filter_column_;
};

}  // namespace db
