// Parameter packages: the export of a house's changed master data into a package (new and
// add), the import by key with delete marks into another house, the change window, the
// folders a package may not lie in, one transaction per section, and two desks importing
// at once. Every case runs on the files and on the server.
#include <map>
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "engines/common/param_package.h"
#include "fixtures/house_fixture.h"
#include "fixtures/workstations.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/process_rules.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/trigger_set.h"
#include "platform/xbase/convert.h"

using engines::common::param_package;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

fixtures::row r(std::initializer_list<std::pair<const char*, xbase::value>> fields)
{
    fixtures::row out;
    for (const auto& [name, v] : fields)
        out.emplace_back(QString::fromLatin1(name), v);
    return out;
}

xbase::value stamp(int y, int m, int d) { return xbase::value(xbase::datetime::from_parts(ymd(y, m, d), 9)); }

const param_package::ticks all_sections{true, true, true, true};

// The rows of a table as "key|field" texts, sorted, through any session.
QStringList rows_of(db::session& s, const QString& sql, const std::vector<xbase::value>& p = {})
{
    QStringList out;
    s.read_rows(sql, p, [&](const std::vector<xbase::value>& row) {
        QStringList cells;
        for (const xbase::value& v : row)
            if (v.is_text())
                cells << v.text().trimmed();
            else if (v.is_numeric())
                cells << QString::fromStdString(v.number().to_string());
            else if (v.is_datetime())
                cells << (v.as_datetime() == xbase::datetime() ? QString() : v.as_datetime().to_qdatetime().toString(Qt::ISODate));
            else if (v.is_date())
                cells << (v.as_date().empty() ? QString() : v.as_date().to_qdate().toString(Qt::ISODate));
            else
                cells << QString();
        out << cells.join(u'|');
        return true;
    });
    out.sort();
    return out;
}

// A session on a package file, for reading what an export wrote.
struct package_reader {
    std::shared_ptr<db::installation> store;
    std::unique_ptr<db::session> s;
    QString work;
    ~package_reader()
    {
        s.reset();
        QDir().rmdir(work);  // the session's work folder, when empty
    }
    explicit package_reader(const QString& folder) : work(folder + QStringLiteral("/work"))
    {
        auto schema = std::make_shared<db::schema>();
        for (const char* t : {"s_article", "s_article_p", "s_pricelist", "s_suppli", "r_guest"}) {
            db::table_def copy = *house_fixture::schema()->find(QString::fromLatin1(t));
            copy.set_database(QStringLiteral("hqfix"));
            schema->add(std::move(copy));
        }
        store = db::installation::single_file(folder + QStringLiteral("/hqpar.db"), schema);
        db::session_options o;
        o.triggers = db::process_rules::none();
        s = std::make_unique<db::session>(store, o);
    }
    QStringList rows(const QString& sql) { return rows_of(*s, sql); }
};

// The source house 001/001 with rows of every kind, some in the window (June 2030), some
// before it, and rows of the neighbour house 001/002 that never go into its package.
// Another desk's article and its price, saved after the package's window opened.
void write_late(db::session& other)
{
    db::cursor& a = other.open(QStringLiteral("s_article"));
    a.append();
    for (const auto& [f, v] : r({{"org", "001"}, {"firm", "001"}, {"article", "LATE"}, {"artd1", "Saved elsewhere"},
                                 {"wdate", stamp(2030, 6, 25)}}))
        a.replace(f, v);
    a.save();
    db::cursor& p = other.open(QStringLiteral("s_pricelist"));
    p.append();
    for (const auto& [f, v] : r({{"org", "001"}, {"firm", "001"}, {"article", "LATE"}, {"pricedate", ymd(2030, 6, 1)},
                                 {"pricea", fixtures::dec("4.5")}, {"wdate", stamp(2030, 6, 25)}}))
        p.replace(f, v);
    p.save();
}

