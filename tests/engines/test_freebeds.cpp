// Availability engine: daily count, per room type, whole-house detail, guest list,
// holder allotment in guests, unit days, slot conversion and guest-code blocks.
#include <QtTest>

#include <functional>

#include "engines/availability/f_freebeds.h"
#include "engines/availability/f_quota.h"
#include "engines/reservation/f_hq.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

namespace {

// Ten days after the clock that init sets. The release, unit and block tables spell out June dates
// and times around the 10th, so moving this night means moving those with it.
const date night1 = ymd(2030, 6, 10);

// Guest numbers by letter: "H", "K", "W"; "-" is the row without a guest number.
QString guest(const QString& letter)
{
    // Ten blanks match the stored width of a guest number. Other letters go by their character
    // code, so the text must not be empty.
    if (letter == u"-")
        return QString(10, u' ');
    return house_fixture::guest_no(letter.at(0).unicode());
}

// Shows a result element as text: a number without trailing zeros, "empty" for the empty text that
// marks a count not made, and "?" for other contents, so that a wrong type fails with a visible
// sign.
QString fig(const xbase::value& v)
{
    if (!v.is_numeric())
        return v.is_text() && v.text().isEmpty() ? QStringLiteral("empty") : QStringLiteral("?");
    return v.number().normalized().to_qstring();
}

// An array holding one empty element gives "empty", while an array of no elements gives an empty
// string. The tests rely on telling the two apart.
QString figs(const std::vector<xbase::value>& a)
{
    QStringList out;
    for (const auto& v : a)
        out << fig(v);
    return out.join(u',');
}

// Normalising first makes 4 and 4.000 compare as the same text.
QString num(const decimal& d) { return d.normalized().to_qstring(); }

// One column of a grid, night by night.
QString column(const f_freebeds::grid& g, int c)
{
    // One entry per row of the grid, so the length of the text also shows how many nights were
    // counted.
    QStringList out;
    for (int k = 0; k < g.rows(); ++k)
        out << num(g.at(k, c));
    return out.join(u',');
}

// Day rows written as "H:A10" (guest H, allotment of 10 beds), "K:U2" (a booking that
// uses its holder's allotment), "H:E3" (a booking with reduce_q "N"), separated by commas;
// each its own reservation, on `night` (or `nights` nights from it).
void add_rows(house_fixture& h, const QString& layout, date night, int nights = 1)
{
    // Idents run R1, R2 and so on from the start of each call. A second call on the same house
    // would use the same idents again.
    int n = 0;
    for (const QString& item : layout.split(u',', Qt::SkipEmptyParts)) {
        // "H:A10" splits into guest "H" and "A10", whose first character is the kind and whose
        // rest is the beds, which may have decimals.
        const QStringList p = item.split(u':');
        house_fixture::stay s;
        s.ident = QStringLiteral("R%1").arg(++n);
        s.guest_r = guest(p[0]);
        const QChar kind = p[1].at(0);
        // Quota "0" marks an allotment row and "1" a booking. U and E are both bookings and differ
        // only in reduce_q, that is, in whether they draw on the holder's allotment.
        s.quota = kind == u'A' ? QStringLiteral("0") : QStringLiteral("1");
        s.reduce_q = kind == u'E' ? QStringLiteral("N") : QStringLiteral("Y");
        s.beds = dec(p[1].mid(1).toLatin1().constData());
        // The guest count is a whole number, so beds with decimals are rounded for it.
        s.number = s.beds.round(0).to_int();
        h.days(s, night, nights);
    }
}

// A house and the availability engine on its session. The house must stay declared before the
// engine: members are built in that order, and the engine is given the house's session and
// configuration.
struct engine {
    house_fixture h;
    f_freebeds fb{h.session(), &h.config()};
    void request(date arrival, int nights, const QString& own = QStringLiteral("-"))
    {
        // Sets the plainest request: a booking that would use an allotment, with 0 beds, so that
        // it takes nothing off the figures. Tests change single fields after this call, because a
        // later call would overwrite them.
        fb.i_org = h.org();
        fb.i_firm = h.firm();
        fb.i_arrival = arrival;
        fb.i_nights = nights;
        // No row stored by these tests carries this ident, so nothing is left out of the count as
        // the request's own segment.
        fb.i_ident = QStringLiteral("      #*         ");
        fb.i_position = 0;
        fb.i_guest_r = guest(own);
        fb.i_quota = QStringLiteral("1");
        fb.i_reduce_q = QStringLiteral("Y");
        fb.i_beds = 0;
        // The longest window the per-type counts fill in. 500 is far beyond the windows used here,
        // and the tests of the limit lower it.
        fb.i_showf_rt = 500;
    }
};

// The request of `from` given to an engine of its own, which has kept nothing.
void copy_request(const f_freebeds& from, f_freebeds& to)
{
    // Position, beds and units per type are not copied. Both callers ask with none of these, so a
    // test that compares requests with beds or units has to copy them too, or the two engines
    // answer different questions.
    to.i_org = from.i_org;
    to.i_firm = from.i_firm;
    to.i_arrival = from.i_arrival;
    to.i_nights = from.i_nights;
    to.i_ident = from.i_ident;
    to.i_guest_r = from.i_guest_r;
    to.i_quota = from.i_quota;
    to.i_reduce_q = from.i_reduce_q;
    to.i_showf_rt = from.i_showf_rt;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row, with init before and cleanup
// after each row.
class test_freebeds : public QObject {
    Q_OBJECT

private slots:
    // Gives each test row the same start, whatever the row before it left in the globals or the
    // clock.
    void init()
    {
        // Several tests switch on 15 room types or 18 slots here. Left on, the switch would change
        // the size of the arrays in the next test's engine.
        framework::g() = {};
        // Allotments are released by date and hour, so the figures would depend on the time of the
        // run without a set clock.
        os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
    }
    // Takes the set time away again, so that it does not outlast the test.
    void cleanup() { os::clock::reset(); }

    // Thousandths become the decimal of their digits, trailing zeros dropped.
    void counts_as_decimals()
    {
        // The values cover zero, both signs, and no, one, two or three digits after the point:
        // 1250 is 1.25, 120 is 0.12 and -7 is -0.007.
        for (long long u : {0LL, 1000LL, -1000LL, 1500LL, -1500LL, 1250LL, -1250LL, 1001LL, -7LL, 120LL, 90000000000000LL}) {
            const xbase::decimal d = engines::availability::fb_day_walk::to_decimal(u);
            const xbase::decimal want = xbase::decimal::from_raw(u, 3).normalized();
            QCOMPARE(d.to_string(), want.to_string());
            // The scale is compared besides the text, because a decimal also carries its number of
            // places.
            QCOMPARE(d.scale(), want.scale());
        }
    }

    void calculate_window_data();
    void calculate_window();
    void capacity_data();
    void capacity();
    void total_follows_house();
    void closed_night_goes_negative();
    void netting_data();
    void netting();
    void release_data();
    void release();
    void own_segment_left_out();
    void unsaved_rows_count();
    void kept_counts_follow_changes();
    void counts_of_one_read_share_setup();
    void order_is_lkey_after();

    void rtype_data();
    void rtype();
    void rtype_window_data();
    void rtype_window();
    void rtype_quota_house();

    void detail_data();
    void detail();
    void detail_window();

    void guest_list_data();
    void guest_list();

    void calcquota_data();
    void calcquota();

    void unit_data();
    void unit();

    void quota2reser_data();
    void quota2reser();

    void getblocks_data();
    void getblocks();
    void checkblocks_data();
    void checkblocks();
};

// --- calculate ---------------------------------------------------------------------

void test_freebeds::calculate_window_data()
{
    // The two rows on either side of the range, 0 and 1000, and the two at its edges, 1 and 999.
    QTest::addColumn<int>("nights");
    QTest::addColumn<int>("figures");  // 0 = the single empty element
    QTest::newRow("0 nights") << 0 << 0;
    QTest::newRow("1000 nights") << 1000 << 0;
    QTest::newRow("1 night") << 1 << 1;
    QTest::newRow("999 nights") << 999 << 999;
}

void test_freebeds::calculate_window()
{
    QFETCH(int, nights);
    QFETCH(int, figures);
    engine e;
    e.h.house();
    e.h.room(QStringLiteral("101"), 4);
    e.h.open_cursors();
    // Values planted to show what a refused window leaves alone: o_quota is cleared before the
    // range check, while o_total keeps its 77.
    e.fb.o_total = 77;
    e.fb.o_quota = true;
    e.request(night1, nights);
    e.fb.calculate();
    QCOMPARE(e.fb.o_quota, false);
    if (figures == 0) {
        // A refused window answers with one element of empty text, not with an array of no
        // elements, so a caller may still read element 0.
        QCOMPARE(figs(e.fb.o_free_array), QStringLiteral("empty"));
        QCOMPARE(figs(e.fb.o_quota_array), QStringLiteral("empty"));
        QCOMPARE(num(e.fb.o_total), QStringLiteral("77"));
        // figure turns the empty element into 0, which lets callers calculate with it without a
        // check of their own.
        QCOMPARE(num(f_freebeds::figure(e.fb.o_free_array[0])), QStringLiteral("0"));
    } else {
        QCOMPARE(int(e.fb.o_free_array.size()), figures);
        QCOMPARE(int(e.fb.o_quota_array.size()), figures);
        // The last night is checked because a room without an end date must still count on night
        // 999.
        QCOMPARE(fig(e.fb.o_free_array.back()), QStringLiteral("4"));
        QCOMPARE(num(e.fb.o_total), QStringLiteral("4"));
    }
}

void test_freebeds::capacity_data()
{
    // The house type decides the unit. The total expected is that of the highest night, 24 or 6,
    // not that of the first night, 20 or 5.
    QTest::addColumn<QString>("housetype2");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("total");
    // 5 rooms of 4 beds all year, one more from night 3 on without end.
    QTest::newRow("hostel counts beds") << QString() << "20,20,24,24,24" << "24";
    // In a hotel each room counts as 1 whatever its beds, so five rooms give 5 where the hostel
    // has 5 x 4 = 20.
    QTest::newRow("hotel counts rooms") << "   Z" << "5,5,6,6,6" << "6";
}

void test_freebeds::capacity()
{
    QFETCH(QString, housetype2);
    QFETCH(QString, expected);
    QFETCH(QString, total);
    engine e;
    e.h.house({{QStringLiteral("housetype2"), housetype2}});
    // Rooms without dates are valid on every night.
    for (int r = 1; r <= 5; ++r)
        e.h.room(QStringLiteral("10%1").arg(r), 4);
    // Starts on the third night, which lifts the hostel from 20 to 24 and the hotel from 5 to 6
    // from there on.
    e.h.room(QStringLiteral("201"), 4, 0, night1.add_days(2));
    e.h.room(QStringLiteral("301"), 4, 0, {}, night1.add_days(-1));  // ended before the window
    e.h.open_cursors();
    e.request(night1, 5);
    e.fb.calculate();
    QCOMPARE(figs(e.fb.o_free_array), expected);
    QCOMPARE(num(e.fb.o_total), total);
}

// One engine counts two houses in turn. Nothing of the first house, neither rooms nor total, may
// show in the second answer.
void test_freebeds::total_follows_house()
{
    engine e;
    e.h.house();
    // A second house of the same organisation, with a room of its own below.
    e.h.house_of(QStringLiteral("001"), QStringLiteral("002"));
    e.h.room(QStringLiteral("101"), 30);
    // Inserted field by field to name the other house. The room is valid on nights 2 and 3 only,
    // hence 0,6,6.
    e.h.insert(QStringLiteral("s_room"), {{QStringLiteral("firm"), QStringLiteral("002")},
                                          {QStringLiteral("room"), QStringLiteral("1")},
                                          {QStringLiteral("bed"), decimal(6)},
                                          {QStringLiteral("dfrom"), night1.add_days(1)},
                                          {QStringLiteral("dto"), night1.add_days(2)}});
    e.h.open_cursors();
    e.request(night1, 3);
    e.fb.calculate();
    QCOMPARE(num(e.fb.o_total), QStringLiteral("30"));
    // The house record and i_firm are moved together, so that the house's own settings and the
    // rows counted belong to the same house.
    e.h.session().at(QStringLiteral("s_firm")).seek(QStringLiteral("001002"));
    e.fb.i_firm = QStringLiteral("002");
    e.fb.calculate();
    QCOMPARE(figs(e.fb.o_free_array), QStringLiteral("0,6,6"));
    // The total is worked out afresh: the 30 of the first house is larger and would stay if it
    // were carried over.
    QCOMPARE(num(e.fb.o_total), QStringLiteral("6"));
}

// A closing takes the night's capacity to 0 but leaves its bookings, so a closed night with guests
// is negative rather than 0.
void test_freebeds::closed_night_goes_negative()
{
    engine e;
    e.h.house();
    e.h.room(QStringLiteral("101"), 10);
    e.h.closed(night1.add_days(1), night1.add_days(1));
    e.h.closed(night1.add_days(4), {});  // open end
    add_rows(e.h, QStringLiteral("K:U3"), night1, 5);
    e.h.open_cursors();
    e.request(night1, 6);
    e.fb.calculate();
    // Ten beds less 3 give 7. Nights 2 and 5 are closed, 0 - 3 = -3. Night 6 is closed too, but
    // the booking runs five nights only, so it is 0.
    QCOMPARE(figs(e.fb.o_free_array), QStringLiteral("7,-3,7,7,-3,0"));
    QCOMPARE(num(e.fb.o_total), QStringLiteral("10"));

    // A closing being edited counts as it stands in the buffer; reverted, it is gone again.
    db::cursor& closings = e.h.session().at(QStringLiteral("s_closed"));
    // Leaves the new closing in the cursor's buffer. The caller decides whether to revert or to
    // save it.
    auto add_closing = [&](db::cursor& c, date day) {
        c.append();
        c.replace(QStringLiteral("org"), e.h.org());
        c.replace(QStringLiteral("firm"), e.h.firm());
        c.replace(QStringLiteral("dfrom"), day);
        c.replace(QStringLiteral("dto"), day);
    };
    // Closes night 3, which goes from 7 to -3 although nothing has been saved.
    add_closing(closings, night1.add_days(2));
    e.fb.calculate();
    QCOMPARE(figs(e.fb.o_free_array), QStringLiteral("7,-3,-3,7,-3,0"));
    // Drops the buffered row. The count after it must not go on using closings it kept from the
    // edit.
    closings.revert_all();
    e.fb.calculate();
    QCOMPARE(figs(e.fb.o_free_array), QStringLiteral("7,-3,7,7,-3,0"));
    // Another desk's closing, saved after the count kept the house's closings, is seen.
    db::session other(e.h.installation());
    // A second session on the same installation stands for another desk with a buffer of its own,
    // so its row reaches the engine only through the save.
    db::cursor& theirs = other.open(QStringLiteral("s_closed"));
    add_closing(theirs, night1);
    theirs.save();
    // The same engine is asked again on purpose, as a new one would have no kept closings that
    // could be out of date.
    e.fb.calculate();
    // Night 1 is now closed as well, 0 - 3 = -3, and the other nights stay as they were.
    QCOMPARE(figs(e.fb.o_free_array), QStringLiteral("-3,-3,7,7,-3,0"));
}

void test_freebeds::netting_data()
{
    // Each holder takes the larger of allotment and using bookings, plus the extra bookings. In
    // the first row H takes max(10, 4) = 10 and K 2, which leaves 50 - 12 = 38. K holds no
    // allotment, so nothing is open to K.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("quota_st");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("quota");
    QTest::addColumn<QString>("reduce_q");
    QTest::addColumn<QString>("beds");
    QTest::addColumn<QString>("free");
    QTest::addColumn<QString>("open");
    QTest::addColumn<bool>("o_quota");
    // 50 beds.
    QTest::newRow("other guest sees allotment and bookings")
        << "H:A10,H:U4,K:U2" << false << "K" << "1" << "Y" << "0" << "38" << "0" << false;
    // The unused part of H's own allotment does not count against H: 4 booked, 2 requested and K's
    // 2 leave 50 - 8 = 42. Of the 10, 10 - 4 - 2 = 4 stay open.
    QTest::newRow("using booking finds own allotment free")
        << "H:A10,H:U4,K:U2" << false << "H" << "1" << "Y" << "2" << "42" << "4" << true;
    // Extra beds come on top of the allotment: H takes max(10, 4) + 3 = 13 and K 2, so 50 - 15 =
    // 35.
    QTest::newRow("extra booking adds to the allotment for others")
        << "H:A10,H:U4,H:E3,K:U2" << false << "-" << "1" << "Y" << "0" << "35" << "0" << false;
    // The request enlarges the allotment to 10 + 5 = 15, which is more than the 12 booked: 50 - 15
    // = 35 free and 15 - 12 = 3 open.
    QTest::newRow("allotment request takes the larger")
        << "H:A10,H:U12" << false << "H" << "0" << "Y" << "5" << "35" << "3" << true;
    // An extra request may not use the allotment, so the full 10 count against it: 50 - 10 - 3 =
    // 37. The open part stays 10 - 4 = 6, untouched by the request.
    QTest::newRow("extra request beyond the allotment")
        << "H:A10,H:U4" << false << "H" << "1" << "N" << "3" << "37" << "6" << true;
    // Blank guest numbers are netted together like one holder: the request of 2 fits into the 6,
    // so 50 - 2 = 48 are free and 4 stay open.
    QTest::newRow("rows without guest number as own group")
        << "-:A6" << false << "-" << "1" << "Y" << "2" << "48" << "4" << true;
    // 1.5 and 0.5 add up to exactly 2. Rounding each one first could give another sum.
    QTest::newRow("fractions of beds") << "K:U1.5" << false << "H" << "1" << "Y" << "0.5" << "48" << "0" << false;
    // In an allotment house the allotment is the capacity, and the 50 beds and K's 7 play no part:
    // 10 - 3 - 1 - 2 = 4. Nothing is reported as open.
    QTest::newRow("allotment house: using request")
        << "H:A10,H:U3,H:E1,K:U7" << true << "H" << "1" << "Y" << "2" << "4" << "0" << false;
    // Here an extra request counts like a using one: 10 - 3 - 1 - 2 = 4.
    QTest::newRow("allotment house: extra request")
        << "H:A10,H:U3,H:E1" << true << "H" << "1" << "N" << "2" << "4" << "0" << false;
    // A request for an allotment finds nothing free in such a house, whatever allotment is already
    // there.
    QTest::newRow("allotment house: allotment request")
        << "H:A10,H:U3,H:E1" << true << "H" << "0" << "Y" << "2" << "0" << "0" << false;
}

void test_freebeds::netting()
{
    QFETCH(QString, rows);
    QFETCH(bool, quota_st);
    QFETCH(QString, own);
    QFETCH(QString, quota);
    QFETCH(QString, reduce_q);
    QFETCH(QString, beds);
    QFETCH(QString, free);
    QFETCH(QString, open);
    QFETCH(bool, o_quota);
    engine e;
    // The one flag that turns the house into an allotment house. The other rows run in an ordinary
    // hostel.
    e.h.house({{QStringLiteral("quota_st"), quota_st ? QStringLiteral("Y") : QStringLiteral("N")}});
    e.h.room(QStringLiteral("101"), 50);
    e.h.closed(night1.add_days(1), night1.add_days(1));  // closing plays no part in an allotment house
    add_rows(e.h, rows, night1, 2);
    e.h.open_cursors();
    e.request(night1, 2, own);
    e.fb.i_quota = quota;
    e.fb.i_reduce_q = reduce_q;
    e.fb.i_beds = dec(beds.toLatin1().constData());
    e.fb.calculate();
    // Only the first night is compared for both kinds of house, since the second one is closed and
    // would differ in an ordinary house.
    QCOMPARE(fig(e.fb.o_free_array[0]), free);
    QCOMPARE(fig(e.fb.o_quota_array[0]), open);
    QCOMPARE(e.fb.o_quota, o_quota);
    if (quota_st) {
        // The closed second night shows the same figure as the first, and the total is 0 although
        // the room has 50 beds.
        QCOMPARE(fig(e.fb.o_free_array[1]), free);
        QCOMPARE(num(e.fb.o_total), QStringLiteral("0"));
    }
    // The request's beds given for the first night alone nets as the same request, on the
    // engine that kept the whole one's answer and after a count without them.
    e.fb.i_beds = xbase::decimal();
    // Three passes on one engine: the beds as a per-night list, no beds, and the list again. The
    // middle pass replaces what the engine last answered, so the third cannot pass merely by
    // repeating an older answer.
    for (const std::vector<xbase::decimal>& nights : {std::vector<xbase::decimal>{dec(beds.toLatin1().constData())},
                                                      std::vector<xbase::decimal>{}, std::vector<xbase::decimal>{dec(beds.toLatin1().constData())}}) {
        // The list is shorter than the window. Only the first night is given, and only its figures
        // are compared.
        e.fb.i_beds_night = nights;
        e.fb.calculate();
        // This pass asks a different request, whose figures are not those of the row. It only
        // comes between the two others.
        if (nights.empty())
            continue;
        QCOMPARE(fig(e.fb.o_free_array[0]), free);
        QCOMPARE(fig(e.fb.o_quota_array[0]), open);
        QCOMPARE(e.fb.o_quota, o_quota);
    }
}

void test_freebeds::release_data()
{
    // The release moment is the night less qdays, at qhours: 2 days and 18 hours for 10 June give
    // 8 June, 18:00. Until then the allotment takes 10 of the 50 beds, and afterwards none.
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("qdays");
    QTest::addColumn<int>("qhours");
    QTest::addColumn<QString>("free");
    // An allotment of 10 of 50 beds for the night of 10 June.
    QTest::newRow("before the hour") << QDateTime(QDate(2030, 6, 8), QTime(17, 59)) << 2 << 18 << "40";
    // The moment itself already releases, one minute after the row above.
    QTest::newRow("at the hour") << QDateTime(QDate(2030, 6, 8), QTime(18, 0)) << 2 << 18 << "50";
    // The hour matters on the release day only. On a later day 01:00 is enough, although it is
    // before 18.
    QTest::newRow("a later day") << QDateTime(QDate(2030, 6, 9), QTime(1, 0)) << 2 << 18 << "50";
    QTest::newRow("an earlier day") << QDateTime(QDate(2030, 6, 7), QTime(23, 0)) << 2 << 18 << "40";
    // Both values 0 mean that the allotment is never released, not even late on the night itself.
    QTest::newRow("no release rule") << QDateTime(QDate(2030, 6, 10), QTime(23, 0)) << 0 << 0 << "40";
    // An hour alone is a rule too: with 0 days it releases on the night's own date, here at 12:00
    // sharp.
    QTest::newRow("hour only, same day") << QDateTime(QDate(2030, 6, 10), QTime(12, 0)) << 0 << 12 << "50";
    // The calendar date counts, not the hotel day that changes at 05:00.
    QTest::newRow("after midnight") << QDateTime(QDate(2030, 6, 9), QTime(0, 30)) << 1 << 0 << "50";
}

void test_freebeds::release()
{
    QFETCH(QDateTime, now);
    QFETCH(int, qdays);
    QFETCH(int, qhours);
    QFETCH(QString, free);
    // Replaces the time set by init for this row, and is made before the engine so that the count
    // runs at the row's moment.
    os::fixed_clock clock(now);
    engine e;
    e.h.house();
    e.h.room(QStringLiteral("101"), 50);
    house_fixture::stay s;
    s.ident = QStringLiteral("Q1");
    // The request comes from a row without a guest number, so H's allotment counts against it as a
    // stranger's would.
    s.guest_r = guest(QStringLiteral("H"));
    s.quota = QStringLiteral("0");
    s.beds = 10;
    s.qdays = qdays;
    s.qhours = qhours;
    e.h.days(s, night1, 1);
    e.h.open_cursors();
    e.request(night1, 1);
    e.fb.calculate();
    QCOMPARE(fig(e.fb.o_free_array[0]), free);
}

// Changing a stored segment must not count its old beds as well as the new ones, while the other
// segments of the same reservation still count.
void test_freebeds::own_segment_left_out()
{
    engine e;
    e.h.house();
    e.h.room(QStringLiteral("101"), 20);
    house_fixture::stay s;
    s.ident = QStringLiteral("R1");
    s.guest_r = guest(QStringLiteral("K"));
    s.beds = 2;
    e.h.days(s, night1, 2);
    // The second segment of the same reservation, over the same two nights as the first.
    s.position = 2;
    s.beds = 5;
    e.h.days(s, night1, 2);
    e.h.open_cursors();
    e.request(night1, 2, QStringLiteral("K"));
    // The request names the stored segment in the padded form used in the rows. Ident and position
    // together pick it out: by the ident alone, the 2 beds of segment 1 would be lost too.
    e.fb.i_ident = house_fixture::ident(QStringLiteral("R1"));
    e.fb.i_position = 2;
    e.fb.i_beds = 3;
    e.fb.calculate();
    QCOMPARE(figs(e.fb.o_free_array), QStringLiteral("15,15"));  // 20 - 2 - 3
}

// The count follows the session's edit and not only the saved rows, so that a page shows the
// effect of a change before it is saved.
void test_freebeds::unsaved_rows_count()
{
    engine e;
    e.h.house();
    e.h.room(QStringLiteral("101"), 20);
    add_rows(e.h, QStringLiteral("K:U4"), night1, 2);
    e.h.open_cursors();
    // The cursor the engine's own session works on. An edit in another session's buffer would not
    // do for this test.
    db::cursor& days = e.h.session().at(QStringLiteral("s_reser_d"));
    // A new row of the session's edit, not saved.
    house_fixture::stay s;
    s.ident = QStringLiteral("NEW");
    s.guest_r = guest(QStringLiteral("H"));
    s.beds = 3;
    // Fills a new row in the buffer for the second night only.
    days.append();
    for (const auto& [f, v] : e.h.day_row(s, night1.add_days(1)))
        days.replace(f, v);
    // A stored row marked deleted in the same edit.
    QVERIFY(days.seek(e.h.org() + e.h.firm() + house_fixture::ident(QStringLiteral("R1")) + QStringLiteral("  1") +
                      xbase::dtos(night1)));
    // Takes K's first night out of the count. The key sought above is house, ident, position in
    // three characters and date, so the second night's row stays.
    days.mark_deleted();
    e.request(night1, 2);
    e.fb.calculate();
    // Night 1 has lost its one booking, 20. Night 2 has both, 20 - 4 - 3 = 13.
    QCOMPARE(figs(e.fb.o_free_array), QStringLiteral("20,13"));
    // Counting must neither save nor drop the edit.
    QVERIFY(days.has_pending());
}

// A count asked again for the same request answers as a fresh count of the same session
// does, after another desk's commit, this session's saved and unsaved rows and a new hour.
void test_freebeds::kept_counts_follow_changes()
{
    engine e;
    e.h.house();
    // Two rooms of type 1 with 30 beds in all. The free count answers in beds and the per-type
    // count in rooms, hence 26 and 2 below.
    e.h.room(QStringLiteral("101"), 20, 1);
    e.h.room(QStringLiteral("102"), 10, 1);
    add_rows(e.h, QStringLiteral("K:U4"), night1, 2);
    e.h.open_cursors();
    db::cursor& days = e.h.session().at(QStringLiteral("s_reser_d"));
    // Runs both counts on the given engine and joins the answers, free beds before the slash and
    // free rooms of type 1 after it.
    const auto both = [&](f_freebeds& fb) {
        fb.i_types_after = 8;   // calcrtype takes the totals calculate read
        fb.calculate();
        // Sets the request's units per type to 0, keeping the size of the array, so that both
        // engines ask the same.
        fb.i_rt.assign(fb.i_rt.size(), decimal(0));
        fb.calcrtype();
        return figs(fb.o_free_array) + u'/' + column(fb.o_rtypefree, 0);
    };
    e.request(night1, 2);
    // A new engine on the same session sees the same saved and unsaved rows but has kept nothing,
    // which makes it the measure for the older one.
    const auto fresh = [&] {
        f_freebeds fb(e.h.session(), &e.h.config());
        copy_request(e.fb, fb);
        return both(fb);
    };
    // K's 4 beds leave 30 - 4 = 26. The booking names no room type, so both rooms stay free by
    // type. The repeat below asks again with nothing changed.
    QCOMPARE(both(e.fb), QStringLiteral("26,26/2,2"));
    QCOMPARE(both(e.fb), QStringLiteral("26,26/2,2"));
    // Used by two of the changes, each time with another ident: 2 beds and one room of type 1.
    house_fixture::stay s;
    s.ident = QStringLiteral("N1");
    s.guest_r = guest(QStringLiteral("H"));
    s.beds = 2;
    s.rt = {{1, decimal(1)}};
    struct change {
        const char* what;
        std::function<void()> make;
        const char* shown;
    };
    // The changes build on one another, so their order matters. The first adds 10 beds to both
    // rooms, 26 + 20 = 46, and leaves the number of rooms at 2. The raw statements go around the
    // session's cursors.
    const change changes[] = {
        {"another desk's commit", [&] { e.h.raw_sql(QStringLiteral("hqvar"), QStringLiteral("UPDATE s_room SET bed = bed + 10")); }, "46,46/2,2"},
        {"this session's saved rows", [&] { e.h.days(s, night1, 1); }, "44,46/1,2"},
        {"an unsaved row",
         [&] {
             // Puts the same booking into the buffer for night 2: 46 - 2 = 44 beds and 2 - 1 = 1
             // room. Giving it up in the next change brings both figures back.
             s.ident = QStringLiteral("N2");
             days.append();
             for (const auto& [f, v] : e.h.day_row(s, night1.add_days(1)))
                 days.replace(f, v);
         },
         "44,44/1,1"},
        {"the unsaved row given up", [&] { days.revert_all(); }, "44,46/1,2"},
        {"a new hour", [&] { os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(10, 0))); }, "44,46/1,2"},
        // the per-night totals and holders' nights both counts take, changed by another desk
        {"another desk's booking",
         [&] { e.h.raw_sql(QStringLiteral("hqvar"), QStringLiteral("UPDATE s_reser_d SET beds = beds + 1000, rt1 = rt1 + 1000")); },
         "42,45/-1,1"},
    };
    // The last change adds 1000 to stored columns kept in thousandths, so each day row grows by 1
    // bed and 1 room. Night 1 has two rows, 44 - 2 = 42 and 1 - 2 = -1. Night 2 has one, 46 - 1 =
    // 45 and 2 - 1 = 1.
    for (const change& c : changes) {
        c.make();
        const QString kept = both(e.fb);
        QVERIFY2(kept == QLatin1String(c.shown), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.what), kept)));
        // The fixed text shows that the change arrived, and this that the older engine agrees with
        // one that has kept nothing.
        QCOMPARE(kept, fresh());
    }
}

