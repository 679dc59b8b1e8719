// nelv: lookup order, pools, the menu-entry rule, checks and defaults with the date
// keywords, code lists, counters (also drawn by two processes at once) and exchange.
#include <functional>
#include <set>

#include <QProcess>
#include <QTextStream>

#include "config_fixture.h"
#include "framework/globals.h"
#include "framework/held_counter.h"
#include "framework/identity.h"
#include "framework/nelv.h"
#include "platform/expr/expr.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixture::installation;
using xbase::value;

namespace {

// Passed as the pool of rows that belong to no pool. In the lookups below such rows come last,
// after the rows of the house's pool have given nothing.
const QString no_pool;
const QString house_pool = QStringLiteral("POOL1");

// Describes the form that owns a nelv object. The defaults make it house-scoped in house 001/001,
// the house most cases give a pool row, so a test names house or scope only where that is its
// subject.
nelv::owner_info form(const QString& name, bool scoped = true, const QString& org = QStringLiteral("001"),
                      const QString& firm = QStringLiteral("001"))
{
    return {name, scoped, org, firm};
}

// "C:text", "N:12.5", "L:T", "D:20240301", "D:" (empty), "T:20240301 1230"
value typed(const QString& literal)
{
    // The first character picks the kind and mid(2) drops it together with the colon: "N:12.5"
    // gives kind N and the text 12.5. Nothing is trimmed, so "C:   " stays a text of three blanks,
    // which the must-not-be-empty cases depend on.
    const QString kind = literal.left(1);
    const QString v = literal.mid(2);
    // The parsed number is dereferenced unchecked, so an N literal has to hold a valid number.
    // There is no spelling for an empty number; the cases use "N:0" for that.
    if (kind == u'N')
        return value(*xbase::decimal::parse(v));
    if (kind == u'L')
        return value(v == u'T');
    if (kind == u'D')
        return value(xbase::date::from_dtos(v));
    // In "20240301 1230" the day is characters 0 to 7, character 8 is the blank, the hour starts
    // at 9 and the minute at 11, which gives 12 and 30. "T:" alone has no parts to cut and returns
    // the empty date-time before that.
    if (kind == u'T') {
        if (v.isEmpty())
            return value(xbase::datetime());
        const xbase::date d = xbase::date::from_dtos(v.left(8));
        return value(xbase::datetime::from_parts(d, v.mid(9, 2).toInt(), v.mid(11, 2).toInt()));
    }
    // Reached by "C" and also by a kind letter not handled above, so a mistyped kind turns
    // silently into a text value.
    return value(v);
}

// "checktype=IL;nulla=N;nfrom=1;dfrom=20240101" onto a rule row for field "f"
void write_rule(installation& fx, const QString& literal, const QString& form_name = {})
{
    // The row is made first with its key only. The loop then fills the fixture's own rule cursor,
    // so it relies on fx.rule leaving that cursor on the row just written; another lookup through
    // the same cursor in between would send the columns to a different row.
    fx.rule(no_pool, form_name, QStringLiteral("f"));
    db::cursor& c = fx.s->at(QStringLiteral("fx_c_check"));
    // Parts are cut at ";" and then at the first "=" only, so a value may hold further equal signs
    // but no semicolon. "adefault=*f 10 + 5" gives the column adefault and the value "*f 10 + 5",
    // inner blanks included.
    for (const QString& part : literal.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.section(u'=', 0, 0);
        const QString v = part.section(u'=', 1);
        // The column name decides the type to store: these three take a number, the next three a
        // date-time made from a day, and the rest take text. A new numeric or date column used in
        // a rule literal has to be added here, or its value is written as text.
        if (name == QLatin1String("nfrom") || name == QLatin1String("nto") || name == QLatin1String("ndefault"))
            c.replace(name, value(*xbase::decimal::parse(v)));
        else if (name == QLatin1String("dfrom") || name == QLatin1String("dto") || name == QLatin1String("ddefault"))
            c.replace(name, value(xbase::datetime::from_parts(xbase::date::from_dtos(v))));
        else
            c.replace(name, value(v));
    }
    // Saved once after the last column, so the rule lookup under test meets the complete row and
    // not the bare key that fx.rule wrote.
    c.save();
}

// Lists the rule cases use.
void write_lists(installation& fx)
{
    // List "f" has one live code (A), one disabled (B) and one marked as deleted (C). X, which the
    // cases also use, is left out on purpose of the list, to stand for an unknown code.
    fx.code(QStringLiteral("f"), QStringLiteral("A"));
    fx.code(QStringLiteral("f"), QStringLiteral("B"), {}, {{"disable", QStringLiteral("Y")}});
    fx.code(QStringLiteral("f"), QStringLiteral("C"), {}, {{"delete", QStringLiteral("Y")}});
    // The expression is spread over two rows, the blank code first and "01" after it, with stray
    // blanks at both ends. Joined it reads w_value > 5 AND w_value < 10, so 7 holds, 3 fails on
    // the first row's part and 12 on the second's.
    fx.code(QStringLiteral("exrule"), QString(), QStringLiteral("  w_value > 5 AND"));
    fx.code(QStringLiteral("exrule"), QStringLiteral("01"), QStringLiteral("w_value < 10  "));
    fx.code(QStringLiteral("exuser"), QString(), QStringLiteral("ALLTRIM(g_user) == 'ANNA' AND LEN(w_value) > 0"));
    // These two expressions can't give a usable answer: the first ends without a right operand and
    // does not compile, the second compiles but yields a number where a rule needs a logical
    // value.
    fx.code(QStringLiteral("exbad"), QString(), QStringLiteral("w_value >"));
    fx.code(QStringLiteral("exnolog"), QString(), QStringLiteral("w_value + 1"));
}

// Compares loosely where storage gets in the way: texts without trailing blanks, numbers by their
// numeric value. Mixed kinds and the other types go to the value's own comparison.
bool same(const value& a, const value& b)
{
    if (a.is_text() && b.is_text())  // text defaults come as stored, padded to the column
        return xbase::rtrim(a.text()) == xbase::rtrim(b.text());
    if (a.is_numeric() && b.is_numeric())
        return a.number() == b.number();
    return a == b;
}

}  // namespace

class test_nelv : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again for each data row, so globals set by
    // one case (security level, decimal point) don't reach the next. User and currency carry their
    // trailing blanks, so the *user and *cur cases also prove that the padding does not matter in
    // a comparison.
    void init()
    {
        framework::g() = {};
        framework::g().user.g_user = QStringLiteral("ANNA      ");
        framework::g().inst.g_currency = QStringLiteral("EUR ");
    }
    // Also runs after a case that failed, so a clock fixed by that case can't shift the dates of
    // the ones that follow.
    void cleanup() { os::clock::reset(); }

    void lookup_order_data();
    void lookup_order();
    void names_cut_to_ten();
    void pools_data();
    void pools();
    void pool_table_empty_at_start();
    void menu_entry_rule_data();
    void menu_entry_rule();
    void security_rule_data();
    void security_rule();
    void rules_data();
    void rules();
    void messages_gathered();
    void defaults_data();
    void defaults();
    void failing_default_is_a_failed_rule();
    void rule_expressions_see_form_and_tables();
    void date_keywords_data();
    void date_keywords();
    void codes_and_descriptions();
    void code_list_and_combobox();
    void kept_lookups_follow_every_change();
    void kept_lookups_stand_a_commit_to_other_tables();
    void rules_of_a_form_asked_field_by_field();
    void rules_asked_again_follow_house_pool_and_form();
    void kept_lookup_stands_the_cursor_on_its_row();
    void found_label_read_from_the_kept_row();
    void kept_lookups_go_to_the_next_session();
    void counter_rows();
    void counter_draws();
    void counters_drawn_by_two_processes_data();
    void counters_drawn_by_two_processes();
    void counters_held_for_a_save();
    void exchange_data();
    void exchange();
    void exchange_through_base();
};

// Rows: PF pooled form row, PB pooled blank-form row, UF form row without pool, UB blank
// form without pool. The label of a row is its name.
void test_nelv::lookup_order_data()
{
    // "rows" and "marked" are lists separated by blanks; a row named in "marked" is written with
    // its delete column set to Y. An empty "expected" means the lookup has to fail.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<bool>("scoped");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pooled form row first") << "PF PB UF UB" << "" << true << "PF";
    QTest::newRow("marked pooled form row passed over") << "PF PB UF UB" << "PF" << true << "PB";
    QTest::newRow("both pooled rows marked") << "PF PB UF UB" << "PF PB" << true << "UF";
    QTest::newRow("no pooled rows") << "UF UB" << "" << true << "UF";
    QTest::newRow("blank form without pool last") << "UB" << "" << true << "UB";
    QTest::newRow("marked unpooled form row") << "UF UB" << "UF" << true << "UB";
    QTest::newRow("all marked") << "PF PB UF UB" << "PF PB UF UB" << true << "";
    // The pooled rows exist here and the house has a pool, yet a form that isn't house-scoped must
    // get UB. The next case drops UB, so nothing is left for it to find.
    QTest::newRow("form not house-scoped ignores pools") << "PF PB UB" << "" << false << "UB";
    QTest::newRow("not scoped, only pooled rows") << "PF PB" << "" << false << "";
}

// Every row is written twice, as a label and as a rule, so one table of cases proves that
// readlabel and readcheck walk the same four steps in the same order.
void test_nelv::lookup_order()
{
    QFETCH(QString, rows);
    QFETCH(QString, marked);
    QFETCH(bool, scoped);
    QFETCH(QString, expected);
    installation fx;
    fx.pool(QStringLiteral("001"), QStringLiteral("001"), {}, house_pool);
    for (const QString& r : rows.split(u' ', Qt::SkipEmptyParts)) {
        // The two letters of the row's name choose its key: P or U the pool, F or B the form. "PB"
        // thus becomes a row of POOL1 with a blank form.
        const QString pool = r[0] == u'P' ? house_pool : no_pool;
        const QString form_part = r[1] == u'F' ? QStringLiteral("s_reser") : QString();
        // A plain substring test is enough, since the names are two letters long and separated by
        // blanks, so no name can appear across two others.
        const QString mark = marked.contains(r) ? QStringLiteral("Y") : QString();
        fx.label(QStringLiteral("LA"), pool, form_part, QStringLiteral("arrival"), r, {{"delete", mark}});
        fx.rule(pool, form_part, QStringLiteral("arrival"), {{"errorf", r}, {"delete", mark}});
    }
    nelv n(*fx.s, form(QStringLiteral("s_reser"), scoped));
    n.init();
    // A pool row is present in every case, so the flag after init() depends on the form's scope
    // alone.
    QCOMPARE(n.pool_st, scoped);

    QCOMPARE(n.readlabel(QStringLiteral("LA"), QStringLiteral("arrival")), !expected.isEmpty());
    QCOMPARE(n.label(), expected);
    // Asked in capitals although the row was stored in small letters: field names are matched
    // without regard to case.
    QCOMPARE(n.readcheck(QStringLiteral("ARRIVAL")), !expected.isEmpty());
    // The rule cursor is read only after a hit. read_check keeps the outcome of the last
    // readcheck, and after a miss the cursor has no row that belongs to the question.
    if (n.read_check)
        QCOMPARE(xbase::rtrim(n.c_check().text(QStringLiteral("errorf"))), expected);
}

void test_nelv::names_cut_to_ten()
{
    // Form and field of the stored row are exactly ten characters long. "S_Reservation" and
    // "s_reservatXY" both shorten to that form name, so two forms whose names differ only from the
    // eleventh character on share their rows.
    installation fx;
    fx.label(QStringLiteral("LA"), no_pool, QStringLiteral("s_reservat"), QStringLiteral("arrival_ti"), QStringLiteral("cut"));
    nelv a(*fx.s, form(QStringLiteral("S_Reservation"), false));
    nelv b(*fx.s, form(QStringLiteral("s_reservatXY"), false));
    QVERIFY(a.readlabel(QStringLiteral("LA"), QStringLiteral("arrival_time_of_day")));
    QVERIFY(b.readlabel(QStringLiteral("LA"), QStringLiteral("arrival_time")));
    QCOMPARE(b.label(), QStringLiteral("cut"));
    // Nine characters: the name is a prefix of the stored one and still must not match. Names are
    // cut, and after that compared whole.
    nelv c(*fx.s, form(QStringLiteral("s_reserva"), false));
    QVERIFY(!c.readlabel(QStringLiteral("LA"), QStringLiteral("arrival_ti")));
}

void test_nelv::pools_data()
{
    // "expected" is the label text, and every label below carries the name of its own pool, so the
    // text found tells which pool the lookup used; "none" stands for the rows without a pool.
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("firm");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // 001/001: house pool P1, "arrival" in P2; 002/002: only a row for "arrival" (P2);
    // 003/003: house row marked; 004/004: no row
    QTest::newRow("field row overrides the house pool") << "001" << "001" << "arrival" << "P2";
    QTest::newRow("other fields follow the house pool") << "001" << "001" << "depart" << "P1";
    QTest::newRow("field row without house row") << "002" << "002" << "arrival" << "P2";
    QTest::newRow("no house row: no pool for other fields") << "002" << "002" << "depart" << "none";
    QTest::newRow("marked house row counts as missing") << "003" << "003" << "depart" << "none";
    QTest::newRow("house without pool row") << "004" << "004" << "arrival" << "none";
}

