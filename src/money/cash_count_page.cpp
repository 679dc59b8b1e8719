/*
 * Shows a money count as a grid above a footer, both reaching the shared money_count through
 * cash_count_page, which owns it. The sheet is built when the page is first refreshed and dropped
 * again by reset(); firstcall and built() together tell which state it is in. A typed cell passes
 * through commitData to the count's enter(), after which the footer shows the new total. Booking
 * takes one path, cmdcash_click, whether the user presses the button or the host calls book().
 */
#include "money/cash_count_page.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTimer>

#include "framework/forms/form_builder.h"
#include "framework/forms/grid_delegate.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace money {

using xbase::decimal;

namespace {

using xbase::s;

// The grid's columns, in order, and the flag that opens each.
const char* const sheet_columns[][2] = {{"jquantity", "inp_qu"}, {"artd1", "inp_de"}, {"pricea", "inp_pr"},
                                  {"currency", "inp_cu"},  {"amount", "inp_am"}};

// A display the page fills itself.
class shown : public nelvdescript {
public:
    using nelvdescript::nelvdescript;

protected:
    // Does nothing, so a refresh of the form's displays leaves the value last set by show_total in
    // place.
    void on_refresh() override {}
};

// Open cells in blue, the others in black.
class cash_cells : public forms::grid_delegate {
public:
    cash_cells(s_eod_cashgrid& grid) : forms::grid_delegate(&grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override
    {
        // The base goes first because it fills the option, palette included; ink set before it
        // could be overwritten.
        forms::grid_delegate::initStyleOption(o, index);
        if ((o->state & QStyle::State_Selected) || grid_.model_().highlighted(index.row()))
            return;  // the current row in the highlight's own colours
        const QColor ink = grid_.cell_open(index.row(), index.column()) ? QColor(Qt::blue) : QColor(Qt::black);
        o->palette.setColor(QPalette::Text, ink);
        o->palette.setColor(QPalette::WindowText, ink);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The base puts the text into the editor, so the selection has to follow it.
        forms::grid_delegate::setEditorData(editor, index);
        // The first click selects the whole content: typing replaces it.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
    }

private:
    s_eod_cashgrid& grid_;
};

}  // namespace

// --- grid --------------------------------------------------------------------------------

s_eod_cashgrid::s_eod_cashgrid(cash_count_page& page, QWidget* parent)
    : nelvgridbase(s("i_cashgrid"), s("w_journal"), parent, s("s_eod_cashgrid")), page_(page)
{
    int n = 1;
    // The order of sheet_columns is also the column index used by cell_open and commitData, so the
    // columns must be added in exactly this order.
    for (const auto& [field, flag] : sheet_columns) {
        forms::grid_column& c = add(QStringLiteral("Column%1").arg(n++), s("w_journal.") + s(field), field == std::string_view("artd1") ? 220 : 90);
        c.header = s(field);
        if (field != std::string_view("artd1") && field != std::string_view("currency"))
            c.alignright = 1;
    }
    setItemDelegate(new cash_cells(*this));
    // The flags have no column of their own. They are named here so the model reads them too,
    // since cell_open asks the model for them row by row.
    model_().also_read({s("inp_qu"), s("inp_de"), s("inp_pr"), s("inp_cu"), s("inp_am")});
    // Zero counts, values and amounts show blank.
    model_().cell_text = [this](int row, int column, const QString& text) {
        // Only a numeric zero is blanked, and only for display: the value in the sheet stays 0.
        const xbase::value v = model_().value_at(row, column);
        return v.is_numeric() && v.number().is_zero() ? QString() : text;
    };
    // Typed whenever it is shown (no bar opens it): its cells open by their rows' flags.
    model_().set_editable(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::SelectedClicked);
}

// Finds the flag that belongs to the column and tests it in the given row: column 2 is "pricea",
// so it is open when that row's "inp_pr" is "Y". A column out of range, a grid without source or a
// source without the flag field counts as closed.
bool s_eod_cashgrid::cell_open(int row, int column) const
{
    if (column < 0 || column >= int(std::size(sheet_columns)))
        return false;
    const db::cursor* w = source();
    if (!w)
        return false;
    const int flag = w->field_index(s(sheet_columns[column][1]));
    return flag >= 0 && model_().field_at(row, flag).text() == u"Y";
}

void s_eod_cashgrid::apply_edit_state(bool enabled, bool /*read_only*/)
{
    // The sheet is typed whenever it is shown; its cells open by their rows' flags.
    nelvgridbase::apply_edit_state(enabled, false);
}

bool s_eod_cashgrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Only the user's own triggers are tested against the flags. NoEditTriggers is what Qt passes
    // when code calls edit(index), and CurrentChanged comes with moving to a cell; both are left
    // to the base.
    if (trigger != QAbstractItemView::NoEditTriggers && trigger != QAbstractItemView::CurrentChanged &&
        !cell_open(index.row(), index.column()))
        return false;
    return nelvgridbase::edit(index, trigger, event);
}

