/*
 * Fills a grid with the meal plan and opens the reservation behind a row. fillgrid asks the engine
 * for the rows, keeps them in rows_ and puts a sorted copy in shown_; the model, cell, the report
 * and the reservation menu read shown_, so a row number means the same to them all. A new order
 * only re-sorts rows_, while a change of split or summing needs a new fill, because both are
 * options the engine builds its rows by. fillgrid returns at once unless cfrom or cto is set, so a
 * caller has to raise one of them first.
 */
#include "calendars/a_calendar10.h"

#include <QCursor>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include "desk_api/page_host.h"
#include "desk_api/page_report.h"
#include "desk_api/popup_values.h"
#include "desk_api/reser_menu.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"
#include "platform/xbase/text_literal.h"

namespace calendars {

namespace {

using xbase::s;
// The position in this list is the column number that data, cell and fillgrid work with: 3 to 8
// are the quantities and 9 the info text. Moving a key means changing those numbers too.
const char* const keys[10] = {"boardl1", "boardl2", "type", "quantity1o", "quantity2o", "quantity3o",
                              "quantity4o", "quantity5o", "quantity6o", "infoo"};

// The order of the tests decides: a row with "1" in both group1 and group2 comes out grey, and
// yellow is left for rows with group2 alone.
QColor background_of(const engines::calendars::meal_plan::row& r)
{
    if (r.group1 == u"1")
        return QColor(192, 192, 192);
    if (r.group2 == u"1")
        return QColor(255, 255, 128);
    return QColor(253, 251, 234);
}

}  // namespace

int meal_model::rowCount(const QModelIndex&) const { return int(page_.shown_.size()); }

QVariant meal_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto& r = page_.shown_[size_t(index.row())];
    const int c = index.column();
    if (role == Qt::DisplayRole)
        return page_.cell(index.row(), c);
    if (role == Qt::BackgroundRole)
        return background_of(r);
    // On the other rows the text takes the row's own background colour and so can't be seen, but
    // cell still returns it and a click on the name still works.
    if (role == Qt::ForegroundRole && c <= 1)
        // date and name once per reservation and day: on its row without a meal type
        return r.type.trimmed().isEmpty() ? QColor(0, 0, 128) : background_of(r);
    if (role == Qt::TextAlignmentRole && c >= 3 && c <= 8)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant meal_model::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return page_.heading(section);
}

a_calendar10::a_calendar10(desk_api::page_host& host, QWidget* page) : list_page(host, page, s("a_calendar10")), model_(*this)
{
    order = s("board1");
    std::vector<std::pair<QString, int>> columns;
    for (int c = 0; c < 10; ++c)
        columns.emplace_back(QString::fromLatin1(keys[c]), c <= 1 ? 160 : c == 9 ? 200 : 60);
    make_grid(&model_, true, columns);
    nelv& n = host_.nelv1;
    connect(grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == 1)
            open_reservation(i.row(), false);
    });
    // Mouse events of an item view arrive at its viewport, so a filter on the grid itself would
    // not see the right press.
    grid->viewport()->installEventFilter(this);

    cmdbo1 = new nelvcmdbutton(s("cmdbo1"), this);
    cmdbo2 = new nelvcmdbutton(s("cmdbo2"), this);
    cmdbo3 = new nelvcmdbutton(s("cmdbo3"), this);
    for (nelvcmdbutton* b : {cmdbo1, cmdbo2, cmdbo3})
        b->init_texts(n);
    // Worked out at the moment of the click, so the menu opens at the button's lower left corner
    // wherever the window stands by then.
    const auto below = [](QWidget* w) { return w->mapToGlobal(QPoint(0, w->height())); };
    connect(cmdbo1, &QPushButton::clicked, this, [this, below] { choose_order(desk_api::popup_values::popup010(host_.nelv1, order, below(cmdbo1))); });
    connect(cmdbo2, &QPushButton::clicked, this, [this, below] { choose_type_st(desk_api::popup_values::popup011(host_.nelv1, type_st, below(cmdbo2))); });
    connect(cmdbo3, &QPushButton::clicked, this, [this, below] { choose_guesttype_st(desk_api::popup_values::popup012(host_.nelv1, guesttype_st, below(cmdbo3))); });
    forms::form_builder().place(*this, forms::stack({forms::row(QString(), {forms::widget(cmdbo1), forms::widget(cmdbo2), forms::widget(cmdbo3),
                                                                            forms::stretch()}),
                                                     forms::fill(grid)})
                                           .margins(0, 0, 0, 0));
    fillgrid();
}

