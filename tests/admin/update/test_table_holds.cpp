// Whole tables held across processes (exclusive open, table lock), the pkey switch beside a
// desk, and the structure update keeping rows, order, deleted marks, keys and next numbers.
#include <algorithm>

#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>
#include <QtTest>

#include "engines/admin/pkey_numbering_switch.h"
#include "engines/admin/version_fixes.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/pkey_numbering.h"
#include "platform/db/schema.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"
#include "platform/db/store_settings.h"
#include "platform/db/structure_update.h"
#include "platform/db/table_hold.h"

using fixtures::house_fixture;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

// Another workstation: opens `table` (and locks its first row with "lock") until `stop`
// appears, or dies when told "die".
int workstation(const QString& mode, const QString& root, const QString& table, const QString& stop)
{
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    db::cursor* opened = nullptr;
    try {
        opened = &ss.open(table);
    } catch (const db::error&) {
        QTextStream(stdout) << "ready refused" << Qt::endl;
        return 3;
    }
    db::cursor& c = *opened;
    if (mode == u"lock") {
        c.go_top();
        if (!c.lock())
            return 2;
    }
    QTextStream(stdout) << "ready" << Qt::endl;
    for (int i = 0; i < 6000 && !QFile::exists(stop); ++i)
        QThread::msleep(10);
    return 0;
}

struct other_desk {
    QProcess p;
    QString stop;
    other_desk(const QString& mode, const QString& root, const QString& table) : stop(root + s("/stop-") + mode)
    {
        QFile::remove(stop);
        p.start(QCoreApplication::applicationFilePath(), {s("helper"), mode, root, table, stop});
        p.waitForReadyRead(20000);
        const QByteArray line = p.readLine();
        if (!line.startsWith("ready"))
            qWarning("the other workstation did not start: %s", p.readAllStandardError().constData());
    }
    void end()
    {
        QFile f(stop);
        f.open(QIODevice::WriteOnly);
        f.close();
        p.waitForFinished(20000);
    }
    void kill()
    {
        p.kill();
        p.waitForFinished(20000);
    }
    ~other_desk()
    {
        if (p.state() != QProcess::NotRunning)
            end();
    }
};

// A board row (s_reser_bo) with the key `pkey` (0: numbered by the store).
void add_path(db::cursor& c, const char* ident, long long pkey)
{
    c.append();
    c.replace(s("org"), value(s("001")));
    c.replace(s("firm"), value(s("001")));
    c.replace(s("ident"), value(s(ident)));
    if (pkey)
        c.replace(s("pkey"), value::integer(pkey));
    c.save();
}

long long key_of(db::session& ss, const char* ident)
{
    db::cursor& c = ss.query(s("k"), s("SELECT pkey FROM s_reser_bo WHERE ident = ?"), {value(s(ident))});
    const long long k = c.eof() ? -1 : c.get(0).number().to_int();
    ss.close(s("k"));
    return k;
}

}  // namespace

