/*
 * Shows the board rows of the current path in a grid over a mirror table and writes typed cells to
 * the board row itself, not to the mirror. A change runs one way: the delegate finds the source
 * record, write_cell changes s_reser_bo, the form's f_hq derives the board again where the field
 * calls for it, and the grid is filled anew. The settings above the grid change the path or the
 * reservation's boardinfo and reach the same derivation through derive. The row buttons and the
 * date column's menu add and remove rows by way of reser_rows and row_menus. Since the steps share
 * the s_reser_bo cursor, they remember a record number before work that may move it.
 */
#include "reservation/form/board_page.h"

#include <functional>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStyledItemDelegate>

#include "desk_api/row_menus.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/reser_rows.h"
#include "engines/reservation/row_mirror.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvspinner.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/form/mirror_grid.h"
#include "reservation/form/page_combo.h"
#include "reservation/form/page_header.h"
#include "reservation/form/stay_page.h"

using namespace engines::reservation;

namespace reservation {

namespace {

// A reservation's boardinfo holds the board note, then one board type a slot.
constexpr int boardinfo_note = 28, boardinfo_slot = 3;

const QString k_work = QStringLiteral("w_boardres");


// The grid's columns in display order: (field of the mirror, caption row, width). The last
// shows the board type's text; `position` is carried hidden for the cell rules.
constexpr mirror_grid::column k_columns[] = {
    {"regdate", "regdate", 150},    {"quantity", "quantityt", 40},  {"boardtype", "typet", 50},
    {"quantity2", "quantity2", 35}, {"type2", "type2", 50},         {"quantity3", "quantity3", 35},
    {"type3", "type3", 50},         {"quantity4", "quantity4", 35}, {"type4", "type4", 50},
    {"quantity5", "quantity5", 35}, {"type5", "type5", 50},         {"quantity6", "quantity6", 35},
    {"type6", "type6", 50},         {"lock1", "lock1", 35},         {"info", "infobo", 120},
    {"boardtype", "boarddesc", 120}, {"position", "*no", 0},
};
// These indexes follow the order of k_columns and have to change with it: lock1 is entry 13, for
// example. k_type and k_text are two views of the same field, the code and its text.
constexpr int k_date = 0, k_quantity = 1, k_type = 2, k_lock = 13, k_info = 14, k_text = 15, k_position = 16;

QString field_of(int column) { return mirror_grid::field_of(k_columns, column); }
// From column 3 to 12 counts and types alternate, counts on odd columns: column 7 is quantity4 and
// column 8 is type4.
bool is_meal_count(int column) { return column >= 3 && column <= 11 && column % 2 == 1; }
bool is_meal_type(int column) { return column >= 4 && column <= 12 && column % 2 == 0; }
// The columns of slots 2, 4 and 6 are banded by day.
bool banded(int column) { return (column >= 3 && column <= 4) || (column >= 7 && column <= 8) || (column >= 11 && column <= 12); }

// The codes of a field's code list, as the configuration access walks them.
QStringList codes_of(nelv& n, const QString& field)
{
    // The list starts with an empty entry, so that a code can be cleared by choice. A successful
    // first read already stands on a code, hence the loop that takes the code before it asks for
    // the next one.
    QStringList out{QString()};
    if (n.code_list(QStringLiteral("SR"), field))
        do
            out << n.c_code().text(QStringLiteral("code")).trimmed();
        while (n.code_list(QStringLiteral("NR"), field));
    return out;
}

// A code box over a part of a field (the meal types and the note in boardinfo): the page
// shows and writes the part; typing is free.
class part_box : public page_combo {
public:
    part_box(const QString& name, QWidget* parent) : page_combo(name, parent, QString())
    {
        setEditable(true);
        // Typed text stays out of the list; a free entry lives only in the edit line.
        setInsertPolicy(QComboBox::NoInsert);
    }
    // Set by the code that makes the box. Without it a refresh leaves the text as it is.
    std::function<QString()> shown;      // the part as stored
    // The value is the text in the edit line, which need not be one of the list's entries.
    xbase::value value() const override { return xbase::value(currentText()); }
    void set_value(const xbase::value& v) override { setEditText(v.is_null() ? QString() : xbase::rtrim(v.text())); }
    // A read-only box is disabled altogether, so neither typing nor choosing from the list remains
    // open.
    void apply_edit_state(bool enabled, bool read_only) override { setEnabled(enabled && !read_only); }

protected:
    void on_refresh() override
    {
        if (shown)
            set_value(xbase::value(shown()));
    }
};

// Cells of the grid: the date with its weekday, blank zeros, the colours of the page and
// the editors of the typed cells, whose entry goes to the board row.
class board_delegate : public QStyledItemDelegate {
public:
    board_delegate(mirror_grid& grid, board_page& page);
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    void setEditorData(QWidget* e, const QModelIndex& i) const override;
    void setModelData(QWidget* e, QAbstractItemModel* m, const QModelIndex& i) const override;
    bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o, const QModelIndex& i) override;
    // The meal counts of a row take input only on hand rows and locked rows.
    bool counts_typed(int row) const;

private:
    long long rec_of(int row) const;
    // Plain references: the delegate is a child of the grid and goes with it, and the page has to
    // outlive both.
    mirror_grid& grid_;
    board_page& page_;
};

board_delegate::board_delegate(mirror_grid& grid, board_page& page) : QStyledItemDelegate(&grid), grid_(grid), page_(page) {}

long long board_delegate::rec_of(int row) const
{
    // Moves the mirror to the grid row and returns the number of the board record it was copied
    // from. 0 means that there is no such row, and write_cell ignores it.
    if (!grid_.model_().go_row(row))
        return 0;
    return grid_.mirror().source_record();
}

bool board_delegate::counts_typed(int row) const
{
    // Both values are tested for their type first, so a missing value counts as not typed.
    // write_cell applies the same rule to the board row, and the two have to stay alike.
    const xbase::value position = grid_.model_().value_at(row, k_position);
    const xbase::value lock = grid_.model_().value_at(row, k_lock);
    return (position.is_text() && position.text() == u"0006") || (lock.is_logical() && lock.logical());
}

void board_delegate::initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const
{
    // The base class fills in the option first; what follows overrides parts of it.
    QStyledItemDelegate::initStyleOption(o, i);
    const bool edit = page_.editing();
    const int c = i.column();
    const xbase::value day = grid_.model_().value_at(i.row(), k_date);
    const xbase::date d = day.is_date() ? day.as_date() : xbase::date();
    // The parity is that of the running day number, not of the day of the month. The 31st and the
    // 1st after it are both odd in the month, but their running numbers differ by one, so the
    // colours keep alternating.
    const bool even = !d.empty() && d.to_qdate().toJulianDay() % 2 == 0;
    // The selection is not painted, which keeps the day colours visible on the current row.
    o->state &= ~QStyle::State_Selected;
    QColor back = edit ? QColor(255, 255, 255) : QColor(192, 192, 192);
    QColor text = edit ? QColor(0, 0, 255) : QColor(0, 0, 128);
    if (c == k_date) {
        o->text = d.empty() ? QString() : o->text.trimmed() + u' ' + page_.weekday_text(d.to_qdate().dayOfWeek());
        back = QColor(192, 192, 192);
        text = even ? QColor(128, 0, 0) : QColor(0, 128, 0);
    } else if (c == k_text) {
        // The cell carries the board type's code, the same as column 2, and is turned into its
        // text only for display.
        o->text = page_.board_text(o->text.trimmed());
    } else if (c == k_lock) {
        o->features |= QStyleOptionViewItem::HasCheckIndicator;
        const xbase::value lock = grid_.model_().value_at(i.row(), k_lock);
        o->checkState = lock.is_logical() && lock.logical() ? Qt::Checked : Qt::Unchecked;
        // The logical value is shown by the tick alone, so its text is removed.
        o->text.clear();
    }
    if (c == k_quantity || is_meal_count(c)) {
        if (o->text.trimmed() == QLatin1String("0"))
            o->text.clear();
        o->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        if (is_meal_count(c) && edit && !counts_typed(i.row()))
            text = QColor(0, 0, 128);   // derived: shown, not typed
    }
    // Decided after the column cases so that the day's band replaces the plain background of slots
    // 2, 4 and 6; the date column is not banded and keeps its grey.
    if (banded(c))
        back = edit ? (even ? QColor(255, 255, 179) : QColor(253, 251, 234)) : (even ? QColor(160, 160, 160) : QColor(176, 176, 176));
    o->backgroundBrush = back;
    o->palette.setColor(QPalette::Text, text);
    o->palette.setColor(QPalette::HighlightedText, text);
}

QWidget* board_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& i) const
{
    // No editor means that the cell cannot be typed in, so outside an edit the grid only shows.
    if (!page_.editing())
        return nullptr;
    const int c = i.column();
    // The day's quantity can be typed on any row, a meal count only where counts_typed agrees; on
    // other rows it is the result of the derivation.
    if (c == k_quantity || (is_meal_count(c) && counts_typed(i.row()))) {
        auto* spin = new QSpinBox(parent);
        spin->setRange(0, 9999);
        return spin;
    }
    if (c == k_type || is_meal_type(c)) {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        return box;
    }
    if (c == k_info) {
        auto* line = new QLineEdit(parent);
        line->setMaxLength(60);
        return line;
    }
    return nullptr;
}

