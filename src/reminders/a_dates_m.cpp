/*
 * Shows the due rows of every house in a grid and lets the user edit, mark, remind, print and open
 * them. A fill puts the engine's rows into rows_; show_rows then copies them, ordered and
 * filtered, into the work cursor that grid, boxes and printout read. The cursor's rowno field
 * leads from a shown line back to its entry in rows_, and marks_ runs parallel to rows_, so both
 * are replaced together. Edits go through the engine first and then into the cursor. For a
 * reservation of another installation the switchable tables are swapped, the action runs, and they
 * are swapped back.
 */
#include "reminders/a_dates_m.h"

#include <QPointer>

#include "framework/house_key.h"
#include "platform/expr/exposed_object.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include "desk_api/reser_menu.h"
#include "framework/forms/edit_menu.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/dialog_keys.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/field_def.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "reminders/dates_grid.h"
#include "reminders/dates_output.h"

namespace reminders {

namespace {

using xbase::s;

// Alias of the work cursor. It is not among the switchable tables, so a swap to another
// installation leaves the shown list alone.
const QString work = QStringLiteral("w_dat");

using engines::all_house_dates;
using engines::due_dates;

}  // namespace

const QString& a_dates_m::reminder_form()
{
    static const QString name = QStringLiteral("m_remind_m");
    return name;
}

// These are aliases, not table names: s_dates and s_firm each occur a second time as s_dates1 and
// s_firm1. The list has to match the tables the constructor opens, since swap_tb_popup keeps every
// alias not named here and use_in_tb closes just these.
const QStringList& a_dates_m::switchable()
{
    static const QStringList names = {s("s_dates"),   s("s_reser_hq"), s("s_spool"),  s("s_firm"),  s("s_reser"),
                                      s("s_room"),    s("s_firm1"),    s("s_reser_p"), s("s_reser_d"), s("s_dates1"),
                                      s("s_closed"),  s("s_auto"),     s("s_guest")};
    return names;
}

// Opens the tables, makes the work cursor, builds the page and connects it. The defaults are read
// and the first fill is made later, in the on_start handler, when every control exists.
a_dates_m::a_dates_m(bool automode_on, QWidget* parent) : nelvform(QStringLiteral("a_dates_m"), parent), automode(automode_on)
{
    lorgfirm = true;
    open_table(s("s_dates"), {}, s("termdate"));
    open_table(s("s_reser_hq"), {}, s("lkey"));
    open_table(s("s_spool"), {}, {});
    open_table(s("s_firm"), {}, s("lkey"));
    open_table(s("s_reser"), {}, s("lkey"));
    open_table(s("s_room"), {}, s("lkey"));
    // The second alias gives the same table an order and a record position of its own, so a lookup
    // through one does not move the other.
    open_table(s("s_firm"), s("s_firm1"), s("lkey"));
    open_table(s("s_reser_p"), {}, s("lkey"));
    open_table(s("s_reser_d"), {}, s("lkey"));
    open_table(s("s_dates"), s("s_dates1"), s("lkey"));
    open_table(s("s_closed"), {}, s("lkey"));
    open_table(s("s_auto"), {}, {});
    open_table(s("s_guest"), {}, s("lkey"));
    root_ = session().inst().root();
    if (!session().find(work)) {
        using f = db::field_def;
        // These 14 fields come after the fields of w_dates. show_rows fills the cursor by
        // position, not by name, so a field added or moved here needs the same change in the value
        // list there.
        session().create_work(work, s("w_dates"),
                              {f::text(s("descript"), 40), f::text(s("rempath"), 50), f::logical(s("chngtb")), f::text(s("match1r"), 30),
                               f::text(s("match2r"), 20), f::text(s("reg"), 10), f::datetime(s("arrival")), f::text(s("guest_i"), 10),
                               f::text(s("match1g"), 30), f::datetime(s("termdateo")), f::number(s("totalcust"), 16, 2),
                               f::text(s("subtotal"), 1), f::text(s("firmdescr"), 44), f::number(s("rowno"), 8, 0)});
    }
    session().select(work);
    // Each move of the cursor brings the boxes below the grid to the new row. The listener is
    // attached before the form builder makes the boxes, hence the test of x_closed.
    session().at(work).listen([this](const db::cursor_event& e) {
        if (e.kind == db::event_kind::moved && x_closed)
            show_current();
    });

    using namespace forms;
    form_builder(*this, nullptr, work)
        .place(*this,
               stack({buttons({picker(s("datetype")).unbound().no_description().named(s("x_datetype")).into(x_datetype).width(60),
                               check(s("check")).unbound().named(s("i_check")).into(i_check),
                               text(s("date")).unbound().named(s("x_date")).into(x_date).width(100), stretch(),
                               make<nelvcmdbutton>(s("cmdRefresh")).into(cmdRefresh), make<nelvcmdbutton>(s("cmdorder")).into(cmdorder),
                               make<nelvcmdbutton>(s("cmdRemind")).into(cmdRemind), make<nelvcmdbutton>(s("cmdpr")).into(cmdpr),
                               make<nelvcmdbutton>(s("cmdpv")).into(cmdpv)}),
                      widget([this](QWidget* p) -> QWidget* { return grid = new dates_grid(p, s("a_dates2"), work, true); })
                          .stretch(1),
                      forms::row(s("edits"), {check(s("closed")).unbound().named(s("x_closed")).into(x_closed),
                                              check(s("autoctrl")).unbound().named(s("x_mark")).into(x_mark),
                                              text(s("terminfo")).unbound().named(s("x_terminfo")).into(x_terminfo).stretch(1)}),
                      buttons({stretch(), make<nelvcmdbutton>(s("cmdClose")).into(cmdClose)})}));

    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { fillgrid(); });
    connect(cmdRemind, &QPushButton::clicked, this, [this] { remind(); });
    connect_print_button(*this, *cmdpr, [this](const QString& mode) { user(mode); });
    connect(cmdpv, &QPushButton::clicked, this, [this] { user(s("V")); });
    // The boxes are connected by clicked, which Qt sends for a user's click but not for
    // setChecked. show_current can therefore set them for a new row without writing anything back;
    // with toggled, each move through the list would start an edit.
    connect(x_closed, &QCheckBox::clicked, this, [this](bool on) { set_closed(on); });
    connect(x_mark, &QCheckBox::clicked, this, [this](bool on) { set_mark(on); });
    connect(i_check, &QCheckBox::clicked, this, [this](bool on) { mark(on); });
    // editingFinished also comes when the box merely loses the focus. The text is written only if
    // the user has typed in it and it differs from the stored text by more than trailing blanks,
    // so tabbing through takes no locks.
    connect(x_terminfo, &QLineEdit::editingFinished, this, [this] {
        const all_house_dates::row* r = current();
        if (r && x_terminfo->isModified() && xbase::rtrim(x_terminfo->text()) != xbase::rtrim(r->terminfo))
            set_terminfo(x_terminfo->text());
        x_terminfo->setModified(false);
    });
    connect(x_datetype, &QComboBox::activated, this,
            [this] { filter_type(x_datetype->value().is_text() ? x_datetype->value().text() : QString()); });
    connect(cmdorder, &QPushButton::clicked, this, [this] {
        QMenu menu(this);
        // The position in this array is tied to the text number: popup023_1 stands for termdate,
        // popup023_5 for totalcust. An entry without a text is left out of the menu, and the
        // others keep their numbers. The array is static, so the handlers below can use it without
        // capturing it.
        static const all_house_dates::order orders[] = {all_house_dates::order::termdate, all_house_dates::order::guest_i,
                                                        all_house_dates::order::match1g, all_house_dates::order::termdateo,
                                                        all_house_dates::order::totalcust};
        for (int k = 0; k < 5; ++k) {
            const QString text = nelv1.popup(s("MU"), s("popup023_%1").arg(k + 1));
            if (text.isEmpty())
                continue;
            QAction* a = menu.addAction(text);
            a->setCheckable(true);
            a->setChecked(order_ == orders[k]);
            connect(a, &QAction::triggered, this, [this, k] { set_order(orders[k]); });
        }
        menu.exec(cmdorder->mapToGlobal(QPoint(0, cmdorder->height())));
        grid->setFocus();
    });
    // The numbers here and in the context menu are column positions of the grid: 4 opens the
    // reservation, 7 reminds, and 5 and 6 have no menu. A change in the grid's column order must
    // be followed in both handlers. A click on column 7 obeys the same conditions as the remind
    // button, because it asks whether that is enabled.
    connect(grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == 4)
            open_reservation(false);
        else if (i.column() == 7 && cmdRemind->isEnabled())
            remind();
    });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (grid->columnAt(at.x()) == 4)
            open_reservation(true);
        else if (const QModelIndex cell = grid->indexAt(at); cell.column() != 5 && cell.column() != 6)
            forms::edit_menu::popup015_cell(*grid, cell, grid->viewport()->mapToGlobal(at));   // the text cells
    });
    // subtotal rows in red on light grey, the others in blue on white
    grid->model_().also_read({s("subtotal")});
    // The grid paints many rows while the cursor stands on one, so the subtotal sign is read
    // through the model for the row asked about and not from the cursor's current record.
    grid->model_().row_colors = [this](int row) -> forms::cursor_model::row_look {
        const db::cursor& w = session().at(work);
        const xbase::value v = grid->model_().field_at(row, w.field_index(s("subtotal")));
        if (v.is_text() && v.text().startsWith(u'1'))
            return {QColor(255, 0, 0), QColor(224, 224, 224)};
        return {QColor(0, 0, 255), QColor(255, 255, 255)};
    };

    // The order matters: the default order and type must be in order_ and type_filter_ before
    // fillgrid, which shows the rows by them. Setting x_datetype does not call filter_type, since
    // activated is sent only for a user's choice.
    on_start([this] {
        const xbase::value round = nelv1.default_value(s("euroround"), xbase::value(xbase::decimal(0)));
        if (round.is_numeric() && round.number() != xbase::decimal(0))
            euroround = round.number();
        for (nelvcmdbutton* b : {cmdClose, cmdRefresh, cmdRemind, cmdpr, cmdpv, cmdorder})
            b->init_texts(nelv1);
        // Preview and type box go with the print button. The default type is still read below, so
        // a hidden type box does not mean an unfiltered list.
        if (cmdpr->isHidden()) {
            cmdpv->hide();
            x_datetype->hide();
        }
        // the boxes say what they are
        if (nelv1.readlabel(s("LA"), s("closed")))
            x_closed->setText(nelv1.label());
        if (nelv1.readlabel(s("LA"), s("autoctrl")))
            x_mark->setText(nelv1.label());
        if (nelv1.readlabel(s("LA"), s("check")))
            i_check->setText(nelv1.label());
        const xbase::value day = nelv1.default_value(s("date"), xbase::value(xbase::date()));
        x_date->set_value(day.is_date() ? day : xbase::value(xbase::date()));
        const xbase::value order = nelv1.default_value(s("order"), xbase::value(QString()));
        order_ = all_house_dates::order_named(order.is_text() ? order.text() : QString());
        const xbase::value type = nelv1.default_value(s("datetype"), xbase::value(QString()));
        type_filter_ = type.is_text() ? xbase::rtrim(type.text()) : QString();
        x_datetype->set_value(xbase::value(type_filter_));
        grid->start();
        fillgrid();
        cmdClose->setFocus();
        QTimer::singleShot(0, cmdClose, [b = cmdClose] { b->setFocus(); });   // once the window shows
        if (autoclose)
            setProperty("autoclose", true);
    });
    set_designed_size(1100, 480);
}

