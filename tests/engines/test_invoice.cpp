// Automatic invoice: room-type positions per night, the article chain with its variants,
// split and first-day articles, child rules, the price cascade, the subtraction of what the
// engine wrote before, the open head and its number, and the two properties every run
// keeps: a run without a change writes nothing, and the engine's lines of all heads always
// sum to the wanted positions while booked heads stay as they were.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "engine_desk.h"
#include "engines/common/dated_values.h"
#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "fixtures/article_price_cases.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/data_stamp.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

namespace {

// Four characters with the trailing blank. The exchange code CHF EUR further down is put together
// from two such four-character names, so the blank belongs to the value.
const QString EUR = QStringLiteral("EUR ");

QString s(const char* t) { return QString::fromLatin1(t); }

// The house with its own cash desk, VAT 19 % and 7 %, room types 1 (article ROOM, one
// person) and 2 (DBL, two persons), and the dated prices of both.
void house_setup(desk& d)
{
    // With this setting at 0 the automatic invoice writes; `runs_that_write_nothing` sets it to 1
    // and expects no line at all. The VAT codes carry their rate in hundredths of a percent, 1900
    // for 19.00 %.
    d.h.house({{s("nelvpos_st"), s("0")}});
    d.h.code(s("vat"), s("19"), s("1900"));
    d.h.code(s("vat"), s("07"), s("0700"));
    d.h.code(s("rtype"), s("1"), s("ROOM"));
    d.h.code(s("rtype"), s("2"), s("DBL"));
    // The article's overnights are the persons that one unit stands for: one DBL line of quantity
    // 1 later counts two arrivals and two overnights.
    d.h.article(s("ROOM"), {{s("vat"), s("19")}, {s("overnights"), dec("1")}, {s("account_j"), s("8000")}});
    d.h.article(s("DBL"), {{s("vat"), s("19")}, {s("overnights"), dec("2")}});
    // Dated well before the stay, so this price is valid on its nights. A later row for the same
    // article takes over from its own date.
    d.h.insert(s("s_pricelist"), {{s("article"), s("ROOM")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("80.00")},
                                  {s("pricec"), EUR}});
    d.h.insert(s("s_pricelist"), {{s("article"), s("DBL")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("120.00")},
                                  {s("pricec"), EUR}});
    // The guest code ABC is what the variant rows by guest code and the guest-type prices are
    // looked up by.
    d.h.guest(house_fixture::guest_no(1), s("ABC"), {{s("language"), s("E ")}, {s("nation2"), s("DE ")}});
}

// R1 with one path of `nights` from arrival1 with `persons` guests and the room-type
// requests given.
void reserve(desk& d, int nights, int persons, const fixtures::row& path_fields = {}, const fixtures::row& head = {})
{
    fixtures::row r{{s("store"), s("Y")},           {s("regcode"), s("01")},   {s("count"), dec("1")},
                    {s("jauto"), s("A")},           {s("st_invoice"), s("Y")}, {s("guest_i"), house_fixture::guest_no(1)},
                    {s("guest_g"), house_fixture::guest_no(1)},
                    {s("arrival"), xbase::datetime::from_parts(arrival1, 14)},
                    {s("departure"), xbase::datetime::from_parts(arrival1.add_days(nights), 10)},
                    {s("nights"), decimal(nights)}, {s("number"), decimal(persons)}};
    // The caller's fields go behind the defaults, so a field can be named twice. The callers rely
    // on the later one winning: `compressed_invoice` passes jauto C although A already stands
    // above, and others replace st_invoice in the same way.
    r.insert(r.end(), head.begin(), head.end());
    d.h.reservation(R1, s("100"), house_fixture::guest_no(1), r);
    d.h.path(R1, 1, arrival1, nights, persons, path_fields);
}

// The engine works from the rows the cursors stand on, so the reservation and its first path are
// sought right after the form is opened. Rows the set-up inserts have to be there before this
// call.
void open(desk& d, const QString& form = s("s_reser"))
{
    d.open(form);
    d.on_head();
    d.on_path(1);
}

// The article lines of R1 in key order: "head:day:article:quantity@price".
QString lines_of(desk& d, bool with_price = true)
{
    QStringList out;
    db::cursor& j = d.c("s_journal");
    const QString k = d.key(R1);
    // The seek takes the reservation's key without a head number and lands on its first line; the
    // walk ends at the first line of another reservation. The cursor also shows lines not saved
    // yet, so the result can be read straight after a run.
    if (j.seek(k))
        while (!j.eof() && j.get(s("ident")).text() == house_fixture::ident(R1)) {
            // Article lines have a blank type. Component lines of a package have type S and are
            // listed by `components_of` instead.
            if (j.get(s("jtype")).text() == u" ") {
                // A line without a benefit date, such as a compressed or balancing one, shows an
                // empty day: 1::ROOM:3.
                const date day = j.get(s("jben_date")).as_date();
                QString item = QStringLiteral("%1:%2:%3:%4")
                                   .arg(num(j.get(s("jnumber")).number()))
                                   .arg(day.empty() ? QString() : QString::number(day.day()))
                                   .arg(xbase::rtrim(j.get(s("article")).text()))
                                   .arg(num(j.get(s("jquantity")).number()));
                if (with_price)
                    item += u'@' + j.get(s("pricea")).number().rescale(2).to_qstring();
                out << item;
            }
            j.skip();
        }
    return out.join(u',');
}

decimal stored_number(desk& d, const char* sql)
{
    // Reads what is stored, not what waits in the cursors' buffers, which lets a test tell a
    // written head from a pending one. The first row's first column counts; anything that is not
    // numeric, such as the NULL of a MAX over no rows, gives 0.
    decimal out;
    d.h.session().read_rows(QString::fromLatin1(sql), {}, [&](const std::vector<xbase::value>& r) {
        out = r[0].is_numeric() ? r[0].number() : decimal();
        return false;
    });
    return out;
}

// The Julian day number, so that days of different months cannot meet under one key when it is
// joined with an article code.
QString day_key(const date& d) { return QString::number(d.jdn()); }

// Changes a stored row (a row the house set-up made) as a maintenance form would.
void update(desk& d, const QString& table, const QString& key, const fixtures::row& fields)
{
    // Works on a cursor under an alias of its own, opened once and used again, so the desk's
    // cursors keep their places. The change is saved at once and does not wait for the desk's own
    // save.
    const QString alias = QStringLiteral("fx_u_") + table;
    db::cursor& c = d.h.session().is_open(alias) ? d.h.session().at(alias) : d.h.session().open(table, alias);
    c.set_order(QStringLiteral("lkey"));
    QVERIFY(c.seek(key, db::seek_mode::exact));
    for (const auto& [f, v] : fields)
        c.replace(f, v);
    c.save();
}

void article(desk& d, const QString& code, const fixtures::row& fields)
{
    // The key needs the code padded to eight characters. The row is looked up first, because the
    // set-up already made ROOM and DBL: an existing article gets just the named fields changed, a
    // new one is inserted.
    const QString key = d.h.org() + d.h.firm() + xbase::padr(code, 8);
    bool exists = false;
    d.h.session().read_rows(QStringLiteral("SELECT article FROM s_article WHERE article = ?"), {xbase::padr(code, 8)},
                            [&](const std::vector<xbase::value>&) {
                                exists = true;
                                return false;
                            });
    if (exists)
        update(d, QStringLiteral("s_article"), key, fields);
    else
        d.h.article(code, fields);
}

// The cursors read again what is stored (after the billing page booked a head).
void reread(desk& d)
{
    // Work cursors are left out, since they have no stored table to be read from again. Afterwards
    // the head and the path are sought anew, because the next run starts from those rows.
    for (db::cursor* c : d.h.session().cursors())
        if (!c->is_work())
            c->refresh();
    d.on_head();
    d.on_path(1);
}

// Changes the path in the buffer only. The run has to see an edit that is not saved yet, just as
// it would while somebody types.
void set_path(desk& d, const fixtures::row& fields)
{
    db::cursor& p = d.c("s_reser_p");
    for (const auto& [f, v] : fields)
        p.replace(f, v);
}

}  // namespace

// Each slot has its rows in the slot of the same name with _data, where there is one; the column
// names there must match the names fetched in the test. `init` and `cleanup` run around every
// single row, so no row sees the settings or the clock of another.
class test_invoice : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Tests change settings such as g_roomjourna and g_boardtypea in the global state;
        // starting from an empty one keeps these changes from reaching the next row.
        framework::g() = {};
        framework::g().inst.g_currency = EUR;
        framework::g().user.g_user = xbase::padr(s("ANNA"), 10);
        // Nine days before the usual arrival, so the stay lies ahead. Tests that need a departed
        // guest move the clock themselves, and `cleanup` gives the real one back.
        os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
    }
    void cleanup() { os::clock::reset(); }

    void room_type_positions_data();
    void room_type_positions();
    void board_positions_data();
    void board_positions();
    void package_positions_data();
    void package_positions();
    void room_positions_data();
    void room_positions();
    void rooms_and_events_of_some_paths();
    void house_and_tourist_tax_data();
    void house_and_tourist_tax();
    void price_record_positions_data();
    void price_record_positions();
    void price_rule_cases_data();
    void price_rule_cases();
    void price_record_price_follows();
    void runs_under_the_context_state();
    void free_places_data();
    void free_places();
    void package_split_data();
    void package_split();
    void many_package_lines_data();
    void many_package_lines();
    void component_lines_by_period_data();
    void component_lines_by_period();
    void discount_lines_data();
    void discount_lines();
    void tourist_tax_lines_data();
    void tourist_tax_lines();
    void tourist_tax_expression_fails_data();
    void tourist_tax_expression_fails();
    void meeting_positions_data();
    void meeting_positions();
    void conference_room_cut_at_91_days();
    void vat_breakdown_data();
    void vat_breakdown();
    void dated_values();
    void price_cascade_data();
    void price_cascade();
    void guest_price_rounding_data();
    void guest_price_rounding();
    void article_chain_data();
    void article_chain();
    void packages_of_each_path_data();
    void packages_of_each_path();
    void formula_files();
    void child_rules_data();
    void child_rules();
    void open_head_and_its_fields();
    void runs_that_write_nothing_data();
    void runs_that_write_nothing();
    void shortened_after_booking();
    void balancing_positions_in_the_run_data();
    void balancing_positions_in_the_run();
    void invoice_mode_off_zeroes_open_lines();
    void compressed_invoice();
    void fifth_rate_stops_the_run();
    void properties_over_a_sequence_of_changes();
    void two_desks_open_the_first_head();
    void article_rows_kept_by_their_count();
    void save_failing_in_its_last_table();
};

// --- room types ------------------------------------------------------------------------------

void test_invoice::room_type_positions_data()
{
    QTest::addColumn<QString>("path");  // field=value;...
    QTest::addColumn<QString>("house");
    QTest::addColumn<QString>("lines");
    QTest::newRow("requested one room") << "rtr1=1" << "" << "1:10:ROOM:1@80.00,1:11:ROOM:1@80.00";
    // The booked number wins over the requested one and a part of a room counts whole: 1.5 becomes
    // 2.
    QTest::newRow("booked 1.5 rooms over 1 requested: 2") << "rtr2=1;rtb2=1.5" << "" << "1:10:DBL:2@120.00,1:11:DBL:2@120.00";
    QTest::newRow("booked 0.001 room counts whole") << "rtb1=0.001" << "" << "1:10:ROOM:1@80.00,1:11:ROOM:1@80.00";
    // The exchange fields are added to the booked rooms: type 1 has 1 - 1 = 0 and drops out, type
    // 2 has 0 + 1 = 1 and is billed at its own price.
    QTest::newRow("sold as another type") << "rtb1=1;rtex1=-1;rtex2=1" << "" << "1:10:DBL:1@120.00,1:11:DBL:1@120.00";
    QTest::newRow("two types, type order") << "rtr2=1;rtr1=2" << "" << "1:10:DBL:1@120.00,1:10:ROOM:2@80.00,1:11:DBL:1@120.00,1:11:ROOM:2@80.00";
    // The channel's stay covers the night from the 10th to the 11th, so only the night of the 11th
    // is left for the house to bill.
    QTest::newRow("channel night not billed") << "rtr1=1;int_arr=2030-06-10;int_dep=2030-06-11" << "" << "1:11:ROOM:1@80.00";
    QTest::newRow("bed-category house bills beds") << "rtr1=1;nbrt1=3" << "K" << "1:10:ROOM:3@80.00,1:11:ROOM:3@80.00";
    QTest::newRow("without nights nothing") << "rtr1=1;nights=0" << "" << "";
}

void test_invoice::room_type_positions()
{
    QFETCH(QString, path);
    QFETCH(QString, house);
    QFETCH(QString, lines);
    desk d;
    house_setup(d);
    // The house type stands in the fifth character, hence the four blanks. The column is only
    // asked whether it is empty.
    if (!house.isEmpty())
        d.h.house({{s("nelvpos_st"), s("0")}, {s("housetype2"), s("    K")}});
    fixtures::row fields;
    for (const QString& item : path.split(u';', Qt::SkipEmptyParts)) {
        const QString f = item.section(u'=', 0, 0), v = item.section(u'=', 1);
        // A value with a hyphen is a date only at ten characters: 2030-06-10 is one, while -1 in
        // rtex1=-1 goes on to be read as a number.
        if (v.contains(u'-') && v.size() == 10)
            fields.emplace_back(f, ymd(v.left(4).toInt(), v.mid(5, 2).toInt(), v.mid(8, 2).toInt()));
        else
            fields.emplace_back(f, dec(v.toLatin1().constData()));
    }
    reserve(d, 2, 2, fields);
    open(d);
    QVERIFY2(d.hq->invoice(), qPrintable(d.hq->last_error()));
    QCOMPARE(lines_of(d), lines);
}

// --- board -------------------------------------------------------------------------------------

void test_invoice::board_positions_data()
{
    // Board rows of a two-night stay (10 and 11 June HP for 2, the departure day without
    // board); "hand" adds a row by hand on the 11th with one breakfast in slot 1.
    QTest::addColumn<QString>("setting");  // boardtypea
    QTest::addColumn<QString>("shift");    // control 110 of HP
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("lines");
    QTest::newRow("board type per row") << "N" << " " << "" << "10:HALF:2,11:HALF:2";
    QTest::newRow("dated the day after") << "N" << "1" << "" << "11:HALF:2,12:HALF:2";
    QTest::newRow("channel night") << "N" << " " << "channel" << "11:HALF:2";
    // The Y has the meal types billed beside the board type, and the 3 says from which slot on.
    // Lunch sits in slot 3, so it appears with quantity 2 on both nights.
    QTest::newRow("meal types of every row from slot 3") << "Y3" << " " << "" << "10:HALF:2,10:LUNCH:2,11:HALF:2,11:LUNCH:2";
    QTest::newRow("meal types still in the channel night") << "Y3" << " " << "channel" << "10:LUNCH:2,11:HALF:2,11:LUNCH:2";
    QTest::newRow("a row by hand bills its meals") << "N" << " " << "hand" << "10:HALF:2,11:BREAKF:1,11:HALF:2";
    // The package already contains the board of the stay, so the HALF lines go; the row added by
    // hand comes on top and keeps its breakfast.
    QTest::newRow("beside a package only the row by hand") << "N" << " " << "hand;package" << "11:BREAKF:1";
    QTest::newRow("voided stay: nothing") << "N" << " " << "voided" << "";
    QTest::newRow("board without room types") << "N" << " " << "board only" << "10:HALF:2,11:HALF:2";
}