struct source_house {
    house_fixture h;
    QTemporaryDir pack;
    source_house()
    {
        h.house();
        h.house_of(QStringLiteral("001"), QStringLiteral("002"));
        const auto made = stamp(2030, 6, 5), old = stamp(2029, 1, 10), changed = stamp(2030, 6, 20);
        h.insert(QStringLiteral("s_article"), r({{"article", "ROOM"}, {"artd1", "Room night"}, {"wdate", made}}));
        h.insert(QStringLiteral("s_article"), r({{"article", "BRKF"}, {"artd1", "Breakfast"}, {"wdate", old}, {"cdate", changed}}));
        h.insert(QStringLiteral("s_article"), r({{"article", "OLD"}, {"artd1", "Unchanged"}, {"wdate", old}}));
        h.insert(QStringLiteral("s_article"), r({{"org", "001"}, {"firm", "002"}, {"article", "NEIGH"}, {"wdate", made}}));
        // alias rows: those of ROOM go with it though they are old; OLD's changed alias does not
        h.insert(QStringLiteral("s_article_p"), r({{"article", "ROOM"}, {"newcode", "01"}, {"code", "A"}, {"article_n", "ROOMA"}, {"wdate", old}}));
        h.insert(QStringLiteral("s_article_p"), r({{"article", "OLD"}, {"newcode", "01"}, {"code", "B"}, {"article_n", "OLDB"}, {"wdate", made}}));
        h.insert(QStringLiteral("s_pricelist"), r({{"article", "ROOM"}, {"pricedate", ymd(2030, 1, 1)}, {"pricea", fixtures::dec("99.99")}, {"wdate", made}}));
        h.insert(QStringLiteral("s_pricelist"), r({{"article", "ROOM"}, {"pricedate", ymd(2029, 1, 1)}, {"pricea", fixtures::dec("80")}, {"wdate", old}}));
        h.insert(QStringLiteral("s_pricelist"), r({{"org", "001"}, {"firm", "002"}, {"article", "NEIGH"}, {"pricedate", ymd(2030, 1, 1)}, {"wdate", made}}));
        h.insert(QStringLiteral("s_suppli"), r({{"suppli", "       1"}, {"name1", "Bakery"}, {"memo", "Delivers at six"}, {"wdate", made}}));
        h.insert(QStringLiteral("s_suppli"), r({{"org", "001"}, {"firm", "002"}, {"suppli", "       9"}, {"name1", "Other"}, {"wdate", made}}));
        h.insert(QStringLiteral("r_guest"), r({{"repident", "ONE"}, {"org", "001"}, {"org2", "001"}, {"firm", "001"}, {"firm2", "001"}, {"wdate", made}}));
        h.insert(QStringLiteral("r_guest"), r({{"repident", "RANGE"}, {"org", "001"}, {"org2", "001"}, {"firm", "001"}, {"firm2", "005"}, {"wdate", made}}));
        h.insert(QStringLiteral("r_guest"), r({{"repident", "THEIRS"}, {"org", "001"}, {"org2", "001"}, {"firm", "002"}, {"firm2", "002"}, {"wdate", made}}));
    }
    param_package package() const { return param_package(pack.path(), h.installation(), {}); }
    param_package::counts export_june(bool renew, param_package::ticks t = all_sections)
    {
        return package().export_rows(renew, framework::house_key(QStringLiteral("001"), QStringLiteral("001")), {ymd(2030, 6, 1), ymd(2030, 6, 30)}, t,
                                     h.session());
    }
};

}  // namespace