a_dates_m::~a_dates_m() = default;

// Reads the rows anew and drops all marks. The vector behind rows_ is replaced, so any pointer
// from current() or current_row() is stale afterwards.
void a_dates_m::fillgrid()
{
    if (!list_)
        list_ = std::make_unique<all_house_dates>(session(), nelv1, framework::g());
    setUpdatesEnabled(false);
    // the configuration lookups of the fill are made as in the installation's default house
    const QString keep_org = corg, keep_firm = cfirm;
    all_house_dates::fill_result r = list_->fill(due_dates::context::signed_on(framework::g(), automode, euroround));
    corg = keep_org;
    cfirm = keep_firm;
    rows_ = std::move(r.rows);
    // One mark per row, at the same index as in rows_. Each place that computes r - rows_.data()
    // relies on the two having equal length.
    marks_.assign(rows_.size(), false);
    // Only the very first fill in automatic mode can ask for the form to close; a later refresh
    // that finds nothing leaves it open with an empty list.
    if (firstcall_ && automode && rows_.empty())
        autoclose = true;
    firstcall_ = false;
    i_check->setChecked(false);
    show_rows();
    setUpdatesEnabled(true);
}

// Rebuilds the cursor from rows_ without asking the engine again, and ends on the first line.
// Callers that want to stay on their line must note the record number before and go back to it
// after.
void a_dates_m::show_rows()
{
    std::vector<std::vector<xbase::value>> out;
    for (const all_house_dates::row* r : all_house_dates::ordered(rows_, order_, type_filter_)) {
        // The row's index in rows_, taken from its address; this works because ordered hands out
        // pointers into rows_ and not copies. It is stored as rowno in the last field. If rows_[7]
        // sorts first, the first cursor line carries rowno 7, and current() returns &rows_[7] for
        // it.
        const size_t i = size_t(r - rows_.data());
        // The values stand in the cursor's field order. The mark goes into the ninth place, the
        // autoctrl field, which this list uses for marks. Long texts are cut to the field width.
        // The last text joins house and description, so "01" and "Main" give "01 Main", and it
        // stays blank on subtotal rows.
        out.push_back({xbase::value(r->org), xbase::value(r->firm), xbase::value(r->ident), xbase::value(r->text.left(80)),
                       xbase::value(r->datetype), xbase::value(r->datetyped.left(80)), xbase::value(r->termdate), xbase::value(r->closed),
                       xbase::value(bool(marks_[i])), xbase::value(r->remindd), xbase::value(r->remindl), xbase::value(r->terminfo),
                       xbase::value(r->openamount), xbase::value(r->openac), xbase::value(r->newdate), xbase::value(r->descript),
                       xbase::value(r->rempath), xbase::value(r->chngtb), xbase::value(r->match1r.left(30)), xbase::value(r->match2r.left(20)),
                       xbase::value(r->reg), xbase::value(r->arrival), xbase::value(r->guest_i), xbase::value(r->match1g.left(30)),
                       xbase::value(r->termdateo), xbase::value(r->totalcust), xbase::value(r->subtotal),
                       xbase::value(r->subtotal == u"1" ? QString() : (r->firm + u' ' + xbase::rtrim(r->descript)).left(44)),
                       xbase::value(xbase::decimal(static_cast<long long>(i)))});
    }
    db::cursor& w = session().at(work);
    w.refill(std::move(out));
    w.go_top();
    grid->refresh_grid();
    show_current();
}

