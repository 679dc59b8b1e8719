#include "framework/forms/form_builder.h"

#include <algorithm>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvrecordinfo.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/db/table_def.h"

namespace forms {

form_builder::form_builder(nelvform& form, QTabWidget& pages, const QString& alias, const QString& key_tag)
    : form_(form), pages_(pages), alias_(alias), key_tag_(key_tag)
{
}

const db::cursor* form_builder::table() const { return form_.cursor(alias_); }

QString form_builder::source(const QString& field) const { return alias_ + u'.' + field; }

int form_builder::field_width(const QString& field) const
{
    const db::cursor* c = table();
    const int i = c ? c->def().field_index(field) : -1;
    return i < 0 ? 0 : c->def().field(i).width;
}

int form_builder::key_length(const QString& field) const
{
    const db::cursor* c = table();
    const db::tag_def* tag = c ? c->def().tag(key_tag_) : nullptr;
    if (!tag)
        return 0;
    // the key's parts that are whole fields; a part that converts a field (DTOC, STR) is no input's
    for (const QString& part : tag->key.split(u'+'))
        if (part.trimmed().compare(field, Qt::CaseInsensitive) == 0)
            return field_width(field);
    return 0;
}

bool form_builder::has_number_field(const QString& field) const
{
    const db::cursor* c = table();
    const int i = c ? c->def().field_index(field) : -1;
    return i >= 0 && (c->def().field(i).type == xbase::kind::number || c->def().field(i).type == xbase::kind::integer);
}

int form_builder::width_for(const QWidget& box, int chars)
{
    return box.fontMetrics().horizontalAdvance(QString(chars, u'0')) + 12;
}

void form_builder::mark_key(QWidget& input, const QString& field)
{
    const int length = key_length(field);
    form_control* c = control_of(&input);
    // the key is typed once: a second input of a key field (a copy shown on another page) is none
    if (length <= 0 || !c || keyed_.contains(field.toLower()))
        return;
    keyed_.insert(field.toLower());
    c->keyfield = true;
    c->keylength = length;
}

nelvingrid& form_builder::add_column(const QString& field, const QString& tag, int width)
{
    nelvingrid& c = grid_->add(QStringLiteral("Column%1").arg(++columns_), source(field), width);
    if (!tag.isEmpty()) {
        c.lInGridActive = true;
        c.cOrderTag = tag;
    }
    return c;
}

void form_builder::add_stamp_columns()
{
    for (const char* f : {"user", "cdate", "wdate"})
        add_column(QString::fromLatin1(f));
}

QFormLayout* form_builder::add_page(const QString& caption, QWidget* heading)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Page%1").arg(pages_.count() + 1));
    pages_.addTab(page, caption);
    if (!heading)
        return new QFormLayout(page);
    auto* v = new QVBoxLayout(page);
    v->addWidget(heading);
    auto* form = new QFormLayout;
    v->addLayout(form);
    return form;
}

form_builder::two_columns form_builder::add_two_column_page(const QString& caption, QWidget* heading)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Page%1").arg(pages_.count() + 1));
    pages_.addTab(page, caption);
    auto* v = new QVBoxLayout(page);
    if (heading)
        v->addWidget(heading);
    auto* row = new QHBoxLayout;
    auto* l = new QWidget(page);
    auto* r = new QWidget(page);
    row->addWidget(l, 1);
    row->addSpacing(16);
    row->addWidget(r, 1);
    v->addLayout(row);
    v->addStretch(1);
    return {new QFormLayout(l), new QFormLayout(r)};
}

void form_builder::add_row(QFormLayout* page, const QString& prompt, QWidget* input)
{
    page->addRow(new nelvprompt(prompt, page->parentWidget()), input);
}

void form_builder::add_row(QFormLayout* page, const QString& prompt, QLayout* inputs)
{
    page->addRow(new nelvprompt(prompt, page->parentWidget()), inputs);
}

nelvtextbox* form_builder::add_text(QFormLayout* page, const QString& field, bool bound, nelvtextbox* box, QWidget* beside)
{
    QWidget* w = page->parentWidget();
    nelvtextbox* b = box ? box : new nelvtextbox(QStringLiteral("i_") + field, w);
    b->control_source = bound ? source(field) : QString();
    if (bound)
        mark_key(*b, field);
    if (!beside) {
        add_row(page, field, b);
        return b;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(b, 1);
    row->addWidget(beside);
    add_row(page, field, row);
    return b;
}

nelvcombobox* form_builder::add_picker(QFormLayout* page, const QString& field, nelvcombobox* box)
{
    QWidget* w = page->parentWidget();
    nelvcombobox* b = box ? box : new nelvcombobox(QStringLiteral("i_") + field, w);
    b->control_source = source(field);
    // a code field: as wide as its codes; a wider field (free text) fits its list
    if (const int width = field_width(field); width <= 16) {
        b->setMinimumContentsLength(std::max(width, 2));
        b->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    mark_key(*b, field);
    auto* d = new nelvdescript(QStringLiteral("d_") + field, w);
    auto* row = new QHBoxLayout;
    row->addWidget(b);
    row->addWidget(d, 1);
    add_row(page, field, row);
    return b;
}

nelvcheckbox* form_builder::add_check(QFormLayout* page, const QString& field, bool bound)
{
    auto* b = new nelvcheckbox(QStringLiteral("i_") + field, page->parentWidget(), bound ? source(field) : QString());
    add_row(page, field, b);
    return b;
}

nelveditbox* form_builder::add_memo(QFormLayout* page, const QString& field)
{
    auto* b = new nelveditbox(QStringLiteral("i_") + field, page->parentWidget(), source(field));
    add_row(page, field, b);
    return b;
}

void form_builder::add_record_info(QFormLayout* page)
{
    page->addRow(new nelvrecordinfo(page->parentWidget(), alias_));
}

}  // namespace forms
