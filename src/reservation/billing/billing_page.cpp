#include "reservation/billing/billing_page.h"

#include <map>
#include <type_traits>
#include <vector>

#include <QDropEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QStyledItemDelegate>

#include "desk_api/bill_host.h"
#include "desk_api/widgets/button_icon.h"
#include "engines/common/buffer_guard.h"
#include "engines/common/code_slots.h"
#include "engines/common/row_fields.h"
#include "engines/money/bill_booking.h"
#include "engines/money/card_reversal.h"
#include "engines/money/cash_buttons.h"
#include "engines/money/cash_condition.h"
#include "engines/money/cash_sale.h"
#include "engines/money/desk_shift.h"
#include "engines/money/fiscal_de_signer.h"
#include "engines/money/journal_codes.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/reser_save.h"
#include "framework/card_log.h"
#include "framework/forms/article_drag.h"
#include "framework/forms/d_pos.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_card_host.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/i_article.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/output_menu.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/devices/card_terminal.h"
#include "platform/os/clock.h"
#include "platform/report/export_file_name.h"
#include "platform/report/exposed_object.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "reservation/form/page_controls.h"
#include "reservation/form/s_reser.h"

using namespace engines::money;
using namespace engines::reservation;

namespace reservation {

using engines::common::row_fields;
using xbase::decimal;

namespace {

using xbase::s;

// The page's part in the form's refresh: an invisible control whose refresh is the page's.
class page_refresh : public nelvdescript {
public:
    page_refresh(QWidget* parent, std::function<void()> f) : nelvdescript(QStringLiteral("d_billrefresh"), parent), f_(std::move(f))
    {
        hide();
    }

protected:
    void on_refresh() override { f_(); }

private:
    std::function<void()> f_;
};

// The heads grid: a row chosen makes its head current.
class heads_grid : public nelvgridbase {
public:
    using nelvgridbase::nelvgridbase;
    std::function<void()> on_row;

protected:
    void row_changed() override
    {
        if (on_row)
            on_row();
    }
};

// The line grid: a cell the user leaves with a changed value is confirmed by the page;
// Insert adds a line, Delete removes it (in edit mode on an open bill).
class lines_grid : public nelvgridbase {
public:
    using nelvgridbase::nelvgridbase;
    std::function<void(const QString&)> on_cell;
    std::function<void()> on_insert, on_delete;
    std::function<bool()> gate;
    // An article dragged from an article list: whether its house is taken, and the row it
    // was dropped on (-1 below the rows).
    std::function<bool(const QString& house)> drop_fits;
    std::function<void(int row, const QString& article)> on_article_drop;
    void apply_edit_state(bool enabled, bool read_only) override
    {
        nelvgridbase::apply_edit_state(enabled, read_only || (gate && !gate()));
    }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override { article_drop(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { article_drop(e); }
    void dropEvent(QDropEvent* e) override { article_drop(e); }
    void article_drop(QDropEvent* e)
    {
        forms::handle_article_drop(
            e, [this](const QString& house) { return drop_fits && drop_fits(house); },
            [this](const QString& article, const QPoint& at) {
                if (on_article_drop)
                    on_article_drop(indexAt(at).row(), article);
            });
    }
    void commitData(QWidget* editor) override
    {
        // The cell's column before the write: the rows are read again after it.
        const QModelIndex at = indexAt(editor->geometry().center());
        const int column = at.isValid() ? at.column() : currentIndex().column();
        nelvgridbase::commitData(editor);
        const QStringList& fields = model_().fields();
        if (on_cell && column >= 0 && column < fields.size())
            on_cell(fields.at(column));
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Insert && on_insert && state() != QAbstractItemView::EditingState) {
            on_insert();
            return;
        }
        if (e->key() == Qt::Key_Delete && on_delete && state() != QAbstractItemView::EditingState) {
            on_delete();
            return;
        }
        nelvgridbase::keyPressEvent(e);
    }
};

// The article cell: the house's articles in the picker i_article1; the article chosen goes
// into the row as typed, and the grid's confirmation of the cell fills the line from it.
class article_cell : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new i_article(QStringLiteral("i_article1"), parent);
        e->init_picker();
        // A pick from the list is the cell's confirmation, as Enter is.
        connect(e, &QComboBox::activated, this, [this, e](int) {
            auto* self = const_cast<article_cell*>(this);
            emit self->commitData(e);
            emit self->closeEditor(e, QAbstractItemDelegate::NoHint);
        });
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* e = qobject_cast<i_article*>(editor))
            e->set_article(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* e = qobject_cast<i_article*>(editor))
            model->setData(index, e->article().isEmpty() ? e->currentText() : e->article(), Qt::EditRole);
    }
};

// The heads of one reservation as the heads grid shows them.
const char* const heads_layout =
    "table w_jhead\n"
    "field jnumber N 4 0\nfield jstate C 12\nfield jinvno C 8\nfield jinv_date D\n"
    "field amount N 13 2\nfield currency C 4\nfield hrecno N 20 0\n";

// Fields of a w_journal row that are the grid's own, never a journal line's.
bool grid_only(const QString& f)
{
    return f == u"squantity" || f == u"jrecno" || f == u"sorder" || f.startsWith(u"taxsplit") || f == u"pkey";
}

}  // namespace

struct billing_page::controls {
    heads_grid* i_grid2 = nullptr;
    lines_grid* i_grid1 = nullptr;
    nelvcmdbutton* i_jcmdhadd = nullptr;
    nelvcmdbutton* i_jcmdhdel = nullptr;
    nelvcmdbutton* i_jcmdadd = nullptr;
    nelvcmdbutton* i_jcmddel = nullptr;
    nelvcmdbutton* cmdbill = nullptr;
    nelvcmdbutton* cmdpr = nullptr;
    nelvcmdbutton* cmdpv = nullptr;
    hooked<nelvcmdbutton>* i_button_t = nullptr;
    hooked<nelvtextbox>* i_guestcode = nullptr;
    hooked<nelvtextbox>* i_nation2 = nullptr;
    hooked<nelvtextbox>* i_jptype1 = nullptr;
    hooked<nelvtextbox>* i_jptype2 = nullptr;
    hooked<nelvtextbox>* i_jpamount1 = nullptr;
    hooked<nelvtextbox>* i_jpamount2 = nullptr;
    shown* d_amount = nullptr;
    shown* d_currency = nullptr;
    shown* d_jpamount4 = nullptr;
    shown* d_jstate = nullptr;
    shown* d_jinvno = nullptr;
    d_pos* d_pos1 = nullptr;
    std::unique_ptr<bill_booking> booking;
};

namespace {

// The reservation form as the page's host.
class reser_host : public desk_api::bill_host {
public:
    explicit reser_host(s_reser& f) : f_(f) {}
    f_hq& bill_engine() override { return f_.hq(); }
    nelvbtns& bill_bar() override { return *f_.btns; }
    bool bill_editing() const override { return f_.reser_editmode(); }
    bool bill_page_shown() const override { return f_.active_page() == forms::page_number<billing_page>(); }
    QString bill_transact() const override { return f_.transact.isEmpty() ? QStringLiteral("05") : f_.transact; }
    void bill_head_moved(long long recno) override { f_.rec_jhead = recno; }
    bool bill_derive() override { return f_.save().children(); }
    std::optional<QString> bill_state() override { return f_.save().billing_state(false); }
    void bill_voiding(bool on) override { f_.voidactive = on; }

private:
    s_reser& f_;
};

}  // namespace

billing_page::billing_page(s_reser& form, QWidget* host) : billing_page(std::make_unique<reser_host>(form), form, host) {}

billing_page::billing_page(std::unique_ptr<desk_api::bill_host> owned, nelvform& form, QWidget* host)
    : billing_page(form, *owned, host)
{
    owned_ = std::move(owned);
}

billing_page::billing_page(nelvform& form, desk_api::bill_host& bill, QWidget* host)
    : forms::form_page(form, host, QString::fromLatin1(page_class)), c_(std::make_unique<controls>()), host_(&bill)
{
    db::session& ss = form.session();
    if (!ss.find(s("w_journal")))
        ss.create_work(s("w_journal"), s("w_journal")).set_order(s("jtype"));
    if (!ss.find(s("w_jhead")))
        ss.create_work(s("w_jhead"), db::table_def::parse(QString::fromLatin1(heads_layout), s("hqfix")));
    c_->booking = std::make_unique<bill_booking>(ss, form.nelv1, host_->bill_engine());
    build();
    if (cash_mode())
        // the cash desk's holder has no guest: its code and nationality stay hidden
        for (const char* name : {"i_guestcode", "i_nation2", "guestcode", "nation2"})
            if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(name)))
                w->hide();
}

billing_page::~billing_page() = default;

db::cursor& billing_page::c(const QString& alias) const { return form_.session().at(alias); }

bool billing_page::editmode() const { return host_->bill_editing(); }

bool billing_page::cash_mode() const { return form_.form_name() == u"s_cash"; }

bool billing_page::issued_receipt() const { return cash_mode() && !issued_key_.isEmpty() && head_key() == issued_key_; }

long long billing_page::shift_dating_minutes()
{
    if (!cash_mode())
        return 0;
    nelv& n = form_.nelv1;
    const xbase::value d = n.default_value(s("jdayno"), xbase::value(decimal(0)));
    return n.default_st && d.is_numeric() ? d.number().to_int() : 0;
}

QString billing_page::desk_shift_row()
{
    nelv& n = form_.nelv1;
    db::order_guard keep(&n.c_number());
    return !desk().isEmpty() && n.number(engines::money::desk_shift::desk_row(desk())) ? n.c_number().text(s("anumber")) : QString();
}

QString billing_page::reservation_key() const
{
    db::cursor& r = c(s("s_reser"));
    return r.on_row() ? framework::house_key::of_row(r).key() + r.text(s("ident")) : QString();
}

bool billing_page::head_of_reservation() const
{
    db::cursor& h = c(s("s_jhead"));
    const QString key = reservation_key();
    return !key.isEmpty() && h.on_row() && framework::house_key::of_row(h).key() + h.text(s("ident")) == key;
}

bool billing_page::head_open() const
{
    return head_of_reservation() && c(s("s_jhead")).text(s("jstate")).trimmed().isEmpty();
}

decimal billing_page::remaining() const
{
    db::cursor& h = c(s("s_jhead"));
    if (!head_of_reservation())
        return {};
    return h.number(s("amount")) - h.number(s("jpamount1")) - h.number(s("jpamount2")) - h.number(s("jpamount3"));
}

QString billing_page::desk() const
{
    // the shared desk "***" of a workstation without its own sells as any desk
    return form_.property("formpos").toString().trimmed();
}

void billing_page::issue_on_desk(const QString& desk)
{
    if (!desk.trimmed().isEmpty())
        form_.setProperty("formpos", desk.trimmed());
}

