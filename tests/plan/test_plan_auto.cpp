// The room plan's automatic allocation of group reservations and its deferred decision,
// driven through the host window offscreen: which reservations a run takes and in what
// order, the heads held locked until the decision, a head held by another workstation (a
// second process) skipped and counted, a write refused by the room-booking rule rolled back
// with everything still waiting, a revert that gives back the stored rows of all five
// tables, the window that cannot be closed meanwhile and the question when it goes anyway.
#include <QtTest>

#include <QApplication>
#include <QPushButton>
#include <QTextStream>

#include "engines/common/reservation_context.h"
#include "engines/reservation/plan_decision.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/house_fixture.h"
#include "fixtures/test_store.h"
#include "fixtures/workstations.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvform.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

const xbase::date day1 = ymd(2027, 3, 1);

// The rules the programs give every data session, for the sessions made while it lives.
struct program_rules {
    program_rules() { framework::set_session_rules(engines::reservation::session_rules()); }
    ~program_rules() { framework::set_session_rules({}); }
};

// Answers every question in the user's place and records what was asked or told.
struct answers {
    QStringList asked;
    std::function<int(const forms::question&)> pick = [](const forms::question&) { return 1; };
    forms::messages::responder before;
    answers()
    {
        before = forms::messages::set_responder([this](const forms::question& q) {
            asked << (q.row.isEmpty() ? q.caption + u':' + q.message : q.row);
            return pick(q);
        });
    }
    ~answers() { forms::messages::set_responder(before); }
};

QString cell(const xbase::value& v)
{
    if (v.is_text())
        return xbase::rtrim(v.text());
    if (v.is_numeric())
        return v.number().normalized().to_qstring();
    if (v.is_logical())
        return v.logical() ? QStringLiteral("T") : QStringLiteral("F");
    if (v.is_date())
        return QString::number(v.as_date().jdn());
    if (v.is_datetime())
        return QString::number(v.as_datetime().seconds());
    return {};
}

// Every visible row of a cursor in its order, all fields, as the cursor gives them.
QStringList rows_of(db::cursor& c)
{
    QStringList out;
    c.scan({}, [&](db::cursor& r) {
        QStringList f;
        for (int i = 0; i < r.field_count(); ++i)
            f << cell(r.get(i));
        out << f.join(u'|');
        return true;
    });
    return out;
}

// The five tables a decision holds, as this session's cursors show them.
std::map<QString, QStringList> five(db::session& s)
{
    std::map<QString, QStringList> out;
    for (const QString& t : engines::reservation::plan_decision::held_tables()) {
        db::cursor* c = s.find(t);
        if (!c) {
            c = &s.open(t);
            c->set_order(QStringLiteral("lkey"));
        }
        out[t] = rows_of(*c);
    }
    return out;
}

long long stored_bookings(house_fixture& h, const QString& ident)
{
    long long n = 0;
    h.session().read_rows(QStringLiteral("SELECT COUNT(*) FROM s_reser_hq WHERE ident = ?"),
                          {xbase::padr(ident, 17)}, [&](const std::vector<xbase::value>& r) {
                              n = r[0].number().to_int();
                              return false;
                          });
    return n;
}

// A workstation that holds the head of `ident` locked until the start file appears.
int locking_workstation(const QString& root, const QString& ident, const QString& go)
{
    db::session s(std::make_shared<db::installation>(root, house_fixture::schema()));
    db::cursor& c = s.open(QStringLiteral("s_reser"));
    c.set_order(QStringLiteral("lkey"));
    QTextStream out(stdout);
    if (!c.seek(QStringLiteral("001001") + house_fixture::ident(ident), db::seek_mode::exact) || !c.lock()) {
        out << "no lock" << Qt::endl;
        return 1;
    }
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    out << "done" << Qt::endl;
    return 0;
}

}  // namespace

class test_plan_auto : public QObject {
    Q_OBJECT