void test_nelv::pools()
{
    QFETCH(QString, org);
    QFETCH(QString, firm);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    installation fx;
    fx.pool(QStringLiteral("001"), QStringLiteral("001"), {}, QStringLiteral("P1"));
    fx.pool(QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("arrival"), QStringLiteral("P2"));
    fx.pool(QStringLiteral("002"), QStringLiteral("002"), QStringLiteral("arrival"), QStringLiteral("P2"));
    // The last argument marks the row as deleted. House 003/003 therefore has a pool row on file
    // and must still behave like a house that has none.
    fx.pool(QStringLiteral("003"), QStringLiteral("003"), {}, QStringLiteral("P1"), true);
    // Each pool gets a label for both fields, and the rows without a pool do too, so the lookup
    // succeeds whatever pool is chosen. A wrong choice shows up as a wrong text and not as a miss.
    for (const QString& p : {QStringLiteral("P1"), QStringLiteral("P2")}) {
        for (const QString& f : {QStringLiteral("arrival"), QStringLiteral("depart")})
            fx.label(QStringLiteral("LA"), p, {}, f, p);
    }
    fx.label(QStringLiteral("LA"), no_pool, {}, QStringLiteral("arrival"), QStringLiteral("none"));
    fx.label(QStringLiteral("LA"), no_pool, {}, QStringLiteral("depart"), QStringLiteral("none"));

    // The house comes by a switch, as the house button makes it.
    nelv n(*fx.s, form(QStringLiteral("s_reser"), true, QStringLiteral("009"), QStringLiteral("009")));
    // House 009/009 has no pool row, yet both flags come up true. They tell that the table holds
    // rows for houses and for fields, not that this house has one, and so a later set_house can
    // still find a pool.
    n.init();
    QVERIFY(n.pool_st);
    QVERIFY(n.pool_field_st);
    // The pool is worked out anew for the house given here. For 001/001 that yields P2 for
    // "arrival", which has a field row, and P1 for "depart", which falls back to the house row.
    n.set_house(org, firm);
    QVERIFY(n.readlabel(QStringLiteral("LA"), field));
    QCOMPARE(n.label(), expected);
}

void test_nelv::pool_table_empty_at_start()
{
    installation fx;
    fx.label(QStringLiteral("LA"), QStringLiteral("P1"), {}, QStringLiteral("arrival"), QStringLiteral("pooled"));
    fx.label(QStringLiteral("LA"), no_pool, {}, QStringLiteral("arrival"), QStringLiteral("plain"));
    // The object decides in init() whether it uses pools at all. The table is empty at that
    // moment, so pool_st stays false for the object's whole life.
    nelv n(*fx.s, form(QStringLiteral("s_reser")));
    n.init();
    QVERIFY(!n.pool_st);
    // Written after init(): neither the new row nor the set_house that follows switches pools on
    // for the object that is already open, so it keeps answering "plain".
    fx.pool(QStringLiteral("001"), QStringLiteral("001"), {}, QStringLiteral("P1"));
    n.set_house(QStringLiteral("001"), QStringLiteral("001"));
    QVERIFY(n.readlabel(QStringLiteral("LA"), QStringLiteral("arrival")));
    QCOMPARE(n.label(), QStringLiteral("plain"));

    // a form opened now uses the pool
    nelv later(*fx.s, form(QStringLiteral("s_reser")));
    later.init();
    QVERIFY(later.readlabel(QStringLiteral("LA"), QStringLiteral("arrival")));
    QCOMPARE(later.label(), QStringLiteral("pooled"));
}

void test_nelv::menu_entry_rule_data()
{
    // "format" lists the security levels that do not see the entry, and "invisible" hides it from
    // everyone. Both count only while applyprops is Y.
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("applyprops");
    QTest::addColumn<QString>("invisible");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no row") << false << "" << "" << "" << "10" << false;
    // With applyprops N the entry is shown although two columns would hide it: invisible is Y and
    // level 10 is in the list.
    QTest::newRow("rules off: shown even when invisible") << true << "N" << "Y" << "10,20" << "10" << true;
    QTest::newRow("level listed (first)") << true << "Y" << "" << "10,20" << "10" << false;
    QTest::newRow("level listed (second)") << true << "Y" << "" << "10,20" << "20" << false;
    QTest::newRow("level not listed") << true << "Y" << "" << "10,20" << "30" << true;
    QTest::newRow("invisible with rules on") << true << "Y" << "Y" << "" << "30" << false;
    // The list holds "2a" and the user's level is "2A"; the entry is hidden, so the comparison
    // ignores case.
    QTest::newRow("levels compared without case") << true << "Y" << "" << "2a" << "2A" << false;
}

void test_nelv::menu_entry_rule()
{
    QFETCH(bool, exists);
    QFETCH(QString, applyprops);
    QFETCH(QString, invisible);
    QFETCH(QString, format);
    QFETCH(QString, level);
    QFETCH(bool, shown);
    installation fx;
    // a pooled row is never read by the main window's object
    fx.pool(QStringLiteral("001"), QStringLiteral("001"), {}, house_pool);
    // This row would come first if pools were read, with the text "pooled". It is there in the "no
    // row" case too, where popup must still give nothing.
    fx.label(QStringLiteral("MU"), house_pool, QStringLiteral("screen"), QStringLiteral("menu310"), QStringLiteral("pooled"));
    if (exists)
        fx.label(QStringLiteral("MU"), no_pool, QStringLiteral("screen"), QStringLiteral("menu310"), QStringLiteral("Reservations  "),
                 {{"applyprops", applyprops}, {"invisible", invisible}, {"format", format}});
    framework::g().user.g_seclevel = level;
    // The owner is declared house-scoped and has a pool for its house. What keeps the pools out is
    // the form name "screen", not the scope flag.
    nelv screen(*fx.s, form(QStringLiteral("screen"), true));
    screen.init();
    // An empty text is how popup says that the entry is not to be shown. The stored text ends in
    // two blanks and has to come back without them.
    QCOMPARE(screen.popup(QStringLiteral("MU"), QStringLiteral("menu310")), shown ? QStringLiteral("Reservations") : QString());
}

// The disabled/invisible columns of text rows: "Y" for everyone, a level character for the
// levels whose first character does not sort after it, blank for nobody; only with
// applyprops "Y".
void test_nelv::security_rule_data()
{
    QTest::addColumn<QString>("applyprops");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("applies");
    QTest::newRow("Y: every user") << "Y" << "Y" << "90" << true;
    QTest::newRow("2: level 10") << "Y" << "2" << "10" << true;
    // Level 29 begins with the same character as the rule, and an equal first character still
    // counts; level 30 in the next case begins with 3, which sorts after 2.
    QTest::newRow("2: level 29") << "Y" << "2" << "29" << true;
    QTest::newRow("2: not level 30") << "Y" << "2" << "30" << false;
    QTest::newRow("blank: nobody") << "Y" << " " << "10" << false;
    QTest::newRow("rules off") << "N" << "Y" << "10" << false;
}

void test_nelv::security_rule()
{
    QFETCH(QString, applyprops);
    QFETCH(QString, rule);
    QFETCH(QString, level);
    QFETCH(bool, applies);
    installation fx;
    fx.label(QStringLiteral("LA"), no_pool, QStringLiteral("s_reser"), QStringLiteral("arrival"), QStringLiteral("Arrival"),
             {{"applyprops", applyprops}, {"invisible", rule}});
    framework::g().user.g_seclevel = level;
    nelv n(*fx.s, form(QStringLiteral("s_reser")));
    QVERIFY(!n.label_rule_applies(QStringLiteral("invisible")));  // nothing looked up yet
    QVERIFY(n.readlabel(QStringLiteral("LA"), QStringLiteral("arrival")));
    QCOMPARE(n.label_rule_applies(QStringLiteral("invisible")), applies);
    // Only the invisible column was written. The disabled column of the same row is blank and so
    // applies to nobody, even in the case where invisible is Y for every user.
    QVERIFY(!n.label_rule_applies(QStringLiteral("disabled")));
    // security_applies gets the rule character and the level but not applyprops. In the "rules
    // off" case it would answer true for Y, so it can be compared only where the row has its rules
    // on.
    if (applyprops == u'Y')
        QCOMPARE(nelv::security_applies(rule, level), applies);
}

// Hotel day 2024-03-09 (03:00 on Sunday 2024-03-10, the day changes at 05:00).
void test_nelv::rules_data()
{
    // "rule" is a literal for write_rule, "value" one for typed(). An empty rule writes no row at
    // all, which is a different case from a row with blank columns.
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("passes");
    QTest::newRow("no rule") << "" << "C:" << true;
    QTest::newRow("must not be empty: blank") << "nulla=N" << "C:   " << false;
    // Zero counts as an empty number. It lies outside 1 to 5 as well, so this case is refused on
    // either ground; the case with nulla=Y further down tells the two apart.
    QTest::newRow("must not be empty: zero") << "nulla=N;range=Y;nfrom=1;nto=5" << "N:0" << false;
    QTest::newRow("must not be empty: empty date") << "nulla=N" << "D:" << false;
    QTest::newRow("number in range") << "nulla=N;range=Y;nfrom=1;nto=5" << "N:3" << true;
    QTest::newRow("number above range") << "range=Y;nfrom=1;nto=5" << "N:6" << false;
    // An empty value that is allowed passes before the range b to c and the list are looked at;
    // each of those would refuse it.
    QTest::newRow("may be empty: blank skips range and list") << "nulla=Y;range=Y;afrom=b;ato=c;checktype=IL" << "C:" << true;
    QTest::newRow("may be empty: zero skips range") << "nulla=Y;range=Y;nfrom=1;nto=5" << "N:0" << true;
    // The user in the globals is padded to ten characters and the checked text is not, so the
    // bounds have to be compared without regard to trailing blanks. Equal bounds make the range
    // accept just the one value.
    QTest::newRow("*user bound: the user") << "range=Y;afrom=*user;ato=*user" << "C:ANNA" << true;
    QTest::newRow("*user bound: another") << "range=Y;afrom=*user;ato=*user" << "C:BOB" << false;
    QTest::newRow("*cur bound") << "range=Y;afrom=*cur;ato=*cur" << "C:EUR" << true;
    QTest::newRow("*cur bound: other currency") << "range=Y;afrom=*cur;ato=*cur" << "C:USD" << false;
    QTest::newRow("in list") << "checktype=IL" << "C:A" << true;
    QTest::newRow("not in list") << "checktype=IL" << "C:X" << false;
    QTest::newRow("in list: marked code is absent") << "checktype=IL" << "C:C" << false;
    QTest::newRow("in list: disabled code accepted") << "checktype=IL" << "C:B" << true;
    // With dis_error=Y a disabled code is treated as absent from the list. An "in list" rule then
    // refuses B, and a "not in list" rule then accepts it, which is why the two NL cases with B
    // read the other way round.
    QTest::newRow("in list: disabled code refused") << "checktype=IL;dis_error=Y" << "C:B" << false;
    // Without nulla=Y a blank gets no exemption: it is looked up like any other code, and list "f"
    // has no blank code.
    QTest::newRow("in list: blank value looked up") << "checktype=IL" << "C:" << false;
    QTest::newRow("not in list: listed") << "checktype=NL" << "C:A" << false;
    QTest::newRow("not in list: unlisted") << "checktype=NL" << "C:X" << true;
    QTest::newRow("not in list: disabled refused") << "checktype=NL" << "C:B" << false;
    QTest::newRow("not in list: disabled accepted") << "checktype=NL;dis_error=Y" << "C:B" << true;
    QTest::newRow("picker list never refuses") << "checktype=CB" << "C:X" << true;
    QTest::newRow("expression holds") << "checktype=EX;afield=exrule" << "N:7" << true;
    QTest::newRow("expression fails (first line)") << "checktype=EX;afield=exrule" << "N:3" << false;
    QTest::newRow("expression fails (continued line)") << "checktype=EX;afield=exrule" << "N:12" << false;
    QTest::newRow("expression sees the globals") << "checktype=EX;afield=exuser" << "C:x" << true;
    // nulla=Y spares an empty value the range and the list but not the expression. Here 0 > 5 is
    // false, so the rule fails.
    QTest::newRow("expression runs on empty value with nulla Y") << "checktype=EX;afield=exrule;nulla=Y" << "N:0" << false;
    // No list "exnone" exists, so there is no expression to run, and the rule passes instead of
    // refusing every value.
    QTest::newRow("expression without its row checks nothing") << "checktype=EX;afield=exnone" << "N:3" << true;
    // The clock stands at 03:00 on 10 March and the hotel day is still the 9th. nfrom=-1 is added
    // to the keyword's date, so the range runs from 8 to 9 March; the calendar's own 10 March is
    // already too late.
    QTest::newRow("*date lower bound -1: hotel day before") << "range=Y;afrom=*date;nfrom=-1;ato=*date;nto=0" << "D:20240308" << true;
    QTest::newRow("*date lower bound -1: two days before") << "range=Y;afrom=*date;nfrom=-1;ato=*date;nto=0" << "D:20240307" << false;
    QTest::newRow("*date upper bound is the hotel day") << "range=Y;afrom=*date;nfrom=-1;ato=*date;nto=0" << "D:20240310" << false;
    QTest::newRow("*monthl upper bound: last day") << "range=Y;afrom=*month;ato=*monthl" << "D:20240331" << true;
    QTest::newRow("*monthl upper bound: next month") << "range=Y;afrom=*month;ato=*monthl" << "D:20240401" << false;
    // The upper bound is 31 March at midnight. A date-time at noon of that day lies after it and
    // is refused, while the plain date two cases above passes.
    QTest::newRow("*monthl upper bound: later that day") << "range=Y;afrom=*month;ato=*monthl" << "T:20240331 1200" << false;
    // *dow2 is the Monday on or before today, 4 March here. Sunday 3 March belongs to the week
    // before and falls below the bound.
    QTest::newRow("*dow2 lower bound: that Monday") << "range=Y;afrom=*dow2;ato=*monthl" << "D:20240304" << true;
    QTest::newRow("*dow2 lower bound: the Sunday before") << "range=Y;afrom=*dow2;ato=*monthl" << "D:20240303" << false;
    QTest::newRow("fixed date bounds") << "range=Y;dfrom=20240101;dto=20241231" << "D:20250101" << false;
}

