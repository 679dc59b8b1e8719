// Archive, export and trimming of the log. An archive or export set is one file of its own
// (an SQLite file at the name given, ".DBF" appended when missing) holding the log, memo and
// key tables under the log's names; it belongs to no installation.
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include "engines/admin/varnak.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/range_copy.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/structure_update.h"
#include "platform/db/table_hold.h"
#include "platform/xbase/convert.h"

namespace engines::admin {

namespace {

QString set_file(const QString& name)
{
    QString n = name.trimmed();
    if (!n.toUpper().contains(QLatin1String(".DBF")))
        n += QStringLiteral(".DBF");
    return QDir::cleanPath(QDir::current().absoluteFilePath(n));
}

QString thousands(long long n) { return QLocale(QLocale::English).toString(n); }

// The set's store: the log's three tables, laid out as the live ones. `bare` leaves their
// tags out: a new set takes its rows first and its indexes are built over them afterwards
// (the same store opened again with the tags), which costs a fraction of keeping seven
// indexes through a hundred thousand inserts.
std::shared_ptr<db::installation> open_set(db::session& live, const varnak& v, const QString& file, bool bare = false)
{
    auto s = std::make_shared<db::schema>();
    for (const QString& t : {v.log_table(), v.memo_table(), v.key_table()}) {
        db::table_def copy = live.inst().tables().at(t);
        copy.set_database(QStringLiteral("hqfix"));
        if (bare) {
            QStringList tags;
            for (const db::tag_def& tag : copy.tags())
                tags << tag.name;
            for (const QString& tag : tags)
                copy.remove_tag(tag);
        }
        s->add(std::move(copy));
    }
    auto store = db::installation::single_file(file, s);
    store->create_or_update();
    return store;
}

std::vector<xbase::value> values_of(const log_row& r)
{
    return {xbase::value::integer(r.key), xbase::value(r.tran_type), xbase::value(r.dbc_drive), xbase::value(r.dbc_path),
            xbase::value(r.dbc_name),     xbase::value(r.tbl_drive), xbase::value(r.tbl_path),  xbase::value(r.tbl_name),
            xbase::value(r.tag_name),     xbase::value(r.key_type),  xbase::value(r.rec_key),   xbase::value::memo(r.actions),
            xbase::value(r.memos),        xbase::value(r.msg1),      xbase::value(r.msg2),      xbase::value(r.who),
            xbase::value(r.when)};
}

struct memo_row {
    long long key;
    QString field, orig, updated;
};

std::vector<memo_row> memo_rows(db::session& s, const QString& table, long long above, long long upto)
{
    std::vector<memo_row> out;
    s.read_cells(QStringLiteral("SELECT ilog_key, cfield, morig, mupdated FROM %1 WHERE ilog_key > ? AND ilog_key <= ? ORDER BY ilog_key, cfield")
                     .arg(table),
                 {xbase::value::integer(above), xbase::value::integer(upto)}, [&](const db::session::cells& c) {
                     out.push_back({c.number(0).to_int(), c.text(1), c.text(2), c.text(3)});
                     return true;
                 });
    return out;
}

// Appends the rows to the set's tables (keys already there are passed over); the number added.
long long write_set(db::installation& store, const varnak& v, const std::vector<log_row>& rows, const std::vector<memo_row>& memos,
                    const asker& ask, const QString& message)
{
    db::session out(std::shared_ptr<db::installation>(&store, [](db::installation*) {}));
    db::cursor& log = out.open(v.log_table(), QStringLiteral("va_set"));
    db::cursor& memo = out.open(v.memo_table(), QStringLiteral("va_set_m"));
    if (log.def().tag(QStringLiteral("ilog_key")))
        log.set_order(QStringLiteral("ilog_key"));
    long long added = 0;
    db::transaction_guard tx(out);
    if (ask.progress)
        ask.progress(0, message);
    // a new set holds no key yet: nothing to look up before each row
    const bool empty = log.reccount() == 0;
    // the memo rows of a key the set holds already are there too: they go with their row
    QSet<long long> passed;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!empty && log.seek(xbase::value::integer(rows[i].key), db::seek_mode::exact)) {
            passed.insert(rows[i].key);
        } else {
            std::vector<std::pair<int, xbase::value>> f;
            const auto vals = values_of(rows[i]);
            for (size_t k = 0; k < vals.size(); ++k)
                f.emplace_back(int(k), vals[k]);
            log.append(f);
            ++added;
        }
        if (ask.progress && (i % 256 == 0))
            ask.progress(double(i + 1) / double(rows.size()) * 100.0, {});
    }
    for (const memo_row& m : memos)
        if (!passed.contains(m.key))
            memo.append({{0, xbase::value::integer(m.key)}, {1, xbase::value(m.field)}, {2, xbase::value::memo(m.orig)}, {3, xbase::value::memo(m.updated)}});
    out.save({&log, &memo});
    tx.commit();
    if (ask.progress)
        ask.progress(100, {});
    return added;
}

}  // namespace

