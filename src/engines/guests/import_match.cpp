#include "engines/guests/import_match.h"

#include <algorithm>
#include <iterator>

#include <QStringList>

#include "platform/xbase/convert.h"
#include "platform/xbase/soundex.h"

namespace engines::guests {

namespace {

using field = match_row::field;
using form = match_row::form;

bool same(const QString& a, const QString& b) { return xbase::rtrim(a) == xbase::rtrim(b); }

// A comparison of two derived forms of a field: equal, different, Soundex codes equal or
// different, or the first n characters equal or different.
struct compare {
    enum kind { equal, differ, sound, first } k = equal;
    bool eq = true;
    int n = 10;
    // `base` the form compared (named, stripped or the street form), `sounded` its Soundex
    bool operator()(const match_row& c, field fc, const match_row& s, field fs, form base, form sounded) const
    {
        switch (k) {
        case equal: return same(c.get(fc, base), s.get(fs, base));
        case differ: return !same(c.get(fc, base), s.get(fs, base));
        case sound: return (c.get(fc, sounded) == s.get(fs, sounded)) == eq;
        case first: return same(c.get(fc, base).left(n), s.get(fs, base).left(n)) == eq;
        }
        return false;
    }
};

// The names relation: any applicable pair of name1 / lastname compares (their normal forms).
bool names(const match_row& c, const match_row& s, const compare& cmp)
{
    const bool cn1 = !c.get(match_row::name1, match_row::named).isEmpty(), sn1 = !s.get(match_row::name1, match_row::named).isEmpty();
    const auto pair = [&](field a, field b) { return cmp(c, a, s, b, match_row::named, match_row::named_sound); };
    return (cn1 && sn1 && pair(match_row::name1, match_row::name1)) || (cn1 && pair(match_row::name1, match_row::lastname)) ||
           (sn1 && pair(match_row::lastname, match_row::name1)) || pair(match_row::lastname, match_row::lastname);
}

bool sound_alike(const match_row& c, const match_row& s) { return names(c, s, compare{compare::sound, true}); }

// name3 and firstname agree by sound where both are given
bool sound_extras(const match_row& c, const match_row& s)
{
    for (const field f : {match_row::name3, match_row::firstname}) {
        if (!c.blank(f) && !s.blank(f) &&
            c.get(f, match_row::trimmed_sound) != s.get(f, match_row::trimmed_sound))
            return false;
    }
    return true;
}

using condition = std::function<bool(const match_row&, const match_row&)>;

// The field a position tests (3 the names, which are two fields).
field field_at(int pos)
{
    static const field fields[] = {match_row::lastname, match_row::lastname, match_row::lastname, match_row::lastname,
                                   match_row::match2,   match_row::street,   match_row::zip,      match_row::country,
                                   match_row::firstname, match_row::city,    match_row::name3,    match_row::email,
                                   match_row::crmid};
    return fields[pos];
}

// The condition of one selector at one position; empty when the position is not tested.
condition position(int pos, QChar sel)
{
    const field f = field_at(pos);
    const bool digit = sel >= u'1' && sel <= u'9';
    const int n = digit ? sel.digitValue() : 10;
    if (pos == 12)
        return sel == u'Y' ? condition([](const match_row& c, const match_row& s) { return same(c.raw(match_row::crmid), s.raw(match_row::crmid)); })
                           : condition();
    if (pos == 11)
        return sel == u'Y' ? condition([](const match_row& c, const match_row& s) {
            return same(c.get(match_row::email, match_row::stripped), s.get(match_row::email, match_row::stripped)) &&
                   c.view(match_row::email).size() > 7;
        })
                           : condition();
    compare cmp;
    switch (sel.unicode()) {
    case u'Y': cmp = {compare::equal}; break;
    case u'N': cmp = {compare::differ}; break;
    case u'S': cmp = {compare::sound, true}; break;
    case u'X': cmp = {compare::sound, false}; break;
    case u'E': cmp = {compare::first, true, 10}; break;
    case u'Z': cmp = {compare::first, false, 10}; break;
    default:
        if (!digit)
            return {};
        cmp = {compare::first, true, n};
    }
    if (pos == 3)
        return [cmp](const match_row& c, const match_row& s) { return names(c, s, cmp); };
    if (pos == 5) {
        // street forms; "Y", "Z" and a digit ask for more than 3 characters on both sides,
        // the others only that both are filled
        const bool longer = sel == u'Y' || sel == u'Z' || digit;
        return [cmp, longer](const match_row& c, const match_row& s) {
            const QStringView a = c.view(match_row::street), b = s.view(match_row::street);
            if (longer ? (a.size() <= 3 || b.size() <= 3) : (a.isEmpty() || b.isEmpty()))
                return false;
            return cmp(c, match_row::street, s, match_row::street, match_row::street_form, match_row::street_sound);
        };
    }
    // the other fields: normal forms, of the first n raw characters for "E", "Z" and digits
    const bool cut = sel == u'E' || sel == u'Z' || digit;
    if (cut) {
        const bool eq = sel != u'Z';
        return [f, n, eq](const match_row& c, const match_row& s) {
            return same(import_match::stripchars(c.raw(f).left(n)), import_match::stripchars(s.raw(f).left(n))) == eq;
        };
    }
    return [f, cmp](const match_row& c, const match_row& s) { return cmp(c, f, s, f, match_row::stripped, match_row::stripped_sound); };
}

}  // namespace

const QString& match_row::name_of(field f)
{
    static const QString names[] = {QStringLiteral("lastname"), QStringLiteral("name1"),   QStringLiteral("firstname"),
                                    QStringLiteral("name3"),    QStringLiteral("match2"),  QStringLiteral("street"),
                                    QStringLiteral("zip"),      QStringLiteral("country"), QStringLiteral("city"),
                                    QStringLiteral("email"),    QStringLiteral("crmid"),   QStringLiteral("phone")};
    return names[f];
}

match_row::match_row(const guest_fields& fields)
{
    for (int f = 0; f < field_count; ++f)
        raw_[size_t(f)] = fields(name_of(field(f)));
}

const QString& match_row::get(field f, form k) const
{
    const int key = int(f) * int(form_count) + int(k);
    for (int i = 0; i < count_; ++i)
        if (keys_[size_t(i)] == key)
            return i < kept ? made_[size_t(i)] : *std::next(more_.begin(), i - kept);
    const QString& r = raw(f);
    QString out;
    switch (k) {
    case trimmed: out = r.trimmed(); break;
    case stripped: out = import_match::stripchars(r); break;
    case named: out = import_match::name_form(r); break;
    case named_sound: out = import_match::soundex(get(f, named)); break;
    case trimmed_sound: out = import_match::soundex(import_match::name_form(get(f, trimmed))); break;
    case stripped_sound: out = import_match::soundex(get(f, stripped)); break;
    case street_form: out = import_match::street_form(get(f, trimmed)); break;
    case street_sound: out = import_match::soundex(get(f, street_form)); break;
    case phone_form: out = import_match::phone_form(r); break;
    case upper: out = get(f, trimmed).toUpper(); break;
    case form_count: break;
    }
    // the forms above may have added theirs: the place is taken afterwards; a form once
    // made stays where it is (the first ones in the row, the rest in a list)
    const int at = count_++;
    keys_[size_t(at)] = static_cast<unsigned char>(key);
    if (at < kept) {
        made_[size_t(at)] = std::move(out);
        return made_[size_t(at)];
    }
    more_.push_back(std::move(out));
    return more_.back();
}

bool match_row::blank(field f) const
{
    const QString& r = raw(f);
    return std::all_of(r.begin(), r.end(), [](QChar c) { return c.isSpace(); });
}

void match_row::read_rest() const
{
    const unsigned fields = pending_;
    pending_ = 0;
    rest_->read(recno_, fields, raw_);
}

namespace {

// The normal form in one pass: lower case, the punctuation "-.'\"_/\\,!" gone (blanks too
// when `blanks` is false), the umlauts and sharp s written out, "&" as "en".
QString normal_form(const QString& text, bool blanks)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar ch : text) {
        const char16_t a = ch.unicode();
        const char16_t c = a < 0x80 ? ((a >= u'A' && a <= u'Z') ? char16_t(a - u'A' + u'a') : a) : ch.toLower().unicode();
        switch (c) {
        case u'-': case u'.': case u'\'': case u'"': case u'_': case u'/': case u'\\': case u',': case u'!':
            break;
        case u' ':
            if (blanks)
                out += QChar(c);
            break;
        case u'\u00e4': out += QLatin1String("ae"); break;
        case u'\u00f6': out += QLatin1String("oe"); break;
        case u'\u00fc': out += QLatin1String("ue"); break;
        case u'\u00df': out += QLatin1String("ss"); break;
        case u'&': out += QLatin1String("en"); break;
        default: out += QChar(c);
        }
    }
    return out;
}

}  // namespace

