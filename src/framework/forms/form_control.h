// The control protocol: how a form finds its controls, binds them to cursor fields,
// refreshes them, opens them for input, marks fields in error and drives their steps.
//
// Every control of the framework is a Qt widget that also derives from forms::form_control.
// The widget carries the control's name as its object name ("i_arrival", "cmdAdd"); a form
// finds a control by that name (find_control) and the record button bar walks all of them
// (walk_controls). A control is an input control when its kind is one of the input kinds
// and its name contains "i_" anywhere (is_input_control): those are opened in edit mode and
// closed in browse; key fields only while the key may still be typed.
//
// Binding: `control_source` names a field as "alias.field" (or "field" of the form's
// selected cursor). refresh() shows the field's value of the current record; confirm()
// writes what the control holds back into the cursor's buffer (never to disk: the bar's
// save does that).
//
// Steps, as a user's keyboard and mouse run them, and as code runs them synchronously:
//   enter(c)          When (false: the control may not be entered), then GotFocus
//   set(c, value)     the value as typed or chosen, then InteractiveChange
//   confirm(c)        the control's own refusal (a number box holding no number), the value
//                     written to the control source (the cursor may refuse it: too wide, of
//                     the wrong kind), Valid, the field's list and range rule; any refusal
//                     shows its message over the form, marks the control and keeps the
//                     focus there; then LostFocus
//   input(c, value)   all three; false when When or a refusal stopped it
// A disabled or invisible control can be entered by code only as by a user: not at all.
//
// A page frame is a QTabWidget; its pages are its widgets in tab order, page 1 first.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

class QObject;
class QTabWidget;
class nelv;
class QWidget;

namespace db {
struct field_def;
}

Q_DECLARE_LOGGING_CATEGORY(lc_forms)

namespace forms {

enum class control_kind {
    text_box,
    edit_box,
    spinner,
    combo_box,
    check_box,
    option_group,
    command_button,
    object,       // a bound embedded-object control
    grid,
    other,        // labels, pictures, containers
};

class form_control {
public:
    virtual ~form_control();

    virtual QWidget* widget() = 0;
    const QWidget* widget() const { return const_cast<form_control*>(this)->widget(); }
    virtual control_kind kind() const = 0;
    QString name() const;

    // --- properties the record button bar reads ------------------------------------
    QString control_source;    // "alias.field", "field", or empty (unbound)
    bool keyfield = false;     // part of the record key
    int keylength = 0;         // width of that part; 999 = a date written as yyyymmdd
    bool focus = false;        // takes the cursor in add mode
    bool disabled = false;     // the text table's display rule disables it for this user
    QString cbolist;           // "Y": a combo box accepts only list values

    // --- value -------------------------------------------------------------------
    // What the control holds, of the bound field's kind (text padded or not: the bar pads
    // key parts itself). Display only: set_value() runs no step.
    virtual xbase::value value() const = 0;
    virtual void set_value(const xbase::value& v) = 0;
    // set_value() as a refresh shows a field: a control that keeps what it shows (keep_shown)
    // leaves its widget alone while it shows `v` already; for a page that shows a value of
    // its own making in a control at each refresh.
    void show_value(xbase::value v);
    // What the user sees; a combo box shows its description, others their value.
    virtual QString display_text() const;

    // --- binding -----------------------------------------------------------------
    nelvform* form() const;                 // the form the control lives on, or nullptr
    db::cursor* source_cursor() const;      // the bound cursor, nullptr when unbound or closed
    QString source_field() const;           // the field part of control_source, lower case
    // The bound field's value of the current record; null when unbound or at eof.
    xbase::value source_value() const;
    // Shows the bound field again (and runs on_refresh). Unbound controls only on_refresh.
    // A control that keeps what it shows (keep_shown) leaves its widget alone while the
    // field holds the value it last showed and nothing changed the widget since.
    virtual void refresh();
    // Writes value() into the bound field's buffer; false when the cursor refused it (the
    // refusal shown as refuse() shows it; an unexpected database error goes to the error
    // handler).
    bool write_source();

    // --- refusals ----------------------------------------------------------------
    // The field the control edits, for its rule and its error mark: the bound field, else
    // the control's name without "i_" (at most 10 characters, lower case).
    virtual QString rule_field() const;
    // Why the value the control holds cannot be taken at all; empty when it can.
    virtual QString refusal() const { return {}; }
    // The value as the field's rule judges it (a right-aligned code as it will be stored).
    virtual xbase::value rule_value() const { return value(); }
    // Shows a refused value: the message in the validation list over the form, and the
    // control in the error colour until its value is taken. Always false, for returning.
    bool refuse(const QString& message);
    // A database error of writing the value: an expected one (a value that does not fit, a
    // refusing rule of the table) is refused as above; any other goes to the error handler.
    bool refuse(const std::exception& e);

    // --- state the bar sets ------------------------------------------------------
    // enabled: the user may work in it; read_only: it shows but cannot change (edit boxes).
    virtual void apply_edit_state(bool enabled, bool read_only);
    // The field is named in the form's collected errors: the error colour.
    virtual void set_in_error(bool on);
    // set_in_error as the form's collected errors name the control (nelv::field_in_error),
    // its name asked only while some field is marked: every input control shows its mark at
    // every refresh, and mostly nothing is marked.
    void show_error_mark(const nelv& n);
    bool in_error() const { return in_error_; }

