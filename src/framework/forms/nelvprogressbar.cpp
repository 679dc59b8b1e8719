#include "framework/forms/nelvprogressbar.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QPointer>

#include "framework/forms/nelvcmdbutton.h"

namespace {

// While a job lets its bar be drawn, only the stop button takes the user's input: a click
// elsewhere could close the job's form or start a second job under the first one.
class stop_only_input : public QObject {
public:
    explicit stop_only_input(nelvprogressbar& bar) : bar_(&bar) { QCoreApplication::instance()->installEventFilter(this); }
    ~stop_only_input() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && bar_)
                bar_->stop();
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            // Judged where the window receives it, before it picks (and grabs) a widget, and
            // again at the widget.
            QWidget* target = o->isWidgetType()
                                  ? static_cast<QWidget*>(o)
                                  : QApplication::widgetAt(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
            return !(bar_ && bar_->cmdstop && target == bar_->cmdstop && bar_->cmdstop->isEnabled());
        }
        default:
            return false;
        }
    }

private:
    QPointer<nelvprogressbar> bar_;
};

constexpr int stop_gap = 4;

}  // namespace

nelvprogressbar::nelvprogressbar(const QString& name, QWidget* parent, int width, int height) : QWidget(parent)
{
    setObjectName(name);
    resize(width, height);
    shpBar = new QFrame(this);
    shpBar->setObjectName(QStringLiteral("shpBar"));
    shpBar->setFrameShape(QFrame::NoFrame);
    shpBar->setAutoFillBackground(true);
    QPalette p = shpBar->palette();
    p.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    shpBar->setPalette(p);
    nmaxwidth = width;
    place_bar();   // starts empty
}

xbase::value nelvprogressbar::value() const
{
    return xbase::value(xbase::decimal::from_double(npercent, 2));
}

void nelvprogressbar::set_value(const xbase::value& v)
{
    update(v.is_numeric() ? v.number().to_double() : 0.0);
}

void nelvprogressbar::set_stoppable(bool on)
{
    if (on == stoppable())
        return;
    if (on) {
        cmdstop = new nelvcmdbutton(QStringLiteral("cmdstop"), this);
        cmdstop->setFocusPolicy(Qt::NoFocus);
        cmdstop->setText(QStringLiteral("* cmdstop"));   // until a form's text row is read
        texts_read_ = false;
        if (isVisible())
            cmdstop->init_texts();
        texts_read_ = isVisible() && form();
        connect(cmdstop, &QPushButton::clicked, this, &nelvprogressbar::stop);
        cmdstop->show();
    } else {
        delete cmdstop;
        cmdstop = nullptr;
    }
    place_bar();
}

void nelvprogressbar::reset()
{
    stopped = false;
    npercent = 0;
    if (cmdstop)
        cmdstop->setEnabled(true);
    place_bar();
}

void nelvprogressbar::stop()
{
    if (stopped)
        return;
    stopped = true;
    if (cmdstop)
        cmdstop->setEnabled(false);   // pressed once is enough
    emit stop_requested();
}

bool nelvprogressbar::update(double current)
{
    const double percent = std::clamp(current, 0.0, 100.0);
    if (percent != npercent) {
        npercent = percent;
        place_bar();
        let_draw();
    } else if (cmdstop) {
        let_draw();   // a stop may come between two changes of the share
    }
    return !stopped;
}

void nelvprogressbar::let_draw()
{
    // A long job runs on the interface thread: let the bar be drawn now, and the stop
    // button be pressed.
    if (!cmdstop) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    stop_only_input guard(*this);
    QCoreApplication::processEvents();
}

void nelvprogressbar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    place_bar();
}

void nelvprogressbar::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (cmdstop && !texts_read_ && form()) {
        texts_read_ = true;
        cmdstop->init_texts();
        place_bar();
    }
}

void nelvprogressbar::place_bar()
{
    int track = width();   // a layout may have resized the bar since it was designed
    if (cmdstop) {
        const int w = std::max(cmdstop->sizeHint().width(), 60);
        cmdstop->setGeometry(std::max(0, width() - w), 0, std::min(w, width()), height());
        track = std::max(0, width() - w - stop_gap);
    }
    nmaxwidth = track;
    shpBar->setGeometry(0, 0, int(std::lround(npercent / 100.0 * nmaxwidth)), height());
}
