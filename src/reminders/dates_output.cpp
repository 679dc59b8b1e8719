/*
 * Finds the layout file for a due-date list, runs it over the form's work cursor in the mode asked
 * for, and puts the cursor back on its row. The print button is wired here too: its click and its
 * printer menu both end in the same callback, which receives the mode.
 */
#include "reminders/dates_output.h"

#include <QFileInfo>

#include "framework/forms/list_print.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/output_menu.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"

namespace reminders {

bool print_dates(nelvform& form, const QString& layout, const QString& work, const QString& mode)
{
    if (mode != u"V" && mode != u"Y" && mode != u"N")
        return false;
    const QString folder = framework::program_folder();
    const QString plain = QStringLiteral("reports/") + layout;
    QString file;
    // The name with the language comes first: with r_dates and language "E" the loop tries
    // reports/r_datesE, then reports/r_dates, and stops at the first file that exists.
    for (const QString& name : {plain + xbase::rtrim(framework::g().inst.g_language), plain}) {
        const QString f = report::layout_finder::with_extension(name);
        if (QFileInfo::exists(folder + f)) {
            file = folder + f;
            break;
        }
    }
    if (file.isEmpty()) {
        list_print::tell_missing(form, plain);
        return false;
    }
    db::cursor& w = form.session().at(work);
    // A record number is kept only when the cursor stands on a row; 0 means there is nothing to go
    // back to after the run.
    const long long keep = w.eof() || w.bof() ? 0 : w.recno();
    forms::report_output out;
    out.form = &form;
    out.request.session = &form.session();
    out.request.folder = folder;
    out.request.clock = [] { return os::clock::now(); };
    out.request.cursor = work;
    out.layouts = {file};
    out.callid = form.form_name().trimmed();
    const bool ran = out.run(mode);
    if (keep > 0)
        w.go_record(keep);   // the row the user stood on
    return ran;
}

void connect_print_button(nelvform& form, nelvcmdbutton& cmdpr, std::function<void(const QString& mode)> print)
{
    // g_printer is read at the moment of the click, so a changed printer setting counts at once
    // without wiring the button again.
    QObject::connect(&cmdpr, &QPushButton::clicked, &form,
                     [print] { print(framework::g().inst.g_printer == u"Y" ? QStringLiteral("Y") : QStringLiteral("N")); });
    output_menu::on_printer_menu(cmdpr, form.nelv1, print);
}

}  // namespace reminders
