// The forms of the cash program's link: the link settings of a cash point kept through the
// record button bar (first input after Add, the default guest's name beside its number, a
// cash number given twice refused) and the article and price import started from its form
// (the level it needs, the question before it overwrites, what it tells); on the files and
// on the server.
#include <QtTest>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>

#include "articles/s_pos.h"
#include "articles/w_article.h"
#include "cash_sim_install.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_control.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "guests/guests_forms.h"
#include "guests/s_guest.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

using cash_sim::record;
using cash_sim::s;
using fixtures::form_desk;
using fixtures::house_fixture;

namespace {

bool enter(QWidget& f, const char* name, const QString& v)
{
    forms::form_control* c = forms::find_control(&f, QString::fromLatin1(name));
    return c && forms::input(*c, xbase::value(v));
}

long long count(house_fixture& h, const QString& sql)
{
    long long n = 0;
    h.session().read_rows(sql, {}, [&](const std::vector<xbase::value>& r) {
        n = r[0].number().to_int();
        return false;
    });
    return n;
}

}  // namespace

class test_cash_link_forms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { framework::set_session_rules(engines::reservation::session_rules()); }
    void cleanupTestCase() { framework::set_session_rules({}); }
    void init()
    {
        fixtures::desk_globals();
        framework::g().run.g_autostart = true;
        framework::g().user.g_seclevel = s("30");
        framework::run_log::set_sink([](const QString&, const QString&) {});
    }
    void cleanup() { framework::run_log::set_sink({}); }

    // Add puts the cursor into the cash number; the default guest shows its name and city;
    // the record is stored; the same cash number again, for another house too, is refused.
    void link_record_through_the_bar()
    {
        form_desk d;
        d.h.house();
        d.h.house_of(s("001"), s("002"));
        d.h.guest(house_fixture::guest_no(900), s("01"), {{s("name2"), s("Walk-ins")}, {s("name3"), s("Bar")}, {s("city"), s("Wien")}});
        d.ready();
        articles::s_pos f;
        f.start();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        nelvbtns& b = *f.bar;
        b.cmdadd_click();
        QVERIFY(b.editmode());
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), s("i_posno"));
        QVERIFY(enter(f, "i_posno", s("01")));
        QVERIFY(enter(f, "i_org", s("001")));
        QVERIFY(enter(f, "i_firm", s("001")));
        QVERIFY(enter(f, "i_invno", s("17")));
        QVERIFY(enter(f, "i_matchpre", s("k-")));
        // the prefix stands before match codes, which are upper case: so is the prefix
        QCOMPARE(forms::find_control(&f, s("i_matchpre"))->value().text().trimmed(), s("K-"));
        QVERIFY(enter(f, "i_guest", house_fixture::guest_no(900)));
        QCOMPARE(f.d_name->text(), s("Walk-ins"));
        QCOMPARE(f.d_name->toolTip(), s("Wien"));
        QCOMPARE(f.d_name3->text(), s("Bar"));
        QVERIFY(!enter(f, "i_guest", house_fixture::guest_no(901)) || f.d_name->text().isEmpty());
        QVERIFY(enter(f, "i_guest", house_fixture::guest_no(900)));
        // a guest dropped from a list of another guest file is refused, one of this file taken
        QWidget* box = f.findChild<QWidget*>(s("i_guest"));
        QVERIFY(box);
        const auto drop = [&](const QString& house, const QString& guest) {
            QMimeData* data = forms::make_guest_drag(house, guest);
            QDragEnterEvent in(QPoint(2, 2), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &in);
            bool taken = in.isAccepted();
            if (taken) {
                QDropEvent put(QPointF(2, 2), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(box, &put);
                taken = put.isAccepted();
            }
            delete data;
            return taken;
        };
        QVERIFY(!drop(s("002001"), house_fixture::guest_no(900)));
        QVERIFY(enter(f, "i_guest", QString()));
        QVERIFY(drop(s("001001"), house_fixture::guest_no(900)));
        QCOMPARE(forms::find_control(&f, s("i_guest"))->value().text(), house_fixture::guest_no(900));
        QCOMPARE(f.d_name->text(), s("Walk-ins"));
        b.cmdadd_click();  // save
        QVERIFY2(!b.editmode(), qPrintable(b.last_findings()));
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_pos WHERE posno = '01' AND invno = 17 AND matchpre = 'K-'")), 1LL);

        b.cmdadd_click();
        QVERIFY(enter(f, "i_posno", s("01")));
        QVERIFY(enter(f, "i_org", s("001")));
        QVERIFY(enter(f, "i_firm", s("002")));
        b.cmdadd_click();
        QVERIFY(b.editmode());  // refused: the cash number is the key of the whole installation
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_pos")), 1LL);
        f.close();
    }

    // The guest button opens the guest form on the guest file of the link record's house, in
    // paste mode for the default guest box: its paste waits for this form's edit mode and
    // then fills the box; a second click brings the same window forward; once this form is
    // closed the guest window stays, out of paste mode.
    void guest_button_pastes_from_the_house_guest_file_data()
    {
        QTest::addColumn<QString>("posno");
        QTest::addColumn<QString>("file");   // the guest file the window opens on
        QTest::addColumn<QString>("guest");  // its one guest, the one pasted
        QTest::newRow("house of its own file") << s("01") << s("001001") << house_fixture::guest_no(900);
        QTest::newRow("house of another file") << s("02") << s("001002") << house_fixture::guest_no(901);
    }
    void guest_button_pastes_from_the_house_guest_file()
    {
        QFETCH(QString, posno);
        QFETCH(QString, file);
        QFETCH(QString, guest);
        form_desk d;
        d.h.house();
        d.h.house_of(s("001"), s("002"), {{s("orgc"), s("001")}, {s("firmc"), s("002")}});
        d.h.guest(house_fixture::guest_no(900), s("01"), {{s("name2"), s("Walk-ins")}});
        d.h.insert(s("s_guest"), {{s("org"), s("001")}, {s("firm"), s("002")}, {s("guest"), house_fixture::guest_no(901)},
                                  {s("name2"), s("Bar Gäste")}});
        d.h.insert(s("s_pos"), {{s("posno"), s("01")}, {s("org"), s("001")}, {s("firm"), s("001")}});
        d.h.insert(s("s_pos"), {{s("posno"), s("02")}, {s("org"), s("001")}, {s("firm"), s("002")}});
        d.ready();
        guests::register_forms();
        auto* f = new articles::s_pos;
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->start();
        f->show();
        QVERIFY(QTest::qWaitForWindowActive(f));
        db::cursor& c = f->session().at(s("s_pos"));
        QVERIFY(c.seek(posno, db::seek_mode::exact));
        f->refresh_form();
        QVERIFY(f->f_button_g && f->f_button_g->isEnabled());
        QPointer<nelvform> picker = f->guest_button();
        QVERIFY(picker);
        QVERIFY(picker->pastemode);
        QCOMPARE(f->corg + f->cfirm, c.text(s("org")) + c.text(s("firm")));
        QCOMPARE(picker->corg + picker->cfirm, file);
        QCOMPARE(f->corgc() + f->cfirmc(), file);
        auto* g = qobject_cast<guests::s_guest*>(picker.data());
        QVERIFY(g);
        QVERIFY(!g->paste_enabled());  // the link form is browsing
        nelvbtns& b = *f->bar;
        b.cmdedit_click();
        QVERIFY(b.editmode());
        g->bar->buttonrefresh();
        QVERIFY(g->paste_enabled());
        QVERIFY(g->paste());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!picker);  // the guest window closes after its take-over
        QCOMPARE(forms::find_control(f, s("i_guest"))->value().text().trimmed(), guest.trimmed());
        QVERIFY(!f->d_name->text().isEmpty());
        b.cmdadd_click();  // save
        QVERIFY2(!b.editmode(), qPrintable(b.last_findings()));
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_pos WHERE posno = '%1' AND guest = '%2'").arg(posno, guest)), 1LL);

        // opened again, the window is kept: a second click brings it forward, no second one opens
        picker = f->guest_button();
        QVERIFY(picker);
        QCOMPARE(f->guest_button(), picker.data());
        const int guest_windows = [] {
            int n = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                n += qobject_cast<guests::s_guest*>(w) && w->isVisible();
            return n;
        }();
        QCOMPARE(guest_windows, 1);
        f->close();
        QCoreApplication::processEvents();
        QVERIFY(picker);  // stays open, as an ordinary guest form
        QVERIFY(!picker->pastemode);
        QVERIFY(!qobject_cast<guests::s_guest*>(picker.data())->paste_enabled());
        delete picker.data();
    }

    // The import needs level 30, asks before it overwrites (naming house and sections) and
    // tells what it did; declined, nothing is read.
    void article_import_from_its_form_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("answer");
        QTest::addColumn<long long>("articles");
        QTest::addColumn<QString>("told");
        QTest::newRow("level 20") << s("20") << 1 << 0LL << s("security level 30");
        QTest::newRow("declined") << s("30") << 2 << 0LL << s("Wollen Sie die ausgewählten Daten überschreiben?");
        QTest::newRow("imported") << s("30") << 1 << 2LL << s("Die gewünschten Daten wurden konvertiert.");
    }
    void article_import_from_its_form()
    {
        QFETCH(QString, level);
        QFETCH(int, answer);
        QFETCH(long long, articles);
        QFETCH(QString, told);
        form_desk d;
        d.h.house({{s("descript"), s("Harbour")}});
        cash_sim::installed sim(d.h.root());
        sim.script({s("qp_article ") + record(273).at(1, "01").at(3, "100").at(30, "Room").text,
                    s("qp_article ") + record(273).at(1, "01").at(3, "200").at(30, "Bar").text});
        d.answer = answer;
        d.ready();
        framework::g().user.g_seclevel = level;
        articles::w_article f;
        f.start();
        f.refresh_form();
        QCOMPARE(forms::find_control(&f, s("i_org"))->value().text(), s("001"));
        QCOMPARE(forms::find_control(&f, s("i_firm"))->value().text(), s("001"));
        // Enter starts, as the start button does
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(&f, Qt::Key_Return);
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_article")), articles);
        QVERIFY2(d.told.join(u'|').contains(told), qPrintable(d.told.join(u'|')));
        if (articles)
            QVERIFY(d.told.join(u'|').contains(s("001 001 Harbour")));
    }

    // The import form's keys: Enter starts wherever the focus is (the close button's too, the
    // keypad's Enter as a keyboard sends it), Escape closes.
    void import_form_keys()
    {
        form_desk d;
        d.h.house();
        d.ready();
        framework::g().user.g_seclevel = s("20");  // the start refuses, and says so
        articles::w_article f;
        f.start();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.cmdclose->setFocus();
        QTest::keyClick(f.cmdclose, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY2(d.told.join(u'|').contains(s("security level 30")), qPrintable(d.told.join(u'|')));
        QVERIFY(f.isVisible());
        QTest::keyClick(f.cmdclose, Qt::Key_Escape);
        QVERIFY(!f.isVisible());
    }
};

QTEST_MAIN(test_cash_link_forms)
#include "test_cash_link_forms.moc"
