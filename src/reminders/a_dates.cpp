/*
 * Shows a list of due reminders, either for one installation or for every house, and lets the user
 * close, annotate, mark, print and remind them. A fill puts the engine's rows in rows_; show_rows
 * filters and orders them and copies them to the work cursor behind the grid, where `rowno` leads
 * back from a shown line to its element of rows_. Edits go through current() or writable_row() to
 * the engine that made the fill, and then into the cursor's cells. marks_ runs parallel to rows_
 * and is reset with it. In the every-house list, opening a reservation of another installation
 * switches a fixed set of tables there and back again.
 */
#include "reminders/a_dates.h"

#include <QPointer>

#include "framework/house_key.h"
#include "platform/expr/exposed_object.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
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

const QString work = QStringLiteral("w_dat");

using engines::reminders::all_house_dates;
using engines::reminders::due_dates;

}  // namespace

// The names are static because the function returns a reference, which has to outlive the call.
const QString& a_dates::reminder_form(house_scope scope)
{
    static const QString one = QStringLiteral("m_reminder"), every = QStringLiteral("m_remind_m");
    return scope == house_scope::every_house ? every : one;
}

// These are the aliases that swap_tb_popup moves to another installation's database; any other
// open alias is put on its keep list. A table added here is therefore read from the other
// installation while a reservation of that installation is open.
const QStringList& a_dates::switchable()
{
    static const QStringList names = {s("s_dates"),   s("s_reser_hq"), s("s_spool"),  s("s_firm"),  s("s_reser"),
                                      s("s_room"),    s("s_firm1"),    s("s_reser_p"), s("s_reser_d"), s("s_dates1"),
                                      s("s_closed"),  s("s_auto"),     s("s_guest")};
    return names;
}

a_dates::a_dates(bool automode_on, QWidget* parent) : a_dates(house_scope::installation, automode_on, parent) {}

a_dates::a_dates(house_scope scope, bool automode_on, QWidget* parent)
    : nelvform(scope == house_scope::every_house ? QStringLiteral("a_dates_m") : QStringLiteral("a_dates"), parent), automode(automode_on),
      scope_(scope)
{
    lorgfirm = true;
    open_tables();
    build_page();
    connect_controls();
    connect_grid();
    // Only the installation's list gets the timer, so Timer1 stays null in the every-house list
    // and starting() has to test it.
    if (!every_house()) {
        Timer1 = new QTimer(this);
        Timer1->setObjectName(s("Timer1"));
        Timer1->setSingleShot(true);
        Timer1->setInterval(1);
        // The closing waits for the event loop, so the form is not closed from inside its own
        // start, where fillgrid decides about autoclose.
        connect(Timer1, &QTimer::timeout, this, [this] {
            if (autoclose) {
                move(-10000, -10000);   // out of sight, then released
                close();
            }
        });
    }
    on_start([this] { starting(); });
    if (every_house())
        set_designed_size(1100, 480);
    else
        set_designed_size(980, 460);
}

a_dates::~a_dates() = default;

void a_dates::open_tables()
{
    if (every_house()) {
        open_table(s("s_dates"), {}, s("termdate"));
        open_table(s("s_reser_hq"), {}, s("lkey"));
        open_table(s("s_spool"), {}, {});
        open_table(s("s_firm"), {}, s("lkey"));
        open_table(s("s_reser"), {}, s("lkey"));
        open_table(s("s_room"), {}, s("lkey"));
        // The house table is opened a second time under its own alias, so that a seek through one
        // alias leaves the position of the other alone; s_dates1 below does the same for the
        // reminders.
        open_table(s("s_firm"), s("s_firm1"), s("lkey"));
        open_table(s("s_reser_p"), {}, s("lkey"));
        open_table(s("s_reser_d"), {}, s("lkey"));
        open_table(s("s_dates"), s("s_dates1"), s("lkey"));
        open_table(s("s_closed"), {}, s("lkey"));
        open_table(s("s_auto"), {}, {});
        open_table(s("s_guest"), {}, s("lkey"));
    } else {
        // the tables the fill and the waiting-list test read; the engine adds its own aliases
        open_table(s("s_firm"), {}, s("lkey"));
        open_table(s("s_room"), {}, s("lkey"));
        open_table(s("s_closed"), {}, s("lkey"));
        open_table(s("s_reser_d"), {}, s("lkey"));
        open_table(s("s_reser"), {}, s("lkey"));
    }
    // root_ names the installation whose database the switchable tables are open on; swap_tb_popup
    // updates it at each switch.
    root_ = session().inst().root();
    if (!session().find(work)) {
        using f = db::field_def;
        // The extra fields follow those of w_dates, and shown_values delivers its values by
        // position. A field added, removed or moved here needs the same change there, with
        // firmdescr and rowno staying last.
        std::vector<f> fields;
        if (every_house())
            fields = {f::text(s("descript"), 40), f::text(s("rempath"), 50), f::logical(s("chngtb")), f::text(s("match1r"), 30),
                      f::text(s("match2r"), 20), f::text(s("reg"), 10), f::datetime(s("arrival")), f::text(s("guest_i"), 10),
                      f::text(s("match1g"), 30), f::datetime(s("termdateo")), f::number(s("totalcust"), 16, 2),
                      f::text(s("subtotal"), 1)};
        fields.push_back(f::text(s("firmdescr"), 44));
        fields.push_back(f::number(s("rowno"), 8, 0));
        session().create_work(work, s("w_dates"), fields);
    }
    session().select(work);
    // the boxes under the list follow its current row, whoever moves it
    session().at(work).listen([this](const db::cursor_event& e) {
        // The work cursor exists before the controls do, as the constructor calls open_tables
        // ahead of build_page; until x_closed is built there are no boxes to update.
        if (e.kind == db::event_kind::moved && x_closed)
            show_current();
    });
}

