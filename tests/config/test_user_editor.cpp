// The user editor as administrators of different levels drive it: whom each one lists and
// may act on, which levels each may give, and how passwords are stored.
#include <QtTest>

#include "../framework/config_fixture.h"
#include "config/c_user.h"
#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/user_password.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace {

using fixture::input;

struct users : fixture::installation {
    users()
    {
        nelvform::set_installation(inst);
        rule("", "c_user", "seclevelt", {{"adefault", "20"}});
        rule("", "c_user", "passwd", {{"nulla", "N"}});
        message("", "c_user", "passwd", "Please enter a password.");
        rule("", "c_user", "seclevel1", {{"range", "Y"}, {"afrom", "Y"}, {"ato", "Y"}});
        message("", "c_user", "seclevel1", "Level not allowed.");
        label("FC", "", "c_user", "msgpasswd", "Users", {{"errorm", "Enter the password again."}});
        for (const char* code : {"10", "15", "20", "30"})
            this->code("seclevel", QString::fromLatin1(code));
        user("CLERK", "10", "");
        user("NIGHT", "10", "U1");
        user("SENIOR", "15", "");
        user("SENIOR1", "15", "U1");
        user("ADMIN", "20", "");
        user("ADMIN1", "20", "U1");
        user("ROOT", "30", "");
    }
    void user(const char* code, const char* level, const char* unit)
    {
        row("c_user", {{"usercode", code}, {"seclevel", level}, {"unit", unit}, {"username", code}});
    }
    db::cursor& stored(const QString& code)
    {
        if (s->is_open(QStringLiteral("chk")))
            s->close(QStringLiteral("chk"));  // read what is stored now
        db::cursor& c = s->open(QStringLiteral("c_user"), QStringLiteral("chk"));
        c.set_order(QStringLiteral("lkey"));
        if (!c.seek(code, db::seek_mode::exact))
            qFatal("no user %s", qPrintable(code));
        return c;
    }
    QString field(const QString& code, const char* f)
    {
        db::cursor& c = stored(code);
        return c.text(QString::fromLatin1(f)).trimmed();
    }
};

void sign_on(const QString& code, const QString& level, const QString& unit)
{
    auto& u = framework::g().user;
    u.g_user = code.leftJustified(10);
    u.g_seclevel = level;
    u.g_unit = unit;
}

// The users the editor lets the administrator reach, in list order.
QStringList reachable(config::c_user& f)
{
    QStringList out;
    db::cursor& c = *f.cursor(QStringLiteral("c_user"));
    f.bar->cmdtop_click();
    for (int i = 0; i < 20 && !c.eof(); ++i) {
        const QString code = c.text(QStringLiteral("usercode")).trimmed();
        if (out.contains(code))
            break;
        out << code;
        f.bar->cmdnext_click();
    }
    return out;
}

bool edit(config::c_user& f, const QString& code)
{
    db::cursor& c = *f.cursor(QStringLiteral("c_user"));
    if (!c.seek(code.leftJustified(10), db::seek_mode::exact))
        return false;
    f.bar->cmdedit_click(true);
    return f.bar->editmode();
}

}  // namespace

