// a_accstock: the balance view of a house. For the current journal number (the journal row
// "journalno") it lists every balance account with its balance including what was brought
// forward (amount1), its own balance in the number (amount2) and the balance of its
// carry-forward account (amount3), computed from the journal lines each time the window is
// filled: at opening, on every house choice and whenever the window is activated again.
// It offers no editing and no output. Escape and the close button close it.
#pragma once

#include <QString>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QComboBox;
class QLabel;

namespace money {

class a_accstock : public nelvform {
    Q_OBJECT
public:
    explicit a_accstock(QWidget* parent = nullptr);
    ~a_accstock() override;

    QComboBox *i_org = nullptr, *i_firm = nullptr;
    QLabel *d_org = nullptr, *d_firm = nullptr;
    nelvgridbase* grid = nullptr;  // a_accstock_grid
    nelvcmdbutton* cmdClose = nullptr;

    QString journal;            // the current journal code ("  " without journal row)
    long long journalno = 0;    // and number (0 without)

    void getjournal();
    void fillgrid();
    void house_chosen(const QString& firm);
    void organisation_changed(const QString& org);

protected:
    bool event(QEvent* e) override;

private:
    bool started_ = false;
};

}  // namespace money
