/*
 * Hosts the program's forms in an MDI area and holds the signed-on user's menu and toolbar, both
 * handed in from outside. Two notices can lie on the area's viewport: a permanent outage box and a
 * text read from info.txt that follows the window's size. Forms are recognised by their object
 * names, which add_form() copies to the sub-window and is_open() compares. A request to close is
 * always refused here and, if closing is allowed, passed on to on_close_request.
 */
#include "shell/main_window.h"

#include "framework/forms/nelvcmdbutton.h"

#include <QApplication>
#include <QDockWidget>
#include <QCloseEvent>
#include <QFile>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextEdit>

#include "framework/forms/shortcut_menu.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/xbase/convert.h"
#include "shell/main_menu.h"
#include "shell/main_toolbar.h"

namespace shell {

main_window::main_window(db::session& s, QWidget* parent)
    : QMainWindow(parent), s_(s), nelv1_(std::make_unique<nelv>(s, nelv::owner_info{QStringLiteral("screen"), false, {}, {}})),
      area_(new QMdiArea(this))
{
    setObjectName(QStringLiteral("screen"));
    area_->setObjectName(QStringLiteral("mdi"));
    area_->setViewMode(QMdiArea::SubWindowView);
    // a window closed (a message list, a picker, a form) hands the focus back to the window
    // the clerk was in before it, not to the oldest one
    area_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(area_);
    // The bar stays hidden until a caller shows it for a signed-on user.
    menuBar()->setVisible(false);
    resize(1280, 800);
    // the shortcut menus of every form read their texts here
    forms::shortcut_menu::set_screen(nelv1_.get());
}

main_window::~main_window()
{
    // The pointer is cleared only if it still refers to this window's object, so a registration
    // made by another window survives. This runs before nelv1_ is destroyed, so no dangling
    // pointer is left behind.
    if (forms::shortcut_menu::screen() == nelv1_.get())
        forms::shortcut_menu::set_screen(nullptr);
}

QString main_window::caption_for(nelv& n, bool zorvi)
{
    const QString prefix = zorvi ? QStringLiteral("ZORVI") : QStringLiteral("Nelv");
    // Nothing is put between prefix and label, so any space has to come from the text row. Without
    // a row the caption is "Nelv*** " or "ZORVI*** ".
    if (!n.readlabel(QStringLiteral("FC")))
        return prefix + QStringLiteral("*** ");
    return prefix + n.label();
}

void main_window::apply_settings()
{
    // the setting "statusbar": shown with an empty message, or not at all
    statusBar()->setVisible(framework::g().inst.statusbar);
    if (framework::g().inst.statusbar)
        statusBar()->showMessage(QString());
}

void main_window::set_caption_from_texts()
{
    // no user yet: the installation's language
    const QString language = framework::g().inst.g_language;
    // The text lookup works from the global language, so it is switched for this one call and put
    // back afterwards.
    framework::g().inst.g_language = framework::g().inst.g_languageorg;
    setWindowTitle(caption_for(*nelv1_, framework::g().run.g_zorvi));
    framework::g().inst.g_language = language;
}

void main_window::set_macro_appearance()
{
    // closable_ starts as false, so without this the minimised macro window would ignore a request
    // to close.
    closable_ = true;
    setWindowTitle(QStringLiteral("Nelv Macro"));
    setWindowState(Qt::WindowMinimized);
}

void main_window::show_outage_notice()
{
    // A second call keeps the existing box; nothing in this class removes it.
    if (tse_)
        return;
    const QColor red(255, 94, 94);
    QPalette p = area_->palette();
    area_->setBackground(red);
    auto* box = new QTextEdit(area_->viewport());
    box->setObjectName(QStringLiteral("d_tse"));
    box->setReadOnly(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setGeometry(0, 160, 1200, 460);
    box->setFont(QFont(QStringLiteral("Arial"), 32));
    p.setColor(QPalette::Base, red);
    // The disabled group is set as well, so the box stays red if it or its parent is disabled.
    p.setColor(QPalette::Disabled, QPalette::Base, red);
    box->setPalette(p);
    box->setPlainText(QStringLiteral("Achtung: die gesetzlich erforderliche TSE für die Kasse wurde außer Betrieb genommen! ")
                      + QStringLiteral("\r\n\r\n")
                      + QStringLiteral("Der Unternehmer hat unverzüglich die jeweilige Ausfallursache zu beheben, Maßnahmen zu "
                                       "deren Beseitigung zu treffen und dadurch sicherzustellen, dass die Anforderungen des "
                                       "§ 146a AO schnellstmöglich wieder eingehalten werden."));
    box->show();
    tse_ = box;
}

bool main_window::fill_info(const QString& folder)
{
    QFile f(QDir(folder).filePath(QStringLiteral("info.txt")));
    // When the file cannot be opened, a notice shown earlier keeps its text. An empty file still
    // counts as filled.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Anything beyond the first 65535 bytes is not shown; of a file of 70000 bytes the last 4465
    // are dropped.
    const QByteArray bytes = f.read(65535);
    f.close();
    if (!info_) {
        info_ = new QPlainTextEdit(area_->viewport());
        info_->setObjectName(QStringLiteral("x_info"));
        info_->setFrameShape(QFrame::NoFrame);
        // Disabled, the box takes no focus, and together with the mouse attribute below it lets
        // clicks through to the area. The disabled text colour is therefore set to black, or the
        // notice would appear greyed.
        info_->setEnabled(false);
        info_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        info_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        info_->setFont(QFont(QStringLiteral("Arial"), 12));
        info_->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette p = info_->palette();
        p.setColor(QPalette::Base, Qt::transparent);
        p.setColor(QPalette::Disabled, QPalette::Base, Qt::transparent);
        p.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
        info_->setPalette(p);
        info_->viewport()->setAutoFillBackground(false);
    }
    // the notice is shown as it is written: plain text in the installation's code page
    info_->setPlainText(QString::fromLocal8Bit(bytes));
    // resizeEvent() repeats this geometry, so the two have to be changed together.
    info_->setGeometry(0, 16, area_->viewport()->width(), area_->viewport()->height());
    info_->show();
    return true;
}

void main_window::clear_info()
{
    // Only the text goes; the box is kept and reused by the next fill_info().
    if (info_)
        info_->clear();
}

void main_window::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    if (info_)
        info_->setGeometry(0, 16, area_->viewport()->width(), area_->viewport()->height());
}

void main_window::add_form(QWidget* form)
{
    QMdiSubWindow* w = area_->addSubWindow(form);
    // Closing the sub-window deletes it together with the form inside, so callers must not keep a
    // plain pointer to the form beyond that.
    w->setAttribute(Qt::WA_DeleteOnClose);
    // The form needs its object name before it is added, since the name is copied once.
    w->setObjectName(form->objectName());
    form->show();
    for (nelvcmdbutton* b : form->findChildren<nelvcmdbutton*>())
        b->follow_window();
}

bool main_window::is_open(const QString& form_name) const
{
    // A hidden sub-window still counts as open, whereas a top-level window further down must be
    // visible to count.
    for (QMdiSubWindow* w : area_->subWindowList())
        if (w->objectName() == form_name || (w->widget() && w->widget()->objectName() == form_name))
            return true;
    // a bar docked at the window's edge (the reservation search bar "m_search")
    for (QDockWidget* d : findChildren<QDockWidget*>())
        if (d->objectName() == form_name)
            return true;
    // a window of its own (the layout designer "output")
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->objectName() == form_name)
            return true;
    return false;
}

