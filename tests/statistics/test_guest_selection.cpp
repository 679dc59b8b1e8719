// The guest report's selection: every join type on one small fixture with the column names
// the outputs read, the ranges (an empty upper bound admits only empty), relative dates,
// the contact switch, the order texts, and the filter grammar's accepted and refused texts.
#include <QtTest>

#include "engines/statistics/guest_filter.h"
#include "engines/statistics/guest_selection.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using engines::statistics::definition;
using engines::statistics::guest_filter;
using engines::statistics::guest_selection;
using engines::statistics::query_error;
using engines::statistics::selection_request;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
QString g(int n) { return house_fixture::guest_no(n); }
QString id(const char* t) { return house_fixture::ident(s(t)); }

// A definition of house 001/001 with every range open: blank lower bounds, upper bounds at
// the top of their kind.
definition open_definition(house_fixture& h, const char* join)
{
    const db::table_def& t = *h.session().inst().tables().find(s("r_guest"));
    definition d;
    for (const db::field_def& f : t.fields()) {
        const bool relative = f.name.startsWith(QStringLiteral("arrst")) || f.name.startsWith(QStringLiteral("arrmo")) ||
                              f.name.startsWith(QStringLiteral("depst")) || f.name.startsWith(QStringLiteral("depmo"));
        const bool upper = !relative && f.name.endsWith(u'2') && f.name != u"user02" &&
                           (t.field_index(f.name.chopped(1)) >= 0 || f.name == u"wdate2" || f.name == u"cdate2" ||
                            f.name.startsWith(QStringLiteral("user")));
        if (!upper) {
            d[f.name] = f.blank();
        } else if (f.type == xbase::kind::date) {
            d[f.name] = value(ymd(9999, 12, 31));
        } else if (f.type == xbase::kind::number) {
            d[f.name] = value(xbase::decimal(9999));
        } else {
            d[f.name] = value(QString(f.width, QChar(0xFF)));
        }
    }
    for (const char* f : {"org", "org2", "firm", "firm2"})
        d[s(f)] = value(s("001"));
    d[s("reportjoin")] = value(s(join));
    return d;
}