a_calendar10::~a_calendar10() = default;

QString a_calendar10::cell(int row, int c) const
{
    if (row < 0 || row >= int(shown_.size()))
        return {};
    const auto& r = shown_[size_t(row)];
    switch (c) {
    case 0: return r.text1;
    case 1: return r.text2;
    case 2: return r.type.trimmed();
    case 9: return r.info.trimmed();
    default:
        // Column 3 is quantity[0] and column 8 is quantity[5]. A zero is left blank, so 0 shows
        // nothing and 12 shows "12".
        if (c >= 3 && c <= 8)
            return r.quantity[size_t(c - 3)] == 0 ? QString() : QString::number(r.quantity[size_t(c - 3)]);
        return {};
    }
}

void a_calendar10::fillgrid()
{
    if (!cfrom && !cto)
        return;
    // A refresh leaves the old key alone so that the current row can be found again. Any other
    // fill sets X#X, which turns into N further down and means the top row.
    if (crefresh)
        crefresh = false;
    else
        key = s("X#X");
    cfrom = cto = false;
    nelv& n = host_.nelv1;
    if (firstcall) {
        // A stored default counts only if it is text and not blank; otherwise the value set at
        // construction stays. This runs on the first fill alone, so later choices from the menus
        // are not overwritten.
        const auto take = [&n](const char* field, QString& into) {
            const xbase::value v = n.default_value(QString::fromLatin1(field), xbase::value(QString()));
            if (v.is_text() && !v.text().trimmed().isEmpty())
                into = v.text().trimmed();
        };
        take("order_bo", order);
        take("type_st", type_st);
        take("guest_st", guesttype_st);
        key = s("N");
    }
    // the current row, to stand on the first row not before it after the fill
    std::optional<engines::calendars::meal_plan::row> back;
    // back is a copy of the row, because the reset below replaces shown_. Without a current row it
    // stays empty and the key becomes N, so back may be read only while the key is not N.
    if (!firstcall && key != u"X#X") {
        const QModelIndex i = grid->currentIndex();
        if (i.isValid())
            back = shown_[size_t(i.row())];
        key = back ? s("R") : s("N");
    } else if (!firstcall) {
        key = s("N");
    }
    engines::calendars::meal_plan::options o;
    o.split = type_st == u"A";
    o.by_category = guesttype_st == u"A";
    // A quantity column that is hidden or only one pixel wide counts as not shown. Entry k stands
    // for grid column 3 + k.
    for (int k = 0; k < 6; ++k)
        o.shown[size_t(k)] = grid->isColumnHidden(3 + k) ? false : grid->columnWidth(3 + k) != 1;
    // The rows are fetched into a local first, so the model goes on serving the old ones until the
    // reset exchanges both vectors together.
    auto rows = engines::calendars::meal_plan::rows(host_.session(), &n, framework::house_key(host_.corg, host_.cfirm), host_.first_day(), host_.nights(), o);
    model_.reset([&] {
        rows_ = std::move(rows);
        shown_ = engines::calendars::meal_plan::ordered(rows_, order);
    });
    int row = 0;
    // Looks for the first row that does not sort before back, using the same order the list was
    // sorted by. If rows 0 to 2 of five sort before it, row becomes 3; if all five do, the last
    // row, 4, stays. An empty list gives -1, which the check for rows below keeps from being used.
    if (key != u"N") {
        row = int(shown_.size()) - 1;
        for (int i = 0; i < int(shown_.size()); ++i)
            if (!engines::calendars::meal_plan::less(shown_[size_t(i)], *back, order)) {
                row = i;
                break;
            }
    } else {
        lastrelativerow_ = 0;
    }
    if (!shown_.empty()) {
        grid->setCurrentIndex(model_.index(std::max(0, row), 0));
        grid->verticalScrollBar()->setValue(std::max(0, row - std::max(0, lastrelativerow_ - 1)));
    }
    firstcall = false;
}