// Controls that belong to one kind of list stay null in the other: i_check, x_date, cmdorder and
// x_mark exist only for every house, x_autoctrl only for the installation. The code that follows
// tests the pointer or the scope before using them.
void a_dates::build_page()
{
    using namespace forms;
    std::vector<page_item> top{picker(s("datetype")).unbound().no_description().named(s("x_datetype")).into(x_datetype).width(60)};
    if (every_house()) {
        top.push_back(check(s("check")).unbound().named(s("i_check")).into(i_check));
        top.push_back(text(s("date")).unbound().named(s("x_date")).into(x_date).width(100));
    }
    top.push_back(stretch());
    top.push_back(make<nelvcmdbutton>(s("cmdRefresh")).into(cmdRefresh));
    if (every_house())
        top.push_back(make<nelvcmdbutton>(s("cmdorder")).into(cmdorder));
    top.push_back(make<nelvcmdbutton>(s("cmdRemind")).into(cmdRemind));
    top.push_back(make<nelvcmdbutton>(s("cmdpr")).into(cmdpr));
    top.push_back(make<nelvcmdbutton>(s("cmdpv")).into(cmdpv));
    // the every-house list's marks stand where the installation's automatic-control box does
    nelvcheckbox*& second = every_house() ? x_mark : x_autoctrl;
    form_builder(*this, nullptr, work)
        .place(*this,
               stack({buttons(std::move(top)),
                      widget([this](QWidget* p) -> QWidget* {
                          return grid = new dates_grid(p, every_house() ? s("a_dates2") : s("a_dates1"), work, every_house());
                      }).stretch(1),
                      forms::row(s("edits"), {check(s("closed")).unbound().named(s("x_closed")).into(x_closed),
                                              check(s("autoctrl")).unbound().named(every_house() ? s("x_mark") : s("x_autoctrl")).into(second),
                                              text(s("terminfo")).unbound().named(s("x_terminfo")).into(x_terminfo).stretch(1)}),
                      buttons({stretch(), make<nelvcmdbutton>(s("cmdClose")).into(cmdClose)})}));
}