bool varnak::Archive(db::session& s, const xbase::value& from, const QString& file, bool skip_confirm, bool keep_records)
{
    if (!allowed()) {
        tell(QStringLiteral("Varnak Error\n\nThe transaction log may be archived from security level 30 on.\n"), asker::icon::stop);
        return false;
    }
    if (!skip_confirm && !confirm(QStringLiteral("Varnak Transaction Log Archive Confirmation\n\nDo you want to archive the transaction log?\n\n")))
        return true;
    if (from.is_null() || (!from.is_date() && !from.is_datetime())) {
        tell(QStringLiteral("Varnak Error\n\nA valid archive date was not passed to the Archive method.\n"), asker::icon::stop);
        return false;
    }
    if (file.trimmed().isEmpty()) {
        tell(QStringLiteral("Varnak Error\n\nA archive file name was not passed to the Archive method.\n"), asker::icon::stop);
        return false;
    }
    const xbase::datetime t = from.is_date() ? xbase::datetime::from_parts(from.as_date()) : from.as_datetime();
    // The log's rows leave it: no one else may have the log or its memo table open meanwhile.
    std::vector<std::unique_ptr<db::table_hold>> holds;
    try {
        holds = db::table_hold::take_all(s, {log_table(), memo_table()}, db::table_hold::kind::exclusive);
    } catch (const db::error& e) {
        if (e.code() != db::errc::locked)
            throw;
        lError = true;
        tell(QStringLiteral("Varnak Error\n\n%1\n\nNothing was archived.\n").arg(e.message()), asker::icon::stop);
        return false;
    }
    const std::vector<log_row> rows = read_log_rows(s, log_table(), QStringLiteral("tupd_when >= ?"), {xbase::value(t)});
    std::vector<memo_row> memos;
    for (const log_row& r : rows)
        if (r.memos)
            for (memo_row& m : memo_rows(s, memo_table(), r.key - 1, r.key))
                memos.push_back(std::move(m));
    const bool fresh = !QFileInfo::exists(set_file(file));
    const long long added = write_set(*open_set(s, *this, set_file(file), fresh), *this, rows, memos, ask_,
                                      QStringLiteral("Archiving %1 records back to: %2").arg(thousands((long long)rows.size()), xbase::ttoc(t)));
    if (fresh)
        open_set(s, *this, set_file(file));  // its indexes, over the rows
    if (added < (long long)rows.size())
        lError = true;  // keys already archived were passed over
    if (!keep_records) {
        // taken out of the log only once the archive holds them, then packed: the rows
        // marked deleted (these and any a trim left) go for good, the indexes are rebuilt
        db::transaction_guard tx(s);
        for (const log_row& r : rows) {
            s.execute(QStringLiteral("DELETE FROM %1 WHERE ilog_key = ?").arg(log_table()), {xbase::value::integer(r.key)});
            if (r.memos)
                s.execute(QStringLiteral("DELETE FROM %1 WHERE ilog_key = ?").arg(memo_table()), {xbase::value::integer(r.key)});
        }
        db::structure_update::pack(s, {log_table(), memo_table()});
        tx.commit();
    }
    record_run(s, log_ == u"NELV_LOG" ? QStringLiteral("AUDIT_LOG") : QStringLiteral("NELV_LOG"), QStringLiteral("ARCHIVE"),
               QStringLiteral("from %1 into %2, %3, %4 records").arg(xbase::ttoc1(t), QFileInfo(set_file(file)).fileName(),
                                                                    keep_records ? QStringLiteral("kept") : QStringLiteral("removed"))
                   .arg(rows.size()));
    tell(QStringLiteral("Varnak archive process complete.\n\n"), asker::icon::information);
    return true;
}

long long varnak::Export(db::session& s, long long last_key, const QString& file, int gap_seconds)
{
    if (!allowed()) {
        tell(QStringLiteral("Varnak Error\n\nThe transaction log may be exported from security level 30 on.\n"), asker::icon::stop);
        return 0;
    }
    const bool fresh = !QFileInfo::exists(set_file(file));
    const auto store = open_set(s, *this, set_file(file), fresh);
    // a new set gets its indexes over the rows it took, however the export ends
    const long long last = export_rows(s, *store, last_key, gap_seconds, fresh);
    if (fresh)
        open_set(s, *this, set_file(file));
    return last;
}

