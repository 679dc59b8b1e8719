#include "config/c_check.h"

#include "config/c_check_grid.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvtextbox.h"

namespace config {

c_check::c_check(QWidget* parent)
    : config_editor(QStringLiteral("c_check"),
                    {QStringLiteral("c_check"), QStringLiteral("c_check1"), QStringLiteral("c_check2"), QStringLiteral("lkey"), true}, parent)
{
    build.add_column(QStringLiteral("pool"), QStringLiteral("lkey"));
    build.add_column(QStringLiteral("form"), QStringLiteral("form"));
    build.add_column(QStringLiteral("field"), QStringLiteral("field"));
    build.add_column(QStringLiteral("checktype"));
    build.add_column(QStringLiteral("dis_error"));
    build.add_column(QStringLiteral("nulla"));
    build.add_column(QStringLiteral("range"));
    build.add_column(QStringLiteral("afrom"));
    build.add_column(QStringLiteral("ato"));
    build.add_column(QStringLiteral("nfrom"));
    build.add_column(QStringLiteral("nto"));
    build.add_column(QStringLiteral("dfrom"));
    build.add_column(QStringLiteral("dto"));
    build.add_column(QStringLiteral("adefault"));
    build.add_column(QStringLiteral("ndefault"));
    build.add_column(QStringLiteral("ddefault"));
    build.add_column(QStringLiteral("apool"));
    build.add_column(QStringLiteral("aform"));
    build.add_column(QStringLiteral("afield"));
    build.add_column(QStringLiteral("delete"));
    build.add_stamp_columns();

    QFormLayout* checks = build.add_page(QStringLiteral("Page2"));
    build.add_picker(checks, QStringLiteral("pool"));
    build.add_picker(checks, QStringLiteral("form"));
    build.add_picker(checks, QStringLiteral("field"));
    build.add_picker(checks, QStringLiteral("checktype"));
    build.add_picker(checks, QStringLiteral("dis_error"));
    build.add_picker(checks, QStringLiteral("nulla"));
    build.add_picker(checks, QStringLiteral("range"));
    for (const char* f : {"afrom", "ato", "nfrom", "nto"})
        build.add_text(checks, QString::fromLatin1(f));
    // the date bounds and default are kept as date-times but meant as days
    for (const char* f : {"dfrom", "dto"})
        build.add_text(checks, QString::fromLatin1(f))->date_only = true;
    build.add_text(checks, QStringLiteral("adefault"));
    build.add_text(checks, QStringLiteral("ndefault"));
    build.add_text(checks, QStringLiteral("ddefault"))->date_only = true;
    build.add_picker(checks, QStringLiteral("delete"));

    QFormLayout* list = build.add_page(QStringLiteral("Page3"));
    QWidget* w = list->parentWidget();
    // the rule's key again, for reading only: it is typed on the checks page
    for (const char* f : {"pool", "form", "field"}) {
        auto* shown = new nelvtextbox(QStringLiteral("i_%1_k").arg(QString::fromLatin1(f)), w);
        build.add_text(list, QString::fromLatin1(f), true, shown);
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::NoFocus);
    }
    build.add_picker(list, QStringLiteral("apool"));
    build.add_picker(list, QStringLiteral("aform"));
    build.add_picker(list, QStringLiteral("afield"));
    open_child(QStringLiteral("c_check_d"), QStringLiteral("c_check_d1"), QStringLiteral("lkey"));
    open_child(QStringLiteral("c_check_d"), QStringLiteral("c_check_d"), QStringLiteral("lkey"));
    bar->childalias[0] = QStringLiteral("c_check_d1");
    messages = new c_check_grid(*this, *bar, edited_alias(), QStringLiteral("c_check_d1"), QStringLiteral("c_check_d"), w);
    list->addRow(messages);
    bar->hooks.addchildbefore = [this](const QString& mode) {
        messages->s_key = mode == QLatin1String("C") ? messages->code_key() : QString();
    };
    build.add_text(list, QStringLiteral("errorf"));
    build.add_text(list, QStringLiteral("errorp"));
    build.add_record_info(list);
    set_designed_size(720, 640);
}

void c_check::refresh_form()
{
    config_editor::refresh_form();
    messages->refill();
}

}  // namespace config
