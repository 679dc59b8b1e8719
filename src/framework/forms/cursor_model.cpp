#include "framework/forms/cursor_model.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QBrush>
#include <QColor>
#include <QFont>

#include "framework/forms/form_control.h"
#include "framework/general_procedures.h"
#include "platform/db/cursor_estimate.h"
#include "platform/db/cursor_page.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace forms {

QString cursor_model::shown(const xbase::value& v)
{
    switch (v.type()) {
    case xbase::kind::null:
        return {};
    case xbase::kind::text:
    case xbase::kind::memo:
        return xbase::rtrim(v.text());
    case xbase::kind::date:
        return framework::date_text(v.as_date());
    case xbase::kind::datetime:
        return framework::datetime_text(v.as_datetime());
    case xbase::kind::logical:
        return v.logical() ? QStringLiteral("Y") : QStringLiteral("N");
    default:
        return xbase::to_text(v);
    }
}

cursor_model::cursor_model(QObject* parent) : QAbstractTableModel(parent)
{
    bold_.setBold(true);
}

cursor_model::~cursor_model()
{
    if (cursor_ && listener_ >= 0)
        cursor_->unlisten(listener_);
}

void cursor_model::set_cursor(db::cursor* c)
{
    beginResetModel();
    if (cursor_ && listener_ >= 0 && cursor_ != c)
        cursor_->unlisten(listener_);
    if (cursor_ != c || listener_ < 0)
        listener_ = c ? c->listen([this](const db::cursor_event& e) { on_event(e); }) : -1;
    cursor_ = c;
    forget();
    field_index_.clear();
    for (const QString& f : fields_)
        field_index_.push_back(c ? c->field_index(f) : -1);
    page_fields_.clear();
    for (int f : field_index_)
        if (f >= 0)
            page_fields_.push_back(f);
    for (const QString& f : also_read_)
        if (const int i = c ? c->field_index(f) : -1; i >= 0)
            page_fields_.push_back(i);
    std::sort(page_fields_.begin(), page_fields_.end());
    page_fields_.erase(std::unique(page_fields_.begin(), page_fields_.end()), page_fields_.end());
    painted_ = highlight_ = c && !c->eof() ? c->recno() : 0;
    endResetModel();
}

void cursor_model::forget()
{
    pending_seen_ = cursor_ && cursor_->has_pending();
    // the rows and the map's places they stood in go aside, for the next page read
    while (!rows_.empty() && int(spare_.size()) < 2 * page_ && int(spare_places_.size()) < 2 * page_) {
        auto place = rows_.extract(rows_.begin());
        spare_.push_back(std::move(place.mapped()));
        spare_places_.push_back(std::move(place));
    }
    rows_.clear();
    count_ = -1;
    count_guessed_ = false;
    top_rows_ = 0;
    guessed_ = false;
    moved_by_ = 0;
    grown_by_ = 0;
}

// The rows known were placed by an estimate and a read has met an end of the table: they
// stand `by` rows further down. The views hear of it after the read that found it (it is
// found while they ask for data); the row count is the same.
void cursor_model::settle(int by) const
{
    guessed_ = false;
    if (by == 0)
        return;
    std::map<int, db::row_view> moved;
    for (auto& [row, r] : rows_)
        moved.emplace(row + by, std::move(r));
    rows_ = std::move(moved);
    moved_by_ += by;
    tell_later();
}

void cursor_model::tell_later() const
{
    if (!std::exchange(tell_due_, true))
        QMetaObject::invokeMethod(const_cast<cursor_model*>(this), &cursor_model::tell_moved, Qt::QueuedConnection);
}

// The count was an estimate, the rows known stood at their distance from the bottom: the
// true count puts them `by` rows further down. The views hear of as many rows come in (or
// gone) at the top, where they look at rows read from the bottom; where they read the top
// (row `top_read`, else -1), at the end, and their indexes nearer the bottom than that row
// move with the rows known.
void cursor_model::settle_count(int by, int top_read) const
{
    count_guessed_ = false;
    if (by == 0)
        return;
    grown_at_end_ = top_read >= 0;
    grown_from_ = int((top_read + count_) / 2);
    count_ += by;
    std::map<int, db::row_view> moved;
    for (auto& [row, r] : rows_)
        if (row + by >= 0 && row + by < count_)
            moved.emplace(row + by, std::move(r));
    rows_ = std::move(moved);
    grown_by_ += by;
    tell_later();
}

// The count is needed exactly (the top is to be read, a row placed by its number): one count
// of the order's range.
void cursor_model::count_exactly(int top_read) const
{
    if (count_guessed_)
        settle_count(int(cursor_->visible_count() - count_), top_read);
}

// The same asked outside a view's reads (a row placed for the caller): the views hear of it
// at once, so that the row given is one they know.
void cursor_model::count_now()
{
    if (!cursor_ || !count_guessed_)
        return;
    count_exactly();
    if (tell_due_)
        tell_moved();
}

