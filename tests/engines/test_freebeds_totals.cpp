// The availability counts from the per-night totals against the counts from the rows:
// random sequences of bookings, changes, deletions, allotments, releases and unsaved edits
// of the caller's day rows on one house, every night of every count compared after each
// step.
#include <functional>

#include <QtTest>

#include <random>


#include "engines/availability/f_freebeds.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/night_totals.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;

namespace {

const date first_night = ymd(2030, 6, 10);
constexpr int window = 12;

QString grid_text(const f_freebeds::grid& g)
{
    QStringList out;
    for (int k = 0; k < g.rows(); ++k) {
        QStringList row;
        for (int c = 0; c < g.columns(); ++c)
            row << g.at(k, c).normalized().to_qstring();
        out << row.join(u' ');
    }
    return out.join(u'|');
}

QString values_text(const std::vector<xbase::value>& a)
{
    QStringList out;
    for (const auto& v : a)
        out << f_freebeds::figure(v).normalized().to_qstring();
    return out.join(u' ');
}

// Every result of every count of one request, as text.
QString all_counts(f_freebeds& fb)
{
    QString out;
    fb.calculate();
    out += QStringLiteral("calculate ") + values_text(fb.o_free_array) + u'/' + values_text(fb.o_quota_array)
           + (fb.o_quota ? u'Q' : u'-') + u'\n';
    for (int which = 0; which < 4; ++which) {
        if (which == 0) fb.calcrtype();
        if (which == 1) fb.calcrtypeex();
        if (which == 2) fb.calcdetail();
        if (which == 3) fb.calcdetailex();
        out += QStringLiteral("types%1 ").arg(which) + grid_text(fb.o_rtypefree) + u'/' + grid_text(fb.o_rtypequota)
               + (fb.o_quota ? u'Q' : u'-') + u'\n';
    }
    fb.calcquota();
    out += QStringLiteral("quota ") + values_text(fb.o_quota_array) + u'\n';
    return out;
}

// A count of `nights` nights from the first night on the fixture's house, no guest of its own.
void ask(f_freebeds& fb, const house_fixture& h, int nights)
{
    fb.i_org = h.org();
    fb.i_firm = h.firm();
    fb.i_arrival = first_night;
    fb.i_nights = nights;
    fb.i_guest_r = QString(10, u' ');
    fb.i_showf_rt = 500;
}

}  // namespace

class test_freebeds_totals : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().inst.g_rtex = true;
    }
    void cleanup() { os::clock::reset(); }
    void totals_match_rows();
    void left_out_type_data();
    void left_out_type();
    void rows_when_no_totals();
    void caller_mistakes();
};