void board_delegate::setEditorData(QWidget* e, const QModelIndex& i) const
{
    const QString shown = i.data(Qt::EditRole).toString();
    if (auto* spin = qobject_cast<QSpinBox*>(e)) {
        // A blank cell is not a number and becomes 0 in the box.
        spin->setValue(shown.trimmed().toInt());
        spin->selectAll();
    } else if (auto* box = qobject_cast<QComboBox*>(e)) {
        // the board types for the day's type, the meal types of the slot's list otherwise
        box->addItems(page_.property(i.column() == k_type ? "board_codes" : qPrintable(QStringLiteral("codes_") + field_of(i.column())))
                          .toStringList());
        // The text is set after the items, because filling an empty box selects its first entry
        // and would replace it. Column 4 takes its items from the property codes_type2, which
        // build has stored.
        box->setEditText(shown.trimmed());
    } else {
        QStyledItemDelegate::setEditorData(e, i);
    }
}

void board_delegate::setModelData(QWidget* e, QAbstractItemModel*, const QModelIndex& i) const
{
    // The model passed in is not used: the mirror is a copy that the next refresh fills again, so
    // the entry goes to the source record. Which kind of editor was open tells how its value is
    // read.
    const long long rec = rec_of(i.row());
    if (auto* spin = qobject_cast<QSpinBox*>(e))
        page_.write_cell(rec, field_of(i.column()), spin->value());
    else if (auto* box = qobject_cast<QComboBox*>(e))
        page_.write_cell(rec, field_of(i.column()), box->currentText());
    else if (auto* line = qobject_cast<QLineEdit*>(e))
        page_.write_cell(rec, field_of(i.column()), line->text());
}

