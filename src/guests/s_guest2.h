// s_guest2: page 2 of the guest form, the guest's name, address and contact data. Around
// plain boxes it keeps the derived fields in step with what is typed: the full name and the
// match codes, the salutation, nation and country, post code, city and state from the
// post-code table (or the post-code service for its country), the one-line address, the
// blacklist check, and the list of possible duplicates beside the entry.
#pragma once

#include <QWidget>

class QTimer;

#include "framework/forms/zip.h"
#include "guests/page_controls.h"

class nelvgridbase;
class nelvoptiongroup;
class nelvtextbox;

namespace db {
class cursor;
}

namespace guests {

class s_guest;

// The birth box reads two-digit years by the birth window: up to this year's last two
// digits in the 2000s, later ones in the 1900s.
class birth_box : public page_textbox {
public:
    using page_textbox::page_textbox;
    xbase::value value() const override;
};

class s_guest2 : public QWidget {
    Q_OBJECT
public:
    explicit s_guest2(s_guest& form, QWidget* parent = nullptr);

    bool exact = false;                     // duplicate list by match code (true) or sound
    bool No_Zip_City_Computation = false;   // a post-code lookup is running
    zip Zip1;
    QString lastkey;                        // blacklist key last searched

    // The page's work after every refresh of the form (navigation, mode, house).
    void page_refresh();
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
    page_textbox *i_org, *i_firm, *i_guest, *i_name1, *i_name2, *i_firstname, *i_name3, *i_street;
    page_textbox *i_streetnum, *i_streetbld, *i_streetfl, *i_streetdo, *i_country, *i_zip_city;
    page_textbox *i_salut2, *i_salut1, *i_match2, *i_phone, *i_fax, *i_phone2, *i_email;
    birth_box* i_birth;
    page_picker *i_nation2, *i_nation1, *i_state, *i_zip_city_c, *i_language, *i_guestcode, *i_user01, *i_user02;
    list_box *i_zip, *i_city, *i_match1, *i_salutation;
    nelvgridbase* grid1;
    nelvoptiongroup* Nelvoptiongroup1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    db::cursor& g() const;
    QString text(const char* field) const;
    bool editing() const;
    // Stores a value into the guest record when it differs; true when it changed.
    bool put(const char* field, const QString& value);
    void blacklist_check();
    void match_rule(int box);
    void full_name();
    void street_left();
    void match2_left();
    void slice_left(page_textbox* box, int from, int width);
    void nation2_left();
    void nation1_left(bool changed);
    void keep_country();
    void one_line();
    void city_entered();
    void zip_entered();
    void city_left();
    void zip_left();
    bool post_code_service();
    void language_left();
    void fill_salutations();
    void salutation_left();
    void match1_entered();
    void match1_left();
    QWidget* build_left();
    QWidget* build_right();

    s_guest& form_;
    QString city_shown_, zip_shown_, nation1_shown_, nation2_shown_;
    QString salutation_language_;
    QStringList zip_row_at_entry_;
    mutable bool more_ = false;
    QTimer* search_timer_ = nullptr;
};

}  // namespace guests
