#include "platform/db/session.h"

namespace db {
}  // namespace db
