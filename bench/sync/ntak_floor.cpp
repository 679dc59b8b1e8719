/*
 * Turns a house's rooms, stays, travellers and bills, held in three SQLite files, into XML
 * documents. run() works in one read transaction: it refreshes the configuration if needed, writes
 * the rooms, then the reservations with their credits and debits, and last the cash desk's credits
 * and debits. Bill lines pass through bill_rows() into money rows, the reservation loop hands
 * those rows to room bookings, and write_money() prints them, so the loop must finish before the
 * money is written. Without a stay the result has three documents instead of six. A configuration
 * the code does not handle ends the program through qFatal.
 */
#include "ntak_floor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include <QCryptographicHash>
#include <QSet>
#include <QStringList>
#include <QXmlStreamWriter>

namespace bench::sync {

namespace {

QString S(const char* t) { return QString::fromLatin1(t); }

// The element names, made once.
struct names {
    const QString rooms = S("rooms"), room = S("room"), reservations = S("reservations"), reservation = S("reservation"),
                  credits = S("credits"), credit = S("credit"), debits = S("debits"), debit = S("debit"), unitId = S("unitId"),
                  type = S("type"), bedId = S("bedId"), bedName = S("bedName"), roomId = S("roomId"), roomName = S("roomName"),
                  unitCode = S("unitCode"), unitName = S("unitName"), buildingId = S("buildingId"),
                  buildingName = S("buildingName"), catId = S("catId"), catName = S("catName"), catNtak = S("catNtak"),
                  catSbeds = S("catSbeds"), catDbeds = S("catDbeds"), roomEbeds = S("roomEbeds"), channelId = S("channelId"),
                  channelNTAK = S("channelNTAK"), channelName = S("channelName"), checkin = S("checkin"), checkout = S("checkout"),
                  resId = S("resId"), resNr = S("resNr"), status = S("status"), customer = S("customer"),
                  countryOfRes = S("countryOfRes"), custId = S("custId"), firstName = S("firstName"), lastName = S("lastName"),
                  zip = S("zip"), guests = S("guests"), guest = S("guest"), countryOfNat = S("countryOfNat"), dob = S("dob"),
                  gender = S("gender"), guestId = S("guestId"), ntakttax = S("ntakttax"), amount = S("amount"),
                  consTime = S("consTime"), currency = S("currency"), ptId = S("ptId"), ptName = S("ptName"), ptNtak = S("ptNtak"),
                  paymentId = S("paymentId"), productId = S("productId"), productName = S("productName"),
                  productNtak = S("productNtak"), productVat = S("productVat"), debitId = S("debitId"), bed = S("bed"),
                  zero = S("0"), ota = S("OTA"), male = S("M"), female = S("F"), unknown = S("U"), koteles = S("KOTELES"),
                  other = S("EGYEB");
};
const names& N()
{
    // Built on the first call and shared afterwards, so the strings are not allocated again for
    // each element written.
    static const names n;
    return n;
}

// A document being written, as the report writes its documents.
struct doc {
    // Must stay declared before w: members are initialised in this order and w is given the
    // address of buf. For the same reason a doc stays where it was made and is passed by
    // reference.
    QByteArray buf;
    QXmlStreamWriter w{&buf};
    // Raised by the code that writes an entry, not by open(), so nested elements such as a
    // customer or a guest are not counted.
    int elements = 0;
    // Leaves the root element open; the entries go inside it until finish() is called.
    explicit doc(const QString& root)
    {
        w.writeStartDocument();
        w.writeStartElement(root);
    }
    void open(const QString& name) { w.writeStartElement(name); }
    void close() { w.writeEndElement(); }
    void text(const QString& name, const QString& v) { w.writeTextElement(name, v); }
    void cdata(const QString& name, const QString& v)
    {
        w.writeStartElement(name);
        w.writeCDATA(v);
        w.writeEndElement();
    }
    ntak_document finish()
    {
        // Closes whatever is still open, the root included, which is why no caller closes the root
        // itself. Nothing may be written to the document after this.
        w.writeEndDocument();
        return {buf, elements};
    }
};

// Texts of a column: as stored, without trailing blanks, without blanks around.
QByteArray raw(sqlite3_stmt* st, int c)
{
    // A deep copy, because SQLite's pointer is valid only until the statement steps or is reset. A
    // null column has no bytes and gives an empty array.
    return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
}
// A space only. QString's trimmed(), used elsewhere here, also strips tabs and line breaks.
bool is_blank(char c) { return c == ' '; }
QByteArray rtrim(QByteArray b)
{
    qsizetype n = b.size();
    while (n > 0 && is_blank(b[n - 1]))
        --n;
    b.truncate(n);
    return b;
}
QString rtrim(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}
QString ltrim(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}
QString utf8(const QByteArray& b) { return QString::fromUtf8(b); }
// Strips both ends, while rtrimmed() below keeps leading blanks. Use the latter where a leading
// blank is part of the value.
QString trimmed(sqlite3_stmt* st, int c) { return utf8(raw(st, c)).trimmed(); }
QString rtrimmed(sqlite3_stmt* st, int c) { return rtrim(utf8(raw(st, c))); }

// A room compared as the travellers' and the bills' rooms store it: its first six characters.
QByteArray six(const QByteArray& room)
{
    // Cuts and pads, so that values of different widths compare equal: "101" becomes "101   " and
    // "1234567" becomes "123456".
    QByteArray out = room.left(6);
    while (out.size() < 6)
        out += ' ';
    return out;
}
// room': no trailing blanks, inner blanks as "_".
QString room_id(const QByteArray& room) { return rtrim(utf8(room)).replace(u' ', u'_'); }

// A day of a date column (its Julian day) and of a date-time column (seconds since the start of
// Julian day 0); 0 for empty or null.
long long day_of_date(sqlite3_stmt* st, int c) { return sqlite3_column_int64(st, c); }
long long day_of_time(sqlite3_stmt* st, int c)
{
    const long long s = sqlite3_column_int64(st, c);
    if (s == 0)
        return 0;
    long long d = s / 86400;
    // Integer division truncates towards zero, so a negative time with a remainder is moved down
    // to the day it lies in: -1 second gives 0 from the division and then day -1.
    if (s % 86400 < 0)
        --d;
    return d;
}
// yyyy-mm-dd of a Julian day (the proleptic Gregorian calendar); empty for 0.
QString iso(long long jdn)
{
    if (jdn == 0)
        return {};
    // Counts in years that begin in March, so that the leap day falls at the end. b is the
    // century, d the year in it, e the day of that year and m the month with March as 0; 146097 is
    // the days of 400 years and 1461 those of four. For 2451545: b = 67, d = 99, e = 306, m = 10.
    const long long a = jdn + 32044, b = (4 * a + 3) / 146097, c = a - 146097 * b / 4, d = (4 * c + 3) / 1461,
                    e = c - 1461 * d / 4, m = (5 * e + 2) / 153;
    // m / 10 is 1 for January and February, which belong to the next calendar year. With the
    // values above, the day is 306 - 306 + 1 = 1, the month 10 + 3 - 12 = 1 and the year 6700 + 99
    // - 4800 + 1 = 2000.
    const int day = int(e - (153 * m + 2) / 5 + 1), month = int(m + 3 - 12 * (m / 10)), year = int(100 * b + d - 4800 + m / 10);
    char t[16];
    std::snprintf(t, sizeof t, "%04d-%02d-%02d", year, month, day);
    return QString::fromLatin1(t);
}
// A missing day stays an empty text rather than becoming a bare midnight.
QString cons_time(long long jdn) { return jdn == 0 ? QString() : iso(jdn) + QStringLiteral(" 00:00:00"); }

// Decimal arithmetic as the money's: a division keeps 12 digits, rounding half away from
// zero; amounts to the cent, half away from zero.
__int128 rounded(__int128 n, __int128 d)
{
    // The sign is taken off first and put back at the end, so that the division works on positive
    // numbers and halves move away from zero on both sides: 5 / 2 gives 3 and -5 / 2 gives -3.
    const bool negative = (n < 0) != (d < 0);
    if (n < 0)
        n = -n;
    if (d < 0)
        d = -d;
    // Adds half of the divisor before dividing, with both sides doubled so that an odd divisor
    // loses nothing. For 5 / 2 it computes (10 + 2) / 4 = 3. The divisor must not be zero.
    const __int128 q = (2 * n + d) / (2 * d);
    return negative ? -q : q;
}
// Ten more decimals below the cent, which with the cent's own two makes the 12 digits kept by a
// division.
constexpr __int128 e10 = 10000000000LL;
// cents * mul / div, to the cent (the quotient kept to 12 digits first).
long long cents_of(long long cents, long long mul, long long div)
{
    // Rounds twice on purpose: 1000 cents over 3 become 3333333333333 in units of e10, then 333
    // cents. The product needs 128 bits, since 100000 * 100000 * e10 is already 10^20. div must
    // not be zero.
    return (long long)rounded(rounded(__int128(cents) * mul * e10, div), e10);
}
QString amount_text(long long cents)
{
    // Works on the magnitude and prints the sign separately, because -50 / 100 is 0 and would lose
    // it: -50 gives "-0.50". Negating as unsigned also holds for the smallest long long.
    const unsigned long long a = cents < 0 ? 0ULL - (unsigned long long)cents : (unsigned long long)cents;
    char t[32];
    std::snprintf(t, sizeof t, "%s%llu.%02llu", cents < 0 ? "-" : "", a / 100, a % 100);
    return QString::fromLatin1(t);
}

// The beds of a bed list: each of the first 9 characters of the trimmed text.
QStringList beds_of(const QByteArray& info)
{
    QStringList out;
    // "13" gives the beds "1" and "3". A blank text gives an empty list, which the writers take as
    // the whole room.
    for (QChar c : utf8(info).trimmed().left(9))
        out << QString(c);
    return out;
}

// Hashes the UTF-8 bytes and gives 32 upper-case hexadecimal digits.
QString md5_upper(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// One room booking of a reservation. Fields used as keys or compared with other tables stay raw
// bytes with their padding, while those only printed are decoded at once. arrival and departure
// are Julian days. count comes from the reservation, but total is the number of stays read with
// the same ident and position, so it can be filled only after the whole query.
struct stay {
    QByteArray ident, room, info, regcode;
    QString reg, lastname, firstname, zip, guest;
    QByteArray nation1;
    long long position = 0, count = 0, arrival = 0, departure = 0, total = 0;
};

// The room is kept raw and compared through six(), as the bookings' rooms may have another width.
// The three dates are Julian days, 0 if missing.
struct traveller {
    QString nation1, nation2, firstname, lastname, gender, puser01, zip;
    QByteArray room;
    long long birth = 0, arrival = 0, departure = 0;
};

// A payment or revenue row of a bill, or a cash-desk group.
struct money {
    QByteArray ident;   // without trailing blanks
    // For rows of a bill, room and info are replaced by the booking's once a stay takes the row;
    // info is empty until then.
    QByteArray room, jposno, info;
    QString article, artd1, ecurrency;
    // eamount is in cents. jtax has four decimals, so 270000 is printed as 27.00. jinv_date is a
    // Julian day.
    long long position = 0, jinvno = 0, pkey = 0, jinv_date = 0, eamount = 0, jtax = 0;
    // Set by the first booking that takes the row, so that later ones leave it alone.
    bool assigned = false;
};

// A line of a bill, as read.
struct line {
    // run() fills this struct by a plain brace list, so the order of the members here and of the
    // columns there must change together.
    QByteArray jtype, jbuilder, article, artd1, room, vat, ecurrency, jposno;
    long long position, jtax, eamount, eround, pkey, jinv_date, jinvno;
};

// Leaves info empty and assigned false, for the reservation loop to fill. eround is not carried
// over.
money money_of(const QByteArray& ident, const line& l)
{
    money m;
    m.ident = ident;
    m.room = l.room;
    m.jposno = l.jposno;
    m.article = rtrim(utf8(l.article));
    m.artd1 = rtrim(utf8(l.artd1));
    m.ecurrency = rtrim(utf8(l.ecurrency));
    m.position = l.position;
    m.jinvno = l.jinvno;
    m.pkey = l.pkey;
    m.jinv_date = l.jinv_date;
    m.eamount = l.eamount;
    m.jtax = l.jtax;
    return m;
}

// One bill's lines (in their order): its revenue groups and its payments shared over its room
// parts.
void bill_rows(const QByteArray& ident, const std::vector<line>& lines, std::vector<money>& revenue, std::vector<money>& payments)
{
    // What each room and position contributed to the bill. The map is sorted, so the shared
    // payments come out by room and then by position.
    std::map<std::pair<QByteArray, long long>, long long> parts;
    long long total = 0;
    // revenue already holds the groups of earlier bills. keys[g] belongs to revenue[first + g], as
    // both grow by one for each new group.
    const size_t first = revenue.size();
    std::vector<const line*> keys;
    for (const line& l : lines) {
        const bool room_part = l.jtype == " ";
        if (room_part) {
            // The rounding part counts towards the shares here, while the revenue groups add up
            // eamount alone.
            parts[{l.room, l.position}] += l.eamount + l.eround;
            total += l.eamount + l.eround;
        }
        // Room lines and "S" lines form the revenue; "P" lines wait for the second pass, when the
        // total is known. An "S" line has no part in the shares.
        if (!room_part && l.jtype != "S")
            continue;
        size_t g = 0;
        while (g < keys.size()
               && !(keys[g]->room == l.room && keys[g]->position == l.position && keys[g]->jbuilder == l.jbuilder
                    && keys[g]->article == l.article && keys[g]->jtax == l.jtax && keys[g]->vat == l.vat))
            ++g;
        if (g == keys.size()) {
            // Points into lines, which does not change during the call. The first line of a group
            // supplies its texts, date and numbers.
            keys.push_back(&l);
            revenue.push_back(money_of(ident, l));
            continue;
        }
        // A further line of the same group adds its amount and can only raise pkey, which later
        // becomes part of the printed id.
        money& m = revenue[first + g];
        m.eamount += l.eamount;
        m.pkey = std::max(m.pkey, l.pkey);
    }
    // Nothing to divide by: the bill keeps its revenue groups but yields no payments. A total of
    // zero can also come from lines that cancel out.
    if (total == 0)
        return;
    for (const auto& [part_key, part] : parts)
        for (const line& l : lines) {
            if (l.jtype != "P")
                continue;
            money m = money_of(ident, l);
            // Each payment is split in proportion to the parts. With parts of 30.00 and 90.00, a
            // payment of 100.00 gives 10000 * 3000 / 12000 = 2500 cents and 7500 cents.
            m.eamount = cents_of(l.eamount, part, total);
            // Takes the part's room and position instead of the payment line's own, since the
            // reservation loop matches rows to bookings by these two.
            m.room = part_key.first;
            m.position = part_key.second;
            payments.push_back(std::move(m));
        }
}

}  // namespace

ntak_floor::ntak_floor(const QString& hqvar, const QString& hqshared, const QString& hqfix, const QByteArray& org,
                       const QByteArray& firm, long long today, const QByteArray& language)
    : db_(hqvar), org_(org), firm_(firm), language_(language), today_(today)
{
    // Both files must be attached before the statements below are prepared, as these name hqshared
    // and hqfix as schemas.
    db_.attach("hqshared", hqshared);
    db_.attach("hqfix", hqfix);
    // SQLite changes this number when another connection commits to the file, so run() can tell
    // cheaply whether the configuration has to be read again.
    version_ = db_.prepare("PRAGMA hqfix.data_version");
    // a list's live codes, the first of each code in the list's order
    list_ = db_.prepare("SELECT code, control FROM hqfix.c_code WHERE _del = 0 AND pool = '      ' AND form = '          ' "
                        "AND field = ?1 AND \"delete\" NOT LIKE 'Y%' ORDER BY code, _recno");
    // The outer join keeps a code that has no text in the language and returns null for it. The
    // sort and the limit pick the lowest record number if there are several.
    description_ = db_.prepare("SELECT d.descript FROM hqfix.c_code c LEFT JOIN hqfix.c_code_d d ON d._del = 0 AND d.pool = c.pool "
                               "AND d.form = c.form AND d.field = c.field AND d.code = c.code AND d.language = ?3 "
                               "WHERE c._del = 0 AND c.pool = '      ' AND c.form = '          ' AND c.field = ?1 AND c.code = ?2 "
                               "AND c.\"delete\" NOT LIKE 'Y%' ORDER BY c._recno, d._recno LIMIT 1");
    house_ = db_.prepare("SELECT descript, orgc, firmc FROM s_firm WHERE _del = 0 AND org = ?1 AND firm = ?2");
    // A room whose dto is filled stays listed until dto lies before the third parameter, for which
    // run() passes 31 days before today_. Rooms without regular beds are left out.
    rooms_ = db_.prepare("SELECT room, bed, sparebed, building, rtype FROM s_room WHERE _del = 0 AND org = ?1 AND firm = ?2 "
                         "AND bed > 0 AND (dto IS NULL OR dto = 0 OR dto >= ?3) ORDER BY room");
    // The guest is looked up under its own org and firm, bound first, and the reservation under ?3
    // and ?4. The inner joins drop a reservation that has no guest row. Sorting by reg and then
    // ident keeps the bookings of a reservation next to each other, which the hand-over of
    // leftover money in run() depends on.
    stays_ = db_.prepare(
        "SELECT hq.ident, hq.position, hq.room, hq.info, r.regcode, r.reg, r.count, p.arrival, p.departure, g.lastname, "
        "g.firstname, g.zip, g.nation1, g.guest FROM s_reser r "
        "JOIN s_reser_p p ON p._del = 0 AND p.org = r.org AND p.firm = r.firm AND p.ident = r.ident "
        "JOIN s_reser_hq hq ON hq._del = 0 AND hq.org = p.org AND hq.firm = p.firm AND hq.ident = p.ident AND hq.position = p.position "
        "JOIN hqshared.s_guest g ON g._del = 0 AND g.org = ?1 AND g.firm = ?2 AND g.guest = r.guest_g "
        "WHERE r._del = 0 AND r.org = ?3 AND r.firm = ?4 ORDER BY r.reg, hq.ident, hq.position, hq.room");
    // The order by no decides which traveller goes to which bed when a room is written bed by bed.
    travellers_ = db_.prepare("SELECT ident, nation1, nation2, firstname, lastname, gender, puser01, zip, room, birth, arrival, "
                              "departure FROM s_reser_pa WHERE _del = 0 AND org = ?1 AND firm = ?2 ORDER BY ident, no");
    // the booked, storno and voided bills: jstate not blank
    heads_ = db_.prepare("SELECT ident, jnumber FROM s_jhead WHERE _del = 0 AND org = ?1 AND firm = ?2 AND trim(jstate) <> ''");
    // The lines of a bill must arrive together, since run() sees the end of a bill by the change
    // of ident or jnumber. pkey then decides which line comes first in a revenue group.
    lines_ = db_.prepare("SELECT ident, jnumber, jtype, jbuilder, article, artd1, room, position, jtax, vat, eamount, eround, pkey, "
                         "jinv_date, ecurrency, jposno, jinvno FROM s_journal WHERE _del = 0 AND org = ?1 AND firm = ?2 "
                         "ORDER BY ident, jnumber, pkey");
    // The columns stand in another order than in lines_, so the two reading loops cannot share
    // their indexes. The grouping is done in run().
    cash_ = db_.prepare("SELECT j.journal, j.journalpno, j.jtype, j.jbuilder, j.article, j.jtax, j.vat, j.eamount, j.eround, j.pkey, "
                        "j.jinv_date, j.ecurrency, j.jposno, j.jinvno, j.artd1, j.room, j.position FROM s_jhead h "
                        "JOIN s_journal j ON j._del = 0 AND j.org = h.org AND j.firm = h.firm AND j.ident = h.ident "
                        "AND j.jnumber = h.jnumber WHERE h._del = 0 AND h.org = ?1 AND h.firm = ?2 AND h.transact = '10'");
}

// Accepts a quoted text, ALLTRIM(article) or regcode, and returns a default expression for a blank
// input. what serves only the error message.
ntak_floor::expression ntak_floor::parse(const QString& text, const char* what)
{
    expression e;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return e;
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    // 'ABC' gives the text ABC.
    if (t.size() >= 2 && (t.front() == u'\'' || t.front() == u'"') && t.back() == t.front()) {
        e.k = expression::kind::text;
        e.text = t.mid(1, t.size() - 2).trimmed();
        return e;
    }
    // Case does not matter but blanks do: "ALLTRIM( article )" ends in the qFatal below.
    if (t.compare(QLatin1String("ALLTRIM(article)"), Qt::CaseInsensitive) == 0) {
        e.k = expression::kind::alltrim_article;
        return e;
    }
    if (t.compare(QLatin1String("regcode"), Qt::CaseInsensitive) == 0) {
        e.k = expression::kind::regcode;
        return e;
    }
    qFatal("ntak floor: the %s expression %s is not one the floor takes", what, qPrintable(t));
}

std::optional<QString> ntak_floor::hungary(const QByteArray& code) const
{
    // Cut to 15 characters and trimmed, because configure() stores its keys without trailing
    // blanks. An empty optional means there is no such code, which differs from a code with an
    // empty control.
    const auto it = cfg_.controls.constFind(rtrim(code.left(15)));
    if (it == cfg_.controls.cend())
        return std::nullopt;
    return *it;
}

void ntak_floor::configure()
{
    // Also empties the cached descriptions, which come from the same file and may be just as
    // outdated.
    cfg_ = {};
    // The trailing blanks belong to the value, as SQLite counts them in a comparison.
    each_row(bind_all(list_, "hungary   "), [&](sqlite3_stmt* st) {
        const QByteArray code = rtrim(raw(st, 0));
        // Rows come sorted by code and record number, so the first one met is the one to keep.
        if (!cfg_.controls.contains(code))
            cfg_.controls.insert(code, trimmed(st, 1));
    });
    // Long settings are spread over several codes and glued together without a separator:
    // "ALLTRIM(" and "article)" give "ALLTRIM(article)". A missing code adds nothing.
    const auto joined = [&](std::initializer_list<const char*> codes) {
        QString t;
        for (const char* c : codes)
            t += hungary(c).value_or(QString());
        return t;
    };
    if (const auto unit = hungary("unit")) {
        // The text before the first comma is the id, and the first word after it is the code:
        // "H12, AB first" gives "H12" and "AB". Without a comma the code is empty.
        cfg_.unit_id = unit->section(u',', 0, 0).trimmed();
        cfg_.unit_code = unit->section(u',', 1).trimmed().section(u' ', 0, 0);
    } else {
        cfg_.unit_id = cfg_.unit_code = utf8(org_ + firm_);
    }
    // These settings must be absent or blank. Stopping is preferred to writing documents that
    // silently ignore them.
    for (const char* c : {"exclres", "exclinc", "exclpay", "exclha", "channelNTAK"})
        if (!joined({c}).trimmed().isEmpty())
            qFatal("ntak floor: the floor takes no %s", c);
    cfg_.status = parse(joined({"status1", "status2"}), "status");
    cfg_.income = parse(joined({"income1", "income2", "income3"}), "revenue");
    cfg_.incomeha = parse(joined({"incomeha1", "incomeha2", "incomeha3"}), "house account's revenue");
    cfg_.pay = parse(joined({"pay1", "pay2", "pay3"}), "payment");
    // regcode belongs to a stay and money rows do not carry it, so write_money() would have
    // nothing to print.
    if (cfg_.income.k == expression::kind::regcode || cfg_.incomeha.k == expression::kind::regcode
        || cfg_.pay.k == expression::kind::regcode)
        qFatal("ntak floor: a money expression of the reservation's code");
    // Set last, and tested by run() besides the version, so that the first run always configures.
    cfg_.read = true;
}

// The returned reference points into the cache, so copy the text before calling again or
// reconfiguring, as run() does.
const QString& ntak_floor::described(const QByteArray& field, const QByteArray& code)
{
    QByteArray c = code.left(15);
    // Padded to 15 characters to equal the stored code, since trailing blanks count in the
    // comparison.
    while (c.size() < 15)
        c += ' ';
    const QByteArray key = field + c;
    auto it = cfg_.descriptions.find(key);
    if (it == cfg_.descriptions.end()) {
        // Stays empty if there is no row or the text is null. That result is cached too, so a
        // missing description is queried only once per configuration.
        QString d;
        each_row(bind_all(description_, field, c, language_), [&](sqlite3_stmt* st) {
            if (sqlite3_column_type(st, 0) != SQLITE_NULL)
                d = rtrimmed(st, 0);
        });
        it = cfg_.descriptions.insert(key, d);
    }
    return *it;
}

// Looks for the code "rt" followed by the room type, and falls back to EGYEB if the list has none.
QString ntak_floor::category(const QByteArray& rtype) { return hungary("rt" + rtype).value_or(N().other); }

QString ntak_floor::two_letters(const QByteArray& nation)
{
    const QString code = utf8(nation).trimmed();
    // Two characters are taken as the finished code. Anything else is looked up with the prefix
    // "n1", so "HUN" reads the control of "n1HUN" and keeps its first two characters; an unlisted
    // code is returned unchanged.
    if (code.size() == 2)
        return code;
    const QByteArray key = "n1" + code.toUtf8();
    const auto row = hungary(key);
    return row ? row->left(2) : code;
}

std::vector<ntak_document> ntak_floor::run()
{
    const names& n = N();
    std::vector<ntak_document> out;
    // One transaction gives the queries the same snapshot, so a bill cannot refer to a reservation
    // that was changed between two of them.
    db_.in_read_transaction([&] {
        // the configuration, while its file stands
        sqlite3_reset(version_);
        // This statement is stepped by hand, so it is reset before and after; left unfinished, it
        // would remain active beyond this point.
        const long long version = sqlite3_step(version_) == SQLITE_ROW ? sqlite3_column_int64(version_, 0) : -2;
        sqlite3_reset(version_);
        if (version != version_seen_ || !cfg_.read) {
            configure();
            version_seen_ = version;
        }
        // the house
        QString descript;
        // Guests are searched under the house's own org and firm, unless its row names another
        // pair in orgc and firmc.
        QByteArray guest_org = org_, guest_firm = firm_;
        each_row(bind_all(house_, org_, firm_), [&](sqlite3_stmt* st) {
            descript = rtrimmed(st, 0);
            if (!trimmed(st, 1).isEmpty()) {
                guest_org = raw(st, 1);
                guest_firm = raw(st, 2);
            }
            return false;
        });

        // the rooms and their beds
        {
            doc x(n.rooms);
            QHash<QByteArray, QString> categories;
            each_row(bind_all(rooms_, org_, firm_, today_ - 31), [&](sqlite3_stmt* st) {
                const QByteArray room = raw(st, 0), building = raw(st, 3), rtype_raw = raw(st, 4), rtype = rtrim(rtype_raw);
                // The id covers the whole room code with underscores, while the name takes its
                // first six bytes and keeps inner blanks.
                const QString rid = room_id(room), name = rtrim(utf8(room.left(6)));
                const long long beds = sqlite3_column_int64(st, 1), spare = sqlite3_column_int64(st, 2);
                auto cat = categories.find(rtype);
                if (cat == categories.end())
                    cat = categories.insert(rtype, category(rtype));
                const QString building_id = rtrim(utf8(building)), building_name = described("building  ", building),
                              type = utf8(rtype), type_name = described("rtype     ", rtype_raw), sbeds = QString::number(beds),
                              ebeds = QString::number(spare);
                // Pass 0 describes the room itself and the later ones its beds, spare beds last,
                // hence the <=. Two beds and one spare give four elements: the room and the beds 1
                // to 3.
                for (long long i = 0; i <= beds + spare; ++i) {
                    x.open(n.room);
                    x.cdata(n.unitId, cfg_.unit_id);
                    x.text(n.type, i == 0 ? n.room : n.bed);
                    if (i > 0) {
                        x.text(n.bedId, rid + u'-' + QString::number(i));
                        x.text(n.bedName, QString::number(i));
                    }
                    x.text(n.roomId, rid);
                    x.text(n.roomName, name);
                    x.cdata(n.unitCode, cfg_.unit_code);
                    x.cdata(n.unitName, descript);
                    x.text(n.buildingId, building_id);
                    x.text(n.buildingName, building_name);
                    x.text(n.catId, type);
                    x.text(n.catName, type_name);
                    x.text(n.catNtak, *cat);
                    x.text(n.catSbeds, sbeds);
                    x.text(n.catDbeds, n.zero);
                    x.text(n.roomEbeds, ebeds);
                    x.close();
                    ++x.elements;
                }
            });
            out.push_back(x.finish());
        }

        // one credit or debit element per bed of the row (or one for the whole room)
        const auto write_money = [&](doc& d, const money& m, bool payment, bool house_account) {
            // info is filled only in rows that a booking has taken, so a row still without one is
            // written once for the whole room. House account rows are never split.
            const QStringList beds = house_account ? QStringList() : beds_of(m.info);
            const int nb = int(beds.size());
            // Payments use the same expression for bills and for the cash desk; only revenue has a
            // separate one for the house account.
            const expression& e = payment ? cfg_.pay : house_account ? cfg_.incomeha : cfg_.income;
            const QString category = e.k == expression::kind::text ? e.text
                                     : e.k == expression::kind::alltrim_article ? m.article.trimmed()
                                                                                : QString();
            // With beds, each element carries an equal share: 100.00 over three beds gives 33.33
            // in each. head joins the posting, the invoice number and pkey, as in "5/12-7".
            const QString amount = amount_text(nb ? cents_of(m.eamount, 1, nb) : m.eamount), time = cons_time(m.jinv_date),
                          head = utf8(m.jposno) + u'/' + QString::number(m.jinvno) + u'-' + QString::number(m.pkey),
                          ident = utf8(m.ident), rid = room_id(m.room), pos = QString::number(m.position);
            for (int i = 0; i < std::max(1, nb); ++i) {
                // Must be built like the tail in the reservation loop, for instance "1-101-2",
                // because resId below has to equal the resId of the reservation it belongs to.
                const QString tail = nb ? pos + u'-' + rid + u'-' + beds[i] : pos + u'-' + rid;
                d.open(payment ? n.credit : n.debit);
                d.text(n.amount, amount);
                d.text(n.consTime, time);
                d.text(n.currency, m.ecurrency);
                if (payment) {
                    d.text(n.ptId, m.article);
                    d.text(n.ptName, m.artd1);
                    d.text(n.ptNtak, category);
                    d.text(n.paymentId, house_account ? head : head + u'-' + tail);
                } else {
                    d.text(n.productId, m.article);
                    d.text(n.productName, m.artd1);
                    d.text(n.productNtak, category);
                    // Brings four decimals down to the two that amount_text() expects: 270000
                    // becomes 2700 and prints as "27.00".
                    d.text(n.productVat, amount_text((long long)rounded(m.jtax, 100)));
                    d.text(n.debitId, house_account ? head : head + u'-' + tail);
                }
                // A cash-desk sale has no reservation and refers to "0".
                d.text(n.resId, house_account ? n.zero : ident + u'-' + tail);
                d.close();
                ++d.elements;
            }
        };

        // the stays, each room booking of a path with its reservation, path and guest, and their
        // money; none of those documents without a stay
        const auto stays_and_money = [&] {
            // The stays are collected before anything is written, since the choice of travellers
            // needs the number of rooms per path.
            std::vector<stay> stays;
            QHash<QByteArray, long long> per_path;
            each_row(bind_all(stays_, guest_org, guest_firm, org_, firm_), [&](sqlite3_stmt* st) {
                stay s;
                s.ident = raw(st, 0);
                s.position = sqlite3_column_int64(st, 1);
                s.room = raw(st, 2);
                s.info = raw(st, 3);
                s.regcode = raw(st, 4);
                s.reg = utf8(raw(st, 5));
                s.count = sqlite3_column_int64(st, 6);
                s.arrival = day_of_time(st, 7);
                s.departure = day_of_time(st, 8);
                s.lastname = trimmed(st, 9);
                s.firstname = trimmed(st, 10);
                s.zip = trimmed(st, 11);
                s.nation1 = raw(st, 12);
                s.guest = utf8(raw(st, 13)).remove(u' ');
                ++per_path[s.ident + '/' + QByteArray::number(s.position)];
                stays.push_back(std::move(s));
            });
            // Leaves only this lambda: the three documents are not added, and the cash desk's
            // still follow.
            if (stays.empty())
                return;
            QSet<QByteArray> idents;
            for (stay& s : stays) {
                s.total = per_path.value(s.ident + '/' + QByteArray::number(s.position));
                // Kept with its padding, as the travellers are matched by the exact bytes. The
                // bills below are matched without trailing blanks.
                idents.insert(s.ident);
            }
            // the travellers of the stays' reservations
            QHash<QByteArray, std::vector<traveller>> travellers;
            each_row(bind_all(travellers_, org_, firm_), [&](sqlite3_stmt* st) {
                const QByteArray ident = raw(st, 0);
                if (!idents.contains(ident))
                    return;
                traveller t;
                t.nation1 = trimmed(st, 1);
                t.nation2 = trimmed(st, 2);
                t.firstname = trimmed(st, 3);
                t.lastname = trimmed(st, 4);
                t.gender = trimmed(st, 5);
                t.puser01 = rtrimmed(st, 6);
                t.zip = trimmed(st, 7);
                t.room = raw(st, 8);
                t.birth = day_of_date(st, 9);
                t.arrival = day_of_time(st, 10);
                t.departure = day_of_time(st, 11);
                travellers[ident].push_back(std::move(t));
            });

            // the bills of the stays' reservations: the revenue groups and the shared payments
            QSet<QByteArray> trimmed_idents;
            for (const QByteArray& i : idents)
                trimmed_idents.insert(rtrim(i));
            // Bills that are both wanted and in a state to be reported. The lines come from
            // another table without that state, so they are checked against this set.
            QSet<std::pair<QByteArray, long long>> bills;
            each_row(bind_all(heads_, org_, firm_), [&](sqlite3_stmt* st) {
                const QByteArray ident = rtrim(raw(st, 0));
                if (trimmed_idents.contains(ident))
                    bills.insert({ident, sqlite3_column_int64(st, 1)});
            });
            std::vector<money> revenue, payments;
            {
                // the lines in the order of their bills, a bill's lines in their order; a bill
                // looked up once, at its first line
                std::vector<line> bill;
                QByteArray current;
                long long current_number = -1;
                bool wanted = false;
                each_row(bind_all(lines_, org_, firm_), [&](sqlite3_stmt* st) {
                    const char* ident = static_cast<const char*>(sqlite3_column_blob(st, 0));
                    // A length, hiding the element names called n outside. Trimming in place
                    // avoids a copy of the ident for each line read.
                    qsizetype n = sqlite3_column_bytes(st, 0);
                    while (n > 0 && is_blank(ident[n - 1]))
                        --n;
                    const long long number = sqlite3_column_int64(st, 1);
                    // A new bill begins, so the finished one is handed over first, while current
                    // still holds its ident.
                    if (number != current_number || n != current.size() || std::memcmp(ident, current.constData(), size_t(n)) != 0) {
                        if (!bill.empty())
                            bill_rows(current, bill, revenue, payments);
                        bill.clear();
                        current = QByteArray(ident, n);
                        current_number = number;
                        wanted = bills.contains({current, number});
                    }
                    // Returns before the columns are copied, which matters as the query reads the
                    // lines of the whole firm.
                    if (!wanted)
                        return;
                    bill.push_back({raw(st, 2), raw(st, 3), raw(st, 4), raw(st, 5), raw(st, 6), raw(st, 9), raw(st, 14), raw(st, 15),
                                    sqlite3_column_int64(st, 7), sqlite3_column_int64(st, 8), sqlite3_column_int64(st, 10),
                                    sqlite3_column_int64(st, 11), sqlite3_column_int64(st, 12), day_of_date(st, 13),
                                    sqlite3_column_int64(st, 16)});
                });
                // The last bill has no successor to trigger its hand-over in the loop.
                if (!bill.empty())
                    bill_rows(current, bill, revenue, payments);
            }
            // Holds pointers into payments and revenue, so neither vector may grow from here on.
            QHash<QByteArray, std::vector<money*>> by_ident;
            for (auto* rows : {&payments, &revenue})
                for (money& m : *rows)
                    by_ident[m.ident].push_back(&m);
            // Gives a reservation's unclaimed money to the booking passed in, which is its last
            // one. Position and room are overwritten, so the printed resId names a reservation
            // that was written.
            const auto assign_rest = [&](const stay& p) {
                const auto it = by_ident.constFind(rtrim(p.ident));
                if (it != by_ident.cend())
                    for (money* m : *it)
                        if (!m->assigned) {
                            m->position = p.position;
                            m->room = p.room;
                            m->info = p.info;
                            m->assigned = true;
                        }
        };

        // the reservations
        doc x(n.reservations);
        const stay* previous = nullptr;
        for (const stay& r : stays) {
            // The reservation has changed, so its bookings have all had their chance to claim
            // money by room.
            if (previous && previous->ident != r.ident)
                assign_rest(*previous);
            {
                const auto it = by_ident.constFind(rtrim(r.ident));
                if (it != by_ident.cend()) {
                    const QByteArray room6 = six(r.room);
                    // Position and the first six characters of the room must agree. The booking's
                    // full room and its bed list are then copied, so that the money is split over
                    // the same beds as the stay.
                    for (money* m : *it)
                        if (!m->assigned && m->position == r.position && six(m->room) == room6) {
                            m->room = r.room;
                            m->info = r.info;
                            m->assigned = true;
                        }
                }
            }
            previous = &r;
            // its travellers, by the first rule that fits
            std::vector<const traveller*> guests;
            if (const auto t = travellers.constFind(r.ident); t != travellers.cend()) {
                // With a single room on the path, or as many rooms as count says, each booking
                // lists the reservation's travellers in full. Otherwise the room must match, and
                // unless count is 1 the dates must too. A total of 3 with a count of 2 tests both;
                // with a count of 1, the room alone.
                const bool everyone = r.total == 1 || r.total == r.count, by_dates = !everyone && r.count != 1;
                const QByteArray room6 = six(r.room);
                for (const traveller& g : *t) {
                    if (!everyone && six(g.room) != room6)
                        continue;
                    if (by_dates && (g.arrival != r.arrival || g.departure != r.departure))
                        continue;
                    guests.push_back(&g);
                }
            }
            const QString ident = rtrim(utf8(r.ident)), rid = room_id(r.room), pos = QString::number(r.position);
            const QStringList beds = beds_of(r.info);
            // Either the reservation's own code or the fixed text from the configuration, the same
            // for each stay.
            const QString state = cfg_.status.k == expression::kind::regcode ? utf8(r.regcode).trimmed() : cfg_.status.text;
            const QString checkin = iso(r.arrival), checkout = iso(r.departure), reg = ltrim(r.reg),
                          country = two_letters(r.nation1);
            const auto write_guest = [&](const traveller& t) {
                x.open(n.guest);
                x.text(n.countryOfNat, t.nation2);
                x.text(n.countryOfRes, two_letters(t.nation1.toUtf8()));
                const QString dob = iso(t.birth);
                x.text(n.dob, dob);
                x.text(n.firstName, t.firstname);
                x.text(n.lastName, t.lastname);
                x.text(n.gender, t.gender == u"1" ? n.male : t.gender == u"2" ? n.female : n.unknown);
                // An id is made only from a complete name and a birth date, so that people with
                // missing data do not share one. The same three values give the same id in another
                // stay.
                const bool whole = !t.lastname.isEmpty() && !t.firstname.isEmpty() && t.birth != 0;
                x.text(n.guestId, whole ? md5_upper(t.lastname + t.firstname + dob) : QString());
                x.text(n.ntakttax, t.puser01.isEmpty() ? n.koteles : t.puser01);
                x.text(n.zip, t.zip);
                x.close();
            };
            // One reservation element per bed, or a single one for the whole room if no beds are
            // listed.
            for (int i = 0; i < std::max<int>(1, int(beds.size())); ++i) {
                const QString bed = beds.isEmpty() ? QString() : beds[i];
                const QString tail = pos + u'-' + rid + (bed.isEmpty() ? QString() : u'-' + bed);
                x.open(n.reservation);
                x.text(n.channelId, n.ota);
                x.text(n.channelNTAK, n.ota);
                x.text(n.channelName, n.ota);
                x.text(n.checkin, checkin);
                x.text(n.checkout, checkout);
                x.text(n.resId, ident + u'-' + tail);
                x.text(n.resNr, reg + u'-' + tail);
                if (bed.isEmpty())
                    x.text(n.roomId, rid);
                else
                    x.text(n.bedId, rid + u'-' + bed);
                x.text(n.status, state);
                x.open(n.customer);
                x.text(n.countryOfRes, country);
                x.text(n.custId, r.guest);
                x.text(n.firstName, r.firstname);
                x.text(n.lastName, r.lastname);
                x.text(n.zip, r.zip);
                x.close();
                if (!guests.empty()) {
                    x.open(n.guests);
                    // A whole room lists its travellers together. By beds, the first traveller
                    // goes to the first bed and so on; a bed beyond the last traveller gets an
                    // empty guests element.
                    if (bed.isEmpty())
                        for (const traveller* t : guests)
                            write_guest(*t);
                    else if (i < int(guests.size()))
                        write_guest(*guests[size_t(i)]);
                    x.close();
                }
                x.close();
                ++x.elements;
            }
        }
        // The last reservation has no following one to trigger this. previous is set, because an
        // empty list of stays returned earlier. It must run before the credits and debits below,
        // which print the assigned values.
        assign_rest(*previous);
        out.push_back(x.finish());

        {
            doc c(n.credits);
            for (const money& m : payments)
                write_money(c, m, true, false);
            out.push_back(c.finish());
            doc d(n.debits);
            for (const money& m : revenue)
                write_money(d, m, false, false);
            out.push_back(d.finish());
        }

        };
        stays_and_money();

        // the cash desk's sales, grouped by journal, posting, kind, builder, article and VAT
        using key = std::tuple<QByteArray, long long, bool, QByteArray, QByteArray, long long, QByteArray>;
        // The sorted map also fixes the order of the elements in the two documents.
        std::map<key, money> groups;
        each_row(bind_all(cash_, org_, firm_), [&](sqlite3_stmt* st) {
            const bool payment = raw(st, 2) == "P";
            const key k{raw(st, 0), sqlite3_column_int64(st, 1), payment, raw(st, 3), raw(st, 4), sqlite3_column_int64(st, 5), raw(st, 6)};
            // Unlike the revenue of the stays' bills, the amount includes the rounding part.
            const long long amount = sqlite3_column_int64(st, 7) + sqlite3_column_int64(st, 8);
            // Inserts an empty group if the key is new. fresh tells the first row, which fills in
            // the details, from later ones, which add their amount and may raise pkey.
            const auto [at, fresh] = groups.try_emplace(k);
            money& m = at->second;
            if (!fresh) {
                m.eamount += amount;
                m.pkey = std::max(m.pkey, sqlite3_column_int64(st, 9));
                return;
            }
            m.article = rtrimmed(st, 4);
            m.jtax = sqlite3_column_int64(st, 5);
            m.eamount = amount;
            m.pkey = sqlite3_column_int64(st, 9);
            m.jinv_date = day_of_date(st, 10);
            m.ecurrency = rtrimmed(st, 11);
            m.jposno = raw(st, 12);
            m.jinvno = sqlite3_column_int64(st, 13);
            m.artd1 = rtrimmed(st, 14);
            m.room = raw(st, 15);
            m.position = sqlite3_column_int64(st, 16);
        });
        // Both documents are produced even without sales, each then holding just its root element.
        doc hc(n.credits), hd(n.debits);
        // The payment flag in the key sends a group to the credits; any other kind of line goes to
        // the debits.
        for (const auto& [k, m] : groups)
            write_money(std::get<2>(k) ? hc : hd, m, std::get<2>(k), true);
        out.push_back(hc.finish());
        out.push_back(hd.finish());
    });
    return out;
}

}  // namespace bench::sync
