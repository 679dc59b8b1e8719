// Declarations of the table layer's classes, for headers that only name them (as a reference,
// pointer or parameter); the definitions stay in their own headers. Includes nothing.
#pragma once

namespace db {
class cursor;
class error;
class installation;
class schema;
class session;
class table_def;
class trigger_set;
struct commit_event;
}  // namespace db
