/*
 * Sets up the editor for the c_label table entirely by declaration: the constructor hands the
 * table settings to config_editor, then names the list columns and the inputs of two pages. There
 * is no behaviour of its own here, so everything beyond these declarations is inherited.
 */
#include "config/c_label.h"

#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvgrid.h"

namespace config {

// In the column list, the second string of an entry is the index tag the column is ordered by;
// entries with a single string name none.
c_label::c_label(QWidget* parent)
    : forms::config_editor(QStringLiteral("c_label"), {QStringLiteral("c_label"), QStringLiteral("c_label1"), QStringLiteral("c_label2"), QStringLiteral("lkey"), true},
                    parent)
{
    // the label order is by the text in upper case: so is the typed search
    build.add_columns({{"section", "lkey"}, {"pool", "pool"}, {"form", "form"}, {"field", "field"}, {"language", "language"},
                       {.field = "label", .tag = "label", .upper = true}, {"header"}, {"width"}, {"cbo"}, {"errorm"}, {"delete"}});
    build.add_stamp_columns();

    using namespace forms;
    // Inputs are matched to the row by field name, so widthform and height can be edited here
    // although the list has no column for them.
    build.page(QStringLiteral("Page2"), column({picker(QStringLiteral("section")),
                                               picker(QStringLiteral("pool")),
                                               picker(QStringLiteral("form")),
                                               picker(QStringLiteral("field")),
                                               picker(QStringLiteral("language")),
                                               text(QStringLiteral("label")),
                                               text(QStringLiteral("header")),
                                               text(QStringLiteral("width")),
                                               text(QStringLiteral("widthform")),
                                               text(QStringLiteral("height")),
                                               picker(QStringLiteral("cbo")),
                                               picker(QStringLiteral("delete")),
                                               stamps()}));
    // Takes the error text and the display rules. The stamps are repeated so that they can be seen
    // on either page.
    build.page(QStringLiteral("Page3"), column({text(QStringLiteral("errorm")),
                                               picker(QStringLiteral("disabled")),
                                               picker(QStringLiteral("invisible")),
                                               picker(QStringLiteral("applyprops")),
                                               text(QStringLiteral("format")),
                                               text(QStringLiteral("mask")),
                                               text(QStringLiteral("alignright")),
                                               picker(QStringLiteral("cbolist")),
                                               stamps()}));
    set_designed_size(760, 600);
}

}  // namespace config
