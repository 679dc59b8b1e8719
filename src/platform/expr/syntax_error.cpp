/*
 * Builds the one-line message of a syntax error from position, expected and found text, and hands
 * it to std::runtime_error, from which message() reads it back.
 */
#include "platform/expr/syntax_error.h"

namespace expr {

static std::string describe(int position, const QString& expected, const QString& found)
{
    QString m = QStringLiteral("position %1: expected %2").arg(position).arg(expected);
    m += found.isEmpty() ? QStringLiteral(", found the end of the text")
                         : QStringLiteral(", found '%1'").arg(found);
    return m.toStdString();
}

// The base is initialized before the members, so describe() sees both strings before they are
// moved from.
syntax_error::syntax_error(int position, QString expected, QString found)
    : std::runtime_error(describe(position, expected, found)),
      position_(position), expected_(std::move(expected)), found_(std::move(found))
{
}

QString syntax_error::message() const
{
    return QString::fromStdString(what());
}

}  // namespace expr