struct house : house_fixture {
    house()
    {
        this->house_fixture::house();
        guest(g(1), s("VIP"), {{s("name1"), s("Ann")}, {s("name3"), s("Ann Smith")}, {s("adr_lock"), s("Y")}, {s("email"), s("ann@x")}});
        guest(g(2), s("STD"), {{s("name1"), s("Bob")}, {s("name3"), s("Bob Jones")}, {s("email"), s("bob@x")}});
        guest(g(3), s("STD"), {{s("salut1"), s(" Dr.")}, {s("name2"), s("Carla Contact ")}, {s("email"), s("carla@x")}});
        reservation(id("R1"), s("1001"), g(1),
                    {{s("guest_g"), g(2)}, {s("guest_i"), g(2)}, {s("guest_rco"), g(3)}, {s("regcode"), s("22")},
                     {s("arrival"), xbase::datetime::from_parts(ymd(2030, 6, 10), 14)},
                     {s("departure"), xbase::datetime::from_parts(ymd(2030, 6, 13), 10)}, {s("nights"), dec("3")},
                     {s("number"), dec("2")}, {s("match1"), s("SMITH")}, {s("wdate"), xbase::datetime::from_parts(ymd(2030, 5, 1), 9)}});
        reservation(id("R2"), s("1002"), g(2),
                    {{s("regcode"), s("24")}, {s("guest_rco"), g(9)},
                     {s("arrival"), xbase::datetime::from_parts(ymd(2030, 7, 1), 14)},
                     {s("departure"), xbase::datetime::from_parts(ymd(2030, 7, 2), 10)}, {s("nights"), dec("1")},
                     {s("match1"), s("JONES")}, {s("cdate"), xbase::datetime::from_parts(ymd(2030, 6, 20), 9)}});
        path(id("R1"), 1, ymd(2030, 6, 10), 2, 2);
        path(id("R1"), 2, ymd(2030, 6, 12), 1, 1);
        path(id("R2"), 1, ymd(2030, 7, 1), 1, 1);
        journal_line(id("R1"), 1, s("A1"), ymd(2030, 6, 10), 1, dec("10"), s("1"), dec("0"), {{s("reg"), s("1001")}, {s("jselect"), s("X")}});
        journal_line(id("R1"), 1, s("A2"), ymd(2030, 6, 11), 1, dec("20"), s("1"), dec("0"), {{s("reg"), s("1001")}});
        insert(s("s_reser_a"), {{s("ident"), id("R2")}, {s("regdate"), ymd(2030, 7, 1)}, {s("article"), s("TOUR")}, {s("number"), dec("5")}});
        int k = 0;
        for (int m : {5, 6, 6})
            insert(s("s_guest_st"), {{s("guest"), g(2)}, {s("orgc"), s("001")}, {s("firmc"), s("001")}, {s("stayyear"), s("2030")},
                                     {s("staymonth"), QStringLiteral("%1").arg(m, 2, 10, QChar(u'0'))}, {s("regcode"), s("22")},
                                     {s("ident"), id("H1")}, {s("position"), xbase::decimal(++k)}});
        insert(s("s_inquiry"), {{s("reg"), s("I1")}, {s("guest"), g(2)}, {s("inquiry"), ymd(2030, 6, 1)}, {s("catcode"), s("C1")}});
    }
    // `order`: the sort code's order text for the join family (positions 1-40 for guests, 41-90 otherwise)
    selection_request request(const char* join, bool contact = false, const char* order = nullptr)
    {
        selection_request r{open_definition(*this, join), {}, false, {}, contact, ymd(2030, 6, 15)};
        if (order) {
            const bool guests = QByteArray(join) == "05" || QByteArray(join) == "06" || QByteArray(join) == "07";
            r.sort_control = guests ? xbase::padr(s(order), 90) : QString(40, u' ') + s(order);
            r.sort_found = true;
        }
        return r;
    }
    long long run(const selection_request& r) { return guest_selection::run(session(), r); }
    db::cursor& result() { return session().at(s("w_query")); }
    QStringList column(const char* name)
    {
        QStringList out;
        db::cursor& c = result();
        for (bool ok = c.go_top(); ok && !c.eof(); ok = c.skip())
            out << xbase::to_text(c.get(s(name))).trimmed();
        return out;
    }
    bool has(const char* name) { return result().def().field_index(s(name)) >= 0; }
};

}  // namespace

class test_guest_selection : public QObject {
    Q_OBJECT

private slots:
    void every_join_type_with_its_column_names();
    void ranges_and_relative_dates();
    void contact_switch();
    void order_texts_and_column_lists();
    void the_filter_grammar();
};

