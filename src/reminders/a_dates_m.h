// a_dates_m: the due-date window of every house of every installation (the view menu opens
// it instead of a_dates when the installation's switch nelvmeta says "Y"). The rows of
// engines::all_house_dates with their invoice recipients, a subtotal row per type and
// recipient, five orders, the type filter, marks by the last reminder's date, printing and
// the batch reminder of the marked open-credit rows.
//
// A reservation action on a row of a house in another installation switches the form's
// thirteen switchable tables there and back (swap_tb_popup); configuration and work cursors
// stay the own installation's. The row's installation is found again from its house key,
// never from the folder text of the row.
#pragma once

#include <memory>
#include <vector>

#include "engines/reminders/all_house_dates.h"
#include "framework/forms/nelvform.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

class QTimer;
class nelvcheckbox;
class nelvcmdbutton;
class nelvcombobox;
class nelvgridbase;
class nelvtextbox;

namespace reminders {

class a_dates_m : public nelvform {
    Q_OBJECT

public:
    explicit a_dates_m(bool automode = false, QWidget* parent = nullptr);
    ~a_dates_m() override;

    // The reminder dialog of one row; registered by the correspondence forms.
    static const QString& reminder_form();
    // The thirteen tables a switch moves to another installation.
    static const QStringList& switchable();

    bool automode = false;
    bool autoclose = false;
    bool Activated = false;
    xbase::decimal euroround;
    xbase::datetime d2upd;   // the new due time a recorded reminder hands back

    nelvgridbase* grid = nullptr;
    nelvcmdbutton *cmdClose = nullptr, *cmdRefresh = nullptr, *cmdRemind = nullptr, *cmdpr = nullptr, *cmdpv = nullptr,
                  *cmdorder = nullptr;
    nelvcombobox* x_datetype = nullptr;
    nelvcheckbox *i_check = nullptr, *x_closed = nullptr, *x_mark = nullptr;
    nelvtextbox *x_date = nullptr, *x_terminfo = nullptr;

    void fillgrid();
    const std::vector<engines::all_house_dates::row>& rows() const { return rows_; }
    const engines::all_house_dates::row* current() const;
    void filter_type(const QString& code);
    void set_order(engines::all_house_dates::order o);
    engines::all_house_dates::order order() const { return order_; }
    // Ticks the mark of every normal row shown whose last reminder is not after `limit`, or
    // clears every mark.
    void mark(bool on);
    bool set_mark(bool on);   // the current row's mark: only while the list shows type "20"
    engines::due_dates::outcome set_closed(bool on);
    engines::due_dates::outcome set_terminfo(const QString& text);
    // The batch reminder of the marked rows, after the preview and the question (true: the
    // first button). The rows not written.
    QStringList remind_marked(bool confirmed);

    // After a reminder dialog: when it handed back a new due time (d2upd), every row of the
    // reservation shown gets today as its reminder, the new due time and the level "X".
    void reminded(const QString& org, const QString& firm, const QString& ident);
    // To (true) the installation of the row, or back to the own one; true when it succeeded.
    // Either way the switched due-date, closing and automatic tables then hold only the
    // rows of the row's house.
    bool swap_tb_popup(const engines::all_house_dates::row& r, bool to);
    // Closes the switchable tables (all but s_guest when it stays); true when all were open.
    bool use_in_tb(bool guest_stays);
    // The installation the switchable tables come from (the own one between switches).
    QString tables_root() const;
    void open_reservation(bool menu);
    void user(const QString& mode);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void show_rows();
    void show_current();
    void remind();
    void restrict_to_house(const QString& house);
    engines::all_house_dates::row* current_row();

    std::unique_ptr<engines::all_house_dates> list_;
    std::vector<engines::all_house_dates::row> rows_;
    std::vector<bool> marks_;
    QString type_filter_;
    engines::all_house_dates::order order_ = engines::all_house_dates::order::termdate;
    bool firstcall_ = true;
    QString root_;   // where the switchable tables are open
};

}  // namespace reminders
