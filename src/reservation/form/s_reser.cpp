// The reservation form's shell: its tables and relations, the page frame with the pages made
// on first entry, the start-up, the caption, the keys, keep-or-release on closing and the
// methods page grids call for descriptions and colours.
#include "reservation/form/s_reser.h"

#include "desk_api/reser_pool.h"
#include "desk_api/widgets/blacklist_alert.h"
#include "engines/availability/f_freebeds.h"
#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/reser_save.h"
#include "engines/reservation/reser_tables.h"
#include "engines/reservation/reser_validation.h"
#include "framework/house_key.h"
#include "reservation/form/page_header.h"
#include "reservation/form/reser_copy.h"
#include "reservation/form/reser_propagate.h"

#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMap>
#include <QPushButton>
#include <QScopeGuard>

#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_page.h"
#include "framework/forms/grid_view.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvoptiongroup.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/quiet_refresh.h"
#include "framework/forms/rbuttons.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using namespace engines::reservation;

namespace reservation {

namespace {

struct table_entry {
    const char* alias;
    const char* table;  // nullptr: the alias
    const char* order;
};

// The form's data environment, in the order it is opened (the first is the bar's table).
// The work-table templates (w_room, w_croom, w_rtype, w_activ) are not opened: the pages make
// their own work cursors from them.
constexpr table_entry form_tables[] = {
    {"s_reser", nullptr, "reg"},        {"s_firm", nullptr, "lkey"},      {"s_reser1", "s_reser", "lkey"},
    {"s_reser_d", nullptr, "lkey"},     {"s_reser_cr", nullptr, "lkey"},  {"s_guest", nullptr, "lkey"},
    {"s_room", nullptr, "lkey"},        {"s_reser_hq", nullptr, "lkey"},  {"s_reser_bo", nullptr, "lkey"},
    {"s_dates", nullptr, "lkey"},       {"s_croom", nullptr, "lkey"},     {"s_croom_p", nullptr, "lkey"},
    {"s_croom_s", nullptr, "lkey"},     {"s_spool", nullptr, nullptr},    {"s_guest1", "s_guest", "lkey"},
    {"c_number", nullptr, "lkey"},      {"s_incl", "s_article", "st_incl"}, {"s_pricelist", nullptr, "lkey"},
    {"s_reser_p", nullptr, "lkey"},     {"s_closed", nullptr, "lkey"},    {"s_reser_pr", nullptr, "lkey"},
    {"s_article", nullptr, "lkey"},     {"s_journal", nullptr, "ident"},  {"s_jhead", nullptr, "ident"},
    {"s_ptype", "s_article", "ptype"},  {"s_article_p", nullptr, "lkey"}, {"s_days", nullptr, "lkey"},
    {"s_cc", nullptr, nullptr},         {"s_reser_a", nullptr, "lkey"},   {"s_guest_p", nullptr, "guest"},
    {"s_guest_st", nullptr, "ident"},   {"s_rstatus", nullptr, "regdate"}, {"s_reser_pa", nullptr, "lkey"},
    {"s_pickup", nullptr, nullptr},     {"s_attrevent", nullptr, "lkey"}, {"s_attract", nullptr, "lkey"},
    {"s_attrpack", nullptr, "lkey"},    {"s_eod", nullptr, "jdayno"},
};

// The saved set after the head, in save order (the bar's child aliases).
constexpr const char* saved_children[] = {
    "s_reser_p", "s_reser_hq", "s_reser_bo", "s_dates",   "s_spool",    "s_reser_d",  "s_reser_cr", "s_reser_pr",
    "s_journal", "s_jhead",    "c_number",   "s_reser_a", "s_guest_st", "s_reser_pa", "s_attrevent",
};

// Pages made on their first entry; page 9 (paths) is there from the start.
bool made_on_entry(int page) { return page >= 2 && page <= 13 && page != 9; }
// Pages whose making moves the path and bill-head pointers, which are put back after it.
bool keeps_positions(int page) { return page == 8 || page == 11 || page == 12 || page == 13; }

QMap<int, s_reser::page_content>& contents()
{
    static QMap<int, s_reser::page_content> m;
    return m;
}

QString page_class_of(int page) { return QStringLiteral("s_reser%1").arg(page); }

QString house_key(const db::cursor& c) { return framework::house_key::of_row(c).key(); }

}  // namespace

int s_reser::page_number(const QString& page_class)
{
    for (int page = 2; page <= 13; ++page)
        if (page_class_of(page) == page_class)
            return page;
    return 0;
}

void s_reser::set_page_content(const QString& page_class, page_content make)
{
    if (const int page = page_number(page_class))
        contents()[page] = std::move(make);
}

namespace {
s_reser::room_check& room_check_hook()
{
    static s_reser::room_check c;
    return c;
}
}  // namespace

void s_reser::set_room_check(room_check check) { room_check_hook() = std::move(check); }

namespace {
s_reser::room_moves& room_moves_hook()
{
    static s_reser::room_moves m;
    return m;
}
}  // namespace

void s_reser::set_room_moves(room_moves moves) { room_moves_hook() = std::move(moves); }

namespace {
s_reser::activity_check& activity_check_hook()
{
    static s_reser::activity_check c;
    return c;
}
}  // namespace

void s_reser::set_activity_check(activity_check check) { activity_check_hook() = std::move(check); }

xbase::date s_reser::activity_overbooked()
{
    return activity_check_hook() && !noroomcheck_ ? activity_check_hook()(*this) : xbase::date();
}

namespace {
s_reser::article_entry& article_entry_hook()
{
    static s_reser::article_entry e;
    return e;
}
}  // namespace

void s_reser::set_article_entry(article_entry entry) { article_entry_hook() = std::move(entry); }

bool s_reser::add_article_row(const QString& article, const xbase::decimal& times)
{
    return article_entry_hook() && article_entry_hook()(*this, article, times);
}

bool s_reser::jump_to_room(const QString& room)
{
    return room_moves_hook().jump_to_room && room_moves_hook().jump_to_room(*this, room);
}

// The callers' road of a move: the reservation and its path, the rooms page active and
// refreshed while the form is driven, then the grid's move.
desk_api::move_outcome s_reser::move_room(const desk_api::move_request& request)
{
    if (!room_moves_hook().move_room)
        return {};
    // One check of the configuration's files for the whole move: the page's type captions
    // after every bed booked, the grid's fills and the save's rules look up the same codes.
    const nelv::call lookups(nelv1);
    // On a form worked on hidden the edit's entry and its save leave the controls' edit
    // states to the form's show (or the next refresh of the whole form): nobody reads them
    // in between; so do the looks (the note's tab, the form buttons). A move that stays in
    // its edit (a refused save) sets them as it ends.
    btns->hold_control_states(true);
    looks_held_ = true;
    const auto release = qScopeGuard([this] {
        looks_held_ = false;
        btns->hold_control_states(controls_held_, btns->editmode());
        if (looks_behind_ && btns->editmode() && !controls_held_)
            refresh_looks();
    });
    if (!btns->editmode()) {
        // the head, its children and the path read under one lock of the files
        const db::read_transaction reading(session());
        reposition(request.record, request.position);
    }
    show_page<desk_api::reser_pages::rooms>();
    noroomcheck_ = true;
    refresh_form();
    noroomcheck_ = false;
    return room_moves_hook().move_room(*this, request);
}

bool s_reser::recalculate_rooms(const std::function<void(const QString& line)>& progress)
{
    if (!btns->editmode() || !room_moves_hook().recalculate_rooms)
        return false;
    const nelv::call lookups(nelv1);
    if (!show_page<desk_api::reser_pages::rooms>())
        return false;
    refresh_form();
    const bool done = room_moves_hook().recalculate_rooms(*this, progress);
    // in edit mode the billing page's refresh builds the invoice positions again
    show_page<desk_api::reser_pages::billing>();
    refresh_form();
    return done;
}

reser_validation::host::room_findings s_reser::room_findings()
{
    return room_check_hook() ? room_check_hook()(*this) : reser_validation::host::room_findings{};
}

s_reser::s_reser(QWidget* parent) : nelvform(QStringLiteral("s_reser"), parent)
{
    open_tables();
    // The engines' view of the form's tables (what they need beyond the form's own opens).
    ctx_ = std::make_unique<engines::common::reservation_context>(session(), &nelv1, QStringLiteral("s_reser"), framework::g());
    ctx_->open_tables();
    reser_tables::open(session());
    hq_ = std::make_unique<f_hq>(*ctx_);
    freebeds_ = std::make_unique<f_freebeds>(session(), &nelv1);
    KeyCheck = QStringLiteral("s_reser1");
    lstartatend = true;
    // its refresh and the bar's adjustment of the paths before it read and show
    forms::set_refresh_asks_nobody(*this);
    session().select(QStringLiteral("s_reser"));

    // The form's column: the search bar, the page frame, the record bar and the buttons of
    // single-page mode, made in that order (the focus chain's).
    auto* search = new QWidget(this);
    search->setObjectName(QStringLiteral("searchbar"));
    build_search_bar(search);

    pages_ = new nelvpageframe(this);
    for (int p = 1; p <= 13; ++p)
        pages_->add_page();
    build_list(pages_->QTabWidget::widget(0));
    for (int p = 2; p <= 13; ++p) {
        QWidget* host = pages_->QTabWidget::widget(p - 1);
        if (made_on_entry(p))
            pages_->set_page_maker(p, [this, p](QWidget* w) { make_page(p, w); });
        else
            make_page(p, host);
    }
    page_before_ = 1;
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        leave_page(page_before_);
        page_before_ = index + 1;
        if (index > 0 && isVisible())
            enter_page(index + 1);
    });

    btns = new nelvbtns(*this);
    btns->alias = QStringLiteral("s_reser");
    int k = 0;
    for (const char* child : saved_children)
        if (session().is_open(QString::fromLatin1(child)))
            btns->childalias[size_t(k++)] = QString::fromLatin1(child);
    ctx_->set_button_bar([this] { return btns->editmode(); });
    reduced = new rbuttons(this, QStringLiteral("rbuttons1"));
    reduced->hide();
    using forms::widget;
    page_builder(*this).place(*this, forms::stack({widget(search), forms::fill(pages_), widget(btns), widget(reduced)}));

    install_hooks();
    on_start([this] {
        if (copy_)
            copy_->install();
        create_worktables(false);
        if (grid)
            grid->start();
        if (options)
            options->read_texts();
    });
    on_close([this] { return !keep_instead_of_close(); },
             [this] {
                 releaseforms();
                 // Not kept: a form of the pool is released, its slot free at once.
                 if (desk_api::reser_pool::as_reser().leave(this))
                     deleteLater();
             });
    installEventFilter(this);
    set_designed_size(980, 640);
}

