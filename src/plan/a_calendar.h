// a_calendar: the room-plan host windows, the reservation plan "a_calendar" (11 pages) and
// the day view "a_dayview" (12 pages). The host owns the period (first day, nights, last
// day), the allotment holder, the view switches and the tool bar; each page names its grid
// class in the text table, the grid is made on the page's first activation and the host
// drives it through the page-grid protocol.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QPointer>

#include "desk_api/host_grid.h"
#include "desk_api/page_host.h"
#include "engines/availability/room_filter.h"
#include "engines/reservation/plan_decision.h"
#include "framework/forms/forms_fwd.h"
#include "platform/xbase/date.h"

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class f_roomres;
namespace engines::common {
class reservation_context;
}

namespace plan {

class a_calendar : public desk_api::page_host {
    Q_OBJECT
public:
    explicit a_calendar(const QString& name = QStringLiteral("a_calendar"));
    ~a_calendar() override;

    // --- what a page may use ------------------------------------------------------
    xbase::date first_day() const override { return first_; }
    int nights() const override { return nights_; }
    xbase::date last_day() const override { return last_; }
    QString guest_r() const override;
    bool showprices() const { return showprices_; }
    QString weekday(const xbase::date& d);
    void show_warning(const QString& text);

    QString sex = QStringLiteral("A");
    bool quotaedit = false;
    bool activated2 = true, gotf = false;
    int year = 0;
    // The room-type tool bar a page opened (in the window's own layout, closed with it);
    // null when none.
    QPointer<QWidget> rtypebar;
    // The one row filter of the plan pages (the room filter dialog, the room-type bar): the
    // bed plan and the Gantt plan show the rows it passes, whichever page set it.
    engines::availability::room_filter rows_filter;
    // The room-type tool bar, when the host's texts ask for one and it has none yet.
    void makebar();
    // The bar's place in the window: a column at the pages' left edge, or a row above them
    // at their left.
    void dock_bar(bool column);
    // The window is the one the user works in: the active window, and in the main window
    // its active sub-window.
    bool is_active_form() const;
    // The report variant chosen in the tool bar, without trailing blanks.
    QString report_variant() const override;
    QString seatplan() const override;

    // --- operations ---------------------------------------------------------------
    // Every page grid flagged for a full rebuild, the active one filled.
    void refreshdata() override;
    // The window is active again: the automatic refresh when the house asks for it.
    void reactivated() override;
    // The first day as its box's validation takes it: empty = today; flags and fills.
    void set_first_day(const xbase::date& d) override;
    void show_period(const xbase::date& first, int nights) override;
    // The nights, capped at 31; the last day follows.
    void set_nights(int n);
    void set_last_day(const xbase::date& d);
    void set_guest_r(const QString& g);
    // cmdrs: a new reservation for the period shown (the holder as its guest unless it is
    // the house's own), in a reservation form of the pool; false when none was added.
    bool new_reservation();
    // The tool bar's steps ("cmd_dp", "cmd_wn", "cmd_mp", "cmd_yn" ...).
    void step(const QString& button);
    // The window's own keys, taken wherever the focus is in it: each presses a step button,
    // or (no button) chooses the room-type bar's previous or next option.
    struct plan_key {
        QKeyCombination key;
        const char* button;  // nullptr: a room-type step
        int by;              // the room-type step: -1 the previous option, 1 the next
    };
    static const std::vector<plan_key>& keys();
    void toggle_prices();
    void toggle_quotaedit();
    // The view switches' choices, as their menus give them.
    void choose_order(const QString& tag);
    void choose_split(const QString& mode);
    void choose_sex(const QString& mode);

    // --- automatic allocation and its decision -----------------------------------------
    // The allocation changes waiting in this window's session (also the optimiser's).
    engines::reservation::plan_decision& decision() { return *decision_; }
    // cmdAuto: allocates the period's group reservations; false when the user or the house
    // may not (a message says why).
    bool cmd_auto();
    // cmdSave: asks write, throw away or keep; the answer (1, 2, 3; 0 when nothing waited).
    int cmd_save();
    // cmdundo (day view): takes the newest room move of the active bed plan back after
    // asking; false when nothing was undone.
    bool cmd_undo();
    // cmdOpt: the optimisation dialog over the period, made by the library that has it;
    // while none is set the button stays hidden. Returns when the dialog is closed.
    static std::function<void(a_calendar&)>& optimiser();
    // The allocation engine over this window's cursors (made at first use), for every run
    // whose changes wait here: it counts the other waiting reservations' beds.
    f_roomres& allocator();
    engines::common::reservation_context& allocation_context();
    // The user may allocate in this window's house (cmdAuto, cmdOpt, the house switch).
    bool may_allocate_here() const;

    desk_api::host_grid* grid(int page) const;
    desk_api::host_grid* active_grid() const;
    // The grid class a page names in its label row; empty when none.
    QString page_class(int page) const;
    // The grid of a page, made (and so filled once) when the page has not been shown yet;
    // nullptr when the page names no class a library makes. The page is not activated.
    // Grid classes of other libraries come through page_host::add_grid_class.
    desk_api::host_grid* make_grid(int page);
    nelvpageframe* frame() const override { return frame_; }
    void activate_page(int page);
    int page_total() const;
    void step_page(int step) override;

    void init() override;
    // The cash program's walk-ins are read as the plan opens, before its first fill.
    void load() override;
    // The size the text table gives the window, also to the frame that shows it.
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool take_key(const QKeyEvent& e, bool press);
    void press_by_key(nelvcmdbutton& b);
    QBoxLayout* bar_box() const;  // the line of the room-type bar's place and the pages
    QWidget* build_step_bar();
    void wire_choice_buttons();
    void build_pages();
    void page_activated(int page);
    void recompute();
    void refresh_switches();
    void fillreport(const QString& class_name);
    void decision_changed();
    void read_holder();
    bool may_switch_house(const QString& house);
    void tell_write_failure(const engines::reservation::plan_decision::result& r);

    nelvpageframe* frame_ = nullptr;
    QWidget* rtype_dock_ = nullptr;   // where the room-type bar stands, beside the pages
    nelvtextbox* i_arrival_ = nullptr;
    nelvtextbox* i_departure_ = nullptr;
    nelvspinner* i_nights_ = nullptr;
    nelvtextbox* i_guest_r_ = nullptr;
    QLabel* d_weekday1_ = nullptr;
    QLabel* d_weekday2_ = nullptr;
    QLabel* quota_a_ = nullptr;
    QComboBox* i_report_ = nullptr;
    QComboBox* i_seatplan_ = nullptr;  // the meeting-room plan's seat plan
    std::map<QString, nelvcmdbutton*> buttons_;
    nelvcmdfirm* firm_ = nullptr;
    std::map<int, desk_api::host_grid*> grids_;
    std::map<int, QString> classes_;
    xbase::date first_, last_;
    int nights_ = 0;
    QString guest_r_;
    bool showprices_ = false;
    bool showing_page_ = false;
    std::unique_ptr<engines::reservation::plan_decision> decision_;
    struct allocation_engines;
    std::unique_ptr<allocation_engines> engines_;
};

}  // namespace plan
