// The attraction forms on a house: the package form hosting the calendar and the event
// editor (real mouse presses, drags and drops on the boxes, saved with the package), its copy
// with templates and its delete, the calendar's capacity refusal on reservation events, and
// the attraction form's times.
#include <QtTest>

#include <QLabel>
#include <QSpinBox>

#include "attractions/attractions_forms.h"
#include "attractions/m_voucher.h"
#include "attractions/s_attract.h"
#include "attractions/s_attrpack.h"
#include "data/schema_loader.h"
#include "desk_api/widgets/a_attrcal.h"
#include "framework/general_procedures.h"
#include "desk_api/widgets/attrcal_parts.h"
#include "desk_api/widgets/calendar_report.h"
#include "desk_api/widgets/m_attrpack.h"
#include "desk_api/widgets/s_attrevent_edit.h"
#include "engines/attractions/attract_print.h"
#include "fixtures/form_desk.h"
#include "framework/forms/bound_combo.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_object.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/hooked.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvdescript.h"
#include "desk_api/widgets/colour_pair.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using attractions::a_attrcal;
using attractions::attrcalevent;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
const xbase::date ref = xbase::date::from_ymd(100, 1, 1);
xbase::datetime at(int h, int m = 0) { return xbase::datetime::from_parts(ref, h, m); }
const xbase::date day1 = ymd(2030, 6, 10);

struct desk : fixtures::form_desk {
    desk()
    {
        os::clock::set(QDateTime(day1.to_qdate(), QTime(9, 0)));
        h.house();
        fixtures::desk_globals();
        attraction("BOAT", "Boat trip", 0, 0);
        attraction("WALK", "Walk", 0, 0);
    }
    ~desk() { os::clock::reset(); }
    void attraction(const char* code, const char* name, int groupsize, int maxnum)
    {
        h.insert(s("s_attract"), {{s("attract"), value(s(code))}, {s("attrd"), value(s(name))}, {s("btime"), value(at(10))},
                                  {s("etime"), value(at(11))}, {s("groupsize"), value(xbase::decimal(groupsize))},
                                  {s("maxnum"), value(xbase::decimal(maxnum))}, {s("bcolor"), value(xbase::decimal(16764057))}});
    }
    void event(const char* type, const char* ident, const char* pack, int attrpos, int day, int h1, int h2, int n = 2)
    {
        h.insert(s("s_attrevent"), {{s("type"), value(s(type))}, {s("ident"), value(house_fixture::ident(s(ident)))},
                                    {s("position"), value(xbase::decimal(*type == 'R' ? 1 : 0))}, {s("pack"), value(s(pack))},
                                    {s("attrpos"), value(xbase::decimal(attrpos))}, {s("attract"), value(s("BOAT"))},
                                    {s("day"), value(xbase::decimal(day))}, {s("regdate"), value(day1.add_days(day))},
                                    {s("btime"), value(at(h1))}, {s("etime"), value(at(h2))}, {s("numberat"), value(xbase::decimal(n))}});
    }
    QString stored(const QString& sql)
    {
        QStringList out;
        h.session().read_rows(sql, {}, [&](const std::vector<value>& r) {
            QStringList cells;
            for (const value& v : r)
                cells << (v.is_text() ? v.text().trimmed() : xbase::to_text(v).trimmed());
            out << cells.join(u' ');
            return true;
        });
        return out.join(u'|');
    }
};

attrcalevent* box_of(a_attrcal& cal, int attrpos)
{
    for (attrcalevent* b : cal.events())
        if (b && b->look.eventkey.right(3).trimmed() == QString::number(attrpos))
            return b;
    return nullptr;
}

// A press, a move and a release with the left button: from the box's centre by (dx, dy),
// released over whatever lies there.
void drag(a_attrcal& cal, attrcalevent& box, QPoint by)
{
    const QPoint from = box.rect().center();
    QTest::mousePress(&box, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + by), QPointF(box.mapToGlobal(from + by)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&box, &move);
    QTest::mouseRelease(&box, Qt::LeftButton, {}, from + by);
    (void)cal;
}

}  // namespace

