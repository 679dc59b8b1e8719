#include "framework/forms/close_with.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace forms {

namespace {

// Closes its window once the owner is hidden or closed; gone with either of them.
class closer : public QObject {
public:
    static constexpr const char* name = "hq_close_with";
    closer(QWidget& window, QWidget& owner, std::function<void()> close)
        : QObject(&window), window_(&window), owner_(&owner), close_(std::move(close))
    {
        setObjectName(QString::fromLatin1(name));
        owner.installEventFilter(this);
        connect(&owner, &QObject::destroyed, this, [this] { close_window(); });
    }
    ~closer() override
    {
        if (owner_)
            owner_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == owner_ && (e->type() == QEvent::Hide || e->type() == QEvent::Close))
            QMetaObject::invokeMethod(this, [this] { close_window(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void close_window()
    {
        // a hide the owner came back from (a page change, a redraw) leaves the window
        if (owner_ && owner_->isVisible())
            return;
        if (window_ && close_) {
            close_();
        } else if (window_) {
            QWidget* outer = window_;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget()))
                outer = sub;
            outer->close();
        }
    }
    QPointer<QWidget> window_, owner_;
    std::function<void()> close_;
};

}  // namespace

void close_with(QWidget& window, QWidget* owner, std::function<void()> close)
{
    if (!owner || owner == &window || window.isAncestorOf(owner))
        return;
    // one owner at a time: the newest
    const QObjectList kids = window.children();
    for (QObject* c : kids)
        if (c->objectName() == QLatin1String(closer::name))
            if (auto* old = dynamic_cast<closer*>(c))
                delete old;
    new closer(window, *owner, std::move(close));
}

}  // namespace forms
