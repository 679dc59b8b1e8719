// The guest pass of the import from another installation: 50,000 source guests against a
// guest file of 300,000, 20 % of the source guests without a link, the candidate condition
// "*SOUND .OR. *ZIP" (`bench_guest_import SOURCE LOCAL` for other sizes). The floor: the same
// number of indexed look-ups (one by the sound of the last name, one by post code per
// unlinked source guest, one by the link per source guest) by raw SQL over QtSql's SQLite
// driver on a copy of the same rows. Unlinked source guests whose candidates the tests leave
// open are skipped (silent), so the pass writes nothing and each round does the same work.
#include <cstdio>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "bench_timing.h"
#include "data/schema_loader.h"
#include "engines/guests/guest_import.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/soundex.h"

namespace {

QString number(int n) { return xbase::padl(QString::number(n), 10); }
// Names of letters, so that their sounds spread as real names do (about 5,000 of them).
QString last_name(int n)
{
    static const char* c = "BCDFGHKLMNPRSTVZ";
    static const char* v = "AEIOU";
    int k = n % 5003;
    QString s;
    for (int i = 0; i < 3; ++i) {
        s += QChar::fromLatin1(c[k % 16]);
        k /= 16;
        s += QChar::fromLatin1(v[k % 5]).toLower();
        k /= 5;
    }
    return s;
}
QString zip(int n) { return QString::number(10000 + n % 8999); }

void fill(db::session& s, const QString& org, int n, int from = 1)
{
    db::cursor& g = s.open(QStringLiteral("s_guest"), QStringLiteral("fill"));
    s.begin();
    for (int i = from; i < from + n; ++i) {
        g.append();
        g.replace(QStringLiteral("org"), xbase::value(org));
        g.replace(QStringLiteral("firm"), xbase::value(QStringLiteral("001")));
        g.replace(QStringLiteral("guest"), xbase::value(number(i)));
        g.replace(QStringLiteral("lastname"), xbase::value(last_name(i)));
        g.replace(QStringLiteral("name1"), xbase::value(last_name(i)));
        g.replace(QStringLiteral("zip"), xbase::value(zip(i)));
        g.replace(QStringLiteral("phone"), xbase::value(QStringLiteral("555%1").arg(i)));
        if (i % 1000 == 0)
            g.save();
    }
    g.save();
    s.commit();
    s.close(QStringLiteral("fill"));
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int sources = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int locals = argc > 2 ? std::atoi(argv[2]) : 300000;
    QTemporaryDir own_dir, src_dir;
    auto own = data::schema_loader::open(own_dir.path());
    auto src = data::schema_loader::open(src_dir.path());
    db::session s(own), o(src);
    fill(s, QStringLiteral("001"), locals);
    fill(o, QStringLiteral("002"), sources, locals + 1);
    // 80 % linked already
    {
        db::cursor& a = s.open(QStringLiteral("s_guest_a"), QStringLiteral("links"));
        s.begin();
        for (int i = 0; i < sources; ++i) {
            if (i % 5 == 0)
                continue;
            a.append();
            a.replace(QStringLiteral("org"), xbase::value(QStringLiteral("001")));
            a.replace(QStringLiteral("firm"), xbase::value(QStringLiteral("001")));
            a.replace(QStringLiteral("guest"), xbase::value(number(i + 1)));
            a.replace(QStringLiteral("suborg"), xbase::value(QStringLiteral("002")));
            a.replace(QStringLiteral("subfirm"), xbase::value(QStringLiteral("001")));
            a.replace(QStringLiteral("subguest"), xbase::value(number(locals + 1 + i)));
            if (i % 1000 == 0)
                a.save();
        }
        a.save();
        s.commit();
        s.close(QStringLiteral("links"));
    }
    s.execute(QStringLiteral("INSERT INTO s_firm (org, firm, orgc, firmc, descript, fuser12) VALUES ('009', '001', '002', '001', 'Source', ?)"),
              {xbase::value(src_dir.path())});
    s.execute(QStringLiteral("INSERT INTO c_code (field, code, control) VALUES ('sql', '0', '*SOUND .OR. *ZIP')"));
    s.execute(QStringLiteral("INSERT INTO c_code (field, code, control) VALUES ('sql', '1', '.T.')"));
    s.execute(QStringLiteral("INSERT INTO c_code (field, code, control) VALUES ('matchtest', '01**********', 's')"));

    // the floor's copy: the same rows with their look-up keys indexed
    QSqlDatabase f = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
    f.setDatabaseName(own_dir.filePath(QStringLiteral("floor.db")));
    f.open();
    QSqlQuery(f).exec(QStringLiteral("CREATE TABLE g (guest TEXT, lastname TEXT, sx TEXT, zip TEXT, phone TEXT)"));
    QSqlQuery(f).exec(QStringLiteral("CREATE TABLE a (sub TEXT)"));
    f.transaction();
    QSqlQuery ins(f);
    ins.prepare(QStringLiteral("INSERT INTO g VALUES (?, ?, ?, ?, ?)"));
    for (int i = 1; i <= locals; ++i) {
        ins.addBindValue(number(i));
        ins.addBindValue(last_name(i));
        ins.addBindValue(xbase::soundex(last_name(i)));
        ins.addBindValue(zip(i));
        ins.addBindValue(QStringLiteral("555%1").arg(i));
        ins.exec();
    }
    QSqlQuery la(f);
    la.prepare(QStringLiteral("INSERT INTO a VALUES (?)"));
    for (int i = 0; i < sources; ++i)
        if (i % 5) {
            la.addBindValue(QStringLiteral("002001") + number(locals + 1 + i));
            la.exec();
        }
    f.commit();
    QSqlQuery(f).exec(QStringLiteral("CREATE INDEX g_sx ON g (sx)"));
    QSqlQuery(f).exec(QStringLiteral("CREATE INDEX g_zip ON g (zip)"));
    QSqlQuery(f).exec(QStringLiteral("CREATE INDEX a_sub ON a (sub)"));

    nelv n(s, nelv::owner_info{QStringLiteral("w_import"), true, QStringLiteral("001"), QStringLiteral("001")});
    guests::import_options silent;
    silent.silent = true;
    silent.stop_after = sources + 10;
    long long found = 0;
    bench::compare(
        "(c) import",
        [&] {
            guests::guest_import imp(s, n, QStringLiteral("001"), QStringLiteral("001"), {}, framework::g());
            const auto list = imp.sources();
            if (!list.empty())
                imp.guest_pass(list[0], silent, {});
        },
        [&] {
            QSqlQuery link(f), by_sx(f), by_zip(f);
            link.prepare(QStringLiteral("SELECT 1 FROM a WHERE sub = ?"));
            by_sx.prepare(QStringLiteral("SELECT guest, lastname, zip, phone FROM g WHERE sx = ?"));
            by_zip.prepare(QStringLiteral("SELECT guest, lastname, zip, phone FROM g WHERE zip = ?"));
            for (int i = 0; i < sources; ++i) {
                const int g = locals + 1 + i;
                link.addBindValue(QStringLiteral("002001") + number(g));
                link.exec();
                if (link.next())
                    continue;
                for (QSqlQuery* q : {&by_sx, &by_zip}) {
                    q->addBindValue(q == &by_sx ? xbase::soundex(last_name(g)) : zip(g));
                    q->exec();
                    while (q->next())
                        found += q->value(0).toString().size();
                }
            }
        },
        3, {"import", "look-ups"});
    return 0;
}
