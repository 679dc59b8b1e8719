// s_inquiry: the inquiries of a guest-file house (sales leads not, or not yet, reservations).
// Page 1 the list, page 2 one inquiry: number, guest with its address and the guest button,
// match code, classification, category, class, status with its pictures, plan with its pick
// list, staff, follow-up and inquiry dates, the request's source and house, the memo with
// the text-library button. It opens on the guest-file house of the user's house.
//
// The save (engines::correspondence::inquiry_save) checks the guest (rules guest1/guest2),
// draws a new inquiry's number under the counter's lock (none drawn: not saved), queues the
// category's letter for a new inquiry or a changed guest or category, and keeps the history
// row, all in the bar's one transaction; the mirror follows the commit. A delete removes the
// inquiry's queued letters with it. The mail button (cmd3) answers the inquiry by e-mail.
#pragma once

#include <map>
#include <memory>

#include "framework/forms/config_editor.h"
#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace forms {
class text_drop_box;
}

namespace engines::correspondence {
class inquiry_save;
}

namespace correspondence {

class s_inquiry : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_inquiry(QWidget* parent = nullptr);
    ~s_inquiry() override;

    void load() override;

    // The status refresh: the reservation look-up, the pictures, the memo stamp.
    void refresh_status();
    // The guest box was left (or took a drop or a paste).
    void guest_changed();
    // The guest's address boxes from the guest file.
    void show_guest();
    // A picked plan: its description into the plan.
    void pick_plan(const QString& code);
    // The list's user filter: the box's text as the filter user (empty: every inquiry), then
    // the list's first row, in number order its last (the newest inquiry).
    void apply_user_filter();
    // The filter on the inquiries: staff or last writer the filter user (padded to 10), or
    // last writer the signed-on user; none for an empty box.
    static void set_user_filter(db::cursor& q, const QString& box, const QString& signed_on);

    QLineEdit* i_user = nullptr;         // the list's user filter
    QPushButton* f_button_g = nullptr;   // the guest button
    QPushButton* i_cmdtext = nullptr;    // the text-library button
    nelvcombobox* i_catplan2 = nullptr;  // the plan's pick list
    forms::text_drop_box* i_memo = nullptr;
    QLabel* i_smile = nullptr;
    QLabel* i_unhappy = nullptr;
    QLineEdit *d_name = nullptr, *d_name3 = nullptr, *d_street = nullptr, *d_zip_city = nullptr, *d_guestcode = nullptr,
              *d_phone = nullptr, *d_phone2 = nullptr, *d_email = nullptr;

    // A text module dropped on the memo (at its start in place of the memo, elsewhere added
    // at its end) or a guest on the guest box, from lists of this house, while editing.
    bool take_text(const QString& house, const QString& text, bool at_start);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

    // The list's category column: the code, a blank and its description.
    QString category_text(const QString& code);
    // The list's name column: the guest's name2 (looked up once per guest while the list
    // stands; forgotten at each refresh of the form).
    QString guest_name2(const QString& number);

private:
    QString list_text(int row, const char* field) const;
    void install_hooks();
    void category_changed();
    bool letters_due() const;
    void mail_button();
    void send_deletion();

    std::unique_ptr<engines::correspondence::inquiry_save> save_;
    QString last_black_;
    QString deleted_;      // org+firm+reg of a delete confirmed, sent to the mirror once stored
    QString guest_before_;  // the guest number the box showed before the last change
    bool was_adding_ = false;
    std::map<QString, QString> categories_;  // code -> code and description
    unsigned long long categories_state_ = 0;
    QString categories_language_;
    std::map<QString, QString> names2_;  // house+guest -> the guest's name2
};

}  // namespace correspondence
