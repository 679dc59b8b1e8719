/*
 * Turns a page's rows into printed, previewed or exported output by picking a layout file and
 * building a render request around the page's cursor. The constructor sets up two exposed objects
 * whose getters read the window and the page when a layout asks. Both output paths look for the
 * layout first and build the request only once one is found, because building it moves the cursor
 * to its first row.
 */
#include "desk_api/page_report.h"

#include <QRegularExpression>
#include <QWidget>

#include "desk_api/page_host.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/converter.h"
#include "platform/report/export_file_name.h"
#include "platform/report/exposed_object.h"
#include "platform/report/layout_finder.h"
#include "platform/report/report_job.h"

namespace desk_api {

page_report::page_report(page_host& host, const QWidget& page, QString base, QString callid, QString cursor)
    : host_(host), page_(page), base_(std::move(base)), callid_(std::move(callid)), cursor_(std::move(cursor)),
      host_object_(std::make_shared<report::exposed_object>(host.form_name())),
      self_(std::make_shared<report::exposed_object>(page.objectName()))
{
    // The layouts read values of the window and the page, never the window itself.
    const auto value = [](auto f) { return [f] { return xbase::value(f()); }; };
    // A plain pointer is captured, and each value is read at the moment it is asked for, so the
    // window must still exist then.
    page_host* h = &host_;
    host_object_->property(QStringLiteral("caption"), value([h] { return h->caption(); }));
    host_object_->property(QStringLiteral("name"), value([h] { return h->form_name(); }));
    host_object_->property(QStringLiteral("corg"), value([h] { return h->corg; }));
    host_object_->property(QStringLiteral("cfirm"), value([h] { return h->cfirm; }));
    host_object_->property(QStringLiteral("dfrom"), value([h] { return h->first_day(); }));
    host_object_->property(QStringLiteral("dto"), value([h] { return h->last_day(); }));
    host_object_->property(QStringLiteral("nights"), value([h] { return xbase::decimal(h->nights()); }));
    host_object_->property(QStringLiteral("guest_r"), value([h] { return h->guest_r(); }));
    host_object_->property(QStringLiteral("variant"), value([h] { return h->report_variant(); }));
    // the values outlive this object in an export's request: they hold the window and the page
    const QWidget* page_widget = &page_;
    self_->property(QStringLiteral("caption"), value([h, page_widget] { return caption_of(*h, *page_widget); }));
}

QString page_report::layout_file() const
{
    const QString base = QStringLiteral("reports\\") + base_;
    const QString lang = framework::g().inst.g_language.trimmed();
    // A variant names a file of the reports folder: letters, digits, "_" and "-", at most 20;
    // anything else is no variant.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{0,20}$"));
    QString var = host_.report_variant();
    if (!plain.match(var).hasMatch())
        var.clear();
    // With base r_x, language en and variant 2 the names tried are r_xen2, r_x2, r_xen and r_x. An
    // empty variant only repeats the last two names, which cannot change the result.
    return report::layout_finder(framework::program_folder()).first_report({base + lang + var, base + var, base + lang, base});
}

QString page_report::caption_of(const page_host& host, const QWidget& page)
{
    const nelvpageframe* f = host.frame();
    // The tab belongs to the page's parent widget, so that is what is looked up; no frame, an
    // unknown parent or a blank tab text all fall back to the window's caption.
    const int at = f ? f->indexOf(const_cast<QWidget*>(page.parentWidget())) : -1;
    const QString t = at >= 0 ? f->tabText(at).trimmed() : QString();
    return t.isEmpty() ? host.caption() : t;
}

QString page_report::caption() const { return caption_of(host_, page_); }

QString page_report::export_name() const
{
    return report::export_file_name::make(report::export_file_name::stem_of_caption(caption()), os::clock::now());
}

report::render_request page_report::request() const
{
    report::render_request r;
    // Moves the page's own cursor and does not put it back; an alias the session does not know is
    // passed over here.
    if (db::cursor* c = host_.session().find(cursor_))
        c->go_top();
    r.session = &host_.session();
    r.cursor = cursor_;
    r.folder = framework::program_folder();
    // A function, not a time: the clock is read when the output asks for it.
    r.clock = [] { return os::clock::now(); };
    r.expose(QStringLiteral("w_this"), host_object_);
    r.expose(QStringLiteral("p_this"), host_object_);
    r.expose(QStringLiteral("p_self"), self_);
    return r;
}

void page_report::run(const QString& mode) const
{
    const QString file = layout_file();
    if (file.isEmpty())
        return;  // no layout, no print and no message
    forms::report_output out;
    out.form = &host_;
    out.request = request();
    out.layouts = {file};
    out.caption = caption();
    out.callid = callid_;
    out.file_name = export_name();
    out.run(mode);
}

bool page_report::print_to(const QString& pdf_file) const
{
    const QString file = layout_file();
    if (file.isEmpty())
        return false;
    report::report_job job(request(), {file});
    report::conversion c;
    c.target = QStringLiteral("PDF");
    c.file = pdf_file;
    // True means the converter accepted the job; a missing layout is caught earlier and leaves the
    // cursor where it was.
    return report::converter::convert(job, c).accepted;
}

}  // namespace desk_api