class test_param_package : public QObject {
    Q_OBJECT

private slots:
    // A new package holds the house's rows of the window with a blank house, the alias rows
    // of exactly the chosen articles, the report definitions that cover the house, and
    // nothing of the neighbour house; what would be written is told before.
    void export_new_takes_the_house_window()
    {
        source_house src;
        const param_package::counts planned = src.package().selection(framework::house_key(QStringLiteral("001"), QStringLiteral("001")),
                                                                      {ymd(2030, 6, 1), ymd(2030, 6, 30)}, all_sections, src.h.session());
        const param_package::counts done = src.export_june(true);
        QCOMPARE(done.rows, planned.rows);
        QCOMPARE(done.aliases, planned.aliases);
        QCOMPARE(done.rows, (std::array<long long, 4>{2, 1, 1, 2}));
        QCOMPARE(done.aliases, 1LL);
        QVERIFY(QFileInfo(src.pack.path() + QStringLiteral("/hqpar.db")).isFile());
        package_reader p(src.pack.path());
        QCOMPARE(p.rows(QStringLiteral("SELECT org, firm, article, artd1 FROM s_article")),
                 (QStringList{"||BRKF|Breakfast", "||ROOM|Room night"}));
        QCOMPARE(p.rows(QStringLiteral("SELECT org, firm, article, code, article_n FROM s_article_p")), (QStringList{"||ROOM|A|ROOMA"}));
        QCOMPARE(p.rows(QStringLiteral("SELECT article, pricea FROM s_pricelist")), (QStringList{"ROOM|99.99"}));
        QCOMPARE(p.rows(QStringLiteral("SELECT org, suppli, name1, memo FROM s_suppli")), (QStringList{"|1|Bakery|Delivers at six"}));
        // report definitions keep their house range
        QCOMPARE(p.rows(QStringLiteral("SELECT repident, org, firm, firm2 FROM r_guest")),
                 (QStringList{"ONE|001|001|001", "RANGE|001|001|005"}));
        // the live rows are untouched
        QCOMPARE(rows_of(src.h.session(), QStringLiteral("SELECT COUNT(*) FROM s_article WHERE org = '001' AND firm = '001'")),
                 QStringList{"3"});
    }

    // The change window: by the creation day or a set change day, an empty day earlier than
    // every day; an empty to-day lets through only rows without a creation stamp.
    void change_window()
    {
        struct window_case {
            const char* name;
            xbase::date from, to;
            QStringList articles;
        };
        const std::vector<window_case> cases{
            {"june", ymd(2030, 6, 1), ymd(2030, 6, 30), {"BRKF", "ROOM"}},
            {"no lower bound: rows without stamps too", {}, ymd(2029, 12, 31), {"BRKF", "NOSTAMP", "OLD"}},
            {"creation day alone", ymd(2030, 6, 5), ymd(2030, 6, 5), {"ROOM"}},
            {"change day alone", ymd(2030, 6, 20), ymd(2030, 6, 20), {"BRKF"}},
            {"both empty", {}, {}, {"NOSTAMP"}},
            {"empty to-day", ymd(2000, 1, 1), {}, {}},
        };
        source_house src;
        src.h.insert(QStringLiteral("s_article"), r({{"article", "NOSTAMP"}}));
        for (const window_case& c : cases) {
            const param_package::ticks only_articles{true, false, false, false};
            src.package().export_rows(true, framework::house_key(QStringLiteral("001"), QStringLiteral("001")), {c.from, c.to}, only_articles, src.h.session());
            package_reader p(src.pack.path());
            QVERIFY2(p.rows(QStringLiteral("SELECT article FROM s_article")) == c.articles,
                     qPrintable(QString::fromLatin1(c.name) + u':' + p.rows(QStringLiteral("SELECT article FROM s_article")).join(u',')));
        }
    }

