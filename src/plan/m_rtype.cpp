#include "plan/m_rtype.h"

#include <algorithm>
#include <utility>

#include <QBoxLayout>
#include <QButtonGroup>
#include <QEvent>
#include <QToolButton>

#include "framework/forms/form_builder.h"
#include "framework/forms/label_row.h"
#include "framework/forms/nelvcmdbutton.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "plan/a_calendar16.h"

namespace plan {

m_rtype::m_rtype(a_calendar& host, QWidget* dock) : nelvform(QStringLiteral("m_rtype"), dock), host_(host)
{
    lorgfirm = false;
    if (host.nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("m_rtype")))
        setWindowTitle(host.nelv1.label());
    std::vector<forms::page_item> row;
    auto* group = new QButtonGroup(this);
    for (int i = 1; i <= options; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("opt") + QString::number(i));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        // a column of options as wide as the widest
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        b->installEventFilter(this);
        group->addButton(b, i);
        row.push_back(forms::widget(b));
        options_.push_back(b);
    }
    forms::form_builder(*this, nullptr, QString()).place(*this, forms::row(QString(), std::move(row)).margins(2, 2, 2, 2).spacing(1));
    options_.front()->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, [this](int i) { choose(i); });
    refresh_options();
}

bool m_rtype::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == window_ && e->type() == QEvent::Resize)
        place();
    // A press on an option is a click into the host's window: the host becomes the form the
    // user works in, as its own controls make it (the options take no focus, which would).
    if (e->type() == QEvent::MouseButtonPress && watched->parent() == this) {
        pressed_ = true;
        if (!host_.is_active_form())
            host_.bring_to_front();
    }
    // the click, if any, comes with the release; a press let go elsewhere chose nothing
    if (e->type() == QEvent::MouseButtonRelease && watched->parent() == this)
        QMetaObject::invokeMethod(this, [this] { pressed_ = false; }, Qt::QueuedConnection);
    return nelvform::eventFilter(watched, e);
}

QString m_rtype::type_of(int i)
{
    if (i <= 1)
        return {};
    if (i == 2)
        return QStringLiteral(" ");
    return QString::number(i - 2, 16).toUpper();
}

void m_rtype::refresh_options()
{
    nelv& n = host_.nelv1;
    QList<QKeySequence> keys;
    for (const a_calendar::plan_key& k : a_calendar::keys())
        if (!k.button)
            keys << QKeySequence(k.key);
    const QString tip = nelvcmdbutton::with_keys(
        n.readlabel(QStringLiteral("FC"), QStringLiteral("m_rtype")) ? xbase::rtrim(forms::label_column(n, "header")) : QString(), keys);
    for (int i = 1; i <= options; ++i) {
        const QString list = i <= 2 ? QStringLiteral("rtypet") : QStringLiteral("rtype");
        const QString code = i <= 2 ? QString::number(i) : type_of(i);
        const bool known = n.code(list, xbase::value(code)) && n.c_code().text(QStringLiteral("disable")).trimmed() != u"Y";
        QToolButton* b = options_[size_t(i - 1)];
        b->setVisible(known);
        if (known) {
            b->setText(n.code_descript(list, xbase::value(code)).trimmed());
            b->setToolTip(tip);
        }
    }
    fit();
}

void m_rtype::step_option(int by)
{
    int i = std::max(1, options_.front()->group()->checkedId());
    for (int n = 0; n < options; ++n) {
        i = (i - 1 + by % options + options) % options + 1;
        if (!option(i)->isHidden()) {
            option(i)->click();
            return;
        }
    }
}

void m_rtype::place()
{
    // The window the host stands in: its own, or the main window once it is shown there.
    QWidget* window = host_.window();
    if (window != window_) {
        if (window_)
            window_->removeEventFilter(this);
        window_ = window;
        window->installEventFilter(this);
    }
    docked_ = window->width() > 850;
    for (QBoxLayout* l : findChildren<QBoxLayout*>())
        if (l->indexOf(options_.front()) >= 0)
            l->setDirection(docked_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    fit();
    host_.dock_bar(docked_);
}

void m_rtype::fit()
{
    // the size of the options shown, in a tool bar as on its own
    if (QLayout* l = layout()) {
        l->activate();
        setFixedSize(l->sizeHint());
    } else {
        adjustSize();
    }
}

void m_rtype::choose(int i)
{
    const bool pressed = std::exchange(pressed_, false);
    if (!pressed && !host_.is_active_form())
        return;
    desk_api::host_grid* grid = host_.active_grid();
    auto* bed = dynamic_cast<a_calendar06*>(grid);
    auto* gantt = dynamic_cast<a_calendar16*>(grid);
    if (!bed && !gantt) {
        // a page that shows one room type (the block chart) takes the type itself
        if (grid)
            grid->set_room_type(i <= 1 ? QString() : type_of(i));
        return;
    }
    // the plans' one row filter, whichever plan page shows it: the first two options lift it
    const room_filter f = i <= 2 ? room_filter{} : room_filter::of_types(room_filter::kind::room_type, {type_of(i)});
    const QModelIndex at = bed ? bed->currentIndex() : QModelIndex();
    if (bed)
        bed->set_filter(f);
    else
        gantt->set_filter(f);
    // the option stays the one pressed (a lifted filter would show the first), and "no type"
    // keeps the bed plan on its row, which the refill finds again by its key
    options_[size_t(i - 1)]->setChecked(true);
    if (i == 2 && bed && at.isValid())
        bed->setCurrentIndex(at);
    // a new choice starts the plan at its top row, but for "no type", which keeps its place
    if (i != 2 && i != last_option_)
        grid->key = QStringLiteral("X#X");
    last_option_ = i;
    host_.refreshdata();
}

}  // namespace plan
