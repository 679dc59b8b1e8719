/*
 * Builds the editor of a field rule: one page holds the rule's own settings, a second repeats its
 * key above the grid of its messages. The message cursors are opened before that second page is
 * built, because the grid is given their aliases. The bar then carries the messages as a child
 * table, and its hook tells the grid which rule a new record is copied from. A refresh of the form
 * ends by refilling the grid for the rule the form stands on.
 */
#include "config/c_check.h"

#include "config/c_check_grid.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvtextbox.h"

namespace config {

c_check::c_check(QWidget* parent)
    : forms::config_editor(QStringLiteral("c_check"),
                    {QStringLiteral("c_check"), QStringLiteral("c_check1"), QStringLiteral("c_check2"), QStringLiteral("lkey"), true}, parent)
{
    build.add_columns({{"pool", "lkey"}, {"form", "form"}, {"field", "field"}, {"checktype"}, {"dis_error"}, {"nulla"}, {"range"},
                       {"afrom"}, {"ato"}, {"nfrom"}, {"nto"}, {"dfrom"}, {"dto"}, {"adefault"}, {"ndefault"}, {"ddefault"},
                       {"apool"}, {"aform"}, {"afield"}, {"delete"}});
    build.add_stamp_columns();

    using namespace forms;
    // the date bounds and default are kept as date-times but meant as days
    const auto day = [](const char* f) {
        return text(QString::fromLatin1(f)).then<nelvtextbox>([](nelvtextbox* w) { w->date_only = true; });
    };
    build.page(QStringLiteral("Page2"),
               column({picker(QStringLiteral("pool")), picker(QStringLiteral("form")), picker(QStringLiteral("field")),
                       picker(QStringLiteral("checktype")), picker(QStringLiteral("dis_error")), picker(QStringLiteral("nulla")),
                       picker(QStringLiteral("range")), text(QStringLiteral("afrom")), text(QStringLiteral("ato")),
                       text(QStringLiteral("nfrom")), text(QStringLiteral("nto")), day("dfrom"), day("dto"),
                       text(QStringLiteral("adefault")), text(QStringLiteral("ndefault")), day("ddefault"),
                       picker(QStringLiteral("delete"))}));

    // Two cursors on one table: c_check_d1 holds the messages being edited, c_check_d the stored
    // ones that a copy reads.
    open_child(QStringLiteral("c_check_d"), QStringLiteral("c_check_d1"), QStringLiteral("lkey"));
    open_child(QStringLiteral("c_check_d"), QStringLiteral("c_check_d"), QStringLiteral("lkey"));
    bar->childalias[0] = QStringLiteral("c_check_d1");
    // the rule's key again, for reading only: it is typed on the checks page
    const auto key_shown = [](const char* f) {
        // The checks page has boxes on the same fields, so these get names of their own, such as
        // "i_pool_k" for pool, and a lookup by name can tell the two apart.
        return text(QString::fromLatin1(f)).named(QStringLiteral("i_%1_k").arg(QString::fromLatin1(f))).then<nelvtextbox>([](nelvtextbox* w) {
            w->setReadOnly(true);
            w->setFocusPolicy(Qt::NoFocus);
        });
    };
    build.page(QStringLiteral("Page3"),
               column({key_shown("pool"), key_shown("form"), key_shown("field"), picker(QStringLiteral("apool")),
                       picker(QStringLiteral("aform")), picker(QStringLiteral("afield")),
                       widget([this](QWidget* page) -> QWidget* {
                           return messages = new c_check_grid(*this, *bar, edited_alias(), QStringLiteral("c_check_d1"),
                                                              QStringLiteral("c_check_d"), page);
                       }),
                       text(QStringLiteral("errorf")), text(QStringLiteral("errorp")), stamps()}));
    bar->hooks.addchildbefore = [this](const QString& mode) {
        // Mode "C" is a copy. In other modes the key is emptied, so that a rule copied earlier
        // does not lend its messages to a new one.
        messages->s_key = mode == QLatin1String("C") ? messages->code_fields() : std::vector<xbase::value>{};
    };
    set_designed_size(720, 640);
}

void c_check::refresh_form()
{
    forms::config_editor::refresh_form();
    messages->refill();
}

}  // namespace config
