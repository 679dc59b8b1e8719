/*
 * Does the guest form's work with raw SQLite statements and plain Qt widgets, and returns the rows
 * it found as answers that can be compared. The constructor prepares most statements once on the
 * connections to hqshared and hqvar; those that depend on a key column are prepared at first use
 * and kept in a map. Later calls bind, step, fill a table model and paint the grid. Some calls
 * need an earlier one: show_page() before next_shown(), learn_new_guest() before save(), and
 * open() or list() before the accessor of its grid.
 */
#include "guest_floor.h"

#include <algorithm>
#include <map>

#include <QAbstractTableModel>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "sound_floor.h"

namespace bench::guests {

namespace {

// The order matters: page_model::note() finds the red column by its position here, and
// shown_rows() reads positions 0, 1, 4 and 6 (guest, match1, zip, city).
const char* const list_columns = "guest, match1, match2, nation1, zip, note, city, name2, name3, street, email, country, "
                                 "user01, user02, user, cdate, wdate";
// Written into the SQL text as its LIMIT, so a list reads at most 64 rows however large the table
// is.
constexpr int page_rows = 64;

// Grabbing the viewport draws it at once, so the painting falls inside the caller's measured time
// instead of waiting for the event loop.
void paint(QAbstractItemView& v) { v.viewport()->grab(); }

// A page of rows read raw, the note in red as the form's list shows it; `select` puts an
// empty column of the rows' buttons before the fields.
class page_model : public QAbstractTableModel {
public:
    page_model(bool select, QObject* parent) : QAbstractTableModel(parent), select_(select) {}

    // Takes a statement with its values already bound and replaces the rows inside a model reset,
    // so an attached view drops its old indexes.
    void fill(sqlite3_stmt* st)
    {
        beginResetModel();
        rows_.clear();
        // The count comes from the prepared statement and not from a row, so an empty result still
        // has its columns.
        columns_ = sqlite3_column_count(st) + (select_ ? 1 : 0);
        each_row(st, [&](sqlite3_stmt* s) {
            std::vector<QString> r;
            r.reserve(size_t(columns_));
            // The empty cell keeps a row's positions equal to the model's columns; without it
            // data() would show each field one column too far left and read past the end at the
            // last.
            if (select_)
                r.emplace_back();
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                r.push_back(text(s, c));
            rows_.push_back(std::move(r));
        });
        endResetModel();
    }
    void set_headers(const std::vector<std::pair<QString, int>>& h)
    {
        headers_.clear();
        for (const auto& c : h)
            headers_ << c.first;
    }
    int rowCount(const QModelIndex& = {}) const override { return int(rows_.size()); }
    int columnCount(const QModelIndex& = {}) const override { return columns_; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role == Qt::ForegroundRole && i.column() == note())
            return QColor(Qt::red);
        if (role != Qt::DisplayRole || !i.isValid())
            return {};
        return rows_[size_t(i.row())][size_t(i.column())];
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        // Columns without a header text fall back to Qt's section numbers; the list made by list()
        // gets no headers and shows these.
        if (o == Qt::Horizontal && role == Qt::DisplayRole && s < headers_.size())
            return headers_[s];
        return QAbstractTableModel::headerData(s, o, role);
    }

private:
    // The note is the sixth name in list_columns, position 5 counted from 0; with the button
    // column before it, it is column 6.
    int note() const { return (select_ ? 1 : 0) + 5; }
    bool select_;
    int columns_ = 0;
    std::vector<std::vector<QString>> rows_;
    QStringList headers_;
};

// The duplicates as the form's list holds them: a row of texts each.
class found_model : public QAbstractTableModel {
public:
    explicit found_model(QObject* parent) : QAbstractTableModel(parent) {}
    void fill(std::vector<std::vector<QString>> rows)
    {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    int rowCount(const QModelIndex& = {}) const override { return int(rows_.size()); }
    // Must equal the number of cells that impl::next() puts in a row, since data() indexes the row
    // without checking its length.
    int columnCount(const QModelIndex& = {}) const override { return 8; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role != Qt::DisplayRole || !i.isValid())
            return {};
        return rows_[size_t(i.row())][size_t(i.column())];
    }

private:
    std::vector<std::vector<QString>> rows_;
};

// The select button of every row.
class button_cells : public QStyledItemDelegate {
public:
    button_cells(QString text, QObject* parent) : QStyledItemDelegate(parent), text_(std::move(text)) {}
    // Draws the look of a button with the view's own style, so no widget has to exist for each
    // row.
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex&) const override
    {
        QStyleOptionButton b;
        b.rect = o.rect;
        b.text = text_;
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        o.widget->style()->drawControl(QStyle::CE_PushButton, &b, p, o.widget);
    }

private:
    QString text_;
};

