// w_article: the import of the outside cash program's article master and price list into
// one house (engines::prices::article_import). The house is chosen by organisation and house code
// (the installation's default house at every refresh), the two sections by their ticks
// (both ticked at the start). The start button needs security level "30": it names the house
// and the sections, asks before it overwrites, imports and tells the outcome; the form closes
// after an import without error and stays open after one with.
#pragma once

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QLabel;

namespace articles {

class w_article : public nelvform {
    Q_OBJECT

public:
    explicit w_article(QWidget* parent = nullptr);

    forms::house_code_picker* firm_picker = nullptr;
    nelvcmdbutton* cmdstart = nullptr;   // "Neuladen"
    nelvcmdbutton* cmdclose = nullptr;
    QLabel* note = nullptr;

    // The start button; false when nothing was imported or the import marked an error.
    bool import();
    // Every refresh shows the installation's default house.
    void refresh_form() override;

    forms::form_builder build;

protected:
    // Enter starts wherever the focus is, Escape closes.
};

}  // namespace articles
