// An expression of the dialect evaluated on the current record of a cursor: bare names
// are its fields, `alias.field` / `alias->field` the fields of any cursor of the session.
#pragma once

#include <memory>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

namespace db {

class cursor_expression {
public:
    // Throws db::error(errc::value) when the text does not compile.
    cursor_expression(cursor& c, const QString& text);
    ~cursor_expression();
    xbase::value eval();          // throws db::error(errc::value) when it fails
    bool test();                  // a logical result; anything else is false

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace db
