#include "plan/m_optimize.h"

#include <algorithm>
#include <functional>
#include <map>

#include <QFontDatabase>
#include <QPlainTextEdit>

#include "engines/guests/guest_file.h"
#include "engines/reservation/group_allocation.h"
#include "engines/reservation/reser_nights.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvspinner.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/text_window.h"
#include "framework/forms/user_steps.h"
#include "framework/globals.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using namespace engines::reservation;

using xbase::decimal;
using xbase::value;

namespace plan {

namespace {

// A code box bound to nothing: it lists its code list and writes no field; its description
// box follows every change.
class code_box : public nelvcombobox {
public:
    code_box(const QString& name, QWidget* parent, std::function<void()> changed)
        : nelvcombobox(name, parent), changed_(std::move(changed))
    {
        connect(this, &QComboBox::currentTextChanged, this, [this] {
            if (changed_)
                changed_();
        });
    }
    bool valid() override
    {
        if (changed_)
            changed_();
        return true;
    }

protected:
    void on_refresh() override {}

private:
    std::function<void()> changed_;
};

// The description of a code box's code in a code list named apart from the box.
class list_descript : public nelvdescript {
public:
    list_descript(const QString& name, QWidget* parent, QString list) : nelvdescript(name, parent), list_(std::move(list)) {}
    void show_code(const QString& code)
    {
        if (nelvform* f = form())
            set_value(xbase::value(f->nelv1.code_descript(list_, xbase::value(code))));
    }

protected:
    void on_refresh() override {}

private:
    QString list_;
};

// A read-only figure of the result block.
nelvtextbox* figure_box(const QString& name, QWidget* parent)
{
    auto* b = new nelvtextbox(name, parent);
    b->setReadOnly(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAlignment(Qt::AlignRight);
    return b;
}

// The text comparison of the guest-code bounds: only as far as the bound reaches.
int compare_to_bound(const QString& code, const QString& bound)
{
    if (bound.isEmpty())
        return 0;
    return QString::compare(code.left(int(bound.size())).leftJustified(int(bound.size()), u' '), bound, Qt::CaseSensitive);
}

// The rows of the plan's active grid that its filter lets through.
std::vector<const engines::availability::room_matrix::row*> shown_rows(const bed_plan_model& m)
{
    std::vector<const engines::availability::room_matrix::row*> rows;
    rows.reserve(size_t(m.rowCount()));
    for (int r = 0; r < m.rowCount(); ++r)
        rows.push_back(m.row_at(r));
    return rows;
}

}  // namespace

QString m_optimize::figures::score_text() const { return xbase::str(score, 9, 2); }

m_optimize::figures m_optimize::score(const std::vector<const engines::availability::room_matrix::row*>& rows, int days)
{
    figures f;
    const int d = std::clamp(days, 1, max_days);
    for (const engines::availability::room_matrix::row* row : rows) {
        long long run = 0;
        for (int i = 0; i < d; ++i) {
            const engines::availability::room_matrix::cell& c = row->days[size_t(i)];
            if (!c.day.isEmpty()) {
                if (c.bgcolor == fill_colour)
                    ++f.fill;
                else
                    ++f.occupied;
                if (run > 0)
                    ++f.runs[size_t(run)];
                run = 0;
            } else {
                ++run;
            }
        }
        if (run > 0)
            ++f.runs[size_t(run)];
    }
    long long sum = 0;
    for (long long i = 1; i <= d; ++i)
        sum += i * i * i * f.runs[size_t(i)];
    f.score = decimal(sum) / decimal(1000);
    return f;
}

m_optimize::m_optimize(const xbase::date& first, const xbase::date& departure, a_calendar& plan)
    : nelvform(QStringLiteral("m_optimize"), plan), callingform(&plan), plan_first_(first), plan_departure_(departure)
{
    modal = true;
    setAttribute(Qt::WA_DeleteOnClose, false);
    db::session& s = session();
    ctx_ = std::make_unique<engines::common::reservation_context>(s, &nelv1, QStringLiteral("m_optimize"), framework::g());
    ctx_->open_tables();
    f_hq_ = std::make_unique<f_hq>(*ctx_);
    f_roomres_ = std::make_unique<f_roomres>(*ctx_, *f_hq_);
    // The reservations rebuilt before in the run, and in earlier runs, wait in this session.
    f_roomres_->rules.pending_reservations = true;
    build();
    set_designed_size(520, 330);
    start();
    for (auto* b : {cmdstart, cmddel, cmdmore, cmdreset, cmdclose})
        b->init_texts(nelv1);
    if (nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("standard")))
        i_standard->setText(nelv1.label());
    for (nelvcombobox* b : {i_guestcode1, i_guestcode2, i_weekly, i_rule})
        b->fill();
    // Defaults of the check table for the code boxes.
    const auto defaulted = [&](nelvcombobox* box, const char* field) {
        const value v = nelv1.default_value(QString::fromLatin1(field), value(QString()));
        box->setCurrentText(v.is_text() ? xbase::rtrim(v.text()) : QString());
    };
    defaulted(i_guestcode1, "guestcode1");
    defaulted(i_guestcode2, "guestcode2");
    defaulted(i_weekly, "weekly");
    defaulted(i_rule, "rule");
    show_descriptions();

