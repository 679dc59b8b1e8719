// The shortcut menus every form's fields and lists share:
//   popup015  the edit menu of an input field: the standard editing commands of the Edit pad
//             (its rows "menu201".."menu225", each enabled where the field can carry it out,
//             redo only in a multi-line box, mode "E") and help ("menua00": F1 on the field);
//   popup016  the record-bar menu of a maintenance form's list: the buttons of its bar that
//             are enabled, under their captions as shown, a divider and help. Choosing one
//             stands in for the button's click, with its rights and questions.
#pragma once

#include <QPoint>
#include <QString>

#include "framework/forms/forms_fwd.h"

class QAbstractItemView;
class QModelIndex;
class QWidget;

namespace forms {

class edit_menu {
public:
    // `field`: the field the menu acts on (the focused one).
    static void popup015(const QString& mode, QWidget* field, const QPoint& where);
    // The edit menu on a read-only cell of a list: the cell's text in a read-only box over
    // the cell, selected, for the menu to copy from; the box goes with the menu.
    static void popup015_cell(QAbstractItemView& view, const QModelIndex& at, const QPoint& where);
    static void popup016(nelvform& form, const QPoint& where);
    // 1 add, 2 edit, 3 copy, 4 delete, 11..13 the form's buttons 1..3.
    static void popup016_1(nelvform& form, int command);
    // F1 on `field`, which opens the help for it.
    static void help(QWidget* field);
};

}  // namespace forms
