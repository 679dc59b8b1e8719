#include "plan/a_calendar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>

#include "desk_api/popup_values.h"
#include "desk_api/reser_changes.h"
#include "desk_api/reser_operations.h"
#include "desk_api/reser_pool.h"
#include "desk_api/walk_ins.h"
#include "engines/common/house_row.h"
#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_roomres.h"
#include "engines/reservation/group_allocation.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_page.h"
#include "framework/forms/label_row.h"
#include "framework/forms/m_warning.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvspinner.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/output_menu.h"
#include "framework/forms/user_steps.h"
#include "framework/globals.h"
#include "framework/house_access.h"
#include "framework/house_key.h"
#include "plan/a_calendar06.h"
#include "plan/a_calendar16.h"
#include "plan/gantt_view.h"
#include "plan/m_rtype.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using namespace engines::reservation;

namespace plan {

namespace {

// Calendar months keep the day of the month; a shorter month gives its last day.
xbase::date add_months(const xbase::date& d, int months)
{
    const QDate q = QDate(d.year(), d.month(), 1).addMonths(months);
    return xbase::date::from_ymd(q.year(), q.month(), std::min(d.day(), q.daysInMonth()));
}

}  // namespace

// The engines of the automatic allocation over the window's own cursors, made at its first run.
struct a_calendar::allocation_engines {
    engines::common::reservation_context ctx;
    f_hq hq;
    f_roomres rr;
    allocation_engines(db::session& s, nelv* n) : ctx(opened(s, n)), hq(ctx), rr(ctx, hq)
    {
        // Many reservations wait in this session at once; each allocation counts the others.
        rr.rules.pending_reservations = true;
    }

