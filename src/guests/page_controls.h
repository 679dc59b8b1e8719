// The address page's boxes: the framework's controls with the page's own step on entering
// and on leaving (after the box's value is in the record), and an editable list box for the
// post code, the city, the match code and the salutation, whose list the page fills.
#pragma once

#include <functional>

#include <QComboBox>

#include "framework/forms/form_control.h"
#include "framework/forms/hooked.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"

namespace guests {

using forms::hooked;

using page_textbox = hooked<nelvtextbox>;
using page_picker = hooked<nelvcombobox>;

// An editable list box bound like a text box: its value is the text shown; the list's rows
// carry their columns as item data (post code, city, state), which the page reads.
class list_box : public QComboBox, public forms::form_control {
    Q_OBJECT
public:
    explicit list_box(const QString& name, QWidget* parent = nullptr, const QString& source = {});

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::combo_box; }
    xbase::value value() const override;
    void set_value(const xbase::value& v) override;
    QString display_text() const override { return currentText(); }
    void apply_edit_state(bool enabled, bool read_only) override;

    // The list row chosen (its columns), empty when the text was typed.
    QStringList chosen_row() const;
    // The row's code for a box whose rows are codes (the salutation picker).
    QString chosen_code() const;
    void clear_list();
    void set_red(bool on);
    int width_chars = 0;  // characters the field holds (0 = no limit)

    std::function<void()> entered;
    std::function<void()> on_valid;  // after its Valid, the value stored
    void got_focus() override;
    bool valid() override;

protected:
    void on_refresh() override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    int chosen_ = -1;
};

}  // namespace guests
