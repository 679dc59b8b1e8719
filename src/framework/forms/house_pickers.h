// The organisation and house pickers of windows that choose the house they work on (the
// report dialogs, the room move tool): they start on the user's own house, and the houses
// listed are always those of the program's own installation, whichever installation the
// window's tables have moved to.
#pragma once

#include <utility>
#include <vector>

#include <QString>

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/framework_fwd.h"

class QComboBox;
class QLabel;
class QWidget;

namespace forms {

class house_pickers {
public:
    // The user's organisation and house, else the installation's (3 characters each).
    static QString start_org();
    static QString start_firm();
    // The organisations of field "org" with `org` shown (added when unlisted); disabled when
    // the user may not switch houses. `n` becomes house-scoped: from then on it reads the
    // configuration pool of the house its set_house names (choose() sets it).
    static void fill_organisations(nelv& n, QComboBox& box, const QString& org);
    // The houses of `org` in the program's own installation that the user may work on, as
    // (code, description).
    static std::vector<std::pair<QString, QString>> own_houses(const QString& org);
    // The code (item data) of the entry shown, empty when none is.
    static QString code_of(const QComboBox& box);
    // `box` filled with them ("code - description", the code as data), `keep` shown.
    static void fill_houses(QComboBox& box, const QString& org, const QString& keep);
    // The two boxes as such a window opens: the user's organisation (its name in `d_org`) and
    // house, both disabled when the user may not switch houses; answers the organisation
    // (the house is the code of `firm`'s entry shown).
    static QString start_boxes(nelv& n, QComboBox& org, QComboBox& firm, QLabel& d_org);
    // Another organisation chosen in the pair: `corg` becomes it (3 characters), its name in
    // `d_org`, its houses listed with none chosen.
    static void change_organisation(nelv& n, QComboBox& firm, QLabel& d_org, QString& corg, const QString& org);
    // The rows of such a window's grid for the organisation and the house: the prompts "org"
    // and "firm", the boxes i_org and i_firm, their names d_org and d_firm.
    // The house box follows the longest "code - name" of its list. `more` are the window's
    // further rows of the same grid, after the two.
    static std::vector<std::vector<page_item>> rows(QComboBox*& org, QComboBox*& firm, QLabel*& d_org, QLabel*& d_firm,
                                                    std::vector<std::vector<page_item>> more = {});
    // The house `firm` chosen in such a window: the form's house set, its tables moved to the
    // house's own installation when it has one (back to the program's own when not), the
    // house's name in `d_firm`. True when the house is in the house table now in use.
    static bool choose(nelvform& form, const QString& firm, QLabel& d_firm);
    // The warning of a window whose chosen house keeps its data in another installation that
    // the window cannot reach without the guest mirror; the answer changes nothing.
    static void warn_remote_house(QWidget* owner, const QString& source);
};

}  // namespace forms
