/*
 * Two sheet pages for a host form, one where pieces per stock article are typed and booked as a
 * count, one that works out a stock sheet from those counts and books its sale. Both keep their
 * rows in sheet_ and copy them into a work cursor which the grid shows. The goods page also
 * carries typed values back from cursor to sheet_, and the sale page reads the goods page's cursor
 * by name. Sums run through totalsum, which sets the total_, diff_ and timelastchanged that
 * booking decides on. After a successful press of the book button the host is told through
 * count_booked.
 */
#include "money/stock_pages.h"

#include <map>

#include <QContextMenuEvent>
#include <QCursor>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTime>
#include <QTimer>

#include "engines/money/journal_codes.h"
#include "engines/reservation/f_hq.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/output_menu.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/record_fields.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace money {

using engines::money::goods_row;
using engines::money::stock_row;
using xbase::decimal;
using xbase::value;

namespace {

using xbase::s;

// A row of a sheet's work cursor: every field blank but the article's, then each page's own.
struct sheet_row {
    sheet_row(db::cursor& cursor, const engines::money::stock_article& a) : w(cursor)
    {
        const int n = w.field_count();
        // The row gets one value per cursor field, in field order, because refill takes complete
        // rows. Fields that no put reaches keep the blank of their own type.
        v.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            v[size_t(i)] = w.def().field(i).blank();
        put("article", a.article);
        put("artd1", a.artd1);
        put("pricea", a.pricea);
        put("currency", a.currency);
        put("overnights", a.overnights);
        put("account_j", a.account_j);
        put("vat", a.vat);
        put("jtax", a.jtax);
        put("jsubtype", a.jsubtype);
    }
    // The field must be one of the work cursor's, since its index goes straight into the vector.
    void put(const char* field, const value& x) { v[size_t(w.index_of(s(field)))] = x; }

    db::cursor& w;
    std::vector<value> v;
};

// Amounts shown with two decimals and grouped thousands.
QString money_text(const decimal& d)
{
    const QString plain = d.rescale(2).to_qstring();  // "-1234.50"
    // The sign comes off before grouping, or a comma could land right behind it: "-123" is four
    // characters long and would become "-,123".
    const bool negative = plain.startsWith(u'-');
    const QString digits = plain.mid(negative ? 1 : 0);
    const qsizetype point = digits.indexOf(u'.');
    QString whole = digits.left(point);
    // Commas go in from the right, so the positions still to come do not shift. For 1234567.5
    // whole is "1234567": k = 4 gives "1234,567", k = 1 gives "1,234,567", and with the decimals
    // put back the result is "1,234,567.50".
    for (qsizetype k = whole.size() - 3; k > 0; k -= 3)
        whole.insert(k, u',');
    return (negative ? QStringLiteral("-") : QString()) + whole + digits.mid(point);
}

// The grid of a sheet: only the columns the page names may be typed, and each typed value
// goes to the page; zero values show blank; some columns wear their own colour.
class sheet_grid : public nelvgridbase {
public:
    sheet_grid(const QString& name, const QString& source, QWidget* parent, const QString& class_name)
        : nelvgridbase(name, source, parent, class_name)
    {
        // Only the shown text changes; the cursor keeps its zero. "0" and "0.00" both come out
        // blank, while text that is no number passes through as it is.
        model_().cell_text = [](int, int, const QString& text) {
            const QString t = text.trimmed();
            const auto d = decimal::parse(t);
            return d && d->is_zero() ? QString() : text;
        };
    }
    using nelvgridbase::edit;
    // Grid column indexes counted from 0. Left empty, the whole grid is read-only.
    std::vector<int> typed;             // columns that may be typed
    std::function<void(int)> on_cell;   // after a typed value is in the cursor

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        if (std::find(typed.begin(), typed.end(), index.column()) == typed.end())
            return false;
        return nelvgridbase::edit(index, trigger, event);
    }
    void commitData(QWidget* editor) override
    {
        // The column is read before the base class commits, so a change of the current cell during
        // the commit cannot report the wrong column.
        const int column = currentIndex().column();
        nelvgridbase::commitData(editor);
        if (on_cell)
            on_cell(column);
    }
};

