// s_room: the rooms of a house (and its units without beds). A list in room, room-type or
// bed order, the details (type, beds, place, validity, note) and a page of further data
// (card number, colour, spare beds, the four room articles with their names and today's
// prices, bed names). A room type's default bed count fills the beds as soon as the type is
// chosen. The type of a room that has bookings stays and such a room is not deleted: the
// form tells so before it saves or deletes, and the rule every save meets
// (engines::availability::room_master_check) refuses it inside the write, where a booking another
// workstation stored meanwhile is seen too.
#pragma once

#include <vector>

#include "framework/forms/config_editor.h"
#include "framework/forms/forms_fwd.h"

class QFrame;

namespace desk_api {
class article_inputs;
}

namespace config {

class s_room : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_room(QWidget* parent = nullptr);

    void refresh_form() override;

    // rt of a room type code: 1-8, 9-15 ("9", "A".."F") with 15 room types, else 0.
    static int type_number(const QString& rtype, bool fifteen_types);
    // A room type was chosen while editing: its default beds become the beds (only then, so
    // a bed count typed afterwards stays).
    void type_beds();
    // The colour button: the system's colour dialog, stored while editing.
    void choose_colour();
    // Sets the colour as the dialog would (false when the form is not editing).
    bool set_colour(long long rgb);
    // The reservation number of a booking of the stored room, empty when none holds it.
    QString booking_reg() const;

private:
    db::cursor& row() const;
    QString text(const QString& field) const;
    void show_colour();
    // "msgbox05" with the number of the reservation that books the room.
    void tell_booked(const QString& reg);
    void check_room();
    // Why the typed key card number (the lock's number) is refused: longer than its field.
    QString card_room_refusal() const;

    desk_api::article_inputs* articles_ = nullptr;
    QFrame* swatch_ = nullptr;
};

}  // namespace config
