// w_rebuild: database maintenance. Rebuilds the indexes of, repairs, or brings to the current
// structure each of the three databases. It opens only while no other window is open, needs
// security level 30, and keeps the pause markers while open, so the unattended program stays
// away. A database some other workstation holds is refused with the table layer's message.
#pragma once

#include <array>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

namespace admin {

class w_rebuild : public nelvform {
    Q_OBJECT
public:
    explicit w_rebuild(QWidget* parent = nullptr);
    ~w_rebuild() override;

    // The action (0 reindex, 1 repair, 2 update) on "hqvar", "hqfix" or "hqshared" as its
    // button runs it; a refusal is told in a message box (and returned: empty when done).
    QString run(int action, const QString& database);
    // Opens the form unless another window is open ("msgbox09") or the user's level is
    // below 30 ("msgbox10"); nullptr then.
    static w_rebuild* open_alone();

    nelvprompt* closeall = nullptr;
    std::array<nelvcmdbutton*, 9> actions{};  // varidx fixidx sharedidx varrep ... sharedupd
    nelvcmdbutton* cmdClose = nullptr;

protected:
    void init() override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;  // Escape closes, as every dialog
    void showEvent(QShowEvent* e) override;

private:
    bool markers_ = false;
};

}  // namespace admin
