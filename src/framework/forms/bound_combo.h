// bound_combo: a combo box of a page's own making, bound like a text box, whose list the
// page fills (post codes and towns, match codes, salutations, a contact's entries). It runs
// the control steps as the user's focus does.
//
// - Its value is the text it shows, typed or picked, cut to the bound field's width; a box
//   made with entry::picked takes no typed text.
// - A list row may carry its columns as item data (a QStringList: a post code, its town,
//   its state): picking it shows its first column, and chosen_row() gives the columns of
//   the row picked last, until the text is typed over or set anew.
// - A pick is the user's confirmation only in a box made with pick::confirms (the page's
//   step runs at once); otherwise the value is confirmed on leaving, as in every input.
//
// The page's own steps are the slots of forms::hooked<bound_combo> (entered, valid, ...),
// which the page builder fills from the input's declaration.
#pragma once

#include <QComboBox>
#include <QPointer>

#include "framework/forms/form_control.h"

class QLineEdit;

namespace forms {

class bound_combo : public QComboBox, public form_control {
    Q_OBJECT
public:
    enum class entry { typed, picked };
    enum class pick { on_leaving, confirms };

    explicit bound_combo(const QString& name, QWidget* parent = nullptr, const QString& source = {}, pick p = pick::on_leaving,
                         entry e = entry::typed);

    QWidget* widget() override { return this; }
    control_kind kind() const override { return control_kind::combo_box; }
    xbase::value value() const override;
    void set_value(const xbase::value& v) override;
    QString display_text() const override { return currentText(); }
    void apply_edit_state(bool enabled, bool read_only) override;

    // The columns of the row picked last, empty when the text was typed or set since.
    QStringList chosen_row() const;
    // Empties the list, keeping the text shown.
    void clear_list();
    // The text in red (a post code or town the post-code table does not know), else blue.
    void set_red(bool on);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void watch_typing();
    void show_picked(const QString& t);

    pick pick_;
    int chosen_ = -1;
    QPointer<QLineEdit> watched_;
    // The text box whose colour was set last, and whether red.
    QPointer<QLineEdit> coloured_;
    bool red_ = false;
};

}  // namespace forms
