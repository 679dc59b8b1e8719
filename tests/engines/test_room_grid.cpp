// The room grid's rules of the allocation engine: one scenario table run under the
// allocation wizard's rules and the grid's, the rows where they differ marked; the gender
// merge and fit tables; the findings a fill leaves for the save checks; the day's preset
// gender; the reservation's other paths counted as its buffers hold them; a full room the
// fill did not count, refused at the save.
#include <QtTest>

#include <array>
#include <functional>
#include <map>

#include "engines/availability/room_booking_check.h"
#include "platform/db/error.h"
#include "platform/os/clock.h"
#include "roomres_desk.h"

using namespace roomres_test;

class test_room_grid : public QObject {
    Q_OBJECT

private slots:
    void init() { os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0))); }
    void cleanup() { os::clock::reset(); }

    void gender_merge_and_fit()
    {
        // room before x booking gender (1, 2, mixing 5, 6) -> room after
        const int merge[][5] = {{4, 1, 2, 5, 6}, {1, 1, 3, 1, 3}, {2, 3, 2, 3, 2}, {5, 1, 3, 5, 3}, {6, 3, 2, 3, 6}};
        for (const auto& row : merge) {
            QCOMPARE(f_roomres::combine_sex(row[0], 1, false), row[1]);
            QCOMPARE(f_roomres::combine_sex(row[0], 2, false), row[2]);
            QCOMPARE(f_roomres::combine_sex(row[0], 1, true), row[3]);
            QCOMPARE(f_roomres::combine_sex(row[0], 2, true), row[4]);
            QCOMPARE(f_roomres::combine_sex(row[0], 3, false), 3);  // a mixed booking makes the room mixed
        }
        QCOMPARE(f_roomres::combine_sex(3, 1, false), 3);
        // room gender, own booking gender, mixing -> fits
        struct fit { int room, s; bool mix, fits; };
        const fit fits[] = {{1, 1, false, true},  {1, 2, false, false}, {1, 3, true, false}, {2, 1, true, false},
                            {2, 2, false, true},  {3, 1, false, false}, {3, 1, true, true},  {3, 3, false, true},
                            {5, 2, false, false}, {5, 2, true, true},   {5, 1, false, true}, {6, 1, false, false},
                            {6, 1, true, true},   {4, 3, false, true}};
        for (const fit& f : fits)
            QVERIFY2(f_roomres::sex_fits(f.room, f.s, f.mix) == f.fits, qPrintable(QStringLiteral("%1 %2 %3").arg(f.room).arg(f.s).arg(f.mix)));
    }

    // Each scenario builds a house, acts on room "P" and reads one value; run under both
    // rules, `differs` marks where the grid's must not give the wizard's result.
    void one_table_both_rules()
    {
        struct scenario {
            const char* name;
            const char* type2;   // housetype2 of the house
            std::function<void(desk&)> build;
            std::function<void(desk&)> act;
            std::function<QString(desk&)> read;
            const char* wizard;
            const char* grid;
        };
        auto other_path_pending = [](desk& d) {
            d.h.room(QStringLiteral("P"), 4, 1);
            d.stay(2, 1);
            d.h.path(R1, 2, arrival1, 2, 2);
            d.h.booking(R1, 2, QStringLiteral("P"), {{QStringLiteral("beds"), dec("2")}});
            house_fixture::stay s;
            s.ident = R1;
            s.position = 2;
            s.beds = dec("2");
            d.h.days(s, arrival1, 2);
        };
        const scenario table[] = {
            // a unit without beds booked in a hotel: a whole room for the wizard, none for the grid
            {"bedless share", "   Z",
             [](desk& d) { d.h.room(QStringLiteral("P"), 0, 1); d.stay(1, 1); },
             [](desk& d) { QVERIFY(d.on(QStringLiteral("P"))); d.rr->bookbed(); },
             [](desk& d) { return d.pv("rtb1") + u'/' + d.pv("bedsbooked"); }, "1/1", "0/0"},
            // a locked unit without beds: the grid keeps its booking with 0 beds
            {"locked bedless kept", "",
             [](desk& d) { d.h.room(QStringLiteral("P"), 0, 1); d.stay(1, 1); },
             [](desk& d) { QVERIFY(d.on(QStringLiteral("P"))); d.w().replace(QStringLiteral("fix"), xbase::value(true)); d.rr->writetable(); },
             [](desk& d) { return d.booked(); }, "", "P:0"},
            // outside edit mode the grid writes nothing (its gate reads the host's bar)
            {"edit gate", "",
             [](desk& d) { d.h.room(QStringLiteral("P"), 4, 1); d.stay(1, 1); if (d.rules.name_and_vip) d.rules.editing = [] { return false; }; },
             [](desk& d) { QVERIFY(d.on(QStringLiteral("P"))); d.rr->bookbed(); },
             [](desk& d) { return d.pv("bedsbooked"); }, "1", "0"},
            // the name and VIP code of the row go into the booking with the grid
            {"name and vip", "",
             [](desk& d) { d.h.room(QStringLiteral("P"), 4, 1); d.stay(1, 1); },
             [](desk& d) {
                 QVERIFY(d.on(QStringLiteral("P")));
                 d.w().replace(QStringLiteral("match1r"), QStringLiteral("Miller"));
                 d.w().replace(QStringLiteral("vip"), QStringLiteral("V1"));
                 d.rr->bookbed();
             },
             [](desk& d) {
                 const QString m = d.c("s_reser_hq").text(QStringLiteral("match1r"));
                 return m.left(57).trimmed() + u'|' + m.mid(57).trimmed();
             }, "|", "Miller|V1"},
            // a day's preset mixed gender: only the grid takes it
            {"preset mixed gender", "",
             [](desk& d) {
                 d.h.room(QStringLiteral("P"), 4, 1);
                 d.stay(2, 1);
                 d.h.insert(QStringLiteral("s_rstatus"), {{QStringLiteral("rstype"), QStringLiteral("G")}, {QStringLiteral("room"), QStringLiteral("P")},
                                                          {QStringLiteral("regdate"), arrival1.add_days(1)}, {QStringLiteral("sex"), dec("3")}});
             },
             [](desk&) {}, [](desk& d) { d.on(QStringLiteral("P")); return d.wv("sex"); }, "4", "3"},
            // a preset gender of either sex counts for both
            {"preset gender", "",
             [](desk& d) {
                 d.h.room(QStringLiteral("P"), 4, 1);
                 d.stay(2, 1);
                 d.h.insert(QStringLiteral("s_rstatus"), {{QStringLiteral("rstype"), QStringLiteral("G")}, {QStringLiteral("room"), QStringLiteral("P")},
                                                          {QStringLiteral("regdate"), arrival1}, {QStringLiteral("sex"), dec("2")}});
             },
             [](desk&) {}, [](desk& d) { d.on(QStringLiteral("P")); return d.wv("sex"); }, "2", "2"},
            // the reservation's other path, changed in the buffer and not saved: the grid
            // counts what the buffer holds, the wizard what is stored
            {"other path pending", "", other_path_pending,
             [](desk& d) {
                 db::cursor& b = d.c("s_reser_hq");
                 b.set_order(QStringLiteral("lkey"));
                 QVERIFY(b.seek(d.h.org() + d.h.firm() + house_fixture::ident(R1) + QStringLiteral("  2")));
                 b.replace(QStringLiteral("beds"), dec("4"));
                 d.rr->book_init();
             },
             [](desk& d) { d.on(QStringLiteral("P")); return d.wv("free"); }, "2", "0"},
            // a house that books by beds: the grid takes the beds still needed, the
            // wizard's book the whole room
            {"sized book", "bookroom N",
             [](desk& d) {
                 d.h.room(QStringLiteral("P"), 4, 1);
                 d.stay(1, 2, {{QStringLiteral("beds"), dec("2")}});
             },
             [](desk& d) { QVERIFY(d.on(QStringLiteral("P"))); d.rr->book(); },
             [](desk& d) { return d.booked(); }, "P:4", "P:2"},
        };
        for (const scenario& sc : table) {
            for (const bool grid : {false, true}) {
                const QString type2 = QString::fromLatin1(sc.type2);
                desk d(type2 == u"bookroom N" ? fixtures::row{{QStringLiteral("bookroom"), QStringLiteral("N")}}
                                              : fixtures::row{{QStringLiteral("housetype2"), type2}});
                if (grid)
                    d.rules = f_roomres::policy::room_grid({});
                sc.build(d);
                d.open();
                sc.act(d);
                const QString want = QString::fromLatin1(grid ? sc.grid : sc.wizard);
                QVERIFY2(sc.read(d) == want, qPrintable(QStringLiteral("%1 (%2): %3, want %4")
                                                              .arg(QString::fromLatin1(sc.name), grid ? QStringLiteral("grid") : QStringLiteral("wizard"),
                                                                   sc.read(d), want)));
            }
        }
    }

    // The grid's book by house kind and target: a house that books by beds takes the beds
    // still needed, a "K" house without room-type requests the persons up to the targets,
    // each only while fewer than the free beds (4 in room P); else the whole room.
    void sized_book_by_house_and_target()
    {
        struct row {
            const char* name;
            const char* type2;     // housetype2
            const char* bookroom;
            int group;
            bool split;
            const char* number;    // the path's persons (n2 on split paths)
            const char* beds;      // the path's beds (b2 on split paths)
            int target;            // o0, or o2 on split paths
            bool types;            // the path requests a room type
            const char* want;      // the booking of P
        };
        const row rows[] = {
            {"bed house: the beds needed", "", "N", 0, false, "3", "3", 0, false, "P:3"},
            {"bed house: needed as many as free", "", "N", 0, false, "4", "4", 0, false, "P:4"},
            {"bed house: more needed than free", "", "N", 0, false, "6", "6", 0, false, "P:4"},
            {"house of whole rooms", "", "Y", 0, false, "3", "3", 0, false, "P:4"},
            {"hotel", "   Z", "N", 0, false, "1", "1", 0, false, "P:4"},
            {"bed house, group 2", "", "N", 2, true, "2", "2", 0, false, "P:2/0.2"},
            {"K: persons up to the target", "    K", "N", 0, false, "0", "0", 3, false, "P:3"},
            {"K: target as many as free, no bed needed", "    K", "N", 0, false, "0", "0", 4, false, ""},
            {"K: target reached, beds needed", "    K", "N", 0, false, "3", "3", 3, false, "P:3"},
            {"K: room types requested", "    K", "N", 0, false, "0", "0", 3, true, ""},
            {"K: whole rooms", "    K", "Y", 0, false, "0", "0", 3, false, ""},
            {"K: group 2 to its target", "    K", "N", 2, true, "0", "0", 2, false, "P:2/0.2"},
            {"K: fill-up beds to the persons", "    K", "N", 10, false, "2", "0", 0, false, "P:0+2"},
        };
        for (const row& r : rows) {
            desk d({{QStringLiteral("housetype2"), QString::fromLatin1(r.type2)}, {QStringLiteral("bookroom"), QString::fromLatin1(r.bookroom)}});
            d.h.room(QStringLiteral("P"), 4, 1);
            fixtures::row path{{QStringLiteral("split"), xbase::value(r.split)}};
            if (r.split)
                path.insert(path.end(), {{QStringLiteral("n2"), dec(r.number)}, {QStringLiteral("b2"), dec(r.beds)},
                                         {QStringLiteral("beds"), dec(r.beds)}});
            else
                path.push_back({QStringLiteral("beds"), dec(r.beds)});
            if (r.types)
                path.push_back({QStringLiteral("rtr1"), dec("1")});
            d.stay(1, QString::fromLatin1(r.number).toLongLong(), path);
            d.rules = f_roomres::policy::room_grid({});
            std::array<decimal, 7> targets{};
            targets[r.split ? 2 : 0] = decimal(r.target);
            d.rules.targets = [targets] { return targets; };
            d.open();
            d.rr->group = r.group;
            QVERIFY(d.on(QStringLiteral("P")));
            d.rr->book();
            QVERIFY2(d.booked() == QString::fromLatin1(r.want), qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(r.name), d.booked())));
            // (a hotel counts rooms, not beds)
            QVERIFY2(QString::fromLatin1(r.type2).contains(u'Z') ? d.pv("bedsbooked") == u"1" : d.counters_true(), r.name);
        }
    }

    // The findings of a fill: overbooked beyond the free beds (spare beds count), a room of
    // another guest's allotment, a booking against the room's gender.
    void fill_findings()
    {
        struct want { const char* name; int beds; int spare; const char* other_beds; const char* other_sex; const char* own_sex;
                      bool allotment; bool overbooked, quota, sex; };
        const want rows[] = {
            {"fits", 4, 0, "2", "1", "1", false, false, false, false},
            {"one bed too many", 4, 0, "3", "1", "1", false, true, false, false},
            {"spare bed takes it", 4, 1, "3", "1", "1", false, false, false, false},
            {"against the gender", 4, 0, "1", "1", "2", false, false, false, true},
            {"another's allotment", 4, 0, "4", "", "1", true, false, true, false},
        };
        for (const want& r : rows) {
            desk d({{QStringLiteral("housetype2"), QString()}});
            d.h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QStringLiteral("P")}, {QStringLiteral("bed"), decimal(r.beds)},
                                                  {QStringLiteral("sparebed"), decimal(r.spare)}, {QStringLiteral("rtype"), QStringLiteral("1")}});
            d.stay(2, 2);
            d.other(QStringLiteral("O1"), QStringLiteral("P"), r.other_beds, arrival1, 2, {{QStringLiteral("sex"), QString::fromLatin1(r.other_sex)}},
                    r.allotment ? QStringLiteral("0") : QStringLiteral("1"));
            d.h.booking(R1, 1, QStringLiteral("P"), {{QStringLiteral("beds"), dec("2")}, {QStringLiteral("sex"), QString::fromLatin1(r.own_sex)}});
            d.rules = f_roomres::policy::room_grid({});
            d.open();
            QVERIFY2(d.rr->overbooked == r.overbooked, r.name);
            QVERIFY2(d.rr->wrongquota == r.quota, r.name);
            QVERIFY2(d.rr->wrongsex == r.sex, r.name);
        }
    }

    // The rooms of a stay alone: the save's count of the own rooms finds what the whole fill
    // finds and leaves the rows as they are; a fill of some rooms holds those and the own
    // ones, each row as the whole fill has it.
    void own_rooms_count_as_the_whole_fill()
    {
        struct want { const char* name; const char* other_beds; const char* own_sex; bool overbooked, sex; };
        const want rows[] = {
            {"second own room overbooked", "3", "1", true, false},
            {"second own room of the other gender", "1", "2", false, true},
            {"both fit", "2", "1", false, false},
        };
        for (const want& r : rows) {
            desk d({{QStringLiteral("housetype2"), QString()}});
            for (const char* room : {"P", "Q", "S", "T"})
                d.h.room(QString::fromLatin1(room), 4, 1);
            d.stay(2, 4);
            d.other(QStringLiteral("O1"), QStringLiteral("Q"), r.other_beds, arrival1, 2, {{QStringLiteral("sex"), QStringLiteral("1")}});
            d.other(QStringLiteral("O2"), QStringLiteral("S"), "1", arrival1, 2, {{QStringLiteral("sex"), QStringLiteral("2")}});
            d.other(QStringLiteral("O3"), QStringLiteral("T"), "4", arrival1, 1);
            d.h.booking(R1, 1, QStringLiteral("P"), {{QStringLiteral("beds"), dec("2")}, {QStringLiteral("sex"), QStringLiteral("1")}});
            d.h.booking(R1, 1, QStringLiteral("Q"), {{QStringLiteral("beds"), dec("2")}, {QStringLiteral("sex"), QString::fromLatin1(r.own_sex)}});
            d.rules = f_roomres::policy::room_grid({});
            d.open();
            QVERIFY2(d.rr->overbooked == r.overbooked && d.rr->wrongsex == r.sex, r.name);
            const auto rows_of = [&d] {
                std::map<QString, QString> out;
                for (bool on = d.w().go_top(); on && !d.w().eof(); on = d.w().skip(1)) {
                    QString row;
                    for (const db::field_def& f : d.w().def().fields())
                        row += d.wv(f.name.toLatin1().constData()) + u'|';
                    out[d.wt("room")] = row;
                }
                return out;
            };
            const std::map<QString, QString> whole = rows_of();
            QCOMPARE(whole.size(), size_t(4));
            d.rr->overbooked = d.rr->wrongsex = d.rr->wrongquota = true;
            QVERIFY2(d.rr->count_own_rooms() == r.overbooked, r.name);
            QVERIFY2(d.rr->overbooked == r.overbooked && d.rr->wrongsex == r.sex && !d.rr->wrongquota, r.name);
            QVERIFY2(rows_of() == whole, r.name);
            d.rr->book_init(QStringList{QStringLiteral("S")});
            QVERIFY2(d.rr->overbooked == r.overbooked && d.rr->wrongsex == r.sex, r.name);
            std::map<QString, QString> some = whole;
            some.erase(QStringLiteral("T"));
            QVERIFY2(rows_of() == some, r.name);
        }
    }

    // A run of beds (a count typed into the grid) leaves the rows that as many single beds
    // leave, in every kind of house and path the bed's rule and the booking's write tell
    // apart: the path, its head, its room bookings and the work row, field by field.
    void run_of_beds_as_single_beds()
    {
        struct row {
            const char* name;
            fixtures::row house;
            int beds, spare;        // room P's
            const char* rtype;      // room P's type
            fixtures::row path;
            int group, n;
            bool grid;              // the grid's rules, else the wizard's
            const char* stored;     // beds of a stored booking of P the path holds ("": none)
            const char* used;       // the template's type used ("": none)
        };
        const fixtures::row spare_house{{QStringLiteral("st_spare"), QStringLiteral("Y")}};
        const fixtures::row split{{QStringLiteral("split"), xbase::value(true)}, {QStringLiteral("b2"), dec("2")}, {QStringLiteral("n2"), dec("2")}};
        const row rows[] = {
            {"bed house, whole path", {}, 4, 0, "1", {}, 0, 3, true, "", ""},
            {"the wizard's rules", {}, 4, 0, "1", {}, 0, 3, false, "", ""},
            {"type counting beds, spare beds booked", spare_house, 4, 2, "3", {}, 0, 6, true, "", ""},
            {"beyond the spare beds", spare_house, 4, 1, "3", {}, 0, 7, true, "", ""},
            {"hotel", {{QStringLiteral("housetype2"), QStringLiteral("   Z")}}, 4, 0, "1", {}, 0, 3, true, "", ""},
            {"K house", {{QStringLiteral("housetype2"), QStringLiteral("    K")}}, 4, 0, "1", {}, 0, 3, true, "", ""},
            {"split path, group 2", {}, 4, 0, "1", split, 2, 3, true, "", ""},
            {"fill-up beds", {}, 4, 0, "1", {}, 10, 3, true, "", ""},
            {"a stored booking grows", {}, 4, 0, "1", {}, 0, 2, true, "1", ""},
            {"bed numbers kept", {{QStringLiteral("hqinfo"), QStringLiteral("Y")}}, 4, 0, "1", {}, 0, 3, true, "", ""},
            {"bed numbers kept, room filled", {{QStringLiteral("hqinfo"), QStringLiteral("Y")}}, 4, 0, "1", {}, 0, 4, true, "", ""},
            {"type used by the room's size", {}, 4, 0, "1", {}, 0, 3, true, "", "1 2"},
            {"no bed past 200", {}, 4, 0, "1", {}, 0, 203, true, "198", ""},
        };
        const auto rows_of = [](desk& d) {
            QStringList out;
            const auto all = [&out](const QString& what, const db::cursor& c) {
                QStringList f;
                for (const db::field_def& def : c.def().fields())
                    f << xbase::to_text(c.get(def.name));
                out << what + u':' + f.join(u'|');
            };
            all(QStringLiteral("head"), d.c("s_reser"));
            all(QStringLiteral("path"), d.c("s_reser_p"));
            all(QStringLiteral("row"), d.w());
            db::cursor& b = d.c("s_reser_hq");
            db::order_guard g(b);
            b.set_order(QStringLiteral("lkey"));
            b.scan({}, [&](db::cursor& r) {
                all(QStringLiteral("booking"), r);
                return true;
            });
            return out;
        };
        for (const row& r : rows) {
            QStringList single, run;
            for (const bool as_run : {false, true}) {
                desk d(r.house);
                d.h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QStringLiteral("P")}, {QStringLiteral("bed"), decimal(r.beds)},
                                                      {QStringLiteral("sparebed"), decimal(r.spare)}, {QStringLiteral("rtype"), QString::fromLatin1(r.rtype)}});
                d.h.code(QStringLiteral("rtype"), QStringLiteral("3"), QStringLiteral("        B"));
                d.stay(2, 1, r.path, {{QStringLiteral("quota"), QStringLiteral("1")}});
                if (*r.stored)
                    d.h.booking(R1, 1, QStringLiteral("P"), {{QStringLiteral("beds"), dec(r.stored)}});
                if (r.grid)
                    d.rules = f_roomres::policy::room_grid({});
                d.open();
                d.rr->template_rtype = QString::fromLatin1(r.used);
                d.rr->group = r.group;
                QVERIFY(d.on(QStringLiteral("P")));
                if (as_run) {
                    d.rr->bookbeds(r.n);
                } else {
                    for (int i = 0; i < r.n; ++i)
                        d.rr->bookbed();
                }
                QVERIFY(d.on(QStringLiteral("P")));
                (as_run ? run : single) = rows_of(d);
            }
            for (qsizetype i = 0; i < std::max(single.size(), run.size()); ++i)
                QVERIFY2(single.value(i) == run.value(i), qPrintable(QStringLiteral("%1:\n  beds one by one %2\n  one run        %3")
                                                                          .arg(QString::fromLatin1(r.name), single.value(i), run.value(i))));
            QVERIFY2(single.join(u' ').contains(QStringLiteral("booking:")), r.name);
        }
    }

    // A run of beds counts what the grid was filled with: a bed another desk stored in the
    // room after the run (or during it, its files read once) is refused at the save, which
    // leaves the buffers as they were; without it the same beds are saved.
    void run_of_beds_refused_at_the_save()
    {
        for (const bool other_desk : {true, false}) {
            const program_rules rules;
            desk d;
            d.h.room(QStringLiteral("101"), 3, 1);
            d.stay(2, 3);
            d.own_days("3", 2);
            d.rules = f_roomres::policy::room_grid({});
            d.open();
            QVERIFY(d.on(QStringLiteral("101")));
            QCOMPARE(d.wv("free"), QStringLiteral("3"));
            d.rr->bookbeds(3);
            QCOMPARE(d.booked(), QStringLiteral("101:3"));
            if (other_desk)
                d.other(QStringLiteral("O1"), QStringLiteral("101"), "1", arrival1.add_days(1), 1);
            db::cursor& hq = d.c("s_reser_hq");
            QString refused;
            try {
                engines::availability::room_booking_check::save(d.h.session(), {&hq, &d.c("s_reser_p")}, hq);
            } catch (const db::error& e) {
                QCOMPARE(e.code(), db::errc::conflict);
                refused = e.cause();
            }
            QCOMPARE(refused, other_desk ? QStringLiteral("room 101, bed 4, night 2030-06-11 is already taken") : QString());
            QCOMPARE(hq.has_pending(), other_desk);
            const auto stored = d.h.session().kept_rows(QStringLiteral("SELECT beds FROM s_reser_hq WHERE ident = ?"),
                                                        {house_fixture::ident(R1)});
            QCOMPARE(stored.empty() ? -1 : stored.front()[0].number().to_int(), other_desk ? -1LL : 3LL);
        }
    }

    // A grid filled for a stay longer than the house counts other bookings for (showf_r 0:
    // none) offers a room another desk has filled; the beds booked in it are refused at the
    // save, unless the reservation allows overbooking, which fills the room past its beds.
    void uncounted_full_room_at_the_save()
    {
        for (const bool overbook : {false, true}) {
            const program_rules rules;
            desk d({{QStringLiteral("showf_r"), dec("0")}});
            d.h.room(QStringLiteral("101"), 2, 1);
            d.stay(2, 2, {}, {{QStringLiteral("overbook"), overbook ? QStringLiteral("Y") : QStringLiteral(" ")}});
            d.own_days("2", 2);
            d.other(QStringLiteral("O1"), QStringLiteral("101"), "2", arrival1, 2);
            d.rules = f_roomres::policy::room_grid({});
            d.open();
            QVERIFY(d.on(QStringLiteral("101")));
            QCOMPARE(d.wv("free"), QStringLiteral("2"));
            QCOMPARE(d.wv("booked"), QString());
            d.rr->bookbeds(2);
            QCOMPARE(d.booked(), QStringLiteral("101:2"));
            db::cursor& hq = d.c("s_reser_hq");
            QString refused;
            try {
                d.h.session().save({&hq, &d.c("s_reser_p")});
            } catch (const db::error& e) {
                QVERIFY(engines::availability::room_booking_check::is_clash(e));
                refused = e.cause();
            }
            QCOMPARE(refused, overbook ? QString() : QStringLiteral("room 101, bed 3, night 2030-06-10 is already taken"));
            QCOMPARE(hq.has_pending(), !overbook);
            const auto stored = d.h.session().kept_rows(QStringLiteral("SELECT SUM(beds) FROM s_reser_hq WHERE room = ?"),
                                                        {QStringLiteral("101")});
            QCOMPARE(stored.front()[0].number().to_int(), overbook ? 4LL : 2LL);
        }
    }

    // A preset gender of a later night replaces what the bookings of earlier nights made.
    void preset_gender_of_a_later_night()
    {
        desk d;
        d.h.room(QStringLiteral("P"), 4, 1);
        d.stay(3, 1);
        d.other(QStringLiteral("O1"), QStringLiteral("P"), "1", arrival1, 1, {{QStringLiteral("sex"), QStringLiteral("1")}});
        d.h.insert(QStringLiteral("s_rstatus"), {{QStringLiteral("rstype"), QStringLiteral("G")}, {QStringLiteral("room"), QStringLiteral("P")},
                                                 {QStringLiteral("regdate"), arrival1.add_days(2)}, {QStringLiteral("sex"), dec("6")}});
        // a house note of the same day is no gender
        d.h.insert(QStringLiteral("s_rstatus"), {{QStringLiteral("rstype"), QStringLiteral("H")}, {QStringLiteral("room"), QString()},
                                                 {QStringLiteral("regdate"), arrival1}, {QStringLiteral("sex"), dec("2")}});
        d.rules = f_roomres::policy::room_grid({});
        d.open();
        QVERIFY(d.on(QStringLiteral("P")));
        QCOMPARE(d.wv("sex"), QStringLiteral("6"));
        QCOMPARE(d.wv("free"), QStringLiteral("3"));
    }
};

QTEST_GUILESS_MAIN(test_room_grid)
#include "test_room_grid.moc"
