// c_code_b7: the editor of the cash buttons, code list "cmdcash" (engines::common::cmdcash_control):
// code = button number, set character, desk; the function (an article, "#" table, "*" set,
// "*drawer", "$" payment type), picture, quantity, price-agreement flag, hidden flag, size and
// place, the second function and the happy hour with its window. Numbers are written
// right-aligned. Below level "30" the list is shown only, nothing is changed.
#pragma once

#include <functional>

#include "desk_api/widgets/code_list_editor.h"

class QLabel;

namespace money {

class c_code_b7 : public desk_api::code_list_editor {
    Q_OBJECT

public:
    explicit c_code_b7(QWidget* parent = nullptr);
    // The signed-on user may change the buttons (level "30" and up).
    static bool may_edit();
    // The editor positioned on the first entry whose code begins with `code` (the first
    // entry when none does).
    void go_to(const QString& code);
    void refresh_form() override;
    // The code's first three positions of a typed button: a number of up to two digits is
    // right-aligned with zeros and gets the base set (a blank); three characters stand.
    static QString button_code(const QString& typed);
    // The picture button: a file chosen from the picture folder; tests put their own choice
    // in place of the platform's dialog (an empty name is a cancelled choice).
    static std::function<QString(const QString& folder)> pick_file;
    void choose_picture();
    QLabel* image = nullptr;  // the picture's preview

protected:
    // A number slot takes a whole number within its range (the quantity -999 to 999, a size
    // 0 to 999, a place 0 to 9999) and no more characters than its positions hold.
    QString slot_refusal(const engines::common::control_slot& s, const QString& typed) const override;

private:
    void show_picture();
    forms::page_item number_slot(const engines::common::control_slot& s);
    QString text_row(const QString& row) const;
    struct number_range {
        long long low, high;
    };
    static number_range range_of(const engines::common::control_slot& s);
};

}  // namespace money
