/*
 * Builds the fixed-width reservation record for the outside cash program and decides whether one
 * goes out. Both senders load rows with cash_reservations, filter them with cash_sendable, fill a
 * cash_record_input through cash_input and then cash_guest, and render it with cash_record_text.
 * reservation_cash_call hands the finished parameters and record back to its caller, while
 * send_cash_records calls the library itself. Positions 34 and 35 of the reservation type's
 * control string steer both the decision and the text.
 */
#include "engines/cash_record.h"

#include "engines/cash_program.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines {

namespace {

QString fit(const QString& s, int w) { return xbase::padr(s.left(w), w); }
// `pos` counts from 1; a position past the end reads as a blank, so a short or empty string needs
// no check by the caller.
QChar at(const QString& s, int pos) { return pos <= s.size() ? s[pos - 1] : QChar(u' '); }
QString yymmdd(const xbase::date& d)
{
    if (d.empty())
        return QStringLiteral("000000");
    return QStringLiteral("%1%2%3").arg(d.year() % 100, 2, 10, QChar(u'0')).arg(d.month(), 2, 10, QChar(u'0')).arg(d.day(), 2, 10, QChar(u'0'));
}
// Keeps the last `w` characters, so the field width holds for a large number too: with width 3, 7
// gives "  7" and 1234 gives "234".
QString right(long long n, int w) { return QString::number(n).rightJustified(w, u' ').right(w); }
xbase::date day_of(const xbase::value& v)
{
    if (v.is_datetime())
        return v.as_datetime().to_date();
    return v.is_date() ? v.as_date() : xbase::date();
}
long long whole(const xbase::value& v) { return v.is_numeric() ? v.number().to_int() : 0LL; }

}  // namespace

QString cash_record_text(const cash_record_input& in)
{
    const QString gc = in.guestcode;
    const bool gc10 = gc.startsWith(QLatin1String("10")), gc11 = gc.startsWith(QLatin1String("11"));
    // The record has no separators: a field is found by its offset alone, so the order and width
    // of the appends must stay as they are, and both branches of a condition must add the same
    // number of characters.
    QString r;
    r += in.op;
    r += fit(in.st, 1);
    QChar prep = in.type_found ? at(in.type, 35) : QChar(u' ');
    // A "Y" in position 35 becomes "A" once the arrival day is reached; an arrival today already
    // counts, an empty one does not.
    if (prep == u'Y' && !in.arrival.empty() && in.arrival <= in.today)
        prep = u'A';
    r += prep;
    // Characters 6 to 10 of the number, blanks turned into zeros: "  123" in that place is sent as
    // "00123".
    r += fit(in.reg.mid(5, 5), 5).replace(u' ', u'0');
    r += fit(in.zip, 7);
    QChar flag = in.type_found ? at(in.type, 34) : QChar(u' ');
    if (flag == u'E' && gc10)
        flag = u'F';
    r += flag;
    r += fit(in.name2, 30);
    r += fit(in.name3, 30);
    r += fit(in.street, 30);
    r += fit(in.nation1, 3);
    r += fit(in.zip, 7);
    r += fit(in.city, 30);
    // One character has to carry a two-digit code: "10" gives "A", "11" gives "B", any other its
    // second character, so "05" gives "5".
    r += gc10 ? QChar(u'A') : gc11 ? QChar(u'B') : at(gc, 2);
    r += yymmdd(in.arrival);
    r += yymmdd(in.departure);
    // For a split reservation with n1 = 2, n2 = 1, n3 = 1 and the rest 0 the two fields read "  3"
    // and "  1"; an unsplit one puts `number` in the first and 0 in the second.
    r += right(in.split ? in.n1 + in.n3 + in.n5 : in.number, 3);
    r += right(in.split ? in.n2 + in.n4 + in.n6 : 0, 3);
    r += fit(in.room, 6);
    if (in.hqinfo && !in.room.isEmpty()) {
        bool ok = false;
        // An info starting with "2 " gives the bed " 2". When its first two characters are no
        // number the bed is two blanks, yet the first four characters of info still follow.
        const int bed = in.info.left(2).trimmed().toInt(&ok);
        r += ok ? right(bed, 2) : QStringLiteral("  ");
        r += fit(in.info, 4);
    } else {
        r += QString(6, u' ');
    }
    r += in.board_found ? at(in.board, 105) : QChar(u' ');
    // Characters 36 to 39 of the type's control string win; when they are blank, characters 106 to
    // 109 of the board type's stand in.
    QString profile = in.type.mid(35, 4);
    if (profile.trimmed().isEmpty())
        profile = in.board.mid(105, 4);
    r += fit(profile, 4);
    r += fit(gc.left(2), 2);
    r += fit(in.nation2, 3);
    r += (in.keep_address || (!in.departure.empty() && in.departure < in.today)) ? QChar(u'Y') : QChar(u' ');
    r += at(gc, 3);
    return r;
}

