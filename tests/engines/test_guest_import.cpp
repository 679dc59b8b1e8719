// The guest import from another installation, on the files and on the server: sources that
// are no installation or that the user may not reach are passed over; new source guests
// become new guests with a link, a matching candidate is linked and takes the user fields;
// linked ones are passed over by the next run; the silent limit (N stops after N-1), the
// candidate dialog's cancel, a missing condition, a counter that cannot be drawn (nothing
// stored), the master fix-up, the stay recount and the stamp in ISO form.
#include <QtTest>

#include "engines/guests/guest_import.h"
#include "fixtures/house_fixture.h"
#include "fixtures/test_store.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/read_only.h"
#include "platform/db/session.h"
#include "platform/db/work_folder.h"

using fixtures::house_fixture;
using fixtures::ymd;
using engines::guests::guest_import;

namespace {

QString no(int n) { return house_fixture::guest_no(n); }

QString one(db::session& s, const QString& sql, const std::vector<xbase::value>& p = {})
{
    QString v = QStringLiteral("<none>");
    s.read_rows(sql, p, [&](const std::vector<xbase::value>& r) {
        v = r[0].is_text() ? r[0].text().trimmed() : r[0].is_numeric() ? QString::number(r[0].number().to_int()) : xbase::to_text(r[0]);
        return false;
    });
    return v;
}

struct setup {
    house_fixture own;                                              // the central guest file
    house_fixture src{QStringLiteral("002"), QStringLiteral("001")};  // another installation
    setup()
    {
        own.house();
        own.house_of(QStringLiteral("009"), QStringLiteral("001"),
                     {{QStringLiteral("fuser12"), src.root()}, {QStringLiteral("orgc"), QStringLiteral("002")},
                      {QStringLiteral("firmc"), QStringLiteral("001")}, {QStringLiteral("descript"), QStringLiteral("Other house")}});
        own.house_of(QStringLiteral("009"), QStringLiteral("002"), {{QStringLiteral("fuser12"), QStringLiteral("/nonexistent/folder")}});
        own.code(QStringLiteral("sql"), QStringLiteral("0"), QStringLiteral("*SOUND .OR. *ZIP"));
        own.code(QStringLiteral("sql"), QStringLiteral("1"), QStringLiteral("stays < 990"));
        own.code(QStringLiteral("matchtest"), QStringLiteral("01Y*Y"), QStringLiteral("U"));
        own.guest(no(5), QStringLiteral("A"), {{QStringLiteral("lastname"), QStringLiteral("Meyer")}, {QStringLiteral("name1"), QStringLiteral("Meyer")},
                                               {QStringLiteral("street"), QStringLiteral("Hauptstr. 5")}, {QStringLiteral("phone"), QStringLiteral("0049 30 1234")},
                                               {QStringLiteral("user03"), QStringLiteral("keep")}});
        // source guests: one matching guest 5, one new, its contact, and one left out by the condition
        src.guest(no(1), QStringLiteral("A"), {{QStringLiteral("lastname"), QStringLiteral("Meier")}, {QStringLiteral("name1"), QStringLiteral("Meier")},
                                               {QStringLiteral("street"), QStringLiteral("Hauptstraße 5")}, {QStringLiteral("user04"), QStringLiteral("VIP")},
                                               {QStringLiteral("phone"), QStringLiteral("+49 (30) 1234")},
                                               {QStringLiteral("stays"), xbase::value(3)}, {QStringLiteral("last_stay"), ymd(2030, 5, 1)}});
        src.guest(no(2), QStringLiteral("A"), {{QStringLiteral("lastname"), QStringLiteral("Quist")}, {QStringLiteral("name1"), QStringLiteral("Quist AG")},
                                               {QStringLiteral("stays"), xbase::value(950)}});
        src.guest(no(3), QStringLiteral("A"), {{QStringLiteral("lastname"), QStringLiteral("Zander")}, {QStringLiteral("guestma"), no(2)},
                                               {QStringLiteral("stays"), xbase::value(2)}});
        src.guest(no(4), QStringLiteral("A"), {{QStringLiteral("lastname"), QStringLiteral("Old")}, {QStringLiteral("stays"), xbase::value(999)}});
        // the source's stay history: Meier's stay, and one of the guest left out
        for (const auto& [guest, ident] : {std::pair{no(1), "R1"}, std::pair{no(4), "R4"}})
            src.insert(QStringLiteral("s_guest_st"), {{QStringLiteral("guest"), guest}, {QStringLiteral("orgc"), QStringLiteral("002")},
                                                      {QStringLiteral("firmc"), QStringLiteral("001")}, {QStringLiteral("ident"), QString::fromLatin1(ident)},
                                                      {QStringLiteral("position"), xbase::value(1)}, {QStringLiteral("type"), QStringLiteral("1")},
                                                      {QStringLiteral("user"), QStringLiteral("CLERK")}, {QStringLiteral("arrival"), ymd(2030, 5, 1)},
                                                      {QStringLiteral("wdate"), xbase::value(xbase::datetime::from_parts(ymd(2030, 5, 1), 9))}});
    }
    guest_import import(std::function<bool(const QString&)> allowed = {})
    {
        return guest_import(own.session(), own.config(), QStringLiteral("001"), QStringLiteral("001"), std::move(allowed), framework::g());
    }
    QString linked_to(int source_guest)
    {
        return one(own.session(), QStringLiteral("SELECT guest FROM s_guest_a WHERE suborg = '002' AND subfirm = '001' AND subguest = ?"),
                   {xbase::value(no(source_guest))});
    }
};

}  // namespace

