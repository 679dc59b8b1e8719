// The evaluator: operators and their precedence, the two text comparisons, date
// arithmetic, the function library's edge cases, scripts, errors, bounds, macros and the
// names callers resolve.
#include <QtTest>

#include "platform/expr/expr.h"

using xbase::decimal;
using xbase::value;

namespace {

// A value as "kind:content", so that tables of cases state the kind as well.
QString shown(const value& v)
{
    // The kinds are folded on purpose: memo prints like text and integer like number, so a row
    // pins the content and not the storage kind, while currency keeps its own letter. normalized()
    // drops trailing zeros, which lets $12.50 * 2 be stated as "Y:25". An empty date goes through
    // the date case and prints as "D:" with eight blanks, not as "X", which is kept for null.
    switch (v.type()) {
    case xbase::kind::null: return QStringLiteral("X");
    case xbase::kind::text:
    case xbase::kind::memo: return QStringLiteral("C:") + v.text();
    case xbase::kind::number:
    case xbase::kind::integer: return QStringLiteral("N:") + v.number().normalized().to_qstring();
    case xbase::kind::currency: return QStringLiteral("Y:") + v.number().normalized().to_qstring();
    case xbase::kind::logical: return v.logical() ? QStringLiteral("L:T") : QStringLiteral("L:F");
    case xbase::kind::date: return QStringLiteral("D:") + xbase::dtos(v.as_date());
    case xbase::kind::datetime: return QStringLiteral("T:") + xbase::ttoc1(v.as_datetime());
    case xbase::kind::object: return QStringLiteral("O");
    }
    // Reached by a value whose kind has no case above. The result has no prefix, so it can't match
    // an expected string in the tables, each of which starts with a letter and a colon, is a bare
    // "X", or starts with "!".
    return {};
}

// Errors come back as "!message", so that a failing row shows what happened.
QString run_text(const QString& text, expr::program::mode m, expr::context& ctx)
{
    // Compiling and running share one try block, so a caller sees a syntax error and a runtime
    // error in the same "!" form. The program is a temporary and is compiled anew on each call;
    // tests about reusing a compiled program or about error positions therefore call the library
    // directly instead of going through here.
    try {
        return shown(expr::program::compile(text, m).run(ctx));
    } catch (const expr::syntax_error& e) {
        return u'!' + e.message();
    } catch (const expr::runtime_error& e) {
        return u'!' + e.message();
    }
}

// The context is passed by reference and outlives the run, so a caller can set variables, limits
// or switches beforehand and look at the variables or the step count afterwards.
QString run_expression(const QString& text, expr::context& ctx)
{
    return run_text(text, expr::program::mode::expression, ctx);
}

QString run_script(const QString& text, expr::context& ctx)
{
    return run_text(text, expr::program::mode::script, ctx);
}


// A resolver over a small "record" that counts how often it is asked.
struct record_resolver {
    // Keys must be spelled the way name_ref::text() gives them, which is lower case with a dot:
    // S_Reser->RegDate is looked up as "s_reser.regdate". An entry with capitals in its key would
    // not be found for any spelling in a script.
    QHash<QString, value> fields;  // "alias.field" and plain "field"
    int asked = 0;

    // The returned resolver and the bindings it hands out hold a plain pointer to this record. The
    // record must stay at its address for as long as a context may use them, so the tests declare
    // it before the context, which is then destroyed first.
    expr::resolver make()
    {
        return [this](const expr::name_ref& n) -> expr::binding_ptr {
            // Counted before the lookup, so a name the record does not hold counts as well.
            // resolvers_bind_once() relies on this number to tell a kept binding from a repeated
            // question.
            ++asked;
            const QString key = n.text();
            // A null binding means "not my name" and leaves the name to others; a binding to an
            // empty value would instead make an unknown name look known.
            if (!fields.contains(key))
                return nullptr;
            // The binding keeps the key, not the value found now. Each read goes back to the hash,
            // so a field changed between two runs shows its new value without a second resolver
            // call, and an assignment in a script lands in the record itself.
            return expr::make_binding([this, key] { return fields.value(key); },
                                      [this, key](const value& v) { fields[key] = v; });
        };
    }
};

}  // namespace

// Qt Test calls each private slot as a test, and pairs a slot named x_data() with x(), which then
// runs once per row. The class has no fields and each test builds the contexts it needs, so tests
// can be added, reordered or run alone without affecting one another.
class test_expr : public QObject {
    Q_OBJECT

private slots:
    void operators_data();
    void operators();
    void text_comparison_data();
    void text_comparison();
    void dates_data();
    void dates();
    void functions_data();
    void functions();
    void runtime_errors_data();
    void runtime_errors();
    void syntax_errors_data();
    void syntax_errors();
    void scripts_data();
    void scripts();
    void node_bound_is_per_expression();
    void errors_point_into_the_source_of_a_macro();

    void clock_of_the_context();
    void context_variables_are_read_and_written();
    void procedures_are_called();
    void step_bound();
    void steps_count_work_on_long_texts();
    void memory_bound_of_a_run();
    void macros_off_by_default();
    void macros_when_enabled();
    void type_and_evaluate();
    void resolvers_bind_once();
    void resolver_writes_arrays_and_methods();
    void registered_names_take_precedence();
    void new_variable_rebinds();
    void syntax_tree_of_a_key();
    void programs_are_shared();
};

// ---- operators ----

void test_expr::operators_data()
{
    // The column names and types here must agree with the QFETCH lines of the test slot, since Qt
    // Test matches them at run time and not when compiling. The same holds for the other tables
    // below.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Several rows fix a choice that could go either way. 2 ^ 3 ^ 2 is 64, so powers group from
    // the left: 8 ^ 2, not 2 ^ 9. -2 ^ 2 is 4, so the sign binds before the power. 1 / 3 * 3 keeps
    // the twelve decimals of the quotient and ends at 0.999999999999. -7 % 3 is 2, since the
    // remainder takes the sign of the divisor. 'ab  ' - 'cd' moves the trailing blanks to the end.
    const struct { const char* text; const char* expected; } cases[] = {
        {"1 + 2 * 3", "N:7"},
        {"(1 + 2) * 3", "N:9"},
        {"10 - 4 - 3", "N:3"},
        {"2 ^ 3 ^ 2", "N:64"},
        {"2 ** 3", "N:8"},
        {"170141183460469231731687303715884105727 - 1", "N:170141183460469231731687303715884105726"},
        {"VAL('-170141183460469231731687303715884105727') + 1", "N:-170141183460469231731687303715884105726"},
        {"MOD(100000000000000000000000000000000000000, 0.3)", "N:0.1"},
        {"LEN(STR(170141183460469231731687303715884105727, 45, 5))", "N:45"},
        {"-2 ^ 2", "N:4"},
        {"2 * -3", "N:-6"},
        {"2 ^ -1", "N:0.5"},
        {"10 / 4", "N:2.5"},
        {"1 / 3 * 3", "N:0.999999999999"},
        {"7 % 3", "N:1"},
        {"-7 % 3", "N:2"},
        {"0.1 + 0.2 = 0.3", "L:T"},
        {"1e3 + .5", "N:1000.5"},
        {"$12.50 * 2", "Y:25"},
        {"1 + 2 = 3", "L:T"},
        {".T. OR .F. AND .F.", "L:T"},
        {"(.T. OR .F.) AND .F.", "L:F"},
        {"NOT .T. OR .T.", "L:T"},
        {"NOT 1 = 2", "L:T"},
        {"!.F. AND .T.", "L:T"},
        {".t. and .f.", "L:F"},
        {".T. .AND. .NOT. .F.", "L:T"},
        {"1 < 2 AND 2 < 3", "L:T"},
        {"5 # 6", "L:T"},
        {"5 != 5", "L:F"},
        {"5 <> 5", "L:F"},
        {"3 >= 3 AND 3 <= 3 AND NOT 3 > 3", "L:T"},
        {"'ab' + \"cd\" + [ef]", "C:abcdef"},
        {"'ab  ' - 'cd'", "C:abcd  "},
        {"'abc' $ 'xxabcxx'", "L:T"},
        {"'' $ 'abc'", "L:F"},
        {"\"it's\"", "C:it's"},
        {".F. AND 1/0 = 1", "L:F"},
        {".T. OR nosuchname", "L:T"},
        {".NULL. + 1", "X"},
        {"ISNULL(.NULL. = 1)", "L:T"},
        {".NULL. AND .F.", "L:F"},
        {".NULL. OR .T.", "L:T"},
        {".NULL. AND .T.", "X"},
        {".F. < .T.", "L:T"},
    };
    // The expression doubles as the row name, so a failure report shows the expression itself.
    for (const auto& c : cases)
        QTest::newRow(c.text) << QString::fromUtf8(c.text) << QString::fromUtf8(c.expected);
}

// The context is fresh and holds no variables or resolvers. That matters for the short-circuit
// rows: .T. OR nosuchname and .F. AND 1/0 = 1 pass because the right side is not evaluated. With
// .NULL. on the left the right side decides: .F. settles an AND, .T. settles an OR, and .NULL. AND
// .T. stays null.
void test_expr::operators()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    expr::context ctx;
    QCOMPARE(run_expression(text, ctx), expected);
}

// ---- texts: "=" as far as the right side goes (unless SET EXACT), "==" exactly ----

