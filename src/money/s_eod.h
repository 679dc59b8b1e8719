// s_eod: the shift form of the workstation's cash desk. On a closed desk its main button
// opens a new shift (the signature device's and the card terminal's checks, the start of
// shift "30") and starts the opening count; on an open desk it starts the closing count.
// A count opens the drawer once it holds the desk, without a receipt of its own. A count walks the pages money count (2), goods
// count (3) and stock sale (4), made by name through the count-page contract, to the
// balance (5), where the difference is booked: "24" right after an opening, "25" at the end
// of the shift, which closes the desk with its Z number, closes the terminal's day, sends
// the Italian or Polish Z report, prints the shift report and opens the desk day report.
//
// The pages carry no tabs; only the buttons change them. While counting, the desk row is
// locked by the form's counter cursor, the same one the booking step uses, so the step
// keeps that lock and no other workstation books on the desk between balance and booking.
#pragma once

#include <memory>

#include <QString>

#include "engines/money/shift_balance.h"
#include "engines/reservation/reservation_fwd.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "money/count_host.h"
#include "platform/report/render_request.h"
#include "platform/xbase/date.h"

class d_pos;
class QLabel;

namespace engines::money {
class desk_booking;
class fiscal_de_signer;
}

namespace money {

class s_eod : public nelvform, public count_host {
    Q_OBJECT

public:
    explicit s_eod(QWidget* parent = nullptr);
    ~s_eod() override;

    // --- count_host
    nelvform& host_form() override { return *this; }
    QString formpos() const override { return formpos_; }
    QString journal() const override { return journal_; }
    QString mode() const override { return mode_; }
    engines::money::desk_booking& booking() override;
    bool holds_desk_lock() const override { return counting_; }
    int astock() const override { return astock_; }
    void count_booked(const QString& page) override;

    // --- state read from the tables
    void getnumber();
    void getnumberopen();
    void getjournal();
    void getstock();
    bool tseconfig();

    // --- what the buttons do
    void cedit_click();
    void cexit_click();
    // Books the difference in the printer choice ("N" default printer, "Y" printer dialog);
    // `ask` runs the questions and the terminal's end of day of a plain click.
    bool cmdcashd_click(bool ask = true, const QString& printer = {});
    // The desk selector's entry (the desk itself or its safe).
    void choose_desk(const QString& desk);
    // Pages 2 to 4 without their count page: on to the next page.
    void next_page();

    int page() const;
    bool counting() const { return counting_; }
    const QString& nokovauto() const { return nokovauto_; }
    const xbase::date& jdayno_date() const { return jdayno_date_; }
    const xbase::date& gledger() const { return gledger_; }
    const engines::money::shift_figures& figures() const { return figures_; }
    count_page* count(int page) const;  // 2..4, nullptr when that page has none
    // Refreshes page 5 from the stored lines.
    void refresh_balance();

    nelvpageframe* pages = nullptr;
    forms::form_builder build;

    void refresh_form() override;

    // The shift report: the first layout "reports/s_eod" + the workstation's desk, + the
    // form's desk, or alone (each in the language first, then without); empty when none. Its request
    // prints the difference line of x_journal with the form as p_this and the desk, journal
    // and shift `jdayno` as p_pos, p_journal and p_jdayno (the shipped layout lists the
    // shift's record by them).
    QString shift_report_layout() const;
    report::render_request shift_report(const QString& jdayno) const;

protected:
    void init() override;

private:
    void make_controls();
    void refresh_header();
    void show_balance();
    void show_page(int page);
    bool open_shift();
    void open_drawer();
    bool enter_counting();
    void leave_counting();
    void go_back();
    bool pause_marker_blocks();
    void daily_export();
    bool terminal_step(bool end_of_day);
    void after_closing(const engines::money::desk_numbers& nb, const QString& printer);
    void print_shift_report(const QString& printer, const QString& jdayno);
    void send_z_report(const engines::money::desk_numbers& nb);
    void error_window(const QString& text);
    QString prompt_text(const QString& row);
    QString button_text(const QString& row, int column);
    QString posd_control(const QString& desk);
    QString working_folder() const;

    QString formpos_ = QStringLiteral("***");
    QString journal_ = QStringLiteral("  ");
    QString mode_ = QStringLiteral("C");
    QString anumber_;
    QString nokovauto_;
    xbase::date jdayno_date_, gledger_;
    long long jdayno_default_ = 0;
    QString de_tseconfig_;
    bool de_exclude_ = false;
    int astock_ = 0;
    bool counting_ = false;
    long long desk_rec_ = 0;
    QString export_done_;  // desk + day of the last daily export run from this form
    engines::money::shift_figures figures_;

    std::unique_ptr<engines::money::desk_booking> booking_;
    std::unique_ptr<engines::money::fiscal_de_signer> signer_;
    std::unique_ptr<f_hq> hq_;
    count_page* counts_[3] = {nullptr, nullptr, nullptr};

    d_pos* d_pos_ = nullptr;
    nelvdescript* d_posd = nullptr;
    nelvdescript* d_jdayno = nullptr;
    nelvprompt* jdaynob = nullptr;
    nelvprompt* jdaynoe = nullptr;
    nelvcmdbutton* cEdit = nullptr;
    nelvcmdbutton* cExit = nullptr;
    nelvcmdbutton* ccFirm = nullptr;
    nelvcmdbutton* cmdnext[3] = {nullptr, nullptr, nullptr};
    nelvcmdbutton* cmdcashd = nullptr;
    forms::bound_combo* x_posd = nullptr;
    QLabel* tse = nullptr;
    nelveditbox* i_cashtext = nullptr;
    std::map<QString, nelvdescript*> balance_;
};

}  // namespace money
