#include "engines/sync/channel_request.h"

#include "engines/prices/channel_connections.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/net/http_client.h"
#include "platform/xbase/convert.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/run_context.h"
#include "engines/sync/scan_bookings.h"

namespace engines::sync {

void channel_request::add(const QString& key, const QString& value, bool checked) { fields_.push_back({key, value, checked}); }

QString channel_request::body() const
{
    QString out;
    for (const field& f : fields_) {
        if (!out.isEmpty())
            out += u'&';
        out += f.key + u'=' + f.value;
    }
    return out;
}

bool channel_request::refused(const QString& value)
{
    for (const QChar c : value)
        if (c == u'&' || c == u'=' || c == u'%' || c == u'+' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

std::optional<QString> channel_request::refused_key() const
{
    for (const field& f : fields_)
        if (f.checked && refused(f.value))
            return f.key;
    return std::nullopt;
}

channel_request::~channel_request()
{
    for (field& f : fields_)
        f.value.fill(u'\0');
}

QString connection_field(run_context& run, const char* name)
{
    return run.connection().text(QString::fromLatin1(name)).trimmed();
}

long long stored_count(run_context& run)
{
    try {
        return run.stored_connection().number(QStringLiteral("in_count")).to_int();
    } catch (const std::exception&) {
        return 0;
    }
}

std::optional<QString> connection_password(run_context& run)
{
    QString problem;
    std::optional<QByteArray> clear = engines::prices::channel_credentials::open(run.root(), run.connection(), QStringLiteral("in_passwd"), problem);
    if (!clear) {
        run.error(0, in_error::no_credentials, run.connection().text(QStringLiteral("id")).trimmed(), problem);
        return std::nullopt;
    }
    const QString out = QString::fromUtf8(*clear).trimmed();
    engines::prices::channel_credentials::wipe(*clear);
    return out;
}

std::optional<channel_request> login_request(run_context& run, const QString& user_key, const QString& password_key)
{
    const std::optional<QString> password = connection_password(run);
    if (!password)
        return std::nullopt;
    channel_request fields;
    fields.add(user_key, connection_field(run, "in_user"));
    fields.add(password_key, *password);
    return fields;
}

QString status_line(run_context& run, const QString& code, const QString& fallback)
{
    QString text = run.config().code_descript(QStringLiteral("in_status"), xbase::value(code)).trimmed();
    if (text.isEmpty())
        text = fallback;
    return run.connection().text(QStringLiteral("id")).trimmed() + QStringLiteral(": ") + text;
}

std::optional<QString> post_form(run_context& run, const channel_request& fields, const post_target& to)
{
    db::cursor& c = run.connection();
    const QString id = c.text(QStringLiteral("id")).trimmed();
    if (const std::optional<QString> key = fields.refused_key()) {
        run.error(0, in_error::unsafe_field, id, *key);
        return std::nullopt;
    }
    net::http_client::request q;
    {
        QString body = fields.body();
        q.load_body(body, to.charset);
        body.fill(u'\0');
    }
    const std::optional<QString> answer = post_encoded(run, q.body, to);
    q.body.fill('\0');
    return answer;
}

std::optional<QString> post_encoded(run_context& run, const QByteArray& body, const post_target& to)
{
    db::cursor& c = run.connection();
    const QString id = c.text(QStringLiteral("id")).trimmed();
    const QString server = c.text(QStringLiteral("in_server")).trimmed();
    const QString path = c.text(to.path_field).trimmed();
    const bool tls = c.logical(QStringLiteral("in_secure"));
    net::http_client::request q;
    q.method = QByteArrayLiteral("POST");
    q.content_type = QByteArrayLiteral("application/x-www-form-urlencoded");
    q.path = path;
    q.body = body;
    net::http_client& http = run.http();
    const std::optional<net::http_client::answer> a = http.send(server, tls ? 443 : 80, tls, q);
    q.body.fill('\0');
    if (!http.last_warning().isEmpty())
        run.connection_warning(http.last_warning());
    if (!a) {
        run.error(in_error::no_answer, in_error::query_failed, server, path, http.last_error());
        return std::nullopt;
    }
    if (a->status != 200) {
        run.error(a->status, in_error::query_failed, server, path);
        return std::nullopt;
    }
    if (a->body.isEmpty()) {
        run.error(0, to.empty_error);
        return std::nullopt;
    }
    if (to.before_error_tag && !to.before_error_tag(a->body))
        return std::nullopt;
    if (const qsizetype at = a->body.indexOf(QLatin1String("<ERROR>")); at >= 0) {
        long long number = 0;
        try {
            number = xbase::val(a->body.mid(at + 7, 20)).to_int();
        } catch (const std::exception&) {
            number = 0;
        }
        run.error(int(number), to.error_tag_default ? to.error_tag_default : in_error::invalid_access);
        return std::nullopt;
    }
    return a->body;
}

std::optional<QString> post_download(run_context& run, const channel_request& fields)
{
    return post_form(run, fields, {QStringLiteral("in_path"), QByteArrayLiteral("ISO-8859-1"), in_error::no_bookings, {}});
}

int scan_answer(run_context& run, const QString& body, QLatin1StringView root, Qt::CaseSensitivity cs,
                const scan_hooks& hooks, const QString& status)
{
    const qsizetype at = body.indexOf(root, 0, cs);
    if (at < 0) {
        run.error(0, in_error::bad_data, in_error::no_words());
        return -1;
    }
    const int count = scan_bookings(run, body, hooks, at);
    if (count < 0)
        return -1;
    run.replace_status(status + QStringLiteral(": ") + QString::number(count));
    return count;
}

QString one_line(QString text, int longest)
{
    for (QChar& ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            ch = u' ';
    return text.trimmed().left(longest);
}

}  // namespace engines::sync