// The boxes are connected to clicked, which setChecked does not emit. show_current can therefore
// load a row into them without writing anything back to the tables.
void a_dates::connect_controls()
{
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { fillgrid(); });
    connect(cmdRemind, &QPushButton::clicked, this, [this] { remind(); });
    connect_print_button(*this, *cmdpr, [this](const QString& mode) { user(mode); });
    connect(cmdpv, &QPushButton::clicked, this, [this] { user(s("V")); });
    connect(x_closed, &QCheckBox::clicked, this, [this](bool on) { set_closed(on); });
    if (x_autoctrl)
        connect(x_autoctrl, &QCheckBox::clicked, this, [this](bool on) { set_autoctrl(on); });
    if (x_mark)
        connect(x_mark, &QCheckBox::clicked, this, [this](bool on) { set_mark(on); });
    if (i_check)
        connect(i_check, &QCheckBox::clicked, this, [this](bool on) { mark(on); });
    // editingFinished also comes when the box merely loses the focus, so a write needs a real
    // change. Trailing blanks do not count: "call back  " against "call back" writes nothing.
    // Clearing the modified flag afterwards keeps Enter followed by a focus change from writing
    // twice.
    connect(x_terminfo, &QLineEdit::editingFinished, this, [this] {
        const row* r = current();
        if (r && x_terminfo->isModified() && xbase::rtrim(x_terminfo->text()) != xbase::rtrim(r->terminfo))
            set_terminfo(x_terminfo->text());
        x_terminfo->setModified(false);
    });
    connect(x_datetype, &QComboBox::activated, this,
            [this] { filter_type(x_datetype->value().is_text() ? x_datetype->value().text() : QString()); });
    if (!cmdorder)
        return;
    connect(cmdorder, &QPushButton::clicked, this, [this] {
        QMenu menu(this);
        // The order of this array is tied to the label numbers: k = 0 reads popup023_1 and sets
        // termdate, k = 4 reads popup023_5 and sets totalcust. It is static, so the lambdas below
        // can use it without capturing it.
        static const all_house_dates::order orders[] = {all_house_dates::order::termdate, all_house_dates::order::guest_i,
                                                        all_house_dates::order::match1g, all_house_dates::order::termdateo,
                                                        all_house_dates::order::totalcust};
        for (int k = 0; k < 5; ++k) {
            // An order without a text is left out of the menu, and the numbers of the others do
            // not shift.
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
}

// Clicks are told apart by column number: 4 opens the reservation and 7 reminds. A change in the
// column order of dates_grid has to be followed here and in the context menu.
void a_dates::connect_grid()
{
    connect(grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // The click on the reminder column asks whether the button is enabled, so the rules set in
        // show_current hold for both ways in.
        if (i.column() == 4)
            open_reservation(false);
        else if (i.column() == 7 && cmdRemind->isEnabled())
            remind();
    });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (grid->columnAt(at.x()) == 4)
            open_reservation(true, grid->viewport()->mapToGlobal(at));
        else if (const QModelIndex cell = grid->indexAt(at); cell.column() != 5 && cell.column() != 6)
            forms::edit_menu::popup015_cell(*grid, cell, grid->viewport()->mapToGlobal(at));   // the text cells
    });
    if (!every_house())
        return;
    // subtotal rows in red on light grey, the others in blue on white
    grid->model_().also_read({s("subtotal")});
    grid->model_().row_colors = [this](int row) -> forms::cursor_model::row_look {
        const db::cursor& w = session().at(work);
        const xbase::value v = grid->model_().field_at(row, w.field_index(s("subtotal")));
        if (v.is_text() && v.text().startsWith(u'1'))
            return {QColor(255, 0, 0), QColor(224, 224, 224)};
        return {QColor(0, 0, 255), QColor(255, 255, 255)};
    };
}

// The order matters here: the rounding, the sort order and the type filter are read before
// fillgrid, which uses all three for the first showing. The timer starts last, when the fill has
// already decided whether the form closes again.
void a_dates::starting()
{
    const xbase::value round = nelv1.default_value(s("euroround"), xbase::value(xbase::decimal(0)));
    // Only a number other than zero replaces the value that euroround already has.
    if (round.is_numeric() && round.number() != xbase::decimal(0))
        euroround = round.number();
    for (nelvcmdbutton* b : {cmdClose, cmdRefresh, cmdRemind, cmdpr, cmdpv, cmdorder})
        if (b)
            b->init_texts(nelv1);
    // hiding the print button hides the preview and the type box with it
    if (cmdpr->isHidden()) {
        cmdpv->hide();
        x_datetype->hide();
    }
    // the boxes say what they are
    if (nelv1.readlabel(s("LA"), s("closed")))
        x_closed->setText(nelv1.label());
    if (nelv1.readlabel(s("LA"), s("autoctrl")))
        (x_mark ? x_mark : x_autoctrl)->setText(nelv1.label());
    if (every_house()) {
        if (nelv1.readlabel(s("LA"), s("check")))
            i_check->setText(nelv1.label());
        // A configured default that is not a date leaves the box blank, and then mark() picks only
        // the rows never reminded.
        const xbase::value day = nelv1.default_value(s("date"), xbase::value(xbase::date()));
        x_date->set_value(day.is_date() ? day : xbase::value(xbase::date()));
        const xbase::value order = nelv1.default_value(s("order"), xbase::value(QString()));
        order_ = all_house_dates::order_named(order.is_text() ? order.text() : QString());
    }
    grid->start();
    const xbase::value type = nelv1.default_value(s("datetype"), xbase::value(QString()));
    type_filter_ = type.is_text() ? xbase::rtrim(type.text()) : QString();
    x_datetype->set_value(xbase::value(type_filter_));
    fillgrid();
    cmdClose->setFocus();
    QTimer::singleShot(0, cmdClose, [b = cmdClose] { b->setFocus(); });   // once the window shows
    if (Timer1)
        Timer1->start();
}

