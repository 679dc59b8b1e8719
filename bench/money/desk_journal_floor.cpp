/*
 * Repeats a stored booking through bare statements: learn() takes desk 001's newest head in
 * journal 07 and its lines as patterns, and book() writes them again under newly raised numbers.
 * The connection, the prepared statements and the patterns sit in one impl that the calls share.
 * learn() has to run while the booking to copy is still the newest, since after a book() the
 * newest is the floor's own. last_booking() and rows_of() turn stored rows into text for
 * comparison.
 */
#include "desk_journal_floor.h"

#include <sqlite3.h>

#include <cstdlib>

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

namespace bench::desk_journal {

namespace {

// These columns differ between any two bookings, so they are left out of the row texts; otherwise
// equal bookings would compare as different.
const std::vector<QByteArray> drawn = {"_recno", "ident", "journalpno"};

}  // namespace

struct raw_booking::impl {
    // Declared before the statements because members are initialised in declaration order and each
    // statement is prepared on this connection.
    raw_writer db;
    sqlite3_stmt* receipt;
    sqlite3_stmt* posting;
    sqlite3_stmt* last_head;
    sqlite3_stmt* lines_of;
    sqlite3_stmt* clear_line;
    // Earlier text is kept: the new line follows it after a CR LF, or stands alone if the text was
    // empty.
    sqlite3_stmt* mark_head;
    sqlite3_stmt* line_by_recno;
    sqlite3_stmt* settled;
    sqlite3_stmt* head_of_line;
    row_pattern head, lines;
    bool learnt = false;

    explicit impl(const QString& root)
        : db(QDir(root).filePath(QStringLiteral("DATA_VAR/hqvar.db"))),
          receipt(db.prepare("UPDATE c_number SET nnumber = nnumber + 1 WHERE _del = 0 AND field = 'pos-001   ' RETURNING nnumber")),
          posting(db.prepare("UPDATE c_number SET nnumber2 = nnumber2 + 1 WHERE _del = 0 AND field = 'journalno ' RETURNING nnumber2")),
          last_head(db.prepare("SELECT * FROM s_jhead WHERE _del = 0 AND jposno = '001' AND journal = '07' ORDER BY journalpno DESC LIMIT 1")),
          lines_of(db.prepare("SELECT * FROM s_journal WHERE _del = 0 AND org = ? AND firm = ? AND ident = ? ORDER BY _recno")),
          clear_line(db.prepare("UPDATE s_journal SET eopen = 0, _f_eopen = 0, _ver = _ver + 1, cdate = ? WHERE _recno = ?")),
          mark_head(db.prepare("UPDATE s_jhead SET eopenstatus = ?1, jtext = CASE WHEN jtext = '' THEN ?2 ELSE jtext || x'0d0a' || ?2 END, "
                                 "_ver = _ver + 1, cdate = ?3 WHERE _recno = ?4")),
          line_by_recno(db.prepare("SELECT * FROM s_journal WHERE _recno = ?")),
          settled(db.prepare("SELECT h._recno, j.eopen, j.eamount FROM s_journal j JOIN s_jhead h ON h._del = 0 AND h.org = j.org "
                             "AND h.firm = j.firm AND h.ident = j.ident AND h.jnumber = 1 WHERE j._recno = ?")),
          head_of_line(db.prepare("SELECT h.* FROM s_journal j JOIN s_jhead h ON h._del = 0 AND h.org = j.org AND h.firm = j.firm "
                                  "AND h.ident = j.ident AND h.jnumber = 1 WHERE j._recno = ?"))
    {
    }

