// quota_days: the allotment form's day grid. One row per night of the work cursor
// w_quotares: the night with its weekday and the letter of its marked day, the free figure
// (engines::allotment_free; asked for the nights drawn only, red where the count is more
// than is free), and for the sub-quota chosen in the selector `i_slot` its count and float
// settings (percent, minimum or step, maximum, reserve, lead days). Weekends are shaded,
// lighter while editing. Typed values are held in their ranges (a count never below 0) and
// go into w_quotares, which carries all 18 slots as loaded, so the slots not shown are
// written back as they were. Editable only while the form's bar is in edit mode.
#pragma once

#include <QWidget>

#include "engines/allotment_free.h"

class QComboBox;
class QTableWidget;
class nelvform;

namespace engines { class allotment_store; }

namespace allotments {

class quota_days : public QWidget {
    Q_OBJECT

public:
    quota_days(nelvform& form, engines::allotment_store& store, QWidget* parent);

    QComboBox* i_slot = nullptr;      // the sub-quota shown
    QTableWidget* i_grid1 = nullptr;

    // The named slots of the current allotment into the selector (slot 0 when none is
    // named), then the rows again.
    void refill();
    // The rows again from w_quotares, for the slot chosen.
    void show_rows();
    void set_editable(bool on);
    int slot() const;
    // The free figures of the rows now in view (the others wait until they are drawn).
    void show_free();
    // The free cell of one row, computed when it was not yet; false without a figure.
    bool show_free(int row);
    engines::allotment_free& free() { return free_; }

    // The grid's columns.
    enum column { c_night = 0, c_free = 1, c_count = 2 };
    // The ranges of the six columns of a slot: count, float, floatmin, floatmax, floatrest,
    // lead. A typed value is held inside.
    static long long clamp(int column, long long v);

protected:
    // The rows that come into view when the page is shown or grows get their figures.
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void cell_changed(int row, int column);
    nelvform& form_;
    engines::allotment_store& store_;
    void paint_row(int row, int weekday);
    engines::allotment_free free_;
    bool filling_ = false;
    bool editable_ = false;
};

}  // namespace allotments