void test_nelv::rules()
{
    QFETCH(QString, rule);
    QFETCH(QString, value);
    QFETCH(bool, passes);
    // Declared ahead of the nelv object and kept to the end of the function, so every keyword
    // bound is worked out from the same moment.
    os::fixed_clock clock(fixture::qt_at(2024, 3, 10, 3, 0));
    installation fx;
    write_lists(fx);
    if (!rule.isEmpty()) {
        write_rule(fx, rule);
        // Two blanks trail the stored message, yet the expected text is "Wrong f" followed
        // directly by a carriage return and line feed. Messages are trimmed before they are
        // joined.
        fx.message(no_pool, {}, QStringLiteral("f"), QStringLiteral("Wrong f  "));
    }
    nelv n(*fx.s, form(QStringLiteral("s_reser")));
    n.init();
    QCOMPARE(n.check(QStringLiteral("f"), typed(value)), passes);
    QCOMPARE(n.error_st, !passes);
    QCOMPARE(n.errorm, passes ? QString() : QStringLiteral("Wrong f\r\n"));
    // The rule's own errorf column is blank, so the name of the checked field goes into the list,
    // closed by a semicolon like every entry.
    QCOMPARE(n.errorf, passes ? QString() : QStringLiteral("f;"));
}

void test_nelv::messages_gathered()
{
    installation fx;
    // Each of these rules differs in what it says about a failure: a page (p3), a page and its own
    // list of controls (p2), a message without a page (nopage), a page without a message (nomsg),
    // and a refused code without a page (dupkey).
    fx.rule(no_pool, {}, QStringLiteral("p3"), {{"nulla", QStringLiteral("N")}, {"errorp", QStringLiteral("3")}});
    fx.message(no_pool, {}, QStringLiteral("p3"), QStringLiteral("page three"));
    fx.rule(no_pool, {}, QStringLiteral("p2"), {{"nulla", QStringLiteral("N")}, {"errorp", QStringLiteral("2")},
                                                {"errorf", QStringLiteral("i_a;i_b")}});
    fx.message(no_pool, {}, QStringLiteral("p2"), QStringLiteral("page two"));
    fx.rule(no_pool, {}, QStringLiteral("nopage"), {{"nulla", QStringLiteral("N")}});
    fx.message(no_pool, {}, QStringLiteral("nopage"), QStringLiteral("no page"));
    fx.rule(no_pool, {}, QStringLiteral("nomsg"), {{"nulla", QStringLiteral("N")}, {"errorp", QStringLiteral("1")}});
    // Rule dupkey checks against list "yn" and not a list of its own name. N is in that list, and
    // a "not in list" rule refuses what it finds, so the value N breaks it.
    fx.rule(no_pool, {}, QStringLiteral("dupkey"), {{"checktype", QStringLiteral("NL")}, {"afield", QStringLiteral("yn")}});
    fx.message(no_pool, {}, QStringLiteral("dupkey"), QStringLiteral("The key exists"));
    fx.code(QStringLiteral("yn"), QStringLiteral("N"));

    nelv n(*fx.s, form(QStringLiteral("s_firm"), false));
    const value blank(QStringLiteral(" "));
    // Nothing is cleared between these checks. Texts and fields add up, while errorp is
    // overwritten by each failure that has a message, even with a blank page, as "nopage" shows.
    n.check(QStringLiteral("p3"), blank);
    QCOMPARE(n.errorp, QStringLiteral("3"));
    n.check(QStringLiteral("p2"), blank);
    QCOMPARE(n.errorp, QStringLiteral("2"));
    n.check(QStringLiteral("nopage"), blank);
    QCOMPARE(n.errorp, QString());
    n.check(QStringLiteral("p3"), blank);
    QCOMPARE(n.errorp, QStringLiteral("3"));
    n.check(QStringLiteral("NoMsg"), blank);  // without a message: no field, no page
    QCOMPARE(n.errorp, QStringLiteral("3"));
    n.check(QStringLiteral("dupkey"), value(QStringLiteral("N")));
    // One line per failure in the order of the checks, p3 twice because it failed twice. A rule
    // without a message gets a substitute line with the field name as the caller spelled it,
    // NoMsg, not as it is stored.
    QCOMPARE(n.errorm, QStringLiteral("page three\r\npage two\r\nno page\r\npage three\r\n"
                                      "Undefined error message: NoMsg\r\nThe key exists\r\n"));
    // p2 is listed under the controls from its errorf column, i_a and i_b, and its own name does
    // not appear. The others give their field name; nomsg leaves no entry.
    QCOMPARE(n.errorf, QStringLiteral("p3;i_a;i_b;nopage;p3;dupkey;"));
    // the controls shown in the error colour
    QVERIFY(n.field_in_error(QStringLiteral("i_P3")));
    QVERIFY(n.field_in_error(QStringLiteral("i_b")));
    QVERIFY(n.field_in_error(QStringLiteral("DupKey")));
    QVERIFY(!n.field_in_error(QStringLiteral("i_nomsg")));  // a rule without message marks nothing
    QVERIFY(!n.field_in_error(QStringLiteral("i_p")));

    // code() checks without adding messages, but keeps the result in error_st
    n.clear_errors();
    // The return value tells whether the code is in the list, error_st whether the rule is broken.
    // For a "not in list" rule the two go together: N is found, and that is the error.
    QVERIFY(n.code(QStringLiteral("dupkey"), value(QStringLiteral("N"))));
    QVERIFY(n.error_st);
    QVERIFY(n.errorm.isEmpty());
}

void test_nelv::defaults_data()
{
    // "taken" is what default_st must say afterwards. It tells a default that was applied from a
    // value that was left alone, also where both would look the same.
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("taken");
    QTest::newRow("no rule") << "" << "C:x" << "C:x" << false;
    // A text default replaces whatever the field holds, here abc by 20. Number, date and *f
    // defaults fill empty values only, so 3 and 1 February stay in the cases below.
    QTest::newRow("text default replaces a non-empty text") << "adefault=20" << "C:abc" << "C:20" << true;
    QTest::newRow("text default for an empty text") << "adefault=Y" << "C:" << "C:Y" << true;
    QTest::newRow("*user replaces another user") << "adefault=*user" << "C:OTHER" << "C:ANNA      " << true;
    QTest::newRow("*cur") << "adefault=*cur" << "C:" << "C:EUR " << true;
    // Each kind of value looks at its own default column: ndefault means nothing to a text. For a
    // logical value it does count, where 1 turns false into true and 0 is no default.
    QTest::newRow("no text default") << "ndefault=3" << "C:abc" << "C:abc" << false;
    QTest::newRow("number default for zero") << "ndefault=5" << "N:0" << "N:5" << true;
    QTest::newRow("number kept when not zero") << "ndefault=5" << "N:3" << "N:3" << false;
    QTest::newRow("logical default") << "ndefault=1" << "L:F" << "L:T" << true;
    QTest::newRow("logical without default") << "ndefault=0" << "L:F" << "L:F" << false;
    // At 03:00 on 10 March the hotel day is the 9th; ndefault=1 is added to it and gives the 10th.
    // For *date the numeric column is thus an offset in days and not a value.
    QTest::newRow("*date plus one: hotel day + 1") << "adefault=*date;ndefault=1" << "D:" << "D:20240310" << true;
    QTest::newRow("*date for a date-time") << "adefault=*date" << "T:" << "T:20240309 0000" << true;
    QTest::newRow("*month from the calendar") << "adefault=*month" << "D:" << "D:20240301" << true;
    QTest::newRow("fixed date default") << "ddefault=20240115" << "D:" << "D:20240115" << true;
    QTest::newRow("date kept when set") << "ddefault=20240115" << "D:20240201" << "D:20240201" << false;
    // What follows the two characters *f is an expression that is evaluated for the default: 10 +
    // 5 gives 15. The blank after *f is optional, as the last case shows.
    QTest::newRow("*f on an empty value") << "adefault=*f 10 + 5" << "N:0" << "N:15" << true;
    QTest::newRow("*f leaves a value alone") << "adefault=*f 10 + 5" << "N:3" << "N:3" << false;
    QTest::newRow("*f sees the globals") << "adefault=*fALLTRIM(g_user)" << "C:" << "C:ANNA" << true;
}

void test_nelv::defaults()
{
    QFETCH(QString, rule);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(bool, taken);
    os::fixed_clock clock(fixture::qt_at(2024, 3, 10, 3, 0));
    installation fx;
    if (!rule.isEmpty())
        write_rule(fx, rule);
    nelv n(*fx.s, form(QStringLiteral("s_reser")));
    // The type is written out in full because the column fetched above is a local variable also
    // called value, which hides the type of that name.
    const xbase::value got = n.default_value(QStringLiteral("f"), typed(value));
    QVERIFY2(same(got, typed(expected)), qPrintable(xbase::to_text(got)));
    QCOMPARE(n.default_st, taken);
}

void test_nelv::failing_default_is_a_failed_rule()
{
    installation fx;
    // The expression lacks its right operand and can't be compiled. Field and page are given as
    // well, to show that a failed default is reported through the same columns as a failed check.
    write_rule(fx, QStringLiteral("adefault=*f 1 +;errorf=i_f;errorp=3"));
    fx.message(no_pool, {}, QStringLiteral("f"), QStringLiteral("No default"));
    nelv n(*fx.s, form(QStringLiteral("s_reser")));
    // Has to be announced before the call that logs it. Qt Test also fails the case when an
    // announced message never comes, so the line proves that the failure is logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("default of .*f.*1 \\+.*failed")));
    // On failure the caller gets its own value back, 0 here, with default_st false and error_st
    // true. A caller that looks only at the value can't tell this from a field without a default.
    const xbase::value got = n.default_value(QStringLiteral("f"), value(xbase::decimal(0)));
    QVERIFY(same(got, value(xbase::decimal(0))));
    QVERIFY(!n.default_st);
    QVERIFY(n.error_st);
    QCOMPARE(n.errorf, QStringLiteral("i_f;"));
    QCOMPARE(n.errorm, QStringLiteral("No default\r\n"));
    QCOMPARE(n.errorp, QStringLiteral("3"));  // the page of the broken rule, as any check

    // an expression rule that does not compile or gives no logical value fails, logged
    write_lists(fx);
    // Written while the nelv object is already in use, and the checks below still find both rules.
    // Each has to fail with its own log line: g because its expression doesn't compile, h because
    // it yields a number.
    fx.rule(no_pool, {}, QStringLiteral("g"), {{"checktype", QStringLiteral("EX")}, {"afield", QStringLiteral("exbad")}});
    fx.rule(no_pool, {}, QStringLiteral("h"), {{"checktype", QStringLiteral("EX")}, {"afield", QStringLiteral("exnolog")}});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("rule .*g.*w_value >.*failed")));
    QVERIFY(!n.check(QStringLiteral("g"), value(xbase::decimal(1))));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("rule .*h.*no logical value")));
    QVERIFY(!n.check(QStringLiteral("h"), value(xbase::decimal(1))));
}

