// Reading the log: the viewer's searches, the memo rows, the field history.
#include <QHash>
#include <QSet>

#include <algorithm>

#include "engines/admin/audit_format.h"
#include "engines/admin/varnak.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

namespace engines::admin {

namespace {

// The order here is a contract: row_of reads the cells by position, 0 for ilog_key up to 16 for
// tupd_when, and values_of in the archive code lists its values in the same order. A column put in
// the middle shifts every later one, so all three must change together.
const char* const log_columns = "ilog_key, ctran_type, cdbc_drive, cdbc_path, cdbc_name, ctbl_drive, ctbl_path, ctbl_name, ctag_name, "
                                "ckey_type, crec_key, mactions, lmemos, cusermsg1, cusermsg2, cupd_who, tupd_when";

log_row row_of(const db::session::cells& c)
{
    log_row r;
    r.key = c.number(0).to_int();
    r.tran_type = c.text(1, true);
    r.dbc_drive = c.text(2, true);
    r.dbc_path = c.text(3, true);
    r.dbc_name = c.text(4, true);
    r.tbl_drive = c.text(5, true);
    r.tbl_path = c.text(6, true);
    r.tbl_name = c.text(7, true);
    r.tag_name = c.text(8, true);
    r.key_type = c.text(9, true);
    // Trailing blanks alone are cut here, as fmt_key does for the key being sought; leading blanks
    // stay part of the key.
    r.rec_key = xbase::rtrim(c.text(10));
    r.actions = c.text(11);
    r.memos = c.logical(12);
    r.msg1 = c.text(13, true);
    r.msg2 = c.text(14, true);
    r.who = c.text(15, true);
    r.when = c.datetime(16);
    return r;
}

// A record key as the history seeks it: empty for an empty key or 0.
QString fmt_key(const xbase::value& key)
{
    // Null, a numeric zero and blank text all give an empty string, which BuildHistoryCursor
    // refuses with its message instead of searching for it.
    if (key.is_null() || (key.is_numeric() && key.number().is_zero()) || (key.is_text() && key.text().trimmed().isEmpty()))
        return {};
    // A value key_to_char cannot turn into text also ends as an empty string, so the caller sees
    // it as an empty key.
    const auto k = audit_format::key_to_char(key);
    return k ? xbase::rtrim(k->text) : QString();
}

}  // namespace

// The rows come back in ascending ilog_key whichever way few is set, and export_rows relies on
// that when it takes the last row's key as the highest. The where text goes into the statement as
// it stands, so values belong in params, one for each question mark and in the same order.
std::vector<log_row> read_log_rows(db::session& s, const QString& table, const QString& where, const std::vector<xbase::value>& params,
                                   bool few)
{
    std::vector<log_row> out;
    // With few set the statement carries no ORDER BY, so SQLite has no cause to walk the ilog_key
    // index for the order's sake and can choose the one that suits the condition. The sort below
    // then does the ordering in memory, which is cheap for a short result.
    const QString order = few ? QString() : QStringLiteral(" ORDER BY ilog_key");
    s.read_cells(QStringLiteral("SELECT %1 FROM %2 WHERE %3%4").arg(QLatin1String(log_columns), table, where, order), params,
                 [&](const db::session::cells& c) {
                     out.push_back(row_of(c));
                     return true;
                 });
    if (few)
        std::sort(out.begin(), out.end(), [](const log_row& a, const log_row& b) { return a.key < b.key; });
    return out;
}

// Both ends of the period are included. A kind other than TRANSTYPE, TABLE or USER ignores the
// value and lists the I, U and D rows of the period.
std::vector<log_row> varnak::search(db::session& s, const xbase::datetime& from, const xbase::datetime& to, const QString& kind,
                                    const QString& value) const
{
    QString where = QStringLiteral("tupd_when BETWEEN ? AND ?");
    std::vector<xbase::value> params{xbase::value(from), xbase::value(to)};
    const QString k = kind.toUpper();
    // A filter value is compared over its own length: a table name lists the tables it begins.
    QString v = value.trimmed();
    // An empty value becomes one blank. Left empty, the prefix test would read SUBSTR(x, 1, 0) =
    // '' and hold for every row with a name; with the blank it finds those whose first character
    // is a blank.
    if (v.isEmpty())
        v = QStringLiteral(" ");
    if (k == u"TRANSTYPE") {
        where += QStringLiteral(" AND ctran_type = ?");
        params.emplace_back(v);
    } else if (k == u"TABLE" || k == u"USER") {
        where += QStringLiteral(" AND SUBSTR(%1, 1, %2) = ?").arg(k == u"TABLE" ? QStringLiteral("ctbl_name") : QStringLiteral("cupd_who")).arg(v.size());
        // Table names are sought in upper case, users as typed. For TABLE and "cust" the test is
        // SUBSTR(ctbl_name, 1, 4) = 'CUST', which finds both CUST and CUSTOMER.
        params.emplace_back(k == u"TABLE" ? v.toUpper() : v);
    } else {
        where += QStringLiteral(" AND ctran_type IN ('I', 'U', 'D')");
    }
    return read_log_rows(s, log_table(), where, params);
}

long long varnak::log_count(db::session& s) const
{
    // the rows there are, marked ones too (record numbers go on past the rows a pack removed)
    db::cursor& c = s.open(log_table(), QStringLiteral("va_count"));
    // Has to come before the count, or the rows marked deleted would be left out of it.
    c.set_show_deleted(true);
    const long long n = c.visible_count();
    s.close(QStringLiteral("va_count"));
    return n;
}

std::optional<xbase::datetime> varnak::first_time(db::session& s) const
{
    std::optional<xbase::datetime> t;
    s.read_rows(QStringLiteral("SELECT MIN(tupd_when) FROM %1").arg(log_table()), {}, [&](const std::vector<xbase::value>& r) {
        // MIN without GROUP BY yields one row even for an empty log, with a null in it. The type
        // test turns that null into no result, and a blank time is treated the same way.
        if (r[0].is_datetime() && !r[0].as_datetime().empty())
            t = r[0].as_datetime();
        return false;
    });
    return t;
}

std::optional<xbase::datetime> varnak::last_time(db::session& s) const
{
    std::optional<xbase::datetime> t;
    s.read_rows(QStringLiteral("SELECT MAX(tupd_when) FROM %1").arg(log_table()), {}, [&](const std::vector<xbase::value>& r) {
        // As in first_time, a null from an empty log or a blank time leaves the result unset.
        if (r[0].is_datetime() && !r[0].as_datetime().empty())
            t = r[0].as_datetime();
        return false;
    });
    return t;
}

QStringList varnak::distinct(db::session& s, const QString& field) const
{
    QStringList out;
    // A column name cannot be bound as a parameter, so it is picked from two fixed names; anything
    // but cupd_who, in any letter case, means ctbl_name.
    const QString f = field.toLower() == u"cupd_who" ? QStringLiteral("cupd_who") : QStringLiteral("ctbl_name");
    s.read_cells(QStringLiteral("SELECT DISTINCT %1 FROM %2 ORDER BY %1").arg(f, log_table()), {}, [&](const db::session::cells& c) {
        const QString t = c.text(0, true);
        // Values that differ in the table may read back alike, so DISTINCT alone does not keep the
        // list free of doubles.
        if (!out.contains(t))
            out << t;
        return true;
    });
    return out;
}

// No result means there is no memo row for the key and field; a pair of empty strings means the
// row exists with empty memos. The field name is trimmed, put in upper case and cut to
// iDefFieldLength before the search.
std::optional<std::pair<QString, QString>> varnak::memo_of(db::session& s, long long key, const QString& field) const
{
    std::optional<std::pair<QString, QString>> out;
    s.read_cells(QStringLiteral("SELECT morig, mupdated FROM %1 WHERE ilog_key = ? AND cfield = ?").arg(memo_table()),
                 {xbase::value::integer(key), xbase::value(field.trimmed().toUpper().left(iDefFieldLength))},
                 [&](const db::session::cells& c) {
                     out = std::make_pair(c.text(0), c.text(1));
                     return false;
                 });
    return out;
}

// The fields stand in the order in which report_rows puts its values, so a field added, removed or
// moved here needs the same change there. Most widths come from the live log table and follow it
// when it is widened.
db::table_def varnak::report_layout(db::session& s) const
{
    const db::table_def& log = s.inst().tables().at(log_table());
    const auto width = [&](const char* f) { return log.field(log.field_index(QLatin1String(f))).width; };
    const auto text = [](const char* f, int w) { return db::field_def::text(QLatin1String(f), w); };
    db::table_def l(QStringLiteral("va_logrp"), QStringLiteral("temp"));
    // The 14 characters are the time as yyyyMMddHHmmss, which report_rows sets behind the record
    // key. With a key width of 50 the field is 64 wide.
    l.add_field(text("cid", 14 + width("crec_key")))
        .add_field(db::field_def::integer(QStringLiteral("ilog_key")))
        .add_field(text("ctran_type", 1))
        .add_field(text("cdbc_drive", 1))
        .add_field(text("cdbc_path", width("cdbc_path")))
        .add_field(text("cdbc_name", width("cdbc_name")))
        .add_field(text("ctbl_drive", 1))
        .add_field(text("ctbl_path", width("ctbl_path")))
        .add_field(text("ctbl_name", width("ctbl_name")))
        .add_field(text("ckey_type", 1))
        .add_field(text("crec_key", width("crec_key")))
        .add_field(text("cupd_who", width("cupd_who")))
        .add_field(db::field_def::datetime(QStringLiteral("tupd_when")))
        .add_field(text("cdatatype", 1))
        .add_field(text("cfield", iDefFieldLength))
        .add_field(text("corig", 254))
        .add_field(text("cupdated", 254))
        .add_field(db::field_def::memo(QStringLiteral("morig")))
        .add_field(db::field_def::memo(QStringLiteral("mupdated")))
        .add_field(db::field_def::logical(QStringLiteral("lmemo")));
    return l;
}

// Gives one row for each change line in a log row's actions, so a log row without change lines
// adds nothing to the report.
std::vector<std::vector<xbase::value>> varnak::report_rows(db::session& s, const std::vector<log_row>& listed,
                                                           const std::function<void(double)>& progress) const
{
    struct line {
        // Points into listed, which therefore has to stay unchanged until the rows are built.
        const log_row* r;
        audit_format::change_line l;
    };
    std::vector<line> lines;
    QHash<QPair<long long, QString>, std::pair<QString, QString>> memos;
    for (size_t i = 0; i < listed.size(); ++i) {
        const log_row& r = listed[i];
        for (audit_format::change_line& l : audit_format::read_lines(r.actions))
            lines.push_back({&r, std::move(l)});
        if (r.memos)
            s.read_cells(QStringLiteral("SELECT cfield, morig, mupdated FROM %1 WHERE ilog_key = ?").arg(memo_table()),
                         {xbase::value::integer(r.key)}, [&](const db::session::cells& c) {
                             // Filed under log key and upper-case field name; the lookup further
                             // down shapes the change line's field the same way, or the two would
                             // not meet.
                             memos.insert({r.key, c.text(0, true).toUpper()}, {c.text(1), c.text(2)});
                             return true;
                         });
        if (progress)
            progress(double(i + 1) / double(listed.size()) * 100.0);
    }
    // The sort is stable because the comparison stops at the log row: the change lines of one row
    // compare equal and keep the order they have in its actions.
    std::stable_sort(lines.begin(), lines.end(), [](const line& a, const line& b) {
        if (a.r->tbl_name != b.r->tbl_name)
            return a.r->tbl_name < b.r->tbl_name;
        if (a.r->key != b.r->key)
            return a.r->key < b.r->key;
        return a.r->rec_key < b.r->rec_key;
    });
    std::vector<std::vector<xbase::value>> out;
    out.reserve(lines.size());
    for (const line& x : lines) {
        const log_row& r = *x.r;
        const auto memo = memos.constFind({r.key, x.l.field.trimmed().toUpper()});
        const bool has_memo = memo != memos.cend();
        // Record key 42 changed on 5 January 2024 at 13:07:09 gets the cid 4220240105130709. The
        // old and new texts are cut to the 254 characters of their fields, while the memo fields
        // after them take the memo row's texts uncut.
        out.push_back({xbase::value(r.rec_key.trimmed() + r.when.to_qdatetime().toString(QStringLiteral("yyyyMMddHHmmss"))),
                       xbase::value::integer(r.key), xbase::value(r.tran_type), xbase::value(r.dbc_drive), xbase::value(r.dbc_path),
                       xbase::value(r.dbc_name), xbase::value(r.tbl_drive), xbase::value(r.tbl_path), xbase::value(r.tbl_name),
                       xbase::value(r.key_type), xbase::value(r.rec_key), xbase::value(r.who), xbase::value(r.when),
                       xbase::value(QString(x.l.type)), xbase::value(x.l.field), xbase::value(x.l.orig.left(254)),
                       xbase::value(x.l.updated.left(254)), xbase::value::memo(has_memo ? memo->first : QString()),
                       xbase::value::memo(has_memo ? memo->second : QString()), xbase::value(has_memo)});
    }
    return out;
}

// Returns the alias of a work cursor with one row for each matching change, or an empty string
// when the call is refused. A refused call leaves cHistoryCursor as it was.
QString varnak::BuildHistoryCursor(db::session& s, const QString& table_field, const xbase::value& key, const xbase::value& from,
                                   const xbase::value& to)
{
    if (!allowed()) {
        tell(QStringLiteral("Varnak Error\n\nThe transaction log may be read from security level 30 on.\n"), asker::icon::stop);
        return {};
    }
    const QString tf = table_field.trimmed().toUpper();
    if (tf.isEmpty()) {
        tell(QStringLiteral("Table can not be empty"), asker::icon::information);
        return {};
    }
    const auto key_text = fmt_key(key);
    if (key_text.isEmpty()) {
        tell(QStringLiteral("Record Key can not be empty"), asker::icon::information);
        return {};
    }
    const auto as_time = [](const xbase::value& v, bool& given) {
        // Null, a blank date or time and values of other types count as not given, which leaves
        // that end of the period open.
        given = v.is_date() ? !v.as_date().empty() : v.is_datetime() ? !v.as_datetime().empty() : false;
        if (v.is_date())
            return xbase::datetime::from_parts(v.as_date());
        return v.is_datetime() ? v.as_datetime() : xbase::datetime();
    };
    bool has_from = false, has_to = false;
    const xbase::datetime t_from = as_time(from, has_from), t_to = as_time(to, has_to);
    // A start alone is accepted and runs on to the newest row, and neither end lists the whole
    // history; an end without a start is refused.
    if (has_to && !has_from) {
        tell(QStringLiteral("Invalid Dates passed"), asker::icon::information);
        return {};
    }
    // CUSTOMER.NAME splits into table CUSTOMER and field NAME. Without a dot the field stays empty
    // and the changes of all fields are listed.
    const QString table = tf.section(u'.', 0, 0);
    const QString field = tf.contains(u'.') ? tf.section(u'.', 1) : QString();
    // By the tag on table and key: the record's rows alone are read.
    QString where = QStringLiteral("ctbl_name = ? AND crec_key = ?");
    std::vector<xbase::value> params{xbase::value(table), xbase::value(key_text)};
    if (has_from) {
        where += QStringLiteral(" AND tupd_when >= ?");
        params.emplace_back(t_from);
    }
    if (has_to) {
        where += QStringLiteral(" AND tupd_when <= ?");
        params.emplace_back(t_to);
    }
    const std::vector<log_row> rows = read_log_rows(s, log_table(), where, params, true);
    // The values pushed below follow this field order, and their cut at 100 characters matches the
    // width of corig and cupdated.
    db::table_def layout(QStringLiteral("hc"), QStringLiteral("temp"));
    layout.add_field(db::field_def::datetime(QStringLiteral("tupd_when")))
        .add_field(db::field_def::text(QStringLiteral("cupd_who"), 20))
        .add_field(db::field_def::text(QStringLiteral("corig"), 100))
        .add_field(db::field_def::text(QStringLiteral("cupdated"), 100))
        .add_field(db::field_def::text(QStringLiteral("ctable"), 30))
        .add_field(db::field_def::text(QStringLiteral("cdatatype"), 1))
        .add_field(db::field_def::text(QStringLiteral("cfield"), 50))
        .add_field(db::field_def::integer(QStringLiteral("ilog_key")));
    // The counter gives each call a new alias, hc_1, then hc_2, so a new history does not take the
    // name of an earlier one.
    const QString alias = QStringLiteral("hc_%1").arg(++history_no_);
    db::cursor& c = s.create_work(alias, layout);
    std::vector<std::vector<xbase::value>> out;
    out.reserve(rows.size());
    // Keeps the caller's letter case for display, unlike the upper-case name used in the search.
    const xbase::value table_name(table_field.trimmed().section(u'.', 0, 0));
    // Exactly 100 rows still run without a progress display; 101 show one.
    const bool thermo = rows.size() > 100;
    if (thermo && ask_.progress)
        ask_.progress(0, QStringLiteral("Creating List of Transactions..."));
    for (size_t i = 0; i < rows.size(); ++i) {
        for (const audit_format::change_line& l : audit_format::read_lines(rows[i].actions)) {
            // The log can be searched by table and key but not by field, since the field names sit
            // inside the actions text; the field is therefore matched here, without regard to
            // case.
            if (!field.isEmpty() && QStringView(l.field).trimmed().compare(field, Qt::CaseInsensitive) != 0)
                continue;
            out.push_back({xbase::value(rows[i].when), xbase::value(rows[i].who), xbase::value(l.orig.left(100)),
                           xbase::value(l.updated.left(100)), table_name,
                           xbase::value(QString(l.type)), xbase::value(l.field), xbase::value::integer(rows[i].key)});
        }
        if (thermo && ask_.progress)
            ask_.progress(double(i + 1) / double(rows.size()) * 100.0, {});
    }
    c.refill(std::move(out));
    cHistoryCursor = alias;
    return alias;
}

}  // namespace engines::admin
