/*
 * Shows the activities of one day of a reservation's stay in a grid and takes the guest's count
 * and info text per activity. refresh_page settles the day, refill has day_grid_ read and sort the
 * rows for it, and lay_out_buttons and show_rows paint them. A typed cell comes back through
 * itemChanged to type_count or type_info, which book through day_grid_ with the s_reser_a cursor
 * and repaint. The flag filling_ separates the page's own painting from the user's typing, so code
 * that writes cells must set it first. day_ and order_ outlive a refill, so the chosen day and
 * sort order persist while rows are read again.
 */
#include "reservation/extras/activities_page.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "engines/reservation/f_hq.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/extras/extras_texts.h"
#include "reservation/form/page_header.h"
#include "reservation/form/stay_page.h"

namespace reservation {

namespace {

// Column positions of the two editable cells. They must agree with the order of the headings in
// build and of the cells in show_rows.
constexpr int c_count = 4, c_info = 9;

// Hides zeros only: a negative number still shows. A blank count cell reads back as 0 when edited,
// so blank and 0 mean the same.
QString blank_zero(int n) { return n == 0 ? QString() : QString::number(n); }

}  // namespace

// day_grid_ exists before build runs because the handlers connected there read its rows. The grid
// has no rows until the first refill.
activities_page::activities_page(nelvform& form, QWidget* host)
    : forms::form_page(form, host, QString::fromLatin1(page_class)), day_grid_(std::make_unique<engines::reservation::activity_day>(form.session()))
{
    build();
}

activities_page::~activities_page() = default;

void activities_page::build()
{
    using namespace forms;
    header_ = std::make_unique<page_header>(form_, false);
    actdate_ = new QDateEdit(this);
    actdate_->setObjectName(QStringLiteral("i_actdate"));
    actdate_->setCalendarPopup(true);
    actdate_->setDisplayFormat(extras_texts::date_format());
    // editingFinished is not raised by setDate, so refill can put the settled day back into the
    // field without starting another choose_day.
    connect(actdate_, &QDateEdit::editingFinished, this, [this] { choose_day(xbase::date::from_qdate(actdate_->date())); });
    weekday_ = new QLabel(this);
    weekday_->setObjectName(QStringLiteral("d_weekday1"));
    auto* options = new QWidget(this);
    options->setObjectName(QStringLiteral("S_reser_option1"));
    auto* ol = new QHBoxLayout(options);
    ol->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < 8; ++k) {
        auto* b = new QPushButton(options);
        b->setObjectName(QStringLiteral("Option%1").arg(k + 1));
        // A checkable button flips its own check mark on a click, before press_button runs. The
        // marks are therefore set again from the day window after each press.
        b->setCheckable(true);
        connect(b, &QPushButton::clicked, this, [this, k] { press_button(k + 1); });
        buttons_[size_t(k)] = b;
        ol->addWidget(b);
    }
    i_activgrid = new QTableWidget(this);
    i_activgrid->setObjectName(QStringLiteral("i_activgrid"));
    i_activgrid->setColumnCount(10);
    QStringList heads;
    for (const char* h : {"argr1", "artd1", "internal", "pricea", "actq", "aavail", "abooked", "actmin", "actmax", "actinfo"})
        heads << extras_texts::caption(form_, QStringLiteral("LA"), QString::fromLatin1(h));
    i_activgrid->setHorizontalHeaderLabels(heads);
    i_activgrid->verticalHeader()->hide();
    i_activgrid->verticalHeader()->setDefaultSectionSize(16);
    i_activgrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    i_activgrid->horizontalHeader()->setSectionsClickable(true);
    connect(i_activgrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { header_click(c); });
    i_activgrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A context-menu request on a count cell enters the reservation's number of persons instead of
    // opening a menu. The row is checked against the day's rows before it is used as an index.
    connect(i_activgrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex cell = i_activgrid->indexAt(at);
        if (cell.isValid() && cell.column() == c_count && cell.row() < int(day_grid_->rows().size()))
            persons_to_count(day_grid_->rows()[size_t(cell.row())].article);
    });
    {
        // the installation's sort order of the grid
        const xbase::value v = form_.nelv1.default_value(QStringLiteral("actorder"), xbase::value(QString()));
        // default_st is read after the default_value call that precedes it. Texts other than "own"
        // and "free" are ignored and leave order_ at its initial value.
        const QString o = form_.nelv1.default_st && v.is_text() ? v.text().trimmed() : QString();
        if (o == u"own" || o == u"free")
            order_ = o;
    }
    // Type-ahead search for the first two columns, one searcher each. The column heading doubles
    // as the display of the search text, through caption and show.
    for (int c = 0; c < 2; ++c) {
        forms::type_ahead& t = search_[size_t(c)];
        t.caption = [this, c] { return i_activgrid->horizontalHeaderItem(c) ? i_activgrid->horizontalHeaderItem(c)->text() : QString(); };
        t.show = [this, c](const QString& text) {
            if (QTableWidgetItem* h = i_activgrid->horizontalHeaderItem(c))
                h->setText(text);
        };
        // The first match in the current sort order wins. Cells are trimmed and upper-cased before
        // the comparison, while the search text is used as passed in. Without a match the current
        // cell stays where it is.
        t.find = [this, c](const QString& text) {
            const auto& rows = day_grid_->rows();
            for (int i = 0; i < int(rows.size()); ++i) {
                const QString v = (c == 0 ? rows[size_t(i)].argr1 : rows[size_t(i)].artd1).trimmed().toUpper();
                if (v.startsWith(text)) {
                    i_activgrid->setCurrentCell(i, c);
                    i_activgrid->scrollToItem(i_activgrid->item(i, c), QAbstractItemView::PositionAtTop);
                    return;
                }
            }
        };
    }
    i_activgrid->installEventFilter(this);
    // A search ends when the current cell leaves its column. A move between rows of the same
    // column must not end it, because find itself moves the current cell that way.
    connect(i_activgrid, &QTableWidget::currentCellChanged, this, [this](int, int column, int, int before) {
        if (column != before && before >= 0 && before < 2)
            search_[size_t(before)].leave();
    });
    connect(i_activgrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->row() >= int(day_grid_->rows().size()))
            return;
        // The article is copied out first because booking ends in show_rows, which replaces every
        // item of the grid and deletes this one. Nothing may use item after type_count or
        // type_info. Count text that is not a whole number is read as 0.
        const QString article = day_grid_->rows()[size_t(item->row())].article;
        if (item->column() == c_count)
            type_count(article, item->text().trimmed().toInt());
        else if (item->column() == c_info)
            type_info(article, item->text());
    });
    page_builder(form_).place(*this, stack({header_->line(),
                                            row(QStringLiteral("actdate"), {widget(actdate_), widget(weekday_), stretch(),
                                                                            // the form's refresh of its controls refreshes the page
                                                                            forms::text(QStringLiteral("arrival"))
                                                                                .named(QStringLiteral("x_arrival"))
                                                                                .refreshed([this] { refresh_page(); })
                                                                                .then([](QWidget* w) { w->hide(); })}),
                                            widget(options), fill(i_activgrid)})
                                         .margins(6, 6, 6, 6));
}

