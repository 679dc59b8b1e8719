// The room move tool: when Print, Preview and Move are open to the user, the list it prints
// (which stays, in which order, without locked bookings on request), the house kept in
// another installation, the confirmation, the run through hidden reservation forms with
// locked and checked-in bookings moved along, the summary, and the edit right checked once.
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QProcess>

#include "data/schema_loader.h"
#include "desk_api/reser_pool.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "fixtures/test_store.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "platform/report/printer_output.h"
#include "platform/xbase/convert.h"
#include "reser_desk.h"
#include "reservation/reservation_forms.h"
#include "reservation/rooms/w_rmove.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using reservation::w_rmove;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const xbase::date june10 = ymd(2030, 6, 10);

// Rooms "10" (8 beds), "101" (4) and "102" (2); bookings of room "10":
//   E from June 9th, 3 nights, locked, no persons while holding 2 beds (its move is taken back)
//   A from June 10th, 2 guests          B from June 11th, 2 guests, locked
//   C from June 12th, 1 guest, checked in (per path)      D from July 1st (outside the range)
struct tool_desk : fixtures::form_desk {
    tool_desk()
    {
        h.house({{s("showf_r"), dec("30")}, {s("descript"), s("Seaside hostel")}});
        h.room(s("10"), 8, 1);
        h.room(s("101"), 4, 1);
        h.room(s("102"), 2, 1);
        reser_test::counting_type(h);
        h.guest(house_fixture::guest_no(1), s("ST"), {{s("name1"), s("Guest")}});
        stay("E", 1, ymd(2030, 6, 9), 0, 2, true, false);
        stay("A", 2, june10, 2, 2, false, false);
        stay("B", 3, ymd(2030, 6, 11), 2, 2, true, false);
        stay("C", 4, ymd(2030, 6, 12), 1, 1, false, true);
        stay("D", 5, ymd(2030, 7, 1), 2, 2, false, false);
        framework::g().run.g_appdirectory = h.root() + u'/';
        report::layout_finder::install_missing(data::schema_loader::data_dir() + s("/layouts"), h.root());
        note = [](const forms::question& q) { return q.caption + u':' + q.message; };
        ready();
    }
    ~tool_desk() { desk_api::reser_pool::as_reser().clear(); }

    void stay(const char* tag, int reg, xbase::date arrival, int number, int beds, bool fix, bool checked_in)
    {
        const QString id = s(tag);
        h.reservation(id, QString::number(reg), house_fixture::guest_no(1),
                      {{s("match1"), s("Guest ") + id}, {s("number"), xbase::decimal(number)}, {s("regcode"), s("01")},
                       {s("store"), s("Y")}, {s("quota"), s("1")}, {s("reduce_q"), s("Y")}});
        fixtures::row p{{s("beds"), xbase::decimal(beds)}, {s("b1"), xbase::decimal(0)}, {s("n1"), xbase::decimal(0)},
                        {s("bedsbooked"), xbase::decimal(beds)}, {s("st_hqbed"), s("2")}};
        if (checked_in)
            p.push_back({s("checkio"), s("1")});
        h.path(id, 1, arrival, 3, number, p);
        house_fixture::stay st;
        st.ident = id;
        st.beds = xbase::decimal(beds);
        st.number = number;
        h.days(st, arrival, 3);
        h.booking(id, 1, s("10"), {{s("beds"), xbase::decimal(beds)}, {s("fix"), xbase::value(fix)}});
    }

    std::unique_ptr<w_rmove> open()
    {
        std::unique_ptr<w_rmove> w(dynamic_cast<w_rmove*>(forms::form_registry::make(s("w_rmove"), {})));
        return w;
    }

    // "beds+fill lock" of the booking of `tag` in `room`, or "-".
    QString booking(const char* tag, const char* room)
    {
        QString out = s("-");
        h.session().read_rows(s("SELECT beds, bfill, fix FROM s_reser_hq WHERE ident = ? AND room = ?"),
                              {house_fixture::ident(s(tag)), xbase::padr(s(room), 9)}, [&](const std::vector<xbase::value>& r) {
                                  out = r[0].number().normalized().to_qstring() + u'+' + r[1].number().normalized().to_qstring()
                                        + (r[2].logical() ? s(" F") : QString());
                                  return false;
                              });
        return out;
    }
    QString checkio(const char* tag)
    {
        QString out;
        h.session().read_rows(s("SELECT checkio FROM s_reser_p WHERE ident = ?"), {house_fixture::ident(s(tag))},
                              [&](const std::vector<xbase::value>& r) {
                                  out = r[0].text().trimmed();
                                  return false;
                              });
        return out;
    }
};

void input(QWidget* w, const xbase::value& v)
{
    forms::form_control* c = forms::control_of(w);
    QVERIFY(c);
    QVERIFY(forms::input(*c, v));
}

