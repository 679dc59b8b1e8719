/*
 * Paints the parts of the attraction calendar and turns the mouse events on them into calls on the
 * a_attrcal control. Columns and boxes pass mouse positions on in global coordinates, while the
 * drag proxy works in the calendar's own coordinates and asks it for the column and the times
 * under the mouse. A proxy reads colour, lock and date limits from the look of the box it was
 * started from. State icons go through one painter, shared by the boxes and by the pictures made
 * for labels.
 */
#include "desk_api/widgets/attrcal_parts.h"

#include <map>

#include <QFile>
#include <QMouseEvent>
#include <QPainter>

#include "framework/globals.h"
#include "platform/os/install_path.h"

#include "desk_api/widgets/a_attrcal.h"

using namespace engines::attractions;

namespace attractions {

// The lowest byte is red: 255 gives pure red, 65280 gives (65280 % 65536) / 256 = 255 green, and
// 16777215 gives 255 in all three, white. The value has to lie between 0 and 16777215 to make a
// valid colour.
QColor colour_of(long long c) { return QColor(int(c % 256), int((c % 65536) / 256), int(c / 65536)); }

namespace {

// The picture file of a state icon, empty when the program folder has none.
QString icon_file(const QString& icon)
{
    // Built once, on the first call. `imgwarn` has no entry, so the warning icon is drawn as a
    // marked square whatever the program folder holds.
    static const std::map<QString, QString> files{
        {QStringLiteral("imglock"), QStringLiteral("alock")},          {QStringLiteral("imgunlock"), QStringLiteral("aunlock")},
        {QStringLiteral("imgvou"), QStringLiteral("voucher")},         {QStringLiteral("imgvounew"), QStringLiteral("voucher-new")},
        {QStringLiteral("imgvouupd"), QStringLiteral("voucher-update")}, {QStringLiteral("imgord"), QStringLiteral("order")},
        {QStringLiteral("imgordnew"), QStringLiteral("order-new")},   {QStringLiteral("imgordupd"), QStringLiteral("order-update")},
    };
    const auto it = files.find(icon);
    if (it == files.end())
        return {};
    const QString path = os::install_path::resolve(framework::g().run.g_appdirectory, QStringLiteral("iconsnew/") + it->second + QStringLiteral(".bmp"));
    return !path.isEmpty() && QFile::exists(path) ? path : QString();
}

}  // namespace

void paint_state_icon(QPainter& p, const QRect& r, const QString& icon)
{
    if (const QString file = icon_file(icon); !file.isEmpty()) {
        p.drawPixmap(r, QPixmap(file));
        return;
    }
    const bool warn = icon == u"imgwarn", upd = icon.endsWith(u"upd"), fresh = icon.endsWith(u"new");
    p.setBrush(warn ? QColor(255, 200, 0) : upd ? QColor(255, 140, 140) : fresh ? QColor(200, 230, 255) : QColor(200, 255, 200));
    p.setPen(Qt::black);
    p.drawRect(r);
    // `imgunlock` is tested before the search for "lock", which it also contains; the other way
    // round an unlocked event would show "L". A name that matches nothing here shows "O", the mark
    // of the order icons.
    p.drawText(r, Qt::AlignCenter, warn                     ? QStringLiteral("!")
                                   : icon == u"imgunlock"   ? QStringLiteral("U")
                                   : icon.contains(u"lock") ? QStringLiteral("L")
                                   : icon.contains(u"vou")  ? QStringLiteral("V")
                                                            : QStringLiteral("O"));
}

QPixmap state_icon(const QString& icon)
{
    // One pixel larger each way than the 16 x 14 icon, because drawRect with a one-pixel pen puts
    // the right and bottom edges just outside its rectangle, here at x = 16 and y = 14.
    QPixmap pm(17, 15);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint_state_icon(p, QRect(0, 0, 16, 14), icon);
    return pm;
}

attrcaltime::attrcaltime(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(220, 220, 220));
    setPalette(p);
    setAttribute(Qt::WA_TransparentForMouseEvents);  // the axis does not react to the mouse
}

void attrcaltime::set_marks(std::vector<axis_mark> marks, int row_height)
{
    marks_ = std::move(marks);
    row_height_ = row_height;
    update();
}

void attrcaltime::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QColor(128, 128, 128));
    const int h = fontMetrics().height();
    for (const axis_mark& m : marks_) {
        if (m.line_shown)
            p.drawLine(0, m.y, width(), m.y);
        // A label is drawn only where it fits whole above the end of the row: with a text height
        // of 15 and a row height of 300, a mark at 285 gets its text and one at 286 does not. Its
        // line does not depend on this.
        if (m.label && m.y + h <= row_height_)
            p.drawText(QRect(2, m.y, width() - 2, h), Qt::AlignLeft | Qt::AlignTop, m.text);
    }
}

attrcalcontainer::attrcalcontainer(a_attrcal& cal, QWidget* parent) : QWidget(parent), grid(cal) {}

void attrcalcontainer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QColor(192, 192, 192));
    for (int y : lines)
        p.drawLine(0, y, width(), y);
}

void attrcalcontainer::mousePressEvent(QMouseEvent* e)
{
    grid.press_empty();
    e->accept();
}

void attrcalcontainer::mouseReleaseEvent(QMouseEvent* e) { grid.release_mouse(e->globalPosition().toPoint()); }

