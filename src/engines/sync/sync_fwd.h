// Declarations of the synchronisation cycle's classes that headers name without using.
// Includes nothing.
#pragma once

namespace engines::sync {
class booking_record;
class run_context;
}  // namespace engines::sync
