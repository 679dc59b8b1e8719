#include "framework/forms/nelvcomboboxgridh.h"

#include <QApplication>
#include <QStyle>

#include "framework/forms/label_row.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

nelvcomboboxgridh::nelvcomboboxgridh(const QString& name, QWidget* parent) : nelvcombobox(name, parent)
{
    setEditable(false);
    set_list_only(true);
    // Only the drop-down button shows over the header.
    setFixedWidth(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    connect(this, &QComboBox::activated, this, [this](int) { choose(currentText()); });
}

nelvgrid* nelvcomboboxgridh::grid() const
{
    nelvform* f = form();
    return f ? dynamic_cast<nelvgrid*>(forms::find_control(f, QStringLiteral("NelvGrid1"))) : nullptr;
}

db::cursor* nelvcomboboxgridh::table() const
{
    if (nelvgrid* g = grid())
        return g->source();
    return nelvcombobox::table();
}

void nelvcomboboxgridh::on_refresh()
{
    if (selectfieldlength > 0 || forms::house_refresh(form()) || list_count() == 0)
        fill();
    const xbase::value v = field_value();
    set_value(xbase::value(v.is_text() ? xbase::rtrim(v.text()) : QString()));
}

void nelvcomboboxgridh::choose(const QString& code)
{
    set_value(xbase::value(code));
    const xbase::value stored = field_value();
    if (xbase::rtrim(stored.is_text() ? stored.text() : QString()) != xbase::rtrim(code))
        empty_dependent();
    nelvgrid* g = grid();
    bool ok = false;
    const int column = xcolumn.trimmed().toInt(&ok);
    if (!g || !ok || column < 1 || column > int(g->columns().size()))
        return;
    auto* cell = dynamic_cast<nelvingrid*>(g->columns()[size_t(column - 1)]);
    if (!cell || !cell->lInGridActive)
        return;
    cell->setorder();
    cell->cSearchString = xbase::rtrim(code);
    cell->keyseek();
    g->refresh_grid();
}
