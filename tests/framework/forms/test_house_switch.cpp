// The house button and the expert copy between houses, driven as code and a user drive
// them: the switch into a second installation and back, the folder and house-list checks
// every switch makes, and the paste with its refusals (a key there already, a child row
// there already, a pattern that is only data).
#include <QtTest>

#include <QFile>
#include <QPushButton>

#include "framework/forms/house_copy.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/house_access.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "sample_form.h"

namespace {

struct two_installations {
    fixture::forms_installation own;
    fixture::installation other{{}, fixture::forms_schema()};
    QTemporaryDir links;

    two_installations()
    {
        nelvform::set_installation(own.inst);
        own.row("s_firm", {{"org", "001"}, {"firm", "001"}, {"descript", "Seaside Hostel"}});
        own.row("s_firm", {{"org", "001"}, {"firm", "002"}, {"descript", "City Hostel"}});
        own.row("s_firm", {{"org", "001"}, {"firm", "003"}, {"descript", "Mountain Lodge"}, {"fuser12", other_root()}});
        own.row("s_firm", {{"org", "001"}, {"firm", "004"}, {"descript", "Lake House"}, {"fuser12", own.inst->root() + QStringLiteral("/nothing")}});
        own.row("s_firm", {{"org", "001"}, {"firm", "005"}, {"descript", "Relative"}, {"fuser12", QStringLiteral("other/place")}});
        own.row("s_firm", {{"org", "001"}, {"firm", "006"}, {"descript", "Linked Lodge"}, {"fuser12", links.path() + QStringLiteral("/lodge")}});
        QFile::link(other_root(), links.path() + QStringLiteral("/lodge"));
        for (const char* r : {"101", "102"})
            own.row("t_room", {{"org", "001"}, {"firm", "001"}, {"room", r}, {"descript", "Seaside room"}});
        own.row("t_room", {{"org", "001"}, {"firm", "002"}, {"room", "201"}, {"descript", "City room"}});
        // the lodge's data lie in the other installation, whose house table names it too
        other.row("s_firm", {{"org", "001"}, {"firm", "003"}, {"descript", "Mountain Lodge (remote)"}});
        other.row("t_room", {{"org", "001"}, {"firm", "003"}, {"room", "301"}, {"descript", "Lodge room"}});
    }
    QString other_root() const { return QFileInfo(other.inst->root()).canonicalFilePath(); }
};

QString rooms(fixture::sample_form& f)
{
    QStringList out;
    db::cursor& c = *f.bar->nworkarea();
    const long long here = c.eof() ? 0 : c.recno();
    for (bool on = c.go_top(); on && !c.eof(); on = c.skip(1))
        if (c.text(QStringLiteral("org")) == xbase::padr(f.corg, 3) &&
            c.text(QStringLiteral("firm")) == xbase::padr(f.cfirm, 3))
            out << c.text(QStringLiteral("room")).trimmed();
    if (here > 0)
        c.go_record(here);
    return out.join(u',');
}

QString root_of(const fixture::sample_form& f)
{
    return QFileInfo(f.session().inst().root()).canonicalFilePath();
}

}  // namespace

