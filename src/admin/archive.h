// archive: "Archive Transaction Log", the log's rows from a time on copied into an archive
// file and, unless kept, taken out of the log. Modeless; Close and Escape release it.
#pragma once

#include "admin/log_dialog.h"
#include "framework/forms/forms_fwd.h"

namespace admin {

class archive : public log_dialog {
    Q_OBJECT

public:
    explicit archive(int log, QWidget* parent = nullptr);

    nelvtextbox* i_archivedate = nullptr;
    nelvtextbox* i_filename = nullptr;
    nelvcmdbutton* cmdLocate = nullptr;
    nelvcheckbox* i_confirm = nullptr;
    nelvcheckbox* i_pack = nullptr;

    void init() override;
    void locate();
    bool go();
};

}  // namespace admin
