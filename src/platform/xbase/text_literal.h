// s("..."): a QString of a source literal, for the many short names (aliases, fields, text
// rows) that code passes where a QString is wanted.
#pragma once

#include <QString>

namespace xbase {

inline QString s(const char* t) { return QString::fromUtf8(t); }

}  // namespace xbase
