// log_dialog: the base of the archive and the restore dialogs over one log: the log's
// location and its first time shown when they open (the dialog centred on its screen), the
// processing time checked before the work, the work run under the progress window with the
// engine's questions over the dialog (after an error of the log the dialog closes), and
// Enter on the run button, Escape on Cancel.
#pragma once

#include <functional>

#include <QString>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

namespace engines::admin {
class varnak;
}

namespace admin {

class varnakthermo;

class log_dialog : public nelvform {
    Q_OBJECT

public:
    log_dialog(const QString& form, int log, QWidget* parent);

    nelvtextbox* i_logname = nullptr;
    nelvcmdbutton* cmdGo = nullptr;
    nelvcmdbutton* cmdCancel = nullptr;

protected:
    // The log's location into i_logname, its first time into `from`.
    void show_start(nelvtextbox& from);
    // The engine when `when` holds a time; else `message` over the dialog, the focus on
    // `when`, and nullptr.
    engines::admin::varnak* ready(nelvtextbox& when, const QString& message);
    // `work` under the progress window; then the dialog closes after an error of the log,
    // else Cancel takes the focus.
    void run(engines::admin::varnak& v, const std::function<void()>& work);

private:
    int log_;
    varnakthermo* thermo_ = nullptr;
};

}  // namespace admin
