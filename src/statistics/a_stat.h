// The statistics dialog a_stat: one house's occupancy over a range of days (eight figures
// computed by stat_occupancy::read01 on Refresh) and the statistic layouts of the code list
// "statreport", printed, previewed or exported with the choices as variables.
//
// Keys: Enter refreshes the figures (or presses the button that has the focus); Escape closes.
#pragma once

#include <array>

#include "framework/forms/forms_fwd.h"
#include "reports/report_dialog.h"

class QLabel;

namespace statistics {

class a_stat : public report_dialog {
    Q_OBJECT
public:
    static a_stat* make();
    explicit a_stat(QWidget* parent = nullptr);

    nelvcmdbutton* cmdRefresh = nullptr;
    nelvcombobox* i_statreport = nullptr;
    nelvtextbox* i_excel = nullptr;
    QLabel* excel = nullptr;

    // The field of the dialog's row (w_stat).
    xbase::value field(const QString& name) const;
    void set_field(const QString& name, const xbase::value& v);
    int days() const;
    void read01();
    void statistic_chosen();
    QString statistic_base() const { return base_; }

    QString layout_base() const override;
    std::vector<std::pair<QString, xbase::value>> variables() const override;
    QStringList file_name_parts() const override;
    void house_step() override;
    void before_render() override;

private:
    void fill_days();
    void take_defaults(bool only_empty);
    QString base_;
};

}  // namespace statistics
