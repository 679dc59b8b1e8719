/*
 * Builds a bar of buttons from a fixed list of menu keys, using the same text rows and action
 * names as the menu. A button's state lives in two properties on its action: hq_available, set
 * once at construction, and hq_open, set while its form is open. on() and set_form_open() combine
 * them, so a button is enabled when its action is available and its form is not open. The
 * constructor does not position the bar; place() docks it or turns it into a floating window.
 */
#include "shell/main_toolbar.h"

#include <map>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStyle>
#include <QPainter>
#include <QToolButton>

#include "framework/globals.h"
#include "platform/xbase/convert.h"
#include "shell/main_menu.h"

namespace shell {

namespace {

// The program's pictures are not part of this build: the style's standard ones stand in.
QIcon picture(const QString& key)
{
    static const std::map<QString, QStyle::StandardPixmap> map{
        {QStringLiteral("menu310"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("menu320"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("menu135"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("menu105"), QStyle::SP_FileIcon},
        {QStringLiteral("menu110"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("menu010"), QStyle::SP_DriveHDIcon},
        {QStringLiteral("menu410"), QStyle::SP_FileDialogListView},
        {QStringLiteral("menu138"), QStyle::SP_MessageBoxInformation},
        {QStringLiteral("menua10"), QStyle::SP_DialogHelpButton},
        {QStringLiteral("menu180"), QStyle::SP_DialogCloseButton},
    };
    // A key without a picture gives a null icon, so a new key in buttons() needs an entry in this
    // map as well.
    const auto it = map.find(key);
    if (it == map.end())
        return QIcon();
    const QIcon standard = QApplication::style()->standardIcon(it->second);
    // The style pales a picture by its colours, which leaves a dark glyph as dark as the
    // live one: the disabled form is the picture drawn faint, for both sizes.
    QIcon icon;
    // These are the two icon sizes the constructor chooses between, so neither has to be scaled
    // from the other.
    for (const int side : {16, 32}) {
        const QPixmap normal = standard.pixmap(side, side);
        QPixmap faint(normal.size());
        // The copy needs the same pixel ratio as its source. For a source of 32 pixels at ratio 2,
        // a copy left at ratio 1 would be painted on only 16 by 16 of its pixels.
        faint.setDevicePixelRatio(normal.devicePixelRatio());
        // A new pixmap has undefined content, which would show through the faint drawing.
        faint.fill(Qt::transparent);
        QPainter p(&faint);
        p.setOpacity(0.3);
        p.drawPixmap(0, 0, normal);
        // Painting has to be finished before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(normal, QIcon::Normal);
        icon.addPixmap(faint, QIcon::Disabled);
    }
    return icon;
}

}  // namespace

const QStringList& main_toolbar::buttons()
{
    // The last empty key puts a separator between the buttons and the user box.
    static const QStringList b{QStringLiteral("menu310"), QStringLiteral("menu320"), QStringLiteral("menu135"), QString(),
                               QStringLiteral("menu105"), QStringLiteral("menu110"), QString(),
                               QStringLiteral("menu010"), QString(), QStringLiteral("menu410"), QString(),
                               QStringLiteral("menu138"), QString(), QStringLiteral("menua10"), QString(),
                               QStringLiteral("menu180"), QString()};
    return b;
}

main_toolbar::main_toolbar(QMainWindow& w, nelv& config, const menu_actions& actions, bool tiny, const QString& old1)
    : QToolBar(&w)
{
    setObjectName(QStringLiteral("m_maintool"));
    setWindowTitle(QString());
    setMovable(true);
    setIconSize(tiny ? QSize(16, 16) : QSize(32, 32));
    for (const QString& key : buttons()) {
        if (key.isEmpty()) {
            addSeparator();
            continue;
        }
        const auto t = main_menu::visible(config, key);
        const menu_row* row = menu_table::find(key);
        // The row menu010 itself is marked always; in the menu it disappears with its pad. The
        // toolbar has no pads, so the condition old1 "0" is tested here.
        if (!t || !row || (key == QLatin1String("menu010") && old1 != QLatin1String("0")))
            continue;
        const QString action = QString::fromLatin1(row->action);
        QAction* a = addAction(picture(key), t->status.isEmpty() ? t->label : t->status);
        a->setObjectName(key);
        a->setStatusTip(t->status);
        const bool available = actions.available && actions.available(action);
        a->setProperty("hq_available", available);
        // This stays the table's action even for menu010, whose click runs "#quick_cash", so
        // set_form_open("s_cash", true) still finds that button.
        a->setProperty("hq_action", action);
        a->setEnabled(available);
        // --- cash-desk sale
        // the cash-desk button starts a sale at once (the menu entry opens the desk idle)
        const QString run_as = key == QLatin1String("menu010") ? QStringLiteral("#quick_cash") : action;
        // --- end cash-desk sale
        if (available)
            connect(a, &QAction::triggered, this, [run = actions.run, run_as] { run(run_as); });
        if (QWidget* b = widgetForAction(a))
            b->setObjectName(key);
    }
    // The user is read once, so a change of user needs a new toolbar.
    const QString user = xbase::rtrim(framework::g().user.g_user);
    user_ = new QLabel(user.isEmpty() ? QStringLiteral("???") : user, this);
    user_->setObjectName(QStringLiteral("user"));
    // Plain text keeps a name that contains markup characters from being rendered as rich text.
    user_->setTextFormat(Qt::PlainText);
    user_->setMargin(4);
    addWidget(user_);
}

void main_toolbar::place(QMainWindow& w, const QString& where)
{
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    if (where == QLatin1String("1"))
        area = Qt::LeftToolBarArea;
    else if (where == QLatin1String("2"))
        area = Qt::RightToolBarArea;
    else if (where == QLatin1String("3"))
        area = Qt::BottomToolBarArea;
    if (where != QLatin1String("4")) {
        w.addToolBar(area, this);
    } else {
        // floating: a tool window of its own over the main window
        setParent(&w, Qt::Tool | Qt::FramelessWindowHint);
        // The size must be settled before centring. A bar of 600 by 40 over a window of 1280 by
        // 800 gets the offset 340, 380; a bar wider than the window starts at its left edge. The
        // offset is mapped to the screen because the bar is now a window.
        adjustSize();
        const int left = std::max(0, (w.width() - width()) / 2);
        const int top = std::max(0, (w.height() - height()) / 2);
        move(w.mapToGlobal(QPoint(left, top)));
        show();
    }
}

void main_toolbar::on()
{
    setEnabled(true);
    for (QAction* a : actions())
        if (!a->objectName().isEmpty())
            a->setEnabled(a->property("hq_available").toBool() && !a->property("hq_open").toBool());
}

void main_toolbar::set_form_open(const QString& action, bool open)
{
    for (QAction* a : actions())
        if (a->property("hq_action").toString() == action) {
            a->setProperty("hq_open", open);
            a->setEnabled(a->property("hq_available").toBool() && !open);
        }
}

void main_toolbar::off()
{
    for (QAction* a : actions())
        if (!a->objectName().isEmpty())
            a->setEnabled(false);
}

QToolButton* main_toolbar::button(const QString& key) const
{
    for (QAction* a : actions())
        if (a->objectName() == key)
            return qobject_cast<QToolButton*>(widgetForAction(a));
    return nullptr;
}

}  // namespace shell