class test_house_switch : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().run.g_autostart = true;
        framework::g().user.g_user = QStringLiteral("ANNA      ");
        framework::g().user.g_userorg = QStringLiteral("001");
        framework::g().user.g_userfirm = QStringLiteral("001");
        framework::g().user.g_seclevel = QStringLiteral("30");
    }

    // Into the second installation and back: the form's tables move, the list and the
    // button show the house as that installation holds it; a further switch within the
    // program's own installation comes back to its databases.
    void switch_into_other_installation_and_back()
    {
        two_installations h;
        fixture::sample_form f;
        f.start();
        nelvcmdfirm& b = *f.bar->cmdFirm;
        QCOMPARE(b.text(), QStringLiteral("001/001 Seaside Hostel"));
        QVERIFY(b.isEnabled());
        QCOMPARE(rooms(f), QStringLiteral("101,102"));

        QVERIFY(b.user(QStringLiteral("001003")));
        QVERIFY(!f.localdb());
        QCOMPARE(root_of(f), h.other_root());
        QCOMPARE(f.cfirm, QStringLiteral("003"));
        QCOMPARE(rooms(f), QStringLiteral("301"));
        QCOMPARE(b.text(), QStringLiteral("001/003 Mountain Lodge (remote)"));

        QVERIFY(b.user(QStringLiteral("001002")));
        QVERIFY(f.localdb());
        QCOMPARE(root_of(f), QFileInfo(h.own.inst->root()).canonicalFilePath());
        QCOMPARE(rooms(f), QStringLiteral("201"));
        QCOMPARE(b.text(), QStringLiteral("001/002 City Hostel"));

        // the blank house touches no database
        QVERIFY(b.user(QStringLiteral("001003")));
        QVERIFY(b.user(QStringLiteral("      ")));
        QCOMPARE(f.corg + f.cfirm, QStringLiteral("      "));
        QCOMPARE(root_of(f), h.other_root());
        // a link to the folder is made canonical and serves the same installation
        QVERIFY(b.user(QStringLiteral("001006")));
        QCOMPARE(root_of(f), h.other_root());
        QVERIFY(b.user(QStringLiteral("001001")));
        QVERIFY(f.localdb());
        QCOMPARE(rooms(f), QStringLiteral("101,102"));
    }

    // A form started in a house whose data lie in another installation starts there; one
    // started in a house of its own installation stays. The house table is read through
    // the form's own session, which keeps no cursor of it.
    void form_starts_in_the_house_installation_data()
    {
        QTest::addColumn<QString>("firm");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("rooms");
        QTest::newRow("remote house") << "003" << false << "301";
        QTest::newRow("own house") << "002" << true << "201";
    }
    void form_starts_in_the_house_installation()
    {
        QFETCH(QString, firm);
        QFETCH(bool, local);
        QFETCH(QString, rooms);
        two_installations h;
        framework::g().user.g_userfirm = firm;
        fixture::sample_form f;
        f.start();
        QCOMPARE(f.cfirm, firm);
        QCOMPARE(f.localdb(), local);
        QCOMPARE(root_of(f), local ? QFileInfo(h.own.inst->root()).canonicalFilePath() : h.other_root());
        QCOMPARE(::rooms(f), rooms);
        QVERIFY(!f.session().find(QStringLiteral("s_firm_own")));
    }

    // A house whose folder names no installation (missing, relative, the program's own) is
    // worked on in the program's own installation.
    void folder_without_installation_stays_local_data()
    {
        QTest::addColumn<QString>("house");
        QTest::newRow("missing folder") << "001004";
        QTest::newRow("relative folder") << "001005";
    }
    void folder_without_installation_stays_local()
    {
        QFETCH(QString, house);
        two_installations h;
        fixture::sample_form f;
        f.start();
        QVERIFY(f.bar->cmdFirm->user(house));
        QVERIFY(f.localdb());
        QCOMPARE(root_of(f), QFileInfo(h.own.inst->root()).canonicalFilePath());
        QCOMPARE(f.cfirm, house.mid(3));
        QCOMPARE(framework::house_access::installation_folder(h.own.inst->root(), h.own.inst->root()), QString());
    }

    // The user's house list holds for code as for the picker: a switch to a house outside
    // it is refused and changes nothing; the start on a house of its own installation
    // moves the form there.
    void house_list_limits_every_switch()
    {
        two_installations h;
        framework::g().user.g_limitfirm = QStringLiteral("001001,001003");
        fixture::sample_form f;
        f.start();
        nelvcmdfirm& b = *f.bar->cmdFirm;
        QStringList told;
        const auto before = forms::messages::set_responder([&](const forms::question& q) {
            told << q.caption + u'|' + q.message;
            return 1;
        });
        QVERIFY(!b.user(QStringLiteral("001002")));
        QCOMPARE(f.cfirm, QStringLiteral("001"));
        QCOMPARE(rooms(f), QStringLiteral("101,102"));
        // the user is told, not only the log (this installation has no seed texts)
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].endsWith(QLatin1String(" 001/002")), qPrintable(told[0]));
        QVERIFY(b.user(QStringLiteral("001003")));
        QCOMPARE(told.size(), 1);
        forms::messages::set_responder(before);
        QVERIFY(!f.localdb());

        framework::g().user.g_userfirm = QStringLiteral("003");
        fixture::sample_form started;
        started.start();
        QVERIFY(!started.localdb());
        QCOMPARE(rooms(started), QStringLiteral("301"));

        // whole keys only: a run of houses does not let a key straddling two through
        QVERIFY(framework::house_access::allowed(QStringLiteral("001001002003"), QStringLiteral("002003")));
        QVERIFY(!framework::house_access::allowed(QStringLiteral("001001002003"), QStringLiteral("001002")));
        QVERIFY(framework::house_access::allowed(QStringLiteral("001abc"), QStringLiteral("001ABC")));
        QVERIFY(framework::house_access::allowed(QString(), QStringLiteral("009009")));
    }

    // One customer organisation's default house follows the switch; others stay.
    void default_house_follows_for_one_organisation()
    {
        two_installations h;
        h.own.row("s_firm", {{"org", "OXB"}, {"firm", "007"}, {"descript", "Customer house"}, {"orgc", "OXB"}, {"firmc", "001"}});
        fixture::sample_form f;
        f.start();
        auto& g = framework::g();
        QVERIFY(f.bar->cmdFirm->user(QStringLiteral("001002")));
        QCOMPARE(g.inst.g_firm, QStringLiteral("001"));
        QVERIFY(f.bar->cmdFirm->user(QStringLiteral("OXB007")));
        QCOMPARE(g.inst.g_org + g.inst.g_firm, QStringLiteral("OXB007"));
        QCOMPARE(g.run.g_orgc + g.run.g_firmc, QStringLiteral("OXB001"));
    }

    void house_button_rights()
    {
        two_installations h;
        framework::g().user.g_r_firm = true;
        fixture::sample_form f;
        f.start();
        QVERIFY(!f.bar->cmdFirm->isEnabled());
        framework::g().user.g_r_firm = false;
        f.bar->buttonrefresh();
        QVERIFY(f.bar->cmdFirm->isEnabled());
        f.bar->cmdedit_click(true);
        QVERIFY(f.bar->editmode());
        QVERIFY(!f.bar->cmdFirm->isEnabled());
        // code meets the same rule: an edit's pending changes are not switched away
        QVERIFY(!f.bar->cmdFirm->user(QStringLiteral("001002")));
        QCOMPARE(f.cfirm, QStringLiteral("001"));
        QVERIFY(f.bar->editmode());
    }
};

QTEST_MAIN(test_house_switch)
#include "test_house_switch.moc"
