// The editors of the code lists that carry prices and booking conditions:
// c_code_b94 rate codes (list "ratecode"), c_code_b92 guest categories ("guestcode") and
// c_code_b93 guarantee codes ("guarantee").
#pragma once

#include <functional>

#include <QColor>

#include "desk_api/widgets/code_list_editor.h"

namespace prices {

using desk_api::code_list_editor;

// Rate codes and guest categories: their prices are guest special prices (s_guest_p) of a
// pseudo guest made from the code, kept on the guest file's price page (page class
// "s_guest7", made by the library that keeps the guest file) on page 3, saved with the code.
class priced_code_editor : public code_list_editor {
    Q_OBJECT

public:
    priced_code_editor(const QString& name, const QString& list, const QString& owner_prefix,
                       std::span<const engines::common::control_slot> slot_list, int code_length, list_columns columns,
                       QWidget* parent = nullptr);

    // The pseudo guest of a code: the prefix and the trimmed code, padded to 10.
    QString owner_of(const QString& code) const;
    QWidget* price_page = nullptr;  // the page made, nullptr where none is registered
    QWidget* price_host = nullptr;  // page 3's box the page is made into
    // Makes the price page on the first activation of page 3.
    void install_price_page();

protected:
    // Copies every price row of the code `from` (all houses) to the current code.
    void copy_prices(const QString& from_code);
    // Marks every price row of the current code deleted (all houses).
    void delete_prices();
    forms::page_item price_page_item();

private:
    QString prefix_;
    QString copy_from_;  // the copied code whose prices are still to be taken over
};

class c_code_b94 : public priced_code_editor {
    Q_OBJECT
public:
    explicit c_code_b94(QWidget* parent = nullptr);
};

class c_code_b92 : public priced_code_editor {
    Q_OBJECT
public:
    explicit c_code_b92(QWidget* parent = nullptr);
    void init() override;
    void refresh_form() override;
    // The colour buttons: i_button_b / i_button_f (background and foreground of `color`),
    // i_button_bp / i_button_fp (of `color_plan`). The chosen colour is written at once as
    // nine digits; a cancelled choice changes nothing.
    void colour_clicked(const engines::common::control_slot& s, bool background);
    // The platform's colour dialog; tests put their own choice in its place (an invalid
    // colour is a cancelled choice).
    static std::function<QColor(const QColor&)> choose_colour;
    // The room templates the template boxes offer: an empty entry first (where the house has
    // any), then the names of the current house's templates in name order, without the
    // system's own ("#SYSTEM#...") and those longer than the slot's 20 characters.
    QStringList room_templates();

private:
    forms::page_item colour_row(const engines::common::control_slot& s, const char* back, const char* fore, const char* sample);
    void show_samples();
};

class c_code_b93 : public code_list_editor {
    Q_OBJECT
public:
    explicit c_code_b93(QWidget* parent = nullptr);
    // The slots the save refuses (findings) and the stored form of the rest.
    void check_slots();
    // A number typed outside its slot's range is refused at once, with the save's message.
    QString slot_refusal(const engines::common::control_slot& s, const QString& typed) const override;
    // The payment types the payment-type box offers: an empty entry, then the current
    // house's payment articles (s_article in order ptype) whose type is neither "4" nor "5".
    QStringList payment_types();
    // The name of the payment article in the slot, among the current house's articles.
    QString payment_name();
};

}  // namespace prices