void a_calendar10::choose_order(const QString& tag)
{
    if (tag.isEmpty())
        return;
    order = tag;
    model_.reset([&] { shown_ = engines::calendars::meal_plan::ordered(rows_, order); });
    if (!shown_.empty())
        grid->setCurrentIndex(model_.index(0, 0));
    grid->setFocus();
}

// Both flags are raised to get past the first check in fillgrid. crefresh is not raised here, so
// the refilled list starts at the top instead of looking for the old row.
void a_calendar10::choose_type_st(const QString& mode)
{
    if (mode.isEmpty())
        return;
    type_st = mode;
    cfrom = cto = true;
    fillgrid();
    grid->setFocus();
}

void a_calendar10::choose_guesttype_st(const QString& mode)
{
    if (mode.isEmpty())
        return;
    guesttype_st = mode;
    cfrom = cto = true;
    fillgrid();
    grid->setFocus();
}

void a_calendar10::open_reservation(int row, bool menu)
{
    if (row < 0 || row >= int(shown_.size()) || !shown_[size_t(row)].reservation())
        return;
    // Copied rather than referenced, so the identifier stays valid even if shown_ is replaced
    // while the menu is open.
    const QString ident = shown_[size_t(row)].ident;
    const desk_api::reser_menu::caller c = host_.reser_caller(QCursor::pos());
    if (menu)
        desk_api::reser_menu::popup020(c, ident, 0, true, QString(), std::nullopt, false, false, false);
    else
        desk_api::reser_menu::popup020_0(framework::g().inst.g_reseredit, c, ident, 0, true, QString());
}

bool a_calendar10::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == grid->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        const QModelIndex i = grid->indexAt(m->position().toPoint());
        if (m->button() == Qt::RightButton && i.isValid() && i.column() == 1) {
            // Returning true keeps the press from the grid, so the clicked row has to be made
            // current by hand before the menu opens.
            grid->setCurrentIndex(i);
            open_reservation(i.row(), true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

std::unique_ptr<desk_api::page_report> a_calendar10::output()
{
    db::session& ses = host_.session();
    const QString alias = s("w_boardres");
    QString layout = s("table w_boardres\nfield group1 C 1\nfield regdate D\nfield group2 C 1\nfield detail C 1\nfield ident C 17\n"
                       "field type C 6\nfield text1 C 40\nfield text2 C 60\nfield info C 240\n");
    // The fields count from 1 and the array from 0: quantity1 takes quantity[0]. Zeros are written
    // as numbers here, although the grid shows them blank.
    for (int k = 1; k <= 6; ++k)
        layout += QStringLiteral("field quantity%1 N 7 0\n").arg(k);
    db::cursor& c = ses.remake_work(alias, db::table_def::parse(layout, s("temp")));
    // Written from shown_, so the report follows the order chosen on the page.
    for (const auto& r : shown_) {
        c.append();
        c.replace(s("group1"), r.group1);
        c.replace(s("regdate"), r.regdate);
        c.replace(s("group2"), r.group2);
        c.replace(s("detail"), r.detail);
        c.replace(s("ident"), r.ident);
        c.replace(s("type"), r.type);
        c.replace(s("text1"), r.text1);
        c.replace(s("text2"), r.text2);
        c.replace(s("info"), r.info);
        for (int k = 0; k < 6; ++k)
            c.replace(QStringLiteral("quantity%1").arg(k + 1), xbase::value(r.quantity[size_t(k)]));
    }
    c.go_top();
    return std::make_unique<desk_api::page_report>(host_, *this, s("r_calendar10"), s("a_calender10"), alias);
}

// The report object is a temporary that lives until run returns.
void a_calendar10::report(const QString& mode) { output()->run(mode); }

}  // namespace calendars
