// The allotment form over a house, on the files and on the server: a new allotment typed
// on the head page with its nights counted in the day grid is saved with its day rows and
// placeholder rows; the grid holds typed counts at 0; a number another allotment of the
// house carries is refused even without a check rule; a delete leaves no placeholder row
// and zeros in the day rows; the bar's first button runs the floating recalculation.
#include <QtTest>

#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

#include <memory>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include "allotments/allotments_forms.h"
#include "allotments/m_float.h"
#include "allotments/quota_days.h"
#include "allotments/s_quota.h"
#include "allotments/s_quota_mover.h"
#include "framework/forms/nelvlistbox.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const xbase::date today = ymd(2030, 6, 1);

forms::form_control& control(QWidget& f, const char* name)
{
    forms::form_control* c = forms::find_control(&f, s(name));
    if (!c)
        qFatal("no control %s", name);
    return *c;
}

long long count(db::session& ss, const QString& sql, const std::vector<xbase::value>& params = {})
{
    long long n = 0;
    ss.read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
        n = r[0].number().to_int();
        return false;
    });
    return n;
}

xbase::decimal number(db::session& ss, const QString& sql)
{
    xbase::decimal n;
    ss.read_rows(sql, {}, [&](const std::vector<xbase::value>& r) {
        n = r[0].number();
        return false;
    });
    return n;
}

// A house of four one-bed rooms, a holder, and the type "33" that holds its allotments as
// placeholder rows counted as allotment.
struct desk : fixtures::form_desk {
    desk()
    {
        fixtures::sign_on();
        h.house();
        for (const char* r : {"101", "102", "103", "104"})
            h.room(s(r), 1, 1);
        h.guest(house_fixture::guest_no(7), s("TOUR"));
        h.code(s("regcode"), s("33"), s(" YY  "), s("Tour allotment"));
        ready();
    }
    // A new allotment of `nights` from `first` typed on the head page, slot 0 "Beds"
    // counting beds; the grid's counts typed night by night.
    void add(allotments::s_quota& f, const QString& reg, xbase::date first, int nights, const std::vector<QString>& counts)
    {
        f.bar->cmdadd_click();
        QVERIFY(f.bar->editmode());
        QVERIFY(forms::input(control(f, "i_reg"), xbase::value(reg)));
        QVERIFY(forms::input(control(f, "i_guest_r"), xbase::value(house_fixture::guest_no(7))));
        QVERIFY(forms::input(control(f, "i_regcode"), xbase::value(s("33"))));
        QVERIFY(forms::input(control(f, "i_qnam_0"), xbase::value(s("Beds"))));
        QVERIFY(forms::input(control(f, "i_qnbo0"), xbase::value(s("*"))));
        QVERIFY(forms::input(control(f, "i_qnb0"), xbase::value(xbase::decimal(1))));
        QVERIFY(forms::input(control(f, "i_arrival"), xbase::value(first)));
        QVERIFY(forms::input(control(f, "i_nights"), xbase::value(xbase::decimal(nights))));
        f.days->refill();
        QCOMPARE(f.days->i_grid1->rowCount(), nights);
        for (int r = 0; r < int(counts.size()); ++r)
            f.days->i_grid1->item(r, 2)->setText(counts[size_t(r)]);
    }
};

}  // namespace

class test_allotment_form : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { allotments::register_forms(); }
    void init() { os::clock::set(QDateTime(today.to_qdate(), QTime(9, 0))); }
    void cleanup() { os::clock::reset(); }

    void new_allotment_saved_with_its_rows();
    void duplicate_number_refused_without_rule();
    void delete_leaves_no_occupancy();
    void rooms_in_the_order_chosen();
    void float_button_runs_the_house();
    void copy_is_a_new_allotment();
    void bulk_change_on_the_day_page();
    void colours_of_type_and_holder_data();
    void colours_of_type_and_holder();
    void day_grid_free_figures_data();
    void day_grid_free_figures();
    void day_grid_letters_and_weekends();
    void holder_picker_opens_the_guest_file();
    void colour_code_and_colour_buttons();
    void holder_dropped_from_a_guest_list();
    void sub_quota_buttons_and_count_bars();
    void weekday_names_beside_the_dates();
    void new_sub_quota_holds_beds();
    void sub_quota_operator_without_factor_refused();
    void extension_takes_the_template_day();
    void bed_factor_of_a_third();
    void named_sub_quotas_show_on_the_day_page();
    void typed_values_held_in_range_data();
    void typed_values_held_in_range();
    void failed_floating_told_once_with_number();
    void departure_past_the_longest_period_refused();
};

void test_allotment_form::new_allotment_saved_with_its_rows()
{
    desk d;
    allotments::s_quota f;
    f.start();
    d.add(f, s("A7"), today.add_days(3), 3, {s("2"), s("-5"), s("3")});
    // a count below 0 is held at 0
    QCOMPARE(f.days->i_grid1->item(1, 2)->text(), s("0"));
    f.bar->cmdadd_click();  // save
    QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
    db::session& ss = d.h.session();
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_quota WHERE store = 'Y' AND quota = '0'")), 1LL);
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_quota_d")), 3LL);
    QCOMPARE(count(ss, s("SELECT SUM(quota_0) FROM s_quota_d")), 5LL);
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_reser_d WHERE position = 1 AND reduce_q = 'Y'")), 3LL);
    QCOMPARE(count(ss, s("SELECT SUM(beds) FROM s_reser_d")), 5LL);
    QVERIFY(f.cursor(s("s_quota"))->get(s("ident")).text().startsWith(u'Q'));
}

