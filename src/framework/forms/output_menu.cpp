#include "framework/forms/output_menu.h"

#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

#include "framework/forms/messages.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/report/printer_output.h"

namespace {

QString row_of(int number)
{
    return QStringLiteral("popup004_%1").arg(number);
}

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

std::vector<output_menu::entry> entries(nelv& n, std::initializer_list<int> order, bool with_export)
{
    std::vector<output_menu::entry> out;
    for (int k : order) {
        const QString text = n.popup(QStringLiteral("MU"), row_of(k));
        if (text.isEmpty())
            continue;
        output_menu::entry e;
        e.number = k;
        e.text = text;
        e.divider = k == 3 || k == 8;
        e.submenu = with_export && k == 4;
        if (with_export)
            e.checked = standing_is(k);
        else if (k == 1 || k == 2)
            e.checked = framework::g().inst.g_printer.left(1).toUpper() == (k == 1 ? QLatin1String("N") : QLatin1String("Y"));
        out.push_back(e);
    }
    return out;
}

int run_menu(const std::vector<output_menu::entry>& list, nelv& n, const QPoint& where, bool with_export)
{
    if (forms::messages::unattended())
        return 0;
    QMenu menu;
    QMenu* standing = nullptr;
    for (const output_menu::entry& e : list) {
        if (e.divider) {
            menu.addSeparator();
            continue;
        }
        if (e.submenu) {
            standing = menu.addMenu(e.text);
            for (int k : {1, 2, 5, 6}) {
                const QString t = n.popup(QStringLiteral("MU"), row_of(k));
                if (!t.isEmpty())
                    standing->addAction(t)->setData(100 + k);
            }
            continue;
        }
        QAction* a = menu.addAction(e.text);
        a->setData(e.number);
        a->setCheckable(e.checked);
        a->setChecked(e.checked);
    }
    QAction* chosen = menu.exec(where);
    if (!chosen)
        return 0;
    const int k = chosen->data().toInt();
    if (k > 100)
        return output_menu::choose_export(k - 100, true);
    return with_export ? output_menu::choose_export(k) : output_menu::choose_printer(k);
}

}  // namespace

std::vector<output_menu::entry> output_menu::export_entries(nelv& n)
{
    return entries(n, {1, 2, 5, 6, 7, 3, 4, 8, 9}, true);
}

std::vector<output_menu::entry> output_menu::printer_entries(nelv& n)
{
    return entries(n, {1, 2, 3, 4, 8, 9}, false);
}

int output_menu::choose_export(int number, bool standing)
{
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
        g.inst.g_printer = g.inst.g_printer.left(1).toUpper() == QLatin1String("Y") ? QStringLiteral("N") : QStringLiteral("Y");
        return 0;
    case 9: return set_defaultprinter();
    default: return 0;
    }
}

int output_menu::popup004_export(nelv& n, const QPoint& where)
{
    return run_menu(export_entries(n), n, where, true);
}

int output_menu::popup004(nelv& n, const QPoint& where)
{
    return run_menu(printer_entries(n), n, where, false);
}

void output_menu::set_exp_prn(int number)
{
    framework::globals& g = framework::g();
    const char* pe = number == 1 ? "NN" : number == 2 ? "YN" : number == 5 ? "NY" : number == 6 ? "YY" : nullptr;
    if (!pe)
        return;
    g.inst.g_printer = QString(QLatin1Char(pe[0]));
    g.inst.g_export = QString(QLatin1Char(pe[1]));
}

int output_menu::set_mail()
{
    framework::g().user.g_mail = true;
    return 6;
}

int output_menu::set_defaultprinter()
{
    if (forms::messages::unattended())
        return 0;
    QPrinter printer;
    QPrintDialog dlg(&printer);
    const bool ok = dlg.exec() == QDialog::Accepted;
    framework::g().user.g_printerdefault = ok ? printer.printerName() : QString();
    if (ok && !printer.printerName().isEmpty())
        report::printer_output::set_printer_name(printer.printerName());
    return 0;
}

QString output_menu::click_mode()
{
    const framework::globals& g = framework::g();
    const QString p = g.inst.g_printer.left(1).toUpper();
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
