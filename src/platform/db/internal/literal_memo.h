// A small per-thread table for lookups by name where most names are literals: their
// characters stay at one address, so a slot found by the owner's and the characters'
// addresses answers without hashing the text. The caller keeps in the slot what the name
// found and checks it is still right (comparing the name itself, so that a reused address
// cannot give a wrong answer) before taking it.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QString>

namespace db::detail {

template <class Value, std::size_t Slots>
struct literal_memo {
    static_assert((Slots & (Slots - 1)) == 0, "a power of two");
    struct slot {
        const void* owner = nullptr;
        const QChar* text = nullptr;
        Value value{};
        bool holds(const void* o, const QString& name) const { return owner == o && text == name.constData(); }
        void keep(const void* o, const QString& name, Value v)
        {
            owner = o;
            text = name.constData();
            value = v;
        }
    };
    // The slot of `name` looked up for `owner` on this thread.
    static slot& of(const void* owner, const QString& name)
    {
        static thread_local slot table[Slots];
        return table[((reinterpret_cast<std::uintptr_t>(owner) >> 4) ^ (reinterpret_cast<std::uintptr_t>(name.constData()) >> 1)) &
                     (Slots - 1)];
    }
};

}  // namespace db::detail
