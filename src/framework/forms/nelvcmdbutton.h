// nelvcmdbutton: a command button whose caption, tooltip and status-bar text come from the
// "BC" row named like the button, in the user's language; a two-face button (add/save,
// edit/undo) reads its second face from the row named in `name2`. A missing row shows "* "
// and the row's name. With `applyprops` "Y" the row's security rule disables or hides it;
// `disabled` is honoured by whoever enables the button.
//
// The texts are read when the form starts (init_texts, from the form's init) and again on a
// house refresh, which keeps the face that is showing.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QPushButton>

#include "framework/forms/form_control.h"
#include "framework/framework_fwd.h"

class nelvcmdbutton : public QPushButton, public forms::form_control {
    Q_OBJECT
public:
    explicit nelvcmdbutton(const QString& name, QWidget* parent = nullptr, const QString& second_name = {});

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::command_button; }
    xbase::value value() const override;
    void set_value(const xbase::value&) override {}

    // Reads both faces and shows face 1.
    void init_texts();
    virtual void init_texts(nelv& n);
    // Shows face 1 or 2.
    void show_face(int face);
    // The letters the main window's menu bar opens with Alt: a button in the main window whose
    // caption marks one of them as its key shows without the mark, so that Alt with that
    // letter opens the menu wherever the focus is (the button and the menu would otherwise take
    // the key from each other, and neither acts). A window of its own keeps its marks.
    static void reserve_menu_keys(const QString& letters);
    static QString caption_for_menu_keys(const QString& caption);
    // Drops a menu letter's mark from the text shown once the button's form is in the main window.
    void follow_window();
    // The button's picture, a file of the program folder ("iconsnew/family_1.bmp"), with its
    // own picture for the disabled button where given; a file that is not there shows none.
    void set_picture(const QString& file, const QString& disabled_file = {});
    int face() const;

    QString caption1, tooltiptext1, statusbartext1;
    QString name2;
    QString caption2, tooltiptext2, statusbartext2;
    // The keys that press each face (set by the record button bar), named in its tooltip.
    QList<QKeySequence> keys1, keys2;
    QString tooltip_of(int face) const;
    // A tooltip's text with the keys that do the same named after it, "Text (Ctrl+S)".
    static QString with_keys(const QString& text, const QList<QKeySequence>& keys);
    int cnt = 0;
    bool invisible = false;

protected:
    void on_refresh() override;

private:
    void read_faces(nelv& n);
    QString shown(const QString& caption) const;
};
