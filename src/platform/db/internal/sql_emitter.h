// SQLite text for the parsed subset over the stored forms of the fields: the types of
// expressions, their scales and widths, and the values bound in stored form.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/db/internal/sql_parser.h"
#include "platform/db/internal/sql_translator.h"

namespace db::sql {

struct sql_type {
    enum class b { unknown, text, num, real, date, datetime, logical, null } base = b::unknown;
    int scale = 0;   // num
    int width = -1;  // text; -1 unknown
};

struct emitted {
    std::string sql;
    sql_type t;
    const field_def* field = nullptr;  // a plain field reference
    int param = -1;                    // a plain parameter
    int literal_bind = -1;             // a literal (bound like a parameter)
};

inline std::string pow10s(int n)
{
    std::string s = "1";
    for (int i = 0; i < n; ++i)
        s += '0';
    return s;
}

struct bound_source {
    QString alias;
    sql_translator::source src;
    std::string sqlalias;
};

class emitter {
public:
    emitter(const std::vector<xbase::value>& params, const code_page_map& map, sql_translator::result& r);

    // The statement's sources, then those of the subqueries being emitted; `scopes` holds
    // where each subquery's begin. A name is looked up in the innermost scope first.
    std::vector<bound_source> sources;
    std::vector<size_t> scopes;
    sql_translator::resolver resolve;
    bool aggregates_allowed = true;
    // The server takes SQL booleans where SQLite takes 0/1, reals of 64 bits as DOUBLE
    // PRECISION, and has no functions of the layer's own.
    store_dialect dialect = store_dialect::sqlite;

    [[noreturn]] void fail(const node& n, const QString& why) const;

    static sql_type type_of_field(const field_def& f);

    static sql_type type_of_value(const xbase::value& v);

    // Parameters and literals are bound in their stored form, adjusted by the context.
    void encode_param(int i);
    // The stored form of a value as it is given; false for a null (nothing written).
    static bool encode(const xbase::value& v, const code_page_map& map, sql_value& out);
    // A text compared with a field of `width`: padded to it, or cut when only blanks go.
    static QString fitted(QString v, int width);

    int add_literal(const xbase::value& v);

    std::string ph(int i) const { return "?" + std::to_string(i + 1); }

    const xbase::value& bound_value(const emitted& e) const;
    // A bound value that shapes the statement's text (a length, a number of digits).
    const xbase::value& structural_value(const emitted& e);
    int bound_index(const emitted& e) const { return e.param >= 0 ? e.param : e.literal_bind; }
    bool is_bound(const emitted& e) const { return e.param >= 0 || e.literal_bind >= 0; }

    // A number expression at another scale.
    static std::string rescale(const std::string& sql, int from, int to);

    std::string to_real(const emitted& e) const;
    // The whole number nearest to a real expression, halves away from zero.
    std::string rounded(const std::string& real_sql) const;
    // An expression as a condition: a logical field or value (0/1) compared with 0 on the server.
    std::string cond(const emitted& e) const;

    // Brings two operands to comparable stored forms.
    void harmonize(emitted& a, emitted& b, const node& where);

    // Resolves a table or cursor of FROM into the current scope.
    void add_source(const QString& name, const QString& alias, int pos);

    emitted column(const node& n);
    std::optional<emitted> hidden_column(const node& n, const bound_source& s) const;

    emitted gen(const node& n);

    emitted binary(const node& n);

    emitted func(const node& n);

private:
    // `a` [NOT] IN (SELECT ...): the subquery's own source and condition, its item brought
    // to a form comparable with `a`.
    emitted in_select(const node& n);
    void recipe(const emitted& e, sql_translator::result::recipe::how h, int n);
    size_t given_ = 0;  // parameters given (literals are bound after them)
    std::vector<xbase::value> params_;
    const code_page_map& map_;
    sql_translator::result& r_;
};

field_def result_field(const QString& name, const emitted& e, std::string& sql, const emitter& em);

}  // namespace db::sql
