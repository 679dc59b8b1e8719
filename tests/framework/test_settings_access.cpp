// The shared readers of configuration rows: a general setting found by its exact key and
// written back, the printer rule that wins for a session, and a user row's password in its
// two forms.
#include <QtTest>

#include "config_fixture.h"
#include "framework/general_settings.h"
#include "framework/printer_rule.h"
#include "framework/user_password.h"

using framework::general_settings;
using framework::printer_rule;
using framework::user_password;

// Builds a small fixture installation in each test, puts configuration rows into it and reads them
// back through the framework on the same session. Two tests take their cases from a companion slot
// ending in _data, which Qt Test runs first; the body then runs once per row with a new
// installation. Writes are checked from two sides, through the framework's reader and by counting
// the table's rows with SQL. The failure test also watches the session itself: its transaction
// level, its pending changes and its ability to go on writing.
class test_settings_access : public QObject {
    Q_OBJECT

private slots:
    void settings_exact_key();
    void settings_write_and_failure();
    void settings_write_without_table_data();
    void settings_write_without_table();
    void printer_rule_for_session_data();
    void printer_rule_for_session();
    void user_row_password();
};

void test_settings_access::settings_exact_key()
{
    fixture::installation fx;
    // The keys are chosen to overlap: "rtex" is the start of "rtexweb" and is added after it, so a
    // comparison by prefix would meet the longer key first and answer Y instead of N.
    fx.row("c_genera", {{"field", "pdfwebreg"}, {"code", "Y"}});
    fx.row("c_genera", {{"field", "rtexweb"}, {"code", "Y"}});
    fx.row("c_genera", {{"field", "rtex"}, {"code", "N"}});
    fx.row("c_genera", {{"field", "gone"}, {"code", "1"}});
    // The mark has to land on the row added last, "gone". Keep this directly behind that insert,
    // because the read of "gone" below relies on it.
    db::cursor& c = fx.s->at(QStringLiteral("fx_c_genera"));
    c.mark_deleted();
    c.save();

    QVERIFY(!general_settings::read(*fx.s, QStringLiteral("pdf")));                 // only a longer key
    QCOMPARE(general_settings::text(*fx.s, QStringLiteral("pdfwebreg")), QStringLiteral("Y"));
    QCOMPARE(general_settings::text(*fx.s, QStringLiteral("rtex ")), QStringLiteral("N"));  // blank at the end alike
    QCOMPARE(general_settings::text(*fx.s, QStringLiteral("rtex")), QStringLiteral("N"));
    QVERIFY(!general_settings::read(*fx.s, QStringLiteral("gone")));                // marked deleted
    QVERIFY(!general_settings::read(*fx.s, QStringLiteral("pdfwebregxx")));         // longer than any key
    // With no row for the key the third argument comes back, so a caller can tell a missing
    // setting from one that is stored.
    QCOMPARE(general_settings::text(*fx.s, QStringLiteral("missing"), QStringLiteral("dflt")), QStringLiteral("dflt"));
}

void test_settings_access::settings_write_and_failure()
{
    fixture::installation fx;
    fx.row("c_genera", {{"field", "currency"}, {"code", "EUR"}});
    QString error;
    QVERIFY(general_settings::write(*fx.s, QStringLiteral("currency"), QStringLiteral("CHF"), &error));
    // No row holds this key yet, so this write has to add one, while the write before it changes a
    // row that exists.
    QVERIFY(general_settings::write(*fx.s, QStringLiteral("zoom"), QStringLiteral("125"), &error));
    QCOMPARE(general_settings::text(*fx.s, QStringLiteral("currency")), QStringLiteral("CHF"));
    QCOMPARE(general_settings::text(*fx.s, QStringLiteral("zoom")), QStringLiteral("125"));
    long long rows = 0;
    // COUNT(*) gives a single row, so the callback needs no second call. Starting rows at 0 makes
    // the comparison fail if the callback is not reached at all.
    fx.s->read_rows(QStringLiteral("SELECT COUNT(*) FROM c_genera"), {}, [&](const std::vector<xbase::value>& r) {
        rows = r[0].number().to_int();
        return false;
    });
    QCOMPARE(rows, 2LL);  // the existing row changed, not a second one added
}

