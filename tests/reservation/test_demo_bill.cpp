// The bill of a stay in the demonstration installation, made as `make run` makes it: the
// billing page brings the stay's nights and breakfasts onto the open bill at its own prices,
// the totals and the VAT are right to the penny, the bill is issued at the front desk, and
// its preview and its PDF show it; on the files and on the server.
#include <QtTest>

#include <QDirIterator>
#include <QProcess>
#include <QTimer>

#include "fixtures/test_store.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "framework/startup.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/preview_window.h"
#include "platform/xbase/convert.h"
#include "reports/report_services.h"
#include "reservation/billing/billing_page.h"
#include "reservation/form/s_reser.h"
#include "reservation/reservation_forms.h"
#include "shell/installation_setup.h"

using reservation::s_reser;
using reservation::billing_page;
using xbase::decimal;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
QString money(const decimal& d) { return xbase::alltrim(xbase::str(d, 15, 2)); }

// The demonstration installation and the front-desk user signed on, as the program starts.
struct demo {
    QTemporaryDir dir;
    std::shared_ptr<db::installation> inst;
    std::unique_ptr<db::session> session;

    demo()
    {
        shell::setup_options o;
        o.root = dir.path();
        test_store::place(o.root);
        o.supervisor_password = s("hostel");
        o.demo = true;
        inst = shell::installation_setup::open(o).inst;
        session = std::make_unique<db::session>(inst);
        framework::g() = {};
        framework::startup_options so;
        so.program_folder = dir.path();
        so.program_name = s("hqdesk");
        so.terminal = os::terminal_session::from(QProcessEnvironment(), s("DESK1"));
        framework::startup(*session, so);
        framework::globals& g = framework::g();
        g.user.g_user = xbase::padr(s("DEMO"), 10);
        g.user.g_seclevel = s("20");
        g.user.g_userorg = s("001");
        g.user.g_userfirm = s("002");
        nelvform::set_installation(inst);
    }
    ~demo() { nelvform::set_installation({}); }
};

// The form on the demo's first booking (Miller, 2 beds in dorm D1, 5 to 8 January 2027, bed
// and breakfast), in edit mode on its billing page.
struct miller_bill {
    std::unique_ptr<s_reser> form;
    billing_page* page = nullptr;

    miller_bill()
    {
        const value args[] = {value(s("001")), value(s("002"))};
        form.reset(dynamic_cast<s_reser*>(forms::form_registry::make(s("s_reser"), args)));
        db::cursor& k = form->session().at(s("s_reser1"));
        if (!k.seek(s("001002") + s("00100200000001001"), db::seek_mode::exact))
            return;
        form->recno(int(k.recno()));
        form->btns->navrefresh();
        form->btns->cmdedit_click();
        form->reser_pages()->set_active_page(11);
        page = forms::find_page<billing_page>(*form);
        if (page)
            page->refresh_page();
    }
    db::cursor& c(const char* alias) const { return form->session().at(s(alias)); }
};

// The lines of the page as "date article qty price amount", in the grid's order.
QStringList lines_of(db::cursor& w)
{
    QStringList out;
    for (bool on = w.go_top(); on && !w.eof(); on = w.skip(1))
        out << xbase::dtos(w.day(s("jben_date"))) + u' ' + w.text(s("article")).trimmed() + u' ' +
                   QString::number(w.number(s("jquantity")).to_int()) + u' ' + money(w.number(s("pricea"))) + u' ' +
                   money(w.number(s("amount")));
    return out;
}

QString stored(db::session& ss, const QString& sql)
{
    QStringList out;
    ss.read_rows(sql, {}, [&](const std::vector<value>& r) {
        QStringList cells;
        for (const value& v : r)
            cells << (v.is_numeric() ? money(v.number()) : xbase::alltrim(xbase::to_text(v)));
        out << cells.join(u':');
        return true;
    });
    return out.join(u' ');
}

}  // namespace

class test_demo_bill : public QObject {
    Q_OBJECT

    forms::messages::responder before;
    QStringList told;
    std::unique_ptr<os::fixed_clock> clock;

private slots:
    void initTestCase()
    {
        reservation::register_forms();
        report_services::install(false);
    }
    void init()
    {
        // a day of the stay: the billing page books the bill on it
        clock = std::make_unique<os::fixed_clock>(QDateTime(QDate(2027, 1, 8), QTime(10, 30)));
        told.clear();
        before = forms::messages::set_responder([this](const forms::question& q) {
            told << q.message;
            return 1;
        });
    }
    void cleanup()
    {
        forms::messages::set_responder(before);
        clock.reset();
    }

