// The cash desk's sale: bill holders and their bill numbers, the scanner typed into the
// keyboard, the article of a scanned code; then the form on a house of its own: a sale by
// button, scan and pay button issued as receipt "10" with its lines, payment, posting and
// drawer, two desks selling at once, table bills, and a program ended in the middle of an
// issue, on the files and on the server.
#include <QtTest>

#include <QScopeGuard>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "data/schema_loader.h"
#include "desk_api/desk_drawer.h"
#include "engines/common/code_slots.h"
#include "engines/money/cash_sale.h"
#include "engines/money/desk_booking.h"
#include "engines/money/journal_codes.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "fixtures/stored_rows.h"
#include "framework/device_secrets.h"
#include "framework/forms/export_link.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/globals.h"
#include "money/money_forms.h"
#include "money/s_cash.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal_tcp.h"
#include "platform/devices/signature_device.h"
#include "platform/os/clock.h"
#include "platform/os/raw_printer.h"
#include "platform/report/layout_finder.h"
#include "platform/report/page_range.h"
#include "platform/report/report_job.h"
#include "platform/xbase/convert.h"
#include "reservation/reservation_forms.h"
#include "shell/cash_drawer.h"

namespace cs = engines::money::cash_sale;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::stored;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

std::set<int> numbers(const QString& text)
{
    std::set<int> out;
    for (const QString& n : text.split(u',', Qt::SkipEmptyParts))
        out.insert(n.toInt());
    return out;
}

const QDateTime now(QDate(2030, 6, 15), QTime(17, 30));

void desk_globals()
{
    fixtures::sign_on();
    framework::g().inst.g_currency = s("EUR ");
    framework::g().inst.g_language = s("E ");
    framework::g().run.g_pos = s("WS1");
}

QString control_of(const char* article, const char* quantity = "")
{
    engines::common::cmdcash_control c;
    c.set(engines::common::cmdcash_control::article, s(article));
    if (*quantity)
        c.set(engines::common::cmdcash_control::quantity, s(quantity).rightJustified(4, u' '));
    return c.str();
}

// A desk's house: cola at 2.50 and crisps at 1.50 (EAN 4006381333931), 19 % VAT, cash as
// payment type 0, desk 001 of workstation WS1 with its drawer on printer "drawer1", the
// journal counter, and the buttons 01 (cola x 2), 02 (pay cash), 03 (table T5).
void make_house(fixtures::house_fixture& h, bool terminal = false)
{
    h.house();
    h.code(s("vat"), s("1"), s("1900"), s("Full rate"));
    h.code(s("pos"), s("WS1"), s("001     Front desk"));
    engines::common::posd_control posd;
    posd.set(engines::common::posd_control::drawer, s("drawer1"));
    if (terminal) {
        posd.set(engines::common::posd_control::cardpay, s("1"));
        posd.set(engines::common::posd_control::password, s("123456"));
    }
    h.code(s("posd"), s("001"), posd.str(), s("Front desk"));
    h.article(s("COLA"), {{s("artd1"), s("Cola")}, {s("vat"), s("1")}, {s("account_j"), s("8400")}});
    h.article(s("CRISPS"), {{s("artd1"), s("Crisps")}, {s("vat"), s("1")}, {s("account_j"), s("8400")}, {s("ean"), s("4006381333931")}});
    h.article(s("CASH"), {{s("artd1"), s("Cash")}, {s("ptype"), s("0")}, {s("st_payment"), s("Y")}, {s("account_j"), s("1000")}});
    h.insert(s("s_pricelist"), {{s("article"), s("COLA")}, {s("pricedate"), fixtures::ymd(2030, 1, 1)}, {s("pricea"), dec("2.5")}, {s("pricec"), s("EUR ")}});
    h.insert(s("s_pricelist"), {{s("article"), s("CRISPS")}, {s("pricedate"), fixtures::ymd(2030, 1, 1)}, {s("pricea"), dec("1.5")}, {s("pricec"), s("EUR ")}});
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")}, {s("nnumber2"), dec("100")}});
    h.code(s("cmdcash"), s("01"), control_of("COLA", "2"), s("Cola"));
    h.code(s("cmdcash"), s("02"), control_of("$CASH"), s("Cash"));
    h.code(s("cmdcash"), s("03"), control_of("#T5"), s("Table 5"));
}

std::unique_ptr<money::s_cash> open_desk(bool quick = true)
{
    const xbase::value args[] = {xbase::value(quick)};
    return std::unique_ptr<money::s_cash>(dynamic_cast<money::s_cash*>(forms::form_registry::make(s("s_cash"), args)));
}

QString head_text(money::s_cash& f, const char* field)
{
    const xbase::value v = f.session().at(s("s_jhead")).get(s(field));
    return v.is_numeric() ? v.number().normalized().to_qstring() : xbase::alltrim(xbase::to_text(v));
}

// A desk that saves a sale of cola, adds crisps and is ended at `step` of the issue.
int ended_desk(const QString& root, const QString& step)
{
    os::clock::set(now);
    desk_globals();
    reservation::register_forms();
    money::register_forms();
    nelvform::set_installation(std::make_shared<db::installation>(root, house_fixture::schema()));
    forms::messages::set_responder([](const forms::question&) { return 1; });
    std::unique_ptr<money::s_cash> f = open_desk();
    if (!f || !f->editing())
        return 2;
    f->click_button(1);
    if (!f->save_sale() || !f->start_sale())
        return 3;
    f->bill->add_article(s("CRISPS"), dec("1"));
    engines::money::desk_booking::set_step_hook([step](std::string_view at) {
        if (QLatin1String(at.data(), qsizetype(at.size())) == step)
            ::_exit(9);
    });
    f->click_button(2);
    return 0;
}

