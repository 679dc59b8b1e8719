#include "config/c_pool.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include "config/house_code_picker.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvprompt.h"

namespace config {

c_pool::c_pool(QWidget* parent)
    : config_editor(QStringLiteral("c_pool"), {QStringLiteral("c_pool"), QStringLiteral("c_pool1"), QStringLiteral("c_pool2"), QStringLiteral("lkey"), true},
                    parent)
{
    add_column(QStringLiteral("org"), 50, QStringLiteral("lkey"));
    add_column(QStringLiteral("firm"), 50);
    add_column(QStringLiteral("field"), 90);
    add_column(QStringLiteral("pool"), 70, QStringLiteral("pool"));
    add_column(QStringLiteral("text"), 200);
    add_column(QStringLiteral("delete"), 50);
    add_stamp_columns();

    QFormLayout* page = add_page(QStringLiteral("Page2"));
    nelvcombobox* org = add_picker(page, QStringLiteral("org"), 3);
    QWidget* w = page->parentWidget();
    firm_picker = new house_code_picker(QStringLiteral("i_firm"), QStringLiteral("i_org"), w);
    firm_picker->control_source = edited_alias() + QStringLiteral(".firm");
    firm_picker->keyfield = true;
    firm_picker->keylength = 3;
    firm_picker->setMinimumContentsLength(3);
    firm_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* row = new QHBoxLayout;
    row->addWidget(firm_picker);
    row->addWidget(firm_picker->description_box, 1);
    page->addRow(new nelvprompt(QStringLiteral("firm"), w), row);
    connect(org, &QComboBox::currentTextChanged, firm_picker, [this] { firm_picker->org_changed(); });
    add_picker(page, QStringLiteral("field"), 10);
    add_picker(page, QStringLiteral("pool"));
    add_text(page, QStringLiteral("text"));
    add_picker(page, QStringLiteral("delete"));
    add_record_info(page);
    set_designed_size(640, 460);
}

}  // namespace config