void test_expr::text_comparison_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("expected");
    // With exact off, the left side is cut to the length of the right before comparing: 'abc' =
    // 'ab' compares 'ab' with 'ab', while 'ab' = 'abc' fails because the left runs out. With exact
    // on, the shorter side is padded with blanks, so 'abc' = 'abc  ' holds. "==" ignores trailing
    // blanks in both settings but no other difference in length. BETWEEN follows the same rule:
    // 'Mueller' <= 'M' compares one letter and holds until exact is on.
    const struct { const char* text; bool exact; bool expected; } cases[] = {
        {"'abc' = 'ab'", false, true},
        {"'abc' = 'ab'", true, false},
        {"'ab' = 'abc'", false, false},
        {"'abc' = ''", false, true},
        {"'abc' = 'abc  '", false, false},
        {"'abc' = 'abc  '", true, true},
        {"'abc' <> 'ab'", false, false},
        {"'abc' <> 'ab'", true, true},
        {"'abc' == 'ab'", false, false},
        {"'abc  ' == 'abc'", false, true},
        {"'abc' == 'abc  '", true, true},
        {"'ABC' = 'abc'", false, false},
        {"'a' < 'b'", false, true},
        {"'Ab' < 'a'", false, true},
        {"'ab' < 'ab '", false, true},
        {"INLIST('abc', 'x', 'ab')", false, true},
        {"INLIST('abc', 'x', 'ab')", true, false},
        // the order agrees with "=": as far as the right side goes with exact off, padded with it on
        {"'ABCD' <= 'ABC'", false, true},
        {"'ABCD' <= 'ABC'", true, false},
        {"'ABCD' > 'ABC'", false, false},
        {"'ABCD' > 'ABC'", true, true},
        {"'ABCD' >= 'ABC' AND 'ABCD' = 'ABC'", false, true},
        {"'ABC' <= ''", false, true},
        {"'ABC' <= ''", true, false},
        {"'' < 'A'", false, true},
        {"'' >= ''", false, true},
        {"'ABC' < 'ABC '", false, true},
        {"'ABC' < 'ABC '", true, false},
        {"'ABC' >= 'ABC '", true, true},
        {"BETWEEN('Mueller', 'A', 'M')", false, true},
        {"BETWEEN('Mueller', 'A', 'M')", true, false},
        {"BETWEEN('Mueller', 'N', 'Z')", false, false},
    };
    // The setting is part of the row name because many texts appear twice, once for each setting,
    // with different results. The text goes in by the first arg(), so a text holding a marker such
    // as %1 would disturb the second one; rows here must stay free of them.
    for (const auto& c : cases)
        QTest::newRow(qPrintable(QStringLiteral("%1 exact %2").arg(QString::fromUtf8(c.text)).arg(c.exact)))
            << QString::fromUtf8(c.text) << c.exact << c.expected;
}

void test_expr::text_comparison()
{
    QFETCH(QString, text);
    QFETCH(bool, exact);
    QFETCH(bool, expected);
    expr::context ctx;
    // The setting belongs to the context and has to be in place before the run. It reaches "=",
    // "<>", the order operators, INLIST and BETWEEN alike, which is why one flag per row is
    // enough.
    ctx.settings().exact = exact;
    QCOMPARE(run_expression(text, ctx), expected ? QStringLiteral("L:T") : QStringLiteral("L:F"));
}

// ---- dates ----

void test_expr::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // A number added to a date counts days, and one added to a datetime counts seconds, so + 60
    // moves 10:00:00 to 10:01:00. GOMONTH keeps the day where the target month has it and
    // otherwise takes the month's last day: January 31 plus one month is February 29 in 2024 and
    // February 28 in 2023. An empty date sorts before every real one, stays empty under + 1 and
    // GOMONTH, and gives 0 for YEAR and DOW.
    const struct { const char* text; const char* expected; } cases[] = {
        {"{^2024-01-31} + 1", "D:20240201"},
        {"1 + {^2024-12-31}", "D:20250101"},
        {"{^2024-01-31} - 31", "D:20231231"},
        {"{^2024-03-01} - {^2024-02-01}", "N:29"},
        {"{^2023-03-01} - {^2023-02-01}", "N:28"},
        {"{^2024-01-31 10:00:00} + 60", "T:20240131100100"},
        {"{^2024-01-31 23:59:59} + 1", "T:20240201000000"},
        {"{^2024-01-02 00:00} - {^2024-01-01 00:00}", "N:86400"},
        {"{^2024-01-01 1:30 PM}", "T:20240101133000"},
        {"{} < {^1900-01-01}", "L:T"},
        {"{} + 1", "D:        "},
        {"EMPTY({ / / })", "L:T"},
        {"EMPTY({:})", "L:T"},
        {"{^2024-01-01} < {^2024-01-01 00:00:01}", "L:T"},
        {"GOMONTH({^2024-01-31}, 1)", "D:20240229"},
        {"GOMONTH({^2023-01-31}, 1)", "D:20230228"},
        {"GOMONTH({^2024-03-31}, -1)", "D:20240229"},
        {"GOMONTH({^2024-12-15}, 1)", "D:20250115"},
        {"GOMONTH({^2024-02-29}, 12)", "D:20250228"},
        {"GOMONTH({^2024-05-31}, -14)", "D:20230331"},
        {"GOMONTH({}, 1)", "D:        "},
        {"DOW({^2024-01-07})", "N:1"},
        {"DOW({^2024-01-07}, 2)", "N:7"},
        {"DOW({})", "N:0"},
        {"CDOW({^2024-01-08})", "C:Monday"},
        {"CMONTH({^2024-02-01})", "C:February"},
        {"YEAR({^2024-02-01}) * 10000 + MONTH({^2024-02-01}) * 100 + DAY({^2024-02-01})", "N:20240201"},
        {"YEAR({})", "N:0"},
        {"DTOS({^2024-02-01})", "C:20240201"},
        {"DTOC({^2024-02-01}, 1)", "C:20240201"},
        {"DTOS({})", "C:        "},
        {"DTOS(TTOD({^2024-02-01 10:00}))", "C:20240201"},
        {"DTOT({^2024-02-01})", "T:20240201000000"},
        {"TTOC({^2024-01-31 10:30:15}, 1)", "C:20240131103015"},
        {"TTOC({^2024-01-31 10:30:15}, 3)", "C:2024-01-31T10:30:15"},
        {"WEEK({^2024-01-01})", "N:1"},
        {"WEEK({^2024-01-07})", "N:2"},
        {"WEEK({^2023-12-31})", "N:1"},
        {"WEEK({^2024-12-31}, 2, 2)", "N:1"},
        {"WEEK({^2021-01-03}, 2, 2)", "N:53"},
        {"WEEK({^9999-12-31})", "N:53"},
        {"DTOS({^9999-12-31}) + DTOS({^0001-01-01})", "C:9999123100010101"},
        {"{^9999-12-31} - {^0001-01-01}", "N:3652058"},
        {"DATE(2024, 2, 29)", "D:20240229"},
        {"DATETIME(2024, 2, 29, 8, 5)", "T:20240229080500"},
    };
    // The WEEK rows are easy to break. Without options, weeks start on Sunday and week 1 holds
    // January 1, so Sunday 2023-12-31 is already week 1 and 2024-01-07 is week 2. With both
    // options 2, the rows fit weeks from Monday whose first one has at least four days in the
    // year: 2021-01-03 ends a week with three days in 2021 and counts as 53. For 9999-12-31 the
    // answer is 53, though its week runs past the last date.
    for (const auto& c : cases)
        QTest::newRow(c.text) << QString::fromUtf8(c.text) << QString::fromUtf8(c.expected);
}

// No row reads the current time, so the context needs no clock; DATE and DATETIME appear here with
// arguments. The clock has its own test in clock_of_the_context().
void test_expr::dates()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    expr::context ctx;
    QCOMPARE(run_expression(text, ctx), expected);
}

// ---- the function library ----

