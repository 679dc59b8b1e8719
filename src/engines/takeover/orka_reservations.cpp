/*
 * Reads the rows of the Orka files and works out what the takeover needs from them, without
 * touching the database or keeping state between calls. Reservation heads are joined with their
 * segments by number, and each joined row can then be turned into type, board, guest and group
 * figures, which in turn feed the room bookings. The open items of 0050 are split into prepayments
 * and receivables by the length of their reference. Services are collected, sorted and printed as
 * a fixed-width list. Bad rows do not stop the work: they are skipped or counted as zero, and some
 * are also noted in a list of problems for the caller.
 */
#include "engines/takeover/orka_reservations.h"

#include <algorithm>
#include <map>

#include <QHash>
#include <QSet>

#include "engines/takeover/orka_text.h"
#include "platform/xbase/convert.h"

namespace engines::takeover::orka {

namespace {

constexpr long long max_reservation = 99999999;

// A number column read as xBase's STR reads it: rounded to a whole number.
std::optional<long long> number_of(QStringView text)
{
    // Rounds halves away from zero: 2.50 is 250 cents and gives 3, 2.49 gives 2. Negative values
    // are turned positive first because integer division cuts towards zero, so -2.50 gives -3.
    const auto c = amount_cents(text);
    if (!c)
        return std::nullopt;
    return *c >= 0 ? (*c + 50) / 100 : -((-*c + 50) / 100);
}

// Leading blanks are kept on purpose of the callers' rules: they count towards the reference
// length that tells prepayments from receivables.
QString right_trimmed(const QString& t)
{
    qsizetype n = t.size();
    while (n > 0 && t[n - 1].isSpace())
        --n;
    return t.left(n);
}

bool debtor(const QStringList& r) { return cell(r, u"J").trimmed().isEmpty() && cell(r, u"A").startsWith(u'D'); }

// A reference of exactly eight characters after cutting trailing blanks means a reservation.
// Leading blanks count, so " 1234567" qualifies and "1234567" does not.
bool reservation_reference(const QStringList& r) { return right_trimmed(cell(r, u"C")).size() == 8; }

// Per reference, the candidates of its highest running number, in file order.
std::vector<const QStringList*> latest(const std::vector<const QStringList*>& candidates)
{
    // A first pass finds the highest B of each reference, a second keeps the rows that reach it.
    // Rows that tie are all kept, and an unreadable B counts as 0. The result points into the
    // caller's rows, which must outlive it.
    QHash<QString, long long> highest;
    for (const QStringList* r : candidates) {
        const QString ref = right_trimmed(cell(*r, u"C"));
        const long long b = amount_cents(cell(*r, u"B")).value_or(0);
        const auto it = highest.find(ref);
        if (it == highest.end() || b > *it)
            highest.insert(ref, b);
    }
    std::vector<const QStringList*> out;
    for (const QStringList* r : candidates)
        if (amount_cents(cell(*r, u"B")).value_or(0) == highest.value(right_trimmed(cell(*r, u"C"))))
            out.push_back(r);
    return out;
}

}  // namespace

std::optional<QString> reservation_ident(long long number)
{
    if (number < 1 || number > max_reservation)
        return std::nullopt;
    // Eight right-aligned digits and nine blanks make a fixed 17 characters: 1234 becomes "
    // 1234" followed by nine blanks. The upper limit is the largest number that fits the eight
    // places. Lookups compare the whole string, so the padding is part of the key.
    return QString::number(number).rightJustified(8, u' ') + QString(9, u' ');
}

std::optional<QString> reservation_reg(long long number)
{
    if (number < 1 || number > max_reservation)
        return std::nullopt;
    // Here the number is padded with zeros to ten places, unlike the ident: 1234 becomes
    // "0000001234".
    return QString::number(number).rightJustified(10, u'0');
}

segment_set join_segments(const std::vector<QStringList>& o0100, const std::vector<QStringList>& o0112, const xbase::date& after)
{
    segment_set out;
    std::map<long long, const QStringList*> heads;
    QSet<long long> reported;
    for (const QStringList& r : o0100) {
        const auto b = number_of(cell(r, u"B"));
        // Rows without a readable number, or with 0, are passed over silently; only negative or
        // too large numbers are reported.
        if (!b || *b == 0)
            continue;
        if (*b < 0 || *b > max_reservation) {
            out.problems << QStringLiteral("Reservierungsnummer ungültig: ") + cell(r, u"B").trimmed();
            continue;
        }
        // The first head with a number wins, since emplace does not replace an entry. The set
        // keeps the message to one per number, however often it is repeated.
        if (!heads.emplace(*b, &r).second && !reported.contains(*b)) {
            reported.insert(*b);
            out.problems << QStringLiteral("Reservierungsnummer mehrfach: ") + QString::number(*b);
        }
    }
    for (const QStringList& s : o0112) {
        const auto f = number_of(cell(s, u"F"));
        if (!f)
            continue;
        const auto head = heads.find(*f);
        if (head == heads.end())
            continue;
        const xbase::date arrival = getdate(cell(s, u"A")), departure = getdate(cell(s, u"B"));
        // A segment needs a departure, and it must lie strictly after the cut-off: one that leaves
        // on that very day is dropped. An empty cut-off lets every departure through.
        if (departure.empty() || !(after.empty() || departure > after))
            continue;
        // The length of stay can only be checked with an arrival. 0 to 999 nights pass; anything
        // else is reported and dropped. A segment without arrival is kept.
        if (!arrival.empty()) {
            const long long nights = departure.jdn() - arrival.jdn();
            if (nights < 0 || nights > 999) {
                out.problems << QStringLiteral("Aufenthalt ungültig (%1 Nächte) Res.: %2").arg(nights).arg(*f);
                continue;
            }
        }
        out.rows.push_back({*f, *head->second, s, arrival, departure});
    }
    // Puts the segments of one reservation next to each other in order of arrival. Being stable,
    // the sort leaves segments with the same arrival in file order.
    std::stable_sort(out.rows.begin(), out.rows.end(), [](const segment_row& a, const segment_row& b) {
        if (a.number != b.number)
            return a.number < b.number;
        return a.arrival < b.arrival;  // a segment without arrival first
    });
    return out;
}

reservation_type type_of(QStringView status, QStringView guestcode, long long persons)
{
    const QChar letter = status.trimmed().isEmpty() ? QChar() : status.trimmed().front().toUpper();
    // Both conditions must hold, so ten persons make a group whatever the guest code. Status A
    // with code "0912" gives type 21 for nine persons and type 22 with "N" for ten.
    const bool individual = (guestcode.startsWith(u"09") || guestcode.startsWith(u"10") || guestcode.startsWith(u"11")) && persons < 10;
    const QString none = QStringLiteral(" ");
    switch (letter.unicode()) {
    case u'O':
        return {QStringLiteral("21"), none};
    case u'A':
        return individual ? reservation_type{QStringLiteral("21"), none} : reservation_type{QStringLiteral("22"), QStringLiteral("N")};
    case u'B':
    case u'C':
        return individual ? reservation_type{QStringLiteral("24"), none} : reservation_type{QStringLiteral("22"), QStringLiteral("Y")};
    case u'S':
        return {QStringLiteral("19"), none};
    default:
        return {QStringLiteral("24"), none};
    }
}

type_flags flags_of(const std::optional<QString>& control, bool colours_by_type)
{
    type_flags f;
    if (!control)
        return f;
    // Padding to 45 characters lets a short control string be read at every position; what is
    // missing reads as blank. The positions given to at() count from 1, while mid() counts from 0.
    const QString c = control->leftJustified(45, u' ');
    const auto at = [&](int pos) { return c.mid(pos - 1, 1); };
    f.st_pinad1 = at(11);
    f.st_pinad2 = at(12);
    f.st_cancel = at(13);
    f.st_expire = at(14);
    f.st_credit = at(15);
    f.st_invoice = at(43);
    if (at(45) != u" ")
        f.receipt = at(45);
    if (colours_by_type && !c.mid(15, 18).trimmed().isEmpty()) {
        // Three numbers of three digits each are packed with the first in the lowest byte:
        // "255128000" gives 255 + 128 * 256 + 0 = 33023. Each part is limited to 0 to 255, so it
        // cannot spill into the next, and an unreadable one counts as 0.
        const auto rgb = [&](int from) {
            long long v = 0, factor = 1;
            for (int k = 0; k < 3; ++k, factor *= 256)
                v += std::clamp(whole_number(c.mid(from - 1 + 3 * k, 3)).value_or(0), 0LL, 255LL) * factor;
            return v;
        };
        f.bgcolor = rgb(16);
        f.fgcolor = rgb(25);
    }
    f.regcode_o = c.mid(3, 2);
    if (at(3) == u"Y")
        f.quota = QStringLiteral("0");
    if (at(2) == u"Y")
        f.store = QStringLiteral("Y");
    if (at(6) == u"Y")
        f.boardstore = QStringLiteral("Y");
    return f;
}

std::vector<open_item> prepayment_rows(const std::vector<QStringList>& o0050)
{
    // Filtering comes before the search for the latest rows, so a row that is no prepayment cannot
    // push one out with a higher running number.
    std::vector<const QStringList*> candidates;
    for (const QStringList& r : o0050)
        if (debtor(r) && reservation_reference(r))
            candidates.push_back(&r);
    std::vector<open_item> out;
    for (const QStringList* r : latest(candidates))
        out.push_back({*r, QString()});
    return out;
}

std::vector<open_item> receivable_rows(const std::vector<QStringList>& o0050)
{
    std::vector<const QStringList*> candidates;
    for (const QStringList& r : o0050)
        if (debtor(r) && !reservation_reference(r))
            candidates.push_back(&r);
    const std::vector<const QStringList*> last = latest(candidates);
    // The totals cover only the latest row of each reference, added up per debtor in column A. A
    // debtor whose rows cancel out, such as 120.00 and -120.00, is left out with all of them;
    // otherwise each row is returned, even one that is zero itself.
    QHash<QString, long long> totals;
    for (const QStringList* r : last)
        totals[cell(*r, u"A").trimmed()] += amount_cents(cell(*r, u"G")).value_or(0);
    std::vector<open_item> out;
    for (const QStringList* r : last)
        if (totals.value(cell(*r, u"A").trimmed()) != 0)
            out.push_back({*r, right_trimmed(cell(*r, u"C")).right(3).trimmed()});
    return out;
}

std::vector<long long> service_lists::parse(const QString& list)
{
    std::vector<long long> out;
    // Parts that are empty or not a number are dropped without a message: "30, 31,,x" gives 30 and
    // 31.
    for (const QString& part : list.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const long long n = part.trimmed().toLongLong(&ok);
        if (ok)
            out.push_back(n);
    }
    return out;
}

namespace {

long long count(const QStringList& r, const char16_t* col) { return number_of(cell(r, col)).value_or(0); }

// A column that one of the two files holds: the segment's when it has it, else the head's.
QString either(const segment_row& row, const char16_t* col)
{
    const QString s = cell(row.segment, col);
    return s.trimmed().isEmpty() ? cell(row.head, col) : s;
}

bool listed(const std::vector<long long>& list, long long article) { return std::find(list.begin(), list.end(), article) != list.end(); }

}  // namespace

segment_fields segment_of(const segment_row& row, QStringView status, const std::vector<QStringList>& services,
                          const service_lists& lists, const xbase::date& today)
{
    segment_fields f;
    const QStringList& s = row.segment;
    if (status.trimmed().startsWith(u'C', Qt::CaseInsensitive))
        f.checkio = !row.departure.empty() && row.departure <= today ? QStringLiteral("8") : QStringLiteral("1");
    // The three checks run in this order and overwrite each other, so with several columns set the
    // last one wins: L over K over J.
    if (count(s, u"J") == 1)
        f.boardstart = QStringLiteral("0");
    if (count(s, u"K") == 1)
        f.boardstart = QStringLiteral("2");
    if (count(s, u"L") == 1)
        f.boardstart = QStringLiteral("5");
    bool full = false, half = false;
    std::map<long long, long long> free_by_day;  // jdn -> free places
    for (const QStringList& service : services) {
        // Dots are taken out before the article is read, so "1.234" is compared with the lists as
        // 1234.
        const long long article = whole_number(QString(cell(service, u"B")).remove(u'.')).value_or(0);
        full = full || listed(lists.full, article);
        half = half || listed(lists.half, article);
        f.fill_up = f.fill_up || listed(lists.fill, article);
        if (listed(lists.free, article))
            free_by_day[getdate(cell(service, u"H")).jdn()] += count(service, u"K");
    }
    // The map is ordered by day, so its first entry is the earliest day with free places. Only
    // that day's sum is used; adding up all days would count the same places once per night.
    if (!free_by_day.empty())
        f.children9 = free_by_day.begin()->second;
    // Full board wins when services of both lists are present; with neither, the type is "10".
    f.boardtype = full ? QStringLiteral("30") : half ? QStringLiteral("24") : QStringLiteral("10");
    const QString bo = either(row, u"BO");
    f.fill_up = f.fill_up || bo.contains(QLatin1String("EZ")) || bo.contains(QLatin1String("DZ"));
    f.number = count(s, u"AN") + count(s, u"AW");
    f.beds = f.number + count(s, u"BF") + count(s, u"BG");
    f.children1 = count(s, u"AF");
    f.children2 = count(s, u"AG");
    f.board1 = number_of(either(row, u"BL")).value_or(0);
    f.board2 = number_of(either(row, u"BK")).value_or(0);
    f.board3 = number_of(either(row, u"BM")).value_or(0);
    if (!row.arrival.empty() && !row.departure.empty())
        f.nights = row.departure.jdn() - row.arrival.jdn();
    static const std::vector<std::vector<const char16_t*>> group_columns = {
        {u"AO", u"AX"}, {u"AP", u"AY"}, {u"AQ", u"AZ"}, {u"AR", u"BA"}, {u"AS", u"AT", u"BB", u"BC"}, {u"AU", u"AV", u"BD", u"BE"}};
    long long any = 0;
    for (size_t g = 0; g < 6; ++g)
        for (const char16_t* col : group_columns[g]) {
            const long long n = count(s, col);
            f.groups[g] += n;
            // Collects whether some column is non-zero at all. A plain sum would not do, as a
            // positive and a negative count could cancel out.
            any |= n;
        }
    f.split = any != 0;
    if (!f.split)
        std::fill(std::begin(f.groups), std::end(f.groups), 0);
    return f;
}

room_booking booking_of(const QStringList& room_row, const segment_fields& segment)
{
    room_booking b;
    const long long i = count(room_row, u"I"), j = count(room_row, u"J"), k = count(room_row, u"K"), l = count(room_row, u"L"),
                    m = count(room_row, u"M"), n = count(room_row, u"N"), o = count(room_row, u"O"), p = count(room_row, u"P"),
                    q = count(room_row, u"Q");
    b.beds = i + j + k + l + m + n + o + p + q;
    const long long own[6] = {i, j, k, l, m + n + q, o + p};
    std::copy(std::begin(own), std::end(own), std::begin(b.groups));
    // With C equal to 1 and a split on the segment, the segment's groups replace the room's own,
    // and the beds are added up again so that both stay in step. Otherwise the room row's columns
    // stand.
    if (count(room_row, u"C") == 1 && segment.split) {
        std::copy(std::begin(segment.groups), std::end(segment.groups), std::begin(b.groups));
        b.beds = 0;
        for (long long g : segment.groups)
            b.beds += g;
    }
    // Set only when two groups account for all beds: groups 2, 0, 1, 0, 0, 0 have 3 beds and 2 + 1
    // = 3, so sex is 1. A mix of both pairs, or beds in the last two groups, leaves the default.
    if (b.groups[0] + b.groups[2] == b.beds)
        b.sex = 1;
    else if (b.groups[1] + b.groups[3] == b.beds)
        b.sex = 2;
    return b;
}

QString service::code() const { return right_trimmed(QString(article).remove(u'.')); }

std::vector<service> services_of(const std::vector<const QStringList*>& rows, const QHash<QString, const QStringList*>& catalogue,
                                 QStringList* problems)
{
    std::vector<service> out;
    out.reserve(rows.size());
    for (const QStringList* r : rows) {
        service s;
        s.date = getdate(cell(*r, u"H"));
        s.article = cell(*r, u"B");
        // An article missing from the catalogue yields a null pointer here, and the service keeps
        // an empty text.
        if (const QStringList* entry = catalogue.value(s.article.trimmed()))
            s.text = cell(*entry, u"C");
        s.c = count(*r, u"C");
        s.k = count(*r, u"K");
        const auto price = amount_cents(cell(*r, u"D")), total = amount_cents(cell(*r, u"Q"));
        // A row with an unreadable price or total is noted once by its code, even if both are bad,
        // and still kept with 0 in that place. Callers who do not want the notes pass null.
        if ((!price || !total) && problems)
            *problems << s.code();
        s.price = price.value_or(0);
        s.total = total.value_or(0);
        out.push_back(std::move(s));
    }
    // The list below relies on this order: it blanks a date only when it equals that of the row
    // directly before. Articles are compared as text, not as numbers.
    std::stable_sort(out.begin(), out.end(), [](const service& a, const service& b) {
        if (a.date != b.date)
            return a.date < b.date;
        return a.article < b.article;
    });
    return out;
}

QString money_text(long long cents, QChar thousands)
{
    const bool negative = cents < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive value
    // does not fit the signed type.
    const unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(cents) : static_cast<unsigned long long>(cents);
    QString whole = QString::number(v / 100);
    // Separators go in from the right, and stopping at 0 avoids a leading one. -1234567 cents has
    // the whole part 12345, which becomes "12.345" with a dot, and the result is "-12.345,67".
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, thousands);
    return (negative ? QStringLiteral("-") : QString()) + whole + u',' + QString::number(v % 100).rightJustified(2, u'0');
}

QString service_list(const std::vector<service>& services, QChar thousands)
{
    QString out;
    xbase::date before;
    bool first = true;
    for (const service& s : services) {
        // The date is printed once per day and replaced by eight blanks on the rows that follow.
        // The first flag makes sure the top row prints its own date even if that equals the
        // initial value of before.
        out += !first && s.date == before ? QString(8, u' ') : xbase::dtoc(s.date).leftJustified(8, u' ');
        first = false;
        before = s.date;
        // The text is padded or cut to 28 characters so the columns line up. The numbers after it
        // are only padded, never cut: a value too wide shifts the rest of its line but stays
        // complete.
        out += u' ' + s.text.leftJustified(28, u' ', true);
        out += QString::number(s.k).rightJustified(3, u' ') + u' ' + QString::number(s.c).rightJustified(3, u' ') + u' ';
        out += money_text(s.price, thousands).rightJustified(8, u' ') + money_text(s.total, thousands).rightJustified(9, u' ');
        out += QStringLiteral("\r\n");
    }
    return out;
}

}  // namespace engines::takeover::orka
