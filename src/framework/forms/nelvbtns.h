// nelvbtns: the record button bar of a maintenance form (one instance, `Nelvbtns1`). It owns
// the editing state of the form's main table and of up to fifteen child tables (browse, edit,
// add), opens and closes the input controls, keeps the current record inside the form's
// house, and runs the record actions: add and save, edit and undo, copy, delete, the four
// moves and exit.
//
// Every action is a synchronous call with the same checks as a click (rights, own-record
// rule, lock, state); other forms and the unattended program call them and read `editmode`
// afterwards to learn whether the action took effect. A form fills in `hooks` to derive its
// child rows, give new records their key or add checks of its own.
//
// An error inside the save or a hook (update conflict, record in use, trigger refusal,
// unique key) stops the action: the database's message is shown and the bar stays in edit
// mode with every pending change.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/db/db_fwd.h"
#include "platform/db/error.h"

class QPushButton;
class bar_keys;
class house_copy;

class nelvbtns : public QWidget {
    Q_OBJECT

public:
    // Places the bar on `form` (or in `container` on it) under the name Nelvbtns1.
    explicit nelvbtns(nelvform& form, QWidget* container = nullptr);
    ~nelvbtns() override;

    nelvform& form() const { return form_; }

    // --- properties ---------------------------------------------------------------
    QString alias;                          // main table; the selected cursor at start when blank
    std::array<QString, 15> childalias;     // childalias1..15: saved and reverted with it
    // A log shown, never edited: add, edit, copy, delete and the form's own buttons are
    // hidden and their actions refused; navigation, house, print and exit stay. Set before
    // start.
    bool browse_only = false;
    // The main table's order lists the records of every house together (a log several houses
    // share): navigation keeps to the order, not to the form's house, and a house switch
    // changes only what the form reads for its house. Set before start.
    bool every_house = false;

    // --- state (the bar's actions change it; forms read it) -----------------------
    db::cursor* nworkarea() const { return nworkarea_; }  // the main table's cursor
    bool editmode() const { return editmode_; }
    bool addmode() const { return addmode_; }
    bool keymode() const { return keymode_; }             // the key inputs are open
    // The ends of the list at the record (read first where they wait: settle_ends).
    bool topfile() const;
    bool endfile() const;
    const QString& orgoldorder() const { return orgoldorder_; }
    // The key of the record as the key inputs hold it (set by setallprop).
    const QString& primarykey() const { return primarykey_; }
    // The findings of the last save that stopped, as the error list window shows them.
    const QString& last_findings() const { return last_findings_; }
    // The database error that stopped the last save (none after a save that got through to
    // the write or stopped at a check), for callers that drive the bar and report why.
    const std::optional<db::error>& last_error() const { return last_error_; }
    // The key of a new record is settled (a child grid checked it): its inputs close.
    void close_key() { keymode_ = false; }
    // The list no longer stands at an end (a search moved it; with `house_ends` also the
    // ends of the house, after a switch of house).
    void leave_ends(bool house_ends = false);
    // A run of code on a form worked on hidden (a batch of check-ins) holds the controls'
    // edit states: while held, the bar's refresh of the whole form leaves them, the key and
    // the focus input as they are (outside add mode), and they are applied once as the bar
    // shows or the hold ends, as the buttons' looks wait. Driven entry, which reads whether
    // an input is enabled, runs without it. `settle` false: a hold that ends leaves the
    // states that waited to the next refresh of the whole form or the bar's show.
    void hold_control_states(bool on, bool settle = true);
    // The add of cmdadd_click, leaving the controls' values and edit states to the caller,
    // which shows a page of the form at once (its activation refreshes every control, the
    // key and the focus input): the add's own refresh of the whole form would be done
    // again before anything reads it. The rest of the add's refresh (the buttons, the
    // hooks) runs as ever.
    void add_for_page();

