// article_inputs: the article code boxes of a house's editor, each with its picker beside it
// (`i_<field>1`), the article's first name (`d_<field>`) and, where asked, its price on the
// workstation's date, and the order button `cmdorderar` that lists every picker in the order
// chosen on its menu. A choice in a picker goes into its box and is checked there; a typed
// code sets the picker and the descriptions again. The pickers choose in edit mode only.
#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QString>

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"

namespace desk_api {

class article_inputs : public QObject {
    Q_OBJECT

public:
    // `record` gives the edited record the boxes show.
    article_inputs(forms::config_editor& form, std::function<db::cursor&()> record);

    // The row of `field` under its prompt: the box, the picker, the name and, when
    // `price_name` is given, the price box of that name.
    forms::page_item row(const QString& field, const QString& price_name = {}, const QString& prompt = {});
    forms::page_item order_button();
    // After the form's pages are built: the pickers and the order button wired.
    void wire();
    // Names, prices and pickers from the record (run at the end of the form's refresh).
    void refresh();
    // The pickers open while the form edits.
    void enable(bool editing);

private:
    struct input {
        QString field;
        nelvtextbox* box = nullptr;
        i_article* picker = nullptr;
        nelvdescript* name = nullptr;
        nelvdescript* price = nullptr;
    };
    QString code(const input& a) const;
    void reorder();

    forms::config_editor& form_;
    std::function<db::cursor&()> record_;
    std::vector<input> inputs_;
    nelvcmdbutton* order_ = nullptr;
};

}  // namespace desk_api
