// bed_plan_panel: the left panel of the two-panel bed plan. It shows the five room columns
// of the grid's own model and selection (no copy of the rows), sits over the grid's left
// margin and scrolls its rows with the grid; its clicks go to the grid's mouse paths and the
// grid keeps the focus, so the keyboard road and the move mode span both panels.
#pragma once

#include <QTableView>

namespace plan {

class a_calendar06;

class bed_plan_panel : public QTableView {
    Q_OBJECT
public:
    explicit bed_plan_panel(a_calendar06& grid);

    // The grid hands the keys of the room columns over.
    void key(QKeyEvent* e) { QTableView::keyPressEvent(e); }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    a_calendar06& grid_;
};

}  // namespace plan