    static engines::common::reservation_context opened(db::session& s, nelv* n)
    {
        engines::common::reservation_context c(s, n, QStringLiteral("a_calendar"), framework::g());
        c.open_tables();
        return c;
    }
};

a_calendar::~a_calendar()
{
    // The grids ask the window for its texts, session and period until they go (a list's
    // header asks for its captions while it is taken down): they go while the window is
    // whole, not with the window's children after its own parts have gone.
    for (auto& [page, g] : grids_)
        delete dynamic_cast<QWidget*>(g);
    grids_.clear();
    delete rtypebar.data();
}

std::function<void(a_calendar&)>& a_calendar::optimiser()
{
    static std::function<void(a_calendar&)> f;
    return f;
}

a_calendar::a_calendar(const QString& name) : page_host(name)
{
    // A reservation saved elsewhere in the desk shows at once on a shown plan of its house,
    // by the plan's own refresh, which keeps its rows' place.
    connect(&desk_api::reser_changes::instance(), &desk_api::reser_changes::saved, this,
            [this](const QString& org, const QString& firm, const QString&) {
                if (isVisible() && initialize() && framework::house_key(org, firm) == form_house())
                    refreshdata();
            });
    open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_room"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_reser"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_reser_p"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_reser_hq"), {}, QStringLiteral("lkey"));
    set_designed_size(1000, 640);
    centred = true;

    using forms::widget;
    // the bar of steps and outputs above the period row, the pages below
    QWidget* bar = build_step_bar();

    std::vector<forms::page_item> period;
    i_arrival_ = new nelvtextbox(QStringLiteral("i_arrival"), this);
    i_arrival_->value_kind = xbase::kind::date;
    d_weekday1_ = new QLabel(this);
    d_weekday1_->setObjectName(QStringLiteral("d_weekday1"));
    i_departure_ = new nelvtextbox(QStringLiteral("i_departure"), this);
    i_departure_->value_kind = xbase::kind::date;
    d_weekday2_ = new QLabel(this);
    d_weekday2_->setObjectName(QStringLiteral("d_weekday2"));
    i_nights_ = new nelvspinner(QStringLiteral("i_nights"), this);
    i_nights_->setRange(0, 999);
    i_nights_->setDecimals(0);
    i_guest_r_ = new nelvtextbox(QStringLiteral("i_guest_r"), this);
    quota_a_ = new QLabel(this);
    QLabel* quota_a = quota_a_;
    quota_a->setObjectName(QStringLiteral("quota_a"));
    quota_a->setVisible(name == u"a_dayview");
    if (nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("quota_a")))
        quota_a->setText(nelv1.label());
    period = {widget(i_arrival_),   widget(d_weekday1_), widget(new QLabel(QStringLiteral("-"), this)),
              widget(i_departure_), widget(d_weekday2_), widget(new QLabel(QStringLiteral(" ="), this)),
              widget(i_nights_),    forms::space(20),    widget(quota_a),
              widget(i_guest_r_)};
    for (const char* n : {"cmdorder", "cmdtype", "cmdsex"}) {
        auto* b = new nelvcmdbutton(QString::fromLatin1(n), this);
        buttons_[QString::fromLatin1(n)] = b;
        b->hide();
        period.push_back(widget(b));
    }
    // The seat plan whose seats the meeting-room plan shows (code list "seatplan"); a choice
    // refills that page.
    i_seatplan_ = new QComboBox(this);
    i_seatplan_->setObjectName(QStringLiteral("i_seatplan"));
    i_seatplan_->addItem(QString(), QString());
    i_seatplan_->hide();
    connect(i_seatplan_, &QComboBox::activated, this, [this] {
        if (desk_api::host_grid* g = active_grid(); g && g->class_name() == u"a_calendar07") {
            g->cfrom = true;
            g->crefresh = true;
            g->fillgrid();
        }
    });
    period.push_back(widget(i_seatplan_));
    // The automatic allocation, the optimiser and their deferred save; the undo of moves on
    // the day view. Page activations show them where they apply.
    QStringList held{QStringLiteral("cmdSave"), QStringLiteral("cmdAuto"), QStringLiteral("cmdOpt")};
    if (name == u"a_dayview")
        held << QStringLiteral("cmdundo");
    for (const QString& n : held) {
        auto* b = new nelvcmdbutton(n, this);
        buttons_[n] = b;
        b->hide();
        b->setEnabled(false);
        period.push_back(widget(b));
    }
    period.push_back(forms::stretch());
    // The house button at the end of the period row, where its house name has room.
    firm_ = new nelvcmdfirm(*this, this);
    firm_->setEnabled(!framework::g().user.g_r_firm);
    firm_->may_switch = [this](const QString& house) { return may_switch_house(house); };
    // Room for the house code and about twenty characters of its name where the row has it
    // (the button takes the row's spare room before the gap does); in a narrower window it
    // gives way with the row, its name elided and its code kept, rather than being pushed
    // over the window's edge, as a fixed minimum width would be.
    firm_->setMaximumWidth(firm_->fontMetrics().horizontalAdvance(QStringLiteral("000/000 ") + QString(20, u'n')) + 24);
    period.push_back(widget(firm_).stretch(100));
    if (nelvcmdbutton* u = buttons_.count(QStringLiteral("cmdundo")) ? buttons_[QStringLiteral("cmdundo")] : nullptr) {
        u->show();
        u->setFocusPolicy(Qt::NoFocus);
    }
    decision_ = std::make_unique<plan_decision>(session());
    connect(decision_.get(), &plan_decision::changed, this, &a_calendar::decision_changed);
    connect(buttons_[QStringLiteral("cmdAuto")], &QPushButton::clicked, this, [this] { cmd_auto(); });
    connect(buttons_[QStringLiteral("cmdSave")], &QPushButton::clicked, this, [this] { cmd_save(); });
    if (buttons_.count(QStringLiteral("cmdundo")))
        connect(buttons_[QStringLiteral("cmdundo")], &QPushButton::clicked, this, [this] { cmd_undo(); });
    connect(buttons_[QStringLiteral("cmdOpt")], &QPushButton::clicked, this, [this] {
        if (!optimiser() || decision_->made_by() == plan_decision::origin::automatic)
            return;
        if (!may_allocate_here() || !framework::g().user.g_aoptim) {
            forms::messages::tell(nelv1, QStringLiteral("msgauto3"), forms::notice_icon::warning, this);
            return;
        }
        position_house_row();
        optimiser()(*this);
        refreshdata();
    });
    // While changes wait the window stays; when it goes anyway (its frame hidden by the
    // closing of every window at sign-off or shut-down), the user decides: write or throw away.
    on_close([this] {
        if (!decision_->waiting())
            return true;
        const QWidget* frame = parentWidget() ? parentWidget() : this;
        if (frame->isVisible() && isVisible()) {
            forms::messages::bell(true);
            return false;
        }
        if (forms::messages::ask(nelv1, QStringLiteral("msgauto5"), this)) {
            const plan_decision::result r = decision_->write();
            if (r.ok)
                return true;
            tell_write_failure(r);
        }
        decision_->revert();
        return true;
    }, {});
    wire_choice_buttons();
    connect(i_arrival_, &QLineEdit::editingFinished, this, [this] {
        const xbase::value v = i_arrival_->value();
        const xbase::date d = v.is_date() ? v.as_date() : xbase::date();
        if (d != first_ || d.empty())
            set_first_day(d);
    });
    connect(i_departure_, &QLineEdit::editingFinished, this, [this] {
        const xbase::value v = i_departure_->value();
        const xbase::date d = v.is_date() ? v.as_date() : xbase::date();
        if (d != last_)
            set_last_day(d);
    });
    // Typed nights count once the box is left; each arrow step counts at once.
    i_nights_->setKeyboardTracking(false);
    connect(i_nights_, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double v) {
        if (int(v) != nights_)
            set_nights(int(v));
    });
    connect(i_guest_r_, &QLineEdit::editingFinished, this, [this] { set_guest_r(i_guest_r_->text()); });

    frame_ = new nelvpageframe(this);
    // The room-type bar's place, at the pages' left edge (a row above them in a narrow
    // window, `dock_bar`): empty and out of sight until a plan page makes the bar.
    rtype_dock_ = new QWidget(this);
    rtype_dock_->setObjectName(QStringLiteral("rtype_dock"));
    forms::form_builder().place(*rtype_dock_, forms::stack({}).margins(0, 0, 0, 0));
    rtype_dock_->hide();
    forms::form_builder().place(
        *this, forms::stack({widget(bar), forms::row(QString(), std::move(period)),
                             forms::row(QString(), {widget(rtype_dock_).align(Qt::AlignLeft | Qt::AlignTop), widget(frame_).stretch(1)})
                                 .stretch(1)}));
    connect(frame_, &QTabWidget::currentChanged, this, [this](int index) {
        if (!showing_page_)
            page_activated(index + 1);
    });
    set_dialog_keys({.buttons = false});
}

