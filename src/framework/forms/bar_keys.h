// bar_keys: the keys of the record button bar, as desktop users expect them: the platform's
// New (add), Save (save), Close (close the form), F2 (edit the record shown) and Esc (undo
// while editing, else close).
// A key presses its button, with the button's own checks, only while the button can be used
// and the focus is inside the bar's form; then it is the form's, before any shortcut of the
// main menu with the same key. Each button's tooltip names its keys.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <vector>

#include "framework/forms/forms_fwd.h"

class QKeyEvent;
class QWidget;

class bar_keys : public QObject {
    Q_OBJECT
public:
    struct key {
        QKeySequence::StandardKey standard;  // QKeySequence::UnknownKey: `plain` instead
        Qt::Key plain;
        bool edit_mode;                      // the bar's state in which the key applies
        const char* button;
        int face;                            // the face of the button that names the key
    };
    static const std::vector<key>& table();

    explicit bar_keys(nelvbtns& bar);

    // Puts the keys into the buttons' faces (for their tooltips).
    void name_keys();
    // The button a key press would press now, or nullptr.
    QWidget* target(const QKeyEvent& k) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    nelvbtns& bar_;
};
