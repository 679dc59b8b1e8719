#include "grid_floor.h"

#include <algorithm>
#include <deque>
#include <limits>

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include "bench_raw.h"

namespace bench {

QByteArray shown(const QAbstractItemView& view)
{
    const QAbstractItemModel* m = view.model();
    // the row's cells (its number in the model is each model's own)
    const auto texts = [&](int row) {
        QByteArray line;
        for (int c = 0; m && c < m->columnCount(); ++c)
            line += '|' + m->index(row, c).data().toString().trimmed().toUtf8();
        return line;
    };
    return "top " + texts(view.indexAt(QPoint(1, 1)).row()) + "; current " + texts(view.currentIndex().row());
}

void paint(QAbstractItemView& view) { view.viewport()->grab(); }

namespace {

// The room table's statements, prepared once on the floor's connection: the order is the
// grid's (org, firm, room among the rows not deleted), read by key ranges on its index.
struct room_reads {
    explicit room_reads(raw_db& db)
        : span(db.prepare("SELECT (SELECT min(_recno) FROM b_room), (SELECT max(_recno) FROM b_room)")),
          first(db.prepare("SELECT org, firm, room, descript, beds FROM b_room WHERE _del = 0 "
                           "ORDER BY org, firm, room LIMIT ?")),
          last(db.prepare("SELECT org, firm, room, descript, beds FROM b_room WHERE _del = 0 "
                          "ORDER BY org DESC, firm DESC, room DESC LIMIT ?")),
          after(db.prepare("SELECT org, firm, room, descript, beds FROM b_room WHERE _del = 0 AND (org, firm, room) > (?, ?, ?) "
                           "ORDER BY org, firm, room LIMIT ?")),
          before(db.prepare("SELECT org, firm, room, descript, beds FROM b_room WHERE _del = 0 AND (org, firm, room) < (?, ?, ?) "
                            "ORDER BY org DESC, firm DESC, room DESC LIMIT ?")),
          from(db.prepare("SELECT org, firm, room, descript, beds, _recno FROM b_room WHERE _del = 0 "
                          "AND (org, firm, room) >= (?, ?, ?) ORDER BY org, firm, room LIMIT 1"))
    {
    }
    sqlite3_stmt *span, *first, *last, *after, *before, *from;
};

struct room_row {
    QByteArray org, firm, room;   // the key, as stored
    QString room_text, descript;  // as shown: without trailing blanks
    int beds = 0;
};

QString shown_text(sqlite3_stmt* st, int c)
{
    const char* p = static_cast<const char*>(sqlite3_column_blob(st, c));
    int n = sqlite3_column_bytes(st, c);
    while (n > 0 && p[n - 1] == ' ')
        --n;
    return QString::fromUtf8(p, n);
}

room_row row_of(sqlite3_stmt* st)
{
    room_row r;
    r.org = bytes(st, 0);
    r.firm = bytes(st, 1);
    r.room = bytes(st, 2);
    r.room_text = shown_text(st, 2);
    r.descript = shown_text(st, 3);
    r.beds = int(integer(st, 4));
    return r;
}

// The rows of the order as the view asks for them: one run of rows read around the rows the
// view shows, extended from its first or last row's key, or read anew from the top or the
// bottom when those are nearer. The view knows the rows read from the top (more are fetched a
// page at a time as it scrolls down) until the bottom is asked for: the count is then the
// span of record numbers.
class rooms_model : public QAbstractTableModel {
public:
    rooms_model(room_reads& reads, const QAbstractItemView& view, int row_height)
        : reads_(reads), view_(view), row_height_(row_height)
    {
    }

    // The first page, read as the model is set on the view.
    void start()
    {
        let_go();
        const int n = page();
        each_row(bind_all(reads_.first, n + 1), [&](sqlite3_stmt* st) { rows_.push_back(row_of(st)); });
        counted_ = int(rows_.size()) <= n;
        if (!counted_)
            rows_.pop_back();
        count_ = int(rows_.size());
    }

    // Every row of the order made known to the view (its count the span of record numbers).
    void count_all()
    {
        if (counted_)
            return;
        sqlite3_stmt* st = bind_all(reads_.span);
        int n = count_;
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
            lo_ = integer(st, 0);
            hi_ = integer(st, 1);
            n = std::max(count_, int(hi_ - lo_ + 1));
        }
        sqlite3_reset(st);
        counted_ = true;
        if (n > count_) {
            beginResetModel();
            count_ = n;
            endResetModel();
        }
    }

    // The rows a page down from `row` shows made known first (the view fetches more only once
    // it stands on the last row known, its page down stopping there).
    void ahead_of(int row)
    {
        while (!counted_ && row + page() >= count_)
            fetchMore({});
    }

    // The rows read are let go of (a jump elsewhere).
    void let_go()
    {
        rows_.clear();
        first_ = 0;
    }

