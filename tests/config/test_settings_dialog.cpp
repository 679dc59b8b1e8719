// The general settings dialog as an administrator uses it: what OK stores and sets, what
// Cancel keeps, the house of another organisation, and the refusals: a level below the
// administration level, and a write that fails.
#include <QtTest>

#include <QComboBox>
#include <QLabel>

#include "../framework/config_fixture.h"
#include "config/c_genera.h"
#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_settings.h"
#include "framework/startup.h"
#include "platform/db/database_health.h"
#include "platform/db/installation.h"
#include "platform/xbase/convert.h"

using framework::general_settings;

namespace {

using fixture::input;

struct settings : fixture::installation {
    settings()
    {
        nelvform::set_installation(inst);
        const char* rows[][2] = {{"org", "001"}, {"firm", "001"}, {"language", "E"}, {"nation1", "USA"},
                                 {"reseredit", "N"}, {"printer", "N"}, {"errorcol", "   8421631"}, {"warning", "3"},
                                 {"gridtip", "Y"}, {"pdf", " own "}, {"statusbar", "N"}, {"bell", "N"},
                                 {"zoom", "100"}, {"cas2", "20"}, {"pdfwebreg", "Y"}};
        for (const auto& r : rows)
            row("c_genera", {{"field", r[0]}, {"code", r[1]}});
        for (const char* o : {"001", "002"})
            code("org", QString::fromLatin1(o));
        code("language", QStringLiteral("E "));
        code("language", QStringLiteral("D "));
        for (const char* r : {"N", "Y", "B"})
            code("reseredit", QString::fromLatin1(r));
        row("s_firm", {{"org", "001"}, {"firm", "001"}, {"descript", "Seaside Hostel"}, {"orgc", "001"}, {"firmc", "001"}});
        row("s_firm", {{"org", "002"}, {"firm", "001"}, {"descript", "City Hotel"}, {"orgc", "001"}, {"firmc", "001"}});
        row("s_firm", {{"org", "002"}, {"firm", "007"}, {"descript", "Harbour Rooms"}, {"orgc", "002"}, {"firmc", "007"}});
    }
    QString stored(const char* key) { return general_settings::read(*s, QString::fromLatin1(key)).value_or(QStringLiteral("-")); }
};

}  // namespace

