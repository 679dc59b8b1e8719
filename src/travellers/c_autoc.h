// c_autoc: the editor of the automation scripts (c_autocode), one script per document type,
// command and subtype: the list in key order, one page with the key, description, script and
// delete flag. Opened by the settings menu ("c_autocode") and by the customisation-package
// form on a package ("c_autoc_c"). Scripts decide what opening and printing a document does,
// so only users of level 30 and above open the editor.
#pragma once

#include "framework/forms/config_editor.h"

namespace travellers {

class c_autoc : public forms::config_editor {
    Q_OBJECT

public:
    explicit c_autoc(QWidget* parent = nullptr);
    // The level a user needs to edit the scripts.
    static bool may_edit(const QString& seclevel);
};

}  // namespace travellers
