// s_msg: the messages form. Page 1 reads the signed-on user's mailbox (and empties it);
// page 2 writes a message to users and security levels, shows who is signed on and who has
// unread mail, and keeps message patterns (private ones of the user, public ones). Opening
// the form counts the mail as read. Every 8 seconds the recipients list follows the other
// users' presence and the mailbox text is shown again when it changed.
#pragma once

#include <QTimer>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace shell {

class s_msg : public nelvform {
    Q_OBJECT

public:
    explicit s_msg(std::shared_ptr<const db::installation> inst = nullptr, QWidget* parent = nullptr);

    void init() override;

    // The steps of the form's buttons and its timer, as the user's clicks run them.
    void refill();              // recipients list and mailbox text
    void cmddelete_click();     // empties the mailbox (asks msgbox01)
    void cmdsend_click();
    void save_pattern();
    void load_pattern();
    void delete_pattern();
    // The recipients text: the selected rows in list order, joined by CR LF.
    QString recipients() const { return recipients_; }
    void set_recipients(const QString& text);

    nelvpageframe* pages = nullptr;
    nelveditbox* msgtext = nullptr;     // page 1, read-only
    nelveditbox* i_msg = nullptr;       // page 2, the body
    nelvcheckbox* i_msgurgent = nullptr;
    nelvcheckbox* i_msgactive = nullptr;
    nelvcheckbox* i_private = nullptr;
    QListWidget* i_recip = nullptr;
    QComboBox* i_pattern = nullptr;
    QTimer refresh_timer;

protected:
    void closeEvent(QCloseEvent* e) override;  // Escape closes

private:
    void mark_read();
    void show_mailbox();
    void fill_patterns(const QString& shown);
    void keep_selection();
    QString pattern_key(bool own) const;
    db::cursor& box();
    db::cursor& patterns();

    QString recipients_;
    QString shown_text_;
    QString entered_pattern_;
};

}  // namespace shell