// Tells whether the searcher of the column took the key. Columns from 2 on, and -1 when the grid
// has no current cell, leave the key to the grid.
bool activities_page::type_ahead_key(int column, const QKeyEvent& e)
{
    if (column < 0 || column > 1)
        return false;
    return search_[size_t(column)].key(e);
}

// A key taken by the search is swallowed here, so the grid does not act on it as well. Losing the
// focus ends both searches, but that event still goes on to the base class.
bool activities_page::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == i_activgrid) {
        if (e->type() == QEvent::KeyPress && type_ahead_key(i_activgrid->currentColumn(), static_cast<QKeyEvent&>(*e)))
            return true;
        if (e->type() == QEvent::FocusOut)
            for (forms::type_ahead& t : search_)
                t.leave();
    }
    return forms::form_page::eventFilter(watched, e);
}

// Key of the reservation that s_reser stands on, read afresh at each call so that it follows the
// form's cursor. Without a current row it is an empty key.
engines::reservation::activity_reservation activities_page::reservation() const
{
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    if (!h.on_row())
        return {};
    return {framework::house_key::of_row(h), h.text(QStringLiteral("ident"))};
}

// Empty when s_reser is on no row, as is departure(). Callers pass the empty dates on to
// activity_day.
xbase::date activities_page::arrival() const
{
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    return h.on_row() ? h.day(QStringLiteral("arrival")) : xbase::date();
}

