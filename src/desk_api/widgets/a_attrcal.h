// a_attrcal: the attraction calendar control. Day columns along the time of day show the
// events of its host's event cursor as boxes; a press selects (toggles in picker mode), a
// drag moves an event to another time or day (snapped, refused over the attraction's
// capacity), a second press within the double-click time opens the event's reservation
// where the host allows it. Four hosts set it up by its properties alone: the package form,
// the package picker, the room plan's attraction page and the reservation's attraction
// page. The rows, the geometry, the count and the printed elements come from the engines
// (engines::attractions::fill_rows, attract_events, calendar_elements).
#pragma once

#include <functional>
#include <vector>

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include "desk_api/widgets/attrcal_parts.h"
#include "engines/attractions/attract_calendar.h"
#include "engines/attractions/attract_events.h"
#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

class QLabel;
class QScrollArea;
class QPushButton;

namespace engines::attractions {
struct print_element;
}

namespace attractions {

class attrcalcontainer;
class attrcalevent;
class attrcaldragdummy;
class attrcaltime;

class a_attrcal : public QWidget {
    Q_OBJECT

public:
    a_attrcal(nelvform& form, const QString& name, QWidget* parent = nullptr);
    ~a_attrcal() override;

    // --- set by the host ---
    QString eventcursor = QStringLiteral("s_attrevent");
    QString eventorder = QStringLiteral("lkey");
    // The key fields of the parent's current row (the events' keys in eventorder begin with
    // their key); unset: every event.
    std::function<std::vector<xbase::value>()> parentfields;
    xbase::date arrival;
    int nights = 0;
    int minnights = 0;
    std::function<bool(const db::cursor&)> filter;  // on an event row
    QString infosource;                             // "s_reser", "s_attrpack" or empty
    bool openres = false, packdef = false, packsel = false;
    bool moves = true;                              // drag and drop (off on the room plan)
    QString reportheader;
    // The host's edit mode; unset: never read-only (the picker, the room plan).
    std::function<bool()> host_editing;
    // hooks
    std::function<void()> valid;
    std::function<void(std::vector<xbase::value>& row)> insertevent;
    std::function<void(const QString& pack)> removepackage;
    std::function<void(const QString& eventkey)> openinres;
    std::function<void()> released;  // after every mouse release (the page's voucher buttons)

    // --- state ---
    bool readonly = false;
    engines::attractions::time_window window;
    int zoomstep = 240, panstep = 120;
    const std::vector<engines::attractions::display_row>& rows() const { return rows_; }
    const QSet<QString>& selection() const { return selected_; }
    const std::vector<attrcalevent*>& events() const { return boxes_; }
    attrcalcontainer* column(int day) const;  // 0-based; nullptr past the shown days
    QWidget* grid() const { return grid_; }
    int hourheight() const { return hourheight_; }
    db::cursor& cursor() const;
    nelvform& form() const { return form_; }
    bool dragging() const { return dummy_ != nullptr; }

    // --- operations ---
    void refresh();  // read-only state, the current event's parent, then a refill
    void fillgrid();
    void zoom(double m);
    void pan(double m);
    bool selset(const QString& key, int mode);  // 0 off, 1 on, 2 toggle
    bool seltoggle(const QString& key) { return selset(key, 2); }
    bool selexclusive(const QString& key);
    void selclear();
    void selall();
    // Makes the event of that key the cursor's current row; false when it is not shown.
    bool go_event(const QString& key);
    // The printed calendar as elements of layout units in an area L, T, W, H.
    std::vector<engines::attractions::print_element> print_elements(int left, int top, int width, int height) const;

    // --- the parts' mouse ---
    void press_box(attrcalevent& box, QPoint global);
    void move_mouse(QPoint global);
    void release_mouse(QPoint global);
    void press_empty();
    void double_click(attrcalevent& box);
    // A drop of the drag proxy onto a day column.
    void drop(attrcalcontainer& column, attrcaldragdummy& proxy, QPoint at);
    // The new times a drop at `at` (calendar coordinates) would give the proxy's event.
    engines::attractions::dropped_times drop_times(const attrcaldragdummy& proxy, QPoint at) const;
    attrcalcontainer* column_at(QPoint global) const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    box_look look_of(const engines::attractions::display_row& r);
    void layout_grid();
    // The heading of day `d` (0 the arrival) as its header shows it.
    QString day_caption(int d);
    void refresh_buttons();
    void refresh_box(const QString& key);
    nelvform& form_;
    QScrollArea* view_ = nullptr;  // holds grid_, scrolled sideways when the days need more room
    QWidget* grid_ = nullptr;
    attrcaltime* axis_ = nullptr;
    std::vector<QLabel*> headers_;
    std::vector<attrcalcontainer*> columns_;
    std::vector<attrcalevent*> boxes_;
    std::vector<engines::attractions::display_row> rows_;
    QSet<QString> selected_;
    QPushButton *cmdzoomin_ = nullptr, *cmdzoomout_ = nullptr, *cmdpanup_ = nullptr, *cmdpandown_ = nullptr;
    QTimer dblclicktimer_;
    QString mousedowneventkey_;
    QPointer<attrcalevent> mousedownevent_;
    attrcaldragdummy* dummy_ = nullptr;
    int hourheight_ = 1;
    int colwidth_ = 0;
    static constexpr int header_height = 22, axis_width = 48;
};

}  // namespace attractions
