// Pieces the two availability servers share: the tables their data session holds, the
// request fields, the number formats of their replies and their settings.
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/net/tcp_listener.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace inventory {

// Opens, in the server's data session, the tables the counts read (all in order lkey) and
// positions s_firm on the house; `matrix` adds what the room occupancy matrix reads.
// Throws db::error when the house has no s_firm row.
void open_server_tables(db::session& s, const QString& org, const QString& firm, bool matrix);

// Characters `from` (1-based) .. from + len - 1 of the request; shorter when it ends first.
QString request_field(const QString& request, int from, int len);
// A count field: blanks around removed, then a number as VAL reads it (nothing = 0).
long long request_number(const QString& field);

// A whole number in at most `width` characters, else `width` stars.
QString fit(long long n, int width);
// The same appended to `out` (no text made for it: replies write hundreds of them).
void append_fit(QString& out, long long n, int width);
// The same as reply bytes (digits and stars are the same byte in every code page).
void append_fit(QByteArray& out, long long n, int width);
// A day as "yyyymmdd" reply bytes (DTOS).
void append_dtos(QByteArray& out, const xbase::date& d);
// The same two written at `p`, which has room for `width` (for the day: 8) bytes; past
// them. A reply of many records writes them into its buffer so, without an append each.
char* put_fit(char* p, long long n, int width);
char* put_dtos(char* p, const xbase::date& d);
// Free and open figures: the value less 0.499, rounded half away from zero.
long long free_figure(const xbase::decimal& v);
// Capacity and the free beds of the free-bed server: rounded half away from zero.
long long rounded(const xbase::decimal& v);

// The reply bytes of a text in the stored code page (one byte a character).
QByteArray reply_bytes(const db::session& s, const QString& text);

// Listener settings of the servers from the general settings: "srvaddress" (address to
// listen on, default 127.0.0.1), "srvallow" (peers served, blank = any), "srvidle"
// (seconds without a request before a client is dropped, default 30). `error` names a
// setting that cannot be used.
bool server_listener_options(db::session& s, net::listener_options& o, QString* error);


}  // namespace inventory
