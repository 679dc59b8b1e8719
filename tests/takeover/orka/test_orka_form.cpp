// w_hqorka as the supervisor meets it: the menu's form with its fixed German texts and
// defaults on the default house, the supplier boxes disabled, a run from its button (the
// question answered, the end told, errors.txt and extras-orka.txt opened in text windows, the
// form closed) with the reservation import and the update pass through the hidden
// reservation form (which stops at a reservation another desk edits), and the refusal below
// level 30.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QThread>

#include "app/every_form.h"
#include "desk_api/reser_pool.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/error_handler.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/text_window.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "orka_export.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/table_hold.h"
#include "platform/os/clock.h"
#include "takeover/w_hqorka.h"

using orka_fixture::cols;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

struct desk : fixtures::form_desk {
    desk()
    {
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
        fixtures::desk_globals();
        framework::g().user.g_seclevel = s("30");
        h.house();
        h.insert(s("c_number"), {{s("field"), s("guest")}, {s("nnumber"), fixtures::dec("10")}});
        note = [](const forms::question& q) { return q.caption + s(": ") + q.message; };
        ready();
    }
    ~desk()
    {
        // the update pass's hidden reservation forms go with the house
        desk_api::reser_pool::as_reser().clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<text_window*>(w))
                delete w;
        os::clock::reset();
    }
    takeover::w_hqorka* open()
    {
        return qobject_cast<takeover::w_hqorka*>(forms::form_registry::make(s("w_hqorka"), {}));
    }
};

// One reservation of the guest 0000000001, and the journal counter its postings need.
void reservation_files(desk& d)
{
    orka_fixture::write_tra(d.h.root(), s("0100.tra"),
                            {cols({{"A", s("1")}, {"B", s("4711")}, {"C", s("Meier")}, {"G", s("anna")}, {"H", s("B")}, {"O", s("0000000001")}})},
                            false);
    orka_fixture::write_tra(d.h.root(), s("0112.tra"),
                            {cols({{"A", s("12.06.2030")}, {"B", s("14.06.2030")}, {"F", s("4711")}, {"G", s("1")}, {"AN", s("1")}})}, false);
    for (const char* name : {"0107.tra", "0111.tra", "0104.tra", "0003.tra"})
        orka_fixture::write_tra(d.h.root(), s(name), {}, false);
    orka_fixture::write_tra(d.h.root(), s("0050.tra"), {});
    d.h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}});
}

// Another workstation editing reservation `ident` of house 001/001: its row locked until
// `stop` appears.
int editing_desk(const QString& root, const QString& ident, const QString& stop)
{
    auto inst = std::make_shared<db::installation>(root, fixtures::house_fixture::schema());
    db::session ss(inst);
    db::cursor& r = ss.open(s("s_reser"));
    r.set_order(s("lkey"));
    if (!r.seek_fields({value(s("001")), value(s("001")), value(ident)}, db::seek_mode::exact) || !r.lock())
        return 1;
    QTextStream(stdout) << "ready" << Qt::endl;
    for (int i = 0; i < 6000 && !QFile::exists(stop); ++i)
        QThread::msleep(10);
    return 0;
}

text_window* shown_file(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<text_window*>(w); t && t->objectName() == QLatin1String(name))
            return t;
    return nullptr;
}

}  // namespace

