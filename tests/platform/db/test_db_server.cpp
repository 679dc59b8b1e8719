// Sessions of several workstations on one installation, as the server has them: each
// process on its own connection. Record locks taken through cursors wait for each other
// and die with their process; a save across the three schemas whose connection drops
// leaves nothing written. Runs on the files as well; the dropped connection is the
// server's alone.
#include <QtTest>

#include <iostream>
#include <string>

#include "db_fixture.h"
#include "fixtures/test_store.h"
#include "platform/db/error.h"
#include "platform/db/internal/pg_store.h"
#include "platform/db/store_settings.h"

using namespace db_test;

namespace {

// Rows of t_code (records 1, 2, ...) for the locks.
void codes(fixture& fx, std::initializer_list<const char*> list)
{
    auto s = fx.open();
    cursor& c = s->open("t_code");
    for (const char* code : list) {
        c.append();
        c.replace("code", QString::fromLatin1(code));
    }
    c.save();
}

void two_codes(fixture& fx) { codes(fx, {"A", "B"}); }

// Roles of the child processes: take a record lock of t_code and give it up when told on
// standard input, or try once to take one.
int own_role(const QString& name, const QStringList& args, const std::shared_ptr<installation>& inst, QTextStream& out)
{
    const long long recno = args.value(0).toLongLong();
    if (name == u"lock-until-told") {
        session s(inst);
        cursor& c = s.open("t_code");
        if (!c.lock(recno))
            return 2;
        out << "locked\n";
        out.flush();
        std::string line;
        std::getline(std::cin, line);
        c.unlock(recno);
        out << "unlocked\n";
        out.flush();
        wait_forever();
    }
    if (name == u"try-lock") {
        session_options o;
        o.lock_timeout_ms = 0;
        session s(inst, o);
        out << (s.open("t_code").lock(recno) ? "locked\n" : "refused\n");
        return 0;
    }
    return not_mine;
}

QString try_lock(fixture& fx, long long recno)
{
    child c({QStringLiteral("try-lock"), fx.dir.path(), QString::number(recno)});
    return c.line();
}

}  // namespace

class test_db_server : public QObject {
    Q_OBJECT

private slots:
    // The second workstation asking for a record another one holds waits, is told of the
    // wait between tries, and gets the lock as soon as the first lets go; from then on the
    // lock is the second's, against every other process.
    void lock_waits_for_the_holder()
    {
        fixture fx;
        two_codes(fx);
        child holder({QStringLiteral("lock-until-told"), fx.dir.path(), QStringLiteral("1")});
        QCOMPARE(holder.line(), QStringLiteral("locked"));
        QCOMPARE(try_lock(fx, 1), QStringLiteral("refused"));

        std::vector<wait_state> waits;
        session_options o;
        o.lock_timeout_ms = 20000;
        o.on_wait = [&](const wait_state& w) {
            if (waits.empty()) {
                holder.p.write("unlock\n");
                holder.p.waitForBytesWritten();
            }
            waits.push_back(w);
            return true;
        };
        auto s = fx.open(o);
        cursor& c = s->open("t_code");
        QVERIFY(c.go_top());
        QVERIFY(c.lock());
        QCOMPARE(holder.line(), QStringLiteral("unlocked"));
        QVERIFY(!waits.empty());
        QVERIFY(waits.front().kind == wait_state::what::record_lock);
        QCOMPARE(waits.front().table, QStringLiteral("t_code"));
        QCOMPARE(waits.front().recno, 1LL);
        QCOMPARE(waits.front().limit_ms, 20000);

        QCOMPARE(try_lock(fx, 1), QStringLiteral("refused"));
        QCOMPARE(try_lock(fx, 2), QStringLiteral("locked"));
        c.unlock();
        QCOMPARE(try_lock(fx, 1), QStringLiteral("locked"));
    }