bool board_delegate::editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o, const QModelIndex& i)
{
    // The lock tick changes with a click or the space key, in edit mode.
    const bool space = e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space;
    // The tick changes on the release of the button, so one click counts once. The event is taken
    // as handled outside an edit too, where it changes nothing.
    if (i.column() == k_lock && (e->type() == QEvent::MouseButtonRelease || space)) {
        if (page_.editing()) {
            const xbase::value lock = grid_.model_().value_at(i.row(), k_lock);
            page_.write_cell(rec_of(i.row()), QStringLiteral("lock1"), !(lock.is_logical() && lock.logical()));
        }
        return true;
    }
    return QStyledItemDelegate::editorEvent(e, m, o, i);
}

}  // namespace

board_page::board_page(nelvform& form, QWidget* host) : forms::form_page(form, host, QString::fromLatin1(page_class))
{
    // Null when the form is not a stay_host. The page then shows and stores rows, but derive and
    // write_cell leave out the derivation.
    host_ = dynamic_cast<stay_host*>(&form);
    build();
}

board_page::~board_page() = default;


QString board_page::board_text(const QString& code) const { return board_texts_.of(form_.nelv1, code); }

QString board_page::weekday_text(int day) const
{
    // The day number is Qt's, 1 for Monday to 7 for Sunday, and its text is the key of the
    // caption.
    return weekdays_.of(form_.nelv1, QString::number(day));
}

