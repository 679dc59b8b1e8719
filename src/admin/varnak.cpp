/*
 * Writes the transaction log. A row change arrives as a trigger event; LogUpdates filters it and
 * derives the key, process_lu_fields turns the field differences into text lines, and write_to_log
 * draws a number from GenKey and appends the rows. That number ties the memo rows to their log
 * row. Messages and questions go through the asker's callbacks, or to the run log where none are
 * set. record_run uses the same writer, without a trigger event, to note a run in the other log.
 */
#include "admin/varnak.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "admin/audit_format.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/row_image.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/trigger_set.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace admin {

namespace fmt = audit_format;

namespace {

// Widths of the log's text fields: a longer text is cut where it is written.
constexpr int w_path = 35, w_dbc = 5, w_tbl = 12, w_tag = 10, w_msg1 = 10, w_msg2 = 5, w_user = 10;

QString cut(const QString& t, int w) { return t.left(w); }

// A log consists of three tables, the log itself, its memo texts (_m) and its next key (_k), and
// counts as present only when the schema knows them all.
bool has_log_tables(const db::schema& s, const QString& log)
{
    const QString l = log.toLower();
    return s.find(l) && s.find(l + QStringLiteral("_m")) && s.find(l + QStringLiteral("_k"));
}

}  // namespace

// Returns nullptr when no log can be named or its tables are missing, and fills problem if the
// caller passed one. The caller owns the engine returned.
std::unique_ptr<varnak> varnak::init(db::session& s, const QString& log_name, const audit_tables& tables, QString* problem)
{
    // Backslashes become slashes first because QFileInfo splits at them only on Windows. A name
    // such as "data\nelv_log.dbf" thus comes down to "NELV_LOG" on every platform.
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
    return std::unique_ptr<varnak>(new varnak(log, tables));
}

QString varnak::LogLocation() const { return QStringLiteral("DATA_FIX\\") + log_ + QStringLiteral(".DBF"); }

// Compares text, not numbers. The padding makes a one-character level comparable: "3" becomes "3
// ", which sorts before "30" and is refused, while "30" itself passes.
bool varnak::allowed() { return xbase::padr(framework::g().user.g_seclevel, 2).left(2) >= QLatin1String("30"); }

// Without an application directory the file goes to the current directory, so a failed append can
// still be noted.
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

// With nobody to ask, the answer is No: an unattended run does not go ahead on a question that was
// never seen, and the run log shows both the question and that answer.
bool varnak::confirm(const QString& text) const
{
    if (ask_.question)
        return ask_.question(cMsgBoxTitle, text);
    framework::run_log::write(cMsgBoxTitle, text + QStringLiteral(" (No)"));
    return false;
}

// Draws the next log number and leaves the key row one ahead of it. With 7 in the key row, the
// update makes it 8, the read returns 8 and the number drawn is 7. Call it inside the transaction
// that appends the row, or the key row's lock ends too early to protect the number.
long long varnak::GenKey(db::session& s)
{
    const QString k = key_table(), l = log_table();
    // The update first: on the server it takes the key row's lock, held to the end of the
    // change's transaction, so that two desks never draw one number.
    long long next = -1;
    if (s.execute(QStringLiteral("UPDATE %1 SET inextkey = inextkey + 1").arg(k)) == 0) {
        // an emptied key table starts again at 0
        s.execute(QStringLiteral("INSERT INTO %1 (inextkey) VALUES (?)").arg(k), {xbase::value::integer(1)});
        next = 0;
    } else {
        s.read_rows(QStringLiteral("SELECT MIN(inextkey) FROM %1").arg(k), {}, [&](const std::vector<xbase::value>& r) {
            next = r[0].is_numeric() ? r[0].number().to_int() - 1 : 0;
            return false;
        });
    }
    bool taken = false;
    // Checks that the drawn number is really free, since the key row alone does not prove it.
    s.read_rows(QStringLiteral("SELECT ilog_key FROM %1 WHERE ilog_key = ?").arg(l), {xbase::value::integer(next)},
                [&](const std::vector<xbase::value>&) {
                    taken = true;
                    return false;
                });
    if (taken) {
        // a key row put back (a restored backup, an edit) behind the log: go on after its top
        s.read_rows(QStringLiteral("SELECT MAX(ilog_key) FROM %1").arg(l), {}, [&](const std::vector<xbase::value>& r) {
            // If 7 was drawn but the log already reaches 41, the number becomes 42 and the key row
            // is set to 43, so the next call needs no repair.
            next = (r[0].is_numeric() ? r[0].number().to_int() : 0) + 1;
            return false;
        });
        s.execute(QStringLiteral("UPDATE %1 SET inextkey = ?").arg(k), {xbase::value::integer(next + 1)});
    }
    return next;
}