    set_window(first, departure);
    i_group->set_value(value(decimal(0)));
    estimate(callingform ? callingform->nights() : 0);
    i_est2->set_value(value(stat_est_new));
    i_guests2->set_value(value(decimal(stat_beds_new)));
    i_bfill2->set_value(value(decimal(stat_bfill_new)));
    stat_est_old = stat_est_new;
    stat_beds_old = stat_beds_new;
    stat_bfill_old = stat_bfill_new;
    cmdmore->setEnabled(false);
    cmdreset->setEnabled(false);
    cmdstart->setDefault(true);
    i_arrival->setFocus();
    const auto enter = [this] {
        if (QWidget* f = focusWidget())
            if (forms::form_control* c = forms::control_of(f))
                forms::confirm(*c);
        if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b != cmdstart) {
            b->click();
            return;
        }
        cmdstart_click();
    };
    set_dialog_keys({.escape = [this] { cmdclose_click(); }, .enter = enter, .buttons = false, .plain_enter = false});
}

m_optimize::~m_optimize()
{
    for (auto& w : runs_windows_)
        if (w)
            w->release();
}

void m_optimize::build()
{
    using forms::label;
    using forms::space;
    using forms::widget;
    i_arrival = new nelvtextbox(QStringLiteral("i_arrival"), this);
    i_arrival->value_kind = xbase::kind::date;
    i_departure = new nelvtextbox(QStringLiteral("i_departure"), this);
    i_departure->value_kind = xbase::kind::date;
    for (nelvtextbox* b : {i_arrival, i_departure}) {
        connect(b, &QLineEdit::editingFinished, this, [this, b] { force_into_period(b); });
        b->installEventFilter(this);
    }
    // the window, the way (codes with their descriptions), the group and the standard
    std::vector<std::vector<forms::page_item>> way{
        {label(QStringLiteral("stat_f")), widget(i_arrival), label(QStringLiteral("stat_t")), widget(i_departure)}};

    const auto changed = [this] { show_descriptions(); };
    i_guestcode1 = new code_box(QStringLiteral("i_guestcode1"), this, changed);
    i_guestcode2 = new code_box(QStringLiteral("i_guestcode2"), this, changed);
    i_weekly = new code_box(QStringLiteral("i_weekly"), this, changed);
    i_rule = new code_box(QStringLiteral("i_rule"), this, changed);
    d_guestcode1 = new list_descript(QStringLiteral("d_guestcode1"), this, QStringLiteral("guestcode"));
    d_guestcode2 = new list_descript(QStringLiteral("d_guestcode2"), this, QStringLiteral("guestcode"));
    d_weekly = new list_descript(QStringLiteral("d_weekly"), this, QStringLiteral("weekly"));
    d_rule = new list_descript(QStringLiteral("d_rule"), this, QStringLiteral("rule"));
    const struct {
        const char* prompt;
        nelvcombobox* box;
        nelvdescript* descript;
    } codes[] = {{"guestcode1", i_guestcode1, d_guestcode1},
                 {"guestcode2", i_guestcode2, d_guestcode2},
                 {"weekly", i_weekly, d_weekly},
                 {"rule", i_rule, d_rule}};
    for (const auto& c : codes) {
        c.box->setEditable(true);
        way.push_back({label(QString::fromLatin1(c.prompt)), widget(c.box), widget(c.descript).span(2)});
    }
    i_group = new nelvspinner(QStringLiteral("i_group"), this);
    i_group->setRange(0, 9999);
    i_group->setDecimals(0);
    way.push_back({label(QStringLiteral("group")), widget(i_group)});
    i_standard = new nelvcheckbox(QStringLiteral("i_standard"), this);
    way.push_back({space(0), widget(i_standard).span(3)});

    // The result block: before and after.
    i_est1 = figure_box(QStringLiteral("i_est1"), this);
    i_est2 = figure_box(QStringLiteral("i_est2"), this);
    i_guests1 = figure_box(QStringLiteral("i_guests1"), this);
    i_guests2 = figure_box(QStringLiteral("i_guests2"), this);
    i_bfill1 = figure_box(QStringLiteral("i_bfill1"), this);
    i_bfill2 = figure_box(QStringLiteral("i_bfill2"), this);

    cmdstart = new nelvcmdbutton(QStringLiteral("cmdstart"), this);
    cmddel = new nelvcmdbutton(QStringLiteral("cmddel"), this);
    cmdmore = new nelvcmdbutton(QStringLiteral("cmdmore"), this);
    cmdreset = new nelvcmdbutton(QStringLiteral("cmdreset"), this);
    cmdclose = new nelvcmdbutton(QStringLiteral("cmdclose"), this);
    forms::form_builder().place(
        *this, forms::stack({forms::grid(std::move(way)),
                             forms::grid({{space(0), label(QStringLiteral("est1")), label(QStringLiteral("est2"))},
                                          {label(QStringLiteral("opt_avail")), widget(i_est1), widget(i_est2)},
                                          {label(QStringLiteral("guests")), widget(i_guests1), widget(i_guests2)},
                                          {label(QStringLiteral("bfill")), widget(i_bfill1), widget(i_bfill2)}}),
                             // the buttons share the width
                             forms::row(QString(), {widget(cmdstart), widget(cmddel), widget(cmdmore), widget(cmdreset), widget(cmdclose)})}));
    connect(cmdstart, &QPushButton::clicked, this, &m_optimize::cmdstart_click);
    connect(cmddel, &QPushButton::clicked, this, &m_optimize::cmddel_click);
    connect(cmdmore, &QPushButton::clicked, this, &m_optimize::cmdmore_click);
    connect(cmdreset, &QPushButton::clicked, this, &m_optimize::cmdreset_click);
    connect(cmdclose, &QPushButton::clicked, this, &m_optimize::cmdclose_click);

    // The keyboard road: the window, the bounds, the way, the buttons.
    QWidget* order[] = {i_arrival, i_departure, i_guestcode1, i_guestcode2, i_weekly, i_rule, i_group, i_standard,
                        cmdstart,  cmddel,      cmdmore,      cmdreset,     cmdclose};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void m_optimize::show_descriptions()
{
    static_cast<list_descript*>(d_guestcode1)->show_code(i_guestcode1->currentText());
    static_cast<list_descript*>(d_guestcode2)->show_code(i_guestcode2->currentText());
    static_cast<list_descript*>(d_weekly)->show_code(i_weekly->currentText());
    static_cast<list_descript*>(d_rule)->show_code(i_rule->currentText());
}

xbase::date m_optimize::window_start() const
{
    const value v = i_arrival->value();
    return v.is_date() ? v.as_date() : xbase::date();
}

xbase::date m_optimize::window_end() const
{
    const value v = i_departure->value();
    return v.is_date() ? v.as_date() : xbase::date();
}

void m_optimize::set_window(const xbase::date& start, const xbase::date& end)
{
    i_arrival->set_value(value(start));
    i_departure->set_value(value(end));
    force_into_period(i_arrival);
    force_into_period(i_departure);
}

void m_optimize::force_into_period(nelvtextbox* box)
{
    const value v = box->value();
    xbase::date d = v.is_date() ? v.as_date() : xbase::date();
    if (d.empty() || d < plan_first_)
        d = plan_first_;
    else if (d > plan_departure_)
        d = plan_departure_;
    if (!v.is_date() || v.as_date() != d)
        box->set_value(value(d));
}

bool m_optimize::estimate(int days)
{
    const int d = std::max(days, 1);
    figures f;
    auto* g = callingform ? dynamic_cast<a_calendar06*>(callingform->active_grid()) : nullptr;
    if (g) {
        // The figures count the bed view's rows; a plan shown in another view gets its own
        // back, one in the bed view keeps the fill it was counted on.
        const QString view = g->split;
        g->split = QStringLiteral("B");
        callingform->refreshdata();
        f = score(shown_rows(g->plan_model()), d);
        g->split = view;
        if (view != u"B")
            callingform->refreshdata();
    }
    stat_est_new = f.score_text();
    stat_beds_new = f.occupied;
    stat_bfill_new = f.fill;
    free_beds_new = {};
    for (int i = 1; i <= std::min(d, max_days); ++i)
        free_beds_new[size_t(i)] = f.runs[size_t(i)];
    return g != nullptr;
}

bool m_optimize::update_statistics()
{
    const int d = callingform ? callingform->nights() : 0;
    free_beds_old = free_beds_new;
    const bool filled = estimate(d);
    i_est2->set_value(value(stat_est_new));
    i_guests2->set_value(value(decimal(stat_beds_new)));
    i_bfill2->set_value(value(decimal(stat_bfill_new)));
    i_est1->set_value(value(stat_est_old));
    i_guests1->set_value(value(decimal(stat_beds_old)));
    i_bfill1->set_value(value(decimal(stat_bfill_old)));
    return filled;
}

void m_optimize::display_progress(long long whole, long long done, const QString& caption)
{
    const long long percent = whole == 0 ? 100 : (done * 200 + whole) / (2 * whole);
    setWindowTitle(caption.trimmed() + u' ' + QString::number(percent).rightJustified(3, u' ') + u'%');
}

bool m_optimize::check_fix() { return f_roomres_->check_fix(); }

QString m_optimize::rule_text()
{
    const QString code = i_rule->currentText().trimmed();
    if (!nelv1.code(QStringLiteral("rule"), value(code)))
        return {};
    return nelv1.control().trimmed();
}

long long m_optimize::create_worktable(const xbase::date& arrival, const xbase::date& departure)
{
    const db::cursor& house = ctx_->s_firm();
    engines::reservation::reser_nights::request r;
    r.house = framework::house_key::of_row(house);
    r.first = arrival;
    r.last = departure;
    r.rule = rule_text();
    const engines::reservation::reser_nights::result res = engines::reservation::reser_nights::build(session(), r, ctx_.get());
    last_order = res.order;
    last_rule_error = res.rule_error;
    return res.count;
}

QString m_optimize::guest_code_of_head()
{
    const db::cursor& house = ctx_->s_firm();
    return engines::guests::guest_code_of(session(), framework::house_key::of_row(house, "orgc", "firmc"),
                                  ctx_->s_reser().text(QStringLiteral("guest_g")))
        .trimmed();
}

bool m_optimize::guest_code_passes(const QString& lower, const QString& upper)
{
    if (lower.trimmed().isEmpty() && upper.trimmed().isEmpty())
        return true;  // no bound: the guest's code is not read
    const QString code = guest_code_of_head();
    return compare_to_bound(code, lower.trimmed()) >= 0 && compare_to_bound(code, upper.trimmed()) <= 0;
}

void m_optimize::optimize(const xbase::date& start, const xbase::date& end, const QString& guestcode1,
                          const QString& guestcode2, long long group, bool take_apart_only, bool default_templates)
{
    const QString caption = windowTitle();
    db::session& s = session();
    // The engines' configuration lookups (each path's board codes as it is taken apart and
    // built again, the room cursor's descriptions) check the configuration's file once for
    // the run, not at every lookup of every path.
    const nelv::call lookups(nelv1);
    // Every path rebuilt lies within the window: the stored bookings of the window are read
    // once for the run, only the buffers change between two rebuilds.
    const f_roomres::stored_period_scope period(*f_roomres_, start, end);
    // Nobody looks at the room cursor during the piece: the rebuilds place on the engine's
    // picture of the rooms, and the cursor is written once, as the piece's last step left it.
    const f_roomres::picture_scope picture(*f_roomres_);
    if (callingform)
        callingform->position_house_row();
    long long n = 0;
    {
        const db::read_transaction reading(s);  // the window's day rows and heads read as one
        n = create_worktable(start, end);
    }
    db::cursor& candidates = s.at(engines::reservation::reser_nights::alias);
    db::cursor& heads = ctx_->s_reser();
    db::cursor& paths = ctx_->s_reser_p();
    const QString org = ctx_->s_firm().text(QStringLiteral("org")), firm = ctx_->s_firm().text(QStringLiteral("firm"));

    // The revert buffer: the kept values of every path taken apart, by head and position.
    std::map<std::pair<long long, long long>, f_roomres::auto_kept> buffer;
    std::vector<long long> changed;
    // Heads whose changes already wait keep their locks.
    const std::vector<long long> pending = callingform ? callingform->decision().heads() : std::vector<long long>();
    long long done = 0;

    const auto each_eligible_path = [&](long long head, const std::function<void(long long position)>& fn) {
        group_allocation::each_eligible_path(heads, paths, *f_roomres_, head, start, end, fn);
    };

    for (int pass = 1; pass <= 2; ++pass) {
        candidates.go_top();
        while (!candidates.eof()) {
            const QString ident = candidates.text(QStringLiteral("ident"));
            candidates.skip();
            display_progress(3 * n, ++done, caption);
            // The plan keeps its heads in key order; the head found stays current.
            heads.set_order(QStringLiteral("lkey"));
            if (!heads.seek_fields({org, firm, ident}, db::seek_mode::exact))
                continue;
            const long long head = heads.recno();
            const bool above = heads.number(QStringLiteral("number")) > decimal(group);
            if (above != (pass == 1))
                continue;
            // A head's reads (its guest, paths, bookings, day rows, the rooms) take the files'
            // locks once, not at every statement; one head's work is short, so another desk's
            // commit waits no longer than that.
            const db::read_transaction reading(s);
            if (!guest_code_passes(guestcode1, guestcode2))
                continue;
            if (!heads.lock(head))
                continue;
            bool took = false;
            each_eligible_path(head, [&](long long position) {
                buffer[{head, position}] = f_roomres_->auto_keep();
                last_calls.push_back({engine_call::take_apart, head, paths.recno(), !take_apart_only});
                f_roomres_->cmd_del(!take_apart_only);
                took = true;
            });
            if (took) {
                last_calls.push_back({engine_call::status, head, 0, false});
                f_roomres_->roomstatus();
                changed.push_back(head);
            } else if (std::find(pending.begin(), pending.end(), head) == pending.end()) {
                heads.unlock(head);
            }
        }
    }

    if (!changed.empty() && !take_apart_only) {
        done = 3 * n - (long long)changed.size();
        for (long long head : changed) {
            const db::read_transaction reading(s);  // as in the take-apart
            heads.go_record(head);
            display_progress(3 * n, ++done, caption);
            bool failed = false;
            each_eligible_path(head, [&](long long position) {
                const auto it = buffer.find({head, position});
                if (it == buffer.end())
                    return;
                last_calls.push_back({engine_call::rebuild, head, paths.recno(), default_templates});
                if (!f_roomres_->auto_rebuild(it->second, default_templates))
                    failed = true;
            });
            last_calls.push_back({engine_call::status, head, 0, false});
            f_roomres_->roomstatus();
            if (failed)
                failed_heads.push_back(head);
        }
    } else {
        display_progress(3 * n, ++done, caption);
    }

    if (!changed.empty()) {
        // The plan's decision holds them: its list, its exit and its automatic allocation.
        if (callingform)
            callingform->decision().hold(changed, plan_decision::origin::optimiser);
        cmdmore->setEnabled(true);
        cmdreset->setEnabled(true);
    }
    setWindowTitle(caption);
}

std::vector<std::pair<xbase::date, xbase::date>> m_optimize::pieces(int mode, const xbase::date& start, const xbase::date& end)
{
    std::vector<std::pair<xbase::date, xbase::date>> out;
    if (mode < 1 || mode > 3)
        return out;
    if (mode == 1) {
        out.emplace_back(start, end);
        return out;
    }
    // Days to the piece's end by weekday, Monday first: pieces end on Sundays (mode 2) or
    // on Fridays and Sundays (mode 3).
    static const int k2[] = {6, 5, 4, 3, 2, 1, 0}, k3[] = {4, 3, 2, 1, 0, 1, 0};
    xbase::date first = start;
    for (;;) {
        const int monday_based = first.dow() == 1 ? 6 : first.dow() - 2;  // dow: 1 = Sunday
        const xbase::date piece_end = first.add_days(mode == 2 ? k2[monday_based] : k3[monday_based]);
        if (!(piece_end < end)) {
            out.emplace_back(first, end);
            return out;
        }
        out.emplace_back(first, piece_end);
        first = piece_end.add_days(1);
    }
}

void m_optimize::calloptimize(int mode, const xbase::date& start, const xbase::date& end, const QString& guestcode1,
                              const QString& guestcode2, long long group, bool take_apart_only, bool default_templates)
{
    const auto list = pieces(mode, start, end);
    if (list.empty())
        return;
    failed_heads.clear();
    last_calls.clear();
    for (const auto& [first, last] : list)
        optimize(first, last, guestcode1, guestcode2, group, take_apart_only, default_templates);
    // The plan is filled once the pieces are done: between two of them nothing is painted
    // (the run holds the event loop) and no piece reads the plan's rows. The statistics'
    // fills show the run, the bed view's and the plan's own view after it; where the plan
    // shows no bed view it is refilled here.
    if (!update_statistics() && callingform)
        callingform->refreshdata();
}

bool m_optimize::may_run() const
{
    // The rights as the plan checks them for its own allocation: the house the user may
    // work on (g_limitfirm, g_r_firm), and the optimisation right.
    return framework::g().user.g_aoptim && callingform && callingform->may_allocate_here();
}

void m_optimize::run(bool take_apart_only)
{
    if (!may_run())
        return;
    const int mode = int(i_weekly->currentText().trimmed().toInt());
    // The after column becomes the before values.
    stat_est_old = i_est2->value().is_text() ? i_est2->value().text() : stat_est_new;
    stat_beds_old = stat_beds_new;
    stat_bfill_old = stat_bfill_new;
    const long long group = i_group->value().is_numeric() ? i_group->value().number().to_int() : 0;
    calloptimize(mode, window_start(), window_end(), i_guestcode1->currentText(), i_guestcode2->currentText(), group,
                 take_apart_only, !take_apart_only && i_standard->isChecked());
}

void m_optimize::cmdstart_click()
{
    setUpdatesEnabled(false);
    run(false);
    setUpdatesEnabled(true);
}

void m_optimize::cmddel_click() { run(true); }

void m_optimize::cmdmore_click()
{
    const int d = std::clamp(callingform ? callingform->nights() : 0, 0, max_days);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int side = 0; side < 2; ++side) {
        const QString prompt = side == 0 ? QStringLiteral("est1") : QStringLiteral("est2");
        const QString title = nelv1.readlabel(QStringLiteral("LA"), prompt) ? nelv1.label().trimmed() : QStringLiteral("*** ") + prompt;
        const QString figure = (side == 0 ? stat_est_old : stat_est_new).trimmed();
        const auto& runs = side == 0 ? free_beds_old : free_beds_new;
        QStringList lines{title + figure};
        for (int i = 1; i <= d; ++i)
            lines << QString::number(i) + QStringLiteral(" free beds in a row: ") + QString::number(runs[size_t(i)]);
        if (!runs_windows_[size_t(side)]) {
            auto* w = new text_window(QStringLiteral("m_optruns"), this);
            w->setWindowFlag(Qt::Window, true);
            w->start();
            runs_windows_[size_t(side)] = w;
        }
        text_window* w = runs_windows_[size_t(side)];
        w->errorm->setFont(fixed);
        w->set_text(lines.join(u'\n'));
        w->setWindowTitle(title);
        const QFontMetrics m(fixed);
        w->resize(m.horizontalAdvance(QString(40, u'x')) + 40, m.lineSpacing() * (d + 10) + 60);
        // Side by side below the dialog, so that the figures stay in sight.
        w->move(frameGeometry().bottomLeft() + QPoint(side * (w->frameGeometry().width() + 8), 8));
        w->show();
        w->raise();
    }
}

