// Roll back and roll forward: the log replayed into the logged tables, in one transaction.
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QRegularExpression>

#include "engines/admin/audit_format.h"
#include "engines/admin/pkey_numbering_switch.h"
#include "engines/admin/varnak.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/table_hold.h"
#include "platform/xbase/convert.h"

namespace engines::admin {

namespace fmt = audit_format;

namespace {

const QString not_processed = QStringLiteral("Log processing terminated. The log WAS NOT processed.");

QString warning_text(const QString& process, bool second)
{
    if (process == u"RB")
        return second ? QStringLiteral("VARNAK ROLLBACK CONFIRMATION\n\nThis is your LAST chance to confirm your rollback selection.  PLEASE "
                                       "keep in mind that rolling back the transaction log will cause the data in the tables to be "
                                       "PERMANENTLY modified.  As stated on the prior warning, backing up your data is HIGHLY "
                                       "RECOMMENDED. If you haven't already done so, BACK UP YOUR DATA NOW!\n\nThis is your last "
                                       "chance! Do you want to continue??\n")
                      : QStringLiteral("VARNAK ROLLBACK WARNING\n\nRolling the transaction log back will result in the data in the "
                                       "tables being permanently modified. Backing up your data is HIGHLY RECOMMENDED.\n\nDo you "
                                       "want to continue??\n");
    return second ? QStringLiteral("VARNAK ROLLFORWARD CONFIRMATION\n\nThis is your LAST chance to confirm your rollforward selection. "
                                   "PLEASE keep in mind that rolling the transaction log forward causes the data in the tables to be "
                                   "PERMANENTLY modified.  As stated on the prior warning, backing up your data is HIGHLY "
                                   "RECOMMENDED. If you haven't already done so, BACK UP YOUR DATA NOW!\n\nThis is your last chance! "
                                   "Do you want to continue?\n")
                  : QStringLiteral("VARNAK ROLLFORWARD WARNING\n\nRolling the transaction log forward will result in the data in "
                                   "your tables being permanently modified. Backing up your data is HIGHLY RECOMMENDED.\n\nDo you "
                                   "want to continue??\n");
}

QString info(const QString& text) { return QStringLiteral("Varnak Information\n\n") + text; }

// The replay's cursor of a table: opened by its name from the catalogue under an alias of
// the run, in the order of the logged tag, deleted rows visible.
QString alias_of(const QString& table) { return QStringLiteral("va_rp_") + table.toLower(); }

// Every table of the run opened and locked whole before the first change, in the order of
// their names: a table another program holds exclusively is listed and the next one tried; a
// table whose lock is refused (a record or the table locked elsewhere) is listed and none
// after it is tried. The tables that failed, none when all are held.
QStringList hold_tables(db::session& s, const std::vector<log_row>& rows, QStringList& opened, std::vector<std::unique_ptr<db::table_hold>>& holds)
{
    QStringList names, failed;
    for (const log_row& r : rows)
        if (!names.contains(r.tbl_name.toLower()))
            names << r.tbl_name.toLower();
    names.sort();
    for (const QString& n : names) {
        try {
            db::cursor& c = s.open(n, alias_of(n));
            c.set_show_deleted(true);
            opened << alias_of(n);
        } catch (const db::error& e) {
            if (e.code() != db::errc::locked)
                throw;
            failed << n.toUpper();
            continue;
        }
        std::unique_ptr<db::table_hold> h = db::table_hold::try_take(s, n, db::table_hold::kind::lock);
        if (!h) {
            failed << n.toUpper();
            break;
        }
        holds.push_back(std::move(h));
    }
    return failed;
}

// The fields of a table's unique keys, as the change lines name them ("~ROOM~").
QStringList unique_key_fields(const db::table_def& def)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    QStringList out;
    for (const db::tag_def& t : def.tags()) {
        if (!t.unique)
            continue;
        for (auto it = word.globalMatch(t.key + u' ' + t.filter); it.hasNext();) {
            const QString w = it.next().captured().toLower();
            if (def.field_index(w) >= 0 && !out.contains(u'~' + w.toUpper() + u'~'))
                out << u'~' + w.toUpper() + u'~';
        }
    }
    return out;
}

}  // namespace