std::vector<cash_reservation> cash_reservations(db::session& s, const QString& org, const QString& firm,
                                                const QString& column, const QString& value)
{
    std::vector<cash_reservation> list;
    // `column` is one of this file's own names, never a caller's text
    s.read_rows(QStringLiteral("SELECT ident, reg, regcode, guest_i, arrival, departure, split, number, n1, n2, n3, n4, n5, n6 "
                               "FROM s_reser WHERE org = ? AND firm = ? AND %1 = ? ORDER BY ident")
                    .arg(column == u"guest_i" ? QStringLiteral("guest_i") : QStringLiteral("ident")),
                {xbase::value(org), xbase::value(firm), xbase::value(value)}, [&](const std::vector<xbase::value>& v) {
                    // The indexes follow the column order of the SELECT, with n1 to n6 at 8 to 13,
                    // so a column inserted there shifts them.
                    cash_reservation r;
                    r.org = org;
                    r.firm = firm;
                    r.ident = v[0].text();
                    r.reg = v[1].text();
                    r.regcode = v[2].text();
                    r.guest_i = v[3].text();
                    r.arrival = day_of(v[4]);
                    r.departure = day_of(v[5]);
                    r.split = v[6].is_logical() && v[6].logical();
                    r.number = whole(v[7]);
                    for (int i = 0; i < 6; ++i)
                        r.n[i] = whole(v[size_t(8 + i)]);
                    list.push_back(r);
                    return true;
                });
    return list;
}

bool cash_sendable(const QString& reg)
{
    // The first test also guarantees that there is a character for reg[0] to read.
    return !reg.trimmed().isEmpty() && reg[0] == u' ';
}

cash_record_input cash_input(db::session& s, nelv& n, const cash_reservation& r, const db::cursor& firm)
{
    cash_record_input in;
    in.type_found = n.code(QStringLiteral("regcode"), xbase::value(r.regcode));
    // control() takes no argument and answers for the code just looked up, so the type's string is
    // taken before the "boardtype" lookup below.
    in.type = in.type_found ? n.control() : QString();
    QString board;
    s.read_rows(QStringLiteral("SELECT boardtype FROM s_reser_p WHERE org = ? AND firm = ? AND ident = ? ORDER BY position"),
                {xbase::value(r.org), xbase::value(r.firm), xbase::value(r.ident)}, [&](const std::vector<xbase::value>& b) {
                    board = b[0].text();
                    return false;
                });
    in.board_found = n.code(QStringLiteral("boardtype"), xbase::value(board));
    in.board = in.board_found ? n.control() : QString();
    in.st = firm.text(QStringLiteral("nelvpos_st"));
    in.reg = r.reg;
    in.arrival = r.arrival;
    in.departure = r.departure;
    in.today = os::clock::today();
    in.split = r.split;
    in.number = r.number;
    in.n1 = r.n[0], in.n2 = r.n[1], in.n3 = r.n[2], in.n4 = r.n[3], in.n5 = r.n[4], in.n6 = r.n[5];
    return in;
}

void cash_guest(cash_record_input& in, const std::function<QString(const QString&)>& field)
{
    in.zip = field(QStringLiteral("zip"));
    in.name2 = field(QStringLiteral("name2"));
    in.name3 = field(QStringLiteral("name3"));
    in.street = field(QStringLiteral("street"));
    in.nation1 = field(QStringLiteral("nation1"));
    in.city = field(QStringLiteral("city"));
    in.guestcode = field(QStringLiteral("guestcode"));
    in.nation2 = field(QStringLiteral("nation2"));
}