void billing_page::build()
{
    using namespace forms;
    controls& k = *c_;
    auto button = [](const char* name, auto*& out, const QString& second = {}) {
        using made = std::remove_reference_t<decltype(*out)>;
        return make<made>(QString::fromLatin1(name), second).into(out).template then<nelvcmdbutton>([](nelvcmdbutton* w) {
            w->setAutoDefault(false);
        });
    };
    auto box = [this](const char* field, hooked<nelvtextbox>*& out) {
        return forms::text(QString::fromLatin1(field)).gate([this] { return head_open(); }).into(out);
    };
    auto display = [](const char* name, shown*& out) { return make<shown>(QString::fromLatin1(name)).min_width(80).into(out); };

    // Left: the bills of the reservation, new and delete bill.
    // Amounts and numbers line up on the right, header and cells.
    page_item heads = widget([this, &k](QWidget* page) -> QWidget* {
        k.i_grid2 = new heads_grid(s("i_grid2"), s("w_jhead"), page, s("s_billing_head"));
        k.i_grid2->add_columns(
            {{"jnumber", 40, "b_jnumber", true}, {"jstate", 30, "b_jstate"}, {"jinvno", 70, "b_jinvno", true}, {"amount", 80, "b_amount", true}});
        k.i_grid2->setMinimumWidth(240);
        k.i_grid2->on_row = [this] {
            if (db::cursor* w = form_.session().find(s("w_jhead")); w && w->on_row() && !filling_)
                choose_head(w->number(s("hrecno")).to_int());
        };
        return k.i_grid2;
    });
    page_item bills = stack({label(s("b_heads")), heads.stretch(1), button("i_jcmdhadd", k.i_jcmdhadd), button("i_jcmdhdel", k.i_jcmdhdel)});
    // Right top: guest code, nationality, state and receipt number of the bill, the desk.
    page_item top = row(QString(), {label(s("guestcode")), box("guestcode", k.i_guestcode).width(60), label(s("nation2")),
                                    box("nation2", k.i_nation2).width(60), label(s("b_jstate")), display("d_jstate", k.d_jstate),
                                    label(s("b_jinvno")), display("d_jinvno", k.d_jinvno), stretch(), label(s("b_pos")),
                                    widget([&k](QWidget* page) -> QWidget* { return k.d_pos1 = new d_pos(page); })});
    // The lines of the bill.
    page_item lines = widget([this, &k](QWidget* page) -> QWidget* {
        k.i_grid1 = new lines_grid(s("i_grid1"), s("w_journal"), page, s("s_billing_journal"));
        k.i_grid1->add_columns({{"jben_date", 80, "b_date"},
                                {"jquantity", 50, "b_qty", true},
                                {"article", 80, "b_article"},
                                {"artd1", 240, "b_text"},
                                {"pricea", 80, "b_price", true},
                                {"jdiscount", 50, "b_disc", true},
                                {"amount", 90, "b_amount", true}});
        k.i_grid1->setItemDelegateForColumn(2, new article_cell(k.i_grid1));
        k.i_grid1->gate = [this] { return head_open(); };
        k.i_grid1->on_cell = [this](const QString& field) { cell_confirmed(field); };
        k.i_grid1->on_insert = [this] { jcmdadd(); };
        k.i_grid1->on_delete = [this] { jcmddel(); };
        k.i_grid1->viewport()->setAcceptDrops(true);
        k.i_grid1->drop_fits = [this](const QString& house) { return article_drop_fits(house); };
        k.i_grid1->on_article_drop = [this](int row, const QString& article) { article_dropped(row, article); };
        return k.i_grid1;
    });
    // Below: line buttons, payments, totals, issue and print.
    page_item below = grid({{button("i_jcmdadd", k.i_jcmdadd), label(s("jpamount1")), box("jptype1", k.i_jptype1), box("jpamount1", k.i_jpamount1),
                             label(s("b_total")), display("d_amount", k.d_amount), display("d_currency", k.d_currency),
                             button("cmdbill", k.cmdbill, s("cmdbill2")), button("cmdpv", k.cmdpv)},
                            {button("i_jcmddel", k.i_jcmddel), label(s("jpamount2")), box("jptype2", k.i_jptype2), box("jpamount2", k.i_jpamount2),
                             label(s("jpamount4")), display("d_jpamount4", k.d_jpamount4), space(0), button("i_button_t", k.i_button_t),
                             button("cmdpr", k.cmdpr)}})
                          .column_stretch({0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    // The page's cash buttons 51-57 and 61-70, under the payments.
    std::vector<page_item> cash;
    for (int n : cash_numbers())
        cash.push_back(make<nelvcmdbutton>(QStringLiteral("cmdcash%1").arg(n, 2, 10, QLatin1Char('0')))
                           .into(cash_buttons_[size_t(n)])
                           .then<nelvcmdbutton>([this, n](nelvcmdbutton* b) {
                               b->setAutoDefault(false);
                               b->setFocusPolicy(Qt::NoFocus);
                               connect(b, &QPushButton::clicked, this, [this, n] { cash_button_click(n); });
                           }));
    cash.push_back(stretch());
    forms::form_builder(form_, nullptr, s("s_jhead"))
        .place(*this, grid({{bills.tall(4), top}, {space(0), lines}, {space(0), below}, {space(0), row(QString(), std::move(cash))}})
                          .row_stretch({0, 1})
                          .column_stretch({0, 1})
                          .margins(6, 6, 6, 6)
                          .spacing(6, 4));
    connect_steps();
    // The form's refresh walks every page made; the bill is rebuilt only while it is shown.
    new page_refresh(this, [this] {
        if (!busy_)
            read_bills(host_->bill_page_shown());
    });
    // The keyboard road: bills, bill fields, lines, line buttons, payments, issue, print.
    QWidget* const road[] = {k.i_grid2, k.i_guestcode, k.i_nation2, k.i_grid1, k.i_jcmdadd, k.i_jcmddel, k.i_jptype1,
                             k.i_jpamount1, k.i_jptype2, k.i_jpamount2, k.cmdbill, k.cmdpv, k.cmdpr};
    for (size_t i = 1; i < std::size(road); ++i)
        setTabOrder(road[i - 1], road[i]);
}

void billing_page::connect_steps()
{
    controls& k = *c_;
    for (nelvcmdbutton* b : {k.i_jcmdhadd, k.i_jcmdhdel, k.i_jcmdadd, k.i_jcmddel, k.cmdbill, k.cmdpr, k.cmdpv, static_cast<nelvcmdbutton*>(k.i_button_t)})
        b->init_texts(form_.nelv1);
    connect(k.i_jcmdhadd, &QPushButton::clicked, this, [this] { jcmdhadd(); });
    connect(k.i_jcmdhdel, &QPushButton::clicked, this, [this] { jcmdhdel(); });
    connect(k.i_jcmdadd, &QPushButton::clicked, this, [this] { jcmdadd(); });
    connect(k.i_jcmddel, &QPushButton::clicked, this, [this] { jcmddel(); });
    connect(k.cmdbill, &QPushButton::clicked, this, [this] { cmdbill_click(); });
    connect(k.cmdpv, &QPushButton::clicked, this, [this] { cmdpv_click(); });
    connect(k.cmdpr, &QPushButton::clicked, this, [this] { cmdpr_click(); });
    // A right click on print offers the outputs: printers, the export (the PDF), the mail.
    k.cmdpr->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(k.cmdpr, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (c_->cmdpr->isEnabled())
            print(output_menu::mode_of(output_menu::popup004_export(form_.nelv1, c_->cmdpr->mapToGlobal(at))));
    });
    // The text library for the current line's text (replaced by the pasted module), while
    // the bill is open.
    k.i_button_t->gate = [this] { return head_open() && forms::form_registry::has(s("s_text")); };
    desk_api::text_library::wire(*k.i_button_t, form_, [this] { return bill_text_target(); });

    k.i_jpamount2->on_when = [this] { payment2_before(); };
    k.i_jpamount2->on_valid = [this] { payment2_valid(); };
    k.i_jpamount1->on_valid = [this] { payment_valid(); };
    k.i_guestcode->on_valid = [this] { guestcode_valid(); };
    // An open bill without its own code shows the customer's (what the save will give it).
    for (hooked<nelvtextbox>* b : {k.i_guestcode, k.i_nation2}) {
        const QString field = b == k.i_guestcode ? s("guestcode") : s("nation2");
        b->on_refreshed = [this, b, field] {
            if (head_open() && b->value().text().trimmed().isEmpty())
                b->set_value(xbase::value(customer_field(field)));
        };
    }
}

void billing_page::start_page()
{
    c_->i_grid2->start();
    c_->i_grid1->start();
}

// --- filling -------------------------------------------------------------------------------

QString billing_page::state_text(const QString& state) const
{
    // The state's name from the code list "jstate", else the code itself.
    const QString code = state.trimmed().isEmpty() ? s(" ") : state.trimmed();
    const QString text = form_.nelv1.code_descript(s("jstate"), xbase::value(code)).trimmed();
    return text.isEmpty() ? code.trimmed() : text;
}

void billing_page::fill_heads()
{
    db::session& ss = form_.session();
    db::cursor& w = ss.at(s("w_jhead"));
    db::cursor& h = ss.at(s("s_jhead"));
    const QString key = reservation_key();
    const long long current = h.on_row() ? h.recno() : 0;
    std::vector<std::vector<xbase::value>> rows;
    int at = -1;
    if (!key.isEmpty()) {
        db::order_guard keep(&h);
        h.set_order(s("ident"));
        const db::cursor& r = c(s("s_reser"));
        h.scan_key({r.get(s("org")), r.get(s("firm")), r.get(s("ident"))}, [&](db::cursor& head) {
            if (head.recno() == current)
                at = int(rows.size());
            const QString state = head.text(s("jstate"));
            const long long receipt = head.number(s("jinvno")).to_int();
            rows.push_back({head.get(s("jnumber")), xbase::value(state_text(state)),
                            xbase::value(receipt ? QString::number(receipt) : QString()), head.get(s("jinv_date")),
                            head.get(s("amount")), head.get(s("currency")), xbase::value(decimal(head.recno()))});
            return true;
        });
    }
    filling_ = true;
    w.refill(rows);
    if (at >= 0)
        w.go_record(at + 1);
    c_->i_grid2->refresh_grid();
    filling_ = false;
}

void billing_page::fill_lines()
{
    db::session& ss = form_.session();
    db::cursor& w = ss.at(s("w_journal"));
    db::cursor& j = ss.at(s("s_journal"));
    std::vector<std::vector<xbase::value>> rows;
    // the cash desk's receipt just issued has left the holder: its lines are printed still
    if (head_of_reservation() || issued_receipt()) {
        std::vector<int> from(size_t(w.field_count()), -1);
        for (int i = 0; i < w.field_count(); ++i)
            from[size_t(i)] = j.field_index(w.def().field(i).name);
        const int squantity = w.index_of(s("squantity")), jrecno = w.index_of(s("jrecno")), sorder = w.index_of(s("sorder"));
        const int jben = w.index_of(s("jben_date"));
        db::order_guard keep(&j);
        j.set_order(s("ident"));
        j.scan_key(head_fields(), [&](db::cursor& line) {
            const QString type = line.text(s("jtype"));
            if (type == u" " || (type == u"P" && !line.text(s("jsubtype")).trimmed().isEmpty())) {
                std::vector<xbase::value> v(size_t(w.field_count()));
                for (int i = 0; i < w.field_count(); ++i)
                    v[size_t(i)] = from[size_t(i)] >= 0 ? line.get(from[size_t(i)]) : w.def().field(i).blank();
                const xbase::date real = line.day(s("jreal_date"));
                if (!real.empty())
                    v[size_t(jben)] = xbase::value(real);
                v[size_t(squantity)] = line.get(s("jquantity"));
                v[size_t(jrecno)] = xbase::value(decimal(line.recno()));
                v[size_t(sorder)] = xbase::value(line.day(s("jben_date")).empty() ? s("2") : s("1"));
                rows.push_back(std::move(v));
            }
            return true;
        });
    }
    w.refill(rows);
    w.go_top();
}

void billing_page::refresh_grid(const QString& mode)
{
    if (mode.isEmpty())
        fill_lines();
    c_->i_grid1->refresh_grid();
    if (mode != u"AB")
        refresh_jstate(s("NOPINAD"));
}

void billing_page::refresh_jstate(const QString& arg)
{
    (void)arg;
    controls& k = *c_;
    db::cursor& h = c(s("s_jhead"));
    const bool mine = head_of_reservation();
    const bool open = head_open();
    const framework::globals& g = framework::g();
    if (open && editmode())
        row_fields::put(h, s("jpamount4"), remaining());
    const auto money = [](const decimal& d) { return xbase::value(xbase::alltrim(xbase::str(d, 15, 2))); };
    k.d_amount->set_value(mine ? money(h.number(s("amount"))) : xbase::value(QString()));
    k.d_currency->set_value(mine ? xbase::value(h.text(s("currency"))) : xbase::value(QString()));
    k.d_jpamount4->set_value(mine ? money(remaining()) : xbase::value(QString()));
    const QString state = mine ? h.text(s("jstate")).trimmed() : QString();
    k.d_jstate->set_value(xbase::value(mine ? state_text(state) : QString()));
    k.d_jinvno->set_value(mine && !h.number(s("jinvno")).is_zero() ? xbase::value(QString::number(h.number(s("jinvno")).to_int()))
                                                                    : xbase::value(QString()));
    // Issue an open bill, void a booked one; neither for a user denied billing.
    const bool booked = mine && state == u"2";
    k.cmdbill->show_face(booked ? 2 : 1);
    k.cmdbill->setEnabled(!g.user.g_r07 && (open || booked));
    k.cmdpr->setEnabled(mine);
    k.cmdpv->setEnabled(mine);
    const bool edit = editmode();
    k.i_jcmdhadd->setEnabled(edit && !reservation_key().isEmpty());
    k.i_jcmdhdel->setEnabled(edit && open);
    k.i_jcmdadd->setEnabled(edit && open);
    k.i_jcmddel->setEnabled(edit && open && (c(s("w_journal"))).on_row());
    k.i_button_t->apply_edit_state(edit, !edit);
    for (forms::form_control* b : {static_cast<forms::form_control*>(k.i_guestcode), static_cast<forms::form_control*>(k.i_nation2),
                                   static_cast<forms::form_control*>(k.i_jptype1), static_cast<forms::form_control*>(k.i_jptype2),
                                   static_cast<forms::form_control*>(k.i_jpamount1), static_cast<forms::form_control*>(k.i_jpamount2),
                                   static_cast<forms::form_control*>(k.i_grid1)})
        b->apply_edit_state(edit, !edit);
    for (forms::form_control* b : {static_cast<forms::form_control*>(k.i_guestcode), static_cast<forms::form_control*>(k.i_nation2),
                                   static_cast<forms::form_control*>(k.i_jptype1), static_cast<forms::form_control*>(k.i_jptype2),
                                   static_cast<forms::form_control*>(k.i_jpamount1), static_cast<forms::form_control*>(k.i_jpamount2)})
        b->refresh();
    k.d_pos1->refresh();
    configure_cash_buttons();
}

// --- the page's cash buttons -------------------------------------------------------------------

std::vector<int> billing_page::cash_numbers()
{
    std::vector<int> out;
    for (int n = 51; n <= 70; ++n)
        if (engines::money::cash_buttons::range_of(n) == engines::money::cash_buttons::range::billing)
            out.push_back(n);
    return out;
}

void billing_page::configure_cash_buttons()
{
    // Configured for the desk the desk display shows (again when it or the house changes).
    const QString key = desk() + u'|' + form_.form_house().key();
    if (key != cash_key_) {
        cash_key_ = key;
        const engines::money::cash_buttons::code_reader read = engines::money::cash_buttons::reader_of(form_.nelv1);
        for (int n : cash_numbers()) {
            cash_config_[size_t(n)] = engines::money::cash_buttons::configure(n, cash_mode(), u' ', desk(), read);
            const engines::money::cash_buttons::button& b = cash_config_[size_t(n)];
            nelvcmdbutton* w = cash_buttons_[size_t(n)];
            w->setToolTip(b.tooltip);
            w->setIcon(desk_api::button_icon(b.picture));
            w->setText(b.picture_only(w->height()) ? QString() : b.caption);
            w->setVisible(b.visible);
        }
    }
    for (int n : cash_numbers())
        cash_buttons_[size_t(n)]->setEnabled(editmode() && cash_config_[size_t(n)].usable());
}

void billing_page::cash_button_click(int number)
{
    const engines::money::cash_buttons::button& b = cash_config_[size_t(number)];
    // On the cash desk the desk runs it (tables, sets, happy hour, second function).
    if (cash_mode()) {
        host_->bill_cash_button(b);
        return;
    }
    using step = engines::money::cash_buttons::step;
    for (const step& st : engines::money::cash_buttons::click_steps(b, false, os::clock::now().time())) {
        if (st.kind == step::first_bill) {
            if (editmode() && !head_of_reservation() && c_->i_jcmdhadd->isEnabled())
                jcmdhadd();
            continue;
        }
        if (!editmode() || b.article.isEmpty() || !head_open())
            return;
        switch (st.kind) {
        case step::pay:
            if (c_->cmdbill->isEnabled()) {
                choose_payment(st.code);
                cmdbill_click();
            }
            break;
        case step::line:
            add_article(st.code, st.quantity);
            break;
        default:
            // a price agreement waits for the price page's own step (not offered here yet)
            break;
        }
    }
}

void billing_page::read_bills(bool with_invoice)
{
    // The bills are read again when the reservation, the bill or the mode changed; the
    // page's own steps refresh what they change.
    db::cursor& h = c(s("s_jhead"));
    // In edit mode the stay's own positions come first: the automatic invoice brings the
    // open bill up to the reservation as it stands (a new open bill when there is none),
    // and the page shows what it wrote.
    // The cash desk's holder has no stay: no automatic invoice there.
    if (with_invoice && !cash_mode() && editmode() && !reservation_key().isEmpty()) {
        host_->bill_engine().invoicecall();
        shown_key_.clear();
    }
    const QString key = reservation_key() + u'|' + QString::number(h.on_row() ? h.recno() : 0) + u'|' + (editmode() ? u'E' : u'B');
    if (key == shown_key_)
        return refresh_jstate(s("NOPINAD"));
    shown_key_ = key;
    const bool other_reservation = reservation_key() != shown_reservation_;
    shown_reservation_ = reservation_key();
    // Another reservation opens on its first open bill, else where the form put it.
    if ((other_reservation && !head_open()) || (!head_of_reservation() && !reservation_key().isEmpty())) {
        h.set_order(s("isopen"));
        const bool open = h.seek(reservation_key()) && h.found();
        const long long rec = open ? h.recno() : 0;
        h.set_order(s("ident"));
        if (rec)
            h.go_record(rec);
        else if (!head_of_reservation())
            h.seek(reservation_key(), db::seek_mode::exact);
    }
    fill_heads();
    choose_head(0);
    shown_key_ = reservation_key() + u'|' + QString::number(h.on_row() ? h.recno() : 0) + u'|' + (editmode() ? u'E' : u'B');
}

void billing_page::choose_head(long long recno)
{
    db::cursor& h = c(s("s_jhead"));
    if (recno != 0 && (!h.on_row() || h.recno() != recno))
        h.go_record(recno);
    host_->bill_head_moved(h.on_row() ? h.recno() : 0);
    fill_lines();
    c_->i_grid1->refresh_grid();
    refresh_jstate();
}

// --- heads and lines -----------------------------------------------------------------------

QString billing_page::customer_field(const QString& field) const
{
    db::cursor* firm = form_.session().find(s("s_firm"));
    db::cursor* guests = form_.session().find(s("s_guest1"));
    db::cursor& r = c(s("s_reser"));
    if (!firm || !guests || !firm->on_row() || !r.on_row() || r.text(s("guest_g")).trimmed().isEmpty())
        return {};
    db::order_guard keep(guests);
    guests->set_order(s("lkey"));
    const framework::house_key guest_file = framework::house_key::of_row(*firm, "orgc", "firmc");
    if (!guests->seek_fields({guest_file.org(), guest_file.firm(), r.get(s("guest_g"))}, db::seek_mode::exact))
        return {};
    return guests->text(field);
}

bool billing_page::jcmdhadd()
{
    if (!editmode() || reservation_key().isEmpty())
        return false;
    db::cursor& r = c(s("s_reser"));
    db::cursor& h = c(s("s_jhead"));
    decimal number = r.number(s("jnumber"));
    if (cash_mode()) {
        // The holder's next bill: past the numbers its open bills (tables) carry, from 1
        // again once none is open.
        const std::optional<int> free = engines::money::cash_sale::next_bill(
            int(number.to_int()), engines::money::cash_sale::open_bills(h, framework::house_key::of_row(r), r.text(s("ident"))));
        if (!free)
            return refused(s("msgbox1101"));
        number = decimal(*free - 1);
    } else if (number > decimal(9980))
        return refused(s("msgbox1101"));
    // What the new bill takes from the current one, when it is the reservation's.
    const bool mine = head_of_reservation();
    QString currency = mine ? h.text(s("currency")) : QString();
    if (currency.trimmed().isEmpty())
        currency = framework::g().inst.g_currency;
    QString guestcode = mine ? h.text(s("guestcode")) : QString();
    QString nation = mine ? h.text(s("nation2")) : QString();
    if (guestcode.trimmed().isEmpty())
        guestcode = customer_field(s("guestcode"));
    if (nation.trimmed().isEmpty())
        nation = customer_field(s("nation2"));
    const decimal next = number + decimal(1);
    r.replace(s("jnumber"), next);
    h.append();
    h.replace(s("org"), r.text(s("org")));
    h.replace(s("firm"), r.text(s("firm")));
    h.replace(s("ident"), r.text(s("ident")));
    h.replace(s("jnumber"), next);
    h.replace(s("jstate"), s(" "));
    h.replace(s("reg"), r.text(s("reg")));
    h.replace(s("currency"), currency);
    h.replace(s("jmatch"), QStringLiteral("*%1").arg(next.to_int()));
    h.replace(s("guestcode"), guestcode);
    h.replace(s("nation2"), nation);
    h.replace(s("transact"), host_->bill_transact());
    h.replace(s("user"), framework::g().user.g_user);
    h.replace(s("wdate"), os::clock::now_value());
    host_->bill_engine().invoiceptype();
    host_->bill_head_moved(h.recno());
    fill_heads();
    choose_head(h.recno());
    return true;
}

bool billing_page::jcmdhdel()
{
    if (!editmode() || !head_open())
        return false;
    // Only an empty bill goes; its component lines are rebuilt (to none) first.
    db::cursor& w = c(s("w_journal"));
    if (w.go_top() && w.on_row())
        return refused(s("msgbox12"));
    db::cursor& h = c(s("s_jhead"));
    const QString key = head_key();
    host_->bill_engine().splitrecords();
    h.seek(key, db::seek_mode::exact);
    if (!c_->booking->lines().empty())
        return refused(s("msgbox12"));
    row_fields::remove(h);
    h.seek(reservation_key());
    fill_heads();
    choose_head(0);
    return true;
}

void billing_page::addrecord()
{
    db::cursor& w = c(s("w_journal"));
    if (!w.on_row())
        return;
    if (!head_open()) {
        w.mark_deleted();
        return;
    }
    db::cursor& h = c(s("s_jhead"));
    db::cursor& r = c(s("s_reser"));
    const xbase::date today = os::clock::hotel_day(framework::g().inst.g_hotelday);
    const xbase::date arrival = r.day(s("arrival"));
    // A sale dated by shift takes the open shift's day.
    xbase::date shift_day;
    if (shift_dating_minutes() > 0) {
        const QString row = desk_shift_row();
        if (!row.isEmpty() && !engines::money::desk_shift::is_closed(row))
            shift_day = engines::money::desk_shift::shift_day(row.left(10));
    }
    const xbase::datetime now = os::clock::now_value();
    const std::pair<const char*, xbase::value> fields[] = {
        {"org", h.get(s("org"))},
        {"firm", h.get(s("firm"))},
        {"ident", h.get(s("ident"))},
        {"jnumber", h.get(s("jnumber"))},
        {"reg", r.get(s("reg"))},
        {"jtype", xbase::value(s(" "))},
        {"jstate", xbase::value(s(" "))},
        // the day of the entry while the guest is in the house, else the arrival; the
        // shift's day at a desk that dates by shift
        {"jben_date", xbase::value(!shift_day.empty()                    ? shift_day
                                   : !arrival.empty() && arrival > today ? arrival
                                                                         : today)},
        {"jdiscount", xbase::value(decimal(0))},
        {"jbuilder", xbase::value(s("6"))},
        {"currency", h.get(s("currency"))},
        {"user", xbase::value(framework::g().user.g_user)},
        {"wdate", xbase::value(now)},
    };
    for (const auto& [f, v] : fields)
        w.replace(s(f), v);
    w.replace(s("sorder"), s("2"));
    db::cursor& j = c(s("s_journal"));
    j.append();
    for (const auto& [f, v] : fields)
        j.replace(s(f), v);
    w.replace(s("jrecno"), decimal(j.recno()));
    writetable();
}

void billing_page::write_row(db::cursor& w, db::cursor& j)
{
    bool changed = false;
    const bool real = !j.day(s("jreal_date")).empty();
    for (int i = 0; i < w.field_count(); ++i) {
        const QString name = w.def().field(i).name.toLower();
        if (grid_only(name) || (real && name == u"jben_date") || name == u"user" || name == u"cdate" || name == u"wdate")
            continue;
        const int to = j.field_index(name);
        if (to >= 0)
            changed |= row_fields::put(j, to, w.get(i));
    }
    if (changed && !j.is_added()) {
        j.replace(s("user"), framework::g().user.g_user);
        j.replace(s("cdate"), os::clock::now_value());
    }
}

void billing_page::writetable()
{
    db::cursor& w = c(s("w_journal"));
    db::cursor& j = c(s("s_journal"));
    if (!w.on_row())
        return;
    const long long rec = w.number(s("jrecno")).to_int();
    try {
        if (rec == 0 || !j.go_record(rec))
            return;
    } catch (const db::error&) {
        return;  // the line is gone: nothing to mirror
    }
    if (j.text(s("jstate")).trimmed().isEmpty())
        write_row(w, j);
}

bool billing_page::jcmdadd()
{
    if (!editmode() || !head_open())
        return false;
    db::cursor& w = c(s("w_journal"));
    w.append();
    addrecord();
    c_->i_grid1->refresh_grid();
    c_->i_grid1->show_current();
    if (const QModelIndex at = c_->i_grid1->currentIndex(); at.isValid())
        c_->i_grid1->setCurrentIndex(c_->i_grid1->model()->index(at.row(), 1));
    refresh_jstate(s("NOPINAD"));
    return true;
}

void billing_page::add_line(const QString& article, const xbase::decimal& price)
{
    if (!editmode() || !head_open())
        return;
    db::cursor& w = c(s("w_journal"));
    w.append();
    addrecord();
    if (!w.on_row())
        return;
    // The posting's own price, not the article's: the row is not filled from the article.
    w.replace(s("article"), article);
    w.replace(s("jquantity"), decimal(1));
    w.replace(s("squantity"), decimal(1));
    w.replace(s("jben_date"), xbase::date());
    w.replace(s("pricea"), price);
    writetable();
    host_->bill_engine().invoicetotal(s("w_journal"));
    writetable();
    refresh_grid(s("N"));
}

void billing_page::set_payment(int which, const xbase::decimal& amount)
{
    forms::form_control* box = which == 2 ? static_cast<forms::form_control*>(c_->i_jpamount2)
                                          : static_cast<forms::form_control*>(c_->i_jpamount1);
    if (!forms::enter(*box))
        return;
    forms::set(*box, xbase::value(amount));
    forms::confirm(*box);
}

bool billing_page::head_rules_hold()
{
    db::cursor& h = c(s("s_jhead"));
    if (!head_of_reservation())
        return false;
    form_.nelv1.clear_errors();
    const bool guestcode = form_.nelv1.check(s("guestcode"), h.get(s("guestcode")));
    const bool nation2 = form_.nelv1.check(s("nation2"), h.get(s("nation2")));
    return guestcode && nation2;
}

void billing_page::take_prepayments()
{
    if (!editmode() || !head_open())
        return;
    db::cursor& h = c(s("s_jhead"));
    const decimal prepaid = host_->bill_engine().invoicepinad(QString(), s("2"));
    if (!prepaid.is_zero() && h.text(s("jptype2")).trimmed().isEmpty())
        host_->bill_engine().invoiceptype();  // the prepayment's own payment type
    set_payment(2, prepaid);
    const decimal left = remaining();
    if (!h.number(s("amount")).is_zero() && left.sign() < 0) {
        const decimal first = h.number(s("jpamount1")) + left;
        set_payment(1, first.sign() < 0 ? decimal() : first);
    }
}

void billing_page::remainder_to_first_payment()
{
    if (!editmode() || !head_open())
        return;
    db::cursor& h = c(s("s_jhead"));
    const decimal fourth = h.number(s("jpamount4"));
    if (fourth.is_zero())
        return;
    set_payment(1, h.number(s("jpamount1")) + fourth);
    row_fields::put(h, s("jpamount4"), decimal());
    refresh_jstate(s("NOPINAD"));
}

void billing_page::focus_issue() { c_->cmdbill->setFocus(); }

bool billing_page::jcmddel()
{
    db::cursor& w = c(s("w_journal"));
    if (!editmode() || !head_open() || !w.on_row())
        return false;
    db::cursor& j = c(s("s_journal"));
    const long long rec = w.number(s("jrecno")).to_int();
    try {
        if (rec != 0 && j.go_record(rec) && j.text(s("jstate")).trimmed().isEmpty())
            row_fields::remove(j);
    } catch (const db::error&) {
        // already gone
    }
    w.mark_deleted();
    w.go_top();
    host_->bill_engine().invoicetotal(s("w_journal"));
    c_->i_grid1->refresh_grid();
    refresh_jstate(s("NOPINAD"));
    return true;
}

bool billing_page::set_cell(const QString& field, const xbase::value& v)
{
    db::cursor& w = c(s("w_journal"));
    if (!editmode() || !head_open() || !w.on_row())
        return false;
    w.replace(field, v);
    return cell_confirmed(field);
}

desk_api::text_library::target billing_page::bill_text_target()
{
    QPointer<billing_page> page(this);
    desk_api::text_library::target t;
    t.text = [page] {
        const db::cursor* w = page ? page->form_.session().find(s("w_journal")) : nullptr;
        return w && w->on_row() ? xbase::rtrim(w->text(s("artd1"))) : QString();
    };
    // the line is no box with a caret: a module takes the place of its text
    t.caret = [] { return 0; };
    t.editing = [page] {
        const db::cursor* w = page ? page->form_.session().find(s("w_journal")) : nullptr;
        return page && page->editmode() && page->head_open() && w && w->on_row();
    };
    t.paste = [page](const QString& text) {
        if (page)
            page->set_cell(s("artd1"), xbase::value(QString(text).replace(s("\r\n"), s(" "))));
    };
    return t;
}

bool billing_page::cell_confirmed(const QString& field_in)
{
    const QString field = field_in.toLower();
    db::cursor& w = c(s("w_journal"));
    if (!editmode() || !head_open() || !w.on_row())
        return false;
    db::cursor& j = c(s("s_journal"));
    f_hq& hq = host_->bill_engine();
    const long long rec = w.number(s("jrecno")).to_int();
    if (rec == 0 || !j.go_record(rec) || !j.text(s("jstate")).trimmed().isEmpty())
        return false;
    if (field == u"article") {
        // The line takes the article only when it changed (the line's own article is the
        // cell's value before the change).
        const QString article = xbase::rtrim(w.text(s("article")));
        if (article != xbase::rtrim(j.text(s("article")))) {
            db::cursor& a = c(s("s_article"));
            db::cursor& h = c(s("s_jhead"));
            if (!article.isEmpty() &&
                !a.seek_fields({h.get(s("org")), h.get(s("firm")), article}, db::seek_mode::exact)) {
                w.replace(s("article"), j.get(s("article")));
                c_->i_grid1->refresh_grid();
                return refused(s("msgbox1104"), article);
            }
            if (!article.isEmpty()) {
                hq.invoicegetprice(s("w_journal"));
                const QString language = hq.language.trimmed().isEmpty() ? framework::g().inst.g_languageorg : hq.language;
                w.replace(s("artd1"), hq.getartd(language, s("s_article")));
                w.replace(s("overnights"), a.get(s("overnights")));
                w.replace(s("account_j"), a.get(s("account_j")));
                w.replace(s("jrefno"), a.get(s("argr2")));
                w.replace(s("vat"), a.get(s("vat")));
                const xbase::date day = w.day(s("jben_date"));
                w.replace(s("jtax"), hq.getjtax(day.empty() ? os::clock::today() : day, a.text(s("vat"))));
                const bool package = !a.text(s("st_incl")).trimmed().isEmpty() && !a.text(s("ar01")).trimmed().isEmpty();
                w.replace(s("jsubtype"), package ? s("3") : a.number(s("overnights")).is_zero() ? s("2") : s("1"));
                if (a.number(s("overnights")).is_zero())
                    w.replace(s("arrivals"), decimal(0));
                if (w.number(s("jquantity")).is_zero())
                    w.replace(s("jquantity"), decimal(1));
            }
        }
    }
    w.replace(s("squantity"), w.get(s("jquantity")));
    writetable();
    hq.invoicetotal(s("w_journal"));
    writetable();
    c_->i_grid1->refresh_grid();
    refresh_jstate(s("NOPINAD"));
    return true;
}

// --- what a host drives ----------------------------------------------------------------------

bool billing_page::new_bill_enabled() const { return c_->i_jcmdhadd->isEnabled(); }

bool billing_page::issue_enabled() const { return c_->cmdbill->isEnabled(); }

bool billing_page::add_article(const QString& article, const xbase::decimal& quantity)
{
    // A new line, its quantity and article set, then the article cell confirmed as the
    // user's typing would: the line never had this article, so it is filled from it.
    if (!jcmdadd())
        return false;
    db::cursor& w = c(s("w_journal"));
    if (!w.on_row())
        return false;
    w.replace(s("jquantity"), quantity);
    w.replace(s("squantity"), quantity);
    w.replace(s("article"), xbase::value(article));
    return cell_confirmed(s("article"));
}

bool billing_page::article_drop_fits(const QString& house) const
{
    if (!editmode() || !head_open())
        return false;
    db::cursor& h = c(s("s_jhead"));
    return house == framework::house_key::of_row(h).key();
}

bool billing_page::article_dropped(int row, const QString& article)
{
    if (!article_drop_fits(framework::house_key::of_row(c(s("s_jhead"))).key()))
        return false;
    const xbase::value number(form_.session().padded(s("s_article"), s("article"), article.trimmed()));
    // onto an article line: that line's article, as typed into its cell
    db::cursor& w = c(s("w_journal"));
    if (row >= 0 && c_->i_grid1->model_().go_row(row) && w.on_row() && w.text(s("jtype")) != u"P") {
        c_->i_grid1->show_current();
        return set_cell(s("article"), number);
    }
    // elsewhere: a new line of it
    return add_article(number.text(), decimal(1));
}

void billing_page::choose_payment(const QString& type)
{
    if (!head_open())
        return;
    forms::form_control& box = *c_->i_jptype1;
    if (!forms::enter(box))
        return;
    forms::set(box, xbase::value(type));
    forms::confirm(box);
}

void billing_page::reread(bool keep_payments)
{
    fill_heads();
    fill_lines();
    c_->i_grid1->refresh_grid();
    refresh_jstate(keep_payments ? s("NOPINAD") : QString());
}

void billing_page::rebuild_split()
{
    if (!head_open())
        return;
    const QString key = head_key();
    host_->bill_engine().splitrecords();
    c(s("s_jhead")).seek(key, db::seek_mode::exact);
    refresh_grid();
    c(s("w_journal")).go_bottom();
    c_->i_grid1->show_current();
}

// --- payments and guest code ---------------------------------------------------------------

void billing_page::payment2_before() { payment2_before_ = c(s("s_jhead")).number(s("jpamount2")); }

void billing_page::payment_valid()
{
    db::cursor& h = c(s("s_jhead"));
    const decimal limit = decimal(999999999999LL);
    for (const char* f : {"jpamount1", "jpamount2"})
        if (h.number(s(f)) > limit)
            h.replace(s(f), decimal(0));
    refresh_jstate(s("NOPINAD"));
}

void billing_page::payment2_valid()
{
    db::cursor& h = c(s("s_jhead"));
    payment_valid();
    const decimal total = h.number(s("amount"));
    const decimal p1 = h.number(s("jpamount1")), p2 = h.number(s("jpamount2"));
    if (total.is_zero() && p1.is_zero() && p2.sign() < 0)
        h.replace(s("jpamount1"), p2.abs());
    else if (!total.is_zero() && remaining().is_zero() && !p1.is_zero() && p2.sign() > 0)
        h.replace(s("jpamount1"), p1 + (payment2_before_ - p2));
    refresh_jstate(s("NOPINAD"));
}

void billing_page::guestcode_valid()
{
    db::cursor& h = c(s("s_jhead"));
    db::cursor& r = c(s("s_reser"));
    const QString code = h.text(s("guestcode"));
    if (code.trimmed().isEmpty() || code == r.text(s("guestcodep")))
        return;
    if (!form_.isVisible() || forms::messages::ask(form_.nelv1, s("msgbox45"), &form_))
        r.replace(s("guestcodep"), code);
}

// --- issue and void ------------------------------------------------------------------------

bool billing_page::refused(const QString& row, const QString& detail)
{
    forms::question q = forms::messages::notice_texts(form_.nelv1, row);
    if (!detail.isEmpty())
        q.message = q.message.trimmed() + u' ' + detail;
    forms::messages::tell(q.caption, q.message, forms::notice_icon::warning, &form_, s("s_reser"));
    return false;
}

bool billing_page::enter_edit()
{
    if (editmode())
        return true;
    host_->bill_bar().cmdedit_click(true);
    return editmode();
}

void billing_page::end_edit()
{
    // Nothing is pending after the bill's own write: undo only leaves edit mode.
    if (editmode())
        host_->bill_bar().cmdedit_click(true);
}

bool billing_page::cmdbill_click(const QString& quiet)
{
    if (framework::g().user.g_r07 || !head_of_reservation())
        return false;
    const QString state = c(s("s_jhead")).text(s("jstate")).trimmed();
    try {
        if (state.isEmpty())
            return issue(!quiet.isEmpty());
        if (state == u"2")
            return void_bill(!quiet.isEmpty());
    } catch (const db::error& e) {
        // A table the steps before the write could not read (another desk's long write):
        // nothing was written; the form is undone as after a failed write.
        host_->bill_voiding(false);
        if (editmode())
            host_->bill_bar().cmdedit_click(true);
        forms::messages::tell(s("Nelv - Database"), s("Problem (please undo and retry): ") + e.cause(),
                              forms::notice_icon::warning, &form_, s("s_reser"));
        refresh_grid();
    }
    return false;
}

namespace {
struct busy_scope {
    bool& b;
    explicit busy_scope(bool& flag) : b(flag) { b = true; }
    ~busy_scope() { b = false; }
};
}  // namespace

bool billing_page::issue(bool quiet)
{
    const busy_scope busy(busy_);
    db::session& ss = form_.session();
    db::cursor& h = c(s("s_jhead"));
    // Fiscal receipts belong to the cash desk: a sale of a German house is signed on the
    // desk's device (Italian and Polish houses report at the shift's end); a reservation's
    // bill of a house with a fiscal mode is refused.
    const bool signs_receipt = cash_mode() && fiscal_mode() == u"6";
    if (signs_fiscally() && !cash_mode())
        return refused(s("msgbox1102"));
    if (desk().isEmpty())
        return refused(s("msgbox1105"));
    // The bill by its key: an appended head changes its record number when it is saved.
    const QString head_key = this->head_key();
    const auto go_head = [&] { return h.seek(head_key, db::seek_mode::exact); };
    const bool was_editing = editmode();
    if (!enter_edit())
        return false;
    go_head();
    // A refusal from here on leaves the form as it was: in edit mode with the user's own
    // changes when the user was editing, else out of it.
    std::unique_ptr<engines::common::buffer_guard> before;
    const auto give_up = [&](const QString& row, const QString& detail = {}) {
        if (before)
            before->restore();
        if (!was_editing)
            end_edit();
        go_head();
        refresh_grid();
        return row.isEmpty() ? false : refused(row, detail);
    };
    if (!head_open())
        return give_up({});

    // What the reservation's own save derives comes first: the bill is issued as stored.
    nelv& n = form_.nelv1;
    n.clear_errors();
    if (host_->bill_bar().hooks.checkall)
        host_->bill_bar().hooks.checkall();
    if (!n.errorm.trimmed().isEmpty()) {
        m_errormsg::show_messages(n.errorm);
        return give_up({});
    }
    if (!host_->bill_derive()) {
        forms::messages::tell(s("Nelv"), host_->bill_engine().last_error(), forms::notice_icon::warning, &form_, s("s_reser"));
        return give_up({});
    }
    go_head();
    before = std::make_unique<engines::common::buffer_guard>(ss);
    const xbase::date day = os::clock::hotel_day(framework::g().inst.g_hotelday);
    c_->booking->prepare(day);
    go_head();
    // A bill without any amount and payment is left alone.
    bool any_payment = false;
    for (int k = 1; k <= 4; ++k)
        any_payment = any_payment || !h.number(QStringLiteral("jpamount%1").arg(k)).is_zero();
    if (h.number(s("amount")).is_zero() && !any_payment && c_->booking->lines().empty())
        return give_up({});
    // A cash sale without payments entered is paid whole with payment type 1.
    if (cash_mode() && !h.text(s("jptype1")).trimmed().isEmpty() && h.number(s("jpamount1")).is_zero() &&
        h.number(s("jpamount2")).is_zero() && h.number(s("jpamount3")).is_zero())
        h.replace(s("jpamount1"), h.number(s("amount")));
    if (!remaining().is_zero() && h.text(s("jptype4")).trimmed().isEmpty())
        return give_up(s("msgbox1103"));
    // Card payments: a payment article on an account the terminals know.
    const std::vector<card_payment> cards = card_payments();
    for (const card_payment& p : cards)
        if (p.kind.isEmpty())
            return give_up(s("msgbox1106"), p.type.trimmed());
    // A sale leaves its holder under the desk's posting number: without the journal row it
    // would have none, and every sale of the desk the same identity.
    if (cash_mode() && !n.number(s("journalno")))
        return give_up(s("msgbox1111"));
    // A desk that dates by shift books on an open shift only while it is young enough
    // and after the guest-ledger cut-off.
    if (const long long minutes = shift_dating_minutes(); minutes > 0) {
        const QString row = desk_shift_row();
        if (!row.isEmpty() && !engines::money::desk_shift::is_closed(row) &&
            engines::money::desk_shift::shift_expired(row.left(10), os::clock::now(), minutes, c_->booking->cutoff())) {
            n.clear_errors();
            if (!n.check(s("jdayno"), xbase::value(s("N")))) {
                m_errormsg::show_messages(n.errorm, true, form_.form_name(), &form_);
                return give_up({});
            }
        }
    }
    if (!quiet && !forms::messages::ask(n, s("msgbox1107"), &form_))
        return give_up({});
    // The terminals charge what they have not approved for this bill yet; an approval is
    // logged at once, pending, and the booking settles it.
    if (!cards.empty()) {
        const QString failure = charge_cards(cards);
        go_head();
        if (!failure.isEmpty()) {
            m_errormsg::show_messages(failure, true, form_.form_name(), &form_);
            return give_up({});
        }
    }
    const QString bill_org = h.text(s("org")), bill_firm = h.text(s("firm")), bill_ident = h.text(s("ident"));
    const int bill_number = int(h.number(s("jnumber")).to_int());
    // read before the write settles the pending rows
    const std::vector<card_booking> approvals =
        cards.empty() ? std::vector<card_booking>() : card_bookings(bill_org, bill_firm, bill_ident, bill_number);
    std::function<QString()> receipt_data;
    if (signs_receipt)
        receipt_data = [this] { return receipt_process_data(); };

    const long long receipt = write_bill(head_key, [&](const engines::money::desk_numbers& r) {
        if (!cards.empty())
            framework::card_log::settle(ss, bill_org, bill_firm, bill_ident, bill_number,
                                        {r.journal, xbase::decimal(r.journalno), xbase::decimal(r.posting),
                                         xbase::decimal(r.receipt), r.desk, r.jdayno});
        // payments of a desk that dates by shift carry the shift's day
        c_->booking->book(r, host_->bill_transact(), day,
                          shift_dating_minutes() > 0 ? engines::money::desk_shift::shift_day(r.jdayno) : xbase::date());
        if (!cards.empty())
            book_card_accounts(approvals, cards);
        // A cash sale leaves the holder: head and lines under desk, journal and posting.
        return cash_mode() ? c_->booking->rekey(engines::money::journal::desk_ident(r.desk, r.journal, r.posting)) : head_key;
    }, [&](const QString& why) { return give_up(why); }, receipt_data);
    if (receipt == 0)
        return false;
    LastTransaction = xbase::padr(desk(), 3) + u'/' + xbase::padl(QString::number(receipt), 8, u'0') + u' ' +
                      h.text(s("currency")).trimmed() + u' ' + xbase::alltrim(xbase::str(h.number(s("amount")), 15, 2));
    framework::run_log::write(form_.form_name(), s("receipt ") + LastTransaction);
    if (cash_mode())
        after_sale();
    return true;
}

long long billing_page::write_bill(const QString& head_key, const std::function<QString(const engines::money::desk_numbers&)>& step,
                                const std::function<bool(const QString&)>& refusal, const std::function<QString()>& receipt_data,
                                const std::function<QString(const engines::money::desk_numbers&)>& last)
{
    // The bill goes through the desk booking step: the receipt and posting numbers are drawn
    // inside its transaction under the desk's and the journal's locks, so a write that fails
    // gives its numbers back and two desks never draw the same one.
    db::session& ss = form_.session();
    db::cursor& h = c(s("s_jhead"));
    db::cursor& holder = c(s("s_reser"));
    engines::money::desk_booking booking(ss, form_.nelv1, framework::g());
    engines::money::desk_event e;
    e.desk = desk();
    e.transact = h.text(s("transact"));
    // an installation without journal row books its reservation bills with blank postings
    e.needs_journal = cash_mode();
    e.on_closed = framework::g().inst.g_aopenpos == u"Y" ? engines::money::desk_event::closed_desk::reopen
                                                         : engines::money::desk_event::closed_desk::refuse;
    h.seek(head_key, db::seek_mode::exact);
    e.head = &h;
    e.head_recno = h.recno();
    e.reservation = &holder;
    e.reservation_recno = holder.on_row() ? holder.recno() : 0;
    QString stand_on;
    e.write = [&](const engines::money::desk_numbers& nb) {
        h.seek(head_key, db::seek_mode::exact);
        stand_on = step(nb);
        if (const std::optional<QString> state = host_->bill_state())
            holder.replace(s("billed"), *state);
        return QString();
    };
    if (host_->bill_bar().hooks.saved_tables)
        e.tables = host_->bill_bar().hooks.saved_tables();
    e.last = last;
    // A receipt of a German house: the desk's device signs the head as the step leaves it,
    // after the locks and numbers, just before the commit.
    std::unique_ptr<engines::money::fiscal_de_signer> device;
    std::unique_ptr<engines::money::receipt_signer> receipt;
    engines::money::function_signer watched;
    bool device_refused = false;
    if (receipt_data) {
        device = std::make_unique<engines::money::fiscal_de_signer>(form_.nelv1, framework::g());
        receipt = std::make_unique<engines::money::receipt_signer>(*device, receipt_data);
        watched.on_sign = [&](const engines::money::desk_signing& w) {
            engines::money::desk_signer::result got = receipt->sign(w);
            device_refused = !got.ok;
            return got;
        };
        watched.on_unbooked = [&](const engines::money::desk_signing& w, const QString& signature, const QString& why) {
            receipt->unbooked(w, signature, why);
        };
        booking.set_signer(&watched);
        e.process_type = s("Kassenbeleg-V1");
        e.process_data = s("Beleg^");
    }
    const engines::money::desk_outcome r = booking.book(e);
    if (!r && device_refused) {
        // the device refused: the booking put every buffer back, the sale stays as it was
        refusal({});
        forms::messages::tell(form_.nelv1, r.failure(), &form_, s("s_reser"));   // "msgbox15", the device's words after it
        return 0;
    }
    if (!r) {
        if (r.why() != u"msgbox15") {
            refusal(r.why());
            return 0;
        }
        // A failed write undoes the form's changes, as the bar's undo does.
        host_->bill_bar().cmdedit_click(true);
        forms::messages::tell(s("Nelv - Database"), s("Problem (please undo and retry): ") + forms::messages::reason_text(form_.nelv1, r.told),
                              forms::notice_icon::warning, &form_, s("s_reser"));
        refresh_grid();
        return 0;
    }
    c(s("s_reser")).unlock_all();
    // The bill is stored: what follows brings the form and the page up to date. A failure of
    // it (another desk holding the files past the wait) is not a failed write; told as one,
    // the desk would issue again, and a second issue of a booked bill voids it.
    try {
        if (host_->bill_bar().hooks.afterupdaterows)
            host_->bill_bar().hooks.afterupdaterows(s("P"));
        end_edit();
        // By key: a head appended in this edit has another record number since the save.
        h.seek(stand_on, db::seek_mode::exact);
        fill_heads();
        refresh_grid();
    } catch (const db::error& err) {
        try {
            end_edit();
        } catch (const db::error&) {
            // the form is left in edit mode with nothing pending; the notice below says why
        }
        refused(s("msgbox1110"), QString::number(r.numbers.receipt) + s(" (") + err.cause() + u')');
    }
    return r.numbers.receipt;
}

QString billing_page::fiscal_mode() const
{
    db::cursor* house = form_.session().find(s("s_firm"));
    return house && house->on_row() ? house->text(s("sigcreate")).trimmed() : QString();
}

bool billing_page::signs_fiscally() const
{
    const QString mode = fiscal_mode();
    return !mode.isEmpty() && mode != u"0";
}

std::vector<billing_page::card_payment> billing_page::card_payments() const
{
    std::vector<card_payment> out;
    db::session& ss = form_.session();
    db::cursor& h = c(s("s_jhead"));
    db::cursor* a = ss.find(s("s_article"));
    if (!a)
        return out;
    db::order_guard keep(a);
    a->set_order(s("lkey"));
    for (int k = 1; k <= 4; ++k) {
        const QString type = h.text(QStringLiteral("jptype%1").arg(k));
        const xbase::decimal amount = h.number(QStringLiteral("jpamount%1").arg(k));
        if (amount.is_zero() || type.trimmed().isEmpty())
            continue;
        if (!a->seek_fields({h.get(s("org")), h.get(s("firm")), type}, db::seek_mode::exact))
            continue;
        const QString account = a->text(s("account_j")).trimmed();
        if (!account.startsWith(u'*'))
            continue;
        // "*reader" the first terminal's payment, "*reader2" the second's, "*auth" an
        // authorisation on the first; another "*" account names no terminal
        QString kind, driver = s("card");
        if (account == u"*reader")
            kind = s(" ");
        else if (account == u"*reader2")
            kind = s("2"), driver = s("card2");
        else if (account == u"*auth")
            kind = s("A");
        auto same = std::find_if(out.begin(), out.end(), [&](const card_payment& p) { return !kind.isEmpty() && p.kind == kind; });
        if (same != out.end()) {
            same->amount += amount;
            if (!same->types.contains(type.trimmed()))
                same->types << type.trimmed();
        } else
            out.push_back({type, kind, driver, amount, {type.trimmed()}});
    }
    return out;
}

QString billing_page::charge_cards(const std::vector<card_payment>& cards)
{
    db::session& ss = form_.session();
    nelv& n = form_.nelv1;
    db::cursor& h = c(s("s_jhead"));
    const QString org = h.text(s("org")), firm = h.text(s("firm")), ident = h.text(s("ident"));
    const int jnumber = int(h.number(s("jnumber")).to_int());
    const QString currency = h.text(s("currency"));
    const QString desk_code = desk().trimmed();
    // The desk's terminal: port and password of its "posd" entry; a desk without one, or a
    // workstation without the driver, leaves the terminal step out.
    QString port, password;
    if (n.code(s("posd"), xbase::value(desk_code))) {
        const engines::common::posd_control posd(n.control());
        port = posd.terminal_port();
        password = posd.stored_password();
    }
    if (port.isEmpty() || password.isEmpty())
        return {};
    const framework::card_desk terminal = framework::card_desk::of(port, password, desk_code, ss.inst().root());
    // The shift and the journal the pending rows name until the booking settles them.
    QString shift, journal;
    xbase::decimal journalno;
    if (n.number(s("pos-") + desk_code.toLower()))
        shift = n.c_number().text(s("anumber")).left(10);
    if (n.number(s("journalno"))) {
        journal = n.c_number().text(s("anumber")).left(2);
        journalno = n.c_number().number(s("nnumber"));
    }
    for (const card_payment& p : cards) {
        const xbase::decimal rest = p.amount - framework::card_log::pending_amount(ss, org, firm, ident, jnumber, p.kind);
        if (rest.is_zero() || !devices::card_driver_present(p.driver))
            continue;
        std::unique_ptr<devices::card_terminal> driver = devices::make_card_driver(p.driver);
        framework::card_request r;
        r.operation = framework::card_operation::auth;
        r.currency = currency;
        r.cents = (rest * xbase::decimal(100)).round(0).to_int();
        r.password = terminal.password;
        r.port = terminal.port;
        if (p.kind == u"A")
            r.inst = s("*AUTH");
        framework::card_prompt(n, s("msgbox47"), r);
        r.pause = framework::card_pause;
        forms::form_card_host host(form_);
        const framework::card_outcome o = framework::card_call(driver.get(), host, r);
        host.status(QString());
        if (!o.ok) {
            driver->clear_details();
            return o.message;
        }
        framework::card_log_entry e;
        e.org = org;
        e.firm = firm;
        e.journal = journal;
        e.journalno = journalno;
        e.jposno = desk_code;
        e.jdayno = shift;
        e.ident = ident;
        e.jnumber = jnumber;
        e.ccvcx = p.kind;
        e.amount = rest;
        e.currency = currency;
        e.user = framework::g().user.g_user;
        QString problem;
        const bool logged = framework::card_log::append(ss, e, *driver, problem);
        driver->clear_details();
        if (!logged) {
            framework::run_log::write(form_.form_name(), s("card log row not written: ") + problem);
            return s("The card log could not be written: ") + problem;
        }
    }
    return {};
}

std::vector<billing_page::card_booking> billing_page::card_bookings(const QString& org, const QString& firm,
                                                                    const QString& ident, int jnumber) const
{
    // the latest approval of each kind that named an account or a text
    std::vector<card_booking> out;
    for (const framework::card_record& r : framework::card_log::pending(form_.session(), org, firm, ident, jnumber)) {
        if (r.account_j.isEmpty() && r.artd1.isEmpty())
            continue;
        const QString kind = r.ccvcx.leftJustified(1, u' ');
        std::erase_if(out, [&](const card_booking& b) { return b.kind == kind; });
        out.push_back({kind, r.account_j, r.artd1});
    }
    return out;
}

void billing_page::book_card_accounts(const std::vector<card_booking>& bookings, const std::vector<card_payment>& cards)
{
    for (const card_payment& p : cards)
        for (const card_booking& b : bookings)
            if (b.kind == p.kind.leftJustified(1, u' '))
                c_->booking->book_payments_on(p.types, b.account, b.text);
}

QString billing_page::receipt_process_data() const
{
    // The head as the booking step leaves it: its VAT totals, and its payment lines as cash
    // where they meet the house's cash condition (code "bar2" of list "germany"), else not
    // cash; without that condition no payment is cash.
    db::cursor& h = c(s("s_jhead"));
    db::cursor& j = c(s("s_journal"));
    engines::money::receipt_vat rates[4];
    for (int k = 0; k < 4; ++k)
        rates[k] = {h.number(QStringLiteral("jtax%1").arg(k + 1)), h.number(QStringLiteral("jgross%1").arg(k + 1))};
    xbase::decimal cash, noncash;
    {
        db::order_guard keep(&j);
        const engines::money::cash_condition is_cash(form_.session(), engines::money::cash_condition::of(form_.nelv1), j, h, framework::g());
        for (const long long rec : c_->booking->lines()) {
            if (!j.go_record(rec) || j.text(s("jtype")) != u"P")
                continue;
            (is_cash.met() ? cash : noncash) += j.number(s("amount"));
        }
    }
    return engines::money::receipt_process_data(rates, engines::money::receipt_vat_threshold(form_.nelv1), cash, noncash);
}

std::vector<xbase::value> billing_page::head_fields() const
{
    // the head's key fields in order ident, which its journal lines begin with
    const db::cursor& h = c(s("s_jhead"));
    return {h.get(s("org")), h.get(s("firm")), h.get(s("ident")), h.get(s("jnumber"))};
}

QString billing_page::head_key() const { return c(s("s_jhead")).key_of(head_fields(), s("ident")); }

bool billing_page::void_bill(bool quiet)
{
    const busy_scope busy(busy_);
    db::cursor& h = c(s("s_jhead"));
    if (signs_fiscally())
        return refused(s("msgbox1102"));
    const QString transact = h.text(s("transact")).trimmed();
    if (!transact.isEmpty() && transact != u"05" && transact != u"10")
        return false;
    if (desk().isEmpty())
        return refused(s("msgbox1105"));
    if (!quiet && !forms::messages::ask(form_.nelv1, s("msgbox1108"), &form_))
        return false;
    const QString key = head_key();
    const bool was_editing = editmode();
    if (!enter_edit())
        return false;
    const auto give_up = [&](const QString& row) {
        if (!was_editing)
            end_edit();
        return row.isEmpty() ? false : refused(row);
    };
    h.seek(key, db::seek_mode::exact);
    if (!head_of_reservation() || h.text(s("jstate")) != u"2")
        return give_up({});
    db::cursor& r = c(s("s_reser"));
    const decimal number = r.number(s("jnumber")) + decimal(1);
    if (number > decimal(9981))
        return give_up(s("msgbox1101"));
    // A card-paid head is reversed at the terminal of the driver that took it, as the
    // journal's void does: the last step before the commit, logged under the storno.
    engines::money::card_reversal card(form_.session(), form_.nelv1, engines::money::card_reversal::driver_choice::of_row, framework::g());
    forms::form_card_host card_host(form_);
    card.host = &card_host;
    card.pause = framework::card_pause;
    {
        const QString refusal = card.find({h.text(s("org")), h.text(s("firm")), h.text(s("ident")), int(h.number(s("jnumber")).to_int()),
                                           h.text(s("journal")), h.number(s("journalno")), h.number(s("journalpno")),
                                           h.text(s("currency"))},
                                          desk().trimmed());
        if (!refusal.isEmpty()) {
            m_errormsg::show_messages(refusal, true, form_.form_name(), &form_);
            return give_up({});
        }
    }
    const xbase::date day = os::clock::hotel_day(framework::g().inst.g_hotelday);
    QString terminal_error;
    host_->bill_voiding(true);
    const long long receipt = write_bill(
        key,
        [&](const engines::money::desk_numbers& rc) {
            r.replace(s("jnumber"), number);
            c_->booking->storno(rc, int(number.to_int()), day);
            return head_key();   // the storno receipt
        },
        [&](const QString& why) {
            if (why != u"terminal")
                return give_up(why);
            give_up({});
            m_errormsg::show_messages(terminal_error, true, form_.form_name(), &form_);
            return false;
        },
        {},
        [&](const engines::money::desk_numbers& rc) {
            QString detail;
            const QString why = card.step(rc, rc.journal, int(number.to_int()), terminal_error, detail);
            if (why == u"msgbox15")
                framework::run_log::write(form_.form_name(), s("card reversal not logged: ") + detail);
            return why;
        });
    host_->bill_voiding(false);
    if (receipt == 0) {
        // The terminal reversed the payment but the void was not stored: the reversal waits
        // on the voided head, and the next void finishes it without charging back twice.
        QString problem;
        if (!card.keep(problem) && !problem.isEmpty())
            framework::run_log::write(form_.form_name(), s("card reversal not logged: ") + problem);
    }
    return receipt != 0;
}

// --- print ---------------------------------------------------------------------------------

QString billing_page::invoice_layout(QString* last) const
{
    // reports\r_invoice in the user's language first, then without a language
    const QString base = QStringLiteral("reports\\r_invoice");
    const QString lang = framework::g().inst.g_language.trimmed();
    QStringList names;
    if (!lang.isEmpty())
        names << report::layout_finder::with_extension(base + lang);
    names << report::layout_finder::with_extension(base);
    if (last)
        *last = names.back();
    return report::layout_finder(framework::program_folder()).first_existing(names);
}

void billing_page::fill_print_lines()
{
    // The bill's own lines in the order the page shows them: article, net-tax and component
    // lines; the payments are the head's and print below the totals.
    db::session& ss = form_.session();
    if (!ss.find(s("w_jprint")))
        ss.create_work(s("w_jprint"), s("w_journal"));
    db::cursor& out = ss.at(s("w_jprint"));
    db::cursor& w = c(s("w_journal"));
    std::vector<std::vector<xbase::value>> rows;
    const long long at = w.on_row() ? w.recno() : 0;
    const int jtype = w.field_index(s("jtype"));
    for (bool on = w.go_top(); on && w.on_row(); on = w.skip()) {
        if (w.get_text(jtype) == u"P")
            continue;
        std::vector<xbase::value> v(size_t(w.field_count()));
        for (int i = 0; i < w.field_count(); ++i)
            v[size_t(i)] = w.get(i);
        rows.push_back(std::move(v));
    }
    if (at)
        w.go_record(at);
    out.refill(rows);
    out.go_top();
}

QStringList billing_page::recipient_lines() const
{
    // The invoice recipient, else the customer, else the reservation guest, as the address
    // block prints it: name, addition, street, post code and city, country.
    db::cursor& r = c(s("s_reser"));
    db::cursor* firm = form_.session().find(s("s_firm"));
    db::cursor* guests = form_.session().find(s("s_guest1"));
    if (!firm || !guests || !firm->on_row() || !r.on_row())
        return {};
    for (const char* role : {"guest_i", "guest_g", "guest_r"}) {
        const QString number = r.text(s(role));
        if (number.trimmed().isEmpty())
            continue;
        guests->set_order(s("lkey"));
        const framework::house_key file = framework::house_key::of_row(*firm, "orgc", "firmc");
        if (!guests->seek_fields({file.org(), file.firm(), number}, db::seek_mode::exact))
            continue;
        const auto t = [&](const char* f) { return guests->text(s(f)).trimmed(); };
        QStringList lines{(t("name2") + u' ' + t("name1")).trimmed(), t("name3"), t("street"),
                          t("zip_city").isEmpty() ? (t("zip") + u' ' + t("city")).trimmed() : t("zip_city"), t("country")};
        lines.removeAll(QString());
        return lines;
    }
    return {};
}

void billing_page::after_sale()
{
    // The receipt just issued, as the cash desk hands it over: the drawer, the print in the
    // form's receipt mode (check default "printer": "N", "Y", "V", "E", "A"; other values
    // print nothing), then the host starts the next bill. Where no mode is set the desk
    // offers the receipt, whichever way the sale was paid, and prints it as the print button
    // does (nothing is offered where the bill's layout is not installed).
    issued_key_ = head_key();
    host_->bill_open_drawer();
    const QString mode = form_.nelv1.default_value(s("printer"), xbase::value(QString())).text().trimmed().toUpper();
    if (mode == u"N" || mode == u"Y" || mode == u"V" || mode == u"E" || mode == u"A")
        print(mode);
    else if (mode.isEmpty() && !invoice_layout().isEmpty() && forms::messages::ask(form_.nelv1, s("msgbox1112"), &form_))
        print(output_menu::click_mode());
    issued_key_.clear();
    host_->bill_issued(LastTransaction);
}

bool billing_page::print(const QString& mode)
{
    // The current bill of the reservation, or on the cash desk the receipt just issued.
    const bool issued = issued_receipt();
    if ((!head_of_reservation() && !issued) || mode.isEmpty())
        return false;
    const busy_scope busy(busy_);
    db::session& ss = form_.session();
    db::cursor& h = c(s("s_jhead"));
    f_hq& hq = host_->bill_engine();
    QString last;
    const QString file = invoice_layout(&last);
    if (file.isEmpty())
        return refused(s("msgbox1109"), last);
    // The package lines' VAT breakdown, and an open bill's rate totals as its lines stand.
    hq.invoicesplittax();
    const QString key = head_key();
    if (editmode() && head_open()) {
        db::cursor& j = c(s("s_journal"));
        db::order_guard keep(&j);
        j.set_order(s("ident"));
        j.seek(key);
        hq.invoicetotal(s("s_journal"));
        h.seek(key, db::seek_mode::exact);
    }
    if (issued)
        fill_lines();
    fill_print_lines();
    db::cursor* guests = ss.find(s("s_guest1"));
    const long long guest_at = guests && guests->on_row() ? guests->recno() : 0;
    const QString guest_order = guests ? guests->order() : QString();
    // The recipient's row stays current while the run lasts: the export's mail takes its
    // address and language from it.
    const QStringList address = recipient_lines();

    auto self = std::make_shared<report::exposed_object>(s("s_reser11"));
    self->property_value(s("caption"), xbase::value(form_.caption()));
    self->property_value(s("name"), xbase::value(s("s_reser11")));
    self->property_value(s("corg"), xbase::value(form_.corg));
    self->property_value(s("cfirm"), xbase::value(form_.cfirm));
    for (int n = 1; n <= 5; ++n)
        self->property_value(QStringLiteral("recipient%1").arg(n), xbase::value(n <= address.size() ? address.at(n - 1) : QString()));
    for (int n = 1; n <= 4; ++n) {
        const QString type = h.text(QStringLiteral("jptype%1").arg(n));
        self->property_value(QStringLiteral("ptext%1").arg(n),
                             xbase::value(type.trimmed().isEmpty() ? QString() : hq.getptype(type).trimmed()));
    }
    self->property_value(s("remaining"), xbase::value(remaining()));

    forms::report_output out;
    out.form = &form_;
    out.request.session = &ss;
    out.request.cursor = s("w_jprint");
    out.request.folder = framework::program_folder();
    out.request.clock = [] { return os::clock::now(); };
    out.request.expose(s("p_this"), self);
    out.request.expose(s("w_this"), self);
    out.layouts = {file};
    out.callid = s("s_reser11");
    const long long receipt = h.number(s("jinvno")).to_int();
    out.file_name = report::export_file_name::make(
        QStringLiteral("invoice-%1-%2").arg(xbase::alltrim(c(s("s_reser")).text(s("reg"))), receipt ? QString::number(receipt)
                                                                                                     : QString::number(h.number(s("jnumber")).to_int())),
        os::clock::now());
    const bool ran = out.run(mode);
    if (guests) {
        guests->set_order(guest_order);
        if (guest_at)
            guests->go_record(guest_at);
    }
    h.seek(key, db::seek_mode::exact);
    return ran;
}

bool billing_page::cmdpv_click() { return print(s("V")); }

bool billing_page::cmdpr_click() { return print(output_menu::click_mode()); }

bool billing_page::print_bill(bool menu)
{
    // a copy for the guest: nothing, and no word, where the bill's layout is missing
    if (invoice_layout().isEmpty())
        return false;
    if (!menu)
        return cmdpr_click();
    return print(output_menu::mode_of(output_menu::popup004_export(form_.nelv1, c_->cmdpr->mapToGlobal(c_->cmdpr->rect().center()))));
}

// --- guest-ledger split -------------------------------------------------------------------

QString billing_page::jcmdhsp2_user(const xbase::date& cutoff_in, const QString& article_in)
{
    const xbase::date cutoff = cutoff_in.empty() ? os::clock::today().add_days(-1) : cutoff_in;
    const QString article = article_in.trimmed().isEmpty() ? s("00") : article_in.trimmed();
    db::cursor& h = c(s("s_jhead"));
    db::cursor& j = c(s("s_journal"));
    db::cursor& r = c(s("s_reser"));
    f_hq& hq = host_->bill_engine();
    if (!head_open())
        return s("NO");
    if (r.number(s("jnumber")) > decimal(9980))
        return s("ER");
    const QString open_key = head_key();

    // The lines of the period: article lines count in the balancing lines, net-tax lines
    // go, component rows move with their lines.
    std::vector<long long> moved, dropped;
    std::map<xbase::date, decimal> by_day;
    decimal total;
    for (long long rec : c_->booking->lines()) {
        if (!j.go_record(rec))
            continue;
        const xbase::date day = j.day(s("jben_date"));
        const QString type = j.text(s("jtype"));
        if (day.empty() || day > cutoff || (type != u" " && type != u"S"))
            continue;
        if (type == u" " && j.text(s("jbuilder")) == u"2") {
            dropped.push_back(rec);
            continue;
        }
        moved.push_back(rec);
        if (type == u" ") {
            by_day[day] += j.number(s("amount"));
            total += j.number(s("amount"));
        }
    }
    if (by_day.empty())
        return s("NO");
    if (!enter_edit())
        return s("ER");
    busy_ = true;
    h.seek(open_key, db::seek_mode::exact);

    // The new bill takes the open bill's currency, guest code and nationality.
    QString currency = h.text(s("currency"));
    if (currency.trimmed().isEmpty())
        currency = framework::g().inst.g_currency;
    QString guestcode = h.text(s("guestcode")), nation = h.text(s("nation2"));
    if (guestcode.trimmed().isEmpty())
        guestcode = customer_field(s("guestcode"));
    if (nation.trimmed().isEmpty())
        nation = customer_field(s("nation2"));
    const QString transact = h.text(s("transact")).trimmed().isEmpty() ? host_->bill_transact()
                                                                        : h.text(s("transact"));
    const decimal next = r.number(s("jnumber")) + decimal(1);
    r.replace(s("jnumber"), next);
    const xbase::datetime now = os::clock::now_value();
    const QString user = framework::g().user.g_user;
    h.append();
    const std::pair<const char*, xbase::value> head_fields[] = {
        {"org", xbase::value(r.text(s("org")))},
        {"firm", xbase::value(r.text(s("firm")))},
        {"ident", xbase::value(r.text(s("ident")))},
        {"jnumber", xbase::value(next)},
        {"jstate", xbase::value(s(" "))},
        {"reg", xbase::value(r.text(s("reg")))},
        {"currency", xbase::value(currency)},
        {"jmatch", xbase::value(xbase::dtoc(cutoff))},
        {"guestcode", xbase::value(guestcode)},
        {"nation2", xbase::value(nation)},
        {"transact", xbase::value(transact)},
        {"user", xbase::value(user)},
        {"wdate", xbase::value(now)},
    };
    for (const auto& [f, v] : head_fields)
        h.replace(s(f), v);
    const QString new_key = head_key();

    for (long long rec : dropped)
        if (j.go_record(rec))
            row_fields::remove(j);
    for (long long rec : moved)
        if (j.go_record(rec))
            j.replace(s("jnumber"), next);
    // One balancing line per benefit date.
    db::cursor* a = form_.session().find(s("s_article"));
    const bool known = a && a->seek_fields({r.get(s("org")), r.get(s("firm")), article}, db::seek_mode::exact);
    for (const auto& [day, sum] : by_day) {
        j.append();
        const std::pair<const char*, xbase::value> line_fields[] = {
            {"org", xbase::value(r.text(s("org")))},
            {"firm", xbase::value(r.text(s("firm")))},
            {"ident", xbase::value(r.text(s("ident")))},
            {"jnumber", xbase::value(next)},
            {"reg", xbase::value(r.text(s("reg")))},
            {"jtype", xbase::value(s(" "))},
            {"jstate", xbase::value(s(" "))},
            {"article", xbase::value(article)},
            {"jben_date", xbase::value(day)},
            {"jquantity", xbase::value(decimal(-1))},
            {"pricea", xbase::value(sum)},
            {"amount", xbase::value(-sum)},
            {"jdiscount", xbase::value(decimal(0))},
            {"jbuilder", xbase::value(s("6"))},
            {"currency", xbase::value(currency)},
            {"user", xbase::value(user)},
            {"wdate", xbase::value(now)},
        };
        for (const auto& [f, v] : line_fields)
            j.replace(s(f), v);
        if (known) {
            j.replace(s("artd1"), a->text(s("artd1")));
            j.replace(s("account_j"), a->text(s("account_j")));
            j.replace(s("vat"), a->text(s("vat")));
            j.replace(s("jrefno"), a->text(s("argr2")));
        }
    }

    // The totals of both bills as their lines now stand; the open bill's amount and first
    // payment then carry the moved total on top.
    const auto total_of = [&](const QString& key) {
        h.seek(key, db::seek_mode::exact);
        db::order_guard keep(&j);
        j.set_order(s("ident"));
        j.seek(key);
        hq.invoicetotal(s("s_journal"));
    };
    total_of(open_key);
    h.seek(open_key, db::seek_mode::exact);
    h.replace(s("amount"), h.number(s("amount")) + total);
    h.replace(s("jpamount1"), h.number(s("jpamount1")) + total);
    total_of(new_key);

    // The new bill is issued at once, as every bill of this workstation.
    h.seek(new_key, db::seek_mode::exact);
    host_->bill_head_moved(h.recno());
    fill_heads();
    choose_head(h.recno());
    busy_ = false;
    cmdbill_click(s("N"));
    const bool still_open = !h.seek(new_key, db::seek_mode::exact) || h.text(s("jstate")).trimmed().isEmpty();
    return still_open ? s("ER") : s("OK");
}

}  // namespace reservation
