/*
 * Builds the two output menus from the text table's rows, shows them or lists their entries, and
 * turns a choice into a result number that mode_of maps to a mode letter. build fills the menu for
 * both uses, so a listing has the entries and order of the shown menu. A choice runs through
 * choose_export or choose_printer, which return a number for the caller to act on, change the
 * settings in framework::g(), or, for mail, do both. The check marks and click_mode read g_printer
 * and g_export back from there by their first letter, upper-cased.
 */
#include "framework/forms/output_menu.h"

#include <QPrintDialog>
#include <QPushButton>
#include <QPrinter>

#include "framework/forms/messages.h"
#include "framework/forms/shortcut_menu.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/report/printer_output.h"

namespace {

QString row_of(int number)
{
    return QStringLiteral("popup004_%1").arg(number);
}

// At most one of the four entries matches. With g_printer "yes" and g_export "n" the letters are Y
// and N, so entry 2 is marked; when either setting is empty or starts with another letter, none
// is.
bool standing_is(int number)
{
    const framework::globals& g = framework::g();
    const QString p = g.inst.g_printer.left(1).toUpper(), e = g.inst.g_export.left(1).toUpper();
    switch (number) {
    case 1: return p == QLatin1String("N") && e == QLatin1String("N");
    case 2: return p == QLatin1String("Y") && e == QLatin1String("N");
    case 5: return p == QLatin1String("N") && e == QLatin1String("Y");
    case 6: return p == QLatin1String("Y") && e == QLatin1String("Y");
    default: return false;
    }
}

bool printer_is(const char* yes)
{
    return framework::g().inst.g_printer.left(1).toUpper() == QLatin1String(yes);
}

// The output menu (with_export) or the printer menu; the chosen entry leaves its result.
void build(forms::shortcut_menu& m, bool with_export, int& result)
{
    // The lists give the display order, while the numbers stay those of the text rows: in the
    // export menu 3 and 4 come after 7. Numbers 3 and 8 have no case in choose_export or
    // choose_printer and give 0.
    static const std::vector<int> with_export_order{1, 2, 5, 6, 7, 3, 4, 8, 9}, printer_order{1, 2, 3, 4, 8, 9};
    const std::vector<int>& order = with_export ? with_export_order : printer_order;
    for (int k : order) {
        // An entry that could not be defined is skipped before it gets a mark or an action.
        if (!m.definebar(k, row_of(k)))
            continue;
        if (with_export) {
            m.mark(k, standing_is(k));
            // In the export menu entry 4 only opens the sub-menu. In the printer menu it is an
            // ordinary entry that switches g_printer.
            if (k == 4) {
                m.set_submenu(k, QStringLiteral("shortcut1"));
                continue;
            }
            // k is captured by value because the loop goes on changing it. result is captured by
            // reference, so the caller's variable must live as long as the menu can run its
            // actions.
            m.on_choose(k, [k, &result] { result = output_menu::choose_export(k); });
        } else {
            if (k == 1 || k == 2)
                m.mark(k, printer_is(k == 1 ? "N" : "Y"));
            m.on_choose(k, [k, &result] { result = output_menu::choose_printer(k); });
        }
    }
    // The sub-menu exists only when entry 4 was defined. It uses the same text rows as the entries
    // 1, 2, 5 and 6 above it, but passes standing as true, so a choice there changes the settings
    // and prints nothing.
    if (with_export && m.find(4))
        for (int k : {1, 2, 5, 6})
            if (m.definebar(k, row_of(k), QStringLiteral("shortcut1")))
                m.on_choose(k, [k, &result] { result = output_menu::choose_export(k, true); }, QStringLiteral("shortcut1"));
}

// The menu is built but not shown, so no action runs; result is there only because build needs a
// variable to bind.
std::vector<output_menu::entry> entries(nelv& n, bool with_export)
{
    forms::shortcut_menu m(forms::shortcut_menu::config_or(n));
    int result = 0;
    build(m, with_export, result);
    std::vector<output_menu::entry> out;
    for (const forms::shortcut_menu::entry& e : m.entries()) {
        output_menu::entry o;
        o.number = e.bar;
        o.text = e.text;
        o.checked = e.checked;
        o.divider = e.divider;
        o.submenu = !e.submenu.isEmpty();
        out.push_back(o);
    }
    return out;
}

int run_menu(nelv& n, const QPoint& where, bool with_export)
{
    // The action of the chosen entry writes result, which is read as soon as show returns. It
    // starts at 0, so a menu closed without a choice means nothing to do.
    forms::shortcut_menu m(forms::shortcut_menu::config_or(n));
    int result = 0;
    build(m, with_export, result);
    m.show(where);
    return result;
}

}  // namespace

std::vector<output_menu::entry> output_menu::export_entries(nelv& n)
{
    return entries(n, true);
}

std::vector<output_menu::entry> output_menu::printer_entries(nelv& n)
{
    return entries(n, false);
}

