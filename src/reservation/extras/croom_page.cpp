/*
 * Shows the bookings of the croom_grid engine for one period as a table of rooms and slots, and
 * passes mouse gestures and typed cells back to it. refill loads the engine's rows for the period
 * in the two inputs and show_rows draws them; in edit mode a change goes through drag or type_cell
 * to write_row, which stores the row in s_reser_cr and redraws it. periods_ lists the periods
 * already booked, with selected_ as the chosen entry or -1 for a freely typed period. filling_
 * marks cells set by the code, so that they are not taken for input.
 */
#include "reservation/extras/croom_page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "engines/availability/croom_plan.h"
#include "engines/reservation/f_hq.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/text_window.h"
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

// Columns before and after the slot columns.
constexpr int c_croom = 0, c_seatn = 1, c_persons = 2, c_seatplan = 3, c_first_slot = 4;

QColor colour(const engines::attractions::croom_rgb& c) { return QColor(c.r, c.g, c.b); }

// An empty or unreadable time becomes 00:00, so an entry without times still gives a valid moment
// on its day.
QDateTime to_qt(const xbase::date& d, const QString& time = {})
{
    const QTime t = QTime::fromString(time.trimmed(), QStringLiteral("HH:mm"));
    return QDateTime(d.to_qdate(), t.isValid() ? t : QTime(0, 0));
}

xbase::date from_qt(const QDateTime& t) { return xbase::date::from_qdate(t.date()); }

}  // namespace

// The grid: a press on a slot cell (edit mode) remembers the slot and the pointer; the
// release paints the row where it began, from that slot to the column under the pointer.
class croom_page::slot_table : public QTableWidget {
public:
    slot_table(croom_page& page, QWidget* parent) : QTableWidget(parent), page_(page) {}

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        const QModelIndex at = indexAt(e->position().toPoint());
        // Columns count from 0 and slots from 1: column 4 is slot 1 and column 9 is slot 6. A
        // point outside the cells gives column -1, which the validity check rules out.
        const int slot = at.column() - c_first_slot + 1;
        if (at.isValid() && slot >= 1 && slot <= page_.cols()) {
            setCurrentCell(at.row(), at.column());
            if (page_.editing()) {
                row_ = at.row();
                slot_ = slot;
                x_ = int(e->position().x());
                right_ = e->button() == Qt::RightButton;
            }
            // A press on a slot is not passed on, so the table starts no selection drag of its
            // own. In browse mode row_ stays -1, and the release goes to the base class.
            return;
        }
        QTableWidget::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (row_ < 0) {
            QTableWidget::mouseReleaseEvent(e);
            return;
        }
        const int col = columnAt(int(e->position().x()));
        // Zero means the release was outside the slot columns. With six slots, columns 4 to 9 give
        // 1 to 6, and column 10 or the empty space beside the table gives 0.
        const int end = col >= c_first_slot && col < c_first_slot + page_.cols() ? col - c_first_slot + 1 : 0;
        const int row = row_;
        // Cleared before the page is called, so one press leads to one action and the next release
        // without a slot press goes to the base class.
        row_ = -1;
        const QString croom = page_.grid().rows()[size_t(row)].croom;
        if (end == 0)
            page_.write_row(row);  // no slot changes: the row is written as it stands
        else
            page_.drag(croom, slot_, end, int(e->position().x()) - x_, right_);
    }

private:
    croom_page& page_;
    int row_ = -1, slot_ = 0, x_ = 0;
    bool right_ = false;
};

// The slot bounds come from the host's f_hq when the form is a stay_host and stay unset otherwise.
// The functions hold a plain pointer to that f_hq, so it has to live as long as grid_ uses them.
croom_page::croom_page(nelvform& form, QWidget* host) : forms::form_page(form, host, QString::fromLatin1(page_class))
{
    auto* s = dynamic_cast<stay_host*>(&form);
    engines::attractions::croom_grid::slot_bounds bounds;
    if (s) {
        f_hq* hq = &s->hq();
        bounds.start = [hq](const QString& t) { return hq->getslotstart(t); };
        bounds.end = [hq](const QString& t) { return hq->getslotend(t); };
    }
    grid_ = std::make_unique<engines::attractions::croom_grid>(form.session(), std::move(bounds));
    build();
}

