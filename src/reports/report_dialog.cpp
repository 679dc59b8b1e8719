/*
 * Runs a report dialog from the choice of a house to the output. Picking an organisation or house
 * ends in house_operation, which sets corg and cfirm, moves the work to that house's folder and
 * then lets the derived dialog react through house_step. Print, preview and export share one path:
 * before_render computes, layout_file finds the layout, and self_object shows the dialog's live
 * values to it as p_this. The button handlers check guard first, because the output routines
 * themselves do not test for a house.
 */
#include "reports/report_dialog.h"

#include "framework/general_settings.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "framework/forms/combo_list_target.h"
#include "framework/forms/export_link.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/list_print.h"
#include "framework/forms/form_control.h"
#include "framework/forms/output_menu.h"
#include "framework/error_handler.h"
#include "framework/globals.h"
#include "framework/house_access.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/os/install_path.h"
#include "platform/report/converter.h"
#include "platform/report/export_file_name.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"

namespace {

QString code_of(const QComboBox* box) { return forms::house_pickers::code_of(*box); }

}  // namespace

report_dialog::report_dialog(const QString& name, QWidget* parent) : nelvform(name, parent)
{
    lorgfirm = false;
    open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
    i_org = new QComboBox(this);
    i_org->setObjectName(QStringLiteral("i_org"));
    i_firm = new QComboBox(this);
    i_firm->setObjectName(QStringLiteral("i_firm"));
    // its houses change with the organisation: the box follows the longest "code - name"
    i_firm->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    d_org = new QLabel(this);
    d_org->setObjectName(QStringLiteral("d_org"));
    d_firm = new QLabel(this);
    d_firm->setObjectName(QStringLiteral("d_firm"));
    // Descriptions come from data; plain text keeps QLabel from reading something like "<b>" in a
    // name as markup.
    for (QLabel* l : {d_org, d_firm})
        l->setTextFormat(Qt::PlainText);
    cmdPrint = new QPushButton(tr("Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPreview = new QPushButton(tr("Preview"), this);
    cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    cmdClose = new QPushButton(tr("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdPrint->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdprint_click(); });
    connect(cmdPrint, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!guard())
            return;
        select(QStringLiteral("s_firm"));
        cmdprint_menu(output_menu::popup004_export(nelv1, cmdPrint->mapToGlobal(at)));
    });
    connect(cmdPreview, &QPushButton::clicked, this, [this] {
        if (guard())
            preview_routine();
    });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    // activated fires on a user's choice only, so filling the boxes or setting the index in code
    // does not run the house change again.
    connect(i_org, &QComboBox::activated, this, [this] { organisation_changed(code_of(i_org)); });
    connect(i_firm, &QComboBox::activated, this, [this] {
        // section from field 1 keeps everything after the first separator: "01 - Inn - North"
        // gives "Inn - North".
        d_firm->setText(i_firm->currentText().section(QStringLiteral(" - "), 1).trimmed());
        house_operation(code_of(i_firm), false);
    });
    // Handed to on_start, not called here: filling reaches the virtual house_step, and during this
    // constructor a derived dialog's override would not be called yet.
    on_start([this] { fill_houses(true); });
}

report_dialog::~report_dialog() = default;

// Does nothing when the alias is not open, so the current selection then stays as it was.
void report_dialog::select(const QString& alias)
{
    if (session().is_open(alias))
        session().select(alias);
}

// The base init comes first. A setting that does not exist leaves exchange empty; otherwise only
// trailing blanks are cut.
void report_dialog::init()
{
    nelvform::init();
    exchange = xbase::rtrim(framework::general_settings::read(session(), QStringLiteral("exchange")).value_or(QString()));
}

std::vector<std::pair<QString, QString>> report_dialog::own_houses(const QString& org) const
{
    return forms::house_pickers::own_houses(org);
}

// The first fill takes organisation and house from the start values and ends in house_operation; a
// later one only refills the houses for the current corg, and the caller must run the house
// operation itself.
void report_dialog::fill_houses(bool first)
{
    const framework::globals& g = framework::g();
    if (first) {
        corg = forms::house_pickers::start_org();
        forms::house_pickers::fill_organisations(nelv1, *i_org, corg);
    }
    forms::house_pickers::fill_houses(*i_firm, corg, first ? forms::house_pickers::start_firm() : code_of(i_firm));
    if (first) {
        // A user with g_r_firm set stays on the start house: the box shows it but cannot be
        // changed.
        i_firm->setEnabled(!g.user.g_r_firm);
        first_fill_ = false;
        house_operation(code_of(i_firm), true);
    }
    refresh_pickers();
}

// The label follows the s_firm record of the current house. A blank cfirm or a failed seek clears
// it, so no earlier house's name remains.
void report_dialog::refresh_pickers()
{
    db::cursor* f = cursor(QStringLiteral("s_firm"));
    QString d;
    if (f && f->seek(form_house().key(), db::seek_mode::exact) && !cfirm.trimmed().isEmpty())
        d = xbase::rtrim(f->text(QStringLiteral("descript")));
    d_firm->setText(d);
}

// A new organisation starts with no house chosen. The index goes to -1 and cfirm to the blank
// code, so guard refuses output until the user picks a house.
void report_dialog::organisation_changed(const QString& org)
{
    corg = framework::house_key(org, {}).org();
    d_org->setText(nelv1.code_descript(QStringLiteral("org"), xbase::value(org)).trimmed());
    fill_houses(false);
    i_firm->setCurrentIndex(-1);
    d_firm->clear();
    cfirm = framework::house_key().firm();
    house_operation(QString(), false);
}

// Also runs with an empty value after an organisation change: the folder then stays where it was,
// but nelv1 and house_step still learn of the blank house.
void report_dialog::house_operation(const QString& value, bool start)
{
    cfirm = framework::house_key({}, value).firm();
    db::cursor* f = cursor(QStringLiteral("s_firm"));
    if (f)
        f->seek(form_house().key(), db::seek_mode::exact);
    if (!cfirm.trimmed().isEmpty()) {
        work_in_house_folder(form_house().key());
        // The cursor is fetched and positioned again because the folder change may have switched
        // the tables, and the earlier pointer and record position cannot be relied on.
        if ((f = cursor(QStringLiteral("s_firm"))))
            f->seek(form_house().key(), db::seek_mode::exact);
    }
    // Must precede house_step, so that an override already finds nelv1 set to the new house.
    nelv1.set_house(corg, cfirm);
    house_step();
    if (!start) {
        show_house_change([this] { refresh_form(); });
    }
    refresh_pickers();
}

// Trimmed because a house code of blanks counts as none.
bool report_dialog::guard() const
{
    return !cfirm.trimmed().isEmpty();
}

QString report_dialog::layout_file(bool* exists) const
{
    const report::layout_finder finder(framework::program_folder());
    const QString base = layout_base().trimmed();
    const QStringList names = report::layout_finder::candidates(QStringLiteral("reports\\"), base, framework::g().inst.g_language);
    QString found = finder.first_existing(names);
    if (exists)
        *exists = !found.isEmpty();
    // The last candidate is the fallback, so a caller gets a path even when nothing was found and
    // must pass `exists` to tell the two apart.
    if (found.isEmpty())
        found = os::install_path::resolve(framework::program_folder(), names.back());
    return found;
}

// The getters read the dialog when the layout asks, not when the object is built. They hold bare
// pointers to the dialog and its controls, so the object must not be used after these are gone.
std::shared_ptr<report::exposed_object> report_dialog::self_object()
{
    auto o = std::make_shared<report::exposed_object>(form_name());
    o->property(QStringLiteral("corg"), [this] { return xbase::value(corg); });
    o->property(QStringLiteral("cfirm"), [this] { return xbase::value(cfirm); });
    o->property(QStringLiteral("localdb"), [this] { return xbase::value(localdb()); });
    o->property(QStringLiteral("exchange"), [this] { return xbase::value(exchange); });
    o->property(QStringLiteral("caption"), [this] { return xbase::value(caption()); });
    // The dialog's inputs, as the layouts name them.
    for (QWidget* w : findChildren<QWidget*>()) {
        // Plain Qt widgets fail this cast and are skipped, the two house boxes among them; layouts
        // get the house through corg and cfirm.
        auto* c = dynamic_cast<forms::form_control*>(w);
        if (!c || w->objectName().isEmpty())
            continue;
        o->property(w->objectName() + QStringLiteral(".value"), [c] { return c->value(); });
    }
    expose(*o);
    return o;
}

std::vector<std::pair<QString, xbase::value>> report_dialog::variables() const
{
    return {{QStringLiteral("p_this"), xbase::value(form_name())}};
}

// The message names the report without folder or extension, taken from the fallback path.
QString report_dialog::existing_layout()
{
    bool exists = false;
    const QString file = layout_file(&exists);
    if (!exists)
        list_print::tell_missing(*this, QFileInfo(file).completeBaseName());
    return exists ? file : QString();
}

// p_this goes in twice: as a variable holding the form name and as the object whose properties the
// layout reads. An override of variables() should keep the first.
report::render_request report_dialog::render_request()
{
    report::render_request req;
    req.session = &session();
    req.variables = variables();
    req.expose(QStringLiteral("p_this"), self_object());
    req.folder = framework::program_folder();
    req.clock = [] { return os::clock::now(); };
    return req;
}

// before_render runs ahead of the layout check, so its work is done even when the layout proves
// missing and nothing prints.
void report_dialog::print_routine(const QString& mode)
{
    before_render();
    const QString file = existing_layout();
    if (file.isEmpty())
        return;
    report::report_job job(render_request(), {file});
    report::converter::print(job, mode == QLatin1String("N") ? report::printer_output::mode::default_printer
                                                             : report::printer_output::mode::dialog,
                             caption());
    framework::fpreset();  // printer drivers may change the numeric state and the folder
}

void report_dialog::preview_routine()
{
    before_render();
    const QString file = existing_layout();
    if (file.isEmpty())
        return;
    // The preview takes ownership of the job, while print_routine keeps its job on the stack for
    // the length of the call.
    report::converter::preview(std::make_unique<report::report_job>(render_request(), QStringList{file}), caption(), this);
    framework::fpreset();
}

// The caption's stem and the dialog's parts are joined by hyphens: stem "Stat" with parts "01" and
// "May" passes "Stat-01-May" to make, together with the current time.
QString report_dialog::suggested_file_name() const
{
    QStringList parts{report::export_file_name::stem_of_caption(caption())};
    parts << file_name_parts();
    return report::export_file_name::make(parts.join(u'-'), os::clock::now());
}

// Renders nothing itself: the request carries a session pointer and getters into this dialog,
// which must therefore outlive their use by the export.
void report_dialog::report_pdf(bool automatic)
{
    // an export computes as print and preview do: a range changed since the last refresh
    // never goes out with the figures of the one before
    before_render();
    report::export_request r;
    r.session = &session();
    r.params = variables();
    r.objects.insert(QStringLiteral("p_this"), self_object());
    r.layouts = {layout_file()};
    r.callid = form_name();
    r.file_name = suggested_file_name();
    r.automatic = automatic;
    export_link::open(std::move(r));
}

// Mode "E" opens the export, "A" exports automatically, and any other mode goes to print_routine,
// where "N" alone avoids the printer dialog.
void report_dialog::cmdprint_click()
{
    if (!guard())
        return;
    const QString mode = output_menu::click_mode();
    if (mode == QLatin1String("E") || mode == QLatin1String("A"))
        report_pdf(mode == QLatin1String("A"));
    else
        print_routine(mode);
}

// Results without a case, such as 0 or 3, do nothing. The house is not checked here; the context
// menu handler does that before it shows the menu.
void report_dialog::cmdprint_menu(int result)
{
    switch (result) {
    case 1: print_routine(QStringLiteral("N")); break;
    case 2: print_routine(QStringLiteral("Y")); break;
    case 5: report_pdf(false); break;
    case 6: report_pdf(true); break;
    default: break;
    }
}
