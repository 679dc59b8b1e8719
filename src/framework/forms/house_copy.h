// house_copy: the expert copy of records between houses on the record button bar
// (`cmdexpert`, `copylike`, `cmdcopyh`, `cmdpasteh`). Copy remembers the form's house and the
// beginning of the keys typed in `copylike` ("%" any characters, "_" one character); after
// the form switched to another house, paste adds the stored records of the remembered house
// whose key in the current order matches, with their child rows, to the form's house, all
// in one transaction.
//
// The typed text is a pattern compared with each key as data: it never becomes part of a
// statement. A main record whose key exists in the target house already is left out, but
// its missing child rows are added; child rows are copied only under a main record that
// is added or already there, and never twice. A failed commit leaves nothing of the paste.
#pragma once

#include <QObject>
#include <QString>

#include "framework/forms/forms_fwd.h"

class house_copy : public QObject {
    Q_OBJECT
public:
    // Places the four controls on the bar (hidden until cmdexpert shows them).
    explicit house_copy(nelvbtns& bar);

    nelvcmdbutton* cmdexpert = nullptr;
    nelvtextbox* copylike = nullptr;
    nelvcmdbutton* cmdcopyh = nullptr;
    nelvcmdbutton* cmdpasteh = nullptr;

    // The remembered source: org (3) + firm (3) + the typed text without trailing blanks + "%".
    QString remembered;

    // cmdexpert's visibility (house-scoped form allowing it, level "30" or higher); at start.
    void init();
    // Enabled states and the paste tooltip, after every button refresh of the bar.
    void refresh();

    void cmdexpert_click();
    void cmdcopyh_click();
    // The number of main records added (child rows aside); -1 when the paste failed.
    int cmdpasteh_click();

    // SQL LIKE on text: "%" any run of characters, "_" one character, all else itself.
    static bool like(const QString& text, const QString& pattern);

private:
    // The form allows the copy and the user's level is "30" or higher.
    bool allowed() const;
    nelvbtns& bar_;
    int paste();
};
