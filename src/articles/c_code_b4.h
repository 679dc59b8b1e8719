// c_code_b4: the articles a reservation of a type gets as its first article rows, list
// "regcode_ar" (engines::common::regcode_ar_control): the code composed of the reservation type and
// an order key, the article (named in the current house, no prices), the information text,
// the billing rule and the multiplier (stored times 100). Its descriptions are the generic
// code editor's.
#pragma once

#include "desk_api/widgets/code_list_editor.h"

namespace articles {

class c_code_b4 : public desk_api::code_list_editor {
    Q_OBJECT
public:
    explicit c_code_b4(QWidget* parent = nullptr);
    // The multiplier's box text of its six positions (empty for 0), and the positions of a
    // typed multiplier (0 to 9999.99; nullopt otherwise).
    static QString times_shown(const QString& stored);
    static std::optional<QString> times_stored(const QString& typed);
};

}  // namespace articles