void test_freebeds_totals::totals_match_rows()
{
    house_fixture h;
    h.house();
    for (int r = 0; r < 6; ++r)
        h.room(QStringLiteral("1%1").arg(r), 2, 1 + r % 3);
    h.room(QStringLiteral("200"), 4, 12, first_night.add_days(3), first_night.add_days(8));
    h.closed(first_night.add_days(9), first_night.add_days(9));
    h.open_cursors();
    db::session& s = h.session();

    std::mt19937 rng(20300610);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QString guests[] = {house_fixture::guest_no(1), house_fixture::guest_no(2), house_fixture::guest_no(3),
                              QString(10, u' ')};
    const char* const beds[] = {"1", "2", "0.5", "3", "1.5"};
    const char* const regcodes[] = {"01", "31"};
    int made = 0;
    f_freebeds fb(s, &h.config());
    fb.i_showf_rt = 500;

    for (int step = 0; step < 60; ++step) {
        const int op = made < 4 ? 0 : pick(6);
        if (op <= 1) {
            // a booking, an extra booking or an allotment (with a release rule) of a few nights
            house_fixture::stay st;
            st.ident = QStringLiteral("R%1").arg(++made);
            st.position = 1 + pick(2);
            st.guest_r = guests[pick(4)];
            const int kind = pick(4);
            st.quota = kind == 0 ? QStringLiteral("0") : QStringLiteral("1");
            st.reduce_q = kind == 1 ? QStringLiteral("N") : QStringLiteral("Y");
            st.beds = dec(beds[pick(5)]);
            st.number = 1 + pick(3);
            st.regcode = QString::fromLatin1(regcodes[pick(2)]);
            if (kind == 0 && pick(2) == 0) {
                st.qdays = 2 + pick(8);
                st.qhours = pick(24);
            }
            st.rt = {{1 + pick(3), st.beds}, {12, dec("0.5")}};
            h.days(st, first_night.add_days(pick(window) - 2), 1 + pick(5));
        } else {
            const QString ident = xbase::padr(QStringLiteral("R%1").arg(1 + pick(made)), 17);
            const date night = first_night.add_days(pick(window));
            switch (op) {
            case 2:
                s.execute(QStringLiteral("UPDATE s_reser_d SET beds = ?, rt2 = ? WHERE ident = ?"),
                          {xbase::value(dec(beds[pick(5)])), xbase::value(dec("1.25")), xbase::value(ident)});
                break;
            case 3:
                s.execute(QStringLiteral("UPDATE s_reser_d SET guest_r = ?, quota = ? WHERE ident = ? AND regdate = ?"),
                          {xbase::value(guests[pick(4)]), xbase::value(QString(pick(3) == 0 ? u'0' : u'1')),
                           xbase::value(ident), xbase::value(night)});
                break;
            case 4:
                s.execute(QStringLiteral("DELETE FROM s_reser_d WHERE ident = ? AND regdate >= ?"),
                          {xbase::value(ident), xbase::value(night)});
                break;
            default:
                s.execute(QStringLiteral("UPDATE s_reser_d SET reduce_q = ? WHERE ident = ?"),
                          {xbase::value(QString(pick(2) == 0 ? u'N' : u'Y')), xbase::value(ident)});
                break;
            }
        }
        QCOMPARE(db::night_totals::check(s), 0LL);

        // The clock moves, so that allotments are released on some nights.
        os::clock::set(QDateTime(QDate(2030, 6, 1 + pick(10)), QTime(pick(24), 0)));
        fb.i_org = h.org();
        fb.i_firm = h.firm();
        fb.i_arrival = first_night.add_days(pick(3) - 1);
        fb.i_nights = pick(4) == 0 ? 1 : window;
        fb.i_guest_r = guests[pick(4)];
        fb.i_quota = QString::fromLatin1(pick(3) == 0 ? "0" : pick(2) == 0 ? "I" : "1");
        fb.i_reduce_q = QString::fromLatin1(pick(3) == 0 ? "N" : "Y");
        fb.i_beds = dec(beds[pick(5)]);
        for (auto& u : fb.i_rt)
            u = pick(3) == 0 ? dec("1") : xbase::decimal();
        const bool skip = pick(2) == 0;
        fb.i_ident = skip ? xbase::padr(QStringLiteral("R%1").arg(1 + pick(made)), 17) : QString(17, u' ');
        fb.i_position = skip ? 1 : 0;
        fb.i_skip_regcode = pick(3) == 0 ? QStringLiteral("31") : QString();

        // Unsaved edits of the caller's cursor: a changed night, guest, kind or count, a
        // deleted row, an added row.
        db::cursor& d = s.at(QStringLiteral("s_reser_d"));
        const int edits = pick(3) == 0 ? 0 : 1 + pick(3);
        for (int e = 0; e < edits; ++e) {
            const int what = pick(6);
            if (what == 5) {
                house_fixture::stay st;
                st.ident = QStringLiteral("P%1").arg(step * 10 + e);
                st.guest_r = guests[pick(4)];
                st.quota = pick(3) == 0 ? QStringLiteral("0") : QStringLiteral("1");
                st.beds = dec(beds[pick(5)]);
                st.rt = {{1 + pick(3), st.beds}};
                d.append();
                for (const auto& [field, value] : h.day_row(st, first_night.add_days(pick(window))))
                    d.replace(field, value);
                continue;
            }
            d.go_top();
            d.skip(pick(40));
            if (d.eof())
                continue;
            if (what == 0)
                d.replace(QStringLiteral("regdate"), xbase::value(first_night.add_days(pick(window))));
            else if (what == 1)
                d.replace(QStringLiteral("guest_r"), xbase::value(guests[pick(4)]));
            else if (what == 2)
                d.replace(QStringLiteral("quota"), xbase::value(QString(pick(2) == 0 ? u'0' : u'1')));
            else if (what == 3)
                d.replace(QStringLiteral("beds"), xbase::value(dec(beds[pick(5)])));
            else
                d.mark_deleted();
        }

        fb.i_from_rows = true;
        const QString rows = all_counts(fb);
        fb.i_from_rows = false;
        const QString totals = all_counts(fb);
        QVERIFY2(rows == totals, qPrintable(QStringLiteral("step %1\nrows:\n%2totals:\n%3").arg(step).arg(rows, totals)));
        // the per-type counts taking the totals the house's count read for them
        fb.i_types_after = 15;
        const QString shared = all_counts(fb);
        fb.i_types_after = 0;
        QVERIFY2(rows == shared, qPrintable(QStringLiteral("step %1\nrows:\n%2shared:\n%3").arg(step).arg(rows, shared)));
        d.revert_all();
    }
}

