/*
 * Prints the journal reports of a house for its current journal number or for one typed or picked
 * from a period list. The number to print lives in the field journalno of the work row, which the
 * text box, the period list and journalno() share, while current_no keeps the number as it was
 * read. A house choice reads the journal code first, since the desk and period lists are both
 * filled by it. After an output, up to two sets of automatic PDFs are written, one for each folder
 * slot of the report.
 */
#include "money/a_journal.h"
#include "money/desk_state_list.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTreeWidget>

#include "engines/money/desk_shift.h"
#include "framework/error_handler.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/os/install_path.h"
#include "platform/report/converter.h"
#include "platform/report/exposed_object.h"
#include "platform/report/layout.h"
#include "platform/report/render_error.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace money {

namespace {

using xbase::s;

// Both forms are reached through the registry by these names alone, so a name that is not
// registered shows as a disabled button and not as a build error.
const QString closing_form = QStringLiteral("a_journal_closing");
const QString balance_form = QStringLiteral("a_accstock");

}  // namespace

// The arguments are ignored, because the house is picked in the window itself.
a_journal* a_journal::make(std::span<const xbase::value>)
{
    auto* f = new a_journal();
    f->start();
    return f;
}

a_journal::a_journal(QWidget* parent) : journal_report_form(QStringLiteral("a_journal"), QStringLiteral("jreport"), parent)
{
    using forms::button;
    using forms::label;
    const auto periods = [this] {
        return forms::widget([](QWidget* parent) -> QWidget* {
                   auto* b = new QComboBox(parent);
                   b->setObjectName(QStringLiteral("i_journalno2"));
                   // 20 lines where the screen has room for them
                   const QScreen* screen = QGuiApplication::primaryScreen();
                   // A screen 768 pixels high gives 20 lines and one of 600 gives 15; without a
                   // primary screen it is 15 as well.
                   b->setMaxVisibleItems(screen && screen->size().height() > 620 ? 20 : 15);
                   b->setSizeAdjustPolicy(QComboBox::AdjustToContents);
                   return b;
               })
            .into(i_journalno2);
    };
    const auto desks = [this] {
        return forms::widget([this](QWidget* parent) -> QWidget* { return make_desk_state_list(nelv1, parent); })
            .height(140)
            .into(i_pos);
    };
    forms::form_builder(*this, nullptr, work)
        .place(*this,
               forms::stack({forms::grid(forms::house_pickers::rows(i_org, i_firm, d_org, d_firm, {{label(s("jreport")), forms::row(QString(), {forms::picker(s("jreport")).width(90).valid([this] { report_changed(); })}).span(2)},
                                          {selection_prompt(), selection_list().span(2)},
                                          {label(s("journal")), forms::text(s("journal")).into(i_journal).width(40)},
                                          {label(s("journalno")),
                                           forms::row(QString(), {forms::text(s("journalno")).into(i_journalno).width(110), periods()})
                                               .span(2)}}))
                                 .column_stretch({0, 0, 1}),
                             desks().stretch(1),
                             forms::buttons({button("cmdPrint", cmdPrint), button("cmdPreview", cmdPreview),
                                             button("cmdaccstock", cmdaccstock), button("cmdjournal", cmdjournal), forms::stretch(),
                                             button("cmdClose", cmdClose)})}));
    wire();
    i_journal->setReadOnly(true);
    // The code comes from read_journal and is not typed, so the Tab key passes over the box.
    i_journal->setFocusPolicy(Qt::NoFocus);
    // The picked number goes into the work row first and the text box is refreshed from there, so
    // the box and journalno() agree. The signal activated comes only from a choice by the user, so
    // filling the list in code does not overwrite the number.
    connect(i_journalno2, &QComboBox::activated, this, [this] {
        db::cursor& set = session().at(work);
        set.replace(s("journalno"), xbase::decimal(i_journalno2->currentData().toLongLong()));
        set.save();
        if (forms::form_control* c = forms::find_control(this, s("i_journalno")))
            c->refresh();
    });
    connect(cmdjournal, &QPushButton::clicked, this, [this] { open_closing(); });
    connect(cmdaccstock, &QPushButton::clicked, this, [] {
        if (forms::form_registry::can_make(balance_form))
            forms::form_registry::open(balance_form, nelvform::mdi_area());
    });
    set_designed_size(640, 520);
    on_start([this] {
        start_houses();
        opening_ = false;
        cmdjournal->setEnabled(forms::form_registry::can_make(closing_form));
        cmdaccstock->setEnabled(forms::form_registry::can_make(balance_form));
        i_journalno->setFocus();
    });
}