QString import_match::stripchars(const QString& text) { return normal_form(text, true); }

QString import_match::name_form(const QString& text) { return normal_form(text, false); }

QString import_match::street_form(const QString& text)
{
    QString s = stripchars(text);
    s.remove(QStringLiteral("strasse")).remove(QStringLiteral("straße")).remove(QStringLiteral("str"));
    return s.remove(u' ');
}

QString import_match::phone_form(const QString& text)
{
    // blanks, "/", "(", ")" and "-" gone, "+" as "00": in one pass
    QString s;
    s.reserve(text.size() + 2);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u' ': case u'/': case u'(': case u')': case u'-': break;
        case u'+': s += QLatin1String("00"); break;
        default: s += c;
        }
    }
    return s.right(8);
}

bool import_match::same_phone(QStringView text, QStringView form)
{
    // phone_form's characters made from the end and compared with the form's from its end,
    // up to the 8 it keeps: equal when they meet the form's first character
    qsizetype at = form.size(), made = 0;
    const auto next = [&](QChar c) {
        ++made;
        return at > 0 && form.at(--at) == c;
    };
    for (qsizetype i = text.size(); i-- > 0 && made < 8;) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u' ': case u'/': case u'(': case u')': case u'-': break;
        case u'+':
            // "00", of which the first may fall before the last 8
            if (!next(QChar(u'0')) || (made < 8 && !next(QChar(u'0'))))
                return false;
            break;
        default:
            if (!next(c))
                return false;
        }
    }
    return at == 0;
}