    // What forms fill in. Each runs with the main table selected on the record concerned.
    struct hook_table {
        std::function<void()> uniquekeybefore;                  // add, copy: the new row filled
        std::function<void(const QString&)> addchildbefore;     // "A", "C", "E": before edit mode
        std::function<void()> childrensavepos;                  // edit: before the reload
        std::function<void()> childrenadjust;                   // edit: after it; navrefresh
        std::function<void()> uniquekey;                        // save of a new record
        std::function<void()> children;                         // save: before the commit
        std::function<void(const QString&)> afterupdaterows;    // "U" saved, "D" delete confirmed
        std::function<void()> delete_rows;                      // delete: before the mark
        std::function<void()> navrefreshadd;                    // last step of navrefresh
        std::function<void()> checkall;                         // further checks of the save
        std::function<void()> filldefault;                      // further defaults of an add
        std::function<void()> added;                            // add (not copy): in add mode
        std::function<bool()> userown;                          // further rule of an edit
        // Whether the signed-on user may act on the current record: "E" edit, "C" copy,
        // "D" delete; false refuses the action (the hook tells why).
        std::function<bool(const QString&)> allowed;
        std::function<void()> buttonrefresh;                    // after the bar's own refresh
        // The form's own question before a save or a delete (in place of the delete's
        // "msgbox01"): false leaves everything as it was (a save stays in edit mode).
        std::function<bool()> ask_save;
        std::function<bool()> ask_delete;
        // The cursors the bar saves and reverts, in save order, for a form whose set is not
        // the main table and its child aliases.
        std::function<std::vector<db::cursor*>()> saved_tables;
    } hooks;

    // The house button and the expert copy between houses.
    nelvcmdfirm* cmdFirm = nullptr;
    house_copy* copyh = nullptr;

    // The bar's buttons by name (cmdAdd, cmdEdit, cmdCopy, cmdDelete, cmdTop, cmdPrev,
    // cmdNext, cmdEnd, cmdExit, cmd1..cmd3, cmdFirm, cmdpr2, cmdpv2); nullptr for another name.
    // A button whose look waits (a form worked on hidden) takes it first: whoever asks for a
    // button reads the state the bar gave it.
    QPushButton* button(const QString& name) const;
    // The text table's display rule disables the button for the signed-on user.
    bool button_disabled(const QString& name) const;

    // --- operations ---------------------------------------------------------------
    void init();
    void initvars();
    void buttonrefresh();
    void setcaption();
    void setallprop(QWidget* container = nullptr);
    void navrefresh(bool no_child_adjust = false, bool no_detail_refresh = false);
    // The same after `position` has moved the record, inside the refresh's read transaction:
    // the move's reads and the refresh's share one state of the files and one lock of each.
    void navrefresh_after(const std::function<void()>& position, bool no_child_adjust = false, bool no_detail_refresh = false);
    void checkall();
    void filldefault();
    bool rlock();
    void revert();
    bool userown();
    bool updaterows();
    // The main table and the non-blank child tables, in save order (or the form's
    // hooks.saved_tables).
    std::vector<db::cursor*> tables() const;

signals:
    // The buttons' states and faces were set again (the end of buttonrefresh), for copies of
    // the buttons elsewhere on the form (rbuttons).
    void buttons_refreshed();

public:
    // --- actions (the buttons' clicks) -------------------------------------------
    void cmdadd_click();                    // add; save in edit mode
    void cmdedit_click(bool no_question = false);  // edit; undo in edit mode
    void cmdcopy_click();
    void cmddelete_click();
    void cmdtop_click();
    void cmdprev_click();
    void cmdnext_click();
    void cmdend_click();
    void cmdexit_click();

    // The one report of a duplicate key, also for a form that finds it before the save: the
    // "dupkey" rule's message (else the "msgdupkey" row's) in the error list, the key's
    // controls marked. Returns false.
    bool refuse_duplicate_key();

