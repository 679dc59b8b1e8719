/*
 * Fills the program-wide variables when a program starts, each step building on those before it.
 * The globals are reset, then a table that pairs each settings key with a small reader fills the
 * installation variables, and the values found there steer the house step and the choice of audit
 * objects. The cash desk and the card drivers come last; a driver problem is logged and does not
 * stop the start. Attended and unattended programs share these steps, and one flag switches the
 * error handler, the audit rule and the desk lookup.
 */
#include "framework/startup.h"

#include <functional>

#include <QDir>
#include <QFileInfo>

#include "data/schema_loader.h"
#include "framework/device_secrets.h"
#include "framework/error_handler.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/devices/card_terminal_tcp.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace framework {

namespace {

using xbase::alltrim;
using xbase::padr;
using xbase::rtrim;

// Exactly n characters, blank-filled when the code is shorter, so that one-letter settings can be
// compared without a length check.
QString chars(const QString& code, int n) { return padr(code, n).left(n); }
long long whole(const QString& s) { return xbase::val(s).truncate(0).to_int(); }

// A private cursor, closed again when the step is done.
class scoped_table {
public:
    // The alias is the caller's own name for this cursor and the only thing the destructor closes
    // by, so it must not be one already in use. The session is held by reference and has to
    // outlive this object.
    scoped_table(db::session& s, const QString& table, const QString& alias) : s_(s), alias_(alias)
    {
        c_ = &s.open(table, alias);
        // Seeks and key scans on this cursor go by the "lkey" order, so it is set before the
        // cursor is handed out.
        c_->set_order(QStringLiteral("lkey"));
    }
    ~scoped_table() { s_.close(alias_); }
    db::cursor& operator*() { return *c_; }
    db::cursor* operator->() { return c_; }

private:
    db::session& s_;
    QString alias_;
    db::cursor* c_;
};

// One general setting: the key it is stored under and the function that turns its text into a
// variable. The reader decides about padding, cutting and number conversion, so callers pass the
// raw code.
struct setting {
    const char* key;
    std::function<void(installation_variables&, const QString& code)> read;
};

// Built on the first call and shared by the full read and the single-setting update, so that both
// convert a value in the same way. A new setting needs just one row here.
const std::vector<setting>& settings_table()
{
    using iv = installation_variables;
    static const std::vector<setting> t{
        {"ar_order", [](iv& v, const QString& c) { v.g_ar_order = chars(c, 1); }},
        {"natsort", [](iv& v, const QString& c) { v.g_natsort = chars(c, 1); }},
        {"currency",
         [](iv& v, const QString& c) { v.g_currency = padr(rtrim(c), data::schema_loader::declared_width(QStringLiteral("s_journal"), QStringLiteral("currency"))); }},
        {"version", [](iv& v, const QString& c) { v.g_version = rtrim(c); }},
        {"warning", [](iv& v, const QString& c) { v.g_warning = int(whole(chars(c, 1))); }},
        {"iconspos", [](iv& v, const QString& c) { v.g_iconspos = rtrim(c); }},
        {"docget", [](iv& v, const QString& c) { v.g_docget = rtrim(c); }},
        {"docput", [](iv& v, const QString& c) { v.g_docput = rtrim(c); }},
        {"docsec", [](iv& v, const QString& c) { v.g_docsec = chars(c, 1); }},
        {"readpos", [](iv& v, const QString& c) { v.g_readpos = chars(c, 2); }},
        {"language", [](iv& v, const QString& c) { v.g_language = v.g_languageorg = chars(c, 2); }},
        {"nation1", [](iv& v, const QString& c) { v.g_home = chars(c, 3); }},
        {"org", [](iv& v, const QString& c) { v.g_org = chars(c, 3); }},
        {"firm", [](iv& v, const QString& c) { v.g_firm = chars(c, 3); }},
        {"reseredit", [](iv& v, const QString& c) { v.g_reseredit = chars(c, 1); }},
        {"entrance", [](iv& v, const QString& c) { v.g_entrance = chars(c, 1); }},
        {"addins", [](iv& v, const QString& c) { v.g_addins = chars(c, 1); }},
        {"printer", [](iv& v, const QString& c) { v.g_printer = chars(c, 1); }},
        {"point", [](iv& v, const QString& c) { v.g_point = chars(c, 1); }},
        {"separator", [](iv& v, const QString& c) { v.g_separator = chars(c, 1); }},
        // a zoom of 0 or less would draw every form without size
        {"zoom", [](iv& v, const QString& c) {
             // The code is a percentage: "125" gives 1.25, while "0" or "-50" falls back to 1.
             const xbase::decimal z = xbase::val(c) / xbase::decimal(100);
             v.g_zoom = z.sign() > 0 ? z.normalized() : xbase::decimal(1);
         }},
        {"errorcol", [](iv& v, const QString& c) { v.g_errorcol = whole(c); }},
        {"cas2", [](iv& v, const QString& c) { v.g_cas2 = int(whole(chars(c, 2))); }},
        {"cas3", [](iv& v, const QString& c) { v.g_cas3 = int(whole(chars(c, 2))); }},
        {"bell", [](iv& v, const QString& c) { v.bell = !c.startsWith(u'N'); }},
        {"nelvpos_pa", [](iv& v, const QString& c) { v.g_nelvpos_pa = rtrim(c); }},
        {"statusbar", [](iv& v, const QString& c) { v.statusbar = rtrim(c) == QLatin1String("Y"); }},
        {"max", [](iv& v, const QString& c) { v.g_max = chars(c, 1); }},
        {"toolbar", [](iv& v, const QString& c) { v.g_toolbar = chars(c, 1); }},
        {"toolsize", [](iv& v, const QString& c) { v.g_toolsize = chars(c, 1); }},
        {"date", [](iv& v, const QString& c) { v.g_date = chars(c, 2); }},
        {"mark1", [](iv& v, const QString& c) { v.g_mark1 = chars(c, 1); }},
        {"mark2", [](iv& v, const QString& c) { v.g_mark2 = chars(c, 1); }},
        {"century", [](iv& v, const QString& c) { v.g_century = chars(c, 1); }},
        {"seconds", [](iv& v, const QString& c) { v.g_seconds = chars(c, 1); }},
        {"hours", [](iv& v, const QString& c) { v.g_hours = chars(c, 1); }},
        {"gridtip", [](iv& v, const QString& c) { v.g_gridtip = chars(c, 1); }},
        {"reports", [](iv& v, const QString& c) { v.g_reports = chars(c, 2); }},
        {"aopenpos", [](iv& v, const QString& c) { v.g_aopenpos = chars(c, 1); }},
        {"tiptimer", [](iv& v, const QString& c) { v.g_tiptimer = std::max(0LL, whole(c)); }},
        {"msgtimer", [](iv& v, const QString& c) { v.g_msgtimer = std::max(0LL, whole(c)); }},
        {"roomjourna", [](iv& v, const QString& c) { v.g_roomjourna = chars(c, 1); }},
        {"editguesth", [](iv& v, const QString& c) { v.g_editguesth = chars(c, 1); }},
        {"roundp", [](iv& v, const QString& c) { v.g_roundp = xbase::val(rtrim(c)); }},
        {"roundd", [](iv& v, const QString& c) { v.g_roundd = xbase::val(rtrim(c)); }},
        {"boardtypea", [](iv& v, const QString& c) {
             // One code carries two values: "A3" gives the letter "A" and, from its second
             // character, the number 3.
             v.g_boardtypea = chars(c, 1);
             v.g_boardtypen = xbase::val(chars(c, 2).mid(1, 1));
         }},
        {"audit", [](iv& v, const QString& c) { v.g_audit = c.startsWith(u'Y'); }},
        {"rtex ", [](iv& v, const QString& c) { v.g_rtex = c.startsWith(u'Y'); }},
        {"rtexweb", [](iv& v, const QString& c) { v.g_rtexweb = c.startsWith(u'Y'); }},
        {"mysql", [](iv& v, const QString& c) { v.g_mysql = alltrim(c); }},
        {"myuser", [](iv& v, const QString& c) { v.g_myuser = alltrim(c); }},
        {"iarchive", [](iv& v, const QString& c) { v.g_iarchive = alltrim(c); }},
        {"jdayno", [](iv& v, const QString& c) { v.g_jdayno = whole(chars(c, 5)); }},
        {"hotelday", [](iv& v, const QString& c) { v.g_hotelday = int(whole(chars(c, 6))); }},
        {"macro", [](iv& v, const QString& c) { v.g_macro = alltrim(c); }},
        {"checkinext", [](iv& v, const QString& c) { v.g_checkinext = chars(c, 1); }},
        {"tseausfall", [](iv& v, const QString& c) { v.g_tseausfall = alltrim(c); }},
        {"tsehosts", [](iv& v, const QString& c) { v.g_tsehosts = alltrim(c); }},
        {"tsepaths", [](iv& v, const QString& c) { v.g_tsepaths = alltrim(c); }},
        {"invposoff", [](iv& v, const QString& c) { v.g_invposoff = alltrim(c); }},
        {"export", [](iv& v, const QString& c) { v.g_export = chars(c, 1); }},
        {"guestpr", [](iv& v, const QString& c) { v.g_guestpr = chars(c, 2); }},
    };
    return t;
}

}  // namespace

