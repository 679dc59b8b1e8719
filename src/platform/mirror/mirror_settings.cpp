/*
 * Splits the two kinds of setting text into their parts; neither parser reports an error, so
 * callers look at empty parts or at `valid`.
 */
#include "platform/mirror/mirror_settings.h"

#include <QStringList>
#include <QUrlQuery>

namespace mirror {

mirror_settings mirror_settings::parse(const QString& setting)
{
    const QStringList p = setting.split(u',');
    mirror_settings s;
    // value() gives an empty text for a part that is not there: "s,A,01" leaves user and password
    // empty.
    s.source = p.value(0);
    s.org = p.value(1);
    s.firm = p.value(2);
    s.user = p.value(3);
    s.sealed_password = p.value(4);
    return s;
}

data_source data_source::parse(const QString& text)
{
    data_source d;
    QString rest = text.trimmed();
    const qsizetype q = rest.indexOf(u'?');
    if (q >= 0) {
        const QUrlQuery query(rest.mid(q + 1));
        d.socket = query.queryItemValue(QStringLiteral("socket"), QUrl::FullyDecoded);
        d.tls_ca = query.queryItemValue(QStringLiteral("tls"), QUrl::FullyDecoded);
        rest = rest.left(q);
    }
    const qsizetype slash = rest.indexOf(u'/');
    // Each early return leaves `valid` false, here for a missing slash or an empty host.
    if (slash <= 0)
        return d;
    d.database = rest.mid(slash + 1);
    QString host = rest.left(slash);
    // "db1:3307/hotel" gives host db1, port 3307 and database hotel; without a colon the port
    // stays 3306.
    const qsizetype colon = host.lastIndexOf(u':');
    if (colon > 0) {
        bool ok = false;
        const int port = host.mid(colon + 1).toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            return d;
        d.port = port;
        host = host.left(colon);
    }
    d.host = host;
    d.valid = !d.database.isEmpty() && !host.isEmpty();
    return d;
}

}  // namespace mirror