// The views' indexes on rows from `from` down move `by` rows.
void cursor_model::move_indexes(int from, int by)
{
    emit layoutAboutToBeChanged();
    const QModelIndexList was = persistentIndexList();
    QModelIndexList now;
    const int last = rowCount() - 1;
    for (const QModelIndex& i : was)
        now.push_back(i.row() < from ? i : index(std::clamp(i.row() + by, 0, last), i.column()));
    changePersistentIndexList(was, now);
    emit layoutChanged();
}

// Rows come in or gone under a count estimated before, told while the views know the count
// of before.
void cursor_model::tell_grown()
{
    const int grown = grown_by_;
    if (grown == 0 || views_behind()) {
        grown_by_ = 0;
        return;
    }
    changing_rows_ = true;
    const int told = rowCount();
    if (!grown_at_end_) {
        // above the rows they show: they scroll as far
        if (grown > 0)
            beginInsertRows({}, 0, grown - 1);
        else
            beginRemoveRows({}, 0, -grown - 1);
        grown_by_ = 0;
        if (grown > 0)
            endInsertRows();
        else
            endRemoveRows();
        changing_rows_ = false;
        emit rows_moved(grown);
        return;
    }
    // at the end: the rows read from the bottom keep their indexes (moved before rows go,
    // after rows came)
    if (grown < 0)
        move_indexes(grown_from_, grown);
    if (grown > 0)
        beginInsertRows({}, told, told + grown - 1);
    else
        beginRemoveRows({}, told + grown, told - 1);
    grown_by_ = 0;
    if (grown > 0) {
        endInsertRows();
        move_indexes(grown_from_, grown);
    } else {
        endRemoveRows();
    }
    changing_rows_ = false;
}

void cursor_model::tell_moved()
{
    tell_due_ = false;
    tell_grown();
    const int by = std::exchange(moved_by_, 0);
    if (by == 0)
        return;
    emit layoutAboutToBeChanged();
    const QModelIndexList was = persistentIndexList();
    QModelIndexList now;
    const int last = rowCount() - 1;
    for (const QModelIndex& i : was)
        now.push_back(index(std::clamp(i.row() + by, 0, last), i.column()));
    changePersistentIndexList(was, now);
    emit layoutChanged();
    emit rows_moved(by);
}

// The rows known stand at an estimated place and an end of the table is to be read (nearer
// than they are, or met out of place): their true place is the rank of the first of them,
// a count of the rows before it, which a read from that end costs as much as.
void cursor_model::settle_exactly() const
{
    if (!guessed_)
        return;
    if (rows_.empty()) {
        guessed_ = false;
        return;
    }
    const auto first = rows_.begin();
    settle(int(cursor_->rank(first->second.mark)) - first->first);
}

