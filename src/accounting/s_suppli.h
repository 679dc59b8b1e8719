// s_suppli: the suppliers of a house (s_suppli): names, address, contact and bank data and
// the payment defaults the accounting form takes (payment text, due days, auto-payment).
// Page 1 the list (number order; match codes, nation, post code and street as search
// columns; the number column a drag source for the supplier inputs of the accounting and
// payment-order forms), page 2 number, address and payment data with the address rules of
// supplier_address, page 3 notes, classification and IBAN/BIC, page 4 further codes, the
// stamps and the period of the print.
//
// Three modes: the master form; the picker of another form's supplier input (opened with
// house, input and form: button 1 pastes the supplier and closes); the editor of a
// parameter package (opened while g_custom names the package's folder: s_suppli_c, its
// suppliers under the blank house, numbers from the installation's counter).
//
// A new supplier without a typed number draws one from the counter at the save
// (engines::accounting::supplier_store); one without a drawable number is not saved. Bank data need the
// bank right: without it they are masked and closed; a changed IBAN is noted in the change
// log and shown after the save.
#pragma once

#include <memory>

#include <QPointer>

#include "desk_api/package_editor.h"
#include "framework/forms/bound_combo.h"
#include "framework/forms/code_paste.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/hooked.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/house_key.h"
#include "framework/forms/post_code_steps.h"
#include "framework/forms/zip.h"

namespace accounting {

class s_suppli : public desk_api::package_editor {
    Q_OBJECT

public:
    // The house to show and, in picker mode, the calling form and its supplier input.
    using options = forms::code_paste::opening;
    explicit s_suppli(QWidget* parent = nullptr);
    explicit s_suppli(options o, QWidget* parent = nullptr);
    ~s_suppli() override;

    // --- properties ---------------------------------------------------------------
    bool No_Zip_City_Computation = false;  // a post-code lookup runs
    zip Zip1;

    using text_box = forms::hooked<nelvtextbox>;
    using code_picker = forms::hooked<nelvcombobox>;
    using list_box = forms::hooked<forms::bound_combo>;
    text_box *i_suppli = nullptr, *i_name1 = nullptr, *i_name2 = nullptr, *i_country = nullptr, *i_zip_city = nullptr,
             *i_salut2 = nullptr, *i_iban = nullptr, *i_bic = nullptr, *i_account = nullptr;
    list_box *i_zip = nullptr, *i_city = nullptr, *i_match1 = nullptr, *i_salutation = nullptr;
    code_picker *i_nation1 = nullptr, *i_state = nullptr, *i_zip_city_c = nullptr;
    nelvcombobox* x_datesel = nullptr;
    nelvtextbox *d_summary1 = nullptr, *d_summary2 = nullptr;

    void load() override;
    void init() override;
    void refresh_form() override;

    // Picker: the supplier pasted into the caller's input, which is confirmed, and the form
    // closed; false (nothing done) when pasting is not allowed now.
    bool paste();
    bool paste_allowed() const;
    // The period of the print chosen by its code.
    void choose_period(const QString& code);
    // The named values of the print layouts.
    std::vector<std::pair<QString, xbase::value>> print_variables() const;
    // The form's house.
    framework::house_key house() const;

    // --- address rules of page 2 (s_suppli_address.cpp) ------------------------------
    void name_left(const char* field);
    void match1_entered();
    void match1_left();
    void fill_salutations();
    void salutation_left();
    void nation1_left();
    void keep_country();
    void one_line();
    void zip_entered();
    void city_entered();
    void zip_left();
    void city_left();
    void reset_address();

private:
    void open_tables();
    void build_list();
    forms::page_item address_rows();
    void build_pages();
    void install_hooks();
    void uniquekey();
    void copy_numbering();
    void checkall();
    void after_save(const QString& what);
    void position_on_target();
    void mask_bank_data();
    QString text(const char* field) const;
    QString house_field_matchdef() const;
    bool put(const char* field, const QString& value);
    bool editing() const;

    options opts_;
    bool bank_right_ = true;
    QString iban_read_;               // the IBAN of the supplier as its edit began
    QString nation1_shown_;
    std::unique_ptr<forms::post_code_steps> post_codes_;
    forms::post_code_steps& post_codes();
    bool just_added_ = false;         // the last save stored a new supplier
};

}  // namespace accounting
