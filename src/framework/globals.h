// The program-wide variables, in one place with one owner.
//
//   framework::g().inst   installation variables: read from c_genera (and the default
//                         house) by framework::startup; the general settings dialog
//                         changes some of them in place when the user saves settings
//   framework::g().user   session variables: set at sign-on from c_user, blank again at
//                         sign-off
//   framework::g().run    runtime variables: program folder, workstation, fatal-error flag
//
// Members keep the names the configuration and the expressions use (`g_currency` ...), so
// rule expressions see them by those names (value_of). Nothing else holds a copy: code reads
// them here when it needs them. Tests reset them with `framework::g() = {}`.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace framework {

struct installation_variables {
    QString g_ar_order = QStringLiteral("1");
    QString g_natsort = QStringLiteral("1");
    QString g_currency = QStringLiteral("    ");
    QString g_version = QStringLiteral("      ");
    int g_warning = 0;                        // seconds a warning stays, 0..9
    QString g_iconspos = QStringLiteral("iconspos");
    QString g_docget = QStringLiteral("C:");
    QString g_docput = QStringLiteral("C:");
    QString g_docsec = QStringLiteral("Y");
    QString g_readpos = QStringLiteral("Y ");
    QString g_language = QStringLiteral("E ");     // sign-on puts the user's language here
    QString g_languageorg = QStringLiteral("E ");  // the installation's, for invoices and reports
    QString g_home = QStringLiteral("USA");
    QString g_org = QStringLiteral("001");
    QString g_firm = QStringLiteral("001");
    QString g_reseredit = QStringLiteral("N");
    QString g_entrance = QStringLiteral("N");
    QString g_addins = QStringLiteral("N");
    QString g_printer = QStringLiteral("N");
    QString g_point = QStringLiteral(".");
    QString g_separator = QStringLiteral(",");
    xbase::decimal g_zoom = 1;
    long long g_errorcol = 8421631;           // RGB 255, 128, 128
    int g_cas2 = 0;
    int g_cas3 = 0;
    bool bell = false;                        // "bell": input beep (no global of its own)
    bool statusbar = false;                   // "statusbar": status bar shown
    QString g_nelvpos_pa;
    QString g_max = QStringLiteral("Y");
    QString g_toolbar = QStringLiteral("0");
    QString g_toolsize = QStringLiteral("1");
    QString g_date = QStringLiteral("01");
    QString g_mark1 = QStringLiteral("N");
    QString g_mark2 = QStringLiteral(" ");
    QString g_century = QStringLiteral("N");
    QString g_seconds = QStringLiteral("N");
    QString g_hours = QStringLiteral("N");
    QString g_gridtip = QStringLiteral("Y");
    QString g_reports = QStringLiteral("  ");
    QString g_aopenpos = QStringLiteral("Y");
    long long g_tiptimer = 0;
    long long g_msgtimer = 0;
    QString g_roomjourna = QStringLiteral("N");
    QString g_editguesth = QStringLiteral("N");
    xbase::decimal g_roundp = 0;
    xbase::decimal g_roundd = 2;
    QString g_boardtypea = QStringLiteral("N");
    xbase::decimal g_boardtypen = 0;
    bool g_audit = false;
    bool g_rtex = false;
    bool g_rtexweb = false;
    QString g_mysql;
    QString g_myuser;
    QString g_iarchive;
    long long g_jdayno = 0;
    int g_hotelday = 18000;                   // seconds after midnight the hotel day changes
    QString g_macro = QStringLiteral("N");
    QString g_checkinext;
    QString g_tseausfall;
    QString g_tsehosts;
    QString g_tsepaths;
    QString g_invposoff = QStringLiteral("N");
    QString g_export = QStringLiteral("N");
    QString g_guestpr = QStringLiteral("  ");
};

// Before sign-on: nobody signed on, no rights withdrawn. g_user 10 blanks with g_seclevel
// "%*" is the sign-off marker.
struct session_variables {
    QString g_user = QString(10, u' ');
    QString g_username = QString(10, u' ');
    QString g_seclevel = QStringLiteral("  ");
    QString g_unit = QString(6, u' ');
    bool g_r01 = false, g_r02 = false, g_r03 = false, g_r04 = false;  // denied: add, edit, copy, delete,
    bool g_r05 = false, g_r06 = false, g_r07 = false, g_r08 = false;  // button 1, button 2, bill/void, button 3
    bool g_r_firm = false;
    bool g_userown = false;
    bool g_userchio = false;
    bool g_msgspool = false;
    bool g_autodates = false;
    bool g_aroomplan = false;
    bool g_aroom = false;
    bool g_aoptim = false;
    bool g_resercash = false;
    bool g_nodragdrop = false;
    QString g_void = QStringLiteral("N");
    QString g_access = QStringLiteral("N");
    QString g_pay = QStringLiteral(" ");
    QString g_possafe = QStringLiteral(" ");
    QString g_userpos = QStringLiteral("   ");
    QString g_userorg, g_userfirm;
    QString g_userorgc, g_userfirmc;
    QString g_limitfirm;
    xbase::decimal g_number = 0;
    bool g_tapi = false;
    QString g_printerdefault;
    QString g_printerposdefault;
    bool g_mail = false;
};

struct runtime_variables {
    QString g_appdirectory;                  // program folder, with a trailing separator
    QString g_exe;                           // program name without folder and extension
    bool g_zorvi = false;                    // portal edition (zv.txt beside the program)
    QString g_pos = QStringLiteral("   ");   // the workstation's cash desk
    QString g_orgc, g_firmc;                 // guest-file house of the default house
    QString g_custom;                        // package folder for the next editor
    bool g_error = false;                    // a fatal error is in progress; never reset
    bool g_autostart = false;                // unattended program: no dialogs
    bool g_shared = false;
    bool g_ts = false;                       // terminal-server session
    QString g_old1, g_old2;                  // default house's cash-program link and drive
    QString g_descript;
    int g_cas1 = 0;
    int export_stop = 0;                     // stop flag of the report export
};

struct globals {
    installation_variables inst;
    session_variables user;
    runtime_variables run;

    // The variable of that name (case-insensitive, e.g. "g_currency") as an expression
    // sees it; null when there is none.
    xbase::value value_of(const QString& name) const;
    static const QStringList& names();
};

// The one instance.
globals& g();

}  // namespace framework
