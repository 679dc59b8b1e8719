/*
 * Turns a guest's reservations into fixed-width records for the cash program. send_cash_records
 * reads the reservations with the guest in guest_i, looks up the control strings of reservation
 * type and board type, and passes each record with its parameter block to vx62. cash_record_text
 * and cash_params do the formatting from their arguments alone, without database or clock. Fields
 * are told apart by position, so each piece must keep its exact width.
 */
#include "guests/cash_record.h"

#include "framework/globals.h"
#include "framework/nelv.h"
#include "guests/guest_services.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace guests {

namespace {

// Cuts before padding, since a value that is too long would shift each field after it.
QString fit(const QString& s, int w) { return xbase::padr(s.left(w), w); }
// pos counts from 1; a position past the end reads as a blank, so short or empty control strings
// need no test by the callers.
QChar at(const QString& s, int pos) { return pos <= s.size() ? s[pos - 1] : QChar(u' '); }
// 5 March 2024 gives 240305; an empty date gives zeros of the same width.
QString yymmdd(const xbase::date& d)
{
    if (d.empty())
        return QStringLiteral("000000");
    return QStringLiteral("%1%2%3").arg(d.year() % 100, 2, 10, QChar(u'0')).arg(d.month(), 2, 10, QChar(u'0')).arg(d.day(), 2, 10, QChar(u'0'));
}
// Keeps the last three characters: 7 becomes two blanks and 7, 1234 becomes 234.
QString right3(long long n) { return QString::number(n).rightJustified(3, u' ').right(3); }

}  // namespace

QString cash_record_text(const cash_record_input& in)
{
    QString r;
    r += u'U';
    r += fit(in.st, 1);
    QChar prep = in.type_found ? at(in.type, 35) : QChar(u' ');
    // A type marked Y becomes A once the arrival day is reached, today included; an empty arrival
    // leaves Y.
    if (prep == u'Y' && !in.arrival.empty() && in.arrival <= in.today)
        prep = u'A';
    r += prep;
    // Characters 6 to 10 of reg, with blanks as zeros: three blanks and 42 become 00042.
    r += fit(in.reg.mid(5, 5), 5).replace(u' ', u'0');
    r += fit(in.zip, 7);
    QChar flag = in.type_found ? at(in.type, 34) : QChar(u' ');
    if (flag == u'E' && in.guestcode.trimmed() == u"10")
        flag = u'F';
    r += flag;
    r += fit(in.name2, 30);
    r += fit(in.name3, 30);
    r += fit(in.street, 30);
    r += fit(in.nation1, 3);
    r += fit(in.zip, 7);
    r += fit(in.city, 30);
    const QString gc = in.guestcode.trimmed();
    // Codes 10 and 11 become A and B; another code gives its second character, so 23 gives 3.
    r += gc == u"10" ? QChar(u'A') : gc == u"11" ? QChar(u'B') : at(in.guestcode, 2);
    r += yymmdd(in.arrival);
    r += yymmdd(in.departure);
    // A split reservation adds up the odd and the even counts separately: n1 = 2, n2 = 1, n3 = 1
    // and the rest 0 gives 3 and 1. Without the split, number stands alone and the second count is
    // 0.
    r += right3(in.split ? in.n1 + in.n3 + in.n5 : in.number);
    r += right3(in.split ? in.n2 + in.n4 + in.n6 : 0);
    r += QString(6 + 2 + 4, u' ');
    r += in.board_found ? at(in.board, 105) : QChar(u' ');
    // Characters 36 to 39 of the type come first; the board's 106 to 109 stand in when those are
    // blank.
    QString profile = in.type.mid(35, 4);
    if (profile.trimmed().isEmpty())
        profile = in.board.mid(105, 4);
    r += fit(profile, 4);
    r += fit(in.guestcode.left(2), 2);
    r += fit(in.nation2, 3);
    r += (!in.departure.empty() && in.departure < in.today) ? QChar(u'Y') : QChar(u' ');
    r += at(in.guestcode, 3);
    return r;
}

