// The room allocation optimiser over a room plan, driven offscreen: the score and the pieces
// of the window, the candidates and their orders (a custom rule, a failing one), a run whose
// changes stay pending in the plan and a Reset that gives every row back as stored, a
// rebuild that fails and keeps the path's persons and room-type demand, reservations it
// must not touch, and a head another workstation holds.
#include <QtTest>

#include <map>

#include <QDir>
#include <QFile>

#include "engines/common/reservation_context.h"
#include "engines/reservation/derivation_error.h"
#include "engines/reservation/reser_nights.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/house_fixture.h"
#include "fixtures/test_store.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "plan/m_optimize.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using engines::availability::room_matrix;
using plan::m_optimize;
using xbase::date;
using xbase::decimal;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
const date monday = ymd(2027, 3, 1);

// One bed-view row from a picture: "." free, "x" occupied, "f" a fill-up bed-night.
room_matrix::row bed_row(const QString& picture)
{
    room_matrix::row r;
    for (int i = 0; i < picture.size(); ++i) {
        if (picture[i] == u'.')
            continue;
        r.days[size_t(i)].day = s("X");
        r.days[size_t(i)].bgcolor = picture[i] == u'f' ? m_optimize::fill_colour : 1000;
    }
    return r;
}

// A house of 4-bed rooms and group reservations of type "21", each with one path, its day
// rows and its room bookings.
// The rules the programs give every data session, for the sessions made while it lives.
struct program_rules {
    program_rules() { framework::set_session_rules(engines::reservation::session_rules()); }
    ~program_rules() { framework::set_session_rules({}); }
};

struct plan_desk {
    program_rules rules;
    house_fixture h;
    std::unique_ptr<plan::a_calendar> host;

    // A hostel that books the beds still needed (not whole rooms) and counts the others'.
    plan_desk()
    {
        h.house({{s("showf_r"), dec("30")}, {s("bookroom"), s("N")}});
        framework::g().user.g_aoptim = true;
        framework::g().user.g_user = s("ANNA      ");
    }
    ~plan_desk()
    {
        host.reset();
        nelvform::set_installation({});
        framework::g().user.g_aoptim = false;
    }
    void group(const char* ident, date from, int nights, int persons, const std::vector<std::pair<const char*, int>>& rooms,
               const fixtures::row& path_fields = {}, const fixtures::row& head_fields = {})
    {
        fixtures::row head{{s("regcode"), s("21")}, {s("store"), s("Y")},         {s("quota"), s("1")},
                           {s("nights"), decimal(nights)}, {s("number"), decimal(persons)}, {s("reduce_q"), s("Y")},
                           {s("st_hqbed"), s("2")},  {s("st_hqrtype"), s("2")}};
        head.insert(head.end(), head_fields.begin(), head_fields.end());
        h.reservation(s(ident), s(ident), house_fixture::guest_no(1), head);
        int booked = 0;
        for (const auto& r : rooms)
            booked += r.second;
        fixtures::row path{{s("bedsbooked"), decimal(booked)}, {s("r1"), decimal(booked)}, {s("st_hqbed"), s("2")},
                           {s("rtb1"), decimal(1)}};
        path.insert(path.end(), path_fields.begin(), path_fields.end());
        h.path(s(ident), 1, from, nights, persons, path);
        house_fixture::stay st;
        st.ident = s(ident);
        st.beds = decimal(persons);
        st.number = persons;
        st.regcode = s("21");
        h.days(st, from, nights);
        for (const auto& [room, beds] : rooms)
            h.booking(s(ident), 1, s(room), {{s("beds"), decimal(beds)}, {s("b1"), decimal(beds)}, {s("sex"), s("3")}, {s("mix"), true}});
    }
    // The plan on the house from `first` for `nights` days, on its bed plan.
    void open(date first, int nights)
    {
        nelvform::set_installation(h.session().inst_ptr());
        host = std::make_unique<plan::a_calendar>();
        host->start();
        host->set_first_day(first);
        host->set_nights(nights);
    }
    db::cursor& c(const char* alias) { return host->session().at(s(alias)); }
    nelvcmdbutton* button(const char* name) { return host->findChild<nelvcmdbutton*>(s(name)); }
    // A reservation's room bookings as the plan's session holds them, "room:beds" by room.
    QString booked(const char* ident)
    {
        QStringList out;
        db::cursor& b = c("s_reser_hq");
        db::order_guard g(b);
        b.set_order(s("lkey"));
        b.scan({}, [&](db::cursor& r) {
            if (xbase::rtrim(r.text(s("ident"))) == s(ident))
                out << xbase::rtrim(r.text(s("room"))) + u':' + r.number(s("beds")).normalized().to_qstring();
            return true;
        });
        return out.join(u',');
    }
    // Room bookings of the reservation wait to be written (taken apart and made anew).
    bool touched(const char* ident)
    {
        db::cursor& b = c("s_reser_hq");
        const int f = b.field_index(s("ident"));
        for (const db::pending_image& p : b.pending_images())
            for (const auto* v : {&p.stored, &p.current})
                if (!v->empty() && xbase::rtrim((*v)[size_t(f)].text()) == s(ident))
                    return true;
        return false;
    }
    bool seek_path(const char* ident)
    {
        const QString key = h.org() + h.firm() + house_fixture::ident(s(ident));
        return c("s_reser").seek(key, db::seek_mode::exact) && c("s_reser_p").seek(key + s("  1"));
    }
    QString pv(const char* f) { return c("s_reser_p").number(s(f)).normalized().to_qstring(); }
    bool any_pending()
    {
        for (const char* a : {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_d", "s_reser_bo"})
            if (db::cursor* x = host->session().find(s(a)); x && x->has_pending())
                return true;
        return false;
    }
};

}  // namespace

class test_optimize : public QObject {
    Q_OBJECT

private slots:
    void init() { os::clock::set(QDateTime(QDate(2027, 2, 20), QTime(9, 0))); }
    void cleanup() { os::clock::reset(); }

