#include "engines/guests/guest_mirror.h"

namespace engines::guests {

guest_mirror::~guest_mirror() = default;

std::optional<mirror_changes> guest_mirror::changes_since(const framework::house_key&, const QString&)
{
    return std::nullopt;
}

namespace {
std::shared_ptr<guest_mirror>& mirror_slot()
{
    static std::shared_ptr<guest_mirror> s;
    return s;
}
}  // namespace

void set_guest_mirror(std::shared_ptr<guest_mirror> m) { mirror_slot() = std::move(m); }
guest_mirror* mirror() { return mirror_slot().get(); }

}  // namespace engines::guests
