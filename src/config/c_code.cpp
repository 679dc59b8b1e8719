/*
 * Edits one row of a code list together with its descriptions, and follows the caret in the row's
 * control string. The constructor opens the description cursors, builds the page and installs the
 * bar's hooks, which guard the key-card lists, seal a typed password and prepare a copy. Events of
 * the control box pass through eventFilter, which updates the caret's position at once or by a
 * timer. A refresh of the form refills the descriptions and shows or hides the password box to
 * suit the row.
 */
#include "config/c_code.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "engines/travellers/registration_web.h"
#include "framework/forms/c_code_grid.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/security_level.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace config {

c_code::c_code(QWidget* parent)
    : forms::config_editor(QStringLiteral("c_code"), {QStringLiteral("c_code"), QStringLiteral("c_code1"), QStringLiteral("c_code2"), QStringLiteral("lkey"), true},
                    parent)
{
    build.add_column(QStringLiteral("pool"), QStringLiteral("lkey"));
    build.add_column(QStringLiteral("form"), QStringLiteral("form"));
    build.add_column(QStringLiteral("field"), QStringLiteral("field"));
    build.add_column(QStringLiteral("code"));
    build.add_column(QStringLiteral("disable"));
    build.add_column(QStringLiteral("delete"));
    build.add_column(QStringLiteral("public"));
    build.add_column(QStringLiteral("control"));
    build.add_stamp_columns();

    // the descriptions, saved with the code
    open_child(QStringLiteral("c_code_d"), QStringLiteral("c_code_d1"), QStringLiteral("xkey"));
    // A second cursor on the same table: a copy reads the stored descriptions here while c_code_d1
    // holds the edited ones.
    open_child(QStringLiteral("c_code_d"), QStringLiteral("c_code_d"), QStringLiteral("lkey"));
    bar->childalias[0] = QStringLiteral("c_code_d1");
    using namespace forms;
    build.page(QStringLiteral("Page2"),
               column({picker(QStringLiteral("pool")), picker(QStringLiteral("form")), picker(QStringLiteral("field")),
                       text(QStringLiteral("code")), picker(QStringLiteral("disable")), picker(QStringLiteral("delete")),
                       picker(QStringLiteral("public")),
                       // the parameter string with the caret's position beside it: the list
                       // layouts count in positions, and the string runs to 160 and more
                       row(QStringLiteral("control"), {text(QStringLiteral("control")).stretch(1).into(control),
                                                       widget([this](QWidget* page) -> QWidget* {
                                                           control_pos = new QLabel(page);
                                                           control_pos->setObjectName(QStringLiteral("control_pos"));
                                                           // Room for four digits is kept from the start, so
                                                           // the string's box does not change its width when
                                                           // the number goes from 9 to 10 or from 99 to 100.
                                                           control_pos->setMinimumWidth(control_pos->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
                                                           control_pos->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                                                           return control_pos;
                                                       })}),
                       // the registration service's password, typed masked, kept sealed
                       text(QStringLiteral("scanpw")).unbound().width(160).into(scanpw).then([](QWidget* w) {
                           if (auto* e = dynamic_cast<QLineEdit*>(w))
                               e->setEchoMode(QLineEdit::Password);
                       }),
                       widget([this](QWidget* page) -> QWidget* {
                           return descriptions = new forms::c_code_grid(*this, *bar, edited_alias(), QStringLiteral("c_code_d1"),
                                                                 QStringLiteral("c_code_d"), page);
                       }),
                       stamps()}));
    // The pointer is set while the page is built, so the filter can be installed only after that.
    control->installEventFilter(this);
    // Starting a running timer restarts it, so fast typing leads to one update, a second after the
    // last key.
    pos_timer_.setSingleShot(true);
    pos_timer_.setInterval(1000);
    connect(&pos_timer_, &QTimer::timeout, this, &c_code::show_control_pos);
    bar->hooks.addchildbefore = [this](const QString& mode) {
        descriptions->s_key = mode == QLatin1String("C") ? descriptions->code_fields() : std::vector<xbase::value>{};
    };
    // The workstation's key-card mode and lock system are kept by level 30 and above: they
    // decide whether desks write door keys and to which encoder.
    const auto key_card_list = [this] {
        db::cursor* c = cursor(edited_alias());
        const QString field = c && c->on_row() ? c->text(QStringLiteral("field")).trimmed() : QString();
        return field == u"card_conf" || field == u"card_enabl";
    };
    const auto below_30 = [] { return !framework::security_level::at_least(framework::g().user.g_seclevel, u"30"); };
    // The hook ignores which action is asked about: on a key-card row a user below level 30 is
    // refused them all.
    bar->hooks.allowed = [key_card_list, below_30](const QString&) { return !(key_card_list() && below_30()); };
    bar->hooks.checkall = [this, key_card_list, below_30] {
        // Tested again here because the list's name can be typed during the edit: a new row starts
        // on no key-card list and may become "card_conf" later.
        if (key_card_list() && below_30())
            nelv1.add_finding(QStringLiteral("field"), nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("msglevel30"))
                                                            ? nelv1.label()
                                                            : QStringLiteral("The key-card settings need security level 30."));
        seal_scanweb_password();
    };
    set_designed_size(700, 620);
}

bool c_code::scanweb_row() const
{
    db::cursor* c = const_cast<c_code*>(this)->cursor(edited_alias());
    return c && c->on_row() && c->text(QStringLiteral("field")).trimmed() == u"scanweb";
}

void c_code::seal_scanweb_password()
{
    if (!scanweb_row())
        return;
    db::cursor& c = *cursor(edited_alias());
    const QString typed = scanpw->text();
    QString problem;
    // Yields the string to store in control, or nothing, with the reason in problem.
    const std::optional<QString> stored = engines::travellers::registration_web::service::seal_password(
        session().inst().root(), c.text(QStringLiteral("code")), xbase::rtrim(c.text(QStringLiteral("control"))), typed, problem);
    if (!stored) {
        // The finding is set on the control field; the row's string and the typed password stay as
        // they were.
        nelv1.add_finding(QStringLiteral("control"), QStringLiteral("The password could not be stored: ") + problem + QStringLiteral("\r\n"));
        return;
    }
    c.replace(QStringLiteral("control"), xbase::value(*stored));
    // Emptied after success, so the password does not stay in the box or go through the sealing
    // again at the next check.
    scanpw->setText(QString());
}

void c_code::refresh_form()
{
    forms::config_editor::refresh_form();
    descriptions->refill();
    // the password box serves the registration service's rows only
    const bool scanweb = scanweb_row();
    scanpw->setVisible(scanweb);
    if (QWidget* prompt = findChild<nelvprompt*>(QStringLiteral("scanpw")))
        prompt->setVisible(scanweb);
}

void c_code::show_control_pos()
{
    // The caret counts from 0 and the lists from 1: before the first character it shows 1, after
    // five characters 6.
    control_pos->setText(control->hasFocus() ? QString::number(control->cursorPosition() + 1) : QString());
}

bool c_code::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == control) {
        switch (e->type()) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonRelease: show_control_pos(); break;
        // The filter sees a key before the box has handled it, so the caret has not moved yet; the
        // timer reads it afterwards. After a loss of focus the same timer blanks the label.
        case QEvent::KeyPress:
        case QEvent::FocusOut: pos_timer_.start(); break;
        default: break;
        }
    }
    return forms::config_editor::eventFilter(watched, e);
}

}  // namespace config
