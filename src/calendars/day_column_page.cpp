/*
 * Fills and shows a grid of one caption column and 31 day columns, with day_model as the thin
 * layer between the Qt view and the page's rows. A refill starts in fillgrid once the window flags
 * are raised: it notes the current row, builds the fixed rows and headers, lets the page add its
 * own rows through fillfirm, swaps the result into the model and goes back to the noted position.
 * Edits and clicks travel the other way, from the view through the model or the event filter to
 * the page's hooks. output copies the rows on show into a print cursor.
 */
#include "calendars/day_column_page.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "desk_api/page_host.h"
#include "desk_api/page_report.h"
#include "engines/common/dated_values.h"
#include "engines/common/house_row.h"
#include "framework/forms/form_builder.h"
#include "framework/globals.h"
#include "framework/house_key.h"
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

// The red part is in the lowest byte, the reverse of Qt's own order: 0xC0C0FF gives red 255, green
// 192, blue 192.
QColor colour_of(long long n) { return QColor(int(n & 0xff), int((n >> 8) & 0xff), int((n >> 16) & 0xff)); }

// A day column: at least 52 pixels, as wide as its date needs.
constexpr int day_width = 52;

}  // namespace

// --- the model ------------------------------------------------------------------------

int day_model::rowCount(const QModelIndex&) const { return int(page_.rows_.size()); }

QVariant day_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int r = index.row(), c = index.column();
    const engines::calendars::calendar_row& row = page_.rows_[size_t(r)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return page_.cell(r, c);
    case Qt::BackgroundRole:
        return colour_of(page_.background(r, c));
    case Qt::ForegroundRole:
        return colour_of(page_.foreground(r, c));
    case Qt::ToolTipRole:
    // The weekday row and the caption column get no tip.
    case Qt::StatusTipRole:
        // plain text: a marked day's text is data
        return c > 0 && page_.design_.tips && r > 0 ? page_.tip(c).toHtmlEscaped() : QVariant();
    case Qt::FontRole: {
        // Only pages without text_colour_ft set a caption font: Arial for the first two rows,
        // Courier New below them.
        if (c != 0 || page_.design_.text_colour_ft)
            return {};
        QFont f(r < 2 ? s("Arial") : s("Courier New"));
        return f;
    }
    case Qt::TextAlignmentRole:
        return c == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        (void)row;
        return {};
    }
}

QVariant day_model::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return page_.header(section);
    if (role == Qt::ForegroundRole) {
        if (section == 0)
            return QColor(255, 255, 0);
        // Section 1 is the first day of the window, hence the minus 1. Days past the window keep
        // black: with 7 nights, section 8 fails the test for shown even if it falls on a weekend.
        const xbase::date d = page_.host_.first_day().add_days(section - 1);
        const bool shown = section - 1 < page_.host_.nights();
        return shown && (d.dow() == 1 || d.dow() == 7) ? QColor(128, 0, 0) : QColor(Qt::black);
    }
    if (role == Qt::BackgroundRole && section == 0)
        return QColor(0, 0, 160);
    return {};
}

Qt::ItemFlags day_model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() && page_.editable(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

// The typed text goes to the page's cell_left, which decides what becomes of it. The result is
// true in any case, and dataChanged makes the view read the cell again, so it shows what the page
// holds rather than what was typed.
bool day_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !page_.editable(index.row(), index.column()))
        return false;
    page_.cell_left(index.row(), index.column(), value.toString());
    emit dataChanged(index, index);
    return true;
}

// --- the frame ------------------------------------------------------------------------

day_column_page::day_column_page(desk_api::page_host& host, QWidget* page, design d)
    : list_page(host, page, d.class_name), design_(std::move(d)), model_(*this)
{
    // the caption column's heading and width from its text row; the day columns' headings
    // are the days of the window
    make_grid(&model_, false, {{design_.caption_row, caption_width_}});
    // Read back because a text row found by make_grid can replace the width passed in; fillgrid
    // needs the real one to decide on the scroll bar.
    caption_width_ = grid->columnWidth(0);
    // Both are needed: the loss of focus arrives at the grid itself, mouse presses at its
    // viewport.
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    // make_grid switches off the view's own edit triggers, so this click is what opens an editor,
    // and only where the page's editable allows it.
    connect(grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == 0)
            caption_clicked(i.row(), false);
        else if (editable(i.row(), i.column()))
            grid->edit(i);
    });
    // The page's own switches, when it has any, stand in the bar above the grid.
    bar = new QWidget(this);
    bar->setObjectName(s("bar"));
    bar->hide();
    forms::form_builder().place(*this, forms::stack({forms::widget(bar), forms::fill(grid)}).margins(0, 0, 0, 0));
    Init();
}

