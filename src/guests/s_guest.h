// s_guest: the guest form. It keeps the guests of one guest-file house: page 1 the list in
// every order with type-ahead, page 2 the address page, pages 3-8 made on first use. Opened
// from the menu it is the guest file's maintenance form; opened with a guest target it is
// the picker by which another form takes a guest (paste button, double click, automatic
// paste after saving a new guest, drag of a guest number).
//
// The save adds to the record button bar: the contact persons' rules (form s_contact), the
// membership-number rule chosen by nation2, the number from the guest counter (its block
// for copies and contacts), the membership-address service and the change log; the push to
// the mirror and the cash program's record follow the commit. The deletion is refused
// while a house of the guest file uses the guest.
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <QPointer>

#include "desk_api/guest_operations.h"
#include "framework/forms/form_page.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

namespace guests {

class guest_list;
class guest_target;
class address_page;

class s_guest : public nelvform, public desk_api::guest_operations {
    Q_OBJECT
public:
    struct options {
        QString org, firm;                      // the guest-file house to show
        std::shared_ptr<guest_target> target;   // paste mode when set
    };
    explicit s_guest(options o = {}, QWidget* parent = nullptr);
    ~s_guest() override;

    // Opens the guest form as a picker for `box` of `caller`, on the guest-file house
    // org+firm, started and shown; the caller keeps it while it exists.
    static s_guest* open_picker(nelvform& caller, forms::form_control& box, const QString& org, const QString& firm);
    static s_guest* open_picker(std::shared_ptr<guest_target> target, const QString& org, const QString& firm);

    nelvpageframe* pages = nullptr;
    nelvgrid* grid = nullptr;
    nelvbtns* bar = nullptr;
    // The address page, page 2 (nullptr until it was first shown).
    address_page* page2() const { return page2_; }
    // Shows page n and returns with it made.
    void show_page(int n);
    // Shows the page of class P (address_page, card_page ...).
    template <class P>
    void show_page()
    {
        show_page(forms::page_number<P>());
    }
    // Pages 3 to 8 that were made follow the record (after page 2).
    void refresh_later_pages();
    // A step on the list or the address page reads the guest file and the configuration.
    QString step_databases() const override;

    QString guesthist = QStringLiteral("N");
    bool cardreader = false;
    QString cardreaderstring;
    int cardreaderstart = 254;
    int cardreaderstarta = 0;

    // --- picker ------------------------------------------------------------------------
    guest_target* target() const { return target_.get(); }
    bool paste_enabled() const;
    // The paste button's action; true when the guest went to the caller (the form closes).
    bool paste();
    // A new contact of `master`: number, guestma and the given codes (while editing).
    void guestma(const QString& master, const QString& guestcode, const QString& nation1, const QString& nation2);
    // The current guest's number becomes the next of its block, or blank.
    void copyguestnumber();
    // What the guest buttons of other forms start here.
    void add_guest() override;
    bool add_contact(const QString& master) override;
    void take_card(const QString& card) override;
    // Page 4's guest buttons (0 the master, 1 the contacts) keep the guest form they opened
    // here; closing or releasing this form releases them (one that is editing stays open as
    // an ordinary guest form).
    void keep_page4_form(int button, s_guest* picker);
    s_guest* page4_form(int button) const;
    // Paste mode ends: the form stays open as an ordinary guest form.
    void leave_paste_mode();

    // --- print -------------------------------------------------------------------------
    // What the guest print lists read (p_org, p_firm, p_guest, p_name, p_summary1,
    // p_summary2, p_prec), as set before each print of the button bar.
    std::vector<std::pair<QString, xbase::value>> print_variables();

    // --- card reader -------------------------------------------------------------------
    // A key of the form: true when the card reader took it.
    bool card_key(int code, Qt::KeyboardModifiers mods, const QString& text);
    void cardprocess();

    // The cursor the duplicate list walks, by sound or by match code: one of each, made at
    // the first search in that order and kept in it, so that its range's and condition's
    // statements stand from one search to the next (only their values change); nullptr
    // where the form has no lookup of the guest file.
    db::cursor* duplicate_lookup(bool sound);

    // --- house settings of the guest-file house -------------------------------------------
    QString house_field(const char* field) const;

    // The guest's edit lock.
    bool edit_locked() const;
    // Opened on an exchange directory's package database (form s_guest_c).
    bool exchange_mode() const { return form_name() == u"s_guest_c"; }

    // The pull of what other houses wrote to the mirror since the time the house's counter
    // row "my"+org+firm holds (only with g_mysql set, not on an exchange directory), saved
    // against the rows as read; false when nothing was stored (skipped or refused).
    bool pull_mirror();

    void init() override;
    void load() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build_list(forms::form_builder& build);
    void list_columns(guest_list& guests);
    void install_hooks();
    void checkall();
    QString master_refusal();
    void uniquekey();
    void children();
    void after_save(const QString& mode);
    bool deletion_allowed();
    void delete_rows();
    void buttons();
    void change_log();
    void push_mirror(QChar mode);
    void cash_record();
    void position_on_target();
    // The guest `guest` of the form's house made current (true); else the house's first.
    bool seek_guest(const QString& guest);
    void release_page4_forms();

    std::shared_ptr<guest_target> target_;
    options opts_;
    address_page* page2_ = nullptr;
    // Pages 3 to 8 as their makers made them: every step to another guest refreshes them
    // (a search of the form's widgets for them was a twentieth of the step).
    std::vector<QPointer<forms::form_page>> later_pages_;
    bool was_adding_ = false;
    bool auto_paste_ = false;
    QString drawn_;            // the number this save drew
    QString pending_delete_;   // a deletion the mirror is to hear of once stored
    std::array<QPointer<s_guest>, 2> page4_forms_;
    std::shared_ptr<db::installation> exchange_;
    QString exchange_refused_;  // why the exchange directory could not be opened
};

}  // namespace guests
