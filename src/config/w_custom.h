// w_custom: the customisation package form. It fills a package folder with the rows of the
// live configuration that key ranges and stamp dates select (new or added), opens the
// editors on the package's rows, and imports a package into the live tables.
//
// Who may do what is decided where each action runs, not only by which controls are
// enabled: below level "30" a user may only import, and then always all groups.
#pragma once

#include <array>

#include "engines/common/custom_package.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QCheckBox;

namespace config {

class w_custom : public nelvform {
    Q_OBJECT

public:
    explicit w_custom(QWidget* parent = nullptr);

    nelvcombobox *i_pool, *i_pool_t, *i_form, *i_form_t, *i_field, *i_field_t, *i_dir;
    nelvtextbox *i_cdate, *i_cdate_t;
    std::array<QCheckBox*, engines::common::custom_package::group_count> i_cu{};
    std::array<nelvcmdbutton*, engines::common::custom_package::group_count> cmd_cu{};
    nelvcmdbutton *cmdNew, *cmdAdd, *cmdImport, *cmdClose;

    // The actions of the buttons; each checks the user's level itself.
    void cmdnew_click();
    void cmdadd_click();
    void cmdimport_click();
    // Opens the editor of group 2..6 on the package (nullptr when none opened).
    forms::config_editor* cmd_cu_click(int group);

    bool administrator() const;  // level "30" or higher
    engines::common::custom_package package() const;
    engines::common::custom_package::selection selection() const;
    engines::common::custom_package::ticks ticked() const;
    engines::common::custom_package::result last;  // of the last fill or import

protected:
    void init() override;

private:
    void fill(bool renew);
    bool refuse_below_level();
    void missing_files();
    void refuse(const db::error& e);
    bool editable_group(int group) const;
};

}  // namespace config
