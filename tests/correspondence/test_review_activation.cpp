// Review-request activation: which consent fields and ids are taken, the rows written (never
// one changed), the second house's own id beside the first one's shared rows, the decline,
// the text rows kept from a user below the expert level, and the dialog's buttons.
#include <QtTest>

#include <QLineEdit>

#include "correspondence/correspondence_forms.h"
#include "correspondence/m_tripadv.h"
#include "engines/correspondence/review_activation.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_registry.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

using engines::correspondence::review_activation;
using fixtures::house_fixture;
using xbase::value;

namespace {

using xbase::s;

// Folds each result row into one string, its cells joined with '|', so a whole result set can be
// compared at once. Text loses its trailing blanks, so a stored "D " reads as "D". A value that is
// neither text nor numeric becomes an empty cell, just as blank text does.
QStringList rows(db::session& ss, const QString& sql)
{
    QStringList out;
    ss.read_rows(sql, {}, [&](const std::vector<value>& r) {
        QStringList cells;
        for (const value& v : r)
            cells << (v.is_text() ? xbase::rtrim(v.text()) : v.is_numeric() ? v.number().normalized().to_qstring() : QString());
        out << cells.join(u'|');
        return true;
    });
    return out;
}

// A missing row gives "(none)", which keeps it apart from a row whose control is blank. Several
// matches are joined with commas, so a code written twice reads "9876,9876" and fails the
// comparison.
QString control_of(db::session& ss, const char* field, const char* code)
{
    const QStringList r = rows(ss, s("SELECT control FROM c_code WHERE field = '") + s(field) + s("' AND code = '") + s(code) + s("'"));
    return r.isEmpty() ? s("(none)") : r.join(u',');
}

// Two languages in the code descriptions and the text table.
void languages(house_fixture& h)
{
    h.house();
    // House 001/002 is the one that second_house_and_decline activates after 001/001.
    h.house_of(s("001"), s("002"));
    h.code(s("letter"), s("A01"), s("N1"), s("Confirmation"));
    // The stored languages decide what the activation is expected to write: with "D " and "E "
    // present, the tests look for one row of each.
    h.insert(s("c_code_d"), {{s("field"), s("letter")}, {s("code"), s("A01")}, {s("language"), s("D ")}, {s("descript"), s("Bestätigung")}});
    h.insert(s("c_label"), {{s("section"), s("LA")}, {s("field"), s("x")}, {s("language"), s("E ")}, {s("label"), s("x")}});
    h.insert(s("c_label"), {{s("section"), s("LA")}, {s("field"), s("x")}, {s("language"), s("D ")}, {s("label"), s("x")}});
}

}  // namespace

// Each test builds its own fixture, so no rows carry over, but framework::g() is shared by the
// whole process. A test that depends on the security level therefore sets it first, as one of them
// leaves it at 30.
class test_review_activation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { correspondence::register_forms(); }
    // Runs after every test, also when a failed check has left it early. The sink of
    // activation_rows captures a local list by reference and must not outlive it.
    void cleanup() { framework::run_log::set_sink({}); }
    void refusals_data();
    void refusals();
    void activation_rows();
    void second_house_and_decline();
    void dialog_buttons();
};

void test_review_activation::refusals_data()
{
    QTest::addColumn<QString>("locationid");
    QTest::addColumn<QString>("agrfield");
    QTest::addColumn<QString>("refused");
    // An empty third column means the request is taken; otherwise it names the argument that is
    // refused.
    QTest::newRow("taken") << s("123456") << s("ruser07") << QString();
    QTest::newRow("field in capitals") << s("123456") << s(" RUSER03 ") << QString();
    QTest::newRow("empty id") << s("  ") << s("ruser07") << s("locationid");
    QTest::newRow("empty field") << s("123456") << QString() << s("agrfield");
    QTest::newRow("not a user field") << s("123456") << s("guest_r") << s("agrfield");
    // Starts with a valid field name, so a check of the beginning alone would let it through.
    QTest::newRow("an expression") << s("123456") << s("ruser07+x") << s("agrfield");
    // Has the same form as ruser07 and is still refused, so looking right is not enough.
    QTest::newRow("no such field") << s("123456") << s("ruser99") << s("agrfield");
}