class test_user_editor : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().run.g_autostart = true;
        forms::messages::set_responder([](const forms::question&) { return 1; });
    }

    // Below the threshold an administrator lists the lower levels, from it on the levels up
    // to the own; an administrator of a unit only its users; everybody themselves.
    void who_lists_whom_data()
    {
        QTest::addColumn<QString>("admin");  // code|level|unit
        QTest::addColumn<QString>("listed");
        QTest::newRow("front desk") << "CLERK|10|" << "CLERK";
        QTest::newRow("senior: lower levels") << "SENIOR|15|" << "CLERK,NIGHT,SENIOR";
        QTest::newRow("administrator: up to the own level") << "ADMIN|20|" << "ADMIN,ADMIN1,CLERK,NIGHT,SENIOR,SENIOR1";
        QTest::newRow("administrator of a unit") << "ADMIN1|20|U1" << "ADMIN1,NIGHT,SENIOR1";
        QTest::newRow("system administrator") << "ROOT|30|" << "ADMIN,ADMIN1,CLERK,NIGHT,ROOT,SENIOR,SENIOR1";
    }
    void who_lists_whom()
    {
        QFETCH(QString, admin);
        QFETCH(QString, listed);
        users h;
        const QStringList a = admin.split(u'|');
        sign_on(a[0], a[1], a[2]);
        config::c_user f;
        f.start();
        QCOMPARE(reachable(f).join(u','), listed);
        // an unlisted user cannot be edited, copied or deleted even when the cursor is put on it
        if (!listed.contains(QStringLiteral("ROOT"))) {
            QVERIFY(!edit(f, QStringLiteral("ROOT")));
            f.bar->cmdcopy_click();
            QVERIFY(!f.bar->editmode());
            f.bar->cmddelete_click();
            QCOMPARE(h.field(QStringLiteral("ROOT"), "seclevel"), QStringLiteral("30"));
        }
    }

    // Which level an administrator may give a user, checked at the save.
    void who_sets_which_level_data()
    {
        QTest::addColumn<QString>("admin");
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("saved");
        QTest::newRow("senior gives a lower level") << "SENIOR|15|" << "10" << true;
        QTest::newRow("senior gives the own level") << "SENIOR|15|" << "15" << false;
        QTest::newRow("administrator gives the own level") << "ADMIN|20|" << "20" << true;
        QTest::newRow("administrator gives a higher level") << "ADMIN|20|" << "30" << false;
        QTest::newRow("unit administrator, user of the unit") << "ADMIN1|20|U1" << "15" << true;
    }
    void who_sets_which_level()
    {
        QFETCH(QString, admin);
        QFETCH(QString, level);
        QFETCH(bool, saved);
        users h;
        const QStringList a = admin.split(u'|');
        sign_on(a[0], a[1], a[2]);
        config::c_user f;
        f.start();
        nelvbtns& b = *f.bar;
        b.cmdadd_click();
        QVERIFY(b.editmode());
        QVERIFY(forms::input(input<nelvtextbox>(f, "i_usercode"), xbase::value(QStringLiteral("NEWBIE"))));
        QVERIFY(forms::input(input<nelvcombobox>(f, "i_seclevel"), xbase::value(level)));
        QVERIFY(forms::input(input<nelvtextbox>(f, "i_passwd"), xbase::value(QStringLiteral("s3cret"))));
        b.cmdadd_click();
        QCOMPARE(!b.editmode(), saved);
        if (!saved) {
            QVERIFY(b.last_findings().contains(QStringLiteral("Level not allowed.")));
            return;
        }
        QCOMPARE(h.field(QStringLiteral("NEWBIE"), "unit"), a[2]);  // a new user joins the administrator's unit
    }

    // Passwords are stored as the hash over password and level, the codes 0; a changed level
    // asks for the password again instead of storing a blank one.
    void password_storage()
    {
        users h;
        sign_on(QStringLiteral("ADMIN"), QStringLiteral("20"), QString());
        config::c_user f;
        f.start();
        nelvbtns& b = *f.bar;
        // a new user without a password is refused by the rule
        b.cmdadd_click();
        QVERIFY(forms::input(input<nelvtextbox>(f, "i_usercode"), xbase::value(QStringLiteral("MAID"))));
        QVERIFY(forms::input(input<nelvcombobox>(f, "i_seclevel"), xbase::value(QStringLiteral("10"))));
        b.cmdadd_click();
        QVERIFY(b.editmode());
        QVERIFY(b.last_findings().contains(QStringLiteral("Please enter a password.")));
        QVERIFY(forms::input(input<nelvtextbox>(f, "i_passwd"), xbase::value(QStringLiteral("broom"))));
        b.cmdadd_click();
        QVERIFY2(!b.editmode(), qPrintable(b.last_findings()));
        QVERIFY(h.field(QStringLiteral("MAID"), "pwhash").startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!h.field(QStringLiteral("MAID"), "pwhash").contains(QStringLiteral("broom")));
        db::cursor& maid = h.stored(QStringLiteral("MAID"));
        QCOMPARE(maid.get_integer(maid.index_of(QStringLiteral("code1"))), 0LL);
        QVERIFY(framework::user_password::row_matches(h.stored(QStringLiteral("MAID")), QStringLiteral("broom")));
        QVERIFY(input<nelvtextbox>(f, "i_passwd").text().trimmed().isEmpty());  // never shown again

        // a changed level without a password is refused, the stored row untouched
        QVERIFY(edit(f, QStringLiteral("MAID")));
        QVERIFY(forms::input(input<nelvcombobox>(f, "i_seclevel"), xbase::value(QStringLiteral("15"))));
        b.cmdadd_click();
        QVERIFY(b.editmode());
        QVERIFY(b.last_findings().contains(QStringLiteral("Please enter a password.")) ||
                b.last_findings().contains(QStringLiteral("Enter the password again.")));
        QCOMPARE(h.field(QStringLiteral("MAID"), "seclevel"), QStringLiteral("10"));
        QVERIFY(framework::user_password::row_matches(h.stored(QStringLiteral("MAID")), QStringLiteral("broom")));
        // with the password typed again it signs on at the new level
        QVERIFY(forms::input(input<nelvtextbox>(f, "i_passwd"), xbase::value(QStringLiteral("mop"))));
        b.cmdadd_click();
        QVERIFY2(!b.editmode(), qPrintable(b.last_findings()));
        QCOMPARE(h.field(QStringLiteral("MAID"), "seclevel"), QStringLiteral("15"));
        QVERIFY(framework::user_password::row_matches(h.stored(QStringLiteral("MAID")), QStringLiteral("mop")));
        // a change of the name alone keeps the password
        QVERIFY(edit(f, QStringLiteral("MAID")));
        QVERIFY(forms::input(input<nelvtextbox>(f, "i_username"), xbase::value(QStringLiteral("Maria"))));
        b.cmdadd_click();
        QVERIFY2(!b.editmode(), qPrintable(b.last_findings()));
        QVERIFY(framework::user_password::row_matches(h.stored(QStringLiteral("MAID")), QStringLiteral("mop")));
    }

    // Without the "passwd" rule (an older installation) a changed level still asks for the
    // password rather than hashing a blank one.
    void changed_level_without_rule()
    {
        users h;
        h.s->execute(QStringLiteral("DELETE FROM c_check WHERE field = 'passwd'"));
        sign_on(QStringLiteral("ADMIN"), QStringLiteral("20"), QString());
        config::c_user f;
        f.start();
        QVERIFY(edit(f, QStringLiteral("CLERK")));
        QVERIFY(forms::input(input<nelvcombobox>(f, "i_seclevel"), xbase::value(QStringLiteral("15"))));
        f.bar->cmdadd_click();
        QVERIFY(f.bar->editmode());
        QCOMPARE(f.bar->last_findings(), QStringLiteral("Enter the password again."));
        QVERIFY(h.field(QStringLiteral("CLERK"), "pwhash").isEmpty());
    }
};

QTEST_MAIN(test_user_editor)
#include "test_user_editor.moc"