// Padding with blanks on the left makes text order follow number order, which the comparison guest
// > ?3 relies on: 99 padded to ten places sorts before 100, while unpadded "99" would sort after
// "100". It holds for numbers from 0 up to ten digits.
QByteArray number_text(long long n) { return QByteArray::number(n).rightJustified(10, ' '); }

}  // namespace

// Here first is the model column that holds the guest number: 0 for a list without the button
// column, 1 with it. A view without a model gives an empty answer, and a model shorter than rows
// gives what it has.
answer shown_rows(const QAbstractItemView& view, int first, int rows)
{
    answer a;
    const QAbstractItemModel* m = view.model();
    const auto cell = [&](int r, int c) { return m->index(r, first + c).data().toString().trimmed(); };
    for (int r = 0; m && r < std::min(rows, m->rowCount()); ++r)
        a.row(cell(r, 0), cell(r, 1), cell(r, 4), cell(r, 6));
    return a;
}

struct guest_floor::impl {
    impl(const QString& shared, const QString& var) : files({{"hqshared", shared}, {"hqvar", var}}) {}

    raw_files files;
    QByteArray org, firm;
    std::map<QByteArray, sqlite3_stmt*> lists;  // by key column and whether from a key
    sqlite3_stmt* open_page = nullptr;
    sqlite3_stmt *next_guest = nullptr, *by_sound = nullptr, *by_last_sound = nullptr, *by_match = nullptr;
    sqlite3_stmt* span = nullptr;
    sqlite3_stmt *draw = nullptr, *new_row = nullptr, *counter = nullptr, *row_at = nullptr;
    // Positions of these fields in the SELECT * of next_guest, looked up by name in the
    // constructor because the table's column order is not fixed here.
    int own_guest = -1, own_last = -1, own_first = -1, own_zip = -1, own_match1 = -1;
    row_pattern pattern;
    int guest_width = 10;
    std::unique_ptr<QWidget> window;
    QTableView* grid = nullptr;
    // Declared before the view that uses it, so the view is destroyed first; setModel() does not
    // take ownership.
    std::unique_ptr<page_model> plain_model;
    std::unique_ptr<QTableView> plain;
    // the fair floor's page: its boxes by the column of their field, and the duplicates' list
    struct box {
        // Stays -1 when the guest table has no column of that name; next() then shows the box
        // empty.
        int column = -1;
        QByteArray field;
        QLineEdit* edit = nullptr;
        QComboBox* combo = nullptr;
    };
    std::unique_ptr<QWidget> page;
    std::vector<box> boxes;
    // Owned by the table view inside page, so it is valid only while that page lives and is null
    // before show_page().
    found_model* found_list = nullptr;

    answer next(long long after, bool sound, bool shown);

    raw_writer& shared() { return files["hqshared"]; }

    // Gives the statement for one key column, prepared at first use. The key is a column name and
    // becomes part of the SQL text, since SQLite can bind only values.
    sqlite3_stmt* list_statement(const QByteArray& key, bool from)
    {
        sqlite3_stmt*& st = lists[key + (from ? "+" : "")];
        if (!st) {
            // The index name is cut out of the key column's name: the first 3 and last 2
            // characters go, so "_k_sound_1" (10 characters) gives mid(3, 5) = "sound" and the
            // index s_guest__sound. The guest column has its own index name. With INDEXED BY, a
            // wrong name makes the prepare fail instead of choosing another index.
            const QByteArray index = key == "guest" ? "s_guest__lkey" : "s_guest__" + key.mid(3, key.size() - 5);
            st = shared().prepare(QByteArray("SELECT ") + list_columns + " FROM s_guest INDEXED BY " + index
                                  + " WHERE _del = 0 AND org = ?1 AND firm = ?2" + (from ? " AND " + key + " >= ?3" : QByteArray())
                                  + " ORDER BY _del, org, firm, " + key + ", _recno LIMIT " + QByteArray::number(page_rows));
        }
        return st;
    }
};

