// The database maintenance dialog: level 30 and an empty window area to open, the pause
// markers while open, an update with nothing to do, a table another workstation holds.
// "test_w_rebuild show" opens the dialog on a fresh house and waits (for a look at it).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "admin/admin_update_forms.h"
#include "admin/w_rebuild.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/globals.h"
#include "framework/pause_markers.h"
#include "platform/db/installation.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"
#include "platform/db/store_settings.h"
#include "platform/db/table_hold.h"

using fixtures::house_fixture;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

struct maintenance_house {
    house_fixture h;
    QString folder;
    QStringList told;  // the message rows and texts shown
    maintenance_house() : folder(h.root() + s("/prog/"))
    {
        QDir().mkpath(folder);
        framework::g().run.g_appdirectory = folder;
        framework::g().user.g_seclevel = s("30");
        nelvform::set_installation(h.installation());
        forms::messages::set_responder([this](const forms::question& q) {
            told << q.message.trimmed();
            return 1;
        });
    }
    ~maintenance_house()
    {
        forms::messages::set_responder({});
        nelvform::set_installation({});
    }
    bool marker() const { return QFile::exists(folder + s("no-kovauto.txt")) && QFile::exists(folder + s("no-updauto.txt")); }
};

}  // namespace

class test_w_rebuild : public QObject {
    Q_OBJECT
private slots:
    void opens_alone_at_level_30_and_keeps_the_markers()
    {
        maintenance_house m;
        framework::g().user.g_seclevel = s("20");
        QVERIFY(!admin::w_rebuild::open_alone());
        QCOMPARE(m.told, QStringList{s("Your security level does not allow the database maintenance.")});
        QVERIFY(!m.marker());
        framework::g().user.g_seclevel = s("30");
        QMdiArea area;
        nelvform::set_mdi_area(&area);
        area.addSubWindow(new QWidget)->show();
        QVERIFY(!admin::w_rebuild::open_alone());  // another window is open
        QVERIFY(m.told.last().startsWith(s("Close every other window")));
        QVERIFY(!m.marker());
        nelvform::set_mdi_area(nullptr);
        {
            // the reservation search bar open (its library tells the registry): the same
            // message, no marker
            bool bar_open = true;
            forms::form_registry::add_open_query(s("m_search"), [&bar_open] { return bar_open; });
            QVERIFY(!admin::w_rebuild::open_alone());
            QVERIFY(m.told.last().startsWith(s("Close every other window")));
            QVERIFY(!m.marker());
            bar_open = false;
            forms::form_registry::add_open_query(s("m_search"), {});
        }
        admin::w_rebuild* f = admin::w_rebuild::open_alone();
        QVERIFY(f);
        QVERIFY(m.marker());
        QCOMPARE(f->windowTitle(), s("Database maintenance"));
        QCOMPARE(f->actions[0]->text().remove(u'&'), s("Operational data"));
        QTest::keyClick(f, Qt::Key_Escape);
        QVERIFY(!m.marker());
    }

    void markers_name_their_owners()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath(s("no-kovauto.txt"));
        // another program of this machine pauses too: its line beside ours
        QProcess other;
        other.start(s("sleep"), {s("60")});
        QVERIFY(other.waitForStarted());
        QVERIFY(framework::pause_markers::write(dir.path(), s("no-kovauto.txt"), s("w_rebuild")));
        {
            QFile f(marker);
            QVERIFY(f.open(QIODevice::Append));
            f.write((QSysInfo::machineHostName() + s(" %1 w_reorg\r\n").arg(other.processId())).toUtf8());
        }
        framework::pause_markers::remove(dir.path(), s("no-kovauto.txt"));
        QVERIFY(QFile::exists(marker));  // the other owner still works
        QVERIFY(framework::pause_markers::present(dir.path(), s("no-kovauto.txt")));
        other.kill();
        other.waitForFinished();
        QVERIFY(!framework::pause_markers::present(dir.path(), s("no-kovauto.txt")));  // only dead owners
        // our next pause takes the dead owner's marker over, and it goes with us
        QVERIFY(framework::pause_markers::write(dir.path(), s("no-kovauto.txt"), s("w_rebuild")));
        framework::pause_markers::remove(dir.path(), s("no-kovauto.txt"));
        QVERIFY(!QFile::exists(marker));
        // a marker made by hand pauses and stays its maker's
        QFile hand(marker);
        QVERIFY(hand.open(QIODevice::WriteOnly));
        hand.close();
        QVERIFY(framework::pause_markers::present(dir.path(), s("no-kovauto.txt")));
        QVERIFY(!framework::pause_markers::write(dir.path(), s("no-kovauto.txt")));
    }

    void actions_on_the_databases()
    {
        maintenance_house m;
        admin::w_rebuild* f = admin::w_rebuild::open_alone();
        QVERIFY(f);
        // nothing differs: the update changes nothing and leaves no copy behind
        QCOMPARE(f->run(2, s("hqvar")), QString());
        QVERIFY(QDir(m.h.installation()->folder(s("hqvar"))).entryList({s("*-before-update-*")}).isEmpty());
        QCOMPARE(f->run(0, s("hqfix")), QString());
        if (db::store_settings::read(m.h.root()).server) {
            // the server's repair: the indexes built again after a copy kept there
            QCOMPARE(f->run(1, s("hqvar")), QString());
            db::session::impl& raw = db::detail::access::of(m.h.session());
            QCOMPARE(raw.st->rows("SELECT count(*) FROM information_schema.schemata WHERE schema_name LIKE 'hqvar_before_repair_%'", {})
                         .at(0, 0)
                         .i,
                     1LL);
        }
        {
            // a table another session holds alone: the table layer's refusal, shown
            db::session other(m.h.installation());
            db::table_hold held(other, s("c_autocode"), db::table_hold::kind::exclusive);
            const QString why = f->run(0, s("hqfix"));
            QVERIFY(why.startsWith(s("File access is denied")));
            QCOMPARE(m.told.last(), why);
        }
        framework::g().user.g_seclevel = s("29");
        QCOMPARE(f->run(0, s("hqvar")), s("level"));
        QCOMPARE(m.told.last(), s("Your security level does not allow the database maintenance."));
        f->close();
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 2 && QByteArray(argv[1]) == "show") {
        maintenance_house m;
        forms::messages::set_responder({});
        admin::w_rebuild* f = admin::w_rebuild::open_alone();
        if (!f)
            return 1;
        f->show_form(nullptr);
        return app.exec();
    }
    test_w_rebuild t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_w_rebuild.moc"
