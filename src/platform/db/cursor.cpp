#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace db {
}  // namespace db
