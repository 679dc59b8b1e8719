/*
 * Decides at timer ticks whether the form's balloon shows, and draws it. tick asks control_at what
 * lies under the pointer and text_of for its text; showit measures and places that text and calls
 * build_shapes, whose paths paintEvent draws. Two object paths carry the state between ticks: the
 * one last seen under the pointer, and the one whose balloon was clicked, set by eventFilter and
 * cleared by tick. A timer interval of 0 marks the balloon as off, which both tick and eventFilter
 * test.
 */
#include "framework/forms/wispnote.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>
#include <QUuid>

#include "framework/forms/form_control.h"
#include "framework/forms/grid_column.h"
#include "framework/forms/grid_view.h"
#include "framework/globals.h"

namespace {

// The path of `o` below the form: its own name and those of its parents ("Page1.grdpath").
QString path_of(const QObject* o, const QObject* form)
{
    QStringList parts;
    // Parents go in front, so the outermost comes first. An object without a name gives its class
    // name, which keeps the path of anything below the form from being empty.
    for (; o && o != form; o = o->parent())
        parts.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
    return parts.join(u'.');
}

// Pixels between the balloon's body and its tip: 30 for the two bubbles, 20 for the tail, none for
// a plain balloon.
int room_of(framework::wispnote_type t)
{
    return t == framework::wispnote_type::think ? 30 : t == framework::wispnote_type::speak ? 20 : 0;
}

}  // namespace

