// mail_answer: the "mailto:" text of an e-mail answer. The address is "mailto:", the
// recipient, "?Subject=" and the subject, and with a body "&Body=" and the quoted text, each
// escaped the way mail programs read them back ("%" "%25", "&" "%26", "#" "%23", "?" "%3f",
// the double quote "%22", in the body line feeds "%0D%0A"); blanks and letters stay.
//
// Outside text never steers the message: an address with a line break, "?", "&", "%" or no
// plain local@domain form is refused (no message is built), other control characters leave
// subject and body, and the cut to the longest address ("MaxMailLen", 254 when absent or not
// a positive number) falls before an escape, never inside one.
#pragma once

#include <optional>

#include <QString>

namespace engines::correspondence {

class mail_answer {
public:
    // The text with blanks at both ends removed, then escaped; `body`: line feeds as CR LF.
    static QString escape(const QString& text, bool body);
    // "> " before every line; a text that ends with a line feed keeps one line feed at the
    // end and no "> " after it.
    static QString quoted(const QString& text);
    // A recipient that may stand in the address.
    static bool plain_address(const QString& address);
    // The longest address: the setting's number, 254 when it is absent, 0 or not a number.
    static int longest(const std::optional<QString>& setting);
    // The whole "mailto:" text, or nothing for an address that is refused.
    static std::optional<QString> mailto(const QString& address, const QString& subject, const std::optional<QString>& body,
                                         int longest);
};

}  // namespace engines::correspondence
