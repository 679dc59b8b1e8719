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

// Each part's variables, listed once: V(type, name, initial value) for a variable that
// expressions see by its name, M(...) for a member of the program only. The structs and
// globals::value_of are both made from these lists, so that no variable is missing from
// expressions.
#define HQ_GLOBAL_MEMBER(type, name, init) type name = init;

#define HQ_INSTALLATION_VARIABLES(V, M) \
    V(QString, g_ar_order, QStringLiteral("1")) \
    V(QString, g_natsort, QStringLiteral("1")) \
    V(QString, g_currency, QStringLiteral("    ")) \
    V(QString, g_version, QStringLiteral("      ")) \
    V(int, g_warning, 0) /* seconds a warning stays, 0..9 */ \
    V(QString, g_iconspos, QStringLiteral("iconspos")) \
    V(QString, g_docget, QStringLiteral("C:")) \
    V(QString, g_docput, QStringLiteral("C:")) \
    V(QString, g_docsec, QStringLiteral("Y")) \
    V(QString, g_readpos, QStringLiteral("Y ")) \
    V(QString, g_language, QStringLiteral("E ")) /* sign-on puts the user's language here */ \
    V(QString, g_languageorg, QStringLiteral("E ")) /* the installation's, for invoices and reports */ \
    V(QString, g_home, QStringLiteral("USA")) \
    V(QString, g_org, QStringLiteral("001")) \
    V(QString, g_firm, QStringLiteral("001")) \
    V(QString, g_reseredit, QStringLiteral("N")) \
    V(QString, g_entrance, QStringLiteral("N")) \
    V(QString, g_addins, QStringLiteral("N")) \
    V(QString, g_printer, QStringLiteral("N")) \
    V(QString, g_point, QStringLiteral(".")) \
    V(QString, g_separator, QStringLiteral(",")) \
    V(xbase::decimal, g_zoom, 1) \
    V(long long, g_errorcol, 8421631) /* RGB 255, 128, 128 */ \
    V(int, g_cas2, 0) \
    V(int, g_cas3, 0) \
    M(bool, bell, false) /* "bell": input beep (no global of its own) */ \
    M(bool, statusbar, false) /* "statusbar": status bar shown */ \
    V(QString, g_nelvpos_pa, {}) \
    V(QString, g_max, QStringLiteral("Y")) \
    V(QString, g_toolbar, QStringLiteral("0")) \
    V(QString, g_toolsize, QStringLiteral("1")) \
    V(QString, g_date, QStringLiteral("01")) \
    V(QString, g_mark1, QStringLiteral("N")) \
    V(QString, g_mark2, QStringLiteral(" ")) \
    V(QString, g_century, QStringLiteral("N")) \
    V(QString, g_seconds, QStringLiteral("N")) \
    V(QString, g_hours, QStringLiteral("N")) \
    V(QString, g_gridtip, QStringLiteral("Y")) \
    V(QString, g_reports, QStringLiteral("  ")) \
    V(QString, g_aopenpos, QStringLiteral("Y")) \
    V(long long, g_tiptimer, 0) \
    V(long long, g_msgtimer, 0) \
    V(QString, g_roomjourna, QStringLiteral("N")) \
    V(QString, g_editguesth, QStringLiteral("N")) \
    V(xbase::decimal, g_roundp, 0) \
    V(xbase::decimal, g_roundd, 2) \
    V(QString, g_boardtypea, QStringLiteral("N")) \
    V(xbase::decimal, g_boardtypen, 0) \
    V(bool, g_audit, false) \
    V(bool, g_rtex, false) \
    V(bool, g_rtexweb, false) \
    V(QString, g_mysql, {}) \
    V(QString, g_myuser, {}) \
    V(QString, g_iarchive, {}) \
    V(long long, g_jdayno, 0) \
    V(int, g_hotelday, 18000) /* seconds after midnight the hotel day changes */ \
    V(QString, g_macro, QStringLiteral("N")) \
    V(QString, g_checkinext, {}) \
    V(QString, g_tseausfall, {}) \
    V(QString, g_tsehosts, {}) \
    V(QString, g_tsepaths, {}) \
    V(QString, g_invposoff, QStringLiteral("N")) \
    V(QString, g_export, QStringLiteral("N")) \
    V(QString, g_guestpr, QStringLiteral("  "))

