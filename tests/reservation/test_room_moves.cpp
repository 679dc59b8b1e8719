// Room moves and direct booking through the rooms page of a reservation form: the quick
// reservation's booking of one room, the jump to a room, and the move of a path's booking
// to another room or other beds, with what it keeps, when it refuses or takes itself back,
// what it reports, a move while another workstation edits the reservation, and desks in
// processes of their own moving bookings into the same beds.
#include <QtTest>

#include <map>

#include <QTextStream>

#include "data/schema_loader.h"
#include "desk_api/reser_operations.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "fixtures/workstations.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/general_procedures.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/startup.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reser_desk.h"
#include "reservation/form/s_reser.h"
#include "reservation/reservation_forms.h"
#include "reservation/rooms/rooms_page.h"
#include "reservation/rooms/s_reser_room.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using reservation::s_reser;
using reservation::s_reser_room;
using result = desk_api::move_outcome::result;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const xbase::date june10 = ymd(2030, 6, 10);

// A house with rooms of the given bed counts; reservation R1 (and R2 for the others)
// over three nights from June 10th.
struct desk : fixtures::form_desk {
    struct booking {
        QString room;
        int guests = 0, fill = 0;
        QString info;
        bool fix = false;
        QString checkio = s(" ");
        std::array<int, 6> groups{};   // beds of gender groups 1..6 (a split path)
    };

    explicit desk(const fixtures::row& house = {}, const std::vector<std::pair<const char*, int>>& rooms = {})
    {
        h.house(fixtures::joined({{s("showf_r"), dec("30")}}, house));
        for (const auto& [room, beds] : rooms)
            h.room(s(room), beds, 1);
        reser_test::counting_type(h);
        for (int g : {1, 2})
            h.guest(house_fixture::guest_no(g), s("ST"), {{s("name1"), QStringLiteral("Guest %1").arg(g)}});
        note = [](const forms::question& q) { return q.row + u' ' + q.message; };
        ready();
    }

    // A stored reservation `tag` whose first path holds `b` (counters as the grid keeps
    // them in a hostel: beds = guests + fill-up beds).
    void stored(const char* tag, int number, const booking& b, const fixtures::row& path = {}, const fixtures::row& head = {})
    {
        const QString id = s(tag);
        fixtures::row hr{{s("match1"), id}, {s("number"), xbase::decimal(number)}, {s("regcode"), s("01")},
                         {s("store"), s("Y")}, {s("quota"), s("1")}, {s("reduce_q"), s("Y")}};
        hr.insert(hr.end(), head.begin(), head.end());
        h.reservation(id, id.mid(1), house_fixture::guest_no(1), hr);
        const int held = b.guests + b.fill;
        fixtures::row pr{{s("beds"), xbase::decimal(held)},       {s("b1"), xbase::decimal(0)},
                         {s("n1"), xbase::decimal(0)},             {s("bedsbooked"), xbase::decimal(held)},
                         {s("bfill"), xbase::decimal(b.fill)},     {s("st_hqbed"), s("2")}};
        pr.insert(pr.end(), path.begin(), path.end());
        h.path(id, 1, june10, 3, number, pr);
        house_fixture::stay st;
        st.ident = id;
        st.beds = xbase::decimal(held);
        st.number = number;
        h.days(st, june10, 3);
        fixtures::row br{{s("beds"), xbase::decimal(b.guests)}, {s("bfill"), xbase::decimal(b.fill)}, {s("info"), b.info},
                         {s("fix"), xbase::value(b.fix)}, {s("checkio"), b.checkio},
                         {s("match1r"), xbase::padr(s("Anna Gast"), 57) + s("VIP")}, {s("rtypeused"), s("*")},
                         {s("mix"), xbase::value(true)}};
        for (int k = 1; k <= 6; ++k)
            br.push_back({QStringLiteral("b%1").arg(k), xbase::decimal(b.groups[size_t(k - 1)])});
        if (!b.room.isEmpty())
            h.booking(id, 1, b.room, br);
    }

    // A reservation form on `tag`, hidden as the callers use it.
    std::unique_ptr<s_reser> open(const char* tag = "R1")
    {
        const xbase::value args[] = {xbase::value(s("001")), xbase::value(s("001"))};
        std::unique_ptr<s_reser> f(dynamic_cast<s_reser*>(forms::form_registry::make(s("s_reser"), args)));
        record = record_of(*f, tag);
        return f;
    }
    int record_of(s_reser& f, const char* tag)
    {
        db::cursor& k = f.session().at(s("s_reser1"));
        k.seek(s("001001") + house_fixture::ident(s(tag)), db::seek_mode::exact);
        return int(k.recno());
    }
    int record = 0;

    desk_api::move_outcome move(s_reser& f, const char* from, const char* to, const char* bedkey = "999",
                             bool locked = false, bool checked_in = false, std::optional<QString> rt = std::nullopt)
    {
        desk_api::move_request r;
        r.record = record;
        r.position = 1;
        r.oldroom = s(from);
        r.newroom = s(to);
        r.bedkey = s(bedkey);
        r.setnewrt = std::move(rt);
        r.move_locked = locked;
        r.move_checked_in = checked_in;
        desk_api::reser_operations* ops = &f;
        return ops->move_room(r);
    }