// Builds one text line for each logged field, and collects the full texts of memo fields in memos
// for write_to_log to store. An empty result tells LogUpdates that there is nothing to record.
QString varnak::process_lu_fields(const db::trigger_event& ev, const logged_table& t,
                                  std::vector<std::pair<QString, std::pair<QString, QString>>>& memos) const
{
    // An insert brings no old row and a delete no new one, so the field definitions come from
    // whichever image exists.
    const db::row_image* row = ev.new_row ? ev.new_row : ev.old_row;
    const db::table_def& def = row->def();
    QString changes;
    for (int i = 0; i < def.field_count(); ++i) {
        const db::field_def& f = def.field(i);
        const xbase::value none;
        const xbase::value& now = ev.new_row ? ev.new_row->get(i) : none;
        const xbase::value& before = ev.old_row ? ev.old_row->get(i) : none;
        // Only updates skip fields. Inserts and deletes list the whole row, so that the log holds
        // every field's value or its placeholder.
        if (ev.kind == db::trigger_kind::update && !now.is_null() && !before.is_null() && now == before)
            continue;  // unchanged; a null is equal to nothing
        const QString name = f.name.toUpper();
        // Must stay ahead of the memo branch: a secret memo field then leaves only the fixed text,
        // and its contents never reach memos.
        if (t.secret.contains(f.name)) {
            changes += fmt::line(fmt::type_letter(f), name, QString::fromLatin1(fmt::secret_text),
                                 ev.kind == db::trigger_kind::remove ? QString() : QString::fromLatin1(fmt::secret_text));
            continue;
        }
        if (f.type == xbase::kind::memo) {
            const QString orig = before.is_text() ? before.text() : QString();
            // A null memo is stored as the null marker, which keeps it apart from an empty text.
            // On a delete the updated side stays empty.
            const QString upd = ev.kind == db::trigger_kind::remove ? QString()
                                : now.is_null()                     ? QString::fromLatin1(fmt::null_text)
                                                                    : now.text();
            memos.push_back({name.left(iDefFieldLength), {orig, upd}});
            // The line only says that the memo changed. The viewer fetches both texts from the
            // memo table by log number and field name.
            changes += fmt::line(u'M', name, QStringLiteral("Memo"), QStringLiteral("Memo"));
            continue;
        }
        const QString upd = ev.kind == db::trigger_kind::remove ? QString() : fmt::value_text(f, now, true);
        changes += fmt::line(fmt::type_letter(f), name, fmt::value_text(f, before, false), upd);
    }
    return changes;
}

// Returns false only for a key type the log cannot store. Skipped events return true, and so do
// rows whose append failed, because write_to_log handles that failure itself.
bool varnak::LogUpdates(const db::trigger_event& ev, const logged_table& t)
{
    if (!lLogUpdates)
        return true;
    const db::row_image* row = ev.new_row ? ev.new_row : ev.old_row;
    // Tables of the temp database are work tables and leave no trace in the log.
    if (!row || row->def().database() == u"temp")
        return true;
    // A delete is keyed by the old row, the only image that still describes the record.
    const auto key = fmt::key_to_char(t.key_of(ev.kind == db::trigger_kind::remove ? *ev.old_row : *row));
    if (!key) {
        tell(QStringLiteral("Varnak Transaction Logging Error\n\nVarnak does not support keys of type X\n"), asker::icon::stop);
        return false;
    }
    std::vector<std::pair<QString, std::pair<QString, QString>>> memos;
    const QString changes = process_lu_fields(ev, t, memos);
    if (changes.isEmpty())
        return true;  // nothing changed: no row, no number
    const QString kind = ev.kind == db::trigger_kind::insert ? QStringLiteral("I") : ev.kind == db::trigger_kind::remove ? QStringLiteral("D") : QStringLiteral("U");
    write_to_log(ev.s, kind, row->def().name(), t, key->type, key->text, changes, memos);
    return true;
}

