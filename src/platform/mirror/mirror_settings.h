// mirror_settings: the five comma-separated parts of the general settings "mysql" (guests and
// stays) and "myuser" (users): data source, org, firm, user on the server and the sealed
// password. A part is the exact text between two commas.
//
// The data source names the server as host[:port]/database (host "localhost" with no port
// and a socket path after "?socket=" reaches a local server by its socket). TLS is asked for
// with "?tls=CAFILE": the server's certificate must then chain to that CA.
#pragma once

#include <QString>

namespace mirror {

struct mirror_settings {
    QString source, org, firm, user, sealed_password;

    static mirror_settings parse(const QString& setting);
    // The house part of the watermark names and of sy_orgfirm.
    QString house() const { return org + firm; }
};

struct data_source {
    QString host = QStringLiteral("127.0.0.1");
    int port = 3306;
    QString database;
    QString socket;   // a local server's socket, else empty
    QString tls_ca;   // CA file the server's certificate must chain to; empty: no TLS
    bool valid = false;

    static data_source parse(const QString& text);
};

}  // namespace mirror