class test_guest_import : public QObject {
    Q_OBJECT

private slots:
    void sources_that_count();
    void a_run_links_adds_and_stamps();
    void silent_limit_and_cancel();
    void refusals_store_nothing();
    void candidate_condition_without_words_data();
    void candidate_condition_without_words();
    void candidate_condition_over_words_data();
    void candidate_condition_over_words();
    void names_read_late_data();
    void names_read_late();
    void stamps_read_in_both_forms();
    void history_from_reservations();
    void sources_opened_read_only();
    void two_desks_import_one_guest();
};

void test_guest_import::sources_that_count()
{
    setup t;
    auto imp = t.import();
    const auto all = imp.sources();
    QCOMPARE(int(all.size()), 1);
    QCOMPARE(all[0].descript, QStringLiteral("Other house"));
    // the user's folder limit leaves it out
    auto limited = t.import([](const QString&) { return false; });
    QVERIFY(limited.sources().empty());
    // a run with nothing to read says so
    QCOMPARE(limited.run({}, [](const auto&, const auto&) { return std::optional<QString>(QString()); }), -1);
    QVERIFY2(limited.problem().contains(QStringLiteral("No other installation")), qPrintable(limited.problem()));
    // it names the house's field by the caption the clerk sees on the house form
    QVERIFY2(limited.problem().contains(QStringLiteral("\"Own installation folder\"")) && !limited.problem().contains(QStringLiteral("fuser12")),
             qPrintable(limited.problem()));
}

