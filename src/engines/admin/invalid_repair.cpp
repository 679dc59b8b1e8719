/*
 * Finds rows whose parent record is gone, lists them as text and deletes them. Three kinds are
 * handled: s_reser_p and s_reser_d rows without their s_reser record, and s_journal rows without
 * their s_jhead header. The finders return keys and record numbers; the listings and
 * delete_splits() go back to the rows by number, while clear() works by key on whole reservations.
 * Since rows may change between finding and deleting, journal rows are locked and checked again
 * before they are marked.
 */
#include "engines/admin/invalid_repair.h"

#include <set>

#include "engines/admin/reser_removal.h"
#include "framework/general_procedures.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines::admin {

namespace {

const QString crlf = QStringLiteral("\r\n");

QString num(const xbase::decimal& n) { return xbase::str(n, 3, 0); }

// The outer join keeps every child row, and a null r.ident marks those that found no parent.
// `also` goes into the SQL as it stands, so it must be a constant of this code and never input.
QString orphans_of(const char* table, const char* also)
{
    return QStringLiteral("SELECT c.org, c.firm, c.ident, c._recno FROM %1 c LEFT JOIN s_reser r "
                          "ON r.org = c.org AND r.firm = c.firm AND r.ident = c.ident WHERE r.ident IS NULL%2 "
                          "ORDER BY c.org, c.firm, c.ident, c.position")
        .arg(QLatin1String(table), QLatin1String(also));
}

// Shared by orphan_splits() and split_rows(), so that what is listed and what is deleted follow
// the same rule. delete_splits() repeats the tests on jtype, jstate and jinvno in code; a change
// here has to be made there too.
const QString split_condition = QStringLiteral(
    "FROM s_journal j LEFT JOIN s_jhead h ON h.org = j.org AND h.firm = j.firm AND h.ident = j.ident AND h.jnumber = j.jnumber "
    "WHERE h.ident IS NULL AND j.jtype = 'S' AND j.jstate = ' ' AND j.jinvno = 0");

// Empty text and text of spaces only count alike, so padded fields need no special case.
bool blank(const QString& t) { return QStringView(t).trimmed().isEmpty(); }

}  // namespace

// The query must give org, firm, ident and _recno in this order, as the cells are taken by
// position. Returning true asks for the next row.
std::vector<invalid_repair::orphan> invalid_repair::read(const QString& sql)
{
    std::vector<orphan> out;
    s_.read_cells(sql, {}, [&](const db::session::cells& row) {
        out.push_back({row.text(0), row.text(1), row.text(2), row.number(3).to_int()});
        return true;
    });
    return out;
}

std::vector<invalid_repair::orphan> invalid_repair::orphan_paths() { return read(orphans_of("s_reser_p", "")); }

std::vector<invalid_repair::orphan> invalid_repair::orphan_days()
{
    // Rows whose ident begins with Q are not reported, although they have no s_reser record
    // either.
    return read(orphans_of("s_reser_d", " AND SUBSTR(c.ident, 1, 1) <> 'Q'"));
}

std::vector<invalid_repair::orphan> invalid_repair::orphan_splits()
{
    return read(QStringLiteral("SELECT j.org, j.firm, j.ident, j._recno ") + split_condition + QStringLiteral(" ORDER BY j._recno"));
}

// Leaves the cursor open under `alias`; closing it is up to the caller, as list_splits() does.
db::cursor& invalid_repair::split_rows(const QString& alias)
{
    return s_.query(alias, QStringLiteral("SELECT j.* ") + split_condition + QStringLiteral(" ORDER BY j._recno"));
}

// Gives a line of field names and then one line per row, separated by tabs, or an empty string
// when there is nothing to list, without even the heading.
QString invalid_repair::list_splits()
{
    db::cursor& c = split_rows(QStringLiteral("iv_splits"));
    QString out;
    if (c.reccount() > 0) {
        QStringList names;
        for (int i = 0; i < c.field_count(); ++i)
            names << c.def().field(i).name;
        out += names.join(u'\t') + crlf;
        for (bool on = c.go_top(); on && !c.eof(); on = c.skip(1)) {
            QStringList cells;
            for (int i = 0; i < c.field_count(); ++i)
                cells << xbase::to_text(c.get(i)).trimmed();
            out += cells.join(u'\t') + crlf;
        }
    }
    s_.close(QStringLiteral("iv_splits"));
    return out;
}

// --- listings -----------------------------------------------------------------------------------------

