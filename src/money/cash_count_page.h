// The money count as a page of its host (count page "cash" of count_host.h): the count
// grid i_cashgrid over the host's private work cursor w_journal and the footer with the
// total in the house currency and the buttons to book, clear and read back the last count.
// Grid and footer reach each other through the page; the counting itself, its total and its
// booking are engines::money::money_count's.
#pragma once

#include <memory>

#include <QWidget>

#include "engines/money/money_count.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvgridbase.h"
#include "money/count_host.h"

namespace money {

class cash_count_page;

// The count sheet: count, text, value, currency and amount of each position. A cell is
// open where its row's flag opens it (drawn in blue, the others in black); zeros show blank.
class s_eod_cashgrid : public nelvgridbase {
    Q_OBJECT
public:
    s_eod_cashgrid(cash_count_page& page, QWidget* parent);

    // Without a mode: fillgrid; with one ("C"): a redraw only.
    void Refresh(const QString& mode = {});
    // Builds the sheet on its first call (and reads back the last count when the host opens
    // a shift); later calls go back to the first row.
    void fillgrid();
    void rowsum();
    void totalsum();
    void cashdel();
    void cashread();

    bool firstcall = true;

    // Whether the cell of `row` (a model row) and `column` may be typed.
    bool cell_open(int row, int column) const;
    void apply_edit_state(bool enabled, bool read_only) override;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;

private:
    cash_count_page& page_;
};

// The footer: the total with the house currency, and the book, clear and read-back buttons.
class s_eod_footer : public QWidget {
    Q_OBJECT
public:
    s_eod_footer(cash_count_page& page, QWidget* parent);

    // Book: false when the user declined or the booking failed, true otherwise (also when
    // nothing had to be booked).
    bool cmdcash_click();
    void show_total();

    nelvdescript* d_total = nullptr;
    nelvdescript* d_currency = nullptr;
    nelvcmdbutton* cmdcash = nullptr;
    nelvcmdbutton* cmddelcash = nullptr;
    nelvcmdbutton* cmdrecash = nullptr;

private:
    cash_count_page& page_;
};

class cash_count_page : public QWidget, public count_page {
    Q_OBJECT
public:
    cash_count_page(count_host& host, QWidget* parent);
    ~cash_count_page() override;

    // count_page
    QWidget* widget() override { return this; }
    void refresh() override;
    bool book() override;
    xbase::decimal total() const override;
    bool filled() const override;
    void reset() override;

    count_host& host() { return host_; }
    engines::money::money_count& count() { return *count_; }
    s_eod_cashgrid* i_cashgrid = nullptr;
    s_eod_footer* footer = nullptr;

private:
    count_host& host_;
    std::unique_ptr<engines::money::money_count> count_;
};

// Registers the page as count page "cash" (money_forms.cpp).
void register_cash_count_page();

}  // namespace money
