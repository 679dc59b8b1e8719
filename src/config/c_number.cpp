/*
 * Declares the list and the one input page of the c_number editor; the only decision made at run
 * time is whether each of the later counter inputs is bound to a field.
 */
#include "config/c_number.h"

namespace config {

c_number::c_number(QWidget* parent)
    : forms::config_editor(QStringLiteral("c_number"), {QStringLiteral("c_number"), QStringLiteral("c_number"), QStringLiteral("c_number1"), QStringLiteral("lkey"), true},
                    parent)
{
    // The three key columns each name an index tag; the counters have none.
    build.add_column(QStringLiteral("pool"), QStringLiteral("lkey"));
    build.add_column(QStringLiteral("form"), QStringLiteral("form"));
    build.add_column(QStringLiteral("field"), QStringLiteral("field"));
    build.add_column(QStringLiteral("nnumber"));
    build.add_column(QStringLiteral("anumber"));
    build.add_column(QStringLiteral("delete"));
    build.add_stamp_columns();

    using namespace forms;
    std::vector<page_item> rows{picker(QStringLiteral("pool")),    picker(QStringLiteral("form")),   picker(QStringLiteral("field")),
                                text(QStringLiteral("nnumber")),   text(QStringLiteral("anumber")), text(QStringLiteral("nnumber2"))};
    // tables of older data lack the further counters: their inputs then stay unbound
    for (int i = 3; i <= 6; ++i) {
        // Gives nnumber3 to nnumber6; nnumber2 is part of the fixed rows above and is bound
        // without this test.
        const QString f = QStringLiteral("nnumber%1").arg(i);
        rows.push_back(build.has_number_field(f) ? text(f) : text(f).unbound());
    }
    // Added after the loop so that these stay below the counters.
    rows.push_back(picker(QStringLiteral("delete")));
    rows.push_back(stamps());
    build.page(QStringLiteral("Page2"), column(std::move(rows)));
    set_designed_size(640, 520);
}

}  // namespace config
