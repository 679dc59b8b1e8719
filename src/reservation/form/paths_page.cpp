/*
 * Keeps a grid of paths in step with the form's path cursor s_reser_p. A grid refresh runs
 * refresh_page, which refills the mirror w_pathres from s_reser_p, and the grid draws from the
 * mirror. The other way, a row move reaches choose_path, which moves s_reser_p, and a typed cell
 * goes through path_delegate to write_cell, which writes the path itself and refills the mirror
 * later. Adding, copying and deleting change the rows through reser_rows and end in
 * after_rows_changed. The steps that write do nothing while editing() is false.
 */
#include "reservation/form/paths_page.h"

#include <map>

#include <QContextMenuEvent>
#include <QCursor>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyledItemDelegate>

#include "desk_api/reser_menu.h"
#include "desk_api/row_menus.h"
#include "engines/common/code_slots.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/reser_rows.h"
#include "engines/reservation/reser_save.h"
#include "engines/reservation/row_mirror.h"
#include "framework/forms/cell_column.h"
#include "framework/forms/checkio_cells.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/i_checkin_d.h"
#include "framework/forms/i_checkout_d.h"
#include "framework/forms/i_checkweb_d.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/path.h"
#include "framework/forms/state_cell.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "reservation/form/mirror_grid.h"
#include "reservation/form/page_header.h"
#include "reservation/form/stay_page.h"

using namespace engines::reservation;

namespace reservation {

namespace {

// Serves both as the mirror's alias and as the prefix of the column sources, such as
// "w_pathres.arrival"; the two must agree.
const QString k_work = QStringLiteral("w_pathres");


// The grid's columns: (field of the mirror, caption row), in display order. The nights
// and the board type have rows of their own, the stay page's prompts of those names being
// sized for no grid.
constexpr mirror_grid::column k_columns[] = {
    {"count", "count", 30},           {"checkio", "checkin", 24},       {"arrival", "arrival", 110},
    {"departure", "departure", 110},  {"nights", "pathnights", 45},     {"number", "number", 50},
    {"numberbook", "numberbook", 50}, {"boardtype", "pathboard", 120},  {"pathinfo", "pathinfo", 150},
    {"st_hqbed", "st_hqbed", 40},     {"st_hqrtype", "st_hqrtype", 40},
};
// Positions in k_columns, counted from 0. They must move with the table: a column put in before
// "arrival" would make boardtype 8 instead of 7.
constexpr int k_checkin = 1, k_boardtype = 7, k_numberbook = 6, k_pathinfo = 8;

QString field_of(int column) { return mirror_grid::field_of(k_columns, column); }

// Cells of the grid: the board type by its description, the edit-mode colours of the two
// typed columns, and their editors, whose entry goes to the path.
class path_delegate : public QStyledItemDelegate {
public:
    path_delegate(mirror_grid& grid, paths_page& page);
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    void setEditorData(QWidget* e, const QModelIndex& i) const override;
    void setModelData(QWidget* e, QAbstractItemModel* m, const QModelIndex& i) const override;

private:
    mirror_grid& grid_;
    paths_page& page_;
};

path_delegate::path_delegate(mirror_grid& grid, paths_page& page) : QStyledItemDelegate(&grid), grid_(grid), page_(page) {}

// Colours follow the edit mode: pathinfo is blue on white while editing and dark blue on grey
// otherwise, while arrival stays black in both. The selected state is cleared so that the
// selection does not paint over these colours; column 0 returns earlier and keeps it.
void path_delegate::initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const
{
    QStyledItemDelegate::initStyleOption(o, i);
    const bool edit = page_.editing();
    if (i.column() == k_boardtype) {
        o->text = page_.board_text(o->text.trimmed());
    }
    if (i.column() == 0)
        return;   // the path number keeps the mark of the current path
    o->backgroundBrush = edit ? QColor(255, 255, 255) : QColor(192, 192, 192);
    const bool typed = i.column() == k_numberbook || i.column() == k_pathinfo;
    const QColor text = !typed ? QColor(0, 0, 0) : edit ? QColor(0, 0, 255) : QColor(0, 0, 128);
    o->palette.setColor(QPalette::Text, text);
    o->palette.setColor(QPalette::HighlightedText, text);
    o->state &= ~QStyle::State_Selected;
}

// A null editor keeps a cell read-only, so outside edit mode, and in columns other than numberbook
// and pathinfo, typing opens nothing.
QWidget* path_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& i) const
{
    if (!page_.editing())
        return nullptr;
    if (i.column() == k_numberbook) {
        auto* spin = new QSpinBox(parent);
        spin->setRange(0, 99999);
        return spin;
    }
    if (i.column() == k_pathinfo) {
        auto* line = new QLineEdit(parent);
        // The entry is limited to the width of the mirror's pathinfo field.
        if (db::cursor* w = grid_.source())
            line->setMaxLength(w->def().field(w->def().field_index(QStringLiteral("pathinfo"))).width);
        return line;
    }
    return nullptr;
}

void path_delegate::setEditorData(QWidget* e, const QModelIndex& i) const
{
    const QString shown = i.data(Qt::EditRole).toString();
    if (auto* spin = qobject_cast<QSpinBox*>(e)) {
        // Blank text converts to 0, which is also the lowest value the box takes.
        spin->setValue(shown.trimmed().toInt());
        spin->selectAll();
    } else if (auto* line = qobject_cast<QLineEdit*>(e)) {
        // Trailing blanks are cut because a value padded to the field's width would use up the
        // line's length and leave no room to type.
        line->setText(xbase::rtrim(shown));
    }
}

// The model passed in is not written. The mirror is put on the edited row to read `rec`, the
// record number of the path behind it, and the entry goes to that path. If the row cannot be
// reached nothing is written, and without a cursor `rec` is 0, which write_cell turns away.
void path_delegate::setModelData(QWidget* e, QAbstractItemModel*, const QModelIndex& i) const
{
    if (!grid_.model_().go_row(i.row()))
        return;
    db::cursor* w = grid_.source();
    const long long rec = w ? w->number(QStringLiteral("rec")).to_int() : 0;
    if (auto* spin = qobject_cast<QSpinBox*>(e))
        page_.write_cell(rec, field_of(i.column()), spin->value());
    else if (auto* line = qobject_cast<QLineEdit*>(e))
        page_.write_cell(rec, field_of(i.column()), line->text());
}

}  // namespace

