// The one desk booking step and the shift-event heads booked through it, on a house of its
// own: the counter rows a desk gets on first use, receipt, own, posting and Z numbers, the
// shift record of a shift's start and end, refusals that leave nothing, a signature that
// fails, two workstations booking on one desk and one journal at once, and a program ended
// at each step of a booking.
#include <QtTest>

#include <unistd.h>

#include <map>

#include <QTextStream>

#include "engines/money/desk_booking.h"
#include "engines/money/desk_shift.h"
#include "engines/money/shift_events.h"
#include "fixtures/ended_step.h"
#include "fixtures/house_fixture.h"
#include "fixtures/stored_rows.h"
#include "fixtures/workstations.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using engines::money::desk_booking;
using engines::money::desk_event;
using engines::money::shift_events;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::stored;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));

// One workstation's tables, as the shift form opens them.
struct desk_station {
    db::session& s;
    nelv& n;
    desk_booking booking;
    shift_events events;
    desk_station(db::session& session, nelv& config) : s(session), n(config), booking(session, config, framework::g()), events(session, config, booking)
    {
        for (const char* t : {"s_jhead", "s_journal"})
            if (!s.find(s_(t)))
                s.open(s_(t));
        if (!s.find(s_("s_firm")))
            s.open(s_("s_firm"));
        s.at(s_("s_firm")).set_order(s_("lkey"));
        s.at(s_("s_firm")).seek(s_("001001"));
    }
    static QString s_(const char* t) { return QString::fromLatin1(t); }
    QString desk = s_("001");
    engines::money::desk_outcome book(const char* transact, const char* difference = "0")
    {
        shift_events::request r;
        r.desk = desk;
        r.transact = s_(transact);
        r.difference = dec(difference);
        r.empty_line = r.transact == u"30" || r.transact == u"40";
        return events.book(r);
    }
};

bool desk_shift_open(const QString& anumber) { return !engines::money::desk_shift::is_closed(anumber); }

// Stored values, one row per text, columns joined by ":".
void journal_row(house_fixture& h, long long posting = 0)
{
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")},
                            {s("nnumber2"), xbase::decimal(posting)}});
}

void reset()
{
    framework::g() = {};
    framework::g().inst.g_currency = s("EUR ");
    framework::g().user.g_user = s("ANNA");
    framework::g().inst.g_version = s("7.1");
}

// A workstation booking `count` drawer heads on `desk` once let go: "receipt <n> <posting>"
// for each.
int booking_workstation(const QString& root, const QString& desk, int count, const QString& go)
{
    reset();
    os::clock::set(now);
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    nelv n(ss, nelv::owner_info{s("s_eod"), true, s("001"), s("001")});
    desk_station d(ss, n);
    d.desk = desk;
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    for (int k = 0; k < count; ++k) {
        const engines::money::desk_outcome o = d.book("40");
        if (!o) {
            out << "failed " << o.told.detail() << Qt::endl;
            return 1;
        }
        out << "receipt " << o.numbers.receipt << ' ' << o.numbers.posting << Qt::endl;
    }
    return 0;
}

// A workstation that books one closing head and ends at `step` of it, as a program killed there.
int ended_workstation(const QString& root, const QString& at)
{
    reset();
    os::clock::set(now);
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    nelv n(ss, nelv::owner_info{s("s_eod"), true, s("001"), s("001")});
    desk_station d(ss, n);
    fixtures::end_at_step(at);
    const engines::money::desk_outcome o = d.book("25", "-1.5");
    return o ? 0 : 1;
}

}  // namespace

class test_desk_booking : public QObject {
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

