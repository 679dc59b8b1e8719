#include "config/c_label.h"

#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvgrid.h"

namespace config {

c_label::c_label(QWidget* parent)
    : config_editor(QStringLiteral("c_label"), {QStringLiteral("c_label"), QStringLiteral("c_label1"), QStringLiteral("c_label2"), QStringLiteral("lkey"), true},
                    parent)
{
    build.add_column(QStringLiteral("section"), QStringLiteral("lkey"));
    build.add_column(QStringLiteral("pool"), QStringLiteral("pool"));
    build.add_column(QStringLiteral("form"), QStringLiteral("form"));
    build.add_column(QStringLiteral("field"), QStringLiteral("field"));
    build.add_column(QStringLiteral("language"), QStringLiteral("language"));
    // the label order is by the text in upper case: so is the typed search
    build.add_column(QStringLiteral("label"), QStringLiteral("label")).upper = true;
    build.add_column(QStringLiteral("header"));
    build.add_column(QStringLiteral("width"));
    build.add_column(QStringLiteral("cbo"));
    build.add_column(QStringLiteral("errorm"));
    build.add_column(QStringLiteral("delete"));
    build.add_stamp_columns();

    QFormLayout* texts = build.add_page(QStringLiteral("Page2"));
    build.add_picker(texts, QStringLiteral("section"));
    build.add_picker(texts, QStringLiteral("pool"));
    build.add_picker(texts, QStringLiteral("form"));
    build.add_picker(texts, QStringLiteral("field"));
    build.add_picker(texts, QStringLiteral("language"));
    build.add_text(texts, QStringLiteral("label"));
    build.add_text(texts, QStringLiteral("header"));
    build.add_text(texts, QStringLiteral("width"));
    build.add_text(texts, QStringLiteral("widthform"));
    build.add_text(texts, QStringLiteral("height"));
    build.add_picker(texts, QStringLiteral("cbo"));
    build.add_picker(texts, QStringLiteral("delete"));
    build.add_record_info(texts);

    QFormLayout* rules = build.add_page(QStringLiteral("Page3"));
    build.add_text(rules, QStringLiteral("errorm"));
    build.add_picker(rules, QStringLiteral("disabled"));
    build.add_picker(rules, QStringLiteral("invisible"));
    build.add_picker(rules, QStringLiteral("applyprops"));
    build.add_text(rules, QStringLiteral("format"));
    build.add_text(rules, QStringLiteral("mask"));
    build.add_text(rules, QStringLiteral("alignright"));
    build.add_picker(rules, QStringLiteral("cbolist"));
    build.add_record_info(rules);
    set_designed_size(760, 600);
}

}  // namespace config