// The comparison goes character by character, not by version number. "2.10.0" gets neither object,
// "2.12.0" passes the "2.11.0" test and gets the first one only, and "2.15.0" gets both. "2.6.0"
// gets both as well, because '6' sorts after the '1' of "2.14.0". A blank version gets none.
audit_objects audit_objects_for(const QString& version)
{
    const QString v = rtrim(version);
    audit_objects a;
    if (v.isEmpty())
        return a;
    a.varnak = v >= QLatin1String("2.6.0") || v >= QLatin1String("2.11.0");
    a.varnak2 = a.varnak && v >= QLatin1String("2.14.0");
    return a;
}

// The lower text bound is "2.10.0" here, and the two objects go together: "2.12.0" yields both,
// where the attended rule yields just the first.
audit_objects audit_objects_unattended(const QString& version)
{
    const QString v = rtrim(version);
    audit_objects a;
    if (v.isEmpty())
        return a;
    a.varnak = a.varnak2 = v >= QLatin1String("2.6.0") || v >= QLatin1String("2.10.0");
    return a;
}

void declare_globals(const startup_options& o)
{
    // Everything is reset to its first value, so this step has to come before any that fills a
    // variable; run later, it would discard the settings already read.
    g() = globals{};
    QString folder = o.program_folder.isEmpty() ? QDir::currentPath() : QDir(o.program_folder).absolutePath();
    // The folder ends in exactly one slash, as the marker file's name below is appended to it
    // directly. A root folder already has its slash and gets no second one.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    g().run.g_appdirectory = folder;
    g().run.g_exe = o.program_name;
    // the portal edition's marker is the desk's alone
    g().run.g_zorvi = !o.unattended && QFileInfo::exists(folder + QStringLiteral("zv.txt"));
    g().run.g_autostart = o.unattended;
}

