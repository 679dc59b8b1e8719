#pragma once
// Registers the forms of every form library in the registry: what both programs call before
// they start, and what a test of the whole desk calls. A new form library is added here once.

namespace app {

void register_every_form();

}  // namespace app