wispnote::wispnote(QWidget& form, const QString& name) : QWidget(&form), form_(form)
{
    setObjectName(name);
    uniqueid = QStringLiteral("_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    // The balloon never takes the mouse: what lies beneath gets every click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    pointer = [] { return QCursor::pos(); };
    buttons = [] { return QGuiApplication::mouseButtons(); };
    hide_balloon();
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(0);
    connect(Timer, &QTimer::timeout, this, &wispnote::tick);
    const long long delay = framework::g().inst.g_tiptimer;
    if (delay > 0) {
        // Capped at one hour before narrowing, so a huge setting cannot overflow the int.
        Timer->setInterval(int(std::min<long long>(delay, 3600000)));
        Timer->start();
        // Installed on the application, the filter sees the events of all its widgets, so
        // eventFilter has to pick out the form's own.
        QCoreApplication::instance()->installEventFilter(this);
    }
}

wispnote::~wispnote()
{
    oobjectundermouse = nullptr;
    QCoreApplication::instance()->removeEventFilter(this);
}

void wispnote::switch_off()
{
    Timer->stop();
    // Stopping the timer is not enough: the interval of 0 also makes a direct call of tick return
    // at once.
    Timer->setInterval(0);
    hide_balloon();
    QCoreApplication::instance()->removeEventFilter(this);
}

bool wispnote::isobjectonthesameform(const QWidget* w) const
{
    return w && (w == &form_ || form_.isAncestorOf(w));
}

// tick calls showit only while the balloon is invisible, so a changed text or place needs a hide
// first.
void wispnote::hide_balloon()
{
    setVisible(false);
    resize(0, 0);
    ctooltiptext.clear();
}

// Takes a point in form pixels; a hit without a control means no balloon. The balloon itself is
// not found, because widgetAt passes over children that are transparent for the mouse.
wispnote::hit wispnote::control_at(const QPoint& form_pos) const
{
    hit h;
    QWidget* w = QApplication::widgetAt(form_.mapToGlobal(form_pos));
    if (!w)
        return h;
    // A grid's empty area beyond its cells and headers shows nothing.
    for (QWidget* p = w; p; p = p->parentWidget()) {
        auto* view = qobject_cast<QAbstractItemView*>(p);
        // Only the viewport itself is looked up by cell. An editor open inside it is a widget of
        // its own and is resolved further down.
        if (!view || w != view->viewport())
            continue;
        const QModelIndex at = view->indexAt(view->viewport()->mapFrom(&form_, form_pos));
        if (!at.isValid())
            return h;
        h.control = view;
        h.path = path_of(view, &form_);
        if (auto* grid = qobject_cast<forms::grid_view*>(view)) {
            if (at.column() < int(grid->columns().size())) {
                forms::grid_column* c = grid->columns()[size_t(at.column())];
                h.column = true;
                h.column_tooltip = c->tooltiptext;
                h.path += u'.' + c->objectName();
            }
        }
        break;
    }
    if (!h.control) {
        // The control a widget belongs to (the line edit inside a spinner is the spinner).
        QWidget* c = w;
        while (c && c != &form_ && !forms::control_of(c))
            c = c->parentWidget();
        h.control = c && c != &form_ ? c : w;
        h.path = path_of(h.control, &form_);
    }
    // For a page or a grid column the height of its parent.
    QWidget* area = h.control;
    // A tab page's parent is the stack inside the QTabWidget, hence the two steps up. For a column
    // the control is already the grid.
    if ((area->parentWidget() && qobject_cast<QTabWidget*>(area->parentWidget()->parentWidget())) || h.column)
        area = h.column ? h.control : area->parentWidget();
    h.area = QRect(area->mapTo(&form_, QPoint(0, 0)), area->size());
    return h;
}

// Tries the source property, then the column's tooltip, then the control's own. A property that is
// unknown, empty or not a string falls through to the next.
QString wispnote::text_of(const hit& h) const
{
    if (!ctooltiptextsourceproperty.trimmed().isEmpty()) {
        const QVariant v = h.control->property(ctooltiptextsourceproperty.trimmed().toLatin1().constData());
        if (v.typeId() == QMetaType::QString && !v.toString().isEmpty())
            return v.toString();
    }
    if (h.column)
        return h.column_tooltip.isEmpty() ? h.control->toolTip() : h.column_tooltip;
    return h.control->toolTip();
}

// Hiding is the default; only a second tick in a row on the same path, with a text, shows or keeps
// the balloon. On entering a control the first tick finds another path stored, hides and stores
// the new one; the second finds them equal and calls showit; later ones see the balloon visible
// and leave it in place.
void wispnote::tick()
{
    if (Timer->interval() == 0 || !form_.isVisible() || !form_.updatesEnabled())
        return;
    const QPoint at = form_.mapFromGlobal(pointer());
    bool hide = true;
    QString path;
    if (lshowtips) {
        const hit h = control_at(at);
        if (h.control) {
            oobjectundermouse = h.control;
            path = h.path;
            if (cobjectclickedhierarchy != path)
                cobjectclickedhierarchy.clear();
            // The form's own surface has an empty path, which equals the cleared clicked path, so
            // it never gets a balloon.
            if (!isobjectonthesameform(h.control) || at.x() < 0 || at.y() < 0 || cobjectclickedhierarchy == path) {
                hide = true;
            } else if (cobjectundermousehierarchy == path) {
                const QString text = text_of(h);
                if (!text.isEmpty()) {
                    if (!isVisible()) {
                        ctooltiptext = text;
                        showit(at.x(), at.y());
                    }
                    hide = false;
                }
            }
        }
    }
    // A held button hides the balloon but still stores the path, so it can return at the first
    // tick after the release.
    if (hide || buttons() != Qt::NoButton) {
        hide_balloon();
        cobjectundermousehierarchy = path;
    }
    oobjectundermouse = nullptr;
}

void wispnote::showit(int x, int y)
{
    const int limit = std::max(1, framework::wispnote_text_limit(nmaximumwidth, form_.width(), ndistancefromborder));
    const QFontMetrics fm(font());
    // Measured as one line first; a text wider than the limit or with a line break is measured
    // again, wrapped. The height of 100000 only keeps the wrapping from being restricted.
    QSize text(fm.horizontalAdvance(ctooltiptext), fm.height());
    if (text.width() > limit || ctooltiptext.contains(u'\n'))
        text = fm.boundingRect(QRect(0, 0, limit, 100000), Qt::TextWordWrap, ctooltiptext).size();

    framework::wispnote_request r;
    r.type = framework::wispnote_type_of(ctype);
    r.text_width = text.width();
    r.text_height = text.height();
    r.distance = ndistancefromborder;
    r.shadow = lhasshadow;
    r.shadow_width = nshadowwidth;
    r.form_width = form_.width();
    r.form_height = form_.height();
    r.x = x;
    r.y = y;
    // Looked up again because the caller passes only a point. Without a control, the pointer's y
    // serves as one of height 0.
    const hit h = control_at(QPoint(x, y));
    r.control_top = h.control ? h.area.top() : y;
    r.control_height = h.control ? h.area.height() : 0;
    place_ = framework::place_wispnote(r);

    cposition = place_.up ? QStringLiteral("UP") : QStringLiteral("DOWN");
    nleft = place_.left;
    ntop = place_.top;
    nwidth = place_.width;
    nheight = place_.height;
    // With up, the body is at the top and the tip below it; otherwise the body starts beneath the
    // gap, 30 pixels down for a thought balloon.
    const int body_top = place_.up ? 0 : room_of(place_.type);
    text_rect_ = QRect(QPoint(0, 0), text);
    text_rect_.moveCenter(QRect(0, body_top, place_.body_width, place_.body_height).center());
    // Needs place_ filled in. It also sets the mask, so the widget has its outline before it
    // becomes visible.
    build_shapes();
    setGeometry(nleft, ntop, nwidth, nheight);
    raise();
    setVisible(true);
    update();
}

void wispnote::build_shapes()
{
    using framework::wispnote_type;
    const wispnote_type t = place_.type;
    const int room = room_of(t);
    // The half pixel centres the one-pixel border on whole pixels: a body 100 wide runs from 0.5
    // to 99.5, and its border covers exactly 0 to 100.
    const QRectF body(0.5, (place_.up ? 0 : room) + 0.5, place_.body_width - 1, place_.body_height - 1);
    body_ = QPainterPath();
    extras_ = QPainterPath();
    tail_ = false;
    if (t == wispnote_type::think) {
        body_.addEllipse(body);
    } else {
        // corners of curvature min(2 x distance, 20) on a scale where 99 is an ellipse
        const double curvature = std::min(2 * ndistancefromborder, 20) / 99.0;
        const double radius = curvature * std::min(body.width(), body.height()) / 2;
        body_.addRoundedRect(body, radius, radius);
    }
    const QPointF tip(place_.tip_x - place_.left, place_.tip_y - place_.top);
    const QPointF centre = body.center();
    const auto x_on_line = [&](double y) {
        // With the tip level with the centre the division would be by nearly zero, so the tip's
        // own x is taken.
        if (std::abs(tip.y() - centre.y()) < 0.5)
            return tip.x();
        return centre.x() + (tip.x() - centre.x()) * (y - centre.y()) / (tip.y() - centre.y());
    };
    if (t == wispnote_type::think) {
        // Two bubbles on the line from the body's centre to the tip, with their gaps in the
        // 30 pixels between body and tip.
        const QSizeF big(14, 10), small(8, 6);
        // The gap is (30 - 10 - 6) / 2 = 7. Below the body that gives 7 free, the big bubble to
        // 17, 7 free, and the small one from 24 to 30; above it the order is mirrored.
        const double gap = (room - big.height() - small.height()) / 2;
        double big_top, small_top;
        if (place_.up) {
            big_top = body.bottom() + gap;
            small_top = body.bottom() + room - small.height();
        } else {
            small_top = 0;
            big_top = small.height() + gap;
        }
        for (const auto& [size, top] : {std::pair{big, big_top}, std::pair{small, small_top}}) {
            const double left = std::max(1.0, x_on_line(top + size.height() / 2) - size.width() / 2);
            extras_.addEllipse(QRectF(QPointF(left, top), size));
        }
    } else if (t == wispnote_type::speak) {
        const double edge = place_.up ? body.bottom() : body.top();
        const double w = nfancyspeakwidth;
        // Keeps the tail's foot on the body: with a body of 100 and a tail of 30 it starts between
        // 0 and 70. The inner max keeps the upper bound from falling below 0, which std::clamp
        // does not allow.
        const double base = std::clamp(x_on_line(edge) - w / 2, 0.0, std::max(0.0, place_.body_width - w));
        // The base lies one pixel inside the body, so no gap shows between body and tail.
        const double in = place_.up ? -1 : 1;
        // paintEvent relies on this order: both foot points first, the tip third.
        QPolygonF tail({QPointF(base, edge + in), QPointF(base + w - 1, edge + in), tip});
        extras_.addPolygon(tail);
        extras_.closeSubpath();
        tail_ = true;
    }
    // Only the balloon's own shapes are drawn (and taken as its area).
    QPainterPath all = body_.united(extras_);
    // The mask has to include the shifted shadow, or the shadow would be cut off.
    if (lhasshadow && t != wispnote_type::plain)
        all = all.united(all.translated(nshadowwidth, nshadowwidth));
    setMask(QRegion(all.toFillPolygon().toPolygon()));
}

// The shadow goes first so that body and tail cover it, leaving just its offset edge; the text
// goes last.
void wispnote::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = palette().color(QPalette::ToolTipBase);
    const QColor ink = palette().color(QPalette::ToolTipText);
    if (lhasshadow && place_.type != framework::wispnote_type::plain) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(body_.translated(nshadowwidth, nshadowwidth));
        p.drawPath(extras_.translated(nshadowwidth, nshadowwidth));
    }
    p.setPen(QPen(ink, 1));
    p.setBrush(fill);
    p.drawPath(body_);
    if (tail_) {
        // the tail in the fill colour, its two slanted edges in the border colour
        const QPolygonF tail = extras_.toFillPolygon();
        // Filled without a pen, the tail covers the body's border at its foot, so the two look
        // like one shape.
        p.setPen(Qt::NoPen);
        p.drawPolygon(tail);
        p.setPen(QPen(ink, 1));
        if (tail.size() >= 3) {
            p.drawLine(tail[0], tail[2]);
            p.drawLine(tail[1], tail[2]);
        }
    } else {
        p.drawPath(extras_);
    }
    p.setPen(ink);
    p.drawText(text_rect_, Qt::AlignCenter | Qt::TextWordWrap, ctooltiptext);
}

bool wispnote::eventFilter(QObject* o, QEvent* e)
{
    if (Timer->interval() == 0 || !o->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(o);
    if (e->type() == QEvent::ToolTip && lshowtips && isobjectonthesameform(w))
        return true;   // the balloon stands in for the standard tooltips
    if (e->type() == QEvent::MouseButtonPress && isVisible() && isobjectonthesameform(w)) {
        const QPoint global = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        // The mask follows the outline, so a click in a corner of the widget's rectangle outside
        // the balloon does not count.
        if (mask().contains(mapFromGlobal(global))) {
            // A click on the balloon: it reaches the control underneath (the balloon takes
            // no mouse), the balloon goes, and that control gets none until the pointer
            // leaves it.
            Timer->stop();
            // tick keeps the balloon hidden while this path is under the pointer and clears it at
            // the first different one.
            cobjectclickedhierarchy = cobjectundermousehierarchy;
            hide_balloon();
            Timer->start();
        }
    }
    return false;
}