void test_invoice::board_positions()
{
    QFETCH(QString, setting);
    QFETCH(QString, shift);
    QFETCH(QString, extra);
    QFETCH(QString, lines);
    // The first character is the switch, the rest the slot number: Y3 gives Y and 3, N alone gives
    // N and 0.
    framework::g().inst.g_boardtypea = setting.left(1);
    framework::g().inst.g_boardtypen = setting.size() > 1 ? decimal(setting.mid(1).toInt()) : decimal();
    desk d;
    house_setup(d);
    // The control text is read by position: 96 blanks, the article in 97 to 104, five blanks, and
    // the shift in character 110. A shift of 1 dates each line a day later, so the nights of the
    // 10th and 11th show as 11 and 12.
    d.h.code(s("boardtype"), s("HP"), QString(96, u' ') + s("HALF    ") + s("     ") + shift);
    d.h.code(s("type1"), s("BRK"), s("BREAKF"));
    d.h.code(s("type3"), s("LUN"), s("LUNCH"));
    for (const char* a : {"HALF", "BREAKF", "LUNCH", "PACK"})
        d.h.article(s(a), {{s("vat"), s("07")}, {s("overnights"), dec("1")}});
    fixtures::row path{{s("boardtype"), s("HP")}};
    fixtures::row head;
    // A channel stay of one night, the first one.
    if (extra.contains(s("channel")))
        path.insert(path.end(), {{s("int_arr"), arrival1}, {s("int_dep"), arrival1.add_days(1)}});
    if (extra.contains(s("package")))
        head.emplace_back(s("inclusive"), s("PACK"));
    if (extra.contains(s("voided")))
        head.emplace_back(s("st_invoice"), s("S"));
    if (extra.contains(s("board only")))
        head.emplace_back(s("st_invoice"), s("B"));
    reserve(d, 2, 2, path, head);
    // The third row is the departure day, with a blank board type and quantities of 0, and must
    // give no line. The first two carry half board and a lunch for two persons.
    for (int n = 0; n < 3; ++n)
        d.h.insert(s("s_reser_bo"), {{s("ident"), house_fixture::ident(R1)}, {s("pos"), dec("1")}, {s("regdate"), arrival1.add_days(n)},
                                     {s("position"), s("0001")}, {s("boardtype"), n < 2 ? s("HP") : s("  ")},
                                     {s("quantity"), decimal(n < 2 ? 2 : 0)}, {s("type3"), n < 2 ? s("LUN") : s("")},
                                     {s("quantity3"), decimal(n < 2 ? 2 : 0)}});
    // Has no board type and a different position from the generated rows. Its one breakfast in
    // slot 1 is billed even where the setting leaves the meal types out.
    if (extra.contains(s("hand")))
        d.h.insert(s("s_reser_bo"), {{s("ident"), house_fixture::ident(R1)}, {s("pos"), dec("1")}, {s("regdate"), arrival1.add_days(1)},
                                     {s("position"), s("0006")}, {s("type1"), s("BRK")}, {s("quantity1"), dec("1")}});
    open(d);
    QVERIFY2(d.hq->invoice(), qPrintable(d.hq->last_error()));
    QStringList out;
    // Drops the head number in front; what stays is day, article and quantity.
    for (const QString& l : lines_of(d, false).split(u',', Qt::SkipEmptyParts))
        out << l.section(u':', 1, 3);
    QCOMPARE(out.join(u','), lines);
}

// --- packages, rooms, house, tourist tax, price records, free places -------------------------

namespace {

// The article lines of R1 as "day:article:quantity" (with the room mark when asked).
QString positions(desk& d, bool marks = false)
{
    QStringList out;
    db::cursor& j = d.c("s_journal");
    if (j.seek(d.key(R1)))
        for (; !j.eof() && j.get(s("ident")).text() == house_fixture::ident(R1); j.skip()) {
            const date day = j.get(s("jben_date")).as_date();
            QString item = QStringLiteral("%1:%2:%3").arg(day.empty() ? QString() : QString::number(day.day()),
                                                          xbase::rtrim(j.get(s("article")).text()),
                                                          num(j.get(s("jquantity")).number()));
            if (marks)
                item += u':' + j.get(s("room")).text().trimmed();
            out << item;
        }
    // Sorted as text, so the expected strings do not depend on the journal's key order. Unlike
    // `lines_of`, this takes lines of every type.
    out.sort();
    return out.join(u',');
}

// Two days before a Saturday, for the packages that may only begin on one.
const date thursday = ymd(2030, 6, 13);

}  // namespace

void test_invoice::package_positions_data()
{
    QTest::addColumn<QString>("package");  // pricetype/length/weekday/addday
    QTest::addColumn<int>("nights");
    QTest::addColumn<bool>("from_thursday");
    QTest::addColumn<QString>("lines");
    QTest::newRow("per person and night") << "05/0//" << 3 << false << "10:PACK:2,11:PACK:2,12:PACK:2";
    QTest::newRow("per night") << "20/0//" << 3 << false << "10:PACK:1,11:PACK:1,12:PACK:1";
    // Ten nights hold one package of seven. The nights of the 17th, 18th and 19th remain and are
    // billed by the additional article, for two persons each, while the package itself is billed
    // once.
    QTest::newRow("weekly with additional days") << "25/7//EXTRA" << 10 << false << "10:PACK:1,17:EXTRA:2,18:EXTRA:2,19:EXTRA:2";
    // A stay of five nights is shorter than the package, yet one package is billed; without this a
    // short stay would bring no line.
    QTest::newRow("the first package may exceed the stay") << "25/7//" << 5 << false << "10:PACK:1";
    // Arrival is Thursday the 13th. The nights before Saturday the 15th are additional days, the
    // package covers the 15th to the 21st, and the 22nd is the one night left over.
    QTest::newRow("weekly from Saturday") << "08/7/6/EXTRA" << 10 << true << "13:EXTRA:2,14:EXTRA:2,15:PACK:2,22:EXTRA:2";
    // The Saturday is the 15th, but seven nights from it would end on the 22nd, after the
    // departure on the 18th. With a fixed weekday the package may not exceed the stay, so all five
    // nights are additional days.
    QTest::newRow("no whole week from Saturday fits") << "08/7/6/EXTRA" << 5 << true
                                                     << "13:EXTRA:2,14:EXTRA:2,15:EXTRA:2,16:EXTRA:2,17:EXTRA:2";
    QTest::newRow("once per person") << "10/0//" << 4 << false << "10:PACK:2";
    QTest::newRow("without nights nothing") << "05/0//" << 0 << false << "";
}

void test_invoice::package_positions()
{
    QFETCH(QString, package);
    QFETCH(int, nights);
    QFETCH(bool, from_thursday);
    QFETCH(QString, lines);
    desk d;
    house_setup(d);
    const QStringList p = package.split(u'/');
    d.h.article(s("PACK"), {{s("vat"), s("07")}, {s("st_incl"), s("Y")}, {s("pricetype"), p[0]}, {s("length"), decimal(p[1].toInt())},
                            {s("weekday"), p[2]}, {s("addday"), p[3]}, {s("overnights"), dec("1")}});
    d.h.article(s("EXTRA"), {{s("vat"), s("07")}, {s("overnights"), dec("1")}});
    const date arr = from_thursday ? thursday : arrival1;
    // The shifted dates go to the path alone, while the reservation keeps its usual arrival. The
    // packages must therefore be counted from the path's own arrival.
    reserve(d, nights, 2, {{s("rtr1"), dec("1")}, {s("arrival"), xbase::datetime::from_parts(arr, 14)},
                           {s("departure"), xbase::datetime::from_parts(arr.add_days(nights), 10)}},
            {{s("inclusive"), s("PACK")}});
    open(d);
    QVERIFY2(d.hq->invoice(), qPrintable(d.hq->last_error()));
    // the room type is not billed beside the package
    QCOMPARE(positions(d), lines);
}

void test_invoice::room_positions_data()
{
    QTest::addColumn<QString>("marks");     // roomjourna
    QTest::addColumn<QString>("articlen");  // the room's per-person article
    QTest::addColumn<bool>("private_room");
    QTest::addColumn<QString>("lines");
    QTest::newRow("unmarked") << "N" << "PP" << false << "10:PP:2:,10:RART:1:,11:PP:2:,11:RART:1:";
    QTest::newRow("room numbers") << "Y" << "PP" << false << "10:PP:2:101,10:RART:1:101,11:PP:2:101,11:RART:1:101";
    QTest::newRow("persons in the room") << "P" << "PP" << false << "10:PP:2:,10:RART:1:pax2,11:PP:2:,11:RART:1:pax2";
    QTest::newRow("persons and room type") << "T" << "" << false << "10:RART:1:pax2t1,11:RART:1:pax2t1";
    // The minus sign bills the beds filled up instead of the persons: the booking has two beds, of
    // which bfill names one, so PP has quantity 1 instead of 2.
    QTest::newRow("fill-up beds") << "N" << "-PP" << false << "10:PP:1:,10:RART:1:,11:PP:1:,11:RART:1:";
    // A path marked private takes the room's articlepr in place of its per-person article; the
    // article of the room itself is not touched by that.
    QTest::newRow("private room") << "N" << "PP" << true << "10:PRIV:2:,10:RART:1:,11:PRIV:2:,11:RART:1:";
}

void test_invoice::room_positions()
{
    QFETCH(QString, marks);
    QFETCH(QString, articlen);
    QFETCH(bool, private_room);
    QFETCH(QString, lines);
    framework::g().inst.g_roomjourna = marks;
    desk d;
    house_setup(d);
    for (const char* a : {"RART", "PP", "PRIV"})
        d.h.article(s(a), {{s("vat"), s("19")}, {s("overnights"), dec("1")}});
    d.h.room(s("101"), 2, 1);
    // The three articles go onto the stored room before the desk opens. Each data row varies only
    // articlen and the marks.
    update(d, s("s_room"), d.h.org() + d.h.firm() + xbase::padr(s("101"), 9),
           {{s("article"), s("RART")}, {s("articlen"), articlen}, {s("articlepr"), s("PRIV")}});
    reserve(d, 2, 2, {{s("private"), private_room}});
    d.h.booking(R1, 1, s("101"), {{s("beds"), dec("2")}, {s("bfill"), dec("1")}, {s("rtypeused"), s("*")}});
    open(d);
    QVERIFY2(d.hq->invoice(), qPrintable(d.hq->last_error()));
    QCOMPARE(positions(d, true), lines);
    // The room's line has quantity 1, but its overnights are 2, the two beds of the booking,
    // although the article itself counts one.
    if (marks == u"Y") {
        QVERIFY(d.c("s_journal").locate(s("article = 'RART'")));
        QCOMPARE(num(d.c("s_journal").get(s("overnights")).number()), s("2"));
    }
}

// The run walks the room bookings and the attraction events once over the reservation:
// each path bills its own, a path without any bills none, and a booking typed in the edit
// and not saved yet counts as a stored one.
void test_invoice::rooms_and_events_of_some_paths()
{
    framework::g().inst.g_roomjourna = s("Y");
    desk d;
    house_setup(d);
    d.h.article(s("RART"), {{s("vat"), s("19")}, {s("overnights"), dec("1")}});
    d.h.article(s("BOAT"), {{s("vat"), s("19")}});
    for (const char* r : {"101", "102"}) {
        d.h.room(s(r), 2, 1);
        update(d, s("s_room"), d.h.org() + d.h.firm() + xbase::padr(s(r), 9), {{s("article"), s("RART")}});
    }
    d.h.insert(s("s_attract"), {{s("attract"), s("BOAT")}, {s("article"), s("BOAT")}, {s("paygrp"), dec("0")}});
    reserve(d, 2, 2, {}, {{s("count"), dec("3")}});
    d.h.path(R1, 2, arrival1, 2, 2, {{s("count"), dec("2")}});
    d.h.path(R1, 3, arrival1, 2, 2, {{s("count"), dec("3")}});
    d.h.booking(R1, 2, s("101"), {{s("beds"), dec("2")}, {s("rtypeused"), s("*")}});
    d.h.insert(s("s_attrevent"), {{s("type"), s("R")}, {s("ident"), house_fixture::ident(R1)}, {s("position"), dec("2")},
                                  {s("attrpos"), dec("1")}, {s("attract"), s("BOAT")}, {s("regdate"), arrival1.add_days(1)},
                                  {s("numberat"), dec("3")}});
    open(d);
    // The booking for path 3 is typed into the cursor and not saved. It needs org, firm, ident and
    // position to be found as part of this reservation, so they are filled like any other field.
    db::cursor& hq = d.c("s_reser_hq");
    hq.append();
    for (const auto& [field, value] : fixtures::row{{s("org"), d.h.org()}, {s("firm"), d.h.firm()}, {s("ident"), house_fixture::ident(R1)},
                                                    {s("position"), dec("3")}, {s("room"), s("102")}, {s("beds"), dec("2")},
                                                    {s("rtypeused"), s("*")}})
        hq.replace(field, value);
    QVERIFY2(d.hq->invoice(), qPrintable(d.hq->last_error()));
    QStringList lines;
    db::cursor& j = d.c("s_journal");
    if (j.seek(d.key(R1)))
        for (; !j.eof() && j.get(s("ident")).text() == house_fixture::ident(R1); j.skip())
            lines << QStringLiteral("%1:%2:%3:%4:%5")
                         .arg(num(j.get(s("position")).number()), QString::number(j.get(s("jben_date")).as_date().day()),
                              xbase::rtrim(j.get(s("article")).text()), num(j.get(s("jquantity")).number()),
                              j.get(s("room")).text().trimmed());
    lines.sort();
    // Path 1 has neither room nor event and gives no line. Path 2 has the stored booking of room
    // 101 and three boat places on the 11th, path 3 the typed booking of room 102.
    QCOMPARE(lines.join(u','), s("2:10:RART:1:101,2:11:BOAT:3:,2:11:RART:1:101,3:10:RART:1:102,3:11:RART:1:102"));
}

void test_invoice::house_and_tourist_tax_data()
{
    QTest::addColumn<QString>("ltax");
    QTest::addColumn<bool>("channel");  // the first two nights sold through a channel
    QTest::addColumn<QString>("lines");
    QTest::newRow("adults and children") << "TAX" << false
                                         << "10:HOUSE:3,10:TAX:2,10:TAXC:1,11:TAX:2,11:TAXC:1,12:TAX:2,12:TAXC:1";
    // The channel has the nights of the 10th and 11th, so the tax is left for the 12th. The house
    // article belongs to the arrival day and goes with it.
    QTest::newRow("channel nights not charged") << "TAX" << true << "12:TAX:2,12:TAXC:1";
    // The star in front of the article charges the tax in channel nights too. It does not bring
    // back the house article, which is missing in both channel rows.
    QTest::newRow("channel nights charged") << "*TAX" << true << "10:TAX:2,10:TAXC:1,11:TAX:2,11:TAXC:1,12:TAX:2,12:TAXC:1";
}

void test_invoice::house_and_tourist_tax()
{
    QFETCH(QString, ltax);
    QFETCH(bool, channel);
    QFETCH(QString, lines);
    desk d;
    house_setup(d);
    d.h.house({{s("nelvpos_st"), s("0")}, {s("article"), s("HOUSE")}, {s("ltax"), ltax}, {s("ltax1"), s("TAXC")}});
    for (const char* a : {"HOUSE", "TAX", "TAXC"})
        d.h.article(s(a), {{s("vat"), s("07")}});
    // One of the three guests is a child of the first group, so TAX has quantity 2 and TAXC
    // quantity 1.
    fixtures::row path{{s("children1"), dec("1")}};
    if (channel)
        path.insert(path.end(), {{s("int_arr"), arrival1}, {s("int_dep"), arrival1.add_days(2)}});
    reserve(d, 3, 3, path);
    open(d);
    QVERIFY2(d.hq->invoice(), qPrintable(d.hq->last_error()));
    QCOMPARE(positions(d), lines);
    // tourist taxes are never split per path
    QVERIFY(d.c("s_journal").locate(s("article = 'TAX'")));
    QCOMPARE(num(d.c("s_journal").get(s("position")).number()), s("0"));
}

void test_invoice::price_record_positions_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("billtimes");
    QTest::addColumn<QString>("inp_pr");
    QTest::addColumn<QString>("lines");  // day:article:quantity:mark@price
    // Two guests on two nights give quantity 2 a night. The mark #1 is the number of the price
    // record, and billtimes 0 counts as once.
    QTest::newRow("per guest and night") << "10" << "0" << "Y" << "10:BRK:2:#1@9.50,11:BRK:2:#1@9.50";
    QTest::newRow("the day after each night") << "11" << "0" << "Y" << "11:BRK:2:#1@9.50,12:BRK:2:#1@9.50";
    // Two guests times billtimes 2 give quantity 4, on the departure day, the 12th.
    QTest::newRow("once on departure, twice") << "21" << "2" << "Y" << "12:BRK:4:#1@9.50";
    QTest::newRow("once for the reservation") << "40" << "0" << "Y" << "10:BRK:1:#1@9.50";
    // An article without price entry ignores the 9.50 of the record: the line takes the list price
    // 4.00 and carries no mark of the record.
    QTest::newRow("without price entry: list price") << "10" << "0" << "N" << "10:BRK:2:@4.00,11:BRK:2:@4.00";
    // A negative number of times turns the quantity round, 2 times -1, and leaves the price
    // positive.
    QTest::newRow("negative times") << "20" << "-1" << "Y" << "10:BRK:-2:#1@9.50";
    QTest::newRow("no billing rule: no position") << "" << "0" << "Y" << "";
}

void test_invoice::price_record_positions()
{
    QFETCH(QString, rule);
    QFETCH(QString, billtimes);
    QFETCH(QString, inp_pr);
    QFETCH(QString, lines);
    desk d;
    house_setup(d);
    d.h.article(s("BRK"), {{s("vat"), s("07")}, {s("inp_pr"), inp_pr}});
    d.h.insert(s("s_pricelist"), {{s("article"), s("BRK")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("4.00")},
                                  {s("pricec"), EUR}});
    reserve(d, 2, 2);
    d.h.insert(s("s_reser_pr"), {{s("ident"), house_fixture::ident(R1)}, {s("itemid"), dec("1")}, {s("article"), s("BRK")},
                                 {s("billit"), rule}, {s("billtimes"), dec(billtimes.toLatin1().constData())},
                                 {s("pricea"), dec("9.50")}, {s("pricec"), EUR}});
    open(d);
    QVERIFY2(d.hq->invoice(), qPrintable(d.hq->last_error()));
    QStringList out;
    db::cursor& j = d.c("s_journal");
    if (j.seek(d.key(R1)))
        for (; !j.eof() && j.get(s("ident")).text() == house_fixture::ident(R1); j.skip())
            out << QStringLiteral("%1:%2:%3:%4@%5")
                       .arg(j.get(s("jben_date")).as_date().day())
                       .arg(xbase::rtrim(j.get(s("article")).text()), num(j.get(s("jquantity")).number()),
                            j.get(s("room")).text().trimmed(), j.get(s("pricea")).number().rescale(2).to_qstring());
    QCOMPARE(out.join(u','), lines);
}

