// Moving an installation between its SQLite files and the database server and back, and
// the check that both hold the same rows. Runs only where the test run started its server.
#include <QtTest>

#include <memory>

#include "db_fixture.h"
#include "platform/db/error.h"
#include "platform/db/internal/pg_store.h"
#include "platform/db/internal/sqlite_store.h"
#include "platform/db/pkey_numbering.h"
#include "platform/db/store_copy.h"
#include "platform/db/work_folder.h"
#include "store_fixture.h"

using namespace db;
using db_test::fixture;
using db_test::ymd;

namespace {

// An installation with the stored forms that must survive the trip: padded texts with
// characters outside ASCII (the euro sign is one byte in the code page), exact decimals,
// the empty date, memos, logicals, deleted rows, several batches of day rows.
void fill(fixture& fx)
{
    auto s = fx.open();
    cursor& d = s->open("t_day");
    for (int i = 0; i < 600; ++i) {
        db_test::add_day(d, QStringLiteral("001"), QStringLiteral("001"), i % 7 ? ymd(2027, 1, 1 + i % 28) : xbase::date{},
                         QStringLiteral("%1").arg(i % 40, 10), QString(), QStringLiteral("R%1").arg(i), i % 9, i % 3 ? "1.5" : "2");
    }
    d.save();
    int n = 0;
    for (d.go_top(); !d.eof(); d.skip())
        if (n++ % 50 == 0)
            d.mark_deleted();
    d.save();
    cursor& g = s->open("t_guest");
    const QStringList names{QStringLiteral("Zoë Ärger"), QStringLiteral("€uro Gast"), QStringLiteral("zeta")};
    for (int i = 0; i < names.size(); ++i) {
        g.append();
        g.replace("org", QStringLiteral("001"));
        g.replace("firm", QStringLiteral("001"));
        g.replace("guest", QString::number(i + 1));
        g.replace("name", names[i]);
        g.replace("visits", xbase::value(xbase::decimal(i * 2)));
        g.replace("note", QStringLiteral("line one\nline two € ä"));
    }
    g.save();
    cursor& c = s->open("t_code");
    c.append();
    c.replace("code", QStringLiteral("BRK"));
    c.replace("descript", QStringLiteral("Frühstück"));
    c.replace("price", xbase::value(*xbase::decimal::parse(std::string_view("12.35"))));
    c.replace("valid", xbase::value(true));
    c.save();
}

// The database of one test on the run's server, dropped at the end.
struct server_db {
    store_test::place place{QStringLiteral("postgresql"), db_test::test_schema()};
    store_settings settings() const { return store_test::pg_settings(place.address().value(2)); }
};

std::vector<store_difference> files_against_files(const installation& a, const installation& b)
{
    const QString fa = work_folder::new_scratch(a), fb = work_folder::new_scratch(b);
    std::vector<store_difference> d;
    {
        sqlite_store sa(a, fa), sb(b, fb);
        d = store_copy::compare(sa, sb, a.tables());
    }
    QFile::remove(fa);
    QFile::remove(fb);
    return d;
}

QString listed(const std::vector<store_difference>& d)
{
    QStringList out;
    for (const store_difference& x : d)
        out << x.table + QStringLiteral(": ") + x.what;
    return out.join(u'\n');
}

}  // namespace