// Null when the list is empty, when the cursor stands before or behind the rows, or when rowno
// lies outside rows_. Subtotal rows are returned too, so callers that need a real due date test
// subtotal for "0".
const all_house_dates::row* a_dates_m::current() const
{
    db::cursor* w = cursor(work);
    if (!w || w->eof() || w->bof())
        return nullptr;
    const long long i = w->number(s("rowno")).to_int();
    return i >= 0 && size_t(i) < rows_.size() ? &rows_[size_t(i)] : nullptr;
}

// The cast is sound because rows_ itself is not const. A change made through this pointer reaches
// rows_ only; the setters therefore also replace the cursor field, or the grid would go on showing
// the old value.
all_house_dates::row* a_dates_m::current_row() { return const_cast<all_house_dates::row*>(current()); }

// Sets the boxes and the remind button from the current row; without a row they are emptied and
// disabled. Only normal rows can be edited, closed only for type "95", and the mark only while the
// filter is exactly "20". The user's g_r02 flag disables all of them.
void a_dates_m::show_current()
{
    const all_house_dates::row* r = current();
    const bool may_edit = !framework::g().user.g_r02;
    const bool normal = r && r->subtotal == u"0";
    x_closed->setChecked(r && r->closed);
    x_mark->setChecked(r && marks_[size_t(r - rows_.data())]);
    x_terminfo->setText(r ? xbase::rtrim(r->terminfo) : QString());
    x_terminfo->setModified(false);
    x_closed->setEnabled(may_edit && normal && r->datetype == u"95");
    x_mark->setEnabled(may_edit && normal && type_filter_ == u"20");
    x_terminfo->setEnabled(may_edit && normal);
    // a batch needs no dialog; one row's reminder needs the correspondence forms' dialog
    cmdRemind->setEnabled(may_edit && normal && (type_filter_ == u"20" || forms::form_registry::has(reminder_form())));
}

