// c_code_b6: the room types, list "rtype" (engines::common::rtype_control), codes "1" to "8" (to
// "F" with 15 room types): the article with its dated prices in the current house, the
// standard beds, the three allocation templates of the house, the per-person article, the
// fill rule and the availability flag. The room types are fixed: a type is edited, never
// added, copied or deleted. A template that the current house does not hold stays shown
// and kept, marked as such, until another is chosen.
#pragma once

#include "desk_api/widgets/code_list_editor.h"

namespace reservation {

class c_code_b6 : public desk_api::code_list_editor {
    Q_OBJECT
public:
    explicit c_code_b6(QWidget* parent = nullptr);
    // The current house's templates a box offers: an empty entry first (where any remain),
    // then the names in name order, without the system's own and those over 20 characters.
    QStringList room_templates();
    // "(not in this house)" (the text row "msgnothere") beside a template the house lacks.
    QString template_mark(const engines::common::control_slot& s);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void blank_buttons();
};

}  // namespace reservation
