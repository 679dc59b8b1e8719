/*
 * Lists the rooms of the host's house with their beds, free count and bookings for the period
 * shown. fillgrid fetches and sorts the rows, swaps them in inside a model reset and then puts the
 * cursor back near the room it stood on. room_model paints from rows_, taking its texts from
 * cell(). Clicking a header re-sorts the rows already held, and output() copies them in that order
 * to a print cursor.
 */
#include "calendars/a_calendar05.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

#include "desk_api/page_host.h"
#include "desk_api/page_report.h"
#include "engines/common/house_row.h"
#include "framework/forms/form_builder.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"

namespace calendars {

namespace {

using xbase::s;
// The position in this list is the column number used in data(), cell(), the header clicks, the
// widths and the hidden gender column; moving a name means changing all of them.
const char* const keys[room_model::columns] = {"building", "floor", "corridor", "rtype", "room", "free", "q_own",
                                               "q_other", "sex", "booked", "supply", "sanitary", "descript"};
// The low byte is red, so 65280 (0x00FF00) comes out green.
QColor colour_of(long long n) { return QColor(int(n & 0xff), int((n >> 8) & 0xff), int((n >> 16) & 0xff)); }

}  // namespace

int room_model::rowCount(const QModelIndex&) const { return int(page_.rows_.size()); }

QVariant room_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto& r = page_.rows_[size_t(index.row())];
    const int c = index.column();
    if (role == Qt::DisplayRole)
        return page_.cell(index.row(), c);
    if (role == Qt::BackgroundRole) {
        // Zero means the type has no colour of its own, and the cell keeps the grid's background.
        if (c == 3 && r.bgcolorr > 0)
            return colour_of(r.bgcolorr);
        // Columns 6 and 7 have no text in cell(); the flag is visible only as a filled or white
        // cell.
        if (c == 6)
            return r.q_own ? QColor(128, 0, 0) : QColor(Qt::white);
        if (c == 7)
            return r.q_other ? QColor(0, 0, 128) : QColor(Qt::white);
        return {};
    }
    if (role == Qt::ForegroundRole && c == 4) {
        // the host's room colour: free over the whole window in green, else navy
        const bool free = r.free == r.bed && (r.bed != 0 || r.booked.trimmed().isEmpty());
        // With 2 beds, 2 free gives green and 1 free navy. A room without beds has 0 free of 0,
        // which proves nothing, so there an empty booked text decides.
        return free ? QColor(0, 128, 0) : QColor(0, 0, 128);
    }
    if (role == Qt::TextAlignmentRole && c == 5)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant room_model::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return page_.heading(section);
}

a_calendar05::a_calendar05(desk_api::page_host& host, QWidget* page) : list_page(host, page, s("a_calendar05")), model_(*this)
{
    // Stands until the first fill finds a default order of the user's.
    order = s("building");
    std::vector<std::pair<QString, int>> columns;
    // The booked and descript columns (9 and 12) get the extra width for free text.
    for (int c = 0; c < room_model::columns; ++c)
        columns.emplace_back(QString::fromLatin1(keys[c]), c == 9 || c == 12 ? 200 : 70);
    make_grid(&model_, true, columns);
    grid->horizontalHeader()->setSectionsClickable(true);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // Columns 0 to 2 share the building order; a header without an order of its own sorts
        // again by the present one.
        choose_order(section == 4 ? s("room") : section == 5 ? s("free") : section <= 2 ? s("building") : order);
    });
    forms::form_builder().place(*this, forms::stack({forms::fill(grid)}).margins(0, 0, 0, 0));
    fillgrid();
}

a_calendar05::~a_calendar05() = default;

QString a_calendar05::cell(int row, int c) const
{
    if (row < 0 || row >= int(rows_.size()))
        return {};
    const auto& r = rows_[size_t(row)];
    switch (c) {
    case 0: return xbase::rtrim(r.building);
    case 1: return xbase::rtrim(r.floor);
    case 2: return xbase::rtrim(r.corridor);
    case 3: return r.des_rtype;
    case 4:
        // A room "101" with 2 beds and 1 spare reads "101(2+1)", without spares "101(2)".
        return r.room.left(6).trimmed() + u'(' + QString::number(r.bed) +
               (r.sparebed ? u'+' + QString::number(r.sparebed) : QString()) + u')';
    // A zero is left blank.
    case 5: return r.shown_free() == 0 ? QString() : QString::number(r.shown_free());
    // The code counts from 1 and the list from 0; a code outside the list shows nothing.
    case 8: return r.sex >= 1 && r.sex <= w_des_sex.size() ? w_des_sex[r.sex - 1] : QString();
    case 9: return r.booked.trimmed();
    case 10: return r.des_supply;
    case 11: return xbase::rtrim(r.sanitary);
    case 12: return xbase::rtrim(r.descript);
    default: return {};
    }
}

// -1 stands for no current cell, which fillgrid takes as nothing to return to.
int a_calendar05::current_row() const { return grid->currentIndex().isValid() ? grid->currentIndex().row() : -1; }

void a_calendar05::set_current_row(int row)
{
    if (row >= 0 && row < int(rows_.size()))
        grid->setCurrentIndex(model_.index(row, 0));
}