void test_review_activation::refusals()
{
    QFETCH(QString, locationid);
    QFETCH(QString, agrfield);
    QFETCH(QString, refused);
    house_fixture h;
    h.house();
    review_activation a(h.session(), h.config(s("m_tripadv")), framework::house_key(s("001"), s("001")), framework::g());
    QCOMPARE(a.refusal({locationid, agrfield, s("21")}), refused);
    // activate() has to refuse by itself, without relying on the caller to ask refusal() first,
    // and the count of 0 shows that it stops before the first row.
    if (!refused.isEmpty()) {
        QVERIFY(!a.activate({locationid, agrfield, s("21")}));
        QCOMPARE(rows(h.session(), s("SELECT count(*) FROM c_code WHERE field = 'tripadv'")), QStringList{s("0")});
    }
}

// Every code of the table with its description in both languages, the key only as a mark,
// the consent codes under the field's name, the two text rows in both languages (German
// for "D"), each written row in the run log.
void test_review_activation::activation_rows()
{
    house_fixture h;
    languages(h);
    // The user name is padded with blanks here, while the log line expected at the end has plain
    // "ANNA".
    framework::g().user.g_user = s("ANNA      ");
    framework::g().user.g_seclevel = s("20");
    QStringList logged;
    framework::run_log::set_sink([&](const QString&, const QString& text) { logged << text; });
    review_activation a(h.session(), h.config(s("m_tripadv")), framework::house_key(s("001"), s("001")), framework::g());
    QVERIFY(a.offered());
    QVERIFY(a.activate({s("9876"), s("ruser07"), s("20,21")}));
    db::session& ss = h.session();
    QCOMPARE(control_of(ss, "tripadv", "001001"), s("9876"));
    QCOMPARE(control_of(ss, "tripadv", "active"), s("Y"));
    // The field is passed as "ruser07" but stored with its table in front.
    QCOMPARE(control_of(ss, "tripadv", "agreement"), s("s_reser.ruser07"));
    QCOMPARE(control_of(ss, "tripadv", "apikey"), review_activation::secret_mark());
    QCOMPARE(control_of(ss, "tripadv", "server"), review_activation::secret_mark());
    QCOMPARE(control_of(ss, "tripadv", "regomit"), s("20,21"));
    QCOMPARE(control_of(ss, "tripadv", "daysback"), s("21"));
    // The empty code sorts before N and Y. The null QString matches its empty cell because QString
    // compares null and empty as equal.
    QCOMPARE(rows(ss, s("SELECT code FROM c_code WHERE field = 'ruser07' ORDER BY code")), (QStringList{QString(), s("N"), s("Y")}));
    QCOMPARE(rows(ss, s("SELECT code FROM c_code WHERE field = 'in_error' AND code LIKE '90%' ORDER BY code")), (QStringList{s("901"), s("902"), s("903"), s("904")}));
    // The D row carries the English description too; of the texts checked here only msgbox89
    // differs by language.
    QCOMPARE(rows(ss, s("SELECT language, descript, cnt FROM c_code_d WHERE field = 'tripadv' AND code = 'active' ORDER BY language")),
             (QStringList{s("D|Interface active|0"), s("E|Interface active|0")}));
    QCOMPARE(rows(ss, s("SELECT language, label, errorm FROM c_label WHERE field = 'msgbox89' AND TRIM(form) = '' ORDER BY language")),
             (QStringList{s("D|Nachricht|Bitte den Gast nach Zustimmung für Bewertungsemails fragen!"),
                          s("E|Message|Please ask the guest to agree to review emails!")}));
    QCOMPARE(rows(ss, s("SELECT label FROM c_label WHERE section = 'LA' AND field = 'ruser07' AND TRIM(form) = '' ORDER BY language")),
             (QStringList{s("Guest email agreement:"), s("Guest email agreement:")}));
    QVERIFY(!a.offered());
    QVERIFY(logged.contains(s("code tripadv/apikey added by ANNA for house 001/001")));
}

