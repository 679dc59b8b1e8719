// m_update: the automatic update's dialog (engines::admin::auto_update over engines::admin::curl_ftp). The group
// picker chooses the "aupd" entries listed; the start button runs them, the status list and
// the error box show what happened. Settings: "RasTimeout", the proxy keys "FProxyHost" ..
// "FProxyPass", "UpdKey" (the public key program packages are signed with), "UpdPlain" "Y"
// (plain FTP allowed), "UpdCA" (a CA file of the installation's own) and "UpdExpPass" (the
// export password, sealed under the installation's key file hqupdatekey.txt). Opened with the
// run flag it runs once and closes. Level 30; the start button follows the add right.
#pragma once

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QListWidget;
class QPlainTextEdit;

namespace admin {

class m_update : public nelvform {
    Q_OBJECT

public:
    explicit m_update(bool autorun = false, QWidget* parent = nullptr);

    // The entries of the picker's group again.
    void getentries();
    // One run; false when it processed no entry.
    bool internet_do_all();

    QListWidget* action = nullptr;
    QListWidget* StatusDisplay = nullptr;
    QPlainTextEdit* ErrorDisplay = nullptr;
    nelvcmdbutton* in_cmdok = nullptr;
    nelvcmdbutton* cmdclose = nullptr;
    forms::form_builder build;

protected:
    void init() override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QString marker_;
    bool autorun_ = false, running_ = false, ran_ = false;
};

}  // namespace admin
