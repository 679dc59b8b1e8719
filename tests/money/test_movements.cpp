// Movements between desks on a house of their own: each code's heads and lines on the giving
// and the receiving desk, a foreign currency, refusals that book nothing, closed desks, the
// German signature of each side, the desks a desk may give to and its safe, the counted
// stock article, two workstations moving between the same desks in opposite directions at
// once, and a program ended at each step of a movement.
#include <QtTest>

#include <unistd.h>

#include <map>

#include <QSysInfo>
#include <QTextStream>

#include "engines/money/desk_booking.h"
#include "engines/money/desk_movement.h"
#include "engines/money/stock_articles.h"
#include "fixtures/ended_step.h"
#include "fixtures/house_fixture.h"
#include "fixtures/stored_rows.h"
#include "fixtures/workstations.h"
#include "framework/device_secrets.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/signature_device.h"
#include "platform/os/clock.h"

using engines::money::desk_booking;
using engines::money::desk_movement;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::stored;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));

// One workstation's tables, as the movement form opens them.
struct move_station {
    db::session& s;
    nelv& n;
    desk_booking booking;
    desk_movement movement;
    move_station(db::session& session, nelv& config) : s(session), n(config), booking(session, config, framework::g()), movement(session, config, booking)
    {
        for (const char* t : {"s_jhead", "s_journal", "s_firm"})
            if (!s.find(s_(t)))
                s.open(s_(t));
        s.at(s_("s_firm")).set_order(s_("lkey"));
        s.at(s_("s_firm")).seek(s_("001001"));
    }
    static QString s_(const char* t) { return QString::fromLatin1(t); }
    desk_movement::booked move(const char* code, const char* from, const char* to, const char* amount,
                               const char* currency = "EUR ", const char* article = "", long long quantity = 0)
    {
        desk_movement::request r;
        r.transact = s_(code);
        r.giving = s_(from);
        r.receiving = s_(to);
        r.amount = dec(amount);
        r.currency = s_(currency);
        r.article = s_(article);
        r.artd1 = r.article.isEmpty() ? QString() : s_("Cola 0.3");
        r.quantity = quantity;
        return movement.book(r);
    }
};

// Stored values, one row per text, columns joined by ":".
void reset()
{
    framework::g() = {};
    framework::g().inst.g_currency = s("EUR ");
    framework::g().inst.g_aopenpos = s("N");
    framework::g().user.g_user = s("ANNA");
}

// The house, its journal row at posting 40 and desk 001 in shift 02 of the day at receipt 4;
// the safe 009 has never had a row.
void desks(house_fixture& h, const fixtures::row& house = {})
{
    fixtures::row fields = house;
    fields.emplace_back(s("account_ca"), xbase::value(s("1000")));
    h.house(fields);
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")},
                            {s("nnumber2"), dec("40")}});
    h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2030061002")}, {s("nnumber"), dec("4")}});
    h.code(s("exchange"), s("CHF EUR "), s("M0.9"));
}

const char* const head_sql = "SELECT ident, transact, jinvno, jaddress2, jposno, jdayno, journal, journalno, journalpno, currency, "
                             "amount, eamount, ecurrency, jstate FROM s_jhead ORDER BY journalpno";
const char* const line_sql = "SELECT ident, jinvno, jtype, jbuilder, jbtext, article, artd1, jquantity, account_j, amount, eamount, "
                             "jposno, journalpno FROM s_journal ORDER BY journalpno";

// A workstation moving `count` times 1.00 from `from` to `to` once let go:
// "moved <giving receipt> <receiving receipt> <giving posting> <receiving posting>".
int moving_workstation(const QString& root, const QString& from, const QString& to, int count, const QString& go)
{
    reset();
    os::clock::set(now);
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    nelv n(ss, nelv::owner_info{s("s_move"), true, s("001"), s("001")});
    move_station m(ss, n);
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    for (int k = 0; k < count; ++k) {
        const desk_movement::booked b = m.move("15", qPrintable(from), qPrintable(to), "1");
        if (!b) {
            out << "failed " << b.outcome.told.detail() << Qt::endl;
            return 1;
        }
        out << "moved " << b.giving_receipt << ' ' << b.receiving_receipt << ' ' << b.giving_posting << ' '
            << b.receiving_posting << Qt::endl;
    }
    return 0;
}

