// nelvform: the base of every form and dialog. It gives the form its own data session (the
// form's work areas, record pointers and pending changes), the configuration-access object
// `nelv1`, the house the form works on (corg/cfirm), its caption and size from the text
// table, its cascaded place in the main window, the record-navigation keys of maintenance
// forms and the switch of all its tables to another installation (swap_db).
//
// A form states its tables (open_table) and builds its controls in its constructor; whoever
// opens it then calls start(), which runs the start-up in its order: environment, house and
// placement (load), the button bar's and grids' own start, caption and size (init).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <QPointer>
#include <QString>
#include <QTabWidget>
#include <QWidget>

#include "framework/forms/dialog_keys.h"
#include "framework/forms/forms_fwd.h"
#include "framework/nelv.h"
#include "platform/db/db_fwd.h"

class QMdiArea;

namespace db {
enum class buffering;
}  // namespace db

// A grid the form re-points when it switches databases (nelvgrid, nelvgridbase).
class form_grid {
public:
    virtual ~form_grid() = default;
    virtual void release_source() = 0;   // let go of the cursor before the tables close
    virtual void restore_source() = 0;   // take it again (and fill itself) after they reopen
    virtual void refresh_grid() = 0;     // show the current record and the rows again
};

class nelvform : public QWidget {
    Q_OBJECT

    // Before nelv1, which works in it. A dialog in its opener's data session owns none.
    std::unique_ptr<db::session> session_;
    db::session* s_;

public:
    // The installation every form opens its session on (set once by the program).
    static void set_installation(std::shared_ptr<const db::installation> inst);
    static std::shared_ptr<const db::installation> installation();
    // The main window's MDI area; forms shown while none is set are top-level windows.
    static void set_mdi_area(QMdiArea* area);
    static QMdiArea* mdi_area();

    explicit nelvform(const QString& name, QWidget* parent = nullptr);
    nelvform(const QString& name, std::shared_ptr<const db::installation> inst, QWidget* parent = nullptr);
    // A dialog that works in `opener`'s data session: its tables, buffers, locks, current
    // records and work cursors, so that what it changes is part of the opener's pending edit.
    // It takes the opener's house, never moves the opener's house row, and is destroyed
    // before the opener's session closes.
    nelvform(const QString& name, nelvform& opener, QWidget* parent = nullptr);
    ~nelvform() override;

    db::session& session() const { return *s_; }
    // The form whose data session this one works in; nullptr for a form with its own.
    nelvform* opener() const { return opener_; }
    nelv nelv1;

    // Opens a table of the form's data environment (the first one opened is the form's
    // initially selected table, the button bar's main table).
    db::cursor& open_table(const QString& table, const QString& alias = {}, const QString& order = {});
    db::cursor& open_table(const QString& table, const QString& alias, const QString& order, db::buffering b);
    // A table of the data environment as open_data_environment opens it (alias empty: the
    // table's name; order empty: none).
    struct environment_table {
        QString table;
        QString alias;
        QString order;
        db::buffering buffering;
    };
    // Opens the tables in their order under the form's own data-environment handler
    // (forms::data_environment_error): a table the layer passes over stays unopened, any
    // other error is told and ends the opening (forms::action_ended leaves the constructor).
    void open_data_environment(std::span<const environment_table> tables);
    db::cursor* cursor(const QString& alias) const;
    db::cursor* selected() const;

    // Runs load, the members' start and init. Call once, after the constructor.
    void start();
    // Shows the form in the main window's MDI area (or alone); a modal form as a dialog.
    void show_form();
    // The same in `area` (nullptr: alone).
    void show_form(QMdiArea* area);
    // Shown again in front: its window restored from minimised and made the active one.
    void bring_to_front();
    // The window as large as its page needs (no larger than the area or screen that holds
    // it) and wholly inside that area: at its showing and at every change of page.
    void fit_window();

    // --- properties ---------------------------------------------------------------
    bool lorgfirm = true;          // house-scoped form
    QString corg, cfirm;           // the form's house
    framework::house_key form_house() const { return {corg, cfirm}; }
    bool cmdexpert = true;
    bool modal = false;
    // Opens at its designed size (the text row's, zoomed) in the middle of the main window,
    // the same each time, wherever other forms stand.
    bool centred = false;
    // Read by the record button bar.
    QString KeyCheck;              // alias searched for duplicate keys, blank = none
    bool lstartatend = false;      // open on the last record
    bool pastemode = false;        // opened by another form to pick a value

    // --- state ---------------------------------------------------------------------
    bool lorgfirminit() const { return lorgfirminit_; }    // the house table is not yet placed on the house
    void house_table_placed() { lorgfirminit_ = false; }
    bool lorgfirmrefresh() const { return lorgfirmrefresh_; }  // a house change is being shown
    bool initialize() const { return initialize_; }        // the first init has run
    // The tables lie in the program's own installation (not in another house's folder).
    bool localdb() const { return localdb_; }
    // The input that takes the cursor in add mode (the bar finds it among the inputs).
    QWidget* focusobject() const { return focusobject_; }
    bool focuscontrol() const { return focuscontrol_; }
    void set_focusobject(QWidget* w)
    {
        focusobject_ = w;
        focuscontrol_ = w != nullptr;
    }
    void clear_focuscontrol() { focuscontrol_ = false; }