// The model follows its cursor: a move only moves the blue bar. A change of one row (a
// field replaced, a row appended, deleted or recalled, a work cursor's rows saved) changes,
// inserts or removes that row where the model knows every row from the top down to the last
// it read; any other change (rows reverted or read again, another order, a stored table's
// save, rows let go of or placed by an estimate) makes it read them again when the view next
// asks.
namespace {
// The field is named in the current order's key or filter: a change of it may move its row
// or take it out of the order (or its range). Read from the texts, so a name inside a longer
// name does not count, and a computed part or a filter that names the field does.
bool names_field(const QString& text, const QString& field)
{
    const auto word = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (qsizetype at = text.indexOf(field, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(field, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + field.size();
        if ((at == 0 || !word(text[at - 1])) && (end >= text.size() || !word(text[end])))
            return true;
    }
    return false;
}

bool orders_by(const db::cursor& c, int field)
{
    if (field < 0 || field >= c.field_count())
        return true;
    const QString& name = c.def().field(field).name;
    return names_field(c.key_expression(), name) || names_field(c.filter_expression(), name);
}
}  // namespace

// A field replaced in the current row that the order does not read leaves every row where
// it is: that row's cell changes alone (code that fills a form's rows field by field would
// otherwise have every grid over them read its first page again for each field).
bool cursor_model::replace_in_place(const db::cursor_event& e)
{
    if (orders_by(*cursor_, e.field))
        return false;
    for (auto& [row, view] : rows_) {
        if (view.mark.recno != e.recno)
            continue;
        if (size_t(e.field) < view.values.size()) {
            view.values[size_t(e.field)] = cursor_->get(e.field);
            if (const auto at = std::lower_bound(view.held.begin(), view.held.end(), e.field);
                !view.held.empty() && (at == view.held.end() || *at != e.field))
                view.held.insert(at, e.field);
        }
        std::erase(view.unread, e.field);
        const int columns = int(fields_.size());
        if (columns > 0 && !views_behind())
            emit dataChanged(index(row, 0), index(row, columns - 1));
    }
    return true;
}

// Every row from the top down to the last known is held, none placed by an estimate: a
// row's new place follows from the row before it.
bool cursor_model::prefix_known() const
{
    if (guessed_ || moved_by_ != 0 || int(rows_.size()) != top_rows_ || (count_ >= 0 && count_ != top_rows_))
        return false;
    return rows_.empty() || (rows_.begin()->first == 0 && std::prev(rows_.end())->first == top_rows_ - 1);
}

void cursor_model::remove_row(int row)
{
    changing_rows_ = true;
    beginRemoveRows({}, row, row);
    auto it = rows_.find(row);
    if (it != rows_.end())
        it = rows_.erase(it);
    std::map<int, db::row_view> below;
    while (it != rows_.end()) {
        below.emplace_hint(below.end(), it->first - 1, std::move(it->second));
        it = rows_.erase(it);
    }
    rows_.merge(below);
    --top_rows_;
    if (count_ >= 0)
        --count_;
    endRemoveRows();
    changing_rows_ = false;
}

void cursor_model::insert_row(int row, db::row_view&& view)
{
    changing_rows_ = true;
    beginInsertRows({}, row, row);
    std::map<int, db::row_view> below;
    for (auto it = rows_.lower_bound(row); it != rows_.end();) {
        below.emplace_hint(below.end(), it->first + 1, std::move(it->second));
        it = rows_.erase(it);
    }
    rows_.merge(below);
    rows_.emplace(row, std::move(view));
    ++top_rows_;
    if (count_ >= 0)
        ++count_;
    endInsertRows();
    changing_rows_ = false;
}

// The current row `recno` may have moved, come into the order or left it: it is read with
// the row before it, taken out where it stood and put in after that row. False when the
// rows known cannot tell its place (the caller reads them again).
bool cursor_model::relocate(long long recno)
{
    if (suspended_ || !prefix_known() || cursor_->eof() || cursor_->bof() || cursor_->recno() != recno)
        return false;
    if (count_ < 0 && top_rows_ == 0)
        return true;  // nothing read yet: no view knows a row
    std::vector<db::row_view> around = read(cursor_->mark(), 2, true, true);
    const bool shown = !around.empty() && around.back().mark.recno == recno;
    long long before = 0;
    if (shown && around.size() == 2)
        before = around.front().mark.recno;
    for (const auto& [row, view] : rows_)
        if (view.mark.recno == recno) {
            remove_row(row);
            break;
        }
    if (!shown)
        return true;
    int at = 0;
    if (before != 0) {
        at = -1;
        for (const auto& [row, view] : rows_)
            if (view.mark.recno == before) {
                at = row + 1;
                break;
            }
        if (at < 0) {
            // After every row known: the rows further down are read from the last of them.
            if (count_ < 0)
                return true;
            reload();
            return true;
        }
    }
    insert_row(at, std::move(around.back()));
    return true;
}

// A row shown became changed (a stored row's first change, a deleted one shown as such
// recalled): it keeps its place and its values. False when it is not shown (a recalled row
// comes back: it is placed by the caller).
bool cursor_model::state_in_place(long long recno)
{
    for (auto& [row, view] : rows_)
        if (view.mark.recno == recno) {
            view.state = db::row_state::changed;
            if (!views_behind() && !fields_.isEmpty())
                emit dataChanged(index(row, 0), index(row, int(fields_.size()) - 1));
            return true;
        }
    return false;
}

// A work cursor's pending rows were stored (no other session writes its rows): the rows
// known keep their places, appended ones under their new numbers, read again for what the
// save gave them (a counter's value); each is checked against the row before it.
bool cursor_model::apply_saved(const db::cursor_event& e)
{
    if (suspended_ || !prefix_known() || !cursor_->is_work())
        return false;
    if (count_ < 0 && top_rows_ == 0)
        return true;
    const std::map<long long, long long> renumbered(e.renumbered.begin(), e.renumbered.end());
    const std::vector<long long> pending = cursor_->pending_rows();  // sorted
    const auto still_pending = [&](long long recno) { return std::binary_search(pending.begin(), pending.end(), recno); };
    std::vector<int> fresh;
    for (auto& [row, view] : rows_) {
        if (view.mark.recno < 0) {
            const auto it = renumbered.find(view.mark.recno);
            if (it == renumbered.end()) {
                if (view.state == db::row_state::deleted || !still_pending(view.mark.recno))
                    return false;  // an appended row deleted again: gone with the save
                continue;          // not in this save
            }
            view.mark.recno = it->second;
            fresh.push_back(row);
        } else if (view.state == db::row_state::changed && !still_pending(view.mark.recno)) {
            view.state = db::row_state::stored;
        }
    }
    if (fresh.size() > 64)
        return false;
    for (int row : fresh) {
        std::vector<db::row_view> around = read(cursor_->mark_of(rows_.at(row).mark.recno), 2, true, true);
        if (around.empty() || around.back().mark.recno != rows_.at(row).mark.recno)
            return false;
        const long long before = around.size() == 2 ? around.front().mark.recno : 0;
        if (before != (row == 0 ? 0 : rows_.at(row - 1).mark.recno))
            return false;
        rows_.at(row) = std::move(around.back());
    }
    painted_ = highlight_ = cursor_->eof() ? 0 : cursor_->recno();
    if (!rows_.empty() && !fields_.isEmpty() && !views_behind())
        emit dataChanged(index(0, 0), index(top_rows_ - 1, int(fields_.size()) - 1));
    return true;
}

void cursor_model::on_event(const db::cursor_event& e)
{
    const bool on_row = cursor_ && cursor_->on_row() && cursor_->recno() == e.recno;
    switch (e.kind) {
    case db::event_kind::moved:
        set_highlight(e.recno);
        break;
    case db::event_kind::field_replaced:
        pending_seen_ = true;
        if (!on_row || (!replace_in_place(e) && !relocate(e.recno)))
            reload();
        break;
    case db::event_kind::row_state:
        pending_seen_ = true;
        if (!on_row
            || !((cursor_->state() == db::row_state::changed && state_in_place(e.recno)) || relocate(e.recno)))
            reload();
        break;
    case db::event_kind::saved:
        if (!cursor_ || !apply_saved(e))
            reload();
        else
            pending_seen_ = cursor_->has_pending();
        break;
    case db::event_kind::reverted:
        // Nothing was pending (a form's add reverts first): no row changes.
        if (e.recno != 0 || pending_seen_)
            reload();
        else
            follow_current();
        break;
    case db::event_kind::closed:
        beginResetModel();
        cursor_ = nullptr;
        listener_ = -1;
        forget();
        endResetModel();
        break;
    default:
        reload();
        break;
    }
}

void cursor_model::set_fields(const QStringList& fields)
{
    fields_ = fields;
    headers_.resize(size_t(fields.size()));
    align_.resize(size_t(fields.size()), Qt::AlignLeft | Qt::AlignVCenter);
    set_cursor(cursor_);
}

void cursor_model::set_column_text(int column, std::function<QString(int row)> text)
{
    if (text)
        column_text_[column] = std::move(text);
    else
        column_text_.erase(column);
}

void cursor_model::cells_changed(int first, int last)
{
    const int columns = int(fields_.size());
    if (first >= 0 && first <= last && columns > 0 && !views_behind())
        emit dataChanged(index(first, 0), index(last, columns - 1));
}

void cursor_model::set_tick_column(int column, std::function<bool(int row, bool ticked)> tick)
{
    if (tick)
        tick_[column] = std::move(tick);
    else
        tick_.erase(column);
}

void cursor_model::also_read(const QStringList& fields)
{
    also_read_ = fields;
    set_cursor(cursor_);
}

// Rows with the fields the model shows or reads along only (a grid over a table of many
// fields reads a few, and those its order's index covers cost no look at the row).
std::vector<db::row_view> cursor_model::read(const db::bookmark& from, int n, bool backward, bool include_from) const
{
    if (page_fields_.empty())
        return cursor_->read_page(from, n, backward, include_from);
    return db::read_page_of(*cursor_, from, n, backward, include_from, page_fields_, &spare_);
}

void cursor_model::set_header(int column, const QString& text, Qt::Alignment align)
{
    if (column < 0 || column >= int(headers_.size()))
        return;
    headers_[size_t(column)] = text;
    align_[size_t(column)] = align;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void cursor_model::set_alignment(int column, Qt::Alignment align)
{
    if (column >= 0 && column < int(align_.size()))
        align_[size_t(column)] = align;
}

void cursor_model::set_editable(bool on)
{
    editable_ = on;
}

long long cursor_model::count_rows() const
{
    if (count_ < 0 && cursor_)
        count_ = cursor_->visible_count();
    return cursor_ ? count_ : 0;
}

// The first page from the top; a table that ends within it is counted by that.
void cursor_model::prime() const
{
    if (cursor_ && count_ < 0 && top_rows_ == 0)
        extend_top(first_page);
}

// Reads `more` rows after those known from the top; reaching the end counts the table.
void cursor_model::extend_top(int more) const
{
    db::bookmark from;
    if (top_rows_ > 0) {
        const auto it = rows_.find(top_rows_ - 1);
        if (it == rows_.end()) {
            // The row was let go of: read again from the nearest row known before it.
            fetch(top_rows_ - 1);
            return extend_top(more);
        }
        from = it->second.mark;
    }
    std::vector<db::row_view> page = read(from, more + 1, false, false);
    const bool ends = int(page.size()) <= more;
    if (!ends)
        page.pop_back();
    const int first = top_rows_;
    top_rows_ += int(page.size());
    store_page(first, std::move(page));
    if (ends)
        count_ = top_rows_;
    trim_cache(top_rows_ - 1);
}

long long cursor_model::shown_rows() const
{
    prime();
    return count_ >= 0 ? count_ : top_rows_;
}

bool cursor_model::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && cursor_ && count_ < 0;
}

void cursor_model::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const long long before = shown_rows();
    extend_top(first_page);
    const long long after = shown_rows();
    if (after > before && !views_behind()) {
        beginInsertRows({}, int(before), int(after - 1));
        endInsertRows();
    }
}

void cursor_model::know_count()
{
    count_now();
    if (!cursor_ || count_ >= 0)
        return;
    const long long before = shown_rows();
    if (count_ >= 0)
        return;
    const long long n = cursor_->visible_count();
    const bool tell = n > before && !views_behind();
    if (tell)
        beginInsertRows({}, int(before), int(n - 1));
    count_ = n;
    if (tell)
        endInsertRows();
}

int cursor_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_rows() - grown_by_);
}

