// The reminders' forms on a house: the due-date list (rows, edits under a second desk's
// locks, automatic mode), the due-dates editor and the marked days with their duplicate check.
#include <QtTest>

#include <QClipboard>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "engines/common/dated_values.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/shortcut_menu.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reminders/a_dates.h"
#include "reminders/a_dates_m.h"
#include "reminders/reminders_forms.h"
#include "reminders/s_dates.h"
#include "reminders/s_days.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

template <class W>
W& control(QObject& f, const char* name)
{
    W* w = f.findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return *w;
}

const QDateTime now(QDate(2030, 6, 15), QTime(12, 0));
xbase::datetime before(int days) { return xbase::datetime::from_qdatetime(now.addDays(-days)); }

struct desk : fixtures::form_desk {
    desk()
    {
        os::clock::set(now);
        h.house({{s("term_st"), value(s("Y"))}, {s("descript"), value(s("Sea side"))}});
        h.house_of(s("001"), s("002"), {{s("term_st"), value(s("Y"))}});
        fixtures::desk_globals();
    }
    ~desk() { os::clock::reset(); }
    void due(const char* tag, const char* type, int days, bool autoctrl = true, const QString& firm = s("001"))
    {
        h.insert(s("s_dates"), {{s("firm"), value(firm)}, {s("ident"), value(tag ? house_fixture::ident(s(tag)) : QString(17, u' '))},
                                {s("datetype"), value(s(type))}, {s("termdate"), value(before(days))},
                                {s("autoctrl"), value(autoctrl)}, {s("terminfo"), value(s("note"))}});
    }
    QString stored(const QString& sql)
    {
        QString out;
        h.session().read_rows(sql, {}, [&](const std::vector<value>& r) {
            out = r[0].is_logical() ? (r[0].logical() ? s("T") : s("F")) : r[0].is_text() ? r[0].text().trimmed() : xbase::to_text(r[0]);
            return false;
        });
        return out;
    }
};

}  // namespace

class test_reminders_forms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { reminders::register_forms(); }
    void due_list_rows_and_edits();
    void automatic_mode();
    void due_dates_editor();
    void marked_days_duplicate_check();
    void all_houses_form();

private:
    void all_houses_looks(reminders::a_dates_m& f);
};

