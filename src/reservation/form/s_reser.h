// s_reser: the reservation form. One reservation of the form's house at a time: page 1 the
// list of the house's reservations with its selections, pages 2 to 13 the reservation (stay,
// customer, board, terms, text, rooms, conference rooms, paths, articles, billing,
// activities, programme), each made the first time it is entered; the search bar above the
// pages; the record button bar below them, whose save writes the head and its fifteen child
// tables in one transaction.
//
// Other windows and the unattended program drive an instance, shown or never shown, through
// desk_api::reser_operations, the bar and the controls of its pages (prepare, set, confirm), so
// that a driven change is derived and saved as a typed one. `noroomcheck` marks such a drive:
// no display refresh and no interactive check of the form, never a capacity test of the
// session's save.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include <QColor>
#include <QPointer>
#include <QString>

#include "desk_api/reser_operations.h"
#include "engines/reservation/reser_validation.h"
#include "engines/reservation/reservation_fwd.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"
#include "reservation/form/quick_entry.h"
#include "reservation/form/stay_page.h"

class QPushButton;
class f_freebeds;
class rbuttons;
namespace engines::common {
class reservation_context;
}

namespace engines::reservation {
class reser_save;
class reser_validation;
}

namespace reservation {

class reser_copy;
class reser_propagate;
class rooms_page;
class s_reser;

class s_reser : public nelvform, public desk_api::reser_operations, public stay_host {
    Q_OBJECT

public:
    // Opens the form's tables and builds the list, the search bar and the page frame; start()
    // then runs the start-up. `args`: optional org and firm (text) of the house to work on.
    explicit s_reser(QWidget* parent = nullptr);
    ~s_reser() override;
    // Made and started as the registry makes it: hidden, on the house org + firm when given.
    static s_reser* make(std::span<const xbase::value> args);

    // The content of a page once the page is entered, installed by the page's class name
    // as configuration knows it ("s_reser2" to "s_reser13", the page frame's pages 2 to 13):
    // puts the page (a forms::form_page named "page") on the page frame's page `host`.
    // Pages without one get an empty container until their content exists.
    using page_content = std::function<void(s_reser& form, QWidget* host)>;
    static void set_page_content(const QString& page_class, page_content make);
    // The page frame's number of the page of class `page_class` (0 for no page of the form).
    static int page_number(const QString& page_class);
    // The rooms page's findings for the save checks (page 7 made: fresh fill of its grid).
    using room_check = std::function<engines::reservation::reser_validation::host::room_findings(s_reser& form)>;
    static void set_room_check(room_check check);
    // What the rooms page does for the moves and jumps other windows drive (its grid's
    // move_room and jump_to_room); unset, nothing is moved or found.
    struct room_moves {
        std::function<bool(s_reser& form, const QString& room)> jump_to_room;
        std::function<desk_api::move_outcome(s_reser& form, const desk_api::move_request& request)> move_room;
        // The page's room recalculation of every path from the current one (the rooms page
        // active and refreshed); false without the page.
        std::function<bool(s_reser& form, const std::function<void(const QString&)>& progress)> recalculate_rooms;
    };
    static void set_room_moves(room_moves moves);
    // The activities page's first overbooked day of the stay's first 14 days (empty: none, or
    // the page not made), for the save's checks "overbook4" and "overbook5".
    using activity_check = std::function<xbase::date(s_reser& form)>;
    static void set_activity_check(activity_check check);
    xbase::date activity_overbooked();
    // The article page's new row of an article (a scanned one, a cash button's): billed once
    // on the arrival day (today once the stay began), `times` its multiplier.
    using article_entry = std::function<bool(s_reser& form, const QString& article, const xbase::decimal& times)>;
    static void set_article_entry(article_entry entry);
    bool add_article_row(const QString& article, const xbase::decimal& times);

    // --- desk_api::reser_operations ---------------------------------------------------
    nelvform* reser_form() override { return this; }
    nelvpageframe* reser_pages() override { return pages_; }
    bool reser_editmode() const override;
    void recno(int record) override;
    int ident(const QString& ident) override;
    void path(int position) override;
    void setmode(int mode) override;
    int mode() const override { return mode_; }
    void switch_house(const QString& orgfirm) override;
    void checkin(int record, int position, const QString& room, const QString& state) override;
    void hold_controls(bool on) override;
    // The save of a form worked on hidden (the quick reservation's, whose next use of the
    // form begins with an add that opens every input again): the controls show the saved
    // record, but their browse states after the save wait for the bar's show or the next
    // refresh of the whole form, which apply them once.
    void save_hidden();
    void split(int record, int position, int nights) override;
    void merge(int record, int position, int other, int nights) override;
    void jumpopenbill() override;
    bool show_page(const QString& page_class) override;
    using desk_api::reser_operations::show_page;  // show_page<P>()
    bool extend_stay(int nights) override;
    bool enter_stay(const desk_api::stay_entry& entry) override;
    bool reapply_package() override;
    bool jump_to_room(const QString& room) override;
    desk_api::move_outcome move_room(const desk_api::move_request& request) override;
    bool recalculate_rooms(const std::function<void(const QString& line)>& progress) override;