// The house of make_house with card payments: the article CARD on the first terminal's
// account, button 05 paying with it, desk 001's terminal on port 1 with its password.
void make_card_house(fixtures::house_fixture& h)
{
    make_house(h, true);
    h.article(s("CARD"), {{s("artd1"), s("Card")}, {s("ptype"), s("0")}, {s("st_payment"), s("Y")}, {s("account_j"), s("*reader")}});
    h.code(s("cmdcash"), s("05"), control_of("$CARD"), s("Card"));
}

// A German house whose desk 001 signs on the device at `port`.
void german_desk(fixtures::house_fixture& h, int port)
{
    framework::g().inst.g_tsehosts = QSysInfo::machineHostName();
    framework::g().inst.g_aopenpos = s("N");   // as the start-up has it in a German house
    h.raw_sql(s("hqvar"), s("UPDATE s_firm SET sigcreate = '6'"));
    h.code(s("germany1"), s("001"), s("KASSE1,127.0.0.1,%1,0,TSE1").arg(port));
    QString problem;
    QVERIFY2(framework::device_secrets::write(h.root(), s("tse.TSE1"), s("4711"), problem), qPrintable(problem));
}

// The house's cash condition: the control text of code "bar2" of list "germany".
void cash_condition(fixtures::house_fixture& h, const char* expression)
{
    h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = '%1' WHERE trim(field) = 'germany' AND trim(code) = 'bar2'")
                              .arg(QString::fromUtf8(expression).replace(u'\'', s("''"))));
}

QString error_window()
{
    m_errormsg* w = m_errormsg::find();
    return w ? w->text().trimmed() : QString();
}

}  // namespace

