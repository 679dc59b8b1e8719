// The portable SQL subset translated for each store: the same queries over the same rows
// give the same results on the SQLite files and on the database server (conditions on
// logical fields, the code page's upper and lower case, quotients rounded half away from
// zero, sums, outer joins, dates, the rows of a tag's order).
#include <QtTest>

#include <map>
#include <memory>

#include "platform/db/error.h"
#include "platform/db/internal/sql_translator.h"
#include "db_fixture.h"
#include "store_fixture.h"

using namespace db;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

using db_test::test_schema;

value num(const char* text) { return value(*decimal::parse(QString::fromLatin1(text))); }
value day(const char* yyyymmdd) { return value(date::from_dtos(QString::fromLatin1(yyyymmdd))); }
value text(const char* utf8) { return value(QString::fromUtf8(utf8)); }

// Turns a cell into the text the expected rows are written in. Texts come back with their padding,
// which is why the expectations spell out trailing blanks such as "A1" followed by eight spaces.
QString shown(const value& v)
{
    if (v.is_null())
        return QStringLiteral("NULL");
    if (v.is_text())
        return v.text();
    if (v.is_logical())
        return v.logical() ? QStringLiteral(".T.") : QStringLiteral(".F.");
    // The empty date gets its own sign, because it is a value and not NULL: a day row inserted
    // without a regdate shows "{}", while a field missing from an outer join shows "NULL".
    if (v.is_date())
        return v.as_date().empty() ? QStringLiteral("{}") : v.as_date().to_qdate().toString(QStringLiteral("yyyyMMdd"));
    // The number keeps the digits after the point that its column has, so an average of 3 and 4
    // must read "3.500000" and not "3.5".
    if (v.is_numeric())
        return v.number().to_qstring();
    return QStringLiteral("?");
}

// One statement with its bound values and the rows it must give. The refusal cases leave the last
// two members empty, as they never get as far as having rows to compare.
struct query_case {
    const char* name;
    const char* sql;
    std::vector<value> params;
    // The order of the rows counts too, so a case that returns several rows needs an ORDER BY. A
    // cell may itself end in the separator: "Double room|" followed by the next cell reads "Double
    // room||11".
    QStringList expected;   // rows, cells joined by "|"
};

// Three tables of the three databases, filled alike on each store.
class filled_store {
public:
    // Keeps a reference to the store, which must therefore outlive this object. The three table
    // helpers are needed only while filling; the queries go through the store itself.
    explicit filled_store(store& st) : st_(st)
    {
        store_test::table_in_store code(st, test_schema()->at(QStringLiteral("t_code")));
        store_test::table_in_store guest(st, test_schema()->at(QStringLiteral("t_guest")));
        store_test::table_in_store day_rows(st, test_schema()->at(QStringLiteral("t_day")));
        st.transaction([&] {
            // The price is chosen for rounding: 1.25 / 2 = 0.625, a tie at two places, which must
            // become 0.63. Divided by 3 it gives 0.416667.
            code.insert(1, {{QStringLiteral("code"), text("A1")}, {QStringLiteral("descript"), text("Double room")},
                            {QStringLiteral("price"), num("1.25")}, {QStringLiteral("valid"), value(true)}});
            code.insert(2, {{QStringLiteral("code"), text("B2")}, {QStringLiteral("descript"), text("Dormitory")},
                            {QStringLiteral("price"), num("20.00")}, {QStringLiteral("valid"), value(false)}});
            // The leading blank tells the trims apart: TRIM gives "Single", while RTRIM leaves
            // seven characters. The negative price checks the rounding direction: -0.35 / 2 =
            // -0.175 must become -0.18, away from zero, not -0.17.
            code.insert(3, {{QStringLiteral("code"), text("C3")}, {QStringLiteral("descript"), text(" Single")},
                            {QStringLiteral("price"), num("-0.35")}, {QStringLiteral("valid"), value(true)}});
            // Its valid flag is set and it has no price, so it would turn up in the first case's
            // result if deleted rows were read.
            code.insert(4, {{QStringLiteral("code"), text("D4")}, {QStringLiteral("valid"), value(true)}}, true);  // deleted
            guest.insert(1, {{QStringLiteral("org"), text("001")}, {QStringLiteral("guest"), text("G1")},
                             {QStringLiteral("name"), text("müller")}, {QStringLiteral("visits"), num("3")}});
            // In windows-1252 the pair Œ and œ lies 16 codes apart, whereas Æ and æ lie 32 apart,
            // so a case conversion with one fixed offset gets this name wrong. With the 3 visits
            // above, the 4 here give group 001 a sum of 7 and an average of 3.500000.
            guest.insert(2, {{QStringLiteral("org"), text("001")}, {QStringLiteral("guest"), text("G2")},
                             {QStringLiteral("name"), text("Œuvre ærø")}, {QStringLiteral("visits"), num("4")}});
            guest.insert(3, {{QStringLiteral("org"), text("002")}, {QStringLiteral("guest"), text("G3")},
                             {QStringLiteral("name"), text("Zoë")}, {QStringLiteral("visits"), num("1")}});
            day_rows.insert(1, {{QStringLiteral("guest_r"), text("G1")}, {QStringLiteral("regdate"), day("20270110")},
                                {QStringLiteral("beds"), num("2.5")}, {QStringLiteral("ident"), text("R1")}});
            day_rows.insert(2, {{QStringLiteral("guest_r"), text("G1")}, {QStringLiteral("regdate"), day("20270111")},
                                {QStringLiteral("beds"), num("1.0")}, {QStringLiteral("ident"), text("R1")}});
            // Neither regdate nor beds is given: the row reads back with the empty date and 0.0,
            // not NULL. It therefore sorts first by date and by beds, yet falls outside the
            // BETWEEN range of January.
            day_rows.insert(3, {{QStringLiteral("guest_r"), text("G3")}, {QStringLiteral("ident"), text("R2")}});
            // Were this row read, G2 would drop out of the NOT IN result, and the latest date
            // would be 20270112 with a count of 3 instead of 20270111 with 2.
            day_rows.insert(4, {{QStringLiteral("guest_r"), text("G2")}, {QStringLiteral("regdate"), day("20270112")},
                                {QStringLiteral("beds"), num("4.0")}, {QStringLiteral("ident"), text("R3")}},
                            true);  // deleted
        });
        // Every table of the schema gets a layout under its lower-case name, so a query may write
        // a table name in any case.
        for (const table_def& t : test_schema()->tables())
            layouts_[t.name().toLower()] = std::make_shared<table_layout>(t);
    }

