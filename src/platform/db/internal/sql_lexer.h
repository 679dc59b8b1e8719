// Tokens of the layer's SQL subset.
#pragma once

#include <vector>

#include <QString>

namespace db::sql {

struct token {
    enum class t { end, ident, number, string, param, op } k = t::end;
    QString text;   // identifiers upper-cased in `upper`
    QString upper;
    int pos = 0;
};

// Splits a statement into tokens; text outside the subset throws db::error(errc::sql).
std::vector<token> lex(const QString& s);

}  // namespace db::sql