int cursor_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(fields_.size());
}

void cursor_model::store_page(int first_row, std::vector<db::row_view>&& page) const
{
    for (size_t i = 0; i < page.size(); ++i) {
        if (spare_places_.empty()) {
            rows_.insert_or_assign(first_row + int(i), std::move(page[i]));
            continue;
        }
        auto place = std::move(spare_places_.back());
        spare_places_.pop_back();
        place.key() = first_row + int(i);
        place.mapped() = std::move(page[i]);
        auto in = rows_.insert(std::move(place));
        if (!in.inserted) {
            in.position->second = std::move(in.node.mapped());
            spare_places_.push_back(std::move(in.node));
        }
    }
}

// Reads from a known row (its bookmark; empty = the top reading forward, the bottom
// reading backward) towards `target`, and a page beyond it.
void cursor_model::read_around(int known_row, const db::bookmark& from, int target) const
{
    if (target > known_row || (from.empty() && known_row == 0)) {
        const bool from_top = from.empty() && known_row == 0;
        const int n = target - known_row + page_;
        std::vector<db::row_view> page = read(from, n, false, from_top);
        const int m = int(page.size());
        store_page(from_top ? 0 : known_row + 1, std::move(page));
        // From an estimated place: the end met is the last row; rows read up to the last
        // place without meeting the end may have more after them.
        if (guessed_ && count_ >= 0) {
            if (m < n)
                settle(int(count_) - 1 - (known_row + m));
            else if (known_row + m >= count_ - 1)
                settle_exactly();
        }
    } else {
        const bool from_bottom = from.empty();
        // From the bottom the rows up to the target are those a view opened there shows (it
        // asks for its top row first); the page beyond is read when it scrolls up to it.
        const int n = known_row - target + (from_bottom ? 1 : page_);
        std::vector<db::row_view> page = read(from, n, true, from_bottom);
        const int m = int(page.size());
        // The rows come in the order's order and end right before the known row (at it from
        // the bottom).
        const int last = from_bottom ? known_row : known_row - 1;
        store_page(last - m + 1, std::move(page));
        // From an estimated place: the start met is row 0; rows read down to row 0 without
        // meeting the start may have more before them.
        if (guessed_) {
            if (m < n)
                settle(m - 1 - last);
            else if (last - m + 1 <= 0)
                settle_exactly();
        } else if (count_guessed_) {
            if (m < n)
                settle_count(m - 1 - last, -1);
            else if (last - m + 1 <= 0)
                count_exactly();
        }
    }
}

