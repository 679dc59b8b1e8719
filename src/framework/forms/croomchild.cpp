/*
 * Turns mouse releases on an hour slot's cell into calls of the reservation hooks. The event
 * filter picks the button's action, and both actions find their reservation through ident(), which
 * uses slot() to choose the field to read. The hooks are static and so shared by the cells of
 * every grid.
 */
#include "framework/forms/croomchild.h"

#include <QMouseEvent>
#include <QRegularExpression>

#include "framework/forms/grid_view.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

std::function<void(const QString&, nelvform&, const QString&)> croomchild::open_reservation;
std::function<void(nelvform&, const QString&)> croomchild::reservation_menu;

croomchild::croomchild(forms::grid_view& g, const QString& name, const QString& source, int width)
    : nelvingridchild(g, name, source, width)
{
    g.viewport()->installEventFilter(this);
}

int croomchild::slot() const
{
    // Exactly two digits must end the source: "section07" gives 7, while "section25" matches but
    // falls outside 1 to 24 and gives 0.
    static const QRegularExpression field(QStringLiteral("section(\\d\\d)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = field.match(control_source);
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    return n >= 1 && n <= 24 ? n : 0;
}

QString croomchild::ident() const
{
    // The grid's cursor decides the row, not the mouse position.
    db::cursor* c = grid().source();
    const int n = slot();
    if (!c || n == 0 || c->eof() || c->bof())
        return {};
    const int f = c->field_index(QStringLiteral("ident") + QString::number(n));
    if (f < 0)
        return {};
    const QString id = xbase::rtrim(c->get_text(f));
    return id.isEmpty() || id == QLatin1String("S") ? QString() : id;
}

bool croomchild::click()
{
    nelvform* f = grid().form();
    const QString id = ident();
    if (!f || id.isEmpty() || !open_reservation)
        return false;
    open_reservation(framework::g().inst.g_reseredit, *f, id);
    return true;
}

bool croomchild::right_click()
{
    nelvform* f = grid().form();
    if (!f || ident().isEmpty() || !reservation_menu)
        return false;
    // The refresh can change what the row holds, so the ident is read anew below and the first one
    // is not reused.
    grid().refresh_grid();
    const QString id = ident();
    if (id.isEmpty())
        return false;
    reservation_menu(*f, id);
    return true;
}

bool croomchild::eventFilter(QObject* o, QEvent* e)
{
    if (o == grid().viewport() && e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        // The filter sees releases for the whole viewport, so each cell object answers for its own
        // column only.
        if (grid().indexAt(m->position().toPoint()).column() == column()) {
            if (m->button() == Qt::LeftButton)
                click();
            else if (m->button() == Qt::RightButton)
                right_click();
        }
    }
    // The release is passed on even after a hook has run, so the base class still handles it.
    return nelvingridchild::eventFilter(o, e);
}
