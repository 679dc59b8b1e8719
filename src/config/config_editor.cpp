#include "config/config_editor.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "config/custom_package.h"
#include "framework/globals.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvrecordinfo.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"

namespace config {

QString config_editor::form_name_for(const QString& name, const tables& t)
{
    return t.package && !framework::g().run.g_custom.trimmed().isEmpty() ? name + QStringLiteral("_c") : name;
}

config_editor::config_editor(const QString& name, const tables& t, QWidget* parent)
    : nelvform(form_name_for(name, t), parent), alias_(t.alias)
{
    lorgfirm = false;  // texts and rules under the form's name, no house in the caption
    if (form_name() != name) {
        // Only the first editor after the package form set the folder works on the package.
        auto& custom = framework::g().run.g_custom;
        package_ = std::make_shared<custom_package>(custom, installation());
        custom.clear();
        session().open(t.table, t.alias, package_->store()).set_order(t.order);
        session().open(t.table, t.keycheck, package_->store()).set_order(QStringLiteral("lkey"));
    } else {
        open_table(t.table, t.alias, t.order);
        open_table(t.table, t.keycheck, QStringLiteral("lkey"));
    }
    KeyCheck = t.keycheck;
    session().select(t.alias);

    auto* layout = new QVBoxLayout(this);
    pages = new nelvpageframe(this);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("Page1"));
    pages->addTab(list, QStringLiteral("Page1"));
    auto* list_layout = new QVBoxLayout(list);
    grid = new nelvgrid(QStringLiteral("NelvGrid1"), t.alias, list);
    list_layout->addWidget(grid);
    layout->addWidget(pages, 1);
    bar = new nelvbtns(*this);
    bar->alias = t.alias;
    layout->addWidget(bar);
}

nelvingrid& config_editor::add_column(const QString& field, int width, const QString& tag)
{
    nelvingrid& c = grid->add(QStringLiteral("Column%1").arg(++columns_), alias_ + u'.' + field, width);
    if (!tag.isEmpty()) {
        c.lInGridActive = true;
        c.cOrderTag = tag;
    }
    return c;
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

void config_editor::add_stamp_columns()
{
    add_column(QStringLiteral("user"), 80);
    add_column(QStringLiteral("cdate"), 130);
    add_column(QStringLiteral("wdate"), 130);
}

QFormLayout* config_editor::add_page(const QString& caption)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Page%1").arg(pages->count() + 1));
    pages->addTab(page, caption);
    return new QFormLayout(page);
}

QWidget* config_editor::page_widget(QFormLayout* page) const { return page->parentWidget(); }

QWidget* config_editor::list_page() const { return grid->parentWidget(); }

nelvtextbox* config_editor::add_text(QFormLayout* page, const QString& field, int key_length, bool bound, nelvtextbox* box,
                                     QWidget* beside)
{
    QWidget* w = page_widget(page);
    nelvtextbox* b = box ? box : new nelvtextbox(QStringLiteral("i_") + field, w);
    b->control_source = bound ? alias_ + u'.' + field : QString();
    if (key_length > 0) {
        b->keyfield = true;
        b->keylength = key_length;
    }
    if (!beside) {
        page->addRow(new nelvprompt(field, w), b);
        return b;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(b, 1);
    row->addWidget(beside);
    page->addRow(new nelvprompt(field, w), row);
    return b;
}

nelvcombobox* config_editor::add_picker(QFormLayout* page, const QString& field, int key_length, nelvcombobox* box)
{
    QWidget* w = page_widget(page);
    nelvcombobox* b = box ? box : new nelvcombobox(QStringLiteral("i_") + field, w);
    b->control_source = alias_ + u'.' + field;
    // wide enough for the longest code the field holds (a key part shows whole)
    if (const db::cursor* c = cursor(alias_); c && c->def().field_index(field) >= 0)
        b->setMinimumContentsLength(std::clamp(c->def().field(c->def().field_index(field)).width, 2, 16));
    b->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (key_length > 0) {
        b->keyfield = true;
        b->keylength = key_length;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(b);
    row->addWidget(new nelvdescript(QStringLiteral("d_") + field, w), 1);
    page->addRow(new nelvprompt(field, w), row);
    return b;
}

nelvcheckbox* config_editor::add_check(QFormLayout* page, const QString& field)
{
    QWidget* w = page_widget(page);
    auto* b = new nelvcheckbox(QStringLiteral("i_") + field, w, alias_ + u'.' + field);
    page->addRow(new nelvprompt(field, w), b);
    return b;
}

nelveditbox* config_editor::add_memo(QFormLayout* page, const QString& field)
{
    QWidget* w = page_widget(page);
    auto* b = new nelveditbox(QStringLiteral("i_") + field, w, alias_ + u'.' + field);
    page->addRow(new nelvprompt(field, w), b);
    return b;
}

void config_editor::add_record_info(QFormLayout* page)
{
    page->addRow(new nelvrecordinfo(page_widget(page), alias_));
}

bool config_editor::has_number_field(const QString& field) const
{
    const db::cursor* c = cursor(alias_);
    if (!c)
        return false;
    const int i = c->def().field_index(field);
    return i >= 0 && (c->def().field(i).type == xbase::kind::number || c->def().field(i).type == xbase::kind::integer);
}

}  // namespace config
