/*
 * Lists the activities per day in a read-only grid and finds them by typed name. fillgrid replaces
 * rows_ with what the engine returns for the house and window and then tries to stand on the same
 * entry as before; cell, the colours and the report read rows_ directly, so the engine's order is
 * the order shown. Keys reach search_ through eventFilter and type_name, and search_ answers
 * through three callbacks set in the constructor, which give the heading, show the typed text and
 * move to the match.
 */
#include "calendars/a_calendar11.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "desk_api/page_host.h"
#include "desk_api/page_report.h"
#include "framework/forms/form_builder.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"
#include "platform/xbase/text_literal.h"

namespace calendars {

namespace {
using xbase::s;
const char* const keys[9] = {"argr1", "artd1", "pricea", "actdate", "aavail", "abooked", "actmin", "actmax", "internal"};
// Blank for zero, so a column of counts shows only figures that say something.
QString figure(long long n) { return n == 0 ? QString() : QString::number(n); }
}  // namespace

int activity_model::rowCount(const QModelIndex&) const { return int(page_.rows_.size()); }

QVariant activity_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return page_.cell(index.row(), index.column());
    // Only a negative number turns red: -2 shows as "-2" on red, while 0 is an empty white cell.
    if (role == Qt::BackgroundRole && index.column() == 4)
        return page_.rows_[size_t(index.row())].aavail < 0 ? QColor(255, 128, 128) : QColor(Qt::white);
    // Column 3 lies among the figures but holds text, so it is left out of the right alignment.
    if (role == Qt::TextAlignmentRole && index.column() >= 2 && index.column() <= 7 && index.column() != 3)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant activity_model::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 1 ? QVariant(page_.name_heading()) : QVariant(page_.heading(section));
}

a_calendar11::a_calendar11(desk_api::page_host& host, QWidget* page) : list_page(host, page, s("a_calendar11")), model_(*this)
{
    order = s("argr1");
    std::vector<std::pair<QString, int>> columns;
    for (int c = 0; c < 9; ++c)
        columns.emplace_back(QString::fromLatin1(keys[c]), c == 1 || c == 8 ? 200 : c == 3 ? 150 : 70);
    make_grid(&model_, true, columns);
    forms::form_builder().place(*this, forms::stack({forms::fill(grid)}).margins(0, 0, 0, 0));
    search_.caption = [this] { return heading(1); };
    // Text equal to the column's own heading is stored as empty, which makes name_heading fall
    // back to that heading. The signal is needed because the view would otherwise not know that
    // the heading has changed.
    search_.show = [this](const QString& text) {
        search_shown_ = text == heading(1) ? QString() : text;
        emit model_.headerDataChanged(Qt::Horizontal, 1, 1);
    };
    // Only the names are raised to upper case here, so the text has to arrive in upper case: "YO"
    // finds "Yoga", "yo" would not. Without a match the current row stays. The match is made
    // current in column 1, because type_name takes keys only there and typing could not go on from
    // another column.
    search_.find = [this](const QString& text) {
        const QString want = text.trimmed();
        for (int i = 0; i < int(rows_.size()); ++i)
            if (rows_[size_t(i)].artd1.trimmed().toUpper().startsWith(want)) {
                grid->setCurrentIndex(model_.index(i, 1));
                grid->scrollTo(model_.index(i, 1), QAbstractItemView::PositionAtTop);
                return;
            }
    };
    grid->installEventFilter(this);
    // a click on the name's heading puts the focus into the name column
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section != 1)
            return;
        // Keeps the current row and changes only the column; without a current row it takes the
        // first one.
        grid->setCurrentIndex(model_.index(std::max(0, current_row()), 1));
        grid->setFocus();
    });
    fillgrid();
}

QString a_calendar11::name_heading() const { return search_shown_.isEmpty() ? heading(1) : search_shown_; }

bool a_calendar11::type_name(const QKeyEvent& e)
{
    if (!grid->currentIndex().isValid() || grid->currentIndex().column() != 1)
        return false;
    return search_.key(e);
}

bool a_calendar11::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == grid) {
        // A key the search has taken stops here, so the grid does not act on it as well.
        if (e->type() == QEvent::KeyPress && type_name(static_cast<QKeyEvent&>(*e)))
            return true;
        // Leaving the grid ends the search; the event itself still goes on to the base class.
        if (e->type() == QEvent::FocusOut)
            search_.leave();
    }
    return list_page::eventFilter(watched, e);
}

a_calendar11::~a_calendar11() = default;