    // The stored booking of `tag` in `room` as "beds+fill/info/lock/check-in", or "-".
    QString stored_booking(const char* tag, const char* room)
    {
        QString out = s("-");
        h.session().read_rows(s("SELECT beds, bfill, info, fix, checkio FROM s_reser_hq WHERE ident = ? AND room = ?"),
                              {house_fixture::ident(s(tag)), xbase::padr(s(room), 9)},
                              [&](const std::vector<xbase::value>& r) {
                                  out = r[0].number().normalized().to_qstring() + u'+' + r[1].number().normalized().to_qstring()
                                        + u'/' + r[2].text().trimmed() + u'/' + (r[3].logical() ? s("F") : QString()) + u'/'
                                        + r[4].text().trimmed();
                                  return false;
                              });
        return out;
    }
    // Name, VIP code, mixing flag and type used of the stored booking.
    QString stored_marks(const char* tag, const char* room)
    {
        QString out = s("-");
        h.session().read_rows(s("SELECT match1r, mix, rtypeused FROM s_reser_hq WHERE ident = ? AND room = ?"),
                              {house_fixture::ident(s(tag)), xbase::padr(s(room), 9)},
                              [&](const std::vector<xbase::value>& r) {
                                  out = r[0].text().left(57).trimmed() + u'/' + r[0].text().mid(57, 3) + u'/'
                                        + (r[1].logical() ? s("mix") : QString()) + u'/' + r[2].text().trimmed();
                                  return false;
                              });
        return out;
    }
    QString stored_path(const char* tag, const char* fields)
    {
        QString out;
        h.session().read_rows(QStringLiteral("SELECT %1 FROM s_reser_p WHERE ident = ?").arg(s(fields)), {house_fixture::ident(s(tag))},
                              [&](const std::vector<xbase::value>& r) {
                                  QStringList parts;
                                  for (const xbase::value& v : r)
                                      parts << (v.is_numeric() ? v.number().normalized().to_qstring() : v.text().trimmed());
                                  out = parts.join(u' ');
                                  return false;
                              });
        return out;
    }
    // The installation without the text row `row` of the form.
    void no_label(const char* row)
    {
        h.raw_sql(s("hqfix"), QStringLiteral("DELETE FROM c_label WHERE section = 'FC' AND form LIKE 's_reser%' AND field LIKE '%1%'")
                                  .arg(s(row)));
    }
};

// A hostel that keeps bed numbers, rooms 101 and 102 of 4 beds and 103 of 6: R1 in 101 and
// R2 in 102, two guests each on beds 1 and 2, for two desks moving them into the same beds.
struct same_beds_desk : desk {
    same_beds_desk() : desk({{s("housetype1"), QString(15, u' ')}, {s("housetype2"), s("     ")}, {s("hqinfo"), s("Y")}},
                            {{"101", 4}, {"102", 4}, {"103", 6}})
    {
        booking bk;
        bk.guests = 2;
        bk.info = s("12");
        bk.room = s("101");
        stored("R1", 2, bk);
        bk.room = s("102");
        stored("R2", 2, bk);
    }
};

s_reser_room* grid_of(s_reser& f) { return f.findChild<s_reser_room*>(s("i_roomgrid")); }

QString outcome_text(const desk_api::move_outcome& o)
{
    static const char* names[] = {"saved", "refused", "reverted", "save_failed"};
    return s(names[int(o.kind)]) + (o.reason.isEmpty() ? QString() : u' ' + o.reason) + (o.bed_taken ? s(" bed_taken") : QString());
}

// --- a second workstation --------------------------------------------------------------

// "edit": holds R1 in edit mode (its record lock) until the file `go` appears, then reverts.
// "move": moves a booking once `go` appears and reports the outcome: R1's from 101 to 103,
// or the one `more` names ("R2 102 103"), its bed numbers kept. "desk move": the same on a
// workstation started as the desk program starts, its globals read from the installation
// (the general settings and the house they name) in place of the tests' own.
int workstation(const QString& kind, const QString& root, const QString& go, const QStringList& more)
{
    reser_test::workstation_forms station(root);
    if (kind == u"desk move") {
        db::session start(nelvform::installation());
        framework::startup_options o;
        o.program_folder = root;
        o.program_name = s("hqdesk");
        framework::startup(start, o);
        framework::g().user.g_user = xbase::padr(s("ANNA"), data::schema_loader::declared_width(s("c_user"), s("usercode")));
    }
    QTextStream out(stdout);
    const QStringList what = more.size() == 3 ? more : QStringList{s("R1"), s("101"), s("103")};
    {
        const xbase::value args[] = {xbase::value(s("001")), xbase::value(s("001"))};
        std::unique_ptr<s_reser> f(dynamic_cast<s_reser*>(forms::form_registry::make(s("s_reser"), args)));
        db::cursor& k = f->session().at(s("s_reser1"));
        k.seek(s("001001") + house_fixture::ident(what[0]), db::seek_mode::exact);
        f->recno(int(k.recno()));
        f->btns->navrefresh();
        if (kind.endsWith(u"move")) {
            out << "ready" << Qt::endl;
            const auto& inst = framework::g().inst;
            out << "house " << inst.g_org << inst.g_firm << " version " << inst.g_version << Qt::endl;
            fixtures::workstations::start_signal(go);
            desk_api::move_request r;
            r.record = f->session().at(s("s_reser")).recno();
            r.position = 1;
            r.oldroom = what[1];
            r.newroom = what[2];
            desk_api::reser_operations* ops = f.get();
            out << outcome_text(ops->move_room(r)) << Qt::endl;
        } else {
            reser_test::hold_in_edit(*f, out, go);
        }
    }
    return 0;
}

}  // namespace

