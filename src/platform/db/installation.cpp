#include "platform/db/installation.h"
#include "platform/db/internal/numbering_catalogue.h"

#include <QDir>
#include <QFileInfo>

#include "platform/db/database_health.h"
#include "platform/db/error.h"
#include "platform/db/store_settings.h"
#include "platform/db/work_folder.h"
#include "platform/db/internal/pg_store.h"
#include "platform/db/internal/sqlite_store.h"

namespace db {

bool update_report::changed() const
{
    return !created_tables.isEmpty() || !added_fields.isEmpty() || !rebuilt_tags.isEmpty()
        || !dropped_tags.isEmpty() || !seeded_tables.isEmpty() || !scripts_run.isEmpty() || !rebuilt_totals.isEmpty();
}

installation::installation(QString root, std::shared_ptr<const schema> s, QString shared_folder, QString set)
    : root_(QDir(root).absolutePath()),
      shared_(shared_folder.isEmpty() ? QString() : QDir(shared_folder).absolutePath()),
      set_(std::move(set)),
      schema_(std::move(s))
{
    if (!schema_)
        throw error(errc::usage, {}, {}, QStringLiteral("installation without schema"));
}

std::shared_ptr<installation> installation::single_file(const QString& file, std::shared_ptr<const schema> s)
{
    auto i = std::make_shared<installation>(QFileInfo(file).absolutePath(), std::move(s));
    i->one_file_ = QFileInfo(file).absoluteFilePath();
    return i;
}

QString installation::folder(const QString& database) const
{
    if (!one_file_.isEmpty()) {
        if (!schema::databases().contains(database))
            throw error(errc::not_found, database, {}, QStringLiteral("no such database"));
        return root_;
    }
    if (database == u"hqfix")
        return root_ + u'/' + set_ + QStringLiteral("_FIX");
    if (database == u"hqvar")
        return root_ + u'/' + set_ + QStringLiteral("_VAR");
    if (database == u"hqshared")
        return shared_.isEmpty() ? root_ + u'/' + set_ + QStringLiteral("_SHARED") : shared_;
    throw error(errc::not_found, database, {}, QStringLiteral("no such database"));
}

QString installation::database_file(const QString& database) const
{
    if (!one_file_.isEmpty()) {
        folder(database);  // an unknown name is refused as for every installation
        return one_file_;
    }
    return folder(database) + u'/' + database + QStringLiteral(".db");
}

bool installation::exists(const QString& root)
{
    // On the server: its catalogue there.
    const store_settings ss = store_settings::read(root);
    if (ss.server)
        return pg_store(ss).has_table(QStringLiteral("hqfix"), QStringLiteral("_hq_tables"));
    return has_files(root);
}

bool installation::has_files(const QString& root)
{
    // Any of its files: an installation that lost one is damaged, not new.
    const QString r = QDir(root).absolutePath();
    return QFileInfo::exists(r + QStringLiteral("/DATA_VAR/hqvar.db")) || QFileInfo::exists(r + QStringLiteral("/DATA_FIX/hqfix.db"))
        || QFileInfo::exists(r + QStringLiteral("/DATA_SHARED/hqshared.db"));
}

bool installation::has_second_set(const QString& root)
{
    return QFileInfo::exists(QDir(root).absolutePath() + QStringLiteral("/BACK_VAR/hqvar.db"));
}

}  // namespace db

#include <exception>
#include <future>
#include <functional>

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QSet>
#include <QRegularExpression>

#include "platform/db/internal/connection.h"
#include "platform/db/internal/layout_revision.h"
#include "platform/db/internal/night_totals_sql.h"
#include "platform/db/internal/store.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/table_layout.h"

namespace db {

namespace {

Q_LOGGING_CATEGORY(lc_install, "hq.db")

using xbase::kind;

std::string q(const QString& s) { return connection::quote(s); }

QString read_text(connection& c, const std::string& sql, const QString& arg)
{
    statement st(c, sql);
    st.bind(1, arg.toUtf8());
    if (!st.step())
        return {};
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    return t ? QString::fromUtf8(t) : QString();
}

std::string fields_signature(const table_layout& L)
{
    std::string s;
    for (int i = 0; i < L.def().field_count(); ++i)
        s += L.field_signature(i) + "\n";
    return s;
}

std::string tags_signature(const table_layout& L)
{
    std::string s;
    for (size_t p = 0; p < L.plans().size(); ++p)
        s += L.plans()[p].tag().name.toStdString() + "\t" + L.sql(int(p)).signature + "\n";
    return s;
}

// The file's layout digest: a start on files whose tables a program of this build already
// brought up to this schema skips the table by table check.
//
// `_hq_state` row "layout" holds two digests. The first is of what this program would make of
// the database: the declared tables (every part of each declaration), the scripts' texts and
// layout_revision. The second is of the file as the update left it: its
// schema cookie (PRAGMA schema_version, which every change of a table, index or trigger moves,
// by any program) and the rows of the catalogues (_hq_tables, _hq_tags, _hq_scripts). Both
// equal: the files are as this program would leave them and the check would change nothing.
// Anything else (another program's update, a file written by hand or damaged, this program's
// schema changed) runs the whole check, which writes the row anew.
void add_part(QCryptographicHash& h, const QString& s)
{
    const QByteArray u = s.toUtf8();
    h.addData(u);
    h.addData(QByteArrayView("\x1f", 1));
}

QByteArray expected_layout(const schema& sc, const QString& dbname)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    add_part(h, QString::number(layout_revision));
    for (const table_def* t : sc.tables_of(dbname)) {
        add_part(h, QStringLiteral("table"));
        add_part(h, t->name());
        for (const field_def& f : t->fields())
            add_part(h, f.name + u' ' + QString::number(int(f.type)) + u' ' + QString::number(f.width) + u' ' +
                            QString::number(f.decimals) + (f.autoinc ? u'+' : u'-'));
        for (const tag_def& g : t->tags())
            add_part(h, g.name + u'=' + g.key + u'\x1e' + g.filter + u'\x1e' + (g.unique ? u'u' : u'-') + u'\x1e' +
                            g.cover.join(u','));
    }
    for (const schema::script* sc_ : sc.scripts_of(dbname)) {
        add_part(h, QStringLiteral("script"));
        add_part(h, sc_->name);
        add_part(h, sc_->text);
    }
    return h.result().toHex();
}

// The second digest, read from the file in the update's transaction.
QByteArray file_layout(connection& c)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    {
        statement st(c, "PRAGMA schema_version");
        h.addData(QByteArray::number(st.step() ? st.column_int(0) : -1));
    }
    QSet<QString> present;
    {
        statement st(c, "SELECT name FROM sqlite_master WHERE type = 'table' AND name IN ('_hq_tables', '_hq_tags', '_hq_scripts')");
        while (st.step())
            present.insert(QString::fromUtf8(st.column_text(0), st.column_bytes(0)));
    }
    for (const char* sql : {"SELECT name, fields, tags FROM _hq_tables ORDER BY name",
                            "SELECT tbl, name, key, filter FROM _hq_tags ORDER BY tbl, name",
                            "SELECT name, text FROM _hq_scripts ORDER BY name"}) {
        const QString table = QString::fromLatin1(strstr(sql, "FROM ") + 5).section(u' ', 0, 0);
        h.addData(QByteArrayView("\x1d", 1));
        if (!present.contains(table))
            continue;
        statement st(c, sql);
        while (st.step())
            for (int i = 0; i < st.column_count(); ++i) {
                h.addData(QByteArrayView(st.column_text(i) ? st.column_text(i) : "", st.column_bytes(i)));
                h.addData(QByteArrayView("\x1f", 1));
            }
    }
    return h.result().toHex();
}

