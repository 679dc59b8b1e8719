// The house's room data as the back office keeps it: rooms (a booked room keeps its type
// and stays, also when another desk books it while the room is being edited), closing
// periods (in order), and the room plan's day entries (a range stored whole, appended
// notes kept whole, two desks on the same days).
#include <QtTest>

#include "config/m_rstatus1.h"
#include "config/m_rstatus2.h"
#include "config/s_closed.h"
#include "config/s_room.h"
#include "engines/availability/day_status.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/trigger_set.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

// The programs' rules in every session, as hqdesk installs them.
struct program_rules {
    explicit program_rules(std::shared_ptr<const db::trigger_set> rules = engines::reservation::session_rules())
    {
        framework::set_session_rules(std::move(rules));
    }
    ~program_rules() { framework::set_session_rules({}); }
};

// Answers every question with `answer` and keeps what was asked and told.
struct answers {
    QStringList seen;
    int answer = 1;
    forms::messages::responder before;
    answers()
    {
        before = forms::messages::set_responder([this](const forms::question& q) {
            seen << q.message;
            return answer;
        });
    }
    ~answers() { forms::messages::set_responder(before); }
    bool told(const QString& part) const
    {
        for (const QString& s : seen)
            if (s.contains(part))
                return true;
        return false;
    }
};

// One row's field as stored, read past the form.
QString stored(house_fixture& h, const QString& sql, const std::vector<xbase::value>& params = {})
{
    QString out;
    h.session().read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
        out = r[0].is_text() ? xbase::rtrim(r[0].text()) : r[0].is_numeric() ? r[0].number().to_qstring() : QString();
        return false;
    });
    return out;
}

template <class W>
W& control(QObject& f, const char* name)
{
    W* w = f.findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return *w;
}

// A house with rooms 101 (booked by reservation 7) and 102, four-bed and two-bed types.
struct rooms_house {
    house_fixture h;
    rooms_house()
    {
        h.house();
        h.code(QStringLiteral("rtype"), QStringLiteral("1"), QStringLiteral("          04"), QStringLiteral("Four-bed"));
        h.code(QStringLiteral("rtype"), QStringLiteral("2"), QStringLiteral("          02"), QStringLiteral("Twin"));
        h.code(QStringLiteral("rtype"), QStringLiteral("3"), QString(), QStringLiteral("Suite"));
        h.room(QStringLiteral("101"), 4, 1);
        h.room(QStringLiteral("102"), 2, 2);
        h.reservation(QStringLiteral("R1"), QStringLiteral("         7"), house_fixture::guest_no(1));
        h.path(QStringLiteral("R1"), 1, ymd(2020, 6, 10), 2, 2);
        h.booking(QStringLiteral("R1"), 1, QStringLiteral("101"), {{QStringLiteral("beds"), dec("2")}});
        nelvform::set_installation(h.installation());
        auto& g = framework::g();
        g.inst.g_org = h.org();
        g.inst.g_firm = h.firm();
    }
    QString type_of(const char* room)
    {
        return stored(h, QStringLiteral("SELECT rtype FROM s_room WHERE room = ?"), {xbase::value(QString::fromLatin1(room))});
    }
};

// The form standing on `room` in edit mode.
void edit_room(config::s_room& f, const char* room)
{
    db::cursor& c = *f.cursor(QStringLiteral("s_room"));
    QVERIFY(c.seek_fields({QStringLiteral("001"), QStringLiteral("001"), QString::fromLatin1(room)}, db::seek_mode::exact));
    f.bar->navrefresh();
    f.bar->cmdedit_click(true);
    QVERIFY(f.bar->editmode());
}

}  // namespace

