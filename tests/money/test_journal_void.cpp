// The void of a booked journal head: its refusals (each leaving everything as it was), the
// storno of each code the void takes (a cash sale, a reservation bill whose reservation is
// gone, accounting heads with settlements, blocks, payment orders, open credit and advance
// payments, a further receipt counter, own numbering), the card reversal on the loopback
// terminal (also kept when the storno then fails, and finished by the next void), the
// counter-signature on the loopback signature device, a failure at each step of the booking
// leaving nothing, two workstations on one desk and two processes voiding on it at once, the
// storno numbers and the heads with a negative number in the tags over STR(jnumber,4,0).
#include <QtTest>

#include <QSysInfo>

#include <memory>

#include "engines/money/desk_booking.h"
#include "engines/money/journal_codes.h"
#include "engines/money/journal_void.h"
#include "fixtures/answered_terminal.h"
#include "fixtures/house_fixture.h"
#include "fixtures/stored_rows.h"
#include "fixtures/workstations.h"
#include "framework/card_log.h"
#include "framework/device_secrets.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal_tcp.h"
#include "platform/devices/signature_device.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::money::desk_booking;
using engines::money::journal_void;
using engines::money::void_outcome;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using fixtures::stored;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));

void reset()
{
    framework::g() = {};
    framework::g().inst.g_currency = s("EUR ");
    framework::g().inst.g_aopenpos = s("N");
    framework::g().user.g_user = s("VOIDER");
}

// A house with its journal row and desk 001 open in shift 01 of the day, and the void's
// workstation over it.
struct void_desk {
    house_fixture fx;
    db::session& ss;
    nelv& n;
    desk_booking booking;
    journal_void engine;

    explicit void_desk(const fixtures::row& house = {})
        : ss(fx.session()), n((fx.house(house), fx.config(s("s_journal")))), booking(ss, n, framework::g()), engine(ss, n, booking)
    {
        fx.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")},
                                  {s("nnumber2"), dec("100")}});
        fx.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2030061001")}, {s("nnumber"), dec("20")},
                                  {s("nnumber2"), dec("5")}, {s("nnumber4"), dec("700")}});
        for (const char* t : {"s_jhead", "s_journal", "s_reser", "s_dta"})
            ss.open(s(t));
        ss.open(s("s_firm")).set_order(s("lkey"));
        ss.at(s("s_firm")).seek(s("001001"));
        ss.at(s("s_jhead")).set_order(s("lkey"));
    }

    // A booked head of desk 001 with its numbers; `fields` add to them or replace them.
    void head(const QString& ident, int jnumber, long long receipt, long long posting, const fixtures::row& fields = {})
    {
        fixtures::row r{{s("transact"), s("10")},       {s("jstate"), s("2")},          {s("journal"), s("07")},
                        {s("journalno"), dec("3")},     {s("journalpno"), xbase::decimal(posting)},
                        {s("jposno"), s("001")},        {s("jinvno"), xbase::decimal(receipt)},
                        {s("jdayno"), s("2030060901")}, {s("jinv_date"), ymd(2030, 6, 9)},
                        {s("currency"), s("EUR ")},     {s("ecurrency"), s("EUR ")},
                        {s("jmatch"), QStringLiteral("*%1").arg(jnumber)}, {s("user"), s("SELLER")}};
        for (const auto& [f, v] : fields) {
            bool replaced = false;
            for (auto& [g, w] : r)
                if (g == f) {
                    w = v;
                    replaced = true;
                }
            if (!replaced)
                r.emplace_back(f, v);
        }
        fx.journal_head(ident, jnumber, r);
    }
    void line(const QString& ident, int jnumber, const fixtures::row& fields)
    {
        fixtures::row r{{s("ident"), xbase::padr(ident, 17)}, {s("jnumber"), xbase::decimal(jnumber)},
                        {s("jstate"), s("2")},                {s("journal"), s("07")},
                        {s("journalno"), dec("3")},           {s("jposno"), s("001")},
                        {s("currency"), s("EUR ")},           {s("ecurrency"), s("EUR ")},
                        {s("jbuilder"), s("1")}};
        r.insert(r.end(), fields.begin(), fields.end());
        fx.insert(s("s_journal"), r);
    }
    long long recno(const QString& ident, int jnumber)
    {
        db::cursor& h = ss.at(s("s_jhead"));
        db::order_guard keep(&h);
        h.set_order(s("ident"));
        if (!h.seek(s("001001") + xbase::padr(ident, 17) + QString::number(jnumber).rightJustified(4), db::seek_mode::exact))
            return 0;
        return h.recno();
    }
    void_outcome run(const QString& ident, int jnumber, const QString& desk = s("001"))
    {
        const long long r = recno(ident, jnumber);
        if (!r)
            qFatal("no head %s %d", qPrintable(ident), jnumber);
        return engine.run(desk, r);
    }
    // Everything a void may write, as stored.
    QString everything()
    {
        QStringList all;
        for (const char* q : {"SELECT * FROM s_jhead ORDER BY pkey", "SELECT * FROM s_journal ORDER BY pkey",
                              "SELECT field, anumber, nnumber, nnumber2, nnumber3, nnumber4 FROM c_number ORDER BY field",
                              "SELECT * FROM s_reser ORDER BY ident", "SELECT * FROM s_dta ORDER BY pkey",
                              "SELECT jinvno, amount, journalpno FROM s_cc ORDER BY amount DESC"})
            all << stored(ss, s(q));
        return all.join(u'\n');
    }
    // A rule of the browser's form refusing every value, with its message.
    void refusing_rule(const QString& field, const QString& message)
    {
        fx.insert(s("c_check"), {{s("form"), s("s_journal")}, {s("field"), field}, {s("range"), s("Y")}, {s("afrom"), s("Y")},
                                 {s("ato"), s("Y")}});
        fx.insert(s("c_check_d"), {{s("form"), s("s_journal")}, {s("field"), field}, {s("language"), s("E ")},
                                   {s("errorm"), message}});
    }
};

QString why(const void_outcome& o) { return o.why() + u' ' + o.told.detail() + u' ' + o.errors.join(u'|'); }