QString import_match::soundex(const QString& text) { return xbase::soundex(text); }

std::vector<import_match::test> import_match::read_tests(const std::vector<std::pair<QString, QString>>& codes, bool& available)
{
    std::vector<test> list;
    // 1. a salutation where the last name belongs, with another name 3
    list.push_back({[](const match_row& c, const match_row& s) {
                        static const QStringList words{QStringLiteral("HERR"), QStringLiteral("FRAU"), QStringLiteral("HERRN"),
                                                       QStringLiteral("MISTER"), QStringLiteral("MISS"), QStringLiteral("FAMILIE"),
                                                       QStringLiteral("FAMILY"), QStringLiteral("SIR")};
                        // each word begins with one of these letters, which upper case
                        // gives only from themselves, their lower case or a letter beyond ASCII
                        const QString& raw = c.raw(match_row::lastname);
                        qsizetype at = 0;
                        while (at < raw.size() && raw.at(at).isSpace())
                            ++at;
                        if (at == raw.size())
                            return false;
                        const char16_t first = raw.at(at).unicode();
                        if (first < 0x80 && !QStringView(u"HFMShfms").contains(QChar(first)))
                            return false;
                        // a name of ASCII letters compared as it stands (its upper case is
                        // theirs); beyond ASCII upper case may change its length
                        const QStringView name = c.view(match_row::lastname);
                        const bool ascii = std::all_of(name.begin(), name.end(), [](QChar ch) { return ch.unicode() < 0x80; });
                        const bool salutation = ascii ? std::any_of(words.begin(), words.end(), [&](const QString& w) {
                            return name.compare(w, Qt::CaseInsensitive) == 0;
                        })
                                                      : words.contains(c.get(match_row::lastname, match_row::upper));
                        return salutation &&
                               !same(c.raw(match_row::name3).toUpper(), s.raw(match_row::name3).toUpper());
                    },
                    u'W'});
    // 2. the same phone and names that sound alike
    list.push_back({[](const match_row& c, const match_row& s) {
                        // the source's forms kept, the candidate's compared as it stands
                        return s.get(match_row::phone, match_row::trimmed).size() > 3 && c.view(match_row::phone).size() > 3 &&
                               import_match::same_phone(c.raw(match_row::phone), s.get(match_row::phone, match_row::phone_form)) &&
                               sound_alike(c, s) && sound_extras(c, s);
                    },
                    u'U'});
    // 3. the source's e-mail leads the candidate's, and names that sound alike
    list.push_back({[](const match_row& c, const match_row& s) {
                        const QString& b = s.get(match_row::email, match_row::trimmed);
                        if (b.size() <= 7)
                            return false;
                        const QStringView a = c.view(match_row::email);
                        return a.size() > 7 && a.startsWith(b) && sound_alike(c, s) && sound_extras(c, s);
                    },
                    u'U'});
    if (codes.empty()) {
        available = false;
        return list;
    }
    for (const auto& [code, control] : codes) {
        std::vector<condition> parts;
        for (int pos = 3; pos <= 12 && pos <= code.size(); ++pos)
            if (condition c = position(pos, code.at(pos - 1)))
                parts.push_back(std::move(c));
        test t;
        t.mode = control.isEmpty() ? QChar(u' ') : control.at(0);
        if (!parts.empty())
            t.holds = [parts](const match_row& c, const match_row& s) {
                for (const auto& p : parts)
                    if (!p(c, s))
                        return false;
                return true;
            };
        list.push_back(std::move(t));
    }
    // closing: nothing to reach one of them by rejects. (Something to reach both by and names
    // that sound alike would leave the choice open, but that never differs from what this test
    // leaves: a phone or e-mail on both sides means neither lacks both, so the names' sounds are
    // not worked out for it.)
    list.push_back({[](const match_row& c, const match_row& s) {
                        const auto none = [](const match_row& g) {
                            return g.blank(match_row::phone) && g.blank(match_row::email);
                        };
                        return none(c) || none(s);
                    },
                    u'W'});
    available = true;
    return list;
}