croom_page::~croom_page() = default;

void croom_page::build()
{
    using namespace forms;
    header_ = std::make_unique<page_header>(form_, false);
    periods_ = new QListWidget(this);
    periods_->setObjectName(QStringLiteral("Nelvlistbox1"));
    periods_->setMaximumHeight(70);
    connect(periods_, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { choose_period(periods_->row(i)); });
    const auto date_input = [this](const char* name, QDateTimeEdit*& out, bool start) {
        out = new QDateTimeEdit(this);
        out->setObjectName(QString::fromLatin1(name));
        out->setDisplayFormat(extras_texts::date_format() + QStringLiteral(" HH:mm"));
        out->setCalendarPopup(true);
        // editingFinished comes from the user leaving or confirming the input, not from
        // setDateTime. refresh_page and choose_period can therefore set the inputs without
        // triggering a refill for each of them.
        connect(out, &QDateTimeEdit::editingFinished, this, [this, start] { start ? leave_start() : leave_end(); });
        return out;
    };
    date_input("i_period1", period1_, true);
    date_input("i_period2", period2_, false);
    weekday1_ = new QLabel(this);
    weekday1_->setObjectName(QStringLiteral("d_weekday1"));
    weekday2_ = new QLabel(this);
    weekday2_->setObjectName(QStringLiteral("d_weekday2"));
    const auto mover = [this](const char* name, const char* text, int days) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMaximumWidth(34);
        // With tab focus alone, a mouse click on a mover leaves the focus in a date input, so the
        // click does not first make that input finish its editing and refill the grid.
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, [this, days] { move_period(days); });
        return b;
    };
    kinds_ = new QButtonGroup(this);
    auto* kinds = new QWidget(this);
    kinds->setObjectName(QStringLiteral("Optiongroup1"));
    auto* kl = new QHBoxLayout(kinds);
    kl->setContentsMargins(0, 0, 0, 0);
    for (int k = 1; k <= 3; ++k) {
        auto* o = new QRadioButton(extras_texts::caption(form_, QStringLiteral("FC"), QStringLiteral("croomopt%1").arg(k)), kinds);
        o->setObjectName(QStringLiteral("Option%1").arg(k));
        // The ids 1 to 3 are what drag reads through checkedId. Button 1 is checked below so that
        // a kind is set from the start.
        kinds_->addButton(o, k);
        kl->addWidget(o);
    }
    kinds_->button(1)->setChecked(true);
    items_ = new QPushButton(extras_texts::caption(form_, QStringLiteral("BC"), QStringLiteral("i_cmdeq")), this);
    items_->setObjectName(QStringLiteral("i_cmdeq"));
    connect(items_, &QPushButton::clicked, this, [this] { items(); });
    i_croomgrid = new slot_table(*this, this);
    i_croomgrid->setObjectName(QStringLiteral("i_croomgrid"));
    i_croomgrid->verticalHeader()->hide();
    i_croomgrid->verticalHeader()->setDefaultSectionSize(20);
    i_croomgrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // the note in a read-only window: a click in browse mode, a double click in edit mode
    const auto note_cell = [this](int row, int col) { return row >= 0 && row < int(grid_->rows().size()) && col == c_first_slot + cols(); };
    connect(i_croomgrid, &QTableWidget::cellClicked, this, [this, note_cell](int row, int col) {
        if (note_cell(row, col) && !editing())
            show_note(row);
    });
    connect(i_croomgrid, &QTableWidget::cellDoubleClicked, this, [this, note_cell](int row, int col) {
        if (note_cell(row, col) && editing()) {
            i_croomgrid->setCurrentCell(row, c_croom);
            show_note(row);
        }
    });
    // Turns a cell edited by the user into a type_cell call. The columns behind the slots move
    // with cols(): with six slots, info is column 10, slotstart 11 and slotend 12. Slot columns
    // give an empty name and are ignored, as they change by dragging.
    connect(i_croomgrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || !editing())
            return;
        const int col = item->column();
        const int slots_end = c_first_slot + cols();
        const QString name = col == c_persons ? QStringLiteral("crpersons") : col == c_seatplan ? QStringLiteral("seatplan")
                             : col == slots_end       ? QStringLiteral("info")
                             : col == slots_end + 1   ? QStringLiteral("slotstart")
                             : col == slots_end + 2   ? QStringLiteral("slotend")
                                                      : QString();
        if (!name.isEmpty())
            type_cell(grid_->rows()[size_t(item->row())].croom, name, item->text());
    });
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("d_croommsg"));
    message_->setTextFormat(Qt::PlainText);
    message_->setStyleSheet(QStringLiteral("color: rgb(128,0,0)"));
    message_->hide();

    page_builder(form_).place(
        *this,
        stack({header_->line(),
               row(QStringLiteral("seatplan"), {picker(QStringLiteral("seatplan")).valid([this] { refill(); }).refreshed([this] { refresh_page(); }), stretch()}),
               row(QStringLiteral("period"), {widget(period1_), widget(weekday1_), widget(mover("cmd_dp", "<", -1)),
                                               widget(mover("cmd_dn", ">", 1)), widget(mover("cmd_wp", "<<", -7)),
                                               widget(mover("cmd_wn", ">>", 7)), widget(period2_), widget(weekday2_), stretch()}),
               row(QString(), {widget(periods_), stack({widget(kinds), widget(items_)})}),
               widget(QStringLiteral("croomb"), message_), fill(i_croomgrid)})
            .margins(6, 6, 6, 6));
}

