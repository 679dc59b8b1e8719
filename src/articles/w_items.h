// w_items: the parameter package form. It exports the articles, alias rows, dated prices,
// suppliers and report definitions of a house that were created or changed in a date
// range into a package folder (a new package or added to one), imports a package into a
// house, and opens the editors of those rows on a package.
//
// Every action needs level "30"; each checks it itself, not only by the enabled controls.
// Before writing, the form tells what it is about to write and asks.
#pragma once

#include <array>

#include "engines/common/param_package.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace articles {

class w_items : public nelvform {
    Q_OBJECT

public:
    explicit w_items(QWidget* parent = nullptr);

    QComboBox *i_org = nullptr, *i_firm = nullptr;
    QLabel *d_org = nullptr, *d_firm = nullptr;
    nelvcombobox* i_dir = nullptr;
    nelvtextbox *i_cdate = nullptr, *i_cdate_t = nullptr;
    QCheckBox *i_cua = nullptr, *i_cup = nullptr, *i_cus = nullptr, *i_cur = nullptr;
    nelvcmdbutton *cmdNew = nullptr, *cmdAdd = nullptr, *cmdImport = nullptr, *cmdClose = nullptr;
    nelvcmdbutton *cmd_cua = nullptr, *cmd_cup = nullptr, *cmd_cus = nullptr, *cmd_cur = nullptr;

    // The buttons' actions; each checks the user's level and the folder itself.
    void cmdnew_click();
    void cmdadd_click();
    void cmdimport_click();
    // Opens the editor of a section on the package (nullptr when none opened).
    nelvform* cmd_editor_click(engines::common::param_package::section s);

    // The editor form of a section and whether this program has it.
    static QString editor_of(engines::common::param_package::section s);
    static bool has_editor(engines::common::param_package::section s);

    bool administrator() const;  // level "30" or higher
    engines::common::param_package package() const;
    engines::common::param_package::ticks ticked() const;
    engines::common::param_package::window change_window() const;
    engines::common::param_package::counts last;  // of the last export or import
    bool written = false;                 // the last action wrote

protected:
    void init() override;

private:
    void export_package(bool renew);
    bool refuse_below_level();
    bool refuse_house();
    bool refuse_folder(const engines::common::param_package& p);
    void tell(const QString& row);
    void fail(const QString& what);
    bool confirm(const QString& row, const QString& message);
    void start_houses();
    void organisation_changed(const QString& org);
    void house_changed(const QString& firm);
};

}  // namespace articles
