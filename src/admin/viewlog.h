// viewlog: the log viewer. The rows of a time range, narrowed to one change type, table or
// user, read through the log's tags into the list `va_templog`; the changed fields of the
// current row in `va_actions`; a field's value whole (viewfield) and the history of the
// record's field (fieldhistory); the report of the listed changes (layout reports\va_logrp)
// previewed or printed. Modeless, one at a time (the menu's entries are
// unavailable while it is open); Close and Escape close it.
#pragma once

#include <vector>

#include "engines/admin/varnak.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QComboBox;

namespace admin {

class viewlog : public nelvform {
    Q_OBJECT

public:
    explicit viewlog(int log, QWidget* parent = nullptr);
    ~viewlog() override;

    nelvtextbox* i_begindate = nullptr;
    nelvtextbox* i_enddate = nullptr;
    nelvcmdbutton* cmdSearchLog = nullptr;
    QComboBox* ddlCriteria = nullptr;
    nelvprompt* lblFilter = nullptr;
    QComboBox* ddlTransactionType = nullptr;
    QComboBox* ddlTable = nullptr;
    QComboBox* ddlUser = nullptr;
    nelvgridbase* grdLog = nullptr;
    nelvgridbase* grdActions = nullptr;
    nelvcmdbutton* cmdViewFields = nullptr;
    nelvcmdbutton* cmdHistory = nullptr;
    nelvcmdbutton* cmdPreview = nullptr;
    nelvcmdbutton* cmdPrint = nullptr;
    nelvcmdbutton* cmdClose = nullptr;

    void init() override;
    // The search of the range (the criterion back to "None"); false for a range the wrong
    // way round.
    bool search();
    void criterion_chosen(int index);
    void FilterTempLog(const QString& kind, const QString& value);
    void PopulateActionsCursor();
    void UpdateCaption();
    void ManageButtons();
    // The report of the listed records: "SCREEN" previews it, "PRINTER" asks first and
    // prints it with the printer dialog. False when nothing ran (declined, a range the
    // wrong way round, no layout, an error told).
    bool PrintLogReport(const QString& where);
    // The alias of the report table while a report runs (the layout reads it).
    static inline const QString report_alias = QStringLiteral("va_logrp");
    void view_fields();
    void history();
    int log() const { return log_; }

private:
    void fill(const QString& kind, const QString& value);
    bool range_ok();
    bool run_report(const QString& where);
    int log_;
    std::vector<engines::admin::log_row> listed_;  // the rows of va_templog, as the search read them
    int listening_ = 0;
    long long total_ = 0;
};

}  // namespace admin