    // Takes a case through the whole path: translate for the store's dialect, run the result with
    // its binds, decode each raw cell by its column's definition. Errors are passed on to the
    // caller, which the refusal test relies on.
    QStringList run(const query_case& c)
    {
        // The same map serves the translation and the decoding of text cells. With two different
        // ones, characters outside ASCII would not come back as they were written.
        const code_page_map& map = code_page_map::get(QStringLiteral("windows-1252"));
        // The translator asks here for each table name it meets. An empty answer means the table
        // is unknown, as for t_nothing in the refusal cases.
        sql_translator tr(
            [&](const QString& name) -> std::optional<sql_translator::source> {
                auto it = layouts_.find(name.toLower());
                if (it == layouts_.end())
                    return std::nullopt;
                const table_def& def = it->second->def();
                return sql_translator::source{st_.qualified(def.database(), def.name()), it->second, def.name()};
            },
            map, st_.dialect());
        // The statement is read as Latin-1, so its text should stay within ASCII; other characters
        // belong in the parameters, which text() reads as UTF-8.
        const sql_translator::result r = tr.translate(QString::fromLatin1(c.sql), c.params);
        const store::result rows = st_.rows(r.sql, r.binds);
        QStringList out;
        for (size_t i = 0; i < rows.rows(); ++i) {
            QStringList cells;
            for (int col = 0; col < rows.columns; ++col) {
                // Result columns and definitions are matched by position. Computed columns such as
                // price / 3 need a definition as well, since the raw cell does not say what kind
                // of value it holds.
                const field_def& f = r.columns[size_t(col)];
                const sql_value& v = rows.at(i, col);
                // NULL is tested before decoding, so the missing side of an outer join stays
                // distinct from a blank text or a zero.
                cells << (rows.is_null(i, col) ? QStringLiteral("NULL")
                                               : shown(v.is_text ? field_codec::decode_text(f, v.t.constData(), int(v.t.size()), map)
                                                                 : field_codec::decode_int(f, v.i)));
            }
            out << cells.join(u'|');
        }
        return out;
    }

private:
    store& st_;
    std::map<QString, std::shared_ptr<const table_layout>> layouts_;
};

}  // namespace