// The per-type count after the free count inside one read transaction, as the stay page asks
// them, takes the house's flags, closings and clock the free count set up only while they
// stand: each change between the two counts shows in the second as in an engine of its own.
void test_freebeds::counts_of_one_read_share_setup()
{
    // The change takes the engine as a parameter because every row of the table runs in a house of
    // its own.
    struct change {
        const char* what;
        std::function<void(engine&)> make;
        const char* shown;
    };
    // Three rooms of type 1, one of them booked for three nights, with night 2 closed: 3 - 1 = 2,
    // 0 - 1 = -1 and 2 are what the second count shows when nothing changes.
    const change changes[] = {
        {"nothing", [](engine&) {}, "2,-1,2"},
        {"another house",
         [](engine& e) {
             // The second house has one room, no booking and no closing, hence 1,1,1. Its record
             // and number are moved together.
             e.h.session().at(QStringLiteral("s_firm")).seek(QStringLiteral("001002"));
             e.fb.i_firm = QStringLiteral("002");
         },
         "1,1,1"},
        {"an unsaved flag of the house",
         [](engine& e) { e.h.session().at(QStringLiteral("s_firm")).replace(QStringLiteral("quota_st"), QStringLiteral("Y")); },
         "0,0,0"},
        {"an unsaved closing",
         [](engine& e) {
             // Closes night 1 in the buffer: 0 - 1 = -1 there, and the other nights stay.
             db::cursor& c = e.h.session().at(QStringLiteral("s_closed"));
             c.append();
             c.replace(QStringLiteral("org"), e.h.org());
             c.replace(QStringLiteral("firm"), e.h.firm());
             c.replace(QStringLiteral("dfrom"), night1);
             c.replace(QStringLiteral("dto"), night1);
         },
         "-1,-1,2"},
        {"another window", [](engine& e) { e.fb.i_arrival = night1.add_days(1); }, "-1,2,3"},
    };
    // Each change starts from a new house, so unlike the changes of the test before, these do not
    // add up.
    for (const change& c : changes) {
        engine e;
        e.h.house();
        e.h.house_of(QStringLiteral("001"), QStringLiteral("002"));
        for (int r = 1; r <= 3; ++r)
            e.h.room(QStringLiteral("10%1").arg(r), 2, 1);
        // The only room of the second house, inserted directly to name that house.
        e.h.insert(QStringLiteral("s_room"), {{QStringLiteral("firm"), QStringLiteral("002")},
                                              {QStringLiteral("room"), QStringLiteral("1")},
                                              {QStringLiteral("bed"), decimal(2)},
                                              {QStringLiteral("rt"), decimal(1)}});
        e.h.closed(night1.add_days(1), night1.add_days(1));
        house_fixture::stay s;
        s.ident = QStringLiteral("B1");
        s.guest_r = guest(QStringLiteral("H"));
        s.beds = 2;
        s.rt = {{1, decimal(1)}};
        // Covers the three nights of the window but not the one after it. The shifted window
        // therefore ends with all 3 rooms free.
        e.h.days(s, night1, 3);
        e.h.open_cursors();
        e.request(night1, 3);
        e.fb.i_rt.assign(e.fb.i_rt.size(), decimal(0));
        QString shared;
        {
            // Both counts must lie inside this one read, since that is the case in which the
            // second may take over what the first set up. The block ends it before the comparison
            // engine counts.
            const db::read_transaction reading(e.h.session());
            e.fb.i_types_after = 8;
            e.fb.calculate();
            // Has to stand between the two counts: made earlier, it would already be part of what
            // the first one set up.
            c.make(e);
            e.fb.calcrtype();
            shared = column(e.fb.o_rtypefree, 0);
        }
        // Runs the per-type count alone, without a free count before it, so it has nothing to take
        // over.
        f_freebeds alone(e.h.session(), &e.h.config());
        copy_request(e.fb, alone);
        alone.calcrtype();
        QVERIFY2(shared == QLatin1String(c.shown), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.what), shared)));
        // Guards against a fixed text and a shared result that are wrong in the same way.
        QCOMPARE(shared, column(alone.o_rtypefree, 0));
    }
}