// Appends one log row and then its memo rows, all under one number. Every append has its own
// savepoint, so a memo row that fails does not take the log row with it. An error while drawing
// the number is not caught here and reaches the caller.
void varnak::write_to_log(db::session& s, const QString& kind, const QString& table, const logged_table& t, const QString& key_type,
                          const QString& key, const QString& changes,
                          const std::vector<std::pair<QString, std::pair<QString, QString>>>& memos)
{
    // Drawn before any savepoint opens, so rolling back a failed append does not return the number
    // and the log may show a gap.
    const long long no = GenKey(s);
    // A table the schema does not know gets an empty database name and folder, and the row is
    // still written.
    const QString database = s.inst().tables().find(table) ? s.inst().tables().find(table)->database() : QString();
    const QString dbc_folder = database.isEmpty() ? QString() : QDir::toNativeSeparators(s.inst().folder(database));
    const auto append = [&](const QString& sql, const std::vector<xbase::value>& values, const char* what) {
        // One try in a savepoint of its own: a row that cannot be appended leaves the change
        // committed and a line in the error file.
        s.begin();
        try {
            // A one-time switch that makes the next append fail, so the error path can be
            // exercised. It clears itself before throwing.
            if (fail_next_append) {
                fail_next_append = false;
                throw db::error(db::errc::io, log_table(), QString::number(no), QStringLiteral("the log row could not be appended"));
            }
            s.execute(sql, values);
            s.commit();
        } catch (const db::error& e) {
            // Undoes only this append. The exception stops here, which keeps a logging failure
            // from cancelling the user's change.
            s.rollback();
            QFile f(error_file());
            if (f.open(QIODevice::Append)) {
                const QString l = xbase::ttoc(os::clock::now_value()) + QStringLiteral(" Attempt: 1 ") + QLatin1String(what)
                                  + QStringLiteral(" Error number: ") + QString::number(e.number()) + u' ' + table.toUpper() + u' '
                                  + key.trimmed() + u' ' + cut(dbc_folder, w_path) + QStringLiteral("\r\n");
                f.write(l.toUtf8());
            }
        }
    };
    // The drive columns stay empty and both path columns take the database folder, cut to 35
    // characters. The key is cut to iDefKeyLength, so keys that differ only beyond it look alike
    // in the log.
    append(QStringLiteral("INSERT INTO %1 (ilog_key, ctran_type, cdbc_drive, cdbc_path, cdbc_name, ctbl_drive, ctbl_path, ctbl_name, "
                          "ctag_name, ckey_type, crec_key, mactions, lmemos, cusermsg1, cusermsg2, cupd_who, tupd_when) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
               .arg(log_table()),
           {xbase::value::integer(no), xbase::value(kind), xbase::value(QString()), xbase::value(cut(dbc_folder, w_path)),
            xbase::value(cut(database.toUpper(), w_dbc)), xbase::value(QString()), xbase::value(cut(dbc_folder, w_path)),
            xbase::value(cut(table.toUpper(), w_tbl)), xbase::value(cut(t.tag.toUpper(), w_tag)), xbase::value(key_type),
            xbase::value(cut(key, iDefKeyLength)), xbase::value::memo(changes), xbase::value(!memos.empty()),
            xbase::value(cut(cUserMsg1, w_msg1)), xbase::value(cut(cUserMsg2, w_msg2)), xbase::value(cut(cUserID, w_user)),
            xbase::value(os::clock::now_value())},
           "Log");
    for (const auto& [field, texts] : memos)
        append(QStringLiteral("INSERT INTO %1 (ilog_key, cfield, morig, mupdated) VALUES (?, ?, ?, ?)").arg(memo_table()),
               {xbase::value::integer(no), xbase::value(field), xbase::value::memo(texts.first), xbase::value::memo(texts.second)}, "Memo");
}

// Does nothing when the other log's tables are missing. It calls write_to_log directly and so
// passes by the lLogUpdates test in LogUpdates.
void varnak::record_run(db::session& s, const QString& other_log, const QString& what, const QString& arguments)
{
    // The other log keeps who replayed, archived or trimmed this one, whatever the switches.
    if (!has_log_tables(s.inst().tables(), other_log))
        return;
    audit_tables none;
    varnak other(other_log.toUpper(), none);
    other.cUserID = framework::g().user.g_user.trimmed();
    other.cUserMsg2 = framework::g().inst.g_version.trimmed();
    logged_table t;
    t.table = other_log.toLower();
    // No trigger event supplies a transaction here, so one is opened: the number and the row are
    // committed together, and the key row stays locked until then.
    db::transaction_guard tx(s);
    // Separators inside the arguments are replaced, otherwise a statement containing one would be
    // read back as several parts of the line.
    const QString changes = fmt::line(u'C', QStringLiteral("PROCESS"), QString(), what)
                            + fmt::line(u'C', QStringLiteral("ARGUMENTS"), QString(), QString(arguments).replace(fmt::separator, fmt::sepex));
    // The table column names the log that was worked on, which is the opposite of the one written
    // to: a row in AUDIT_LOG speaks of NELV_LOG.
    const QString processed = other_log.toUpper() == u"AUDIT_LOG" ? QStringLiteral("NELV_LOG") : QStringLiteral("AUDIT_LOG");
    other.write_to_log(s, QStringLiteral("P"), processed, t, QStringLiteral("C"), what, changes, {});
    tx.commit();
}

}  // namespace admin
