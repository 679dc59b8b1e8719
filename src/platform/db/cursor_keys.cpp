// Keys built from their fields: the text of a tag's key from the values of the fields it
// names, padded to the widths the tag's declaration gives them, so that no caller repeats a
// key's layout or a field's width.
#include <algorithm>

#include <QStringList>

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/key_range.h"
#include "platform/db/key_rows.h"
#include "platform/xbase/convert.h"

namespace db {

using namespace detail;
using xbase::value;

namespace {

QString part_text(const impl& d, const key_part& p, const value& v)
{
    const auto wrong = [&](const char* kind) {
        throw error(errc::usage, d.alias, {}, QStringLiteral("the key part %1 takes %2").arg(p.source, QLatin1String(kind)));
    };
    switch (p.k) {
    case key_part::kind::text:
        if (!v.is_text())
            wrong("a text");
        return xbase::padr(v.text(), p.width);
    case key_part::kind::date:
        if (!v.is_date())
            wrong("a date");
        return xbase::dtos(v.as_date());
    case key_part::kind::datetime:
        if (!v.is_datetime())
            wrong("a date and time");
        return xbase::ttoc1(v.as_datetime());
    case key_part::kind::str_number:
        if (!v.is_numeric())
            wrong("a number");
        return xbase::str(v.number(), p.width, 0);
    case key_part::kind::computed:
    case key_part::kind::value:
    case key_part::kind::literal: break;
    }
    throw error(errc::usage, d.alias, {}, QStringLiteral("the key part %1 is not built from a field").arg(p.source));
}

const key_plan& plan_of(const impl& d, const QString& tag)
{
    int plan = d.plan;
    if (!tag.isEmpty()) {
        plan = d.layout->plan_index(tag);
        if (plan < 0)
            throw error(errc::not_found, d.alias, {}, QStringLiteral("no tag %1").arg(tag));
    }
    if (plan < 0)
        throw error(errc::usage, d.alias, {}, QStringLiteral("a key without an order"));
    return d.layout->plans()[size_t(plan)];
}

}  // namespace

QString cursor::key_of(const std::vector<value>& fields, const QString& tag) const
{
    const key_plan& kp = plan_of(*d_, tag);
    if (!kp.text_key())
        throw error(errc::usage, d_->alias, {}, QStringLiteral("the key of tag %1 is one field's value").arg(kp.tag().name));
    QString key;
    key.reserve(kp.key_width());
    size_t next = 0;
    for (const key_part& p : kp.parts()) {
        if (p.k == key_part::kind::literal) {
            if (next == fields.size())
                break;
            key += p.literal;
            continue;
        }
        if (next == fields.size())
            break;
        key += part_text(*d_, p, fields[next++]);
    }
    if (next < fields.size())
        throw error(errc::usage, d_->alias, {},
                    QStringLiteral("%1 values for the key of tag %2, which names fewer fields").arg(fields.size()).arg(kp.tag().name));
    return key;
}

QStringList cursor::key_field_names(const QString& tag) const
{
    const key_plan& kp = plan_of(*d_, tag);
    QStringList out;
    for (const key_part& p : kp.parts()) {
        if (p.k == key_part::kind::literal)
            continue;
        if (p.field < 0)
            throw error(errc::usage, d_->alias, {}, QStringLiteral("the key part %1 is not built from a field").arg(p.source));
        out << def().field(p.field).name;
    }
    return out;
}

bool cursor::seek_fields(const std::vector<value>& fields, seek_mode mode)
{
    const key_plan& kp = plan_of(*d_, {});
    if (!kp.text_key()) {
        if (fields.size() != 1)
            throw error(errc::usage, d_->alias, {}, QStringLiteral("the key of tag %1 is one field's value").arg(kp.tag().name));
        return seek(fields.front(), mode);
    }
    return seek(key_of(fields), mode);
}

bool cursor::seek_or_append(const std::vector<value>& fields)
{
    const key_plan& kp = plan_of(*d_, {});
    std::vector<std::pair<int, value>> key;
    size_t next = 0;
    for (const key_part& p : kp.parts()) {
        if (p.k == key_part::kind::literal)
            continue;
        if (p.field < 0)
            throw error(errc::usage, d_->alias, {}, QStringLiteral("the key part %1 is not built from a field").arg(p.source));
        if (next == fields.size())
            throw error(errc::usage, d_->alias, {},
                        QStringLiteral("%1 values for the key of tag %2, which names more fields").arg(fields.size()).arg(kp.tag().name));
        key.emplace_back(p.field, fields[next++]);
    }
    if (seek_fields(fields, seek_mode::exact))
        return true;
    append(key);
    return false;
}

namespace {

// Whether the current row's key begins with `key`: a stored row as it was read is compared on
// its key cells against the key's bound (as a seek tells it found), a pending row (one the walk
// changed too) on its key's values from the buffer, which the merge keeps for its place, with
// no key text made per row; a row of a query or one whose key cells the read left out by its
// key's text.
class key_prefix {
public:
    key_prefix(const impl& d, const QString& key) : key_(key)
    {
        const key_plan& kp = d.layout->plans()[size_t(d.plan)];
        if (!kp.text_key() || d.nullable)
            return;
        QString stored = d.layout->map().to_store(key);
        if (stored.size() > kp.key_width() && xbase::rtrim(stored).size() <= kp.key_width())
            stored.truncate(kp.key_width());
        bound_ = kp.seek_bound(stored);
        on_cells_ = bound_.exact && !bound_.strict && !bound_.above_all;
    }

