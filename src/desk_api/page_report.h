// page_report: the output of a room-plan page (the bed plan, the stay lists, the
// housekeeping board). The layout is the first of reports\ + base + language + variant,
// + base + variant, + base + language, + base (the variant the host's report box shows; a
// variant of other characters than letters, digits, "_" and "-", or longer than 20, is none);
// it runs over the rows of the page's cursor in their order, and sees the host window as
// p_this (and w_this) and the page as p_self, each with the values the page gives. The
// export's default file name comes from the page's caption (its tab, else the window's).
// Without a layout nothing is printed, previewed or exported, and nothing is said.
#pragma once

#include <memory>

#include <QString>

#include "desk_api/desk_api_fwd.h"
#include "platform/report/render_request.h"

class QWidget;

namespace report {
class exposed_object;
}

namespace desk_api {

class page_report {
public:
    // `page` is the widget on the host's page frame; `base` the layout's name ("r_calendar08");
    // `callid` the export dialog's caller id; `cursor` the alias of the rows printed.
    page_report(page_host& host, const QWidget& page, QString base, QString callid, QString cursor);

    // The page's own values for the layout, beside its caption (set by the page). Their
    // getters may outlive this object (an export's request holds them): they capture the
    // page and the window, never this.
    report::exposed_object& self() { return *self_; }

    page_report(const page_report&) = delete;
    page_report& operator=(const page_report&) = delete;

    QString layout_file() const;
    QString caption() const;
    static QString caption_of(const page_host& host, const QWidget& page);
    QString export_name() const;
    report::render_request request() const;
    // The output of mode "N", "Y", "V", "E" or "A".
    void run(const QString& mode) const;
    // Rendered into a PDF file; false without a layout.
    bool print_to(const QString& pdf_file) const;

private:
    page_host& host_;
    const QWidget& page_;
    QString base_, callid_, cursor_;
    std::shared_ptr<report::exposed_object> host_object_, self_;
};

}  // namespace desk_api
