// The room grid's rules of the allocation engine: one scenario table run under the
// allocation wizard's rules and the grid's, the rows where they differ marked; the gender
// merge and fit tables; the findings a fill leaves for the save checks; the day's preset
// gender; the reservation's other paths counted as its buffers hold them.
#include <QtTest>

#include <array>
#include <functional>
#include <map>

#include "platform/os/clock.h"
#include "roomres_desk.h"

using namespace roomres_test;

namespace {

QString text_of(const xbase::value& v)
{
    if (v.is_logical())
        return v.logical() ? QStringLiteral("T") : QStringLiteral("F");
    return v.is_text() ? xbase::rtrim(v.text()) : num(v.number());
}

}  // namespace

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