day_column_page::~day_column_page() = default;

void day_column_page::Init()
{
    // Measures a sample date with two-digit day and month in the session's date format and adds 12
    // pixels of margin.
    const int wide = std::max(day_width, grid->fontMetrics().horizontalAdvance(
                                             xbase::dtoc(xbase::date::from_ymd(2000, 12, 28), host_.session().settings())) + 12);
    for (int c = 1; c < 32; ++c)
        grid->setColumnWidth(c, wide);
    if (design_.weekday_headers) {
        grid->horizontalHeader()->setMinimumHeight(35);
        grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    }
}

// Column 0 is the caption and column n is day[n - 1], so column 31 reads day[30]. A row or column
// outside the grid gives an empty text.
QString day_column_page::cell(int row, int column) const
{
    if (row < 0 || row >= int(rows_.size()))
        return {};
    const engines::calendars::calendar_row& r = rows_[size_t(row)];
    if (column == 0)
        return r.text;
    return column >= 1 && column <= 31 ? r.day[size_t(column - 1)] : QString();
}

QString day_column_page::header(int column) const
{
    if (column == 0)
        return heading(0);
    return column >= 1 && column < headers_.size() + 1 ? headers_[column - 1] : QString();
}

QString day_column_page::tip(int column) const
{
    return column >= 1 && column <= 31 ? tips_[size_t(column - 1)] : QString();
}

int day_column_page::current_row() const { return grid->currentIndex().isValid() ? grid->currentIndex().row() : -1; }

void day_column_page::set_current_row(int row)
{
    if (row >= 0 && row < int(rows_.size()))
        grid->setCurrentIndex(model_.index(row, std::max(0, grid->currentIndex().column())));
}

// The row has to exist, as it is not checked here. For the caption the order of the tests matters:
// on a_calendar02 a billed row gets its colour whatever its reg says.
long long day_column_page::background(int row, int column) const
{
    const engines::calendars::calendar_row& r = rows_[size_t(row)];
    if (column == 0) {
        if (design_.class_name == u"a_calendar02" && !r.billed.trimmed().isEmpty())
            return 0xC0C0FF;  // RGB(255,192,192)
        if (r.reg == u"firm")
            return 0x808080;
        if (r.reg == u"pricehead")
            return 0xA00000;  // RGB(0,0,160)
        return 0xC0C0C0;
    }
    // The engine counts rows from 1 and days from 0: grid row 2, column 5 is asked for as row 3,
    // day 4.
    return engines::calendars::calendar_days::color(r, row + 1, column - 1);
}

long long day_column_page::foreground(int row, int column) const
{
    const engines::calendars::calendar_row& r = rows_[size_t(row)];
    if (column == 0) {
        if (r.reg == u"pricehead")
            return 0x00FFFF;  // RGB(255,255,0)
        if (!design_.text_colour_ft)
            return row < 2 ? 0 : 0xFF0000;  // the host's fore(): blue below the fixed rows
        return 0;
    }
    return design_.text_colour_ft ? engines::calendars::calendar_days::colorft(r, row + 1, column - 1)
                                  : engines::calendars::calendar_days::colorf(r, row + 1, column - 1);
}