void test_expr::functions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Text positions count from 1, and a start or length past the end gives what is there, or an
    // empty text, instead of an error. STRTRAN's fourth and fifth arguments are the first
    // occurrence to replace and how many: ('a-b-c-d', '-', '+', 2, 1) changes the second dash
    // alone. CHRTRAN deletes characters that have no partner: with 'ab' to 'X', a becomes X and b
    // goes. STR returns asterisks when the number does not fit its width, as 12345 does not in 3.
    const struct { const char* text; const char* expected; } cases[] = {
        {"SUBSTR('abc', 2)", "C:bc"},
        {"SUBSTR('abc', 3, 5)", "C:c"},
        {"SUBSTR('abc', 4)", "C:"},
        {"SUBSTR('abc', 5, 2)", "C:"},
        {"SUBSTR('abc', 2, 0)", "C:"},
        {"SUBS('abc', 2)", "C:bc"},
        {"LEFT('abc', 5)", "C:abc"},
        {"LEFT('abc', 0)", "C:"},
        {"RIGHT('abc', 2)", "C:bc"},
        {"RIGHT('abc', 9)", "C:abc"},
        {"PADL('ab', 5, '*')", "C:***ab"},
        {"PADL('abcdef', 3)", "C:abc"},
        {"PADR('ab', 4) + '|'", "C:ab  |"},
        {"PADR('abcdef', 3)", "C:abc"},
        {"PADC('ab', 6, '-')", "C:--ab--"},
        {"PADL(12, 5)", "C:   12"},
        {"ALLTRIM('  a b  ')", "C:a b"},
        {"ALLT('  a ')", "C:a"},
        {"LTRIM('  a ')", "C:a "},
        {"RTRIM('  a ') + '|'", "C:  a|"},
        {"TRIM(' a  ') + '|'", "C: a|"},
        {"UPPER('aBc')", "C:ABC"},
        {"LOWER('aBc')", "C:abc"},
        {"PROPER('hello wORLD')", "C:Hello World"},
        {"SPACE(3) + '|'", "C:   |"},
        {"REPLICATE('ab', 3)", "C:ababab"},
        {"REPLICATE('ab', 0)", "C:"},
        {"LEN('abc  ')", "N:5"},
        {"LEN('')", "N:0"},
        {"AT('b', 'abcb')", "N:2"},
        {"AT('b', 'abcb', 2)", "N:4"},
        {"AT('b', 'abcb', 3)", "N:0"},
        {"AT('', 'abc')", "N:0"},
        {"RAT('b', 'abcb')", "N:4"},
        {"RAT('b', 'abcb', 2)", "N:2"},
        {"ATC('B', 'abc')", "N:2"},
        {"OCCURS('a', 'banana')", "N:3"},
        {"OCCURS('x', 'banana')", "N:0"},
        {"STRTRAN('a-b-c', '-', '+')", "C:a+b+c"},
        {"STRTRAN('a-b-c', '-')", "C:abc"},
        {"STRTRAN('a-b-c-d', '-', '+', 2, 1)", "C:a-b+c-d"},
        {"STRTRAN('aXbxc', 'x', '_', 1, -1, 1)", "C:a_b_c"},
        // one character taken out or replaced everywhere: the text as it is without one,
        // a longer or empty replacement, a text of nothing else, the ends
        {"STRTRAN('030 711', '-', '')", "C:030 711"},
        {"STRTRAN('-0-3-', '-', '<>')", "C:<>0<>3<>"},
        {"STRTRAN('030 71-1', ' ', '')", "C:03071-1"},
        {"STRTRAN('----', '-')", "C:"},
        {"STRTRAN('', '-', '+')", "C:"},
        {"STRTRAN('a-b-c', '-', '+', 1, 1)", "C:a+b-c"},
        {"STRTRAN('aXbxc', 'x', '_')", "C:aXb_c"},
        {"STUFF('abcdef', 2, 3, 'XY')", "C:aXYef"},
        {"STUFF('abc', 4, 0, 'd')", "C:abcd"},
        {"CHRTRAN('abcabc', 'ab', 'X')", "C:XcXc"},
        {"CHR(65) + CHR(97)", "C:Aa"},
        {"ASC('A')", "N:65"},
        {"ASC('')", "N:0"},
        {"GETWORDCOUNT('a  b c')", "N:3"},
        {"GETWORDCOUNT('')", "N:0"},
        {"GETWORDNUM('a,b,,c', 3, ',')", "C:c"},
        {"GETWORDNUM('a b', 3)", "C:"},
        // needles and lists past 32 characters take the linear search: the same answers
        {"AT(REPLICATE('ab', 20) + 'c', 'x' + REPLICATE('ab', 20) + 'c' + REPLICATE('ab', 20) + 'c')", "N:2"},
        {"AT(REPLICATE('ab', 20) + 'c', 'x' + REPLICATE('ab', 20) + 'c' + REPLICATE('ab', 20) + 'c', 2)", "N:43"},
        {"RAT(REPLICATE('ab', 20) + 'c', 'x' + REPLICATE('ab', 20) + 'c' + REPLICATE('ab', 20) + 'c')", "N:43"},
        {"RAT(REPLICATE('ab', 20) + 'c', 'x' + REPLICATE('ab', 20) + 'c' + REPLICATE('ab', 20) + 'c', 2)", "N:2"},
        {"AT(REPLICATE('a', 40), REPLICATE('a', 42), 3)", "N:3"},
        {"RAT(REPLICATE('a', 40), REPLICATE('a', 42), 3)", "N:1"},
        {"AT(REPLICATE('a', 40), REPLICATE('a', 42), 4)", "N:0"},
        {"ATC(REPLICATE('AB', 20) + 'C', 'x' + REPLICATE('ab', 20) + 'c')", "N:2"},
        {"OCCURS(REPLICATE('a', 40), REPLICATE('a', 85))", "N:2"},
        {"STRTRAN('x' + REPLICATE('ab', 20) + 'c' + REPLICATE('ab', 20) + 'c', REPLICATE('ab', 20) + 'c', '-')", "C:x--"},
        {"(REPLICATE('ab', 20) + 'c') $ ('x' + REPLICATE('ab', 20) + 'c')", "L:T"},
        {"(REPLICATE('ab', 20) + 'd') $ ('x' + REPLICATE('ab', 20) + 'c')", "L:F"},
        {"CHRTRAN('hello', 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')", "C:HELLO"},
        {"GETWORDNUM('a1b2c', 3, '0123456789abcdefghijklmnopqrstuvwxyzAB')", "C:"},
        {"GETWORDCOUNT('a1b2c', '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!?')", "N:3"},
        {"STR(123.456, 8, 2)", "C:  123.46"},
        {"STR(12345, 3)", "C:***"},
        {"STR(-5)", "C:        -5"},
        {"STR(7, 3, 0)", "C:  7"},
        {"VAL('12abc')", "N:12"},
        {"VAL('abc')", "N:0"},
        {"VAL('  -3.5x')", "N:-3.5"},
        {"INT(-3.7)", "N:-3"},
        {"ROUND(2.675, 2)", "N:2.68"},
        {"ROUND(-2.5, 0)", "N:-3"},
        {"ROUND(1250, -2)", "N:1300"},
        {"CEILING(-3.2)", "N:-3"},
        {"FLOOR(-3.2)", "N:-4"},
        {"MOD(-7, 3)", "N:2"},
        {"MOD(7, -3)", "N:-2"},
        {"ABS(-2.5)", "N:2.5"},
        {"SIGN(-0.5)", "N:-1"},
        {"SQRT(16)", "N:4"},
        {"SQRT(2)", "N:1.414213562373"},
        {"MAX(3, 7, 5)", "N:7"},
        {"MIN('b', 'a')", "C:a"},
        {"MAX({^2024-01-01}, {^2023-01-01})", "D:20240101"},
        {"TRANSFORM(1234.5, '999,999.99')", "C:  1,234.50"},
        {"TRANSFORM('abc', '@!')", "C:ABC"},
        {"RGB(255, 0, 0)", "N:255"},
        {"RGB(0, 0, 1)", "N:65536"},
        {"IIF(.T., 1, 2)", "N:1"},
        {"IIF(.F., 1, 2)", "N:2"},
        {"IIF(.T., 1, 1/0)", "N:1"},
        {"IIF(.NULL., 1, 2)", "N:2"},
        {"ICASE(.F., 1, .T., 2, 3)", "N:2"},
        {"ICASE(.F., 1, 3)", "N:3"},
        {"ICASE(.F., 1)", "X"},
        {"INLIST('b', 'a', 'b')", "L:T"},
        {"INLIST(5, 1, 2)", "L:F"},
        {"BETWEEN(5, 1, 10)", "L:T"},
        {"BETWEEN(0, 1, 10)", "L:F"},
        {"EMPTY('  ')", "L:T"},
        {"EMPTY(0)", "L:T"},
        {"EMPTY(.F.)", "L:T"},
        {"EMPTY('a')", "L:F"},
        {"EMPTY(.NULL.)", "L:F"},
        {"NVL(.NULL., 5)", "N:5"},
        {"NVL(4, 5)", "N:4"},
        {"EVL('', 'x')", "C:x"},
        {"EVL(0, 7)", "N:7"},
        {"EVL(3, 7)", "N:3"},
        {"VARTYPE(5)", "C:N"},
        {"VARTYPE('x')", "C:C"},
        {"VARTYPE({^2024-01-01})", "C:D"},
        {"VARTYPE(nosuchname)", "C:U"},
        {"VARTYPE(.NULL.)", "C:X"},
        {"SUBSTR(.NULL., 1)", "X"},
        {"LEN(.NULL.)", "X"},
        {"ISDIGIT('7a')", "L:T"},
        {"LEN(BINTOC(5)) * 10 + LEN(BINTOC(5, 2))", "N:42"},
        {"ASC(BINTOC(0))", "N:128"},
        {"BINTOC(-1) < BINTOC(1) AND BINTOC(255) < BINTOC(256)", "L:T"},
        {"ISALPHA('7a')", "L:F"},
    };
    // The long needles are 41 characters: REPLICATE('ab', 20) plus 'c'. After the leading 'x' the
    // first match is at 2 and the next at 2 + 41 = 43. AT and RAT count overlapping matches, so 40
    // a's are found in 42 at 1, 2 and 3, while OCCURS counts separate ones: 85 characters hold
    // two. Short needles have rows of their own above, and a change to either search has to keep
    // both groups passing.
    for (const auto& c : cases)
        QTest::newRow(c.text) << QString::fromUtf8(c.text) << QString::fromUtf8(c.expected);
}

// Some rows test what is not evaluated or not an error. IIF(.T., 1, 1/0) must leave the unused
// branch alone, and VARTYPE(nosuchname) answers U where reading the name would fail. Null passes
// through SUBSTR and LEN, counts as false for IIF, and is not EMPTY. ROUND goes half away from
// zero on exact decimals: 2.675 gives 2.68 and -2.5 gives -3.
void test_expr::functions()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    expr::context ctx;
    QCOMPARE(run_expression(text, ctx), expected);
}