// Reads the due rows anew and replaces rows_, so pointers and references to its elements taken
// before a fill must not be used after it. The engine objects are created at the first fill and
// kept, because the later writes go through them.
void a_dates::fillgrid()
{
    setUpdatesEnabled(false);
    // the configuration lookups of the fill are made as in the installation's default house
    const QString keep_org = corg, keep_firm = cfirm;
    const due_dates::context c = due_dates::context::signed_on(framework::g(), automode, euroround);
    if (every_house()) {
        if (!list_)
            list_ = std::make_unique<all_house_dates>(session(), nelv1, framework::g());
        rows_ = std::move(list_->fill(c).rows);
    } else {
        if (!engine_)
            engine_ = std::make_unique<due_dates>(session(), nelv1);
        due_dates::fill_result r = engine_->fill(c);
        // The engine's rows are moved into the base part of the list's own row type; the fields
        // that only the every-house list fills keep the defaults of row().
        rows_.assign(r.rows.size(), row());
        for (size_t i = 0; i < r.rows.size(); ++i)
            static_cast<due_dates::row&>(rows_[i]) = std::move(r.rows[i]);
    }
    // The form's own house is put back before anything else runs, whatever the fill has left in
    // corg and cfirm.
    corg = keep_org;
    cfirm = keep_firm;
    // The marks need the size of the new rows_ before show_rows runs, since shown_values reads
    // marks_ with the same index.
    marks_.assign(rows_.size(), false);
    // Only the first fill of an automatic start can close the form. If a later refresh finds
    // nothing due, the empty list stays open.
    if (firstcall_ && automode && rows_.empty()) {
        autoclose = true;
        setProperty("autoclose", true);   // whoever opens the form releases it unseen
    }
    firstcall_ = false;
    if (i_check)
        i_check->setChecked(false);
    show_rows();
    setUpdatesEnabled(true);
}

// Turns one row into the values of a work record, in the order of the fields made in open_tables.
// `i` is the row's index in rows_, not its place in the shown list; `houses` is a cache that the
// caller keeps for one showing.
std::vector<xbase::value> a_dates::shown_values(const row& r, size_t i, std::map<QString, QString>& houses)
{
    // The autoctrl column has two uses: the automatic-control flag in the installation's list, and
    // the user's mark in the every-house list.
    std::vector<xbase::value> v{xbase::value(r.org), xbase::value(r.firm), xbase::value(r.ident), xbase::value(r.text.left(80)),
                                xbase::value(r.datetype), xbase::value(r.datetyped.left(80)), xbase::value(r.termdate),
                                xbase::value(r.closed), xbase::value(every_house() ? bool(marks_[i]) : r.autoctrl),
                                xbase::value(r.remindd), xbase::value(r.remindl), xbase::value(r.terminfo), xbase::value(r.openamount),
                                // a balance the cash program could not give is shown as unknown, never as paid
                                xbase::value(r.amount_unknown ? s("????") : r.openac), xbase::value(r.newdate)};
    if (!every_house()) {
        // the houses' descriptions, read once per showing
        auto h = houses.find(r.org + r.firm);
        if (h == houses.end()) {
            db::cursor& firm = session().at(s("s_firm"));
            // A house that is not found is cached too, with an empty description, so its other
            // rows do not seek again.
            h = houses.emplace(r.org + r.firm, firm.seek_fields({r.org, r.firm}, db::seek_mode::exact) ? xbase::rtrim(firm.text(s("descript"))) : QString())
                    .first;
        }
        v.push_back(xbase::value((r.firm + u' ' + h->second).left(44)));
    } else {
        // A subtotal row gets an empty house text, as it does not stand for a single reminder.
        for (const xbase::value& x :
             {xbase::value(r.descript), xbase::value(r.rempath), xbase::value(r.chngtb), xbase::value(r.match1r.left(30)),
              xbase::value(r.match2r.left(20)), xbase::value(r.reg), xbase::value(r.arrival), xbase::value(r.guest_i),
              xbase::value(r.match1g.left(30)), xbase::value(r.termdateo), xbase::value(r.totalcust), xbase::value(r.subtotal),
              xbase::value(r.subtotal == u"1" ? QString() : (r.firm + u' ' + xbase::rtrim(r.descript)).left(44))})
            v.push_back(x);
    }
    // This is the link that current() follows back. If a filter shows only elements 2 and 5 of
    // rows_, the two records carry 2 and 5, not 0 and 1.
    v.push_back(xbase::value(xbase::decimal(static_cast<long long>(i))));
    return v;
}

// Rebuilds the work cursor from rows_ without reading the tables again, and ends on the first
// record. Callers that want to stay on their line use show_rows_keeping_place or seek the row
// themselves.
void a_dates::show_rows()
{
    // the installation's rows stay in due order; the every-house list has its orders and subtotals
    std::vector<const row*> shown;
    if (every_house())
        shown = all_house_dates::ordered(rows_, order_, type_filter_);
    else
        for (const row& r : rows_)
            if (type_filter_.isEmpty() || r.datetype.startsWith(type_filter_))
                shown.push_back(&r);
    std::map<QString, QString> houses;
    std::vector<std::vector<xbase::value>> out;
    // The shown pointers point into rows_ itself, so subtracting its start gives the index;
    // pointers to copies would make this meaningless.
    for (const row* r : shown)
        out.push_back(shown_values(*r, size_t(r - rows_.data()), houses));
    db::cursor& w = session().at(work);
    w.refill(std::move(out));
    w.go_top();
    grid->refresh_grid();
    // Called directly, so the boxes are right whether or not go_top reports a move, for instance
    // when the list has become empty.
    show_current();
}

