/*
 * Lists the current reservation's s_reser_pr rows in a grid and edits the selected one straight in
 * the cursor. fill_list is the centre: it rebuilds the grid and ids_, puts the cursor back on the
 * selected row and ends in show_editor, which in turn runs apply_rule. ids_ mirrors the grid's
 * order and renumber writes that order to prorder, so a reordering changes ids_, calls renumber
 * and then refills. Rows are found by itemid through go_item because grid positions shift.
 * filling_ keeps selection changes made by the code from re-entering select, and previous_article_
 * tells a newly chosen article from one merely displayed.
 */
#include "reservation/extras/articles_page.h"

#include <algorithm>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "desk_api/popup_values.h"
#include "engines/common/dated_values.h"
#include "engines/prices/reser_article_price.h"
#include "engines/reservation/f_hq.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/i_article.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/shortcut_menu.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/extras/extras_texts.h"
#include "reservation/form/page_header.h"
#include "reservation/form/stay_page.h"

namespace reservation {

namespace {

const QString pr_alias = QStringLiteral("s_reser_pr");

// known stays false for a blank article or one not found in s_article. fill_list then shows the
// row's own price and text, while apply_rule in edit mode clears price and currency unless the row
// is locked.
struct article_facts {
    bool known = false;
    engines::prices::article_entry_flags flags;
    QString artd1;
};

article_facts article_of(nelvform& form, const QString& org, const QString& firm, const QString& article)
{
    article_facts f;
    if (article.trimmed().isEmpty())
        return f;
    db::cursor& a = form.session().at(QStringLiteral("s_article"));
    // The seek needs the lkey order; the guard remembers the order s_article had, so the switch
    // does not outlast this call.
    db::order_guard keep(a);
        (a).set_order(QStringLiteral("lkey"));
    if (a.seek_fields({org, firm, article}, db::seek_mode::exact) && a.found()) {
        f.known = true;
        f.flags = {a.text(QStringLiteral("inp_pr")), a.text(QStringLiteral("inp_prt")), a.text(QStringLiteral("inp_de"))};
        f.artd1 = a.text(QStringLiteral("artd1"));
    }
    return f;
}

// The key fields of reservation `h` (org, firm, ident): the prefix of its rows' keys.
std::vector<xbase::value> reservation_of(const db::cursor& h)
{
    return {h.get(QStringLiteral("org")), h.get(QStringLiteral("firm")), h.get(QStringLiteral("ident"))};
}

}  // namespace

articles_page::articles_page(nelvform& form, QWidget* host) : forms::form_page(form, host, QString::fromLatin1(page_class))
{
    build();
}

articles_page::~articles_page() = default;

db::cursor& articles_page::rows() const { return form_.session().at(pr_alias); }

// House key plus ident, empty while s_reser stands on no row. Callers take the empty key as "no
// reservation": the list stays empty, add_row does nothing and current_belongs is false.
QString articles_page::reservation_key() const
{
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    return h.on_row() ? framework::house_key::of_row(h).key() + h.text(QStringLiteral("ident")) : QString();
}

void articles_page::build()
{
    using namespace forms;
    header_ = std::make_unique<page_header>(form_, false);
    i_list = new QTableWidget(this);
    i_list->setObjectName(QStringLiteral("i_list"));
    i_list->setColumnCount(9);
    QStringList heads;
    for (const char* h : {"article", "artd1", "billdate", "pricea", "pricec", "", "billit", "prinfo", "itemid"})
        heads << (*h ? extras_texts::caption(form_, QStringLiteral("LA"), QString::fromLatin1(h)) : QString());
    i_list->setHorizontalHeaderLabels(heads);
    // The item id is kept as the text of a hidden column so that item() can return it; the code
    // itself finds rows through ids_. Column 5 has neither caption nor text and is just a narrow
    // gap.
    i_list->setColumnHidden(8, true);
    i_list->setColumnWidth(5, 8);
    i_list->horizontalHeader()->setStretchLastSection(false);
    i_list->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    i_list->verticalHeader()->setDefaultSectionSize(20);
    i_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    i_list->setSelectionMode(QAbstractItemView::SingleSelection);
    i_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    i_list->installEventFilter(this);
    i_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(i_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { list_menu(i_list->viewport()->mapToGlobal(at)); });
    // The signal also fires when the code moves the current cell. Without the filling_ check,
    // fill_list and select would call select again in the middle of their own work.
    connect(i_list, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!filling_)
            select(row);
    });
    add_ = new QPushButton(extras_texts::caption(form_, QStringLiteral("BC"), QStringLiteral("i_cmdadd")), this);
    add_->setObjectName(QStringLiteral("i_cmdAdd"));
    del_ = new QPushButton(extras_texts::caption(form_, QStringLiteral("BC"), QStringLiteral("i_cmddel")), this);
    del_->setObjectName(QStringLiteral("i_cmdDel"));
    connect(add_, &QPushButton::clicked, this, [this] { add_row(); });
    connect(del_, &QPushButton::clicked, this, [this] { delete_row(); });
    d_article_ = new QLabel(this);
    d_article_->setObjectName(QStringLiteral("d_article"));
    d_article_->setTextFormat(Qt::PlainText);

    // Ties an editor item to s_reser_pr, so that it edits the row the cursor stands on. That is
    // why go_item has to run before the editor is shown.
    const auto bound = [](page_item item) { return item.in(pr_alias); };
    c1_ = new QWidget(this);
    c1_->setObjectName(QStringLiteral("c1"));
    // Controls whose value appears in the list refill it once confirmed, which also runs the price
    // rule again, for instance on a new billdate with another list price. billtimes and wdate have
    // no column in the list and so need no handler.
    page_builder(form_).place(
        *c1_, column({row(QStringLiteral("article"), {bound(forms::text(QStringLiteral("article")).valid([this] {
                                                         type_article(rows().text(QStringLiteral("article")));
                                                     })),
                                                     make<i_article>(QStringLiteral("i_article1")).fixed_width(180).into(picker_),
                                                     make<nelvcmdbutton>(QStringLiteral("cmdorderar")).into(order_button_),
                                                     widget(d_article_), stretch()}),
                      bound(forms::text(QStringLiteral("artd1")).valid([this] { fill_list(); })),
                      row(QStringLiteral("pricea"), {bound(forms::text(QStringLiteral("pricea")).valid([this] { fill_list(); })),
                                                     bound(picker(QStringLiteral("pricec")).valid([this] { fill_list(); }))}),
                      row(QStringLiteral("billit"), {bound(picker(QStringLiteral("billit")).valid([this] { fill_list(); })),
                                                     bound(forms::text(QStringLiteral("billtimes")))}),
                      bound(forms::text(QStringLiteral("billdate")).valid([this] { fill_list(); })),
                      bound(forms::text(QStringLiteral("info")).prompt(QStringLiteral("prinfo")).valid([this] { fill_list(); })),
                      bound(forms::text(QStringLiteral("wdate")).named(QStringLiteral("o_wdate")))}));
    // editor_ collects the controls that apply_rule refreshes and opens or closes by field name.
    // The picker and the order button are left out: apply_rule enables the picker separately, and
    // neither edits a field of the row directly.
    walk_controls(c1_, [this](form_control& c) {
        if (c.widget() != picker_ && c.widget() != order_button_)
            editor_.push_back(&c);
        return true;
    });
    order_button_->init_texts(form_.nelv1);
    // activated comes from a choice by the user and not from set_article, so showing another row's
    // article in the picker does not count as typing it.
    connect(picker_, &QComboBox::activated, this, [this] {
        if (editing())
            type_article(picker_->article());
    });
    desk_api::popup_values::order_button(*order_button_, form_.nelv1, [this] {
        // the program-wide article order: by number or by match code
        picker_->order(framework::g().inst.g_ar_order);
        picker_->set_article(rows().padded(QStringLiteral("article"), rows().text(QStringLiteral("article"))));
    });
    page_builder(form_).place(*this, stack({header_->line(),
                                            row(QStringLiteral("guestcodep"), {picker(QStringLiteral("guestcodep")).refreshed([this] { refresh_page(); }), stretch()}),
                                            fill(i_list), row(QString(), {widget(add_), widget(del_), stretch()}), widget(c1_)})
                                         .margins(6, 6, 6, 6));
}