// Choosing the type already set does nothing and so keeps the marks. Any real change clears them,
// which means no row hidden by the filter can still be marked.
void a_dates_m::filter_type(const QString& code)
{
    const QString wanted = xbase::rtrim(code);
    if (wanted == type_filter_)
        return;
    type_filter_ = wanted;
    std::fill(marks_.begin(), marks_.end(), false);   // a type change clears every mark
    i_check->setChecked(false);
    show_rows();
}

// Unlike a repeated type, choosing the order already set is not skipped: it clears the marks as
// well and goes back to the first row.
void a_dates_m::set_order(all_house_dates::order o)
{
    order_ = o;
    std::fill(marks_.begin(), marks_.end(), false);
    i_check->setChecked(false);
    show_rows();
}

// Goes through the shown rows only; that clears every mark too, as rows outside the filter carry
// none. With 10 March in the date box, a row reminded on 10 March or never is ticked, while one
// reminded on 11 March keeps the mark it had. With an empty date only rows never reminded are
// ticked.
void a_dates_m::mark(bool on)
{
    const xbase::value limit = x_date->value();
    const xbase::date day = limit.is_date() ? limit.as_date() : xbase::date();
    for (const all_house_dates::row* r : all_house_dates::ordered(rows_, order_, type_filter_)) {
        const size_t i = size_t(r - rows_.data());
        if (!on)
            marks_[i] = false;
        else if (r->subtotal == u"0" && (r->remindd.empty() || (!day.empty() && r->remindd <= day)))
            marks_[i] = true;   // a row never reminded counts as earlier than any date
    }
    i_check->setChecked(on);
    db::cursor& w = session().at(work);
    // Marks do not influence the order, so after the rebuild the same record number holds the same
    // row. Zero stands for an empty list, where there is nothing to go back to.
    const long long keep = w.eof() || w.bof() ? 0 : w.recno();
    show_rows();
    if (keep > 0)
        w.go_record(keep);
    grid->refresh_grid();
}

