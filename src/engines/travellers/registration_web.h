// registration_web: the texts exchanged with the registration web service of the
// installation. The send message (reservation, paths, main guest, further travellers) is
// written member by member in the order the service reads them, the strings escaped as JSON
// requires; the import answer is read with a JSON reader, so compact JSON and texts holding
// "}" or "]" are read right; the registration page's address carries its values
// percent-encoded. The settings rows ("scanweb" send, import, open) give URL, login,
// password and a flag, separated by commas.
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "engines/travellers/traveller_rules.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::travellers {

namespace registration_web {

struct service {
    QString url, login, password, flag;
    // A row that is there and names a URL; nothing when the function is off.
    static std::optional<service> parse(const QString& control);
    // The device-file entry that holds the password of the row `code` ("scanweb.send").
    static QString secret_name(const QString& code);
    // The control text as it may be stored: a password (`typed` apart, else a clear one in
    // the text's third field) goes sealed into the device file of the installation in
    // `root`, and the field keeps the mark "*". The text unchanged when there is nothing to
    // seal; nothing, with `problem`, when the device file refuses the entry.
    static std::optional<QString> seal_password(const QString& root, const QString& code, const QString& control,
                                                const QString& typed, QString& problem);
    // The rows of "scanweb" that still hold a password in the clear (written before
    // passwords were sealed, or by hand) sealed as above, each in its own write. Returns the
    // rows sealed; a row the device file refuses stays as it is and is named in `problem`.
    static int seal_stored_passwords(db::session& s, QString& problem);
};

struct path {
    int position = 0, number = 0;
    xbase::datetime arrival, departure;
};
struct reservation {
    QString org, firm, ident, reg, match2, regcode;
    int number = 0, count = 0;
    xbase::datetime arrival, departure;
    std::vector<path> paths;
};

QByteArray send_message(const reservation& r, const traveller& main, const std::vector<traveller>& further);
QByteArray import_request(const reservation& r, const QString& pos);

struct imported {
    enum class failure { none, unreadable, mismatch, guest, participants } what = failure::none;
    QString reg;                       // as the answer gives it
    std::optional<traveller> main;     // every main-guest field, empty where the answer has no key
    std::vector<traveller> further;    // by `no`, every field from lastname to email
    int highest = 0;                   // the highest traveller number of the answer
};
imported read_answer(const QByteArray& body, const reservation& r);

// The registration page of the reservation.
QUrl open_url(const QString& base, const reservation& r);

}  // namespace registration_web

}  // namespace engines::travellers
