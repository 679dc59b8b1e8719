// address_page: the address page of the guest form (page 2, "s_guest2" to configuration),
// the guest's name, address and contact data. Around plain boxes it keeps the derived
// fields in step with what is typed: the full name and the match codes, the salutation,
// nation and country, post code, city and state from the post-code table (or the
// post-code service for its country), the one-line address, the blacklist check, and the
// list of possible duplicates beside the entry.
#pragma once

#include <memory>
#include <vector>

class QTimer;

#include "framework/forms/bound_combo.h"
#include "framework/forms/form_page.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/hooked.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/post_code_steps.h"
#include "framework/forms/zip.h"
#include "platform/db/db_fwd.h"

namespace guests {

class s_guest;

class birth_box : public forms::hooked<nelvtextbox> {
public:
    using forms::hooked<nelvtextbox>::hooked;
    xbase::value value() const override;
};

class address_page : public forms::form_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_guest2";
    address_page(s_guest& form, QWidget* host);

    bool exact = false;                     // duplicate list by match code (true) or sound
    bool No_Zip_City_Computation = false;   // a post-code lookup is running
    zip Zip1;
    QString lastkey;                        // blacklist key last searched

    // The page's work after every refresh of the form (navigation, mode, house); the page
    // made on its first showing starts with it, so that it shows the record it stands on.
    void refresh_page() override;
    // Shown at once on a shown form (the bar's Add puts the focus into it right after it is
    // made), then its first refresh.
    void start_page() override;
    // The duplicate list's search mode from the house's searchg.
    void mode_from_house();
    void set_exact(bool on);
    // Searches the duplicate list again, now; search_soon once the typing pauses (the boxes
    // of the name, the match code and the post code, and each refresh of the page ask for
    // it, so that a name typed box by box or a save costs one search, not one per step).
    void search_duplicates();
    void search_soon();
    bool search_pending() const;
    static constexpr int search_pause_ms = 200;
    int duplicate_count() const;
    bool duplicates_cut() const { return more_; }
    // Takes duplicate row `row` (0-based): a click drops an edit without asking; a right
    // click asks for a new guest first and then pastes when the paste button is enabled.
    void choose_duplicate(int row, bool right_click);
    // Disables every input of the page when the guest is edit-locked.
    void apply_edit_lock();

    // The boxes, by their names.
    using text_box = forms::hooked<nelvtextbox>;
    using code_picker = forms::hooked<nelvcombobox>;
    using list_box = forms::hooked<forms::bound_combo>;
    text_box *i_guest = nullptr, *i_name1 = nullptr, *i_name2 = nullptr, *i_firstname = nullptr, *i_name3 = nullptr,
             *i_street = nullptr;
    text_box *i_streetnum = nullptr, *i_streetbld = nullptr, *i_streetfl = nullptr, *i_streetdo = nullptr, *i_country = nullptr,
             *i_zip_city = nullptr;
    text_box *i_salut2 = nullptr, *i_salut1 = nullptr, *i_match2 = nullptr, *i_phone = nullptr, *i_fax = nullptr,
             *i_phone2 = nullptr, *i_email = nullptr;
    birth_box* i_birth = nullptr;
    code_picker *i_nation2 = nullptr, *i_nation1 = nullptr, *i_state = nullptr, *i_zip_city_c = nullptr, *i_language = nullptr,
                *i_guestcode = nullptr, *i_user01 = nullptr, *i_user02 = nullptr;
    list_box *i_zip = nullptr, *i_city = nullptr, *i_match1 = nullptr, *i_salutation = nullptr;
    nelvgridbase* grid1 = nullptr;
    nelvoptiongroup* Nelvoptiongroup1 = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    db::cursor& g() const;
    QString text(const char* field) const;
    // Stores a value into the guest record when it differs; true when it changed.
    bool put(const char* field, const QString& value);
    void blacklist_check();
    void match_rule(int box);
    void full_name();
    void street_left();
    void match2_left();
    void slice_left(nelvtextbox* box, int from, int width);
    void nation2_left();
    void nation1_left(bool changed);
    void keep_country();
    void one_line();
    void city_entered();
    void zip_entered();
    void city_left();
    void zip_left();
    bool post_code_service();
    forms::post_code_steps& post_codes();
    void language_left();
    void fill_salutations();
    void salutation_left();
    void match1_entered();
    void match1_left();
    void build();
    forms::page_item address();
    forms::page_item duplicates();
    nelvgridbase* duplicate_list(QWidget& parent);

    s_guest& guests_;
    QString nation1_shown_, nation2_shown_;
    QString salutation_language_;
    std::unique_ptr<forms::post_code_steps> post_codes_;
    mutable bool more_ = false;
    QTimer* search_timer_ = nullptr;
    // The duplicate search's fields by their places in the guest table's definition.
    struct search_fields {
        const db::table_def* def = nullptr;
        int guest = -1, first = -1, last = -1, zip = -1, name3 = -1, street = -1, city = -1, note = -1, phone = -1, match1 = -1;
    };
    search_fields found_;
    // The duplicates the work list was last filled with, and where the fill left it.
    struct listed_rows {
        long long fill = 0;
        long long recno = 0;
        bool eof = true;
        std::vector<std::vector<xbase::value>> rows;
    };
    listed_rows listed_;
};

}  // namespace guests
