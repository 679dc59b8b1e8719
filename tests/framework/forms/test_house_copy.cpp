// The expert copy between houses: who sees it, when paste is offered, and what a paste
// adds: the matching records of the remembered house with their missing child rows, a
// record whose key the target holds already left out (its missing children still added),
// nothing twice, and a typed text that is only ever a pattern.
#include <QtTest>

#include <QPushButton>

#include "framework/forms/house_copy.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "sample_form.h"

namespace {

struct houses : fixture::installation {
    explicit houses(std::shared_ptr<db::schema> schema = fixture::forms_schema()) : installation({}, std::move(schema))
    {
        nelvform::set_installation(inst);
        row("s_firm", {{"org", "001"}, {"firm", "001"}, {"descript", "Seaside Hostel"}});
        row("s_firm", {{"org", "001"}, {"firm", "002"}, {"descript", "City Hostel"}});
        for (const char* r : {"A1", "A2", "AB", "B1"})
            row("t_room", {{"org", "001"}, {"firm", "001"}, {"room", r}, {"descript", QStringLiteral("Room %1").arg(r)},
                           {"beds", xbase::decimal(2)}});
        for (const char* b : {"1", "2", "3"})
            row("t_bed", {{"org", "001"}, {"firm", "001"}, {"room", "A1"}, {"bed", b}, {"label", QStringLiteral("bed %1").arg(b)}});
        row("t_bed", {{"org", "001"}, {"firm", "001"}, {"room", "B1"}, {"bed", "1"}});
        row("t_note", {{"org", "001"}, {"firm", "001"}, {"room", "A2"}, {"text", "sea view"}});
        // the target holds A1 already, with two of its three beds
        row("t_room", {{"org", "001"}, {"firm", "002"}, {"room", "A1"}, {"descript", "City A1"}, {"beds", xbase::decimal(4)}});
        for (const char* b : {"1", "2"})
            row("t_bed", {{"org", "001"}, {"firm", "002"}, {"room", "A1"}, {"bed", b}, {"label", "city bed"}});
    }
    QStringList keys(const QString& table, const QString& firm, const QString& field = QStringLiteral("room"))
    {
        QStringList out;
        s->read_rows(QStringLiteral("SELECT room, %1 FROM %2 WHERE org = ? AND firm = ? ORDER BY room, %1").arg(field, table),
                     {xbase::value(QStringLiteral("001")), xbase::value(firm)}, [&](const std::vector<xbase::value>& r) {
                         out << xbase::rtrim(r[0].text()) + (field == QLatin1String("room") ? QString() : u'/' + xbase::rtrim(r[1].text()));
                         return true;
                     });
        return out;
    }
};

// The rooms with two more unique keys: one that does not begin with the house, and one the
// store computes (a description once per house).
std::shared_ptr<db::schema> unique_keys_schema()
{
    auto s = fixture::forms_schema();
    s->add(db::table_def::parse(QStringLiteral(
        "table t_room\n"
        "pkey\n"
        "field org C 3\nfield firm C 3\nfield room C 9\nfield descript C 40\nfield beds N 3 0\n"
        "field arrival D\nfield active L\nfield kind C 2\nfield floor N 1 0\nfield notes M\n"
        "field user C 10\nfield wdate T\nfield cdate T\n"
        "tag lkey unique = org+firm+room\n"
        "tag place unique = room+org+firm\n"
        "tag descript = org+firm+UPPER(descript)\n"
        "tag named unique = org+firm+UPPER(descript)\n"
        "tag no = org+firm FOR .F.\n"), QStringLiteral("hqvar")));
    return s;
}

house_copy& copy(fixture::sample_form& f)
{
    return *f.bar->copyh;
}

}  // namespace

class test_house_copy : public QObject {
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