// Compares the key of the row under the cursor with the reservation's key. The cursor is shared
// and can stand on another reservation's row or on none, so methods that change the row ask this
// first.
bool articles_page::current_belongs() const
{
    db::cursor& r = rows();
    const QString key = reservation_key();
    return !key.isEmpty() && r.on_row() && framework::house_key::of_row(r).key() + r.text(QStringLiteral("ident")) == key;
}

// Puts the cursor on this reservation's row with the given itemid and returns false when there is
// none.
bool articles_page::go_item(long long itemid)
{
    db::cursor& r = rows();
    db::order_guard keep(r);
    r.set_order(QStringLiteral("lkey"));
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    const bool found = h.on_row() &&
                       r.seek_fields({h.get(QStringLiteral("org")), h.get(QStringLiteral("firm")), h.get(QStringLiteral("ident")), xbase::decimal(itemid)},
                                     db::seek_mode::exact) &&
                       r.found();
    // The record number is taken while lkey is still set, then the old order is restored and the
    // cursor goes to that record under it. Reading it after the restore could give another row's
    // number.
    const long long rec = found ? r.recno() : 0;
    keep.restore();
    return found && r.go_record(rec);
}

int articles_page::selected() const { return i_list->currentRow(); }
int articles_page::items() const { return i_list->rowCount(); }