// The place is kept by record number, which fits only when the same rows come back in the same
// order, as after a change of marks or reminder dates. With no current record the list stays on
// its first line.
void a_dates::show_rows_keeping_place()
{
    db::cursor& w = session().at(work);
    const long long keep = w.eof() || w.bof() ? 0 : w.recno();
    show_rows();
    if (keep > 0)
        w.go_record(keep);
}

// Gives null when the cursor stands on no record or when `rowno` lies outside rows_. The pointer
// holds until the next fill.
const a_dates::row* a_dates::current() const
{
    db::cursor* w = cursor(work);
    if (!w || w->eof() || w->bof())
        return nullptr;
    const long long i = w->number(s("rowno")).to_int();
    return i >= 0 && size_t(i) < rows_.size() ? &rows_[size_t(i)] : nullptr;
}

// Loads the current row into the boxes and decides what may be edited. A user with g_r02 set can
// change nothing here, and neither can anyone on a subtotal row or with no row at all.
void a_dates::show_current()
{
    const row* r = current();
    const bool may_edit = !framework::g().user.g_r02;
    const bool normal = r && r->subtotal == u"0";   // every row of the installation's list is
    x_closed->setChecked(r && r->closed);
    x_terminfo->setText(r ? xbase::rtrim(r->terminfo) : QString());
    x_terminfo->setModified(false);
    // Only rows of type 95 can be closed by hand, while the info text is open for every normal
    // row.
    x_closed->setEnabled(may_edit && normal && r->datetype == u"95");
    x_terminfo->setEnabled(may_edit && normal);
    if (every_house()) {
        x_mark->setChecked(r && marks_[size_t(r - rows_.data())]);
        // Marks can be set only while the list is filtered to type 20, the same condition under
        // which remind_in_house runs a batch.
        x_mark->setEnabled(may_edit && normal && type_filter_ == u"20");
        // a batch needs no dialog; one row's reminder needs the correspondence forms' dialog
        cmdRemind->setEnabled(may_edit && normal && (type_filter_ == u"20" || forms::form_registry::has(reminder_form(scope_))));
    } else {
        x_autoctrl->setChecked(r && r->autoctrl);
        x_autoctrl->setEnabled(may_edit && normal);
        // the reminder dialog belongs to the correspondence forms: off while none is registered
        cmdRemind->setEnabled(may_edit && normal && !r->ident.trimmed().isEmpty() && forms::form_registry::has(reminder_form(scope_)));
    }
}

void a_dates::filter_type(const QString& code)
{
    const QString wanted = xbase::rtrim(code);
    // Choosing the type already shown returns early, so it does not cost the user the marks.
    if (wanted == type_filter_)
        return;
    type_filter_ = wanted;
    std::fill(marks_.begin(), marks_.end(), false);   // a type change clears every mark
    if (i_check)
        i_check->setChecked(false);
    show_rows();
}

void a_dates::set_order(all_house_dates::order o)
{
    if (!every_house())
        return;
    // The marks are cleared even when the same order is chosen again; the view starts afresh from
    // the first row.
    order_ = o;
    std::fill(marks_.begin(), marks_.end(), false);
    i_check->setChecked(false);
    show_rows();
}

void a_dates::told(const due_dates::write_result& o)
{
    forms::messages::tell(nelv1, o.failure, this, form_name());
}

// The common entry to the three edits. When it refuses, the clicked box has already changed on the
// screen, so show_current puts the stored value back before null is returned.
a_dates::row* a_dates::writable_row()
{
    const row* c = current();
    if (!c || framework::g().user.g_r02) {
        show_current();
        return nullptr;
    }
    return &rows_[size_t(c - rows_.data())];
}

due_dates::write_result a_dates::set_closed(bool on)
{
    row* r = writable_row();
    if (!r)
        return {due_dates::outcome::not_allowed, {}};
    // The write goes to the object that filled the list: list_ for every house, engine_ otherwise.
    // The cell is then set from the row and not from `on`, so it shows what the row holds after
    // the attempt.
    const auto o = every_house() ? list_->set_closed(*r, on) : engine_->set_closed(*r, on);
    told(o);
    // the row stays listed with its new value until the next fill
    session().at(work).replace(s("closed"), xbase::value(r->closed));
    grid->refresh_grid();
    show_current();
    return o;
}

due_dates::write_result a_dates::set_autoctrl(bool on)
{
    // The every-house list is turned away here, as it has no such box and uses the autoctrl column
    // for its marks.
    row* r = every_house() ? nullptr : writable_row();
    if (!r)
        return {due_dates::outcome::not_allowed, {}};
    const auto o = engine_->set_autoctrl(*r, on);
    told(o);
    session().at(work).replace(s("autoctrl"), xbase::value(r->autoctrl));
    grid->refresh_grid();
    show_current();
    return o;
}