bool a_dates_m::set_mark(bool on)
{
    all_house_dates::row* r = current_row();
    if (!r || r->subtotal != u"0" || type_filter_ != u"20") {
        // The click has already changed the box, so it is set back to the row's real mark.
        show_current();
        return false;
    }
    marks_[size_t(r - rows_.data())] = on;
    // Only one field of the current record changes, so the list need not be rebuilt and the cursor
    // stays where it is.
    session().at(work).replace(s("autoctrl"), xbase::value(on));
    grid->refresh_grid();
    return true;
}

// The engine gets the row itself. What r->closed holds after the call goes to the cursor and the
// box, whatever the outcome, so a write that did not happen also takes back the tick the user has
// just made.
due_dates::outcome a_dates_m::set_closed(bool on)
{
    all_house_dates::row* r = current_row();
    if (!r || framework::g().user.g_r02) {
        show_current();
        return due_dates::outcome::not_allowed;
    }
    const auto o = list_->set_closed(*r, on);
    if (o == due_dates::outcome::refused)
        forms::messages::tell(nelv1, s("msgbox02"), forms::notice_icon::warning, this);
    else if (o == due_dates::outcome::missing)
        forms::messages::tell(nelv1, s("msgbox03"), forms::notice_icon::warning, this);
    session().at(work).replace(s("closed"), xbase::value(r->closed));
    grid->refresh_grid();
    show_current();
    return o;
}

