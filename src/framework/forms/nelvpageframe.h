// nelvpageframe: the page frame Nelvpageframe1 of a maintenance form: page 1 the list,
// pages 2 and up the record's inputs. Page captions and tooltips come from the form's "FC"
// rows "Page1", "Page2" ...; with applyprops "Y" the row's security rule disables a page for
// the user's level; a header that names a class ("a_calendar02") is kept as the page's
// comment only. The form's own "FC" row may set the number of pages (its width).
//
// Activating a page refreshes the form: the list page brings the grid back to its record,
// a detail page lets the record button bar open or close its inputs for the current mode.
//
// A form with many pages registers a maker per page instead of building all at the start: the
// page's content is made synchronously the first time the page is activated (by the user's
// click, set_active_page or make_page), so a hidden instance driven by code makes only the
// pages it enters and every caller finds the page's controls there when the call returns.
#pragma once

#include <QStringList>
#include <QTabWidget>

#include <functional>
#include <map>

#include "framework/forms/form_control.h"

class QStackedWidget;

class nelvpageframe : public QTabWidget, public forms::form_control {
    Q_OBJECT
public:
    explicit nelvpageframe(QWidget* parent = nullptr, const QString& name = QStringLiteral("Nelvpageframe1"));

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::other; }
    xbase::value value() const override { return xbase::value(currentIndex() + 1); }
    void set_value(const xbase::value&) override {}

    int pagenelv = 0;               // the page count the text table asks for, 0 = the form's own
    QStringList comments;           // each page's Comment (the header of its row)

    // Adds a page; its caption comes from the text table at the start.
    QWidget* add_page(QWidget* page = nullptr);
    // Drops the pages after the first `n`; a page added again later is made again when it
    // is entered.
    void keep_pages(int n);
    void read_texts();
    // The maker of page `page` (1-based); it fills the page widget it is given. A page that
    // was already made is not made again.
    using page_maker = std::function<void(QWidget* page)>;
    void set_page_maker(int page, page_maker maker);
    // Makes page `page` now when it has a maker and is not made yet; true when it is made (or
    // has no maker, so that there is nothing to make).
    bool make_page(int page);
    bool page_made(int page) const;
    // Makes page `page` (1-based) the current one as a click on its tab does: its content made
    // by the tab change, no activation of the frame's own. Every change of the current page
    // the code makes goes through here (a click on a shown form's tab is the tab bar's own).
    void change_page(int page);
    // Activates page `page` (1-based) and returns with its content made and its activation run,
    // shown or not. Out of range: false, nothing changes.
    bool set_active_page(int page);
    int active_page() const { return currentIndex() + 1; }
    // Makes page `page` the current one, its content made, and leaves a hidden form's
    // activation to the caller, whose next step refreshes the form's controls and their
    // states anyway (a hidden form's save). A shown form's page is activated as ever.
    bool turn_to_page(int page);
    // Turns to page `page` with the activation of that page alone on a form worked on hidden
    // (forms::set_worked_hidden): its
    // inputs opened for the bar's mode and showing their fields. For a caller whose next step
    // activates another page (which refreshes the whole form) before anything reads the
    // rest. A shown form's page is activated as ever.
    bool activate_page_alone(int page);
    // The activation of page `page` alone, where it stands: its inputs opened for the bar's
    // mode and showing their fields (a page whose activation waited for its show).
    void page_activated_alone(int page);

    // The work of a page's activation: the list page refreshed and kept on its record, or the
    // inputs of a detail page opened for the bar's mode. `full` false: only the inputs.
    void page_activated(bool full = true);

protected:
    void on_refresh() override;

private:
    QStackedWidget* stack_ = nullptr;  // the tab widget's own stack of the pages
    bool started_ = false;
    bool making_ = false;
    bool activating_ = false;
    std::map<int, page_maker> makers_;
    std::map<int, bool> made_;
};
