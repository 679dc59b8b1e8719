#include "config/c_number.h"

namespace config {

c_number::c_number(QWidget* parent)
    : config_editor(QStringLiteral("c_number"), {QStringLiteral("c_number"), QStringLiteral("c_number"), QStringLiteral("c_number1"), QStringLiteral("lkey"), true},
                    parent)
{
    add_column(QStringLiteral("pool"), 60, QStringLiteral("lkey"));
    add_column(QStringLiteral("form"), 90, QStringLiteral("form"));
    add_column(QStringLiteral("field"), 90, QStringLiteral("field"));
    add_column(QStringLiteral("nnumber"), 110);
    add_column(QStringLiteral("anumber"), 150);
    add_column(QStringLiteral("delete"), 40);
    add_stamp_columns();

    QFormLayout* page = add_page(QStringLiteral("Page2"));
    add_picker(page, QStringLiteral("pool"), 6);
    add_picker(page, QStringLiteral("form"), 10);
    add_picker(page, QStringLiteral("field"), 10);
    add_text(page, QStringLiteral("nnumber"));
    add_text(page, QStringLiteral("anumber"));
    add_text(page, QStringLiteral("nnumber2"));
    // tables of older data lack the further counters: their inputs then stay unbound
    for (int i = 3; i <= 6; ++i) {
        const QString f = QStringLiteral("nnumber%1").arg(i);
        add_text(page, f, 0, has_number_field(f));
    }
    add_picker(page, QStringLiteral("delete"));
    add_record_info(page);
    set_designed_size(640, 520);
}

}  // namespace config