due_dates::write_result a_dates::set_terminfo(const QString& text)
{
    row* r = writable_row();
    if (!r)
        return {due_dates::outcome::not_allowed, {}};
    const auto o = every_house() ? list_->set_terminfo(*r, text) : engine_->set_terminfo(*r, text);
    told(o);
    session().at(work).replace(s("terminfo"), xbase::value(r->terminfo));
    // In the installation's list a row of type 95 shows its info text as the description too, so
    // both cells change together.
    if (!every_house() && r->datetype == u"95")
        session().at(work).replace(s("datetyped"), xbase::value(r->terminfo));
    grid->refresh_grid();
    show_current();
    return o;
}

// Ticking marks the shown normal rows last reminded on or before the date in x_date, and leaves
// earlier marks standing. With 10 March in the box, a row reminded on 10 March is marked and one
// of 11 March is not; with a blank date only rows never reminded are. Unticking clears the marks
// of the shown rows.
void a_dates::mark(bool on)
{
    if (!every_house())
        return;
    const xbase::value limit = x_date->value();
    const xbase::date day = limit.is_date() ? limit.as_date() : xbase::date();
    for (const row* r : all_house_dates::ordered(rows_, order_, type_filter_)) {
        const size_t i = size_t(r - rows_.data());
        if (!on)
            marks_[i] = false;
        else if (r->subtotal == u"0" && (r->remindd.empty() || (!day.empty() && r->remindd <= day)))
            marks_[i] = true;   // a row never reminded counts as earlier than any date
    }
    i_check->setChecked(on);
    show_rows_keeping_place();
    grid->refresh_grid();
}

// A mark is accepted only on a normal row under the type 20 filter. Otherwise show_current puts
// the tick back and false is returned.
bool a_dates::set_mark(bool on)
{
    const row* r = current();
    if (!every_house() || !r || r->subtotal != u"0" || type_filter_ != u"20") {
        show_current();
        return false;
    }
    marks_[size_t(r - rows_.data())] = on;
    session().at(work).replace(s("autoctrl"), xbase::value(on));
    grid->refresh_grid();
    return true;
}

// Records a reminder for each marked row that is shown, and returns the lines that could not be
// recorded. An empty result also comes back when the user declined or nothing was marked, so it
// does not prove that anything was written.
QStringList a_dates::remind_marked(bool confirmed)
{
    std::vector<row*> marked;
    if (every_house())
        for (const row* r : all_house_dates::ordered(rows_, order_, type_filter_))
            if (marks_[size_t(r - rows_.data())] && r->subtotal == u"0")
                marked.push_back(&rows_[size_t(r - rows_.data())]);
    if (!confirmed || marked.empty())
        return {};
    const QStringList missed = list_->remind_batch(marked, os::clock::today(), framework::g().user.g_user, os::clock::now_value());
    // the list shows what was recorded: the date and "X"; the marks stay
    for (row* r : marked) {
        // The text has to be built exactly as remind_batch builds its missed lines, since they are
        // compared as strings. Org "01", firm "02", ident "123  " and type "20" give "0102 123
        // 20". If the two forms differed, a failed row would show as reminded.
        const QString line = r->org + r->firm + u' ' + r->ident.trimmed() + u' ' + r->datetype;
        if (!missed.contains(line)) {
            r->remindd = os::clock::today();
            r->remindl = s("X");
        }
    }
    show_rows_keeping_place();
    if (!missed.isEmpty()) {
        forms::question q = forms::messages::notice_texts(nelv1, s("msgbox04"));
        // The stored message text comes first, followed by the missed rows, one on each line.
        q.message = q.message.trimmed() + QStringLiteral("\n") + missed.join(u'\n');
        forms::messages::tell(q.caption, q.message, forms::notice_icon::warning, this, form_name());
    }
    return missed;
}

// Repeats the checks on subtotal rows and user rights, so it does not rely on the state of the
// button.
void a_dates::remind()
{
    const row* r = current();
    if (!r || r->subtotal != u"0" || framework::g().user.g_r02)
        return;
    if (every_house())
        remind_in_house(*r);
    else
        remind_in_installation(*r);
}

