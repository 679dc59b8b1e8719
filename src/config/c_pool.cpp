/*
 * Declares the list and input page of the c_pool editor and ties its two house inputs together:
 * when the text of the organisation changes, the house picker is told, since its choices depend on
 * the organisation.
 */
#include "config/c_pool.h"

#include <QLineEdit>

#include "framework/forms/house_code_picker.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvprompt.h"

namespace config {

c_pool::c_pool(QWidget* parent)
    : forms::config_editor(QStringLiteral("c_pool"), {QStringLiteral("c_pool"), QStringLiteral("c_pool1"), QStringLiteral("c_pool2"), QStringLiteral("lkey"), true},
                    parent)
{
    build.add_columns({{"org", "lkey"}, {"firm"}, {"field"}, {"pool", "pool"}, {"text"}, {"delete"}});
    build.add_stamp_columns();

    using namespace forms;
    nelvcombobox* org = nullptr;
    // The picker has to stand before its description box in the row: the widget function reads
    // firm_picker, which into() must have set by then.
    build.page(QStringLiteral("Page2"),
               column({picker(QStringLiteral("org")).into(org),
                       // the house code lists the houses of the organisation shown, its name in a box of its own
                       row(QStringLiteral("firm"),
                           {picker(QStringLiteral("firm"))
                                .as([](const QString& name, QWidget* page) { return new forms::house_code_picker(name, QStringLiteral("i_org"), page); })
                                .no_description()
                                .into(firm_picker),
                            widget([this](QWidget*) -> QWidget* { return firm_picker->description_box; }).stretch(1)}),
                       picker(QStringLiteral("field")), picker(QStringLiteral("pool")), text(QStringLiteral("text")),
                       picker(QStringLiteral("delete")), stamps()}));
    // Connected only now because org is null until the page is built. With firm_picker as the
    // context object, the connection ends when the picker is destroyed.
    connect(org, &QComboBox::currentTextChanged, firm_picker, [this] { firm_picker->org_changed(); });
    set_designed_size(640, 460);
}

}  // namespace config
