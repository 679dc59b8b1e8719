/*
 * Judges a user code and password and, on success, loads the user's record into the global session
 * variables. sign_on() goes through the throttle, the record, its folder and house limits and the
 * password, then through a required password change. The caller's preparation may run while the
 * password is checked, so the globals can be filled before the verdict is known and are put back
 * on a refusal. Messages gather in nelv1_, which is cleared at the start of each try; an empty
 * errorm there is what lets the later steps go on.
 */
#include "shell/signon.h"

#include "framework/house_key.h"
#include "framework/printer_rule.h"

#include <algorithm>
#include <future>
#include <vector>

#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>

#include "framework/globals.h"
#include "framework/house_access.h"
#include "framework/nelv.h"
#include "framework/user_password.h"
#include "platform/db/cursor.h"
#include "platform/db/record_fields.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "shell/signon_throttle.h"

Q_LOGGING_CATEGORY(lc_signon, "hq.signon")

namespace shell {

namespace {

using xbase::rtrim;

const QString refused = QStringLiteral("Error User/Password!");

}  // namespace

signon::signon(db::session& s, QString current_folder, signon_throttle& throttle, workstation ws)
    : s_(s), folder_(std::move(current_folder)), throttle_(throttle), ws_(std::move(ws)),
      nelv1_(std::make_unique<nelv>(s, nelv::owner_info{QStringLiteral("m_signon"), false, {}, {}}))
{
}

signon::~signon() = default;

db::cursor& signon::users()
{
    // A c_user cursor already open in the session is returned as it stands. Only one opened here
    // is put on lkey, the order sign_on() needs for its seek by user code.
    if (db::cursor* c = s_.find(QStringLiteral("c_user")))
        return *c;
    db::cursor& c = s_.open(QStringLiteral("c_user"), QStringLiteral("c_user"));
    c.set_order(QStringLiteral("lkey"));
    return c;
}

bool signon::password_matches(const db::cursor& u, const QString& password)
{
    return framework::user_password::row_matches(u, password);
}

bool signon::folder_allowed(const QString& limitpath, const QString& folder)
{
    return framework::house_access::folder_allowed(limitpath, folder);
}

bool signon::house_allowed(const QString& limitfirm, const QString& orgfirm)
{
    return framework::house_access::allowed(limitfirm, orgfirm);
}

void signon::choose_printers(db::session& s, const workstation& ws)
{
    // Without a matching rule both printer globals keep the values they had.
    const std::optional<framework::printer_rule::printers> p = framework::printer_rule::for_session(s, ws.printer_session());
    if (!p)
        return;
    auto& u = framework::g().user;
    u.g_printerdefault = p->printer;
    u.g_printerposdefault = p->printerpos;
}

void signon::rewrite_to_hash(db::cursor& u, const QString& password)
{
    // Runs only after the password has matched, so the typed text is the right one to hash. Rows
    // already in the hash form are left alone.
    if (!framework::user_password::row_has_codes_only(u))
        return;
    if (!framework::user_password::store(u, password)) {
        qCWarning(lc_signon) << "no hash could be made; the record keeps its old form";
        return;
    }
    try {
        u.save(true);
    } catch (const db::error& e) {
        // the sign-on stands; the next one tries the rewrite again
        u.revert_row();
        qCWarning(lc_signon).noquote() << "the record keeps its old form:" << e.message();
    }
}

void signon::set_session_variables(db::cursor& u)
{
    using sv = framework::session_variables;
    // The user row's fields the session keeps (the rights, the house and the language below).
    static const db::record_fields<sv> user_fields{
        {"usercode", &sv::g_user}, {"username", &sv::g_username}, {"seclevel", &sv::g_seclevel}, {"unit", &sv::g_unit},
        {"autodates", &sv::g_autodates}, {"u_void", &sv::g_void}, {"u_pay", &sv::g_pay}, {"u_access", &sv::g_access},
        {"u_possafe", &sv::g_possafe}, {"r_firm", &sv::g_r_firm}, {"msgspool", &sv::g_msgspool}, {"userown", &sv::g_userown},
        {"userchio", &sv::g_userchio}, {"org", &sv::g_userorg}, {"firm", &sv::g_userfirm}, {"number", &sv::g_number},
        {"aroom", &sv::g_aroom}, {"aoptim", &sv::g_aoptim}, {"resercash", &sv::g_resercash}, {"aroomplan", &sv::g_aroomplan},
        {"nodragdrop", &sv::g_nodragdrop}, {"limitfirm", &sv::g_limitfirm}};
    auto& v = framework::g().user;
    user_fields.read(u, v);
    // The position in this array gives the field name: index 0 reads rights01 and index 7 reads
    // rights08, so the order must not change.
    bool* rights[] = {&v.g_r01, &v.g_r02, &v.g_r03, &v.g_r04, &v.g_r05, &v.g_r06, &v.g_r07, &v.g_r08};
    for (int i = 0; i < 8; ++i)
        *rights[i] = u.logical(QStringLiteral("rights%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    // Cleared first, so that a user without a house, or with one that s_firm does not hold, does
    // not keep the names of the user before.
    v.g_userorgc.clear();
    v.g_userfirmc.clear();
    if (!rtrim(v.g_userorg).isEmpty()) {
        db::cursor& f = s_.open(QStringLiteral("s_firm"), QStringLiteral("signon_s_firm"));
        f.set_order(QStringLiteral("lkey"));
        if (f.seek(framework::house_key(v.g_userorg, v.g_userfirm).key(), db::seek_mode::exact)) {
            v.g_userorgc = f.text(QStringLiteral("orgc"));
            v.g_userfirmc = f.text(QStringLiteral("firmc"));
        }
        s_.close(QStringLiteral("signon_s_firm"));
    }
    // the language first: the caller-identification entry is judged in the user's language,
    // as the menu will show it
    const QString language = u.text(QStringLiteral("language"));
    // A blank language falls back to the installation's own. This is the one value set here
    // outside the user variables, which is why sign_on() saves and restores it separately.
    framework::g().inst.g_language = rtrim(language).isEmpty() ? framework::g().inst.g_languageorg : language;
    {
        nelv screen(s_, nelv::owner_info{QStringLiteral("screen"), false, {}, {}});
        // Needs both the menu entry and a plus sign in the user name; a name without the sign
        // gives false even where the entry exists.
        v.g_tapi = !screen.popup(QStringLiteral("MU"), QStringLiteral("menu137")).isEmpty()
                   && u.text(QStringLiteral("username")).contains(u'+');
    }
    v.g_userpos = u.text(QStringLiteral("pos"));
}

// Has three outcomes: too early (wait_seconds above 0), refused (messages filled from the
// findings) and signed on. The order matters: cheap tests on the record come before the password,
// and nothing that changes the record runs until the password has matched.
signon_result signon::sign_on(const QString& user, const QString& password, const password_change_fn& change,
                              const signon_preparation& meanwhile)
{
    signon_result r;
    nelv& n = *nelv1_;
    n.clear_errors();
    const QString U = s_.padded(QStringLiteral("c_user"), QStringLiteral("usercode"), user);
    const QString P = framework::user_password::typed_form(password);
    // A try made too early returns before the password is looked at and is not counted, so it does
    // not lengthen the wait.
    if (const int wait = throttle_.wait_seconds(s_, U); wait > 0) {
        r.wait_seconds = wait;
        r.messages = QStringLiteral("Too many failed sign-ons. Please wait %1 seconds and try again.").arg(wait);
        return r;
    }

    db::cursor& u = users();
    // An unknown code makes the verdict false here, and the tests below are then skipped, since
    // there is no row to read.
    bool verdict = u.seek(U, db::seek_mode::exact);
    if (verdict && !rtrim(u.text(QStringLiteral("limitpath"))).isEmpty())
        verdict = folder_allowed(u.text(QStringLiteral("limitpath")), folder_);
    if (verdict && !rtrim(u.text(QStringLiteral("limitfirm"))).isEmpty()) {
        const auto& g = framework::g();
        // The house tested is the user's own where org is filled, otherwise the installation's.
        const QString house = rtrim(u.text(QStringLiteral("org"))).isEmpty() ? framework::house_key(g.inst.g_org, g.inst.g_firm).key()
                                                              : framework::house_key::of_row(u).key();
        verdict = house_allowed(u.text(QStringLiteral("limitfirm")), house);
    }
    // The password last. A hash check is slow by design; while it runs on another thread the
    // desk prepares what a successful sign-on shows, with the user's variables (and the
    // workstation's printers) in force, and throws it away, the variables restored, when the
    // sign-on is refused.
    bool variables_set = false, prepared = false;
    const framework::session_variables before = framework::g().user;
    const QString language_before = framework::g().inst.g_language;
    // Clearing the flags first makes a second call do nothing, so it can be called on every way
    // out. The discard step runs while the user's variables are still in force.
    const auto undo_preparation = [&] {
        if (!prepared)
            return;
        prepared = variables_set = false;
        if (meanwhile.discard)
            meanwhile.discard();
        framework::g().user = before;
        framework::g().inst.g_language = language_before;
    };
    if (verdict && meanwhile.prepare && !framework::user_password::row_has_codes_only(u)) {
        // row_check() itself is called on this thread; only the callable it returns runs on the
        // other one.
        std::future<bool> check = std::async(std::launch::async, framework::user_password::row_check(u, P));
        try {
            // Set before the work begins, so that an exception halfway through still makes
            // undo_preparation() restore the globals.
            prepared = variables_set = true;
            set_session_variables(u);
            choose_printers(s_, ws_);
            meanwhile.prepare();
        } catch (...) {
            // The check is waited for before the undo, so no check is still running when the
            // exception leaves this block.
            check.wait();
            undo_preparation();
            throw;
        }
        verdict = check.get();
        if (!verdict)
            undo_preparation();
    } else {
        verdict = verdict && password_matches(u, P);
    }
    n.check(QStringLiteral("usercode"), QString(verdict ? QStringLiteral("Y") : QStringLiteral("N")));
    // A refusal must leave some message, because the steps below take an empty errorm as success.
    if (!verdict && n.errorm.isEmpty())
        n.errorm = refused + QStringLiteral("\r\n");
    if (!verdict) {
        // Counted first, so that the number handed back includes this try.
        throttle_.failed(s_, U);
        r.failures = throttle_.failures(s_, U);
    }

    if (n.errorm.isEmpty()) {
        rewrite_to_hash(u, P);
        const auto ask_change = [&](const char* rule) {
            variables_set = false;  // read again from the record as it is after the change
            auto& v = framework::g().user;
            // Without the early preparation none of the user's variables is set yet, so the change
            // dialog gets these four by hand.
            v.g_user = u.text(QStringLiteral("usercode"));
            v.g_username = u.text(QStringLiteral("username"));
            v.g_seclevel = u.text(QStringLiteral("seclevel"));
            v.g_unit = u.text(QStringLiteral("unit"));
            // A missing change function counts as a change that was not made. The rule is then
            // checked with N, and the sign-on goes on only if that leaves errorm empty.
            if (!(change && change(P)))
                n.check(QString::fromLatin1(rule), QStringLiteral("N"));
            // the dialog may have stored a new password: read the record as it is now
            u.refresh_row();
        };
        // A password equal to the user code, in any case, must be changed at once. The age test is
        // the other branch, so at most one change is asked for.
        if (U.compare(P, Qt::CaseInsensitive) == 0) {
            ask_change("usercode2");
        } else {
            // Stays 0 when the rule usercode3 cannot be read, and passwords then do not expire. A
            // fraction is cut off, so 90.7 counts as 90 days.
            long long lifetime = 0;
            if (n.readcheck(QStringLiteral("usercode3")))
                lifetime = n.c_check().number(QStringLiteral("ndefault")).truncate(0).to_int();
            if (lifetime > 0) {
                const xbase::datetime changed = u.stamp(QStringLiteral("cdate"));
                // With a lifetime of 90, a password changed 90 days ago is due today and one
                // changed 89 days ago is not. A record without a change date is due at once.
                if (changed.empty() || changed.to_date().add_days(lifetime) <= os::clock::today())
                    ask_change("usercode3");
            }
        }
    }

    if (n.errorm.isEmpty()) {
        // Reached only when a required change was made as well. A declined change neither clears
        // the count nor adds to it.
        throttle_.succeeded(s_, U);
        // Skipped only when the early preparation set the variables and no password change
        // followed.
        if (!variables_set) {
            set_session_variables(u);
            choose_printers(s_, ws_);
        }
        r.signed_on = true;
        return r;
    }
    // Does nothing when no preparation ran or when the refused password already undid it.
    undo_preparation();
    r.messages = n.findings();
    return r;
}

}  // namespace shell