void main_window::set_menu(std::unique_ptr<main_menu> m)
{
    menu_ = std::move(m);
    // pad() finds what build() has made, so the menu must be built before it is handed over.
    // Another build() creates a new list without this connection.
    if (QMenu* windows = menu_ ? menu_->pad(QStringLiteral("menu900")) : nullptr)
        connect(windows, &QMenu::aboutToShow, this, [this, windows] { list_windows(*windows); });
}

void main_window::list_windows(QMenu& menu)
{
    // The rows of the previous opening are recognised by hq_window, which the separator carries
    // too. actions() returns a copy, so deleting during the loop is harmless to the iteration.
    for (QAction* a : menu.actions())
        if (a->property("hq_window").isValid())
            delete a;  // removes it from the menu
    const QList<QMdiSubWindow*> windows = area_->subWindowList();
    if (windows.isEmpty())
        return;
    QAction* line = menu.addSeparator();
    line->setProperty("hq_window", -1);
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        ++n;
        // the first nine are reached by their digit; a caption is data, so its "&" stays a letter
        QString caption = w->windowTitle().isEmpty() && w->widget() ? w->widget()->windowTitle() : w->windowTitle();
        caption.replace(u'&', QLatin1String("&&"));
        // The second window, titled "A & B", becomes "&2 A && B", the tenth starts with "10 " and
        // has no key. The caption is inserted last, so a "%1" inside it stays as text.
        QAction* a = menu.addAction(n <= 9 ? QStringLiteral("&%1 %2").arg(n).arg(caption) : QStringLiteral("%1 %2").arg(n).arg(caption));
        a->setObjectName(QStringLiteral("window%1").arg(n));
        a->setProperty("hq_window", n);
        a->setCheckable(true);
        a->setChecked(w == area_->activeSubWindow());
        // The row outlives its window if that is closed before the list opens again; the guarded
        // pointer is then null and the click does nothing.
        QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            target->show();
            area_->setActiveSubWindow(target);
        });
    }
}

void main_window::set_toolbar(main_toolbar* t)
{
    if (toolbar_) {
        removeToolBar(toolbar_);
        // Deferred deletion lets the bar be replaced from a click on one of its own buttons, such
        // as the one for "#signoff". `t` must not be the current bar, which is given up here.
        toolbar_->deleteLater();
    }
    toolbar_ = t;
}

void main_window::closeEvent(QCloseEvent* e)
{
    // The event is refused first in every case, so the window stays until the hook ends the
    // program its own way. Without a hook nothing happens.
    e->ignore();
    if (closable_ && on_close_request)
        on_close_request();
}

}  // namespace shell
