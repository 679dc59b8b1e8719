#include "framework/forms/config_editor.h"

#include <QBoxLayout>

#include "framework/globals.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"

namespace forms {

config_editor::package_maker& config_editor::maker()
{
    static package_maker m;
    return m;
}

void config_editor::set_package_maker(package_maker make) { maker() = std::move(make); }

QString config_editor::form_name_for(const QString& name, const tables& t)
{
    return t.package && maker() && !framework::g().run.g_custom.trimmed().isEmpty() ? name + QStringLiteral("_c") : name;
}

config_editor::config_editor(const QString& name, const tables& t, QWidget* parent)
    : list_form(form_name_for(name, t), t.alias, parent)
{
    lorgfirm = t.house;  // else texts and rules under the form's name, no house in the caption
    if (form_name() != name) {
        // Only the first editor after the package form set the folder works on the package.
        auto& custom = framework::g().run.g_custom;
        package_ = maker()(custom, installation());
        custom.clear();
        session().open(t.table, t.alias, package_->store()).set_order(t.order);
        if (!t.keycheck.isEmpty())
            session().open(t.table, t.keycheck, package_->store()).set_order(t.keycheck_order);
    } else {
        open_table(t.table, t.alias, t.order);
        if (!t.keycheck.isEmpty())  // an editor whose rows may share a key names none
            open_table(t.table, t.keycheck, t.keycheck_order);
    }
    if (t.house)  // the house the editor stands on is a row of the houses
        open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm"), QStringLiteral("lkey"));
    KeyCheck = t.keycheck;
    session().select(t.alias);

    make_list_page();
    make_bar();
    place_pages();
}

db::cursor& config_editor::open_child(const QString& table, const QString& alias, const QString& order)
{
    if (!package_)
        return open_table(table, alias, order);
    db::cursor* main = selected();
    db::cursor& c = session().open(table, alias, package_->store());
    c.set_order(order);
    if (main)
        session().select(*main);
    return c;
}

QWidget* config_editor::list_page() const { return grid->parentWidget(); }

void config_editor::place_above(forms::page_item rows)
{
    auto& box = static_cast<QBoxLayout&>(*layout());
    // The detail pages were made after the bar: the bar (with its buttons) goes after them in
    // the focus chain, as a window moved onto the form goes to its end, then back into its
    // place on the form.
    const int at = box.indexOf(bar);
    const int stretch = box.stretch(at);
    const Qt::Alignment align = box.itemAt(at)->alignment();
    bar->setParent(nullptr);
    bar->setParent(this);
    if (box.indexOf(bar) < 0)
        box.insertWidget(at, bar, stretch, align);
    // laid out below the bar (the builder adds the rows' layout last), then put first
    build.place(box, *this, std::move(rows));
    QLayout* above = box.takeAt(box.count() - 1)->layout();
    box.insertLayout(0, above);
}

}  // namespace forms