void test_invoice::price_rule_cases_data()
{
    QTest::addColumn<int>("k");
    // The rows come from a table shared with the article page, so that page and invoice are held
    // to the same prices. A case added there is tested here without any change.
    for (int k = 0; k < int(article_price_cases().size()); ++k)
        QTest::newRow(article_price_cases()[size_t(k)].name) << k;
}

// The table the article page shows its prices by: each position of the row bills that price.
void test_invoice::price_rule_cases()
{
    QFETCH(int, k);
    const article_price_case& c = article_price_cases()[size_t(k)];
    desk d;
    house_setup(d);
    d.h.article(s("BRK"), {{s("vat"), s("07")}, {s("inp_pr"), s(c.inp_pr)}, {s("inp_prt"), s(c.inp_prt)}});
    d.h.insert(s("s_pricelist"), {{s("article"), s("BRK")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("4.00")},
                                  {s("pricec"), EUR}});
    reserve(d, 2, 2);
    d.h.insert(s("s_reser_pr"), {{s("ident"), house_fixture::ident(R1)}, {s("itemid"), dec("1")}, {s("article"), s("BRK")},
                                 {s("billit"), s(c.billit)}, {s("pricea"), dec(c.row_price)}, {s("pricec"), EUR}});
    open(d);
    QVERIFY2(d.hq->invoice(), qPrintable(d.hq->last_error()));
    db::cursor& j = d.c("s_journal");
    // The key without a head number finds the first line of the reservation, and its price stands
    // for the case.
    QVERIFY(j.seek(d.key(R1)));
    QCOMPARE(j.get(s("article")).text().trimmed(), s("BRK"));
    QCOMPARE(j.get(s("pricea")).number().rescale(2).to_qstring(), s(c.price));
}

void test_invoice::price_record_price_follows()
{
    // A run whose only news is a changed price of a price record writes that price, and a
    // run after it writes nothing.
    desk d;
    house_setup(d);
    d.h.article(s("BRK"), {{s("vat"), s("07")}, {s("inp_pr"), s("Y")}});
    reserve(d, 2, 2);
    d.h.insert(s("s_reser_pr"), {{s("ident"), house_fixture::ident(R1)}, {s("itemid"), dec("1")}, {s("article"), s("BRK")},
                                 {s("billit"), s("10")}, {s("pricea"), dec("9.50")}, {s("pricec"), EUR}});
    open(d);
    QVERIFY2(d.hq->invoice(), qPrintable(d.hq->last_error()));
    d.save();
    QVERIFY(d.hq->invoice());
    QVERIFY(!d.pending());
    db::cursor& pr = d.c("s_reser_pr");
    // The record number is right-aligned in five characters within the key.
    QVERIFY(pr.seek(d.key(R1) + s("    1")));
    // Stays in the buffer: the run has to take the price somebody has just typed, before it is
    // stored. The save further down then writes the price record and the lines together.
    pr.replace(s("pricea"), dec("10.00"));
    QVERIFY(d.hq->invoice());
    QCOMPARE(lines_of(d), s("1:10:BRK:2@10.00,1:11:BRK:2@10.00"));
    d.save();
    QVERIFY(d.hq->invoice());
    QVERIFY(!d.pending());
}

void test_invoice::runs_under_the_context_state()
{
    // An engine over a context with a state of its own (an importer's) stamps the head and
    // lines it writes with that state's user, not the program's signed-on one, and names
    // that state's house currency on the head.
    desk d;
    house_setup(d);
    reserve(d, 2, 2, {{s("rtr1"), dec("1")}});
    open(d);
    // A copy, so the user and the currency set below do not reach the program's own state. The
    // last check of this test depends on that.
    framework::globals importer = framework::g();
    importer.user.g_user = xbase::padr(s("BERT"), 10);
    importer.inst.g_currency = s("CHF ");
    // Shares the desk's session and settings and differs in the state alone. The desk's own
    // cursors can therefore be read afterwards to see what this engine wrote.
    reservation_context ctx(d.h.session(), &d.h.config(s("s_reser")), s("s_reser"), importer);
    f_hq hq(ctx);
    QVERIFY2(hq.invoice(), qPrintable(hq.last_error()));
    db::cursor& j = d.c("s_journal");
    int lines = 0;
    for (bool on = j.seek(d.key(R1)); on && !j.eof() && j.get(s("ident")).text() == house_fixture::ident(R1); on = j.skip(1), ++lines)
        QCOMPARE(xbase::rtrim(j.text(s("user"))), s("BERT"));
    // Two nights, two lines. Without this count, a run that wrote nothing would pass the loop
    // unnoticed.
    QCOMPARE(lines, 2);
    db::cursor& head = d.c("s_jhead");
    QVERIFY(head.seek(d.key(R1)));
    QCOMPARE(xbase::rtrim(head.text(s("user"))), s("BERT"));
    QCOMPARE(head.text(s("currency")).trimmed(), s("CHF"));
    QCOMPARE(xbase::rtrim(framework::g().user.g_user), s("ANNA"));
}

void test_invoice::free_places_data()
{
    QTest::addColumn<QString>("control");  // of code "01" in regcodefp
    QTest::addColumn<QString>("extra");    // "01 2" row
    QTest::addColumn<QString>("children");  // children8/children9 after the run
    // The expression sees the path's fields: 20 guests divided by 10 give 2 free places in
    // children8, while children9 keeps the 5 it was stored with.
    QTest::newRow("category 8 from positions 1-80") << "INT(s_reser_p.number / 10)" << "" << "2/5";
    // The control text is cut at position 80: a blank first half leaves category 8 alone, and the
    // second half is the expression for category 9.
    QTest::newRow("category 9 from positions 81-160") << QString(80, u' ') + s("1 + 1") << "" << "0/2";
    QTest::newRow("a text is no number") << "'two'" << "" << "0/5";
    QTest::newRow("1000 is too many") << "1000" << "" << "0/5";
    QTest::newRow("no fewer than none") << "-1" << "" << "0/5";
    QTest::newRow("a failing expression leaves the field") << "nosuchname + 1" << "" << "0/5";
    // The code with the 2 behind it holds the expression for category 9 in a row of its own: 20 -
    // 19 = 1 replaces the 5.
    QTest::newRow("rows of their own for long expressions") << "" << "number - 19" << "0/1";
}

void test_invoice::free_places()
{
    QFETCH(QString, control);
    QFETCH(QString, extra);
    QFETCH(QString, children);
    desk d;
    house_setup(d);
    d.h.code(s("regcodefp"), s("01"), control);
    if (!extra.isEmpty())
        d.h.code(s("regcodefp"), s("01 2"), extra);
    reserve(d, 1, 20, {{s("rtr1"), dec("1")}, {s("children9"), dec("5")}}, {{s("count"), dec("2")}});
    open(d);
    QVERIFY2(d.hq->invoice(), qPrintable(d.hq->last_error()));
    QCOMPARE(num(d.path_num("children8")) + u'/' + num(d.path_num("children9")), children);
}

// --- package split and component lines ----------------------------------------------------

namespace {

// A package PKG at 7 % with the components given ("article:q:price:days:vat", ";"-separated)
// and a line of it on head 1 of R1 for each day given (with `line`'s fields).
void package_desk(desk& d, const QString& components, const std::vector<date>& days, const QString& splitper = QString(),
                  const QString& splitdisc = QString(), const fixtures::row& line = {})
{
    house_setup(d);
    d.h.house({{s("nelvpos_st"), s("0")}, {s("splitper"), splitper}, {s("splitdisc"), splitdisc}});
    fixtures::row pkg{{s("vat"), s("07")}, {s("st_incl"), s("Y")}, {s("overnights"), dec("1")}};
    int n = 0;
    for (const QString& c : components.split(u';', Qt::SkipEmptyParts)) {
        const QStringList p = c.split(u':');
        // The components are numbered with two digits, so the first one fills ar01, q01, pr01 and
        // da01.
        const QString k = QStringLiteral("%1").arg(++n, 2, 10, QChar(u'0'));
        pkg.insert(pkg.end(), {{s("ar") + k, p[0]}, {s("q") + k, dec(p[1].toLatin1().constData())},
                               {s("pr") + k, dec(p[2].toLatin1().constData())}, {s("da") + k, p[3]}});
        // The component's article has to exist with its own VAT key, because the split takes the
        // rate of each component from there.
        article(d, p[0], {{s("vat"), p[4]}, {s("overnights"), dec("1")}});
    }
    d.h.article(s("PKG"), pkg);
    // A component with price 0, such as BED:1:0, takes the price valid on its date, here 30.00.
    d.h.insert(s("s_pricelist"), {{s("article"), s("BED")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("30.00")},
                                  {s("pricec"), EUR}});
    reserve(d, 1, 2);
    d.h.journal_head(R1, 1, {{s("currency"), EUR}});
    // Each line is two packages at 50.00, 100.00 in all with 6.54 VAT at 7 %. The lines go in
    // directly, so the split can be tested without an automatic run before it.
    for (const date& day : days)
        d.h.journal_line(R1, 1, s("PKG"), day, 2, dec("50.00"), s("07"), dec("7"), line);
    open(d);
    // `splitrecords` works on the head its cursor stands on. The head number is right-aligned in
    // four characters of the key.
    QVERIFY(d.c("s_jhead").seek(d.key(R1) + s("   1")));
}

// The component lines of head 1: "day:article:quantity:price:amount:vat".
QString components_of(desk& d)
{
    QStringList out;
    db::cursor& j = d.c("s_journal");
    // The key goes on with the line's type, so the seek lands on the first component line of head
    // 1 and the walk ends at the first line of another type. Lines in the buffer are seen too.
    if (j.seek(d.key(R1) + s("   1S")))
        for (; !j.eof() && j.get(s("jtype")).text() == u"S"; j.skip()) {
            const date day = j.get(s("jben_date")).as_date();
            out << QStringLiteral("%1:%2:%3:%4:%5:%6")
                       .arg(day.empty() ? QString() : QStringLiteral("%1.%2").arg(day.day()).arg(day.month()),
                            xbase::rtrim(j.get(s("article")).text()), num(j.get(s("jquantity")).number()),
                            j.get(s("pricea")).number().rescale(2).to_qstring(), j.get(s("amount")).number().rescale(2).to_qstring(),
                            j.get(s("etaxa")).number().rescale(2).to_qstring());
        }
    return out.join(u',');
}

}  // namespace

void test_invoice::package_split_data()
{
    QTest::addColumn<QString>("components");
    QTest::addColumn<QString>("lines");
    // 2 x 50.00 at 7 %: VAT 6.54. The stored VAT of each line is the invoice's own (per
    // rate, with the slot's correction on its first line).
    QTest::newRow("dated, fixed and the rest")
        << "BED:1:0::07;DIN:1:15::19;BRK:1:999999::19"
        << "10.6:BED:2:30.00:60.00:3.93,10.6:BRK:2:5.00:10.00:1.60,10.6:DIN:2:15.00:30.00:4.79,10.6:PKG:-2:50.00:-100.00:-6.54";
    // 50.00 - 15.00 leaves 35.00 for the package itself, 70.00 for two, with 70 * 7 / 107 = 4.58
    // VAT. The reversal of the whole package keeps the sum of the component lines at zero.
    QTest::newRow("a rest row for what the components leave")
        << "DIN:1:15::19" << "10.6:DIN:2:15.00:30.00:4.79,10.6:PKG:-2:50.00:-100.00:-6.54,10.6:PKG:2:35.00:70.00:4.58";
    // The last digits of 999050 are the percentage: half of 50.00 is 25.00. The rest for BRK is
    // the other 25.00, and the two VAT amounts of 3.27 make up the 6.54 of the package.
    QTest::newRow("a percentage of the price") << "DIN:1:999050::07;BRK:1:999999::07"
                                               << "10.6:BRK:2:25.00:50.00:3.27,10.6:DIN:2:25.00:50.00:3.27,10.6:PKG:-2:50.00:-100.00:-6.54";
    QTest::newRow("a missing component leaves its share in the rest")
        << "GONE:1:20::07" << "10.6:PKG:-2:50.00:-100.00:-6.54,10.6:PKG:2:50.00:100.00:6.54";
}

void test_invoice::package_split()
{
    QFETCH(QString, components);
    QFETCH(QString, lines);
    desk d;
    // `package_desk` creates an article for every component it is given. The component that must
    // be missing is therefore kept from it and written into the package's fields afterwards.
    const bool gone = components.startsWith(QLatin1String("GONE"));
    package_desk(d, gone ? s("") : components, {arrival1});
    if (gone)
        update(d, s("s_article"), d.h.org() + d.h.firm() + s("PKG     "),
               {{s("ar01"), s("GONE")}, {s("q01"), dec("1")}, {s("pr01"), dec("20")}});
    d.hq->splitrecords();
    QCOMPARE(components_of(d), lines);
    // the component lines add up to nothing: the head's total is the package line's
    QCOMPARE(d.c("s_jhead").get(s("amount")).number().rescale(2).to_qstring(), s("100.00"));
    // a second rebuild finds every line as it should be
    d.save();
    d.hq->splitrecords();
    QVERIFY(!d.pending());
}

void test_invoice::many_package_lines_data()
{
    QTest::addColumn<QString>("splitdisc");
    QTest::addColumn<QString>("discount");  // of every package line
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("total");
    // 40 lines of 2 x 50.00 over ten days: one component line a component for the year,
    // each line's reversal and rest summed; the component lines' VAT is each their own.
    QTest::newRow("without discount") << "" << "0"
                                      << "10.6:BED:80:30.00:2400.00:157.01,10.6:DIN:80:15.00:1200.00:191.60,"
                                         "10.6:PKG:-80:50.00:-4000.00:-261.68,10.6:PKG:80:5.00:400.00:26.17"
                                      << "4000.00";
    // The prices stay and the amounts shrink by a tenth: 80 * 30.00 = 2400.00 becomes 2160.00,
    // with 141.31 VAT. The reversal is reduced in the same way, so the component lines still add
    // up to nothing and the head to 3600.00.
    QTest::newRow("the lines' discount split with them") << "Y" << "10"
                                                         << "10.6:BED:80:30.00:2160.00:141.31,10.6:DIN:80:15.00:1080.00:172.44,"
                                                            "10.6:PKG:-80:50.00:-3600.00:-235.51,10.6:PKG:80:5.00:360.00:23.55"
                                                         << "3600.00";
}

// Many lines of one package: their components are found and priced once for all of them,
// and the split's few new lines are written by the head's totals without a second walk.
void test_invoice::many_package_lines()
{
    QFETCH(QString, splitdisc);
    QFETCH(QString, discount);
    QFETCH(QString, lines);
    QFETCH(QString, total);
    desk d;
    std::vector<date> days;
    // Four lines on each of ten days, 10 to 19 June. All fall in one year, which is why the split
    // brings one line a component, dated the first day.
    for (int k = 0; k < 40; ++k)
        days.push_back(arrival1.add_days(k % 10));
    package_desk(d, s("BED:1:0::07;DIN:1:15::19"), days, QString(), splitdisc, {{s("jdiscount"), dec(discount.toLatin1().constData())}});
    QVERIFY2(d.hq->splitrecords(), qPrintable(d.hq->last_error()));
    QCOMPARE(components_of(d), lines);
    QCOMPARE(d.c("s_jhead").get(s("amount")).number().rescale(2).to_qstring(), total);
    // every package line marked as its own main row
    db::cursor& j = d.c("s_journal");
    int marked = 0;
    if (j.seek(d.key(R1) + s("   1 ")))
        for (; !j.eof() && j.get(s("jtype")).text() == u" "; j.skip())
            marked += j.get(s("mainrow")).number() == j.get(s("pkey")).number() && !j.get(s("pkey")).number().is_zero();
    // A package line names itself as its main row. The test for zero matters, because two keys
    // that were never filled would be equal as well.
    QCOMPARE(marked, 40);
    d.save();
    d.hq->splitrecords();
    QVERIFY(!d.pending());
}

