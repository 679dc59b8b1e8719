// viewfield: "Field Contents Viewer", the value before or after one logged field change;
// a memo's values come from the log's memo table. Modal; OK, Enter and Escape close it.
#pragma once

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QPlainTextEdit;
class QRadioButton;

namespace admin {

class viewfield : public nelvform {
    Q_OBJECT

public:
    // One change line: its type letter, field and two texts, the log key and log (1 or 2).
    viewfield(int log, const QString& type, const QString& field, const QString& orig, const QString& updated, long long key,
              QWidget* parent = nullptr);

    nelvtextbox* i_field = nullptr;
    QRadioButton* opgFields1 = nullptr;  // Original Value
    QRadioButton* opgFields2 = nullptr;  // Updated Value
    QPlainTextEdit* edtFieldValue = nullptr;
    nelvcmdbutton* cmdOK = nullptr;

    void init() override;
    void show_value();

private:
    int log_;
    QString type_, field_, orig_, updated_;
    long long key_;
};

}  // namespace admin
