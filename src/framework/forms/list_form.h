// list_form: a form over one edited table shown as a list and a record: the page frame with
// the list page first (Page1, its grid NelvGrid1 over the table) and the pages the form
// declares after it, the record button bar (Nelvbtns1) below them, and the builder bound to
// the table. The configuration editors and the package editors are list forms; so is a form
// that keeps the frame but opens, checks and saves its tables its own way.
#pragma once

#include <vector>

#include <QString>

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

namespace forms {

class list_form : public nelvform {
    Q_OBJECT

public:
    nelvpageframe* pages = nullptr;
    nelvgrid* grid = nullptr;  // NelvGrid1 on the list page
    nelvbtns* bar = nullptr;   // Nelvbtns1

    const QString& edited_alias() const { return alias_; }

    // The builder of the list columns, pages and inputs, bound to the edited table.
    forms::form_builder build;

protected:
    // `alias` is the edited table's; `key_tag` gives the key the inputs take.
    list_form(const QString& name, const QString& alias, QWidget* parent, const QString& key_tag = QStringLiteral("lkey"));

    // The list page (Page1) with its grid over the edited table, `below` under the grid. The
    // frame's parts are made in the order the form calls for them, which is the order the
    // focus takes them.
    void make_list_page(std::vector<page_item> below = {});
    // The record button bar of the edited table.
    void make_bar();
    // The pages, `above_bar` below them (a row of the form's own buttons), the bar last.
    void place_pages(std::vector<page_item> above_bar = {});

private:
    QString alias_;
};

}  // namespace forms