long long varnak::export_rows(db::session& s, db::installation& store, long long last_key, int gap_seconds, bool fresh)
{
    // The settled end: the last key followed by the next key after a quiet spell of more
    // than the gap; the newest stretch may still be missing keys another desk has drawn.
    long long boundary = 0;
    long long later_key = -1;
    xbase::datetime later_when;
    s.read_cells(QStringLiteral("SELECT ilog_key, tupd_when FROM %1 INDEXED BY ilog_key2 WHERE ilog_key > ? ORDER BY ilog_key DESC").arg(log_table()),
                 {xbase::value::integer(last_key)}, [&](const db::session::cells& c) {
                     const long long k = c.number(0).to_int();
                     const xbase::datetime w = c.datetime(1);
                     if (later_key >= 0 && later_key == k + 1 && (later_when - w) > gap_seconds) {
                         boundary = k;
                         return false;
                     }
                     later_key = k;
                     later_when = w;
                     return true;
                 });
    if (boundary <= last_key)
        return 0;
    if (fresh)
        if (const auto last = copy_into_new_set(s, store, last_key, boundary))
            return *last;
    std::vector<log_row> rows = read_log_rows(s, log_table(), QStringLiteral("ilog_key > ? AND ilog_key <= ?"),
                                              {xbase::value::integer(last_key), xbase::value::integer(boundary)});
    // one export never holds rows of two program versions
    size_t n = 0;
    while (n < rows.size() && rows[n].msg2 == rows.front().msg2)
        ++n;
    rows.resize(n);
    if (rows.empty())
        return 0;
    const long long last = rows.back().key;
    write_set(store, *this, rows, memo_rows(s, memo_table(), last_key, last), ask_,
              QStringLiteral("Exporting %1 records.").arg(thousands((long long)rows.size())));
    return last;
}

std::optional<long long> varnak::copy_into_new_set(db::session& s, db::installation& store, long long last_key, long long boundary)
{
    // one export never holds rows of two program versions: up to the first row of another
    QString version;
    bool any = false;
    s.read_cells(QStringLiteral("SELECT cusermsg2 FROM %1 INDEXED BY ilog_key2 WHERE ilog_key > ? ORDER BY ilog_key LIMIT 1").arg(log_table()),
                 {xbase::value::integer(last_key)}, [&](const db::session::cells& c) {
                     version = c.text(0);
                     any = true;
                     return false;
                 });
    if (!any)
        return 0;
    long long upto = boundary, count = 0;
    s.read_cells(QStringLiteral("SELECT MIN(ilog_key) FROM %1 INDEXED BY ilog_key2 WHERE ilog_key > ? AND ilog_key <= ? AND cusermsg2 <> ?")
                     .arg(log_table()),
                 {xbase::value::integer(last_key), xbase::value::integer(boundary), xbase::value(version)}, [&](const db::session::cells& c) {
                     if (!c.null(0))
                         upto = c.number(0).to_int() - 1;
                     return false;
                 });
    long long last = 0;
    s.read_cells(QStringLiteral("SELECT MAX(ilog_key), COUNT(*) FROM %1 INDEXED BY ilog_key2 WHERE ilog_key > ? AND ilog_key <= ?").arg(log_table()),
                 {xbase::value::integer(last_key), xbase::value::integer(upto)}, [&](const db::session::cells& c) {
                     last = c.null(0) ? 0 : c.number(0).to_int();
                     count = c.number(1).to_int();
                     return false;
                 });
    if (count == 0)
        return 0;
    if (ask_.progress)
        ask_.progress(0, QStringLiteral("Exporting %1 records.").arg(thousands(count)));
    // the set is new: nothing in it to pass over, and its rows never leave SQLite
    if (!db::copy_key_ranges(s, store, {{log_table(), QStringLiteral("ilog_key"), last_key, last},
                                        {memo_table(), QStringLiteral("ilog_key"), last_key, last}}))
        return std::nullopt;
    if (ask_.progress)
        ask_.progress(100, {});
    return last;
}

void varnak::reorg(db::session& s, const xbase::datetime& before)
{
    if (!allowed()) {
        tell(QStringLiteral("Varnak Error\n\nThe transaction log may be trimmed from security level 30 on.\n"), asker::icon::stop);
        return;
    }
    long long cut = 0;
    s.read_rows(QStringLiteral("SELECT ilog_key FROM %1 INDEXED BY tupd_when WHERE tupd_when >= ? ORDER BY tupd_when, ilog_key LIMIT 1").arg(log_table()),
                {xbase::value(before)}, [&](const std::vector<xbase::value>& r) {
                    cut = r[0].number().to_int();
                    return false;
                });
    if (cut <= 0)
        return;
    // by key: a desk's clock may run behind another's
    db::transaction_guard tx(s);
    const long long n = s.execute(QStringLiteral("DELETE FROM %1 WHERE ilog_key < ?").arg(log_table()), {xbase::value::integer(cut)});
    s.execute(QStringLiteral("DELETE FROM %1 WHERE ilog_key < ?").arg(memo_table()), {xbase::value::integer(cut)});
    tx.commit();
    record_run(s, log_ == u"NELV_LOG" ? QStringLiteral("AUDIT_LOG") : QStringLiteral("NELV_LOG"), QStringLiteral("TRIM"),
               QStringLiteral("before key %1 (%2), %3 records").arg(cut).arg(xbase::ttoc1(before)).arg(n));
}

}  // namespace engines::admin