// ---- errors ----

void test_expr::runtime_errors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("position");
    // Positions are offsets from 0 to the start of the failing part, not to its operator. In "1 +
    // 2 / 0" the division begins at its left operand, the 2 at offset 4. The slash itself is at 6.
    QTest::newRow("division") << "1 + 2 / 0" << "Division by zero" << 4;
    // The divisor is computed from a variable here, so the check has to happen while running and
    // cannot rest on a literal zero.
    QTest::newRow("division of names") << "n / (n - n)" << "Division by zero" << 0;
    QTest::newRow("mod") << "MOD(1, 0)" << "Division by zero" << 0;
    QTest::newRow("text plus number") << "'a' + 1" << "Operator/operand type mismatch" << 0;
    QTest::newRow("not of a number") << "NOT n" << "Operator/operand type mismatch" << 0;
    QTest::newRow("unknown name") << "1 + nosuchname" << "Variable 'NOSUCHNAME' is not found" << 4;
    QTest::newRow("unknown alias") << "x.y" << "Name 'X.Y' is not found" << 0;
    QTest::newRow("element of a number") << "1 + n[2]" << "'N' is not an array" << 4;
    QTest::newRow("element of an unknown name") << "1 + nosuchname[2]" << "Variable 'NOSUCHNAME' is not found" << 4;
    QTest::newRow("unknown function") << "nosuchfn(1)" << "Function 'NOSUCHFN' is not found" << 0;
    QTest::newRow("argument type") << "SUBSTR(1, 1)" << "Invalid argument to SUBSTR()" << 0;
    QTest::newRow("argument count") << "SUBSTR('a')" << "Wrong number of arguments to SUBSTR()" << 0;
    QTest::newRow("condition") << "IIF(1, 2, 3)" << "A condition must be logical" << 0;
    // The row asks for 100,000,000 characters against a limit of 16,777,216 and expects an error
    // from the limit rather than an attempt to build the text.
    QTest::newRow("huge text") << "REPLICATE('x', 100000000)" << "Text too long (more than 16777216 characters)" << 0;
    QTest::newRow("invalid date") << "DATE(2024, 2, 30)" << "DATE() gives no valid date" << 0;
    // Unlike SUBS or ALLT in the function table, this short form fits two functions, GETWORDCOUNT
    // and GETWORDNUM. It is reported as unknown instead of one being picked.
    QTest::newRow("ambiguous abbreviation") << "GETW('a b', 1)" << "Function 'GETW' is not found" << 0;
    QTest::newRow("type off") << "TYPE('1')" << "TYPE() is not enabled here" << 0;
    QTest::newRow("evaluate off") << "1 + EVALUATE('1')" << "EVALUATE() is not enabled here" << 4;
    // The context of this test has not enabled TYPE() or EVALUATE(), yet the wrong argument type
    // is the error expected. The type of the argument is thus reported ahead of the switch, and
    // swapping the two checks would break this row and the next.
    QTest::newRow("type of a number") << "TYPE(1)" << "TYPE() takes a text" << 0;
    QTest::newRow("evaluate of a number") << "EVALUATE(n)" << "EVALUATE() takes a text" << 0;
    // The position is that of the inner call: TRANSFORM starts at offset 8, after "1 + LEN(". The
    // surrounding LEN and the addition must not replace it with their own.
    QTest::newRow("picture function") << "1 + LEN(TRANSFORM(n, '@C 99'))" << "TRANSFORM() does not know the picture function @C" << 8;
    // dates stay within 0001-01-01..9999-12-31, and no count overflows on the way
    QTest::newRow("date + 9.2e18") << "{^2024-01-01} + 9.2e18" << "date out of range" << 0;
    // The count is the lowest 64-bit integer, whose negation does not fit in 64 bits. Turning the
    // subtraction into an addition of the negated count would overflow before the range is looked
    // at.
    QTest::newRow("date - most negative count") << "{^2024-01-01} - (-9223372036854775808)" << "date out of range" << 0;
    // The addition inside the parentheses fails, so the position is 5, where the date literal
    // starts, and not 0, where DTOT does. The row after it works the same way.
    QTest::newRow("DTOT of a far date") << "DTOT({^2024-01-01} + 2e14)" << "date out of range" << 5;
    QTest::newRow("past the last day") << "DTOS({^9999-12-31} + 1)" << "date out of range" << 5;
    QTest::newRow("before the first day") << "{^0001-01-01} - 1" << "date out of range" << 0;
    QTest::newRow("past the last second") << "{^9999-12-31 23:59:59} + 1" << "date out of range" << 0;
    QTest::newRow("seconds from a number") << "9.2e18 + {^2024-01-01 00:00}" << "date out of range" << 0;
    // The exponent is too large to be handled as a count, and the error has to come without
    // working through the multiplications or returning a silent zero.
    QTest::newRow("power of a huge negative exponent") << "2 ^ -(2 ^ 63)" << "Numeric overflow" << 0;
}

void test_expr::runtime_errors()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, position);
    expr::context ctx;
    // The rows that use n expect a number: it is the divisor, the wrong operand for NOT, the thing
    // that is not an array and the argument EVALUATE refuses. Changing its type would change their
    // messages.
    ctx.set_variable(QStringLiteral("n"), decimal(3));
    // Compiled outside the try block, because each row must be valid syntax. A syntax error would
    // leave the function as an unexpected exception and fail the row, not pass for the runtime
    // error wanted.
    const expr::program p = expr::program::compile_expression(text);
    try {
        p.run(ctx);
        // QFAIL returns from the test. Without it, a row that raises no error would skip the catch
        // block with its comparisons and count as passed.
        QFAIL("no error");
    } catch (const expr::runtime_error& e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(e.position(), position);
    }
}

void test_expr::syntax_errors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("script");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");
    // When the text stops too early, the position is its length, one past the last character: "1
    // +" has three characters and reports 3. Where an unexpected token is found, as in "1 2", the
    // position is the start of that token.
    QTest::newRow("missing operand") << "1 +" << false << 3 << "an expression";
    QTest::newRow("open parenthesis") << "(1 + 2" << false << 6 << "')'";
    QTest::newRow("open call") << "SUBSTR('abc', 1" << false << 15 << "',' or ')'";
    QTest::newRow("open text") << "x + 'abc" << false << 8 << "the closing ' of the text begun at position 4";
    QTest::newRow("two operands") << "1 2" << false << 2 << "an operator or the end of the expression";
    // A malformed date is reported at its opening brace, as one token that failed, and not at the
    // month 13 inside it.
    QTest::newRow("bad date") << "{^2024-13-01}" << false << 0 << "a date in the {^yyyy-mm-dd} form";
    QTest::newRow("old date form") << "{01/02/2024}" << false << 0 << "a date in the {^yyyy-mm-dd} form";
    QTest::newRow("dot") << "a. + 1" << false << 3 << "a name after '.'";
    QTest::newRow("iif arguments") << "IIF(.T., 1)" << false << 10 << "3 argument(s) to IIF()";
    QTest::newRow("unknown character") << "x @ y" << false << 2 << "an expression";
    QTest::newRow("empty") << "" << false << 0 << "an expression";
    QTest::newRow("macro without name") << "& + 1" << false << 1 << "a variable name after '&'";
    // Positions in a script count from the start of the whole text, line breaks included: "IF .T."
    // and its break take 7 characters, "x = 1" and its break 6, so the end is at 13.
    QTest::newRow("missing ENDIF") << "IF .T.\nx = 1\n" << true << 13 << "ENDIF";
    QTest::newRow("ENDIF without IF") << "x = 1\nENDIF" << true << 6 << "a statement";
    QTest::newRow("missing ENDDO") << "DO WHILE .T.\n EXIT" << true << 18 << "ENDDO";
    QTest::newRow("EXIT outside loop") << "x = 1\nEXIT" << true << 6 << "EXIT inside a loop";
    // A line break ends the statement even inside open parentheses, so the missing operand is
    // reported at the break, offset 8. Carrying on needs a semicolon, as the "continuation" row of
    // the scripts shows.
    QTest::newRow("line ends in expression") << "x = (1 +\n2)" << true << 8 << "an expression";
    QTest::newRow("CASE missing") << "DO CASE\nx = 1\nENDCASE" << true << 8 << "CASE, OTHERWISE or ENDCASE";
    QTest::newRow("FOR without TO") << "FOR i = 1 5\nENDFOR" << true << 10 << "TO";
    QTest::newRow("STORE without TO") << "STORE 1 a" << true << 8 << "TO";
    QTest::newRow("junk after statement") << "x = 1 2" << true << 6 << "the end of the statement";
    QTest::newRow("bare name") << "x\n" << true << 1 << "'=' or '('";
    QTest::newRow("DIMENSION without size") << "DIMENSION a" << true << 10 << "an array with its dimensions, as a(10) or a(3,2)";
    QTest::newRow("DIMENSION of no name") << "DIMENSION 5" << true << 10 << "an array name";
    QTest::newRow("LOCAL of no name") << "LOCAL x, 5" << true << 9 << "a variable name";
    QTest::newRow("LOCAL of three dimensions") << "LOCAL a(1, 2, 3)" << true << 6 << "a variable name";
    QTest::newRow("second DIMENSION without size") << "DIMENSION a(2) AS Integer, b" << true << 27
                                                   << "an array with its dimensions, as a(10) or a(3,2)";
    // The first 100 parentheses are accepted and the one at offset 100, the 101st, is refused.
    // This bounds how deep the parser may go before the closing half is even seen. The "deep IFs"
    // row has the same bound for control structures: each line takes 7 characters, so the 101st IF
    // starts at 700.
    QTest::newRow("deep parentheses") << QString(300, u'(') + u'1' + QString(300, u')') << false << 100 << "a less deeply nested expression";
    // The chain is flat, so this is a bound on size and not on depth. Offset 5001 is a plus sign,
    // reached after 2,501 operands and 2,500 operators.
    QTest::newRow("endless expression") << QStringLiteral("1") + QStringLiteral("+1").repeated(6000) << false << 5001 << "a shorter expression";
    QTest::newRow("deep IFs") << QStringLiteral("IF .T.\n").repeated(200) << true << 700 << "fewer nested control structures";
    QTest::newRow("second line") << "x = 1\ny = SUBSTR(x,\n" << true << 19 << "an expression";
    // a literal out of range is the literal's error, not an escaping numeric error
    QTest::newRow("currency literal too large") << "1 + $99999999999999999999999999999999999" << false << 4
                                                << "a number within range";
    QTest::newRow("literal too large") << "x = 2 * 1701411834604692317316873037158841057270" << true << 8
                                       << "a number within range";
    QTest::newRow("exponent too large") << "1e400" << false << 0 << "a number within range";
}