db::cursor& croom_page::bookings() const { return form_.session().at(QStringLiteral("s_reser_cr")); }

// The number of slot columns comes from the page8 default. A missing or non-numeric value, or one
// outside 1..croom_slots, falls back to croom_slots; a value of 0 thus shows all of them. Column
// positions behind the slots depend on this result.
int croom_page::cols() const
{
    const xbase::value v = form_.nelv1.default_value(QStringLiteral("page8"), xbase::value(0));
    const int n = form_.nelv1.default_st && v.is_numeric() ? int(v.number().to_int()) : 0;
    return n >= 1 && n <= engines::attractions::croom_slots ? n : engines::attractions::croom_slots;
}

// Without a current s_reser row an empty croom_reservation is returned, so the grid can be filled
// before any reservation is there.
engines::attractions::croom_reservation croom_page::reservation() const
{
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    return h.on_row() ? engines::attractions::croom_reservation::of(h) : engines::attractions::croom_reservation{};
}

QDateTime croom_page::period_start() const { return period1_->dateTime(); }
QDateTime croom_page::period_end() const { return period2_->dateTime(); }

// Reads the period from the inputs each time. Fill and write both use it, so whatever the inputs
// hold at the moment of a write is the period stored.
engines::attractions::croom_period croom_page::period() const
{
    return {from_qt(period1_->dateTime()), from_qt(period2_->dateTime()), period1_->dateTime().toString(QStringLiteral("HH:mm")),
            period2_->dateTime().toString(QStringLiteral("HH:mm"))};
}

QStringList croom_page::period_entries() const
{
    QStringList out;
    for (int i = 0; i < periods_->count(); ++i)
        out << periods_->item(i)->text();
    return out;
}

// isHidden reflects the label's own hide and show, so the message can be read even while the page
// is not on screen.
QString croom_page::grid_message() const { return message_->isHidden() ? QString() : message_->text(); }

QString croom_page::weekday(const QDateTime& t) const
{
    if (!t.isValid())
        return {};
    // Qt numbers the days from 1 for Monday to 7 for Sunday, and that digit is the code looked up
    // in the weekday list.
    const QString d = form_.nelv1.code_descript(QStringLiteral("weekday"), xbase::value(QString::number(t.date().dayOfWeek())));
    return d.trimmed();
}

void croom_page::show_weekdays()
{
    weekday1_->setText(weekday(period1_->dateTime()));
    weekday2_->setText(weekday(period2_->dateTime()));
}

