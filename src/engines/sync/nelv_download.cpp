/*
 * Fetches one connection's new entries from the booking server through the run's HTTP client.
 * control_init_nelv puts the login on that client, and internet_one_download_nelv builds the
 * request from the connection's fields, posts it and lets is_reser decide who reads the answer.
 * Kinds 2 and 3 go whole to the participants or door key reader, other kinds through scan_answer.
 * Both functions work on the same run context, and a request or answer that can't be had ends the
 * download with -1.
 */
#include "engines/sync/nelv_download.h"

#include <QRegularExpression>

#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/net/http_client.h"
#include "engines/sync/answer_readers.h"
#include "engines/sync/channel_request.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/run_context.h"
#include "engines/sync/scan_bookings.h"
#include "engines/sync/server_login.h"

namespace engines::sync {

namespace {

// The encoding the answer declares first, replaced throughout by the name of the set the
// client has already decoded it from, so that a reader takes the declaration as it stands.
QString declared_as_decoded(QString body)
{
    static const QRegularExpression declared(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch m = declared.match(body);
    // An empty declaration is passed over, because replacing an empty text would insert the new
    // name around every character. encoding="UTF-8" becomes encoding="ISO-8859-1".
    if (m.hasMatch() && !m.captured(1).isEmpty())
        body.replace(m.captured(1), QStringLiteral("ISO-8859-1"));
    return body;
}

int hand_to_reader(run_context& run, const QString& kind, const QString& body)
{
    const bool participants = kind == u"2";
    const int result = participants ? answer_readers::participants()(run, declared_as_decoded(body))
                                    : answer_readers::roomkeys()(run, declared_as_decoded(body));
    // A negative result leaves the status line as it was, while 0 still counts as a success and is
    // shown as ": 0".
    if (result >= 0)
        run.replace_status(status_line(run, participants ? QStringLiteral("32") : QStringLiteral("33"),
                                       participants ? QStringLiteral("Participants entries transferred")
                                                    : QStringLiteral("Door key entries transferred")) +
                           QStringLiteral(": ") + QString::number(result));
    return result;
}

}  // namespace

void control_init_nelv(run_context& run)
{
    QString problem;
    const std::optional<server_login::login> login = server_login::open(run.root(), run.config(), problem);
    if (!login) {
        // Clearing the login keeps an earlier connection's user and password from staying on the
        // shared client. The failure is a warning here, not a return value.
        run.http().set_login({}, {});
        run.warning(connection_field(run, "id") + QStringLiteral(": ") + problem);
        return;
    }
    run.http().set_login(login->user, login->password);
}

int internet_one_download_nelv(run_context& run)
{
    const QString kind = connection_field(run, "is_reser");
    run_context::hand_over& members = run.hand_over_members();
    members.modifyregcode.clear();  // per connection: another connection's type never carries over
    nelv& config = run.config();
    // control() is read after code() has found the entry for this kind. The type is its characters
    // 17 and 18; a shorter text gives an empty type.
    if (config.code(QStringLiteral("is_reser"), xbase::value(kind)))
        members.modifyregcode = config.control().mid(16, 2).trimmed();

    std::optional<channel_request> fields = login_request(run, QStringLiteral("user"), QStringLiteral("passwd"));
    if (!fields)
        return -1;
    fields->add(QStringLiteral("count"), QString::number(stored_count(run)), false);
    fields->add(QStringLiteral("house"), connection_field(run, "in_house"));
    fields->add(QStringLiteral("type"), connection_field(run, "in_type"));
    const std::optional<QString> body = post_download(run, *fields);
    if (!body)
        return -1;

    if (kind == u"2" || kind == u"3")
        return hand_to_reader(run, kind, *body);
    const QString line = kind == u"1" ? status_line(run, QStringLiteral("31"), QStringLiteral("Web shop entries transferred"))
                                      : status_line(run, QStringLiteral("3"));
    return scan_answer(run, *body, QLatin1StringView("<bookings>"), Qt::CaseSensitive, {}, line);
}

}  // namespace engines::sync