void test_allotment_form::duplicate_number_refused_without_rule()
{
    desk d;
    d.h.allotment(s("Q0001"), s("A7"), house_fixture::guest_no(7), {{s("arrival"), today}, {s("departure"), today}});
    allotments::s_quota f;
    f.start();
    d.add(f, s("A7"), today.add_days(3), 1, {s("1")});
    f.set_active_page(2);
    f.bar->cmdadd_click();
    QVERIFY(f.bar->editmode());
    QVERIFY2(f.bar->last_findings().contains(s("number")), qPrintable(f.bar->last_findings()));
    // the head page, where the number is typed, comes forward
    QCOMPARE(f.active_page(), 3);
    QCOMPARE(count(d.h.session(), s("SELECT COUNT(*) FROM s_quota_d")), 0LL);
    QVERIFY(forms::input(control(f, "i_reg"), xbase::value(s("A8"))));
    f.bar->cmdadd_click();
    QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
    QCOMPARE(count(d.h.session(), s("SELECT COUNT(*) FROM s_quota_d")), 1LL);
}

void test_allotment_form::delete_leaves_no_occupancy()
{
    desk d;
    d.answer = 1;
    allotments::s_quota f;
    f.start();
    d.add(f, s("A7"), today.add_days(3), 2, {s("2"), s("2")});
    f.bar->cmdadd_click();
    QVERIFY(!f.bar->editmode());
    f.bar->cmddelete_click();
    db::session& ss = d.h.session();
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_quota")), 0LL);
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_reser_d")), 0LL);
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_quota_d WHERE quota_0 = 0")), 2LL);
}

// The left list offers the house's rooms in room order; the rooms chosen are stored in the
// order chosen; a stored room the house no longer has is shown "not valid" and kept.
void test_allotment_form::rooms_in_the_order_chosen()
{
    desk d;
    allotments::s_quota f;
    f.start();
    d.add(f, s("A7"), today.add_days(3), 1, {s("1")});
    f.rooms->lstLeft->set_current(2);  // 103
    QVERIFY(f.rooms->move_right());
    f.rooms->lstLeft->set_current(0);  // 101
    QVERIFY(f.rooms->move_right());
    f.bar->cmdadd_click();
    QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
    QStringList stored;
    d.h.session().read_rows(s("SELECT qrooms0 FROM s_quota"), {}, [&](const std::vector<xbase::value>& r) {
        stored << r[0].text();
        return false;
    });
    QCOMPARE(stored.value(0), s("#103      #\r\n#101      #"));
    QCOMPARE(f.rooms->aChoices.size(), size_t(2));
    QCOMPARE(f.rooms->aChoices[0].value(0).trimmed(), s("102"));

    f.rooms->fill(s("#999      #\r\n#101      #"));
    QCOMPARE(f.rooms->aSelections.size(), size_t(2));
    QCOMPARE(f.rooms->aSelections[0].value(2), s("not valid"));
    QCOMPARE(f.rooms->chosen(), s("#999      #\r\n#101      #"));
}

void test_allotment_form::float_button_runs_the_house()
{
    desk d;
    const QString ident = house_fixture::ident(s("Q1"));
    d.h.allotment(s("Q1"), s("F1"), house_fixture::guest_no(7),
                  {{s("arrival"), today.add_days(2)}, {s("departure"), today.add_days(3)}, {s("nights"), 1},
                   {s("freebeds"), true}, {s("qnam_0"), s("Beds")}, {s("qnb0"), 1}});
    d.h.insert(s("s_quota_d"), {{s("ident"), ident}, {s("regdate"), today.add_days(2)}, {s("quota_0"), 1}, {s("float0"), 50}});
    allotments::s_quota f;
    f.start();
    QPushButton* b = f.bar->button(s("cmd1"));
    QVERIFY(b && b->isEnabled());
    b->click();
    QCOMPARE(count(d.h.session(), s("SELECT quota_0 FROM s_quota_d")), 2LL);  // half of 4 free beds
}

// A copy takes the head (holder, type, period, sub-quotas) under a new identity and a
// number of its own; its nights start at 0, and the original keeps its rows.
void test_allotment_form::copy_is_a_new_allotment()
{
    desk d;
    allotments::s_quota f;
    f.start();
    d.add(f, s("A7"), today.add_days(3), 2, {s("2"), s("1")});
    f.bar->cmdadd_click();
    QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
    const QString first = f.cursor(s("s_quota"))->get(s("ident")).text();
    os::clock::set(QDateTime(today.to_qdate(), QTime(9, 0, 1)));  // a moment later, as at a desk
    f.bar->cmdcopy_click();
    QVERIFY(f.bar->addmode());
    const QString copied = f.cursor(s("s_quota"))->get(s("ident")).text();
    QVERIFY2(copied != first, qPrintable(first + s(" / ") + copied));
    QCOMPARE(f.days->i_grid1->rowCount(), 2);
    QCOMPARE(f.days->i_grid1->item(0, 2)->text(), s("0"));
    f.bar->cmdadd_click();
    QVERIFY(f.bar->editmode());  // the number is the original's
    QVERIFY(forms::input(control(f, "i_reg"), xbase::value(s("A8"))));
    f.days->i_grid1->item(1, 2)->setText(s("4"));
    f.bar->cmdadd_click();
    QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
    db::session& ss = d.h.session();
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_quota WHERE regcode = '33' AND qnam_0 = 'Beds'")), 2LL);
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_quota_d")), 4LL);
    QCOMPARE(count(ss, s("SELECT SUM(beds) FROM s_reser_d WHERE reg = 'A7'")), 3LL);
    QCOMPARE(count(ss, s("SELECT SUM(beds) FROM s_reser_d WHERE reg = 'A8'")), 4LL);
}

