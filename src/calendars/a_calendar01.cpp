/*
 * Shows one year as a grid of 31 day rows and 12 month columns, and moves the host's first day to
 * the cell entered. fillgrid has the calendar engine compute the year's figures and puts them in
 * inside a model reset; year_model::data then reads them for each cell painted. A change of
 * current cell goes through enter_day, which relies on the year that fillgrid stored. Printing
 * copies the same figures into a work cursor, so paper and screen agree.
 */
#include "calendars/a_calendar01.h"

#include <QHeaderView>

#include "desk_api/page_host.h"
#include "desk_api/page_report.h"
#include "engines/common/dated_values.h"
#include "framework/forms/form_builder.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"

namespace calendars {

namespace {

using xbase::s;
// Red sits in the lowest byte: 255 gives pure red, 16711680 (0xFF0000) pure blue.
QColor colour_of(long long n) { return QColor(int(n & 0xff), int((n >> 8) & 0xff), int((n >> 16) & 0xff)); }

}  // namespace

// Column 0 is the day number and column c is month c, so the figures are read at [row][c - 1]: row
// 4, column 3 is 5 March at [4][2].
QVariant year_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int day = index.row(), c = index.column();
    const auto& y = page_.figures;
    switch (role) {
    case Qt::DisplayRole:
        return c == 0 ? QString::number(day + 1) : y.text[size_t(day)][size_t(c - 1)];
    case Qt::BackgroundRole:
        return c == 0 ? QColor(192, 192, 192) : colour_of(y.colour[size_t(day)][size_t(c - 1)]);
    case Qt::ForegroundRole:
        // c > 0 is tested first because c - 1 on the day column would wrap to a huge index.
        // Negative numbers show red, the rest blue, the day column black.
        return c > 0 && y.number[size_t(day)][size_t(c - 1)] < 0 ? QColor(255, 0, 0) : c == 0 ? QColor(Qt::black) : QColor(0, 0, 255);
    case Qt::TextAlignmentRole:
        return c == 0 ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        return c == 0 ? QVariant() : QVariant(QFont(s("Courier New")));
    default:
        return {};
    }
}

QVariant year_model::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return page_.heading(section);
}

a_calendar01::a_calendar01(desk_api::page_host& host, QWidget* page) : list_page(host, page, s("a_calendar01")), model_(*this)
{
    // White holds until fillgrid replaces the figures as a whole.
    for (auto& row : figures.colour)
        row.fill(0xFFFFFF);
    std::vector<std::pair<QString, int>> columns{{s("day"), 40}};
    // Two-digit numbering gives month01 to month12, the same names the print cursor uses in
    // output().
    for (int m = 1; m <= 12; ++m)
        columns.emplace_back(QStringLiteral("month%1").arg(m, 2, 10, QChar(u'0')), 80);
    make_grid(&model_, false, columns);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Connected after make_grid, since a Qt view gets a new selection model whenever its model is
    // set. Keyboard moves arrive here as well as clicks.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        if (i.isValid() && i.column() > 0)
            enter_day(i.row() + 1, i.column());
    });
    forms::form_builder().place(*this, forms::stack({forms::fill(grid)}).margins(0, 0, 0, 0));
    fillgrid();
}

a_calendar01::~a_calendar01() = default;

void a_calendar01::fillgrid()
{
    // A moved period alone (cfrom, cto) brings no refill; those flags are still cleared below
    // along with cyear.
    if (!cyear && !firstcall)
        return;
    cyear = false;
    cfrom = cto = false;
    firstcall = false;
    year = host_.first_day().year();
    engines::calendars::calendar_days days(host_.session(), &host_.nelv1, host_.first_day(), 0, host_.guest_r());
    const auto y = days.year(framework::house_key(host_.corg, host_.cfirm), year);
    // The figures are computed before the reset, so the slow part runs while the old year is still
    // intact.
    model_.reset([&] { figures = y; });
}

bool a_calendar01::enter_day(int day, int month)
{
    // 31 in the February column is refused whether from_ymd answers with an empty date or rolls
    // into March.
    const xbase::date d = xbase::date::from_ymd(year, month, day);
    // a day the month does not have moves nothing
    if (d.empty() || d.month() != month)
        return false;
    const std::optional<engines::common::dated_values::mark> m =
        engines::common::dated_values::mark_of(host_.session(), host_.form_house(), d);
    // Set even without a mark, so the text of the cell entered before does not linger.
    tip = m ? m->text.trimmed() : QString();
    // Escaped because Qt tooltips render text that looks like markup.
    grid->setToolTip(tip.toHtmlEscaped());
    // Entering the present first day updates the tip but leaves the host alone, and still counts
    // as success.
    if (d != host_.first_day())
        host_.set_first_day(d);
    return true;
}

std::unique_ptr<desk_api::page_report> a_calendar01::output()
{
    // The layout prints the year: a row per day of the month, a column per month.
    db::session& ses = host_.session();
    const QString alias = s("w_yearview");
    QString layout = s("table w_yearview\nfield day N 2 0\n");
    for (int m = 1; m <= 12; ++m)
        layout += QStringLiteral("field month%1 C 12\nfield free%1 N 6 0\nfield colour%1 N 10 0\n").arg(m, 2, 10, QChar(u'0'));
    db::cursor& c = ses.remake_work(alias, db::table_def::parse(layout, s("temp")));
    // Record and array position differ by one: day 5 of month 3 takes text[4][2] into month03,
    // with its number and colour in free03 and colour03.
    for (int day = 1; day <= 31; ++day) {
        c.append();
        c.replace(s("day"), xbase::value(day));
        for (int m = 1; m <= 12; ++m) {
            const QString k = QStringLiteral("%1").arg(m, 2, 10, QChar(u'0'));
            c.replace(s("month") + k, figures.text[size_t(day - 1)][size_t(m - 1)]);
            c.replace(s("free") + k, xbase::value(figures.number[size_t(day - 1)][size_t(m - 1)]));
            c.replace(s("colour") + k, xbase::value(figures.colour[size_t(day - 1)][size_t(m - 1)]));
        }
    }
    // The appends leave the cursor on day 31; the report has to start at day 1.
    c.go_top();
    auto out = std::make_unique<desk_api::page_report>(host_, *this, s("r_calendar01"), s("a_calender01"), alias);
    return out;
}

// The work cursor is remade from the current figures on each call, and the report object lives
// only until run returns.
void a_calendar01::report(const QString& mode) { output()->run(mode); }

bool a_calendar01::print_to(const QString& pdf_file) { return output()->print_to(pdf_file); }

}  // namespace calendars
