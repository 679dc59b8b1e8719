// c_code_b8: the editor of the desk definitions, code list "posd" (engines::common::posd_control):
// the safe desk, the further desks a desk may move money to, the drawer's printer and its
// opening command, the card terminal's port, the goods count of total 0 and the
// pause-marker flag. The terminal's password is never typed into the list: the password
// button changes it at the terminal (vxpw) and keeps it sealed in the installation's device
// file, the entry holding "*" marks in its place.
#pragma once

#include <functional>

#include "desk_api/widgets/code_list_editor.h"
#include "framework/forms/forms_fwd.h"

namespace money {

class c_code_b8 : public desk_api::code_list_editor {
    Q_OBJECT

public:
    explicit c_code_b8(QWidget* parent = nullptr);

    void refresh_form() override;

    // The password button: from the password the desk's entry held before the edit (a desk
    // whose stored entry has none, or a new one: the terminal's initial password, device-file
    // entry "card.initial"; there is no built-in one, so without that entry the current
    // password typed in `oldpassword`) to the one typed in `newpassword`, on the terminal of the port
    // being edited through the driver "card"; on success the entry is saved with its marks.
    // False when nothing changed (the reason went to the error window).
    bool change_password();
    // The device-file entry of the terminals' initial password.
    static QString initial_password_entry() { return QStringLiteral("card.initial"); }

    nelvcmdbutton* cmdpassword = nullptr;  // i_cmdpw
    // The drawer's printer button (i_cmddraw): the printer chosen in the system's dialog
    // goes into i_drawer, cut to its 30 positions; tests put their own choice in place of
    // the dialog (an empty name is a cancelled choice).
    static std::function<QString()> choose_printer;
    void choose_drawer_printer();

private:
    // The port digit being edited; empty when none is set.
    QString edited_port() const;
    // The control text stored for the current code; nullopt when it has no stored entry.
    std::optional<QString> stored_control() const;
    void update_password_button();
    QString typed_password() const;
    // The new password typed and saved with the bar goes to the device file.
    void keep_typed_password();
    QString text_of(const QString& entry, const QString& otherwise) const;
};

}  // namespace money