// The list shows the due rows in due order with the house, type and amount; the closed box
// writes a manual row at once; with the reservation held at a second desk the stored value
// comes back and the user is told; the type filter narrows the list without a new read.
void test_reminders_forms::due_list_rows_and_edits()
{
    desk d;
    d.h.reservation(house_fixture::ident(s("R1")), s("1001"), house_fixture::guest_no(1),
                    {{s("match1"), value(s("Miller"))}, {s("pinad1"), value(dec("80"))}, {s("pinad1c"), value(s("EURO"))},
                     {s("departure"), value(before(-5))}});
    d.due("R1", "10", 3);
    d.due("R1", "95", 2);
    d.due(nullptr, "95", 1);
    d.ready();
    reminders::a_dates f;
    f.start();
    QCOMPARE(f.rows().size(), size_t(3));
    db::cursor& w = *f.cursor(s("w_dat"));
    QVERIFY(w.go_top());
    QCOMPARE(w.text(s("firmdescr")).trimmed(), s("001 Sea side"));
    QCOMPARE(w.text(s("text")).trimmed(), s("Miller/1001"));
    QCOMPARE(w.number(s("openamount")).normalized().to_qstring(), s("80"));
    QCOMPARE(w.text(s("datetyped")).trimmed(), s("Deposit 1"));
    // no reminder dialog registered: the button stays off
    QVERIFY(!f.cmdRemind->isEnabled());
    QVERIFY(!f.x_closed->isEnabled());   // a prepayment row is never closed by hand

    // the manual row of R1: closed at once
    w.skip(1);
    f.grid->refresh_grid();
    QCOMPARE(f.current()->datetype, s("95"));
    QVERIFY(f.x_closed->isEnabled());
    QCOMPARE(f.set_closed(true), engines::reminders::due_dates::outcome::written);
    QCOMPARE(d.stored(s("SELECT closed FROM s_dates WHERE datetype = '95' AND ident <> ''")), s("T"));
    QVERIFY(w.logical(s("closed")));   // still listed until the next fill

    // a second desk edits the reservation: nothing written, the stored text shown again
    f.session().set_lock_timeout(200);
    db::session other(d.h.installation());
    db::cursor& head = other.open(s("s_reser"), s("x_reser"));
    head.set_order(s("lkey"));
    QVERIFY(head.seek(d.h.org() + d.h.firm() + house_fixture::ident(s("R1")), db::seek_mode::exact));
    QVERIFY(head.lock());
    d.told.clear();
    QCOMPARE(f.set_terminfo(s("changed")), engines::reminders::due_dates::outcome::refused);
    QCOMPARE(f.x_terminfo->text(), s("note"));
    QCOMPARE(d.told.size(), 1);
    QVERIFY(d.told[0].contains(s("another workstation")));
    QCOMPARE(d.stored(s("SELECT terminfo FROM s_dates WHERE datetype = '95' AND ident <> ''")), s("note"));
    head.unlock();
    // the store refuses the write: its error in the database box, not "in use"
    d.h.refuse(s("s_dates"), s("UPDATE"), s("1 = 1"));
    d.told.clear();
    QCOMPARE(f.set_terminfo(s("changed")), engines::reminders::due_dates::outcome::store_failed);
    QCOMPARE(d.told.size(), 1);
    QVERIFY(d.told[0].contains(s("Table: s_dates")));
    QVERIFY(d.told[0].contains(s("refused")));
    QCOMPARE(f.x_terminfo->text(), s("note"));
    QCOMPARE(d.stored(s("SELECT terminfo FROM s_dates WHERE datetype = '95' AND ident <> ''")), s("note"));
    d.h.lift_refusal(s("s_dates"));
    QCOMPARE(f.set_terminfo(s("changed")), engines::reminders::due_dates::outcome::written);
    QCOMPARE(d.stored(s("SELECT terminfo FROM s_dates WHERE datetype = '95' AND ident <> ''")), s("changed"));

    // the next fill leaves the closed row out; the type filter narrows without reading again
    f.fillgrid();
    QCOMPARE(f.rows().size(), size_t(2));
    f.filter_type(s("1"));
    QCOMPARE(w.count(), 1LL);
    f.filter_type(QString());
    QCOMPARE(w.count(), 2LL);

    // the installation's scope has none of the every-house list's marks, orders or switch
    QCOMPARE(f.scope(), reminders::a_dates::house_scope::installation);
    QVERIFY(!f.x_mark && !f.i_check && !f.cmdorder && f.x_autoctrl);
    QVERIFY(!f.set_mark(true));
    f.set_order(engines::reminders::all_house_dates::order::guest_i);
    QCOMPARE(f.order(), engines::reminders::all_house_dates::order::termdate);
    QVERIFY(!f.swap_tb_popup(*f.current(), true));
    QVERIFY(f.remind_marked(true).isEmpty());
}

// Automatic mode lists only rows under automatic control; with none due the form is released
// unseen when it is opened, and a refresh finding nothing later asks no release.
void test_reminders_forms::automatic_mode()
{
    desk d;
    d.due(nullptr, "95", 1, false);
    d.ready();
    {
        reminders::a_dates f(true);
        f.start();
        QVERIFY(f.rows().empty());
        QVERIFY(f.autoclose);
    }
    {
        reminders::a_dates f(false);
        f.start();
        QCOMPARE(f.rows().size(), size_t(1));
        QVERIFY(!f.autoclose);
    }
    QMdiArea area;
    const value automatic[] = {value(s("A"))};
    QVERIFY(forms::form_registry::open(s("a_dates"), &area, automatic));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(area.subWindowList().isEmpty());
    d.due(nullptr, "95", 2, true);
    QVERIFY(forms::form_registry::open(s("a_dates"), &area, automatic));
    QCOMPARE(area.subWindowList().size(), 1);
    auto* shown = qobject_cast<reminders::a_dates*>(area.subWindowList()[0]->widget());
    QVERIFY(shown);
    QCOMPARE(shown->rows().size(), size_t(1));
    QVERIFY(shown->automode);
}