// The bar of steps and outputs: the period's steps, the refresh, the report choice, prices
// and quota, a new reservation, the outputs and the exit.
QWidget* a_calendar::build_step_bar()
{
    using forms::widget;
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("a_calendar_nelvbtns1"));
    std::vector<forms::page_item> bl;
    const auto button = [&](const char* n, QWidget* parent, std::vector<forms::page_item>& into) {
        auto* b = new nelvcmdbutton(QString::fromLatin1(n), parent);
        buttons_[QString::fromLatin1(n)] = b;
        into.push_back(widget(b));
        return b;
    };
    for (const char* n : {"cmd_yp", "cmd_mp", "cmd_wp", "cmd_dp", "cmd_dn", "cmd_wn", "cmd_mn", "cmd_yn"}) {
        auto* b = button(n, bar, bl);
        connect(b, &QPushButton::clicked, this, [this, n] { step(QString::fromLatin1(n)); });
    }
    for (const plan_key& k : keys())
        if (k.button)
            buttons_[QString::fromLatin1(k.button)]->keys1 = {QKeySequence(k.key)};
    connect(button("cmdrf", bar, bl), &QPushButton::clicked, this, &a_calendar::refreshdata);
    i_report_ = new QComboBox(bar);
    i_report_->setObjectName(QStringLiteral("i_report"));
    bl.push_back(widget(i_report_));
    connect(button("cmdPrice", bar, bl), &QPushButton::clicked, this, &a_calendar::toggle_prices);
    connect(button("cmdquota", bar, bl), &QPushButton::clicked, this, &a_calendar::toggle_quotaedit);
    // The new reservation for the period shown, in a reservation form of the pool; off for
    // users who may not add.
    nelvcmdbutton* rs = button("cmdrs", bar, bl);
    rs->setEnabled(!framework::g().user.g_r01);
    connect(rs, &QPushButton::clicked, this, [this] { new_reservation(); });
    // The page's output: the standing output choice, the output menu on a right click, the
    // preview.
    nelvcmdbutton* print = button("cmdpr", bar, bl);
    connect(print, &QPushButton::clicked, this, [this] {
        if (desk_api::host_grid* g = active_grid())
            g->report(output_menu::click_mode());
    });
    print->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(print, &QWidget::customContextMenuRequested, this, [this, print](const QPoint& at) {
        const QString mode = output_menu::mode_of(output_menu::popup004_export(nelv1, print->mapToGlobal(at)));
        if (desk_api::host_grid* g = active_grid(); g && !mode.isEmpty())
            g->report(mode);
    });
    connect(button("cmdpv", bar, bl), &QPushButton::clicked, this, [this] {
        if (desk_api::host_grid* g = active_grid())
            g->report(QStringLiteral("V"));
    });
    bl.push_back(forms::stretch());
    connect(button("cmdExit2", bar, bl), &QPushButton::clicked, this, &QWidget::close);
    forms::form_builder().place(*bar, forms::row(QString(), std::move(bl)).margins(0, 0, 0, 0));
    return bar;
}

// The order, split and sex buttons of the period row: each its menu of choices.
void a_calendar::wire_choice_buttons()
{
    connect(buttons_[QStringLiteral("cmdorder")], &QPushButton::clicked, this, [this] {
        auto* g = dynamic_cast<a_calendar06*>(active_grid());
        if (desk_api::host_grid* list = active_grid(); !g && list && !list->list_menu_kind().isEmpty()) {
            const QString c = desk_api::popup_values::popup018(nelv1, list->order, list->list_menu_kind(), QCursor::pos());
            if (!c.isEmpty())
                list->choose_list_order(c);
            return;
        }
        auto* gantt = dynamic_cast<a_calendar16*>(active_grid());
        if (!g && !gantt)
            return;
        const QString now = g ? g->order : gantt->order;
        const QString c = desk_api::popup_values::popup007a(nelv1, now.trimmed(), QCursor::pos());
        if (!c.isEmpty())
            choose_order(c);
    });
    connect(buttons_[QStringLiteral("cmdtype")], &QPushButton::clicked, this, [this] {
        auto* g = dynamic_cast<a_calendar06*>(active_grid());
        if (desk_api::host_grid* list = active_grid(); !g && list && !list->list_menu_kind().isEmpty()) {
            const QString c = desk_api::popup_values::popup019(nelv1, list->list_filter(), list->list_menu_kind(), QCursor::pos());
            if (!c.isEmpty())
                list->choose_list_filter(c);
            return;
        }
        auto* gantt = dynamic_cast<a_calendar16*>(active_grid());
        if (!g && !gantt)
            return;
        const QString now = g ? g->split : gantt->split;
        const QString c = desk_api::popup_values::popup008(nelv1, now.trimmed(), QCursor::pos());
        if (!c.isEmpty())
            choose_split(c);
    });
    connect(buttons_[QStringLiteral("cmdsex")], &QPushButton::clicked, this, [this] {
        const QString c = desk_api::popup_values::popup009(nelv1, sex.trimmed(), QCursor::pos());
        if (!c.isEmpty())
            choose_sex(c);
    });
}

