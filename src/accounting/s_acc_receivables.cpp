// s_acc: the receivables page (page 4): what reservations still owe, taken into the header one
// row at a time or booked row after row from the marks.
#include "accounting/s_acc.h"

#include <optional>

#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTableWidget>

#include "engines/accounting/accounting_receivables.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "framework/general_procedures.h"

namespace accounting {

using engines::accounting::accounting_receivables;
using xbase::decimal;

namespace {

using xbase::s;

// The picture has a fixed width, so a short amount comes back with leading blanks, which trimmed
// drops: 1234.5 shows as "1,234.50". The grouping commas it puts in are taken out again where an
// edited amount is read back.
QString shown_money(const decimal& v) { return xbase::transform(xbase::value(v), s("999,999,999,999.99")).trimmed(); }
QString shown_day(const xbase::date& d) { return d.empty() ? QString() : framework::date_text(d); }

// The columns: caption row, and the order a header click sorts by.
struct column_of {
    const char* caption;
    // Empty for a column without a sort order; the header handler ignores a click there.
    std::optional<accounting_receivables::order> order;
};
// The position in this array is the grid's column number. The cells built in show_receivables,
// amount_column and the literal columns 1, 5 and 7 in the click handlers all count on it, as does
// the column count 9 given to the grid, so a column that is added or moved has to change in each
// of these places.
const column_of columns4[] = {{"jben_date", accounting_receivables::order::jben_date},
                              {"guest_i", accounting_receivables::order::guest},
                              {"name2", accounting_receivables::order::name1},
                              {"match1", accounting_receivables::order::match1},
                              {"match2", accounting_receivables::order::match2},
                              {"reg2", accounting_receivables::order::reg},
                              {"departure", accounting_receivables::order::departure},
                              {"eamount", accounting_receivables::order::eamount},
                              {"amount", std::nullopt}};
constexpr int amount_column = 8;

}  // namespace

forms::page_item s_acc::receivables_page()
{
    using namespace forms;
    return stack({widget([this](QWidget* p) -> QWidget* {
                      s_acc_grid2 = new QTableWidget(0, 9, p);
                      s_acc_grid2->setObjectName(s("s_acc_grid2"));
                      return s_acc_grid2;
                  }).stretch(1),
                  row(s("total"), {widget([this](QWidget* p) -> QWidget* {
                                       d_rtotal = new QLabel(p);
                                       d_rtotal->setObjectName(s("d_rtotal"));
                                       d_rtotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                                       d_rtotal->setMinimumWidth(120);
                                       return d_rtotal;
                                   }),
                                   widget([this](QWidget* p) -> QWidget* {
                                       d_currency = new QLabel(p);
                                       d_currency->setObjectName(s("d_currency"));
                                       return d_currency;
                                   }),
                                   stretch(), make<nelvcmdbutton>(s("cmdSearch")).into(cmdSearch),
                                   make<nelvcmdbutton>(s("cmdPrint2")).into(cmdPrint2)})});
}

void s_acc::wire_receivables()
{
    // receivables_page creates the grid and both buttons, so the page must be built before this
    // runs.
    QTableWidget& g = *s_acc_grid2;
    g.setSelectionBehavior(QAbstractItemView::SelectRows);
    g.verticalHeader()->hide();
    g.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&g, &QTableWidget::cellClicked, this, [this](int r, int c) {
        // Columns 5 (reservation) and 7 (open amount) take the row into the header. A click on the
        // amount column goes to receivables_ instead, and the redraw shows the amount it then
        // holds for the row.
        if (c == 5 || c == 7)
            take_receivable(r);
        else if (c == amount_column && receivables_) {
            receivables_->click(size_t(r));
            show_receivables();
        }
    });
    connect(&g, &QTableWidget::cellChanged, this, [this](int r, int c) {
        // show_receivables sets every cell anew, and each setItem emits cellChanged. Without the
        // filling_ test the grid's own filling would be read back as typed amounts and would start
        // the next redraw from inside the current one.
        if (c != amount_column || filling_ || !receivables_)
            return;
        // The shown text carries grouping commas, so "1,234.50" becomes "1234.50" before val reads
        // it as a number.
        receivables_->enter(size_t(r), xbase::val(QString(s_acc_grid2->item(r, c)->text()).remove(u',')));
        show_receivables();
    });
    connect(&g, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex i = s_acc_grid2->indexAt(at);
        // The index is invalid when the pointer is below the last row or beside the columns; a
        // right click there or outside the amount column does nothing.
        if (!i.isValid() || i.column() != amount_column || !receivables_)
            return;
        receivables_->clear(size_t(i.row()));
        show_receivables();
    });
    connect(&g, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        // Column 1 has no single-click action, so the click that comes before a double click
        // changes nothing first.
        if (c != 1 || !receivables_)
            return;
        receivables_->toggle_guest(size_t(r));
        show_receivables();
    });
    connect(g.horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        // The range test comes first because columns4 is indexed by c. The amount column has no
        // order and falls out here as well.
        if (c < 0 || c >= int(std::size(columns4)) || !columns4[c].order || !receivables_)
            return;
        receivables_->sort(*columns4[c].order);
        show_receivables();
    });
    connect(cmdSearch, &QPushButton::clicked, this, [this] { search_deposits(); });
    connect(cmdPrint2, &QPushButton::clicked, this, [this] { book_marked(); });
}

