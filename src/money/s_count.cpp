/*
 * Lets a user count the money of one desk, books and prints that count, or opens the desk's
 * drawer. Choosing a house runs through house_chosen, which tells nelv1 the house and then settles
 * the desk, the journal code and the desk list, in that order. Printing and the drawer both start
 * with check, which can leave the desk's counter row locked in locked_row_, and both give it back
 * through release_desk. The counter cursor of nelv1 is shared by these steps, so the methods that
 * read it just for display put its row back.
 */
#include "money/s_count.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QTimer>

#include "desk_api/count_caller.h"
#include "desk_api/desk_drawer.h"
#include "engines/common/code_slots.h"
#include "engines/money/desk_shift.h"
#include "engines/money/shift_events.h"
#include "framework/forms/combo_box.h"
#include "framework/forms/d_pos.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/exposed_object.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace money {

namespace {

using xbase::s;
QString code_of(const QComboBox* box) { return forms::house_pickers::code_of(*box); }

// A display the form fills itself.
class shown : public nelvdescript {
public:
    using nelvdescript::nelvdescript;

protected:
    // Left empty so that a refresh of the form does not run the base class's filling over a text
    // set with set_value.
    void on_refresh() override {}
};

}  // namespace

s_count::s_count(QWidget* parent) : nelvform(s("s_count"), parent), booking_(session(), nelv1, framework::g())
{
    open_table(s("s_jhead"), s("s_jhead"), s("lkey"));
    open_table(s("s_journal"), s("s_journal"), s("ident"));
    open_table(s("s_firm"), s("s_firm"), s("lkey"));
    session().select(s("s_jhead"));

    using namespace forms;
    const auto box = [](const char* name, QComboBox*& out) { return combo_box(QString::fromLatin1(name)).min_width(90).into(out); };
    const auto display = [](const char* name, nelvdescript*& out, int width) {
        return make<shown>(QString::fromLatin1(name)).min_width(width).into(out);
    };
    const auto button = [](const char* name, nelvcmdbutton*& out) {
        // With auto default off, Enter typed during the count does not press one of these buttons
        // when the form acts as a dialog.
        return forms::button(s(name), out).then<nelvcmdbutton>([](nelvcmdbutton* w) { w->setAutoDefault(false); });
    };
    forms::form_builder(*this, nullptr, s("s_jhead"))
        .place(*this, stack({forms::grid({{label(s("org")), box("i_org", i_org), display("d_org", d_org, 200), stretch()},
                                          {label(s("firm")), box("i_firm", i_firm), display("d_firm", d_firm, 200), stretch()},
                                          {label(s("posd")), box("i_posd", i_posd), display("d_posd", d_posd, 200),
                                           display("posd_stat", posd_stat, 60)}})
                                 .column_stretch({0, 0, 1, 0}),
                             forms::widget([this](QWidget* p) -> QWidget* {
                                 // The page can come back null. An empty widget then takes its
                                 // place and cash stays null, which is why later uses test it
                                 // first.
                                 cash = make_count_page(s("cash"), *this, p);
                                 return cash ? cash->widget() : new QWidget(p);
                             }).stretch(1),
                             buttons({button("cmddrawer", cmddrawer), stretch(), button("cmdPrint", cmdPrint), button("cmdClose", cmdClose)})}));
    // The count is booked by the form's own button, which prints the sheet after it.
    if (cash)
        if (auto* b = findChild<QWidget*>(s("cmdcash")))
            b->hide();
    for (nelvcmdbutton* b : {cmdPrint, cmddrawer, cmdClose})
        b->init_texts(nelv1);
    cmdPrint->keys1 = {QKeySequence(QKeySequence::Save)};
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdprint_click(); });
    // A right click offers the printer dialog first.
    cmdPrint->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cmdPrint, &QWidget::customContextMenuRequested, this, [this] { cmdprint_click(true); });
    connect(cmddrawer, &QPushButton::clicked, this, [this] { cmddrawer_click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    // Qt sends activated only for a choice made by the user, so filling the boxes or setting their
    // index in code does not lead back into these handlers.
    connect(i_org, &QComboBox::activated, this, [this] {
        corg = session().padded(s("s_firm"), s("org"), code_of(i_org));
        d_org->set_value(xbase::value(nelv1.code_descript(s("org"), xbase::value(corg)).trimmed()));
        forms::house_pickers::fill_houses(*i_firm, corg, QString());
        // The house box has just been filled for the new organisation, so the house selected there
        // now becomes the current one.
        house_chosen(code_of(i_firm), true);
    });
    connect(i_firm, &QComboBox::activated, this, [this] { house_chosen(code_of(i_firm), true); });
    connect(i_posd, &QComboBox::activated, this, [this] {
        const QString chosen = session().padded(s("s_journal"), s("jposno"), code_of(i_posd));
        // Choosing the same entry again also sends activated; leaving here keeps the money already
        // counted. Both sides are padded to the field's width, so they compare equal.
        if (chosen == pos_)
            return;
        // Another desk: what was counted for the one before is cleared.
        if (auto* f = findChild<QPushButton*>(s("cmddelcash")))
            f->click();
        // Set after the clearing, so that formpos() still names the old desk while its count is
        // removed.
        set_pos(chosen);
    });
    on_close([] { return true; }, [this] { hand_back(); });
    set_designed_size(660, 600);
    on_start([this] {
        corg = forms::house_pickers::start_org();
        forms::house_pickers::fill_organisations(nelv1, *i_org, corg);
        d_org->set_value(xbase::value(nelv1.code_descript(s("org"), xbase::value(corg)).trimmed()));
        forms::house_pickers::fill_houses(*i_firm, corg, forms::house_pickers::start_firm());
        const bool may_switch = !framework::g().user.g_r_firm;
        i_org->setEnabled(may_switch);
        i_firm->setEnabled(may_switch);
        house_chosen(code_of(i_firm), false);
        // Until this point house_chosen does not announce a change of house, not even when it is
        // called with by_user set.
        creating_ = false;
        // The sheet is built at once, for the workstation's desk; the count begins in its
        // first row.
        if (cash) {
            cash->refresh();
            if (auto* grid = findChild<QAbstractItemView*>(s("i_cashgrid"))) {
                grid->setCurrentIndex(grid->model()->index(0, 0));
                // showEvent fetches this widget through focusobject() to give it the focus.
                set_focusobject(grid);
            }
        }
    });
    set_dialog_keys();
}

// A lock still held because check() was called by itself is given back here at the latest.
s_count::~s_count() { release_desk(); }

engines::money::desk_event::closed_desk s_count::on_closed() const
{
    return framework::g().inst.g_aopenpos == u"Y" ? engines::money::desk_event::closed_desk::reopen : engines::money::desk_event::closed_desk::refuse;
}

void s_count::house_chosen(const QString& firm, bool by_user)
{
    cfirm = session().padded(s("s_firm"), s("firm"), firm);
    db::cursor& f = session().at(s("s_firm"));
    // A blank house is not looked up. If none is found the name is cleared, but cfirm keeps the
    // code that was passed in.
    const bool found = !cfirm.trimmed().isEmpty() && f.seek(form_house().key(), db::seek_mode::exact);
    d_firm->set_value(xbase::value(found ? xbase::rtrim(f.text(s("descript"))) : QString()));
    // The house must be set before the steps below, since the desk, its state and the journal code
    // are all looked up through nelv1.
    nelv1.set_house(corg, cfirm);
    if (by_user && !creating_)
        show_house_change([this] { refresh_form(); });
    // Each choice of a house goes back to the workstation's desk, so a caller wanting another desk
    // has to call set_pos after house_chosen.
    set_pos(d_pos::workstation_desk(nelv1));
    read_journal();
    fill_desks();
}

void s_count::read_journal()
{
    // The journal code: positions 1-2 of the journal row, two blanks without it; the counter
    // table's current row is given back.
    db::cursor& c = nelv1.c_number();
    // The lookup below moves this cursor. 0 means there was no current row to return to, and the
    // cursor then stays where the lookup left it.
    const long long at = c.on_row() ? c.recno() : 0;
    journal_ = session().padded(s("s_journal"), s("journal"),
                                nelv1.number(engines::money::desk_shift::journal_row()) ? c.text(s("anumber")) : QString());
    if (at)
        c.go_record(at);
}

void s_count::fill_desks()
{
    i_posd->clear();
    i_posd->addItem(pos_.trimmed(), pos_);
    // A desk whose definition names another desk as its safe offers the safe too, to users
    // with safe rights.
    if (nelv1.code(s("posd"), xbase::value(pos_))) {
        const QString safe = session().padded(s("s_journal"), s("jposno"), engines::common::posd_control(nelv1.control()).safe_desk());
        // A desk that is its own safe is not listed twice.
        if (!safe.trimmed().isEmpty() && safe != pos_)
            i_posd->addItem(safe.trimmed(), safe);
    }
    i_posd->setCurrentIndex(0);
    // The safe is added to the list for every user; the right takes effect here, by leaving the
    // box disabled. It is also disabled when the form was called for a given desk or when there is
    // just one entry.
    i_posd->setEnabled(!called && i_posd->count() > 1 && framework::g().user.g_possafe == u"Y");
}

void s_count::set_pos(const QString& desk)
{
    // Both members get the same padded desk: formpos_ is what the count page sees through the host
    // interface, pos_ what the form works with. The Qt property carries the value for code that
    // reads it by name.
    pos_ = formpos_ = session().padded(s("s_journal"), s("jposno"), desk);
    setProperty("formpos", formpos_);
    show_state();
}

void s_count::show_state()
{
    if (d_posd) {
        const bool known = nelv1.code(s("posd"), xbase::value(pos_));
        d_posd->set_value(xbase::value(known ? nelv1.code_descript(s("posd"), xbase::value(pos_)).trimmed() : QString()));
    }
    // Three results are possible: empty for a code that is no desk or has no counter row, a blank
    // for an open desk, and C for a closed one.
    QString state;
    if (engines::money::desk_shift::is_desk(pos_)) {
        db::cursor& c = nelv1.c_number();
        const long long at = c.on_row() ? c.recno() : 0;
        if (nelv1.number(engines::money::desk_shift::desk_row(pos_))) {
            // Another station may have closed or opened the desk since the row was last read.
            c.refresh_row();
            state = engines::money::desk_shift::is_closed(c.text(s("anumber"))) ? s("C") : s(" ");
        }
        if (at)
            c.go_record(at);
    }
    if (posd_stat)
        posd_stat->set_value(xbase::value(state));
}

void s_count::call(const QString& org, const QString& firm, const QString& desk, nelvform* caller)
{
    // Set before the house is chosen, because fill_desks runs inside that step and reads the flag
    // to keep the desk box disabled.
    called = true;
    pasteform = caller;
    corg = session().padded(s("s_firm"), s("org"), org);
    forms::house_pickers::fill_organisations(nelv1, *i_org, corg);
    d_org->set_value(xbase::value(nelv1.code_descript(s("org"), xbase::value(corg)).trimmed()));
    forms::house_pickers::fill_houses(*i_firm, corg, session().padded(s("s_firm"), s("firm"), firm));
    // This also selects the workstation's desk, so the desk asked for is set afterwards, and the
    // list is then filled again around it.
    house_chosen(session().padded(s("s_firm"), s("firm"), firm), true);
    // The called desk: its own sheet (rebuilt for it; a change of desk afterwards clears).
    set_pos(desk);
    fill_desks();
    read_journal();
    if (cash) {
        cash->reset();
        cash->refresh();
    }
    for (QWidget* w : {static_cast<QWidget*>(i_org), static_cast<QWidget*>(i_firm), static_cast<QWidget*>(i_posd)})
        w->setEnabled(false);
}

// Gives back just the lock that check() took itself. The number is cleared, so a second call does
// nothing.
void s_count::release_desk()
{
    if (locked_row_) {
        nelv1.c_number().unlock(locked_row_);
        locked_row_ = 0;
    }
}

// After true the counter row may still be locked, so whoever calls this must see that release_desk
// runs. cmdprint_click does so in its failure branch or through print_sheet, cmddrawer_click
// through its guard object.
bool s_count::check()
{
    show_state();
    if (cfirm.trimmed().isEmpty())
        return false;
    // Leaves in errorm only what the check of this desk reports.
    nelv1.clear_errors();
    if (!nelv1.check(s("posd"), xbase::value(pos_))) {
        m_errormsg::show_messages(nelv1.errorm, true, form_name());
        return false;
    }
    if (!engines::money::desk_shift::is_desk(pos_)) {
        forms::messages::tell(nelv1, s("msgbox1105"), forms::notice_icon::warning, this);
        return false;
    }
    // The lock goes before the message is shown, so that the row is not held while the user reads
    // it.
    const auto refuse = [this](const framework::outcome& why) {
        release_desk();
        m_errormsg::release_window();
        forms::messages::tell(nelv1, why, this, form_name());
        return false;
    };
    if (const framework::outcome made = booking_.ensure_desk_row(pos_); !made)
        return refuse(made);
    if (!nelv1.number(engines::money::desk_shift::desk_row(pos_)))
        return refuse(framework::outcome::refusal(s("msgbox15")));
    db::cursor& c = nelv1.c_number();
    const long long row = c.recno();
    // A row that is already locked is not recorded in locked_row_, so release_desk leaves that
    // lock to whoever took it.
    if (!c.is_locked(row)) {
        if (!c.lock(row))
            return refuse(framework::outcome::refusal(s("msgbox15")));
        locked_row_ = row;
    }
    // Read again under the lock: the state seen before it could have been changed by another
    // station in the meantime.
    c.refresh_row();
    // A closed desk passes only with g_aopenpos at Y. on_closed() tests the same setting and tells
    // the booking to reopen the desk, so the two must stay in step.
    if (engines::money::desk_shift::is_closed(c.text(s("anumber"))) && framework::g().inst.g_aopenpos != u"Y")
        return refuse(framework::outcome::refusal(s("msgbox29")));
    return true;
}

bool s_count::cmdprint_click(bool printer_dialog)
{
    if (!cash || !check())
        return false;
    const bool booked = cash->book();
    // After a failed booking the form stays open, with the lock given back and the state read
    // anew.
    if (!booked) {
        release_desk();
        show_state();
        return false;
    }
    show_state();
    // Comes before close(), while the count page can still supply the total for the sheet.
    print_sheet(printer_dialog);
    close();
    return true;
}

// Tries the most specific name first. With station 01, desk 05 and language E the order is
// s_count01E, s_count05E, s_countE, s_count. Blank parts are left out, so with no station, desk or
// language just the plain name remains.
QString s_count::sheet_layout() const
{
    const QString base = s("reports\\s_count");
    const QString lang = framework::g().inst.g_language.trimmed();
    const QString station = framework::g().run.g_pos.trimmed();
    const QString desk = pos_.trimmed();
    QStringList names;
    for (const QString& part : {station, desk})
        if (!part.isEmpty())
            names << report::layout_finder::with_extension(base + part + lang);
    if (!lang.isEmpty())
        names << report::layout_finder::with_extension(base + lang);
    names << report::layout_finder::with_extension(base);
    return report::layout_finder(framework::program_folder()).first_existing(names);
}

void s_count::print_sheet(bool printer_dialog)
{
    // The booking is finished, and printing may wait for the user in a dialog, so the desk is
    // freed for others first.
    release_desk();
    const QString file = sheet_layout();
    if (file.isEmpty())
        return;  // an installation without the layout prints nothing
    // The layout reaches the form's values as properties of p_this, so a property renamed here
    // must be renamed in the layouts that use it.
    auto self = std::make_shared<report::exposed_object>(s("s_count"));
    self->property_value(s("name"), xbase::value(s("s_count")));
    self->property_value(s("caption"), xbase::value(caption()));
    self->property_value(s("corg"), xbase::value(corg));
    self->property_value(s("cfirm"), xbase::value(cfirm));
    self->property_value(s("pos"), xbase::value(pos_));
    self->property_value(s("formpos"), xbase::value(formpos_));
    self->property_value(s("journal"), xbase::value(journal_));
    self->property_value(s("total"), xbase::value(cash ? cash->total() : xbase::decimal()));
    self->property_value(s("currency"), xbase::value(framework::g().inst.g_currency));
    forms::report_output out;
    out.form = this;
    out.request.session = &session();
    out.request.cursor = s("w_journal");
    out.request.folder = framework::program_folder();
    out.request.clock = [] { return os::clock::now(); };
    out.request.expose(s("p_this"), self);
    out.layouts = {file};
    out.callid = s("s_count");
    // This form does not open w_journal itself, hence find with a test for null. The sheet has to
    // start at the first row, wherever the count left the cursor.
    if (db::cursor* w = session().find(s("w_journal")))
        w->go_top();
    // The or binds before the choice: Y if the dialog was asked for or g_printer is Y, otherwise
    // N.
    out.run(printer_dialog || framework::g().inst.g_printer == u"Y" ? s("Y") : s("N"));
}

bool s_count::cmddrawer_click()
{
    if (!check())
        return false;
    // Gives the lock back on every way out below, including the early returns.
    struct release {
        s_count& f;
        ~release() { f.release_desk(); }
    } done{*this};
    // Without a drawer printer in the desk's definition nothing is booked.
    if (!nelv1.code(s("posd"), xbase::value(formpos_)) || engines::common::posd_control(nelv1.control()).drawer_printer().isEmpty())
        return false;
    engines::money::shift_events events(session(), nelv1, booking_);
    engines::money::shift_events::request r;
    r.desk = formpos_;
    r.transact = s("40");
    r.empty_line = true;
    r.on_closed = on_closed();
    const engines::money::desk_outcome out = events.book(r);
    show_state();
    if (!out) {
        // The signature device's refusal is told in the message list; a failed write
        // leaves nothing to tell beyond its own message.
        if (const QString reason = forms::messages::reason_text(nelv1, out.told); !reason.isEmpty())
            m_errormsg::show_messages(reason, false, form_name());
        return false;
    }
    // The drawer opens only once its event is booked, so a refused or failed booking leaves it
    // shut. The guard frees the desk row after this call.
    desk_api::desk_drawer::open(nelv1, formpos_);
    return true;
}

void s_count::hand_back()
{
    // The pointer turns null if the calling form has been destroyed. A total of zero is not handed
    // over, so the caller keeps what it had. The test looks at the total, not at whether the count
    // was booked.
    if (!called || !pasteform || !cash || cash->total().is_zero())
        return;
    // The caller is held as a plain form; one that does not implement count_caller gets nothing.
    if (auto* caller = dynamic_cast<desk_api::count_caller*>(pasteform.data()))
        caller->take_count(cash->total(), framework::g().inst.g_currency);
}

void s_count::showEvent(QShowEvent* e)
{
    nelvform::showEvent(e);
    // The count is typed at once: the grid takes the focus once the window stands.
    if (!shown_) {
        // A window can receive several show events. Just the first one moves the focus, so showing
        // the form again leaves it where the user had it.
        shown_ = true;
        // Runs when control returns to the event loop. With this as context, Qt drops the call if
        // the form is destroyed before then.
        QTimer::singleShot(0, this, [this] {
            if (QWidget* grid = focusobject())
                grid->setFocus(Qt::OtherFocusReason);
        });
    }
}

void s_count::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Save)) {
        // Moving the focus first makes the grid close an open cell editor and take over the number
        // being typed, so that the click books it too.
        cmdPrint->setFocus();
        cmdPrint->click();
        return;
    }
    nelvform::keyPressEvent(e);
}

}  // namespace money