    // --- steps (overridable; the framework's defaults let everything pass) ---------
    virtual bool when() { return true; }
    virtual void got_focus() {}
    virtual void interactive_change() {}
    virtual bool valid() { return true; }
    virtual void lost_focus() {}

protected:
    virtual void on_refresh() {}

    // For a control whose widget reports every change of what it shows, typed or set by
    // code (its text, value, tick, cursor and selection): called once from its constructor,
    // with forget_shown() connected to those signals. A page's refresh sets every control
    // again, and setting a line edit's text or a spinner's value that stays is most of an
    // unchanged control's refresh.
    void keep_shown() { keeps_shown_ = true; }
    void forget_shown() { showing_ = false; }
    // Whatever besides the field's value decides what set_value shows (decimals, the date
    // format): a refresh sets the value again when it differs.
    virtual quint64 look() const { return 0; }

private:
    // control_source taken apart, again only when it changed: a page's refresh reads every
    // control's binding, and taking the text apart each time was most of an unchanged
    // control's refresh.
    struct source_parts {
        QString from;    // the control_source they were taken from
        bool bound = false;
        bool has_alias = false;
        QString alias;   // as written, trimmed
        QString field;   // trimmed, lower case
    };
    const source_parts& parts() const;
    xbase::value value_in(db::cursor& c) const;
    friend bool is_input_control(const form_control& c);
    mutable source_parts parts_;
    // What the control found last: its form with the widgets between it and the control
    // (while the control's parents up to the form are those widgets, it is still the nearest
    // form), its field's position in the table's definition (taken while the field there
    // has the name), and whether its name makes it an input control (while it keeps the
    // name). Every control asks for all three at every refresh, and the walk up the widgets,
    // the search of the field by its name and of "i_" in the name were most of a refresh
    // that changes nothing.
    mutable QPointer<QWidget> found_form_;
    mutable std::vector<const QWidget*> found_path_;
    mutable const void* found_def_ = nullptr;
    mutable int found_index_ = -1;
    mutable QString found_name_;  // the definition's name there, sharing its characters
    // The bound cursor as the form's session found it by its alias, while the session's
    // cursors stay those (db::session::cursors_number).
    mutable db::cursor* found_cursor_ = nullptr;
    mutable const db::session* found_session_ = nullptr;
    mutable unsigned long long found_cursors_ = 0;
    mutable QString input_name_;
    mutable bool input_name_checked_ = false, input_named_ = false;
    bool in_error_ = false;
    bool keeps_shown_ = false;
    bool showing_ = false;       // the widget shows shown_ as set_value showed it
    xbase::value shown_;
    quint64 shown_look_ = 0;
};

// The control behind a widget, nullptr when the widget is none.
form_control* control_of(QObject* o);
// The control named `name` (exact, letter case ignored) anywhere below `root`, the first in
// the walk's order; sought through root's kept list of controls where its refreshes keep one
// (walk_kept_controls), else by a walk of the widgets.
form_control* find_control(QObject* root, const QString& name);
// The control named `name` below `root` as find_control finds it, kept from the call before
// while it is still below `root` under that name: for a control that reads another at each
// refresh (a description box its code, a weekday its date), where the search walks every
// widget of the page.
class kept_control {
public:
    form_control* find(QWidget* root, const QString& name);

private:
    QPointer<QWidget> widget_;
    form_control* control_ = nullptr;
};
// Input controls: an input kind (check box, text box, spinner, combo box, object, command
// button) whose name contains "i_".
bool is_input_control(const form_control& c);
// Visits every control below `root` in the order the bar walks them: the pages of a page
// frame in page order, the children of a container in the order they were created,
// recursing into page frames, pages and containers. The callback returns false to stop.
void walk_controls(QObject* root, const std::function<bool(form_control&)>& visit);
// walk_controls through the list of controls kept for `root`: taken by a walk of the widgets
// at the first call, and again once a widget was added below root, a child of a widget on the
// way removed, one raised or lowered, or a page frame's pages changed. For the refreshes,
// which visit every control of a page or form each time and whose walk of every widget was
// most of a refresh that changes nothing.
void walk_kept_controls(QWidget* root, const std::function<bool(form_control&)>& visit);
// Every control below `root` refreshed, in the walk's order (walk_kept_controls).
void refresh_controls(QWidget* root);
// The page frame below `root` named `name`, nullptr when none.
QTabWidget* find_page_frame(QObject* root, const QString& name = QStringLiteral("Nelvpageframe1"));

// The words of a number that a number field cannot hold (its width and decimals give the
// range: the sign takes a digit's place); nothing when it fits or the field is no number.
// Inputs and grid cells refuse such a number with them before the store would.
std::optional<QString> number_range_refusal(const db::field_def& f, const xbase::value& v);

// The field's rule of the control's form, where it names a code list ("IL", "NL") or a
// range: false (and the value refused with the rule's message) when the value breaks it.
// Empty values are left to the save, which knows whether the field may be empty.
bool rule_holds(form_control& c);

// The steps as code drives them (see the head of this file).
bool enter(form_control& c);
void set(form_control& c, const xbase::value& v);
bool confirm(form_control& c);
bool input(form_control& c, const xbase::value& v);

}  // namespace forms