// A due date of the house without reservation added in the editor is listed by the list.
void test_reminders_forms::due_dates_editor()
{
    desk d;
    d.ready();
    reminders::s_dates f;
    f.start();
    f.bar->cmdadd_click();
    QVERIFY(f.bar->addmode());
    QVERIFY(forms::input(control<nelvtextbox>(f, "i_termdate"), value(before(1))));
    QVERIFY(forms::input(control<nelvtextbox>(f, "i_terminfo"), value(s("Fire inspection"))));
    f.bar->cmdadd_click();
    QVERIFY(!f.bar->editmode());
    QCOMPARE(d.stored(s("SELECT terminfo FROM s_dates WHERE org = '001' AND firm = '001'")), s("Fire inspection"));
    reminders::a_dates list;
    list.start();
    QCOMPARE(list.rows().size(), size_t(1));
    QCOMPARE(list.rows()[0].terminfo.trimmed(), s("Fire inspection"));
    QCOMPARE(list.rows()[0].text, QString());
}

// Two periods of a house on one first day are refused, the same day in another house is not;
// the periods saved are what every reader's rule finds (the later one ends the earlier's marks).
void test_reminders_forms::marked_days_duplicate_check()
{
    desk d;
    d.h.insert(s("s_days"), {{s("firm"), value(s("002"))}, {s("dday"), value(ymd(2031, 1, 10))}, {s("daytype"), value(s("Z"))}});
    d.ready();
    reminders::s_days f;
    f.start();
    QVERIFY(!f.d_help->text().isEmpty());
    struct c {
        xbase::date from, to;
        const char* type;
        bool saved;
    };
    const c cases[] = {{ymd(2031, 1, 1), ymd(2031, 1, 31), "H", true},
                       {ymd(2031, 1, 10), ymd(2031, 1, 12), "F", true},    // the other house's day does not count
                       {ymd(2031, 1, 10), ymd(2031, 1, 20), "X", false},   // the same first day again
                       {ymd(2031, 2, 5), {}, "M", true}};
    for (const c& x : cases) {
        f.bar->cmdadd_click();
        QVERIFY(f.bar->addmode());
        QVERIFY(forms::input(control<nelvtextbox>(f, "i_dday"), value(x.from)));
        QVERIFY(forms::input(control<nelvtextbox>(f, "i_ddayto"), value(x.to)));
        QVERIFY(forms::input(control<nelvtextbox>(f, "i_daytype"), value(s(x.type))));
        f.bar->cmdadd_click();
        QVERIFY2(f.bar->editmode() != x.saved, qPrintable(xbase::dtos(x.from)));
        if (f.bar->editmode())
            f.bar->cmdedit_click(true);
    }
    QCOMPARE(d.stored(s("SELECT COUNT(*) FROM s_days WHERE firm = '001'")), s("3"));
    const std::pair<xbase::date, const char*> days[] = {{ymd(2031, 1, 5), "H"}, {ymd(2031, 1, 11), "F"}, {ymd(2031, 1, 15), ""},
                                                        {ymd(2031, 2, 5), "M"},  {ymd(2031, 2, 6), ""}};
    for (const auto& [day, type] : days)
        QCOMPARE(engines::common::dated_values::marked_day(d.h.session(), framework::house_key(s("001"), s("001")), day), s(type));
}