void fill(w_rmove& w, const char* from, const char* to, xbase::date dfrom, xbase::date dto)
{
    input(w.i_room_s, xbase::value(s(from)));
    input(w.i_room_t, xbase::value(s(to)));
    input(w.i_dfrom, xbase::value(dfrom));
    input(w.i_dto, xbase::value(dto));
}

QString buttons(const w_rmove& w)
{
    return QString(w.cmdPrint->isEnabled() ? u'P' : u'-') + (w.cmdPreview->isEnabled() ? u'V' : u'-') + (w.cmdMove->isEnabled() ? u'M' : u'-');
}

QStringList listed(w_rmove& w)
{
    QStringList out;
    db::cursor* l = w.session().find(s("c_rmove"));
    if (l)
        for (bool ok = l->go_top(); ok && !l->eof(); ok = l->skip(1))
            out << l->text(s("ident")).trimmed();
    return out;
}

}  // namespace

class test_room_move_tool : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        framework::set_session_rules(engines::reservation::session_rules());
        reservation::register_forms();
        // the preview shows no window here, as in the unattended program
        report::printer_output::set_unattended(true);
    }
    void cleanupTestCase()
    {
        report::printer_output::set_unattended(false);
        framework::set_session_rules({});
    }
    void init()
    {
        fixtures::desk_globals();
        os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
    }
    void cleanup() { os::clock::reset(); }

    // Print and Preview wait for two different rooms and an ordered range; Move waits for a
    // printed list with a row and goes off with a change of a room or a date, not of omit_fix.
    void buttons_follow_the_inputs()
    {
        tool_desk d;
        auto w = d.open();
        QCOMPARE(w->corg + w->cfirm, s("001001"));
        QCOMPARE(w->d_firm->text(), s("Seaside hostel"));
        QCOMPARE(w->i_room_s->count(), 3);
        QCOMPARE(buttons(*w), s("---"));
        fill(*w, "10", "10", june10, ymd(2030, 6, 12));
        QCOMPARE(buttons(*w), s("---"));   // the same room
        input(w->i_room_t, xbase::value(s("101")));
        QCOMPARE(buttons(*w), s("PV-"));   // "10" and "101" differ
        QVERIFY(!w->d_room_t->text().isEmpty());
        input(w->i_dto, xbase::value(ymd(2030, 6, 9)));
        QCOMPARE(buttons(*w), s("---"));   // first day after the last
        input(w->i_dto, xbase::value(xbase::date()));
        QCOMPARE(buttons(*w), s("---"));   // no last day
        input(w->i_dto, xbase::value(ymd(2030, 6, 12)));
        QCOMPARE(buttons(*w), s("PV-"));
        w->preview_list();
        QCOMPARE(buttons(*w), s("PV-"));   // a preview never opens Move
        const QString pdf = d.h.root() + s("/list.pdf");
        QVERIFY(w->print_list(pdf));
        QCOMPARE(buttons(*w), s("PVM"));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-");
        // the printed list: the title line and every listed stay by its number and name
        QProcess text;
        text.start(s("pdftotext"), {s("-layout"), pdf, s("-")});
        if (text.waitForFinished(20000) && text.exitCode() == 0) {
            const QString out = QString::fromUtf8(text.readAllStandardOutput());
            for (const char* part : {"Room 10 -> 101", "Guest E", "Guest A", "Guest B", "Guest C", "Bookings:"})
                QVERIFY2(out.contains(s(part)), qPrintable(out));
            QVERIFY2(!out.contains(s("Guest D")), qPrintable(out));
        }
        input(w->i_omit_fix, xbase::value(true));
        QCOMPARE(buttons(*w), s("PVM"));   // the printed list is what is moved
        w->preview_list();
        QCOMPARE(listed(*w), (QStringList{s("E"), s("A"), s("B"), s("C")}));
        input(w->i_room_t, xbase::value(s("102")));
        QCOMPARE(buttons(*w), s("PV-"));
        // a list without a row leaves Move off
        fill(*w, "102", "101", june10, ymd(2030, 6, 12));
        QVERIFY(w->print_list(d.h.root() + s("/empty.pdf")));
        QCOMPARE(buttons(*w), s("PV-"));
    }

    // The list: stays holding the room with a night in the range, by arrival; with omit_fix
    // the locked bookings stay out.
    void the_list_by_range_and_lock()
    {
        tool_desk d;
        auto w = d.open();
        fill(*w, "10", "101", june10, june10);
        QCOMPARE(w->build_list(), 2);
        QCOMPARE(listed(*w), (QStringList{s("E"), s("A")}));
        fill(*w, "10", "101", ymd(2030, 6, 12), ymd(2030, 7, 1));
        QCOMPARE(w->build_list(), 4);
        QCOMPARE(listed(*w), (QStringList{s("A"), s("B"), s("C"), s("D")}));
        input(w->i_omit_fix, xbase::value(true));
        QCOMPARE(w->build_list(), 3);
        QCOMPARE(listed(*w), (QStringList{s("A"), s("C"), s("D")}));
        // Escape closes the window
        w->show();
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    // A house whose data lie in another installation: the tables follow it and nothing can
    // be printed there; a folder that holds no installation keeps the tables at home.
    void house_of_another_installation()
    {
        if (test_store::on_server())
            QSKIP("the other installation keeps its data in another server database: a session stays on its own");
        tool_desk d;
        house_fixture other(s("001"), s("002"));
        other.room(s("901"), 2);
        other.room(s("902"), 2);
        d.h.house_of(s("001"), s("002"), {{s("fuser12"), other.root()}});
        d.h.house_of(s("001"), s("003"), {{s("fuser12"), d.h.root() + s("/nothing")}});
        auto w = d.open();
        QCOMPARE(w->i_firm->count(), 3);
        w->house_chosen(s("002"));
        QVERIFY(!w->localdb());
        QCOMPARE(w->i_room_s->count(), 2);
        fill(*w, "901", "902", june10, june10);
        QCOMPARE(buttons(*w), s("---"));
        w->house_chosen(s("003"));
        QVERIFY(w->localdb());
        w->house_chosen(s("001"));
        fill(*w, "10", "101", june10, june10);
        QCOMPARE(buttons(*w), s("PV-"));
    }

    // The run: the second button moves nothing; the first moves every listed path through
    // a hidden reservation form, locked and checked-in ones with lock and state, takes back
    // the one whose persons would change (locked where it was), and lists every outcome.
    void move_run_and_summary()
    {
        tool_desk d;
        auto w = d.open();
        fill(*w, "10", "101", june10, ymd(2030, 6, 12));
        QVERIFY(w->print_list(d.h.root() + s("/list.pdf")));
        QCOMPARE(buttons(*w), s("PVM"));
        d.answer = 2;
        w->move_all();
        QCOMPARE(buttons(*w), s("PVM"));
        QCOMPARE(d.booking("A", "10"), s("2+0"));
        QVERIFY2(d.told.size() == 1 && d.told[0].contains(s("Move the 4 listed bookings")), qPrintable(d.told.join(u'|')));

        d.answer = 1;
        d.told.clear();
        w->move_all();
        QCOMPARE(buttons(*w), s("PV-"));
        QCOMPARE(d.booking("A", "10") + u'|' + d.booking("A", "101"), s("-|2+0"));
        QCOMPARE(d.booking("B", "10") + u'|' + d.booking("B", "101"), s("-|2+0 F"));
        QCOMPARE(d.booking("C", "10") + u'|' + d.booking("C", "101"), s("-|1+0"));
        QCOMPARE(d.checkio("C"), s("1"));
        QCOMPARE(d.booking("E", "10") + u'|' + d.booking("E", "101"), s("2+0 F|-"));
        QCOMPARE(d.booking("D", "10"), s("2+0"));
        QCOMPARE(w->summary.size(), 4);
        QVERIFY2(w->summary[0].startsWith(s("1 / 1 taken back: The move would change")), qPrintable(w->summary.join(u'|')));
        QCOMPARE(w->summary.mid(1), (QStringList{s("2 / 1 moved"), s("3 / 1 moved"), s("4 / 1 moved")}));
        QVERIFY2(d.told.last().contains(s("3 of 4 bookings were moved")) && d.told.last().contains(s("2 / 1 moved")),
                 qPrintable(d.told.join(u'|')));
        // the hidden forms went back to the pool, none left editing
        desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
        for (int i = 1; i <= pool.size(); ++i)
            QVERIFY(!pool.ops(i) || !pool.ops(i)->reser_editmode());
    }

    // Without the right to change reservations nothing is tried: one message, no move.
    void edit_right_checked_before_the_run()
    {
        tool_desk d;
        d.h.insert(s("c_label"), {{s("section"), s("BC")}, {s("form"), s("s_reser")}, {s("field"), s("cmdedit")},
                                  {s("language"), s("E ")}, {s("label"), s("Edit")}, {s("applyprops"), s("Y")}, {s("disabled"), s("Y")}});
        auto w = d.open();
        fill(*w, "10", "101", june10, ymd(2030, 6, 12));
        QVERIFY(w->print_list(d.h.root() + s("/list.pdf")));
        d.told.clear();
        w->move_all();
        QVERIFY2(d.told.size() == 2 && d.told[1].contains(s("You may not change reservations")), qPrintable(d.told.join(u'|')));
        QVERIFY(w->summary.isEmpty());
        QCOMPARE(d.booking("A", "10"), s("2+0"));
        QCOMPARE(buttons(*w), s("PV-"));
    }
};

QTEST_MAIN(test_room_move_tool)
#include "test_room_move_tool.moc"
