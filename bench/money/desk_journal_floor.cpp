#include "desk_journal_floor.h"

#include <sqlite3.h>

#include <cstdlib>

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

namespace bench::desk_journal {

namespace {

// A stored row: its column names and cells as the statement that read it gave them.
struct stored {
    std::vector<QByteArray> names;
    std::vector<int> types;
    std::vector<QByteArray> cells;   // integers as text
};

stored read_stored(sqlite3_stmt* st)
{
    stored r;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
        r.names.emplace_back(sqlite3_column_name(st, c));
        r.types.push_back(sqlite3_column_type(st, c));
        r.cells.push_back(bytes(st, c));
    }
    return r;
}

// "INSERT INTO t (all columns but the record number) VALUES (?, ...)".
QByteArray insert_sql(const char* table, const stored& r)
{
    QByteArray cols, params;
    for (const QByteArray& n : r.names)
        if (n != "_recno") {
            cols += (cols.isEmpty() ? "" : ", ") + ('"' + n + '"');
            params += params.isEmpty() ? "?" : ", ?";
        }
    return "INSERT INTO " + QByteArray(table) + " (" + cols + ") VALUES (" + params + ")";
}

const std::vector<QByteArray> drawn = {"_recno", "ident", "journalpno"};

}  // namespace

struct raw_booking::impl {
    raw_writer db;
    sqlite3_stmt* receipt;
    sqlite3_stmt* posting;
    sqlite3_stmt* last_head;
    sqlite3_stmt* lines_of;
    sqlite3_stmt* clear_line;
    sqlite3_stmt* mark_head;
    sqlite3_stmt* line_by_recno;
    sqlite3_stmt* settled;
    sqlite3_stmt* head_of_line;
    sqlite3_stmt* add_head = nullptr;
    sqlite3_stmt* add_line = nullptr;
    stored head;
    std::vector<stored> lines;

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

    // Binds the template row `r` to `st`, its ident and posting number drawn anew.
    static void bind_row(sqlite3_stmt* st, const stored& r, const QByteArray& ident, long long posting)
    {
        sqlite3_reset(st);
        int i = 0;
        for (size_t c = 0; c < r.names.size(); ++c) {
            const QByteArray& n = r.names[c];
            if (n == "_recno")
                continue;
            ++i;
            if (n == "ident")
                bind(st, i, ident);
            else if (n == "journalpno")
                bind(st, i, posting);
            else if (r.types[c] == SQLITE_INTEGER)
                bind(st, i, r.cells[c].toLongLong());
            else if (r.types[c] == SQLITE_FLOAT)
                bind(st, i, r.cells[c].toDouble());
            else if (r.types[c] == SQLITE_NULL)
                bind(st, i, nullptr);
            else
                bind(st, i, r.cells[c]);
        }
    }

    // A settled line: its head, its open amount and its amount (in hundredths).
    struct settling {
        long long head = 0, open = 0, amount = 0;
    };
    settling settling_of(long long line)
    {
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
    const QByteArray amount = QByteArray(hundredths < 0 ? "-" : "") + QByteArray::number(std::llabs(hundredths) / 100) + '.'
                              + QByteArray::number(std::llabs(hundredths) % 100).rightJustified(2, '0');
    return "001/" + QByteArray::number(receipt) + ": " + amount.rightJustified(13, ' ');
}

}  // namespace

raw_booking::raw_booking(const QString& root) : d_(std::make_unique<impl>(root)) {}
raw_booking::~raw_booking() = default;

void raw_booking::learn()
{
    d_->lines.clear();
    if (each_row(d_->last_head, [&](sqlite3_stmt* st) { d_->head = read_stored(st); }) == 0)
        qFatal("floor: desk 001 has booked nothing to learn from");
    const auto cell = [&](const char* name) {
        for (size_t c = 0; c < d_->head.names.size(); ++c)
            if (d_->head.names[c] == name)
                return d_->head.cells[c];
        return QByteArray();
    };
    bind_all(d_->lines_of, cell("org"), cell("firm"), cell("ident"));
    each_row(d_->lines_of, [&](sqlite3_stmt* st) { d_->lines.push_back(read_stored(st)); });
    d_->add_head = d_->db.prepare(insert_sql("s_jhead", d_->head));
    if (!d_->lines.empty())
        d_->add_line = d_->db.prepare(insert_sql("s_journal", d_->lines.front()));
}

void raw_booking::book(int count, const std::vector<long long>& settle)
{
    if (!d_->add_head)
        learn();
    // the settled lines and their heads, found before the transactions as the booking's marks are
    std::vector<impl::settling> items;
    for (long long line : settle)
        items.push_back(d_->settling_of(line));
    QByteArray prefix;
    // a change is stamped with its moment, seconds from day number 0
    const QDateTime at = moment_.isValid() ? moment_ : QDateTime::currentDateTime();
    const long long stamp = at.date().toJulianDay() * 86400 + at.time().msecsSinceStartOfDay() / 1000;
    for (size_t c = 0; c < d_->head.names.size(); ++c)
        if (d_->head.names[c] == "ident")
            prefix = d_->head.cells[c].left(d_->head.cells[c].size() - 12);
    for (int k = 0; k < count; ++k) {
        d_->db.in_write_transaction([&] {
            long long receipt = 0, posting = 0;
            each_row(d_->receipt, [&](sqlite3_stmt* st) { receipt = integer(st, 0); });
            each_row(d_->posting, [&](sqlite3_stmt* st) { posting = integer(st, 0); });
            for (size_t i = 0; i < settle.size(); ++i) {
                run(bind_all(d_->clear_line, stamp, settle[i]));
                if (items[i].head)
                    run(bind_all(d_->mark_head, items[i].amount != 0 ? "N" : " ", settlement_text(receipt, items[i].open), stamp,
                                 items[i].head));
            }
            const QByteArray ident = prefix + QByteArray::number(posting).rightJustified(12, ' ');
            impl::bind_row(d_->add_head, d_->head, ident, posting);
            run(d_->add_head);
            for (const stored& l : d_->lines) {
                impl::bind_row(d_->add_line, l, ident, posting);
                run(d_->add_line);
            }
        });
    }
}

answer raw_booking::last_booking()
{
    answer a;
    QByteArray org, firm, ident;
    each_row(d_->last_head, [&](sqlite3_stmt* st) {
        a.line("s_jhead|" + row_text(st, drawn));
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
            QString text = QString::fromUtf8(row_text(st, {"_recno"}));
            static const QRegularExpression numbers(QStringLiteral("[0-9 .]+"));
            a.line("s_jhead|" + text.replace(numbers, QStringLiteral("#")).toUtf8());
        });
    }
    return a;
}

}  // namespace bench::desk_journal