// Callers go on reading the day rows by lkey, so each count has to leave the cursor in that order,
// whichever one it found.
void test_freebeds::order_is_lkey_after()
{
    engine e;
    e.h.house();
    e.h.room(QStringLiteral("101"), 20);
    add_rows(e.h, QStringLiteral("K:U4"), night1, 2);
    e.h.open_cursors();
    db::cursor& days = e.h.session().at(QStringLiteral("s_reser_d"));
    e.request(night1, 2);
    // The four counts are called through member pointers, so that a further one can be added to
    // the list.
    for (auto run : {&f_freebeds::calculate, &f_freebeds::calcrtype, &f_freebeds::calcdetail, &f_freebeds::calcquota}) {
        // Set before each call, because the call before it has already put the cursor into lkey
        // order.
        days.set_order(QStringLiteral("regdate"));
        (e.fb.*run)();
        QCOMPARE(days.order(), QStringLiteral("lkey"));
    }
}

// --- calcrtype -------------------------------------------------------------------------

void test_freebeds::rtype_data()
{
    // Free units are those of the type's rooms less booking and request. The unit, rooms or beds,
    // is chosen per type and not by the house.
    QTest::addColumn<bool>("rtex");
    QTest::addColumn<QString>("rows");      // "t:units" of one booking for other guest K
    QTest::addColumn<QString>("request");   // "t:units" of the request
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("free");
    QTest::addColumn<bool>("in_beds");
    // Type 1: five rooms of 2 beds; type 2: three rooms of 4 beds counted in beds;
    // type 3: five rooms; type 10: two rooms of 3 beds counted in beds; type 15: one room.
    QTest::newRow("rooms") << false << "" << "" << 1 << "5" << false;
    // Three rooms of 4 beds give 12, because the code of type 2 asks for beds.
    QTest::newRow("beds") << false << "" << "" << 2 << "12" << true;
    // Units may be fractions: 5 - 0.5 = 4.5. Type 3 has no code of its own and counts in rooms.
    QTest::newRow("half a room booked") << false << "3:0.5" << "" << 3 << "4.5" << false;
    // Another guest's booking and the request both count: 5 - 1 - 2 = 2.
    QTest::newRow("request taken off") << false << "1:1" << "1:2" << 1 << "2" << false;
    // Type 10 has the code A. Two rooms of 3 beds less 2 beds leave 4.
    QTest::newRow("15 types: A counts in beds") << true << "10:2" << "" << 10 << "4" << true;
    // The request takes the single room of the last type, 1 - 1 = 0.
    QTest::newRow("15 types: F") << true << "" << "15:1" << 15 << "0" << false;
    // A booking of a type the house does not have goes below zero, 0 - 1 = -1, instead of being
    // dropped.
    QTest::newRow("type without rooms") << false << "4:1" << "" << 4 << "-1" << false;
}