void test_invoice::component_lines_by_period_data()
{
    QTest::addColumn<QString>("splitper");
    QTest::addColumn<QString>("lines");  // day:article:quantity of the BED lines
    // Each of the three days has one line of quantity 2. The two December days share the line
    // dated the 30th with quantity 4, and the new year begins a line of its own. By month the
    // result is the same, since the month changes on that day too.
    QTest::newRow("per year") << "" << "30.12:BED:4,1.1:BED:2";
    QTest::newRow("per month") << "M" << "30.12:BED:4,1.1:BED:2";
    QTest::newRow("per line and day") << "Y" << "30.12:BED:2,31.12:BED:2,1.1:BED:2";
    // One line for everything belongs to no day, so it carries no date: 2 + 2 + 2 = 6.
    QTest::newRow("for the whole invoice") << "X" << ":BED:6";
}

void test_invoice::component_lines_by_period()
{
    QFETCH(QString, splitper);
    QFETCH(QString, lines);
    desk d;
    package_desk(d, s("BED:1:0::07"), {ymd(2030, 12, 30), ymd(2030, 12, 31), ymd(2031, 1, 1)}, splitper);
    d.hq->splitrecords();
    QStringList bed;
    for (const QString& l : components_of(d).split(u',', Qt::SkipEmptyParts))
        if (l.section(u':', 1, 1) == u"BED")
            bed << l.section(u':', 0, 2);
    // in key order the undated line comes first, then by day
    QStringList sorted = bed;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        // December counts from 100 and the other month from 200, which gives 130, 131 and 201, so
        // 1 January comes after 30 and 31 December. An undated line counts 0 and comes first.
        auto key = [](const QString& x) {
            const QString day = x.section(u':', 0, 0);
            return day.isEmpty() ? 0 : (day.section(u'.', 1).toInt() == 12 ? 100 : 200) + day.section(u'.', 0, 0).toInt();
        };
        return key(a) < key(b);
    });
    QCOMPARE(sorted.join(u','), lines);
}

// --- discount, surcharge and tourist-tax lines of the open head -------------------------------

namespace {

// Lines of head 1 of R1 from "article:day:quantity:price[:builder[:overnights[:arrivals]]]"
// items (";"-separated; day 0 = no benefit date, else the day of June 2030).
void head_lines(desk& d, const QString& lines)
{
    reserve(d, 2, 2);
    d.h.journal_head(R1, 1, {{s("currency"), EUR}});
    for (const QString& item : lines.split(u';', Qt::SkipEmptyParts)) {
        const QStringList p = item.split(u':');
        const int day = p[1].toInt();
        // The builder decides who owns the line. The rows use 5 for the lines that a rule computes
        // and 1 for the engine's tax lines; an item without one gets 6, the mark of a typed line.
        fixtures::row extra{{s("jbuilder"), p.size() > 4 ? p[4] : s("6")}};
        if (p.size() > 5)
            extra.emplace_back(s("overnights"), dec(p[5].toLatin1().constData()));
        if (p.size() > 6)
            extra.emplace_back(s("arrivals"), dec(p[6].toLatin1().constData()));
        // Makes the article if it is new. For ROOM and DBL it only sets the VAT key again, so
        // their other fields and their prices stay.
        article(d, p[0], {{s("vat"), s("19")}});
        d.h.journal_line(R1, 1, p[0], day == 0 ? date() : ymd(2030, 6, day), p[2].toLongLong(), dec(p[3].toLatin1().constData()),
                         s("19"), dec("19"), extra);
    }
    open(d);
    QVERIFY(d.c("s_jhead").seek(d.key(R1) + s("   1")));
}

// The visible lines of head 1 whose article is not ROOM: "article:quantity@price=amount".
QString priced_lines(desk& d)
{
    QStringList out;
    db::cursor& j = d.c("s_journal");
    if (j.seek(d.key(R1) + s("   1 ")))
        for (; !j.eof() && j.get(s("ident")).text() == house_fixture::ident(R1) && j.get(s("jtype")).text() == u" "; j.skip()) {
            const QString art = xbase::rtrim(j.get(s("article")).text());
            // ROOM is the base of the computations and is never changed by them, so the expected
            // texts leave it out. The sorting makes them independent of the key order.
            if (art != u"ROOM")
                out << QStringLiteral("%1:%2@%3=%4")
                           .arg(art, num(j.get(s("jquantity")).number()), j.get(s("pricea")).number().rescale(2).to_qstring(),
                                j.get(s("amount")).number().rescale(2).to_qstring());
        }
    out.sort();
    return out.join(u',');
}

}  // namespace

void test_invoice::discount_lines_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("condition");    // artd3 of the rule article
    QTest::addColumn<QString>("calculation");  // artd1 (blank: the line is not recomputed)
    QTest::addColumn<bool>("configured");      // code 3 of list tax
    QTest::addColumn<QString>("priced");
    // 2 x 60.00 on the 10th with 2 arrivals, 1 x 80.00 on the 11th: 200.00 in all.
    const QString base = s("ROOM:10:2:60:6:1:2;DBL:11:1:80");
    // The calculation stands on the article named like the line with a C behind it. xamount is the
    // sum of the lines, without the rule's own: 120.00 + 80.00 = 200.00, a tenth off gives -20.00.
    QTest::newRow("whole invoice") << base + s(";SEN%:10:1:5") << "" << "xamount * -0.1" << true
                                   << "DBL:1@80.00=80.00,SEN%:1@-20.00=-20.00";
    QTest::newRow("quantity 0 gets 0") << base + s(";SEN%:10:0:5") << "" << "xamount * -0.1" << true
                                       << "DBL:1@80.00=80.00,SEN%:0@0.00=0.00";
    // An article ending in # sees the lines of its own date: on the 11th that is the 80.00 of DBL,
    // so -8.00. The ending % takes the whole invoice.
    QTest::newRow("per date: the lines of its own date") << base + s(";DAY#:11:1:5") << "" << "xamount * -0.1" << true
                                                         << "DAY#:1@-8.00=-8.00,DBL:1@80.00=80.00";
    // The arrivals come from the line of the 10th although the rule line is dated the 11th. The
    // result 2 is the amount of the line, so quantity 2 gives a price of 1.00.
    QTest::newRow("per date: the arrivals of every line") << base + s(";DAY#:11:2:5") << "" << "xarrivals" << true
                                                          << "DAY#:2@1.00=2.00,DBL:1@80.00=80.00";
    // The largest quantity is 2 and the sum of both lines is 3: 2 * 100 + 3 = 203.
    QTest::newRow("largest quantity and the quantities") << base + s(";SEN%:10:1:5") << "" << "mquantity * 100 + xquantity" << true
                                                         << "DBL:1@80.00=80.00,SEN%:1@203.00=203.00";
    QTest::newRow("a condition selects") << base + s(";SEN%:10:1:5") << "article = 'ROOM'" << "xamount * -0.1" << true
                                         << "DBL:1@80.00=80.00,SEN%:1@-12.00=-12.00";
    // No line is selected, so the amount is 0 and the old price 5 is replaced. The run itself
    // still succeeds, unlike with a failing condition of the tourist tax.
    QTest::newRow("a failing condition matches nothing") << base + s(";SEN%:10:1:5") << "nosuchfield > 1" << "xamount * -0.1" << true
                                                         << "DBL:1@80.00=80.00,SEN%:1@0.00=0.00";
    QTest::newRow("a failing calculation gives 0") << base + s(";SEN%:10:1:5") << "" << "xamount / 0" << true
                                                   << "DBL:1@80.00=80.00,SEN%:1@0.00=0.00";
    // 200.00 times 100000000 has eleven digits before the point, more than the price can hold.
    QTest::newRow("a price beyond ten places gives 0") << base + s(";SEN%:10:1:5") << "" << "xamount * 100000000" << true
                                                       << "DBL:1@80.00=80.00,SEN%:1@0.00=0.00";
    // An empty calculation leaves the line's price of 5.00 alone, which is not the same as a
    // calculation that fails and sets it to 0.
    QTest::newRow("a rule without calculation is not recomputed") << base + s(";SEN%:10:1:5") << "" << "" << true
                                                                  << "DBL:1@80.00=80.00,SEN%:1@5.00=5.00";
    QTest::newRow("without code 3 nothing is recomputed") << base + s(";SEN%:10:1:5") << "" << "xamount * -0.1" << false
                                                          << "DBL:1@80.00=80.00,SEN%:1@5.00=5.00";
}

void test_invoice::discount_lines()
{
    QFETCH(QString, lines);
    QFETCH(QString, condition);
    QFETCH(QString, calculation);
    QFETCH(bool, configured);
    QFETCH(QString, priced);
    desk d;
    house_setup(d);
    if (configured)
        d.h.code(s("tax"), s("3"));
    for (const char* rule : {"SEN%C", "DAY#C"})
        d.h.article(s(rule), {{s("artd1"), calculation}, {s("artd3"), condition}});
    head_lines(d, lines);
    QVERIFY2(d.hq->splitrecords(), qPrintable(d.hq->last_error()));
    QCOMPARE(priced_lines(d), priced);
    // a second rebuild over the stored result changes nothing
    d.save();
    // The rule lines must not count themselves among the amounts. If they did, the second rebuild
    // would start from 180.00 instead of 200.00 and give another discount.
    QVERIFY(d.hq->splitrecords());
    QVERIFY(!d.pending());
}

void test_invoice::tourist_tax_lines_data()
{
    QTest::addColumn<QString>("rule");     // control text of code 1 of list tax
    QTest::addColumn<QString>("formula");  // code 2 ("-": none)
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("priced");
    QTest::addColumn<QString>("total");  // of the head afterwards
    // The control text is read by position: the tax article in 1 to 10, the mode in 11, a second
    // article in 12 to 19, a blank, and the condition that selects the base lines from 21 on.
    auto rule = [](const char* mode, const char* second, const char* condition) {
        return s("TAX       ") + s(mode) + xbase::padr(s(second), 8) + u' ' + s(condition);
    };
    const char* rooms = "article = 'ROOM'";
    // The base is taken without 7 %: 107.00 / 1.07 = 100.00, 50.00 for each of two persons. The
    // tax of 1.00 then gets the 7 % on top, hence 1.07.
    QTest::newRow("tariff H at 50.00 a person night") << rule("H", "", rooms) << "-" << "ROOM:10:2:53.50:6:1;TAX:10:2:0:1"
                                                     << "TAX:2@1.07=2.14" << "109.14";
    // 214.01 / 1.07 rounds to 200.01, just over the step at 200.00. The next row does the same at
    // 250.00, where 267.51 gives 250.01 and the tax rises from 5 to 6, again with 7 % on top.
    QTest::newRow("tariff H at 200.01: 5 a person night") << rule("H", "", rooms) << "-" << "ROOM:10:1:214.01:6:1;TAX:10:1:0:1"
                                                          << "TAX:1@5.35=5.35" << "219.36";
    QTest::newRow("tariff H at 250.01: 6 a person night") << rule("H", "", rooms) << "-" << "ROOM:10:1:267.51:6:1;TAX:10:1:0:1"
                                                          << "TAX:1@6.42=6.42" << "273.93";
    // Both articles of the date go into one base: 107.00 + 20.00 = 127.00 for two persons. That
    // lifts the tax from 1.07 to 1.34 a person, though the person count is still 2.
    QTest::newRow("tariff H adds the base articles of a date")
        << rule("H", "", "article = 'ROOM' OR article = 'DBL'") << "-" << "ROOM:10:2:53.50:6:1;DBL:10:1:20:6:1;TAX:10:2:0:1"
        << "DBL:1@20.00=20.00,TAX:2@1.34=2.68" << "129.68";
    // 30.00 a person is still in the lowest step; one cent more, in the next row, raises the tax
    // from 1.00 to 3.00. Tariff L works with the prices as they stand and adds nothing to the tax.
    QTest::newRow("tariff L at 30.00") << rule("L", "", rooms) << "-" << "ROOM:10:3:30:6:1;TAX:10:3:0:1" << "TAX:3@1.00=3.00"
                                       << "93.00";
    QTest::newRow("tariff L at 30.01") << rule("L", "", rooms) << "-" << "ROOM:10:3:30.01:6:1;TAX:10:3:0:1" << "TAX:3@3.00=9.00"
                                       << "99.03";
    // Day 0 gives a tax line without date, which is what this mode looks for: 5 % of 400.00 is
    // 20.00, spread over quantity 4. In the next row the tax line is dated, so it keeps its 0.50.
    QTest::newRow("5 % of the whole invoice") << rule(" ", "", rooms) << "-" << "ROOM:10:4:100:6:1;TAX:0:4:0:1"
                                              << "TAX:4@5.00=20.00" << "420.00";
    QTest::newRow("no undated tax line: nothing changes") << rule(" ", "", rooms) << "-" << "ROOM:10:4:100:6:1;TAX:10:4:0.50:1"
                                                          << "TAX:4@0.50=2.00" << "402.00";
    // The second article carries the same tax with the sign turned, so the tax is shown on the
    // invoice while the total stays at the 100.00 of the room.
    QTest::newRow("a calculation per date and a second article")
        << rule("D", "TAXC", rooms) << "a_nettax(w_rowidx,2) * 0.1 + a_nettax(w_rowidx,6)" << "ROOM:10:2:50:6:1;TAX:10:2:0:1;TAXC:10:2:0:1"
        << "TAX:2@6.00=12.00,TAXC:2@-6.00=-12.00" << "100.00";
    // The formula runs on the tax line itself: quantity 2 times 3 gives an amount of 6.00, and
    // divided by the quantity a price of 3.00.
    QTest::newRow("the calculation sees the tax line") << rule("D", "", rooms) << "jquantity * 3" << "ROOM:10:2:50:6:1;TAX:10:2:0:1"
                                                       << "TAX:2@3.00=6.00" << "106.00";
    QTest::newRow("a tax line of quantity 0 keeps its price") << rule("D", "", rooms) << "-" << "ROOM:10:2:50:6:1;TAX:10:0:1:1"
                                                              << "TAX:0@1.00=0.00" << "100.00";
    // Builder 6 instead of 1 makes the line a typed one, so its price of 1.00 stays whatever the
    // rule says.
    QTest::newRow("a typed tax line is not the engine's") << rule("D", "", rooms) << "-" << "ROOM:10:2:50:6:1;TAX:10:2:1:6"
                                                          << "TAX:2@1.00=2.00" << "102.00";
    QTest::newRow("no tax article: nothing") << s("          D        ") << "-" << "ROOM:10:2:50:6:1;TAX:10:2:1:1"
                                             << "TAX:2@1.00=2.00" << "102.00";
}

void test_invoice::tourist_tax_lines()
{
    QFETCH(QString, rule);
    QFETCH(QString, formula);
    QFETCH(QString, lines);
    QFETCH(QString, priced);
    QFETCH(QString, total);
    desk d;
    house_setup(d);
    d.h.code(s("tax"), s("1"), rule);
    if (formula != u"-")
        d.h.code(s("tax"), s("2"), formula);
    head_lines(d, lines);
    QVERIFY2(d.hq->splitrecords(), qPrintable(d.hq->last_error()));
    QCOMPARE(priced_lines(d), priced);
    QCOMPARE(d.c("s_jhead").get(s("amount")).number().rescale(2).to_qstring(), total);
    d.save();
    QVERIFY(d.hq->splitrecords());
    QVERIFY(!d.pending());
}

void test_invoice::tourist_tax_expression_fails_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("formula");
    QTest::newRow("empty condition") << "" << "-";
    QTest::newRow("condition names nothing") << "nosuchfield = 1" << "-";
    // A number is not accepted in place of a logical value. The condition must yield true or
    // false, otherwise the rebuild ends with an error.
    QTest::newRow("condition is no logical value") << "jquantity" << "-";
    QTest::newRow("condition does not compile") << "article = (" << "-";
    QTest::newRow("calculation fails") << "article = 'ROOM'" << "nosuchname * 2";
    QTest::newRow("calculation gives no number") << "article = 'ROOM'" << "'ten'";
}

void test_invoice::tourist_tax_expression_fails()
{
    QFETCH(QString, condition);
    QFETCH(QString, formula);
    desk d;
    house_setup(d);
    d.h.code(s("tax"), s("1"), s("TAX       D") + QString(8, u' ') + u' ' + condition);
    if (formula != u"-")
        d.h.code(s("tax"), s("2"), formula);
    head_lines(d, s("ROOM:10:2:50:6:1;TAX:10:2:1:1"));
    // Everything is saved first, so that a pending change found afterwards can only come from the
    // failed rebuild.
    d.save();
    // the rebuild ends with the error, the buffers as they were
    QVERIFY(!d.hq->splitrecords());
    QVERIFY(!d.hq->last_error().isEmpty());
    QVERIFY(!d.pending());
    // inside the automatic invoice the run ends the same way (the run takes the unwanted
    // tax line away, so only the condition is still evaluated there)
    if (formula == u"-") {
        QVERIFY(!d.hq->invoice());
        QVERIFY(!d.pending());
    }
}