bool varnak::replay_one(db::session& s, db::cursor& c, const log_row& r, bool back, const logged_table* decl)
{
    const db::table_def& def = *s.inst().tables().find(r.tbl_name);
    const QString tag = r.tag_name.toLower();
    if (!def.tag(tag))
        throw db::error(db::errc::not_found, r.tbl_name, r.rec_key, QStringLiteral("the table has no tag %1").arg(tag));
    if (c.order().compare(tag, Qt::CaseInsensitive) != 0)
        c.set_order(tag);
    const xbase::value key = fmt::key_value(r.key_type.isEmpty() ? u'C' : r.key_type[0], r.rec_key);
    // The live row is the record: sought among the live rows (the index's own range); only
    // without one are the deleted rows of the key looked at (a row deleted and one made again:
    // a deleted one is brought back only when it holds the values the log gives it, else the
    // newest deleted one takes an update).
    const auto seek = [&] { return key.is_text() ? c.seek(xbase::rtrim(key.text()), db::seek_mode::exact) : c.seek(key, db::seek_mode::exact); };
    c.set_show_deleted(false);
    bool found = seek();
    long long live = found ? c.recno() : 0;
    std::vector<long long> dead;
    if (!live) {
        c.set_show_deleted(true);
        if (seek())
            for (; c.on_row(); c.skip(1)) {
                const xbase::value k = c.key_value();
                const bool same = key.is_text() ? k.is_text() && xbase::rtrim(k.text()) == xbase::rtrim(key.text())
                                                : k.is_numeric() && key.is_numeric() ? k.number() == key.number() : k == key;
                if (!same)
                    break;
                if (c.is_deleted())
                    dead.push_back(c.recno());
            }
    }
    const QChar type = r.tran_type.isEmpty() ? u'U' : r.tran_type[0];
    // I rolled back and D rolled forward take the row away; the other way round bring it back
    const bool remove = (type == u'I' && back) || (type == u'D' && !back);
    const bool bring_back = (type == u'D' && back) || (type == u'I' && !back);
    const std::vector<fmt::change_line> lines = fmt::read_lines(r.actions);
    const auto holds = [&] {
        for (const fmt::change_line& l : lines) {
            const int i = def.field_index(l.field.trimmed());
            if (i < 0 || l.type == u'M' || (decl && decl->secret.contains(def.field(i).name)) || def.field(i).autoinc)
                continue;
            if (!(def.field(i).conform(fmt::restored_value(l.type, back ? l.orig : l.updated, def.field(i))) == c.get(i)))
                return false;
        }
        return true;
    };
    if (live) {
        found = true;  // the seek stands on it
    } else if (bring_back) {
        found = false;
        for (auto it = dead.rbegin(); it != dead.rend() && !found; ++it) {
            c.go_record(*it);
            found = holds();
        }
    } else if (!dead.empty()) {
        c.go_record(dead.back());
        found = !remove;
    } else {
        found = false;
    }
    if (remove) {
        if (found && !c.is_deleted())
            c.mark_deleted();
        else
            return true;
    } else if (bring_back && found) {
        if (!c.is_deleted())
            return true;
        c.recall();
    } else {
        if (!found)
            c.append();
        for (const fmt::change_line& l : lines) {
            if (l.type < u'A' || l.type > u'Y' || !QStringLiteral("CINYBFDTLM").contains(l.type))
                continue;
            const int i = def.field_index(l.field.trimmed());
            if (i < 0 || (decl && decl->secret.contains(def.field(i).name)) || (def.field(i).autoinc && !keys_given_.contains(r.tbl_name.toLower())))
                continue;  // only the declared fields, never a secret the log does not hold
            const db::field_def& f = def.field(i);
            // The field is read before it is written: the cursor's windows take the fields
            // its reads ask for and the key, so the seeks of the next records read these
            // alone, not every field of the row (the save reads the rest of the rows it
            // writes, a group at a time). A memo is never in a window: not read.
            if (f.type != xbase::kind::memo)
                (void)c.get(i);
            xbase::value v;
            if (l.type == u'M') {
                const auto m = memo_of(s, r.key, l.field);
                if (!m) {
                    tell(QStringLiteral("Varnak Alert\n\nCould NOT find a transaction memo for the following record.\n\nLog Key: %1\nTable: "
                                        "%2\nRecord Key: %3\nTrans Type: %4\nMessage 1: %5\nMessage 2: %6\nUpdated By: %7\nUpdated On: %8")
                             .arg(r.key)
                             .arg(r.tbl_name, r.rec_key, r.tran_type, r.msg1, r.msg2, r.who, xbase::ttoc(r.when)),
                         asker::icon::information);
                    continue;
                }
                const QString t = back ? m->first : m->second;
                v = t.startsWith(QLatin1String(fmt::null_text)) ? f.blank() : xbase::value::memo(t);
            } else {
                v = fmt::restored_value(l.type, back ? l.orig : l.updated, f);
            }
            c.replace(i, v);
        }
    }
    return true;
}

