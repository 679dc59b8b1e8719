/*
 * Brings an installation folder into a state the program can work with and returns the opened
 * installation. The opening step decides first whether the folder already holds an installation;
 * that one answer governs the password check, the demonstration rows, the counters and the first
 * users, which concern a new installation alone. Schema preparation and layout installation run
 * for both kinds, and the schema must be in place before a session reads or writes rows. For a new
 * demonstration, rows come first, then the counters that must lie past them, then the users.
 * Refusals before the databases are opened are thrown as setup_error.
 */
#include "shell/installation_setup.h"

#include <algorithm>

#include <QDir>
#include <QDebug>
#include <QFileInfo>

#include "data/schema_loader.h"
#include "engines/travellers/registration_web.h"
#include "framework/user_password.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/integrity_check.h"
#include "platform/db/session.h"
#include "platform/db/store_settings.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"
#include "shell/signon.h"

namespace shell {

// The result is a multiple of 7, rounded up, so the shifted 8 January falls on `made` or at most
// six days after it. Made on 9 January: (1 + 6) / 7 * 7 = 7; on 15 January: 13 / 7 * 7 = 7; on 16
// January: 14 / 7 * 7 = 14. An empty date moves nothing.
int installation_setup::demo_shift(const xbase::date& made)
{
    const xbase::date latest = xbase::date::from_ymd(2027, 1, 8);
    if (made.empty() || !(latest < made))
        return 0;
    return int((made - latest + 6) / 7 * 7);
}

QString installation_setup::password_problem(const QString& password)
{
    // Trimming serves this test alone: a password of blanks is refused, while blanks around other
    // characters stay and count towards the length below.
    if (password.trimmed().isEmpty())
        return QStringLiteral("The password must not be empty.");
    if (password.size() > 10)
        return QStringLiteral("The password must not be longer than 10 characters.");
    return {};
}

void installation_setup::add_user(db::session& s, const QString& code, const QString& name, const QString& level,
                                  const QString& password, const QString& org, const QString& firm)
{
    db::cursor& u = s.open(QStringLiteral("c_user"), QStringLiteral("setup_c_user"));
    u.append();
    u.replace(QStringLiteral("usercode"), code);
    u.replace(QStringLiteral("username"), name);
    u.replace(QStringLiteral("seclevel"), level);
    // Hashing writes into the row being filled, so a failure throws before the row is saved.
    if (!framework::user_password::store(u, password))
        throw setup_error(QStringLiteral("The password could not be hashed."));
    u.replace(QStringLiteral("org"), org);
    u.replace(QStringLiteral("firm"), firm);
    u.replace(QStringLiteral("u_void"), QStringLiteral("Y"));
    u.replace(QStringLiteral("u_access"), QStringLiteral("Y"));
    u.replace(QStringLiteral("resercash"), xbase::value(true));   // charges from the cash desk to rooms
    // The new user is entered as the writer of its own row.
    u.replace(QStringLiteral("user"), code);
    u.replace(QStringLiteral("wdate"), os::clock::now_value());
    // the password was chosen now: its lifetime starts now
    u.replace(QStringLiteral("cdate"), os::clock::now_value());
    u.save();
    s.close(QStringLiteral("setup_c_user"));
}

// Each counter holds the next number to give, not the last one given. With 57 as the highest
// stored number, a counter at 40 or 57 becomes 58, and one at 58 or above keeps its value.
void installation_setup::counters_past_rows(db::session& s)
{
    // counter, table and field of the number it gives
    static const char* const counters[][3] = {{"reg", "s_reser", "reg"}, {"guest", "s_guest", "guest"}};
    for (const auto& [name, table, field] : counters) {
        long long highest = 0;
        s.read_rows(QStringLiteral("SELECT %1 FROM %2").arg(QString::fromLatin1(field), QString::fromLatin1(table)), {},
                    [&](const std::vector<xbase::value>& r) {
                        highest = std::max(highest, xbase::val(r[0].text()).to_int());
                        return true;
                    });
        // With no numbered rows there is nothing to pass, so the counter is left as it is, and not
        // created if absent.
        if (highest == 0)
            continue;
        db::cursor& c = s.open(QStringLiteral("c_number"), QStringLiteral("setup_c_number"));
        c.set_order(QStringLiteral("lkey"));
        // The two leading key parts are empty for the installation-wide counter; the name alone
        // tells "reg" from "guest".
        const QString key = c.key_of({QString(), QString(), QString::fromLatin1(name)});
        if (!c.seek(key, db::seek_mode::exact)) {
            c.append();
            c.replace(QStringLiteral("field"), QString::fromLatin1(name));
            c.replace(QStringLiteral("user"), QStringLiteral("*SETUP"));
            c.replace(QStringLiteral("wdate"), os::clock::now_value());
            if (QLatin1String(name) == QLatin1String("guest"))
                c.replace(QStringLiteral("anumber"), QStringLiteral("1"));
        }
        if (c.number(QStringLiteral("nnumber")).to_int() <= highest)
            c.replace(QStringLiteral("nnumber"), xbase::decimal(highest + 1));
        c.save();
        // Closed on each pass, because the next counter opens the table under the same alias.
        s.close(QStringLiteral("setup_c_number"));
    }
}

setup_result installation_setup::open(const setup_options& o)
{
    const QString root = QDir(o.root).absolutePath();
    const QString dir = o.data_dir.isEmpty() ? data::schema_loader::data_dir(root) : o.data_dir;
    setup_result r;
    // Must be asked before the folder and databases are made below, as afterwards a new
    // installation could no longer be told from an existing one.
    r.created = !db::installation::exists(root);
    if (r.created && db::installation::has_files(root)) {
        // hqstore.ini names an empty server database beside an installation in files: a new
        // installation there would hide the house's data, which are still in the files.
        const db::store_settings ss = db::store_settings::read(root);
        throw setup_error(QStringLiteral("%1 names the database %2 on the server %3, which holds no installation yet, "
                                         "while this folder keeps its installation in its files. Copy the data to the "
                                         "server first (hqdesk --store-copy=to-server), or remove %1 to go on working "
                                         "on the files.")
                              .arg(QDir(root).filePath(db::store_settings::file_name()), ss.database,
                                   ss.server_name()));
    }
    std::optional<QString> password;
    if (r.created) {
        // the password first: no installation is left behind without its supervisor
        password = o.supervisor_password;
        // A password given in the options, even an empty one, suppresses the question and goes
        // straight to the check below.
        if (!password && o.ask_password)
            password = o.ask_password();
        if (!password)
            throw setup_error(QStringLiteral("A new installation needs the password of its first supervisor."));
        if (const QString problem = password_problem(*password); !problem.isEmpty())
            throw setup_error(problem);
        // Reached only with an accepted password, so a cancelled or refused setup creates no
        // folder.
        QDir().mkpath(root);
    }
    r.inst = std::make_shared<db::installation>(root, data::schema_loader::load(dir), o.shared_folder);
    data::schema_loader::prepare(*r.inst, dir);
    // A failure here is only logged, and the existing installation still opens.
    if (!r.created) {
        // passwords of the registration service kept in the clear by an older program
        db::session s(r.inst);
        QString problem;
        engines::travellers::registration_web::service::seal_stored_passwords(s, problem);
        if (!problem.isEmpty())
            qWarning().noquote() << "registration service passwords not sealed:" << problem;
    }
    report::layout_finder::install_missing(dir + QStringLiteral("/layouts"), root);
    // Every program that opens the installation checks its files, without delaying the start.
    db::integrity_check::start(*r.inst);
    // From here on only a new installation is filled; the demo option adds nothing to an existing
    // one.
    if (!r.created)
        return r;
    // Without a demo folder in the data the rows are skipped, but the demo user is still added
    // below.
    if (o.demo && QFileInfo(dir + QStringLiteral("/demo")).isDir())
        data::schema_loader::add_rows(r.inst, dir + QStringLiteral("/demo"), demo_shift(os::clock::today()));
    db::session s(r.inst);
    if (o.demo)
        counters_past_rows(s);
    // The demo's users both work in the demo's house: the seed's main house holds nothing.
    const QString org = o.demo ? QStringLiteral("001") : QString(), firm = o.demo ? QStringLiteral("002") : QString();
    // The password has a value here: a new installation without one has already thrown above.
    add_user(s, QString::fromLatin1(supervisor_code), QStringLiteral("Supervisor"), QString::fromLatin1(supervisor_level),
             *password, org, firm);
    if (o.demo)
        add_user(s, QString::fromLatin1(demo_code), QStringLiteral("Front desk"), QString::fromLatin1(demo_level),
                 *password, org, firm);
    return r;
}

}  // namespace shell
