// processlog: "Process Transaction Log", the restore dialog over one log's replay: roll back
// or forward from a time or a start key, the replayed changes logged or not. Modeless; Close
// and Escape release it, and so does an engine error after a run.
#pragma once

#include "admin/log_dialog.h"
#include "framework/forms/forms_fwd.h"

class QRadioButton;

namespace admin {

class processlog : public log_dialog {
    Q_OBJECT

public:
    explicit processlog(int log, QWidget* parent = nullptr);

    QRadioButton* opgProcess1 = nullptr;  // Roll Back
    QRadioButton* opgProcess2 = nullptr;  // Roll Forward
    nelvprompt* lblDate = nullptr;
    nelvtextbox* i_restoredate = nullptr;
    nelvprompt* lblID = nullptr;
    nelvtextbox* i_restoreid = nullptr;
    nelvcheckbox* i_logupdates = nullptr;

    void init() override;
    // The three captions of the process chosen.
    void process_changed();
    // Runs the replay; false when nothing ran.
    bool go();
};

}  // namespace admin