// The day page's change by weekday: the period keeps inside the allotment's, only ticked
// weekdays change, "=" sets the count; the save stores what the grid holds.
void test_allotment_form::bulk_change_on_the_day_page()
{
    desk d;
    allotments::s_quota f;
    f.start();
    const xbase::date first = ymd(2030, 6, 3);  // a Monday
    d.add(f, s("A7"), first, 7, {s("1"), s("1"), s("1"), s("1"), s("1"), s("1"), s("1")});
    const auto& set = f.session().settings();
    QVERIFY(forms::input(control(f, "i_bfrom"), xbase::value(xbase::dtoc(first.add_days(-5), set))));
    QCOMPARE(control(f, "i_bfrom").value().text().trimmed(), xbase::dtoc(first, set));  // not before the arrival
    QVERIFY(forms::input(control(f, "i_bnights"), xbase::value(xbase::decimal(20))));
    QCOMPARE(control(f, "i_bto").value().text().trimmed(), xbase::dtoc(first.add_days(7), set));  // nor after the end
    QCOMPARE(control(f, "i_bnights").value().number().to_int(), 7LL);
    QVERIFY(forms::input(control(f, "i_qoper"), xbase::value(s("="))));
    QVERIFY(forms::input(control(f, "i_chg"), xbase::value(xbase::decimal(3))));
    QVERIFY(forms::input(control(f, "i_float"), xbase::value(xbase::decimal(50))));
    for (const char* off : {"i_dow2", "i_dow7"})
        QVERIFY(forms::input(control(f, off), xbase::value(false)));
    QCOMPARE(f.run_bulk(), 5);
    QStringList counts;
    for (int r = 0; r < 7; ++r)
        counts << f.days->i_grid1->item(r, 2)->text();
    QCOMPARE(counts.join(u' '), s("3 1 3 3 3 3 1"));
    f.bar->cmdadd_click();
    QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
    db::session& ss = d.h.session();
    QCOMPARE(count(ss, s("SELECT SUM(quota_0) FROM s_quota_d")), 17LL);
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_quota_d WHERE float0 = 50")), 5LL);
    // outside edit mode the button changes nothing
    QCOMPARE(f.run_bulk(), 0);
}

void test_allotment_form::colours_of_type_and_holder_data()
{
    QTest::addColumn<QString>("colr");
    QTest::addColumn<QString>("colg");
    QTest::addColumn<long long>("color");
    QTest::addColumn<long long>("back");
    QTest::newRow("by type") << s("Y") << s("N") << 99LL << 255LL;
    QTest::newRow("by guest code") << s("N") << s("Y") << 98LL << 65280LL;
    QTest::newRow("guest code first") << s("Y") << s("Y") << 98LL << 65280LL;
    QTest::newRow("neither") << s("N") << s("N") << 0LL << 0LL;
}

// The holder's guest code colours the allotment (code 98) where the house says so, the
// reservation type (code 99) where the house says so and no guest-code colour was taken.
void test_allotment_form::colours_of_type_and_holder()
{
    QFETCH(QString, colr);
    QFETCH(QString, colg);
    QFETCH(long long, color);
    QFETCH(long long, back);
    fixtures::form_desk d;
    fixtures::sign_on();
    d.h.house({{s("colr"), colr}, {s("colg"), colg}});
    d.h.room(s("101"), 1, 1);
    d.h.guest(house_fixture::guest_no(7), s("TOUR"));
    d.h.code(s("guestcode"), s("TOUR"), s("  000255000000000000"), s("Tour operators"));
    d.h.code(s("regcode"), s("33"), s(" YY") + QString(12, u' ') + s("255000000000000255"), s("Tour allotment"));
    d.ready();
    allotments::s_quota f;
    f.start();
    f.bar->cmdadd_click();
    QVERIFY(forms::input(control(f, "i_guest_r"), xbase::value(house_fixture::guest_no(7))));
    QVERIFY(forms::input(control(f, "i_regcode"), xbase::value(s("33"))));
    const db::cursor& h = *f.cursor(s("s_quota"));
    QCOMPARE(h.number(s("color")).to_int(), color);
    QCOMPARE(h.number(s("bgcolor")).to_int(), back);
    // the sample shows the colours taken, grey without
    const QColor sample = back == 0 ? QColor(192, 192, 192) : QColor(int(back % 256), int(back / 256 % 256), int(back / 65536));
    QCOMPARE(f.d_color2->palette().color(QPalette::Window), sample);
    f.bar->cmdedit_click(true);
}

