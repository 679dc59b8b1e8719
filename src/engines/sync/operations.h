// register_operations: the synchronisation's own operations put into the run's table
// (channel_table) once, by the programs' form registration: the booking import's entry and
// the channel downloads built here. Tests that drive a run register what they script instead.
#pragma once

namespace engines::sync {

void register_operations();

}  // namespace engines::sync
