// The audit trail's dialogs on a logged fixture: the viewer's search and filters, the field
// viewer and history, the restore and archive dialogs, the progress window, the menu's hooks.
// With HQ_AUDIT_SHOTS naming a folder each dialog leaves a picture of itself there.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "engines/admin/audit_trail.h"
#include "admin/admin_forms.h"
#include "admin/archive.h"
#include "admin/fieldhistory.h"
#include "admin/processlog.h"
#include "admin/va_parts.h"
#include "admin/w_command.h"
#include "admin/viewfield.h"
#include "admin/viewlog.h"
#include "desk_api/audit_hooks.h"
#include "fixtures/house_fixture.h"
#include "fixtures/stored_rows.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "data/schema_loader.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "platform/report/preview_window.h"
#include "platform/report/printer_output.h"
#include "platform/report/report_job.h"

using fixtures::house_fixture;
using fixtures::stored;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

void shot(QWidget& w, const char* name)
{
    const QString dir = qEnvironmentVariable("HQ_AUDIT_SHOTS");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(QString::fromLatin1(name) + s(".png")));
}

void sign_on(const char* user)
{
    framework::g().inst.g_audit = true;
    framework::g().inst.g_version = s("2.15.0");
    framework::g().user.g_user = xbase::padr(s(user), 10);
    framework::g().user.g_seclevel = s("30");
}

// A logged house: two rooms by a clerk, a description and a note changed by the supervisor.
struct logged_house {
    house_fixture h;
    logged_house()
    {
        sign_on("CLERK");
        engines::admin::audit_trail::start(h.session(), true, true);
        os::fixed_clock at(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
        h.room(s("101"), 2);
        h.room(s("102"), 1);
        sign_on("SUPER");
        db::cursor& c = h.session().open(s("s_room"), s("t_room"));
        c.set_order(s("lkey"));
        c.seek_fields({s("001"), s("001"), s("101")}, db::seek_mode::exact);
        c.replace(s("descript"), s("Garden view"));
        c.replace(s("rotext"), xbase::value::memo(s("Quiet room\rnear the garden")));
        c.save();
        h.session().close(s("t_room"));
        nelvform::set_installation(h.installation());
    }
    ~logged_house() { nelvform::set_installation({}); }
};

}  // namespace