void test_invoice::vat_breakdown_data()
{
    QTest::addColumn<QString>("components");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("texts");  // taxsplit1..5, "|"-separated
    // Two packages: BED has 2 * 30.00 at 7 %, while DIN with 30.00 and BRK with the remaining
    // 10.00 share the 19 % key and are added into one text.
    QTest::newRow("dated, fixed and the rest") << "BED:1:0::07;DIN:1:15::19;BRK:1:999999::19" << 2 << ""
                                               << "07  7.00 %: 60.00|19 19.00 %: 40.00|||";
    // BED and the rest of the package both have key 07. With a single rate there is nothing to
    // break down, so the text written before is kept.
    QTest::newRow("one key: the fields as they were") << "BED:1:0::07" << 2 << "" << "kept||||";
    QTest::newRow("three keys") << "BED:1:0::07;DIN:1:15::19;SPA:1:5::10" << 2 << ""
                                << "07  7.00 %: 60.00|19 19.00 %: 30.00|10 10.00 %: 10.00||";
    // The components come first and the rest follows with the package's own key: 100.00 - 30.00 =
    // 70.00 at 7 %.
    QTest::newRow("a rest stays with the package") << "DIN:1:15::19" << 2 << "" << "19 19.00 %: 30.00|07  7.00 %: 70.00|||";
    QTest::newRow("thousands grouped") << "BED:1:0::07;DIN:1:15::19;BRK:1:999999::19" << 200 << ""
                                       << "07  7.00 %: 6,000.00|19 19.00 %: 4,000.00|||";
    QTest::newRow("a room-split line is not broken down") << "BED:1:0::07;DIN:1:15::19" << 2 << "pax3s1" << "kept||||";
}

void test_invoice::vat_breakdown()
{
    QFETCH(QString, components);
    QFETCH(int, quantity);
    QFETCH(QString, room);
    QFETCH(QString, texts);
    desk d;
    d.h.code(s("vat"), s("10"), s("1000"));
    // No days are given, so the package and its components exist but the journal has no line of
    // them. The breakdown works on the work table filled below.
    package_desk(d, components, {});
    db::cursor& w = d.h.session().create_work(s("w_journal"), s("w_journal"));
    for (const char* art : {"ROOM", "PKG"}) {
        w.append();
        w.replace(s("article"), s(art));
        w.replace(s("jtype"), s(" "));
        w.replace(s("jben_date"), arrival1);
        w.replace(s("jquantity"), decimal(quantity));
        w.replace(s("pricea"), dec("50.00"));
        w.replace(s("amount"), decimal(quantity) * dec("50.00"));
        w.replace(s("jtax"), dec("7"));
        w.replace(s("room"), room);
        // A known text in the first field shows whether the line was touched: it either gives way
        // to a rate or stays as it is.
        w.replace(s("taxsplit1"), s("kept"));
    }
    // Starting from the last row makes the next check mean something, since the breakdown has to
    // end on the first one.
    w.go_bottom();
    d.hq->invoicesplittax();
    const long long left_on = w.recno();
    w.go_top();
    QCOMPARE(left_on, w.recno());  // left on the first row
    QStringList got;
    QVERIFY(w.skip());  // the package line
    for (int k = 1; k <= 5; ++k)
        got << w.get(QStringLiteral("taxsplit%1").arg(k)).text().trimmed();
    QCOMPARE(got.join(u'|'), texts);
    // a plain article's line is left alone
    w.go_top();
    QCOMPARE(w.get(s("taxsplit1")).text().trimmed(), s("kept"));
}

// --- conference rooms, activities and attractions -----------------------------------------------

void test_invoice::meeting_positions_data()
{
    QTest::addColumn<QString>("setup");  // items ";"-separated
    QTest::addColumn<QString>("lines");  // day:article:quantity:mark
    QTest::addColumn<bool>("notice");
    // The stay: 10 to 12 June (two nights). Conference rooms "cr:type:from:to:persons:slots".
    QTest::newRow("slots times persons, each day") << "cr:03:10:12:12:4" << "10:CONF:48:,11:CONF:48:,12:CONF:48:" << false;
    QTest::newRow("persons") << "cr:01:10:10:12:4" << "10:CONF:12:" << false;
    // Persons times slots is 12 * 0, and a quantity of 0 brings no line at all.
    QTest::newRow("no booked slot: no line") << "cr:02:10:11:12:0" << "" << false;
    QTest::newRow("once a day") << "cr:  :11:11:12:0" << "11:CONF:1:" << false;
    // Type 07 has no rule of its own here and falls back to once a day: quantity 1 in spite of 12
    // persons and 4 slots.
    QTest::newRow("another type once a day") << "cr:07:11:11:12:4" << "11:CONF:1:" << false;
    QTest::newRow("a room without article") << "cr:01:10:10:12:0;noart" << "" << false;
    // Activities "act:day:number".
    QTest::newRow("activity on the departure day, not after") << "act:12:3;act:13:3;act:9:2" << "12:ACT:3:A" << false;
    // The package includes the activity. It is billed all the same if either the package or the
    // activity allows additions, as the next two rows show.
    QTest::newRow("activity beside a package: not billed") << "act:11:3;pkg" << "10:PKG:2:" << false;
    QTest::newRow("activity beside a package that adds") << "act:11:3;pkg:add" << "10:PKG:2:,11:ACT:3:A" << false;
    QTest::newRow("activity billed in addition itself") << "act:11:3;pkg;actadd" << "10:PKG:2:,11:ACT:3:A" << false;
    // Attraction events "ev:day:participants:paygrp[:pack[:boardslot]]".
    QTest::newRow("attraction by participants") << "ev:11:5:0" << "11:BOAT:5:" << false;
    // An event paid by the group has quantity 1, however many take part.
    QTest::newRow("attraction billed as a group") << "ev:11:5:1" << "11:BOAT:1:" << false;
    QTest::newRow("attraction of a package: not here") << "ev:11:5:0:P1" << "" << false;
    QTest::newRow("attraction bound to a meal: not here") << "ev:11:5:0::2" << "" << false;
}

void test_invoice::meeting_positions()
{
    QFETCH(QString, setup);
    QFETCH(QString, lines);
    QFETCH(bool, notice);
    desk d;
    house_setup(d);
    for (const char* a : {"CONF", "ACT", "BOAT"})
        d.h.article(s(a), {{s("vat"), s("19")}});
    fixtures::row head;
    const QString ident = house_fixture::ident(R1);
    for (const QString& item : setup.split(u';', Qt::SkipEmptyParts)) {
        const QStringList p = item.split(u':');
        if (p[0] == u"cr") {
            d.h.insert(s("s_croom"), {{s("croom"), s("C1")}, {s("article"), setup.contains(s("noart")) ? s("") : s("CONF")},
                                      {s("pr_ty_cr"), p[1]}});
            fixtures::row cr{{s("ident"), ident},
                             {s("croom"), s("C1")},
                             {s("period1"), ymd(2030, 6, p[2].toInt())},
                             {s("period2"), ymd(2030, 6, p[3].toInt())},
                             {s("crpersons"), dec(p[4].toLatin1().constData())}};
            // Marks the slots own09, own10 and so on as booked, as many as the item names; four
            // slots end at own12.
            for (int k = 0; k < p[5].toInt(); ++k)
                cr.emplace_back(QStringLiteral("own%1").arg(9 + k, 2, 10, QChar(u'0')), s("B"));
            d.h.insert(s("s_reser_cr"), cr);
        } else if (p[0] == u"act") {
            d.h.insert(s("s_reser_a"), {{s("ident"), ident}, {s("regdate"), ymd(2030, 6, p[1].toInt())}, {s("article"), s("ACT")},
                                        {s("number"), dec(p[2].toLatin1().constData())}});
        } else if (p[0] == u"pkg") {
            d.h.article(s("PKG"), {{s("vat"), s("07")}, {s("st_incl"), s("Y")}, {s("incl_add"), p.size() > 1}});
            head.emplace_back(s("inclusive"), s("PKG"));
        } else if (p[0] == u"actadd") {
            // Changes the article made at the top of the test, which is why the ACT row has to
            // exist before the items are read.
            update(d, s("s_article"), d.h.org() + d.h.firm() + s("ACT     "), {{s("incl_add"), true}});
        } else if (p[0] == u"ev") {
            d.h.insert(s("s_attract"), {{s("attract"), s("BOAT")}, {s("article"), s("BOAT")},
                                        {s("paygrp"), dec(p[3].toLatin1().constData())}, {s("boardslot"), p.size() > 5 ? p[5] : s("")}});
            d.h.insert(s("s_attrevent"), {{s("type"), s("R")}, {s("ident"), ident}, {s("position"), dec("1")},
                                          {s("pack"), p.size() > 4 ? p[4] : s("")}, {s("attrpos"), dec("1")}, {s("attract"), s("BOAT")},
                                          {s("regdate"), ymd(2030, 6, p[1].toInt())},
                                          {s("numberat"), dec(p[2].toLatin1().constData())}});
        }
    }
    // Comes after the items, because a pkg item adds a field to the reservation's head.
    reserve(d, 2, 2, {}, head);
    open(d);
    QVERIFY2(d.hq->invoice(), qPrintable(d.hq->last_error()));
    QCOMPARE(positions(d, true), lines);
    QCOMPARE(!d.hq->last_notice().isEmpty(), notice);
}

void test_invoice::conference_room_cut_at_91_days()
{
    desk d;
    house_setup(d);
    d.h.article(s("CONF"), {{s("vat"), s("19")}});
    d.h.insert(s("s_croom"), {{s("croom"), s("C1")}, {s("article"), s("CONF")}});
    // Runs from 10 June over 121 days, far beyond the two nights of the stay. Its days are billed
    // by the room's own period and not by the stay.
    d.h.insert(s("s_reser_cr"), {{s("ident"), house_fixture::ident(R1)}, {s("croom"), s("C1")}, {s("period1"), arrival1},
                                 {s("period2"), arrival1.add_days(120)}, {s("crpersons"), dec("4")}});
    reserve(d, 2, 2);
    open(d);
    QVERIFY2(d.hq->invoice(), qPrintable(d.hq->last_error()));
    const QStringList lines = positions(d).split(u',', Qt::SkipEmptyParts);
    // Ninety-one lines are the limit. The first is 10 June and the last, 90 days later, 8
    // September; the checks below look at both sides of that edge.
    QCOMPARE(lines.size(), 91);
    QVERIFY(d.c("s_journal").locate(s("article = 'CONF' AND jben_date = {^2030-09-08}")));
    QVERIFY(!d.c("s_journal").locate(s("article = 'CONF' AND jben_date = {^2030-09-09}")));
    QVERIFY(d.hq->last_notice().contains(s("91")));
    // saved and run again: nothing to write, and the notice once more
    d.save();
    QVERIFY(d.hq->invoice());
    QVERIFY(!d.pending());
    // The notice belongs to the run and not to the writing, so it comes again even when nothing is
    // left to write.
    QVERIFY(d.hq->last_notice().contains(s("91")));
}

// --- the price valid on a date and the marked day --------------------------------------------

void test_invoice::dated_values()
{
    desk d;
    house_setup(d);
    d.h.insert(s("s_pricelist"), {{s("article"), s("ROOM")}, {s("pricedate"), ymd(2030, 6, 11)}, {s("pricea"), dec("90.00")},
                                  {s("pricec"), EUR}, {s("delete"), s("Y")}});
    // Two marked periods that overlap on the 11th: F from the 10th to the 12th, and M on the 11th
    // alone. The lookup takes the latest start and does not go back to an earlier one.
    d.h.insert(s("s_days"), {{s("dday"), ymd(2030, 6, 10)}, {s("ddayto"), ymd(2030, 6, 12)}, {s("daytype"), s("F")}});
    d.h.insert(s("s_days"), {{s("dday"), ymd(2030, 6, 11)}, {s("ddayto"), ymd(2030, 6, 11)}, {s("daytype"), s("M")}});
    db::session& ss = d.h.session();
    using engines::common::dated_values;
    auto price = [&](date day) {
        const auto p = dated_values::price_on(ss, framework::house_key(d.h.org(), d.h.firm()), s("ROOM    "), day);
        return p ? p->pricea.rescale(2).to_qstring() : s("none");
    };
    // Before the first dated row there is no price, which is something other than a price of 0.
    QCOMPARE(price(ymd(2029, 12, 31)), s("none"));
    QCOMPARE(price(ymd(2030, 6, 10)), s("80.00"));
    QCOMPARE(price(ymd(2030, 6, 11)), s("80.00"));  // a row marked "delete" prices nothing
    auto marked = [&](date day) { return dated_values::marked_day(ss, framework::house_key(d.h.org(), d.h.firm()), day); };
    QCOMPARE(marked(ymd(2030, 6, 10)), s("F"));
    QCOMPARE(marked(ymd(2030, 6, 11)), s("M"));  // the day's own marked day
    // the latest start before the 12th is the 11th, which ended: the 10th's is not tried
    QCOMPARE(marked(ymd(2030, 6, 12)), s(""));
    QCOMPARE(marked(ymd(2030, 6, 9)), s(""));
    // Monday is 1 and Sunday 7. The formulas of the article files count differently: their DOW
    // gives Monday as 2.
    QCOMPARE(dated_values::weekday(arrival1), 1);
    QCOMPARE(dated_values::weekday(ymd(2030, 6, 16)), 7);
}

// --- price cascade -------------------------------------------------------------------------

void test_invoice::price_cascade_data()
{
    // The steps are art:field=value, pr:number:article:day:price[:rule], gp, gc and gpd for prices
    // by guest, guest code and with a date, rate:guest:code:date, and the bare words nolist,
    // guarantee and chf; sdays= and days: set the special days.
    QTest::addColumn<QString>("setup");  // steps, ";"-separated
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("expected");  // price/discount
    QTest::newRow("list price") << "" << "s_reser" << "80.00/0";
    QTest::newRow("agreement with price entry") << "art:inp_pr=Y;pr:1:ROOM::75" << "s_reser" << "75.00/0";
    // Both agreements fit the 10th. The one dated for that day comes before the undated one,
    // whatever their order in the table.
    QTest::newRow("agreement for the day wins") << "art:inp_pr=Y;pr:1:ROOM::75;pr:2:ROOM:10:70" << "s_reser" << "70.00/0";
    QTest::newRow("agreement with a billing rule never prices") << "art:inp_pr=Y;pr:1:ROOM::75:1" << "s_reser" << "80.00/0";
    QTest::newRow("agreement of price 0 never prices") << "art:inp_pr=Y;pr:1:ROOM::0" << "s_reser" << "80.00/0";
    QTest::newRow("agreement without price entry") << "pr:1:ROOM::75" << "s_reser" << "80.00/0";
    QTest::newRow("agreement with the other price option") << "art:inp_prt=X;pr:1:ROOM::75" << "s_reser" << "75.00/0";
    // Guest prices build on the list price, so without one the fixed 50.00 is not reached either.
    QTest::newRow("no list price: 0 despite guest prices") << "nolist;art:guestp=Y;gp:1:ROOM:P:50" << "s_reser" << "0.00/0";
    QTest::newRow("guest percent off") << "art:guestp=Y;gp:1:ROOM: :10" << "s_reser" << "72.00/0";
    QTest::newRow("guest fixed price") << "art:guestp=Y;gp:1:ROOM:P:65" << "s_reser" << "65.00/0";
    QTest::newRow("guest amount off") << "art:guestp=Y;gp:1:ROOM:V:5" << "s_reser" << "75.00/0";
    // Mode D does not change the price but puts the 15 into the line's discount. A value of 100 in
    // the next row is refused, and the line keeps price 80.00 and discount 0.
    QTest::newRow("guest discount mode") << "art:guestp=Y;gp:1:ROOM:D:15" << "s_reser" << "80.00/15";
    QTest::newRow("discount mode out of bounds") << "art:guestp=Y;gp:1:ROOM:D:100" << "s_reser" << "80.00/0";
    // The guest's own row has a Monday value of 60, but its base of 0 takes the whole row out of
    // the search, and the row of the guest code is used.
    QTest::newRow("guest row of base 0 ignored") << "art:guestp=Y;gp:1:ROOM:P:0:wd=60;gc:ABC:ROOM:P:70" << "s_reser" << "70.00/0";
    QTest::newRow("weekday value") << "art:guestp=Y;gp:1:ROOM:P:65:wd=60" << "s_reser" << "60.00/0";
    // The 10th is both a Monday and marked F. F is the second letter of the guest's special days,
    // so the second special value, 55, wins over the Monday value of 60.
    QTest::newRow("special day over weekday") << "art:guestp=Y;sdays=XF;days:F;gp:1:ROOM:P:65:wd=60:sd2=55" << "s_reser" << "55.00/0";
    // The guest's list has no F, so the marked day means nothing to him and the Monday value
    // applies.
    QTest::newRow("special day not the guest's") << "art:guestp=Y;sdays=X;days:F;gp:1:ROOM:P:65:wd=60:sd2=55" << "s_reser" << "60.00/0";
    QTest::newRow("rate code of the guest") << "art:guestp=Y;rate:1:R1:2030-01-01;gp:X$R1:ROOM:P:66;gc:ABC:ROOM:P:70" << "s_reser"
                                            << "66.00/0";
    // The guest has a price row of his own and a rate code, and the newer date wins: here the rate
    // code of 2030 over the row of 2029. The next row swaps the years and gets 61.00.
    QTest::newRow("own row older than the rate code") << "art:guestp=Y;rate:1:R1:2030-01-01;gpd:1:ROOM:P:61:2029-01-01;gp:X$R1:ROOM:P:66"
                                                      << "s_reser" << "66.00/0";
    QTest::newRow("own row newer than the rate code") << "art:guestp=Y;rate:1:R1:2029-01-01;gpd:1:ROOM:P:61:2030-01-01;gp:X$R1:ROOM:P:66"
                                                      << "s_reser" << "61.00/0";
    QTest::newRow("rate code of the guarantee") << "art:guestp=Y;guarantee;gp:X$G1:ROOM:P:62;gc:ABC:ROOM:P:70" << "s_reser" << "62.00/0";
    // The same data as above on another form: the guarantee's rate code is left out there, and the
    // row of the guest code decides.
    QTest::newRow("guarantee's rate off the reservation form") << "art:guestp=Y;guarantee;gp:X$G1:ROOM:P:62;gc:ABC:ROOM:P:70" << "s_jour"
                                                               << "70.00/0";
    QTest::newRow("guest type row of value 0 is used") << "art:guestp=Y;gc:ABC:ROOM:P:0" << "s_reser" << "80.00/0";
    QTest::newRow("no guest prices on the cash desk") << "art:guestp=Y;gp:1:ROOM:P:65" << "s_cash" << "80.00/0";
    // The list price valid on the 10th is now 40.00 in francs. The fixed 65 counts in that
    // currency too, and the exchange rate of 2 makes it 130.00 in the currency of the head.
    QTest::newRow("fixed price in the list's currency") << "art:guestp=Y;chf;gp:1:ROOM:P:65" << "s_reser" << "130.00/0";
}

