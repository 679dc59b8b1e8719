/*
 * Copies a key range of a source cursor into a small work cursor and maps records between the two.
 * The constructor makes or reuses the work cursor, fill() replaces its rows, and source_record()
 * and go_source() translate in either direction through `rec`. The copy does not follow later
 * changes of the source; it is current only until the next one, when fill() has to run again.
 */
#include "engines/reservation/row_mirror.h"

#include <memory>
#include <vector>

#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"

namespace engines::reservation {

row_mirror::row_mirror(db::session& s, const QString& alias, db::cursor& source, const QStringList& fields,
                       const QStringList& followers)
    : session_(s), source_(source), followers_(followers), fields_(fields)
{
    // A work cursor from an earlier mirror keeps its layout, so `fields` must then name the same
    // columns in the same order: fill() hands over values by position.
    if (db::cursor* old = s.find(alias); old && old->is_work()) {
        work_ = old;
        return;
    }
    db::table_def layout(alias, QStringLiteral("temp"));
    layout.add_field(db::field_def::number(QStringLiteral("rec"), 11));
    layout.add_field(db::field_def::number(QStringLiteral("seq"), 6));
    for (const QString& f : fields) {
        const int i = source.def().field_index(f);
        // Fields the source lacks get no column; fill() skips them in the same way, which keeps
        // values and columns aligned.
        if (i >= 0)
            layout.add_field(source.def().field(i));
    }
    layout.add_tag(QStringLiteral("seq"), QStringLiteral("seq"));
    work_ = &s.create_work(alias, layout);
    work_->set_order(QStringLiteral("seq"));
}

void row_mirror::fill(const QString& tag, const std::vector<xbase::value>& fields)
{
    std::vector<std::vector<xbase::value>> rows;
    // 0 stands for no current record. It is noted before the scan moves the source.
    const long long current = source_.eof() || source_.bof() ? 0 : source_.recno();
    // Without key values no row is gathered, and the refill below empties the work cursor.
    if (!fields.empty()) {
        // followers first, so that they are put back after the source (whose return moves them)
        std::vector<std::unique_ptr<db::order_guard>> keep_followers;
        for (const QString& f : followers_)
            keep_followers.push_back(std::make_unique<db::order_guard>(session_.find(f)));
        db::order_guard keep(source_);
        source_.set_order(tag);
        std::vector<int> at;
        for (const QString& f : fields_)
            at.push_back(source_.def().field_index(f));
        source_.scan_key(fields, [&](db::cursor& c) {
            // The order matches the layout: `rec`, `seq`, then the fields. The first row found
            // gets seq 1.
            std::vector<xbase::value> row{xbase::value(xbase::decimal(c.recno())),
                                          xbase::value(xbase::decimal(static_cast<long long>(rows.size() + 1)))};
            for (int i : at)
                if (i >= 0)
                    row.push_back(c.get(i));
            rows.push_back(std::move(row));
            return true;
        });
    }
    rows_ = int(rows.size());
    work_->refill(rows);
    // A source row outside the range has no mirror; go_source() then already leaves the cursor at
    // the top.
    if (current == 0 || !go_source(current))
        work_->go_top();
}

long long row_mirror::source_record() const
{
    if (work_->eof() || work_->bof())
        return 0;
    return work_->number(QStringLiteral("rec")).to_int();
}

bool row_mirror::go_source(long long rec)
{
    // Walks the rows one by one, since the layout has no tag on `rec`. A match leaves the cursor
    // standing on it.
    for (work_->go_top(); !work_->eof(); work_->skip())
        if (work_->number(QStringLiteral("rec")).to_int() == rec)
            return true;
    work_->go_top();
    return false;
}

}  // namespace engines::reservation