void test_guest_import::a_run_links_adds_and_stamps()
{
    setup t;
    auto imp = t.import();
    QCOMPARE(imp.run({}, {}), 0);
    // Meier sounds like Meyer and their phones agree: linked, its user fields taken
    QCOMPARE(t.linked_to(1), no(5).trimmed());
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT user04 FROM s_guest WHERE guest = ?"), {xbase::value(no(5))}), QStringLiteral("VIP"));
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT user03 FROM s_guest WHERE guest = ?"), {xbase::value(no(5))}), QStringLiteral("keep"));
    // Quist and Zander are new guests, numbered from the counter; 4 is left out by the condition
    const QString quist = t.linked_to(2), zander = t.linked_to(3);
    QVERIFY(quist != QStringLiteral("<none>") && zander != QStringLiteral("<none>") && quist != zander && quist != no(5).trimmed());
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT name1 FROM s_guest WHERE guest = ?"), {xbase::value(xbase::padl(quist, 10))}),
             QStringLiteral("Quist AG"));
    QCOMPARE(t.linked_to(4), QStringLiteral("<none>"));
    // the contact's master set from the links; the stay recount of linked guests (a count
    // of 900 or more counts nothing)
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT guestma FROM s_guest WHERE guest = ?"), {xbase::value(xbase::padl(zander, 10))}), quist);
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT stays FROM s_guest WHERE guest = ?"), {xbase::value(no(5))}), QStringLiteral("3"));
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT stays FROM s_guest WHERE guest = ?"), {xbase::value(xbase::padl(quist, 10))}), QStringLiteral("0"));
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT sublaststay FROM s_guest_a WHERE subguest = ?"), {xbase::value(no(1))}),
             xbase::to_text(xbase::value(ymd(2030, 5, 1))));
    // the history row of the linked guest comes in under the local guest, with the import mark
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT guest FROM s_guest_st WHERE orgc = '002'")), no(5).trimmed());
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT user FROM s_guest_st WHERE orgc = '002'")), QStringLiteral("CLERK    *"));
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest_st WHERE orgc = '002'")), QStringLiteral("1"));
    // stamped in ISO form, since the source had new history; the next run passes over the
    // linked ones and adds nobody
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                .match(one(t.own.session(), QStringLiteral("SELECT fuser11 FROM s_firm WHERE org = '009' AND firm = '001'")))
                .hasMatch());
    t.own.session().execute(QStringLiteral("UPDATE s_firm SET fuser11 = ' '"));
    auto again = t.import();
    QCOMPARE(again.run({}, {}), 0);
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest_a")), QStringLiteral("3"));
}

void test_guest_import::silent_limit_and_cancel()
{
    setup t;
    // with every action shown the dialog is asked; a cancel ends the run, nothing stamped
    auto imp = t.import();
    int asked = 0;
    engines::guests::import_options every;
    every.show_every = true;
    QCOMPARE(imp.run(every, [&](const engines::guests::import_row&, const std::vector<engines::guests::import_row>&) {
                 ++asked;
                 return std::optional<QString>();
             }),
             -1);
    QCOMPARE(asked, 1);
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT fuser11 FROM s_firm WHERE org = '009' AND firm = '001'")), QString());
    // silent with every action shown: all skipped; limit 3 stops after 2 source guests
    engines::guests::import_options silent;
    silent.show_every = true;
    silent.silent = true;
    silent.stop_after = 3;
    auto quiet = t.import();
    const auto src = quiet.sources();
    QCOMPARE(quiet.guest_pass(src[0], silent, {}), -1);
    QCOMPARE(quiet.skipped(), 2);
    silent.stop_after = 1;
    QCOMPARE(quiet.guest_pass(src[0], silent, {}), -1);
    QCOMPARE(quiet.skipped(), 1);
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest_a")), QStringLiteral("0"));
}