// An installation without the settings table: every write reports its failure, leaves the
// session's transaction level as it found it, keeps the pending changes of its cursors, and
// the session goes on writing.
void test_settings_access::settings_write_without_table_data()
{
    // The state the session is in when the writes fail: idle, inside a transaction begun by the
    // caller, or with an unsaved row in another cursor.
    QTest::addColumn<QString>("around");
    QTest::newRow("alone") << "";
    QTest::newRow("inside a transaction of the caller") << "transaction";
    QTest::newRow("beside a pending change") << "pending";
}

void test_settings_access::settings_write_without_table()
{
    QFETCH(QString, around);
    // the schema held here: a range over the tables of a temporary would dangle
    const std::shared_ptr<db::schema> all = fixture::config_schema();
    // Copies the full schema except for the settings table, so the writes below fail for that
    // reason alone and c_number stays usable for the checks at the end.
    std::shared_ptr<db::schema> without = std::make_shared<db::schema>();
    for (const db::table_def& t : all->tables())
        if (t.name() != QLatin1String("c_genera"))
            without->add(t);
    fixture::installation fx({}, without);
    db::cursor& numbers = fx.s->open(QStringLiteral("c_number"), QStringLiteral("numbers"));
    if (around == QLatin1String("pending")) {
        // Appended and filled but not saved: this is the pending change that the failing writes
        // may neither save nor throw away.
        numbers.append();
        numbers.replace(QStringLiteral("field"), QStringLiteral("pending"));
    }
    if (around == QLatin1String("transaction"))
        fx.s->begin();
    // Taken after the optional begin(), so it is the caller's own level that has to be found again
    // after each failure.
    const int level = fx.s->transaction_level();
    // Repeated so that anything one failed write leaves behind, such as a level not taken back,
    // would meet the next one.
    for (int i = 0; i < 20; ++i) {
        // Declared inside the loop so that the text checked below comes from this write and not
        // from an earlier pass.
        QString error;
        QVERIFY(!general_settings::write(*fx.s, QStringLiteral("zoom"), QStringLiteral("125"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(fx.s->transaction_level(), level);
    }
    if (around == QLatin1String("transaction"))
        fx.s->commit();
    // Read before save(), which would clear the state being checked. In the two other cases the
    // failed writes must not have left a change pending either.
    QCOMPARE(numbers.has_pending(), around == QLatin1String("pending"));
    if (around == QLatin1String("pending"))
        numbers.save();
    // the session still writes
    fx.row("c_number", {{"field", "reg"}, {"nnumber", xbase::decimal(5)}});
    QCOMPARE(fx.s->transaction_level(), 0);
    long long rows = 0;
    fx.s->read_rows(QStringLiteral("SELECT COUNT(*) FROM c_number"), {}, [&](const std::vector<xbase::value>& r) {
        rows = r[0].number().to_int();
        return false;
    });
    // The pending case counts two rows, the one saved late and the one just added; the other cases
    // count just the added one.
    QCOMPARE(rows, around == QLatin1String("pending") ? 2LL : 1LL);
}

void test_settings_access::printer_rule_for_session_data()
{
    QTest::addColumn<QString>("session");  // machine|winuser|client|user|session number
    QTest::addColumn<QString>("expected");  // printer;printerpos, "-" when no rule matches
    // The four rules for PC1 or for everyone all fit this session. The one naming machine,
    // terminal, Windows user and user code wins, and #SESS# becomes 3 in both the printer and its
    // position.
    QTest::newRow("most specific wins") << "PC1|anna|TC7|ANNA|3" << "Laser (redirected 3);Receipt 3";
    QTest::newRow("names upper-cased") << "pc1|Anna|tc7|ANNA|12" << "Laser (redirected 12);Receipt 12";
    // TC8 rules out the rule for TC7, so the next most specific one is taken; its position is
    // empty, hence nothing after the semicolon.
    QTest::newRow("other client: machine and user") << "PC1|ANNA|TC8|ANNA|3" << "Office;";
    // Machine, client and Windows user are upper-cased before the comparison, but the user code is
    // not. So "anna" misses both rules for ANNA and the rule for the machine alone is left.
    QTest::newRow("user code exact") << "PC1|ANNA|TC8|anna|3" << "Machine;";
    QTest::newRow("prefix is no match") << "PC|X||BOB|0" << "Everyone;";
    QTest::newRow("lower-case stored key never matches") << "LOWER|X||BOB|0" << "Everyone;";
}

void test_settings_access::printer_rule_for_session()
{
    QFETCH(QString, session);
    QFETCH(QString, expected);
    fixture::installation fx;
    // Arguments in order: machine, terminal, Windows user, user code, printer, position. The order
    // field comes from printer_rule::rank() over the four keys, so the rows carry the ranking the
    // framework itself defines.
    const auto rule = [&](const char* m, const char* t, const char* w, const char* u, const char* p, const char* pos) {
        fx.row("c_printer", {{"pmachine", m}, {"pterminal", t}, {"pwinuser", w}, {"usercode", u}, {"printer", p},
                             {"printerpos", pos},
                             {"porder", printer_rule::rank(QString::fromLatin1(m), QString::fromLatin1(t),
                                                           QString::fromLatin1(w), QString::fromLatin1(u))}});
    };
    // Added from the general to the specific, so a lookup that simply took the first fitting row
    // would answer "Everyone".
    rule("", "", "", "", "Everyone", "");
    rule("PC1", "", "", "", "Machine", "");
    rule("PC1", "", "ANNA", "ANNA", "Office", "");
    rule("PC1", "TC7", "ANNA", "ANNA", "Laser (redirected #SESS#)", "Receipt #SESS#");
    rule("lower", "", "", "", "Lower", "");
    // split() keeps empty parts, so a session without a client still gives five fields and p[4]
    // exists.
    const QStringList p = session.split(u'|');
    const std::optional<printer_rule::printers> got =
        printer_rule::for_session(*fx.s, {p[0], p[1], p[2], p[3], p[4].toInt()});
    QCOMPARE(got ? got->printer + u';' + got->printerpos : QStringLiteral("-"), expected);
}

void test_settings_access::user_row_password()
{
    fixture::installation fx;
    // The codes are made from the password padded with blanks to ten characters and from the
    // level. The match below passes it without the padding, so blanks at the end must not count.
    const user_password::codes old = user_password::codes_of(QStringLiteral("secret    "), QStringLiteral("5 "));
    fx.row("c_user", {{"usercode", "OLD"}, {"seclevel", "5 "}, {"code1", xbase::decimal(old.code1)},
                      {"code2", xbase::decimal(old.code2)}, {"code3", xbase::decimal(old.code3)}});
    db::cursor& u = fx.s->at(QStringLiteral("fx_c_user"));
    QVERIFY(user_password::row_has_codes_only(u));
    QVERIFY(user_password::row_matches(u, QStringLiteral("secret")));
    // Upper and lower case differ in the old form too.
    QVERIFY(!user_password::row_matches(u, QStringLiteral("Secret")));

    // a new password: stored as the hash, the codes emptied
    QVERIFY(user_password::store(u, QStringLiteral("n3w-pass")));
    u.save();
    QVERIFY(!user_password::row_has_codes_only(u));
    // The codes must go to zero with the new password; otherwise the old one could still be
    // matched through them.
    for (const char* f : {"code1", "code2", "code3"})
        QCOMPARE(u.get_integer(u.index_of(QString::fromLatin1(f))), 0LL);
    QVERIFY(user_password::row_matches(u, QStringLiteral("n3w-pass")));
    QVERIFY(!user_password::row_matches(u, QStringLiteral("secret")));
    // Twelve characters are stored and the first ten alone match, so the cut applies to the stored
    // password as well as to the one typed.
    QVERIFY(user_password::store(u, QStringLiteral("abcdefghijKL")));
    u.save();
    QVERIFY(user_password::row_matches(u, QStringLiteral("abcdefghij")));  // ten characters count

    // a level changed without a new password no longer signs on
    u.replace(QStringLiteral("seclevel"), QStringLiteral("9 "));
    u.save();
    QVERIFY(!user_password::row_matches(u, QStringLiteral("abcdefghij")));
}

QTEST_GUILESS_MAIN(test_settings_access)
#include "test_settings_access.moc"