std::optional<cash_call> reservation_cash_call(db::session& s, nelv& n, const db::cursor& firm, const QString& ident,
                                               QChar mode, cash_program& p, bool& missing)
{
    missing = false;
    const QString st = firm.text(QStringLiteral("nelvpos_st"));
    if (st != u"1" && st != u"2")
        return std::nullopt;
    const QString org = firm.text(QStringLiteral("org")), house = firm.text(QStringLiteral("firm"));
    const std::vector<cash_reservation> found = cash_reservations(s, org, house, QStringLiteral("ident"), ident);
    if (found.empty() || !cash_sendable(found.front().reg))
        return std::nullopt;
    const cash_reservation& r = found.front();
    cash_record_input in = cash_input(s, n, r, firm);
    const QChar flag = in.type_found ? at(in.type, 34) : QChar(u' ');
    const QChar prep = in.type_found ? at(in.type, 35) : QChar(u' ');
    if (mode == u'D' && flag == u' ')
        return std::nullopt;
    // Tested after the exits for link mode, number and deletion, so a reservation stopped by one
    // of those does not report a missing library.
    if (framework::g().inst.g_nelvpos_pa.trimmed().isEmpty() || !p.available(QStringLiteral("vx62"))) {
        missing = true;
        return std::nullopt;
    }
    if (r.guest_i.trimmed().isEmpty())
        return std::nullopt;
    std::optional<std::vector<xbase::value>> guest;
    static const QStringList fields = {QStringLiteral("zip"),     QStringLiteral("name2"), QStringLiteral("name3"),
                                       QStringLiteral("street"),  QStringLiteral("nation1"), QStringLiteral("city"),
                                       QStringLiteral("guestcode"), QStringLiteral("nation2")};
    // Guest rows are keyed by the house's orgc and firmc, not by the org and firm used for its
    // reservations. The column order must match `fields`, because the lambda below finds a value
    // by its name's index there.
    s.read_rows(QStringLiteral("SELECT zip, name2, name3, street, nation1, city, guestcode, nation2 FROM s_guest "
                               "WHERE org = ? AND firm = ? AND guest = ?"),
                {firm.get(QStringLiteral("orgc")), firm.get(QStringLiteral("firmc")), xbase::value(r.guest_i)},
                [&](const std::vector<xbase::value>& g) {
                    guest = g;
                    return false;
                });
    if (!guest)
        return std::nullopt;
    cash_guest(in, [&](const QString& f) { return (*guest)[size_t(fields.indexOf(f))].text(); });
    in.op = mode;
    if (flag == u' ' && prep == u' ') {
        // the type means nothing to the cash program (a cancellation type, say): its
        // billing data go; in link mode "1" it keeps the address
        in.op = u'D';
        in.keep_address = st == u"1";
    }
    // Without a booking row the room stays empty, and cash_record_text then writes blanks for
    // room, bed and info.
    s.read_rows(QStringLiteral("SELECT room, info FROM s_reser_hq WHERE org = ? AND firm = ? AND ident = ? ORDER BY position, room"),
                {xbase::value(org), xbase::value(house), xbase::value(r.ident)}, [&](const std::vector<xbase::value>& b) {
                    in.room = b[0].text();
                    in.info = b[1].text();
                    return false;
                });
    in.hqinfo = firm.text(QStringLiteral("hqinfo")) == u"Y";
    const auto& u = framework::g().user;
    return cash_call{cash_params(u.g_user, firm.text(QStringLiteral("nelvpos_no")), u.g_seclevel, firm.text(QStringLiteral("nelvpos_dr"))),
                     cash_record_text(in)};
}

void send_cash_records(db::session& s, nelv& n, const db::cursor& guest, const db::cursor& firm, cash_program& p)
{
    const QString org = guest.text(QStringLiteral("org")), house = guest.text(QStringLiteral("firm"));
    const auto& u = framework::g().user;
    for (const cash_reservation& r : cash_reservations(s, org, house, QStringLiteral("guest_i"), guest.text(QStringLiteral("guest")))) {
        if (!cash_sendable(r.reg))
            continue;  // made by the cash program, or not numbered yet
        cash_record_input in = cash_input(s, n, r, firm);
        // Stricter than reservation_cash_call, which in mode "U" can still send when position 34
        // is blank: such a reservation is skipped here, so op keeps its default "U".
        if (!in.type_found || at(in.type, 34) == u' ')
            continue;
        cash_guest(in, [&](const QString& f) { return guest.text(f); });
        std::vector<QString> buffers = {cash_params(u.g_user, firm.text(QStringLiteral("nelvpos_no")), u.g_seclevel,
                                                    firm.text(QStringLiteral("nelvpos_dr"))),
                                        cash_record_text(in)};
        p.call(QStringLiteral("vx62"), buffers);
    }
}

}  // namespace engines
