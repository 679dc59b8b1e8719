// w_activex: the component registration of the desktop program's former platform. Components
// (OCX and DLL files in activex\ under the program folder) have no registration on this one:
// the form shows the source and target folders, and its button lists the component files it
// finds and says that nothing needs registering. It copies nothing out of the installation and
// starts no program. Level 30.
#pragma once

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"


namespace admin {

class w_activex : public nelvform {
    Q_OBJECT

public:
    explicit w_activex(QWidget* parent = nullptr);

    // The components found in the source folder (OCX and DLL, any case), in listing order.
    QStringList components() const;
    // cmdReg: tells what was found; nothing is copied or started.
    QString cmdreg_click();

    nelvtextbox* i_winpath = nullptr;
    nelvtextbox* i_hqeactive = nullptr;
    nelvcmdbutton* cmdReg = nullptr;
    nelvcmdbutton* cmdClose = nullptr;
    forms::form_builder build;

protected:
    void init() override;
};

}  // namespace admin