    void expert_controls_by_level_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("house_scoped");
        QTest::addColumn<bool>("shown");
        QTest::newRow("level 30") << "30" << true << true;
        QTest::newRow("level 29") << "29" << true << false;
        QTest::newRow("level 90, form of no house") << "90" << false << false;
    }
    void expert_controls_by_level()
    {
        QFETCH(QString, level);
        QFETCH(bool, house_scoped);
        QFETCH(bool, shown);
        houses h;
        framework::g().user.g_seclevel = level;
        fixture::sample_form f;
        f.lorgfirm = house_scoped;
        f.start();
        house_copy& c = copy(f);
        QCOMPARE(!c.cmdexpert->isHidden(), shown);
        QVERIFY(c.copylike->isHidden() && c.cmdcopyh->isHidden() && c.cmdpasteh->isHidden());
        if (!shown) {
            // pressed by code, the hidden buttons refuse as well
            c.cmdcopyh_click();
            QVERIFY(c.remembered.isEmpty());
            return;
        }
        c.cmdexpert_click();
        QVERIFY(!c.copylike->isHidden() && !c.cmdpasteh->isHidden());
        c.cmdexpert_click();
        QVERIFY(c.copylike->isHidden());
    }

    // Copy in the source house, paste in the target: only the matching keys, A1 left out as
    // it is there already but its third bed added, the note of A2 with it, B1 untouched;
    // a second paste adds nothing.
    void paste_into_other_house()
    {
        houses h;
        fixture::sample_form f;
        f.start();
        house_copy& c = copy(f);
        c.copylike->setText(QStringLiteral("A"));
        c.cmdcopyh_click();
        QCOMPARE(c.remembered, QStringLiteral("001001A%"));
        QVERIFY(!c.cmdpasteh->isEnabled());  // not in the source house
        QVERIFY(f.bar->cmdFirm->user(QStringLiteral("001002")));
        QVERIFY(c.cmdpasteh->isEnabled());
        QVERIFY(c.cmdpasteh->toolTip().endsWith(QStringLiteral(" - 001001A%")));

        QCOMPARE(c.cmdpasteh_click(), 2);  // A2 and AB
        QCOMPARE(h.keys(QStringLiteral("t_room"), QStringLiteral("002")), (QStringList{"A1", "A2", "AB"}));
        QCOMPARE(h.keys(QStringLiteral("t_bed"), QStringLiteral("002"), QStringLiteral("bed")), (QStringList{"A1/1", "A1/2", "A1/3"}));
        QCOMPARE(h.keys(QStringLiteral("t_note"), QStringLiteral("002"), QStringLiteral("text")), (QStringList{"A2/sea view"}));
        // the record there already keeps its own values
        db::cursor& rooms = h.s->open(QStringLiteral("t_room"), QStringLiteral("check"));
        rooms.set_order(QStringLiteral("lkey"));
        QVERIFY(rooms.seek(QStringLiteral("001002A1"), db::seek_mode::prefix));
        QCOMPARE(rooms.text(QStringLiteral("descript")).trimmed(), QStringLiteral("City A1"));
        QVERIFY(rooms.seek(QStringLiteral("001002A2"), db::seek_mode::prefix));
        QCOMPARE(rooms.text(QStringLiteral("descript")).trimmed(), QStringLiteral("Room A2"));
        QVERIFY(!f.bar->editmode());
        QCOMPARE(f.bar->nworkarea()->has_pending(), false);

        QCOMPARE(c.cmdpasteh_click(), 0);
        QCOMPARE(h.keys(QStringLiteral("t_room"), QStringLiteral("002")).size(), 3);
        QCOMPARE(h.keys(QStringLiteral("t_bed"), QStringLiteral("002"), QStringLiteral("bed")).size(), 3);
        // the source is untouched
        QCOMPARE(h.keys(QStringLiteral("t_room"), QStringLiteral("001")), (QStringList{"A1", "A2", "AB", "B1"}));
    }

    // Every unique key is looked for as the copy would have it in the target house: the
    // house's fields replaced wherever the key holds them, and in a key the store computes the
    // house it begins with.
    void paste_checks_each_unique_key_in_the_target()
    {
        houses h(unique_keys_schema());
        h.row("t_room", {{"org", "001"}, {"firm", "002"}, {"room", "Z9"}, {"descript", "room ab"}});
        fixture::sample_form f;
        f.start();
        house_copy& c = copy(f);
        c.copylike->setText(QStringLiteral("A"));
        c.cmdcopyh_click();
        QVERIFY(f.bar->cmdFirm->user(QStringLiteral("001002")));
        QCOMPARE(c.cmdpasteh_click(), 1);  // A2; AB's description is Z9's there
        QCOMPARE(h.keys(QStringLiteral("t_room"), QStringLiteral("002")), (QStringList{"A1", "A2", "Z9"}));
        QCOMPARE(h.keys(QStringLiteral("t_room"), QStringLiteral("001")), (QStringList{"A1", "A2", "AB", "B1"}));
    }

    // A commit that fails (another writer holds the database) leaves nothing of the paste,
    // neither stored nor pending; the next paste adds it all.
    void failed_commit_leaves_nothing()
    {
        houses h;
        fixture::sample_form f;
        f.start();
        house_copy& c = copy(f);
        c.copylike->setText(QStringLiteral("A"));
        c.cmdcopyh_click();
        QVERIFY(f.bar->cmdFirm->user(QStringLiteral("001002")));
        f.session().set_busy_timeout(200);
        h.s->begin();
        h.row("t_note", {{"org", "009"}, {"firm", "009"}, {"room", "X"}});
        QCOMPARE(c.cmdpasteh_click(), -1);
        h.s->rollback();
        for (db::cursor* t : f.bar->tables())
            QVERIFY(!t->has_pending());
        QCOMPARE(h.keys(QStringLiteral("t_room"), QStringLiteral("002")), (QStringList{"A1"}));
        QCOMPARE(c.cmdpasteh_click(), 2);
        QCOMPARE(h.keys(QStringLiteral("t_room"), QStringLiteral("002")), (QStringList{"A1", "A2", "AB"}));
    }

    // The typed text is a pattern of "%" and "_", compared with the keys as data.
    void patterns_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("empty: every record") << "" << QStringList{"A2", "AB", "B1"};
        QTest::newRow("one letter and _") << "A_" << QStringList{"A2", "AB"};
        QTest::newRow("_1") << "_1" << QStringList{"B1"};
        QTest::newRow("quote and comment") << "A' OR '1'='1" << QStringList{};
        QTest::newRow("lower case") << "a" << QStringList{};
    }
    void patterns()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, added);
        houses h;
        fixture::sample_form f;
        f.start();
        house_copy& c = copy(f);
        c.copylike->setText(typed);
        c.cmdcopyh_click();
        QVERIFY(f.bar->cmdFirm->user(QStringLiteral("001002")));
        QCOMPARE(c.cmdpasteh_click(), int(added.size()));
        QStringList expected = added;
        expected << QStringLiteral("A1");
        expected.sort();
        QCOMPARE(h.keys(QStringLiteral("t_room"), QStringLiteral("002")), expected);
        // child rows only under copied or existing records: B1's bed only when B1 came
        const bool b1 = added.contains(QStringLiteral("B1"));
        QCOMPARE(h.keys(QStringLiteral("t_bed"), QStringLiteral("002"), QStringLiteral("bed")).contains(QStringLiteral("B1/1")), b1);
    }

    void like_table()
    {
        const struct {
            const char* text;
            const char* pattern;
            bool match;
        } cases[] = {
            {"A1      ", "A%", true},  {"A1      ", "A", false},      {"AB", "A_", true},   {"A", "A_", false},
            {"ABC", "%C", true},       {"ABC", "%B%", true},        {"ABC", "_%_", true}, {"", "%", true},
            {"ABC", "A%D", false},     {"X%Y", "X%Y", true},        {"AAB", "%AB", true}, {"ab", "AB", false},
        };
        for (const auto& k : cases)
            QVERIFY2(house_copy::like(QString::fromLatin1(k.text), QString::fromLatin1(k.pattern)) == k.match,
                     qPrintable(QStringLiteral("%1 LIKE %2").arg(QLatin1String(k.text), QLatin1String(k.pattern))));
    }
};

QTEST_MAIN(test_house_copy)
#include "test_house_copy.moc"