void test_expr::syntax_errors()
{
    QFETCH(QString, text);
    QFETCH(bool, script);
    QFETCH(int, position);
    QFETCH(QString, expected);
    try {
        expr::program::compile(text, script ? expr::program::mode::script : expr::program::mode::expression);
        QFAIL("compiled");
    } catch (const expr::syntax_error& e) {
        QCOMPARE(e.expected(), expected);
        QCOMPARE(e.position(), position);
        QVERIFY(e.message().startsWith(QStringLiteral("position %1: expected ").arg(position)));
    }
    // The second way to compile must agree with the first: no exception, an empty program, and the
    // error filled in. Starting from position -1 makes an error left untouched visible, since the
    // rows expect positions from 0 up.
    expr::syntax_error err(-1, {});
    const expr::program p = expr::program::try_compile(text, script ? expr::program::mode::script : expr::program::mode::expression, &err);
    QVERIFY(p.empty());
    QCOMPARE(err.position(), position);
}

// ---- scripts ----

void test_expr::scripts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // A script's result is its RETURN value, and .T. when it ends without one, when it is empty or
    // when RETURN stands alone. Several rows use shortened keywords on purpose, such as ENDI,
    // OTHE, ENDC, ENDD, DIME, STOR and RETU, so that the abbreviations stay covered next to the
    // full words.
    QTest::newRow("assignment") << "x = 1\nx = x + 1\nRETURN x" << "N:2";
    QTest::newRow("no RETURN") << "x = 1" << "L:T";
    QTest::newRow("empty") << "" << "L:T";
    QTest::newRow("RETURN without value") << "RETURN" << "L:T";
    QTest::newRow("IF") << "IF 2 > 1\n r = 'yes'\nELSE\n r = 'no'\nENDIF\nRETURN r" << "C:yes";
    QTest::newRow("ELSE") << "IF 2 < 1\n r = 'yes'\nELSE\n r = 'no'\nENDI\nRETURN r" << "C:no";
    QTest::newRow("IF without ELSE") << "r = 0\nIF .F.\n r = 1\nENDIF && done\nRETURN r" << "N:0";
    QTest::newRow("nested IF") << "r = 0\nIF .T.\n IF .F.\n r = 1\n ELSE\n r = 2\n ENDIF\nENDIF\nRETURN r" << "N:2";
    QTest::newRow("IF with text in brackets") << "IF [a] $ 'abc'\nRETURN [in]\nENDIF\nRETURN [out]" << "C:in";
    QTest::newRow("DO CASE first match") << "n = 5\nDO CASE\nCASE n < 3\n r = 1\nCASE n < 10\n r = 2\nCASE n < 20\n r = 3\nOTHE\n r = 4\nENDC\nRETURN r"
                                         << "N:2";
    QTest::newRow("DO CASE OTHERWISE") << "n = 50\nDO CASE\n* a comment\nCASE n < 3\n r = 1\nOTHERWISE\n r = 4\nENDCASE\nRETURN r" << "N:4";
    QTest::newRow("DO CASE no match") << "r = 0\nDO CASE\nCASE .F.\n r = 1\nENDCASE\nRETURN r" << "N:0";
    // LOOP skips the even numbers and EXIT leaves at 11, so the sum is 1 + 3 + 5 + 7 + 9 = 25.
    // Taking either keyword for the other would change it.
    QTest::newRow("DO WHILE EXIT LOOP") << "i = 0\ns = 0\nDO WHILE .T.\n i = i + 1\n IF i > 10\n  EXIT\n ENDIF\n IF MOD(i, 2) = 0\n  LOOP\n ENDIF\n s = s + i\nENDD\nRETURN s"
                                        << "N:25";
    QTest::newRow("DO WHILE condition") << "i = 0\nDO WHILE i < 5\n i = i + 2\nENDDO\nRETURN i" << "N:6";
    // The counter takes 10, 7, 4 and 1, which sum to 22. The end value 1 is itself included.
    QTest::newRow("FOR STEP down") << "s = 0\nFOR i = 10 TO 1 STEP -3\n s = s + i\nENDFOR\nRETURN s" << "N:22";
    QTest::newRow("FOR NEXT") << "STORE 0 TO s\nFOR i = 1 TO 3\n s = s + i\nNEXT i\nRETURN s" << "N:6";
    // The counter is raised before the test that ends the loop, so after 1 TO 3 it stands at 4.
    QTest::newRow("FOR counter after") << "FOR i = 1 TO 3\nENDFOR\nRETURN i" << "N:4";
    QTest::newRow("FOR not entered") << "s = 0\nFOR i = 5 TO 1\n s = 1\nENDFOR\nRETURN s" << "N:0";
    QTest::newRow("FOR EXIT and LOOP") << "s = 0\nFOR i = 1 TO 100\n IF i = 2\n LOOP\n ENDIF\n IF i > 4\n EXIT\n ENDIF\n s = s + i\nENDFOR\nRETURN s"
                                       << "N:8";
    QTest::newRow("RETURN from loop") << "FOR i = 1 TO 10\n IF i = 3\n  RETURN i * 100\n ENDIF\nENDFOR\nRETURN 0" << "N:300";
    QTest::newRow("STORE") << "STORE 7 TO a, b\nRETURN a + b" << "N:14";
    QTest::newRow("LOCAL starts false") << "LOCAL x, y\nRETURN x" << "L:F";
    QTest::newRow("PRIVATE") << "PRIVATE p\np = 2\nRETURN p" << "N:2";
    QTest::newRow("LOCAL AS type") << "LOCAL x AS Integer, y\ny = 3\nRETURN y" << "N:3";
    QTest::newRow("array") << "DIMENSION a(3)\na(1) = 5\na[2] = 6\nRETURN a(1) + a[2]" << "N:11";
    QTest::newRow("array starts false") << "DECLARE a[2]\nRETURN a(2)" << "L:F";
    // An element of a two-dimensional array can be reached by one number as well, counted row by
    // row: (2,3) in three columns is (2 - 1) * 3 + 3 = 6. Both reads find the 9, giving 18.
    QTest::newRow("two dimensions") << "DIMENSION m(2,3)\nm(2,3) = 9\nRETURN m(6) + m[2, 3]" << "N:18";
    // DIMENSION makes len an array of the run, and the parentheses then mean an element and not a
    // call. The function is hidden by the script's own name.
    QTest::newRow("array wins over function") << "DIMENSION len(2)\nlen(1) = 'x'\nRETURN len(1)" << "C:x";
    // The three calls are packed into one number: 4 rows as hundreds, 2 columns as tens and 8
    // elements as units.
    QTest::newRow("ALEN") << "DIMENSION a(4,2)\nRETURN ALEN(a, 1) * 100 + ALEN(a, 2) * 10 + ALEN(a)" << "N:428";
    QTest::newRow("LOCAL ARRAY") << "LOCAL ARRAY a(2)\na(2) = 1\nRETURN a(2)" << "N:1";
    QTest::newRow("redimension keeps") << "DIMENSION a(2)\na(1) = 7\nDIMENSION a(5)\nRETURN a(1)" << "N:7";
    QTest::newRow("DIMENSION list with types") << "DIMENSION a(2) AS Integer, b(2, 3)\nb(2, 3) = 4\nRETURN ALEN(a) + ALEN(b) + b(6)"
                                               << "N:12";
    QTest::newRow("STORE to element and name") << "DIMENSION a(2)\nSTORE 3 TO a(2), b\nRETURN a(2) + b" << "N:6";
    // Assigning to an array's bare name writes every element and does not replace the array by a
    // value, so both elements are 1.
    QTest::newRow("assign fills array") << "DIME a(2)\nSTOR 1 TO a\nRETU a(1) + a(2)" << "N:2";
    QTest::newRow("element of no array") << "x = 1\nRETURN x[1]" << "!'X' is not an array";
    QTest::newRow("element written to no array") << "x = 1\nx[1] = 2" << "!'X' is not an array";
    QTest::newRow("comments") << "* comment\nx = 1 && trailing\nNOTE another\n  * indented comment\nRETURN x" << "N:1";
    QTest::newRow("continuation") << "x = 1 + ;\n 2 + ;  && note\n 3\nRETURN x" << "N:6";
    QTest::newRow("keywords in any case") << "If .t.\n X = 1\nEndIf\nreturn x" << "N:1";
    QTest::newRow("variable named like keyword") << "next = 5\nRETURN next" << "N:5";
    QTest::newRow("windows line ends") << "x = 1\r\nIF x = 1\r\n x = 2\r\nENDIF\r\nRETURN x" << "N:2";
    QTest::newRow("m. prefix") << "m.x = 4\nRETURN m.x + x" << "N:8";
}