void test_freebeds::rtype()
{
    QFETCH(bool, rtex);
    QFETCH(QString, rows);
    QFETCH(QString, request);
    QFETCH(int, type);
    QFETCH(QString, free);
    QFETCH(bool, in_beds);
    // Must come before the engine is made, as the engine sizes its request array by this switch.
    framework::g().inst.g_rtex = rtex;
    engine e;
    e.h.house({{QStringLiteral("housetype2"), QStringLiteral("   Z")}});  // the unit is chosen per type
    // The letter at the end of the control text sets the unit of the type, B for beds and N for
    // rooms.
    e.h.code(QStringLiteral("rtype"), QStringLiteral("1"), QStringLiteral("        N"));
    e.h.code(QStringLiteral("rtype"), QStringLiteral("2"), QStringLiteral("        B"));
    e.h.code(QStringLiteral("rtype"), QStringLiteral("A"), QStringLiteral("        B"));
    for (int r = 1; r <= 5; ++r) {
        e.h.room(QStringLiteral("1%1").arg(r), 2, 1);
        e.h.room(QStringLiteral("3%1").arg(r), 2, 3);
    }
    for (int r = 1; r <= 3; ++r)
        e.h.room(QStringLiteral("2%1").arg(r), 4, 2);
    if (rtex) {
        e.h.room(QStringLiteral("A1"), 3, 10);
        e.h.room(QStringLiteral("A2"), 3, 10);
        e.h.room(QStringLiteral("F1"), 2, 15);
    }
    if (!rows.isEmpty()) {
        const QStringList p = rows.split(u':');
        house_fixture::stay s;
        s.ident = QStringLiteral("R1");
        s.guest_r = guest(QStringLiteral("K"));
        s.rt = {{p[0].toInt(), dec(p[1].toLatin1().constData())}};
        e.h.days(s, night1, 1);
    }
    e.h.open_cursors();
    QCOMPARE(int(e.fb.i_rt.size()), rtex ? 15 : 8);  // sized after g_rtex
    e.request(night1, 1, QStringLiteral("H"));
    if (!request.isEmpty()) {
        const QStringList p = request.split(u':');
        // Gives the array room for each type up to 15, also where the engine made it for 8.
        e.fb.i_rt.resize(15);
        // Types count from 1 and the array from 0.
        e.fb.i_rt[size_t(p[0].toInt() - 1)] = dec(p[1].toLatin1().constData());
    }
    // Flags left by an earlier, wider count must not outlive it.
    e.fb.o_rtype.assign(20, true);
    // 20 is more than either count uses, so a result that was only written over and not resized
    // would fail below.
    e.fb.o_rtypebed.assign(20, true);
    // The count for 15 types is a separate method, and the switch alone does not widen calcrtype
    // here.
    rtex ? e.fb.calcrtypeex() : e.fb.calcrtype();
    const int types = rtex ? 15 : 8;
    QCOMPARE(int(e.fb.o_rtype.size()), types);
    QCOMPARE(int(e.fb.o_rtypebed.size()), types);
    QCOMPARE(e.fb.o_rtypefree.columns(), types);
    QCOMPARE(e.fb.o_rtypefree.rows(), 1);
    QCOMPARE(num(e.fb.o_rtypefree.at(0, type - 1)), free);
    QCOMPARE(bool(e.fb.o_rtypebed[size_t(type - 1)]), in_beds);
    // The flag tells whether the house has rooms of the type. Type 4 stays false although a
    // booking gives it a figure.
    QCOMPARE(bool(e.fb.o_rtype[size_t(type - 1)]), type != 4);
    // the request's units given for its night alone count as the same request
    if (!request.isEmpty()) {
        const int t = request.split(u':')[0].toInt();
        // One row per night with 15 columns, one for each type.
        e.fb.i_rt_night = f_freebeds::grid(1, 15);
        e.fb.i_rt_night.at(0, t - 1) = e.fb.i_rt[size_t(t - 1)];
        // The units have moved to the night's row. Left here as well, they might be taken off
        // twice.
        e.fb.i_rt[size_t(t - 1)] = xbase::decimal();
        rtex ? e.fb.calcrtypeex() : e.fb.calcrtype();
        QCOMPARE(num(e.fb.o_rtypefree.at(0, type - 1)), free);
    }
    // another desk turns the unit of a type with a code, seen by the engine's next count
    if (type == 1 || type == 2 || type == 10) {
        // The two-argument form of arg fills both places at once. The percent sign after the
        // second stays in the text, so the code is matched by its beginning: type 10 becomes 'A%'.
        // The statement goes around the session.
        e.h.raw_sql(QStringLiteral("hqfix"), QStringLiteral("UPDATE c_code SET control = '%1' WHERE field LIKE 'rtype%' AND code LIKE '%2%'")
                                                  .arg(in_beds ? QStringLiteral("        N") : QStringLiteral("        B"),
                                                       QString::number(type, 16).toUpper()));
        rtex ? e.fb.calcrtypeex() : e.fb.calcrtype();
        // The same engine counts again, so a unit it had kept from before would show here.
        QCOMPARE(bool(e.fb.o_rtypebed[size_t(type - 1)]), !in_beds);
    }
}

void test_freebeds::rtype_window_data()
{
    // Seven nights at a limit of 7 are still counted. Ten at the same limit, or no nights, give
    // one row of zeros, so a caller finds row 0 either way.
    QTest::addColumn<int>("nights");
    QTest::addColumn<int>("showf_rt");
    QTest::addColumn<int>("rows");
    QTest::newRow("within the limit") << 7 << 7 << 7;
    QTest::newRow("beyond the limit") << 10 << 7 << 1;
    QTest::newRow("no window") << 0 << 500 << 1;
}

void test_freebeds::rtype_window()
{
    QFETCH(int, nights);
    QFETCH(int, showf_rt);
    QFETCH(int, rows);
    engine e;
    e.h.house();
    e.h.room(QStringLiteral("11"), 2, 1);
    // Gives type 2 a room in the house but none free in the window, which separates the type flag
    // from the figure.
    e.h.room(QStringLiteral("21"), 2, 2, night1.add_days(30));  // valid only after the window
    e.h.open_cursors();
    e.request(night1, nights);
    e.fb.i_showf_rt = showf_rt;
    e.fb.calcrtype();
    QCOMPARE(e.fb.o_rtypefree.rows(), rows);
    QCOMPARE(e.fb.o_rtypequota.rows(), rows);
    QCOMPARE(e.fb.o_rtypefree.columns(), 8);
    // The row count equals the nights only where the window was counted: 7 and 7 against 1 for 10
    // and 1 for 0. Then the one room of type 1 is free, otherwise the grid holds 0.
    QCOMPARE(num(e.fb.o_rtypefree.at(0, 0)), QString(rows == nights ? "1" : "0"));
    QCOMPARE(num(e.fb.o_rtypefree.at(0, 1)), QStringLiteral("0"));
    // The type flags come before the window limit, not before the range check.
    QCOMPARE(bool(e.fb.o_rtype[1]), nights >= 1);
}