QString invalid_repair::room_lines(const framework::house_key& house, const QString& ident, const QString& position)
{
    const QString &org = house.org(), &firm = house.firm();
    QString out = QStringLiteral(" Rooms: ") + crlf;
    // The cells are read by their place in this column list: room is 0, bfill 3, b1 to b6 are 4 to
    // 9 and info is 10. In the loop, b = 1 reads cell 3 + 1 = 4 and b = 6 reads cell 9. A column
    // added in the middle shifts them all.
    s_.read_cells(QStringLiteral("SELECT room, rtypeused, beds, bfill, b1, b2, b3, b4, b5, b6, info FROM s_reser_hq "
                                 "WHERE org = ? AND firm = ? AND ident = ? AND position = ? ORDER BY room"),
                  {org, firm, ident, xbase::decimal(position.trimmed().toLongLong())}, [&](const db::session::cells& r) {
                      out += QStringLiteral("  ") + r.text(0) + QStringLiteral(" Type: ") + r.text(1) + crlf;
                      out += QStringLiteral("    Beds: ") + num(r.number(2)) + crlf;
                      out += QStringLiteral("    Fill: ") + num(r.number(3)) + crlf;
                      for (int b = 1; b <= 6; ++b)
                          out += QStringLiteral("    B%1: ").arg(b) + num(r.number(3 + b)) + crlf;
                      out += QStringLiteral("    Info: ") + r.text(10) + crlf;
                      return true;
                  });
    return out;
}

QString invalid_repair::list_paths()
{
    const std::vector<orphan> rows = orphan_paths();
    if (rows.empty())
        return {};
    db::cursor& p = s_.open(QStringLiteral("s_reser_p"), QStringLiteral("iv_path"));
    QString out;
    for (const orphan& o : rows) {
        // The record numbers were collected before this cursor was opened; a row that can't be
        // reached any more is left out of the listing.
        if (!p.go_record(o.recno))
            continue;
        out += QStringLiteral("*") + crlf + QStringLiteral("*") + crlf + QStringLiteral("*") + crlf;
        // The path row is printed with the registration, name and guest number of the
        // reservation's earliest day. The callback returns false to stop after that row. When no
        // day row exists, these four lines are simply absent.
        s_.read_cells(QStringLiteral("SELECT reg, regcode, match1, guest_r FROM s_reser_d WHERE org = ? AND firm = ? AND ident = ? "
                                     "ORDER BY regdate, position LIMIT 1"),
                      {o.org, o.firm, o.ident}, [&](const db::session::cells& d) {
                          out += QStringLiteral(" Reg.No.: ") + d.text(0) + crlf + QStringLiteral(" Reservation Type: ") + d.text(1) + crlf
                                 + QStringLiteral(" Name: ") + d.text(2) + crlf + QStringLiteral(" Guest No. (R): ") + d.text(3) + crlf;
                          return false;
                      });
        const auto n = [&](const char* f) { return num(p.number(QString::fromLatin1(f))); };
        const auto t = [&](const char* f) { return p.text(QString::fromLatin1(f)); };
        out += QStringLiteral(" Arrival: ") + framework::date_text(p.day(QStringLiteral("arrival"))) + crlf;
        out += QStringLiteral(" Departure: ") + framework::date_text(p.day(QStringLiteral("departure"))) + crlf;
        out += QStringLiteral(" Nights: ") + n("nights") + crlf + QStringLiteral(" Check In/Out: ") + t("checkio") + crlf;
        out += QStringLiteral(" Number of Guests: ") + n("number") + crlf + QStringLiteral(" Beds/Rooms: ") + n("beds") + crlf;
        out += QStringLiteral(" Beds Filler: ") + n("bfill") + crlf;
        // The split figures are printed only for a path marked as split; list_days() prints them
        // for each row.
        if (p.logical(QStringLiteral("split")))
            for (int i = 1; i <= 6; ++i)
                out += QStringLiteral(" Split %1 (male/female): ").arg(i) + num(p.number(QStringLiteral("n%1").arg(i))) + crlf;
        out += QStringLiteral(" Meal Plan: ") + t("boardtype") + crlf + QStringLiteral(" Meal Plan starts with: ") + t("boardstart") + crlf;
        for (int i = 1; i <= 4; ++i)
            out += QStringLiteral(" Special %1: ").arg(i) + p.text(QStringLiteral("board%1").arg(i)) + crlf;
        out += QStringLiteral(" Info: ") + t("pathinfo") + crlf;
        out += QStringLiteral(" Room Booking: -") + t("st_hqrtype") + QStringLiteral("- -") + t("st_hqbed") + QStringLiteral("-") + crlf;
        for (int i = 1; i <= 4; ++i)
            out += QStringLiteral(" Children %1: ").arg(i) + num(p.number(QStringLiteral("children%1").arg(i))) + crlf;
        // Rooms hang on the position within the reservation, so each path row shows only its own.
        out += room_lines(framework::house_key(o.org, o.firm), o.ident, n("position"));
    }
    s_.close(QStringLiteral("iv_path"));
    return out;
}