paths_page::paths_page(nelvform& form, QWidget* host) : forms::form_page(form, host, QString::fromLatin1(page_class))
{
    // Null when the form is no stay_host; choose_path then moves without rebuilding the day rows.
    host_ = dynamic_cast<stay_host*>(&form);
    build();
}

// Defined here because the header only forward-declares page_header and row_mirror, and unique_ptr
// needs the complete types to delete them.
paths_page::~paths_page() = default;


QString paths_page::board_text(const QString& code) const { return board_texts_.of(form_.nelv1, code); }

void paths_page::build()
{
    using namespace forms;
    // Must exist before the layout below, which calls header_->line().
    header_ = std::make_unique<page_header>(form_, true);
    auto path_button = [this](const char* name, void (paths_page::*step)()) {
        return make<nelvcmdbutton>(QString::fromLatin1(name)).then<nelvcmdbutton>([this, step](nelvcmdbutton* b) {
            connect(b, &QPushButton::clicked, this, [this, step] { (this->*step)(); });
            b->init_texts(form_.nelv1);
        });
    };
    page_item paths = widget(std::function<QWidget*(QWidget*)>([this](QWidget* parent) -> QWidget* { return make_grid(*parent); }));
    page_builder(form_).place(*this, stack({header_->line(), paths.stretch(3),
                                            buttons({path_button("i_cmdAdd", &paths_page::add_path), path_button("i_cmdcopy", &paths_page::copy_path),
                                                     path_button("i_cmdDel", &paths_page::delete_path), stretch()}),
                                            label(QStringLiteral("history")), memo(QStringLiteral("history")).stretch(2)})
                                         .margins(6, 6, 6, 6));
}

