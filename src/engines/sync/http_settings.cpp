/*
 * Turns the general settings into a plain set of values and puts such a set on an HTTP client, in
 * two independent steps.
 */
#include "engines/sync/http_settings.h"

#include <algorithm>

#include "framework/device_secrets.h"
#include "framework/general_settings.h"
#include "platform/xbase/convert.h"

namespace engines::sync {

namespace {

long long number_of(const QString& text)
{
    // Text that does not convert counts as 0, which the time-out below takes as "keep the
    // default".
    try {
        return xbase::val(text).to_int();
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

http_settings::values http_settings::read(db::session& s, const QString& root)
{
    values v;
    if (const std::optional<QString> t = framework::general_settings::read(s, QStringLiteral("RasTimeout"))) {
        const long long seconds = number_of(*t);
        // The cap of one day (86400 s) also keeps the product in apply, 86400000 ms, within an
        // int.
        if (seconds > 0)
            v.read_seconds = int(std::min<long long>(seconds, 24 * 3600));
    }
    const QString host = framework::general_settings::text(s, QStringLiteral("HProxyHost"));
    // Without a host the other proxy settings and the device secret are not read, and the proxy
    // stays as default-constructed.
    if (host.isEmpty())
        return v;
    v.proxy.host = host;
    v.proxy.port = int(number_of(framework::general_settings::text(s, QStringLiteral("HProxyPort"))));
    v.proxy.user = framework::general_settings::text(s, QStringLiteral("HProxyUser"));
    v.proxy.password = framework::general_settings::text(s, QStringLiteral("HProxyPass"));
    if (v.proxy.password == u"*")
        v.proxy.password = framework::device_secrets::value(root, QStringLiteral("proxy")).trimmed();
    return v;
}

void http_settings::apply(net::http_client& client, const values& v)
{
    client.set_timeouts(5000, v.read_seconds * 1000);
    client.set_proxy(v.proxy);
}

}  // namespace engines::sync
