// customer_page: the customer page (page 3, "s_reser3" to configuration) of the reservation form. Who orders and who pays:
// the customer guest_g with the customer's contact guest_gco, the invoice recipient
// guest_i, the match codes, the reservation's colour, the user codes ruser01..ruser07 and,
// of the current path, the period a channel already invoiced (int_arr, int_dep) and the
// children by category (s_reser_children). Everything goes to the form's buffers; the
// form's save checks and writes it.
//
// Guests are read through the form's second guest view s_guest1 (tag lkey) in the guest
// file of the house's guest-file house. Callers drive the page by control name: i_guest_g,
// i_guest_gco, i_guest_i, i_match1, i_match2, i_ruser01..i_ruser07, i_color and the
// children spinners of S_reser_children1.
#pragma once

#include <memory>

#include <QString>

#include "framework/forms/form_page.h"
#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"

class QPushButton;

namespace reservation {

class page_header;
class s_reser_children;
class stay_host;

class customer_page : public forms::form_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_reser3";
    customer_page(nelvform& form, QWidget* host);
    ~customer_page() override;

    void refresh_page() override;
    // The words offered by i_match1 (built before it takes the focus).
    QStringList match_words() const;
    // The colour picked by the dialog of i_button_b (background) or i_button_f (text).
    void take_colour(bool background, unsigned rgb);

    s_reser_children* children() const { return children_; }

    // On a form worked on hidden, the page turned to for typed values that go to the record
    // (the quick reservation's): its activation waits for the page's show, since only a
    // clerk who sees the page reads its boxes. The number box is shown at once, as the
    // save's duplicate-key check reads every key input of the form.
    void activation_waits();

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct controls;
    void build();
    void wire_steps();
    db::cursor& head() const;
    struct guest_data;
    // The guest of the house's guest file (s_guest1 left where it stood); found false
    // when the number is blank or unknown.
    guest_data guest(const QString& number) const;
    void blacklist(const QString& key);
    void show_customer();
    void show_recipient();
    void fill_contacts();
    void contact_button(bool right_click);
    void by_name(const QString& field, forms::form_control& box, QPushButton& button);
    void customer_valid();
    void recipient_valid();
    void match1_valid();
    void color_valid();
    void show_colour();
    void children_valid();
    void pick_colour(bool background);

    stay_host* host_ = nullptr;
    std::unique_ptr<page_header> header_;
    std::unique_ptr<controls> c_;
    s_reser_children* children_ = nullptr;
    bool activation_behind_ = false;   // the page's activation waits for its show
};

}  // namespace reservation