// The list of every house as it shows: subtotal rows red on light grey, the others blue on
// white (the current row keeps its mark); a right click on a text cell offers the edit menu
// to copy the cell, none on the check boxes; the print button's right click prints with the
// first two entries of the printer menu only (no layout here: each print tells so).
void test_reminders_forms::all_houses_looks(reminders::a_dates_m& f)
{
    QAbstractItemModel& m = *f.grid->model();
    db::cursor& w = *f.cursor(s("w_dat"));
    int red = 0, blue = 0;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QString sub = f.grid->model_().field_at(r, w.field_index(s("subtotal"))).text();
        const QColor back = m.data(m.index(r, 2), Qt::BackgroundRole).value<QBrush>().color();
        const QColor text = m.data(m.index(r, 2), Qt::ForegroundRole).value<QBrush>().color();
        if (back == QColor(0, 0, 255))
            continue;   // the current row
        const bool subtotal = sub == u"1";
        QCOMPARE(text, subtotal ? QColor(255, 0, 0) : QColor(0, 0, 255));
        QCOMPARE(back, subtotal ? QColor(224, 224, 224) : QColor(255, 255, 255));
        ++(subtotal ? red : blue);
    }
    QVERIFY(red >= 1 && blue >= 1);

    struct menu_case {
        const char* name;
        int column;
        int bar;                 // chosen
        bool offered;
    };
    const menu_case cells[] = {{"house cell: copy", 1, 210, true}, {"type cell: closed without a choice", 2, 0, true},
                               {"check box: no menu", 5, 0, false}};
    for (const menu_case& c : cells) {
        QStringList seen;
        forms::shortcut_menu::set_responder([&](const forms::shortcut_menu& menu) {
            seen << menu.layout();
            return forms::shortcut_menu::choice{forms::shortcut_menu::main_name, c.bar};
        });
        QApplication::clipboard()->clear();
        const QModelIndex cell = m.index(0, c.column);
        emit f.grid->customContextMenuRequested(f.grid->visualRect(cell).center());
        forms::shortcut_menu::set_responder({});
        QVERIFY2(seen.size() == (c.offered ? 1 : 0), c.name);
        if (c.offered)
            QVERIFY2(seen[0].contains(s("210")), c.name);
        QCOMPARE(QApplication::clipboard()->text(), c.bar == 210 ? m.data(cell).toString() : QString());
    }

    const menu_case printer[] = {{"default printer", 0, 1, true}, {"printer dialog", 0, 2, true}, {"no choice", 0, 0, false}};
    for (const menu_case& c : printer) {
        int told = 0;
        const auto before = forms::messages::set_responder([&](const forms::question& q) {
            told += q.message.contains(s("r_dates")) ? 1 : 0;
            return 1;
        });
        forms::shortcut_menu::set_responder([&](const forms::shortcut_menu&) {
            return forms::shortcut_menu::choice{forms::shortcut_menu::main_name, c.bar};
        });
        emit f.cmdpr->customContextMenuRequested(QPoint(2, 2));
        forms::shortcut_menu::set_responder({});
        forms::messages::set_responder(before);
        QVERIFY2(told == (c.offered ? 1 : 0), c.name);
    }
}

