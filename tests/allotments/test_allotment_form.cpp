// The allotment form over a house, on the files and on the server: a new allotment typed
// on the head page with its nights counted in the day grid is saved with its day rows and
// placeholder rows; the grid holds typed counts at 0; a number another allotment of the
// house carries is refused even without a check rule; a delete leaves no placeholder row
// and zeros in the day rows; the bar's first button runs the floating recalculation.
#include <QtTest>

#include <QComboBox>
#include <QPushButton>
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
#include "framework/forms/nelvbtns.h"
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

long long count(db::session& ss, const QString& sql)
{
    long long n = 0;
    ss.read_rows(sql, {}, [&](const std::vector<xbase::value>& r) {
        n = r[0].number().to_int();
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
    f.bar->cmdadd_click();
    QVERIFY(f.bar->editmode());
    QVERIFY2(f.bar->last_findings().contains(s("number")), qPrintable(f.bar->last_findings()));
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

QTEST_MAIN(test_allotment_form)
#include "test_allotment_form.moc"
