/*
 * Moves parameter packages between a house and a folder, and opens section editors on such a
 * folder. Each action follows one path: the refuse_ methods check level, house or folder and tell
 * the user why they stop, package() wraps the folder typed in i_dir, the rows are counted for a
 * question, and only a confirmed question leads to writing. corg and cfirm hold the chosen house
 * and are kept current by the handlers of the two house boxes. The outcome stays in last and
 * written for the caller to read.
 */
#include "articles/w_items.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QLabel>

#include "framework/forms/dialog_keys.h"
#include "framework/globals.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace articles {

using engines::common::param_package;

namespace {

// The threshold administrator() compares with. It is text because the user's level is text.
const QString& admin_level()
{
    static const QString l = QStringLiteral("30");
    return l;
}

QString code_of(const QComboBox* box) { return forms::house_pickers::code_of(*box); }

}  // namespace

w_items::w_items(QWidget* parent) : nelvform(QStringLiteral("w_items"), parent)
{
    // the house comes from the form's own house inputs, not from the framework
    lorgfirm = false;
    // Opened in the order lkey because house_changed() seeks a house by its full key.
    open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
    using namespace forms;
    // Builds one end of the date range. The box is marked as a date field, since init() gives it
    // an xbase::date and change_window() expects one back.
    const auto day = [](const char* name, nelvtextbox*& out) {
        return make<nelvtextbox>(QString::fromLatin1(name)).into(out).then<nelvtextbox>([](nelvtextbox* w) {
            w->value_kind = xbase::kind::date;
        });
    };
    // Builds one line of the section grid: tick, label and editor button. The key yields all the
    // names, so "cua" gives the tick i_cua, the label cua and the button cmd_cua. The inner lambda
    // may hold box by reference because it refers to the form's member, which outlives this call;
    // name is local and is therefore copied.
    const auto section = [](const char* key, QCheckBox*& box, nelvcmdbutton*& edit) {
        const QString name = QString::fromLatin1(key);
        return std::vector<page_item>{widget([&box, name](QWidget* host) -> QWidget* {
                                          box = new QCheckBox(host);
                                          box->setObjectName(QStringLiteral("i_") + name);
                                          return box;
                                      }),
                                      forms::label(name), make<nelvcmdbutton>(QStringLiteral("cmd_") + name).into(edit)};
    };
    form_builder().place(
        *this,
        stack({forms::grid(forms::house_pickers::rows(i_org, i_firm, d_org, d_firm, {{forms::label(QStringLiteral("dir")),
                             make<nelvcombobox>(QStringLiteral("i_dir")).into(i_dir).span(2).then<nelvcombobox>([](nelvcombobox* b) {
                                 b->alias = QStringLiteral("-");  // writes into no table
                                 b->setEditable(true);
                             })},
                            {forms::label(QStringLiteral("cdate")), day("i_cdate", i_cdate), day("i_cdate_t", i_cdate_t)}}))
                   .column_stretch({0, 1, 1}),
               forms::grid({section("cua", i_cua, cmd_cua), section("cup", i_cup, cmd_cup), section("cus", i_cus, cmd_cus),
                            section("cur", i_cur, cmd_cur)})
                   .column_stretch({0, 1, 0}),
               stretch(),
               buttons({make<nelvcmdbutton>(QStringLiteral("cmdNew")).into(cmdNew), make<nelvcmdbutton>(QStringLiteral("cmdAdd")).into(cmdAdd),
                        make<nelvcmdbutton>(QStringLiteral("cmdImport")).into(cmdImport), stretch(),
                        make<nelvcmdbutton>(QStringLiteral("cmdClose")).into(cmdClose)})}));
    connect(cmdNew, &QPushButton::clicked, this, &w_items::cmdnew_click);
    connect(cmdAdd, &QPushButton::clicked, this, &w_items::cmdadd_click);
    connect(cmdImport, &QPushButton::clicked, this, &w_items::cmdimport_click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // Pairs each editor button with its section. This order must agree with the ticks: cua is
    // articles, cup prices, cus suppliers and cur reports, as in ticked().
    const std::array<std::pair<nelvcmdbutton*, param_package::section>, 4> editors{
        {{cmd_cua, param_package::articles}, {cmd_cup, param_package::prices}, {cmd_cus, param_package::suppliers},
         {cmd_cur, param_package::reports}}};
    // The section is copied into the handler, so each button keeps its own value after the loop
    // has ended.
    for (const auto& [button, sec] : editors)
        connect(button, &QPushButton::clicked, this, [this, sec = sec] { cmd_editor_click(sec); });
    // activated fires only on a user's choice, not when the program sets the box, so filling the
    // boxes in start_houses() does not run these handlers.
    connect(i_org, &QComboBox::activated, this, [this] { organisation_changed(code_of(i_org)); });
    connect(i_firm, &QComboBox::activated, this, [this] { house_changed(code_of(i_firm)); });
    on_start([this] { start_houses(); });
    set_designed_size(560, 400);
    set_dialog_keys();
}

// Fills the inputs from the form's stored defaults and then enables what the user's level allows.
// A default counts only if default_st is set after the lookup and the value has the expected type;
// otherwise the input starts empty or unticked.
void w_items::init()
{
    nelvform::init();
    i_dir->fill();
    {
        const xbase::value v = nelv1.default_value(QStringLiteral("dir"), xbase::value(QString()));
        i_dir->set_value(nelv1.default_st && v.is_text() ? v : xbase::value(QString()));
    }
    // mid(2) cuts the leading "i_" from the object name to get the key of the default: i_cdate_t
    // looks up "cdate_t". The ticks below do the same, so renaming a control changes the default
    // it reads.
    for (nelvtextbox* d : {i_cdate, i_cdate_t}) {
        const xbase::value v = nelv1.default_value(d->objectName().mid(2), xbase::value(xbase::date()));
        d->set_value(nelv1.default_st && v.is_date() ? v : xbase::value(xbase::date()));
    }
    for (QCheckBox* b : {i_cua, i_cup, i_cus, i_cur}) {
        const xbase::value v = nelv1.default_value(b->objectName().mid(2), xbase::value(0));
        b->setChecked(nelv1.default_st && v.is_numeric() && !v.number().is_zero());
    }
    // below the experts' level a user imports the sections ticked by default into a house
    // of his choice, and does nothing else here
    const bool admin = administrator();
    // i_dir, the house boxes and cmdImport are not in this list and stay usable below the level.
    // The ticks are disabled but keep the defaults set above, and ticked() still reads them.
    for (QWidget* w : std::initializer_list<QWidget*>{i_cdate, i_cdate_t, i_cua, i_cup, i_cus, i_cur, cmdNew, cmdAdd})
        w->setEnabled(admin);
    // an editor this program does not have is shown disabled, as its menu entry would be
    cmd_cua->setEnabled(admin && has_editor(param_package::articles));
    cmd_cup->setEnabled(admin && has_editor(param_package::prices));
    cmd_cus->setEnabled(admin && has_editor(param_package::suppliers));
    cmd_cur->setEnabled(admin && has_editor(param_package::reports));
    i_dir->setFocus();
}

// start_boxes() returns the organisation to start with. corg is assigned before house_changed()
// runs, because the house belongs to that organisation.
void w_items::start_houses()
{
    corg = forms::house_pickers::start_boxes(nelv1, *i_org, *i_firm, *d_org);
    house_changed(code_of(i_firm));
}

// Choosing another organisation drops the house: the empty code leaves cfirm blank and clears its
// description, so refuse_house() stops export and import until a house is chosen again.
void w_items::organisation_changed(const QString& org)
{
    forms::house_pickers::change_organisation(nelv1, *i_firm, *d_org, corg, org);
    house_changed(QString());
}

// Pads the code to the width of the firm field, as the stored keys have it, and shows the
// description. The label is emptied when the code is blank or no row has exactly this key, so it
// never keeps the previous house's text.
void w_items::house_changed(const QString& firm)
{
    cfirm = session().padded(QStringLiteral("s_firm"), QStringLiteral("firm"), firm);
    QString d;
    if (db::cursor* f = cursor(QStringLiteral("s_firm")); f && !cfirm.trimmed().isEmpty() && f->seek(form_house().key(), db::seek_mode::exact))
        d = xbase::rtrim(f->text(QStringLiteral("descript")));
    d_firm->setText(d);
}

// A text comparison, as both sides are strings: "30" and "45" pass, "20" and an empty level do
// not. It ranks correctly only for levels with the same number of digits.
bool w_items::administrator() const { return framework::g().user.g_seclevel >= admin_level(); }

QString w_items::editor_of(param_package::section s)
{
    switch (s) {
    case param_package::articles: return QStringLiteral("s_article");
    case param_package::prices: return QStringLiteral("s_price");
    case param_package::suppliers: return QStringLiteral("s_suppli");
    case param_package::reports: return QStringLiteral("r_guest");
    }
    // Reached only for a value outside the four sections.
    return {};
}

bool w_items::has_editor(param_package::section s) { return forms::form_registry::can_make(editor_of(s)); }

// Made anew for every action from the text now in the box, so a folder typed by hand counts as
// much as one from the list.
param_package w_items::package() const { return param_package(i_dir->currentText(), installation()); }

param_package::ticks w_items::ticked() const
{
    return {i_cua->isChecked(), i_cup->isChecked(), i_cus->isChecked(), i_cur->isChecked()};
}

// An end that holds no date becomes the empty date; what an open end means is left to
// param_package.
param_package::window w_items::change_window() const
{
    const auto date_of = [](const nelvtextbox* d) {
        const xbase::value v = d->value();
        return v.is_date() ? v.as_date() : xbase::date();
    };
    return {date_of(i_cdate), date_of(i_cdate_t)};
}

// Shows a message by its row name among the form's own texts, while fail() shows a finished text
// under the window title.
void w_items::tell(const QString& row) { forms::messages::tell(nelv1, row, forms::notice_icon::critical, this); }

void w_items::fail(const QString& what)
{
    forms::messages::tell(windowTitle(), what, forms::notice_icon::critical, this, form_name());
}

// The three refuse_ methods share one convention: true means the action must stop and the user has
// already been told, so the caller just returns.
bool w_items::refuse_below_level()
{
    if (administrator())
        return false;
    tell(QStringLiteral("msgbox07"));
    return true;
}

bool w_items::refuse_house()
{
    if (!xbase::alltrim(cfirm).isEmpty() && !xbase::alltrim(corg).isEmpty())
        return false;
    tell(QStringLiteral("msgbox061"));
    return true;
}

// refusal() gives the reason as text, and an empty text means the folder is accepted.
bool w_items::refuse_folder(const param_package& p)
{
    const QString why = p.refusal();
    if (why.isEmpty())
        return false;
    fail(why);
    return true;
}

// Takes caption and buttons from the message row but replaces its text with the caller's, in which
// the counts are already filled in. Returns true only if the user agreed.
bool w_items::confirm(const QString& row, const QString& message)
{
    forms::question q = forms::messages::msgbox_texts(nelv1, row, QStringLiteral("2"));
    q.message = message;
    q.icon = forms::notice_icon::question;
    q.source = form_name();
    return forms::messages::ask(q, this);
}

// Shared by New (renew true) and Add (renew false). The earlier result is cleared first, so a
// refused, declined or failed export leaves written false and last empty instead of the values of
// the action before.
void w_items::export_package(bool renew)
{
    last = {};
    written = false;
    if (refuse_below_level() || refuse_house())
        return;
    const param_package p = package();
    if (refuse_folder(p))
        return;
    // Adding needs a complete package to add to; a new one may start in a folder that has none
    // yet.
    if (!renew && !p.complete()) {
        tell(QStringLiteral("msgbox06"));
        return;
    }
    try {
        // This call only counts. The export below gets the same house, window and ticks, so the
        // question describes the rows that are about to go.
        const param_package::counts n = p.selection(framework::house_key(corg, cfirm), change_window(), ticked(), session());
        const forms::question q = forms::messages::msgbox_texts(nelv1, renew ? QStringLiteral("msgbox10") : QStringLiteral("msgbox11"));
        // Each arg() fills the lowest place number left, so the order of the calls is the meaning
        // of the numbers in the message row: %1 articles, %2 aliases, %3 prices, %4 suppliers, %5
        // reports. The last call fills %6 (house) and %7 (folder) together, so a percent sign in
        // either is left alone.
        const QString message = q.message.arg(n.rows[param_package::articles])
                                    .arg(n.aliases)
                                    .arg(n.rows[param_package::prices])
                                    .arg(n.rows[param_package::suppliers])
                                    .arg(n.rows[param_package::reports])
                                    .arg(corg.trimmed() + u'/' + cfirm.trimmed(), QDir::toNativeSeparators(p.folder()));
        if (!confirm(renew ? QStringLiteral("msgbox10") : QStringLiteral("msgbox11"), message))
            return;
        last = p.export_rows(renew, framework::house_key(corg, cfirm), change_window(), ticked(), session());
        // Set only after export_rows() has returned; an exception skips it and goes to the
        // handlers below.
        written = true;
    } catch (const db::error& e) {
        fail(e.message());
    } catch (const std::exception& e) {
        // the action ends; the program and its other windows go on
        fail(QString::fromUtf8(e.what()));
    }
}

void w_items::cmdnew_click() { export_package(true); }
void w_items::cmdadd_click() { export_package(false); }

// Works like the export in the other direction, but the package must always be complete, and the
// date range plays no part because the package's own contents are taken.
void w_items::cmdimport_click()
{
    last = {};
    written = false;
    if (refuse_house())
        return;
    const param_package p = package();
    if (refuse_folder(p))
        return;
    if (!p.complete()) {
        tell(QStringLiteral("msgbox06"));
        return;
    }
    try {
        const param_package::counts n = p.contents(ticked());
        const forms::question q = forms::messages::msgbox_texts(nelv1, QStringLiteral("msgbox12"));
        // Ten places, filled in ascending order: rows and marked rows of articles are %1 and %2,
        // aliases %3, prices %4 and %5, suppliers %6 and %7, reports %8 and %9, the house %10. A
        // changed order here needs the same change in the text of msgbox12.
        const QString message = q.message.arg(n.rows[param_package::articles])
                                    .arg(n.marked[param_package::articles])
                                    .arg(n.aliases)
                                    .arg(n.rows[param_package::prices])
                                    .arg(n.marked[param_package::prices])
                                    .arg(n.rows[param_package::suppliers])
                                    .arg(n.marked[param_package::suppliers])
                                    .arg(n.rows[param_package::reports])
                                    .arg(n.marked[param_package::reports])
                                    .arg(corg.trimmed() + u'/' + cfirm.trimmed());
        if (!confirm(QStringLiteral("msgbox12"), message))
            return;
        last = p.import_rows(framework::house_key(corg, cfirm), ticked(), session());
        written = true;
    } catch (const db::error& e) {
        fail(e.message());
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

// Opens an editor on the package folder instead of live data. The folder travels through the
// global g_custom, which must be set before the editor is made and cleared again once it has
// loaded. No house is needed, as the rows come from the package.
nelvform* w_items::cmd_editor_click(param_package::section s)
{
    if (refuse_below_level())
        return nullptr;
    if (!has_editor(s))
        return nullptr;  // its button is disabled: nothing to open here
    const param_package p = package();
    if (refuse_folder(p))
        return nullptr;
    if (!p.complete()) {
        tell(QStringLiteral("msgbox06"));
        return nullptr;
    }
    // the editor finds the folder while it loads, takes its package mode and empties it
    framework::g().run.g_custom = p.folder();
    nelvform* f = nullptr;
    try {
        f = forms::form_registry::make(editor_of(s), {});
    } catch (const db::error& e) {
        framework::g().run.g_custom.clear();
        fail(e.message());
        return nullptr;
    }
    framework::g().run.g_custom.clear();  // whatever the editor did, later forms work on live data
    if (!f)
        return nullptr;
    // The editor deletes itself when it is closed, so the returned pointer is valid only while the
    // form is open.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show_form();
    return f;
}

}  // namespace articles
