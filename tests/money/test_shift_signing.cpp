// Shift events of a German house signed on the desk's signature device (the loopback device):
// the signature record on the head, a device that does not answer stops the booking with its
// text and leaves nothing, and a signature whose booking was then not stored is written to
// the signature error file.
#include <QtTest>

#include <QSysInfo>

#include "engines/money/desk_booking.h"
#include "engines/money/fiscal_de_signer.h"
#include "engines/money/shift_events.h"
#include "fixtures/house_fixture.h"
#include "fixtures/stored_rows.h"
#include "framework/device_secrets.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/signature_errors.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/devices/signature_device.h"
#include "platform/os/clock.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::stored;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// The members are destroyed in reverse order, so the events go before the booking they were given,
// and both go before the device and the house.
struct german_desk {
    house_fixture fx;
    devices::signature_device_server device{s("0a1b2c3d"), s("4711")};
    std::unique_ptr<engines::money::desk_booking> booking;
    std::unique_ptr<engines::money::shift_events> events;

    german_desk()
    {
        // The globals are shared by the whole program, so each desk starts from empty ones and
        // sets what it needs before the booking below is handed them.
        framework::g() = {};
        framework::g().inst.g_aopenpos = s("N");
        framework::g().inst.g_currency = s("EUR ");
        framework::g().inst.g_tsehosts = QSysInfo::machineHostName();
        framework::g().user.g_user = s("CLERK");
        // Started before the germany1 row is written, because that row carries the port the device
        // listens on. Without the device no check here means anything, so the run ends at once.
        if (!device.start())
            qFatal("no loopback device");
        fx.house({{s("sigcreate"), s("6")}});
        // KASSE1 comes back as the second field of each signature record and as pos_serial in
        // s_eod. The last field, TSE1, is the name under which the device's secret is stored next.
        fx.code(s("germany1"), s("001"), s("KASSE1,127.0.0.1,%1,0,TSE1").arg(device.port()));
        QString problem;
        framework::device_secrets::write(fx.root(), s("tse.TSE1"), s("4711"), problem);
        fx.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("1")}});
        db::session& ss = fx.session();
        for (const char* t : {"s_jhead", "s_journal", "s_firm"})
            ss.open(s(t));
        // A seek searches the order that is set, so lkey has to be chosen first. The cursor then
        // stays on the firm's row.
        ss.at(s("s_firm")).set_order(s("lkey"));
        ss.at(s("s_firm")).seek(s("001001"));
        nelv& n = fx.config(s("s_eod"));
        booking = std::make_unique<engines::money::desk_booking>(ss, n, framework::g());
        events = std::make_unique<engines::money::shift_events>(ss, n, *booking);
    }
    engines::money::desk_outcome book(const char* transact, const char* difference = "0")
    {
        engines::money::shift_events::request r;
        r.desk = s("001");
        r.transact = s(transact);
        r.difference = dec(difference);
        return events->book(r);
    }
    // A file that cannot be opened reads as an empty text, so a test looking for an entry fails on
    // its own check.
    QString error_file() const
    {
        QFile f(QDir(fx.root()).filePath(framework::signature_errors::file_name()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

}  // namespace

class test_shift_signing : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { os::clock::reset(); }

    void signed_on_the_device()
    {
        // Each test builds its own desk with a fresh house and device, which is why receipts and
        // signature numbers can be expected to start at 1.
        german_desk d;
        const engines::money::desk_outcome start = d.book("30");
        QVERIFY2(start, qPrintable(start.told.detail()));
        // The difference of -3.5 is signed with two decimals and appears twice in the process
        // data: as the fifth amount, after four of 0.00, and as the cash payment -3.50:Bar.
        const engines::money::desk_outcome end = d.book("25", "-3.5");
        QVERIFY2(end, qPrintable(end.told.detail()));
        const auto rec = d.device.signed_records();
        QCOMPARE(rec.size(), size_t(2));
        QCOMPARE(rec[0].process_data, s("Kasseneroeffnung"));
        QCOMPARE(rec[1].process_data, s("Beleg^0.00_0.00_0.00_0.00_-3.50^-3.50:Bar"));
        // Rows come back joined by blanks, so the split gives one record per head as long as no
        // signature holds a blank. Sorting by journalpno puts the opening first.
        const QStringList heads = stored(d.fx.session(), s("SELECT signature FROM s_jhead ORDER BY journalpno")).split(u' ');
        QCOMPARE(heads.size(), 2);
        QVERIFY2(heads[0].startsWith(s("V0;KASSE1;SonstigerVorgang;Kasseneroeffnung;1;")), qPrintable(heads[0]));
        QVERIFY2(heads[1].startsWith(s("V0;KASSE1;Kassenbeleg-V1;Beleg^0.00_0.00_0.00_0.00_-3.50^-3.50:Bar;2;")),
                 qPrintable(heads[1]));
        // Sections count from zero, so this is the eleventh field of the record. It must equal
        // what the device itself computes for its second record, not just look like a signature.
        QCOMPARE(heads[1].section(u';', 10, 10), d.device.signature_of(rec[1]));
        // One value for the whole table: the opening and the closing event share a single s_eod
        // row.
        QCOMPARE(stored(d.fx.session(), s("SELECT pos_serial FROM s_eod")), s("KASSE1"));
    }

    void device_gone_leaves_nothing()
    {
        german_desk d;
        // One good booking comes first, so the checks below can tell numbers left untouched from
        // numbers never used.
        QVERIFY(d.book("30"));
        d.device.stop();
        const engines::money::desk_outcome o = d.book("40");
        QVERIFY(!o);
        QCOMPARE(o.why(), s("msgbox15"));
        QVERIFY(!o.told.reason().isEmpty());
        db::session& ss = d.fx.session();
        QCOMPARE(stored(ss, s("SELECT COUNT(*), MAX(jinvno) FROM s_jhead")), s("1:1"));
        // Columns are joined by a colon and rows by a blank, with journalno sorted before pos-001.
        // Both counters must read as the first booking left them, so the refused one used up
        // neither a journal place nor a receipt number.
        QCOMPARE(stored(ss, s("SELECT nnumber, nnumber2 FROM c_number WHERE field IN ('pos-001', 'journalno') ORDER BY field")),
                 s("1:1 1:0"));
        QVERIFY2(d.error_file().contains(s("001")), qPrintable(d.error_file()));
    }

    // The device signed, then the store refused the head (its key is taken): the signature
    // is kept in the error file for the export, nothing else of the booking stays.
    void signature_of_a_failed_booking_is_kept()
    {
        german_desk d;
        QVERIFY(d.book("30"));
        db::session& ss = d.fx.session();
        // The ident of the opening's head, used again below so that the second head collides with
        // it.
        const QString taken = stored(ss, s("SELECT ident FROM s_jhead"));
        engines::money::fiscal_de_signer device(d.fx.config(s("s_eod")), framework::g());
        // The event goes straight to the booking here, not through the shift events, so the test
        // attaches a signer itself. The booking gets only a pointer to this local object.
        d.booking->set_signer(&device);
        engines::money::desk_event e;
        e.desk = s("001");
        e.process_type = s("SonstigerVorgang");
        e.process_data = s("OeffnenSchublade");
        e.tables = {&ss.at(s("s_jhead"))};
        // The callback gets the numbers drawn for this booking and fills the head from them. Apart
        // from the ident already in use, the row is an ordinary one.
        e.write = [&](const engines::money::desk_numbers& nb) {
            db::cursor& h = ss.at(s("s_jhead"));
            h.append();
            h.replace(s("org"), s("001"));
            h.replace(s("firm"), s("001"));
            h.replace(s("ident"), taken);
            h.replace(s("jnumber"), dec("1"));
            h.replace(s("jinvno"), xbase::decimal(nb.receipt));
            return QString();
        };
        const engines::money::desk_outcome o = d.booking->book(e);
        // Detached before the first check, since a failing check returns at once. The signer is
        // destroyed before the desk, and the booking would otherwise keep a pointer to an object
        // that is gone.
        d.booking->set_signer(nullptr);
        QVERIFY(!o);
        // One record from the opening and one from the refused event: the device had signed before
        // the store said no, and its count cannot be taken back. That is why the kept signature
        // carries number 2.
        QCOMPARE(d.device.signed_records().size(), size_t(2));
        const QString errors = d.error_file();
        QVERIFY2(errors.contains(s("not booked")) && errors.contains(s("V0;KASSE1;SonstigerVorgang;OeffnenSchublade;2;")),
                 qPrintable(errors));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead")), s("1"));
        // The receipt number is back at 1, so the next booking at this desk leaves no gap.
        QCOMPARE(stored(ss, s("SELECT nnumber FROM c_number WHERE field = 'pos-001'")), s("1"));
    }
};

// Runs on a QCoreApplication without a window system, so no widget may be created in these tests.
QTEST_GUILESS_MAIN(test_shift_signing)
#include "test_shift_signing.moc"
