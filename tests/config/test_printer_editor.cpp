// The printer-rule editor as an administrator drives it: new rules take the keys of the
// running session and their rank from the keys they fill, and the rule that wins for a
// session is the one the sign-on picks.
#include <QtTest>

#include "../framework/config_fixture.h"
#include "config/c_printer.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace {

nelvtextbox& box(QWidget& f, const char* name)
{
    auto* w = f.findChild<nelvtextbox*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no input %s", name);
    return *w;
}

struct rules : fixture::installation {
    rules() { nelvform::set_installation(inst); }
    // rank of the stored rule of these keys, "-" when none is stored
    QString rank(const QString& m, const QString& t, const QString& w, const QString& u)
    {
        QString out = QStringLiteral("-");
        s->read_rows(QStringLiteral("SELECT porder FROM c_printer WHERE pmachine = ? AND pterminal = ? AND pwinuser = ? AND usercode = ?"),
                     {xbase::value(m), xbase::value(t), xbase::value(w), xbase::value(u)},
                     [&](const std::vector<xbase::value>& r) {
                         out = r[0].text();
                         return false;
                     });
        return out;
    }
};

// Adds a rule through the editor: the session's keys, then the given ones typed over them.
void add_rule(config::c_printer& f, const QStringList& keys, const QString& printer, const QString& typed_rank = {})
{
    nelvbtns& b = *f.bar;
    b.cmdadd_click();
    QVERIFY(b.editmode());
    const char* names[] = {"i_pmachine", "i_pterminal", "i_pwinuser", "i_usercode"};
    for (int i = 0; i < 4 && i < keys.size(); ++i)
        if (keys[i] != QLatin1String("="))
            QVERIFY(forms::input(box(f, names[i]), xbase::value(keys[i])));
    QVERIFY(forms::input(box(f, "i_printer"), xbase::value(printer)));
    if (!typed_rank.isEmpty())
        QVERIFY(forms::input(box(f, "i_porder"), xbase::value(typed_rank)));
    b.cmdadd_click();
    QVERIFY2(!b.editmode(), qPrintable(b.last_findings()));
}

}  // namespace

