// The count-sheet rows' form and the card log's form, driven through their controls and bars:
// a row added (the key first after Add, a code given twice refused also for another desk),
// the input flags open from level "30" only, the form bound to no house; the log read-only
// (no add, edit, copy or delete), opening on the house's last row and keeping to the house,
// its list blank in the head's columns of a row without receipt, the amount masked, and page
// 2 showing the opened card data, the terminal's time and the detail text. On the files and
// on the server.
#include <QtTest>

#include <QApplication>
#include <QPushButton>

#include "data/schema_loader.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/answered_terminal.h"
#include "fixtures/form_desk.h"
#include "framework/card_log.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "money/s_cc.h"
#include "money/s_countca.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal_sim.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "platform/report/report_job.h"

using fixtures::dec;
using fixtures::form_desk;
using fixtures::house_fixture;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

bool enter(QWidget& f, const char* name, const QString& v)
{
    forms::form_control* c = forms::find_control(&f, QString::fromLatin1(name));
    return c && forms::input(*c, xbase::value(v));
}

QWidget* control(QWidget& f, const char* name)
{
    forms::form_control* c = forms::find_control(&f, QString::fromLatin1(name));
    return c ? c->widget() : nullptr;
}

QString shown(QWidget& f, const char* name)
{
    forms::form_control* c = forms::find_control(&f, QString::fromLatin1(name));
    return c ? c->value().text().trimmed() : s("<none>");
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

// One row of the log of house `firm`, written at `at`; `jinvno` 0 with a journal posting
// of its own is a card token, a pending posting an approval whose booking is not done.
void logged(house_fixture& h, const char* firm, const QDateTime& at, const char* transr, const char* amount, const char* jinvno,
            const char* journalpno, const QByteArray& detail = "APPROVED")
{
    os::clock::set(at);
    framework::card_log_entry e;
    e.org = s("001");
    e.firm = s(firm);
    e.journal = s("J1");
    e.journalno = dec("42");
    e.journalpno = dec(journalpno);
    e.jinvno = dec(jinvno);
    e.jposno = s("001");
    e.jdayno = s("2030060101");
    e.ccvcx = s(" ");
    e.amount = dec(amount);
    e.currency = s("GBP");
    e.user = s("ANNA");
    auto a = devices::card_terminal_sim::approved(s(transr));
    a.out_detail = detail;
    answered_terminal t(a);
    QString problem;
    QVERIFY2(framework::card_log::append(h.session(), e, t, problem), qPrintable(problem));
}

// The texts of the list layout `name` shipped with the program, run over `form`'s table as
// the bar's print runs it.
QStringList printed(nelvform& form, const QString& root, const char* name)
{
    report::layout_finder::install_missing(data::schema_loader::data_dir() + QStringLiteral("/layouts"), root);
    auto w_this = std::make_shared<report::exposed_object>(form.form_name());
    w_this->property_value(QStringLiteral("caption"), xbase::value(form.caption()));
    form.session().select(QString::fromLatin1(name).mid(2).prepend(QStringLiteral("s_")));  // the bar's table, as its print selects it
    report::render_request req;
    req.session = &form.session();
    req.expose(QStringLiteral("w_this"), w_this);
    report::report_job job(req, {root + QStringLiteral("/reports/") + QString::fromLatin1(name) + QStringLiteral(".hqr")});
    QStringList texts;
    for (const report::page& p : job.collect(report::page_range::all()))
        for (const report::page_item& it : p.items)
            if (it.type == report::element_type::text)
                texts << it.text;
    return texts;
}

QString cell(nelvgrid& g, int column)
{
    forms::cursor_model& m = g.model_();
    const int row = m.row_of_current();
    return m.data(m.index(row, column)).toString();
}

}  // namespace

class test_sheet_forms : public QObject {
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
    void cleanup()
    {
        framework::run_log::set_sink({});
        os::clock::reset();
    }

