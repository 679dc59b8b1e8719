// A record's fields read into a struct and written back (db::record_fields): every kind of
// member, the narrowed texts and flags, members the list leaves alone, two desks writing at
// once, and a field the table lacks.
#include <QtTest>

#include <functional>
#include <optional>

#include "db_fixture.h"
#include "platform/db/error.h"
#include "platform/db/record_fields.h"

using namespace db;
using db_test::fixture;
using db_test::ymd;
using xbase::datetime;
using xbase::decimal;

namespace {

// Moves rows between structs and table cursors through lists that pair a field name with a struct
// member, then checks the struct, the raw field text or the error that comes back. Each test
// builds its own fixture, opens one or more desks on it and appends the rows it needs. A struct
// written to the current row can be read back from the same cursor at once, while another desk
// reads it after save(). The lists are shared constants, so changing an entry shifts what several
// tests expect.
QString s(const char* t) { return QString::fromUtf8(t); }
// The parse result is dereferenced without a check, so the text must be a valid decimal.
decimal num(const char* t) { return *decimal::parse(s(t)); }

// Tests fill this by position in braces, so the order of the members matters.
struct code_row {
    QString code, descript;
    decimal price;
    bool valid = false;
    datetime since;
};
// No text mode is given here, so texts come back with their padding: "A1" reads as ten characters.
const record_fields<code_row> code_fields{{"code", &code_row::code}, {"descript", &code_row::descript},
                                          {"price", &code_row::price}, {"valid", &code_row::valid},
                                          {"since", &code_row::since}};

// The same row read otherwise: texts without their blanks, the price's whole part.
struct code_view {
    QString code, descript;
    int whole = 0;
    long long whole_ll = 0;
    QString untouched = s("kept");
};
// One field may feed several members: price is listed twice, and 7.99 gives 7 in the int and in
// the long long.
const record_fields<code_view> view_fields{{"code", &code_view::code, field_as::trimmed},
                                           {"descript", &code_view::descript, field_as::rtrimmed},
                                           {"price", &code_view::whole}, {"price", &code_view::whole_ll}};

struct day_row {
    QString ident;
    xbase::date regdate;
    int position = 0;
    decimal beds;
    bool held = false;  // quota "Y"
};
// The member held takes its value from the field quota, as a letter rather than a logical value.
const record_fields<day_row> day_fields{{"ident", &day_row::ident}, {"regdate", &day_row::regdate},
                                        {"position", &day_row::position}, {"beds", &day_row::beds},
                                        {"quota", &day_row::held, field_as::yes}};

// Catches only the db error and returns a copy, so its message can be checked after the call. Any
// other exception passes through to the test.
std::optional<error> error_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const error& e) {
        return e;
    }
    return std::nullopt;
}

// Empty when nothing was thrown, so a call that wrongly succeeds fails the comparison with an
// expected code.
std::optional<errc> code_of(const std::function<void()>& f)
{
    const auto e = error_of(f);
    return e ? std::optional<errc>(e->code()) : std::nullopt;
}

}  // namespace

class test_db_record_fields : public QObject {
    Q_OBJECT

private slots:
    void every_kind_written_and_read_back();
    void texts_and_numbers_narrowed();
    void flag_letters();
    void two_desks_write_at_once();
    void missing_field_and_no_row();
};

void test_db_record_fields::every_kind_written_and_read_back()
{
    fixture f;
    const datetime at = datetime::from_parts(ymd(2026, 12, 31), 23, 59, 58);
    {
        auto desk = f.open();
        cursor& c = desk->open(s("t_code"));
        c.append();
        code_fields.write(c, {s("A1"), s(" Double room"), num("12.345"), true, at});
        cursor& d = desk->open(s("t_day"));
        d.append();
        // org and firm are not in day_fields, so they are set by hand next to the list's write.
        d.replace(s("org"), s("001"));
        d.replace(s("firm"), s("01"));
        // beds keeps one decimal: 2.25 is read back as 2.3.
        day_fields.write(d, {s("R000017"), ymd(2027, 1, 1), 7, num("2.25"), true});
        c.save();
        d.save();
    }
    // another desk reads what the first stored: padded, rounded to the field's decimals
    auto other = f.open();
    cursor& c = other->open(s("t_code"));
    QVERIFY(c.go_top() && c.on_row());
    const code_row r = code_fields.read(c);
    QCOMPARE(r.code, s("A1        "));
    QCOMPARE(r.descript, s(" Double room        "));
    QCOMPARE(r.price, num("12.35"));
    QVERIFY(r.valid);
    QCOMPARE(r.since, at);
    cursor& d = other->open(s("t_day"));
    QVERIFY(d.go_top() && d.on_row());
    const day_row dr = day_fields.read(d);
    QCOMPARE(dr.ident, s("R000017").leftJustified(17));
    QCOMPARE(dr.regdate, ymd(2027, 1, 1));
    QCOMPARE(dr.position, 7);
    QCOMPARE(dr.beds, num("2.3"));
    QVERIFY(dr.held);
    QCOMPARE(d.text(s("quota")), s("Y"));

    // written back unchanged, the row holds what it held
    code_fields.write(c, r);
    // Compared before save() and, for descript, once more after it. The struct already holds
    // padded text and the rounded 12.35, so a second write must not alter them.
    QCOMPARE(code_fields.read(c).descript, r.descript);
    QCOMPARE(code_fields.read(c).price, r.price);
    c.save();
    QCOMPARE(c.text(s("descript")), s(" Double room        "));
}