// A stored allotment of three nights (a Friday first) over the four one-bed rooms, held as
// placeholder rows of 4 beds, slot 0 "Beds" with the operator and factor given, and with
// `second` a slot 1 "Extra" of beds (factor 1) counting 1, 0 and 2; a booking of 2 beds on
// the second night.
static void stored_allotment(desk& d, const QString& op, int factor, bool freebeds = true, bool second = false)
{
    const xbase::date first = ymd(2030, 6, 7);
    std::vector<std::pair<QString, xbase::value>> head{
        {s("arrival"), first}, {s("departure"), first.add_days(3)}, {s("nights"), 3}, {s("regcode"), s("33")},
        {s("store"), s("Y")},  {s("quota"), s("0")},                {s("freebeds"), freebeds}, {s("qnam_0"), s("Beds")},
        {s("qnbo0"), op},      {s("qnb0"), factor}};
    if (second)
        head.insert(head.end(), {{s("qnam_1"), s("Extra")}, {s("qnbo1"), s("*")}, {s("qnb1"), 1}});
    d.h.allotment(s("Q1"), s("F1"), house_fixture::guest_no(7), head);
    const std::vector<int> counts{2, 2, 3}, extra{1, 0, 2};
    for (int n = 0; n < 3; ++n)
        d.h.allotment_day(s("Q1"), first.add_days(n), second ? std::vector<int>{counts[size_t(n)], extra[size_t(n)]}
                                                              : std::vector<int>{counts[size_t(n)]});
    house_fixture::stay own;
    own.ident = s("Q1");
    own.quota = s("0");
    own.beds = 4;
    d.h.days(own, first, 3);
    house_fixture::stay other;
    other.ident = s("R1");
    other.beds = 2;
    d.h.days(other, first.add_days(1), 1);
    d.h.insert(s("s_days"), {{s("dday"), first.add_days(2)}, {s("ddayto"), first.add_days(2)}, {s("daytype"), s("X")},
                             {s("daytext"), s("Harbour fair")}});
}

void test_allotment_form::day_grid_free_figures_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("factor");
    QTest::addColumn<bool>("freebeds");
    QTest::addColumn<bool>("second");    // slot 1 counts 1, 0, 2 beds
    QTest::addColumn<QString>("shown");  // the free column, "r" after a red figure
    // linked: free beds in the slot's unit, less the count
    QTest::newRow("linked, factor 2") << s("*") << 2 << true << false << s("0 -1r -1r");
    QTest::newRow("linked, factor 1") << s("*") << 1 << true << false << s("2 0 1");
    // the other slot's count of each night is the allotment's own on that night
    QTest::newRow("linked, another slot") << s("*") << 1 << true << true << s("1 0 -1r");
    // unlinked: asked as a booking of the holder, the figure itself
    QTest::newRow("unlinked") << s(" ") << 1 << true << false << s("4 2 4");
    QTest::newRow("unlinked, another slot") << s(" ") << 1 << true << true << s("4 2 4");
    QTest::newRow("free beds off") << s("*") << 2 << false << false << s("  ");
}

// The free column: the allotment's own placeholder rows left out, the figure in the
// slot's unit, red where the count is more than is free; the nights in view in one engine
// request, none again for a night already drawn.
void test_allotment_form::day_grid_free_figures()
{
    QFETCH(QString, op);
    QFETCH(int, factor);
    QFETCH(bool, freebeds);
    QFETCH(bool, second);
    QFETCH(QString, shown);
    desk d;
    stored_allotment(d, op, factor, freebeds, second);
    allotments::s_quota f;
    f.start();
    QCOMPARE(f.days->i_grid1->rowCount(), 3);
    // a fill asks for the nights in view once; a night drawn again is not asked, in either
    // order
    const int before = f.days->free().engine_calls();
    f.days->show_rows();
    for (int pass = 0; pass < 2; ++pass) {
        for (int r = 2; r >= 0; --r)
            f.days->show_free(r);
        QCOMPARE(f.days->free().engine_calls() - before, freebeds ? 1 : 0);
    }
    QStringList cells;
    for (int r = 0; r < 3; ++r) {
        QTableWidgetItem* c = f.days->i_grid1->item(r, allotments::quota_days::c_free);
        cells << c->text() + (c->foreground().color() == QColor(255, 0, 0) && !c->text().isEmpty() ? s("r") : QString());
    }
    QCOMPARE(cells.join(u' '), shown);
}

// The night column names the weekday and the marked day's letter; weekends are shaded,
// lighter in edit mode.
void test_allotment_form::day_grid_letters_and_weekends()
{
    desk d;
    d.h.code(s("weekday"), s("5"), {}, s("Friday"));
    d.h.code(s("weekday"), s("6"), {}, s("Saturday"));
    stored_allotment(d, s("*"), 1);
    allotments::s_quota f;
    f.start();
    QTableWidget& g = *f.days->i_grid1;
    QVERIFY2(g.item(0, 0)->text().endsWith(s("Friday")), qPrintable(g.item(0, 0)->text()));
    QVERIFY2(g.item(1, 0)->text().endsWith(s("Saturday")), qPrintable(g.item(1, 0)->text()));
    QVERIFY2(g.item(2, 0)->text().endsWith(s(" X")), qPrintable(g.item(2, 0)->text()));
    QCOMPARE(g.item(0, 2)->background().color(), QColor(192, 192, 192));
    QCOMPARE(g.item(1, 2)->background().color(), QColor(128, 128, 255));
    f.bar->cmdedit_click();
    QCOMPARE(g.item(0, 2)->background().color(), QColor(Qt::white));
    QCOMPARE(g.item(1, 2)->background().color(), QColor(208, 208, 255));
    f.bar->cmdedit_click(true);
}