// What a rule's expression sees besides w_value: the form's properties through its
// resolver and the fields of the session's cursors, read-only.
void test_nelv::rule_expressions_see_form_and_tables()
{
    installation fx;
    fx.row(QStringLiteral("c_genera"), {{"field", QStringLiteral("currency")}, {"code", QStringLiteral("CHF")}});
    // The same property is asked for once as thisform.corg and once as plain corg. Both spellings
    // reach the resolver below as separate names, and it has to know each of them.
    fx.code(QStringLiteral("exform"), QString(), QStringLiteral("thisform.corg == '001' AND w_value == corg"));
    fx.code(QStringLiteral("extable"), QString(), QStringLiteral("ALLTRIM(fx_c_genera.code) == w_value"));
    // An attempt to write from inside a rule. It has to end as a failed and logged rule, and the
    // last lines check that the cursor's field still holds CHF.
    fx.code(QStringLiteral("exwrite"), QString(), QStringLiteral("STORE 1 TO fx_c_genera.code"));
    fx.rule(no_pool, {}, QStringLiteral("f"), {{"checktype", QStringLiteral("EX")}, {"afield", QStringLiteral("exform")}});
    fx.rule(no_pool, {}, QStringLiteral("g"), {{"checktype", QStringLiteral("EX")}, {"afield", QStringLiteral("extable")}});
    fx.rule(no_pool, {}, QStringLiteral("h"), {{"checktype", QStringLiteral("EX")}, {"afield", QStringLiteral("exwrite")}});
    nelv n(*fx.s, form(QStringLiteral("s_reser")));
    const QString org = QStringLiteral("001");
    // The resolver is asked for names the expression uses and returns null for those it does not
    // know. Rule g works all the same, because its table field is found through the session's
    // cursors. The organisation is copied into both lambdas, so a binding does not depend on this
    // function's variable.
    n.set_resolver([org](const expr::name_ref& name) -> expr::binding_ptr {
        const QString full = name.text();
        if (full == QLatin1String("thisform.corg") || full == QLatin1String("corg"))
            return expr::make_binding([org] { return value(org); });
        return nullptr;
    });
    QVERIFY(n.check(QStringLiteral("f"), value(QStringLiteral("001"))));
    QVERIFY(!n.check(QStringLiteral("f"), value(QStringLiteral("002"))));
    QVERIFY(n.check(QStringLiteral("g"), value(QStringLiteral("CHF"))));
    QVERIFY(!n.check(QStringLiteral("g"), value(QStringLiteral("EUR"))));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("rule .*h.*failed")));
    QVERIFY(!n.check(QStringLiteral("h"), value(QStringLiteral("x"))));
    db::cursor& genera = fx.s->at(QStringLiteral("fx_c_genera"));
    QCOMPARE(xbase::rtrim(genera.text(QStringLiteral("code"))), QStringLiteral("CHF"));
}

void test_nelv::date_keywords_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QDate>("expected");
    const QDateTime sunday = fixture::qt_at(2024, 3, 10);
    QTest::newRow("*month") << sunday << "*month" << QDate(2024, 3, 1);
    // At 03:00 on 1 March the hotel day is still 29 February, which would give 1 February. The
    // expected 1 March shows that *month goes by the calendar day. The keyword carries trailing
    // blanks, as a padded column would deliver it.
    QTest::newRow("*month at 03:00 is the calendar's") << fixture::qt_at(2024, 3, 1, 3, 0) << "*month  " << QDate(2024, 3, 1);
    QTest::newRow("*prev") << sunday << "*prev" << QDate(2024, 2, 1);
    // The month before January lies in the year before: 15 January 2024 gives 1 December 2023.
    QTest::newRow("*prev in January") << fixture::qt_at(2024, 1, 15) << "*prev" << QDate(2023, 12, 1);
    QTest::newRow("*dow2 on a Monday") << fixture::qt_at(2024, 3, 4) << "*dow2" << QDate(2024, 3, 4);
    // Days are counted from 1 for Sunday to 7 for Saturday, and the result is the latest such day
    // up to and including today. On Sunday 10 March *dow2 goes back six days to the 4th, and *dow1
    // stays on the 10th.
    QTest::newRow("*dow2 on a Sunday") << sunday << "*dow2" << QDate(2024, 3, 4);
    QTest::newRow("*dow1 on a Sunday") << sunday << "*dow1" << QDate(2024, 3, 10);
    // A digit above 7 is treated as 7, so *dow9 on Sunday gives the day before, Saturday 9 March.
    // Without a digit the keyword falls back to today.
    QTest::newRow("*dow9 counts as Saturday") << sunday << "*dow9" << QDate(2024, 3, 9);
    QTest::newRow("*dow without digit") << sunday << "*dow" << QDate(2024, 3, 10);
    QTest::newRow("*monthl in a leap February") << fixture::qt_at(2024, 2, 10) << "*monthl" << QDate(2024, 2, 29);
    QTest::newRow("*monthl in December") << fixture::qt_at(2024, 12, 10) << "*monthl" << QDate(2024, 12, 31);
    // The second letter picks the first (f) or last (t) day, the third the current (c) or previous
    // (p) period. May lies in the quarter from 1 April to 30 June; for February the previous
    // quarter is October to December of the year before.
    QTest::newRow("*qfc") << fixture::qt_at(2024, 5, 15) << "*qfc" << QDate(2024, 4, 1);
    QTest::newRow("*qtc") << fixture::qt_at(2024, 5, 15) << "*qtc" << QDate(2024, 6, 30);
    QTest::newRow("*qtp in February") << fixture::qt_at(2024, 2, 10) << "*qtp" << QDate(2023, 12, 31);
    QTest::newRow("*qfp in February") << fixture::qt_at(2024, 2, 10) << "*qfp" << QDate(2023, 10, 1);
    QTest::newRow("*yfc") << sunday << "*yfc" << QDate(2024, 1, 1);
    QTest::newRow("*ytp") << sunday << "*ytp" << QDate(2023, 12, 31);
    QTest::newRow("*q with one letter is today") << sunday << "*qf" << QDate(2024, 3, 10);
    QTest::newRow("other keyword is today") << sunday << "*other" << QDate(2024, 3, 10);
}

void test_nelv::date_keywords()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, keyword);
    QFETCH(QDate, expected);
    os::fixed_clock clock(now);
    installation fx;
    nelv n(*fx.s, form(QStringLiteral("s_reser")));
    QCOMPARE(n.getdate(keyword).to_qdate(), expected);
}

void test_nelv::codes_and_descriptions()
{
    installation fx;
    fx.code(QStringLiteral("regcode"), QStringLiteral("01"), QStringLiteral("2YY"));
    fx.descript(QStringLiteral("regcode"), QStringLiteral("01"), QStringLiteral("Definite"));
    fx.code(QStringLiteral("regcode"), QStringLiteral("02"), QStringLiteral("1N"));
    // a rule naming its own list, in a form of its own
    fx.code(QStringLiteral("bt"), QStringLiteral("HB"), QStringLiteral("half"), {}, QStringLiteral(""), QStringLiteral("s_board"));
    fx.rule(no_pool, QStringLiteral("s_board"), QStringLiteral("boardtype"),
            {{"checktype", QStringLiteral("IL")}, {"aform", QStringLiteral("s_board")}, {"afield", QStringLiteral("bt")}});

    nelv n(*fx.s, form(QStringLiteral("s_reser"), false));
    // A number or a date never matches a code, even when it looks alike: the number 1 is not the
    // code "01". Only text values are looked up with success.
    QVERIFY(!n.code(QStringLiteral("regcode"), value(xbase::decimal(1))));
    QVERIFY(!n.code(QStringLiteral("regcode"), value(xbase::date::from_ymd(2024, 1, 1))));
    fx.code(QStringLiteral("regcode"), QStringLiteral("ab"));
    QVERIFY(n.code(QStringLiteral("regcode"), value(QStringLiteral("ab"))));
    QVERIFY(!n.code(QStringLiteral("regcode"), value(QStringLiteral("AB"))));  // codes keep their case
    QVERIFY(n.code(QStringLiteral("regcode"), value(QStringLiteral("01"))));
    // The control text comes back as stored, with its trailing blanks, so only the first
    // characters are compared.
    QCOMPARE(n.control().left(3), QStringLiteral("2YY"));
    QCOMPARE(xbase::rtrim(n.code_descript(QStringLiteral("regcode"), value(QStringLiteral("01")))), QStringLiteral("Definite"));
    // Code 02 exists without a description and code 99 does not exist at all. Both give a single
    // blank and not an empty text, so a caller can't tell them apart by this result.
    QCOMPARE(n.code_descript(QStringLiteral("regcode"), value(QStringLiteral("02"))), QStringLiteral(" "));
    QCOMPARE(n.code_descript(QStringLiteral("regcode"), value(QStringLiteral("99"))), QStringLiteral(" "));

    nelv board(*fx.s, form(QStringLiteral("s_board"), false));
    QVERIFY(board.code(QStringLiteral("boardtype"), value(QStringLiteral("HB"))));
    QCOMPARE(board.control().left(4), QStringLiteral("half"));
    // Form s_reser has no rule for "boardtype", so the lookup falls back to a list of the field's
    // own name, and nobody wrote one.
    QVERIFY(!n.code(QStringLiteral("boardtype"), value(QStringLiteral("HB"))));  // no rule there: the plain list
}

namespace {
// Stands in for a list control. Items are keyed by the numbers combobox passes, which start at 1,
// so the tests can check both the numbering and what lands in each column.
struct list_box : nelv::list_target {
    QMap<int, QStringList> items;
    bool swapped = false;
    void clear() override { items.clear(); }
    int count() const override { return int(items.size()); }
    void add_item(int item, int column, const QString& text) override
    {
        // Creates the item on first use and fills it up with empty texts as far as needed. Column
        // 2 may therefore be written before column 1, and an item whose column 2 is never written
        // stays one text long.
        QStringList& row = items[item];
        while (row.size() < column)
            row << QString();
        row[column - 1] = text;
    }
    bool reverse() const override { return swapped; }
};
}  // namespace

