/*
 * Builds table declarations and answers lookups in them. Text is read by parse, which passes each
 * pkey, field and tag line to the builders that code can also call, so names, widths and
 * duplicates are checked in one place. The builders throw errc::schema, and parse puts the line
 * number in front of their message. Order matters: a tag's cover list is checked against the
 * fields added so far, so those fields must come before the tag. Adding a field renews the serial,
 * while adding or removing a tag leaves it alone.
 */
#include "platform/db/table_def.h"

#include <atomic>

#include <QHash>
#include <QPair>
#include <QRegularExpression>

#include "platform/db/error.h"

namespace db {

using xbase::kind;

std::uint64_t table_def::layout_serial::next()
{
    // The first number drawn is 1. Relaxed order is enough because callers need only distinct
    // numbers, and no other data is published through the counter.
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Answers from a per-thread cache, so no lock is needed, and falls back to a scan of the fields.
int table_def::field_index(const QString& name) const
{
    // Forms and engines find a hundred and more fields of a row by name per call, and a
    // table has up to a few hundred fields. Where a name was found is kept per table and
    // checked on every hit: a table that went and another at its address (or one with
    // fields added since) cannot give a wrong field, names being unique in a table.
    static thread_local QHash<QPair<const void*, QString>, int> known;
    // The name is kept as the caller spelled it, so "Pkey" and "pkey" take two entries that lead
    // to the same index.
    const auto key = qMakePair(static_cast<const void*>(this), name);
    if (auto it = known.constFind(key); it != known.constEnd()) {
        const size_t i = size_t(*it);
        // The bound is tested first, since an entry left by a longer table at this address may
        // point past the end.
        if (i < fields_.size() && fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            // Keeps the cache bounded for threads that meet many tables or spellings; what is
            // dropped is found again by a scan.
            if (known.size() > 4096)
                known.clear();
            known.insert(key, int(i));
            return int(i);
        }
    // A miss is not remembered, so a field added later under this name is found.
    return -1;
}

const tag_def* table_def::tag(const QString& name) const
{
    for (const tag_def& t : tags_)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Goes by the autoinc flag, which add_field admits on integer fields only, and not by the field's
// name.
bool table_def::has_pkey() const
{
    for (const field_def& f : fields_)
        if (f.autoinc)
            return true;
    return false;
}

namespace {
// Accepts lower case only, so callers lower the name first. The pattern lets a leading underscore
// through and the second test refuses it.
bool valid_name(const QString& n)
{
    static const QRegularExpression re(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    return re.match(n).hasMatch() && !n.startsWith(u'_');
}
}  // namespace

// Works on a copy and stores it last, so a refused field leaves the table as it was.
table_def& table_def::add_field(const field_def& f0)
{
    field_def f = f0;
    f.name = f.name.toLower();
    if (!valid_name(f.name))
        throw error(errc::schema, name_, {}, QStringLiteral("invalid field name \"%1\"").arg(f0.name));
    if (field_index(f.name) >= 0)
        throw error(errc::schema, name_, {}, QStringLiteral("field %1 declared twice").arg(f.name));
    switch (f.type) {
    case kind::text:
        if (f.width < 1 || f.width > 254)
            throw error(errc::schema, name_, {}, QStringLiteral("field %1: text width 1..254").arg(f.name));
        f.decimals = 0;
        break;
    case kind::number:
        // With decimals, the width must also hold the point and one digit before it: width 5 takes
        // up to 3 decimals, and 4 are refused since 4 > 5 - 2. Width 2 with no decimals passes, as
        // the last test applies only above zero.
        if (f.width < 1 || f.width > 20 || f.decimals < 0 || f.decimals > 18
            || (f.decimals > 0 && f.decimals > f.width - 2))
            throw error(errc::schema, name_, {}, QStringLiteral("field %1: invalid width or decimals").arg(f.name));
        break;
    // From here on the type fixes the size, and whatever width or decimals the caller set are
    // overwritten.
    case kind::integer: f.width = 4; f.decimals = 0; break;
    case kind::currency: f.width = 8; f.decimals = 4; break;
    case kind::logical: f.width = 1; f.decimals = 0; break;
    case kind::date: f.width = 8; f.decimals = 0; break;
    case kind::datetime: f.width = 8; f.decimals = 0; break;
    case kind::memo: f.width = 0; f.decimals = 0; break;
    case kind::object:
    case kind::null:
        throw error(errc::schema, name_, {}, QStringLiteral("field %1 has no type").arg(f.name));
    }
    if (f.autoinc && f.type != kind::integer)
        throw error(errc::schema, name_, {}, QStringLiteral("field %1: only an integer is numbered").arg(f.name));
    fields_.push_back(f);
    // Lookups kept under the old number must not be used for the new field list.
    serial_.renew();
    return *this;
}

// Goes through add_field, so a second pkey, or a field already named so, is refused as a
// duplicate.
table_def& table_def::add_pkey()
{
    field_def f = field_def::integer(QStringLiteral("pkey"));
    f.autoinc = true;
    return add_field(f);
}

// Key and filter are only trimmed here, not read as expressions, so a mistake inside them is not
// noticed at this point.
table_def& table_def::add_tag(const tag_def& t0)
{
    tag_def t = t0;
    t.name = t.name.toLower();
    t.key = t.key.trimmed();
    t.filter = t.filter.trimmed();
    if (!valid_name(t.name))
        throw error(errc::schema, name_, {}, QStringLiteral("invalid tag name \"%1\"").arg(t0.name));
    if (tag(t.name))
        throw error(errc::schema, name_, {}, QStringLiteral("tag %1 declared twice").arg(t.name));
    if (t.key.isEmpty())
        throw error(errc::schema, name_, {}, QStringLiteral("tag %1 has no key").arg(t.name));
    // "*" stands for no single field and skips the check; any other name must already be declared.
    for (const QString& c : t.cover)
        if (c != u"*" && field_index(c) < 0)
            throw error(errc::schema, name_, {}, QStringLiteral("tag %1 covers unknown field %2").arg(t.name, c));
    tags_.push_back(t);
    return *this;
}

table_def& table_def::add_tag(const QString& name, const QString& key, const QString& filter, bool unique)
{
    tag_def t;
    t.name = name;
    t.key = key;
    t.filter = filter;
    t.unique = unique;
    return add_tag(t);
}

// A name that is not there is passed over without an error.
void table_def::remove_tag(const QString& name)
{
    std::erase_if(tags_, [&](const tag_def& t) { return t.name.compare(name, Qt::CaseInsensitive) == 0; });
}

table_def table_def::parse(const QString& text, const QString& database, const QString& source)
{
    // The name stays empty until the table line is read; that is how a second table line and a
    // missing one are told.
    table_def def(QString(), database);
    const QStringList lines = text.split(u'\n');
    auto fail = [&](int line, const QString& why) -> error {
        return error(errc::schema, source.isEmpty() ? def.name_ : source, {},
                     line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(why) : why);
    };
    bool pkey = false;
    for (int ln = 0; ln < lines.size(); ++ln) {
        QString line = lines[ln].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const int no = ln + 1;
        QString word = line.section(u' ', 0, 0, QString::SectionSkipEmpty).toLower();
        // "field org C 3" gives the word "field" and the rest "org C 3"; a line of one word, such
        // as "pkey", gives an empty rest.
        QString rest = line.mid(line.indexOf(u' ') < 0 ? line.size() : line.indexOf(u' ')).trimmed();
        try {
            if (word == u"table") {
                if (!def.name_.isEmpty())
                    throw fail(no, QStringLiteral("second table line"));
                if (!valid_name(rest.toLower()))
                    throw fail(no, QStringLiteral("invalid table name \"%1\"").arg(rest));
                def.name_ = rest.toLower();
            } else if (word == u"pkey") {
                if (!rest.isEmpty())
                    throw fail(no, QStringLiteral("pkey takes no arguments"));
                if (pkey)
                    throw fail(no, QStringLiteral("pkey declared twice"));
                pkey = true;
                def.add_pkey();
            } else if (word == u"field") {
                QStringList p = rest.split(u' ', Qt::SkipEmptyParts);
                if (p.size() < 2 || p[1].size() != 1)
                    throw fail(no, QStringLiteral("field: name and type letter expected"));
                field_def f;
                f.name = p[0];
                QChar t = p[1][0].toUpper();
                static const QString letters = QStringLiteral("CNIYLDTM");
                if (!letters.contains(t))
                    throw fail(no, QStringLiteral("unknown field type %1").arg(t));
                // The cast relies on the values of kind being the codes of these letters, so a
                // letter added to the list needs an enumerator with that code.
                f.type = kind(t.toLatin1());
                bool ok = true;
                if (f.type == kind::text) {
                    if (p.size() != 3)
                        throw fail(no, QStringLiteral("field %1: C takes a width").arg(f.name));
                    f.width = p[2].toInt(&ok);
                } else if (f.type == kind::number) {
                    if (p.size() < 3 || p.size() > 4)
                        throw fail(no, QStringLiteral("field %1: N takes width and decimals").arg(f.name));
                    f.width = p[2].toInt(&ok);
                    // Decimals may be left out for N; the field then keeps those of a fresh
                    // field_def.
                    if (ok && p.size() == 4)
                        f.decimals = p[3].toInt(&ok);
                } else if (p.size() != 2) {
                    throw fail(no, QStringLiteral("field %1: type %2 takes no width").arg(f.name).arg(t));
                }
                if (!ok)
                    throw fail(no, QStringLiteral("field %1: width or decimals not a number").arg(f.name));
                def.add_field(f);
            } else if (word == u"tag") {
                // Only the first "=" divides the name from the key, so key and filter may hold
                // comparisons of their own.
                int eq = rest.indexOf(u'=');
                if (eq < 0)
                    throw fail(no, QStringLiteral("tag: \"name [unique] = key\" expected"));
                QStringList head = rest.left(eq).split(u' ', Qt::SkipEmptyParts);
                if (head.isEmpty() || head.size() > 2 || (head.size() == 2 && head[1].toLower() != u"unique"))
                    throw fail(no, QStringLiteral("tag: \"name [unique] = key\" expected"));
                tag_def t;
                t.name = head[0];
                t.unique = head.size() == 2;
                QString expr = rest.mid(eq + 1).trimmed();
                static const QRegularExpression cover_re(QStringLiteral("\\s+COVER\\s+([A-Za-z0-9_,\\s*]+)$"),
                                                         QRegularExpression::CaseInsensitiveOption);
                // COVER is matched at the end of the line and cut off before FOR is looked for,
                // otherwise it would become part of the filter. "org+firm FOR .F. COVER
                // beds,regdate" first yields the cover fields beds and regdate, then the filter
                // ".F." and the key "org+firm".
                QRegularExpressionMatch cm = cover_re.match(expr);
                if (cm.hasMatch()) {
                    for (const QString& f : cm.captured(1).split(u',', Qt::SkipEmptyParts))
                        t.cover << f.trimmed().toLower();
                    expr = expr.left(cm.capturedStart()).trimmed();
                }
                // " FOR " splits off the filter; the key itself never holds that word
                // outside a string, which the declarations do not use.
                static const QRegularExpression for_re(QStringLiteral("\\s+FOR\\s+"),
                                                       QRegularExpression::CaseInsensitiveOption);
                QRegularExpressionMatch m = for_re.match(expr);
                if (m.hasMatch()) {
                    t.filter = expr.mid(m.capturedEnd()).trimmed();
                    expr = expr.left(m.capturedStart()).trimmed();
                    if (t.filter.isEmpty())
                        throw fail(no, QStringLiteral("tag %1: empty filter").arg(t.name));
                }
                t.key = expr;
                def.add_tag(t);
            } else {
                throw fail(no, QStringLiteral("unknown line \"%1\"").arg(word));
            }
        } catch (const error& e) {
            if (e.cause().startsWith(QStringLiteral("line ")))
                throw;
            throw fail(no, e.cause());
        }
    }
    // Tested only after the loop, because the table line need not be the first.
    if (def.name_.isEmpty())
        throw fail(0, QStringLiteral("no table line"));
    if (def.fields_.empty())
        throw fail(0, QStringLiteral("no fields"));
    return def;
}

}  // namespace db
