// m_export: the export dialog. A caller hands it an export request; the dialog renders the
// request's layouts over the caller's data session into one PDF, DOC (.odt) or XLS (.xlsx)
// file and then keeps, shows, prints or mails it, files a letter as a document of the
// reservation, or uploads a PDF to the cloud report service. With the automatic flag it
// exports at once with its defaults and is never shown.
//
// Every step is a call (open_request, type_change, derive_mail_fields, cmdexport_click), so
// that other forms and tests run it as a user would.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "framework/forms/nelvform.h"
#include "platform/report/export_request.h"
#include "platform/expr/exposed_object.h"
#include "reports/export_services.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class m_export : public nelvform, public expr::exposes_members {
    Q_OBJECT
public:
    explicit m_export(report::export_request request, export_services& services = export_services::system(),
                      QWidget* parent = nullptr);
    ~m_export() override;

    // Opens the dialog for a request and returns when it has closed (at once when automatic).
    static void run(report::export_request request, export_services& services = export_services::system());

    // --- state -------------------------------------------------------------------------
    QString callid, deffname, letter;
    bool sheet_per_page = false;
    bool done = false;           // the dialog has ended (exported or closed)
    QString exported_file;       // the file the last export wrote; empty when none
    // Raised by the letter form while its mail command runs (the dialog then mails).
    static bool letter_mail_command;

    // --- controls ----------------------------------------------------------------------
    QComboBox *i_ftype = nullptr, *i_action = nullptr, *i_language = nullptr;
    QLabel *d_ftype = nullptr, *d_action = nullptr, *d_language = nullptr;
    QLineEdit *i_fnamep = nullptr, *i_prange = nullptr, *i_email = nullptr, *i_salutation = nullptr,
              *i_subject = nullptr, *i_doc_desc = nullptr;
    QCheckBox *i_fappend = nullptr, *i_fmodify = nullptr, *i_doc_add = nullptr;
    QPushButton *cmdExport = nullptr, *cmdClose = nullptr, *cmdget = nullptr;

    // --- steps -------------------------------------------------------------------------
    // Lists, defaults, allowed types, folder and file name, the mail request; runs the
    // export at once when the request is automatic.
    void open_request();
    void type_change(const QString& type);
    void derive_mail_fields();
    void cmdexport_click();
    void cmdclose_click();
    bool add_s_auto(const QString& file_name, const QString& folder);
    QString type() const;    // trimmed
    QString action() const;  // trimmed

protected:
    // Escape closes the dialog; Enter presses the button that has the focus, else Export.

private:
    std::optional<QString> code_control(const QString& field, const QString& code);
    QString code_text(const QString& field, const QString& code, const QString& language = {});
    std::optional<QString> general_setting(const QString& key);
    const xbase::value* param(const QString& name) const;
    db::session& data();
    void finish();
    void qdsupload(const QString& file, const QString& action);
    void mail_file(const QString& letter);
    // What the mail script "902" reads of the dialog: email, salutation, subject, language,
    // file (the exported file), callid.
    void expose(expr::exposed_object& o) override;

    report::export_request request_;
    export_services& services_;
    std::unique_ptr<nelv> cfg_;  // the configuration as the caller's session sees it
    QString allowed_;            // "ftype2" control text; empty = any type
    db::cursor* selected_ = nullptr;
    std::vector<QLabel*> prompts_;
    std::vector<QLabel*> doc_prompts_;
};
