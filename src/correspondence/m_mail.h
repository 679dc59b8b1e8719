// m_mail: an e-mail answer to the person behind a reservation ("R"), an inquiry ("I"), a
// guest ("G") or a supplier ("S"): it shows the name, the address and the text that came with
// the request, and hands a new message to the desktop's mail program as a "mailto:" address
// (subject from code list mail_sub in the recipient's language; with the quote button the
// text quoted line by line, which also goes to the clipboard). It writes nothing. An address
// that is not a plain one is refused with a message.
#pragma once

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QLineEdit;
class QPlainTextEdit;

namespace correspondence {

class m_mail : public nelvform {
    Q_OBJECT
public:
    m_mail(const QString& org, const QString& firm, const QString& ident, const QString& type, QWidget* parent = nullptr);

    // Finds the record and its recipient; false when the dialog is not to open.
    bool open_answer();
    // Builds and delivers the message; the "mailto:" text, or empty when none was sent.
    QString reply(bool with_quote);

    QString p_type, email, language, text;
    QLineEdit* d_name = nullptr;
    QLineEdit* d_email = nullptr;
    QPlainTextEdit* d_text = nullptr;
    nelvcmdbutton* replybtn = nullptr;
    nelvcmdbutton* replybtnq = nullptr;
    nelvcmdbutton* cmdclose = nullptr;

private:
    // The mail script (the first automation script of type "91", command "2"); empty when none.
    QString mail_script();

    QString ident_, org_, firm_;
};

}  // namespace correspondence