// In an allotment house the allotment is the capacity per type as well, so the holder may have
// more free than the rooms would allow.
void test_freebeds::rtype_quota_house()
{
    engine e;
    e.h.house({{QStringLiteral("quota_st"), QStringLiteral("Y")}});
    for (int r = 1; r <= 5; ++r)
        e.h.room(QStringLiteral("1%1").arg(r), 2, 1);
    // One stay object is used twice, first as H's allotment of 6 rooms and then, with other
    // values, as H's booking of 1.
    house_fixture::stay s;
    s.ident = QStringLiteral("Q1");
    s.guest_r = guest(QStringLiteral("H"));
    s.quota = QStringLiteral("0");
    s.rt = {{1, 6}};
    e.h.days(s, night1, 2);
    s.ident = QStringLiteral("R1");
    s.quota = QStringLiteral("1");
    s.rt = {{1, 1}};
    e.h.days(s, night1, 2);
    e.h.open_cursors();
    e.request(night1, 2, QStringLiteral("H"));
    e.fb.i_rt[0] = 2;
    e.fb.calcrtype();
    // 6 allotted - 1 booked - 2 requested = 3 on both nights. Counted from the five rooms it would
    // be 2.
    QCOMPARE(column(e.fb.o_rtypefree, 0), QStringLiteral("3,3"));
    QCOMPARE(column(e.fb.o_rtypequota, 0), QStringLiteral("0,0"));
    QCOMPARE(e.fb.o_quota, false);
}

// --- calcdetail --------------------------------------------------------------------

void test_freebeds::detail_data()
{
    // The figures stand as type 1 and whole house. The house has one room more, the one without a
    // type, so its free figure is higher by 1 in every row.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("quota");
    QTest::addColumn<QString>("left_out");
    QTest::addColumn<QString>("free");   // type 1, house column
    QTest::addColumn<QString>("open");
    // A hotel: 10 rooms of type 1, one room without a type.
    QTest::newRow("nothing booked") << "" << "1" << "-" << "10/11" << "0/0";
    // With quota "I" both the allotment and the bookings of the guest named are left out: 10 and
    // 11 stay free, where counting the 2 booked would leave 8 and 9.
    QTest::newRow("web allotment left out") << "W:A5,W:U2" << "I" << "W" << "10/11" << "0/0";
    // The same rows with quota "1" count max(5, 2) = 5, which leaves 5 and 6, with 5 - 2 = 3 open.
    // Being the request's guest does not open the allotment here.
    QTest::newRow("web allotment counted") << "W:A5,W:U2" << "1" << "W" << "5/6" << "3/3";
    // Netted per holder and then added: max(4, 6) + max(3, 1) = 9. H's overbooking by 2 does not
    // use up the 2 that K has open. Summed first, max(7, 7) = 7 would come out.
    QTest::newRow("two holders") << "H:A4,H:U6,K:A3,K:U1" << "1" << "-" << "1/2" << "2/2";
    // Extra bookings stand beside the allotment, 4 + 2 = 6 taken, and leave its 4 open.
    QTest::newRow("extra bookings") << "H:A4,H:E2" << "1" << "-" << "4/5" << "4/4";
}

void test_freebeds::detail()
{
    QFETCH(QString, rows);
    QFETCH(QString, quota);
    QFETCH(QString, left_out);
    QFETCH(QString, free);
    QFETCH(QString, open);
    engine e;
    e.h.house({{QStringLiteral("housetype2"), QStringLiteral("   Z")}});
    for (int r = 0; r < 10; ++r)
        e.h.room(QStringLiteral("1%1").arg(r), 2, 1);
    // Type 0 belongs to no type column, so the room shows in the house column alone.
    e.h.room(QStringLiteral("900"), 2, 0);
    // Each day row holds its rooms both per type and as beds of the house column.
    int n = 0;
    for (const QString& item : rows.split(u',', Qt::SkipEmptyParts)) {
        const QStringList p = item.split(u':');
        house_fixture::stay s;
        s.ident = QStringLiteral("R%1").arg(++n);
        s.guest_r = guest(p[0]);
        s.quota = p[1].at(0) == u'A' ? QStringLiteral("0") : QStringLiteral("1");
        s.reduce_q = p[1].at(0) == u'E' ? QStringLiteral("N") : QStringLiteral("Y");
        s.beds = p[1].mid(1).toInt();
        // The same units in both places keep the type column and the house column one room apart.
        s.rt = {{1, s.beds}};
        e.h.days(s, night1, 1);
    }
    e.h.open_cursors();
    // The guest given as the request's own is the one that quota "I" leaves out.
    e.request(night1, 1, left_out);
    e.fb.i_quota = quota;
    e.fb.calcdetail();
    // Eight types and the whole house as the ninth column.
    QCOMPARE(e.fb.o_rtypefree.columns(), 9);
    // The totals are capacity and do not move with the bookings of the row.
    QCOMPARE(num(e.fb.o_rtypetotal.at(0, 0)) + u'/' + num(e.fb.o_rtypetotal.at(0, 8)), QStringLiteral("10/11"));
    QCOMPARE(num(e.fb.o_rtypefree.at(0, 0)) + u'/' + num(e.fb.o_rtypefree.at(0, 8)), free);
    QCOMPARE(num(e.fb.o_rtypequota.at(0, 0)) + u'/' + num(e.fb.o_rtypequota.at(0, 8)), open);
    // Stays false although some rows have open allotment, since this flag speaks of the request's
    // own and not of the house.
    QCOMPARE(e.fb.o_quota, false);
}

void test_freebeds::detail_window()
{
    // Set before the engine is made, so that it starts with 15 types.
    framework::g().inst.g_rtex = true;
    engine e;
    e.h.house();
    e.h.room(QStringLiteral("11"), 2, 1);
    e.h.room(QStringLiteral("F1"), 3, 15);
    e.h.closed(night1.add_days(1), night1.add_days(1));
    // Names no room type, so it lowers the house column alone.
    add_rows(e.h, QStringLiteral("K:U1"), night1.add_days(1), 1);
    e.h.open_cursors();
    e.request(night1, 3);
    e.fb.calcdetailex();
    // Fifteen types and the house: index 14 is type 15 and index 15 the house.
    QCOMPARE(e.fb.o_rtypetotal.columns(), 16);
    // Beds of the hostel, 2 + 3 = 5, and 0 on the closed night. The type column next to it counts
    // rooms, hence 1,0,1.
    QCOMPARE(column(e.fb.o_rtypetotal, 15), QStringLiteral("5,0,5"));
    QCOMPARE(column(e.fb.o_rtypetotal, 14), QStringLiteral("1,0,1"));
    // The closed night has no capacity but still its booking, 0 - 1 = -1.
    QCOMPARE(column(e.fb.o_rtypefree, 15), QStringLiteral("5,-1,5"));
    e.fb.i_nights = 30;
    // Now 30 nights exceed the limit, and the grids shrink from three rows to one of zeros.
    e.fb.i_showf_rt = 20;
    e.fb.calcdetailex();
    QCOMPARE(e.fb.o_rtypefree.rows(), 1);
    QCOMPARE(e.fb.o_rtypetotal.rows(), 1);
    QCOMPARE(num(e.fb.o_rtypetotal.at(0, 15)), QStringLiteral("0"));
    // The type flags are set even where the window is too long to be counted.
    QVERIFY(e.fb.o_rtype[14]);
}

// --- guest list --------------------------------------------------------------------

void test_freebeds::guest_list_data()
{
    // In the expected text G is the line of an allotment holder, R that of a booking and Q that of
    // a placeholder allotment.
    QTest::addColumn<QString>("method");  // calculate, calcguest, calcguest(true)
    QTest::addColumn<QString>("rows");    // ident:guest:kind beds/number; kind A allotment, U using, E extra, Q placeholder
    QTest::addColumn<QString>("expected");  // row key: day1 cell, sorted by key
    // H's two allotments make one line, 3 + 2 - 2 = 3, and the booking has a line of its own with
    // 2.
    QTest::newRow("allotment reservations add up, a booking lowers them")
        << "calculate" << "R1:H:A3/3,R2:H:A2/2,R3:H:U2/2" << "G H:3 | R R3:2";
    // 1.5 beds are shown as 2.
    QTest::newRow("beds raised to a whole number") << "calculate" << "R1:K:U1.5/1" << "R R1:2";
    // The booking shows its 3 guests, but the holder's line is still reckoned in beds, 4 - 2 = 2.
    QTest::newRow("guests of bookings") << "calcguest" << "R1:H:A4/3,R2:H:U2/3" << "G H:2 | R R2:3";
    // With true, the holder's line counts guests as well: 0 + 5 - 3 = 2, where the beds would give
    // 6.
    QTest::newRow("guests also of allotments")
        << "calcguest(true)" << "R1:H:A4/0,R2:H:A4/5,R3:H:U2/3" << "G H:2 | R R3:3";
    // 2 - 3 would be -1 and is shown as 0.
    QTest::newRow("never below 0") << "calcguest(true)" << "R1:H:A4/2,R2:H:U2/3" << "G H:0 | R R2:3";
    // The extra booking has its own line, and the holder keeps the full 4.
    QTest::newRow("extra bookings do not lower") << "calculate" << "R1:H:A4/4,R2:H:E2/2" << "G H:4 | R R2:2";
    // A row with neither beds nor guests gets no line at all.
    QTest::newRow("nothing to list") << "calculate" << "R1:K:U0/0" << "";
    // A placeholder is listed under its own ident and not added to a line for its holder.
    QTest::newRow("placeholder allotment") << "calculate" << "Q1:H:Q5/0" << "Q Q1:5";
}