    // unlock_all lets go of a run of neighbouring records at once: another process gets each
    // of them but the one a second alias of the session holds too, and that one once the
    // session lets go of it. A lock refused to another session of the process leaves no
    // turn behind that would keep the holder from taking its record again.
    void unlock_all_keeps_what_another_alias_holds()
    {
        fixture fx;
        codes(fx, {"A", "B", "C", "D", "E"});
        session_options o;
        o.lock_timeout_ms = 0;
        auto s = fx.open(o);
        cursor& one = s->open("t_code", "one");
        cursor& two = s->open("t_code", "two");
        for (long long r = 1; r <= 5; ++r)
            QVERIFY(one.lock(r));
        QVERIFY(two.lock(3));
        auto neighbour = fx.open(o);
        QVERIFY(!neighbour->open("t_code").lock(2));
        one.unlock(2);
        QVERIFY(one.lock(2));
        QCOMPARE(try_lock(fx, 2), QStringLiteral("refused"));

        one.unlock_all();
        QVERIFY(!one.is_locked(1));
        QVERIFY(two.is_locked(3));
        const struct {
            long long recno;
            const char* answer;
        } after[] = {{1, "locked"}, {2, "locked"}, {3, "refused"}, {4, "locked"}, {5, "locked"}};
        for (const auto& a : after)
            QCOMPARE(try_lock(fx, a.recno), QString::fromLatin1(a.answer));
        QVERIFY(!neighbour->at("t_code").lock(3));
        s->unlock_all();
        QCOMPARE(try_lock(fx, 3), QStringLiteral("locked"));
        QVERIFY(neighbour->at("t_code").lock(3));
    }

    // A workstation that dies holding a lock does not keep it: the next one to ask gets it
    // without waiting out a stale holder.
    void killed_holders_lock_is_free()
    {
        fixture fx;
        two_codes(fx);
        child holder({QStringLiteral("hold-lock"), fx.dir.path(), QStringLiteral("2")});
        QCOMPARE(holder.line(), QStringLiteral("locked"));
        session_options o;
        o.lock_timeout_ms = 0;
        auto s = fx.open(o);
        cursor& c = s->open("t_code");
        QVERIFY(!c.lock(2));
        holder.kill();
        s->set_lock_timeout(10000);
        QVERIFY(c.lock(2));
        QVERIFY(c.is_locked(2));
        QCOMPARE(try_lock(fx, 2), QStringLiteral("refused"));
    }

    // A save of a cursor of each schema whose connection is cut between the writes (from
    // another connection, in the trigger of the last table) writes nothing of any of them,
    // and the session hears of it: the save throws and the buffers stay pending.
    void dropped_connection_mid_save()
    {
        if (!test_store::on_server())
            QSKIP("a connection to drop is the server's");
        fixture fx;
        const store_settings where = store_settings::read(fx.dir.path());
        auto triggers = std::make_shared<trigger_set>();
        int cut = 0;
        triggers->add(QStringLiteral("t_guest"), trigger_kind::insert, [&](const trigger_event&) {
            ++cut;
            pg_store(where).exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                 "WHERE datname = current_database() AND pid <> pg_backend_pid()");
            return true;
        });
        session_options o;
        o.triggers = triggers;
        {
            auto s = fx.open(o);
            cursor& fix = s->open("t_code");
            cursor& var = s->open("t_day");
            cursor& shared = s->open("t_guest");
            fix.append();
            fix.replace("code", QStringLiteral("A"));
            add_day(var, "001", "001", ymd(2030, 6, 10), "G", "1", "R1", 1);
            shared.append();
            shared.replace("guest", QStringLiteral("G"));
            try {
                s->save({&fix, &var, &shared});
                QFAIL("a save on a dropped connection was reported as done");
            } catch (const error& e) {
                QCOMPARE(e.code(), errc::io);
            }
            QCOMPARE(cut, 1);
            QVERIFY(fix.has_pending() && var.has_pending() && shared.has_pending());
        }
        auto s = fx.open();
        for (const char* t : {"t_code", "t_day", "t_guest"})
            QCOMPARE(s->open(QString::fromLatin1(t)).count(), 0LL);
    }
};

int main(int argc, char** argv) { return test_main<test_db_server>(argc, argv, own_role); }
#include "test_db_server.moc"
