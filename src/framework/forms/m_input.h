// m_input: the problem input of the housekeeping board. The user picks the kind of problem
// from the code list "probtype" and, for the kind "99", types a description. The result is
// the two-character code followed by the description (the typed one for "99", else the
// code's own), an empty text when OK was pressed with no code, false when cancelled; in
// preview mode the dialog only shows the problem and returns true.
#pragma once

#include <QVariant>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class m_input : public nelvform {
    Q_OBJECT
public:
    // problem: characters 1-2 the code, the rest the description; empty for a new one.
    m_input(const QString& problem, bool preview, QWidget* parent = nullptr);

    bool status = false;
    bool preview = false;
    QString message;
    QString w_probtype;

    nelvprompt* probtype = nullptr;
    nelvcombobox* i_probtype = nullptr;
    nelvdescript* d_probtype = nullptr;
    nelvprompt* text = nullptr;
    nelveditbox* i_input = nullptr;
    nelvcmdbutton* cmdok = nullptr;
    nelvcmdbutton* cmdclear = nullptr;
    nelvcmdbutton* cmdcancel = nullptr;

    void choose(const QString& code);   // as the user's choice in the picker
    void ok();
    void clear_problem();
    void cancel();
    // What the dialog hands back (valid once it has closed).
    QVariant result() const;

    // Opens the dialog and waits for its answer. A problem is its type (the width of
    // s_rstatus.probtype, `type_width`) followed by its text, in what it is given and gives.
    static QVariant ask(const QString& problem, bool preview);
    static int type_width();
    static QString problem_text(const QString& type, const QString& text);

    void init() override;

private:
    void show_description();
    QString problem_;
    bool closed_ = false;
};
