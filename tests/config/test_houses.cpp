// The house form and the house picker as an administrator and a front-desk user use them:
// the guest-file house a new or copied house gets from its typed key, the houses offered
// for it, who may change it and the accounts, the house type's flags, the combined hostel
// rule; the picker listing only the user's houses, keeping or choosing a house, sorting and
// cancelling.
#include <QtTest>

#include <QComboBox>
#include <QPushButton>

#include "../framework/config_fixture.h"
#include "config/m_firm.h"
#include "config/s_firm.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/shortcut_menu.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace {

std::shared_ptr<db::schema> house_schema()
{
    auto s = fixture::config_schema();
    QFile f(QStringLiteral(HQ_SCHEMA_DIR "/hqvar/s_article.tbl"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no s_article schema");
    s->add(db::table_def::parse(QString::fromUtf8(f.readAll()), QStringLiteral("hqvar")));
    return s;
}

struct houses : fixture::installation {
    houses() : fixture::installation({}, house_schema())
    {
        nelvform::set_installation(inst);
        row("s_firm", {{"org", "001"}, {"firm", "001"}, {"descript", "Seaside Hostel"}, {"orgc", "001"}, {"firmc", "001"},
                       {"addr2", "b"}, {"addr3", "Beach Road 1"}, {"addr4", "Brighton"}});
        row("s_firm", {{"org", "001"}, {"firm", "002"}, {"descript", "City Hostel"}, {"orgc", "001"}, {"firmc", "001"},
                       {"addr2", "c"}, {"addr4", "Greenwich"}});
        row("s_firm", {{"org", "001"}, {"firm", "003"}, {"descript", "Alpine Lodge"}, {"orgc", "001"}, {"firmc", "003"},
                       {"addr2", "a"}, {"addr4", "grindelwald"}});
        row("s_firm", {{"org", "002"}, {"firm", "001"}, {"descript", "Partner House"}, {"orgc", "002"}, {"firmc", "001"}});
        row("s_firm", {{"org", "002"}, {"firm", "009"}, {"descript", "Partner Annex"}, {"orgc", "002"}, {"firmc", "001"}});
        code("org", "001");
        code("org", "002");
        // house types: character 2 hides the fill-up column, character 20 makes a hotel
        code("housetype", "HOTEL", QStringLiteral(" Y") + QString(17, u' ') + QStringLiteral("Z"));
        code("housetype", "GONE", QStringLiteral("YYYY"), {{"delete", "Y"}});
        code("hostelbedl", "KY");
        code("hostelbedl", " N");
        rule("", "s_firm", "hostelbedl", {{"checktype", "IL"}, {"afield", "hostelbedl"}});
        message("", "s_firm", "hostelbedl", "Guests by room type needs a bed-category house.");
    }
    QString stored(const QString& orgfirm, const char* field)
    {
        db::cursor& c = s->is_open(QStringLiteral("chk")) ? s->at(QStringLiteral("chk")) : s->open(QStringLiteral("s_firm"), QStringLiteral("chk"));
        c.set_order(QStringLiteral("lkey"));
        c.refresh();
        if (!c.seek(orgfirm, db::seek_mode::exact))
            return QStringLiteral("<none>");
        return c.text(QString::fromLatin1(field));
    }
};

template <class W>
W& control(QWidget& f, const QString& name)
{
    W* w = f.findChild<W*>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return *w;
}

QString field(config::s_firm& f, const char* name)
{
    db::cursor& c = *f.bar->nworkarea();
    return c.text(QString::fromLatin1(name));
}

bool enter_value(config::s_firm& f, const char* name, const QString& v)
{
    return forms::input(*forms::find_control(&f, QString::fromLatin1(name)), xbase::value(v));
}

void go_to(config::s_firm& f, const QString& orgfirm)
{
    db::cursor& c = *f.bar->nworkarea();
    c.set_order(QStringLiteral("lkey"));
    QVERIFY(c.seek(orgfirm, db::seek_mode::exact));
    f.bar->navrefresh();
}

}  // namespace

class test_houses : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().run.g_autostart = true;
        framework::g().user.g_user = QStringLiteral("ADMIN     ");
        framework::g().user.g_seclevel = QStringLiteral("30");
    }

    // A new house typed as organisation 002, house 005 uses its own guest file and can name
    // itself in the guest-file list before it is stored.
    void new_house_takes_its_own_guest_file()
    {
        houses h;
        config::s_firm f;
        f.start();
        f.bar->cmdadd_click();
        QVERIFY(f.bar->editmode());
        QVERIFY(enter_value(f, "i_org", QStringLiteral("002")));
        QVERIFY(enter_value(f, "i_firm", QStringLiteral("005")));
        QVERIFY(enter_value(f, "i_descript", QStringLiteral("Riverside")));
        QCOMPARE(field(f, "orgc"), QStringLiteral("002"));
        QCOMPARE(field(f, "firmc"), QStringLiteral("005"));
        f.refresh_form();
        QCOMPARE(f.guest_file_houses(), (QStringList{"001", "009", "005"}));
        f.bar->cmdadd_click();
        QVERIFY(!f.bar->editmode());
        QCOMPARE(h.stored(QStringLiteral("002005"), "firmc"), QStringLiteral("005"));
    }

    // A copy forgets the guest-file house and takes it from the key part left first.
    void copy_takes_guest_file_from_first_key_left_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("orgc");
        QTest::addColumn<QString>("firmc");
        QTest::newRow("organisation first") << "i_org" << "002" << "002" << "001";
        QTest::newRow("house code first") << "i_firm" << "005" << "001" << "005";
    }
    void copy_takes_guest_file_from_first_key_left()
    {
        QFETCH(QString, first);
        QFETCH(QString, value);
        QFETCH(QString, orgc);
        QFETCH(QString, firmc);
        houses h;
        config::s_firm f;
        f.start();
        go_to(f, QStringLiteral("001001"));
        f.bar->cmdcopy_click();
        QVERIFY(f.bar->addmode());
        QCOMPARE(field(f, "orgc"), QStringLiteral("   "));
        QVERIFY(forms::input(*forms::find_control(&f, first), xbase::value(value)));
        QCOMPARE(field(f, "orgc"), orgc);
        QCOMPARE(field(f, "firmc"), firmc);
    }

    // Level 29 sees the guest-file house and the accounts but cannot change them, level 30
    // can; the list of guest-file houses offers every house of the organisation, also to a
    // user limited to two houses.
    void administrator_only_inputs_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("open");
        QTest::newRow("level 29") << "29" << false;
        QTest::newRow("level 30") << "30" << true;
    }
    void administrator_only_inputs()
    {
        QFETCH(QString, level);
        QFETCH(bool, open);
        houses h;
        framework::g().user.g_seclevel = level;
        framework::g().user.g_limitfirm = QStringLiteral("001001,001002");
        config::s_firm f;
        f.start();
        go_to(f, QStringLiteral("001001"));
        f.bar->cmdedit_click();
        QVERIFY(f.bar->editmode());
        for (const QString& n : f.admin_inputs())
            QVERIFY2(control<QWidget>(f, n).isEnabled() == open, qPrintable(n));
        QVERIFY(control<QWidget>(f, QStringLiteral("i_colr")).isEnabled());
        QVERIFY(control<QWidget>(f, QStringLiteral("i_descript")).isEnabled());
        QCOMPARE(f.guest_file_houses(), (QStringList{"001", "002", "003"}));
    }

    // A user with a house list may change only those houses.
    void house_list_limits_changes()
    {
        houses h;
        framework::g().user.g_limitfirm = QStringLiteral("001001,001002");
        config::s_firm f;
        f.start();
        go_to(f, QStringLiteral("001003"));
        f.bar->cmdedit_click();
        QVERIFY(!f.bar->editmode());
        go_to(f, QStringLiteral("001002"));
        f.bar->cmdedit_click();
        QVERIFY(f.bar->editmode());
    }

    // Another organisation in orgc offers its houses and blanks the shown house; the stored
    // house code stays until one is chosen.
    void other_guest_file_organisation()
    {
        houses h;
        config::s_firm f;
        f.start();
        go_to(f, QStringLiteral("001002"));
        f.bar->cmdedit_click();
        QVERIFY(enter_value(f, "i_orgc", QStringLiteral("002")));
        auto& firmc = control<nelvcombobox>(f, QStringLiteral("i_firmc"));
        QCOMPARE(f.guest_file_houses(), (QStringList{"001", "009"}));
        QCOMPARE(firmc.currentText().trimmed(), QString());
        QCOMPARE(field(f, "firmc"), QStringLiteral("001"));
        QCOMPARE(field(f, "orgc"), QStringLiteral("002"));
        QVERIFY(enter_value(f, "i_firmc", QStringLiteral("009")));
        QCOMPARE(field(f, "firmc"), QStringLiteral("009"));
    }

    void house_type_flags_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("type1");
        QTest::addColumn<QString>("type2");
        QTest::newRow("hotel") << "HOTEL" << (QStringLiteral(" Y") + QString(13, u' ')) << (QStringLiteral("   Z") + QString(11, u' '));
        QTest::newRow("unknown code") << "NOPE" << QString(15, u' ') << QString(15, u' ');
        QTest::newRow("marked deleted") << "GONE" << QString(15, u' ') << QString(15, u' ');
    }
    void house_type_flags()
    {
        QFETCH(QString, type);
        QFETCH(QString, type1);
        QFETCH(QString, type2);
        houses h;
        config::s_firm f;
        f.start();
        go_to(f, QStringLiteral("001001"));
        f.bar->cmdedit_click();
        QVERIFY(enter_value(f, "i_housetype", type));
        QCOMPARE(field(f, "housetype1"), type1);
        QCOMPARE(field(f, "housetype2"), type2);
    }

    // An article number typed into a local tax is padded to 8; the name beside it is the
    // house's article of that number, else empty; the order button's menu re-sorts every picker.
    void article_fields()
    {
        houses h;
        h.row("s_article", {{"org", "001"}, {"firm", "001"}, {"article", "CITYTAX"}, {"artd1", "City tax"}});
        h.row("s_article", {{"org", "001"}, {"firm", "002"}, {"article", "AB"}, {"artd1", "Other house's article"}});
        h.label(QStringLiteral("MU"), {}, {}, QStringLiteral("popup014_1"), QStringLiteral("Articles by code"));
        h.label(QStringLiteral("MU"), {}, {}, QStringLiteral("popup014_2"), QStringLiteral("Articles by matchcode"));
        config::s_firm f;
        f.start();
        go_to(f, QStringLiteral("001001"));
        f.bar->cmdedit_click();
        QVERIFY(enter_value(f, "i_ltax3", QStringLiteral("AB")));
        QCOMPARE(field(f, "ltax3"), QStringLiteral("AB      "));
        QCOMPARE(control<QLineEdit>(f, QStringLiteral("d_ltax3")).text(), QString());
        QVERIFY(enter_value(f, "i_ltax", QStringLiteral("CITYTAX")));
        QCOMPARE(control<QLineEdit>(f, QStringLiteral("d_ltax")).text(), QStringLiteral("City tax"));
        // the order button's menu: the second entry sorts the pickers by match code
        QCOMPARE(framework::g().inst.g_ar_order, QStringLiteral("1"));
        QStringList offered;
        framework::g().run.g_autostart = false;   // a desk, where menus open
        forms::shortcut_menu::set_responder([&](const forms::shortcut_menu& menu) {
            for (const auto& e : menu.entries())
                offered << QString::number(e.bar) + (e.checked ? QStringLiteral("*") : QString());
            return forms::shortcut_menu::choice{forms::shortcut_menu::main_name, 2};
        });
        f.findChild<QPushButton*>(QStringLiteral("cmdorderar"))->click();
        forms::shortcut_menu::set_responder({});
        QCOMPARE(offered, (QStringList{QStringLiteral("1*"), QStringLiteral("2")}));
        QCOMPARE(framework::g().inst.g_ar_order, QStringLiteral("2"));
    }

    // Day counts read empty while 0 and times with two-digit minutes; leaving them as shown
    // stores the numbers unchanged.
    void counts_and_times_as_shown()
    {
        houses h;
        config::s_firm f;
        f.start();
        go_to(f, QStringLiteral("001001"));
        f.bar->cmdedit_click();
        f.bar->nworkarea()->replace(QStringLiteral("checkinh"), xbase::value(xbase::decimal(15)));
        f.refresh_form();
        auto& canceld = control<nelvtextbox>(f, QStringLiteral("i_canceld"));
        auto& minute = control<nelvtextbox>(f, QStringLiteral("i_checkinm"));
        QCOMPARE(canceld.text(), QString());
        QCOMPARE(minute.text(), QStringLiteral("00"));
        QVERIFY(forms::confirm(canceld));
        QVERIFY(forms::confirm(minute));
        QVERIFY(enter_value(f, "i_confd", QStringLiteral("5")));
        f.bar->cmdadd_click();
        QVERIFY(!f.bar->editmode());
        QCOMPARE(h.stored(QStringLiteral("001001"), "descript").trimmed(), QStringLiteral("Seaside Hostel"));
        db::cursor& c = h.s->at(QStringLiteral("chk"));
        QCOMPARE(c.get_integer(c.index_of(QStringLiteral("canceld"))), 0LL);
        QCOMPARE(c.get_integer(c.index_of(QStringLiteral("checkinm"))), 0LL);
        QCOMPARE(c.get_integer(c.index_of(QStringLiteral("checkinh"))), 15LL);
        QCOMPARE(c.get_integer(c.index_of(QStringLiteral("confd"))), 5LL);
    }

    // The combined rule: character 5 of housetype2 with hostelbedc, applied only when
    // hostelbedc is filled.
    void hostel_bed_rule_data()
    {
        QTest::addColumn<QString>("type2");
        QTest::addColumn<QString>("bedc");
        QTest::addColumn<bool>("saved");
        QTest::newRow("bed-category house, Y") << "    K" << "Y" << true;
        QTest::newRow("hostel, Y") << "     " << "Y" << false;
        QTest::newRow("hostel, N") << "     " << "N" << true;
        QTest::newRow("empty: not applied") << "     " << "" << true;
    }
    void hostel_bed_rule()
    {
        QFETCH(QString, type2);
        QFETCH(QString, bedc);
        QFETCH(bool, saved);
        houses h;
        config::s_firm f;
        f.start();
        go_to(f, QStringLiteral("001001"));
        f.bar->cmdedit_click();
        f.bar->nworkarea()->replace(QStringLiteral("housetype2"), xbase::value(type2));
        QVERIFY(enter_value(f, "i_hostelbedc", bedc));
        f.bar->cmdadd_click();
        QCOMPARE(!f.bar->editmode(), saved);
        if (!saved)
            QVERIFY(f.bar->last_findings().contains(QStringLiteral("bed-category")));
    }

    // A house that signs on the German device cannot keep own numbering: refused at its
    // save, whichever of the two was changed; other fiscal modes may number on their own.
    void own_numbering_with_german_signing_data()
    {
        QTest::addColumn<QString>("sigcreate");
        QTest::addColumn<QString>("invno_st");
        QTest::addColumn<bool>("saved");
        QTest::newRow("German, own numbering") << "6" << "Y" << false;
        QTest::newRow("German, running numbers") << "6" << "N" << true;
        QTest::newRow("Austrian, own numbering") << "2" << "Y" << true;
        QTest::newRow("none, own numbering") << " " << "Y" << true;
    }
    void own_numbering_with_german_signing()
    {
        QFETCH(QString, sigcreate);
        QFETCH(QString, invno_st);
        QFETCH(bool, saved);
        houses h;
        config::s_firm f;
        f.start();
        go_to(f, QStringLiteral("001001"));
        f.bar->cmdedit_click();
        f.bar->nworkarea()->replace(QStringLiteral("sigcreate"), xbase::value(sigcreate));
        f.bar->nworkarea()->replace(QStringLiteral("invno_st"), xbase::value(invno_st));
        f.bar->cmdadd_click();
        QCOMPARE(!f.bar->editmode(), saved);
        QCOMPARE(h.stored(QStringLiteral("001001"), "invno_st") == invno_st, saved);
        if (!saved)
            QVERIFY(f.bar->last_findings().contains(QStringLiteral("own numbering")));
    }

    // The picker lists the user's houses of the organisation only (whole keys, any case);
    // a requested house that is not listed gives the first.
    void picker_limited_by_user_houses_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("no limit") << "" << "002" << QStringList{"001", "002", "003"} << "002";
        QTest::newRow("two houses") << "001001,001003" << "002" << QStringList{"001", "003"} << "001";
        QTest::newRow("run of keys") << "002001001003" << "003" << QStringList{"003"} << "003";
        QTest::newRow("lower case") << "001abc;001002" << "002" << QStringList{"002"} << "002";
        QTest::newRow("none of the organisation") << "002001" << "001" << QStringList{} << "   ";
    }
    void picker_limited_by_user_houses()
    {
        QFETCH(QString, limit);
        QFETCH(QString, asked);
        QFETCH(QStringList, listed);
        QFETCH(QString, chosen);
        houses h;
        framework::g().user.g_limitfirm = limit;
        config::m_firm p(QStringLiteral("001"), asked);
        p.start();
        QCOMPARE(p.listed(), listed);
        QCOMPARE(p.l_firm, chosen);
        QCOMPARE(p.cmdOk->isEnabled(), !listed.isEmpty());
    }

    void picker_choices()
    {
        houses h;
        config::m_firm p(QStringLiteral("001"), QStringLiteral("001"));
        p.start();
        // another organisation keeps the house code where it has one
        p.org_changed(QStringLiteral("002"));
        QCOMPARE(p.listed(), (QStringList{"001", "009"}));
        QCOMPARE(p.result(), QStringLiteral("002001"));
        p.org_changed(QStringLiteral("001"));
        // by description: the first name in that order is chosen
        p.sort_by(3);
        QCOMPARE(p.listed(), (QStringList{"003", "002", "001"}));
        QCOMPARE(p.result(), QStringLiteral("001003"));
        // by city, any case
        p.sort_by(4);
        QCOMPARE(p.listed(), (QStringList{"001", "002", "003"}));
        p.ok();
        QVERIFY(p.answered());
        QCOMPARE(p.result(), QStringLiteral("001001"));

        config::m_firm q(QStringLiteral("001"), QStringLiteral("002"));
        q.start();
        q.org_changed(QStringLiteral("002"));
        q.cancel();
        QCOMPARE(q.result(), QStringLiteral("# # # "));
    }

    // Typing in the city column searches it in upper case: g, r finds Greenwich before
    // grindelwald, and the found row is the choice.
    void picker_type_ahead()
    {
        houses h;
        config::m_firm p(QStringLiteral("001"), QStringLiteral("001"));
        p.start();
        p.firmGrid->setCurrentIndex(p.firmGrid->model()->index(0, 3));
        QVERIFY(p.firmGrid->type_key(Qt::Key_G, QStringLiteral("g")));
        QVERIFY(p.firmGrid->type_key(Qt::Key_R, QStringLiteral("r")));
        QCOMPARE(p.l_firm, QStringLiteral("002"));
        QVERIFY(p.firmGrid->type_key(Qt::Key_I, QStringLiteral("i")));
        QCOMPARE(p.l_firm, QStringLiteral("003"));
        p.ok();
        QCOMPARE(p.result(), QStringLiteral("001003"));
    }

    // A configured order column: the field the first code of "dordsearch" names.
    void picker_order_column()
    {
        houses h;
        h.code("dordsearch", "addr2");
        config::m_firm p(QStringLiteral("001"), QStringLiteral("001"));
        p.start();
        p.sort_by(6);
        QCOMPARE(p.listed(), (QStringList{"003", "001", "002"}));
        QCOMPARE(p.l_firm, QStringLiteral("003"));
    }
};

QTEST_MAIN(test_houses)
#include "test_houses.moc"
