// The engines' reads of single stored rows that forms call in place of SQL of their own: a
// house's fields and the houses of one guest file, where a guest is still used (the guest
// file's deletion refusal, in its order), and a reservation head's stored days.
#include <QtTest>

#include <stdexcept>

#include "engines/common/house_row.h"
#include "engines/guests/guest_file.h"
#include "engines/reservation/reser_tables.h"
#include "fixtures/house_fixture.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
QString guest(int n) { return house_fixture::guest_no(n); }
QString ident(const char* tag) { return house_fixture::ident(s(tag)); }

// "label reg org/firm" of a use, "-" for none.
QString shown(const std::optional<engines::guests::guest_use>& u)
{
    return u ? u->label + u' ' + u->reg.trimmed() + u' ' + u->org + u'/' + u->firm : s("-");
}

}  // namespace

class test_stored_rows : public QObject {
    Q_OBJECT

private slots:
    void house_fields();
    void guest_in_use_order();
    void reservation_heads();
};

void test_stored_rows::house_fields()
{
    namespace hr = engines::common::house_row;
    house_fixture h;
    h.house({{s("descript"), value(s("Own house"))}, {s("showgender"), value(s("Y"))}});
    // a second house keeping its guests in the first one's file, and one with a file of its own
    h.house_of(s("002"), s("001"), {{s("orgc"), value(s("001"))}, {s("firmc"), value(s("001"))}});
    h.house_of(s("003"), s("001"));
    db::session& ss = h.session();
    const auto house = [](const char* org, const char* firm) { return framework::house_key(s(org), s(firm)); };

    QCOMPARE(hr::text(ss, house("001", "001"), "descript").trimmed(), s("Own house"));
    QVERIFY(hr::flag(ss, house("001", "001"), "showgender"));
    QVERIFY(!hr::flag(ss, house("002", "001"), "showgender"));
    QVERIFY(hr::stored(ss, house("003", "001")));
    // a house not stored: no value at all, where a stored house's empty field is an empty text
    QVERIFY(!hr::read(ss, house("009", "001"), "descript").has_value());
    QVERIFY(!hr::stored(ss, house("009", "001")));
    QCOMPARE(hr::text(ss, house("009", "001"), "descript"), QString());
    QVERIFY(hr::read(ss, house("002", "001"), "autorefr").has_value());

    const std::vector<framework::house_key> file = hr::of_guest_file(ss, house("001", "001"));
    QCOMPARE(file.size(), size_t(2));
    QVERIFY(file[0] == house("001", "001"));
    QVERIFY(file[1] == house("002", "001"));

    // a field name is one written in the code: anything else never reaches the statement
    for (const char* bad : {"descript FROM s_firm --", "descript,orgc", "", "Descript"})
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, hr::text(ss, house("001", "001"), bad));
}

void test_stored_rows::guest_in_use_order()
{
    house_fixture h;
    h.house();
    h.house_of(s("002"), s("001"), {{s("orgc"), value(s("001"))}, {s("firmc"), value(s("001"))}});
    for (int g = 1; g <= 3; ++g)
        h.guest(guest(g), s("A"));
    db::session& ss = h.session();
    const auto use = [&](int g, bool history = false) {
        return shown(engines::guests::guest_in_use(ss, framework::house_key(s("001"), s("001")), guest(g), history));
    };

    QCOMPARE(use(1), s("-"));
    // an inquiry of the second house
    h.insert(s("s_inquiry"), {{s("org"), value(s("002"))}, {s("firm"), value(s("001"))}, {s("reg"), value(s("I7"))},
                              {s("guest"), value(guest(1))}});
    QCOMPARE(use(1), s("msgbox051 I7 002/001"));
    // a reservation of the same house, the guest its invoice recipient only, comes first
    h.reservation(ident("R2"), s("22"), guest(2), {{s("org"), value(s("002"))}, {s("firm"), value(s("001"))}, {s("guest_i"), value(guest(1))}});
    QCOMPARE(use(1), s("msgbox05 22 002/001"));
    // and a house earlier in key order before it
    h.reservation(ident("R1"), s("11"), guest(1));
    QCOMPARE(use(1), s("msgbox05 11 001/001"));
    QCOMPARE(use(2), s("msgbox05 22 002/001"));

    // a stay history only: asked for where the history is another installation's trace
    h.insert(s("s_guest_st"), {{s("guest"), value(guest(3))}, {s("orgc"), value(s("004"))}, {s("firmc"), value(s("002"))},
                               {s("ident"), value(ident("X1"))}, {s("position"), value(xbase::decimal(1))}, {s("type"), value(s("1"))},
                               {s("reg"), value(s("44"))}});
    QCOMPARE(use(3), s("-"));
    QCOMPARE(use(3, true), s("msgbox05 44 004/002"));
    QVERIFY(engines::guests::guest_stored(ss, framework::house_key(s("001"), s("001")), guest(3)));
    QVERIFY(!engines::guests::guest_stored(ss, framework::house_key(framework::house_key(s("002"), s("001"))), guest(3)));
}

void test_stored_rows::reservation_heads()
{
    using engines::reservation::reser_tables;
    house_fixture h;
    h.house();
    const auto at = [](xbase::date d, int hour) { return value(xbase::datetime::from_parts(d, hour)); };
    h.reservation(ident("R1"), s("1"), guest(1),
                  {{s("arrival"), at(ymd(2030, 6, 10), 14)}, {s("departure"), at(ymd(2030, 6, 12), 10)},
                   {s("nights"), value(xbase::decimal(2))}, {s("number"), value(xbase::decimal(3))}});
    h.reservation(ident("R2"), s("2"), guest(1), {{s("arrival"), at(ymd(2030, 6, 20), 14)}, {s("departure"), at(ymd(2030, 6, 21), 10)}});
    db::session& ss = h.session();

    QVERIFY(reser_tables::head_stored(ss, framework::house_key(s("001"), s("001")), ident("R1")));
    QVERIFY(!reser_tables::head_stored(ss, framework::house_key(s("001"), s("001")), ident("R9")));
    const auto span = reser_tables::stored_span(ss, framework::house_key(s("001"), s("001")), ident("R1"));
    QVERIFY(span.has_value());
    QCOMPARE(span->arrival, ymd(2030, 6, 10));
    QCOMPARE(span->departure, ymd(2030, 6, 12));
    QCOMPARE(span->nights.to_int(), 2LL);
    QCOMPARE(span->number.to_int(), 3LL);
    QVERIFY(!reser_tables::stored_span(ss, framework::house_key(s("001"), s("001")), ident("R9")).has_value());

    // a period touching the first stay's departure day only, and one reaching both
    const auto idents = [&](xbase::date from, xbase::date to) {
        QStringList out;
        for (const auto& r : reser_tables::stored_spans(ss, framework::house_key(s("001"), s("001")), xbase::datetime::from_parts(from, 0),
                                                        xbase::datetime::from_parts(to, 23)))
            out << r.ident.trimmed();
        out.sort();
        return out;
    };
    QCOMPARE(idents(ymd(2030, 6, 12), ymd(2030, 6, 15)), QStringList{s("R1")});
    QCOMPARE(idents(ymd(2030, 6, 1), ymd(2030, 6, 20)), (QStringList{s("R1"), s("R2")}));
    QCOMPARE(idents(ymd(2030, 6, 13), ymd(2030, 6, 19)), QStringList{});
}

QTEST_GUILESS_MAIN(test_stored_rows)
#include "test_stored_rows.moc"