    // The house-bound navigation applies: a house-scoped form over a table with `org`.
    bool house_bound() const;
    // The main table is open read-only.
    bool read_only() const;

protected:
    // The looks that waited while the form was worked on hidden, applied once.
    void showEvent(QShowEvent* e) override;
    // The form's window comes to the front: what another window changed meanwhile (a caller
    // to paste into, a record saved elsewhere) shows in the buttons.
    void changeEvent(QEvent* e) override;

private:
    friend class house_copy;
    nelvcmdbutton* make_button(const QString& name, const QString& name2 = {});
    void read_faces();
    void fit_widths();
    void show_face(const QString& name, bool second);
    enum class move_to { first, previous, next, last };
    void move(move_to where);
    void step(db::cursor& c, move_to where);  // the pointer and the ends, without the refresh
    // Every field of the main table but the house fields, in field order.
    void for_each_record_field(const std::function<void(int, const QString&)>& f);
    void add_new(bool copy);
    void save();
    void undo(bool no_question);
    void edit();
    void enter_edit_mode(bool add);
    void leave_edit_mode();
    void refresh_after_change();
    bool of_house() const;
    bool order_begins_with_house() const;
    // Questions and notices from the bar's "FC" rows (caption in label, message in errorm,
    // button texts and default code in header); true when the first button was chosen.
    bool ask(const QString& row);
    void tell(const QString& row);
    void close_findings();
    void notify(const QString& caption, const QString& text);
    void show_error_list(const QString& text);
    void close_error_list();
    bool may_close();
    void destroy();
    bool record_of_house(db::cursor& c) const;
    void seek_house(bool last);
    void first_positioning();
    void stamp(bool created);
    // Runs a hook or a step of the bar; a database error stops the action with the box of a
    // failed commit, any other error goes to the error handler. False when it failed.
    bool guarded(const QString& method, const std::function<void()>& step);
    void report_database_error(const db::error& e, const QString& table);
    // A row of `list` (the cursor `failed`) that another writer stored since it was read:
    // asks the user; true when the save went through.
    bool changed_meanwhile(db::cursor& failed, const std::vector<db::cursor*>& list);
    void show_findings();
    void duplicate_key();  // the duplicate key's finding
    void set_enabled(const QString& name, bool on);
    // After add, copy and edit: the first open input of the page shown takes the focus,
    // unless the focus is on an input already.
    void focus_first_input();

    nelvform& form_;
    db::cursor* nworkarea_ = nullptr;
    bool editmode_ = false;
    bool addmode_ = false;
    bool keymode_ = false;
    bool topfile_ = false, endfile_ = false;
    bool orgtopfile_ = false, orgendfile_ = false;
    QString orgoldorder_ = QStringLiteral("lkey");
    QString oldalias_;
    long long oldrec_ = 0;
    QString primarykey_;
    QString work1_, work2_;
    QString last_findings_;
    std::optional<db::error> last_error_;
    std::map<QString, nelvcmdbutton*> buttons_;
    bar_keys* keys_ = nullptr;
    bool first_edit_box_ = true;
    // What the bar only shows, left waiting while its form is worked on hidden
    // (forms::set_worked_hidden): a button's enabled state and face, the first page's tab.
    struct waiting_look {
        std::optional<bool> enabled;
        int face = 0;  // 0: none waits
    };
    mutable std::map<QString, waiting_look> waiting_;  // by the button's name, in lower case
    std::optional<bool> waiting_tab_;
    bool states_held_ = false;     // hold_control_states
    bool add_for_page_ = false;    // add_for_page runs
    bool controls_left_ = false;   // its edit mode's refresh leaves the controls
    bool states_behind_ = false;   // a refresh left the controls' edit states waiting
    bool states_wait() const;      // held, on a form worked on hidden
    // The ends within the house (last, first), stepping from the record to its neighbours
    // and back; none where the order no longer shows the record.
    std::optional<std::pair<bool, bool>> walk_house_ends(db::cursor& c);
    // The ends and the four moves' buttons from them.
    void show_ends(const std::optional<std::pair<bool, bool>>& walked);
    // A navigation refresh while the controls wait left the ends (`ends_behind_`): read
    // them now for the record the pointer stands on.
    void settle_ends();
    // The pointer stands at the end after a step whose reads failed (a database another
    // desk holds): the four moves are open, so that the clerk's next move reads the records
    // and their ends again.
    void open_moves();
    bool ends_behind_ = false;
    void settle(const QString& key) const;  // the button's waiting look applied
    void settle_all();
};
