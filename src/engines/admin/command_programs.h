// command_programs: the programs of data administration an administrator runs by name from
// the command window (command_line::programs()): the maintenance programs orgfirm, newlang,
// genpkey and renum, and every data fix of the version steps (updatef...). Each asks for
// security level 30 and says so in its line when the level is lower.
#pragma once

namespace engines::admin {

// Adds them to command_line::programs(); once is enough, a second call changes nothing.
void install_command_programs();

}  // namespace engines::admin