void a_calendar::load()
{
    nelvform::load();
    desk_api::import_walk_ins();
}

void a_calendar::init()
{
    if (initialize()) {
        // A house switch: the period and the pages stay; the holder, the texts and every
        // grid follow the new house.
        nelvform::init();
        read_holder();
        for (auto& [p, g] : grids_)
            g->cfrom = g->cto = g->cyear = true;
        refreshdata();
        return;
    }
    build_pages();
    showing_page_ = true;
    nelvform::init();
    showing_page_ = false;
    for (int p = 1; p <= page_total(); ++p)
        classes_[p] = p <= frame_->comments.size() ? frame_->comments[p - 1] : QString();
    // Period defaults of the window's rules, else today and the nights' default.
    const xbase::value a = nelv1.default_value(QStringLiteral("i_arrival"), xbase::date());
    first_ = a.is_date() ? a.as_date() : a.is_datetime() ? a.as_datetime().to_date() : xbase::date();
    year = first_.year();
    const xbase::value n = nelv1.default_value(QStringLiteral("i_nights"), xbase::value(0));
    nights_ = std::min(n.is_numeric() ? int(n.number().to_int()) : 0, 31);
    recompute();
    read_holder();
    for (auto& [name, b] : buttons_)
        b->init_texts(nelv1);
    firm_->init_texts(nelv1);
    if (page_total() > 0)
        page_activated(1);
}

void a_calendar::read_holder()
{
    // The house's internet-allotment holder; a house missing from the table gives none.
    guest_r_.clear();
    guest_r_ = engines::common::house_row::text(session(), framework::house_key(corg, cfirm), "quota_no");
    i_guest_r_->setText(guest_r_);
}

bool a_calendar::may_switch_house(const QString& house)
{
    // Switching would drop the waiting changes with the tables and their locks.
    if (decision_->waiting()) {
        forms::messages::tell(nelv1, QStringLiteral("msgauto6"), forms::notice_icon::warning, this);
        return false;
    }
    const auto& u = framework::g().user;
    const QString own = framework::house_key(u.g_userorg, u.g_userfirm).key();
    if (u.g_r_firm && !xbase::alltrim(own).isEmpty() && house != own) {
        forms::messages::tell(nelv1, QStringLiteral("msgauto7"), forms::notice_icon::warning, this);
        return false;
    }
    return true;
}

void a_calendar::build_pages()
{
    // The designed pages; the page frame takes their captions and grid classes from the
    // text table when the form starts, and keeps as many as the form's row asks for.
    const int designed = objectName() == u"a_dayview" ? 12 : 11;
    showing_page_ = true;
    for (int p = 1; p <= designed; ++p) {
        auto* page = new QWidget;
        // the page is its grid, made when the page is first shown
        forms::form_builder().place(*page, forms::stack({}).margins(0, 0, 0, 0));
        frame_->add_page(page);
    }
    showing_page_ = false;
}

QSize a_calendar::sizeHint() const
{
    const QSize hint = nelvform::sizeHint();
    return initialize() ? hint.expandedTo(size()) : hint;
}

int a_calendar::page_total() const { return frame_->count(); }

desk_api::host_grid* a_calendar::grid(int page) const
{
    const auto it = grids_.find(page);
    return it == grids_.end() ? nullptr : it->second;
}

desk_api::host_grid* a_calendar::active_grid() const { return grid(frame_->currentIndex() + 1); }

void a_calendar::activate_page(int page)
{
    if (page < 1 || page > page_total())
        return;
    if (frame_->currentIndex() == page - 1) {
        page_activated(page);
        return;
    }
    frame_->setCurrentIndex(page - 1);
}

QString a_calendar::page_class(int page) const
{
    const auto it = classes_.find(page);
    return it == classes_.end() ? QString() : it->second;
}

desk_api::host_grid* a_calendar::make_grid(int page)
{
    if (desk_api::host_grid* g = grid(page))
        return g;
    const QString cls = page_class(page);
    if (cls.isEmpty() || page < 1 || page > frame_->count())
        return nullptr;
    QWidget* w = frame_->QTabWidget::widget(page - 1);
    if (!w->layout())
        forms::form_builder().place(*w, forms::stack({}));
    // The bed plan is the one grid class of this library; other classes come with
    // the libraries that make them (page_host::add_grid_class), by the class the page names; the
    // maker makes the grid on the page widget, the host places it.
    if (cls == u"a_calendar06") {
        auto* g = new a_calendar06(*this, w);
        forms::form_builder().place(*w->layout(), *w, forms::stack({forms::fill(g)}));
        grids_[page] = g;
        g->show();
        return g;
    }
    if (cls == u"a_calendar16") {
        auto* g = new a_calendar16(*this, w);
        forms::form_builder().place(*w->layout(), *w, forms::stack({forms::fill(g)}));
        grids_[page] = g;
        g->show();
        return g;
    }
    for (const auto& [name, make] : page_host::grid_classes()) {
        if (cls.startsWith(name)) {
            // the host places the grid on its page, as it places the bed plan
            desk_api::host_grid* g = make(*this, w);
            if (auto* made = dynamic_cast<QWidget*>(g)) {
                forms::form_builder().place(*w->layout(), *w, forms::stack({forms::fill(made)}));
                grids_[page] = g;
                made->show();
            }
            return g;
        }
    }
    return nullptr;
}

