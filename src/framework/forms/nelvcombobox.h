// nelvcombobox: the code picker "i_" + field. It lists the field's code list (the list its
// rule names, else the installation-wide list of the field's name) with each code's
// description in the user's language, writes the chosen or typed code into the field (of
// the table in `alias`, else of the form's current table) and the description into "d_" +
// field. Chained pickers: a picker with `selectfield` and `selectfieldlength` lists only the
// codes that begin with that sibling's code; the sibling names it in `selectrefreshfield`
// and empties and refills it when its own code changes.
//
// value() and display_text() are the code (what the field holds); description() is the
// chosen row's description. `newvalue` tells whether the last refresh or leave brought a
// different code.
#pragma once

class QContextMenuEvent;

#include <functional>

#include <QComboBox>

#include "framework/forms/form_control.h"
#include "framework/forms/input_props.h"
#include "platform/db/db_fwd.h"

class QStandardItemModel;

class nelvcombobox : public QComboBox, public forms::form_control, public forms::input_props {
    Q_OBJECT
public:
    explicit nelvcombobox(const QString& name, QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::combo_box; }
    xbase::value value() const override { return xbase::value(currentText()); }
    void set_value(const xbase::value& v) override;
    QString display_text() const override { return currentText(); }
    void apply_edit_state(bool enabled, bool read_only) override;

    QString alias;
    QString selectfield;
    int selectfieldlength = 0;
    QString selectrefreshfield;
    QString language;
    bool reverse = false;
    bool newvalue = true;
    // Which codes of the list are offered (all when unset): asked per code at each fill.
    std::function<bool(const QString& code)> offered;

    QString field() const;          // the name without "i_", at most 10 characters
    QString description() const;    // of the shown code; empty when it is not listed
    virtual db::cursor* table() const;  // `alias`, else the form's current table
    xbase::value field_value() const;

    void fill();                    // the combo's start: the list for today's prefix
    void set_list_only(bool on) override;
    int list_count() const;
    QStringList codes() const;      // the listed codes, as shown

    bool valid() override;
    // The picker named in selectrefreshfield refilled and emptied, with its description.
    void empty_dependent();
    // The list drops down in its two-column view, made at the first drop-down (a form makes
    // many pickers whose lists are never opened).
    void showPopup() override;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
    void on_refresh() override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QStandardItemModel* model_;
    bool view_made_ = false;
    bool filled_ = false;
    bool list_only_ = false;
};
