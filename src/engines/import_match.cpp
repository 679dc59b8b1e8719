/*
 * Compares a source guest with candidate guests through an ordered list of tests, each a predicate
 * with a mode letter. read_tests builds that list: three fixed tests, one test per code row, whose
 * characters select a comparison by their position, and two closing tests. apply runs the list
 * over the candidates not yet rejected and returns at the first one accepted by a "U" test, so the
 * order of both lists decides the result. Names, streets and phone numbers are compared in reduced
 * forms, so that spelling and punctuation differences don't separate equal guests. The available
 * flag set by read_tests must be passed on to apply.
 */
#include "engines/import_match.h"

#include <QStringList>

#include "platform/xbase/convert.h"
#include "platform/xbase/soundex.h"

namespace guests {

namespace {

QString trimmed(const QString& s) { return s.trimmed(); }
// Trailing blanks don't count, so a padded field value equals its unpadded text; leading blanks do
// count.
bool same(const QString& a, const QString& b) { return xbase::rtrim(a) == xbase::rtrim(b); }

using compare = std::function<bool(const QString& a, const QString& b)>;  // on already derived forms

// The names relation: any applicable pair of name1 / lastname compares.
bool names(const guest_fields& c, const guest_fields& s, const compare& cmp)
{
    // One pair that satisfies cmp is enough, and the pairs cross the fields: name1 "Adler" on one
    // side meets lastname "Adler" on the other. An empty name1 takes no part. cmp receives name
    // forms, without blanks or punctuation.
    const QString cn1 = import_match::name_form(c(QStringLiteral("name1"))), sn1 = import_match::name_form(s(QStringLiteral("name1")));
    const QString cl = import_match::name_form(c(QStringLiteral("lastname"))), sl = import_match::name_form(s(QStringLiteral("lastname")));
    return (!cn1.isEmpty() && !sn1.isEmpty() && cmp(cn1, sn1)) || (!cn1.isEmpty() && cmp(cn1, sl)) ||
           (!sn1.isEmpty() && cmp(cl, sn1)) || cmp(cl, sl);
}

compare equal() { return [](const QString& a, const QString& b) { return same(a, b); }; }
compare differ() { return [](const QString& a, const QString& b) { return !same(a, b); }; }
compare sound(bool eq)
{
    // One lambda serves "S" and "X": whether the two sound codes agree is itself compared with the
    // wanted answer.
    return [eq](const QString& a, const QString& b) { return (import_match::soundex(a) == import_match::soundex(b)) == eq; };
}
compare first(int n, bool eq)
{
    // A text shorter than n is compared whole: "ann" and "anna" agree for n = 3 but not for n = 4.
    return [n, eq](const QString& a, const QString& b) { return same(a.left(n), b.left(n)) == eq; };
}

bool sound_alike(const guest_fields& c, const guest_fields& s) { return names(c, s, sound(true)); }

// name3 and firstname agree by sound where both are given
bool sound_extras(const guest_fields& c, const guest_fields& s)
{
    // A field blank on either side is no objection; only two filled values that sound different
    // make the result false.
    for (const QString f : {QStringLiteral("name3"), QStringLiteral("firstname")}) {
        const QString a = trimmed(c(f)), b = trimmed(s(f));
        if (!a.isEmpty() && !b.isEmpty() && import_match::soundex(import_match::name_form(a)) != import_match::soundex(import_match::name_form(b)))
            return false;
    }
    return true;
}

using condition = std::function<bool(const guest_fields&, const guest_fields&)>;

// The condition of one selector at one position; empty when the position is not tested.
condition position(int pos, QChar sel)
{
    // The three empty entries make the index equal the 1-based position in the code; pos must stay
    // within 3 to 12, which the loop in read_tests ensures.
    static const QString fields[] = {{}, {}, {}, QStringLiteral("names"), QStringLiteral("match2"), QStringLiteral("street"),
                                     QStringLiteral("zip"), QStringLiteral("country"), QStringLiteral("firstname"),
                                     QStringLiteral("city"), QStringLiteral("name3"), QStringLiteral("email"), QStringLiteral("crmid")};
    const QString field = fields[pos];
    const bool digit = sel >= u'1' && sel <= u'9';
    // A digit is the number of leading characters to compare; 10 is the length used for "E" and
    // "Z".
    const int n = digit ? sel.digitValue() : 10;
    if (pos == 12)
        return sel == u'Y' ? condition([](const guest_fields& c, const guest_fields& s) { return same(c(QStringLiteral("crmid")), s(QStringLiteral("crmid"))); })
                           : condition();
    if (pos == 11)
        return sel == u'Y' ? condition([](const guest_fields& c, const guest_fields& s) {
            return same(import_match::stripchars(c(QStringLiteral("email"))), import_match::stripchars(s(QStringLiteral("email")))) &&
                   trimmed(c(QStringLiteral("email"))).size() > 7;
        })
                           : condition();
    compare cmp;
    switch (sel.unicode()) {
    case u'Y': cmp = equal(); break;
    case u'N': cmp = differ(); break;
    case u'S': cmp = sound(true); break;
    case u'X': cmp = sound(false); break;
    case u'E': cmp = first(10, true); break;
    case u'Z': cmp = first(10, false); break;
    default:
        // A blank, "0" or an unknown letter yields an empty condition, which read_tests leaves
        // out, so the position doesn't restrict the match.
        if (!digit)
            return {};
        cmp = first(n, true);
    }
    if (pos == 3)
        return [cmp](const guest_fields& c, const guest_fields& s) { return names(c, s, cmp); };
    if (pos == 5) {
        // street forms; "Y", "Z" and a digit ask for more than 3 characters on both sides,
        // the others only that both are filled
        const bool longer = sel == u'Y' || sel == u'Z' || digit;
        return [cmp, longer](const guest_fields& c, const guest_fields& s) {
            const QString a = trimmed(c(QStringLiteral("street"))), b = trimmed(s(QStringLiteral("street")));
            if (longer ? (a.size() <= 3 || b.size() <= 3) : (a.isEmpty() || b.isEmpty()))
                return false;
            return cmp(import_match::street_form(a), import_match::street_form(b));
        };
    }
    // the other fields: normal forms, of the first n raw characters for "E", "Z" and digits
    const bool cut = sel == u'E' || sel == u'Z' || digit;
    // The cut is made on the raw text, before punctuation is dropped, so cmp, which would cut the
    // normal form, is replaced by a plain comparison. With digit 4, "St. Johann" and "St. Gallen"
    // are both cut to "St. " and agree. Names and streets differ here: they are cut after
    // reduction.
    const compare on = cut ? (sel == u'Z' ? differ() : equal()) : cmp;
    return [field, cut, n, on](const guest_fields& c, const guest_fields& s) {
        const QString a = c(field), b = s(field);
        return cut ? on(import_match::stripchars(a.left(n)), import_match::stripchars(b.left(n)))
                   : on(import_match::stripchars(a), import_match::stripchars(b));
    };
}

}  // namespace

namespace {

// The normal form in one pass: lower case, the punctuation "-.'\"_/\\,!" gone (blanks too
// when `blanks` is false), the umlauts and sharp s written out, "&" as "en".
QString normal_form(const QString& text, bool blanks)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar ch : text) {
        const char16_t a = ch.unicode();
        // ASCII letters are lowered by arithmetic and the others by toLower, so capital umlauts
        // also reach the cases below. "Groß & Klein" becomes "gross en klein", or "grossenklein"
        // without blanks.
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
    // The long spelling goes first, since removing "str" first would leave "asse" behind.
    // "Haupt-Str. 5" and "Hauptstraße 5" both end as "haupt5".
    s.remove(QStringLiteral("strasse")).remove(QStringLiteral("straße")).remove(QStringLiteral("str"));
    return s.remove(u' ');
}

QString import_match::phone_form(const QString& text)
{
    QString s = text;
    // Keeping the last 8 characters lets national and international notations meet: "+49 (30)
    // 123-4567" becomes "0049301234567" and "030/1234567" becomes "0301234567", and both end in
    // "01234567". A shorter number is kept whole.
    s.remove(u' ').remove(u'/').remove(u'(').remove(u')').replace(u'+', QStringLiteral("00")).remove(u'-');
    return s.right(8);
}

QString import_match::soundex(const QString& text) { return xbase::soundex(text); }

std::vector<import_match::test> import_match::read_tests(const std::vector<std::pair<QString, QString>>& codes, bool& available)
{
    std::vector<test> list;
    // 1. a salutation where the last name belongs, with another name 3
    list.push_back({[](const guest_fields& c, const guest_fields& s) {
                        static const QStringList words{QStringLiteral("HERR"), QStringLiteral("FRAU"), QStringLiteral("HERRN"),
                                                       QStringLiteral("MISTER"), QStringLiteral("MISS"), QStringLiteral("FAMILIE"),
                                                       QStringLiteral("FAMILY"), QStringLiteral("SIR")};
                        // Standing first, this rejects the candidate before the phone and e-mail
                        // tests could accept it.
                        return words.contains(trimmed(c(QStringLiteral("lastname"))).toUpper()) &&
                               !same(c(QStringLiteral("name3")).toUpper(), s(QStringLiteral("name3")).toUpper());
                    },
                    u'W'});
    // 2. the same phone and names that sound alike
    list.push_back({[](const guest_fields& c, const guest_fields& s) {
                        const QString a = c(QStringLiteral("phone")), b = s(QStringLiteral("phone"));
                        // The length check keeps blank or very short entries from counting as a
                        // common phone number.
                        return trimmed(a).size() > 3 && trimmed(b).size() > 3 && phone_form(a) == phone_form(b) && sound_alike(c, s) &&
                               sound_extras(c, s);
                    },
                    u'U'});
    // 3. the source's e-mail leads the candidate's, and names that sound alike
    list.push_back({[](const guest_fields& c, const guest_fields& s) {
                        const QString a = trimmed(c(QStringLiteral("email"))), b = trimmed(s(QStringLiteral("email")));
                        return a.size() > 7 && b.size() > 7 && a.startsWith(b) && sound_alike(c, s) && sound_extras(c, s);
                    },
                    u'U'});
    if (codes.empty()) {
        // Without code rows only the fixed tests are returned, and apply finds nothing while
        // available is false.
        available = false;
        return list;
    }
    for (const auto& [code, control] : codes) {
        std::vector<condition> parts;
        // The first two characters of a code are not read, and a code shorter than 12 leaves the
        // remaining positions untested.
        for (int pos = 3; pos <= 12 && pos <= code.size(); ++pos)
            if (condition c = position(pos, code.at(pos - 1)))
                parts.push_back(std::move(c));
        test t;
        // An empty control text gives a blank mode, on which apply takes no action and goes on to
        // the next test.
        t.mode = control.isEmpty() ? QChar(u' ') : control.at(0);
        // A row that tests no position keeps holds empty, and apply skips it; an empty list of
        // parts would otherwise hold for every pair.
        if (!parts.empty())
            t.holds = [parts](const guest_fields& c, const guest_fields& s) {
                for (const auto& p : parts)
                    if (!p(c, s))
                        return false;
                return true;
            };
        list.push_back(std::move(t));
    }
    // closing: something to reach both by and names that sound alike leave the choice open;
    // nothing to reach one of them by rejects
    list.push_back({[](const guest_fields& c, const guest_fields& s) {
                        const auto both = [&](const char* f) {
                            return !trimmed(c(QString::fromLatin1(f))).isEmpty() && !trimmed(s(QString::fromLatin1(f))).isEmpty();
                        };
                        // This has to follow the code rows: "S" ends the candidate's tests, so
                        // placed earlier it would keep them from running.
                        return (both("phone") || both("email")) && sound_alike(c, s);
                    },
                    u'S'});
    list.push_back({[](const guest_fields& c, const guest_fields& s) {
                        const auto none = [](const guest_fields& g) {
                            return trimmed(g(QStringLiteral("phone"))).isEmpty() && trimmed(g(QStringLiteral("email"))).isEmpty();
                        };
                        // A candidate with only a phone and a source with only an e-mail meet
                        // neither closing test and stay open.
                        return none(c) || none(s);
                    },
                    u'W'});
    available = true;
    return list;
}

int import_match::apply(const std::vector<test>& tests, bool available, std::vector<candidate>& candidates, const guest_fields& source)
{
    if (!available)
        return -1;
    for (size_t i = 0; i < candidates.size(); ++i) {
        candidate& c = candidates[i];
        // The rejected mark stays in the caller's vector, so a repeated call passes over
        // candidates turned down before.
        if (c.rejected)
            continue;
        for (const test& t : tests) {
            if (!t.holds || !t.holds(c.fields, source))
                continue;
            // The index refers to the caller's vector; later candidates are not examined and keep
            // their marks.
            if (t.mode == u'U')
                return int(i);
            if (t.mode == u'W') {
                c.rejected = true;
                break;
            }
            // Ends the tests for this candidate without marking it, so it remains a possible
            // choice.
            if (t.mode == u'S')
                break;
        }
    }
    // No candidate was accepted; those without the rejected mark are still undecided.
    return -1;
}

}  // namespace guests
