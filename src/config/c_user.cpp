/*
 * Builds the user editor and enforces who may see and store which users. The signed-on
 * administrator is captured once in admin_ and the threshold is read at the start; listed() and
 * may_store() then decide from these and the row's code, level and unit. Moves through the table
 * go through skip_unlisted(), actions through allowed(), and each save through save_checks(),
 * which also handles the password, since its input is bound to no field. Users are pulled from the
 * mirror when the form starts, and each change is pushed to it after the local save.
 */
#include "config/c_user.h"

#include <QLabel>

#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/security_level.h"
#include "framework/user_password.h"
#include "framework/user_replication.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace config {

namespace {

// Levels are compared as text, so both sides must first be brought to the stored form; a
// comparison that skips this could order them wrongly.
QString level2(const QString& level) { return framework::security_level::stored(level); }

}  // namespace

c_user::admin c_user::admin::signed_on()
{
    const auto& u = framework::g().user;
    return {level2(u.g_seclevel), xbase::alltrim(u.g_unit), xbase::rtrim(u.g_user)};
}

// The own row is listed whatever its level or unit. Otherwise the unit must match, unless the
// administrator has none, and the level decides: with threshold 20, an administrator at 10 sees
// levels below 10, while one at 30 sees levels up to and including 30.
bool c_user::listed(const admin& a, const QString& threshold, const QString& usercode, const QString& level,
                    const QString& unit)
{
    if (xbase::rtrim(usercode) == a.user)
        return true;
    if (!a.unit.isEmpty() && xbase::alltrim(unit) != a.unit)
        return false;
    const QString L = level2(a.level), T = level2(threshold), r = level2(level);
    return L < T ? r < L : r <= L;
}

// Stricter than listed() for the own row: the exception holds only while the level is unchanged.
// With threshold 20, an administrator at 30 who sets the own level to 40 falls through to the last
// line and is refused, as 40 is above 30.
bool c_user::may_store(const admin& a, const QString& threshold, const QString& usercode, const QString& level,
                       const QString& unit)
{
    const QString L = level2(a.level), T = level2(threshold), r = level2(level);
    if (xbase::rtrim(usercode) == a.user && r == L)
        return true;  // the own row at the own level
    if (!a.unit.isEmpty() && xbase::alltrim(unit) != a.unit)
        return false;  // an administrator of a unit keeps to its users
    return L < T ? r < L : r <= L;
}

// Takes the first two characters of the trimmed default in the "seclevelt" check row. A missing
// row and a blank default both give 20.
QString c_user::threshold()
{
    QString t;
    if (nelv1.readcheck(QStringLiteral("seclevelt")))
        t = xbase::alltrim(nelv1.c_check().text(QStringLiteral("adefault"))).left(2);
    return t.isEmpty() ? QStringLiteral("20") : level2(t);
}

