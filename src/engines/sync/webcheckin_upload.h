// The web check-in upload (internet_one_upload_wr): per job of list "webupload" (a mail type
// with data type "R" reservations or "G" guests and its selection condition from the three
// parts of "webupload2") an XML document of the selected reservations (customer, paths, room
// bookings, bills and lines) or guests, Base64-encoded and posted with the mail type to
// in_path_wr. The room bookings of the sent reservations not yet checked in are marked fixed
// unless the service's keys page is off. 1 every job sent or empty, -1 at the first failure.
//
// The documents carry guests' personal data and the payment token `pinadi`: they go only over
// TLS (in_secure) unless the server is loopback, and neither the token nor the document
// reaches a status line, warning or the run log. The form fields are percent-encoded (the
// Base64 text holds "+", "/" and "=").
#pragma once

#include <QByteArray>
#include <QString>

#include "engines/sync/sync_fwd.h"
#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"

namespace engines::sync {

// The settings of one mail type (internet_one_upload_wrp): an entry under the mail type wins
// over the blank code's (webgeneric: the blank code's alone); empty conditions are ".F.".
struct webcheckin_settings {
    QString agent, fields, rooms, tabs, generic;
    static webcheckin_settings read(nelv& n, const QString& mail_type);
};

// The reservation document (internet_one_upload_wrr) of the current connection's house and
// its count; empty when no reservation is selected. Marks the room bookings fixed (above).
struct webcheckin_document {
    QByteArray xml;  // UTF-8
    int count = 0;
};
webcheckin_document webcheckin_reservations(run_context& run, const QString& condition, const webcheckin_settings& set);
// The guest document (internet_one_upload_wrg) of the house's guest file.
webcheckin_document webcheckin_guests(run_context& run, const QString& condition);

// "&lt;" "&gt;" "&amp;" "&apos;" "&quot;" replaced, in that order.
QString xmlentities(QString text);

// The reservation head `reser` stands on (a buffered cursor): each empty ruser01..ruser07
// takes the current connection's field, under the head's record lock; false (nothing
// changed) when the lock cannot be had. The caller stores the heads.
bool update_ruser(run_context& run, db::cursor& reser);

int internet_one_upload_wr(run_context& run);

}  // namespace engines::sync