// A cash sale of 26.00 (19.00 at the standard rate, 7.00 reduced) paid in cash, booked as
// receipt 12 with posting 50.
const QString sale = s("00107          50");
void cash_sale(void_desk& d, const fixtures::row& extra = {})
{
    fixtures::row head{{s("amount"), dec("26")}, {s("eamount"), dec("26")}, {s("jptype1"), s("CASH")},
                       {s("jpamount1"), dec("26")}, {s("jgross1"), dec("19")}, {s("jgross2"), dec("7")}};
    head.insert(head.end(), extra.begin(), extra.end());
    d.head(sale, 1, 12, 50, head);
    d.line(sale, 1, {{s("jtype"), s(" ")}, {s("article"), s("BEER")}, {s("jquantity"), dec("2")}, {s("pricea"), dec("9.5")},
                     {s("amount"), dec("19")}, {s("eamount"), dec("19")}, {s("etaxa"), dec("3.03")}, {s("arrivals"), dec("0")},
                     {s("jben_date"), ymd(2030, 6, 1)}, {s("jinvno"), dec("12")}, {s("journalpno"), dec("50")},
                     {s("account_j"), s("8400")}});
    d.line(sale, 1, {{s("jtype"), s(" ")}, {s("article"), s("CAKE")}, {s("jquantity"), dec("1")}, {s("pricea"), dec("7")},
                     {s("amount"), dec("7")}, {s("eamount"), dec("7")}, {s("etaxa"), dec("0.46")},
                     {s("jben_date"), ymd(2030, 6, 9)}, {s("jinvno"), dec("12")}, {s("journalpno"), dec("50")},
                     {s("account_j"), s("8300")}});
    d.line(sale, 1, {{s("jtype"), s("P")}, {s("article"), s("CASH")}, {s("jquantity"), dec("1")}, {s("amount"), dec("26")},
                     {s("eamount"), dec("26")}, {s("jben_date"), ymd(2030, 6, 9)}, {s("jinvno"), dec("12")},
                     {s("journalpno"), dec("50")}, {s("account_j"), s("1000")}});
}

// A workstation voiding the heads of postings first, first + 2, ... (count of them) on desk
// 001 once let go: "receipt <n> <posting>" for each.
int voiding_workstation(const QString& root, int first, int count, const QString& go)
{
    reset();
    os::clock::set(now);
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    nelv n(ss, nelv::owner_info{s("s_journal"), true, s("001"), s("001")});
    for (const char* t : {"s_jhead", "s_journal", "s_reser", "s_dta"})
        ss.open(s(t));
    ss.open(s("s_firm")).set_order(s("lkey"));
    desk_booking booking(ss, n, framework::g());
    journal_void engine(ss, n, booking);
    db::cursor& h = ss.at(s("s_jhead"));
    h.set_order(s("ident"));
    std::vector<long long> heads;
    for (int k = 0; k < count; ++k) {
        const int posting = first + 2 * k;
        if (!h.seek(s("001001") + s("00107") + QString::number(posting).rightJustified(12) + s("   1"), db::seek_mode::exact))
            return 2;
        heads.push_back(h.recno());
    }
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    for (long long recno : heads) {
        const void_outcome o = engine.run(s("001"), recno);
        if (!o) {
            out << "failed " << o.why() << ' ' << o.told.detail() << Qt::endl;
            return 1;
        }
        out << "receipt " << o.numbers.receipt << ' ' << o.numbers.posting << Qt::endl;
    }
    return 0;
}

}  // namespace

