/*
 * Turns a posting into journal rows: a head, its lines and the numbers drawn for them from two
 * counter rows, one of the journal and one of the desk. write() locks the journal row first and
 * the desk row second, draws the numbers, appends the rows to buffered cursors and leaves saving
 * to store(). Depending on the batch size, store() saves everything together or saves the counters
 * at once and lets heads and lines gather until flush(). The field lists are merged in layers,
 * with the later layer winning.
 */
#include "engines/takeover/journal_posting.h"

#include "engines/money/desk_shift.h"
#include "engines/takeover/error_file.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

namespace engines::takeover {

namespace ds = engines::money::desk_shift;

void append_row(db::cursor& c, const fields& f)
{
    std::vector<std::pair<int, xbase::value>> at;
    at.reserve(f.size());
    for (const auto& [name, v] : f)
        at.emplace_back(c.index_of(name), v);
    c.append(at);
}

// A missing field and a null one look alike to the caller.
xbase::value field_of(const fields& f, const QString& name)
{
    for (const auto& [n, v] : f)
        if (n == name)
            return v;
    return {};
}

namespace {

// `base` with every field of `over` put in (replacing one of the same name).
fields merged(fields base, const fields& over)
{
    for (const auto& [name, v] : over) {
        bool put = false;
        for (auto& [n, w] : base)
            if (n == name) {
                w = v;
                put = true;
            }
        if (!put)
            base.emplace_back(name, v);
    }
    return base;
}

// Year first with fixed widths, so comparing two of these texts compares the days; opened_shift
// relies on it.
QString ymd(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

}  // namespace

posting_writer::posting_writer(db::session& s, nelv& n, error_file& errors, const framework::house_key& house, journal_tables j)
    : s_(s), n_(n), errors_(errors), house_(house), journal_(std::move(j))
{
}

// Fixed columns of 3, 2 and 12 characters, 17 in all. Desk "7", journal "1" and number 45 give
// "7", two blanks, "1", one blank, then ten blanks and "45". Desk and journal are cut to their
// width, the number is not.
QString posting_writer::identity(const QString& desk, const QString& journal, long long posting_no)
{
    return desk.left(3).leftJustified(3, u' ') + journal.left(2).leftJustified(2, u' ') +
           QString::number(posting_no).rightJustified(12, u' ');
}

// Picks the shift that follows a closed one. A desk closed today on shift 03 goes on with 04; one
// closed on an earlier day starts today with 01. A day later than today is kept and counted up as
// well. Empty means that no shift can follow: 99 is reached or the two digits are not a number.
QString posting_writer::opened_shift(const QString& anumber, const QString& today_ymd)
{
    const QString day = anumber.left(8);
    if (day.size() == 8 && day >= today_ymd) {
        bool ok = false;
        const int shift = anumber.mid(8, 2).toInt(&ok);
        // Only the two shift digits move: the day of the identifier never changes here.
        if (!ok || shift >= 99)
            return {};
        return day + QString::number(shift + 1).rightJustified(2, u'0');
    }
    return today_ymd + QStringLiteral("01");
}

// Always false, so that a caller can write the error line and leave in one statement.
bool posting_writer::fail(const QString& why, const QString& reference)
{
    errors_.line(why + QStringLiteral(" ging nicht. Betrifft ") + reference);
    return false;
}

namespace {

// Another desk may have drawn from the row between the seek and the lock: a row without
// changes of this writer's own is read again once it is locked.
void read_locked(db::cursor& c)
{
    if (c.state() == db::row_state::stored)
        c.refresh_row();
}

}  // namespace

// Returns false after writing an error line when a counter row is missing or locked or no shift is
// left. These exits all come before the first number is drawn, so a refused posting uses up none.
bool posting_writer::write(const posting& p)
{
    db::cursor& num = n_.c_number();
    const QDateTime now = os::clock::now();
    const bool accounting = p.kind == posting::family::accounting;

    if (!n_.number(ds::journal_row()))
        return fail(p.reference.journal_prefix + QStringLiteral("Journal 2"), p.reference.journal_missing);
    // The cursor moves on to the desk row below; the record number is the way back to this one.
    const long long journal_rec = num.recno();
    if (!num.lock())
        return fail(p.reference.journal_prefix + QStringLiteral("Journal 1"), p.reference.journal_locked);

    // Both rows are let go when the posting ends, however it ends; other locks of the
    // session's counter cursor (a counter another step holds) stay.
    struct unlock_at_end {
        db::cursor& c;
        // `desk` stays 0 until the desk row is really locked, so leaving early does not unlock a
        // row this posting never locked.
        long long journal, desk = 0;
        ~unlock_at_end()
        {
            c.unlock(journal);
            if (desk > 0)
                c.unlock(desk);
        }
    } unlock{num, journal_rec};

    const QString desk_name = ds::desk_row(p.desk);
    if (!n_.number(desk_name)) {
        if (!accounting)
            return fail(QStringLiteral("jinvno"), p.reference.desk_locked);
        // The accounting desk is made on first use, open on today's shift 01.
        append_row(num, {{QStringLiteral("field"), desk_name},
                         {QStringLiteral("anumber"), ymd(now.date()) + QStringLiteral("01")},
                         {QStringLiteral("nnumber"), 0},
                         {QStringLiteral("nnumber2"), 0},
                         {QStringLiteral("user"), conv_user()},
                         {QStringLiteral("wdate"), xbase::datetime::from_qdatetime(now)}});
        // Saved by itself ahead of the posting, so the new desk row remains even if the posting
        // then fails.
        num.save_row(true);
    }
    const long long desk_rec = num.recno();
    if (!num.lock())
        return fail(QStringLiteral("jinvno"), p.reference.desk_locked);
    unlock.desk = desk_rec;
    read_locked(num);

    QString shift = num.text(QStringLiteral("anumber"));
    // Only an accounting desk is reopened here; other postings take the desk's shift as it stands.
    if (accounting && ds::is_closed(shift)) {
        const QString opened = opened_shift(shift, ymd(now.date()));
        if (opened.isEmpty()) {
            errors_.line(QStringLiteral("Kasse ") + p.desk + QStringLiteral(": keine Schicht nach 99 am selben Tag. Betrifft ") +
                         p.reference.desk_locked);
            return false;
        }
        shift = opened;
        num.replace(QStringLiteral("anumber"), shift);
    }
    long long receipt = 0;
    // Own receipt numbers run in nnumber2, apart from the desk's normal ones in nnumber. With
    // nnumber2 at 4, 5 is stored and the receipt is own_number_base + 5, while nnumber does not
    // move.
    if (own_numbers_) {
        const long long own = num.number(QStringLiteral("nnumber2")).to_int() + 1;
        num.replace(QStringLiteral("nnumber2"), own);
        receipt = ds::own_number_base + own;
    } else {
        receipt = num.number(QStringLiteral("nnumber")).to_int() + 1;
        num.replace(QStringLiteral("nnumber"), receipt);
    }
    // The first ten characters: eight for the day, two for the shift.
    const QString jdayno = shift.left(10);

    num.go_record(journal_rec);
    read_locked(num);
    // Only the posting number advances, from 41 to 42 for instance; the journal number is read and
    // left alone.
    const QString journal = num.text(QStringLiteral("anumber")).left(2);
    const long long journalno = num.number(QStringLiteral("nnumber")).to_int();
    const long long pno = num.number(QStringLiteral("nnumber2")).to_int() + 1;
    num.replace(QStringLiteral("nnumber2"), pno);

    const xbase::datetime stamp = xbase::datetime::from_qdatetime(now);
    const xbase::date today = xbase::date::from_qdate(now.date());
    // The posting's own head fields replace these defaults. `ident` is built from the desk and the
    // drawn counters, so replacing `jposno` or `journal` in p.head does not change it.
    fields head = merged(
        {{QStringLiteral("org"), house_.org()},
         {QStringLiteral("firm"), house_.firm()},
         {QStringLiteral("ident"), identity(p.desk, journal, pno)},
         {QStringLiteral("jnumber"), 1},
         {QStringLiteral("journal"), journal},
         {QStringLiteral("journalno"), journalno},
         {QStringLiteral("journalpno"), pno},
         {QStringLiteral("jinvno"), receipt},
         {QStringLiteral("jdayno"), jdayno},
         {QStringLiteral("jposno"), p.desk},
         {QStringLiteral("jstate"), QStringLiteral("2")},
         {QStringLiteral("jinv_date"), today},
         {QStringLiteral("currency"), currency_},
         {QStringLiteral("ecurrency"), currency_},
         {QStringLiteral("user"), conv_user()},
         {QStringLiteral("wdate"), stamp}},
        p.head);
    // Merged after p.head, so an open transfer gets its receipt number and status whatever the
    // head brought.
    if (p.open_transfer)
        head = merged(head, {{QStringLiteral("jblockno"), receipt}, {QStringLiteral("openstatus"), QStringLiteral("O")}});
    db::cursor& heads = s_.at(journal_.heads);
    append_row(heads, head);
    // Lines take these values from the finished head, so replacements from p.head reach them too.
    // Null ones are left out, and `reg` is there only if the posting brought it.
    static const char* const copied[] = {"org",       "firm",  "ident",  "jnumber", "journal",   "journalno",
                                         "journalpno", "jposno", "jinvno", "jdayno",  "jinv_date", "reg"};
    fields line_base;
    for (const char* name : copied) {
        const xbase::value v = field_of(head, QString::fromLatin1(name));
        if (!v.is_null())
            line_base.emplace_back(QString::fromLatin1(name), v);
    }
    // State and currency are set afresh, so a currency given in p.head does not pass to the lines;
    // a line has to bring its own.
    line_base = merged(line_base, {{QStringLiteral("jstate"), QStringLiteral("2")},
                                   {QStringLiteral("currency"), currency_},
                                   {QStringLiteral("ecurrency"), currency_},
                                   {QStringLiteral("user"), conv_user()},
                                   {QStringLiteral("wdate"), stamp}});
    db::cursor& lines = s_.at(journal_.lines);
    for (const fields& l : p.lines)
        append_row(lines, merged(line_base, l));

    num.go_record(desk_rec);
    // Counted before store(), whose batch test has to include this posting.
    ++pending_;
    store(num);
    // Reached only when store() did not throw, so last_head_ and written_ speak of postings that
    // got through it.
    last_head_ = std::move(head);
    ++written_;
    return true;
}

void posting_writer::store(db::cursor& counters)
{
    if (journal_.batch <= journal_tables::at_once) {
        // Rows and counters go in one save, so that numbers and the rows using them are stored
        // together.
        s_.save({&s_.at(journal_.heads), &s_.at(journal_.lines), &counters}, true);
        pending_ = 0;
        return;
    }
    // In a batch the counters are still saved per posting, while their rows are locked, so the
    // next one to draw sees the new numbers. With a batch of 50, heads and lines of 49 postings
    // wait and the 50th stores them all.
    counters.save(true);
    if (pending_ >= journal_.batch)
        flush();
}

void posting_writer::flush()
{
    if (pending_ == 0)
        return;
    s_.save({&s_.at(journal_.heads), &s_.at(journal_.lines)}, true);
    // Reset only after the save: if that throws, the postings still count as waiting.
    pending_ = 0;
}

// Stores an unfinished batch when a step ends, early returns included. A step that must learn of a
// failed save calls flush() itself first; nothing is then pending here. The catch is needed
// because an exception leaving a destructor ends the program.
posting_writer::flush_at_end::~flush_at_end()
{
    if (!w_)
        return;
    try {
        w_->flush();
    } catch (...) {
        // An error of the store while another one leaves the step: the first one is told.
    }
}

}  // namespace engines::takeover
