// The guest mirror against the same work done by hand over the same driver, on a MariaDB
// server started for the run on loopback:
//   (a) pull      the window of 100,000 guest rows and 300,000 stay rows, read and turned into
//                 the local values (`bench_mirror N` for N guests, three stays each), against
//                 the same SELECTs read with QSqlQuery, each value taken once
//   (b) push      one guest save ("U": the update of every mirror column, COMMIT) against the
//                 same UPDATE of every mirror column and the stamps bound by hand with the
//                 values the push sends, in a round trip (mirror_push_floor.cpp); the row
//                 each side leaves is compared first
// Both sides run in turn in every round; each line gives the medians and the median of the
// per-round ratios. The local upserts of the pull belong to the guest form's save and are not
// in (a).
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "bench_timing.h"
#include "mirror_push_floor.h"
#include "data/schema_loader.h"
#include "engines/guests/mysql_mirror.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/mirror/mirror_values.h"

namespace {

bool run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int guests = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("server.state"));
    if (QProcess::execute(QStringLiteral(HQ_SERVER_SCRIPT), {QStringLiteral("start"), state}) != 0) {
        std::fprintf(stderr, "bench_mirror: no MariaDB server (scripts/install-deps --test)\n");
        return 1;
    }
    struct stop {
        QString s;
        ~stop() { QProcess::execute(QStringLiteral(HQ_SERVER_SCRIPT), {QStringLiteral("stop"), s}); }
    } stopper{state};
    QFile sf(state);
    sf.open(QIODevice::ReadOnly);
    const int port = QString::fromUtf8(sf.readAll()).trimmed().section(u' ', 1, 1).toInt();

    const auto schema = data::schema_loader::load(QStringLiteral(HQ_SCHEMA_DIR));
    engines::guests::mirror_site site;
    site.root = dir.path();
    site.log_folder = dir.path();
    QString problem;
    const QString sealed = engines::guests::mirror_password::seal(dir.path(), QStringLiteral("mysql"), QStringLiteral("hq-test"), problem).value_or(QString());
    const QString setting = QStringLiteral("127.0.0.1:%1/hqmirror,M01,001,hq,%2").arg(port).arg(sealed);
    engines::guests::mysql_mirror m(site, *schema, [&] { return setting; });
    if (!m.open() || !m.ensure_tables(problem)) {
        std::fprintf(stderr, "bench_mirror: %s\n", qPrintable(problem));
        return 1;
    }

    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("raw"));
    raw.setHostName(QStringLiteral("127.0.0.1"));
    raw.setPort(port);
    raw.setUserName(QStringLiteral("hq"));
    raw.setPassword(QStringLiteral("hq-test"));
    raw.setDatabaseName(QStringLiteral("hqmirror"));
    if (!raw.open())
        return 1;
    // the rows another installation wrote, stamped ten minutes ago
    run(raw, QStringLiteral("SET SESSION time_zone = '+00:00'"));
    run(raw, QStringLiteral("INSERT INTO s_guest (org, firm, guest, name1, lastname, firstname, street, zip, city, email, birth, stays, "
                            "termch, editlock, sy_deleted, sy_datetime, sy_orgfirm) SELECT 'M01', '001', LPAD(seq, 10, ' '), "
                            "RPAD(CONCAT('Name ', seq), 40, ' '), RPAD(CONCAT('Last', seq % 977), 40, ' '), RPAD('Anna', 40, ' '), "
                            "RPAD(CONCAT('Street ', seq % 311), 40, ' '), RPAD(seq % 99999, 8, ' '), RPAD('Town', 25, ' '), "
                            "RPAD(CONCAT('g', seq, '@example.org'), 60, ' '), '1980-01-01', seq % 9, 'O', 'O', ' ', "
                            "NOW() - INTERVAL 10 MINUTE, '002001' FROM seq_1_to_%1").arg(guests));
    run(raw, QStringLiteral("INSERT INTO s_guest_st (orgc, firmc, ident, position, type, org, firm, guest, stayyear, arrival, departure, "
                            "total, number, bvalue, sy_deleted, sy_datetime, sy_orgfirm) SELECT '002', '001', RPAD(CONCAT('R', s.seq), 17, ' '), "
                            "1, CAST(t.seq AS CHAR), 'M01', '001', LPAD(s.seq, 10, ' '), '2030', '2030-06-01', '2030-06-05', 8, 2, 123.45, ' ', "
                            "NOW() - INTERVAL 10 MINUTE, '002001' FROM seq_1_to_%1 s JOIN seq_1_to_3 t")
                 .arg(guests));
    const QString since = QStringLiteral("2000-01-01 00:00:00");

    const auto gcols = m.guest_columns(u'Y');
    const auto scols = m.stay_columns(u'Y');
    const auto select_of = [](const QString& table, const std::vector<mirror::column>& cols) {
        QStringList names{QStringLiteral("`sy_deleted`"), QStringLiteral("DATE_FORMAT(`sy_datetime`, '%Y-%m-%d %H:%i:%s')")};
        // the columns as the mirror reads them: dates and times as text, amounts as text
        for (const auto& c : cols)
            names << (c.kind == mirror::column_kind::date       ? QStringLiteral("DATE_FORMAT(`%1`, '%Y-%m-%d')").arg(c.name)
                      : c.kind == mirror::column_kind::datetime ? QStringLiteral("DATE_FORMAT(`%1`, '%Y-%m-%d %H:%i:%s')").arg(c.name)
                      : c.kind == mirror::column_kind::amount   ? QStringLiteral("CAST(`%1` AS CHAR)").arg(c.name)
                                                                : u'`' + c.name + u'`');
        return QStringLiteral("SELECT %1 FROM `%2` WHERE `sy_datetime` > ? AND `sy_datetime` <= NOW() AND `sy_orgfirm` <> ? AND `org` = ? "
                              "AND `firm` = ? ORDER BY `sy_datetime`")
            .arg(names.join(u','), table);
    };
    const QString gsel = select_of(QStringLiteral("s_guest"), gcols), ssel = select_of(QStringLiteral("s_guest_st"), scols);
    size_t pulled = 0;
    long long read = 0;
    bench::compare(
        "(a) pull",
        [&] {
            auto c = m.changes_since(framework::house_key(QStringLiteral("001"), QStringLiteral("001")), since);
            pulled = c ? c->rows.size() : 0;
        },
        [&] {
            for (const auto& [sql, n] : {std::pair{gsel, int(gcols.size())}, std::pair{ssel, int(scols.size())}}) {
                QSqlQuery q(raw);
                q.setForwardOnly(true);
                q.prepare(sql);
                for (const QString& v : {since, QStringLiteral("001001"), QStringLiteral("M01"), QStringLiteral("001")})
                    q.addBindValue(v);
                q.exec();
                while (q.next())
                    for (int i = 0; i < n + 2; ++i)
                        read += q.value(i).toString().size();
            }
        },
        5, {"mirror", "select"});
    std::printf("    rows pulled: %zu\n", pulled);

    // (b) one guest's save against one round trip
    QTemporaryDir local;
    auto inst = data::schema_loader::open(local.path());
    db::session s(inst);
    db::cursor& g = s.open(QStringLiteral("s_guest"), QStringLiteral("g"));
    g.append();
    g.replace(QStringLiteral("org"), xbase::value(QStringLiteral("001")));
    g.replace(QStringLiteral("firm"), xbase::value(QStringLiteral("001")));
    g.replace(QStringLiteral("guest"), xbase::value(QStringLiteral("         7")));
    g.replace(QStringLiteral("name1"), xbase::value(QStringLiteral("Seven")));
    g.save();
    g.go_top();
    int k = 0;
    // 200 saves of the guest, each pushed
    const auto pushes = [&] {
        for (int i = 0; i < 200; ++i) {
            g.replace(QStringLiteral("name1"), xbase::value(QStringLiteral("Seven %1").arg(++k)));
            m.push_guest(g, u'U');
        }
    };
    // The floor: the same UPDATE of every mirror column of the row, bound by hand with the
    // values the push sends (taken from the guest once, before the rounds).
    QStringList names;
    QVariantList values;
    int name_at = -1;
    for (const auto& c : m.guest_columns(u'N')) {
        if (c.name == u"name1")
            name_at = int(names.size());
        names << c.name;
        values << (c.name == u"org"    ? QVariant(QStringLiteral("M01"))
                   : c.name == u"firm" ? QVariant(QStringLiteral("001"))
                                       : mirror::to_mirror(g.field_index(c.name) >= 0 ? g.get(c.name) : xbase::value(), c.kind));
    }
    const QVariantList key{QStringLiteral("M01"), QStringLiteral("001"), QStringLiteral("         7")};
    bench::mirror_push::raw_update floor_push(raw, names, values, name_at, key, QStringLiteral("001001"));
    // the row as either side leaves it, compared before the rounds
    m.push_guest(g, u'I');
    g.replace(QStringLiteral("name1"), xbase::value(QStringLiteral("Seven 0")));
    m.push_guest(g, u'U');
    const bench::answer pushed = bench::mirror_push::raw_update::row(raw, key);
    floor_push.push(QStringLiteral("Seven 0"));
    bench::expect_same("(b) push", pushed, bench::mirror_push::raw_update::row(raw, key));
    bench::compare(
        "(b) push", pushes,
        [&] {
            for (int i = 0; i < 200; ++i)
                floor_push.push(QStringLiteral("Seven %1").arg(++k));
        },
        9, {"mirror", "whole row"});
    m.close();
    return 0;
}
