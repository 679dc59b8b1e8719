/*
 * Picks the users a message can go to, formats the message and stores it in their mailbox rows.
 * The text of the recipients field is first cut into entries, the entries are turned into padded
 * user codes, and only then is a mailbox touched, one locked row at a time. Reading and writing a
 * mailbox both go through the same split into numbered part fields, so the two must agree on count
 * and width. The form's recipients list is built apart from this, from two plain reads joined in
 * memory, and it shares only the tests for presence and unread mail.
 */
#include "engines/common/user_messages.h"

#include <algorithm>
#include <set>

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include "framework/globals.h"
#include "framework/house_access.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines::common {

namespace {

const QString k_crlf = QStringLiteral("\r\n");

// The number is padded to two digits: 3 gives "msg03" and 20 gives "msg20".
QString part_field(int k) { return QStringLiteral("msg%1").arg(k, 2, 10, QChar(u'0')); }

// A cursor of `table` in the caller's session, or one of its own closed again at the end;
// the caller's order and record are put back.
class borrowed {
public:
    borrowed(db::session& s, const char* table) : s_(s), alias_(QString::fromLatin1(table))
    {
        // Whether the table is open has to be asked before opening it, since the answer decides in
        // the destructor between closing the cursor and restoring it.
        own_ = !s.is_open(alias_);
        c_ = own_ ? &s.open(alias_, alias_, db::buffering::row) : &s.at(alias_);
        order_ = c_->order();
        // Order and position are noted before the order is changed below. 0 stands for a cursor
        // that was on no row, and the destructor then moves it nowhere.
        at_ = c_->eof() || c_->bof() ? 0 : c_->recno();
        c_->set_order(QStringLiteral("lkey"));
    }
    ~borrowed()
    {
        // The order goes back before the record. Errors end here because an exception leaving a
        // destructor would end the program, above all when a failed send is already unwinding.
        try {
            if (own_) {
                s_.close(alias_);
                return;
            }
            c_->set_order(order_);
            if (at_ != 0)
                c_->go_record(at_);
        } catch (...) {
        }
    }
    db::cursor& operator*() const { return *c_; }
    db::cursor* operator->() const { return c_; }

private:
    db::session& s_;
    QString alias_;
    db::cursor* c_ = nullptr;
    bool own_ = false;
    QString order_;
    long long at_ = 0;
};

}  // namespace

// A part past the end of the text comes out empty: 300 characters give a first part of 254, a
// second of 46 and 18 empty ones.
user_messages::parts user_messages::split_msg(const QString& text)
{
    parts p;
    for (int k = 0; k < part_count; ++k)
        p[size_t(k)] = text.mid(k * part_width, part_width);
    return p;
}

QString user_messages::combine_msg(const parts& p)
{
    QString out;
    for (const QString& part : p)
        out += part;
    return out;
}

// Only the end of the joined text is trimmed. Trimming part by part would eat blanks that happen
// to fall on a border between two parts.
QString user_messages::mailbox_text(const db::cursor& box)
{
    parts p;
    for (int k = 1; k <= part_count; ++k)
        // a stored part is padded to its width; the text of the parts runs on regardless
        p[size_t(k - 1)] = box.text(part_field(k));
    return xbase::rtrim(combine_msg(p));
}

// Writes every part, the empty ones too, so nothing of a longer earlier text stays behind. It only
// fills the row's buffer; the caller holds the lock and saves.
void user_messages::set_mailbox_text(db::cursor& box, const QString& text)
{
    const parts p = split_msg(text);
    for (int k = 1; k <= part_count; ++k)
        box.replace(part_field(k), p[size_t(k - 1)]);
}

// The limit itself no longer counts: a check at 10:00:00 means present up to 10:06:59 and absent
// from 10:07:00. A user without any check is absent.
bool user_messages::present(const xbase::datetime& lastcheck, const xbase::datetime& now)
{
    return !lastcheck.empty() && lastcheck.add_seconds(presence_seconds) > now;
}

