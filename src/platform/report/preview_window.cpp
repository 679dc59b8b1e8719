/*
 * Shows a job's pages on screen, pulling each from the job once and keeping it in pages_.
 * Navigation ends in show_page, which has ensure render as far as needed, clamps the number and
 * lets refresh hand the page to page_view. Printing replays the kept pages and draws the rest from
 * the same job. run wraps the window in a local event loop that closeEvent ends.
 */
#include "platform/report/preview_window.h"

#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/report/page_painter.h"
#include "platform/report/printer_output.h"
#include "platform/report/report_job.h"
#include "platform/report/render_error.h"

namespace report {

// The sheet of the current page at the window's zoom.
class page_view : public QWidget {
public:
    using QWidget::QWidget;
    // Points into the window's pages_ and owns nothing; refresh sets it again after pages_ has
    // grown, since growth can move the pages.
    const page* shown = nullptr;
    double zoom = 1.0;

    void update_size()
    {
        if (!shown) {
            resize(0, 0);
            return;
        }
        // Page units are 1/10000 inch: a width of 85000 at 96 dpi and zoom 1.5 gives 1224 pixels.
        const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
        resize(int(shown->setup.width / 10000.0 * dpi * zoom), int(shown->setup.height / 10000.0 * dpi * zoom));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (!shown)
            return;
        // Scales by the widget's real size, already rounded to whole pixels, so the page fills it
        // in both directions.
        painter.scale(width() / double(shown->setup.width), height() / double(shown->setup.height));
        painter_.paint_units(painter, *shown);
    }

private:
    page_painter painter_;
};

preview_window::preview_window(std::unique_ptr<report_job> job, const QString& title, QWidget* parent)
    : preview_window(*job, title, parent)
{
    // The delegated constructor has already rendered page 1 through the reference. Moving the
    // unique_ptr leaves the job at the same address, so job_ stays valid.
    owned_ = std::move(job);
}

preview_window::preview_window(report_job& job, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window), job_(&job)
{
    setObjectName(QStringLiteral("output"));
    setWindowTitle(title);
    auto* bar = new QHBoxLayout;
    auto button = [this, bar](const QString& name, const QString& text, auto slot) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("cmdFirst"), QStringLiteral("|<"), [this] { first_page(); });
    button(QStringLiteral("cmdPrevious"), QStringLiteral("<"), [this] { previous_page(); });
    page_label_ = new QLabel(this);
    page_label_->setObjectName(QStringLiteral("page"));
    bar->addWidget(page_label_);
    button(QStringLiteral("cmdNext"), QStringLiteral(">"), [this] { next_page(); });
    button(QStringLiteral("cmdLast"), QStringLiteral(">|"), [this] { last_page(); });
    zoom_box_ = new QComboBox(this);
    zoom_box_->setObjectName(QStringLiteral("zoom"));
    for (int z : {50, 75, 100, 125, 150, 200, 300})
        zoom_box_->addItem(QStringLiteral("%1 %").arg(z), z / 100.0);
    zoom_box_->setCurrentIndex(2);
    zoom_box_->setEditable(false);
    connect(zoom_box_, &QComboBox::activated, this, [this](int i) { set_zoom(zoom_box_->itemData(i).toDouble()); });
    bar->addWidget(zoom_box_);
    button(QStringLiteral("cmdPrint"), tr("Print"), [this] { print(); });
    bar->addStretch();

    view_ = new page_view;
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(scroll_, 1);
    show_page(1);
}

preview_window::~preview_window() = default;

bool preview_window::ensure(int n)
{
    // Once the job has run out, complete_ stays set and the job is not asked again. With 3 pages
    // kept, ensure(5) renders at most two more.
    while (int(pages_.size()) < n && !complete_) {
        page p;
        if (job_->next_page(p))
            pages_.push_back(std::move(p));
        else
            complete_ = true;
    }
    return int(pages_.size()) >= n;
}

void preview_window::show_page(int n)
{
    n = std::max(1, n);
    // Past the end the last page is shown; an empty run gives 0, which refresh takes as no page.
    if (!ensure(n))
        n = int(pages_.size());
    current_ = n;
    refresh();
}

void preview_window::last_page()
{
    // A count no run reaches makes ensure go on until the job is exhausted.
    ensure(std::numeric_limits<int>::max());
    show_page(int(pages_.size()));
}

void preview_window::set_zoom(double factor)
{
    zoom_ = std::clamp(factor, 0.1, 8.0);
    const int i = zoom_box_->findData(zoom_);
    if (i >= 0)
        zoom_box_->setCurrentIndex(i);
    else
        zoom_box_->setEditText(QStringLiteral("%1 %").arg(qRound(zoom_ * 100)));
    refresh();
}

void preview_window::refresh()
{
    view_->shown = current_ > 0 ? &pages_[size_t(current_ - 1)] : nullptr;
    view_->zoom = zoom_;
    view_->update_size();
    // The total is known only once the job has run out; until then the label gives just the
    // current number.
    page_label_->setText(complete_ ? tr("Page %1 of %2").arg(current_).arg(pages_.size()) : tr("Page %1").arg(current_));
}

QStringList preview_window::shown_texts() const
{
    QStringList out;
    if (current_ <= 0 || size_t(current_) > pages_.size())
        return out;
    for (const page_item& it : pages_[size_t(current_ - 1)].items)
        if (it.type == element_type::text)
            out << it.text;
    return out;
}

void preview_window::print()
{
    size_t i = 0;
    printer_output::print([this, &i](page& p) {
        // Kept pages go first, then ensure fetches one more per call, so pages made while printing
        // join pages_ for the preview too.
        if (i >= pages_.size() && !ensure(int(i) + 1))
            return false;
        p = pages_[i++];
        return true;
    }, printer_output::mode::dialog, windowTitle());
    // Printing may have grown pages_, so the view's pointer and the label need renewing.
    refresh();
}

void preview_window::run()
{
    // The window must survive its own closing, because run still uses its members after the loop.
    setAttribute(Qt::WA_DeleteOnClose, false);
    showMaximized();
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
    job_->finish();
}

void preview_window::closeEvent(QCloseEvent* e)
{
    // Null unless run is waiting, so a window shown without run just closes.
    if (loop_)
        loop_->quit();
    QWidget::closeEvent(e);
}

void preview_window::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_PageDown: next_page(); break;
    case Qt::Key_PageUp: previous_page(); break;
    case Qt::Key_Home: first_page(); break;
    case Qt::Key_End: last_page(); break;
    case Qt::Key_Escape: close(); break;
    default: QWidget::keyPressEvent(e);
    }
}

}  // namespace report