void board_page::build()
{
    using namespace forms;
    header_ = std::make_unique<page_header>(form_, true);
    // The handler is passed as a member pointer, so both row buttons are made alike. Their texts
    // are read here, once each button exists.
    auto row_button = [this](const char* name, void (board_page::*step)()) {
        return make<nelvcmdbutton>(QString::fromLatin1(name)).then<nelvcmdbutton>([this, step](nelvcmdbutton* b) {
            b->init_texts(form_.nelv1);
            connect(b, &QPushButton::clicked, this, [this, step] { (this->*step)(); });
        });
    };
    page_item rows = widget(std::function<QWidget*(QWidget*)>([this](QWidget* parent) -> QWidget* { return make_grid(*parent); }));
    page_builder(form_).place(*this, stack({header_->line(), settings(), rows.stretch(1),
                                            buttons({row_button("i_cmdAdd", &board_page::add_row), row_button("i_cmdDel", &board_page::delete_row),
                                                     stretch()})})
                                         .margins(6, 6, 6, 6));
    nelv& n = form_.nelv1;
    // The code lists are read once and kept as properties of the page; the cell editors fetch them
    // by name when they open. A list for a further meal type needs its property here under the
    // name codes_ plus the field.
    setProperty("board_codes", codes_of(n, QStringLiteral("boardtype")));
    for (int k = 2; k <= 6; ++k)
        setProperty(qPrintable(QStringLiteral("codes_type%1").arg(k)), codes_of(n, QStringLiteral("type%1").arg(k)));
}

