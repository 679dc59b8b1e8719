// report_output: one run of layouts in the output mode of a print button, for every form
// that prints: "N" the default printer, "Y" the printer dialog first, "V" the preview, "E"
// the export dialog, "A" the export at once with the dialog's defaults. The export runs over
// the session's selected cursor, so the request's cursor is selected for it and the former
// selection given back. A broken layout or an expression that fails is told in a message
// box over the form; it never ends the program.
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "framework/forms/forms_fwd.h"
#include "platform/report/render_request.h"

namespace forms {

struct report_output {
    nelvform* form = nullptr;         // messages, caption and the preview's owner
    report::render_request request;   // session, driving cursor, variables, objects
    QStringList layouts;              // files, rendered in order into one run
    QString caption;                  // of the preview and the print job; the form's when empty
    QString callid;                   // the export dialog's caller id
    QString file_name;                // the export's proposed file name

    // False when the mode is none of the five or the run was refused with a message.
    bool run(const QString& mode) const;

    // A desk's receipt of the lines booked into the work cursor w_journal: the first layout of
    // `base` (reports\s_acc) for the workstation's desk and the user's language, for `desk`
    // and the language, for the language, then `base` alone; printed on the default printer
    // when `printer` is "N", else through the printer dialog, with `host` as p_this and its
    // name as the export's caller id. False, printing nothing, when no layout is found.
    static bool desk_receipt(nelvform& form, const QString& base, const QString& desk,
                             std::shared_ptr<const report::exposed_object> host, const QString& printer);
};

}  // namespace forms