// The per-night totals against the rows; `ran`: a script made them anew just now.
void check_night_totals(connection& c, const QString& dbname, update_report& report, bool ran)
{
    // Totals made anew by a script start from the rows; totals that differ from the rows
    // at a start (written past the triggers, or by a program without them) are made again.
    if (night_totals_sql::present(c, "main")) {
        const long long wrong = night_totals_sql::mismatches(c, "main");
        if (wrong != 0) {
            night_totals_sql::rebuild(c, "main");
            report.rebuilt_totals << dbname + QStringLiteral("._hq_nights");
            if (!ran)
                qCWarning(lc_install).noquote() << "the night totals of" << dbname << "differed from the reservation days on"
                                                << wrong << "house nights and were rebuilt";
        }
    }
}

QByteArray stored_layout(connection& c)
{
    if (read_text(c, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", QStringLiteral("_hq_state")).isEmpty())
        return {};
    return read_text(c, "SELECT value FROM _hq_state WHERE name = ?", QStringLiteral("layout")).toUtf8();
}

std::map<QString, std::string> parse_tags_signature(const QString& text)
{
    std::map<QString, std::string> out;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        int tab = line.indexOf(u'\t');
        if (tab > 0)
            out[line.left(tab)] = line.mid(tab + 1).toStdString();
    }
    return out;
}

std::map<QString, QString> parse_fields_signature(const QString& text)
{
    std::map<QString, QString> out;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        out[line.section(u' ', 0, 0)] = line;
    return out;
}

// Drops the indexes of a tag (its order and its unique form).
void drop_tag_indexes(const std::function<void(const std::string&)>& exec, const std::string& schema, const QString& table,
                      const QString& tag)
{
    const QString name = table + QStringLiteral("__") + tag;
    exec("DROP INDEX IF EXISTS " + schema + "." + q(name) + "; DROP INDEX IF EXISTS " + schema + "." + q(name + QStringLiteral("__u")));
}

// Makes the indexes of a tag anew; a unique tag over keys the stored rows repeat is refused.
void remake_tag_indexes(const std::function<void(const std::string&)>& exec, const table_layout& L, int p,
                        const std::string& schema, const std::string& on, store_dialect d)
{
    const QString& name = L.plans()[size_t(p)].tag().name;
    drop_tag_indexes(exec, schema, L.def().name(), name);
    if (const std::string ddl = L.index_ddl(p, schema, on, d); !ddl.empty())
        exec(ddl);
    if (const std::string ddl = L.unique_ddl(p, schema, on, d); !ddl.empty()) {
        try {
            exec(ddl);
        } catch (const error& e) {
            throw error(errc::unique, L.def().name(), {},
                        QStringLiteral("tag %1 is unique but stored rows repeat a key: %2").arg(name, e.cause()));
        }
    }
}

// A text column that becomes a column of whole numbers (a number, an integer or a logical):
// SQLite takes a new column in its place, filled with `value` of the old text, and the server
// changes the type in one statement `using` the old text.
void text_to_integers(const std::function<void(const std::string&)>& exec, const std::string& tbl,
                      const std::string& col, const std::string& value, const std::string& pg_using, store_dialect d)
{
    if (d == store_dialect::postgresql) {
        exec("ALTER TABLE " + tbl + " ALTER COLUMN " + col + " DROP DEFAULT");
        exec("ALTER TABLE " + tbl + " ALTER COLUMN " + col + " TYPE BIGINT USING " + pg_using);
        exec("ALTER TABLE " + tbl + " ALTER COLUMN " + col + " SET DEFAULT 0");
        return;
    }
    exec("ALTER TABLE " + tbl + " ADD COLUMN \"_hq_conv\" INTEGER NOT NULL DEFAULT 0");
    exec("UPDATE " + tbl + " SET \"_hq_conv\" = " + value);
    exec("ALTER TABLE " + tbl + " DROP COLUMN " + col);
    exec("ALTER TABLE " + tbl + " RENAME COLUMN \"_hq_conv\" TO " + col);
}

// A text column that becomes a number column: its values are read as VAL reads them (a leading
// number, else 0) at the new field's scale.
void text_to_number(const std::function<void(const std::string&)>& exec, const std::string& tbl,
                    const std::string& col, int scale, store_dialect d)
{
    long long pw = 1;
    for (int i = 0; i < scale; ++i)
        pw *= 10;
    const std::string p = std::to_string(pw);
    const std::string num = "substring(btrim(" + col + ") from '^[+-]?[0-9]*[.]?[0-9]+')";
    // SQLite reads decimals as binary doubles: the nudge keeps a written half ("2.005") rounding
    // away from zero as the decimal read does.
    const std::string real = "CAST(trim(" + col + ") AS REAL) * " + p;
    const std::string value = scale == 0 ? "CAST(trim(" + col + ") AS INTEGER)"
                                         : "CAST(round(" + real + " + CASE WHEN " + real
                                               + " < 0 THEN -1e-9 ELSE 1e-9 END) AS INTEGER)";
    text_to_integers(exec, tbl, col, value, "COALESCE(round(" + num + "::numeric * " + p + "), 0)::bigint", d);
}

// A text column that becomes a logical one (a flag kept as "Y"): a text that is blank, "N",
// "F", ".F." or "0" (any case) is false, any other true.
void text_to_logical(const std::function<void(const std::string&)>& exec, const std::string& tbl,
                     const std::string& col, store_dialect d)
{
    const std::string test = "CASE WHEN upper(trim(" + col + ")) IN ('', 'N', 'F', '.F.', '0') THEN 0 ELSE 1 END";
    text_to_integers(exec, tbl, col, test, "(" + test + ")::bigint", d);
}

// A text field declared a number or a logical now: the column is made anew (see
// text_to_integers).
bool becomes_integers(const field_def& f, const QString& old_sig)
{
    const QStringList p = old_sig.split(u' ');
    return p.size() >= 2 && p[1].startsWith(u'C')
           && (f.type == kind::number || f.type == kind::integer || f.type == kind::logical);
}

// Rewrites the stored form of a field whose width, decimals or kind changed.
void convert_field(const std::function<void(const std::string&)>& exec, const std::string& tbl, const table_def& def,
                   const field_def& f, const QString& old_sig, store_dialect d)
{
    QStringList p = old_sig.split(u' ');
    if (p.size() < 4)
        return;
    const QChar old_type = p[1].isEmpty() ? QChar() : p[1][0];
    const int old_width = p[2].toInt(), old_dec = p[3].toInt();
    const std::string col = q(f.name);
    auto scale_of = [](QChar t, int dec) { return t == u'Y' ? 4 : (t == u'N' ? dec : 0); };
    const bool old_text = old_type == u'C' || old_type == u'M';
    const bool old_num = old_type == u'N' || old_type == u'I' || old_type == u'Y';
    if (f.type == kind::text && old_text) {
        if (old_type == u'C' && old_width == f.width)
            return;
        exec("UPDATE " + tbl + " SET " + col + " = substr(" + col + " || '" + std::string(size_t(f.width), ' ')
                   + "', 1, " + std::to_string(f.width) + ")");
    } else if (f.type == kind::memo && old_text) {
        exec("UPDATE " + tbl + " SET " + col + " = rtrim(" + col + ")");
    } else if ((f.type == kind::number || f.type == kind::integer || f.type == kind::currency) && old_num) {
        int from = scale_of(old_type, old_dec);
        int to = f.type == kind::currency ? 4 : (f.type == kind::number ? f.decimals : 0);
        if (from == to)
            return;
        long long pw = 1;
        for (int i = 0; i < std::abs(to - from); ++i)
            pw *= 10;
        if (to > from) {
            exec("UPDATE " + tbl + " SET " + col + " = " + col + " * " + std::to_string(pw));
        } else {
            // Half away from zero, as the dialect rounds.
            std::string h = std::to_string(pw / 2), ps = std::to_string(pw);
            exec("UPDATE " + tbl + " SET " + col + " = CASE WHEN " + col + " >= 0 THEN (" + col + " + " + h + ") / " + ps
                       + " ELSE (" + col + " - " + h + ") / " + ps + " END");
        }
    } else if ((f.type == kind::number || f.type == kind::integer) && old_type == u'C') {
        text_to_number(exec, tbl, col, f.type == kind::number ? f.decimals : 0, d);
    } else if (f.type == kind::logical && old_type == u'C') {
        text_to_logical(exec, tbl, col, d);
    } else if (f.type == kind::date && old_type == u'T') {
        // a date-time's day (seconds since the start of Julian day 0); the empty one stays empty
        exec("UPDATE " + tbl + " SET " + col + " = " + col + " / 86400 WHERE " + col + " IS NOT NULL");
    } else if (f.type == kind::datetime && old_type == u'D') {
        exec("UPDATE " + tbl + " SET " + col + " = " + col + " * 86400 WHERE " + col + " IS NOT NULL");
    } else if (QChar(char(f.type)) != old_type) {
        throw error(errc::schema, def.name(), {},
                    QStringLiteral("field %1 changes its type from %2 to %3; no conversion is defined")
                        .arg(f.name, QString(old_type), QString(QChar(char(f.type)))));
    }
}

// The read of every row's fields and the write of its maintained columns, for `tbl`.
// Which maintained columns an update computes again: those it adds and those of the tags it
// rebuilds (the others are kept by every write). Empty: none.
std::vector<char> columns_to_compute(const table_layout& L, const QSet<QString>& have, const std::vector<int>& rebuild)
{
    std::vector<char> need(L.maintained_columns().size(), 0);
    bool any = false;
    for (size_t i = 0; i < need.size(); ++i) {
        const auto& m = L.maintained_columns()[i];
        need[i] = !have.contains(m.column) || std::find(rebuild.begin(), rebuild.end(), m.plan) != rebuild.end();
        any = any || need[i];
    }
    return any ? need : std::vector<char>{};
}

// The fields the expressions of those columns may read (table_layout's `reads`).
std::vector<int> fields_read(const table_layout& L, const std::vector<char>& need)
{
    std::vector<int> out;
    for (int f = 0; f < L.def().field_count(); ++f)
        for (size_t i = 0; i < need.size(); ++i)
            if (need[i] && L.maintained_columns()[i].reads[size_t(f)]) {
                out.push_back(f);
                break;
            }
    return out;
}

std::pair<std::string, std::string> maintained_statements(const table_layout& L, const std::string& tbl,
                                                          const std::vector<char>& need, const std::vector<int>& fields)
{
    std::string cols = "_recno";
    for (int f : fields)
        cols += ", " + q(L.def().field(f).name);
    std::string set;
    for (size_t i = 0; i < need.size(); ++i)
        if (need[i])
            set += (set.empty() ? "" : ", ") + q(L.maintained_columns()[i].column) + " = ?";
    return {"SELECT " + cols + " FROM " + tbl, "UPDATE " + tbl + " SET " + set + " WHERE _recno = ?"};
}

// The evaluator of the maintained columns as an SQL function of the fields read, so that
// one UPDATE over the table computes them row by row in the order the rows are stored:
// hq_maintained(column, field...) is maintained column `column` of the row those fields give.
struct maintained_function {
    const table_layout* L = nullptr;
    std::vector<int> fields;
    std::vector<xbase::value> row;
    std::exception_ptr failed;  // raised by the evaluator, given again after the statement

    static void call(sqlite3_context* ctx, int argc, sqlite3_value** argv)
    {
        auto* m = static_cast<maintained_function*>(sqlite3_user_data(ctx));
        try {
            const table_def& def = m->L->def();
            for (int k = 0; k + 1 < argc && size_t(k) < m->fields.size(); ++k) {
                const int i = m->fields[size_t(k)];
                const field_def& f = def.field(i);
                if (field_codec::is_text(f)) {
                    const char* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[k + 1]));
                    m->row[size_t(i)] = field_codec::decode_text(f, t ? t : "", sqlite3_value_bytes(argv[k + 1]), m->L->map());
                } else {
                    m->row[size_t(i)] = field_codec::decode_int(f, sqlite3_value_int64(argv[k + 1]));
                }
            }
            const sql_value v = m->L->maintained_value(size_t(sqlite3_value_int64(argv[0])), m->row);
            if (v.is_null)
                sqlite3_result_null(ctx);
            else if (v.is_text)
                sqlite3_result_text(ctx, v.t.constData(), int(v.t.size()), SQLITE_TRANSIENT);
            else
                sqlite3_result_int64(ctx, v.i);
        } catch (...) {
            if (!m->failed)
                m->failed = std::current_exception();
            sqlite3_result_error(ctx, "a maintained column could not be computed", -1);
        }
    }
};

