// The Orka migration's steps on export files the test writes: the room and meeting-room
// masters replaced for the chosen house alone (numbers, types, repeated numbers, inactive
// rows), the guest file rebuilt from 3000 on with its counter and its rules for names, post
// codes and regions, the contact persons numbered in their master's block; a master table
// another workstation holds, a missing export file and a missing counter each change nothing;
// and the run's gates and end messages. On the files and on the server.
#include <QtTest>

#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include "engines/reservation/session_rules.h"
#include "engines/takeover/orka_guests.h"
#include "engines/takeover/orka_rooms.h"
#include "engines/takeover/orka_run.h"
#include "engines/takeover/orka_suppliers.h"
#include "engines/takeover/orka_postings.h"
#include "biff8_writer.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "fixtures/house_fixture.h"
#include "fixtures/workstations.h"
#include "orka_export.h"
#include "orka_house.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using orka_fixture::cols;
using orka_fixture::room_row;
using xbase::value;

namespace {

using namespace orka_test;

// A second desk running the room step of a migration of house 001/001 once the start file
// is there; it prints what it was told and "done".
int migrating_desk(const QString& root, const QString& start)
{
    // The helper is a process of its own, so it starts from empty globals and its own installation
    // and shares nothing with the parent but the files or the server.
    framework::g() = {};
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    QTextStream out(stdout);
    // The title is dropped and the text printed behind "told ", which is the form the parent looks
    // for when it counts refusals. Qt::endl also flushes, without which the parent would wait on a
    // full line still in the buffer.
    engines::takeover::orka_asker asker{[&](const QString&, const QString& text, bool) { out << "told " << text << Qt::endl; }, {}};
    engines::takeover::orka_context c(ss, root, {}, asker);
    // A context made by hand has to name the house itself, both as org and firm and in their
    // second fields orgc and firmc, which get the same values here.
    c.org = c.orgc = s("001");
    c.firm = c.firmc = s("001");
    c.errors.open(nullptr);
    // "ready" comes after the session and the context stand, so that nothing slow lies between the
    // start signal and the step and the two desks really meet.
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(start);
    engines::takeover::orka_rooms::rooms(c);
    // "done" is printed after a refusal as well; it shows that the step returned, not that it
    // replaced the rooms.
    out << "done" << Qt::endl;
    return 0;
}

std::vector<QStringList> room_file()
{
    // The fourth argument 1 makes a row a meeting room and a fifth argument 0 makes it inactive.
    // With three digits 1101 and 2101 both become 101, and 7 occurs twice among the meeting rooms,
    // so each master has one repeated number. A12 and 12A show a letter in front, which stays, and
    // one behind, which goes.
    return {room_row(s("7"), 4, 1), room_row(s("1101"), 1), room_row(s("2101"), 12), room_row(s("A12"), 0),
            room_row(s("12A"), 6), room_row(s("55"), 2, 0, 0, 0),     // inactive room
            room_row(s("7"), 0, 0, 1, 3), room_row(s("8"), 0, 0, 1, 0),  // a meeting room, and an inactive one
            room_row(s("7"), 0, 0, 1, 4), room_row(s("S1"), 0, 0, 1, 2)};
}

// The postings' counters on 10 June 2030: journal 07, journal number 3 and the last posting
// number `last`; desk 015 with its shift `shift` and 40 receipts, or none. The clock goes back
// when the returned guard ends.
auto posting_counters(house& x, const char* last, const char* shift = nullptr)
{
    // The shift numbers start with the day, so the clock is pinned; otherwise expected values such
    // as 2030061001 would hold on one day alone.
    os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
    // Rows of both counters that the house may already have go first, so that the values set here
    // are the ones the postings read.
    x.h.session().execute(s("DELETE FROM c_number WHERE field = ? OR field = ?"), {value(s("journalno")), value(s("pos-015"))});
    x.h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")}, {s("nnumber2"), dec(last)}});
    // Without a shift there is no row for desk 015 at all, which makes the postings create it.
    if (shift)
        x.h.insert(s("c_number"), {{s("field"), s("pos-015")}, {s("anumber"), s(shift)}, {s("nnumber"), dec("40")}});
    // The caller must keep the guard in a variable; a result thrown away would set the clock back
    // before the first posting.
    return qScopeGuard([] { os::clock::reset(); });
}

}  // namespace

// Each test builds a house of its own and so does not depend on the order of the slots. The
// session rules are the one thing set for the whole class, because they live outside any session.
class test_orka_steps : public QObject {
    Q_OBJECT
private slots:
    // the program's rules of every session, as the desk runs them
    void initTestCase() { framework::set_session_rules(engines::reservation::session_rules()); }
    void cleanupTestCase() { framework::set_session_rules({}); }

