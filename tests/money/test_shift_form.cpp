// The shift form driven by its controls: an opening (start of shift, drawer, the count held
// under the desk row's lock) with its opening difference, going back from the money count,
// the end of a shift (closing difference, Z number, closed desk, the terminal's end of day,
// the desk day report opened), and the cases around it: a desk without drawer printer, a
// desk opened meanwhile by another workstation, the desk row held elsewhere, the pause
// marker, a workstation without desk, the German device's checks on the loopback device, a
// card terminal that refuses its sign-on. On the files and on the server.
#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSysInfo>

#include "data/schema_loader.h"
#include "desk_api/desk_drawer.h"
#include "engines/money/desk_booking.h"
#include "engines/money/shift_balance.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/fake_http.h"
#include "fixtures/form_desk.h"
#include "fixtures/stored_rows.h"
#include "framework/device_secrets.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/pause_markers.h"
#include "framework/run_log.h"
#include "money/s_eod.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal_sim.h"
#include "platform/devices/signature_device.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "platform/report/report_job.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::form_desk;
using fixtures::house_fixture;
using fixtures::stored;
using xbase::decimal;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));

// A desk's "posd" entry: drawer printer, terminal port and password, pause flag.
QString posd(const QString& printer, const QString& port = {}, const QString& password = {}, const QString& pause = {})
{
    return QString(36, u' ') + printer.leftJustified(30, u' ', true) + QString(46, u' ') + port.leftJustified(1) +
           password.leftJustified(6) + u' ' + pause.leftJustified(1);
}

forms::form_control* control(QWidget& f, const char* name) { return forms::find_control(&f, s(name)); }

QString shown(QWidget& f, const char* name)
{
    forms::form_control* c = control(f, name);
    return c ? c->value().text().trimmed() : s("<none>");
}

void click(QWidget& f, const char* name)
{
    forms::form_control* c = control(f, name);
    QVERIFY2(c, name);
    auto* b = qobject_cast<QAbstractButton*>(c->widget());
    QVERIFY2(b && b->isEnabled(), name);
    b->click();
}

QString error_window()
{
    m_errormsg* w = m_errormsg::find();
    return w ? w->text().trimmed() : QString();
}

// House 001/001 with desk 001 (workstation WS1), the journal row, accounts, and desk 001 in
// shift 2030061001, closed unless `open`.
struct shift_desk {
    form_desk d;
    std::vector<QString> drawers;  // desks whose drawer was opened
    desk_api::desk_drawer::opener before;
    std::vector<QStringList> day_reports;  // arguments of each desk day report opened

    explicit shift_desk(bool open = false, const QString& printer = s("receipt1"), const QString& pos = s("001"))
    {
        fixtures::desk_globals();
        framework::g().inst.g_currency = s("EUR ");
        framework::g().inst.g_aopenpos = s("N");
        framework::g().run.g_pos = s("WS1");
        framework::g().run.g_autostart = false;
        os::clock::set(now);
        house_fixture& h = d.h;
        h.house({{s("account_ca"), s("1000")}, {s("account_s"), s("8800")}, {s("account_d"), s("6800")}});
        if (!pos.isEmpty())
            h.code(s("pos"), s("WS1"), pos.leftJustified(8) + s("Front desk"));
        h.code(s("posd"), s("001"), posd(printer), s("Front desk"));
        h.code(s("account"), s("1000"), QString(), s("Cash"));
        h.code(s("account"), s("8800"), QString(), s("Cash surplus"));
        h.code(s("account"), s("6800"), QString(), s("Cash shortfall"));
        h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")},
                                {s("nnumber2"), dec("500")}});
        h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), open ? s("2030061001") : s("2030061001 C")},
                                {s("nnumber"), dec("40")}});
        before = desk_api::desk_drawer::set([this](nelv&, const QString& desk) {
            drawers.push_back(desk.trimmed());
            return true;
        });
        forms::form_registry::add_form(s("a_jpos"), [this](std::span<const xbase::value> args) -> nelvform* {
            QStringList a;
            for (const xbase::value& v : args)
                a << v.text().trimmed();
            day_reports.push_back(a);
            return nullptr;
        });
    }
    ~shift_desk()
    {
        desk_api::desk_drawer::set(before);
        forms::form_registry::remove(s("a_jpos"));
    }
    // The last money count of the shift before.
    void counted_before(const char* amount)
    {
        d.h.journal_head(s("00107         400"), 1,
                         {{s("transact"), s("20")}, {s("jposno"), s("001")}, {s("jdayno"), s("2030060902")},
                          {s("journal"), s("07")}, {s("journalpno"), dec("400")}, {s("jstate"), s("2")},
                          {s("eamount"), dec(amount)}, {s("ecurrency"), s("EUR")}});
    }
    db::session& ss() { return d.h.session(); }
    QString desk_row() { return stored(ss(), s("SELECT anumber, nnumber FROM c_number WHERE field = 'pos-001'")); }
    QString heads() { return stored(ss(), s("SELECT transact, jinvno, jdayno, amount FROM s_jhead WHERE journalpno > 450 ORDER BY journalpno")); }
};

