/*
 * Keeps the message twice, as UTF-8 for what() and as QString.
 */
#include "platform/expr/runtime_error.h"

namespace expr {

runtime_error::runtime_error(const QString& message, int position)
    : std::runtime_error(message.toStdString()), message_(message), position_(position)
{
}

}  // namespace expr
