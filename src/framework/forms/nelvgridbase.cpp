/*
 * Builds a detail grid's columns and decides which of them show. Columns are added first, by add()
 * or the helpers that go through it, so that start() has something to hide and label. start() runs
 * the base class's start before it hides columns; refresh_grid() hides them again once labels were
 * reread.
 */
#include "framework/forms/nelvgridbase.h"

#include "framework/globals.h"
#include "platform/xbase/convert.h"

nelvgridbase::nelvgridbase(const QString& name, const QString& record_source, QWidget* parent, const QString& class_name)
    : grid_view(name, record_source, parent), class_name_(class_name.toLower())
{
}

nelvingridchild& nelvgridbase::add(const QString& name, const QString& control_source, int width)
{
    return add_column<nelvingridchild>(name, control_source, width);
}

nelvingridchild& nelvgridbase::add_shown(const QString& name, std::function<QString(int row)> text, int width)
{
    nelvingridchild& c = add(name, QString(), width);
    model_().set_column_text(c.column(), std::move(text));
    return c;
}

void nelvgridbase::add_columns(const std::vector<field_column>& fields)
{
    for (const field_column& f : fields) {
        // Numbering goes on from the columns held: a grid with two columns names the next one
        // Column3.
        nelvingridchild& c = add(QStringLiteral("Column%1").arg(columns().size() + 1), record_source + u'.' + f.field, f.width);
        c.header = f.header.isEmpty() ? f.field : f.header;
        if (f.right)
            c.alignright = 1;
    }
}

void nelvgridbase::read_only_rows()
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

std::vector<int> nelvgridbase::order_and_hide()
{
    const std::vector<int> order = columnorder();
    for (size_t i = 0; i < columns().size(); ++i)
        setColumnHidden(int(i), columns()[i]->width <= 1);
    return order;
}

QString nelvgridbase::code_tooltip()
{
    nelvform* f = owner_form();
    if (!f)
        return {};
    QStringList parts;
    // An empty description still adds its separator: "a", "", "b" and four empty ones give "a",
    // two blanks and "b", as the outer trim takes only the blanks at the end.
    for (int i = 1; i <= 7; ++i) {
        const QString d = f->nelv1.code_descript(QStringLiteral("tooltip"), class_name_ + u'_' + QString::number(i));
        parts << xbase::rtrim(d);
    }
    return xbase::rtrim(parts.join(u' '));
}

void nelvgridbase::start()
{
    grid_view::start();
    order_and_hide();
    if (framework::g().inst.g_gridtip == QLatin1String("Y"))
        setToolTip(code_tooltip());
}

void nelvgridbase::refresh_grid()
{
    nelvform* f = owner_form();
    // Labels are reread before the hiding, which goes by the columns' widths.
    if (f && f->lorgfirm && f->lorgfirmrefresh()) {
        for (forms::grid_column* c : columns())
            c->refresh_labels();
        order_and_hide();
    }
    grid_view::refresh_grid();
}