due_dates::outcome a_dates_m::set_terminfo(const QString& text)
{
    all_house_dates::row* r = current_row();
    if (!r || framework::g().user.g_r02) {
        show_current();
        return due_dates::outcome::not_allowed;
    }
    // As with the closed box, the text shown afterwards is the one the row holds after the call,
    // not the one typed.
    const auto o = list_->set_terminfo(*r, text);
    if (o == due_dates::outcome::refused)
        forms::messages::tell(nelv1, s("msgbox02"), forms::notice_icon::warning, this);
    else if (o == due_dates::outcome::missing)
        forms::messages::tell(nelv1, s("msgbox03"), forms::notice_icon::warning, this);
    session().at(work).replace(s("terminfo"), xbase::value(r->terminfo));
    grid->refresh_grid();
    show_current();
    return o;
}

// An empty result means either that nothing was done (not confirmed, or no marked row) or that
// every marked row was written.
QStringList a_dates_m::remind_marked(bool confirmed)
{
    std::vector<all_house_dates::row*> marked;
    for (const all_house_dates::row* r : all_house_dates::ordered(rows_, order_, type_filter_))
        if (marks_[size_t(r - rows_.data())] && r->subtotal == u"0")
            marked.push_back(const_cast<all_house_dates::row*>(r));
    if (!confirmed || marked.empty())
        return {};
    const QStringList missed = list_->remind_batch(marked, os::clock::today(), framework::g().user.g_user, os::clock::now_value());
    // the list shows what was recorded: the date and "X"; the marks stay
    for (all_house_dates::row* r : marked) {
        // Rows that failed are recognised by text alone: house key, blank, trimmed ident, blank,
        // type. This must stay the same as the lines remind_batch returns; if the two differed, a
        // failed row would be shown as reminded.
        const QString line = framework::house_key(r->org, r->firm).key() + u' ' + r->ident.trimmed() + u' ' + r->datetype;
        if (!missed.contains(line)) {
            r->remindd = os::clock::today();
            r->remindl = s("X");
        }
    }
    db::cursor& w = session().at(work);
    const long long keep = w.eof() || w.bof() ? 0 : w.recno();
    show_rows();
    if (keep > 0)
        w.go_record(keep);
    if (!missed.isEmpty()) {
        forms::question q = forms::messages::notice_texts(nelv1, s("msgbox04"));
        q.message = q.message.trimmed() + QStringLiteral("\n") + missed.join(u'\n');
        forms::messages::tell(q.caption, q.message, forms::notice_icon::warning, this, form_name());
    }
    return missed;
}