    // A hostel of three 4-bed rooms and the group reservations of a test.
    struct house {
        program_rules rules;
        house_fixture h;
        house()
        {
            h.house({{QStringLiteral("showf_r"), dec("31")}});
            for (const char* r : {"101", "102", "103"})
                h.room(QString::fromLatin1(r), 4, 1);
        }
        // A group reservation of one path (`persons` for `nights` from `from`) with its
        // day rows; head fields may change what makes it a group booking.
        void group(const QString& id, xbase::date from, int nights, long long persons, const fixtures::row& head = {},
                   const fixtures::row& path = {})
        {
            fixtures::row r{{QStringLiteral("regcode"), QStringLiteral("21")}, {QStringLiteral("store"), QStringLiteral("Y")},
                            {QStringLiteral("quota"), QStringLiteral("1")}, {QStringLiteral("nights"), xbase::decimal(nights)},
                            {QStringLiteral("number"), xbase::decimal(persons)},
                            {QStringLiteral("arrival"), xbase::datetime::from_parts(from, 14)},
                            {QStringLiteral("departure"), xbase::datetime::from_parts(from.add_days(nights), 10)}};
            r.insert(r.end(), head.begin(), head.end());
            h.reservation(id, id.mid(1), house_fixture::guest_no(1), r);
            h.path(id, 1, from, nights, persons, path);
            house_fixture::stay st;
            st.ident = id;
            st.beds = xbase::decimal(persons);
            st.number = persons;
            st.regcode = QStringLiteral("21");
            h.days(st, from, nights);
        }
    };