// The list of every house: rows of the own and of another installation; the switch of the
// thirteen tables to the row's installation and back (configuration and the list stay); a
// house whose folder names no installation switches nothing; the batch on marked credit rows;
// a reminder's new due time handed back changes every row of its reservation.
void test_reminders_forms::all_houses_form()
{
    desk d;
    house_fixture far(s("002"), s("001"));
    far.house({{s("term_st"), value(s("Y"))}});
    far.reservation(house_fixture::ident(s("F1")), s("2001"), house_fixture::guest_no(1),
                    {{s("creditopen"), value(dec("40"))}, {s("departure"), value(before(-2))}, {s("match1"), value(s("Far"))}});
    far.insert(s("s_dates"), {{s("ident"), value(house_fixture::ident(s("F1")))}, {s("datetype"), value(s("20"))},
                              {s("termdate"), value(before(2))}, {s("autoctrl"), value(true)}});
    // another house's due rows in each installation, which the switched tables leave out
    far.insert(s("s_dates"), {{s("org"), value(s("002"))}, {s("firm"), value(s("009"))}, {s("ident"), value(house_fixture::ident(s("F9")))},
                              {s("datetype"), value(s("20"))}, {s("termdate"), value(before(2))}});
    d.h.insert(s("s_dates"), {{s("org"), value(s("001"))}, {s("firm"), value(s("009"))}, {s("ident"), value(house_fixture::ident(s("O9")))},
                              {s("datetype"), value(s("20"))}, {s("termdate"), value(before(2))}});
    d.h.house_of(s("002"), s("001"), {{s("fuser12"), value(far.root())}});
    d.h.house_of(s("003"), s("001"), {{s("fuser12"), value(d.h.root() + s("/nowhere"))}});
    d.h.reservation(house_fixture::ident(s("O1")), s("1001"), house_fixture::guest_no(1),
                    {{s("creditopen"), value(dec("10"))}, {s("departure"), value(before(-2))}});
    d.due("O1", "20", 3);
    d.ready();
    reminders::a_dates_m f;
    f.start();
    f.session().set_lock_timeout(200);
    QCOMPARE(f.rows().size(), size_t(4));   // two credit rows, two subtotal rows
    db::cursor& w = *f.cursor(s("w_dat"));
    QCOMPARE(w.count(), 2LL);                 // order termdate: no subtotal rows
    // the same form in the every-house scope: its marks stand where the automatic-control box does
    QCOMPARE(f.scope(), reminders::a_dates::house_scope::every_house);
    QVERIFY(f.x_mark && f.i_check && f.cmdorder && !f.x_autoctrl);
    QCOMPARE(f.set_autoctrl(true), engines::reminders::due_dates::outcome::not_allowed);
    f.set_order(engines::reminders::all_house_dates::order::guest_i);
    QCOMPARE(w.count(), 4LL);
    all_houses_looks(f);

    const engines::reminders::all_house_dates::row* far_row = nullptr;
    for (const auto& r : f.rows())
        if (r.org == u"002" && r.subtotal == u"0")
            far_row = &r;
    QVERIFY(far_row && far_row->chngtb);
    const QString own_root = f.tables_root();
    QVERIFY(f.swap_tb_popup(*far_row, true));
    QVERIFY(f.tables_root() != own_root);
    QVERIFY(f.cursor(s("s_reser"))->seek(s("002001") + house_fixture::ident(s("F1")), db::seek_mode::exact));
    QCOMPARE(w.count(), 4LL);                 // the list stays
    // the switched due rows are the row's house's alone, in every order that begins with it
    QCOMPARE(f.cursor(s("s_dates1"))->count(), 1LL);
    QCOMPARE(f.cursor(s("s_dates1"))->seek(s("002009")), false);
    engines::reminders::all_house_dates::row home;
    home.org = s("001");
    home.firm = s("001");
    QVERIFY(f.swap_tb_popup(home, false));
    QCOMPARE(f.tables_root(), own_root);
    QCOMPARE(f.cursor(s("s_dates1"))->count(), 1LL);
    QCOMPARE(f.cursor(s("s_dates1"))->seek(s("001009")), false);
    QVERIFY(!f.cursor(s("s_reser"))->seek(s("002001") + house_fixture::ident(s("F1")), db::seek_mode::exact));
    // a house whose folder names no installation: nothing switches
    engines::reminders::all_house_dates::row nowhere = *far_row;
    nowhere.org = s("003");
    QVERIFY(!f.swap_tb_popup(nowhere, true));
    QCOMPARE(f.tables_root(), own_root);
    QVERIFY(f.use_in_tb(false));              // all thirteen were open
    QVERIFY(f.swap_tb_popup(home, false));    // and come back

    // the batch: marks only while the list shows credit rows
    QVERIFY(w.go_top());
    QVERIFY(!f.set_mark(true));
    f.filter_type(s("20"));
    f.mark(true);
    QVERIFY(f.remind_marked(true).isEmpty());
    QCOMPARE(d.stored(s("SELECT remindl FROM s_dates WHERE datetype = '20' AND firm = '001'")), s("1"));
    QCOMPARE(far.session().inst().root().isEmpty(), false);
    QString far_level;
    far.session().read_rows(s("SELECT remindl FROM s_dates WHERE firm = '001'"), {}, [&](const std::vector<value>& v) {
        far_level = v[0].text();
        return false;
    });
    QCOMPARE(far_level, s("1"));

    // a recorded reminder's new due time: every row of the reservation, level "X"
    f.d2upd = before(-7);
    f.reminded(s("001"), s("001"), house_fixture::ident(s("O1")));
    for (const auto& r : f.rows())
        if (r.ident == house_fixture::ident(s("O1")) && r.subtotal == u"0") {
            QCOMPARE(r.remindl, s("X"));
            QCOMPARE(r.termdate, before(-7));
        }
}

QTEST_MAIN(test_reminders_forms)
#include "test_reminders_forms.moc"