void test_invoice::price_cascade()
{
    QFETCH(QString, setup);
    QFETCH(QString, form);
    QFETCH(QString, expected);
    desk d;
    house_setup(d);
    // The art steps collect their fields here and the row is written once, after the loop.
    fixtures::row article{{s("vat"), s("19")}, {s("overnights"), dec("1")}};
    bool list = true;
    QString sdays;
    for (const QString& step : setup.split(u';', Qt::SkipEmptyParts)) {
        const QStringList a = step.split(u':');
        auto day = [](const QString& t) { return ymd(t.left(4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt()); };
        if (a[0] == u"art") {
            article.emplace_back(a[1].section(u'=', 0, 0), a[1].section(u'=', 1));
        } else if (a[0] == u"nolist") {
            list = false;
        } else if (a[0] == u"pr") {
            fixtures::row r{{s("ident"), house_fixture::ident(R1)}, {s("itemid"), dec(a[1].toLatin1().constData())},
                            {s("article"), a[2]}, {s("pricea"), dec(a[4].toLatin1().constData())}, {s("pricec"), EUR}};
            if (!a[3].isEmpty())
                r.emplace_back(s("billdate"), ymd(2030, 6, a[3].toInt()));
            if (a.size() > 5)
                r.emplace_back(s("billit"), a[5]);
            d.h.insert(s("s_reser_pr"), r);
        } else if (a[0] == u"gp" || a[0] == u"gc" || a[0] == u"gpd") {
            // A 1 stands for the number of the first guest; other owners, such as the rate codes
            // with X$ in front, are taken as they are written. The gc steps put X#X in front of
            // the guest code.
            QString owner = a[1] == u"1" ? house_fixture::guest_no(1) : a[1];
            if (a[0] == u"gc")
                owner = s("X#X") + a[1];
            fixtures::row r{{s("guest"), owner}, {s("orgc"), d.h.org()}, {s("firmc"), d.h.firm()}, {s("article"), a[2]},
                            {s("guestpr"), a[3]}, {s("jdiscount"), dec(a[4].toLatin1().constData())},
                            {s("pricedate"), a[0] == u"gpd" ? day(a[5]) : ymd(2030, 1, 1)}};
            for (int i = 5; i < a.size(); ++i) {
                // The line is dated on a Monday, so of the weekday values only the first one is
                // filled.
                if (a[i].startsWith(QLatin1String("wd=")))
                    r.emplace_back(s("jdis1"), dec(a[i].mid(3).toLatin1().constData()));  // Mondays
                if (a[i].startsWith(QLatin1String("sd2=")))
                    r.emplace_back(s("jdisb"), dec(a[i].mid(4).toLatin1().constData()));
            }
            d.h.insert(s("s_guest_p"), r);
        } else if (a[0] == u"rate") {
            d.h.insert(s("s_guest_p"), {{s("guest"), house_fixture::guest_no(1)}, {s("orgc"), d.h.org()}, {s("firmc"), d.h.firm()},
                                        {s("article"), s("*rate")}, {s("ratecode"), a[2]}, {s("pricedate"), day(a[3])}});
            d.h.code(s("ratecode"), a[2]);
        } else if (a[0] == u"guarantee") {
            // The control text of a guarantee holds its rate code from position 55 on, behind 54
            // blanks.
            d.h.code(s("guarantee"), s("GG"), QString(54, u' ') + s("G1"));
            d.h.code(s("ratecode"), s("G1"));
        } else if (a[0].startsWith(QLatin1String("sdays="))) {
            sdays = a[0].mid(6);
        } else if (a[0] == u"days") {
            d.h.insert(s("s_days"), {{s("dday"), arrival1}, {s("ddayto"), arrival1}, {s("daytype"), a[1]}});
        } else if (a[0] == u"chf") {
            d.h.code(s("exchange"), s("CHF EUR "), s(" 2"));
            d.h.insert(s("s_pricelist"), {{s("article"), s("ROOM")}, {s("pricedate"), ymd(2030, 6, 1)}, {s("pricea"), dec("40.00")},
                                          {s("pricec"), s("CHF ")}});
        }
    }
    ::article(d, s("ROOM"), article);
    if (!list)
        d.h.raw_sql(s("hqvar"), s("DELETE FROM s_pricelist"));
    if (!sdays.isEmpty())
        update(d, s("s_guest"), d.h.org() + d.h.firm() + house_fixture::guest_no(1), {{s("sdays"), sdays}});
    // Each reservation names the guarantee GG, but the code itself exists only after a guarantee
    // step, so it has no effect in the other rows.
    reserve(d, 1, 1, {}, {{s("guarantee"), s("GG")}});
    d.h.journal_head(R1, 1, {{s("currency"), EUR}});
    // Written with price 0, so any other price on the line comes from the call below.
    d.h.journal_line(R1, 1, s("ROOM"), arrival1, 1, decimal(), s("19"), dec("19"));
    open(d, form);
    db::cursor& j = d.c("s_journal");
    QVERIFY(d.c("s_jhead").seek(d.key(R1) + s("   1")));
    QVERIFY(j.seek(d.key(R1) + s("   1")));
    // the configuration (the guarantee's rate code, the exchange rate) is never read while
    // the price's data holds the later file locked
    QTest::failOnWarning(QRegularExpression(s("was read in a read transaction of")));
    // Prices the line its cursor stands on, with the head beside it, so both are sought first.
    d.hq->invoicegetprice(s("s_journal"));
    QCOMPARE(j.get(s("pricea")).number().rescale(2).to_qstring() + u'/' + num(j.get(s("jdiscount")).number()), expected);
}

void test_invoice::guest_price_rounding_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("price");
    QTest::newRow("exact") << "80.00" << "10" << "72.00";
    // Half of 10.01 is exactly 5.005 and goes up to 5.01. In binary fractions that value can lie
    // just below the half and round down, so the price has to be worked out in decimals.
    QTest::newRow("half a cent up") << "10.01" << "50" << "5.01";     // 5.005
    QTest::newRow("just below half") << "10.03" << "33.4" << "6.68";  // 6.67998
    // The half is rounded away from zero on the negative side as well: -5.005 becomes -5.01 and
    // not -5.00.
    QTest::newRow("negative list price, away from zero") << "-10.01" << "50" << "-5.01";
    QTest::newRow("negative percent raises") << "10.00" << "-12.5" << "11.25";
    QTest::newRow("half a cent of a third") << "33.33" << "50" << "16.67";  // 16.665
}

void test_invoice::guest_price_rounding()
{
    QFETCH(QString, list);
    QFETCH(QString, percent);
    QFETCH(QString, price);
    desk d;
    house_setup(d);
    // The set-up's 80.00 has to go first, since the new list price carries the same date.
    d.h.raw_sql(s("hqvar"), s("DELETE FROM s_pricelist"));
    d.h.insert(s("s_pricelist"), {{s("article"), s("ROOM")}, {s("pricedate"), ymd(2030, 1, 1)},
                                  {s("pricea"), dec(list.toLatin1().constData())}, {s("pricec"), EUR}});
    article(d, s("ROOM"), {{s("guestp"), s("Y")}});
    d.h.insert(s("s_guest_p"), {{s("guest"), house_fixture::guest_no(1)}, {s("orgc"), d.h.org()}, {s("firmc"), d.h.firm()},
                                {s("article"), s("ROOM")}, {s("jdiscount"), dec(percent.toLatin1().constData())},
                                {s("pricedate"), ymd(2030, 1, 1)}});
    reserve(d, 1, 1);
    d.h.journal_head(R1, 1, {{s("currency"), EUR}});
    d.h.journal_line(R1, 1, s("ROOM"), arrival1, 1, decimal(), s("19"), dec("19"));
    open(d);
    QVERIFY(d.c("s_jhead").seek(d.key(R1) + s("   1")));
    QVERIFY(d.c("s_journal").seek(d.key(R1) + s("   1")));
    d.hq->invoicegetprice(s("s_journal"));
    QCOMPARE(d.c("s_journal").get(s("pricea")).number().rescale(2).to_qstring(), price);
}

// --- article chain -------------------------------------------------------------------------

void test_invoice::article_chain_data()
{
    // Articles "code[=field:value,...]" and variant rows "article/rule/code/variant"; the
    // reservation has 5 nights from Monday 10 June, 2 guests, one ROOM requested.
    QTest::addColumn<QString>("articles");
    QTest::addColumn<QString>("variants");
    QTest::addColumn<QString>("lines");  // day:article:quantity of the first two nights
    // The stay has five nights and there are rows for 1, 3 and 7. The largest step that is not
    // above 5 is 3, so R3 is billed.
    QTest::newRow("nights, step lookup") << "ROOM=newcode:04;R3;R7" << "ROOM/04/001/R1X;ROOM/04/003/R3;ROOM/04/007/R7"
                                         << "10:R3:1,11:R3:1";
    // Code 1 is Monday. The 11th finds no row and keeps the article itself.
    QTest::newRow("weekday") << "ROOM=newcode:02;MON" << "ROOM/02/1/MON" << "10:MON:1,11:ROOM:1";
    // The row without a code takes the weekdays that have none of their own, so the 11th no longer
    // falls back to ROOM.
    QTest::newRow("blank-code row for any other value") << "ROOM=newcode:02;MON;ANY" << "ROOM/02/1/MON;ROOM/02//ANY"
                                                        << "10:MON:1,11:ANY:1";
    // The guest has the code ABC and both rows would fit. The lookup by two characters comes
    // first, so AB wins over the closer ABC.
    QTest::newRow("guest code, two characters first") << "ROOM=newcode:01;AB;ABC" << "ROOM/01/AB/AB;ROOM/01/ABC/ABC"
                                                      << "10:AB:1,11:AB:1";
    // 10501 is read as weekday 1, nights 05, night 01. It fits the first night of a five-night
    // stay that begins on a Monday, and no other night.
    QTest::newRow("weekday, nights and night number") << "ROOM=newcode:19;N2" << "ROOM/19/10501/N2" << "10:N2:1,11:ROOM:1";
    // From newdate on the second rule replaces the first: the 10th is still looked up by rule 02,
    // the 11th by rule 14.
    QTest::newRow("second rule from its date") << "ROOM=newcode:02,newcode2:14,newdate:2030-06-11;MON;TWO"
                                               << "ROOM/02/1/MON;ROOM/14/002/TWO" << "10:MON:1,11:TWO:1";
    QTest::newRow("board type, first character") << "ROOM=newcode:10;HB" << "ROOM/10/H/HB" << "10:HB:1,11:HB:1";
    // ROOM leads to B and B back to ROOM. The chain has to notice the return and end, and such an
    // article is not billed at all.
    QTest::newRow("variants in a circle bill nothing") << "ROOM=newcode:02;B=newcode:02" << "ROOM/02//B;B/02//ROOM" << "";
    QTest::newRow("variant missing: no split either") << "ROOM=newcode:02,article_sp:SP;SP" << "ROOM/02//GONE" << "";
    // The split article is that of the article the chain began with. B takes the place of ROOM,
    // but its own split article XX is not followed, so SP stands beside B.
    QTest::newRow("split after the variant, not the variant's") << "ROOM=newcode:02,article_sp:SP;B=article_sp:XX;SP;XX"
                                                                << "ROOM/02//B" << "10:B:1,10:SP:1,11:B:1,11:SP:1";
    QTest::newRow("first day article") << "ROOM=newcode:02,firstday:FIRST;FIRST" << "" << "10:FIRST:1,11:ROOM:1";
    // On the 10th the weekday variant applies and the first-day article stays out, although it is
    // the arrival day.
    QTest::newRow("first day only where no variant") << "ROOM=newcode:02,firstday:FIRST;FIRST;MON" << "ROOM/02/1/MON"
                                                     << "10:MON:1,11:ROOM:1";
    // ROOM does not allow additions and PACK does not either, so the room is not billed beside the
    // package. In the next row the package allows them and the room comes back.
    QTest::newRow("beside a package only with incl_add") << "ROOM=incl_add:N;PACK" << "" << "";
    QTest::newRow("package allows additions") << "ROOM;PACK=incl_add:Y" << "" << "10:ROOM:1,11:ROOM:1";
}

void test_invoice::article_chain()
{
    QFETCH(QString, articles);
    QFETCH(QString, variants);
    QFETCH(QString, lines);
    desk d;
    house_setup(d);
    bool package = false;
    for (const QString& a : articles.split(u';', Qt::SkipEmptyParts)) {
        fixtures::row r{{s("vat"), s("19")}, {s("overnights"), dec("1")}};
        for (const QString& f : a.section(u'=', 1).split(u',', Qt::SkipEmptyParts)) {
            const QString name = f.section(u':', 0, 0), v = f.section(u':', 1);
            // The date and the logical field need values of their own types; the other fields take
            // the text as it is.
            if (name == u"newdate")
                r.emplace_back(name, ymd(v.left(4).toInt(), v.mid(5, 2).toInt(), v.mid(8, 2).toInt()));
            else if (name == u"incl_add")
                r.emplace_back(name, v == u"Y");
            else
                r.emplace_back(name, v);
        }
        const QString code = a.section(u'=', 0, 0);
        package = package || code == u"PACK";
        article(d, code, r);
    }
    for (const QString& v : variants.split(u';', Qt::SkipEmptyParts)) {
        const QStringList p = v.split(u'/');
        d.h.insert(s("s_article_p"), {{s("article"), p[0]}, {s("newcode"), p[1]}, {s("code"), p[2]}, {s("article_n"), p[3]}});
    }
    reserve(d, 5, 2, {{s("rtr1"), dec("1")}, {s("boardtype"), s("HP")}}, package ? fixtures::row{{s("inclusive"), s("PACK")}} : fixtures::row{});
    open(d);
    QVERIFY2(d.hq->invoice(), qPrintable(d.hq->last_error()));
    // Only the 10th and 11th are compared: they hold the first night, the change of weekday and
    // the change of rule, and the later nights would merely lengthen the expected texts.
    QStringList first_two;
    for (const QString& l : lines_of(d, false).split(u',', Qt::SkipEmptyParts)) {
        const QStringList p = l.split(u':');
        if (p[1] == u"10" || p[1] == u"11")
            first_two << p[1] + u':' + p[2] + u':' + p[3];
    }
    QCOMPARE(first_two.join(u','), lines);
}

// Each path's own package decides for its positions: what admits the articles beside one
// path's package does not carry over to the next path of the same run.
void test_invoice::packages_of_each_path_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("billed");  // room lines of the two paths together
    // A path that admits additions bills its room on two nights, the other none. The order of the
    // two is swapped in the next row, because a decision carried over would show in one of them
    // only.
    QTest::newRow("the first admits") << "PKY" << "PKN" << "s_reser" << 2;
    QTest::newRow("the second admits") << "PKN" << "PKY" << "s_reser" << 2;
    QTest::newRow("both admit") << "PKY" << "PKY" << "s_reser" << 4;
    QTest::newRow("neither admits") << "PKN" << "PKN" << "s_reser" << 0;
    QTest::newRow("one without a package") << "" << "PKN" << "s_reser" << 2;
    // The form's name is compared without regard to case and blanks around it, so the result
    // equals that of the same packages above.
    QTest::newRow("the form's name in capitals and blanks") << "PKY" << "PKY" << " S_RESER " << 4;
}