class test_attractions_forms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { attractions::register_forms(); }
    void package_calendar_by_mouse();
    void package_copy_and_delete();
    void drop_refused_over_capacity();
    void attraction_times();
    void attraction_details();
    void package_picker_pastes();
    void voucher_lookup_data();
    void voucher_lookup();
    void editor_offers_and_picks();
    void picker_form_pastes_its_code_data();
    void picker_form_pastes_its_code();
};

void test_attractions_forms::package_calendar_by_mouse()
{
    desk d;
    d.h.insert(s("s_attrpack"), {{s("pack"), value(s("TOUR"))}, {s("descript"), value(s("Harbour tour"))}});
    d.event("P", "", "TOUR", 1, 0, 10, 11);
    d.ready();
    attractions::s_attrpack f;
    f.start();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.pages->setCurrentIndex(1);
    a_attrcal& cal = *f.A_attrcal1;
    // one more day than the last template's
    QCOMPARE(cal.nights, 1);
    f.nights->setValue(6);
    QCOMPARE(cal.nights, 6);
    QCOMPARE(int(cal.rows().size()), 1);
    // browse: grey, a press selects nothing and no event is current
    QVERIFY(cal.readonly);
    attrcalevent* box = box_of(cal, 1);
    QVERIFY(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QVERIFY(cal.selection().isEmpty());
    QVERIFY(!f.session().at(s("s_attrevent")).on_row());

    f.bar->cmdedit_click();
    QVERIFY(f.bar->editmode());
    QVERIFY(!cal.readonly);
    box = box_of(cal, 1);
    // a press and release on the spot selects the event alone and moves nothing; the editor
    // shows it though the focus stays in its attraction box
    f.S_attrevent_edit1->i_attract->setFocus();
    QTRY_VERIFY(f.S_attrevent_edit1->i_attract->hasFocus());
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QCOMPARE(cal.selection().size(), 1);
    QVERIFY(f.session().at(s("s_attrevent")).on_row());
    QCOMPARE(f.S_attrevent_edit1->i_attract->value().text().trimmed(), s("BOAT"));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // one hour down and one day on: day 1, 11:00-12:00
    box = box_of(cal, 1);
    drag(cal, *box, QPoint(cal.column(1)->x() - cal.column(0)->x(), cal.hourheight()));
    QCOMPARE(f.session().at(s("s_attrevent")).number(s("day")).to_int(), 1);
    QCOMPARE(engines::attractions::hhmm(f.session().at(s("s_attrevent")).stamp(s("btime")).seconds_of_day() / 60), s("11:00"));
    QCOMPARE(cal.selection().size(), 1);
    QVERIFY(box_of(cal, 1));
    QCOMPARE(box_of(cal, 1)->container.day, 1);
    // the editor makes a second template with the next number, today as its date
    f.S_attrevent_edit1->new_event();
    QVERIFY(f.S_attrevent_edit1->choose_attraction(s("WALK")));
    QCOMPARE(int(cal.rows().size()), 2);
    f.S_attrevent_edit1->enter_begin(s("14:30"));
    // an end not after the begin is dropped
    f.S_attrevent_edit1->enter_end(s("14:00"));
    QCOMPARE(f.S_attrevent_edit1->i_etime->value().text(), s("15:30"));
    // the days shown follow the box, capped at 31
    f.nights->setValue(40);
    QCOMPARE(cal.nights, 31);
    f.bar->cmdadd_click();
    QVERIFY(!f.bar->editmode());
    QCOMPARE(d.stored(s("SELECT attrpos, attract, day, numberat FROM s_attrevent WHERE pack = 'TOUR' ORDER BY attrpos")),
             s("1 BOAT 1 2|2 WALK 0 0"));
    // the printed calendar: the first two column lines black, the box's text among the texts
    const auto elements = cal.print_elements(1000, 2000, 60000, 40000);
    int texts = 0;
    for (const auto& e : elements)
        texts += e.kind == engines::attractions::print_element::text && e.caption == u"Boat trip";
    QCOMPARE(texts, 1);
    QCOMPARE(elements.front().kind, engines::attractions::print_element::line);
    QCOMPARE(elements.front().pen_color, 0);
    // written into the shipped template in place of its placeholder, which stays, last
    const auto l = attractions::calendar_layout(cal, data::schema_loader::data_dir() + s("/layouts/reports/r_calendar20.hqr"));
    QVERIFY(l);
    const auto& band = l->bands.front();
    QCOMPARE(band.elements.back().id, s("_4AJ0MYRRO"));
    const auto& mark = band.elements.back();
    QCOMPARE(band.elements.size(), cal.print_elements(mark.x, mark.y, mark.width, mark.height).size() + 2);
    for (const auto& e : band.elements)
        QVERIFY2(e.x >= mark.x && e.y >= mark.y - 3000 && e.x <= mark.x + mark.width, qPrintable(e.id));
}

void test_attractions_forms::package_copy_and_delete()
{
    desk d;
    d.h.insert(s("s_attrpack"), {{s("pack"), value(s("TOUR"))}, {s("descript"), value(s("Harbour tour"))}});
    for (int k = 1; k <= 3; ++k)
        d.event("P", "", "TOUR", k, k - 1, 9 + k, 10 + k);
    d.ready();
    attractions::s_attrpack f;
    f.start();
    // a copy that keeps the code is refused, and nothing is copied
    f.bar->cmdcopy_click();
    QVERIFY(f.bar->addmode());
    f.bar->cmdadd_click();
    QVERIFY(f.bar->editmode());
    f.bar->cmdedit_click(true);
    QCOMPARE(d.stored(s("SELECT COUNT(*) FROM s_attrevent")), s("3"));
    // under a new code the templates come along, with the same days, times and numbers
    f.bar->cmdcopy_click();
    QVERIFY(forms::input(*forms::control_of(f.findChild<nelvtextbox*>(s("i_pack"))), value(s("TOUR2"))));
    f.bar->cmdadd_click();
    QVERIFY(!f.bar->editmode());
    QCOMPARE(d.stored(s("SELECT attrpos, day FROM s_attrevent WHERE pack = 'TOUR2' AND type = 'P' ORDER BY attrpos")), s("1 0|2 1|3 2"));
    // deleting the copy takes its templates along; the source keeps its own
    d.answer = 1;
    f.bar->cmddelete_click();
    QCOMPARE(d.stored(s("SELECT COUNT(*) FROM s_attrpack")), s("1"));
    QCOMPARE(d.stored(s("SELECT pack, COUNT(*) FROM s_attrevent GROUP BY pack")), s("TOUR 3"));
}

void test_attractions_forms::drop_refused_over_capacity()
{
    desk d;
    d.attraction("SAIL", "Sailing", 0, 4);
    d.h.insert(s("s_attrpack"), {{s("pack"), value(s("TOUR"))}});
    d.h.insert(s("s_attrevent"), {{s("type"), value(s("R"))}, {s("ident"), value(house_fixture::ident(s("R1")))},
                                  {s("position"), value(xbase::decimal(1))}, {s("attrpos"), value(xbase::decimal(1))},
                                  {s("attract"), value(s("SAIL"))}, {s("regdate"), value(day1)}, {s("btime"), value(at(10))},
                                  {s("etime"), value(at(11))}, {s("numberat"), value(xbase::decimal(3))},
                                  {s("voucherid"), value(s("ABCDE"))}});
    d.h.insert(s("s_attrevent"), {{s("type"), value(s("R"))}, {s("ident"), value(house_fixture::ident(s("R2")))},
                                  {s("position"), value(xbase::decimal(1))}, {s("attrpos"), value(xbase::decimal(1))},
                                  {s("attract"), value(s("SAIL"))}, {s("regdate"), value(day1)}, {s("btime"), value(at(14))},
                                  {s("etime"), value(at(15))}, {s("numberat"), value(xbase::decimal(2))}});
    d.ready();
    attractions::s_attrpack f;
    f.start();
    // a calendar of the reservation events of the house, on the package form's tables
    a_attrcal cal(f, s("A_attrcal9"));
    cal.eventorder = s("lkey");
    cal.parentfields = [] { return std::vector<value>{s("001"), s("001"), s("R")}; };
    cal.arrival = day1;
    cal.nights = 2;
    cal.resize(600, 600);
    cal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cal));
    cal.refresh();
    QCOMPARE(int(cal.rows().size()), 2);
    // 10:00 onto 14:00 would give 5 at once over the limit of 4: refused, the times stay, and
    // the voucher is withdrawn all the same
    attrcalevent* box = box_of(cal, 1);
    for (attrcalevent* b : cal.events())
        if (b && b->look.eventkey.contains(u"R1"))
            box = b;
    QVERIFY(box);
    drag(cal, *box, QPoint(0, 4 * cal.hourheight()));
    db::cursor& e = f.session().at(s("s_attrevent"));
    QVERIFY(e.on_row());
    QCOMPARE(engines::attractions::hhmm(e.stamp(s("btime")).seconds_of_day() / 60), s("10:00"));
    QVERIFY(e.text(s("voucherid")).trimmed().isEmpty());
    QCOMPARE(e.text(s("oldvid")).trimmed(), s("ABCDE"));
    // two hours down stays clear of the other: taken, and snapped
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    for (attrcalevent* b : cal.events())
        if (b && b->look.eventkey.contains(u"R1"))
            box = b;
    drag(cal, *box, QPoint(0, 2 * cal.hourheight() + 3));
    QCOMPARE(engines::attractions::hhmm(e.stamp(s("btime")).seconds_of_day() / 60), s("12:00"));
    QCOMPARE(engines::attractions::hhmm(e.stamp(s("etime")).seconds_of_day() / 60), s("13:00"));
    // a press on empty space clears the selection
    QTest::mouseClick(cal.column(1), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(cal.selection().isEmpty());
    // zoom and pan follow their buttons' states
    cal.zoom(1);
    QCOMPARE(cal.window.dayend, 1200);
    cal.pan(-1);
    QCOMPARE(cal.window.daystart, 360);

    // the day headings read as the installation writes dates, and each has the width its
    // text needs, also when more days are shown than the calendar has room for
    for (const int nights : {2, 14}) {
        cal.nights = nights;
        cal.refresh();
        for (int d = 0; d < nights; ++d) {
            auto* head = cal.findChild<QLabel*>(s("header%1").arg(d + 2));
            QVERIFY(head && head->isVisible());
            QVERIFY2(head->text().startsWith(framework::date_text(day1.add_days(d))), qPrintable(head->text()));
            QVERIFY2(head->fontMetrics().horizontalAdvance(head->text()) <= head->contentsRect().width(),
                     qPrintable(QStringLiteral("%1 in %2 pixels").arg(head->text()).arg(head->contentsRect().width())));
        }
    }
}

