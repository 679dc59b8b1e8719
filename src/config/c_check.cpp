#include "config/c_check.h"

#include "config/c_check_grid.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvtextbox.h"

namespace config {

c_check::c_check(QWidget* parent)
    : config_editor(QStringLiteral("c_check"),
                    {QStringLiteral("c_check"), QStringLiteral("c_check1"), QStringLiteral("c_check2"), QStringLiteral("lkey"), true}, parent)
{
    add_column(QStringLiteral("pool"), 50, QStringLiteral("lkey"));
    add_column(QStringLiteral("form"), 80, QStringLiteral("form"));
    add_column(QStringLiteral("field"), 80, QStringLiteral("field"));
    add_column(QStringLiteral("checktype"), 40);
    add_column(QStringLiteral("dis_error"), 40);
    add_column(QStringLiteral("nulla"), 40);
    add_column(QStringLiteral("range"), 40);
    add_column(QStringLiteral("afrom"), 90);
    add_column(QStringLiteral("ato"), 90);
    add_column(QStringLiteral("nfrom"), 60);
    add_column(QStringLiteral("nto"), 60);
    add_column(QStringLiteral("dfrom"), 90);
    add_column(QStringLiteral("dto"), 90);
    add_column(QStringLiteral("adefault"), 90);
    add_column(QStringLiteral("ndefault"), 60);
    add_column(QStringLiteral("ddefault"), 90);
    add_column(QStringLiteral("apool"), 50);
    add_column(QStringLiteral("aform"), 80);
    add_column(QStringLiteral("afield"), 80);
    add_column(QStringLiteral("delete"), 40);
    add_stamp_columns();

    QFormLayout* checks = add_page(QStringLiteral("Page2"));
    add_picker(checks, QStringLiteral("pool"), 6);
    add_picker(checks, QStringLiteral("form"), 10);
    add_picker(checks, QStringLiteral("field"), 10);
    add_picker(checks, QStringLiteral("checktype"));
    add_picker(checks, QStringLiteral("dis_error"));
    add_picker(checks, QStringLiteral("nulla"));
    add_picker(checks, QStringLiteral("range"));
    for (const char* f : {"afrom", "ato", "nfrom", "nto"})
        add_text(checks, QString::fromLatin1(f));
    // the date bounds and default are kept as date-times but meant as days
    for (const char* f : {"dfrom", "dto"})
        add_text(checks, QString::fromLatin1(f))->date_only = true;
    add_text(checks, QStringLiteral("adefault"));
    add_text(checks, QStringLiteral("ndefault"));
    add_text(checks, QStringLiteral("ddefault"))->date_only = true;
    add_picker(checks, QStringLiteral("delete"));

    QFormLayout* list = add_page(QStringLiteral("Page3"));
    QWidget* w = list->parentWidget();
    // the rule's key again, for reading only: it is typed on the checks page
    for (const char* f : {"pool", "form", "field"}) {
        auto* shown = new nelvtextbox(QStringLiteral("i_%1_k").arg(QString::fromLatin1(f)), w);
        add_text(list, QString::fromLatin1(f), 0, true, shown);
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::NoFocus);
    }
    add_picker(list, QStringLiteral("apool"));
    add_picker(list, QStringLiteral("aform"));
    add_picker(list, QStringLiteral("afield"));
    open_child(QStringLiteral("c_check_d"), QStringLiteral("c_check_d1"), QStringLiteral("lkey"));
    open_child(QStringLiteral("c_check_d"), QStringLiteral("c_check_d"), QStringLiteral("lkey"));
    bar->childalias[0] = QStringLiteral("c_check_d1");
    messages = new c_check_grid(*this, *bar, edited_alias(), QStringLiteral("c_check_d1"), QStringLiteral("c_check_d"), w);
    list->addRow(messages);
    bar->hooks.addchildbefore = [this](const QString& mode) {
        messages->s_key = mode == QLatin1String("C") ? messages->code_key() : QString();
    };
    add_text(list, QStringLiteral("errorf"));
    add_text(list, QStringLiteral("errorp"));
    add_record_info(list);
    set_designed_size(720, 640);
}

void c_check::refresh_form()
{
    config_editor::refresh_form();
    messages->refill();
}

}  // namespace config
