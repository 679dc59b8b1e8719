// server_login: the login and password with which every own booking server connection
// authorises (Basic) its requests. No part of them is written in the program: both lie whole
// in the code list in_gnorf, the login under code "0" and the password under code "1", each
// control text sealed (framework::sealed_text, Base64) under the installation's channel key
// (hqchannelkey.txt, as the connections' passwords) and tied to its list and code, so that
// a control text copied to another code or installation does not open.
#pragma once

#include <optional>

#include <QString>

#include "framework/framework_fwd.h"

namespace engines::sync {

class server_login {
public:
    struct login {
        QString user, password;
    };
    // The clear login; empty parts where no text is stored; nothing, with `problem` (never a
    // secret), when a stored text does not open or the key file cannot be had.
    static std::optional<login> open(const QString& root, nelv& config, QString& problem);
    // The control text that holds `clear` under code `code` ("0" login, "1" password).
    static std::optional<QString> seal(const QString& root, const QString& code, const QString& clear, QString& problem);
};

}  // namespace engines::sync