forms::page_item board_page::settings()
{
    using namespace forms;
    const QString P = QStringLiteral("s_reser_p");
    // The path's board type and start: a changed code re-derives the board as its mode says.
    auto board_setting = [this, &P](const char* field, const QString& mode, nelvcombobox** box) {
        return picker(QString::fromLatin1(field))
            .in(P)
            .no_description()
            .valid([this, mode, box] {
                // Leaving the box without a change does not derive the board again.
                if ((*box)->newvalue)
                    derive(mode, false);
            })
            .into(*box);
    };
    std::vector<page_item> cells{label(QStringLiteral("boardtype")).at(0, 0),
                                 board_setting("boardtype", QStringLiteral("A"), &boardtype_),
                                 make<nelvdescript>(QStringLiteral("d_boardtype")),
                                 label(QStringLiteral("boardstart")).at(1, 0),
                                 board_setting("boardstart", QString(), &boardstart_),
                                 make<nelvdescript>(QStringLiteral("d_boardstart")),
                                 label(QStringLiteral("board")).at(0, 3)};
    // The persons with special meal k, above the reservation's meal type of that meal
    // (boardinfo 29-31, 32-34, ...).
    for (int k = 1; k <= 4; ++k) {
        // The box for meal k stands in column 3 + k, with its type in the row below: board1 and
        // type42 share column 4, board4 and type45 share column 7.
        cells.push_back(count(QStringLiteral("board%1").arg(k))
                            .in(P)
                            .blank_zero(true)
                            .valid([this, k] { meal_count_valid(k); })
                            .into(meals_[size_t(k - 1)])
                            .at(0, 3 + k));
        cells.push_back(make<part_box>(QStringLiteral("i_type4%1").arg(k + 1)).at(1, 3 + k).then<part_box>([this, k](part_box* type) {
            type->addItems(codes_of(form_.nelv1, QStringLiteral("type4%1").arg(k + 1)));
            // The offset counts from 0: meal 1 starts at 28, and meal 3 at 28 + 2 * 3 = 34, which
            // covers characters 35 to 37.
            const int at = boardinfo_note + (k - 1) * boardinfo_slot;
            type->shown = [this, at] {
                db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
                return h.on_row() ? h.text(QStringLiteral("boardinfo")).mid(at, boardinfo_slot) : QString();
            };
            type->on_valid = [this, at, type] {
                db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
                // The text is brought to the full field width before it is cut. If it were shorter
                // than the offset, the new code would land too far left, in the place of another
                // part.
                const QString stored = h.padded(QStringLiteral("boardinfo"), h.text(QStringLiteral("boardinfo")));
                const QString chosen = type->currentText().trimmed();
                // Compared without blanks, so a code shorter than its slot counts as unchanged and
                // no derivation is started.
                if (!h.on_row() || chosen == stored.mid(at, boardinfo_slot).trimmed())
                    return;
                // The code is padded to the three characters of its slot, "V" becoming "V" and two
                // blanks, so that the slots behind it keep their places.
                h.replace(QStringLiteral("boardinfo"),
                          xbase::value(stored.left(at) + xbase::padr(chosen, boardinfo_slot) + stored.mid(at + boardinfo_slot)));
                derive(QStringLiteral("9"), false);
            };
        }));
    }
    // The board note: the first 28 characters of boardinfo.
    cells.push_back(label(QStringLiteral("boardinfo")).at(2, 0));
    cells.push_back(make<part_box>(QStringLiteral("i_boardinfo")).span(2).then<part_box>([this](part_box* note) {
        note->addItems(codes_of(form_.nelv1, QStringLiteral("boardinfo")));
        note->lineEdit()->setMaxLength(40);
        note->shown = [this] {
            db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
            return h.on_row() ? h.text(QStringLiteral("boardinfo")).left(28) : QString();
        };
        note->on_valid = [this, note] {
            db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
            if (!h.on_row())
                return;
            // Only the first 28 characters are replaced. What follows is taken over from the
            // stored text, so the meal types survive a new note, and the board is not derived
            // again.
            const QString stored = h.padded(QStringLiteral("boardinfo"), h.text(QStringLiteral("boardinfo")));
            h.replace(QStringLiteral("boardinfo"), xbase::value(xbase::padr(note->currentText(), boardinfo_note) + stored.mid(boardinfo_note)));
        };
    }));
    return forms::grid({std::move(cells)}).column_stretch({0, 0, 1}).spacing(6, -1);
}

void board_page::meal_count_valid(int k)
{
    // more persons with a special meal than the path has are capped
    db::cursor& p = form_.session().at(QStringLiteral("s_reser_p"));
    if (!p.on_row())
        return;
    const QString field = QStringLiteral("board%1").arg(k);
    if (p.number(field) > p.number(QStringLiteral("number"))) {
        // With 2 persons on the path an entry of 5 is stored as 2, and the box is refreshed
        // because it still shows the 5.
        p.replace(field, p.get(QStringLiteral("number")));
        meals_[size_t(k - 1)]->refresh();
    }
    // Runs for each validation, changed or not, and has the board records brought up to date
    // before the counts are derived.
    derive(QString(), true);
}