xbase::date activities_page::departure() const
{
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    return h.on_row() ? h.day(QStringLiteral("departure")) : xbase::date();
}

// False only when the hosting form is a stay_host whose noroomcheck() is set; a form of another
// kind counts as true. fill and first_overbooked both receive this value, so they work on the same
// basis.
bool activities_page::others() const
{
    auto* s = dynamic_cast<const stay_host*>(&form_);
    return !(s && s->noroomcheck());
}

void activities_page::refresh_page()
{
    header_->refresh();
    // Runs before arrival and departure are read below, so that the day is settled against the
    // dates as this step leaves them.
    if (editing())
        if (auto* s = dynamic_cast<stay_host*>(&form_))
            s->hq().allpath({&f_hq::arrdep});
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    const long long rec = h.on_row() ? h.recno() : -1;
    const xbase::date a = arrival(), d = departure();
    // The day is kept while the same record is shown and the day lies within the stay, both ends
    // included. With day 12 of a stay from 10 to 14, moving the departure to 16 keeps 12; moving
    // it to 11 makes 12 too late and a start day is chosen again. A record number of -1 stands for
    // no row.
    if (day_.empty() || day_ < a || day_ > d || rec != recno_) {
        const QString prompt = extras_texts::caption(form_, QStringLiteral("LA"), QStringLiteral("actdate"));
        // The caption text steers the choice: whether it ends in a full stop is handed to
        // start_day. Rewording that caption can therefore change the day the page opens on.
        day_ = engines::reservation::activity_day::start_day(a, d, prompt.trimmed().endsWith(u'.'));
    }
    recno_ = rec;
    // Only the date field is locked outside edit mode. The day buttons keep working, so a stay can
    // still be browsed.
    actdate_->setEnabled(editing());
    refill();
}

// The typed day first goes through into_stay with the stay's dates. refill then writes the
// resulting day into the date field, replacing what was typed.
void activities_page::choose_day(const xbase::date& typed)
{
    day_ = engines::reservation::activity_day::into_stay(typed, arrival(), departure());
    refill();
}

// Takes the button number from 1 to 8, while the arrays count from 0. The window is computed from
// the same dates and day as in lay_out_buttons, so the press means the day the button shows.
void activities_page::press_button(int k)
{
    if (k < 1 || k > 8)
        return;
    const engines::reservation::activity_day::day_window w = engines::reservation::activity_day::window(arrival(), departure(), day_);
    const auto& b = w.buttons[size_t(k - 1)];
    if (b.visible && b.day != day_)
        choose_day(b.day);
    else
        lay_out_buttons();
}

// The button row as texts: empty for a hidden button, a leading "*" for the checked one. isHidden
// tells whether the button itself was hidden, so the answer also holds while the whole page is not
// on screen.
QStringList activities_page::buttons() const
{
    QStringList out;
    for (QPushButton* b : buttons_)
        out << (b->isHidden() ? QString() : (b->isChecked() ? QStringLiteral("*") : QString()) + b->text());
    return out;
}