class test_audit_forms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        admin::register_forms();
        framework::set_session_rules(desk_api::audit_hooks::get().rules(nullptr));
        forms::messages::set_responder([](const forms::question&) { return 1; });
    }
    void cleanupTestCase()
    {
        engines::admin::audit_trail::stop();
        framework::set_session_rules({});
    }

    // Opened empty; a search lists the range, a filter narrows it; the current row's
    // changes below, a memo's contents in the field viewer, the field's history.
    void viewer()
    {
        logged_house l;
        admin::viewlog v(1);
        v.start();
        v.show();
        QCOMPARE(v.windowTitle(), s("View Transaction Log - 0 of 3 log records currently displayed"));
        QVERIFY(!v.cmdViewFields->isEnabled());
        QTest::mouseClick(v.cmdSearchLog, Qt::LeftButton);
        QCOMPARE(v.windowTitle(), s("View Transaction Log - 3 of 3 log records currently displayed"));
        QVERIFY(v.cmdViewFields->isEnabled());
        // by user: the supervisor's one change, its two lines
        v.ddlCriteria->setCurrentIndex(3);
        v.criterion_chosen(3);
        QVERIFY(v.ddlUser->isVisibleTo(&v));
        QCOMPARE(v.ddlUser->count(), 2);
        v.ddlUser->setCurrentIndex(1);
        v.FilterTempLog(s("USER"), v.ddlUser->currentText());
        QCOMPARE(v.windowTitle(), s("View Transaction Log - 1 of 3 log records currently displayed"));
        db::session& ss = v.session();
        QCOMPARE(stored(ss, s("SELECT cdatatype, cfield, corig, cupdated FROM va_actions")),
                 s("C:DESCRIPT::Garden view M:ROTEXT:Memo:Memo"));
        shot(v, "viewlog");
        // the memo line: the viewer shows the memo table's contents
        db::cursor& a = ss.at(s("va_actions"));
        a.go_top();
        a.skip(1);
        admin::viewfield f(1, s("M"), s("ROTEXT"), s("Memo"), s("Memo"), 3);
        f.start();
        QCOMPARE(f.edtFieldValue->toPlainText(), s("Quiet room\nnear the garden"));
        f.opgFields1->setChecked(true);
        QCOMPARE(f.edtFieldValue->toPlainText(), QString());
        f.show();
        shot(f, "viewfield");
        admin::viewfield missing(1, s("M"), s("ROTEXT"), s("Memo"), s("Memo"), 99);
        missing.start();
        QCOMPARE(missing.edtFieldValue->toPlainText(), s("Error: Unable to locate updated value"));
        // the history of the description
        admin::fieldhistory hist(1, s("s_room.descript"), xbase::value(s("001001101")));
        hist.start();
        hist.show();
        QCOMPARE(stored(hist.session(), s("SELECT cupd_who, corig, cupdated FROM %1").arg(hist.cursor_alias())),
                 s("CLERK:: SUPER::Garden view"));
        QVERIFY(hist.cmdViewFields->isEnabled());
        shot(hist, "fieldhistory");
        // a search the wrong way round changes nothing
        v.i_begindate->set_value(xbase::value(xbase::datetime::from_parts(xbase::date::from_ymd(2031, 1, 1))));
        QVERIFY(!v.search());
        QCOMPARE(v.windowTitle(), s("View Transaction Log - 1 of 3 log records currently displayed"));
    }

    // Preview shows the listed changes by table and record, a memo's texts whole, with the
    // range and the title; Print asks first: No prints nothing, Yes the same pages (here,
    // without a printer, into the PDF the no-printer question names). The record current
    // before the report is current again after it.
    void report()
    {
        logged_house l;
        QTemporaryDir prog;
        const QString app_dir = framework::g().run.g_appdirectory;
        framework::g().run.g_appdirectory = prog.path() + u'/';
        QVERIFY(report::layout_finder::install_missing(data::schema_loader::data_dir() + s("/layouts"), prog.path()) > 0);
        admin::viewlog v(1);
        v.start();
        v.show();
        QVERIFY(!v.cmdPreview->isEnabled() && !v.cmdPrint->isEnabled());
        QVERIFY(v.search());
        QVERIFY(v.cmdPreview->isEnabled() && v.cmdPrint->isEnabled());
        db::session& ss = v.session();
        db::cursor& listed = ss.at(s("va_templog"));
        listed.go_top();
        listed.skip(2);
        const QString changes = stored(ss, s("SELECT cfield, cupdated FROM va_actions"));
        QCOMPARE(changes, s("DESCRIPT:Garden view ROTEXT:Memo"));
        QString table, texts;
        int pages = 0;
        const auto in_preview = [&] {
            QTimer::singleShot(0, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* p = qobject_cast<report::preview_window*>(w); p && p->isVisible()) {
                        pages = p->current_page();
                        table = stored(ss, s("SELECT ctbl_name, ilog_key, cfield, RTRIM(cupdated), mupdated FROM %1")
                                               .arg(admin::viewlog::report_alias));
                        report::render_request r;
                        r.session = &ss;
                        r.cursor = admin::viewlog::report_alias;
                        r.set(s("ptBeginDate"), v.i_begindate->value()).set(s("ptEndDate"), v.i_enddate->value()).set(s("pcTitle"), s("Varnak"));
                        report::report_job job(r, {prog.filePath(s("reports/va_logrp.hqr"))});
                        for (const report::page& pg : job.collect(report::page_range::all()))
                            for (const report::page_item& it : pg.items)
                                texts += it.text + u'|';
                        if (const QString shot = qEnvironmentVariable("HQ_AUDIT_SHOTS"); !shot.isEmpty())
                            p->grab().save(QDir(shot).filePath(s("va_logrp.png")));
                        p->close();
                    }
            });
        };
        in_preview();
        QStringList told;
        const auto quiet = forms::messages::set_responder([&](const forms::question& q) {
            told << q.message;
            return 1;
        });
        QTest::mouseClick(v.cmdPreview, Qt::LeftButton);
        forms::messages::set_responder(quiet);
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u"|")));
        QCOMPARE(pages, 1);
        // every line of the three records, by table and log key: the supervisor's two last
        QCOMPARE(table.section(u' ', 0, 0).section(u':', 0, 1), s("S_ROOM:1"));
        QVERIFY2(table.endsWith(s(" S_ROOM:3:DESCRIPT:Garden view: S_ROOM:3:ROTEXT:Memo:Quiet room\rnear the garden")), qPrintable(table));
        QVERIFY2(texts.contains(s("Varnak Transaction Log Report|")), qPrintable(texts));
        QVERIFY(texts.contains(s("|Table: s_room|")));
        QVERIFY(texts.contains(s("|Garden view|")));
        QVERIFY(texts.contains(s("Quiet room")));
        QVERIFY2(texts.contains(s("|Transactions from 06/10/30 08:59:59 to 06/10/30 09:00:01|")), qPrintable(texts.left(400)));
        QCOMPARE(ss.find(admin::viewlog::report_alias), nullptr);
        QCOMPARE(listed.recno(), 3LL);
        QCOMPARE(stored(ss, s("SELECT cfield, cupdated FROM va_actions")), changes);
        // Print: No leaves everything as it was; Yes prints
        QTemporaryDir out;
        const QString pdf = out.filePath(s("log.pdf"));
        report::printer_output::set_no_printer_question([&](const QString&) {
            return report::printer_output::no_printer_answer{report::printer_output::no_printer_answer::choice::pdf, pdf};
        });
        QStringList asked;
        const auto before = forms::messages::set_responder([&](const forms::question& q) {
            asked << q.message;
            return 2;
        });
        QVERIFY(!v.PrintLogReport(s("PRINTER")));
        QCOMPARE(asked, QStringList{s("Print the Transaction Log Report?")});
        QVERIFY(!QFileInfo::exists(pdf));
        forms::messages::set_responder([&](const forms::question& q) {
            asked << q.message;
            return 1;
        });
        if (!report::printer_output::has_printer()) {
            QVERIFY(v.PrintLogReport(s("PRINTER")));
            QVERIFY(QFileInfo(pdf).size() > 0);
        }
        QCOMPARE(listed.recno(), 3LL);
        forms::messages::set_responder(before);
        report::printer_output::set_no_printer_question({});
        // the wrong way round: the range's message, no report
        v.i_begindate->set_value(xbase::value(xbase::datetime::from_parts(xbase::date::from_ymd(2031, 1, 1))));
        QVERIFY(!v.PrintLogReport(s("SCREEN")));
        framework::g().run.g_appdirectory = app_dir;
    }

    // Roll back from the dialog with its opening values: both confirmations, then the
    // rooms as they stood before the first logged change.
    void restore_dialog()
    {
        logged_house l;
        admin::processlog d(1);
        d.start();
        d.show();
        QCOMPARE(d.cmdGo->text(), s("Roll Back"));
        d.opgProcess2->setChecked(true);
        QCOMPARE(d.cmdGo->text(), s("Roll Forward"));
        d.opgProcess1->setChecked(true);
        shot(d, "processlog");
        QVERIFY(d.go());
        QCOMPARE(stored(l.h, s("SELECT COUNT(*) FROM s_room")), s("0"));
        // an empty restore time runs nothing
        d.i_restoredate->set_value(xbase::value(xbase::datetime()));
        QVERIFY(!d.go());
    }

    // The archive takes the rows into its file and out of the log.
    void archive_dialog()
    {
        logged_house l;
        QTemporaryDir out;
        admin::archive d(1);
        d.start();
        d.show();
        shot(d, "archive");
        QVERIFY(!d.go());  // no file name
        d.i_filename->set_value(xbase::value(out.filePath(s("arch"))));
        QVERIFY(d.go());
        QCOMPARE(stored(l.h, s("SELECT COUNT(*) FROM nelv_log")), s("0"));
        QVERIFY(QFileInfo::exists(out.filePath(s("arch.DBF"))));
    }

    void progress_window()
    {
        logged_house l;
        admin::varnakthermo t;
        t.start();
        t.show();
        t.UpdateBar(33.4, s("Rolling Back Updates To: 06/10/2030"));
        QCOMPARE(t.lblPct->text(), s("33%"));
        shot(t, "varnakthermo");
        t.UpdateBar(-5);
        QCOMPARE(t.lblPct->text(), s("0%"));
        QCOMPARE(t.lblMsg->text(), s("Rolling Back Updates To: 06/10/2030"));
        t.UpdateBar(150);
        QCOMPARE(t.lblPct->text(), s("100%"));
        QCOMPARE(t.shpTherm->value(), 100);
        QVERIFY(!t.isVisible());
    }

    // The command window reaches the change logs by their objects: their dialogs, which no
    // menu entry opens, and their operations; every statement it runs is a row of the audit
    // log. Without the object its methods refuse.
    void command_window()
    {
        logged_house l;
        auto w = std::unique_ptr<nelvform>(forms::form_registry::make(s("w_command"), {}));
        auto& c = *qobject_cast<admin::w_command*>(w.get());
        const auto type = [&](const char* text) {
            c.txtCommand->setPlainText(s(text));
            QTest::keyClick(c.txtCommand, Qt::Key_Return);
        };
        const auto opened = [](const char* name) {
            QWidget* found = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->objectName() == QLatin1String(name) && t->isVisible())
                    found = t;
            return found;
        };
        type("? oVarnak.LogLocation()");
        QCOMPARE(c.printed(), QStringList{engines::admin::audit_trail::oVarnak()->LogLocation()});
        type("oVarnak.GUIProcessLog()");
        QWidget* restore = opened("processlog");
        QVERIFY(restore);
        type("oVarnak2.GUIArchiveLog()");
        QWidget* arch = opened("archive");
        QVERIFY(arch);
        // a roll back by the engine's own operation, without its questions
        type("? oVarnak.ProcessLog('RB', 'NELV_LOG', {^2030-06-10}, .T., .F.)");
        QCOMPARE(c.printed().last(), s(".T."));
        QCOMPARE(stored(l.h, s("SELECT COUNT(*) FROM s_room")), s("0"));
        QCOMPARE(stored(l.h, s("SELECT COUNT(*) FROM audit_log WHERE ctran_type = 'P' AND crec_key = 'COMMAND'")), s("4"));
        QCOMPARE(stored(l.h, s("SELECT mactions FROM audit_log WHERE crec_key = 'COMMAND' ORDER BY ilog_key LIMIT 1")),
                 s("C~PROCESS~~COMMAND~\rC~ARGUMENTS~~? oVarnak.LogLocation()~\r"));
        // a password typed as a literal is not kept in the log
        type("lcPassword = 'S3cret!'");
        QCOMPARE(stored(l.h, s("SELECT mactions FROM audit_log WHERE crec_key = 'COMMAND' ORDER BY ilog_key DESC LIMIT 1")),
                 s("C~PROCESS~~COMMAND~\rC~ARGUMENTS~~lcPassword = '*****'~\r"));
        QCOMPARE(stored(l.h, s("SELECT COUNT(*) FROM audit_log WHERE mactions LIKE '%S3cret%'")), s("0"));
        restore->close();
        arch->close();
        engines::admin::audit_trail::stop();
        type("oVarnak.ViewLog()");
        QVERIFY(!opened("viewlog"));
    }

    // The menu's log entries follow their objects.
    void menu_hooks()
    {
        logged_house l;
        const auto& hooks = desk_api::audit_hooks::get();
        QVERIFY(hooks.present(1) && hooks.present(2));
        engines::admin::audit_trail::start(l.h.session(), true, false);
        QVERIFY(hooks.present(1) && !hooks.present(2));
        hooks.stop();
        QVERIFY(!hooks.present(1));
        // the start-ups' call: the objects asked for, on the session's installation
        hooks.start(l.h.session(), true, true, true);
        QVERIFY(hooks.present(1) && hooks.present(2));
        hooks.start(l.h.session(), false, false, false);
        QVERIFY(!hooks.present(1) && !hooks.present(2));
    }
};

QTEST_MAIN(test_audit_forms)
#include "test_audit_forms.moc"