void cursor_model::trim_cache(int around) const
{
    const int keep = 16 * page_;
    if (int(rows_.size()) <= 2 * keep)
        return;
    rows_.erase(rows_.begin(), rows_.lower_bound(around - keep));
    rows_.erase(rows_.upper_bound(around + keep), rows_.end());
}

const db::row_view* cursor_model::fetch(int row) const
{
    if (!cursor_ || row < 0 || row >= shown_rows())
        return nullptr;
    if (auto it = rows_.find(row); it != rows_.end())
        return &it->second;
    // From the nearest row known: the top, the bottom (once counted), or a row read before.
    int from = 0;
    db::bookmark mark;
    int distance = row + 1;
    if (count_ >= 0 && int(count_) - 1 - row < distance) {
        from = int(count_) - 1;
        distance = from - row;
    }
    auto after = rows_.lower_bound(row);
    if (after != rows_.end() && after->first - row < distance) {
        from = after->first;
        mark = after->second.mark;
        distance = after->first - row;
    }
    if (after != rows_.begin()) {
        auto before = std::prev(after);
        if (row - before->first < distance) {
            from = before->first;
            mark = before->second.mark;
        }
    }
    // An end nearer than the rows placed by an estimate: they move to their true place first.
    if (guessed_ && mark.empty())
        settle_exactly();
    // The top nearer than the rows placed from the bottom of an estimated count: the count
    // first, which moves them to their true place (the top is then row 0).
    if (count_guessed_ && mark.empty() && from == 0) {
        count_exactly(row);
        return fetch(row);
    }
    read_around(from, mark, row);
    trim_cache(row);
    auto it = rows_.find(row);
    return it == rows_.end() ? nullptr : &it->second;
}