QStringList articles_page::item(int position) const
{
    QStringList out;
    for (int c = 0; c < 9; ++c)
        out << (i_list->item(position, c) ? i_list->item(position, c)->text() : QString());
    return out;
}

void articles_page::refresh_page()
{
    header_->refresh();
    // In edit mode the host's price list and arrdep steps run before the list is filled, because
    // filling ends in apply_rule, which may write prices to the selected row. A form that is not a
    // stay_host skips them.
    if (editing()) {
        if (auto* s = dynamic_cast<stay_host*>(&form_)) {
            s->hq().pricelist();
            s->hq().allpath({&f_hq::arrdep});
        }
    }
    fill_list();
}

void articles_page::fill_list()
{
    // Read before the grid changes, since setting the row count below can itself move the current
    // cell.
    const int keep_at = i_list->currentRow();
    filling_ = true;
    const bool edit = editing();
    i_list->setStyleSheet(edit ? QStringLiteral("QTableWidget { background: rgb(255,255,255); color: rgb(0,0,255); }")
                               : QStringLiteral("QTableWidget { background: rgb(192,192,192); color: rgb(0,0,128); }"));
    db::cursor& r = rows();
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    const QString key = reservation_key();
    struct line {
        long long prorder, itemid;
        QStringList cells;
    };
    std::vector<line> lines;
    if (!key.isEmpty()) {
        const QString org = h.text(QStringLiteral("org")), firm = h.text(QStringLiteral("firm"));
        const xbase::date arrival = h.day(QStringLiteral("arrival"));
        db::order_guard keep(r);
        (r).set_order(QStringLiteral("lkey"));
        r.scan_key(reservation_of(h), [&](db::cursor&) {
            const QString article = r.text(QStringLiteral("article"));
            const article_facts a = article_of(form_, org, firm, article);
            const QString billit = r.text(QStringLiteral("billit"));
            xbase::decimal price = r.number(QStringLiteral("pricea"));
            QString currency = r.text(QStringLiteral("pricec"));
            QString text = r.text(QStringLiteral("artd1"));
            if (a.known) {
                if (a.flags.inp_de == u"N")
                    text = a.artd1;
                // When the row's own price does not count, the list price of the billing day is
                // shown, or of the arrival day if billdate is empty. No list price gives zero and
                // no currency. This affects the display alone; the row is not written here.
                if (!engines::prices::reser_article_price::row_price_counts(a.flags, billit, price)) {
                    const xbase::date billdate = r.day(QStringLiteral("billdate"));
                    const auto list = engines::common::dated_values::price_on(form_.session(), framework::house_key(org, firm), article,
                                                                      billdate.empty() ? arrival : billdate);
                    price = list ? list->pricea : xbase::decimal();
                    currency = list ? list->pricec : QString();
                }
            }
            // The price cell stays blank for a row without an article, and for a known article
            // whose inp_pr is not "0" while its price is zero. An unknown article with a zero
            // price still shows 0.00.
            const bool show_price = !article.trimmed().isEmpty() && !(a.known && a.flags.inp_pr != u"0" && price.is_zero());
            const xbase::date billdate = r.day(QStringLiteral("billdate"));
            lines.push_back({r.number(QStringLiteral("prorder")).to_int(), r.number(QStringLiteral("itemid")).to_int(),
                             {xbase::rtrim(article), xbase::rtrim(text), billdate.empty() ? QString() : xbase::dtoc(billdate),
                              show_price ? xbase::str(price, 10, 2) : QString(), currency.trimmed(), QString(), billit.trimmed(),
                              xbase::rtrim(r.text(QStringLiteral("info"))), xbase::str(r.number(QStringLiteral("itemid")), 5, 0)}});
            return true;
        });
    }
    // Equal prorder values fall back to itemid, so the row added later comes second. add_row
    // relies on this to place a new row behind the selected one.
    std::stable_sort(lines.begin(), lines.end(), [](const line& a, const line& b) {
        return a.prorder != b.prorder ? a.prorder < b.prorder : a.itemid < b.itemid;
    });
    i_list->setRowCount(int(lines.size()));
    ids_.clear();
    for (int i = 0; i < int(lines.size()); ++i) {
        ids_.push_back(lines[size_t(i)].itemid);
        for (int c = 0; c < 9; ++c) {
            auto* item = new QTableWidgetItem(lines[size_t(i)].cells[c]);
            if (c == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            i_list->setItem(i, c, item);
        }
    }
    // With four rows and the last one deleted, keep_at is 3, three lines remain and position 2
    // gets selected. The result is -1 for an empty list and also when nothing was selected before;
    // the cursor is then left where it is.
    const int at = keep_at < int(lines.size()) ? keep_at : int(lines.size()) - 1;
    i_list->setCurrentCell(at, 0);
    filling_ = false;
    if (at >= 0)
        go_item(ids_[size_t(at)]);
    show_editor();
}

// Stores the order of ids_ as prorder 1..n and returns the cursor to the row it came from. Rows
// that already carry the right number are not written, so an unchanged order leaves them
// unmodified.
void articles_page::renumber()
{
    if (!editing())
        return;
    db::cursor& r = rows();
    const long long here = r.on_row() ? r.recno() : 0;
    for (int i = 0; i < int(ids_.size()); ++i)
        if (go_item(ids_[size_t(i)]) && r.number(QStringLiteral("prorder")).to_int() != i + 1)
            r.replace(QStringLiteral("prorder"), xbase::decimal(i + 1));
    if (here != 0)
        r.go_record(here);
}

void articles_page::select(int position)
{
    if (position >= 0 && position < int(ids_.size())) {
        filling_ = true;
        i_list->setCurrentCell(position, 0);
        filling_ = false;
        // Renumbering comes before go_item because it ends on the row that was current until now;
        // the other way round the editor could show the old row. In edit mode a mere selection can
        // therefore write prorder values.
        renumber();
        go_item(ids_[size_t(position)]);
    }
    show_editor();
}

// `to` is the final position, counted after the removal: ids 11, 12, 13 with from 0 and to 2
// become 12, 13 and then 12, 13, 11. Positions outside the list and a move onto itself are
// ignored.
void articles_page::move_item(int from, int to)
{
    if (!editing() || from < 0 || to < 0 || from >= int(ids_.size()) || to >= int(ids_.size()) || from == to)
        return;
    const long long id = ids_[size_t(from)];
    ids_.erase(ids_.begin() + from);
    ids_.insert(ids_.begin() + to, id);
    renumber();
    filling_ = true;
    i_list->setCurrentCell(to, 0);
    filling_ = false;
    fill_list();
}

bool articles_page::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == i_list && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->modifiers() & Qt::ControlModifier && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
            const int at = selected();
            // At the first row Ctrl+Up asks for position -1, which move_item ignores. The key is
            // consumed all the same, so the table does not also move its selection.
            move_item(at, at + (k->key() == Qt::Key_Up ? -1 : 1));
            return true;
        }
        if (k->key() == Qt::Key_Insert && editing()) {
            add_row();
            return true;
        }
    }
    return forms::form_page::eventFilter(watched, e);
}