void test_attractions_forms::attraction_times()
{
    desk d;
    d.ready();
    attractions::s_attract f;
    f.start();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.pages->setCurrentIndex(1);
    QCOMPARE(f.i_btime->value().text(), s("10:00"));
    f.bar->cmdedit_click();
    // a start moved keeps the length; an end not after the start is refused
    QVERIFY(f.enter_begin(s("23:00")));
    db::cursor& a = f.session().at(s("s_attract"));
    QCOMPARE(a.stamp(s("etime")).to_date(), ref.add_days(1));
    QVERIFY(!f.enter_end(s("21:00")));
    QVERIFY(f.enter_end(s("23:30")));
    QCOMPARE(a.stamp(s("etime")).to_date(), ref);
    f.bar->cmdadd_click();
    QVERIFY(!f.bar->editmode());
    QCOMPARE(d.stored(s("SELECT attract FROM s_attract WHERE attract = 'BOAT'")), s("BOAT"));
}

// Page 2's pickers and descriptions: the supplier's match codes, the article's name and the
// price valid today (none with prices after today only), the meal slots that have a text row
// (a slot without one is not offered, the blank entry unbinds), the colours and the disabled
// tick, all stored by the save; the package form's article and colours likewise.
void test_attractions_forms::attraction_details()
{
    desk d;
    d.h.insert(s("s_suppli"), {{s("suppli"), value(s("       7"))}, {s("match1"), value(s("ALPINE"))}, {s("match2"), value(s("TOURS"))}});
    d.h.article(s("BOAT1"), {{s("artd1"), s("Boat ticket")}});
    d.h.article(s("LATER"), {{s("artd1"), s("Next season")}});
    for (const auto& [article, day, price] : {std::tuple{"BOAT1", day1.add_days(-3), "12.50"}, std::tuple{"BOAT1", day1.add_days(2), "14.00"},
                                              std::tuple{"LATER", day1.add_days(5), "9.00"}})
        d.h.insert(s("s_pricelist"), {{s("article"), value(s(article))}, {s("pricedate"), value(day)},
                                      {s("pricea"), value(fixtures::dec(price))}});
    d.h.session().execute(s("DELETE FROM c_label WHERE section = 'LA' AND form = 's_attract' AND field = 'quantity4'"));
    d.ready();
    attractions::s_attract f;
    f.start();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.pages->setCurrentIndex(1);
    QStringList offered;
    for (int i = 0; i < f.i_boardslot->count(); ++i)
        offered << f.i_boardslot->itemText(i);
    QCOMPARE(offered, (QStringList{QString(), s("2"), s("3"), s("5"), s("6")}));
    QVERIFY(!f.i_boardslot->isEnabled());
    f.bar->cmdedit_click();
    QVERIFY(f.i_boardslot->isEnabled());
    QVERIFY(forms::input(*f.i_suppli, value(s("7"))));
    QCOMPARE(f.d_suppli->value().text(), s("ALPINE"));
    QCOMPARE(f.d_suppli2->value().text(), s("TOURS"));
    auto& article = *f.findChild<nelvtextbox*>(s("i_article"));
    QVERIFY(forms::input(article, value(s("BOAT1"))));
    QCOMPARE(f.findChild<nelvdescript*>(s("d_article"))->value().text(), s("Boat ticket"));
    QCOMPARE(f.findChild<nelvdescript*>(s("d_price"))->value().text(), s("12.50"));
    QVERIFY(forms::input(article, value(s("LATER"))));
    QCOMPARE(f.findChild<nelvdescript*>(s("d_price"))->value().text(), QString());
    QVERIFY(forms::input(article, value(s("BOAT1"))));
    f.i_boardslot->setCurrentIndex(f.i_boardslot->findText(s("3")));
    emit f.i_boardslot->activated(f.i_boardslot->currentIndex());
    QCOMPARE(f.d_boardslot->value().text(), s("Dinner"));
    f.colours_->choose = [](const QColor&) { return QColor(10, 20, 30); };
    f.findChild<nelvcmdbutton*>(s("i_button_b"))->click();
    f.colours_->choose = [](const QColor&) { return QColor(); };  // cancelled: nothing changes
    f.findChild<nelvcmdbutton*>(s("i_button_f"))->click();
    QCOMPARE(f.findChild<QLabel*>(s("x_sample"))->palette().color(QPalette::Window), QColor(10, 20, 30));
    auto* disable = f.findChild<nelvcheckbox*>(s("i_disable"));
    disable->click();
    QVERIFY(forms::confirm(*disable));
    f.bar->cmdadd_click();
    QVERIFY(!f.bar->editmode());
    QCOMPARE(d.stored(s("SELECT suppli, article, boardslot, bcolor, fcolor, disable FROM s_attract WHERE attract = 'BOAT'")),
             s("7 BOAT1 3 ") + QString::number(10 + 20 * 256 + 30 * 65536) + s(" 0 Y"));
    // a bound slot is taken back by the blank entry
    f.bar->cmdedit_click();
    f.i_boardslot->setCurrentIndex(0);
    emit f.i_boardslot->activated(0);
    f.bar->cmdadd_click();
    QCOMPARE(d.stored(s("SELECT boardslot FROM s_attract WHERE attract = 'BOAT'")), QString());

    attractions::s_attrpack p;
    p.start();
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    p.bar->cmdadd_click();
    QVERIFY(forms::input(*p.findChild<nelvtextbox*>(s("i_pack")), value(s("TOUR"))));
    QVERIFY(forms::input(*p.findChild<nelvtextbox*>(s("i_article")), value(s("BOAT1"))));
    QCOMPARE(p.findChild<nelvdescript*>(s("d_article"))->value().text(), s("Boat ticket"));
    QVERIFY(!p.findChild<QLineEdit*>(s("d_price")));
    p.colours_->choose = [](const QColor&) { return QColor(0, 0, 255); };
    p.findChild<nelvcmdbutton*>(s("i_button_f"))->click();
    p.bar->cmdadd_click();
    QCOMPARE(d.stored(s("SELECT article, fcolor FROM s_attrpack WHERE pack = 'TOUR'")), s("BOAT1 ") + QString::number(255 * 65536));
}