class test_settings_dialog : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().run.g_autostart = true;
        framework::g().user.g_user = QStringLiteral("ADMIN     ");
        framework::g().user.g_seclevel = QStringLiteral("20");
        framework::g().inst.g_language = QStringLiteral("D ");
        forms::messages::set_responder([](const forms::question&) { return 1; });
    }

    // The settings read as numbers take numbers within their rules' ranges: another value is
    // refused where it is typed, and OK does not store it.
    void number_settings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");  // empty: taken
        QTest::newRow("size, letters") << "zoom" << "abc" << "(abc)";
        QTest::newRow("size, in range") << "zoom" << "150" << "";
        QTest::newRow("cascade step, negative") << "cas2" << "-3" << "0 to 99";
        QTest::newRow("cascade steps, too many") << "cas3" << "100" << "0 to 99";
        QTest::newRow("cascade steps, in range") << "cas3" << "12" << "";
        QTest::newRow("warning seconds, letters") << "warning" << "x" << "(x)";
    }
    void number_settings()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        settings h;
        for (const char* k : {"cas2", "cas3"}) {
            h.rule("", "c_genera", QString::fromLatin1(k), {{"range", "Y"}, {"nfrom", 0}, {"nto", 99}});
            h.message("", "c_genera", QString::fromLatin1(k), "A number from 0 to 99.");
        }
        h.row("c_genera", {{"field", "cas3"}, {"code", "10"}});
        framework::read_general_settings(*h.s);
        config::c_genera f;
        f.start();
        const QString before = h.stored(key.toLatin1().constData());
        auto& box = input<nelvtextbox>(f, ("i_" + key).toLatin1().constData());
        QCOMPARE(forms::input(box, xbase::value(typed)), refusal.isEmpty());
        QCOMPARE(f.cmdok_click(), refusal.isEmpty());
        if (refusal.isEmpty()) {
            QCOMPARE(h.stored(key.toLatin1().constData()).trimmed(), typed);
        } else {
            QVERIFY2(f.last_error.contains(refusal), qPrintable(f.last_error));
            QCOMPARE(h.stored(key.toLatin1().constData()), before);
        }
    }

    // OK stores the changed keys only, sets their variables and switches the session to the
    // installation language; unchanged rows keep their stored text.
    void ok_stores_and_sets()
    {
        settings h;
        framework::read_general_settings(*h.s);
        framework::g().inst.g_language = QStringLiteral("D ");  // the signed-on user's own
        config::c_genera f;
        f.start();
        QCOMPARE(input<nelvtextbox>(f, "i_pdf").text(), QStringLiteral("own"));
        QVERIFY(input<nelvcheckbox>(f, "i_gridtip").isChecked());
        QVERIFY(!input<nelvcheckbox>(f, "i_bell").isChecked());
        QCOMPARE(input<QComboBox>(f, "i_firm").currentData().toString(), QStringLiteral("001"));
        input<nelvtextbox>(f, "i_zoom").setText(QStringLiteral("150"));
        input<nelvtextbox>(f, "i_warning").setText(QStringLiteral("0"));
        input<nelvcheckbox>(f, "i_statusbar").setChecked(true);
        auto& click = input<nelvcombobox>(f, "i_reseredit");
        click.setCurrentIndex(click.findText(QStringLiteral("B")));
        QVERIFY(f.cmdok_click());
        QCOMPARE(h.stored("zoom").trimmed(), QStringLiteral("150"));
        QCOMPARE(h.stored("statusbar").trimmed(), QStringLiteral("Y"));
        QVERIFY(h.stored("pdf").startsWith(QStringLiteral(" own ")));          // not touched
        QVERIFY(h.stored("errorcol").startsWith(QStringLiteral("   8421631")));  // not touched
        QCOMPARE(h.stored("pdfwebreg").trimmed(), QStringLiteral("Y"));
        const auto& g = framework::g();
        QCOMPARE(g.inst.g_zoom, xbase::val(QStringLiteral("1.5")));
        QCOMPARE(g.inst.g_warning, 0);
        QCOMPARE(g.inst.g_reseredit, QStringLiteral("B"));
        QVERIFY(g.inst.statusbar);
        QCOMPARE(g.inst.g_language, QStringLiteral("E "));
    }

    void cancel_keeps_everything()
    {
        settings h;
        framework::read_general_settings(*h.s);
        framework::g().inst.g_language = QStringLiteral("D ");  // the signed-on user's own
        config::c_genera f;
        f.start();
        input<nelvtextbox>(f, "i_zoom").setText(QStringLiteral("150"));
        f.cmdcancel_click();
        QCOMPARE(h.stored("zoom").trimmed(), QStringLiteral("100"));
        QCOMPARE(framework::g().inst.g_zoom, xbase::decimal(1));
        QCOMPARE(framework::g().inst.g_language, QStringLiteral("D "));
    }

    // Another organisation empties the house and disables OK until a house is chosen; the
    // guest-file house comes from the new default house's record.
    void house_of_another_organisation()
    {
        settings h;
        framework::read_general_settings(*h.s);
        framework::g().inst.g_language = QStringLiteral("D ");  // the signed-on user's own
        config::c_genera f;
        f.start();
        auto& house = input<QComboBox>(f, "i_firm");
        auto& org = input<nelvcombobox>(f, "i_org");
        org.setCurrentIndex(org.findText(QStringLiteral("002")));  // as the user picks it
        QVERIFY(!f.ok_enabled());
        QCOMPARE(house.currentIndex(), -1);
        QCOMPARE(house.count(), 2);
        QVERIFY(!f.cmdok_click());
        house.setCurrentIndex(house.findData(QStringLiteral("007")));
        QVERIFY(f.ok_enabled());
        QCOMPARE(input<QLabel>(f, "d_firm").text(), QStringLiteral("Harbour Rooms"));
        QVERIFY(f.cmdok_click());
        QCOMPARE(framework::g().inst.g_org, QStringLiteral("002"));
        QCOMPARE(framework::g().inst.g_firm, QStringLiteral("007"));
        QCOMPARE(framework::g().run.g_orgc + framework::g().run.g_firmc, QStringLiteral("002007"));
    }

    // A cancelled colour dialog changes nothing; a chosen colour is its number in 10 places.
    void error_colour()
    {
        settings h;
        config::c_genera f;
        f.start();
        config::c_genera::choose_colour = [](const QColor&) { return QColor(); };
        f.colour_button();
        QCOMPARE(f.working(QStringLiteral("errorcol")), QStringLiteral("   8421631"));
        config::c_genera::choose_colour = [](const QColor&) { return QColor(0, 0, 255); };
        f.colour_button();
        QVERIFY(f.cmdok_click());
        QVERIFY(h.stored("errorcol").startsWith(QStringLiteral("  16711680 ")));
        config::c_genera::choose_colour = nullptr;
    }

    // Below the administration level OK stores nothing, also when the dialog was opened.
    void level_below_administration()
    {
        settings h;
        h.rule("", "c_genera", "seclevelt", {{"adefault", "30"}});
        framework::g().user.g_seclevel = QStringLiteral("20");
        config::c_genera f;
        f.start();
        input<nelvtextbox>(f, "i_zoom").setText(QStringLiteral("150"));
        QVERIFY(!f.cmdok_click());
        QVERIFY(!f.last_error.isEmpty());
        QCOMPARE(h.stored("zoom").trimmed(), QStringLiteral("100"));
        QCOMPARE(framework::g().inst.g_zoom, xbase::decimal(1));
    }

    // A write that fails is reported; neither the table nor the session's variables change,
    // and the choices stay in the dialog for another try.
    void failed_write()
    {
        settings h;
        framework::read_general_settings(*h.s);
        framework::g().inst.g_language = QStringLiteral("D ");  // the signed-on user's own
        config::c_genera f;
        f.start();
        input<nelvtextbox>(f, "i_zoom").setText(QStringLiteral("150"));
        input<nelvtextbox>(f, "i_warning").setText(QStringLiteral("7"));
        // The store refuses the write: a file marked damaged, or the server's own refusal.
        const QString file = h.inst->database_file(QStringLiteral("hqfix"));
        std::unique_ptr<db::pg_store> server;
        if (test_store::on_server()) {
            server = std::make_unique<db::pg_store>(db::store_settings::read(h.inst->root()));
            server->exec("CREATE FUNCTION hqfix.refuse() RETURNS trigger LANGUAGE plpgsql AS "
                         "$$ BEGIN RAISE EXCEPTION 'test: refused'; END $$");
            server->exec("CREATE TRIGGER refuse BEFORE INSERT OR UPDATE ON hqfix.c_genera "
                         "FOR EACH ROW EXECUTE FUNCTION hqfix.refuse()");
        } else {
            db::database_health::mark(file, QStringLiteral("test: damaged"));
        }
        QVERIFY(!f.cmdok_click());
        QVERIFY(!f.last_error.isEmpty());
        QCOMPARE(framework::g().inst.g_zoom, xbase::decimal(1));
        QCOMPARE(framework::g().inst.g_warning, 3);
        if (server)
            server->exec("DROP TRIGGER refuse ON hqfix.c_genera");
        else
            db::database_health::clear_mark(file);
        QCOMPARE(h.stored("zoom").trimmed(), QStringLiteral("100"));
        QCOMPARE(h.stored("warning").trimmed(), QStringLiteral("3"));
        QCOMPARE(f.working(QStringLiteral("zoom")), QStringLiteral("150"));
        QVERIFY(f.cmdok_click());  // the same choices, now stored
        QCOMPARE(h.stored("warning").trimmed(), QStringLiteral("7"));
    }
};

QTEST_MAIN(test_settings_dialog)
#include "test_settings_dialog.moc"