void s_eod_cashgrid::commitData(QWidget* editor)
{
    // Taken before the base commits, so it still names the cell that was typed in, whatever the
    // commit does to the current cell.
    const QModelIndex at = currentIndex();
    nelvgridbase::commitData(editor);
    if (!at.isValid() || at.column() >= int(std::size(sheet_columns)))
        return;
    // The value as the cell wrote it is taken again by the count's rule (below 0 is 0, the
    // row and the total follow) once the view has closed the cell's editor: the row's new
    // amount and the walk over the sheet for the total must not meet an editor still open.
    const QString field = s(sheet_columns[at.column()][0]);
    // The record number is kept because the cursor may stand on another row by the time the timer
    // fires.
    const long long row = page_.count().built() ? page_.count().sheet().recno() : 0;
    // The grid is the timer's context object, so the call is dropped if the grid is destroyed
    // first.
    QTimer::singleShot(0, this, [this, field, row] {
        // The count may have been discarded by reset() between the commit and this call.
        if (!page_.count().built())
            return;
        db::cursor& w = page_.count().sheet();
        // Where the cashier is now, perhaps already in the next cell, and not the cell that was
        // typed in. It is noted before go_record and enter move the cursor.
        const QModelIndex shown = currentIndex();
        if (!w.go_record(row))
            return;
        page_.count().enter(field, w.get(field));
        // The count walked the sheet for its total: the cashier's cell stays where it was.
        if (shown.isValid()) {
            // The source row is put back before the current index, so that cursor and view agree
            // on the row again.
            model_().go_row(shown.row());
            setCurrentIndex(shown);
        }
        viewport()->update();
        page_.footer->show_total();
    });
}

void s_eod_cashgrid::Refresh(const QString& mode)
{
    // Any mode that is not empty only redraws; the text itself is not looked at.
    if (mode.isEmpty()) {
        fillgrid();
        return;
    }
    refresh_grid();
    viewport()->update();
}

void s_eod_cashgrid::fillgrid()
{
    engines::money::money_count& count = page_.count();
    // The sheet is rebuilt on the first call, after reset(), or whenever the count has no sheet.
    // Painting is off meanwhile, as the work cursor under the grid is being made anew, and
    // restore_source has to attach the grid to it before painting resumes.
    if (firstcall || !count.built()) {
        setUpdatesEnabled(false);
        count.build(page_.host().formpos(), os::clock::today());
        firstcall = false;
        if (page_.host().mode() == u"C")
            count.read_last(page_.host().journal(), page_.host().formpos());
        restore_source();
        setUpdatesEnabled(true);
    }
    count.sheet().go_top();
    // This must not be Refresh() without a mode, which would come straight back here.
    refresh_grid();
    page_.footer->show_total();
}

void s_eod_cashgrid::rowsum()
{
    page_.count().rowsum();
    Refresh(s("C"));
    page_.footer->show_total();
}

void s_eod_cashgrid::totalsum()
{
    page_.count().totalsum();
    page_.footer->show_total();
}

void s_eod_cashgrid::cashdel()
{
    if (!page_.count().built())
        return;
    page_.count().clear();
    Refresh(s("C"));
    page_.footer->show_total();
}

void s_eod_cashgrid::cashread()
{
    // The last count can only be read into a built sheet. If the host's mode is "C", fillgrid has
    // then read it already and the next line reads it once more.
    if (!page_.count().built())
        fillgrid();
    page_.count().read_last(page_.host().journal(), page_.host().formpos());
    page_.count().sheet().go_top();
    Refresh(s("C"));
    page_.footer->show_total();
}

// --- footer ------------------------------------------------------------------------------

