// Which houses a user may work on and where a house's data lie: the one answer for the
// sign-on, the house picker, the house switch of every form and the report dialogs.
//
// A user's house list (c_user.limitfirm, g_limitfirm) holds org+firm keys separated by
// commas, semicolons or line ends, or written one after the other as a run of 6-character
// keys; each key is compared whole, without regard to case, so "001001002003" never lets
// "001002" through. An empty list allows every house.
//
// A house's own installation (s_firm.fuser12) is used only when the folder, made canonical
// (links and ".." resolved), exists and holds the three databases of an installation; a
// folder that is the program's own installation counts as none.
#pragma once

#include <memory>

#include <QString>

#include "platform/db/db_fwd.h"

namespace framework {

class house_access {
public:
    static bool allowed(const QString& limitfirm, const QString& orgfirm);
    // A user's folder list (c_user.limitpath), separated like the house list, each folder
    // compared whole after cleaning, without regard to case; an empty list allows every folder.
    static bool folder_allowed(const QString& limitpath, const QString& folder);
    // For the signed-on user (g_limitfirm).
    static bool allowed_for_user(const QString& orgfirm);
    // The canonical root of the installation that `fuser12` names, or empty when it names
    // none (blank, relative, missing, without its databases (its files, or on the server
    // the database its hqstore.ini names), or `own_root` itself).
    static QString installation_folder(const QString& fuser12, const QString& own_root);
    // The house's folder read from the house table of the installation at `own` (never
    // from one a form has switched to); empty when the house has none there.
    static QString folder_of_house(const std::shared_ptr<const db::installation>& own, const QString& orgfirm);
    // The same read through `s`, a session of that installation (a form's own, which then
    // needs no session of its own for it); its other cursors are left as they are.
    static QString folder_of_house(db::session& s, const QString& orgfirm);
};

}  // namespace framework
