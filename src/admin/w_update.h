// w_update: re-saves the reservations of one house through a hidden reservation form, as a
// clerk would (edit, save), so each save derives its rows again with the current program and
// configuration: all of them, or only those arriving today or later. No menu entry: opened by
// name (the command window). A reservation the form cannot edit ends the batch ("Edit not
// possible: "), as does a failed save ("Save not possible: "), after which the hidden form's
// changes are undone and its lock released. Level 30.
#pragma once

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QPlainTextEdit;

namespace admin {

class w_update : public nelvform {
    Q_OBJECT

public:
    explicit w_update(QWidget* parent = nullptr);

    // The batch; false when it ended early.
    bool updatereser();
    // The progress lines written so far.
    QStringList progress() const { return progress_; }

    nelvcombobox* i_org = nullptr;
    forms::house_code_picker* i_firm = nullptr;
    nelvcheckbox* Nelvcheckbox1 = nullptr;  // Future and Past
    nelvcheckbox* Nelvcheckbox2 = nullptr;  // Recalculate Room Assignment
    nelvcmdbutton* cmdRefresh = nullptr;
    nelvcmdbutton* cmdClose = nullptr;
    QPlainTextEdit* d_progress = nullptr;
    forms::form_builder build;

    void refresh_form() override;

protected:
    void init() override;

private:
    void line(const QString& text);
    bool fail(const QString& text);
    QStringList progress_;
};

}  // namespace admin
