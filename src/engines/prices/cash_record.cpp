/*
 * Turns reservations into the fixed-position text the cash program takes, and reads the
 * fixed-position records it delivers. For sending, cash_reservations() fetches the rows,
 * cash_input() and cash_guest() fill a cash_record_input from the reservation, its codes and the
 * guest, and cash_record_text() writes it out. reservation_cash_call() only prepares the buffers
 * for one reservation, while send_cash_records() calls the program itself for a guest's
 * reservations. The readers for walk-ins, articles and prices test the record's length before they
 * cut fields by position, and give either a record or an error text.
 */
#include "engines/prices/cash_record.h"

#include "engines/prices/cash_program.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/plain_text.h"

namespace engines::prices {

namespace {

// Cuts or fills to exactly `w` characters; a field of any other width would shift everything
// behind it in the record.
QString fit(const QString& s, int w) { return xbase::padr(s.left(w), w); }
// Positions count from 1; one behind the end reads as a blank, so a short control text needs no
// test by the caller.
QChar at(const QString& s, int pos) { return pos <= s.size() ? s[pos - 1] : QChar(u' '); }
QString yymmdd(const xbase::date& d)
{
    // An empty date is written as six zeros, the form cash_date() also takes for "no date".
    if (d.empty())
        return QStringLiteral("000000");
    return QStringLiteral("%1%2%3").arg(d.year() % 100, 2, 10, QChar(u'0')).arg(d.month(), 2, 10, QChar(u'0')).arg(d.day(), 2, 10, QChar(u'0'));
}
// Right-aligned in `w` places: 7 in three places is "  7". A longer number keeps its last `w`
// digits.
QString right(long long n, int w) { return QString::number(n).rightJustified(w, u' ').right(w); }
long long whole(const xbase::value& v) { return v.is_numeric() ? v.number().to_int() : 0LL; }

}  // namespace

// The order of the appends is the record's layout: a field added, dropped or resized moves all
// that follow. With a one-character `op` the text has 189 characters.
QString cash_record_text(const cash_record_input& in)
{
    const QString gc = in.guestcode;
    const bool gc10 = gc.startsWith(QLatin1String("10")), gc11 = gc.startsWith(QLatin1String("11"));
    QString r;
    r += in.op;
    r += fit(in.st, 1);
    QChar prep = in.type_found ? at(in.type, 35) : QChar(u' ');
    // "Y" in position 35 of the type goes out as "A" once the arrival day is reached; with no
    // arrival date it stays "Y".
    if (prep == u'Y' && !in.arrival.empty() && in.arrival <= in.today)
        prep = u'A';
    r += prep;
    // Characters 6-10 of the number: "       123" gives "  123" and is sent as "00123".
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
    // One place for a code of two: "10" and "11" become letters, since their second digit alone
    // would read like that of another code; "03" is sent as "3".
    r += gc10 ? QChar(u'A') : gc11 ? QChar(u'B') : at(gc, 2);
    r += yymmdd(in.arrival);
    r += yymmdd(in.departure);
    // A split reservation sends two sums, any other its number and 0. With n1 = 2, n2 = 1, n3 = 1
    // and the rest 0 the fields are "  3" and "  1".
    r += right(in.split ? in.n1 + in.n3 + in.n5 : in.number, 3);
    r += right(in.split ? in.n2 + in.n4 + in.n6 : 0, 3);
    r += fit(in.room, 6);
    // Both branches write six characters. The bed is the number in the first two characters of
    // `info`, repeated by the four that follow: "7  X" gives " 7" and "7  X". If those two are no
    // number, the bed is blank.
    if (in.hqinfo && !in.room.isEmpty()) {
        bool ok = false;
        const int bed = in.info.left(2).trimmed().toInt(&ok);
        r += ok ? right(bed, 2) : QStringLiteral("  ");
        r += fit(in.info, 4);
    } else {
        r += QString(6, u' ');
    }
    r += in.board_found ? at(in.board, 105) : QChar(u' ');
    // Characters 36-39 of the type go first; when they are blank or absent, characters 106-109 of
    // the board type stand in. A code not found has an empty text, which ends as four blanks.
    QString profile = in.type.mid(35, 4);
    if (profile.trimmed().isEmpty())
        profile = in.board.mid(105, 4);
    r += fit(profile, 4);
    r += fit(gc.left(2), 2);
    r += fit(in.nation2, 3);
    // A stay that ends today does not count as past: the departure must lie before today.
    r += (in.keep_address || (!in.departure.empty() && in.departure < in.today)) ? QChar(u'Y') : QChar(u' ');
    r += at(gc, 3);
    return r;
}

std::vector<cash_reservation> cash_reservations(db::session& s, const framework::house_key& house,
                                                const QString& column, const QString& value)
{
    std::vector<cash_reservation> list;
    // `column` is one of this file's own names, never a caller's text
    s.read_rows(QStringLiteral("SELECT ident, reg, regcode, guest_i, arrival, departure, split, number, n1, n2, n3, n4, n5, n6 "
                               "FROM s_reser WHERE org = ? AND firm = ? AND %1 = ? ORDER BY ident")
                    .arg(column == u"guest_i" ? QStringLiteral("guest_i") : QStringLiteral("ident")),
                {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(value)}, [&](const std::vector<xbase::value>& v) {
                    cash_reservation r;
                    r.org = house.org();
                    r.firm = house.firm();
                    r.ident = v[0].text();
                    r.reg = v[1].text();
                    r.regcode = v[2].text();
                    r.guest_i = v[3].text();
                    r.arrival = v[4].day();
                    r.departure = v[5].day();
                    // A value that is not logical, such as an empty column, counts as not split.
                    r.split = v[6].is_logical() && v[6].logical();
                    r.number = whole(v[7]);
                    // Columns 8-13 of the SELECT are n1 to n6; a change of the column list must
                    // keep these indexes right.
                    for (int i = 0; i < 6; ++i)
                        r.n[i] = whole(v[size_t(8 + i)]);
                    list.push_back(r);
                    return true;
                });
    return list;
}

bool cash_sendable(const QString& reg)
{
    // The blank test comes first because reg[0] needs a character to read. A right-aligned number
    // such as "       123" passes; one that fills its field from the first character does not.
    return !reg.trimmed().isEmpty() && reg[0] == u' ';
}

bool cash_number_fits(const QString& reg)
{
    constexpr int cash_digits = 5;
    // The record carries only characters 6-10: "    123456" would go out as 23456, the number of a
    // different reservation.
    return xbase::alltrim(reg).size() <= cash_digits;
}

QString cash_number_refusal(const QString& reg)
{
    return QStringLiteral("The reservation number %1 has more than five digits: the cash program cannot take it, and it was not sent.")
        .arg(xbase::alltrim(reg));
}

// Fills what comes from the reservation, its codes and the house. The guest's fields come from
// cash_guest(); `op`, `keep_address`, the room and `hqinfo` are left to the caller.
cash_record_input cash_input(db::session& s, nelv& n, const cash_reservation& r, const db::cursor& firm)
{
    cash_record_input in;
    in.type_found = n.code(QStringLiteral("regcode"), xbase::value(r.regcode));
    // control() belongs to the code just looked up, so the type's text must be taken before the
    // board type is looked up below.
    in.type = in.type_found ? n.control() : QString();
    QString board;
    s.read_rows(QStringLiteral("SELECT boardtype FROM s_reser_p WHERE org = ? AND firm = ? AND ident = ? ORDER BY position"),
                {xbase::value(r.org), xbase::value(r.firm), xbase::value(r.ident)}, [&](const std::vector<xbase::value>& b) {
                    board = b[0].text();
                    // Only the first row by position counts; without any row the board type stays
                    // empty.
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

// `field` hides where the guest comes from: a row read by reservation_cash_call(), or the open
// cursor in send_cash_records().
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

// Prepares the call but does not make it. No result means there is nothing to send or it cannot be
// sent; `missing` and `refused` tell the two cases apart that a user should hear of. `refused` may
// be null.
std::optional<cash_call> reservation_cash_call(db::session& s, nelv& n, const framework::globals& state, const db::cursor& firm,
                                               const QString& ident, QChar mode, cash_program& p, bool& missing,
                                               QString* refused)
{
    missing = false;
    const QString st = firm.text(QStringLiteral("nelvpos_st"));
    if (st != u"1" && st != u"2")
        return std::nullopt;
    const QString org = firm.text(QStringLiteral("org")), house = firm.text(QStringLiteral("firm"));
    const std::vector<cash_reservation> found = cash_reservations(s, framework::house_key(org, house), QStringLiteral("ident"), ident);
    if (found.empty() || !cash_sendable(found.front().reg))
        return std::nullopt;
    const cash_reservation& r = found.front();
    if (!cash_number_fits(r.reg)) {
        if (refused)
            *refused = cash_number_refusal(r.reg);
        return std::nullopt;
    }
    cash_record_input in = cash_input(s, n, r, firm);
    const QChar flag = in.type_found ? at(in.type, 34) : QChar(u' ');
    const QChar prep = in.type_found ? at(in.type, 35) : QChar(u' ');
    // A type with a blank in position 34 gives nothing to take back, so mode "D" ends here.
    if (mode == u'D' && flag == u' ')
        return std::nullopt;
    // Tested after the conditions above, so that a reservation that needs no call does not report
    // a missing cash program.
    if (state.inst.g_nelvpos_pa.trimmed().isEmpty() || !p.available(QStringLiteral("vx62"))) {
        missing = true;
        return std::nullopt;
    }
    if (r.guest_i.trimmed().isEmpty())
        return std::nullopt;
    std::optional<std::vector<xbase::value>> guest;
    // Must name the same columns in the same order as the SELECT below, and every field
    // cash_guest() asks for: the place in this list is the index into the row, and an unknown name
    // would give -1.
    static const QStringList fields = {QStringLiteral("zip"),     QStringLiteral("name2"), QStringLiteral("name3"),
                                       QStringLiteral("street"),  QStringLiteral("nation1"), QStringLiteral("city"),
                                       QStringLiteral("guestcode"), QStringLiteral("nation2")};
    // The guest is looked up under the house's orgc and firmc, not under the org and firm that
    // hold the reservation.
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
    // Set before the test below, which may replace the caller's mode with "D".
    in.op = mode;
    if (flag == u' ' && prep == u' ') {
        // the type means nothing to the cash program (a cancellation type, say): its
        // billing data go; in link mode "1" it keeps the address
        in.op = u'D';
        in.keep_address = st == u"1";
    }
    // The first room by position stands for the reservation; with no row, room and bed stay blank
    // in the record.
    s.read_rows(QStringLiteral("SELECT room, info FROM s_reser_hq WHERE org = ? AND firm = ? AND ident = ? ORDER BY position, room"),
                {xbase::value(org), xbase::value(house), xbase::value(r.ident)}, [&](const std::vector<xbase::value>& b) {
                    in.room = b[0].text();
                    in.info = b[1].text();
                    return false;
                });
    in.hqinfo = firm.text(QStringLiteral("hqinfo")) == u"Y";
    const auto& u = state.user;
    return cash_call{cash_params(u.g_user, firm.text(QStringLiteral("nelvpos_no")), u.g_seclevel, firm.text(QStringLiteral("nelvpos_dr"))),
                     cash_record_text(in)};
}

// Sends one record for each suitable reservation of the guest. The returned list holds only the
// messages for numbers that are too long, not calls that failed.
QStringList send_cash_records(db::session& s, nelv& n, const framework::globals& state, const db::cursor& guest,
                              const db::cursor& firm, cash_program& p)
{
    QStringList refused;
    const QString org = guest.text(QStringLiteral("org")), house = guest.text(QStringLiteral("firm"));
    const auto& u = state.user;
    for (const cash_reservation& r : cash_reservations(s, framework::house_key(org, house), QStringLiteral("guest_i"), guest.text(QStringLiteral("guest")))) {
        if (!cash_sendable(r.reg))
            continue;  // made by the cash program, or not numbered yet
        cash_record_input in = cash_input(s, n, r, firm);
        // Comes before the number test, so that a type that is not sent anyway brings no message
        // about its number.
        if (!in.type_found || at(in.type, 34) == u' ')
            continue;
        if (!cash_number_fits(r.reg)) {
            refused << cash_number_refusal(r.reg);
            continue;
        }
        cash_guest(in, [&](const QString& f) { return guest.text(f); });
        std::vector<QString> buffers = {cash_params(u.g_user, firm.text(QStringLiteral("nelvpos_no")), u.g_seclevel,
                                                    firm.text(QStringLiteral("nelvpos_dr"))),
                                        cash_record_text(in)};
        p.call(QStringLiteral("vx62"), buffers);
    }
    return refused;
}

}  // namespace engines::prices

// --- records the cash program delivers ------------------------------------------------------

namespace engines::prices {

namespace {

// Positions as the record tables count them: from 1, `w` characters.
// A field of a record: the cash program's control characters never reach the tables.
QString part(const QString& r, int from, int w) { return xbase::without_controls(r.mid(from - 1, w)); }
// The same field in place where it holds no control character (mostly); `copy` holds the
// field without them otherwise.
QStringView part_view(const QString& r, int from, int w, QString& copy)
{
    // The view points into `r` or into `copy`: both must outlive it, and another call with the
    // same `copy` may overwrite what an earlier view shows.
    const QStringView v = QStringView(r).mid(from - 1, w);
    for (QChar c : v)
        if (xbase::is_control(c))
            return copy = part(r, from, w);
    return v;
}
bool all_digits(QStringView s)
{
    // An empty field is no number. The loop takes only "0" to "9", not the digits of other
    // scripts, which digits_value() would turn into wrong values.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}
// The value of a run of decimal digits.
int digits_value(QStringView s)
{
    // Has no check of its own: cash_date() passes two characters already known to be digits, so
    // the sum cannot overflow.
    int n = 0;
    for (QChar c : s)
        n = n * 10 + (c.unicode() - u'0');
    return n;
}
// A count of three places: right-aligned digits, blanks as nothing.
std::optional<long long> count_of(QStringView s)
{
    const QStringView t = s.trimmed();
    if (t.isEmpty())
        return 0LL;
    // Blanks or signs between the digits are an error, not skipped: "  3" is 3, while "1 2" and
    // "-1" give nothing.
    if (!all_digits(t))
        return std::nullopt;
    return t.toLongLong();
}

}  // namespace

// Nothing means "no valid date"; an empty date is a valid answer only when `empty_ok` is set.
// Callers must keep the two apart.
std::optional<xbase::date> cash_date(QStringView yymmdd, bool empty_ok)
{
    if (yymmdd.trimmed().isEmpty() || yymmdd == u"000000")
        return empty_ok ? std::optional<xbase::date>(xbase::date()) : std::nullopt;
    if (yymmdd.size() != 6 || !all_digits(yymmdd))
        return std::nullopt;
    const int yy = digits_value(yymmdd.first(2));
    // Two-digit years from 60 on belong to the 1900s, the others to the 2000s: "991231" is in
    // 1999, "000105" in 2000.
    const xbase::date d = xbase::date::from_ymd(yy >= 60 ? 1900 + yy : 2000 + yy, digits_value(yymmdd.sliced(2, 2)), digits_value(yymmdd.sliced(4, 2)));
    // Catches six digits that name no day of the calendar, such as "010230".
    if (d.empty())
        return std::nullopt;
    return d;
}

QString walkin_start(const QString& posno, long long last_docno)
{
    // Cash number in 1-2 and document number in 3-10, as read_walkin() reads them: "1" and 42 give
    // "1 00000042", then 266 blanks, 276 characters in all.
    return fit(posno, 2) + QString::number(last_docno).rightJustified(8, u'0').right(8) + QString(266, u' ');
}

// The first failed check ends the reading with its text and without a record, so a caller never
// gets a half-filled one.
walkin_read read_walkin(QChar type, const QString& r)
{
    walkin_read out;
    auto fail = [&](const QString& why) {
        out.error = why;
        return out;
    };
    if (r.size() != walkin_record::length)
        return fail(QStringLiteral("the record has %1 characters, not %2").arg(r.size()).arg(walkin_record::length));
    walkin_record w;
    w.type = type;
    w.posno = part(r, 1, 2);
    w.docno = part(r, 3, 8);
    w.ident = part(r, 1, 10);
    if (w.posno.trimmed().isEmpty())
        return fail(QStringLiteral("no cash number in positions 1-2"));
    if (!all_digits(w.docno))
        return fail(QStringLiteral("document number \"%1\" is not eight digits").arg(w.docno));
    // Gives the error text, empty when the date was stored in `into`; counts() below reports in
    // the same way.
    const auto date_at = [&](int from, const char* what, xbase::date& into) {
        const std::optional<xbase::date> d = cash_date(part(r, from, 6));
        if (!d)
            return QStringLiteral("%1 \"%2\" is no date").arg(QString::fromLatin1(what), part(r, from, 6));
        into = *d;
        return QString();
    };
    const auto counts = [&]() -> QString {
        // Four fields of three places, in the order n1, b1, n2, b2. A blank one is 0, but n1 and
        // n2 together must give at least one person; b1 and b2 do not count for that.
        const int at[4] = {180, 183, 186, 189};
        long long* into[4] = {&w.n1, &w.b1, &w.n2, &w.b2};
        for (int i = 0; i < 4; ++i) {
            const std::optional<long long> n = count_of(part(r, at[i], 3));
            if (!n)
                return QStringLiteral("positions %1-%2 \"%3\" are no count").arg(at[i]).arg(at[i] + 2).arg(part(r, at[i], 3));
            *into[i] = *n;
        }
        if (w.n1 + w.n2 <= 0)
            return QStringLiteral("no persons");
        return QString();
    };
    if (type == u'S') {
        // A cancellation names the earlier walk-in in the form of `ident`, two characters and
        // eight digits. It returns before dates and persons are checked, so those fields stay
        // unset.
        w.cancels = part(r, 24, 10);
        if (w.cancels.left(2).trimmed().isEmpty() || !all_digits(w.cancels.mid(2)))
            return fail(QStringLiteral("the walk-in to cancel \"%1\" is no cash and document number").arg(w.cancels));
        out.record = std::move(w);
        return out;
    }
    if (QString e = date_at(11, "departure", w.departure); !e.isEmpty())
        return fail(e);
    if (QString e = counts(); !e.isEmpty())
        return fail(e);
    // Type "R" points to a reservation and brings no arrival of its own: `arrival` is not filled.
    // The other types must give one.
    if (type == u'R') {
        w.resno = part(r, 34, 5);
        if (!all_digits(w.resno))
            return fail(QStringLiteral("reservation number \"%1\" is not five digits").arg(w.resno));
    } else {
        if (QString e = date_at(171, "arrival", w.arrival); !e.isEmpty())
            return fail(e);
        // Arrival and departure on the same day pass, and so does a stay of exactly 1500 nights.
        if (w.departure < w.arrival)
            return fail(QStringLiteral("departure before arrival"));
        if (w.departure - w.arrival > 1500)
            return fail(QStringLiteral("a stay of more than 1500 nights"));
    }
    w.zip = part(r, 17, 7);
    w.name = part(r, 39, 30);
    w.name2 = part(r, 69, 30);
    w.street = part(r, 99, 30);
    w.city = part(r, 129, 30);
    w.nation2 = part(r, 159, 3);
    w.nation1 = part(r, 162, 3);
    w.guestcode = part(r, 165, 2);
    w.board = part(r, 167, 4);
    const QString bed = part(r, 195, 2);
    // A blank bed number is allowed and leaves `bedno` as it was made.
    if (!bed.trimmed().isEmpty()) {
        const std::optional<long long> b = count_of(bed);
        if (!b)
            return fail(QStringLiteral("bed number \"%1\" is no number").arg(bed));
        w.bedno = int(*b);
    }
    w.beds = part(r, 203, 4);
    for (QChar c : w.beds)
        if (c != u' ' && (c < u'0' || c > u'9'))
            return fail(QStringLiteral("bed list \"%1\" holds no bed numbers").arg(w.beds));
    w.room = part(r, 207, 6);
    // Only type "N" must have a name; the other types pass with a blank one.
    if (type == u'N' && w.name.trimmed().isEmpty())
        return fail(QStringLiteral("no name"));
    out.record = std::move(w);
    return out;
}

article_read read_article(const QString& r)
{
    article_read out;
    if (r.size() != article_record::length) {
        out.error = QStringLiteral("the record has %1 characters, not %2").arg(r.size()).arg(article_record::length);
        return out;
    }
    article_record a;
    a.article = part(r, 3, 8);
    QString copy;  // a field compared, where it holds control characters
    const auto is = [&](int from, int w, QStringView what) { return part_view(r, from, w, copy) == what; };
    // Taken only with "01" in 1-2 and no "J" in 144. Any other article is no error: it comes back
    // with its number, `taken` false and no fields.
    a.taken = is(1, 2, u"01") && !is(144, 1, u"J");
    if (!a.taken) {
        out.record = std::move(a);
        return out;
    }
    if (a.article.trimmed().isEmpty()) {
        out.error = QStringLiteral("no article number in positions 3-10");
        return out;
    }
    // "J" is stored as "Y"; any other character goes through unchanged.
    const auto yes = [&](int pos) { const QString c = part(r, pos, 1); return xbase::value(c == u"J" ? QStringLiteral("Y") : c); };
    const auto text = [&](int from, int w) { return xbase::value(part(r, from, w)); };
    auto& f = a.fields;
    f.emplace_back(QStringLiteral("match"), text(13, 9));
    f.emplace_back(QStringLiteral("artd1"), text(30, 30));
    f.emplace_back(QStringLiteral("artd2"), text(60, 30));
    f.emplace_back(QStringLiteral("artds"), text(90, 20));
    f.emplace_back(QStringLiteral("ar_void"), xbase::value(QStringLiteral("-")));
    f.emplace_back(QStringLiteral("ar_access"), xbase::value(QStringLiteral("-")));
    f.emplace_back(QStringLiteral("account_j"), text(124, 8));
    f.emplace_back(QStringLiteral("inp_de"), yes(114));
    f.emplace_back(QStringLiteral("inp_pr"), yes(118));
    f.emplace_back(QStringLiteral("inp_di"), yes(119));
    // numbers up to "099" are the cash program's own (payment and service articles)
    f.emplace_back(QStringLiteral("disable"), xbase::value(a.article.left(3) > u"099" ? QStringLiteral(" ") : QStringLiteral("Y")));
    f.emplace_back(QStringLiteral("argr1"), text(133, 2));
    f.emplace_back(QStringLiteral("argr2"), xbase::value(is(181, 2, u"11") ? QStringLiteral("11") : QString()));
    // Two conditions together: "J" or "2" in position 115, and "J" in 117.
    const bool nights = (is(115, 1, u"J") || is(115, 1, u"2")) && is(117, 1, u"J");
    f.emplace_back(QStringLiteral("overnights"), xbase::value(xbase::decimal(nights ? 1 : 0)));
    f.emplace_back(QStringLiteral("stock"), xbase::value(part_view(r, 199, 2, copy).trimmed().isEmpty() ? QString() : QStringLiteral("1")));
    f.emplace_back(QStringLiteral("vat"), xbase::value(is(122, 2, u"16") ? QStringLiteral("N ") : QString()));
    const int at[4] = {146, 155, 164, 173};
    static const QString ar[4] = {QStringLiteral("ar01"), QStringLiteral("ar02"), QStringLiteral("ar03"), QStringLiteral("ar04")};
    static const QString qn[4] = {QStringLiteral("q01"), QStringLiteral("q02"), QStringLiteral("q03"), QStringLiteral("q04")};
    // Each code of eight characters starts nine after the last, from 146 on. Its quantity is 1
    // when there is a code and 0 when the field is blank.
    for (int i = 0; i < 4; ++i) {
        const QString c = part(r, at[i], 8);
        f.emplace_back(ar[i], xbase::value(c));
        f.emplace_back(qn[i], xbase::value(xbase::decimal(c.trimmed().isEmpty() ? 0 : 1)));
    }
    out.record = std::move(a);
    return out;
}

price_read read_price(const QString& r)
{
    price_read out;
    if (r.size() != price_record::length) {
        out.error = QStringLiteral("the record has %1 characters, not %2").arg(r.size()).arg(price_record::length);
        return out;
    }
    price_record p;
    p.article = part(r, 14, 8);
    if (p.article.trimmed().isEmpty()) {
        out.error = QStringLiteral("no article number in positions 14-21");
        return out;
    }
    QString copy;
    const std::optional<xbase::date> d = cash_date(part_view(r, 8, 6, copy));
    if (!d) {
        out.error = QStringLiteral("valid-from date \"%1\" is no date").arg(part(r, 8, 6));
        return out;
    }
    p.pricedate = *d;
    // May point into `copy`, so `copy` must not be used again until the error text below is made;
    // the date's view is no longer needed by now.
    const QStringView cents = part_view(r, 43, 6, copy);
    const std::optional<long long> c = count_of(cents);
    if (!c) {
        out.error = QStringLiteral("price \"%1\" is no number of cents").arg(cents);
        return out;
    }
    // The count is hundredths: "  1250" becomes 12.50, and a blank field a price of 0.
    p.pricea = xbase::decimal::from_raw(*c, 2);
    p.pricec = part_view(r, 49, 1, copy) == u"E" ? QStringLiteral("EURO") : QStringLiteral("DM  ");
    out.record = std::move(p);
    return out;
}

}  // namespace engines::prices
