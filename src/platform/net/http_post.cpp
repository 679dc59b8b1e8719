/*
 * Checks the URL, makes one exchange through a local http_client and copies what came back into an
 * http_answer. A refused URL and a send that brings no answer both return early, with status still
 * 0 and the reason in error.
 */
#include "platform/net/http_post.h"

#include "platform/net/http_client.h"

namespace net {

bool http_url_allowed(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || (scheme == u"http" && http_client::loopback(url.host()));
}

http_answer http_post(const http_request& r)
{
    http_answer out;
    if (!http_url_allowed(r.url)) {
        out.error = QStringLiteral("Only https addresses (http on loopback) are used");
        return out;
    }
    const bool tls = r.url.scheme().toLower() == u"https";
    http_client client;
    client.set_keep_alive(false);
    client.set_timeouts(r.connect_ms, r.read_ms);
    client.set_login(r.login, r.password);
    client.set_answer_limit(r.max_answer);
    http_client::request q;
    q.method = r.method;
    q.content_type = r.content_type;
    q.path = r.url.path(QUrl::FullyEncoded);
    // An address of just a host and the query a=1 has an empty path; the slash makes it /?a=1.
    if (q.path.isEmpty())
        q.path = QStringLiteral("/");
    if (r.url.hasQuery())
        q.path += u'?' + r.url.query(QUrl::FullyEncoded);
    q.body = r.body;
    q.headers = r.headers;
    // A port named in the URL wins over 443 or 80.
    const std::optional<http_client::answer> a = client.send(r.url.host(), r.url.port(tls ? 443 : 80), tls, q);
    if (!a) {
        out.error = client.last_error();
        return out;
    }
    out.status = a->status;
    out.status_line = a->status_line;
    out.body = a->raw;
    return out;
}

}  // namespace net