void activities_page::lay_out_buttons()
{
    const engines::reservation::activity_day::day_window w = engines::reservation::activity_day::window(arrival(), departure(), day_);
    for (int k = 0; k < 8; ++k) {
        const auto& b = w.buttons[size_t(k)];
        QPushButton* button = buttons_[size_t(k)];
        button->setVisible(b.visible);
        button->setChecked(b.set);
        QFont f = button->font();
        f.setBold(b.set);
        button->setFont(f);
        using day_button = engines::reservation::activity_day::day_button;
        // Code "1" names the arrival day and "2" the other captioned kind; plain date buttons skip
        // the lookup.
        const QString code = b.caption == day_button::arrival_day ? QStringLiteral("1") : QStringLiteral("2");
        QString caption;
        if (b.caption != day_button::date)
            caption = form_.nelv1.code_descript(QStringLiteral("actdate"), xbase::value(code)).trimmed();
        // Reached by plain dates and also by a special day whose code has no text, so a button
        // does not stay blank for want of a caption.
        if (caption.isEmpty()) {
            // Turns dow() into the weekday code: 1 becomes 7, and 2 to 7 become 1 to 6.
            const int wd = b.day.dow() == 1 ? 7 : b.day.dow() - 1;
            caption = xbase::dtoc(b.day) + u' ' + form_.nelv1.code_descript(QStringLiteral("weekday"), xbase::value(QString::number(wd))).trimmed();
        }
        button->setText(caption);
    }
}

// Reads the rows for day_ and repaints everything that depends on it. Sorting comes after each
// fill, so the chosen order is applied to the new rows, and show_rows comes last because it paints
// them in that order.
void activities_page::refill()
{
    db::cursor& own = form_.session().at(QStringLiteral("s_reser_a"));
    db::cursor* agreements = form_.session().find(QStringLiteral("s_reser_pr"));
    day_grid_->fill(reservation(), day_, own, agreements, others());
    day_grid_->sort(order_);
    filling_ = true;
    actdate_->setDate(day_.to_qdate());
    filling_ = false;
    // An empty day gives code 0, outside the 1 to 7 used for real days.
    const int wd = day_.empty() ? 0 : (day_.dow() == 1 ? 7 : day_.dow() - 1);
    weekday_->setText(form_.nelv1.code_descript(QStringLiteral("weekday"), xbase::value(QString::number(wd))).trimmed());
    lay_out_buttons();
    show_rows();
}

void activities_page::show_rows()
{
    // setItem raises itemChanged; without the flag each painted count and info cell would be
    // booked as if typed. It is a plain flag, not a counter, so show_rows also ends a guard that a
    // caller had set.
    filling_ = true;
    const bool edit = editing();
    const auto& rows = day_grid_->rows();
    i_activgrid->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const engines::reservation::activity_row& a = rows[size_t(i)];
        // The order of the tests matters: the guest's own places win over free ones. With 2 own
        // places and 5 free the name is dark red; with none of its own and 5 free, green; with
        // neither, dark blue.
        const QColor name = a.own_places() > 0 ? QColor(128, 0, 0) : a.aavail > 0 ? QColor(0, 128, 0) : QColor(0, 0, 128);
        // The booked cell adds the reservation's own places to abooked: 12 and 3 show as 15.
        const QStringList cells{a.argr1.trimmed(),
                                a.artd1,
                                (a.packnum ? QString::number(a.packnum) + u' ' : QString()) + xbase::rtrim(a.internal),
                                xbase::str(a.pricea, 10, 2).trimmed(),
                                blank_zero(a.number),
                                blank_zero(a.aavail),
                                blank_zero(a.abooked + a.own_places()),
                                blank_zero(a.actmin),
                                blank_zero(a.actmax),
                                xbase::rtrim(a.info)};
        for (int c = 0; c < 10; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (edit && (c == c_count || c == c_info))
                f |= Qt::ItemIsEditable;
            item->setFlags(f);
            item->setForeground(c <= 1 ? name : QColor(0, 0, 0));
            // A negative number of free places is red in either mode. Otherwise white marks edit
            // mode and grey marks reading.
            if (c == 5)
                item->setBackground(a.aavail < 0 ? QColor(255, 128, 128) : edit ? QColor(255, 255, 255) : QColor(192, 192, 192));
            i_activgrid->setItem(i, c, item);
        }
    }
    filling_ = false;
}

