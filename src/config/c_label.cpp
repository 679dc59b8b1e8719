#include "config/c_label.h"

#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvgrid.h"

namespace config {

c_label::c_label(QWidget* parent)
    : config_editor(QStringLiteral("c_label"), {QStringLiteral("c_label"), QStringLiteral("c_label1"), QStringLiteral("c_label2"), QStringLiteral("lkey"), true},
                    parent)
{
    add_column(QStringLiteral("section"), 40, QStringLiteral("lkey"));
    add_column(QStringLiteral("pool"), 50, QStringLiteral("pool"));
    add_column(QStringLiteral("form"), 80, QStringLiteral("form"));
    add_column(QStringLiteral("field"), 80, QStringLiteral("field"));
    add_column(QStringLiteral("language"), 40, QStringLiteral("language"));
    // the label order is by the text in upper case: so is the typed search
    add_column(QStringLiteral("label"), 200, QStringLiteral("label")).upper = true;
    add_column(QStringLiteral("header"), 160);
    add_column(QStringLiteral("width"), 50);
    add_column(QStringLiteral("cbo"), 30);
    add_column(QStringLiteral("errorm"), 200);
    add_column(QStringLiteral("delete"), 40);
    add_stamp_columns();

    QFormLayout* texts = add_page(QStringLiteral("Page2"));
    add_picker(texts, QStringLiteral("section"), 2);
    add_picker(texts, QStringLiteral("pool"), 6);
    add_picker(texts, QStringLiteral("form"), 10);
    add_picker(texts, QStringLiteral("field"), 10);
    add_picker(texts, QStringLiteral("language"), 2);
    add_text(texts, QStringLiteral("label"));
    add_text(texts, QStringLiteral("header"));
    add_text(texts, QStringLiteral("width"));
    add_text(texts, QStringLiteral("widthform"));
    add_text(texts, QStringLiteral("height"));
    add_picker(texts, QStringLiteral("cbo"));
    add_picker(texts, QStringLiteral("delete"));
    add_record_info(texts);

    QFormLayout* rules = add_page(QStringLiteral("Page3"));
    add_text(rules, QStringLiteral("errorm"));
    add_picker(rules, QStringLiteral("disabled"));
    add_picker(rules, QStringLiteral("invisible"));
    add_picker(rules, QStringLiteral("applyprops"));
    add_text(rules, QStringLiteral("format"));
    add_text(rules, QStringLiteral("mask"));
    add_text(rules, QStringLiteral("alignright"));
    add_picker(rules, QStringLiteral("cbolist"));
    add_record_info(rules);
    set_designed_size(760, 600);
}

}  // namespace config
