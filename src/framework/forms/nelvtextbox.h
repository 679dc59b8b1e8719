// nelvtextbox: the one-line input box of every text, number, date and date-time field, named
// "i_" + field. Beyond a plain line edit it guards the field's width (typing past it is
// refused with the bell), gives date boxes their hot keys (now, today, tomorrow, yesterday
// by the hotel day) and the button strip with the calendar, right-aligns codes and numbers
// (`alignright`), shows the error colour of a field that failed validation, and selects its
// whole value on the first click into a number.
//
// The kind of value follows the bound field (control_source); an unbound box holds text
// unless the form sets `value_kind` before the first refresh. The box takes its shape (width
// limit, calendar strip) at its first refresh, when its form and field are known.
#pragma once

class QContextMenuEvent;

#include <QLineEdit>
#include <QPointer>

#include "framework/forms/form_control.h"
#include "framework/forms/input_props.h"

class nelv_calendar_container;

class nelvtextbox : public QLineEdit, public forms::form_control, public forms::input_props {
    Q_OBJECT
public:
    explicit nelvtextbox(const QString& name, QWidget* parent = nullptr, const QString& source = {});
    ~nelvtextbox() override;

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::text_box; }
    xbase::value value() const override;
    void set_value(const xbase::value& v) override;
    quint64 look() const override;

    xbase::kind value_kind = xbase::kind::text;
    bool date_only = false;  // a date-time field shown and typed as its date (stored at midnight)
    int field_width = 0;   // characters of a text field; 0 = no limit
    // Characters that may be typed when fewer than the field holds (a key whose list keeps
    // shorter codes); 0 = the field's width.
    int typed_width = 0;
    int decimals = 0;      // of a number field
    bool calendar_enabled = true;
    nelv_calendar_container* calendar_button = nullptr;
    QPointer<QWidget> calendar;   // the date picker serving this box, while it is open
    bool select = false;          // entered; the first click selects
    bool blank_zero = false;      // a number 0 shows as an empty box (and an empty box is 0)

    bool is_date_box() const;
    // Takes the bound field's kind and width, sets the length limit and the calendar strip.
    void setup();
    void calendar_enable();
    void calendar_button_pressed();
    void calendar_kill();
    void alignr();
    // The date a hot-key letter stands for in the user's language, for this box's kind; null
    // when the letter is none (or the box holds no date).
    xbase::value hot_key_value(QChar letter) const;
    // The text of the prompt beside the box (the control named like the field), trimmed, one
    // trailing ":" removed; empty when there is none.
    QString prompt_text() const;

    bool valid() override;
    // A number box refuses a text that is no number (rather than storing 0), a date box a
    // text that is no date of the calendar (rather than storing the empty date).
    QString refusal() const override;
    xbase::value rule_value() const override;

    // The text without control characters (C0, DEL, C1, NUL among them): a one-line box
    // takes none, whether typed, pasted, dropped or set.
    static QString without_controls(const QString& t);

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
    void on_refresh() override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool set_up_ = false;
    // The date or date-time last set and the text that shows it: while the text stands, the
    // box holds that value itself, so a date whose year the shown text gives in two digits
    // (0001-01-01 as "01/01/01") comes back unchanged.
    xbase::value shown_value_;
    QString shown_text_;
    bool refuses_typing(const QKeyEvent* e) const;
    void place_strip();
};