    // The package matrix: new into a complete package empties only the ticked sections; add
    // overwrites rows of the same key and keeps the others, also those the house no longer
    // has; new into a package file that is no package makes it anew.
    void new_and_add()
    {
        source_house src;
        src.export_june(true);
        // the house changes: ROOM renamed, BRKF deleted, a new supplier
        src.h.session().execute(QStringLiteral("UPDATE s_article SET artd1 = 'Room' WHERE article = 'ROOM'"));
        src.h.session().execute(QStringLiteral("DELETE FROM s_article WHERE article = 'BRKF'"));
        src.h.insert(QStringLiteral("s_suppli"), r({{"suppli", "       2"}, {"name1", "Butcher"}, {"wdate", stamp(2030, 6, 7)}}));

        src.export_june(false, {true, false, true, false});
        auto reader = std::make_unique<package_reader>(src.pack.path());
        package_reader& p = *reader;
        QCOMPARE(p.rows(QStringLiteral("SELECT article, artd1 FROM s_article")), (QStringList{"BRKF|Breakfast", "ROOM|Room"}));
        QCOMPARE(p.rows(QStringLiteral("SELECT suppli FROM s_suppli")), (QStringList{"1", "2"}));

        // new with the articles ticked alone: the articles are what the house has now, the
        // other sections keep what the earlier export wrote
        src.export_june(true, {true, false, false, false});
        QCOMPARE(p.rows(QStringLiteral("SELECT article FROM s_article")), QStringList{"ROOM"});
        QCOMPARE(p.rows(QStringLiteral("SELECT suppli FROM s_suppli")), (QStringList{"1", "2"}));
        QCOMPARE(p.rows(QStringLiteral("SELECT article FROM s_pricelist")), QStringList{"ROOM"});
        reader.reset();

        // a file of that name that is no package is replaced on new, refused on add; no
        // other file of the folder is touched
        const QString file = src.pack.path() + QStringLiteral("/hqpar.db");
        QFile::remove(file);
        for (const char* n : {"hqpar.db", "notes.txt", "hqpar.txt"}) {
            QFile f(src.pack.path() + u'/' + QString::fromLatin1(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database");
        }
        QVERIFY_THROWS_EXCEPTION(db::error, src.export_june(false));
        src.export_june(true);
        QVERIFY(QFileInfo(src.pack.path() + QStringLiteral("/notes.txt")).isFile());
        QVERIFY(QFileInfo(src.pack.path() + QStringLiteral("/hqpar.txt")).isFile());
        QVERIFY(!QFileInfo(src.pack.path() + QStringLiteral("/work")).exists());
        package_reader again(src.pack.path());
        QCOMPARE(again.rows(QStringLiteral("SELECT article FROM s_article")), QStringList{"ROOM"});
    }

    // The import into another house by key: added, left out, overwritten and deleted rows
    // per section; the package's alias rows take the place of the house's; a deleted
    // article takes its alias rows and dated prices with it; stamps come with the rows,
    // a price's change stamp is the import's.
    void import_by_key_with_delete_marks()
    {
        source_house src;
        src.export_june(true);
        {
            // mark rows of the package for deletion, as an editor on the package would
            package_reader p(src.pack.path());
            const auto add = [&](const char* table, fixtures::row fields) {
                db::cursor& c = p.s->open(QString::fromLatin1(table), QStringLiteral("w_") + QString::fromLatin1(table));
                c.append();
                for (const auto& [name, v] : fields)
                    c.replace(name, v);
                c.replace(QStringLiteral("org"), xbase::value(QStringLiteral("   ")));
                c.replace(QStringLiteral("firm"), xbase::value(QStringLiteral("   ")));
                c.save();
                p.s->close(c.alias());
            };
            add("s_article", r({{"article", "GONE"}, {"delete", "Y"}}));
            add("s_article", r({{"article", "NEVER"}, {"delete", "Y"}}));
            add("s_article_p", r({{"article", "GONE"}, {"newcode", "01"}, {"code", "Z"}, {"article_n", "X"}}));
            add("s_suppli", r({{"suppli", "       5"}, {"delete", "Y"}}));
        }
        // the receiving house 002/007 in its own installation
        house_fixture dst(QStringLiteral("002"), QStringLiteral("007"));
        dst.house();
        dst.insert(QStringLiteral("s_article"), r({{"article", "ROOM"}, {"artd1", "Old name"}}));
        dst.insert(QStringLiteral("s_article"), r({{"article", "GONE"}, {"artd1", "Leaves"}}));
        dst.insert(QStringLiteral("s_article"), r({{"article", "KEEP"}, {"artd1", "Stays"}}));
        dst.insert(QStringLiteral("s_article_p"), r({{"article", "ROOM"}, {"newcode", "02"}, {"code", "Q"}, {"article_n", "LOST"}}));
        dst.insert(QStringLiteral("s_article_p"), r({{"article", "GONE"}, {"newcode", "01"}, {"code", "A"}, {"article_n", "X"}}));
        dst.insert(QStringLiteral("s_pricelist"), r({{"article", "GONE"}, {"pricedate", ymd(2030, 1, 1)}, {"pricea", fixtures::dec("5")}}));
        dst.insert(QStringLiteral("s_suppli"), r({{"suppli", "       5"}, {"name1", "Leaves too"}}));
        dst.insert(QStringLiteral("r_guest"), r({{"repident", "RANGE"}, {"org", "002"}, {"org2", "002"}, {"firm", "001"}, {"firm2", "001"}}));

        const param_package pkg(src.pack.path(), dst.installation(), {});
        const param_package::counts in = pkg.contents(all_sections);
        QCOMPARE(in.rows, (std::array<long long, 4>{4, 1, 2, 2}));
        QCOMPARE(in.marked, (std::array<long long, 4>{2, 0, 1, 0}));
        const param_package::counts done = pkg.import_rows(framework::house_key(QStringLiteral("002"), QStringLiteral("007")), all_sections, dst.session());
        QCOMPARE(done.rows, (std::array<long long, 4>{2, 1, 1, 2}));

        db::session& s = dst.session();
        QCOMPARE(rows_of(s, QStringLiteral("SELECT org, firm, article, artd1 FROM s_article")),
                 (QStringList{"002|007|BRKF|Breakfast", "002|007|KEEP|Stays", "002|007|ROOM|Room night"}));
        QCOMPARE(rows_of(s, QStringLiteral("SELECT org, firm, article, newcode, code, article_n FROM s_article_p")),
                 (QStringList{"002|007|ROOM|01|A|ROOMA"}));
        QCOMPARE(rows_of(s, QStringLiteral("SELECT org, firm, article, pricea FROM s_pricelist")), (QStringList{"002|007|ROOM|99.99"}));
        QCOMPARE(rows_of(s, QStringLiteral("SELECT org, firm, suppli, name1 FROM s_suppli")), (QStringList{"002|007|1|Bakery"}));
        // one house's definition becomes the receiving house's; a range keeps the package's
        QCOMPARE(rows_of(s, QStringLiteral("SELECT repident, org, org2, firm, firm2 FROM r_guest")),
                 (QStringList{"ONE|002|002|007|007", "RANGE|001|001|001|005"}));
        // stamps: the package's, but a price's change stamp is the import's
        QCOMPARE(rows_of(s, QStringLiteral("SELECT wdate FROM s_article WHERE article = 'ROOM'")).first(),
                 rows_of(*package_reader(src.pack.path()).s, QStringLiteral("SELECT wdate FROM s_article WHERE article = 'ROOM'")).first());
        QVERIFY(!rows_of(s, QStringLiteral("SELECT cdate FROM s_pricelist")).first().isEmpty());
        QVERIFY(rows_of(*package_reader(src.pack.path()).s, QStringLiteral("SELECT cdate FROM s_pricelist")).first().isEmpty());

        // a second import of the same package changes nothing more
        pkg.import_rows(framework::house_key(QStringLiteral("002"), QStringLiteral("007")), all_sections, s);
        QCOMPARE(rows_of(s, QStringLiteral("SELECT COUNT(*) FROM s_article")), QStringList{"3"});
        QCOMPARE(rows_of(s, QStringLiteral("SELECT COUNT(*) FROM s_article_p")), QStringList{"1"});
    }

    // A package is a file from elsewhere: control characters of its texts stay out of the
    // house's tables; a memo keeps its line breaks.
    void import_drops_control_characters()
    {
        source_house src;
        src.export_june(true);
        {
            package_reader p(src.pack.path());
            db::cursor& a = p.s->open(QStringLiteral("s_article"), QStringLiteral("w_a"));
            for (bool on = a.go_top(); on; on = a.skip())
                if (a.text(QStringLiteral("article")).trimmed() == u"ROOM") {
                    a.replace(QStringLiteral("artd1"), xbase::value(QStringLiteral("Room") + QChar(0x1b) + QStringLiteral("[0m") + QChar(u'\t') +
                                                                    QStringLiteral("night") + QChar(0x7f) + QChar(0x81)));
                    a.save();
                }
            db::cursor& su = p.s->open(QStringLiteral("s_suppli"), QStringLiteral("w_s"));
            su.go_top();
            su.replace(QStringLiteral("memo"), xbase::value::memo(QStringLiteral("Delivers\r\nat") + QChar(0x1b) + QStringLiteral(" six")));
            su.save();
        }
        house_fixture dst(QStringLiteral("002"), QStringLiteral("007"));
        dst.house();
        const param_package pkg(src.pack.path(), dst.installation(), {});
        pkg.import_rows(framework::house_key(QStringLiteral("002"), QStringLiteral("007")), all_sections, dst.session());
        QCOMPARE(rows_of(dst.session(), QStringLiteral("SELECT artd1 FROM s_article WHERE article = 'ROOM'")), QStringList{"Room[0mnight"});
        QCOMPARE(rows_of(dst.session(), QStringLiteral("SELECT memo FROM s_suppli")), QStringList{"Delivers\r\nat six"});
    }

    // Each section is one transaction of the live tables: a refused row takes its section
    // back whole, the sections before it stay imported, and the action ends there.
    void one_transaction_per_section()
    {
        source_house src;
        src.h.insert(QStringLiteral("s_suppli"), r({{"suppli", "     BAD"}, {"name1", "Refused"}, {"wdate", stamp(2030, 6, 8)}}));
        src.export_june(true);
        house_fixture dst(QStringLiteral("002"), QStringLiteral("007"));
        dst.house();
        auto rules = std::make_shared<db::trigger_set>();
        rules->add(QStringLiteral("s_suppli"), db::trigger_kind::insert, [](const db::trigger_event& e) {
            return xbase::alltrim(e.new_row->get(QStringLiteral("suppli")).text()) != u"BAD";
        });
        db::session_options o;
        o.triggers = rules;
        db::session live(dst.installation(), o);
        const param_package pkg(src.pack.path(), dst.installation(), {});
        QVERIFY_THROWS_EXCEPTION(db::error, pkg.import_rows(framework::house_key(QStringLiteral("002"), QStringLiteral("007")), all_sections, live));
        QCOMPARE(rows_of(live, QStringLiteral("SELECT COUNT(*) FROM s_article")), QStringList{"2"});
        QCOMPARE(rows_of(live, QStringLiteral("SELECT COUNT(*) FROM s_pricelist")), QStringList{"1"});
        QCOMPARE(rows_of(live, QStringLiteral("SELECT COUNT(*) FROM s_suppli")), QStringList{"0"});  // not "1": Bakery went back too
        QCOMPARE(rows_of(live, QStringLiteral("SELECT COUNT(*) FROM r_guest")), QStringList{"0"});   // never reached
    }

    // Folders that never hold a package: no name, a folder that is not there, the
    // installation's folder, its template folder, its data folders, folders above and inside
    // them, another installation's folders. Only a folder of its own is taken.
    void refused_folders()
    {
        house_fixture h;
        QTemporaryDir other;
        QDir(other.path()).mkpath(QStringLiteral("inst/DATA_VAR"));
        QDir(other.path()).mkpath(QStringLiteral("files"));
        QDir(other.path()).mkpath(QStringLiteral("own"));
        QDir(other.path()).mkpath(QStringLiteral("bin/custom"));
        QFile(other.path() + QStringLiteral("/files/hqvar.db")).open(QIODevice::WriteOnly);
        QDir(h.root()).mkpath(QStringLiteral("custom"));
        QDir(h.root()).mkpath(QStringLiteral("packs"));
        QDir(h.root()).mkpath(QStringLiteral("DATA_VAR/pack"));
        QDir(h.root()).mkpath(QStringLiteral("DATA_FIX"));  // on the server too
        // package files that are links into the installation's data, or no plain file
        QDir(other.path()).mkpath(QStringLiteral("linked"));
        QFile::link(h.installation()->folder(QStringLiteral("hqfix")) + QStringLiteral("/hqfix.db"),
                    other.path() + QStringLiteral("/linked/hqpar.db"));
        QDir(other.path()).mkpath(QStringLiteral("linked_wal"));
        QFile::link(h.installation()->folder(QStringLiteral("hqvar")) + QStringLiteral("/hqvar.db-wal"),
                    other.path() + QStringLiteral("/linked_wal/hqpar.db-wal"));
        QDir(other.path()).mkpath(QStringLiteral("dir_file/hqpar.db"));
        QDir(other.path()).mkpath(QStringLiteral("plain"));
        QFile(other.path() + QStringLiteral("/plain/hqpar.db")).open(QIODevice::WriteOnly);
        using st = param_package::folder_state;
        const QString root = h.root();
        struct folder_case {
            QString text;
            st state;
        };
        const std::vector<folder_case> cases{
            {QStringLiteral("  "), st::empty_text},
            {root + QStringLiteral("/nowhere"), st::missing},
            {QStringLiteral("..\\elsewhere"), st::missing},
            {root, st::program_folder},
            {root + QStringLiteral("/"), st::program_folder},
            {other.path() + QStringLiteral("/bin"), st::program_folder},
            {root + QStringLiteral("/custom"), st::template_folder},
            {QStringLiteral("CUSTOM"), st::template_folder},
            {other.path() + QStringLiteral("/bin/custom"), st::template_folder},
            {root + QStringLiteral("/DATA_VAR"), st::data_folder},
            {QStringLiteral("DATA_FIX"), st::data_folder},
            {root + QStringLiteral("/DATA_VAR/pack"), st::data_folder},
            {QFileInfo(root).absolutePath(), st::data_folder},
            {QStringLiteral("/"), st::data_folder},
            {other.path() + QStringLiteral("/inst"), st::data_folder},
            {other.path() + QStringLiteral("/files"), st::data_folder},
            {QStringLiteral("packs"), st::usable},
            {other.path() + QStringLiteral("/own"), st::usable},
            {other.path() + QStringLiteral("/linked"), st::linked_file},
            {other.path() + QStringLiteral("/linked_wal"), st::linked_file},
            {other.path() + QStringLiteral("/dir_file"), st::linked_file},
            {other.path() + QStringLiteral("/plain"), st::usable},
        };
        for (const folder_case& c : cases) {
            const param_package p(c.text, h.installation(), {other.path() + QStringLiteral("/bin")});
            QVERIFY2(p.check() == c.state, qPrintable(c.text));
            QCOMPARE(p.refusal().isEmpty(), c.state == st::usable);
            if (c.state == st::usable)
                continue;
            // each refusal is its own state's sentence, naming the folder where there is one
            static const std::map<st, QString> says{
                {st::empty_text, QStringLiteral("Name the folder of the parameter package first.")},
                {st::missing, QStringLiteral("does not exist. Create the folder")},
                {st::program_folder, QStringLiteral("is the program folder of the installation.")},
                {st::template_folder, QStringLiteral("is the template folder of the installation")},
                {st::data_folder, QStringLiteral("holds data of an installation")},
                {st::linked_file, QStringLiteral("The package file hqpar.db in the folder ")},
            };
            QVERIFY2(p.refusal().contains(says.at(c.state)), qPrintable(c.text + u' ' + p.refusal()));
            if (c.state != st::empty_text && p.folder() != QStringLiteral("\n"))
                QVERIFY2(p.refusal().contains(QDir::toNativeSeparators(p.folder())), qPrintable(p.refusal()));
            // no action writes there (told by the folders this test owns: others, such as the
            // machine's temporary folder, change under other programs meanwhile)
            const QString folder = QDir(p.folder()).absolutePath();
            const bool owned = folder.startsWith(QDir(root).absolutePath()) || folder.startsWith(QDir(other.path()).absolutePath());
            const QStringList before = QDir(p.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            QVERIFY_THROWS_EXCEPTION(db::error, p.export_rows(true, framework::house_key(QStringLiteral("001"), QStringLiteral("001")), {}, all_sections, h.session()));
            QVERIFY_THROWS_EXCEPTION(db::error, p.import_rows(framework::house_key(QStringLiteral("001"), QStringLiteral("001")), all_sections, h.session()));
            if (owned)
                QCOMPARE(QDir(p.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        }
    }

    // An export reads what is committed: an article and its price saved by another desk
    // after this desk's session read the tables (a form's cursor left open on them, an
    // earlier export) go into the package.
    void export_reads_what_another_desk_committed_data()
    {
        QTest::addColumn<bool>("cursor_held");
        QTest::addColumn<bool>("exported_before");
        QTest::addColumn<bool>("other_process");
        QTest::newRow("fresh session") << false << false << false;
        QTest::newRow("a form's cursors open on the tables") << true << false << false;
        QTest::newRow("after an earlier export") << false << true << false;
        QTest::newRow("both") << true << true << false;
        QTest::newRow("written by another process") << false << false << true;
        QTest::newRow("another process, cursors held, exported before") << true << true << true;
    }
    void export_reads_what_another_desk_committed()
    {
        QFETCH(bool, cursor_held);
        QFETCH(bool, exported_before);
        QFETCH(bool, other_process);
        source_house src;
        db::session& live = src.h.session();
        if (cursor_held)
            for (const char* t : {"s_article", "s_pricelist"}) {
                db::cursor& c = live.open(QString::fromLatin1(t), QStringLiteral("held_") + QString::fromLatin1(t));
                c.set_order(QStringLiteral("lkey"));
                c.go_top();
                c.skip();
            }
        if (exported_before)
            src.export_june(true);
        if (other_process) {
            const QString go = src.h.root() + QStringLiteral("/go");
            fixtures::workstations ws(go);
            QVERIFY(ws.start({src.h.root(), QStringLiteral("write-late"), go}));
            QVERIFY(ws.ready());
            ws.go();
            for (const auto& [exit_code, lines] : ws.finish()) {
                QCOMPARE(exit_code, 0);
                QCOMPARE(lines.value(lines.size() - 1), QStringLiteral("ok"));
            }
        } else {
            db::session other(src.h.installation());
            write_late(other);
        }
        const param_package::counts done = src.export_june(true);
        QCOMPARE(done.rows, (std::array<long long, 4>{3, 2, 1, 2}));
        package_reader pk(src.pack.path());
        QCOMPARE(pk.rows(QStringLiteral("SELECT article, pricea FROM s_pricelist")), (QStringList{"LATE|4.50", "ROOM|99.99"}));
    }

    // Two desks import one package into one house at once: both finish, and every row is
    // there once.
    void two_desks_import_at_once()
    {
        source_house src;
        src.export_june(true);
        house_fixture dst(QStringLiteral("002"), QStringLiteral("007"));
        dst.house();
        const QString go = dst.root() + QStringLiteral("/go");
        fixtures::workstations ws(go);
        for (int i = 0; i < 2; ++i)
            QVERIFY(ws.start({dst.root(), src.pack.path(), go}));
        QVERIFY(ws.ready());
        ws.go();
        for (const auto& [exit_code, lines] : ws.finish()) {
            QCOMPARE(exit_code, 0);
            QCOMPARE(lines.value(lines.size() - 1), QStringLiteral("ok"));
        }
        db::session& s = dst.session();
        QCOMPARE(rows_of(s, QStringLiteral("SELECT article, COUNT(*) FROM s_article GROUP BY article")), (QStringList{"BRKF|1", "ROOM|1"}));
        QCOMPARE(rows_of(s, QStringLiteral("SELECT COUNT(*) FROM s_article_p")), QStringList{"1"});
        QCOMPARE(rows_of(s, QStringLiteral("SELECT COUNT(*) FROM s_pricelist")), QStringList{"1"});
        QCOMPARE(rows_of(s, QStringLiteral("SELECT COUNT(*) FROM s_suppli")), QStringList{"1"});
    }
};

namespace {

// The desk of another process that saves the late article (write_late) once let go.
int writing_desk(const QString& root, const QString& go)
{
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session s(inst);
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    try {
        write_late(s);
    } catch (const db::error& e) {
        out << "error " << e.message() << Qt::endl;
        return 1;
    }
    out << "ok" << Qt::endl;
    return 0;
}

int importing_desk(const QString& root, const QString& folder, const QString& go)
{
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session s(inst);
    const param_package pkg(folder, inst, {});
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    try {
        pkg.import_rows(framework::house_key(QStringLiteral("002"), QStringLiteral("007")), all_sections, s);
    } catch (const db::error& e) {
        out << "error " << e.message() << Qt::endl;
        return 1;
    }
    out << "ok" << Qt::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "helper") {
        QCoreApplication app(argc, argv);
        if (QByteArray(argv[3]) == "write-late")
            return writing_desk(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[4]));
        return importing_desk(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    test_param_package t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_param_package.moc"
