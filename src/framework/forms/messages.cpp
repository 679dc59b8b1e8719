/*
 * Turns text rows or ready-made questions into an answer. The row overloads read their texts
 * through a nelv and join the plain overloads, which bring the button list to its exact length and
 * hand it to ask_any. There an installed responder comes first, the default button of an
 * unattended run second, and a real box opens only when neither applies. tell keeps the same order
 * for notices, with a QMessageBox at the end.
 */
#include "framework/forms/messages.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

#include "framework/forms/form_control.h"
#include "framework/forms/label_row.h"
#include "framework/forms/m_msgbox.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/outcome.h"
#include "framework/run_log.h"
#include "platform/xbase/convert.h"

namespace forms {

namespace {

messages::responder& current_responder()
{
    // One responder for the whole process; an empty function means that none is set.
    static messages::responder r;
    return r;
}

// A missing row keeps the "***" defaults and the fallback code and reports false in `found`, so
// the callers keep their placeholder buttons too.
question base_texts(nelv& n, const QString& row, const QString& fallback_code, bool* found)
{
    question q;
    q.source = n.owner().form_name;
    q.row = row;
    q.code = fallback_code;
    *found = n.readlabel(QStringLiteral("FC"), row);
    if (*found) {
        q.caption = n.label();
        q.message = xbase::rtrim(forms::label_column(n, "errorm"));
    }
    return q;
}

QString source_of(const question& q, QWidget* parent)
{
    if (!q.source.isEmpty())
        return q.source;
    if (parent && parent->window())
        return parent->window()->objectName();
    return QStringLiteral("program");
}

void log_question(const question& q, QWidget* parent, int answer)
{
    QString text = q.caption + QLatin1String(": ") + q.message;
    // With the buttons "Yes" and "No", answer 2 is logged as "No"; an answer without a button,
    // such as 3, is logged as its number.
    const QString pressed = answer >= 1 && answer <= q.buttons.size() ? q.buttons[answer - 1] : QString::number(answer);
    text += QLatin1String(" -> ") + pressed;
    framework::run_log::write(source_of(q, parent), text);
}

int ask_any(const question& q, QWidget* parent, bool release_toolbar)
{
    // Asked before the unattended check, so a responder also decides in an unattended run, and the
    // log then shows its answer instead of the default.
    if (const auto& r = current_responder()) {
        const int answer = r(q);
        if (messages::unattended())
            log_question(q, parent, answer);
        return answer;
    }
    if (messages::unattended()) {
        log_question(q, parent, q.default_button());
        return q.default_button();
    }
    m_msgbox box(q, release_toolbar, parent);
    // The box is placed first because ask returns only with the answer.
    messages::place_over(box, parent);
    return box.ask();
}

}  // namespace

question messages::msgbox_texts(nelv& n, const QString& row, const QString& fallback_code)
{
    bool found = false;
    question q = base_texts(n, row, fallback_code, &found);
    q.buttons = {QStringLiteral("***"), QStringLiteral("***")};
    if (found) {
        const QString header = forms::label_column(n, "header");
        // mid counts from 0, so mid(15, 14) is columns 16 to 29 and mid(29, 1) is column 30. The
        // row's code replaces the fallback even when the header is too short to hold one; the
        // empty code then makes the first button the default.
        q.buttons = {xbase::rtrim(header.mid(0, 15)), xbase::rtrim(header.mid(15, 14))};
        q.code = header.mid(29, 1);
    }
    // The icon follows the default button: code "2" gives the critical icon, any other code the
    // question mark.
    q.icon = q.default_button() == 2 ? notice_icon::critical : notice_icon::question;
    return q;
}

question messages::msg3box_texts(nelv& n, const QString& row, const QString& fallback_code)
{
    bool found = false;
    question q = base_texts(n, row, fallback_code, &found);
    q.buttons = {QStringLiteral("***"), QStringLiteral("***"), QStringLiteral("***")};
    if (found) {
        const QString header = forms::label_column(n, "header");
        // Three fields of 12 characters, then the code at index 36. A code of "3" still makes the
        // first button the default, since default_button knows only "2".
        q.buttons = {xbase::rtrim(header.mid(0, 12)), xbase::rtrim(header.mid(12, 12)), xbase::rtrim(header.mid(24, 12))};
        q.code = header.mid(36, 1);
    }
    q.icon = q.default_button() == 2 ? notice_icon::critical : notice_icon::question;
    return q;
}

question messages::notice_texts(nelv& n, const QString& row)
{
    bool found = false;
    question q = base_texts(n, row, QStringLiteral("1"), &found);
    // The button list stays empty, which is how a responder tells a notice from a question.
    q.icon = notice_icon::information;
    return q;
}

bool messages::ask(const question& q, QWidget* parent, bool release_toolbar)
{
    // Works on a copy, so the caller's question stays as it was. One button is padded with "***",
    // and of three only the first two remain. Any answer other than 1 comes back as false.
    question two = q;
    while (two.buttons.size() < 2)
        two.buttons << QStringLiteral("***");
    two.buttons = two.buttons.mid(0, 2);
    return ask_any(two, parent, release_toolbar) == 1;
}

bool messages::ask(nelv& n, const QString& row, QWidget* parent, const QString& fallback_code)
{
    return ask(msgbox_texts(n, row, fallback_code), parent, true);
}

bool messages::ask_filled(nelv& n, const QString& row, const QString& s1, const QString& s2, QWidget* parent,
                          const QString& source)
{
    question q = msgbox_texts(n, row);
    q.source = source;
    // Null and empty differ here: a null text leaves the mark standing, an empty one removes it.
    if (!s1.isNull())
        q.message.replace(QStringLiteral("%s1%"), s1);
    if (!s2.isNull())
        q.message.replace(QStringLiteral("%s2%"), s2);
    return ask(q, parent, true);
}

int messages::ask3(const question& q, QWidget* parent, bool release_toolbar)
{
    question three = q;
    while (three.buttons.size() < 3)
        three.buttons << QStringLiteral("***");
    three.buttons = three.buttons.mid(0, 3);
    return ask_any(three, parent, release_toolbar);
}

int messages::ask3(nelv& n, const QString& row, QWidget* parent, const QString& fallback_code)
{
    return ask3(msg3box_texts(n, row, fallback_code), parent, true);
}

void messages::tell(const QString& caption, const QString& text, notice_icon icon, QWidget* parent, const QString& source)
{
    question q;
    q.source = source;
    q.caption = caption;
    q.message = text;
    q.icon = icon;
    // The responder's return value is dropped, since a notice has no answer to pass on.
    if (const auto& r = current_responder()) {
        r(q);
        if (unattended())
            framework::run_log::write(source_of(q, parent), caption + QLatin1String(": ") + text);
        return;
    }
    if (unattended()) {
        framework::run_log::write(source_of(q, parent), caption + QLatin1String(": ") + text);
        return;
    }
    QMessageBox::Icon i = QMessageBox::NoIcon;
    switch (icon) {
    case notice_icon::none: break;
    case notice_icon::information: i = QMessageBox::Information; break;
    case notice_icon::warning: i = QMessageBox::Warning; break;
    case notice_icon::critical: i = QMessageBox::Critical; break;
    case notice_icon::question: i = QMessageBox::Question; break;
    }
    QMessageBox box(i, caption, text, QMessageBox::Ok, parent);
    // Messages carry names and data: never rich text.
    box.setTextFormat(Qt::PlainText);
    // The box gets its size before place_over, which centres by that size.
    box.adjustSize();
    place_over(box, parent);
    box.exec();
}

void messages::tell(nelv& n, const QString& row, notice_icon icon, QWidget* parent)
{
    const question q = notice_texts(n, row);
    tell(q.caption, q.message, icon, parent, q.source);
}

void messages::tell(nelv& n, const framework::outcome& o, QWidget* parent, const QString& source, notice_icon icon)
{
    if (o.ok())
        return;
    const db::error* e = o.store_error();
    // A failure without a row is shown from its store error, so such an outcome must carry one: e
    // is dereferenced here without a test.
    if (o.row().isEmpty()) {
        const QString text = framework::store_failure_text(*e, e->table());
        qCWarning(lc_forms) << source << text;
        tell(framework::store_failure_caption(), text, notice_icon::warning, parent, source);
        return;
    }
    // With both a row and a store error, the user sees the row's notice and the error's detail
    // goes only to the log.
    if (e)
        qCWarning(lc_forms) << source << o.detail();
    const question q = notice_texts(n, o.row());
    QString text = o.filled(q.message);
    if (!o.reason().isEmpty())
        text += u' ' + reason_text(n, o);
    tell(q.caption, text, icon, parent, source);
}

QString messages::reason_text(nelv& n, const framework::outcome& o)
{
    return o.reason().isEmpty() ? QString() : o.filled(notice_texts(n, o.reason()).message);
}

QWidget* messages::default_owner()
{
    if (QWidget* m = QApplication::activeModalWidget())
        return m;
    return QApplication::activeWindow();
}

void messages::place_over(QWidget& window, QWidget* owner)
{
    if (!owner)
        owner = default_owner();
    // A window is not placed over itself or over a widget it contains; its position then stays
    // unchanged.
    if (!owner || owner == &window || window.isAncestorOf(owner))
        return;
    QWidget* outer = &window;
    // A form inside the main window's area sits in a QMdiSubWindow, and it is this frame that has
    // to move.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget()))
        outer = sub;
    if (outer->isWindow()) {
        // a window of its own: in screen coordinates, inside the owner's screen
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        QRect r(QPoint(), outer->frameGeometry().size());
        r.moveCenter(centre);
        if (const QScreen* screen = owner->screen()) {
            const QRect avail = screen->availableGeometry();
            // On a screen spanning x 0 to 1919, a box 400 wide centred on x 1900 would start at
            // 1701 and is pulled back to 1919 - 400 = 1519. The inner max keeps the upper bound
            // from falling below the lower one, which std::clamp does not allow; a box wider than
            // the screen starts at its left edge.
            r.moveLeft(std::clamp(r.left(), avail.left(), std::max(avail.left(), avail.right() - r.width())));
            r.moveTop(std::clamp(r.top(), avail.top(), std::max(avail.top(), avail.bottom() - r.height())));
        }
        outer->move(r.topLeft());
        return;
    }
    // a sub-window of the main window's area: in the area's coordinates, inside it
    QWidget* area = outer->parentWidget();
    if (!area)
        return;
    QWidget* owner_outer = owner;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(owner->parentWidget()))
        owner_outer = sub;
    // The centre goes through screen coordinates because the owner need not be a child of the
    // area.
    const QPoint centre = area->mapFromGlobal(owner_outer->mapToGlobal(owner_outer->rect().center()));
    QRect r(QPoint(), outer->size());
    r.moveCenter(centre);
    // In an area 800 wide, a window of 300 starts at 500 at most; one wider than the area starts
    // at 0.
    r.moveLeft(std::clamp(r.left(), 0, std::max(0, area->width() - r.width())));
    r.moveTop(std::clamp(r.top(), 0, std::max(0, area->height() - r.height())));
    outer->move(r.topLeft());
}

void messages::bell(bool even_when_off)
{
    // The unattended program stays silent even with `even_when_off`.
    if (unattended())
        return;
    if (even_when_off || framework::g().inst.bell)
        QApplication::beep();
}

bool messages::unattended() { return framework::g().run.g_autostart; }

messages::responder messages::set_responder(responder r)
{
    // The old responder is handed back so that the caller can set it again afterwards; setting an
    // empty one returns to real boxes.
    responder before = std::move(current_responder());
    current_responder() = std::move(r);
    return before;
}

}  // namespace forms
