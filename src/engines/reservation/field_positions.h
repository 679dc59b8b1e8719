// The positions of the fields an engine's loop reads and writes on a cursor, found by name
// once per layout rather than at every read or write.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <QString>

#include "engines/common/row_fields.h"
#include "platform/db/cursor.h"
#include "platform/db/table_def.h"

namespace engines::reservation::field_positions {

// `Fields` made from the cursor once per layout: kept under the layout's serial, which a
// layout that went and one made since never share.
template <class Fields>
const Fields& positions_of(const db::cursor& c)
{
    struct kept {
        std::uint64_t serial = 0;
        Fields fields;
    };
    static thread_local kept k;
    const std::uint64_t serial = c.def().serial();
    if (k.serial != serial) {
        k.fields = Fields(c);
        k.serial = serial;
    }
    return k.fields;
}

// The positions of the series stem1 .. stemN.
template <size_t N>
std::array<int, N> series(const db::cursor& c, const char* stem)
{
    const engines::common::field_series names(stem, int(N));
    std::array<int, N> at{};
    for (size_t k = 0; k < N; ++k)
        at[k] = c.index_of(names[int(k) + 1]);
    return at;
}

inline int at(const db::cursor& c, const char* name) { return c.index_of(QString::fromLatin1(name)); }

}  // namespace engines::reservation::field_positions
