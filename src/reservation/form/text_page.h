// text_page: the text page (page 6, "s_reser6" to configuration) of the reservation form. The reservation's free texts:
// the internal memo, a second text, the code switches st_text, st_lett_cr (letters queued
// by the save), st_lett_cu (letters to the customer) and st_agreem, and the reservation's
// e-mail address. Text modules come from the house's text library by its buttons or by
// dragging a module onto a text box of the same house.
//
// A memo locked for the user (its prompt's row disables it) stays read-only in edit mode;
// a double-click on it opens the entry box i_memo2, whose text the save files on top of
// the memo under the user and the time (reser_save's note hook); an entry of another
// reservation, or one left outside edit mode, is emptied and hidden.
#pragma once

#include <memory>

#include <QString>

#include "framework/forms/form_page.h"
#include "framework/forms/forms_fwd.h"

namespace reservation {

class page_header;

class text_page : public forms::form_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_reser6";
    text_page(nelvform& form, QWidget* host);
    ~text_page() override;

    void refresh_page() override;

    // Puts `text` into the edit box `box` as a paste or a drop does: the whole content when
    // the insertion point is at the start, else after the last character; then the box's
    // confirmation. False when the box takes no input (read-only, disabled or hidden).
    bool put_text(const QString& box, const QString& text);
    // A text module dragged from the text library of house `house` (org + firm) dropped on
    // `box`: taken only from the form's own house.
    bool drop_text(const QString& box, const QString& house, const QString& text);
    // The double-click on the memo: the entry box opens while the memo is locked in edit mode.
    void open_entry();
    // The entry box's text for the save, and emptying it once the save took it.
    QString note() const;
    void clear_note();

private:
    void build();
    void text_library(const QString& box);

    std::unique_ptr<page_header> header_;
    nelveditbox* memo_ = nullptr;
    nelveditbox* entry_ = nullptr;
    QWidget* entry_button_ = nullptr;
    QString entry_ident_;   // the reservation the entry was opened on
};

}  // namespace reservation
