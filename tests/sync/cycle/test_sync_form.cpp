// The synchronisation form on a desk: while a run goes its buttons are off, it cannot be
// closed and a second start does nothing; a run without error shows the end button in place
// of start and cancel; a failed one gives the buttons back with its error shown; a user who
// may not add records cannot start; kovauto's automatic flag runs once and releases the form.
#include <QtTest>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "fixtures/form_desk.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvcmdbutton.h"
#include "engines/sync/channel_table.h"
#include "sync/m_internet.h"
#include "sync/sync_forms.h"

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

void connection(fixtures::house_fixture& h, const char* id)
{
    h.insert(s("s_internet"), {{s("id"), s(id)},
                               {s("is_enabled"), true},
                               {s("in_server"), s("srv1")},
                               {s("in_house"), s("h1")},
                               {s("in_stype"), s("A")},
                               {s("in_path"), s("/get")}});
}

struct stand_in {
    std::function<int(engines::sync::run_context&)> download;
    stand_in() { engines::sync::channel_table::add(s("internet_one_download_nelv"), [this](engines::sync::run_context& r) { return download(r); }); }
    ~stand_in() { engines::sync::channel_table::remove(s("internet_one_download_nelv")); }
};

}  // namespace

class test_sync_form : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { channels::register_forms(); }

    // Opened in the desk's window area the form has the size of its text row, not only what
    // its layout needs.
    void opens_at_its_size()
    {
        fixtures::form_desk desk;
        fixtures::sign_on();
        desk.ready();
        QMdiArea area;
        area.resize(1200, 900);
        area.show();
        QVERIFY(forms::form_registry::open(s("m_internet"), &area));
        QMdiSubWindow* sub = area.subWindowList().value(0);
        QVERIFY(sub && sub->widget());
        QCOMPARE(sub->widget()->size(), QSize(520, 400));
        sub->close();
    }

    void buttons_through_a_run()
    {
        fixtures::form_desk desk;
        fixtures::sign_on();
        connection(desk.h, "A1");
        desk.ready();
        stand_in in;
        channels::m_internet form(false);
        form.start();
        form.show();
        QVERIFY(form.in_cmdok->isEnabled());
        QVERIFY(!form.in_cmdend->isVisible());
        int downloads = 0;
        bool closed_during_run = true, ok_during_run = true;
        int second_start = -1;
        in.download = [&](engines::sync::run_context&) {
            ++downloads;
            ok_during_run = form.in_cmdok->isEnabled() || form.in_cmdcancel->isEnabled();
            closed_during_run = form.close();
            second_start = form.run();  // a second click while the run goes
            return 0;
        };
        QTest::mouseClick(form.in_cmdok, Qt::LeftButton);
        QCOMPARE(downloads, 1);
        QVERIFY(!ok_during_run);
        QVERIFY(!closed_during_run);
        QCOMPARE(second_start, 0);
        QVERIFY(form.succeeded());
        QVERIFY(form.in_cmdend->isVisible());
        QVERIFY(!form.in_cmdok->isVisible());
        QCOMPARE(form.StatusDisplay->item(form.StatusDisplay->count() - 1)->text(), s("Bookings imported: 0"));
        QVERIFY(!form.ErrorDisplay->isVisible());
        QTest::keyClick(&form, Qt::Key_Return);  // Enter on the end button closes
        QVERIFY(!form.isVisible());
    }

    void failed_run_and_rights()
    {
        fixtures::form_desk desk;
        fixtures::sign_on();
        connection(desk.h, "A1");
        desk.ready();
        stand_in in;
        in.download = [](engines::sync::run_context& r) {
            r.error(0, 706);
            return -1;
        };
        channels::m_internet form(false);
        form.start();
        form.show();
        QCOMPARE(form.run(), 0);
        QVERIFY(form.in_cmdok->isVisible() && form.in_cmdok->isEnabled());
        QVERIFY(form.in_cmdcancel->isEnabled());
        QVERIFY(form.ErrorDisplay->isVisible());
        QCOMPARE(form.ErrorDisplay->toPlainText(), s("No bookings in the answer (#706)"));
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());

        framework::g().user.g_r01 = true;
        channels::m_internet denied(false);
        denied.start();
        denied.show();
        QVERIFY(!denied.in_cmdok->isEnabled());
        QVERIFY(denied.in_cmdcancel->isEnabled());
        framework::g().user.g_r01 = false;
    }

    void automatic_flag_runs_once_and_releases()
    {
        fixtures::form_desk desk;
        fixtures::sign_on();
        connection(desk.h, "A1");
        desk.ready();
        stand_in in;
        int downloads = 0;
        bool unattended = false;
        in.download = [&](engines::sync::run_context& r) {
            ++downloads;
            unattended = r.autorun();
            return 0;
        };
        const xbase::value autorun(true);
        QPointer<nelvform> f = forms::form_registry::make(s("m_internet"), {&autorun, 1});
        QVERIFY(f);
        f->show();
        QTRY_VERIFY(f.isNull());
        QCOMPARE(downloads, 1);
        QVERIFY(unattended);
    }
};

QTEST_MAIN(test_sync_form)
#include "test_sync_form.moc"