QString a_calendar11::cell(int row, int c) const
{
    if (row < 0 || row >= int(rows_.size()))
        return {};
    const auto& r = rows_[size_t(row)];
    switch (c) {
    case 0: return xbase::rtrim(r.argr1);
    case 1: return r.artd1;
    // A price of zero is blank; otherwise it has two decimals and no padding, so 45.5 shows as
    // "45.50".
    case 2: return r.pricea.is_zero() ? QString() : xbase::alltrim(xbase::str(r.pricea, 12, 2));
    case 3: return r.info;
    case 4: return figure(r.aavail);
    case 5: return figure(r.abooked);
    case 6: return figure(r.actmin);
    case 7: return figure(r.actmax);
    case 8: return xbase::rtrim(r.internal);
    default: return {};
    }
}

int a_calendar11::current_row() const { return grid->currentIndex().isValid() ? grid->currentIndex().row() : -1; }

// A row out of range is ignored. The cell made current is in column 0, where typed keys do not
// start a name search.
void a_calendar11::set_current_row(int row)
{
    if (row >= 0 && row < int(rows_.size()))
        grid->setCurrentIndex(model_.index(row, 0));
}

void a_calendar11::fillgrid()
{
    if (!cfrom && !cto)
        return;
    // a new first day starts at the top; more or fewer nights and a refresh keep the article
    if (cfrom && !crefresh)
        key = s("X#X");
    crefresh = false;
    cfrom = cto = false;
    // A different house also drops the position, even on a refresh, since the old key belongs to
    // the other house's list. The first fill has no previous house to compare with.
    const QString house = host_.form_house().key();
    if (!last_house_.isEmpty() && last_house_ != house)
        key = s("X#X");
    last_house_ = house;
    if (firstcall || key == u"X#X") {
        key = s("N");
    } else {
        // Has to be read before the reset, while the current row still points into the old rows_.
        // Only the first 30 characters of the key are kept, and the search below compares whole
        // keys with that part.
        const int was = current_row();
        key = was >= 0 ? rows_[size_t(was)].key().left(30) : s("N");
    }
    const framework::house_key here = framework::house_key::of_key(house);
    auto rows = engines::calendars::activity_days::rows(host_.session(), &host_.nelv1, here, host_.first_day(),
                                             host_.nights());
    model_.reset([&] { rows_ = std::move(rows); });
    int row = 0;
    if (key != u"N") {
        // Takes the first row whose key is not below the kept one, which relies on the rows coming
        // in ascending key order. A key that begins with the kept part also counts as not below
        // it. If every key is smaller, the last row is taken; the -1 of an empty list is never
        // used.
        row = int(rows_.size()) - 1;
        for (int i = 0; i < int(rows_.size()); ++i)
            if (rows_[size_t(i)].key() >= key) {
                row = i;
                break;
            }
    }
    if (!rows_.empty()) {
        set_current_row(std::max(0, row));
        grid->verticalScrollBar()->setValue(std::max(0, row));
    }
    firstcall = false;
}

std::unique_ptr<desk_api::page_report> a_calendar11::output()
{
    db::session& ses = host_.session();
    const QString alias = s("w_activres");
    db::cursor& c = ses.remake_work(
        alias, db::table_def::parse(s("table w_activres\nfield article C 8\nfield regdate D\nfield info C 60\nfield argr1 C 10\n"
                                      "field artd1 C 40\nfield pricea N 12 2\nfield actmin N 3 0\nfield actmax N 3 0\n"
                                      "field internal C 60\nfield abooked N 6 0\nfield aavail N 6 0\nfield number N 1 0\n"),
                                    s("temp")));
    // The report gets the plain figures, zeros included, and not the blanked texts of cell. It
    // also gets article, regdate and number, which the grid does not show as columns of their own.
    for (const auto& r : rows_) {
        c.append();
        c.replace(s("article"), r.article);
        c.replace(s("regdate"), r.regdate);
        c.replace(s("info"), r.info);
        c.replace(s("argr1"), r.argr1);
        c.replace(s("artd1"), r.artd1);
        c.replace(s("pricea"), r.pricea);
        c.replace(s("actmin"), xbase::value(r.actmin));
        c.replace(s("actmax"), xbase::value(r.actmax));
        c.replace(s("internal"), r.internal);
        c.replace(s("abooked"), xbase::value(r.abooked));
        c.replace(s("aavail"), xbase::value(r.aavail));
        c.replace(s("number"), xbase::value(r.number));
    }
    c.go_top();
    return std::make_unique<desk_api::page_report>(host_, *this, s("r_calendar11"), s("a_calender11"), alias);
}

void a_calendar11::report(const QString& mode) { output()->run(mode); }

}  // namespace calendars