guest_floor::guest_floor(const QString& shared, const QString& var, const QByteArray& org, const QByteArray& firm)
    : d_(std::make_unique<impl>(shared, var))
{
    d_->org = org;
    d_->firm = firm;
    raw_writer& s = d_->shared();
    d_->open_page = s.prepare(QByteArray("SELECT ") + list_columns
                              + " FROM s_guest INDEXED BY s_guest__lkey WHERE _del = 0 AND org = ?1 AND firm = ?2 "
                                "ORDER BY _del, org, firm, guest, _recno LIMIT "
                              + QByteArray::number(page_rows));
    d_->next_guest = s.prepare("SELECT * FROM s_guest INDEXED BY s_guest__lkey WHERE _del = 0 AND org = ?1 AND firm = ?2 "
                               "AND guest > ?3 ORDER BY _del, org, firm, guest, _recno LIMIT 1");
    // The chained choice selects the variable that receives c; for a column of no interest it ends
    // at c itself, which changes nothing.
    for (int c = 0; c < sqlite3_column_count(d_->next_guest); ++c) {
        const QByteArray n = sqlite3_column_name(d_->next_guest, c);
        (n == "guest" ? d_->own_guest : n == "lastname" ? d_->own_last : n == "firstname" ? d_->own_first
         : n == "zip" ? d_->own_zip : n == "match1" ? d_->own_match1 : c) = c;
    }
    // the duplicates of a key: the tag's range of the key (a guest's own master empty), the
    // guest itself and other post codes left out by the statement; by sound the last name's
    // code and, of a first name of three or more characters, the first name's (the tag's
    // columns after the master), by match code the match code's beginning
    // (the match code only where it orders the rows: the sound tag does not hold it)
    const char* cells = "SELECT guest, lastname, firstname, name3, street, zip, city, note, phone FROM s_guest INDEXED BY ";
    const char* match_cells = "SELECT guest, lastname, firstname, name3, street, zip, city, note, phone, match1 FROM s_guest INDEXED BY ";
    // (the post code as a range: in the sound tag it is the column after the codes)
    const char* rest = " AND guest <> ?5 AND zip >= ?6 AND zip < ?7 LIMIT 501";
    // The LIMIT in the shared ending counts rows as the index delivers them, before next() narrows
    // by first name and sorts.
    d_->by_sound = s.prepare(QByteArray(cells) + "s_guest__sound WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guestma = '          ' "
                             "AND _k_sound_1 = ?3 AND _k_sound_2 = ?4" + rest);
    // The test ?4 = ?4 holds for a value that is not NULL; it keeps the parameter numbers alike,
    // so next() can bind the same seven values to whichever of the three statements it picks.
    d_->by_last_sound = s.prepare(QByteArray(cells) + "s_guest__sound WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guestma = '          ' "
                                  "AND _k_sound_1 = ?3 AND ?4 = ?4" + rest);
    d_->by_match = s.prepare(QByteArray(match_cells) + "s_guest__matchdup WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guestma = '          ' "
                             "AND _k_matchdup_1 >= ?3 AND _k_matchdup_1 < ?4" + rest);
    // Two separate subqueries let SQLite fetch each end of the record numbers directly; min and
    // max in one SELECT would scan.
    d_->span = s.prepare("SELECT (SELECT min(_recno) FROM s_guest), (SELECT max(_recno) FROM s_guest)");
    d_->row_at = s.prepare("SELECT * FROM s_guest WHERE _recno = ?1");
    raw_writer& v = d_->files["hqvar"];
    // the counter raised by its step (the leading digits of anumber, else 1), the number
    // before the raise drawn
    const char* step = "max(1, coalesce(CAST(substr(anumber, 1, 7) AS INTEGER), 0))";
    // RETURNING sees the row after the update, so the step is taken off again: with nnumber 120
    // and a step of 5 the row becomes 125 and the statement returns 120. The step comes from
    // anumber, which the update leaves alone.
    d_->draw = v.prepare(QByteArray("UPDATE c_number SET nnumber = nnumber + ") + step + ", _ver = _ver + 1 "
                         "WHERE _del = 0 AND field = 'guest     ' RETURNING nnumber - " + step);
    d_->counter = v.prepare(QByteArray("SELECT nnumber - ") + step + " FROM c_number WHERE _del = 0 AND field = 'guest     '");
}

// Defined here because the unique_ptr can delete impl only where the type is complete.
guest_floor::~guest_floor() = default;