// Runs while the page is laid out. The mirror is made before the grid, which keeps a reference to
// it and binds its columns to the mirror's fields. Columns are added one by one here, as the
// check-in column needs a cell column with several controls.
QWidget* paths_page::make_grid(QWidget& parent)
{
    db::session& s = form_.session();
    QStringList fields{QStringLiteral("position")};
    for (const mirror_grid::column& c : k_columns)
        fields << QString::fromLatin1(c.field);
    // The board rows follow the path: a fill leaves the board page's row where it stood.
    mirror_ = std::make_unique<row_mirror>(s, k_work, s.at(QStringLiteral("s_reser_p")), fields, QStringList{QStringLiteral("s_reser_bo")});
    auto* grid = new mirror_grid(QStringLiteral("s_reser9"), *mirror_, &parent);
    grid_ = grid;
    grid->setItemDelegate(new path_delegate(*grid, *this));
    grid->before_refresh = [this] { refresh_page(); };
    grid->on_row = [this](long long rec) { choose_path(rec); };
    // the path number's menu, and on the state cells the check-in menu (the menu key's road)
    grid->on_menu = [this](int column, const QPoint& at) {
        if (column == 0)
            path_menu(at);
        else if (column == k_checkin)
            checkin_menu(at);
    };
    for (int i = 0; i < int(std::size(k_columns)); ++i) {
        const mirror_grid::column& c = k_columns[i];
        const QString source = k_work + u'.' + QString::fromLatin1(c.field);
        if (i == k_checkin) {
            auto& cells = grid->add_column<forms::cell_column>(QStringLiteral("checkin"), source, c.width);
            cells.header = QString::fromLatin1(c.header);
            forms::add_checkio_cells(cells, forms::checkio_grid::path);
            cells.add_cell<i_checkin_d>();
            cells.add_cell<i_checkout_d>();
            cells.add_cell<i_checkweb_d>();
            // Read-only pictures outside edit mode; a click on an editable one opens the menu.
            cells.dynamic_current_control = [this](const xbase::value& v) {
                // A value that is not text counts as an empty state.
                return forms::checkio_cell(editing() ? forms::checkio_grid::path : forms::checkio_grid::path_read_only,
                                           v.is_text() ? v.text() : QString());
            };
            for (forms::form_control* cell : cells.cells())
                if (auto* st = dynamic_cast<forms::state_cell*>(cell))
                    connect(st, &forms::state_cell::clicked, this, [this] { checkin_menu(QCursor::pos()); });
        } else {
            grid->add(QString::fromLatin1(c.field), source, c.width).header = QString::fromLatin1(c.header);
        }
    }
    // The cursor is set once the columns are in place.
    grid->model_().set_cursor(&mirror_->work());
    return grid;
}

// Called by the grid before each of its refreshes, so neither this nor fill() may call
// refresh_grid: that would come back here without end.
void paths_page::refresh_page()
{
    header_->refresh();
    fill();
}

// Refills the mirror with the paths under the head's org, firm and ident; with no current
// reservation the key list is empty. The navigator is refreshed too, since the number of paths may
// have changed.
void paths_page::fill()
{
    db::session& s = form_.session();
    db::cursor& head = s.at(QStringLiteral("s_reser"));
    std::vector<xbase::value> reservation;
    if (head.on_row())
        reservation = {head.get(QStringLiteral("org")), head.get(QStringLiteral("firm")), head.get(QStringLiteral("ident"))};
    mirror_->fill(QStringLiteral("lkey"), reservation);
    grid_->show_current();
    if (header_->d_count)
        header_->d_count->refresh();
}

// The closing step of each row change. Callers switch updates off first, so the page repaints
// once, after the grid has been refilled; a caller that skipped this step would leave the page
// without repainting.
void paths_page::after_rows_changed()
{
    grid_->refresh_grid();
    grid_->setFocus();
    setUpdatesEnabled(true);
}

// True means the reservation has no room for another path and the user has been told.
bool paths_page::refuse_when_full()
{
    engines::reservation::reser_rows rows(form_.session());
    if (rows.path_room())
        return false;
    forms::messages::tell(form_.nelv1, QStringLiteral("msgbox901"), forms::notice_icon::warning, &form_);
    return true;
}

void paths_page::add_path()
{
    // The mode is tested first, so the message about a full reservation does not appear outside
    // edit mode.
    if (!editing() || refuse_when_full())
        return;
    db::session& s = form_.session();
    engines::reservation::reser_rows rows(s);
    setUpdatesEnabled(false);
    // The defaults go in only when the row step reports 2; any other result leaves the current
    // path as it is.
    if (rows.popup005_2() == 2) {
        db::cursor& p = s.at(QStringLiteral("s_reser_p"));
        reser_save::path_defaults(&form_.nelv1, p);
        // The board type the reservation guest's code gives, where the defaults gave none.
        const QString code = guest_names(form_).guestcode;
        // The defaults come first, so a board type they set wins over the guest code's. The code
        // lookup must succeed before control() is read below; with a blank or unknown guest code
        // the board type stays blank.
        if (p.text(QStringLiteral("boardtype")).trimmed().isEmpty() && !code.trimmed().isEmpty()
            && form_.nelv1.code(QStringLiteral("guestcode"), xbase::value(code))) {
            const QString board = engines::common::guestcode_control(form_.nelv1.control()).text(engines::common::guestcode_control::boardtype);
            if (!board.trimmed().isEmpty())
                p.replace(QStringLiteral("boardtype"), xbase::value(board));
        }
    }
    after_rows_changed();
}

