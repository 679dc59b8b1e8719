// split_arguments: the expressions of an argument list as a macro or a command line writes
// it (`DO proc WITH a, "b, c", f(1, 2)`), split at the commas that stand outside quotes
// (" or ') and brackets (round or square), each trimmed. An empty or blank list has no
// argument; a list with a comma has as many as its commas and one, empty ones included.
#pragma once

#include <QString>
#include <QStringList>

namespace os {

QStringList split_arguments(const QString& list);

}  // namespace os