QWidget* board_page::make_grid(QWidget& parent)
{
    db::session& s = form_.session();
    QStringList fields;
    // boardtype appears twice among the columns but may be in the mirror only once, so repeated
    // names are left out.
    for (const mirror_grid::column& c : k_columns)
        if (!fields.contains(QString::fromLatin1(c.field)))
            fields << QString::fromLatin1(c.field);
    // The mirror comes before the grid, which works on it by reference; the page owns it.
    mirror_ = std::make_unique<row_mirror>(s, k_work, s.at(QStringLiteral("s_reser_bo")), fields);
    auto* grid = new mirror_grid(QStringLiteral("s_reser4"), *mirror_, &parent);
    grid_ = grid;
    grid->setItemDelegate(new board_delegate(*grid, *this));
    // Each refresh of the grid first fills the mirror from the board rows. refresh_page must
    // therefore not call refresh_grid itself, or the two would call each other.
    grid->before_refresh = [this] { refresh_page(); };
    // Moving in the grid moves the board cursor along, so the row buttons and the menu act on the
    // row shown as current.
    grid->on_row = [this](long long rec) { choose_row(rec); };
    grid->on_menu = [this](int column, const QPoint& at) {
        if (column == k_date)
            row_menu(at);
    };
    grid->add_columns(k_columns);
    return grid;
}

void board_page::refresh_page()
{
    header_->refresh();
    fill();
}

void board_page::fill()
{
    db::session& s = form_.session();
    db::cursor& p = s.at(QStringLiteral("s_reser_p"));
    db::cursor& head = s.at(QStringLiteral("s_reser"));
    // The path cursor may stand on another reservation's path. Ident and house both have to match
    // the head row; otherwise an empty key is passed on instead of that path's rows.
    const bool ours = p.on_row() && head.on_row() && p.text(QStringLiteral("ident")) == head.text(QStringLiteral("ident"))
                      && framework::house_key::of_row(p) == framework::house_key::of_row(head);
    std::vector<xbase::value> path;
    if (ours)
        path = {p.get(QStringLiteral("org")), p.get(QStringLiteral("firm")), p.get(QStringLiteral("ident")), p.get(QStringLiteral("position"))};
    mirror_->fill(QStringLiteral("lkey"), path);
    grid_->show_current();
}

// Without a host nothing happens, not even a refresh. An empty mode becomes "X", as it does in
// write_cell.
void board_page::derive(const QString& mode, bool rows_too)
{
    if (!host_)
        return;
    f_hq& hq = host_->hq();
    // The rows are settled before boardcreate works on them.
    if (rows_too)
        hq.boardrecords();
    hq.boardcreate(mode.isEmpty() ? QStringLiteral("X") : mode);
    grid_->refresh_grid();
}

void board_page::choose_row(long long rec)
{
    db::cursor& bo = form_.session().at(QStringLiteral("s_reser_bo"));
    // 0 stands for no record, and a cursor already on the record is left alone.
    if (rec != 0 && !(bo.on_row() && bo.recno() == rec))
        bo.go_record(rec);
}

void board_page::add_after(long long remembered)
{
    // back to the row added from, then one on: the new row (its key follows that day's)
    db::cursor& bo = form_.session().at(QStringLiteral("s_reser_bo"));
    if (remembered != 0) {
        bo.go_record(remembered);
        bo.skip();
    }
}

void board_page::add_row()
{
    if (!editing())
        return;
    db::session& s = form_.session();
    engines::reservation::reser_rows rows(s);
    // Asked before anything is changed; a refusal shows its message and leaves the rows as they
    // are.
    if (!rows.may_add_board()) {
        forms::messages::tell(form_.nelv1, QStringLiteral("msgbox902"), forms::notice_icon::warning, &form_);
        return;
    }
    // Painting is held while the cursor moves and the grid is filled again. There is no return
    // between here and the line that turns it back on, and a new one would leave the page frozen.
    setUpdatesEnabled(false);
    // Remembered before the row is added, since adding may move the cursor. 2 is the result that
    // reports an added row, in row_menu as well.
    const long long remembered = s.at(QStringLiteral("s_reser_bo")).recno();
    if (rows.popup001_2() == 2)
        add_after(remembered);
    grid_->refresh_grid();
    grid_->setFocus();
    setUpdatesEnabled(true);
}