s_reser::~s_reser()
{
    if (btns)
        btns->hooks = {};
    // What the list's selection wrote into the house row never reaches the house table.
    if (db::cursor* f = session().find(QStringLiteral("s_firm")))
        f->revert_all();
}

s_reser* s_reser::make(std::span<const xbase::value> args)
{
    auto* f = new s_reser;
    f->start();
    if (args.size() >= 2 && args[0].is_text()) {
        const QString orgfirm = framework::house_key(args[0].text(), args[1].text()).key();
        f->switch_house(orgfirm);
    }
    return f;
}

db::cursor& s_reser::c(const QString& alias) const { return session().at(alias); }

db::cursor* s_reser::open_if_known(const QString& table, const QString& alias, const QString& order)
{
    if (!session().inst().tables().find(table))
        return nullptr;  // a table of later work that this installation does not hold yet
    return &open_table(table, alias, order);
}

void s_reser::open_tables()
{
    for (const table_entry& t : form_tables) {
        const QString alias = QString::fromLatin1(t.alias);
        open_if_known(t.table ? QString::fromLatin1(t.table) : alias, alias, t.order ? QString::fromLatin1(t.order) : QString());
    }
    db::session& s = session();
    // c_ tables of hqfix are read through nelv1; the form itself keeps none of them open.
    db::cursor& head = s.at(QStringLiteral("s_reser"));
    const auto by_ident = [](const db::cursor& p) { return xbase::value(house_key(p) + p.text(QStringLiteral("ident"))); };
    for (const char* child : {"s_reser_p", "s_dates", "s_reser_pr", "s_jhead", "s_reser_a"})
        if (db::cursor* ch = s.find(QString::fromLatin1(child)))
            head.set_relation(*ch, by_ident);
    if (db::cursor* p = s.find(QStringLiteral("s_reser_p")); p && s.find(QStringLiteral("s_reser_bo")))
        p->set_relation(s.at(QStringLiteral("s_reser_bo")), [](const db::cursor& r) {
            return xbase::value(house_key(r) + r.text(QStringLiteral("ident")) +
                                xbase::str(r.number(QStringLiteral("position")), 3, 0));
        });
    if (db::cursor* f = s.find(QStringLiteral("s_firm")); f && s.find(QStringLiteral("s_room")))
        f->set_relation(s.at(QStringLiteral("s_room")), [](const db::cursor& r) { return xbase::value(house_key(r)); });
    // The reservation guest follows the head (past the end when the guest file lacks it), so
    // no other guest's data are shown; the list reads its guests through a view of its own.
    if (db::cursor* g = s.find(QStringLiteral("s_guest"))) {
        db::cursor* house = s.find(QStringLiteral("s_firm"));
        head.set_relation(*g, [house](const db::cursor& r) {
            const QString gf = house && !house->eof() ? framework::house_key::of_row(*house, "orgc", "firmc").key()
                                                      : framework::house_key().key();
            return xbase::value(gf + r.text(QStringLiteral("guest_r")));
        });
        open_table(QStringLiteral("s_guest"), QStringLiteral("s_guestl"), QStringLiteral("lkey"));
    }
    // The list's beds and room types are those of each reservation's stored paths.
    if (s.find(QStringLiteral("s_reser_p")))
        open_table(QStringLiteral("s_reser_p"), QStringLiteral("s_reser_pl"), QStringLiteral("lkey"));
    // The house row's selection goes into the list by hand (apply_selection): a relation from
    // it would move the list whenever the house row is placed again.
}

