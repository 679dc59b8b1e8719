#include "framework/forms/cursor_model.h"

#include <QBrush>
#include <QColor>

#include "framework/general_procedures.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace forms {

namespace {

// Puts the cursor back where it stood when the model is done reading.
class kept_position {
public:
    explicit kept_position(db::cursor& c) : c_(c), eof_(c.eof()), rec_(c.eof() ? 0 : c.recno()) {}
    ~kept_position()
    {
        try {
            if (eof_) {
                if (c_.go_bottom())
                    c_.skip(1);
            } else {
                c_.go_record(rec_);
            }
        } catch (const db::error&) {
            c_.go_top();
        }
    }
    kept_position(const kept_position&) = delete;
    kept_position& operator=(const kept_position&) = delete;

private:
    db::cursor& c_;
    bool eof_;
    long long rec_;
};

QString shown(const xbase::value& v)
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

}  // namespace

cursor_model::cursor_model(QObject* parent) : QAbstractTableModel(parent) {}

cursor_model::~cursor_model() = default;

void cursor_model::set_cursor(db::cursor* c)
{
    beginResetModel();
    cursor_ = c;
    rows_.clear();
    count_ = -1;
    field_index_.clear();
    for (const QString& f : fields_)
        field_index_.push_back(c ? c->field_index(f) : -1);
    highlight_ = c && !c->eof() ? c->recno() : 0;
    endResetModel();
}

void cursor_model::set_fields(const QStringList& fields)
{
    fields_ = fields;
    headers_.resize(size_t(fields.size()));
    align_.resize(size_t(fields.size()), Qt::AlignLeft | Qt::AlignVCenter);
    set_cursor(cursor_);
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

namespace {

// The stored rows of the cursor's table through one SQL count, adjusted by the cursor's own
// pending rows (appended rows count, rows it marked deleted do not). Only for orders that
// list every row; -1 when the count has to walk.
long long counted_by_sql(db::cursor& c)
{
    if (c.is_read_only() || !c.filter_expression().trimmed().isEmpty())
        return -1;
    long long n = -1;
    try {
        c.owner().read_rows(QStringLiteral("SELECT COUNT(*) FROM ") + (c.is_work() ? c.alias() : c.table()), {},
                            [&](const std::vector<xbase::value>& r) {
                                n = r[0].number().to_int();
                                return false;
                            });
    } catch (const db::error&) {
        return -1;
    }
    if (n < 0)
        return -1;
    const std::vector<long long> pending = c.pending_rows();
    if (pending.empty())
        return n;
    kept_position keep(c);
    c.set_show_deleted(true);
    for (long long r : pending) {
        try {
            if (!c.go_record(r))
                continue;
        } catch (const db::error&) {
            continue;
        }
        if (r < 0 && !c.is_deleted())
            ++n;  // appended, not stored yet
        else if (r > 0 && c.is_deleted())
            --n;  // stored, marked deleted in this cursor
    }
    c.set_show_deleted(false);
    return n;
}

}  // namespace

long long cursor_model::count_rows() const
{
    if (count_ < 0 && cursor_) {
        count_ = counted_by_sql(*cursor_);
        if (count_ < 0)
            count_ = cursor_->count();
    }
    return cursor_ ? count_ : 0;
}

int cursor_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(count_rows());
}

int cursor_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(fields_.size());
}

cursor_model::row_data cursor_model::snapshot() const
{
    row_data r;
    r.recno = cursor_->recno();
    r.values.reserve(field_index_.size());
    for (int f : field_index_)
        r.values.push_back(f < 0 ? xbase::value::null() : cursor_->get(f));
    return r;
}

// Steps from a row whose record is known (or from the top, known_row 0 with recno 0, or the
// bottom, recno -1) to `target`, keeping the rows near it, and one page further on.
void cursor_model::read_from(int known_row, long long known_recno, int target) const
{
    db::cursor& c = *cursor_;
    kept_position keep(c);
    bool on = known_recno == 0 ? c.go_top() : known_recno == -1 ? c.go_bottom() : c.go_record(known_recno);
    if (!on)
        return;
    const int last = int(count_rows()) - 1;
    const int step = target >= known_row ? 1 : -1;
    const int end = std::clamp(target + step * (page_ - 1), 0, last);
    for (int row = known_row;; row += step) {
        if (c.eof() || c.bof() && row != known_row)
            break;
        if (std::abs(row - target) < 2 * page_ || (step > 0 ? row >= target : row <= target))
            rows_.try_emplace(row, snapshot());
        if (row == end)
            break;
        c.skip(step);
        if (step < 0 && c.bof())
            break;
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

const cursor_model::row_data* cursor_model::fetch(int row) const
{
    if (!cursor_ || row < 0 || row >= count_rows())
        return nullptr;
    if (auto it = rows_.find(row); it != rows_.end())
        return &it->second;
    // Start from the nearest row already known: the top, the bottom, or a row read before.
    int from = 0;
    long long rec = 0;
    int distance = row;
    const int last = int(count_rows()) - 1;
    if (last - row < distance) {
        from = last;
        rec = -1;
        distance = last - row;
    }
    auto after = rows_.lower_bound(row);
    if (after != rows_.end() && after->first - row < distance) {
        from = after->first;
        rec = after->second.recno;
        distance = after->first - row;
    }
    if (after != rows_.begin()) {
        auto before = std::prev(after);
        if (row - before->first < distance) {
            from = before->first;
            rec = before->second.recno;
        }
    }
    read_from(from, rec, row);
    trim_cache(row);
    auto it = rows_.find(row);
    return it == rows_.end() ? nullptr : &it->second;
}

QVariant cursor_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const row_data* r = fetch(index.row());
    if (!r)
        return {};
    const bool current = r->recno == highlight_;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return shown(r->values[size_t(index.column())]);
    case Qt::BackgroundRole:
        return current ? QBrush(QColor(0, 0, 255)) : QBrush(QColor(255, 255, 255));
    case Qt::ForegroundRole:
        return current ? QBrush(QColor(255, 255, 255)) : QBrush(QColor(0, 0, 0));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(align_[size_t(index.column())]);
    default:
        return {};
    }
}