void read_general_settings(db::session& s)
{
    installation_variables& v = g().inst;
    for (const setting& st : settings_table()) {
        // A key without a stored value leaves its variable as it was: the first value at program
        // start, the earlier one when the settings are read again.
        if (const std::optional<QString> code = general_settings::read(s, QString::fromLatin1(st.key)))
            st.read(v, *code);
    }
}

bool apply_general_setting(const QString& key, const QString& code)
{
    // Trailing blanks are dropped on both sides, so "rtex" finds the table's "rtex ". The first
    // matching row is applied and ends the search.
    for (const setting& st : settings_table())
        if (rtrim(QString::fromLatin1(st.key)) == rtrim(key)) {
            st.read(g().inst, code);
            return true;
        }
    return false;
}

// Needs g_org, g_firm and g_version, so the general settings must have been read before. They name
// the house row to look up and decide how much of it is taken.
void read_house_settings(db::session& s, bool unattended)
{
    installation_variables& v = g().inst;
    runtime_variables& r = g().run;
    r.g_old1.clear();
    // The installation's own codes serve as defaults and stay in force when the house row is
    // missing or its data version ends the step early.
    r.g_orgc = v.g_org;
    r.g_firmc = v.g_firm;
    scoped_table firm(s, QStringLiteral("s_firm"), QStringLiteral("startup_s_firm"));
    if (!firm->seek(framework::house_key(v.g_org, v.g_firm).key(), db::seek_mode::exact))
        return;
    // the house's cash mode decides the menu whatever the data's version, where the house
    // row has it (tying it to one version would hide the cash entries on every other)
    if (firm->field_index(QStringLiteral("nelvpos_st")) >= 0)
        r.g_old1 = firm->text(QStringLiteral("nelvpos_st"));
    if (!unattended && rtrim(v.g_version) != QLatin1String(current_version))
        return;  // older data may lack the other fields
    // This second field is read only under cash mode "2", and only where the row has the column.
    if (r.g_old1 == QLatin1String("2") && firm->field_index(QStringLiteral("nelvpos_dr")) >= 0)
        r.g_old2 = firm->text(QStringLiteral("nelvpos_dr"));
    r.g_orgc = firm->text(QStringLiteral("orgc"));
    r.g_firmc = firm->text(QStringLiteral("firmc"));
    // This overrides the value the general settings gave, which is why the house step follows
    // them. Reading the settings again on their own brings back a stored value.
    if (!unattended && firm->text(QStringLiteral("sigcreate")) == QLatin1String("6"))
        v.g_aopenpos = QStringLiteral("N");
}

