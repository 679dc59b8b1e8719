// The reservation's extra pages: conference rooms booked by dragging across the grid (page
// 8), the articles and price agreements (page 10) priced by the rule the invoice bills by,
// and activities within the capacity all reservations share (page 12). Their rows stay in
// the form's buffer until the reservation's one save, vanish with its revert and go with its
// deletion; on the files and on the server.
#include <QtTest>

#include <QComboBox>
#include <QKeyEvent>
#include <QTableWidget>

#include "engines/attractions/croom_grid.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/article_price_cases.h"
#include "framework/forms/child_rows_grid.h"
#include "framework/forms/shortcut_menu.h"
#include "framework/forms/text_window.h"
#include "framework/general_procedures.h"
#include "reser_desk.h"
#include "reservation/extras/activities_page.h"
#include "reservation/extras/articles_page.h"
#include "reservation/extras/croom_page.h"
#include "reservation/extras/s_croom.h"
#include "reservation/form/reser_copy.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::ymd;
using reser_test::desk;
using reser_test::g;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
const QString R1 = s("R1");
const xbase::date arrival = ymd(2030, 6, 10);

struct extras_desk : desk {
    explicit extras_desk(int nights = 10)
    {
        h.reservation(R1, s("1"), g(1), {{s("store"), s("Y")}, {s("match1"), s("OURS")}, {s("number"), dec("2")},
                                          {s("arrival"), xbase::datetime::from_parts(arrival, 14)},
                                          {s("departure"), xbase::datetime::from_parts(arrival.add_days(nights), 10)},
                                          {s("nights"), xbase::decimal(nights)}});
        h.path(R1, 1, arrival, nights, 2);
        h.reservation(s("R2"), s("2"), g(1), {{s("store"), s("Y")}, {s("match1"), s("THEIRS")}});
        h.path(s("R2"), 1, arrival, 3, 2);
        for (const auto& [code, hierarchy] : {std::pair{"A", "1"}, {"A1", "2"}, {"B", "0"}})
            h.insert(s("s_croom"), {{s("croom"), s(code)}, {s("hierarchy"), s(hierarchy)}, {s("croomorder"), s(code)}, {s("descript"), s(code)}});
        h.insert(s("s_croom_s"), {{s("croom"), s("A")}, {s("croomsub"), s("A1")}});
        h.article(s("ACT"), {{s("activity"), s("Y")}, {s("actmax"), dec("10")}, {s("argr1"), s("SPORT")}, {s("artd1"), s("Canoe")}});
        h.article(s("UNL"), {{s("activity"), s("Y")}, {s("actmax"), dec("999")}, {s("argr1"), s("SPORT")}, {s("artd1"), s("Walk")}});
        // a second desk's stored places on the day after arrival
        h.insert(s("s_reser_a"), {{s("ident"), fixtures::house_fixture::ident(s("R2"))}, {s("regdate"), arrival.add_days(1)},
                                  {s("article"), s("ACT")}, {s("number"), dec("6")}});
        ready();
    }
};

template <class P>
P* page_of(reservation::s_reser& f)
{
    P* p = forms::find_page<P>(f);
    if (!p)
        qFatal("page not made");
    return p;
}

}  // namespace