std::vector<match_row::field> import_match::fields_read(const std::vector<std::pair<QString, QString>>& codes)
{
    std::vector<match_row::field> out{match_row::lastname, match_row::name1, match_row::firstname, match_row::name3, match_row::phone,
                                      match_row::email};
    const auto add = [&](match_row::field f) {
        if (std::find(out.begin(), out.end(), f) == out.end())
            out.push_back(f);
    };
    for (const auto& entry : codes)
        for (int pos = 4; pos <= 12 && pos <= entry.first.size(); ++pos)
            if (position(pos, entry.first.at(pos - 1)))
                add(field_at(pos));
    return out;
}

std::vector<match_row::field> import_match::fields_seldom_read(const std::vector<std::pair<QString, QString>>& codes)
{
    // the positions that read them: 3 the names (name 1 with the last name), 8 the first
    // name, 10 name 3
    std::vector<match_row::field> out;
    for (const auto& [f, pos] : {std::pair{match_row::name1, 3}, std::pair{match_row::firstname, 8}, std::pair{match_row::name3, 10}})
        if (std::none_of(codes.begin(), codes.end(),
                         [&, pos = pos](const auto& entry) { return pos <= entry.first.size() && position(pos, entry.first.at(pos - 1)); }))
            out.push_back(f);
    return out;
}

int import_match::apply(const std::vector<test>& tests, bool available, std::vector<candidate>& candidates, const match_row& source)
{
    if (!available)
        return -1;
    for (size_t i = 0; i < candidates.size(); ++i) {
        candidate& c = candidates[i];
        if (c.rejected)
            continue;
        for (const test& t : tests) {
            if (!t.holds || !t.holds(c.fields, source))
                continue;
            if (t.mode == u'U')
                return int(i);
            if (t.mode == u'W') {
                c.rejected = true;
                break;
            }
            if (t.mode == u'S')
                break;
        }
    }
    return -1;
}

}  // namespace engines::guests
