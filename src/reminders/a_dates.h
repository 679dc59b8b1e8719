// a_dates: the due-date list of the installation. The due dates whose time has come, for the
// houses the user may see, with the open amount of prepayment and credit rows; settled rows
// are closed while the list fills (engines::due_dates). Opened from the view menu, or at
// sign-on with a text argument in automatic mode: then only rows under automatic control
// are listed, and a first fill that finds none releases the form before it ever shows.
//
// Under the list the current row's closed box (manual rows only), automatic-control box and
// info text are written at once to the stored row, under the reservation's and the row's
// locks; a refused lock shows the stored value again and says why. A click on a row's
// reservation text opens the reservation the user's default way, a right-click its menu.
// The reminder dialog of a row opens by name from the form registry; while none is
// registered the remind button stays off.
#pragma once

#include <memory>
#include <vector>

#include "engines/reminders/due_dates.h"
#include "framework/forms/nelvform.h"
#include "platform/xbase/decimal.h"

class QTimer;
class nelvcheckbox;
class nelvcmdbutton;
class nelvcombobox;
class nelvgridbase;
class nelvtextbox;

namespace reminders {

class a_dates : public nelvform {
    Q_OBJECT

public:
    explicit a_dates(bool automode = false, QWidget* parent = nullptr);
    ~a_dates() override;

    // The reminder dialog opened for a row; registered by the correspondence forms.
    static const QString& reminder_form();

    bool automode = false;
    bool autoclose = false;
    bool Activated = false;
    xbase::decimal euroround;

    nelvgridbase* grid = nullptr;
    nelvcmdbutton *cmdClose = nullptr, *cmdRefresh = nullptr, *cmdRemind = nullptr, *cmdpr = nullptr, *cmdpv = nullptr;
    nelvcombobox* x_datetype = nullptr;
    nelvcheckbox *x_closed = nullptr, *x_autoctrl = nullptr;
    nelvtextbox* x_terminfo = nullptr;
    QTimer* Timer1 = nullptr;

    // Rebuilds the list (the refresh button) and stands on its first row.
    void fillgrid();
    // The rows the list holds, all types, in due order; and the one the list stands on.
    const std::vector<engines::due_dates::row>& rows() const { return rows_; }
    const engines::due_dates::row* current() const;
    // The type filter: rows whose type begins with `code` (trailing blanks aside); empty: all.
    void filter_type(const QString& code);
    // The current row's edits, as the boxes and the info text do them.
    engines::due_dates::outcome set_closed(bool on);
    engines::due_dates::outcome set_autoctrl(bool on);
    engines::due_dates::outcome set_terminfo(const QString& text);
    // Opens the current row's reservation the user's default way.
    void open_reservation();
    // Prints the list: "V" preview, "Y" printer dialog, "N" default printer.
    void user(const QString& mode);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void show_rows();
    void show_current();
    void told(engines::due_dates::outcome o);
    void remind();

    std::unique_ptr<engines::due_dates> engine_;
    std::vector<engines::due_dates::row> rows_;
    QString type_filter_;
    bool firstcall_ = true;
};

}  // namespace reminders
