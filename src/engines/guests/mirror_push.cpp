/*
 * Sends one guest with its stays to the mirror and keeps a local queue of those that did not get
 * through. push opens the connection, sends the waiting guests, then the current one, and either
 * clears or writes its queue row; retry works through the queue alone. The queue holds only the
 * key, the mode and the stays flag, so a retry reads the guest's present row from s_guest. Queue
 * rows are found by the same text key that key_of builds.
 */
#include "engines/guests/mirror_push.h"

#include <utility>
#include <vector>

#include "engines/guests/guest_mirror.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines::guests {

namespace {

const QString queue_alias = QStringLiteral("mysqlbuf");
const QString lookup_alias = QStringLiteral("mysqlbuf_guest");

// House key followed by the guest field. wait() splits the text again at the width of the house
// key, so neither part may be trimmed here.
QString key_of(const db::cursor& c)
{
    return framework::house_key::of_row(c).key() + c.text(QStringLiteral("guest"));
}

}  // namespace

bool mirror_push::stays_allowed(const framework::globals& g)
{
    return xbase::text_compare(g.user.g_seclevel, QStringLiteral("20")) >= 0 && g.inst.g_editguesth.startsWith(u'Y');
}

// Opened at the first use and found by alias later. The order is set at each call because the
// seeks by key depend on it.
db::cursor& mirror_push::queue()
{
    db::cursor* q = s_.find(queue_alias);
    if (!q)
        q = &s_.open(queue_alias, queue_alias);
    q->set_order(QStringLiteral("lkey"));
    return *q;
}

bool mirror_push::connect(const QString& key)
{
    if (m_.open())
        return true;
    framework::run_log::write(QStringLiteral("s_guest"), QStringLiteral("MySQL Connect Failed - Guest s_guest: ") + key);
    return false;
}

// The guest's row as the mirror gets it: the card number is never sent (it is sealed under
// this installation's key and means nothing elsewhere).
const db::cursor& mirror_push::sendable(const db::cursor& guest)
{
    // A work table shaped like s_guest that holds one row; it is kept in the session and refilled
    // for each guest sent.
    const QString alias = QStringLiteral("mysqlbuf_row");
    db::cursor* w = s_.find(alias);
    if (!w)
        w = &s_.create_work(alias, QStringLiteral("s_guest"));
    std::vector<xbase::value> row(size_t(w->field_count()));
    for (int i = 0; i < w->field_count(); ++i) {
        const db::field_def& f = w->def().field(i);
        // -1 stands for "no source": the card number and a column the guest cursor lacks both go
        // out as the field's blank value.
        const int from = f.name == u"ccnumber" ? -1 : guest.field_index(f.name);
        row[size_t(i)] = from >= 0 ? guest.get(from) : f.blank();
    }
    w->refill({std::move(row)});
    w->go_top();
    return *w;
}

// True only if the guest row and each of its stays were taken. A guest row that fails does not
// keep the stays from being tried.
bool mirror_push::send(const db::cursor& guest, db::cursor& stays, QChar mode, bool with_stays)
{
    bool ok = m_.push_guest(sendable(guest), mode);
    if (!with_stays)
        return ok;
    const std::vector<xbase::value> owner{guest.get(QStringLiteral("org")), guest.get(QStringLiteral("firm")),
                                          guest.get(QStringLiteral("guest"))};
    stays.set_order(QStringLiteral("lkey"));
    stays.scan_key(owner, [&](db::cursor& stay) {
        // push_stay stands left of the && so that it still runs after an earlier failure; the
        // other way round, the first failure would end the sending of the remaining stays.
        ok = m_.push_stay(stay, mode == u'D' ? u'D' : u'U') && ok;
        return true;
    });
    stays.seek_fields(owner);
    return ok;
}