// A column's text colour on the rows that are not current (the current row keeps white).
class colour_cells : public QStyledItemDelegate {
public:
    colour_cells(QColor colour, QObject* parent) : QStyledItemDelegate(parent), colour_(colour) {}

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(o, index);
        // The current row is recognised by its pure blue background, so this colour must match the
        // one the grid paints. Without the test the blue column would be blue on blue there. A
        // cell without a background brush counts as not current.
        if (index.data(Qt::BackgroundRole).value<QBrush>().color() != QColor(0, 0, 255))
            o->palette.setColor(QPalette::Text, colour_);
    }

private:
    QColor colour_;
};

const QColor blue(0, 0, 255), red(255, 0, 0);

}  // namespace

// A display the page writes into.
class stock_display : public nelvdescript {
public:
    using nelvdescript::nelvdescript;

protected:
    // Left empty so that a refresh keeps the text last written by totalsum.
    void on_refresh() override {}
};

// --- both pages

stock_page_base::stock_page_base(count_host& host, QWidget* parent, const QString& cursor)
    : QWidget(parent), host_(host), cursor_(cursor)
{
    nelvform& f = host.host_form();
    db::session& ss = f.session();
    // The session is shared with the host form, so only tables it does not hold yet are opened.
    for (const char* t : {"s_jhead", "s_journal", "s_article"})
        if (!ss.find(s(t)))
            ss.open(s(t));
    // The house record is looked up only when the table is opened here; a table already open keeps
    // its order and its row.
    if (!ss.find(s("s_firm"))) {
        db::cursor& house = ss.open(s("s_firm"));
        house.set_order(s("lkey"));
        house.seek_fields({f.nelv1.owner().corg, f.nelv1.owner().cfirm});
    }
    // hq_ comes first because stock_ is built from it. The booking object is the host's own, not
    // one made for the page.
    hq_ = std::make_unique<f_hq>(ss, &f.nelv1, framework::g());
    stock_ = std::make_unique<engines::money::stock_count>(ss, f.nelv1, *hq_, host.booking());
}

stock_page_base::~stock_page_base() = default;

void stock_page_base::show_texts()
{
    // A page made after its host started: its prompts read their texts now.
    forms::walk_controls(footer_, [](forms::form_control& c) {
        if (dynamic_cast<nelvprompt*>(&c))
            c.refresh();
        return true;
    });
}

// The cursor is looked up by name on each call, so the page holds no reference to it. It must
// already exist in the session, which the constructors of both pages see to.
db::cursor& stock_page_base::rows() const { return host_.host_form().session().at(cursor_); }

// Whole seconds since midnight, 0 to 86399; 10:15:30 gives 36930.
int stock_page_base::seconds_now() { return os::clock::now().time().msecsSinceStartOfDay() / 1000; }

// Has to run before the page makes its buttons, which take footer_ as parent, and before the first
// totalsum, which writes into the two displays.
void stock_page_base::start_footer()
{
    footer_ = new QWidget(this);
    footer_->setObjectName(s("footer"));
    d_total = new stock_display(s("d_total"), footer_);
    d_total->setAlignment(Qt::AlignRight);
    d_currency = new stock_display(s("d_currency"), footer_);
}

void stock_page_base::place_page(nelvform& f, const std::vector<nelvcmdbutton*>& buttons)
{
    std::vector<forms::page_item> line{forms::label(s("stocktotal")), forms::widget(d_total).fixed_width(120),
                                       forms::widget(d_currency).fixed_width(50), forms::space(0)};
    // One stretch per item of the line. The empty space takes all spare width and pushes the
    // buttons to the right; with three buttons the list becomes 0, 0, 0, 1, 0, 0, 0.
    std::vector<int> stretch{0, 0, 0, 1};
    for (nelvcmdbutton* b : buttons) {
        line.push_back(forms::widget(b));
        stretch.push_back(0);
    }
    forms::form_builder build(f, nullptr, cursor_);
    build.place(*footer_, forms::grid({std::move(line)}).column_stretch(std::move(stretch)));
    build.place(*this, forms::stack({forms::fill(grid_), forms::widget(footer_)}).margins(6, 6, 6, 6).spacing(6, 4));
    // Comes after the placing, because the footer's label exists only from then on.
    show_texts();
    // The tab key leads from the grid through the buttons in the order they were passed in.
    QWidget* before = grid_;
    for (nelvcmdbutton* b : buttons) {
        setTabOrder(before, b);
        before = b;
    }
}

// Replaces the cursor's whole content. Each row must hold a value for every field in cursor order,
// as sheet_row builds it.
void stock_page_base::show_sheet(std::vector<std::vector<value>> rows_in)
{
    db::cursor& w = rows();
    w.refill(std::move(rows_in));
    w.go_top();
    grid_->refresh_grid();
}