void test_guest_selection::every_join_type_with_its_column_names()
{
    house h;
    struct {
        const char* join;
        const char* order;
        long long rows;
        const char* first_column;
        QStringList names;        // columns the outputs read
        const char* probe;        // a column and its values in result order
        QStringList values;
    } cases[] = {
        {"05", "name1 DESC", 2, "pkey", {s("guest"), s("name1")}, "name1", {s("Bob"), s("")}},  // Ann is locked against mailings
        {"06", nullptr, 3, "pkey", {s("guest_a"), s("stayyear"), s("staymonth")}, "staymonth", {s("05"), s("06"), s("06")}},
        {"07", nullptr, 1, "pkey", {s("guest"), s("name1")}, "name1", {s("Bob")}},
        {"10", "s_reser.match1", 2, "org_a", {s("org_b"), s("firm_a"), s("ident"), s("match1_a"), s("match2_a")}, "name1", {s("Bob"), s("Ann")}},
        {"12", "s_reser.match1", 2, "org_a", {s("ident"), s("match1_a")}, "name1", {s("Bob"), s("Bob")}},
        {"20", nullptr, 3, "checkio", {s("arrival_a"), s("departure_a"), s("nights_a"), s("number_a"), s("org_a"), s("match1_a")}, "nights_a", {s("2"), s("1"), s("1")}},
        {"40", nullptr, 1, "pkey_a", {s("org_a"), s("guest_a"), s("inquiry")}, "catcode", {s("C1")}},
        {"50", "s_journal.article", 2, "pkey_a", {s("reg_a"), s("reg_b"), s("jselect")}, "reg_a", {s("1001"), s("1001")}},
        {"60", nullptr, 1, "org_a", {s("firm_a"), s("number_a"), s("number_b"), s("article")}, "number_a", {s("5")}},
        {"99", nullptr, 0, "org", {s("descript")}, "org", {}},
        {"88", "guest", 3, "pkey", {s("guest")}, "guest", {s("1"), s("2"), s("3")}},  // no link: every guest meeting the criteria
    };
    for (const auto& c : cases) {
        selection_request r = h.request(c.join, false, c.order);
        QCOMPARE(h.run(r), c.rows);
        QCOMPARE(h.result().def().field(0).name, s(c.first_column));
        for (const QString& n : c.names)
            QVERIFY2(h.has(n.toLatin1().constData()), qPrintable(QString::fromLatin1(c.join) + u' ' + n));
        QVERIFY2(h.column(c.probe) == c.values, qPrintable(QString::fromLatin1(c.join) + u' ' + h.column(c.probe).join(u'|')));
    }
    // join "10": the reservation's house and match name come first, its identity is plain
    h.run(h.request("10", false, "s_reser.reg"));
    QCOMPARE(h.column("match1_a"), (QStringList{s("SMITH"), s("JONES")}));
    QCOMPARE(h.column("ident"), (QStringList{s("R1"), s("R2")}));
    // join "20": the path's dates, the guest's house first
    h.run(h.request("22"));
    QCOMPARE(h.column("arrival_a").size(), 3);
    QVERIFY(h.column("arrival_a").first().contains(s("14:00")));
    QVERIFY(!h.has("contactname"));
}

void test_guest_selection::ranges_and_relative_dates()
{
    // "W": the Monday on or before today plus the offset; "T": today plus the offset
    const xbase::date monday = ymd(2030, 6, 10), sunday = ymd(2030, 6, 16);
    QCOMPARE(guest_selection::bound({}, s("W"), 0, monday), monday);
    QCOMPARE(guest_selection::bound({}, s("W"), 2, monday), ymd(2030, 6, 12));
    QCOMPARE(guest_selection::bound({}, s("W"), 0, sunday), monday);
    QCOMPARE(guest_selection::bound({}, s("t"), -1, sunday), ymd(2030, 6, 15));
    QCOMPARE(guest_selection::bound(ymd(2030, 1, 1), s(" "), 5, sunday), ymd(2030, 1, 1));

    house h;
    struct {
        const char* what;
        std::vector<std::pair<const char*, value>> set;
        long long rows;
    } cases[] = {
        {"open", {}, 2},
        {"arrival range", {{"arrival", value(ymd(2030, 6, 10))}, {"arrival2", value(ymd(2030, 6, 10))}}, 1},
        {"relative arrival: today - 5 .. today (2030-06-15)", {{"arrst", value(s("T"))}, {"arrmo", value(dec("-5"))}, {"arrst2", value(s("T"))}}, 1},
        {"an empty upper date admits only empty", {{"departure2", value(xbase::date())}}, 0},
        {"an empty upper text admits only empty", {{"regcode2", value(s("  "))}}, 0},
        {"reservation type", {{"regcode", value(s("23"))}}, 1},
        {"nights", {{"nights", value(dec("2"))}, {"nights2", value(dec("3"))}}, 1},
        {"guest criterion", {{"guestcode", value(s("VIP"))}, {"guestcode2", value(s("VIP"))}}, 1},
        {"guest criterion empty upper", {{"zip2", value(s(""))}}, 2},  // every guest's zip is empty
        {"another house", {{"firm", value(s("002"))}, {"firm2", value(s("002"))}}, 0},
    };
    for (const auto& c : cases) {
        selection_request r = h.request("10");
        for (const auto& [f, v] : c.set)
            r.def[s(f)] = v;
        const long long n = h.run(r);
        QVERIFY2(n == c.rows, qPrintable(s(c.what) + u' ' + QString::number(n)));
    }
    // journal join: a never changed reservation is found only while the change range starts empty
    selection_request r = h.request("50");
    QCOMPARE(h.run(r), 2LL);
    r.def[s("cdate1")] = value(ymd(2030, 1, 1));
    QCOMPARE(h.run(r), 0LL);
    r = h.request("50");
    r.def[s("jselect")] = value(s("X"));
    QCOMPARE(h.run(r), 1LL);
}