class test_reser_extras : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { reservation::register_forms(); }
    void init() { reser_test::sign_on(); }

    // A drag books slots of the path's period in the buffer; the save stores them, a revert
    // drops what was painted since.
    void conference_rooms_saved_and_reverted()
    {
        extras_desk d;
        auto f = d.edit(8);
        auto* page = page_of<reservation::croom_page>(*f);
        QCOMPARE(page->period_start().date(), arrival.to_qdate());
        QCOMPARE(page->period_end().date(), arrival.add_days(10).to_qdate());
        QVERIFY(page->drag(s("B"), 1, 3));
        QCOMPARE(d.stored(s("s_reser_cr")), 0LL);
        // the seat plan chosen in the row's drop-down (B has none of its own: the whole list)
        auto* plan = qobject_cast<QComboBox*>(page->i_croomgrid->cellWidget(page->grid().find(s("B")), 3));
        QVERIFY(plan);
        QVERIFY(plan->findData(s("CL")) > 0);
        QVERIFY(page->type_cell(s("B"), s("seatplan"), s("CL")));
        QVERIFY(page->type_cell(s("B"), s("info"), s("Coffee at ten")));
        {
            std::unique_ptr<text_window> note(page->show_note(page->grid().find(s("B"))));
            QVERIFY(note);
            QCOMPARE(note->text(), s("Coffee at ten"));
        }
        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        QCOMPARE(d.stored(s("s_reser_cr"), s("own01 = 'B' AND own03 = 'B' AND own04 = ' ' AND seatplan LIKE 'CL%'")), 1LL);
        QCOMPARE(page->period_entries().size(), 1);

        f->btns->cmdedit_click();
        f->refresh_form();
        QVERIFY(page->drag(s("A"), 4, 6));
        // the master's slots block its sub-room
        QCOMPARE(page->grid().rows()[size_t(page->grid().find(s("A1")))].sub[4], 1);
        f->btns->cmdedit_click(true);
        QVERIFY(!f->btns->editmode());
        QCOMPARE(d.stored(s("s_reser_cr")), 1LL);
        // browse mode paints nothing
        QVERIFY(!page->drag(s("A"), 1, 2));
    }

    // Two desks book the same slot of the same room: both saves pass (no lock, no check) and
    // the next fill shows the clash as a double booking.
    void two_desks_book_the_same_slot()
    {
        extras_desk d;
        auto first = d.edit(8);
        auto second = d.edit(8, s("001001") + fixtures::house_fixture::ident(s("R2")));
        auto* p1 = page_of<reservation::croom_page>(*first);
        auto* p2 = page_of<reservation::croom_page>(*second);
        QVERIFY(p1->drag(s("B"), 2, 2, 5));
        QVERIFY(p2->drag(s("B"), 2, 2, 5));
        first->btns->cmdadd_click();
        second->btns->cmdadd_click();
        QVERIFY(!first->btns->editmode() && !second->btns->editmode());
        QCOMPARE(d.stored(s("s_reser_cr")), 1LL);
        first->refresh_form();
        const engines::attractions::croom_cell c = p1->grid().cell(p1->grid().find(s("B")), 2, false);
        QCOMPARE(c.text, s("**OURS"));
    }

    // A stay longer than the grid shows starts with its first 31 days; a longer period
    // typed says why the grid is empty.
    void long_stay_period()
    {
        extras_desk d(40);
        auto f = d.edit(8);
        auto* page = page_of<reservation::croom_page>(*f);
        QCOMPARE(page->period_end().date(), arrival.add_days(30).to_qdate());
        QVERIFY(!page->grid().rows().empty());
        QVERIFY(page->grid_message().isEmpty());
        page->set_period(page->period_start(), page->period_start().addDays(31));
        page->leave_end();
        QVERIFY(page->grid().rows().empty());
        QVERIFY(!page->grid_message().isEmpty());
    }

    // Free places are the capacity less every reservation's places: another desk's stored
    // ones and this form's buffer; more is refused with a message and the count stays.
    void activity_capacity()
    {
        extras_desk d;
        auto f = d.edit(12);
        auto* page = page_of<reservation::activities_page>(*f);
        QCOMPARE(page->day(), arrival.add_days(1));
        const auto row = [&](const char* a) { return page->grid().rows()[size_t(page->grid().find(s(a)))]; };
        QCOMPARE(row("ACT").aavail, 4);
        QCOMPARE(row("ACT").abooked, 6);
        QVERIFY(!page->type_count(s("ACT"), 5));
        QCOMPARE(row("ACT").number, 0);
        QVERIFY(d.told.join(u'|').contains(s("Free places: 4")));
        QVERIFY(page->type_count(s("ACT"), 4));
        QCOMPARE(row("ACT").aavail, 0);
        QVERIFY(page->type_count(s("UNL"), 500));
        QCOMPARE(row("UNL").aavail, 999);
        // "free" puts the walk (unlimited) before the full canoe tour; the right click on an
        // empty count takes the reservation's two persons
        page->header_click(5);
        QCOMPARE(page->grid().rows()[0].article.trimmed(), s("UNL"));
        page->header_click(0);
        QCOMPARE(page->grid().rows()[0].article.trimmed(), s("ACT"));
        // typing in the name column finds the first name beginning with the text, case
        // aside, and shows the text as the column's header until the search ends
        const QString name_caption = page->i_activgrid->horizontalHeaderItem(1)->text();
        const auto type = [&](int column, Qt::Key k, const QString& t = QString()) {
            QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, t);
            return page->type_ahead_key(column, e);
        };
        QVERIFY(type(1, Qt::Key_W, s("w")));
        QCOMPARE(page->i_activgrid->currentRow(), 1);
        QCOMPARE(page->i_activgrid->horizontalHeaderItem(1)->text(), s("W"));
        QVERIFY(type(1, Qt::Key_Backspace));
        QVERIFY(type(1, Qt::Key_C, s("c")));
        QCOMPARE(page->i_activgrid->currentRow(), 0);
        QVERIFY(!type(1, Qt::Key_Down));   // keeps its own action; the caption comes back
        QCOMPARE(page->i_activgrid->horizontalHeaderItem(1)->text(), name_caption);
        QVERIFY(!type(4, Qt::Key_W, s("w")));   // the count column types as usual
        QVERIFY(!page->persons_to_count(s("ACT")));   // holds places already
        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        QCOMPARE(d.stored(s("s_reser_a")), 2LL);

        // another desk gives the canoe tour more places: the next fill counts them
        d.h.session().execute(s("UPDATE s_article SET actmax = ? WHERE article = ?"),
                              {xbase::value(xbase::decimal(20)), xbase::value(xbase::padr(s("ACT"), 8))});
        f->btns->cmdedit_click();
        f->refresh_form();
        page->choose_day(arrival.add_days(1));
        QCOMPARE(row("ACT").aavail, 20 - 6 - 4);

        // the day buttons: a day past the first eight shows its window
        page->choose_day(arrival.add_days(9));
        QStringList shown = page->buttons();
        shown.removeAll(QString());
        QCOMPARE(shown.size(), 3);
        QVERIFY(shown[1].startsWith(u'*'));
        QCOMPARE(shown[2], s("Departure"));
        page->choose_day(arrival.add_days(30));   // outside the stay: its last day
        QCOMPARE(page->day(), arrival.add_days(10));
        f->btns->cmdedit_click(true);
    }

    // With the rule "overbook4" (an error in the seed) an overbooked day among the first 14 stops the save and the
    // page stands on that day; another desk's places stored meanwhile count.
    void overbooked_day_stops_the_save()
    {
        extras_desk d;
        auto f = d.edit(12);
        auto* page = page_of<reservation::activities_page>(*f);
        QVERIFY(page->type_count(s("ACT"), 4));
        // the other desk stores 2 more places of the same day
        d.h.insert(s("s_reser_a"), {{s("ident"), fixtures::house_fixture::ident(s("R2"))}, {s("regdate"), arrival.add_days(1)},
                                    {s("article"), s("UNL")}, {s("number"), dec("2")}});
        d.h.raw_sql(s("hqvar"), s("UPDATE s_reser_a SET number = 8 WHERE TRIM(article) = 'ACT'"));
        page->choose_day(arrival.add_days(3));
        QCOMPARE(f->activity_overbooked(), arrival.add_days(1));
        page->choose_day(arrival.add_days(3));
        f->btns->cmdadd_click();
        QVERIFY(f->btns->editmode());
        QVERIFY2(f->btns->last_findings().contains(s("An activity is overbooked.")), qPrintable(f->btns->last_findings()));
        QCOMPARE(page->day(), arrival.add_days(1));
        f->btns->cmdedit_click(true);
    }

    // The save's check reads the activities again when another desk changed them after the
    // page's fill: a capacity lowered since overbooks the day.
    void lowered_capacity_stops_the_save()
    {
        extras_desk d;
        auto f = d.edit(12);
        auto* page = page_of<reservation::activities_page>(*f);
        QVERIFY(page->type_count(s("ACT"), 4));
        QVERIFY(f->activity_overbooked().empty());
        d.h.raw_sql(s("hqvar"), s("UPDATE s_article SET actmax = 9 WHERE TRIM(article) = 'ACT'"));
        QCOMPARE(f->activity_overbooked(), arrival.add_days(1));
        f->btns->cmdedit_click(true);
    }

    // The check covers the first 14 days only (as the rule asks; the whole stay would be the
    // sound check): a 20-night stay overbooked on its 16th day is saved without a word.
    void overbooking_past_the_14th_day_passes()
    {
        extras_desk d(20);
        d.h.insert(s("s_reser_a"), {{s("ident"), fixtures::house_fixture::ident(s("R2"))}, {s("regdate"), arrival.add_days(15)},
                                    {s("article"), s("ACT")}, {s("number"), dec("9")}});
        auto f = d.edit(12);
        auto* page = page_of<reservation::activities_page>(*f);
        page->choose_day(arrival.add_days(15));
        QVERIFY(page->type_count(s("ACT"), 1));
        d.h.raw_sql(s("hqvar"), s("UPDATE s_reser_a SET number = 10 WHERE TRIM(article) = 'ACT' AND number = 9"));
        QVERIFY(f->activity_overbooked().empty());
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(f->btns->last_findings()));
        QCOMPARE(d.stored(s("s_reser_a")), 1LL);
    }

    // Without "overbook4" the save goes through; the check after it ("overbook5") finds the
    // day that the stored places overbook, shows page 12 on it and puts the form back into
    // edit mode.
    void overbooked_after_the_save()
    {
        extras_desk d;
        d.h.raw_sql(s("hqfix"), s("DELETE FROM c_check WHERE TRIM(field) = 'overbook4'"));
        d.h.insert(s("c_check"), {{s("form"), s("s_reser")}, {s("field"), s("overbook5")}, {s("range"), s("Y")}, {s("afrom"), s("N")}, {s("ato"), s("N")}});
        d.h.insert(s("c_check_d"), {{s("form"), s("s_reser")}, {s("field"), s("overbook5")}, {s("language"), s("E ")},
                                    {s("errorm"), s("Booked meanwhile")}});
        auto f = d.edit(12);
        auto* page = page_of<reservation::activities_page>(*f);
        QVERIFY(page->type_count(s("ACT"), 4));
        d.h.raw_sql(s("hqvar"), s("UPDATE s_reser_a SET number = 8 WHERE TRIM(article) = 'ACT'"));
        page->choose_day(arrival.add_days(5));
        f->btns->cmdadd_click();
        QCOMPARE(d.stored(s("s_reser_a")), 1LL);
        QTRY_VERIFY(f->btns->editmode());
        QVERIFY2(d.told.join(u'|').contains(s("Booked meanwhile")), qPrintable(d.told.join(u'|')));
        QCOMPARE(page->day(), arrival.add_days(1));
        f->btns->cmdedit_click(true);
    }

    void article_prices_data()
    {
        QTest::addColumn<int>("k");
        for (int k = 0; k < int(article_price_cases().size()); ++k)
            QTest::newRow(article_price_cases()[size_t(k)].name) << k;
    }
    // The list shows the price the invoice bills (the same table runs through the invoice).
    void article_prices()
    {
        QFETCH(int, k);
        const article_price_case& c = article_price_cases()[size_t(k)];
        extras_desk d;
        d.h.article(s("BRK"), {{s("inp_pr"), s(c.inp_pr)}, {s("inp_prt"), s(c.inp_prt)}});
        d.h.insert(s("s_pricelist"), {{s("article"), s("BRK")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("4.00")}, {s("pricec"), s("EUR")}});
        // a deleted price row prices nothing
        d.h.insert(s("s_pricelist"), {{s("article"), s("BRK")}, {s("pricedate"), ymd(2030, 3, 1)}, {s("pricea"), dec("7.00")}, {s("pricec"), s("EUR")},
                                      {s("delete"), s("Y")}});
        d.h.insert(s("s_reser_pr"), {{s("ident"), fixtures::house_fixture::ident(R1)}, {s("itemid"), dec("1")}, {s("prorder"), dec("1")},
                                     {s("article"), s("BRK")}, {s("billit"), s(c.billit)}, {s("pricea"), dec(c.row_price)}, {s("pricec"), s("EUR")}});
        auto f = d.open(10);
        auto* page = page_of<reservation::articles_page>(*f);
        QCOMPARE(page->items(), 1);
        QCOMPARE(page->item(0)[3].trimmed(), s(c.price));
    }

    // Rows the cash desk posted keep what they recorded; a row without article keeps its
    // text and note and prices nothing; a new row follows the selected one.
    void article_rows_in_edit_mode()
    {
        extras_desk d;
        d.h.article(s("BRK"), {{s("inp_pr"), s("N")}});
        d.h.insert(s("s_pricelist"), {{s("article"), s("BRK")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("4.00")}, {s("pricec"), s("EUR")}});
        const QString ident = fixtures::house_fixture::ident(R1);
        d.h.insert(s("s_reser_pr"), {{s("ident"), ident}, {s("itemid"), dec("1")}, {s("prorder"), dec("1")}, {s("article"), s("BRK")},
                                     {s("billit"), s("42")}, {s("pricea"), dec("9.50")}, {s("pricec"), s("EUR")}, {s("locked"), s("Y")}});
        d.h.insert(s("s_reser_pr"), {{s("ident"), ident}, {s("itemid"), dec("2")}, {s("prorder"), dec("2")}, {s("artd1"), s("Flowers")},
                                     {s("info"), s("Room 12")}, {s("pricea"), dec("5")}, {s("pricec"), s("EUR")}});
        auto f = d.edit(10);
        auto* page = page_of<reservation::articles_page>(*f);
        QCOMPARE(page->items(), 2);
        page->select(0);
        QVERIFY(!page->takes(s("i_pricea")));
        QVERIFY(!page->takes(s("i_article")));
        page->delete_row();
        QCOMPARE(page->items(), 2);
        page->select(1);
        QCOMPARE(page->item(1)[1], s("Flowers"));
        QCOMPARE(page->item(1)[7], s("Room 12"));
        QCOMPARE(page->item(1)[3], QString());
        // the list's right-click menu: on the locked row only the add entry is offered
        QString offered;
        int chosen = 0;
        forms::shortcut_menu::set_responder([&](const forms::shortcut_menu& m) {
            offered = m.layout();
            return forms::shortcut_menu::choice{forms::shortcut_menu::main_name, chosen};
        });
        page->select(0);
        QVERIFY(!page->list_menu({}));
        QCOMPARE(offered, s("1"));
        page->select(1);
        page->list_menu({});
        QCOMPARE(offered, s("1,2"));
        page->select(0);
        chosen = 1;
        QVERIFY(page->list_menu({}));   // as add_row: the new row follows the selected one
        forms::shortcut_menu::set_responder({});
        QCOMPARE(page->items(), 3);
        QCOMPARE(page->selected(), 1);
        QCOMPARE(page->item(1)[8].trimmed(), s("3"));
        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        QCOMPARE(d.stored(s("s_reser_pr"), s("locked = 'Y' AND pricea = 9.5")), 1LL);
        QCOMPARE(d.stored(s("s_reser_pr"), s("itemid = 2 AND artd1 LIKE 'Flowers%' AND info LIKE 'Room 12%' AND pricea = 0")), 1LL);
        QCOMPARE(d.stored(s("s_reser_pr"), s("itemid = 3 AND prorder = 2")), 1LL);
    }

    // A booked conference room is not deleted (told before the question); one without
    // bookings goes with its seat plans and its sub-room links in both directions.
    void conference_room_master_data()
    {
        framework::set_session_rules(engines::reservation::session_rules());
        extras_desk d;
        for (const char* room : {"A", "A1"})
            d.h.insert(s("s_croom_p"), {{s("croom"), s(room)}, {s("seatplan"), s("TH")}, {s("seatn"), dec("40")}});
        d.h.insert(s("s_croom_s"), {{s("croom"), s("B")}, {s("croomsub"), s("A")}});
        d.h.insert(s("s_reser_cr"), {{s("ident"), fixtures::house_fixture::ident(s("R2"))}, {s("croom"), s("B")}, {s("period1"), arrival},
                                     {s("period2"), arrival}, {s("own01"), s("B")}});
        reservation::s_croom f;
        f.start();
        const auto room = [&](const char* code) {
            db::cursor& c = *f.cursor(s("s_croom"));
            QVERIFY(c.seek(s("001001") + xbase::padr(s(code), engines::attractions::croom_code_width), db::seek_mode::exact));
            f.bar->navrefresh();
        };
        room("A");
        QCOMPARE(f.seat_plans->rows(), 1);
        f.show_list(2);
        QCOMPARE(f.sub_rooms->rows(), 1);
        // a sub-room is chosen from the house's rooms as saved; a code of none is not taken
        QCOMPARE(engines::attractions::croom_grid::house_rooms(d.h.session(), framework::house_key(s("001"), s("001"))).join(u'|'), s("A A|A1 A1|B B"));
        f.bar->cmdedit_click();
        QVERIFY(f.bar->editmode());
        QTableWidgetItem* sub = f.sub_rooms->grid->item(0, 0);
        sub->setText(s("ZZ"));
        QCOMPARE(sub->text(), s("A1"));
        sub->setText(s("B"));
        QCOMPARE(sub->text(), s("B"));
        f.bar->cmdedit_click(true);
        room("A");
        QCOMPARE(f.sub_rooms->grid->item(0, 0)->text(), s("A1"));
        room("B");
        d.told.clear();
        f.bar->cmddelete_click();
        QVERIFY2(d.told.join(u'|').contains(s("booked")), qPrintable(d.told.join(u'|')));
        const auto count = [&](const char* sql) {
            long long n = 0;
            d.h.session().read_rows(s(sql), {}, [&](const std::vector<xbase::value>& r) {
                n = r[0].number().to_int();
                return false;
            });
            return n;
        };
        QCOMPARE(count("SELECT COUNT(*) FROM s_croom WHERE TRIM(croom) = 'B'"), 1LL);
        room("A");
        f.bar->cmddelete_click();
        QCOMPARE(count("SELECT COUNT(*) FROM s_croom WHERE TRIM(croom) = 'A'"), 0LL);
        QCOMPARE(count("SELECT COUNT(*) FROM s_croom_p"), 1LL);   // A1's stays
        QCOMPARE(count("SELECT COUNT(*) FROM s_croom_s"), 0LL);   // A under B, A over A1
        framework::set_session_rules({});
    }

    // The expert copy takes the conference-room rows and the price rows but the cash desk's
    // locked ones to the new reservation.
    void copied_with_the_reservation()
    {
        extras_desk d;
        const QString ident = fixtures::house_fixture::ident(R1);
        d.h.insert(s("s_reser_cr"), {{s("ident"), ident}, {s("croom"), s("B")}, {s("period1"), arrival}, {s("period2"), arrival},
                                     {s("own02"), s("B")}, {s("slotstart"), s("00:00")}, {s("slotend"), s("00:00")}});
        d.h.insert(s("s_reser_pr"), {{s("ident"), ident}, {s("itemid"), dec("1")}, {s("artd1"), s("Flowers")}});
        d.h.insert(s("s_reser_pr"), {{s("ident"), ident}, {s("itemid"), dec("2")}, {s("artd1"), s("Bar"), }, {s("locked"), s("Y")}});
        auto f = d.open(8);
        f->copies().cmdexpert_click();
        QVERIFY(f->btns->addmode());
        const QString copy = f->session().at(s("s_reser")).text(s("ident"));
        QVERIFY(copy != ident);
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(f->btns->last_findings()));
        const auto of_copy = [&](const char* sql) {
            long long n = 0;
            d.h.session().read_rows(s(sql), {value(copy)}, [&](const std::vector<value>& r) {
                n = r[0].number().to_int();
                return false;
            });
            return n;
        };
        const long long cr = of_copy("SELECT COUNT(*) FROM s_reser_cr WHERE ident = ? AND own02 = 'B'");
        const long long pr = of_copy("SELECT COUNT(*) FROM s_reser_pr WHERE ident = ?");
        QCOMPARE(cr, 1LL);
        QCOMPARE(pr, 1LL);
        QCOMPARE(d.stored(s("s_reser_cr")), 1LL);   // the source keeps its own
    }

    // With "bartabp" 1 an article scanned on the billing page becomes a row of the article
    // page: once on the arrival day, times 1, at the article's price.
    void scanned_article_becomes_a_row()
    {
        extras_desk d;
        d.h.article(s("BRK"), {{s("ean"), s("4000001")}, {s("artd1"), s("Breakfast")}});
        d.h.insert(s("c_check"), {{s("form"), s("s_reser")}, {s("field"), s("bartabp")}, {s("ndefault"), dec("1")}});
        auto f = d.edit(11);
        QCOMPARE(f->bartabp, 1);
        f->barstring = s(" 4000001");
        f->barprocess();
        auto* page = page_of<reservation::articles_page>(*f);
        QCOMPARE(page->items(), 1);
        QCOMPARE(page->item(0)[0], s("BRK"));
        QCOMPARE(page->item(0)[6], s("42"));
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(f->btns->last_findings()));
        QCOMPARE(d.stored(s("s_reser_pr"), s("billit = '42' AND billtimes = 1 AND artd1 LIKE 'Breakfast%'")), 1LL);
    }

    // Deleting the reservation takes the rows of all three pages with it.
    void deleted_with_the_reservation()
    {
        extras_desk d;
        auto f = d.edit(8);
        QVERIFY(page_of<reservation::croom_page>(*f)->drag(s("B"), 2, 2, 4));
        f->reser_pages()->set_active_page(12);
        QVERIFY(page_of<reservation::activities_page>(*f)->type_count(s("ACT"), 1));
        f->reser_pages()->set_active_page(10);
        page_of<reservation::articles_page>(*f)->add_row();
        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        QCOMPARE(d.stored(s("s_reser_cr")), 1LL);
        QCOMPARE(d.stored(s("s_reser_a")), 1LL);
        QVERIFY(d.stored(s("s_reser_pr")) >= 1);
        f->btns->cmddelete_click();
        QCOMPARE(d.stored(s("s_reser_cr")), 0LL);
        QCOMPARE(d.stored(s("s_reser_a")), 0LL);
        QCOMPARE(d.stored(s("s_reser_pr")), 0LL);
    }
};

QTEST_MAIN(test_reser_extras)
#include "test_reser_extras.moc"