    // A settled line: its head, its open amount and its amount (in hundredths).
    struct settling {
        long long head = 0, open = 0, amount = 0;
    };
    settling settling_of(long long line)
    {
        // The query is an inner join, so a line without a head yields no row and `head` stays 0,
        // which book() takes as nothing to mark.
        settling r;
        bind_all(settled, line);
        each_row(settled, [&](sqlite3_stmt* st) { r = {integer(st, 0), integer(st, 1), integer(st, 2)}; });
        return r;
    }
};

namespace {

// A settlement's line in its head's text: "001/<receipt>: " and the amount in 13 places.
QByteArray settlement_text(long long receipt, long long hundredths)
{
    // The sign is set apart because whole-number division would lose it: -5 gives -5 / 100 = 0,
    // yet the text must read "-0.05".
    const QByteArray amount = QByteArray(hundredths < 0 ? "-" : "") + QByteArray::number(std::llabs(hundredths) / 100) + '.'
                              + QByteArray::number(std::llabs(hundredths) % 100).rightJustified(2, '0');
    return "001/" + QByteArray::number(receipt) + ": " + amount.rightJustified(13, ' ');
}

}  // namespace

raw_booking::raw_booking(const QString& root) : d_(std::make_unique<impl>(root)) {}
raw_booking::~raw_booking() = default;

void raw_booking::learn()
{
    // The head comes first: its org, firm and ident select the lines to learn.
    d_->head.learn(d_->db, "s_jhead", d_->last_head);
    bind_all(d_->lines_of, d_->head.value(0, "org"), d_->head.value(0, "firm"), d_->head.value(0, "ident"));
    d_->lines.learn(d_->db, "s_journal", d_->lines_of);
    d_->learnt = true;
}

void raw_booking::book(int count, const std::vector<long long>& settle)
{
    if (!d_->learnt)
        learn();
    // the settled lines and their heads, found before the transactions as the booking's marks are
    std::vector<impl::settling> items;
    // The open amounts must be read before clear_line sets them to 0, as the settlement text
    // quotes them.
    for (long long line : settle)
        items.push_back(d_->settling_of(line));
    const QByteArray ident_was = d_->head.value(0, "ident");
    // The ident's last 12 places hold the posting number, right-aligned with blanks; what stands
    // before them is kept for the new idents. Posting 42 becomes ten blanks and "42".
    const QByteArray prefix = ident_was.left(ident_was.size() - 12);
    // a change is stamped with its moment, seconds from day number 0
    const QDateTime at = moment_.isValid() ? moment_ : QDateTime::currentDateTime();
    // Taken once before the loop, so all bookings of a call carry the same stamp; 22:00 adds 79200
    // to the day's seconds.
    const long long stamp = at.date().toJulianDay() * 86400 + at.time().msecsSinceStartOfDay() / 1000;
    for (int k = 0; k < count; ++k) {
        d_->db.in_write_transaction([&] {
            long long receipt = 0, posting = 0;
            // Both numbers are drawn before any row is written: the receipt goes into the
            // settlement text, the posting number into the ident.
            each_row(d_->receipt, [&](sqlite3_stmt* st) { receipt = integer(st, 0); });
            each_row(d_->posting, [&](sqlite3_stmt* st) { posting = integer(st, 0); });
            for (size_t i = 0; i < settle.size(); ++i) {
                run(bind_all(d_->clear_line, stamp, settle[i]));
                if (items[i].head)
                    run(bind_all(d_->mark_head, items[i].amount != 0 ? "N" : " ", settlement_text(receipt, items[i].open), stamp,
                                 items[i].head));
            }
            const QByteArray ident = prefix + QByteArray::number(posting).rightJustified(12, ' ');
            const auto drawn = [&](const QByteArray& name, sqlite3_stmt* st, int i) {
                if (name == "ident")
                    bind(st, i, ident);
                else if (name == "journalpno")
                    bind(st, i, posting);
                else
                    return false;
                return true;
            };
            // One callback serves both tables, so the lines get the same ident and posting number
            // as their head and can be found through it.
            d_->head.insert_all(drawn);
            d_->lines.insert_all(drawn);
        });
    }
}

answer raw_booking::last_booking()
{
    answer a;
    QByteArray org, firm, ident;
    each_row(d_->last_head, [&](sqlite3_stmt* st) {
        a.line("s_jhead|" + row_text(st, drawn));
        // The columns are looked up by name, as SELECT * leaves their positions to the table.
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const QByteArray n = sqlite3_column_name(st, c);
            if (n == "org")
                org = bytes(st, c);
            else if (n == "firm")
                firm = bytes(st, c);
            else if (n == "ident")
                ident = bytes(st, c);
        }
    });
    bind_all(d_->lines_of, org, firm, ident);
    each_row(d_->lines_of, [&](sqlite3_stmt* st) { a.line("s_journal|" + row_text(st, drawn)); });
    return a;
}

answer raw_booking::rows_of(const std::vector<long long>& lines)
{
    answer a;
    for (long long line : lines) {
        bind_all(d_->line_by_recno, line);
        each_row(d_->line_by_recno, [&](sqlite3_stmt* st) { a.line("s_journal|" + row_text(st, {"_recno"})); });
        bind_all(d_->head_of_line, line);
        // the settlement lines of the head's text by their form: their receipt and amount are
        // each settlement's own
        each_row(d_->head_of_line, [&](sqlite3_stmt* st) {
            // The mask runs over the whole row text, so the head's other digits, blanks and dots
            // are not compared either. "001/12:        12.50" becomes "#/#:#"; a minus sign stays
            // visible.
            QString text = QString::fromUtf8(row_text(st, {"_recno"}));
            static const QRegularExpression numbers(QStringLiteral("[0-9 .]+"));
            a.line("s_jhead|" + text.replace(numbers, QStringLiteral("#")).toUtf8());
        });
    }
    return a;
}

}  // namespace bench::desk_journal