void stock_page_base::totalsum(const std::vector<engines::money::desk_count::currency_amount>& amounts)
{
    const engines::money::desk_count::total t = engines::money::desk_count::sum(host_.host_form().nelv1, framework::g(), amounts);
    // The comparison must come before total_ is overwritten. The stamp moves only when the total
    // differs, so showing the same sheet again does not count as a change.
    if (t.amount != total_)
        timelastchanged = seconds_now();
    total_ = t.amount;
    diff_ = t.diff;
    d_total->set_value(value(money_text(total_)));
    d_currency->set_value(value(xbase::rtrim(framework::g().inst.g_currency)));
}

void stock_page_base::tell_failure(const engines::money::desk_outcome& o)
{
    // "msgbox15" with the booking's reason after it (the device's or the store's own words)
    nelvform& f = host_.host_form();
    // A failure that already is "msgbox15" is told as it stands, so the message is not wrapped in
    // itself.
    forms::messages::tell(f.nelv1, o.why() == u"msgbox15" ? o.failure() : o.failure(s("msgbox15")), &f, f.form_name());
}

// --- the goods count

goods_count_page::goods_count_page(count_host& host, QWidget* parent) : stock_page_base(host, parent, s("w_journal1"))
{
    nelvform& f = host.host_form();
    db::session& ss = f.session();
    // The work cursor takes the structure of s_journal and is made once per session; a page made
    // later finds it and uses it again.
    if (!ss.find(cursor_))
        ss.create_work(cursor_, s("s_journal"), {}, {db::tag_def{s("article"), s("article"), {}, false, {}}}).set_order(s("article"));

    using namespace forms;
    auto* g = new sheet_grid(s("i_stockgrid"), cursor_, this, s("s_eod_stockgrid1"));
    g->add_columns({{.field = "jquantity", .width = 70, .right = true},
                    {"article", 80},
                    {"artd1", 240},
                    {.field = "pricea", .width = 80, .right = true},
                    {"currency", 50, "currency2"},
                    {.field = "amount", .width = 90, .right = true}});
    // Column 0 is jquantity, the only one typed. This index, the delegate's and the one tested in
    // on_cell must follow the column list.
    g->typed = {0};
    g->setItemDelegateForColumn(0, new colour_cells(blue, g));
    // The row is summed once the cell's editor is closed: the sum rewrites the row the
    // editor stands on.
    g->on_cell = [this](int column) {
        // The page is the timer's context object, so a pending call is dropped if the page is
        // destroyed first.
        if (column == 0)
            QTimer::singleShot(0, this, [this] { rowsum(); });
    };
    grid_ = g;

    start_footer();
    cmdcash = new nelvcmdbutton(s("cmdcash"), footer_);
    cmddelcash = new nelvcmdbutton(s("cmddelcash"), footer_);
    cmdrecash = new nelvcmdbutton(s("cmdrecash"), footer_);
    for (nelvcmdbutton* b : {cmdcash, cmddelcash, cmdrecash}) {
        b->init_texts(f.nelv1);
        // In a dialog, Enter would otherwise press an auto-default button while counts are being
        // typed.
        b->setAutoDefault(false);
    }
    // the page's own button: a host with pages moves on once it went through
    connect(cmdcash, &QPushButton::clicked, this, [this] {
        // book() also returns true when the same count is already booked, so the host moves on in
        // that case too.
        if (book())
            host_.count_booked(QStringLiteral("stock"));
    });
    connect(cmddelcash, &QPushButton::clicked, this, [this] { cashdel(); });
    connect(cmdrecash, &QPushButton::clicked, this, [this] { cashread(); });

    place_page(f, {cmdcash, cmddelcash, cmdrecash});
    grid_->start();
    // Puts a zero total and the house currency into the footer until fillgrid loads the sheet.
    totalsum({});
}

void goods_count_page::refresh()
{
    // Only the first call loads the sheet. Coming back to the page must not load it again, or the
    // counts typed so far would be lost.
    if (firstcall)
        fillgrid();
    else
        rows().go_top();
    grid_->refresh_grid();
}

void goods_count_page::fillgrid()
{
    if (!firstcall) {
        rows().go_top();
        return;
    }
    sheet_ = stock().goods_sheet(os::clock::today());
    firstcall = false;
    // In mode "C" the sheet goes through read_back before it is first shown, the same call that
    // cashread makes on demand.
    if (host_.mode().trimmed() == u"C")
        stock().read_back(sheet_, host_.formpos(), host_.journal());
    show_rows();
    totals();
}

