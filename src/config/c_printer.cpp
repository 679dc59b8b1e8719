/*
 * Builds the printer-rule editor and shows which rule the running session prints by. The
 * constructor reads the session into workstation, and the same values serve to fill a new rule and
 * to find the winning one through session_rule(). Hooks on the navigation bar compute the rank
 * during a save and renew the session line after it. The printer buttons go through choose_printer
 * and session_printer_name(), so a chosen printer with a session number is entered in a form that
 * fits later sessions too.
 */
#include "config/c_printer.h"

#include <QLabel>
#include <QVBoxLayout>

#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/forms/output_menu.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/terminal_session.h"
#include "platform/xbase/convert.h"

namespace config {

// One function shared by all editors of the program; printer_button() treats an empty one as no
// printer chosen.
std::function<QString()> c_printer::choose_printer = [] { return output_menu::system_printer(); };

c_printer::c_printer(QWidget* parent)
    : forms::config_editor(QStringLiteral("c_printer"),
                    {QStringLiteral("c_printer"), QStringLiteral("c_printer"), QStringLiteral("c_printer1"), QStringLiteral("porder")},
                    parent)
{
    const os::terminal_session t = os::terminal_session::current();
    // The values are assigned by position, so their order must follow the members of
    // session_values.
    workstation = {t.machine_name, t.user_name, t.client_name, framework::g().user.g_user, t.session_id};

    build.add_columns({{"porder", "porder"}, {"pmachine"}, {"pterminal"}, {"pwinuser"}, {"usercode"}, {"printer"}, {"printerpos"},
                       {"descript"}});

    using namespace forms;
    // below the list: the rule the session prints by
    build.place(*list_page()->layout(), *list_page(),
                row(QStringLiteral("sessionrule"), {widget([this](QWidget* page) -> QWidget* {
                                                        session_line_ = new QLabel(page);
                                                        session_line_->setObjectName(QStringLiteral("d_sessionrule"));
                                                        session_line_->setTextFormat(Qt::PlainText);  // printer names come from the system
                                                        return session_line_;
                                                    }).stretch(1)}));

    auto* pick = new nelvcmdbutton(QStringLiteral("i_printerb"));
    auto* pick_pos = new nelvcmdbutton(QStringLiteral("i_printerposb"));
    build.page(QStringLiteral("Page2"),
               column({text(QStringLiteral("pmachine")), text(QStringLiteral("pterminal")), text(QStringLiteral("pwinuser")),
                       text(QStringLiteral("usercode")), text(QStringLiteral("porder")), text(QStringLiteral("printer")).beside(pick),
                       text(QStringLiteral("printerpos")).beside(pick_pos), text(QStringLiteral("descript")), stamps()}));
    // The argument is the name of the input to fill: the field name with "i_" in front.
    connect(pick, &QPushButton::clicked, this, [this] { printer_button(QStringLiteral("i_printer")); });
    connect(pick_pos, &QPushButton::clicked, this, [this] { printer_button(QStringLiteral("i_printerpos")); });

    // The hooks below keep a reference to this cursor, so it must stay open for as long as the bar
    // can run them.
    db::cursor& c = *cursor(edited_alias());
    // a new or copied rule gets its rank from its own keys at the save
    bar->hooks.uniquekeybefore = [&c] { c.replace(QStringLiteral("porder"), QString()); };
    bar->hooks.addchildbefore = [this, &c](const QString& mode) {
        if (mode != QLatin1String("A"))
            return;  // a copy keeps the keys of its source
        // A new rule starts with all four keys of this session, the narrowest case; blanking a key
        // in the form widens the rule to every value of that key.
        const framework::printer_rule::session_values v = workstation.normalised();
        c.replace(QStringLiteral("pmachine"), v.machine);
        c.replace(QStringLiteral("pterminal"), v.client);
        c.replace(QStringLiteral("pwinuser"), v.winuser);
        c.replace(QStringLiteral("usercode"), v.usercode);
    };
    bar->hooks.children = [&c] {
        const auto text = [&c](const char* f) { return c.text(QString::fromLatin1(f)); };
        // Works together with uniquekeybefore, which blanks the rank: a blank rank is computed
        // here from the four keys as they now stand in the row, while one that is filled is kept.
        if (xbase::alltrim(text("porder")).isEmpty())
            c.replace(QStringLiteral("porder"), framework::printer_rule::rank(text("pmachine"), text("pterminal"),
                                                                                text("pwinuser"), text("usercode")));
    };
    // A saved or deleted rule can change which one wins, so the line is worked out again.
    bar->hooks.afterupdaterows = [this](const QString&) { show_session_rule(); };
    on_start([this] { show_session_rule(); });
    set_designed_size(860, 520);
}

void c_printer::init()
{
    forms::config_editor::init();
    go_to_session_rule();  // the administrator looks first at what this workstation uses
}

std::optional<framework::printer_rule::printers> c_printer::session_rule()
{
    return framework::printer_rule::for_session(session(), workstation);
}

// The stored rule is found by comparing keys built with printer_rule::key() on both sides, not by
// rank. Returns false, without refreshing the form, when no rule matches the session or the
// winning one is not found in the edited table.
bool c_printer::go_to_session_rule()
{
    const auto p = session_rule();
    db::cursor& c = *cursor(edited_alias());
    if (!p || !c.locate([&](const db::cursor& r) {
            const auto text = [&r](const char* f) { return r.text(QString::fromLatin1(f)); };
            return framework::printer_rule::key(text("pmachine"), text("pterminal"), text("pwinuser"), text("usercode")) == p->key;
        }))
        return false;
    bar->navrefresh();
    return true;
}

// Without a matching rule the line shows the "nosession" label, or "-" if that label is missing.
// With one it shows the printer, followed by "  /  " and the second printer when that is filled.
void c_printer::show_session_rule()
{
    const auto p = session_rule();
    if (!p) {
        session_line_->setText(nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("nosession")) ? nelv1.label()
                                                                                                   : QStringLiteral("-"));
        return;
    }
    session_line_->setText(p->printerpos.isEmpty() ? p->printer : p->printer + QStringLiteral("  /  ") + p->printerpos);
}