struct installation_variables {
    HQ_INSTALLATION_VARIABLES(HQ_GLOBAL_MEMBER, HQ_GLOBAL_MEMBER)
};

// Before sign-on: nobody signed on, no rights withdrawn. g_user 10 blanks with g_seclevel
// "%*" is the sign-off marker.
#define HQ_SESSION_VARIABLES(V, M) \
    V(QString, g_user, QString(10, u' ')) \
    V(QString, g_username, QString(10, u' ')) \
    V(QString, g_seclevel, QStringLiteral("  ")) \
    V(QString, g_unit, QString(6, u' ')) \
    V(bool, g_r01, false) /* denied: add, edit, copy, delete */ \
    V(bool, g_r02, false) \
    V(bool, g_r03, false) \
    V(bool, g_r04, false) \
    V(bool, g_r05, false) /* button 1, button 2, bill/void, button 3 */ \
    V(bool, g_r06, false) \
    V(bool, g_r07, false) \
    V(bool, g_r08, false) \
    V(bool, g_r_firm, false) \
    V(bool, g_userown, false) \
    V(bool, g_userchio, false) \
    V(bool, g_msgspool, false) \
    V(bool, g_autodates, false) \
    V(bool, g_aroomplan, false) \
    V(bool, g_aroom, false) \
    V(bool, g_aoptim, false) \
    V(bool, g_resercash, false) \
    V(bool, g_nodragdrop, false) \
    V(QString, g_void, QStringLiteral("N")) \
    V(QString, g_access, QStringLiteral("N")) \
    V(QString, g_pay, QStringLiteral(" ")) \
    V(QString, g_possafe, QStringLiteral(" ")) \
    V(QString, g_userpos, QStringLiteral("   ")) \
    V(QString, g_userorg, {}) \
    V(QString, g_userfirm, {}) \
    V(QString, g_userorgc, {}) \
    V(QString, g_userfirmc, {}) \
    V(QString, g_limitfirm, {}) \
    V(xbase::decimal, g_number, 0) \
    V(bool, g_tapi, false) \
    V(QString, g_printerdefault, {}) \
    V(QString, g_printerposdefault, {}) \
    V(bool, g_mail, false)

struct session_variables {
    HQ_SESSION_VARIABLES(HQ_GLOBAL_MEMBER, HQ_GLOBAL_MEMBER)
    bool operator==(const session_variables&) const = default;
};

#define HQ_RUNTIME_VARIABLES(V, M) \
    V(QString, g_appdirectory, {}) /* program folder, with a trailing separator */ \
    V(QString, g_exe, {}) /* program name without folder and extension */ \
    V(bool, g_zorvi, false) /* portal edition (zv.txt beside the program) */ \
    V(QString, g_pos, QStringLiteral("   ")) /* the workstation's cash desk */ \
    V(QString, g_orgc, {}) /* guest-file house of the default house */ \
    V(QString, g_firmc, {}) \
    V(QString, g_custom, {}) /* package folder for the next editor */ \
    V(bool, g_error, false) /* a fatal error is in progress; never reset */ \
    V(bool, g_autostart, false) /* unattended program: no dialogs */ \
    V(bool, g_shared, false) \
    V(bool, g_ts, false) /* terminal-server session */ \
    V(QString, g_old1, {}) /* default house's cash-program link and drive */ \
    V(QString, g_old2, {}) \
    V(QString, g_descript, {}) \
    V(int, g_cas1, 0) \
    M(int, export_stop, 0) /* stop flag of the report export */

struct runtime_variables {
    HQ_RUNTIME_VARIABLES(HQ_GLOBAL_MEMBER, HQ_GLOBAL_MEMBER)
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

// The room types in use: 15 with the extra types (g_rtex), else 8.
int room_type_count(bool extra_types);
int room_type_count();  // by the installation variables in force

// The program folder (g_appdirectory), the working folder while it is not set: layouts and
// pictures named by data are found below it.
QString program_folder();

}  // namespace framework
