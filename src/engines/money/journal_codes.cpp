/*
 * Keeps the rules for journal codes, keys, storno numbers and shown amounts in one place, and
 * writes and reads settlement lines. Text keys are put together from fixed-width parts, with
 * journal widths taken from the declared schema. settlement_line and parse_settlement share one
 * layout, so a line written by the one can be read by the other; changing a width or mark makes
 * lines already stored unreadable.
 */
#include "engines/money/journal_codes.h"

#include <cstdlib>

#include "data/schema_loader.h"
#include "engines/money/account_slots.h"
#include "platform/xbase/convert.h"

namespace engines::money::journal {

using xbase::decimal;

// A code that is not in this list is refused, so a new kind of transaction stays unvoidable until
// it is added here.
bool voidable(QStringView transact)
{
    for (const QStringView code : {transact::reservation_bill, transact::cash_sale, transact::goods_received,
                                   transact::goods_returned, transact::accounting})
        if (transact == code)
            return true;
    return false;
}

namespace {
// The declared width of a field of the journal's lines.
int journal_width(const char* field) { return data::schema_loader::declared_width(QStringLiteral("s_journal"), QLatin1String(field)); }
}  // namespace

// Desk 01, journal AB and posting 4711 give 01 with one blank, AB, eight blanks and 4711.
QString desk_ident(const QString& desk, const QString& journal, long long posting)
{
    static const int desk_w = journal_width("jposno"), journal_w = journal_width("journal"), posting_w = journal_width("journalpno");
    return xbase::padr(desk, desk_w) + xbase::padr(journal, journal_w) + xbase::padl(QString::number(posting), posting_w);
}

// 5 becomes -5 and 1200 becomes -1200, then -200. 2000 ends at -1000, which is still too small, so
// nothing is returned.
std::optional<int> storno_number(int jnumber)
{
    int n = -jnumber;
    if (n < jnumber_min)
        n += 1000;
    if (n < jnumber_min || n > jnumber_max)
        return std::nullopt;
    return n;
}

// Payments of 50 and -50 add up to 100 in absolute terms and show as 50; with -50 first they show
// as -50.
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

// The parts of a settlement line's key: the journal posting's journal, journal number and
// posting number at the journal's widths, the account at the code list's.
struct settlement_widths {
    int journal, journalno, account, journalpno;
    // With widths 2, 8, 8 and 12 the key takes 30 characters.
    int key() const { return journal + journalno + account + journalpno; }
};

const settlement_widths& settlement_layout()
{
    static const settlement_widths w{journal_width("journal"), journal_width("journalno"), account_control::width,
                                     journal_width("journalpno")};
    return w;
}
}  // namespace

QString settlement_line(const settlement& s)
{
    const settlement_widths& w = settlement_layout();
    // Whole hundredths keep a decimal separator out of the text: 12.34 is written as 1234 and
    // -5.50 as -550.
    const long long cents = (s.amount * decimal(100)).round(0).to_int();
    return QStringLiteral("*$") + xbase::padr(s.journal, w.journal) + digits(s.journalno, w.journalno) + xbase::padr(s.account, w.account) +
           digits(s.journalpno, w.journalpno) + QStringLiteral("*#") + digits(cents, amount_width);
}

std::optional<settlement> parse_settlement(QStringView line)
{
    if (!line.startsWith(u"*$"))
        return std::nullopt;
    const settlement_widths& w = settlement_layout();
    // With a key of 30 characters the second mark must stand at position 32; anywhere else the
    // line is not taken as a settlement.
    const qsizetype mark = line.indexOf(u"*#", 2);
    // The key lies between the line's mark and the amount's.
    if (mark != 2 + w.key())
        return std::nullopt;
    const QStringView key = line.mid(2, w.key());
    bool ok_no = false, ok_pno = false, ok_amount = false;
    settlement s;
    s.journal = key.mid(0, w.journal).toString();
    const QStringView no = key.mid(w.journal, w.journalno).trimmed(), pno = key.mid(w.key() - w.journalpno).trimmed();
    // A blank number field reads as 0, while other text that is no number rejects the line.
    s.journalno = no.isEmpty() ? (ok_no = true, 0) : no.toLongLong(&ok_no);
    s.account = xbase::rtrim(key.mid(w.journal + w.journalno, w.account).toString());
    s.journalpno = pno.isEmpty() ? (ok_pno = true, 0) : pno.toLongLong(&ok_pno);
    // Unlike the two key numbers, a blank amount is not read as 0: its conversion fails and the
    // line is dropped.
    const long long cents = line.mid(mark + 2, amount_width).trimmed().toLongLong(&ok_amount);
    if (!ok_no || !ok_pno || !ok_amount)
        return std::nullopt;
    s.amount = decimal(cents) / decimal(100);
    return s;
}

// The results keep the order of the text, and a line that occurs twice is returned twice.
std::vector<settlement> settlements(const QString& jtext)
{
    std::vector<settlement> out;
    for (const QStringView line : QStringView(jtext).split(u"\r\n"))
        if (auto s = parse_settlement(line))
            out.push_back(*s);
    return out;
}

}  // namespace engines::money::journal
