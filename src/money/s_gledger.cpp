/*
 * Runs the guest-ledger cut-off of one house from a form that steers a hidden reservation form.
 * Choosing a house resets the dates and locks its counter row, and both steps and the print
 * buttons depend on that lock. The update step selects the period's reservations and saves each
 * one again; the cut-off step walks the same selection, splits the open bills at the new date and
 * then offers to store that date. Both steps share one walk, which shows the progress and stops at
 * the first reservation that fails. The chosen report code is resolved to layout files, which are
 * printed with the house and both dates as parameters.
 */
#include "money/s_gledger.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>

#include "desk_api/reser_operations.h"
#include "desk_api/reser_pool.h"
#include "engines/money/ledger_cutoff.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/output_menu.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/export_file_name.h"
#include "platform/report/exposed_object.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace money {

namespace {

using xbase::s;

// One hook serves all forms of this class, as the static lives in the function and not in an
// object. It starts empty, so a caller tests it before calling.
s_gledger::step_hook& hook()
{
    static s_gledger::step_hook h;
    return h;
}

nelvbtns* bar_of(desk_api::reser_operations& ops)
{
    // The cast gives null when the bar widget is missing or of another class, so callers test the
    // result before they use it.
    return qobject_cast<nelvbtns*>(ops.reser_form()->bar_widget());
}

QString reg_of(desk_api::reser_operations& ops)
{
    // Reads the hidden form's own session, not this form's, so the number belongs to the record
    // that form stands on. Without an open table or a current row the text is empty.
    db::cursor* r = ops.reser_form()->session().find(s("s_reser"));
    return r && r->on_row() ? r->text(s("reg")).trimmed() : QString();
}

// The progress and date boxes show only.
void shown_only(QWidget* w)
{
    // The cast is unchecked: only a nelvtextbox may be passed in, as the two builders in the
    // constructor do.
    auto* b = static_cast<nelvtextbox*>(w);
    b->setReadOnly(true);
    b->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

void s_gledger::set_step_hook(step_hook h) { hook() = std::move(h); }

// Opens the tables, lays out the controls and connects them. The houses are not read here but in
// the start callback, which leads through house_changed to the first row lock.
s_gledger::s_gledger(QWidget* parent) : nelvform(s("s_gledger"), parent)
{
    // the house comes from the form's own pickers
    lorgfirm = false;
    open_table(s("s_firm"), {}, s("lkey"));
    open_table(s("s_reser"), {}, s("lkey"));

    using namespace forms;
    const auto day = [](const char* name, nelvtextbox*& out, bool input) {
        return make<nelvtextbox>(QString::fromLatin1(name)).into(out).width(150).then<nelvtextbox>([input](nelvtextbox* w) {
            w->value_kind = xbase::kind::date;
            if (!input)
                shown_only(w);
        });
    };
    const auto progress = [](const char* name, nelvtextbox*& out) {
        return make<nelvtextbox>(QString::fromLatin1(name)).into(out).width(90).then(shown_only);
    };
    // the done mark, hidden until its step has run to its end
    const auto done_mark = [](const char* name, QLabel*& out) {
        // The lambda keeps a reference to the form's own member, so the pointer is filled when the
        // builder creates the label, after done_mark itself has returned.
        return widget([name, &out](QWidget* host) -> QWidget* {
            out = new QLabel(host);
            out->setObjectName(QString::fromLatin1(name));
            out->setTextFormat(Qt::PlainText);
            out->hide();
            return out;
        });
    };
    build_.place(
        *this,
        stack({grid(forms::house_pickers::rows(i_org, i_firm, d_org, d_firm, {{forms::label(s("cutoffold")), day("i_cutoffold", i_cutoffold, false), space(0)},
                     {forms::label(s("cutoffnew")), day("i_cutoffnew", i_cutoffnew, true), space(0)}}))
                   .column_stretch({0, 0, 1}),
               grid({{button("cmdcutupd", cmdcutupd), progress("i_cutoffupd", i_cutoffupd), done_mark("cutoffupdimg", cutoffupdimg)},
                     {button("cmdcutex", cmdcutex), progress("i_cutoffex", i_cutoffex), done_mark("cutoffeximg", cutoffeximg)}})
                   .column_stretch({0, 0, 1}),
               grid({{forms::label(s("jreportg")), make<nelvcombobox>(s("i_jreportg")).into(i_jreportg).then<nelvcombobox>([](nelvcombobox* w) {
                          w->alias = s("-");  // writes into no table
                      })}})
                   .column_stretch({0, 1}),
               stretch(),
               buttons({button("cmdPrint", cmdPrint), button("cmdPreview", cmdPreview), stretch(), button("cmdClose", cmdClose)})}));
    connect(cmdcutupd, &QPushButton::clicked, this, [this] { cmdcutupd_click(); });
    connect(cmdcutex, &QPushButton::clicked, this, [this] { cmdcutex_click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdPreview, &QPushButton::clicked, this, [this] { print(s("V")); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { print(output_menu::click_mode()); });
    // A right click on print offers the outputs.
    cmdPrint->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cmdPrint, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (cmdPrint->isEnabled())
            print(output_menu::mode_of(output_menu::popup004_export(nelv1, cmdPrint->mapToGlobal(at))));
    });
    // Qt emits activated only for a choice made by the user. Code that sets a box itself has to
    // call the matching handler too, as init does with choose_report.
    connect(i_jreportg, &QComboBox::activated, this, [this] { choose_report(i_jreportg->value().text()); });
    connect(i_org, &QComboBox::activated, this, [this] { organisation_changed(forms::house_pickers::code_of(*i_org)); });
    connect(i_firm, &QComboBox::activated, this, [this] { house_changed(forms::house_pickers::code_of(*i_firm)); });
    // With auto-default off, Enter in a field of a dialog does not press one of these buttons and
    // start a step by accident.
    for (nelvcmdbutton* b : {cmdcutupd, cmdcutex, cmdPrint, cmdPreview, cmdClose})
        b->setAutoDefault(false);
    on_start([this] { start_houses(); });
    set_designed_size(460, 300);
    set_dialog_keys();
}

s_gledger::~s_gledger()
{
    // the counter rows held are let go with the form
    if (!held_.empty()) {
        engines::money::ledger_cutoff rows(nelv1);
        // Every row in the list is released, not just the current one, because changing the house
        // keeps the earlier locks.
        for (long long rec : held_)
            rows.unlock(rec);
    }
}

void s_gledger::load() { nelvform::load(); }

void s_gledger::init()
{
    nelvform::init();
    for (nelvcmdbutton* b : {cmdcutupd, cmdcutex, cmdPrint, cmdPreview, cmdClose})
        b->init_texts(nelv1);
    for (QLabel* mark : {cutoffupdimg, cutoffeximg})
        if (nelv1.readlabel(s("LA"), mark->objectName()))
            mark->setText(nelv1.label());
    i_jreportg->fill();
    // the default report of the rule "jreportg"
    const xbase::value v = nelv1.default_value(s("jreportg"), xbase::value(QString()));
    // The rule's value is used only if the rule exists and gives a text that is not blank;
    // otherwise no report is preselected.
    if (nelv1.default_st && v.is_text() && !v.text().trimmed().isEmpty()) {
        i_jreportg->set_value(v);
        choose_report(v.text());
    }
    i_cutoffnew->setFocus();
}

void s_gledger::closeEvent(QCloseEvent* e) { nelvform::closeEvent(e); }

// --- house and counter row -------------------------------------------------------------------

void s_gledger::start_houses()
{
    corg = forms::house_pickers::start_boxes(nelv1, *i_org, *i_firm, *d_org);
    house_changed(forms::house_pickers::code_of(*i_firm));
}

void s_gledger::organisation_changed(const QString& org)
{
    forms::house_pickers::change_organisation(nelv1, *i_firm, *d_org, corg, org);
    // The old house does not belong to the new organisation, so the form goes on without one: the
    // empty code clears the state and disables both steps until a house is chosen.
    house_changed(QString());
}

void s_gledger::house_changed(const QString& firm)
{
    // Pads the code to the width of the firm field, since the exact seeks with it compare full key
    // values. An empty code becomes blanks, hence the trimmed tests for "no house".
    cfirm = session().padded(s("s_firm"), s("firm"), firm);
    QString d;
    if (db::cursor* f = cursor(s("s_firm")); f && !cfirm.trimmed().isEmpty() && f->seek(form_house().key(), db::seek_mode::exact))
        d = xbase::rtrim(f->text(s("descript")));
    d_firm->setText(d);
    // Has to come before the ledger_cutoff objects below, which are built from nelv1 and work for
    // the house set there.
    nelv1.set_house(corg, cfirm);
    // the new date back to its default, the old one cleared, the house's row read again
    i_cutoffold->set_value(xbase::value(xbase::date()));
    i_cutoffnew->set_value(xbase::value(engines::money::ledger_cutoff(nelv1).proposed_date()));
    // Drops the selection and the update mark of the former house, so the cut-off step cannot run
    // on reservations picked for another one.
    selected_.clear();
    tally = 0;
    updated_ = false;
    if (cfirm.trimmed().isEmpty()) {
        // Zero makes opened() false, which blocks both steps even if they are called without their
        // buttons.
        lockrecno = 0;
        enable_steps(false, false);
        return;
    }
    open_row();
}

// Locks the counter row of the current house and sets the controls to match. On failure lockrecno
// stays 0 and the date, report and output controls are disabled; a later house whose row can be
// locked enables them again.
bool s_gledger::open_row()
{
    engines::money::ledger_cutoff rows(nelv1);
    lockrecno = rows.lock_row();
    if (lockrecno == 0) {
        enable_steps(false, false);
        for (QWidget* w : std::initializer_list<QWidget*>{i_cutoffnew, i_jreportg, cmdPrint, cmdPreview})
            w->setEnabled(false);
        tell(s("msgbox83"));
        return false;
    }
    // Coming back to a house locked before must not list its row twice. Houses with rows 5, 9 and
    // again 5 leave 5 and 9 in the list, so each is unlocked once.
    if (std::find(held_.begin(), held_.end(), lockrecno) == held_.end())
        held_.push_back(lockrecno);
    i_cutoffold->set_value(xbase::value(rows.stored_date(lockrecno)));
    for (QWidget* w : std::initializer_list<QWidget*>{i_cutoffnew, i_jreportg})
        w->setEnabled(true);
    // Repeated here because print and preview also depend on opened(), which has only just become
    // true for this house.
    choose_report(i_jreportg->value().text());
    // the cut-off without the update step only where the button's own text row allows it
    allowwithoutupdate = false;
    // The order of the tests matters: c_label() is read only after readlabel has found the row.
    // The row must carry "Y" in applyprops and its "disabled" rule must not apply.
    if (nelv1.readlabel(s("BC"), s("cmdcutex")) && nelv1.c_label().text(s("applyprops")).trimmed() == u"Y" &&
        !nelv1.label_rule_applies(s("disabled")))
        allowwithoutupdate = true;
    enable_steps(true, allowwithoutupdate);
    return true;
}

void s_gledger::enable_steps(bool update, bool cutoff)
{
    cmdcutupd->setEnabled(update);
    cmdcutex->setEnabled(cutoff);
}

xbase::date s_gledger::new_date() const
{
    // A box without a date value gives the empty date, so callers never convert a value of another
    // kind.
    const xbase::value v = i_cutoffnew->value();
    return v.is_date() ? v.as_date() : xbase::date();
}

xbase::date s_gledger::old_date() const
{
    const xbase::value v = i_cutoffold->value();
    return v.is_date() ? v.as_date() : xbase::date();
}

void s_gledger::tell(const QString& row, const QString& detail)
{
    forms::question q = forms::messages::notice_texts(nelv1, row);
    // The detail, here a reservation number, follows the message after one blank.
    if (!detail.isEmpty())
        q.message = q.message.trimmed() + u' ' + detail;
    forms::messages::tell(q.caption, q.message, forms::notice_icon::warning, this, s("s_gledger"));
}

// --- the steps -----------------------------------------------------------------------------

bool s_gledger::date_refused()
{
    // An empty or blank answer means the date is accepted. Otherwise the text holds the reasons
    // and its last two characters are cut before display, so a text of 42 characters is shown with
    // 40.
    const QString why = engines::money::ledger_cutoff(nelv1).refusal(new_date());
    if (!why.trimmed().isEmpty()) {
        refresh_form();
        m_errormsg::show_messages(why.left(why.size() - 2), true);
        return true;
    }
    // An accepted date also takes away the error window left by an earlier refusal.
    m_errormsg::release_window();
    return false;
}

void s_gledger::select_period()
{
    // Uses the dates as they stand in the boxes now and keeps the identities as a list. The walks
    // go through that list, so saving reservations does not change which ones are visited.
    selected_ = engines::money::ledger_cutoff::period(session(), form_house(), old_date(), new_date());
    tally = int(selected_.size());
}

desk_api::reser_operations* s_gledger::hidden_form()
{
    desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
    // Gets the pool's hidden form for the current organisation and house. Both steps test the
    // result for null and end without a message in that case.
    return pool.ops(pool.use_reser_hide(corg, cfirm));
}

bool s_gledger::position(desk_api::reser_operations& ops, const QString& ident)
{
    db::cursor& r = session().at(s("s_reser"));
    // The key parts must be in this order: organisation, house, identity. The seek runs in this
    // form's session, and only the record number is handed to the hidden form.
    if (!r.seek_fields({corg, cfirm, ident}, db::seek_mode::exact))
        return false;
    ops.recno(int(r.recno()));
    // The bar is told to refresh after the move, so that it matches the new record before a button
    // is clicked on it.
    if (nelvbtns* bar = bar_of(ops)) {
        bar->leave_ends(true);
        bar->navrefresh(false, true);
    }
    return true;
}

bool s_gledger::begin_edit(desk_api::reser_operations& ops, nelvbtns* bar)
{
    // Clicked only outside edit mode, because the same button serves in cmdcutex_click to leave
    // edit mode and drop the changes. Whether editing began is judged by the mode afterwards, not
    // by the click. True is returned only with a bar, so callers may use it from then on.
    if (bar && !ops.reser_editmode())
        bar->cmdedit_click();
    if (!bar || !ops.reser_editmode()) {
        tell(s("msgbox80"), reg_of(ops));
        return false;
    }
    // the re-save keeps the reservation's last writer and change time
    ops.recoverrecordinfo();
    return true;
}

bool s_gledger::save_edit(desk_api::reser_operations& ops, nelvbtns& bar)
{
    // The room check is off just for this save and switched on again before the result is
    // examined, so the failure path does not leave it off.
    ops.set_noroomcheck(true);
    bar.cmdadd_click();
    ops.set_noroomcheck(false);
    // Still being in edit mode is the sign that the save did not go through.
    if (ops.reser_editmode()) {
        tell(s("msgbox81"), reg_of(ops));
        return false;
    }
    return true;
}

bool s_gledger::walk_selected(desk_api::reser_operations& ops, nelvtextbox& box, const QString& step,
                              const std::function<bool(nelvbtns* bar)>& one)
{
    int done = 0;
    for (const QString& ident : selected_) {
        // A reservation that can no longer be found is skipped but still counted, so the progress
        // reaches the total: with four selected and the second gone, the counts are still 1, 2, 3,
        // 4. Only a false from the callback ends the walk.
        if (position(ops, ident) && !one(bar_of(ops)))
            return false;
        ++done;
        box.set_value(xbase::value(engines::money::ledger_cutoff::progress(done, tally)));
        if (hook())
            hook()(step, done);
    }
    return true;
}

bool s_gledger::cmdcutupd_click()
{
    if (corg.trimmed().isEmpty() || cfirm.trimmed().isEmpty() || !opened())
        return false;
    if (date_refused())
        return false;
    // Each run selects afresh and starts at the first reservation, also after a run that stopped
    // halfway. With nothing selected the hidden form is not fetched and the step is complete at
    // once.
    select_period();
    i_cutoffupd->set_value(xbase::value(engines::money::ledger_cutoff::progress(0, tally)));
    if (tally > 0) {
        desk_api::reser_operations* ops = hidden_form();
        if (!ops)
            return false;
        ops->show_page<desk_api::reser_pages::billing>();
        ops->reser_form()->refresh_form();
        // The short circuit is needed: the bar is dereferenced for the save only after begin_edit
        // has returned true, which it does not do for a null bar.
        if (!walk_selected(*ops, *i_cutoffupd, s("update"), [&](nelvbtns* bar) { return begin_edit(*ops, bar) && save_edit(*ops, *bar); }))
            return false;
    }
    // the date and the house are settled for the cut-off step
    updated_ = true;
    i_cutoffnew->setEnabled(false);
    i_org->setEnabled(false);
    i_firm->setEnabled(false);
    cutoffupdimg->show();
    cmdcutex->setEnabled(true);
    return true;
}

bool s_gledger::cmdcutex_click()
{
    if (corg.trimmed().isEmpty() || cfirm.trimmed().isEmpty() || !opened() || done_)
        return false;
    // After an update step its selection and its checked date are reused, and the date box is
    // locked meanwhile. Without one, the date check and the selection are made up here, provided
    // the house's rule allows it.
    if (!updated_) {
        if (!allowwithoutupdate)
            return false;
        if (date_refused())
            return false;
        select_period();
    }
    const xbase::date cut = new_date();
    i_cutoffex->set_value(xbase::value(engines::money::ledger_cutoff::progress(0, tally)));
    if (tally > 0) {
        const QString article = engines::money::ledger_cutoff(nelv1).ledger_article();
        desk_api::reser_operations* ops = hidden_form();
        if (!ops)
            return false;
        ops->setmode(0);
        ops->show_page<desk_api::reser_pages::billing>();
        ops->reser_form()->refresh_form();
        const bool walked = walk_selected(*ops, *i_cutoffex, s("cutoff"), [&](nelvbtns* bar) {
            for (int bill : ops->open_bills()) {
                // Asked for every bill, as an earlier split may have ended edit mode; if it is
                // still on, nothing is clicked. A bill that cannot be reached is passed over and
                // the next one tried.
                if (!begin_edit(*ops, bar))
                    return false;
                if (!ops->jumpbill(bill))
                    continue;
                ops->refresh_bill();
                ops->set_noroomcheck(true);
                const QString result = ops->ledger_split(cut, article);
                ops->set_noroomcheck(false);
                // "ER" stops the whole step. The pending edit is dropped, the form is brought up
                // on the failing reservation, and done_ stays false so the step can be started
                // again.
                if (result == u"ER") {
                    // the reservation's unsaved changes go; it is shown for the clerk
                    const QString reg = reg_of(*ops);
                    if (ops->reser_editmode())
                        bar->cmdedit_click(true);
                    ops->setmode(0);
                    desk_api::reser_pool::show(ops->reser_form());
                    tell(s("msgbox82"), reg);
                    return false;
                }
            }
            // A reservation without open bills never entered edit mode and passes without a save.
            // If edit mode is still on after the last bill, one save closes it before the walk
            // moves to the next record.
            return !bar || !ops->reser_editmode() || save_edit(*ops, *bar);
        });
        if (!walked)
            return false;
    }
    // the new date only on the first button of the question
    if (forms::messages::ask(nelv1, s("msgbox84"), this)) {
        engines::money::ledger_cutoff rows(nelv1);
        if (rows.store(lockrecno, cut)) {
            i_cutoffold->set_value(xbase::value(cut));
            // dtos writes the date as year, month and day without separators, so 30 June 2024 is
            // logged as 20240630.
            framework::run_log::write(s("s_gledger"), s("guest ledger cut off up to ") + xbase::dtos(cut));
        }
    }
    done_ = true;
    cutoffeximg->show();
    enable_steps(false, false);
    return true;
}

// --- reports -------------------------------------------------------------------------------

void s_gledger::choose_report(const QString& code)
{
    reportname.clear();
    reporttype.clear();
    const QString c = code.trimmed();
    if (!c.isEmpty() && nelv1.code(s("jreportg"), xbase::value(c))) {
        // Characters 1 to 10 of the control text are the layout name and character 11 is its kind.
        // Padding makes short texts fit: "ledger1" gives that name and an empty kind, while
        // "ledger1   F" gives the same name with kind "F".
        const QString control = xbase::padr(nelv1.control(), 11);
        reportname = control.left(10).trimmed();
        reporttype = control.mid(10, 1).trimmed();
    }
    // print and preview only with a report to give
    cmdPrint->setEnabled(opened() && !reportname.isEmpty());
    cmdPreview->setEnabled(opened() && !reportname.isEmpty());
}

QStringList s_gledger::report_layouts() const
{
    if (reportname.isEmpty())
        return {};
    const report::layout_finder finder(framework::program_folder());
    const QString lang = framework::g().inst.g_language.trimmed();
    const QString base = s("reports\\") + reportname;
    // An empty kind means a single layout file, with the language's version preferred. For name
    // "abc" and language "de", abcde is tried before abc, and just the first one that exists is
    // returned.
    if (reporttype.isEmpty()) {
        QStringList names;
        if (!lang.isEmpty())
            names << report::layout_finder::with_extension(base + lang);
        names << report::layout_finder::with_extension(base);
        const QString file = finder.first_existing(names);
        return file.isEmpty() ? QStringList() : QStringList{file};
    }
    // a folder of layouts: the language's folder first
    if (!lang.isEmpty())
        if (QStringList files = finder.folder_layouts(base + lang); !files.isEmpty())
            return files;
    // Reached without a language or when the language's folder holds no layouts. An empty list
    // here makes print return false.
    return finder.folder_layouts(base);
}

bool s_gledger::print(const QString& mode)
{
    // An empty mode means that no output was chosen, so nothing is run.
    if (corg.trimmed().isEmpty() || cfirm.trimmed().isEmpty() || mode.isEmpty())
        return false;
    const QStringList layouts = report_layouts();
    if (layouts.isEmpty())
        return false;
    auto self = std::make_shared<report::exposed_object>(s("s_gledger"));
    self->property_value(s("caption"), xbase::value(caption()));
    self->property_value(s("name"), xbase::value(s("s_gledger")));
    self->property_value(s("corg"), xbase::value(corg));
    self->property_value(s("cfirm"), xbase::value(cfirm));
    forms::report_output out;
    out.form = this;
    out.request.session = &session();
    out.request.cursor = s("s_firm");
    out.request.folder = framework::program_folder();
    out.request.clock = [] { return os::clock::now(); };
    out.request.expose(s("p_this"), self);
    out.request.set(s("p_org"), xbase::value(corg));
    out.request.set(s("p_firm"), xbase::value(cfirm));
    // Both dates come from the boxes at print time. Once the cut-off has stored the new date, the
    // old-date box shows it too, and a report run then gets the same day in both parameters.
    out.request.set(s("p_cutoffold"), xbase::value(old_date()));
    out.request.set(s("p_cutoffnew"), xbase::value(new_date()));
    out.request.set(s("p_pos"), xbase::value(QString()));
    out.request.set(s("p_journal"), xbase::value(QString()));
    out.layouts = layouts;
    out.callid = s("a_journal");
    // the caption's stem, the report, the day, the second and a digit
    out.file_name = report::export_file_name::make(
        report::export_file_name::stem_of_caption(caption()) + u'-' + i_jreportg->value().text().trimmed(), os::clock::now());
    return out.run(mode);
}

}  // namespace money