// The row with `field` read: a field its page left out (a memo) is read for the rows whose
// cells are asked for, not for every row of the page.
const db::row_view* cursor_model::fetch_field(int row, int field) const
{
    const db::row_view* r = fetch(row);
    if (r && std::find(r->unread.begin(), r->unread.end(), field) != r->unread.end()) {
        try {
            cursor_->read_rest(rows_.at(row));
        } catch (const db::error&) {
            // shown blank, as a row that is gone meanwhile
        }
    }
    return r;
}

QVariant cursor_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const db::row_view* r = fetch(index.row());
    return r ? cell(*r, index, role) : QVariant();
}

bool cursor_model::highlighted(int row) const
{
    const db::row_view* r = fetch(row);
    return r && highlight_ != 0 && r->mark.recno == highlight_;
}

void cursor_model::multiData(const QModelIndex& index, QModelRoleDataSpan roles) const
{
    const db::row_view* r = index.isValid() ? fetch(index.row()) : nullptr;
    for (QModelRoleData& d : roles)
        d.setData(r ? cell(*r, index, d.role()) : QVariant());
}

QVariant cursor_model::cell(const db::row_view& r, const QModelIndex& index, int role) const
{
    // The colours are made once: a grid asks for them at every cell it paints.
    static const QVariant blue = QBrush(QColor(0, 0, 255)), white = QBrush(QColor(255, 255, 255)),
                          black = QBrush(QColor(0, 0, 0));
    const bool current = r.mark.recno == highlight_;
    switch (role) {
    case Qt::CheckStateRole: {
        const int f = field_index_[size_t(index.column())];
        if (f < 0 || !tick_.count(index.column()))
            return {};
        const xbase::value& v = fetch_field(index.row(), f)->values[size_t(f)];
        return v.is_logical() && v.logical() ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (tick_.count(index.column()))
            return QString();   // the box alone
        if (const auto shown_by_form = column_text_.find(index.column()); shown_by_form != column_text_.end())
            return shown_by_form->second(index.row());
        const int f = field_index_[size_t(index.column())];
        if (f < 0)
            return {};
        const QString text = shown(fetch_field(index.row(), f)->values[size_t(f)]);
        return cell_text ? QVariant(cell_text(index.row(), index.column(), text)) : QVariant(text);
    }
    case Qt::BackgroundRole:
        if (!current && row_colors)
            if (const QColor c = row_colors(index.row()).back; c.isValid())
                return QBrush(c);
        return current ? blue : white;
    case Qt::ForegroundRole:
        if (!current && row_colors)
            if (const QColor c = row_colors(index.row()).text; c.isValid())
                return QBrush(c);
        return current ? white : black;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(align_[size_t(index.column())]);
    case Qt::FontRole:
        if (bold_row && bold_row(index.row()))
            return bold_;
        if (const auto it = column_fonts_.find(index.column()); it != column_fonts_.end())
            return it->second;
        return {};
    default:
        return {};
    }
}

QVariant cursor_model::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Vertical && row_marks_)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (o != Qt::Horizontal || section < 0 || section >= int(headers_.size()))
        return QAbstractTableModel::headerData(section, o, role);
    if (role == Qt::DisplayRole)
        return headers_[size_t(section)];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(align_[size_t(section)]);
    if (role == Qt::FontRole)
        if (const auto it = column_fonts_.find(section); it != column_fonts_.end())
            return it->second;
    if (const auto it = header_colors_.find(section); it != header_colors_.end()) {
        if (role == Qt::ForegroundRole)
            return QBrush(it->second.first);
        if (role == Qt::BackgroundRole && it->second.second.isValid())
            return QBrush(it->second.second);
    }
    return {};
}

void cursor_model::set_header_colors(int column, const QColor& text, const QColor& back)
{
    // A grid that paints its headers at each step gives most of them the colours they have:
    // the views are told of a header that changes only.
    const std::pair<QColor, QColor> colors{text, back};
    if (const auto it = header_colors_.find(column); it != header_colors_.end() && it->second == colors)
        return;
    header_colors_[column] = colors;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void cursor_model::set_column_font(int column, const QFont& font)
{
    column_fonts_[column] = font;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

Qt::ItemFlags cursor_model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_ && index.isValid() && field_index_[size_t(index.column())] >= 0)
        f |= Qt::ItemIsEditable;
    if (index.isValid() && tick_.count(index.column()))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool cursor_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == Qt::CheckStateRole) {
        const auto tick = index.isValid() ? tick_.find(index.column()) : tick_.end();
        if (tick == tick_.end())
            return false;
        // copied: the form's answer may read the rows again
        const auto decide = tick->second;
        const bool taken = decide(index.row(), value.toInt() == Qt::Checked);
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        return taken;
    }
    if (!editable_ || role != Qt::EditRole || !index.isValid() || !go_row(index.row()))
        return false;
    const int f = field_index_[size_t(index.column())];
    if (f < 0)
        return false;
    const xbase::value old = cursor_->get(f);
    const QString text = value.toString();
    xbase::value v;
    switch (old.type()) {
    case xbase::kind::text:
    case xbase::kind::memo:
        v = xbase::value(text);
        break;
    case xbase::kind::date:
        v = xbase::value(xbase::ctod(text, cursor_->owner().settings()));
        // a typed date the calendar does not have (02/31) is refused, not stored empty
        if (v.as_date().empty() && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); })) {
            refusal_ = QStringLiteral("Please type a date of the calendar. (") + text.trimmed() + u')';
            return false;
        }
        break;
    case xbase::kind::logical:
        v = xbase::value(text.startsWith(u'Y', Qt::CaseInsensitive) || text.startsWith(u'T', Qt::CaseInsensitive));
        break;
    default:
        v = xbase::value(xbase::val(text, cursor_->owner().settings()));
        break;
    }
    if (std::optional<QString> range = number_range_refusal(cursor_->def().field(f), v)) {
        refusal_ = std::move(*range);
        return false;
    }
    try {
        cursor_->replace(f, v);
    } catch (const db::error&) {
        return false;
    }
    return true;
}