class test_journal_void : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        reset();
        os::clock::set(now);
    }
    void cleanup()
    {
        desk_booking::set_step_hook({});
        devices::install_card_driver(s("card"), {});
        os::clock::reset();
    }

    // --- rules -----------------------------------------------------------------------

    void storno_numbers_data()
    {
        QTest::addColumn<int>("jnumber");
        QTest::addColumn<QList<int>>("in_use");
        QTest::addColumn<int>("storno");
        QTest::newRow("first head") << 1 << QList<int>{} << -1;
        QTest::newRow("negated") << 37 << QList<int>{} << -37;
        QTest::newRow("raised by 1000") << 1500 << QList<int>{} << -500;
        QTest::newRow("0 takes the first free") << 0 << QList<int>{} << -1;
        QTest::newRow("1000 gives 0: first free") << 1000 << QList<int>{-1, -2} << -3;
        QTest::newRow("in use: first free") << 5 << QList<int>{-5, -1} << -2;
        QTest::newRow("out of range: first free") << 2500 << QList<int>{-1} << -2;
        QTest::newRow("none free") << 3 << [] {
            QList<int> all;
            for (int k = -1; k >= -999; --k)
                all << k;
            return all;
        }() << 0;
    }
    void storno_numbers()
    {
        QFETCH(int, jnumber);
        QFETCH(QList<int>, in_use);
        QFETCH(int, storno);
        const std::optional<int> n = journal_void::free_storno_number(jnumber, [&](int k) { return in_use.contains(k); });
        QCOMPARE(n.value_or(0), storno);
    }

    void counter_process_data_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("storno");
        const QString pre = s("V0;KASSE1;Kassenbeleg-V1;"), post = s(";17;30;2030-06-09;2030-06-09;ecdsa;unixTime;SIG;KEY");
        QTest::newRow("sale") << pre + s("Beleg^19.00_7.00_0.00_0.00_0.00^26.00:Bar") + post
                              << s("Beleg^-19.00_-7.00_0.00_0.00_0.00^-26.00:Bar");
        QTest::newRow("negative amounts lose their sign") << pre + s("Beleg^-5.00_0.00_0.00_0.00_1.50^-5.00:Bar_1.50:Unbar") + post
                                                          << s("Beleg^5.00_0.00_0.00_0.00_-1.50^5.00:Bar_-1.50:Unbar");
        QTest::newRow("middle rates are dropped") << pre + s("Beleg^1.00_2.00_3.00_4.00_5.00^15.00:Bar") + post
                                                  << s("Beleg^-1.00_-2.00_0.00_0.00_-5.00^-15.00:Bar");
        QTest::newRow("without payments") << pre + s("Beleg^10.00_0.00_0.00_0.00_0.00") + post
                                          << s("Beleg^-10.00_0.00_0.00_0.00_0.00");
        QTest::newRow("no record") << s("Altbeleg oder TSE-Ausfall") << QString();
        QTest::newRow("six separators") << s("a;b;c;d;e;f;g") << QString();
    }
    void counter_process_data()
    {
        QFETCH(QString, signature);
        QFETCH(QString, storno);
        QCOMPARE(journal_void::storno_process_data(signature).value_or(QString()), storno);
    }

    // Heads with a negative number are sought exactly and ordered by their number in the
    // tags over STR(jnumber,4,0), on heads and lines alike.
    void negative_numbers_in_keys()
    {
        void_desk d;
        const QString id = s("NEGATIVE");
        for (int k : {5, -999, 1, 0, -1, 9999, -12})
            d.head(id, k, 1, 1);
        d.line(id, -12, {{s("article"), s("A")}});
        d.line(id, 5, {{s("article"), s("B")}});
        db::cursor& h = d.ss.at(s("s_jhead"));
        h.set_order(s("ident"));
        for (int k : {-999, -12, -1, 0, 1, 5, 9999}) {
            const QString key = s("001001") + xbase::padr(id, 17) + QString::number(k).rightJustified(4);
            QVERIFY2(h.seek(key, db::seek_mode::exact), qPrintable(key));
            QCOMPARE(int(h.number(s("jnumber")).to_int()), k);
            QCOMPARE(h.key_value().text(), key);
        }
        QVERIFY(!h.seek(s("001001") + xbase::padr(id, 17) + s("  -2"), db::seek_mode::exact));
        QList<int> order;
        for (h.seek(s("001001") + xbase::padr(id, 17)); !h.eof() && h.text(s("ident")).trimmed() == id; h.skip())
            order << int(h.number(s("jnumber")).to_int());
        QCOMPARE(order, (QList<int>{-999, -12, -1, 0, 1, 5, 9999}));
        db::cursor& j = d.ss.at(s("s_journal"));
        j.set_order(s("ident"));
        QVERIFY(j.seek(s("001001") + xbase::padr(id, 17) + s(" -12")));
        QCOMPARE(j.text(s("article")).trimmed(), s("A"));
    }

    // --- refusals ----------------------------------------------------------------------

    // Each refusal ends the void with its text and leaves every table as it was.
    void refusals_data()
    {
        QTest::addColumn<QString>("case_name");
        QTest::addColumn<QString>("why");
        QTest::newRow("sale in an Italian house") << s("fiscal1") << s("msgbox41");
        QTest::newRow("storno head") << s("storno") << s("msgbox41");
        QTest::newRow("voided head") << s("voided") << s("msgbox41");
        QTest::newRow("open bill") << s("open") << s("msgbox41");
        QTest::newRow("money count") << s("count") << s("msgbox39");
        QTest::newRow("foreign currency") << s("currency") << s("msgbox38");
        QTest::newRow("closed block") << s("block") << s("msgbox42");
        QTest::newRow("settled item") << s("settled") << s("msgbox42");
        QTest::newRow("bill of a reservation") << s("reservation") << s("msgbox40");
        QTest::newRow("desk closed") << s("closed") << s("msgbox29");
        QTest::newRow("head locked elsewhere") << s("locked") << s("msgbox15");
        QTest::newRow("German desk without device") << s("german") << s("TSE für diese Kasse nicht konfiguriert!");
        QTest::newRow("installation's rule") << s("rule") << s("No voids today");
        QTest::newRow("shift older than a day") << s("shift") << s("Shift is over");
        QTest::newRow("benefit date before the cut-off") << s("cutoff") << s("Dated before the cut-off");
        QTest::newRow("card desk without terminal, rule") << s("card") << s("No terminal");
        QTest::newRow("question answered no") << s("no") << s("cancelled");
    }
    void refusals()
    {
        QFETCH(QString, case_name);
        QFETCH(QString, why);
        const auto is = [&](const char* c) { return case_name == QLatin1String(c); };
        fixtures::row house;
        if (is("fiscal1"))
            house = {{s("sigcreate"), s("1")}};
        if (is("german"))
            house = {{s("sigcreate"), s("6")}};
        void_desk d(house);
        fixtures::row extra;
        QString transact = s("10");
        if (is("storno"))
            extra = {{s("jstate"), s("3")}};
        if (is("voided"))
            extra = {{s("jstate"), s("9")}};
        if (is("open"))
            extra = {{s("jstate"), s(" ")}};
        if (is("count"))
            transact = s("20");
        if (is("currency"))
            extra = {{s("ecurrency"), s("USD ")}};
        if (is("block"))
            transact = s("35"), extra = {{s("jblockno"), dec("12")}, {s("openstatus"), s(" ")}};
        if (is("settled"))
            transact = s("35"), extra = {{s("eopenstatus"), s("N")}};
        if (is("reservation") || is("cutoff") || is("shift"))
            transact = is("reservation") ? s("05") : s("35");
        extra.emplace_back(s("transact"), transact);
        cash_sale(d, extra);
        if (is("reservation"))
            d.fx.reservation(sale, s("4711"), s("G1"));
        if (is("closed"))
            d.ss.execute(s("UPDATE c_number SET anumber = '2030061001 C' WHERE field = 'pos-001'"));
        if (is("rule"))
            d.refusing_rule(s("valvoidt"), s("No voids today"));
        if (is("shift")) {
            d.refusing_rule(s("jdayno"), s("Shift is over"));
            d.ss.execute(s("UPDATE c_check SET ndefault = 60 WHERE field = 'jdayno'"));
            d.ss.execute(s("UPDATE c_number SET anumber = '2030060801' WHERE field = 'pos-001'"));
        }
        if (is("cutoff")) {
            d.refusing_rule(s("jben_date2"), s("Dated before the cut-off"));
            d.fx.insert(s("c_number"), {{s("field"), s("gledger")}, {s("anumber"), s("20300605")}});
        }
        if (is("card")) {
            d.refusing_rule(s("jptypecc"), s("No terminal"));
            framework::card_log_entry e;
            e.org = s("001"), e.firm = s("001"), e.journal = s("07"), e.journalno = dec("3"), e.journalpno = dec("50");
            e.jinvno = dec("12"), e.jposno = s("001"), e.ident = sale, e.jnumber = 1, e.ccvcx = s(" ");
            e.amount = dec("26"), e.currency = s("EUR ");
            QString problem;
            QVERIFY2(framework::card_log::append(d.ss, e, answered_terminal(devices::card_terminal_sim::approved()), problem),
                     qPrintable(problem));
        }
        std::unique_ptr<db::session> other;
        if (is("locked")) {
            other = std::make_unique<db::session>(d.fx.installation());
            db::cursor& h = other->open(s("s_jhead"));
            h.go_record(d.recno(sale, 1));
            QVERIFY(h.lock());
            d.ss.set_lock_timeout(200);
        }
        if (is("no"))
            d.engine.ask = [](const QString& row) { return row != u"msgbox131"; };
        const QString before = d.everything();
        const void_outcome o = d.run(sale, 1);
        QVERIFY(!o);
        if (is("no"))
            QVERIFY(o.cancelled);
        else if (why.startsWith(u"msgbox"))
            QCOMPARE(o.why(), why);
        else
            QCOMPARE(o.errors.join(u'|'), why);
        QCOMPARE(d.everything(), before);
        // the head is current again and no lock of the void is left
        QCOMPARE(d.ss.at(s("s_jhead")).recno(), d.recno(sale, 1));
        if (!other) {
            db::session third(d.fx.installation());
            db::cursor& h = third.open(s("s_jhead"));
            h.go_record(d.recno(sale, 1));
            QVERIFY(h.lock());
        }
    }

    // The fiscal mode is that of the head's own house, not of the house the browser stands
    // on: another house's sale in the Italian mode is refused, in a house without mode voided.
    void the_heads_own_house()
    {
        void_desk d;
        d.fx.house_of(s("001"), s("002"), {{s("sigcreate"), s("1")}});
        d.fx.house_of(s("001"), s("003"));
        for (const char* firm : {"002", "003"})
            d.fx.insert(s("s_jhead"), {{s("org"), s("001")}, {s("firm"), s(firm)}, {s("ident"), sale}, {s("jnumber"), dec("1")},
                                       {s("transact"), s("10")}, {s("jstate"), s("2")}, {s("journal"), s("07")},
                                       {s("jposno"), s("001")}, {s("journalpno"), dec("50")}, {s("jinvno"), dec("12")},
                                       {s("currency"), s("EUR ")}, {s("ecurrency"), s("EUR ")}, {s("amount"), dec("5")}});
        const auto head_of = [&](const char* firm) {
            db::cursor& h = d.ss.at(s("s_jhead"));
            h.set_order(s("ident"));
            return h.seek(s("001") + s(firm) + sale + s("   1"), db::seek_mode::exact) ? h.recno() : 0;
        };
        QCOMPARE(d.engine.run(s("001"), head_of("002")).why(), s("msgbox41"));
        const void_outcome o = d.engine.run(s("001"), head_of("003"));
        QVERIFY2(o, qPrintable(why(o)));
        QCOMPARE(stored(d.ss, s("SELECT firm, jnumber, jstate FROM s_jhead ORDER BY firm, jnumber")), s("002:1:2 003:-1:3 003:1:9"));
    }

    // --- voids -------------------------------------------------------------------------

    // A cash sale: the head and its lines "9", the storno head "3" under the next receipt
    // and posting of the browser's desk with every amount negated, the void link both ways,
    // the label, the writer kept on the voided head; lines dated before the guest-ledger
    // cut-off move after it and keep their date as real date.
    void cash_sale_voided()
    {
        void_desk d;
        cash_sale(d);
        d.fx.insert(s("c_number"), {{s("field"), s("gledger")}, {s("anumber"), s("20300605")}});
        const void_outcome o = d.run(sale, 1);
        QVERIFY2(o, qPrintable(why(o)));
        QCOMPARE(o.storno_jnumber, -1);
        QCOMPARE(o.numbers.receipt, 21LL);
        QCOMPARE(o.numbers.posting, 101LL);
        QCOMPARE(stored(d.ss, s("SELECT jnumber, jstate, transact, jposno, jinvno, journalpno, jdayno, amount, eamount, jpamount1, "
                                "jgross1, jgross2, jmatch, jvposno, jvinvno, user FROM s_jhead ORDER BY jnumber")),
                 s("-1:3:10:001:21:101:2030061001:-26:-26:-26:-19:-7:*-1/*1:001:12:VOIDER "
                   "1:9:10:001:12:50:2030060901:26:26:26:19:7:*1:001:21:SELLER"));
        QCOMPARE(stored(d.ss, s("SELECT jnumber, jstate, article, jquantity, amount, eamount, etaxa, jinvno, journalpno, jben_date, "
                                "jreal_date, eopen FROM s_journal ORDER BY jnumber, pkey")),
                 s("-1:3:BEER:-2:-19:-19:-3.03:21:101:20300606:20300601:0 "
                   "-1:3:CAKE:-1:-7:-7:-0.46:21:101:20300609::0 "
                   "-1:3:CASH:-1:-26:-26:0:21:101:20300610::0 "
                   "1:9:BEER:2:19:19:3.03:12:50:20300601::0 "
                   "1:9:CAKE:1:7:7:0.46:12:50:20300609::0 "
                   "1:9:CASH:1:26:26:0:12:50:20300609::0"));
        QCOMPARE(stored(d.ss, s("SELECT nnumber, nnumber2 FROM c_number WHERE field IN ('pos-001', 'journalno') ORDER BY field")),
                 s("3:101 21:5"));
        QCOMPARE(d.engine.voided_lines().size(), size_t(3));
        // the storno is current, and a second void of the same head is refused
        QCOMPARE(d.ss.at(s("s_jhead")).number(s("jnumber")).to_int(), -1LL);
        QCOMPARE(d.run(sale, 1).why(), s("msgbox41"));
        QCOMPARE(d.run(sale, -1).why(), s("msgbox41"));
    }

    // A reservation bill is voided once its reservation is gone, a house with the German
    // mode or none only; the storno number is then the negated one, its label cut to the
    // field.
    void reservation_bill_after_its_reservation()
    {
        void_desk d;
        const QString id = s("RES1");
        d.head(id, 3, 40, 60, {{s("transact"), s("05")}, {s("amount"), dec("80")}, {s("eamount"), dec("80")}, {s("jmatch"), s("#TABLE0001")}});
        d.line(id, 3, {{s("article"), s("BED")}, {s("amount"), dec("80")}, {s("eamount"), dec("80")}, {s("jben_date"), ymd(2030, 6, 8)}});
        d.fx.reservation(id, s("4711"), s("G1"));
        QCOMPARE(d.run(id, 3).why(), s("msgbox40"));
        d.ss.execute(s("DELETE FROM s_reser"));
        const void_outcome o = d.run(id, 3);
        QVERIFY2(o, qPrintable(why(o)));
        QCOMPARE(o.storno_jnumber, -3);
        // the label as long as its field holds it
        QCOMPARE(stored(d.ss, s("SELECT jnumber, jstate, amount, jmatch FROM s_jhead ORDER BY jnumber")),
                 s("-3:3:-80:*-3/#TABLE 3:9:80:#TABLE0001"));
    }

    // An accounting transaction against a reservation: the storno takes the reservation's
    // next bill number; a payment on the open-credit account lowers the open credit, one on
    // the advance-payment account of a head of payments only the advance payment, whose
    // currency goes with the last of it.
    void accounting_against_a_reservation_data()
    {
        QTest::addColumn<int>("advance");
        QTest::addColumn<QString>("reservation");
        QTest::newRow("advance raised") << 10 << s("5:30:40:EUR");
        QTest::newRow("advance paid back whole") << -30 << s("5:30:0:");
    }
    void accounting_against_a_reservation()
    {
        QFETCH(int, advance);
        QFETCH(QString, reservation);
        void_desk d({{s("account_c"), s("1600")}, {s("account_p"), s("1700")}});
        const QString id = s("RES2");
        d.fx.reservation(id, s("4712"), s("G2"),
                         {{s("jnumber"), dec("4")}, {s("creditopen"), dec("50")}, {s("pinad"), dec("30")}, {s("pinadc"), s("EUR ")}});
        d.head(id, 2, 30, 70, {{s("transact"), s("35")}, {s("jpamount1"), dec("-30")}, {s("jpamount2"), dec("30")}});
        d.line(id, 2, {{s("jtype"), s("P")}, {s("account_j"), s("1600")}, {s("amount"), dec("20")}, {s("eamount"), dec("20")},
                       {s("jben_date"), ymd(2030, 6, 9)}});
        d.line(id, 2, {{s("jtype"), s("P")}, {s("account_j"), s("1700")}, {s("amount"), xbase::decimal(advance)},
                       {s("eamount"), xbase::decimal(advance)}, {s("jben_date"), ymd(2030, 6, 9)}});
        const void_outcome o = d.run(id, 2);
        QVERIFY2(o, qPrintable(why(o)));
        QCOMPARE(o.storno_jnumber, 5);
        QCOMPARE(stored(d.ss, s("SELECT jnumber, creditopen, pinad, pinadc FROM s_reser")), reservation);
        QCOMPARE(stored(d.ss, s("SELECT jnumber, jstate, jpamount1, jpamount2, jmatch FROM s_jhead ORDER BY jnumber")),
                 s("2:9:-30:30:*2 5:3:30:-30:*5/*2"));
    }

    // An accounting transaction that settled 25.00 of an open item gives it back: the item's
    // open amount is raised, the settled head's text gets the storno's line and its mark
    // goes; the item's head can then be voided itself. A follow-up of a closed block opens
    // the block's first head again, and the unpaid payment orders of the head go.
    void accounting_settlement_block_and_orders()
    {
        void_desk d;
        const QString item = s("00107          80"), follow = s("00107          81"), opener = s("00107          79");
        d.head(item, 1, 30, 80, {{s("transact"), s("35")}, {s("eopenstatus"), s("N")}, {s("jtext"), s("opened")}});
        d.line(item, 1, {{s("jtype"), s("P")}, {s("account_j"), s("14000")}, {s("journalpno"), dec("80")},
                         {s("amount"), dec("100")}, {s("eamount"), dec("100")}, {s("eopen"), dec("75")},
                         {s("jben_date"), ymd(2030, 6, 9)}});
        d.head(opener, 1, 1000, 79, {{s("transact"), s("35")}, {s("jblockno"), dec("1000")}, {s("openstatus"), s(" ")}});
        const QString settle = engines::money::journal::settlement_line({s("07"), 3, s("14000"), 80, dec("25")});
        d.head(follow, 1, 1001, 81, {{s("transact"), s("35")}, {s("jblockno"), dec("1000")}, {s("jpamount1"), dec("-25")},
                                     {s("jpamount2"), dec("25")}, {s("jtext"), settle + s("\r\n\r\n*$ignored")}});
        d.line(follow, 1, {{s("jtype"), s("P")}, {s("account_j"), s("14000")}, {s("amount"), dec("-25")}, {s("eamount"), dec("-25")},
                           {s("jben_date"), ymd(2030, 6, 9)}});
        d.fx.insert(s("s_dta"), {{s("journal"), s("07")}, {s("jposno"), s("001")}, {s("jinvno"), dec("1001")}, {s("jrefno"), s("")},
                                 {s("amount"), dec("25")}});
        d.fx.insert(s("s_dta"), {{s("journal"), s("07")}, {s("jposno"), s("001")}, {s("jinvno"), dec("1001")},
                                 {s("jrefno"), s("PAID0001")}, {s("amount"), dec("25")}});
        d.fx.insert(s("s_dta"), {{s("journal"), s("07")}, {s("jposno"), s("001")}, {s("jinvno"), dec("1002")}, {s("jrefno"), s("")},
                                 {s("amount"), dec("5")}});
        QCOMPARE(d.run(item, 1).why(), s("msgbox42"));
        // the settled head held by another workstation: the void fails and leaves nothing
        {
            db::session other(d.fx.installation());
            db::cursor& h = other.open(s("s_jhead"));
            h.go_record(d.recno(item, 1));
            QVERIFY(h.lock());
            d.ss.set_lock_timeout(200);
            const QString before = d.everything();
            const void_outcome held = d.run(follow, 1);
            QCOMPARE(held.why(), s("msgbox15"));
            QCOMPARE(held.told.reason(), s("msgbox1523"));
            QVERIFY(!held.told.store_failed());
            QCOMPARE(d.everything(), before);
            // the voided head itself held
            h.go_record(d.recno(follow, 1));
            QVERIFY(h.lock());
            const void_outcome head_held = d.run(follow, 1);
            QCOMPARE(head_held.why(), s("msgbox15"));
            QCOMPARE(head_held.told.reason(), s("msgbox1522"));
            QCOMPARE(d.everything(), before);
            h.unlock_all();
        }
        const void_outcome o = d.run(follow, 1);
        QVERIFY2(o, qPrintable(why(o)));
        QCOMPARE(stored(d.ss, s("SELECT eopen FROM s_journal WHERE journalpno = 80")), s("100"));
        QCOMPARE(stored(d.ss, s("SELECT eopenstatus FROM s_jhead WHERE ident = '00107          80'")), s(""));
        QCOMPARE(stored(d.ss, s("SELECT jtext FROM s_jhead WHERE ident = '00107          80'")),
                 s("opened\r\n001/21:        -25.00"));
        QCOMPARE(stored(d.ss, s("SELECT openstatus FROM s_jhead WHERE ident = '00107          79'")), s("O"));
        QCOMPARE(stored(d.ss, s("SELECT jinvno, jrefno FROM s_dta ORDER BY jinvno, jrefno")), s("1001:PAID0001 1002:"));
        QCOMPARE(stored(d.ss, s("SELECT jnumber, jstate, eopen FROM s_journal WHERE ident = '00107          81' ORDER BY jnumber")),
                 s("-1:3:0 1:9:0"));
        // the item is whole again: its own void goes through
        const void_outcome again = d.run(item, 1);
        QVERIFY2(again, qPrintable(why(again)));
    }

    // The receipt counter: a further counter named by the accounting type, the own counter of
    // a payment head in a house with own numbering, else the running number.
    void receipt_counters_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("transact");
        QTest::addColumn<QString>("atransact");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<long long>("receipt");
        QTest::newRow("running") << s(" ") << s("10") << s("") << s("26") << 21LL;
        QTest::newRow("own numbering, payment head") << s("Y") << s("35") << s("") << s("0") << 50000006LL;
        QTest::newRow("own numbering, sale") << s("Y") << s("10") << s("") << s("26") << 21LL;
        QTest::newRow("counter 4 of the accounting type") << s(" ") << s("35") << s("K4") << s("0") << 701LL;
        QTest::newRow("accounting type without counter") << s("Y") << s("35") << s("K0") << s("0") << 50000006LL;
    }
    void receipt_counters()
    {
        QFETCH(QString, own);
        QFETCH(QString, transact);
        QFETCH(QString, atransact);
        QFETCH(QString, amount);
        QFETCH(long long, receipt);
        void_desk d({{s("invno_st"), own}});
        d.fx.code(s("atransact"), s("K4"), QString(59, u' ') + u'4');
        d.fx.code(s("atransact"), s("K0"), QString(59, u' ') + u'X');
        cash_sale(d, {{s("transact"), transact}, {s("atransact"), atransact}, {s("amount"), xbase::decimal::parse(amount).value()}});
        const void_outcome o = d.run(sale, 1);
        QVERIFY2(o, qPrintable(why(o)));
        QCOMPARE(o.numbers.receipt, receipt);
    }

    // A closed desk is re-opened on the way when desks may be: the same day with the next
    // shift, a later day with its first shift.
    void closed_desk_reopened_data()
    {
        QTest::addColumn<QString>("anumber");
        QTest::addColumn<QString>("shift");
        QTest::newRow("same day") << s("2030061002 C") << s("2030061003");
        QTest::newRow("a day later") << s("2030060902 C") << s("2030061001");
    }
    void closed_desk_reopened()
    {
        QFETCH(QString, anumber);
        QFETCH(QString, shift);
        framework::g().inst.g_aopenpos = s("Y");
        void_desk d;
        cash_sale(d);
        d.ss.execute(s("UPDATE c_number SET anumber = ? WHERE field = 'pos-001'"), {xbase::value(anumber)});
        const void_outcome o = d.run(sale, 1);
        QVERIFY2(o, qPrintable(why(o)));
        QCOMPARE(o.numbers.jdayno, shift);
        QCOMPARE(stored(d.ss, s("SELECT jdayno FROM s_jhead WHERE jstate = '3'")), shift);
    }

    // A failure at any step of the booking stores nothing of the void.
    void failure_at_each_step_data()
    {
        QTest::addColumn<QString>("step");
        for (const char* st : {"locked", "numbered", "written", "signed", "saved"})
            QTest::newRow(st) << s(st);
    }
    void failure_at_each_step()
    {
        QFETCH(QString, step);
        void_desk d;
        cash_sale(d);
        const QString before = d.everything();
        desk_booking::set_step_hook([step](std::string_view at) {
            if (QLatin1String(at.data(), qsizetype(at.size())) == step)
                throw db::error(db::errc::refused, s("s_jhead"), {}, s("stopped at ") + step);
        });
        void_outcome o;
        try {
            o = d.run(sale, 1);
        } catch (const db::error&) {
            // a throw outside the transaction's catch (the step after the locks) ends the call
        }
        QVERIFY(!o);
        desk_booking::set_step_hook({});
        QCOMPARE(d.everything(), before);
        const void_outcome later = d.run(sale, 1);
        QVERIFY2(later, qPrintable(why(later)));
        QCOMPARE(later.numbers.receipt, 21LL);
    }

    // Two workstations on one desk: while one holds the desk's counter row the other's void
    // fails and leaves nothing; then both void, with consecutive receipt and posting numbers.
    void two_workstations_on_one_desk()
    {
        void_desk d;
        cash_sale(d);
        const QString second = s("00107          51");
        d.head(second, 1, 13, 51, {{s("amount"), dec("5")}, {s("eamount"), dec("5")}});
        d.line(second, 1, {{s("article"), s("TEA")}, {s("amount"), dec("5")}, {s("eamount"), dec("5")}, {s("jben_date"), ymd(2030, 6, 9)}});

        db::session other(d.fx.installation());
        nelv n2(other, nelv::owner_info{s("s_journal"), true, s("001"), s("001")});
        for (const char* t : {"s_jhead", "s_journal", "s_reser", "s_dta", "s_firm"})
            other.open(s(t));
        desk_booking b2(other, n2, framework::g());
        journal_void v2(other, n2, b2);

        n2.number(s("pos-001"));
        QVERIFY(n2.c_number().lock());
        d.ss.set_lock_timeout(200);
        const QString before = d.everything();
        QCOMPARE(d.run(sale, 1).why(), s("msgbox15"));
        QCOMPARE(d.everything(), before);
        n2.c_number().unlock();

        const void_outcome first = d.run(sale, 1);
        QVERIFY2(first, qPrintable(why(first)));
        const long long r2 = [&] {
            db::cursor& h = other.at(s("s_jhead"));
            h.set_order(s("ident"));
            h.seek(s("001001") + second + s("   1"), db::seek_mode::exact);
            return h.recno();
        }();
        const void_outcome next = v2.run(s("001"), r2);
        QVERIFY2(next, qPrintable(why(next)));
        QCOMPARE(first.numbers.receipt + 1, next.numbers.receipt);
        QCOMPARE(first.numbers.posting + 1, next.numbers.posting);
        // the first workstation's void is refused on the second one
        QCOMPARE(v2.run(s("001"), d.recno(sale, 1)).why(), s("msgbox41"));
    }

    // Two processes voiding on one desk at once: every storno gets its own receipt and
    // posting number, none skipped, and every head is voided once.
    void two_processes_at_once()
    {
        void_desk d;
        const int each = 8;
        for (int k = 0; k < 2 * each; ++k) {
            const int posting = 50 + k;
            const QString id = s("00107") + QString::number(posting).rightJustified(12);
            d.head(id, 1, 12 + k, posting, {{s("amount"), dec("5")}, {s("eamount"), dec("5")}});
            d.line(id, 1, {{s("article"), s("TEA")}, {s("amount"), dec("5")}, {s("eamount"), dec("5")}, {s("jben_date"), ymd(2030, 6, 9)}});
        }
        fixtures::workstations ws(d.fx.root() + s("/go"));
        for (int first : {50, 51})
            QVERIFY(ws.start({s("void"), d.fx.root(), QString::number(first), QString::number(each), d.fx.root() + s("/go")}));
        QVERIFY(ws.ready());
        ws.go();
        QList<long long> receipts, postings;
        for (const auto& [exit_code, lines] : ws.finish()) {
            QVERIFY2(exit_code == 0, qPrintable(lines.join(u'|')));
            QCOMPARE(lines.size(), each);
            for (const QString& l : lines) {
                receipts << l.section(u' ', 1, 1).toLongLong();
                postings << l.section(u' ', 2, 2).toLongLong();
            }
        }
        std::sort(receipts.begin(), receipts.end());
        std::sort(postings.begin(), postings.end());
        QList<long long> want_r, want_p;
        for (int k = 1; k <= 2 * each; ++k) {
            want_r << 20 + k;
            want_p << 100 + k;
        }
        QCOMPARE(receipts, want_r);
        QCOMPARE(postings, want_p);
        QCOMPARE(stored(d.ss, s("SELECT jstate, COUNT(*) FROM s_jhead GROUP BY jstate ORDER BY jstate")), s("3:16 9:16"));
        QCOMPARE(stored(d.ss, s("SELECT nnumber FROM c_number WHERE field = 'pos-001'")), s("36"));
    }

    // --- card reversal -----------------------------------------------------------------

    // A card-paid head is reversed at the desk's terminal (the loopback terminal): the
    // reversal asks the logged amount, sign, instance and reference, and its row in the card
    // log carries the storno's numbers and the negated amount.
    void card_reversal()
    {
        void_desk d;
        cash_sale(d, {{s("jptype1"), s("VISA")}});
        devices::card_terminal_server terminal;
        QVERIFY(terminal.start());
        terminal.set_password(s("123456"));
        devices::card_terminal_tcp::install(s("card"), s("127.0.0.1"), terminal.port(), 3000);
        d.fx.code(s("posd"), s("001"), QString(112, u' ') + s("1123456"));
        framework::card_log_entry e;
        e.org = s("001"), e.firm = s("001"), e.journal = s("07"), e.journalno = dec("3"), e.journalpno = dec("50");
        e.jinvno = dec("12"), e.jposno = s("001"), e.ident = sale, e.jnumber = 1, e.ccvcx = s(" ");
        e.amount = dec("26"), e.currency = s("EUR ");
        devices::card_terminal_sim::answer paid = devices::card_terminal_sim::approved(s("000777"));
        paid.out_inst = s("INST1");
        paid.out_transrh = s("RH777");
        QString problem;
        QVERIFY2(framework::card_log::append(d.ss, e, answered_terminal(paid), problem), qPrintable(problem));

        d.engine.pause = [](int) {};
        const void_outcome o = d.run(sale, 1);
        QVERIFY2(o, qPrintable(why(o)));
        const auto calls = terminal.calls();
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(calls[0].kind, s("vxvoid"));
        QCOMPARE(calls[0].amount, s("00002600"));
        QCOMPARE(calls[0].sign, s("+"));
        QCOMPARE(calls[0].inst, s("INST1"));
        QCOMPARE(calls[0].transrh, s("RH777"));
        QCOMPARE(calls[0].port, s("00001"));
        QCOMPARE(stored(d.ss, s("SELECT jinvno, journal, journalno, journalpno, jposno, jdayno, amount, jnumber FROM s_cc ORDER BY amount DESC")),
                 s("12:07:3:50:001::26:1 21:07:3:101:001:2030061001:-26:-1"));
    }

    // The terminal reverses, then the storno is not stored: the reversal stays in the card
    // log pending on the voided head and the failure says so; the next void does not ask the
    // terminal again and finishes the storno with the reversal's row.
    void card_reversal_kept_when_the_storno_fails()
    {
        void_desk d;
        cash_sale(d);
        devices::card_terminal_server terminal;
        QVERIFY(terminal.start());
        devices::card_terminal_tcp::install(s("card"), s("127.0.0.1"), terminal.port(), 3000);
        d.fx.code(s("posd"), s("001"), QString(112, u' ') + s("1123456"));
        framework::card_log_entry e;
        e.org = s("001"), e.firm = s("001"), e.journal = s("07"), e.journalno = dec("3"), e.journalpno = dec("50");
        e.jinvno = dec("12"), e.jposno = s("001"), e.ident = sale, e.jnumber = 1, e.ccvcx = s(" ");
        e.amount = dec("26"), e.currency = s("EUR ");
        QString problem;
        QVERIFY(framework::card_log::append(d.ss, e, answered_terminal(devices::card_terminal_sim::approved()), problem));

        desk_booking::set_step_hook([](std::string_view at) {
            if (at == "saved")
                throw db::error(db::errc::refused, s("s_jhead"), {}, s("the disk is full"));
        });
        const void_outcome failed = d.run(sale, 1);
        QVERIFY(!failed);
        QCOMPARE(failed.why(), s("msgbox15"));
        QCOMPARE(failed.told.store_code(), db::errc::refused);
        QVERIFY(failed.reversal_kept);
        QCOMPARE(stored(d.ss, s("SELECT jstate FROM s_jhead")), s("2"));
        QCOMPARE(stored(d.ss, s("SELECT amount, journalpno, ident, jnumber FROM s_cc ORDER BY amount DESC")),
                 s("26:50:00107          50:1 -26:999999999999:00107          50:1"));
        QCOMPARE(terminal.calls().size(), size_t(1));

        desk_booking::set_step_hook({});
        const void_outcome done = d.run(sale, 1);
        QVERIFY2(done, qPrintable(why(done)));
        QCOMPARE(terminal.calls().size(), size_t(1));
        QCOMPARE(stored(d.ss, s("SELECT amount, jinvno, journalpno FROM s_cc ORDER BY amount DESC")), s("26:12:50 -26:21:101"));
    }

    // --- counter-signature -------------------------------------------------------------

    // A German desk signs the storno on its device with the voided head's process data
    // negated; a head without signature record gets the old-receipt text without a call.
    void counter_signature()
    {
        framework::g().inst.g_tsehosts = QSysInfo::machineHostName();
        void_desk d({{s("sigcreate"), s("6")}});
        devices::signature_device_server device{s("0a1b2c3d"), s("4711")};
        QVERIFY(device.start());
        d.fx.code(s("germany1"), s("001"), s("KASSE1,127.0.0.1,%1,0,TSE1").arg(device.port()));
        QString problem;
        framework::device_secrets::write(d.fx.root(), s("tse.TSE1"), s("4711"), problem);
        cash_sale(d, {{s("signature"), s("V0;KASSE1;Kassenbeleg-V1;Beleg^19.00_7.00_0.00_0.00_0.00^26.00:Bar;17;30;a;b;c;unixTime;S;K")}});
        const QString old = s("00107          52");
        d.head(old, 1, 14, 52, {{s("amount"), dec("3")}, {s("eamount"), dec("3")}, {s("signature"), s("")}});

        const void_outcome o = d.run(sale, 1);
        QVERIFY2(o, qPrintable(why(o)));
        const auto rec = device.signed_records();
        QCOMPARE(rec.size(), size_t(1));
        QCOMPARE(rec[0].process_type, s("Kassenbeleg-V1"));
        QCOMPARE(rec[0].process_data, s("Beleg^-19.00_-7.00_0.00_0.00_0.00^-26.00:Bar"));
        const QString sig = stored(d.ss, s("SELECT signature FROM s_jhead WHERE jstate = '3'"));
        QVERIFY2(sig.startsWith(s("V0;KASSE1;Kassenbeleg-V1;Beleg^-19.00_-7.00_0.00_0.00_0.00^-26.00:Bar;")), qPrintable(sig));

        const void_outcome o2 = d.run(old, 1);
        QVERIFY2(o2, qPrintable(why(o2)));
        QCOMPARE(device.signed_records().size(), size_t(1));
        QCOMPARE(stored(d.ss, s("SELECT signature FROM s_jhead WHERE jstate = '3' AND ident = '00107          52'")),
                 journal_void::old_receipt_signature());
    }

    // A German desk sets its device's clock before the terminal reverses: a device that
    // refuses stops the void with the device error's text before the terminal is asked, and
    // leaves nothing.
    void device_clock_before_the_reversal()
    {
        framework::g().inst.g_tsehosts = QSysInfo::machineHostName();
        void_desk d({{s("sigcreate"), s("6")}});
        devices::signature_device_server device{s("0a1b2c3d"), s("4711")};
        QVERIFY(device.start());
        d.fx.code(s("germany1"), s("001"), s("KASSE1,127.0.0.1,%1,0,TSE1").arg(device.port()));
        QString problem;
        framework::device_secrets::write(d.fx.root(), s("tse.TSE1"), s("4711"), problem);
        devices::card_terminal_server terminal;
        QVERIFY(terminal.start());
        devices::card_terminal_tcp::install(s("card"), s("127.0.0.1"), terminal.port(), 3000);
        d.fx.code(s("posd"), s("001"), QString(112, u' ') + s("1123456"));
        cash_sale(d, {{s("signature"), s("V0;KASSE1;Kassenbeleg-V1;Beleg^19.00_7.00_0.00_0.00_0.00^26.00:Bar;17;30;a;b;c;unixTime;S;K")}});
        framework::card_log_entry e;
        e.org = s("001"), e.firm = s("001"), e.journal = s("07"), e.journalno = dec("3"), e.journalpno = dec("50");
        e.jinvno = dec("12"), e.jposno = s("001"), e.ident = sale, e.jnumber = 1, e.ccvcx = s(" ");
        e.amount = dec("26"), e.currency = s("EUR ");
        QVERIFY(framework::card_log::append(d.ss, e, answered_terminal(devices::card_terminal_sim::approved()), problem));
        d.engine.device_time = [](const QString&, QString& text) {
            text = s("clock refused");
            return false;
        };
        const QString before = d.everything();
        const void_outcome o = d.run(sale, 1);
        QVERIFY(!o);
        QCOMPARE(o.errors.join(u'|'), s("TSE Fehler. Verbindung (VPN, Drucker) prüfen. Lokale TSE ggf. ein-/ausstecken. "
                                        "Ein-/Ausschalten TSE. Fehlertext: clock refused"));
        QVERIFY(!o.reversal_kept);
        QVERIFY(terminal.calls().empty());
        QCOMPARE(d.everything(), before);
        // with the clock set the reversal and the counter-signature go through
        d.engine.device_time = {};
        d.engine.pause = [](int) {};
        const void_outcome done = d.run(sale, 1);
        QVERIFY2(done, qPrintable(why(done)));
        QCOMPARE(terminal.calls().size(), size_t(1));
        QCOMPARE(device.signed_records().size(), size_t(1));
    }

    // A device that fails the signature stops the void with its text and leaves nothing.
    void counter_signature_fails()
    {
        framework::g().inst.g_tsehosts = QSysInfo::machineHostName();
        void_desk d({{s("sigcreate"), s("6")}});
        d.fx.code(s("germany1"), s("001"), s("KASSE1,127.0.0.1,1,0,TSE1"));  // nobody answers there
        cash_sale(d, {{s("signature"), s("V0;KASSE1;Kassenbeleg-V1;Beleg^19.00_7.00_0.00_0.00_0.00^26.00:Bar;17;30;a;b;c;unixTime;S;K")}});
        const QString before = d.everything();
        const void_outcome o = d.run(sale, 1);
        QVERIFY(!o);
        QCOMPARE(o.why(), s("msgbox15"));
        QVERIFY(!o.told.detail().isEmpty());
        QCOMPARE(d.everything(), before);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 7 && QByteArray(argv[1]) == "helper" && QByteArray(argv[2]) == "void")
        return voiding_workstation(QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt(), QByteArray(argv[5]).toInt(),
                                   QString::fromLocal8Bit(argv[6]));
    test_journal_void t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_journal_void.moc"
