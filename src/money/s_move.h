// s_move: movements of cash or counted stock goods between the cash desks of a house, and
// goods received into a safe from a supplier ("17") or returned from it ("18"). The form has
// no browse or edit state: it always stands ready for the next movement, which its book
// button checks through the check rules of its fields and books on both desks at once
// through engines::money::desk_movement (one desk-booking step: both rows locked, numbers drawn,
// each side signed where the house signs in Germany, all or nothing), then prints the
// movement sheet "reports\s_move" when the installation has one.
#pragma once

#include <QString>
#include <QStringList>

#include "desk_api/count_caller.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "framework/outcome.h"
#include "platform/xbase/decimal.h"

class QComboBox;
class QLabel;

namespace engines::money {
class desk_booking;
}

namespace money {

class s_move : public nelvform, public desk_api::count_caller {
    Q_OBJECT

public:
    // The money count of the giving desk hands its total back into the amount, the currency
    // becoming the house's.
    void take_count(const xbase::decimal& total, const QString& currency) override;
    explicit s_move(QWidget* parent = nullptr);
    ~s_move() override;

    // The form's state (the movement being prepared).
    QString trans;      // the movement code
    QString pos;        // giving desk; empty for "17"
    QString pos2;       // receiving desk; empty for "18"
    bool items = false; // goods mode
    QString safe;       // the safe of the workstation's desk
    bool trans2 = false;  // the extended code list "transact2" applies
    QString artd1;      // the validated stock article's description

    // Validates the inputs and books one movement; true when it was written.
    bool check();
    // Prints the movement booked last: "N" without the printer dialog, any other value with it.
    void print(const QString& printer);
    // The book button: asks "msgbox31", books and prints.
    void book_and_print();

    QComboBox *i_org = nullptr, *i_firm = nullptr, *i_posd = nullptr, *i_posc = nullptr;
    ::i_article* i_article1 = nullptr;  // the picker of counted stock articles
    QLabel *d_org = nullptr, *d_firm = nullptr;
    nelvcombobox *i_transact = nullptr, *i_transact2 = nullptr, *i_currency = nullptr;
    nelvtextbox *i_amount = nullptr, *i_article = nullptr, *i_jquantity = nullptr;
    nelvdescript *d_posd = nullptr, *d_posc = nullptr, *posd_stat = nullptr, *posc_stat = nullptr, *d_article = nullptr;
    nelvdescript *d_lastposd = nullptr, *d_lastposc = nullptr, *d_lastamount = nullptr, *d_lastjquantity = nullptr,
                 *d_lastarticle = nullptr;
    nelvcmdbutton *cmdPrint = nullptr, *cmdClose = nullptr, *cmdcount = nullptr, *cmdorderar = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    db::cursor& row() const;
    void house_setup(bool refresh);
    void organisation_changed();
    void house_changed();
    void set_giving(const QString& desk);
    void fill_receiving();
    void input_mode();
    void code_changed(bool extended);
    void article_typed();
    void article_picked();
    void fill_articles();
    // The article picker re-sorted in the order chosen on the order menu (g_ar_order).
    void reorder_articles();
    void desk_states();
    QString receiving_list();
    QString text_of(const char* field) const;
    void show_failure(const framework::outcome& o);
    void count_button();

    QStringList giving_;            // the giving-desk list
    QString printed_giving_;        // the desk of the movement booked last, for the layout name
    bool booked_ = false;
    std::unique_ptr<engines::money::desk_booking> booking_;
};

}  // namespace money
