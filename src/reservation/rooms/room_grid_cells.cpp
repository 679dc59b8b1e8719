#include "reservation/rooms/room_grid_cells.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "framework/forms/nelvform.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/rooms/s_reser_room.h"

namespace reservation {

namespace {

// Design columns: 4 room, 7 lock, 10 fill-up beds, 11 beds, 12-17 groups 1..6, 22 mix.
constexpr int room_column = 4, fix_column = 7, mix_column = 22;

// The right clicks and the tooltips of the grid's cells.
class cell_events : public QObject {
public:
    explicit cell_events(s_reser_room& grid) : QObject(&grid), grid_(grid) {}

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            const QModelIndex at = grid_.indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            const int group = count_column_group(at.column());
            if (group < 0 || !grid_.model_().go_row(at.row()))
                return false;
            grid_.setCurrentIndex(at);
            grid_.set_group(group);
            grid_.cmdout();
            return true;
        }
        if (e->type() == QEvent::ToolTip) {
            auto* h = static_cast<QHelpEvent*>(e);
            const QModelIndex at = grid_.indexAt(h->pos());
            if (at.column() != room_column)
                return false;
            const xbase::value room = grid_.model_().value_at(at.row(), room_column);
            const QString tip = room.is_text() ? room_tooltip(room.text(), note(room.text())) : QString();
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(h->globalPos(), tip, grid_.viewport());
            return true;
        }
        return false;
    }

private:
    // The room's note as the room master holds it.
    QString note(const QString& room) const
    {
        nelvform* f = grid_.form();
        if (!f)
            return {};
        QString out;
        f->session().read_rows(QStringLiteral("SELECT rotext FROM s_room WHERE org = ? AND firm = ? AND room = ?"),
                               {f->corg, f->cfirm, room}, [&](const std::vector<xbase::value>& r) {
                                   out = r[0].is_text() ? r[0].text() : QString();
                                   return false;
                               });
        return out;
    }

    s_reser_room& grid_;
};

}  // namespace

int count_column_group(int column)
{
    if (column == 10)
        return 10;
    if (column >= 11 && column <= 17)
        return column - 11;
    return -1;
}

QString room_tooltip(const QString& room, const QString& note)
{
    const QString code = xbase::rtrim(room.left(6));
    QString text = note;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text.isEmpty() ? code : code + QStringLiteral(": ") + text.left(247);
}

void attach_cell_commands(s_reser_room& grid)
{
    grid.viewport()->installEventFilter(new cell_events(grid));
    QObject::connect(&grid, &QAbstractItemView::clicked, &grid, [&grid](const QModelIndex& at) {
        if (!grid.model_().go_row(at.row()))
            return;
        if (const int group = count_column_group(at.column()); group >= 0) {
            grid.set_group(group);
            grid.cmdin();
            return;
        }
        if (at.column() != fix_column && at.column() != mix_column)
            return;
        nelvform* f = grid.form();
        db::cursor* w = f ? f->session().find(QStringLiteral("w_roomres")) : nullptr;
        if (!grid.editing() || !w || w->eof() || w->bof())
            return;
        // the tick is the row's; writetable stores it on the booking
        const QString field = at.column() == fix_column ? QStringLiteral("fix") : QStringLiteral("mix");
        w->replace(field, xbase::value(!w->logical(field)));
        grid.engine().writetable();
        grid.viewport()->update();
    });
}

}  // namespace reservation