// Shows the row editor when a list row is selected and the cursor stands on a row of this
// reservation; otherwise it hides the editor and disables deleting. The row's fields are read only
// after that check.
void articles_page::show_editor()
{
    const bool shown = selected() >= 0 && current_belongs();
    c1_->setVisible(shown);
    const bool edit = editing();
    add_->setEnabled(edit);
    db::cursor& r = rows();
    const bool locked = shown && r.text(QStringLiteral("locked")) == u"Y";
    del_->setEnabled(edit && shown && !locked);
    if (!shown)
        return;
    for (forms::form_control* c : editor_)
        c->refresh();
    // Remembering the article before apply_rule(false) marks it as already known, so displaying a
    // row is not taken for a change of article.
    previous_article_ = r.text(QStringLiteral("article"));
    picker_->init_picker();
    picker_->set_article(previous_article_);
    apply_rule(false);
}

bool articles_page::takes(const QString& name) const
{
    forms::form_control* c = forms::find_control(c1_, name);
    // isVisibleTo asks whether the control would be visible if the page were, so the answer also
    // holds while the page itself is hidden.
    return c && c->widget()->isEnabled() && c->widget()->isVisibleTo(const_cast<articles_page*>(this));
}

// Brings price, currency and text of the current row in line with the article's flags and list
// price, then opens or closes the editor's controls. Even with just_changed false it can write to
// the row in edit mode, whenever the rule's result differs from what is stored.
void articles_page::apply_rule(bool just_changed)
{
    db::cursor& r = rows();
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    const bool edit = editing();
    const bool locked = r.text(QStringLiteral("locked")) == u"Y";
    const QString org = h.text(QStringLiteral("org")), firm = h.text(QStringLiteral("firm"));
    const QString article = r.text(QStringLiteral("article"));
    const article_facts a = article_of(form_, org, firm, article);
    d_article_->setText(a.known ? xbase::rtrim(a.artd1) : QString());
    bool price_open = false, text_open = false;
    if (edit && a.known) {
        if (auto* s = dynamic_cast<stay_host*>(&form_))
            s->hq().allpath({&f_hq::arrdep});
        const xbase::date billdate = r.day(QStringLiteral("billdate"));
        const auto list = engines::common::dated_values::price_on(form_.session(), framework::house_key(org, firm), article,
                                                          billdate.empty() ? h.day(QStringLiteral("arrival")) : billdate);
        std::optional<engines::prices::article_list_price> lp;
        if (list)
            lp = engines::prices::article_list_price{list->pricea, list->pricec};
        const engines::prices::article_price_result res = engines::prices::reser_article_price::apply(
            a.flags, {r.text(QStringLiteral("billit")), r.number(QStringLiteral("pricea")), r.text(QStringLiteral("pricec")),
                      r.text(QStringLiteral("artd1")), locked},
            lp, a.artd1, just_changed);
        // A locked row passes through the rule to learn what may be edited, but none of the
        // results is stored. Each value is compared first, padded to the field's width for texts,
        // so that trailing blanks alone do not cause a write.
        if (!locked) {
            if (r.number(QStringLiteral("pricea")) != res.price)
                r.replace(QStringLiteral("pricea"), res.price);
            if (r.text(QStringLiteral("pricec")) != r.padded(QStringLiteral("pricec"), res.currency))
                r.replace(QStringLiteral("pricec"), res.currency);
            if (r.text(QStringLiteral("artd1")) != xbase::padr(res.text, r.text(QStringLiteral("artd1")).size()))
                r.replace(QStringLiteral("artd1"), res.text);
        }
        price_open = res.price_editable;
        text_open = res.text_editable;
    } else if (edit && !locked) {
        // a row without a known article prices nothing; its text and info stay
        if (!r.number(QStringLiteral("pricea")).is_zero())
            r.replace(QStringLiteral("pricea"), xbase::decimal());
        if (!r.text(QStringLiteral("pricec")).trimmed().isEmpty())
            r.replace(QStringLiteral("pricec"), QStringLiteral("    "));
    }
    for (forms::form_control* c : editor_) {
        const QString f = c->source_field();
        // The general condition is edit mode and an unlocked row. Price, currency and text instead
        // follow the rule's answer, which was given the locked flag, and wdate is closed in every
        // case.
        bool on = edit && !locked;
        if (f == u"pricea" || f == u"pricec")
            on = edit && price_open;
        else if (f == u"artd1")
            on = edit && text_open;
        else if (f == u"wdate")
            on = false;
        c->refresh();
        c->apply_edit_state(on && !c->disabled, false);
    }
    picker_->setEnabled(edit && !locked);
    previous_article_ = article;
}