// Rebuilds the list of booked periods and keeps the selection where it makes sense. For another
// reservation the first entry is selected; for the same one, the entry whose text equals the one
// selected before. If that text is gone, or a typed period was in use, nothing is selected.
void croom_page::refresh_periods()
{
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    const long long rec = h.on_row() ? h.recno() : -1;
    const bool other = rec != periods_of_;
    // Taken before clear(), since the text is the only thing that identifies the entry in the
    // rebuilt list; its position may have changed.
    const QString before = selected_ >= 0 && selected_ < periods_->count() ? periods_->item(selected_)->text() : QString();
    periods_->clear();
    selected_ = -1;
    for (const auto& e : engines::attractions::croom_grid::periods(bookings(), reservation()))
        periods_->addItem(xbase::dtoc(e.from) + u' ' + e.start + QStringLiteral(" - ") + xbase::dtoc(e.to) + u' ' + e.end);
    if (other && periods_->count() > 0)
        selected_ = 0;
    else if (!before.isEmpty())
        for (int i = 0; i < periods_->count(); ++i)
            if (periods_->item(i)->text() == before)
                selected_ = i;
    if (selected_ >= 0)
        periods_->setCurrentRow(selected_);
    periods_of_ = rec;
}

void croom_page::refresh_page()
{
    header_->refresh();
    const bool edit = editing();
    refresh_periods();
    // Reads the selected entry's start or end from the engine. The index fits because periods_ was
    // filled from the same call in the same order; it is used only where selected_ is not -1.
    const auto entry_times = [&](bool start) {
        const auto list = engines::attractions::croom_grid::periods(bookings(), reservation());
        const auto& e = list[size_t(selected_)];
        return start ? to_qt(e.from, e.start) : to_qt(e.to, e.end);
    };
    // Without bookings the period starts as the stay taken from s_reser_p. An input the user has
    // edited keeps its value in edit mode, and an empty date leaves the input alone. Where
    // bookings exist but none is selected, neither branch runs and the typed period stays.
    if (periods_->count() == 0) {
        db::cursor& p = form_.session().at(QStringLiteral("s_reser_p"));
        const xbase::date arrival = p.on_row() ? p.day(QStringLiteral("arrival")) : xbase::date();
        xbase::date departure = p.on_row() ? p.day(QStringLiteral("departure")) : xbase::date();
        db::cursor& house = form_.session().at(QStringLiteral("s_firm"));
        if (house.on_row() && house.text(QStringLiteral("org")).trimmed() == u"RMF")
            departure = arrival;
        // a longer stay starts with its first 31 days, the longest period the grid shows
        if (!arrival.empty() && !departure.empty() && departure - arrival > engines::attractions::croom_period_days)
            departure = arrival.add_days(engines::attractions::croom_period_days);
        if (!(edit && edited1_) && !arrival.empty())
            period1_->setDateTime(to_qt(arrival));
        if (!(edit && edited2_) && !departure.empty())
            period2_->setDateTime(to_qt(departure));
    } else if (selected_ >= 0) {
        period1_->setDateTime(entry_times(true));
        period2_->setDateTime(entry_times(false));
    }
    show_weekdays();
    period1_->setEnabled(edit);
    period2_->setEnabled(edit);
    items_->setEnabled(edit);
    refill();
}

// Loads the rows for the current period and draws them. A non-empty offer_room asks the engine to
// offer items for that room; calls without arguments, such as after a change of period, end the
// offer again.
void croom_page::refill(const QString& offer_room, const QString& offer_order)
{
    offering_ = !offer_room.isEmpty();
    grid_->fill(bookings(), reservation(), period(), cols(), offer_room, offer_order);
    show_rows();
}

