// A small per-thread table for lookups by name where most names are literals: their
// characters stay at one address, so a slot found by the owner's key and the characters'
// address answers without hashing the text. The caller keeps in the slot what the name
// found and checks it is still right before taking it: a name whose characters lie in the
// program's read-only image cannot change, so the same address and length is the same name;
// any other name is compared as it is (a reused address cannot give a wrong answer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <QString>

namespace db::detail {

// Whether the characters of `s` lie in a read-only part of the program's own image (a
// literal): they stay the same for the life of the process.
bool fixed_text(const QString& s);

template <class Value, std::size_t Slots>
struct literal_memo {
    static_assert((Slots & (Slots - 1)) == 0, "a power of two");
    struct slot {
        std::uint64_t owner = 0;
        const QChar* text = nullptr;
        qsizetype size = 0;
        bool fixed = false;  // the characters kept at `text` cannot change
        Value value{};
        bool holds(std::uint64_t o, const QString& name) const { return owner == o && text == name.constData(); }
        // Held for a name whose characters cannot change and of the same length: the name
        // asked for is the one kept, with no comparison.
        bool known(std::uint64_t o, const QString& name) const
        {
            return fixed && holds(o, name) && size == name.size();
        }
        // The name kept against the one asked for: their characters compared as they are.
        static bool same(const QString& kept, const QString& name)
        {
            return kept.size() == name.size()
                   && std::memcmp(kept.constData(), name.constData(), std::size_t(name.size()) * sizeof(QChar)) == 0;
        }
        void keep(std::uint64_t o, const QString& name, Value v)
        {
            owner = o;
            text = name.constData();
            size = name.size();
            fixed = fixed_text(name);
            value = v;
        }
    };
    // The slot of `name` looked up for `owner` on this thread: the one that holds it, else
    // the one to keep it in. Slots go in pairs (a name meets another on the same pair
    // without pushing it out); the keys are mixed so that names written side by side and
    // owners made one after the other spread over the table.
    static slot& of(std::uint64_t owner, const QString& name)
    {
        static_assert(Slots >= 2, "slots go in pairs");
        static thread_local slot table[Slots];
        const std::uint64_t h = owner * 0x9E3779B97F4A7C15ull
                                ^ std::uint64_t(reinterpret_cast<std::uintptr_t>(name.constData())) * 0xC2B2AE3D27D4EB4Full;
        slot* pair = &table[std::size_t(h >> 32) & (Slots - 2)];
        if (pair[0].holds(owner, name))
            return pair[0];
        if (pair[1].holds(owner, name))
            return pair[1];
        // the older of the two leaves: the new name comes first
        pair[1] = pair[0];
        pair[0] = slot{};
        return pair[0];
    }
    static slot& of(const void* owner, const QString& name)
    {
        return of(std::uint64_t(reinterpret_cast<std::uintptr_t>(owner)), name);
    }
};

}  // namespace db::detail