// Opened and started as the menu opens it.
std::unique_ptr<money::s_eod> opened(shift_desk& k)
{
    k.d.ready();
    auto f = std::make_unique<money::s_eod>();
    f->start();
    f->show();
    return f;
}

}  // namespace

class test_shift_form : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { framework::set_session_rules(engines::reservation::session_rules()); }
    void cleanupTestCase() { framework::set_session_rules({}); }
    void init() { framework::run_log::set_sink([](const QString&, const QString&) {}); }
    void cleanup()
    {
        framework::run_log::set_sink({});
        devices::install_card_driver(s("card"), {});
        os::clock::reset();
    }

    // A closed desk: the opening books "30" and "40" (the drawer opens), the count runs
    // under the desk row's lock; the balance against the previous shift's last count books
    // the opening difference "24" and leaves the desk open.
    void opening_and_opening_difference()
    {
        shift_desk k;
        k.counted_before("100");
        auto f = opened(k);
        QCOMPARE(f->formpos(), s("001"));
        QCOMPARE(f->mode(), s("C"));
        QCOMPARE(f->page(), 1);
        QCOMPARE(shown(*f, "d_jdayno"), s("2030-06-10/01  C"));
        QVERIFY(control(*f, "jdaynob")->widget()->isVisibleTo(f.get()));
        click(*f, "cEdit");
        QVERIFY(f->counting());
        QCOMPARE(f->page(), 2);
        QCOMPARE(f->mode(), s("C"));  // an opening count: the form keeps the closed state it read
        QCOMPARE(k.heads(), s("30:41:2030061002:0"));  // the drawer opens without a receipt
        // the shift record names the opening's receipt as the shift's first
        QCOMPARE(stored(k.ss(), s("SELECT jdayno, znum, jinvnos FROM s_eod")), s("2030061002:1:41"));
        QCOMPARE(k.drawers, std::vector<QString>{s("001")});
        QCOMPARE(k.desk_row(), s("2030061002:41"));
        QVERIFY(!control(*f, "cExit")->widget()->isEnabled());
        // the shift shown is the one just opened: labelled current, not closed
        QCOMPARE(shown(*f, "d_jdayno"), s("2030-06-10/02"));
        QVERIFY(control(*f, "jdaynoe")->widget()->isVisibleTo(f.get()));
        QVERIFY(!control(*f, "jdaynob")->widget()->isVisibleTo(f.get()));

        // Another workstation cannot book on the desk while it is counted.
        {
            auto inst = std::make_shared<db::installation>(k.d.h.root(), house_fixture::schema());
            db::session other(inst);
            other.set_lock_timeout(200);
            nelv n2(other, nelv::owner_info{s("s_eod"), true, s("001"), s("001")});
            engines::money::desk_booking b(other, n2, framework::g());
            engines::money::desk_event e;
            e.desk = s("001");
            e.transact = s("40");
            e.on_closed = engines::money::desk_event::closed_desk::as_is;
            const engines::money::desk_outcome o = b.book(e);
            QVERIFY(!o);
            QVERIFY(o.locked);
        }

        // No count page is made in this library's tests: the page leads on to the balance.
        click(*f, "cmdnext");
        QCOMPARE(f->page(), 5);  // no stock articles: pages 3 and 4 skipped
        QCOMPARE(shown(*f, "d_cashbeg"), s("100.00"));
        QCOMPARE(shown(*f, "d_cashcalc"), s("100.00"));
        QCOMPARE(shown(*f, "d_cashminus"), s("-100.00"));
        QCOMPARE(shown(*f, "d_cashplus"), QString());
        forms::form_control* comment = control(*f, "i_cashtext");
        QVERIFY(comment);
        comment->set_value(xbase::value(s("float taken to the bank")));
        k.d.told.clear();
        k.d.answers = {1, 1};
        QVERIFY(f->cmdcashd_click());
        QCOMPARE(k.d.told.size(), 2);  // the difference above 10, then the confirmation
        QCOMPARE(stored(k.ss(), s("SELECT transact, jinvno, jdayno, amount, jblockno FROM s_jhead WHERE transact = '24'")),
                 s("24:42:2030061002:-100:0"));
        QCOMPARE(stored(k.ss(), s("SELECT jtype, account_j, amount FROM s_journal WHERE journalpno = 502 ORDER BY jtype")),
                 s(":6800:-100 P:1000:-100"));
        QVERIFY(stored(k.ss(), s("SELECT jtext FROM s_jhead WHERE transact = '24'")).contains(s("float taken to the bank")));
        QCOMPARE(k.desk_row(), s("2030061002:42"));  // still open
        QCOMPARE(stored(k.ss(), s("SELECT COUNT(*) FROM c_number WHERE field = 'znum-001' AND nnumber > 90000000")), s("0"));
        QVERIFY(k.day_reports.empty());
        QVERIFY(!f->isVisible());
        QVERIFY(!f->counting());
    }

    // Back from the money count of an opening: asked first ("no" stays), then the shift
    // stays open without opening difference, the lock goes, the form shows the open desk.
    void going_back_from_the_opening_count()
    {
        shift_desk k;
        auto f = opened(k);
        click(*f, "cEdit");
        QCOMPARE(f->page(), 2);
        k.d.answers = {2};
        click(*f, "cEdit");
        QCOMPARE(k.d.told.size(), 1);
        QVERIFY(f->counting());
        QCOMPARE(f->page(), 2);
        k.d.answers = {1};
        click(*f, "cEdit");
        QVERIFY(!f->counting());
        QCOMPARE(f->page(), 1);
        QCOMPARE(f->mode(), s(" "));
        QCOMPARE(shown(*f, "d_jdayno"), s("2030-06-10/02"));
        QVERIFY(control(*f, "jdaynoe")->widget()->isVisibleTo(f.get()));
        QCOMPARE(k.heads(), s("30:41:2030061002:0"));  // the drawer opens without a receipt
        QVERIFY(control(*f, "cExit")->widget()->isEnabled());
        // the desk row is free again
        auto inst = std::make_shared<db::installation>(k.d.h.root(), house_fixture::schema());
        db::session other(inst);
        other.set_lock_timeout(200);
        nelv n2(other, nelv::owner_info{s("s_eod"), true, s("001"), s("001")});
        QVERIFY(n2.number(s("pos-001")));
        QVERIFY(n2.c_number().lock());
    }

    // Escape, wherever the focus is on the form, is the exit button's: refused while the
    // desk is counted, closing the form once the count is left.
    void escape_closes_the_form_unless_counting()
    {
        shift_desk k;
        auto f = opened(k);
        QWidget* desk = control(*f, "x_posd")->widget();
        click(*f, "cEdit");
        QVERIFY(f->counting());
        QTest::keyClick(desk, Qt::Key_Escape);
        QVERIFY(f->isVisible());
        QVERIFY(f->counting());
        k.d.answers = {1};
        click(*f, "cEdit");
        QVERIFY(!f->counting());
        QTest::keyClick(desk, Qt::Key_Escape, Qt::ShiftModifier);  // a plain Escape only
        QVERIFY(f->isVisible());
        QTest::keyClick(desk, Qt::Key_Escape);
        QVERIFY(!f->isVisible());
    }

    // An open desk without drawer printer: no "40", the count at once; the closing books
    // "25" with the Z number, closes the desk, completes the shift record, closes the
    // terminal's day first, and opens the desk day report for house and desk.
    void end_of_shift()
    {
        shift_desk k(true, QString());
        k.d.h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = '%1' WHERE trim(field) = 'posd' AND trim(code) = '001'")
                                      .arg(posd(QString(), s("1"), s("123456"))));
        auto script = std::make_shared<devices::card_terminal_sim::script>();
        script->answers.push_back(devices::card_terminal_sim::approved());
        devices::card_terminal_sim::install(s("card"), script);
        k.counted_before("50");
        k.d.h.journal_head(s("00107         450"), 1,
                           {{s("transact"), s("10")}, {s("jposno"), s("001")}, {s("jdayno"), s("2030061001")},
                            {s("journal"), s("07")}, {s("journalpno"), dec("450")}, {s("jstate"), s("2")},
                            {s("jinvno"), dec("38")}});
        k.d.h.insert(s("s_journal"), {{s("ident"), s("00107         450")}, {s("jnumber"), dec("1")}, {s("jtype"), s("P")},
                                      {s("account_j"), s("1000")}, {s("eamount"), dec("25.50")}, {s("jposno"), s("001")},
                                      {s("jdayno"), s("2030061001")}, {s("journal"), s("07")}});
        auto f = opened(k);
        QCOMPARE(f->mode(), s(" "));
        click(*f, "cEdit");
        QCOMPARE(f->page(), 2);
        QVERIFY(k.drawers.empty());
        QCOMPARE(k.heads(), QString());
        click(*f, "cmdnext");
        QCOMPARE(shown(*f, "d_cashbeg"), s("50.00"));
        QCOMPARE(shown(*f, "d_cashsales"), s("25.50"));
        QCOMPARE(shown(*f, "d_cashcalc"), s("75.50"));
        QCOMPARE(shown(*f, "d_currency_cashcalc"), s("EUR"));
        k.d.told.clear();
        k.d.answers = {1, 1};
        QVERIFY(f->cmdcashd_click());
        QCOMPARE(k.d.told.size(), 2);
        QCOMPARE(script->calls.size(), size_t(1));
        QCOMPARE(script->calls[0].kind, s("vxeod"));
        QCOMPARE(script->calls[0].port, s("00001"));
        QCOMPARE(k.heads(), s("25:41:2030061001:-75.5"));
        QCOMPARE(stored(k.ss(), s("SELECT jblockno FROM s_jhead WHERE transact = '25'")), s("90000001"));
        QCOMPARE(k.desk_row(), s("2030061001 C:41"));
        QCOMPARE(stored(k.ss(), s("SELECT nnumber FROM c_number WHERE field = 'znum-001'")), s("90000001"));
        QCOMPARE(stored(k.ss(), s("SELECT znum, jinvno, payall FROM s_eod")), s("1:41:-50"));
        // a shift opened without its form: its first receipt is its first head's
        QCOMPARE(stored(k.ss(), s("SELECT jinvnos FROM s_eod")), s("38"));
        QCOMPARE(k.day_reports.size(), size_t(1));
        QCOMPARE(k.day_reports[0], (QStringList{s("001"), s("001"), s("001")}));
        QVERIFY(!f->isVisible());

        // the shipped shift report: the closed shift's record with its Z number and payments
        report::layout_finder::install_missing(data::schema_loader::data_dir() + s("/layouts"), k.d.h.root());
        framework::g().run.g_appdirectory = k.d.h.root();
        const QString layout = f->shift_report_layout();
        QVERIFY(layout.endsWith(s("reports/s_eod.hqr")));
        report::report_job job(f->shift_report(s("2030061001")), {layout});
        QStringList texts;
        for (const report::page& p : job.collect(report::page_range::all()))
            for (const report::page_item& it : p.items)
                if (it.type == report::element_type::text)
                    texts << it.text.trimmed();
        framework::g().run.g_appdirectory.clear();
        const QString all = texts.join(u'|');
        QVERIFY2(all.contains(s("Desk 001   Shift 2030-06-10/01|")), qPrintable(all));
        QVERIFY2(!all.contains(s("(open)")), qPrintable(all));
        QVERIFY2(all.contains(s("|1|")) && all.contains(s("|41|")) && all.contains(s("-50.00")), qPrintable(all));
        // first receipt, the payments and the stored shift's cash figure beside them (the
        // paper says what the shift row holds), the totals in the house currency
        QVERIFY2(all.contains(s("|1|38|41|")), qPrintable(all));
        QCOMPARE(texts.count(s("-50.00")), 2);
        QCOMPARE(all.count(s("|-50.00|-75.50")), 2);
        QVERIFY2(all.contains(s("Total|EUR|")), qPrintable(all));
    }

    // The booking by the printer menu asks nothing and leaves the terminal alone; a
    // difference of exactly 10 asks no warning, 10.01 does.
    void questions_before_the_booking_data()
    {
        QTest::addColumn<QString>("counted_before");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<int>("questions");
        QTest::newRow("exactly 10") << s("10") << false << 1;
        QTest::newRow("10.01") << s("10.01") << false << 2;
        QTest::newRow("printer menu") << s("10.01") << true << 0;
    }
    void questions_before_the_booking()
    {
        QFETCH(QString, counted_before);
        QFETCH(bool, menu);
        QFETCH(int, questions);
        shift_desk k(true, QString());
        k.counted_before(counted_before.toLatin1().constData());
        auto f = opened(k);
        click(*f, "cEdit");
        click(*f, "cmdnext");
        k.d.told.clear();
        k.d.answers = {1, 1};
        QVERIFY(menu ? f->cmdcashd_click(false, s("N")) : f->cmdcashd_click());
        QCOMPARE(int(k.d.told.size()), questions);
        QCOMPARE(k.desk_row(), s("2030061001 C:41"));
    }

    // Cases where the opening books nothing: the desk opened meanwhile elsewhere (the
    // display is refreshed), its row held by another workstation, a workstation without
    // desk, a terminal that does not answer, the German house without device configuration.
    void openings_that_book_nothing_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("opened elsewhere") << s("opened elsewhere");
        QTest::newRow("row held elsewhere") << s("row held elsewhere");
        QTest::newRow("terminal unreachable") << s("terminal unreachable");
        QTest::newRow("no signature device") << s("no signature device");
    }
    void openings_that_book_nothing()
    {
        QFETCH(QString, why);
        shift_desk k;
        auto script = std::make_shared<devices::card_terminal_sim::script>();
        if (why == u"terminal unreachable") {
            k.d.h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = '%1' WHERE trim(field) = 'posd' AND trim(code) = '001'")
                                          .arg(posd(s("receipt1"), s("2"), s("123456"))));
            script->answers.push_back(devices::card_terminal_sim::status_of(3));
            devices::card_terminal_sim::install(s("card"), script);
        }
        if (why == u"no signature device")
            k.d.h.raw_sql(s("hqvar"), s("UPDATE s_firm SET sigcreate = '6'"));
        auto f = opened(k);
        f->session().set_lock_timeout(200);
        auto inst = std::make_shared<db::installation>(k.d.h.root(), house_fixture::schema());
        db::session other(inst);
        nelv n2(other, nelv::owner_info{s("s_eod"), true, s("001"), s("001")});
        if (why == u"opened elsewhere") {
            QVERIFY(n2.number(s("pos-001")));
            n2.c_number().replace(s("anumber"), s("2030061002"));
            n2.c_number().save_row();
        }
        if (why == u"row held elsewhere") {
            QVERIFY(n2.number(s("pos-001")));
            QVERIFY(n2.c_number().lock());
        }
        m_errormsg::release_window();
        k.d.told.clear();
        click(*f, "cEdit");
        QVERIFY(!f->counting());
        QCOMPARE(f->page(), 1);
        QCOMPARE(k.heads(), QString());
        QCOMPARE(stored(k.ss(), s("SELECT COUNT(*) FROM c_number WHERE field = 'pos-***'")), s("0"));
        if (why == u"opened elsewhere") {
            QCOMPARE(f->mode(), s(" "));
            QCOMPARE(shown(*f, "d_jdayno"), s("2030-06-10/02"));
            QVERIFY(k.d.told.isEmpty());
        } else {
            QCOMPARE(k.desk_row(), s("2030061001 C:40"));
        }
        if (why == u"row held elsewhere")
            QCOMPARE(k.d.told.size(), 1);
        if (why == u"terminal unreachable") {
            QCOMPARE(error_window(), s("Communication Error: 3"));
            QCOMPARE(script->calls.size(), size_t(1));
            QCOMPARE(script->calls[0].kind, s("vxsignbox"));
        }
        if (why == u"no signature device")
            QCOMPARE(error_window(), s("TSE nicht konfiguriert!"));
    }

    // A workstation that no code of list "pos" names works on the shared desk "***": the form
    // makes its counter row (as for any desk used the first time: open, shift 01 of today),
    // and the count of the shift starts at once (the desk has no drawer printer).
    void a_workstation_without_desk_works_on_the_shared_desk()
    {
        shift_desk k(false, s("receipt1"), QString());
        auto f = opened(k);
        QCOMPARE(f->formpos(), s("***"));
        QCOMPARE(stored(k.ss(), s("SELECT COUNT(*) FROM c_number WHERE field = 'pos-***'")), s("1"));
        QCOMPARE(f->mode(), s(" "));
        m_errormsg::release_window();
        k.d.told.clear();
        click(*f, "cEdit");
        QVERIFY2(k.d.told.isEmpty(), qPrintable(k.d.told.join(u'|')));
        QVERIFY(f->counting());
        QCOMPARE(f->page(), 2);
        QVERIFY(k.drawers.empty());
    }

    // A German house's opening on the loopback device: the device's row is stored with the
    // opening, the start of shift is signed.
    void german_opening_on_the_device()
    {
        shift_desk k(false, QString());
        devices::signature_device_server device{s("0a1b2c3d"), s("4711")};
        QVERIFY(device.start());
        framework::g().inst.g_tsehosts = QSysInfo::machineHostName();
        k.d.h.raw_sql(s("hqvar"), s("UPDATE s_firm SET sigcreate = '6'"));
        k.d.h.code(s("germany1"), s("001"), s("KASSE1,127.0.0.1,%1,0,TSE1").arg(device.port()));
        QString problem;
        QVERIFY(framework::device_secrets::write(k.d.h.root(), s("tse.TSE1"), s("4711"), problem));
        auto f = opened(k);
        click(*f, "cEdit");
        QVERIFY2(f->counting(), qPrintable(error_window() + k.d.told.join(u'|')));
        // the daily export of the first click after 03:00 fails without its folder, is told
        // and the opening goes on
        QCOMPARE(k.d.told, QStringList{s("TSE Backup ist fehlgeschlagen und wird nächstes Mal erneut versucht.")});
        QCOMPARE(stored(k.ss(), s("SELECT COUNT(*) FROM s_tse")), s("1"));
        const QString signature = stored(k.ss(), s("SELECT signature FROM s_jhead WHERE transact = '30'"));
        QVERIFY2(signature.startsWith(s("V0;KASSE1;SonstigerVorgang;Kasseneroeffnung;")), qPrintable(signature));
    }

    // The pause flag: the marker is made at the click; while the synchronisation program
    // runs nothing happens; the click goes through once it has ended, and leaving the
    // opening count drops the marker.
    void pause_marker()
    {
        shift_desk k(false, QString());
        k.d.h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = '%1' WHERE trim(field) = 'posd' AND trim(code) = '001'")
                                      .arg(posd(QString(), QString(), QString(), s("Y"))));
        const QDir root(k.d.h.root());
        QFile running(root.filePath(s("kovauto.txt")));
        QVERIFY(running.open(QIODevice::WriteOnly));
        running.close();
        auto f = opened(k);
        QCOMPARE(f->nokovauto(), s("Y"));
        click(*f, "cEdit");
        QCOMPARE(k.d.told.size(), 1);
        QVERIFY2(k.d.told[0].endsWith(s(" Kovauto is running.")), qPrintable(k.d.told[0]));
        QVERIFY(QFile::exists(root.filePath(s("no-kovauto.txt"))));
        QCOMPARE(k.heads(), QString());
        QVERIFY(QFile::remove(root.filePath(s("kovauto.txt"))));
        click(*f, "cEdit");
        QVERIFY(f->counting());
        k.d.answers = {1};
        click(*f, "cEdit");
        QVERIFY(!f->counting());
        QVERIFY(!QFile::exists(root.filePath(s("no-kovauto.txt"))));
    }

    // The end of a shift in Italy and Poland posts the Z report to the desk's fiscal printer
    // or service (a loopback web server here): after the question in mode "A", without one
    // otherwise, nothing in mode "N".
    void z_report_at_the_end_of_a_shift_data()
    {
        QTest::addColumn<QString>("fiscal_mode");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::newRow("Poland, asked") << s("5") << s("poland") << s("http://127.0.0.1:%1/z,A") << 2 << s("/z")
                                       << s("<Tra><ESR TL=\"001\" TT=\"001\" TN=\"001/41\" NFS=\"Z\"/></Tra>");
        QTest::newRow("Italy") << s("4") << s("italy") << s("127.0.0.1:%1,X") << 1 << s("/cgi-bin/fpmate.cgi")
                               << s("<printerFiscalReport><printZReport /></printerFiscalReport>");
        QTest::newRow("Italy, off") << s("4") << s("italy") << s("127.0.0.1:%1,N") << 1 << QString() << QString();
    }
    void z_report_at_the_end_of_a_shift()
    {
        QFETCH(QString, fiscal_mode);
        QFETCH(QString, list);
        QFETCH(QString, control);
        QFETCH(int, questions);
        QFETCH(QString, path);
        QFETCH(QString, body);
        shift_desk k(true, QString());
        fixtures::fake_http web;
        web.script({200, "<ok/>"});
        k.d.h.raw_sql(s("hqvar"), s("UPDATE s_firm SET sigcreate = '%1'").arg(fiscal_mode));
        k.d.h.code(list, s("001"), control.arg(web.port()));
        auto f = opened(k);
        click(*f, "cEdit");
        click(*f, "cmdnext");
        k.d.told.clear();
        k.d.answers = {1, 1};
        QVERIFY(f->cmdcashd_click());
        QCOMPARE(int(k.d.told.size()), questions);
        QCOMPARE(k.desk_row(), s("2030061001 C:41"));
        const auto sent = web.requests();
        if (path.isEmpty()) {
            QVERIFY(sent.empty());
            return;
        }
        QCOMPARE(sent.size(), size_t(1));
        QVERIFY2(sent[0].head.contains(path.toUtf8()), sent[0].head.constData());
        QVERIFY2(sent[0].body.contains(body.toUtf8()), sent[0].body.constData());
    }

    // The safe in the desk selector: offered to a user who may use it; the form, its
    // opening and its count then work on the safe's counter row; a user who may not use it
    // finds the selector closed.
    void the_safe_chosen_in_the_selector()
    {
        shift_desk k;
        k.d.h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = '%1' WHERE trim(field) = 'posd' AND trim(code) = '001'")
                                      .arg(s("900") + posd(QString()).mid(3)));
        k.d.h.code(s("posd"), s("900"), posd(QString()), s("Safe"));
        k.d.h.insert(s("c_number"), {{s("field"), s("pos-900")}, {s("anumber"), s("2030060903 C")}, {s("nnumber"), dec("7")}});
        framework::g().user.g_possafe = s("N");
        {
            auto f = opened(k);
            QVERIFY(!control(*f, "x_posd")->widget()->isEnabled());
        }
        framework::g().user.g_possafe = s("Y");
        auto f = opened(k);
        auto* selector = qobject_cast<QComboBox*>(control(*f, "x_posd")->widget());
        QVERIFY(selector && selector->isEnabled());
        QCOMPARE(selector->count(), 2);
        emit selector->activated(1);
        QCOMPARE(f->formpos(), s("900"));
        QCOMPARE(shown(*f, "d_posd"), s("Safe"));
        QCOMPARE(shown(*f, "d_jdayno"), s("2030-06-09/03  C"));
        click(*f, "cEdit");
        QVERIFY(f->counting());
        QCOMPARE(stored(k.ss(), s("SELECT transact, jposno, jinvno, jdayno FROM s_jhead")), s("30:900:8:2030061001"));
        QCOMPARE(k.desk_row(), s("2030061001 C:40"));  // the desk itself untouched
    }

    // A card terminal on the desk: the opening signs on first (the port and password of the
    // desk's entry), and the shift opens when the terminal accepts.
    void opening_signs_on_at_the_terminal()
    {
        shift_desk k(false, QString());
        k.d.h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = '%1' WHERE trim(field) = 'posd' AND trim(code) = '001'")
                                      .arg(posd(QString(), s("4"), s("246810"))));
        auto script = std::make_shared<devices::card_terminal_sim::script>();
        script->answers.push_back(devices::card_terminal_sim::approved());
        devices::card_terminal_sim::install(s("card"), script);
        auto f = opened(k);
        click(*f, "cEdit");
        QVERIFY2(f->counting(), qPrintable(error_window()));
        QCOMPARE(script->calls.size(), size_t(1));
        QCOMPARE(script->calls[0].kind, s("vxsignbox"));
        QCOMPARE(script->calls[0].port, s("00004"));
        QCOMPARE(script->calls[0].password, s("246810"));
        QCOMPARE(script->calls[0].message, s("Signing on at the card terminal ..."));
        QCOMPARE(k.heads(), s("30:41:2030061002:0"));
    }

    // The pause marker after a booked count: the form left after an opening count drops
    // it; after the end of a shift it stays for the form's next use.
    void pause_marker_after_the_booking_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("marker_stays");
        QTest::newRow("opening count") << false << false;
        QTest::newRow("closing count") << true << true;
    }
    void pause_marker_after_the_booking()
    {
        QFETCH(bool, open);
        QFETCH(bool, marker_stays);
        shift_desk k(open, QString());
        k.d.h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = '%1' WHERE trim(field) = 'posd' AND trim(code) = '001'")
                                      .arg(posd(QString(), QString(), QString(), s("Y"))));
        const QDir root(k.d.h.root());
        auto f = opened(k);
        click(*f, "cEdit");
        QVERIFY(QFile::exists(root.filePath(s("no-kovauto.txt"))));
        click(*f, "cmdnext");
        k.d.answers = {1, 1};
        QVERIFY(f->cmdcashd_click());
        QVERIFY(!f->isVisible());
        QCOMPARE(QFile::exists(root.filePath(s("no-kovauto.txt"))), marker_stays);
        framework::pause_markers::remove(k.d.h.root(), s("no-kovauto.txt"));
    }
};

QTEST_MAIN(test_shift_form)
#include "test_shift_form.moc"