void m_optimize::cmdreset_click()
{
    // Heads, paths, room bookings, day rows and board rows back as stored, the locks released.
    if (callingform)
        callingform->decision().revert();
    cmdmore->setEnabled(false);
    cmdreset->setEnabled(false);
    // The figures of the stored state, estimated afresh: after several runs the values
    // before the last run are not those of the stored state. Their fills show the plan
    // as stored; a plan without a bed view is refilled here.
    if (!estimate(callingform ? callingform->nights() : 0) && callingform)
        callingform->refreshdata();
    i_est2->set_value(value(stat_est_new));
    i_guests2->set_value(value(decimal(stat_beds_new)));
    i_bfill2->set_value(value(decimal(stat_bfill_new)));
    for (nelvtextbox* b : {i_est1, i_guests1, i_bfill1})
        b->set_value(value(QString()));
    stat_est_old = stat_est_new;
    stat_beds_old = stat_beds_new;
    stat_bfill_old = stat_bfill_new;
}

void m_optimize::cmdclose_click() { close(); }

bool m_optimize::eventFilter(QObject* watched, QEvent* e)
{
    // The window boxes take the plan's period also when they are entered.
    if (e->type() == QEvent::FocusIn && (watched == i_arrival || watched == i_departure))
        force_into_period(static_cast<nelvtextbox*>(watched));
    return nelvform::eventFilter(watched, e);
}

void m_optimize::closeEvent(QCloseEvent* e)
{
    // The pieces of every run refill one candidate cursor: made at the first, it goes with
    // the dialog, so that a run makes no table (a change of the schema has every statement
    // of the plan's session prepared again).
    engines::reservation::reser_nights::drop(session());
    nelvform::closeEvent(e);
}

void m_optimize::showEvent(QShowEvent* e)
{
    nelvform::showEvent(e);
    // Over the plan that opened it.
    if (callingform && callingform->isVisible() && !placed_) {
        placed_ = true;
        const QRect plan = callingform->window()->frameGeometry();
        move(plan.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
}

}  // namespace plan
