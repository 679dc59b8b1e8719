// channel_request: the form post of a channel download, its fields written as key "=" value
// and joined by "&" in the order they are added, without percent-encoding (the channels read
// the body as it stands). Because nothing is encoded, a value holding "&", "=", "%", "+", a
// carriage return or a line feed would change which fields the channel reads: such a value
// is refused, and the download reports it without sending anything.
//
// post_download sends it for the current connection (POST, form content type, body in
// ISO-8859-1, to the trimmed in_server on port 443 with TLS when in_secure is set, else port
// 80, path in_path) and applies the answer tests every XML download shares: no answer (101),
// a status other than 200, an empty body, "<ERROR>" followed by the channel's number.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "engines/sync/sync_fwd.h"

namespace engines::sync {

struct scan_hooks;

class channel_request {
public:
    // `checked`: a value the connection's configuration gives (login, password, house,
    // type); numbers the download writes itself need no check.
    void add(const QString& key, const QString& value, bool checked = true);
    QString body() const;
    // The key of the first refused value, if any.
    std::optional<QString> refused_key() const;
    // A value a raw form body cannot carry.
    static bool refused(const QString& value);
    // Overwrites the values before they are let go (a password is among them).
    ~channel_request();

private:
    struct field {
        QString key, value;
        bool checked;
    };
    std::vector<field> fields_;
};

// A text field of the current connection (w_internet), trimmed.
QString connection_field(run_context& run, const char* name);
// The next booking number stored on the connection's own record (0 when it cannot be read).
long long stored_count(run_context& run);

// The clear password of the current connection (in_passwd, sealed); nothing after a
// reported error.
std::optional<QString> connection_password(run_context& run);
// A download's request begun with the connection's login under the channel's keys: the user
// (in_user) and the clear password; nothing after a reported error.
std::optional<channel_request> login_request(run_context& run, const QString& user_key, const QString& password_key);

// Where a form post goes and how its answer is judged: the connection's path field, the
// character set of the body, the error of an empty answer and, before the "<ERROR>" test, a
// check of the channel's own (false: it reported the error).
struct post_target {
    QString path_field;
    QByteArray charset;
    int empty_error = 0;
    std::function<bool(const QString& body)> before_error_tag;
    int error_tag_default = 0;  // the default error of "<ERROR>"; 0: invalid access
};

// The answer's text, or nothing after a reported error (the refusal of a field among them).
std::optional<QString> post_form(run_context& run, const channel_request& fields, const post_target& to);
// The same for a body the caller encoded itself (percent-encoded form fields).
std::optional<QString> post_encoded(run_context& run, const QByteArray& body, const post_target& to);
// A download: path in_path, ISO-8859-1, an empty answer is "no bookings".
std::optional<QString> post_download(run_context& run, const channel_request& fields);

// A download's answer: its booking list from the first `root` element on (`cs`: whether
// the tag's letter case counts; none is bad data), scanned with `hooks` into the import,
// then `status` + ": " + the count in place of the last status line. The bookings handed to
// the import, or -1 after a reported error.
int scan_answer(run_context& run, const QString& body, QLatin1StringView root, Qt::CaseSensitivity cs,
                const scan_hooks& hooks, const QString& status);

// A channel's own words as one line for the error display and the run log: control
// characters as blanks, trimmed, at most `longest` characters.
QString one_line(QString text, int longest = 200);

// Connection id, ": ", the in_status text of `code` (trimmed; `fallback` when empty).
QString status_line(run_context& run, const QString& code, const QString& fallback = {});

}  // namespace engines::sync