    bool holds(const cursor& c, const impl& d) const
    {
        if (on_cells_ && d.where == impl::at::db) {
            const auto& kcs = d.layout->key_cells(d.plan);
            if (std::all_of(kcs.begin(), kcs.end(), [&](int kc) { return d.win.holds(kc); }))
                return cmp_db_to_bound(d, d.w, bound_) == 0;
        } else if (on_cells_ && d.where == impl::at::pend && d.p) {
            ensure_key(d, *d.p);
            return cmp_bound(d.p->key, bound_) == 0;
        }
        return c.stored_key().startsWith(key_);
    }

    // Whether the walk has passed the range's last row: the range read whole (its window
    // holds every stored row of it), the current row the last stored one or a pending row
    // past them, and no pending row after it under the key. False where that is not known
    // from what the cursor holds: the step then finds out.
    bool passed_last(impl& d) const
    {
        if (!on_cells_ || !d.range_ran_out || !d.win.fixed_ran_out || d.win.fixed_backward)
            return false;
        std::vector<sql_value> key;
        long long ord = 0;
        if (d.where == impl::at::db) {
            if (d.w != d.win.rows - 1)
                return false;
            db_key(d, d.w, key);
            ord = db_recno(d, d.w);
        } else if (d.where == impl::at::pend && d.p) {
            ensure_key(d, *d.p);
            key = d.p->key;
            ord = d.p->ordinal;
            if (d.win.rows > 0 && cmp_db(d, d.win.rows - 1, key, ord) > 0)
                return false;
        } else {
            return false;
        }
        if (d.pending.empty())
            return true;
        pending_row* next = pend_after(d, key, ord, false);
        if (!next)
            return true;
        ensure_key(d, *next);
        return cmp_bound(next->key, bound_) != 0;
    }

private:
    QString key_;
    key_plan::bound bound_;
    bool on_cells_ = false;
};

}  // namespace

namespace {

// The cursor at the end of the table, as after a walk over an empty range, the move told.
void park_at_end(cursor& c, impl& d)
{
    set_eof(d);
    d.found = false;
    d.bof = false;
    after_move(c, d);
}

}  // namespace

long long cursor::scan_key(const std::vector<value>& fields, const std::function<bool(cursor&)>& body)
{
    return scan_under(key_of(fields), body);
}

// The walk ends at the range's last row where the cursor knows it is the last, the row after
// the range not read for it.
long long cursor::scan_under(const QString& key, const std::function<bool(cursor&)>& body)
{
    if (d_->plan < 0)
        throw error(errc::usage, d_->alias, {}, QStringLiteral("a walk under a key without an order"));
    long long visited = 0;
    if (!seek_walk(*this, key))
        return 0;
    const key_prefix under(*d_, key);
    while (on_row() && under.holds(*this, *d_)) {
        ++visited;
        if (!body(*this))
            break;
        if (under.passed_last(*d_)) {
            park_at_end(*this, *d_);
            break;
        }
        skip();
    }
    return visited;
}

std::vector<long long> cursor::records_under(const std::vector<value>& fields)
{
    std::vector<long long> out;
    const QString key = key_of(fields);
    // The numbers alone from the order's index (db::read_key_rows), where that read gives what
    // the walk would meet: nothing pending in the buffer, a key of whole leading columns, no
    // NULL cells of a query; the walk reads every row of the range whole.
    const long long read = d_->nullable ? -1 : read_key_rows(*this, key, {record_number}, [&](const std::vector<value>& row) {
        out.push_back(row.front().number().to_int());
        return true;
    });
    if (read < 0)
        scan_under(key, [&](cursor& c) {
            out.push_back(c.recno());
            return true;
        });
    // Either way the cursor ends at the end of the table.
    park_at_end(*this, *d_);
    return out;
}

void mark_deleted_under(cursor& c, const QString& tag, const std::vector<value>& fields,
                        const std::function<bool(const cursor&)>& which)
{
    order_guard keep(c);
    c.set_order(tag);
    // Marked as the walk passes them: a row of the walk's window is not read again.
    c.scan_key(fields, [&](cursor& row) {
        if (!which || which(row))
            row.mark_deleted();
        return true;
    });
}

QString cursor::padded(const QString& field, const QString& text) const
{
    return xbase::padr(text, def().field(index_of(field)).width);
}

QString cursor::right_aligned(const QString& field, const QString& text) const
{
    return xbase::padl(text.trimmed(), def().field(index_of(field)).width);
}

}  // namespace db
