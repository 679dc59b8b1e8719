// a_dates: the due-date list, of one installation or of every house of every installation
// (the house scope). The due dates whose time has come, with the open amount of prepayment
// and credit rows; settled rows are closed while the list fills.
//
// The installation's list (engines::reminders::due_dates) covers the houses the user may see. Opened from
// the view menu, or at sign-on with a text argument in automatic mode: then only rows under
// automatic control are listed, and a first fill that finds none releases the form before it
// ever shows. Under the list the current row's closed box (manual rows only), automatic-
// control box and info text are written at once to the stored row, under the reservation's
// and the row's locks; a refused lock shows the stored value again and says why.
//
// The list of every house (a_dates_m; the view menu opens it instead when the installation's
// switch nelvmeta says "Y") shows the rows of engines::reminders::all_house_dates with their invoice
// recipients, a subtotal row per type and recipient, five orders, marks by the last
// reminder's date in place of the automatic-control box, and the batch reminder of the marked
// open-credit rows. A reservation action on a row of a house in another installation switches
// the form's thirteen switchable tables there and back (swap_tb_popup); configuration and
// work cursors stay the own installation's. The row's installation is found again from its
// house key, never from the folder text of the row.
//
// A click on a row's reservation text opens the reservation the user's default way, a
// right-click its menu. The reminder dialog of a row opens by name from the form registry;
// while none is registered the remind button stays off (but for a batch).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engines/reminders/all_house_dates.h"
#include "engines/reminders/due_dates.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

class QTimer;

namespace reminders {

class a_dates : public nelvform {
    Q_OBJECT

public:
    enum class house_scope { installation, every_house };
    using row = engines::reminders::all_house_dates::row;   // the installation's rows leave the house fields blank

    explicit a_dates(bool automode = false, QWidget* parent = nullptr);
    ~a_dates() override;

    // The reminder dialog opened for a row of the scope; registered by the correspondence forms.
    static const QString& reminder_form(house_scope scope = house_scope::installation);
    // The thirteen tables a switch of the every-house list moves to another installation.
    static const QStringList& switchable();

    house_scope scope() const { return scope_; }

    bool automode = false;
    bool autoclose = false;
    bool Activated = false;
    xbase::decimal euroround;
    xbase::datetime d2upd;   // the new due time a recorded reminder hands back (every house)

    nelvgridbase* grid = nullptr;
    nelvcmdbutton *cmdClose = nullptr, *cmdRefresh = nullptr, *cmdRemind = nullptr, *cmdpr = nullptr, *cmdpv = nullptr,
                  *cmdorder = nullptr;
    nelvcombobox* x_datetype = nullptr;
    // x_autoctrl in the installation's list, x_mark in that of every house (one place)
    nelvcheckbox *x_closed = nullptr, *x_autoctrl = nullptr, *x_mark = nullptr, *i_check = nullptr;
    nelvtextbox *x_date = nullptr, *x_terminfo = nullptr;
    QTimer* Timer1 = nullptr;

    // Rebuilds the list (the refresh button) and stands on its first row.
    void fillgrid();
    // The rows the list holds, in due order (subtotal rows after them); and the one it stands on.
    const std::vector<row>& rows() const { return rows_; }
    const row* current() const;
    // The type filter: rows whose type begins with `code` (trailing blanks aside); empty: all.
    void filter_type(const QString& code);
    // The current row's edits, as the boxes and the info text do them.
    engines::reminders::due_dates::write_result set_closed(bool on);
    engines::reminders::due_dates::write_result set_autoctrl(bool on);   // the installation's list
    engines::reminders::due_dates::write_result set_terminfo(const QString& text);
    // Opens the current row's reservation the user's default way, or its menu at `where`.
    void open_reservation(bool menu = false, const QPoint& where = QPoint());
    // Prints the list: "V" preview, "Y" printer dialog, "N" default printer.
    void user(const QString& mode);

    // The list of every house:
    void set_order(engines::reminders::all_house_dates::order o);
    engines::reminders::all_house_dates::order order() const { return order_; }
    // Ticks the mark of every normal row shown whose last reminder is not after the date box,
    // or clears every mark.
    void mark(bool on);
    bool set_mark(bool on);   // the current row's mark: only while the list shows type "20"
    // The batch reminder of the marked rows, after the preview and the question (true: the
    // first button). The rows not written.
    QStringList remind_marked(bool confirmed);
    // After a reminder dialog: when it handed back a new due time (d2upd), every row of the
    // reservation shown gets today as its reminder, the new due time and the level "X".
    void reminded(const QString& org, const QString& firm, const QString& ident);
    // To (true) the installation of the row, or back to the own one; true when it succeeded.
    // Either way the switched due-date, closing and automatic tables then hold only the
    // rows of the row's house.
    bool swap_tb_popup(const row& r, bool to);
    // Closes the switchable tables (all but s_guest when it stays); true when all were open.
    bool use_in_tb(bool guest_stays);
    // The installation the switchable tables come from (the own one between switches).
    QString tables_root() const;

protected:
    a_dates(house_scope scope, bool automode, QWidget* parent);
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool every_house() const { return scope_ == house_scope::every_house; }
    void open_tables();
    void build_page();
    void connect_controls();
    void connect_grid();
    void starting();
    std::vector<xbase::value> shown_values(const row& r, size_t i, std::map<QString, QString>& houses);
    void show_rows();
    void show_rows_keeping_place();
    void show_current();
    void told(const engines::reminders::due_dates::write_result& o);
    // The current row, for a write; nullptr (and the boxes shown again) when none may be written.
    row* writable_row();
    void remind();
    void remind_in_installation(const row& r);
    void remind_in_house(const row& r);
    void restrict_to_house(const QString& house);

    house_scope scope_;
    std::unique_ptr<engines::reminders::due_dates> engine_;         // the installation's
    std::unique_ptr<engines::reminders::all_house_dates> list_;     // every house's
    std::vector<row> rows_;
    std::vector<bool> marks_;
    QString type_filter_;
    engines::reminders::all_house_dates::order order_ = engines::reminders::all_house_dates::order::termdate;
    bool firstcall_ = true;
    QString root_;   // where the switchable tables are open
};

}  // namespace reminders