    // The row of key org+firm+room or the first after it, at the place its record number
    // stands in the span (rows written in key order), a page from either end; -1 when none.
    int place(const QByteArray& org, const QByteArray& firm, const QByteArray& room)
    {
        count_all();
        let_go();
        sqlite3_stmt* st = bind_all(reads_.from, org, firm, room);
        int at = -1;
        if (sqlite3_step(st) == SQLITE_ROW && count_ > 0) {
            const long long rec = integer(st, 5);
            const double share = hi_ > lo_ ? double(rec - lo_) / double(hi_ - lo_) : 0.0;
            const int p = page();
            at = std::clamp(int(share * double(count_ - 1) + 0.5), std::min(p, count_ - 1), std::max(0, count_ - 1 - p));
            rows_.push_back(row_of(st));
            first_ = at;
        }
        sqlite3_reset(st);
        return at;
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && !counted_; }
    // A page more after the last row known (one beyond it tells whether the order goes on).
    void fetchMore(const QModelIndex& parent) override
    {
        if (!canFetchMore(parent))
            return;
        const int asked = page();
        std::vector<room_row> more;
        const auto keep_row = [&](sqlite3_stmt* st) { more.push_back(row_of(st)); };
        int from = count_;  // the row of more's first
        if (!rows_.empty() && first_ + int(rows_.size()) == count_) {
            const room_row& k = rows_.back();
            each_row(bind_all(reads_.after, k.org, k.firm, k.room, asked + 1), keep_row);
        } else {
            // the last rows known were let go of: from the top again
            let_go();
            from = 0;
            each_row(bind_all(reads_.first, count_ + asked + 1), keep_row);
        }
        const bool ends = int(more.size()) <= count_ - from + asked;
        if (!ends)
            more.pop_back();
        const int n = from + int(more.size());
        counted_ = ends;
        const bool grew = n > count_;
        if (grew)
            beginInsertRows({}, count_, n - 1);
        for (room_row& r : more)
            rows_.push_back(std::move(r));
        trim_front();
        count_ = std::max(count_, n);
        if (grew)
            endInsertRows();
    }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const room_row* r = row(index.row());
        return r ? cell(*r, index.column()) : QVariant();
    }

    // The roles a delegate asks for a cell, from one look-up of its row.
    void multiData(const QModelIndex& index, QModelRoleDataSpan roles) const override
    {
        const room_row* r = row(index.row());
        for (QModelRoleData& rd : roles)
            if (rd.role() == Qt::DisplayRole && r)
                rd.setData(cell(*r, index.column()));
            else
                rd.clearData();
    }

    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override
    {
        static const char* const names[] = {"room", "descript", "beds"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3)
            return QString::fromLatin1(names[section]);
        return {};
    }

private:
    static QVariant cell(const room_row& r, int column)
    {
        switch (column) {
        case 0:
            return r.room_text;
        case 1:
            return r.descript;
        default:
            return r.beds;
        }
    }

    // The rows a page of the view shows at most (its last one in part).
    int page() const { return std::max(1, view_.height() / std::max(1, row_height_) + 1); }

    // Rows kept around the page shown.
    int keep() const { return 8 * page(); }
    void trim_front() const
    {
        while (int(rows_.size()) > keep()) {
            rows_.pop_front();
            ++first_;
        }
    }

    const room_row* row(int n) const
    {
        if (n < 0 || n >= count_)
            return nullptr;
        const int end = first_ + int(rows_.size());
        if (n >= first_ && n < end)
            return &rows_[size_t(n - first_)];
        // The nearest of the rows read, the top and (once counted) the bottom.
        constexpr int none = std::numeric_limits<int>::max();
        const int to_rows = rows_.empty() ? none : n >= end ? n - end + 1 : first_ - n;
        const int to_top = n + 1, to_bottom = counted_ ? count_ - n : none;
        const int p = page();
        if (to_rows <= to_top && to_rows <= to_bottom) {
            if (n >= end) {
                // after the last row read: the rows up to it and the rest of a page
                const room_row& k = rows_.back();
                each_row(bind_all(reads_.after, k.org, k.firm, k.room, n - end + p),
                         [&](sqlite3_stmt* st) { rows_.push_back(row_of(st)); });
                trim_front();
            } else {
                // above the first row read: the rows from it down (the view asks its top row first)
                const room_row& k = rows_.front();
                each_row(bind_all(reads_.before, k.org, k.firm, k.room, first_ - n), [&](sqlite3_stmt* st) {
                    rows_.push_front(row_of(st));
                    --first_;
                });
                // the last rows read stay while rows after them are fetched from there
                while (counted_ && int(rows_.size()) > keep())
                    rows_.pop_back();
            }
        } else if (to_top <= to_bottom) {
            rows_.clear();
            first_ = 0;
            each_row(bind_all(reads_.first, n + p), [&](sqlite3_stmt* st) { rows_.push_back(row_of(st)); });
        } else {
            // the last rows, from the asked one down to the bottom
            rows_.clear();
            first_ = count_;
            each_row(bind_all(reads_.last, count_ - n), [&](sqlite3_stmt* st) {
                rows_.push_front(row_of(st));
                --first_;
            });
        }
        if (n >= first_ && n < first_ + int(rows_.size()))
            return &rows_[size_t(n - first_)];
        return nullptr;
    }