bool varnak::replay(db::session& s, const std::vector<log_row>& rows, bool back, const xbase::datetime& to)
{
    // Only tables of the catalogue are opened, never a log table.
    QStringList unknown;
    QSet<QString> seen;
    for (const log_row& r : rows) {
        if (seen.contains(r.tbl_name))
            continue;
        seen.insert(r.tbl_name);
        const db::table_def* def = s.inst().tables().find(r.tbl_name);
        if ((!def || r.tbl_name.toLower().startsWith(QLatin1String("nelv_log")) || r.tbl_name.toLower().startsWith(QLatin1String("audit_log")))
            && !unknown.contains(r.tbl_name))
            unknown << r.tbl_name;
    }
    bool ok = unknown.isEmpty();
    QStringList opened;
    std::vector<std::unique_ptr<db::table_hold>> holds;
    if (ok)
        unknown = hold_tables(s, rows, opened, holds);
    if (!unknown.isEmpty()) {
        ok = false;
        tell(QStringLiteral("Varnak Error\n\nVarnak had trouble obtaining the necessary file locks required to process the transaction log. "
                            "Here are the table(s) causing the problems: \n\n%1\n\n\nMake sure that the above tables are closed prior "
                            "to attempting to process the log again.\n\n")
                 .arg(unknown.join(u'\n')),
             asker::icon::stop);
    }
    if (ok) {
        if (ask_.progress)
            ask_.progress(0, (back ? QStringLiteral("Rolling Back Updates To: ") : QStringLiteral("Rolling Forward Updates From: ")) + xbase::ttoc(to));
        // The run writes its tables (and what the commit's rules write for them) alone: only
        // their files are locked and synced, without a super-journal over the others.
        QStringList writes;
        for (const QString& a : opened)
            writes << a.mid(alias_of(QString()).size());
        if (const auto& rules = s.options().triggers)
            for (const QString& t : QStringList(writes))
                for (const QString& w : rules->writes_for(t))
                    if (!writes.contains(w, Qt::CaseInsensitive))
                        writes << w;
        db::transaction_guard tx(s, QString(), writes);
        long long done = 0;
        try {
            const long long n = (long long)rows.size();
            // The replayed rows wait in their cursors' buffers (a later record of the same row
            // finds it there) and are saved together, a batch at a time: one save of many rows
            // writes them set-wise, where a save per row would pay its statements, its old
            // images and its copy of the buffer for each.
            const auto save_batch = [&] {
                std::vector<db::cursor*> cursors;
                for (const QString& a : opened)
                    if (db::cursor* c = s.find(a))
                        cursors.push_back(c);
                s.save(cursors);
            };
            // A record that makes a row live again or writes a field of a unique key is
            // saved alone, in its place between the others: within one save the rows are
            // not written in the log's order, and a key freed and taken again by two of them
            // must be freed first.
            QMap<QString, QStringList> unique_fields;
            const auto alone = [&](const log_row& r) {
                const QChar type = r.tran_type.isEmpty() ? u'U' : r.tran_type[0];
                if ((type == u'D' && back) || (type == u'I' && !back))
                    return true;
                auto it = unique_fields.find(r.tbl_name);
                if (it == unique_fields.end())
                    it = unique_fields.insert(r.tbl_name, unique_key_fields(*s.inst().tables().find(r.tbl_name)));
                for (const QString& f : *it)
                    if (r.actions.contains(f))
                        return true;
                return false;
            };
            QHash<QString, QString> aliases;  // by the logged table name
            for (long long k = 0; k < n; ++k) {
                const log_row& r = rows[size_t(back ? n - 1 - k : k)];
                auto named = aliases.constFind(r.tbl_name);
                if (named == aliases.constEnd())
                    named = aliases.insert(r.tbl_name, alias_of(r.tbl_name));
                const QString& alias = *named;
                db::cursor* c = s.find(alias);
                if (!c) {
                    c = &s.open(r.tbl_name.toLower(), alias);
                    c->set_show_deleted(true);
                }
                const bool by_itself = alone(r);
                if (by_itself)
                    save_batch();
                replay_one(s, *c, r, back, tables_.find(r.tbl_name));
                if (by_itself)
                    save_batch();
                ++done;
                // A row saved inside the run's transaction stays in its cursor's buffer until
                // the commit, and every save copies that buffer: after a batch is saved the
                // cursors are closed (their rows stay written) and opened afresh.
                if (done % 256 == 0) {
                    save_batch();
                    for (const QString& a : opened)
                        if (s.is_open(a))
                            s.close(a);
                }
                if (ask_.progress)
                    ask_.progress(double(done) / double(n) * 100.0, {});
            }
            save_batch();
            tx.commit();
            replay_.replayed = done;
        } catch (const db::error& e) {
            s.rollback();
            ok = false;
            lError = true;
            tell(QStringLiteral("Varnak Error\n\nVarnak had trouble processing the following record. \n\nTable: %1\nRecord #: %2\nIndex Tag: "
                                "%3\nIndex Value: %4\n\n%5\n\nNothing of the run was written: the tables stand as they stood before it.\n\n")
                     .arg(e.table())
                     .arg(done + 1)
                     .arg(done < (long long)rows.size() ? rows[size_t(back ? rows.size() - 1 - size_t(done) : size_t(done))].tag_name : QString())
                     .arg(e.key(), e.message())
                     .append(e.code() == db::errc::unique ? QStringLiteral("Problem: An attempt was made to write a record with a duplicate key.") : QString()),
                 asker::icon::stop);
        }
        if (ask_.progress)
            ask_.progress(100, {});
    }
    for (const QString& alias : opened)
        if (s.is_open(alias))
            s.close(alias);
    return ok;
}