void test_guest_import::refusals_store_nothing()
{
    {
        // no counter row: the new guest is not stored, nor its link
        setup t;
        t.own.session().execute(QStringLiteral("DELETE FROM c_number WHERE field = 'guest'"));
        auto imp = t.import();
        QCOMPARE(imp.insert({{QStringLiteral("org"), QStringLiteral("002")}, {QStringLiteral("firm"), QStringLiteral("001")},
                             {QStringLiteral("guest"), no(9)}}),
                 QString());
        QCOMPARE(imp.problem(), QStringLiteral("Invalid key generated!"));
        QCOMPARE(one(t.own.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest_a")), QStringLiteral("0"));
    }
    {
        // no selection condition: refused before anything
        setup t;
        t.own.session().execute(QStringLiteral("DELETE FROM c_code WHERE field = 'sql' AND code = '1'"));
        t.own.session().execute(QStringLiteral("UPDATE c_code SET control = '*ZIP' WHERE field = 'sql' AND code = '0'"));
        auto none = t.import();
        QCOMPARE(none.run({}, {}), -1);
        QCOMPARE(none.problem(), QStringLiteral("SQL1: WHERE clause not found in c_code"));
        QCOMPARE(one(t.own.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest_a")), QStringLiteral("0"));
    }
}

void test_guest_import::candidate_condition_without_words_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("meier_linked_to_meyer");
    QTest::newRow("names the local guest") << QStringLiteral("UPPER(name1) = \"MEYER\"") << true;
    QTest::newRow("names nobody") << QStringLiteral("name1 = \"Nobody\" .AND. stays > 0") << false;
}

// A candidate condition that names none of the words is taken as written over the local
// guests: those it names are the candidates the tests judge; where it names nobody, each
// source guest comes in as a new guest.
void test_guest_import::candidate_condition_without_words()
{
    QFETCH(QString, condition);
    QFETCH(bool, meier_linked_to_meyer);
    setup t;
    t.own.session().execute(QStringLiteral("UPDATE c_code SET control = ? WHERE field = 'sql' AND code = '0'"), {xbase::value(condition)});
    auto imp = t.import();
    QCOMPARE(imp.run({}, {}), 0);
    QCOMPARE(t.linked_to(1) == no(5).trimmed(), meier_linked_to_meyer);
    QVERIFY(t.linked_to(1) != QStringLiteral("<none>"));
    if (!meier_linked_to_meyer) {
        // all three new beside Meyer
        QCOMPARE(one(t.own.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest_a")), QStringLiteral("3"));
        QCOMPARE(one(t.own.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest")), QStringLiteral("4"));
    }
}

void test_guest_import::candidate_condition_over_words_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("meier_zip");  // Meyer's is 1010
    QTest::addColumn<bool>("meier_linked_to_meyer");
    QTest::newRow("either, same post code") << QStringLiteral("*SOUND .OR. *ZIP") << QStringLiteral("1010") << true;
    QTest::newRow("either, another post code") << QStringLiteral("*SOUND .OR. *ZIP") << QStringLiteral("2020") << true;
    QTest::newRow("both, same post code") << QStringLiteral("*SOUND .AND. *ZIP") << QStringLiteral("1010") << true;
    QTest::newRow("both, another post code") << QStringLiteral("*SOUND .AND. *ZIP") << QStringLiteral("2020") << false;
    QTest::newRow("post code, not the sound") << QStringLiteral("*ZIP .AND. .NOT. *SOUND") << QStringLiteral("1010") << false;
    QTest::newRow("sound, not the post code") << QStringLiteral("*SOUND .AND. .NOT. *ZIP") << QStringLiteral("2020") << true;
    QTest::newRow("post code and a field") << QStringLiteral("*ZIP .AND. stays < 900") << QStringLiteral("1010") << true;
    QTest::newRow("post code and a field, another") << QStringLiteral("*ZIP .AND. stays < 900") << QStringLiteral("2020") << false;
}

// A condition over the words: a candidate drawn by one word is judged by every word it
// names, whichever range drew it (Meier sounds like Meyer; their post codes as the row says).
void test_guest_import::candidate_condition_over_words()
{
    QFETCH(QString, condition);
    QFETCH(QString, meier_zip);
    QFETCH(bool, meier_linked_to_meyer);
    setup t;
    t.own.session().execute(QStringLiteral("UPDATE c_code SET control = ? WHERE field = 'sql' AND code = '0'"), {xbase::value(condition)});
    t.own.session().execute(QStringLiteral("UPDATE s_guest SET zip = '1010' WHERE guest = ?"), {xbase::value(no(5))});
    t.src.session().execute(QStringLiteral("UPDATE s_guest SET zip = ? WHERE guest = ?"), {xbase::value(meier_zip), xbase::value(no(1))});
    auto imp = t.import();
    QCOMPARE(imp.run({}, {}), 0);
    QVERIFY(t.linked_to(1) != QStringLiteral("<none>"));
    QCOMPARE(t.linked_to(1) == no(5).trimmed(), meier_linked_to_meyer);
}

void test_guest_import::names_read_late_data()
{
    QTest::addColumn<QString>("own_first");  // Meyer's first name and name 3
    QTest::addColumn<QString>("own_name3");
    QTest::addColumn<QString>("source_first");  // Meier's
    QTest::addColumn<QString>("source_name3");
    QTest::addColumn<bool>("linked");
    QTest::newRow("first names alike") << QStringLiteral("Anna") << QString() << QStringLiteral("Ana") << QString() << true;
    QTest::newRow("first names not") << QStringLiteral("Kurt") << QString() << QStringLiteral("Anna") << QString() << false;
    QTest::newRow("one first name only") << QString() << QStringLiteral("B") << QStringLiteral("Anna") << QString() << true;
    QTest::newRow("names 3 not") << QStringLiteral("Anna") << QStringLiteral("Berlin") << QStringLiteral("Anna") << QStringLiteral("Paris")
                                 << false;
}

// Where only the built-in tests can accept, the same phone links Meier to Meyer as their
// first names and names 3 agree by sound, fields the pass reads of a candidate only once its
// phone agreed; otherwise the dialog is asked.
void test_guest_import::names_read_late()
{
    QFETCH(QString, own_first);
    QFETCH(QString, own_name3);
    QFETCH(QString, source_first);
    QFETCH(QString, source_name3);
    QFETCH(bool, linked);
    setup t;
    t.own.session().execute(QStringLiteral("UPDATE c_code SET code = '01**********', control = 's' WHERE field = 'matchtest'"));
    t.own.session().execute(QStringLiteral("UPDATE s_guest SET firstname = ?, name3 = ? WHERE guest = ?"),
                            {xbase::value(own_first), xbase::value(own_name3), xbase::value(no(5))});
    t.src.session().execute(QStringLiteral("UPDATE s_guest SET firstname = ?, name3 = ? WHERE guest = ?"),
                            {xbase::value(source_first), xbase::value(source_name3), xbase::value(no(1))});
    QStringList asked;
    auto imp = t.import();
    QCOMPARE(imp.run({}, [&](const engines::guests::import_row& source, const std::vector<engines::guests::import_row>& candidates) {
                 for (const auto& [name, v] : source)
                     if (name == u"guest")
                         asked << v.text().trimmed() + QString::number(candidates.size());
                 return std::optional<QString>(QString());
             }),
             0);
    QCOMPARE(t.linked_to(1) == no(5).trimmed(), linked);
    QCOMPARE(asked, linked ? QStringList() : QStringList{QStringLiteral("11")});
}

void test_guest_import::stamps_read_in_both_forms()
{
    const xbase::datetime t = xbase::datetime::from_parts(ymd(2030, 6, 10), 14, 5, 9);
    QCOMPARE(guest_import::stamp_text(t), QStringLiteral("2030-06-10 14:05:09"));
    QCOMPARE(guest_import::stamp_of(QStringLiteral("2030-06-10 14:05:09")), t);
    QCOMPARE(guest_import::stamp_of(xbase::ttoc(t)), t);
    QVERIFY(guest_import::stamp_of(QString()).empty());
}

void test_guest_import::history_from_reservations()
{
    setup t;
    // reservation type "01" writes history and counts the stay, "02" only history, "03" is
    // not a type here
    t.own.code(QStringLiteral("regcode"), QStringLiteral("01"), QString(40, u' ') + u'2');
    t.own.code(QStringLiteral("regcode"), QStringLiteral("02"), QString(40, u' ') + u'Y');
    const auto made = xbase::value(xbase::datetime::from_parts(ymd(2020, 1, 2), 9));
    const auto head = [&](const char* ident, const char* reg, const char* type, xbase::date departure, const QString& g, const QString& i,
                          const QString& reorg = {}) {
        t.src.reservation(QString::fromLatin1(ident), QString::fromLatin1(reg), no(1),
                          {{QStringLiteral("guest_g"), g}, {QStringLiteral("guest_i"), i}, {QStringLiteral("regcode"), QString::fromLatin1(type)},
                           {QStringLiteral("arrival"), xbase::value(xbase::datetime::from_parts(ymd(2020, 3, 1), 14))},
                           {QStringLiteral("departure"), xbase::value(xbase::datetime::from_parts(departure, 10))},
                           {QStringLiteral("ruser05"), QStringLiteral("web")}, {QStringLiteral("st_reorg"), reorg}, {QStringLiteral("wdate"), made}});
    };
    // three different role guests on two paths, counted
    head("H1", "71", "01", ymd(2020, 3, 5), no(2), no(3));
    t.src.path(QStringLiteral("H1"), 1, ymd(2020, 3, 1), 2, 2, {{QStringLiteral("boardtype"), QStringLiteral("BB")}});
    t.src.path(QStringLiteral("H1"), 2, ymd(2020, 3, 3), 2, 1);
    t.src.booking(QStringLiteral("H1"), 2, QStringLiteral("ROOM123456"));
    t.src.booking(QStringLiteral("H1"), 1, QStringLiteral("ROOM7"));
    // booker and invoice guest the same, history only; not departed; reorganised; no type here
    head("H2", "72", "02", ymd(2020, 3, 5), no(2), no(1));
    t.src.path(QStringLiteral("H2"), 1, ymd(2020, 3, 1), 4, 1);
    head("H3", "73", "01", ymd(2090, 3, 5), no(1), no(1));
    t.src.path(QStringLiteral("H3"), 1, ymd(2090, 3, 1), 4, 1);
    head("H4", "74", "01", ymd(2020, 3, 5), no(1), no(1), QStringLiteral("X"));
    t.src.path(QStringLiteral("H4"), 1, ymd(2020, 3, 1), 4, 1);
    head("H5", "75", "03", ymd(2020, 3, 5), no(1), no(1));
    t.src.path(QStringLiteral("H5"), 1, ymd(2020, 3, 1), 4, 1);
    auto imp = t.import();
    // the history pass counts its reservations and rows from 0 as it goes
    QStringList counted;
    imp.progress = [&](const QString&, const QString& table, const QString& done) {
        if ((table == u"s_reser" || table == u"s_guest_st") && !done.isEmpty())
            counted << table + u' ' + done;
    };
    QCOMPARE(imp.run({}, {}), 0);
    QCOMPARE(counted.join(u','), QStringLiteral("s_reser 0/4,s_reser 1/4,s_reser 2/4,s_reser 3/4,s_guest_st 0/2,s_guest_st 1/2"));
    const auto count = [&](const char* ident) {
        return one(t.own.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest_st WHERE ident = ?"),
                   {xbase::value(xbase::padr(QString::fromLatin1(ident), 17))});
    };
    QCOMPARE(count("H1"), QStringLiteral("6"));
    QCOMPARE(count("H2"), QStringLiteral("2"));
    for (const char* left_out : {"H3", "H4", "H5"})
        QCOMPARE(count(left_out), QStringLiteral("0"));
    const QString quist = t.linked_to(2), zander = t.linked_to(3);
    const auto cell = [&](const char* f, int position, const char* type) {
        return one(t.own.session(), QStringLiteral("SELECT %1 FROM s_guest_st WHERE ident = ? AND position = ? AND type = ?").arg(QString::fromLatin1(f)),
                   {xbase::value(xbase::padr(QStringLiteral("H1"), 17)), xbase::value(position), xbase::value(QString::fromLatin1(type))});
    };
    // each role under its own local guest, the first room booking's room on every path
    QCOMPARE(cell("guest", 1, "1"), no(5).trimmed());
    QCOMPARE(cell("guest", 2, "2"), quist);
    QCOMPARE(cell("guest", 1, "3"), zander);
    QCOMPARE(cell("staytype", 1, "2"), QStringLiteral("Y"));
    QCOMPARE(cell("room", 2, "1"), QStringLiteral("ROOM7"));
    QCOMPARE(cell("total", 1, "1") + u'|' + cell("boardtype", 1, "1") + u'|' + cell("ruser05h", 1, "1"), QStringLiteral("4|BB|web"));
    QCOMPARE(cell("stayyear", 2, "1") + cell("staymonth", 2, "1"), QStringLiteral("202003"));
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT staytype FROM s_guest_st WHERE ident = ? AND type = '1'"),
                 {xbase::value(xbase::padr(QStringLiteral("H2"), 17))}),
             QStringLiteral("Y Y"));
    // the counted type raised each role guest once: Meyer 3 from the links + 1; Quist's
    // link counts 0 (950 stays) + 1; Zander 2 + 1
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT stays FROM s_guest WHERE guest = ?"), {xbase::value(no(5))}), QStringLiteral("4"));
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT stays FROM s_guest WHERE guest = ?"), {xbase::value(xbase::padl(quist, 10))}),
             QStringLiteral("1"));
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT stays FROM s_guest WHERE guest = ?"), {xbase::value(xbase::padl(zander, 10))}),
             QStringLiteral("3"));
    // a second run over the same reservations rewrites the rows and adds none
    t.own.session().execute(QStringLiteral("UPDATE s_firm SET fuser11 = ' '"));
    auto again = t.import();
    QCOMPARE(again.run({}, {}), 0);
    QCOMPARE(count("H1"), QStringLiteral("6"));
    // a reservation whose first history row came from the source's own history is left alone
    t.own.session().execute(QStringLiteral("UPDATE s_guest_st SET user = 'CLERK    *', total = 99 WHERE ident = ?"),
                            {xbase::value(xbase::padr(QStringLiteral("H2"), 17))});
    t.own.session().execute(QStringLiteral("UPDATE s_firm SET fuser11 = ' '"));
    auto third = t.import();
    QCOMPARE(third.run({}, {}), 0);
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT MIN(total) FROM s_guest_st WHERE ident = ?"),
                 {xbase::value(xbase::padr(QStringLiteral("H2"), 17))}),
             QStringLiteral("99"));
}

