/*
 * Prints the attraction calendar and the supplier order letter from report layouts. print_calendar
 * finds the template, has calendar_layout put the calendar's elements into it, saves the result in
 * a temporary folder and gives that file to run_layout; print_order_letter gives run_layout the
 * letter's own file. The temporary folder lasts only as long as print_calendar runs, so the output
 * has to be finished with the file when run_layout returns.
 */
#include "desk_api/widgets/calendar_report.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include "desk_api/widgets/a_attrcal.h"
#include "engines/attractions/attract_print.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/export_file_name.h"
#include "platform/report/layout_finder.h"

using namespace engines::attractions;

namespace attractions {

namespace {

QColor colour_of_int(int c) { return QColor(c % 256, (c % 65536) / 256, c / 65536); }

report::element element_of(const print_element& p)
{
    report::element e;
    e.x = p.x, e.y = p.y, e.width = p.width, e.height = p.height;
    e.pen.color = colour_of_int(p.pen_color);
    // The width comes in pixels and is turned into layout units; a fraction of a unit is cut off.
    e.pen.width = int(p.pen_width * units_per_pixel);
    e.pen.style = p.pen ? report::pen_style::solid : report::pen_style::none;
    // A negative fill colour means no fill, so it must not reach the colour conversion.
    if (p.fill_color >= 0)
        e.fill = colour_of_int(p.fill_color);
    switch (p.kind) {
    case print_element::line: e.type = report::element_type::line; break;
    case print_element::rectangle:
        e.type = report::element_type::rectangle;
        e.rounding = p.rounding;
        break;
    case print_element::text: {
        e.type = report::element_type::text;
        // the displayed text as a constant of the evaluator: a quote inside is doubled
        QString t = p.caption;
        // The caption Room "A" becomes the expression "Room ""A""", which evaluates to the caption
        // again.
        e.expression = u'"' + t.replace(u'"', QStringLiteral("\"\"")) + u'"';
        e.color = colour_of_int(p.pen_color);
        if (p.fill_color >= 0)
            e.background = colour_of_int(p.fill_color);
        e.align = p.align == 1 ? report::alignment::right : p.align == 2 ? report::alignment::center : report::alignment::left;
        e.font.size = p.font_size;
        e.font.bold = p.bold;
        // For a text the fill colour has gone into the background, so the fill set before the
        // switch is taken back.
        e.fill.reset();
        break;
    }
    case print_element::picture: {
        e.type = report::element_type::picture;
        QString f = p.caption;
        // The file name is an expression as well, so it is quoted the same way as a text.
        e.file_expression = u'"' + f.replace(u'"', QStringLiteral("\"\"")) + u'"';
        e.scale = report::picture_scale::stretch;
        break;
    }
    }
    return e;
}

}  // namespace

std::optional<report::layout> calendar_layout(const a_attrcal& cal, const QString& template_file)
{
    report::layout l = report::layout::load(template_file);
    const report::element* mark = l.find(QStringLiteral("_4AJ0MYRRO"));
    if (!mark)
        return l;  // the template prints as it stands
    // A copy, because `mark` points into the layout and does not outlast the removal. The band is
    // looked up before the removal too, while the placeholder's id can still be found.
    const report::element placeholder = *mark;
    report::band* band = l.band_of(placeholder.id);
    l.remove(placeholder.id);
    const std::vector<print_element> elements = cal.print_elements(placeholder.x, placeholder.y, placeholder.width, placeholder.height);
    // Room for the new elements and for the placeholder that goes back in last: a band left with 5
    // elements that gets 200 more reserves 206.
    band->elements.reserve(band->elements.size() + elements.size() + 1);
    for (const print_element& p : elements)
        l.add(*band, element_of(p));
    l.add(*band, placeholder);
    return l;
}

QString program_layout(const QString& folder, const QString& name)
{
    return report::layout_finder(framework::program_folder()).find(folder, name, framework::g().inst.g_language);
}

// Both settings are compared with "N" alone, so an empty or unknown value counts as yes: with both
// empty the mode is "A".
QString output_mode()
{
    const auto& g = framework::g().inst;
    if (g.g_export == u"N")
        return g.g_printer == u"N" ? QStringLiteral("N") : QStringLiteral("Y");
    return g.g_printer == u"N" ? QStringLiteral("E") : QStringLiteral("A");
}

// The request holds a pointer to the form's session, so the form must live until the run is over.
bool run_layout(nelvform& form, const QString& file, const QString& mode, const QString& caption, const QString& callid,
                const QString& file_name)
{
    forms::report_output out;
    out.form = &form;
    out.request.session = &form.session();
    out.request.folder = framework::program_folder();
    out.request.clock = [] { return os::clock::now(); };
    out.layouts = {file};
    out.caption = caption;
    out.callid = callid;
    out.file_name = file_name;
    return out.run(mode);
}

bool print_order_letter(nelvform& form, const QString& mode)
{
    const QString file = program_layout(QStringLiteral("letters"), QStringLiteral("v04"));
    if (file.isEmpty()) {
        nelv& n = form.nelv1;
        // The box takes its title and text from the label row; if the row is missing, "***" stands
        // for both, and the file name v04 still follows.
        const bool row = n.readlabel(QStringLiteral("FC"), QStringLiteral("msgbox46"));
        forms::messages::tell(row ? n.label() : QStringLiteral("***"),
                              (row ? n.c_label().get(QStringLiteral("errorm")).text().trimmed() : QStringLiteral("***")) + u' ' +
                                  report::layout_finder::with_extension(QStringLiteral("v04")),
                              forms::notice_icon::warning, &form);
        return false;
    }
    return run_layout(form, file, mode, form.windowTitle(), form.objectName(),
                      report::export_file_name::make(QStringLiteral("order"), os::clock::now()));
}

bool print_calendar(nelvform& form, a_attrcal& cal, const QString& mode, const QString& caption)
{
    const QString file = program_layout(QStringLiteral("reports"), QStringLiteral("r_calendar20"));
    if (file.isEmpty())
        return false;
    // An optional hook of the calendar, called before its elements are collected for the layout.
    if (cal.valid)
        cal.valid();
    // The copy lives in a folder of its own, removed when this returns, whatever happened.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tmprep-XXXXXX"));
    if (!folder.isValid())
        return false;
    const std::optional<report::layout> l = calendar_layout(cal, file);
    if (!l)
        return false;
    const QString copy = folder.filePath(QStringLiteral("tmprep.") + QString::fromLatin1(report::layout::report_extension));
    l->save(copy);
    return run_layout(form, copy, mode, caption, form.objectName(),
                      report::export_file_name::make(report::export_file_name::stem_of_caption(caption), os::clock::now()));
}

}  // namespace attractions
