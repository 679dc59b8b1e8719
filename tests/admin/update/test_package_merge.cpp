// The configuration package merge: each kind's rule (upsert, row rule, counters), the take
// flags, and the record key never taken from a package.
#include <QTextStream>
#include <QtTest>

#include <sqlite3.h>

#include "engines/admin/package_merge.h"
#include "engines/common/custom_package.h"
#include "engines/common/param_package.h"
#include "fixtures/house_fixture.h"
#include "fixtures/workstations.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"

using fixtures::house_fixture;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

using fields = std::vector<std::pair<const char*, value>>;

// Appends one row through a cursor of its own alias and closes it, so the next call can use the
// alias for another table. It serves live and package sessions alike. A pkey of 0 means that the
// key is not written at all.
void put(db::session& ss, const QString& table, const fields& f, long long pkey = 0)
{
    db::cursor& c = ss.open(table, s("put"));
    c.append();
    for (const auto& [name, v] : f)
        c.replace(s(name), v);
    if (pkey)
        c.replace(s("pkey"), value::integer(pkey));
    c.save();
    ss.close(s("put"));
}

// The live row of `where` (a condition over bound values) as "field=value" of `show`, or
// "none"; deleted rows are hidden.
QString live(db::session& ss, const QString& table, const QString& where, const std::vector<value>& p, const char* show)
{
    // The column, table and condition are pasted into the statement, so they have to be constants
    // of the test; data goes through the bound values in `p`.
    db::cursor& c = ss.query(s("q"), QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(s(show), table, where), p);
    const value v = c.eof() ? value() : c.get(0);
    // Text is trimmed so that padding does not disturb comparisons, and numbers become text so
    // that one return type serves both. An empty field gives "", which stays distinct from "none"
    // for no row. Everything is read before the cursor is closed.
    const QString r = c.eof() ? s("none") : (v.is_text() ? v.text().trimmed() : v.number().to_qstring());
    ss.close(s("q"));
    return r;
}

value t(const char* x) { return value(s(x)); }
value n(long long x) { return value::integer(x); }

// Hands the path back so that the folder can be created inside a constructor's initialiser list.
QString new_folder(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

// An empty package of the installation's kinds, in its folder "pkg".
struct empty_package {
    explicit empty_package(house_fixture& h) : folder(new_folder(h.root() + s("/pkg"))), made(folder, h.installation())
    {
        made.make_empty();
    }
    // Must stay declared before `made`: members are initialised in the order of declaration, and
    // `made` is built from this path once the folder exists.
    const QString folder;
    engines::common::custom_package made;
};

}  // namespace