    // A desk's first start and end of shift: its rows are made on first use, the start gets
    // a shift record for Z number 1, the end draws Z 1 and completes that record; the heads
    // carry desk, shift, posting and the receipt numbers in turn.
    void first_shift_of_a_desk()
    {
        house_fixture h;
        h.house();
        journal_row(h, 40);
        db::session& ss = h.session();
        desk_station d(ss, h.config(s("s_eod")));
        const engines::money::desk_outcome start = d.book("30");
        QVERIFY2(start, qPrintable(start.told.detail()));
        QCOMPARE(stored(ss, s("SELECT anumber, nnumber, nnumber2, user FROM c_number WHERE field = 'pos-001'")),
                 s("2030061001:1:0:ANNA"));
        QCOMPARE(stored(ss, s("SELECT nnumber, user FROM c_number WHERE field = 'znum-001'")), s("90000000:*SYS2017"));
        QCOMPARE(stored(ss, s("SELECT nnumber, nnumber2 FROM c_number WHERE field = 'journalno'")), s("3:41"));
        QCOMPARE(start.numbers.ident(), s("00107          41"));

        const engines::money::desk_outcome drawer = d.book("40");
        QVERIFY(drawer);
        const engines::money::desk_outcome end = d.book("25", "-3.5");
        QVERIFY2(end, qPrintable(end.told.detail()));
        QCOMPARE(end.numbers.z_row, 90000001LL);

        QCOMPARE(stored(ss, s("SELECT ident, jnumber, transact, jinvno, jposno, jdayno, jblockno, journal, journalno, journalpno, "
                              "jstate, currency, user FROM s_jhead ORDER BY journalpno")),
                 s("00107          41:1:30:1:001:2030061001:0:07:3:41:2:EUR:ANNA "
                   "00107          42:1:40:2:001:2030061001:0:07:3:42:2:EUR:ANNA "
                   "00107          43:1:25:3:001:2030061001:90000001:07:3:43:2:EUR:ANNA"));
        // "30" and "40" have their line without amounts; the closing's lines are the closing's.
        QCOMPARE(stored(ss, s("SELECT ident, jtype, jbuilder, jinvno, jdayno, journalpno, amount, jstate FROM s_journal "
                              "ORDER BY journalpno")),
                 s("00107          41::1:1:2030061001:41:0:2 00107          42::1:2:2030061001:42:0:2"));
        QCOMPARE(stored(ss, s("SELECT journal, jposno, jdayno, znum, jinvnos, pos_version, jinvno, jinvnoe, journalpno, "
                              "journalno, user FROM s_eod")),
                 s("07:001:2030061001:1:1:7.1:3:3:43:3:ANNA"));
        QCOMPARE(stored(ss, s("SELECT nnumber FROM c_number WHERE field = 'znum-001'")), s("90000001"));

        // The next shift's start finds no record for Z 2 and makes one.
        QVERIFY(d.book("30"));
        QCOMPARE(stored(ss, s("SELECT znum, jinvnos, jinvno FROM s_eod ORDER BY znum")), s("1:1:3 2:4:0"));
    }

    // The start of a shift keeps the desk's signature client and the company and location
    // data that shift reports print: a text as it stands (trimmed), a field of the house
    // through "s_firm.<field>", nothing for an entry that is missing.
    void opening_keeps_the_master_data()
    {
        house_fixture h;
        h.house({{s("addr1"), s("Hauptstr. 1")}});
        journal_row(h);
        h.code(s("germany1"), s("001"), s("K1-CLIENT,127.0.0.1,10443,N"));
        h.code(s("germany3"), s("c_name"), s("s_firm.descript"));
        h.code(s("germany3"), s("c_street"), s("S_FIRM.addr1"));
        h.code(s("germany3"), s("c_ustid"), s("  DE123456789  "));
        h.code(s("germany3"), s("l_city"), s("Berlin"));
        db::session& ss = h.session();
        desk_station d(ss, h.config(s("s_eod")));
        QVERIFY(d.book("30"));
        QCOMPARE(stored(ss, s("SELECT pos_serial, name, street, city, ustid, l_name, l_city FROM s_eod")),
                 s("K1-CLIENT:House 001001:Hauptstr. 1::DE123456789::Berlin"));
    }

    // The shared desk "***" of workstations without a desk of their own books as any desk:
    // its counter row is made on first use and numbers its receipts.
    void the_shared_desk_books()
    {
        house_fixture h;
        h.house();
        journal_row(h);
        db::session& ss = h.session();
        desk_station d(ss, h.config(s("s_eod")));
        shift_events::request r;
        r.desk = engines::money::desk_shift::shared_desk();
        r.transact = s("40");
        r.on_closed = desk_event::closed_desk::as_is;
        QVERIFY(d.events.book(r));
        QVERIFY(d.events.book(r));
        QCOMPARE(stored(ss, s("SELECT nnumber FROM c_number WHERE field = 'pos-***'")), s("2"));
        QCOMPARE(stored(ss, s("SELECT jinvno, jposno FROM s_jhead ORDER BY jinvno")), s("1:*** 2:***"));
    }

