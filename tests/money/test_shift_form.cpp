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
#include <QDir>
#include <QFile>
#include <QSysInfo>

#include "desk_api/desk_drawer.h"
#include "engines/desk_booking.h"
#include "engines/session_rules.h"
#include "engines/shift_balance.h"
#include "fixtures/form_desk.h"
#include "framework/device_secrets.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "money/s_eod.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal_sim.h"
#include "platform/devices/signature_device.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::form_desk;
using fixtures::house_fixture;
using xbase::decimal;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));

QString stored(db::session& ss, const QString& sql)
{
    QStringList rows;
    ss.read_rows(sql, {}, [&](const std::vector<xbase::value>& r) {
        QStringList cols;
        for (const xbase::value& v : r)
            cols << (v.is_numeric() ? v.number().normalized().to_qstring() : xbase::rtrim(v.text()));
        rows << cols.join(u':');
        return true;
    });
    return rows.join(u' ');
}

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
    forms::form_control* box = w ? forms::find_control(w, s("errorm")) : nullptr;
    return box ? box->value().text().trimmed() : QString();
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
        before = desk_api::desk_drawer::install([this](nelv&, const QString& desk) {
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
        desk_api::desk_drawer::install(before);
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
    QString heads() { return stored(ss(), s("SELECT transact, jinvno, jdayno, amount FROM s_jhead WHERE journalpno > 400 ORDER BY journalpno")); }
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
    void initTestCase() { framework::set_session_rules(engines::session_rules()); }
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
        QCOMPARE(k.heads(), s("30:41:2030061002:0 40:42:2030061002:0"));
        QCOMPARE(k.drawers, std::vector<QString>{s("001")});
        QCOMPARE(k.desk_row(), s("2030061002:42"));
        QVERIFY(!control(*f, "cExit")->widget()->isEnabled());

        // Another workstation cannot book on the desk while it is counted.
        {
            auto inst = std::make_shared<db::installation>(k.d.h.root(), house_fixture::schema());
            db::session other(inst);
            other.set_lock_timeout(200);
            nelv n2(other, nelv::owner_info{s("s_eod"), true, s("001"), s("001")});
            engines::desk_booking b(other, n2);
            engines::desk_event e;
            e.desk = s("001");
            e.transact = s("40");
            e.on_closed = engines::desk_event::closed_desk::as_is;
            const engines::desk_outcome o = b.book(e);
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
                 s("24:43:2030061002:-100:0"));
        QCOMPARE(stored(k.ss(), s("SELECT jtype, account_j, amount FROM s_journal WHERE journalpno = 503 ORDER BY jtype")),
                 s(":6800:-100 P:1000:-100"));
        QVERIFY(stored(k.ss(), s("SELECT jtext FROM s_jhead WHERE transact = '24'")).contains(s("float taken to the bank")));
        QCOMPARE(k.desk_row(), s("2030061002:43"));  // still open
        QCOMPARE(stored(k.ss(), s("SELECT COUNT(*) FROM c_number WHERE field = 'znum-001' AND nnumber > 90000000")), s("0"));
        QVERIFY(k.day_reports.empty());
        QVERIFY(!f->isVisible());
        QVERIFY(!f->counting());
    }
};

QTEST_MAIN(test_shift_form)
#include "test_shift_form.moc"
