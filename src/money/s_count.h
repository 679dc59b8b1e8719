// s_count: the money of one cash desk counted outside the shift form. It hosts the money
// count (count page "cash": grid and footer, the footer's own book button hidden), books the
// count as "20" on the desk's current shift, prints the count sheet (layout
// "reports\s_count") and closes; its drawer button opens the desk's drawer and books the
// opening as "40".
//
// Opened from the menu for the workstation's desk (the safe too, for users with safe rights),
// by another form with organisation, house, desk and the calling form (its i_amount and
// i_currency take the counted total when the count closes), or hidden to run its drawer
// operation alone (the cash button "*drawer": form_registry::make("s_count", {}) and a click
// on its control "cmddrawer").
#pragma once

#include <QPointer>
#include <QString>

#include "desk_api/desk_drawer.h"
#include "engines/money/desk_booking.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "money/count_host.h"

class QComboBox;

namespace money {

class s_count : public nelvform, public count_host, public desk_api::drawer_operation {
    Q_OBJECT
public:
    explicit s_count(QWidget* parent = nullptr);
    ~s_count() override;

    // Opened by `caller` for a desk of a house: the pickers are disabled, the total goes back.
    void call(const QString& org, const QString& firm, const QString& desk, nelvform* caller);

    // count_host
    nelvform& host_form() override { return *this; }
    QString formpos() const override { return formpos_; }
    QString journal() const override { return journal_; }
    QString mode() const override { return QStringLiteral(" "); }
    engines::money::desk_booking& booking() override { return booking_; }
    bool holds_desk_lock() const override { return false; }
    engines::money::desk_event::closed_desk on_closed() const override;

    // The desk counted (assigning it sets formpos and shows the desk's state).
    QString pos() const { return pos_; }
    void set_pos(const QString& desk);
    // Validates the desk and takes its counter row for the booking: true when the row is
    // locked and open (or will be re-opened by automatic opening).
    bool check();
    // cmdPrint: book, print, close; `printer_dialog` asks for the printer first.
    bool cmdprint_click(bool printer_dialog = false);
    // cmddrawer: the drawer event "40" and the drawer opened.
    bool cmddrawer_click();
    // The cash button "*drawer" of the sale form runs the drawer on a hidden count.
    bool open_drawer() override { return cmddrawer_click(); }
    // The first existing layout of the count sheet, empty when none is installed.
    QString sheet_layout() const;

    bool called = false;
    QPointer<nelvform> pasteform;
    count_page* cash = nullptr;

    QComboBox* i_org = nullptr;
    QComboBox* i_firm = nullptr;
    QComboBox* i_posd = nullptr;
    nelvdescript* d_org = nullptr;
    nelvdescript* d_firm = nullptr;
    nelvdescript* d_posd = nullptr;
    nelvdescript* posd_stat = nullptr;
    nelvcmdbutton* cmdPrint = nullptr;
    nelvcmdbutton* cmddrawer = nullptr;
    nelvcmdbutton* cmdClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void house_chosen(const QString& firm, bool by_user);
    void read_journal();
    void show_state();
    void fill_desks();
    void release_desk();
    void print_sheet(bool printer_dialog);
    void hand_back();

    engines::money::desk_booking booking_;
    QString pos_, formpos_, journal_;
    long long locked_row_ = 0;
    bool creating_ = true;
    bool shown_ = false;
};

}  // namespace money