void a_calendar::page_activated(int page)
{
    QWidget* w = frame_->QTabWidget::widget(page - 1);
    if (!w->layout())
        forms::form_builder().place(*w, forms::stack({}));
    const QString cls = classes_[page];
    setUpdatesEnabled(false);
    if (!grids_.count(page) && !cls.isEmpty()) {
        make_grid(page);
    } else if (desk_api::host_grid* g = grid(page)) {
        g->fillgrid();
    }
    refresh_switches();
    fillreport(cls);
    setUpdatesEnabled(true);
}

void a_calendar::refresh_switches()
{
    desk_api::host_grid* g = active_grid();
    if (!g)
        return;
    const bool bed = g->class_name() == u"a_calendar06" || g->class_name() == u"a_calendar16";
    const bool list = !g->list_menu_kind().isEmpty();
    i_seatplan_->setVisible(g->class_name() == u"a_calendar07");
    // the seat plans listed once, when the meeting-room page first shows
    if (i_seatplan_->isVisibleTo(this) && i_seatplan_->count() == 1 && nelv1.code_list(QStringLiteral("SR"), QStringLiteral("seatplan")))
        do {
            const QString code = nelv1.c_code().text(QStringLiteral("code")).trimmed();
            i_seatplan_->addItem(code + QStringLiteral("  ") + nelv1.code_descript(QStringLiteral("seatplan"), xbase::value(code)).trimmed(), code);
        } while (nelv1.code_list(QStringLiteral("NR"), QStringLiteral("seatplan")));
    for (const char* n : {"cmdorder", "cmdtype", "cmdsex", "cmdPrice", "cmdquota"}) {
        const bool menu = list && (qstrcmp(n, "cmdorder") == 0 || qstrcmp(n, "cmdtype") == 0);
        buttons_[QString::fromLatin1(n)]->setVisible((bed || menu) && !buttons_[QString::fromLatin1(n)]->invisible);
    }
    // The holder's label gives way to the deferred save where that can be shown.
    const QString housetype2 = engines::common::house_row::text(session(), framework::house_key(corg, cfirm), "housetype2");
    const auto& u = framework::g().user;
    const bool plan = g->class_name() == u"a_calendar06" || g->class_name() == u"a_calendar16";
    const bool beds = housetype2.mid(3, 1) != u"Z";
    quota_a_->setVisible(!(plan && (u.g_aroom || u.g_aoptim) && beds));
    const auto show = [&](const char* n, bool on) {
        nelvcmdbutton* b = buttons_[QString::fromLatin1(n)];
        b->setVisible(on && !b->invisible);
    };
    show("cmdAuto", plan && u.g_aroom && beds);
    show("cmdOpt", plan && u.g_aoptim && beds && bool(optimiser()));
    show("cmdSave", plan && (u.g_aroom || u.g_aoptim) && beds);
    if (buttons_.count(QStringLiteral("cmdundo")))
        show("cmdundo", g->class_name() == u"a_calendar06");
    decision_changed();
}

void a_calendar::decision_changed()
{
    const bool waiting = decision_->waiting();
    const plan_decision::origin by = decision_->made_by();
    recordstoupdate = decision_->recordstoupdate();
    buttons_[QStringLiteral("cmdExit2")]->setEnabled(!waiting);
    buttons_[QStringLiteral("cmdAuto")]->setEnabled(!waiting || by != plan_decision::origin::optimiser);
    buttons_[QStringLiteral("cmdOpt")]->setEnabled(!waiting || by != plan_decision::origin::automatic);
    buttons_[QStringLiteral("cmdSave")]->setEnabled(waiting);
    firm_->setEnabled(!waiting && !framework::g().user.g_r_firm);
}

bool a_calendar::may_allocate_here() const
{
    // A house the user's list leaves out, or another house than his own for a user who may
    // not switch houses, is no house to allocate in, whatever the window was opened on.
    const auto& u = framework::g().user;
    const QString here = form_house().key();
    if (!framework::house_access::allowed_for_user(here))
        return false;
    const QString own = framework::house_key(u.g_userorg, u.g_userfirm).key();
    return !u.g_r_firm || xbase::alltrim(own).isEmpty() || own == here;
}

f_roomres& a_calendar::allocator()
{
    allocation_context();
    return engines_->rr;
}

engines::common::reservation_context& a_calendar::allocation_context()
{
    if (!engines_)
        engines_ = std::make_unique<allocation_engines>(session(), &nelv1);
    return engines_->ctx;
}