    void rooms_replaced_for_the_house()
    {
        // The house brings a room 101 of its own and one room in house 002, so both the replacing
        // and the sparing of a neighbour can be seen.
        house x;
        orka_fixture::write_tra(x.root(), s("0101.tra"), room_file());
        auto c = x.context();
        engines::takeover::orka_rooms::rooms(*c);
        QVERIFY(!c->failed());
        const QString org = x.h.org(), firm = x.h.firm();
        // Seven rows of the file are not needed to make the number: the five active rooms are 7,
        // 1101, 2101, A12 and 12A, and 2101 falls out as a repeat, which leaves four.
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_room WHERE org = ? AND firm = ?"), {value(org), value(firm)}), 4LL);
        // Number 7 is filled with zeros to three digits. The background 16777215 is white, 255 +
        // 255 x 256 + 255 x 65536.
        QCOMPARE(x.fields(s("s_room"), s("bed, sparebed, rtype, rt, user, bgcolor"), s("org = ? AND firm = ? AND room = ?"),
                          {value(org), value(firm), value(s("007"))}),
                 s("4|1|4|4|*CON|16777215"));
        QCOMPARE(x.fields(s("s_room"), s("bed, rtype, rt"), s("org = ? AND firm = ? AND room = ?"), {value(org), value(firm), value(s("101"))}),
                 s("1|1|1"));  // 1101 stays; 2101 also gives 101 and is reported
        // A number that begins with a letter is kept as it stands, and type 0 leaves rtype empty
        // instead of writing "0".
        QCOMPARE(x.fields(s("s_room"), s("rtype, rt"), s("org = ? AND firm = ? AND room = ?"), {value(org), value(firm), value(s("A12"))}),
                 s("|0"));
        QCOMPARE(x.fields(s("s_room"), s("rtype"), s("org = ? AND firm = ? AND room = ?"), {value(org), value(firm), value(s("012"))}), s("6"));
        QCOMPARE(x.error_lines(), QStringList{s("Zimmerstamm-Übernahme - Zimmer mehrfach: 101")});
        // the other house keeps its room; the rows marked deleted are gone for good
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_room WHERE org = ?"), {value(s("002"))}), 1LL);
        // With deleted rows shown, rows that were merely marked would be counted too. Four new
        // rooms and the one of house 002 make 5, so the old ones have left the table.
        x.h.session().set_show_deleted(true);
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_room")), 5LL);
        x.h.session().set_show_deleted(false);

        // four digits, and a second run replaces the first
        engines::takeover::orka_options four;
        // With four digits 1101 and 2101 no longer collide, so five rooms come out of the same
        // file.
        four.four = true;
        auto again = x.context(four);
        engines::takeover::orka_rooms::rooms(*again);
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_room WHERE org = ? AND firm = ? AND room IN ('0007', '1101', '2101', '0012', 'A12')"),
                         {value(org), value(firm)}),
                 5LL);
        // The first count looks for the five new numbers, this one for any others: a room 007 or
        // 101 left over from the first run would make it higher.
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_room WHERE org = ? AND firm = ?"), {value(org), value(firm)}), 5LL);
    }

    void meeting_rooms_replaced_for_the_house()
    {
        house x;
        orka_fixture::write_tra(x.root(), s("0101.tra"), room_file());
        // The option for four digits is switched on to show that this step does not follow it.
        auto c = x.context({.four = true});
        engines::takeover::orka_rooms::crooms(*c);
        QVERIFY(!c->failed());
        const QString org = x.h.org(), firm = x.h.firm();
        // three digits whatever the option; the second 7 cannot sit beside the first under the
        // unique key and is reported
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_croom WHERE org = ? AND firm = ?"), {value(org), value(firm)}), 2LL);
        // The file gives no text for a meeting room here, so the description repeats the number as
        // written to the key.
        QCOMPARE(x.fields(s("s_croom"), s("hierarchy, descript, user"), s("org = ? AND firm = ? AND croom = ?"),
                          {value(org), value(firm), value(s("007"))}),
                 s("0|007|*CONV"));
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_croom WHERE org = ? AND firm = ? AND croom = ?"), {value(org), value(firm), value(s("S1"))}), 1LL);
        QCOMPARE(x.error_lines(), QStringList{s("Tagungsraumstamm-Übernahme - Raum mehrfach: 007")});
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_croom WHERE org = ?"), {value(s("002"))}), 1LL);
    }

    void a_master_in_use_or_a_missing_file_changes_nothing()
    {
        house x;
        const QString org = x.h.org(), firm = x.h.firm();
        {
            // no export file: the rooms stay
            auto c = x.context();
            // The file is read before anything is deleted; with the steps the other way round the
            // house would end without rooms when its file is absent.
            engines::takeover::orka_rooms::rooms(*c);
            QVERIFY(c->failed());
            QCOMPARE(x.user.lines, QStringList{s("Fehler: Die Exportdatei orka\\0101.tra fehlt oder ist nicht lesbar!")});
            QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_room WHERE org = ? AND firm = ? AND room = ?"), {value(org), value(firm), value(s("101"))}), 1LL);
        }
        orka_fixture::write_tra(x.root(), s("0101.tra"), room_file());
        x.user.lines.clear();
        {
            // The other desk holds s_room for as long as this object lives, so the block's end is
            // what frees the table again.
            other_desk desk(x.root(), s("s_room"));
            auto c = x.context();
            engines::takeover::orka_rooms::rooms(*c);
            QVERIFY(c->failed());
            QCOMPARE(x.user.lines, QStringList{s("Fehler: Room wird von anderen Programmen/Benutzern verwendet!")});
            QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_room WHERE org = ? AND firm = ? AND room = ?"), {value(org), value(firm), value(s("101"))}), 1LL);
            // the meeting rooms are another table: their step goes on
            engines::takeover::orka_rooms::crooms(*c);
            // This runs on the context that has just failed: a failure of one step is remembered
            // but does not stop the next.
            QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_croom WHERE org = ? AND firm = ?"), {value(org), value(firm)}), 2LL);
        }
        {
            // The room master's desk is gone by now, so the refusal can come from the meeting-room
            // table alone.
            other_desk desk(x.root(), s("s_croom"));
            x.user.lines.clear();
            auto c = x.context();
            engines::takeover::orka_rooms::crooms(*c);
            QCOMPARE(x.user.lines, QStringList{s("Fehler: MeetingRoom wird von anderen Programmen/Benutzern verwendet!")});
        }
    }

    void guests_from_3000_on()
    {
        house x;
        const QString org = x.h.org(), firm = x.h.firm();
        // The counter starts above the numbers that will be given out, which shows that the step
        // sets it and does not just raise it.
        x.guest_counter(5000);
        // The border is tested from both sides: 2999 must stay, 3000 must be replaced, and 12000
        // lies far beyond the new guests, so a deletion that covered just the new block would
        // leave it.
        x.h.guest(gno(2999), QString(), {{s("lastname"), s("Stays")}});
        x.h.guest(gno(3000), QString(), {{s("lastname"), s("Earlier run")}});
        x.h.guest(gno(12000), QString(), {{s("lastname"), s("Earlier run too")}});
        x.h.insert(s("s_guest"), {{s("org"), s("002")}, {s("guest"), gno(3000)}, {s("lastname"), s("Other house")}});
        // The guest file has no column for the region in these rows; it is looked up by country
        // and post code, so 80331 in D gives BAY.
        x.h.insert(s("s_zip"), {{s("country"), s("D  ")}, {s("zip"), s("80331")}, {s("state"), s("BAY")}});
        // Guests are given numbers a hundred apart, which leaves room for contact persons behind
        // each. The row without a number in M is skipped and uses up no block, so the three others
        // get 3000, 3100 and 3200.
        orka_fixture::write_tra(x.root(), s("0001.tra"),
                                {cols({{"A", s("Müller, Hans")}, {"C", s("München")}, {"D", s("80331")}, {"G", s("12")}, {"H", s("1")},
                                       {"M", s("0000000001")}, {"N", s("03.03.86")}, {"Z", s("2")}, {"E", s("15.08.2011")}}),
                                 cols({{"A", s("Ohne Nummer")}}),
                                 cols({{"A", s("Reisebüro Sonne")}, {"B", s("Schulz")}, {"F", s("Gruppe")}, {"G", s("5")},
                                       {"M", s("0000000002")}, {"Y", s("at")}, {"AA", s("a-1010")}, {"C", s("Wien")}}),
                                 cols({{"A", s("Roth")}, {"G", s("9999")}, {"M", s("0000000003")}})});
        auto c = x.context();
        engines::takeover::orka_guests::guests(*c);
        QVERIFY(!c->failed());
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_guest WHERE org = ? AND firm = ? AND guest >= ?"), {value(org), value(firm), value(gno(3000))}), 3LL);
        // The name is split at the comma and put together again as first and last name for name2.
        // The year 86 is read as 1986, and a guest without a country in the file counts as D.
        QCOMPARE(x.fields(s("s_guest"), s("lastname, firstname, name2, match1, match2, guestcode, zip, nation1, nation2, state, zip_city, "
                                          "salutation, salut1, language, user, birth"),
                          s("org = ? AND firm = ? AND guest = ?"), {value(org), value(firm), value(gno(3000))}),
                 s("Müller|Hans|Hans Müller|MÜLLER|0000000001|063|80331|D|025|BAY|80331 München|Sehr geehrter Herr Müller,|Herrn|D|*CONV|"
                   "03/03/1986"));
        // Country and post code are raised to capitals. For a foreign guest the country goes in
        // front of the place, AT-A-1010 Wien, where the guest from D has just 80331 München.
        // Without a person's title the general salutation is used.
        QCOMPARE(x.fields(s("s_guest"), s("name1, lastname, name3, guestcode, zip, nation1, zip_city, salutation"),
                          s("org = ? AND firm = ? AND guest = ?"), {value(org), value(firm), value(gno(3100))}),
                 s("Reisebüro Sonne|Schulz|Gruppe|05|A-1010|AT|AT-A-1010 Wien|Sehr geehrte Damen und Herren,"));
        // the category out of range is reported and not written
        QCOMPARE(x.fields(s("s_guest"), s("lastname, guestcode"), s("org = ? AND firm = ? AND guest = ?"), {value(org), value(firm), value(gno(3200))}),
                 s("Roth|"));
        // The line names the guest by the number from the export, not the new one, so that it can
        // be found in the old system.
        QCOMPARE(x.error_lines(), QStringList{s("Gästestamm-Übernahme - Wert ungültig: Gastkategorie: 9999 Gast: 0000000003")});
        QCOMPARE(x.fields(s("s_guest"), s("lastname"), s("org = ? AND firm = ? AND guest = ?"), {value(org), value(firm), value(gno(2999))}), s("Stays"));
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"), {value(org), value(firm), value(gno(12000))}), 0LL);
        QCOMPARE(x.fields(s("s_guest"), s("lastname"), s("org = ? AND guest = ?"), {value(s("002")), value(gno(3000))}), s("Other house"));
        // the counter stands after the block, also when it stood higher
        QCOMPARE(x.count(s("SELECT nnumber FROM c_number WHERE field = ?"), {value(s("guest"))}), 3300LL);

        // a rerun writes the same numbers again; an empty file leaves none and the counter at 3000
        auto again = x.context();
        engines::takeover::orka_guests::guests(*again);
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_guest WHERE org = ? AND firm = ? AND guest >= ?"), {value(org), value(firm), value(gno(3000))}), 3LL);
        // An empty file is a valid file, unlike an absent one: the old guests go and nothing
        // replaces them.
        orka_fixture::write_tra(x.root(), s("0001.tra"), {});
        auto empty = x.context();
        engines::takeover::orka_guests::guests(*empty);
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_guest WHERE org = ? AND firm = ? AND guest >= ?"), {value(org), value(firm), value(gno(3000))}), 0LL);
        QCOMPARE(x.count(s("SELECT nnumber FROM c_number WHERE field = ?"), {value(s("guest"))}), 3000LL);
    }

    void guests_need_their_counter_and_file()
    {
        house x;
        const QString org = x.h.org(), firm = x.h.firm();
        x.h.guest(gno(3000), QString(), {{s("lastname"), s("Earlier run")}});
        orka_fixture::write_tra(x.root(), s("0001.tra"), {cols({{"A", s("Neu")}, {"M", s("0000000001")}})});
        // The counter is needed at the end of the step but has to be tested at its start;
        // otherwise the guests would be replaced and their numbers left without a counter.
        x.h.session().execute(s("DELETE FROM c_number WHERE field = ?"), {value(s("guest"))});
        auto c = x.context();
        engines::takeover::orka_guests::guests(*c);
        QVERIFY(c->failed());
        QCOMPARE(x.user.lines, QStringList{s("Fehler: Gästestamm Nummernkreis nicht lesbar!")});
        QCOMPARE(x.fields(s("s_guest"), s("lastname"), s("org = ? AND firm = ? AND guest = ?"), {value(org), value(firm), value(gno(3000))}),
                 s("Earlier run"));
        // The counter is put back so that the absent file is the single cause of the second
        // refusal.
        x.guest_counter(3000);
        QFile::remove(QDir(x.root()).filePath(s("orka/0001.tra")));
        x.user.lines.clear();
        auto nofile = x.context();
        engines::takeover::orka_guests::guests(*nofile);
        QCOMPARE(x.user.lines, QStringList{s("Fehler: Die Exportdatei orka\\0001.tra fehlt oder ist nicht lesbar!")});
        QCOMPARE(x.fields(s("s_guest"), s("lastname"), s("org = ? AND firm = ? AND guest = ?"), {value(org), value(firm), value(gno(3000))}),
                 s("Earlier run"));
    }

    void contacts_in_their_masters_block()
    {
        house x;
        const QString org = x.h.org(), firm = x.h.firm();
        // Contacts find their master through match2, which holds the guest's number from the
        // export, so these numbers must equal those in cell R of the contacts below.
        x.h.guest(gno(3000), s("063"), {{s("match2"), s("0000000001")}, {s("nation1"), s("D  ")}, {s("state"), s("BAY")}});
        // Guest category 09 takes no contact persons: K4 belongs to this master and is not
        // written.
        x.h.guest(gno(3100), s("09"), {{s("match2"), s("0000000002")}});
        x.h.guest(gno(3200), QString(), {{s("match2"), s("0000000003")}});
        x.h.guest(gno(3300), s("07"), {{s("match2"), s("0000000004")}});
        x.h.hold_rows();
        // These 99 rows use every number behind 3300. As they point to a master they count as
        // contacts of an earlier run and have to be gone before K6 looks for a number.
        for (int n = 3301; n <= 3399; ++n)
            x.h.guest(gno(n), QString(), {{s("guestma"), gno(3300)}, {s("lastname"), s("full")}});
        x.h.release_rows();
        // This row also points to a master but lies below 3000, so the clearing must go by number
        // as well as by guestma.
        x.h.guest(gno(2500), QString(), {{s("guestma"), gno(2400)}, {s("lastname"), s("below 3000")}});
        const auto contact = [](const char* master, const char* no, const char* last, std::initializer_list<std::pair<const char*, QString>> more = {}) {
            QStringList r = cols({{"A", s(no)}, {"J", s(last)}, {"R", s(master)}, {"L", s("80331")}, {"M", s("München")}});
            // Extra cells may lie beyond the last column given to cols, as AH does, so the row is
            // filled up with empty cells before the cell is set.
            for (const auto& [col, text] : more) {
                const int i = orka_fixture::column(col);
                while (r.size() <= i)
                    r << QString();
                r[i] = text;
            }
            return r;
        };
        // K1 comes before K2 and K3 though its master has a higher number, so numbers have to be
        // found per block rather than counted through the file. K5 has no master in the guest file
        // and is left out without a line.
        orka_fixture::write_tra(x.root(), s("0308.tra"),
                                {contact("0000000003", "K1", "Erster"), contact("0000000001", "K2", "Zweiter", {{"N", s("0711")}, {"Y", s("0712")}, {"AH", s("1")}}),
                                 contact("0000000001", "K3", "Dritter", {{"U", s("Eva")}, {"S", s("Liebe Eva,")}}),
                                 contact("0000000002", "K4", "Kein Verband"), contact("0000000099", "K5", "Ohne Gast"),
                                 contact("0000000004", "K6", "Voll")});
        // the contacts of an earlier run go, the masters and guests below 3000 stay
        auto c = x.context();
        engines::takeover::orka_guests::contacts(*c);
        engines::takeover::orka_guests::contacts(*c);  // repeatable: the same numbers again
        QVERIFY(!c->failed());
        // Category, country and region are not in the contact's row; they are taken from master
        // 3000. The contact's own number K2 becomes ANK2, and the general salutation stands in
        // because cell S is empty.
        QCOMPARE(x.fields(s("s_guest"), s("guestma, lastname, match2, guestcode, nation1, state, phone, phone2, adr_lock, salutation, zip_city"),
                          s("org = ? AND firm = ? AND guest = ?"), {value(org), value(firm), value(gno(3001))}),
                 s("3000|Zweiter|ANK2|063|D|BAY|0711|0712|Y|Sehr geehrte Damen und Herren,|80331 München"));
        // K3 is the second contact of the same master and gets the next number, 3002. A salutation
        // given in the file is used as it is.
        QCOMPARE(x.fields(s("s_guest"), s("name2, salutation"), s("org = ? AND firm = ? AND guest = ?"), {value(org), value(firm), value(gno(3002))}),
                 s("Eva Dritter|Liebe Eva,"));
        QCOMPARE(x.fields(s("s_guest"), s("guestma, lastname"), s("org = ? AND firm = ? AND guest = ?"), {value(org), value(firm), value(gno(3201))}),
                 s("3200|Erster"));
        // The bounds leave out the masters 3100 and 3200 themselves and look at nothing but the
        // block between them.
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_guest WHERE org = ? AND firm = ? AND guest > ? AND guest < ?"),
                         {value(org), value(firm), value(gno(3100)), value(gno(3200))}),
                 0LL);
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_guest WHERE org = ? AND firm = ? AND guestma <> ?"), {value(org), value(firm), value(QString())}),
                 5LL);  // four contacts and the guest below 3000: the block's earlier contacts went first
        QCOMPARE(x.fields(s("s_guest"), s("guestma, lastname"), s("org = ? AND firm = ? AND guest = ?"), {value(org), value(firm), value(gno(3301))}),
                 s("3300|Voll"));
        QCOMPARE(x.error_lines(), QStringList{});
        // a block full of the master's own guests is reported
        x.h.hold_rows();
        // These guests have no guestma and are therefore not cleared. 3301 held a contact and is
        // cleared by the step, yet Voll finds no place: with 3399 taken, the gap at the front of
        // the block is not used again.
        for (int n = 3302; n <= 3399; ++n)
            x.h.guest(gno(n), QString(), {{s("lastname"), s("own guest in the block")}});
        x.h.release_rows();
        auto full = x.context();
        engines::takeover::orka_guests::contacts(*full);
        QCOMPARE(x.error_lines(), QStringList{s("Kein Platz in Nummerierung > 100?: Voll Gast: 0000000004")});
    }

    void meeting_room_bookings_by_day()
    {
        house x;
        // Room 007 is in the master and 012 is not, so the second room can show what happens to a
        // booking for an unknown room.
        x.h.insert(s("s_croom"), {{s("croom"), s("007")}});
        // The step works on a cursor opened and ordered by its caller; the one cursor serves the
        // three bookings, so a day already written can be found again.
        db::cursor& cr = x.h.session().open(s("s_reser_cr"), s("orka_cr"));
        cr.set_order(s("lkey"));
        const QString ident = s("   12345         "), reg = s("0000012345");
        auto c = x.context();
        const auto booking = [&](const char* room, const char* first, const char* last, const char* start, const char* end) {
            // Cells E and F are the first and last day, R the time on the first and S the time on
            // the last.
            engines::takeover::orka_rooms::resercroom(*c, cr, ident, reg,
                                             cols({{"A", s(room)}, {"E", s(first)}, {"F", s(last)}, {"R", s(start)}, {"S", s(end)}}));
        };
        // A booking over several days becomes one row a day: from 14:00 on the first, the whole
        // day in the middle, until 11:00 on the last. That gives 14:00-23:59, 00:00-23:59 and
        // 00:00-11:00.
        booking("7", "01.03.2027", "03.03.2027", "14:00:00", "11:00:00");
        booking("7", "01.03.2027", "01.03.2027", "08:00:00", "09:30:00");  // joins the first day's row
        // The blanks around 12 are cut off before it is filled to 012. The end 00:00:00 stands for
        // the end of the last day, not its beginning.
        booking(" 12 ", "05.03.2027", "06.03.2027", "19:00:00", "00:00:00");
        QStringList got;
        x.h.session().read_cells(s("SELECT period1, period2, croom, own01, own02, own03, own04, own05, own06, own07, own08, own09, own10, "
                                   "info, user, attcroom FROM s_reser_cr WHERE ident = ? ORDER BY period1, croom"),
                                 {value(ident)}, [&](const db::session::cells& r) {
                                     QString flags;
                                     // Cells 3 to 12 are the ten parts of the day. An empty one is
                                     // widened to a blank so that each flag keeps its place in the
                                     // string of ten.
                                     for (int i = 3; i < 13; ++i)
                                         flags += r.text(i).leftJustified(1, u' ', true);
                                     got << QStringLiteral("%1-%2 %3 [%4] %5 %6 %7")
                                                .arg(r.date(0).day())
                                                .arg(r.date(1).day())
                                                .arg(r.text(2, true), flags, r.text(13, true), r.text(14, true))
                                                .arg(r.text(15).size());
                                     return true;
                                 });
        // On the 1st the morning booking added the first flag beside the five of the afternoon,
        // while the info text kept the times of the booking that made the row. On the 6th all ten
        // flags are set although the text reads 00:00-00:00.
        QCOMPARE(got, (QStringList{s("1-1 007 [B    BBBBB] 14:00-23:59 *CONV 20"), s("2-2 007 [BBBBBBBBBB] 00:00-23:59 *CONV 20"),
                                   s("3-3 007 [BB        ] 00:00-11:00 *CONV 20"), s("5-5 012 [         B] 19:00-23:59 *CONV 20"),
                                   s("6-6 012 [BBBBBBBBBB] 00:00-00:00 *CONV 20")}));
        // The unknown room is reported once, although its booking made two rows, and the rows are
        // written all the same.
        QCOMPARE(x.error_lines(), QStringList{s("Raum nicht im Raumstamm: 012 Reg.: 0000012345")});
    }

    // Two desks start the room step at the same moment: the one that holds the master first
    // replaces the rooms, the other is refused or runs after it; the house ends with the
    // file's rooms once, never a mixture.
    void two_desks_migrate_the_rooms_at_once()
    {
        house x;
        orka_fixture::write_tra(x.root(), s("0101.tra"), room_file());
        // The step needs the room table for itself, so a table still open in this process would
        // have both desks refused.
        x.h.session().close(s("fx_s_room"));  // this desk leaves the rooms
        const QString go = x.root() + s("/go");
        fixtures::workstations desks(go);
        // The arguments reach main behind the word "helper": "migrate" picks the room step, then
        // come the directory and the start file.
        QVERIFY(desks.start({s("migrate"), x.root(), go}));
        QVERIFY(desks.start({s("migrate"), x.root(), go}));
        // Both desks must have printed "ready" before the start file is made; a late one would
        // find it there and run alone.
        QVERIFY(desks.ready());
        desks.go();
        int refused = 0;
        for (const auto& r : desks.finish()) {
            QCOMPARE(r.exit_code, 0);
            QVERIFY2(r.lines.contains(s("done")), qPrintable(r.lines.join(u'\n')));
            // A refusal is no error of the helper, whose exit code stays 0, so it has to be
            // counted from the printed lines.
            refused += r.lines.contains(s("told Room wird von anderen Programmen/Benutzern verwendet!"));
        }
        // None refused means that the second desk came after the first had finished; both refused
        // would leave the old rooms in place.
        QVERIFY(refused <= 1);
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_room WHERE org = ? AND firm = ?"), {value(x.h.org()), value(x.h.firm())}), 4LL);
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_room WHERE org = ?"), {value(s("002"))}), 1LL);
    }

    // The supplier workbook o0002.xls (written by the test's own BIFF8 writer, read through
    // freexl): the house's suppliers above 10 replaced, numbers by account, the counter after
    // the supplier appended last.
    void suppliers_from_the_workbook()
    {
        house x;
        const QString org = x.h.org(), firm = x.h.firm();
        // Supplier numbers are right-aligned in eight characters. 5 and 10 lie within the range
        // that stays, 500 above it.
        for (const char* n : {"       5", "      10", "     500"})
            x.h.insert(s("s_suppli"), {{s("suppli"), s(n)}, {s("name1"), s("old")}});
        // House 002 already has a 420, which must neither be deleted nor count as taken when this
        // house gives out the same number.
        x.h.insert(s("s_suppli"), {{s("org"), s("002")}, {s("suppli"), s("     420")}, {s("name1"), s("other house")}});
        x.h.session().execute(s("DELETE FROM c_number WHERE field = ?"), {value(s("suppli"))});
        x.h.insert(s("c_number"), {{s("field"), s("suppli")}, {s("anumber"), s("10")}, {s("nnumber"), dec("7")}});
        biff8::sheet book;
        book.text(0, 2, s("Name"));
        // The heading has to look like a row of data in the account column: it is not skipped as a
        // heading but reported as an invalid account.
        book.text(0, 11, s("Konto"));
        const auto supplier = [&](int row, const char* name, const char* account, double zip) {
            book.text(row, 1, s("  lief") + QString::number(row));
            book.text(row, 2, s(name));
            book.text(row, 5, s("Kiel"));
            // Excel keeps post codes as numbers, so leading zeros are lost in the file; with 0 the
            // cell is not written at all.
            if (zip > 0)
                book.number(row, 6, zip);
            book.text(row, 11, s(account));
        };
        supplier(1, "Erster", "K00001", 24103);
        // Account 42 gives number 42 x 10 = 420. The next row has the same account and moves on to
        // the next free number, 421.
        supplier(2, "Bäckerei Nord", "K00042", 1234);
        supplier(3, "Zweiter Nord", "K00042", 0);
        // An internal account and the row without any are passed over without a line, unlike the
        // heading's text.
        supplier(4, "Intern", "K99999", 0);
        book.text(5, 2, s("ohne Konto"));
        QDir(x.root()).mkpath(s("orka"));
        QVERIFY(book.save(QDir(x.root()).filePath(s("orka/o0002.xls"))));
        auto c = x.context();
        engines::takeover::orka_suppliers::readsuppli(*c);
        QVERIFY(!c->failed());
        QStringList got;
        x.h.session().read_cells(s("SELECT suppli, name1, match1, match2, accountn, zip, zip_city, nation1, zip_city_c FROM s_suppli "
                                   "WHERE org = ? AND firm = ? ORDER BY suppli"),
                                 {value(org), value(firm)}, [&](const db::session::cells& r) {
                                     QStringList f;
                                     for (int i = 0; i < 9; ++i)
                                         f << r.text(i, true);
                                     got << f.join(u'|');
                                     return true;
                                 });
        // K00001 would be 10, which the kept supplier holds, so it becomes 11. The post code 1234
        // is filled to 01234 and an empty one to 00000.
        QCOMPARE(got, (QStringList{s("5|old|||||||"), s("10|old|||||||"), s("11|Erster|ERSTER|LIEF1|Erster|24103|24103 Kiel|D|01"),
                                   s("420|Bäckerei Nord|BÄCKEREI NORD|LIEF2|Bäckerei Nord|01234|01234 Kiel|D|01"),
                                   s("421|Zweiter Nord|ZWEITER NORD|LIEF3|Zweiter Nord|00000|00000 Kiel|D|01")}));
        QCOMPARE(x.error_lines(), QStringList{s("Lieferantenstamm-Übernahme - Konto ungültig: Konto")});
        QCOMPARE(x.fields(s("s_suppli"), s("name1"), s("org = ? AND suppli = ?"), {value(s("002")), value(s("     420"))}), s("other house"));
        // 421 was appended last, and the counter stands ten above it. The old value 7 has no part
        // in the result.
        QCOMPARE(x.fields(s("c_number"), s("nnumber, user"), s("field = ?"), {value(s("suppli"))}), s("431|*SYS"));
        // no workbook: nothing changes
        QFile::remove(QDir(x.root()).filePath(s("orka/o0002.xls")));
        auto missing = x.context();
        engines::takeover::orka_suppliers::readsuppli(*missing);
        QVERIFY(missing->failed());
        // 5, 10, 11, 420 and 421 are still there: the workbook is opened before the first supplier
        // is deleted.
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_suppli WHERE org = ? AND firm = ?"), {value(org), value(firm)}), 5LL);
    }

    // The supplier liabilities of 0050 booked as migration postings on desk "015": the latest
    // row of each reference, the amounts on both sides, the counters drawn, the desk counter
    // made; the signed-on user is the desk's again afterwards. A journal held elsewhere and a
    // missing counter each stop the step.
    void supplier_liabilities_posted()
    {
        house x;
        const auto reset = posting_counters(x, "10");
        const auto item = [](const char* a, const char* b, const char* c, const char* g, const char* j = "") {
            return cols({{"A", s(a)}, {"B", s(b)}, {"C", s(c)}, {"G", s(g)}, {"J", s(j)}});
        };
        // Two of the five rows are booked. The first RE-1 gives way to its later row with the same
        // amount, D00100 is not a supplier's account, and RE-5 is closed. No supplier has to exist
        // for an account: the number is worked out from it, 42 giving 420 and 7 giving 70.
        orka_fixture::write_tra(x.root(), s("0050.tra"),
                                {item("K00042", "1", "RE-1", "1.000,00"), item("K00042", "2", "RE-1", "1.000,00"),
                                 item("K00007", "1", "  RE-9", "-12,50"), item("D00100", "9", "00012345", "50,00"),
                                 item("K00050", "3", "RE-5", "5,00", "x")});
        auto c = x.context();
        QVERIFY(engines::takeover::orka_postings::readlief(*c));
        // The step books under a desk of its own and must put the signed-on user back, here with
        // the field's ten characters.
        QCOMPARE(framework::g().user.g_user, s("ANNA      "));
        QStringList heads;
        x.h.session().read_cells(s("SELECT ident, jnumber, journal, journalno, journalpno, jinvno, jposno, jdayno, jstate, transact, "
                                   "atransact, suppli, jmatch, jaddress2, jpamount1, jpamount2, user FROM s_jhead ORDER BY journalpno"),
                                 {}, [&](const db::session::cells& r) {
                                     QStringList f;
                                     for (int i = 0; i < 17; ++i)
                                         f << shown(r.value(i));
                                     heads << f.join(u'|');
                                     return true;
                                 });
        // An identity is desk 015, journal 07 and the posting number right-aligned in twelve, 17
        // characters in all. The last number was 10, so these are 11 and 12. Both share shift 01
        // of the day, opened because desk 015 had none.
        QCOMPARE(heads, (QStringList{s("01507          11|1|07|3|11|1|015|2030061001|2|35|05|420|Lieferant|Lieferanten|-1000|1000|*CONV"),
                                     s("01507          12|1|07|3|12|2|015|2030061001|2|35|05|70|Lieferant|Lieferanten|13|-13|*CONV")}));
        QStringList lines;
        x.h.session().read_cells(s("SELECT ident, artd1, account_j, account_c, amount, eopen, jben_date, jbtext, jtype, user FROM s_journal "
                                   "WHERE ident = ? ORDER BY account_j"),
                                 {value(s("01507          11"))}, [&](const db::session::cells& r) {
                                     lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                                                  .arg(r.text(1, true), r.text(2).left(5), r.text(3).left(5), xbase::str(r.number(4), 10, 2).trimmed(),
                                                       xbase::str(r.number(5), 10, 2).trimmed(), xbase::dtos(r.date(6)), r.text(7, true), r.text(8, true));
                                     return true;
                                 });
        // Each posting has two lines that name each other's account and add up to zero. The open
        // amount stands on the liability line alone, since that is the side still to be paid.
        QCOMPARE(lines, (QStringList{s("Bank|1500 |4100 |1000.00|0.00|20300610|RE-1|P"),
                                     s("Verbindlichkeiten|4100 |1500 |-1000.00|-1000.00|20300610|RE-1|P")}));
        // The reference was written with leading blanks in the file and is stored without them.
        QCOMPARE(x.fields(s("s_journal"), s("jbtext"), s("ident = ?"), {value(s("01507          12"))}), s("RE-9"));
        // Two postings move the journal from 10 to 12 and the desk's receipts from nothing to 2,
        // so closed, older and foreign rows drew no number.
        QCOMPARE(x.fields(s("c_number"), s("nnumber2"), s("field = ?"), {value(s("journalno"))}), s("12"));
        QCOMPARE(x.fields(s("c_number"), s("anumber, nnumber"), s("field = ?"), {value(s("pos-015"))}), s("2030061001|2"));

        // the journal held by another desk: refused before anything is posted
        {
            // This desk's own use of the bill heads has to end first, or the other desk could not
            // get hold of the table.
            x.h.session().close(s("fx_s_jhead"));
            other_desk desk(x.root(), s("s_jhead"));
            x.user.lines.clear();
            auto held = x.context();
            QVERIFY(!engines::takeover::orka_postings::readlief(*held));
            QCOMPARE(x.user.lines, QStringList{s("Fehler: Rechnungen werden von anderem Programmen/Benutzern verwendet!")});
        }
        // no journal counter: the first posting fails and ends the step
        x.h.session().execute(s("DELETE FROM c_number WHERE field = ?"), {value(s("journalno"))});
        auto missing = x.context();
        QVERIFY(!engines::takeover::orka_postings::readlief(*missing));
        // The line for supplier 70 does not come, which shows that the step stops at the first
        // posting that fails.
        QCOMPARE(x.error_lines(), QStringList{s("Journal 2 ging nicht. Betrifft Verbindl.       420")});
        // Two is the count from the first run: neither the refused nor the failed one left a head
        // behind.
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_jhead")), 2LL);
    }

    // Prepayments tied to their taken-over reservation (its bill counter raised, its
    // customer's address) or without one, and a receivable never tied to one.
    void prepayments_and_receivables_posted()
    {
        house x;
        // The shift 2030061002 carries the mark C and is closed, so the next posting must open
        // 2030061003. The receipts go on from 40 instead of starting again.
        const auto reset = posting_counters(x, "0", "2030061002 C");
        // The two accounts differ so that the lines show which posting uses which: 1700 for
        // prepayments, 1400 for receivables.
        x.h.session().execute(s("UPDATE s_firm SET account_p = ?, account_c = ? WHERE org = ? AND firm = ?"),
                              {value(s("1700")), value(s("1400")), value(x.h.org()), value(x.h.firm())});
        const QString ident = s("    4711         ");
        // The reservation has two guests on purpose: the bill head takes 8 as its guest, but the
        // address comes from guest 7.
        x.h.reservation(ident, s("0000004711"), gno(7), {{s("jnumber"), dec("1")}, {s("guest_i"), gno(8)}, {s("guest_g"), gno(7)}});
        x.h.guest(gno(7), QString(), {{s("name1"), s("Firma")}, {s("street"), s("Weg 1")}, {s("zip_city"), s("24103 Kiel")}});
        auto c = x.context();
        {
            engines::takeover::orka_postings p(*c);
            // The eight digits of the reference lead to reservation 4711, whose identity is used
            // for the posting. The blanks around D100 are cut off.
            QVERIFY(p.prepayment(cols({{"A", s(" D100 ")}, {"C", s("00004711")}, {"G", s("1.500,00")}})));
            // No reservation 9999 exists, so this prepayment gets an identity from the journal
            // number, as the liabilities do.
            QVERIFY(p.prepayment(cols({{"A", s("D200")}, {"C", s("00009999")}, {"G", s("-12,50")}})));
            // The reference would fit reservation 4711, and still the receivable must come out
            // under an identity of its own.
            QVERIFY(p.receivable(cols({{"A", s("D100")}, {"C", s("4711")}, {"G", s("1.500,00")}}), s("711")));
        }
        QStringList heads;
        x.h.session().read_cells(s("SELECT ident, jnumber, reg, guest, jaddress2, jmatch, jptype1, jpamount1, jptype2, jpamount2, jtax1, jinvno, "
                                   "jdayno FROM s_jhead ORDER BY journalpno"),
                                 {}, [&](const db::session::cells& r) {
                                     QStringList f;
                                     for (int i = 0; i < 13; ++i)
                                         f << (i == 10 ? xbase::str(r.number(i), 6, 2).trimmed() : shown(r.value(i)));
                                     heads << f.join(u'|').replace(s("\r\n"), s("/"));
                                     return true;
                                 });
        // The first head has bill number 2 because the reservation stood at 1. The registration
        // 1711 of the receivable is a 1 followed by the 711 handed over. Both amounts of a head
        // cancel each other, with the sign turned for the negative prepayment.
        QCOMPARE(heads, (QStringList{s("4711|2|0000004711|8|D100/Firma/Weg 1/24103 Kiel|Voraus|ORKA|-1500|VORAUS|1500|99.99|41|2030061003"),
                                     s("01507           2|1|2018||00009999 D200|Voraus|ORKA|13|VORAUS|-13|99.99|42|2030061003"),
                                     s("01507           3|1|1711||000004711 D100|Ford.|ORKA|-1500|KREDIT|1500|99.99|43|2030061003")}));
        QCOMPARE(x.fields(s("s_reser"), s("jnumber"), s("ident = ?"), {value(ident)}), s("2"));
        QStringList lines;
        x.h.session().read_cells(s("SELECT ident, article, artd1, account_j, amount FROM s_journal ORDER BY journalpno, account_j"), {},
                                 [&](const db::session::cells& r) {
                                     lines << QStringLiteral("%1 %2 %3 %4 %5").arg(r.text(0, true), r.text(1, true), r.text(2, true), r.text(3, true),
                                                                                xbase::str(r.number(4), 10, 2).trimmed());
                                     return true;
                                 });
        // Each pair adds up to zero again: a prepayment of 1500 stands with 1500.00 on 1700 and
        // with -1500.00 on the bank account 15000.
        QCOMPARE(lines, (QStringList{s("4711 ORKA Bank Orka Migration 15000 -1500.00"), s("4711 VORAUS Vorauszahlung Orka 1700 1500.00"),
                                     s("01507           2 ORKA Bank Orka Migration 15000 12.50"),
                                     s("01507           2 VORAUS Vorauszahlung Orka 1700 -12.50"),
                                     s("01507           3 KREDIT Forderung Orka 1400 1500.00"),
                                     s("01507           3 ORKA Bank Orka Migration 15000 -1500.00")}));
        // without the journal counter nothing is posted and the reservation keeps its counter
        x.h.session().execute(s("DELETE FROM c_number WHERE field = ?"), {value(s("journalno"))});
        {
            engines::takeover::orka_postings p(*c);
            QVERIFY(!p.prepayment(cols({{"A", s("D100")}, {"C", s("00004711")}, {"G", s("1,00")}})));
            QVERIFY(!p.receivable(cols({{"A", s("D100")}, {"C", s("RE-1")}, {"G", s("1,00")}}), s("E-1")));
        }
        QCOMPARE(x.error_lines(), (QStringList{s("Journal 2 ging nicht. Betrifft Reservierungsnr.: 00004711"),
                                               s("Ford. Journal 2 ging nicht. Betrifft Rech.-nr.: 00000000")}));
        // The reservation's bill counter may move just together with a posted bill; raised before
        // the failure, it would leave a gap at 3.
        QCOMPARE(x.fields(s("s_reser"), s("jnumber"), s("ident = ?"), {value(ident)}), s("2"));
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_jhead")), 3LL);
    }

    // The counter rows are let go after every posting, while the postings go on: another desk
    // locks both at once. A desk closed on its 99th shift of the day is refused with its line
    // and nothing drawn, rather than moved into the digits of the day.
    void postings_let_their_counters_go()
    {
        house x;
        // Adding one to 2030061099 would give 2030061100, which reads as shift 00 of 11 June. That
        // is why the shift after 99 has to be refused.
        const auto reset = posting_counters(x, "0", "2030061099 C");
        const QStringList payment = cols({{"A", s("D200")}, {"C", s("00009999")}, {"G", s("12,50")}});
        auto c = x.context();
        engines::takeover::orka_postings p(*c);
        QVERIFY(!p.prepayment(payment));
        QCOMPARE(x.error_lines(), QStringList{s("Kasse 015: keine Schicht nach 99 am selben Tag. Betrifft Reservierungsnr.: 00009999")});
        // The refusal comes before any drawing: the journal number, the shift with its mark and
        // the 40 receipts are as they were.
        QCOMPARE(x.fields(s("c_number"), s("nnumber2"), s("field = ?"), {value(s("journalno"))}), s("0"));
        QCOMPARE(x.fields(s("c_number"), s("anumber, nnumber"), s("field = ?"), {value(s("pos-015"))}), s("2030061099 C|40"));

        // The same object goes on after the refusal, so it must read the desk counter again and
        // not remember the old shift.
        x.h.session().execute(s("UPDATE c_number SET anumber = ? WHERE field = ?"), {value(s("2030061002 C")), value(s("pos-015"))});
        QVERIFY(p.prepayment(payment));
        db::session desk(x.h.installation());
        // With no waiting time a row still locked by the postings fails at once, so a lock held
        // too long shows up in the count instead of as a delay.
        desk.set_lock_timeout(0);
        db::cursor& n = desk.open(s("c_number"));
        int locked = 0;
        for (n.go_top(); !n.eof(); n.skip())
            if (const QString f = n.text(s("field")).trimmed(); f == u"journalno" || f == u"pos-015")
                locked += n.lock() ? 1 : 0;
        QCOMPARE(locked, 2);
        // These locks must go before the next posting, which needs the same two rows.
        n.unlock_all();
        QVERIFY(p.prepayment(payment));
        QCOMPARE(x.fields(s("c_number"), s("nnumber2"), s("field = ?"), {value(s("journalno"))}), s("2"));
        // Two postings give receipts 41 and 42 within one shift: 03 was opened by the first and is
        // still open for the second.
        QCOMPARE(x.fields(s("c_number"), s("anumber, nnumber"), s("field = ?"), {value(s("pos-015"))}), s("2030061003|42"));
    }

    void run_gates_and_ends()
    {
        house x;
        const QString org = x.h.org(), firm = x.h.firm();
        // The steps are switched off by name because options left at their defaults would run
        // them.
        engines::takeover::orka_options none{.rooms = false, .crooms = false, .guests = false, .contacts = false, .reser = false};
        QCOMPARE(engines::takeover::orka_run::run(x.h.session(), x.root(), framework::house_key(s("009"), s("009")), none, x.user.asker()), engines::takeover::orka_run::end::no_house);
        QCOMPARE(x.user.lines, QStringList{s("Fehler: Das Haus muß in den Stammdaten bereits angelegt sein!")});
        // Both log files are made before the house is looked up, so even a run that ends here
        // leaves them behind.
        QVERIFY(QFile::exists(QDir(x.root()).filePath(s("errors.txt"))));
        QVERIFY(QFile::exists(QDir(x.root()).filePath(s("extras-orka.txt"))));
        x.user.lines.clear();
        x.user.answer = false;
        orka_fixture::write_tra(x.root(), s("0101.tra"), room_file());
        // The default options are used with the room file in place, so the old room 101 is there
        // because of the answer and not for want of data.
        QCOMPARE(engines::takeover::orka_run::run(x.h.session(), x.root(), framework::house_key(org, firm), {}, x.user.asker()), engines::takeover::orka_run::end::cancelled);
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_room WHERE org = ? AND firm = ? AND room = ?"), {value(org), value(firm), value(s("101"))}), 1LL);
        x.user.answer = true;
        x.user.lines.clear();
        // A run with no step chosen still asks its question and ends as converted, since nothing
        // has failed.
        QCOMPARE(engines::takeover::orka_run::run(x.h.session(), x.root(), framework::house_key(org, firm), none, x.user.asker()), engines::takeover::orka_run::end::converted);
        QCOMPARE(x.user.lines, (QStringList{s("Achtung? Wollen Sie die ausgewählten Daten überschreiben?"),
                                            s("Beendet: Die gewünschten Daten wurden konvertiert.") + engines::takeover::orka_run::privacy_notice()}));
        // the guest step fails (no file): the others still run, the end says so
        x.user.lines.clear();
        // No guest file was written in this test, so the guest step is sure to fail while rooms
        // and meeting rooms have their file.
        engines::takeover::orka_options guests_fail{.rooms = true, .crooms = true, .guests = true, .contacts = false, .reser = false};
        QCOMPARE(engines::takeover::orka_run::run(x.h.session(), x.root(), framework::house_key(org, firm), guests_fail, x.user.asker()), engines::takeover::orka_run::end::failed);
        QCOMPARE(x.user.lines.last(), s("Beendet: Es sind Fehler aufgetreten.") + engines::takeover::orka_run::privacy_notice());
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_croom WHERE org = ? AND firm = ?"), {value(org), value(firm)}), 2LL);
        QVERIFY(!engines::takeover::orka_run::allowed(s("20")));
        QVERIFY(engines::takeover::orka_run::allowed(s("30")));
    }
};

int main(int argc, char** argv)
{
    // The application object comes before the branches because the helpers need it as much as the
    // tests do.
    QCoreApplication app(argc, argv);
    // This branch must stand before the general helper below, which has the same number of
    // arguments and would take "migrate" for one of its own tasks.
    if (argc == 5 && QByteArray(argv[1]) == "helper" && QByteArray(argv[2]) == "migrate")
        return migrating_desk(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc == 5 && QByteArray(argv[1]) == "helper")
        return workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    test_orka_steps t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_orka_steps.moc"