void test_guest_import::sources_opened_read_only()
{
    setup t;
    // the source's own installation object, marked, as the import opens it; its session's
    // scratch file lies in the reader's folder, nothing of it in the source's
    const auto source_inst = std::make_shared<db::installation>(t.src.root(), house_fixture::schema());
    const QDir source_work(db::work_folder::path(*source_inst));
    const QStringList before = source_work.entryList(QDir::Files);
    QTemporaryDir own_work;
    db::session other(db::read_only(source_inst, own_work.path()));
    QCOMPARE(one(other, QStringLiteral("SELECT COUNT(*) FROM s_guest")), QStringLiteral("4"));
    QCOMPARE(source_work.entryList(QDir::Files), before);
    QCOMPARE(QDir(own_work.path()).entryList(QDir::Files).size(), test_store::on_server() ? 0 : 1);
    bool refused = false;
    try {
        other.execute(QStringLiteral("UPDATE s_guest SET city = 'X'"));
    } catch (const db::error&) {
        refused = true;
    }
    QVERIFY(refused);
    // the source's own sessions go on writing meanwhile
    t.src.session().execute(QStringLiteral("UPDATE s_guest SET city = 'Y'"));
    QCOMPARE(one(other, QStringLiteral("SELECT MIN(city) FROM s_guest")), QStringLiteral("Y"));
}