void goods_count_page::show_rows()
{
    std::vector<std::vector<value>> rows_in;
    for (const goods_row& g : sheet_) {
        sheet_row r(rows(), g);
        // The sheet's rows carry no organisation or house, so both come from the form's owner.
        r.put("org", host_.host_form().nelv1.owner().corg);
        r.put("firm", host_.host_form().nelv1.owner().cfirm);
        r.put("jquantity", g.jquantity);
        r.put("amount", g.amount);
        rows_in.push_back(std::move(r.v));
    }
    show_sheet(std::move(rows_in));
}

void goods_count_page::take_rows()
{
    // Every row of the sheet against the cursor: a count typed (or set) that differs from
    // the sheet's is taken, below 0 as 0, and the row's amount follows.
    db::cursor& w = rows();
    // The walk below moves the record pointer, so the row the user stands on is noted and restored
    // at the end; 0 means there was none.
    const long long at = w.on_row() ? w.recno() : 0;
    // Keys are trimmed on both sides because cursor text can carry trailing blanks. The pointers
    // stay valid since sheet_ is not resized during the walk. If an article came twice, emplace
    // would keep the first row.
    std::map<QString, goods_row*> by_article;
    for (goods_row& g : sheet_)
        by_article.emplace(xbase::rtrim(g.article), &g);
    for (bool more = w.go_top(); more && w.on_row(); more = w.skip()) {
        const auto it = by_article.find(xbase::rtrim(w.text(s("article"))));
        if (it == by_article.end())
            continue;
        goods_row& g = *it->second;
        // Pieces are whole and never negative: 2.6 becomes 3 and -4 becomes 0.
        decimal pieces = w.number(s("jquantity")).round(0);
        if (pieces < decimal())
            pieces = decimal();
        // The second test catches input that was corrected back to the old count. With 0 in the
        // sheet and -4 typed, pieces equals the sheet's 0, but the cursor still shows -4 and has
        // to be rewritten.
        if (pieces != g.jquantity || w.number(s("jquantity")) != pieces) {
            g.jquantity = pieces;
            // Must follow the new count and precede the writing of the amount, which is derived
            // from it.
            g.recompute();
            w.replace(s("jquantity"), g.jquantity);
            w.replace(s("amount"), g.amount);
        }
    }
    if (at)
        w.go_record(at);
}

void goods_count_page::rowsum()
{
    // Comes first because totals adds up sheet_, not the cursor.
    take_rows();
    grid_->viewport()->update();
    totals();
}

// Sets a count from code the way typing does: the value goes into the cursor and rowsum takes it
// over, so a negative number ends as 0 here too. An article that is not on the sheet changes no
// count.
void goods_count_page::set_count(const QString& article, long long pieces)
{
    db::cursor& w = rows();
    for (bool more = w.go_top(); more && w.on_row(); more = w.skip())
        if (xbase::rtrim(w.text(s("article"))) == xbase::rtrim(article)) {
            w.replace(s("jquantity"), decimal(pieces));
            rowsum();
            return;
        }
}

void goods_count_page::totals()
{
    std::vector<engines::money::desk_count::currency_amount> amounts;
    // Each amount goes in with its own currency; totalsum makes one total of them.
    for (const goods_row& g : sheet_)
        amounts.push_back({g.currency, g.amount});
    totalsum(amounts);
}

// Clears the counts on the sheet but keeps its rows. Nothing is booked until book() runs.
void goods_count_page::cashdel()
{
    for (goods_row& g : sheet_) {
        g.jquantity = decimal();
        g.amount = decimal();
    }
    show_rows();
    totals();
}

void goods_count_page::cashread()
{
    // Works on sheet_ and then rebuilds the cursor from it, so grid and footer show what read_back
    // left there.
    stock().read_back(sheet_, host_.formpos(), host_.journal());
    show_rows();
    totals();
}

void goods_count_page::reset()
{
    sheet_.clear();
    rows().refill({});
    // Makes the next refresh load a new sheet.
    firstcall = true;
    // Set to zero before totalsum, which then sees no change and leaves timelastchanged at 0.
    total_ = decimal();
    diff_ = false;
    timelastchanged = timelaststored = 0;
    amountlaststored = decimal();
    totalsum({});
}