// A workstation that moves money from 001 to 009 and ends at `step` of it.
int ended_workstation(const QString& root, const QString& at)
{
    reset();
    os::clock::set(now);
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    nelv n(ss, nelv::owner_info{s("s_move"), true, s("001"), s("001")});
    move_station m(ss, n);
    fixtures::end_at_step(at);
    return m.move("15", "001", "009", "25") ? 0 : 1;
}

}  // namespace

class test_movements : public QObject {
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
        os::clock::reset();
    }

    // Every kind of movement from desk 001 to its safe 009: the heads on each side with the
    // other desk and its receipt, posting numbers in turn (the giving desk's first), one
    // movement line per head; a safe without a counter row gets one in shift 01 of today.
    void heads_and_lines_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("article");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("heads");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("posting");

        QTest::newRow("money in the house currency")
            << s("15") << s("100") << s("EUR ") << s("") << 0
            << s("00107          41:15:5:009       1:001:2030061002:07:3:41:EUR:-100:-100:EUR:2 "
                 "00907          42:15:1:001       5:009:2030061001:07:3:42:EUR:100:100:EUR:2")
            << s("00107          41:5:M:1:009       1:::0:1000:-100:-100:001:41 "
                 "00907          42:1:M:1:001       5:::0:1000:100:100:009:42")
            << s("42");
        QTest::newRow("money in a foreign currency")
            << s("15") << s("250.50") << s("CHF ") << s("") << 0
            << s("00107          41:15:5:009       1:001:2030061002:07:3:41:CHF:-250.5:-225.45:EUR:2 "
                 "00907          42:15:1:001       5:009:2030061001:07:3:42:CHF:250.5:225.45:EUR:2")
            << s("00107          41:5:M:1:009       1:::0:1000:-250.5:-225.45:001:41 "
                 "00907          42:1:M:1:001       5:::0:1000:250.5:225.45:009:42")
            << s("42");
        QTest::newRow("goods moved")
            << s("21") << s("99") << s("CHF ") << s("00000077") << 6
            << s("00107          41:21:5:009       1:001:2030061002:07:3:41:EUR:0:0:EUR:2 "
                 "00907          42:21:1:001       5:009:2030061001:07:3:42:EUR:0:0:EUR:2")
            << s("00107          41:5:M:1:009       1:00000077:Cola 0.3:-6::0:0:001:41 "
                 "00907          42:1:M:1:001       5:00000077:Cola 0.3:6::0:0:009:42")
            << s("42");
        QTest::newRow("a negative quantity reverses both lines")
            << s("21") << s("0") << s("EUR ") << s("00000077") << -2
            << s("00107          41:21:5:009       1:001:2030061002:07:3:41:EUR:0:0:EUR:2 "
                 "00907          42:21:1:001       5:009:2030061001:07:3:42:EUR:0:0:EUR:2")
            << s("00107          41:5:M:1:009       1:00000077:Cola 0.3:2::0:0:001:41 "
                 "00907          42:1:M:1:001       5:00000077:Cola 0.3:-2::0:0:009:42")
            << s("42");
        QTest::newRow("goods received into the safe")
            << s("17") << s("0") << s("EUR ") << s("00000077") << 4
            << s("00907          41:17:1::009:2030061001:07:3:41:EUR:0:0:EUR:2")
            << s("00907          41:1:M:1::00000077:Cola 0.3:4::0:0:009:41") << s("41");
        QTest::newRow("goods returned from the safe")
            << s("18") << s("0") << s("EUR ") << s("00000077") << 3
            << s("00107          41:18:5::001:2030061002:07:3:41:EUR:0:0:EUR:2")
            << s("00107          41:5:M:1::00000077:Cola 0.3:-3::0:0:001:41") << s("41");
    }
    void heads_and_lines()
    {
        QFETCH(QString, code);
        QFETCH(QString, amount);
        QFETCH(QString, currency);
        QFETCH(QString, article);
        QFETCH(int, quantity);
        QFETCH(QString, heads);
        QFETCH(QString, lines);
        QFETCH(QString, posting);
        house_fixture h;
        desks(h);
        db::session& ss = h.session();
        move_station m(ss, h.config(s("s_move")));
        // "18" returns from the safe: the test names desk 001 as that safe's giving side.
        const desk_movement::booked b = m.move(qPrintable(code), code == u"17" ? "" : "001",
                                               code == u"18" ? "" : "009", qPrintable(amount), qPrintable(currency),
                                               qPrintable(article), quantity);
        QVERIFY2(b, qPrintable(b.outcome.told.detail()));
        QCOMPARE(stored(ss, s(head_sql)), heads);
        QCOMPARE(stored(ss, s(line_sql)), lines);
        QCOMPARE(stored(ss, s("SELECT nnumber2 FROM c_number WHERE field = 'journalno'")), posting);
        QCOMPARE(stored(ss, s("SELECT DISTINCT jinv_date, jben_date FROM s_journal")), s("20300610:20300610"));
        QCOMPARE(stored(ss, s("SELECT DISTINCT user FROM s_jhead")), s("ANNA"));
        QCOMPARE(b.giving_receipt, code == u"17" ? 0LL : 5LL);
        QCOMPARE(b.receiving_receipt, code == u"18" ? 0LL : (code == u"17" ? 1LL : 1LL));
        for (db::cursor* c : ss.cursors())
            QVERIFY2(!c->has_pending(), qPrintable(c->alias()));
    }

    // Own numbering: each side's receipt from its own-number counter, above 50000000, which
    // the other side's head names and the last booking shows in full.
    void own_numbering()
    {
        house_fixture h;
        desks(h, {{s("invno_st"), s("Y")}});
        db::session& ss = h.session();
        move_station m(ss, h.config(s("s_move")));
        const desk_movement::booked b = m.move("15", "001", "009", "10");
        QVERIFY2(b, qPrintable(b.outcome.told.detail()));
        QCOMPARE(stored(ss, s("SELECT jposno, jinvno, jaddress2 FROM s_jhead ORDER BY journalpno")),
                 s("001:50000001:00950000001 009:50000001:00150000001"));
        QCOMPARE(stored(ss, s("SELECT field, nnumber, nnumber2 FROM c_number WHERE field LIKE 'pos-%' ORDER BY field")),
                 s("pos-001:4:1 pos-009:0:1"));
        QCOMPARE(desk_movement::shown_receipt(s("001"), b.giving_receipt), s("001/50000001"));
        QCOMPARE(desk_movement::shown_receipt(s("9  "), 7), s("9/00000007"));
    }

    // What a movement refuses books nothing, takes no number and makes no counter row: the
    // two desks alike, a side without desk, goods without article, a closed desk while
    // bookings may not open it.
    void refusals_book_nothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("article");
        QTest::addColumn<QString>("why");
        QTest::newRow("the same desk") << s("15") << s("001") << s("001") << s("") << s("msgbox15");
        QTest::newRow("no receiving desk") << s("15") << s("001") << s("") << s("") << s("msgbox1105");
        QTest::newRow("no giving desk") << s("15") << s("") << s("009") << s("") << s("msgbox1105");
        QTest::newRow("workstation without desk") << s("15") << s("***") << s("009") << s("") << s("msgbox1105");
        QTest::newRow("goods received without the safe") << s("17") << s("001") << s("") << s("00000077") << s("msgbox1105");
        QTest::newRow("goods without article") << s("21") << s("001") << s("009") << s("") << s("msgbox15");
        QTest::newRow("closed giving desk") << s("15") << s("002") << s("009") << s("") << s("msgbox29");
        QTest::newRow("closed receiving desk") << s("15") << s("009") << s("002") << s("") << s("msgbox29");
    }
    void refusals_book_nothing()
    {
        QFETCH(QString, code);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, article);
        QFETCH(QString, why);
        house_fixture h;
        desks(h);
        h.insert(s("c_number"), {{s("field"), s("pos-002")}, {s("anumber"), s("2030060903 C")}, {s("nnumber"), dec("8")}});
        db::session& ss = h.session();
        move_station m(ss, h.config(s("s_move")));
        const QString rows_before = stored(ss, s("SELECT field, anumber, nnumber, nnumber2 FROM c_number ORDER BY field"));
        const desk_movement::booked b = m.move(qPrintable(code), qPrintable(from), qPrintable(to), "5", "EUR ",
                                               qPrintable(article), 1);
        QVERIFY(!b);
        QCOMPARE(b.outcome.why(), why);
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead")), s("0"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_journal")), s("0"));
        QString rows_after = stored(ss, s("SELECT field, anumber, nnumber, nnumber2 FROM c_number ORDER BY field"));
        // a desk row made on first use stays, untouched by the failed attempt
        rows_after.remove(s(" pos-009:2030061001:0:0"));
        QCOMPARE(rows_after, rows_before);
        for (db::cursor* c : ss.cursors())
            QVERIFY2(!c->has_pending(), qPrintable(c->alias()));
    }

    // A closed desk while bookings may open it: a closed shift of today gets the next shift
    // counter, an older one today + "01"; both heads carry the new shift.
    void closed_desks_reopened()
    {
        house_fixture h;
        desks(h);
        h.insert(s("c_number"), {{s("field"), s("pos-002")}, {s("anumber"), s("2030061003 C")}});
        h.insert(s("c_number"), {{s("field"), s("pos-003")}, {s("anumber"), s("2030060507 C")}});
        framework::g().inst.g_aopenpos = s("Y");
        db::session& ss = h.session();
        move_station m(ss, h.config(s("s_move")));
        QVERIFY(m.move("15", "002", "003", "5"));
        QCOMPARE(stored(ss, s("SELECT jposno, jdayno FROM s_jhead ORDER BY journalpno")), s("002:2030061004 003:2030061001"));
        QCOMPARE(stored(ss, s("SELECT field, anumber FROM c_number WHERE field IN ('pos-002', 'pos-003') ORDER BY field")),
                 s("pos-002:2030061004 pos-003:2030061001"));
    }

    // A German house signs each side on its own, after every number is drawn: money as a
    // receipt with the side's amount, goods as another process. When the second side's
    // signature is refused nothing is booked, and the first side's signature, made on the
    // device for nothing, is handed back for the export.
    void signed_in_germany()
    {
        house_fixture h;
        desks(h, {{s("sigcreate"), s("6")}});
        db::session& ss = h.session();
        move_station m(ss, h.config(s("s_move")));
        engines::money::function_signer device;
        QStringList asked, unbooked;
        QString refuse_desk;
        device.on_sign = [&](const engines::money::desk_signing& w) {
            asked << w.desk + u'|' + w.process_type + u'|' + w.process_data;
            if (w.desk == refuse_desk)
                return engines::money::desk_signer::result{false, {}, s("TSE nicht erreichbar")};
            return engines::money::desk_signer::result{true, s("V0;K1;") + w.desk + u';' + w.process_data, {}};
        };
        device.on_unbooked = [&](const engines::money::desk_signing& w, const QString& sig, const QString&) {
            unbooked << w.desk + u'|' + sig;
        };
        m.booking.set_signer(&device);

        QVERIFY(m.move("15", "001", "009", "250"));
        QCOMPARE(asked, (QStringList{s("001|Kassenbeleg-V1|Beleg^0.00_0.00_0.00_0.00_-250.00^-250.00:Bar"),
                                     s("009|Kassenbeleg-V1|Beleg^0.00_0.00_0.00_0.00_250.00^250.00:Bar")}));
        QCOMPARE(stored(ss, s("SELECT jposno, signature FROM s_jhead ORDER BY journalpno")),
                 s("001:V0;K1;001;Beleg^0.00_0.00_0.00_0.00_-250.00^-250.00:Bar "
                   "009:V0;K1;009;Beleg^0.00_0.00_0.00_0.00_250.00^250.00:Bar"));

        asked.clear();
        QVERIFY(m.move("21", "009", "001", "0", "EUR ", "00000077", 2));
        QCOMPARE(asked, (QStringList{s("009|SonstigerVorgang|Warenbewegung"), s("001|SonstigerVorgang|Warenbewegung")}));

        refuse_desk = s("009");
        const desk_movement::booked b = m.move("15", "001", "009", "7");
        QVERIFY(!b);
        QCOMPARE(b.outcome.why(), s("msgbox15"));
        QCOMPARE(b.outcome.told.values(), QStringList{s("TSE nicht erreichbar")});
        QCOMPARE(unbooked, QStringList{s("001|V0;K1;001;Beleg^0.00_0.00_0.00_0.00_-7.00^-7.00:Bar")});
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead")), s("4"));
        QCOMPARE(stored(ss, s("SELECT nnumber2 FROM c_number WHERE field = 'journalno'")), s("44"));
        QCOMPARE(stored(ss, s("SELECT field, nnumber FROM c_number WHERE field LIKE 'pos-%' ORDER BY field")),
                 s("pos-001:6 pos-009:2"));
    }

    // On the desks' signature device (the loopback device; each desk its own client): both
    // sides signed, each head with its own record. The signing refuses in a house whose
    // bookings may open desks or which numbers on its own, and then nothing is booked.
    void signed_on_the_device_data()
    {
        QTest::addColumn<QString>("aopenpos");
        QTest::addColumn<QString>("own");
        QTest::addColumn<bool>("booked");
        QTest::newRow("signed") << s("N") << s(" ") << true;
        QTest::newRow("desks opened by bookings") << s("Y") << s(" ") << false;
        QTest::newRow("own numbering") << s("N") << s("Y") << false;
    }
    void signed_on_the_device()
    {
        QFETCH(QString, aopenpos);
        QFETCH(QString, own);
        QFETCH(bool, booked);
        devices::signature_device_server device{s("0a1b2c3d"), s("4711")};
        QVERIFY(device.start());
        house_fixture h;
        desks(h, {{s("sigcreate"), s("6")}, {s("invno_st"), own}});
        framework::g().inst.g_aopenpos = aopenpos;
        framework::g().inst.g_tsehosts = QSysInfo::machineHostName();
        h.code(s("germany1"), s("001"), s("KASSE1,127.0.0.1,%1,0,TSE1").arg(device.port()));
        h.code(s("germany1"), s("009"), s("KASSE9,127.0.0.1,%1,0,TSE1").arg(device.port()));
        QString problem;
        QVERIFY(framework::device_secrets::write(h.root(), s("tse.TSE1"), s("4711"), problem));
        db::session& ss = h.session();
        move_station m(ss, h.config(s("s_move")));
        const desk_movement::booked b = m.move("15", "001", "009", "80");
        QCOMPARE(bool(b), booked);
        if (!booked) {
            QCOMPARE(b.outcome.why(), s("msgbox15"));
            QVERIFY(!b.outcome.told.reason().isEmpty());
            QCOMPARE(device.signed_records().size(), size_t(0));
            QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead")), s("0"));
            return;
        }
        const auto rec = device.signed_records();
        QCOMPARE(rec.size(), size_t(2));
        QCOMPARE(rec[0].process_data, s("Beleg^0.00_0.00_0.00_0.00_-80.00^-80.00:Bar"));
        QCOMPARE(rec[1].process_data, s("Beleg^0.00_0.00_0.00_0.00_80.00^80.00:Bar"));
        const QStringList heads = stored(ss, s("SELECT signature FROM s_jhead ORDER BY journalpno")).split(u' ');
        QCOMPARE(heads.size(), 2);
        QVERIFY2(heads[0].startsWith(s("V0;KASSE1;Kassenbeleg-V1;Beleg^0.00_0.00_0.00_0.00_-80.00^-80.00:Bar;")), qPrintable(heads[0]));
        QVERIFY2(heads[1].startsWith(s("V0;KASSE9;Kassenbeleg-V1;Beleg^0.00_0.00_0.00_0.00_80.00^80.00:Bar;")), qPrintable(heads[1]));
        QCOMPARE(heads[0].section(u';', 10, 10), device.signature_of(rec[0]));
        QCOMPARE(heads[1].section(u';', 10, 10), device.signature_of(rec[1]));
    }

    // The desks a desk may give to are its twelve slots in order, codes of the receiving
    // list and not the desk itself; its safe is the first slot, or the desk itself when
    // that is empty or names it; a desk without entry has neither.
    void receiving_desks_and_safe_data()
    {
        QTest::addColumn<QString>("desk");
        QTest::addColumn<QString>("receivers");
        QTest::addColumn<QString>("safe");
        QTest::newRow("desk with safe and further desks") << s("001") << s("009,003") << s("009");
        QTest::newRow("a safe naming itself") << s("009") << s("001") << s("009");
        QTest::newRow("a safe with an empty first slot") << s("003") << s("") << s("003");
        QTest::newRow("no entry") << s("004") << s("") << s("");
    }
    void receiving_desks_and_safe()
    {
        QFETCH(QString, desk);
        QFETCH(QString, receivers);
        QFETCH(QString, safe);
        house_fixture h;
        h.house();
        // 001: safe 009, then 003, 005 (not receivable), itself, 003 again
        h.code(s("posd"), s("001"), s("009003005001003"));
        h.code(s("posd"), s("009"), s("009001"));
        h.code(s("posd"), s("003"), s("   "));
        for (const char* d : {"001", "003", "009"})
            h.code(s("posc"), s(d));
        nelv& n = h.config(s("s_move"));
        QCOMPARE(desk_movement::receiving_desks(n, desk, s("posc")).join(u','), receivers);
        QCOMPARE(desk_movement::safe_of(n, desk), safe);
    }

    // The workstation's desk: workstation and user desk, else the workstation's, else the
    // user desk's alone.
    void workstation_desk_data()
    {
        QTest::addColumn<QString>("pos");
        QTest::addColumn<QString>("userpos");
        QTest::addColumn<QString>("desk");
        QTest::newRow("workstation and user") << s("K1 ") << s("U1 ") << s("011");
        QTest::newRow("workstation alone") << s("K1 ") << s("U9 ") << s("010");
        QTest::newRow("user desk alone") << s("K9 ") << s("U1 ") << s("012");
        QTest::newRow("none") << s("K9 ") << s("U9 ") << s("");
    }
    void workstation_desk()
    {
        QFETCH(QString, pos);
        QFETCH(QString, userpos);
        QFETCH(QString, desk);
        house_fixture h;
        h.house();
        h.code(s("pos"), s("K1  U1 "), s("011"));
        h.code(s("pos"), s("K1 "), s("010"));
        h.code(s("pos"), s("    U1 "), s("012"));
        framework::g().run.g_pos = pos;
        framework::g().user.g_userpos = userpos;
        QCOMPARE(desk_movement::workstation_desk(h.config(s("s_move")), framework::g()), desk);
    }

    // The counted stock article: stock flag "1", no payment type, no package component, not
    // disabled; found by its number padded to 8 with its description.
    void counted_stock_article_data()
    {
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("ar01");
        QTest::addColumn<QString>("disable");
        QTest::addColumn<bool>("counted");
        QTest::newRow("counted") << s("1") << s(" ") << s("") << s(" ") << true;
        QTest::newRow("not in stock") << s(" ") << s(" ") << s("") << s(" ") << false;
        QTest::newRow("another stock flag") << s("2") << s(" ") << s("") << s(" ") << false;
        QTest::newRow("payment type") << s("1") << s("Y") << s("") << s(" ") << false;
        QTest::newRow("package") << s("1") << s(" ") << s("00000012") << s(" ") << false;
        QTest::newRow("disabled") << s("1") << s(" ") << s("") << s("Y") << false;
    }
    void counted_stock_article()
    {
        QFETCH(QString, stock);
        QFETCH(QString, payment);
        QFETCH(QString, ar01);
        QFETCH(QString, disable);
        QFETCH(bool, counted);
        QCOMPARE(engines::money::stock_articles::counted(stock, payment, ar01, disable), counted);
        house_fixture h;
        h.house();
        h.article(s("77"), {{s("artd1"), s("Cola 0.3")}, {s("stock"), stock}, {s("st_payment"), payment},
                            {s("ar01"), ar01}, {s("disable"), disable}});
        const std::optional<QString> found = engines::money::stock_articles::find(h.session(), framework::house_key(s("001"), s("001")), s("77"));
        QCOMPARE(found.has_value(), counted);
        if (counted)
            QCOMPARE(*found, s("Cola 0.3"));
        QVERIFY(!engines::money::stock_articles::find(h.session(), framework::house_key(s("001"), s("002")), s("77")));
        QVERIFY(!engines::money::stock_articles::find(h.session(), framework::house_key(s("001"), s("001")), s("")));
    }

    // The shift form holds its desk row for a whole count: a movement of the same session
    // books on it and leaves that lock held; another workstation's lock on the receiving
    // desk's row stops the movement with nothing stored.
    void desk_rows_held()
    {
        house_fixture h;
        desks(h);
        h.insert(s("c_number"), {{s("field"), s("pos-009")}, {s("anumber"), s("2030061001")}});
        db::session& ss = h.session();
        move_station m(ss, h.config(s("s_move")));
        db::cursor& rows = m.n.c_number();
        QVERIFY(m.n.number(s("pos-001")));
        const long long own = rows.recno();
        QVERIFY(rows.lock(own));
        QVERIFY(m.move("15", "001", "009", "3"));
        QVERIFY(rows.is_locked(own));
        rows.unlock(own);

        db::session other(h.installation());
        db::cursor& held = other.open(s("c_number"));
        held.set_order(s("field"));
        QVERIFY(held.seek(xbase::padr(s("pos-009"), 10)));
        QVERIFY(held.lock());
        ss.set_lock_timeout(300);
        const desk_movement::booked b = m.move("15", "001", "009", "4");
        QVERIFY(!b);
        QVERIFY(b.outcome.locked);
        QVERIFY2(b.outcome.told.values().contains(s("pos-009")), qPrintable(b.outcome.told.detail()));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead")), s("2"));
        QCOMPARE(stored(ss, s("SELECT field, nnumber FROM c_number WHERE field LIKE 'pos-%' ORDER BY field")),
                 s("pos-001:5 pos-009:1"));
        // nothing of the refused attempt stays locked: the giving desk's row is free
        db::session third(h.installation());
        db::cursor& probe = third.open(s("c_number"));
        probe.set_order(s("field"));
        QVERIFY(probe.seek(xbase::padr(s("pos-001"), 10)));
        QVERIFY(probe.lock());
        probe.unlock();
    }

    // Two workstations move money between the same two desks in opposite directions at the
    // same moment: neither waits for ever on the other (the rows are locked in desk-code
    // order), every posting number is used once and none skipped, so is every receipt of a
    // desk, and each movement's two postings are consecutive.
    void two_workstations_at_once()
    {
        house_fixture h;
        desks(h);
        h.insert(s("c_number"), {{s("field"), s("pos-009")}, {s("anumber"), s("2030061001")}});
        const int each = 12;
        fixtures::workstations ws(h.root() + s("/go"));
        QVERIFY(ws.start({s("move"), h.root(), s("001"), s("009"), QString::number(each), h.root() + s("/go")}));
        QVERIFY(ws.start({s("move"), h.root(), s("009"), s("001"), QString::number(each), h.root() + s("/go")}));
        QVERIFY(ws.ready());
        ws.go();
        QList<long long> postings;
        std::map<QString, QList<long long>> receipts;
        int k = 0;
        for (const auto& [exit_code, lines] : ws.finish()) {
            QVERIFY2(exit_code == 0, qPrintable(lines.join(u'|')));
            QCOMPARE(lines.size(), each);
            const QString from = k == 0 ? s("001") : s("009"), to = k == 0 ? s("009") : s("001");
            for (const QString& l : lines) {
                receipts[from] << l.section(u' ', 1, 1).toLongLong();
                receipts[to] << l.section(u' ', 2, 2).toLongLong();
                const long long p1 = l.section(u' ', 3, 3).toLongLong(), p2 = l.section(u' ', 4, 4).toLongLong();
                QCOMPARE(p2, p1 + 1);
                postings << p1 << p2;
            }
            ++k;
        }
        std::sort(postings.begin(), postings.end());
        QList<long long> want;
        for (int n = 1; n <= 4 * each; ++n)
            want << 40 + n;
        QCOMPARE(postings, want);
        QList<long long> want_001, want_009;
        for (int n = 1; n <= 2 * each; ++n) {
            want_001 << 4 + n;
            want_009 << n;
        }
        std::sort(receipts[s("001")].begin(), receipts[s("001")].end());
        std::sort(receipts[s("009")].begin(), receipts[s("009")].end());
        QCOMPARE(receipts[s("001")], want_001);
        QCOMPARE(receipts[s("009")], want_009);
        db::session& ss = h.session();
        QCOMPARE(stored(ss, s("SELECT COUNT(*), SUM(amount) FROM s_jhead")), s("48:0"));
        QCOMPARE(stored(ss, s("SELECT jposno, SUM(amount) FROM s_jhead GROUP BY jposno ORDER BY jposno")), s("001:0 009:0"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_journal WHERE jtype = 'M'")), s("48"));
    }

    // A program ended at each step of a movement: before the commit nothing of it is stored
    // on either desk (heads, lines, receipt and posting numbers), after it both sides; its
    // locks go with it, and the next movement takes the next numbers.
    void ended_mid_movement_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("stored_all");
        for (const char* st : {"locked", "numbered", "written", "signed", "saved"})
            QTest::newRow(st) << s(st) << false;
        QTest::newRow("committed") << s("committed") << true;
    }
    void ended_mid_movement()
    {
        QFETCH(QString, step);
        QFETCH(bool, stored_all);
        house_fixture h;
        desks(h);
        h.insert(s("c_number"), {{s("field"), s("pos-009")}, {s("anumber"), s("2030061001")}});
        db::session& ss = h.session();
        QProcess p;
        p.start(qEnvironmentVariable("HQ_TEST_HELPER", QCoreApplication::applicationFilePath()), {s("end"), h.root(), step});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 9);

        QCOMPARE(stored(ss, s("SELECT jposno, amount FROM s_jhead ORDER BY journalpno")), s(stored_all ? "001:-25 009:25" : ""));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_journal")), s(stored_all ? "2" : "0"));
        QCOMPARE(stored(ss, s("SELECT field, nnumber, nnumber2 FROM c_number WHERE field IN ('journalno', 'pos-001', 'pos-009') "
                              "ORDER BY field")),
                 s(stored_all ? "journalno:3:42 pos-001:5:0 pos-009:1:0" : "journalno:3:40 pos-001:4:0 pos-009:0:0"));

        move_station m(ss, h.config(s("s_move")));
        const desk_movement::booked next = m.move("15", "009", "001", "1");
        QVERIFY2(next, qPrintable(next.outcome.told.detail()));
        QCOMPARE(next.giving_posting, stored_all ? 43LL : 41LL);
        QCOMPARE(next.receiving_receipt, stored_all ? 6LL : 5LL);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 8 && QByteArray(argv[1]) == "helper" && QByteArray(argv[2]) == "move")
        return moving_workstation(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                                  QString::fromLocal8Bit(argv[5]), QByteArray(argv[6]).toInt(), QString::fromLocal8Bit(argv[7]));
    if (argc == 4 && QByteArray(argv[1]) == "end")
        return ended_workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    test_movements t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_movements.moc"