// Takes an article from the text box, the picker or add_article. It returns false without touching
// the row outside edit mode, on a locked row or when the cursor is not on one of this
// reservation's rows.
bool articles_page::type_article(const QString& typed)
{
    db::cursor& r = rows();
    if (!editing() || !current_belongs() || r.text(QStringLiteral("locked")) == u"Y")
        return false;
    const QString article = r.padded(QStringLiteral("article"), typed);
    if (r.text(QStringLiteral("article")) != article)
        r.replace(QStringLiteral("article"), article);
    // A row that gets its first article starts with the house-wide currency, and does so before
    // the rule runs, because the rule receives pricec as input.
    if (!article.trimmed().isEmpty() && r.text(QStringLiteral("pricec")).trimmed().isEmpty())
        r.replace(QStringLiteral("pricec"), framework::g().inst.g_currency);
    // The text box hands over the value already in the row, so comparing with the row would miss
    // the change; previous_article_ still holds the article shown last. apply_rule then updates
    // it, and the refill's second run sees no change.
    const bool changed = article != previous_article_;
    apply_rule(changed);
    fill_list();
    return true;
}

void articles_page::add_row()
{
    if (!editing())
        return;
    db::cursor& r = rows();
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    const QString key = reservation_key();
    if (key.isEmpty())
        return;
    // Item ids continue from the highest one in use: ids 1, 2 and 5 give 6, and a reservation
    // without rows starts at 1. Gaps are not filled.
    long long highest = 0;
    {
        db::order_guard keep(r);
        (r).set_order(QStringLiteral("lkey"));
        r.scan_key(reservation_of(h), [&](db::cursor& row) {
            highest = std::max<long long>(highest, row.number(QStringLiteral("itemid")).to_int());
            return true;
        });
    }
    const int at = selected();
    const long long itemid = highest + 1;
    r.append();
    r.replace(QStringLiteral("org"), h.text(QStringLiteral("org")));
    r.replace(QStringLiteral("firm"), h.text(QStringLiteral("firm")));
    r.replace(QStringLiteral("ident"), h.text(QStringLiteral("ident")));
    r.replace(QStringLiteral("itemid"), xbase::decimal(itemid));
    // The new row shares the selected row's number and sorts behind it through its higher itemid.
    // With rows numbered 1, 2, 3 and position 1 selected, it gets 2 and lands at position 2.
    // Without a selection it gets its itemid.
    r.replace(QStringLiteral("prorder"), xbase::decimal(at >= 0 ? at + 1 : itemid));
    r.replace(QStringLiteral("user"), h.text(QStringLiteral("user")));
    r.replace(QStringLiteral("wdate"), os::clock::now_value());
    // the new row follows the selected one
    filling_ = true;
    fill_list();
    filling_ = true;
    int pos = int(std::find(ids_.begin(), ids_.end(), itemid) - ids_.begin());
    // Numbers that do not run 1..n can put the row elsewhere, so ids_ is corrected before renumber
    // stores it. With numbers 10 and 20 and position 0 selected, the new row gets 1, sorts first
    // and is moved to position 1.
    if (at >= 0 && pos != at + 1 && pos < int(ids_.size())) {
        ids_.erase(ids_.begin() + pos);
        ids_.insert(ids_.begin() + at + 1, itemid);
        pos = at + 1;
    }
    filling_ = false;
    renumber();
    i_list->setCurrentCell(pos, 0);
    fill_list();
    select(pos);
    if (!editor_.empty())
        editor_.front()->widget()->setFocus();
}