void croom_page::show_rows()
{
    filling_ = true;
    const int n = cols();
    QStringList headers{extras_texts::caption(form_, QStringLiteral("LA"), QStringLiteral("croom")),
                        extras_texts::caption(form_, QStringLiteral("LA"), QStringLiteral("seatn")),
                        extras_texts::caption(form_, QStringLiteral("LA"), QStringLiteral("crpersons")),
                        extras_texts::caption(form_, QStringLiteral("LA"), QStringLiteral("seatplan"))};
    for (int k = 1; k <= n; ++k)
        headers << extras_texts::caption(form_, QStringLiteral("LA"), QStringLiteral("section%1").arg(k, 2, 10, QChar(u'0')));
    for (const char* h : {"infocr", "slotstart", "slotend", "descript"})
        headers << extras_texts::caption(form_, QStringLiteral("LA"), QString::fromLatin1(h));
    i_croomgrid->clear();
    i_croomgrid->setColumnCount(int(headers.size()));
    i_croomgrid->setHorizontalHeaderLabels(headers);
    i_croomgrid->setRowCount(int(grid_->rows().size()));
    for (int k = 0; k < n; ++k)
        i_croomgrid->setColumnWidth(c_first_slot + k, 46);
    for (int i = 0; i < int(grid_->rows().size()); ++i)
        show_cells(i);
    message_->setText(grid_->refusal());
    message_->setVisible(!grid_->refusal().isEmpty());
    filling_ = false;
}

void croom_page::show_cells(int i)
{
    // show_rows calls this with filling_ already true, write_row with it false. Restoring the
    // earlier value instead of setting false keeps the guard up for the remaining rows of
    // show_rows.
    const bool was = filling_;
    filling_ = true;
    const engines::attractions::croom_row& w = grid_->rows()[size_t(i)];
    const bool edit = editing();
    const auto put = [&](int col, const QString& text, bool editable, const QColor& fg = QColor(0, 0, 128)) {
        auto* item = new QTableWidgetItem(text);
        item->setForeground(fg);
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (editable && edit)
            f |= Qt::ItemIsEditable;
        item->setFlags(f);
        i_croomgrid->setItem(i, col, item);
        return item;
    };
    const QColor code_colour = w.hierarchy == u"1" ? QColor(0, 128, 0) : w.item() ? QColor(128, 0, 0) : QColor(0, 0, 128);
    // Items are indented by two blanks, so the cell's text is not the room code. Code that needs
    // the room takes it from the grid's row at that index.
    put(c_croom, (w.item() ? QStringLiteral("  ") : QString()) + xbase::rtrim(w.croom), false, code_colour);
    put(c_seatn, w.seatn ? QString::number(w.seatn) : QString(), false);
    // Zero persons are shown as an empty cell; type_cell turns an emptied cell back into zero.
    put(c_persons, w.crpersons.is_zero() ? QString() : w.crpersons.normalized().to_qstring(), true);
    QTableWidgetItem* plan = put(c_seatplan, w.seatplan.trimmed(), false);
    plan->setToolTip(form_.nelv1.code_descript(QStringLiteral("seatplan"), xbase::value(w.seatplan)).trimmed());
    // in edit mode the room's seat plans (else the whole list) to choose from
    if (edit && !w.item()) {
        auto* pick = new QComboBox(i_croomgrid);
        pick->setObjectName(QStringLiteral("i_seatplan"));
        pick->addItem(QString(), QString());
        for (const auto& [code, text] : seat_plans(w.croom))
            pick->addItem(code + QStringLiteral("  ") + text, code);
        // findData gives -1 for a plan that is not in the list; max turns this into 0, the blank
        // first entry.
        pick->setCurrentIndex(std::max(0, pick->findData(w.seatplan.trimmed())));
        // The room code is copied for the handler because a refill can put another room at this
        // index; type_cell then finds the row by the code.
        const QString croom = w.croom;
        connect(pick, &QComboBox::activated, this, [this, pick, croom] { type_cell(croom, QStringLiteral("seatplan"), pick->currentData().toString()); });
        i_croomgrid->setCellWidget(i, c_seatplan, pick);
    } else {
        i_croomgrid->removeCellWidget(i, c_seatplan);
    }
    const int n = cols();
    for (int k = 1; k <= n; ++k) {
        const engines::attractions::croom_cell c = grid_->cell(i, k, edit);
        // Slot cells are marked as not editable in both modes. Their text is white on the
        // background colour the engine gives, and the tooltip repeats it in full since the columns
        // are just 46 pixels wide.
        QTableWidgetItem* item = put(c_first_slot + k - 1, c.text, false, Qt::white);
        item->setBackground(colour(c.back));
        item->setToolTip(c.text);
    }
    put(c_first_slot + n, w.info, true);
    put(c_first_slot + n + 1, w.slotstart.trimmed(), true);
    put(c_first_slot + n + 2, w.slotend.trimmed(), true);
    put(c_first_slot + n + 3, xbase::rtrim(w.descript), false);
    filling_ = was;
}