    // Add puts the cursor into the code; the row is stored; the same code again is refused,
    // for another desk too. No house in the caption, no switch of house.
    void count_row_through_the_bar()
    {
        form_desk d;
        d.h.house();
        d.ready();
        money::s_countca f;
        f.start();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QVERIFY(!f.caption().contains(u'@'));
        QVERIFY(!f.bar->button(s("cmdFirm"))->isEnabled());
        nelvbtns& b = *f.bar;
        b.cmdadd_click();
        QVERIFY(b.editmode());
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), s("i_article"));
        QVERIFY(enter(f, "i_article", s("N050")));
        QVERIFY(enter(f, "i_pos", s("001")));
        QVERIFY(enter(f, "i_artd1", s("50 pound notes")));
        QVERIFY(enter(f, "i_pricea", s("50")));
        QVERIFY(enter(f, "i_currency", s("GBP")));
        QVERIFY(enter(f, "i_inp_qu", s("Y")));
        b.cmdadd_click();  // save
        QVERIFY2(!b.editmode(), qPrintable(b.last_findings()));
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_countca WHERE article = 'N050' AND pos = '001' AND pricea = 50 AND inp_qu = 'Y'")), 1LL);

        b.cmdadd_click();
        QVERIFY(enter(f, "i_article", s("N050")));
        QVERIFY(enter(f, "i_pos", s("002")));
        b.cmdadd_click();
        QVERIFY(b.editmode());  // refused: the code is the key of the whole table
        QVERIFY(!b.last_findings().isEmpty());
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_countca")), 1LL);
        b.cmdedit_click(true);  // undo
        QVERIFY(!b.editmode());
        f.close();
    }

    // The five input flags from level "30" on; text and value for every level.
    void input_flags_by_level_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("flags");
        QTest::newRow("level 29") << s("29") << false;
        QTest::newRow("level 30") << s("30") << true;
        QTest::newRow("level 99") << s("99") << true;
    }
    void input_flags_by_level()
    {
        QFETCH(QString, level);
        QFETCH(bool, flags);
        form_desk d;
        d.h.house();
        d.h.insert(s("s_countca"), {{s("article"), s("N050")}, {s("artd1"), s("50 pound notes")}, {s("pricea"), dec("50")}});
        d.ready();
        framework::g().user.g_seclevel = level;
        money::s_countca f;
        f.start();
        f.bar->cmdedit_click();
        QVERIFY(f.bar->editmode());
        f.refresh_form();
        for (const char* flag : {"i_inp_qu", "i_inp_de", "i_inp_pr", "i_inp_cu", "i_inp_am"}) {
            QVERIFY2(control(f, flag), flag);
            QVERIFY2(control(f, flag)->isEnabled() == flags, flag);
        }
        QVERIFY(control(f, "i_artd1")->isEnabled());
        QVERIFY(control(f, "i_pricea")->isEnabled());
        QVERIFY(!control(f, "i_article")->isEnabled());  // the key of a stored row stays
        QVERIFY(enter(f, "i_artd1", s("Fifties")));
        QVERIFY(enter(f, "i_pricea", s("50.00")));
        QCOMPARE(enter(f, "i_inp_qu", s("Y")), flags);
        f.bar->cmdadd_click();
        QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_countca WHERE artd1 = 'Fifties' AND inp_qu = 'Y'")), flags ? 1LL : 0LL);
        QCOMPARE(count(d.h, s("SELECT COUNT(*) FROM s_countca WHERE artd1 = 'Fifties'")), 1LL);
    }

    // The lists the bars print: the sheet's rows with their values, the log's rows with the
    // amount masked and a head's posting only where the row has a receipt number.
    void list_layouts()
    {
        form_desk d;
        d.h.house();
        d.h.insert(s("s_countca"), {{s("article"), s("N050")}, {s("artd1"), s("50 pound notes")}, {s("pricea"), dec("50")},
                                    {s("currency"), s("GBP")}, {s("pos"), s("001")}});
        const QDate day(2030, 6, 1);
        logged(d.h, "001", QDateTime(day, QTime(9, 0)), "T1", "1234.50", "5501", "1017");
        logged(d.h, "001", QDateTime(day, QTime(10, 0)), "TOKEN", "0", "0", "1018");
        d.ready();
        report::layout_finder::install_missing(data::schema_loader::data_dir() + QStringLiteral("/layouts"), d.h.root());
        framework::g().run.g_appdirectory = d.h.root();  // the layouts lie beside the program
        {
            money::s_countca f;
            f.start();
            QVERIFY(f.bar->button(s("cmdpr2"))->isEnabled());
            const QStringList texts = printed(f, d.h.root(), "z_countca");
            QVERIFY2(texts.contains(s("N050")) && texts.contains(s("50 pound notes")) && texts.contains(s("50.00")), qPrintable(texts.join(u'|')));
        }
        money::s_cc f;
        f.start();
        QVERIFY(f.bar->button(s("cmdpr2"))->isEnabled());
        const QStringList texts = printed(f, d.h.root(), "z_cc");
        QVERIFY2(texts.contains(s("1,234.50")) && texts.contains(s("J1 42/1017")) && texts.contains(s("5501")), qPrintable(texts.join(u'|')));
        QVERIFY2(!texts.contains(s("J1 42/1018")) && texts.contains(s("TOKEN")), qPrintable(texts.join(u'|')));
    }

    // The log: read-only, on the house's last row, kept to the house; the list's head
    // columns blank without a receipt number, the amount masked; page 2 opened.
    void card_log_form()
    {
        form_desk d;
        d.h.house();
        d.h.house_of(s("001"), s("002"));
        const QDate day(2030, 6, 1);
        logged(d.h, "001", QDateTime(day, QTime(9, 0)), "T1", "1234.50", "5501", "1017",
               QByteArray("\r\n<receipt>\r\nVISA 1234.50\r\n"));
        logged(d.h, "002", QDateTime(day, QTime(9, 30)), "OTHER", "3", "5502", "1018");
        logged(d.h, "001", QDateTime(day, QTime(10, 0)), "TOKEN", "0", "0", "1018");
        logged(d.h, "001", QDateTime(day, QTime(11, 0)), "PEND", "20", "0", "999999999999", QByteArray("\x01\x02", 2));
        logged(d.h, "002", QDateTime(day, QTime(12, 0)), "LATER", "4", "5503", "1019");
        os::clock::set(QDateTime(day, QTime(13, 0)));
        d.ready();
        money::s_cc f;
        f.start();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        nelvbtns& b = *f.bar;
        for (const char* hidden : {"cmdAdd", "cmdEdit", "cmdCopy", "cmdDelete", "cmd1", "cmd2", "cmd3"})
            QVERIFY2(b.button(s(hidden))->isHidden(), hidden);
        for (const char* there : {"cmdTop", "cmdPrev", "cmdNext", "cmdEnd", "cmdExit"})
            QVERIFY2(!b.button(s(there))->isHidden(), there);
        db::cursor& c = f.session().at(s("s_cc"));
        QCOMPARE(c.text(s("cctransr")).trimmed(), s("PEND"));  // the house's last row
        nelvgrid& g = *f.grid;
        QCOMPARE(cell(g, 0), s("001"));
        QCOMPARE(cell(g, 3), s("20.00"));
        for (int column : {7, 8, 9})
            QVERIFY2(cell(g, column).isEmpty(), qPrintable(cell(g, column)));  // pending: no receipt yet
        QCOMPARE(cell(g, 12), s("ANNA"));
        // add refused as a key and as a call
        b.cmdadd_click();
        QVERIFY(!b.editmode());
        b.cmdedit_click();
        QVERIFY(!b.editmode());
        b.cmdnext_click();
        QCOMPARE(c.text(s("cctransr")).trimmed(), s("PEND"));  // not into the other house's rows

        f.set_active_page(2);
        QCOMPARE(shown(f, "i_cccardno"), s("4111111111111111"));
        QCOMPARE(shown(f, "i_ccexpire"), s("1233"));
        QCOMPARE(shown(f, "i_ccdetail2"), s("0102"));
        QCOMPARE(shown(f, "i_amount"), s("20.00"));
        QCOMPARE(shown(f, "i_ccdate"), framework::datetime_text(xbase::datetime::from_qdatetime(QDateTime(day, QTime(14, 5)))));

        b.cmdprev_click();  // the token: blank amount on page 2, blank head in the list
        QCOMPARE(c.text(s("cctransr")).trimmed(), s("TOKEN"));
        f.refresh_form();
        QCOMPARE(shown(f, "i_amount"), QString());
        QCOMPARE(shown(f, "i_ccaccount"), s("0001234567"));
        QCOMPARE(shown(f, "i_ccbank"), s("12345678"));
        f.set_active_page(1);
        for (int column : {7, 8, 9})
            QVERIFY(cell(g, column).isEmpty());

        b.cmdtop_click();  // the house's first row, a booked payment
        QCOMPARE(c.text(s("cctransr")).trimmed(), s("T1"));
        QCOMPARE(cell(g, 3), s("1,234.50"));
        QCOMPARE(cell(g, 7), s("J1"));
        QCOMPARE(cell(g, 8), s("42"));
        QCOMPARE(cell(g, 9), s("1017"));
        QCOMPARE(cell(g, 13), s("5501"));
        f.set_active_page(2);
        QCOMPARE(shown(f, "i_ccdetail2"), s("<receipt>\nVISA 1234.50"));  // the box shows lines
        QCOMPARE(shown(f, "i_amount"), s("1,234.50"));
        b.cmdprev_click();
        QCOMPARE(c.text(s("cctransr")).trimmed(), s("T1"));
        f.close();
    }
};

QTEST_MAIN(test_sheet_forms)
#include "test_sheet_forms.moc"
