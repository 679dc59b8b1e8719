/*
 * Keeps one row per user code in s_signon with the number of failures and the time of the next
 * try. wait_seconds() and failures() read it, failed() raises the count and sets the time, and
 * succeeded() empties both. They all reach the row through table(), key() and find(). A database
 * error is logged and not passed on; the readers then answer 0.
 */
#include "shell/signon_throttle.h"

#include <algorithm>

#include <QLoggingCategory>

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

Q_LOGGING_CATEGORY(lc_throttle, "hq.signon")

namespace shell {

namespace {

const QString table_name = QStringLiteral("s_signon");
const QString hqvar = QStringLiteral("hqvar");

}  // namespace

// Trailing blanks are dropped and filled up again, so "anna" and "ANNA  " both give ANNA followed
// by six blanks and share one row.
QString signon_throttle::key(const QString& usercode)
{
    // the code as the sign-on compares it: cut to 10, any case
    return xbase::padr(xbase::rtrim(usercode.left(10)).toUpper(), 10);
}

db::cursor& signon_throttle::table(db::session& s)
{
    if (db::cursor* c = s.find(table_name))
        return *c;
    db::cursor& c = s.open(table_name, table_name);
    // find() seeks by the user code in this order; a cursor that is already open is returned with
    // the order it has.
    c.set_order(QStringLiteral("lkey"));
    return c;
}

bool signon_throttle::find(db::cursor& c, const QString& key)
{
    if (!c.seek(key, db::seek_mode::exact))
        return false;
    c.refresh_row();  // another workstation may have counted since this cursor read it
    return true;
}

int signon_throttle::wait_seconds(db::session& s, const QString& usercode) const
{
    try {
        db::cursor& c = table(s);
        if (!find(c, key(usercode)))
            return 0;
        const xbase::datetime next = c.stamp(QStringLiteral("next_try"));
        if (next.empty())
            return 0;
        const qint64 ms = os::clock::now().msecsTo(next.to_qdatetime());
        // Rounded up, so 1 ms left is reported as 1 second and 1,001 ms as 2; 0 means the time has
        // really come. The cap limits the number reported, not the stored time.
        return ms <= 0 ? 0 : int(std::min<qint64>((ms + 999) / 1000, max_wait_seconds));
    } catch (const db::error& e) {
        qCWarning(lc_throttle).noquote() << "the sign-on failures cannot be read:" << e.message();
        return 0;
    }
}

void signon_throttle::failed(db::session& s, const QString& usercode)
{
    const QString k = key(usercode);
    // One count per code across workstations: the row is read and raised under a lock.
    const QString lock = table_name + u':' + k;
    const bool locked = s.lock_name(hqvar, lock);
    // Declared outside the try so that the handler can drop a half-filled row; it is still null
    // when table() itself failed.
    db::cursor* c = nullptr;
    try {
        c = &table(s);
        int failures = 1;
        if (find(*c, k)) {
            failures = int(c->number(QStringLiteral("failures")).to_int()) + 1;
        } else {
            c->append();
            c->replace(QStringLiteral("usercode"), xbase::value(k));
        }
        // Stays empty for the first two failures, which wait_seconds() reads as no wait.
        xbase::datetime next;
        if (failures > free_failures) {
            // The third failure gives step 0 and 1 second, the fourth 2, the fifth 4 and the
            // eighth 32. From the ninth on the step stays at 6, and its 64 seconds are cut to 60.
            // The limit on the step also keeps the shift small however high the count goes.
            const int step = std::min(failures - free_failures - 1, 6);  // 1, 2, 4 ... 64
            next = xbase::datetime::from_qdatetime(os::clock::now().addSecs(std::min(1 << step, max_wait_seconds)));
        }
        c->replace(QStringLiteral("failures"), xbase::value(xbase::decimal(std::min(failures, 999999))));
        c->replace(QStringLiteral("next_try"), xbase::value(next));
        c->replace(QStringLiteral("wdate"), xbase::value(os::clock::now_value()));
        c->save_row();
    } catch (const db::error& e) {
        if (c)
            c->revert_row();
        qCWarning(lc_throttle).noquote() << "the sign-on failure of" << k.trimmed() << "cannot be counted:" << e.message();
    }
    // Reached after a database error too, since the handler above does not rethrow, so the lock is
    // not left behind.
    if (locked)
        s.unlock_name(hqvar, lock);
}

void signon_throttle::succeeded(db::session& s, const QString& usercode)
{
    db::cursor* c = nullptr;
    try {
        c = &table(s);
        // With no row or a count of 0 there is nothing to clear, so an ordinary sign-on writes
        // nothing to the table.
        if (!find(*c, key(usercode)) || c->number(QStringLiteral("failures")).to_int() == 0)
            return;
        // The row stays, emptied: a code signs on again and again, and deleted rows stay
        // in the file until it is reorganised.
        c->replace(QStringLiteral("failures"), xbase::value(xbase::decimal(0)));
        c->replace(QStringLiteral("next_try"), xbase::value(xbase::datetime()));
        c->replace(QStringLiteral("wdate"), xbase::value(os::clock::now_value()));
        c->save_row();
    } catch (const db::error& e) {
        if (c)
            c->revert_row();
        qCWarning(lc_throttle).noquote() << "the sign-on failures of" << key(usercode).trimmed()
                                         << "cannot be cleared:" << e.message();
    }
}

int signon_throttle::failures(db::session& s, const QString& usercode) const
{
    try {
        db::cursor& c = table(s);
        return find(c, key(usercode)) ? int(c.number(QStringLiteral("failures")).to_int()) : 0;
    } catch (const db::error& e) {
        qCWarning(lc_throttle).noquote() << "the sign-on failures cannot be read:" << e.message();
        return 0;
    }
}

}  // namespace shell