// Gives the plans to choose from as code and description. The room's own plans come first, each
// with its seats added; if it has none, every code of the seatplan list is offered. Without a
// reservation row the result is empty, as the house is unknown.
std::vector<std::pair<QString, QString>> croom_page::seat_plans(const QString& croom) const
{
    std::vector<std::pair<QString, QString>> out;
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    if (!h.on_row())
        return out;
    for (const auto& [code, seats] :
         engines::availability::croom_plan::seat_plans(form_.session(), framework::house_key::of_row(h), croom))
        out.emplace_back(code, form_.nelv1.code_descript(QStringLiteral("seatplan"), xbase::value(code)).trimmed() + u' ' + seats);
    // The SR call already stands on the first code, hence the loop that reads before it asks for
    // the next one with NR.
    if (out.empty() && form_.nelv1.code_list(QStringLiteral("SR"), QStringLiteral("seatplan")))
        do {
            const QString code = form_.nelv1.c_code().text(QStringLiteral("code")).trimmed();
            out.emplace_back(code, form_.nelv1.code_descript(QStringLiteral("seatplan"), xbase::value(code)).trimmed());
        } while (form_.nelv1.code_list(QStringLiteral("NR"), QStringLiteral("seatplan")));
    return out;
}

text_window* croom_page::show_note(int row)
{
    if (row < 0 || row >= int(grid_->rows().size()))
        return nullptr;
    auto* w = new text_window(QStringLiteral("m_crnote"));
    // The window deletes itself when closed, so the returned pointer is good for use only until
    // then. A row outside the grid gives nullptr.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->start();
    w->set_text(grid_->rows()[size_t(row)].info);
    w->setWindowTitle(xbase::rtrim(grid_->rows()[size_t(row)].croom));
    w->show_form();
    w->bring_to_front();
    return w;
}

// Stores one grid row for the period in the inputs, with user and time. The list of periods is
// rebuilt afterwards because the write can add or remove one; of the grid, only this row is
// redrawn.
void croom_page::write_row(int i)
{
    if (!editing() || i < 0 || i >= int(grid_->rows().size()))
        return;
    grid_->write(i, bookings(), reservation(), period(), framework::g().user.g_user, os::clock::now_value());
    refresh_periods();
    show_cells(i);
}

// Applies one mouse gesture to a room's slots and stores the row. The room is found by its code,
// and a gesture that amounts to nothing returns before any write. The result tells whether paint
// changed something, although the row is written in either case.
bool croom_page::drag(const QString& croom, int from, int to, int dx, bool right)
{
    if (!editing())
        return false;
    const int i = grid_->find(croom);
    if (i < 0)
        return false;
    const engines::attractions::croom_gesture g = engines::attractions::croom_gesture::of(from, to, dx, right);
    if (g.action == engines::attractions::croom_gesture::none)
        return false;
    const int kind = kinds_->checkedId();
    // The chosen kind becomes the mark painted into the slots: option 2 gives "+", option 3 gives
    // "-" and otherwise "B".
    const bool changed = grid_->paint(i, g, kind == 2 ? QChar(u'+') : kind == 3 ? QChar(u'-') : QChar(u'B'));
    write_row(i);
    // the related rooms' blocks changed with it
    for (int k = 0; k < int(grid_->rows().size()); ++k)
        show_cells(k);
    return changed;
}