void test_freebeds_totals::left_out_type_data()
{
    // One night of one guest number in a house of 6 beds: its rows as "kind regcode beds"
    // (b a booking, a an allotment row, r one the clock has released), and the detail count's
    // free and open beds when type "31" is left out.
    QTest::addColumn<QString>("guest");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("free_open");
    const QString five = house_fixture::guest_no(5), none(10, u' ');
    QTest::newRow("bookings only") << five << QStringList{"b 01 2", "b 31 1"} << QStringLiteral("4/0");
    QTest::newRow("type alone") << five << QStringList{"b 31 2", "b 31 1"} << QStringLiteral("6/0");
    QTest::newRow("holder's night") << five << QStringList{"a 01 3", "b 31 2", "b 01 1"} << QStringLiteral("3/2");
    QTest::newRow("holder's night, blank number") << none << QStringList{"a 01 3", "b 31 2", "b 01 1"} << QStringLiteral("3/2");
    QTest::newRow("allotment of the type") << five << QStringList{"a 31 3", "b 01 1"} << QStringLiteral("5/0");
    QTest::newRow("released allotment of the type") << five << QStringList{"r 31 3", "b 01 1"} << QStringLiteral("5/0");
    QTest::newRow("allotment and booking of the type") << five << QStringList{"a 31 2", "b 31 1", "b 01 1"} << QStringLiteral("5/0");
}

void test_freebeds_totals::left_out_type()
{
    // The counts from the totals give back the left-out type's bookings of a group that
    // nets as its sum and walk the others; both must answer as the walk of every row.
    QFETCH(QString, guest);
    QFETCH(QStringList, rows);
    QFETCH(QString, free_open);
    house_fixture h;
    h.house();
    h.room(QStringLiteral("101"), 6, 1);
    int n = 0;
    for (const QString& r : rows) {
        const QStringList part = r.split(u' ');
        house_fixture::stay st;
        st.ident = QStringLiteral("R%1").arg(++n);
        st.guest_r = guest;
        st.quota = part[0] == u"b" ? QStringLiteral("1") : QStringLiteral("0");
        st.qdays = part[0] == u"r" ? 2 : 0;
        st.regcode = part[1];
        st.beds = dec(part[2].toLatin1().constData());
        st.rt = {{1, st.beds}};
        h.days(st, first_night, 1);
    }
    // another guest's booking of the type on the night after: given back on its own
    house_fixture::stay other;
    other.ident = QStringLiteral("S1");
    other.guest_r = house_fixture::guest_no(6);
    other.regcode = QStringLiteral("31");
    other.beds = dec("2");
    other.rt = {{1, other.beds}};
    h.days(other, first_night.add_days(1), 1);
    h.open_cursors();
    os::clock::set(QDateTime(QDate(2030, 6, 9), QTime(12, 0)));
    f_freebeds fb(h.session(), &h.config());
    ask(fb, h, 2);
    fb.i_skip_regcode = QStringLiteral("31");
    const auto beds = [&] {
        fb.calcdetail();
        const int c = fb.o_rtypefree.columns() - 1;
        return fb.o_rtypefree.at(0, c).normalized().to_qstring() + u'/' + fb.o_rtypequota.at(0, c).normalized().to_qstring()
               + u' ' + fb.o_rtypefree.at(1, c).normalized().to_qstring();
    };
    QCOMPARE(beds(), free_open + QStringLiteral(" 6"));
    fb.i_from_rows = true;
    QCOMPARE(beds(), free_open + QStringLiteral(" 6"));
}

