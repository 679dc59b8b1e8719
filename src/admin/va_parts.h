// What the audit trail's dialogs share: the engine's questions and messages as message
// boxes over a dialog, the progress window VarnakThermo, and the log an opened dialog works
// on (1 = the change log, 2 = the audit log).
#pragma once

#include <QString>

#include "engines/admin/varnak.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QLabel;
class QProgressBar;

namespace admin {

// Boxes titled "Varnak" over `parent`; questions default to No. Progress goes to `thermo`
// when one is given.
class varnakthermo;
engines::admin::asker va_asker(QWidget* parent, varnakthermo* thermo = nullptr);

// The engine of log 1 or 2, nullptr while absent (also below level 30: the dialogs then
// refuse to open).
engines::admin::varnak* engine_of(int log);

// VarnakThermo: a window without caption or buttons, which the user cannot close or move,
// showing the title line, the message, the bar and the percentage.
class varnakthermo : public nelvform {
    Q_OBJECT

public:
    explicit varnakthermo(QWidget* parent = nullptr);
    nelvprompt* lblTitle = nullptr;
    QLabel* lblMsg = nullptr;
    QProgressBar* shpTherm = nullptr;
    QLabel* lblPct = nullptr;
    // The percentage clamped to 0..100 and rounded; a non-empty message replaces the one
    // shown. A visible window comes to the front; at exactly 100 it hides itself.
    void UpdateBar(double percent, const QString& message = {});

protected:
    void closeEvent(QCloseEvent* e) override;
};

}  // namespace admin
