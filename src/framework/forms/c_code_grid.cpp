/*
 * Edits the rows belonging to the current record of a code cursor, on top of child_rows_grid. This
 * class supplies that record's key, numbers new rows and, when a record was copied, brings its
 * rows along. s_key holds the source record's key: key_closing() copies the rows under it and
 * clears it, and key_closed() passes the remembered key on to listeners.
 */
#include "framework/forms/c_code_grid.h"

#include <algorithm>

#include "framework/forms/nelvform.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

namespace forms {

c_code_grid::shape c_code_grid::code_shape()
{
    return {{QStringLiteral("pool"), QStringLiteral("form"), QStringLiteral("field"), QStringLiteral("code")},
            {{QStringLiteral("language"), 70, {}, true}, {QStringLiteral("descript"), 240}, {QStringLiteral("abbr"), 70}},
            QStringLiteral("descript"),
            QStringLiteral("i_code"),
            true};
}

c_code_grid::c_code_grid(nelvform& host, nelvbtns& bar, QString code_alias, QString alias, QString stored, QWidget* parent)
    : c_code_grid(code_shape(), host, bar, std::move(code_alias), std::move(alias), std::move(stored), parent)
{
}

c_code_grid::c_code_grid(shape s, nelvform& host, nelvbtns& bar, QString code_alias, QString alias, QString stored, QWidget* parent)
    : child_rows_grid({QStringLiteral("c_code_grid"), std::move(alias), s.key, s.columns, s.prompt, s.key_input}, host, bar, parent),
      key_(s.key), code_alias_(std::move(code_alias)), stored_(std::move(stored))
{
    current_fields = [this] { return code_fields(); };
    // The row takes the present cnt before it moves on: with cnt at 5 this row gets 5 and the next
    // 6.
    if (s.numbered)
        fill_new = [this](db::cursor& row) { row.replace(QStringLiteral("cnt"), xbase::value(xbase::decimal(cnt++))); };
}

std::vector<xbase::value> c_code_grid::code_fields() const
{
    db::cursor& c = host().session().at(code_alias_);
    // Off either end there is no current record, which the empty key expresses.
    if (c.eof() || c.bof())
        return {};
    std::vector<xbase::value> key;
    for (const QString& f : key_)
        key.push_back(c.get(f));
    return key;
}

void c_code_grid::key_closing()
{
    // all_of is also true for an empty s_key, so no key and a key of blanks both mean nothing was
    // copied; a non-text value counts as filled.
    const bool blank = std::all_of(s_key.begin(), s_key.end(), [](const xbase::value& v) { return v.is_text() && v.text().trimmed().isEmpty(); });
    copied_from_ = blank ? std::vector<xbase::value>{} : s_key;
    if (copied_from_.empty())
        return;
    // the copied record's rows, as stored, under the new key
    const std::vector<xbase::value> key = code_fields();
    // Gathered in full first, so the scan of the stored rows has ended before any row is appended.
    std::vector<std::vector<std::pair<QString, xbase::value>>> copied;
    db::cursor& from = host().session().at(stored_);
    from.scan_key(s_key, [&](db::cursor& stored) {
        std::vector<std::pair<QString, xbase::value>> row;
        // pkey is left out so that a copy does not carry the source row's value.
        for (int i = 0; i < stored.field_count(); ++i)
            if (stored.def().field(i).name != QLatin1String("pkey"))
                row.emplace_back(stored.def().field(i).name, stored.get(i));
        copied.push_back(std::move(row));
        return true;
    });
    db::cursor& d = rows_cursor();
    for (const auto& row : copied) {
        d.append();
        for (const auto& [name, v] : row)
            if (d.field_index(name) >= 0)
                d.replace(name, v);
        // The copied values include the old key fields, so the new key is stamped after them.
        stamp_row(d, key);
    }
    // Cleared so that another closing does not copy the same rows again; copied_from_ still holds
    // the key for key_closed().
    s_key.clear();
}

// Listeners get an empty vector when no record was copied.
void c_code_grid::key_closed() { emit key_settled(copied_from_); }

}  // namespace forms