void guest_floor::open(const form_look& look)
{
    // Destroys the former window first; assigning alone would build the new one while the old
    // still existed. The grid pointer is stale from here until it is set again below.
    d_->window.reset();
    d_->window = std::make_unique<QWidget>();
    auto* rows = new QVBoxLayout(d_->window.get());
    auto* tabs = new QTabWidget;
    auto* first = new QWidget;
    auto* in_first = new QVBoxLayout(first);
    in_first->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QTableView;
    d_->grid = grid;
    in_first->addWidget(grid);
    for (int i = 0; i < look.tabs.size(); ++i)
        tabs->addTab(i == 0 ? first : new QWidget, look.tabs[i]);
    rows->addWidget(tabs, 1);
    auto* bar = new QWidget;
    auto* in_bar = new QHBoxLayout(bar);
    in_bar->setContentsMargins(0, 0, 0, 0);
    in_bar->setSpacing(2);
    for (const form_look::button& b : look.buttons) {
        auto* button = new QPushButton(b.text);
        button->setToolTip(b.tip);
        button->setEnabled(b.enabled);
        if (b.width > 0)
            button->setFixedWidth(b.width);
        in_bar->addWidget(button);
        // Comes after addWidget(), which gives the button its parent; a button made visible
        // without a parent would open as a window of its own.
        button->setVisible(b.shown);
    }
    if (look.choice_width > 0) {
        auto* choice = new QComboBox;
        choice->setFixedWidth(look.choice_width);
        in_bar->addWidget(choice);
    }
    in_bar->addStretch(1);
    rows->addWidget(bar);
    auto* m = new page_model(true, grid);
    // The texts are matched by position, so the look's first column has to stand for the button
    // column.
    m->set_headers(look.columns);
    m->fill(bind_all(d_->open_page, d_->org, d_->firm));
    grid->setModel(m);
    grid->setItemDelegateForColumn(0, new button_cells(look.select_text, grid));
    grid->verticalHeader()->setVisible(look.row_header);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    if (look.row_height > 0)
        grid->verticalHeader()->setDefaultSectionSize(look.row_height);
    // Widths can be set only once the model is attached, because the header has no sections
    // before. The loop stops at the shorter of the two column counts.
    for (int c = 0; c < int(look.columns.size()) && c < m->columnCount(); ++c)
        grid->setColumnWidth(c, look.columns[size_t(c)].second);
    d_->window->resize(900, 600);
    d_->window->show();
    paint(*grid);
}

QWidget* guest_floor::window() const { return d_->window.get(); }
QAbstractItemView& guest_floor::open_list() const { return *d_->grid; }

// The view and its model are made at the first call and kept, so later calls cost the query, the
// model reset and the painting. An empty from lists from the beginning, with a statement that has
// no third parameter.
void guest_floor::list(const QByteArray& key, const QByteArray& from)
{
    if (!d_->plain) {
        d_->plain_model = std::make_unique<page_model>(false, nullptr);
        d_->plain = std::make_unique<QTableView>();
        d_->plain->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        d_->plain->resize(900, 560);
        d_->plain->setModel(d_->plain_model.get());
    }
    sqlite3_stmt* st = d_->list_statement(key, !from.isEmpty());
    d_->plain_model->fill(from.isEmpty() ? bind_all(st, d_->org, d_->firm) : bind_all(st, d_->org, d_->firm, from));
    d_->plain->show();
    paint(*d_->plain);
}

QAbstractItemView& guest_floor::plain_list() const { return *d_->plain; }

// Estimates where a key lies in the list as a share from 0 to 1, by sampling rows at even steps of
// the record number. If 200 sampled rows belong to the house and 50 of them have a smaller key,
// the result is 0.25; when no sampled row counts, it is -1.
double guest_floor::place(const QByteArray& key, const QByteArray& from)
{
    long long lo = 0, hi = 0;
    each_row(d_->span, [&](sqlite3_stmt* s) { lo = integer(s, 0), hi = integer(s, 1); });
    // CROSS JOIN makes SQLite keep this join order, so each sampled number looks up its one row
    // instead of the table being scanned. A number without a row adds nothing to either sum.
    const QByteArray sql = "WITH RECURSIVE s(at) AS (SELECT ?1 UNION ALL SELECT at + ?2 FROM s WHERE at + ?2 <= ?3) "
                           "SELECT sum(w), sum(w * b) FROM (SELECT CASE WHEN _del = 0 AND org = ?4 AND firm = ?5 THEN 1 ELSE 0 END AS w, "
                           "CASE WHEN "
                           + key + " < ?6 THEN 1 ELSE 0 END AS b FROM s CROSS JOIN s_guest WHERE _recno = at)";
    // The prefix keeps these statements apart from the list statements of the same key in the
    // shared map.
    sqlite3_stmt*& st = d_->lists["place " + key];
    if (!st)
        st = d_->shared().prepare(sql);
    // For record numbers 1 to 1,000,000 the stride is 3906, which gives 257 samples. Below 256
    // numbers the division gives 0, and the minimum of 1 keeps the recursion moving forward.
    const long long stride = std::max(1LL, (hi - lo + 1) / 256);
    double all = 0, before = 0;
    each_row(bind_all(st, lo, stride, hi, d_->org, d_->firm, from), [&](sqlite3_stmt* s) { all = real(s, 0), before = real(s, 1); });
    return all > 0 ? before / all : -1;
}