    const std::vector<form_grid*>& grids() const { return grids_; }
    // The grids that refresh_form left while their page of the page frame was not the
    // current one are refreshed once their page is current (the page's activation does it
    // for a shown form; the page frame calls this for a hidden one).
    void refresh_waiting_grids();
    // One grid of the form refreshed as refresh_form refreshes it: a grid on a page that is
    // not the current one, or of a form worked on hidden, waits for its page or the show.
    void refresh_grid(form_grid& g);
    void attach_grid(form_grid* g);
    void detach_grid(form_grid* g);

    // --- operations ---------------------------------------------------------------
    virtual void load();
    virtual void init();
    // Refresh: caption and size again during a house change, then every control re-reads
    // its field and the grids their rows.
    virtual void refresh_form();
    // The controls under `under` (a page) alone re-read their fields and show their marks, as
    // refresh_form refreshes every control of the form.
    void refresh_controls(QWidget* under);
    // The databases the bar's step to another record and the refresh after it read, where
    // the form knows them (a comma list, as db::read_transaction takes it): the step locks
    // those files alone. Empty (the default): every file. Not asked while the house table
    // is placed, a house change is shown or a record is edited.
    virtual QString step_databases() const { return {}; }
    // Record-navigation keys of the list page; true when the key was consumed.
    bool keypress(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // The page keys, wherever the focus is in the form: Ctrl+PgDown the next page (`step`
    // 1), Ctrl+PgUp the one before (-1), round the ends. The page frame's enabled pages; a
    // form whose pages step otherwise says how.
    virtual void step_page(int step);
    // The guest-file house of the form's house (a form bound to no house may answer its own).
    virtual QString cfirmc() const;
    virtual QString corgc() const;
    framework::house_key guest_house_key() const { return {corgc(), cfirmc()}; }
    // Moves every table of the data environment below `folder` (an installation folder);
    // work cursors and, with a separately shared guest file, the guest tables stay.
    void swap_db(const QString& folder);
    // Moves the tables to the folder of house org+firm when it has an installation of its
    // own, back to the program's own installation when it has none.
    void work_in_house_folder(const QString& orgfirm);
    // Shows a change of house: `show` runs with lorgfirmrefresh() true.
    void show_house_change(const std::function<void()>& show);
    // Positions s_firm (when open) on the form's house.
    void position_house_row();
    QString house_description() const;  // s_firm.descript of the house row, trimmed

    // Members that start with the form (the button bar, grids) register here; they run
    // after load, before init.
    void on_start(std::function<void()> f);
    // Members that take part in closing: `may_close` may refuse (false keeps the form
    // open), `closing` runs once closing is decided.
    void on_close(std::function<bool()> may_close, std::function<void()> closing);
    bool close_allowed();

    // --- members found by name --------------------------------------------------
    QWidget* bar_widget() const;     // the record button bar Nelvbtns1, nullptr when none
    QTabWidget* pageframe() const;   // Nelvpageframe1, nullptr when none
    int active_page() const;         // 1-based; 0 without page frame
    void set_active_page(int page);
    int page_count() const;

    // The form's name ("s_room"), as the text table keys it.
    QString form_name() const { return objectName(); }
    // The caption as the form shows it.
    QString caption() const { return windowTitle(); }
    // The designed size (before the text table and zoom).
    void set_designed_size(int width, int height);
    // A dialog or window of buttons: Escape and Enter that its controls leave go through
    // forms::take_dialog_key with these keys. Stated once its buttons exist; a form that
    // states none leaves both keys to its controls and bar.
    void set_dialog_keys(forms::dialog_keys keys = {}) { dialog_keys_ = std::move(keys); }

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void apply_caption_house();
    QString house_row_text(const QString& field) const;
    void emit_started();
    bool house_table_open() const;
    bool house_caption_applies() const;
    QWidget* placement_host() const;

    bool on_other_page(const form_grid* g, const QTabWidget* frame) const;

    std::vector<form_grid*> grids_;
    std::vector<form_grid*> waiting_grids_;  // refreshes left until their page is current
    // The bar and the page frame as last found (every refresh asks for them).
    mutable QPointer<QWidget> bar_;
    mutable QPointer<QTabWidget> frame_;
    QPointer<nelvform> opener_;
    std::vector<QPointer<nelvform>> borrowers_;  // dialogs working in this form's session
    QSize designed_;
    bool started_ = false;
    bool frame_closing_ = false;
    bool lorgfirminit_ = true;
    bool lorgfirmrefresh_ = true;
    bool initialize_ = false;
    bool localdb_ = true;
    bool focuscontrol_ = false;
    QPointer<QWidget> focusobject_;
    const QEvent* last_key_ = nullptr;
    std::optional<forms::dialog_keys> dialog_keys_;
    std::vector<std::function<void()>> start_hooks_;
    std::vector<std::function<bool()>> close_checks_;
    std::vector<std::function<void()>> close_hooks_;
};
