#include "guests/s_black.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvingrid.h"
#include "framework/globals.h"
#include "guests/blacklist.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using namespace engines::guests;

namespace guests {

s_black::s_black(QWidget* parent)
    : forms::config_editor(QStringLiteral("s_black"),
                    {QStringLiteral("s_blacklist"), QStringLiteral("s_blacklist"), QStringLiteral("s_blacklist1"), QStringLiteral("lkey"),
                     true},
                    parent)
{
    // identity and the two indexed terms seek as typed; the terms are held in capitals
    build.add_columns({{"blackident", "lkey"}, {.field = "search1", .tag = "search1", .upper = true},
                       {.field = "search2", .tag = "search2", .upper = true}, {"search3"}, {"descript"}, {"delete"}});
    build.add_stamp_columns();

    using namespace forms;
    build.page(QStringLiteral("Page2"),
               column({forms::text(QStringLiteral("blackident")), forms::text(QStringLiteral("search1")),
                       forms::text(QStringLiteral("search2")), forms::text(QStringLiteral("search3")),
                       forms::text(QStringLiteral("descript")).valid([this] { fill_texts(); }),
                       memo(QStringLiteral("blackinfo")).height(96).valid([this] { fill_texts(); }),
                       picker(QStringLiteral("delete")), stamps()}));
    bar->hooks.uniquekeybefore = [this] {
        const QDateTime now = os::clock::now();
        const auto& inst = framework::g().inst;
        session().at(edited_alias()).replace(
            QStringLiteral("blackident"),
            xbase::value(blacklist_identity(os::clock::today(), now.time().msecsSinceStartOfDay(), inst.g_org,
                                            inst.g_firm)));
    };
    set_designed_size(640, 460);
}

void s_black::fill_texts()
{
    db::cursor& c = session().at(edited_alias());
    if (c.eof())
        return;
    QString d = c.text(QStringLiteral("descript")).trimmed(), t = c.text(QStringLiteral("blackinfo"));
    const QString d0 = d, t0 = t;
    blacklist_fill_texts(d, t);
    if (d != d0)
        c.replace(QStringLiteral("descript"), xbase::value(d));
    if (t != t0)
        c.replace(QStringLiteral("blackinfo"), xbase::value::memo(t));
    if (d != d0 || t != t0)
        refresh_form();
}

m_black::m_black(const QString& text, QWidget* parent) : nelvform(QStringLiteral("m_black"), parent)
{
    // made while the form that searched still has the keys
    behind_ = QApplication::focusWidget();
    lorgfirm = false;
    setObjectName(QStringLiteral("m_black"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* box = new QPlainTextEdit(this);
    box->setObjectName(QStringLiteral("errorm"));
    box->setReadOnly(true);
    // the hits' texts one below the other: line breaks as the stored memos hold them (CR LF,
    // or a CR alone) become the box's own
    QString shown = blacklist_visible_part(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    box->setPlainText(shown);
    auto* close_button = new nelvcmdbutton(QStringLiteral("cmdClose"), this);
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    forms::form_builder().place(*this, forms::stack({forms::fill(box), forms::buttons({close_button})}));
    set_designed_size(420, 220);
    // the bell once, then the focus on the text
    QApplication::beep();
    QTimer::singleShot(100, box, [box] { box->setFocus(); });
    const auto close_it = [this] { close(); };
    set_dialog_keys({.escape = close_it, .enter = close_it, .buttons = false});
}

void m_black::keyPressEvent(QKeyEvent* e)
{
    // a shortcut is the form's behind (Escape with a modifier still closes this one)
    const bool shortcut = (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && e->key() != Qt::Key_Control &&
                          e->key() != Qt::Key_Alt && e->key() != Qt::Key_Shift && e->key() != Qt::Key_Meta &&
                          e->key() != Qt::Key_Escape;
    if (shortcut && behind_ && behind_->isVisible() && !isAncestorOf(behind_)) {
        e->accept();
        hand_on(*e);
        return;
    }
    nelvform::keyPressEvent(e);
}

void m_black::hand_on(const QKeyEvent& e)
{
    QPointer<QWidget> to = behind_;
    to->window()->activateWindow();
    to->setFocus(Qt::ActiveWindowFocusReason);
    // The window system gives the form's window the keys in its own time: the key follows
    // once the input has them again (as the user's would, through the shortcut test first),
    // or is dropped after a second.
    auto* wait = new QTimer(to);
    wait->setInterval(10);
    const int key = e.key();
    const Qt::KeyboardModifiers mods = e.modifiers();
    const QString text = e.text();
    connect(wait, &QTimer::timeout, to, [wait, to, key, mods, text, tries = 0]() mutable {
        const bool back = QApplication::focusWidget() == to;
        if (!back && ++tries < 100)
            return;
        wait->stop();
        wait->deleteLater();
        if (!back)
            return;
        QKeyEvent over(QEvent::ShortcutOverride, key, mods, text);
        QApplication::sendEvent(to, &over);
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        if (to)
            QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        if (to)
            QApplication::sendEvent(to, &release);
    });
    wait->start();
}

}  // namespace guests