// Computes the maintained columns `need` of every row again, in one statement.
void recompute_maintained(connection& c, const table_layout& L, const std::vector<char>& need)
{
    if (need.empty())
        return;
    const table_def& def = L.def();
    maintained_function fn;
    fn.L = &L;
    fn.fields = fields_read(L, need);
    fn.row = L.blank_row();
    std::string args;
    for (int f : fn.fields)
        args += ", " + q(def.field(f).name);
    std::string set;
    for (size_t i = 0; i < need.size(); ++i)
        if (need[i])
            set += (set.empty() ? "" : ", ") + q(L.maintained_columns()[i].column) + " = hq_maintained(" + std::to_string(i) + args + ")";
    c.check(sqlite3_create_function_v2(c.handle(), "hq_maintained", -1, SQLITE_UTF8, &fn, &maintained_function::call, nullptr,
                                       nullptr, nullptr),
            def.name());
    const auto unregister = [&] {
        sqlite3_create_function_v2(c.handle(), "hq_maintained", -1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    };
    try {
        c.exec("UPDATE " + q(def.name()) + " SET " + set, def.name());
    } catch (...) {
        unregister();
        if (fn.failed)
            std::rethrow_exception(fn.failed);
        throw;
    }
    unregister();
}

// One value appended to an array in the server's text form ({1,2}, {"a b",NULL}), of values of one kind.
void append_array_element(QByteArray& a, const sql_value& v)
{
    a += a.size() > 1 ? "," : "";
    if (v.is_null) {
        a += "NULL";
    } else if (!v.is_text) {
        a += QByteArray::number(v.i);
    } else {
        a += '"';
        for (char c : v.t) {
            if (c == '"' || c == '\\')
                a += '\\';
            a += c;
        }
        a += '"';
    }
}

// The same over a store: the columns computed in the program from one read of the fields.
// On the server they are written by one UPDATE a batch of rows, the rows' numbers and each
// column's values given as arrays joined by number; elsewhere one UPDATE a row.
void recompute_maintained(store& st, const std::string& tbl, const table_layout& L, const std::vector<char>& need)
{
    if (need.empty())
        return;
    const table_def& def = L.def();
    const std::vector<int> fields = fields_read(L, need);
    const auto [select, upd] = maintained_statements(L, tbl, need, fields);
    const bool server = st.dialect() == store_dialect::postgresql;
    std::string batch_upd;
    if (server) {
        std::string set, from = "unnest(?::bigint[]", names = "_r";
        for (size_t m = 0; m < need.size(); ++m)
            if (need[m]) {
                const std::string v = "_m" + std::to_string(m);
                set += (set.empty() ? "" : ", ") + q(L.maintained_columns()[m].column) + " = _v." + v;
                from += L.maintained_columns()[m].part < 0 ? ", ?::bigint[]" : ", ?::text[]";
                names += ", " + v;
            }
        batch_upd = "UPDATE " + tbl + " SET " + set + " FROM " + from + ") AS _v(" + names + ") WHERE " + tbl + "._recno = _v._r";
    }
    constexpr size_t batch = 5000;
    const store::result r = st.rows(select, {}, def.name());
    std::vector<xbase::value> row = L.blank_row();
    std::vector<sql_value> maint;
    std::vector<QByteArray> arrays;
    const auto flush = [&] {
        if (arrays.empty() || arrays[0].size() <= 1)
            return;
        std::vector<sql_value> p;
        for (QByteArray& a : arrays)
            p.push_back(sql_value::text(a + '}'));
        st.run(batch_upd, p, def.name());
        arrays.clear();
    };
    for (size_t n = 0; n < r.rows(); ++n) {
        for (size_t k = 0; k < fields.size(); ++k) {
            const int i = fields[k];
            const field_def& f = def.field(i);
            const sql_value& v = r.at(n, int(k) + 1);
            row[size_t(i)] = field_codec::is_text(f) ? field_codec::decode_text(f, v.t.constData(), int(v.t.size()), L.map())
                                                     : field_codec::decode_int(f, v.i);
        }
        maint.clear();
        maint.push_back(r.at(n, 0));
        for (size_t m = 0; m < need.size(); ++m)
            if (need[m])
                maint.push_back(L.maintained_value(m, row));
        if (!server) {
            std::rotate(maint.begin(), maint.begin() + 1, maint.end());  // the number last
            st.run(upd, maint, def.name());
            continue;
        }
        if (arrays.empty())
            arrays.assign(maint.size(), QByteArray("{"));
        for (size_t k = 0; k < maint.size(); ++k)
            append_array_element(arrays[k], maint[k]);
        if ((n + 1) % batch == 0)
            flush();
    }
    flush();
}

std::string upsert_sql(const std::string& table, const char* key, const std::vector<const char*>& values)
{
    std::string cols = key, marks = "?", set;
    for (const char* v : values) {
        cols += std::string(", ") + v;
        marks += ", ?";
        set += (set.empty() ? "" : ", ") + std::string(v) + " = excluded." + v;
    }
    return "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ") ON CONFLICT (" + key + ") DO UPDATE SET " + set;
}