class test_room_data : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().run.g_autostart = true;
        framework::g().user.g_user = QStringLiteral("DESK1     ");
        framework::g().user.g_seclevel = QStringLiteral("90");
    }

    void room_type_numbers()
    {
        struct c { const char* type; bool fifteen; int rt; };
        const c cases[] = {{"1", false, 1}, {"8", false, 8}, {"9", false, 0}, {"C", false, 0}, {"C", true, 12},
                           {"9", true, 9},  {"F", true, 15}, {"c", true, 0},  {" ", true, 0},  {"G", true, 0}};
        for (const c& x : cases)
            QVERIFY2(config::s_room::type_number(QString::fromLatin1(x.type), x.fifteen) == x.rt, x.type);
    }

    // A booked room keeps its type (told, the type put back) and stays; its other fields
    // change; a room without bookings changes its type, takes its default beds and goes.
    void booked_room_keeps_type_and_stays()
    {
        program_rules rules;
        rooms_house r;
        answers a;
        config::s_room f;
        f.start();
        edit_room(f, "101");
        QVERIFY(forms::input(control<nelvcombobox>(f, "i_rtype"), xbase::value(QStringLiteral("2"))));
        QVERIFY(forms::input(control<nelvtextbox>(f, "i_descript"), xbase::value(QStringLiteral("Garden side"))));
        f.bar->cmdadd_click();
        QVERIFY2(a.told(QStringLiteral("Reservation         7")), qPrintable(a.seen.join(u'|')));
        QVERIFY(!f.bar->editmode());
        QCOMPARE(r.type_of("101"), QStringLiteral("1"));
        QCOMPARE(stored(r.h, QStringLiteral("SELECT descript FROM s_room WHERE room = '101'")), QStringLiteral("Garden side"));
        QCOMPARE(stored(r.h, QStringLiteral("SELECT rt FROM s_room WHERE room = '101'")), QStringLiteral("1"));

        // delete is refused before its question; the room stays
        a.seen.clear();
        f.bar->cmddelete_click();
        QVERIFY(a.told(QStringLiteral("Reservation")));
        QCOMPARE(stored(r.h, QStringLiteral("SELECT COUNT(*) FROM s_room WHERE room = '101'")), QStringLiteral("1"));

        // 102 has no booking: a new type with its default beds, then it goes
        edit_room(f, "102");
        QVERIFY(forms::input(control<nelvcombobox>(f, "i_rtype"), xbase::value(QStringLiteral("1"))));
        QCOMPARE(f.cursor(QStringLiteral("s_room"))->number(QStringLiteral("bed")).to_int(), 4);
        // a type without default beds leaves the count
        QVERIFY(forms::input(control<nelvcombobox>(f, "i_rtype"), xbase::value(QStringLiteral("3"))));
        QCOMPARE(f.cursor(QStringLiteral("s_room"))->number(QStringLiteral("bed")).to_int(), 4);
        f.bar->cmdadd_click();
        QVERIFY(!f.bar->editmode());
        QCOMPARE(r.type_of("102"), QStringLiteral("3"));
        QCOMPARE(stored(r.h, QStringLiteral("SELECT bed FROM s_room WHERE room = '102'")), QStringLiteral("4"));
        a.answer = 1;
        f.bar->cmddelete_click();
        QCOMPARE(stored(r.h, QStringLiteral("SELECT COUNT(*) FROM s_room WHERE room = '102'")), QStringLiteral("0"));
    }

    // Another desk books the room after the form's own look and before its write: the
    // write refuses inside its transaction, the form stays in edit mode with its change.
    void booking_stored_meanwhile_is_seen()
    {
        program_rules rules;
        rooms_house r;
        answers a;
        config::s_room f;
        f.start();
        edit_room(f, "102");
        QVERIFY(forms::input(control<nelvcombobox>(f, "i_rtype"), xbase::value(QStringLiteral("1"))));
        auto children = f.bar->hooks.children;
        f.bar->hooks.children = [&] {
            // the front desk's save, on a session of its own
            db::session desk(r.h.installation());
            db::cursor& b = desk.open(QStringLiteral("s_reser_hq"), QStringLiteral("b"));
            b.append();
            for (const auto& [field, v] : std::initializer_list<std::pair<const char*, xbase::value>>{
                     {"org", r.h.org()}, {"firm", r.h.firm()}, {"ident", house_fixture::ident(QStringLiteral("R1"))},
                     {"position", xbase::decimal(2)}, {"room", QStringLiteral("102")}, {"beds", xbase::decimal(1)}})
                b.replace(QString::fromLatin1(field), v);
            desk.save({&b});
            children();
        };
        f.bar->cmdadd_click();
        QVERIFY(f.bar->editmode());
        QCOMPARE(f.cursor(QStringLiteral("s_room"))->text(QStringLiteral("rtype")), QStringLiteral("1"));
        QCOMPARE(r.type_of("102"), QStringLiteral("2"));
    }

    void new_room_code_and_duplicates()
    {
        program_rules rules;
        rooms_house r;
        answers a;
        config::s_room f;
        f.start();
        f.bar->cmdadd_click();
        QVERIFY(f.bar->addmode());
        // the code is six characters, a blank and two more
        QVERIFY(forms::input(control<nelvtextbox>(f, "i_room"), xbase::value(QStringLiteral("ANNEX1AB"))));
        QCOMPARE(f.cursor(QStringLiteral("s_room"))->text(QStringLiteral("room")), QStringLiteral("ANNEX1 AB"));
        QVERIFY(forms::input(control<nelvcombobox>(f, "i_rtype"), xbase::value(QStringLiteral("2"))));
        f.bar->cmdadd_click();
        QVERIFY(!f.bar->editmode());
        QCOMPARE(stored(r.h, QStringLiteral("SELECT bed FROM s_room WHERE room = 'ANNEX1 AB'")), QStringLiteral("2"));
        QCOMPARE(stored(r.h, QStringLiteral("SELECT org FROM s_room WHERE room = 'ANNEX1 AB'")), QStringLiteral("001"));
        // the same code again is refused by the duplicate check
        f.bar->cmdadd_click();
        QVERIFY(forms::input(control<nelvtextbox>(f, "i_room"), xbase::value(QStringLiteral("101"))));
        f.bar->cmdadd_click();
        QVERIFY(f.bar->editmode());
        QCOMPARE(stored(r.h, QStringLiteral("SELECT COUNT(*) FROM s_room WHERE room = '101'")), QStringLiteral("1"));
    }

    void room_articles_and_colour()
    {
        program_rules rules;
        rooms_house r;
        r.h.article(QStringLiteral("BED"), {{QStringLiteral("artd1"), QStringLiteral("Bed in a dormitory")}});
        r.h.article(QStringLiteral("LATER"), {{QStringLiteral("artd1"), QStringLiteral("New tariff")}});
        const xbase::date today = os::clock::today();
        for (const auto& [article, day, price] : {std::tuple{"BED", today.add_days(-30), "20.00"}, std::tuple{"BED", today, "24.50"},
                                                  std::tuple{"BED", today.add_days(1), "30.00"}, std::tuple{"LATER", today.add_days(5), "9.00"}})
            r.h.insert(QStringLiteral("s_pricelist"), {{QStringLiteral("article"), QString::fromLatin1(article)},
                                                       {QStringLiteral("pricedate"), day}, {QStringLiteral("pricea"), dec(price)}});
        answers a;
        config::s_room f;
        f.start();
        edit_room(f, "102");
        QVERIFY(forms::input(control<nelvtextbox>(f, "i_article"), xbase::value(QStringLiteral("BED"))));
        QVERIFY(forms::input(control<nelvtextbox>(f, "i_articlen"), xbase::value(QStringLiteral("LATER"))));
        QVERIFY(forms::input(control<nelvtextbox>(f, "i_articler"), xbase::value(QStringLiteral("NONE"))));
        QCOMPARE(control<nelvdescript>(f, "d_article").value().text(), QStringLiteral("Bed in a dormitory"));
        QCOMPARE(control<QLineEdit>(f, "d_price1").text(), QStringLiteral("24.50"));
        QCOMPARE(control<nelvdescript>(f, "d_articlen").value().text(), QStringLiteral("New tariff"));
        QCOMPARE(control<QLineEdit>(f, "d_price2").text(), QString());
        QCOMPARE(control<QLineEdit>(f, "d_articler").text(), QString());
        QVERIFY(f.set_colour(255 + 128 * 256));
        control<nelvcheckbox>(f, "i_articlert").click();
        QVERIFY(forms::confirm(control<nelvcheckbox>(f, "i_articlert")));
        f.bar->cmdadd_click();
        QVERIFY(!f.bar->editmode());
        QCOMPARE(stored(r.h, QStringLiteral("SELECT bgcolor FROM s_room WHERE room = '102'")), QString::number(255 + 128 * 256));
        QCOMPARE(stored(r.h, QStringLiteral("SELECT articlert FROM s_room WHERE room = '102'")), QStringLiteral("Y"));
        // browsing: no colour is taken
        QVERIFY(!f.set_colour(0));
    }

    // The key card number is the lock's: one longer than its field is refused where it is
    // typed, never cut (cut, it names another lock and every card of the room is made for
    // it); one that fits is taken.
    void card_room_that_does_not_fit_is_refused()
    {
        program_rules rules;
        rooms_house r;
        answers a;
        config::s_room f;
        f.start();
        edit_room(f, "102");
        nelvtextbox& box = control<nelvtextbox>(f, "i_card_room");
        QVERIFY(!forms::input(box, xbase::value(QStringLiteral("ROOM-101-EAST"))));
        QVERIFY2(f.nelv1.errorm.contains(QStringLiteral("at most 10 characters: a longer one would be cut, and the cards made for another lock")),
                 qPrintable(f.nelv1.errorm));
        QVERIFY(box.in_error());
        f.bar->cmdadd_click();
        QCOMPARE(stored(r.h, QStringLiteral("SELECT card_room FROM s_room WHERE room = '102'")), QString());
        if (!f.bar->editmode())
            edit_room(f, "102");
        QVERIFY(forms::input(box, xbase::value(QStringLiteral("ROOM-101-E"))));
        f.bar->cmdadd_click();
        QVERIFY(!f.bar->editmode());
        QCOMPARE(stored(r.h, QStringLiteral("SELECT card_room FROM s_room WHERE room = '102'")), QStringLiteral("ROOM-101-E"));
    }

    void closing_periods()
    {
        program_rules rules;
        rooms_house r;
        answers a;
        config::s_closed f;
        f.start();
        struct c { xbase::date from, to; bool saved; };
        const c cases[] = {{ymd(2030, 1, 10), ymd(2030, 1, 9), false},   // ends before it starts
                           {ymd(2030, 1, 10), ymd(2030, 1, 10), true},   // one night
                           {ymd(2030, 1, 10), ymd(2030, 2, 1), false},   // the same start again
                           {ymd(2030, 1, 5), ymd(2030, 1, 20), true},    // overlapping is allowed
                           {ymd(2030, 3, 1), {}, true}};                 // open end
        for (const c& x : cases) {
            f.bar->cmdadd_click();
            QVERIFY(f.bar->addmode());
            QVERIFY(forms::input(control<nelvtextbox>(f, "i_dfrom"), xbase::value(x.from)));
            QVERIFY(forms::input(control<nelvtextbox>(f, "i_dto"), xbase::value(x.to)));
            f.bar->cmdadd_click();
            QVERIFY2(f.bar->editmode() != x.saved, qPrintable(xbase::dtos(x.from) + u' ' + xbase::dtos(x.to)));
            if (f.bar->editmode())
                f.bar->cmdedit_click(true);
        }
        QCOMPARE(stored(r.h, QStringLiteral("SELECT COUNT(*) FROM s_closed")), QStringLiteral("3"));
        QCOMPARE(stored(r.h, QStringLiteral("SELECT COUNT(*) FROM s_closed WHERE dto < dfrom AND dto > ?"), {xbase::value(xbase::date())}),
                 QStringLiteral("0"));
    }

    // Seven days of a room's gender where two hold entries: five added, two changed with
    // their creator kept; a blank choice stores "none".
    void gender_over_a_range()
    {
        rooms_house r;
        for (int d : {11, 14})
            r.h.insert(QStringLiteral("s_rstatus"), {{QStringLiteral("rstype"), QStringLiteral("G")}, {QStringLiteral("room"), QStringLiteral("101")},
                                                     {QStringLiteral("regdate"), ymd(2030, 6, d)}, {QStringLiteral("sex"), xbase::decimal(2)},
                                                     {QStringLiteral("user"), QStringLiteral("NIGHT")}});
        answers a;
        config::m_rstatus2 d(ymd(2030, 6, 11), QStringLiteral("101"), r.h.org() + r.h.firm());
        d.start();
        QCOMPARE(d.i_sex->currentText().trimmed(), QStringLiteral("2"));  // the first day's gender shown
        d.i_date2->set_value(xbase::value(ymd(2030, 6, 17)));
        d.i_sex->set_value(xbase::value(QStringLiteral("1")));
        QVERIFY(d.save());
        QCOMPARE(stored(r.h, QStringLiteral("SELECT COUNT(*) FROM s_rstatus WHERE rstype = 'G' AND sex = 1")), QStringLiteral("7"));
        QCOMPARE(stored(r.h, QStringLiteral("SELECT COUNT(*) FROM s_rstatus WHERE user = 'NIGHT'")), QStringLiteral("2"));
        QCOMPARE(stored(r.h, QStringLiteral("SELECT COUNT(*) FROM s_rstatus WHERE user = 'DESK1'")), QStringLiteral("5"));

        // a blank choice on a day without an entry; a last day before the first means one day
        config::m_rstatus2 e(ymd(2030, 6, 20), QStringLiteral("101"), r.h.org() + r.h.firm());
        e.start();
        QCOMPARE(e.i_sex->currentText().trimmed(), QString());
        e.i_date2->set_value(xbase::value(ymd(2030, 6, 1)));
        QVERIFY(e.save());
        QCOMPARE(stored(r.h, QStringLiteral("SELECT sex FROM s_rstatus WHERE rstype = 'G' AND regdate = ?"), {xbase::value(ymd(2030, 6, 20))}),
                 QStringLiteral("4"));
        QCOMPARE(stored(r.h, QStringLiteral("SELECT COUNT(*) FROM s_rstatus")), QStringLiteral("8"));
    }

    // Notes over a range: appended below the stored note, kept whole beyond the 240
    // characters a note is typed in; the option only over several days; an empty text
    // empties the notes and keeps the entries.
    void house_notes_append_whole()
    {
        rooms_house r;
        const QString long_note = QString(230, u'x');
        r.h.insert(QStringLiteral("s_rstatus"), {{QStringLiteral("rstype"), QStringLiteral("H")}, {QStringLiteral("room"), QString()},
                                                 {QStringLiteral("regdate"), ymd(2030, 6, 10)}, {QStringLiteral("rsinfo"), xbase::value::memo(long_note)}});
        answers a;
        config::m_rstatus1 d(ymd(2030, 6, 10), r.h.org() + r.h.firm());
        d.start();
        QCOMPARE(d.i_text->toPlainText(), long_note);
        QVERIFY(!d.i_append->isVisibleTo(&d));
        d.i_date2->set_value(xbase::value(ymd(2030, 6, 12)));
        QVERIFY(d.i_append->isVisibleTo(&d) && d.i_append->isEnabled());
        d.i_text->setPlainText(QStringLiteral("Group of 30 at noon"));
        d.i_append->setChecked(true);
        QVERIFY(d.save());
        const auto note = [&](int day) {
            return stored(r.h, QStringLiteral("SELECT rsinfo FROM s_rstatus WHERE rstype = 'H' AND regdate = ?"), {xbase::value(ymd(2030, 6, day))});
        };
        QCOMPARE(note(10), long_note + QStringLiteral("\r\nGroup of 30 at noon"));
        QCOMPARE(note(11), QStringLiteral("Group of 30 at noon"));
        QCOMPARE(note(12), QStringLiteral("Group of 30 at noon"));

        // one day: the note replaced, no option offered; an empty text empties it
        config::m_rstatus1 e(ymd(2030, 6, 11), r.h.org() + r.h.firm());
        e.start();
        e.i_text->setPlainText(QString());
        e.i_date2->set_value(xbase::value(ymd(2030, 6, 12)));
        QVERIFY(e.save());
        QCOMPARE(note(11), QString());
        QCOMPARE(stored(r.h, QStringLiteral("SELECT COUNT(*) FROM s_rstatus WHERE rstype = 'H'")), QStringLiteral("3"));
    }

    // Without the edit right nothing is written; more than 366 days are asked for; a range
    // the store refuses is told and leaves no day written.
    void rights_long_ranges_and_failures()
    {
        rooms_house r;
        answers a;
        const auto count = [&] { return stored(r.h, QStringLiteral("SELECT COUNT(*) FROM s_rstatus")); };
        framework::g().user.g_r02 = true;
        config::m_rstatus2 d(ymd(2030, 1, 1), QStringLiteral("101"), r.h.org() + r.h.firm());
        d.start();
        QVERIFY(!d.save());
        QVERIFY(a.told(QStringLiteral("You may not change")));
        framework::g().user.g_r02 = false;

        d.i_date2->set_value(xbase::value(ymd(2031, 1, 1)));  // 366 days: no question
        a.seen.clear();
        a.answer = 2;
        QVERIFY(d.save());
        QVERIFY(a.seen.isEmpty());
        QCOMPARE(count(), QStringLiteral("366"));
        config::m_rstatus2 e(ymd(2032, 1, 1), QStringLiteral("101"), r.h.org() + r.h.firm());
        e.start();
        e.i_date2->set_value(xbase::value(ymd(2032, 12, 31)));  // a leap year: 366 days
        QVERIFY(e.save());
        config::m_rstatus2 g(ymd(2033, 1, 1), QStringLiteral("101"), r.h.org() + r.h.firm());
        g.start();
        g.i_date2->set_value(xbase::value(ymd(2034, 1, 2)));  // a common year and two days
        QVERIFY(!g.save());
        QVERIFY(a.told(QStringLiteral("367 days")));
        QCOMPARE(count(), QStringLiteral("732"));

        auto refusing = std::make_shared<db::trigger_set>();
        refusing->add_before_commit(QStringLiteral("test refusal"), {QStringLiteral("s_rstatus")}, [](const db::commit_event& ev) {
            if (ev.rows.size() > 3)
                throw db::error(db::errc::refused, QStringLiteral("s_rstatus"), {}, QStringLiteral("no room on the disk"));
        });
        program_rules rules(refusing);
        config::m_rstatus1 n(ymd(2035, 1, 1), r.h.org() + r.h.firm());
        n.start();
        n.i_date2->set_value(xbase::value(ymd(2035, 1, 10)));
        n.i_text->setPlainText(QStringLiteral("Fire drill"));
        a.seen.clear();
        QVERIFY(!n.save());
        QVERIFY(a.told(QStringLiteral("no room on the disk")));
        QVERIFY(n.isVisible() || !n.saved());
        QCOMPARE(count(), QStringLiteral("732"));
    }

    // Two desks on the same days: each day keeps one entry, the later write wins.
    void two_desks_on_the_same_days()
    {
        rooms_house r;
        answers a;
        config::m_rstatus1 first(ymd(2030, 8, 1), r.h.org() + r.h.firm());
        config::m_rstatus1 second(ymd(2030, 8, 1), r.h.org() + r.h.firm());
        first.start();
        second.start();
        for (config::m_rstatus1* d : {&first, &second})
            d->i_date2->set_value(xbase::value(ymd(2030, 8, 5)));
        first.i_text->setPlainText(QStringLiteral("Painters in the hall"));
        second.i_text->setPlainText(QStringLiteral("Lift out of order"));
        QVERIFY(first.save());
        QVERIFY(second.save());
        QCOMPARE(stored(r.h, QStringLiteral("SELECT COUNT(*) FROM s_rstatus WHERE rstype = 'H'")), QStringLiteral("5"));
        QCOMPARE(stored(r.h, QStringLiteral("SELECT COUNT(*) FROM s_rstatus WHERE rstype = 'H' AND rsinfo = 'Lift out of order'")),
                 QStringLiteral("5"));
    }
};

QTEST_MAIN(test_room_data)
#include "test_room_data.moc"
