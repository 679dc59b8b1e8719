// The walk-in import of the outside cash program (the never-shown form "a_pos"), run by the
// room plan's refresh and the search bar's search while the general setting "readpos" begins
// with "Y"; nothing where no library registered the form.
#pragma once

namespace desk_api {

void import_walk_ins();

}  // namespace desk_api
