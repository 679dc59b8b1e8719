// One rendering run: the layouts of a request, in order, into one stream of pages. Layout
// files that do not exist are skipped; the others are loaded before the first page, so a
// broken layout stops the run before anything is written. The stop flag is looked at
// between pages; progress is reported per page and layout.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QStringList>

#include "platform/report/file_result.h"
#include "platform/report/layout.h"
#include "platform/report/page.h"
#include "platform/report/page_range.h"
#include "platform/report/render_request.h"

namespace report {

class paginator;
class render_evaluator;

class report_job {
public:
    // (page number within its layout, layout number from 1, number of layouts)
    using progress_fn = std::function<void(int page, int layout, int layouts)>;

    // Throws layout_error for a layout that exists but cannot be read.
    report_job(render_request request, const QStringList& layout_files);
    // A layout held in memory (an edited copy of a template).
    report_job(render_request request, std::vector<std::shared_ptr<const layout>> layouts);
    ~report_job();
    report_job(const report_job&) = delete;
    report_job& operator=(const report_job&) = delete;

    int layout_count() const { return int(layouts_.size()); }
    bool empty() const { return layouts_.empty(); }
    const layout& layout_at(int i) const { return *layouts_[size_t(i)]; }
    // The run's title for a document's properties: the first layout's title that is not
    // blank, else empty.
    QString title() const;
    void set_progress(progress_fn f) { progress_ = std::move(f); }

    // The next page of the run; false at the end or when the stop flag was raised (stopped()
    // tells). Throws render_error.
    bool next_page(page& out);
    // Every page in `range` (the others are rendered and dropped); `r` learns how many and
    // whether the run was stopped.
    std::vector<page> collect(const page_range& range);
    std::vector<page> collect(const page_range& range, file_result& r);
    bool stopped() const { return stopped_; }
    // Ends the run early: the driving cursor gets its record back.
    void finish();

private:
    render_request request_;
    std::vector<std::shared_ptr<const layout>> layouts_;
    std::unique_ptr<render_evaluator> ev_;
    std::unique_ptr<paginator> current_;
    size_t next_layout_ = 0;
    int pages_ = 0;
    bool stopped_ = false;
    progress_fn progress_;
};

}  // namespace report