void test_guest_selection::contact_switch()
{
    house h;
    // "10": the reservation guest's contact; R1 names Carla, R2 a guest that does not exist
    QCOMPARE(h.run(h.request("10", true, "s_reser.reg")), 2LL);
    QCOMPARE(h.column("contactname"), (QStringList{s("Dr. Carla Contact"), s("")}));
    QCOMPARE(h.column("contactemail"), (QStringList{s("carla@x"), s("")}));
    // "12": the customer's contact, none named: the customer's own
    QCOMPARE(h.run(h.request("12", true)), 2LL);
    QCOMPARE(h.column("contactname"), (QStringList{s("Bob Jones"), s("Bob Jones")}));
    // "20" with the switch: the reservation comes before the guest, so org_a is the reservation's
    QCOMPARE(h.run(h.request("20", true)), 3LL);
    QCOMPARE(h.result().def().field(54).name, s("org_a"));
    QCOMPARE(h.column("contactname"), (QStringList{s("Dr. Carla Contact"), s("Dr. Carla Contact"), s("")}));
    // "60": the customer is linked and its contact taken
    QCOMPARE(h.run(h.request("60", true)), 1LL);
    QCOMPARE(h.column("contactname"), QStringList{s("Bob Jones")});
}

void test_guest_selection::order_texts_and_column_lists()
{
    house h;
    selection_request r = h.request("10");
    r.sort_found = true;
    r.sort_control = QString(40, u' ') + s("match1");  // positions 41-90 for reservations
    h.run(r);
    QCOMPARE(h.column("match1_a"), (QStringList{s("JONES"), s("SMITH")}));  // the first "match1" is the reservation's
    r.sort_control = QString(40, u' ') + s("s_reser.match1 DESC");
    h.run(r);
    QCOMPARE(h.column("match1_a"), (QStringList{s("SMITH"), s("JONES")}));
    // paths without a sort code: by the path's arrival alone; "arrival" means the path's
    r = h.request("20");
    h.run(r);
    QCOMPARE(h.column("nights_a"), (QStringList{s("2"), s("1"), s("1")}));
    r.sort_found = true;
    r.sort_control = QString(40, u' ') + s("arrival DESC");
    h.run(r);
    QCOMPARE(h.column("nights_a"), (QStringList{s("1"), s("1"), s("2")}));
    // history: last_stay stands for the history month
    r = h.request("06");
    r.sort_found = true;
    r.sort_control = s("last_stay DESC");
    h.run(r);
    QCOMPARE(h.column("staymonth"), (QStringList{s("06"), s("06"), s("05")}));
    // the output type's column list replaces the columns; duplicates still suffixed
    r = h.request("10");
    r.type_columns = s("s_reser.org, s_guest.org, s_guest.name1, reg");
    QCOMPARE(h.run(r), 2LL);
    QStringList names;
    for (const db::field_def& f : h.result().def().fields())
        names << f.name;
    QCOMPARE(names, (QStringList{s("org_a"), s("org_b"), s("name1"), s("reg")}));
    // the joins' own columns hold no bank or card details of the guests; a list that names
    // one gets it
    for (const char* join : {"05", "06", "07", "10", "20", "88"}) {
        h.run(h.request(join));
        for (const char* secret : {"bank", "bankcode", "account", "accountn", "ccname", "ccnumber", "ccexpire", "cctype", "ddebiting"})
            QVERIFY2(!h.has(secret), qPrintable(QString::fromLatin1(join) + u' ' + s(secret)));
    }
    r = h.request("10");
    r.type_columns = s("s_guest.name1, s_guest.bank");
    h.run(r);
    QVERIFY(h.has("bank"));
    // an order or a column list naming what the join does not hold is refused
    for (const char* bad : {"nosuch", "s_reser.match1; DROP TABLE s_guest", "s_journal.article", "(SELECT 1)", "match1 -- x"}) {
        r = h.request("10");
        r.sort_found = true;
        r.sort_control = QString(40, u' ') + s(bad);
        QVERIFY_THROWS_EXCEPTION(query_error, h.run(r));
    }
    r = h.request("10");
    r.type_columns = s("s_reser.*");
    QVERIFY_THROWS_EXCEPTION(query_error, h.run(r));
}

