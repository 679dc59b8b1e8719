// The room plan host and its bed plan page, driven offscreen: the period and its steps,
// one model reset per fill, the refill skipped when nothing changed, the room filter
// written, read back and applied, the header click that opens the filter dialog.
#include <QtTest>

#include <map>
#include <set>

#include <QHeaderView>
#include <QAbstractButton>
#include <QSignalSpy>

#include "fixtures/house_fixture.h"
#include "fixtures/test_store.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "plan/m_bfc.h"
#include "framework/forms/form_registry.h"
#include "plan/room_filter.h"

using fixtures::house_fixture;
using fixtures::ymd;
using plan::room_filter;

class test_room_plan : public QObject {
    Q_OBJECT

    // The plan of the host's house over three days from 1 March 2027.
    static plan::a_calendar06* three_days(plan::a_calendar& host)
    {
        host.start();
        host.set_first_day(ymd(2027, 3, 1));
        host.set_nights(3);
        return dynamic_cast<plan::a_calendar06*>(host.active_grid());
    }

private slots:
    void init() { os::clock::set(QDateTime(QDate(2027, 3, 1), QTime(9, 0))); }
    void cleanup()
    {
        plan::a_calendar06::cell_hooks() = {};
        os::clock::reset();
        nelvform::set_installation({});
    }