QVariant cursor_model::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || section < 0 || section >= int(headers_.size()))
        return QAbstractTableModel::headerData(section, o, role);
    if (role == Qt::DisplayRole)
        return headers_[size_t(section)];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(align_[size_t(section)]);
    return {};
}

Qt::ItemFlags cursor_model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_ && index.isValid() && field_index_[size_t(index.column())] >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool cursor_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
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
        v = xbase::value(xbase::ctod(text));
        break;
    case xbase::kind::logical:
        v = xbase::value(text.startsWith(u'Y', Qt::CaseInsensitive) || text.startsWith(u'T', Qt::CaseInsensitive));
        break;
    default:
        v = xbase::value(xbase::val(text));
        break;
    }
    try {
        cursor_->replace(f, v);
    } catch (const db::error&) {
        return false;
    }
    rows_.erase(index.row());
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

long long cursor_model::record_at(int row) const
{
    const row_data* r = fetch(row);
    return r ? r->recno : 0;
}

xbase::value cursor_model::value_at(int row, int column) const
{
    const row_data* r = fetch(row);
    if (!r || column < 0 || column >= int(r->values.size()))
        return xbase::value::null();
    return r->values[size_t(column)];
}

namespace {

// Rows before the current record in an order whose key joins text fields: one SQL count
// over the stored rows (the cursor's pending rows aside). -1 when the key is of another kind.
long long rank_by_sql(db::cursor& c)
{
    const QStringList parts = c.key_expression().remove(u' ').split(u'+');
    QStringList columns;
    for (const QString& p : parts) {
        const int f = c.field_index(p);
        if (f < 0 || c.def().field(f).type != xbase::kind::text)
            return -1;
        columns << c.def().field(f).name;
    }
    const xbase::value key = c.key_value();
    if (!key.is_text() || c.is_read_only() || !c.filter_expression().trimmed().isEmpty())
        return -1;
    long long n = -1;
    try {
        c.owner().read_rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 < ?")
                                .arg(c.is_work() ? c.alias() : c.table(), columns.join(QStringLiteral(" || "))),
                            {key}, [&](const std::vector<xbase::value>& r) {
                                n = r[0].number().to_int();
                                return false;
                            });
    } catch (const db::error&) {
        return -1;
    }
    return n;
}

}  // namespace

int cursor_model::row_of_current() const
{
    if (!cursor_ || cursor_->eof())
        return -1;
    db::cursor& c = *cursor_;
    const long long rec = c.recno();
    std::map<long long, int> known;
    for (const auto& [row, r] : rows_) {
        if (r.recno == rec)
            return row;
        known.emplace(r.recno, row);
    }
    // A few steps either way reach a row read before, the top or the bottom.
    const int reach = 4 * page_;
    {
        kept_position keep(c);
        for (int steps = 1; steps <= reach; ++steps) {
            c.skip(-1);
            if (c.bof())
                return steps - 1;
            if (auto it = known.find(c.recno()); it != known.end())
                return it->second + steps;
        }
    }
    {
        kept_position keep(c);
        for (int steps = 1; steps <= reach; ++steps) {
            c.skip(1);
            if (c.eof())
                return int(count_rows()) - steps;
            if (auto it = known.find(c.recno()); it != known.end())
                return it->second - steps;
        }
    }
    const long long ranked = rank_by_sql(c);
    if (ranked >= 0) {
        // Known from now on: the rows around it are read from here, not from the top.
        const int row = int(std::min(ranked, count_rows() - 1));
        rows_.insert_or_assign(row, snapshot());
        return row;
    }
    // Count from the top.
    kept_position keep(c);
    int steps = 0;
    for (c.skip(-1); !c.bof(); c.skip(-1))
        ++steps;
    return steps;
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
    return true;
}

void cursor_model::set_highlight(long long recno)
{
    if (recno == highlight_)
        return;
    highlight_ = recno;
    if (count_rows() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

void cursor_model::reload()
{
    beginResetModel();
    rows_.clear();
    count_ = -1;
    highlight_ = cursor_ && !cursor_->eof() ? cursor_->recno() : 0;
    endResetModel();
}

void cursor_model::follow_current()
{
    set_highlight(cursor_ && !cursor_->eof() ? cursor_->recno() : 0);
}

}  // namespace forms
