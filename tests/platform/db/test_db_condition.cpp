// Expressions of the dialect as SQL conditions (db::condition_sql): where a condition has a
// form, the store selects exactly the rows the evaluator passes, under SET EXACT OFF and ON,
// on rows whose texts differ by blanks, case, prefixes and characters outside ASCII; where
// it has none, there is no condition to run.
#include <QtTest>

#include <set>

#include "db_fixture.h"
#include "platform/db/condition_sql.h"
#include "platform/db/cursor_expression.h"
#include "platform/expr/binding.h"

using namespace db;
using db_test::fixture;
using xbase::decimal;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// The rows of t_code: code, descript, price.
const char* const rows[][3] = {
    {"A1", "Double room", "1.25"}, {"A10", "Double", "20"},  {" A1", "double room", "-0.35"}, {"a1", "", "0"},
    {"", " Double", "1.24"},       {"1000", "Bar", "100.5"}, {"10", "Bar 1000", "-20"},       {"ÄÖ", "Zoë", "7"},
    {"A", "A", "1"},          {"?", "?", "2"},
};

void fill(session& ss)
{
    cursor& c = ss.open(s("t_code"));
    for (const auto& r : rows) {
        c.append();
        c.replace(s("code"), s(r[0]));
        c.replace(s("descript"), s(r[1]));
        c.replace(s("price"), *decimal::parse(s(r[2])));
    }
    c.save();
}

// t_code's fields by their names, as "t.<field>".
std::optional<sql_column> t_code_field(session& ss, const expr::name_ref& n)
{
    const table_def& def = ss.at(s("t_code")).def();
    const QString name = n.parts.size() == 1 ? n.parts[0] : QString();
    const int i = name.isEmpty() ? -1 : def.field_index(name);
    if (i < 0)
        return std::nullopt;
    return sql_column{s("t.") + def.field(i).name, def.field(i)};
}

std::set<QString> passed_by_evaluator(session& ss, const QString& expression)
{
    std::set<QString> out;
    cursor& c = ss.at(s("t_code"));
    cursor_expression e(c, expression);
    for (bool at = c.go_top(); at && !c.eof(); at = c.skip(1))
        if (e.test())
            out.insert(c.text(s("code")));
    return out;
}

std::set<QString> passed_by_store(session& ss, const sql_condition& cond)
{
    std::set<QString> out;
    ss.read_rows(s("SELECT t.code FROM t_code t WHERE ") + cond.sql, cond.params, [&](const std::vector<value>& r) {
        out.insert(r[0].text());
        return true;
    });
    return out;
}

QString listed(const std::set<QString>& codes)
{
    QStringList l;
    for (const QString& c : codes)
        l << u'[' + c + u']';
    return l.join(u' ');
}

}  // namespace

class test_db_condition : public QObject {
    Q_OBJECT
private slots:
    void conditions_select_what_the_evaluator_passes();
    void expressions_without_a_form();
};

void test_db_condition::conditions_select_what_the_evaluator_passes()
{
    const char* const cases[] = {
        "ALLTRIM(code) == \"A1\"",
        "code == \"A1\"",
        "code == \"A1  \"",
        "code = \"A1\"",
        "code = \"A\"",
        "code <> \"A\"",
        "descript = \"Double\"",
        "descript = \"Double room with a view\"",
        "LTRIM(code) = \"A1\"",
        "RTRIM(descript) == \"Double room\"",
        "TRIM(code) == \"\"",
        "code == descript",
        "code = \"ÄÖ\"",
        "code == \"?\"",
        "price > 0",
        "price = 1.25",
        "price == 1.250",
        "price <= -0.35",
        "price >= -20 AND price < 1.25",
        "NOT (price >= 20)",
        "code == \"A1\" OR price < 0",
        "INLIST(ALLTRIM(code), \"A1\", \"1000\", \"Q\")",
        "INLIST(price, 1.25, 20, -20)",
        "INLIST(code, \"A\")",
        ".T.",
        ".F. OR price > 1",
        "NOT code == \"A1\" AND NOT descript = \"Bar\"",
    };
    for (bool exact : {false, true}) {
        fixture f;
        session_options o;
        o.settings.exact = exact;
        auto ss = f.open(o);
        fill(*ss);
        for (const char* text : cases) {
            const QString expression = s(text);
            const std::optional<sql_condition> cond =
                condition_sql(expression, [&](const expr::name_ref& n) { return t_code_field(*ss, n); }, ss->settings());
            QVERIFY2(cond, text);
            const std::set<QString> want = passed_by_evaluator(*ss, expression);
            const std::set<QString> got = passed_by_store(*ss, *cond);
            QVERIFY2(got == want, qPrintable(expression + (exact ? s(" (exact): ") : s(": ")) + listed(got) + s(" against ") +
                                              listed(want)));
        }
    }
}

void test_db_condition::expressions_without_a_form()
{
    fixture f;
    auto ss = f.open();
    fill(*ss);
    const char* const cases[] = {
        "UPPER(code) == \"A1\"",     // the store's case mapping is not the evaluator's
        "code $ \"A1\"",             // contained
        "price + 1 > 2",             // arithmetic
        "code < \"B\"",              // order of texts
        "valid",                     // a logical field
        "code = \"A \"",             // SET EXACT OFF against trailing blanks
        "code = descript",           // SET EXACT OFF between fields
        "\"A1\" = code",             // SET EXACT OFF, the constant on the left
        "code = \"\"",               // SET EXACT OFF, every text begins with nothing
        "m.x == 1",                  // a variable
        "unknown == 1",              // a name that is no field
        "code == 1",                 // kinds that do not compare
        "price",                     // not a condition
        "ALLT(code) == \"A1\"",      // an abbreviated function
        "code == \"Ω\"",             // a character the code page does not hold (stored as "?")
        "code == \"A1\" AND",        // no expression
    };
    for (const char* text : cases)
        QVERIFY2(!condition_sql(s(text), [&](const expr::name_ref& n) { return t_code_field(*ss, n); }, ss->settings()), text);
}

QTEST_GUILESS_MAIN(test_db_condition)
#include "test_db_condition.moc"