// Has two ways. With the filter on "20" and at least one row of that type marked, the marked rows
// are previewed and, after the question, reminded as a batch. Otherwise the dialog opens for the
// current row alone, provided one is registered and the row has an ident.
void a_dates_m::remind()
{
    const all_house_dates::row* r = current();
    if (!r || r->subtotal != u"0" || framework::g().user.g_r02)
        return;
    bool any = false;
    for (size_t i = 0; i < marks_.size(); ++i)
        any = any || (marks_[i] && rows_[i].datetype == u"20");
    if (type_filter_ == u"20" && any) {
        print_dates(*this, s("r_dates_m"), work, s("V"));
        remind_marked(forms::messages::ask(nelv1, s("msgbox01"), this));
        return;
    }
    if (!forms::form_registry::has(reminder_form()) || r->ident.trimmed().isEmpty())
        return;
    // Emptied before each dialog. reminded() takes an empty value as closed without recording, so
    // a time left over from an earlier dialog would be written to the wrong reservation.
    d2upd = xbase::datetime();
    // the dialog receives the row's values; it hands a new due time back through d2upd
    std::vector<xbase::value> values;
    db::cursor& w = session().at(work);
    // Fields 0 to 17 are org up to chngtb in the order show_rows fills them. The object with the
    // reminded method follows as the nineteenth value, so moving a field among the first 18
    // changes what the dialog receives.
    for (int f = 0; f < 18; ++f)
        values.push_back(w.get(f));
    auto list = std::make_shared<expr::exposed_object>(s("a_dates_m"));
    // The dialog holds the object and may call it when this form no longer exists; the guarded
    // pointer is then null and the call has no effect.
    QPointer<a_dates_m> self(this);
    list->add_method(s("reminded"), [self](std::span<const xbase::value> args) {
        if (self && !args.empty() && args[0].is_datetime())
            self->d2upd = args[0].as_datetime();
        return xbase::value();
    });
    values.push_back(expr::handle_of(list));
    if (nelvform* dialog = forms::form_registry::make(reminder_form(), values)) {
        // Copies, because the handler runs after this method has returned, and r points into
        // rows_, which a fill replaces. The dialog deletes itself on closing, and that is what
        // triggers reminded().
        const QString org = r->org, firm = r->firm, ident = r->ident;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::ApplicationModal);
        connect(dialog, &QObject::destroyed, this, [this, org, firm, ident] { reminded(org, firm, ident); });
        dialog->show();
    }
}

void a_dates_m::reminded(const QString& org, const QString& firm, const QString& ident)
{
    if (d2upd.empty())
        return;   // closed without recording: nothing changes
    // Every shown row of the reservation is changed, not only the one the dialog was opened for.
    // Rows hidden by the type filter keep their values until the next fill.
    for (const all_house_dates::row* shown : all_house_dates::ordered(rows_, order_, type_filter_)) {
        auto* r = const_cast<all_house_dates::row*>(shown);
        if (r->subtotal == u"0" && r->org == org && r->firm == firm && r->ident == ident) {
            r->remindd = os::clock::today();
            r->termdate = d2upd;
            r->remindl = s("X");
        }
    }
    show_rows();
    db::cursor& w = session().at(work);
    // The new due time can move the row to another place, so a record number noted before would
    // point to a different row. The reservation is searched by house and ident instead, and if it
    // is not found the list stands on its first row.
    for (bool on = w.go_top(); on && !w.eof(); on = w.skip(1))
        if (framework::house_key(org, firm).holds(w) && w.text(s("ident")) == ident)
            break;   // the first row of that reservation
    if (w.eof())
        w.go_top();
    grid->refresh_grid();
}

QString a_dates_m::tables_root() const { return root_; }

// Must run after each swap. Lower and upper bound are the same house key, so each order listed
// shows that house only. A null tag merely fills up the array, and a table that is not open is
// passed over.
void a_dates_m::restrict_to_house(const QString& house)
{
    // the due rows, closing periods and automatic rows of the switched tables are the
    // house's alone: every order that begins with the house keeps to it (a seek in the
    // due-date order names the house in its key)
    struct scoped {
        const char* alias;
        const char* tags[3];
    };
    static const scoped tables[] = {{"s_dates", {"lkey", "dueopen", "alkey"}}, {"s_dates1", {"lkey", "dueopen", "alkey"}},
                                    {"s_closed", {"lkey", nullptr, nullptr}}, {"s_auto", {"ident1", "ident2", nullptr}}};
    for (const scoped& t : tables) {
        db::cursor* c = session().find(s(t.alias));
        if (!c)
            continue;
        for (const char* tag : t.tags)
            if (tag)
                c->set_scope(house, house, s(tag));
    }
}

