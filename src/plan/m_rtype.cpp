#include "plan/m_rtype.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QEvent>
#include <QMainWindow>
#include <QToolButton>

#include "framework/forms/form_builder.h"
#include "framework/forms/nelvpageframe.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "plan/a_calendar16.h"

namespace plan {

m_rtype::m_rtype(a_calendar& host) : nelvform(QStringLiteral("m_rtype"), &host), host_(host)
{
    // A tool window of the host: on top of it, never the active window itself.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Made while the host holds its screen updates during a page's first fill; a window of
    // its own does not get them back with the host's.
    setUpdatesEnabled(true);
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
        group->addButton(b, i);
        row.push_back(forms::widget(b));
        options_.push_back(b);
    }
    forms::form_builder(*this, nullptr, QString()).place(*this, forms::row(QString(), std::move(row)).margins(2, 2, 2, 2).spacing(1));
    options_.front()->setChecked(true);
    // It goes where its window goes.
    host.installEventFilter(this);
    if (QWidget* main = host.window(); main != &host)
        main->installEventFilter(this);
    connect(group, &QButtonGroup::idClicked, this, [this](int i) { choose(i); });
    refresh_options();
}

bool m_rtype::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == &host_ || watched == host_.window()) && (e->type() == QEvent::Move || e->type() == QEvent::Resize) &&
        isVisible())
        place();
    return nelvform::eventFilter(watched, e);
}

void m_rtype::changeEvent(QEvent* e)
{
    nelvform::changeEvent(e);
    // A platform that activates every window shown: the host stays the active form.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        host_.activateWindow();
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
    for (int i = 1; i <= options; ++i) {
        const QString list = i <= 2 ? QStringLiteral("rtypet") : QStringLiteral("rtype");
        const QString code = i <= 2 ? QString::number(i) : type_of(i);
        const bool known = n.code(list, xbase::value(code)) && n.c_code().text(QStringLiteral("disable")).trimmed() != u"Y";
        QToolButton* b = options_[size_t(i - 1)];
        b->setVisible(known);
        if (known)
            b->setText(n.code_descript(list, xbase::value(code)).trimmed());
    }
    fit();
}

void m_rtype::place()
{
    // Docked at the left edge of the main window's work area, a column of options, while the
    // main window is wider than 850 pixels; else floating at its top left corner, a row.
    QWidget* main = host_.window();
    docked_ = main && main->width() > 850;
    for (QBoxLayout* l : findChildren<QBoxLayout*>())
        if (l->indexOf(options_.front()) >= 0)
            l->setDirection(docked_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    fit();
    QPoint at(0, 0);
    if (auto* frame = qobject_cast<QMainWindow*>(main); docked_ && frame && frame->centralWidget())
        at = frame->centralWidget()->geometry().topLeft();
    move(main ? main->mapToGlobal(at) : at);
    if (docked_ && main)
        main->update();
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
    QWidget* active = QApplication::activeWindow();
    if (active != &host_ && active != this)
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