sql_value text_value(const QString& s) { return sql_value::text(s.toUtf8()); }


// No index: a few rows, and a session's end would otherwise gather statistics for it.
const char* const added_tags_ddl =
    " (tbl TEXT NOT NULL, name TEXT NOT NULL, key TEXT NOT NULL, filter TEXT NOT NULL)";
const char* const added_tags_select = "SELECT name, key, filter FROM ";

tag_def added_tag(const QString& name, const QString& key, const QString& filter)
{
    tag_def t;
    t.name = name;
    t.key = key;
    t.filter = filter;
    return t;
}

std::vector<tag_def> read_added_tags(connection& c, const std::string& catalogue, const QString& table)
{
    std::vector<tag_def> out;
    statement st(c, std::string(added_tags_select) + catalogue + " WHERE tbl = ? ORDER BY name");
    st.bind(1, table.toUtf8());
    const auto text = [&](int i) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), i));
        return t ? QString::fromUtf8(t) : QString();
    };
    while (st.step())
        out.push_back(added_tag(text(0), text(1), text(2)));
    return out;
}

std::vector<tag_def> read_added_tags(store& st, const std::string& catalogue, const QString& table)
{
    std::vector<tag_def> out;
    const store::result r = st.rows(std::string(added_tags_select) + catalogue + " WHERE tbl = ? ORDER BY name",
                                    {sql_value::text(table.toUtf8())}, table);
    for (size_t n = 0; n < r.rows(); ++n)
        out.push_back(added_tag(QString::fromUtf8(r.at(n, 0).t), QString::fromUtf8(r.at(n, 1).t),
                                QString::fromUtf8(r.at(n, 2).t)));
    return out;
}

// The maintained columns of the tag `name` in `L` (dropped with the tag).
std::vector<QString> columns_of_tag(const table_layout& L, const QString& name)
{
    std::vector<QString> out;
    for (const auto& m : L.maintained_columns())
        if (L.plans()[size_t(m.plan)].tag().name == name)
            out.push_back(m.column);
    return out;
}

// A table an update works on: how it runs a statement on it, the schema its indexes live in,
// the table as the statements name it and as the report does.
struct updated_table {
    std::function<void(const std::string&)> exec;
    std::string schema;
    const std::string& tbl;
    const QString& prefix;
};

// The tags a table stored and its layout no longer has: their indexes dropped. When the
// update removes an installation's tag (`before`: the table with its added tags before the
// removal), the maintained columns of `removed` that the table has are dropped too.
void drop_gone_tags(const updated_table& t, const table_layout& L, const std::map<QString, std::string>& old_tags,
                    const QSet<QString>& have, const std::optional<table_def>& before, const QString& removed,
                    update_report& report)
{
    const QString& table = L.def().name();
    for (const auto& [name, sig] : old_tags)
        if (L.plan_index(name) < 0) {
            drop_tag_indexes(t.exec, t.schema, table, name);
            report.dropped_tags << t.prefix + u'.' + name;
        }
    if (before)
        for (const QString& col : columns_of_tag(table_layout(*before), removed))
            if (have.contains(col))
                t.exec("ALTER TABLE " + t.tbl + " DROP COLUMN " + q(col));
}

}  // namespace

// One change of the tags an installation adds: the tag written (or removed) in the
// transaction that builds (or drops) its index.
struct installation::tags_change {
    QString table, database;
    std::optional<tag_def> add;  // else `remove`
    QString remove;
    mutable std::vector<tag_def> before;  // the table's added tags before the change
};

table_def installation::with_added_tags(const table_def& def, const std::vector<tag_def>& added)
{
    table_def out = def;
    for (const tag_def& t : added)
        if (!def.tag(t.name))
            out.add_tag(t);
    return out;
}

// The server's schemas follow the same catalogue as the files (_hq_tables in each), so
// that a start on current tables writes nothing; DDL on the server is transactional, so
// the three schemas change in one transaction, all or nothing.
update_report installation::update_store(store& st) const { return update_store(st, nullptr); }