bool varnak::ProcessLog(db::session& s, const replay_args& a)
{
    replay_ = {};
    const QString process = a.process.trimmed().toUpper();
    const QString log = QFileInfo(QString(a.log).replace(u'\\', u'/')).completeBaseName().toLower();
    if (!allowed()) {
        tell(QStringLiteral("Varnak Error\n\nThe transaction log may be processed from security level 30 on.\n"), asker::icon::stop);
        return false;
    }
    QString invalid;
    if (process != u"RB" && process != u"RF")
        invalid = QStringLiteral("You must specify either 'RB' or 'RF' as the process.");
    else if (log.isEmpty())
        invalid = QStringLiteral("You must specify a log to restore.");
    else if (a.restore_to.is_null() || (a.restore_to.is_date() && a.restore_to.as_date().empty())
             || (a.restore_to.is_datetime() && a.restore_to.as_datetime().empty()))
        invalid = QStringLiteral("You must specify a date parameter!");
    else if (!a.restore_to.is_date() && !a.restore_to.is_datetime())
        invalid = QStringLiteral("You must specify a date or a datetime parameter!");
    else if (log != u"nelv_log" && log != u"audit_log")
        invalid = QStringLiteral("You must specify a log to restore.");
    if (!invalid.isEmpty()) {
        tell(info(invalid), asker::icon::information);
        return false;
    }
    const xbase::datetime to = a.restore_to.is_date() ? xbase::datetime::from_parts(a.restore_to.as_date()) : a.restore_to.as_datetime();
    if (!a.no_warning && (!confirm(warning_text(process, false)) || !confirm(warning_text(process, true)))) {
        tell(info(QStringLiteral("The transaction log was not processed. No data updates occured.")), asker::icon::information);
        return false;
    }
    const bool was_logging = lLogUpdates;
    lLogUpdates = a.log_changes;
    const bool back = process == u"RB";
    // A roll forward gives the rows it makes again their logged keys: the store's numbering
    // of pkey is off for the run (every table of the switch held alone meanwhile by the
    // layer); refused, nothing is replayed.
    const bool shared_guests = framework::g().run.g_shared;
    const bool switched = !back && !a.no_autoinc;
    bool ok = true;
    if (switched)
        try {
            pkey_numbering_switch::autoincoff(s, shared_guests);
        } catch (const db::error& e) {
            tell(QStringLiteral("Varnak Error\n\n%1\n").arg(e.message()), asker::icon::stop);
            ok = false;
        }
    keys_given_ = switched && ok ? pkey_numbering_switch::tables(shared_guests) : QStringList();
    // The selection: from the start key, else from the first key at or after the time.
    long long start = a.start_key;
    if (ok && start <= 0)
        s.read_rows(QStringLiteral("SELECT MIN(ilog_key) FROM %1 WHERE tupd_when >= ?").arg(log), {xbase::value(to)},
                    [&](const std::vector<xbase::value>& r) {
                        start = r[0].is_numeric() ? r[0].number().to_int() : 0;
                        return false;
                    });
    const QString types = QStringLiteral(" AND ctran_type IN ('I', 'U', 'D')");
    std::vector<log_row> rows;
    if (ok)
        rows = start > 0 ? read_log_rows(s, log, QStringLiteral("ilog_key >= ?") + types, {xbase::value::integer(start)})
                         : read_log_rows(s, log, QStringLiteral("tupd_when >= ?") + types, {xbase::value(to)});
    replay_.selected = (long long)rows.size();
    ok = ok && !rows.empty() && replay(s, rows, back, to);
    if (switched && !keys_given_.isEmpty()) {
        keys_given_.clear();
        try {
            pkey_numbering_switch::autoincon(s, shared_guests);
        } catch (const db::error& e) {
            lError = true;
            tell(QStringLiteral("Varnak Error\n\n%1\n\nThe numbering of the record keys is still off: switch it on again "
                                "(autoincon) before new rows are written.\n").arg(e.message()),
                 asker::icon::stop);
        }
    }
    lLogUpdates = was_logging;
    replay_.outcome = ok ? QStringLiteral("Log processing complete.") : not_processed;
    record_run(s, log == u"nelv_log" ? QStringLiteral("AUDIT_LOG") : QStringLiteral("NELV_LOG"), process,
               QStringLiteral("log %1, from %2, start key %3, logged %4, selected %5, replayed %6")
                   .arg(log.toUpper(), xbase::ttoc1(to))
                   .arg(a.start_key)
                   .arg(a.log_changes ? QStringLiteral("yes") : QStringLiteral("no"))
                   .arg(replay_.selected)
                   .arg(replay_.replayed));
    if (!a.no_warning)
        tell(replay_.outcome, ok ? asker::icon::information : asker::icon::stop);
    return ok;
}

}  // namespace engines::admin