class test_db_store_copy : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        if (store_test::pg_server().isEmpty())
            QSKIP("no database server in this run");
    }

    // To the server and back: every stored value of every table the same, and the
    // check of each side finding nothing.
    void round_trip_keeps_every_stored_value()
    {
        fixture a;
        fill(a);
        server_db srv;
        long long seen = 0;
        copy_options o;
        o.progress = [&](const copy_progress& p) {
            seen = p.done;
            return true;
        };
        copy_report up = store_copy::copy(*a.inst, srv.settings(), copy_direction::to_server, o);
        QCOMPARE(up.rows, 604);
        QCOMPARE(seen, 604);
        QVERIFY(!up.stopped);
        QCOMPARE(listed(store_copy::check(*a.inst, srv.settings())), QString());

        QTemporaryDir dir;
        auto b = std::make_shared<installation>(dir.path(), db_test::test_schema());
        copy_report down = store_copy::copy(*b, srv.settings(), copy_direction::from_server);
        QCOMPARE(down.rows, 604);
        QCOMPARE(listed(files_against_files(*a.inst, *b)), QString());

        // The copy is an installation the layer opens as usual.
        session s(b);
        cursor& g = s.open("t_guest");
        g.set_order("name");
        QStringList names;
        for (g.go_top(); !g.eof(); g.skip())
            names << xbase::rtrim(g.get("name").text());
        QCOMPARE(names.join(u','), QStringLiteral("zeta,Zoë Ärger,€uro Gast"));
        cursor& d = s.open("t_day");
        long long live = 0;
        for (d.go_top(); !d.eof(); d.skip())
            ++live;
        QCOMPARE(live, 600 - 12);
    }

    // A changed, a removed and an added row on one side are each found, by table.
    void check_finds_what_differs()
    {
        fixture a;
        fill(a);
        server_db srv;
        store_copy::copy(*a.inst, srv.settings(), copy_direction::to_server);
        pg_store pg(srv.settings());
        pg.run("UPDATE hqvar.t_day SET beds = beds + 10 WHERE _recno = ?", {sql_value::integer(17)});
        pg.run("DELETE FROM hqfix.t_code", {});
        const QString got = listed(store_copy::check(*a.inst, srv.settings()));
        QVERIFY2(got.contains(QStringLiteral("hqvar.t_day: sum of beds")), qPrintable(got));
        QVERIFY2(got.contains(QStringLiteral("hqvar.t_day: record 17 differs")), qPrintable(got));
        QVERIFY2(got.contains(QStringLiteral("hqfix.t_code: rows: 1 / 0")), qPrintable(got));
        QVERIFY2(!got.contains(QStringLiteral("t_guest")), qPrintable(got));
    }

    // A target that holds rows is refused (nothing merged into it) unless it is to be
    // replaced; a stopped copy leaves it as it was, also when it was to be replaced.
    void occupied_target_and_stopped_copy()
    {
        fixture a;
        fill(a);
        server_db srv;
        store_copy::copy(*a.inst, srv.settings(), copy_direction::to_server);

        fixture other;
        {
            auto s = other.open();
            cursor& c = s->open("t_code");
            c.append();
            c.replace("code", QStringLiteral("ONLY"));
            c.save();
        }
        try {
            store_copy::copy(*other.inst, srv.settings(), copy_direction::to_server);
            QFAIL("an occupied target was written");
        } catch (const error& e) {
            QCOMPARE(e.code(), errc::refused);
            QVERIFY2(e.message().contains(QStringLiteral("hqvar.t_day (600 rows)")), qPrintable(e.message()));
        }
        QCOMPARE(listed(store_copy::check(*a.inst, srv.settings())), QString());

        copy_options stop;
        stop.replace = true;
        stop.progress = [](const copy_progress&) { return false; };
        fixture big;
        fill(big);
        QVERIFY(store_copy::copy(*big.inst, srv.settings(), copy_direction::to_server, stop).stopped);
        QCOMPARE(listed(store_copy::check(*a.inst, srv.settings())), QString());

        copy_options replace;
        replace.replace = true;
        store_copy::copy(*other.inst, srv.settings(), copy_direction::to_server, replace);
        QCOMPARE(listed(store_copy::check(*other.inst, srv.settings())), QString());

        // Back into an installation that holds rows: refused the same way.
        try {
            store_copy::copy(*a.inst, srv.settings(), copy_direction::from_server);
            QFAIL("an occupied installation was written");
        } catch (const error& e) {
            QCOMPARE(e.code(), errc::refused);
        }
    }

    // The installation's own tags go with the rows both ways: the target holds the tag, its
    // maintained columns as the source wrote them and its index, reads in its order, and a
    // start there rebuilds nothing; a replaced target keeps none of the tags the source lacks
    // (neither their index nor their columns).
    void added_tags_travel_both_ways()
    {
            const auto order_of = [](const installation& inst, const QString& order) {
            session s(std::make_shared<installation>(inst.root(), inst.schema_ptr()));
            cursor& g = s.open("t_guest");
            g.set_order(order);
            QStringList out;
            for (g.go_top(); !g.eof(); g.skip())
                out << xbase::rtrim(g.get("guest").text());
            return out.join(u',');
        };
        // an index or a column of t_guest of that name in the installation's file
        const auto in_file = [](const installation& inst, const QString& name) {
            const QString scratch = work_folder::new_scratch(inst);
            long long n = 0;
            {
                sqlite_store st(inst, scratch);
                st.open_database(QStringLiteral("hqshared"));
                const std::vector<sql_value> v{sql_value::text(name.toUtf8())};
                n = st.rows("SELECT count(*) FROM hqshared.sqlite_master WHERE type = 'index' AND name = ?", v).at(0, 0).i
                    + st.rows("SELECT count(*) FROM pragma_table_info('t_guest', 'hqshared') WHERE name = ?", v).at(0, 0).i;
            }
            QFile::remove(scratch);
            return n > 0;
        };

        fixture a;
        fill(a);
        a.inst->add_tag("t_guest", db_test::added_tag("byname", "UPPER(LEFT(name, 4))+guest", "visits > 0"));
        const QString order = order_of(*a.inst, QStringLiteral("byname"));
        QCOMPARE(order, QStringLiteral("3,2"));  // ZETA, the euro sign after the letters; visits 0 filtered
        server_db srv;
        store_copy::copy(*a.inst, srv.settings(), copy_direction::to_server);
        QCOMPARE(listed(store_copy::check(*a.inst, srv.settings())), QString());
        pg_store pg(srv.settings());
        QCOMPARE(pg.rows("SELECT count(*) FROM hqshared._hq_tags WHERE tbl = 't_guest' AND name = 'byname'", {}).at(0, 0).i, 1LL);
        QCOMPARE(pg.rows("SELECT count(*) FROM pg_indexes WHERE schemaname = 'hqshared' AND indexname = 't_guest__byname'", {})
                     .at(0, 0).i,
                 1LL);

        // down into an installation that never had the tag, through a target with a tag of its own
        fixture b;
        b.inst->add_tag("t_guest", db_test::added_tag("other", "UPPER(guest)"));
        copy_options replace;
        replace.replace = true;
        store_copy::copy(*b.inst, srv.settings(), copy_direction::from_server, replace);
        QCOMPARE(listed(files_against_files(*a.inst, *b.inst)), QString());
        const std::vector<tag_def> got = b.inst->added_tags("t_guest");
        QCOMPARE(int(got.size()), 1);
        QCOMPARE(got[0].key, QStringLiteral("UPPER(LEFT(name, 4))+guest"));
        QCOMPARE(got[0].filter, QStringLiteral("visits > 0"));
        QCOMPARE(order_of(*b.inst, QStringLiteral("byname")), order);
        QVERIFY(in_file(*b.inst, QStringLiteral("t_guest__byname")));
        QVERIFY(!in_file(*b.inst, QStringLiteral("t_guest__other")));
        QVERIFY(!in_file(*b.inst, QStringLiteral("_k_other_1")));
        const update_report start = installation(b.inst->root(), b.inst->schema_ptr()).create_or_update();
        QVERIFY2(!start.changed(), qPrintable(start.rebuilt_tags.join(u' ') + start.dropped_tags.join(u' ')));

        // up again from files without tags: the server's tag goes with its index
        fixture c;
        fill(c);
        store_copy::copy(*c.inst, srv.settings(), copy_direction::to_server, replace);
        QCOMPARE(listed(store_copy::check(*c.inst, srv.settings())), QString());
        QCOMPARE(pg.rows("SELECT count(*) FROM hqshared._hq_tags", {}).at(0, 0).i, 0LL);
        QCOMPARE(pg.rows("SELECT count(*) FROM pg_indexes WHERE schemaname = 'hqshared' AND indexname = 't_guest__byname'", {})
                     .at(0, 0).i,
                 0LL);
        // and the check tells tags that differ
        QVERIFY(listed(store_copy::check(*a.inst, srv.settings())).contains(QStringLiteral("hqshared.t_guest: added tags: byname")));
    }

    // A table whose keys run ahead of its record numbers (numbering switched off and on
    // around keys given by hand) numbers on from the same key after a copy either way; a
    // server numbering otherwise is told by the check.
    void pkey_numbering_travels_with_the_rows()
    {
        const auto add_guest = [](installation& inst, const char* guest) {
            session s(std::make_shared<installation>(inst.root(), inst.schema_ptr()));
            cursor& g = s.open("t_guest");
            g.append();
            g.replace("org", QStringLiteral("001"));
            g.replace("firm", QStringLiteral("001"));
            g.replace("guest", QString::fromLatin1(guest));
            g.save();
            return g.get("pkey").number().to_int();
        };
        fixture a;
        fill(a);
        {
            auto s = a.open();
            pkey_numbering::switch_off(*s, {QStringLiteral("t_guest")});
            cursor& g = s->open("t_guest");
            g.append();
            g.replace("org", QStringLiteral("001"));
            g.replace("firm", QStringLiteral("001"));
            g.replace("guest", QStringLiteral("100"));
            g.replace("pkey", xbase::value::integer(100));
            g.save();
            pkey_numbering::switch_on(*s, {QStringLiteral("t_guest")});
        }
        server_db srv;
        store_copy::copy(*a.inst, srv.settings(), copy_direction::to_server);
        QCOMPARE(listed(store_copy::check(*a.inst, srv.settings())), QString());
        pg_store pg(srv.settings());
        QCOMPARE(pg.rows("SELECT manual, shift FROM hqshared._hq_numbering WHERE tbl = 't_guest'", {}).at(0, 1).i, 96LL);
        QTemporaryDir dir;
        auto b = std::make_shared<installation>(dir.path(), db_test::test_schema());
        store_copy::copy(*b, srv.settings(), copy_direction::from_server);
        QCOMPARE(add_guest(*b, "101"), 101LL);
        // the server set back to the record numbers: the check says so
        pg.exec("DELETE FROM hqshared._hq_numbering");
        QCOMPARE(listed(store_copy::check(*a.inst, srv.settings())),
                 QStringLiteral("hqshared.t_guest: pkey numbering: on shift 96 / on shift 0"));
    }

    void no_server_configured()
    {
        fixture a;
        try {
            store_copy::copy(*a.inst, store_settings{}, copy_direction::to_server);
            QFAIL("copied without a server");
        } catch (const error& e) {
            QCOMPARE(e.code(), errc::usage);
        }
    }
};

QTEST_GUILESS_MAIN(test_db_store_copy)
#include "test_db_store_copy.moc"
