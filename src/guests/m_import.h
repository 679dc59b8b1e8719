// m_import: what becomes of one source guest of the guest import from other installations.
// It shows the source guest in one line, its candidates of the own guest file in a list and
// an address to edit, filled from the source guest (option 1) or from the chosen candidate
// completed by the source guest's street, post code, city, country, phones, fax and e-mail
// (option 2). Use links the source guest to the candidate and writes the shown address into
// it; New adds a guest of the shown address and the source guest's other data; Skip passes
// the source guest over; Cancel ends the whole run. It works in the data session of the
// import form that opens it; the writes are the import engine's, a guest and its link in
// one transaction, and the answer names a guest only when both were stored.
//
// Around the boxes it keeps the address in step as the guest form does: post code and city
// from each other through the post-code table (text in red when the table does not know
// it), the nation code and the country from the nationality, the combined line, the
// salutation composed from its code, the match code's proposals and its default from the
// city, the blacklist check of the names and the city, and the birth date's two-digit
// years, which never lie after the current year while the box is left.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engines/guests/guest_import.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/zip.h"

class QButtonGroup;
class QLineEdit;
class QListWidget;
class QRadioButton;
namespace forms {
class post_code_steps;
}

namespace guests {

class m_import : public nelvform {
    Q_OBJECT

public:
    m_import(nelvform& opener, engines::guests::guest_import& engine, const engines::guests::import_row& source, const std::vector<engines::guests::import_row>& candidates);

    // The answer once it closed: the key (org + firm + guest) of the guest now linked, an
    // empty text for a skip (also a New without a number), nothing for Cancel.
    std::optional<QString> status;
    bool done() const { return done_; }

    QLineEdit* i_currentry = nullptr;
    QListWidget* i_matches = nullptr;
    QRadioButton* addr_option1 = nullptr;
    QRadioButton* addr_option2 = nullptr;
    nelvcmdbutton* cmduse = nullptr;
    nelvcmdbutton* cmdnew = nullptr;
    nelvcmdbutton* cmdskip = nullptr;
    nelvcmdbutton* cmdcancel = nullptr;
    // The boxes with steps of their own.
    forms::bound_combo *i_zip = nullptr, *i_city = nullptr, *i_match1 = nullptr, *i_salutation = nullptr;

    bool No_Zip_City_Computation = false;  // a post-code lookup runs
    zip Zip1;
    QString lastkey;  // the blacklist key last searched

    // The boxes from the source guest (1) or the current candidate (2).
    void init_addr(int option);
    void choose(int candidate);  // a candidate selected in the list
    void use_click();
    void new_click();
    void skip_click();
    void cancel_click();
    // The boxes as guest fields (the last-name box into name2 and lastname).
    engines::guests::import_row shown() const;

    void init() override;
    ~m_import() override;

private:
    void finish(std::optional<QString> result);
    void hook_boxes();
    void nation_changed();
    void nation2_left();
    void one_line();
    void city_left();
    void language_left();
    void salutation_left();
    void match1_entered();
    void blacklist_check();
    void birth_left();
    QWidget* box(const QString& field) const;
    QString box_text(const QString& field) const;
    void set_box(const QString& field, const QString& value);

    engines::guests::guest_import& engine_;
    engines::guests::import_row source_;
    std::vector<engines::guests::import_row> candidates_;
    int current_ = -1;
    bool done_ = false;
    QString salutation_language_;
    std::unique_ptr<forms::post_code_steps> post_codes_;
};

// The line of a guest in the dialog: first and last name, then the other parts joined by ", ".
QString import_line(const engines::guests::import_row& guest, bool candidate);

}  // namespace guests