c_user::c_user(framework::user_replication* mirror, QWidget* parent)
    : forms::config_editor(QStringLiteral("c_user"), {QStringLiteral("c_user"), QStringLiteral("c_user"), QStringLiteral("c_user1")},
                    parent),
      mirror_(mirror), admin_(admin::signed_on())
{
    // The house table serves show_house(). The edited table is selected again afterwards, so that
    // the work goes on in it.
    open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm"), QStringLiteral("lkey"));
    session().select(edited_alias());

    build.add_columns({{"usercode", "lkey"}, {"unit", "unit"}, {"seclevel"}, {"username"}});
    build.add_stamp_columns();

    using namespace forms;
    const auto checks = [](std::vector<page_item>& rows, std::initializer_list<const char*> fields) {
        for (const char* f : fields)
            rows.push_back(check(QString::fromLatin1(f)));
    };
    // forms::text is written out in this class because the member text() hides the name. The
    // password input is unbound, so what is typed reaches the row only through save_checks().
    std::vector<page_item> user{forms::text(QStringLiteral("usercode")), forms::text(QStringLiteral("username")),
                                forms::text(QStringLiteral("passwd")).unbound().into(passwd_), picker(QStringLiteral("seclevel")),
                                picker(QStringLiteral("u_void")), picker(QStringLiteral("u_access")), picker(QStringLiteral("u_possafe")),
                                check(QStringLiteral("autodates")), make<nelvprompt>(QStringLiteral("rights"))};
    // Gives the fields rights01 to rights08, padded to two digits.
    for (int i = 1; i <= 8; ++i)
        user.push_back(check(QStringLiteral("rights%1").arg(i, 2, 10, QLatin1Char('0'))));
    checks(user, {"msgspool", "userown", "userchio", "r_firm"});
    user.push_back(forms::text(QStringLiteral("number")));
    build.page(QStringLiteral("Page2"), column(std::move(user)));
    // passwd_ is set while the page is built, so it can be used only from here on.
    passwd_->setEchoMode(QLineEdit::Password);
    passwd_->setMaxLength(10);

    // the user's code shown on every page, never edited there
    const auto shown_code = [](const QString& name) {
        // Binds the usercode field again under another name, so each page has its own input for
        // the same value.
        return forms::text(QStringLiteral("usercode")).named(name).then([](QWidget* w) { w->setEnabled(false); });
    };
    house_ = new QLabel;
    house_->setObjectName(QStringLiteral("d_firm"));
    // House names come from a table; plain text keeps Qt from reading one as markup.
    house_->setTextFormat(Qt::PlainText);
    house_->setMinimumWidth(220);
    std::vector<page_item> settings{shown_code(QStringLiteral("usercode3")), picker(QStringLiteral("org")),
                                    forms::text(QStringLiteral("firm")).beside(house_)};
    for (const char* f : {"pos", "u_pay", "language"})
        settings.push_back(picker(QString::fromLatin1(f)));
    checks(settings, {"aroom", "aoptim", "aroomplan", "resercash", "nodragdrop"});
    settings.push_back(stamps());
    build.page(QStringLiteral("Page3"), column(std::move(settings)));

    nelvtextbox* unit = nullptr;
    build.page(QStringLiteral("Page4"), column({shown_code(QStringLiteral("usercode4")), forms::text(QStringLiteral("unit")).into(unit),
                                               memo(QStringLiteral("limitfirm")), memo(QStringLiteral("limitpath"))}));
    if (!admin_.unit.isEmpty())
        unit->disabled = true;  // an administrator of a unit cannot move users out of it

    db::cursor& c = *cursor(edited_alias());
    // Gives a new user the administrator's unit. This is needed when the unit input is disabled:
    // may_store() would refuse a row of another unit, and nobody could correct it in the form.
    bar->hooks.filldefault = [this, &c] { c.replace(QStringLiteral("unit"), admin_.unit); };
    bar->hooks.checkall = [this] { save_checks(); };
    bar->hooks.allowed = [this](const QString& action) { return allowed(action); };
    bar->hooks.addchildbefore = [this](const QString&) { passwd_->clear(); };
    bar->hooks.navrefreshadd = [this] {
        passwd_->clear();  // a stored password is never shown
        skip_unlisted();
        show_house();
    };
    bar->hooks.afterupdaterows = [this](const QString& mode) {
        if (mode == QLatin1String("D"))
            push(u'D');
        else
            push(bar->addmode() ? u'I' : u'U');
    };
    // The threshold comes first because the visibility rule needs it, and the pull comes before
    // the skip so that the rule is applied to the row the pull leaves current.
    on_start([this] {
        threshold_ = threshold();
        pull();
        skip_unlisted();
    });
    set_designed_size(720, 640);
}

QString c_user::text(const char* field) const
{
    const db::cursor& c = *cursor(edited_alias());
    return c.text(QString::fromLatin1(field));
}

// The same rule holds for every action, so the action's name is ignored. A refusal is shown to the
// user, with a fixed text when the label is missing.
bool c_user::allowed(const QString&)
{
    if (listed(admin_, threshold_, text("usercode"), text("seclevel"), text("unit")))
        return true;
    if (!nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("msgseclevel")))
        forms::messages::tell(QStringLiteral("Nelv - Users"), QStringLiteral("Error Security Level!"),
                              forms::notice_icon::warning, this);
    else
        forms::messages::tell(nelv1, QStringLiteral("msgseclevel"), forms::notice_icon::warning, this);
    return false;
}