void a_calendar05::fillgrid()
{
    // Runs only when the period has changed at either end; both flags are used up together.
    if (!cfrom && !cto)
        return;
    cfrom = cto = false;
    const QString house = host_.form_house().key();
    // A room of the previous house is no place to return to, so "X#X" sends the new list to its
    // top.
    if (!last_house_.isEmpty() && last_house_ != house)
        key = s("X#X");
    last_house_ = house;
    nelv& n = host_.nelv1;
    if (firstcall) {
        const xbase::value v = n.default_value(s("order"), xbase::value(QString()));
        if (v.is_text() && !v.text().trimmed().isEmpty())
            order = v.text().trimmed().toLower();
        key = s("N");
    }
    // the current room, to stand on the first room not before it after the fill
    std::optional<engines::availability::room_availability::room_row> back;
    // The room is copied out before the rows are replaced, because the reset drops the grid's
    // current cell. key becomes "R" only when back holds a room; the search below dereferences
    // back on the strength of that.
    if (!firstcall && key != u"X#X") {
        const int was = current_row();
        if (was >= 0)
            back = rows_[size_t(was)];
        key = back ? s("R") : s("N");
    } else if (!firstcall) {
        key = s("N");
    }
    w_des_sex.clear();
    // Code 4 gets an empty text but keeps its place, so that code 5 is still found at position 4.
    for (int k = 1; k <= 6; ++k)
        w_des_sex << (k == 4 ? QString() : n.code_descript(s("sex"), xbase::value(QString::number(k))).trimmed());
    // The gender column only where rooms have a gender.
    const framework::house_key here = framework::house_key::of_key(house);
    const QString housetype1 = engines::common::house_row::text(host_.session(), here, "housetype1");
    grid->setColumnHidden(8, housetype1.left(1) == u"Y");
    // Today's date and the current hour go in, so the same period can give a different result
    // later in the day.
    auto rows = engines::availability::room_availability::rooms(host_.session(), &n, here, host_.first_day(),
                                                  host_.nights(), host_.guest_r(), os::clock::today(), os::clock::now().time().hour());
    engines::availability::room_availability::sort(rows, order);
    model_.reset([&] { rows_ = std::move(rows); });
    int row = 0;
    if (key != u"N") {
        // The last row is the fallback when every room sorts before the old one. In room order,
        // coming from 105 with 101, 103 and 107 listed lands on 107; coming from 110 also ends on
        // 107. An empty list gives -1, which the check below keeps from being used.
        row = int(rows_.size()) - 1;
        for (int i = 0; i < int(rows_.size()); ++i)
            if (!engines::availability::room_availability::less(rows_[size_t(i)], *back, order)) {
                row = i;
                break;
            }
    } else {
        lastrelativerow_ = 0;
    }
    if (!rows_.empty()) {
        set_current_row(std::max(0, row));
        // Puts the row back at its old height in the window: row 12 with lastrelativerow_ 4
        // scrolls to 9. With 0, the row itself goes to the top.
        grid->verticalScrollBar()->setValue(std::max(0, row - std::max(0, lastrelativerow_ - 1)));
    }
    firstcall = false;
}

void a_calendar05::choose_order(const QString& tag)
{
    if (tag.isEmpty())
        return;
    order = tag;
    // Sorts the rows in hand without asking the engine again. The sort runs inside the reset
    // because it moves rows the view is showing.
    model_.reset([&] { engines::availability::room_availability::sort(rows_, order); });
    set_current_row(0);
    grid->setFocus();
}

std::unique_ptr<desk_api::page_report> a_calendar05::output()
{
    db::session& ses = host_.session();
    // the room list's own print cursor, apart from the allocation engine's w_roomres
    const QString alias = s("w_roomlist");
    db::cursor& c = ses.remake_work(alias, s("w_room"));
    // Follows rows_, so the print has the order chosen on screen.
    for (int i = 0; i < int(rows_.size()); ++i) {
        const auto& r = rows_[size_t(i)];
        c.append();
        // Fields are matched by name, and one the w_room layout does not have is passed over.
        for (const auto& [field, value] : std::vector<std::pair<const char*, xbase::value>>{
                 {"building", r.building}, {"floor", r.floor}, {"corridor", r.corridor}, {"room", r.room},
                 {"bed", xbase::value(r.bed)}, {"sparebed", xbase::value(r.sparebed)}, {"rtype", r.rtype},
                 {"des_rtype", r.des_rtype}, {"supply", r.supply}, {"des_supply", r.des_supply}, {"sanitary", r.sanitary},
                 {"descript", r.descript}, {"free", xbase::value(r.free)}, {"booked", r.booked}})
            if (c.field_index(s(field)) >= 0)
                c.replace(s(field), value);
    }
    // Back to the first room, as appending leaves the cursor on the last.
    c.go_top();
    return std::make_unique<desk_api::page_report>(host_, *this, s("r_calendar05"), s("a_calender05"), alias);
}

// Each run prints the rows as they stand now, from a freshly made cursor.
void a_calendar05::report(const QString& mode) { output()->run(mode); }

}  // namespace calendars