class test_orka_form : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        app::register_every_form();
        framework::set_session_rules(engines::reservation::session_rules());  // as the desk runs
    }
    void cleanupTestCase() { framework::set_session_rules({}); }

    void opens_with_its_defaults()
    {
        desk d;
        QPointer<takeover::w_hqorka> f = d.open();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), s("Migration Orka"));
        QCOMPARE(f->cmdRefresh->text(), s("Konvertieren"));
        QVERIFY(!f->i_org->isEnabled() && !f->i_firm->isEnabled());
        QCOMPARE(f->d_firm->value().text().trimmed(), s("House 001001"));
        for (nelvcheckbox* on : {f->Nelvcheckbox5, f->Nelvcheckbox3, f->Nelvcheckbox1, f->Nelvcheckbox9, f->Nelvcheckbox4,
                                 f->Nelvcheckbox7, f->Nelvcheckbox2})
            QVERIFY(on->isChecked() && on->isEnabled());
        for (nelvcheckbox* off : {f->Check1, f->Check2, f->Nelvcheckbox6, f->i_four})
            QVERIFY(!off->isChecked());
        QVERIFY(f->Nelvcheckbox6->isEnabled());
        QVERIFY(!f->Check1->isEnabled() && !f->Check2->isEnabled());
        QCOMPARE(f->i_departure->value(), value(xbase::date::from_ymd(2017, 1, 1)));
        QCOMPARE(f->i_cutoff->value(), value(xbase::date::from_ymd(2030, 6, 10)));
        QCOMPARE(f->i_leist[1]->text(), s("1518,1550,1501,1504,1509"));
        QCOMPARE(f->i_leist[2]->text(), s("1511,1513,1540,1542,1502,1503,1505,1508"));
        QCOMPARE(f->i_four->text(), s("4-stellig"));
        // the prompts are the fixed texts
        QStringList prompts;
        for (QLabel* l : f->findChildren<QLabel*>())
            prompts << l->text();
        QVERIFY(prompts.contains(s("Gästestamm:")));
        QVERIFY(prompts.contains(s("Reservierungen mit Abreise größer:")));
        delete f;
    }

    // A table of the form another desk holds to itself: the data environment's box names it,
    // the program's action ends, and no form opens until the table is free.
    void a_table_held_elsewhere()
    {
        desk d;
        int ended = 0;
        framework::error_handler::set_end_program([&] { ++ended; });
        const auto reset = qScopeGuard([] { framework::error_handler::set_end_program({}); });
        {
            db::session other(d.h.installation());
            db::table_hold held(other, s("s_suppli"), db::table_hold::kind::exclusive);
            QVERIFY(!d.open());
            QCOMPARE(d.told.size(), 1);
            QVERIFY2(d.told[0].startsWith(s("Nelv - Data Environment:  10")) && d.told[0].contains(s("s_suppli")), qPrintable(d.told[0]));
            QCOMPARE(ended, 1);
        }
        QPointer<takeover::w_hqorka> f = d.open();
        QVERIFY(f);
        delete f;
    }

    void a_run_from_the_button()
    {
        desk d;
        orka_fixture::write_tra(d.h.root(), s("0101.tra"), {orka_fixture::room_row(s("7"), 2), orka_fixture::room_row(s("7"), 3),
                                                             orka_fixture::room_row(s("S1"), 0, 0, 1, 1)});
        orka_fixture::write_tra(d.h.root(), s("0001.tra"), {cols({{"A", s("Meier, Anna")}, {"M", s("0000000001")}})});
        orka_fixture::write_tra(d.h.root(), s("0308.tra"), {});
        reservation_files(d);
        QPointer<takeover::w_hqorka> f = d.open();
        f->show_form(nullptr);
        f->Nelvcheckbox6->setChecked(true);
        QTest::mouseClick(f->cmdRefresh, Qt::LeftButton);
        QCOMPARE(d.told, (QStringList{s("Achtung: Wollen Sie die ausgewählten Daten überschreiben?"),
                                      s("Beendet: Die gewünschten Daten wurden konvertiert.") + engines::takeover::orka_run::privacy_notice()}));
        QTRY_VERIFY(f.isNull());  // converted: the form closes
        text_window* errors = shown_file("w_orkaerr");
        QVERIFY(errors);
        QCOMPARE(errors->text(), s("Zimmerstamm-Übernahme - Zimmer mehrfach: 007\n"));  // the window shows lines, the file ends them with CR LF
        QCOMPARE(errors->windowTitle(), s("errors.txt"));
        QVERIFY(shown_file("w_orkaext"));
        long long guests = 0;
        d.h.session().read_cells(s("SELECT COUNT(*) FROM s_guest WHERE guest = ? AND lastname = ?"),
                                 {value(fixtures::house_fixture::guest_no(3000)), value(s("Meier"))}, [&](const db::session::cells& r) {
                                     guests = r.number(0).to_int();
                                     return false;
                                 });
        QCOMPARE(guests, 1LL);
        // the reservation of the export, saved once more by the update pass under the desk's user
        QString head;
        d.h.session().read_cells(s("SELECT reg, guest_r, user FROM s_reser WHERE ident = ?"), {value(s("    4711         "))},
                                 [&](const db::session::cells& r) {
                                     head = r.text(0, true) + u'|' + r.text(1, true) + u'|' + r.text(2, true);
                                     return false;
                                 });
        QCOMPARE(head, s("0000004711|3000|") + framework::g().user.g_user.trimmed());
    }

    // A run with errors leaves the form open, and the update pass's hidden reservation form
    // with it; the next run takes the reservation tables all the same.
    void a_second_run_after_the_update_pass()
    {
        desk d;
        reservation_files(d);
        QPointer<takeover::w_hqorka> f = d.open();
        f->show_form(nullptr);
        for (nelvcheckbox* off : {f->Nelvcheckbox5, f->Nelvcheckbox3, f->Nelvcheckbox9})
            off->setChecked(false);
        f->Nelvcheckbox6->setChecked(true);
        QCOMPARE(f->cmdrefresh_click(), engines::takeover::orka_run::end::failed);  // no guest file: the guest step fails
        QVERIFY(d.told.contains(s("Fehler: Die Exportdatei orka\\0001.tra fehlt oder ist nicht lesbar!")));
        QVERIFY(f);
        d.told.clear();
        f->Nelvcheckbox1->setChecked(false);
        QCOMPARE(f->cmdrefresh_click(), engines::takeover::orka_run::end::converted);
        QCOMPARE(d.told.filter(s("verwendet")), QStringList{});
    }

    // The update pass ends at the first reservation it cannot put into edit mode, with its
    // message; the one before it is saved, the one after it is not visited.
    void the_update_pass_stops_at_a_reservation_in_use()
    {
        desk d;
        const QString first = s("       1         "), second = s("       2         "), third = s("       3         ");
        for (const QString& ident : {first, second, third})
            d.h.reservation(ident, ident.trimmed().rightJustified(10, u'0'), fixtures::house_fixture::guest_no(3000), {{s("user"), s("ORKA")}});
        const QString stop = d.h.root() + s("/stop");
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {s("helper"), d.h.root(), second, stop});
        QVERIFY(other.waitForReadyRead(20000));
        QVERIFY(other.readLine().startsWith("ready"));
        QPointer<takeover::w_hqorka> f = d.open();
        engines::takeover::orka_asker asker;
        asker.tell = [&](const QString& caption, const QString& text, bool) { d.told << caption + s(": ") + text; };
        QVERIFY(!f->updatereser(s("001"), s("001"), {first, second, third}, asker));
        QFile(stop).open(QIODevice::WriteOnly);
        other.waitForFinished(20000);
        QVERIFY(d.told.contains(s("Fehler: Ändern nicht möglich!")));
        QStringList users;
        d.h.session().read_cells(s("SELECT user FROM s_reser ORDER BY ident"), {}, [&](const db::session::cells& r) {
            users << r.text(0, true);
            return true;
        });
        const QString desk_user = framework::g().user.g_user.trimmed();
        QCOMPARE(users, (QStringList{desk_user, s("ORKA"), s("ORKA")}));
        delete f;
    }

    void refused_below_level_30()
    {
        desk d;
        framework::g().user.g_seclevel = s("20");
        QPointer<takeover::w_hqorka> f = d.open();
        QCOMPARE(f->cmdrefresh_click(), engines::takeover::orka_run::end::failed);
        QCOMPARE(d.told, QStringList{s("Fehler: Die Migration ist erst ab Sicherheitsstufe 30 erlaubt!")});
        QVERIFY(!shown_file("w_orkaerr"));
        delete f;
    }
};

int main(int argc, char** argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "helper") {
        QCoreApplication app(argc, argv);
        return editing_desk(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    QApplication app(argc, argv);
    test_orka_form t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_orka_form.moc"
