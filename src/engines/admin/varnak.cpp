/*
 * Turns the rows a transaction wrote into audit log rows. LogUpdates makes one entry per written
 * row, its change lines built by process_lu_fields, and numbers nothing yet. WriteToLog then takes
 * the whole batch, draws a run of numbers from GenKey and appends the log and memo rows inside a
 * savepoint, so that a failed append ends in a text file and not in the loss of the change.
 * record_run uses the same path on a second, short-lived object to note a run in the other log.
 */
#include "engines/admin/varnak.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engines/admin/audit_format.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "framework/security_level.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/row_image.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/trigger_set.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines::admin {

namespace fmt = audit_format;

namespace {

// Widths of the log's text fields: a longer text is cut where it is written.
constexpr int w_path = 35, w_dbc = 5, w_tbl = 12, w_tag = 10, w_msg1 = 10, w_msg2 = 5, w_user = 10;

QString cut(const QString& t, int w) { return t.left(w); }

bool has_log_tables(const db::schema& s, const QString& log)
{
    const QString l = log.toLower();
    return s.find(l) && s.find(l + QStringLiteral("_m")) && s.find(l + QStringLiteral("_k"));
}

}  // namespace

std::unique_ptr<varnak> varnak::init(db::session& s, const QString& log_name, const audit_tables& tables, QString* problem)
{
    // Only the stem counts, so "DATA_FIX\nelv_log.dbf" gives "NELV_LOG". The backslashes are
    // turned first because QFileInfo takes them as separators on Windows only.
    const QString log = QFileInfo(QString(log_name).replace(u'\\', u'/')).completeBaseName().toUpper();
    if (log.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("Varnak Error\n\nUnable to determine the log table to use.\n");
        return nullptr;
    }
    if (!has_log_tables(s.inst().tables(), log)) {
        if (problem)
            *problem = QStringLiteral("Varnak Error Information\n\nThe installation has no transaction log %1.\n\n").arg(log);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it. The object keeps its own
    // copy of the table declarations.
    return std::unique_ptr<varnak>(new varnak(log, tables));
}

QString varnak::LogLocation() const { return QStringLiteral("DATA_FIX\\") + log_ + QStringLiteral(".DBF"); }

bool varnak::allowed() { return framework::security_level::at_least(framework::g().user.g_seclevel, u"30"); }

QString varnak::error_file()
{
    const QString folder = framework::g().run.g_appdirectory.isEmpty() ? QDir::currentPath() : framework::g().run.g_appdirectory;
    return QDir(folder).filePath(QStringLiteral("nelv-audit.log"));
}

void varnak::tell(const QString& text, asker::icon icon) const
{
    if (ask_.tell)
        ask_.tell(cMsgBoxTitle, text, icon);
    else
        framework::run_log::write(cMsgBoxTitle, text);
}

// With nobody to ask, the answer is No and the run log keeps the question with that answer, so an
// unattended run does not get past a confirmation.
bool varnak::confirm(const QString& text) const
{
    if (ask_.question)
        return ask_.question(cMsgBoxTitle, text);
    framework::run_log::write(cMsgBoxTitle, text + QStringLiteral(" (No)"));
    return false;
}

// The key row holds the next free number. Drawing 3 from a row at 100 sets it to 103, reads that
// back and returns 103 - 3 = 100, so the caller owns 100 to 102 and must number its rows upwards
// from there.
long long varnak::GenKey(db::session& s, long long count)
{
    const QString k = key_table(), l = log_table();
    // The update first: on the server it takes the key row's lock, held to the end of the
    // change's transaction, so that two desks never draw one number.
    long long first = -1;
    if (s.execute(QStringLiteral("UPDATE %1 SET inextkey = inextkey + ?").arg(k), {xbase::value::integer(count)}) == 0) {
        // an emptied key table starts again at 0
        s.execute(QStringLiteral("INSERT INTO %1 (inextkey) VALUES (?)").arg(k), {xbase::value::integer(count)});
        // The row just inserted already holds count, so this batch takes 0 to count - 1 and the
        // next draw starts at count.
        first = 0;
    } else {
        s.read_rows(QStringLiteral("SELECT MIN(inextkey) FROM %1").arg(k), {}, [&](const std::vector<xbase::value>& r) {
            first = r[0].is_numeric() ? r[0].number().to_int() - count : 0;
            return false;
        });
    }
    // a key row put back (a restored backup, an edit) behind the log: numbers already
    // there are not drawn again, the log goes on after its top
    bool taken = false;
    // One hit inside the drawn range is enough. With the key row put back to 50, a log filled up
    // to 80 and a count of 3, the range 50 to 52 is taken: the batch moves to 81 and the key row
    // to 84.
    s.read_rows(QStringLiteral("SELECT ilog_key FROM %1 WHERE ilog_key BETWEEN ? AND ? LIMIT 1").arg(l),
                {xbase::value::integer(first), xbase::value::integer(first + count - 1)}, [&](const std::vector<xbase::value>&) {
                    taken = true;
                    return false;
                });
    if (taken) {
        s.read_rows(QStringLiteral("SELECT MAX(ilog_key) FROM %1").arg(l), {}, [&](const std::vector<xbase::value>& r) {
            first = (r[0].is_numeric() ? r[0].number().to_int() : 0) + 1;
            return false;
        });
        s.execute(QStringLiteral("UPDATE %1 SET inextkey = ?").arg(k), {xbase::value::integer(first + count)});
    }
    return first;
}

// Cached per table name; a matching serial returns at once. The reference stays good while other
// tables are added, since std::map does not move its nodes.
const varnak::field_names& varnak::names_of(const db::table_def& def, const logged_table& t) const
{
    field_names& n = names_[def.name()];
    if (n.serial == def.serial())
        return n;
    // After a change of serial the lists are kept if the field names still agree in number and
    // order. A new entry has no names yet, so it fails this test and is filled below.
    bool same = n.lower.size() == def.field_count();
    for (int i = 0; same && i < def.field_count(); ++i)
        same = n.lower[i] == def.field(i).name;
    if (!same) {
        n = {};
        for (int i = 0; i < def.field_count(); ++i) {
            n.lower << def.field(i).name;
            n.upper << def.field(i).name.toUpper();
            n.heads << QString(fmt::type_letter(def.field(i))) + fmt::separator + n.upper.back() + fmt::separator;
            n.secret.push_back(t.secret.contains(def.field(i).name));
            // an insert's line: the name, the value at its width, the separators
            n.room += def.field(i).name.size() + std::max(def.field(i).width, 10) + 6;
        }
    }
    n.serial = def.serial();
    return n;
}

// Builds the change lines of one row, in field order, and collects its memo texts in memos. At
// least one image must be present, which LogUpdates has checked before the call. An update gives
// lines for its changed fields only, an insert or a delete one for every field.
QString varnak::process_lu_fields(const db::written_row& row, const logged_table& t, std::vector<memo_texts>& memos) const
{
    const db::row_image* now_row = row.new_row ? &*row.new_row : nullptr;
    const db::row_image* old_row = row.old_row ? &*row.old_row : nullptr;
    const db::table_def& def = (now_row ? now_row : old_row)->def();
    const field_names& names = names_of(def, t);
    const bool removed = row.kind == db::trigger_kind::remove, updated = row.kind == db::trigger_kind::update;
    const xbase::value none;
    static const QString secret = QString::fromLatin1(fmt::secret_text), memo = QStringLiteral("Memo");
    QString changes;
    if (!updated)
        changes.reserve(names.room);
    for (int i = 0; i < def.field_count(); ++i) {
        const db::field_def& f = def.field(i);
        const xbase::value& now = now_row ? now_row->get(i) : none;
        const xbase::value& before = old_row ? old_row->get(i) : none;
        if (updated && !now.is_null() && !before.is_null() && now == before)
            continue;  // unchanged; a null is equal to nothing
        const QString& name = names.upper[i];
        // Tested before the memo case, so that a secret memo field shows only the fixed text here
        // and its contents do not reach the memo table.
        if (names.secret[size_t(i)]) {
            fmt::append_line(changes, fmt::type_letter(f), name, secret, removed ? QString() : secret);
            continue;
        }
        // The line itself just says Memo on both sides; the two texts travel in memos and are
        // stored under the same log number, with the field name cut to the memo table's key width.
        if (f.type == xbase::kind::memo) {
            const QString orig = before.is_text() ? before.text() : QString();
            const QString upd = removed ? QString() : now.is_null() ? QString::fromLatin1(fmt::null_text) : now.text();
            memos.push_back({name.left(iDefFieldLength), orig, upd});
            fmt::append_line(changes, u'M', name, memo, memo);
            continue;
        }
        // the line built in place: a row's insert writes one for each of its fields
        changes += names.heads[i];
        fmt::append_value_text(changes, f, before, false);
        changes += fmt::separator;
        if (!removed)
            fmt::append_value_text(changes, f, now, true);
        // A finished line reads "C~NAME~old~new~\r"; for a deleted row the new part is empty but
        // its separator stays, so the number of parts is the same.
        changes += QLatin1StringView("~\r");
    }
    return changes;
}

bool varnak::LogUpdates(const db::written_row& row, const logged_table& t, std::vector<log_entry>& out)
{
    if (!lLogUpdates)
        return true;
    // The key is taken from the row as it stands after the change, or from the old image of a
    // deleted row. An update that alters the key is therefore logged under the new one.
    const db::row_image* image = row.kind == db::trigger_kind::remove ? (row.old_row ? &*row.old_row : nullptr)
                                                                       : (row.new_row ? &*row.new_row : nullptr);
    // True lets the change through unlogged; false would refuse it.
    if (!image || image->def().database() == u"temp")
        return true;
    const auto key = fmt::key_to_char(t.key_of(*image));
    if (!key) {
        tell(QStringLiteral("Varnak Transaction Logging Error\n\nVarnak does not support keys of type X\n"), asker::icon::stop);
        return false;
    }
    log_entry e;
    e.changes = process_lu_fields(row, t, e.memos);
    // Tested before the entry joins out, because GenKey draws one number for each entry there.
    if (e.changes.isEmpty())
        return true;  // nothing changed: no row, no number
    e.kind = row.kind == db::trigger_kind::insert ? QStringLiteral("I") : row.kind == db::trigger_kind::remove ? QStringLiteral("D") : QStringLiteral("U");
    e.table = image->def().name();
    e.tag = t.tag;
    e.key_type = QString(key->type);
    e.key = key->text;
    out.push_back(std::move(e));
    return true;
}

void varnak::WriteToLog(db::session& s, const std::vector<log_entry>& entries)
{
    if (entries.empty())
        return;
    // Drawn before the savepoint opens, so a rollback below does not give the numbers back and
    // those named in the error file are not handed out again.
    const long long first = GenKey(s, (long long)entries.size());
    const xbase::datetime now = os::clock::now_value();
    const QString la = QStringLiteral("va_w_") + log_table(), ma = QStringLiteral("va_w_") + memo_table();
    // One try in a savepoint of its own, all rows through one cursor each: rows that cannot
    // be appended leave the change committed and a line each in the error file.
    s.begin();
    try {
        // The flag is cleared before the throw, so exactly one batch fails.
        if (fail_next_append) {
            fail_next_append = false;
            throw db::error(db::errc::io, log_table(), QString::number(first), QStringLiteral("the log rows could not be appended"));
        }
        db::cursor& log = s.open(log_table(), la);
        db::cursor& memo = s.open(memo_table(), ma);
        // The append below picks fields by their place in this list, so a name added in the middle
        // shifts all that follow. Places 2 and 5, the two drives, are looked up but not filled.
        const std::vector<int> idx = [&] {
            std::vector<int> v;
            for (const char* f : {"ilog_key", "ctran_type", "cdbc_drive", "cdbc_path", "cdbc_name", "ctbl_drive", "ctbl_path", "ctbl_name",
                                  "ctag_name", "ckey_type", "crec_key", "mactions", "lmemos", "cusermsg1", "cusermsg2", "cupd_who", "tupd_when"})
                v.push_back(log.field_index(QString::fromLatin1(f)));
            return v;
        }();
        QString database, folder;
        long long no = first;
        for (const log_entry& e : entries) {
            const db::table_def* def = s.inst().tables().find(e.table);
            // The folder is worked out again only when the database differs from that of the entry
            // before.
            if (def && def->database() != database) {
                database = def->database();
                folder = cut(QDir::toNativeSeparators(s.inst().folder(database)), w_path);
            }
            log.append({{idx[0], xbase::value::integer(no)}, {idx[1], e.kind}, {idx[3], folder}, {idx[4], cut(database.toUpper(), w_dbc)},
                        {idx[6], folder}, {idx[7], cut(e.table.toUpper(), w_tbl)}, {idx[8], cut(e.tag.toUpper(), w_tag)},
                        {idx[9], e.key_type}, {idx[10], cut(e.key, iDefKeyLength)}, {idx[11], xbase::value::memo(e.changes)},
                        {idx[12], !e.memos.empty()}, {idx[13], cut(cUserMsg1, w_msg1)}, {idx[14], cut(cUserMsg2, w_msg2)},
                        {idx[15], cut(cUserID, w_user)}, {idx[16], now}});
            // Memo rows share the number of their log row, which is how memo_of finds them. Fields
            // go by position: key, field name, old text, new text.
            for (const memo_texts& m : e.memos)
                memo.append({{0, xbase::value::integer(no)}, {1, m.field}, {2, xbase::value::memo(m.orig)}, {3, xbase::value::memo(m.updated)}});
            ++no;
        }
        s.save({&log, &memo});
        s.close(la);
        s.close(ma);
        s.commit();
    } catch (const db::error& e) {
        // The cursors are closed before the rollback, which undoes the savepoint alone. The error
        // is not thrown on, so the caller's transaction can still commit.
        s.close(la);
        s.close(ma);
        s.rollback();
        QFile f(error_file());
        if (f.open(QIODevice::Append)) {
            // Counts again from first in the same order as the append loop, so each line names the
            // number its log row would have had.
            long long no = first;
            for (const log_entry& x : entries) {
                const QString l = xbase::ttoc(now) + QStringLiteral(" Attempt: 1 Log Error number: ") + QString::number(e.number()) + u' '
                                  + x.table.toUpper() + u' ' + xbase::rtrim(x.key) + u' ' + QString::number(no++) + QStringLiteral("\r\n");
                f.write(l.toUtf8());
            }
        }
    }
}

void varnak::record_run(db::session& s, const QString& other_log, const QString& what, const QString& arguments)
{
    // The other log keeps who replayed, archived or trimmed this one, whatever the switches.
    if (!has_log_tables(s.inst().tables(), other_log))
        return;
    // An empty declaration is enough, since WriteToLog does not consult the tables.
    audit_tables none;
    varnak other(other_log.toUpper(), none);
    other.cUserID = framework::g().user.g_user.trimmed();
    other.cUserMsg2 = framework::g().inst.g_version.trimmed();
    log_entry e;
    e.kind = QStringLiteral("P");
    // Names the log that was worked on, which is the opposite of the one being written: a run on
    // NELV_LOG is noted in AUDIT_LOG.
    e.table = other_log.toUpper() == u"AUDIT_LOG" ? QStringLiteral("NELV_LOG") : QStringLiteral("AUDIT_LOG");
    e.key_type = QStringLiteral("C");
    e.key = what;
    // Separators inside the arguments are replaced, as each one would otherwise split the line
    // into a further part.
    e.changes = fmt::line(u'C', QStringLiteral("PROCESS"), QString(), what)
                + fmt::line(u'C', QStringLiteral("ARGUMENTS"), QString(), QString(arguments).replace(fmt::separator, fmt::sepex));
    // the other log's file alone: no super-journal over the files this session does not write
    db::transaction_guard tx(s, QString(), {other.key_table(), other.log_table(), other.memo_table()});
    other.WriteToLog(s, {e});
    tx.commit();
}

}  // namespace engines::admin