void test_invoice::packages_of_each_path()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, form);
    QFETCH(int, billed);
    desk d;
    house_setup(d);
    article(d, s("PKY"), {{s("incl_add"), true}});
    article(d, s("PKN"), {{s("incl_add"), false}});
    // The packages stand in the paths' own field and not in the reservation's head, so each path
    // can have a different one.
    reserve(d, 2, 2, {{s("rtr1"), dec("1")}, {s("incl"), first}}, {{s("count"), dec("2")}});
    d.h.path(R1, 2, arrival1, 2, 2, {{s("rtr1"), dec("1")}, {s("incl"), second}, {s("count"), dec("2")}});
    open(d, form);
    QVERIFY2(d.hq->invoice(), qPrintable(d.hq->last_error()));
    QStringList rooms;
    for (const QString& l : lines_of(d, false).split(u',', Qt::SkipEmptyParts))
        if (l.section(u':', 2, 2) == u"ROOM")
            rooms << l;
    QCOMPARE(rooms.size(), billed);
    // a path that admits bills each of its nights once
    for (const QString& l : rooms)
        QCOMPARE(l.section(u':', 3, 3), s("1"));
}

void test_invoice::formula_files()
{
    desk d;
    house_setup(d);
    // Rule 98 takes the article from a formula file named after the article, here ROOM.txt in the
    // macros folder.
    article(d, s("ROOM"), {{s("newcode"), s("98")}});
    d.h.article(s("LONG"), {{s("vat"), s("19")}});
    reserve(d, 2, 2, {{s("rtr1"), dec("1")}});
    open(d);
    // no file: the article has no position
    QVERIFY(d.hq->invoice());
    QCOMPARE(lines_of(d, false), s(""));
    // A name that leads out of the folder is not opened and counts as no formula.
    QCOMPARE(d.hq->invoicearticleflexformula(s("R"), arrival1, dec("1"), dec("1"), s("..\\x")), s("*none"));

    QVERIFY(QDir(d.h.root()).mkpath(s("macros")));
    // Each call replaces the whole file, and the next run has to read the new text instead of one
    // kept from before.
    auto formula = [&](const QString& text) {
        QFile f(d.h.root() + s("/macros/ROOM.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    };
    // DOW counts Sunday as 1, so 2 is Monday the 10th and bills LONG. For the 11th the formula
    // returns %10, which keeps the article and gives it a discount of 10.
    formula(s("IF DOW(p_date) = 2\n RETURN \"LONG\"\nENDIF\nRETURN \"%10\"\n"));
    QVERIFY2(d.hq->invoice(), qPrintable(d.hq->last_error()));
    QCOMPARE(lines_of(d, false), s("1:10:LONG:1,1:11:ROOM:1"));
    QVERIFY(d.c("s_journal").locate(s("article = 'ROOM'")));
    QCOMPARE(num(d.c("s_journal").get(s("jdiscount")).number()), s("10"));

    // a formula may not write the reservation: the run stops and leaves the buffers
    for (db::cursor* c : d.h.session().cursors())
        c->revert_all();
    // Reverting drops the buffered lines and can move the cursors, so head and path are sought
    // again before the next run.
    d.on_head();
    d.on_path(1);
    // Assigns to a field of the reservation. The run must end with an error and with nothing
    // pending, neither this field nor any line written before it.
    formula(s("s_reser.reg = \"X\"\nRETURN \"LONG\"\n"));
    QVERIFY(!d.hq->invoice());
    QVERIFY(!d.hq->last_error().isEmpty());
    QVERIFY(!d.pending());
}

// --- children ---------------------------------------------------------------------------------

void test_invoice::child_rules_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("rules");     // artch1d/artch1r of ROOM
    QTest::addColumn<int>("children1");
    QTest::addColumn<QString>("rows");      // article:quantity of the arrival day
    QTest::newRow("discount, minus the capped quantity") << "001" << "D/" << 2 << "D:-2,ROOM:4";
    QTest::newRow("discount, plus the capped quantity (JVK)") << "JVK" << "D/" << 2 << "D:2,ROOM:4";
    // Five children against four rooms: this house counts the whole group, so D has 5 and is not
    // held to the 4 of the room line.
    QTest::newRow("discount, plus the group count (OXB)") << "OXB" << "D/" << 5 << "D:5,ROOM:4";
    // Three of the four rooms go to the child article and one stays, 4 - 3 = 1.
    QTest::newRow("replacement article") << "001" << "/KID" << 3 << "KID:3,ROOM:1";
    // The three keep the article ROOM but become a position of their own at a percentage, so the
    // same article appears twice on that day.
    QTest::newRow("replacement percentage") << "001" << "/%50" << 3 << "ROOM:1,ROOM:3";
}

void test_invoice::child_rules()
{
    QFETCH(QString, org);
    QFETCH(QString, rules);
    QFETCH(int, children1);
    QFETCH(QString, rows);
    desk d;
    house_setup(d);
    // The house code in the column only selects the setting: G counts the group, C adds the capped
    // quantity. The first house keeps the default, which subtracts it.
    if (org != u"001")
        d.h.house({{s("nelvpos_st"), s("0")}, {s("childdisc"), org == u"OXB" ? s("G") : s("C")}});
    // What stands before the slash is the discount article of the first child group, what follows
    // it the replacement; either may be empty.
    article(d, s("ROOM"), {{s("artch1d"), rules.section(u'/', 0, 0)}, {s("artch1r"), rules.section(u'/', 1)}});
    d.h.article(s("D"), {{s("vat"), s("19")}});
    d.h.article(s("KID"), {{s("vat"), s("19")}, {s("overnights"), dec("1")}});
    reserve(d, 1, 4, {{s("rtr1"), dec("4")}, {s("children1"), decimal(children1)}});
    open(d);
    QVERIFY(d.hq->invoice());
    QStringList out;
    for (const QString& l : lines_of(d, false).split(u',', Qt::SkipEmptyParts))
        out << l.section(u':', 2, 3);
    QCOMPARE(out.join(u','), rows);
    if (rules == u"/%50") {
        // the percentage row is its own position, marked with the child group
        db::cursor& j = d.c("s_journal");
        QVERIFY(j.locate(s("room = '%1'")));
        QCOMPARE(num(j.get(s("arrivals")).number()), s("3"));
    }
}

// --- the open head ----------------------------------------------------------------------------

void test_invoice::open_head_and_its_fields()
{
    desk d;
    house_setup(d);
    reserve(d, 2, 2, {{s("rtr2"), dec("1")}});
    open(d);
    QVERIFY(d.hq->invoice());
    db::cursor& head = d.c("s_jhead");
    // The first run opens head 1 and writes its number to the reservation as well. The two must
    // agree, because the next run finds the open head by that number.
    QCOMPARE(num(d.head_num("jnumber")), s("1"));
    QCOMPARE(num(head.get(s("jnumber")).number()), s("1"));
    QCOMPARE(head.get(s("jmatch")).text().trimmed(), s("*1"));
    QCOMPARE(head.get(s("guestcode")).text(), s("ABC"));
    QCOMPARE(head.get(s("nation2")).text(), s("DE "));
    // One DBL at 120.00 on each of two nights.
    QCOMPARE(head.get(s("amount")).number().rescale(2).to_qstring(), s("240.00"));
    db::cursor& j = d.c("s_journal");
    QVERIFY(j.seek(d.key(R1) + s("   1")));
    QCOMPARE(j.get(s("artd1")).text().trimmed(), s("Article DBL"));
    QCOMPARE(num(j.get(s("jtax")).number()), s("19"));
    QCOMPARE(num(j.get(s("arrivals")).number()), s("2"));  // two persons per room, on the arrival day
    QCOMPARE(num(j.get(s("overnights")).number()), s("2"));
    QCOMPARE(j.get(s("jselect")).text().trimmed(), s("#1"));
    QCOMPARE(j.get(s("jsubtype")).text(), s("1"));
    // This mark makes a line the engine's own. Later runs subtract the lines that carry it from
    // what is wanted.
    QCOMPARE(j.get(s("jbuilder")).text(), s("1"));
    d.save();
    QCOMPARE(stored_number(d, "SELECT jnumber FROM s_reser"), dec("1"));
    QCOMPARE(stored_number(d, "SELECT COUNT(*) FROM s_jhead"), dec("1"));
}

void test_invoice::runs_that_write_nothing_data()
{
    QTest::addColumn<QString>("house");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("notice");
    QTest::newRow("house without the own cash desk") << "1" << "" << "" << "";
    // The counter cannot rise above 9981. The run ends without a line and says so in its notice,
    // but it does not fail.
    QTest::newRow("bill counter at its limit") << "0" << "jnumber=9981" << "" << "the most it can have";
    QTest::newRow("manual invoice") << "0" << "jauto=M" << "" << "";
    QTest::newRow("departed and billed") << "0" << "billed=X;past" << "" << "";
}

void test_invoice::runs_that_write_nothing()
{
    QFETCH(QString, house);
    QFETCH(QString, head);
    QFETCH(QString, lines);
    QFETCH(QString, notice);
    desk d;
    house_setup(d);
    d.h.house({{s("nelvpos_st"), house}});
    fixtures::row fields;
    for (const QString& item : head.split(u';', Qt::SkipEmptyParts)) {
        // The stay ends on 12 June, so on 1 July the guest has left.
        if (item == u"past")
            os::clock::set(QDateTime(QDate(2030, 7, 1), QTime(9, 0)));
        else if (item.startsWith(QLatin1String("jnumber")))
            fields.emplace_back(s("jnumber"), dec("9981"));
        else
            fields.emplace_back(item.section(u'=', 0, 0), item.section(u'=', 1));
    }
    reserve(d, 2, 2, {{s("rtr1"), dec("1")}}, fields);
    open(d);
    // Having nothing to do is a success: the run returns true and leaves the reason, if there is
    // one to tell, to the notice.
    QVERIFY(d.hq->invoice());
    QCOMPARE(lines_of(d), lines);
    QVERIFY(!d.pending());
    // An empty text is contained in every notice, so only the row that names one is held to it.
    QVERIFY(d.hq->last_notice().contains(notice));
}

void test_invoice::shortened_after_booking()
{
    desk d;
    house_setup(d);
    reserve(d, 3, 1, {{s("rtr1"), dec("1")}});
    open(d);
    QVERIFY(d.hq->invoice());
    d.save();
    // the invoice is booked, then the stay loses its last night
    d.h.raw_sql(s("hqvar"), s("UPDATE s_jhead SET jstate = '2'; UPDATE s_journal SET jstate = '2'"));
    reread(d);
    // One night less, with the departure moved to match. The change stays in the buffer while the
    // run works.
    set_path(d, {{s("nights"), dec("2")}, {s("departure"), xbase::datetime::from_parts(arrival1.add_days(2), 10)}});
    QVERIFY(d.hq->invoice());
    // The booked head still has the night of the 12th, which is no longer wanted. As its lines may
    // not change, the run opens head 2 and takes the night back there with quantity -1.
    QCOMPARE(lines_of(d), s("1:10:ROOM:1@80.00,1:11:ROOM:1@80.00,1:12:ROOM:1@80.00,2:12:ROOM:-1@80.00"));
    QCOMPARE(d.c("s_jhead").get(s("amount")).number().rescale(2).to_qstring(), s("-80.00"));
    d.save();
    // the night back: the open head's line goes
    set_path(d, {{s("nights"), dec("3")}, {s("departure"), xbase::datetime::from_parts(arrival1.add_days(3), 10)}});
    QVERIFY(d.hq->invoice());
    // With the night back, booked and wanted agree. The line of -1 is taken away and not answered
    // by one of +1; head 2 stays, with an amount of 0.00.
    QCOMPARE(lines_of(d), s("1:10:ROOM:1@80.00,1:11:ROOM:1@80.00,1:12:ROOM:1@80.00"));
    QCOMPARE(d.c("s_jhead").get(s("amount")).number().rescale(2).to_qstring(), s("0.00"));
    d.save();
    QCOMPARE(stored_number(d, "SELECT COUNT(*) FROM s_journal"), dec("3"));
}

void test_invoice::balancing_positions_in_the_run_data()
{
    QTest::addColumn<QString>("mode");   // st_invoice of the reservation
    QTest::addColumn<QString>("flag");   // balance of the article KEY
    QTest::addColumn<QString>("state");  // of head 1 and its KEY line
    QTest::addColumn<QString>("lines");
    // Head 1 is booked and holds one KEY. The open head 2 gets an undated line of -1 at price
    // 0.00, which brings the article's sum to zero without changing the money.
    QTest::newRow("generating, Y, booked") << "Y" << "Y" << "2" << "1:10:KEY:1@30.00,2::KEY:-1@0.00,2:10:ROOM:1@80.00,2:11:ROOM:1@80.00";
    // With the flag Y nothing is balanced while the article's own head is still open; Z in the
    // next row balances there too.
    QTest::newRow("generating, Y, open") << "Y" << "Y" << " " << "1:10:ROOM:1@80.00,1:10:KEY:1@30.00,1:11:ROOM:1@80.00";
    QTest::newRow("generating, Z, open") << "Y" << "Z" << " " << "1::KEY:-1@0.00,1:10:ROOM:1@80.00,1:10:KEY:1@30.00,1:11:ROOM:1@80.00";
    QTest::newRow("generating, no flag, booked") << "Y" << " " << "2" << "1:10:KEY:1@30.00,2:10:ROOM:1@80.00,2:11:ROOM:1@80.00";
    // Balancing does not depend on the room positions: this run bills no ROOM, yet the KEY line is
    // answered.
    QTest::newRow("not generating, Y, booked") << " " << "Y" << "2" << "1:10:KEY:1@30.00,2::KEY:-1@0.00";
    QTest::newRow("not generating, Z, open") << " " << "Z" << " " << "1::KEY:-1@0.00,1:10:KEY:1@30.00";
}

void test_invoice::balancing_positions_in_the_run()
{
    // The lines of articles that keep a balance are summed over the reservation's lines in
    // the same run that subtracts its earlier lines, before or after it changes them.
    QFETCH(QString, mode);
    QFETCH(QString, flag);
    QFETCH(QString, state);
    QFETCH(QString, lines);
    desk d;
    house_setup(d);
    d.h.article(s("KEY"), {{s("vat"), s("19")}, {s("balance"), flag}});
    // The reservation already counts one head. If that one is booked, the next line goes to head
    // 2; if it is open, it is used again.
    reserve(d, 2, 1, {{s("rtr1"), dec("1")}}, {{s("st_invoice"), mode}, {s("jnumber"), dec("1")}});
    d.h.journal_head(R1, 1, {{s("currency"), EUR}, {s("jstate"), state}});
    d.h.journal_line(R1, 1, s("KEY"), arrival1, 1, dec("30.00"), s("19"), dec("19"),
                     {{s("amount"), dec("30.00")}, {s("jstate"), state}});
    open(d);
    QVERIFY(d.hq->invoice());
    QCOMPARE(lines_of(d), lines);
    // a second run finds nothing more to balance
    d.save();
    QVERIFY(d.hq->invoice());
    QCOMPARE(lines_of(d), lines);
}

void test_invoice::invoice_mode_off_zeroes_open_lines()
{
    desk d;
    house_setup(d);
    d.h.article(s("FEE"), {{s("vat"), s("19")}, {s("inp_pr"), s("Y")}});
    reserve(d, 1, 1, {{s("rtr1"), dec("1")}}, {{s("st_invoice"), s(" ")}});
    // A locked price record. Its number 1 is the #1 on the FEE line below, which ties the line to
    // it and keeps the line from being zeroed.
    d.h.insert(s("s_reser_pr"), {{s("ident"), house_fixture::ident(R1)}, {s("itemid"), dec("1")}, {s("article"), s("FEE")},
                                 {s("locked"), s("Y")}});
    d.h.journal_head(R1, 1, {{s("currency"), EUR}});
    d.h.journal_line(R1, 1, s("ROOM"), arrival1, 1, dec("80"), s("19"), dec("19"), {{s("jbuilder"), s("1")}});
    d.h.journal_line(R1, 1, s("FEE"), arrival1, 1, dec("30"), s("19"), dec("19"),
                     {{s("jbuilder"), s("1")}, {s("room"), s("#1")}});
    d.h.journal_line(R1, 1, s("BAR"), arrival1, 2, dec("5"), s("19"), dec("19"));
    open(d);
    QVERIFY(d.hq->invoice());
    // ROOM is the engine's own line and falls to quantity 0 with its price kept. FEE is protected
    // by its locked record, and BAR does not carry the engine's mark. The head is left with 30.00
    // + 2 * 5.00 = 40.00.
    QCOMPARE(lines_of(d), s("1:10:FEE:1@30.00,1:10:ROOM:0@80.00,1:10:BAR:2@5.00"));
    QCOMPARE(d.c("s_jhead").get(s("amount")).number().rescale(2).to_qstring(), s("40.00"));
}

void test_invoice::compressed_invoice()
{
    desk d;
    house_setup(d);
    reserve(d, 3, 1, {{s("rtr1"), dec("1")}}, {{s("jauto"), s("C")}});
    open(d);
    QVERIFY(d.hq->invoice());
    // The three nights become one line without a date and with quantity 3. The guest still arrives
    // once, so the arrivals are 1.
    QCOMPARE(lines_of(d), s("1::ROOM:3@80.00"));
    QVERIFY(d.c("s_journal").locate(s("article = 'ROOM'")));
    QCOMPARE(num(d.c("s_journal").get(s("arrivals")).number()), s("1"));
}

void test_invoice::fifth_rate_stops_the_run()
{
    desk d;
    house_setup(d);
    // Four rates besides the 19 and 07 of the set-up, each with a line on the open head. That
    // fills the four places a head has, and the room at 19 % would need a fifth.
    for (const char* r : {"05", "10", "12", "16"})
        d.h.code(s("vat"), s(r), s(r) + s("00"));
    reserve(d, 1, 1, {{s("rtr1"), dec("1")}});
    d.h.journal_head(R1, 1, {{s("currency"), EUR}});
    int k = 0;
    for (const char* r : {"05", "10", "12", "16"})
        d.h.journal_line(R1, 1, s("X%1").arg(++k), arrival1, 1, dec("1"), s(r), dec(r));
    open(d);
    QVERIFY(!d.hq->invoice());
    QVERIFY(d.hq->last_error().contains(s("at most 4")));
    // The run has to give up before anything reaches the buffers: no line, no head, and no number
    // on the reservation.
    QVERIFY(!d.pending());
    QCOMPARE(num(d.head_num("jnumber")), s("0"));
}

// --- the two properties ------------------------------------------------------------------------

void test_invoice::properties_over_a_sequence_of_changes()
{
    desk d;
    house_setup(d);
    d.h.article(s("D"), {{s("vat"), s("07")}});
    // Gives ROOM a discount article for children, so the sequence also covers lines that depend on
    // another line's quantity.
    article(d, s("ROOM"), {{s("artch1d"), s("D")}});
    reserve(d, 3, 2, {{s("rtr1"), dec("1")}});
    open(d);
    // A set seed gives the same changes on every run, so a step that fails, whose number the
    // message names, can be repeated.
    QRandomGenerator random(29);
    // What the path should hold after the changes so far; a step alters one value and leaves the
    // rest.
    struct stay {
        int shift = 0, nights = 3, rooms1 = 1, rooms2 = 0, kids = 0;
    } st;
    QMap<QString, QString> booked;  // line key -> values of the booked heads' lines
    // Keyed by record number, so a booked line that was deleted and written anew would be noticed
    // even with equal values. Open lines have a blank state and are left out.
    auto booked_lines = [&] {
        QMap<QString, QString> out;
        db::cursor& j = d.c("s_journal");
        if (j.seek(d.key(R1)))
            for (; !j.eof() && j.get(s("ident")).text() == house_fixture::ident(R1); j.skip())
                if (j.get(s("jstate")).text() != u" ")
                    out.insert(QString::number(j.recno()), QStringList{j.get(s("article")).text(), num(j.get(s("jquantity")).number()),
                                                                       num(j.get(s("pricea")).number()),
                                                                       num(j.get(s("amount")).number())}.join(u'|'));
        return out;
    };
    for (int step = 0; step < 24; ++step) {
        switch (random.bounded(6)) {
        case 0: st.nights = 1 + int(random.bounded(5)); break;
        case 1: st.shift = int(random.bounded(3)); break;
        case 2: st.rooms1 = int(random.bounded(3)); break;
        case 3: st.rooms2 = int(random.bounded(2)); break;
        case 4: st.kids = int(random.bounded(3)); break;
        default: {
            // the billing page books the open head
            d.h.raw_sql(s("hqvar"), s("UPDATE s_jhead SET jstate = '2'; UPDATE s_journal SET jstate = '2'"));
            reread(d);
            // The snapshot is taken anew after each booking and holds the lines of all heads
            // booked by then. The step ends here; the next change has to work against the booked
            // lines.
            booked = booked_lines();
            continue;
        }
        }
        const date arr = arrival1.add_days(st.shift);
        set_path(d, {{s("arrival"), xbase::datetime::from_parts(arr, 14)},
                     {s("departure"), xbase::datetime::from_parts(arr.add_days(st.nights), 10)},
                     {s("nights"), decimal(st.nights)},
                     {s("rtr1"), decimal(st.rooms1)},
                     {s("rtr2"), decimal(st.rooms2)},
                     {s("children1"), decimal(st.kids)}});
        QVERIFY2(d.hq->invoice(), qPrintable(d.hq->last_error()));
        d.save();
        // nothing more to write
        QVERIFY(d.hq->invoice());
        QVERIFY2(!d.pending(), qPrintable(QString::number(step)));

        // the engine's lines of all heads sum to what is wanted
        QMap<QString, decimal> want, have;
        // The wanted sums are worked out apart from the engine, with the day and the article as
        // the key. Three nights with one ROOM and two children give ROOM +1 and D -1 a night,
        // since the children are held to the number of rooms.
        for (int n = 0; n < st.nights; ++n) {
            const QString day = day_key(arr.add_days(n));
            if (st.rooms2 > 0)
                want[day + s("DBL")] += decimal(st.rooms2);
            if (st.rooms1 > 0) {
                // the children of the night are the first room type's
                const int kids = std::min(st.kids, st.rooms1);
                want[day + s("ROOM")] += decimal(st.rooms1);
                if (kids > 0)
                    want[day + s("D")] -= decimal(kids);
            }
        }
        // Sums of zero are dropped on both sides. A night booked on one head and taken back on
        // another leaves +1 and -1, which is the same as a night never wanted.
        for (auto it = want.begin(); it != want.end();)
            it = it.value().is_zero() ? want.erase(it) : std::next(it);
        db::cursor& j = d.c("s_journal");
        // Lines of booked and open heads are added together, as long as they carry the engine's
        // mark. The sum matters and not the way it is spread over the heads.
        if (j.seek(d.key(R1)))
            for (; !j.eof() && j.get(s("ident")).text() == house_fixture::ident(R1); j.skip())
                if (j.get(s("jbuilder")).text() == u"1")
                    have[day_key(j.get(s("jben_date")).as_date()) + xbase::rtrim(j.get(s("article")).text())] +=
                        j.get(s("jquantity")).number();
        for (auto it = have.begin(); it != have.end();)
            it = it.value().is_zero() ? have.erase(it) : std::next(it);
        // The maps are sorted by key, so equal contents give equal texts, and a failed comparison
        // shows the days and articles that differ.
        QStringList w, h;
        for (auto it = want.begin(); it != want.end(); ++it)
            w << it.key() + u'=' + num(it.value());
        for (auto it = have.begin(); it != have.end(); ++it)
            h << it.key() + u'=' + num(it.value());
        QCOMPARE(h.join(u','), w.join(u','));
        // booked heads stay as they were
        const QMap<QString, QString> now = booked_lines();
        for (auto it = booked.begin(); it != booked.end(); ++it)
            QCOMPARE(now.value(it.key()), it.value());
    }
}

// --- the first head, by two desks -----------------------------------------------------------

namespace {

// A second workstation on the same installation, with the reservation form's tables.
struct other_desk {
    // The members are built in this order and depend on it: the settings and the context need the
    // session, and the engine needs the context.
    db::session ss;
    nelv config;
    engines::common::reservation_context ctx;
    f_hq hq;
    explicit other_desk(desk& d)
        : ss(d.h.session().inst_ptr()), config(ss, nelv::owner_info{s("s_reser"), true, d.h.org(), d.h.firm()}),
          ctx(opened(ss, d), &config, s("s_reser"), framework::g()), hq(ctx)
    {
        // The engine reads the rows under the cursors, so this desk too has to stand on the
        // reservation and its path before it runs.
        ctx.open_tables();
        QVERIFY(ss.at(s("s_reser")).seek(d.key(R1)));
        QVERIFY(ss.at(s("s_reser_p")).seek(d.key(R1)));
    }
    // Static, because it is called while the members are still being built. The context needs the
    // tables open and in key order, and the house's row found, when it is made.
    static db::session& opened(db::session& ss, desk& d)
    {
        for (const char* t : {"s_firm", "s_reser", "s_reser_p", "s_reser_d", "s_reser_hq", "s_room", "s_guest"})
            ss.open(QString::fromLatin1(t)).set_order(QStringLiteral("lkey"));
        ss.at(QStringLiteral("s_firm")).seek(d.h.org() + d.h.firm());
        return ss;
    }
    void save()
    {
        // Everything goes into one save, so that head, lines and counter are stored together or
        // not at all. Work and read-only cursors have nothing to store.
        std::vector<db::cursor*> all;
        for (db::cursor* c : ss.cursors())
            if (!c->is_work() && !c->is_read_only())
                all.push_back(c);
        ss.save(all);
    }
};

}  // namespace

void test_invoice::two_desks_open_the_first_head()
{
    desk d;
    house_setup(d);
    reserve(d, 2, 1, {{s("rtr1"), dec("1")}});
    open(d);
    other_desk b(d);
    // both work out the first head at once; desk B also has one night more
    QVERIFY(d.hq->invoice());
    b.ss.at(s("s_reser_p")).replace(s("nights"), dec("3"));
    b.ss.at(s("s_reser_p")).replace(s("departure"), xbase::datetime::from_parts(arrival1.add_days(3), 10));
    QVERIFY(b.hq.invoice());
    // Desk A is first and stores head 1. Desk B worked out head 1 as well, before it could know of
    // this, so its save must be refused and not open a second head of the same number.
    d.save();
    bool refused = false;
    try {
        b.save();
    } catch (const db::error&) {
        refused = true;
    }
    QVERIFY(refused);
    // desk B's edit is intact: its head and counter wait in the buffers
    QCOMPARE(num(b.ss.at(s("s_reser")).get(s("jnumber")).number()), s("1"));
    QVERIFY(b.ss.at(s("s_jhead")).has_pending());
    QCOMPARE(stored_number(d, "SELECT COUNT(*) FROM s_jhead"), dec("1"));
    QCOMPARE(stored_number(d, "SELECT COUNT(*) FROM s_journal"), dec("2"));

    // redone onto the head that is there: only the third night is added
    for (db::cursor* c : b.ss.cursors())
        if (!c->is_work()) {
            // The buffered edit goes first, then the rows are read again. Only now does this
            // session see the head and the lines the other desk stored.
            c->revert_all();
            c->refresh();
        }
    QVERIFY(b.ss.at(s("s_reser")).seek(d.key(R1)));
    QVERIFY(b.ss.at(s("s_reser_p")).seek(d.key(R1)));
    b.ss.at(s("s_reser_p")).replace(s("nights"), dec("3"));
    b.ss.at(s("s_reser_p")).replace(s("departure"), xbase::datetime::from_parts(arrival1.add_days(3), 10));
    QVERIFY(b.hq.invoice());
    b.save();
    QCOMPARE(stored_number(d, "SELECT MAX(jnumber) FROM s_reser"), dec("1"));
    QCOMPARE(stored_number(d, "SELECT COUNT(*) FROM s_jhead"), dec("1"));
    // Two nights from desk A and one from desk B, 3 * 80.00 = 240.00, on a single head.
    QCOMPARE(stored_number(d, "SELECT SUM(jquantity) FROM s_journal"), dec("3"));
    QCOMPARE(stored_number(d, "SELECT amount FROM s_jhead"), dec("240"));
}

// The run keeps the article rows it sought between calls while s_article's change count
// stands: another desk's commit to another table of the file leaves them (no read of the
// articles' cursor), another desk's change of an article reads them again, and a change of
// a billed article is met at the next run though the cursor stands on it since the last.
void test_invoice::article_rows_kept_by_their_count()
{
    desk d;
    house_setup(d);
    reserve(d, 2, 1, {{s("rtr1"), dec("1")}});
    open(d);
    QVERIFY(d.hq->invoice());
    d.save();
    other_desk b(d);
    // A second cursor on the articles under its own name, so that the changes do not move the one
    // the other desk's engine uses.
    db::cursor& theirs = b.ss.open(s("s_article"), s("their_articles"));
    theirs.set_order(s("lkey"));
    const auto their_article = [&](const char* code, const char* field, const QString& value) {
        QVERIFY(theirs.seek(d.h.org() + d.h.firm() + xbase::padr(s(code), 8), db::seek_mode::exact));
        theirs.replace(s(field), value);
        theirs.save();
    };
    // the reads of the articles' cursor in one run, which finds nothing to write
    const auto article_reads = [&] {
        // The counter only grows, so the difference of two readings is the work of one run. A run
        // that fails or leaves something pending gives -1, which none of the checks accepts.
        const unsigned long long before = db::detail::access::of(d.c("s_article")).row_reads;
        if (!d.hq->invoice() || d.pending())
            return -1LL;
        return (long long)(db::detail::access::of(d.c("s_article")).row_reads - before);
    };
    // after the save, which wrote to the file, the runs read the articles again until their
    // seeks' rows are kept
    QVERIFY(article_reads() >= 0);
    QVERIFY(article_reads() >= 0);
    QCOMPARE(article_reads(), 0LL);
    // another desk's commit to a table of the file that nobody reads
    const unsigned long long file_stamp = db::data_stamp(d.h.session(), d.c("s_article"));
    d.h.raw_sql(s("hqvar"), s("CREATE TABLE IF NOT EXISTS hqvar.t_other_desk (n INTEGER); INSERT INTO hqvar.t_other_desk (n) VALUES (1)"));
    // The stamp of the whole file has moved, and still the next run reads no article: it goes by
    // the count of the article table, not by the file's.
    QVERIFY(db::data_stamp(d.h.session(), d.c("s_article")) != file_stamp);
    QCOMPARE(article_reads(), 0LL);
    // DBL is not billed here. A change to any article makes the run read its articles again, once;
    // after that the rows are kept anew.
    their_article("DBL", "vat", s("07"));
    QVERIFY(article_reads() > 0);
    QCOMPARE(article_reads(), 0LL);
    // a billed article changed at the other desk: its split article is billed at the next run
    their_article("ROOM", "article_sp", s("DBL"));
    QVERIFY(d.hq->invoice());
    d.save();
    // The split article stands beside ROOM on both nights, so the run noticed the change although
    // its cursor had been on that row since the last one.
    QCOMPARE(lines_of(d, false), s("1:10:DBL:1,1:10:ROOM:1,1:11:DBL:1,1:11:ROOM:1"));
}

void test_invoice::save_failing_in_its_last_table()
{
    desk d;
    house_setup(d);
    reserve(d, 2, 1, {{s("rtr1"), dec("1")}});
    // Has no billing rule, so it brings no line; it only takes up number 1 for the record appended
    // below.
    d.h.insert(s("s_reser_pr"), {{s("ident"), house_fixture::ident(R1)}, {s("itemid"), dec("1")}, {s("article"), s("X")}});
    open(d);
    QVERIFY(d.hq->invoice());
    // the price records are written last; a second record 1 is refused there
    db::cursor& pr = d.c("s_reser_pr");
    pr.append();
    pr.replace(s("org"), d.h.org());
    pr.replace(s("firm"), d.h.firm());
    pr.replace(s("ident"), house_fixture::ident(R1));
    pr.replace(s("itemid"), dec("1"));
    bool failed = false;
    try {
        d.save();
    } catch (const db::error&) {
        failed = true;
    }
    QVERIFY(failed);
    // The head and the counter were written earlier in the same save and are gone again with the
    // refused record. In the desk's buffers they remain, so the edit is not lost.
    QCOMPARE(stored_number(d, "SELECT COUNT(*) FROM s_jhead"), dec("0"));
    QCOMPARE(stored_number(d, "SELECT MAX(jnumber) FROM s_reser"), dec("0"));
    QCOMPARE(num(d.head_num("jnumber")), s("1"));

    // meanwhile another desk takes number 1: the pending head may not follow it
    {
        other_desk b(d);
        QVERIFY(b.hq.invoice());
        b.save();
    }
    // Takes the double record away, so the second save can fail for another reason only: number 1
    // now belongs to the other desk's head.
    pr.revert_row();
    failed = false;
    try {
        d.save();
    } catch (const db::error&) {
        failed = true;
    }
    QVERIFY(failed);
    // What is stored is the other desk's head with its two nights, and nothing of this desk was
    // added to it.
    QCOMPARE(stored_number(d, "SELECT COUNT(*) FROM s_jhead"), dec("1"));
    QCOMPARE(stored_number(d, "SELECT COUNT(*) FROM s_journal"), dec("2"));
}

QTEST_GUILESS_MAIN(test_invoice)
#include "test_invoice.moc"
