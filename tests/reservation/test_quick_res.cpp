// The quick reservation: what it proposes when it opens on a room of the plan (defaults,
// the departure kept inside the free run, the walk-in type) in a house that books beds, one
// that books whole rooms and one with bed categories; its checks; and its transfer, which
// must leave in the tables what the same reservation typed into the form leaves, on the
// files and on the server.
#include <QtTest>

#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>

#include "desk_api/reser_pool.h"
#include "desk_api/widgets/blacklist_alert.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/house_drag.h"
#include "desk_api/guest_operations.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvoptiongroup.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvspinner.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "plan/plan_forms.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/expr/exposed_object.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/form/customer_page.h"
#include "reservation/form/s_reser.h"
#include "reservation/form/s_reser_rtype1.h"
#include "reservation/form/stay_page.h"
#include "reservation/quick/m_quickres.h"
#include "reservation/reservation_forms.h"
#include "reservation/rooms/rooms_page.h"
#include "reservation/rooms/s_reser_room.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using reservation::m_quickres;
using reservation::s_reser;

namespace {

const xbase::date june10 = ymd(2030, 6, 10);

// A house of the kind `housetype2` names (" " beds, "Z" whole rooms, "K" bed categories)
// with room 101 (4 beds, type 1) and 102 (2 beds, type 2), guest 1 with a match code.
struct desk : fixtures::form_desk {
    explicit desk(const QString& housetype2 = QStringLiteral("   "), const fixtures::row& house = {})
    {
        fixtures::row fields{{QStringLiteral("housetype2"), xbase::padr(housetype2, 15)}, {QStringLiteral("hqinfo"), QStringLiteral("Y")}, {QStringLiteral("childc1"), QStringLiteral("Kids")}};
        h.house(fixtures::joined(fields, house));
        h.room(QStringLiteral("101"), 4, 1);
        h.room(QStringLiteral("102"), 2, 2);
        h.code(QStringLiteral("regcode"), QStringLiteral("01"), QStringLiteral("2Y"));
        h.code(QStringLiteral("regcode"), QStringLiteral("05"), QStringLiteral("2Y"));
        h.guest(house_fixture::guest_no(1), QStringLiteral("ST"),
                {{QStringLiteral("name1"), QStringLiteral("Miller")}, {QStringLiteral("match1"), QStringLiteral("MILLER")}});
        note = [](const forms::question& q) { return q.row.isEmpty() ? q.message : q.row; };
        ready();
    }
    ~desk() { desk_api::reser_pool::as_reser().clear(); }

    void rule(const QString& field, const fixtures::row& fields)
    {
        fixtures::row r{{QStringLiteral("form"), QStringLiteral("m_quickres")}, {QStringLiteral("field"), field}};
        r.insert(r.end(), fields.begin(), fields.end());
        h.insert(QStringLiteral("c_check"), r);
    }

    // The dialog as the plan opens it on `room` (bed key "++": the room row) from 10 June
    // (or `arrival`).
    std::unique_ptr<m_quickres> open(const QString& room, int beds, const QString& bedkey, int free_days,
                                     std::optional<int> nights = {}, const xbase::date& arrival = june10)
    {
        std::vector<xbase::value> args{xbase::value(QStringLiteral("001")), xbase::value(QStringLiteral("001")),
                                       xbase::value(room),                  xbase::value(xbase::decimal(beds)),
                                       xbase::value(bedkey),                xbase::value(QStringLiteral("1")),
                                       xbase::value(arrival),               xbase::value(arrival.add_days(free_days)),
                                       xbase::value(xbase::decimal(0))};
        if (nights)
            args.emplace_back(xbase::decimal(*nights));
        return std::unique_ptr<m_quickres>(dynamic_cast<m_quickres*>(forms::form_registry::make(QStringLiteral("m_quickres"), args)));
    }

    long long count(const QString& sql)
    {
        long long n = -1;
        h.session().read_rows(sql, {}, [&](const std::vector<xbase::value>& r) {
            n = r[0].is_numeric() ? r[0].number().to_int() : 0;
            return false;
        });
        return n;
    }

    // What a reservation left in the tables, without its identity, number and stamps.
    QStringList tables(const QString& ident)
    {
        QStringList out;
        const auto rows = [&](const char* sql) {
            h.session().read_rows(QString::fromLatin1(sql), {xbase::value(ident)}, [&](const std::vector<xbase::value>& r) {
                QStringList cells;
                for (const auto& v : r)
                    cells << xbase::alltrim(xbase::to_text(v));
                out << cells.join(u'|');
                return true;
            });
        };
        rows("SELECT regcode, guest_r, match1, arrival, departure, nights, number, store FROM s_reser WHERE ident = ?");
        rows("SELECT count, arrival, departure, nights, number, beds, split, n1, b1, n2, b2, private, mix, boardtype "
             "FROM s_reser_p WHERE ident = ? ORDER BY position");
        rows("SELECT room, beds, bfill, b1, b2, info FROM s_reser_hq WHERE ident = ? ORDER BY room");
        rows("SELECT count(*), sum(beds) FROM s_reser_d WHERE ident = ?");
        return out;
    }
};

QString ident_of(s_reser* f) { return f ? f->session().at(QStringLiteral("s_reser")).text(QStringLiteral("ident")) : QString(); }

void input(QWidget* root, const char* name, const xbase::value& v)
{
    forms::form_control* c = forms::find_control(root, QString::fromLatin1(name));
    QVERIFY2(c, name);
    QVERIFY2(forms::input(*c, v), name);
}

// Two guests of guest 1 in `room` (of `beds` beds) for two nights from 10 June (or
// `arrival`), through the dialog's create (and save, with `save`); the form it went to.
s_reser* quick_booking(desk& d, const QString& room, int beds, bool save, const xbase::date& arrival = june10)
{
    auto q = d.open(room, beds, QStringLiteral("++"), 5, 2, arrival);
    input(q.get(), "i_regcode", xbase::value(QStringLiteral("01")));
    input(q.get(), "i_guest", xbase::value(house_fixture::guest_no(1)));
    input(q.get(), "i_number", xbase::value(xbase::decimal(2)));
    input(q.get(), "i_gender", xbase::value(xbase::decimal(1)));
    q->create_reser(save);
    return q->last_form();
}

}  // namespace