    room_reads& reads_;
    const QAbstractItemView& view_;
    int row_height_;
    int count_ = 0;         // the rows the view knows
    bool counted_ = false;  // ... which are every row of the order
    long long lo_ = 0, hi_ = 0;
    mutable std::deque<room_row> rows_;
    mutable int first_ = 0;  // the row number of rows_.front()
};

// A cell painted straight with QPainter: its text on one line inside the cell less a margin,
// the current row filled in the highlight's colours (the others lie on the view's base).
class cell_painter : public QAbstractItemDelegate {
public:
    explicit cell_painter(const QAbstractItemView& view) : view_(view) {}

    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override
    {
        const bool current = index.row() == view_.currentIndex().row();
        if (current)
            p->fillRect(o.rect, o.palette.color(QPalette::Highlight));
        p->setPen(o.palette.color(current ? QPalette::HighlightedText : QPalette::Text));
        p->drawText(o.rect.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {}; }

private:
    const QAbstractItemView& view_;
};

}  // namespace

struct grid_floor::impl {
    explicit impl(const QString& file) : db(file), reads(db) {}
    raw_db db;
    room_reads reads;
    int row_height = 0;
    std::vector<int> widths;
    std::unique_ptr<QTableView> view;
    std::unique_ptr<rooms_model> model;
    std::unique_ptr<cell_painter> cells;
};

grid_floor::grid_floor(const QString& file, int row_height, const std::vector<int>& widths)
    : d_(std::make_unique<impl>(file))
{
    d_->row_height = row_height;
    d_->widths = widths;
}

void grid_floor::fresh()
{
    d_->view.reset();
    d_->cells.reset();
    d_->model.reset();
}

grid_floor::~grid_floor()
{
    d_->view.reset();
    d_->cells.reset();
    d_->model.reset();
}

bool grid_floor::ok() const { return d_->db.handle() != nullptr; }

void grid_floor::open()
{
    // the view made and set up as the grid makes its own, inside the clock
    d_->view = std::make_unique<QTableView>();
    QTableView& v = *d_->view;
    v.setSelectionMode(QAbstractItemView::NoSelection);
    v.setEditTriggers(QAbstractItemView::NoEditTriggers);
    v.verticalHeader()->hide();
    v.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v.verticalHeader()->setDefaultSectionSize(d_->row_height);
    v.horizontalHeader()->setHighlightSections(false);
    v.setWordWrap(false);
    v.resize(480, 400);
    d_->cells = std::make_unique<cell_painter>(v);
    v.setItemDelegate(d_->cells.get());
    d_->model = std::make_unique<rooms_model>(d_->reads, v, d_->row_height);
    d_->db.in_read_transaction([&] {
        d_->model->start();
        v.setModel(d_->model.get());
        for (size_t i = 0; i < d_->widths.size(); ++i)
            v.setColumnWidth(int(i), d_->widths[i]);
        v.show();
        paint(v);
        v.setFocus();
        v.setCurrentIndex(d_->model->index(0, 0));
    });
}

void grid_floor::page_down(int times)
{
    for (int i = 0; i < times; ++i)
        d_->db.in_read_transaction([&] {
            d_->model->ahead_of(d_->view->currentIndex().row());
            QTest::keyClick(d_->view.get(), Qt::Key_PageDown);
            paint(*d_->view);
        });
}

void grid_floor::jump_to_last()
{
    d_->db.in_read_transaction([&] {
        d_->model->let_go();
        d_->model->count_all();
        const QModelIndex last = d_->model->index(d_->model->rowCount() - 1, 0);
        d_->view->scrollTo(last);
        d_->view->setCurrentIndex(last);
        paint(*d_->view);
    });
}

void grid_floor::jump_to_top()
{
    d_->db.in_read_transaction([&] {
        d_->model->let_go();
        d_->view->scrollToTop();
        d_->view->setCurrentIndex(d_->model->index(0, 0));
        paint(*d_->view);
    });
}

void grid_floor::seek(const QByteArray& org, const QByteArray& firm, const QByteArray& room)
{
    d_->db.in_read_transaction([&] {
        const int at = d_->model->place(org, firm, room);
        if (at < 0)
            return;
        const QModelIndex found = d_->model->index(at, 0);
        d_->view->scrollTo(found);
        d_->view->setCurrentIndex(found);
        paint(*d_->view);
    });
}

QAbstractItemView& grid_floor::view() { return *d_->view; }

}  // namespace bench
