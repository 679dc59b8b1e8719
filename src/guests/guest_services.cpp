/*
 * Keeps the replaceable outside services of the guest form in function-local statics, so a slot is
 * built at its first use and stays empty until something is installed. A setter replaces what its
 * slot holds, and the matching getter hands out a raw pointer or reference while the slot keeps
 * its ownership. Separately, guests whose transfer failed are put into a table, one row per guest,
 * to wait for another sending.
 */
#include "guests/guest_services.h"

#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

namespace guests {

membership_service::~membership_service() = default;
crm_form::~crm_form() = default;

namespace {
std::shared_ptr<membership_service>& membership_slot()
{
    static std::shared_ptr<membership_service> s;
    return s;
}
std::shared_ptr<crm_form>& crm_slot()
{
    static std::shared_ptr<crm_form> s;
    return s;
}
blacklist_hook& blacklist_slot()
{
    static blacklist_hook s;
    return s;
}
}  // namespace

void set_membership_service(std::shared_ptr<membership_service> s) { membership_slot() = std::move(s); }
// Null while nothing is installed; the pointer is only sure to hold until the next
// set_membership_service.
membership_service* membership() { return membership_slot().get(); }
void set_crm_form(std::shared_ptr<crm_form> f) { crm_slot() = std::move(f); }
crm_form* crm() { return crm_slot().get(); }
void set_blacklist_check(blacklist_hook c) { blacklist_slot() = std::move(c); }
const blacklist_hook& blacklist() { return blacklist_slot(); }

bool membership_active(nelv& n)
{
    if (framework::g().inst.g_org.trimmed() != QLatin1String("QTW"))
        return false;
    // A successful code() leaves n on the row found, and control() below reads that row.
    if (!n.code(QStringLiteral("memaddrex"), xbase::value(QStringLiteral("active"))))
        return false;
    return n.control().trimmed() == QLatin1String("Y");
}

void queue_membership(db::session& s, const QString& org, const QString& firm, const QString& guest)
{
    const QString alias = QStringLiteral("memaddrexbuf");
    db::cursor* q = s.find(alias);
    if (!q) {
        q = &s.open(alias, alias);
        q->set_order(QStringLiteral("lkey"));
    }
    // All three key parts must match, so a guest that fails twice keeps its one row.
    if (q->seek_fields({org, firm, guest}, db::seek_mode::exact))
        return;
    q->append();
    q->replace(QStringLiteral("org"), xbase::value(org));
    q->replace(QStringLiteral("firm"), xbase::value(firm));
    q->replace(QStringLiteral("guest"), xbase::value(guest));
    q->replace(QStringLiteral("updts"), xbase::value(os::clock::now_value()));
    q->save_row();
}

}  // namespace guests