update_report installation::update_store(store& st, const tags_change* change) const
{
    update_report report;
    const store_dialect d = st.dialect();
    st.transaction([&] {
        for (const QString& dbname : schema::databases()) {
            st.open_database(dbname);
            const std::string schema_name = q(dbname);
            const std::string catalogue = st.qualified(dbname, QStringLiteral("_hq_tables"));
            st.exec("CREATE TABLE IF NOT EXISTS " + catalogue + " (name TEXT PRIMARY KEY, fields TEXT NOT NULL, tags TEXT NOT NULL)");
            // the pkey numbering's state (pkey_numbering.h): always there on the server, so
            // that a save never asks whether it is
            st.exec("CREATE TABLE IF NOT EXISTS " + st.qualified(dbname, QStringLiteral("_hq_numbering")) + numbering_catalogue_ddl());
            // the installation's own tags: made with the first one
            const std::string added_catalogue = st.qualified(dbname, QStringLiteral("_hq_tags"));
            if (change && change->database == dbname)
                st.exec("CREATE TABLE IF NOT EXISTS " + added_catalogue + added_tags_ddl);
            const bool has_added = st.has_table(dbname, QStringLiteral("_hq_tags"));
            if (change && change->database == dbname) {
                change->before = read_added_tags(st, added_catalogue, change->table);
                st.run("DELETE FROM " + added_catalogue + " WHERE tbl = ? AND name = ?",
                       {text_value(change->table), text_value(change->add ? change->add->name : change->remove)}, change->table);
                if (change->add)
                    st.run("INSERT INTO " + added_catalogue + " (tbl, name, key, filter) VALUES (?, ?, ?, ?)",
                           {text_value(change->table), text_value(change->add->name), text_value(change->add->key),
                            text_value(change->add->filter)},
                           change->table);
            }
            for (const table_def* decl : schema_->tables_of(dbname)) {
                if (change && decl->name() != change->table)
                    continue;
                const table_def full =
                    has_added ? with_added_tags(*decl, read_added_tags(st, added_catalogue, decl->name())) : *decl;
                const table_def* def = &full;
                table_layout L(*def);
                const std::string tbl = st.qualified(dbname, def->name());
                const QString prefix = dbname + u'.' + def->name();
                const bool exists = st.has_table(dbname, def->name());
                QString stored_fields, stored_tags;
                if (!exists) {
                    st.create_table(dbname, L);
                    report.created_tables << prefix;
                } else {
                    QSet<QString> have;
                    const store::result cols = st.rows(
                        "SELECT column_name FROM information_schema.columns WHERE table_schema = ? AND table_name = ?",
                        {text_value(dbname), text_value(def->name())}, def->name());
                    for (size_t n = 0; n < cols.rows(); ++n)
                        have.insert(QString::fromUtf8(cols.at(n, 0).t));
                    const store::result sig = st.rows("SELECT fields, tags FROM " + catalogue + " WHERE name = ?",
                                                      {text_value(def->name())}, def->name());
                    if (sig.rows() > 0) {
                        stored_fields = QString::fromUtf8(sig.at(0, 0).t);
                        stored_tags = QString::fromUtf8(sig.at(0, 1).t);
                    }
                    const auto old_fields = parse_fields_signature(stored_fields);
                    const auto old_tags = parse_tags_signature(stored_tags);
                    auto exec = [&](const std::string& sql) { st.exec(sql, def->name()); };
                    bool converted = false;
                    for (int i = 0; i < def->field_count(); ++i) {
                        const field_def& f = def->field(i);
                        if (!have.contains(f.name)) {
                            exec("ALTER TABLE " + tbl + " ADD COLUMN " + L.column_ddl(i, d));
                            report.added_fields << prefix + u'.' + f.name;
                        } else if (auto it = old_fields.find(f.name);
                                   it != old_fields.end() && it->second.toStdString() != L.field_signature(i)) {
                            convert_field(exec, tbl, *def, f, it->second, d);
                            converted = true;
                        }
                    }
                    bool recompute = false;
                    for (const auto& m : L.maintained_columns())
                        if (!have.contains(m.column)) {
                            exec("ALTER TABLE " + tbl + " ADD COLUMN " + L.maintained_ddl(m, d));
                            recompute = true;
                        }
                    std::vector<int> rebuild;
                    for (int p = 0; p < int(L.plans().size()); ++p) {
                        auto it = old_tags.find(L.plans()[size_t(p)].tag().name);
                        if (it == old_tags.end() || it->second != L.sql(p).signature) {
                            rebuild.push_back(p);
                            recompute = recompute || L.plans()[size_t(p)].has_computed() || L.plans()[size_t(p)].has_filter();
                        }
                    }
                    drop_gone_tags({exec, schema_name, tbl, prefix}, L, old_tags, have,
                                   change && !change->add ? std::optional(with_added_tags(*decl, change->before)) : std::nullopt,
                                   change ? change->remove : QString(), report);
                    if (recompute)
                        recompute_maintained(st, tbl, L, converted ? std::vector<char>(L.maintained_columns().size(), 1)
                                                                   : columns_to_compute(L, have, rebuild));
                    // SQLite names the schema on the index and the bare table after ON.
                    const std::string on = d == store_dialect::sqlite ? q(def->name()) : tbl;
                    for (int p : rebuild) {
                        remake_tag_indexes(exec, L, p, schema_name, on, d);
                        const QString& name = L.plans()[size_t(p)].tag().name;
                        report.rebuilt_tags << prefix + u'.' + name;
                    }
                }
                const QByteArray fields = QByteArray::fromStdString(fields_signature(L));
                const QByteArray tags = QByteArray::fromStdString(tags_signature(L));
                if (!exists || stored_fields.toUtf8() != fields || stored_tags.toUtf8() != tags)
                    st.run(upsert_sql(catalogue, "name", {"fields", "tags"}),
                           {text_value(def->name()), sql_value::text(fields), sql_value::text(tags)}, def->name());
            }
            if (change)
                continue;  // one table's tags: nothing else changes
            const std::vector<const schema::script*> scripts = schema_->scripts_of(dbname, d == store_dialect::postgresql);
            if (scripts.empty())
                continue;
            const std::string ran_table = st.qualified(dbname, QStringLiteral("_hq_scripts"));
            st.exec("CREATE TABLE IF NOT EXISTS " + ran_table + " (name TEXT PRIMARY KEY, text TEXT NOT NULL)");
            for (const schema::script* sc : scripts) {
                const QByteArray text = sc->text.toUtf8();
                const store::result was = st.rows("SELECT text FROM " + ran_table + " WHERE name = ?", {text_value(sc->name)});
                if (was.rows() > 0 && was.at(0, 0).t == text)
                    continue;
                st.exec(text.toStdString(), sc->name);
                st.run(upsert_sql(ran_table, "name", {"text"}), {text_value(sc->name), sql_value::text(text)});
                report.scripts_run << dbname + u'.' + sc->name;
            }
            if (night_totals_sql::present(st, dbname) && night_totals_sql::mismatches(st, dbname) != 0) {
                night_totals_sql::rebuild(st, dbname);
                report.rebuilt_totals << dbname + QStringLiteral("._hq_nights");
            }
        }
    });
    return report;
}

update_report installation::create_or_update()
{
    // An installation on the database server: its schemas there, in one server transaction.
    const store_settings ss = store_settings::read(root_);
    if (ss.server) {
        pg_store st(ss);
        return update_store(st);
    }
    // Only a new installation (none of its files there) is made from the schema. A file of
    // an existing one that is gone, empty, unreadable or without its tables is damaged:
    // making it again would hide the loss of its rows.
    // The files are checked at once, each on a connection of its own opened on a thread of its
    // own (the first statement parses the file's whole schema), and the update reads each file
    // on through that connection, on this thread: the schema parsed once at every start, not
    // twice, and the three files' parses side by side.
    const QStringList& databases = schema::databases();
    std::vector<std::unique_ptr<connection>> opened(size_t(databases.size()));
    std::vector<health_report> health;
    work_folder::play_back_journals(*this);
    bool fresh = true;
    {
        std::vector<std::future<health_report>> checks;
        for (qsizetype i = 0; i < databases.size(); ++i)
            checks.push_back(std::async(std::launch::async, [&opened, i, file = database_file(databases[i])] {
                return database_health::inspect(file, &opened[size_t(i)]);
            }));
        // a check that throws (a busy file) throws here; the others end as `checks` goes
        for (std::future<health_report>& c : checks) {
            health.push_back(c.get());
            fresh = fresh && health.back().state == file_state::missing;
        }
    }
    if (!fresh)
        for (const health_report& h : health)
            if (!h.sound())
                database_health::refuse(h);
    work_folder::remove_stale(*this);
    update_report report;
    for (qsizetype i = 0; i < databases.size(); ++i)
        update_file(databases[i], database_file(databases[i]), report, nullptr, std::move(opened[size_t(i)]));
    return report;
}