void s_reser::create_worktables(bool force)
{
    if (regtype_array.size() > 1 && !force)
        return;
    if (!regtype_array.empty() && !regtype_array.front().first.isEmpty() && !force)
        return;
    db::session& s = session();
    db::cursor& head = s.at(QStringLiteral("s_reser"));
    if (db::cursor* old = s.find(QStringLiteral("w_regcode")))
        head.clear_relation(*old);
    db::cursor& w = s.create_work(QStringLiteral("w_regcode"),
                                  db::table_def::parse(QStringLiteral("table w_regcode\nfield regcode C 2\n"
                                                                      "field descript C 40\ntag regcode = regcode\n"),
                                                       QStringLiteral("hqfix")));
    w.set_order(QStringLiteral("regcode"));
    regtype_array.assign(1, {});
    bool first = true;
    std::vector<std::vector<xbase::value>> rows;
    if (nelv1.code_list(QStringLiteral("SR"), QStringLiteral("regcode"))) {
        do {
            const QString code = nelv1.c_code().text(QStringLiteral("code")).left(2);
            const QString text = nelv1.code_descript(QStringLiteral("regcode"), code);
            const std::pair<QString, QString> entry{code, xbase::alltrim(text)};
            if (first)
                regtype_array.front() = entry;
            else
                regtype_array.push_back(entry);
            first = false;
            rows.push_back({xbase::value(code), xbase::value(text.trimmed().isEmpty() ? QString() : text)});
        } while (nelv1.code_list(QStringLiteral("NR"), QStringLiteral("regcode")));
    }
    if (!rows.empty())
        w.refill(rows);
    head.set_relation(w, [](const db::cursor& r) { return xbase::value(r.text(QStringLiteral("regcode"))); });
    s.select(head);
}