// The picker on a package of three templates with a most of 2: nothing chosen and three
// chosen are refused with their messages; two chosen are pasted into the target, which first
// drops its events of the package when asked to overwrite. Its presses toggle, and never
// move an event.
void test_attractions_forms::package_picker_pastes()
{
    desk d;
    d.h.insert(s("s_attrpack"), {{s("pack"), value(s("TOUR"))}, {s("maxnum"), value(xbase::decimal(2))}});
    for (int k = 1; k <= 3; ++k)
        d.event("P", "", "TOUR", k, k + 2, 9 + k, 10 + k);
    d.ready();
    attractions::s_attrpack host;
    host.start();
    a_attrcal target(host, s("A_attrcal8"));
    QStringList pasted, removed;
    target.insertevent = [&](std::vector<value>& row) { pasted << QString::number(row[6].number().to_int()); };
    target.removepackage = [&](const QString& pack) { removed << pack.trimmed(); };
    attractions::m_attrpack picker(s("001001TOUR    "), target, true, 2);
    picker.start();
    picker.resize(700, 500);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    // the last template's day 5: six columns, though the path has two nights
    QCOMPARE(picker.A_attrcal1->nights, 6);
    QCOMPARE(int(picker.A_attrcal1->rows().size()), 3);
    QVERIFY(!picker.paste());
    QVERIFY(pasted.isEmpty() && removed.isEmpty());
    picker.A_attrcal1->selall();
    QCOMPARE(picker.sel->text(), s("3 / 2"));
    QVERIFY(!picker.paste());
    // a press toggles one off; no drag starts in a picker
    attrcalevent* box = box_of(*picker.A_attrcal1, 2);
    QVERIFY(box);
    drag(*picker.A_attrcal1, *box, QPoint(0, 40));
    QCOMPARE(picker.sel->text(), s("2 / 2"));
    QCOMPARE(d.stored(s("SELECT btime FROM s_attrevent WHERE attrpos = 2")).right(8), s("11:00:00"));
    QVERIFY(picker.paste());
    QCOMPARE(removed, QStringList{s("TOUR")});
    QCOMPARE(pasted, (QStringList{s("1"), s("3")}));
}

