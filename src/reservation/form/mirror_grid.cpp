/*
 * Gives a page its hooks around the base grid's work on a row_mirror. A refresh first runs
 * before_refresh, so the page can refill the mirror, and then lets the base grid draw from it. A
 * row move is passed on as the mirror's source record rather than the grid's row. code_texts
 * stands apart from this flow and caches the descriptions of codes.
 */
#include "reservation/form/mirror_grid.h"

#include <QContextMenuEvent>

#include "engines/reservation/row_mirror.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"

using namespace engines::reservation;

namespace reservation {

bool form_editmode(const nelvform& form)
{
    auto* b = dynamic_cast<nelvbtns*>(form.bar_widget());
    return b && b->editmode();
}

QString code_texts::of(nelv& n, const QString& code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return {};
    auto it = known_.find(c);
    // A code the list lacks is stored as its own text, so it too is looked up once; a later change
    // to the list does not show in this object.
    if (it == known_.end())
        it = known_.emplace(c, n.code(field_, xbase::value(c)) ? n.code_descript(field_, xbase::value(c)).trimmed() : c).first;
    return it->second;
}

mirror_grid::mirror_grid(const QString& class_name, row_mirror& mirror, QWidget* parent)
    : nelvgridbase(QStringLiteral("i_grid1"), mirror.work().alias(), parent, class_name), mirror_(mirror)
{
}

void mirror_grid::add_columns(std::span<const column> columns)
{
    const QString work = mirror_.work().alias();
    for (const column& c : columns)
        add(QString::fromLatin1(c.field), work + u'.' + QString::fromLatin1(c.field), c.width).header = QString::fromLatin1(c.header);
    model_().set_cursor(&mirror_.work());
}

QString mirror_grid::field_of(std::span<const column> columns, int i)
{
    return i >= 0 && i < int(columns.size()) ? QString::fromLatin1(columns[size_t(i)].field) : QString();
}

void mirror_grid::refresh_grid()
{
    if (before_refresh)
        before_refresh();
    nelvgridbase::refresh_grid();
}

void mirror_grid::row_changed()
{
    if (on_row)
        on_row(mirror_.source_record());
}

void mirror_grid::contextMenuEvent(QContextMenuEvent* e)
{
    // the menu key works on the current cell, the mouse on the cell under it
    const QModelIndex at = e->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(e->pos());
    nelvform* f = owner_form();
    // A click beside the cells gives an invalid index and opens nothing.
    if (!at.isValid() || !on_menu || !f || !form_editmode(*f))
        return;
    setCurrentIndex(at);
    // The menu key opens the menu at the cell's lower left corner, since the mouse may be
    // elsewhere.
    on_menu(at.column(), e->reason() == QContextMenuEvent::Keyboard ? viewport()->mapToGlobal(visualRect(at).bottomLeft()) : e->globalPos());
}

}  // namespace reservation
