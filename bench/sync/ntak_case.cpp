// (c) ntak: the NTAK report of a house with 5,000 stays, 15,000 bills and 60,000 lines (the
// first report: every room, stay, bill and line), the code's documents built from the stored
// rows against the raw reads of the same rows on one connection in one read transaction writing
// the same documents with a plain QXmlStreamWriter (ntak_floor.cpp). Before the rounds, the six
// documents of both sides must be the same text and count the same elements.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "../bench_timing.h"
#include "ntak_floor.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "engines/sync/ntak_report.h"
#include "bench_cases.h"

namespace {

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

QString s(const char* t) { return QString::fromUtf8(t); }

// 5,000 stays of 3 bills make 15,000 bills, and 200 rooms take 25 stays each.
constexpr int stays = 5000, bills_per_stay = 3, rooms = 200;

// Builds the house in two steps: the bulk rows between hold_rows and release_rows, then a few
// extra rows that are inserted whole and partly deleted again through the session. The deletes
// pick their rows by key or by a name the bulk rows do not use, so the bulk counts stay as they
// are.
void fill(house_fixture& h)
{
    h.house({{s("descript"), s("Bench Hostel")}});
    h.code(s("hungary"), s("unit"), s("U1,HX01"));
    h.code(s("hungary"), s("rt1"), s("SZALLODA"));
    h.code(s("hungary"), s("status1"), s("regcode"));
    h.code(s("hungary"), s("pay1"), s("'KP'"));
    h.code(s("hungary"), s("income1"), s("ALLTRIM(article)"));
    h.hold_rows();
    for (int r = 0; r < rooms; ++r)
        h.insert(s("s_room"), {{s("room"), s("R%1").arg(r, 3, 10, QLatin1Char('0'))}, {s("bed"), xbase::decimal(4)},
                               {s("sparebed"), xbase::decimal(1)}, {s("rtype"), s("1")}, {s("building"), s("A")}});
    // Guests are numbered from 1 to 500 and stay r takes guest 1 + r % 500, so each stay finds its
    // guest and each guest has ten stays.
    for (int g = 1; g <= 500; ++g)
        h.guest(house_fixture::guest_no(g), s("IND"), {{s("lastname"), s("Guest %1").arg(g)}, {s("firstname"), s("First")},
                                                       {s("nation1"), s("HU")}, {s("zip"), s("1011")}});
    for (int r = 0; r < stays; ++r) {
        // The room number wraps at 200 and is padded to three digits as in the room rows: stay 203
        // goes to R003.
        const QString id = s("N%1").arg(r), room = s("R%1").arg(r % rooms, 3, 10, QLatin1Char('0'));
        h.reservation(id, QString::number(1000 + r), house_fixture::guest_no(1 + r % 500), {{s("regcode"), s("01")}, {s("count"), xbase::decimal(1)}});
        // The dates run from 1 January 2027 over 300 days, to 27 October, so many lie after the
        // report's day of 1 March. Room and date repeat together only every 600 stays: stays 0 and
        // 600 share both.
        h.path(id, 1, ymd(2027, 1, 1).add_days(r % 300), 2, 2);
        h.booking(id, 1, room);
        // One traveller a stay; the birth day is 1 + r % 28 and so stays a valid day of January.
        h.insert(s("s_reser_pa"), {{s("ident"), house_fixture::ident(id)}, {s("no"), xbase::decimal(1)}, {s("lastname"), s("Guest")},
                                   {s("firstname"), s("First")}, {s("birth"), ymd(1980, 1, 1 + r % 28)}, {s("nation1"), s("HU")},
                                   {s("gender"), s("1")}, {s("room"), room}});
        for (int b = 1; b <= bills_per_stay; ++b) {
            h.journal_head(id, b, {{s("jstate"), s("B")}});
            // Captures the stay, the bill number and r from the loops around it. The invoice
            // number r * 3 + b is unique over the bulk bills, 1 to 3 for stay 0 and 4 to 6 for
            // stay 1, up to 15,000; the 3 has to follow bills_per_stay, or the numbers of
            // neighbouring stays overlap.
            const auto line = [&](const char* jtype, const char* article, const char* amount, const char* tax, const QString& at) {
                h.journal_line(id, b, s(article), ymd(2027, 2, 1), 1, dec(amount), s("1"), dec(tax),
                               {{s("jtype"), s(jtype)}, {s("artd1"), s(article)}, {s("room"), at}, {s("position"), xbase::decimal(1)},
                                {s("eamount"), dec(amount)}, {s("ecurrency"), s("HUF")}, {s("jposno"), s("001")},
                                {s("jinvno"), xbase::decimal(r * 3 + b)}, {s("jinv_date"), ymd(2027, 2, 1)}});
            };
            // Four lines a bill, of three jtype values, the last one with no room. The count
            // printed by run multiplies by a literal 4, so a line added here has to be counted
            // there too.
            line(" ", "ROOM", "60", "27", room);
            line(" ", "BREAKF", "10", "5", room);
            line("S", "CITY", "4", "0", room);
            line("P", "CASH", "70", "0", QString());
        }
    }
    h.release_rows();
    // Rows deleted since, which the report leaves out: a room, a guest, a reservation, a path and
    // a booking (each with the stay of theirs and its traveller and bill), a traveller, the head
    // of a bill whose line stands and a line of a bill that stands.
    h.insert(s("s_room"), {{s("room"), s("RDEL")}, {s("bed"), xbase::decimal(4)}, {s("rtype"), s("1")}, {s("building"), s("A")}});
    h.guest(house_fixture::guest_no(999), s("IND"), {{s("lastname"), s("Gone")}, {s("nation1"), s("HU")}});
    // Inserts a complete stay: reservation, path, booking, traveller, bill head and one line. Each
    // call below later loses a different row, so that the other rows are left pointing at
    // something gone. The number is 9 plus the tag, such as 9DR, which cannot meet the purely
    // numeric ones of the bulk stays.
    const auto deleted_stay = [&](const char* tag, const QString& guest, const char* room) {
        h.reservation(s(tag), s("9%1").arg(tag), guest, {{s("regcode"), s("01")}, {s("count"), xbase::decimal(1)}});
        h.path(s(tag), 1, ymd(2027, 1, 5), 2, 1);
        h.booking(s(tag), 1, s(room));
        h.insert(s("s_reser_pa"), {{s("ident"), house_fixture::ident(s(tag))}, {s("no"), xbase::decimal(1)}, {s("lastname"), s("Gone")},
                                   {s("firstname"), s("First")}, {s("room"), s(room)}});
        h.journal_head(s(tag), 1, {{s("jstate"), s("B")}});
        h.journal_line(s(tag), 1, s("ROOM"), ymd(2027, 2, 1), 1, dec("60"), s("1"), dec("27"),
                       {{s("jtype"), s(" ")}, {s("artd1"), s("ROOM")}, {s("room"), s(room)}, {s("position"), xbase::decimal(1)},
                        {s("eamount"), dec("60")}, {s("jposno"), s("001")}, {s("jinvno"), xbase::decimal(1)}});
    };
    deleted_stay("DR", house_fixture::guest_no(2), "R001");
    deleted_stay("DH", house_fixture::guest_no(3), "R002");
    deleted_stay("DG", house_fixture::guest_no(999), "R003");
    // This stay loses two things below, its room RDEL and its s_reser_p row.
    deleted_stay("DB", house_fixture::guest_no(4), "RDEL");
    h.insert(s("s_reser_pa"), {{s("ident"), house_fixture::ident(s("N1"))}, {s("no"), xbase::decimal(2)}, {s("lastname"), s("Gone")},
                               {s("firstname"), s("First")}, {s("nation1"), s("HU")}, {s("room"), s("R001")}});
    // Bill 9 lies outside the bulk bills 1 to 3, so deleting its head leaves N2's own bills whole
    // while the MINIBAR line remains without a head. The GONE line is the reverse: it goes, and
    // bill 1 of N3 stands with its four lines.
    h.journal_head(s("N2"), 9, {{s("jstate"), s("B")}});
    for (const auto& [id, b, article] : {std::tuple{"N2", 9, "MINIBAR"}, std::tuple{"N3", 1, "GONE"}})
        h.journal_line(s(id), b, s(article), ymd(2027, 2, 1), 1, dec("5"), s("1"), dec("27"),
                       {{s("jtype"), s(" ")}, {s("artd1"), s(article)}, {s("room"), s("R003")}, {s("position"), xbase::decimal(1)},
                        {s("eamount"), dec("5")}, {s("jposno"), s("001")}, {s("jinvno"), xbase::decimal(1)}});
    db::session& ss = h.session();
    // Stops the program when a statement deletes nothing, since a mistyped key would otherwise
    // leave the row in place and the comparison would no longer cover that case.
    const auto gone = [&](const char* sql, const QString& key) {
        if (ss.execute(s(sql), {xbase::value(key)}) < 1)
            qFatal("ntak: nothing deleted by %s", sql);
    };
    gone("DELETE FROM s_room WHERE room = ?", s("RDEL"));
    gone("DELETE FROM s_guest WHERE guest = ?", house_fixture::guest_no(999));
    gone("DELETE FROM s_reser WHERE ident = ?", house_fixture::ident(s("DR")));
    gone("DELETE FROM s_reser_hq WHERE ident = ?", house_fixture::ident(s("DH")));
    gone("DELETE FROM s_reser_p WHERE ident = ?", house_fixture::ident(s("DB")));
    // Removes five travellers at once, one of each deleted stay and the second one of N1; the bulk
    // travellers are named Guest and stay.
    gone("DELETE FROM s_reser_pa WHERE lastname = ?", s("Gone"));
    gone("DELETE FROM s_jhead WHERE jnumber = 9 AND ident = ?", house_fixture::ident(s("N2")));
    gone("DELETE FROM s_journal WHERE article = ?", s("GONE"));
}

// The floor's documents against the code's: the same text, the same count of elements; else
// the first difference is shown and the program ends.
void expect_same_documents(const std::vector<engines::sync::ntak::document>& code, const std::vector<bench::sync::ntak_document>& floor)
{
    // Compared first, because the loop below indexes both lists with the same d.
    if (code.size() != floor.size()) {
        std::fprintf(stderr, "ntak: the floor writes %zu documents, the code %zu\n", floor.size(), code.size());
        std::exit(1);
    }
    for (size_t d = 0; d < code.size(); ++d) {
        const QByteArray &a = code[d].xml, &b = floor[d].xml;
        if (a == b && code[d].elements == floor[d].elements)
            continue;
        // If only the element counts differ, this runs to the end of the text and the reported
        // byte is its length.
        qsizetype at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        // Shows up to 120 bytes before the difference and 120 from it on. A difference at byte 50
        // would start at -70 and is held at 0, which needs the signed type.
        const qsizetype from = std::max<qsizetype>(0, at - 120);
        std::fprintf(stderr,
                     "ntak: the floor's %s document is not the code's (%d elements against %d, %lld bytes against %lld), "
                     "first difference at byte %lld:\n  code:  ...%s\n  floor: ...%s\n",
                     qPrintable(code[d].what), floor[d].elements, code[d].elements, (long long)b.size(), (long long)a.size(),
                     (long long)at, a.mid(from, 240).constData(), b.mid(from, 240).constData());
        std::exit(1);
    }
}

// Fills the house, checks both sides against each other once and only then times them. A
// difference ends the program in the check, so no ratio is printed for unequal work.
void run()
{
    house_fixture h;
    const double filled = bench::ms([&] { fill(h); });
    std::printf("house of %d stays, %d bills, %d lines filled in %.0f ms\n", stays, stays * bills_per_stay,
                stays * bills_per_stay * 4, filled);
    // A session of its own on the fixture's installation, apart from the one that filled and
    // deleted the rows.
    db::session ss(h.installation());
    nelv n(ss, nelv::owner_info{s("m_internet"), true, h.org(), h.firm()});
    // A fixed day, handed to the code as a date and to the floor as its day number, so both sides
    // report for the same day whenever the case runs.
    const xbase::date today = ymd(2027, 3, 1);
    bench::sync::ntak_floor floor(h.installation()->database_file(s("hqvar")), h.installation()->database_file(s("hqshared")),
                                  h.installation()->database_file(s("hqfix")), h.org().toUtf8(), h.firm().toUtf8(), today.jdn(),
                                  xbase::padr(framework::g().inst.g_language, 2).toUtf8());
    // Each call builds the whole report anew from the same arguments, which lets the check and the
    // timed rounds share it.
    const auto report = [&] { return engines::sync::ntak::build(ss, n, framework::house_key(h.org(), h.firm()), {}, today); };
    const auto docs = report();
    const auto floor_docs = floor.run();
    expect_same_documents(docs, floor_docs);
    // The counts are taken from the code's documents alone; the check above has already shown the
    // floor's to be equal.
    std::printf("documents: %s %d, %s %d, %s %d, %s %d, %s %d, %s %d elements, the same on both sides\n", qPrintable(docs[0].what),
                docs[0].elements, qPrintable(docs[1].what), docs[1].elements, qPrintable(docs[2].what), docs[2].elements,
                qPrintable(docs[3].what), docs[3].elements, qPrintable(docs[4].what), docs[4].elements, qPrintable(docs[5].what),
                docs[5].elements);
    // The figures in this label are plain text and do not follow the constants above when those
    // change.
    bench::compare("ntak: report of 5,000 stays, 15,000 bills, 60,000 lines", [&] { report(); }, [&] { floor.run(); }, 7,
                   {"report", "raw reads"});
}

const bool registered = bench::add_case("ntak", run);

}  // namespace