class test_db_store_query : public QObject {
    Q_OBJECT

private slots:
    // Each store is held against fixed rows, not against another store, so the test still says
    // something when only one kind is available.
    void same_results_on_every_store()
    {
        // Some cases cover points where the engines differ by themselves: on a division by zero
        // PostgreSQL raises an error while SQLite gives NULL, and NULL is what is expected of
        // both. In the outer join the date condition stands in ON; in WHERE it would remove the
        // rows of G2 and G3 instead of showing them with NULL.
        const query_case cases[] = {
            {"a logical field as the condition", "SELECT code FROM t_code WHERE valid AND NOT (price > ?) ORDER BY code",
             {num("1.5")}, {QStringLiteral("A1        "), QStringLiteral("C3        ")}},
            {"a logical field in CASE and NOT", "SELECT code, CASE WHEN NOT valid THEN 'off' ELSE 'on' END FROM t_code ORDER BY code",
             {}, {QStringLiteral("A1        |on"), QStringLiteral("B2        |off"), QStringLiteral("C3        |on")}},
            {"upper and lower case of the code page",
             "SELECT UPPER(name), LOWER(name) FROM t_guest ORDER BY guest",
             {},
             {QStringLiteral("MÜLLER              |müller              "),
              QStringLiteral("ŒUVRE ÆRØ           |œuvre ærø           "),
              QStringLiteral("ZOË                 |zoë                 ")}},
            {"quotients rounded half away from zero",
             "SELECT ROUND(price / 2, 2), price / 3 FROM t_code ORDER BY code",
             {},
             {QStringLiteral("0.63|0.416667"), QStringLiteral("10.00|6.666667"), QStringLiteral("-0.18|-0.116667")}},
            {"a division by zero gives NULL", "SELECT code, price / (price - price), 7 % (LENGTH(code) - LENGTH(code)) FROM t_code WHERE code = ?",
             {text("A1")}, {QStringLiteral("A1        |NULL|NULL")}},
            {"sums, counts and averages by group",
             "SELECT org, SUM(visits), COUNT(*), AVG(visits) FROM t_guest GROUP BY org ORDER BY org",
             {},
             {QStringLiteral("001|7|2|3.500000"), QStringLiteral("002|1|1|1.000000")}},
            {"an outer join with rows missing on the right",
             "SELECT g.guest, d.beds FROM t_guest g LEFT JOIN t_day d ON d.guest_r = g.guest AND d.regdate = ? ORDER BY g.guest",
             {day("20270110")},
             {QStringLiteral("G1        |2.5"), QStringLiteral("G2        |NULL"), QStringLiteral("G3        |NULL")}},
            {"LIKE, IN and trimmed texts",
             "SELECT code, TRIM(descript) || '|', LENGTH(RTRIM(descript)), SUBSTR(descript, 2, 3) FROM t_code "
             "WHERE descript LIKE ? OR code IN (?, ?) ORDER BY code",
             {text("Do%"), text("C3"), text("X")},
             {QStringLiteral("A1        |Double room||11|oub"), QStringLiteral("B2        |Dormitory||9|orm"),
              QStringLiteral("C3        |Single||7|Sin")}},
            {"sources read in their tags' order",
             "SELECT d.guest_r, d.beds, g.name FROM t_day d INDEXED BY day LEFT JOIN t_guest g INDEXED BY lkey ON g.guest = d.guest_r "
             "WHERE d.regdate >= ? ORDER BY d.regdate",
             {day("20270101")},
             {QStringLiteral("G1        |2.5|müller              "), QStringLiteral("G1        |1.0|müller              ")}},
            // A source read in a tag's order holds the rows the tag lists (its filter kept,
            // FOR .F. none), as a cursor in that order; the record number may be named.
            {"a filtered tag's rows and their record numbers",
             "SELECT g._recno, g.guest FROM t_guest g INDEXED BY regular ORDER BY g._recno DESC", {},
             {QStringLiteral("2|G2        "), QStringLiteral("1|G1        ")}},
            {"a filtered tag's rows on the right of an outer join",
             "SELECT d.beds, g.guest FROM t_day d LEFT JOIN t_guest g INDEXED BY regular ON g.guest = d.guest_r ORDER BY d.beds", {},
             {QStringLiteral("0.0|NULL"), QStringLiteral("1.0|G1        "), QStringLiteral("2.5|G1        ")}},
            {"a tag that lists nothing", "SELECT COUNT(*) FROM t_day INDEXED BY no", {}, {QStringLiteral("0")}},
            {"dates with the empty date first",
             "SELECT MIN(regdate), MAX(regdate), COUNT(*) FROM t_day WHERE regdate BETWEEN ? AND ?",
             {day("20270101"), day("20270131")},
             {QStringLiteral("20270110|20270111|2")}},
            {"the empty date orders first", "SELECT regdate FROM t_day ORDER BY regdate LIMIT 2", {},
             {QStringLiteral("{}"), QStringLiteral("20270110")}},
            // Subqueries: over another database, their values bound; their deleted rows left
            // out; a name found in the subquery before the statement around it; a field of the
            // outer row (correlated); numbers at other scales.
            {"IN a subquery with a bound value",
             "SELECT name FROM t_guest WHERE guest IN (SELECT guest_r FROM t_day WHERE regdate >= ?) ORDER BY guest",
             {day("20270101")}, {QStringLiteral("müller              ")}},
            {"NOT IN a subquery without its deleted rows",
             "SELECT guest FROM t_guest WHERE guest NOT IN (SELECT DISTINCT guest_r FROM t_day) ORDER BY guest", {},
             {QStringLiteral("G2        ")}},
            {"the subquery's own field first",
             "SELECT guest FROM t_guest WHERE guest IN (SELECT guest_r FROM t_day WHERE org = ?) ORDER BY guest",
             {text("")}, {QStringLiteral("G1        "), QStringLiteral("G3        ")}},
            {"a correlated subquery, numbers at other scales",
             "SELECT g.guest FROM t_guest g WHERE 1 IN (SELECT d.beds FROM t_day AS d WHERE d.guest_r = guest) "
             "OR visits - 3 IN (SELECT beds FROM t_day WHERE guest_r = g.guest) ORDER BY g.guest",
             {}, {QStringLiteral("G1        ")}},
        };
        // The places stay alive until the test ends, while each store opened from one is let go at
        // the end of its turn of the loop.
        std::vector<std::unique_ptr<store_test::place>> places;
        // Results are filed by case name, so the names must differ: a second case of the same name
        // would overwrite the first one's rows.
        std::map<QString, std::map<QString, QStringList>> got;   // by store kind, by case
        for (const QString& kind : store_test::kinds()) {
            places.push_back(std::make_unique<store_test::place>(kind, test_schema()));
            auto st = places.back()->open();
            // Filled once per store; the cases only read, so they can share the rows and run in
            // any order.
            filled_store f(*st);
            for (const query_case& c : cases) {
                try {
                    got[kind][QString::fromLatin1(c.name)] = f.run(c);
                } catch (const error& e) {
                    // An error ends the whole test here, with the store and the case in the
                    // message; wrong rows are gathered below instead, so that one run lists them
                    // all.
                    QFAIL(qPrintable(kind + QStringLiteral(": ") + QString::fromLatin1(c.name) + QStringLiteral(": ") + e.message()));
                }
            }
        }
        QStringList wrong;
        // Every store has a result for every case by now, since an error would have returned
        // earlier, so at() finds each name.
        for (const auto& [kind, results] : got)
            for (const query_case& c : cases)
                if (results.at(QString::fromLatin1(c.name)) != c.expected)
                    wrong << kind + QStringLiteral(": ") + QString::fromLatin1(c.name) + QStringLiteral(": ")
                                 + results.at(QString::fromLatin1(c.name)).join(QStringLiteral(" / "));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    // Subqueries outside the subset and unknown tags are refused before anything runs; a text pasted into a
    // bound value stays a value.
    void subqueries_refused_or_bound()
    {
        // Runs on the first store kind only; the list must hold at least one, as front() needs an
        // element.
        store_test::place place(store_test::kinds().front(), test_schema());
        auto st = place.open();
        filled_store f(*st);
        const query_case refused[] = {
            {"two columns", "SELECT code FROM t_code WHERE code IN (SELECT code, descript FROM t_code)", {}, {}},
            {"an unknown table", "SELECT code FROM t_code WHERE code IN (SELECT code FROM t_nothing)", {}, {}},
            {"the subquery's alias outside it", "SELECT c.code FROM t_guest WHERE guest IN (SELECT guest_r FROM t_day c)", {}, {}},
            {"a subquery not after IN", "SELECT code FROM t_code WHERE code = (SELECT code FROM t_code)", {}, {}},
            {"a tag the table does not have", "SELECT code FROM t_code INDEXED BY nothing", {}, {}},
            {"an aggregate in its condition",
             "SELECT code FROM t_code WHERE code IN (SELECT code FROM t_code WHERE COUNT(*) > 1)", {}, {}},
        };
        // A case that returns rows, or throws another type of exception, fails the test.
        for (const query_case& c : refused)
            QVERIFY_THROWS_EXCEPTION(error, f.run(c));
        // The quotes belong to the value, so descript is compared with the whole text and no row
        // matches. Pasted into the statement, it would read descript = 'x' OR '1'='1', which holds
        // for every row and would return A1, B2 and C3.
        const query_case injected{"value", "SELECT code FROM t_code WHERE code IN (SELECT code FROM t_code WHERE descript = ?)",
                                  {text("x' OR '1'='1")}, {}};
        QCOMPARE(f.run(injected), QStringList());
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(test_db_store_query)
#include "test_db_store_query.moc"
