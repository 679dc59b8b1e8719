// s_unit_quota: the unit form's availability grid. One row per day of the availability
// period (w_unit_quota, computed by the availability engine for the current unit): the
// day, the house's lock, whether the unit can be booked (red when not), and two notes.
// Locks and notes are editable in edit mode and go into the form's buffered s_unit_quota
// (engines::availability::unit_days) at once; the save writes them with the unit.
#pragma once

#include <QWidget>

#include "framework/forms/forms_fwd.h"

class QTableWidget;

namespace allotments {

class s_unit_quota : public QWidget {
    Q_OBJECT

public:
    s_unit_quota(nelvform& form, QWidget* parent);

    QTableWidget* i_grid = nullptr;

    // Computes the days of the current unit again and shows them, on the day shown before.
    void refresh_days();
    void set_editable(bool on);

private:
    void cell_changed(int row, int column);
    nelvform& form_;
    bool filling_ = false;
    bool editable_ = false;
};

}  // namespace allotments
