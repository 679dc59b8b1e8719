#include "engines/money/journal_codes.h"

#include <cstdlib>

#include "engines/money/account_slots.h"
#include "platform/xbase/convert.h"

namespace engines::money::journal {

using xbase::decimal;

bool voidable(QStringView transact)
{
    for (const QStringView code : {transact::reservation_bill, transact::cash_sale, transact::goods_received,
                                   transact::goods_returned, transact::accounting})
        if (transact == code)
            return true;
    return false;
}

QString desk_ident(const QString& desk, const QString& journal, long long posting)
{
    return xbase::padr(desk, 3) + xbase::padr(journal, 2) + xbase::padl(QString::number(posting), 12);
}

std::optional<int> storno_number(int jnumber)
{
    int n = -jnumber;
    if (n < jnumber_min)
        n += 1000;
    if (n < jnumber_min || n > jnumber_max)
        return std::nullopt;
    return n;
}

decimal shown_amount(const decimal& amount, const decimal (&payments)[4])
{
    if (!amount.is_zero())
        return amount;
    decimal sum;
    for (const decimal& p : payments)
        sum += p.abs();
    const decimal half = sum / decimal(2);
    return payments[0].sign() < 0 ? -half : half;
}

namespace {
constexpr int amount_width = 13;
QString digits(long long n, int width) { return xbase::padl(QString::number(n), width); }
}  // namespace

QString settlement_line(const settlement& s)
{
    const long long cents = (s.amount * decimal(100)).round(0).to_int();
    return QStringLiteral("*$") + xbase::padr(s.journal, 2) + digits(s.journalno, 8) + xbase::padr(s.account, account_control::width) +
           digits(s.journalpno, 12) + QStringLiteral("*#") + digits(cents, amount_width);
}

std::optional<settlement> parse_settlement(QStringView line)
{
    if (!line.startsWith(u"*$"))
        return std::nullopt;
    const qsizetype mark = line.indexOf(u"*#", 2);
    // The key is what lies between position 3 and the amount's mark: 30 characters.
    if (mark != 32)
        return std::nullopt;
    const QStringView key = line.mid(2, 30);
    bool ok_no = false, ok_pno = false, ok_amount = false;
    settlement s;
    s.journal = key.mid(0, 2).toString();
    const QStringView no = key.mid(2, 8).trimmed(), pno = key.mid(18, 12).trimmed();
    s.journalno = no.isEmpty() ? (ok_no = true, 0) : no.toLongLong(&ok_no);
    s.account = xbase::rtrim(key.mid(10, 8).toString());
    s.journalpno = pno.isEmpty() ? (ok_pno = true, 0) : pno.toLongLong(&ok_pno);
    const long long cents = line.mid(34, amount_width).trimmed().toLongLong(&ok_amount);
    if (!ok_no || !ok_pno || !ok_amount)
        return std::nullopt;
    s.amount = decimal(cents) / decimal(100);
    return s;
}

std::vector<settlement> settlements(const QString& jtext)
{
    std::vector<settlement> out;
    for (const QStringView line : QStringView(jtext).split(u"\r\n"))
        if (auto s = parse_settlement(line))
            out.push_back(*s);
    return out;
}

}  // namespace engines::money::journal