// Books a new count for an article of the shown day, keeping its info text. False outside edit
// mode, without a day, for an article not in the rows, or when the booking is refused.
bool activities_page::type_count(const QString& article, int number)
{
    if (!editing() || day_.empty())
        return false;
    const int i = day_grid_->find(article);
    if (i < 0)
        return false;
    // A copy, because book works on the same rows and the refusal message below needs the figures
    // from before it.
    const engines::reservation::activity_row before = day_grid_->rows()[size_t(i)];
    const auto done = day_grid_->book(i, number, before.info, form_.session().at(QStringLiteral("s_reser_a")), reservation(),
                                      framework::g().user.g_user, os::clock::now_value());
    // Repaints before the message opens, so a refused number is already replaced by the row's own
    // count while the user reads it.
    show_rows();
    if (done == engines::reservation::activity_day::booking::refused) {
        forms::question q = forms::messages::notice_texts(form_.nelv1, QStringLiteral("actfull"));
        // Appends the room left beside abooked: actmax 20 with abooked 17 gives 3.
        q.message += QStringLiteral(" %1").arg(before.actmax - before.abooked);
        forms::messages::tell(q.caption, q.message, forms::notice_icon::warning, this, form_.form_name());
        return false;
    }
    return true;
}

// Counterpart of type_count for the text: the row's present count goes back into book unchanged,
// since one call carries both values.
bool activities_page::type_info(const QString& article, const QString& info)
{
    if (!editing() || day_.empty())
        return false;
    const int i = day_grid_->find(article);
    if (i < 0)
        return false;
    const engines::reservation::activity_row a = day_grid_->rows()[size_t(i)];
    day_grid_->book(i, a.number, info, form_.session().at(QStringLiteral("s_reser_a")), reservation(), framework::g().user.g_user,
                    os::clock::now_value());
    show_rows();
    return true;
}

// Columns 0 and 1 share one order, 4 and 5 have their own, and other headings do nothing. The
// order stays in force for later refills.
void activities_page::header_click(int column)
{
    const QString order = column <= 1 ? QStringLiteral("argr1") : column == 4 ? QStringLiteral("own") : column == 5 ? QStringLiteral("free") : QString();
    if (order.isEmpty())
        return;
    order_ = order;
    day_grid_->sort(order_);
    show_rows();
    // Goes to the top row. Columns 0 and 1 keep their column, so typing can start a search there;
    // a sort by 4 or 5 lands on the count cell.
    i_activgrid->setCurrentCell(0, column <= 1 ? column : c_count);
}

bool activities_page::persons_to_count(const QString& article)
{
    const int i = day_grid_->find(article);
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    if (!editing() || i < 0 || !h.on_row())
        return false;
    const engines::reservation::activity_row& a = day_grid_->rows()[size_t(i)];
    const int persons = int(h.number(QStringLiteral("number")).to_int());
    // Fills an empty count only, so a number already entered is not overwritten. Four persons with
    // 3 places free are turned down, unless the activity is unlimited, where aavail is not looked
    // at.
    if (a.number != 0 || persons == 0 || (!a.unlimited() && persons > a.aavail))
        return false;
    return type_count(article, persons);
}

// Looks through the stay from the arrival for an overbooked day, shows that day and returns it.
// When there is none, the result is empty and the day chosen before stays.
xbase::date activities_page::first_overbooked()
{
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    const xbase::date chosen = day_;
    const int nights = h.on_row() ? int(h.number(QStringLiteral("nights")).to_int()) : 0;
    const xbase::date over = day_grid_->first_overbooked(reservation(), arrival(), nights, form_.session().at(QStringLiteral("s_reser_a")),
                                                         form_.session().find(QStringLiteral("s_reser_pr")), others());
    day_ = over.empty() ? chosen : over;
    // Needed in both cases, because the search ran on the same day_grid_ that supplies the visible
    // rows.
    refill();
    return over;
}

}  // namespace reservation