void installation::update_file(const QString& dbname, const QString& file, update_report& report) const
{
    update_file(dbname, file, report, nullptr);
}

void installation::update_file(const QString& dbname, const QString& file, update_report& report,
                               const tags_change* change, std::unique_ptr<connection> opened) const
{
    {
        if (!opened && !QDir().mkpath(QFileInfo(file).absolutePath()))
            throw error(errc::io, dbname, {}, QStringLiteral("cannot create the folder %1").arg(QFileInfo(file).absolutePath()));
        const std::unique_ptr<connection> own = opened ? std::move(opened) : std::make_unique<connection>(file);
        connection& c = *own;
        // A large cache: an update that rewrites a table's rows (a tag's columns computed
        // over every row) keeps the changed pages in memory until the commit, where a small
        // one spills them to the file (a sync of the journal first) and reads them again.
        c.exec("PRAGMA journal_mode = DELETE; PRAGMA cache_size = -262144");
        c.immediate_transaction([&] {
            c.exec("CREATE TABLE IF NOT EXISTS _hq_tables (name TEXT PRIMARY KEY, fields TEXT NOT NULL, tags TEXT NOT NULL)");
            // the installation's own tags: made with the first one
            if (change)
                c.exec(std::string("CREATE TABLE IF NOT EXISTS _hq_tags") + added_tags_ddl);
            const bool has_added =
                !read_text(c, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", QStringLiteral("_hq_tags")).isEmpty();
            if (change) {
                change->before = read_added_tags(c, "_hq_tags", change->table);
                statement del(c, "DELETE FROM _hq_tags WHERE tbl = ? AND name = ?");
                del.bind(1, change->table.toUtf8());
                del.bind(2, (change->add ? change->add->name : change->remove).toUtf8());
                del.run();
                if (change->add) {
                    statement ins(c, "INSERT INTO _hq_tags (tbl, name, key, filter) VALUES (?, ?, ?, ?)");
                    ins.bind(1, change->table.toUtf8());
                    ins.bind(2, change->add->name.toUtf8());
                    ins.bind(3, change->add->key.toUtf8());
                    ins.bind(4, change->add->filter.toUtf8());
                    ins.run();
                }
            }
            // a file this build left as it is: nothing of its tables and scripts to change
            const QByteArray expected = change ? QByteArray() : expected_layout(*schema_, dbname);
            const QByteArray stored = change ? QByteArray() : stored_layout(c);
            if (!stored.isEmpty() && stored == expected + ' ' + file_layout(c)) {
                check_night_totals(c, dbname, report, false);
                return;
            }
            for (const table_def* decl : schema_->tables_of(dbname)) {
                if (change && decl->name() != change->table)
                    continue;
                const table_def full = has_added ? with_added_tags(*decl, read_added_tags(c, "_hq_tags", decl->name())) : *decl;
                const table_def* def = &full;
                table_layout L(*def);
                const std::string tbl = q(def->name());
                const QString prefix = dbname + u'.' + def->name();
                bool exists = !read_text(c, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", def->name()).isEmpty();
                QString stored_fields, stored_tags;
                if (!exists) {
                    c.exec(L.create_table("main." + tbl), def->name());
                    for (int p = 0; p < int(L.plans().size()); ++p) {
                        std::string ddl = L.index_ddl(p, "main", tbl);
                        if (!ddl.empty())
                            c.exec(ddl, def->name());
                        ddl = L.unique_ddl(p, "main", tbl);
                        if (!ddl.empty())
                            c.exec(ddl, def->name());
                    }
                    report.created_tables << prefix;
                } else {
                    // Columns as they are.
                    QSet<QString> have;
                    {
                        statement st(c, "SELECT name FROM pragma_table_info(?)");
                        st.bind(1, def->name().toUtf8());
                        while (st.step())
                            have.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0))));
                    }
                    stored_fields = read_text(c, "SELECT fields FROM _hq_tables WHERE name = ?", def->name());
                    stored_tags = read_text(c, "SELECT tags FROM _hq_tables WHERE name = ?", def->name());
                    auto old_fields = parse_fields_signature(stored_fields);
                    auto old_tags = parse_tags_signature(stored_tags);
                    bool remake_all = false;
                    bool converted = false;
                    for (int i = 0; i < def->field_count(); ++i) {
                        const field_def& f = def->field(i);
                        if (!have.contains(f.name)) {
                            c.exec("ALTER TABLE " + tbl + " ADD COLUMN " + L.column_ddl(i), def->name());
                            report.added_fields << prefix + u'.' + f.name;
                        } else {
                            auto it = old_fields.find(f.name);
                            if (it != old_fields.end() && it->second.toStdString() != L.field_signature(i)) {
                                auto run = [&](const std::string& sql) { c.exec(sql, def->name()); };
                                // SQLite drops no column an index covers: the tags' indexes go
                                // first and are made again below.
                                if (becomes_integers(f, it->second)) {
                                    for (const auto& [name, sig] : old_tags)
                                        drop_tag_indexes(run, "main", def->name(), name);
                                    remake_all = true;
                                }
                                convert_field(run, tbl, *def, f, it->second, store_dialect::sqlite);
                                converted = true;
                            }
                        }
                    }
                    bool recompute = false;
                    for (const auto& m : L.maintained_columns())
                        if (!have.contains(m.column)) {
                            c.exec("ALTER TABLE " + tbl + " ADD COLUMN " + L.maintained_ddl(m), def->name());
                            recompute = true;
                        }
                    // Indexes: rebuilt when their tag changed, dropped when the tag is gone.
                    std::vector<int> rebuild;
                    for (int p = 0; p < int(L.plans().size()); ++p) {
                        const QString name = L.plans()[size_t(p)].tag().name;
                        auto it = old_tags.find(name);
                        if (remake_all || it == old_tags.end() || it->second != L.sql(p).signature) {
                            rebuild.push_back(p);
                            if (L.plans()[size_t(p)].has_computed() || L.plans()[size_t(p)].has_filter())
                                recompute = true;
                        }
                    }
                    auto exec = [&](const std::string& sql) { c.exec(sql, def->name()); };
                    drop_gone_tags({exec, "main", tbl, prefix}, L, old_tags, have,
                                   change && !change->add ? std::optional(with_added_tags(*decl, change->before)) : std::nullopt,
                                   change ? change->remove : QString(), report);
                    if (recompute)
                        recompute_maintained(c, L, converted ? std::vector<char>(L.maintained_columns().size(), 1)
                                                             : columns_to_compute(L, have, rebuild));
                    for (int p : rebuild) {
                        remake_tag_indexes(exec, L, p, "main", tbl, store_dialect::sqlite);
                        const QString& name = L.plans()[size_t(p)].tag().name;
                        report.rebuilt_tags << prefix + u'.' + name;
                    }
                }
                // an unchanged table writes nothing, so that a start on current files commits
                // no change (every program start runs this)
                const QByteArray fields = QByteArray::fromStdString(fields_signature(L));
                const QByteArray tags = QByteArray::fromStdString(tags_signature(L));
                if (!exists || stored_fields.toUtf8() != fields || stored_tags.toUtf8() != tags) {
                    statement st(c, "INSERT OR REPLACE INTO _hq_tables (name, fields, tags) VALUES (?, ?, ?)");
                    st.bind(1, def->name().toUtf8());
                    st.bind(2, fields);
                    st.bind(3, tags);
                    st.run();
                }
            }
            if (change)
                return;  // the file's digest no longer matches: the next start checks it whole
            run_scripts(c, dbname, report);
            c.exec("CREATE TABLE IF NOT EXISTS _hq_state (name TEXT PRIMARY KEY, value TEXT NOT NULL)");
            const QByteArray now = expected + ' ' + file_layout(c);
            if (now != stored) {
                statement st(c, "INSERT OR REPLACE INTO _hq_state (name, value) VALUES ('layout', ?)");
                st.bind(1, now);
                st.run();
            }
        });
    }
}