QString cash_params(const QString& user, const QString& nelvpos_no, const QString& seclevel, const QString& nelvpos_dr)
{
    return fit(user, 8) + fit(nelvpos_no, 2) + fit(seclevel, 2) + fit(nelvpos_dr, 1);
}

void send_cash_records(db::session& s, nelv& n, const db::cursor& guest, const db::cursor& firm, cash_program& p)
{
    const QString org = guest.text(QStringLiteral("org")), house = guest.text(QStringLiteral("firm"));
    struct res {
        QString ident, reg, regcode;
        xbase::value arrival, departure, split, number, n1, n2, n3, n4, n5, n6;
    };
    std::vector<res> list;
    s.read_rows(QStringLiteral("SELECT ident, reg, regcode, arrival, departure, split, number, n1, n2, n3, n4, n5, n6 "
                               "FROM s_reser WHERE org = ? AND firm = ? AND guest_i = ? ORDER BY ident"),
                {xbase::value(org), xbase::value(house), guest.get(QStringLiteral("guest"))},
                [&](const std::vector<xbase::value>& r) {
                    list.push_back({r[0].text(), r[1].text(), r[2].text(), r[3], r[4], r[5], r[6], r[7], r[8], r[9],
                                    r[10], r[11], r[12]});
                    return true;
                });
    const auto& u = framework::g().user;
    for (const res& r : list) {
        if (!r.reg.isEmpty() && r.reg[0] != u' ')
            continue;  // made by the cash program
        cash_record_input in;
        in.type_found = n.code(QStringLiteral("regcode"), xbase::value(r.regcode));
        in.type = in.type_found ? n.control() : QString();
        // A blank at 34 keeps the reservation from being sent; the same character becomes the flag
        // in the record.
        if (!in.type_found || at(in.type, 34) == u' ')
            continue;
        QString board;
        s.read_rows(QStringLiteral("SELECT boardtype FROM s_reser_p WHERE org = ? AND firm = ? AND ident = ? ORDER BY position"),
                    {xbase::value(org), xbase::value(house), xbase::value(r.ident)},
                    [&](const std::vector<xbase::value>& b) {
                        board = b[0].text();
                        // Stops after the first row, the path with the lowest position.
                        return false;
                    });
        in.board_found = n.code(QStringLiteral("boardtype"), xbase::value(board));
        in.board = in.board_found ? n.control() : QString();
        in.st = firm.text(QStringLiteral("nelvpos_st"));
        in.reg = r.reg;
        in.arrival = r.arrival.is_datetime() ? r.arrival.as_datetime().to_date() : r.arrival.as_date();
        in.departure = r.departure.is_datetime() ? r.departure.as_datetime().to_date() : r.departure.as_date();
        in.today = os::clock::today();
        in.split = r.split.is_logical() && r.split.logical();
        const auto num = [](const xbase::value& v) { return v.is_numeric() ? v.number().to_int() : 0LL; };
        in.number = num(r.number);
        in.n1 = num(r.n1), in.n2 = num(r.n2), in.n3 = num(r.n3), in.n4 = num(r.n4), in.n5 = num(r.n5), in.n6 = num(r.n6);
        in.zip = guest.text(QStringLiteral("zip"));
        in.name2 = guest.text(QStringLiteral("name2"));
        in.name3 = guest.text(QStringLiteral("name3"));
        in.street = guest.text(QStringLiteral("street"));
        in.nation1 = guest.text(QStringLiteral("nation1"));
        in.city = guest.text(QStringLiteral("city"));
        in.guestcode = guest.text(QStringLiteral("guestcode"));
        in.nation2 = guest.text(QStringLiteral("nation2"));
        QString params = cash_params(u.g_user, firm.text(QStringLiteral("nelvpos_no")), u.g_seclevel,
                                     firm.text(QStringLiteral("nelvpos_dr")));
        QString record = cash_record_text(in);
        p.vx62(params, record);
    }
}

}  // namespace guests
