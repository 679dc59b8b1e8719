// The contact persons of a guest: the guests of the same guest file whose `guestma` names
// it, as the reservation form's pages list them.
#pragma once

#include <utility>
#include <vector>

#include <QString>

namespace db {
class cursor;
}

namespace reservation {

// (name2 trimmed, guest number trimmed) of every contact of `master` (the number as stored)
// in the guest file of house `guest_house` (org + firm), read through `guests` (its order
// and record put back), sorted by the text. None without a cursor.
// `stored` is the contact the reservation holds: when it is no longer one of them it is still
// listed, last, as " - " + its number, so that the list shows what is stored.
std::vector<std::pair<QString, QString>> guest_contacts(db::cursor* guests, const QString& guest_house, const QString& master,
                                                        const QString& stored = {});

// The contact chosen in such a list (or typed, or pasted) as a guest number is stored: right-
// aligned in the `width` of the field that takes it; blank stays blank.
QString contact_number(const QString& chosen, int width);

}  // namespace reservation
