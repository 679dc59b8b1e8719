// s_gledger: the guest-ledger cut-off of a house, in two steps started by their buttons.
//
//   update    every reservation with nights after the stored cut-off date up to the new one
//             is saved again on a hidden reservation form, keeping its last writer and
//             change time, so that what its save derives (its open bills) is current;
//   cut-off   the open bills of the same reservations are split on the billing page: their
//             lines up to the new date go into a bill of their own, balanced per day by the
//             guest-ledger article and issued at once; then, after a question, the new date
//             is stored in the counter row "gledger".
//
// The form holds the counter row's lock from its opening to its release and opens only when
// it gets it. A step that ends on a message leaves the buttons as they were: it can be run
// again, and what it did before the stop stays (a bill split before finds nothing more up
// to the date). The period's reservations come from engines::money::ledger_cutoff.
#pragma once

#include <functional>
#include <vector>

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/xbase/date.h"

class QComboBox;
class QLabel;

namespace desk_api {
class reser_operations;
}

namespace money {

class s_gledger : public nelvform {
    Q_OBJECT

public:
    explicit s_gledger(QWidget* parent = nullptr);
    ~s_gledger() override;

    QComboBox *i_org = nullptr, *i_firm = nullptr;
    QLabel *d_org = nullptr, *d_firm = nullptr;
    nelvtextbox *i_cutoffold = nullptr, *i_cutoffnew = nullptr;
    nelvtextbox *i_cutoffupd = nullptr, *i_cutoffex = nullptr;
    QLabel *cutoffupdimg = nullptr, *cutoffeximg = nullptr;
    nelvcmdbutton *cmdcutupd = nullptr, *cmdcutex = nullptr;
    nelvcombobox* i_jreportg = nullptr;
    nelvcmdbutton *cmdPrint = nullptr, *cmdPreview = nullptr, *cmdClose = nullptr;

    // --- state ---------------------------------------------------------------------
    long long lockrecno = 0;          // the locked counter row of the house, 0 before the lock
    int tally = 0;                    // reservations selected for the period
    bool allowwithoutupdate = false;  // the cut-off step may run without the update step
    QString reportname, reporttype;   // the chosen report's layout name and kind
    // The form got its house's counter row (it opens only then).
    bool opened() const { return lockrecno != 0; }
    // The identities selected for the period (w_reser_d).
    const std::vector<QString>& selected() const { return selected_; }

    void load() override;
    void init() override;

    // The steps as their buttons run them; false when the step ended on a message.
    bool cmdcutupd_click();
    bool cmdcutex_click();
    // A report code chosen (code list "jreportg"); an unknown code clears the choice.
    void choose_report(const QString& code);
    // The layouts of the chosen report that exist (absolute paths, in output order).
    QStringList report_layouts() const;
    // The chosen report in an output mode of forms::report_output; false when nothing ran.
    bool print(const QString& mode);

    // A house chosen in the pickers: the new date back to its default, the house's row
    // read and locked (the row locked before stays held until the release).
    void house_changed(const QString& firm);
    void organisation_changed(const QString& org);

    // Tests: called after each reservation a step handled ("update", "cutoff") with the
    // count so far.
    using step_hook = std::function<void(const QString& step, int done)>;
    static void set_step_hook(step_hook hook);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void start_houses();
    bool open_row();                 // opening steps 2 and 3 for the form's house
    bool date_refused();             // the new date against the rule "cutoffnew"
    void select_period();
    desk_api::reser_operations* hidden_form();
    bool position(desk_api::reser_operations& ops, const QString& ident);
    // The hidden reservation form in edit mode on its reservation (msgbox80 names it when not).
    bool begin_edit(desk_api::reser_operations& ops, nelvbtns* bar);
    // Its save without the room check (msgbox81 names it when it stays in edit mode).
    bool save_edit(desk_api::reser_operations& ops, nelvbtns& bar);
    // `one` on each selected reservation the hidden form could stand on, the progress in `box`
    // and the step hook after each; false when `one` stopped the walk.
    bool walk_selected(desk_api::reser_operations& ops, nelvtextbox& box, const QString& step,
                       const std::function<bool(nelvbtns* bar)>& one);
    void tell(const QString& row, const QString& detail = {});
    void enable_steps(bool update, bool cutoff);
    xbase::date new_date() const;
    xbase::date old_date() const;

    forms::form_builder build_{*this, nullptr, QString()};
    std::vector<QString> selected_;
    bool updated_ = false;
    bool done_ = false;
    std::vector<long long> held_;    // every counter row locked, let go at the release
};

}  // namespace money
