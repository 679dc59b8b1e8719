/*
 * A call of confirm goes in stages: the throttle's wait, the current password against the user's
 * row, the rules through nelv, then the store. A wait still running ends it before the row is
 * read; after that the findings are collected and returned together, and the row is written only
 * when there are none. The nelv object lives as long as the password_change, so its findings are
 * cleared at the start of each confirm.
 */
#include "shell/password_change.h"

#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/user_password.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "shell/signon.h"
#include "shell/signon_throttle.h"
#include "framework/user_replication.h"

namespace shell {

namespace {

// Organisation and firm are picked as a pair on g_userorg alone: a user whose g_userorg is blank
// gets both values of the installation, even with g_userfirm filled.
nelv::owner_info owner()
{
    const auto& g = framework::g();
    const bool own = !xbase::rtrim(g.user.g_userorg).isEmpty();
    return {QStringLiteral("m_password"), true, own ? g.user.g_userorg : g.inst.g_org,
            own ? g.user.g_userfirm : g.inst.g_firm};
}

}  // namespace

password_change::password_change(db::session& s, user_replication* replication)
    : s_(s), replication_(replication), nelv1_(std::make_unique<nelv>(s, owner()))
{
    nelv1_->init();
}

password_change::~password_change() = default;

password_change_result password_change::confirm(const QString& user, const QString& current, const QString& new1,
                                                const QString& new2)
{
    password_change_result r;
    nelv& n = *nelv1_;
    n.clear_errors();
    const QString U = s_.padded(QStringLiteral("c_user"), QStringLiteral("usercode"), user);
    const QString P = framework::user_password::typed_form(current);
    // The current password is guessed no faster here than at the sign-on box: one count
    // for the user code in both.
    signon_throttle throttle;
    if (const int wait = throttle.wait_seconds(s_, U); wait > 0) {
        r.messages = QStringLiteral("Too many failed tries. Please wait %1 seconds and try again.").arg(wait);
        return r;
    }

    // The table is opened under an alias of its own, apart from c_user cursors under other names;
    // a second confirm finds the alias open and uses it again.
    db::cursor& u = s_.is_open(QStringLiteral("pw_c_user")) ? s_.at(QStringLiteral("pw_c_user"))
                                                            : s_.open(QStringLiteral("c_user"), QStringLiteral("pw_c_user"));
    u.set_order(QStringLiteral("lkey"));
    const bool found = u.seek(U, db::seek_mode::exact);
    // An unknown user code counts as a failed try like a wrong password, and found is tested first
    // because without a row there is nothing to compare.
    const bool verdict = found && signon::password_matches(u, P);
    if (verdict)
        throttle.succeeded(s_, U);
    else
        throttle.failed(s_, U);
    n.check(QStringLiteral("usercode"), QString(verdict ? QStringLiteral("Y") : QStringLiteral("N")));
    if (!verdict && n.errorm.isEmpty()) {
        const QString text = n.readlabel(QStringLiteral("LA"), QStringLiteral("errepass")) ? n.label() : QString();
        n.add_finding({}, text.isEmpty() ? QStringLiteral("Existing Password Error") : text, n.errorp);
    }
    // the other complaints are gathered whatever the current password gave
    if (new1.isEmpty() || new1 != new2)
        n.check(QStringLiteral("usercode2"), QStringLiteral("N"));
    n.check(QStringLiteral("usercode3"), new1);
    if (new1 == current)
        n.check(QStringLiteral("usercode4"), QStringLiteral("N"));

    if (!n.errorm.isEmpty() || !found) {
        r.messages = n.findings();
        return r;
    }
    if (!framework::user_password::store(u, new1)) {
        r.messages = QStringLiteral("The password could not be stored. Please try again.");
        return r;
    }
    u.replace(QStringLiteral("cdate"), os::clock::now_value());
    u.replace(QStringLiteral("user"), framework::g().user.g_user);
    u.save(true);  // over changes another workstation made meanwhile
    // The row is saved by now, so a connection that fails skips only the copy and the result still
    // says changed.
    if (replication_ && !framework::g().inst.g_myuser.isEmpty() && replication_->connect()) {
        replication_->push_user(u);
        replication_->disconnect();
    }
    r.changed = true;
    return r;
}

}  // namespace shell
