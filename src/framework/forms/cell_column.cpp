#include "framework/forms/cell_column.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "framework/forms/form_control.h"
#include "framework/forms/grid_delegate.h"
#include "framework/forms/grid_view.h"

namespace forms {

namespace {

class cell_delegate : public grid_delegate {
public:
    cell_delegate(cell_column& column, QObject* parent) : grid_delegate(parent), column_(column) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The row's own background (the current row's colours), without its text.
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        o.text.clear();
        draw(p, o);
        form_control* c = column_.current_control(index.row());
        if (!c)
            return;
        QWidget* w = c->widget();
        w->resize(option.rect.size());
        // Through a picture of the cell: rendering a widget straight into the view's painter
        // is not placed reliably while the view paints.
        p->drawPixmap(option.rect.topLeft(), w->grab());
    }

    bool editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (e->type() != QEvent::MouseButtonRelease)
            return grid_delegate::editorEvent(e, model, option, index);
        form_control* c = column_.current_control(index.row());
        if (!c)
            return false;
        auto* m = static_cast<QMouseEvent*>(e);
        QWidget* w = c->widget();
        w->resize(option.rect.size());
        const QPoint at = m->position().toPoint() - option.rect.topLeft();
        QWidget* target = w->childAt(at);
        if (!target)
            target = w;
        const QPointF local = target->mapFrom(w, at);
        QMouseEvent press(QEvent::MouseButtonPress, local, m->globalPosition(), m->button(), m->buttons() | m->button(),
                          m->modifiers());
        QMouseEvent release(QEvent::MouseButtonRelease, local, m->globalPosition(), m->button(), m->buttons(),
                            m->modifiers());
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
        return true;
    }

private:
    cell_column& column_;
};

}  // namespace

cell_column::cell_column(grid_view& grid, const QString& name, const QString& source, int width)
    : grid_column(grid, name, source, width)
{
}

void cell_column::adopt(form_control* c)
{
    QWidget* w = c->widget();
    w->setParent(&grid());   // a control of the form, never shown by itself
    w->hide();
    if (cells_.empty())
        grid().setItemDelegateForColumn(column(), new cell_delegate(*this, this));
    cells_.push_back(c);
}

form_control* cell_column::cell(const QString& name) const
{
    for (form_control* c : cells_)
        if (c->name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

form_control* cell_column::current_control(int row) const
{
    if (cells_.empty())
        return nullptr;
    if (dynamic_current_control) {
        const xbase::value v = grid().model_().value_at(row, column());
        if (form_control* c = cell(dynamic_current_control(v)))
            return c;
    }
    return cells_.front();
}

}  // namespace forms