void installation::run_scripts(connection& c, const QString& dbname, update_report& report) const
{
    const std::vector<const schema::script*> scripts = schema_->scripts_of(dbname);
    if (scripts.empty())
        return;
    // As with the tables, a script that ran before in the same text writes nothing.
    c.exec("CREATE TABLE IF NOT EXISTS _hq_scripts (name TEXT PRIMARY KEY, text TEXT NOT NULL)");
    bool ran = false;
    for (const schema::script* sc : scripts) {
        const QByteArray text = sc->text.toUtf8();
        if (read_text(c, "SELECT text FROM _hq_scripts WHERE name = ?", sc->name).toUtf8() == text)
            continue;
        c.exec(text.toStdString(), sc->name);
        statement st(c, "INSERT OR REPLACE INTO _hq_scripts (name, text) VALUES (?, ?)");
        st.bind(1, sc->name.toUtf8());
        st.bind(2, text);
        st.run();
        report.scripts_run << dbname + u'.' + sc->name;
        ran = true;
    }
    check_night_totals(c, dbname, report, ran);
}


namespace {
QString unescape(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        if (c == u'\\' && i + 1 < s.size()) {
            QChar n = s[++i];
            if (n == u't')
                out += u'\t';
            else if (n == u'n')
                out += u'\n';
            else if (n == u'\\')
                out += u'\\';
            else
                out += c, out += n;
        } else {
            out += c;
        }
    }
    return out;
}

xbase::value seed_value(const field_def& f, const QString& text, const QString& where, int shift_days)
{
    auto bad = [&] {
        return error(errc::value, where, {}, QStringLiteral("field %1: \"%2\" is not a value of type %3")
                                                 .arg(f.name, text, QString(QChar(char(f.type)))));
    };
    switch (f.type) {
    case kind::text: return f.conform(xbase::value(text));
    case kind::memo: return xbase::value::memo(text);
    case kind::number:
    case kind::integer:
    case kind::currency: {
        if (text.trimmed().isEmpty())
            return f.blank();
        auto d = xbase::decimal::parse(text);
        if (!d)
            throw bad();
        return f.conform(xbase::value(*d));
    }
    case kind::logical: {
        QString t = text.trimmed().toUpper();
        if (t == u"T" || t == u".T." || t == u"Y")
            return xbase::value(true);
        if (t.isEmpty() || t == u"F" || t == u".F." || t == u"N")
            return xbase::value(false);
        throw bad();
    }
    case kind::date: {
        if (text.trimmed().isEmpty())
            return f.blank();
        xbase::date d = xbase::date::from_dtos(text.trimmed());
        if (d.empty())
            throw bad();
        // an open upper bound (the year 9999) is no day of the demo's calendar: it stays
        return xbase::value(d.year() >= 9999 ? d : d.add_days(shift_days));
    }
    case kind::datetime: {
        QString t = text.trimmed();
        if (t.isEmpty())
            return f.blank();
        static const QRegularExpression re(QStringLiteral("^(\\d{8})(\\d{2})(\\d{2})(\\d{2})$"));
        auto m = re.match(t);
        xbase::date d = xbase::date::from_dtos(m.hasMatch() ? m.captured(1) : t);
        if (d.empty())
            throw bad();
        if (d.year() < 9999)
            d = d.add_days(shift_days);
        if (!m.hasMatch())
            return xbase::value(xbase::datetime::from_parts(d));
        return xbase::value(xbase::datetime::from_parts(d, m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()));
    }
    case kind::object:
    case kind::null: break;
    }
    throw bad();
}
}  // namespace

long long installation::seed(const QString& table, const QString& tsv_file, bool append, int shift_days)
{
    const table_def& def = schema_->at(table);
    QFile file(tsv_file);
    if (!file.open(QIODevice::ReadOnly))
        throw error(errc::io, table, {}, QStringLiteral("cannot read %1").arg(tsv_file));
    QString text = QString::fromUtf8(file.readAll());
    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return 0;
    const QStringList names = lines[0].split(u'\t');
    std::vector<int> fields;
    for (const QString& n : names) {
        int i = def.field_index(n.trimmed());
        if (i < 0)
            throw error(errc::schema, table, {}, QStringLiteral("%1: no field %2").arg(tsv_file, n));
        fields.push_back(i);
    }
    table_layout L(def);
    // The rows go where the installation keeps its data: its file or the server's schema.
    const store_settings ss = store_settings::read(root_);
    std::unique_ptr<store> c;
    std::string tbl;
    if (ss.server) {
        c = std::make_unique<pg_store>(ss);
        tbl = c->qualified(def.database(), def.name());
    } else {
        c = std::make_unique<sqlite_store>(*this, database_file(def.database()));
        tbl = "main." + q(def.name());
    }
    long long written = 0;
    c->transaction([&] {
        statement cnt(*c, "SELECT count(*), coalesce(max(_recno), 0) FROM " + tbl, table);
        cnt.step();
        const long long have = cnt.column_int(0);
        long long recno = cnt.column_int(1);
        cnt.reset();
        if (have == 0 || append) {
            statement ins(*c, L.insert_sql(tbl), table);
            std::vector<sql_value> maint;
            for (int ln = 1; ln < lines.size(); ++ln) {
                const QStringList vals = lines[ln].split(u'\t');
                const QString where = QStringLiteral("%1 line %2").arg(QFileInfo(tsv_file).fileName()).arg(ln + 1);
                if (vals.size() != names.size())
                    throw error(errc::value, where, {}, QStringLiteral("%1 values for %2 fields").arg(vals.size()).arg(names.size()));
                std::vector<xbase::value> row;
                for (const field_def& f : def.fields())
                    row.push_back(f.blank());
                for (size_t i = 0; i < fields.size(); ++i)
                    row[size_t(fields[i])] = seed_value(def.field(fields[i]), unescape(vals[int(i)]), where, shift_days);
                ++recno;
                for (int i = 0; i < def.field_count(); ++i)
                    if (def.field(i).autoinc)
                        row[size_t(i)] = xbase::value::integer(recno);
                L.compute_maintained(row, maint);
                int idx = 1;
                ins.bind(idx++, recno);
                ins.bind(idx++, 0);
                ins.bind(idx++, 1);
                for (int i = 0; i < def.field_count(); ++i)
                    ins.bind(idx++, field_codec::encode(def.field(i), row[size_t(i)], L.map()));
                for (const sql_value& m : maint)
                    ins.bind(idx++, m);
                ins.run();
                ins.reset();
                ++written;
            }
        }
    });
    return written;
}

}  // namespace db

