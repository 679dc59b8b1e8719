/*
 * Two work tables carry the data: a search refills the log list from the engine, and a listener on
 * that list rebuilds the table of changed fields from the memo of whichever record becomes
 * current. Search, the criterion "None" and the three filters end in fill(), which also keeps the
 * rows as read so that the report can be made from them. Both work tables must exist before the
 * grids that name them are built and before the listener is attached. Report, field viewer and
 * history work from the current records, so the record pointer is shared state, and the report
 * puts it back when it is done.
 */
#include "admin/viewlog.h"

#include <QComboBox>
#include <QLocale>

#include "engines/admin/audit_format.h"
#include "admin/fieldhistory.h"
#include "admin/va_parts.h"
#include "admin/viewfield.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/list_print.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"

using namespace engines::admin;

namespace admin {

namespace {

// Reads the bytes as Latin-1, so a literal passed here must stay within that set; a UTF-8 accent
// would turn into two wrong characters.
QString s(const char* t) { return QString::fromLatin1(t); }
const QString templog = QStringLiteral("va_templog");
const QString actions_alias = QStringLiteral("va_actions");

// fill() builds its rows by position, not by name: 15 fields here, 15 values there, in the same
// order. A field added or moved here needs the same change there. ckey_type and mactions have no
// grid column; history() and PopulateActionsCursor() read them.
db::table_def templog_layout()
{
    return db::table_def::parse(s("table va_templog\nfield ilog_key I\nfield tupd_when T\nfield ctran_type C 1\nfield ctbl_name C 12\n"
                                  "field crec_key C 67\nfield ckey_type C 1\nfield cusermsg1 C 10\nfield cusermsg2 C 5\nfield cupd_who C 10\n"
                                  "field cdbc_drive C 1\nfield cdbc_path C 35\nfield cdbc_name C 5\nfield ctbl_drive C 1\n"
                                  "field ctbl_path C 35\nfield mactions M\n"),
                                s("temp"));
}

// The four fields are filled by position in PopulateActionsCursor(). The field name's width comes
// from the engine's constant, so it follows that constant when it changes.
db::table_def actions_layout()
{
    return db::table_def::parse(
        s("table va_actions\nfield cdatatype C 1\nfield cfield C %1\nfield corig C 254\nfield cupdated C 254\n").arg(varnak::iDefFieldLength),
        s("temp"));
}

// The item list may be empty: the table and user boxes start that way and get their entries when
// their criterion is first chosen.
QComboBox* combo(const char* name, QWidget* p, const QStringList& items, const char* tip = nullptr)
{
    auto* c = new QComboBox(p);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    if (tip)
        c->setToolTip(QString::fromLatin1(tip));
    return c;
}

}  // namespace

viewlog::viewlog(int log, QWidget* parent) : nelvform(s("viewlog"), parent), log_(log)
{
    // Created ahead of the widgets because the grids are given these aliases, and because the
    // listener further down looks the list up by its alias.
    session().create_work(templog, templog_layout());
    session().create_work(actions_alias, actions_layout());
    using namespace forms;
    lblFilter = new nelvprompt(s("lblfilter"), this);
    // The inner lambda outlives this call, so name, alias and columns are captured by copy. The
    // output pointer is captured by reference because it stands for the member itself, which is
    // set when the builder makes the widget; the connects therefore have to come after place().
    const auto grid_of = [](const char* name, const QString& alias, nelvgridbase*& out, std::vector<nelvgridbase::field_column> cols) {
        return widget([=, &out](QWidget* p) -> QWidget* {
            out = new nelvgridbase(QString::fromLatin1(name), alias, p, s("viewlog"));
            out->add_columns(cols);
            out->read_only_rows();
            return out;
        });
    };
    form_builder build(*this, nullptr, QString());
    build.place(
        *this,
        stack({group(s("transactiondates"),
                     {column({text(s("begindate")).unbound().width(170).into(i_begindate),
                              row(s("enddate"), {text(s("enddate")).unbound().width(170).into(i_enddate),
                                                 button(s("cmdSearchLog"), cmdSearchLog), stretch()})})}),
               row(s("criteria"), {widget([this](QWidget* p) -> QWidget* {
                                       // The positions matter: criterion_chosen() switches on 0 to
                                       // 3 in this order.
                                       return ddlCriteria = combo("ddlCriteria", p, {s("None"), s("By Transaction Type"), s("By Table Name"), s("By User")});
                                   }),
                                   widget(lblFilter),
                                   widget([this](QWidget* p) -> QWidget* {
                                       // The first letter of the chosen entry is the filter value,
                                       // so "Updates" searches for "U". New entries need a first
                                       // letter of their own that the log uses as a type.
                                       return ddlTransactionType = combo("ddlTransactionType", p, {s("Inserts"), s("Updates"), s("Deletes")},
                                                                         "Select type of transactions to display log records for");
                                   }),
                                   widget([this](QWidget* p) -> QWidget* {
                                       return ddlTable = combo("ddlTable", p, {}, "Select the table to display log records for");
                                   }),
                                   widget([this](QWidget* p) -> QWidget* {
                                       return ddlUser = combo("ddlUser", p, {}, "Select the user to display log records for");
                                   }),
                                   stretch()}),
               label(s("lblrecords")),
               grid_of("grdLog", templog, grdLog,
                       {{"ilog_key", 60}, {"tupd_when", 140}, {"ctran_type", 40}, {"ctbl_name", 90}, {"crec_key", 160}, {"cusermsg1", 70},
                        {"cusermsg2", 60}, {"cupd_who", 80}, {"cdbc_drive", 40}, {"cdbc_path", 160}, {"cdbc_name", 60}, {"ctbl_drive", 40},
                        {"ctbl_path", 160}})
                   .stretch(2),
               label(s("lblupdateactions")),
               grid_of("grdActions", actions_alias, grdActions, {{"cdatatype", 40}, {"cfield", 120}, {"corig", 260}, {"cupdated", 260}}).stretch(1),
               buttons({button(s("cmdViewFields"), cmdViewFields), button(s("cmdHistory"), cmdHistory),
                        button(s("cmdPreview"), cmdPreview), button(s("cmdPrint"), cmdPrint),
                        stretch(), button(s("cmdClose"), cmdClose)})}));
    lblFilter->setMinimumWidth(110);
    // The boxes are unbound, so their type is given here. range_ok() and fill() take a value into
    // account only when it is a datetime.
    i_begindate->value_kind = xbase::kind::datetime;
    i_enddate->value_kind = xbase::kind::datetime;
    connect(cmdSearchLog, &QPushButton::clicked, this, [this] { search(); });
    connect(ddlCriteria, &QComboBox::activated, this, [this](int i) { criterion_chosen(i); });
    connect(ddlTransactionType, &QComboBox::activated, this,
            [this] { FilterTempLog(s("TRANSTYPE"), ddlTransactionType->currentText().left(1)); });
    connect(ddlTable, &QComboBox::activated, this, [this] { FilterTempLog(s("TABLE"), ddlTable->currentText()); });
    connect(ddlUser, &QComboBox::activated, this, [this] { FilterTempLog(s("USER"), ddlUser->currentText()); });
    connect(cmdViewFields, &QPushButton::clicked, this, [this] { view_fields(); });
    connect(cmdHistory, &QPushButton::clicked, this, [this] { history(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { PrintLogReport(s("SCREEN")); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { PrintLogReport(s("PRINTER")); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    connect(grdActions, &QAbstractItemView::doubleClicked, this, [this] { view_fields(); });
    // A click on another row moves the record pointer, which brings the changes below into step.
    // The rebuild refills the other work table, not the one listened to, so it does not set off
    // this listener again. The returned number is kept for the destructor.
    listening_ = session().at(templog).listen([this](const db::cursor_event& e) {
        if (e.kind == db::event_kind::moved || e.kind == db::event_kind::reread)
            PopulateActionsCursor();
    });
    set_designed_size(900, 600);
    set_dialog_keys({.escape = [this] { close(); }, .enter = [this] { search(); }});
}

viewlog::~viewlog()
{
    // The callback holds a pointer to this form, so it must be detached before the form is gone.
    // find() is used with a test because the work table may already have been closed.
    if (db::cursor* c = session().find(templog))
        c->unlisten(listening_);
}

void viewlog::init()
{
    nelvform::init();
    grdLog->start();
    grdActions->start();
    for (nelvcmdbutton* b : {cmdSearchLog, cmdViewFields, cmdHistory, cmdPreview, cmdPrint, cmdClose})
        b->init_texts(nelv1);
    // The same state as criterion "None", set without calling criterion_chosen(0), which would
    // read the log. The window thus opens with an empty list until the user searches.
    lblFilter->hide();
    ddlTransactionType->hide();
    ddlTable->hide();
    ddlUser->hide();
    // Without an engine for this log the total stays 0 and the date boxes are left as they are.
    if (varnak* v = engine_of(log_)) {
        total_ = v->log_count(session());
        const auto first = v->first_time(session()), last = v->last_time(session());
        // One second is added on each side so that the suggested range encloses the whole log: a
        // first record at 08:15:00 gives a beginning of 08:14:59, and a last one at 17:30:00 an
        // end of 17:30:01. The oldest and newest records then lie inside the range however the
        // search treats its bounds. An empty log gives default datetimes.
        i_begindate->set_value(xbase::value(first ? first->add_seconds(-1) : xbase::datetime()));
        i_enddate->set_value(xbase::value(last ? last->add_seconds(1) : xbase::datetime()));
    }
    UpdateCaption();
    ManageButtons();
    i_begindate->setFocus();
}

// Asks the engine again with the dates now in the boxes instead of narrowing the rows already
// listed, so one filter never stacks on another. Empty kind and value, as "None" passes them,
// stand for no filter.
void viewlog::fill(const QString& kind, const QString& value)
{
    varnak* v = engine_of(log_);
    const xbase::value b = i_begindate->value(), e = i_enddate->value();
    // A box that holds no datetime hands a default datetime to the search.
    const xbase::datetime from = b.is_datetime() ? b.as_datetime() : xbase::datetime();
    const xbase::datetime to = e.is_datetime() ? e.as_datetime() : xbase::datetime();
    std::vector<std::vector<xbase::value>> rows;
    // Kept in step with the work table, row for row, because the report is made from this vector
    // and not from the table. Without an engine both end up empty.
    listed_ = v ? v->search(session(), from, to, kind, value) : std::vector<log_row>{};
    // Table name and first message are put in lower case for the list only; listed_ keeps them as
    // the engine returned them.
    for (const log_row& r : listed_)
        rows.push_back({xbase::value::integer(r.key), xbase::value(r.when), xbase::value(r.tran_type), xbase::value(r.tbl_name.toLower()),
                            xbase::value(r.rec_key), xbase::value(r.key_type), xbase::value(r.msg1.toLower()), xbase::value(r.msg2),
                            xbase::value(r.who), xbase::value(r.dbc_drive), xbase::value(r.dbc_path), xbase::value(r.dbc_name),
                        xbase::value(r.tbl_drive), xbase::value(r.tbl_path), xbase::value::memo(r.actions)});
    session().at(templog).refill(std::move(rows));
    // Called directly as well as through the listener, so the lower grid is right even if the
    // refill raises no event that the listener acts on. With no rows found it empties the changes.
    // The caption and the buttons follow because both count the refilled records.
    PopulateActionsCursor();
    grdLog->refresh_grid();
    UpdateCaption();
    ManageButtons();
}

// Equal times pass, so 10:00:00 to 10:00:00 is a valid range, while an end of 09:59:59 is refused
// with a message. The comparison is skipped if either box holds no datetime.
bool viewlog::range_ok()
{
    const xbase::value b = i_begindate->value(), e = i_enddate->value();
    if (b.is_datetime() && e.is_datetime() && e.as_datetime() < b.as_datetime()) {
        forms::messages::tell(varnak::cMsgBoxTitle, s("Beginning date must be equal to or before end date"), forms::notice_icon::information,
                              this, form_name());
        return false;
    }
    return true;
}

bool viewlog::search()
{
    if (!range_ok())
        return false;
    // Setting the index from code does not raise the activated signal, so the handler is called by
    // hand. Its case 0 hides the filter boxes and does the actual reading.
    ddlCriteria->setCurrentIndex(0);
    criterion_chosen(0);
    return true;
}

// Only index 0 reads the log at once. The others show the matching box and leave the list as it
// was until a value is picked there.
void viewlog::criterion_chosen(int index)
{
    lblFilter->setVisible(index > 0);
    ddlTransactionType->setVisible(index == 1);
    ddlTable->setVisible(index == 2);
    ddlUser->setVisible(index == 3);
    varnak* v = engine_of(log_);
    switch (index) {
    case 0: fill({}, {}); break;
    case 1:
        lblFilter->setText(s("Transaction Type"));
        // No type is selected yet, so the box does not name a filter that has not been applied.
        ddlTransactionType->setCurrentIndex(-1);
        ddlTransactionType->setFocus();
        break;
    case 2:
        lblFilter->setText(s("Table"));
        // The distinct names are read once and then kept while the window is open; a table first
        // logged later does not join the list until the window is opened again. The box asks again
        // only as long as it is empty.
        if (ddlTable->count() == 0 && v)
            for (const QString& t : v->distinct(session(), s("ctbl_name")))
                ddlTable->addItem(t.toLower());
        ddlTable->setFocus();
        break;
    case 3:
        lblFilter->setText(s("User"));
        if (ddlUser->count() == 0 && v)
            ddlUser->addItems(v->distinct(session(), s("cupd_who")));
        ddlUser->setFocus();
        break;
    default: break;
    }
}

void viewlog::FilterTempLog(const QString& kind, const QString& value) { fill(kind, value); }

// Turns each change line of the current record's memo into one row, so a record with three changed
// fields shows three rows. When the list is not on a record, the empty set of rows clears what the
// previous one left.
void viewlog::PopulateActionsCursor()
{
    db::cursor& t = session().at(templog);
    std::vector<std::vector<xbase::value>> rows;
    if (t.on_row())
        for (const audit_format::change_line& l : audit_format::read_lines(t.get(s("mactions")).text()))
            rows.push_back({xbase::value(QString(l.type)), xbase::value(l.field), xbase::value(l.orig), xbase::value(l.updated)});
    session().at(actions_alias).refill(std::move(rows));
    grdActions->refresh_grid();
}

// The first number follows the list; the second was counted once in init(). Digits are grouped the
// English way whatever the system's locale, for example "1,250 of 48,300".
void viewlog::UpdateCaption()
{
    const QLocale en(QLocale::English);
    setWindowTitle(s("View Transaction Log - %1 of %2 log records currently displayed")
                       .arg(en.toString(session().at(templog).reccount()), en.toString(total_)));
}

// Depends on the list alone, not on a current change row, so view_fields() and history() test for
// their rows themselves.
void viewlog::ManageButtons()
{
    const bool any = session().at(templog).reccount() > 0;
    cmdViewFields->setEnabled(any);
    cmdHistory->setEnabled(any);
    cmdPreview->setEnabled(any);
    cmdPrint->setEnabled(any);
}

bool viewlog::PrintLogReport(const QString& where)
{
    if (!range_ok())
        return false;
    // Case does not matter, and a word other than "PRINTER" means a preview, which starts without
    // a question.
    const bool printer = where.compare(s("PRINTER"), Qt::CaseInsensitive) == 0;
    if (printer) {
        forms::question q;
        q.source = form_name();
        q.caption = varnak::cMsgBoxTitle;
        q.message = s("Print the Transaction Log Report?");
        q.buttons = {s("&Yes"), s("&No")};
        q.icon = forms::notice_icon::question;
        if (!forms::messages::ask(q, this))
            return false;
    }
    db::cursor& t = session().at(templog);
    // 0 stands for no current record, which the test further down leaves alone.
    const long long keep = t.on_row() ? t.recno() : 0;
    bool ran = false;
    // An exception is told and goes no further, so the clean-up and the return to the kept record
    // take place after a failure too.
    try {
        ran = run_report(printer ? s("Y") : s("V"));
    } catch (const std::exception& e) {
        forms::messages::tell(s("Error"), s("An error occured while viewing the transaction log.\n\nError:   %1\nMessage: %2").arg(1).arg(
                                              QString::fromUtf8(e.what())),
                              forms::notice_icon::critical, this, form_name());
    }
    // The report table may not exist at this point: run_report() returns before creating it when
    // there is no engine or no layout, and an exception can also come first.
    if (session().find(report_alias))
        session().close(report_alias);
    // back on the record that was current before, its changes below
    if (keep > 0 && keep <= t.reccount())
        t.go_record(keep);
    PopulateActionsCursor();
    grdLog->refresh_grid();
    return ran;
}

// Takes the mode letter, "Y" for the printer or "V" for the preview. The engine and the layout are
// checked before any rows are formatted, so a missing layout costs no waiting.
bool viewlog::run_report(const QString& mode)
{
    varnak* v = engine_of(log_);
    if (!v)
        return false;
    const QString folder = framework::program_folder();
    const QString file = report::layout_finder(folder).find(s("reports"), s("va_logrp"), framework::g().inst.g_language);
    if (file.isEmpty()) {
        list_print::tell_missing(*this, s("reports\\va_logrp"));
        return false;
    }
    varnakthermo thermo(this);
    thermo.start();
    thermo.UpdateBar(0, s("Formatting and preparing to print log entries..."));
    thermo.show();
    // Formats the rows of the last search and moves the bar through the callback. The bar is
    // hidden before the report output starts.
    auto rows = v->report_rows(session(), listed_, [&](double p) { thermo.UpdateBar(p); });
    thermo.hide();
    session().create_work(report_alias, v->report_layout(session())).refill(std::move(rows));
    // Puts the record pointer on the first row, so that the output does not start from wherever
    // the refill left it.
    session().at(report_alias).go_top();
    forms::report_output out;
    out.form = this;
    out.request.session = &session();
    out.request.cursor = report_alias;
    out.request.folder = folder;
    out.request.clock = [] { return os::clock::now(); };
    out.request.set(s("ptBeginDate"), i_begindate->value()).set(s("ptEndDate"), i_enddate->value()).set(s("pcTitle"), varnak::cMsgBoxText);
    out.layouts = {file};
    out.caption = s("Transaction Log Report");
    out.callid = form_name();
    return out.run(mode);
}

// Needs both current records: the change row gives the field and its texts, the log record gives
// the key. Type and field name are trimmed for use as identifiers, while the two texts go over
// untrimmed, blanks included.
void viewlog::view_fields()
{
    db::cursor& a = session().at(actions_alias);
    db::cursor& t = session().at(templog);
    if (!a.on_row() || !t.on_row())
        return;
    auto* f = new viewfield(log_, a.text(s("cdatatype")).trimmed(), a.text(s("cfield")).trimmed(), a.text(s("corig")), a.text(s("cupdated")),
                (long long)t.number(s("ilog_key")).to_int(), this);
    // shown modal and left open: it deletes itself when closed
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->start();
    f->show_form();
}

void viewlog::history()
{
    db::cursor& a = session().at(actions_alias);
    db::cursor& t = session().at(templog);
    if (!t.on_row())
        return;
    QString table = t.text(s("ctbl_name")).trimmed();
    // With a change row the history is asked for one field, without one for the table alone:
    // "guests" and "NAME" give "guests.name", otherwise just "guests".
    if (a.on_row())
        table += u'.' + a.text(s("cfield")).trimmed().toLower();
    const QString key_type = t.text(s("ckey_type")).trimmed();
    // The log stores record keys as text; the type letter tells how to turn this one back into a
    // value. A blank letter counts as C, which also avoids indexing into an empty string.
    const xbase::value key = audit_format::key_value(key_type.isEmpty() ? u'C' : key_type[0], t.text(s("crec_key")).trimmed());
    auto* f = new fieldhistory(log_, table, key, this);
    // shown modal and left open: it deletes itself when closed
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->start();
    f->show_form();
}

}  // namespace admin
