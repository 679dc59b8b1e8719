#include "platform/db/internal/literal_memo.h"

#include <link.h>

#include <vector>

namespace db::detail {
namespace {

struct span {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
};

// The read-only loaded segments of the program itself (the first object the loader lists):
// its literals lie there, and the program's image is never unloaded. Libraries loaded later
// are left out (one could be unloaded and another mapped in its place).
std::vector<span> read_only_image()
{
    std::vector<span> out;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto& spans = *static_cast<std::vector<span>*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type == PT_LOAD && !(ph.p_flags & PF_W))
                    spans.push_back({info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz});
            }
            return 1;  // the program only
        },
        &out);
    return out;
}

}  // namespace

bool fixed_text(const QString& s)
{
    // A text with data of its own (counted, on the heap) can change in place; a literal
    // keeps no count. Raw data handed in by a caller is a literal only where it lies in the
    // read-only image.
    if (s.data_ptr().isMutable() || s.isEmpty())
        return false;
    static const std::vector<span> image = read_only_image();
    const auto from = reinterpret_cast<std::uintptr_t>(s.constData());
    const auto to = from + std::uintptr_t(s.size()) * sizeof(QChar);
    for (const span& sp : image)
        if (from >= sp.from && to <= sp.to)
            return true;
    return false;
}

}  // namespace db::detail