// The holder's button opens the guest form (a stand-in here) on the guest file of the house
// for the holder box, only while editing; a second click brings the same window back.
void test_allotment_form::holder_picker_opens_the_guest_file()
{
    desk d;
    QStringList asked;
    int made = 0;
    forms::form_registry::add_form(s("s_guest"), [&](std::span<const xbase::value> args) -> nelvform* {
        ++made;
        for (size_t i = 0; i < 3 && i < args.size(); ++i)
            asked << args[i].text();
        auto* g = new nelvform(s("s_guest"));
        g->start();
        return g;
    });
    {
        allotments::s_quota f;
        f.start();
        QVERIFY(!f.i_button_g1->isEnabled());
        f.bar->cmdadd_click();
        QVERIFY(f.i_button_g1->isEnabled());
        f.i_button_g1->click();
        f.i_button_g1->click();
        QCOMPARE(made, 1);
        QCOMPARE(asked, QStringList({s("001"), s("001"), s("i_guest_r")}));
        f.bar->cmdedit_click(true);
    }
    forms::form_registry::remove(s("s_guest"));
}

// The colour code is a number of the list "color": a code with colours in its control string
// sets both colours, also over a colour picked in the dialog; a code without colours keeps
// the picked ones. The sample shows them.
void test_allotment_form::colour_code_and_colour_buttons()
{
    desk d;
    d.h.code(s("color"), s("05"), s("000 128 000 255 255 255"), s("White on green"));
    d.h.code(s("color"), s("06"), QString(), s("Own colours"));
    auto& dialog = allotments::s_quota::colour_dialog();
    const auto kept = dialog;
    QColor offered(0, 0, 255);
    dialog = [&](const QColor&, QWidget*) { return offered; };
    {
        allotments::s_quota f;
        f.start();
        d.add(f, s("C1"), today.add_days(3), 2, {s("1"), s("1")});
        const db::cursor& h = *f.cursor(s("s_quota"));
        f.i_button_b->click();
        QCOMPARE(h.number(s("bgcolor")).to_int(), 255LL * 65536);
        QVERIFY(forms::input(control(f, "i_color"), xbase::value(s("05"))));
        QCOMPARE(h.number(s("color")).to_int(), 5LL);
        QCOMPARE(h.number(s("bgcolor")).to_int(), 128LL * 256);
        QCOMPARE(h.number(s("fgcolor")).to_int(), 16777215LL);
        QCOMPARE(f.d_color2->palette().color(QPalette::Window), QColor(0, 128, 0));
        // the code's colours win over a picked one; a cancelled dialog changes nothing
        offered = QColor(255, 0, 0);
        f.i_button_f->click();
        QCOMPARE(h.number(s("fgcolor")).to_int(), 16777215LL);
        QVERIFY(forms::input(control(f, "i_color"), xbase::value(s("06"))));
        f.i_button_f->click();
        QCOMPARE(h.number(s("fgcolor")).to_int(), 255LL);
        offered = QColor();
        f.i_button_b->click();
        QCOMPARE(h.number(s("bgcolor")).to_int(), 128LL * 256);
        f.bar->cmdadd_click();  // save
        QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
        QCOMPARE(count(d.h.session(), s("SELECT color FROM s_quota")), 6LL);
        QCOMPARE(control(f, "i_color").value().text().trimmed(), s("06"));
        // shown, never written, outside edit mode
        QVERIFY(!f.i_button_b->isEnabled());
    }
    dialog = kept;
}

// A guest dragged from a guest list of the house's guest file becomes the holder while the
// allotment is edited; one of another guest file, or a drop outside edit mode, is refused.
void test_allotment_form::holder_dropped_from_a_guest_list()
{
    desk d;
    d.h.guest(house_fixture::guest_no(8), s("SECOND"), {{s("name1"), s("Second Tours")}});
    allotments::s_quota f;
    f.start();
    d.add(f, s("D1"), today.add_days(3), 1, {s("1")});
    QWidget* box = f.findChild<QWidget*>(s("i_guest_r"));
    QVERIFY(box && box->acceptDrops());
    const auto drop = [&](const QString& house, const QString& guest) {
        std::unique_ptr<QMimeData> data(forms::make_guest_drag(house, guest));
        QDragEnterEvent in(QPoint(3, 3), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &in);
        if (in.isAccepted()) {
            QDropEvent put(QPointF(3, 3), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &put);
        }
        return xbase::alltrim(f.cursor(s("s_quota"))->get(s("guest_r")).text());
    };
    const QString house = f.store.guest_house();
    QCOMPARE(drop(s("XXXYYY"), house_fixture::guest_no(8)), xbase::alltrim(house_fixture::guest_no(7)));
    QCOMPARE(drop(house, house_fixture::guest_no(8)), xbase::alltrim(house_fixture::guest_no(8)));
    QCOMPARE(f.d_name2->text(), s("Second Tours"));
    f.bar->cmdadd_click();  // save
    QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
    QCOMPARE(drop(house, house_fixture::guest_no(7)), xbase::alltrim(house_fixture::guest_no(8)));
}