void day_column_page::fillgrid()
{
    // firstcall alone does not start a fill; cfrom or cto has to be raised as well.
    if (!cfrom && !cto)
        return;
    before_fill();
    const QString house = host_.form_house().key();
    // Another house than at the last fill: start at the top.
    if (!last_house_.isEmpty() && last_house_ != house)
        key = s("X#X");
    last_house_ = house;
    const bool was_enabled = host_.updatesEnabled();
    // Painting stays off while the house and the rows change, and the former state is put back
    // instead of a plain true, in case a caller had already switched it off.
    host_.setUpdatesEnabled(false);
    cfrom = cto = false;
    const int nights = std::clamp(host_.nights(), 0, 31);
    // With 7 nights, columns of 64 pixels and a caption of 160, the days need 608 pixels; a grid
    // at least that wide shows no scroll bar.
    grid->setHorizontalScrollBarPolicy(nights * grid->columnWidth(1) + caption_width_ <= grid->width()
                                           ? Qt::ScrollBarAlwaysOff
                                           : Qt::ScrollBarAsNeeded);
    // The position to come back to.
    const int was = current_row();
    // key is taken from rows_ while it still holds the former fill. By record, row 4 is kept as
    // the number 5, padded to six places; by key, the page's row_key is kept.
    if (firstcall) {
        key = s("N");
    } else if (key != u"X#X") {
        if (was < 0)
            key = s("N");
        else if (design_.position == design::memory::record)
            key = QString::number(was + 1).rightJustified(6);
        else if (design_.position == design::memory::key)
            key = row_key(rows_[size_t(was)]);
        else
            key = s("N");
    } else {
        key = s("N");
    }

    engines::calendars::calendar_days days(host_.session(), &host_.nelv1, host_.first_day(), nights, host_.guest_r());
    std::vector<engines::calendars::calendar_row> rows;
    tips_ = {};
    const framework::house_key here = framework::house_key::of_key(house);
    // The weekday row has to come first, as the tips and colours treat row 0 as special; the same
    // call fills tips_ with the texts of the marked days.
    rows.push_back(days.weekday_row(here, &tips_));
    headers_.clear();
    // All 31 entries are written, blank for days not shown, so that a header's index keeps
    // matching its column.
    for (int k = 0; k < 31; ++k) {
        if (!days.shown(k)) {
            headers_ << QString();
            continue;
        }
        QString h = xbase::dtoc(days.day(k), host_.session().settings());
        if (design_.weekday_headers) {
            const int code = engines::common::dated_values::weekday(days.day(k));
            h += u'\n' + host_.nelv1.code_descript(s("weekday"), xbase::value(QString::number(code))).trimmed();
        }
        headers_ << h;
    }
    if (design_.second_row) {
        engines::calendars::calendar_row free;
        free.text = host_.nelv1.code_descript(s("calendar"), xbase::value(s("02"))).trimmed();
        free.day = days.house_free(here);
        rows.push_back(free);
    }

    filled_houses.clear();
    const auto descript_of = [this](const QString& h) {
        const framework::house_key at = framework::house_key::of_key(h);
        return engines::common::house_row::text(host_.session(), at, "descript");
    };
    if (design_.house_loop) {
        const xbase::value m = host_.nelv1.default_value(s("typertype"), xbase::value(QString()));
        // A missing or blank default counts as "N".
        const QString mode = m.is_text() && !m.text().trimmed().isEmpty() ? m.text().trimmed() : s("N");
        const QStringList houses = engines::calendars::calendar_days::houses(host_.session(), framework::g(), mode, here);
        const QString org0 = host_.corg, firm0 = host_.cfirm;
        try {
            for (const QString& h : houses) {
                const framework::house_key at = framework::house_key::of_key(h);
                // fillfirm may read the house from the host as well as from its arguments, so the
                // host is moved to each house in turn.
                host_.corg = at.org();
                host_.cfirm = at.firm();
                if (h != house)
                    host_.nelv1.setpool();
                filled_houses << h;
                fillfirm(days, at.org(), at.firm(), descript_of(h), rows);
            }
        } catch (...) {
            // A failing house must not leave the host on that house or with painting off, so both
            // are put back before the exception goes on.
            host_.corg = org0;
            host_.cfirm = firm0;
            host_.nelv1.setpool();
            host_.setUpdatesEnabled(was_enabled);
            throw;
        }
        const bool moved = host_.corg != org0 || host_.cfirm != firm0;
        host_.corg = org0;
        host_.cfirm = firm0;
        if (moved)
            host_.nelv1.setpool();
    } else {
        filled_houses << house;
        fillfirm(days, here.org(), here.firm(), descript_of(house), rows);
    }
    after_fill(rows);
    // The new rows replace the old ones only here, after the page's after_fill has had its say;
    // until then the model serves the former rows.
    model_.reset([&] { rows_ = std::move(rows); });

    // Back to the row and line of before, or to the top.
    int row = 0;
    if (key != u"N") {
        if (design_.position == design::memory::record) {
            // The kept number 5 leads back to row 4, or to the last row if the list has become
            // shorter.
            row = std::min(key.trimmed().toInt() - 1, int(rows_.size()) - 1);
        } else if (design_.position == design::memory::key) {
            const int fixed = design_.second_row ? 2 : 1;
            // Takes the first row after the fixed ones whose key is not below the kept one: with
            // "B1" gone from A1, B1, C1 it lands on C1. This relies on rows in ascending key
            // order; if no key is high enough, the last row is used.
            row = int(rows_.size()) - 1;
            for (int i = fixed; i < int(rows_.size()); ++i)
                if (row_key(rows_[size_t(i)]) >= key) {
                    row = i;
                    break;
                }
        }
    } else {
        lastrelativerow = 0;
    }
    restore_position(std::max(row, 0));
    firstcall = false;
    host_.setUpdatesEnabled(was_enabled);
}