void test_nelv::code_list_and_combobox()
{
    installation fx;
    fx.code(QStringLiteral("walk"), QStringLiteral("0"), {}, {{"delete", QStringLiteral("Y")}});  // the walk starts past it
    fx.code(QStringLiteral("walk"), QStringLiteral("1"));
    fx.code(QStringLiteral("walk"), QStringLiteral("2"), {}, {{"delete", QStringLiteral("Y")}});
    fx.code(QStringLiteral("walk"), QStringLiteral("3"), {}, {{"disable", QStringLiteral("Y")}});
    // A second list whose name begins with the first one's. A walk that compared only the
    // beginning of the name would run on from "walk" into this code.
    fx.code(QStringLiteral("walkx"), QStringLiteral("1"));
    fx.code(QStringLiteral("twice"), QStringLiteral("A"));
    fx.code(QStringLiteral("twice"), QStringLiteral("A"));
    fx.code(QStringLiteral("twice"), QStringLiteral("B"));
    fx.descript(QStringLiteral("walk"), QStringLiteral("1"), QStringLiteral("One"));
    fx.code(QStringLiteral("pfx"), QStringLiteral("01-A"));
    fx.code(QStringLiteral("pfx"), QStringLiteral("01-B"));
    fx.code(QStringLiteral("pfx"), QStringLiteral("02-C"));
    fx.descript(QStringLiteral("pfx"), QStringLiteral("01-B"), QStringLiteral("Bee"));

    nelv n(*fx.s, form(QStringLiteral("s_reser"), false));
    QStringList walked;
    // SR starts the walk and NR goes to the next code; either returns false when there is none
    // left. Marked codes are passed over, at the start as well as in the middle, while the
    // disabled code 3 is returned.
    for (bool more = n.code_list(QStringLiteral("SR"), QStringLiteral("walk")); more;
         more = n.code_list(QStringLiteral("NR"), QStringLiteral("walk"))) {
        walked << xbase::rtrim(n.c_code().text(QStringLiteral("code")));
        // This lookup uses the same cursor and moves to another list. The next NR has to go on
        // from the walk's own place and not from where this lookup ended.
        n.code(QStringLiteral("pfx"), value(QStringLiteral("02-C")));  // other lookups between the steps
    }
    QCOMPARE(walked, (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    // a code stored twice is returned once, and the walk goes on past it
    walked.clear();
    // The limit of five ends the loop if a walk ever stays on the doubled code A, so the test
    // would fail on the comparison instead of running for ever.
    for (bool more = n.code_list(QStringLiteral("SR"), QStringLiteral("twice")); more && walked.size() < 5;
         more = n.code_list(QStringLiteral("NR"), QStringLiteral("twice")))
        walked << xbase::rtrim(n.c_code().text(QStringLiteral("code")));
    QCOMPARE(walked, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // the controls in one pass are those of the walk's codes, in its order
    fx.code(QStringLiteral("ctl"), QStringLiteral("B"), QStringLiteral("second"));
    // Written as B, A, A, C, so that writing order and code order differ. The result must be
    // "first", "second": sorted by code, with the earlier of the two A rows, and without the
    // marked C.
    fx.code(QStringLiteral("ctl"), QStringLiteral("A"), QStringLiteral("first"));
    fx.code(QStringLiteral("ctl"), QStringLiteral("A"), QStringLiteral("again"));
    fx.code(QStringLiteral("ctl"), QStringLiteral("C"), QStringLiteral("gone"), {{"delete", QStringLiteral("Y")}});
    for (const QString& list : {QStringLiteral("walk"), QStringLiteral("twice"), QStringLiteral("ctl"), QStringLiteral("none")}) {
        QStringList by_walk;
        for (bool more = n.code_list(QStringLiteral("SR"), list); more; more = n.code_list(QStringLiteral("NR"), list))
            by_walk << n.control();
        QCOMPARE(n.code_list_controls(list), by_walk);
    }
    const QStringList ctl = n.code_list_controls(QStringLiteral("ctl"));
    QCOMPARE(ctl.size(), 2);
    QCOMPARE(xbase::rtrim(ctl[0]), QStringLiteral("first"));
    QCOMPARE(xbase::rtrim(ctl[1]), QStringLiteral("second"));

    list_box box;
    // Only codes beginning with 01 are taken, and the items show what follows the prefix and its
    // dash: "01-B" becomes B. A has no description and gets one column only.
    n.combobox(QStringLiteral("pfx"), box, QStringLiteral("01"), 2);
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.items[1], (QStringList{QStringLiteral("A")}));
    QCOMPARE(box.items[2], (QStringList{QStringLiteral("B"), QStringLiteral("Bee")}));
    n.combobox(QStringLiteral("walk"), box, {}, 4711);  // appended; disabled and marked left out
    QCOMPARE(box.count(), 3);
    QCOMPARE(box.items[3], (QStringList{QStringLiteral("1"), QStringLiteral("One")}));
    box.swapped = true;
    // Called without the last two arguments the box is emptied first: of the three items before,
    // only one new item is left. With reverse() true the description goes into column 1 and the
    // code into column 2.
    n.combobox(QStringLiteral("walk"), box);
    QCOMPARE(box.items, (QMap<int, QStringList>{{1, {QStringLiteral("One"), QStringLiteral("1")}}}));
}

// The lookups are kept between calls; what another desk saves, what this desk holds in a
// configuration cursor's buffer, and a row added where none was found all count at once.
void test_nelv::kept_lookups_follow_every_change()
{
    installation fx;
    fx.code(QStringLiteral("rtype"), QStringLiteral("A"), QStringLiteral("one"));
    fx.descript(QStringLiteral("rtype"), QStringLiteral("A"), QStringLiteral("Alpha"));
    fx.label(QStringLiteral("LA"), no_pool, QString(), QStringLiteral("arrival"), QStringLiteral("any form"));
    nelv n(*fx.s, form(QStringLiteral("s_reser"), false));
    // Gives a dash for a code that is not found, so a miss can be compared like any other answer
    // and is not confused with an empty control text.
    auto control = [&](const QString& code) {
        return n.code(QStringLiteral("rtype"), value(code)) ? xbase::rtrim(n.control()) : QStringLiteral("-");
    };
    // Five answers in a fixed order: control of A, control of B, description of A, label, rule
    // default. At the first call two of them are misses, so the test also covers kept misses that
    // a later row has to overturn.
    auto state = [&] {
        return QStringList{control(QStringLiteral("A")), control(QStringLiteral("B")),
                           xbase::rtrim(n.code_descript(QStringLiteral("rtype"), value(QStringLiteral("A")))),
                           n.readlabel(QStringLiteral("LA"), QStringLiteral("arrival")) ? n.label() : QStringLiteral("-"),
                           n.readcheck(QStringLiteral("nights")) ? xbase::rtrim(n.c_check().text(QStringLiteral("adefault")))
                                                                 : QStringLiteral("-")};
    };
    const QStringList first{QStringLiteral("one"), QStringLiteral("-"), QStringLiteral("Alpha"),
                            QStringLiteral("any form"), QStringLiteral("-")};
    QCOMPARE(state(), first);
    QCOMPARE(state(), first);  // the second time from what was kept

    // Another desk changes a code and its text, adds a code, a rule and a text nearer the form.
    {
        // A second installation object on the same directory plays the other desk, with a session
        // of its own. The block closes it before the first desk asks again.
        installation desk(fx.dir.path());
        db::cursor& codes = desk.s->open(QStringLiteral("c_code"), QStringLiteral("c_code"));
        codes.set_order(QStringLiteral("lkey"));
        // The key is made of fixed widths: sixteen blanks for the leading parts, which are empty
        // here, then the list name padded to 10 and the code padded to 15, 41 characters in all.
        QVERIFY(codes.seek(QString(16, u' ') + xbase::padr(QStringLiteral("rtype"), 10) + xbase::padr(QStringLiteral("A"), 15)));
        codes.replace(QStringLiteral("control"), value(QStringLiteral("two")));
        codes.save();
        db::cursor& texts = desk.s->open(QStringLiteral("c_code_d"), QStringLiteral("c_code_d"));
        QVERIFY(texts.locate([](const db::cursor& c) { return c.text(QStringLiteral("code")).startsWith(u'A'); }));
        texts.replace(QStringLiteral("descript"), value(QStringLiteral("Alpha two")));
        texts.save();
        desk.code(QStringLiteral("rtype"), QStringLiteral("B"), QStringLiteral("bee"));
        desk.rule(no_pool, QString(), QStringLiteral("nights"), {{"adefault", QStringLiteral("A")}});
        desk.label(QStringLiteral("LA"), no_pool, QStringLiteral("s_reser"), QStringLiteral("arrival"), QStringLiteral("own form"));
    }
    const QStringList saved{QStringLiteral("two"), QStringLiteral("bee"), QStringLiteral("Alpha two"),
                            QStringLiteral("own form"), QStringLiteral("A")};
    QCOMPARE(state(), saved);

    // This desk's buffer counts as it stands, and no longer once reverted.
    QVERIFY(n.code(QStringLiteral("rtype"), value(QStringLiteral("A"))));
    // The lookup just above put this cursor on code A, so the change goes into A's row. The append
    // that follows leaves it unsaved in the buffer, and both changes wait there together.
    db::cursor& codes = n.c_code();
    codes.replace(QStringLiteral("control"), value(QStringLiteral("three")));
    codes.append();
    for (const auto& [f, v] : {std::pair{"field", QStringLiteral("rtype")}, {"code", QStringLiteral("C")}, {"control", QStringLiteral("cee")}})
        codes.replace(QString::fromLatin1(f), value(v));
    QCOMPARE(control(QStringLiteral("A")), QStringLiteral("three"));
    QCOMPARE(control(QStringLiteral("C")), QStringLiteral("cee"));
    // Drops the changed control text of A and the appended C in one go. Both answers have to
    // return to what is stored, A to "two" and C to a miss.
    codes.revert_all();
    QCOMPARE(control(QStringLiteral("A")), QStringLiteral("two"));
    QCOMPARE(control(QStringLiteral("C")), QStringLiteral("-"));
    QCOMPARE(state(), saved);

    // A row this desk writes counts at once, also within a call, and not after its rollback;
    // another desk's row saved during a call counts from the next lookup outside it.
    {
        // While this object lives the lookups form one call. The miss for D is asked first on
        // purpose: the row written next in this session must overturn it even though the call is
        // still open.
        const nelv::call lookups(n);
        QCOMPARE(control(QStringLiteral("D")), QStringLiteral("-"));
        fx.s->begin();
        fx.code(QStringLiteral("rtype"), QStringLiteral("D"), QStringLiteral("dee"));
        QCOMPARE(control(QStringLiteral("D")), QStringLiteral("dee"));
        fx.s->rollback();
        // The rollback takes the write back from the file; the fixture's own cursor is reverted as
        // well, so that no copy of the row is left in a buffer of this session when D is asked
        // again.
        fx.s->at(QStringLiteral("fx_c_code")).revert_all();
        QCOMPARE(control(QStringLiteral("D")), QStringLiteral("-"));
        installation desk(fx.dir.path());
        desk.code(QStringLiteral("rtype"), QStringLiteral("D"), QStringLiteral("dee"));
    }
    QCOMPARE(control(QStringLiteral("D")), QStringLiteral("dee"));

    // Within a call a code's lookup (its rule, then the code: two tables of one file) asks
    // the file once for both, and the next lookups not at all; another desk's change saved
    // during the call counts from the next call.
    const auto questions = [&](const auto& lookups) {
        const long long before = fx.s->counts().statements;
        lookups();
        return fx.s->counts().statements - before;
    };
    const auto change_a = [&](const QString& to) {
        installation desk(fx.dir.path());
        db::cursor& codes = desk.s->open(QStringLiteral("c_code"), QStringLiteral("c_code"));
        codes.set_order(QStringLiteral("lkey"));
        QVERIFY(codes.seek(QString(16, u' ') + xbase::padr(QStringLiteral("rtype"), 10) + xbase::padr(QStringLiteral("A"), 15)));
        codes.replace(QStringLiteral("control"), value(to));
        codes.save();
    };
    QCOMPARE(control(QStringLiteral("A")), QStringLiteral("two"));
    const long long alone = questions([&] { control(QStringLiteral("A")); });
    {
        const nelv::call lookups(n);
        const long long in_call = questions([&] {
            QCOMPARE(control(QStringLiteral("A")), QStringLiteral("two"));
            QCOMPARE(control(QStringLiteral("D")), QStringLiteral("dee"));
        });
        // Two lookups inside a call must cost fewer statements than one outside. A store that does
        // not count statements reports 0 for both, which the second condition lets pass.
        QVERIFY2(in_call < alone || alone == 0, qPrintable(QStringLiteral("%1 in a call, %2 alone").arg(in_call).arg(alone)));
        change_a(QStringLiteral("four"));
    }
    QCOMPARE(control(QStringLiteral("A")), QStringLiteral("four"));
    change_a(QStringLiteral("five"));
    {
        // D is asked before A, so the call has already settled what it knows about the file when A
        // comes. The change to "five" was saved before the call began and must be seen in it.
        const nelv::call lookups(n);
        QCOMPARE(control(QStringLiteral("D")), QStringLiteral("dee"));
        QCOMPARE(control(QStringLiteral("A")), QStringLiteral("five"));
    }
}

// The configuration's tables keep change counts in their file: another desk's commit to the
// file's other tables (a printer rule here; an audit record at every save) leaves the kept
// lookups standing, the counts read after it and no row of theirs; a write to any counted
// table, by another desk or by this one, counts at the next lookup.
void test_nelv::kept_lookups_stand_a_commit_to_other_tables()
{
    installation fx;
    fx.code(QStringLiteral("rtype"), QStringLiteral("A"), QStringLiteral("one"));
    fx.descript(QStringLiteral("rtype"), QStringLiteral("A"), QStringLiteral("Alpha"));
    fx.rule(no_pool, QStringLiteral("s_reser"), QStringLiteral("nights"), {{"adefault", QStringLiteral("7")}});
    fx.message(no_pool, QStringLiteral("s_reser"), QStringLiteral("nights"), QStringLiteral("Too many"));
    fx.label(QStringLiteral("LA"), no_pool, QString(), QStringLiteral("arrival"), QStringLiteral("Arrival"));
    nelv n(*fx.s, form(QStringLiteral("s_reser"), false));
    QStringList got;
    // the answers of one call, and the statements it took
    const auto asked = [&] {
        const long long before = fx.s->counts().statements;
        {
            const nelv::call lookups(n);
            const bool rule = n.readcheck(QStringLiteral("nights"));
            const QString adefault = rule ? xbase::rtrim(n.c_check().text(QStringLiteral("adefault"))) : QStringLiteral("-");
            // readcheck_d takes no field: it reads the message of the rule found last. It must
            // therefore follow a successful readcheck, with no other readcheck in between.
            const QString message = rule && n.readcheck_d() ? xbase::rtrim(n.c_check_d().text(QStringLiteral("errorm"))) : QStringLiteral("-");
            got = QStringList{n.code(QStringLiteral("rtype"), value(QStringLiteral("A"))) ? xbase::rtrim(n.control()) : QStringLiteral("-"),
                              xbase::rtrim(n.code_descript(QStringLiteral("rtype"), value(QStringLiteral("A")))), adefault, message,
                              n.readlabel(QStringLiteral("LA"), QStringLiteral("arrival")) ? n.label() : QStringLiteral("-")};
        }
        return fx.s->counts().statements - before;
    };
    const QStringList first{QStringLiteral("one"), QStringLiteral("Alpha"), QStringLiteral("7"), QStringLiteral("Too many"),
                            QStringLiteral("Arrival")};
    // The first round only fills what is kept, and its statement count is ignored. The second one
    // gives the price of a call when nothing has changed.
    asked();
    QCOMPARE(got, first);
    const long long unmoved = asked();
    QCOMPARE(got, first);
    const auto printer_rule = [&] {
        installation desk(fx.dir.path());
        desk.row(QStringLiteral("c_printer"), {{"porder", QStringLiteral("1")}, {"pmachine", QStringLiteral("desk2")}});
    };
    printer_rule();
    const long long other_table = asked();
    QCOMPARE(got, first);
    // The answers after another desk's write to each counted table.
    struct change {
        const char* table;
        std::function<void(installation&)> write;
        int answer;
        const char* now;
    };
    // Changes the first row of the table without a search. That hits the right one because up to
    // the end of the loop the test has written one row to each of these tables; the pooled rule is
    // added after it.
    const auto amend = [](installation& desk, const char* table, const char* field, const char* to) {
        db::cursor& c = desk.s->open(QString::fromLatin1(table), QStringLiteral("amend"));
        c.go_top();
        QVERIFY(c.on_row());
        c.replace(QString::fromLatin1(field), value(QString::fromLatin1(to)));
        c.save();
    };
    const change changes[] = {
        {"c_code", [&](installation& d) { amend(d, "c_code", "control", "two"); }, 0, "two"},
        {"c_code_d", [&](installation& d) { amend(d, "c_code_d", "descript", "Alpha two"); }, 1, "Alpha two"},
        {"c_check", [&](installation& d) { amend(d, "c_check", "adefault", "8"); }, 2, "8"},
        {"c_check_d", [&](installation& d) { amend(d, "c_check_d", "errorm", "Far too many"); }, 3, "Far too many"},
        {"c_label", [&](installation& d) { amend(d, "c_label", "label", "Arrives"); }, 4, "Arrives"},
    };
    // Carried from one round to the next, so each check also proves that the tables changed
    // earlier keep their new answers.
    QStringList expected = first;
    for (const change& c : changes) {
        {
            installation desk(fx.dir.path());
            c.write(desk);
        }
        asked();
        expected[c.answer] = QString::fromLatin1(c.now);
        QVERIFY2(got == expected, qPrintable(QString::fromLatin1(c.table) + QStringLiteral(": ") + got.join(u'|')));
        // The same question after a commit to a table that is not counted: the new answer has to
        // stay, and the old one must not come back.
        printer_rule();
        asked();
        QVERIFY2(got == expected, qPrintable(QString::fromLatin1(c.table) + QStringLiteral(", then a printer rule: ") + got.join(u'|')));
    }
    // A pool row counts too: the session's kept lookups found none for the house, and the
    // next form that takes the house's pool finds the one another desk wrote.
    fx.rule(house_pool, QStringLiteral("s_reser"), QStringLiteral("nights"), {{"adefault", QStringLiteral("9")}});
    // Makes a new object each time, because an object decides in init() whether it uses pools. One
    // kept from before the pool row would go on answering 8.
    const auto pooled = [&] {
        nelv scoped(*fx.s, form(QStringLiteral("s_reser")));
        scoped.init();
        return scoped.readcheck(QStringLiteral("nights")) ? xbase::rtrim(scoped.c_check().text(QStringLiteral("adefault"))) : QStringLiteral("-");
    };
    QCOMPARE(pooled(), QStringLiteral("8"));
    {
        installation desk(fx.dir.path());
        desk.pool(QStringLiteral("001"), QStringLiteral("001"), {}, house_pool);
    }
    QCOMPARE(pooled(), QStringLiteral("9"));
    // The store counts its statements on the files: a call with nothing committed since asks
    // the file nothing (its header stands); a commit to another table costs the call the
    // file's version and the counts, the lookups none.
    if (fx.s->counts().statements > 0)
        QVERIFY2(unmoved == 0 && other_table <= 2,
                 qPrintable(QStringLiteral("%1 after a printer rule, %2 unmoved").arg(other_table).arg(unmoved)));
}

// The rules of a form asked for one field after another, as a new record's defaults are:
// each answer is the seek's (the first live row of the field, the form's before the blank
// form's, none for a field without one), also once a rule is written or marked.
void test_nelv::rules_of_a_form_asked_field_by_field()
{
    installation fx;
    fx.rule(no_pool, QStringLiteral("s_reser"), QStringLiteral("arrival"), {{"errorf", QStringLiteral("A")}});
    // Each field stands for one case: arrival has a plain row, nights a marked row before a live
    // one, rooms a marked row that leads to the blank form's, beds a row of another form only, and
    // guest none.
    fx.rule(no_pool, QStringLiteral("s_reser"), QStringLiteral("nights"), {{"errorf", QStringLiteral("N1")}, {"delete", QStringLiteral("Y")}});
    fx.rule(no_pool, QStringLiteral("s_reser"), QStringLiteral("nights"), {{"errorf", QStringLiteral("N2")}});
    fx.rule(no_pool, QStringLiteral("s_reser"), QStringLiteral("rooms"), {{"errorf", QStringLiteral("R1")}, {"delete", QStringLiteral("Y")}});
    fx.rule(no_pool, QString(), QStringLiteral("rooms"), {{"errorf", QStringLiteral("R")}});
    fx.rule(no_pool, QStringLiteral("s_guest"), QStringLiteral("beds"), {{"errorf", QStringLiteral("other form")}});
    nelv n(*fx.s, form(QStringLiteral("s_reser"), false));
    auto rule = [&](const char* field) {
        return n.readcheck(QString::fromLatin1(field)) ? xbase::rtrim(n.c_check().text(QStringLiteral("errorf"))) : QStringLiteral("-");
    };
    auto all = [&] { return QStringList{rule("arrival"), rule("nights"), rule("rooms"), rule("beds"), rule("guest")}; };
    const QStringList first{QStringLiteral("A"), QStringLiteral("N2"), QStringLiteral("R"), QStringLiteral("-"), QStringLiteral("-")};
    QCOMPARE(all(), first);
    QCOMPARE(all(), first);
    {
        const nelv::call lookups(n);
        QCOMPARE(all(), first);
    }
    // After another desk's commit a single rule reads its own row (a seek: the row and the
    // next), not its form's; the form's next rule reads the form's rules in one walk, which
    // answers the rest without a read. The server's store does not count its rows: there the
    // answers are compared.
    {
        // Twenty rules, enough for reading one rule and reading the whole form to differ clearly
        // in the number of rows counted.
        for (int i = 0; i < 20; ++i)
            fx.rule(no_pool, QStringLiteral("s_stay"), QStringLiteral("f%1").arg(i), {{"errorf", QStringLiteral("S%1").arg(i)}});
        installation desk(fx.dir.path());
        desk.rule(no_pool, QStringLiteral("s_guest"), QStringLiteral("nights"), {{"errorf", QStringLiteral("other form")}});
    }
    nelv stay(*fx.s, form(QStringLiteral("s_stay"), false));
    // Every measurement is a call of its own. The count starts after the call object is made and
    // still includes the stamp's rows, so the stamp is read by the first lookup and not when the
    // object is created.
    const auto rows_read = [&](const QStringList& fields) {
        const nelv::call lookups(stay);
        const long long before = fx.s->counts().rows;
        for (const QString& f : fields)
            stay.readcheck(f);
        return fx.s->counts().rows - before;
    };
    QStringList fields, expected, answers;
    for (int i = 0; i < 20; ++i)
        fields << QStringLiteral("f%1").arg(i), expected << QStringLiteral("S%1").arg(i);
    // Order matters for these three: the first rule after the commit is sought alone, the second
    // makes the walk over the form's rules, and the third asks for all twenty and has to find them
    // kept.
    const long long single = rows_read({fields[5]});
    const long long second = rows_read({fields[7]});
    const long long rest = rows_read(fields);
    for (const QString& f : fields)
        answers << (stay.readcheck(f) ? xbase::rtrim(stay.c_check().text(QStringLiteral("errorf"))) : QStringLiteral("-"));
    QCOMPARE(answers, expected);
    // After another desk's commit a call's stamp is the change counts of the file's six
    // configuration tables (hqfix/changes.sql), read at once as the file's header moved (not
    // its version first); with nothing committed since, the header stands and the call reads
    // no row for its stamp.
    if (fx.s->counts().statements > 0) {
        // Six rows for the change counts plus two for the seek make eight. The second measurement
        // reads at least the twenty rules of the form, the third none.
        QCOMPARE(single, 6 + 2LL);
        QVERIFY2(second >= 20, qPrintable(QString::number(second)));
        QCOMPARE(rest, 0LL);
    }
    QCOMPARE(all(), first);
    fx.rule(no_pool, QStringLiteral("s_reser"), QStringLiteral("guest"), {{"errorf", QStringLiteral("G")}});
    // Puts the rule cursor on the live row N2, which is then marked. Its earlier sibling was
    // marked already and the blank form has none, so nights turns into a miss, while the new rule
    // for guest turns a miss into a hit.
    QVERIFY(n.readcheck(QStringLiteral("nights")));
    db::cursor& c = n.c_check();
    c.replace(QStringLiteral("delete"), value(QStringLiteral("Y")));
    c.save();
    QCOMPARE(all(), (QStringList{QStringLiteral("A"), QStringLiteral("-"), QStringLiteral("R"), QStringLiteral("-"), QStringLiteral("G")}));
}

// A rule asked again (every field at every save) is answered as the pooled fallbacks answer
// it: after the house, the form name or a pool row changes, and after another desk's rule,
// with the working pool and the rule's row the lookups leave.
void test_nelv::rules_asked_again_follow_house_pool_and_form()
{
    installation fx;
    fx.pool(QStringLiteral("001"), QStringLiteral("001"), {}, QStringLiteral("P1"));
    fx.pool(QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("arrival"), QStringLiteral("P2"));
    fx.rule(QStringLiteral("P1"), QStringLiteral("s_reser"), QStringLiteral("depart"), {{"errorf", QStringLiteral("P1 depart")}});
    fx.rule(QStringLiteral("P2"), QStringLiteral("s_reser"), QStringLiteral("arrival"), {{"errorf", QStringLiteral("P2 arrival")}});
    fx.rule(no_pool, QStringLiteral("s_reser"), QStringLiteral("arrival"), {{"errorf", QStringLiteral("arrival")}});
    fx.rule(no_pool, QStringLiteral("s_reser"), QStringLiteral("depart"), {{"errorf", QStringLiteral("depart")}});
    fx.rule(no_pool, QStringLiteral("s_guest"), QStringLiteral("arrival"), {{"errorf", QStringLiteral("guest arrival")}});
    nelv n(*fx.s, form(QStringLiteral("s_reser"), true, QStringLiteral("009"), QStringLiteral("009")));
    n.init();
    // Gives the rule found and the working pool as one text, such as "P1 depart/P1". The pool is
    // set even when no rule is found: form s_guest has none for depart and answers "-/P1".
    const auto rule = [&](const char* field) {
        const bool found = n.readcheck(QString::fromLatin1(field));
        const QString pool = n.wpool_st ? xbase::rtrim(n.wpool) : QStringLiteral("none");
        return (found ? xbase::rtrim(n.c_check().text(QStringLiteral("errorf"))) : QStringLiteral("-")) + u'/' + pool;
    };
    const auto both = [&] { return QStringList{rule("arrival"), rule("depart")}; };
    const auto other_desk = [&](const std::function<void(installation&)>& change) {
        installation desk(fx.dir.path());
        change(desk);
    };
    struct step {
        const char* what;
        std::function<void()> change;
        QStringList expected;
    };
    // The steps build on one another: house, form name, pool rows and marks stay as the step
    // before left them. Inserting or moving one changes what the later ones have to expect.
    const std::vector<step> steps{
        {"house 001", [&] { n.set_house(QStringLiteral("001"), QStringLiteral("001")); }, {"P2 arrival/P2", "P1 depart/P1"}},
        {"asked again", [] {}, {"P2 arrival/P2", "P1 depart/P1"}},
        {"within a call", [] {}, {"P2 arrival/P2", "P1 depart/P1"}},
        {"house without pool", [&] { n.set_house(QStringLiteral("002"), QStringLiteral("002")); }, {"arrival/none", "depart/none"}},
        {"house 001 again", [&] { n.set_house(QStringLiteral("001"), QStringLiteral("001")); }, {"P2 arrival/P2", "P1 depart/P1"}},
        {"another form's rules", [&] { n.set_form_name(QStringLiteral("s_guest")); }, {"guest arrival/P2", "-/P1"}},
        {"the form's own again", [&] { n.set_form_name(QStringLiteral("s_reser")); }, {"P2 arrival/P2", "P1 depart/P1"}},
        {"a pool row for depart",
         [&] {
             // From here on depart belongs to P2, which has no rule for it. The answer "depart/P2"
             // is the rule without a pool, found while the working pool is already P2.
             other_desk([](installation& desk) {
                 desk.pool(QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("depart"), QStringLiteral("P2"));
             });
         },
         {"P2 arrival/P2", "depart/P2"}},
        {"the pooled rule marked",
         [&] {
             // The lookup is needed to stand the cursor on the pooled row before marking it.
             // Afterwards the rule without a pool answers for arrival, and the working pool stays
             // P2.
             QVERIFY(n.readcheck(QStringLiteral("arrival")));
             db::cursor& c = n.c_check();
             c.replace(QStringLiteral("delete"), value(QStringLiteral("Y")));
             c.save();
         },
         {"arrival/P2", "depart/P2"}},
        {"another desk's pooled rule",
         [&] {
             // A pooled rule with a blank form goes before the form's own rule without a pool, so
             // this row takes over from the plain "depart" rule.
             other_desk([](installation& desk) {
                 desk.rule(QStringLiteral("P2"), QString(), QStringLiteral("depart"), {{"errorf", QStringLiteral("P2 any depart")}});
             });
         },
         {"arrival/P2", "P2 any depart/P2"}},
    };
    for (const step& s : steps) {
        s.change();
        // Only the step of that name runs with its lookups in one call; the other steps pass a
        // null pointer, so n is not put into a call.
        const nelv::call lookups(QByteArray(s.what) == "within a call" ? &n : nullptr);
        // Asked twice in each step: the first round may have to read, the second is answered from
        // what was kept, and both must give the same.
        QVERIFY2(both() == s.expected, qPrintable(QString::fromLatin1(s.what) + u' ' + both().join(u',')));
        QVERIFY2(both() == s.expected, s.what);
    }
}

// A lookup answered from what was kept puts the cursor on its row when the caller asks for
// the cursor, unless the caller moved the cursor since: then it stays where it was put.
void test_nelv::kept_lookup_stands_the_cursor_on_its_row()
{
    installation fx;
    for (const QString& code : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
        fx.code(QStringLiteral("rtype"), code, code + code);
    nelv n(*fx.s, form(QStringLiteral("s_reser"), false));
    auto on = [&] { return xbase::rtrim(n.c_code().text(QStringLiteral("code"))); };
    for (int round = 0; round < 2; ++round) {  // read, then kept
        QVERIFY(n.code(QStringLiteral("rtype"), value(QStringLiteral("A"))));
        QVERIFY(n.code(QStringLiteral("rtype"), value(QStringLiteral("B"))));
        // Two lookups were made and the cursor is asked for only now. It has to stand on the row
        // of the last one, B, whose control text is BB.
        QCOMPARE(on(), QStringLiteral("B"));
        QCOMPARE(n.c_code().text(QStringLiteral("control")).left(2), QStringLiteral("BB"));
        // A lookup that fails must not leave the control text of the hit before it: control() is
        // empty and no longer that of B.
        QVERIFY(!n.code(QStringLiteral("rtype"), value(QStringLiteral("X"))));
        QCOMPARE(n.control(), QString());
    }
    // A caller that stands the cursor elsewhere after a lookup keeps its place.
    QVERIFY(n.code(QStringLiteral("rtype"), value(QStringLiteral("C"))));
    db::cursor& c = n.c_code();
    const long long at_c = c.recno();
    QVERIFY(n.code(QStringLiteral("rtype"), value(QStringLiteral("A"))));
    // Moves the cursor through the reference taken earlier, after A was looked up. The cursor
    // asked for afterwards stays on C, since the caller's move is younger than the lookup; a new
    // lookup of A puts it back on A.
    c.go_record(at_c);
    QCOMPARE(on(), QStringLiteral("C"));
    QVERIFY(n.code(QStringLiteral("rtype"), value(QStringLiteral("A"))));
    QCOMPARE(on(), QStringLiteral("A"));
}

// The columns of the text row a lookup found are read from the row it kept, read or kept
// alike, as the table holds them (the same as the cursor placed on the row reads), and
// follow the next lookup; a failed lookup, or the cursor moved elsewhere, gives none.
void test_nelv::found_label_read_from_the_kept_row()
{
    installation fx;
    fx.label(QStringLiteral("LA"), no_pool, QString(), QStringLiteral("arrival"), QStringLiteral("Arrival"),
             {{"header", value(QStringLiteral("Arr."))}, {"width", value(xbase::decimal(12))}, {"applyprops", value(QStringLiteral("Y"))}});
    fx.label(QStringLiteral("LA"), no_pool, QString(), QStringLiteral("nights"), QStringLiteral("Nights"),
             {{"header", value(QStringLiteral("N"))}, {"width", value(xbase::decimal(4))}});
    nelv n(*fx.s, form(QStringLiteral("s_reser"), false));
    // An empty optional means that there is no found row to read from, or, further down, no column
    // of that name. It is different from a column that is merely blank.
    QVERIFY(!n.found_label("header"));  // nothing looked up yet
    struct wanted {
        const char* field;
        const char* header;
        int width;
        const char* props;
    };
    for (int round = 0; round < 2; ++round) {  // read, then kept
        // The second row is written without applyprops, so its column has to come back as a blank
        // text and not as an absent one.
        for (const wanted& w : {wanted{"arrival", "Arr.", 12, "Y"}, wanted{"nights", "N", 4, ""}}) {
            QVERIFY(n.readlabel(QStringLiteral("LA"), QString::fromLatin1(w.field)));
            const std::optional<value> header = n.found_label("header"), width = n.found_label("width"),
                                       props = n.found_label("applyprops");
            QVERIFY(header && width && props);
            QCOMPARE(xbase::rtrim(header->text()), QString::fromLatin1(w.header));
            QCOMPARE(width->number(), xbase::decimal(w.width));
            QCOMPARE(xbase::rtrim(props->text()), QString::fromLatin1(w.props));
            // Asking for the cursor places it on the found row. The texts are compared untrimmed
            // here, so the kept row must carry the same padding as the table.
            db::cursor& l = n.c_label();
            QCOMPARE(header->text(), l.text(QStringLiteral("header")));
            QCOMPARE(width->number(), l.number(QStringLiteral("width")));
            QVERIFY(!n.found_label("no_column"));
        }
    }
    QVERIFY(!n.readlabel(QStringLiteral("LA"), QStringLiteral("rooms")));
    QVERIFY(!n.found_label("header"));
    QVERIFY(n.readlabel(QStringLiteral("LA"), QStringLiteral("arrival")));
    // The last lookup was for arrival, and the cursor now stands on another row. The kept row no
    // longer matches the place of the cursor and is not handed out.
    QVERIFY(n.c_label().go_bottom());  // the row of "nights"
    QVERIFY(!n.found_label("header"));
}

// A form's session that ends leaves its connection, with the lookups kept on it, to the next
// session of the installation (the next form): that one answers from them what stands as it
// was read, and meets what the earlier session wrote after its last lookup (its own commits
// do not move the connection's view of the file) and what another desk saved in between.
void test_nelv::kept_lookups_go_to_the_next_session()
{
    installation fx;
    fx.label(QStringLiteral("LA"), no_pool, QString(), QStringLiteral("arrival"), QStringLiteral("arrival"));
    fx.label(QStringLiteral("LA"), no_pool, QString(), QStringLiteral("nights"), QStringLiteral("nights"));
    // "rooms" has no row at first. Asking for it makes the earlier session keep a miss, which the
    // row written later must overturn in the next session.
    const auto texts = [](nelv& n) {
        QStringList out;
        for (const char* f : {"arrival", "nights", "rooms"})
            out << (n.readlabel(QStringLiteral("LA"), QString::fromLatin1(f)) ? n.label() : QStringLiteral("-"));
        return out;
    };
    {
        // Sessions are opened on the same installation one after another, each in its own block.
        // The earlier one has to end first for the next to take over its connection.
        db::session earlier(fx.inst);
        nelv n(earlier, form(QStringLiteral("s_guest"), false));
        QCOMPARE(texts(n), (QStringList{QStringLiteral("arrival"), QStringLiteral("nights"), QStringLiteral("-")}));
        // A cursor under another name, opened directly and not through the nelv object. The write
        // comes after the session's last lookup, so no lookup of its own could refresh what it
        // kept.
        db::cursor& own = earlier.open(QStringLiteral("c_label"), QStringLiteral("own_texts"));
        QVERIFY(own.locate([](const db::cursor& c) { return c.text(QStringLiteral("field")).startsWith(QLatin1String("arrival")); }));
        own.replace(QStringLiteral("label"), value(QStringLiteral("Arrival")));
        // The changed label is still unsaved when the new row is appended; the one save below
        // stores both. The new row is written without the fixture's help and so names its section
        // and language itself.
        own.append();
        for (const auto& [f, v] : {std::pair{"section", QStringLiteral("LA")}, {"field", QStringLiteral("rooms")},
                                   {"language", QStringLiteral("E ")}, {"label", QStringLiteral("Rooms")}})
            own.replace(QString::fromLatin1(f), value(v));
        own.save();
    }
    const QStringList written{QStringLiteral("Arrival"), QStringLiteral("nights"), QStringLiteral("Rooms")};
    {
        db::session next(fx.inst);
        nelv n(next, form(QStringLiteral("s_guest"), false));
        QCOMPARE(texts(n), written);
        QCOMPARE(texts(n), written);
    }
    {
        installation desk(fx.dir.path());
        // A row for the form itself goes before the blank-form row of the same field, so a kept
        // hit for nights has to give way although its own row was not touched.
        desk.label(QStringLiteral("LA"), no_pool, QStringLiteral("s_guest"), QStringLiteral("nights"), QStringLiteral("the form's nights"));
    }
    {
        db::session later(fx.inst);
        nelv n(later, form(QStringLiteral("s_guest"), false));
        QCOMPARE(texts(n), (QStringList{QStringLiteral("Arrival"), QStringLiteral("the form's nights"), QStringLiteral("Rooms")}));
    }
}

void test_nelv::counter_rows()
{
    installation fx;
    // Writes a counter row column by column; the last argument marks it as deleted.
    auto counter = [&](const QString& pool, const QString& form_part, const QString& name, int n, bool marked = false) {
        fx.row(QStringLiteral("c_number"), {{"pool", pool}, {"form", form_part}, {"field", name},
                                            {"nnumber", value(xbase::decimal(n))},
                                            {"delete", QString(marked ? QStringLiteral("Y") : QString())}});
    };
    counter(no_pool, {}, QStringLiteral("reg"), 100);
    counter(no_pool, QStringLiteral("s_reser"), QStringLiteral("reg"), 500);
    counter(no_pool, {}, QStringLiteral("verylongco"), 7);
    counter(no_pool, {}, QStringLiteral("guest"), 3);
    counter(QStringLiteral("P1"), {}, QStringLiteral("guest"), 9, true);
    counter(QStringLiteral("P1"), {}, QStringLiteral("suppli"), 11);
    counter(no_pool, {}, QStringLiteral("suppli"), 1);
    fx.rule(no_pool, QStringLiteral("s_reser"), QStringLiteral("reg"));  // gives the form its own counter
    fx.pool(QStringLiteral("001"), QStringLiteral("001"), {}, QStringLiteral("P1"));

    // Reads the cursor that number() has just placed, so it has to follow a successful number() on
    // the same object.
    auto value_of = [](nelv& n) { return n.c_number().number(QStringLiteral("nnumber")).to_int(); };
    nelv reser(*fx.s, form(QStringLiteral("s_reser")));
    reser.init();
    QVERIFY(reser.number(QStringLiteral("reg")));
    QCOMPARE(value_of(reser), 500);
    QVERIFY(reser.number(QStringLiteral("guest")));  // the pooled row is marked: the plain one
    QCOMPARE(value_of(reser), 3);
    QVERIFY(reser.number(QStringLiteral("suppli")));  // the house's pool
    QCOMPARE(value_of(reser), 11);
    // Not house-scoped and another form: it gets the general reg counter at 100 and not the 500 of
    // s_reser, and suppli at 1 and not the 11 of pool P1.
    nelv other(*fx.s, form(QStringLiteral("s_guest"), false));
    QVERIFY(other.number(QStringLiteral("reg")));
    QCOMPARE(value_of(other), 100);
    // Cut to ten characters and compared without case, the name becomes verylongco, the one stored
    // above.
    QVERIFY(other.number(QStringLiteral("VeryLongCounterName")));
    QCOMPARE(value_of(other), 7);
    QVERIFY(other.number(QStringLiteral("suppli")));
    QCOMPARE(value_of(other), 1);
    QVERIFY(!other.number(QStringLiteral("nothing")));
}

void test_nelv::counter_draws()
{
    installation fx;
    fx.row(QStringLiteral("c_number"), {{"field", QStringLiteral("reg")}, {"nnumber", value(xbase::decimal(1))}});
    fx.row(QStringLiteral("c_number"), {{"field", QStringLiteral("guest")}, {"nnumber", value(xbase::decimal(1))},
                                        {"anumber", QStringLiteral("5      ")}});
    nelv n(*fx.s, form(QStringLiteral("s_reser"), false));
    // The row holds the next number to give out: a draw returns the stored 1 and leaves 2, the
    // following one returns 2 and leaves 3.
    QCOMPARE(n.draw(QStringLiteral("reg")).value, std::optional<xbase::decimal>(1));
    QCOMPARE(n.draw(QStringLiteral("reg")).value, std::optional<xbase::decimal>(2));
    nelv::draw_request guest;
    // The step is read from the first seven characters of the row's text column, "5" and its
    // padding. The first draw gives 1 and raises the counter by 5, so the second gives 6.
    guest.step_chars = 7;
    QCOMPARE(n.draw(QStringLiteral("guest"), guest).value, std::optional<xbase::decimal>(1));
    QCOMPARE(n.draw(QStringLiteral("guest"), guest).value, std::optional<xbase::decimal>(6));

    QVERIFY(!n.draw(QStringLiteral("missing")));
    nelv::draw_request create;
    // With a starting number an unknown counter is created in place of a failed draw. The number
    // itself is handed out first, and on the second draw the existing row is raised and not
    // started again, which leaves 90000002.
    create.create_with = xbase::decimal(90000000);
    QCOMPARE(n.draw(QStringLiteral("znum-001-extra"), create).value, std::optional<xbase::decimal>(90000000));
    QCOMPARE(n.draw(QStringLiteral("znum-001-extra"), create).value, std::optional<xbase::decimal>(90000001));
    QVERIFY(n.number(QStringLiteral("znum-001-e")));  // created under the name cut to 10
    QCOMPARE(n.c_number().number(QStringLiteral("nnumber")).to_int(), 90000002);

    // another session sees what was stored
    db::session other(fx.inst);
    nelv m(other, form(QStringLiteral("s_reser"), false));
    QCOMPARE(m.draw(QStringLiteral("reg")).value, std::optional<xbase::decimal>(3));

    // Why a draw gave nothing: no such counter, or its row in use by another workstation.
    QCOMPARE(n.draw(QStringLiteral("missing")).why, nelv::draw_result::failure::missing);
    // number() stands the other session's cursor on the row, which the lock then takes. The short
    // timeout keeps the refused draw from waiting long.
    QVERIFY(m.number(QStringLiteral("reg")));
    QVERIFY(m.c_number().lock());
    fx.s->set_lock_timeout(50);
    const nelv::draw_result in_use = n.draw(QStringLiteral("reg"));
    QVERIFY(!in_use);
    QCOMPARE(in_use.why, nelv::draw_result::failure::locked);
    m.c_number().unlock();
    // The answer is 4, the number right after the last one given out: a draw that was refused
    // because of the lock uses up none.
    QCOMPARE(n.draw(QStringLiteral("reg")).value, std::optional<xbase::decimal>(4));
}

// Counters held for a save: raised in the buffer under the row's lock, stored by the save's
// own commit; another desk waits for the lock meanwhile and draws on from what was stored;
// what the save did not store is stored alone when the hold ends, and a rollback of the
// save's write ends an armed hold at once. A number handed out is never handed out again.
void test_nelv::counters_held_for_a_save()
{
    installation fx;
    fx.row(QStringLiteral("c_number"), {{"field", QStringLiteral("reg")}, {"nnumber", value(xbase::decimal(1))}});
    nelv n(*fx.s, form(QStringLiteral("s_reser"), false));
    db::session other(fx.inst);
    other.set_lock_timeout(50);
    nelv m(other, form(QStringLiteral("s_reser"), false));
    // Looks at the counter from the other session. The row is refreshed first, because that
    // session's cursor may still hold it as it was at an earlier look.
    const auto stored = [&m] {
        if (!m.number(QStringLiteral("reg")))
            return -1LL;
        m.c_number().refresh_row();
        return m.c_number().number(QStringLiteral("nnumber")).to_int();
    };
    db::cursor& c = n.c_number();

    // held: nothing stored, the row locked; a second draw raises the held row again
    {
        framework::held_counters hold;
        // Both draws work on the buffered row: 1 and 2 are handed out and 3 waits there, while the
        // file still says 1.
        QCOMPARE(hold.draw(n, QStringLiteral("reg")).value, std::optional<xbase::decimal>(1));
        QCOMPARE(hold.draw(n, QStringLiteral("reg")).value, std::optional<xbase::decimal>(2));
        QVERIFY(hold.held());
        QCOMPARE(stored(), 1LL);
        QCOMPARE(m.draw(QStringLiteral("reg")).why, nelv::draw_result::failure::locked);
        // the save's commit stores the raise with its rows; the end only unlocks
        fx.s->save({&c});
        QCOMPARE(stored(), 3LL);
        // end() reports what it had to store by itself. Nothing is left to report here, because
        // the save has already stored the 3.
        QVERIFY(hold.end().empty());
        QVERIFY(!hold.held());
    }
    QCOMPARE(m.draw(QStringLiteral("reg")).value, std::optional<xbase::decimal>(3));

    // a save that never wrote: stored alone at the end (also by the destructor)
    {
        framework::held_counters hold;
        // Hands out 4 and raises the buffered counter to 5. No save follows and end() is not
        // called, so the destructor at the end of the block has to store it.
        QCOMPARE(hold.draw(n, QStringLiteral("reg")).value, std::optional<xbase::decimal>(4));
        QCOMPARE(stored(), 4LL);
    }
    QCOMPARE(stored(), 5LL);
    QVERIFY(!c.has_pending());

    // the save's write rolled back: an armed hold stores the raise alone at once
    framework::held_counters hold;
    QCOMPARE(hold.draw(n, QStringLiteral("reg")).value, std::optional<xbase::decimal>(5));
    // Arming comes before the write that is rolled back. The rollback then ends the hold and
    // stores 6, so the 5 already handed out is not given to anybody again, although the rows it
    // was meant for are gone.
    hold.arm();
    fx.s->begin();
    c.save();
    fx.s->rollback();
    QVERIFY(!hold.held());
    QCOMPARE(stored(), 6LL);
    QCOMPARE(m.draw(QStringLiteral("reg")).value, std::optional<xbase::decimal>(6));

    // a text counter created on its first draw (committed at once), then held
    framework::held_counters ident;
    const QString first = framework::identity::draw(n, ident);
    QCOMPARE(first.size(), framework::identity::width);
    // The identities have a fixed width, which is what lets a plain text comparison tell the later
    // one from the earlier.
    const QString second = framework::identity::draw(n, ident);
    QVERIFY(second > first);
    QVERIFY(!ident.end().empty());
    QVERIFY(m.number(framework::identity::counter));
    m.c_number().refresh_row();
    // The text column holds the last identity given out, unlike the numeric counters above, which
    // hold the next one.
    QCOMPARE(xbase::rtrim(m.c_number().text(QStringLiteral("anumber"))), second);
}

// Two processes draw from the same counters at the same time: every number once, none lost;
// also when each draws two counters together and stores both in one commit of their own.
void test_nelv::counters_drawn_by_two_processes_data()
{
    QTest::addColumn<bool>("pairs");
    QTest::newRow("one counter") << false;
    QTest::newRow("two together") << true;
}

void test_nelv::counters_drawn_by_two_processes()
{
    QFETCH(bool, pairs);
    // The children are started from this very program in its --draw mode, unless the environment
    // names another executable.
    const QString helper = qEnvironmentVariable("HQ_TEST_HELPER", QCoreApplication::applicationFilePath());
    installation fx;
    for (const char* counter : {"reg", "guest"})
        fx.row(QStringLiteral("c_number"), {{"field", QString::fromLatin1(counter)}, {"nnumber", value(xbase::decimal(1))}});
    constexpr int per_process = 40;
    QProcess a, b;
    // Both children are started before either is waited for; otherwise they would draw one after
    // the other and never compete for the lock.
    for (QProcess* p : {&a, &b})
        p->start(helper, {QStringLiteral("--draw"), fx.dir.path(), QString::number(per_process), pairs ? QStringLiteral("pairs") : QString()});
    // A multiset keeps doubled numbers, which a set would swallow, and hands them back in order
    // for the comparison below.
    std::multiset<long long> drawn, second;
    for (QProcess* p : {&a, &b}) {
        // Two minutes at most for each child. An exit code of 0 is required as well, since the
        // helper ends with 3 as soon as a draw gives nothing.
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
        for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> numbers = line.trimmed().split(' ');
            if (!line.trimmed().isEmpty())
                drawn.insert(numbers[0].toLongLong());
            if (numbers.size() > 1)
                second.insert(numbers[1].toLongLong());
        }
    }
    QCOMPARE(int(drawn.size()), 2 * per_process);
    QCOMPARE(int(second.size()), pairs ? 2 * per_process : 0);
    for (const std::multiset<long long>* set : {&drawn, &second}) {
        // Sorted, the 80 numbers must read 1, 2, 3 and so on. A number given out twice or left out
        // shifts the sequence and fails at that place.
        long long expected = 1;
        for (long long v : *set)
            QCOMPARE(v, expected++);
    }
    nelv n(*fx.s, form(QStringLiteral("s_reser"), false));
    for (const char* counter : {"reg", "guest"}) {
        QVERIFY(n.number(QString::fromLatin1(counter)));
        n.c_number().refresh_row();
        // After 80 draws from 1 the next number is 81. Without pairs only "reg" was drawn, so
        // "guest" must still stand at 1.
        QCOMPARE(n.c_number().number(QStringLiteral("nnumber")).to_int(), pairs || *counter == 'r' ? 2 * per_process + 1 : 1);
    }
}

void test_nelv::exchange_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("decimals");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("expected");
    // A blank for the decimals means two: 100 / 1.25 = 80.00. Used from USD to EUR the same row is
    // turned round, 80 x 1.25 = 100.00.
    QTest::newRow("divide, decimals blank") << "D" << "1.25" << " " << "100" << "EUR " << "USD " << "80.00";
    QTest::newRow("same row the other way") << "D" << "1.25" << " " << "80" << "USD " << "EUR " << "100.00";
    // 100.4 x 1.1 = 110.44, rounded to no decimals gives 110. The case after it goes against the
    // direction of a multiply row: 10 / 3 = 3.33.
    QTest::newRow("multiply, whole numbers") << "M" << "1.1" << "0" << "100.4" << "EUR " << "USD " << "110";
    QTest::newRow("multiply row the other way divides") << "M" << "3" << " " << "10" << "USD " << "EUR " << "3.33";
    QTest::newRow("three decimals") << "*" << "0.3333" << "3" << "10" << "EUR " << "USD " << "3.333";
    QTest::newRow("point whatever the settings") << "D" << "  2.5" << " " << "5" << "EUR " << "USD " << "2.00";
    // Where no usable rate is found the amount comes back as it was, with its three decimals. The
    // same holds for a zero or blank rate, which is not taken as a factor or divisor.
    QTest::newRow("no row: unchanged, unrounded") << "D" << "1.25" << " " << "100.005" << "EUR " << "CHF " << "100.005";
    QTest::newRow("zero rate is a missing rate") << "D" << "0" << "2" << "100.005" << "EUR " << "USD " << "100.005";
    QTest::newRow("blank rate is a missing rate") << "D" << "" << " " << "100" << "USD " << "EUR " << "100";
}

void test_nelv::exchange()
{
    QFETCH(QString, op);
    QFETCH(QString, rate);
    QFETCH(QString, decimals);
    QFETCH(QString, amount);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, expected);
    // The display setting is a decimal comma, while the stored rates are written with a point. The
    // rate has to be read with the point all the same.
    framework::g().inst.g_point = QStringLiteral(",");
    installation fx;
    // The row's layout goes by position: one character for the operation, 13 for the rate, a
    // blank, then the number of decimals. The code is the two currencies, four characters each.
    fx.code(QStringLiteral("exchange"), QStringLiteral("EUR USD "), op + xbase::padr(rate, 13) + u' ' + decimals);
    nelv n(*fx.s, form(QStringLiteral("s_journal"), false));
    // A blank rate counts as zero here. Announcing the warning only for these cases keeps the
    // others from failing over a message that never comes.
    if (xbase::val(rate).is_zero())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("zero or blank rate")));
    const xbase::decimal got = n.exchange(*xbase::decimal::parse(amount), from, to);
    // Compared as text, so the number of decimals counts too: 80 would not pass for 80.00.
    QCOMPARE(QString::fromStdString(got.to_string()), expected);
}