long long cursor_model::record_at(int row) const
{
    const db::row_view* r = fetch(row);
    return r ? r->mark.recno : 0;
}

xbase::value cursor_model::value_at(int row, int column) const
{
    if (column < 0 || column >= int(field_index_.size()) || field_index_[size_t(column)] < 0)
        return xbase::value::null();
    const int f = field_index_[size_t(column)];
    const db::row_view* r = fetch_field(row, f);
    return r ? r->values[size_t(f)] : xbase::value::null();
}

xbase::value cursor_model::field_at(int row, int field) const
{
    const db::row_view* r = fetch_field(row, field);
    if (!r || field < 0 || field >= int(r->values.size()))
        return xbase::value::null();
    if (page_fields_.empty() || std::binary_search(page_fields_.begin(), page_fields_.end(), field))
        return r->values[size_t(field)];
    std::vector<db::row_view> whole = cursor_->read_page(r->mark, 1, false, true);
    if (!whole.empty())
        cursor_->read_rest(whole.front());
    return whole.empty() || whole.front().mark.recno != r->mark.recno || field >= int(whole.front().values.size())
               ? xbase::value::null()
               : whole.front().values[size_t(field)];
}

int cursor_model::row_of_current()
{
    if (!cursor_ || cursor_->eof())
        return -1;
    db::cursor& c = *cursor_;
    const long long rec = c.recno();
    std::map<long long, int> known;
    for (const auto& [row, r] : rows_) {
        if (r.mark.recno == rec)
            return row;
        known.emplace(r.mark.recno, row);
    }
    // A page either way reaches a row read before, the top or the bottom (their bookmarks
    // are enough to tell); a row further from all of them is placed far. A page is more
    // than a view shows.
    const db::bookmark here = c.mark();
    const int reach = page_;
    // Knowing no row, a model near the bottom of an order large enough for an estimated count
    // is placed from the bottom under it (a list opened on its last rows): the bookmarks above
    // the row, read to find a row known there or the top, would tell nothing.
    std::optional<std::vector<db::row_view>> below;
    if (known.empty() && count_ < 0 && !exact_rows_) {
        below = db::read_page_of(c, here, reach, false, false, {});
        if (int(below->size()) < reach && guess_count(reach + int(below->size()) + 1))
            return int(count_) - 1 - int(below->size());
    }
    std::vector<db::row_view> before = db::read_page_of(c, here, reach, true, false, {});
    for (size_t i = before.size(); i-- > 0;)
        if (auto it = known.find(before[i].mark.recno); it != known.end())
            return it->second + int(before.size() - i);
    if (int(before.size()) < reach) {
        // Near the top of rows placed from the bottom of an estimated count: counted, so that
        // a far row sought next is placed without a count of its own.
        count_now();
        settle_exactly();
        const int row = int(before.size());
        while (row >= shown_rows() && canFetchMore({}))
            fetchMore({});
        return row;
    }
    std::vector<db::row_view> after = below ? std::move(*below) : db::read_page_of(c, here, reach, false, false, {});
    for (size_t i = 0; i < after.size(); ++i)
        if (auto it = known.find(after[i].mark.recno); it != known.end())
            return it->second - int(i + 1);
    if (int(after.size()) < reach) {
        // Near the bottom: its rows are placed from the bottom, under a count estimated, where
        // the order is large enough for its count to cost more than its last page.
        if (count_ < 0 && guess_count(reach + int(after.size()) + 1))
            return int(count_) - 1 - int(after.size());
        know_count();
        settle_exactly();
        return int(count_rows()) - 1 - int(after.size());
    }
    know_count();
    const int row = place_far(here);
    // Known from now on, with half a page either way: the rows around it are read from
    // here, not from the top, and a view that shows it at its top or its bottom finds the
    // rows it paints (it would read a page beyond them from the row).
    const int half = page_ / 2;
    std::vector<db::row_view> up = read(here, half, true, false);
    std::vector<db::row_view> down = read(here, half + 1, false, true);
    if (down.empty() || down.front().mark.recno != here.recno)
        return row;
    // Both ends lie further than a page (the reach said so); rows that say otherwise (another
    // desk's write in between) are not taken: the row alone is.
    if (int(up.size()) < half || int(down.size()) <= half) {
        rows_.insert_or_assign(row, std::move(down.front()));
        return row;
    }
    store_page(row - half, std::move(up));
    store_page(row, std::move(down));
    return row;
}

