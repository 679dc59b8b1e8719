// w_hqorka ("Migration Orka"): the Orka migration's form. The user ticks the kinds of data to
// take over from the export files in the folder orka of the working folder and presses
// "Konvertieren"; the run (engines::takeover::orka_run) asks once, works through its steps and ends by
// opening errors.txt and extras-orka.txt in text windows. Fixed German texts, as the other
// program's users know them; the house is the installation's default house.
#pragma once

#include <array>

#include "engines/takeover/orka_run.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QComboBox;
class QShowEvent;

namespace takeover {

class w_hqorka : public nelvform {
    Q_OBJECT
public:
    explicit w_hqorka(QWidget* parent = nullptr);

    // The options as the controls hold them.
    engines::takeover::orka_options options() const;
    // "Konvertieren": the run; its end as the run gives it.
    engines::takeover::orka_run::end cmdrefresh_click();

    QComboBox* i_org = nullptr;
    QComboBox* i_firm = nullptr;
    nelvdescript* d_org = nullptr;
    nelvdescript* d_firm = nullptr;
    nelvcheckbox* Nelvcheckbox5 = nullptr;  // rooms
    nelvcheckbox* Nelvcheckbox3 = nullptr;  // meeting rooms
    nelvcheckbox* Nelvcheckbox1 = nullptr;  // guests
    nelvcheckbox* Nelvcheckbox9 = nullptr;  // contact persons
    nelvcheckbox* Nelvcheckbox4 = nullptr;  // reservations
    nelvcheckbox* Nelvcheckbox7 = nullptr;  // prepayments
    nelvcheckbox* Nelvcheckbox2 = nullptr;  // receivables
    nelvcheckbox* Nelvcheckbox6 = nullptr;  // reservations saved again
    nelvcheckbox* Check1 = nullptr;         // suppliers
    nelvcheckbox* Check2 = nullptr;         // supplier liabilities
    nelvcheckbox* i_four = nullptr;
    nelvtextbox* i_departure = nullptr;
    nelvtextbox* i_cutoff = nullptr;
    std::array<nelvtextbox*, 4> i_leist{};
    nelvcmdbutton* cmdRefresh = nullptr;
    nelvcmdbutton* cmdClose = nullptr;

    // The update pass: every reservation of `idents` saved once more through a hidden
    // reservation form of the house; false after "Ändern nicht möglich!" or "Speichern nicht
    // möglich!" for the first one it could not edit or save.
    bool updatereser(const QString& org, const QString& firm, const std::vector<QString>& idents, const engines::takeover::orka_asker& asker);

private:
};

}  // namespace takeover
