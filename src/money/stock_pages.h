// The goods pages of a count's host (the shift form's pages 3 and 4), as count pages of
// count_host.h: "stock", the goods count (grid s_eod_stockgrid1 over w_journal1, footer
// s_eod_footer2), and "stocksale", the stock sheet with the stock sale (grid
// s_eod_stockgrid2 over w_journal2, footer s_eod_footer3). The figures and the bookings are
// engines::money::stock_count's; the pages show them, take the counts typed and ask the questions.
// The stock sheet reads the goods count's sheet from the host's session (w_journal1), so
// the two pages meet only in the host's cursors.
#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "engines/money/stock_count.h"
#include "engines/reservation/reservation_fwd.h"
#include "framework/forms/forms_fwd.h"
#include "money/count_host.h"

namespace reservation {
class shown;
}

namespace money {

class stock_display;

// What both goods pages share: the host, the engine, the grid and the footer's total.
class stock_page_base : public QWidget, public count_page {
    Q_OBJECT

public:
    stock_page_base(count_host& host, QWidget* parent, const QString& cursor);
    ~stock_page_base() override;

    QWidget* widget() override { return this; }
    xbase::decimal total() const override { return total_; }
    bool filled() const override { return !firstcall; }
    bool diff() const { return diff_; }
    nelvgridbase* grid() const { return grid_; }

    // Grid state (seconds since midnight; 0 = never).
    bool firstcall = true;
    int timelastchanged = 0;

protected:
    engines::money::stock_count& stock() { return *stock_; }
    count_host& host() { return host_; }
    db::cursor& rows() const;
    // The footer's total from the amounts of the sheet, noting when it changed.
    void totalsum(const std::vector<engines::money::desk_count::currency_amount>& amounts);
    // A failed booking: "msgbox15" with the device's text after it.
    void tell_failure(const engines::money::desk_outcome& o);
    static int seconds_now();
    void show_texts();
    // The footer under the grid: footer_ with the total and its currency; the page makes its
    // buttons on it, then place_page puts the grid over the footer, the buttons after the
    // currency, the tab order from the grid through the buttons.
    void start_footer();
    void place_page(nelvform& f, const std::vector<nelvcmdbutton*>& buttons);
    // The page's cursor holds `rows_in` (made with sheet_row), shown from the top.
    void show_sheet(std::vector<std::vector<xbase::value>> rows_in);

    count_host& host_;
    QString cursor_;
    std::unique_ptr<f_hq> hq_;
    std::unique_ptr<engines::money::stock_count> stock_;
    nelvgridbase* grid_ = nullptr;
    QWidget* footer_ = nullptr;
    stock_display* d_total = nullptr;
    stock_display* d_currency = nullptr;
    nelvcmdbutton* cmdcash = nullptr;
    xbase::decimal total_;
    bool diff_ = false;
};

// "stock": the goods count.
class goods_count_page : public stock_page_base {
    Q_OBJECT

public:
    goods_count_page(count_host& host, QWidget* parent);

    void refresh() override;
    bool book() override;
    void reset() override;

    // Grid operations.
    void fillgrid();
    void rowsum();
    void cashdel();
    void cashread();
    // The count of the sheet's row of `article` (the typed value's own rule: below 0 is 0).
    void set_count(const QString& article, long long pieces);
    const std::vector<engines::money::goods_row>& sheet() const { return sheet_; }

    int timelaststored = 0;
    xbase::decimal amountlaststored;

private:
    void show_rows();
    void take_rows();  // the counts of the grid's rows into the sheet
    void totals();

    std::vector<engines::money::goods_row> sheet_;
    nelvcmdbutton* cmddelcash = nullptr;
    nelvcmdbutton* cmdrecash = nullptr;
};

// "stocksale": the stock sheet and its sale.
class stock_sale_page : public stock_page_base {
    Q_OBJECT

public:
    stock_sale_page(count_host& host, QWidget* parent);

    void refresh() override;
    bool book() override { return book_with(QString()); }
    void reset() override;

    // Rebuilt on every call from the goods count's sheet and the journal as stored.
    void fillgrid();
    // The book button with a print mode ("N" default printer, any other text the printer
    // dialog, empty the installation's g_printer).
    bool book_with(const QString& print_mode);
    // The stock report in a print mode; false when no layout exists.
    bool print(const QString& print_mode);
    const std::vector<engines::money::stock_row>& sheet() const { return sheet_; }

private:
    void show_rows();
    std::vector<engines::money::goods_row> goods() const;

    std::vector<engines::money::stock_row> sheet_;
};

}  // namespace money
