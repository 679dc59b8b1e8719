/*
 * Supplies what an upload needs around its own data: login fields for the request, amounts and
 * texts in the form the body carries, and a time stamp saved on the connection's stored row. Login
 * and text fields come from the current connection, while the stamp goes to the stored one.
 */
#include "engines/sync/upload_fields.h"

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"
#include "engines/sync/channel_request.h"
#include "engines/sync/run_context.h"
#include "engines/sync/run_errors.h"

namespace engines::sync::upload_fields {

QString field(run_context& run, const char* name) { return run.connection().text(QString::fromLatin1(name)).trimmed(); }

bool add_login(run_context& run, channel_request& fields)
{
    const std::optional<QString> password = connection_password(run);
    if (!password)
        return false;
    fields.add(QStringLiteral("user"), field(run, "in_user"));
    fields.add(QStringLiteral("passwd"), *password);
    fields.add(QStringLiteral("house"), field(run, "in_house"));
    return true;
}

QString cents(const xbase::decimal& amount)
{
    // 12.34 becomes 1234 and -0.5 becomes -50; scaling comes before rounding so that the cents
    // survive.
    return QString::number((amount * xbase::decimal(100)).round(0).to_int());
}

QString cleaned(QString text, QStringView from, QStringView to, QChar rest)
{
    for (QChar& ch : text) {
        // A character found in from is not tested further, so its replacement may itself be one of
        // the blanked signs; to must be at least as long as from.
        if (const qsizetype at = from.indexOf(ch); at >= 0)
            ch = to[at];
        else if (ch == u'%' || ch == u'+' || ch == u'=' || ch == u'\r' || ch == u'\n')
            ch = rest;
    }
    return text;
}

bool stamp_connection(run_context& run, const QString& name, const xbase::datetime& stamp)
{
    db::cursor& c = run.stored_connection();
    try {
        c.replace(name, xbase::value(stamp));
        run.session().save({&c});
    } catch (const db::error& e) {
        c.revert_all();
        run.error(0, in_error::bad_update, in_error::store_words(e));
        return false;
    }
    return true;
}

}  // namespace engines::sync::upload_fields