class test_room_moves : public QObject {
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
        os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
    }
    void cleanup() { os::clock::reset(); }

    // The quick reservation's booking of one room in edit mode, by house kind: guests first,
    // then the rest as fill-up beds; a hotel room showing no free bed booked bed by bed; the
    // bed list as given once the beds are booked; a room the grid does not list books nothing.
    void jump_to_bed_and_set_data()
    {
        QTest::addColumn<QString>("housetype2");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("info");
        QTest::addColumn<int>("guests");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<bool>("share");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("booking");  // beds+fill info

        QTest::newRow("hostel, guests then fill") << s("     ") << s("101") << QString() << 2 << true << false << true << s("2+2///");
        QTest::newRow("hostel, bed list kept") << s("     ") << s("101") << s("34") << 2 << false << false << true << s("2+0/34//");
        QTest::newRow("hotel, whole room") << s("   Z ") << s("101") << QString() << 1 << false << false << true << s("4+0///");
        QTest::newRow("hotel shared, beds") << s("   ZD") << s("101") << QString() << 1 << false << true << true << s("1+0/1//");
        QTest::newRow("room not listed") << s("     ") << s("109") << QString() << 2 << false << false << false << s("-");
    }
    void jump_to_bed_and_set()
    {
        QFETCH(QString, housetype2);
        QFETCH(QString, room);
        QFETCH(QString, info);
        QFETCH(int, guests);
        QFETCH(bool, fill);
        QFETCH(bool, share);
        QFETCH(bool, found);
        QFETCH(QString, booking);
        desk d({{s("housetype2"), housetype2}, {s("hqinfo"), s("Y")}}, {{"101", 4}, {"102", 2}});
        d.stored("R1", guests, {}, {{s("beds"), xbase::decimal(guests)}});
        auto f = d.open();
        f->recno(d.record);
        f->btns->navrefresh();
        f->reser_pages()->set_active_page(7);
        f->btns->cmdedit_click();
        QVERIFY(f->btns->editmode());
        s_reser_room* grid = grid_of(*f);
        grid->fillgrid();
        QCOMPARE(grid->jump_to_bed_and_set(room, info, s("*"), guests, 0, housetype2.mid(3, 1) == u"Z", fill, false, share), found);
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|')));
        QCOMPARE(d.stored_booking("R1", "101"), booking);
    }

    // Moves by house kind, bed key, fill-up beds, persons, lock, check-in and unassigned
    // rooms. Rooms 101 (4 beds), 102 (2), 103 (6), 104 (3). `booking`: room, guests, fill-up
    // beds, bed numbers, "F" locked, check-in state ("." for none); `path`: flags of R1's
    // path ("private", "checkin", "unassigned", "nobody" = no persons while holding beds);
    // `move`: target, bed key ("++" the room row), "L" / "C" the move tool's override;
    // `other`: R2's booking (room, beds, bed numbers).
    void move_data()
    {
        QTest::addColumn<QString>("house1");
        QTest::addColumn<QString>("house2");
        QTest::addColumn<QString>("opts");      // "hqinfo", "perroom", "no281" (no text row)
        QTest::addColumn<QString>("booking");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("old_after");
        QTest::addColumn<QString>("new_after");

        const QString none(15, u' ');
        const QString no_fill = s(" Y             ");
        const QString no_onebed = s("          Y    ");
        const QString hotel = s("   Z ");
        // hostel: the rest of a full room becomes fill-up beds; a room not full keeps its count
        QTest::newRow("hostel, full with fill") << none << s("     ") << QString() << s("101 2 2 . - .") << QString() << QString()
                                                << s("103 999") << s("saved") << s("-") << s("2+4///");
        QTest::newRow("hostel, not full") << none << s("     ") << QString() << s("101 2 1 . - .") << QString() << QString()
                                          << s("103 999") << s("saved") << s("-") << s("2+1///");
        QTest::newRow("hostel, private full room") << none << s("     ") << QString() << s("101 4 0 . - .") << s("private") << QString()
                                                   << s("103 999") << s("saved") << s("-") << s("4+2///");
        QTest::newRow("hostel, no fill-up column") << no_fill << s("     ") << QString() << s("101 2 2 . - .") << QString() << QString()
                                                   << s("103 999") << s("saved") << s("-") << s("2+0///");
        // hotel: a shared room takes the same share of the new one, a full room the whole
        QTest::newRow("hotel, shared 1 of 2 to 3") << none << hotel << QString() << s("102 1 0 . - .") << QString() << QString()
                                                   << s("104 999") << s("saved") << s("-") << s("2+0///");
        QTest::newRow("hotel, full 2 to 3") << none << hotel << QString() << s("102 2 0 . - .") << QString() << QString()
                                            << s("104 999") << s("saved") << s("-") << s("3+0///");
        QTest::newRow("hotel, no one-bed button") << no_onebed << hotel << QString() << s("102 1 0 . - .") << QString() << QString()
                                                  << s("104 999") << s("saved") << s("-") << s("3+0///");
        QTest::newRow("split by gender") << none << s("     ") << QString() << s("101 2 0 . - .") << s("split") << QString()
                                         << s("103 999") << s("saved") << s("-") << s("2+0///");
        QTest::newRow("K house") << none << s("    K") << QString() << s("101 2 1 . - .") << QString() << QString()
                                 << s("103 999") << s("saved") << s("-") << s("2+1///");
        // bed keys
        QTest::newRow("bed key 3") << none << s("     ") << s("hqinfo") << s("101 2 0 12 - .") << QString() << QString()
                                   << s("103  3") << s("saved") << s("-") << s("2+0/34//");
        QTest::newRow("room row") << none << s("     ") << s("hqinfo") << s("101 2 0 34 - .") << QString() << QString()
                                  << s("103 ++") << s("saved") << s("-") << s("2+0/12//");
        QTest::newRow("999 keeps the numbers") << none << s("     ") << s("hqinfo") << s("101 2 0 34 - .") << QString() << QString()
                                               << s("103 999") << s("saved") << s("-") << s("2+0/34//");
        QTest::newRow("other beds of the same room") << none << s("     ") << s("hqinfo") << s("101 2 0 12 - .") << QString()
                                                     << QString() << s("101  3") << s("saved") << s("2+0/34//") << s("2+0/34//");
        // lock and check-in
        QTest::newRow("locked") << none << s("     ") << QString() << s("101 2 0 . F .") << QString() << QString() << s("103 999")
                                << s("refused msgbox28") << s("2+0//F/") << s("-");
        QTest::newRow("locked, tool override") << none << s("     ") << QString() << s("101 2 0 . F .") << QString() << QString()
                                               << s("103 999 L") << s("saved") << s("-") << s("2+0//F/");
        QTest::newRow("checked in") << none << s("     ") << QString() << s("101 2 0 . - .") << s("checkin") << QString()
                                    << s("103 999") << s("refused msgbox281") << s("2+0///") << s("-");
        QTest::newRow("checked in, no text row") << none << s("     ") << s("no281") << s("101 2 0 . - .") << s("checkin") << QString()
                                                 << s("103 999") << s("saved") << s("-") << s("2+0///");
        QTest::newRow("checked in, tool override") << none << s("     ") << QString() << s("101 2 0 . - .") << s("checkin") << QString()
                                                   << s("103 999 C") << s("saved") << s("-") << s("2+0///");
        QTest::newRow("checked in per room") << none << s("     ") << s("perroom") << s("101 2 0 . - 1") << QString() << QString()
                                             << s("103 999 L C") << s("refused msgbox281") << s("2+0///1") << s("-");
        QTest::newRow("unassigned rooms, checked in") << none << s("     ") << s("perroom") << s("101 2 0 . - 1") << s("unassigned")
                                                      << QString() << s("103 999") << s("saved") << s("-") << s("2+0///1");
        // taken back
        QTest::newRow("persons would change") << none << s("     ") << QString() << s("101 2 0 . - .") << s("nobody") << QString()
                                              << s("103 999") << s("reverted msgbox282") << s("2+0///") << s("-");
        QTest::newRow("old room not booked") << none << s("     ") << QString() << s("101 2 0 . - .") << QString() << QString()
                                             << s("103 999") << s("reverted") << s("-") << s("-");
        QTest::newRow("target not a room") << none << s("     ") << QString() << s("101 2 0 . - .") << QString() << QString()
                                           << s("109 999") << s("reverted") << s("2+0///") << s("-");
        // the target's occupancy: beds over its count pass, a bed number held twice does not
        QTest::newRow("occupied target") << none << s("     ") << QString() << s("101 2 0 . - .") << QString() << s("103 6 .")
                                         << s("103 999") << s("saved") << s("-") << s("2+0///");
        QTest::newRow("bed number held twice") << none << s("     ") << s("hqinfo") << s("101 2 0 34 - .") << QString()
                                               << s("103 1 3") << s("103 999") << s("save_failed room 103, bed 3, night 2030-06-10 is already taken bed_taken") << s("2+0/34//")
                                               << s("-");
    }
    void move()
    {
        QFETCH(QString, house1);
        QFETCH(QString, house2);
        QFETCH(QString, opts);
        QFETCH(QString, booking);
        QFETCH(QString, path);
        QFETCH(QString, other);
        QFETCH(QString, move);
        QFETCH(QString, outcome);
        QFETCH(QString, old_after);
        QFETCH(QString, new_after);
        desk d({{s("housetype1"), house1}, {s("housetype2"), house2}, {s("hqinfo"), opts.contains(s("hqinfo")) ? s("Y") : s("N")}},
               {{"101", 4}, {"102", 2}, {"103", 6}, {"104", 3}});
        if (opts.contains(s("perroom")))
            framework::g().inst.g_checkinext = s("Y");
        if (opts.contains(s("no281")))
            d.no_label("msgbox281 ");
        const QStringList b = booking.split(u' ');
        desk::booking bk;
        bk.room = QTest::currentDataTag() == QByteArray("old room not booked") ? s("102") : b[0];
        bk.guests = b[1].toInt();
        bk.fill = b[2].toInt();
        bk.info = b[3] == u"." ? QString() : b[3];
        bk.fix = b[4] == u"F";
        bk.checkio = b[5] == u"." ? s(" ") : b[5];
        fixtures::row pr, hr;
        if (path.contains(s("private")))
            pr.push_back({s("private"), xbase::value(true)});
        if (path.contains(s("checkin")))
            pr.push_back({s("checkio"), s("1")});
        if (path.contains(s("unassigned"))) {
            pr.push_back({s("st_hqrtype"), s("U")});
            hr.push_back({s("reduce_q"), s("U")});
        }
        if (path.contains(s("split"))) {
            // one guest of group 1 and one of group 2, each with a bed, placed in the room
            bk.groups = {1, 1, 0, 0, 0, 0};
            for (const char* f : {"n1", "n2", "b1", "b2", "r1", "r2"})
                pr.push_back({s(f), xbase::decimal(1)});
            pr.push_back({s("split"), xbase::value(true)});
        }
        const int number = path.contains(s("nobody")) ? 0 : bk.guests;
        d.stored("R1", number, bk, pr, hr);
        if (!other.isEmpty()) {
            const QStringList o = other.split(u' ');
            desk::booking ob;
            ob.room = o[0];
            ob.guests = o[1].toInt();
            ob.info = o[2] == u"." ? QString() : o[2];
            d.stored("R2", ob.guests, ob);
        }
        if (QTest::currentDataTag() == QByteArray("old room not booked"))
            bk.room = b[0];
        auto f = d.open();
        const QStringList m = move.split(u' ');
        const QString bedkey = move.mid(4, 3).trimmed().size() == 1 ? move.mid(4, 2) : m[1];
        const desk_api::move_outcome got = d.move(*f, qPrintable(b[0]), qPrintable(m[0]), qPrintable(bedkey), m.contains(s("L")),
                                               m.contains(s("C")));
        QCOMPARE(outcome_text(got), outcome);
        // a refusal or a take-back leaves the form in browse mode, a failed save in edit mode
        QCOMPARE(f->btns->editmode(), got.kind == result::save_failed);
        if (got.kind == result::refused && !got.reason.isEmpty())
            QVERIFY2(d.told.join(u'|').contains(forms::messages::notice_texts(f->nelv1, got.reason).message), qPrintable(d.told.join(u'|')));
        const QString target = m[0];
        if (target != b[0])
            QCOMPARE(d.stored_booking("R1", qPrintable(b[0])), old_after);
        QCOMPARE(d.stored_booking("R1", qPrintable(target)), new_after);
        if (path.contains(s("checkin")))
            QCOMPARE(d.stored_path("R1", "checkio"), s("1"));
        if (path.contains(s("split"))) {
            QString groups;
            d.h.session().read_rows(s("SELECT b1, b2 FROM s_reser_hq WHERE ident = ? AND room = ?"),
                                    {house_fixture::ident(s("R1")), xbase::padr(target, 9)}, [&](const std::vector<xbase::value>& r) {
                                        groups = r[0].number().normalized().to_qstring() + u' ' + r[1].number().normalized().to_qstring();
                                        return false;
                                    });
            QCOMPARE(groups, s("1 1"));
            QCOMPARE(d.stored_path("R1", "r1, r2, bedsbooked"), s("1 1 2"));
        }
        if (got.saved())
            QCOMPARE(d.stored_path("R1", "number"), QString::number(number));
    }

    // What the new booking keeps: name, VIP code, mixing flag and type used, or the type the
    // caller gives.
    void move_keeps_marks()
    {
        desk d({}, {{"101", 4}, {"103", 6}});
        desk::booking bk;
        bk.room = s("101");
        bk.guests = 2;
        d.stored("R1", 2, bk);
        auto f = d.open();
        QCOMPARE(d.stored_marks("R1", "101"), s("Anna Gast/VIP/mix/*"));
        QVERIFY(d.move(*f, "101", "103").saved());
        QCOMPARE(d.stored_marks("R1", "103"), s("Anna Gast/VIP/mix/*"));
        QVERIFY(d.move(*f, "103", "101", "999", false, false, s("2")).saved());
        QCOMPARE(d.stored_marks("R1", "101"), s("Anna Gast/VIP/mix/2"));
        QCOMPARE(d.stored_booking("R1", "103"), s("-"));
        // a record that is not the current one moves nothing
        d.record = 99;
        QCOMPARE(outcome_text(d.move(*f, "101", "103")), s("refused"));
        QCOMPARE(d.stored_booking("R1", "103"), s("-"));
    }

    // A booking moved back and forth between two rooms of 16 beds of a type counted in rooms:
    // each move releases the beds group by group and books them again bed by bed, a 16th of
    // the room at a time, yet the path's count of the type (and in a hotel its rooms booked),
    // its nights' totals and the bookings are after every second move what they were.
    void moves_back_and_forth_keep_the_counts_data()
    {
        QTest::addColumn<QString>("housetype2");
        QTest::addColumn<int>("guests");
        QTest::addColumn<int>("fill");
        QTest::addColumn<QString>("rooms");   // the path's rtb1 and bedsbooked as stored
        QTest::newRow("hostel, 12 + 4 beds") << s("     ") << 12 << 4 << s("1 16");
        QTest::newRow("hotel, 11 beds shared") << s("   Z ") << 11 << 0 << s("0.688 0.688");
    }
    void moves_back_and_forth_keep_the_counts()
    {
        QFETCH(QString, housetype2);
        QFETCH(int, guests);
        QFETCH(int, fill);
        QFETCH(QString, rooms);
        desk d({{s("housetype2"), housetype2}}, {{"101", 16}, {"102", 16}});
        desk::booking bk;
        bk.room = s("101");
        bk.guests = guests;
        bk.fill = fill;
        const QStringList r = rooms.split(u' ');
        d.stored("R1", guests, bk, {{s("rtb1"), dec(qPrintable(r[0]))}, {s("bedsbooked"), dec(qPrintable(r[1]))}});
        const auto nights = [&] {
            QStringList out;
            d.h.session().read_rows(s("SELECT beds, number, rt1 FROM s_reser_d WHERE ident = ? ORDER BY regdate"),
                                    {house_fixture::ident(s("R1"))}, [&](const std::vector<xbase::value>& v) {
                                        QStringList row;
                                        for (const xbase::value& x : v)
                                            row << x.number().normalized().to_qstring();
                                        out << row.join(u' ');
                                        return true;
                                    });
            return out.join(u'|');
        };
        const QString counters = s("rtb1, bedsbooked, bfill, number");
        const QString path_before = d.stored_path("R1", qPrintable(counters));
        QCOMPARE(path_before.section(u' ', 0, 1), rooms);
        const QString booked = d.stored_booking("R1", "101");
        auto f = d.open();
        QString nights_after_one;
        for (int i = 1; i <= 6; ++i) {
            const bool there = i % 2 == 1;
            QVERIFY(d.move(*f, there ? "101" : "102", there ? "102" : "101").saved());
            QCOMPARE(d.stored_path("R1", qPrintable(counters)), path_before);
            QCOMPARE(d.stored_booking("R1", there ? "102" : "101"), booked);
            QCOMPARE(d.stored_booking("R1", there ? "101" : "102"), s("-"));
            if (i == 1)
                nights_after_one = nights();
            else
                QCOMPARE(nights(), nights_after_one);
        }
        // each night counts the path's share of the type
        for (const QString& night : nights_after_one.split(u'|'))
            QVERIFY2(night.endsWith(u' ' + r[0]), qPrintable(nights_after_one));
    }

    // Another workstation holds the reservation in edit mode: the move cannot take its lock,
    // is refused and changes nothing; once the other has let go, the same move is saved.
    void move_while_another_workstation_edits()
    {
        desk d({}, {{"101", 4}, {"103", 6}});
        desk::booking bk;
        bk.room = s("101");
        bk.guests = 2;
        d.stored("R1", 2, bk);
        const QString go = d.h.root() + s("/go");
        fixtures::workstations ws(go);
        QVERIFY(ws.start({s("edit"), d.h.root(), go}));
        QVERIFY(ws.ready());
        auto f = d.open();
        QCOMPARE(outcome_text(d.move(*f, "101", "103")), s("refused cmdEdit"));
        QVERIFY(!f->btns->editmode());
        QCOMPARE(d.stored_booking("R1", "101"), s("2+0///"));
        QCOMPARE(d.stored_booking("R1", "103"), s("-"));
        ws.go();
        const auto done = ws.finish();
        QCOMPARE(done.size(), size_t(1));
        QVERIFY2(done[0].exit_code == 0 && done[0].lines.contains(s("released")), qPrintable(done[0].lines.join(u'|')));
        QVERIFY(d.move(*f, "101", "103").saved());
        QCOMPARE(d.stored_booking("R1", "101"), s("-"));
        QCOMPARE(d.stored_booking("R1", "103"), s("2+0///"));
    }

    // Two workstations move the same booking at once: one move is saved, the other finds the
    // reservation locked or the booking gone and changes nothing; the booking is in the new
    // room once.
    // A move on a hidden form (the move tool's, the room plan's) leaves the controls' edit
    // states as a move on a form in sight does: a saved move's browse states once the form
    // shows, a failed save's edit states at once, for whoever drives the form on.
    void hidden_move_leaves_the_states_of_one_in_sight_data()
    {
        QTest::addColumn<bool>("clash");
        QTest::newRow("saved") << false;
        QTest::newRow("save failed") << true;
    }
    void hidden_move_leaves_the_states_of_one_in_sight()
    {
        QFETCH(bool, clash);
        const auto states = [](s_reser& f) {
            QStringList out;
            forms::walk_controls(&f, [&](forms::form_control& c) {
                if (forms::is_input_control(c))
                    out << c.name() + (c.widget()->isEnabled() ? s(" on") : s(" off"));
                return true;
            });
            out << (f.btns->editmode() ? s("editing") : s("browsing"));
            return out;
        };
        QStringList seen[2];
        for (const bool hidden : {false, true}) {
            desk d({{s("hqinfo"), s("Y")}}, {{"101", 4}, {"103", 6}});
            desk::booking bk;
            bk.room = s("101");
            bk.guests = 2;
            bk.info = s("34");
            d.stored("R1", 2, bk);
            if (clash) {
                desk::booking ob;
                ob.room = s("103");
                ob.guests = 1;
                ob.info = s("3");
                d.stored("R2", 1, ob);
            }
            auto f = d.open();
            forms::set_worked_hidden(*f, hidden);
            const desk_api::move_outcome got = d.move(*f, "101", "103");
            QCOMPARE(got.kind, clash ? result::save_failed : result::saved);
            if (!clash) {
                f->show();
                QVERIFY(QTest::qWaitForWindowExposed(f.get()));
            }
            seen[hidden] = states(*f);
        }
        QCOMPARE(seen[1], seen[0]);
        QVERIFY(seen[0].filter(s(" on")).isEmpty() == !clash);  // the edit opens inputs
    }

    void two_workstations_move_the_same_booking()
    {
        desk d({}, {{"101", 4}, {"103", 6}});
        desk::booking bk;
        bk.room = s("101");
        bk.guests = 2;
        d.stored("R1", 2, bk);
        const QString go = d.h.root() + s("/go");
        fixtures::workstations ws(go);
        for (int i = 0; i < 2; ++i)
            QVERIFY(ws.start({s("move"), d.h.root(), go}));
        QVERIFY(ws.ready());
        ws.go();
        QStringList outcomes;
        for (const auto& [code, lines] : ws.finish()) {
            QVERIFY2(code == 0 && !lines.isEmpty(), qPrintable(lines.join(u'|')));
            outcomes << lines.last();
        }
        outcomes.sort();
        QVERIFY2(outcomes.count(s("saved")) == 1, qPrintable(outcomes.join(u'|')));
        QVERIFY2(outcomes[0] == u"refused cmdEdit" || outcomes[0] == u"reverted", qPrintable(outcomes.join(u'|')));
        QCOMPARE(d.stored_booking("R1", "101"), s("-"));
        QCOMPARE(d.stored_booking("R1", "103"), s("2+0///"));
        QCOMPARE(d.stored_path("R1", "bedsbooked"), s("2"));
    }

    // Two desks move two reservations into the same beds (each keeps its bed numbers), the
    // second desk's form open before the first one's save: the second save is refused, a bed
    // another booking holds, and its booking stays where it was.
    void two_desks_move_into_the_same_beds()
    {
        same_beds_desk d;
        auto first = d.open("R1");
        auto second = d.open("R2");
        d.record = d.record_of(*first, "R1");
        QVERIFY(d.move(*first, "101", "103").saved());
        d.record = d.record_of(*second, "R2");
        const desk_api::move_outcome got = d.move(*second, "102", "103");
        QCOMPARE(outcome_text(got), s("save_failed room 103, bed 1, night 2030-06-10 is already taken bed_taken"));
        QCOMPARE(d.stored_booking("R1", "103"), s("2+0/12//"));
        QCOMPARE(d.stored_booking("R2", "103"), s("-"));
        QCOMPARE(d.stored_booking("R2", "102"), s("2+0/12//"));
    }

    // The same two moves by desks in processes of their own, each desk's form open before
    // the other's save: the other desk moves first, at the same moment as this one or after
    // this one's save, or two other desks move at once. The later save is refused, a bed
    // another booking holds; the beds of room 103 are held once, and the refused booking
    // stays where it was with its bed numbers. A desk started as the desk program starts
    // (its globals read from the installation) does as the tests' workstation does.
    void two_processes_move_into_the_same_beds_data()
    {
        QTest::addColumn<QString>("order");   // of the other desk's move to this desk's
        QTest::addColumn<bool>("started");
        QTest::newRow("other desk first") << s("first") << false;
        QTest::newRow("at once") << s("at once") << false;
        QTest::newRow("other desk last") << s("last") << false;
        QTest::newRow("two other desks at once") << s("two others") << false;
        QTest::newRow("started desk first") << s("first") << true;
        QTest::newRow("started desk last") << s("last") << true;
        QTest::newRow("two started desks at once") << s("two others") << true;
    }
    void two_processes_move_into_the_same_beds()
    {
        QFETCH(QString, order);
        QFETCH(bool, started);
        same_beds_desk d;
        // the house a started desk works in, and the data version its start-up reads all of
        // the house's settings for
        for (const auto& [key, code] : {std::pair{"org", "001"}, {"firm", "001"}, {"version", framework::current_version}})
            QVERIFY(framework::general_settings::write(d.h.session(), s(key), s(code)));
        const QString go = d.h.root() + s("/go");
        fixtures::workstations ws(go);
        const QStringList station{started ? s("desk move") : s("move"), d.h.root(), go};
        const bool here = order != u"two others";
        QStringList tags;   // the reservations the other desks move, in the order started
        if (!here) {
            QVERIFY(ws.start(station + QStringList{s("R1"), s("101"), s("103")}));
            tags << s("R1");
        }
        QVERIFY(ws.start(station + QStringList{s("R2"), s("102"), s("103")}));
        tags << s("R2");
        QVERIFY(ws.ready());
        std::map<QString, QString> outcomes;   // by reservation
        std::vector<fixtures::workstations::result> done;
        if (here) {
            auto f = d.open("R1");
            if (order != u"last")
                ws.go();
            if (order == u"first")
                done = ws.finish();
            outcomes[s("R1")] = outcome_text(d.move(*f, "101", "103"));
            if (order == u"last")
                ws.go();
        } else {
            ws.go();
        }
        if (done.empty())
            done = ws.finish();
        QCOMPARE(done.size(), size_t(tags.size()));
        const QString house = QStringLiteral("house 001001 version %1").arg(s(framework::current_version));
        for (size_t i = 0; i < done.size(); ++i) {
            QVERIFY2(done[i].exit_code == 0 && !done[i].lines.isEmpty(), qPrintable(done[i].lines.join(u'|')));
            QCOMPARE(done[i].lines.contains(house), started);
            outcomes[tags[qsizetype(i)]] = done[i].lines.last();
        }
        const QString clash = s("save_failed room 103, bed 1, night 2030-06-10 is already taken bed_taken");
        if (order == u"first" || order == u"last")
            QCOMPARE(outcomes[s("R1")], order == u"first" ? clash : s("saved"));
        const bool first_moved = outcomes[s("R1")] == u"saved";
        QCOMPARE(outcomes[first_moved ? s("R2") : s("R1")], clash);
        if (!first_moved)
            QCOMPARE(outcomes[s("R2")], s("saved"));
        const char* moved = first_moved ? "R1" : "R2";
        const char* stayed = first_moved ? "R2" : "R1";
        QCOMPARE(d.stored_booking(moved, "103"), s("2+0/12//"));
        QCOMPARE(d.stored_booking(stayed, "103"), s("-"));
        QCOMPARE(d.stored_booking(stayed, first_moved ? "102" : "101"), s("2+0/12//"));
    }

    // The jump stands the grid on the room, also through the form's operations; an unknown
    // room is not found and the form without its rooms page finds nothing.
    void jump_to_room()
    {
        desk d({}, {{"101", 4}, {"102", 2}});
        desk::booking b;
        b.room = s("101");
        b.guests = 2;
        d.stored("R1", 2, b);
        auto f = d.open();
        desk_api::reser_operations* ops = f.get();
        f->recno(d.record);
        QVERIFY(!ops->jump_to_room(s("102")));   // page 7 not made yet
        f->reser_pages()->set_active_page(7);
        QVERIFY(ops->jump_to_room(s("102")));
        QCOMPARE(f->session().at(s("w_roomres")).text(s("room")).trimmed(), s("102"));
        QVERIFY(grid_of(*f)->jump_to_room(s("101")));
        QCOMPARE(f->session().at(s("w_roomres")).text(s("room")).trimmed(), s("101"));
        QVERIFY(!ops->jump_to_room(s("10")));
        QVERIFY(!grid_of(*f)->jump_to_room(s("999")));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc >= 5 && QByteArray(argv[1]) == "helper") {
        QStringList more;
        for (int i = 5; i < argc; ++i)
            more << QString::fromLocal8Bit(argv[i]);
        return workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]), more);
    }
    test_room_moves t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_room_moves.moc"
