#include "framework/forms/nelvgrid.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>

#include "framework/forms/edit_menu.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "platform/db/cursor.h"

nelvgrid::nelvgrid(const QString& name, const QString& record_source, QWidget* parent)
    : grid_view(name, record_source, parent)
{
    setTabKeyNavigation(false);
    // Only the header sorts: a click in a cell selects its row and leaves the order alone.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { header_clicked(column); });
}

void nelvgrid::header_clicked(int column)
{
    nelvingrid* c = cell(column);
    if (!c || !c->lInGridActive)
        return;
    // the column becomes the one typed into, on the row that is current
    const QModelIndex at = currentIndex();
    if (at.isValid() && at.column() != column)
        setCurrentIndex(model()->index(at.row(), column));
    else
        c->enter();
    // a list that moved to its first row with the order tells the bar
    if (c->setorder() && c->lTopOnOrder)
        row_changed();
}

nelvingrid& nelvgrid::add(const QString& name, const QString& control_source, int width)
{
    return add_column<nelvingrid>(name, control_source, width);
}

nelvingrid* nelvgrid::cell(int column) const
{
    // a list may hold other columns (a select button's): they are no search cells
    return column >= 0 && column < int(columns().size()) ? qobject_cast<nelvingrid*>(columns()[size_t(column)]) : nullptr;
}

nelvingrid* nelvgrid::active_cell() const
{
    return cell(current_column());
}

void nelvgrid::start()
{
    grid_view::start();
    model_().set_editable(false);
}

bool nelvgrid::type_key(int key, const QString& text)
{
    nelvingrid* c = active_cell();
    if (!c || !c->keypress(key, text))
        return false;
    // A search moved the list: the bar and the view follow the record.
    if (c->lSeekMode) {
        if (nelvform* f = owner_form())
            if (auto* bar = qobject_cast<nelvbtns*>(f->bar_widget())) {
                bar->leave_ends();
                bar->navrefresh(true);
            }
        refresh_grid();
    }
    return true;
}

void nelvgrid::keyPressEvent(QKeyEvent* e)
{
    // Space on a tick box is the tick's, not a search
    if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Select) && model_().is_tick_column(current_column())) {
        grid_view::keyPressEvent(e);
        return;
    }
    if (type_key(e->key(), e->text()))
        return;
    grid_view::keyPressEvent(e);
}

void nelvgrid::focusInEvent(QFocusEvent* e)
{
    grid_view::focusInEvent(e);
    if (nelvingrid* c = active_cell())
        c->enter();
}

void nelvgrid::focusOutEvent(QFocusEvent* e)
{
    grid_view::focusOutEvent(e);
    if (nelvingrid* c = active_cell())
        c->leave();
}

void nelvgrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    grid_view::mouseDoubleClickEvent(e);
    nelvform* f = owner_form();
    if (!f || !f->pastemode)
        return;
    if (auto* bar = qobject_cast<nelvbtns*>(f->bar_widget()))
        if (QPushButton* b = bar->button(QStringLiteral("cmd1")); b && b->isEnabled()) {
            b->setFocus();
            b->click();
        }
}

void nelvgrid::row_changed()
{
    nelvform* f = owner_form();
    if (!f)
        return;
    if (auto* bar = qobject_cast<nelvbtns*>(f->bar_widget())) {
        bar->leave_ends();
        bar->navrefresh(true);
    }
}

void nelvgrid::column_entered(int column, int previous)
{
    if (nelvingrid* p = cell(previous))
        p->leave();
    if (nelvingrid* c = cell(column))
        c->enter();
}

// The list's right click offers the record bar's buttons.
void nelvgrid::contextMenuEvent(QContextMenuEvent* e)
{
    nelvform* f = nullptr;
    for (QWidget* p = parentWidget(); p && !f; p = p->parentWidget())
        f = qobject_cast<nelvform*>(p);
    if (!f || !f->bar_widget()) {
        grid_view::contextMenuEvent(e);
        return;
    }
    e->accept();
    forms::edit_menu::popup016(*f, e->globalPos());
}