a_journal::~a_journal() = default;

// Read from the work row and not from current_no, so that a typed or picked number is the one that
// gets printed.
long long a_journal::journalno() const { return session().at(work).number(s("journalno")).to_int(); }

// Sets code and number from the journal row, or two blanks and 0 when there is no house or no such
// row. The number in the box is overwritten too, so an older number picked before is replaced by
// the current one.
void a_journal::read_journal()
{
    const bool house = cursor(s("s_firm")) && !cursor(s("s_firm"))->eof() && !cfirm.trimmed().isEmpty();
    if (house && nelv1.number(engines::money::desk_shift::journal_row())) {
        // c_number() stands on the row that the call of number() above has found, so it is read
        // only after that call succeeded.
        journal = nelv1.c_number().text(s("anumber")).left(2);
        current_no = nelv1.c_number().number(s("nnumber")).to_int();
    } else {
        journal = s("  ");
        current_no = 0;
    }
    db::cursor& set = session().at(work);
    set.replace(s("journal"), journal);
    set.replace(s("journalno"), xbase::decimal(current_no));
    set.save();
    for (const char* c : {"i_journal", "i_journalno"})
        if (forms::form_control* fc = forms::find_control(this, s(c)))
            fc->refresh();
}

void a_journal::house_step()
{
    read_journal();
    fill_desks();
    fill_periods();
}

void a_journal::fill_desks()
{
    // The list and openstatus come from the same call, so a report that reads openstatus agrees
    // with the desks on the screen.
    openstatus = fill_desk_state_list(*i_pos, nelv1, session().at(s("s_jhead")), journal);
}

// Offers the numbers of the code list whose entries begin with the journal code. With journal "01"
// the entry "01 000123" is shown as "000123" followed by its control text, and carries 123 as its
// data, because the number starts at the fourth character.
void a_journal::fill_periods()
{
    QString list = s("journalno2");
    if (nelv1.readcheck(s("journalno2"))) {
        // A check row of the same name can put another code list in place of the default one; a
        // blank field keeps the default.
        const QString named = nelv1.c_check().text(s("afield")).trimmed();
        if (!named.isEmpty())
            list = named;
    }
    // Clearing and filling the box would otherwise send signals about a changing index.
    const QSignalBlocker quiet(i_journalno2);
    i_journalno2->clear();
    const QString code = journal;
    for (bool ok = nelv1.code_list(s("SR"), list); ok; ok = nelv1.code_list(s("NR"), list)) {
        db::cursor& c = nelv1.c_code();
        const QString entry = c.text(s("code"));
        if (!entry.startsWith(code) || c.is_deleted())
            continue;
        const QString number = entry.mid(3).trimmed();
        i_journalno2->addItem(number + s("  ") + nelv1.control().trimmed(), number.toLongLong());
    }
    // The box shows its last entry, but the work row is left alone: the text box keeps the number
    // that read_journal put there until the user picks a period.
    if (i_journalno2->count())
        i_journalno2->setCurrentIndex(i_journalno2->count() - 1);
}

// Refuses an output without a house. The current number is refused only while the text row
// "msgbox20" exists; without that row the output goes ahead with current set to true.
bool a_journal::guard()
{
    if (cfirm.trimmed().isEmpty())
        return false;
    current = engines::money::journal_window::is_current(session().at(s("s_journal")), journal, journalno(), current_no);
    if (!current || !nelv1.readlabel(s("FC"), s("msgbox20")))
        return true;
    forms::messages::tell(nelv1, s("msgbox20"), forms::notice_icon::information, this);
    return false;
}

std::vector<std::pair<QString, xbase::value>> a_journal::variables() const
{
    return {{s("p_journal"), xbase::value(journal)}, {s("p_journalno"), xbase::value(xbase::decimal(journalno()))}};
}

QStringList a_journal::file_name_parts() const
{
    // While the second slot writes its joint PDF, code_suffix_ holds "-2", so a report code "A1"
    // becomes "A1-2"; at other times the code stands alone.
    return {report_code() + code_suffix_, journal.trimmed(), QString::number(journalno())};
}

