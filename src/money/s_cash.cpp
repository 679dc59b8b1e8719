#include "money/s_cash.h"

#include "framework/house_key.h"
#include "money/c_code_b7.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

#include "desk_api/desk_drawer.h"
#include "desk_api/widgets/button_icon.h"
#include "engines/common/reservation_context.h"
#include "engines/common/row_fields.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace money {

namespace cb = engines::money::cash_buttons;
namespace cs = engines::money::cash_sale;

namespace {

using xbase::s;

const QString holder_alias = QStringLiteral("s_reser");

std::function<QTime()>& clock_fn()
{
    static std::function<QTime()> f;
    return f;
}

QTime now_time() { return clock_fn() ? clock_fn()() : os::clock::now().time(); }

// The last receipt's text, set by the form (no field behind it).
class shown_text : public nelvdescript {
public:
    using nelvdescript::nelvdescript;

protected:
    void on_refresh() override {}
};

// The buttons of the sale page in the order they are placed: 01-20 large, then the small ones.
std::vector<int> sale_buttons()
{
    std::vector<int> out;
    for (int n = 1; n <= 99; ++n)
        if (cb::follows_sets(n))
            out.push_back(n);
    return out;
}

QString button_name(int n) { return QStringLiteral("cmdcash%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

void s_cash::set_clock(std::function<QTime()> clock) { clock_fn() = std::move(clock); }

s_cash::s_cash(QWidget* parent)
    : nelvform(QStringLiteral("s_cash"), parent), build(*this, *(pages = new nelvpageframe(this)), holder_alias, QStringLiteral("lkey"))
{
    // The holder under the name the billing page reads its reservation by; heads and lines
    // saved with it in one transaction.
    open_table(QStringLiteral("s_cash"), holder_alias, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_jhead"), QStringLiteral("s_jhead"), QStringLiteral("ident"));
    open_table(QStringLiteral("s_journal"), QStringLiteral("s_journal"), QStringLiteral("ident"));
    open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm"), QStringLiteral("lkey"));
    open_table(QStringLiteral("c_number"), QStringLiteral("c_number"), QStringLiteral("lkey"));
    open_table(QStringLiteral("s_reser"), QStringLiteral("s_reser1"), QStringLiteral("lkey"));
    open_table(QStringLiteral("s_reser_pr"), QStringLiteral("s_reser_pr"), QStringLiteral("lkey"));
    open_table(QStringLiteral("s_cc"), QStringLiteral("s_cc"), QStringLiteral("lkey"));
    open_table(QStringLiteral("s_eod"), QStringLiteral("s_eod"), QStringLiteral("jdayno"));
    for (const char* a : {"s_reser", "s_jhead", "s_journal", "s_reser1", "s_reser_pr", "s_cc"})
        session().at(s(a)).set_buffering(db::buffering::table);
    hq_ = std::make_unique<f_hq>(session(), &nelv1, framework::g());
    engines::common::reservation_context& ctx = hq_->context();
    ctx.set_form_name(QStringLiteral("s_cash"));
    ctx.open_tables();
    ctx.set_button_bar([this] { return editing(); });
    session().select(holder_alias);

    // The scanner's settings: the form's rule defaults (a prefix of 0 counts as 254).
    const auto number_default = [this](const char* rule) {
        return int(nelv1.default_value(s(rule), xbase::value(xbase::decimal(0))).number().to_int());
    };
    scanner_.set_prefix(number_default("barcode"), number_default("barcodea"));
    barbill_ = nelv1.default_value(s("barbill"), xbase::value(QString())).text();

    using namespace forms;
    // Page 1: the desk waits for its first sale.
    build.page(QStringLiteral("Page1"), stack({label(s("cash_welcome")), stretch()}));
    // Page 2: the billing page, the desk, the last receipt and the cash buttons.
    std::vector<std::vector<page_item>> large(5), small;
    std::vector<page_item> small_row;
    for (int n : sale_buttons()) {
        page_item b = forms::make<nelvcmdbutton>(button_name(n)).into(button_widgets_[size_t(n)]).then<nelvcmdbutton>([this, n](nelvcmdbutton* btn) {
            btn->setAutoDefault(false);
            btn->setFocusPolicy(Qt::NoFocus);   // a touch never takes the focus from the lines
            connect(btn, &QPushButton::clicked, this, [this, n] { click_button(n); });
            // a right click opens the button's row in the editor
            btn->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(btn, &QWidget::customContextMenuRequested, this, [this, n] { edit_button(n); });
        });
        if (n <= 20)
            large[size_t((n - 1) / 4)].push_back(std::move(b));
        else {
            small_row.push_back(std::move(b));
            if (small_row.size() == 10) {
                small.push_back(std::move(small_row));
                small_row.clear();
            }
        }
    }
    if (!small_row.empty()) {
        while (small_row.size() < 10)
            small_row.push_back(space(0));
        small.push_back(std::move(small_row));
    }
    build.page(QStringLiteral("Page2"),
               grid({{stack({fill(bill_host_widget = new QWidget(this)).min_width(720),
                             row(s("b_lasttransaction"), {forms::make<shown_text>(s("d_lasttransaction")).into(d_lasttransaction).min_width(260)}),
                             // --- charge to room
                             row(s("resers"), {text(s("resers")).unbound().width(90).into(i_resers),
                                               label(s("reserf")),
                                               widget([](QWidget* parent) -> QWidget* {
                                                   auto* c = new QComboBox(parent);
                                                   c->setObjectName(s("i_reserf"));
                                                   c->setMinimumWidth(420);
                                                   return c;
                                               }).into(i_reserf),
                                               forms::make<nelvcmdbutton>(s("i_reser")).into(i_reser)})
                             // --- end charge to room
                             }),
                      stack({grid(std::move(large)).spacing(4, 4), grid(std::move(small)).spacing(2, 2), stretch()})}})
                   .column_stretch({1, 0}));

    // An edited sale is saved when the window closes.
    on_close([this] { return !editing() || (save_sale(), !editing()); }, {});
    bar = new nelvbtns(*this);
    bar->alias = holder_alias;
    bar->childalias[0] = QStringLiteral("s_jhead");
    bar->childalias[1] = QStringLiteral("s_journal");
    bar->hooks.saved_tables = [this] {
        return std::vector<db::cursor*>{&session().at(holder_alias), &session().at(s("s_jhead")), &session().at(s("s_journal"))};
    };
    bar->hooks.userown = [this] { return edit_holder(); };
    bar->hooks.childrensavepos = [this] { remember_bill(); };
    bar->hooks.childrenadjust = [this] { restore_bill(); };
    bar->hooks.children = [this] {
        remember_bill();
        children();
    };
    bar->hooks.afterupdaterows = [this](const QString&) { restore_bill(); };
    bar->hooks.buttonrefresh = [this] { refresh_buttons(); };
    build.place(*this, stack({fill(pages), widget(bar)}));
    set_designed_size(1100, 640);

    on_start([this] {
        find_desk();
        open_holder();
        if (!bill_host_widget)
            return;
        QWidget* page = forms::form_registry::make_page(QStringLiteral("s_reser11"), *this, bill_host_widget);
        bill = dynamic_cast<desk_api::bill_page*>(page);
        if (page) {
            if (!bill_host_widget->layout())
                (new QVBoxLayout(bill_host_widget))->setContentsMargins(0, 0, 0, 0);
            if (bill_host_widget->layout()->indexOf(page) < 0)
                bill_host_widget->layout()->addWidget(page);
            page->show();
        }
        configure_buttons();
        // the holder may be new: the bar's buttons follow it
        bar->navrefresh();
    });
}

s_cash::~s_cash() = default;

s_cash* s_cash::make(bool quick)
{
    auto* f = new s_cash();
    f->start();
    if (quick)
        f->start_sale();
    return f;
}

void s_cash::init()
{
    nelvform::init();
    configure_buttons();
}

void s_cash::refresh_form()
{
    db::cursor* h = cursor(holder_alias);
    if (h && bar && !editing() && !corg.isEmpty() && (!h->on_row() || framework::house_key::of_row(*h).key() != form_house().key())) {
        find_desk();
        open_holder();
        configure_buttons();
    }
    nelvform::refresh_form();
}

bool s_cash::editing() const { return bar && bar->editmode(); }

bool s_cash::bill_page_shown() const { return active_page() == 2; }

// --- desk and holder --------------------------------------------------------------------------

void s_cash::find_desk()
{
    // The desk as the billing page's desk display finds it: workstation and user desk, the
    // workstation's, the user desk's alone; "***" when no "pos" code fits.
    const framework::globals& g = framework::g();
    QString found = s("***");
    for (const QString& code : {g.run.g_pos + u' ' + g.user.g_userpos, g.run.g_pos, QStringLiteral("    ") + g.user.g_userpos})
        if (nelv1.code(s("pos"), xbase::value(code))) {
            found = nelv1.control().left(3);
            break;
        }
    pos = found;
    setProperty("formpos", pos);
    hq_->context().formpos = pos;
}

void s_cash::fill_holder_defaults()
{
    // The reservation fields the billing page reads, at the form's defaults.
    if (bar)
        bar->filldefault();
}

void s_cash::open_holder()
{
    db::cursor& holders = session().at(holder_alias);
    forms::messages::tell(nelv1, cs::find_or_make(holders, form_house(), cs::shared_holder(pos), [this] { fill_holder_defaults(); }),
                          this, form_name());
    go_lowest_bill();
}

QString s_cash::holder_ident() const
{
    db::cursor& h = session().at(holder_alias);
    return h.on_row() ? h.text(s("ident")) : QString();
}

bool s_cash::bill_of_holder() const
{
    db::cursor& h = session().at(holder_alias);
    db::cursor& head = session().at(s("s_jhead"));
    return h.on_row() && head.on_row() &&
           framework::house_key::of_row(head).key() + head.text(s("ident")) == framework::house_key::of_row(h).key() + h.text(s("ident")) &&
           head.text(s("jstate")).trimmed().isEmpty();
}

void s_cash::go_lowest_bill()
{
    // Moving to a holder makes its lowest-numbered open bill current.
    db::cursor& h = session().at(holder_alias);
    db::cursor& head = session().at(s("s_jhead"));
    if (!h.on_row())
        return;
    const std::set<int> open = cs::open_bills(head, framework::house_key::of_row(h), h.text(s("ident")));
    head.set_order(s("ident"));
    if (!open.empty())
        head.seek_fields({h.get(s("org")), h.get(s("firm")), h.get(s("ident")), xbase::value(xbase::decimal(*open.begin()))},
                         db::seek_mode::exact);
    else
        head.go_bottom(), head.skip();   // no bill current
    rec_jhead = head.on_row() ? head.recno() : 0;
}

bool s_cash::lock_now(db::cursor& c)
{
    // One try, without the retry of an edit: a held holder sends the sale elsewhere.
    const int wait = session().lock_timeout();
    session().set_lock_timeout(0);
    const bool ok = c.lock();
    session().set_lock_timeout(wait);
    return ok;
}

bool s_cash::edit_holder()
{
    // The bar's edit asks this before it locks: the holder is chosen here. The desk's shared
    // holder when it can be locked; else, on "msgbox021", the user's own or a further one.
    db::cursor& holders = session().at(holder_alias);
    const QString shared = cs::shared_holder(pos);
    const long long was = holders.on_row() ? holders.recno() : 0;
    // Moving to another holder makes its lowest open bill current; the same holder keeps its
    // current bill (the one just issued makes the edit start the next).
    const auto moved = [&] {
        if (holders.recno() != was)
            go_lowest_bill();
        return true;
    };
    if (const framework::outcome found = cs::find_or_make(holders, form_house(), shared, [this] { fill_holder_defaults(); });
        !found) {
        forms::messages::tell(nelv1, found, this, form_name());
        return false;
    }
    if (lock_now(holders))
        return moved();
    if (forms::messages::ask(nelv1, s("msgbox021"), this)) {
        const QString user = framework::g().user.g_user;
        for (const QString& ident : cs::further_holders(pos, user)) {
            if (const framework::outcome found = cs::find_or_make(holders, form_house(), ident, [this] { fill_holder_defaults(); });
                !found) {
                forms::messages::tell(nelv1, found, this, form_name());
                return false;
            }
            if (lock_now(holders))
                return moved();
        }
        cs::find_or_make(holders, form_house(), shared, {});
    }
    // the bar's own edit then waits on the shared holder with its retry question
    return moved();
}

void s_cash::after_edit()
{
    // Once editing: the sale's times, and a new bill when the current one is not the holder's.
    db::cursor& h = session().at(holder_alias);
    const xbase::datetime now = os::clock::now_value();
    h.replace(s("arrival"), xbase::value(now));
    h.replace(s("departure"), xbase::value(now));
    h.replace(s("user"), xbase::value(framework::g().user.g_user));
    h.replace(s("cdate"), xbase::value(now));
    if (bill) {
        if (!bill_of_holder())
            bill->new_bill();
        bill->reread(true);
    }
}

bool s_cash::start_sale()
{
    if (editing())
        return true;
    bar->cmdedit_click();
    return editing();
}

void s_cash::undo_sale()
{
    if (editing())
        bar->cmdedit_click();
}

bool s_cash::save_sale()
{
    if (!editing())
        return true;
    bar->cmdadd_click();
    return !editing();
}

void s_cash::close_form()
{
    if (editing() && !save_sale())
        return;
    bar->cmdexit_click();
}

// --- the bar's hooks ----------------------------------------------------------------------------

void s_cash::remember_bill()
{
    db::cursor& head = session().at(s("s_jhead"));
    remembered_ = bill_of_holder()
                      ? head.key_of({head.get(s("org")), head.get(s("firm")), head.get(s("ident")), head.get(s("jnumber"))}, s("ident"))
                      : QString();
}

void s_cash::restore_bill()
{
    db::cursor& head = session().at(s("s_jhead"));
    head.set_order(s("ident"));
    // The remembered bill again; when it is gone, the holder's lowest. Without one (the bill
    // just issued) the head stays off the holder, so that the edit starts a new bill.
    if (!remembered_.isEmpty() && !head.seek(remembered_, db::seek_mode::exact))
        go_lowest_bill();
    remembered_.clear();
    rec_jhead = head.on_row() ? head.recno() : 0;
    if (bill)
        bill->reread(true);
}

void s_cash::children()
{
    // Empty lines of the holder's open bills go (no text and price 0, or quantity 0); then
    // each open bill's split rows are built again.
    db::cursor& h = session().at(holder_alias);
    db::cursor& head = session().at(s("s_jhead"));
    db::cursor& j = session().at(s("s_journal"));
    if (!h.on_row())
        return;
    const framework::house_key house = framework::house_key::of_row(h);
    const QString ident = h.text(s("ident"));
    const std::set<int> open = cs::open_bills(head, house, ident);
    const QString keep = remembered_;
    for (const int number : open) {
        for (const long long rec : cs::empty_lines(j, house, ident, number))
            if (j.go_record(rec))
                engines::common::row_fields::remove(j);
        head.set_order(s("ident"));
        if (head.seek_fields({house.org(), house.firm(), ident, xbase::value(xbase::decimal(number))}, db::seek_mode::exact))
            hq_->splitrecords();
    }
    remembered_ = keep;
    head.set_order(s("ident"));
    if (!keep.isEmpty())
        head.seek(keep, db::seek_mode::exact);
}

bool s_cash::bill_derive()
{
    remember_bill();
    children();
    restore_bill();
    return true;
}

void s_cash::refresh_buttons()
{
    if (!bar)
        return;
    for (const char* name : {"cmdTop", "cmdPrev", "cmdNext", "cmdEnd", "cmdCopy", "cmdDelete"})
        if (QPushButton* b = bar->button(s(name)))
            b->hide();
    // Add is the save while a sale is edited; there is no new holder to add.
    if (QPushButton* b = bar->button(s("cmdAdd")))
        b->setVisible(editing());
    // The window stays closable: an edited sale is saved first.
    if (QPushButton* b = bar->button(s("cmdExit")))
        b->setEnabled(true);
    static bool inside = false;
    if (inside)
        return;
    inside = true;
    if (editing() && !prepared_)
        prepared_ = true, after_edit();
    else if (!editing()) {
        prepared_ = false;
        scanner_.reset();
    }
    refresh_charge();   // --- charge to room
    for (int n : sale_buttons())
        if (nelvcmdbutton* b = button_widgets_[size_t(n)])
            b->setEnabled(editing() && buttons_[size_t(n)].usable());
    inside = false;
}

// --- the drawer and the issue -------------------------------------------------------------------

void s_cash::bill_open_drawer() { desk_api::desk_drawer::open(nelv1, pos); }

void s_cash::bill_issued(const QString& last)
{
    // The receipt's text shown, and the next bill started at once.
    if (d_lasttransaction)
        d_lasttransaction->set_value(xbase::value(last));
    start_sale();
}

// --- the scanner --------------------------------------------------------------------------------

bool s_cash::eventFilter(QObject* watched, QEvent* e)
{
    // The form sees keys before its controls: the key as it reaches the focused control
    // (not again as it travels up to the parents).
    if (e->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        const QWidget* focus = QApplication::focusWidget();
        if (w && (w == focus || (!focus && w == this)) && (w == this || isAncestorOf(w))) {
            auto* k = static_cast<QKeyEvent*>(e);
            int mods = 0;
            if (k->modifiers() & Qt::ShiftModifier)
                mods |= 1;
            if (k->modifiers() & Qt::ControlModifier)
                mods |= 2;
            if (k->modifiers() & Qt::AltModifier)
                mods |= 4;
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            const int code = enter ? 13 : (k->text().isEmpty() ? 0 : k->text().at(0).unicode());
            if (code && scan_key(code, mods))
                return true;
        }
    }
    return nelvform::eventFilter(watched, e);
}

bool s_cash::scan_key(int code, int modifiers)
{
    const cs::scan_reader::outcome o = scanner_.key(code, modifiers);
    if (o.code)
        barprocess(*o.code);
    return o.consumed;
}

void s_cash::barprocess(const QString& code)
{
    // Only while a sale is edited on page 2; otherwise the scan is dropped.
    if (!editing() || active_page() != 2 || !bill)
        return;
    if (cs::is_bill_code(barbill_, code) && bill->issue_enabled())
        bill->issue_bill(s("N"));
    const QString article = cs::article_of_code(session(), form_house(), code);
    if (article.isEmpty() || !editing() || !bill->bill_open())
        return;
    bill->add_article(article, xbase::decimal(1));
}

// --- the cash buttons ---------------------------------------------------------------------------

const cb::button& s_cash::button(int number) const { return buttons_[size_t(std::clamp(number, 0, 99))]; }

nelvcmdbutton* s_cash::button_widget(int number) const { return button_widgets_[size_t(std::clamp(number, 0, 99))]; }

void s_cash::configure_buttons()
{
    const cb::code_reader read = cb::reader_of(nelv1);
    const QChar set = cmdcashset.isEmpty() ? QChar(u' ') : cmdcashset.at(0);
    for (int n : sale_buttons()) {
        cb::button& b = buttons_[size_t(n)];
        b = cb::configure(n, true, set, pos, read);
        nelvcmdbutton* w = button_widgets_[size_t(n)];
        if (!w)
            continue;
        const cb::size sz = cb::shown_size(b);
        w->setFixedSize(sz.width, sz.height);
        w->setToolTip(b.tooltip);
        w->setIcon(desk_api::button_icon(b.picture));
        w->setText(b.picture_only(sz.height) ? QString() : b.caption);
        QFont f = w->font();
        f.setPointSize(8);
        w->setFont(f);
        w->setVisible(b.visible);
        w->setEnabled(editing() && b.usable());
    }
}

void s_cash::switch_set(const QString& set)
{
    QWidget* page = pages ? static_cast<QTabWidget*>(pages)->widget(1) : nullptr;
    if (page && cmdcashset.trimmed().isEmpty() && !page_colour_)
        page_colour_ = page->palette().color(QPalette::Window);
    cmdcashset = set.trimmed();
    if (page) {
        const std::optional<cb::rgb> c = cb::set_colour(cmdcashset.isEmpty() ? QChar(u' ') : cmdcashset.at(0));
        QPalette p = page->palette();
        if (c)
            p.setColor(QPalette::Window, QColor(c->r, c->g, c->b));
        else if (page_colour_)
            p.setColor(QPalette::Window, *page_colour_);
        page->setAutoFillBackground(true);
        page->setPalette(p);
    }
    configure_buttons();
}

bool s_cash::table_bill(const QString& name)
{
    // The holder's open bill whose match code begins with the table's name, else a new one
    // carrying it.
    db::cursor& h = session().at(holder_alias);
    db::cursor& head = session().at(s("s_jhead"));
    const long long found = cs::open_bill_matching(head, framework::house_key::of_row(h), h.text(s("ident")), name.left(8));
    if (found) {
        head.go_record(found);
        rec_jhead = found;
        bill->reread(true);
        return true;
    }
    if (!bill->new_bill())
        return false;
    head.replace(s("jmatch"), xbase::value(name));
    bill->reread(true);
    return true;
}

bool s_cash::drawer()
{
    // The stand-alone count's drawer operation on a hidden instance of it, where the count
    // form is installed; without it nothing happens.
    if (!forms::form_registry::can_make(s("s_count")))
        return false;
    std::unique_ptr<nelvform> count(forms::form_registry::make(s("s_count"), {}));
    auto* op = count ? dynamic_cast<desk_api::drawer_operation*>(count.get()) : nullptr;
    return op && op->open_drawer();
}

nelvform* s_cash::edit_button(int number)
{
    // Where the user may see the editor's menu entry, and from level "30" on.
    if (nelv1.popup(s("MU"), s("menu686")).isEmpty() || framework::g().user.g_seclevel.left(2) < QLatin1String("30"))
        return nullptr;
    auto* f = dynamic_cast<c_code_b7*>(forms::form_registry::make(s("c_code_b7"), {}));
    if (f) {
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show_form();
        f->go_to(button(number).buttoncode);
    }
    return f;
}

void s_cash::click_button(int number)
{
    const cb::button& b = button(number);
    run_click(b);
}

void s_cash::run_click(const cb::button& b)
{
    const std::vector<cb::step> steps = cb::click_steps(b, true, now_time());
    for (const cb::step& st : steps) {
        if (st.kind == cb::step::drawer) {
            drawer();
            return;
        }
        // The rest only while a sale is edited on an open bill with a function.
        if (!editing() || !bill || b.article.isEmpty() || !bill->bill_open())
            return;
        switch (st.kind) {
        case cb::step::table:
            if (bill->new_bill_enabled())
                table_bill(st.code);
            break;
        case cb::step::switch_set:
            switch_set(st.code);
            return;
        case cb::step::pay:
            if (bill->issue_enabled()) {
                bill->choose_payment(st.code);
                bill->issue_bill(s("N"));
            }
            break;
        case cb::step::line:
            bill->add_article(st.code, st.quantity);
            break;
        case cb::step::split_refresh:
            bill->rebuild_split();
            break;
        default:
            break;
        }
    }
}

}  // namespace money