    // --- stay_host ---------------------------------------------------------------------
    f_hq& hq() override;
    f_freebeds& freebeds() override;
    bool noroomcheck() const override { return noroomcheck_; }
    // Callers set it before they drive the form and clear it on every path afterwards.
    void set_noroomcheck(bool on) override { noroomcheck_ = on; }
    void pathcorrect() override;
    void blacklist_search(const QString& key) override;
    // The blacklist check of an edit start on a reservation the unattended program wrote.
    void imported_blacklist_check();

    // The save's derivation and checks (nullptr never: made with the form).
    engines::reservation::reser_save& save() const { return *save_; }
    // What a stored change tells the pick-up log, the mirror and the cash program.
    reser_propagate& propagation() const { return *propagate_; }
    // The expert copy and the copy between houses (cmdexpert, cmdcopyh, cmdpasteh).
    reser_copy& copies() const { return *copy_; }

    // --- further operations of callers ---------------------------------------------
    engines::reservation::reser_validation::host::room_findings room_findings();
    bool getopenbills();
    bool jumpbill(int jnumber) override;
    void quickfill(const QString& boardtype, const xbase::value& boardstart, const QString& pathinfo,
                   const QString& memo);
    void set_guest_rtype(const QString& rtype, int number);
    // The quick reservation's row entered on the new reservation, page by page, each box as
    // a clerk types it (s_reser_quick.cpp). The rooms page is made and its flags set without
    // showing it (nullptr when the form has none); the billing page's entry is false when the
    // form has no billing content to fill.
    void enter_quick_stay(const quick_entry& e);
    void enter_quick_customer(const quick_entry& e);
    rooms_page* enter_quick_room_flags(const quick_entry& e);
    bool enter_quick_billing(const quick_entry& e);
    void show_quick_page(int page);  // the stay, customer or rooms page, for its entry
    void recoverrecordinfo() override;
    void barprocess();

    // --- what the guest-ledger cut-off drives (desk_api::reser_operations) ---------------
    std::vector<int> open_bills() override;
    void refresh_bill() override;
    QString ledger_split(const xbase::date& cutoff, const QString& article) override;

    // --- the shell of the form -------------------------------------------------------
    void create_worktables(bool force);
    QString gridchild_descript(const QString& field, const QString& code);
    void releaseforms();
    // The form's navigation refresh: the reservation guest, the bar's own, the text tab.
    void navrefresh(bool no_child_adjust = false, bool no_detail_refresh = false);
    void refresh_form() override;
    void init() override;

    // --- list page and search bar ------------------------------------------------------
    void apply_selection(int option);  // the option group's confirmation
    // Keeps each list order to the form's house and, in a selection, to its code.
    void scope_list();
    void pos_sort_user();              // the input set up for the order code shown
    void pos_sort_chosen();            // a changed order code applied
    void pos_search();                 // Enter in the search input
    // The search for a guest dropped or taken over into the input (codes "50" and "60").
    void guest_to_search(const QString& guest);
    void pos_sort_focus(const QString& code);  // the code shown when the choice takes the focus
    void pos_sort_enabled();                   // the choice's enabled state (display refresh)
    void header_click(int column);             // a click on the header of list column (0-based)
    void list_shown();                         // the list's rows, read on the first showing
    int options_value() const;                 // the option group's value, 1 when none
    // org + firm of the guest file the form's house uses.
    QString guest_file_house() const;
    void guest_button();                       // f_button_g's click

    // --- properties (the names callers use) --------------------------------------------
    bool is_expert = false;
    bool voidactive = false;
    QString ccaption, hcaption;
    QString transact;
    long long rec_jhead = 0;
    QString formpos, jbuilder, popupinvoice, scannerpresent;
    int barcode = 254;
    int barcodea = 0;
    bool bar = false;
    QString barstring;
    int bartabp = 0;
    QString barbill;
    QString regnew, regcodeold;
    std::vector<std::pair<QString, QString>> regtype_array;  // (code, description)
    std::vector<int> openbills;
    xbase::value date;  // the last date searched

