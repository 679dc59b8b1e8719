// upload_fields: what the uploads to a channel share: the login fields every own-server
// upload begins with, the values they write (yyyymmdd days, whole cents, cleaned item texts)
// and the stamp of a connection written once the server accepted.
//
// The bodies travel without percent-encoding. The connection's values are refused when they
// hold a character that would change the fields the server reads (channel_request); texts of
// the house's own records (article and unit names, descriptions, control strings) cannot be
// refused without stopping the house's uploads, so after the replacements the channel expects
// their remaining "%", "+", "=", CR and LF become blanks ("?" in control strings).
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "engines/sync/sync_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::sync {

class channel_request;

namespace upload_fields {

// user, passwd (the connection's password, opened), house: false after a reported error.
bool add_login(run_context& run, channel_request& fields);

// A trimmed text field of the current connection.
QString field(run_context& run, const char* name);

// The amount in whole cents, halves away from zero, plain decimal with a leading minus.
QString cents(const xbase::decimal& amount);

// `text` with each character of `from` replaced by the one at its place in `to`, then the
// remaining characters a raw form body cannot carry replaced by `rest`.
QString cleaned(QString text, QStringView from, QStringView to, QChar rest = u' ');

// The connection's stored row (s_internet) gets `stamp` in `field`, saved at once; false
// after a reported failure (the buffer reverted).
bool stamp_connection(run_context& run, const QString& field, const xbase::datetime& stamp);

}  // namespace upload_fields

}  // namespace engines::sync