void test_expr::node_bound_is_per_expression()
{
    // 3,000 ordinary lines hold far more nodes than one expression may
    expr::context ctx;
    // Each line adds 1 * 1 to x, so the result 3000 also shows that all the lines were run and
    // none was cut off by the bound.
    const QString script = QStringLiteral("x = 0\n") + QStringLiteral("x = x + 1 * 1\n").repeated(3000) + QStringLiteral("RETURN x");
    QCOMPARE(run_script(script, ctx), QStringLiteral("N:3000"));
    // one line is still bounded on its own
    const QString long_line = QStringLiteral("x = 1") + QStringLiteral(" + 1").repeated(6000);
    // Looks for a part of the message because the full text also begins with the position.
    QVERIFY(run_script(long_line, ctx).contains(QStringLiteral("expected a shorter expression")));
}

// Rows that expect an error use the "!" form of run_text(), so they sit in the same table as the
// results. Macros, TYPE() and EVALUATE() stay off, as the context is left at its defaults.
void test_expr::scripts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    expr::context ctx;
    QCOMPARE(run_script(text, ctx), expected);
}

// ---- the context ----

void test_expr::clock_of_the_context()
{
    expr::context ctx;
    // A fixed clock makes the three functions repeatable. They must all take the time from the
    // context: one that asked the system would pass or fail with the moment of the run.
    ctx.set_clock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
    QCOMPARE(run_expression(QStringLiteral("DATE()"), ctx), QStringLiteral("D:20240506"));
    QCOMPARE(run_expression(QStringLiteral("DATETIME()"), ctx), QStringLiteral("T:20240506070809"));
    QCOMPARE(run_expression(QStringLiteral("TIME()"), ctx), QStringLiteral("C:07:08:09"));
}

void test_expr::context_variables_are_read_and_written()
{
    expr::context ctx;
    // The test keeps this reference through the runs below and reads the results by it, so a
    // context variable must stay at its address while scripts create and drop variables of their
    // own. The name is given in capitals and found as x.
    xbase::value& x = ctx.variable(QStringLiteral("X"));
    x = decimal(10);
    // Shows the three fates of an assignment: x exists in the context and is written there, y is
    // declared by the script, and z is new and created for the run. The same program runs twice,
    // so x goes from 10 to 11 and then to 12.
    const expr::program p = expr::program::compile_script(u"x = x + 1\nLOCAL y\ny = 5\nz = 1\nRETURN x");
    QCOMPARE(shown(p.run(ctx)), QStringLiteral("N:11"));
    QCOMPARE(shown(p.run(ctx)), QStringLiteral("N:12"));
    QCOMPARE(shown(x), QStringLiteral("N:12"));
    // variables the script declares or creates end with the run
    QVERIFY(!ctx.find_variable(QStringLiteral("y")));
    QVERIFY(!ctx.find_variable(QStringLiteral("z")));
    // LOCAL hides the context's variable of the same name
    QCOMPARE(run_script(QStringLiteral("LOCAL x\nx = 'mine'\nRETURN x"), ctx), QStringLiteral("C:mine"));
    QCOMPARE(shown(x), QStringLiteral("N:12"));
    // PUBLIC makes a context variable
    run_script(QStringLiteral("PUBLIC g_new\ng_new = 3"), ctx);
    QVERIFY(ctx.find_variable(QStringLiteral("g_new")));
    QCOMPARE(shown(*ctx.find_variable(QStringLiteral("g_new"))), QStringLiteral("N:3"));
    // a registered array
    expr::array& a = ctx.array_variable(QStringLiteral("a_free"));
    // Three rows and two columns, with indexes from 1. Element (2, 1) is set by the C++ side and
    // read twice by the script, once with each kind of bracket, hence 14.
    a.redimension(3, 2);
    a.at(2, 1) = decimal(7);
    QCOMPARE(run_expression(QStringLiteral("a_free[2, 1] + a_free(2, 1)"), ctx), QStringLiteral("N:14"));
}

void test_expr::procedures_are_called()
{
    expr::context ctx;
    QStringList calls;
    // Registered under "Log", called as log and looked up as LOG: function names ignore case. The
    // arguments are recorded through shown(), so their kinds are checked along with their
    // contents.
    ctx.set_function(QStringLiteral("Log"), [&](expr::args a) {
        QStringList parts;
        for (const value& v : a)
            parts << shown(v);
        calls << parts.join(u',');
        return value(true);
    });
    // Four ways to call: DO with arguments, a call as a statement, DO without arguments, and a
    // call whose value is used. The last two pass no arguments and record an empty text each, so
    // the list must still hold four entries.
    run_script(QStringLiteral("DO log WITH 'a', 1\nlog('b')\nDO log\nx = log()"), ctx);
    QCOMPARE(calls, (QStringList{QStringLiteral("C:a,N:1"), QStringLiteral("C:b"), QString(), QString()}));
    QVERIFY(ctx.has_function(QStringLiteral("LOG")));
}

void test_expr::step_bound()
{
    expr::context ctx;
    ctx.set_step_limit(1000);
    // The loop body is empty, so the steps must come from the loop itself. Counting statements of
    // the body alone would let this run forever.
    const expr::program loop = expr::program::compile_script(u"DO WHILE .T.\nENDDO");
    try {
        loop.run(ctx);
        QFAIL("no error");
    } catch (const expr::runtime_error& e) {
        QCOMPARE(e.message(), QStringLiteral("The run took more than 1000 steps"));
    }
    // the bound is per run
    const expr::program counted = expr::program::compile_script(u"FOR i = 1 TO 300\nENDFOR");
    counted.run(ctx);
    // The lower bound asks for more than one step in total per round of the 300, and the upper one
    // follows from the run having finished. The exact number is left open, so the accounting can
    // change without breaking the test.
    const int64_t used = ctx.steps_used();
    QVERIFY(used > 300 && used <= 1000);
    // An equal count after a second run shows that counting starts again at zero. A counter
    // carried over would report twice the number and in time stop programs that are well within
    // the limit.
    counted.run(ctx);
    QCOMPARE(ctx.steps_used(), used);
    // the default bound stops an endless loop too
    expr::context fresh;
    QCOMPARE(fresh.step_limit(), int64_t(1'000'000));
    QVERIFY_THROWS_EXCEPTION(expr::runtime_error, loop.run(fresh));
    // function calls count as steps: a recursive EVALUATE cannot run away either
    fresh.set_type_function(true);
    // The variable holds a text that evaluates itself, so each round opens another one inside it.
    // The step error has to come before the nesting uses up the stack.
    fresh.set_variable(QStringLiteral("t"), QStringLiteral("EVALUATE(t)"));
    QVERIFY_THROWS_EXCEPTION(expr::runtime_error, expr::evaluate(u"EVALUATE(t)", fresh));
}

void test_expr::steps_count_work_on_long_texts()
{
    expr::context ctx;
    ctx.set_variable(QStringLiteral("s"), QString(1 << 20, u'a'));
    // one call over a million characters costs thousands of steps, not one
    expr::evaluate(u"UPPER(s)", ctx);
    // The bound is 2 * 1,048,576 / 256 = 8,192 steps for a single call. Without such a charge, a
    // script could do a great deal of work on long texts while hardly moving the step count.
    QVERIFY(ctx.steps_used() >= 2 * (1 << 20) / 256);
    // so a loop over long texts meets the default bound after a few hundred rounds
    try {
        expr::program::compile_script(u"DO WHILE .T.\nx = UPPER(s) + s\nENDDO").run(ctx);
        QFAIL("no error");
    } catch (const expr::runtime_error& e) {
        QCOMPARE(e.message(), QStringLiteral("The run took more than 1000000 steps"));
    }
    // filling an array counts its elements
    expr::program::compile_script(u"DIMENSION a(100000)\na = 1").run(ctx);
    QVERIFY(ctx.steps_used() >= 2 * 100000 / 256);
    // short texts cost nothing extra
    expr::evaluate(u"UPPER('abc') + 'x'", ctx);
    // The count is exactly 1, for the call to UPPER. Joining two short texts adds nothing, and the
    // large count of the previous run is gone. A minimum charge per text operation would show up
    // here.
    QCOMPARE(ctx.steps_used(), int64_t(1));
}