void c_user::save_checks()
{
    db::cursor& c = *cursor(edited_alias());
    // The edited row already holds the new level, so the old one is read through this second
    // cursor.
    db::cursor& stored = *cursor(KeyCheck);
    const QString typed = passwd_->text().left(10);
    const bool is_new = bar->addmode();
    bool level_changed = false;
    if (!is_new && stored.seek(text("usercode"), db::seek_mode::exact))
        level_changed = level2(stored.text(QStringLiteral("seclevel"))) != level2(text("seclevel"));
    // A new user or a changed level needs a password that passes the check. A plain edit with the
    // input left blank checks nothing and keeps the stored password.
    if (is_new || level_changed)
        nelv1.check(QStringLiteral("passwd"), framework::user_password::typed_form(typed));
    // the level rule, whatever the menu let through
    if (may_store(admin_, threshold_, text("usercode"), text("seclevel"), text("unit"))) {
        nelv1.check(QStringLiteral("seclevel1"), QStringLiteral("Y"));
    } else {
        nelv1.check(QStringLiteral("seclevel1"), QStringLiteral("N"));
        // Guarantees that a refused level leaves an error even if the check row produced none.
        if (nelv1.errorm.isEmpty())
            nelv1.add_finding({}, QStringLiteral("Error Security Level!"), nelv1.errorp);
    }
    if (!xbase::alltrim(typed).isEmpty()) {
        if (!framework::user_password::store(c, typed))
            nelv1.add_finding(QStringLiteral("passwd"), QStringLiteral("The password could not be stored."), nelv1.errorp);
    } else if (level_changed && nelv1.errorm.isEmpty()) {
        // the level is part of the stored password: without a new one the user could no
        // longer sign on, and a blank one would let anybody in
        nelv1.add_finding(QStringLiteral("passwd"),
                          nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("msgpasswd"))
                              ? xbase::rtrim(nelv1.c_label().text(QStringLiteral("errorm")))
                              : QStringLiteral("The security level changed: please enter the password again."),
                          QStringLiteral("2"));
    }
}

void c_user::skip_unlisted()
{
    // The table layer has no filter of its own: moves pass over the users the
    // administrator may not see, in the direction of the move.
    db::cursor& c = *cursor(edited_alias());
    // Does nothing during an edit, which would lose its row, or off the ends of the table.
    // skipping_ stops the refresh at the end of this method from starting another skip through the
    // navrefreshadd hook.
    if (skipping_ || bar->editmode() || c.eof() || c.bof())
        return;
    const auto visible = [&] { return listed(admin_, threshold_, text("usercode"), text("seclevel"), text("unit")); };
    if (visible()) {
        last_key_ = c.key_value().text();
        return;
    }
    skipping_ = true;
    const long long from = c.recno();
    // The direction is inferred by comparing the current key with that of the last user shown: a
    // smaller key means the move went backwards.
    const int step = c.key_value().text() < last_key_ ? -1 : 1;
    bool found = false;
    // If no visible user lies in the direction of the move, the search starts again from the same
    // row the other way. Moving on past the last visible user thus returns to that user.
    for (int dir : {step, -step}) {
        c.go_record(from);
        while (c.skip(dir) && c.on_row())
            if (visible()) {
                found = true;
                break;
            }
        if (found)
            break;
    }
    // Standing past the last row makes later calls return at once and leaves the house name blank.
    if (!found)
        c.go_bottom(), c.skip(1);  // nobody to show
    else
        last_key_ = c.key_value().text();
    bar->navrefresh();
    skipping_ = false;
}

// The name is cleared when there is no current user or no house matches both org and firm, so the
// previous user's house never stays on display.
void c_user::show_house()
{
    db::cursor* firm = cursor(QStringLiteral("s_firm"));
    QString d;
    if (firm && !cursor(edited_alias())->eof() && firm->seek_fields({text("org"), text("firm")}, db::seek_mode::exact))
        d = xbase::alltrim(firm->text(QStringLiteral("descript")));
    house_->setText(d);
}

void c_user::pull()
{
    framework::user_replication::pull(session(), nelv1, *cursor(edited_alias()), mirror_);
}

void c_user::push(QChar mode)
{
    if (!mirror_ || framework::g().inst.g_myuser.isEmpty())
        return;
    if (!mirror_->connect())
        return;  // reported by the connection; the local change stands
    mirror_->push_user(*cursor(edited_alias()), mode);
    mirror_->disconnect();
}

}  // namespace config