// Works like list_paths(), but a day row carries the registration and name itself, so no second
// query is needed for them.
QString invalid_repair::list_days()
{
    const std::vector<orphan> rows = orphan_days();
    if (rows.empty())
        return {};
    db::cursor& d = s_.open(QStringLiteral("s_reser_d"), QStringLiteral("iv_day"));
    QString out;
    for (const orphan& o : rows) {
        if (!d.go_record(o.recno))
            continue;
        const auto n = [&](const char* f) { return num(d.number(QString::fromLatin1(f))); };
        out += QStringLiteral("*") + crlf + QStringLiteral("*") + crlf + QStringLiteral("*") + crlf;
        out += QStringLiteral(" Reg.No.: ") + d.text(QStringLiteral("reg")) + crlf;
        out += QStringLiteral(" Reservation Type: ") + d.text(QStringLiteral("regcode")) + crlf;
        out += QStringLiteral(" Name: ") + d.text(QStringLiteral("match1")) + crlf;
        out += QStringLiteral(" Guest No. (R): ") + d.text(QStringLiteral("guest_r")) + crlf;
        out += QStringLiteral(" Date: ") + framework::date_text(d.day(QStringLiteral("regdate"))) + crlf;
        out += QStringLiteral(" Number of Guests: ") + n("number") + crlf + QStringLiteral(" Beds/Rooms: ") + n("beds") + crlf;
        for (int i = 1; i <= 6; ++i)
            out += QStringLiteral(" Split %1 (male/female): ").arg(i) + num(d.number(QStringLiteral("n%1").arg(i))) + crlf;
        out += room_lines(framework::house_key(o.org, o.firm), o.ident, n("position"));
    }
    s_.close(QStringLiteral("iv_day"));
    return out;
}

// --- deletion ------------------------------------------------------------------------------------------

long long invalid_repair::clear(const std::vector<orphan>& rows)
{
    std::set<QString> done;
    for (const orphan& o : rows)
        if (done.insert(framework::house_key(o.org, o.firm).key() + o.ident).second)
            clear_one(o);
    return static_cast<long long>(done.size());
}

void invalid_repair::clear_one(const orphan& o)
{
    // Table buffering holds the deletion marks back until save(), so they can be written inside
    // the transaction together with the other deletions.
    db::cursor& jhead = s_.open(QStringLiteral("s_jhead"), QStringLiteral("iv_jhead"), db::buffering::table);
    db::cursor& journal = s_.open(QStringLiteral("s_journal"), QStringLiteral("iv_journal"), db::buffering::table);
    const std::vector<xbase::value> key{o.org, o.firm, o.ident};
    try {
        for (db::cursor* t : {&jhead, &journal}) {
            // records_under() looks up org, firm and ident, which needs the order "ident" to be
            // active first.
            t->set_order(QStringLiteral("ident"));
            for (long long rec : t->records_under(key))
                if (t->go_record(rec) && blank(t->text(QStringLiteral("jstate"))) && t->lock(rec)) {
                    t->refresh_row();
                    if (!t->is_deleted() && blank(t->text(QStringLiteral("jstate"))))
                        t->mark_deleted();
                }
        }
        // The reservation's child rows, its s_spool rows and the journal marks go in one
        // transaction; commit is reached only if every step before it succeeded.
        db::transaction_guard tx(s_, QStringLiteral("s_reser"));
        reser_removal::children(s_, framework::house_key(o.org, o.firm), o.ident);
        s_.execute(QStringLiteral("DELETE FROM s_spool WHERE org = ? AND firm = ? AND ident = ?"), key);
        s_.save({&jhead, &journal}, true);
        tx.commit();
    } catch (...) {
        // By the time the handler runs, the transaction guard has been destroyed, so the cursors
        // are closed after the transaction has ended. They use fixed aliases and have to be
        // released before the error travels on.
        s_.close(QStringLiteral("iv_jhead"));
        s_.close(QStringLiteral("iv_journal"));
        throw;
    }
    s_.close(QStringLiteral("iv_jhead"));
    s_.close(QStringLiteral("iv_journal"));
}

// Returns the number of rows marked, which can be lower than the number found: with five found,
// one locked elsewhere and one whose jinvno has become 7, the result is 3.
long long invalid_repair::delete_splits()
{
    const std::vector<orphan> rows = orphan_splits();
    if (rows.empty())
        return 0;
    db::cursor& j = s_.open(QStringLiteral("s_journal"), QStringLiteral("iv_split"), db::buffering::table);
    long long n = 0;
    try {
        for (const orphan& o : rows)
            if (j.go_record(o.recno) && j.lock(o.recno)) {
                j.refresh_row();
                // Repeats the row's own conditions on fresh data under the lock, so a row that has
                // since got a state or an invoice number is kept.
                if (!j.is_deleted() && j.text(QStringLiteral("jtype")) == u"S" && blank(j.text(QStringLiteral("jstate")))
                    && j.number(QStringLiteral("jinvno")).sign() == 0) {
                    j.mark_deleted();
                    ++n;
                }
            }
        // All marks are written by this single save after the loop; if anything throws before it,
        // none of them has been saved.
        s_.save({&j}, true);
    } catch (...) {
        s_.close(QStringLiteral("iv_split"));
        throw;
    }
    s_.close(QStringLiteral("iv_split"));
    return n;
}

}  // namespace engines::admin
