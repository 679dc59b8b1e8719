/*
 * Turns fixed-column takeover files into typed rows. Each reader passes its file through
 * records(), which splits and numbers the lines, and then cuts the fields out by one-based column
 * with text_at and number_at. The deposits, transfers, supplier postings and balances also share
 * read_amounts, which turns an amount beyond the limit into an error line instead of a row; the
 * counts and the suppliers add no errors. No state is kept between calls, so the readers can run
 * in any order.
 */
#include "engines/takeover/cash_files.h"

#include "platform/xbase/code_page.h"
#include "platform/xbase/convert.h"

namespace engines::takeover::cash {

namespace {

QString out_of_range(int line) { return QStringLiteral("Zeile %1: Betrag außerhalb des Wertebereichs").arg(line); }

// The desk code of the new system: "0" + the two characters.
QString desk_at(const QByteArray& line) { return QStringLiteral("0") + text_at(line, 1, 2); }

}  // namespace

// Lines of two bytes or fewer are left out of the result but still counted, so a number in an
// error line matches the position in the file.
std::vector<raw_line> records(const QByteArray& file, int max_chars)
{
    std::vector<raw_line> out;
    int number = 0;
    qsizetype start = 0;
    const qsizetype n = file.size();
    while (start < n) {
        qsizetype end = file.indexOf('\n', start);
        // The last line may lack its line feed; it then runs to the end of the file.
        if (end < 0)
            end = n;
        qsizetype stop = end;
        if (stop > start && file.at(stop - 1) == '\r')
            --stop;
        const QByteArray line = file.mid(start, stop - start);
        start = end + 1;
        if (max_chars <= 0) {
            ++number;
            if (line.size() > 2)
                out.push_back({number, line});
            continue;
        }
        // A long line counts as several: with max_chars 444, a line of 1000 bytes gives pieces at
        // 0, 444 and 888 with three consecutive numbers. The test for 0 lets an empty line pass
        // once, so that it is counted too.
        for (qsizetype at = 0; at == 0 || at < line.size(); at += max_chars) {
            ++number;
            const QByteArray piece = line.mid(at, max_chars);
            if (piece.size() > 2)
                out.push_back({number, piece});
        }
    }
    return out;
}

// Skips leading blanks and stops at the first non-digit or the field's end: "  12 " gives 12. A
// blank field, or one beyond the end of a short line, gives 0. The result is never negative.
long long number_at(const QByteArray& line, int from, int width)
{
    qsizetype i = from - 1;
    const qsizetype end = std::min<qsizetype>(line.size(), i + width);
    while (i < end && line.at(i) == ' ')
        ++i;
    long long v = 0;
    // At most 18 digits fit; the widths read are 13 and less.
    for (int digits = 0; i < end && line.at(i) >= '0' && line.at(i) <= '9' && digits < 18; ++i, ++digits)
        v = v * 10 + (line.at(i) - '0');
    return v;
}

// The result is padded to the full width, so columns missing from a short line read as blanks.
QString text_at(const QByteArray& line, int from, int width)
{
    const QByteArray part = line.mid(from - 1, width);
    return xbase::code_page::windows_1252().decode(part).leftJustified(width, u' ');
}

long long signed_cents_at(const QByteArray& line, int from, int width)
{
    // The sign stands in the column after the digits: from 3 with width 9 takes columns 3 to 11
    // and looks for "-" in column 12. A line ending before that column counts as positive.
    const long long v = number_at(line, from, width);
    const qsizetype sign = from - 1 + width;
    return sign < line.size() && line.at(sign) == '-' ? -v : v;
}

read_result<money_count> read_money_counts(const QByteArray& file)
{
    read_result<money_count> r;
    for (const raw_line& l : records(file))
        r.rows.push_back({desk_at(l.bytes), signed_cents_at(l.bytes, 3, 9)});
    return r;
}

read_result<article_count> read_article_counts(const QByteArray& file)
{
    read_result<article_count> r;
    for (const raw_line& l : records(file))
        r.rows.push_back({desk_at(l.bytes), text_at(l.bytes, 3, 3), number_at(l.bytes, 6, 5)});
    return r;
}

QString mapped_article(const QString& article, bool renamed)
{
    if (!renamed)
        return article;
    static const std::pair<const char*, const char*> names[] = {
        {"701", "MS100.01"}, {"706", "MS100.02"}, {"710", "MS101.01"}, {"711", "MS101.02"},
        {"712", "MS101.03"}, {"713", "MS101.04"}, {"723", "MS102.01"}, {"726", "MS102.02"},
    };
    for (const auto& [old_name, new_name] : names)
        if (article == QLatin1String(old_name))
            return QString::fromLatin1(new_name);
    return article;
}

QString reg_of(long long reservation)
{
    // Always ten characters: 42 becomes eight blanks and "42", while 123456 keeps only its last
    // five digits, "23456".
    return QString(5, u' ') + QString::number(reservation).rightJustified(5, u' ').right(5);
}

namespace {

// The records whose amount (13 digits from `from` and the sign after them) a journal amount
// holds, each made a row by `row_of(line, cents)`; each other record an error line.
template <class row, class F>
read_result<row> read_amounts(const QByteArray& file, int from, F row_of)
{
    read_result<row> r;
    for (const raw_line& l : records(file)) {
        const long long cents = signed_cents_at(l.bytes, from, 13);
        if (std::llabs(cents) > max_cents) {
            r.errors << out_of_range(l.number);
            continue;
        }
        r.rows.push_back(row_of(l.bytes, cents));
    }
    return r;
}

read_result<text_amount> read_text_amounts(const QByteArray& file, bool with_supplier)
{
    // The digits fill columns 11 to 23 and the sign column 24, so the supplier number starts at
    // 25. Without a supplier, suppli stays empty.
    return read_amounts<text_amount>(file, 11, [&](const QByteArray& line, long long cents) {
        text_amount t{text_at(line, 1, 10), cents, {}};
        if (with_supplier)
            t.suppli = supplier_number(number_at(line, 25, 5));
        return t;
    });
}

}  // namespace

read_result<deposit_line> read_deposits(const QByteArray& file)
{
    return read_amounts<deposit_line>(file, 16, [](const QByteArray& line, long long cents) {
        const long long res = number_at(line, 1, 5);
        return deposit_line{res, reg_of(res), cents};
    });
}

read_result<text_amount> read_transfers(const QByteArray& file) { return read_text_amounts(file, false); }
read_result<text_amount> read_supplier_postings(const QByteArray& file) { return read_text_amounts(file, true); }

read_result<balance_line> read_balances(const QByteArray& file)
{
    return read_amounts<balance_line>(file, 9, [](const QByteArray& line, long long cents) {
        QString account = text_at(line, 1, 8);
        // text_at pads to eight characters; the account is stored without that padding.
        while (account.endsWith(u' '))
            account.chop(1);
        return balance_line{account, cents};
    });
}

// The old number gains a final zero: 123 becomes "1230" behind four blanks.
QString supplier_number(long long old_number) { return QString::number(old_number * 10).rightJustified(8, u' '); }

// Replaces the German umlauts and the sharp s byte for byte with their Windows-1252 codes, which
// text_at decodes. The length stays the same, so the column positions still hold.
QByteArray from_cp437_letters(QByteArray bytes)
{
    for (char& c : bytes) {
        // Without the cast, a signed char above 0x7F would be negative and match no case.
        switch (static_cast<unsigned char>(c)) {
        case 0x84: c = char(0xE4); break;
        case 0x94: c = char(0xF6); break;
        case 0x81: c = char(0xFC); break;
        case 0x8E: c = char(0xC4); break;
        case 0x99: c = char(0xD6); break;
        case 0x9A: c = char(0xDC); break;
        case 0xE1: c = char(0xDF); break;
        default: break;
        }
    }
    return bytes;
}

// Upper-cases the name, removes the first "KD" and, if the rest starts below "A", drops everything
// through the next blank: "KD 4711 Meyer" becomes "4711 MEYER" and then "MEYER".
QString match_code(const QString& name1)
{
    auto trim_left = [](QString& t) {
        qsizetype i = 0;
        while (i < t.size() && t.at(i) == u' ')
            ++i;
        t.remove(0, i);
    };
    QString t = xbase::upper(name1);
    const qsizetype kd = t.indexOf(QLatin1String("KD"));
    if (kd >= 0)
        t.remove(kd, 2);
    trim_left(t);
    if (t.isEmpty() || t.at(0).unicode() < u'A') {
        if (!t.isEmpty())
            t.remove(0, 1);
        trim_left(t);
        const qsizetype blank = t.indexOf(u' ');
        if (blank >= 0)
            t.remove(0, blank + 1);
        trim_left(t);
    }
    return t;
}

namespace {
// A bank code or account: emptied when it reads as 0 from its first non-blank character.
QString unless_zero(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128 && t.at(i) == u'0')
        ++i;
    const bool nonzero = i < t.size() && t.at(i) >= u'1' && t.at(i) <= u'9';
    // The trimmed copy serves only the test; a kept value retains its padding. "00000000" is
    // emptied, "00012000" stays.
    return nonzero ? text : QString();
}
}  // namespace