// One toggle button per named sub-quota: unnamed ones hidden, the lowest named one chosen
// for another allotment, the choice kept while the same one is shown, the chosen one bold;
// every night shows the bar cell of its count held to 0 .. 20.
void test_allotment_form::sub_quota_buttons_and_count_bars()
{
    desk d;
    allotments::s_quota f;
    f.start();
    d.add(f, s("B1"), today.add_days(3), 3, {s("25"), s("0"), s("3")});
    QVERIFY(forms::input(control(f, "i_qnam_2"), xbase::value(s("Extra"))));
    f.days->refill();
    auto* days = f.days;
    QVERIFY(!days->option(1)->isHidden() && days->option(2)->isHidden() && !days->option(3)->isHidden());
    QCOMPARE(days->option(3)->text(), s("Extra"));
    QCOMPARE(days->chosen(), 1);
    QVERIFY(days->option(1)->font().bold() && !days->option(3)->font().bold());
    const auto bars = [&] {
        QStringList b;
        for (int r = 0; r < days->i_grid1->rowCount(); ++r)
            b << days->i_grid1->item(r, allotments::quota_days::c_bar)->data(Qt::UserRole + 1).toString();
        return b;
    };
    QCOMPARE(bars(), QStringList({s("g20"), s("g0"), s("g3")}));
    QTest::mouseClick(days->option(3), Qt::LeftButton);
    QCOMPARE(days->slot(), 2);
    QVERIFY(days->option(3)->font().bold() && !days->option(1)->font().bold());
    QCOMPARE(bars(), QStringList({s("g0"), s("g0"), s("g0")}));
    days->i_grid1->item(1, allotments::quota_days::c_count)->setText(s("7"));
    QCOMPARE(bars(), QStringList({s("g0"), s("g7"), s("g0")}));
    days->refill();
    QCOMPARE(days->chosen(), 3);
    // a hidden button is never chosen
    days->choose(2);
    QCOMPARE(days->chosen(), 3);
    f.bar->cmdadd_click();  // save
    QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
    QCOMPARE(count(d.h.session(), s("SELECT SUM(quota_2) FROM s_quota_d")), 7LL);
}

// The weekday names beside the head's period and the bulk change's period.
void test_allotment_form::weekday_names_beside_the_dates()
{
    desk d;
    allotments::s_quota f;
    f.start();
    const auto day = [&](int w) { return f.nelv1.code_descript(s("weekday"), xbase::value(QString::number(w))).trimmed(); };
    QVERIFY(!day(2).isEmpty());
    // 2030-06-04 is a Tuesday, six nights later a Monday
    d.add(f, s("W1"), today.add_days(3), 6, {});
    QCOMPARE(control(f, "d_weekday1").value().text().trimmed(), day(2));
    QCOMPARE(control(f, "d_weekday2").value().text().trimmed(), day(1));
    const auto& set = d.h.session().settings();
    QVERIFY(forms::input(control(f, "i_bfrom"), xbase::value(xbase::dtoc(today.add_days(5), set))));
    QVERIFY(forms::input(control(f, "i_bnights"), xbase::value(xbase::decimal(1))));
    QCOMPARE(control(f, "d_bfrom").value().text().trimmed(), day(4));
    QCOMPARE(control(f, "d_bto").value().text().trimmed(), day(5));
    f.bar->cmdedit_click(true);
}

// A sub-quota named while it links nothing starts as one bed a unit, so that the counts of a
// new allotment hold beds; its operator box takes a typed "*".
void test_allotment_form::new_sub_quota_holds_beds()
{
    desk d;
    allotments::s_quota f;
    f.start();
    f.bar->cmdadd_click();
    QVERIFY(forms::input(control(f, "i_reg"), xbase::value(s("N1"))));
    QVERIFY(forms::input(control(f, "i_regcode"), xbase::value(s("33"))));
    QVERIFY(forms::input(control(f, "i_qnam_0"), xbase::value(s("Beds"))));
    QCOMPARE(control(f, "i_qnbo0").value().text().trimmed(), s("*"));
    QCOMPARE(control(f, "i_qnb0").value().number().to_int(), 1LL);
    // a second one's operator typed over by the clerk: a click into the box, the key
    QVERIFY(forms::input(control(f, "i_qnam_1"), xbase::value(s("Rooms"))));
    f.set_active_page(4);
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    auto* op = f.findChild<QWidget*>(s("i_qnbo1"));
    QVERIFY(op);
    QTest::mouseClick(op, Qt::LeftButton, Qt::NoModifier, QPoint(op->width() - 3, op->height() / 2));
    QTest::keyClicks(op, s("/"));
    QTest::keyClick(op, Qt::Key_Tab);
    QCOMPARE(f.cursor(s("s_quota"))->get(s("qnbo1")).text().trimmed(), s("/"));
    QVERIFY(forms::input(control(f, "i_qnb1"), xbase::value(xbase::decimal(2))));
    QVERIFY(forms::input(control(f, "i_arrival"), xbase::value(today.add_days(3))));
    QVERIFY(forms::input(control(f, "i_nights"), xbase::value(xbase::decimal(2))));
    for (int r = 0; r < 2; ++r)
        f.days->i_grid1->item(r, 2)->setText(s("4"));
    f.bar->cmdadd_click();  // save
    QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
    QCOMPARE(count(d.h.session(), s("SELECT SUM(beds) FROM s_reser_d WHERE position = 1")), 8LL);
}