// A message stamped at the very time of the last reading counts as read.
bool user_messages::unread(const xbase::datetime& lastmsg, const xbase::datetime& lastread)
{
    return !lastmsg.empty() && lastmsg > lastread;
}

// The pair CR LF stands first in the pattern so that it is taken as one line end. Order and
// repeated entries are kept; sendmessage drops the repeats.
QStringList user_messages::entries(const QString& recipients)
{
    QStringList out;
    for (const QString& line : recipients.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out;
}

std::vector<user_messages::recipient> user_messages::recipients(db::session& s, const framework::globals& g,
                                                                const xbase::datetime& now)
{
    const QString house = framework::house_key(g.inst.g_org, g.inst.g_firm).key();
    const QString own = framework::house_key(g.user.g_userorg, g.user.g_userfirm).key();
    struct box {
        xbase::datetime lastmsg, lastread, lastcheck;
    };
    QHash<QString, box> boxes;
    boxes.reserve(512);
    s.read_rows(QStringLiteral("SELECT usercode, lastmsg, lastread, lastcheck FROM s_msg"), {},
                [&boxes](const std::vector<xbase::value>& r) {
                    // Keyed by the trimmed code, because the user rows below look their mailbox up
                    // by a trimmed code.
                    boxes[xbase::rtrim(r[0].text())] = {r[1].as_datetime(), r[2].as_datetime(), r[3].as_datetime()};
                    return true;
                });
    std::vector<recipient> out;
    out.reserve(size_t(boxes.size()) + 16);
    std::set<QString> levels;
    // users share a few house limits: each distinct one is judged once
    QHash<QString, bool> judged;
    s.read_rows(QStringLiteral("SELECT usercode, seclevel, limitfirm FROM c_user WHERE seclevel <= ? ORDER BY usercode"),
                {QStringLiteral("29")}, [&](const std::vector<xbase::value>& r) {
                    // Noted before the house test, so a level is listed even when none of its
                    // users passes that test.
                    levels.insert(r[1].text());
                    const QString& limit = r[2].text();
                    // A limit of nothing but blanks or control characters restricts nothing, and
                    // the user is listed without a house test.
                    if (std::any_of(limit.cbegin(), limit.cend(), [](QChar c) { return c.unicode() > u' '; })) {
                        auto j = judged.constFind(limit);
                        if (j == judged.constEnd())
                            j = judged.insert(limit, framework::house_access::allowed(limit, house)
                                                         || framework::house_access::allowed(limit, own));
                        if (!*j)
                            return true;
                    }
                    recipient row;
                    row.entry = xbase::rtrim(r[0].text());
                    row.picture = QStringLiteral("usermsg00");
                    if (auto b = boxes.constFind(row.entry); b != boxes.constEnd()) {
                        static const QString pictures[] = {QStringLiteral("usermsg00"), QStringLiteral("usermsg01"),
                                                           QStringLiteral("usermsg10"), QStringLiteral("usermsg11")};
                        const bool here = present(b->lastcheck, now), news = unread(b->lastmsg, b->lastread);
                        // Presence counts 2 and unread mail 1: present with unread mail is 3,
                        // "usermsg11"; present with nothing new is 2, "usermsg10".
                        row.picture = pictures[(here ? 2 : 0) + (news ? 1 : 0)];
                        row.mailbox = true;
                        row.lastread = b->lastread;
                    }
                    out.push_back(std::move(row));
                    return true;
                });
    // The set has already dropped repeated levels and sorted them as text.
    for (const QString& level : levels)
        out.push_back({u'*' + level, QStringLiteral("usermsg00"), false, {}});
    return out;
}

QString user_messages::recipient::tooltip() const
{
    if (!mailbox)
        return {};
    return entry + u' ' + (lastread.empty() ? QString() : QLocale::c().toString(lastread.to_qdatetime(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// The recipients line shows the entries as they were typed, so "*20" stays "*20" and is not
// spelled out into users. The second line end after it leaves a blank line before the body.
QString user_messages::header(nelv& n, const framework::globals& state, const QStringList& to)
{
    auto label = [&n](const char* code) {
        return xbase::padr(n.code_descript(QStringLiteral("msgheader"), QString::fromLatin1(code)), 16);
    };
    const QDateTime now = os::clock::now();
    return label("1") + QLocale::c().toString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss")) + k_crlf + label("2")
           + xbase::rtrim(state.user.g_user) + k_crlf + label("3") + to.join(QStringLiteral(", ")) + k_crlf
           + k_crlf;
}

bool user_messages::sendmessage(nelv& n, const framework::globals& state, db::session& s, const QString& recipients,
                                bool urgent, bool active_only, const QString& body)
{
    borrowed box(s, "s_msg");
    borrowed users(s, "c_user");
    const QStringList to = entries(recipients);
    // each mailbox once, however many entries select it, in the order first selected
    std::vector<QString> chosen;
    std::set<QString> seen;
    auto pick = [&](const QString& code) {
        if (seen.insert(code).second)
            chosen.push_back(code);
    };
    for (const QString& entry : to) {
        if (entry.startsWith(u'*')) {
            // "*20" is cut to "20" and padded to the field before it is compared with seclevel.
            const QString level = s.padded(QStringLiteral("c_user"), QStringLiteral("seclevel"), entry.mid(1));
            std::vector<QString> codes;
            s.read_rows(QStringLiteral("SELECT usercode FROM c_user WHERE seclevel = ? ORDER BY usercode"), {level},
                        [&codes](const std::vector<xbase::value>& r) {
                            codes.push_back(r[0].text());
                            return true;
                        });
            // Users of the level without a mailbox are passed over here, whereas a user named by
            // code gets a mailbox made below.
            for (const QString& code : codes)
                if (box->seek_fields({code}, db::seek_mode::exact))
                    pick(box->padded(QStringLiteral("usercode"), code));
            continue;
        }
        const QString code = box->padded(QStringLiteral("usercode"), entry);
        if (!box->seek(code, db::seek_mode::exact)) {
            box->append();
            box->replace(QStringLiteral("usercode"), code);
            try {
                box->save_row();
            } catch (const db::error& e) {
                // The appended row has to leave the buffer in either case, before giving up or
                // going on with the row the other workstation stored.
                box->revert_row();
                if (e.code() != db::errc::unique)
                    return false;   // the store refused the mailbox: the message did not go
                // another workstation made it at the same moment: take that one
                box->refresh();
            }
        }
        pick(code);
    }
    // Built once, so all mailboxes get the same header and time. The closing blank line parts the
    // message from the older text behind it.
    const QString text = header(n, state, to) + xbase::rtrim(body) + k_crlf + k_crlf;
    const xbase::datetime now = os::clock::now_value();
    for (const QString& code : chosen) {
        // A mailbox that has gone since it was selected is skipped and does not make the send
        // fail.
        if (!box->seek(code, db::seek_mode::exact))
            continue;
        if (active_only) {
            // Presence is judged on the stored row, not on a buffered copy that may be minutes
            // old. Leaving out an absent user still counts as success.
            box->refresh_row();
            if (!present(box->stamp(QStringLiteral("lastcheck")), now))
                continue;
        }
        // One mailbox is locked at a time, and the lock is given back before the next is sought.
        if (!box->lock())
            return false;
        try {
            // what another workstation wrote before the lock counts
            box->refresh_row();
            // The new text comes first, so the cut falls on the oldest: 200 characters before a
            // mailbox of 5000 make 5200, and the last 120 are dropped by split_msg.
            set_mailbox_text(*box, text + mailbox_text(*box));
            box->replace(QStringLiteral("lastmsg"), now);
            box->replace(QStringLiteral("msgurgent"), urgent);
            box->save_row(true);
        } catch (const db::error&) {
            // The pending changes are dropped while the row is still locked, then the lock is
            // released.
            box->revert_row();
            box->unlock();
            return false;
        }
        box->unlock();
    }
    return true;
}

}  // namespace engines::common