void test_db_record_fields::texts_and_numbers_narrowed()
{
    fixture f;
    auto desk = f.open();
    cursor& c = desk->open(s("t_code"));
    // price: the whole part, truncated toward zero as cursor::number(...).to_int() gives it
    const struct {
        const char* code;
        const char* descript;
        const char* price;
        const char* code_trimmed;
        const char* descript_rtrimmed;
        // Truncation differs from rounding in both directions: 7.99 gives 7, not 8, and -3.5 gives
        // -3, not -4.
        int whole;
    } cases[] = {
        {" B2", "  two  ", "7.99", "B2", "  two", 7},
        {"C3", "", "-3.5", "C3", "", -3},
        {"", "x", "0", "", "x", 0},
    };
    for (const auto& k : cases) {
        c.append();
        code_fields.write(c, {s(k.code), s(k.descript), num(k.price), false, {}});
        // A fresh view for each row, so untouched starts as "kept" and any write to it would show.
        code_view v;
        view_fields.read(c, v);
        // Trimming takes blanks from both ends (" B2" gives "B2"), while rtrimmed keeps the
        // leading ones ("  two  " gives "  two").
        QCOMPARE(v.code, s(k.code_trimmed));
        QCOMPARE(v.descript, s(k.descript_rtrimmed));
        QCOMPARE(v.whole, k.whole);
        QCOMPARE(v.whole_ll, (long long)k.whole);
        QCOMPARE(v.untouched, s("kept"));  // not in the list
        QVERIFY(!code_fields.read(c).valid);
        QCOMPARE(code_fields.read(c).since, datetime());
    }
    c.save();
}

void test_db_record_fields::flag_letters()
{
    fixture f;
    auto desk = f.open();
    cursor& d = desk->open(s("t_day"));
    const struct {
        const char* stored;
        bool held;
    } cases[] = {{"Y", true}, {"y", true}, {"N", false}, {" ", false}, {"1", false}};
    for (const auto& k : cases) {
        d.append();
        // Stored as a raw letter, so reading is tested apart from what write() would produce.
        d.replace(s("quota"), s(k.stored));
        QCOMPARE(day_fields.read(d).held, k.held);
    }
    // written as the letter or a blank
    for (const bool held : {true, false}) {
        d.append();
        day_row r;
        r.held = held;
        day_fields.write(d, r);
        // False is written as a blank, although "N" reads as false too.
        QCOMPARE(d.text(s("quota")), held ? s("Y") : s(" "));
    }
}

void test_db_record_fields::two_desks_write_at_once()
{
    fixture f;
    auto a = f.open();
    auto b = f.open();
    cursor& ca = a->open(s("t_code"));
    cursor& cb = b->open(s("t_code"));
    // Both desks append before either saves, so neither new row may take the other's place.
    ca.append();
    code_fields.write(ca, {s("A"), s("desk a"), num("1"), true, {}});
    cb.append();
    code_fields.write(cb, {s("B"), s("desk b"), num("2"), false, {}});
    ca.save();
    cb.save();
    auto reader = f.open();
    cursor& c = reader->open(s("t_code"));
    // The checks by index below need this order: desk a's row first, then desk b's.
    c.set_order(s("lkey"));
    std::vector<code_row> seen;
    for (bool on = c.go_top(); on && !c.eof(); on = c.skip())
        seen.push_back(code_fields.read(c));
    QCOMPARE(seen.size(), size_t(2));
    QCOMPARE(seen[0].descript.trimmed(), s("desk a"));
    QCOMPARE(seen[0].price, num("1"));
    QVERIFY(seen[0].valid);
    QCOMPARE(seen[1].descript.trimmed(), s("desk b"));
    QVERIFY(!seen[1].valid);
}

void test_db_record_fields::missing_field_and_no_row()
{
    fixture f;
    auto desk = f.open();
    cursor& c = desk->open(s("t_code"));
    // Building the list with an unknown field name raises nothing; the name is checked once a
    // cursor is read or written.
    const record_fields<code_row> misspelt{{"code", &code_row::code}, {"descrip", &code_row::descript}};
    // The missing row is reported ahead of the bad name: the same list gives usage here and
    // not_found after append().
    QCOMPARE(code_of([&] { misspelt.read(c); }), std::optional(errc::usage));  // no row yet
    c.append();
    QCOMPARE(code_of([&] { misspelt.read(c); }), std::optional(errc::not_found));
    QCOMPARE(code_of([&] { misspelt.write(c, {}); }), std::optional(errc::not_found));
    const auto e = error_of([&] { misspelt.read(c); });
    // QVERIFY leaves the test when e is empty, so the dereferences below are reached only with an
    // error.
    QVERIFY(e);
    QVERIFY(QString::fromUtf8(e->what()).contains(s("descrip")));
    QVERIFY(QString::fromUtf8(e->what()).contains(s("t_code")));
}

QTEST_GUILESS_MAIN(test_db_record_fields)
#include "test_db_record_fields.moc"
