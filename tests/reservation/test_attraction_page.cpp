// The reservation's programme page: it follows the form into an edit (the calendar takes
// presses), shows the voucher icon that the current event's codes call for, and its package
// button opens the package picker that goes again when the button loses the focus to
// another control of the form.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QLabel>

#include "desk_api/widgets/a_attrcal.h"
#include "desk_api/widgets/m_attrpack.h"
#include "desk_api/widgets/s_attrevent_edit.h"
#include "framework/forms/bound_combo.h"
#include "framework/forms/form_page.h"
#include "framework/forms/hooked.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/shortcut_menu.h"
#include "platform/report/printer_output.h"
#include "reser_desk.h"
#include "reservation/form/attraction_page.h"

using fixtures::house_fixture;
using reser_test::desk;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
const xbase::date arrival = fixtures::ymd(2030, 6, 10);
xbase::datetime at(int h) { return xbase::datetime::from_parts(xbase::date::from_ymd(100, 1, 1), h); }

struct page_desk : desk {
    page_desk(const char* voucherid, const char* oldvid)
    {
        h.reservation(s("R1"), s("1"), reser_test::g(1));
        h.path(s("R1"), 1, arrival, 3, 2);
        h.insert(s("s_attract"), {{s("attract"), value(s("BOAT"))}, {s("attrd"), value(s("Boat trip"))}, {s("voucher"), value(true)},
                                  {s("btime"), value(at(10))}, {s("etime"), value(at(11))}});
        h.insert(s("s_attrevent"), {{s("type"), value(s("R"))}, {s("ident"), value(house_fixture::ident(s("R1")))},
                                    {s("position"), value(xbase::decimal(1))}, {s("attrpos"), value(xbase::decimal(1))},
                                    {s("attract"), value(s("BOAT"))}, {s("day"), value(xbase::decimal(1))},
                                    {s("regdate"), value(arrival.add_days(1))}, {s("btime"), value(at(10))}, {s("etime"), value(at(11))},
                                    {s("numberat"), value(xbase::decimal(2))}, {s("voucherid"), value(s(voucherid))},
                                    {s("oldvid"), value(s(oldvid))}});
        // the package of the billed article ART1, with one template
        h.insert(s("s_attrpack"), {{s("pack"), value(s("TOUR"))}, {s("article"), value(s("ART1"))}, {s("descript"), value(s("Tour"))}});
        h.insert(s("s_attrevent"), {{s("type"), value(s("P"))}, {s("pack"), value(s("TOUR"))}, {s("attrpos"), value(xbase::decimal(1))},
                                    {s("attract"), value(s("BOAT"))}, {s("btime"), value(at(14))}, {s("etime"), value(at(15))}});
        h.journal_head(s("R1"), 1);
        h.journal_line(s("R1"), 1, s("ART1"), arrival, 1, xbase::decimal(10), s("1"), xbase::decimal(0));
        ready();
    }
};

reservation::attraction_page& page_of(reservation::s_reser& f)
{
    auto* p = forms::find_page<reservation::attraction_page>(f);
    if (!p)
        qFatal("no programme page");
    return *p;
}

}  // namespace

class test_attraction_page : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { reservation::register_forms(); }
    void icons_follow_the_codes_data();
    void icons_follow_the_codes();
    void package_picker_goes_with_the_focus();
    void voucher_given_and_locked_at_preview();
    void output_menu_on_the_print_buttons();
};

void test_attraction_page::icons_follow_the_codes_data()
{
    QTest::addColumn<QString>("voucherid");
    QTest::addColumn<QString>("oldvid");
    QTest::addColumn<QString>("shown");  // the one voucher icon shown
    QTest::newRow("given") << "ABCDE" << "" << "imgvou";
    QTest::newRow("to give") << "" << "" << "imgvounew";
    QTest::newRow("to give again") << "" << "OLD11" << "imgvouupd";
}