void test_guest_selection::the_filter_grammar()
{
    house h;
    struct {
        const char* text;
        long long rows;  // -1: refused
    } cases[] = {
        {"", 2},
        {"s_reser.regcode = '22'", 1},
        {"s_reser.regcode == \"22\" OR s_reser.nights > 2", 1},
        {"NOT (s_reser.nights >= 3)", 1},
        {"s_reser.nights BETWEEN 1 AND 2", 1},
        {"s_reser.regcode IN ('22', '24') .AND. s_guest.guestcode # 'X'", 2},
        {"UPPER(s_guest.name1) LIKE 'B%'", 1},
        {"TRIM(s_reser.match1) = 'SMITH' AND s_firm.descript <> ''", 1},
        {"s_reser.arrival >= s_reser.wdate", 2},
        {"s_guest.birth = {}", 2},
        {"s_reser.nights = -1", 0},
        {"match2 = ''", -1},                     // in more than one table: name its table
        {"nosuch = 1", -1},
        {"s_journal.article = 'A1'", -1},        // not joined here
        {"s_reser.regcode = '22'; DELETE FROM s_guest", -1},
        {"s_reser.regcode = '22' -- comment", -1},
        {"s_reser.regcode = '22' /* x */", -1},
        {"s_reser.ident IN (SELECT ident FROM s_reser)", -1},
        {"s_reser.regcode = (SELECT regcode FROM s_reser)", -1},
        {"EVALUATE('x')", -1},
        {"s_reser.nights + 1 > 2", -1},
        {"s_reser.regcode = 'unclosed", -1},
        {"s_reser.regcode = '22' AND", -1},
        {"s_reser.regcode = 22", -1},            // the store refuses a text compared with a number
    };
    for (const auto& c : cases) {
        selection_request r = h.request("10");
        r.def[s("sql")] = value(s(c.text));
        if (c.rows < 0) {
            QVERIFY_THROWS_EXCEPTION(query_error, h.run(r));
        } else {
            long long n = -2;
            try {
                n = h.run(r);
            } catch (const query_error& e) {
                QFAIL(qPrintable(s(c.text) + u' ' + e.message));
            }
            QVERIFY2(n == c.rows, c.text);
        }
    }
    // every constant is bound: the statement carries no text of the condition's values
    selection_request r = h.request("10");
    r.def[s("sql")] = value(s("s_reser.match1 = 'O''Brien' OR s_reser.regcode = 'x'"));
    const auto st = guest_selection::statement(h.session().inst().tables(), r);
    QVERIFY(!st.sql.contains(s("Brien")) && !st.sql.contains(s("'x'")));
}

QTEST_MAIN(test_guest_selection)
#include "test_guest_selection.moc"
