// What the statistics dialog and the journal report launcher share: the house picker whose
// house may lie in another installation (the dialog's tables then switch there), the layout
// of the chosen report with the user's language first, and the outputs: print to the default
// printer or after the printer dialog, preview, and the export request with its proposed
// file name. Each dialog adds its fields, its report list and its variables.
//
// The layouts read the dialog as p_this: its input controls' values ("i_stat_10.value") and
// the house, nothing else of it.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "framework/forms/nelvform.h"
#include "platform/report/export_request.h"
#include "platform/report/render_request.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace report {
class exposed_object;
}

class report_dialog : public nelvform {
    Q_OBJECT
public:
    explicit report_dialog(const QString& name, QWidget* parent = nullptr);
    ~report_dialog() override;

    QString exchange;  // the general setting "exchange ", read at init

    QComboBox *i_org = nullptr, *i_firm = nullptr;
    QLabel *d_org = nullptr, *d_firm = nullptr;
    QPushButton *cmdPrint = nullptr, *cmdPreview = nullptr, *cmdClose = nullptr;

    // Fills the pickers (first fill: the user's house, then the house operation at start).
    void fill_houses(bool first);
    // The houses of the program's own installation for organisation `org`, as (code,
    // description), limited by g_limitfirm.
    std::vector<std::pair<QString, QString>> own_houses(const QString& org) const;
    // A house chosen (value = house code); `start` true when the pickers fill at opening.
    void house_operation(const QString& value, bool start);
    void organisation_changed(const QString& org);

    // The layout of base name N: reports\N + language when it exists, else reports\N (the
    // second also when it does not exist; `exists` tells).
    QString layout_file(bool* exists = nullptr) const;
    void print_routine(const QString& mode);  // "N" default printer, else the printer dialog
    void preview_routine();
    void report_pdf(bool automatic);
    // Left click on cmdPrint by the standing output choice; a right click's menu result.
    void cmdprint_click();
    void cmdprint_menu(int result);
    QString suggested_file_name() const;

    // What each dialog supplies.
    virtual QString layout_base() const = 0;                          // base name of the report
    virtual std::vector<std::pair<QString, xbase::value>> variables() const;  // p_this first
    virtual QStringList file_name_parts() const { return {}; }        // the middle parts
    virtual bool guard() const;                                       // a house is chosen
    virtual void house_step() {}
    // Run by the print and preview routines before the layout is found (the statistics
    // dialog computes its figures there); the export hands over the form as it stands.
    virtual void before_render() {}
    // Further properties and methods the dialog shows its layouts (beside its inputs).
    virtual void expose(report::exposed_object&) {}

    void init() override;

protected:
    std::shared_ptr<report::exposed_object> self_object();
    QString existing_layout();  // empty when neither name exists, which is told
    report::render_request render_request();
    void refresh_pickers();
    void select(const QString& alias);
    bool first_fill_ = true;
};