void test_freebeds::guest_list()
{
    QFETCH(QString, method);
    QFETCH(QString, rows);
    QFETCH(QString, expected);
    engine e;
    e.h.house();
    e.h.room(QStringLiteral("101"), 50);
    e.h.code(QStringLiteral("regcode"), QStringLiteral("01"), QString(), QStringLiteral("Booking"), QStringLiteral("BK"));
    e.h.guest(guest(QStringLiteral("H")), QStringLiteral("VIP"), {{QStringLiteral("city"), QStringLiteral("Graz")}});
    e.h.guest(guest(QStringLiteral("K")), QStringLiteral("STD"), {{QStringLiteral("city"), QStringLiteral("Linz")}});
    for (const QString& item : rows.split(u',', Qt::SkipEmptyParts)) {
        const QStringList p = item.split(u':');
        // The part after the kind is beds and guests, so "U2/3" means 2 beds for 3 guests.
        // Different numbers show which of the two a method lists.
        const QStringList bn = p[2].mid(1).split(u'/');
        const QChar kind = p[2].at(0);
        house_fixture::stay s;
        s.ident = p[0];
        s.guest_r = guest(p[1]);
        s.quota = kind == u'A' || kind == u'Q' ? QStringLiteral("0") : QStringLiteral("1");
        s.reduce_q = kind == u'E' ? QStringLiteral("N") : QStringLiteral("Y");
        s.beds = dec(bn[0].toLatin1().constData());
        s.number = bn[1].toInt();
        e.h.days(s, night1, 1);
        // A placeholder has a record among the allotments and none among the reservations. The
        // other kinds, real allotment reservations included, have a reservation head.
        if (kind == u'Q')
            e.h.allotment(p[0], QStringLiteral("Q") + p[0], s.guest_r, {{QStringLiteral("match1"), QStringLiteral("Holder")}});
        else
            e.h.reservation(p[0], p[0].mid(1), s.guest_r, {{QStringLiteral("regcode"), QStringLiteral("01")},
                                                          {QStringLiteral("match1"), QStringLiteral("Guest ") + p[1]}});
    }
    e.h.open_cursors();
    db::session& s = e.h.session();
    // The calendar page: heading rows, order ident, s_reser related to its customer.
    db::cursor& cal = s.create_work(QStringLiteral("w_calendar"), QStringLiteral("w_calen"));
    cal.set_order(QStringLiteral("ident"));
    // A heading row that is already there when the list is filled, as on the calendar page.
    cal.append();
    cal.replace(QStringLiteral("ident"), QStringLiteral("#1"));
    s.at(QStringLiteral("s_guest")).set_order(QStringLiteral("lkey"));
    // The relation's key is looked up in the customers' current order, so lkey has to be set on
    // them first. The city in the list's text is that of the related customer.
    s.at(QStringLiteral("s_reser")).set_relation(s.at(QStringLiteral("s_guest")), QStringLiteral("org+firm+guest_g"));
    // The caller's own order of the heads and allotments (here record-number order).
    s.at(QStringLiteral("s_reser")).set_order({});
    // An order other than the usual ones, checked after the count to show that the caller's order
    // was put back.
    s.at(QStringLiteral("s_quota")).set_order({});
    e.request(night1, 1);
    e.fb.i_guestlist = true;
    if (method == u"calculate")
        e.fb.calculate();
    else
        e.fb.calcguest(method == u"calcguest(true)");
    // The list comes in addition to the figures and does not replace them.
    QCOMPARE(figs(e.fb.o_free_array).isEmpty(), false);
    QCOMPARE(s.at(QStringLiteral("s_reser")).order(), QString());
    QCOMPARE(s.at(QStringLiteral("s_quota")).order(), QString());

    QStringList got;
    for (bool on = cal.go_top(); on; on = cal.skip()) {
        const QString ident = cal.text(QStringLiteral("ident"));
        // Passes over the heading rows and keeps the lines the engine added.
        if (ident.startsWith(u'#'))
            continue;
        QString key = ident.left(1) + u' ';
        // A holder's line carries the guest number after the G, ten characters wide, which is
        // turned back into its letter.
        if (ident.startsWith(u'G'))
            key += ident.mid(1, 10) == guest(QStringLiteral("H")) ? QStringLiteral("H") : QStringLiteral("K");
        else
            key += xbase::rtrim(ident.mid(1));
        got << key + u':' + xbase::rtrim(cal.text(QStringLiteral("day1")));
        // Only the lines of bookings are checked for text: the short name of the reservation type
        // first, then the customer's city further on.
        if (ident.startsWith(u'R')) {
            const QString text = cal.text(QStringLiteral("text"));
            QVERIFY2(text.startsWith(QStringLiteral("BK")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral(", Graz, ")) || text.contains(QStringLiteral(", Linz, ")), qPrintable(text));
        }
    }
    // Makes the comparison independent of where the lines stand in the calendar.
    got.sort();
    QCOMPARE(got.join(QStringLiteral(" | ")), expected);
}

// --- calcquota ---------------------------------------------------------------------

void test_freebeds::calcquota_data()
{
    // The figures are guests, the open allotment per day. Windows of 0 and 1000 nights are refused
    // with the single empty element, as in calculate.
    QTest::addColumn<int>("nights");
    QTest::addColumn<QString>("rows");  // kind guests of holder H, plus "K:U" rows of others
    QTest::addColumn<QString>("quota");
    QTest::addColumn<QString>("reduce_q");
    QTest::addColumn<int>("own");
    QTest::addColumn<bool>("quota_st");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("o_quota");
    QTest::newRow("no window") << 0 << "H:A20" << "1" << "Y" << 0 << false << "empty" << false;
    QTest::newRow("too long") << 1000 << "H:A20" << "1" << "Y" << 0 << false << "empty" << false;
    // 20 - 12 = 8. The 3 of the extra booking and the 5 of another guest do not touch H's
    // allotment.
    QTest::newRow("open allotment in guests") << 1 << "H:A20,H:U12,H:E3,K:U5" << "1" << "Y" << 0 << false << "8" << true;
    // Bookings beyond the allotment leave 0 and not -7, and o_quota is still true because an
    // allotment exists.
    QTest::newRow("bookings beyond") << 1 << "H:A5,H:U12" << "1" << "Y" << 0 << false << "0" << true;
    // A request for an allotment adds its guests, 5 + 4 = 9.
    QTest::newRow("own allotment guests") << 1 << "H:A5" << "0" << "Y" << 4 << false << "9" << true;
    // A booking that uses the allotment takes its guests off, 5 - 4 = 1.
    QTest::newRow("own booking") << 1 << "H:A5" << "1" << "Y" << 4 << false << "1" << true;
    // The same booking as an extra one leaves the 5 as they are.
    QTest::newRow("own extra booking") << 1 << "H:A5" << "1" << "N" << 4 << false << "5" << true;
    // The request's 3 guests make an allotment of their own on both days, although no other rows
    // are stored.
    QTest::newRow("day without rows") << 2 << "" << "0" << "Y" << 3 << false << "3,3" << true;
    // The 20 are gone and the 5 booked cannot go below 0. With the allotment released o_quota is
    // false, unlike in the row with too many bookings.
    QTest::newRow("released allotment, bookings still count") << 1 << "H:A20r,H:U5" << "1" << "Y" << 0 << false << "0" << false;
    // In an allotment house this count reports nothing open, even with an allotment of 20.
    QTest::newRow("allotment house") << 1 << "H:A20" << "1" << "Y" << 0 << true << "0" << false;
}

void test_freebeds::calcquota()
{
    QFETCH(int, nights);
    QFETCH(QString, rows);
    QFETCH(QString, quota);
    QFETCH(QString, reduce_q);
    QFETCH(int, own);
    QFETCH(bool, quota_st);
    QFETCH(QString, expected);
    QFETCH(bool, o_quota);
    engine e;
    e.h.house({{QStringLiteral("quota_st"), quota_st ? QStringLiteral("Y") : QStringLiteral("N")}});
    int n = 0;
    for (const QString& item : rows.split(u',', Qt::SkipEmptyParts)) {
        const QStringList p = item.split(u':');
        house_fixture::stay s;
        s.ident = QStringLiteral("R%1").arg(++n);
        s.guest_r = guest(p[0]);
        s.quota = p[1].at(0) == u'A' ? QStringLiteral("0") : QStringLiteral("1");
        s.reduce_q = p[1].at(0) == u'E' ? QStringLiteral("N") : QStringLiteral("Y");
        QString count = p[1].mid(1);
        if (count.endsWith(u'r')) {  // released long ago
            count.chop(1);
            // Thirty days before 10 June lies in May, before the clock's 1 June, so the allotment
            // is already released.
            s.qdays = 30;
        }
        s.number = count.toInt();
        // One bed whatever the guests, so a count in beds instead of guests would give other
        // figures.
        s.beds = 1;
        e.h.days(s, night1, 1);
    }
    // The own segment's stored rows are left out.
    house_fixture::stay mine;
    // Its 50 guests exceed every allotment in the table. If the segment were not left out, the
    // open figures would fall to 0.
    mine.ident = QStringLiteral("MINE");
    mine.guest_r = guest(QStringLiteral("H"));
    mine.number = 50;
    e.h.days(mine, night1, 2);
    e.h.open_cursors();
    e.request(night1, nights, QStringLiteral("H"));
    e.fb.i_ident = house_fixture::ident(QStringLiteral("MINE"));
    e.fb.i_position = 1;
    e.fb.i_quota = quota;
    e.fb.i_reduce_q = reduce_q;
    // The request's beds field carries guests for this count.
    e.fb.i_beds = own;
    e.fb.calcquota();
    QCOMPARE(figs(e.fb.o_quota_array), expected);
    QCOMPARE(e.fb.o_quota, o_quota);
}

// --- calcunit ----------------------------------------------------------------------

void test_freebeds::unit_data()
{
    // A unit is bookable on a day only if each of its rooms is. An empty expected text means that
    // the result has no days at all.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("avail");  // one character per day of 10..14 June, "." = bookable
    QTest::newRow("free") << "" << ".....";
    // The second path names a room of the unit but has no day row, so it blocks nothing.
    QTest::newRow("booked in another path") << "booking" << ".....";
    // With a day row at position 2, the booking of room 102 blocks 12 June.
    QTest::newRow("booked in its own path") << "own path" << "..X..";
    // Allotment rows are bound to no room and leave the unit free.
    QTest::newRow("placeholder rows") << "placeholder" << ".....";
    // The closing starts on 13 June and has no end, so it covers the last two days.
    QTest::newRow("closed without end") << "closed" << "...XX";
    // Every row of the table has this lock. It is reported beside avail and does not change it.
    QTest::newRow("locked day") << "lock" << ".....";
    // One room that does not exist makes the unit unbookable on every day, although the other one
    // is free. A blank number does the same.
    QTest::newRow("room missing") << "missing" << "XXXXX";
    QTest::newRow("blank room number") << "blank" << "XXXXX";
    // Room 102 is valid from 12 June, so the two days before it are blocked.
    QTest::newRow("room not yet valid") << "validity" << "XX...";
    // A period that ends before it starts, no period or an unknown unit gives an empty result and
    // no error.
    QTest::newRow("period reversed") << "reversed" << "";
    QTest::newRow("no period") << "noperiod" << "";
    QTest::newRow("unknown unit") << "unknown" << "";
}

void test_freebeds::unit()
{
    QFETCH(QString, setup);
    QFETCH(QString, avail);
    engine e;
    e.h.house();
    e.h.room(QStringLiteral("101"), 2);
    e.h.room(QStringLiteral("102"), 2, 0, setup == u"validity" ? night1.add_days(2) : date());
    e.h.room(QStringLiteral("201"), 2);
    // The first room is good in every setup, so the setup's effect comes from the second one.
    e.h.unit(QStringLiteral("U1"), {QStringLiteral("101"), setup == u"missing" ? QStringLiteral("999")
                                                           : setup == u"blank" ? QString()
                                                                               : QStringLiteral("102")});
    if (setup != u"noperiod") {
        // The period is read from the house's date defaults and not passed to the call. Without
        // them there is no period.
        e.h.date_default(QStringLiteral("uadate1"), setup == u"reversed" ? night1.add_days(4) : night1);
        e.h.date_default(QStringLiteral("uadate2"), setup == u"reversed" ? night1 : night1.add_days(4));
    }
    // A reservation on night 3 whose first path books room 201 and second path room 102
    // (with a day row of its own only in "own path").
    house_fixture::stay s;
    s.ident = QStringLiteral("R1");
    s.beds = 2;
    e.h.days(s, night1.add_days(2), 1);
    // Room 201 is not part of the unit, so the day row at position 1 must not block it.
    e.h.booking(QStringLiteral("R1"), 1, QStringLiteral("201"));
    if (setup == u"booking" || setup == u"own path")
        e.h.booking(QStringLiteral("R1"), 2, QStringLiteral("102"));
    if (setup == u"own path") {
        // The day row's position is the number of the path, which ties the row to room 102.
        s.position = 2;
        e.h.days(s, night1.add_days(2), 1);
    }
    if (setup == u"placeholder") {
        house_fixture::stay q;
        q.ident = QStringLiteral("Q1");
        q.quota = QStringLiteral("0");
        q.beds = 4;
        e.h.days(q, night1, 5);
    }
    if (setup == u"closed")
        e.h.closed(night1.add_days(3), {});
    // Inside the period, for 11 June. The loop below looks for its lock and text on that day.
    e.h.unit_day(QStringLiteral("U1"), night1.add_days(1), true, QStringLiteral("painting"));
    e.h.unit_day(QStringLiteral("U1"), night1.add_days(20), true);  // outside the period
    e.h.open_cursors();
    db::session& ses = e.h.session();
    // Gives the day rows another order and selects another table. After the call the first must be
    // lkey and the second still selected.
    ses.at(QStringLiteral("s_reser_d")).set_order(QStringLiteral("regdate"));
    ses.select(QStringLiteral("s_room"));

    // If the second call added to the rows of the first, the days would come out twice.
    for (int pass = 0; pass < 2; ++pass) {  // the second call empties the same cursor
        e.fb.calcunit(e.h.key(), setup == u"unknown" ? QStringLiteral("U9") : QStringLiteral("U1"));
        db::cursor& w = ses.at(QStringLiteral("w_unit_quota"));
        QString got;
        for (bool on = w.go_top(); on; on = w.skip()) {
            got += w.text(QStringLiteral("avail")) == u"X" ? u'X' : u'.';
            if (w.day(QStringLiteral("date")) == night1.add_days(1)) {
                QVERIFY(w.logical(QStringLiteral("lock")));
                QCOMPARE(xbase::rtrim(w.text(QStringLiteral("info1"))), QStringLiteral("painting"));
            }
        }
        QCOMPARE(got, avail);
        QCOMPARE(ses.at(QStringLiteral("s_reser_d")).order(), QStringLiteral("lkey"));
        QCOMPARE(ses.selected()->alias(), QStringLiteral("s_room"));
    }
}

