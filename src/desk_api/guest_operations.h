// What other forms drive on a guest form (the picker their guest buttons open) without
// knowing the library that builds it or its pages and boxes. The guest form implements it.
#pragma once

#include <QString>

namespace desk_api {

class guest_operations {
public:
    virtual ~guest_operations() = default;
    // A new guest started on the address page, as Add does; nothing while the form edits.
    virtual void add_guest() = 0;
    // A contact person of `master`: the current guest copied into a new one (its address)
    // with `master` as its master guest and the person's own fields emptied, on the address
    // page. Nothing while the form edits or for a blank master; false when no copy started.
    virtual bool add_contact(const QString& master) = 0;
    // A card read at another form (its characters as the reader typed them, the start key
    // first): a new guest started as Add does unless the form edits, then filled from the card.
    virtual void take_card(const QString& card) = 0;
};

}  // namespace desk_api