QString s_reser::gridchild_descript(const QString& field, const QString& code)
{
    if (!nelv1.code(field, xbase::value(code)))
        return QStringLiteral(" ");
    const QString d = nelv1.code_descript(field, xbase::value(code));
    return d.trimmed().isEmpty() ? QStringLiteral(" ") : d;
}

// --- colours of the page grids -------------------------------------------------------

// --- pages -----------------------------------------------------------------------------


void s_reser::make_page(int page, QWidget* host)
{
    const bool keep = keeps_positions(page);
    if (keep && btns && btns->hooks.childrensavepos)
        btns->hooks.childrensavepos();
    if (auto it = contents().find(page); it != contents().end() && *it)
        (*it)(*this, host);
    else
        forms::stand_on_host(*new forms::form_page(*this, host, page_class_of(page)));  // empty until its content exists
    QWidget* container = host->findChild<QWidget*>(QStringLiteral("page"), Qt::FindDirectChildrenOnly);
    if (container) {
        container->setProperty("page_class", page_class_of(page));
        container->setVisible(true);
    }
    if (keep && btns && btns->hooks.childrenadjust)
        btns->hooks.childrenadjust();
}

void s_reser::enter_page(int page)
{
    session().select(QStringLiteral("s_reser"));
    // the page frame's own activation refreshed the page (shown forms only)
    session().select(QStringLiteral("s_reser"));
    if (page >= 2)
        pathcorrect();
}