read_result<supplier_line> read_suppliers(const QByteArray& file)
{
    read_result<supplier_line> r;
    for (const raw_line& l : records(file, 444)) {
        // The size test must come first, as it guards the access to byte 23. Records without "L"
        // in column 24 are skipped without an error line.
        if (l.bytes.size() < 24 || l.bytes.at(23) != 'L')
            continue;
        const QByteArray b = from_cp437_letters(l.bytes);
        supplier_line s;
        s.old_number = number_at(b, 1, 5);
        s.suppli = supplier_number(s.old_number);
        s.name1 = text_at(b, 29, 30);
        s.name2 = text_at(b, 59, 30);
        s.street = text_at(b, 89, 30);
        s.nation1 = xbase::upper(text_at(b, 119, 3));
        // A blank country becomes "D", padded to the field's three characters.
        if (s.nation1.trimmed().isEmpty())
            s.nation1 = QStringLiteral("D  ");
        s.zip = text_at(b, 122, 7);
        s.city = text_at(b, 129, 30);
        s.zip_city = s.zip.trimmed() + u' ' + s.city.trimmed();
        s.accountn = text_at(b, 394, 27);
        s.bankcode = unless_zero(text_at(b, 421, 8));
        s.account = unless_zero(text_at(b, 429, 10));
        s.match1 = match_code(s.name1);
        // Relies on unless_zero having emptied zero values: both bank code and account must remain
        // for "Y".
        s.autopay = !s.bankcode.isEmpty() && !s.account.isEmpty() ? QStringLiteral("Y") : QString();
        r.rows.push_back(std::move(s));
    }
    return r;
}

}  // namespace engines::takeover::cash
