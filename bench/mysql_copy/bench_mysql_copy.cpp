// The copy of the databases to a MySQL server against its floor, on a MariaDB server started
// for the run on loopback: 200,000 guests and 500,000 day rows (`bench_mysql_copy G D` for
// other counts) copied whole (tables made with their keys, dumped, loaded, Recno dropped),
// against the MariaDB client program loading the same dump files into tables of the same
// layout (made LIKE the copy's, so with the same keys) with LOAD DATA LOCAL INFILE. The floor's
// files are the copy's own dumps of an untimed first run (copy_floor.cpp). Before the figures the
// two server databases are compared table by table (CHECKSUM TABLE): the same rows or no figures.
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "bench_timing.h"
#include "copy_floor.h"
#include "data/schema_loader.h"
#include "engines/guests/mysql_copy.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"

namespace {

using xbase::value;

const QStringList tables{QStringLiteral("s_guest"), QStringLiteral("s_reser_d")};

void fill(const std::shared_ptr<db::installation>& inst, int guests, int days)
{
    db::session s(inst);
    db::cursor& g = s.open(QStringLiteral("s_guest"));
    for (int n = 1; n <= guests; ++n) {
        g.append();
        g.replace(QStringLiteral("org"), value(QStringLiteral("001")));
        g.replace(QStringLiteral("firm"), value(QStringLiteral("001")));
        g.replace(QStringLiteral("guest"), value(QString::number(n).rightJustified(10, u' ')));
        g.replace(QStringLiteral("lastname"), value(QStringLiteral("Last%1").arg(n % 977)));
        g.replace(QStringLiteral("firstname"), value(QStringLiteral("Anna")));
        g.replace(QStringLiteral("name1"), value(QStringLiteral("Name %1\tand tab").arg(n)));
        g.replace(QStringLiteral("street"), value(QStringLiteral("Street %1").arg(n % 311)));
        g.replace(QStringLiteral("email"), value(QStringLiteral("g%1@example.org").arg(n)));
        g.replace(QStringLiteral("birth"), value(xbase::date::from_ymd(1980, 1 + n % 12, 1 + n % 28)));
        if (n % 20000 == 0)
            g.save();
    }
    g.save();
    db::cursor& d = s.open(QStringLiteral("s_reser_d"));
    const xbase::date first = xbase::date::from_ymd(2030, 1, 1);
    for (int i = 0; i < days; ++i) {
        d.append();
        d.replace(QStringLiteral("org"), value(QStringLiteral("001")));
        d.replace(QStringLiteral("firm"), value(QStringLiteral("001")));
        d.replace(QStringLiteral("ident"), value(QStringLiteral("R%1").arg(i / 30, 9, 10, QLatin1Char('0'))));
        d.replace(QStringLiteral("position"), value::integer(1 + (i / 365) % 3));
        d.replace(QStringLiteral("regdate"), value(first.add_days(i % 365)));
        d.replace(QStringLiteral("guest_r"), value(QStringLiteral("G%1").arg(i / 30)));
        d.replace(QStringLiteral("beds"), value::integer(1));
        if ((i + 1) % 20000 == 0)
            d.save();
    }
    d.save();
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int guests = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int days = argc > 2 ? std::atoi(argv[2]) : 500000;
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("server.state"));
    if (QProcess::execute(QStringLiteral(HQ_SERVER_SCRIPT), {QStringLiteral("start"), state}) != 0) {
        std::fprintf(stderr, "bench_mysql_copy: no MariaDB server (scripts/install-deps --test)\n");
        return 1;
    }
    struct stop {
        QString s;
        ~stop() { QProcess::execute(QStringLiteral(HQ_SERVER_SCRIPT), {QStringLiteral("stop"), s}); }
    } stopper{state};
    QFile sf(state);
    sf.open(QIODevice::ReadOnly);
    const int port = QString::fromUtf8(sf.readAll()).trimmed().section(u' ', 1, 1).toInt();

    const QString root = dir.filePath(QStringLiteral("inst")), program = dir.filePath(QStringLiteral("program")),
                  kept = dir.filePath(QStringLiteral("floor"));
    QDir().mkpath(root);
    QDir().mkpath(program);
    QDir().mkpath(kept);
    auto inst = std::make_shared<db::installation>(root, data::schema_loader::load());
    data::schema_loader::prepare(*inst);
    fill(inst, guests, days);
    db::session local(inst);

    engines::guests::mysql_copy::request r;
    r.driver = QStringLiteral("MariaDB");
    r.server = QStringLiteral("127.0.0.1");
    r.port = QString::number(port);
    r.user = QStringLiteral("hq");
    r.password = QStringLiteral("hq-test");
    r.database = QStringLiteral("hqmirror_copy");
    r.tables = tables;
    r.folder = program;
    // the first run, untimed, keeps each dump as it is sent: the floor's files
    engines::guests::mysql_copy::hooks keep;
    QString table_now;
    keep.log = [&](const QString& line) {
        if (line.startsWith(QStringLiteral("Table hqshared!")) || line.startsWith(QStringLiteral("Table hqvar!")))
            table_now = line.section(u'!', 1).section(u' ', 0, 0).toLower();
        if (line == u"Sending dump to server")
            QFile::copy(QDir(program).filePath(QStringLiteral("mysql-%1.sql").arg(table_now)), QDir(kept).filePath(table_now + QStringLiteral(".sql")));
    };
    const QString first_log = engines::guests::mysql_copy(local, keep).run(r);
    if (first_log.contains(QStringLiteral(" not copied (")) || first_log.contains(QStringLiteral(" not dropped (")) ||
        first_log.contains(QStringLiteral(" not created ("))) {
        std::fprintf(stderr, "bench_mysql_copy: the copy failed:\n%s\n", qPrintable(first_log));
        return 1;
    }
    bench::mysql_copy::copy_floor floor(port, kept, tables);
    if (!floor.load(QStringLiteral("hqmirror_copy")))
        return 1;
    // the same rows or no figures
    bench::expect_same("copy", floor.checksums(QStringLiteral("hqmirror_copy")), floor.checksums(QStringLiteral("hqmirror_floor")));
    engines::guests::mysql_copy copy(local, {});
    const QString title = QStringLiteral("copy of %1 guests and %2 day rows").arg(guests).arg(days);
    bench::compare(title.toUtf8().constData(), [&] { copy.run(r); }, [&] { floor.load(QStringLiteral("hqmirror_copy")); }, 3,
                   {"copy", "client LOAD DATA", 0});
    return 0;
}