void a_dates::remind_in_installation(const row& r)
{
    if (r.ident.trimmed().isEmpty() || !forms::form_registry::has(reminder_form(scope_)))
        return;
    // the dialog receives the row's values and tells the list when it has reminded the row
    const size_t at = size_t(&r - rows_.data());
    // The dialog may answer after the list was filled again, when the same index can hold another
    // reminder. The key is kept along with the index, and the answer is dropped unless both still
    // fit.
    const std::vector<xbase::value> key = due_dates::lkey_of(r);
    auto list = std::make_shared<expr::exposed_object>(s("a_dates"));
    // The guarded pointer turns null if the list is closed before the dialog, and the late call
    // then does nothing.
    QPointer<a_dates> self(this);
    list->add_method(s("reminded"), [self, at, key](std::span<const xbase::value> args) {
        if (self && at < self->rows_.size() && due_dates::lkey_of(self->rows_[at]) == key && !args.empty() && args[0].is_datetime()) {
            row& reminded = self->rows_[at];
            reminded.remindd = os::clock::today();
            reminded.termdate = args[0].as_datetime();
            reminded.remindl = s("X");
            self->show_rows();
        }
        return xbase::value();
    });
    // The dialog takes its arguments by position, and the handle through which it calls `reminded`
    // comes last.
    const std::vector<xbase::value> values{r.org,      r.firm,    r.ident,   r.datetype,   r.datetyped, r.termdate,
                                           r.remindl,  r.remindd, r.openamount, r.openac, expr::handle_of(list)};
    if (nelvform* f = forms::form_registry::make(reminder_form(scope_), values))
        f->show_form();
}

// With the type 20 filter on and at least one row of that type marked, the whole batch is handled;
// otherwise the current row goes to the dialog.
void a_dates::remind_in_house(const row& r)
{
    bool any = false;
    for (size_t i = 0; i < marks_.size(); ++i)
        any = any || (marks_[i] && rows_[i].datetype == u"20");
    if (type_filter_ == u"20" && any) {
        // The preview comes before the question, so the user sees the list first. Nothing is
        // recorded unless the answer is yes.
        print_dates(*this, s("r_dates_m"), work, s("V"));
        remind_marked(forms::messages::ask(nelv1, s("msgbox01"), this));
        return;
    }
    if (!forms::form_registry::has(reminder_form(scope_)) || r.ident.trimmed().isEmpty())
        return;
    // Emptied before each dialog, because reminded() takes a filled value as proof that a reminder
    // was recorded; a time left from an earlier dialog would be written to this row.
    d2upd = xbase::datetime();
    // the dialog receives the row's values; it hands a new due time back through d2upd
    std::vector<xbase::value> values;
    db::cursor& w = session().at(work);
    // The first 18 fields run from org to chngtb, in the order in which shown_values lays them
    // down. A field inserted among them would shift the dialog's arguments.
    for (int f = 0; f < 18; ++f)
        values.push_back(w.get(f));
    auto list = std::make_shared<expr::exposed_object>(s("a_dates_m"));
    QPointer<a_dates> self(this);
    // The call only stores the new time; the rows change in reminded(), once the dialog has gone.
    list->add_method(s("reminded"), [self](std::span<const xbase::value> args) {
        if (self && !args.empty() && args[0].is_datetime())
            self->d2upd = args[0].as_datetime();
        return xbase::value();
    });
    values.push_back(expr::handle_of(list));
    if (nelvform* dialog = forms::form_registry::make(reminder_form(scope_), values)) {
        // The key is copied because `r` refers into rows_, which may have been replaced by the
        // time the dialog is destroyed.
        const QString org = r.org, firm = r.firm, ident = r.ident;
        // Deleting on close is what makes closing the dialog emit destroyed, and with it run
        // reminded(). Without this attribute a closed dialog would only be hidden and the list
        // would not be updated.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::ApplicationModal);
        connect(dialog, &QObject::destroyed, this, [this, org, firm, ident] { reminded(org, firm, ident); });
        dialog->show();
    }
}

void a_dates::reminded(const QString& org, const QString& firm, const QString& ident)
{
    if (d2upd.empty())
        return;   // closed without recording: nothing changes
    // All shown rows of the reservation get the new values, not just the one the dialog was opened
    // from. The ordered list is made once before the loop, so changing termdate inside it does not
    // disturb the walk.
    for (const row* shown : all_house_dates::ordered(rows_, order_, type_filter_)) {
        row& r = rows_[size_t(shown - rows_.data())];
        if (r.subtotal == u"0" && r.org == org && r.firm == firm && r.ident == ident) {
            r.remindd = os::clock::today();
            r.termdate = d2upd;
            r.remindl = s("X");
        }
    }
    // The new due time can move the row in the list, so the old record number is no guide and the
    // row is sought again by its key.
    show_rows();
    db::cursor& w = session().at(work);
    for (bool on = w.go_top(); on && !w.eof(); on = w.skip(1))
        if (w.text(s("org")) == org && w.text(s("firm")) == firm && w.text(s("ident")) == ident)
            break;   // the first row of that reservation
    // If no shown record matches, the cursor goes back to the top and does not stay past the end.
    if (w.eof())
        w.go_top();
    grid->refresh_grid();
}

QString a_dates::tables_root() const { return root_; }

void a_dates::restrict_to_house(const QString& house)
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
    // Tables that are not open are skipped, and a null entry in `tags` only fills up the array.
    // The house is given as both the lower and the upper bound, which limits the order to that one
    // house.
    for (const scoped& t : tables) {
        db::cursor* c = session().find(s(t.alias));
        if (!c)
            continue;
        for (const char* tag : t.tags)
            if (tag)
                c->set_scope(house, house, s(tag));
    }
}