bool goods_count_page::book()
{
    nelvform& f = host_.host_form();
    const QString desk = host_.formpos().trimmed();
    // A zero total is booked only after a question, unless the stock count says this desk needs
    // none. Answering no leaves everything unbooked.
    if (total_.is_zero() && !stock().zero_count_without_question(desk)) {
        forms::messages::bell();
        if (!forms::messages::ask(f.nelv1, s("msgbox321"), &f))
            return false;
    }
    // Booked before and nothing changed since: not booked again.
    if (timelaststored != 0 && timelastchanged == timelaststored && total_ == amountlaststored)
        return true;
    const engines::money::desk_outcome o = stock().book_goods_count(desk, sheet_);
    if (!o) {
        tell_failure(o);
        return false;
    }
    amountlaststored = total_;
    // Equal times and an equal total mark the count as booked. Booked at 10:15:30 with 250.00,
    // both times are 36930; a new total of 260.00 at 10:16:00 moves timelastchanged to 36960, and
    // the next call books again.
    timelaststored = timelastchanged = seconds_now();
    return true;
}

// --- the stock sheet and its sale

stock_sale_page::stock_sale_page(count_host& host, QWidget* parent) : stock_page_base(host, parent, s("w_journal2"))
{
    nelvform& f = host.host_form();
    db::session& ss = f.session();
    // Beside the journal fields this cursor has six piece counts of up to seven digits without
    // decimals.
    if (!ss.find(cursor_)) {
        std::vector<db::field_def> counts;
        for (const char* name : {"stockbeg", "stockadd", "stocksub", "stockend", "stockcalc", "stocksales"})
            counts.push_back(db::field_def{s(name), xbase::kind::number, 7, 0});
        ss.create_work(cursor_, s("s_journal"), counts, {db::tag_def{s("article"), s("article"), {}, false, {}}}).set_order(s("article"));
    }

    using namespace forms;
    // No column is named as typed, so this sheet can only be read.
    auto* g = new sheet_grid(s("i_stockgrid"), cursor_, this, s("s_eod_stockgrid2"));
    g->add_columns({{"article", 80},
                    {"artd1", 200},
                    {.field = "pricea", .width = 70, .right = true},
                    {"currency", 50, "currency2"},
                    {.field = "stockbeg", .width = 60, .right = true},
                    {.field = "stockadd", .width = 60, .right = true},
                    {.field = "stocksub", .width = 60, .right = true},
                    {.field = "stockend", .width = 60, .right = true},
                    {.field = "stockcalc", .width = 60, .right = true},
                    {.field = "stocksales", .width = 60, .right = true},
                    {"amount", 90, "stockdiff", true}});
    // Counted from 0, column 7 is stockend and column 10 the amount; both indexes must move with
    // the column list.
    g->setItemDelegateForColumn(7, new colour_cells(blue, g));
    g->setItemDelegateForColumn(10, new colour_cells(red, g));
    grid_ = g;

    start_footer();
    cmdcash = new nelvcmdbutton(s("cmdcash"), footer_, s("cmdcash3"));
    cmdcash->init_texts(f.nelv1);
    cmdcash->show_face(2);
    cmdcash->setAutoDefault(false);
    connect(cmdcash, &QPushButton::clicked, this, [this] {
        if (book())
            host_.count_booked(QStringLiteral("stocksale"));
    });
    // The right click offers the printer menu: the default printer or the printer dialog.
    output_menu::on_printer_menu(*cmdcash, host_.host_form().nelv1, [this](const QString& mode) { book_with(mode); });

    place_page(f, {cmdcash});
    grid_->start();
    totalsum({});
}

// Takes the counts from the goods page's work cursor, including those not booked yet. If that page
// was never made, the cursor is missing and the list is empty.
std::vector<goods_row> stock_sale_page::goods() const
{
    std::vector<goods_row> out;
    db::cursor* w = host_.host_form().session().find(s("w_journal1"));
    if (!w)
        return out;
    // The goods page shows this same cursor, so the order set here is put back when the guard goes
    // out of scope.
    db::order_guard keep(w);
    w->set_order(s("article"));
    using gr = goods_row;
    // The map is built once, on the first call. The amount is not in it; recompute derives it from
    // the fields read.
    static const db::record_fields<gr> fields{
        {"article", &gr::article}, {"artd1", &gr::artd1}, {"pricea", &gr::pricea}, {"currency", &gr::currency},
        {"overnights", &gr::overnights}, {"jtax", &gr::jtax}, {"account_j", &gr::account_j}, {"vat", &gr::vat},
        {"jsubtype", &gr::jsubtype}, {"jquantity", &gr::jquantity}};
    for (bool more = w->go_top(); more && w->on_row(); more = w->skip()) {
        goods_row g = fields.read(*w);
        g.recompute();
        out.push_back(std::move(g));
    }
    return out;
}