bool a_calendar::cmd_auto()
{
    if (decision_->made_by() == plan_decision::origin::optimiser)
        return false;
    if (!framework::g().user.g_aroom || !may_allocate_here()) {
        forms::messages::tell(nelv1, QStringLiteral("msgauto3"), forms::notice_icon::warning, this);
        return false;
    }
    position_house_row();
    group_allocation::outcome o;
    {
        // A run over many groups takes a while; the pointer says so.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        o = group_allocation::run(allocation_context(), allocator(), framework::house_key(corg, cfirm), first_, last_);
    }
    refreshdata();
    decision_->hold(o.heads, plan_decision::origin::automatic);
    if (o.skipped > 0) {
        forms::question q = forms::messages::notice_texts(nelv1, QStringLiteral("msgauto2"));
        forms::messages::tell(q.caption, q.message + QLatin1Char(' ') + QString::number(o.skipped),
                              forms::notice_icon::information, this, objectName());
    }
    return true;
}

void a_calendar::tell_write_failure(const plan_decision::result& r)
{
    const forms::question q = forms::messages::notice_texts(nelv1, r.lock_lost ? QStringLiteral("msgauto4") : QStringLiteral("msgauto1"));
    forms::messages::tell(q.caption, r.detail.isEmpty() ? q.message : q.message + QStringLiteral("\n\n") + r.detail,
                          forms::notice_icon::warning, this, objectName());
}

bool a_calendar::cmd_undo()
{
    auto* g = dynamic_cast<a_calendar06*>(active_grid());
    if (!g || g->history().empty())
        return false;
    forms::question q = forms::messages::msgbox_texts(nelv1, QStringLiteral("msgbox871"));
    if (q.caption == u"***") {
        q.caption = QStringLiteral("Undo Room Move");
        q.buttons = QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
        q.code = QStringLiteral("1");
    }
    q.message = g->history().last().text;
    if (!forms::messages::ask(q, this))
        return false;
    const move_history::undo_result u = g->history().undo_last(corg, cfirm);
    return u.ran && !u.editing;
}

int a_calendar::cmd_save()
{
    if (!decision_->waiting()) {
        decision_changed();
        return 0;
    }
    const int answer = forms::messages::ask3(nelv1, QStringLiteral("msg3box1"), this);
    if (answer == 1) {
        const plan_decision::result r = decision_->write();
        if (!r.ok) {
            tell_write_failure(r);
            return answer;
        }
    } else if (answer == 2) {
        decision_->revert();
    } else {
        return answer;
    }
    refreshdata();
    return answer;
}

void a_calendar::fillreport(const QString& class_name)
{
    if (class_name.size() < 11)
        return;
    i_report_->clear();
    const auto fill = [&](const QString& list) {
        if (!nelv1.code_list(QStringLiteral("SR"), list))
            return;
        do {
            i_report_->addItem(xbase::rtrim(nelv1.control()));
        } while (nelv1.code_list(QStringLiteral("NR"), list));
    };
    fill(QStringLiteral("report") + class_name.mid(10, 2));
    if (i_report_->count() == 0)
        fill(QStringLiteral("report"));
}

QString a_calendar::guest_r() const { return guest_r_; }

bool a_calendar::new_reservation()
{
    if (framework::g().user.g_r01)
        return false;
    desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
    const int slot = pool.use_reser(corg, cfirm);
    nelvform* f = pool.at(slot);
    desk_api::reser_operations* o = pool.ops(slot);
    auto* bar = f ? qobject_cast<nelvbtns*>(f->bar_widget()) : nullptr;
    nelvpageframe* pages = o ? o->reser_pages() : nullptr;
    if (!bar || !pages)
        return false;
    desk_api::reser_pool::show(f);
    if (pages->active_page() > forms::page_number<desk_api::reser_pages::stay>())
        o->show_page<desk_api::reser_pages::stay>();
    bar->cmdadd_click();
    if (!o->reser_editmode())
        return false;
    // The holder chosen on the plan books for itself; the house's own holder leaves the
    // form's default guest.
    const QString quota_no = engines::common::house_row::text(session(), framework::house_key(corg, cfirm), "quota_no");
    desk_api::stay_entry entry;
    if (xbase::rtrim(guest_r_) != xbase::rtrim(quota_no))
        entry.holder = guest_r_;
    entry.arrival = first_;
    entry.departure = last_;
    o->enter_stay(entry);
    return true;
}

QString a_calendar::report_variant() const { return xbase::rtrim(i_report_->currentText()); }

void a_calendar::makebar()
{
    if (rtypebar || !nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("m_rtype")))
        return;
    auto* bar = new m_rtype(*this, rtype_dock_);
    rtypebar = bar;
    forms::form_builder().place(*rtype_dock_->layout(), *rtype_dock_, forms::widget(bar));
    connect(bar, &QObject::destroyed, rtype_dock_, &QWidget::hide);
    rtype_dock_->show();
    bar->place();
    // Made before the window shows (at its first fill): the window grows by the bar, so
    // that the pages keep the room the window was designed for.
    if (QBoxLayout* box = bar_box(); box && !isVisible()) {
        const QSize room = rtype_dock_->sizeHint() + QSize(box->spacing(), box->spacing());
        resize(bar->docked() ? size() + QSize(room.width(), 0) : size() + QSize(0, room.height()));
    }
}