    // n free nights in a run weigh n³/1000, exactly; occupied and fill-up bed-nights apart.
    void score_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("score");
        QTest::addColumn<int>("occupied");
        QTest::addColumn<int>("fill");
        const QString free31(31, u'.');
        QString middle = free31;
        middle[15] = u'x';
        QTest::newRow("one bed free 31 days") << QStringList{free31} << 31 << s("    29.79") << 0 << 0;
        QTest::newRow("one night in the middle") << QStringList{middle} << 31 << s("     6.75") << 1 << 0;
        QTest::newRow("no free cell") << QStringList{QString(31, u'x')} << 31 << s("     0.00") << 31 << 0;
        // runs stop at the row's end and at the days counted
        QTest::newRow("rows apart, fill-up") << QStringList{s("..ff..x"), s("xxx....")} << 7 << s("     0.08") << 4 << 2;
        QTest::newRow("0 days counts as 1") << QStringList{s(".x")} << 0 << s("     0.00") << 0 << 0;
    }
    void score()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, days);
        std::vector<room_matrix::row> made;
        for (const QString& p : rows)
            made.push_back(bed_row(p));
        std::vector<const room_matrix::row*> view;
        for (const auto& r : made)
            view.push_back(&r);
        const m_optimize::figures f = m_optimize::score(view, days);
        QTEST(f.score_text(), "score");
        QTEST(int(f.occupied), "occupied");
        QTEST(int(f.fill), "fill");
        if (days == 0)
            QCOMPARE(f.runs[1], 1LL);
    }

    // Pieces end on Sundays (mode 2), on Fridays and Sundays (mode 3); the last on the window's end.
    void pieces_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<date>("start");
        QTest::addColumn<date>("end");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 1 << ymd(2027, 3, 3) << ymd(2027, 3, 17) << s("3-17");
        QTest::newRow("weeks from a Wednesday") << 2 << ymd(2027, 3, 3) << ymd(2027, 3, 17) << s("3-7 8-14 15-17");
        QTest::newRow("weeks ending on a Sunday") << 2 << monday << ymd(2027, 3, 14) << s("1-7 8-14");
        QTest::newRow("working days and weekends") << 3 << monday << ymd(2027, 3, 14) << s("1-5 6-7 8-12 13-14");
        QTest::newRow("from a Saturday") << 3 << ymd(2027, 3, 6) << ymd(2027, 3, 9) << s("6-7 8-9");
        QTest::newRow("other mode") << 4 << monday << ymd(2027, 3, 14) << QString();
    }
    void pieces()
    {
        QFETCH(int, mode);
        QFETCH(date, start);
        QFETCH(date, end);
        QStringList got;
        for (const auto& [a, b] : m_optimize::pieces(mode, start, end))
            got << QStringLiteral("%1-%2").arg(a.day()).arg(b.day());
        QTEST(got.join(u' '), "expected");
    }

    // The candidates: type "2.", counting in occupancy, bookings, with a day row in the
    // period; in the order of the rule; a rule that fails gives "nights" and is logged.
    void candidates_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nights") << s("nights") << s("nights") << s("C A B");
        QTest::newRow("no rule") << QString() << s("nights") << s("C A B");
        QTest::newRow("total") << s("total") << s("total") << s("C B A");
        QTest::newRow("expression") << s("number * 2") << s("rule") << s("B C A");
        QTest::newRow("text expression") << s("UPPER(match1)") << s("rule") << s("C B A");
        QTest::newRow("failing expression") << s("nosuchfield + 1") << s("nights") << s("C A B");
        QTest::newRow("kinds that do not compare") << s("IIF(number > 25, 1, \"a\")") << s("nights") << s("C A B");
    }
    void candidates()
    {
        QFETCH(QString, rule);
        house_fixture h;
        h.house();
        const auto head = [&](const char* id, int nights, int persons, fixtures::row more, date from = monday) {
            fixtures::row f{{s("regcode"), s("21")}, {s("store"), s("Y")}, {s("quota"), s("1")}, {s("match1"), s(id)},
                            {s("nights"), decimal(nights)}, {s("number"), decimal(persons)}};
            for (auto& m : more)
                for (auto& x : f)
                    if (x.first == m.first)
                        x.second = m.second;
            h.reservation(s(id), s(id), house_fixture::guest_no(1), f);
            house_fixture::stay st;
            st.ident = s(id);
            h.days(st, from, nights);
        };
        head("A", 7, 20, {});
        head("B", 5, 30, {});
        head("C", 7, 25, {});
        head("D", 9, 40, {{s("regcode"), s("12")}});
        head("E", 9, 40, {{s("store"), s("N")}});
        head("F", 9, 40, {{s("quota"), s("0")}});
        head("G", 9, 40, {}, ymd(2027, 4, 1));
        h.open_cursors();
        engines::reservation::reser_nights::request r{h.key(), monday, monday.add_days(6), false, rule};
        const engines::common::reservation_context logged(h.session(), nullptr, s("s_reser"), framework::g());
        const auto res = engines::reservation::reser_nights::build(h.session(), r, &logged);
        QTEST(res.order, "order");
        QStringList got;
        db::cursor& w = h.session().at(engines::reservation::reser_nights::alias);
        for (w.go_top(); !w.eof(); w.skip())
            got << xbase::rtrim(w.text(s("ident")));
        QTEST(got.join(u' '), "expected");
        QCOMPARE(res.count, 3LL);
        // The rule read a copy: the heads are as stored.
        QVERIFY(!h.session().at(s("s_reser")).has_pending());
        QFETCH(QString, order);
        const bool fell_back = order == u"nights" && !rule.isEmpty() && rule != u"nights";
        QCOMPARE(!res.rule_error.isEmpty(), fell_back);
        QFile log(QDir(engines::reservation::derivation_error::log_folder(h.session().inst())).filePath(s("nelverror.txt")));
        QCOMPARE(log.exists() && log.open(QIODevice::ReadOnly) && log.readAll().contains("s_reser_nights"), fell_back);
        // The next period's build refills the cursor: the first period's heads are gone.
        const engines::reservation::reser_nights::request later{h.key(), ymd(2027, 4, 1), ymd(2027, 4, 7), false, rule};
        QCOMPARE(engines::reservation::reser_nights::build(h.session(), later).count, 1LL);
        got.clear();
        for (w.go_top(); !w.eof(); w.skip())
            got << xbase::rtrim(w.text(s("ident")));
        QCOMPARE(got.join(u' '), s("G"));
    }

    // A run rebuilds the group allocations and holds everything pending in the plan; Reset
    // gives back every row as stored, the day rows included, and estimates afresh.
    // Reservations the run must not touch: a locked booking, a checked-in path, a stay
    // beyond the window, one of a type outside the candidates.
    void run_and_reset()
    {
        plan_desk d;
        for (const char* r : {"101", "102", "103", "104", "105", "106"})
            d.h.room(s(r), 4, 1);
        // Groups take rooms no one else uses; G1 and G2 split where the engine, taking the
        // free rooms in order, does not put them again. The others are not to be touched.
        d.group("G1", monday, 3, 4, {{"105", 2}, {"106", 2}});
        d.group("G2", monday.add_days(1), 2, 2, {{"103", 1}, {"106", 1}});
        d.group("FIX", monday, 2, 1, {{"104", 1}});
        d.h.raw_sql(s("hqvar"), s("UPDATE s_reser_hq SET fix = 1 WHERE ident LIKE 'FIX%'"));
        d.group("IN", monday, 2, 1, {{"104", 1}}, {{s("checkio"), s("1")}});
        d.group("LONG", monday, 9, 1, {{"104", 1}});
        d.group("TYPE", monday, 2, 1, {{"104", 1}}, {}, {{s("regcode"), s("12")}});
        d.open(monday, 14);
        const QString before_fix = d.booked("FIX"), before_in = d.booked("IN"), before_long = d.booked("LONG"),
                      before_type = d.booked("TYPE");
        m_optimize dlg(d.host->first_day(), d.host->last_day(), *d.host);
        const QString opening = dlg.findChild<nelvtextbox*>(s("i_est2"))->text();
        QVERIFY(!opening.trimmed().isEmpty());
        QVERIFY(dlg.findChild<nelvtextbox*>(s("i_est1"))->text().trimmed().isEmpty());
        QVERIFY(!dlg.findChild<nelvcmdbutton*>(s("cmdreset"))->isEnabled());

        dlg.findChild<nelvcombobox*>(s("i_weekly"))->setCurrentText(s("2"));
        dlg.cmdstart_click();
        QVERIFY(dlg.failed_heads.empty());
        // The run's record of its engine calls: each group's path taken apart with its
        // numbers, then rebuilt, each head's room status after either; the others not there.
        {
            using call = m_optimize::engine_call;
            std::map<long long, QString> by_path;
            int statuses = 0;
            for (const call& c : dlg.last_calls) {
                if (c.what == call::status)
                    ++statuses;
                else
                    by_path[c.path] += c.what == call::take_apart ? (c.flag ? u'T' : u't') : u'R';
            }
            QCOMPARE(by_path.size(), size_t(2));
            for (const auto& [path, calls] : by_path)
                QCOMPARE(calls, s("TR"));
            QCOMPARE(statuses, 4);
        }
        for (const char* g : {"G1", "G2"}) {
            QVERIFY(d.seek_path(g));
            QCOMPARE(d.c("s_reser_p").number(s("bedsbooked")), d.c("s_reser_p").number(s("number")));
            QVERIFY(!d.booked(g).isEmpty());
            QCOMPARE(d.c("s_reser_p").text(s("st_hqbed")), s("2"));
        }
        QVERIFY(d.booked("G1") != s("105:2,106:2"));
        QVERIFY(d.booked("G2") != s("103:1,106:1"));
        QCOMPARE(d.booked("FIX"), before_fix);
        QCOMPARE(d.booked("IN"), before_in);
        QCOMPARE(d.booked("LONG"), before_long);
        QCOMPARE(d.booked("TYPE"), before_type);
        QVERIFY(d.any_pending());
        QCOMPARE(d.host->recordstoupdate.split(u' ', Qt::SkipEmptyParts).size(), 2);
        QVERIFY(d.host->decision().waiting());
        QVERIFY(d.button("cmdSave")->isEnabled());
        QVERIFY(!d.button("cmdExit2")->isEnabled());
        QVERIFY(dlg.findChild<nelvcmdbutton*>(s("cmdreset"))->isEnabled());
        QCOMPARE(dlg.findChild<nelvtextbox*>(s("i_est1"))->text(), opening);
        // Changed heads stay locked for this session
        QVERIFY(d.seek_path("G1"));
        QVERIFY(d.c("s_reser").is_locked());

        dlg.cmdreset_click();
        QVERIFY(!d.any_pending());
        QCOMPARE(d.booked("G1"), s("105:2,106:2"));
        QCOMPARE(d.booked("G2"), s("103:1,106:1"));
        QVERIFY(d.host->recordstoupdate.isEmpty());
        QVERIFY(!d.host->decision().waiting());
        QVERIFY(!d.button("cmdSave")->isEnabled());
        QCOMPARE(dlg.findChild<nelvtextbox*>(s("i_est2"))->text(), opening);
        QVERIFY(dlg.findChild<nelvtextbox*>(s("i_est1"))->text().trimmed().isEmpty());
        QVERIFY(!dlg.findChild<nelvcmdbutton*>(s("cmdreset"))->isEnabled());
        QVERIFY(d.seek_path("G1"));
        QVERIFY(!d.c("s_reser").is_locked());
        // the day rows read through the session equal the stored ones
        long long stored = 0, shown = 0;
        d.host->session().read_rows(s("SELECT COUNT(*) FROM s_reser_d"), {}, [&](const std::vector<xbase::value>& r) {
            stored = r[0].number().to_int();
            return false;
        });
        db::cursor& days = d.c("s_reser_d");
        shown = days.count();
        QCOMPARE(shown, stored);
    }

    // A path whose rebuild fails keeps its persons, beds and pairs, and reserves its room
    // types by requests, the greater of what it requested and booked.
    void failed_rebuild_keeps_persons()
    {
        framework::g().inst.g_rtex = true;
        plan_desk d;
        d.h.room(s("101"), 2, 1);
        // three persons in a house of two beds, booked as type 1, type 9 requested twice
        d.group("BIG", monday, 2, 3, {{"101", 2}},
                {{s("rtr9"), decimal(2)}, {s("nbrt12"), decimal(3)}, {s("d12"), decimal(1)}});
        d.open(monday, 7);
        m_optimize dlg(d.host->first_day(), d.host->last_day(), *d.host);
        dlg.findChild<nelvcombobox*>(s("i_weekly"))->setCurrentText(s("1"));
        dlg.cmdstart_click();
        framework::g().inst.g_rtex = false;
        QCOMPARE(dlg.failed_heads.size(), size_t(1));
        QVERIFY(d.seek_path("BIG"));
        QCOMPARE(d.booked("BIG"), QString());
        for (const auto& [f, v] : {std::pair{"number", "3"}, {"n1", "3"}, {"beds", "3"}, {"b1", "3"}, {"d12", "1"},
                                   {"rtr1", "1"}, {"rtr9", "2"}, {"nbrt12", "3"}, {"bedsbooked", "0"}})
            QVERIFY2(d.pv(f) == s(v), f);
        // its day rows reserve the types
        db::cursor& days = d.c("s_reser_d");
        const QString key = d.h.org() + d.h.firm();
        long long rows = 0;
        days.scan({}, [&](db::cursor& r) {
            if (xbase::rtrim(r.text(s("ident"))) != u"BIG")
                return true;
            ++rows;
            if (r.number(s("rt1")) != decimal(1) || r.number(s("rt9")) != decimal(2))
                rows = -100;
            return true;
        });
        Q_UNUSED(key);
        QCOMPARE(rows, 2LL);
        QVERIFY(d.host->recordstoupdate.size() > 0);
    }

    // Delete only: persons kept, beds equal persons; the changes pending as after a run.
    void take_apart_only()
    {
        plan_desk d;
        d.h.room(s("101"), 4, 1);
        d.group("G1", monday, 2, 3, {{"101", 3}}, {{s("bfill"), decimal(1)}, {s("beds"), decimal(4)}});
        d.open(monday, 7);
        m_optimize dlg(d.host->first_day(), d.host->last_day(), *d.host);
        dlg.findChild<nelvcombobox*>(s("i_weekly"))->setCurrentText(s("1"));
        dlg.cmddel_click();
        QVERIFY(d.seek_path("G1"));
        QCOMPARE(d.booked("G1"), QString());
        QCOMPARE(d.pv("number"), s("3"));
        QCOMPARE(d.pv("beds"), s("3"));
        QCOMPARE(d.pv("b1"), s("3"));
        QVERIFY(d.any_pending());
        QVERIFY(d.button("cmdSave")->isEnabled());
        // The runs' candidate cursor goes with the dialog.
        dlg.cmdclose_click();
        QVERIFY(!d.host->session().is_open(engines::reservation::reser_nights::alias));
    }

    // The guest-code bounds take the heads whose guest's code lies between them, as far as
    // each bound reaches; without bounds every head is taken.
    void guest_code_bounds()
    {
        struct c {
            const char* lower;
            const char* upper;
            const char* taken;
        };
        const c cases[] = {
            {"", "", "A B C"}, {"B", "", "B C"}, {"", "B", "A B"}, {"B", "B", "B"}, {"B2", "C", "B C"}, {" ", "  ", "A B C"},
        };
        for (const c& k : cases) {
            plan_desk d;
            d.h.room(s("101"), 4, 1);
            d.h.room(s("102"), 4, 1);
            int n = 0;
            for (const char* g : {"A", "B", "C"}) {
                const QString guest = house_fixture::guest_no(++n);
                d.h.guest(guest, QString::fromLatin1(g) + QString::number(n));
                d.group(g, monday, 2, 1, {{n == 3 ? "102" : "101", 1}}, {}, {{s("guest_g"), guest}});
            }
            d.open(monday, 7);
            m_optimize dlg(d.host->first_day(), d.host->last_day(), *d.host);
            dlg.calloptimize(1, monday, monday.add_days(6), s(k.lower), s(k.upper), 0, true, false);
            QStringList taken;
            for (const char* g : {"A", "B", "C"})
                if (d.touched(g))
                    taken << s(g);
            QVERIFY2(taken.join(u' ') == s(k.taken), qPrintable(s(k.lower) + u'|' + s(k.upper) + u' ' + taken.join(u' ')));
        }
    }

    // Groups rebuilt one after the other in a run count each other's new beds, which wait
    // unwritten in the plan's session: no room holds more than its beds on a night.
    void rebuilt_groups_do_not_overbook()
    {
        plan_desk d;
        for (int r = 101; r <= 108; ++r)
            d.h.room(QString::number(r), 6, 1);
        d.group("SCHOOL", monday, 4, 9, {{"104", 3}, {"106", 3}, {"108", 3}});
        d.group("CHOIR", monday.add_days(1), 2, 6, {{"105", 3}, {"107", 3}});
        d.open(monday, 7);
        m_optimize dlg(d.host->first_day(), d.host->last_day(), *d.host);
        dlg.cmdstart_click();
        QVERIFY(dlg.failed_heads.empty());
        QVERIFY(d.booked("SCHOOL") != s("104:3,106:3,108:3"));
        std::map<QString, long long> beds;  // both stay on Tuesday and Wednesday
        for (const char* g : {"SCHOOL", "CHOIR"})
            for (const QString& e : d.booked(g).split(u',', Qt::SkipEmptyParts))
                beds[e.section(u':', 0, 0)] += e.section(u':', 1).toLongLong();
        for (const auto& [room, n] : beds)
            QVERIFY2(n <= 6, qPrintable(room));
    }

    // The keyboard: the window boxes keep to the plan's period; Enter in a box runs the
    // optimisation, Escape closes; the changes wait.
    void keys()
    {
        plan_desk d;
        d.h.room(s("101"), 4, 1);
        d.h.room(s("102"), 4, 1);
        d.group("G1", monday, 2, 2, {{"102", 2}});
        d.open(monday, 7);
        m_optimize dlg(d.host->first_day(), d.host->last_day(), *d.host);
        dlg.show();
        dlg.set_window(monday.add_days(-5), monday.add_days(40));
        QCOMPARE(dlg.window_start(), monday);
        QCOMPARE(dlg.window_end(), monday.add_days(7));
        QWidget* group = dlg.findChild<QWidget*>(s("i_group"));
        group->setFocus();
        QTest::keyClick(group, Qt::Key_Return);
        QVERIFY(d.host->decision().waiting());
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QVERIFY(d.host->decision().waiting());
    }

    // A head another workstation holds is passed over; the others are rebuilt.
    void head_locked_elsewhere()
    {
        plan_desk d;
        for (const char* r : {"101", "102", "103", "104"})
            d.h.room(s(r), 4, 1);
        d.group("G1", monday, 2, 2, {{"101", 1}, {"102", 1}});
        d.group("G2", monday, 2, 2, {{"103", 1}, {"104", 1}});
        d.open(monday, 7);
        db::session other(d.h.session().inst_ptr());
        db::cursor& heads = other.open(s("s_reser"), s("s_reser"));
        heads.set_order(s("lkey"));
        QVERIFY(heads.seek(d.h.org() + d.h.firm() + house_fixture::ident(s("G1")), db::seek_mode::exact));
        QVERIFY(heads.lock());
        d.host->session().set_lock_timeout(50);
        m_optimize dlg(d.host->first_day(), d.host->last_day(), *d.host);
        dlg.findChild<nelvcombobox*>(s("i_weekly"))->setCurrentText(s("1"));
        dlg.cmdstart_click();
        QCOMPARE(d.booked("G1"), s("101:1,102:1"));
        QVERIFY(!d.touched("G1"));
        QVERIFY(d.booked("G2") != s("103:1,104:1"));
        QCOMPARE(d.host->recordstoupdate.split(u' ', Qt::SkipEmptyParts).size(), 1);
        heads.unlock();
    }
};

QTEST_MAIN(test_optimize)
#include "test_optimize.moc"