// A second house adds only its id: the shared rows keep the first one's values. A text row
// that exists stays for a user below 30 and is changed for an expert. Declining writes
// "*NO" and the dialog is no longer offered.
void test_review_activation::second_house_and_decline()
{
    house_fixture h;
    languages(h);
    framework::g().user.g_seclevel = s("20");
    db::session& ss = h.session();
    review_activation first(ss, h.config(s("m_tripadv")), framework::house_key(s("001"), s("001")), framework::g());
    QVERIFY(first.activate({s("1111"), s("ruser07"), s("20,21")}));
    // Without this change a rewrite by the second house would store the same text again and go
    // unnoticed.
    ss.execute(s("UPDATE c_label SET label = 'Own text' WHERE field = 'msgbox89' AND TRIM(form) = ''"));
    review_activation second(ss, h.config(s("m_tripadv")), framework::house_key(s("001"), s("002")), framework::g());
    QString omit;
    QVERIFY(second.stored_omit(omit));
    QCOMPARE(omit, s("20,21"));
    // Passes "99" instead of the stored "20,21", so the regomit check below can tell a kept row
    // from an overwritten one.
    QVERIFY(second.activate({s("2222"), s("ruser07"), s("99")}));
    QCOMPARE(control_of(ss, "tripadv", "001002"), s("2222"));
    QCOMPARE(control_of(ss, "tripadv", "regomit"), s("20,21"));
    // The second house adds one row, so 11 means ten from the first: its own id and nine shared
    // rows.
    QCOMPARE(rows(ss, s("SELECT count(*) FROM c_code WHERE field = 'tripadv'")), QStringList{s("11")});
    // DISTINCT gives a single line only if the rows of both languages still hold the same text.
    QCOMPARE(rows(ss, s("SELECT DISTINCT label FROM c_label WHERE field = 'msgbox89' AND TRIM(form) = ''")), QStringList{s("Own text")});
    // The level is raised after "second" was built and still takes effect, so save_label goes by
    // the level at the time of the call.
    framework::g().user.g_seclevel = s("30");
    second.save_label(s("FC"), s("msgbox89"), s("Message"), s("Ask"));
    QCOMPARE(rows(ss, s("SELECT DISTINCT label FROM c_label WHERE field = 'msgbox89' AND TRIM(form) = '' AND language = 'E '")), QStringList{s("Message")});

    // A fresh fixture is needed because house 001/001 already has its id in the first one.
    house_fixture other;
    languages(other);
    review_activation no(other.session(), other.config(s("m_tripadv")), framework::house_key(s("001"), s("001")), framework::g());
    no.decline();
    // The refusal is stored under the same code as an id would be, so one row per house records
    // either choice.
    QCOMPARE(control_of(other.session(), "tripadv", "001001"), s("*NO"));
    QCOMPARE(rows(other.session(), s("SELECT count(*) FROM c_code WHERE field = 'tripadv'")), QStringList{s("1")});
    QVERIFY(!no.offered());
}

// The dialog: an empty id is refused and nothing is written; Later writes nothing; once a
// house has chosen, nothing opens for it.
void test_review_activation::dialog_buttons()
{
    fixtures::form_desk d;
    languages(d.h);
    d.ready();
    fixtures::sign_on();
    framework::g().user.g_seclevel = s("20");
    std::unique_ptr<nelvform> f(forms::form_registry::make(s("m_tripadv"), {}));
    auto* t = qobject_cast<correspondence::m_tripadv*>(f.get());
    QVERIFY(t);
    QCOMPARE(t->windowTitle(), s("TripAdvisor Review Express Activation"));
    QCOMPARE(t->i_agrfield->text(), s("ruser07"));
    QCOMPARE(t->i_regomit->text(), s("21"));
    QVERIFY(t->i_regomit->isEnabled());
    QVERIFY(!t->activate());
    QCOMPARE(rows(d.h.session(), s("SELECT count(*) FROM c_code WHERE field = 'tripadv'")), QStringList{s("0")});
    t->i_locationid->setText(s("4242"));
    // A successful activate() closes and deletes the form, so the unique_ptr must give it up first
    // or it would be deleted twice. The refused call above left the form open and still owned. Do
    // not use t after the next call.
    f.release();
    QVERIFY(t->activate());  // closes (deleted on close)
    QCOMPARE(control_of(d.h.session(), "tripadv", "001001"), s("4242"));
    QVERIFY(!forms::form_registry::make(s("m_tripadv"), {}));
}

// The .moc include is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(test_review_activation)
#include "test_review_activation.moc"
