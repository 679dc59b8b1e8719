// room_list: the stored form of an ordered list of rooms (an allotment's qrooms0, a unit's
// rooms): one line of 11 characters a room, "#", the room number padded or cut to 9, "#",
// lines separated by CR LF with none after the last. Readers take characters 2 to 10 of
// each line up to the first empty one.
#pragma once

#include <QString>
#include <QStringList>

namespace engines::availability {

struct room_list {
    static constexpr int width = 9;
    // The rooms of a stored list, each 9 characters, in its order.
    static QStringList rooms(const QString& memo);
    // The stored list of `rooms`; empty text for none.
    static QString text(const QStringList& rooms);
    // The line of one room, as the offer test compares it.
    static QString line(const QString& room);
};

}  // namespace engines::availability