class test_printer_editor : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().run.g_autostart = true;
        framework::g().user.g_user = QStringLiteral("ANNA      ");
    }

    // A rule added at the console holds computer, system user and user code and ranks " 3";
    // in a terminal session it holds all four and ranks " 1". A copy is ranked anew.
    void new_rule_takes_the_session()
    {
        rules h;
        config::c_printer f;
        f.workstation = {QStringLiteral("frontpc"), QStringLiteral(" anna "), QString(), QStringLiteral("ANNA"), 0};
        f.start();
        add_rule(f, {}, QStringLiteral("Laser"));
        QCOMPARE(h.rank(QStringLiteral("FRONTPC"), {}, QStringLiteral("ANNA"), QStringLiteral("ANNA")), QStringLiteral(" 3"));
        f.workstation.client = QStringLiteral("tc7");
        add_rule(f, {}, QStringLiteral("Laser remote"), QStringLiteral("9"));
        // a typed rank stays as typed
        QCOMPARE(h.rank(QStringLiteral("FRONTPC"), QStringLiteral("TC7"), QStringLiteral("ANNA"), QStringLiteral("ANNA")),
                 QStringLiteral("9 "));
        // copied with another user code: the rank follows the keys, not the source
        nelvbtns& b = *f.bar;
        b.cmdcopy_click();
        QVERIFY(b.editmode());
        QVERIFY(forms::input(box(f, "i_usercode"), xbase::value(QStringLiteral("BOB"))));
        b.cmdadd_click();
        QVERIFY2(!b.editmode(), qPrintable(b.last_findings()));
        QCOMPARE(h.rank(QStringLiteral("FRONTPC"), QStringLiteral("TC7"), QStringLiteral("ANNA"), QStringLiteral("BOB")),
                 QStringLiteral(" 1"));
        // the same four keys again are refused
        b.cmdadd_click();
        QVERIFY(forms::input(box(f, "i_printer"), xbase::value(QStringLiteral("Again"))));
        b.cmdadd_click();
        QVERIFY(b.editmode());
        QVERIFY(!b.last_findings().isEmpty());
    }

    // Rules entered through the editor, then the session's rule as the sign-on picks it.
    void rule_for_a_session_data()
    {
        QTest::addColumn<QString>("session");  // machine|client|user code|session number
        QTest::addColumn<QString>("printer");
        QTest::newRow("machine and user win over client and user") << "PC1|TC7|ANNA|3" << "Office";
        QTest::newRow("client wins over user") << "PC2|TC7|ANNA|3" << "Redirected 3";
        QTest::newRow("user alone") << "PC2||ANNA|0" << "Anna's";
        QTest::newRow("nothing else: the rule for every session") << "PC2||BOB|0" << "Everyone";
        QTest::newRow("lower-case key never matches") << "PC9||BOB|0" << "Everyone";
    }
    void rule_for_a_session()
    {
        QFETCH(QString, session);
        QFETCH(QString, printer);
        rules h;
        config::c_printer f;
        f.workstation = {QStringLiteral("PCX"), QStringLiteral("X"), QString(), QStringLiteral("X"), 0};
        f.start();
        add_rule(f, {QString(), QString(), QString(), QString()}, QStringLiteral("Everyone"));
        add_rule(f, {QString(), QStringLiteral("TC7"), QString(), QString()}, QStringLiteral("Redirected #SESS#"));
        add_rule(f, {QString(), QString(), QString(), QStringLiteral("ANNA")}, QStringLiteral("Anna's"));
        add_rule(f, {QStringLiteral("PC1"), QString(), QString(), QStringLiteral("ANNA")}, QStringLiteral("Office"));
        add_rule(f, {QStringLiteral("pc9"), QString(), QString(), QString()}, QStringLiteral("Lower"));
        QCOMPARE(h.rank({}, {}, {}, {}), QStringLiteral("16"));
        QCOMPARE(h.rank({}, QStringLiteral("TC7"), {}, {}), QStringLiteral("12"));
        QCOMPARE(h.rank(QStringLiteral("PC1"), {}, {}, QStringLiteral("ANNA")), QStringLiteral("10"));

        const QStringList p = session.split(u'|');
        f.workstation = {p[0], QStringLiteral("clerk"), p[1], p[2], p[3].toInt()};
        QVERIFY(f.go_to_session_rule());
        db::cursor& c = *f.cursor(QStringLiteral("c_printer"));
        QCOMPARE(c.text(QStringLiteral("printer")).trimmed().replace(QStringLiteral("#SESS#"), p[3]), printer);
        QCOMPARE(f.session_rule()->printer, printer);
    }

    void session_printer_name_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("session number") << "Laser (redirected 3)" << "Laser (redirected #SESS#)";
        QTest::newRow("two digits") << "HP LaserJet (from TC7 in session 12)" << "HP LaserJet (from TC7 in session #SESS#)";
        QTest::newRow("no number") << "Laser (from X)" << "Laser (from X)";
        QTest::newRow("number 0") << "Laser (redirected 0)" << "Laser (redirected 0)";
        QTest::newRow("no bracket") << "Receipt 3" << "Receipt 3";
    }
    void session_printer_name()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        QCOMPARE(config::c_printer::session_printer_name(chosen), stored);
    }

    // The printer button is an input of the page: it works in edit mode only, and the
    // chosen name arrives with its session number replaced.
    void printer_button()
    {
        rules h;
        config::c_printer::choose_printer = [] { return QStringLiteral("Receipt (redirected 5)"); };
        config::c_printer f;
        f.start();
        auto* button = f.findChild<QWidget*>(QStringLiteral("i_printerposb"));
        QVERIFY(button && !button->isEnabled());
        f.bar->cmdadd_click();
        QVERIFY(button->isEnabled());
        f.printer_button(QStringLiteral("i_printerpos"));
        QCOMPARE(box(f, "i_printerpos").value().text().trimmed(), QStringLiteral("Receipt (redirected #SESS#)"));
        config::c_printer::choose_printer = nullptr;
    }
};

QTEST_MAIN(test_printer_editor)
#include "test_printer_editor.moc"
