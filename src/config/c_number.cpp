#include "config/c_number.h"

namespace config {

c_number::c_number(QWidget* parent)
    : config_editor(QStringLiteral("c_number"), {QStringLiteral("c_number"), QStringLiteral("c_number"), QStringLiteral("c_number1"), QStringLiteral("lkey"), true},
                    parent)
{
    build.add_column(QStringLiteral("pool"), QStringLiteral("lkey"));
    build.add_column(QStringLiteral("form"), QStringLiteral("form"));
    build.add_column(QStringLiteral("field"), QStringLiteral("field"));
    build.add_column(QStringLiteral("nnumber"));
    build.add_column(QStringLiteral("anumber"));
    build.add_column(QStringLiteral("delete"));
    build.add_stamp_columns();

    QFormLayout* page = build.add_page(QStringLiteral("Page2"));
    build.add_picker(page, QStringLiteral("pool"));
    build.add_picker(page, QStringLiteral("form"));
    build.add_picker(page, QStringLiteral("field"));
    build.add_text(page, QStringLiteral("nnumber"));
    build.add_text(page, QStringLiteral("anumber"));
    build.add_text(page, QStringLiteral("nnumber2"));
    // tables of older data lack the further counters: their inputs then stay unbound
    for (int i = 3; i <= 6; ++i) {
        const QString f = QStringLiteral("nnumber%1").arg(i);
        build.add_text(page, f, build.has_number_field(f));
    }
    build.add_picker(page, QStringLiteral("delete"));
    build.add_record_info(page);
    set_designed_size(640, 520);
}

}  // namespace config