void paths_page::copy_path()
{
    if (!editing() || refuse_when_full())
        return;
    setUpdatesEnabled(false);
    engines::reservation::reser_rows(form_.session()).popup005_3();
    after_rows_changed();
}

void paths_page::delete_path()
{
    if (!editing())
        return;
    engines::reservation::reser_rows rows(form_.session());
    // Both tests stand before updates are switched off, because a return after that would leave
    // the page frozen.
    if (!rows.path_of_head() || !rows.may_delete_path())
        return;
    setUpdatesEnabled(false);
    rows.popup005_1();
    after_rows_changed();
}

int paths_page::path_menu(const QPoint& where)
{
    if (!editing())
        return 0;
    refuse_when_full();   // told once; deleting stays offered
    db::session& s = form_.session();
    setUpdatesEnabled(false);
    // The menu carries out the chosen step itself; only result 2 needs the path defaults added
    // afterwards. The closing refresh runs for every result, as updates are off by now.
    const int result = desk_api::row_menus::popup005(form_.nelv1, s, where);
    if (result == 2)
        reser_save::path_defaults(&form_.nelv1, s.at(QStringLiteral("s_reser_p")));
    after_rows_changed();
    return result;
}

void paths_page::checkin_menu(const QPoint& where)
{
    if (!editing())
        return;
    engines::reservation::reser_rows rows(form_.session());
    // The fields read next belong to the current path, so there must be one.
    if (!rows.path_of_head())
        return;
    db::cursor& p = form_.session().at(QStringLiteral("s_reser_p"));
    const QString state = p.text(QStringLiteral("checkio"));
    const QString chosen = desk_api::reser_menu::popup017(form_.nelv1, state, false, where);
    // The dates are checked only when the state changes: choosing the state the path already has
    // ends without a check, a write or a refresh. A refused choice leaves the path untouched.
    if (chosen != state && !desk_api::reser_menu::checkin_in_time(form_.nelv1, chosen, p.day(QStringLiteral("arrival")),
                                                                       p.day(QStringLiteral("departure")), this))
        return;
    if (chosen != state) {
        p.replace(QStringLiteral("checkio"), xbase::value(chosen));
        grid_->refresh_grid();
    }
}

void paths_page::choose_path(long long rec)
{
    db::cursor& p = form_.session().at(QStringLiteral("s_reser_p"));
    // Record 0 stands for no path. A move to the path already current ends here, so a refill that
    // lands on the same row causes no rebuild.
    if (rec == 0 || (p.on_row() && p.recno() == rec))
        return;
    // The path left has its day rows and the head's totals brought up to date first.
    const bool rebuild = editing() && host_ && engines::reservation::reser_rows(form_.session()).path_of_head();
    // Has to run before go_record, while s_reser_p still stands on the path being left.
    if (rebuild)
        host_->hq().resdcreate();
    p.go_record(rec);
    if (header_->d_count)
        header_->d_count->refresh();
    // Queued, so the mirror is not refilled while the grid is still handling the row move that led
    // here. The call is dropped if the page is destroyed first.
    if (rebuild)   // the left path's row shows what the rebuild changed
        QMetaObject::invokeMethod(this, [this] { fill(); }, Qt::QueuedConnection);
}

void paths_page::write_cell(long long rec, const QString& field, const QVariant& value)
{
    if (!editing() || rec == 0)
        return;
    // Makes the row's path current before writing, with the day rows of the path left rebuilt on
    // the way. The record is then compared again, so that an entry never lands in another path if
    // the move did not arrive.
    choose_path(rec);
    db::cursor& p = form_.session().at(QStringLiteral("s_reser_p"));
    if (!p.on_row() || p.recno() != rec)
        return;
    // The spin box's number is stored as a decimal, so 12 typed becomes the decimal 12, and the
    // note is stored as text. Other fields are ignored, which keeps this step to the two columns
    // that have editors.
    if (field == u"numberbook")
        p.replace(field, xbase::value(xbase::decimal(static_cast<long long>(value.toInt()))));
    else if (field == u"pathinfo")
        p.replace(field, xbase::value(value.toString()));
    else
        return;
    // The refill waits for the event loop, as the grid's editor is still handing over its value at
    // this point.
    QMetaObject::invokeMethod(this, [this] { fill(); }, Qt::QueuedConnection);
}

void paths_page::start_page()
{
    // The grid is started before the first fill, which shows the current row in it.
    grid_->start();
    refresh_page();
}

}  // namespace reservation