namespace db {

std::vector<tag_def> installation::added_tags(const QString& table) const
{
    const table_def& def = schema_->at(table);
    const store_settings ss = store_settings::read(root_);
    if (ss.server) {
        pg_store st(ss);
        st.open_database(def.database());
        if (!st.has_table(def.database(), QStringLiteral("_hq_tags")))
            return {};
        return read_added_tags(st, st.qualified(def.database(), QStringLiteral("_hq_tags")), def.name());
    }
    const QString file = one_file_.isEmpty() ? database_file(def.database()) : one_file_;
    if (!QFileInfo::exists(file))
        return {};
    connection c(file);
    if (read_text(c, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", QStringLiteral("_hq_tags")).isEmpty())
        return {};
    return read_added_tags(c, "_hq_tags", def.name());
}

void installation::add_tag(const QString& table, const tag_def& t) const
{
    const table_def& def = schema_->at(table);
    tag_def tag = t;
    tag.name = t.name.trimmed().toLower();
    tag.unique = false;
    tag.cover.clear();
    static const QRegularExpression name_form(QStringLiteral("^[a-z][a-z0-9_]{0,30}$"));
    if (!name_form.match(tag.name).hasMatch())
        throw error(errc::schema, def.name(), tag.name, QStringLiteral("a tag's name is a letter and up to 30 letters, digits or _"));
    if (def.tag(tag.name))
        throw error(errc::schema, def.name(), tag.name, QStringLiteral("the table declares a tag of this name"));
    // The key and filter must make a layout (the evaluator reads them) before anything is written.
    table_def probe = def;
    probe.add_tag(tag);
    table_layout check(probe);
    change_tags(tags_change{def.name(), def.database(), tag, {}, {}});
}

bool installation::remove_tag(const QString& table, const QString& name) const
{
    const table_def& def = schema_->at(table);
    const QString n = name.trimmed().toLower();
    const std::vector<tag_def> have = added_tags(table);
    if (std::none_of(have.begin(), have.end(), [&](const tag_def& t) { return t.name == n; }))
        return false;
    change_tags(tags_change{def.name(), def.database(), std::nullopt, n, {}});
    return true;
}

void installation::change_tags(const tags_change& change) const
{
    const store_settings ss = store_settings::read(root_);
    if (ss.server) {
        pg_store st(ss);
        // the build waits for the table as a save does, and is refused after a while rather
        // than waiting on a transaction that is itself waiting for it
        st.exec("SET lock_timeout = '10s'");
        update_store(st, &change);
        return;
    }
    update_report report;
    update_file(change.database, one_file_.isEmpty() ? database_file(change.database) : one_file_, report, &change);
}

}  // namespace db

namespace db {

namespace {

bool same_tags(const std::vector<tag_def>& a, const std::vector<tag_def>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const tag_def& x, const tag_def& y) {
        return x.name == y.name && x.key == y.key && x.filter == y.filter;
    });
}

const tag_def* tag_named(const std::vector<tag_def>& tags, const QString& name)
{
    for (const tag_def& t : tags)
        if (t.name == name)
            return &t;
    return nullptr;
}

QSet<QString> stored_columns(store& st, const QString& database, const QString& table)
{
    const store::result r =
        st.dialect() == store_dialect::postgresql
            ? st.rows("SELECT column_name FROM information_schema.columns WHERE table_schema = ? AND table_name = ?",
                      {text_value(database), text_value(table)}, table)
            : st.rows("SELECT name FROM pragma_table_info(?, ?)", {text_value(table), text_value(database)}, table);
    QSet<QString> out;
    for (size_t n = 0; n < r.rows(); ++n)
        out.insert(QString::fromUtf8(r.at(n, 0).t));
    return out;
}

}  // namespace

installation::added_tag_map installation::added_tags_of(store& st, const QString& database)
{
    added_tag_map out;
    if (!st.has_table(database, QStringLiteral("_hq_tags")))
        return out;
    const store::result r =
        st.rows("SELECT tbl, name, key, filter FROM " + st.qualified(database, QStringLiteral("_hq_tags")) + " ORDER BY tbl, name",
                {}, QStringLiteral("_hq_tags"));
    for (size_t n = 0; n < r.rows(); ++n)
        out[QString::fromUtf8(r.at(n, 0).t)].push_back(
            added_tag(QString::fromUtf8(r.at(n, 1).t), QString::fromUtf8(r.at(n, 2).t), QString::fromUtf8(r.at(n, 3).t)));
    return out;
}

void installation::put_added_tags(store& st, const schema& tables, const QString& database, const added_tag_map& tags)
{
    const added_tag_map before = added_tags_of(st, database);
    if (before.empty() && tags.empty())
        return;
    const store_dialect d = st.dialect();
    const std::string catalogue = st.qualified(database, QStringLiteral("_hq_tags"));
    st.exec("CREATE TABLE IF NOT EXISTS " + catalogue + added_tags_ddl, QStringLiteral("_hq_tags"));
    st.exec("DELETE FROM " + catalogue, QStringLiteral("_hq_tags"));
    for (const auto& [table, list] : tags) {
        const table_def* decl = tables.find(table);
        if (!decl || decl->database() != database)
            continue;  // a table this program does not declare: no tag of it is kept
        for (const tag_def& t : list)
            st.run("INSERT INTO " + catalogue + " (tbl, name, key, filter) VALUES (?, ?, ?, ?)",
                   {text_value(table), text_value(t.name), text_value(t.key), text_value(t.filter)}, table);
    }
    const bool has_catalogue = st.has_table(database, QStringLiteral("_hq_tables"));
    const std::string schema_name = q(database);
    static const std::vector<tag_def> none;
    for (const table_def* decl : tables.tables_of(database)) {
        const auto was_it = before.find(decl->name()), now_it = tags.find(decl->name());
        const std::vector<tag_def>& was = was_it == before.end() ? none : was_it->second;
        const std::vector<tag_def>& now = now_it == tags.end() ? none : now_it->second;
        if (same_tags(was, now) || !st.has_table(database, decl->name()))
            continue;  // a table made later is made with its tags
        const table_layout old_layout(with_added_tags(*decl, was)), L(with_added_tags(*decl, now));
        const std::string tbl = st.qualified(database, decl->name());
        auto exec = [&](const std::string& sql) { st.exec(sql, decl->name()); };
        const QSet<QString> have = stored_columns(st, database, decl->name());
        // The tags that go or change lose their indexes first (SQLite drops no column an
        // index reads), then the columns no tag of the new set keeps.
        for (const tag_def& t : was)
            if (const tag_def* n = tag_named(now, t.name); !n || n->key != t.key || n->filter != t.filter)
                drop_tag_indexes(exec, schema_name, decl->name(), t.name);
        QSet<QString> kept;
        for (const auto& m : L.maintained_columns())
            kept.insert(m.column);
        for (const auto& m : old_layout.maintained_columns())
            if (!kept.contains(m.column) && have.contains(m.column))
                exec("ALTER TABLE " + tbl + " DROP COLUMN " + q(m.column));
        for (const auto& m : L.maintained_columns())
            if (!have.contains(m.column))
                exec("ALTER TABLE " + tbl + " ADD COLUMN " + L.maintained_ddl(m, d));
        const std::string on = d == store_dialect::sqlite ? q(decl->name()) : tbl;
        for (const tag_def& t : now)
            if (const tag_def* o = tag_named(was, t.name); !o || o->key != t.key || o->filter != t.filter)
                remake_tag_indexes(exec, L, L.plan_index(t.name), schema_name, on, d);
        if (has_catalogue) {
            const std::string names = st.qualified(database, QStringLiteral("_hq_tables"));
            const sql_value sig = sql_value::text(QByteArray::fromStdString(tags_signature(L)));
            if (st.run("UPDATE " + names + " SET tags = ? WHERE name = ?", {sig, text_value(decl->name())}, decl->name()) == 0)
                st.run("INSERT INTO " + names + " (name, fields, tags) VALUES (?, ?, ?)",
                       {text_value(decl->name()), sql_value::text(QByteArray::fromStdString(fields_signature(L))), sig},
                       decl->name());
        }
    }
}

}  // namespace db