// For example "Laser (redirected 3)" has the tail "irected 3)"; the text between its blank and the
// bracket is "3", so the result is "Laser (redirected #SESS#)". "Laser (redirected 0)" and "Laser
// (colour)" come back unchanged.
QString c_printer::session_printer_name(const QString& name)
{
    if (!name.endsWith(u')'))
        return name;
    // A name shorter than ten characters is taken whole. The closing bracket searched for below is
    // always found, because the name is known to end in one.
    const QString tail = name.right(10);
    const int blank = tail.indexOf(u' ');
    if (blank < 0)
        return name;
    const int close = tail.indexOf(u')', blank);
    const QString between = tail.mid(blank + 1, close - blank - 1);
    int digits = 0;
    while (digits < between.size() && between[digits].isDigit())
        ++digits;
    // With no leading digit the text is empty and toInt() gives 0, so this one test covers both a
    // missing number and a zero.
    if (between.left(digits).toInt() == 0)
        return name;
    const int last_blank = name.lastIndexOf(u' ');
    const int last_close = name.lastIndexOf(u')');
    return name.left(last_blank + 1) + QStringLiteral("#SESS#") + name.mid(last_close);
}

// A cancelled choice leaves the input as it was, and an input name that is not found does nothing.
void c_printer::printer_button(const QString& input)
{
    const QString chosen = choose_printer ? choose_printer() : QString();
    if (chosen.isEmpty())
        return;
    if (forms::form_control* box = forms::find_control(this, input))
        forms::input(*box, xbase::value(session_printer_name(chosen)));
}

}  // namespace config
