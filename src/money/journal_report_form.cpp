/*
 * Carries the common course of a journal report dialog: house, report choice, selection list and
 * output. The values chosen are held in the single row of the work cursor c_jset. A change of
 * organisation leads to house_chosen, which sets the house, takes a default report if none is
 * chosen and calls report_changed; that turns the code into choice_. Printing, preview and export
 * all end in output(), which finds the layouts of choice_ and runs them. The controls must exist
 * before wire(), and wire() uses them without a test.
 */
#include "money/journal_report_form.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>

#include <QRandomGenerator>

#include "engines/money/journal_window.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_control.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/i_selitems.h"
#include "framework/forms/modal_state.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/output_menu.h"
#include "framework/forms/report_output.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/os/install_path.h"
#include "platform/report/exposed_object.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace money {

namespace {

using xbase::s;

}  // namespace

const QString journal_report_form::work = QStringLiteral("c_jset");

QString journal_report_form::program_folder()
{
    // Without an application directory the current directory serves, so reports are then looked
    // for below wherever the program was started or last moved to.
    const QString f = framework::g().run.g_appdirectory;
    return f.isEmpty() ? QDir::currentPath() : f;
}

journal_report_form::journal_report_form(const QString& name, const QString& report_field, QWidget* parent)
    : nelvform(name, parent), report_field_(report_field)
{
    lorgfirm = false;
    open_table(s("s_firm"), {}, s("lkey"));
    open_table(s("s_jhead"), {}, s("lkey"));
    open_table(s("s_journal"), {}, s("journal"));
    open_table(s("s_eod"), {}, s("jdayno"));
    // report_field_ has to name a field of this cursor, as report_code and house_chosen read and
    // write it by that name.
    db::cursor& set = session().create_work(
        work, db::table_def::parse(QStringLiteral("table c_jset\nfield jreportp C 3\nfield jreport C 4\nfield jdayno C 10\n"
                                                  "field journal C 2\nfield journalno N 8 0\n"),
                                   QStringLiteral("temp")));
    // The one row the dialog works on. It is added here because the later reads and replacements
    // go to the current row and add none themselves.
    set.append();
    set.save();
    // If the setting cannot be read, the form still opens and exchange stays empty.
    try {
        exchange = framework::general_settings::text(session(), s("exchange"));
    } catch (...) {
        exchange.clear();
    }
}

journal_report_form::~journal_report_form() = default;

forms::page_item journal_report_form::description(const char* name, QLabel*& out, int min_width)
{
    // The lambda keeps the bare pointer and runs only when the widget is made, so name must live
    // until then, as a string literal does.
    return forms::widget([name](QWidget* parent) -> QWidget* {
               auto* l = new QLabel(parent);
               l->setObjectName(QString::fromLatin1(name));
               // Names from the tables are shown as they are, even if they contain characters Qt
               // would take for markup.
               l->setTextFormat(Qt::PlainText);
               return l;
           })
        .min_width(min_width)
        .into(out);
}

forms::page_item journal_report_form::selection_list()
{
    return forms::widget([](QWidget* parent) -> QWidget* { return new i_selitems(QStringLiteral("i_selitems"), parent); })
        .height(120)
        .into(selection);
}

forms::page_item journal_report_form::selection_prompt() { return description("selitems", selitems, 0); }