// A table found closed makes the result false but does not end the loop: the remaining ones are
// closed all the same.
bool a_dates_m::use_in_tb(bool guest_stays)
{
    bool all = true;
    for (const QString& a : switchable()) {
        if (guest_stays && a == u"s_guest")
            continue;
        if (session().is_open(a))
            session().close(a);
        else
            all = false;
    }
    return all;
}

// Sets corg and cfirm before any check, so they are changed even when the result is false; the
// caller has to restore them. On the way back r serves only to name the house to return to.
bool a_dates_m::swap_tb_popup(const all_house_dates::row& r, bool to)
{
    corg = r.org;
    cfirm = r.firm;
    // the house's installation, from its key in the own house table; never from the row's folder text
    const QString own = installation() ? installation()->root() : session().inst().root();
    const QString target = to ? list_->root_of(framework::house_key(r.org, r.firm).key()) : own;
    if (target.isEmpty())
        return false;
    // Refuses a second switch while the tables already come from another installation.
    if (to && root_ != own)
        return false;   // a switch is framed by its way back
    // everything but the switchable tables stays where it is: configuration, work cursors
    QStringList keep;
    // Swapped are the open tables named in switchable(), except s_guest when g_shared is set. All
    // other aliases go into the keep list.
    for (const QString& a : session().aliases())
        if (!switchable().contains(a, Qt::CaseInsensitive) || (a == u"s_guest" && framework::g().run.g_shared))
            keep << a;
    // The grid lets go of its source for the time of the swap and takes it up again before
    // anything else uses the tables.
    grid->release_source();
    session().swap_db(target, keep);
    grid->restore_source();
    root_ = target;
    restrict_to_house(framework::house_key(r.org, r.firm).key());
    if (!to)
        return true;
    db::cursor& d = session().at(s("s_dates"));
    d.set_order(s("termdate"));
    // The values follow the termdate order: due time, type, org, firm, ident. If the row is not
    // found the result is false although the tables are already switched, so a failed way there
    // still needs the way back.
    return d.seek_fields({r.termdate, r.datetype, r.org, r.firm, r.ident}, db::seek_mode::exact);
}

void a_dates_m::open_reservation(bool menu)
{
    const all_house_dates::row* cur = current();
    if (!cur || cur->subtotal != u"0" || cur->ident.trimmed().isEmpty())
        return;
    // A copy, since the reservation's actions run while this form lives on, and a refresh would
    // replace rows_ under a pointer.
    const all_house_dates::row r = *cur;
    const QString keep_org = corg, keep_firm = cfirm;
    desk_api::reser_menu::caller c;
    c.form = this;
    auto act = [&] {
        corg = r.org;
        cfirm = r.firm;
        if (menu)
            desk_api::reser_menu::popup020(c, r.ident, 0, false, QString(), std::nullopt, false, false, false);
        else
            desk_api::reser_menu::popup020_0(framework::g().inst.g_reseredit, c, r.ident, 0, false, QString());
    };
    // Without chngtb the tables already open are the right ones and nothing is swapped.
    if (!r.chngtb) {
        act();
    } else {
        // The action runs only when the switch succeeded and the due row was found there; the swap
        // back below is made in either case.
        if (swap_tb_popup(r, true))
            act();
        corg = keep_org;
        cfirm = keep_firm;
        // back for the form's own house, whatever happened on the way there
        all_house_dates::row home;
        home.org = keep_org;
        home.firm = keep_firm;
        swap_tb_popup(home, false);
    }
    corg = keep_org;
    cfirm = keep_firm;
}

// Prints from the same cursor the grid shows, so the printout has the current order and type
// filter.
void a_dates_m::user(const QString& mode)
{
    print_dates(*this, s("r_dates"), work, mode);
    grid->refresh_grid();
}

// F5 does the same as the refresh button, marks included. Other keys go first to the dialog keys,
// with the close button as default, and only those not taken there reach the base form.
void a_dates_m::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        fillgrid();
        return;
    }
    if (!forms::take_dialog_key(*this, e, {.default_button = cmdClose}))
        nelvform::keyPressEvent(e);
}

}  // namespace reminders