// The sources are tried from the most specific to the most general: the user's registry value, two
// machine-wide places, then the code list. The first registry value that exists ends the registry
// search, even if it is blank. With no source the desk stays blank at full width.
QString find_pos(db::session& s, const startup_options& o)
{
    using scope = os::registry::scope;
    // the workstation's desk, as the journal's lines store it
    const int pos_w = data::schema_loader::declared_width(QStringLiteral("s_journal"), QStringLiteral("jposno"));
    QString pos(pos_w, u' ');
    std::optional<QString> value = o.registry.read_text(scope::user, QStringLiteral("Nelv"), QStringLiteral("POS"));
    if (!value)
        value = o.registry.read_text(scope::machine, QStringLiteral("Nelv"), QStringLiteral("POS"));
    if (!value)
        value = o.registry.read_text(scope::machine, QStringLiteral("SOFTWARE\\Nelv"), QStringLiteral("POS"));
    if (value)
        pos = padr(*value, pos_w);
    // Blank covers both a missing registry value and an empty one, so either leads to the code
    // list. At a console the client name is empty and there is nothing to look up.
    if (alltrim(pos).isEmpty() && !o.unattended && !o.terminal.client_name.isEmpty()) {
        scoped_table code(s, QStringLiteral("c_code"), QStringLiteral("startup_c_code"));
        const int del = code->field_index(QStringLiteral("delete"));
        const int control = code->field_index(QStringLiteral("control"));
        // Returning true moves on to the next row and false ends the scan: rows marked "Y" as
        // deleted are passed over, and the first remaining one supplies the desk. The name is
        // upper-cased to form the key.
        code->scan_key({QString(), QString(), QStringLiteral("client"), o.terminal.client_name.toUpper()}, [&](db::cursor& row) {
            if (row.get_text(del).startsWith(u'Y'))
                return true;
            pos = padr(row.get_text(control), pos_w);
            return false;
        });
    }
    g().run.g_pos = pos;
    return pos;
}

startup_result startup(db::session& s, const startup_options& o)
{
    // The handler is installed first because the table steps below can throw, and it must already
    // be in place then.
    error_handler::install(o.unattended ? &errhandauto : &errhand);
    declare_globals(o);
    read_general_settings(s);
    // Placed after the settings, which would otherwise overwrite the zero with the stored timer.
    if (o.screen_colours < 60000)
        g().inst.g_tiptimer = 0;
    read_house_settings(s, o.unattended);
    startup_result r;
    r.audit = o.unattended ? audit_objects_unattended(g().inst.g_version) : audit_objects_for(g().inst.g_version);
    find_pos(s, o);
    install_device_drivers(s.inst().root());
    return r;
}

// The two drivers are handled independently: a name absent from the device file is skipped
// silently, an address that cannot be parsed is logged, and the loop goes on to the next in both
// cases. If the file itself cannot be read, the reason is logged and no driver is installed.
void install_device_drivers(const QString& root)
{
    // The card drivers are there when the installation's device file names a terminal;
    // without one the card steps are left out, as without a driver.
    QString problem;
    const auto secrets = device_secrets::read(root, problem);
    if (!secrets) {
        run_log::write(QStringLiteral("startup"), problem);
        return;
    }
    for (const char* driver : {"card", "card2"}) {
        const QString name = QString::fromLatin1(driver);
        const auto it = secrets->find(name);
        if (it == secrets->end())
            continue;
        QString host;
        int port = 0;
        if (devices::card_terminal_tcp::parse_address(it->second, host, port))
            devices::card_terminal_tcp::install(name, host, port);
        else
            run_log::write(QStringLiteral("startup"), QStringLiteral("the device file's \"%1\" is no host:port").arg(name));
    }
}

}  // namespace framework