// An estimated count in place of a count, at least `least` rows: false where the order is small
// (a count costs little), a sample says too little, or the rows are to stand at their exact
// numbers. The rows known from the top are let go of: every row known stands at its distance
// from the bottom.
bool cursor_model::guess_count(long long least)
{
    if (exact_rows_ || count_ >= 0)
        return false;
    const long long n = db::estimated_count(*cursor_);
    if (n < estimate_from_)
        return false;
    const long long told = top_rows_;  // the rows the views know (none unless they asked)
    const long long guess = std::max(n, least);
    const bool tell = guess > told && !views_behind();
    // Meanwhile the row count is those the views know, not a first page read from the top.
    count_ = told;
    if (tell)
        beginInsertRows({}, int(told), int(guess - 1));
    let_go();
    top_rows_ = 0;
    count_ = guess;
    count_guessed_ = true;
    if (tell)
        endInsertRows();
    return true;
}

// A row far from every row known, at least a reach of rows from either end: in a large table
// where a sample places its key (the rows known before are let go of, so that every row known
// stands in the same place), else at its rank, one count over the order's index range.
int cursor_model::place_far(const db::bookmark& here)
{
    db::cursor& c = *cursor_;
    count_now();
    const long long n = count_rows();
    if (!exact_rows_ && n >= estimate_from_) {
        const double share = db::estimated_place(c, here);
        if (share >= 0) {
            const long long reach = page_;
            let_go();
            guessed_ = true;
            return int(std::clamp(std::llround(share * double(n)), reach, n - 1 - reach));
        }
    }
    if (guessed_) {
        let_go();
        guessed_ = false;
    }
    return int(std::min(c.rank(here), n - 1));
}

// The rows known are let go of for rows read elsewhere: they are freed after the event
// loop's turn (each holds its bookmark's key and its fields' values, and a few hundred of
// them cost a share of the keystroke that seeks far), or with the model. Every lot let go of
// before the turn waits for it: a list opened on its last rows lets go of the rows read from
// the top, and the seek that follows lets go of those read at the bottom.
void cursor_model::let_go()
{
    if (rows_.empty())
        return;
    letting_go_.push_back(std::move(rows_));
    rows_.clear();
    if (std::exchange(free_due_, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            free_due_ = false;
            letting_go_.clear();
        },
        Qt::QueuedConnection);
}

bool cursor_model::go_row(int row)
{
    const long long rec = record_at(row);
    if (!rec)
        return false;
    try {
        if (!cursor_->go_record(rec))
            return false;
    } catch (const db::error&) {
        return false;
    }
    set_highlight(rec);
    // A move the view asked for is painted at once: the view may open an editor on the row
    // next, and a later repaint of that row would hand the editor the stored value again.
    if (paint_due_)
        paint_highlight();
    return true;
}

void cursor_model::set_highlight(long long recno)
{
    if (recno == highlight_)
        return;
    highlight_ = recno;
    // The views are told at the event loop's turn: a walk of the cursor over the list moves
    // the bar at every row, and only where it was painted and where it stands now matter.
    if (std::exchange(paint_due_, true))
        return;
    QMetaObject::invokeMethod(this, [this] { paint_highlight(); }, Qt::QueuedConnection);
}

void cursor_model::paint_highlight()
{
    paint_due_ = false;
    const long long was = std::exchange(painted_, highlight_);
    if (was == highlight_ || views_behind())
        return;
    // Only the rows of the old and the new bar are painted again (rows not read yet are
    // painted as they come).
    for (const auto& [row, r] : rows_)
        if (r.mark.recno == was || r.mark.recno == highlight_)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

void cursor_model::reload()
{
    if (suspended_) {
        forget();
        highlight_ = cursor_ && !cursor_->eof() ? cursor_->recno() : 0;
        stale_ = true;
        return;
    }
    beginResetModel();
    forget();
    painted_ = highlight_ = cursor_ && !cursor_->eof() ? cursor_->recno() : 0;
    endResetModel();
}

void cursor_model::set_suspended(bool on)
{
    suspended_ = on;
    if (!on && std::exchange(stale_, false))
        reload();
}

void cursor_model::follow_current()
{
    set_highlight(cursor_ && !cursor_->eof() ? cursor_->recno() : 0);
}

}  // namespace forms