// Stores a typed value in the room's row under the column's name. False means it was not accepted:
// browse mode, an unknown room or column, or an unusable time.
bool croom_page::type_cell(const QString& croom, const QString& column, const QString& text)
{
    if (!editing())
        return false;
    const int i = grid_->find(croom);
    if (i < 0)
        return false;
    engines::attractions::croom_row& w = grid_->row(i);
    if (column == u"crpersons") {
        // Text that is no number counts as zero persons rather than being refused, which also
        // makes an emptied cell work.
        w.crpersons = xbase::decimal::parse(text.trimmed()).value_or(xbase::decimal());
    } else if (column == u"seatplan") {
        w.seatplan = text.trimmed().left(2);
    } else if (column == u"info") {
        w.info = text;
    } else if (column == u"slotstart" || column == u"slotend") {
        const bool start = column == u"slotstart";
        const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm"));
        if (text.trimmed().isEmpty() || !t.isValid())
            return false;  // an empty or invalid time stores nothing
        QDateTimeEdit* input = start ? period1_ : period2_;
        // A typed slot time changes the period of the whole page rather than the row, since write
        // takes its times from period(). The day stays the same, so the weekday labels remain
        // right, and no refill follows.
        input->setDateTime(QDateTime(input->date(), t));
    } else {
        return false;
    }
    // The value stays in the grid's row, so persons typed before any slot is painted go along when
    // a later drag writes that row.
    if (!w.booked())
        return true;  // a row without slots stores nothing
    write_row(i);
    return true;
}

// Sets the two inputs and nothing else. The weekday labels, the edited flags and the grid follow
// when leave_start or leave_end is called.
void croom_page::set_period(const QDateTime& start, const QDateTime& end)
{
    period1_->setDateTime(start);
    period2_->setDateTime(end);
}

// A typed start no longer belongs to a booked period, so the selection is dropped. edited1_ keeps
// a later refresh_page in edit mode from putting the arrival day back.
void croom_page::leave_start()
{
    show_weekdays();
    selected_ = -1;
    periods_->clearSelection();
    edited1_ = true;
    refill();
}

void croom_page::leave_end()
{
    // An end before the start is raised to the start: 14:00 to 12:00 on one day becomes 14:00 to
    // 14:00.
    if (period2_->dateTime() < period1_->dateTime())
        period2_->setDateTime(period1_->dateTime());
    show_weekdays();
    selected_ = -1;
    periods_->clearSelection();
    edited2_ = true;
    refill();
}

// Shifts both days and sets both times to midnight: Tuesday 10:00 to Thursday 12:00 moved by 7
// becomes the next Tuesday 00:00 to Thursday 00:00. leave_start then refills the grid.
void croom_page::move_period(int days)
{
    period1_->setDateTime(QDateTime(period1_->date().addDays(days), QTime(0, 0)));
    period2_->setDateTime(QDateTime(period2_->date().addDays(days), QTime(0, 0)));
    leave_start();
}

// Takes over a booked period with its times. An entry outside the list is ignored.
void croom_page::choose_period(int entry)
{
    const auto list = engines::attractions::croom_grid::periods(bookings(), reservation());
    if (entry < 0 || entry >= int(list.size()))
        return;
    selected_ = entry;
    periods_->setCurrentRow(entry);
    period1_->setDateTime(to_qt(list[size_t(entry)].from, list[size_t(entry)].start));
    period2_->setDateTime(to_qt(list[size_t(entry)].to, list[size_t(entry)].end));
    show_weekdays();
    refill();
}

void croom_page::choose_kind(int option)
{
    if (QAbstractButton* b = kinds_->button(option))
        b->setChecked(true);
}

// Switches between the normal grid and the items offered for the current room. On an item's row,
// or while an offer is shown, it returns to the normal grid; on a room's row it opens the offer
// with that room's code and order.
void croom_page::items()
{
    if (!editing())
        return;
    const int row = i_croomgrid->currentRow();
    if (row < 0 || row >= int(grid_->rows().size()))
        return;
    const engines::attractions::croom_row& w = grid_->rows()[size_t(row)];
    if (w.item() || offering_)
        refill();
    else
        refill(w.croom, w.croomorder);
}

void croom_page::showEvent(QShowEvent* e)
{
    // An edited period is protected just while the page stays in view; after showing or hiding it,
    // refresh_page may set the inputs from the stay again.
    edited1_ = edited2_ = false;
    forms::form_page::showEvent(e);
}

void croom_page::hideEvent(QHideEvent* e)
{
    edited1_ = edited2_ = false;
    forms::form_page::hideEvent(e);
}

}  // namespace reservation
