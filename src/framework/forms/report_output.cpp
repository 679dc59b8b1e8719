/*
 * run turns the mode letter into an export, a preview or a print, and makes a message and a false
 * result of the layout and render errors these raise. Other exceptions pass through to the caller.
 * desk_receipt picks a layout file, fills a report_output with the form's session and the
 * receipt's host object, and prints through the same run.
 */
#include "framework/forms/report_output.h"

#include "framework/error_handler.h"
#include "framework/globals.h"
#include "framework/forms/export_link.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/report/converter.h"
#include "platform/report/layout.h"
#include "platform/report/layout_finder.h"
#include "platform/report/render_error.h"

namespace forms {

bool report_output::run(const QString& mode) const
{
    const QString title = caption.isEmpty() && form ? form->caption() : caption;
    // The result is always false, so a catch block can return it directly; without a form the
    // error shows nowhere but in that result.
    const auto tell = [&](const QString& message) {
        if (form)
            messages::tell(form->caption(), message, notice_icon::warning, form, form->form_name());
        return false;
    };
    try {
        if (mode == u"E" || mode == u"A") {
            report::export_request r;
            r.session = request.session;
            r.objects = request.objects;
            r.params = request.variables;
            r.layouts = layouts;
            r.callid = callid;
            r.file_name = file_name;
            r.automatic = mode == u"A";
            db::session* s = request.session;
            db::cursor* before = s ? s->selected() : nullptr;
            // An empty cursor name leaves the selection alone, and the export runs over what is
            // selected already.
            if (s && !request.cursor.isEmpty())
                s->select(request.cursor);
            const bool opened = export_link::open(std::move(r));
            if (before && s->find(before->alias()) == before)
                s->select(*before);
            return opened;
        }
        if (mode == u"V") {
            // The preview gets the job by unique_ptr, so the job can outlive this call; the print
            // below uses a local job that ends with its block.
            report::converter::preview(std::make_unique<report::report_job>(request, layouts), title, form);
            framework::fpreset();  // printer drivers may change the numeric state and the folder
            return true;
        }
        if (mode == u"Y" || mode == u"N") {
            report::report_job job(request, layouts);
            report::converter::print(job, mode == u"Y" ? report::printer_output::mode::dialog
                                                        : report::printer_output::mode::default_printer,
                                     title);
            framework::fpreset();
            return true;
        }
    } catch (const report::layout_error& e) {
        return tell(e.message());
    } catch (const report::render_error& e) {
        return tell(e.message());
    }
    // A mode that is none of the five arrives here, with no message.
    return false;
}

bool report_output::desk_receipt(nelvform& form, const QString& base, const QString& desk,
                                 std::shared_ptr<const report::exposed_object> host, const QString& printer)
{
    const framework::globals& g = framework::g();
    const QString lang = g.inst.g_language.trimmed();
    // With base "reports\s_acc", g_pos "2", desk "A" and language "EN" the names tried are
    // reports\s_acc2EN, reports\s_accAEN, reports\s_accEN and reports\s_acc, in that order.
    const QString file = report::layout_finder(framework::program_folder())
                             .first_report({base + g.run.g_pos.trimmed() + lang, base + desk.trimmed() + lang, base + lang, base});
    if (file.isEmpty())
        return false;
    report_output out;
    out.form = &form;
    out.request.session = &form.session();
    out.request.cursor = QStringLiteral("w_journal");
    out.request.folder = framework::program_folder();
    // The name must be read before the next line moves host away; host must not be null.
    out.callid = host->name();
    out.request.expose(QStringLiteral("p_this"), std::move(host));
    out.layouts = {file};
    // An empty printer also means the dialog. The result of run is not passed on: true tells that
    // a layout was found, even when the run ended in a message.
    out.run(printer.trimmed() == u"N" ? QStringLiteral("N") : QStringLiteral("Y"));
    return true;
}

}  // namespace forms