void test_attractions_forms::voucher_lookup_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");  // the attraction shown, empty when none
    QTest::addColumn<bool>("notfound");
    QTest::newRow("as printed") << "ABCDE" << "Boat trip" << false;
    QTest::newRow("lower case, leading blanks") << "  abcde" << "Boat trip" << false;
    QTest::newRow("longer than ten: its first ten") << "ABCDE      XYZ" << "Boat trip" << false;
    QTest::newRow("empty: no text, nothing") << "" << "" << false;
    QTest::newRow("a template's code") << "PPPPP" << "" << true;
    QTest::newRow("withdrawn after a change") << "OLD11" << "" << true;
    QTest::newRow("a house the user may not see") << "OTHER" << "" << true;
    QTest::newRow("another house the user may see") << "SEEN1" << "Boat trip" << false;
}

void test_attractions_forms::voucher_lookup()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    QFETCH(bool, notfound);
    desk d;
    d.h.house_of(s("002"), s("001"));
    d.h.house_of(s("003"), s("001"));
    framework::g().user.g_limitfirm = s("001001,003001");
    d.h.reservation(s("R1"), s("100"), house_fixture::guest_no(7));
    d.h.guest(house_fixture::guest_no(7), QString(), {{s("name2"), value(s("Miller"))}, {s("name3"), value(s("Ann"))}});
    auto event = [&](const char* org, const char* type, const char* code, const char* old = "") {
        d.h.insert(s("s_attrevent"), {{s("org"), value(s(org))}, {s("type"), value(s(type))},
                                      {s("ident"), value(house_fixture::ident(s("R1")))}, {s("position"), value(xbase::decimal(1))},
                                      {s("attrpos"), value(xbase::decimal(QString::fromLatin1(code).at(0).unicode()))},
                                      {s("attract"), value(s("BOAT"))}, {s("regdate"), value(day1)}, {s("btime"), value(at(10, 30))},
                                      {s("etime"), value(at(12))}, {s("numberat"), value(xbase::decimal(3))},
                                      {s("voucherid"), value(s(code))}, {s("oldvid"), value(s(old))}});
    };
    event("001", "R", "ABCDE");
    event("001", "P", "PPPPP");
    event("001", "R", "", "OLD11");
    event("002", "R", "OTHER");
    d.h.insert(s("s_attract"), {{s("org"), value(s("003"))}, {s("attract"), value(s("BOAT"))}, {s("attrd"), value(s("Boat trip"))}});
    event("003", "R", "SEEN1");
    d.ready();
    attractions::m_voucher f;
    f.start();
    f.s_voucher->setText(typed);
    f.lookup();
    QCOMPARE(f.d_attrd->text(), found);
    QCOMPARE(!f.notfound->isHidden(), notfound);
    QCOMPARE(f.cmdopenres->isEnabled(), !found.isEmpty());
    QCOMPARE(f.cmdpvvou->isEnabled(), f.cmdprvou->isEnabled());
    if (typed == u"ABCDE") {
        QCOMPARE(f.d_btime->text(), s("10:30"));
        QCOMPARE(f.d_numberat->text(), s("3"));
        QCOMPARE(f.d_name2->text(), s("Miller"));
        // the day in the installation's date format, as every date of the desk
        QCOMPARE(f.d_regdate->text(), framework::date_text(day1));
    }
}