void board_page::delete_row()
{
    if (!editing())
        return;
    db::session& s = form_.session();
    engines::reservation::reser_rows rows(s);
    db::cursor& bo = s.at(QStringLiteral("s_reser_bo"));
    db::cursor& head = s.at(QStringLiteral("s_reser"));
    // The board cursor may stand on a row of another reservation, so the ident has to match the
    // head before anything is removed.
    if (!rows.may_remove_board() || bo.text(QStringLiteral("ident")) != head.text(QStringLiteral("ident")))
        return;
    setUpdatesEnabled(false);
    rows.popup001_1();
    grid_->refresh_grid();
    grid_->setFocus();
    setUpdatesEnabled(true);
}

// The same steps as the buttons, chosen from a menu. Returns the menu's result, where 0 means no
// change: outside an edit nothing opens, and with 0 the grid is not refreshed.
int board_page::row_menu(const QPoint& where)
{
    if (!editing())
        return 0;
    db::session& s = form_.session();
    setUpdatesEnabled(false);
    // Taken before the menu runs, because its choice may move the cursor; add_after starts from
    // this row when one was added.
    const long long remembered = s.at(QStringLiteral("s_reser_bo")).recno();
    const int result = desk_api::row_menus::popup001(form_.nelv1, s, where);
    if (result == 2)
        add_after(remembered);
    if (result != 0)
        grid_->refresh_grid();
    setUpdatesEnabled(true);
    return result;
}

void board_page::write_cell(long long rec, const QString& field, const QVariant& value)
{
    if (!editing() || rec == 0)
        return;
    db::cursor& bo = form_.session().at(QStringLiteral("s_reser_bo"));
    choose_row(rec);
    // After the move the cursor has to stand on the very record that was edited. If it does not,
    // the entry is dropped and no other row is written.
    if (!bo.on_row() || bo.recno() != rec)
        return;
    // Read from the board row itself before any field changes, so the rule does not rest on what
    // the grid shows.
    const bool typed_counts = bo.text(QStringLiteral("position")) == u"0006" || bo.logical(QStringLiteral("lock1"));
    QString mode;   // the derivation the change asks for; none when empty
    bool derive_after = false;
    // The exact name is tested ahead of the prefix further down, as quantity begins with quantity
    // too and would otherwise be handled as a meal count.
    if (field == u"quantity") {
        const xbase::decimal v(static_cast<long long>(value.toInt()));
        // The comparison comes before the write. A quantity changed from 2 to 3 derives the board
        // with mode "X", since mode stays empty; 2 typed over 2 is stored without a derivation.
        derive_after = bo.number(field) != v;
        bo.replace(field, xbase::value(v));
    } else if (field == u"boardtype") {
        const QString code = value.toString().trimmed();
        derive_after = bo.text(field).trimmed() != code;
        bo.replace(field, xbase::value(code));
        // A new board type asks for its own derivation, "B", but only if the trimmed code differs
        // from the stored one.
        mode = QStringLiteral("B");
    } else if (field.startsWith(u"quantity")) {
        if (!typed_counts)
            return;   // derived counts are not typed over
        bo.replace(field, xbase::value(xbase::decimal(static_cast<long long>(value.toInt()))));
    } else if (field.startsWith(u"type")) {
        // Meal types, the lock and the info text are stored as typed and start no derivation.
        bo.replace(field, xbase::value(value.toString().trimmed()));
    } else if (field == u"lock1") {
        bo.replace(field, xbase::value(value.toBool()));
    } else if (field == u"info") {
        bo.replace(field, xbase::value(value.toString()));
    } else {
        return;
    }
    if (derive_after && host_) {
        host_->hq().boardcreate(mode.isEmpty() ? QStringLiteral("X") : mode);
        // The derivation may have moved the cursor, so the edited row is made current again.
        bo.go_record(rec);
    }
    // The refresh waits for the event loop, because this call usually comes from a cell editor
    // that is still open and a refill now would change the rows beneath it. With the page as
    // context the call is dropped if the page goes first.
    QMetaObject::invokeMethod(this, [this] { grid_->refresh_grid(); }, Qt::QueuedConnection);
}

void board_page::start_page()
{
    // The grid is started first, then the header and the rows are filled for the current path.
    grid_->start();
    refresh_page();
}

}  // namespace reservation
