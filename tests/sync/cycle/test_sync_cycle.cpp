// The synchronisation run over scripted stand-ins registered in the channel table: what is
// downloaded and uploaded in which order, the house walks and their skips, the cap of a
// block's repeated downloads, the locks (a second session, two runs at once, released after
// a failure), the save of one booking (all or nothing, the next booking number never taken
// back), the working values cleared per connection, and the texts of errors, status lines,
// warnings and the run log as they stand.
#include <QtTest>

#include <QScopeGuard>

#include <deque>
#include <map>

#include "engines/common/notify_command_rule.h"
#include "engines/prices/channel_connections.h"
#include "platform/db/error.h"
#include "platform/db/trigger_set.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "engines/sync/channel_table.h"
#include "engines/sync/configured_selection.h"
#include "platform/os/dial_line.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/sync_run.h"

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const QStringList upload_names{s("internet_one_upload_prices"), s("internet_one_upload_extras"), s("internet_one_upload_mr"),
                               s("internet_one_upload_hk"),     s("internet_one_upload_wr"),     s("internet_one_upload_dn"),
                               s("internet_one_upload_tripadv"), s("internet_one_upload"),       s("internet_one_upload_units")};

// What the stand-ins answer and what they saw.
struct script {
    std::map<QString, std::deque<int>> downloads;  // by connection id; empty: 0
    std::deque<int> allotments;                    // answers of the allotment upload; empty: 0
    int allotments_forever = -2;                   // >= -1: every answer once the list is spent
    std::map<QString, std::function<void(engines::sync::run_context&)>> on_download;
    QStringList log;

    static QString id(engines::sync::run_context& run) { return run.connection().text(s("id")).trimmed(); }

    void install()
    {
        for (const char* type : {"nelv", "hoe", "hw", "howo"})
            engines::sync::channel_table::add(s("internet_one_download_") + s(type), [this](engines::sync::run_context& run) {
            const QString i = id(run);
            log << s("dl ") + i;
            if (auto it = on_download.find(i); it != on_download.end())
                it->second(run);
            auto& q = downloads[i];
            if (q.empty())
                return 0;
            const int r = q.front();
            if (q.size() > 1)
                q.pop_front();
            return r;
        });
        for (const QString& name : upload_names)
            engines::sync::channel_table::add(name, [this, name](engines::sync::run_context& run) {
                QString shortname = name.mid(QStringLiteral("internet_one_upload").size());
                shortname = shortname.isEmpty() ? s("allot") : shortname.mid(1);
                log << shortname + u' ' + id(run);
                if (name != u"internet_one_upload")
                    return 0;
                if (allotments.empty())
                    return allotments_forever >= -1 ? allotments_forever : 0;
                const int r = allotments.front();
                allotments.pop_front();
                return r;
            });
    }
    static void uninstall()
    {
        for (const char* type : {"nelv", "hoe", "hw", "howo"})
            engines::sync::channel_table::remove(s("internet_one_download_") + s(type));
        for (const QString& name : upload_names)
            engines::sync::channel_table::remove(name);
    }
};

// "id|server|house|stype|paths[|org firm]": paths d download, x allotments, p prices, u units.
void connection(fixtures::house_fixture& f, const QString& row)
{
    const QStringList p = row.split(u'|');
    const QString paths = p.value(4);
    const QString house = p.value(5, s("001001"));
    fixtures::row r{{s("id"), p[0]},
                    {s("is_enabled"), true},
                    {s("in_server"), p[1]},
                    {s("in_house"), p[2]},
                    {s("in_stype"), p[3]},
                    {s("org"), house.left(3)},
                    {s("firm"), house.mid(3, 3)},
                    {s("altregcode"), s("AL")},
                    {s("in_count"), xbase::decimal(50)}};
    const std::pair<QChar, const char*> fields[] = {{u'd', "in_path"}, {u'x', "in_path_ex"}, {u'p', "in_path_pr"}, {u'u', "in_path_un"}};
    for (const auto& [c, field] : fields)
        if (paths.contains(c))
            r.push_back({s(field), s("/") + s(field)});
    f.insert(s("s_internet"), r);
}

// A dial-up line that answers as told and writes down what it was asked.
struct fake_line : os::dial_line {
    int answer = 0;
    bool up = false;
    QStringList asked;
    QString entry() const override { return QStringLiteral("Line1"); }
    bool connected() override { return up; }
    int connect() override
    {
        asked << QStringLiteral("connect");
        up = answer == 0;
        return answer;
    }
    void disconnect() override
    {
        asked << QStringLiteral("disconnect");
        up = false;
    }
};

struct run_setup {
    fixtures::house_fixture f;
    QTemporaryDir logs;
    script sc;
    QStringList walks;
    std::unique_ptr<engines::sync::sync_run> run;

