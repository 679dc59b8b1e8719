// m_optimize: the room allocation optimiser of the room plan. It takes apart the room and
// bed allocations of the group reservations in a window of the plan's period and has the
// room allocation engine build them again in the order of a rule (the longest stays, the
// most guest-nights, or an expression the house configures), heads above a group threshold
// first. A score read from the plan's bed view rates the result by its runs of free
// bed-nights on one bed: a run of n nights weighs n³/1000, so one long run outweighs many
// short ones.
//
// It is modal over the plan and works in the plan's data session: heads, paths, room
// bookings, day rows and board rows it changes stay pending there, and the changed heads
// locked, held by the plan's decision until the plan's save writes or reverts them
// together; its Reset reverts them.
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <QPointer>

#include "engines/availability/room_matrix.h"
#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_roomres.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

class QPlainTextEdit;


namespace plan {

class a_calendar;

class m_optimize : public nelvform {
    Q_OBJECT
public:
    static constexpr int max_days = 31;
    static constexpr long long fill_colour = 12632256;  // the plan's fill-up bed

    // The figures of one estimate: runs[i] = free runs of exactly i nights (1..31).
    struct figures {
        xbase::decimal score;        // sum of i³ × runs[i], / 1000, exact
        long long occupied = 0, fill = 0;
        std::array<long long, max_days + 1> runs{};
        QString score_text() const;  // 9 characters, 2 decimals, right-aligned
    };
    // The score over the first `days` days (0 counts as 1) of the bed-view rows given.
    static figures score(const std::vector<const engines::availability::room_matrix::row*>& rows, int days);
    // The pieces of the window start..end by the mode (1 whole, 2 calendar weeks, 3 Monday
    // to Friday and the weekend), each first..last; none for another mode.
    static std::vector<std::pair<xbase::date, xbase::date>> pieces(int mode, const xbase::date& start, const xbase::date& end);

    // `first` and `departure`: the plan's first day and the day after its last day shown.
    m_optimize(const xbase::date& first, const xbase::date& departure, a_calendar& plan);
    ~m_optimize() override;

    // --- operations -----------------------------------------------------------------
    // The figures of the plan's bed view; true where the plan was filled for them (its
    // active grid a bed plan), which leaves it showing the present rows in its own view.
    bool estimate(int days);
    void calloptimize(int mode, const xbase::date& start, const xbase::date& end, const QString& guestcode1,
                      const QString& guestcode2, long long group, bool take_apart_only, bool default_templates);
    void optimize(const xbase::date& start, const xbase::date& end, const QString& guestcode1, const QString& guestcode2,
                  long long group, bool take_apart_only, bool default_templates);
    long long create_worktable(const xbase::date& arrival, const xbase::date& departure);
    bool update_statistics();  // as estimate
    void display_progress(long long whole, long long done, const QString& caption);
    bool check_fix();

    // --- buttons --------------------------------------------------------------------
    void cmdstart_click();
    void cmddel_click();
    void cmdmore_click();
    void cmdreset_click();
    void cmdclose_click();

    // --- state ----------------------------------------------------------------------
    QPointer<a_calendar> callingform;
    QString stat_est_new, stat_est_old;
    long long stat_beds_new = 0, stat_beds_old = 0, stat_bfill_new = 0, stat_bfill_old = 0;
    std::array<long long, max_days + 1> free_beds_new{}, free_beds_old{};
    // The order the last candidate list took ("nights", "total", "rule") and the rule's
    // failure when it fell back.
    QString last_order, last_rule_error;
    // Heads whose rebuild of a path failed in the last run (their record numbers).
    std::vector<long long> failed_heads;
    // The engine's calls of the last run, in their order: a path taken apart (`flag`: its
    // numbers too) or rebuilt (`flag`: from the default templates), by the record numbers of
    // its head and path, and a head's room status (path 0). Replayed, they are the run's
    // work without its search for candidates.
    struct engine_call {
        enum kind { take_apart, rebuild, status } what = status;
        long long head = 0, path = 0;
        bool flag = false;
    };
    std::vector<engine_call> last_calls;

    f_roomres& engine() { return *f_roomres_; }
    // The window boxes forced into the plan's period.
    xbase::date window_start() const;
    xbase::date window_end() const;
    void set_window(const xbase::date& start, const xbase::date& end);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void force_into_period(nelvtextbox* box);
    void show_descriptions();
    bool may_run() const;
    void run(bool take_apart_only);
    QString rule_text();
    bool guest_code_passes(const QString& lower, const QString& upper);
    QString guest_code_of_head();

    std::unique_ptr<engines::common::reservation_context> ctx_;
    std::unique_ptr<f_hq> f_hq_;
    std::unique_ptr<f_roomres> f_roomres_;
    xbase::date plan_first_, plan_departure_;

    nelvtextbox* i_arrival = nullptr;
    nelvtextbox* i_departure = nullptr;
    nelvcombobox* i_guestcode1 = nullptr;
    nelvcombobox* i_guestcode2 = nullptr;
    nelvcombobox* i_weekly = nullptr;
    nelvcombobox* i_rule = nullptr;
    nelvdescript* d_guestcode1 = nullptr;
    nelvdescript* d_guestcode2 = nullptr;
    nelvdescript* d_weekly = nullptr;
    nelvdescript* d_rule = nullptr;
    nelvspinner* i_group = nullptr;
    nelvcheckbox* i_standard = nullptr;
    nelvcmdbutton* cmdstart = nullptr;
    nelvcmdbutton* cmddel = nullptr;
    nelvcmdbutton* cmdmore = nullptr;
    nelvcmdbutton* cmdreset = nullptr;
    nelvcmdbutton* cmdclose = nullptr;
    nelvtextbox* i_est1 = nullptr;
    nelvtextbox* i_est2 = nullptr;
    nelvtextbox* i_guests1 = nullptr;
    nelvtextbox* i_guests2 = nullptr;
    nelvtextbox* i_bfill1 = nullptr;
    nelvtextbox* i_bfill2 = nullptr;
    std::array<QPointer<text_window>, 2> runs_windows_;
    bool placed_ = false;
};

}  // namespace plan
