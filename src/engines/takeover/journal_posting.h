// The journal postings both takeovers write (the cash program's counts and accounting
// postings, the Orka migration's prepayments, receivables and supplier liabilities): one head
// in s_jhead and its lines in s_journal, numbered from the counter rows of c_number:
//   "journalno"  anumber 1-2 journal code, nnumber journal number, nnumber2 last posting;
//   "pos-<desk>" anumber the shift (yyyymmdd + two digits, "C" in 12 closed), nnumber the
//                last receipt, nnumber2 the own-number counter (house invno_st "Y").
// Every posting locks the journal row, then the desk row, raises both only when it holds
// both, writes head and lines, stores the two rows and lets both locks go. A posting that
// cannot have its numbers writes its error line and nothing else: no counter moves.
// The records a posting writes carry the user code "*CONV"; the signed-on user stays.
// The counter rows are stored with each posting (other desks draw from them). Heads and
// lines are stored with them in one transaction (`at_once`), or, in tables the takeover
// holds alone, wait in their buffers and are stored every `batch` postings and by flush(),
// which every step calls at its end, also when it fails.
#pragma once

#include <utility>
#include <vector>

#include <QString>

#include "framework/framework_fwd.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

namespace engines::takeover {

class error_file;

using fields = std::vector<std::pair<QString, xbase::value>>;

// The user code of the takeovers' records.
inline const QString conv_user() { return QStringLiteral("*CONV"); }
// The marker of the counter rows the takeover sets up.
inline const QString sys_user() { return QStringLiteral("*SYS"); }
// The desk of every accounting posting.
inline const QString accounting_desk() { return QStringLiteral("015"); }

// What follows "Betrifft " in the three error lines, per cause; `journal_prefix` goes
// before the two journal lines ("Ford. Journal 2 ging nicht. ...").
struct posting_reference {
    QString journal_locked;   // "Journal 1 ging nicht. Betrifft " + it
    QString journal_missing;  // "Journal 2 ging nicht. Betrifft " + it
    QString desk_locked;      // "jinvno ging nicht. Betrifft " + it
    QString journal_prefix;
    static posting_reference same(const QString& text) { return {text, text, text, {}}; }
};

struct posting {
    enum class family { count, accounting };
    family kind = family::accounting;
    QString desk;
    posting_reference reference;
    fields head;                // beside the common fields; a field named here wins
    std::vector<fields> lines;  // beside the fields copied from the head
    // An open transfer: jblockno the head's own receipt number, openstatus "O".
    bool open_transfer = false;
};

// Where a writer's heads and lines go (aliases of the caller's session) and when they are
// stored.
struct journal_tables {
    static constexpr int at_once = 1;
    QString heads = QStringLiteral("s_jhead");
    QString lines = QStringLiteral("s_journal");
    int batch = 256;  // at_once: every posting with its counter rows in one transaction
};

class posting_writer {
public:

    // Over the session's cursor c_number (through `n`) and the journal's cursors, which the
    // caller opened; the house and its numbering (`own_numbers`: invno_st is "Y").
    posting_writer(db::session& s, nelv& n, error_file& errors, const framework::house_key& house, journal_tables j = {});

    void set_own_numbers(bool on) { own_numbers_ = on; }
    void set_currency(const QString& c) { currency_ = c; }
    const QString& currency() const { return currency_; }
    // Posting identity: desk + journal code + posting number right-aligned in 12.
    static QString identity(const QString& desk, const QString& journal, long long posting_no);
    // The shift of a closed desk when it opens: the next shift of its day when that day is
    // `today` or later, else shift 01 of today; empty when the day has had shift 99.
    static QString opened_shift(const QString& anumber, const QString& today_ymd);

    // Writes one posting; false (with its error line) when the numbers could not be had.
    bool write(const posting& p);
    // Stores the heads and lines written since the last store.
    void flush();

    // Flushes the writer when the scope ends, however it ends.
    class flush_at_end {
    public:
        explicit flush_at_end(posting_writer* w) : w_(w) {}
        ~flush_at_end();
        flush_at_end(const flush_at_end&) = delete;
        flush_at_end& operator=(const flush_at_end&) = delete;

    private:
        posting_writer* w_;
    };
    // The fields of the last head written (its identity and numbers), for the caller's
    // totals and tests.
    const fields& last_head() const { return last_head_; }
    long long written() const { return written_; }

private:
    bool fail(const QString& why, const QString& reference);
    void store(db::cursor& counters);
    db::session& s_;
    nelv& n_;
    error_file& errors_;
    framework::house_key house_;
    journal_tables journal_;
    QString currency_ = QStringLiteral("EURO");
    bool own_numbers_ = false;
    fields last_head_;
    long long written_ = 0;
    int pending_ = 0;
};

// Appends a row with these fields to `c` (names resolved by the cursor's layout).
void append_row(db::cursor& c, const fields& f);
// The value of `name` in `f`, null when it is not there.
xbase::value field_of(const fields& f, const QString& name);

}  // namespace engines::takeover