int output_menu::choose_export(int number, bool standing)
{
    // A standing choice returns 0 even for 1, 2, 5 and 6, so the caller does not also print or
    // export.
    if (standing) {
        set_exp_prn(number);
        return 0;
    }
    switch (number) {
    case 1: case 2: case 5: case 6: return number;
    case 7: return set_mail();
    case 9: return set_defaultprinter();
    default: return 0;
    }
}

int output_menu::choose_printer(int number)
{
    framework::globals& g = framework::g();
    switch (number) {
    case 1: case 2: return number;
    case 4:
        // Any value that does not start with Y becomes "Y", an empty one included; only Y becomes
        // "N".
        g.inst.g_printer = g.inst.g_printer.left(1).toUpper() == QLatin1String("Y") ? QStringLiteral("N") : QStringLiteral("Y");
        return 0;
    case 9: return set_defaultprinter();
    default: return 0;
    }
}

int output_menu::popup004_export(nelv& n, const QPoint& where)
{
    return run_menu(n, where, true);
}

int output_menu::popup004(nelv& n, const QPoint& where)
{
    return run_menu(n, where, false);
}

void output_menu::set_exp_prn(int number)
{
    framework::globals& g = framework::g();
    // The first letter is for g_printer, the second for g_export: 5 gives "NY", so printer "N" and
    // export "Y". Any other number leaves both settings as they were.
    const char* pe = number == 1 ? "NN" : number == 2 ? "YN" : number == 5 ? "NY" : number == 6 ? "YY" : nullptr;
    if (!pe)
        return;
    g.inst.g_printer = QString(QLatin1Char(pe[0]));
    g.inst.g_export = QString(QLatin1Char(pe[1]));
}

int output_menu::set_mail()
{
    // The flag is only raised here. The 6 sends the mail choice down the same way as an automatic
    // export.
    framework::g().user.g_mail = true;
    return 6;
}

QString output_menu::system_printer()
{
    // The test comes before the dialog is made, because exec would wait for an answer that nobody
    // gives.
    if (forms::messages::unattended())
        return {};
    QPrinter printer;
    QPrintDialog dlg(&printer);
    return dlg.exec() == QDialog::Accepted ? printer.printerName() : QString();
}

int output_menu::set_defaultprinter()
{
    if (forms::messages::unattended())
        return 0;
    const QString name = system_printer();
    // The name is stored even when it is empty, but only a name that is not empty goes on to the
    // report output.
    framework::g().user.g_printerdefault = name;
    if (!name.isEmpty())
        report::printer_output::set_printer_name(name);
    return 0;
}

QString output_menu::click_mode()
{
    const framework::globals& g = framework::g();
    const QString p = g.inst.g_printer.left(1).toUpper();
    // Only an export letter N means printing; an empty g_export takes the export branch. With
    // g_printer "y" and g_export "n" the result is "Y"; with "N" and "Y" it is "E".
    if (g.inst.g_export.left(1).toUpper() == QLatin1String("N"))
        return p.isEmpty() ? QStringLiteral("N") : p;
    return p == QLatin1String("N") ? QStringLiteral("E") : QStringLiteral("A");
}

QString output_menu::mode_of(int result)
{
    switch (result) {
    case 1: return QStringLiteral("N");
    case 2: return QStringLiteral("Y");
    case 5: return QStringLiteral("E");
    case 6: return QStringLiteral("A");
    default: return {};
    }
}

void output_menu::on_printer_menu(QPushButton& button, nelv& n, std::function<void(const QString& mode)> print,
                                  std::function<bool()> offered)
{
    // Qt sends customContextMenuRequested only under this policy.
    button.setContextMenuPolicy(Qt::CustomContextMenu);
    // The button is also the connection's context, so the connection ends with it. n is held by
    // reference and must outlive the button.
    QObject::connect(&button, &QWidget::customContextMenuRequested, &button,
                     [&button, &n, print = std::move(print), offered = std::move(offered)](const QPoint& at) {
                         // offered is asked anew at each right click; without a function the menu
                         // opens every time.
                         if (offered && !offered())
                             return;
                         const int choice = popup004(n, button.mapToGlobal(at));
                         // Entries that only change a setting return 0 and so do not reach print.
                         if (choice == 1 || choice == 2)
                             print(mode_of(choice));
                     });
}

void output_menu::on_right_click(QPushButton& button, nelv& n, std::function<void(const QString& mode)> print)
{
    button.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&button, &QWidget::customContextMenuRequested, &button, [&button, &n, print = std::move(print)](const QPoint& at) {
        // The signal gives the position inside the button, while the menu wants a screen position.
        // An empty mode covers both no choice and a choice that only changed settings.
        if (const QString mode = mode_of(popup004_export(n, button.mapToGlobal(at))); !mode.isEmpty())
            print(mode);
    });
}
