// The reservation import's segment steps: a stay segment of the current reservation from its
// row of the segment set, its room bookings from the occupancy rows of 0107, its board.
#include "engines/takeover/orka_import_impl.h"
#include "engines/takeover/orka_run.h"
#include "engines/takeover/orka_text.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines::takeover {

namespace {

using xbase::value;

QString q(const char* t) { return QString::fromUtf8(t); }

// A missing or unreadable number counts as 0.
long long number_of(const QStringList& r, const char16_t* col) { return orka::whole_number(orka::cell(r, col)).value_or(0); }

// An empty date becomes an empty datetime and is not passed to from_parts.
value midnight(const xbase::date& d) { return d.empty() ? value(xbase::datetime()) : value(xbase::datetime::from_parts(d)); }

}  // namespace

// Appends one s_reser_p row for a segment and then books its rooms. It needs the head from
// reserpreser as the current s_reser row, and it leaves segment, fill_up and the path row in place
// for reserproom and resertpath.
void orka_import::impl::reserppath(const orka::segment_row& row)
{
    const xbase::date today = os::clock::today();
    const long long seg = number_of(row.segment, u"G");
    std::vector<QStringList> own;
    // The services are indexed by reservation only, so those of this segment are picked by
    // comparing S with the segment's number in G.
    for (const QStringList* sv : services.value(row.number))
        if (number_of(*sv, u"S") == seg)
            own.push_back(*sv);
    segment = orka::segment_of(row, wxregcode, own, lists, today);
    fill_up = segment.fill_up;
    db::cursor& head = t("s_reser");
    db::cursor& path = t("s_reser_p");
    // The head's count serves as the counter: the first segment finds 0 and gets position 1, the
    // next finds 1 and gets 2. Writing it back below is what keeps the positions distinct.
    const long long position = head.number(q("count")).truncate(0).to_int() + 1;
    auto fields = reser_pdefault;  // the key with the row, placed once
    fields.emplace_back(path.index_of(q("org")), value(c.org));
    fields.emplace_back(path.index_of(q("firm")), value(c.firm));
    fields.emplace_back(path.index_of(q("ident")), value(ident));
    fields.emplace_back(path.index_of(q("position")), value(xbase::decimal(position)));
    path.append(fields);
    path.replace(q("count"), value(xbase::decimal(position)));
    path.replace(q("checkio"), value(segment.checkio));
    path.replace(q("boardtype"), value(segment.boardtype));
    path.replace(q("boardstart"), value(segment.boardstart));
    path.replace(q("arrival"), midnight(row.arrival));
    path.replace(q("departure"), midnight(row.departure));
    put_number(path, "nights", segment.nights);
    put_number(path, "number", segment.number);
    put_number(path, "beds", segment.beds);
    put_number(path, "children1", segment.children1);
    put_number(path, "children2", segment.children2);
    put_number(path, "children9", segment.children9);
    put_number(path, "children4", 0);
    put_number(path, "board1", segment.board1);
    put_number(path, "board2", segment.board2);
    put_number(path, "board3", segment.board3);
    for (const char* f : {"user", "cdate", "wdate"})
        path.replace(q(f), head.get(q(f)));
    // Only a split segment fills the six groups; each n field and its b field get the same number.
    if (segment.split) {
        path.replace(q("split"), value(true));
        for (int g = 0; g < 6; ++g) {
            put_number(path, qPrintable(QStringLiteral("n%1").arg(g + 1)), segment.groups[g]);
            put_number(path, qPrintable(QStringLiteral("b%1").arg(g + 1)), segment.groups[g]);
        }
    }
    head.replace(q("count"), value(xbase::decimal(position)));
    // Both belong to one segment and must be reset before the room loop, or rooms of the previous
    // segment would count as duplicates here.
    booked = 0;
    segment_rooms.clear();
    // The index finds rows by numeric value, while this compares the text: reservation 4711 takes
    // only rows whose D reads 00004711. The time 00:00:00 marks a bedroom; rows with another time
    // were handled as meeting rooms in reserpreser.
    const QString d = QString::number(row.number).rightJustified(8, u'0');
    for (const QStringList* r : occupancy.value(row.number))
        if (orka::cell(*r, u"D").trimmed() == d && number_of(*r, u"G") == seg && orka::cell(*r, u"R").trimmed() == u"00:00:00")
            reserproom(*r);
}

// Only reports to errors.txt; the booking is written whatever it finds. A missing start or end of
// the occupancy is replaced by today for the comparison.
void orka_import::impl::room_checks(const QStringList& room, const QString& number)
{
    db::cursor& path = t("s_reser_p");
    const xbase::date today = os::clock::today();
    const xbase::date arrival = path.day(q("arrival")), departure = path.day(q("departure"));
    xbase::date first = orka::getdate(orka::cell(room, u"E")), last = orka::getdate(orka::cell(room, u"F"));
    if (first.empty())
        first = today;
    if (last.empty())
        last = today;
    const QString periods = q("  Zimmer: ") + xbase::dtoc(first) + u'-' + xbase::dtoc(last) + q(" Anreisedaten: ") + xbase::dtoc(arrival) + u'-' +
                            xbase::dtoc(departure);
    if (first != arrival || last != departure) {
        c.errors.line(q("Zimmerbelegung Zeitraum passt nicht zu Anreisedaten: ") + number + q(" Reg.: ") + reg);
        c.errors.line(periods);
    }
    // Reads the nights as put_number stored them, so a number too large for the field shows up
    // here as zero as well.
    if (path.number(q("nights")).is_zero()) {
        c.errors.line(q("Pfad mit Null Nächten und Zibel: ") + number + q(" Reg.: ") + reg);
        c.errors.line(periods);
    }
}