class test_cash_sale : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        reservation::register_forms();
        money::register_forms();
        printer_before = os::raw_printer::configuration();
        os::raw_printer::config c;
        c.kind = os::raw_printer::backend::folder;
        c.folder = spool.path();
        os::raw_printer::configure(c);
        QDir(spool.path()).mkpath(s("drawer1"));
        desk_api::desk_drawer::set([](nelv& n, const QString& desk) { return shell::cash_drawer::open_for_desk(n, desk); });
    }
    void cleanupTestCase()
    {
        os::raw_printer::configure(printer_before);
        desk_api::desk_drawer::set({});
    }
    void init()
    {
        framework::g() = {};
        framework::g().user.g_user = s("ANNA");
        os::clock::set(now);
    }
    void cleanup()
    {
        os::clock::reset();
        engines::money::desk_booking::set_step_hook({});
        money::s_cash::set_clock({});
    }

    // The holders of a desk: shared, the user's own, then the user's further windows.
    void holder_identities()
    {
        QCOMPARE(cs::shared_holder(s("001")), s("001"));
        QCOMPARE(cs::user_holder(s("001"), s("ANNA")), s("001ANNA      "));
        const std::vector<QString> further = cs::further_holders(s("001"), s("ANNA"));
        QCOMPARE(int(further.size()), 10);
        QCOMPARE(further.front(), s("001ANNA      "));
        QCOMPARE(further.at(1), s("001ANNA      1"));
        QCOMPARE(further.back(), s("001ANNA      9"));
        QCOMPARE(cs::shared_holder(s("***")), s("***"));
    }

    // A holder's next bill: from 1 again once nothing is open, past the numbers of open
    // bills (tables), from the bottom again near the top, none when all are taken.
    void next_bill_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("open");
        QTest::addColumn<int>("next");   // 0: none
        QTest::newRow("first bill of a holder") << 0 << "" << 1;
        QTest::newRow("restart once nothing is open") << 57 << "" << 1;
        QTest::newRow("after an issued bill, a table open") << 1 << "2" << 3;
        QTest::newRow("restarted counter meets a table") << 0 << "1,2,4" << 3;
        QTest::newRow("counter beside open bills") << 5 << "1,2" << 6;
        QTest::newRow("near the top skips to free ones") << 9980 << "9981" << 1;
        QTest::newRow("top free") << 9980 << "3" << 9981;
        QTest::newRow("from the bottom past tables") << 9981 << "1,2,9981" << 3;
    }
    void next_bill()
    {
        QFETCH(int, counter);
        QFETCH(QString, open);
        QFETCH(int, next);
        const std::optional<int> got = cs::next_bill(counter, numbers(open));
        QCOMPARE(got.value_or(0), next);
    }
    void no_bill_number_left()
    {
        std::set<int> all;
        for (int n = 1; n <= cs::last_bill; ++n)
            all.insert(n);
        QVERIFY(!cs::next_bill(10, all));
    }

    // The scanner: a prefix (with its modifiers) starts a scan afresh, keys go no further
    // while collecting, Enter ends it; the code is at most 13 characters after the prefix;
    // an empty scan gives nothing; keys outside a scan pass.
    void scanner_data()
    {
        QTest::addColumn<int>("prefix");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("keys");      // "~" the prefix, "|" Enter, "^x" x with ctrl
        QTest::addColumn<QString>("codes");     // codes given, joined by ","
        QTest::addColumn<QString>("passed");    // keys that went on to the control
        QTest::newRow("one scan") << 254 << 0 << "~4006381333931|" << "4006381333931" << "";
        QTest::newRow("typing around a scan") << 254 << 0 << "ab~123|cd" << "123" << "abcd";
        QTest::newRow("cut to 13") << 254 << 0 << "~12345678901234567|" << "1234567890123" << "";
        QTest::newRow("empty scan does nothing") << 254 << 0 << "~|" << "" << "";
        QTest::newRow("blank scan does nothing") << 254 << 0 << "~   |" << "" << "";
        QTest::newRow("prefix restarts the scan") << 254 << 0 << "~12~34|" << "34" << "";
        QTest::newRow("Enter outside a scan passes") << 254 << 0 << "1|" << "" << "1|";
        QTest::newRow("0 counts as 254") << 0 << 0 << "~77|" << "77" << "";
        QTest::newRow("prefix needs its modifiers") << 254 << 2 << "~5|^~6|" << "6" << "~5|";
    }
    void scanner()
    {
        QFETCH(int, prefix);
        QFETCH(int, modifiers);
        QFETCH(QString, keys);
        QFETCH(QString, codes);
        QFETCH(QString, passed);
        cs::scan_reader r(prefix, modifiers);
        QStringList got;
        QString went;
        int mods = 0;
        for (const QChar k : keys) {
            if (k == u'^') {
                mods = 2;
                continue;
            }
            const int code = k == u'~' ? 254 : k == u'|' ? 13 : k.unicode();
            const cs::scan_reader::outcome o = r.key(code, mods);
            mods = 0;
            if (o.code)
                got << *o.code;
            if (!o.consumed)
                went += k;
        }
        QCOMPARE(got.join(u','), codes);
        QCOMPARE(went, passed);
        QVERIFY(!r.collecting());
    }

    void bill_code()
    {
        QVERIFY(cs::is_bill_code(s("999   "), s("999")));
        QVERIFY(!cs::is_bill_code(s("999"), s("9990")));
        QVERIFY(!cs::is_bill_code(s("   "), s(" ")));
        QVERIFY(!cs::is_bill_code({}, {}));
    }

    // The article of a scanned code in the store: by house and EAN, never an article without
    // one, never another house's.
    void article_of_a_code()
    {
        house_fixture h;
        h.article(s("COLA"), {{s("ean"), s("4006381333931")}});
        h.article(s("NOEAN"), {});
        h.insert(s("s_article"), {{s("org"), s("002")}, {s("firm"), s("001")}, {s("article"), s("OTHER")}, {s("ean"), s("77")}});
        QCOMPARE(cs::article_of_code(h.session(), framework::house_key(s("001"), s("001")), s("4006381333931")), s("COLA"));
        QCOMPARE(cs::article_of_code(h.session(), framework::house_key(s("001"), s("001")), s("400638133393")), QString());
        QCOMPARE(cs::article_of_code(h.session(), framework::house_key(s("001"), s("001")), s("77")), QString());
        QCOMPARE(cs::article_of_code(h.session(), framework::house_key(s("001"), s("001")), s("")), QString());
        QCOMPARE(cs::article_of_code(h.session(), framework::house_key(s("002"), s("001")), s("77")), s("OTHER"));
    }

    // What a charge to a room takes of the bill: article lines with quantity, never a
    // payment row, a VAT line or a line without article.
    void chargeable_lines_data()
    {
        QTest::addColumn<QString>("jtype");
        QTest::addColumn<QString>("jbuilder");
        QTest::addColumn<QString>("article");
        QTest::addColumn<bool>("zero");
        QTest::addColumn<bool>("charged");
        QTest::newRow("article line") << " " << "6" << "COLA" << false << true;
        QTest::newRow("generated article line") << " " << "1" << "COLA" << false << true;
        QTest::newRow("payment row") << "P" << "6" << "CASH" << false << false;
        QTest::newRow("split row") << "S" << "1" << "COLA" << false << false;
        QTest::newRow("VAT line") << " " << "2" << "VAT19" << false << false;
        QTest::newRow("no article") << " " << "6" << "" << false << false;
        QTest::newRow("quantity 0") << " " << "6" << "COLA" << true << false;
    }
    void chargeable_lines()
    {
        QFETCH(QString, jtype);
        QFETCH(QString, jbuilder);
        QFETCH(QString, article);
        QFETCH(bool, zero);
        QFETCH(bool, charged);
        QCOMPARE(cs::chargeable({jtype, jbuilder, article, zero}), charged);
    }

    // The holders' table unreadable: the store's failure comes back, not "no holder" (which
    // would make a second one) and no exception past the sale.
    void holder_store_failure_is_told()
    {
        house_fixture h;
        db::session& ss = h.session();
        db::cursor& holders = ss.open(s("s_cash"));
        h.raw_sql(s("hqvar"), s("DROP TABLE s_cash"));
        const framework::outcome o = cs::find_or_make(holders, framework::house_key(s("001"), s("001")), s("001"), {});
        QVERIFY(!o);
        QVERIFY(o.store_failed());
        QVERIFY(o.row().isEmpty());
    }

    // A holder is made once, with the defaults, and found again; its open bills are the
    // open heads under its identity only.
    void holder_made_once_and_its_open_bills()
    {
        house_fixture h;
        db::session& ss = h.session();
        db::cursor& holders = ss.open(s("s_cash"));
        int filled = 0;
        const auto fill = [&] {
            ++filled;
            holders.replace(s("jauto"), xbase::value(s("A")));
        };
        QVERIFY(cs::find_or_make(holders, framework::house_key(s("001"), s("001")), s("001"), fill));
        QVERIFY(cs::find_or_make(holders, framework::house_key(s("001"), s("001")), s("001"), fill));
        QCOMPARE(filled, 1);
        QCOMPARE(holders.text(s("jauto")), s("A"));
        long long stored = 0;
        ss.read_rows(s("SELECT COUNT(*) FROM s_cash WHERE ident = ?"), {xbase::value(s("001"))},
                     [&](const std::vector<xbase::value>& r) {
                         stored = r[0].number().to_int();
                         return false;
                     });
        QCOMPARE(stored, 1LL);

        const QString holder = xbase::padr(s("001"), 17);
        h.journal_head(holder, 1);
        h.journal_head(holder, 3, {{s("jmatch"), s("#T5")}});
        h.journal_head(holder, 2, {{s("jstate"), s("2")}});
        h.journal_head(xbase::padr(s("001ANNA"), 17), 4);
        db::cursor& heads = ss.open(s("s_jhead"));
        QCOMPARE(cs::open_bills(heads, framework::house_key(s("001"), s("001")), s("001")), numbers(s("1,3")));
        // a bill only buffered counts too
        heads.append();
        for (const auto& [f, v] : fixtures::row{{s("org"), s("001")}, {s("firm"), s("001")}, {s("ident"), holder},
                                                {s("jnumber"), dec("5")}, {s("jstate"), s(" ")}})
            heads.replace(f, v);
        QCOMPARE(cs::open_bills(heads, framework::house_key(s("001"), s("001")), s("001")), numbers(s("1,3,5")));
    }

    // --- the form -------------------------------------------------------------------------

    // Quick start on a free desk, a button line, a scan, the pay button: receipt "10" under
    // the desk's posting with its lines and cash payment, the drawer's job, the receipt text,
    // and the next bill number 1 already open on the holder.
    void sale_issued_end_to_end()
    {
        fixtures::form_desk d;
        make_house(d.h);
        desk_globals();
        d.ready();
        const qsizetype drawer_jobs = QDir(spool.path() + s("/drawer1")).entryList({s("*.raw")}, QDir::Files).size();
        std::unique_ptr<money::s_cash> f = open_desk();
        QVERIFY(f);
        QVERIFY(f->editing());
        QCOMPARE(f->pos, s("001"));
        QCOMPARE(f->active_page(), 2);
        QCOMPARE(head_text(*f, "jnumber"), s("1"));
        QCOMPARE(head_text(*f, "transact"), s("10"));
        QVERIFY(f->button_widget(1)->isEnabled());
        QVERIFY(!f->button_widget(4)->isEnabled());   // no row: nothing to press, and not shown blank
        QVERIFY(!f->button_widget(4)->isVisibleTo(f.get()));
        QVERIFY(!f->button_widget(21)->isVisibleTo(f.get()));

        f->click_button(1);
        // the scanner types into the focused box: prefix, code, Enter; the box never sees them
        f->show();
        QApplication::setActiveWindow(f.get());
        auto* box = f->findChild<QLineEdit*>(s("i_jpamount2"));
        QVERIFY(box && box->isEnabled());
        box->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
        const QString before = box->text();
        // the prefix is the key of character 254, as the scanner's keyboard sends it
        QTest::sendKeyEvent(QTest::Press, box, Qt::Key_THORN, QString(QChar(254)), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, box, Qt::Key_THORN, QString(QChar(254)), Qt::NoModifier);
        QTest::keyClicks(box, s("4006381333931"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->text(), before);
        QCOMPARE(head_text(*f, "amount"), s("6.5"));

        f->click_button(2);
        QCOMPARE(d.told, QStringList());
        db::session& ss = d.h.session();
        const QString ident = engines::money::journal::desk_ident(s("001"), s("07"), 101);
        QCOMPARE(stored(ss, s("SELECT ident, jnumber, transact, jstate, jinvno, jposno, journal, journalpno, amount, jptype1, jpamount1 "
                              "FROM s_jhead")),
                 QStringLiteral("%1:1:10:2:1:001:07:101:6.5:CASH:6.5").arg(ident.trimmed()));
        QCOMPARE(stored(ss, s("SELECT article, jquantity, amount, jtype, jstate, jinvno FROM s_journal WHERE ident = '") + ident +
                                s("' AND jtype IN (' ', 'P') ORDER BY jtype, article")),
                 s("COLA:2:5::2:1 CRISPS:1:1.5::2:1 CASH:1:6.5:P:2:1"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_journal WHERE ident <> '") + ident + u'\''), s("0"));
        QCOMPARE(QDir(spool.path() + s("/drawer1")).entryList({s("*.raw")}, QDir::Files).size() - drawer_jobs, 1);
        auto* last = f->findChild<nelvdescript*>(s("d_lasttransaction"));
        QVERIFY(last);
        QCOMPARE(last->value().text().trimmed(), s("001/00000001 EUR 6.50"));
        // the next bill is open at once, number 1 again on the holder
        QVERIFY(f->editing());
        QVERIFY(f->bill_of_holder());
        QCOMPARE(head_text(*f, "jnumber"), s("1"));
        QCOMPARE(xbase::rtrim(f->session().at(s("s_jhead")).text(s("ident"))), s("001"));
    }

    // A workstation that no code of list "pos" names sells on the shared desk "***": its
    // holder and counter row are made on first use, the receipt is numbered on it.
    void sale_on_the_shared_desk()
    {
        fixtures::form_desk d;
        make_house(d.h);
        desk_globals();
        framework::g().run.g_pos = s("WS9");
        d.ready();
        std::unique_ptr<money::s_cash> f = open_desk();
        QVERIFY(f);
        QCOMPARE(f->pos, s("***"));
        QVERIFY(f->editing());
        f->click_button(1);
        f->click_button(2);
        QCOMPARE(d.told, QStringList());
        db::session& ss = d.h.session();
        QCOMPARE(stored(ss, s("SELECT jinvno, jposno, amount FROM s_jhead WHERE transact = '10'")), s("1:***:5"));
        QCOMPARE(stored(ss, s("SELECT nnumber FROM c_number WHERE field = 'pos-***'")), s("1"));
    }

    // A desk that dates by shift (check default "jdayno" in minutes): the sale's lines and
    // payment carry the open shift's day, not the calendar day; the issue is refused when
    // the shift began more than a day plus those minutes ago, or its day is not after the
    // guest-ledger cut-off. Noon of the 16th.
    void sale_dated_by_shift_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("cutoff");
        QTest::addColumn<QString>("dated");  // the lines' and the payment's day; empty: refused
        QTest::newRow("by calendar") << 0 << s("2030061501") << QString() << s("20300616");
        QTest::newRow("by shift") << 900 << s("2030061501") << QString() << s("20300615");
        QTest::newRow("by shift, after the cut-off") << 900 << s("2030061501") << s("20300614") << s("20300615");
        QTest::newRow("shift older than a day and 600 minutes") << 600 << s("2030061501") << QString() << QString();
        QTest::newRow("shift of the day before yesterday") << 900 << s("2030061401") << QString() << QString();
        QTest::newRow("shift on the cut-off day") << 900 << s("2030061501") << s("20300615") << QString();
        QTest::newRow("old shift, not dated by shift") << 0 << s("2030061401") << s("20300615") << s("20300616");
    }
    void sale_dated_by_shift()
    {
        QFETCH(int, minutes);
        QFETCH(QString, shift);
        QFETCH(QString, cutoff);
        QFETCH(QString, dated);
        os::clock::set(QDateTime(QDate(2030, 6, 16), QTime(12, 0)));
        fixtures::form_desk d;
        make_house(d.h);
        desk_globals();
        for (const char* t : {"c_check", "c_check_d"})
            d.h.raw_sql(s("hqfix"), s("DELETE FROM %1 WHERE trim(form) = 's_cash' AND trim(field) = 'jdayno'").arg(s(t)));
        d.h.insert(s("c_check"), {{s("form"), s("s_cash")}, {s("field"), s("jdayno")}, {s("range"), s("Y")}, {s("afrom"), s("Y")},
                                  {s("ato"), s("Y")}, {s("ndefault"), dec(QByteArray::number(minutes).constData())}});
        d.h.insert(s("c_check_d"), {{s("form"), s("s_cash")}, {s("field"), s("jdayno")}, {s("language"), s("E ")},
                                    {s("errorm"), s("Shift too old")}});
        d.h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), shift}, {s("nnumber"), dec("0")}});
        if (!cutoff.isEmpty())
            d.h.insert(s("c_number"), {{s("field"), s("gledger")}, {s("anumber"), cutoff}});
        d.ready();
        db::session& ss = d.h.session();
        std::unique_ptr<money::s_cash> f = open_desk();
        QVERIFY(f && f->editing());
        f->click_button(1);
        f->click_button(2);
        if (dated.isEmpty()) {
            QCOMPARE(error_window(), s("Shift too old"));
            m_errormsg::release_window();
            QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead WHERE jstate = '2'")), s("0"));
            QVERIFY(f->editing());
            return;
        }
        QCOMPARE(error_window(), QString());
        QCOMPARE(stored(ss, s("SELECT jtype, article, jben_date FROM s_journal WHERE jstate = '2' AND jtype IN (' ', 'P') "
                              "ORDER BY jtype, article")),
                 s(":COLA:%1 P:CASH:%1").arg(dated));
    }

    // The receipt of a paid sale, in the desk's print mode (here the export), runs the
    // shipped bill layout over the desk's bill holder: its lines, none of a reservation's,
    // and none of a stay's headings or thanks.
    void receipt_printed_after_a_sale()
    {
        fixtures::form_desk d;
        make_house(d.h);
        desk_globals();
        d.h.insert(s("c_check"), {{s("form"), s("s_cash")}, {s("field"), s("printer")}, {s("adefault"), s("E")}});
        report::layout_finder::install_missing(data::schema_loader::data_dir() + s("/layouts"), d.h.root());
        framework::g().run.g_appdirectory = d.h.root();
        d.ready();
        QStringList texts;
        QString failure;
        int runs = 0;
        export_link::set([&](report::export_request r) {
            ++runs;
            try {
                report::render_request req;
                req.session = r.session;
                req.cursor = r.session && r.session->selected() ? r.session->selected()->alias() : QString();
                for (const auto& [name, v] : r.params)
                    req.set(name, v);
                for (auto it = r.objects.begin(); it != r.objects.end(); ++it)
                    req.expose(it.key(), it.value());
                report::report_job job(req, r.layouts);
                for (const report::page& p : job.collect(report::page_range::all()))
                    for (const report::page_item& it : p.items)
                        if (it.type == report::element_type::text)
                            texts << it.text.trimmed();
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        });
        std::unique_ptr<money::s_cash> f = open_desk();
        QVERIFY(f && f->editing());
        f->click_button(1);
        f->click_button(2);
        export_link::set({});
        framework::g().run.g_appdirectory.clear();
        QCOMPARE(runs, 1);
        QCOMPARE(failure, QString());
        QCOMPARE(d.told, QStringList());
        const QString all = texts.join(u'|');
        QVERIFY2(all.contains(s("Cola")), qPrintable(all));
        QVERIFY2(!all.contains(s(" nights")) && !all.contains(s(" guests")), qPrintable(all));
        // a receipt, not a hotel bill: no reservation or stay headings, no thanks for a stay
        QVERIFY2(!texts.contains(s("Reservation")) && !texts.contains(s("Stay")) && !all.contains(s("staying")), qPrintable(all));
        QVERIFY2(texts.contains(s("Thank you for your visit.")), qPrintable(all));
        // and it is called a receipt
        QVERIFY2(texts.contains(s("Receipt")) && !all.contains(s("nvoice")), qPrintable(all));
    }

    // Without a print mode the desk offers the receipt after a paid sale: declined, nothing
    // goes out; taken, it goes out as the print button's click sends it (here the export).
    void receipt_offered_without_a_print_mode()
    {
        fixtures::form_desk d;
        make_house(d.h);
        desk_globals();
        report::layout_finder::install_missing(data::schema_loader::data_dir() + s("/layouts"), d.h.root());
        framework::globals& g = framework::g();
        g.run.g_appdirectory = d.h.root();
        const QString printer = g.inst.g_printer, exported = g.inst.g_export;
        g.inst.g_printer = s("N");
        g.inst.g_export = s("Y");
        const auto restore = qScopeGuard([&] {
            g.inst.g_printer = printer;
            g.inst.g_export = exported;
            g.run.g_appdirectory.clear();
            export_link::set({});
        });
        d.ready();
        int runs = 0;
        export_link::set([&](report::export_request) { ++runs; });
        std::unique_ptr<money::s_cash> f = open_desk();
        QVERIFY(f && f->editing());
        d.answers = {2};
        f->click_button(1);
        f->click_button(2);
        QCOMPARE(d.told, QStringList{s("Print the receipt of this sale?")});
        QCOMPARE(runs, 0);
        QCOMPARE(stored(d.h.session(), s("SELECT COUNT(*) FROM s_jhead WHERE jstate = '2'")), s("1"));
        d.told.clear();
        d.answers = {1};
        f->click_button(1);
        f->click_button(2);
        QCOMPARE(d.told, QStringList{s("Print the receipt of this sale?")});
        QCOMPARE(runs, 1);
        QCOMPARE(stored(d.h.session(), s("SELECT COUNT(*) FROM s_jhead WHERE jstate = '2'")), s("2"));
    }

    // Two workstations on one desk: the second is offered a sale of its own, works on the
    // user's holder, and both receipts get their own numbers, none skipped.
    void two_desks_sell_at_once()
    {
        fixtures::form_desk d;
        make_house(d.h);
        desk_globals();
        d.ready();
        std::unique_ptr<money::s_cash> a = open_desk();
        std::unique_ptr<money::s_cash> b = open_desk();
        QVERIFY(a && b && a->editing() && b->editing());
        QCOMPARE(xbase::rtrim(a->holder_ident()), s("001"));
        QCOMPARE(xbase::rtrim(b->holder_ident()), s("001ANNA"));
        QCOMPARE(d.told.size(), 1);   // the further-instance question
        a->click_button(1);
        b->click_button(1);
        b->click_button(1);
        b->click_button(2);
        a->click_button(2);
        db::session& ss = d.h.session();
        QCOMPARE(stored(ss, s("SELECT jinvno, journalpno, amount FROM s_jhead WHERE jstate = '2' ORDER BY jinvno")),
                 s("1:101:10 2:102:5"));
        QCOMPARE(stored(ss, s("SELECT nnumber FROM c_number WHERE field = 'pos-001'")), s("2"));
        // a third window of the same user gets the first further instance
        std::unique_ptr<money::s_cash> c = open_desk();
        QVERIFY(c && c->editing());
        QCOMPARE(xbase::rtrim(c->holder_ident()), s("001ANNA      1"));
    }

    // Tables: a table button opens its bill or makes it; while a table is open the next bills
    // count on past its number; a saved table comes back when the desk is opened again.
    void table_bills_keep_their_numbers()
    {
        fixtures::form_desk d;
        make_house(d.h);
        desk_globals();
        d.ready();
        {
            std::unique_ptr<money::s_cash> f = open_desk();
            QVERIFY(f && f->editing());
            f->click_button(3);                 // table T5 as bill 2
            QCOMPARE(head_text(*f, "jmatch"), s("#T5"));
            QCOMPARE(head_text(*f, "jnumber"), s("2"));
            f->click_button(1);
            f->close_form();
        }
        db::session& ss = d.h.session();
        QCOMPARE(stored(ss, s("SELECT jnumber, jmatch, amount FROM s_jhead WHERE jstate = ' ' ORDER BY jnumber")), s("1:*1:0 2:#T5:5"));
        std::unique_ptr<money::s_cash> f = open_desk();
        QVERIFY(f && f->editing());
        QCOMPARE(head_text(*f, "jnumber"), s("1"));   // the lowest open bill
        f->click_button(1);
        f->click_button(2);                     // bill 1 issued
        QCOMPARE(head_text(*f, "jnumber"), s("3"));   // not the table's 2
        f->click_button(3);
        QCOMPARE(head_text(*f, "jnumber"), s("2"));
        QCOMPARE(head_text(*f, "amount"), s("5"));
        f->click_button(2);                     // the table paid: the next bill starts
        QCOMPARE(head_text(*f, "jnumber"), s("4"));
        f->click_button(3);                     // no T5 any more: a new one
        QCOMPARE(head_text(*f, "jnumber"), s("5"));
        QCOMPARE(head_text(*f, "amount"), s("0"));
        QCOMPARE(stored(ss, s("SELECT jinvno, amount FROM s_jhead WHERE jstate = '2' ORDER BY jinvno")), s("1:5 2:5"));
    }

    // The scanner on the form: an empty scan and an unknown code do nothing, the bill code
    // issues the bill, a scan while idle is dropped.
    void scans_on_the_form()
    {
        fixtures::form_desk d;
        make_house(d.h);
        d.h.insert(s("c_check"), {{s("pool"), QString()}, {s("form"), s("s_cash")}, {s("field"), s("barbill")}, {s("adefault"), s("999")}});
        d.h.code(s("cmdcash"), s("55"), control_of("COLA"), s("Cola"));
        desk_globals();
        d.ready();
        std::unique_ptr<money::s_cash> f = open_desk(false);
        QVERIFY(f && !f->editing());
        const auto scan = [&](const QString& code) {
            f->scan_key(254, 0);
            for (const QChar c : code)
                f->scan_key(c.unicode(), 0);
            f->scan_key(13, 0);
        };
        scan(s("4006381333931"));   // idle: dropped
        QVERIFY(f->start_sale());
        QCOMPARE(head_text(*f, "amount"), s("0"));
        scan(QString());
        scan(s("0000000000000"));
        QCOMPARE(head_text(*f, "amount"), s("0"));
        scan(s("4006381333931"));
        QCOMPARE(head_text(*f, "amount"), s("1.5"));
        // a cash button of the hosted billing page sells on the cash desk too
        auto* page_button = f->findChild<QPushButton*>(s("cmdcash55"));
        QVERIFY(page_button && page_button->isEnabled());
        page_button->click();
        QCOMPARE(head_text(*f, "amount"), s("4"));
        f->bill->choose_payment(s("CASH"));
        scan(s("999"));
        QCOMPARE(stored(d.h.session(), s("SELECT jinvno, amount FROM s_jhead WHERE jstate = '2'")), s("1:4"));
    }

    // A program ended in the middle of an issue: before the commit the open bill stays as
    // it was last saved (the cola, not the crisps added after), with no receipt and no
    // number used; after the commit the receipt is whole.
    void ended_issue_keeps_the_saved_bill_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("committed");
        for (const char* st : {"locked", "numbered", "written", "saved"})
            QTest::newRow(st) << s(st) << false;
        QTest::newRow("committed") << s("committed") << true;
    }
    void ended_issue_keeps_the_saved_bill()
    {
        QFETCH(QString, step);
        QFETCH(bool, committed);
        fixtures::house_fixture h;
        make_house(h);
        QProcess p;
        p.start(qEnvironmentVariable("HQ_TEST_HELPER", QCoreApplication::applicationFilePath()), {s("end"), h.root(), step});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 9);
        db::session& ss = h.session();
        if (committed) {
            QCOMPARE(stored(ss, s("SELECT jinvno, amount FROM s_jhead WHERE jstate = '2'")), s("1:6.5"));
            return;
        }
        QCOMPARE(stored(ss, s("SELECT jnumber, jstate, jinvno, amount FROM s_jhead")), s("1::0:5"));
        QCOMPARE(stored(ss, s("SELECT article, jquantity FROM s_journal WHERE jtype = ' '")), s("COLA:2"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM c_number WHERE field = 'pos-001' AND nnumber > 1")), s("0"));
        // the desk opened again shows the bill as saved
        desk_globals();
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        const forms::messages::responder before = forms::messages::set_responder([](const forms::question&) { return 1; });
        {
            std::unique_ptr<money::s_cash> f = open_desk();
            QVERIFY(f && f->editing());
            QCOMPARE(head_text(*f, "jnumber"), s("1"));
            QCOMPARE(head_text(*f, "amount"), s("5"));
            f->undo_sale();
        }
        forms::messages::set_responder(before);
        nelvform::set_installation({});
    }

    // A German house signs each sale on the desk's device after its numbers, before the
    // commit: the receipt data by VAT class and payment; a device that refuses leaves the
    // sale open with no number used, its signature kept for the export.
    void german_sale_signed_on_the_device()
    {
        fixtures::form_desk d;
        make_card_house(d.h);
        desk_globals();
        devices::signature_device_server device{s("0a1b2c3d"), s("4711")};
        QVERIFY(device.start());
        german_desk(d.h, device.port());
        cash_condition(d.h, "ALLTRIM(s_journal.account_j) == \"1000\"");
        d.ready();
        db::session& ss = d.h.session();
        std::unique_ptr<money::s_cash> f = open_desk();
        QVERIFY(f && f->editing());

        // refused by the device: nothing booked, the bill stays open
        device.fail({s("finish"), s("device full"), 0, false});
        f->click_button(1);
        f->click_button(2);
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead WHERE jstate = '2'")), s("0"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM c_number WHERE field = 'pos-001' AND nnumber > 0")), s("0"));
        QVERIFY(f->editing());
        QCOMPARE(head_text(*f, "jstate"), s(""));

        // signed: cash only, then cash and card
        QCOMPARE(d.told.size(), 1);
        QVERIFY2(d.told[0].endsWith(s("device full")), qPrintable(d.told[0]));
        d.told.clear();
        f->click_button(2);
        QCOMPARE(d.told, QStringList());
        QString signature = stored(ss, s("SELECT signature FROM s_jhead WHERE jstate = '2' AND jinvno = 1"));
        QVERIFY2(signature.startsWith(s("V0;KASSE1;Kassenbeleg-V1;Beleg^5.00_0.00_0.00_0.00_0.00^5.00:Bar;")), qPrintable(signature));
        const std::vector<devices::signature_device_server::signed_record> records = device.signed_records();
        QCOMPARE(records.back().process_data, s("Beleg^5.00_0.00_0.00_0.00_0.00^5.00:Bar"));

        f->click_button(1);
        f->bill->choose_payment(s("CASH"));
        f->session().at(s("s_jhead")).replace(s("jpamount1"), dec("2"));
        f->session().at(s("s_jhead")).replace(s("jptype2"), s("CARD"));
        f->session().at(s("s_jhead")).replace(s("jpamount2"), dec("3"));
        QVERIFY(f->bill->issue_bill(s("N")));
        signature = stored(ss, s("SELECT signature FROM s_jhead WHERE jstate = '2' AND jinvno = 2"));
        QVERIFY2(signature.startsWith(s("V0;KASSE1;Kassenbeleg-V1;Beleg^5.00_0.00_0.00_0.00_0.00^2.00:Bar_3.00:Unbar;")),
                 qPrintable(signature));
    }

    // The cash part (":Bar") of the receipt data is what the house's cash condition (code
    // "bar2" of list "germany") tells among the payment lines, the rest is not cash; without
    // a condition no payment is cash.
    void german_receipt_cash_part_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("payments");
        QTest::addRow("no condition") << QString() << s("^5.00:Unbar");
        QTest::addRow("by account") << s("ALLTRIM(s_journal.account_j) == \"1000\"") << s("^2.00:Bar_3.00:Unbar");
        QTest::addRow("by payment type") << s("ALLTRIM(article) == \"CARD\"") << s("^3.00:Bar_2.00:Unbar");
        QTest::addRow("every payment") << s(".T.") << s("^5.00:Bar");
        QTest::addRow("no payment") << s(".F.") << s("^5.00:Unbar");
    }
    void german_receipt_cash_part()
    {
        QFETCH(QString, condition);
        QFETCH(QString, payments);
        fixtures::form_desk d;
        make_card_house(d.h);
        desk_globals();
        devices::signature_device_server device{s("0a1b2c3d"), s("4711")};
        QVERIFY(device.start());
        german_desk(d.h, device.port());
        cash_condition(d.h, condition.toUtf8().constData());
        d.ready();
        std::unique_ptr<money::s_cash> f = open_desk();
        QVERIFY(f && f->editing());
        f->click_button(1);
        f->bill->choose_payment(s("CASH"));
        f->session().at(s("s_jhead")).replace(s("jpamount1"), dec("2"));
        f->session().at(s("s_jhead")).replace(s("jptype2"), s("CARD"));
        f->session().at(s("s_jhead")).replace(s("jpamount2"), dec("3"));
        QVERIFY(f->bill->issue_bill(s("N")));
        QCOMPARE(device.signed_records().back().process_data, s("Beleg^5.00_0.00_0.00_0.00_0.00") + payments);
    }

    // Italian and Polish houses report at the shift's end: their sales are issued unsigned.
    void sale_of_a_house_reporting_at_the_shift_end()
    {
        for (const char* mode : {"4", "5"}) {
            fixtures::form_desk d;
            make_house(d.h);
            desk_globals();
            d.h.raw_sql(s("hqvar"), s("UPDATE s_firm SET sigcreate = '%1'").arg(s(mode)));
            d.ready();
            std::unique_ptr<money::s_cash> f = open_desk();
            QVERIFY(f && f->editing());
            f->click_button(1);
            f->click_button(2);
            QCOMPARE(d.told, QStringList());
            QCOMPARE(stored(d.h.session(), s("SELECT jinvno, amount, signature FROM s_jhead WHERE jstate = '2'")), s("1:5:"));
        }
    }

    // A card payment: the terminal on loopback charges the bill's card amount in cents, its
    // approval is logged before the booking and takes the receipt's numbers with it; an
    // approval whose booking was refused stays pending on the bill, so the next issue does
    // not charge it again.
    void card_payment_through_the_terminal()
    {
        fixtures::form_desk d;
        make_card_house(d.h);
        desk_globals();
        devices::card_terminal_server terminal;
        QVERIFY(terminal.start());
        devices::card_terminal_tcp::install(s("card"), s("127.0.0.1"), terminal.port(), 3000);
        struct driver_off {
            ~driver_off() { devices::install_card_driver(s("card"), {}); }
        } off;
        // the desk closed without automatic opening: the terminal approves, the booking is refused
        d.h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2030061501 C")}, {s("nnumber"), dec("0")}});
        framework::g().inst.g_aopenpos = s("N");
        // the approval names the account the payment books on and its text
        devices::card_terminal_server::reply approval;
        approval.answer = devices::card_terminal_sim::approved();
        approval.answer.out_account_c = s("1360");
        approval.answer.out_artd1 = s("Card transit");
        terminal.script(approval);
        d.ready();
        db::session& ss = d.h.session();
        std::unique_ptr<money::s_cash> f = open_desk();
        QVERIFY(f && f->editing());
        f->click_button(1);
        f->click_button(5);
        QCOMPARE(terminal.calls().size(), size_t(1));
        QCOMPARE(terminal.calls()[0].kind, s("vxauth"));
        QCOMPARE(terminal.calls()[0].amount, s("00000500"));
        QCOMPARE(terminal.calls()[0].port, s("00001"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead WHERE jstate = '2'")), s("0"));
        QCOMPARE(stored(ss, s("SELECT ident, jnumber, amount, ccvcx, journalpno, jinvno FROM s_cc")),
                 s("001:1:5::999999999999:0"));
        QVERIFY(f->editing());

        QCOMPARE(d.told.size(), 1);
        // the desk closed and opened again, as after a restart: the approval's account and
        // text come from its pending row, not from the closed window
        f->close();
        f = open_desk();
        QVERIFY(f && f->editing());
        QCOMPARE(head_text(*f, "amount"), s("5"));
        // re-opened on the way: the issue charges nothing more and settles the approval
        framework::g().inst.g_aopenpos = s("Y");
        f->click_button(5);
        QCOMPARE(terminal.calls().size(), size_t(1));
        const QString ident = engines::money::journal::desk_ident(s("001"), s("07"), 101).trimmed();
        QCOMPARE(stored(ss, s("SELECT ident, jinvno, journalpno, jptype1, jpamount1 FROM s_jhead WHERE jstate = '2'")),
                 ident + s(":1:101:CARD:5"));
        QCOMPARE(stored(ss, s("SELECT amount, journal, journalpno, jinvno, jposno FROM s_cc")), s("5:07:101:1:001"));
        QCOMPARE(stored(ss, s("SELECT article, account_j, artd1, amount FROM s_journal WHERE jtype = 'P'")), s("CARD:1360:Card transit:5"));

        // a declined card: refused in the error window, nothing booked or logged
        devices::card_terminal_server::reply declined;
        declined.answer = devices::card_terminal_sim::status_of(0, s("Card declined"), 1);
        terminal.script(declined);
        f->click_button(1);
        f->click_button(5);
        QCOMPARE(terminal.calls().size(), size_t(2));
        QCOMPARE(error_window(), s("Card declined"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_cc")), s("1"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead WHERE jstate = '2'")), s("1"));
        m_errormsg::release_window();
    }

    // The button editor: below level "30" the rows are only shown (no edit, no right click
    // from the desk); from "30" the right click opens the button's own row.
    void button_editor_needs_level_30()
    {
        fixtures::form_desk d;
        make_house(d.h);
        desk_globals();
        d.ready();
        for (const char* level : {"20", "30"}) {
            framework::g().user.g_seclevel = s(level);
            const bool may = QByteArray(level) == "30";
            std::unique_ptr<nelvform> editor(forms::form_registry::make(s("c_code_b7"), {}));
            QVERIFY(editor);
            auto* bar = editor->findChild<nelvbtns*>(s("Nelvbtns1"));
            QVERIFY(bar);
            bar->cmdedit_click();
            QCOMPARE(bar->editmode(), may);
            if (bar->editmode())
                bar->cmdedit_click(true);
            std::unique_ptr<money::s_cash> f = open_desk(false);
            std::unique_ptr<nelvform> opened(f->edit_button(3));
            QCOMPARE(bool(opened), may);
            if (opened)
                QCOMPARE(xbase::rtrim(opened->findChild<nelvbtns*>(s("Nelvbtns1"))->nworkarea()->text(s("code"))), s("03"));
        }
    }

private:
    QTemporaryDir spool;
    os::raw_printer::config printer_before;
};

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "end") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return ended_desk(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    test_cash_sale t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_cash_sale.moc"