void stock_sale_page::refresh()
{
    // Unlike the goods page this one rebuilds its sheet on each refresh, since the counts it rests
    // on may have changed meanwhile. Nothing typed can be lost.
    fillgrid();
}

void stock_sale_page::fillgrid()
{
    const QString desk = host_.formpos().trimmed();
    // The sheet joins the counted goods with the desk, the host's journal and the desk's current
    // shift.
    sheet_ = stock().stock_sheet(goods(), desk, host_.journal(), stock().current_shift(desk));
    firstcall = false;
    show_rows();
    std::vector<engines::money::desk_count::currency_amount> amounts;
    for (const stock_row& r : sheet_)
        amounts.push_back({r.currency, r.amount});
    totalsum(amounts);
}

void stock_sale_page::show_rows()
{
    std::vector<std::vector<value>> rows_in;
    for (const stock_row& s_row : sheet_) {
        sheet_row r(rows(), s_row);
        // The six counts are plain whole numbers in the row and become decimals for the cursor's
        // number fields.
        r.put("stockbeg", decimal(s_row.stockbeg));
        r.put("stockadd", decimal(s_row.stockadd));
        r.put("stocksub", decimal(s_row.stocksub));
        r.put("stockend", decimal(s_row.stockend));
        r.put("stockcalc", decimal(s_row.stockcalc));
        r.put("stocksales", decimal(s_row.stocksales));
        r.put("jquantity", s_row.jquantity);
        r.put("amount", s_row.amount);
        rows_in.push_back(std::move(r.v));
    }
    show_sheet(std::move(rows_in));
}

void stock_sale_page::reset()
{
    // There is no stored time or amount to clear, because this page does not remember its last
    // booking.
    sheet_.clear();
    rows().refill({});
    firstcall = true;
    total_ = decimal();
    diff_ = false;
    timelastchanged = 0;
    totalsum({});
}

bool stock_sale_page::book_with(const QString& print_mode)
{
    nelvform& f = host_.host_form();
    // A total of zero with diff_ set is not skipped; it still goes to the question and the
    // booking.
    if (total_.is_zero() && !diff_)
        return true;  // nothing to sell: on to the balance
    forms::messages::bell();
    if (!forms::messages::ask(f.nelv1, s("msgbox322"), &f))
        return false;
    const engines::money::desk_outcome o = stock().book_stock_sale(host_.formpos().trimmed(), sheet_);
    if (!o) {
        tell_failure(o);
        return false;
    }
    // An empty mode falls back on the workstation's printer setting. The sale is already booked
    // here, so the result of printing does not change the return value: a house without a layout
    // still moves on.
    print(print_mode.isEmpty() ? framework::g().inst.g_printer : print_mode);
    return true;
}

bool stock_sale_page::print(const QString& print_mode)
{
    // The workstation's desk and language first, then the form's desk, then the language
    // alone, then the plain layout.
    const QString language = framework::g().inst.g_language.trimmed();
    const QString base = s("s_eodstock");
    QStringList names;
    // The order of the names decides. The two desk names give only their first candidate, while
    // the plain name gives its whole list. With desk "01" the base becomes "s_eodstock01".
    names << report::layout_finder::candidates(s("reports"), base + framework::g().run.g_pos.trimmed(), language).first()
          << report::layout_finder::candidates(s("reports"), base + host_.formpos().trimmed(), language).first()
          << report::layout_finder::candidates(s("reports"), base, language);
    const QString file = report::layout_finder(framework::program_folder()).first_existing(names);
    // Without a layout nothing is printed and the result is false.
    if (file.isEmpty())
        return false;
    forms::report_output out;
    out.form = &host_.host_form();
    out.request.session = &host_.host_form().session();
    // The report reads the page's own work cursor, so it has to run before reset() empties it.
    out.request.cursor = cursor_;
    out.layouts = {file};
    // Blanks aside, only "N" stays "N"; any other mode, an empty one included, becomes "Y".
    return out.run(print_mode.trimmed() == u"N" ? s("N") : s("Y"));
}

}  // namespace money