// An operator that asks for a factor of 0 holds nothing: the save refuses it on the
// sub-quota page and names the sub-quota; the factor typed, it goes through.
void test_allotment_form::sub_quota_operator_without_factor_refused()
{
    desk d;
    allotments::s_quota f;
    f.start();
    d.add(f, s("Z1"), today.add_days(3), 1, {s("2")});
    QVERIFY(forms::input(control(f, "i_qnb0"), xbase::value(xbase::decimal(0))));
    f.set_active_page(2);
    f.bar->cmdadd_click();
    QVERIFY(f.bar->editmode());
    QVERIFY2(f.bar->last_findings().contains(s("Beds")), qPrintable(f.bar->last_findings()));
    QCOMPARE(f.active_page(), 4);
    QCOMPARE(count(d.h.session(), s("SELECT COUNT(*) FROM s_quota")), 0LL);
    QVERIFY(forms::input(control(f, "i_qnb0"), xbase::value(xbase::decimal(2))));
    f.bar->cmdadd_click();
    QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
    QCOMPARE(count(d.h.session(), s("SELECT SUM(beds) FROM s_reser_d")), 4LL);
}

// A stored allotment of 100 nights whose only night with a float lies 40 nights before its
// end (counts 6 and 3, float 50 %), extended by 10 nights: the new nights show and store
// that day (6 doubles and 3 singles hold 15 beds). Nights that leave the period in the edit
// go with their edits; coming back, they show as stored.
void test_allotment_form::extension_takes_the_template_day()
{
    desk d;
    const xbase::date first = today.add_days(1), end = first.add_days(100);
    d.h.allotment(s("Q1"), s("E1"), house_fixture::guest_no(7),
                  {{s("arrival"), first}, {s("departure"), end}, {s("nights"), 100}, {s("regcode"), s("33")},
                   {s("store"), s("Y")}, {s("quota"), s("0")}, {s("qnam_0"), s("Double")}, {s("qnbo0"), s("*")},
                   {s("qnb0"), 2}, {s("qnam_1"), s("Single")}, {s("qnbo1"), s("*")}, {s("qnb1"), 1}});
    const QString ident = house_fixture::ident(s("Q1"));
    d.h.hold_rows();
    for (int n = 0; n < 100; ++n) {
        if (n == 60)
            d.h.insert(s("s_quota_d"), {{s("ident"), ident}, {s("regdate"), first.add_days(n)}, {s("quota_0"), 6},
                                        {s("quota_1"), 3}, {s("float0"), 50}});
        else
            d.h.allotment_day(s("Q1"), first.add_days(n), {2, 1});
    }
    d.h.release_rows();
    allotments::s_quota f;
    f.start();
    QTableWidget& g = *f.days->i_grid1;
    QCOMPARE(g.rowCount(), 100);
    f.bar->cmdedit_click();
    QVERIFY(forms::input(control(f, "i_nights"), xbase::value(xbase::decimal(110))));
    QCOMPARE(g.rowCount(), 110);
    QCOMPARE(g.item(105, 2)->text(), s("6"));
    QCOMPARE(g.item(105, 3)->text(), s("50"));
    g.item(99, 2)->setText(s("9"));
    // back: the nights after the new end go with their edits
    QVERIFY(forms::input(control(f, "i_nights"), xbase::value(xbase::decimal(95))));
    QCOMPARE(g.rowCount(), 95);
    QVERIFY(forms::input(control(f, "i_nights"), xbase::value(xbase::decimal(110))));
    QCOMPARE(g.rowCount(), 110);
    QCOMPARE(g.item(99, 2)->text(), s("2"));
    QCOMPARE(g.item(105, 2)->text(), s("6"));
    f.bar->cmdadd_click();  // save
    QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
    db::session& ss = d.h.session();
    const std::vector<xbase::value> from{xbase::value(end)};
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_quota_d WHERE regdate >= ? AND quota_0 = 6 AND quota_1 = 3 AND float0 = 50"), from),
             10LL);
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_reser_d WHERE position = 1 AND regdate >= ? AND beds = 15"), from), 10LL);
    QCOMPARE(count(ss, s("SELECT SUM(quota_0) FROM s_quota_d")), 99 * 2 + 6 + 10 * 6LL);
}

// "/ 3": three units hold one bed; the placeholder row keeps the third of a bed of one unit,
// and three such sub-quotas hold a whole bed in the house's counts.
void test_allotment_form::bed_factor_of_a_third()
{
    desk d;
    allotments::s_quota f;
    f.start();
    d.add(f, s("T1"), today.add_days(3), 1, {s("1")});
    for (const char* k : {"0", "1", "2"}) {
        QVERIFY(forms::input(control(f, qPrintable(s("i_qnam_") + s(k))), xbase::value(s("Third"))));
        QVERIFY(forms::input(control(f, qPrintable(s("i_qnbo") + s(k))), xbase::value(s("/"))));
        QVERIFY(forms::input(control(f, qPrintable(s("i_qnb") + s(k))), xbase::value(xbase::decimal(3))));
    }
    f.days->refill();
    f.bar->cmdadd_click();  // save
    QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
    db::session& ss = d.h.session();
    QCOMPARE(number(ss, s("SELECT beds FROM s_reser_d")), *xbase::decimal::parse(std::string_view("0.333")));
    // three thirds: a whole bed (0.999 at the least)
    f.bar->cmdedit_click();
    for (int k : {2, 3}) {
        f.days->choose(k);
        f.days->i_grid1->item(0, 2)->setText(s("1"));
    }
    f.bar->cmdadd_click();
    QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
    QVERIFY(number(ss, s("SELECT beds FROM s_reser_d")) >= *xbase::decimal::parse(std::string_view("0.999")));
}

