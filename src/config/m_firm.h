// m_firm: the house picker. A modal dialog opened with the caller's organisation and house:
// an organisation picker, the list of that organisation's houses the signed-on user may use
// (code, name, city, address and a configured order column), sortable by any of its
// columns with type-ahead search; it returns the chosen organisation and house, six
// characters, or "# # # " when cancelled. It writes no table.
#pragma once

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "framework/house_key.h"

class QComboBox;
class QLabel;

namespace config {

class m_firm : public nelvform {
    Q_OBJECT

public:
    m_firm(const QString& org, const QString& firm, QWidget* parent = nullptr);

    // Opens the picker modally for `caller`'s house and returns its result; unattended (no
    // one to answer) it returns the cancel value at once.
    static QString choose(const QString& org, const QString& firm);

    QString l_org, l_firm;      // the choice, 3 characters each
    QComboBox* i_org = nullptr;
    nelvdescript* d_org = nullptr;
    nelvgrid* firmGrid = nullptr;
    nelvcmdbutton* cmdOk = nullptr;
    nelvcmdbutton* cmdCancel = nullptr;

    void init() override;
    // Fills the list for l_org (the user's houses only) and chooses l_firm or the first.
    void fill();
    // The organisation picker shows `org`.
    void org_changed(const QString& org);
    // Header click on list column 2..6 (1-based, as shown): house code, name, city,
    // address, order key.
    void sort_by(int column);
    // The list moved (keys, mouse, search): the row becomes the choice.
    void row_moved();
    void ok();
    void cancel();
    QString result() const { return framework::house_key(l_org, l_firm).key(); }
    bool answered() const { return answered_; }
    // The houses listed, as house codes in list order.
    QStringList listed() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QString order_field() const;
    bool answered_ = false;
    bool filling_ = false;
};

}  // namespace config