void s_reser::leave_page(int page)
{
    // Nothing a control of the stay page changed outside edit mode survives leaving it.
    if (page == 2 && btns && !btns->editmode())
        btns->revert();
}

// The guest file's blacklist check, once per key in a row.
void s_reser::blacklist_search(const QString& key)
{
    if (key.trimmed().isEmpty() || key == blacklist_key_)
        return;
    blacklist_key_ = key;
    desk_api::check_blacklist(session(), key, this);
}

// A reservation the unattended program wrote, which nobody has saved since, has its guest
// checked against the blacklist at each edit start on a shown form: the guest's names and
// address as one key, then (when that raised no alert) the match code.
void s_reser::imported_blacklist_check()
{
    db::cursor& r = c(QStringLiteral("s_reser"));
    const int user = r.field_index(QStringLiteral("user"));
    if (!isVisible() || noroomcheck_ || r.eof() || r.bof() || user < 0 ||
        xbase::rtrim(r.stored_value(user).text()) != u"*KOVAUTO")
        return;
    QString key;
    read_house_guest(session(), r.text(QStringLiteral("guest_r")), [&](const db::cursor& g) {
        for (const char* f : {"name1", "name2", "name3", "city", "email", "street", "zip", "match2"})
            key += g.text(QString::fromLatin1(f)).trimmed();
    });
    key = key.toUpper();
    bool alerted = false;
    if (!key.isEmpty()) {
        alerted = desk_api::check_blacklist(session(), key, this).has_value();
        blacklist_key_ = key;
    }
    const QString match = r.text(QStringLiteral("match1")).trimmed().toUpper();
    if (!alerted && !desk_api::blacklist_alert_open() && !match.isEmpty()) {
        desk_api::check_blacklist(session(), match, this);
        blacklist_key_ = match;
    }
}

void s_reser::pathcorrect()
{
    db::cursor& head = c(QStringLiteral("s_reser"));
    db::cursor* p = session().find(QStringLiteral("s_reser_p"));
    if (!p || head.eof() || head.bof() || head.text(QStringLiteral("org")).trimmed().isEmpty())
        return;
    const QString key = house_key(head) + head.text(QStringLiteral("ident"));
    if (!p->eof() && house_key(*p) + p->text(QStringLiteral("ident")) == key)
        return;
    qCInfo(lc_forms) << "s_reser: path corrected for" << head.text(QStringLiteral("ident"));
    framework::run_log::write(QStringLiteral("s_reser"), QStringLiteral("the path shown did not belong to reservation %1 and was corrected")
                                 .arg(head.text(QStringLiteral("ident")).trimmed()));
    const QString order = p->order();
    p->set_order(QStringLiteral("lkey"));
    p->seek(key);
    if (!order.isEmpty())
        p->set_order(order);
    refresh_form();
}