void test_expr::memory_bound_of_a_run()
{
    expr::context ctx;
    // The limit is 8,388,608 bytes. A text of a million characters takes 2,000,000 at two bytes
    // each, so four of them fit and five do not, and the scripts below are sized around that.
    ctx.set_memory_limit(int64_t(8) << 20);
    const QString mega = QStringLiteral("SPACE(1000000)");  // 2 MB each
    // Each script holds its memory in a different place, so that no place escapes the count. The
    // sum is nested to the right, which keeps the left operands waiting while the inner ones are
    // built; grouped from the left it would not hold them all at once. The last array has no long
    // texts: its million elements alone must exceed the limit.
    const struct { const char* name; QString script; } cases[] = {
        {"variables", QStringLiteral("FOR i = 1 TO 10\nx = 'v' + STR(i, 1)\n&x = %1\nENDFOR").arg(mega)},
        {"array elements", QStringLiteral("DIMENSION a(10)\nFOR i = 1 TO 10\na(i) = %1 + STR(i)\nENDFOR").arg(mega)},
        {"an array filled", QStringLiteral("DIMENSION a(10)\na = %1").arg(mega)},
        {"arguments in use", QStringLiteral("RETURN MAX(%1, %1, %1, %1, %1)").arg(mega)},
        {"operands in use", QStringLiteral("RETURN LEN(%1 + (%1 + (%1 + (%1 + (%1 + %1)))))").arg(mega)},
        {"a large array", QStringLiteral("DIMENSION a(1000000)")},
    };
    // Needed by the first script, which uses &x to assign to v1, v2 and so on. Without macros the
    // loop would fail with another message before the memory fills.
    ctx.set_macros(true);
    for (const auto& c : cases) {
        QVERIFY2(run_script(c.script, ctx) == QStringLiteral("!The run holds more than 8 MB in texts and arrays"), c.name);
        // what the failed run held is given back: a small run passes afterwards
        QVERIFY2(run_script(QStringLiteral("x = %1\nRETURN LEN(x)").arg(mega), ctx) == QStringLiteral("N:1000000"), c.name);
    }
    // values the runs leave in the context's variables stay counted until they are removed
    ctx.variable(QStringLiteral("kept"));
    QCOMPARE(run_script(QStringLiteral("kept = %1 + %1 + SPACE(500000)").arg(mega), ctx), QStringLiteral("L:T"));
    // The kept text has 2,500,000 characters, or 5,000,000 bytes. The 4,000,000 for y would pass
    // the limit of 8,388,608, so the same script that succeeds after the removal below must fail
    // here.
    QVERIFY(run_script(QStringLiteral("y = %1 + %1").arg(mega), ctx).startsWith(u'!'));
    ctx.remove_variable(QStringLiteral("kept"));
    QCOMPARE(run_script(QStringLiteral("y = %1 + %1").arg(mega), ctx), QStringLiteral("L:T"));
    // the default bound is generous for configuration, far below what exhausts a machine
    QCOMPARE(expr::context().memory_limit(), int64_t(256) << 20);
}

void test_expr::macros_off_by_default()
{
    expr::context ctx;
    ctx.set_variable(QStringLiteral("f"), QStringLiteral("1 + 2"));
    QVERIFY(!ctx.macros());
    // The refusal is a runtime error and not a syntax error: what decides is the switch of the
    // context the program runs in.
    try {
        expr::evaluate(u"&f", ctx);
        QFAIL("no error");
    } catch (const expr::runtime_error& e) {
        QCOMPARE(e.message(), QStringLiteral("Macro substitution is not enabled here"));
    }
    QCOMPARE(run_script(QStringLiteral("x = &f"), ctx), QStringLiteral("!Macro substitution is not enabled here"));
    // a text holding code is only ever a value
    QCOMPARE(run_expression(QStringLiteral("f"), ctx), QStringLiteral("C:1 + 2"));
}

void test_expr::macros_when_enabled()
{
    expr::context ctx;
    ctx.set_macros(true);
    ctx.set_variable(QStringLiteral("f"), QStringLiteral("1 + 2"));
    ctx.set_variable(QStringLiteral("cmd"), QStringLiteral("x = 5"));
    ctx.set_variable(QStringLiteral("s"), QStringLiteral("a"));
    // The name is put together by the macro: in val_&s. the a held by s completes it to val_a. The
    // dot ends the macro's name and does not become part of the result, as in "2 * &f." below.
    ctx.set_variable(QStringLiteral("val_a"), decimal(7));
    QCOMPARE(run_expression(QStringLiteral("&f"), ctx), QStringLiteral("N:3"));
    QCOMPARE(run_expression(QStringLiteral("2 * &f."), ctx), QStringLiteral("N:4"));  // text substitution: 2 * 1 + 2
    QCOMPARE(run_script(QStringLiteral("&cmd\nRETURN x"), ctx), QStringLiteral("N:5"));
    QCOMPARE(run_script(QStringLiteral("RETURN val_&s."), ctx), QStringLiteral("N:7"));
    // The text goes in without parentheses and the condition reads 1 + 2 = 3, which holds because
    // the sum is worked out before the comparison.
    QCOMPARE(run_script(QStringLiteral("IF &f = 3\nRETURN 'yes'\nENDIF"), ctx), QStringLiteral("C:yes"));
    QCOMPARE(run_expression(QStringLiteral("'&f' + '!'"), ctx), QStringLiteral("C:&f!"));  // not inside texts
    ctx.set_variable(QStringLiteral("n"), decimal(1));
    QVERIFY_THROWS_EXCEPTION(expr::runtime_error, expr::evaluate(u"&n", ctx));        // not a text
    QVERIFY_THROWS_EXCEPTION(expr::runtime_error, expr::evaluate(u"&nosuch", ctx));   // unknown
}

void test_expr::errors_point_into_the_source_of_a_macro()
{
    expr::context ctx;
    ctx.set_macros(true);
    ctx.set_variable(QStringLiteral("bad"), QStringLiteral("1 + nosuch"));
    ctx.set_variable(QStringLiteral("broken"), QStringLiteral("1 +"));
    ctx.set_variable(QStringLiteral("long"), QStringLiteral("'a long substituted text' + 'x'"));
    ctx.set_variable(QStringLiteral("stmt"), QStringLiteral("y = 'a long substituted text'"));
    // Positions refer to the text the caller wrote, not to the text after substitution. In "2 *
    // (&bad)" the fault lies inside the substituted text, so it is reported at the "&", offset 5.
    // In "&long + nosuch" the name is at 8 in the source, although the text put in for &long is
    // much longer than the macro itself and moves everything after it.
    const struct { const char* text; bool script; int position; } cases[] = {
        // the substituted name stands for its "&"
        {"2 * (&bad)", false, 5},
        {"&long + nosuch", false, 8},               // after the substitution: the source's offset
        {"x = 1\ny = &long + nosuch", true, 18},
        {"x = 1\nz = &broken", true, 17},          // a syntax error of the substituted text: at its end
        {"x = 1\n&stmt. + nosuch", true, 15},     // a statement made by the macro
    };
    // Only runtime_error is caught, also for the row whose substituted text is bad syntax. The
    // source around a macro compiles, and the fault of the inserted text appears during the run,
    // so it must arrive as a runtime error.
    for (const auto& c : cases) {
        try {
            expr::program::compile(QString::fromUtf8(c.text), c.script ? expr::program::mode::script : expr::program::mode::expression)
                .run(ctx);
            QFAIL(c.text);
        } catch (const expr::runtime_error& e) {
            QVERIFY2(e.position() == c.position, qPrintable(QStringLiteral("%1: %2 at %3").arg(QString::fromUtf8(c.text), e.message()).arg(e.position())));
        }
    }
}

void test_expr::type_and_evaluate()
{
    expr::context ctx;
    // One switch enables both TYPE() and EVALUATE(). They treat a bad text differently: TYPE()
    // answers U for an unknown name, for broken syntax and for a division by zero, whereas
    // EVALUATE() passes the failure on as a runtime error.
    ctx.set_type_function(true);
    ctx.set_variable(QStringLiteral("known"), QStringLiteral("x"));
    const struct { const char* text; const char* expected; } cases[] = {
        {"TYPE('1 + 1')", "C:N"},
        {"TYPE('known')", "C:C"},
        {"TYPE('unknown')", "C:U"},
        {"TYPE('1 +')", "C:U"},
        {"TYPE('1/0')", "C:U"},
        {"TYPE('{^2024-01-01}')", "C:D"},
        {"TYPE('.NULL.')", "C:X"},
        {"EVALUATE('2 * 3')", "N:6"},
        {"EVAL('known') + 'y'", "C:xy"},
    };
    for (const auto& c : cases)
        QCOMPARE(run_expression(QString::fromUtf8(c.text), ctx), QString::fromUtf8(c.expected));
    QVERIFY_THROWS_EXCEPTION(expr::runtime_error, expr::evaluate(u"EVALUATE('1 +')", ctx));
    // TYPE() sees the variables of the script that calls it
    QCOMPARE(run_script(QStringLiteral("LOCAL l_x\nl_x = 1\nRETURN TYPE('l_x') + TYPE('l_y')"), ctx), QStringLiteral("C:NU"));
}

