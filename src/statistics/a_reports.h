// The journal report launcher a_reports: journal and desk layouts of one house (code list
// "jreportr") with ranges of journal code, journal number, posting number, desk, invoice
// number, invoice and benefit dates, named periods filling the date ranges, and by the
// report either a list of chosen accounts or articles or a filter text. The layouts read
// the chosen items as a list (p_this.reportselcount, p_this.reportselitem(n)) and the
// filter only once it passed report::filter_expression.
//
// Keys: Enter prints (or presses the button that has the focus); Escape closes.
#pragma once

#include "framework/forms/forms_fwd.h"
#include "reports/report_dialog.h"

class QLabel;
class i_selitems;

namespace statistics {

class a_reports : public report_dialog {
    Q_OBJECT
public:
    static a_reports* make();
    explicit a_reports(QWidget* parent = nullptr);

    i_selitems* selection = nullptr;
    QLabel* selitems = nullptr;
    QLabel* filter = nullptr;
    nelvtextbox* i_filter = nullptr;
    QLabel *d_datesel1 = nullptr, *d_datesel2 = nullptr;

    QString reportsel;  // the chosen report's selection kind: empty, "F" or a list kind
    // The chosen items, each code blank-padded or cut to 8 characters; empty when none.
    QStringList chosen_items() const;
    // The quoted list for display ("'4000    ','41      '"), "'#*12-780'" when none is chosen.
    QString reportselitems() const;
    // The filter text when it is a pure condition over the journal's fields, else empty
    // (`why` says what was refused).
    QString checked_filter(QString* why = nullptr) const;

    xbase::value field(const QString& name) const;
    void set_field(const QString& name, const xbase::value& v);
    void report_chosen();
    void period_chosen(int which);

    QString layout_base() const override { return base_; }
    std::vector<std::pair<QString, xbase::value>> variables() const override;
    QStringList file_name_parts() const override;
    // A house is chosen, and a filter typed for a report of kind "F" passes the check
    // (else the reason is told and nothing is printed).
    bool guard() const override;
    // The chosen items become the rows of the work cursor w_reportsel, which the layouts
    // of a list kind read in their statements.
    void before_render() override;
    void house_step() override;
    void expose(report::exposed_object& o) override;

private:
    QString base_;
};

}  // namespace statistics
