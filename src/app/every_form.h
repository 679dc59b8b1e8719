#pragma once
// Registers the forms of every form library in the registry: what both programs call before
// they start, and what a test of the whole desk calls. A new form library is added here once.

namespace app {

void register_every_form();
// The start-up version update runs the data administration's programs (register_every_form
// installs them; a test of the update alone calls it).
void install_version_programs();

}  // namespace app