answer guest_floor::next(long long after, bool sound) { return d_->next(after, sound, false); }

answer guest_floor::next_shown(long long after, bool sound) { return d_->next(after, sound, true); }

void guest_floor::show_page(const std::vector<shown_box>& boxes)
{
    d_->page = std::make_unique<QWidget>();
    // The boxes point at widgets that went with the former page, so they are dropped before new
    // ones are added.
    d_->boxes.clear();
    for (const shown_box& b : boxes) {
        impl::box x;
        x.field = b.field;
        for (int c = 0; c < sqlite3_column_count(d_->next_guest); ++c)
            if (b.field == sqlite3_column_name(d_->next_guest, c))
                x.column = c;
        if (b.combo) {
            x.combo = new QComboBox(d_->page.get());
            // next() writes with setEditText(), which has an effect only on an editable combo box.
            x.combo->setEditable(true);
            x.combo->setGeometry(b.geometry);
        } else {
            x.edit = new QLineEdit(d_->page.get());
            x.edit->setGeometry(b.geometry);
        }
        d_->boxes.push_back(x);
    }
    auto* list = new QTableView(d_->page.get());
    d_->found_list = new found_model(list);
    list->setModel(d_->found_list);
    list->setGeometry(0, 400, 880, 160);
    d_->page->resize(900, 600);
    d_->page->show();
    d_->page->grab();
}

answer guest_floor::page_texts() const
{
    answer a;
    for (const impl::box& b : d_->boxes)
        a.row(QString::fromUtf8(b.field), b.edit ? b.edit->text() : b.combo->currentText());
    return a;
}

