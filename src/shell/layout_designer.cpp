/*
 * Opens the layout designer on an existing or a new layout and, as a separate job, clears one
 * display flag in the report files of a fixed set of folders. modify() and create() share one
 * path: resolve the folder, switch the toolbar off, build an m_designer and hand it to the
 * run_designer hook. The file choice, the toolbar and the run go through static hooks, so a caller
 * can replace each of them. An unresolved folder or a cancelled choice ends the call silently
 * before a designer is built.
 */
#include "shell/layout_designer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "framework/error_handler.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "platform/os/install_path.h"
#include "platform/report/layout.h"
#include "shell/m_designer.h"

namespace shell {

// The filter follows the kind of layout, since labels have an extension of their own. A cancelled
// dialog returns an empty string, which modify() takes as no choice.
std::function<QString(const QString&, bool)> layout_designer::choose_file = [](const QString& folder, bool label) {
    const QString ext = QString::fromLatin1(label ? report::layout::label_extension : report::layout::report_extension);
    return QFileDialog::getOpenFileName(nullptr, QString(), folder, QStringLiteral("*.") + ext);
};
std::function<void(bool)> layout_designer::toolbar;
std::function<bool(m_designer&)> layout_designer::run_designer = [](m_designer& d) { return d.run(); };

namespace {

// Only lists and labels have a separate row for a new layout; reports and letters give the same
// row for both values of `create`. The last return serves a value outside the enum.
const char* row_of(layout_designer::what w, bool create)
{
    switch (w) {
    case layout_designer::what::report: return "report01";
    case layout_designer::what::letter: return "report02";
    case layout_designer::what::list: return create ? "report031" : "report03";
    case layout_designer::what::label: return create ? "report041" : "report04";
    }
    return "report01";
}

// The toolbar is off while a designer runs, whatever way the run ends.
struct toolbar_off {
    toolbar_off()
    {
        // No toolbar hook is set by default, and calling an empty std::function would throw.
        if (layout_designer::toolbar)
            layout_designer::toolbar(false);
    }
    ~toolbar_off()
    {
        if (layout_designer::toolbar)
            layout_designer::toolbar(true);
    }
};

}  // namespace

QString layout_designer::title(nelv& n, what w, bool create)
{
    const QString row = QString::fromLatin1(row_of(w, create));
    // A row that is found but holds an empty text counts as missing, so a report is then titled
    // "*** report01".
    if (n.readlabel(QStringLiteral("FC"), row) && !n.label().isEmpty())
        return n.label();
    return QStringLiteral("*** ") + row;
}

QString layout_designer::folder(nelv& n, what w)
{
    // Without a program folder in the globals, the current folder of the process is the base.
    const QString base = framework::g().run.g_appdirectory.isEmpty() ? QDir::currentPath() : framework::g().run.g_appdirectory;
    QString relative;
    switch (w) {
    case what::report: relative = QStringLiteral("REPORTS"); break;
    case what::letter: relative = QStringLiteral("LETTERS"); break;
    case what::list:
    case what::label:
        relative = framework::general_settings::text(n.session(), QStringLiteral("labels")).trimmed();
        break;
    }
    // a setting that names no folder below the program folder gives none
    if (relative.isEmpty() || !os::install_path::is_relative_inside(relative))
        return {};
    return os::install_path::resolve(base, relative);
}

void layout_designer::modify(nelv& n, what w)
{
    const QString dir = folder(n, w);
    if (dir.isEmpty())
        return;
    toolbar_off off;
    const QString chosen = choose_file ? choose_file(dir, w == what::label) : QString();
    if (chosen.isEmpty())
        return;
    // only a layout of this folder, whatever the dialog allowed
    const QString path = QDir(dir).filePath(QFileInfo(chosen).fileName());
    // Only the name of the choice was kept, so a file picked elsewhere counts only if this folder
    // holds one of the same name.
    if (!QFileInfo::exists(path))
        return;
    try {
        // The constructor loads the file, so the try block has to cover the building of the
        // designer as well as its run.
        m_designer d(title(n, w, false), path, false, report::layout::kind_of(path));
        // the designer changes how a layout looks, never what it reads
        d.keep_data_environment = true;
        run_designer(d);
    } catch (const report::layout_error& e) {
        framework::error_handler::raise(framework::error_from(e, QStringLiteral("modify_report")));
    }
}

void layout_designer::create(nelv& n, what w)
{
    const QString dir = folder(n, w);
    if (dir.isEmpty())
        return;
    toolbar_off off;
    // For a new layout the second argument is the folder, not a file; the designer asks for the
    // name when it saves.
    m_designer d(title(n, w, true), dir, true, w == what::label ? report::layout_kind::label : report::layout_kind::report);
    run_designer(d);
}

QStringList layout_designer::reportc5(const QString& program_folder)
{
    QStringList lines;
    for (const char* name : {"reports\\", "letters\\", "reports\\journal\\", "reports\\pos\\"}) {
        const QString relative = QString::fromLatin1(name);
        const QString folder = os::install_path::resolve(program_folder, relative);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        const QString pattern = QStringLiteral("*.") + QString::fromLatin1(report::layout::report_extension);
        for (const QFileInfo& f : QDir(folder).entryInfoList({pattern}, QDir::Files, QDir::Name)) {
            const QString line = relative + f.fileName();
            lines << line;
            // Logged before the load, so a file that turns out to be no layout still has its line.
            framework::run_log::write(QStringLiteral("reportc5"), line);
            try {
                report::layout l = report::layout::load(f.filePath());
                // A layout whose flag is already off is not written again.
                if (l.curpos) {
                    l.curpos = false;
                    l.save(f.filePath());
                }
            } catch (const report::layout_error&) {
                // not a layout: nothing to switch off
            }
        }
    }
    return lines;
}

}  // namespace shell
