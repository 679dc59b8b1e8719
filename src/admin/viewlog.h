// viewlog: the log viewer. The rows of a time range, narrowed to one change type, table or
// user, read through the log's tags into the list `va_templog`; the changed fields of the
// current row in `va_actions`; a field's value whole (viewfield) and the history of the
// record's field (fieldhistory). Modeless, one at a time (the menu's entries are
// unavailable while it is open); Close and Escape close it.
#pragma once

#include "framework/forms/nelvform.h"

class QComboBox;
class nelvcmdbutton;
class nelvgridbase;
class nelvprompt;
class nelvtextbox;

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
    void view_fields();
    void history();
    int log() const { return log_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void fill(const QString& kind, const QString& value);
    int log_;
    int listening_ = 0;
    long long total_ = 0;
};

}  // namespace admin