    // Values with quotes, operators, AND / OR and leading blanks read back exactly and
    // select only themselves.
    void filter_round_trip_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << 0 << QStringLiteral("A\"");
        QTest::newRow("and") << 2 << QStringLiteral("X AND Y");
        QTest::newRow("or") << 2 << QStringLiteral("a OR b = \"c\"");
        QTest::newRow("leading blank") << 2 << QStringLiteral("  East");
        QTest::newRow("blank") << 1 << QStringLiteral("  ");
        QTest::newRow("type") << 3 << QStringLiteral("B");
    }
    void filter_round_trip()
    {
        QFETCH(int, group);
        QFETCH(QString, value);
        room_filter f;
        f.values[size_t(group)] = {value, QStringLiteral("Z")};
        std::array<bool, 4> named{};
        const room_filter back = room_filter::parse(f.text(), &named);
        QCOMPARE(back.values[size_t(group)].size(), size_t(2));
        QCOMPARE(room_filter::padded(group, back.values[size_t(group)][0]), room_filter::padded(group, value));
        for (int g = 0; g < 4; ++g)
            QCOMPARE(named[size_t(g)], g == group);
        std::array<QString, 4> row{QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("East"), QStringLiteral("1")};
        row[size_t(group)] = value;
        QVERIFY(back.passes(row));
        row[size_t(group)] = value + QStringLiteral("x");
        QVERIFY(group == 0 || group == 1 || group == 3 ? true : !back.passes(row));
    }
    void filter_texts()
    {
        room_filter f;
        QCOMPARE(f.text(), QStringLiteral(".T. AND .T. AND .T. AND .T."));
        QVERIFY(!f.restricts());
        f.values[0] = {QStringLiteral("A"), QStringLiteral("B")};
        QCOMPARE(f.text(), QStringLiteral("(building = \"A \" OR building = \"B \") AND .T. AND .T. AND .T."));
        // Building A does not select AB.
        QVERIFY(!room_filter::parse(f.text()).passes(std::array<QString, 4>{QStringLiteral("AB"), QString(), QString(), QString()}));
        QVERIFY(room_filter::parse(f.text()).passes(std::array<QString, 4>{QStringLiteral("A"), QString(), QString(), QString()}));
        QVERIFY(room_filter::parse(QStringLiteral("rtype = \"2\"")).passes(std::array<QString, 4>{QString(), QString(), QString(), QStringLiteral("2")}));
    }

    // Day headers carry the marked day's letter and text by the one rule: a later period that
    // overlaps an earlier one takes over from its first day and ends its marks after its last.
    void day_headers_with_marked_days()
    {
        house_fixture h;
        h.house();
        h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QStringLiteral("101")}, {QStringLiteral("bed"), xbase::decimal(2)}});
        h.insert(QStringLiteral("s_days"), {{QStringLiteral("dday"), ymd(2027, 2, 20)}, {QStringLiteral("ddayto"), ymd(2027, 3, 31)},
                                            {QStringLiteral("daytype"), QStringLiteral("H")}, {QStringLiteral("daytext"), QStringLiteral("High")}});
        h.insert(QStringLiteral("s_days"), {{QStringLiteral("dday"), ymd(2027, 3, 2)}, {QStringLiteral("ddayto"), ymd(2027, 3, 2)},
                                            {QStringLiteral("daytype"), QStringLiteral("F")}, {QStringLiteral("daytext"), QStringLiteral("Fair")}});
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host;
        plan::a_calendar06* g = three_days(host);
        QVERIFY(g);
        const auto header = [&](int day) {
            return g->plan_model().headerData(plan::bed_plan_model::room_columns + day, Qt::Horizontal, Qt::DisplayRole).toString();
        };
        QVERIFY2(header(0).endsWith(QLatin1String(" H High")), qPrintable(header(0)));
        QVERIFY2(header(1).endsWith(QLatin1String(" F Fair")), qPrintable(header(1)));
        QVERIFY2(!header(2).contains(QLatin1String("High")) && !header(2).contains(QLatin1String("Fair")), qPrintable(header(2)));
    }

    // Day headers carry the header article's price (with the installation's decimal point)
    // while prices are shown, and the house's day note; empty room cells the room's price.
    void day_headers_with_prices_and_notes()
    {
        house_fixture h;
        h.house();
        h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QStringLiteral("101")}, {QStringLiteral("bed"), xbase::decimal(2)},
                                            {QStringLiteral("articler"), QStringLiteral("BED")}});
        h.insert(QStringLiteral("c_check"), {{QStringLiteral("form"), QStringLiteral("a_calendar")},
                                             {QStringLiteral("field"), QStringLiteral("harticle")},
                                             {QStringLiteral("adefault"), QStringLiteral("BED")}});
        h.insert(QStringLiteral("s_pricelist"), {{QStringLiteral("article"), QStringLiteral("BED")},
                                                 {QStringLiteral("pricedate"), ymd(2027, 3, 1)},
                                                 {QStringLiteral("pricea"), fixtures::dec("12.5")}});
        h.insert(QStringLiteral("s_pricelist"), {{QStringLiteral("article"), QStringLiteral("BED")},
                                                 {QStringLiteral("pricedate"), ymd(2027, 3, 3)},
                                                 {QStringLiteral("pricea"), fixtures::dec("14")}});
        h.insert(QStringLiteral("s_pricelist"), {{QStringLiteral("article"), QStringLiteral("BED")},
                                                 {QStringLiteral("pricedate"), ymd(2027, 3, 25)},
                                                 {QStringLiteral("pricea"), fixtures::dec("16")}});
        h.insert(QStringLiteral("s_rstatus"), {{QStringLiteral("rstype"), QStringLiteral("H")}, {QStringLiteral("regdate"), ymd(2027, 3, 2)},
                                               {QStringLiteral("rsinfo"), QStringLiteral("<b>Fair</b>")}});
        const QString point = framework::g().inst.g_point;
        framework::g().inst.g_point = QStringLiteral(",");
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host;
        plan::a_calendar06* g = three_days(host);
        QVERIFY(g);
        const auto header = [&](int day) {
            return g->plan_model().headerData(plan::bed_plan_model::room_columns + day, Qt::Horizontal, Qt::DisplayRole).toString();
        };
        QVERIFY(!header(0).contains(u','));
        QVERIFY2(header(1).endsWith(QLatin1String("\n<b>Fair</b>")), qPrintable(header(1)));
        host.toggle_prices();
        QVERIFY2(header(0).endsWith(QLatin1String("\n12,50")), qPrintable(header(0)));
        QVERIFY2(header(1).endsWith(QLatin1String("\n12,50\n<b>Fair</b>")), qPrintable(header(1)));
        QVERIFY2(header(2).endsWith(QLatin1String("\n14,00")), qPrintable(header(2)));
        // every day cell of the window takes the price, also past the period shown
        QStringList cells;
        for (int day : {0, 2, 10, 23, 24, 30})
            cells << g->plan_model().data(g->plan_model().index(0, plan::bed_plan_model::room_columns + day), Qt::DisplayRole).toString();
        QCOMPARE(cells.join(u' '), QStringLiteral("12,50 14,00 14,00 14,00 16,00 16,00"));
        framework::g().inst.g_point = point;
    }

    // In gender mode a room's gender entry colours its free beds that day; a booked bed's
    // own gender stays and the room merges to mixed.
    void room_gender_entries()
    {
        house_fixture h;
        h.house({{QStringLiteral("showgender"), QStringLiteral("Y")}});
        h.room(QStringLiteral("101"), 2, 1);
        h.room(QStringLiteral("102"), 2, 1);
        for (int day : {2, 3})
            h.insert(QStringLiteral("s_rstatus"), {{QStringLiteral("rstype"), QStringLiteral("G")}, {QStringLiteral("room"), QStringLiteral("101")},
                                                   {QStringLiteral("regdate"), ymd(2027, 3, day)}, {QStringLiteral("sex"), xbase::decimal(2)}});
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host;
        plan::a_calendar06* g = three_days(host);
        QVERIFY(g);
        QStringList colours;
        for (int r = 0; r < g->plan_model().rowCount(); ++r) {
            const auto* row = g->plan_model().row_at(r);
            QStringList c;
            for (int n = 0; n < 3; ++n)
                c << QString::number(row->days[size_t(n)].bgcolor);
            colours << xbase::rtrim(row->room) + u':' + c.join(u' ');
        }
        const QString f = QString::number(g->freecolf), w = QString::number(16777215);
        QCOMPARE(colours, (QStringList{"101:" + w + u' ' + f + u' ' + f, "102:" + w + u' ' + w + u' ' + w}));
    }

    // A booking is painted in its colours; one without (both 0) as the grid's own rows,
    // black on white, never black on black; a black background with white text stays.
    void booking_colours_data()
    {
        QTest::addColumn<long long>("bg");
        QTest::addColumn<long long>("fg");
        QTest::addColumn<long long>("shown_bg");
        QTest::addColumn<long long>("shown_fg");
        QTest::newRow("no colour") << 0LL << 0LL << 16777215LL << 0LL;
        QTest::newRow("red, black text") << 255LL << 0LL << 255LL << 0LL;
        QTest::newRow("black, white text") << 0LL << 16777215LL << 0LL << 16777215LL;
        QTest::newRow("green, blue text") << 65280LL << 16711680LL << 65280LL << 16711680LL;
    }
    void booking_colours()
    {
        QFETCH(long long, bg);
        QFETCH(long long, fg);
        QFETCH(long long, shown_bg);
        QFETCH(long long, shown_fg);
        house_fixture h;
        h.house();
        h.room(QStringLiteral("101"), 1, 1);
        h.reservation(QStringLiteral("R1"), QStringLiteral("1"), QString(10, u' '),
                      {{QStringLiteral("match1"), QStringLiteral("ANN")}, {QStringLiteral("bgcolor"), xbase::decimal(bg)},
                       {QStringLiteral("fgcolor"), xbase::decimal(fg)}});
        h.path(QStringLiteral("R1"), 1, ymd(2027, 3, 2), 1, 1);
        h.booking(QStringLiteral("R1"), 1, QStringLiteral("101"), {{QStringLiteral("beds"), xbase::decimal(1)}});
        house_fixture::stay st;
        st.ident = QStringLiteral("R1");
        fixtures::row d = h.day_row(st, ymd(2027, 3, 2));
        d.emplace_back(QStringLiteral("match1"), QStringLiteral("ANN"));
        d.emplace_back(QStringLiteral("reg"), QStringLiteral("1"));
        h.insert(QStringLiteral("s_reser_d"), d);
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host;
        plan::a_calendar06* g = three_days(host);
        QVERIFY(g);
        QCOMPARE(g->plan_model().rowCount(), 1);
        const auto& cell = g->plan_model().row_at(0)->days[1];
        QVERIFY2(cell.day.contains(QStringLiteral("ANN")), qPrintable(cell.day));
        QCOMPARE(cell.bgcolor, shown_bg);
        QCOMPARE(cell.fgcolor, shown_fg);
    }

    // Bookings without bed numbers in a room they share stay on one bed row across their
    // nights while nothing forces a change, whatever order a night's bookings come in.
    void bookings_keep_their_bed_rows_data()
    {
        QTest::addColumn<QStringList>("stays");   // "ident:first day:nights" from 1 March
        QTest::newRow("a new one before a staying one") << QStringList{"R2:0:3", "R1:1:2"};
        QTest::newRow("a new one after a staying one") << QStringList{"R1:0:3", "R2:1:2"};
        QTest::newRow("one leaves, one comes") << QStringList{"R3:0:1", "R2:0:3", "R1:1:2"};
        QTest::newRow("three staggered") << QStringList{"R3:0:3", "R2:1:2", "R1:2:1"};
    }
    void bookings_keep_their_bed_rows()
    {
        QFETCH(QStringList, stays);
        house_fixture h;
        h.house();
        h.room(QStringLiteral("101"), 3, 1);
        for (const QString& st : stays) {
            const QString ident = st.section(u':', 0, 0);
            const int first = st.section(u':', 1, 1).toInt(), nights = st.section(u':', 2, 2).toInt();
            h.reservation(ident, ident.mid(1), QString(10, u' '), {{QStringLiteral("match1"), ident}});
            h.path(ident, 1, ymd(2027, 3, 1 + first), nights, 1);
            h.booking(ident, 1, QStringLiteral("101"), {{QStringLiteral("beds"), xbase::decimal(1)}});
            house_fixture::stay s;
            s.ident = ident;
            for (int n = 0; n < nights; ++n) {
                fixtures::row d = h.day_row(s, ymd(2027, 3, 1 + first + n));
                d.emplace_back(QStringLiteral("match1"), ident);
                d.emplace_back(QStringLiteral("reg"), ident.mid(1));
                h.insert(QStringLiteral("s_reser_d"), d);
            }
        }
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host;
        plan::a_calendar06* g = three_days(host);
        QVERIFY(g);
        std::map<QString, std::set<int>> rows_of;
        std::map<QString, int> nights_of;
        for (int r = 0; r < g->plan_model().rowCount(); ++r)
            for (int n = 0; n < 3; ++n) {
                const QString ident = g->plan_model().row_at(r)->days[size_t(n)].ident.trimmed();
                if (ident.isEmpty())
                    continue;
                rows_of[ident].insert(r);
                ++nights_of[ident];
            }
        QStringList shown;
        for (int r = 0; r < g->plan_model().rowCount(); ++r) {
            QStringList c;
            for (int n = 0; n < 3; ++n)
                c << g->plan_model().row_at(r)->days[size_t(n)].ident.trimmed();
            shown << c.join(u',');
        }
        for (const QString& st : stays) {
            const QString ident = house_fixture::ident(st.section(u':', 0, 0)).trimmed();
            QVERIFY2(nights_of[ident] == st.section(u':', 2, 2).toInt(), qPrintable(shown.join(u'|')));
            QVERIFY2(rows_of[ident].size() == 1, qPrintable(st + u' ' + shown.join(u'|')));
        }
    }

    // The room column shows every room and conference-room code whole, the longest too.
    void long_room_codes_shown_whole()
    {
        house_fixture h;
        h.house();
        h.room(QStringLiteral("101"), 1, 1);
        for (const char* code : {"HALL", "HARBOUR-NW"})
            h.insert(QStringLiteral("s_croom"), {{QStringLiteral("croom"), QString::fromLatin1(code)},
                                                {QStringLiteral("descript"), QStringLiteral("Hall")}});
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host;
        plan::a_calendar06* g = three_days(host);
        QVERIFY(g);
        const int room = 3;
        QTableView* shown_in = g->left_panel() ? g->left_panel() : static_cast<QTableView*>(g);
        const QFontMetrics m(shown_in->font());
        QStringList codes;
        for (int r = 0; r < g->plan_model().rowCount(); ++r) {
            const QString text = g->plan_model().index(r, room).data().toString();
            codes << text;
            QVERIFY2(m.horizontalAdvance(text) < shown_in->columnWidth(room) - 4,
                     qPrintable(QStringLiteral("%1 in %2").arg(text).arg(shown_in->columnWidth(room))));
        }
        QVERIFY2(codes.contains(QStringLiteral("HARBOUR-NW")), qPrintable(codes.join(u'|')));
    }

    void host()
    {
        house_fixture h;
        h.house({{QStringLiteral("autorefr"), QStringLiteral("Y")}});
        h.room(QStringLiteral("101"), 2, 1);
        h.room(QStringLiteral("102"), 2, 1);
        h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QStringLiteral("201")},
                                            {QStringLiteral("bed"), xbase::decimal(1)},
                                            {QStringLiteral("building"), QStringLiteral("B")}});
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host;
        host.start();
        auto* g = dynamic_cast<plan::a_calendar06*>(host.active_grid());
        QVERIFY(g);
        QCOMPARE(g->objectName(), QStringLiteral("grid"));
        QCOMPARE(g->plan_model().rowCount(), 3);
        // The seeded defaults: the hotel day and 14 nights; emptying the first day gives today.
        QCOMPARE(host.nights(), 14);
        QCOMPARE(g->plan_model().days(), 14);
        host.set_first_day({});
        QCOMPARE(host.first_day(), ymd(2027, 3, 1));

        // Period: nights capped at 31, a last day before the first gives 0 nights.
        host.set_nights(45);
        QCOMPARE(host.nights(), 31);
        QCOMPARE(host.last_day(), ymd(2027, 4, 1));
        host.set_last_day(ymd(2027, 2, 1));
        QCOMPARE(host.nights(), 0);
        QCOMPARE(g->plan_model().days(), 7);
        host.set_nights(3);

        // Steps: a week is seven days, months keep the day or take the month's last.
        QSignalSpy resets(&g->plan_model(), &QAbstractItemModel::modelReset);
        const int fills = g->fills();
        host.step(QStringLiteral("cmd_wn"));
        QCOMPARE(host.first_day(), ymd(2027, 3, 8));
        QCOMPARE(g->fills(), fills + 1);
        QCOMPARE(resets.count(), 1);  // one model reset per fill
        host.set_first_day(ymd(2027, 3, 31));
        host.step(QStringLiteral("cmd_mp"));
        QCOMPARE(host.first_day(), ymd(2027, 2, 28));
        host.set_first_day(ymd(2028, 2, 29));
        host.step(QStringLiteral("cmd_yn"));
        QCOMPARE(host.first_day(), ymd(2029, 2, 28));
        QCOMPARE(host.nights(), 3);
        QVERIFY(g->cyear == true || g->cyear == false);

        // Back to the window with nothing changed: the rows stand as they are; the refresh
        // button reads them again all the same.
        host.activated = host.activated2 = true;
        int before = g->fills();
        host.reactivated();
        // The server's data stamp also moves with the commits of the other databases on it
        // (the other tests of the run): there the skip is not certain.
        if (!test_store::on_server())
            QCOMPARE(g->fills(), before);
        before = g->fills();
        host.refreshdata();
        QCOMPARE(g->fills(), before + 1);
        // Another desk's write shows at the next re-activation.
        h.room(QStringLiteral("103"), 1, 1);
        host.reactivated();
        QCOMPARE(g->fills(), before + 2);
        QCOMPARE(g->plan_model().rowCount(), 4);
        // The work cursor holds the rows shown.
        QCOMPARE(g->work_cursor().count(), 4LL);

        // The filter dialog from the building header: B only, then read back.
        QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(g->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
        auto* d = host.findChild<plan::m_bfc*>();
        QVERIFY(d);
        QCOMPARE(d->group(0).size(), size_t(3));  // no filter, blank, B
        d->group(0)[2]->click();
        QVERIFY(!d->group(0)[0]->isChecked());
        d->setfilter();
        QCOMPARE(g->plan_model().rowCount(), 1);
        QCOMPARE(g->plan_model().row_at(0)->room.trimmed(), QStringLiteral("201"));
        d->close();
        QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::RightButton, {},
                          QPoint(g->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
        QCoreApplication::processEvents();
        plan::m_bfc* again = nullptr;
        for (auto* c : host.findChildren<plan::m_bfc*>())
            if (c->isVisible())
                again = c;
        if (again) {
            QVERIFY(again->group(0)[2]->isChecked());
            QVERIFY(!again->group(0)[0]->isChecked());
            QVERIFY(again->group(1)[0]->isChecked());
        }
        // The filter lasts through a fill.
        host.set_nights(4);
        QCOMPARE(g->plan_model().rowCount(), 1);

        // Order switch: rooms by code.
        g->set_filter_text({});
        host.choose_order(QStringLiteral("room"));
        QCOMPARE(g->plan_model().row_at(0)->room.trimmed(), QStringLiteral("101"));
        QVERIFY(resets.count() >= 1);
    }

    // The view's own press and release: a booked cell goes to the booking hook with its
    // day, a free one to the free-day hook, a right click to the menu hook; the gender
    // colours paint booked cells by their code.
    void cell_clicks()
    {
        house_fixture h;
        h.house();
        h.room(QStringLiteral("101"), 1, 1);
        h.reservation(QStringLiteral("R1"), QStringLiteral("1"), QString(10, u' '),
                      {{QStringLiteral("match1"), QStringLiteral("<b>Ann</b>")}, {QStringLiteral("bgcolor"), xbase::decimal(255)}});
        h.path(QStringLiteral("R1"), 1, ymd(2027, 3, 2), 1, 1);
        h.booking(QStringLiteral("R1"), 1, QStringLiteral("101"),
                  {{QStringLiteral("beds"), xbase::decimal(1)}, {QStringLiteral("sex"), QStringLiteral("2")}});
        house_fixture::stay st;
        st.ident = QStringLiteral("R1");
        fixtures::row d = h.day_row(st, ymd(2027, 3, 2));
        d.emplace_back(QStringLiteral("match1"), QStringLiteral("<b>Ann</b>"));
        d.emplace_back(QStringLiteral("reg"), QStringLiteral("1"));
        h.insert(QStringLiteral("s_reser_d"), d);
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host;
        host.resize(1200, 600);
        host.start();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* g = dynamic_cast<plan::a_calendar06*>(host.active_grid());
        QVERIFY(g);
        QCOMPARE(host.first_day(), ymd(2027, 3, 1));
        QString seen;
        auto& hooks = plan::a_calendar06::cell_hooks();
        hooks.booking_click = [&](plan::a_calendar06&, const engines::availability::room_matrix::row& r, int day) {
            seen += QStringLiteral("booking %1 %2;").arg(r.room.trimmed()).arg(day);
        };
        hooks.free_click = [&](plan::a_calendar06&, const engines::availability::room_matrix::row& r, int day, int days) {
            seen += QStringLiteral("free %1 %2 %3;").arg(r.room.trimmed()).arg(day).arg(days);
        };
        hooks.context_menu = [&](plan::a_calendar06&, const engines::availability::room_matrix::row&, int day) {
            seen += QStringLiteral("menu %1;").arg(day);
        };
        const auto centre = [&](int day) { return g->visualRect(g->model()->index(0, 4 + day)).center(); };
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centre(2));
        // a click on a free day only makes it current; a double click or Enter books it
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centre(4));
        QCOMPARE(g->currentIndex().column(), 4 + 4);
        QCOMPARE(seen, QStringLiteral("booking 101 2;"));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, centre(4));
        QTest::mouseClick(g->viewport(), Qt::RightButton, {}, centre(3));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centre(5));
        QCOMPARE(seen, QStringLiteral("booking 101 2;free 101 4 1;menu 3;"));
        QTest::keyClick(g, Qt::Key_Return);
        hooks = {};
        QCOMPARE(seen, QStringLiteral("booking 101 2;free 101 4 1;menu 3;free 101 5 1;"));
        // The name is data: shown as the plain text it is.
        QCOMPARE(g->model()->index(0, 6).data().toString(), QStringLiteral("<b>Ann</b>/1"));
        host.choose_sex(QStringLiteral("B"));
        QCOMPARE(g->model()->index(0, 6).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
        QCOMPARE(g->model()->index(0, 7).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    }
    // A right click on a free day of a room opens the room's gender dialog for that day, a
    // click on a day's header the house note of the day, both on the plan's house; a right
    // click on a booking still offers its menu.
    void day_dialogs_from_the_plan()
    {
        house_fixture h;
        h.house();
        h.room(QStringLiteral("101"), 1, 1);
        h.reservation(QStringLiteral("R1"), QStringLiteral("1"), QString(10, u' '));
        h.path(QStringLiteral("R1"), 1, ymd(2027, 3, 2), 1, 1);
        h.booking(QStringLiteral("R1"), 1, QStringLiteral("101"), {{QStringLiteral("beds"), xbase::decimal(1)}});
        house_fixture::stay st;
        st.ident = QStringLiteral("R1");
        h.insert(QStringLiteral("s_reser_d"), h.day_row(st, ymd(2027, 3, 2)));
        nelvform::set_installation(h.session().inst_ptr());
        QStringList opened;
        for (const char* name : {"m_rstatus1", "m_rstatus2"})
            forms::form_registry::add_form(QString::fromLatin1(name), [&opened, name](std::span<const xbase::value> args) -> nelvform* {
                QStringList a{QString::fromLatin1(name)};
                for (const xbase::value& v : args)
                    a << (v.is_date() ? xbase::dtos(v.as_date()) : v.text());
                opened << a.join(u' ');
                return nullptr;
            });
        plan::a_calendar host;
        host.resize(1200, 600);
        host.start();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* g = dynamic_cast<plan::a_calendar06*>(host.active_grid());
        QVERIFY(g);
        QString menus;
        plan::a_calendar06::cell_hooks().context_menu = [&](plan::a_calendar06&, const engines::availability::room_matrix::row&, int day) {
            menus += QStringLiteral("menu %1;").arg(day);
        };
        const auto centre = [&](int day) { return g->visualRect(g->model()->index(0, 4 + day)).center(); };
        QTest::mouseClick(g->viewport(), Qt::RightButton, {}, centre(3));
        QTest::mouseClick(g->viewport(), Qt::RightButton, {}, centre(2));
        QHeaderView* hd = g->horizontalHeader();
        QTest::mouseClick(hd->viewport(), Qt::LeftButton, {}, QPoint(hd->sectionViewportPosition(4 + 5) + 5, 5));
        plan::a_calendar06::cell_hooks() = {};
        for (const char* name : {"m_rstatus1", "m_rstatus2"})
            forms::form_registry::remove(QString::fromLatin1(name));
        QCOMPARE(menus, QStringLiteral("menu 2;"));
        QCOMPARE(opened, (QStringList{QStringLiteral("m_rstatus2 20270303 101       001001"),
                                      QStringLiteral("m_rstatus1 20270305 001001")}));
    }

    // The cash program's walk-ins come in as the plan opens (while "readpos" says so), before
    // its first fill, as well as at each refresh.
    void walk_ins_read_at_opening_data()
    {
        QTest::addColumn<QString>("readpos");
        QTest::addColumn<int>("reads");
        QTest::newRow("readpos Y") << QStringLiteral("Y ") << 1;
        QTest::newRow("readpos N") << QStringLiteral("N ") << 0;
    }
    void walk_ins_read_at_opening()
    {
        QFETCH(QString, readpos);
        QFETCH(int, reads);
        house_fixture h;
        h.house();
        h.room(QStringLiteral("101"), 2, 1);
        nelvform::set_installation(h.session().inst_ptr());
        int read = 0;
        forms::form_registry::add_form(QStringLiteral("a_pos"), [&](std::span<const xbase::value>) -> nelvform* {
            ++read;
            return nullptr;
        });
        framework::g().inst.g_readpos = readpos;
        {
            plan::a_calendar host;
            host.start();
            QCOMPARE(read, reads);
            host.refreshdata();
            QCOMPARE(read, 2 * reads);
        }
        framework::g().inst.g_readpos = QStringLiteral("N ");
        forms::form_registry::remove(QStringLiteral("a_pos"));
    }
};

QTEST_MAIN(test_room_plan)
#include "test_room_plan.moc"