// --- start-up --------------------------------------------------------------------------

void s_reser::init()
{
    scope_list();
    start_settings();
    nelvform::init();
    fit_page_count();   // the form's initialisation read the page count
    ccaption = hcaption = windowTitle();
    transact = QStringLiteral("05");
    started_ = true;
}

void s_reser::fit_page_count()
{
    // With a house of the outside cash program the billing page goes.
    db::cursor* f = session().find(QStringLiteral("s_firm"));
    if (f && f->on_row() && f->text(QStringLiteral("nelvpos_st")) != QLatin1String("0")
        && !f->text(QStringLiteral("nelvpos_st")).trimmed().isEmpty() && pages_->pagenelv == 11)
        pages_->keep_pages(10);
}

void s_reser::start_settings()
{
    scannerpresent.clear();
    const QString pos = framework::g().run.g_pos;
    if (nelv1.code(QStringLiteral("scandoc"), xbase::value(pos)) ||
        nelv1.code(QStringLiteral("scandoc"), xbase::value(QString(pos.size(), u' '))))
        scannerpresent = xbase::upper(nelv1.control().section(u';', 0, 0)).trimmed();
    const auto number_default = [this](const char* field, int fallback) {
        const xbase::value v = nelv1.default_value(QString::fromLatin1(field), xbase::value(fallback));
        return nelv1.default_st && v.is_numeric() ? int(v.number().to_int()) : fallback;
    };
    barcode = number_default("barcode", 0);
    if (barcode == 0)
        barcode = 254;
    barcodea = number_default("barcodea", 0);
    bartabp = number_default("bartabp", 0);
    const xbase::value bb = nelv1.default_value(QStringLiteral("barbill"), xbase::value(QString()));
    barbill = nelv1.default_st && bb.is_text() ? bb.text() : QString();
}

void s_reser::refresh_form()
{
    if (lorgfirmrefresh())
        scope_list();  // another house
    // A drive by code shows nothing until its caller shows the form.
    if (noroomcheck_)
        return;
    // a run of check-ins refreshes a hidden form's controls at its end; an edit (a save
    // that stopped at its findings shows the form) refreshes now
    if (refresh_waits_ || (controls_held_ && !btns->editmode() && forms::worked_hidden(*this))) {
        controls_behind_ = true;
        return;
    }
    controls_behind_ = false;
    const bool house_change = initialize() && lorgfirmrefresh() && started_;
    if (house_change) {
        start_settings();
        set_house_caption();
    }
    nelvform::refresh_form();
    if (house_change)
        fit_page_count();   // the page frame read the count again for the new house
}

void s_reser::catch_up_controls()
{
    // the controls' values and edit states brought up now, a run's hold kept for what follows
    const bool held = std::exchange(controls_held_, false);
    btns->hold_control_states(false);
    if (controls_behind_)
        refresh_form();
    if (looks_behind_)
        refresh_looks();
    btns->hold_control_states(held);
    controls_held_ = held;
}

void s_reser::save_hidden()
{
    btns->hold_control_states(true);
    // Saved, the form stays hidden in the pool, and nothing but the number it saved is read
    // of its controls before it shows or its next add refreshes them: the save's refresh
    // of the others waits as a run of check-ins' does (a save that stops at its findings
    // refreshes them at once).
    {
        const bool held = std::exchange(controls_held_, true);
        const auto release = qScopeGuard([this, held] { controls_held_ = held; });
        btns->cmdadd_click();
    }
    if (controls_behind_ && !btns->editmode()) {
        const db::cursor* head = session().find(QStringLiteral("s_reser"));
        const db::read_transaction reading(session());
        forms::walk_kept_controls(this, [head](forms::form_control& c) {
            if (c.source_cursor() == head && c.source_field() == u"reg")
                c.refresh();
            return true;
        });
    }
    btns->hold_control_states(controls_held_, btns->editmode());
}