// Steps to the first guest after the given number, then collects its likely duplicates in list
// order. The answer is the same kind of rows with or without shown; shown also fills the page's
// boxes and the duplicates' grid.
answer guest_floor::impl::next(long long after, bool sound, bool shown)
{
    answer a;
    // One read transaction keeps the guest and its duplicates on the same state of the file, even
    // if another connection commits in between.
    shared().in_read_transaction([&] {
        QString own, last, first, zip, match1;
        each_row(bind_all(next_guest, org, firm, number_text(after)), [&](sqlite3_stmt* s) {
            own = text(s, own_guest), last = text(s, own_last), first = text(s, own_first);
            zip = text(s, own_zip).trimmed(), match1 = text(s, own_match1);
            if (!shown)
                return;
            // each box shows its field's text, set only where it differs
            for (const box& b : boxes) {
                // (a date is stored as a number, 0 when blank: the guests here have none)
                const bool blank = b.column < 0 || (sqlite3_column_type(s, b.column) == SQLITE_INTEGER && integer(s, b.column) == 0);
                const QString t = blank ? QString() : text(s, b.column).trimmed();
                if (b.edit && b.edit->text() != t) {
                    b.edit->setText(t);
                    // setText() leaves the cursor at the end, which would scroll a long text out
                    // of view at its beginning.
                    b.edit->setCursorPosition(0);
                } else if (b.combo && b.combo->currentText() != t) {
                    b.combo->setEditText(t);
                }
            }
        });
        a.row("next", own.trimmed());
        const QString first_trimmed = first.trimmed();
        const bool first_by_sound = sound && first_trimmed.size() > 2;
        const QByteArray key = sound ? sound_of(last) : match1.trimmed().toUpper().toUtf8();
        // The meaning depends on the search: by sound it is the first name's code, by match code
        // the open upper end of a range. For "Smith" the range runs from "SMITH" up to
        // "SMITH\xff", so "SMITHSON" is in it, as the byte 0xFF sorts above all UTF-8 text.
        const QByteArray to = sound ? (first_by_sound ? sound_of(first_trimmed) : QByteArray()) : key + '\xff';
        struct found {
            QString order, guest;
            std::vector<QString> cells;  // as the list shows them
        };
        std::vector<found> rows;
        const QString last8 = last.left(8), first8 = first.left(8);
        sqlite3_stmt* st = !sound ? by_match : first_by_sound ? by_sound : by_last_sound;
        // The guest's own number is bound to leave it out of its duplicates. The post code works
        // as a beginning: "12345" also takes "12345-01".
        each_row(bind_all(st, org, firm, key, to, own, zip.toUtf8(), zip.toUtf8() + '\xff'), [&](sqlite3_stmt* s) {
            const QString cl = text(s, 1), cf = text(s, 2);
            // a first name too short for its code narrows the range by its beginning
            if (sound && !first_by_sound && !first_trimmed.isEmpty() && !cf.trimmed().startsWith(first_trimmed, Qt::CaseInsensitive))
                return;
            // A blank sorts before X, so the two marks put equal last names first and, within
            // them, equal first names. For Miller, Anna the order is "  MillerAnna", "
            // XMillerBert", "X MuellerAnna". Last names are compared without case, first names
            // exactly. By match code, column 9 leads; only match_cells selects it.
            const QString order = sound ? QString(cl.left(8).compare(last8, Qt::CaseInsensitive) == 0 ? u' ' : u'X')
                                              + QString(cf.left(8) == first8 ? u' ' : u'X') + cl + cf
                                        : text(s, 9) + cf;
            found f{order, text(s, 0), {}};
            if (shown) {
                const QString name3 = text(s, 3);
                // first name (the further name line where it is filled), last name, number,
                // street, post code, town, note, phone
                f.cells = {name3.trimmed().isEmpty() ? cf : name3, cl, f.guest, text(s, 4), text(s, 5), text(s, 6), text(s, 7), text(s, 8)};
            }
            rows.push_back(std::move(f));
        });
        // Stable, so rows with equal order texts keep the order in which the index gave them.
        std::stable_sort(rows.begin(), rows.end(), [](const found& x, const found& y) { return x.order < y.order; });
        std::vector<std::vector<QString>> listed;
        for (found& f : rows) {
            a.row(f.guest.trimmed());
            if (shown)
                listed.push_back(std::move(f.cells));
        }
        if (shown)
            found_list->fill(std::move(listed));
    });
    return a;
}

// Must run before save(): it takes the row with this record number as the pattern for inserts, and
// the width of its guest field for padding drawn numbers.
void guest_floor::learn_new_guest(long long recno)
{
    d_->pattern.learn(d_->shared(), "s_guest", bind_all(d_->row_at, recno), true);
    d_->guest_width = int(d_->pattern.value(0, "guest").size());
}

long long guest_floor::save()
{
    long long drawn = 0;
    // The number is drawn before the row is written because the row carries it; the two files are
    // written one after the other, each in its own call.
    d_->files.write({"hqvar"}, [&] { each_row(d_->draw, [&](sqlite3_stmt* s) { drawn = integer(s, 0); }); });
    const QByteArray guest = QByteArray::number(drawn).rightJustified(d_->guest_width, ' ');
    long long recno = 0;
    d_->files.write({"hqshared"}, [&] {
        // The callback returns true for the column it has bound itself, here the guest number, and
        // false to leave a column to the pattern.
        d_->pattern.insert(0, [&](const QByteArray& name, sqlite3_stmt* st, int i) {
            if (name != "guest")
                return false;
            bind(st, i, guest);
            return true;
        });
        // Read right after the insert on the same connection, since a later insert there would
        // replace the value.
        recno = sqlite3_last_insert_rowid(d_->shared().handle());
    });
    return recno;
}

answer guest_floor::saved_row(long long recno)
{
    answer a;
    long long counter = 0;  // the number the counter gave last
    each_row(d_->counter, [&](sqlite3_stmt* s) { counter = integer(s, 0); });
    each_row(bind_all(d_->row_at, recno), [&](sqlite3_stmt* s) {
        // The guest number is turned into a yes or no against the counter, so two rows saved under
        // different numbers can still compare equal. Another draw before this call would turn the
        // answer to no.
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            if (QByteArray(sqlite3_column_name(s, c)) == "guest")
                a.row("guest is the counter's last", text(s, c).trimmed() == QString::number(counter) ? "yes" : "no");
        a.line(drawn_row_text(s, {"guest", "cdate", "wdate", "ctime", "wtime"}));
    });
    return a;
}

}  // namespace bench::guests
