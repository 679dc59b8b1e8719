// One token of expression or script text.
#pragma once

#include <QString>

#include "platform/xbase/value.h"

namespace expr {

struct token {
    enum class kind {
        end,          // end of the text
        eol,          // end of a statement line (scripts)
        identifier,   // text = name as written
        literal,      // value
        op,           // text = operator in upper case: + - * / % ^ = == <> < > <= >= $ ( ) [ ] , . -> AND OR NOT
        macro,        // &name or &name. ; text = name
    };

    kind k = kind::end;
    int position = 0;  // 0-based offset of the first character
    int length = 0;
    QString text;
    xbase::value value;

    bool is_op(QStringView o) const { return k == kind::op && text == o; }
    int end_position() const { return position + length; }
};

}  // namespace expr