bool articles_page::list_menu(const QPoint& where)
{
    if (!editing())
        return false;
    forms::shortcut_menu m(forms::shortcut_menu::config_or(form_.nelv1));
    if (m.definebar(1, QStringLiteral("popup013_1")))
        m.on_choose(1, [this] { add_row(); });
    // The delete entry is offered under the same conditions that delete_row checks, so a locked
    // row gets a menu with the add entry alone.
    const bool removable = selected() >= 0 && current_belongs() && rows().text(QStringLiteral("locked")) != u"Y";
    if (removable && m.definebar(2, QStringLiteral("popup013_2")))
        m.on_choose(2, [this] { delete_row(); });
    return m.show(where);
}

void articles_page::delete_row()
{
    db::cursor& r = rows();
    if (!editing() || selected() < 0 || !current_belongs() || r.text(QStringLiteral("locked")) == u"Y")
        return;
    // An added row exists in the buffer alone, so reverting it is enough; a row that was stored
    // before is marked for deletion.
    if (r.is_added())
        r.revert_row();
    else
        r.mark_deleted();
    // renumber works from ids_, so the list is rebuilt before it and once more after it. With ids
    // 4, 7, 9 and 7 removed, ids_ becomes 4, 9 and row 9 changes from number 3 to 2.
    fill_list();
    renumber();
    fill_list();
}

}  // namespace reservation

namespace reservation {

bool articles_page::add_article(const QString& article, const xbase::decimal& times)
{
    if (!editing())
        return false;
    add_row();
    // add_row returns nothing and gives up silently without a reservation, so this check tells
    // whether there is a row to fill. On success the cursor stands on the new row.
    if (!current_belongs())
        return false;
    db::cursor& r = rows();
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    const xbase::date arrival = h.day(QStringLiteral("arrival")), today = os::clock::today();
    r.replace(QStringLiteral("billtimes"), times);
    r.replace(QStringLiteral("billit"), QStringLiteral("42"));
    // The later of today and the arrival day: two days into a stay it is today, three days before
    // the stay it is the arrival day. It is set before type_article because the list price depends
    // on it.
    r.replace(QStringLiteral("billdate"), today > arrival ? today : arrival);
    // With the remembered article emptied, type_article treats the given one as newly chosen and
    // passes that on to the price rule.
    previous_article_.clear();
    return type_article(article);
}

}  // namespace reservation