    nelvbtns* btns = nullptr;         // Nelvbtns1
    nelvcmdbutton* cmdcards = nullptr;  // the reservation's key cards, in the bar
    nelvcmdbutton* cmdscan = nullptr;   // the traveller scan, in the bar
    nelvpageframe* pages_ = nullptr;  // Nelvpageframe1
    nelvgrid* grid = nullptr;         // NelvGrid1
    nelvoptiongroup* options = nullptr;  // Nelvoptiongroup1
    nelvprompt* pos_sort = nullptr;
    nelvcombobox* f_pos_sort = nullptr;
    nelvdescript* d_pos_sort = nullptr;
    nelvprompt* pos_input = nullptr;
    nelvtextbox* f_pos_input = nullptr;
    QPushButton* f_button_g = nullptr;
    rbuttons* reduced = nullptr;      // rbuttons1, the buttons of single-page mode

    // The guest form a button opened (its prop1), while it exists.
    QPointer<nelvform> guest_form;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // Runs `step` on the reservation's bill heads (the billing page made for them when it was
    // not) with the key fields of its bills (house and identity), the reservation selected
    // again after it; false (nothing run) without heads or a reservation.
    bool on_reservation_bills(const std::function<void(db::cursor& heads, const std::vector<xbase::value>& key)>& step);
    void open_tables();
    void build_list(QWidget* page);
    void build_search_bar(QWidget* host);
    void install_hooks();
    void wire_record_buttons();
    void make_page(int page, QWidget* host);
    void enter_page(int page);
    void leave_page(int page);
    void start_settings();
    void fit_page_count();
    bool keep_instead_of_close();
    bool change_guard(int record, int position, bool drives);
    void reposition(int record, int position);
    bool key_capture(QKeyEvent* e);
    void delete_children();
    void billing_page();
    bool nights_by(int change);  // the stay page's i_nights raised (lowered) as typed
    QString new_ident();
    // The forms the bar's key-card and scan buttons open for the current reservation:
    // "s_card" while the workstation uses key cards; else "m_part" or "m_scandoc" for a
    // configured scanner; empty when none applies or it is not there. `cards` is the
    // workstation's key-card mode (f_card::cards_enabled), asked once for both buttons.
    QString card_target(const QString& cards);
    QString scan_target(const QString& cards);
    // cmd1 to cmd3, cmdCopy, cmdcards and cmdscan by the user's rights and what they open.
    void refresh_form_buttons();
    // What the bar's navigation shows beside the controls: the text page's tab, the list's
    // search order, the form buttons. In a run of check-ins on a hidden form they wait with
    // the controls (looks_wait says so and marks them behind).
    void refresh_looks();
    bool looks_wait();
    void set_house_caption();
    db::cursor& c(const QString& alias) const;
    db::cursor* open_if_known(const QString& table, const QString& alias, const QString& order);

    bool noroomcheck_ = false;
    // A check-in's edit on a form worked on hidden leaves its refresh to the save's, which
    // follows before anything reads a control: refresh_form() waits while a
    // `waiting_refresh` lives, and `controls_behind_` says that one waited and none has run
    // since (catch_up_controls runs it then). In a run of check-ins (hold_controls) the
    // save's refresh waits too, for the run's end.
    class waiting_refresh {
    public:
        waiting_refresh(s_reser& form, bool on) : form_(form) { form_.refresh_waits_ = on; }
        ~waiting_refresh() { form_.refresh_waits_ = false; }
        waiting_refresh(const waiting_refresh&) = delete;
        waiting_refresh& operator=(const waiting_refresh&) = delete;

    private:
        s_reser& form_;
    };
    void catch_up_controls();
    bool refresh_waits_ = false;
    bool controls_behind_ = false;
    bool controls_held_ = false;   // hold_controls: a browse refresh waits while hidden
    bool looks_behind_ = false;
    bool looks_held_ = false;      // a move's: the looks wait while hidden, as its controls
    QString blacklist_key_;  // the guest key the blacklist was searched for last
    std::unique_ptr<engines::common::reservation_context> ctx_;
    std::unique_ptr<f_hq> hq_;
    std::unique_ptr<f_freebeds> freebeds_;
    std::unique_ptr<engines::reservation::reser_save> save_;
    std::unique_ptr<engines::reservation::reser_validation> check_;
    std::unique_ptr<reser_propagate> propagate_;
    std::unique_ptr<reser_copy> copy_;
    int mode_ = 0;
    int page_before_ = 1;
    QString shown_code_;   // f_pos_sort's code when it took the focus
    QString list_scope_;   // house and selection code the list orders keep to
    bool started_ = false;
};

}  // namespace reservation
