// The desk day: the report choices of a desk's shift reports, which shift may be printed,
// the desks of a journal, and the day closing of a desk without a count: the closed mark,
// the Z number of the shift it closes for that shift's last head, a German desk going on to
// its next shift, refusals that leave everything as it was, a row held elsewhere, the lock a
// shift form holds, two workstations closing at once, and a program ended inside a closing.
#include <QtTest>

#include <unistd.h>

#include <QTextStream>

#include "engines/money/desk_booking.h"
#include "engines/money/desk_day.h"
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
#include "platform/xbase/convert.h"

using engines::money::desk_booking;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::stored;
namespace day = engines::money::desk_day;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));

void reset()
{
    framework::g() = {};
    framework::g().inst.g_currency = s("EUR ");
    framework::g().user.g_user = s("ANNA");
}

// A head of a desk event under journal `journal`, number 3, posting `posting`.
void head(house_fixture& h, const char* desk, long long posting, const char* jdayno, long long jblockno = 0,
          const char* journal = "07")
{
    const QString ident = xbase::padr(s(desk) + s(journal), 5) + xbase::padl(QString::number(posting), 12);
    h.insert(s("s_jhead"), {{s("ident"), ident}, {s("jnumber"), dec("1")}, {s("jstate"), s("2")}, {s("transact"), s("40")},
                            {s("journal"), s(journal)}, {s("journalno"), dec("3")}, {s("journalpno"), xbase::decimal(posting)},
                            {s("jposno"), s(desk)}, {s("jdayno"), s(jdayno)}, {s("jblockno"), xbase::decimal(jblockno)}});
}

// House 001/001; journal "07" number 3 at posting 40; desk 001 in shift `anumber` after 12
// receipts; its Z row when `z` is not 0.
void desk(house_fixture& h, const QString& anumber, long long z = 0)
{
    h.house();
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")},
                            {s("nnumber2"), dec("40")}});
    h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), anumber}, {s("nnumber"), dec("12")}});
    if (z)
        h.insert(s("c_number"), {{s("field"), s("znum-001")}, {s("nnumber"), xbase::decimal(z)}, {s("user"), s("*SYS2017")}});
}

struct station {
    nelv& n;
    desk_booking booking;
    day::day_closing closing;
    station(db::session& ss, nelv& config) : n(config), booking(ss, config, framework::g()), closing(ss, config, booking) {}
};

const char* rows_sql = "SELECT field, anumber, nnumber, nnumber2 FROM c_number ORDER BY field";

// A workstation that closes desk 001 once let go: "closed <z>" or "refused <why>".
int closing_workstation(const QString& root, const QString& go)
{
    reset();
    os::clock::set(now);
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    nelv n(ss, nelv::owner_info{s("a_jpos"), true, s("001"), s("001")});
    station st(ss, n);
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    const day::closing_outcome o = st.closing.close(s("001"), false);
    out << (o ? s("closed %1").arg(o.z) : s("refused ") + o.why()) << Qt::endl;
    return 0;
}

// A workstation that closes desk 001 and ends at `step` of it, as a program killed there.
int ended_workstation(const QString& root, const QString& at)
{
    reset();
    os::clock::set(now);
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    nelv n(ss, nelv::owner_info{s("a_jpos"), true, s("001"), s("001")});
    station st(ss, n);
    fixtures::end_at_step(at);
    return st.closing.close(s("001"), false) ? 0 : 1;
}

}  // namespace

class test_desk_day : public QObject {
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

