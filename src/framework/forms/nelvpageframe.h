// nelvpageframe: the page frame Nelvpageframe1 of a maintenance form: page 1 the list,
// pages 2 and up the record's inputs. Page captions and tooltips come from the form's "FC"
// rows "Page1", "Page2" ...; with applyprops "Y" the row's security rule disables a page for
// the user's level; a header that names a class ("a_calendar02") is kept as the page's
// comment only. The form's own "FC" row may set the number of pages (its width).
//
// Activating a page refreshes the form: the list page brings the grid back to its record,
// a detail page lets the record button bar open or close its inputs for the current mode.
#pragma once

#include <QStringList>
#include <QTabWidget>

#include "framework/forms/form_control.h"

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
    void read_texts();
    // The work of a page's activation: the list page refreshed and kept on its record, or the
    // inputs of a detail page opened for the bar's mode. `full` false: only the inputs.
    void page_activated(bool full = true);

protected:
    void on_refresh() override;

private:
    bool started_ = false;
};