// Sub-quotas named on the sub-quota page have their buttons on the day page once it is
// shown again.
void test_allotment_form::named_sub_quotas_show_on_the_day_page()
{
    desk d;
    allotments::s_quota f;
    f.start();
    d.add(f, s("P1"), today.add_days(3), 2, {s("1"), s("1")});
    f.set_active_page(4);
    QVERIFY(forms::input(control(f, "i_qnam_3"), xbase::value(s("Suite"))));
    f.set_active_page(2);
    QVERIFY(!f.days->option(4)->isHidden());
    QCOMPARE(f.days->option(4)->text(), s("Suite"));
    f.bar->cmdedit_click(true);
}

void test_allotment_form::typed_values_held_in_range_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held");
    QTest::newRow("count below 0") << 2 << s("-3") << s("0");
    QTest::newRow("float above 900") << 3 << s("950") << s("900");
    QTest::newRow("reserve of -50") << 6 << s("-50") << s("-50");
    QTest::newRow("reserve of -100") << 6 << s("-100") << s("-100");
    QTest::newRow("reserve below -100") << 6 << s("-150") << s("0");
    QTest::newRow("lead below 0") << 7 << s("-1") << s("0");
}

// A value typed into the day grid is held in its column's range; a reserve below -100 is
// no reserve.
void test_allotment_form::typed_values_held_in_range()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, held);
    desk d;
    allotments::s_quota f;
    f.start();
    d.add(f, s("R1"), today.add_days(3), 1, {});
    f.days->i_grid1->item(0, column)->setText(typed);
    QCOMPARE(f.days->i_grid1->item(0, column)->text(), held);
    f.bar->cmdadd_click();  // save
    QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
    const char* const fields[] = {"quota_0", "float0", "floatmin0", "floatmax0", "floatrest0", "lead0"};
    QCOMPARE(count(d.h.session(), s("SELECT ") + s(fields[column - 2]) + s(" FROM s_quota_d")), held.toLongLong());
}

// A floating run whose save fails tells its message once, while the message waits for its
// answer, with a number after "Error:" on either store.
void test_allotment_form::failed_floating_told_once_with_number()
{
    desk d;
    const QString ident = house_fixture::ident(s("Q1"));
    d.h.allotment(s("Q1"), s("F1"), house_fixture::guest_no(7),
                  {{s("arrival"), today.add_days(2)}, {s("departure"), today.add_days(3)}, {s("nights"), 1},
                   {s("freebeds"), true}, {s("qnam_0"), s("Beds")}, {s("qnbo0"), s("*")}, {s("qnb0"), 1}});
    d.h.insert(s("s_quota_d"), {{s("ident"), ident}, {s("regdate"), today.add_days(2)}, {s("quota_0"), 1}, {s("float0"), 50}});
    d.h.refuse(s("s_quota_d"), s("UPDATE"), s("1 = 1"));
    // a message box waits in an event loop of its own
    d.note = [](const forms::question& q) {
        QCoreApplication::processEvents();
        return q.message;
    };
    allotments::s_quota f;
    f.start();
    f.bar->button(s("cmd1"))->click();
    QCoreApplication::processEvents();
    QCOMPARE(d.told.filter(s("Float update")).size(), 1);
    const QString told = d.told.filter(s("Float update")).value(0);
    QVERIFY2(QRegularExpression(s("^Error:\\s*\\d+ ")).match(told).hasMatch(), qPrintable(told));
    QCOMPARE(count(d.h.session(), s("SELECT quota_0 FROM s_quota_d")), 1LL);
}

// A departure more nights after the arrival than a period may have is refused with the
// range; the period stays as it was.
void test_allotment_form::departure_past_the_longest_period_refused()
{
    desk d;
    allotments::s_quota f;
    f.start();
    d.add(f, s("L1"), today.add_days(3), 2, {});
    QVERIFY(!forms::input(control(f, "i_departure"), xbase::value(today.add_days(3 + 1600))));
    m_errormsg* shown = m_errormsg::find();
    QVERIFY(shown);
    QVERIFY2(shown->text().contains(s("1500")), qPrintable(shown->text()));
    m_errormsg::release_window();
    const db::cursor& h = *f.cursor(s("s_quota"));
    QCOMPARE(h.day(s("departure")), today.add_days(5));
    QCOMPARE(h.number(s("nights")).to_int(), 2LL);
    QVERIFY(forms::input(control(f, "i_departure"), xbase::value(today.add_days(3 + 1500))));
    QCOMPARE(h.number(s("nights")).to_int(), 1500LL);
    f.bar->cmdedit_click(true);
}

QTEST_MAIN(test_allotment_form)
#include "test_allotment_form.moc"