class test_table_holds : public QObject {
    Q_OBJECT
private slots:
    void exclusive_open_and_table_lock_across_processes()
    {
        house_fixture h;
        h.insert(s("s_room"), {{s("room"), value(s("101"))}});
        db::session& ss = h.session();
        {
            other_desk desk(s("open"), h.root(), s("s_room"));
            try {
                db::table_hold hold(ss, s("s_room"), db::table_hold::kind::exclusive);
                QFAIL("an exclusive open granted while another workstation has the table open");
            } catch (const db::error& e) {
                QCOMPARE(e.code(), db::errc::locked);
                QVERIFY(e.cause().startsWith(s("File access is denied")));
                QVERIFY(e.cause().contains(s("s_room")));
            }
            // the table lock lets readers be
            QVERIFY(db::table_hold::try_take(ss, s("s_room"), db::table_hold::kind::lock) != nullptr);
            desk.end();
        }
        {
            auto hold = db::table_hold::try_take(ss, s("s_room"), db::table_hold::kind::exclusive);
            QVERIFY(hold);
            // the holder's own session works on, others cannot open the table
            ss.open(s("s_room"), s("mine"));
            ss.close(s("mine"));
            db::session other(h.installation());
            QVERIFY_THROWS_EXCEPTION(db::error, other.open(s("s_room")));
        }
        {
            // alone: the other sessions of this program go on, another program is kept out
            db::session mine(h.installation());
            mine.open(s("s_room"));
            auto alone = db::table_hold::try_take(ss, s("s_room"), db::table_hold::kind::alone);
            QVERIFY(alone);
            db::session more(h.installation());
            more.open(s("s_room"));
            QVERIFY(!db::table_hold::try_take(more, s("s_room"), db::table_hold::kind::exclusive));
            other_desk outside(s("open"), h.root(), s("s_room"));
            QVERIFY(outside.p.waitForFinished(20000));
            QVERIFY(outside.p.exitCode() != 0);  // its open was refused
        }
        {
            other_desk desk(s("open"), h.root(), s("s_room"));
            QVERIFY(!db::table_hold::try_take(ss, s("s_room"), db::table_hold::kind::alone));
        }
        {
            other_desk locker(s("lock"), h.root(), s("s_room"));
            QVERIFY(!db::table_hold::try_take(ss, s("s_room"), db::table_hold::kind::lock));
            // a workstation that dies leaves nothing held (the server lets its locks go once
            // it has seen the connection end, a moment after the process)
            locker.kill();
            QTRY_VERIFY_WITH_TIMEOUT(
                db::table_hold::try_take(ss, s("s_room"), db::table_hold::kind::lock) != nullptr, 10000);
        }
        {
            auto lock = db::table_hold::try_take(ss, s("s_room"), db::table_hold::kind::lock);
            QVERIFY(lock);
            db::session other(h.installation());
            db::cursor& c = other.open(s("s_room"));
            c.go_top();
            other.set_lock_timeout(100);
            QVERIFY(!c.lock());  // record locks wait for the table lock
        }
    }

    void pkey_switched_off_and_on_beside_a_desk()
    {
        house_fixture h;
        db::session& ss = h.session();
        const QStringList tables = engines::admin::pkey_numbering_switch::tables(false);
        {
            other_desk desk(s("open"), h.root(), s("s_reser_bo"));
            QVERIFY_THROWS_EXCEPTION(db::error, engines::admin::pkey_numbering_switch::autoincoff(ss, false));
            // all or none: the tables before it in the list were not switched either
            QVERIFY(db::pkey_numbering::is_on(ss, s("s_auto")));
            QVERIFY(db::pkey_numbering::is_on(ss, s("s_reser_bo")));
        }
        db::session desk(h.installation());
        {
            db::cursor& c = desk.open(s("s_reser_bo"));
            add_path(c, "A", 0);
            add_path(c, "B", 0);
            desk.close(s("s_reser_bo"));
        }
        QCOMPARE(key_of(ss, "B"), 2LL);
        engines::admin::pkey_numbering_switch::autoincoff(ss, false);
        QVERIFY(!db::pkey_numbering::is_on(ss, s("s_reser_bo")));
        QVERIFY(!db::pkey_numbering::is_on(ss, s("c_code_d")));
        {
            db::cursor& c = desk.open(s("s_reser_bo"));
            add_path(c, "C", 500);  // a replayed key, taken as given
            add_path(c, "D", 0);    // none given: max + 1
            c.go_top();
            c.mark_deleted();        // A goes, its key stays counted
            c.save();
            desk.close(s("s_reser_bo"));
        }
        QCOMPARE(key_of(ss, "C"), 500LL);
        QCOMPARE(key_of(ss, "D"), 501LL);
        engines::admin::pkey_numbering_switch::autoincon(ss, false);
        QVERIFY(db::pkey_numbering::is_on(ss, s("s_reser_bo")));
        QCOMPARE(db::pkey_numbering::next_key(ss, s("s_reser_bo")), 502LL);
        {
            db::cursor& c = desk.open(s("s_reser_bo"));
            add_path(c, "E", 7);  // numbering on: the store's key
            desk.close(s("s_reser_bo"));
        }
        QCOMPARE(key_of(ss, "E"), 502LL);
        // off and on again on unchanged data: the next key stays one above the highest
        engines::admin::pkey_numbering_switch::autoincoff(ss, false);
        engines::admin::pkey_numbering_switch::autoincon(ss, false);
        QCOMPARE(db::pkey_numbering::next_key(ss, s("s_reser_bo")), 503LL);
        QCOMPARE(db::pkey_numbering::next_key(ss, s("s_auto")), 1LL);
        // a guest file shared by installations is left alone
        QVERIFY(!engines::admin::pkey_numbering_switch::tables(true).contains(s("s_guest_st")));
    }