    // Own numbering: receipts above 50000000 from the own counter, the running one untouched.
    void own_numbering()
    {
        house_fixture h;
        h.house({{s("invno_st"), s("Y")}});
        journal_row(h);
        db::session& ss = h.session();
        desk_station d(ss, h.config(s("s_eod")));
        QVERIFY(d.book("30"));
        QVERIFY(d.book("40"));
        QCOMPARE(stored(ss, s("SELECT jinvno FROM s_jhead ORDER BY journalpno")), s("50000001 50000002"));
        QCOMPARE(stored(ss, s("SELECT nnumber, nnumber2 FROM c_number WHERE field = 'pos-001'")), s("0:2"));
    }

    // What a closed desk does with a booking: refuse it with nothing written, re-open it by
    // the shift advance on the way (never in a German house), open it as the shift form's
    // opening does (which gives up on a desk another workstation opened meanwhile), or book
    // on it as it is.
    void closed_desk_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<QString>("fiscal");
        QTest::addColumn<QString>("anumber");
        QTest::addColumn<QString>("stored_row");
        QTest::addColumn<QString>("heads");
        using cd = desk_event::closed_desk;
        const QString closed = s("2030060905 C");
        QTest::newRow("refused") << int(cd::refuse) << s(" ") << closed << s("2030060905 C:4") << s("");
        QTest::newRow("re-opened on a later day") << int(cd::reopen) << s(" ") << closed << s("2030061001:5")
                                                  << s("5:2030061001");
        QTest::newRow("German house not re-opened") << int(cd::reopen) << s("6") << closed << s("2030060905 C:4") << s("");
        QTest::newRow("German house opened by its shift form") << int(cd::open_shift) << s("6") << closed
                                                               << s("2030061001:5") << s("5:2030061001");
        QTest::newRow("opening a desk opened meanwhile") << int(cd::open_shift) << s(" ") << s("2030061003")
                                                         << s("2030061003:4") << s("");
        QTest::newRow("as it is") << int(cd::as_is) << s(" ") << closed << s("2030060905 C:5") << s("5:2030060905");
    }
    void closed_desk()
    {
        QFETCH(int, policy);
        QFETCH(QString, fiscal);
        QFETCH(QString, anumber);
        QFETCH(QString, stored_row);
        QFETCH(QString, heads);
        house_fixture h;
        h.house({{s("sigcreate"), fiscal}});
        journal_row(h);
        h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), anumber}, {s("nnumber"), dec("4")}});
        db::session& ss = h.session();
        desk_station d(ss, h.config(s("s_eod")));
        engines::money::function_signer device;  // signs everything
        d.booking.set_signer(&device);
        shift_events::request r;
        r.desk = s("001");
        r.transact = s("40");
        r.on_closed = desk_event::closed_desk(policy);
        const engines::money::desk_outcome o = d.events.book(r);
        QCOMPARE(bool(o), !heads.isEmpty());
        if (!o)
            QCOMPARE(o.why(), s(desk_shift_open(anumber) ? "msgbox15" : "msgbox29"));
        QCOMPARE(stored(ss, s("SELECT anumber, nnumber FROM c_number WHERE field = 'pos-001'")), stored_row);
        QCOMPARE(stored(ss, s("SELECT jinvno, jdayno FROM s_jhead")), heads);
        QCOMPARE(stored(ss, s("SELECT nnumber2 FROM c_number WHERE field = 'journalno'")), s(o ? "1" : "0"));
        QVERIFY(!ss.at(s("s_jhead")).has_pending());
    }

    // Refusals: no desk code (nothing booked, no counter row), no journal row, the caller's
    // own refusal from inside the transaction. None leaves a row or a number.
    void refusals_leave_nothing()
    {
        house_fixture h;
        h.house();
        db::session& ss = h.session();
        desk_station d(ss, h.config(s("s_eod")));
        for (const char* desk : {"   ", ""}) {
            shift_events::request r;
            r.desk = s(desk);
            r.transact = s("40");
            const engines::money::desk_outcome o = d.events.book(r);
            QVERIFY(!o);
            QCOMPARE(o.why(), s("msgbox1105"));
        }
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM c_number WHERE field LIKE 'pos-%' OR field LIKE 'znum-%'")), s("0"));

        const engines::money::desk_outcome no_journal = d.book("40");
        QVERIFY(!no_journal);
        QCOMPARE(no_journal.why(), s("msgbox15"));
        QCOMPARE(no_journal.told.reason(), s("msgbox1513"));

        journal_row(h);
        desk_event e;
        e.desk = s("001");
        e.tables = {&ss.at(s("s_jhead"))};
        e.write = [&](const engines::money::desk_numbers&) {
            ss.at(s("s_jhead")).append();
            return s("msgbox77");
        };
        const engines::money::desk_outcome refused = d.booking.book(e);
        QCOMPARE(refused.why(), s("msgbox77"));
        QVERIFY(!ss.at(s("s_jhead")).has_pending());
        QVERIFY(!d.n.c_number().has_pending());
        QCOMPARE(stored(ss, s("SELECT nnumber FROM c_number WHERE field = 'pos-001'")), s("0"));
        QCOMPARE(stored(ss, s("SELECT nnumber2 FROM c_number WHERE field = 'journalno'")), s("0"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead")), s("0"));
    }

    // A desk's counter row the store refuses to make: its error comes back with "msgbox15"
    // (the shift form shows it in the database box), not the "no desk" of a blank code; a
    // booking's failed save carries the store's error too.
    void counter_row_refused_by_the_store()
    {
        house_fixture h;
        h.house();
        db::session& ss = h.session();
        desk_station d(ss, h.config(s("s_eod")));
        QCOMPARE(d.booking.ensure_desk_row(s("   ")).row(), s("msgbox1105"));
        h.refuse(s("c_number"), s("INSERT"), s("NEW.field LIKE 'pos-%'"));
        const framework::outcome made = d.booking.ensure_desk_row(s("001"));
        QVERIFY(!made);
        QVERIFY(made.store_failed());
        QCOMPARE(made.row(), s("msgbox15"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM c_number WHERE field LIKE 'pos-%'")), s("0"));
        h.lift_refusal(s("c_number"));

        journal_row(h);
        QVERIFY(d.booking.ensure_desk_row(s("001")));
        h.refuse(s("s_jhead"), s("INSERT"), s("1 = 1"));
        const engines::money::desk_outcome o = d.book("40");
        QVERIFY(!o);
        QCOMPARE(o.why(), s("msgbox15"));
        QVERIFY(o.failure().store_failed());
        QCOMPARE(o.failure(s("msgbox29")).row(), s("msgbox29"));
    }

    // A German house signs each event after the numbers are drawn: the signature is on the
    // head. A refusing device leaves nothing and says why; a signature whose booking then
    // fails is handed back for the export and nothing else stays either.
    void signing()
    {
        house_fixture h;
        h.house({{s("sigcreate"), s("6")}});
        journal_row(h);
        db::session& ss = h.session();
        desk_station d(ss, h.config(s("s_eod")));
        engines::money::function_signer device;
        QStringList asked, unbooked;
        bool refuse = false;
        device.on_sign = [&](const engines::money::desk_signing& w) {
            // Signed after the numbers: the head in the buffer already carries its receipt.
            asked << w.desk + u'|' + w.process_type + u'|' + w.process_data + u'|' +
                         ss.at(s("s_jhead")).number(s("jinvno")).normalized().to_qstring();
            return refuse ? engines::money::desk_signer::result{false, {}, s("TSE nicht erreichbar")}
                          : engines::money::desk_signer::result{true, s("V0;K1;") + w.process_type + u';' + w.process_data + u';', {}};
        };
        device.on_unbooked = [&](const engines::money::desk_signing& w, const QString& sig, const QString& why) {
            unbooked << w.process_data + u'|' + sig + u'|' + (why.isEmpty() ? s("?") : s("why"));
        };
        d.booking.set_signer(&device);

        QVERIFY(d.book("30"));
        QCOMPARE(asked, QStringList{s("001|SonstigerVorgang|Kasseneroeffnung|1")});
        QCOMPARE(stored(ss, s("SELECT signature FROM s_jhead")), s("V0;K1;SonstigerVorgang;Kasseneroeffnung;"));

        refuse = true;
        const engines::money::desk_outcome o = d.book("25", "-3.5");
        QVERIFY(!o);
        QCOMPARE(o.why(), s("msgbox15"));
        QCOMPARE(o.told.values(), QStringList{s("TSE nicht erreichbar")});
        QCOMPARE(asked.last(), s("001|Kassenbeleg-V1|Beleg^0.00_0.00_0.00_0.00_-3.50^-3.50:Bar|2"));

        // The store refuses the head after it was signed: a second head of the same key.
        refuse = false;
        desk_event e;
        e.desk = s("001");
        e.process_type = s("SonstigerVorgang");
        e.process_data = s("OeffnenSchublade");
        e.tables = {&ss.at(s("s_jhead"))};
        const QString taken = stored(ss, s("SELECT ident FROM s_jhead"));
        e.write = [&](const engines::money::desk_numbers&) {
            db::cursor& hd = ss.at(s("s_jhead"));
            hd.append();
            hd.replace(s("org"), s("001"));
            hd.replace(s("firm"), s("001"));
            hd.replace(s("ident"), taken);
            hd.replace(s("jnumber"), dec("1"));
            return QString();
        };
        const engines::money::desk_outcome dup = d.booking.book(e);
        QVERIFY(!dup);
        QCOMPARE(unbooked.size(), 1);
        QVERIFY2(unbooked.first().startsWith(s("OeffnenSchublade|V0;K1;SonstigerVorgang;OeffnenSchublade;")), qPrintable(unbooked.first()));

        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead")), s("1"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_eod")), s("1"));
        QCOMPARE(stored(ss, s("SELECT nnumber FROM c_number WHERE field IN ('pos-001', 'znum-001', 'journalno') ORDER BY field")),
                 s("3 1 90000000"));
        QCOMPARE(stored(ss, s("SELECT nnumber2 FROM c_number WHERE field = 'journalno'")), s("1"));
        for (db::cursor* c : ss.cursors())
            QVERIFY2(!c->has_pending(), qPrintable(c->alias()));
    }

    // A row another workstation holds (the shift form counting holds its desk row) stops
    // the booking after the lock retry: nothing of it is stored, and once the row is free
    // the same booking goes through with the numbers it would have had.
    void held_row_stops_the_booking_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("desk row") << s("pos-001");
        QTest::newRow("Z row") << s("znum-001");
        QTest::newRow("journal row") << s("journalno");
    }
    void held_row_stops_the_booking()
    {
        QFETCH(QString, row);
        house_fixture h;
        h.house();
        journal_row(h, 5);
        h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2030061001")}});
        h.insert(s("c_number"), {{s("field"), s("znum-001")}, {s("nnumber"), dec("90000000")}});
        db::session other(h.installation());
        db::cursor& held = other.open(s("c_number"));
        held.set_order(s("field"));
        QVERIFY(held.seek(xbase::padr(row, 10)));
        QVERIFY(held.lock());

        db::session& ss = h.session();
        ss.set_lock_timeout(300);
        desk_station d(ss, h.config(s("s_eod")));
        const engines::money::desk_outcome o = d.book("25", "1");
        QVERIFY(!o);
        QVERIFY(o.locked);
        QCOMPARE(o.why(), s("msgbox15"));
        QVERIFY2(o.told.values().contains(row), qPrintable(o.told.detail()));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead")), s("0"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_eod")), s("0"));
        QCOMPARE(stored(ss, s("SELECT nnumber, nnumber2 FROM c_number WHERE field IN ('pos-001', 'znum-001', 'journalno') "
                              "ORDER BY field")),
                 s("3:5 0:0 90000000:0"));

        held.unlock();
        const engines::money::desk_outcome again = d.book("25", "1");
        QVERIFY2(again, qPrintable(again.told.detail()));
        QCOMPARE(again.numbers.receipt, 1LL);
        QCOMPARE(again.numbers.posting, 6LL);
        QCOMPARE(again.numbers.z_row, 90000001LL);
    }

    // Two workstations book at the same moment on one journal, on one desk or on two: every
    // posting number once and none skipped, and so every receipt number of a desk.
    void two_workstations_at_once_data()
    {
        QTest::addColumn<QStringList>("desks");
        QTest::newRow("one desk") << QStringList{s("001"), s("001")};
        QTest::newRow("two desks") << QStringList{s("001"), s("002")};
    }
    void two_workstations_at_once()
    {
        QFETCH(QStringList, desks);
        house_fixture h;
        h.house();
        journal_row(h, 100);
        const int each = 15;
        fixtures::workstations ws(h.root() + s("/go"));
        for (const QString& desk : desks)
            QVERIFY(ws.start({s("book"), h.root(), desk, QString::number(each), h.root() + s("/go")}));
        QVERIFY(ws.ready());
        ws.go();
        std::map<QString, QList<long long>> receipts;
        QList<long long> postings;
        int k = 0;
        for (const auto& [exit_code, lines] : ws.finish()) {
            QVERIFY2(exit_code == 0, qPrintable(lines.join(u'|')));
            QCOMPARE(lines.size(), each);
            for (const QString& l : lines) {
                receipts[desks[k]] << l.section(u' ', 1, 1).toLongLong();
                postings << l.section(u' ', 2, 2).toLongLong();
            }
            ++k;
        }
        std::sort(postings.begin(), postings.end());
        QList<long long> want_p;
        for (int n = 1; n <= 2 * each; ++n)
            want_p << 100 + n;
        QCOMPARE(postings, want_p);
        for (auto& [desk, got] : receipts) {
            std::sort(got.begin(), got.end());
            QList<long long> want_r;
            for (int n = 1; n <= int(got.size()); ++n)
                want_r << n;
            QCOMPARE(got, want_r);
        }
        db::session& ss = h.session();
        QCOMPARE(stored(ss, s("SELECT COUNT(*), MIN(journalpno), MAX(journalpno) FROM s_jhead")), s("30:101:130"));
        QCOMPARE(stored(ss, s("SELECT jposno, jinvno FROM s_jhead GROUP BY jposno, jinvno HAVING COUNT(*) > 1")), s(""));
        QCOMPARE(stored(ss, s("SELECT journalpno FROM s_jhead GROUP BY journalpno HAVING COUNT(*) > 1")), s(""));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_journal")), s("30"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*), SUM(nnumber) FROM c_number WHERE field LIKE 'pos-%'")),
                 desks[0] == desks[1] ? s("1:30") : s("2:30"));
    }

    // A program ended at each step of a closing: before the commit nothing of it is stored
    // (head, lines, shift record, Z, receipt and posting numbers), after it all; its locks
    // go with it, and the next booking takes the next numbers.
    void ended_mid_booking_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("stored_all");
        for (const char* st : {"locked", "numbered", "written", "signed", "saved"})
            QTest::newRow(st) << s(st) << false;
        QTest::newRow("committed") << s("committed") << true;
    }
    void ended_mid_booking()
    {
        QFETCH(QString, step);
        QFETCH(bool, stored_all);
        house_fixture h;
        h.house();
        journal_row(h, 10);
        db::session& ss = h.session();
        {
            desk_station d(ss, h.config(s("s_eod")));
            QVERIFY(d.book("30"));
        }
        QProcess p;
        p.start(qEnvironmentVariable("HQ_TEST_HELPER", QCoreApplication::applicationFilePath()), {s("end"), h.root(), step});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 9);

        const char* heads = stored_all ? "30:1:0 25:2:90000001" : "30:1:0";
        QCOMPARE(stored(ss, s("SELECT transact, jinvno, jblockno FROM s_jhead ORDER BY journalpno")), s(heads));
        QCOMPARE(stored(ss, s("SELECT nnumber FROM c_number WHERE field IN ('pos-001', 'znum-001', 'journalno') ORDER BY field")),
                 s(stored_all ? "3 2 90000001" : "3 1 90000000"));
        QCOMPARE(stored(ss, s("SELECT nnumber2 FROM c_number WHERE field = 'journalno'")), s(stored_all ? "12" : "11"));
        QCOMPARE(stored(ss, s("SELECT jinvnos, jinvno FROM s_eod")), s(stored_all ? "1:2" : "1:0"));

        desk_station d(ss, h.config(s("s_eod")));
        const engines::money::desk_outcome next = d.book("40");
        QVERIFY2(next, qPrintable(next.told.detail()));
        QCOMPARE(next.numbers.receipt, stored_all ? 3LL : 2LL);
        QCOMPARE(next.numbers.posting, stored_all ? 13LL : 12LL);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 7 && QByteArray(argv[1]) == "helper" && QByteArray(argv[2]) == "book")
        return booking_workstation(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]), QByteArray(argv[5]).toInt(),
                                   QString::fromLocal8Bit(argv[6]));
    if (argc == 4 && QByteArray(argv[1]) == "end")
        return ended_workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    test_desk_booking t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_desk_booking.moc"
