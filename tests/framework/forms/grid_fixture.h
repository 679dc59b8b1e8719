// A small room table for the grid tests: rooms 101, 102 ... of house 001/001, and a model
// over them in the `lkey` order.
#pragma once

#include "framework/forms/cursor_model.h"
#include "forms_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace grid_fixture {

struct rooms : fixture::forms_installation {
    explicit rooms(int n = 3)
    {
        row("s_firm", {{"org", "001"}, {"firm", "001"}, {"descript", "Seaside Hostel"}});
        db::cursor& c = s->open("t_room", "load");
        for (int i = 1; i <= n; ++i) {
            c.append();
            c.replace("org", "001");
            c.replace("firm", "001");
            c.replace("room", QStringLiteral("%1").arg(100 + i));
            c.replace("descript", QStringLiteral("Room %1").arg(100 + i));
            c.replace("beds", i % 4);
        }
        c.save();
    }
};

inline QStringList shown_rooms(const forms::cursor_model& m)
{
    QStringList r;
    for (int i = 0; i < m.rowCount(); ++i)
        r << m.data(m.index(i, 0)).toString();
    return r;
}

// The rooms in lkey order, shown by number and description.
inline db::cursor& rooms_in_lkey(rooms& h, forms::cursor_model& m)
{
    db::cursor& c = h.s->open("t_room", "t_room");
    c.set_order("lkey");
    m.set_fields({"room", "descript"});
    m.set_cursor(&c);
    return c;
}

}  // namespace grid_fixture