    // The renumbering of shared bill keys needs the heads alone: a head table another
    // workstation has open refuses it, and it runs once that one is gone.
    void shared_bill_keys_need_the_heads_alone()
    {
        house_fixture h;
        db::session& ss = h.session();
        other_desk desk(s("open"), h.root(), s("s_jhead"));
        try {
            engines::admin::version_fixes::run(s("updatef260b"), ss, {});
            QFAIL("renumbered while another workstation has the heads open");
        } catch (const db::error& e) {
            QVERIFY(e.cause().startsWith(s("File access is denied")));
        }
        desk.end();
        engines::admin::version_fixes::run(s("updatef260b"), ss, {});
    }

    void structure_update_keeps_rows_order_marks_and_keys()
    {
        house_fixture h;
        db::session& ss = h.session();
        {
            db::cursor& c = ss.open(s("s_reser_bo"), s("p"));
            for (const char* id : {"C", "A", "B"})
                add_path(c, id, 0);
            c.go_top();
            c.skip();
            c.mark_deleted();  // A
            c.save();
            ss.close(s("p"));
        }
        engines::admin::pkey_numbering_switch::autoincoff(ss, false);
        engines::admin::pkey_numbering_switch::autoincon(ss, false);
        // the release's schema: a field added to the paths, another widened
        auto next = std::make_shared<db::schema>(*house_fixture::schema());
        db::table_def paths = next->at(s("s_reser_bo"));
        paths.add_field(db::field_def::text(s("upd_new"), 5));
        next->add(paths);
        auto inst = std::make_shared<db::installation>(h.root(), next);
        {
            other_desk busy(s("open"), h.root(), s("s_reser_bo"));
            db::session up(inst);
            try {
                db::structure_update::run(*inst, up);
                QFAIL("updated while another session has a table open");
            } catch (const db::error& e) {
                QVERIFY(e.cause().startsWith(s("File access is denied")));
            }
        }
        db::session up(inst);
        const db::structure_update_result r = db::structure_update::run(*inst, up);
        QVERIFY(r.report.added_fields.contains(s("hqvar.s_reser_bo.upd_new")));
        db::session after(inst);
        after.set_show_deleted(true);
        db::cursor& c = after.open(s("s_reser_bo"));
        QStringList seen;
        for (bool on = c.go_top(); on; on = c.skip())
            seen << QStringLiteral("%1%2%3").arg(c.text(s("ident")).trimmed()).arg(c.number(s("pkey")).to_int()).arg(c.is_deleted() ? s("*") : s(""));
        QCOMPARE(seen, (QStringList{s("C1"), s("A2*"), s("B3")}));
        QCOMPARE(db::pkey_numbering::next_key(after, s("s_reser_bo")), 4LL);
        // a dated copy of each database, as it was before the update: a file beside it, or
        // on the server a schema of its own
        QCOMPARE(r.copies.size(), 3);
        const bool server = db::store_settings::read(h.root()).server;
        db::session::impl& raw = db::detail::access::of(up);
        const auto rows_in_copy = [&](const QString& copy) {
            return raw.st->rows("SELECT count(*) FROM " + db::connection::quote(copy.mid(7)) + ".s_reser_bo", {}).at(0, 0).i;
        };
        const QString var_copy = *std::find_if(r.copies.begin(), r.copies.end(), [](const QString& c) { return c.contains(s("hqvar")); });
        if (server) {
            QVERIFY2(var_copy.startsWith(s("server:")), qPrintable(var_copy));
            QCOMPARE(rows_in_copy(var_copy), 3LL);
        } else {
            QVERIFY(QFile::exists(var_copy));
        }
        // nothing more to do: no copy is left behind
        after.close(s("s_reser_bo"));
        QVERIFY(db::structure_update::run(*inst, up).copies.isEmpty());
        if (server)
            QCOMPARE(raw.st->rows("SELECT count(*) FROM information_schema.schemata WHERE schema_name LIKE '%before_update%'", {}).at(0, 0).i,
                     3LL);
        // the packing reindex removes the deleted row; the keys go on where they were
        db::structure_update::reindex(up, s("hqvar"), true);
        db::cursor& packed = after.open(s("s_reser_bo"));
        QCOMPARE(packed.count(), 2LL);
        QCOMPARE(db::pkey_numbering::next_key(after, s("s_reser_bo")), 4LL);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "helper")
        return workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                           QString::fromLocal8Bit(argv[5]));
    test_table_holds t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_table_holds.moc"
