// stay_page: the stay page (page 2, "s_reser2" to configuration) of the reservation form.
// It edits the head s_reser and the current path s_reser_p in the form's buffers: dates and
// nights, persons and beds (by gender group when split), the reservation type and its
// flags, the allotment settings, the reservation guest with what it fills in, the contact,
// the packages, the free count and the room-type request grid. Nothing reaches the tables
// before the form saves.
//
// The page works on the cursors the form has open under their own aliases (s_reser,
// s_reser_p, s_reser_d, s_reser_hq, s_reser_bo, s_firm, s_room, s_closed, s_guest,
// s_guest1, s_incl, s_pricelist, s_jhead, s_dates ...; engines::common::reservation_context lists
// the orders). What it needs of the form beyond those it asks through stay_host, which the
// reservation form implements; a form without it gets engines of the page's own and the
// defaults below (a host form of a test).
//
// Controls carry the field names (i_arrival, i_number, i_regcode, i_guest_r, i_rtypegrid
// ...) on the page (named "page") on the page frame's page 2, so that callers reach them as
// a user does: forms::enter, forms::set, forms::confirm, and stepBy() for a spin step. The
// page is declared with the page builder; each input's own step is a rule on its
// declaration. The hooks other forms call by name are the public members of stay_page.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "engines/reservation/reservation_fwd.h"
#include "framework/forms/form_page.h"
#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

class QCheckBox;
class QMimeData;
class f_freebeds;
class path;

namespace reservation {

class s_reser_rtype1;

// What the stay page asks of the reservation form.
class stay_host {
public:
    virtual ~stay_host() = default;
    // The form's reservation engine (over the form's reservation_context, edit state from
    // its button bar) and its availability engine.
    virtual f_hq& hq() = 0;
    virtual f_freebeds& freebeds() = 0;
    // True while code drives the form: no free-count refresh and no blacklist search.
    virtual bool noroomcheck() const = 0;
    // Repairs a path pointer that left the current reservation; runs before every entry
    // of a path input.
    virtual void pathcorrect() {}
    // The blacklist check of a guest key (the form remembers the last key searched).
    virtual void blacklist_search(const QString& key) { (void)key; }
};

class stay_page : public forms::form_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_reser2";
    stay_page(nelvform& form, QWidget* host);
    ~stay_page() override;

    // --- hooks callable by name (the `user` of the controls) -------------------------
    // The type hook of i_regcode: "R" shows what the type decides, "V" also writes its
    // flags into s_reser (in edit mode, or with `edit_forced` for the defaults of a new
    // reservation before the bar is in edit mode).
    void regcode_user(const QString& mode, bool edit_forced = false);
    void number_user();   // persons hook: totals from the groups, then the beds hook
    void beds_user();     // beds hook: beds from the groups, allocation state
    void split_user();    // split hook: group inputs shown, totals locked
    // Package hooks: the price of the reservation's (path's) package at its arrival;
    // false when the package has no price row then.
    bool inclusive_user(xbase::decimal* price = nullptr, QString* currency = nullptr);
    // The guest button f_button_g1: the guest form as the picker of i_guest_r; its right
    // click also starts a new guest there. The form's add runs one of them by the answer to
    // its guest question.
    void guest_button_click();
    void guest_button_right_click();
    // A guest dragged from the guest cells of house `house` (org + firm) onto i_guest_r:
    // taken only from the form's own house, then confirmed as a typed guest is.
    bool guest_drop_fits(const QString& house) const;
    void guest_dropped(const QString& guest);

    // --- refreshes -------------------------------------------------------------------
    void start_page() override;         // the grid started, the first refresh
    void refresh_page() override;       // every control again, the free count, the grid
    void refresh_free();                // d_free
    void refresh_rtypegrid();           // i_rtypegrid
    void refresh_guest();               // name, address, contacts of the guest
    // House-mode locks of the beds and persons inputs (start and house switch).
    void apply_house_mode();

    // The free count as shown (blank when not computed).
    QString free_text() const;

    // --- house mode (s_firm.housetype2 and friends of the form's house) ---------------
    QChar housetype(int position) const;        // 1-based; blank when missing
    bool coupled() const { return housetype(2) != u'N'; }
    bool mode_k() const { return housetype(5) == u'K'; }
    bool whole_rooms() const { return housetype(4) == u'Z'; }
    bool hostelbedc() const;

    s_reser_rtype1* rtypegrid() const { return rtypegrid_; }

private:
    friend class s_reser_rtype1;
    struct controls;
    // The page's tree, block by block: the stay (number, type, dates, persons and beds,
    // groups, allotment settings) left, the guest and the packages right, the grid below.
    void build();
    std::vector<std::vector<forms::page_item>> stay_block();
    std::vector<std::vector<forms::page_item>> guest_block();
    forms::page_item groups_line();
    forms::page_item allotment_line();
    void find_prompts();
    db::cursor& head() const;
    db::cursor& paths() const;
    db::cursor& house() const;
    f_hq& hq() const;
    f_freebeds& freebeds() const;
    bool noroomcheck() const;
    void pathcorrect();

    void number_step(int steps);
    void number_valid();
    void group_step(int group, int steps);
    void group_valid(int group);
    void split_changed();
    void dates_changed();
    void stay_times();
    void regcode_valid();
    void reduce_q_valid();
    void dowlock_changed(int bit, bool on);
    void alt_park();
    void alt_take_back();
    void guest_valid();
    // The control string of `code` in code list `list`, none when it is not there.
    std::optional<QString> code_control(const QString& list, const QString& code) const;
    // What a new reservation guest brings (guest_valid's steps on the guest's row in s_guest).
    void propose_type(const db::cursor& guest, const std::optional<QString>& guestcode);
    void guest_code_terms(const std::optional<QString>& guestcode);
    void customer_follows(const db::cursor& guest, bool changed, const QString& before);
    void guest_colours(const QString& guestcode);
    void guest_bill(const db::cursor& guest, bool changed);
    void blacklist_check(const db::cursor& guest);
    // A departure more than 999 nights after the arrival counts as none: back to the arrival.
    void departure_in_reach();
    void guest_rco_valid();
    void contact_button_click();
    void contact_button_right_click();
    void inclusive_valid();
    void incl_valid();
    void show_path_package();
    void fill_packages();
    void fill_contacts();
    void board_after_persons();
    // A group's beds in a "K" house on a split path leave group 1 no fewer than 0 beds;
    // false (told) when they would.
    bool group_beds_fit();
    QString package_language() const;
    bool seek_package(const QString& code, bool whole_reservation);
    bool breaks_package() const;
    void show_package_warnings(const QString& warnings);
    bool package_price(const QString& code, const xbase::date& day, xbase::decimal* price, QString* currency) const;
    // The availability request of the current path: house, stay, the path left out, the
    // head's allotment settings.
    void stay_request(f_freebeds& fb, int nights) const;
    void after_package_fit();

    stay_host* host_ = nullptr;
    std::unique_ptr<f_hq> own_hq_;
    std::unique_ptr<f_freebeds> own_freebeds_;
    std::unique_ptr<controls> c_;
    s_reser_rtype1* rtypegrid_ = nullptr;
    QString shown_regcode_;
    bool regcode_shown_ = false;
};

}  // namespace reservation