// The editor's choice of attraction: the house's attractions that are neither disabled nor
// bound to a meal slot, by its list or by the attraction form opened as its picker, which
// stands on the typed code, pastes the current one into the box (a new event with the
// attraction's times) and closes; a code that is not offered is refused and makes nothing.
void test_attractions_forms::editor_offers_and_picks()
{
    desk d;
    d.attraction("OFF", "Old tour", 0, 0);
    d.h.insert(s("s_attract"), {{s("attract"), value(s("BREAKF"))}, {s("attrd"), value(s("Breakfast"))}, {s("boardslot"), value(s("2"))}});
    d.h.insert(s("s_attract"), {{s("attract"), value(s("ZOO"))}, {s("attrd"), value(s("Zoo"))}, {s("btime"), value(at(13))},
                                {s("etime"), value(at(16))}});
    d.h.session().execute(s("UPDATE s_attract SET disable = 'Y' WHERE attract = 'OFF'"));
    d.h.insert(s("s_attrpack"), {{s("pack"), value(s("TOUR"))}});
    d.ready();
    attractions::s_attrpack f;
    f.start();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.pages->setCurrentIndex(1);
    attractions::s_attrevent_edit& ed = *f.S_attrevent_edit1;
    QCOMPARE(ed.offered_codes(), (QStringList{s("BOAT"), s("WALK"), s("ZOO")}));
    QCOMPARE(ed.i_attract->count(), 3);
    // outside an edit neither the box nor its picker button works
    QVERIFY(!ed.i_attradd->isEnabled());
    QVERIFY(!ed.open_picker());
    f.bar->cmdedit_click();
    QVERIFY(ed.i_attradd->isEnabled());
    for (const char* refused : {"OFF", "BREAKF", "NONE"})
        QVERIFY2(!ed.choose_attraction(s(refused)), refused);
    QVERIFY(!f.session().at(s("s_attrevent")).on_row());
    // the picker on the package's house, on the code typed, or the next one
    ed.i_attract->set_value(value(s("Y")));
    QPointer<nelvform> picker = ed.open_picker();
    QVERIFY(picker);
    auto* form = qobject_cast<attractions::s_attract*>(picker.data());
    QVERIFY(form);
    QCOMPARE(form->session().at(s("s_attract")).text(s("attract")).trimmed(), s("ZOO"));
    QVERIFY(!form->bar->cmdFirm || !form->bar->cmdFirm->isEnabled());
    QCOMPARE(ed.open_picker(), picker.data());  // kept: the same window comes back
    QPushButton* paste = form->bar->button(s("cmd1"));
    QVERIFY(paste && paste->isEnabled());
    QTest::mouseClick(paste, Qt::LeftButton);
    QTRY_VERIFY(!picker);
    db::cursor& e = f.session().at(s("s_attrevent"));
    QVERIFY(e.on_row());
    QCOMPARE(e.text(s("attract")).trimmed(), s("ZOO"));
    QCOMPARE(ed.i_btime->value().text(), s("13:00"));
    QCOMPARE(ed.i_etime->value().text(), s("16:00"));
    // a picker whose caller leaves the edit may not paste
    picker = ed.open_picker();
    QVERIFY(picker);
    f.bar->cmdedit_click(true);
    form = qobject_cast<attractions::s_attract*>(picker.data());
    form->bar->buttonrefresh();
    QVERIFY(!form->bar->button(s("cmd1"))->isEnabled());
    QVERIFY(!form->paste.paste(s("BOAT")));
    picker->close();
}