// Closes the switchable tables and tells whether all of them were open. One that was not open
// makes the result false, but the rest are still closed. With guest_stays the guest table is
// neither closed nor counted.
bool a_dates::use_in_tb(bool guest_stays)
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

// Moves the switchable tables to the installation of the row's house, or back to the form's own
// when `to` is false. It sets corg and cfirm and does not restore them, which is left to the
// caller.
bool a_dates::swap_tb_popup(const row& r, bool to)
{
    if (!every_house() || !list_)
        return false;
    corg = r.org;
    cfirm = r.firm;
    // the house's installation, from its key in the own house table; never from the row's folder text
    const QString own = installation() ? installation()->root() : session().inst().root();
    const QString target = to ? list_->root_of(r.org + r.firm) : own;
    // No known root for the house means no switch; the tables stay where they are.
    if (target.isEmpty())
        return false;
    if (to && root_ != own)
        return false;   // a switch is framed by its way back
    // everything but the switchable tables stays where it is: configuration, work cursors
    QStringList keep;
    // What is listed here survives the switch. The guest table joins the list when g_shared is set
    // and then stays on its present database.
    for (const QString& a : session().aliases())
        if (!switchable().contains(a, Qt::CaseInsensitive) || (a == u"s_guest" && framework::g().run.g_shared))
            keep << a;
    // The grid lets go of its source before the cursors are exchanged and takes it up again
    // afterwards, so it does not read from them in between.
    grid->release_source();
    session().swap_db(target, keep);
    grid->restore_source();
    root_ = target;
    // The scopes are set again after each switch, as the switched tables have been opened anew.
    restrict_to_house(r.org + r.firm);
    if (!to)
        return true;
    db::cursor& d = session().at(s("s_dates"));
    d.set_order(s("termdate"));
    // False here means that the reminder was not found in the other installation, although the
    // tables have already been switched. A false result therefore does not free the caller from
    // switching back.
    return d.seek_fields({r.termdate, r.datetype, r.org, r.firm, r.ident}, db::seek_mode::exact);
}

void a_dates::open_reservation(bool menu, const QPoint& where)
{
    const row* cur = current();
    if (!cur || cur->subtotal != u"0" || cur->ident.trimmed().isEmpty())
        return;
    // A copy is taken because the menu or the editor may lead to a new fill, which would leave
    // `cur` pointing into old rows.
    const row r = *cur;
    const QString keep_org = corg, keep_firm = cfirm;
    desk_api::reser_menu::caller c;
    c.form = this;
    c.where = where;
    // the reservation is sought under the row's house, then the form's house comes back
    auto act = [&] {
        corg = r.org;
        cfirm = r.firm;
        // The right click offers the reservation menu at the mouse position; the left click goes
        // straight to the editor named in g_reseredit.
        if (menu)
            desk_api::reser_menu::popup020(c, r.ident, 0, false, QString(), std::nullopt, false, false, false);
        else
            desk_api::reser_menu::popup020_0(framework::g().inst.g_reseredit, c, r.ident, 0, false, QString());
    };
    // Rows without chngtb are opened on the tables as they stand. The others need the switch, and
    // the action runs only if the reminder was found there.
    if (!r.chngtb) {
        act();
    } else {
        if (swap_tb_popup(r, true))
            act();
        corg = keep_org;
        cfirm = keep_firm;
        // back for the form's own house, whatever happened on the way there
        row home;
        home.org = keep_org;
        home.firm = keep_firm;
        // This runs even when the way there failed, since the tables may have been switched before
        // the seek missed.
        swap_tb_popup(home, false);
    }
    // Needed for both branches, as the action and the switch back each set the form's house
    // themselves.
    corg = keep_org;
    cfirm = keep_firm;
}

// The mode is handed on to the print call unchanged; the preview button sends "V".
void a_dates::user(const QString& mode)
{
    print_dates(*this, s("r_dates"), work, mode);
    grid->refresh_grid();
}

bool a_dates::event(QEvent* e)
{
    // The activation is only noted, and the event still goes on to the base class.
    if (e->type() == QEvent::WindowActivate)
        Activated = true;   // the list is filled again by the refresh button only
    return nelvform::event(e);
}

void a_dates::keyPressEvent(QKeyEvent* e)
{
    // F5 does the same as the refresh button and is used up here. Other keys are first offered to
    // the dialog keys, with cmdClose as the default button, and then to the base form.
    if (e->key() == Qt::Key_F5) {
        fillgrid();
        return;
    }
    if (!forms::take_dialog_key(*this, e, {.default_button = cmdClose}))
        nelvform::keyPressEvent(e);
}

}  // namespace reminders
