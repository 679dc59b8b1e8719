/*
 * Turns the installation variables held by g() into display settings, and those into session
 * options and date or time text. settings() is the centre: session_options() and report_options()
 * copy its values, and the text functions work from the settings passed to them. The result is
 * kept per thread and rebuilt when one of its source variables differs. The rest hands rules,
 * client data and statements on to the platform layer.
 */
#include "framework/general_procedures.h"

#include "framework/globals.h"
#include "platform/db/process_rules.h"
#include "platform/db/session.h"

namespace framework {

namespace {

// The installation variables the display settings are made of, as they were when made.
struct settings_source {
    // All eight fields are strings and source_of() fills them by position, so a changed order here
    // compiles without complaint but compares the wrong variables.
    QString date, century, point, separator, mark1, mark2, seconds, hours;
};

settings_source source_of(const installation_variables& v)
{
    return {v.g_date, v.g_century, v.g_point, v.g_separator, v.g_mark1, v.g_mark2, v.g_seconds, v.g_hours};
}

display_settings made_of(const installation_variables& v)
{
    display_settings d;
    bool ok = false;
    const int code = v.g_date.trimmed().toInt(&ok);
    d.values = xbase::settings::defaults();
    // "04" gives 4; a blank, "14" or text that is no number gives 1.
    d.values.date_format = ok && code >= 1 && code <= 13 ? code : 1;
    d.values.century = v.g_century.startsWith(u'Y');
    if (!v.g_point.isEmpty())
        d.values.point = v.g_point.at(0);
    if (!v.g_separator.isEmpty())
        d.values.separator = v.g_separator.at(0);
    if (v.g_mark1.startsWith(u'Y')) {
        // The mark counts only when g_mark1 starts with a capital Y. With "Y" and a blank g_mark2
        // the default separator of the date format stays.
        const QString mark = xbase::rtrim(v.g_mark2);
        if (!mark.isEmpty())
            d.values.date_mark = mark.at(0);
    }
    d.seconds = v.g_seconds.startsWith(u'Y');
    d.twelve_hours = v.g_hours.startsWith(u'Y');
    d.values.hours = d.twelve_hours ? 12 : 24;  // the session's own conversions follow the clock too
    return d;
}

}  // namespace

display_settings settings()
{
    // Made again only when one of its variables changed (the settings dialog changes them in
    // place, a test resets them): every box given a date or a number asks for them.
    struct kept {
        settings_source source;
        display_settings made;
        bool valid = false;
    };
    // Each thread has its own copy, so the kept settings themselves need no lock.
    thread_local kept k;
    const installation_variables& v = g().inst;
    // A variable newly used in made_of() must also enter settings_source, source_of() and this
    // comparison, or its change stays unseen until another one changes.
    const bool same = k.valid && k.source.date == v.g_date && k.source.century == v.g_century && k.source.point == v.g_point
                      && k.source.separator == v.g_separator && k.source.mark1 == v.g_mark1 && k.source.mark2 == v.g_mark2
                      && k.source.seconds == v.g_seconds && k.source.hours == v.g_hours;
    if (!same) {
        k.made = made_of(v);
        k.source = source_of(v);
        k.valid = true;
    }
    return k.made;
}

void set_session_rules(std::shared_ptr<const db::trigger_set> r) { db::process_rules::set(std::move(r)); }

std::shared_ptr<const db::trigger_set> session_rules() { return db::process_rules::get(); }

db::session_options session_options()
{
    db::session_options o = g().run.g_autostart ? db::session_options::unattended() : db::session_options::interactive();
    o.settings = settings().values;
    return o;
}

QString date_text(const xbase::date& d, const display_settings& set)
{
    return xbase::dtoc(d, set.values);
}

QString time_text(const xbase::datetime& t, const display_settings& set)
{
    if (t.empty())
        return {};
    int h = t.hour();
    QString suffix;
    if (set.twelve_hours) {
        suffix = h < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM");
        // Hour 0 becomes 12 AM, 12 stays 12 PM, and 15 becomes 03 PM.
        h = h % 12 == 0 ? 12 : h % 12;
    }
    QString s = QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
    if (set.seconds)
        s += QStringLiteral(":%1").arg(t.second(), 2, 10, QLatin1Char('0'));
    return s + suffix;
}

QString datetime_text(const xbase::datetime& t, const display_settings& set)
{
    // An empty value still goes through the date conversion, so it shows as an empty date does,
    // without a time part.
    if (t.empty())
        return date_text(xbase::date(), set);
    return date_text(t.to_date(), set) + u' ' + time_text(t, set);
}

// Does not look at g_autostart: attended and unattended programs run reports under the same
// options.
db::session_options report_options()
{
    db::session_options o;
    o.show_deleted = false;
    o.lock_timeout_ms = 1000;  // a few attempts, not the edit retry
    o.settings = settings().values;
    return o;
}

client_info get_client_info(const os::terminal_session& from)
{
    client_info c;
    c.session_id = from.session_id;
    c.client_name = from.client_name;
    c.client_address = from.client_address;
    return c;
}

client_info get_client_info()
{
    return get_client_info(os::terminal_session::current());
}

// Opens no transaction and catches nothing here; an exception from execute() reaches the caller.
long long sqlx(db::session& s, const QString& statement, const std::vector<xbase::value>& params)
{
    return s.execute(statement, params);
}

}  // namespace framework
