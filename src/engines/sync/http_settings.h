// http_settings: the run's HTTP client as the synchronisation form sets it up: 5 s to connect,
// the general setting RasTimeout (seconds; 60 when missing, not a number or not above 0) to
// read, and a proxy only when HProxyHost holds a host (port HProxyPort, user HProxyUser,
// password HProxyPass). A proxy password of "*" lies in the installation's device secrets
// (framework::device_secrets, entry "proxy") instead of the setting's clear text.
#pragma once

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/net/http_client.h"

namespace engines::sync {

class http_settings {
public:
    struct values {
        int read_seconds = 60;
        net::http_client::proxy proxy;
    };
    static values read(db::session& s, const QString& root);
    // Time-outs and proxy; the login stays as the channels' set-ups leave it.
    static void apply(net::http_client& client, const values& v);
};

}  // namespace engines::sync