void test_freebeds_totals::rows_when_no_totals()
{
    // A file without the totals (made by a program that did not keep them) is counted from
    // its rows, not as if it held no bookings.
    house_fixture h;
    h.house();
    h.room(QStringLiteral("101"), 4, 1);
    house_fixture::stay st;
    st.ident = QStringLiteral("R1");
    st.guest_r = house_fixture::guest_no(5);
    st.beds = dec("3");
    st.rt = {{1, dec("1")}};
    h.days(st, first_night, 2);
    h.raw_sql(QStringLiteral("hqvar"), QStringLiteral("DROP TABLE _hq_nights"));
    h.open_cursors();
    f_freebeds fb(h.session(), &h.config());
    ask(fb, h, 3);
    fb.calculate();
    QCOMPARE(values_text(fb.o_free_array), QStringLiteral("1 1 4"));
    fb.calcdetail();
    QCOMPARE(fb.o_rtypefree.at(0, 0).normalized().to_qstring(), QStringLiteral("0"));
}

void test_freebeds_totals::caller_mistakes()
{
    house_fixture h;
    h.house();
    h.room(QStringLiteral("101"), 6, 1);
    house_fixture::stay st;
    st.ident = QStringLiteral("A1");
    st.guest_r = house_fixture::guest_no(5);
    st.quota = QStringLiteral("0");
    st.beds = dec("4");
    st.number = 4;
    h.days(st, first_night, 1);
    h.open_cursors();
    f_freebeds fb(h.session(), &h.config());
    fb.i_org = h.org();
    fb.i_firm = h.firm();
    fb.i_arrival = first_night;
    fb.i_nights = 1;
    fb.i_showf_rt = 500;
    fb.i_beds = dec("1");
    // The holder's number given as typed, left-aligned or stored: the same own allotment.
    for (const QString& typed : {QStringLiteral("5"), QStringLiteral("5         "), house_fixture::guest_no(5)}) {
        fb.i_guest_r = typed;
        fb.calculate();
        QCOMPARE(values_text(fb.o_free_array) + u'/' + values_text(fb.o_quota_array), QStringLiteral("5/3"));
        fb.calcquota();
        QCOMPARE(values_text(fb.o_quota_array), QStringLiteral("3"));
    }
    // A request with fewer room types than the installation has is refused, not counted short.
    fb.i_rt.resize(3);
    QVERIFY_THROWS_EXCEPTION(db::error, fb.calcrtypeex());
    fb.init();
    fb.i_rt.resize(15);

    // s_firm on no row or on another house: refused, not counted with another house's flags.
    auto refused = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const db::error& e) {
            return e.code() == db::errc::usage;
        }
        return false;
    };
    h.house_of(h.org(), QStringLiteral("002"));
    db::cursor& firm = h.session().at(QStringLiteral("s_firm"));
    const std::vector<std::pair<const char*, std::function<void()>>> counts{
        {"calculate", [&] { fb.calculate(); }},   {"calcrtype", [&] { fb.calcrtype(); }},
        {"calcdetail", [&] { fb.calcdetail(); }}, {"calcdetailex", [&] { fb.calcdetailex(); }},
        {"calcquota", [&] { fb.calcquota(); }},
    };
    for (const QString& at : {QStringLiteral("eof"), h.org() + QStringLiteral("002")}) {
        if (at == u"eof")
            firm.go_bottom(), firm.skip();
        else
            QVERIFY(firm.seek(at));
        for (const auto& [name, call] : counts)
            QVERIFY2(refused(call), name);
    }
    QVERIFY(firm.seek(h.org() + h.firm()));
    for (const auto& [name, call] : counts)
        QVERIFY2(!refused(call), name);

    // Without the configuration object the counts that read it are refused; the plain
    // count and the holder's allotment need none.
    f_freebeds bare(h.session());
    bare.i_org = h.org();
    bare.i_firm = h.firm();
    bare.i_arrival = first_night;
    bare.i_nights = 1;
    bare.i_showf_rt = 500;
    QVERIFY(!refused([&] { bare.calculate(); }));
    QVERIFY(!refused([&] { bare.calcquota(); }));
    QVERIFY(refused([&] { bare.calcrtype(); }));
    QVERIFY(refused([&] { bare.calcdetailex(); }));
    bare.i_guestlist = true;
    QVERIFY(refused([&] { bare.calculate(); }));
    QVERIFY(refused([&] { bare.calcunit(h.key(), QStringLiteral("U1")); }));
    QVERIFY(refused([&] { bare.getblocks({}, {}, first_night, first_night.add_days(2)); }));
}

QTEST_GUILESS_MAIN(test_freebeds_totals)
#include "test_freebeds_totals.moc"