attrcalevent::attrcalevent(a_attrcal& cal, attrcalcontainer& column, box_look l, int pos)
    : QWidget(&column), look(std::move(l)), gridpos(pos), container(column), cal_(cal)
{
    const box_place& b = look.place;
    // Trip strip and event share one pixel row, so that their edges meet. With a trip height of 20
    // and an event height of 40 the event starts at 19 and the widget is 59 high. paintEvent
    // repeats this sum and must stay in step with it.
    const int trip = b.trip_height > 0 ? b.trip_height - 1 : 0;
    setGeometry(b.left, b.top, std::max(b.width, 1), std::max(trip + b.event_height, 1));
    setToolTip(look.name.isEmpty() ? look.caption : look.caption + u'\n' + look.name);
}

void attrcalevent::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const box_place& b = look.place;
    const int trip = b.trip_height > 0 ? b.trip_height - 1 : 0;
    if (b.trip_height > 0) {
        p.fillRect(QRect(0, 0, width(), b.trip_height), QColor(232, 232, 232));
        p.drawText(QRect(2, 0, width() - 2, b.trip_height), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("%1 Min").arg(look.trip));
    }
    // One pixel narrower and lower than the event's area, so that the right and bottom edges of
    // the outline still fall inside the widget.
    const QRect ev(0, trip, width() - 1, b.event_height - 1);
    p.fillRect(ev, colour_of(look.bcolor));
    p.setPen(Qt::black);
    p.drawRect(ev);
    p.setPen(colour_of(look.fcolor));
    const QRect text(ev.adjusted(2, 1, -2, -1));
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, look.caption);
    if (!look.name.isEmpty())
        p.drawText(text.adjusted(0, fontMetrics().height(), 0, 0), Qt::AlignLeft | Qt::AlignTop, look.name);
    if (look.show_number) {
        const QString n = QString::number(look.numberat);
        const int w = fontMetrics().horizontalAdvance(n) + 8, h = fontMetrics().height();
        const QRect badge(ev.right() - w, ev.top(), w, h);
        p.setBrush(Qt::white);
        p.setPen(Qt::black);
        p.drawRoundedRect(badge, 4, 4);
        p.drawText(badge, Qt::AlignCenter, n);
    }
    // the state icons, centred in a row at the bottom of the event
    int x = std::max((ev.width() - int(look.icons.size()) * 17) / 2, 0);
    // Each icon takes 17 pixels, 16 for the picture and one as a gap. Three icons in an event 99
    // wide start at (99 - 51) / 2 = 24. In a box too narrow for them the row starts at 0 and is
    // cut off on the right; in a low box the icons move up no further than the event's top.
    for (const QString& icon : look.icons) {
        paint_state_icon(p, QRect(x, std::max(ev.top(), ev.bottom() - 16 - 2), 16, 14), icon);
        x += 17;
    }
    if (selected) {
        p.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void attrcalevent::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        cal_.press_box(*this, e->globalPosition().toPoint());
    // Accepted for the other buttons too: an ignored press would go on to the column behind, whose
    // handler reports a press on empty space.
    e->accept();
}

void attrcalevent::mouseMoveEvent(QMouseEvent* e) { cal_.move_mouse(e->globalPosition().toPoint()); }

void attrcalevent::mouseReleaseEvent(QMouseEvent* e)
{
    cal_.release_mouse(e->globalPosition().toPoint());
    e->accept();
}

void attrcalevent::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The platform's double-click counts as the second press.
    cal_.press_box(*this, e->globalPosition().toPoint());
    e->accept();
}

// The proxy is a child of the calendar, not of the column, so it can be moved across columns. It
// starts exactly over its box and hidden, and dragmove shows it once the mouse has left the point
// of the press. It takes no mouse events itself.
attrcaldragdummy::attrcaldragdummy(a_attrcal& cal, attrcalevent& box, QPoint press)
    : QWidget(&cal), origin(&box), start(press), cal_(cal)
{
    setObjectName(QStringLiteral("dragdummy"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(QRect(box.mapTo(&cal, QPoint(0, 0)), box.size()));
    hide();
}

void attrcaldragdummy::dragmove(QPoint at)
{
    if (!origin)
        return;
    if (at == start) {
        hide();
        return;
    }
    // The box's place plus the way the mouse has gone since the press: pressed at (100, 50) and
    // now at (130, 45), the proxy lies 30 to the right of its box and 5 above it.
    move(origin->mapTo(&cal_, QPoint(0, 0)) + (at - start));
    attrcalcontainer* col = cal_.column_at(cal_.mapToGlobal(at));
    // A drop needs a column under the mouse, an unlocked box and a column date within the box's
    // limits, both ends included. paintEvent shows the answer: the box's colour and the new times,
    // or grey with a cross.
    taken = col && !origin->look.locked && col->regdate >= origin->look.minregdate && col->regdate <= origin->look.maxregdate;
    if (taken) {
        const dropped_times t = cal_.drop_times(*this, at);
        startlabel = hhmm(t.begin);
        endlabel = hhmm(t.end);
    } else
        startlabel.clear(), endlabel.clear();
    show();
    raise();
    update();
}

void attrcaldragdummy::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor c = taken && origin ? colour_of(origin->look.bcolor) : QColor(145, 145, 145);
    p.setBrush(QBrush(c, Qt::Dense4Pattern));
    p.setPen(QPen(c.darker(), 3));
    p.drawRect(rect().adjusted(1, 1, -2, -2));
    p.setPen(Qt::black);
    if (taken) {
        p.drawText(rect(), Qt::AlignTop | Qt::AlignHCenter, startlabel);
        p.drawText(rect(), Qt::AlignBottom | Qt::AlignHCenter, endlabel);
    } else
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("\u2715"));
}

}  // namespace attractions