void day_column_page::restore_position(int row)
{
    if (rows_.empty())
        return;
    grid->setCurrentIndex(model_.index(row, 0));
    const int top = std::max(0, row - std::max(0, lastrelativerow - 1));
    grid->verticalScrollBar()->setValue(top);
}

bool day_column_page::eventFilter(QObject* watched, QEvent* e)
{
    // Lines count from 1: current row 20 with row 16 at the top gives 5. The event is not
    // consumed, so the grid still handles its loss of focus.
    if (watched == grid && e->type() == QEvent::FocusOut) {
        // The line of the window on which the current row stands, for the next refill.
        const int r = current_row();
        const int top = grid->rowAt(0);
        if (r >= 0 && top >= 0)
            lastrelativerow = r - top + 1;
    }
    if (watched == grid->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        const QModelIndex i = grid->indexAt(m->position().toPoint());
        if (m->button() == Qt::RightButton && i.isValid() && i.column() == 0) {
            grid->setCurrentIndex(i);
            caption_clicked(i.row(), true);
            // Consumed, so the view does not handle the same press a second time after the page's
            // menu call.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

std::unique_ptr<desk_api::page_report> day_column_page::output()
{
    db::session& ses = host_.session();
    const QString alias = design_.cursor;
    std::vector<db::field_def> extra;
    const auto field = [](const char* name, int width) {
        db::field_def f;
        f.name = QString::fromLatin1(name);
        f.type = xbase::kind::text;
        f.width = width;
        return f;
    };
    // These fields are added to the w_calen structure, which is shared as the base; the loop below
    // writes them for each row.
    extra.push_back(field("billed", 1));
    extra.push_back(field("org", 3));
    extra.push_back(field("firm", 3));
    extra.push_back(field("article", 8));
    db::cursor& c = ses.remake_work(alias, s("w_calen"), extra);
    for (const engines::calendars::calendar_row& r : rows_) {
        c.append();
        c.replace(s("text"), r.text);
        c.replace(s("reg"), r.reg);
        c.replace(s("ident"), r.ident);
        c.replace(s("regcode"), r.regcode);
        c.replace(s("regcode_o"), r.regcode_o);
        c.replace(s("guestcode"), r.guestcode);
        c.replace(s("st_conf"), r.st_conf);
        c.replace(s("billed"), r.billed);
        c.replace(s("org"), r.org);
        c.replace(s("firm"), r.firm);
        c.replace(s("article"), r.article);
        c.replace(s("bgcolor"), xbase::value(r.bgcolor));
        c.replace(s("fgcolor"), xbase::value(r.fgcolor));
        // The cursor's fields count from 1: day[0] goes to day1, day[30] to day31.
        for (int k = 0; k < 31; ++k)
            c.replace(QStringLiteral("day%1").arg(k + 1), r.day[size_t(k)]);
    }
    c.go_top();
    return std::make_unique<desk_api::page_report>(host_, *this, design_.layout, design_.callid, alias);
}

// The report object is a temporary that lives until run returns, so run has to finish its work
// with it before then.
void day_column_page::report(const QString& mode) { output()->run(mode); }

bool day_column_page::print_to(const QString& pdf_file) { return output()->print_to(pdf_file); }

}  // namespace calendars
