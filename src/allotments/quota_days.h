// quota_days: the allotment form's day grid. One row per night of the work cursor
// w_quotares: the night with its weekday and the letter of its marked day, the free figure
// (engines::allotments::allotment_free; asked for the nights drawn only, red where the count is more
// than is free), and for the sub-quota chosen in the selector `S_quota_option1` (one toggle
// button per named sub-quota, the chosen one in bold) its count and float settings
// (percent, minimum or step, maximum, reserve, lead days) and a bar of its count (the bar
// cell g0 .. g20 of the count held to 0 .. 20). Weekends are shaded,
// lighter while editing. Typed values are held in their ranges (a count never below 0) and
// go into w_quotares, which carries all 18 slots as loaded, so the slots not shown are
// written back as they were. Editable only while the form's bar is in edit mode.
#pragma once

#include <vector>

#include <QWidget>

#include "engines/allotments/allotment_free.h"
#include "framework/forms/forms_fwd.h"

class QButtonGroup;
class QTableWidget;
class QToolButton;

namespace engines::allotments { class allotment_store; }

namespace allotments {

class quota_days : public QWidget {
    Q_OBJECT

public:
    quota_days(nelvform& form, engines::allotments::allotment_store& store, QWidget* parent);

    static constexpr int options = 18;
    QWidget* S_quota_option1 = nullptr;   // the sub-quota selector
    QTableWidget* i_grid1 = nullptr;
    // Button k (1 .. 18) of the selector: sub-quota k - 1, captioned with its name.
    QToolButton* option(int k) const { return options_[size_t(k - 1)]; }
    // The button chosen, 0 for none.
    int chosen() const;
    // Chooses button k (a shown one) and shows its sub-quota.
    void choose(int k);

    // The named slots of the current allotment as the selector's buttons: another
    // allotment than the last one chooses its lowest named slot, the same one keeps the
    // choice (slot 0 when none is named); then the rows again.
    void refill();
    // The rows again from w_quotares, for the slot chosen.
    void show_rows();
    void set_editable(bool on);
    int slot() const;
    // The free figures of the rows now in view (the others wait until they are drawn).
    void show_free();
    // The free cell of one row, computed when it was not yet; false without a figure.
    bool show_free(int row);
    engines::allotments::allotment_free& free() { return free_; }

    // The grid's columns.
    enum column { c_night = 0, c_free = 1, c_count = 2, c_bar = 8 };
    // The bar cell of a count: "g0" .. "g20".
    static QString bar_cell(long long count);
    // The ranges of the six columns of a slot: count, float, floatmin, floatmax, floatrest,
    // lead. A typed value is held inside (allotment_store::held).
    static long long clamp(int column, long long v);

protected:
    // The rows that come into view when the page is shown or grows get their figures.
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void cell_changed(int row, int column);
    nelvform& form_;
    engines::allotments::allotment_store& store_;
    void paint_row(int row, int weekday);
    void bold_option();
    void set_bar(int row, long long count);
    std::vector<QToolButton*> options_;
    QButtonGroup* group_ = nullptr;
    long long recno_ = -1;   // the allotment the choice was made for
    engines::allotments::allotment_free free_;
    bool filling_ = false;
    bool editable_ = false;
};

}  // namespace allotments
