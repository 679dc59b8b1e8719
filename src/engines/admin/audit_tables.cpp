/*
 * Turns the tab-separated declarations into `logged_table` records and forms the log key of a row
 * from them. `load` checks a declaration against the schema and has `key_parts` break the tag's
 * key expression into parts once, so that `key_of` can later build keys without parsing. A
 * declaration that fails a check throws through `refuse` and no list is returned. `names` is the
 * lighter path: it takes the first column alone and checks nothing.
 */
#include "engines/admin/audit_tables.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/db/error.h"
#include "platform/db/row_image.h"
#include "platform/db/schema.h"
#include "platform/xbase/convert.h"

namespace engines::admin {

namespace {

constexpr int key_width = 67;  // crec_key

// Does not return: `load` uses `def` and `tag` straight after a refusal without a further null
// check. `line` counts from 1, hence the `i + 1` at the calls.
[[noreturn]] void refuse(const QString& file, int line, const QString& why)
{
    throw db::error(db::errc::schema, QStringLiteral("audit_tables"), QString::number(line),
                    QStringLiteral("%1, line %2: %3").arg(QFileInfo(file).fileName()).arg(line).arg(why));
}

// A file that cannot be opened gives an empty list, so `load` then returns no tables instead of
// throwing. Text mode drops the carriage return of CRLF line ends, which would otherwise stick to
// the last column.
QStringList lines_of(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n');
}

// The parts of a tag's key: fields, DTOS/DTOC(,1), TTOC(,1), STR(n,w[,0]) and literals.
std::vector<logged_table::part> key_parts(const db::table_def& def, const QString& key, QString& problem)
{
    using form = logged_table::part::form;
    // Group 1 is the function, 2 the field, 3 the number after it. `STR(n,6,0)` gives width 6;
    // `STR(n,8,2)` does not match, is then looked up as a plain field name and ends as a problem.
    static const QRegularExpression fn(QStringLiteral(R"(^(DTOS|DTOC|TTOC|STR)\(\s*(\w+)\s*(?:,\s*(\d+)\s*)?(?:,\s*0\s*)?\)$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    std::vector<logged_table::part> parts;
    for (QString p : key.split(u'+')) {
        p = p.trimmed();
        logged_table::part part;
        if (p.size() >= 2 && (p.front() == u'"' || p.front() == u'\'') && p.back() == p.front()) {
            part.how = form::literal;
            part.literal = p.mid(1, p.size() - 2);
            part.width = int(part.literal.size());
        } else if (const auto m = fn.match(p); m.hasMatch()) {
            part.field = def.field_index(m.captured(2));
            const QString f = m.captured(1).toUpper();
            part.how = f == u"STR" ? form::str : f == u"TTOC" ? form::ttoc1 : form::dtos;
            // `STR` without a width takes 10 characters; the date and date-time forms are fixed at
            // 8 and 14. These widths are summed in `load` and padded to in `key_of`.
            part.width = f == u"STR" ? (m.captured(3).isEmpty() ? 10 : m.captured(3).toInt()) : f == u"TTOC" ? 14 : 8;
        } else {
            part.field = def.field_index(p);
            if (part.field >= 0)
                part.width = def.field(part.field).width;
        }
        if (part.how != form::literal && part.field < 0) {
            problem = QStringLiteral("the key part %1 is not one the audit trail can form").arg(p);
            return {};
        }
        parts.push_back(part);
    }
    return parts;
}

}  // namespace

// Each part is written at its declared width, blanks included, so the parts keep their positions
// as in the tag's key. A text field of width 5 holding "AB", followed by DTOS of 1 March 2024,
// gives "AB   20240301".
xbase::value logged_table::key_of(const db::row_image& row) const
{
    if (one_value)
        return row.get(parts.front().field);
    QString key;
    for (const part& p : parts) {
        if (p.how == part::form::literal) {
            key += p.literal;
            continue;
        }
        const xbase::value& v = row.get(p.field);
        switch (p.how) {
        case part::form::text: key += xbase::padr(v.is_text() ? v.text() : QString(), p.width); break;
        // A value of another kind, such as a null, becomes blanks of the same width here and in
        // the next case; a number falls back to zero.
        case part::form::dtos: key += v.is_date() ? xbase::dtos(v.as_date()) : QString(8, u' '); break;
        case part::form::ttoc1: key += v.is_datetime() && !v.as_datetime().empty() ? xbase::ttoc1(v.as_datetime()) : QString(14, u' '); break;
        case part::form::str: key += xbase::str(v.is_numeric() ? v.number() : xbase::decimal(0), p.width); break;
        case part::form::literal: break;
        }
    }
    return xbase::value(key);
}

QString audit_tables::file_of(const QString& data_dir) { return QDir(data_dir).filePath(QStringLiteral("schema/audit_tables.tsv")); }

QStringList audit_tables::names(const QString& file)
{
    QStringList out;
    const QStringList lines = lines_of(file);
    // Index 0 is the heading line; `load` skips it too.
    for (int i = 1; i < lines.size(); ++i) {
        const QString t = lines[i].section(u'\t', 0, 0).trimmed().toLower();
        if (!t.isEmpty() && !t.startsWith(u'#'))
            out << t;
    }
    return out;
}

audit_tables audit_tables::load(const QString& file, const db::schema& schema)
{
    audit_tables out;
    const QStringList lines = lines_of(file);
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty() || lines[i].startsWith(u'#'))
            continue;
        const QStringList c = lines[i].split(u'\t');
        logged_table t;
        t.table = c.value(0).trimmed().toLower();
        t.log = c.value(1).trimmed().toUpper();
        t.tag = c.value(2).trimmed().toLower();
        // The upper-cased name is later compared exactly with the log object's own name, so
        // another spelling would match neither log.
        if (t.log != u"NELV_LOG" && t.log != u"AUDIT_LOG")
            refuse(file, i + 1, QStringLiteral("the log %1 is neither NELV_LOG nor AUDIT_LOG").arg(c.value(1)));
        const db::table_def* def = schema.find(t.table);
        if (!def)
            refuse(file, i + 1, QStringLiteral("no table %1").arg(t.table));
        // The name test also catches the two logs themselves, nelv_log and audit_log.
        if (def->database() == u"temp" || t.table.endsWith(QLatin1String("_log")) || t.table.contains(QLatin1String("_log_")))
            refuse(file, i + 1, QStringLiteral("the table %1 cannot be logged").arg(t.table));
        const db::tag_def* tag = def->tag(t.tag);
        if (!tag)
            refuse(file, i + 1, QStringLiteral("no tag %1 in %2").arg(t.tag, t.table));
        QString problem;
        t.parts = key_parts(*def, tag->key, problem);
        if (!problem.isEmpty())
            refuse(file, i + 1, problem);
        // A lone date field is logged as a date, but a lone `DTOS(field)` still gives a text key,
        // because its form is not `text`.
        t.one_value = t.parts.size() == 1 && t.parts.front().how == logged_table::part::form::text
                      && def->field(t.parts.front().field).type != xbase::kind::text;
        int width = 0;
        for (const auto& p : t.parts)
            width += p.width;
        // A one-value key has no key text to measure. For the others the widths add up: a text of
        // 10, a DTOS and a plain STR make 10 + 8 + 10 = 28, which fits.
        if (!t.one_value && width > key_width)
            refuse(file, i + 1, QStringLiteral("the key of %1 (%2 characters) is longer than the log's %3").arg(t.tag).arg(width).arg(key_width));
        // A missing fourth column means no secret fields. A misspelt name is refused, since it
        // would otherwise leave the real field out of the set unnoticed.
        for (const QString& s : c.value(3).split(u',', Qt::SkipEmptyParts)) {
            const QString f = s.trimmed().toLower();
            if (def->field_index(f) < 0)
                refuse(file, i + 1, QStringLiteral("no field %1 in %2").arg(f, t.table));
            t.secret.insert(f);
        }
        out.tables_.push_back(std::move(t));
    }
    return out;
}

// The pointer points into `tables_` and lives no longer than this object. Null means that the
// table is not declared.
const logged_table* audit_tables::find(const QString& table) const
{
    for (const logged_table& t : tables_)
        if (t.table.compare(table, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

}  // namespace engines::admin
