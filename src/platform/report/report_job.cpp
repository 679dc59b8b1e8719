/*
 * Renders the layouts one after another through a single evaluator, handing out one page per call
 * of next_page. A paginator exists only while its layout is being rendered; the job moves to the
 * next layout when the current one has no more pages. collect drives the same loop and keeps the
 * pages of a range. The evaluator refers to the job's own request_, which is therefore filled
 * before the evaluator is made.
 */
#include "platform/report/report_job.h"

#include <QFileInfo>

#include "platform/db/session.h"
#include "platform/report/paginator.h"
#include "platform/report/render_evaluator.h"
#include "platform/report/stop_flag.h"

namespace report {

report_job::report_job(render_request request, const QStringList& layout_files) : request_(std::move(request))
{
    for (const QString& f : layout_files)
        if (!f.isEmpty() && QFileInfo(f).isFile())
            layouts_.push_back(std::make_shared<const layout>(layout::load(f)));
    ev_ = std::make_unique<render_evaluator>(request_);
}

report_job::report_job(render_request request, std::vector<std::shared_ptr<const layout>> layouts)
    : request_(std::move(request)), layouts_(std::move(layouts))
{
    ev_ = std::make_unique<render_evaluator>(request_);
}

report_job::~report_job()
{
    current_.reset();  // gives the cursor back before the evaluator goes
}

void report_job::finish()
{
    if (current_)
        current_->finish();
    current_.reset();
    // Moving the index past the last layout makes later next_page calls return false.
    next_layout_ = layouts_.size();
}

bool report_job::next_page(page& out)
{
    if (stopped_)
        return false;
    for (;;) {
        if (!current_) {
            if (next_layout_ >= layouts_.size())
                return false;
            db::cursor* driver = nullptr;
            // The driver is chosen anew for each layout, so a changed selection in the session
            // takes effect there.
            if (request_.session)
                driver = request_.cursor.isEmpty() ? request_.session->selected() : request_.session->find(request_.cursor);
            current_ = std::make_unique<paginator>(layouts_[next_layout_], *ev_, request_.session, driver,
                                                   int(next_layout_));
            ++next_layout_;
        }
        // A flag raised beforehand still lets one page through, as the check needs a page already
        // delivered.
        if (pages_ > 0 && stop_flag::raised()) {
            stopped_ = true;
            finish();
            return false;
        }
        if (current_->next_page(out)) {
            ++pages_;
            if (progress_)
                progress_(out.number, out.layout_index + 1, int(layouts_.size()));
            if (current_->finished())
                current_.reset();
            return true;
        }
        current_.reset();
    }
}



std::vector<page> report_job::collect(const page_range& range)
{
    std::vector<page> pages;
    page p;
    // Counts pages over the whole run, unlike page::number, which starts again in each layout.
    int n = 0;
    while (next_page(p)) {
        ++n;
        if (range.contains(n))
            pages.push_back(std::move(p));
        else if (range.past_end(n)) {
            // The first page past the range has been rendered by now; it is dropped and the rest
            // is spared.
            finish();
            break;
        }
    }
    return pages;
}

std::vector<page> report_job::collect(const page_range& range, file_result& r)
{
    std::vector<page> pages = collect(range);
    r.stopped = stopped();
    r.pages = int(pages.size());
    return pages;
}

QString report_job::title() const
{
    for (const auto& l : layouts_)
        if (!l->title.trimmed().isEmpty())
            return l->title.trimmed();
    return {};
}

}  // namespace report