void s_acc::receivables_texts()
{
    int column = 0;
    for (const column_of& c : columns4) {
        // A caption without a label row falls back to its key, so each column still has a header.
        const bool found = nelv1.readlabel(s("LA"), s(c.caption));
        s_acc_grid2->setHorizontalHeaderItem(column++, new QTableWidgetItem(found ? nelv1.label() : s(c.caption)));
    }
    cmdSearch->init_texts(nelv1);
    cmdPrint2->init_texts(nelv1);
}

void s_acc::fill_receivables()
{
    if (!receivables_)
        return;
    // Any value of showpage4 other than "D" fills the credit list. showpage4change then records
    // which of the two the grid was last filled for.
    receivables_->fill(showpage4 == u"D" ? accounting_receivables::mode::deposit : accounting_receivables::mode::credit, form_house());
    showpage4change = showpage4;
    show_receivables();
}

void s_acc::search_deposits()
{
    if (!receivables_)
        return;
    receivables_->search_deposits(form_house(), os::clock::today(), nelv1, framework::g().inst.g_currency);
    showpage4change = showpage4;
    show_receivables();
}

void s_acc::show_receivables()
{
    // Set before the test for receivables_, so the button follows the page's mode even while there
    // is no list to show.
    cmdSearch->setVisible(showpage4 == u"D");
    if (!receivables_)
        return;
    filling_ = true;
    const auto& shown = receivables_->shown();
    s_acc_grid2->setRowCount(int(shown.size()));
    for (int r = 0; r < int(shown.size()); ++r) {
        const accounting_receivables::row& o = receivables_->at(size_t(r));
        // One text per column, in the order of columns4. The third joins pinadn and name1, and
        // trimmed removes the blank between them when either is empty. The "departure" column
        // shows jinv_date.
        const QStringList cells{shown_day(o.jben_date), o.guest.trimmed(), (o.pinadn + u' ' + o.name1).trimmed(), o.match1,
                                o.match2, o.reg.trimmed(), shown_day(o.jinv_date), shown_money(o.eamount), shown_money(o.amount)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Items are editable by default, so the flag is taken away everywhere but in the
            // amount column, the one whose changes are read back.
            if (c != amount_column)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            else
                item->setForeground(Qt::blue);
            if (c >= 7)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes the one it replaces, so no item
            // pointer may be kept across a redraw.
            s_acc_grid2->setItem(r, c, item);
        }
    }
    filling_ = false;
    d_rtotal->setText(shown_money(receivables_->total()));
    d_currency->setText(framework::g().inst.g_currency.trimmed());
}

void s_acc::take_receivable(int row)
{
    // The row comes from a grid click and the list may be shorter by then, so it is checked before
    // at() is reached.
    if (!receivables_ || row < 0 || size_t(row) >= receivables_->shown().size())
        return;
    // as if typed: the amount, then the reservation number, each with its own handling
    const accounting_receivables::row o = receivables_->at(size_t(row));
    // The amount is set and left before the reservation number, so reservation_left already finds
    // the amount in place. book_marked keeps the same order.
    i_amount->set_value(xbase::value(o.eamount));
    amount_left();
    i_reg->set_value(xbase::value(o.reg));
    reservation_left();
}

void s_acc::book_marked()
{
    if (!receivables_)
        return;
    // The text of d_lastposd serves as the sign that something was booked: it is compared again
    // after the loop.
    const QString before = d_lastposd->text();
    // the rows marked, in the list's order; each booked with its open amount
    std::vector<accounting_receivables::row> marked;
    // The marked rows are copied out first, so the loop below does not depend on receivables_
    // staying unchanged while the bookings run.
    for (size_t i = 0; i < receivables_->shown().size(); ++i)
        if (!receivables_->at(i).amount.is_zero())
            marked.push_back(receivables_->at(i));
    // Set around the whole run, so that the steps called in the loop can tell a batch from a
    // single booking; it must be reset before the list is filled again.
    batch_ = true;
    for (const accounting_receivables::row& o : marked) {
        i_amount->set_value(xbase::value(o.eamount));
        amount_left();
        i_reg->set_value(xbase::value(o.reg));
        reservation_left();
        book_and_print();
    }
    batch_ = false;
    // With no marks, or with no booking that changed the text, the list and its marks stay as they
    // are. Otherwise it is read again, because the booked rows may owe less now.
    if (d_lastposd->text() != before)
        fill_receivables();
}

}  // namespace accounting