// --- f_quota -----------------------------------------------------------------------

void test_freebeds::quota2reser_data()
{
    // The result has one place per room type and the beds last: 9 places with 8 types and 16 with
    // 15.
    QTest::addColumn<bool>("rtex");
    QTest::addColumn<bool>("rtexweb");
    QTest::addColumn<QString>("slot_spec");     // slot=count:name:bedop bedfactor:typeop typefactor type; ...
    QTest::addColumn<QString>("expected");  // out_reser, comma separated
    QTest::newRow("nothing") << false << false << "" << "0,0,0,0,0,0,0,0,0";
    QTest::newRow("divided to a type, multiplied to beds")
        << false << false << "0=5:S:*2:/2 3" << "0,0,2.5,0,0,0,0,0,10";
    // A slot without a name is not in use, so its 5 count for nothing.
    QTest::newRow("empty name") << false << false << "0=5::*2:/2 3" << "0,0,0,0,0,0,0,0,0";
    // Slots for the same type add up, 1 x 1 + 2 x 1.5 = 4. The operator x is neither of the two
    // known ones and adds no beds.
    QTest::newRow("several slot_spec, one type") << false << false << "0=1:S:x0:*1 2;1=2:T:x0:*1.5 2"
                                             << "0,4,0,0,0,0,0,0,0";
    // Dividing by 0 is left out, not carried out.
    QTest::newRow("factor 0 ignored") << false << false << "0=5:S:/0:/0 1" << "0,0,0,0,0,0,0,0,0";
    // The type code A means type 10, which has no place among 8 types, so the slot is dropped.
    QTest::newRow("A while 15 types are off") << false << false << "0=2:S:x0:*1 A" << "0,0,0,0,0,0,0,0,0";
    // The same slot now lands in the tenth place.
    QTest::newRow("A with 15 types") << true << false << "0=2:S:x0:*1 A"
                                     << "0,0,0,0,0,0,0,0,0,2,0,0,0,0,0,0";
    // Only the capital letter is taken as a type.
    QTest::newRow("lower-case a never") << true << false << "0=2:S:x0:*1 a"
                                        << "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
    // Slots count from 0, so number 12 is the first beyond the usual twelve. It is handed in but
    // not read while 18 slots are off.
    QTest::newRow("slot 12 off, 18 handed in") << false << false << "12=4:S:*1:x0" << "0,0,0,0,0,0,0,0,0";
    QTest::newRow("slot 12 on") << false << true << "12=4:S:*1:x0" << "0,0,0,0,0,0,0,0,4";
    // A sum below 0 becomes 0.
    QTest::newRow("negative ends at 0") << false << false << "0=-3:S:*1:x0" << "0,0,0,0,0,0,0,0,0";
    // The limit of 0 applies to the sum, -3 + 5 = 2. Applied to each slot, it would give 5.
    QTest::newRow("negative subtracts") << false << false << "0=-3:S:*1:x0;1=5:T:*1:x0" << "0,0,0,0,0,0,0,0,2";
    // 9000 x 2 = 18000 is cut down to 9999.999.
    QTest::newRow("capped") << false << false << "0=9000:S:*2:x0" << "0,0,0,0,0,0,0,0,9999.999";
    // 1.23 + 1 / 0.07 = 15.5157 is rounded to three places.
    QTest::newRow("3 decimals") << false << false << "0=1:S:*1.23:x0;1=1:T:/0.07:x0"  // 1.23 + 14.2857..
                                << "0,0,0,0,0,0,0,0,15.516";
}

void test_freebeds::quota2reser()
{
    QFETCH(bool, rtex);
    QFETCH(bool, rtexweb);
    QFETCH(QString, slot_spec);
    QFETCH(QString, expected);
    // Both switches are set before f_quota is made, which sizes in_quota from them.
    framework::g().inst.g_rtex = rtex;
    framework::g().inst.g_rtexweb = rtexweb;
    house_fixture h;
    fixtures::row head;
    std::vector<std::pair<int, int>> counts;
    for (const QString& def : slot_spec.split(u';', Qt::SkipEmptyParts)) {
        const int n = def.section(u'=', 0, 0).toInt();
        // "0=5:S:*2:/2 3" gives slot 0 the count 5, the name S, times 2 for beds, and divided by 2
        // for type 3.
        const QStringList p = def.section(u'=', 1).split(u':');
        counts.emplace_back(n, p[0].toInt());
        head.emplace_back(QStringLiteral("qnam_%1").arg(n), p[1]);
        head.emplace_back(QStringLiteral("qnbo%1").arg(n), p[2].left(1));
        head.emplace_back(QStringLiteral("qnb%1").arg(n), dec(p[2].mid(1).toLatin1().constData()));
        const QStringList t = p[3].split(u' ');
        head.emplace_back(QStringLiteral("qrto%1").arg(n), t[0].left(1));
        head.emplace_back(QStringLiteral("qrt%1").arg(n), dec(t[0].mid(1).toLatin1().constData()));
        // A slot without a type after the factor leaves the type field unset.
        if (t.size() > 1)
            head.emplace_back(QStringLiteral("qrtype%1").arg(n), t[1]);
    }
    h.allotment(QStringLiteral("Q1"), QStringLiteral("A"), guest(QStringLiteral("H")), head);
    h.open_cursors();
    // The conversion works on the current allotment record, so the cursor has to stand on it.
    h.session().at(QStringLiteral("s_quota")).go_top();
    f_quota q(h.session(), framework::g());
    QCOMPARE(int(q.in_quota.size()), rtexweb ? 18 : 12);
    for (const auto& [n, c] : counts) {
        // A caller may hand in 18 slots while 18 slots are off: those past 12 stay unread.
        if (n >= int(q.in_quota.size()))
            q.in_quota.resize(18);
        q.in_quota[size_t(n)] = c;
    }
    q.quota2reser();
    QStringList got;
    for (const auto& v : q.out_reser)
        got << num(v);
    QCOMPARE(got.join(u','), expected);
}

// --- guest-code blocks -------------------------------------------------------------

namespace {

// Blocks A (X, Y), B (X, "#" + guest of category Z), S (sub-block of X), with allotments
// numbered A and S; guests: H of category X, K of category Z, L of category Y.
void block_house(house_fixture& h)
{
    // W is the house's web holder, whose allotment the block counts leave out.
    h.house({{QStringLiteral("quota_no"), guest(QStringLiteral("W"))}});
    h.code(QStringLiteral("guestcodeb"), QStringLiteral("A"), QStringLiteral("X, Y"));
    // A member starting with "#" is one guest by number, written without leading blanks. K's
    // category Z is itself in no block.
    h.code(QStringLiteral("guestcodeb"), QStringLiteral("B"), QStringLiteral("X,#") + xbase::ltrim(guest(QStringLiteral("K"))));
    // The mark *SUB makes S a part of the blocks that hold X. Its allotment is not added again
    // when all blocks are counted together.
    h.code(QStringLiteral("guestcodeb"), QStringLiteral("S"), QStringLiteral("*SUB,X"));
    h.code(QStringLiteral("guestcodeb"), QStringLiteral("E"), QString());  // no members, an allotment of its own
    h.guest(guest(QStringLiteral("H")), QStringLiteral("X"));
    h.guest(guest(QStringLiteral("K")), QStringLiteral("Z"));
    h.guest(guest(QStringLiteral("L")), QStringLiteral("Y"));
    h.guest(guest(QStringLiteral("W")), QStringLiteral("X"));
    // An allotment belongs to the block whose code is its number.
    h.allotment(QStringLiteral("QA"), QStringLiteral("A"), guest(QStringLiteral("H")));
    h.allotment(QStringLiteral("QS"), QStringLiteral("S"), guest(QStringLiteral("H")));
    h.allotment(QStringLiteral("QE"), QStringLiteral("E"), guest(QStringLiteral("H")));
    for (int k = 0; k < 3; ++k) {
        // Block A has 5 of type 1 and 1 of type 2 per night, hence the 6 in the tables below.
        h.allotment_day(QStringLiteral("QA"), night1.add_days(k), {5, 1});
        h.allotment_day(QStringLiteral("QS"), night1.add_days(k), {2});
        // E's allotment starts on the second night, so its result has one day fewer than the
        // others.
        if (k > 0)
            h.allotment_day(QStringLiteral("QE"), night1.add_days(k), {4});
    }
}

// Day rows "guest:quota:rt1[/rt2]:regcode[:reduce_q[:qdays/qhours]]" on night 1.
void block_rows(house_fixture& h, const QString& layout)
{
    int n = 0;
    for (const QString& item : layout.split(u',', Qt::SkipEmptyParts)) {
        const QStringList p = item.split(u':');
        house_fixture::stay s;
        s.ident = QStringLiteral("B%1").arg(++n);
        s.guest_r = guest(p[0]);
        s.quota = p[1];
        // The units are listed by type from type 1 on: "2/3" is 2 of type 1 and 3 of type 2.
        const QStringList units = p[2].split(u'/');
        for (int t = 0; t < units.size(); ++t)
            s.rt.emplace_back(t + 1, dec(units[t].toLatin1().constData()));
        // Every row has 3 persons, whatever its units, so persons mode gives a figure that differs
        // from the rooms.
        s.number = 3;
        s.regcode = p[3];
        if (p.size() > 4)
            s.reduce_q = p[4];
        if (p.size() > 5) {
            // "9/0" releases nine days before night 1, on 1 June at 0:00, which is before the
            // clock of the block test.
            s.qdays = p[5].section(u'/', 0, 0).toInt();
            s.qhours = p[5].section(u'/', 1).toInt();
        }
        h.days(s, night1, 1);
    }
}

}  // namespace