class test_quick_res : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        framework::set_session_rules(engines::reservation::session_rules());
        reservation::register_forms();
    }
    void cleanupTestCase() { framework::set_session_rules({}); }
    void init()
    {
        fixtures::desk_globals();
        framework::g().user.g_seclevel = QStringLiteral("20");
    }

    void bed_lists_data()
    {
        QTest::addColumn<int>("bedkey");
        QTest::addColumn<int>("beds");
        QTest::addColumn<int>("guests");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<QString>("list");
        QTest::newRow("room row, fewer guests") << 0 << 6 << 2 << false << "12";
        QTest::newRow("room row, fill") << 0 << 6 << 2 << true << "";
        QTest::newRow("room row, room full") << 0 << 2 << 2 << false << "";
        QTest::newRow("stops at the last bed") << 5 << 6 << 3 << false << "56";
        QTest::newRow("two-digit beds") << 9 << 12 << 3 << false << "9/10/11";
        QTest::newRow("across ten") << 8 << 11 << 4 << false << "89/10/11";
        QTest::newRow("bed row, fill") << 3 << 6 << 2 << true << "";
        QTest::newRow("bed beyond the room") << 7 << 6 << 2 << false << "";
    }
    void bed_lists()
    {
        QFETCH(int, bedkey);
        QFETCH(int, beds);
        QFETCH(int, guests);
        QFETCH(bool, fill);
        QFETCH(QString, list);
        QCOMPARE(m_quickres::bed_list(bedkey, beds, guests, fill), list);
    }

    // Opened without nights the stay is one night; nights beyond the free run end on its
    // last day; a departure on the arrival comes back to the next day, one inside the run
    // stays, drawn blue. The house kind decides the guests' field and what the dialog shows.
    void defaults_and_clamps_data()
    {
        QTest::addColumn<QString>("housetype2");
        QTest::newRow("beds") << "   ";
        QTest::newRow("whole rooms") << "   Z";
        QTest::newRow("bed categories") << "    K";
    }
    void defaults_and_clamps()
    {
        QFETCH(QString, housetype2);
        os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        desk d(housetype2);
        const bool hotel = housetype2.size() >= 4 && housetype2[3] == u'Z';
        const QColor red(255, 0, 0), blue(0, 0, 255);
        {
            auto q = d.open(QStringLiteral("101"), 4, QStringLiteral("++"), 5);
            QVERIFY(q);
            db::cursor& w = q->row();
            QCOMPARE(w.stamp(QStringLiteral("departure")).to_date(), june10.add_days(1));
            QCOMPARE(w.number(QStringLiteral("nights")).to_int(), 1LL);
            QCOMPARE(q->departure_colour(), red);
            QCOMPARE(w.text(QStringLiteral("rtype")), QStringLiteral("*"));
            QCOMPARE(q->is_hotel, hotel);
            QCOMPARE(q->p_hostel_bed_category, housetype2 == u"    K");
            // a whole-room house proposes the room's beds as guests; the other fields stay
            QCOMPARE(w.number(QStringLiteral("number2")).to_int(), hotel ? 4LL : 0LL);
            QCOMPARE(q->i_number2->isHidden(), !hotel);
            QCOMPARE(q->i_number->isHidden(), hotel);
            QCOMPARE(q->i_gender->isHidden(), hotel);
            QCOMPARE(q->i_fill->isHidden(), hotel);
            QCOMPARE(q->i_room->text(), QStringLiteral("101 (4)"));

            input(q.get(), "i_departure", xbase::value(june10));
            QCOMPARE(w.stamp(QStringLiteral("departure")).to_date(), june10.add_days(1));
            QCOMPARE(q->departure_colour(), red);
            input(q.get(), "i_departure", xbase::value(june10.add_days(3)));
            QCOMPARE(w.number(QStringLiteral("nights")).to_int(), 3LL);
            QCOMPARE(q->departure_colour(), blue);
            input(q.get(), "i_nights", xbase::value(xbase::decimal(9)));
            QCOMPARE(w.stamp(QStringLiteral("departure")).to_date(), june10.add_days(5));
            QCOMPARE(w.number(QStringLiteral("nights")).to_int(), 5LL);
            QCOMPARE(q->departure_colour(), red);
        }
        {
            // a nights proposal beyond the free run
            auto q = d.open(QStringLiteral("102"), 2, QStringLiteral("++"), 3, 10);
            QCOMPARE(q->row().stamp(QStringLiteral("departure")).to_date(), june10.add_days(3));
            QCOMPARE(q->row().number(QStringLiteral("nights")).to_int(), 3LL);
            QCOMPARE(q->departure_colour(), red);
            QCOMPARE(q->row().number(QStringLiteral("number2")).to_int(), hotel ? 2LL : 0LL);
            // a room type with a bed count sets the guests, not in a bed-category house
            d.h.code(QStringLiteral("rtype"), QStringLiteral("3"), QStringLiteral("          03"));
            input(q.get(), "i_rtype", xbase::value(QStringLiteral("3")));
            QCOMPARE(q->row().number(QStringLiteral("number2")).to_int(),
                     housetype2 == u"    K" ? (hotel ? 2LL : 0LL) : 3LL);
        }
        {
            // a free run that ends on the arrival (no caller hands one) clamps once
            auto q = d.open(QStringLiteral("102"), 2, QStringLiteral("++"), 0, 4);
            QCOMPARE(q->row().stamp(QStringLiteral("departure")).to_date(), june10.add_days(1));
            QCOMPARE(q->row().number(QStringLiteral("nights")).to_int(), 1LL);
        }
    }

    // Opened on a free cell of a bed house, the dialog proposes one guest and the house's
    // check-in time (a house without one keeps midnight); a whole-room house the room's beds.
    void proposes_a_guest_and_the_check_in_time_data()
    {
        QTest::addColumn<QString>("housetype2");
        QTest::addColumn<int>("checkinh");
        QTest::addColumn<QString>("guests");  // number number2
        QTest::addColumn<QString>("shown");   // the time boxes
        QTest::newRow("beds, 14:30") << "   " << 14 << "1 0" << "14:30";
        QTest::newRow("beds, no time") << "   " << 0 << "1 0" << "0:0";
        QTest::newRow("whole rooms, 14:30") << "   Z" << 14 << "0 4" << "14:30";
    }
    void proposes_a_guest_and_the_check_in_time()
    {
        QFETCH(QString, housetype2);
        QFETCH(int, checkinh);
        QFETCH(QString, guests);
        QFETCH(QString, shown);
        os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        desk d(housetype2, {{QStringLiteral("checkinh"), xbase::decimal(checkinh)},
                            {QStringLiteral("checkinm"), xbase::decimal(checkinh ? 30 : 0)}});
        auto q = d.open(QStringLiteral("101"), 4, QStringLiteral("++"), 5);
        QVERIFY(q);
        db::cursor& w = q->row();
        QCOMPARE(QStringLiteral("%1 %2").arg(w.number(QStringLiteral("number")).to_int()).arg(w.number(QStringLiteral("number2")).to_int()),
                 guests);
        QCOMPARE(QStringLiteral("%1:%2").arg(q->i_checkinh->value().number().to_int()).arg(q->i_checkinm->value().number().to_int()),
                 shown);
        const xbase::datetime arrival = w.stamp(QStringLiteral("arrival"));
        QCOMPARE(QStringLiteral("%1:%2").arg(arrival.hour()).arg(arrival.minute()), shown);
        QCOMPARE(arrival.to_date(), june10);
    }

    // What the dialog cannot book is refused where it is set: an arrival outside the free
    // nights offered, no guests (letters read as none). An arrival inside them moves the
    // departure along; what was never typed is refused by the create buttons, and nothing
    // is created.
    void refuses_what_it_cannot_book_data()
    {
        QTest::addColumn<QString>("housetype2");
        QTest::newRow("beds") << "   ";
        QTest::newRow("whole rooms") << "   Z";
    }
    void refuses_what_it_cannot_book()
    {
        QFETCH(QString, housetype2);
        os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        desk d(housetype2);
        auto q = d.open(QStringLiteral("101"), 4, QStringLiteral("++"), 3);  // the nights of 10 to 12 June
        db::cursor& w = q->row();
        const auto day = [](xbase::date x) { return xbase::value(xbase::datetime::from_parts(x)); };
        for (const xbase::date outside : {june10.add_days(-1), june10.add_days(3), june10.add_days(30)}) {
            QVERIFY(forms::enter(*q->i_arrival));
            forms::set(*q->i_arrival, day(outside));
            QVERIFY(!forms::confirm(*q->i_arrival));
            QCOMPARE(w.stamp(QStringLiteral("arrival")).to_date(), june10);
        }
        QVERIFY(forms::enter(*q->i_arrival));
        forms::set(*q->i_arrival, day(june10.add_days(2)));
        QVERIFY(forms::confirm(*q->i_arrival));
        QCOMPARE(w.stamp(QStringLiteral("arrival")).to_date(), june10.add_days(2));
        QCOMPARE(w.stamp(QStringLiteral("departure")).to_date(), june10.add_days(3));
        QCOMPARE(w.number(QStringLiteral("nights")).to_int(), 1LL);

        const bool hotel = housetype2 == u"   Z";
        nelvspinner* guests = hotel ? q->i_number2 : q->i_number;
        const QString field = hotel ? QStringLiteral("number2") : QStringLiteral("number");
        const long long before = w.number(field).to_int();
        for (const xbase::value& none : {xbase::value(xbase::decimal(0)), xbase::value(QStringLiteral("abc"))}) {
            QVERIFY(forms::enter(*guests));
            forms::set(*guests, none);
            QVERIFY(!forms::confirm(*guests));
            QCOMPARE(w.number(field).to_int(), before);
        }
        w.replace(field, xbase::value(xbase::decimal(0)));
        q->create_reser(true);
        QVERIFY(!q->released());
        QVERIFY2(q->nelv1.errorm.contains(QStringLiteral("at least one guest")), qPrintable(q->nelv1.errorm));
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser")), 0LL);
        input(q.get(), hotel ? "i_number2" : "i_number", xbase::value(xbase::decimal(2)));
        q->create_reser(true);
        QVERIFY(q->released());
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser")), 1LL);
        QCOMPARE(d.count(QStringLiteral("SELECT nights FROM s_reser")), 1LL);
    }

    // The walk-in type replaces the default type for an arrival today after ten o'clock
    // and for one yesterday, never for a later arrival; the rule defaults fill the rest.
    void walk_in_type_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("regcode");
        QTest::newRow("today before ten") << QDateTime(june10.to_qdate(), QTime(9, 59, 59)) << "01";
        QTest::newRow("today after ten") << QDateTime(june10.to_qdate(), QTime(10, 0, 1)) << "05";
        QTest::newRow("yesterday") << QDateTime(june10.add_days(1).to_qdate(), QTime(8, 0)) << "05";
        QTest::newRow("in advance") << QDateTime(june10.add_days(-3).to_qdate(), QTime(18, 0)) << "01";
    }
    void walk_in_type()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, regcode);
        os::fixed_clock at(now);
        desk d;
        d.rule(QStringLiteral("regcode"), {{QStringLiteral("adefault"), QStringLiteral("01")}});
        d.rule(QStringLiteral("regcode2"), {{QStringLiteral("adefault"), QStringLiteral("05")}});
        d.rule(QStringLiteral("nights"), {{QStringLiteral("ndefault"), dec("2")}});
        d.rule(QStringLiteral("mix"), {{QStringLiteral("ndefault"), dec("1")}});
        auto q = d.open(QStringLiteral("101"), 4, QStringLiteral("++"), 5);
        QCOMPARE(q->row().text(QStringLiteral("regcode")), regcode);
        QCOMPARE(q->row().number(QStringLiteral("nights")).to_int(), 2LL);
        QCOMPARE(q->row().stamp(QStringLiteral("departure")).to_date(), june10.add_days(2));
        QVERIFY(q->row().logical(QStringLiteral("mix")));
    }

    // A known guest brings its match code; an unknown one and more children than guests are
    // refused by the seeded rules, and nothing is created.
    void checks()
    {
        os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        desk d;
        auto q = d.open(QStringLiteral("101"), 4, QStringLiteral("++"), 5, 2);
        input(q.get(), "i_guest", xbase::value(house_fixture::guest_no(1)));
        QCOMPARE(q->row().text(QStringLiteral("match1")).trimmed(), QStringLiteral("MILLER"));
        QCOMPARE(q->d_name2->value().text(), QStringLiteral("Miller"));
        input(q.get(), "i_number", xbase::value(xbase::decimal(2)));
        QVERIFY(q->check_all());
        input(q.get(), "i_children1", xbase::value(xbase::decimal(2)));
        QVERIFY(!q->check_all());
        QVERIFY(q->nelv1.errorm.contains(QStringLiteral("more guests than children")));
        input(q.get(), "i_number", xbase::value(xbase::decimal(3)));
        input(q.get(), "i_guest", xbase::value(QStringLiteral("999")));
        QVERIFY(!q->check_all());
        QVERIFY(q->nelv1.errorm.contains(QStringLiteral("not in the guest file")));
        q->create_reser(true);
        QVERIFY(!q->released());
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser")), 0LL);
        // the defaults button is for level 20 and above
        QVERIFY(!q->setdefault->isHidden());
        framework::g().user.g_seclevel = QStringLiteral("19");
        QVERIFY(d.open(QStringLiteral("101"), 4, QStringLiteral("++"), 5)->setdefault->isHidden());
    }

    // The memo's text-module button opens the text library on the dialog's house with the
    // memo as its target (a dialog has no button bar: it takes a paste at any time); the
    // paste goes into the memo as typed input.
    void memo_text_module()
    {
        xbase::value handle;
        QStringList houses;
        forms::form_registry::add_form(QStringLiteral("s_text"), [&](std::span<const xbase::value> a) -> nelvform* {
            houses << a[0].text() + a[1].text();
            handle = a[2];
            auto* f = new nelvform(QStringLiteral("s_text"));
            f->start();
            return f;
        });
        desk d;
        auto q = d.open(QStringLiteral("101"), 4, QStringLiteral("++"), 5, 2);
        QVERIFY(q->i_button_m->isEnabled());
        q->i_button_m->click();
        QCOMPARE(houses, QStringList{QStringLiteral("001001")});
        const auto target = expr::exposed_object::of(handle);
        QVERIFY(target);
        QCOMPARE(target->get({QStringLiteral("editmode")}).logical(), true);
        target->call({QStringLiteral("paste")}, std::vector<xbase::value>{xbase::value(QStringLiteral("Quiet room, please"))});
        QCOMPARE(q->row().text(QStringLiteral("memo")), QStringLiteral("Quiet room, please"));
        // the same window while it is open
        q->i_button_m->click();
        QCOMPARE(houses.size(), 1);
        q->releaseforms();
        forms::form_registry::remove(QStringLiteral("s_text"));
    }

    // The dialog by key alone: Tab walks its inputs row by row, left column before right,
    // then the notes and the buttons; Enter confirms and moves on, Escape cancels, Ctrl+Enter
    // creates and saves.
    void keyboard_road()
    {
        os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        desk d;
        auto q = d.open(QStringLiteral("101"), 4, QStringLiteral("++"), 5, 2);
        q->show();
        q->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(q.get()));
        QCOMPARE(q->focusWidget(), q->i_guest);
        QStringList chain;
        for (QWidget* w = q->nextInFocusChain(); w && w != q.get(); w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(q.get()) && w->isEnabled() && !w->objectName().isEmpty()
                && !w->objectName().startsWith(QLatin1String("qt_")))
                chain << w->objectName();
        QCOMPARE(chain.join(u' '), QStringLiteral("i_guest i_match1 i_regcode i_boardtype i_departure i_nights "
                                                  "i_number Option1 Option2 Option3 i_rtype i_fill i_children1 i_inclusive "
                                                  "i_ruser01 i_ruser04 i_ruser05 i_ruser06 i_pathinfo i_memo "
                                                  "cmdcreasav cmdcrea setdefault cmdcancel"));

        q->i_match1->setFocus();
        QTest::keyClicks(q->i_match1, QStringLiteral("SMITH"));
        QTest::keyClick(q->i_match1, Qt::Key_Return);
        QCOMPARE(q->focusWidget(), q->i_regcode);
        QCOMPARE(q->row().text(QStringLiteral("match1")).trimmed(), QStringLiteral("SMITH"));
        QTest::keyClick(q->focusWidget(), Qt::Key_Escape);
        QVERIFY(q->released());
        QVERIFY(!q->isVisible());
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser")), 0LL);

        auto s = d.open(QStringLiteral("101"), 4, QStringLiteral("++"), 5, 2);
        s->show();
        s->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.get()));
        input(s.get(), "i_regcode", xbase::value(QStringLiteral("01")));
        input(s.get(), "i_number", xbase::value(xbase::decimal(2)));
        input(s.get(), "i_gender", xbase::value(xbase::decimal(1)));
        s->i_pathinfo->setFocus();
        QTest::keyClick(s->i_pathinfo, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(s->released());
        QVERIFY2(s->last_form() && !s->last_form()->btns->editmode(), qPrintable(d.told.join(u'|')));
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser")), 1LL);
    }

    // Both forms that take a guest here run the guest file's blacklist check: the quick
    // reservation on its match code, the reservation form on its guest; once per key in a
    // row.
    void blacklist_checked_where_a_guest_is_taken()
    {
        desk d;
        d.h.insert(QStringLiteral("s_blacklist"), {{QStringLiteral("search1"), QStringLiteral("MILLER")},
                                                   {QStringLiteral("blackinfo"), QStringLiteral("Does not pay")}});
        QStringList shown;
        desk_api::set_blacklist_alert([&](const QString& text) {
            shown << text;
            return true;
        });
        {
            auto q = d.open(QStringLiteral("101"), 4, QStringLiteral("++"), 5, 2);
            input(q.get(), "i_match1", xbase::value(QStringLiteral("SMITH")));
            QVERIFY(shown.isEmpty());
            input(q.get(), "i_match1", xbase::value(QStringLiteral("MILLER")));
            QCOMPARE(shown, QStringList{QStringLiteral("Does not pay")});
            input(q.get(), "i_regcode", xbase::value(QStringLiteral("01")));
            input(q.get(), "i_match1", xbase::value(QStringLiteral("MILLER")));  // the same key again
            QCOMPARE(shown.size(), 1);
        }
        desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
        auto* f = dynamic_cast<s_reser*>(pool.at(pool.use_reser(QStringLiteral("001"), QStringLiteral("001"))));
        QVERIFY(f);
        f->btns->cmdadd_click();
        QVERIFY(f->btns->editmode());
        input(forms::find_page<reservation::stay_page>(*f), "i_guest_r", xbase::value(house_fixture::guest_no(1)));
        desk_api::set_blacklist_alert({});
        QCOMPARE(shown, (QStringList{QStringLiteral("Does not pay"), QStringLiteral("Does not pay")}));
        f->btns->cmdedit_click(true);
    }

    // The transfer against the same reservation typed into the form: the same rows in every
    // table, in a house that books beds (the room row for two guests, with bed numbers)
    // and in one that books whole rooms.
    void transfer_gives_typed_tables_data()
    {
        QTest::addColumn<QString>("housetype2");
        QTest::newRow("beds") << "   ";
        QTest::newRow("whole rooms") << "   Z";
    }
    void transfer_gives_typed_tables()
    {
        QFETCH(QString, housetype2);
        const bool hotel = housetype2 == u"   Z";
        os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        QStringList quick, typed;
        {
            desk d(housetype2);
            auto q = d.open(QStringLiteral("101"), 4, QStringLiteral("++"), 5, 3);
            input(q.get(), "i_regcode", xbase::value(QStringLiteral("01")));
            input(q.get(), "i_guest", xbase::value(house_fixture::guest_no(1)));
            if (hotel) {
                input(q.get(), "i_number2", xbase::value(xbase::decimal(2)));
            } else {
                input(q.get(), "i_number", xbase::value(xbase::decimal(2)));
                input(q.get(), "i_gender", xbase::value(xbase::decimal(1)));
            }
            q->create_reser(true);
            QVERIFY(q->released());
            s_reser* f = q->last_form();
            QVERIFY(f);
            QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
            QVERIFY(!desk_api::reser_pool::is_shown(f));
            quick = d.tables(ident_of(f));
        }
        {
            desk d(housetype2);
            desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
            auto* f = dynamic_cast<s_reser*>(pool.at(pool.use_reser(QStringLiteral("001"), QStringLiteral("001"))));
            QVERIFY(f);
            f->is_expert = true;
            f->btns->cmdadd_click();
            QVERIFY(f->btns->editmode());
            QWidget* stay = forms::find_page<reservation::stay_page>(*f);
            input(stay, "i_regcode", xbase::value(QStringLiteral("01")));
            input(stay, "i_guest_r", xbase::value(house_fixture::guest_no(1)));
            input(stay, "i_arrival", xbase::value(xbase::datetime::from_parts(june10)));
            input(stay, "i_departure", xbase::value(xbase::datetime::from_parts(june10.add_days(3))));
            if (!hotel)
                input(stay, "i_split", xbase::value(false));
            input(stay, "i_number", xbase::value(xbase::decimal(2)));
            f->reser_pages()->set_active_page(3);
            input(forms::find_page<reservation::customer_page>(*f), "i_match1", xbase::value(QStringLiteral("MILLER")));
            f->reser_pages()->set_active_page(7);
            reservation::s_reser_room* grid = forms::find_page<reservation::rooms_page>(*f)->i_roomgrid;
            grid->fillgrid();
            QVERIFY(forms::enter(*grid));
            QVERIFY(grid->go_room(QStringLiteral("101")));
            if (hotel) {
                grid->cmdin();
            } else {
                // bed by bed as the quick reservation books, without the plus button's filler
                grid->bookbed();
                grid->bookbed();
            }
            f->btns->cmdadd_click();
            QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
            typed = d.tables(ident_of(f));
        }
        QVERIFY(quick.size() >= 4);
        QCOMPARE(quick, typed);
    }

    // A quick reservation through the pool's hidden form that saved another one before (its
    // controls showed that one, in another room with other guests) stores the same rows as
    // one through a fresh form, and the form's stay page shows the reservation it saved.
    void reused_form_gives_fresh_tables()
    {
        os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        const auto book = [](desk& d, const QString& room, int beds, int guests, int nights) {
            auto q = d.open(room, beds, QStringLiteral("++"), 5, nights);
            input(q.get(), "i_regcode", xbase::value(QStringLiteral("01")));
            input(q.get(), "i_guest", xbase::value(house_fixture::guest_no(1)));
            input(q.get(), "i_number", xbase::value(xbase::decimal(guests)));
            input(q.get(), "i_gender", xbase::value(xbase::decimal(1)));
            q->create_reser(true);
            s_reser* f = q->last_form();
            QStringList rows;
            if (!f || f->btns->editmode())
                return rows << QStringLiteral("not saved: ") + d.told.join(u'|') + (f ? f->btns->last_findings() : QString());
            forms::form_control* reg = forms::find_control(f, QStringLiteral("i_reg"));
            const bool shown = reg && xbase::to_text(reg->value()).trimmed() ==
                                          f->session().at(QStringLiteral("s_reser")).text(QStringLiteral("reg")).trimmed();
            rows << (shown ? QStringLiteral("shown") : QStringLiteral("not shown"));
            return rows + d.tables(ident_of(f));
        };
        QStringList fresh, reused;
        {
            desk d;
            fresh = book(d, QStringLiteral("101"), 4, 3, 3);
        }
        {
            desk d;
            const QStringList first = book(d, QStringLiteral("102"), 2, 2, 2);
            QVERIFY2(first.size() > 4, qPrintable(first.join(u'|')));
            reused = book(d, QStringLiteral("101"), 4, 3, 3);
            QCOMPARE(desk_api::reser_pool::as_reser().size(), 1);
        }
        QVERIFY2(fresh.size() > 4 && fresh.front() == QStringLiteral("shown"), qPrintable(fresh.join(u'|')));
        QCOMPARE(reused, fresh);
    }

    // The hidden form a quick reservation saved: its inputs take their browse states as it
    // shows (the save leaves them to that), and its next quick reservation's add opens them
    // again; neither shows an input of the other state.
    void saved_form_states_as_it_shows_and_at_its_next_add()
    {
        os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        desk d;
        const auto quick = [&d](const QString& room, bool save) { return quick_booking(d, room, 4, save); };
        const auto arrival_open = [](s_reser* f) {
            forms::form_control* c = forms::find_control(f, QStringLiteral("i_arrival"));
            return c && c->widget()->isEnabled();
        };
        s_reser* f = quick(QStringLiteral("101"), true);
        QVERIFY2(f && !f->btns->editmode(), qPrintable(d.told.join(u'|')));
        QVERIFY(!desk_api::reser_pool::is_shown(f));
        s_reser* again = quick(QStringLiteral("102"), false);
        QCOMPARE(again, f);
        QVERIFY(f->btns->editmode());
        QVERIFY(arrival_open(f));
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
        QVERIFY(!arrival_open(f));   // shown, the save applies the browse states at once

        f->hide();
        f = quick(QStringLiteral("103"), true);
        QVERIFY2(f && !f->btns->editmode(), qPrintable(d.told.join(u'|')));
        desk_api::reser_pool::show(f);
        QVERIFY(!arrival_open(f));
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser")), 3LL);
    }

    // A quick reservation saved on the pool's hidden form leaves what only the form shows
    // (the room-type grid, the moves to the neighbours, the controls but the number) to its
    // show: shown, the form has what a refresh in plain sight gives it.
    void saved_hidden_form_shows_as_refreshed_in_sight()
    {
        os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        desk d;
        const auto quick = [&d](const QString& room) { return quick_booking(d, room, room == u"101" ? 4 : 2, true); };
        const auto looks = [](s_reser* f) {
            QStringList out;
            // the room-type grid's rows as its view shows them
            const QAbstractItemModel& grid = *forms::find_page<reservation::stay_page>(*f)->rtypegrid()->model();
            for (int r = 0; r < grid.rowCount(); ++r) {
                QStringList cells{QStringLiteral("type row")};
                for (int c = 0; c < grid.columnCount(); ++c)
                    cells << grid.index(r, c).data().toString();
                out << cells.join(u' ');
            }
            for (const char* n : {"cmdTop", "cmdPrev", "cmdNext", "cmdEnd", "cmdEdit"})
                out << QString::fromLatin1(n) + (f->btns->button(QString::fromLatin1(n))->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
            out << QStringLiteral("top %1 end %2").arg(f->btns->topfile()).arg(f->btns->endfile());
            for (const char* n : {"i_regcode", "i_arrival", "i_nights", "i_number"})
                out << xbase::to_text(forms::find_control(f, QString::fromLatin1(n))->value()).trimmed();
            // every control of every page, the saved head's derived values among them
            forms::walk_controls(f, [&out](forms::form_control& c) {
                out << c.name() + u'=' + xbase::to_text(c.value()).trimmed();
                return true;
            });
            return out;
        };
        s_reser* f = quick(QStringLiteral("102"));
        QVERIFY2(f && !f->btns->editmode(), qPrintable(d.told.join(u'|')));
        QCOMPARE(quick(QStringLiteral("101")), f);
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|')));
        QVERIFY(!desk_api::reser_pool::is_shown(f));
        desk_api::reser_pool::show(f);
        QCOMPARE(f->reser_pages()->active_page(), 2);
        const QStringList shown = looks(f);
        forms::find_page<reservation::stay_page>(*f)->refresh_rtypegrid();
        f->btns->navrefresh();
        QCOMPARE(shown, looks(f));
        QVERIFY2(shown.size() > 10 && shown.front().startsWith(QStringLiteral("type row")), qPrintable(shown.join(u'|')));
        QVERIFY2(shown.contains(QStringLiteral("cmdPrev on")), qPrintable(shown.join(u'|')));
    }

    // The customer page of the pool's hidden form shows, once the form shows, the reservation
    // the quick booking entered, though the form showed another one's customer before (other
    // guest, user field and children): on the stay page and then a click on its tab, as the
    // current page while the form shows, and after "create" (the form shown in add mode).
    void hidden_form_shows_the_customer_page_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("current");
        QTest::newRow("saved, its tab clicked") << true << false;
        QTest::newRow("saved, current as it shows") << true << true;
        QTest::newRow("created") << false << false;
    }
    void hidden_form_shows_the_customer_page()
    {
        QFETCH(bool, save);
        QFETCH(bool, current);
        os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        desk d;
        d.h.guest(house_fixture::guest_no(2), QStringLiteral("ST"),
                  {{QStringLiteral("name1"), QStringLiteral("Baker")}, {QStringLiteral("match1"), QStringLiteral("BAKER")}});
        const auto book = [&d](const QString& room, int guest, const char* user, int children, bool saved) {
            auto q = d.open(room, room == u"101" ? 4 : 2, QStringLiteral("++"), 5, 2);
            input(q.get(), "i_regcode", xbase::value(QStringLiteral("01")));
            input(q.get(), "i_guest", xbase::value(house_fixture::guest_no(guest)));
            input(q.get(), "i_number", xbase::value(xbase::decimal(2)));
            input(q.get(), "i_gender", xbase::value(xbase::decimal(1)));
            input(q.get(), "i_ruser01", xbase::value(QString::fromLatin1(user)));
            q->row().replace(QStringLiteral("children1"), xbase::decimal(children));
            q->create_reser(saved);
            return q->last_form();
        };
        // every control of the page: its value and whether it is open
        const auto page = [](s_reser* f) {
            QStringList out;
            forms::walk_controls(forms::find_page<reservation::customer_page>(*f), [&out](forms::form_control& c) {
                out << c.name() + u'=' + xbase::to_text(c.value()).trimmed() + (c.widget()->isEnabled() ? u'+' : u'-');
                return true;
            });
            return out;
        };
        s_reser* f = book(QStringLiteral("101"), 1, "FIRST", 1, true);
        QVERIFY(f);
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
        QVERIFY(!desk_api::reser_pool::is_shown(f));
        QCOMPARE(book(QStringLiteral("102"), 2, "SECOND", 0, save), f);
        QCOMPARE(f->btns->editmode(), !save);
        const int customer = forms::page_number<reservation::customer_page>();
        if (save) {
            if (current)
                f->reser_pages()->turn_to_page(customer);
            desk_api::reser_pool::show(f);
        }
        QVERIFY(desk_api::reser_pool::is_shown(f));
        const QStringList shown = page(f);
        if (!current)
            static_cast<QTabWidget*>(f->reser_pages())->setCurrentIndex(customer - 1);   // a click on the tab
        QCOMPARE(f->reser_pages()->active_page(), customer);
        QCOMPARE(page(f), shown);
        // the activation in plain sight gives the page the same
        f->reser_pages()->page_activated(true);
        QCOMPARE(page(f), shown);
        const QString reg = f->session().at(QStringLiteral("s_reser")).text(QStringLiteral("reg")).trimmed();
        const QChar open = save ? u'-' : u'+';
        for (const QString& expected : {QStringLiteral("i_match1=BAKER") + open, QStringLiteral("i_ruser01=SECOND") + open,
                                        QStringLiteral("i_children1=0") + open, QStringLiteral("i_reg=") + reg + open})
            QVERIFY2(shown.contains(expected), qPrintable(expected + u' ' + shown.join(u'|')));
    }

    // The customer page's boxes get the dialog's user fields and children counts (a count
    // left at zero leaves the form's own), seen in the form's buffers after "create".
    void transfer_customer_fields()
    {
        os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        desk d;
        auto q = d.open(QStringLiteral("101"), 4, QStringLiteral("++"), 5, 2);
        input(q.get(), "i_regcode", xbase::value(QStringLiteral("01")));
        input(q.get(), "i_guest", xbase::value(house_fixture::guest_no(1)));
        input(q.get(), "i_number", xbase::value(xbase::decimal(3)));
        input(q.get(), "i_gender", xbase::value(xbase::decimal(1)));
        input(q.get(), "i_ruser01", xbase::value(QStringLiteral("FIRST")));
        input(q.get(), "i_ruser06", xbase::value(QStringLiteral("SIXTH")));
        q->row().replace(QStringLiteral("children2"), xbase::decimal(1));
        q->create_reser(false);
        s_reser* f = q->last_form();
        QVERIFY(f && f->btns->editmode());
        db::cursor& r = f->session().at(QStringLiteral("s_reser"));
        db::cursor& p = f->session().at(QStringLiteral("s_reser_p"));
        QCOMPARE(r.text(QStringLiteral("match1")).trimmed(), QStringLiteral("MILLER"));
        QCOMPARE(r.text(QStringLiteral("ruser01")).trimmed(), QStringLiteral("FIRST"));
        QCOMPARE(r.text(QStringLiteral("ruser04")).trimmed(), QString());
        QCOMPARE(r.text(QStringLiteral("ruser06")).trimmed(), QStringLiteral("SIXTH"));
        QCOMPARE(p.number(QStringLiteral("children2")).normalized().to_qstring(), QStringLiteral("1"));
        QCOMPARE(p.number(QStringLiteral("children1")).normalized().to_qstring(), QStringLiteral("0"));
    }

    // The gender choice picks the group the persons and beds go to; in a bed-category
    // house the room type ("*" the room's own) takes the guests. Seen in the form's
    // buffers after "create".
    void transfer_groups_and_types_data()
    {
        QTest::addColumn<QString>("housetype2");
        QTest::addColumn<int>("gender");
        QTest::addColumn<QString>("rtype");
        QTest::addColumn<bool>("rtex");
        QTest::addColumn<QString>("path");
        QTest::newRow("group 2") << "   " << 3 << "*" << false << "split .T. n1 0 n2 4 b2 4";
        QTest::newRow("group 1") << "   " << 2 << "*" << false << "split .T. n1 4 n2 0 b1 4";
        QTest::newRow("no split") << "   " << 1 << "*" << false << "split .F. number 4";
        QTest::newRow("no group chosen") << "   " << 0 << "*" << false << "split .F. number 4";
        QTest::newRow("K, own type") << "    K" << 1 << "*" << false << "number 4 nbrt1 4";
        QTest::newRow("K, type 3") << "    K" << 1 << "3" << false << "number 4 nbrt3 4";
        QTest::newRow("K, type B of 15") << "    K" << 1 << "B" << true << "number 4 nbrt11 4";
    }
    void transfer_groups_and_types()
    {
        QFETCH(QString, housetype2);
        QFETCH(int, gender);
        QFETCH(QString, rtype);
        QFETCH(bool, rtex);
        QFETCH(QString, path);
        os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        framework::g().inst.g_rtex = rtex;
        desk d(housetype2);
        d.h.code(QStringLiteral("rtype"), QStringLiteral("3"), {});
        d.h.code(QStringLiteral("rtype"), QStringLiteral("B"), {});
        auto q = d.open(QStringLiteral("101"), 4, QStringLiteral("++"), 5, 2);
        input(q.get(), "i_regcode", xbase::value(QStringLiteral("01")));
        input(q.get(), "i_number", xbase::value(xbase::decimal(4)));
        input(q.get(), "i_gender", xbase::value(xbase::decimal(gender)));
        q->row().replace(QStringLiteral("rtype"), rtype);
        q->create_reser(false);
        s_reser* f = q->last_form();
        QVERIFY(f && f->btns->editmode());
        db::cursor& p = f->session().at(QStringLiteral("s_reser_p"));
        QStringList seen;
        const QStringList expected = path.split(u' ');
        for (int i = 0; i + 1 < expected.size(); i += 2) {
            const xbase::value v = p.get(expected[i]);
            seen << expected[i] << (v.is_logical() ? xbase::to_text(v) : v.number().normalized().to_qstring());
        }
        QCOMPARE(seen.join(u' '), path);
    }

    // "Create" shows the form in add mode; a save the form refuses leaves it shown and
    // editing; the bed positions the dialog built stay on the booking.
    void create_shows_the_form()
    {
        os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        desk d;
        {
            auto q = d.open(QStringLiteral("101"), 4, QStringLiteral(" 2"), 5, 2);
            input(q.get(), "i_regcode", xbase::value(QStringLiteral("01")));
            input(q.get(), "i_number", xbase::value(xbase::decimal(2)));
            input(q.get(), "i_gender", xbase::value(xbase::decimal(1)));
            q->create_reser(false);
            s_reser* f = q->last_form();
            QVERIFY2(f, qPrintable(q->nelv1.errorm));
            QVERIFY2(f->btns->editmode(), qPrintable(d.told.join(u'|')));
            QVERIFY(desk_api::reser_pool::is_shown(f));
            QCOMPARE(f->reser_pages()->active_page(), 2);
            f->btns->cmdadd_click();
            QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
            QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser_hq WHERE room = '101' AND info LIKE '23%'")), 1LL);
        }
        {
            // the form's own rule wants a match code, which the dialog leaves to it: the save
            // fails and the form shows itself, editing
            d.h.insert(QStringLiteral("c_check"), {{QStringLiteral("form"), QStringLiteral("s_reser")},
                                                  {QStringLiteral("field"), QStringLiteral("match1")},
                                                  {QStringLiteral("nulla"), QStringLiteral("N")}});
            auto q = d.open(QStringLiteral("102"), 2, QStringLiteral("++"), 5, 2);
            input(q.get(), "i_number", xbase::value(xbase::decimal(1)));
            input(q.get(), "i_gender", xbase::value(xbase::decimal(1)));
            q->create_reser(true);
            QVERIFY(q->released());
            s_reser* f = q->last_form();
            QVERIFY(f && f->btns->editmode());
            QVERIFY(desk_api::reser_pool::is_shown(f));
            QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser")), 1LL);
        }
    }

    // A free cell of the plan opens the dialog on its room from that day, as far as the
    // days stay free; a drag proposes its days as nights; a user who may not add opens
    // nothing.
    void opened_from_the_plan()
    {
        os::fixed_clock at(QDateTime(june10.to_qdate(), QTime(9, 0)));
        desk d;
        d.h.reservation(QStringLiteral("R1"), QStringLiteral("1"), house_fixture::guest_no(1));
        d.h.path(QStringLiteral("R1"), 1, june10.add_days(5), 2, 4);
        d.h.booking(QStringLiteral("R1"), 1, QStringLiteral("101"), {{QStringLiteral("beds"), dec("4")}});
        house_fixture::stay st;
        st.ident = QStringLiteral("R1");
        st.beds = dec("4");
        st.number = 4;
        d.h.days(st, june10.add_days(5), 2);
        QStringList opened;
        forms::form_registry::add_form(QStringLiteral("m_quickres"), [&](std::span<const xbase::value> args) -> nelvform* {
            const m_quickres::opening o = m_quickres::read_arguments(args);
            opened << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(o.room.trimmed()).arg(o.beds).arg(o.bedkey)
                          .arg(xbase::dtos(o.arrival), xbase::dtos(o.latest_departure))
                          .arg(o.nights ? QString::number(*o.nights) : QStringLiteral("-"));
            return nullptr;
        });
        plan::a_calendar06::cell_hooks() = {};
        plan::register_forms();
        plan::a_calendar host;
        host.start();
        host.set_nights(10);
        auto* g = dynamic_cast<plan::a_calendar06*>(host.active_grid());
        QVERIFY(g);
        const engines::availability::room_matrix::row* room = nullptr;
        for (int r = 0; r < g->plan_model().rowCount(); ++r)
            if (!room && g->plan_model().row_at(r)->room.trimmed() == u"101")
                room = g->plan_model().row_at(r);
        QVERIFY(room);
        auto& click = plan::a_calendar06::cell_hooks().free_click;
        QVERIFY(click);
        click(*g, *room, 2, 1);
        click(*g, *room, 3, 5);
        click(*g, *room, 6, 1);   // booked: nothing
        framework::g().user.g_r01 = true;
        click(*g, *room, 1, 1);
        plan::a_calendar06::cell_hooks() = {};
        reservation::register_forms();
        QCOMPARE(opened, QStringList({QStringLiteral("101 4 ++ 20300611 20300615 -"), QStringLiteral("101 4 ++ 20300612 20300615 3")}));
    }

    // Two desks book the last beds of one room from the plan at once: the second save meets
    // the first one's beds and the room is never booked twice.
    // The number and the identity drawn for the quick reservation go with its save's one
    // commit: both stored with it, neither left locked for the next desk.
    void saved_with_its_counters()
    {
        os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        desk d;
        auto q = d.open(QStringLiteral("101"), 4, QStringLiteral("++"), 5, 3);
        input(q.get(), "i_regcode", xbase::value(QStringLiteral("01")));
        input(q.get(), "i_guest", xbase::value(house_fixture::guest_no(1)));
        input(q.get(), "i_number", xbase::value(xbase::decimal(2)));
        input(q.get(), "i_gender", xbase::value(xbase::decimal(1)));
        q->create_reser(true);
        s_reser* f = q->last_form();
        QVERIFY(f);
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
        const QString ident = ident_of(f);
        QString reg;
        d.h.session().read_rows(QStringLiteral("SELECT reg FROM s_reser WHERE ident = ?"), {xbase::value(ident)},
                                [&](const std::vector<xbase::value>& r) {
                                    reg = xbase::alltrim(xbase::to_text(r[0]));
                                    return false;
                                });
        QVERIFY(!reg.isEmpty());

        db::session other(d.h.installation());
        other.set_lock_timeout(50);
        db::cursor& c = other.open(QStringLiteral("c_number"), QStringLiteral("counters"));
        QStringList seen;
        for (bool on = c.go_top(); on && !c.eof(); on = c.skip()) {
            const QString field = c.text(QStringLiteral("field")).trimmed();
            QVERIFY2(c.lock(), qPrintable(field));
            c.unlock();
            if (field == u"reg")
                seen << field + u' ' + QString::number(c.number(QStringLiteral("nnumber")).to_int());
            else if (field == u"ident")
                seen << field + u' ' + xbase::rtrim(c.text(QStringLiteral("anumber")));
        }
        QVERIFY2(seen.contains(QStringLiteral("ident ") + ident), qPrintable(seen.join(u'|')));
        QVERIFY2(seen.contains(QStringLiteral("reg ") + QString::number(reg.toInt() + 1)), qPrintable(seen.join(u'|')));
        QVERIFY(!f->session().at(QStringLiteral("c_number")).has_pending());
    }

    // The pool's form that saved one quick reservation takes the next one: booked in the same
    // room on other nights (or on the same nights once the first is gone), the new stay holds
    // its own beds only, none of the first one's.
    void next_on_the_same_room()
    {
        os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        desk d;
        const auto book = [&](const xbase::date& arrival) {
            s_reser* f = quick_booking(d, QStringLiteral("101"), 4, true, arrival);
            QVERIFY(f);
            QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
        };
        const QString beds = QStringLiteral("SELECT sum(beds) FROM s_reser_hq WHERE room = '101'");
        book(june10);
        book(june10.add_days(7));
        QCOMPARE(d.count(beds), 4LL);
        QCOMPARE(d.count(QStringLiteral("SELECT max(beds) FROM s_reser_hq WHERE room = '101'")), 2LL);
        book(june10.add_days(14));
        QCOMPARE(d.count(QStringLiteral("SELECT max(beds) FROM s_reser_hq WHERE room = '101'")), 2LL);
    }

    void two_desks_at_once()
    {
        os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        desk d;
        auto a = d.open(QStringLiteral("102"), 2, QStringLiteral("++"), 5, 2);
        auto b = d.open(QStringLiteral("102"), 2, QStringLiteral("++"), 5, 2);
        for (m_quickres* q : {a.get(), b.get()}) {
            input(q, "i_regcode", xbase::value(QStringLiteral("01")));
            input(q, "i_number", xbase::value(xbase::decimal(2)));
            input(q, "i_gender", xbase::value(xbase::decimal(1)));
        }
        // both forms stand in add mode before either saves
        a->create_reser(false);
        b->create_reser(false);
        s_reser* fa = a->last_form();
        s_reser* fb = b->last_form();
        QVERIFY(fa && fb && fa != fb);
        fa->btns->cmdadd_click();
        fb->btns->cmdadd_click();
        QVERIFY(!fa->btns->editmode());
        QVERIFY(fb->btns->editmode());
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser")), 1LL);
        QCOMPARE(d.count(QStringLiteral("SELECT sum(beds) FROM s_reser_hq WHERE room = '102'")), 2LL);
    }

    // A card swiped into the dialog (the reader types its start key, the card, Enter) goes to
    // the guest form of the guest button, opened for the guest box, which makes a guest of it.
    void card_swipe_reaches_the_guest_form()
    {
        struct guests : nelvform, desk_api::guest_operations {
            guests() : nelvform(QStringLiteral("s_guest")) {}
            void add_guest() override {}
            bool add_contact(const QString&) override { return false; }
            void take_card(const QString& card) override { cards << card; }
            QStringList cards;
        };
        QPointer<guests> opened;
        QString box;
        forms::form_registry::add_form(QStringLiteral("s_guest"), [&](std::span<const xbase::value> a) -> nelvform* {
            box = a.size() > 2 && a[2].is_text() ? a[2].text() : QString();
            opened = new guests;
            opened->start();
            return opened;
        });
        {
            desk d;
            auto q = d.open(QStringLiteral("101"), 4, QStringLiteral("++"), 5, 2);
            QKeyEvent start(QEvent::KeyPress, 254, Qt::NoModifier, QStringLiteral("\u00fe"));
            QCoreApplication::sendEvent(q.get(), &start);
            QTest::keyClicks(q.get(), QStringLiteral("%42;Jan;Smith?"));
            QVERIFY(!opened);
            QTest::keyClick(q.get(), Qt::Key_Return);
            QVERIFY(opened);
            QCOMPARE(box, QStringLiteral("i_guest"));
            QCOMPARE(opened->cards, QStringList{QStringLiteral("\u00fe%42;Jan;Smith?")});
            q->releaseforms();
        }
        delete opened.data();
        forms::form_registry::remove(QStringLiteral("s_guest"));
    }

    // A guest dragged from a list of the house's guest file becomes the dialog's guest, one of
    // another guest file is refused; a text module of the house replaces the memo when it
    // falls at its start and is added at the end elsewhere.
    void drops_on_guest_and_memo()
    {
        desk d;
        auto q = d.open(QStringLiteral("101"), 4, QStringLiteral("++"), 5, 2);
        const auto drop = [](QWidget* on, QMimeData* m, QPointF at = QPointF(5, 5)) {
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, m, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(on, &enter);
            QDropEvent e(at, Qt::CopyAction, m, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(on, &e);
            delete m;
            return e.isAccepted();
        };
        QVERIFY(!drop(q->i_guest, forms::make_guest_drag(QStringLiteral("001002"), house_fixture::guest_no(1))));
        QCOMPARE(q->row().text(QStringLiteral("guest")).trimmed(), QString());
        QVERIFY(drop(q->i_guest, forms::make_guest_drag(QStringLiteral("001001"), house_fixture::guest_no(1))));
        QCOMPARE(q->row().text(QStringLiteral("guest")).trimmed(), QStringLiteral("1"));
        QCOMPARE(q->findChild<nelvdescript*>(QStringLiteral("d_name2"))->value().text().trimmed(), QStringLiteral("Miller"));

        QWidget* memo = q->i_memo->viewport();
        QVERIFY(drop(memo, forms::make_house_drag(forms::text_drag_mime(), QStringLiteral("001001"), QStringLiteral("Late arrival"))));
        QCOMPARE(q->row().text(QStringLiteral("memo")), QStringLiteral("Late arrival"));
        QVERIFY(!drop(memo, forms::make_house_drag(forms::text_drag_mime(), QStringLiteral("002001"), QStringLiteral("Other house"))));
        const QPointF end(400, 8);   // past the end of the memo's only line
        QVERIFY(drop(memo, forms::make_house_drag(forms::text_drag_mime(), QStringLiteral("001001"), QStringLiteral(", by train")), end));
        QCOMPARE(q->row().text(QStringLiteral("memo")), QStringLiteral("Late arrival, by train"));
    }
};

QTEST_MAIN(test_quick_res)
#include "test_quick_res.moc"
