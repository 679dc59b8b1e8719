// Splits expression or script text into tokens. In script mode it also ends statements at
// line ends, joins lines continued with ";", and drops comments ("*" or NOTE at the start of
// a statement, "&&" to the end of the line).
#pragma once

#include <vector>

#include <QString>
#include <QStringView>

#include "platform/expr/token.h"

namespace expr {

class lexer {
public:
    lexer(QStringView text, bool script);

    // Throws syntax_error on a malformed literal or an unknown character.
    std::vector<token> tokens();

private:
    bool at_statement_start() const;
    void skip_line();
    void skip_blanks();
    bool continuation();
    token next();
    token string_literal(QChar close);
    token number_literal();
    token date_literal();
    token dotted_word();
    QChar peek(int ahead = 0) const;

    QStringView s_;
    bool script_;
    int i_ = 0;
    std::vector<token> out_;
};

}  // namespace expr