    run_setup()
    {
        framework::g().inst.g_language = s("E ");
        f.house();
        sc.install();
    }
    ~run_setup() { script::uninstall(); }
    QString log_file() const { return logs.filePath(s("kovautoerror.txt")); }
    os::dial_line* line = nullptr;
    engines::sync::sync_run& make(bool real_walks = false)
    {
        engines::sync::sync_run::options o;
        o.dial = line;
        o.root = f.root();
        o.autorun = true;
        o.log_file = log_file();
        o.user = s("*KOVAUTO");
        if (!real_walks)
            o.walk = [this](const QString& name, const QString& house) { walks << name + u' ' + house; };
        run = std::make_unique<engines::sync::sync_run>(f.session(), f.config(s("m_internet")), o);
        return *run;
    }
    QString run_log() const
    {
        QFile file(log_file());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

std::deque<int> ints(const QString& text)
{
    std::deque<int> out;
    for (const QString& t : text.split(u',', Qt::SkipEmptyParts))
        out.push_back(t.toInt());
    return out;
}

// An allotment head of house 001/001 stored at another desk.
void store_head(db::cursor& q, const QString& ident, const QString& reg)
{
    q.append();
    q.replace(s("org"), s("001"));
    q.replace(s("firm"), s("001"));
    q.replace(s("ident"), fixtures::house_fixture::ident(ident));
    q.replace(s("reg"), reg);
    q.save();
}

}  // namespace

class test_sync_cycle : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        os::clock::reset();
        framework::run_log::set_sink({});
    }

    // The order of a run's steps over scripted answers: connections, downloads by id
    // ("A1=1,0;A2=0": answers in turn, the last repeated), allotment answers in turn, and
    // the steps expected (downloads, uploads and house walks).
    void cycle_order_data()
    {
        QTest::addColumn<QStringList>("connections");
        QTest::addColumn<QString>("downloads");
        QTest::addColumn<QString>("allotments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no connection") << QStringList() << QString() << QString() << QString();
        QTest::newRow("two blocks, one upload sequence each")
            << QStringList{s("A1|srv1|h1|A|dxp"), s("A2|srv1|h1|A|dx"), s("B1|srv2|h2|E|dxp")} << QString() << QString()
            << s("dl A1, dl A2, dl B1, update_prices 001001, update_floats 001001, "
                 "tripadv A2, allot A2, tripadv B1, allot B1");
        QTest::newRow("allotment sent: the block again, a second sequence only after bookings")
            << QStringList{s("A1|srv1|h1|A|dxpu"), s("A2|srv1|h1|A|dxpu")} << s("A1=0,1,0;A2=0") << s("1,1")
            << s("dl A1, dl A2, update_prices 001001, update_floats 001001, "
                 "prices A2, tripadv A2, allot A2, units A2, dl A1, dl A2, tripadv A2, allot A2, units A2, dl A1, dl A2");
        QTest::newRow("empty download path: no download, no walk, still its upload sequence")
            << QStringList{s("A1|srv1|h1|A|x")} << QString() << QString() << s("tripadv A1, allot A1");
        QTest::newRow("letter case and trailing blanks of the block keys")
            << QStringList{s("A1|srv1|h1|A|dx"), s("A2|srv1|H1|A|dx"), s("A3|srv1|H1   |A|dx")} << QString() << QString()
            << s("dl A2, dl A3, dl A1, update_prices 001001, update_floats 001001, "
                 "tripadv A3, allot A3, tripadv A1, allot A1");
        QTest::newRow("another channel type: no price upload")
            << QStringList{s("W1|srv1|h1|Z|dxpu")} << QString() << QString()
            << s("dl W1, update_prices 001001, update_floats 001001, tripadv W1, allot W1");
        QTest::newRow("a failed download: no walk, no upload pass")
            << QStringList{s("A1|srv1|h1|A|dx"), s("A2|srv1|h1|A|dx")} << s("A1=-1") << QString() << s("dl A1");
        QTest::newRow("a failed allotment upload ends the pass")
            << QStringList{s("A1|srv1|h1|A|dx"), s("B1|srv2|h2|A|dx")} << QString() << s("-1")
            << s("dl A1, dl B1, update_prices 001001, update_floats 001001, tripadv A1, allot A1");
    }
    void cycle_order()
    {
        QFETCH(QStringList, connections);
        QFETCH(QString, downloads);
        QFETCH(QString, allotments);
        QFETCH(QString, expected);
        run_setup r;
        for (const QString& c : connections)
            connection(r.f, c);
        for (const QString& d : downloads.split(u';', Qt::SkipEmptyParts))
            r.sc.downloads[d.section(u'=', 0, 0)] = ints(d.section(u'=', 1));
        r.sc.allotments = ints(allotments);
        engines::sync::sync_run& run = r.make();
        const bool fails = downloads.contains(s("-1")) || allotments.contains(s("-1"));
        QCOMPARE(run.internet_do_all(), fails ? 0 : 1);
        // the walks run between the passes: merge them into the log where they stand
        QStringList steps;
        const int downloads_of_pass1 = int(connections.filter(QRegularExpression(s("\\|[^|]*d[^|]*$"))).size());
        for (int i = 0; i < r.sc.log.size(); ++i) {
            if (i == downloads_of_pass1)
                steps << r.walks;
            steps << r.sc.log[i];
        }
        if (r.sc.log.size() <= downloads_of_pass1)
            steps << r.walks;
        QCOMPARE(steps.join(s(", ")), expected);
        if (!fails && connections.isEmpty())
            QCOMPARE(run.status_lines(), QStringList{s("Bookings imported: 0")});
    }

    // The web payments a stopped run left owed are taken up at each connection that
    // downloads, before its download; the tourism report's connection takes none up.
    void owed_payments_before_each_download()
    {
        run_setup r;
        connection(r.f, s("A1|srv1|h1|A|dx"));
        connection(r.f, s("N1|srv2|h2|N|d"));
        connection(r.f, s("X1|srv3|h3|A|x"));
        engines::sync::channel_table::add(s("internet_pending_payments"), [&r](engines::sync::run_context& run) {
            r.sc.log << s("owed ") + script::id(run);
            return 0;
        });
        const auto remove = qScopeGuard([] { engines::sync::channel_table::remove(s("internet_pending_payments")); });
        QCOMPARE(r.make().internet_do_all(), 1);
        QCOMPARE(r.sc.log.filter(s("owed")), QStringList{s("owed A1")});
        QCOMPARE(r.sc.log.indexOf(s("owed A1")) + 1, r.sc.log.indexOf(s("dl A1")));
    }

    // An allotment upload that always sends while every repeated download brings bookings:
    // the block is downloaded again 20 times, then a warning and the run goes on.
    void repeated_downloads_capped()
    {
        run_setup r;
        connection(r.f, s("A1|srv1|h1|A|dx"));
        connection(r.f, s("B1|srv2|h2|A|dx"));
        r.sc.downloads[s("A1")] = {1};
        r.sc.allotments_forever = 1;
        engines::sync::sync_run& run = r.make();
        QCOMPARE(run.internet_do_all(), 1);
        QCOMPARE(int(r.sc.log.filter(s("dl A1")).size()), 1 + 20);
        QCOMPARE(int(r.sc.log.filter(s("allot A1")).size()), 21);
        QVERIFY(r.sc.log.contains(s("allot B1")));
        QCOMPARE(run.warnings_text(), s("Block srv1 h1: stopped after 20 repeats"));
        QCOMPARE(run.booking_count(), 1 + 20);
        QCOMPARE(run.status_lines().last(), s("Bookings imported: 21"));
    }

    // A connection's warning (the login in the clear) is said at its first download of a run,
    // not again at each of the block's repeats; each connection says its own, and the next
    // run says them again.
    void connection_warnings_once_a_run()
    {
        run_setup r;
        connection(r.f, s("A1|srv1|h1|A|dx"));
        connection(r.f, s("B1|srv2|h2|A|dx"));
        r.sc.downloads[s("A1")] = {1, 1, 1, 0};
        r.sc.allotments_forever = 1;
        for (const char* id : {"A1", "B1"})
            r.sc.on_download[s(id)] = [](engines::sync::run_context& run) { run.connection_warning(s("sent in the clear")); };
        engines::sync::sync_run& run = r.make();
        const QString once = s("A1: sent in the clear\r\nB1: sent in the clear");
        QCOMPARE(run.internet_do_all(), 1);
        QVERIFY(r.sc.log.filter(s("dl A1")).size() > 1);
        QCOMPARE(run.warnings_text(), once);
        QCOMPARE(run.internet_do_all(), 1);
        QCOMPARE(run.warnings_text(), once);
    }

    // One run object serves the form's runs and keeps what an idle run would read again (the
    // connections' copy and their records, the houses' pseudo-fields, the status texts): a
    // change committed between two runs by another desk, or written by this desk during the
    // first, shows in the second.
    void kept_answers_follow_changes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("downloads");   // of the second run
        QTest::addColumn<QString>("status");      // a status line of the second run
        QTest::addColumn<QString>("fromd");       // the house's pseudo-field after it
        QTest::newRow("nothing changed") << QString() << s("dl A1, dl A2") << s("A1: downloading bookings") << QString();
        QTest::newRow("a connection disabled") << s("disable") << s("dl A1") << s("A1: downloading bookings") << QString();
        QTest::newRow("a connection added") << s("add") << s("dl A1, dl A2, dl A3") << s("A3: downloading bookings") << QString();
        QTest::newRow("a download path emptied") << s("no path") << s("dl A1") << s("A1: downloading bookings") << QString();
        QTest::newRow("a status text changed") << s("status") << s("dl A1, dl A2") << s("A1: fetching") << QString();
        QTest::newRow("a pseudo-field configured") << s("fromd") << s("dl A1, dl A2") << s("A1: downloading bookings") << s("ruser01");
        QTest::newRow("this desk's stamp in the first run") << s("own stamp") << s("dl A1, dl A2") << s("A1: downloading bookings")
                                                           << QString();
    }
    void kept_answers_follow_changes()
    {
        QFETCH(QString, change);
        QFETCH(QString, downloads);
        QFETCH(QString, status);
        QFETCH(QString, fromd);
        run_setup r;
        connection(r.f, s("A1|srv1|h1|A|d"));
        connection(r.f, s("A2|srv1|h1|A|d"));
        const xbase::datetime stamped = xbase::datetime::from_parts(xbase::date::from_ymd(2030, 6, 10), 9, 30, 0);
        if (change == u"own stamp")
            r.sc.on_download[s("A1")] = [&](engines::sync::run_context& run) {
                run.stored_connection().replace(s("lastpdate"), xbase::value(stamped));
                run.session().save({&run.stored_connection()});
            };
        engines::sync::sync_run& run = r.make();
        QCOMPARE(run.internet_do_all(), 1);
        r.sc.on_download.clear();
        QCOMPARE(r.sc.log.filter(s("dl ")), (QStringList{s("dl A1"), s("dl A2")}));
        QCOMPARE(run.fromd(), QString());
        {
            db::session other(r.f.installation());
            if (change == u"disable")
                other.execute(s("UPDATE s_internet SET is_enabled = ? WHERE id = ?"), {xbase::value(false), s("A2")});
            if (change == u"no path")
                other.execute(s("UPDATE s_internet SET in_path = ? WHERE id = ?"), {s(""), s("A2")});
            if (change == u"status")
                other.execute(s("UPDATE c_code_d SET descript = ? WHERE field = ? AND code = ? AND language = ?"),
                              {s("fetching"), s("in_status"), s("2"), s("E ")});
            const auto add = [&other](const char* table, const fixtures::row& fields) {
                db::cursor& c = other.open(s(table));
                c.append();
                for (const auto& [name, v] : fields)
                    c.replace(name, v);
                c.save();
            };
            if (change == u"add")
                add("s_internet", {{s("id"), s("A3")}, {s("is_enabled"), true}, {s("in_server"), s("srv1")}, {s("in_house"), s("h1")},
                                   {s("in_stype"), s("A")}, {s("org"), s("001")}, {s("firm"), s("001")}, {s("in_path"), s("/in_path")}});
            if (change == u"fromd")
                add("c_check", {{s("pool"), QString()}, {s("form"), s("m_internet")}, {s("field"), s("fromd")}, {s("adefault"), s("RUSER01")}});
        }
        // the second run's view of the first connection, as its download sees it
        xbase::datetime seen;
        r.sc.on_download[s("A1")] = [&](engines::sync::run_context& ctx) { seen = ctx.connection().stamp(s("lastpdate")); };
        r.sc.log.clear();
        QCOMPARE(run.internet_do_all(), 1);
        QCOMPARE(r.sc.log.filter(s("dl ")).join(s(", ")), downloads);
        QVERIFY2(run.status_lines().contains(status), qPrintable(run.status_lines().join(u'\n')));
        QCOMPARE(run.fromd(), fromd);
        QCOMPARE(seen, change == u"own stamp" ? stamped : xbase::datetime());
    }

    // House sets: a pending payment holds the house's allotment upload (units still go) and
    // its floats without a word; a booking not allocated holds the floats with a warning.
    void house_walk_skips()
    {
        run_setup r;
        r.f.house_of(s("001"), s("002"));
        connection(r.f, s("A1|srv1|h1|A|dxu"));
        connection(r.f, s("B1|srv1|h2|A|dx|001002"));
        r.sc.on_download[s("A1")] = [](engines::sync::run_context& run) { run.hold_uploads(run.house()); };
        r.sc.on_download[s("B1")] = [](engines::sync::run_context& run) { run.hold_floats(run.house()); };
        engines::sync::sync_run& run = r.make();
        framework::g().inst.g_mysql = s("mirror");  // the guest mirror is pulled first
        const int result = run.internet_do_all();
        framework::g().inst.g_mysql.clear();
        QCOMPARE(result, 1);
        QCOMPARE(r.walks, (QStringList{s("mysqlsync 001001"), s("mysqlsync 001002"), s("update_prices 001001"),
                                       s("update_prices 001002")}));
        QCOMPARE(r.sc.log.mid(2), (QStringList{s("tripadv A1"), s("units A1"), s("tripadv B1"), s("allot B1")}));
        QCOMPARE(run.warnings_text(),
                 s("-----\r\nSome bookings in 001/002 couldn't be allocated.\r\n"
                   "Therefore float allotments in 001/002 can't be calculated.\r\n"
                   "Please allocate open bookings before the next booking download or float allotment calculation!\r\n-----\r\n"
                   "-----\r\nThere is a pending booking waiting for payment in 001/001.\r\n"
                   "Therefore allotments haven't been updated.\r\nPlease retry in about 15 minutes!\r\n-----"));
        QVERIFY(!run.status_lines().contains(s("Floating allotments 001/001")));
    }

    // The real walks of a downloaded house without prices or allotments, and the status
    // lines of a run as they stand.
    void real_walks_and_status_lines()
    {
        run_setup r;
        connection(r.f, s("A1|srv1|h1|A|dx"));
        engines::sync::sync_run& run = r.make(true);
        QCOMPARE(run.internet_do_all(), 1);
        QCOMPARE(run.status_lines(), (QStringList{s("Server: srv1"), s("A1: downloading bookings"), s("Floating allotments 001/001"),
                                                  s("Server: srv1"), s("Bookings imported: 0")}));
        run.display_status(s("Uploading allotments ...   "));
        run.display_status(s(" ok."), 1);
        QCOMPARE(run.status_lines().last(), s("Uploading allotments ... ok."));
        run.display_status(s("replaced"), 2);
        QCOMPARE(run.status_lines().last(), s("replaced"));
        QCOMPARE(r.run_log(), QString());
    }

    // A lock held by another workstation ends the pass with its error; whatever ends the run
    // lets go of every lock it took; a second run while the first holds its locks fails on
    // the first one.
    void locks()
    {
        run_setup r;
        r.f.session().set_lock_timeout(200);
        connection(r.f, s("A1|srv1|h1|A|dx"));
        r.f.insert(s("s_quota"), {{s("ident"), fixtures::house_fixture::ident(s("Q1"))}, {s("reg"), s("7")}});
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 30, 5)));
        {
            db::session other(r.f.installation());
            db::cursor& q = other.open(s("s_quota"));
            q.go_top();
            QVERIFY(q.lock());
            engines::sync::sync_run& run = r.make();
            QCOMPARE(run.internet_do_all(), 0);
            QCOMPARE(run.error_shown(), s("Allotment 001/001/7 is locked elsewhere (#702)"));
            QVERIFY(r.sc.log.isEmpty());
        }
        QCOMPARE(r.run_log().section(u' ', 2), s("Error: 702 Allotment 001/001/7 is locked elsewhere\r\n\r\n"));
        // a run that failed in its download holds nothing afterwards
        r.sc.downloads[s("A1")] = {-1};
        QCOMPARE(r.make().internet_do_all(), 0);
        {
            db::session other(r.f.installation());
            other.set_lock_timeout(200);
            db::cursor& q = other.open(s("s_quota"));
            q.go_top();
            QVERIFY(q.lock());
            db::cursor& c = other.open(s("s_internet"));
            c.go_top();
            QVERIFY(c.lock());
        }
        // two runs at once: the second, started while the first downloads, finds the first's locks
        r.sc.downloads[s("A1")] = {0};
        db::session second_session(r.f.installation());
        second_session.set_lock_timeout(200);
        nelv second_config(second_session, nelv::owner_info{s("m_internet"), true, {}, {}});
        QString second_error;
        r.sc.on_download[s("A1")] = [&](engines::sync::run_context&) {
            engines::sync::sync_run::options o;
            o.root = r.f.root();
            o.walk = [](const QString&, const QString&) {};
            engines::sync::sync_run second(second_session, second_config, o);
            QCOMPARE(second.internet_do_all(), 0);
            second_error = second.error_shown();
        };
        QCOMPARE(r.make().internet_do_all(), 1);
        QCOMPARE(second_error, s("Allotment 001/001/7 is locked elsewhere (#702)"));
    }

    // An allotment head of the house stored by another desk while the run goes is locked at
    // the house's next visit, as the heads found at its first.
    void head_stored_meanwhile_locked()
    {
        run_setup r;
        connection(r.f, s("A1|srv1|h1|A|d"));
        connection(r.f, s("A2|srv1|h1|A|d"));
        r.f.insert(s("s_quota"), {{s("ident"), fixtures::house_fixture::ident(s("Q1"))}, {s("reg"), s("7")}});
        db::session other(r.f.installation());
        other.set_lock_timeout(200);
        db::cursor& q = other.open(s("s_quota"));
        r.sc.on_download[s("A1")] = [&](engines::sync::run_context&) {
            store_head(q, s("Q2"), s("8"));
        };
        QStringList held;
        r.sc.on_download[s("A2")] = [&](engines::sync::run_context&) {
            for (bool on = q.go_top(); on && !q.eof(); on = q.skip())
                if (!q.lock())
                    held << q.text(s("reg")).trimmed();
        };
        QCOMPARE(r.make().internet_do_all(), 1);
        QCOMPARE(held, (QStringList{s("7"), s("8")}));
    }

    // The heads' numbers a run keeps for the next while s_quota stands: what another desk
    // does to the heads between two runs of one object is seen by the second, a head stored
    // locked, a head moved to another house left alone; a commit of another table of the file
    // leaves the heads as they are.
    void heads_kept_between_runs()
    {
        run_setup r;
        connection(r.f, s("A1|srv1|h1|A|d"));
        r.f.insert(s("s_quota"), {{s("ident"), fixtures::house_fixture::ident(s("Q1"))}, {s("reg"), s("7")}});
        db::session other(r.f.installation());
        other.set_lock_timeout(200);
        db::cursor& q = other.open(s("s_quota"));
        QStringList held;
        r.sc.on_download[s("A1")] = [&](engines::sync::run_context&) {
            held.clear();
            for (bool on = q.go_top(); on && !q.eof(); on = q.skip())
                if (!q.lock())
                    held << q.text(s("firm")).trimmed() + u'/' + q.text(s("reg")).trimmed();
            other.unlock_all();
        };
        engines::sync::sync_run& run = r.make();
        QCOMPARE(run.internet_do_all(), 1);
        QCOMPARE(held, QStringList{s("001/7")});
        store_head(q, s("Q2"), s("8"));
        QCOMPARE(run.internet_do_all(), 1);
        QCOMPARE(held, (QStringList{s("001/7"), s("001/8")}));
        db::cursor& reser = other.open(s("s_reser"));
        reser.append();
        reser.replace(s("org"), s("001"));
        reser.replace(s("firm"), s("001"));
        reser.replace(s("ident"), fixtures::house_fixture::ident(s("I1")));
        reser.save();
        QCOMPARE(run.internet_do_all(), 1);
        QCOMPARE(held, (QStringList{s("001/7"), s("001/8")}));
        QVERIFY(q.go_top());
        QVERIFY(q.lock());
        q.replace(s("firm"), s("002"));
        q.save();
        other.unlock_all();
        QCOMPARE(run.internet_do_all(), 1);
        QCOMPARE(held, QStringList{s("001/8")});
    }

    // The dial-up line: a failed connect ends the run before anything else; a line the run
    // brought up goes down at its end, also when the run ends by an exception, which lets go
    // of every lock as well.
    void dial_up_and_exceptions()
    {
        run_setup r;
        connection(r.f, s("A1|srv1|h1|A|dx"));
        r.f.insert(s("s_quota"), {{s("ident"), fixtures::house_fixture::ident(s("Q1"))}, {s("reg"), s("7")}});
        fake_line line;
        r.line = &line;
        line.answer = 3;
        QCOMPARE(r.make().internet_do_all(), -1);
        QCOMPARE(r.run->error_shown(), s("Dialling Line1 failed (#3)"));
        QCOMPARE(r.run->status_lines(), QStringList{s("Dialling ...")});
        QVERIFY(r.sc.log.isEmpty());
        line.answer = 0;
        QCOMPARE(r.make().internet_do_all(), 1);
        QCOMPARE(line.asked, (QStringList{s("connect"), s("connect"), s("disconnect")}));
        r.sc.on_download[s("A1")] = [](engines::sync::run_context&) { throw std::runtime_error("broken answer"); };
        bool thrown = false;
        try {
            r.make().internet_do_all();
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(!r.run->running());
        QVERIFY(!line.up);
        db::session other(r.f.installation());
        other.set_lock_timeout(200);
        db::cursor& q = other.open(s("s_quota"));
        q.go_top();
        QVERIFY(q.lock());
    }

    // The save of one booking fails at its tenth table: nothing of it is stored, every
    // buffer is reverted (the next booking number too, so the booking comes again), and the
    // run log holds exactly the save's record and the caller's.
    void save_fails_at_tenth_table()
    {
        run_setup r;
        connection(r.f, s("A1|srv1|h1|A|dx"));
        r.f.refuse(s("s_quota_d"), s("INSERT"), s("1 = 1"));
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 30, 5)));
        bool saved = true;
        r.sc.on_download[s("A1")] = [&](engines::sync::run_context& run) {
            db::cursor& reser = run.table(s("s_reser"));
            reser.append();
            reser.replace(s("org"), s("001"));
            reser.replace(s("firm"), s("001"));
            reser.replace(s("ident"), fixtures::house_fixture::ident(s("I1")));
            reser.replace(s("reg"), s("4711"));
            run.advance_count(xbase::decimal(77));
            db::cursor& day = run.table(s("s_quota_d"));
            day.append();
            day.replace(s("org"), s("001"));
            day.replace(s("firm"), s("001"));
            day.replace(s("ident"), fixtures::house_fixture::ident(s("Q1")));
            saved = run.update_rows();
            if (!saved)
                run.error(0, engines::sync::in_error::bad_update, engines::sync::in_error::told_already());
        };
        r.sc.downloads[s("A1")] = {-1};
        engines::sync::sync_run& run = r.make();
        QCOMPARE(run.internet_do_all(), 0);
        QVERIFY(!saved);
        long long reservations = 0;
        r.f.session().read_rows(s("SELECT COUNT(*) FROM s_reser"), {}, [&](const std::vector<xbase::value>& v) {
            reservations = v[0].number().to_int();
            return true;
        });
        QCOMPARE(reservations, 0LL);
        QCOMPARE(run.stored_connection().number(s("in_count")), xbase::decimal(50));
        QVERIFY(!run.table(s("s_reser")).has_pending());
        QVERIFY(!run.table(s("s_internet")).has_pending());
        const QString log = r.run_log();
        QCOMPARE(log.count(s(" Error number: Error:")), 1);
        QVERIFY2(log.contains(s("\r\nTable: s_quota_d\r\nInternet-Interface\r\nBooking not processed: 4711\r\n\r\n")), qPrintable(log));
        QVERIFY2(log.endsWith(s(" Error: 711 The booking could not be saved\r\n\r\n")), qPrintable(log));
    }

    // in_count is the larger of what is stored and the booking's number + 1; the working
    // values of a booking start afresh with every connection.
    void next_number_and_working_values()
    {
        run_setup r;
        connection(r.f, s("A1|srv1|h1|A|dx"));
        connection(r.f, s("A2|srv1|h1|A|dx"));
        QString seen_by_a2 = s("unset");
        r.sc.on_download[s("A1")] = [](engines::sync::run_context& run) {
            run.hand_over_members().modifyregcode = s("MO");
            run.advance_count(xbase::decimal(10));  // out of order: 50 stays
            QVERIFY(run.update_rows());
            run.stored_connection().replace(s("in_count"), xbase::value(xbase::decimal(12)));  // written directly
            QVERIFY(run.update_rows());
        };
        r.sc.on_download[s("A2")] = [&](engines::sync::run_context& run) {
            seen_by_a2 = run.hand_over_members().modifyregcode;
            run.advance_count(xbase::decimal(60));
            QVERIFY(run.update_rows());
        };
        QCOMPARE(r.make().internet_do_all(), 1);
        QCOMPARE(seen_by_a2, QString());
        QMap<QString, QString> counts;
        r.f.session().read_rows(s("SELECT id, in_count FROM s_internet"), {}, [&](const std::vector<xbase::value>& v) {
            counts[v[0].text().trimmed()] = v[1].number().normalized().to_qstring();
            return true;
        });
        QCOMPARE(counts.value(s("A1")), s("50"));
        QCOMPARE(counts.value(s("A2")), s("61"));
    }

    // Errors, booking errors and warnings as the run words them.
    void reporting_texts()
    {
        run_setup r;
        connection(r.f, s("A1|srv1|h1|A|dx"));
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 30, 5)));
        engines::sync::sync_run& run = r.make();
        run.internet_error_handling(0, engines::sync::in_error::internet_locked, s(" A1 "));
        QCOMPARE(run.error_shown(), s("Connection A1 is locked elsewhere (#703)"));
        run.internet_error_handling(404, engines::sync::in_error::query_failed, s("srv1"), s("/get"));
        QCOMPARE(run.error_shown(), s("Request to srv1/get failed (#404)"));
        run.internet_error_handling(999, 998);
        QCOMPARE(run.error_shown(), s("ERROR #999"));
        run.internet_error_handling(0, engines::sync::in_error::bad_room);
        QCOMPARE(run.error_shown(), s("Unknown rooms: #1 (#720)"));
        const QStringList records = r.run_log().split(s("\r\n\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(records.size(), 4);
        QCOMPARE(records[0].section(u' ', 2), s("Error: 703 Connection A1 is locked elsewhere"));
        QCOMPARE(records[2].section(u' ', 2), s("Error: 999 "));
        run.warnings_init();
        run.warnings_add(s("  first  "));
        run.warnings_add(QString::number(engines::sync::in_error::quota_not_existent), s("A1"), s("\"\""));
        QCOMPARE(run.warnings_text(), s("first\r\nConnection A1: no allotment \"\""));
    }

    // add_reser_error: the text into the reservation's memo; allocation not possible puts the
    // house into map_no_float and gives the reservation the connection's alternative type.
    void booking_errors()
    {
        run_setup r;
        connection(r.f, s("A1|srv1|h1|A|dx"));
        r.sc.on_download[s("A1")] = [&](engines::sync::run_context&) {
            db::cursor& reser = r.run->table(s("s_reser"));
            reser.append();
            reser.replace(s("regcode"), s("01"));
            r.run->add_reser_error(engines::sync::in_error::more_guest_than_beds, false);
            r.run->add_reser_error(0, true);
            QCOMPARE(reser.text(s("memo")), s("More guests than beds\r\n\r\n"));
            QCOMPARE(reser.text(s("regcode")), s("AL"));
            reser.revert_all();
        };
        engines::sync::sync_run& run = r.make();
        QCOMPARE(run.internet_do_all(), 1);
        QVERIFY(run.map_no_float().contains(s("001001")));
        QVERIFY(run.warnings_text().contains(s("Some bookings in 001/001 couldn't be allocated.")));
    }

    // A connection's password and pass key never reach the error display, the run log, a
    // status line or a warning, whatever a download puts into its texts.
    void no_secret_in_texts()
    {
        run_setup r;
        connection(r.f, s("A1|srv1|h1|A|dx"));
        QString problem;
        const auto sealed = engines::prices::channel_credentials::seal(r.f.root(), s("A1"), s("in_passwd"), "Geheim-2030", problem);
        QVERIFY2(sealed, qPrintable(problem));
        r.f.session().execute(s("UPDATE s_internet SET in_passwd = ? WHERE id = ?"), {xbase::value::memo(*sealed), s("A1")});
        r.sc.on_download[s("A1")] = [](engines::sync::run_context& run) {
            run.status(s("login Geheim-2030"));
            run.warning(s("user=x&pw=Geheim-2030"));
            run.error(0, engines::sync::in_error::query_failed, s("srv1"), s("/get?pw=Geheim-2030"));
        };
        r.sc.downloads[s("A1")] = {-1};
        engines::sync::sync_run& run = r.make();
        QCOMPARE(run.internet_do_all(), 0);
        const QString all = run.status_lines().join(u'\n') + run.warnings_text() + run.error_shown() + r.run_log();
        QVERIFY2(!all.contains(s("Geheim")), qPrintable(all));
        QCOMPARE(run.error_shown(), s("Request to srv1/get?pw=*** failed (#705)"));
    }

    // Notification commands run in the sandbox: the run's values and the listed actions, and
    // nothing else; a command that fails is logged and the run goes on.
    void notification_commands()
    {
        run_setup r;
        connection(r.f, s("A1|srv1|h1|A|dx"));
        r.f.code(s("in_msg"), s("S"), s("runlog(\"bookings \" + LTRIM(STR(w_this.booking_count)))"));
        r.f.code(s("in_msg"), s("W"), s("run(\"touch /tmp/x\")"));
        r.sc.downloads[s("A1")] = {2};
        r.sc.on_download[s("A1")] = [](engines::sync::run_context& run) { run.warning(s("look")); };
        QStringList lines;
        framework::run_log::set_sink([&lines](const QString& source, const QString& text) { lines << source + u':' + text; });
        engines::sync::sync_run& run = r.make();
        QCOMPARE(run.internet_do_all(), 1);
        QVERIFY2(lines.contains(s("in_msg:bookings 2")), qPrintable(lines.join(u'\n')));
        QVERIFY2(!lines.filter(s("in_msg:Notification command")).isEmpty(), qPrintable(lines.join(u'\n')));
        QVERIFY(lines.contains(s("m_internet:look")));
    }

    // A configured condition selects among rows a bound query read; it never becomes SQL, and
    // one that does not compile selects nothing. A configured field name counts only as a
    // text column of s_reser.
    void configured_conditions_and_fields()
    {
        fixtures::house_fixture f;
        f.reservation(fixtures::house_fixture::ident(s("R1")), s("1"), fixtures::house_fixture::guest_no(1), {{s("regcode"), s("01")}});
        f.reservation(fixtures::house_fixture::ident(s("R2")), s("2"), fixtures::house_fixture::guest_no(1), {{s("regcode"), s("02")}});
        engines::sync::configured_selection sel(f.session(), s("w_sel"));
        const QString sql = s("SELECT reg, regcode FROM s_reser WHERE org = ? AND firm = ? ORDER BY reg");
        const std::vector<xbase::value> house{f.org(), f.firm()};
        QCOMPARE(sel.select(sql, house, QString()).size(), std::size_t(2));
        const auto kept = sel.select(sql, house, s("regcode = '02'"));
        QCOMPARE(kept.size(), std::size_t(1));
        sel.rows().go_record(kept[0]);
        QCOMPARE(sel.rows().text(s("reg")).trimmed(), s("2"));
        QString problem;
        QVERIFY(sel.select(sql, house, s("regcode = '01' OR 1 = 1 --"), &problem).empty());
        QVERIFY(!problem.isEmpty());
        problem.clear();
        QVERIFY(sel.select(sql, house, s("regcode + 1 > 0"), &problem).empty());   // fails on the rows
        QVERIFY(!problem.isEmpty());
        QCOMPARE(sel.select(sql, house, s("w_sel.regcode = '01'")).size(), std::size_t(1));
        QCOMPARE(engines::sync::configured_selection::reser_text_field(f.session(), s(" RUSER01 ")), s("ruser01"));
        QCOMPARE(engines::sync::configured_selection::reser_text_field(f.session(), s("arrival")), QString());
        QCOMPARE(engines::sync::configured_selection::reser_text_field(f.session(), s("regcode; DROP TABLE s_reser")), QString());
    }

    // The commands are changed by a user of level 30 or higher alone, whoever writes them.
    void notification_commands_need_level_30()
    {
        fixtures::house_fixture f;
        auto rules = std::make_shared<db::trigger_set>();
        engines::common::notify_command_rule::install(*rules);
        db::session_options o;
        o.triggers = rules;
        db::session ses(f.installation(), o);
        const QString saved_level = framework::g().user.g_seclevel;
        const auto write = [&ses](const char* field, const char* control) {
            db::cursor& c = ses.open(s("c_code"), s("w_code"), db::buffering::table);
            c.append();
            c.replace(s("field"), s(field));
            c.replace(s("code"), s("S"));
            c.replace(s("control"), s(control));
            bool ok = true;
            try {
                c.save();
            } catch (const db::error&) {
                ok = false;
                c.revert_all();
            }
            ses.close(s("w_code"));
            return ok;
        };
        framework::g().user.g_seclevel = s("20");
        QVERIFY(!write("in_msg", "runlog(\"x\")"));
        QVERIFY(write("in_status", "other lists stay open"));
        framework::g().user.g_seclevel = s("30");
        QVERIFY(write("in_msg", "runlog(\"x\")"));
        framework::g().user.g_seclevel = s("25");
        bool deleted = true;
        try {
            ses.execute(s("DELETE FROM c_code WHERE field = ?"), {s("in_msg")});
        } catch (const db::error&) {
            deleted = false;
        }
        QVERIFY(!deleted);
        framework::g().user.g_seclevel = saved_level;
    }
};

QTEST_GUILESS_MAIN(test_sync_cycle)
#include "test_sync_cycle.moc"