// The properties are read from this window when a report asks for them, so the window must outlive
// the object they are set on.
void a_journal::expose(report::exposed_object& self) const
{
    self.property(s("openstatus"), [this] { return xbase::value(openstatus); });
    self.property(s("journal"), [this] { return xbase::value(journal); });
    self.property(s("journalno"), [this] { return xbase::value(xbase::decimal(journalno())); });
}

// Falls back to "own" when reading the setting throws. The result is resolved against the program
// folder, and automatic_pdfs reports an empty path and writes nothing.
QString a_journal::pdf_folder() const
{
    QString folder = s("own");
    try {
        folder = framework::general_settings::text(const_cast<a_journal*>(this)->session(), s("ex"), s("own"));
    } catch (...) {
    }
    return os::install_path::resolve(program_folder(), folder);
}

void a_journal::after_output(const QString&)
{
    // Cleared once ahead of both slots, so the list holds the files of both.
    written_pdfs.clear();
    automatic_pdfs(0);
    automatic_pdfs(1);
}

// Writes either one PDF for each layout or one PDF of all layouts together, as the slot's pdf_each
// says. A slot without a folder or without layouts ends silently.
void a_journal::automatic_pdfs(int slot)
{
    const engines::money::desk_day::report_code& r = choice();
    if (r.pdf_folder[slot].isEmpty())
        return;
    const QStringList files = layouts(r.pdf_folder[slot], true);
    if (files.isEmpty())
        return;
    const QString folder = pdf_folder();
    if (folder.isEmpty()) {
        framework::error_handler::report(caption(), s("The export folder lies outside the program folder."));
        return;
    }
    const auto write = [&](const QStringList& layouts, const QString& name) {
        // The file exists under its new name before the conversion starts, so a run that reports a
        // failure has to remove it again at the end. One layout that fails this way does not keep
        // the next from being written.
        const QString path = engines::money::journal_window::new_file(folder, name);
        if (path.isEmpty()) {
            framework::error_handler::report(caption(), s("No file could be made in ") + folder);
            return;
        }
        try {
            report::report_job job(render_request(), layouts);
            report::conversion c;
            c.target = s("PDF");
            c.file = path;
            const report::conversion_result done = report::converter::convert(job, c);
            // Success needs both an accepted job and a written file; the return here is what keeps
            // the file from being removed below.
            if (done.accepted && done.file.written) {
                written_pdfs << path;
                return;
            }
            if (!done.file.error.isEmpty())
                framework::error_handler::report(caption(), done.file.error);
        } catch (const report::layout_error& e) {
            framework::error_handler::report(caption(), e.message());
        } catch (const report::render_error& e) {
            framework::error_handler::report(caption(), e.message());
        }
        QFile::remove(path);  // the reserved name, left empty by a failed run
    };
    // Taken once, so that the names of one call are built from the same moment.
    const QDateTime now = os::clock::now();
    if (r.pdf_each[slot]) {
        for (const QString& f : files)
            write({f}, engines::money::journal_window::layout_pdf_name(now, journalno(), f));
        return;
    }
    code_suffix_ = slot == 1 ? s("-2") : QString();
    // The last argument lies between 1 and 9: 457 milliseconds leave 7 after division by 9, which
    // gives 8. The suffix must be set before this line, as file_name_parts() reads it.
    write(files, engines::money::journal_window::proposed_name(caption(), file_name_parts(), now, 1 + int(now.time().msec() % 9)));
    code_suffix_.clear();
}

void a_journal::open_closing()
{
    if (!forms::form_registry::can_make(closing_form))
        return;
    fill_desks();
    // Organisation first and house second, the order in which a_journal_closing::make takes them.
    const xbase::value args[] = {xbase::value(corg), xbase::value(cfirm)};
    nelvform* f = forms::form_registry::make(closing_form, args);
    if (!f)
        return;
    // A closing may have raised the number and changed the desks, so all three are read again once
    // the form is gone. With this window as the receiver, Qt drops the connection if the window
    // goes first.
    connect(f, &QObject::destroyed, this, [this] {
        read_journal();
        fill_desks();
        fill_periods();
    });
    f->show_form(nelvform::mdi_area());
}

}  // namespace money
