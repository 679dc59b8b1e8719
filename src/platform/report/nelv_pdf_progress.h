// Progress of an export: the caption, a blank, the page number and " (Report # k/n)", shown
// where the owner wants it (a dialog's caption, the status bar).
#pragma once

#include <functional>

#include <QString>

namespace report {

class nelv_pdf_progress {
public:
    using show_fn = std::function<void(const QString&)>;
    explicit nelv_pdf_progress(QString caption = {}, show_fn show = {})
        : caption_(std::move(caption)), show_(std::move(show)) {}

    // For report_job::set_progress.
    void update(int page, int layout, int layouts);
    const QString& text() const { return text_; }

private:
    QString caption_;
    show_fn show_;
    QString text_;
};

}  // namespace report