void test_expr::resolvers_bind_once()
{
    record_resolver rec;
    rec.fields[QStringLiteral("s_reser.regdate")] = xbase::date::from_ymd(2024, 3, 1);
    rec.fields[QStringLiteral("org")] = QStringLiteral("ABC");
    expr::context ctx;
    ctx.add_resolver(rec.make());
    // Three references but two names: S_Reser->RegDate and s_reser.regdate differ in case and
    // separator and must share one binding, which is what the count of 2 below checks.
    const expr::program p = expr::program::compile_expression(u"org + DTOS(s_reser.regdate) + DTOS(S_Reser->RegDate)");
    QCOMPARE(shown(p.run(ctx)), QStringLiteral("C:ABC2024030120240301"));
    const int asked = rec.asked;
    QCOMPARE(asked, 2);  // org and s_reser.regdate (both spellings are the same name)
    // The bindings stay with the context between runs, so a hundred more runs must not ask once.
    // Going back to the resolvers in each run would give the same results and show up in this
    // count alone.
    for (int i = 0; i < 100; ++i)
        p.run(ctx);
    QCOMPARE(rec.asked, asked);
    // the binding reads the current value on every run
    rec.fields[QStringLiteral("org")] = QStringLiteral("XYZ");
    QCOMPARE(shown(p.run(ctx)), QStringLiteral("C:XYZ2024030120240301"));
    // after clear_bindings the resolvers are asked again
    ctx.clear_bindings();
    p.run(ctx);
    QCOMPARE(rec.asked, asked * 2);
}

void test_expr::resolver_writes_arrays_and_methods()
{
    record_resolver rec;
    rec.fields[QStringLiteral("thisform.caption")] = QStringLiteral("old");
    rec.fields[QStringLiteral("org")] = QStringLiteral("ABC");
    // Declared before the context because the array binding is given its address. The array has to
    // exist for as long as the context may read or write through it.
    expr::array free_beds(2, 9);
    free_beds.at(2, 9) = decimal(12);
    expr::context ctx;
    ctx.add_resolver(rec.make());
    ctx.add_resolver([&](const expr::name_ref& n) -> expr::binding_ptr {
        if (n.text() == u"a_free")
            return expr::make_array_binding(&free_beds);
        // A name that can be called is a binding with call() overridden. It answers 42 when it
        // receives two arguments, a date and then a text, and 0 otherwise, so the result checks
        // the number, order and kinds of the arguments in one value.
        if (n.text() == u"p_this.getprice") {
            struct method : expr::binding {
                value get() override { return {}; }
                value call(std::span<const value> a) override
                {
                    return value(decimal(a.size() == 2 && a[0].is_date() && a[1].is_text() ? 42 : 0));
                }
            };
            return std::make_shared<method>();
        }
        return nullptr;
    });
    // Two assignments with different targets: the dotted name is written through its binding into
    // the record, while plain org becomes a variable of the run. The script then reads its own
    // variable, and the field keeps "ABC".
    run_script(QStringLiteral("thisform.caption = 'new'\norg = 'local'\nRETURN org"), ctx);
    QCOMPARE(shown(rec.fields.value(QStringLiteral("thisform.caption"))), QStringLiteral("C:new"));
    // a plain name that is a field becomes a variable of the run; the field stays
    QCOMPARE(shown(rec.fields.value(QStringLiteral("org"))), QStringLiteral("C:ABC"));
    QCOMPARE(run_expression(QStringLiteral("a_free(2, 9) + a_free[2, 9]"), ctx), QStringLiteral("N:24"));
    QCOMPARE(run_expression(QStringLiteral("p_this.getprice({^2024-01-01}, 'ROOM')"), ctx), QStringLiteral("N:42"));
    try {
        // The array has two rows, so row 3 is out of range. The error must come from the index
        // check and carry the position of the name, here 0.
        expr::evaluate(u"a_free(3, 1)", ctx);
        QFAIL("no error");
    } catch (const expr::runtime_error& e) {
        QCOMPARE(e.message(), QStringLiteral("Array index out of range"));
        QCOMPARE(e.position(), 0);
    }
    run_script(QStringLiteral("a_free(1, 1) = 5"), ctx);
    QCOMPARE(shown(free_beds.at(1, 1)), QStringLiteral("N:5"));
    // a read-only binding refuses assignment
    ctx.add_resolver([](const expr::name_ref& n) -> expr::binding_ptr {
        if (n.text() == u"s_firm.name")
            return expr::make_binding([] { return value(QStringLiteral("House")); });
        return nullptr;
    });
    QCOMPARE(run_script(QStringLiteral("s_firm.name = 'x'"), ctx), QStringLiteral("!The name cannot be assigned"));
}

void test_expr::registered_names_take_precedence()
{
    expr::context ctx;
    // The name matches a built-in function, and the registered one wins. The fixed date 2000-01-02
    // tells the two apart, as the clock would not give it.
    ctx.set_function(QStringLiteral("date"), [](expr::args) { return value(xbase::date::from_ymd(2000, 1, 2)); });
    QCOMPARE(run_expression(QStringLiteral("DATE()"), ctx), QStringLiteral("D:20000102"));
    // A dotted name can be registered as a function too and needs no resolver. Returning the
    // number of arguments shows that both arrive.
    ctx.set_function(QStringLiteral("p_this.getprice"), [](expr::args a) { return value(decimal(static_cast<int>(a.size()))); });
    QCOMPARE(run_expression(QStringLiteral("p_this.getprice(1, 2)"), ctx), QStringLiteral("N:2"));
    // a context variable is found before a resolver of the same name
    record_resolver rec;
    rec.fields[QStringLiteral("n")] = decimal(1);
    ctx.add_resolver(rec.make());
    // Set after the resolver was added, so the result 2 comes from the fixed order of lookup,
    // variables before resolvers, and not from which was registered first.
    ctx.set_variable(QStringLiteral("n"), decimal(2));
    QCOMPARE(run_expression(QStringLiteral("n"), ctx), QStringLiteral("N:2"));
}

void test_expr::new_variable_rebinds()
{
    record_resolver rec;
    rec.fields[QStringLiteral("n")] = decimal(1);
    expr::context ctx;
    ctx.add_resolver(rec.make());
    // Compiled once and run three times. The first run binds n to the resolver's field and gives
    // 10. Adding a variable must undo that binding, giving 20, and removing it must lead back to
    // the field. The test does not call clear_bindings(), so the context has to notice both
    // changes by itself.
    const expr::program p = expr::program::compile_expression(u"n * 10");
    QCOMPARE(shown(p.run(ctx)), QStringLiteral("N:10"));
    ctx.set_variable(QStringLiteral("n"), decimal(2));
    QCOMPARE(shown(p.run(ctx)), QStringLiteral("N:20"));
    ctx.remove_variable(QStringLiteral("n"));
    QCOMPARE(shown(p.run(ctx)), QStringLiteral("N:10"));
}

void test_expr::syntax_tree_of_a_key()
{
    const expr::program p = expr::program::compile_expression(u"org+firm+DTOC(regdate,1)+STR(position,3,0)");
    const expr::syntax_node* n = p.syntax();
    QVERIFY(n);
    // left-associative: ((org + firm) + DTOC(...)) + STR(...)
    QCOMPARE(n->k, expr::syntax_node::kind::binary);
    QCOMPARE(n->text, QStringLiteral("+"));
    // Because the sum groups from the left, the right argument of the topmost node is the last
    // term, the call to STR. The first term, org, lies three steps down the left side.
    const expr::syntax_node& str = *n->args[1];
    QCOMPARE(str.k, expr::syntax_node::kind::call);
    QCOMPARE(str.text, QStringLiteral("str"));
    QCOMPARE(str.args.size(), size_t(3));
    // STR starts at offset 25, and its 17 characters run through the closing parenthesis. Together
    // the two numbers cut the whole term out of the source. The function name is kept in lower
    // case although the source has capitals.
    QCOMPARE(str.position, 25);
    QCOMPARE(str.length, 17);
    const expr::syntax_node& org = *n->args[0]->args[0]->args[0];
    QCOMPARE(org.k, expr::syntax_node::kind::name);
    QCOMPARE(org.name.parts, QStringList{QStringLiteral("org")});
    // A script has no single expression to show, so callers must expect a null pointer here.
    QVERIFY(!expr::program::compile_script(u"RETURN 1").syntax());
    auto tree = expr::parse_expression(u"s_reser->regdate");
    QCOMPARE(tree->name.parts, (QStringList{QStringLiteral("s_reser"), QStringLiteral("regdate")}));
    // The parts are the same for "->" and ".", and this flag alone records which one was written.
    QVERIFY(tree->name.arrow);
}

void test_expr::programs_are_shared()
{
    const expr::program a = expr::program::compile_expression(u"x + 1");
    const expr::program b = a;  // same compiled code
    // Two contexts give x different values, and the runs alternate. The third run must return 2
    // again: what a run binds belongs to its context, and keeping it in the shared code would let
    // b's run with 10 leak into a's result.
    expr::context one, two;
    one.set_variable(QStringLiteral("x"), decimal(1));
    two.set_variable(QStringLiteral("x"), decimal(10));
    QCOMPARE(shown(a.run(one)), QStringLiteral("N:2"));
    QCOMPARE(shown(b.run(two)), QStringLiteral("N:11"));
    QCOMPARE(shown(a.run(one)), QStringLiteral("N:2"));
    QCOMPARE(a.source(), QStringLiteral("x + 1"));
    QVERIFY(!a.is_script());
    // A default-constructed program is usable: it reports empty and running it gives null, with no
    // exception. This is also the state that try_compile() hands back after an error.
    QVERIFY(expr::program().empty());
    QVERIFY(expr::program().run(one).is_null());
}

// This main creates no application object, so the tests must not depend on an event loop. The
// include after it is needed because the Q_OBJECT class is defined in a source file, and its
// generated code has to be compiled with it.
QTEST_APPLESS_MAIN(test_expr)
#include "test_expr.moc"
