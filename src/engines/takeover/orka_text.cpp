#include "engines/takeover/orka_text.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/xbase/code_page.h"

namespace engines::takeover::orka {

namespace {

bool blank(QStringView t) { return t.trimmed().isEmpty(); }

QString left_trimmed(QStringView t)
{
    qsizetype i = 0;
    while (i < t.size() && t[i].isSpace())
        ++i;
    return t.mid(i).toString();
}

QString right_trimmed(QStringView t)
{
    qsizetype n = t.size();
    while (n > 0 && t[n - 1].isSpace())
        --n;
    return t.left(n).toString();
}

// VAL of a part of a date text: its leading number, 0 when none (a part is two or four long).
int part(QStringView t, qsizetype from, qsizetype len)
{
    if (from >= t.size())
        return 0;
    const auto v = whole_number(t.mid(from, len));
    return v ? int(*v) : 0;
}

// A number column read as xBase's STR reads it: rounded to a whole number.
std::optional<long long> rounded(QStringView text)
{
    const auto c = amount_cents(text);
    if (!c)
        return std::nullopt;
    return *c >= 0 ? (*c + 50) / 100 : -((-*c + 50) / 100);
}

QString digits(long long n, int width) { return QString::number(n).rightJustified(width, u'0'); }

QString time_of(int hour) { return QStringLiteral("%1:00:00").arg(hour, 2, 10, QLatin1Char('0')); }

// The digits at the start of a number text, leading blanks and a sign skipped, thousands
// points passed over where `points`: nothing past `most` digits.
struct leading_digits {
    long long value = 0;
    bool minus = false;
    qsizetype end = 0;  // the place after the digits
};
std::optional<leading_digits> leading_number(QStringView text, int most, bool points)
{
    leading_digits n;
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        n.minus = text[i++] == u'-';
    int count = 0;
    for (; i < text.size() && ((text[i] >= u'0' && text[i] <= u'9') || (points && text[i] == u'.')); ++i) {
        if (text[i] == u'.')
            continue;  // a thousands point
        if (++count > most)
            return std::nullopt;
        n.value = n.value * 10 + (text[i].unicode() - u'0');
    }
    n.end = i;
    return n;
}

}  // namespace

std::vector<QStringList> read_tra(QByteArrayView bytes)
{
    std::vector<QStringList> rows;
    const xbase::code_page& page = xbase::code_page::cp437();
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(at, end - at);
        at = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        QStringList fields;
        qsizetype from = 0;
        while (fields.size() < max_columns) {
            qsizetype tab = line.indexOf('\t', from);
            const qsizetype stop = tab < 0 ? line.size() : tab;
            QByteArrayView f = line.sliced(from, stop - from);
            if (f.size() >= 2 && f.front() == '"' && f.back() == '"')
                f = f.sliced(1, f.size() - 2);
            QString text(f.size(), Qt::Uninitialized);
            for (qsizetype i = 0; i < f.size(); ++i)
                text[i] = page.to_unicode(uint8_t(f[i]));
            fields << text;
            if (tab < 0)
                break;
            from = tab + 1;
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

void drop_rows(std::vector<QStringList>& rows, drop rule)
{
    switch (rule) {
    case drop::none:
        return;
    case drop::edges:
        if (rows.size() <= 4)
            rows.clear();
        else {
            rows.erase(rows.end() - 2, rows.end());
            rows.erase(rows.begin(), rows.begin() + 2);
        }
        return;
    case drop::zero_a:
    case drop::zero_f: {
        const QString col = rule == drop::zero_a ? QStringLiteral("A") : QStringLiteral("F");
        std::erase_if(rows, [&](const QStringList& r) { return amount_cents(cell(r, col)) == 0LL; });
        return;
    }
    case drop::empty_d:
        std::erase_if(rows, [](const QStringList& r) { return blank(cell(r, u"D")); });
        return;
    }
}

QString column_name(int index)
{
    if (index < 0)
        return {};
    QString name;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

int column_index(QStringView name)
{
    if (name.isEmpty() || name.size() > 3)
        return -1;
    int n = 0;
    for (QChar c : name) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return -1;
        n = n * 26 + (u - u'A' + 1);
    }
    return n - 1;
}

QString cell(const QStringList& row, QStringView column)
{
    const int i = column_index(column);
    return i >= 0 && i < row.size() ? row[i] : QString();
}

xbase::date getdate(QStringView text)
{
    const QString t = right_trimmed(text);
    if (t.isEmpty())
        return {};
    const int day = part(t, 0, 2);
    const int month = part(t, 3, 2);
    int year = 0;
    if (t.size() == 10)
        year = part(t, 6, 4);
    else {
        const int yy = part(t, 6, 2);
        year = yy >= 86 && yy <= 99 ? 1900 + yy : 2000 + yy;
    }
    if (day < 1 || month < 1 || year < 1)
        return {};
    return xbase::date::from_ymd(year, month, day);
}

std::optional<long long> whole_number(QStringView text)
{
    const std::optional<leading_digits> n = leading_number(text, 15, false);
    if (!n)
        return std::nullopt;
    return n->minus ? -n->value : n->value;
}

std::optional<long long> amount_cents(QStringView text)
{
    const std::optional<leading_digits> whole = leading_number(text, 13, true);
    if (!whole)
        return std::nullopt;
    qsizetype i = whole->end;
    int frac[3] = {0, 0, 0};
    if (i < text.size() && text[i] == u',') {
        int k = 0;
        for (++i; i < text.size() && ((text[i] >= u'0' && text[i] <= u'9') || text[i] == u'.'); ++i)
            if (text[i] != u'.' && k < 3)
                frac[k++] = text[i].unicode() - u'0';
    }
    long long cents = whole->value * 100 + frac[0] * 10 + frac[1] + (frac[2] >= 5 ? 1 : 0);
    return whole->minus ? -cents : cents;
}

std::optional<QString> room_number(QStringView text, int width, bool trim_both)
{
    const auto n = whole_number(text);
    if (!n || *n < 0)
        return std::nullopt;
    if (*n == 0)
        return trim_both ? text.trimmed().toString() : left_trimmed(text);
    const long long base = width >= 4 ? 10000 : 1000;
    if (*n >= 9 * base)
        return std::nullopt;
    return digits(*n % base, width >= 4 ? 4 : 3);
}

room_type room_type_of(long long beds)
{
    if (beds == 0)
        return {QStringLiteral(" "), 0};
    if (beds >= 1 && beds <= 8)
        return {QString::number(beds), int(beds)};
    return {QStringLiteral("8"), 8};
}

slot_range slots_of(QStringView start, QStringView end)
{
    slot_range r;
    for (int h = 10; h <= 18; ++h)
        if (start >= time_of(h))
            r.first = h - 8;
    if (end == u"00:00:00")
        r.last = 10;
    else if (end > QStringView(u"18:00:00"))
        r.last = 10;
    else if (end > QStringView(u"00:00:00")) {
        r.last = 1;
        for (int h = 11; h <= 18; ++h)
            if (end > time_of(h - 1) && end <= time_of(h))
                r.last = h - 9;
    }
    r.last = std::max(r.last, r.first);
    return r;
}

QString mark_slots(const QString& flags, QStringView start, QStringView end)
{
    QString out = flags.leftJustified(10, u' ', true);
    const slot_range r = slots_of(start, end);
    for (int slot = r.first; slot <= r.last; ++slot)
        out[slot - 1] = u'B';
    return out;
}

QString slot_info(QStringView start, QStringView end) { return start.left(5).toString() + u'-' + end.left(5).toString(); }

std::optional<QString> guest_code(QStringView category)
{
    const auto v = rounded(category);
    if (!v || *v < 0 || *v > 8999)
        return std::nullopt;
    const QString two = digits(*v % 100, 2);
    static const std::array<std::pair<const char16_t*, const char16_t*>, 12> mapped = {{
        {u"00", u""}, {u"98", u""}, {u"99", u""}, {u"12", u"063"}, {u"13", u"069"}, {u"14", u"07"},
        {u"71", u"061"}, {u"72", u"066"}, {u"73", u"065"}, {u"74", u"064"}, {u"76", u"068"}, {u"97", u"063"},
    }};
    for (const auto& [from, to] : mapped)
        if (two == QStringView(from))
            return QString::fromUtf16(to);
    return two;
}

QString zip_city(const QString& nation1, const QString& zip, const QString& city)
{
    const QString n = nation1.trimmed();
    if (n.isEmpty() || n == u"D")
        return right_trimmed(zip) + u' ' + right_trimmed(city);
    return n + u'-' + right_trimmed(zip) + u' ' + right_trimmed(city);
}

QString zip_country(const QString& nation1)
{
    const QString n = nation1.trimmed();
    if (n.isEmpty() || n == u"D")
        return QStringLiteral("D  ");
    if (n == u"USA")
        return n;
    return {};
}

QString name2_of(const QString& firstname, const QString& lastname)
{
    if (blank(firstname))
        return lastname;
    return right_trimmed(firstname) + u' ' + lastname;
}

guest_fields guest_of(const QStringList& row)
{
    guest_fields g;
    const auto c = [&](const char16_t* col) { return cell(row, col); };
    const QString a = left_trimmed(c(u"A")), b = left_trimmed(c(u"B")), f = left_trimmed(c(u"F"));
    if (!blank(a) && !blank(b) && !blank(f)) {
        g.name1 = a;
        g.lastname = b;
        g.name3 = f;
    } else {
        g.lastname = a;
        g.name3 = blank(f) ? b : f;
        if (blank(b) && blank(f) && a.contains(u',')) {
            const qsizetype comma = a.indexOf(u',');
            g.lastname = a.left(comma);
            g.firstname = left_trimmed(QStringView(a).mid(comma + 1));
        }
    }
    if (const QString d = c(u"D"); !blank(d)) {
        const auto n = whole_number(d);
        if (n && *n >= 0 && *n <= 99999)
            g.zip = digits(*n, 5);
        else
            g.problems << QStringLiteral("PLZ: ") + d.trimmed();
    } else
        g.zip = left_trimmed(c(u"AA")).toUpper();
    g.match2 = c(u"M").left(10);
    if (const auto code = guest_code(c(u"G")))
        g.guestcode = *code;
    else
        g.problems << QStringLiteral("Gastkategorie: ") + c(u"G").trimmed();
    g.wdate = getdate(c(u"E"));
    g.birth = getdate(c(u"N"));
    g.last_stay = getdate(c(u"V"));
    g.match1 = (blank(g.name1) ? g.lastname : g.name1).toUpper();
    g.city = c(u"C");
    g.fax = left_trimmed(c(u"L"));
    g.email = left_trimmed(c(u"AC"));
    g.street = c(u"J").trimmed();
    g.phone = left_trimmed(c(u"K"));
    g.user12 = left_trimmed(c(u"S"));
    g.user13 = QString::number(rounded(c(u"I")).value_or(0));
    g.user14 = left_trimmed(c(u"AF"));
    g.user05 = left_trimmed(c(u"O"));
    // nation and region
    const auto h = whole_number(c(u"H"));
    if (h && *h >= 0 && *h <= 8999)
        g.nation2 = digits(*h % 1000, 3);
    else
        g.problems << QStringLiteral("Nation: ") + c(u"H").trimmed();
    if (g.nation2 == u"000")
        g.nation2.clear();
    else if (g.nation2 == u"001")
        g.nation2 = QStringLiteral("011");
    else if (g.nation2 == u"100")
        g.nation2 = QStringLiteral("012");
    const bool german = g.nation2 == u"011" || g.nation2 == u"012" || g.nation2 == u"002";
    const QString y = left_trimmed(c(u"Y"));
    if (german && blank(y))
        g.nation1 = QStringLiteral("D  ");
    else if (!y.isEmpty() && y[0] > u'9')
        g.nation1 = y.toUpper();
    if (german)
        g.nation2.clear();
    g.name2 = name2_of(g.firstname, g.lastname);
    g.zip_city = zip_city(g.nation1, g.zip, g.city);
    if (blank(g.name3) && !blank(g.firstname)) {
        const QString last = right_trimmed(g.lastname);
        switch (rounded(c(u"Z")).value_or(0)) {
        case 1:
            g.salutation = QStringLiteral("Sehr geehrte Frau ") + last + u',';
            g.salut1 = QStringLiteral("Frau");
            break;
        case 2:
            g.salutation = QStringLiteral("Sehr geehrter Herr ") + last + u',';
            g.salut1 = QStringLiteral("Herrn");
            break;
        case 3:
            g.salutation = QStringLiteral("Sehr geehrte Familie ") + last + u',';
            g.salut1 = QStringLiteral("Frau");
            break;
        default:
            break;
        }
    }
    if (g.salutation.isEmpty())
        g.salutation = QStringLiteral("Sehr geehrte Damen und Herren,");
    return g;
}

void finish_nation(guest_fields& g, const QString& state)
{
    static const std::array<std::pair<const char16_t*, const char16_t*>, 16> regions = {{
        {u"BAW", u"024"}, {u"BAY", u"025"}, {u"BER", u"026"}, {u"BRA", u"027"}, {u"BRE", u"022"}, {u"HAM", u"028"},
        {u"HES", u"029"}, {u"MVP", u"030"}, {u"NIE", u"023"}, {u"NRW", u"031"}, {u"RLP", u"032"}, {u"SAC", u"034"},
        {u"SAN", u"035"}, {u"SAR", u"033"}, {u"SH", u"036"}, {u"THÜ", u"037"},
    }};
    if (!g.nation2.isEmpty())
        return;
    const QString s = state.trimmed();
    for (const auto& [code, region] : regions)
        if (s == QStringView(code))
            g.nation2 = QString::fromUtf16(region);
}

contact_fields contact_of(const QStringList& row)
{
    contact_fields k;
    const auto c = [&](const char16_t* col) { return left_trimmed(cell(row, col)); };
    k.match2 = QStringLiteral("AN") + c(u"A").left(10);
    k.wdate = getdate(cell(row, u"C"));
    k.lastname = c(u"J");
    k.firstname = c(u"U");
    k.match1 = k.lastname.toUpper();
    k.street = c(u"K");
    k.zip = c(u"L").toUpper();
    k.city = c(u"M");
    const QString n = c(u"N"), y = c(u"Y"), z = c(u"Z");
    k.phone = blank(n) ? y : n;
    if (!blank(z))
        k.phone2 = z;
    else if (!blank(n) && y.trimmed() != n.trimmed())
        k.phone2 = y;
    k.fax = c(u"O");
    k.email = c(u"P");
    k.salut1 = c(u"Q");
    k.salutation = c(u"S");
    if (blank(k.salutation))
        k.salutation = QStringLiteral("Sehr geehrte Damen und Herren,");
    k.memo = cell(row, u"X").trimmed();
    k.adr_lock = rounded(cell(row, u"AH")).value_or(0) == 1;
    return k;
}

QString guest_number(long long n) { return QString::number(n).rightJustified(10, u' '); }

long long block_end(long long master) { return (master + 100) / 100 * 100; }

}  // namespace engines::takeover::orka