// m_calc: the pop-up calculator of an amount field. It starts with the field's amount,
// adds, subtracts, multiplies and divides strictly from left to right as the steps are
// entered (each step rounded to the cent), keeps a tape of the completed steps, and on a
// final Enter writes the result into the field through the field's own steps, so that the
// field validates it as a typed value. Esc clears; Backspace drops the number being typed;
// a division by zero clears. It closes without writing back when another window becomes
// active.
//
// keypress() takes the key codes of the keyboard and of the keypad alike: 48-57 digits,
// 44 or 46 the installation's decimal point, 43 + 45 - 42 * 47 /, 13 Enter, 127 Backspace,
// 27 Esc.
#pragma once

#include <optional>

#include <QPointer>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/xbase/decimal.h"

class QLineEdit;
class QPlainTextEdit;
class nelv_calc_controls;

class m_calc : public nelvform {
    Q_OBJECT
public:
    // Opens a calculator with `amount` (the field's number as text) for `field`.
    static m_calc* open_for(const QString& amount, forms::form_control* field);

    m_calc(const QString& amount, forms::form_control* field, QWidget* parent = nullptr);

    QString operand1;                 // the running value, two decimals
    std::optional<QString> operand2;  // the number being typed; none while nothing is typed
    int operation = 1;                // 1 add, 2 divide, 3 multiply, 4 subtract
    QString displaybuffer;            // the tape
    bool decimalpoint = false;
    QPointer<QWidget> calling_textbox;

    QLineEdit* calc_sum = nullptr;
    QPlainTextEdit* calc_display = nullptr;
    nelv_calc_controls* calc_control = nullptr;

    void keypress(int code);
    void choose_operation(int op);    // an operation key: completes a pending step first
    void handle_enterpressed();       // completes the pending step
    void handle_backspace();          // drops the number being typed
    void reset();                     // Esc
    void setcolors();
    void write_back();                // the result into the field; closes

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void show_state();
    QString text_of(const xbase::decimal& d) const;
    xbase::decimal number_of(const QString& t) const;
    QChar sign() const;
    bool operation_chosen_ = false;
};