void test_attraction_page::icons_follow_the_codes()
{
    QFETCH(QString, voucherid);
    QFETCH(QString, oldvid);
    QFETCH(QString, shown);
    page_desk d(qPrintable(voucherid), qPrintable(oldvid));
    auto f = d.open(13);
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    reservation::attraction_page& p = page_of(*f);
    // browse: the calendar takes no press, no event is current, every icon hidden
    QVERIFY(p.A_attrcal1->readonly);
    for (QLabel* l : {p.imgvou, p.imgvounew, p.imgvouupd, p.imgord, p.imgordnew, p.imgordupd})
        QVERIFY(l->isHidden());
    // the edit reaches the page: a press on the trip makes it current
    f->btns->cmdedit_click();
    QVERIFY(!p.A_attrcal1->readonly);
    attractions::attrcalevent* box = nullptr;
    for (attractions::attrcalevent* b : p.A_attrcal1->events())
        if (b)
            box = b;
    QVERIFY(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QCOMPARE(p.S_attrevent_edit1->i_attract->currentText(), s("BOAT"));
    for (QLabel* l : {p.imgvou, p.imgvounew, p.imgvouupd})
        QCOMPARE(!l->isHidden(), l->objectName() == shown);
    QVERIFY(p.imgord->isHidden() && p.imgordnew->isHidden() && p.imgordupd->isHidden());
    f->btns->cmdedit_click(true);
}

void test_attraction_page::package_picker_goes_with_the_focus()
{
    page_desk d("", "");
    auto f = d.edit(13);
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    reservation::attraction_page& p = page_of(*f);
    p.i_cmdPack->setFocus();
    QPointer<attractions::m_attrpack> picker = p.choose_package();
    QVERIFY(picker);
    QCOMPARE(p.attrpackselectform.data(), picker.data());
    // the picker's own window may take the focus; another control of the form closes it
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    p.i_cmdPack->setFocus();
    QVERIFY(picker);
    p.cmdpv->setFocus();
    QTRY_VERIFY(!picker);
    f->btns->cmdedit_click(true);
}

// The voucher's preview gives the current event its code and locks it (once: a second
// preview keeps the code); the events come back whole and the event stays current.
void test_attraction_page::voucher_given_and_locked_at_preview()
{
    page_desk d("", "");
    // the voucher sheet among the letters of the program
    framework::g().run.g_appdirectory = d.h.root();
    QDir().mkpath(d.h.root() + s("/letters"));
    QFile sheet(d.h.root() + s("/letters/v01.hqr"));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write(R"({"format": "hq-layout", "version": 1, "kind": "report", "title": "Voucher",
        "page": {"width": 82677, "height": 116929, "left": 3937, "top": 3937, "right": 3937, "bottom": 3937},
        "bands": [{"type": "detail", "height": 3000, "elements": [{"id": "_V1", "type": "text", "x": 0, "y": 0,
        "width": 20000, "height": 2000, "expression": "voucherid"}]}]})");
    sheet.close();
    report::printer_output::set_unattended(true);  // the preview's window is not waited for
    auto f = d.open(13);
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    reservation::attraction_page& p = page_of(*f);
    f->btns->cmdedit_click();
    attractions::attrcalevent* box = nullptr;
    for (attractions::attrcalevent* b : p.A_attrcal1->events())
        if (b)
            box = b;
    QVERIFY(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    db::cursor& e = f->session().at(s("s_attrevent"));
    const long long current = e.recno();
    QVERIFY(e.text(s("voucherid")).trimmed().isEmpty());
    QVERIFY(p.cmdpvvou->isVisible());
    p.cmdpvvou->click();
    const QString code = e.text(s("voucherid")).trimmed();
    QCOMPARE(code.size(), 5);
    QVERIFY(e.logical(s("lock")));
    QCOMPARE(e.recno(), current);
    QVERIFY(!e.has_scope());
    p.cmdpvvou->click();
    QCOMPARE(e.text(s("voucherid")).trimmed(), code);
    report::printer_output::set_unattended(false);
    f->btns->cmdedit_click(true);
}

// A right click on the schedule's and the order's print buttons offers the output menu; a
// choice prints in its mode (the order letter missing here says so), none prints nothing.
void test_attraction_page::output_menu_on_the_print_buttons()
{
    page_desk d("", "");
    framework::g().run.g_appdirectory = d.h.root();
    auto f = d.open(13);
    reservation::attraction_page& p = page_of(*f);
    QStringList offered;
    int choice = 0;
    forms::shortcut_menu::set_responder([&](const forms::shortcut_menu& m) {
        offered << m.layout();
        return forms::shortcut_menu::choice{forms::shortcut_menu::main_name, choice};
    });
    for (nelvcmdbutton* b : {p.cmdpr, p.cmdprord})
        QCOMPARE(b->contextMenuPolicy(), Qt::CustomContextMenu);
    emit p.cmdprord->customContextMenuRequested(QPoint(2, 2));
    QCOMPARE(offered.size(), 1);
    QVERIFY(d.told.isEmpty());
    choice = 1;
    emit p.cmdprord->customContextMenuRequested(QPoint(2, 2));
    forms::shortcut_menu::set_responder({});
    QCOMPARE(offered.size(), 2);
    QCOMPARE(d.told.size(), 1);  // no order letter "v04" among the letters
}

QTEST_MAIN(test_attraction_page)
#include "test_attraction_page.moc"