    // The control text of a report choice: layout or folder, selection list, and the journal
    // report's two automatic PDF folders with their one-per-layout flags.
    void report_codes_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("want");  // name|folder|selection|pdf1|each1|pdf2|each2
        QTest::newRow("one layout") << s("s_eod") << s("s_eod|0|||0||0");
        QTest::newRow("folder, accounts") << s("eodset    XS") << s("eodset|1|S||0||0");
        QTest::newRow("full name, no folder") << s("r_journal1 P") << s("r_journal1|0|P||0||0");
        const QString pdfs = xbase::padr(s("r_jour     I"), 20) + xbase::padr(s("pdfday"), 10) + s("N") +
                             QString(9, u' ') + xbase::padr(s("pdfmonth"), 10) + s("Y");
        QTest::newRow("pdf folders") << pdfs << s("r_jour|0|I|pdfday|1|pdfmonth|0");
        QTest::newRow("empty") << QString() << s("|0|||0||0");
    }
    void report_codes()
    {
        QFETCH(QString, control);
        QFETCH(QString, want);
        const day::report_code r = day::report_code::of(control);
        QCOMPARE(QStringList({r.name, QString::number(r.folder), r.selection, r.pdf_folder[0], QString::number(r.pdf_each[0]),
                              r.pdf_folder[1], QString::number(r.pdf_each[1])})
                     .join(u'|'),
                 want);
    }

    // Every earlier shift prints, the current one once it is closed, a later one never, and
    // nothing without a counter text.
    void printable_shifts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<bool>("printable");
        QTest::newRow("earlier shift") << s("2030060902") << s("2030061001") << true;
        QTest::newRow("earlier shift of the day") << s("2030061001") << s("2030061002") << true;
        QTest::newRow("current, open") << s("2030061002") << s("2030061002") << false;
        QTest::newRow("current, closed") << s("2030061002") << s("2030061002 C") << true;
        QTest::newRow("later") << s("2030061003") << s("2030061002 C") << false;
        QTest::newRow("no counter row") << s("2030061001") << QString() << false;
    }
    void printable_shifts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, counter);
        QFETCH(bool, printable);
        QCOMPARE(day::shift_printable(typed, counter), printable);
    }

    // The desks of a journal, each once and in code order, whatever other journals hold; and
    // the head a closing gives the Z number.
    void desks_and_the_shift_head()
    {
        house_fixture h;
        desk(h, s("2030061002"));
        head(h, "003", 5, "2030061001");
        head(h, "001", 7, "2030061002");
        head(h, "001", 3, "2030061001");
        head(h, "002", 9, "2030061001", 0, "06");
        head(h, "015", 11, "2030061001");
        db::session& ss = h.session();
        db::cursor& heads = ss.open(s("s_jhead"));
        QCOMPARE(day::journal_desks(heads, s("07")), (QStringList{s("001"), s("003"), s("015")}));
        QCOMPARE(day::journal_desks(heads, s("06")), QStringList{s("002")});
        QCOMPARE(day::journal_desks(heads, s("05")), QStringList{});
        QCOMPARE(day::journal_desks(heads, s("07"), 2), (QStringList{s("001"), s("003")}));

        const long long last = day::head_for_z(heads, s("07"), s("001"), s("2030061002"));
        QVERIFY(last > 0);
        heads.go_record(last);
        QCOMPARE(heads.number(s("journalpno")).to_int(), 7LL);
        QCOMPARE(day::head_for_z(heads, s("07"), s("001"), s("2030061001")), 0LL);  // not the last head
        QCOMPARE(day::head_for_z(heads, s("07"), s("002"), s("2030061001")), 0LL);  // another journal
        QCOMPARE(day::head_for_z(heads, s("07"), s("016"), s("2030061001")), 0LL);  // no head
    }

    // The closing of an open desk: the closed mark, and the shift's last head numbered with
    // the next Z only when it has none; no receipt, posting or journal number is used.
    void closing_data()
    {
        QTest::addColumn<long long>("z_row");     // 0: the desk never had its Z row
        QTest::addColumn<long long>("blockno");   // of the shift's last head; -1: the last head is of an earlier shift
        QTest::addColumn<long long>("z");
        QTest::addColumn<QString>("znum");        // the Z row afterwards
        QTest::newRow("first Z of a desk") << 0LL << 0LL << 1LL << s("90000001");
        QTest::newRow("next Z") << 90000041LL << 0LL << 42LL << s("90000042");
        QTest::newRow("head numbered already") << 90000041LL << 90000041LL << 0LL << s("90000041");
        QTest::newRow("shift without a head") << 90000041LL << -1LL << 0LL << s("90000041");
    }
    void closing()
    {
        QFETCH(long long, z_row);
        QFETCH(long long, blockno);
        QFETCH(long long, z);
        QFETCH(QString, znum);
        house_fixture h;
        desk(h, s("2030061002"), z_row);
        head(h, "001", 30, "2030061001", 90000040);
        if (blockno >= 0)
            head(h, "001", 38, "2030061002", blockno);
        head(h, "002", 39, "2030061002");
        db::session& ss = h.session();
        station st(ss, h.config(s("a_jpos")));
        const day::closing_outcome o = st.closing.close(s("001"), false);
        QVERIFY2(o, qPrintable(o.told.detail()));
        QCOMPARE(o.anumber, s("2030061002 C"));
        QCOMPARE(o.closed_shift, s("2030061002"));
        QCOMPARE(o.z, z);
        QCOMPARE(stored(ss, s("SELECT anumber, nnumber, nnumber2 FROM c_number WHERE field IN ('pos-001', 'journalno') "
                              "ORDER BY field")),
                 s("07:3:40 2030061002 C:12:0"));
        QCOMPARE(stored(ss, s("SELECT nnumber FROM c_number WHERE field = 'znum-001'")), z_row || z ? znum : QString());
        if (!z_row && z)
            QCOMPARE(stored(ss, s("SELECT user FROM c_number WHERE field = 'znum-001'")), s("*SYS2017"));
        QCOMPARE(stored(ss, s("SELECT jposno, journalpno, jblockno FROM s_jhead ORDER BY journalpno")),
                 blockno >= 0 ? s("001:30:90000040 001:38:%1 002:39:0").arg(z ? 90000000 + z : blockno)
                              : s("001:30:90000040 002:39:0"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_journal")), s("0"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_eod")), s("0"));
    }

    // A German desk goes on to its next shift at once, by the shift advance: the same day's
    // next shift, or shift 01 of today after an earlier day, shift 99 on to the next day's
    // 00; the closed shift's last head gets its Z number.
    void german_desk_goes_on_data()
    {
        QTest::addColumn<QString>("anumber");
        QTest::addColumn<QString>("next");
        QTest::newRow("shift of today") << s("2030061002") << s("2030061003");
        QTest::newRow("shift of yesterday") << s("2030060904") << s("2030061001");
        QTest::newRow("shift 99") << s("2030061099") << s("2030061100");
    }
    void german_desk_goes_on()
    {
        QFETCH(QString, anumber);
        QFETCH(QString, next);
        house_fixture h;
        desk(h, anumber, 90000005);
        head(h, "001", 20, qPrintable(anumber));
        db::session& ss = h.session();
        station st(ss, h.config(s("a_jpos")));
        const day::closing_outcome o = st.closing.close(s("001"), true);
        QVERIFY2(o, qPrintable(o.told.detail()));
        QCOMPARE(o.anumber, next);
        QCOMPARE(o.z, 6LL);
        QCOMPARE(stored(ss, s("SELECT anumber FROM c_number WHERE field = 'pos-001'")), next);
        QCOMPARE(stored(ss, s("SELECT jblockno FROM s_jhead")), s("90000006"));
    }

    // Refusals change nothing: a desk closed already (on another workstation after the form
    // read it: the row is read again under its lock), a desk without counter row (none is
    // made), a workstation without desk, a desk row or Z row held by another workstation.
    void refusals_data()
    {
        QTest::addColumn<QString>("desk");
        QTest::addColumn<QString>("anumber");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("why");
        QTest::newRow("closed already") << s("001") << s("2030061002 C") << QString() << s("msgbox21");
        QTest::newRow("no counter row") << s("004") << s("2030061002") << QString() << s("msgbox19");
        QTest::newRow("no desk") << s("***") << s("2030061002") << QString() << s("msgbox19");
        QTest::newRow("desk row held") << s("001") << s("2030061002") << s("pos-001") << s("msgbox19");
        QTest::newRow("Z row held") << s("001") << s("2030061002") << s("znum-001") << s("msgbox19");
    }
    void refusals()
    {
        QFETCH(QString, desk);
        QFETCH(QString, anumber);
        QFETCH(QString, held);
        QFETCH(QString, why);
        house_fixture h;
        ::desk(h, anumber, 90000005);
        head(h, "001", 20, "2030061002");
        db::session& ss = h.session();
        const QString before = stored(ss, s(rows_sql)) + stored(ss, s("SELECT jblockno FROM s_jhead"));
        db::session other(h.installation());
        db::cursor& rows = other.open(s("c_number"));
        rows.set_order(s("field"));
        if (!held.isEmpty()) {
            QVERIFY(rows.seek(xbase::padr(held, 10)));
            QVERIFY(rows.lock());
        }
        ss.set_lock_timeout(300);
        station st(ss, h.config(s("a_jpos")));
        const day::closing_outcome o = st.closing.close(desk, false);
        QVERIFY(!o);
        QCOMPARE(o.why(), why);
        QCOMPARE(stored(ss, s(rows_sql)) + stored(ss, s("SELECT jblockno FROM s_jhead")), before);
        if (!held.isEmpty()) {
            rows.unlock();
            const day::closing_outcome again = st.closing.close(desk, false);
            QVERIFY2(again, qPrintable(again.told.detail()));
            QCOMPARE(again.z, 6LL);
        }
    }

    // A form that holds the desk row for its whole life (the shift form during its count)
    // closes through the same step and still holds the row afterwards.
    void closing_under_the_forms_lock()
    {
        house_fixture h;
        desk(h, s("2030061002"), 90000005);
        head(h, "001", 20, "2030061002");
        db::session& ss = h.session();
        station st(ss, h.config(s("a_jpos")));
        db::cursor& c = st.n.c_number();
        QVERIFY(st.n.number(s("pos-001")));
        const long long rec = c.recno();
        QVERIFY(c.lock(rec));
        const day::closing_outcome o = st.closing.close(s("001"), false);
        QVERIFY2(o, qPrintable(o.told.detail()));
        QVERIFY(c.is_locked(rec));
        db::session other(h.installation());
        other.set_lock_timeout(200);
        db::cursor& theirs = other.open(s("c_number"));
        QVERIFY(theirs.go_record(rec));
        QVERIFY(!theirs.lock());
        c.unlock(rec);
        QVERIFY(theirs.lock());
        theirs.unlock();
    }

    // Two workstations close one desk at the same moment: it is closed once and its head
    // gets one Z number; the other is told the desk is closed.
    void two_workstations_closing()
    {
        house_fixture h;
        desk(h, s("2030061002"), 90000005);
        head(h, "001", 20, "2030061002");
        fixtures::workstations ws(h.root() + s("/go"));
        for (int k = 0; k < 2; ++k)
            QVERIFY(ws.start({s("close"), h.root(), h.root() + s("/go")}));
        QVERIFY(ws.ready());
        ws.go();
        QStringList said;
        for (const auto& [exit_code, lines] : ws.finish()) {
            QCOMPARE(exit_code, 0);
            said << lines.join(u'|');
        }
        said.sort();
        QCOMPARE(said, (QStringList{s("closed 6"), s("refused msgbox21")}));
        db::session& ss = h.session();
        QCOMPARE(stored(ss, s("SELECT anumber, nnumber FROM c_number WHERE field IN ('pos-001', 'znum-001') ORDER BY field")),
                 s("2030061002 C:12 :90000006"));
        QCOMPARE(stored(ss, s("SELECT jblockno FROM s_jhead")), s("90000006"));
    }

    // A program ended inside a closing: before the commit neither the closed mark nor the Z
    // number is stored, after it both; the desk closes afterwards as if nothing had been.
    void ended_mid_closing_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("stored_all");
        for (const char* st : {"locked", "numbered", "written", "saved"})
            QTest::newRow(st) << s(st) << false;
        QTest::newRow("committed") << s("committed") << true;
    }
    void ended_mid_closing()
    {
        QFETCH(QString, step);
        QFETCH(bool, stored_all);
        house_fixture h;
        desk(h, s("2030061002"), 90000005);
        head(h, "001", 20, "2030061002");
        QProcess p;
        p.start(qEnvironmentVariable("HQ_TEST_HELPER", QCoreApplication::applicationFilePath()), {s("end"), h.root(), step});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 9);
        db::session& ss = h.session();
        QCOMPARE(stored(ss, s("SELECT anumber, nnumber FROM c_number WHERE field IN ('pos-001', 'znum-001') ORDER BY field")),
                 stored_all ? s("2030061002 C:12 :90000006") : s("2030061002:12 :90000005"));
        QCOMPARE(stored(ss, s("SELECT jblockno FROM s_jhead")), stored_all ? s("90000006") : s("0"));
        if (!stored_all) {
            station st(ss, h.config(s("a_jpos")));
            const day::closing_outcome o = st.closing.close(s("001"), false);
            QVERIFY2(o, qPrintable(o.told.detail()));
            QCOMPARE(o.z, 6LL);
        }
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "helper" && QByteArray(argv[2]) == "close")
        return closing_workstation(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc == 4 && QByteArray(argv[1]) == "end")
        return ended_workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    test_desk_day t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_desk_day.moc"
