// The outside parties the guest form talks to, each an interface with nothing installed by
// default (the installation or a later part of the system installs the real one, tests
// install fakes; the cash program is engines::cash_program, shared with the reservation form):
//   membership_service  the membership-address service and its dialog (organisation QTW)
//   crm_form            the outside customer form opened from the second match code (XEP)
//   guest_mirror        the MySQL mirror of the guest file (only while g_mysql is set)
//   blacklist_check     the blacklist alert of names and addresses being typed
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "platform/xbase/value.h"

class nelvform;

namespace db {
class cursor;
class session;
}  // namespace db

class nelv;

namespace guests {

class membership_service {
public:
    virtual ~membership_service();
    // The dialog shown modally over the guest form, with the guest's membership number
    // (empty for a new guest).
    virtual void show_dialog(nelvform& guest_form, const QString& match2) = 0;
    // Sends the guest form's current guest; the membership number on success.
    virtual std::optional<QString> save_or_update(nelvform& guest_form, const QString& match2) = 0;
    // Sends the guests waiting in memaddrexbuf and removes those sent.
    virtual void process_queue() = 0;
};

class crm_form {
public:
    virtual ~crm_form();
    virtual void open(const QString& match2) = 0;
};

// A row the mirror gives of what other houses wrote: a guest (s_guest) or a stay-history
// row (s_guest_st), field by field; the pull puts it under the local house.
struct mirror_row {
    bool stay = false;     // a row of s_guest_st, else of s_guest
    bool deleted = false;  // deleted on the mirror (sy_deleted "X")
    std::vector<std::pair<QString, xbase::value>> fields;
};
struct mirror_changes {
    QString until;                 // the mirror's time the rows reach; empty: none came
    std::vector<mirror_row> rows;  // oldest first
};

class guest_mirror {
public:
    virtual ~guest_mirror();
    // One connection for the pushes of one save; false when the mirror cannot be reached.
    virtual bool open() { return true; }
    virtual void close() {}
    // Mode "I" insert, "U" update, "D" deleted; the cursor stands on the guest row. False
    // when the mirror refused or could not be reached.
    virtual bool push_guest(const db::cursor& guest, QChar mode) = 0;
    // A stay-history row (s_guest_st, the cursor on it), mode "U" or "D"; false likewise.
    virtual bool push_stay(const db::cursor& stay, QChar mode) = 0;
    // The guests and stay-history rows written by houses other than org+firm after `since`
    // (year-month-day hours:minutes:seconds); nullopt when the mirror cannot be reached.
    virtual std::optional<mirror_changes> changes_since(const QString& org, const QString& firm, const QString& since);
};

using blacklist_hook = std::function<void(nelvform& form, const QString& key)>;

void set_membership_service(std::shared_ptr<membership_service> s);
membership_service* membership();
void set_crm_form(std::shared_ptr<crm_form> f);
crm_form* crm();
void set_guest_mirror(std::shared_ptr<guest_mirror> m);
guest_mirror* mirror();
void set_blacklist_check(blacklist_hook c);
const blacklist_hook& blacklist();

// The membership service is on: organisation QTW and the code "active" of list
// "memaddrex" holding exactly "Y".
bool membership_active(nelv& n);
// Queues a guest whose transfer failed, once; written at once, outside any save.
void queue_membership(db::session& s, const QString& org, const QString& firm, const QString& guest);

}  // namespace guests