void s_reser::hold_controls(bool on)
{
    controls_held_ = on;
    btns->hold_control_states(on);
    if (!on)
        catch_up_controls();
}

void s_reser::set_house_caption()
{
    const QString caption = ccaption.isEmpty() ? windowTitle() : ccaption;
    const int at = caption.indexOf(u'@');
    ccaption = (at < 0 ? caption : caption.left(at).trimmed()) + QStringLiteral(" @") + house_description();
    if (mode_ == 0) {
        hcaption = ccaption;
        if (!windowTitle().isEmpty())
            setWindowTitle(ccaption);
    }
}

// --- captions on hiding and showing ------------------------------------------------------

void s_reser::hideEvent(QHideEvent* e)
{
    if (!windowTitle().isEmpty())
        hcaption = windowTitle();
    nelvform::hideEvent(e);
}

void s_reser::showEvent(QShowEvent* e)
{
    if (!ccaption.isEmpty() && !hcaption.isEmpty())
        setWindowTitle(hcaption);
    nelvform::showEvent(e);
    catch_up_controls();   // a form a run of check-ins held shows its row
    list_shown();
}

void s_reser::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && windowTitle().isEmpty())
        setWindowTitle(hcaption);
    nelvform::changeEvent(e);
}

// --- keys: barcode capture -------------------------------------------------------------

bool s_reser::key_capture(QKeyEvent* e)
{
    const int mods = int(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    const int wanted = (barcodea & 1 ? int(Qt::ShiftModifier) : 0) | (barcodea & 2 ? int(Qt::ControlModifier) : 0) |
                       (barcodea & 4 ? int(Qt::AltModifier) : 0);
    const QString text = e->text();
    const bool start_key = !text.isEmpty() && text.at(0).unicode() == barcode && mods == wanted;
    if (start_key) {
        bar = true;
        barstring = text.left(1);
        return true;
    }
    if (!bar)
        return false;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        bar = false;
        barprocess();
        return true;
    }
    barstring += text;
    return true;
}

void s_reser::keyPressEvent(QKeyEvent* e)
{
    if (key_capture(e))
        return;
    if (keypress(e->key(), e->modifiers()))
        return;
    nelvform::keyPressEvent(e);
}

bool s_reser::eventFilter(QObject* watched, QEvent* e)
{
    // Every key of the form passes the capture first, whichever control has the focus.
    if (e->type() == QEvent::KeyPress && watched != this) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w)) && key_capture(static_cast<QKeyEvent*>(e)))
            return true;
    }
    return nelvform::eventFilter(watched, e);
}

// --- keep or release ---------------------------------------------------------------------

// A form of the pool is hidden for reuse on closing unless another idle one already waits
// hidden (the pool decides); a form outside the pool closes.
bool s_reser::keep_instead_of_close()
{
    if (property("discard_on_close").toBool() || QApplication::closingDown())
        return false;
    desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
    if (!pool.keep_on_close(this))
        return false;
    desk_api::reser_pool::hide(this);
    return true;
}

f_hq& s_reser::hq() { return *hq_; }
f_freebeds& s_reser::freebeds() { return *freebeds_; }

// The forms the form's buttons opened (each kept in the button's property "prop1"): one in
// browse mode closes, one in edit mode stays open with its paste mode off, so that no edit of
// it is lost.
void s_reser::releaseforms()
{
    for (QPushButton* b : findChildren<QPushButton*>()) {
        auto* linked = qobject_cast<nelvform*>(b->property("prop1").value<QObject*>());
        if (!linked)
            continue;
        auto* bar = qobject_cast<nelvbtns*>(linked->bar_widget());
        if (!bar || !bar->editmode()) {
            linked->close();
        } else {
            linked->pastemode = false;
            bar->buttonrefresh();
        }
    }
}

bool s_reser::reser_editmode() const { return btns && btns->editmode(); }

}  // namespace reservation
