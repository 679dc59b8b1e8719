// A use of a whole table (lock_holder::use_table): shared (a cursor has it open), exclusive
// (no other holder of this process or another), alone (no other program: the holders of this
// process go on).
#pragma once

namespace db {

enum class use_kind { shared, exclusive, alone };

}  // namespace db
