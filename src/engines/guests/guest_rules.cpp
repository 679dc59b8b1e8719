/*
 * Works out guest numbers, names, match codes, addresses, card contents and log lines from the
 * arguments alone; the one value kept between calls is the guest number's width, read from the
 * schema. Where a function returns an optional, nullopt means that no value is supplied, which
 * callers must keep apart from an empty text. Fields arrive padded with blanks, so nearly every
 * rule trims first, and whether it trims both ends or only the right decides if leading blanks
 * survive into the result. The current date is passed in as well, so the century rule behind a
 * card's birth date gives repeatable results.
 */
#include "engines/guests/guest_rules.h"

#include "data/schema_loader.h"

namespace engines::guests {

namespace {

// Leading blanks stay, unlike with trimmed(); callers rely on that where a field's left edge
// counts.
QString rtrim(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return s.left(n);
}

QString upper(const QString& s) { return s.toUpper(); }

// The guest number's width as s_guest declares it.
int number_width()
{
    // Looked up on the first call and kept for the rest of the run, so a width declared
    // differently later is not noticed.
    static const int w = data::schema_loader::declared_width(QStringLiteral("s_guest"), QStringLiteral("guest"));
    return w;
}

}  // namespace

// --- numbers --------------------------------------------------------------------------

std::optional<QString> typed_number(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    // Measured after trimming, so blanks around the number never make it too long. The check has
    // to come first because rightJustified pads but does not cut.
    if (t.size() > number_width())
        return std::nullopt;
    // Compared with the plain range 0 to 9 because isDigit() would also let through digits of
    // other scripts.
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return t.rightJustified(number_width(), u' ');
}

// A number wider than the declared width comes back whole, not cut.
QString number_text(long long n) { return QString::number(n).rightJustified(number_width(), u' '); }

long long block_end(long long number, long long n)
{
    // Without a positive increment the block is the single number, and the division below is kept
    // from dividing by zero.
    if (n <= 0)
        return number + 1;
    // Integer division drops the remainder: 12 with increment 10 gives 22 / 10 * 10 = 20. A number
    // already on a boundary moves on to the next one, so 20 gives 30.
    return (number + n) / n * n;
}

QString print_mask(const QString& guest, int prec)
{
    if (prec <= 0)
        return guest;
    // Clamped so that a precision above the length masks the whole text without lengthening it.
    // With prec 2, "  1234" becomes "  12__".
    const int keep = std::max<int>(0, int(guest.size()) - prec);
    return guest.left(keep) + QString(guest.size() - keep, u'_');
}

int print_precision(QChar control, long long increment)
{
    // The mask covers as many digits as the increment has zeros; an increment other than these
    // three gives 0, which print_mask treats as no mask.
    if (control == u'N') {
        switch (increment) {
        case 10: return 1;
        case 100: return 2;
        case 1000: return 3;
        default: return 0;
        }
    }
    return control.isDigit() ? control.digitValue() : 0;
}

// --- names and match codes --------------------------------------------------------------

QString full_name(const QString& first, const QString& last, int width)
{
    const QString l = rtrim(last);
    const QString f = rtrim(first);
    const QString name = f.trimmed().isEmpty() ? l : f + u' ' + l;
    return name.left(width);
}

QString removeprefix(const QString& name)
{
    static const char* const particles[] = {"VAN", "DER", "DE", "HET", "IN", "'T", "VON", "DU", "LA", "LE"};
    // Padded on both sides so that a particle at the very start or end is also found as a whole
    // word. The comparison is case-sensitive, so the name must already be in capitals.
    QString s = u' ' + rtrim(name) + u' ';
    for (const char* p : particles) {
        const QString word = u' ' + QString::fromLatin1(p) + u' ';
        qsizetype from = 0;
        // "VAN DER BERG" loses VAN in one pass and DER in a later one, leaving "BERG". The same
        // particle twice in a row loses only the first: "DE DE WIT" gives "DE WIT", since the
        // search resumes past the blank both would share.
        for (;;) {
            const qsizetype at = s.indexOf(word, from);
            if (at < 0)
                break;
            s.replace(at, word.size(), QStringLiteral(" "));
            from = at + 1;  // resume after the blank put in, so the next word keeps no blank
        }
    }
    return s.trimmed();
}

std::optional<QString> match_from_box(name_box box, const QString& matchdef, const QString& org,
                                      const QString& name1, const QString& lastname,
                                      const QString& firstname, const QString& city)
{
    const QString def = matchdef.trimmed();
    const bool woj = org.trimmed() == QLatin1String("WOJ");
    // True unless the house's matchdef is among the listed values, so an unknown or blank matchdef
    // lets the box supply its code.
    const auto applies = [&](std::initializer_list<const char*> not_for) {
        for (const char* x : not_for)
            if (def == QLatin1String(x))
                return false;
        return true;
    };
    switch (box) {
    case name_box::name1:
        if (!applies({"3", "4"}) || name1.trimmed().isEmpty())
            return std::nullopt;
        return upper(rtrim(name1));
    case name_box::lastname: {
        if (!applies({"3", "4", "5"}) || lastname.trimmed().isEmpty())
            return std::nullopt;
        QString m = upper(lastname.trimmed());
        if (woj)
            m = removeprefix(m);
        if (m.isEmpty())
            return std::nullopt;  // a particle alone leaves the match code to the next box
        return m;
    }
    case name_box::firstname: {
        // The reverse of the last name box, which "5" excludes: under "5" the code waits until the
        // first name is known and joins both, as in "JANSEN, PIET".
        if (def != QLatin1String("5"))
            return std::nullopt;
        const QString last = lastname.trimmed();
        const QString first = firstname.trimmed();
        if (first.isEmpty() && last.isEmpty())
            return std::nullopt;
        QString m = first.isEmpty() ? upper(last) : upper(last + QStringLiteral(", ") + first);
        if (woj)
            m = removeprefix(m);
        if (m.isEmpty())
            return std::nullopt;
        return m;
    }
    case name_box::city:
        if (!applies({"3", "2"}) || city.trimmed().isEmpty())
            return std::nullopt;
        return upper(rtrim(city));
    }
    return std::nullopt;
}

QStringList match_suggestions(const QString& name1, const QString& name2, const QString& city,
                              const QString& lastname, const QString& firstname)
{
    QStringList out;
    const auto words = [&](const QString& text) {
        bool first = true;
        for (const QString& w : text.split(u' ', Qt::SkipEmptyParts)) {
            // The first word of each name may have 30 characters, later ones 29; the flag starts
            // afresh for name2.
            out << upper(w).left(first ? 30 : 29);
            first = false;
        }
    };
    words(name1);
    words(name2);
    // Only the first 10 characters decide whether there is a city, though up to 30 are offered.
    if (!city.left(10).trimmed().isEmpty())
        out << upper(rtrim(city)).left(30);
    if (!lastname.trimmed().isEmpty() && !firstname.trimmed().isEmpty())
        out << upper(lastname.trimmed() + QStringLiteral(", ") + firstname.trimmed());
    return out;
}

QString build_salutation(const QString& descript, const QString& abbr, const QString& name2,
                         const QString& name3, const QString& firstname, const QString& lastname)
{
    // With a blank abbreviation this text is returned as it is, with no name added and its leading
    // blanks kept.
    QString text = rtrim(descript);
    const QString a = abbr.trimmed();
    if (!a.isEmpty()) {
        QString name;
        if (a.startsWith(u'F', Qt::CaseInsensitive)) {
            name = firstname.trimmed();
        } else if (a.startsWith(u'B', Qt::CaseInsensitive)) {
            name = firstname.trimmed().isEmpty() ? lastname.trimmed()
                                                 : firstname.trimmed() + u' ' + lastname.trimmed();
        } else {
            // For other abbreviations the last word of name3 serves as the name, or of name2 when
            // name3 is blank.
            const QString from = name3.trimmed().isEmpty() ? name2 : name3;
            const QStringList w = from.split(u' ', Qt::SkipEmptyParts);
            name = w.isEmpty() ? QString() : w.last();
        }
        // The name goes in front of the last comma, so "Dear Mr," with "Jan Smit" becomes "Dear Mr
        // Smit,"; without a comma it is appended.
        const qsizetype comma = text.lastIndexOf(u',');
        if (comma >= 0)
            text.insert(comma, u' ' + name);
        else
            text = text + u' ' + name;
        // An empty description would otherwise leave the joining blank at the front.
        while (!text.isEmpty() && text[0] == u' ')
            text.remove(0, 1);
    }
    return text;
}

// --- address ---------------------------------------------------------------------------

std::optional<QString> one_line_address(const QString& code, const QString& nation, const QString& home,
                                        const QString& zip, const QString& city, const QString& state)
{
    const QString n = rtrim(nation), z = rtrim(zip), c = rtrim(city), s = rtrim(state);
    // A matching beginning is enough: nation "D" counts as home when home is "DE". An empty nation
    // counts as home too, so no format prints a nation that is not there.
    const bool at_home = n.isEmpty() || rtrim(home).startsWith(n);
    const QString k = code.trimmed();
    if (k == QLatin1String("01"))
        return at_home ? z + u' ' + c : n + u'-' + z + u' ' + c;
    if (k == QLatin1String("02"))
        return (at_home ? QString() : n + u' ') + s + QStringLiteral(", ") + c + u' ' + z;
    if (k == QLatin1String("03")) {
        // An empty state is dropped here together with its comma; formats 02 and 05 write their
        // separators either way.
        QString t = c + (s.isEmpty() ? QString() : QStringLiteral(", ") + s) + QStringLiteral(", ") + z;
        return at_home ? t : t + QStringLiteral(", ") + n;
    }
    if (k == QLatin1String("04")) {
        const QString t = c + QStringLiteral(", ") + z;
        return at_home ? t : t + QStringLiteral(", ") + n;
    }
    if (k == QLatin1String("05"))
        return (at_home ? QString() : n + u' ') + c + QStringLiteral(", ") + s + u' ' + z;
    return std::nullopt;
}

QString keep_inward_part(const QString& nation, const QString& typed, const QString& table_code)
{
    const QString n = nation.trimmed().toUpper();
    // GB must match exactly, while UK and NL may be followed by more characters.
    const bool two_part = n == QLatin1String("GB") || n.startsWith(QLatin1String("UK")) || n.startsWith(QLatin1String("NL"));
    const QString t = rtrim(typed);
    const qsizetype blank = t.indexOf(u' ');
    if (!two_part || blank < 0)
        return table_code;
    // What follows the first blank is taken over: typed "AB1 2CD" with table code "AB1" gives "AB1
    // 2CD". Without a blank in the typed code the table's code is returned untouched.
    const QString inward = t.mid(blank + 1).trimmed();
    return inward.isEmpty() ? rtrim(table_code) : rtrim(table_code) + u' ' + inward;
}

QString zip_of_city_row(const QString& nation, const QString& typed, const QString& row_zip)
{
    const QString n = nation.trimmed().toUpper();
    // Tested before handing over because keep_inward_part would also keep the typed part for NL.
    if (n != QLatin1String("GB") && !n.startsWith(QLatin1String("UK")))
        return row_zip;
    return keep_inward_part(n, typed, row_zip);
}

QString blacklist_key(const QString& name1, const QString& name2, const QString& name3, const QString& city,
                      const QString& email, const QString& street, const QString& zip, const QString& match2)
{
    // The fields are joined without separators, so their order and the right-trimming are part of
    // the key; keys compare only if built the same way.
    return upper(rtrim(name1) + rtrim(name2) + rtrim(name3) + rtrim(city) + rtrim(email) + rtrim(street) +
                 rtrim(zip) + rtrim(match2));
}

// --- membership card -----------------------------------------------------------------

std::optional<card_data> parse_card(const QString& card)
{
    // Anything before the first "%" is ignored.
    const qsizetype pct = card.indexOf(u'%');
    if (pct < 0)
        return std::nullopt;
    const QString s = card.mid(pct + 1);
    // parts 0..11 closed by ";", part 12 by "?"
    const QStringList semi = s.split(u';');
    const auto part = [&](int k) -> QString {
        if (k >= semi.size())
            return {};
        QString p = semi[k];
        // The last part present is cut at "?" as well, so a string ending early, for instance
        // right after the validity, still yields clean values. Parts that are absent come back
        // empty.
        if (k == 12 || k == semi.size() - 1) {
            const qsizetype q = p.indexOf(u'?');
            if (q >= 0)
                p = p.left(q);
        }
        return p;
    };
    card_data d;
    d.number = part(0);
    d.title = part(1);
    d.firstname = part(2);
    d.lastname = part(3);
    d.street = part(4);
    d.zip = part(5);
    d.city = part(6);
    d.type = part(7);
    d.birth = part(8);
    d.gender = part(9);
    d.category = part(10);
    d.validity = part(11);
    d.created = part(12);
    if (d.number.isEmpty() || d.validity.isEmpty())
        return std::nullopt;
    return d;
}

int birth_century_year(int yy, const xbase::date& today)
{
    const int now = today.year() % 100;
    // With today in 2024, 24 gives 2024 and 25 gives 1925. The argument must already be a
    // two-digit year.
    return yy > now ? 1900 + yy : 2000 + yy;
}

xbase::date card_birth(const QString& text, const xbase::date& today)
{
    // A text comparison that turns away an empty text and one starting with a blank before the
    // digits are read.
    if (!(text > QStringLiteral("0 ")))
        return {};
    bool ok_d = false, ok_m = false, ok_y = false;
    // Day, month and year are read by position (0, 3 and 6); the characters between them are not
    // checked.
    const int d = text.mid(0, 2).toInt(&ok_d);
    const int m = text.mid(3, 2).toInt(&ok_m);
    const int y = text.mid(6, 2).toInt(&ok_y);
    if (!ok_d || !ok_m || !ok_y)
        return {};
    return xbase::date::from_ymd(birth_century_year(y, today), m, d);
}

// --- change log ------------------------------------------------------------------------

QString edit_entry(const std::vector<field_change>& changes, const QString& when, const QString& user)
{
    if (changes.empty())
        return {};
    QString lines;
    for (const field_change& c : changes) {
        const QString line = c.logical ? QStringLiteral("  ") + c.field.toUpper()
                                       : QStringLiteral("  ") + c.field.toUpper() + QStringLiteral(": ") + c.old_text +
                                             QStringLiteral(" -> ") + c.new_text;
        // Prepending reverses the order: changes to name1 and then city are logged as CITY, then
        // NAME1. A logical field gets its name alone, without old and new text.
        lines.prepend(line + QStringLiteral("\r\n"));
    }
    return QStringLiteral("E ") + when + u' ' + user.trimmed() + QStringLiteral("\r\n") + lines;
}

QString new_entry(const QString& when, const QString& user)
{
    // Same layout as the first line of edit_entry, with "N" for "E", so both kinds of entry line
    // up in the log.
    return QStringLiteral("N ") + when + u' ' + user.trimmed() + QStringLiteral("\r\n");
}

}  // namespace engines::guests