void test_freebeds::getblocks_data()
{
    // Over all blocks the 6 of block A are available. The 2 of S are not added, as they are part
    // of it, and E has nothing on night 1.
    QTest::addColumn<QString>("features");  // fill/quota/regcode, "" = defaults
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("rtype");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("night1");    // book/avail/opt of night 1
    QTest::addColumn<int>("days");          // rows of w_blockdata
    QTest::newRow("all blocks") << "" << "H:1:2:01" << "" << "" << "2/6/0" << 3;
    // Chosen by itself, the sub-block shows its own 2 and the bookings of its member X.
    QTest::newRow("sub-block chosen") << "" << "H:1:2:01" << "" << "S" << "2/2/0" << 3;
    QTest::newRow("block A chosen") << "" << "H:1:2:01" << "" << "A" << "2/6/0" << 3;
    // B lists X as well as A does, so H's booking counts here too, but B has no allotment.
    QTest::newRow("second listing chosen") << "" << "H:1:2:01" << "" << "B" << "2/0/0" << 3;
    // K is found by the guest number, since the category Z is no member.
    QTest::newRow("guest number member") << "" << "K:1:2:01" << "" << "B" << "2/0/0" << 3;
    QTest::newRow("guest number, all blocks") << "" << "K:1:2:01" << "" << "" << "2/6/0" << 3;
    // Without a setting, type 21 counts as an option and 22 as a booking.
    QTest::newRow("options by reservation type") << "" << "H:1:2:21,H:1:1:22" << "" << "" << "1/6/2" << 3;
    // "12" is found across the two types in "2122", because the list is searched as plain text and
    // not split into pairs.
    QTest::newRow("option text searched as text") << "//2122" << "H:1:1:12" << "" << "" << "0/6/1" << 3;
    QTest::newRow("no reservation type is a booking") << "" << "H:1:2:" << "" << "" << "2/6/0" << 3;
    // Only the second type counts: 3 booked of 1 available.
    QTest::newRow("one room type") << "" << "H:1:2/3:01" << "2" << "A" << "3/1/0" << 3;
    // Type codes go on with letters after 9, so B is the eleventh value, the 4 between 7 and 9.
    QTest::newRow("room type B is column 11") << "" << "H:1:0/0/0/0/0/0/0/0/0/7/4/9:01" << "B" << "A" << "4/0/0" << 3;
    // Persons belong to the reservation and not to one type, so a chosen type shows 0 booked.
    // Without a type, the row below shows the 3 persons.
    QTest::newRow("persons mode") << "G//" << "H:1:2/3:01" << "2" << "A" << "0/1/0" << 3;
    QTest::newRow("persons mode, all types") << "G//" << "H:1:2/3:01" << "" << "A" << "3/6/0" << 3;
    // 1.2 + 1.2 = 2.4 is shown as 2.
    QTest::newRow("rounded per block and day") << "" << "H:1:1.2:01,L:1:1.2:01" << "1" << "A" << "2/5/0" << 3;
    // 1.3 + 1.3 = 2.6 becomes 3. Rounded for each booking, it would be 1 + 1 = 2.
    QTest::newRow("rounded up") << "" << "H:1:1.3:01,L:1:1.3:01" << "1" << "A" << "3/5/0" << 3;
    // Allotment and using bookings count with the larger of the two, max(10, 4) = 10, and in the
    // next row max(10, 12) = 12.
    QTest::newRow("allotment mode fills the allotment") << "/0/" << "H:0:10:01,H:1:4:01" << "1" << "A" << "10/5/0" << 3;
    QTest::newRow("allotment mode beyond") << "/0/" << "H:0:10:01,H:1:12:01" << "1" << "A" << "12/5/0" << 3;
    // The extra booking comes on top, max(10, 4) + 3 = 13.
    QTest::newRow("allotment mode extra") << "/0/" << "H:0:10:01,H:1:4:01,H:1:3:01:N" << "1" << "A" << "13/5/0" << 3;
    // The allotment is already released at the set time, so only the 4 booked are left.
    QTest::newRow("allotment mode released") << "/0/" << "H:0:10:01:Y:9/0,H:1:4:01" << "1" << "A" << "4/5/0" << 3;
    // The 10 of the web holder are not counted even though W's category belongs to block A.
    QTest::newRow("web holder's allotment never") << "/0/" << "W:0:10:01" << "1" << "A" << "0/5/0" << 3;
    // Without the quota setting an allotment row is no booking.
    QTest::newRow("bookings mode ignores allotment rows") << "" << "H:0:10:01" << "1" << "A" << "0/5/0" << 3;
    // A row without a guest number has no category and so belongs to no block.
    QTest::newRow("unknown guest") << "" << "-:1:2:01" << "" << "" << "0/6/0" << 3;
    // An unknown block still returns true, with an empty result.
    QTest::newRow("unknown block") << "" << "H:1:2:01" << "" << "NOPE" << "" << 0;
    // Without members nothing can be booked in it, and only the two nights with allotment days
    // appear.
    QTest::newRow("block without members: its allotment days only") << "" << "H:1:2:01" << "" << "E" << "0/4/0" << 2;
}

void test_freebeds::getblocks()
{
    QFETCH(QString, features);
    QFETCH(QString, rows);
    QFETCH(QString, rtype);
    QFETCH(QString, block);
    QFETCH(QString, night1);
    QFETCH(int, days);
    // Lies after the 1 June release of the released row and before night 1.
    os::fixed_clock clock(QDateTime(QDate(2030, 6, 5), QTime(12, 0)));
    engine e;
    block_house(e.h);
    if (!features.isEmpty()) {
        // The three parts are fill, quota and regcode. An empty part writes no setting, so the
        // default holds for it.
        const QStringList f = features.split(u'/');
        const char* names[] = {"fill", "quota", "regcode"};
        for (int i = 0; i < 3; ++i)
            if (!f[i].isEmpty())
                e.h.code(QStringLiteral("gcodebfeat"), QString::fromLatin1(names[i]), f[i]);
    }
    block_rows(e.h, rows);
    e.h.open_cursors();
    // The table's column of the same name hides the constant, so the night itself needs the
    // leading colons.
    QVERIFY(e.fb.getblocks(rtype, block, ::night1, ::night1.add_days(3)));
    // The assignment of categories to blocks is dropped when getblocks ends. After checkblocks it
    // can still be asked, as the last test shows.
    QCOMPARE(e.fb.gc2block(QStringLiteral("X")), f_freebeds::no_block());  // only while it runs
    db::cursor& w = e.h.session().at(QStringLiteral("w_blockdata"));
    QStringList got;
    int count = 0;
    for (bool on = w.go_top(); on; on = w.skip()) {
        if (count++ == 0) {
            // Three days start at night 1 and two days a night later, where E's allotment begins.
            QCOMPARE(w.day(QStringLiteral("rdate")), ::night1.add_days(3 - days));
            got << num(w.number(QStringLiteral("book")))
                << num(w.number(QStringLiteral("avail")))
                << num(w.number(QStringLiteral("opt")));
        }
    }
    QCOMPARE(count, days);
    QCOMPARE(got.join(u'/'), night1);
}

void test_freebeds::checkblocks_data()
{
    // Counts as seen when a reservation of this guest category is saved. A dash stands for the
    // single entry without a date that comes back when there is nothing to check.
    QTest::addColumn<QString>("guestcode");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("nights");
    QTest::addColumn<bool>("unsaved");      // the reservation being saved: 1 room of H on night 1
    QTest::addColumn<QString>("expected");  // night offset:book/avail/opt ...
    QTest::newRow("outside every block") << "Q" << "H:1:2:01" << 2 << true << "-:0/0/0";
    QTest::newRow("no nights") << "X" << "H:1:2:01" << 0 << false << "-:0/0/0";
    // Y belongs to block A, so its 6 are available on both nights.
    QTest::newRow("nothing booked") << "Y" << "" << 2 << false << "0:0/6/0 1:0/6/0";
    // The unsaved room is H's, of category X, and counts since X and Y share block A. It is of
    // type 3, for which the block has no allotment, and is booked all the same.
    QTest::newRow("booked beyond the block") << "Y" << "" << 2 << true << "0:1/6/0 1:0/6/0";
    // 2 + 1 from the stored row and 1 from the unsaved one make 4. L's room with type 21 goes to
    // the options.
    QTest::newRow("all room types, options apart") << "X" << "H:1:2/1:01,L:1:1:21" << 1 << true << "0:4/6/1";
    // The mark in S's list is matched like a category, so S with its 2 is found. H's booking is
    // not counted in it.
    QTest::newRow("sub-block listing counts as codes") << "*SUB" << "H:1:2:01" << 1 << false << "0:0/2/0";
    // H's 4 are an allotment and no booking.
    QTest::newRow("allotment rows never") << "X" << "H:0:4:01" << 1 << false << "0:0/6/0";
    QTest::newRow("no reservation type is a booking") << "X" << "H:1:2:" << 1 << false << "0:2/6/0";
    // K is a member of B by number, but the question is asked by category, and Z is listed
    // nowhere.
    QTest::newRow("category of no block") << "Z" << "K:1:2:01" << 1 << false << "-:0/0/0";
}

void test_freebeds::checkblocks()
{
    QFETCH(QString, guestcode);
    QFETCH(QString, rows);
    QFETCH(int, nights);
    QFETCH(bool, unsaved);
    QFETCH(QString, expected);
    engine e;
    block_house(e.h);
    block_rows(e.h, rows);
    e.h.open_cursors();
    // The reservation being saved: its day row only in the session's buffer.
    db::cursor& days = e.h.session().at(QStringLiteral("s_reser_d"));
    // The row is left unsaved, as at the moment when the reservation page asks.
    if (unsaved) {
        house_fixture::stay s;
        s.ident = QStringLiteral("NEW");
        s.guest_r = guest(QStringLiteral("H"));
        s.rt = {{3, 1}};
        days.append();
        for (const auto& [f, v] : e.h.day_row(s, ::night1))
            days.replace(f, v);
    }
    // Works on the same session as the cursor above, so it sees the row in the buffer.
    f_hq hq(e.h.session(), &e.h.config(), framework::g());
    std::vector<f_hq::block_night> result;
    // The end date is not counted: one night gives one entry, although the allotment has days
    // after it.
    QVERIFY(hq.checkblocks(guestcode, ::night1, ::night1.add_days(nights), result));
    QStringList got;
    for (const auto& n : result)
        got << (n.night.empty() ? QStringLiteral("-") : QString::number(n.night - ::night1)) + u':' + num(n.book) + u'/' +
                   num(n.avail) + u'/' + num(n.opt);
    QCOMPARE(got.join(u' '), expected);
    // X is listed in A, B and S, and the first of them is the answer, padded to ten characters.
    QCOMPARE(hq.gc2block(QStringLiteral("X")), xbase::padr(QStringLiteral("A"), 10));
    // An unknown category gets the no-block value, not an empty text that could pass for a block.
    QCOMPARE(hq.gc2block(QStringLiteral("Q")), f_freebeds::no_block());
}

// Makes a main function without a graphical interface. The moc file included after it is needed
// because the class with Q_OBJECT stands in this source and not in a header.
QTEST_GUILESS_MAIN(test_freebeds)
#include "test_freebeds.moc"