QBoxLayout* a_calendar::bar_box() const
{
    for (QBoxLayout* l : layout()->findChildren<QBoxLayout*>())
        if (l->indexOf(rtype_dock_) >= 0)
            return l;
    return nullptr;
}

void a_calendar::dock_bar(bool column)
{
    if (QBoxLayout* box = bar_box())
        box->setDirection(column ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

bool a_calendar::is_active_form() const
{
    if (!isVisible() || !isActiveWindow())
        return false;
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    return !sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub;
}

void a_calendar::showEvent(QShowEvent* e)
{
    nelvform::showEvent(e);
    // shown in another window (the main window's area) than the one the bar was made in
    if (auto* bar = qobject_cast<m_rtype*>(rtypebar.data()))
        bar->place();
}

QString a_calendar::seatplan() const { return i_seatplan_ ? i_seatplan_->currentData().toString() : QString(); }

void a_calendar::recompute()
{
    last_ = first_.empty() ? xbase::date() : first_.add_days(nights_);
    if (first_.empty())
        nights_ = 0;
    i_arrival_->set_value(first_.empty() ? xbase::value(xbase::date()) : xbase::value(first_));
    i_departure_->set_value(last_.empty() ? xbase::value(xbase::date()) : xbase::value(last_));
    const QSignalBlocker block(i_nights_);
    i_nights_->setValue(nights_);
    d_weekday1_->setText(weekday(first_));
    d_weekday2_->setText(weekday(last_));
}

QString a_calendar::weekday(const xbase::date& d)
{
    const int code = d.empty() ? 0 : (d.dow() == 1 ? 7 : d.dow() - 1);
    return nelv1.code_descript(QStringLiteral("weekday"), QString::number(code)).trimmed();
}

void a_calendar::set_first_day(const xbase::date& d)
{
    period_chosen = true;
    first_ = d.empty() ? os::clock::today() : d;
    recompute();
    for (auto& [p, g] : grids_) {
        g->cfrom = true;
        if (year != first_.year())
            g->cyear = true;
    }
    if (desk_api::host_grid* g = active_grid())
        g->fillgrid();
    year = first_.year();
}

void a_calendar::show_period(const xbase::date& first, int nights)
{
    first_ = first;
    nights_ = std::clamp(nights, 0, 31);
    recompute();
    for (auto& [p, g] : grids_)
        g->cfrom = g->cto = g->cyear = true;
    year = first_.year();
}

void a_calendar::set_nights(int n)
{
    period_chosen = true;
    nights_ = std::clamp(n, 0, 31);
    recompute();
    for (auto& [p, g] : grids_)
        g->cto = true;
    if (desk_api::host_grid* g = active_grid())
        g->fillgrid();
}

void a_calendar::set_last_day(const xbase::date& d)
{
    set_nights(d.empty() || first_.empty() ? 0 : int(std::max<int64_t>(0, d - first_)));
}

void a_calendar::set_guest_r(const QString& g)
{
    const bool changed = g.trimmed() != guest_r_.trimmed();
    guest_r_ = g;
    if (changed)
        refreshdata();
}

void a_calendar::step(const QString& button)
{
    const xbase::date d = first_.empty() ? os::clock::today() : first_;
    xbase::date n = d;
    if (button == u"cmd_dp") n = d.add_days(-1);
    else if (button == u"cmd_dn") n = d.add_days(1);
    else if (button == u"cmd_wp") n = d.add_days(-7);
    else if (button == u"cmd_wn") n = d.add_days(7);
    else if (button == u"cmd_mp") n = add_months(d, -1);
    else if (button == u"cmd_mn") n = add_months(d, 1);
    else if (button == u"cmd_yp") n = add_months(d, -12);
    else if (button == u"cmd_yn") n = add_months(d, 12);
    set_first_day(n);
}

const std::vector<a_calendar::plan_key>& a_calendar::keys()
{
    // The period as a calendar steps it, with Alt: Left/Right a day, Up/Down a week, Page
    // Up/Down a month, with Shift a year. Ctrl+Shift with Up/Down walks the room-type bar.
    constexpr Qt::KeyboardModifiers alt = Qt::AltModifier, alt_shift = Qt::AltModifier | Qt::ShiftModifier,
                                    ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;
    static const std::vector<plan_key> t{
        {alt | Qt::Key_Left, "cmd_dp", 0},          {alt | Qt::Key_Right, "cmd_dn", 0},
        {alt | Qt::Key_Up, "cmd_wp", 0},            {alt | Qt::Key_Down, "cmd_wn", 0},
        {alt | Qt::Key_PageUp, "cmd_mp", 0},        {alt | Qt::Key_PageDown, "cmd_mn", 0},
        {alt_shift | Qt::Key_PageUp, "cmd_yp", 0},  {alt_shift | Qt::Key_PageDown, "cmd_yn", 0},
        {ctrl_shift | Qt::Key_Up, nullptr, -1},     {ctrl_shift | Qt::Key_Down, nullptr, 1},
    };
    return t;
}

bool a_calendar::eventFilter(QObject* watched, QEvent* e)
{
    // The window's keys wherever its focus is: claimed at the shortcut test, so that no
    // main-menu entry takes them, and acted on at the press.
    if ((e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) && watched == QApplication::focusWidget()) {
        auto* w = static_cast<QWidget*>(watched);
        const auto& k = *static_cast<QKeyEvent*>(e);
        // Alt+Up/Down open a drop-down list where one has the focus, as everywhere else
        const bool list_keys = qobject_cast<QComboBox*>(w) && (k.key() == Qt::Key_Up || k.key() == Qt::Key_Down)
                               && (k.modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
        if ((w == this || isAncestorOf(w)) && !list_keys && take_key(k, e->type() == QEvent::KeyPress))
            return true;
    }
    return page_host::eventFilter(watched, e);
}

bool a_calendar::take_key(const QKeyEvent& e, bool press)
{
    const QKeyCombination pressed(e.modifiers() & ~Qt::KeypadModifier, Qt::Key(e.key()));
    for (const plan_key& k : keys()) {
        if (k.key != pressed)
            continue;
        if (!k.button) {
            auto* bar = qobject_cast<m_rtype*>(rtypebar.data());
            if (!bar || !bar->isVisible())
                return false;
            if (press)
                bar->step_option(k.by);
            return true;
        }
        nelvcmdbutton* b = buttons_[QString::fromLatin1(k.button)];
        if (!b->isVisible() || !b->isEnabled())
            return false;
        if (press)
            press_by_key(*b);
        return true;
    }
    return false;
}

void a_calendar::press_by_key(nelvcmdbutton& b)
{
    // As a click: the box being typed in is left first, so that its value is taken (a value
    // it refuses keeps the user there and nothing is pressed); then the focus goes back, so
    // that the user goes on where he was.
    const QPointer<QWidget> left = QApplication::focusWidget();
    b.setFocus(Qt::ShortcutFocusReason);
    if (left && left != &b && forms::user_steps::taking_focus_back() == left)
        return;
    b.click();
    if (left && left != &b && left->isVisible())
        left->setFocus(Qt::ShortcutFocusReason);
}

void a_calendar::refreshdata()
{
    desk_api::import_walk_ins();
    for (auto& [p, g] : grids_)
        g->cfrom = g->cto = g->cyear = g->crefresh = true;
    if (desk_api::host_grid* g = active_grid())
        g->fillgrid();
}

void a_calendar::toggle_prices()
{
    showprices_ = !showprices_;
    if (auto* g = dynamic_cast<a_calendar06*>(active_grid())) {
        g->cfrom = true;
        g->fillgrid();
    }
}

void a_calendar::toggle_quotaedit()
{
    quotaedit = !quotaedit;
    if (auto* g = dynamic_cast<a_calendar06*>(active_grid())) {
        g->cfrom = true;
        g->fillgrid();
    }
}

void a_calendar::choose_order(const QString& tag)
{
    if (auto* g = dynamic_cast<a_calendar06*>(active_grid()))
        g->set_order(tag);
    else if (auto* gantt = dynamic_cast<a_calendar16*>(active_grid()))
        gantt->set_order(tag);
}

void a_calendar::choose_split(const QString& mode)
{
    if (auto* g = dynamic_cast<a_calendar06*>(active_grid())) {
        g->split = mode;
        g->cto = g->cfrom = true;
        g->fillgrid();
        g->setFocus();
    } else if (auto* gantt = dynamic_cast<a_calendar16*>(active_grid())) {
        gantt->split = mode;
        gantt->cto = gantt->cfrom = true;
        gantt->fillgrid();
        gantt->setFocus();
    }
}

void a_calendar::choose_sex(const QString& mode)
{
    sex = mode;
    if (auto* g = dynamic_cast<a_calendar06*>(active_grid())) {
        g->plan_model().gender_colours = sex == u"B";
        g->viewport()->update();
        g->setFocus();
    } else if (auto* gantt = dynamic_cast<a_calendar16*>(active_grid())) {
        // the page draws again when it gets the focus with another colour mode
        gantt->schedule().setFocus();
        if (gantt->oldsexsetting != sex) {
            gantt->cto = true;
            gantt->fillgrid();
        }
    }
}

void a_calendar::show_warning(const QString& text)
{
    if (activated)
        activated = false;
    else
        activated2 = false;
    m_warning::show_warning(text);
}

void a_calendar::changeEvent(QEvent* e)
{
    nelvform::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        reactivated();
}

void a_calendar::reactivated()
{
    // Re-activation refreshes when the house asks for it; the first activation and one
    // after a page opened a window of its own pass.
    if (!activated) {
        activated = true;
        return;
    }
    if (!activated2) {
        activated2 = true;
        return;
    }
    if (!engines::common::house_row::flag(session(), framework::house_key(corg, cfirm), "autorefr"))
        return;
    if (auto* g = dynamic_cast<a_calendar06*>(active_grid()))
        g->reactivation = true;
    refreshdata();
}

// The page keys: the next or previous page, its grid taking the focus.
void a_calendar::step_page(int step)
{
    const int total = page_total();
    if (total < 2)
        return;
    activate_page((frame_->currentIndex() + step + total) % total + 1);
    if (auto* w = dynamic_cast<QWidget*>(active_grid()))
        w->setFocus();
}

}  // namespace plan
