// The output choice of print buttons: a plain click prints or exports by the standing choice
// (g_printer, g_export); a right click opens the output menu (popup004_export: print to the
// default printer, print choosing the printer, export with the dialog, export at once, mail;
// the standing choice; the default printer) or, for buttons that only print, the printer
// menu (popup004). The entries' texts are the text table's rows "popup004_1" .. "popup004_9"
// and an entry exists only when its row is visible for the user.
//
// Results: 1 print to the default printer, 2 print after choosing a printer, 5 export
// dialog, 6 automatic export (also after the mail entry, with g_mail raised), 0 nothing now.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "framework/framework_fwd.h"

class QPoint;
class QPushButton;

class output_menu {
public:
    struct entry {
        int number = 0;         // 1..9 as the rows are numbered
        QString text;
        bool checked = false;   // matches the standing choice
        bool divider = false;
        bool submenu = false;   // entry 4: sets the standing choice
    };

    // The entries in display order, for the signed-on user.
    static std::vector<entry> export_entries(nelv& n);
    static std::vector<entry> printer_entries(nelv& n);
    // What choosing an entry does (also from the sub-menu, with `standing` true).
    static int choose_export(int number, bool standing = false);
    static int choose_printer(int number);
    // The printer chosen in the system's printer dialog; empty when it is cancelled (and in
    // the unattended program, where no dialog opens).
    static QString system_printer();

    // The menus at `where` (global position); 0 in the unattended program.
    static int popup004_export(nelv& n, const QPoint& where);
    static int popup004(nelv& n, const QPoint& where);

    // The standing choice for entry 1, 2, 5 or 6 (g_printer + g_export: NN, YN, NY, YY).
    static void set_exp_prn(int number);
    static int set_mail();               // g_mail raised; 6
    static int set_defaultprinter();     // the printer dialog's choice into g_printerdefault; 0

    // The output mode of a plain click: "N"/"Y" print (g_printer) when g_export is "N", else
    // "E" (export dialog) or "A" (export at once, g_printer "Y").
    static QString click_mode();
    // The mode of a menu result: 1 "N", 2 "Y", 5 "E", 6 "A", otherwise empty.
    static QString mode_of(int result);
    // A print button's right click: the output menu at the pointer, and `print` with the
    // mode of the choice (none: nothing printed).
    static void on_right_click(QPushButton& button, nelv& n, std::function<void(const QString& mode)> print);
    // The same with the printer menu (popup004) for a button that only prints: "N" or "Y".
    // While `offered` says no, the menu does not open.
    static void on_printer_menu(QPushButton& button, nelv& n, std::function<void(const QString& mode)> print,
                                std::function<bool()> offered = {});
};
