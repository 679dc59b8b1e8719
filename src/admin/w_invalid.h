// w_invalid: the repair of reservation rows without their head and of split lines without
// their bill (engines::admin::invalid_repair), over every house. Each kind has a button that lists the
// damaged rows in a text window the user can copy from and one that deletes them; every
// message is an "Information" box. Modeless; level 30.
#pragma once

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QLabel;

namespace admin {

class w_invalid : public nelvform {
    Q_OBJECT

public:
    explicit w_invalid(QWidget* parent = nullptr);

    // The buttons' work; each returns the text it showed (the listing, or the message).
    QString show_paths();    // Nelvcmdbutton1
    QString delete_paths();  // reorg
    QString show_days();     // Nelvcmdbutton3
    QString delete_days();   // Nelvcmdbutton2
    QString show_splits();   // Nelvcmdbutton4
    QString delete_splits(); // Nelvcmdbutton5

    nelvcmdbutton* Nelvcmdbutton1 = nullptr;
    nelvcmdbutton* reorg = nullptr;
    nelvcmdbutton* Nelvcmdbutton3 = nullptr;
    nelvcmdbutton* Nelvcmdbutton2 = nullptr;
    nelvcmdbutton* Nelvcmdbutton4 = nullptr;
    nelvcmdbutton* Nelvcmdbutton5 = nullptr;
    nelvcmdbutton* cmdClose = nullptr;
    forms::form_builder build;

protected:
    void init() override;

private:
    QString tell(const QString& text);
    QString listing(const QString& text, const QString& none);
};

}  // namespace admin
