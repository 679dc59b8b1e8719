/*
 * A cell asks picture_for for its pixmap once, when it is built; that tries the installed file and
 * then drawn_picture, so a state with a picture name shows something even without its file.
 * Left-button releases on the label or on the space around it meet in click, which lets them
 * through only for an editable cell. A blank state has no label, and picture_ stays null.
 */
#include "framework/forms/state_cell.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "framework/globals.h"
#include "platform/os/install_path.h"

namespace forms {

state_cell::state_cell(const QString& name, const QString& picture, const QString& file, bool editable, QWidget* parent)
    : QWidget(parent), file_(file), editable_(editable)
{
    setObjectName(name);
    setAttribute(Qt::WA_NoSystemBackground);   // the row's colours show around the picture
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!picture.isEmpty()) {
        picture_ = new QLabel(this);
        picture_->setObjectName(picture);
        picture_->setAlignment(Qt::AlignCenter);
        picture_->setPixmap(picture_for(file));
        // Mouse releases on the label go to eventFilter first.
        picture_->installEventFilter(this);
        layout->addWidget(picture_);
    }
}

QPixmap state_cell::picture_for(const QString& file)
{
    const QString folder = framework::g().run.g_appdirectory;
    const QString path = os::install_path::resolve(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder, file);
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        QPixmap p(path);
        // A file that exists but cannot be read as an image also falls through to the drawn
        // picture.
        if (!p.isNull())
            return p;
    }
    // "icons\checkweb_d.png" -> "checkweb_d"
    return drawn_picture(QFileInfo(QString(file).replace(u'\\', u'/')).completeBaseName());
}

QPixmap state_cell::drawn_picture(const QString& name)
{
    // "checkweb_d" becomes pale with state "checkweb", so both variants share one colour and mark.
    // An unknown name gives a plain grey disc.
    const bool pale = name.endsWith(QLatin1String("_d"));
    const QString state = pale ? name.chopped(2) : name;
    QColor fill = Qt::gray;
    if (state == QLatin1String("checkin"))
        fill = QColor(0, 140, 60);
    else if (state == QLatin1String("checkout"))
        fill = QColor(180, 30, 30);
    else if (state == QLatin1String("checkweb"))
        fill = QColor(20, 90, 200);
    else if (state == QLatin1String("checkno"))
        fill = QColor(150, 150, 150);
    // The cap keeps the value in range: blue (20, 90, 200) has value 200, and 270 would make
    // fromHsv return an invalid colour. A grey has hue -1, which fromHsv accepts.
    if (pale)
        fill = QColor::fromHsv(fill.hsvHue(), fill.hsvSaturation() / 3, std::min(255, fill.value() + 70));

    QPixmap p(16, 16);
    // A new QPixmap holds undefined pixels, so it is cleared before painting.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(1.5, 1.5, 13, 13);
    if (state == QLatin1String("checkno")) {
        // not yet checked: an empty ring
        g.setPen(QPen(fill, 2));
        // The inset makes up for the wider pen: the ring's path runs from 2.5 to 13.5, and a pen
        // of 2 brings its outer edge to 1.5 and 14.5, the bounds of the disc.
        g.drawEllipse(disc.adjusted(1, 1, -1, -1));
        return p;
    }
    g.setPen(pale ? Qt::NoPen : QPen(fill.darker(140), 1));
    g.setBrush(fill);
    g.drawEllipse(disc);
    g.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the globe's ellipses would be filled with the disc's colour and cover lines
    // drawn before them.
    g.setBrush(Qt::NoBrush);
    if (state == QLatin1String("checkin")) {
        // a tick
        g.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5.5)}));
    } else if (state == QLatin1String("checkout")) {
        // an arrow out to the right
        g.drawLine(QPointF(4, 8), QPointF(11.5, 8));
        g.drawPolyline(QPolygonF({QPointF(8.5, 5), QPointF(11.5, 8), QPointF(8.5, 11)}));
    } else if (state == QLatin1String("checkweb")) {
        // a globe: the rim, the equator and one meridian
        g.setPen(QPen(Qt::white, 1.2));
        g.drawEllipse(QRectF(4, 4, 8, 8));
        g.drawLine(QPointF(4, 8), QPointF(12, 8));
        g.drawEllipse(QRectF(6.5, 4, 3, 8));
    }
    return p;
}

void state_cell::click()
{
    if (editable_)
        emit clicked();
}

void state_cell::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        click();
    QWidget::mouseReleaseEvent(e);
}

bool state_cell::eventFilter(QObject* o, QEvent* e)
{
    if (o == picture_ && e->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            click();
        // The release stops here whichever button it was. Passed on, it could travel from the
        // label to mouseReleaseEvent of the cell and emit clicked twice.
        return true;
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace forms