// The package form opened for another form's package box pastes the current package code
// into it and closes; without a target its button 1 stays off.
// Opened for a caller's code box, the package and the attraction form stand on the code typed
// there, else on the next one, and button 1 pastes the code they stand on; opened plainly,
// button 1 is off.
void test_attractions_forms::picker_form_pastes_its_code_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("code");
    QTest::newRow("package") << s("s_attrpack") << s("pack");
    QTest::newRow("attraction") << s("s_attract") << s("attract");
}

void test_attractions_forms::picker_form_pastes_its_code()
{
    QFETCH(QString, form);
    QFETCH(QString, code);
    desk d;
    for (const char* p : {"ALPHA", "TOUR"})
        d.h.insert(form, {{code, value(s(p))}});
    d.ready();
    {
        std::unique_ptr<nelvform> plain(forms::form_registry::make(form, {}));
        QVERIFY(plain);
        QVERIFY(!qobject_cast<forms::config_editor*>(plain.get())->bar->button(s("cmd1"))->isEnabled());
    }
    // a caller of its own without a record bar: its box counts as taking input
    nelvform caller(s("m_caller"));
    auto* box = new nelvtextbox(s("i_") + code, &caller);
    caller.start();
    box->set_value(value(s("T")));
    const value args[] = {value(s("001")), value(s("001")), value(s("i_") + code),
                          value::of_object(forms::form_object::make(&caller, forms::form_object::ownership::borrowed))};
    nelvform* f = forms::form_registry::make(form, args);
    QVERIFY(f);
    QPointer<nelvform> kept = f;
    auto* picker = qobject_cast<forms::config_editor*>(f);
    QCOMPARE(picker->session().at(form).text(code).trimmed(), s("TOUR"));
    QVERIFY(picker->bar->button(s("cmd1"))->isEnabled());
    picker->bar->button(s("cmd1"))->click();
    QTRY_VERIFY(!kept);
    QCOMPARE(box->value().text().trimmed(), s("TOUR"));
}

QTEST_MAIN(test_attractions_forms)
#include "test_attractions_forms.moc"