class test_package_merge : public QObject {
    Q_OBJECT
private slots:
    void kinds_merge_by_their_rules()
    {
        house_fixture h;
        db::session& ss = h.session();
        empty_package pkg(h);
        // A session on the package's own store, so the same put() fills the package and the live
        // tables.
        db::session ps(pkg.made.store());
        // live rows the package meets
        put(ss, s("c_genera"), {{"field", t("zzkeep")}, {"code", t("old")}});
        put(ss, s("c_label"), {{"section", t("FC")}, {"form", t("zzform")}, {"field", t("gone")}, {"language", t("E ")}, {"label", t("live")}});
        put(ss, s("c_code_d"), {{"field", t("zzf")}, {"code", t("A")}, {"language", t("E ")}, {"descript", t("live")}});
        put(ss, s("c_number"), {{"field", t("zzreg")}, {"nnumber", n(100)}});
        put(ss, s("c_number"), {{"field", t("zzpos")}, {"nnumber", n(40)}});
        // the package
        put(ps, s("c_genera"), {{"field", t("zzkeep")}, {"code", t("new")}});
        // The explicit key 999 is there to be recognised later if it were carried over into the
        // live table.
        put(ps, s("c_genera"), {{"field", t("zzadd")}, {"code", t("added")}}, 999);
        // Two rows marked for deletion: this one has a live counterpart, the next one, "never",
        // has none.
        put(ps, s("c_label"), {{"section", t("FC")}, {"form", t("zzform")}, {"field", t("gone")}, {"language", t("E ")}, {"delete", t("Y")}});
        put(ps, s("c_label"), {{"section", t("FC")}, {"form", t("zzform")}, {"field", t("never")}, {"language", t("E ")}, {"delete", t("Y")}});
        put(ps, s("c_code_d"), {{"field", t("zzf")}, {"code", t("A")}, {"language", t("E ")}, {"descript", t("pkg")}});
        put(ps, s("c_code"), {{"field", t("zzf")}, {"code", t("A")}});
        put(ps, s("c_number"), {{"field", t("zzreg")}, {"nnumber", n(5)}});
        // Both a lower number and a deletion mark, neither of which may touch the live counter at
        // 40.
        put(ps, s("c_number"), {{"field", t("zzpos")}, {"nnumber", n(1)}, {"delete", t("Y")}});
        put(ps, s("c_number"), {{"field", t("zznew")}, {"nnumber", n(7)}});

        const engines::admin::package_merge merge(pkg.folder, h.installation());
        QVERIFY(merge.complete());
        // only the texts first: the other kinds stay as they were
        engines::admin::package_merge::config_flags texts{};
        // Index 1 selects the label texts; the flags start out all false, so this is the one kind
        // in the report.
        texts[1] = true;
        engines::admin::merge_report r = merge.updatec(ss, texts);
        QCOMPARE(r.kinds.size(), size_t(1));
        // The package holds two deletion rows, but only the one that met a live row is counted.
        QCOMPARE(r.of(s("c_label"))->deleted, 1LL);
        QCOMPARE(live(ss, s("c_genera"), s("field = ?"), {t("zzkeep")}, "code"), s("old"));
        QCOMPARE(live(ss, s("c_label"), s("form = ? AND field = ?"), {t("zzform"), t("gone")}, "label"), s("none"));
        // A deletion row without a live counterpart must not be stored as a new label either.
        QCOMPARE(live(ss, s("c_label"), s("form = ? AND field = ?"), {t("zzform"), t("never")}, "label"), s("none"));

        engines::admin::package_merge::config_flags all;
        all.fill(true);
        // The same merge object runs a second time over the same live data, now with every kind
        // switched on.
        r = merge.updatec(ss, all);
        struct expect {
            const char* table;
            const char* where;
            std::vector<value> p;
            const char* show;
            const char* wanted;
        };
        const std::vector<expect> cases{
            {"c_genera", "field = ?", {t("zzkeep")}, "code", "new"},           // upsert over the live row
            {"c_genera", "field = ?", {t("zzadd")}, "code", "added"},         // added
            {"c_code_d", "field = ? AND code = ?", {t("zzf"), t("A")}, "descript", "pkg"},  // upsert over the live row
            {"c_code", "field = ? AND code = ?", {t("zzf"), t("A")}, "code", "A"},
            {"c_number", "field = ?", {t("zzreg")}, "nnumber", "100"},        // a running number is never lowered
            {"c_number", "field = ?", {t("zzpos")}, "nnumber", "40"},         // nor deleted
            {"c_number", "field = ?", {t("zznew")}, "nnumber", "7"},          // a new counter is taken
        };
        // The table name is the failure message, since the loop would otherwise not tell which
        // case failed.
        for (const expect& e : cases)
            QVERIFY2(live(ss, s(e.table), s(e.where), e.p, e.show) == s(e.wanted), e.table);
        // the record key is the live table's own
        QVERIFY(live(ss, s("c_genera"), s("field = ?"), {t("zzadd")}, "pkey") != s("999"));
        // The kept counters are zzreg (100 against 5) and zzpos (40 against 1, marked for
        // deletion); zznew is the one added.
        QCOMPARE(r.of(s("c_number"))->kept, 2LL);
        QCOMPARE(r.of(s("c_number"))->added, 1LL);
        // Only zzkeep existed before, so zzadd does not count as replaced.
        QCOMPARE(r.of(s("c_genera"))->replaced, 1LL);
    }

    void a_data_package_lands_in_the_default_house()
    {
        house_fixture h;
        h.article(s("ART1"));
        const QString folder = new_folder(h.root() + s("/data"));
        engines::common::param_package out(folder, h.installation());
        engines::common::param_package::ticks all{};
        all.fill(true);
        // Exports the rows of house 001/001, while the merge below names 001/002 as its target.
        out.export_rows(true, framework::house_key(s("001"), s("001")), {}, all, h.session());
        const engines::admin::package_merge merge(folder, h.installation());
        engines::admin::package_merge::data_flags take{};
        take[0] = true;
        const engines::admin::merge_report r = merge.updateca(h.session(), take, framework::house_key(s("001"), s("002")));
        QCOMPARE(r.kinds.size(), size_t(1));
        // The article was exported under firm 001, so finding it under 002 shows that the merge
        // writes the target house into the rows.
        QCOMPARE(live(h.session(), s("s_article"), s("firm = ? AND article = ?"), {t("002"), t("ART1")}, "article"), s("ART1"));
    }

    // Two workstations merge the same package at once: every key is stored once.
    void two_workstations_merging_at_once()
    {
        house_fixture h;
        empty_package pkg(h);
        {
            // The inner block ends this session before the other processes open the package.
            db::session ps(pkg.made.store());
            // Zero-padded keys from zz0000 to zz0599, all different, so 600 is the exact count to
            // expect at the end.
            for (int i = 0; i < 600; ++i)
                put(ps, s("c_genera"), {{"field", value(QStringLiteral("zz%1").arg(i, 4, 10, QLatin1Char('0')))}, {"code", t("new")}});
        }
        fixtures::workstations ws(h.root() + s("/go"));
        // Both processes get the same signal path that `ws` was built with. These arguments arrive
        // in main() behind "helper", as argv[2] to argv[5].
        for (int k = 0; k < 2; ++k)
            QVERIFY(ws.start({s("merge"), h.root(), pkg.folder, h.root() + s("/go")}));
        // Both must have reported in before the signal is given; otherwise one could finish before
        // the other begins and the merges would not overlap.
        QVERIFY(ws.ready());
        ws.go();
        for (const auto& r : ws.finish())
            QCOMPARE(r.exit_code, 0);
        db::session& ss = h.session();
        // If each process added its own copy of a key, the count would exceed 600.
        QCOMPARE(live(ss, s("c_genera"), s("SUBSTR(field, 1, 2) = ?"), {t("zz")}, "COUNT(*)"), s("600"));
    }

