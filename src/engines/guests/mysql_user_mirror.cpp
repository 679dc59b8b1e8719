/*
 * Carries user rows between the local c_user table and a MySQL table of the same name, in both
 * directions. connect() reads the setting, opens the connection and fixes the house that
 * push_user() writes under, so it has to succeed first; without a connection both directions
 * return at once. sync_users() reads the rows of a time window, applies them to the caller's
 * cursor within limits worked out from the local users, and hands back the next watermark. The
 * column lists come from the constructor and serve push, pull and table creation alike.
 */
#include "engines/guests/mysql_user_mirror.h"

#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/run_log.h"
#include "framework/security_level.h"
#include "platform/db/cursor.h"
#include "platform/db/schema.h"
#include "platform/db/table_def.h"
#include "platform/mirror/mirror_settings.h"
#include "platform/xbase/convert.h"

namespace engines::guests {

namespace {

const QString user_table = QStringLiteral("c_user");

// The blanks inside and at the end of the pieces separate the names, so a piece that is continued
// must keep its last blank. code1 to code3 are missing on purpose: the pull writes them itself.
// The loop adds rights01 to rights10.
QStringList field_names()
{
    QStringList f = QStringLiteral("pwhash seclevel username autodates msgspool userown userchio u_access u_void u_possafe "
                                   "u_pay org firm user cdate wdate r_firm")
                        .split(u' ');
    for (int i = 1; i <= 10; ++i)
        f << QStringLiteral("rights%1").arg(i, 2, 10, QChar(u'0'));
    f << QStringLiteral("number language pos aroom aoptim aroomplan resercash unit nodragdrop limitfirm limitpath").split(u' ');
    return f;
}

QString level2(const QString& l) { return framework::security_level::stored(l); }

void note(const QString& text) { framework::run_log::write(QStringLiteral("c_user"), text); }

}  // namespace

// The administrator level goes through level2() like the levels read later, because sync_users()
// compares them as texts and both sides need the same form.
mysql_user_mirror::mysql_user_mirror(engines::guests::mirror_site site, const db::schema& tables, const framework::globals& state,
                                     std::function<QString()> setting, QString admin_level)
    : site_(std::move(site)), state_(state), setting_(std::move(setting)), admin_level_(level2(admin_level))
{
    users_.name = user_table;
    const db::table_def* def = tables.find(user_table);
    users_.key = engines::guests::mirror_table::of(def, {QStringLiteral("usercode")});
    users_.fields = engines::guests::mirror_table::of(def, field_names());
}

bool mysql_user_mirror::connect()
{
    // Closing first lets connect() be called again, for instance after the setting changed; a
    // failed attempt then leaves no old connection behind.
    disconnect();
    const QString setting = setting_ ? setting_().trimmed() : QString();
    if (setting.isEmpty())
        return false;
    const auto s = mirror::mirror_settings::parse(setting);
    house_ = framework::house_key(s.org, s.firm).key();
    con_ = engines::guests::mycon(site_, QStringLiteral("myuser"), setting);
    if (!con_)
        return false;
    // A table that could not be made is logged but does not fail the connection, and ensured_
    // stays false so that the next connect() tries again.
    if (!ensured_) {
        QString problem;
        ensured_ = ensure_table(problem);
        if (!ensured_)
            engines::guests::mylog(site_, QStringLiteral("MySQL user table not made: ") + problem);
    }
    return true;
}

void mysql_user_mirror::disconnect()
{
    if (con_)
        con_->close();
    con_.reset();
}

bool mysql_user_mirror::ensure_table(QString& problem)
{
    return con_ && con_->ensure_table(user_table, users_.columns(u'Y'), {QStringLiteral("usercode")}, problem);
}

bool mysql_user_mirror::push_user(const db::cursor& user, QChar mode)
{
    if (!con_)
        return false;
    const auto value_of = [&](const mirror::column& c) -> QVariant {
        // A column the cursor does not have goes out as an empty value converted to the column's
        // kind, so the row keeps the full set of columns.
        const int i = user.field_index(c.name);
        return mirror::to_mirror(i >= 0 ? user.get(i) : xbase::value(), c.kind);
    };
    return engines::guests::push_mirror_row(*con_, site_, users_, value_of, house_, mode, user.text(QStringLiteral("usercode")));
}

QString mysql_user_mirror::sync_users(db::cursor& users, const QString& org, const QString& firm, const QString& watermark)
{
    if (!con_)
        return {};
    QString problem;
    const auto clock = con_->server_clock(problem);
    if (!clock)
        return {};
    // The second still running is left to the next pull, since more rows can still get its stamp.
    const QDateTime until = clock->addSecs(-1);
    const QDateTime mark = mirror::stamp_of(watermark);
    // A watermark that does not parse, or lies ahead of the window's end, gives no usable window.
    // As with the other early returns, the empty result means there is no new watermark.
    if (!mark.isValid() || mark > until)
        return {};
    const auto cols = users_.columns(u'Y');
    const auto rows = con_->window(user_table, cols, mark.addSecs(-engines::guests::mysql_mirror::overlap_seconds), until,
                                   framework::house_key(org, firm).key(), {}, {}, problem);
    if (!rows)
        return {};

    // what this installation's own users allow: their highest level, its administrators
    const QString order = users.order();
    users.set_order(QStringLiteral("lkey"));
    QString top = QStringLiteral("00");
    int admins = 0;
    // This scan has to finish before a row is applied, or a level arriving from the mirror could
    // raise its own limit. With local levels 05, 10 and 20 and administrator level 20, top becomes
    // 20 and admins 1.
    for (bool on = users.go_top(); on && !users.eof(); on = users.skip(1)) {
        const QString l = level2(users.text(QStringLiteral("seclevel")));
        top = qMax(top, l);
        admins += l >= admin_level_ ? 1 : 0;
    }
    const QString me = xbase::rtrim(state_.user.g_user);
    const int level_at = [&] {
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].name == u"seclevel")
                return int(i);
        return -1;
    }();

    for (const auto& w : *rows) {
        // The "Y" column set starts with the key, so value 0 is the user code. The seek relies on
        // the order lkey set above.
        const QString code = mirror::from_mirror(w.values[0], cols[0]).text();
        const bool found = users.seek(code, db::seek_mode::exact);
        const QString local_level = found ? level2(users.text(QStringLiteral("seclevel"))) : QString();
        // With administrator level 20, a local user at 20 is guarded while admins is 1 and not
        // guarded for that reason while it is 2.
        const bool guarded = found && (xbase::rtrim(code) == me || (local_level >= admin_level_ && admins <= 1));
        if (w.deleted) {
            if (!found)
                continue;
            if (users.is_added()) {
                users.revert_row();  // added here and not stored: the new row goes
                continue;
            }
            if (guarded) {
                note(QStringLiteral("user %1 deleted on the mirror, kept: signed on or the last administrator").arg(xbase::rtrim(code)));
                continue;
            }
            admins -= local_level >= admin_level_ ? 1 : 0;
            users.mark_deleted();
            note(QStringLiteral("user %1 deleted from the mirror").arg(xbase::rtrim(code)));
            continue;
        }
        QString level = level_at >= 0 ? level2(w.values[size_t(level_at)].toString()) : QStringLiteral("00");
        // The cap comes before the guard below. A guarded user may get the local level back, which
        // top already covers.
        if (level > top) {
            note(QStringLiteral("user %1 from the mirror capped at level %2 (the mirror gave %3)").arg(xbase::rtrim(code), top, level));
            level = top;
        }
        if (guarded && level < local_level) {
            note(QStringLiteral("user %1 from the mirror kept at level %2: signed on or the last administrator").arg(xbase::rtrim(code), local_level));
            level = local_level;
        }
        if (!found) {
            users.append();
            // A new user gets 0 in the old codes explicitly, because the column loop below does
            // not bring them.
            users.replace(QStringLiteral("code1"), xbase::value(0));
            users.replace(QStringLiteral("code2"), xbase::value(0));
            users.replace(QStringLiteral("code3"), xbase::value(0));
        }
        bool hashed = false;
        for (size_t i = 0; i < cols.size(); ++i) {
            const xbase::value v = int(i) == level_at ? xbase::value(level) : mirror::from_mirror(w.values[i], cols[i]);
            if (cols[i].name == u"pwhash") {
                // a user whose writer holds no hash keeps the password it has here
                hashed = !v.text().trimmed().isEmpty();
                if (!hashed && found)
                    continue;
            }
            users.replace(cols[i].name, v);
        }
        if (found && hashed) {
            // the mirror's hash replaces the password: the old codes must not outlive it
            users.replace(QStringLiteral("code1"), xbase::value(0));
            users.replace(QStringLiteral("code2"), xbase::value(0));
            users.replace(QStringLiteral("code3"), xbase::value(0));
        }
        admins += (!found && level >= admin_level_) ? 1 : 0;
        note(QStringLiteral("user %1 %2 from the mirror").arg(xbase::rtrim(code), found ? QStringLiteral("changed") : QStringLiteral("added")));
    }
    if (!order.isEmpty())
        users.set_order(order);
    // The watermark is the window's end, not the last row's stamp. The changes stand in the
    // caller's cursor; this method does not save them itself.
    return rows->empty() ? QString() : mirror::stamp_text(until);
}

}  // namespace engines::guests