void test_guest_import::two_desks_import_one_guest()
{
    setup t;
    const engines::guests::import_row source{{QStringLiteral("org"), xbase::value(QStringLiteral("002"))},
                                    {QStringLiteral("firm"), xbase::value(QStringLiteral("001"))},
                                    {QStringLiteral("guest"), xbase::value(no(9))},
                                    {QStringLiteral("lastname"), xbase::value(QStringLiteral("Twice"))}};
    // the second desk: a session of its own on the same installation, a short lock wait
    db::session_options quick;
    quick.lock_timeout_ms = 300;
    db::session desk2(t.own.installation(), quick);
    nelv n2(desk2, nelv::owner_info{QStringLiteral("w_import"), true, QStringLiteral("001"), QStringLiteral("001")});
    guest_import second(desk2, n2, QStringLiteral("001"), QStringLiteral("001"), {}, framework::g());
    // while the first desk holds the source guest, the second stores nothing
    QVERIFY(t.own.session().lock_name(QStringLiteral("hqvar"), QStringLiteral("s_guest_a 002001") + no(9)));
    QCOMPARE(second.insert(source), QString());
    QVERIFY(second.problem().contains(QStringLiteral("another workstation")));
    t.own.session().unlock_name(QStringLiteral("hqvar"), QStringLiteral("s_guest_a 002001") + no(9));
    // the first desk links it; the second, a moment later, finds the link and adds nobody
    auto first = t.import();
    QVERIFY(!first.insert(source).isEmpty());
    QCOMPARE(second.insert(source), QString());
    QCOMPARE(second.problem(), QStringLiteral("The source guest 9 was imported at another workstation meanwhile"));
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest WHERE lastname = 'Twice'")), QStringLiteral("1"));
    QCOMPARE(one(t.own.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest_a WHERE subguest = ?"), {xbase::value(no(9))}), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(test_guest_import)
#include "test_guest_import.moc"
