// The preview: a window named "output" that shows the pages of a run one at a time, with
// paging, zoom and printing. Pages are rendered when first shown, so the first page of a
// long list appears at once; "last page" and printing render the rest.
#pragma once

#include <memory>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "platform/report/page.h"

class QComboBox;
class QEventLoop;
class QLabel;
class QScrollArea;
class QToolButton;

namespace report {

class report_job;
class page_view;

class preview_window : public QWidget {
    Q_OBJECT
public:
    preview_window(std::unique_ptr<report_job> job, const QString& title, QWidget* parent = nullptr);
    // The pages of a run the caller keeps (and finishes).
    preview_window(report_job& job, const QString& title, QWidget* parent = nullptr);
    ~preview_window() override;

    // Shows the window maximised and waits until it is closed.
    void run();

    int current_page() const { return current_; }          // from 1; 0 when the run has no page
    int pages_rendered() const { return int(pages_.size()); }
    bool complete() const { return complete_; }
    void show_page(int n);  // clamped to the pages there are
    void next_page() { show_page(current_ + 1); }
    void previous_page() { show_page(current_ - 1); }
    void first_page() { show_page(1); }
    void last_page();
    void set_zoom(double factor);  // 1 = actual size
    double zoom() const { return zoom_; }
    void print();
    // The texts of the page shown, in the order they are drawn: what a reader of the screen
    // reads (a driven program answers with them).
    QStringList shown_texts() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool ensure(int n);  // renders up to page n; false when the run has fewer
    void refresh();

    std::unique_ptr<report_job> owned_;
    report_job* job_ = nullptr;
    std::vector<page> pages_;
    bool complete_ = false;
    int current_ = 0;
    double zoom_ = 1.0;
    page_view* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* page_label_ = nullptr;
    QComboBox* zoom_box_ = nullptr;
    QEventLoop* loop_ = nullptr;
};

}  // namespace report
