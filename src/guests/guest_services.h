// The outside parties the guest form talks to, each an interface with nothing installed by
// default (the installation or a later part of the system installs the real one, tests
// install fakes; the cash program is engines::prices::cash_program, shared with the reservation form):
//   membership_service  the membership-address service and its dialog (organisation QTW)
//   crm_form            the outside customer form opened from the second match code (XEP)
//   guest_mirror        the MySQL mirror of the guest file (engines/guest_mirror.h)
//   blacklist_check     the blacklist alert of names and addresses being typed
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "engines/guests/guest_mirror.h"
#include "framework/forms/forms_fwd.h"
#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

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

using blacklist_hook = std::function<void(nelvform& form, const QString& key)>;

void set_membership_service(std::shared_ptr<membership_service> s);
membership_service* membership();
void set_crm_form(std::shared_ptr<crm_form> f);
crm_form* crm();
void set_blacklist_check(blacklist_hook c);
const blacklist_hook& blacklist();

// The membership service is on: organisation QTW and the code "active" of list
// "memaddrex" holding exactly "Y".
bool membership_active(nelv& n);
// Queues a guest whose transfer failed, once; written at once, outside any save.
void queue_membership(db::session& s, const QString& org, const QString& firm, const QString& guest);

}  // namespace guests
