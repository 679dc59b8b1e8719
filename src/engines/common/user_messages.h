// user_messages: messages between the users of an installation. Every user has one mailbox
// row (s_msg); a message is put in front of what the mailbox holds, under a three-line header
// (date, sender, recipients), and the text is kept in 20 parts of 254 characters, so the
// oldest text beyond 5080 characters falls off. A mailbox is changed only under its row's
// lock and read again once locked, so two workstations writing one mailbox lose nothing.
//
// Recipients text: one entry per line (CR LF): a user code, or "*" and a security level for
// every user of that level who has a mailbox.
#pragma once

#include <array>
#include <vector>

#include <QString>
#include <QStringList>

#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::common {

class user_messages {
public:
    static constexpr int part_count = 20;
    static constexpr int part_width = 254;
    static constexpr int presence_seconds = 420;
    using parts = std::array<QString, part_count>;

    static parts split_msg(const QString& text);
    static QString combine_msg(const parts& p);
    // The mailbox text of the cursor's current s_msg row.
    static QString mailbox_text(const db::cursor& box);
    static void set_mailbox_text(db::cursor& box, const QString& text);

    // Signed on: the timer ticked within the last 420 seconds.
    static bool present(const xbase::datetime& lastcheck, const xbase::datetime& now);
    static bool unread(const xbase::datetime& lastmsg, const xbase::datetime& lastread);

    // The header of a message to `to` (the entries), labelled by code list "msgheader", from
    // the user of `state`.
    static QString header(nelv& n, const framework::globals& state, const QStringList& to);

    // Puts the message into every selected mailbox; true when each was written. Rows written
    // before a refused lock or save stay written. Works in `s` (its s_msg and c_user when
    // open, left as they were found), from the user of `state`.
    static bool sendmessage(nelv& n, const framework::globals& state, db::session& s, const QString& recipients,
                            bool urgent, bool active_only, const QString& body);

    // A row of the messages form's recipients list: a user (with the state of his mailbox)
    // or a security level ("*20").
    struct recipient {
        QString entry;          // user code trimmed, or "*" + level
        QString picture;        // "usermsg11" present and unread .. "usermsg00"
        bool mailbox = false;   // the user has a mailbox row
        xbase::datetime lastread;
        // The user code and the time of the last reading; empty for levels and users
        // without a mailbox.
        QString tooltip() const;
    };
    // Users of level "29" or lower whose house list allows the installation's or the user's
    // own house, by code; then one row per such level. One read of c_user and one of s_msg.
    static std::vector<recipient> recipients(db::session& s, const framework::globals& state,
                                             const xbase::datetime& now);

    // The entries of a recipients text, blank lines left out.
    static QStringList entries(const QString& recipients);
};

}  // namespace engines::common
