// The cash drawer: the pulse bytes as a raw job on the receipt printer (the folder backend),
// the desk's drawer code expression, and the broker of the hosted environment.
#include <QDir>
#include <QFile>
#include <QtTest>

#include "framework/nelv.h"
#include "platform/os/com_broker.h"
#include "platform/os/raw_printer.h"
#include "shell/cash_drawer.h"
#include "shell_fixture.h"

using shell::cash_drawer;

namespace {

// Records what the program hands the broker.
struct test_broker : os::com_broker {
    // These hold the last call only; each invoke overwrites them.
    QString progid, method;
    QStringList arguments;
    bool answer = true;
    bool invoke(const QString& p, const QString& m, const QStringList& a) override
    {
        progid = p, method = m, arguments = a;
        return answer;
    }
};

}  // namespace

// Sends drawer pulses through the three ways of opening a drawer and reads back what arrived.
// Printed jobs land as files below the spool folder, one subfolder for each printer, while hosted
// calls end in the recording broker. The spool is shared by all tests and Qt runs the slots in
// declaration order, so later tests find the jobs of earlier ones.
class test_cash_drawer : public QObject {
    Q_OBJECT

    QTemporaryDir spool;
    os::raw_printer::config before;

    QByteArray jobs_of(const QString& printer)
    {
        QByteArray all;
        QDir d(spool.filePath(printer));
        // Sorting by name joins the jobs in the order they were printed, as their numbers are
        // padded with zeros (job-000001).
        for (const QString& f : d.entryList({QStringLiteral("job-*.raw")}, QDir::Files, QDir::Name)) {
            QFile file(d.filePath(f));
            file.open(QIODevice::ReadOnly);
            all += file.readAll();
        }
        return all;
    }

private slots:
    void initTestCase()
    {
        before = os::raw_printer::configuration();
        os::raw_printer::config c;
        c.kind = os::raw_printer::backend::folder;
        c.folder = spool.path();
        os::raw_printer::configure(c);
        // Only this printer gets a folder. One without a folder, such as "nowhere" below, counts
        // as a printer that cannot be opened.
        QDir(spool.path()).mkpath(QStringLiteral("receipt1"));
    }
    void cleanupTestCase() { os::raw_printer::configure(before); }

    void broker_argument_form()
    {
        // The form is Base64 with a blank after every character: "abc" is "YWJj" in Base64 and so
        // eight characters here.
        QCOMPARE(os::com_broker::encode(QStringLiteral("abc")), QStringLiteral("Y W J j "));
        QCOMPARE(os::com_broker::decode(QStringLiteral("Y W J j ")), QStringLiteral("abc"));
        const QString code = QString::fromLatin1(cash_drawer::default_code());
        QCOMPARE(os::com_broker::decode(os::com_broker::encode(code)), code);
    }

    void default_printer_and_code()
    {
        // "*DEFAULT" stands for the printer named in this variable; the blanks after it, as a
        // padded field would have them, must not matter.
        framework::g().user.g_printerposdefault = QStringLiteral("receipt1");
        QVERIFY(cash_drawer::OpenDrawer(QStringLiteral("*DEFAULT  ")));
        // The length is given because the third byte is zero; without it the expected array would
        // end after two bytes. Comparing the whole folder works because this is the first job
        // printed to it.
        QCOMPARE(jobs_of(QStringLiteral("receipt1")), QByteArray("\x1bp\x00\x20\x20", 5));
        QFile name(spool.filePath(QStringLiteral("receipt1/job-000001.txt")));  // the document's name
        QVERIFY(name.open(QIODevice::ReadOnly));
        QCOMPARE(name.readAll(), QByteArray("Open Drawer\n"));
        // a printer that cannot be opened: false, nothing printed
        QVERIFY(!cash_drawer::OpenDrawer(QStringLiteral("nowhere"), QByteArray("x")));
        QVERIFY(!QDir(spool.filePath(QStringLiteral("nowhere"))).exists());
    }

    void hosted_through_the_broker()
    {
        // The variable is looked at on each call, so setting it here diverts the calls below to
        // the broker and removing it at the end restores local printing.
        qputenv("HQ_HOSTED", "1");
        // none installed: the call fails quietly
        QVERIFY(!cash_drawer::OpenDrawer(QStringLiteral("receipt1")));
        test_broker b;
        os::com_broker::set_current(&b);
        QVERIFY(cash_drawer::OpenDrawer(QStringLiteral("receipt1"), QByteArray("\x1bp\x01", 3)));
        QCOMPARE(b.progid + u'.' + b.method, QStringLiteral("RemoteNelv.ClassLib.OpenDrawer"));
        QCOMPARE(b.arguments.size(), 2);
        QCOMPARE(os::com_broker::decode(b.arguments[0]), QStringLiteral("receipt1"));
        QCOMPARE(os::com_broker::decode(b.arguments[1]).toLatin1(), QByteArray("\x1bp\x01", 3));
        // The broker's own answer becomes the result, so a refusal on the other side reaches the
        // caller as false.
        b.answer = false;
        QVERIFY(!cash_drawer::OpenDrawer(QStringLiteral("receipt1")));
        // The broker is a local object known by its address, so it has to be withdrawn before this
        // function returns.
        os::com_broker::set_current(nullptr);
        qunsetenv("HQ_HOSTED");
    }

    void the_desk_drawer_code()
    {
        fixture::desk_installation inst;
        db::cursor& c = inst.table(QStringLiteral("c_code"));
        auto desk = [&c](const char* code, const QString& expression) {
            c.append();
            c.replace(QStringLiteral("field"), QStringLiteral("posd"));
            c.replace(QStringLiteral("code"), QString::fromLatin1(code));
            // The control field has fixed columns: 36 blanks, the printer's name padded to 30,
            // then the code expression from offset 66. "receipt1" is therefore followed by 22
            // blanks.
            c.replace(QStringLiteral("control"), QString(36, u' ') + QStringLiteral("receipt1").leftJustified(30) + expression);
            c.save();
        };
        // CHR(50) is the byte 0x32, so this evaluates to the five bytes 1B 70 01 32 32 checked
        // below.
        desk("P01", QStringLiteral("CHR(27)+'p'+CHR(1)+CHR(50)+CHR(50)"));
        desk("P02", QStringLiteral("CHR(27)+"));
        nelv n(*inst.s, nelv::owner_info{QStringLiteral("s_cash"), false, {}, {}});
        // Earlier tests have printed to this printer too; remembering the bytes lets the check
        // look only at what is added.
        const QByteArray before_jobs = jobs_of(QStringLiteral("receipt1"));
        QVERIFY(cash_drawer::open_for_desk(n, QStringLiteral("P01")));
        QCOMPARE(jobs_of(QStringLiteral("receipt1")).mid(before_jobs.size()), QByteArray("\x1bp\x01\x32\x32", 5));
        // a broken expression opens nothing and is logged
        const QByteArray after = jobs_of(QStringLiteral("receipt1"));
        QVERIFY(!cash_drawer::open_for_desk(n, QStringLiteral("P02")));
        QCOMPARE(jobs_of(QStringLiteral("receipt1")), after);
        QFile log(QDir(inst.dir.path()).filePath(QStringLiteral("LOG/nelverror.txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("OpenDrawer"));
        // no desk entry, or no printer in it: nothing happens
        QVERIFY(!cash_drawer::open_for_desk(n, QStringLiteral("P09")));
    }
};

QTEST_MAIN(test_cash_drawer)
#include "test_cash_drawer.moc"
