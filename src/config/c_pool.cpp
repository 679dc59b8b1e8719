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
    build.add_column(QStringLiteral("org"), QStringLiteral("lkey"));
    build.add_column(QStringLiteral("firm"));
    build.add_column(QStringLiteral("field"));
    build.add_column(QStringLiteral("pool"), QStringLiteral("pool"));
    build.add_column(QStringLiteral("text"));
    build.add_column(QStringLiteral("delete"));
    build.add_stamp_columns();

    QFormLayout* page = build.add_page(QStringLiteral("Page2"));
    nelvcombobox* org = build.add_picker(page, QStringLiteral("org"));
    QWidget* w = page->parentWidget();
    firm_picker = new house_code_picker(QStringLiteral("i_firm"), QStringLiteral("i_org"), w);
    firm_picker->control_source = edited_alias() + QStringLiteral(".firm");
    firm_picker->keyfield = true;
    firm_picker->keylength = build.key_length(QStringLiteral("firm"));
    firm_picker->setMinimumContentsLength(build.field_width(QStringLiteral("firm")));
    firm_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* row = new QHBoxLayout;
    row->addWidget(firm_picker);
    row->addWidget(firm_picker->description_box, 1);
    build.add_row(page, QStringLiteral("firm"), row);
    connect(org, &QComboBox::currentTextChanged, firm_picker, [this] { firm_picker->org_changed(); });
    build.add_picker(page, QStringLiteral("field"));
    build.add_picker(page, QStringLiteral("pool"));
    build.add_text(page, QStringLiteral("text"));
    build.add_picker(page, QStringLiteral("delete"));
    build.add_record_info(page);
    set_designed_size(640, 460);
}

}  // namespace config