void mirror_push::wait(const QString& key, QChar mode, bool with_stays)
{
    // written at once: the save it follows is already stored
    try {
        db::cursor& q = queue();
        // One queue row per guest: a second failure changes the waiting row instead of adding
        // another.
        if (!q.seek(key, db::seek_mode::exact)) {
            q.append();
            const framework::house_key house = framework::house_key::of_key(key);
            q.replace(QStringLiteral("org"), xbase::value(house.org()));
            q.replace(QStringLiteral("firm"), xbase::value(house.firm()));
            q.replace(QStringLiteral("guest"), xbase::value(key.mid(framework::house_key::width())));
        }
        // the row as it stands at the retry: an insert goes again as an update
        q.replace(QStringLiteral("mode"), xbase::value(mode == u'D' ? QStringLiteral("D") : QStringLiteral("U")));
        // Once set, the flag stays until the guest is sent: a save that failed with stays,
        // followed by one that failed without, still waits with stays.
        q.replace(QStringLiteral("stays"), xbase::value(with_stays || q.get(QStringLiteral("stays")).logical()));
        q.replace(QStringLiteral("updts"), xbase::value(os::clock::now_value()));
        q.save_row();
    } catch (const db::error& e) {
        queue().revert_row();
        framework::run_log::write(QStringLiteral("s_guest"), QStringLiteral("MySQL push of guest %1 not kept for a retry: %2").arg(key, e.message()));
    }
}

// Takes the guest out of the queue; a guest that was not waiting needs nothing. An error is only
// logged, as the push itself has succeeded.
void mirror_push::sent(const QString& key)
{
    try {
        db::cursor& q = queue();
        if (q.seek(key, db::seek_mode::exact)) {
            q.mark_deleted();
            q.save_row();
        }
    } catch (const db::error& e) {
        queue().revert_row();
        framework::run_log::write(QStringLiteral("s_guest"), e.message());  // sent again later, which does no harm
    }
}

bool mirror_push::send_waiting(db::cursor& stays, const QString& except)
{
    struct waiting {
        QString key;
        QChar mode;
        bool stays;
    };
    // The queue is read into a list first, because sent() seeks and deletes in the same cursor and
    // would disturb a walk through it.
    std::vector<waiting> rows;
    db::cursor& q = queue();
    for (bool on = q.go_top(); on && !q.eof(); on = q.skip(1))
        if (key_of(q) != except)
            rows.push_back({key_of(q), q.text(QStringLiteral("mode")).at(0), q.get(QStringLiteral("stays")).logical()});
    if (rows.empty())
        return true;
    db::cursor* g = s_.find(lookup_alias);
    if (!g)
        g = &s_.open(QStringLiteral("s_guest"), lookup_alias);
    g->set_order(QStringLiteral("lkey"));
    // Deleted guests must be found too, so that they can be sent as deletions; with them hidden,
    // the seek would fail and the queue row would be dropped unsent. Switched off again after the
    // loop.
    g->set_show_deleted(true);
    bool all = true;
    for (const waiting& w : rows) {
        g->refresh();
        if (!g->seek(w.key, db::seek_mode::exact)) {
            sent(w.key);  // the guest is gone for good: nothing is left to tell
            continue;
        }
        // a guest deleted since its row waited goes as the deletion it now is
        const QChar mode = g->is_deleted() ? QChar(u'D') : w.mode;
        if (send(*g, stays, mode, w.stays))
            sent(w.key);
        else
            all = false;
    }
    g->set_show_deleted(false);
    return all;
}

// Without a connection the guest goes straight to the queue and the others are left waiting.
bool mirror_push::push(const db::cursor& guest, db::cursor& stays, QChar mode, bool with_stays)
{
    const QString key = key_of(guest);
    if (!connect(key)) {
        wait(key, mode, with_stays);
        return false;
    }
    // The current guest is left out here because it is sent right after in its newest state, and
    // that success clears its older queue row as well.
    send_waiting(stays, key);
    const bool ok = send(guest, stays, mode, with_stays);
    if (ok)
        sent(key);
    else
        wait(key, mode, with_stays);
    m_.close();
    return ok;
}

bool mirror_push::retry(db::cursor& stays)
{
    db::cursor& q = queue();
    // An empty queue ends here, before a connection is opened.
    if (!q.go_top() || q.eof())
        return true;
    if (!m_.open())
        return false;
    const bool all = send_waiting(stays, {});
    m_.close();
    return all;
}

}  // namespace engines::guests
