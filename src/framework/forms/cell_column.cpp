#include "framework/forms/cell_column.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <map>
#include <optional>

#include "framework/forms/form_control.h"
#include "framework/forms/grid_delegate.h"
#include "framework/forms/grid_view.h"

namespace forms {

namespace {

// What a button cell's picture shows: the same look for every row until it changes.
// Other controls (and any under a style sheet) are drawn for each row.
struct look {
    QSize size;
    bool enabled = false, checked = false, down = false;
    qint64 palette = 0, icon = 0;
    QString font, text;
    const QStyle* style = nullptr;
    qreal ratio = 1;
    bool operator==(const look&) const = default;
};

std::optional<look> look_of(const QWidget& w)
{
    const auto* b = qobject_cast<const QAbstractButton*>(&w);
    if (!b || !w.styleSheet().isEmpty() || w.style()->name().isEmpty())
        return std::nullopt;
    return look{w.size(), w.isEnabled(), b->isChecked(), b->isDown(), w.palette().cacheKey(), b->icon().cacheKey(),
                w.font().key(), b->text(), w.style(), w.devicePixelRatioF()};
}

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
        // is not placed reliably while the view paints. A button looks the same in every
        // row: its picture is made once for as long as its look stays.
        const std::optional<look> now = look_of(*w);
        if (!now) {
            p->drawPixmap(option.rect.topLeft(), w->grab());
            return;
        }
        picture& pic = pictures_[w];
        if (pic.shows != *now || pic.pixmap.isNull())
            pic = {*now, w->grab()};
        p->drawPixmap(option.rect.topLeft(), pic.pixmap);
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
    struct picture {
        look shows;
        QPixmap pixmap;
    };
    mutable std::map<const QWidget*, picture> pictures_;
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
