#include "guests/guest_list.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

#include "framework/forms/grid_delegate.h"
#include "framework/forms/drag_pointers.h"
#include "framework/forms/guest_drag.h"
#include "platform/db/cursor.h"

namespace guests {

namespace {

// The note column in red, but on the current row, which keeps its white on blue.
class note_delegate : public forms::grid_delegate {
public:
    explicit note_delegate(guest_list& list) : forms::grid_delegate(&list), list_(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        forms::grid_delegate::initStyleOption(o, i);
        if (list_.model_().record_at(i.row()) != list_.model_().highlight())
            o->palette.setBrush(QPalette::Text, QColor(Qt::red));
    }

private:
    guest_list& list_;
};

}  // namespace

guest_list::guest_list(const QString& name, const QString& alias, QWidget* parent) : nelvgrid(name, alias, parent)
{
    setDragEnabled(false);  // the view's own drag would carry its cells' text; ours is started below
    model_().bold_row = [this](int row) { return master_row(row); };
    // read with every row, as the bold rows are painted
    model_().also_read({QStringLiteral("guest"), QStringLiteral("guestma")});
}

void guest_list::show_in_red(int column)
{
    setItemDelegateForColumn(column, new note_delegate(*this));
}

int guest_list::field(const char* name) const
{
    const db::cursor* c = source();
    return c ? c->field_index(QString::fromLatin1(name)) : -1;
}

// Asked for every cell painted: the fields are looked up once per cursor.
const guest_list::master_fields& guest_list::masters() const
{
    const db::cursor* c = model_().source();
    if (c != masters_.of)
        masters_ = {c, c ? c->field_index(QStringLiteral("guest")) : -1, c ? c->field_index(QStringLiteral("guestma")) : -1};
    return masters_;
}

bool guest_list::master_row(int row) const
{
    const master_fields& m = masters();
    const xbase::value guest = model_().field_at(row, m.guest);
    if (guest.is_null())
        return false;
    const xbase::value ma = model_().field_at(row, m.guestma);
    return ma.is_null() || ma.text().trimmed().isEmpty();
}

QMimeData* guest_list::drag_data(int row) const
{
    const xbase::value guest = model_().field_at(row, field("guest"));
    if (guest.is_null() || guest.text().trimmed().isEmpty())
        return nullptr;
    // the row's own guest file: the list shows the whole table
    const QString house = model_().field_at(row, field("org")).text() + model_().field_at(row, field("firm")).text();
    return forms::make_guest_drag(house, guest.text());
}

void guest_list::mousePressEvent(QMouseEvent* e)
{
    nelvgrid::mousePressEvent(e);
    press_row_ = -1;
    if (e->button() == Qt::RightButton)
        return;
    const QModelIndex at = indexAt(e->position().toPoint());
    if (at.isValid() && at.column() == guest_column) {
        press_row_ = at.row();
        press_at_ = e->position().toPoint();
    }
}

void guest_list::mouseMoveEvent(QMouseEvent* e)
{
    // a press on a number becomes a drag once the mouse leaves the click's reach, so that a
    // click still only chooses the row
    if (press_row_ >= 0 && (e->buttons() & ~Qt::RightButton) &&
        (e->position().toPoint() - press_at_).manhattanLength() >= QApplication::startDragDistance()) {
        const int row = std::exchange(press_row_, -1);
        if (QMimeData* data = drag_data(row)) {
            auto* drag = new QDrag(this);
            drag->setMimeData(data);
            forms::set_drag_pointers(*drag);
            drag->exec(Qt::CopyAction);
        }
        return;
    }
    nelvgrid::mouseMoveEvent(e);
}

void guest_list::mouseReleaseEvent(QMouseEvent* e)
{
    press_row_ = -1;
    nelvgrid::mouseReleaseEvent(e);
}

}  // namespace guests