void test_nelv::exchange_through_base()
{
    installation fx;
    fx.code(QStringLiteral("exchange"), QStringLiteral("CHF EUR "), QStringLiteral("M0.9"));
    fx.code(QStringLiteral("exchange"), QStringLiteral("USD EUR "), QStringLiteral("D1.25"));
    nelv n(*fx.s, form(QStringLiteral("s_journal"), false));
    const QString eur = QStringLiteral("EUR ");
    auto text = [](const xbase::decimal& d) { return QString::fromStdString(d.to_string()); };
    // CHF -> EUR (x 0.9 = 90.00) -> USD (the USD row used backwards: x 1.25 = 112.50)
    QCOMPARE(text(n.exchangedouble(xbase::decimal(100), QStringLiteral("CHF "), eur, QStringLiteral("USD "))),
             QStringLiteral("112.50"));
    // equal currencies: unchanged and unrounded, although a row exists
    QCOMPARE(text(n.exchangedouble(*xbase::decimal::parse(QStringLiteral("10.005")), QStringLiteral("CHF "), eur, QStringLiteral("CHF "))),
             QStringLiteral("10.005"));
}

int draw_helper(int argc, char** argv);

// Child mode: `--draw <installation> <count> [pairs]` draws and prints numbers ("reg", or with
// "pairs" "reg" and "guest" held together and stored in one commit).
int draw_helper(int argc, char** argv)
{
    // Program name, --draw, directory and count are the four arguments that must be there. The
    // exit code differs from the 3 used for a failed draw.
    if (argc < 4)
        return 2;
    QCoreApplication app(argc, argv);
    installation fx(QString::fromLocal8Bit(argv[2]));
    nelv n(*fx.s, form(QStringLiteral("s_reser"), false));
    const int count = QByteArray(argv[3]).toInt();
    QTextStream out(stdout);
    const bool pairs = argc > 4 && qstrcmp(argv[4], "pairs") == 0;
    for (int i = 0; i < count; ++i) {
        if (pairs) {
            // A new hold in every round. Each process takes "reg" first and "guest" second; with
            // the same order in both, neither can wait for a lock while holding the one the other
            // needs.
            framework::held_counters together;
            const auto r = together.draw(n, QStringLiteral("reg"));
            const auto g = together.draw(n, QStringLiteral("guest"));
            // Comes before the check and the output, so only numbers whose commit has been made
            // are printed.
            together.end_together();
            if (!r || !g)
                return 3;
            out << r->to_int() << ' ' << g->to_int() << '\n';
            // Written out line by line, so the numbers of the rounds already done reach the parent
            // even if a later round ends the process early.
            out.flush();
            continue;
        }
        const auto v = n.draw(QStringLiteral("reg"));
        if (!v)
            return 3;
        out << v->to_int() << '\n';
        out.flush();
    }
    return 0;
}

int main(int argc, char** argv)
{
    // Decided before the application object is made, because draw_helper creates its own and a
    // process may have only one. The child thus never runs the tests, which would start further
    // children.
    if (argc >= 2 && qstrcmp(argv[1], "--draw") == 0)
        return draw_helper(argc, argv);
    QCoreApplication app(argc, argv);
    test_nelv t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_nelv.moc"
