// channel_connections: the rules of the channel connection rows (s_internet) that both the
// editor and the synchronisation cycle rely on.
//
// Credentials. in_passwd and passkey are kept sealed (framework::sealed_text) under the
// installation's channel pass phrase, in the file hqchannelkey.txt of the installation folder,
// readable and writable by its owner only (made with a random phrase the first time a
// credential is sealed). A sealed credential is tied to its row's id and field, so it does not
// open on another row; a copied row's credentials are sealed again under the new id at its
// save. What is stored, shown, logged or exported is the sealed text or "***", never the
// clear text; `open` is the one way back to it, for the code that sends it to the channel.
//
// Blocks. Rows with the same in_server and in_house form a block, which must name one house
// (org, firm) and one allotment (reg). A save that adds a row or moves one into a block
// (its server or channel house changed) is refused when the block already names another
// house or allotment; a save that changes house or allotment of a row in its block carries
// the change to every row of the block, in the same transaction.
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/db/db_fwd.h"

namespace engines::prices {

class channel_credentials {
public:
    static QString key_file_name() { return QStringLiteral("hqchannelkey.txt"); }
    // What every screen, log and export shows for a credential: "***" when one is stored,
    // blank when none.
    static QString shown(const QString& stored);
    // The sealed text (Base64) of `clear` for row `id`, field `field`; empty for an empty
    // `clear`. Nothing, with `problem`, when the key file cannot be had.
    static std::optional<QString> seal(const QString& root, const QString& id, const QString& field, const QByteArray& clear,
                                       QString& problem);
    // The clear credential of the current row of an s_internet cursor (`field` "in_passwd" or
    // "passkey"): empty when none is stored; nothing when it does not open (another row's,
    // changed, another installation's key) or the key file is missing or open to others.
    static std::optional<QByteArray> open(const QString& root, const db::cursor& row, const QString& field, QString& problem);
    // The sealed text of `stored` (sealed for `from_id`) sealed again for `to_id`; the same
    // text when the ids are equal or nothing is stored; nothing when it does not open.
    static std::optional<QString> reseal(const QString& root, const QString& stored, const QString& from_id, const QString& to_id,
                                         const QString& field, QString& problem);
    // A secret of a configuration entry (the control text of a code, e.g. "hungary;auth"),
    // sealed under the same pass phrase with the entry's name as context; empty for an empty
    // `clear`.
    static std::optional<QString> seal_entry(const QString& root, const QString& entry, const QByteArray& clear,
                                             QString& problem);
    // The clear secret of `stored` (sealed for `entry`); empty when nothing is stored; nothing
    // when it does not open.
    static std::optional<QByteArray> open_entry(const QString& root, const QString& entry, const QString& stored,
                                                QString& problem);
    // Overwrites clear bytes before they are let go.
    static void wipe(QByteArray& clear);
};

class channel_blocks {
public:
    struct member {
        QString id, in_server, in_house, org, firm, reg;
    };
    // The block members of `row` read from what is stored (not `row` itself), in id order.
    static std::vector<member> block_of(db::session& s, const member& row);
    // The first stored row of `row`'s block that names another house or allotment, if any.
    static std::optional<member> conflict(db::session& s, const member& row);
    // What a refusal names: the rule ("org_eq", "firm_eq", "reg_eq") and the other row's
    // value, for each part in which `other` differs from `row`.
    struct difference {
        QString rule;
        QString value;
    };
    static std::vector<difference> differences(const member& row, const member& other);
    // Gives house, allotment, user and change time of `row` to the other rows of its block
    // in `rows`, a buffered cursor over s_internet whose save joins the row's; returns how
    // many rows it changed. The cursor's position is not kept.
    static int carry(db::cursor& rows, const member& row, const QString& user);
    // The HTTP families send their credentials over TLS only when in_secure is on.
    static bool sends_over_http(const QString& in_stype);
};

}  // namespace engines::prices
