/*
 * Tests blacklist entries against a key, builds the identity of an entry and lets its two texts
 * fill each other. Reading the entries and showing the alert is handed on to desk_api; f_blacklist
 * adds the memory of the last key. The check installed for the guest form goes through search, not
 * check, so lastkey plays no part there.
 */
#include "guests/blacklist.h"

#include "desk_api/widgets/blacklist_alert.h"
#include "framework/forms/nelvform.h"
#include "guests/guest_services.h"
#include "platform/db/session.h"

using namespace engines::guests;

namespace guests {

bool blacklist_hits(const blacklist_entry& e, QStringView key)
{
    return !e.switched_off && blacklist_term_matches(key, e.search1) && blacklist_term_matches(key, e.search2) &&
           blacklist_term_matches(key, e.search3);
}

QString blacklist_identity(const xbase::date& day, int ms_since_midnight, const QString& org, const QString& firm)
{
    // The widths cut as well as pad, so the result keeps 21 characters; 60000 ms becomes three
    // blanks and 60000.
    return QString::number(day.jdn()).rightJustified(7, u'0', true) +
           QString::number(ms_since_midnight).rightJustified(8, u' ', true) + org.leftJustified(3, u' ', true) +
           firm.leftJustified(3, u' ', true);
}

void blacklist_fill_texts(QString& descript, QString& blackinfo)
{
    if (descript.trimmed().isEmpty())
        // a line break as the box keeps it (LF alone) counts like CR LF
        descript = QString(blackinfo)
                       .replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                       .replace(u'\n', u' ')
                       .replace(u'\r', u' ')
                       .left(40);
    if (blackinfo.trimmed().isEmpty() && !descript.trimmed().isEmpty())
        blackinfo = descript;
}

void f_blacklist::set_alert(alert_fn f) { desk_api::set_blacklist_alert(std::move(f)); }

bool f_blacklist::alert_open() { return desk_api::blacklist_alert_open(); }

bool f_blacklist::open_alert(const QString& text) { return desk_api::show_blacklist_alert(text); }

std::optional<QString> f_blacklist::search(db::session& s, const QString& key, QWidget* owner)
{
    return desk_api::check_blacklist(s, key, owner);
}

void f_blacklist::check(db::session& s, const QString& key)
{
    // An empty key leaves lastkey alone: A, empty, A again searches once.
    if (key.isEmpty() || key == lastkey)
        return;
    search(s, key);
    // Kept after a search without hits too.
    lastkey = key;
}

void install_blacklist_check()
{
    set_blacklist_check([](nelvform& form, const QString& key) {
        f_blacklist check;  // the form keeps its own last key
        check.search(form.session(), key, &form);
    });
}

}  // namespace guests