    std::unique_ptr<plan::a_calendar> open_host(house& x, int nights = 10)
    {
        nelvform::set_installation(x.h.session().inst_ptr());
        auto host = std::make_unique<plan::a_calendar>();
        host->start();
        host->session().set_lock_timeout(200);
        host->set_first_day(day1);
        host->set_nights(nights);
        return host;
    }
    static QPushButton* button(plan::a_calendar& host, const char* name)
    {
        return host.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static bool locked_elsewhere(house_fixture& h, const QString& ident)
    {
        db::session other(h.installation());
        other.set_lock_timeout(50);
        db::cursor& c = other.open(QStringLiteral("s_reser"));
        c.set_order(QStringLiteral("lkey"));
        if (!c.seek(h.org() + h.firm() + house_fixture::ident(ident), db::seek_mode::exact))
            return false;
        const bool got = c.lock();
        return !got;
    }

private slots:
    void init()
    {
        os::clock::set(QDateTime(QDate(2027, 2, 28), QTime(9, 0)));
        framework::g().user.g_aroom = true;
    }
    void cleanup()
    {
        framework::g().user.g_aroom = false;
        os::clock::reset();
        nelvform::set_installation({});
    }

    // Which reservations a run changes and in what order: group bookings counted in
    // occupancy, not allotments, not yet fully allocated, with a night in the period; the
    // longest stays first, then the larger group. Paths outside the period, or of a
    // reservation with a booking locked against changes, stay as they are.
    void selection_and_order()
    {
        house x;
        for (const char* r : {"104", "105", "106", "107", "108", "109", "110", "111", "112", "113", "114"})
            x.h.room(QString::fromLatin1(r), 4, 1);
        x.group(QStringLiteral("G30x5"), day1, 5, 30);
        x.group(QStringLiteral("G20x7"), day1, 7, 20);
        x.group(QStringLiteral("G25x7"), day1, 7, 25);
        x.group(QStringLiteral("NOTGROUP"), day1, 7, 2, {{QStringLiteral("regcode"), QStringLiteral("11")}});
        x.group(QStringLiteral("ALLOT"), day1, 7, 2, {{QStringLiteral("quota"), QStringLiteral("0")}});
        x.group(QStringLiteral("NOSTORE"), day1, 7, 2, {{QStringLiteral("store"), QStringLiteral("N")}});
        x.group(QStringLiteral("DONE"), day1, 7, 2,
                {{QStringLiteral("st_hqrtype"), QStringLiteral("2")}, {QStringLiteral("st_hqbed"), QStringLiteral("2")}});
        x.group(QStringLiteral("HALF"), day1, 3, 2, {{QStringLiteral("st_hqrtype"), QStringLiteral("2")}});
        x.group(QStringLiteral("LATER"), day1.add_days(20), 3, 2);
        // Leaves on the departure date at 10:00: selected, its path not taken.
        x.group(QStringLiteral("LEAVESLATE"), day1.add_days(8), 2, 2);
        x.group(QStringLiteral("EARLY"), day1.add_days(-1), 3, 2);
        x.group(QStringLiteral("FIXED"), day1, 2, 1);
        x.h.booking(QStringLiteral("FIXED"), 1, QStringLiteral("103"), {{QStringLiteral("beds"), dec("1")}, {QStringLiteral("fix"), true}});
        auto host = open_host(x);
        answers a;
        QVERIFY(host->cmd_auto());
        db::cursor& heads = host->session().at(QStringLiteral("s_reser"));
        QStringList got;
        for (long long r : host->decision().heads()) {
            heads.go_record(r);
            got << xbase::rtrim(heads.text(QStringLiteral("ident")));
        }
        QCOMPARE(got, (QStringList{"G25x7", "G20x7", "G30x5", "HALF"}));
        for (const char* id : {"LEAVESLATE", "EARLY", "FIXED", "LATER"})
            QVERIFY2(!locked_elsewhere(x.h, QString::fromLatin1(id)), id);
    }

    // The run allocates in the window's session only: the plan's session holds the bookings
    // and the heads locked, the store has nothing yet; the window is held open until the
    // decision writes everything at once and lets the heads go.
    void allocation_waits_for_the_decision()
    {
        house x;
        x.group(QStringLiteral("G1"), day1, 3, 5);
        // Arrives before the period: its path stays as it is.
        x.group(QStringLiteral("EARLY"), day1.add_days(-1), 3, 2);
        // A booking locked against changes keeps the reservation as it is, and free.
        x.group(QStringLiteral("FIXED"), day1, 2, 1);
        x.h.booking(QStringLiteral("FIXED"), 1, QStringLiteral("103"), {{QStringLiteral("beds"), dec("1")}, {QStringLiteral("fix"), true}});
        auto host = open_host(x);
        QVERIFY(!button(*host, "cmdAuto")->isHidden());
        QVERIFY(!button(*host, "cmdSave")->isHidden());
        QVERIFY(button(*host, "cmdOpt")->isHidden());  // no optimiser in this program
        QVERIFY(!button(*host, "cmdSave")->isEnabled());

        answers a;
        QVERIFY(host->cmd_auto());
        QVERIFY(a.asked.isEmpty());
        engines::reservation::plan_decision& d = host->decision();
        QVERIFY(d.waiting());
        QCOMPARE(int(d.heads().size()), 1);
        QCOMPARE(host->recordstoupdate, d.recordstoupdate());
        QVERIFY(locked_elsewhere(x.h, QStringLiteral("G1")));
        QVERIFY(!locked_elsewhere(x.h, QStringLiteral("FIXED")));
        QVERIFY(!locked_elsewhere(x.h, QStringLiteral("EARLY")));
        QCOMPARE(stored_bookings(x.h, QStringLiteral("G1")), 0LL);
        for (const char* t : {"s_reser_hq", "s_reser_p", "s_reser", "s_reser_d"})
            QVERIFY2(host->session().at(QString::fromLatin1(t)).has_pending(), t);
        QVERIFY(!button(*host, "cmdExit2")->isEnabled());
        QVERIFY(button(*host, "cmdSave")->isEnabled());
        QVERIFY(!button(*host, "cmdOpt")->isEnabled());

        // Its close box and Escape are refused while changes wait.
        host->show();
        QVERIFY(!host->close());
        QTest::keyClick(host.get(), Qt::Key_Escape);
        QVERIFY(host->isVisible());

        // Keep: nothing changes, the locks stay.
        a.pick = [](const forms::question&) { return 3; };
        QCOMPARE(host->cmd_save(), 3);
        QVERIFY(d.waiting());
        QVERIFY(locked_elsewhere(x.h, QStringLiteral("G1")));

        // Write: the bookings of the five persons are stored, the heads free, the window idle.
        a.pick = [](const forms::question&) { return 1; };
        QCOMPARE(host->cmd_save(), 1);
        QVERIFY(!d.waiting());
        QVERIFY(stored_bookings(x.h, QStringLiteral("G1")) > 0);
        QCOMPARE(stored_bookings(x.h, QStringLiteral("EARLY")), 0LL);
        QVERIFY(!locked_elsewhere(x.h, QStringLiteral("G1")));
        // Nothing of the allocation is left behind in any table of the window.
        for (db::cursor* c : host->session().cursors())
            QVERIFY2(c->is_work() || !c->has_pending(), qPrintable(c->alias()));
        long long beds = 0;
        x.h.session().read_rows(QStringLiteral("SELECT SUM(beds) FROM s_reser_hq WHERE ident = ?"),
                                {house_fixture::ident(QStringLiteral("G1"))}, [&](const std::vector<xbase::value>& r) {
                                    beds = r[0].number().to_int();
                                    return false;
                                });
        QCOMPARE(beds, 5LL);
        QVERIFY(button(*host, "cmdExit2")->isEnabled());
        QVERIFY(!button(*host, "cmdSave")->isEnabled());
        QVERIFY(host->close());
    }

    // Groups of one run share the rooms: each is placed around the beds the run gave the
    // ones before it (and around what an earlier run left waiting), so the decision's write
    // passes the room-booking rule and no bed is booked twice.
    void one_run_places_groups_around_each_other()
    {
        house x;
        x.h.room(QStringLiteral("104"), 4, 1);
        x.group(QStringLiteral("G1"), day1, 5, 6);
        x.group(QStringLiteral("G2"), day1.add_days(2), 4, 5);
        auto host = open_host(x);
        answers a;
        QVERIFY(host->cmd_auto());
        QCOMPARE(int(host->decision().heads().size()), 2);
        x.group(QStringLiteral("G3"), day1, 2, 1);
        QVERIFY(host->cmd_auto());
        QCOMPARE(int(host->decision().heads().size()), 3);
        QCOMPARE(stored_bookings(x.h, QStringLiteral("G1")), 0LL);
        QCOMPARE(host->cmd_save(), 1);
        QCOMPARE(a.asked.join(u'/'), QStringLiteral("msg3box1"));
        QVERIFY(!host->decision().waiting());
        std::map<QString, long long> beds;
        x.h.session().read_rows(QStringLiteral("SELECT ident, SUM(beds) FROM s_reser_hq GROUP BY ident"), {},
                                [&](const std::vector<xbase::value>& r) {
                                    beds[xbase::rtrim(r[0].text())] = r[1].number().to_int();
                                    return true;
                                });
        QCOMPARE(beds, (std::map<QString, long long>{{"G1", 6}, {"G2", 5}, {"G3", 1}}));
        // Beds per room and night never above the room's four.
        long long most = 0;
        x.h.session().read_rows(QStringLiteral("SELECT d.regdate, h.room, SUM(h.beds) FROM s_reser_d d JOIN s_reser_hq h "
                                               "ON h.org = d.org AND h.firm = d.firm AND h.ident = d.ident AND "
                                               "h.position = d.position GROUP BY d.regdate, h.room"),
                                {}, [&](const std::vector<xbase::value>& r) {
                                    most = std::max(most, r[2].number().to_int());
                                    return true;
                                });
        QCOMPARE(most, 4LL);
    }

    // A head another workstation (a second process) holds is tried once and skipped; the
    // user is told how many were. A run that changes nothing leaves the window idle.
    void head_in_use_elsewhere_is_skipped()
    {
        house x;
        x.group(QStringLiteral("G1"), day1, 3, 2);
        const QString go = x.h.root() + QStringLiteral("/go");
        fixtures::workstations ws(go);
        QVERIFY(ws.start({x.h.root(), QStringLiteral("G1"), go}));
        QVERIFY(ws.ready());
        auto host = open_host(x);
        answers a;
        QVERIFY(host->cmd_auto());
        QCOMPARE(a.asked.size(), 1);
        QVERIFY2(a.asked[0].endsWith(QLatin1String(" 1")), qPrintable(a.asked[0]));
        QVERIFY(!host->decision().waiting());
        QVERIFY(button(*host, "cmdExit2")->isEnabled());
        QVERIFY(!host->session().at(QStringLiteral("s_reser_hq")).has_pending());
        ws.go();
        const auto done = ws.finish();
        QCOMPARE(done.at(0).exit_code, 0);
        // Once it is free the next run takes it.
        a.asked.clear();
        QVERIFY(host->cmd_auto());
        QVERIFY(a.asked.isEmpty());
        QVERIFY(host->decision().waiting());
    }

    // A write the room-booking rule refuses (another desk stored a booking of the same beds
    // meanwhile) is rolled back whole: nothing stored, everything still waiting, the heads
    // still locked, the user told. Throwing it away gives back the five tables as stored.
    void refused_write_stays_pending_and_revert_restores()
    {
        house x;
        x.group(QStringLiteral("G1"), day1, 3, 4);
        x.group(QStringLiteral("G2"), day1, 2, 4);
        auto host = open_host(x);
        answers a;
        QVERIFY(host->cmd_auto());
        QCOMPARE(int(host->decision().heads().size()), 2);
        // The room the run gave G1 is filled by another desk's reservation.
        db::cursor& hq = host->session().at(QStringLiteral("s_reser_hq"));
        QString room;
        hq.scan({}, [&](db::cursor& r) {
            if (xbase::rtrim(r.text(QStringLiteral("ident"))) == u"G1")
                room = xbase::rtrim(r.text(QStringLiteral("room")));
            return room.isEmpty();
        });
        QVERIFY(!room.isEmpty());
        house_fixture::stay other;
        other.ident = QStringLiteral("OTHER");
        other.beds = dec("4");
        other.number = 4;
        x.h.days(other, day1, 1);
        x.h.booking(QStringLiteral("OTHER"), 1, room, {{QStringLiteral("beds"), dec("4")}});
        const auto with_other = five(x.h.session());

        QCOMPARE(host->cmd_save(), 1);
        QCOMPARE(a.asked.size(), 2);
        QCOMPARE(a.asked[0], QStringLiteral("msg3box1"));
        QVERIFY2(a.asked[1].contains(QLatin1String("could not be written")), qPrintable(a.asked[1]));
        QVERIFY(host->decision().waiting());
        QVERIFY(hq.has_pending());
        QCOMPARE(five(x.h.session()), with_other);
        QVERIFY(locked_elsewhere(x.h, QStringLiteral("G1")));
        QVERIFY(locked_elsewhere(x.h, QStringLiteral("G2")));
        QVERIFY(!button(*host, "cmdExit2")->isEnabled());

        // Throw away: the window's own view of the five tables is the store's again.
        a.pick = [](const forms::question&) { return 2; };
        QCOMPARE(host->cmd_save(), 2);
        QVERIFY(!host->decision().waiting());
        auto seen = five(host->session());
        for (db::cursor* c : host->session().cursors())
            QVERIFY2(c->is_work() || !c->has_pending(), qPrintable(c->alias()));
        QCOMPARE(seen, with_other);
        QVERIFY(!locked_elsewhere(x.h, QStringLiteral("G1")));
    }

    // The write confirms every head's lock first: a head whose lock was let go and that
    // another desk holds now is not written over; nothing is stored and all stays waiting.
    void write_confirms_the_locks()
    {
        house x;
        x.group(QStringLiteral("G1"), day1, 3, 2);
        auto host = open_host(x);
        answers a;
        QVERIFY(host->cmd_auto());
        const long long head = host->decision().heads().at(0);
        host->session().at(QStringLiteral("s_reser")).unlock(head);
        db::session other(x.h.installation());
        db::cursor& theirs = other.open(QStringLiteral("s_reser"));
        QVERIFY(theirs.lock(head));
        QCOMPARE(host->cmd_save(), 1);
        QCOMPARE(a.asked.size(), 2);
        QVERIFY2(a.asked[1].contains(QLatin1String("in use at another workstation")), qPrintable(a.asked[1]));
        QVERIFY(host->decision().waiting());
        QCOMPARE(stored_bookings(x.h, QStringLiteral("G1")), 0LL);
        // Once the other desk lets go, the lock is taken again and the write goes through.
        theirs.unlock(head);
        QCOMPARE(host->cmd_save(), 1);
        QVERIFY(!host->decision().waiting());
        QVERIFY(stored_bookings(x.h, QStringLiteral("G1")) > 0);
    }

    // A window that goes anyway (hidden, as the closing of every window at sign-off leaves
    // it) asks whether to write or to throw away.
    void window_going_asks()
    {
        for (int pick : {1, 2}) {
            house x;
            x.group(QStringLiteral("G1"), day1, 3, 2);
            auto host = open_host(x);
            answers a;
            QVERIFY(host->cmd_auto());
            a.pick = [pick](const forms::question&) { return pick; };
            QVERIFY(host->close());
            QCOMPARE(a.asked, QStringList{"msgauto5"});
            QCOMPARE(stored_bookings(x.h, QStringLiteral("G1")) > 0, pick == 1);
            QVERIFY(!locked_elsewhere(x.h, QStringLiteral("G1")));
        }
    }

    // The day view's undo asks with the newest move's text; "No" keeps everything, and a
    // move of a reservation that is gone keeps its entry.
    void undo_asks_first()
    {
        house x;
        nelvform::set_installation(x.h.session().inst_ptr());
        plan::a_calendar host(QStringLiteral("a_dayview"));
        host.start();
        auto* g = dynamic_cast<plan::a_calendar06*>(host.active_grid());
        QVERIFY(g);
        auto* undo = button(host, "cmdundo");
        QVERIFY(undo && !undo->isHidden() && !undo->isEnabled());
        QCOMPARE(undo->focusPolicy(), Qt::NoFocus);
        QVERIFY(!host.cmd_undo());
        for (const char* t : {"first move", "second move"})
            g->history().append({house_fixture::ident(QStringLiteral("GONE")), QStringLiteral("102"), QStringLiteral("101"),
                                 QStringLiteral("++"), std::nullopt, QString::fromLatin1(t), 1});
        QVERIFY(undo->isEnabled());
        answers a;
        QString message;
        a.pick = [&](const forms::question& q) {
            message = q.caption + u'|' + q.message + u'|' + q.buttons.join(u'/');
            return 2;
        };
        QVERIFY(!host.cmd_undo());
        QCOMPARE(message, QStringLiteral("Undo Room Move|second move|Yes/No"));
        QCOMPARE(g->history().count(), 2);
        a.pick = [](const forms::question&) { return 1; };
        QVERIFY(!host.cmd_undo());
        QCOMPARE(g->history().count(), 2);
        QCOMPARE(a.asked, (QStringList{"msgbox871", "msgbox871"}));
    }

    // The house button switches the plan to another house: holder, rows and move history
    // follow, the period and the pages stay. While changes wait the switch is refused, for
    // the button and for code alike, since it would drop them with their locks.
    void house_switch()
    {
        house x;
        x.h.house({{QStringLiteral("showf_r"), dec("31")}, {QStringLiteral("quota_no"), house_fixture::guest_no(7)}});
        x.h.house_of(QStringLiteral("001"), QStringLiteral("002"),
                     {{QStringLiteral("descript"), QStringLiteral("Harbour")}, {QStringLiteral("quota_no"), house_fixture::guest_no(9)}});
        x.h.insert(QStringLiteral("s_room"), {{QStringLiteral("firm"), QStringLiteral("002")}, {QStringLiteral("room"), QStringLiteral("201")},
                                              {QStringLiteral("bed"), dec("2")}});
        x.group(QStringLiteral("G1"), day1, 3, 2);
        nelvform::set_installation(x.h.session().inst_ptr());
        plan::a_calendar host(QStringLiteral("a_dayview"));
        host.start();
        host.set_first_day(day1);
        host.set_nights(10);
        auto* g = dynamic_cast<plan::a_calendar06*>(host.active_grid());
        auto* firm = host.findChild<nelvcmdfirm*>(QStringLiteral("cmdFirm"));
        QVERIFY(g && firm && firm->isEnabled());
        QCOMPARE(host.guest_r(), house_fixture::guest_no(7));
        const int pages = host.page_total(), rows = g->plan_model().rowCount();
        g->history().append({house_fixture::ident(QStringLiteral("G1")), QStringLiteral("102"), QStringLiteral("101"),
                             QStringLiteral("++"), std::nullopt, QStringLiteral("a move"), 1});
        answers a;
        QVERIFY(host.cmd_auto());
        QVERIFY(!firm->isEnabled());
        QVERIFY(!firm->user(QStringLiteral("001002")));
        QCOMPARE(a.asked.size(), 1);
        QVERIFY2(a.asked[0].contains(QLatin1String("before switching")), qPrintable(a.asked[0]));
        QCOMPARE(host.cfirm, QStringLiteral("001"));
        QVERIFY(host.decision().waiting());
        QVERIFY(host.session().at(QStringLiteral("s_reser_hq")).has_pending());

        a.pick = [](const forms::question&) { return 2; };
        QCOMPARE(host.cmd_save(), 2);
        QVERIFY(firm->isEnabled());
        QVERIFY(firm->user(QStringLiteral("001002")));
        QCOMPARE(host.cfirm, QStringLiteral("002"));
        QCOMPARE(host.guest_r(), house_fixture::guest_no(9));
        QCOMPARE(host.first_day(), day1);
        QCOMPARE(host.nights(), 10);
        QCOMPARE(host.page_total(), pages);
        QVERIFY(g->history().empty());
        QVERIFY(g->plan_model().rowCount() != rows);
        QVERIFY2(firm->text().contains(QLatin1String("Harbour")), qPrintable(firm->text()));
        QVERIFY2(host.windowTitle().contains(QLatin1String("Harbour")), qPrintable(host.windowTitle()));
    }

    // Without the right, or in a house the user's list leaves out, nothing runs; nor while
    // changes of the optimiser wait.
    void rights()
    {
        house x;
        x.group(QStringLiteral("G1"), day1, 3, 2);
        auto host = open_host(x);
        answers a;
        framework::g().user.g_aroom = false;
        QVERIFY(!host->cmd_auto());
        framework::g().user.g_aroom = true;
        framework::g().user.g_limitfirm = QStringLiteral("002002");
        QVERIFY(!host->cmd_auto());
        framework::g().user.g_limitfirm.clear();
        // Changes of the optimiser wait: the automatic allocation stays off until the decision.
        db::cursor& heads = host->session().at(QStringLiteral("s_reser"));
        QVERIFY(heads.seek(x.h.org() + x.h.firm() + house_fixture::ident(QStringLiteral("G1"))));
        QVERIFY(heads.lock());
        host->decision().hold({heads.recno()}, engines::reservation::plan_decision::origin::optimiser);
        QVERIFY(!button(*host, "cmdAuto")->isEnabled());
        QVERIFY(button(*host, "cmdOpt")->isEnabled());
        QVERIFY(!host->cmd_auto());
        host->decision().revert();
        QVERIFY(button(*host, "cmdAuto")->isEnabled());
        QCOMPARE(a.asked.size(), 2);
        for (const QString& m : a.asked)
            QVERIFY2(m.contains(QLatin1String("may not allocate")), qPrintable(m));
        QVERIFY(!host->decision().waiting());
    }
};

int main(int argc, char** argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "helper") {
        QCoreApplication app(argc, argv);
        return locking_workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                   QString::fromLocal8Bit(argv[4]));
    }
    QApplication app(argc, argv);
    test_plan_auto t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_plan_auto.moc"