s_eod_footer::s_eod_footer(cash_count_page& page, QWidget* parent) : QWidget(parent), page_(page)
{
    setObjectName(s("footer"));
    using namespace forms;
    const auto button = [](const char* name, nelvcmdbutton*& out) {
        return forms::button(s(name), out).then<nelvcmdbutton>([](nelvcmdbutton* w) { w->setAutoDefault(false); });
    };
    nelvform& form = page.host().host_form();
    forms::form_builder(form, nullptr, s("s_jhead"))
        .place(*this, row(QString(), {label(s("b_total")), make<shown>(s("d_total")).min_width(120).into(d_total),
                                      make<shown>(s("d_currency")).width(50).into(d_currency), stretch(),
                                      button("cmdrecash", cmdrecash), button("cmddelcash", cmddelcash), button("cmdcash", cmdcash)}));
    // The pointers are filled while place() makes the widgets, so alignment, texts and connections
    // must come after it.
    d_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (nelvcmdbutton* b : {cmdrecash, cmddelcash, cmdcash})
        b->init_texts(form.nelv1);
    connect(cmdcash, &QPushButton::clicked, this, [this] { cmdcash_click(); });
    connect(cmddelcash, &QPushButton::clicked, this, [this] { page_.i_cashgrid->cashdel(); });
    connect(cmdrecash, &QPushButton::clicked, this, [this] { page_.i_cashgrid->cashread(); });
}

void s_eod_footer::show_total()
{
    // Two decimals, thousands grouped, in the house currency.
    const decimal total = page_.count().total();
    // The picture has room for nine digits before the point and is 14 characters wide; shorter
    // totals come out padded and are trimmed.
    d_total->set_value(xbase::value(xbase::transform(xbase::value(total), s("999,999,999.99")).trimmed()));
    d_currency->set_value(xbase::value(framework::g().inst.g_currency.trimmed()));
}

bool s_eod_footer::cmdcash_click()
{
    count_host& host = page_.host();
    nelvform& form = host.host_form();
    engines::money::money_count& count = page_.count();
    // book() can be called by the host before the page was ever shown, so the sheet is built here
    // if need be.
    if (!count.built())
        page_.i_cashgrid->fillgrid();
    // Summed again right before booking, so that the total shown, the zero test below and the
    // booking rest on the same sheet.
    count.totalsum();
    show_total();
    // A total of zero needs the user's consent; a refusal returns before anything is booked.
    if (count.total().is_zero()) {
        forms::messages::bell();
        if (!forms::messages::ask(form.nelv1, s("msgbox32"), &form))
            return false;
    }
    // A count already booked as it stands is not booked a second time, but the host is still told
    // below, so it can move on.
    if (!count.booked_as_is()) {
        const engines::money::desk_outcome out = count.book(host.booking(), host.formpos(), host.on_closed());
        if (!out) {
            // "msgbox15" with the signature device's or the store's own words after it
            forms::messages::tell(form.nelv1, out.failure(), &form, form.objectName());
            return false;
        }
    }
    // The name has to equal the one in register_cash_count_page, as the host knows the page by it.
    host.count_booked(QStringLiteral("cash"));
    return true;
}

// --- page --------------------------------------------------------------------------------

cash_count_page::cash_count_page(count_host& host, QWidget* parent)
    : QWidget(parent), host_(host),
      count_(std::make_unique<engines::money::money_count>(host.host_form().session(), host.host_form().nelv1, framework::g()))
{
    setObjectName(s("cash"));
    // The count is prepared before grid and footer are made, since both work on it through the
    // page.
    count_->prepare();
    using namespace forms;
    // The grid is made before the footer, and its methods use page_.footer; nothing may fill the
    // grid until both exist.
    forms::form_builder(host.host_form(), nullptr, s("s_jhead"))
        .place(*this, stack({forms::widget([this](QWidget* p) -> QWidget* { return i_cashgrid = new s_eod_cashgrid(*this, p); }).stretch(1),
                             forms::widget([this](QWidget* p) -> QWidget* { return footer = new s_eod_footer(*this, p); })}));
}

cash_count_page::~cash_count_page() = default;

void cash_count_page::refresh() { i_cashgrid->Refresh(); }

bool cash_count_page::book() { return footer->cmdcash_click(); }

xbase::decimal cash_count_page::total() const { return count_->total(); }

// The same two conditions by which fillgrid decides whether to build.
bool cash_count_page::filled() const { return !i_cashgrid->firstcall && count_->built(); }

void cash_count_page::reset()
{
    // The grid lets go of the work cursor before discard() removes it; in the other order it would
    // still be attached to a cursor that is gone. The total is shown last, so the footer displays
    // the state after the discard.
    i_cashgrid->release_source();
    count_->discard();
    i_cashgrid->firstcall = true;
    footer->show_total();
}

void register_cash_count_page()
{
    // The new page belongs to its parent widget, as usual in Qt; the caller must not delete it
    // while the parent owns it.
    add_count_page(s("cash"), [](count_host& host, QWidget* parent) -> count_page* { return new cash_count_page(host, parent); });
}

}  // namespace money