    // A package made without a kind's table skips that kind whole; a package file that lost
    // a table it records is damaged: the merge throws the store's error to the caller, never
    // a package without kinds.
    void a_package_the_store_cannot_read_is_its_error()
    {
        house_fixture h;
        empty_package pkg(h);
        {
            // Closed before the file is opened directly through SQLite below.
            db::session ps(pkg.made.store());
            put(ps, s("c_genera"), {{"field", t("zzpkg")}, {"code", t("new")}});
            put(ps, s("c_number"), {{"field", t("zzcount")}, {"nnumber", n(7)}});
        }
        {
            sqlite3* file = nullptr;
            // sqlite3_open expects the file name in UTF-8, whatever the local encoding is.
            QCOMPARE(sqlite3_open(pkg.made.file().toUtf8().constData(), &file), SQLITE_OK);
            // as a package of a program that had no such table: neither the table nor its entry
            for (const char* sql : {"DROP TABLE c_number", "DELETE FROM _hq_tables WHERE name = 'c_number'"})
                QCOMPARE(sqlite3_exec(file, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_exec(file, "DELETE FROM _hq_tags WHERE tbl = 'c_number'", nullptr, nullptr, nullptr);
            sqlite3_close(file);
        }
        const engines::admin::package_merge merge(pkg.folder, h.installation());
        engines::admin::package_merge::config_flags all;
        all.fill(true);
        const engines::admin::merge_report r = merge.updatec(h.session(), all);
        QVERIFY(r.of(s("c_genera")) && r.of(s("c_genera"))->present);
        // The skipped kind still has an entry in the report, told apart by `present` being false.
        QVERIFY(r.of(s("c_number")) && !r.of(s("c_number"))->present);
        QCOMPARE(live(h.session(), s("c_genera"), s("field = ?"), {t("zzpkg")}, "code"), s("new"));

        {
            // a table the file records but lost: the file is damaged
            sqlite3* file = nullptr;
            QCOMPARE(sqlite3_open(pkg.made.file().toUtf8().constData(), &file), SQLITE_OK);
            // Unlike above, the entry in _hq_tables stays. That difference turns a kind the
            // package never had into a damaged file.
            QCOMPARE(sqlite3_exec(file, "DROP TABLE c_label", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(file);
        }
        bool thrown = false;
        try {
            db::session next_run(h.installation());
            // `merge` was built before the table was dropped, so the damage has to be noticed
            // during the run itself.
            merge.updatec(next_run, all);
        } catch (const db::error& e) {
            thrown = true;
            QCOMPARE(e.code(), db::errc::damaged);
        }
        // Needed because a merge that does not throw would skip the catch block and its
        // comparison, and the test would pass.
        QVERIFY(thrown);
    }

    void a_folder_without_package_changes_nothing()
    {
        house_fixture h;
        // The folder does not exist, yet neither building the merge nor running it may throw; the
        // report says so through `package`.
        const engines::admin::package_merge merge(h.root() + s("/nothing"), h.installation());
        engines::admin::package_merge::config_flags all;
        all.fill(true);
        const engines::admin::merge_report r = merge.updatec(h.session(), all);
        QVERIFY(!r.package);
        QVERIFY(r.kinds.empty());
    }
};

// A workstation that merges the general settings of `folder` once let go.
int merging_workstation(const QString& root, const QString& folder, const QString& go)
{
    // Opens the same root with an installation of its own, as a separate program would, so the two
    // processes meet only in the store.
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    engines::admin::package_merge merge(folder, inst);
    // Printed after the session and the merge are set up, so start-up time does not separate the
    // two runs. Qt::endl also flushes, without which the line could stay in the buffer while the
    // process waits for the signal.
    QTextStream(stdout) << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    engines::admin::package_merge::config_flags settings{};
    // Index 0 is the kind stored in c_genera, the table whose rows the parent counts.
    settings[0] = true;
    merge.updatec(ss, settings);
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The executable doubles as its own second workstation, which is why it has a main() of its
    // own. The argument count is tested first, so argv[1] and argv[2] are read only when they
    // exist; any other call runs the tests.
    if (argc == 6 && QByteArray(argv[1]) == "helper" && QByteArray(argv[2]) == "merge")
        return merging_workstation(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    test_package_merge t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_package_merge.moc"