    // Three nights in the 8-bed dorm for two with breakfast: 3 x 2 beds at 25.50 and 3 x 2
    // breakfasts at 6.95 (on the mornings after the nights), 194.70 in all, VAT 20 %
    // included: 194.70 / 120 x 20 = 32.45, the lines' own VAT (3 x 8.50 + 3 x 2.32 = 32.46)
    // corrected by -0.01 on the first line of the rate. The bill opens at the front desk
    // 001 in pounds, is saved with the reservation and issued under receipt 1.
    void dorm_stay_bills_nights_and_breakfast()
    {
        demo d;
        QCOMPARE(framework::g().inst.g_currency, s("GBP "));
        miller_bill b;
        QVERIFY(b.page);
        QVERIFY(b.form->btns->editmode());
        QCOMPARE(lines_of(b.c("w_journal")),
                 (QStringList{s("20270105 BED8 2 25.50 51.00"), s("20270106 BED8 2 25.50 51.00"), s("20270106 BREAKF 2 6.95 13.90"),
                              s("20270107 BED8 2 25.50 51.00"), s("20270107 BREAKF 2 6.95 13.90"), s("20270108 BREAKF 2 6.95 13.90")}));
        const auto shown = [&](const char* name) {
            auto* box = b.page->findChild<nelvdescript*>(s(name));
            return box ? xbase::alltrim(xbase::to_text(box->value())) : s("<none>");
        };
        QCOMPARE(shown("d_amount"), s("194.70"));
        QCOMPARE(shown("d_currency"), s("GBP"));
        QCOMPARE(shown("d_pos"), s("001"));
        QCOMPARE(b.c("s_jhead").text(s("jptype1")).trimmed(), s("CASH"));

        // saved with the reservation: the head's totals and VAT, the lines' VAT with the
        // correction on the first line of the rate
        b.form->btns->cmdadd_click();
        QVERIFY2(!b.form->btns->editmode(), qPrintable(told.join(u'|')));
        db::session& ss = *d.session;
        const QString ident = s("ident = '00100200000001001'");
        QCOMPARE(stored(ss, s("SELECT amount, jpamount1, jtax1, jgross1, etaxa1, jtax2 FROM s_jhead WHERE ") + ident),
                 s("194.70:194.70:20.00:194.70:32.45:99.99"));
        QCOMPARE(stored(ss, s("SELECT SUM(etaxa), SUM(amount) FROM s_journal WHERE jtype = ' ' AND ") + ident), s("32.45:194.70"));
        QCOMPARE(stored(ss, s("SELECT etaxa FROM s_journal WHERE jtype = ' ' AND ") + ident + s(" ORDER BY jben_date, article")),
                 s("8.49 8.50 2.32 8.50 2.32 2.32"));
        QCOMPARE(stored(ss, s("SELECT billed FROM s_reser WHERE ") + ident), s("O"));

        // issued at the desk: receipt 2 of desk 001 (the demo's desk issued receipt 1), the
        // cash paying it all
        b.form->reser_pages()->set_active_page(11);
        b.page->refresh_page();
        QVERIFY2(b.page->cmdbill_click(s("Y")), qPrintable(told.join(u'|')));
        QCOMPARE(stored(ss, s("SELECT jstate, jinvno, jposno, amount FROM s_jhead WHERE ") + ident), s("2:2.00:001:194.70"));
        QCOMPARE(b.page->LastTransaction, s("001/00000002 GBP 194.70"));

        // the preview shows the bill on its first page
        int previewed = 0;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<report::preview_window*>(w); p && p->isVisible()) {
                    previewed = p->current_page();
                    if (const QString shot = qEnvironmentVariable("HQ_BILL_SHOT"); !shot.isEmpty())
                        p->grab().save(shot);
                    p->close();
                }
        });
        QVERIFY(b.page->cmdpv_click());
        QCOMPARE(previewed, 1);

        // the PDF through the export at once: what a reader of the file finds on it
        QVERIFY(b.page->print(s("A")));
        QStringList pdfs;
        for (QDirIterator it(d.dir.path(), {s("*.pdf")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            pdfs << it.next();
        QCOMPARE(pdfs.size(), 1);
        QVERIFY2(QFileInfo(pdfs[0]).fileName().startsWith(s("invoice-1-2-")), qPrintable(pdfs[0]));  // receipt 2
        QProcess text;
        text.start(s("pdftotext"), {s("-layout"), pdfs[0], s("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString t = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        for (const char* expected : {"Harbour Hostel", "Anna Miller", "Invoice", "001/00000002", "Bed in an 8-bed dormitory",
                                     "01/05/2027", "Breakfast", "25.50", "13.90", "Total 194.70", "VAT 20.00 % of 194.70 32.45",
                                     "Net amount 162.25", "Cash 194.70", "Amounts in GBP"})
            QVERIFY2(t.contains(QString::fromLatin1(expected)), qPrintable(QString::fromLatin1(expected) + s(" not in: ") + t));
        QVERIFY2(!t.contains(s("Balance due")), qPrintable(t));
        if (const QString keep = qEnvironmentVariable("HQ_BILL_PDF"); !keep.isEmpty()) {
            QFile::remove(keep);
            QFile::copy(pdfs[0], keep);
        }
    }

    // Without its layout the bill is not printed, and the notice names the missing file.
    void missing_layout_is_named()
    {
        demo d;
        QVERIFY(QFile::remove(d.dir.filePath(s("reports/r_invoice.hqr"))));
        miller_bill b;
        QVERIFY(b.page);
        QVERIFY(!b.page->cmdpv_click());
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(s("r_invoice.hqr")), qPrintable(told[0]));
        b.form->btns->cmdedit_click(true);
    }
};

QTEST_MAIN(test_demo_bill)
#include "test_demo_bill.moc"