void journal_report_form::wire()
{
    cmdPrint->setDefault(true);
    set_dialog_keys({.default_button = cmdPrint});
    // With this policy a right click on the button raises customContextMenuRequested, which opens
    // the output menu.
    cmdPrint->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { print_click(); });
    connect(cmdPrint, &QWidget::customContextMenuRequested, this, [this] { print_menu(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { preview_click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    // activated comes only from the user's choice, not when code sets the box. That is why
    // start_houses and organisation_changed call house_chosen themselves.
    connect(i_org, &QComboBox::activated, this, [this] { organisation_changed(forms::house_pickers::code_of(*i_org)); });
    connect(i_firm, &QComboBox::activated, this, [this] { house_chosen(forms::house_pickers::code_of(*i_firm)); });
}

// --- house ------------------------------------------------------------------------------

void journal_report_form::start_houses()
{
    // corg must be set first, as house_chosen passes it on to set_house.
    corg = forms::house_pickers::start_boxes(nelv1, *i_org, *i_firm, *d_org);
    house_chosen(forms::house_pickers::code_of(*i_firm));
}

void journal_report_form::organisation_changed(const QString& org)
{
    forms::house_pickers::change_organisation(nelv1, *i_firm, *d_org, corg, org);
    // A house of the former organisation must not stay chosen: the empty code blanks the house
    // name and skips the change of folder.
    house_chosen(QString());
}

void journal_report_form::house_chosen(const QString& firm)
{
    // Padded to the width of the firm field in s_firm, so cfirm has its full length even for a
    // short code; the tests for "no house" therefore trim it.
    cfirm = session().padded(s("s_firm"), s("firm"), firm);
    if (!cfirm.trimmed().isEmpty())
        work_in_house_folder(form_house().key());
    db::cursor* f = cursor(s("s_firm"));
    // With no house chosen the seek is left out and found is false, which empties the name instead
    // of showing the row the cursor happens to stand on.
    const bool found = f && !cfirm.trimmed().isEmpty() && f->seek(form_house().key(), db::seek_mode::exact) && f->found();
    d_firm->setText(found ? xbase::rtrim(f->text(s("descript"))) : QString());
    // Set before the default report and the report code are asked of nelv1 further down, so both
    // are asked with the new house.
    nelv1.set_house(corg, cfirm);
    show_house_change([this] { refresh_form(); });
    db::cursor& set = session().at(work);
    const QString field = report_field_;
    // The default is taken only while the field is blank; a report already chosen survives a
    // change of house.
    if (xbase::rtrim(set.text(field)).isEmpty()) {
        const xbase::value d = nelv1.default_value(field, xbase::value(QString()));
        if (d.is_text())
            set.replace(field, d.text());
        set.save();
    }
    if (forms::form_control* c = forms::find_control(this, s("i_") + field))
        c->refresh();
    // the house's accounts and articles as stored now, also when the same house is chosen again
    selection->contentcur.clear();
    report_changed();
    house_step();
}

// --- report choice ----------------------------------------------------------------------

QString journal_report_form::report_code() const { return session().at(work).text(report_field_).trimmed(); }

void journal_report_form::report_changed()
{
    const QString code = report_code();
    // The code is padded to its field's width, 4 for "jreport" and 3 otherwise: "12" is looked up
    // as "12" and two blanks for "jreport". control() is read only once code() has found the row.
    // An empty or unknown code gives a freshly made choice_, so nothing of the previous report is
    // kept.
    choice_ = !code.isEmpty() && nelv1.code(report_field_, xbase::value(xbase::padr(code, report_field_ == u"jreport" ? 4 : 3)))
                  ? engines::money::desk_day::report_code::of(nelv1.control())
                  : engines::money::desk_day::report_code{};
    if (forms::form_control* d = forms::find_control(this, s("d_") + report_field_))
        d->refresh();
    // The list and its prompt appear only for reports with a selection. reportselitems asks for
    // that visibility, so hiding the list also takes its marks out of the report.
    const bool shown = !choice_.selection.isEmpty();
    selection->setVisible(shown);
    selitems->setVisible(shown);
    if (shown) {
        selection->content = choice_.selection;
        selection->fill(&nelv1);
    }
}

// Gives the marked codes as one text, each padded to code_width and in single quotes, with commas
// between: two codes give two quoted entries. With no list shown or nothing marked, the entry of
// nothing_chosen() stands in, so the text always holds at least one.
QString journal_report_form::reportselitems() const
{
    // isVisible() is also false while the window itself is hidden, so the list counts only when it
    // is really on screen.
    QStringList codes = selection && selection->isVisible() ? selection->reportselitems() : QStringList{};
    if (codes.isEmpty())
        codes << i_selitems::nothing_chosen();
    QStringList quoted;
    for (const QString& c : codes)
        quoted << u'\'' + xbase::padr(c, i_selitems::code_width) + u'\'';
    return quoted.join(u',');
}

// --- layouts and output -----------------------------------------------------------------

QStringList journal_report_form::layouts(const QString& name, bool folder) const
{
    // The name becomes part of a path below the reports folder; an empty one, or one that does not
    // stay inside as a relative path, gives no layouts.
    if (name.isEmpty() || !os::install_path::is_relative_inside(name))
        return {};
    const report::layout_finder finder(program_folder());
    const QString language = framework::g().inst.g_language.trimmed();
    if (!folder) {
        const QString file = finder.find(s("reports\\"), name, language);
        return file.isEmpty() ? QStringList{} : QStringList{file};
    }
    // The folder for the language comes first: name "day" with language "E" looks in reports\dayE,
    // and in reports\day only if that holds no layouts.
    QStringList files = finder.folder_layouts(s("reports\\") + name + language);
    if (files.isEmpty())
        files = finder.folder_layouts(s("reports\\") + name);
    return files;
}

std::shared_ptr<report::exposed_object> journal_report_form::self_object() const
{
    // The properties are functions that read the form when the report asks, so they give the
    // values of that moment. They hold this form, so the object must not be used after the form is
    // gone.
    auto self = std::make_shared<report::exposed_object>(form_name());
    self->property(s("caption"), [this] { return xbase::value(caption()); });
    self->property(s("current"), [this] { return xbase::value(current); });
    self->property(s("exchange"), [this] { return xbase::value(exchange); });
    self->property(s("reportselitems"), [this] { return xbase::value(reportselitems()); });
    self->property(s("corg"), [this] { return xbase::value(corg); });
    self->property(s("cfirm"), [this] { return xbase::value(cfirm); });
    expose(*self);
    return self;
}

report::render_request journal_report_form::render_request() const
{
    report::render_request r;
    // Only the session's address is stored, so the request is valid no longer than the session.
    r.session = &session();
    r.cursor = driving_alias();
    r.folder = program_folder();
    r.clock = [] { return os::clock::now(); };
    r.variables = variables();
    r.expose(s("p_this"), self_object());
    return r;
}

void journal_report_form::run_layouts(const QStringList& files, const QString& mode, const QString& file_name)
{
    if (files.isEmpty())
        return;
    forms::report_output out;
    out.form = this;
    out.request = render_request();
    out.layouts = files;
    out.callid = s("a_journal");  // the journal reports' export types serve the desk day too
    out.file_name = file_name;
    out.run(mode);
}

void journal_report_form::output(const QString& mode)
{
    // An empty mode, or a guard() that refuses, ends here, before the toolbar is touched and
    // without after_output.
    if (mode.isEmpty() || !guard())
        return;
    // The main toolbar stays off while a report runs, except on the default printer.
    struct toolbar_off {
        bool on;
        // The flag is kept so that closing() is called exactly when opening() was. As it sits in
        // the destructor, it also runs when a report throws.
        explicit toolbar_off(bool o) : on(o)
        {
            if (on)
                forms::modal_state::opening();
        }
        ~toolbar_off()
        {
            if (on)
                forms::modal_state::closing(true);
        }
    } quiet(mode != u"N");
    const QStringList files = layouts(choice_.name, choice_.folder);
    const bool exports = mode == u"E" || mode == u"A";
    if (exports) {
        // An export takes all layouts in one run under one proposed name; the random number passed
        // for it lies between 1 and 9, as bounded() leaves out its upper end.
        run_layouts(files, mode, engines::money::journal_window::proposed_name(caption(), file_name_parts(), os::clock::now(),
                                                                        QRandomGenerator::global()->bounded(1, 10)));
    } else {
        // each layout printed or previewed in turn
        for (const QString& f : files)
            run_layouts({f}, mode, QString());
    }
    // Also reached when no layout was found and nothing ran.
    after_output(mode);
}

void journal_report_form::print_click() { output(output_menu::click_mode()); }

void journal_report_form::print_menu()
{
    // The menu opens at the middle of the button, not at the mouse position.
    const int result = output_menu::popup004_export(nelv1, cmdPrint->mapToGlobal(cmdPrint->rect().center()));
    output(output_menu::mode_of(result));
}

void journal_report_form::preview_click() { output(s("V")); }

}  // namespace money