// Counts a booking under its room type, which must be a single digit from 1 to 8 because the digit
// completes the field names. For type 3 with 3 beds booked in a room of 2, rtb3 and nbrt3 grow by
// 3, sprt3 and sparebeds by 1.
void orka_import::impl::room_counters(db::cursor& path, const QString& rtype, long long beds, long long room_beds)
{
    if (rtype.size() != 1 || rtype[0] < u'1' || rtype[0] > u'8')
        return;
    const QByteArray n = rtype.toLatin1();
    add_number(path, ("rtb" + n).constData(), beds);
    add_number(path, ("nbrt" + n).constData(), beds);
    if (beds > room_beds) {
        add_number(path, ("sprt" + n).constData(), beds - room_beds);
        add_number(path, "sparebeds", beds - room_beds);
    }
}

// Books one occupancy row into s_reser_hq and adds it to the counters of the current segment. An
// invalid room number or a repeated room is logged and returns before anything is written.
void orka_import::impl::reserproom(const QStringList& room)
{
    db::cursor& path = t("s_reser_p");
    // 1. the room as the rooms step numbers it
    const auto number = orka::room_number(orka::cell(room, u"A"), c.options().four ? 4 : 3, true);
    if (!number) {
        c.errors.line(q("Zimmernummer ungültig: ") + orka::cell(room, u"A").trimmed() + q(" Reg.: ") + reg);
        return;
    }
    // Padded to the width of the room field, the number matches both the stored key and the keys
    // of the rooms hash.
    db::cursor& hqrow = t("s_reser_hq");
    const QString key = hqrow.padded(q("room"), *number);
    // the booking's key is the segment and the room: a second row of that room cannot be stored
    if (segment_rooms.contains(key)) {
        c.errors.line(q("Zimmer mehrfach im Pfad: ") + *number + q(" Reg.: ") + reg);
        return;
    }
    segment_rooms.insert(key);
    // From here on a bedroom exists, so resertreser will not turn the reservation into type 26.
    meetingroomonly = false;
    room_checks(room, *number);
    // 3. beds and groups
    orka::room_booking b = orka::booking_of(room, segment);
    const auto known = rooms.constFind(key);
    const bool whole = number_of(room, u"C") == 1;
    // 9. a whole room fills up its beds, but for an individual guest's segment without the mark
    long long bfill = 0;
    // The exemption needs all three: no fill-up mark, a guest code starting with 09 or 11, and
    // fewer than 10 in the segment's number.
    const bool exempt = !fill_up && (gcode.startsWith(u"09") || gcode.startsWith(u"11")) && segment.number < 10;
    // A room of 4 beds taken whole by 2 gets 2 fill beds. A room missing from the house's list has
    // no known size and gets none.
    if (known != rooms.constEnd() && whole && known->bed > b.beds && !exempt)
        bfill = known->bed - b.beds;
    // 5. the booking
    std::vector<std::pair<int, value>> fields{{hqrow.index_of(q("org")), value(c.org)},
                                              {hqrow.index_of(q("firm")), value(c.firm)},
                                              {hqrow.index_of(q("ident")), value(ident)},
                                              {hqrow.index_of(q("position")), path.get(q("position"))},
                                              {hqrow.index_of(q("room")), value(key)}};
    hqrow.append(fields);
    put_number(hqrow, "beds", b.beds);
    hqrow.replace(q("sex"), value(QString::number(b.sex)));
    hqrow.replace(q("rtypeused"), value(q("*")));
    hqrow.replace(q("user"), value(q("*SYS")));
    hqrow.replace(q("wdate"), value(os::clock::now_value()));
    hqrow.replace(q("cdate"), value(xbase::datetime()));
    // The groups of the booking are stored only for a split segment, while the r counters of the
    // path below are raised in either case.
    if (segment.split)
        for (int g = 0; g < 6; ++g)
            put_number(hqrow, qPrintable(QStringLiteral("b%1").arg(g + 1)), b.groups[g]);
    // 6-7. the segment's counters
    booked += b.beds;
    if (xbase::decimal(booked) == path.number(q("beds"))) {
        path.replace(q("st_hqrtype"), value(q("2")));
        path.replace(q("st_hqbed"), value(q("2")));
    }
    add_number(path, "bedsbooked", b.beds);
    for (int g = 0; g < 6; ++g)
        add_number(path, qPrintable(QStringLiteral("r%1").arg(g + 1)), b.groups[g]);
    // 8. the room type's counters
    if (known != rooms.constEnd())
        room_counters(path, known->rtype, b.beds, known->bed);
    // Fill beds raise beds and bedsbooked by the same amount, so the difference between the two
    // stays as it was. Of the type counters only rtb takes them, not nbrt. A positive bfill
    // implies that the room was found, so known can be read here.
    if (bfill > 0) {
        put_number(hqrow, "bfill", bfill);
        add_number(path, "beds", bfill);
        add_number(path, "bedsbooked", bfill);
        add_number(path, "bfill", bfill);
        if (known->rtype.size() == 1 && known->rtype[0] >= u'1' && known->rtype[0] <= u'8')
            add_number(path, ("rtb" + known->rtype.toLatin1()).constData(), bfill);
    }
    // A room that the house does not list is still booked; it just has no type counters and no
    // fill beds.
    if (known == rooms.constEnd())
        c.errors.line(q("Zimmer nicht im Zimmerstamm: ") + *number + q(" Reg.: ") + reg);
}

// Ends a segment after its rooms are booked, while its path row is still the current one. The
// private flag is written before the engine derives the board, first the records and then their
// content.
void orka_import::impl::resertpath()
{
    db::cursor& path = t("s_reser_p");
    if (fill_up)
        path.replace(q("private"), value(true));
    hq->boardrecords();
    hq->boardcreate();
}

}  // namespace engines::takeover
