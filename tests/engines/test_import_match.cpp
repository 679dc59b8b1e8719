// The matching tests of the guest import: the derived forms as a table, the phone compared
// without its form, then the list run over candidates: the salutation word, phones and
// e-mails of the built-in tests, configured codes by position and selector, the order of the
// list and of the candidates, mode letters without effect, the closing tests, and no test at
// all without configured ones; each decision again with the seldom read fields of the
// candidates left to a read at their first use, which comes once a row and only when needed.
#include <QtTest>

#include <map>

#include "engines/guests/import_match.h"

using engines::guests::import_match;

namespace {

using fields = std::map<QString, QString>;
using code_list = std::vector<std::pair<QString, QString>>;

// The getter holds its own copy of the map, so it stays usable after the map it was made from is
// gone. A name that is not in the map gives a null string, which is how the rows below leave out a
// phone, a name 3 or a crmid: a field left out reads as an empty one.
engines::guests::guest_fields of(const fields& f)
{
    return [f](const QString& name) {
        const auto it = f.find(name);
        return it == f.end() ? QString() : it->second;
    };
}

// The candidates' fields left for later, as a stored file would give them: the candidate by
// its place in the list, each read counted.
struct later_fields : engines::guests::match_rest {
    // Filled by `fates` before the first row is deferred. The index is the record number handed to
    // `defer`, so the rows and the candidates must stand in the same order.
    std::vector<fields> rows;
    // Counts calls, not fields: a call that fetches three fields adds one. It is mutable because
    // `read` is const, and `fates` sets it back to a zero for each candidate, so one object can
    // serve several runs.
    mutable std::vector<int> reads;
    void read(long long recno, unsigned wanted, std::array<QString, engines::guests::match_row::field_count>& into) const override
    {
        ++reads[size_t(recno)];
        // Bit f of `wanted` stands for field f. Slots whose bit is not set are left as they are,
        // so nothing that was not asked for is overwritten.
        for (int f = 0; f < engines::guests::match_row::field_count; ++f)
            if (wanted & (1u << unsigned(f)))
                into[size_t(f)] = of(rows[size_t(recno)])(engines::guests::match_row::name_of(engines::guests::match_row::field(f)));
    }
};

// The candidates' fates after one run: "U" accepted, "W" rejected, "-" left. With `later`,
// the fields the list seldom reads are left to it.
QString fates(const code_list& codes, const std::vector<fields>& candidates, const fields& source, later_fields* later = nullptr)
{
    bool available = false;
    const auto tests = import_match::read_tests(codes, available);
    std::vector<import_match::candidate> cs;
    // The seldom read fields as a bit mask, bit f for field f, the form that `defer` and `read`
    // take. It depends on the codes alone, so one mask serves the whole run.
    unsigned seldom = 0;
    for (const auto f : import_match::fields_seldom_read(codes))
        seldom |= 1u << unsigned(f);
    // Rows and counters have to be in place before a row is deferred, because a deferred row
    // refers back to them by its index.
    if (later) {
        later->rows = candidates;
        later->reads.assign(candidates.size(), 0);
    }
    for (const fields& f : candidates) {
        if (!later) {
            cs.push_back({of(f), false});
            continue;
        }
        // The row gets the often read fields at once and leaves the others to `later`. The loop
        // and `defer` use the same mask, one of them negated, so that each field is either set or
        // deferred. The size of `cs` before the push is the candidate's own index, 0 for the first
        // one.
        engines::guests::match_row row;
        for (int k = 0; k < engines::guests::match_row::field_count; ++k)
            if (!(seldom & (1u << unsigned(k))))
                row.set(engines::guests::match_row::field(k), of(f)(engines::guests::match_row::name_of(engines::guests::match_row::field(k))));
        row.defer(*later, qsizetype(cs.size()), seldom);
        cs.push_back({row, false});
    }
    const int accepted = import_match::apply(tests, available, cs, of(source));
    QString out;
    // `accepted` is an index into `cs`; a run that accepts nobody returns a value that equals none
    // of them, so no U appears. The accepted place is asked first and wins over the rejected flag.
    for (size_t i = 0; i < cs.size(); ++i)
        out += int(i) == accepted ? u'U' : cs[i].rejected ? u'W' : u'-';
    return out;
}

// Serves as the source and, altered by `with`, as a candidate. The phone has the form 12345678 and
// the street haupt5; the zip carries a hyphen, so its match with 12345 depends on the hyphen being
// dropped.
const fields anna{{QStringLiteral("lastname"), QStringLiteral("Meier")}, {QStringLiteral("firstname"), QStringLiteral("Anna")},
                  {QStringLiteral("phone"), QStringLiteral("+49 (30) 1234-5678")}, {QStringLiteral("email"), QStringLiteral("anna@example.org")},
                  {QStringLiteral("street"), QStringLiteral("Hauptstraße 5")}, {QStringLiteral("zip"), QStringLiteral("12-345")}};

// Takes the base by value and assigns by key: the shared constant stays as it is, and a field
// named again replaces its old value, where an insert would keep the old one.
fields with(fields f, std::initializer_list<std::pair<const QString, QString>> more)
{
    for (const auto& [k, v] : more)
        f[k] = v;
    return f;
}

// The two digits are followed by the selectors, the first of them at position 3, and a star tests
// nothing. The code is enough to let the built-in and the closing tests run, but it decides
// nothing itself, so rows that use it show what those tests do alone.
const code_list some{{QStringLiteral("01**********"), QStringLiteral("s")}};

}  // namespace

class test_import_match : public QObject {
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void same_phone();
    void decisions_data();
    void decisions();
    void seldom_read_data();
    void seldom_read();
    void later_fields_read_once_when_needed();
};

void test_import_match::forms_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("want");
    // Ä, ü and ö become ae, ue and oe and the ampersand becomes en. Hyphen, slash, apostrophe,
    // comma, quotes, dot, underscore, exclamation mark and backslash vanish, while the blanks
    // between the words stay.
    QTest::newRow("normal form") << import_match::stripchars(QStringLiteral("Ä-Müller/O'Neil, \"Jr.\"_!\\ & Söhne")) << "aemuelleroneil jr en soehne";
    QTest::newRow("blanks stay") << import_match::stripchars(QStringLiteral("Van Der Berg")) << "van der berg";
    QTest::newRow("name form") << import_match::name_form(QStringLiteral("Van Der-Berg")) << "vanderberg";
    QTest::newRow("street: straße") << import_match::street_form(QStringLiteral("Hauptstraße 5")) << "haupt5";
    QTest::newRow("street: str.") << import_match::street_form(QStringLiteral("Hauptstr. 5")) << "haupt5";
    QTest::newRow("street: strasse") << import_match::street_form(QStringLiteral("Haupt Strasse 5")) << "haupt5";
    // The form keeps the last eight digits: 0049 30 1234 5678 ends in 12345678, and so does the
    // number with the plus sign. A shorter number such as 12-3 stays whole as 123.
    QTest::newRow("phone: + and brackets") << import_match::phone_form(QStringLiteral("+49 (30) 1234-5678")) << "12345678";
    QTest::newRow("phone: 00 and blanks") << import_match::phone_form(QStringLiteral("0049 30 1234 5678")) << "12345678";
    QTest::newRow("phone: short") << import_match::phone_form(QStringLiteral("12-3")) << "123";
    // R is kept, b and p both count as 1, r as 6 and t as 3, and the vowels have no digit, so
    // Robert and Rupert both give R163.
    QTest::newRow("soundex") << import_match::soundex(QStringLiteral("Robert")) << "R163";
    QTest::newRow("soundex alike") << import_match::soundex(QStringLiteral("Rupert")) << "R163";
}

void test_import_match::forms()
{
    QFETCH(QString, got);
    QFETCH(QString, want);
    QCOMPARE(got, want);
}

void test_import_match::same_phone()
{
    // every text against the forms of them all, and forms near them
    const QStringList texts{QStringLiteral("+49 (30) 1234-5678"), QStringLiteral("0049 30 1234 5678"), QStringLiteral("12-3"),
                            QStringLiteral("+1234567"), QStringLiteral("+123456"), QStringLiteral("+12345"), QStringLiteral("1234567+"),
                            QStringLiteral("5551234          "), QStringLiteral("  (555) 1234"), QStringLiteral("1234567890"),
                            QStringLiteral("01234567"), QString(), QStringLiteral("   "), QStringLiteral("+"), QStringLiteral("ab/c")};
    QStringList forms{QString(), QStringLiteral("0"), QStringLiteral("00"), QStringLiteral("123456789"), QStringLiteral("x2345678")};
    // Besides the right form, one character less and one more are tried: for 12-3 these are 123,
    // 23 and 1238. The near misses catch a comparison that stops at the end of the shorter text.
    // Fifteen texts against fifty forms make 750 pairs.
    for (const QString& t : texts)
        forms << import_match::phone_form(t) << import_match::phone_form(t).mid(1) << import_match::phone_form(t) + u'8';
    for (const QString& t : texts)
        for (const QString& f : forms)
            QVERIFY2(import_match::same_phone(t, f) == (import_match::phone_form(t) == f), qPrintable(t + QStringLiteral(" / ") + f));
}

void test_import_match::decisions_data()
{
    QTest::addColumn<code_list>("codes");
    QTest::addColumn<std::vector<fields>>("candidates");
    QTest::addColumn<fields>("source");
    QTest::addColumn<QString>("want");

    const fields no_contact{{QStringLiteral("lastname"), QStringLiteral("Meier")}};
    QTest::newRow("no configured test: nothing applies") << code_list{} << std::vector<fields>{anna, no_contact}
                                                         << anna << "--";
    // Phone and e-mail equal the source's and would accept the candidate; the W shows that the
    // salutation test comes before them.
    QTest::newRow("salutation word with another name 3")
        << some << std::vector<fields>{with(anna, {{QStringLiteral("lastname"), QStringLiteral("herr ")}, {QStringLiteral("name3"), QStringLiteral("X")}})}
        << anna << "W";
    // "Miß" in upper case is "MISS"; "Frau" with the same name 3 stays
    QTest::newRow("salutation words in any case, not beyond them")
        << some
        << std::vector<fields>{with(anna, {{QStringLiteral("lastname"), QStringLiteral("  FaMiLy")}, {QStringLiteral("name3"), QStringLiteral("X")}}),
                               with(anna, {{QStringLiteral("lastname"), QStringLiteral("Sirs")}, {QStringLiteral("name3"), QStringLiteral("X")},
                                           {QStringLiteral("phone"), QStringLiteral("999999")}}),
                               with(anna, {{QStringLiteral("lastname"), QStringLiteral("Miß")}, {QStringLiteral("name3"), QStringLiteral("X")}}),
                               with(anna, {{QStringLiteral("lastname"), QStringLiteral("Frau")}})}
        << anna << "W-W-";
    // Phone and e-mail are changed so that neither can accept the candidate. If the word were
    // compared by its beginning alone, Herrmann with a differing name 3 would be rejected.
    QTest::newRow("a last name that only begins with the word")
        << some << std::vector<fields>{with(anna, {{QStringLiteral("lastname"), QStringLiteral("Herrmann")}, {QStringLiteral("phone"), QString()},
                                                  {QStringLiteral("name3"), QStringLiteral("X")}, {QStringLiteral("email"), QStringLiteral("other@example.org")}})}
        << with(anna, {{QStringLiteral("lastname"), QStringLiteral("Herrmann")}}) << "-";
    // Both phones have the form 12345678, and Meier and Mayer share the soundex M600. The e-mail
    // is emptied so that only the phone can accept.
    QTest::newRow("phone written otherwise, names alike") << some
                                                          << std::vector<fields>{with(anna, {{QStringLiteral("phone"), QStringLiteral("0049 30 1234 5678")},
                                                                                             {QStringLiteral("lastname"), QStringLiteral("Mayer")},
                                                                                             {QStringLiteral("email"), QString()}})}
                                                          << anna << "U";
    QTest::newRow("phone alike, first names not")
        << some << std::vector<fields>{with(anna, {{QStringLiteral("firstname"), QStringLiteral("Kurt")}, {QStringLiteral("email"), QString()}})}
        << anna << "-";
    QTest::newRow("candidate e-mail longer than the source's") << some
                                                               << std::vector<fields>{with(anna, {{QStringLiteral("email"), QStringLiteral("anna@example.org.uk")},
                                                                                                  {QStringLiteral("phone"), QString()}})}
                                                               << anna << "U";
    QTest::newRow("candidate e-mail shorter") << some
                                              << std::vector<fields>{with(anna, {{QStringLiteral("email"), QStringLiteral("anna@example.or")},
                                                                                 {QStringLiteral("phone"), QString()}})}
                                              << anna << "-";
    // Shares neither name, phone nor e-mail with the source, so in the rows below only the
    // configured code can accept it.
    const fields other{{QStringLiteral("lastname"), QStringLiteral("Schulz")}, {QStringLiteral("phone"), QStringLiteral("999")}};
    QTest::newRow("names and streets agree (Y at 3 and 5)")
        << code_list{{QStringLiteral("01Y*Y"), QStringLiteral("U")}}
        << std::vector<fields>{with(anna, {{QStringLiteral("street"), QStringLiteral("Hauptstr. 5")}, {QStringLiteral("phone"), QStringLiteral("1")},
                                           {QStringLiteral("email"), QString()}})}
        << anna << "U";
    QTest::newRow("street differs (N at 5)") << code_list{{QStringLiteral("01**N"), QStringLiteral("W")}}
                                             << std::vector<fields>{with(anna, {{QStringLiteral("street"), QStringLiteral("Nebenweg 1")},
                                                                                {QStringLiteral("phone"), QStringLiteral("1")}, {QStringLiteral("email"), QString()}})}
                                             << anna << "W";
    QTest::newRow("zip with a hyphen (Y at 6)") << code_list{{QStringLiteral("01***Y"), QStringLiteral("U")}}
                                                << std::vector<fields>{with(other, {{QStringLiteral("zip"), QStringLiteral("12345   ")}})}
                                                << anna << "U";
    QTest::newRow("the first accepted candidate wins")
        << code_list{{QStringLiteral("01***Y"), QStringLiteral("U")}}
        << std::vector<fields>{with(other, {{QStringLiteral("zip"), QStringLiteral("99999")}}), with(other, {{QStringLiteral("zip"), QStringLiteral("12345")}}),
                               with(other, {{QStringLiteral("zip"), QStringLiteral("12345")}})}
        << anna << "-U-";
    // All three codes compare the zip and would hold. The small u does nothing, so the second code
    // is the first with an effect, and its W ends the matter before the third could accept.
    QTest::newRow("a mode letter without effect, then a rejecting test")
        << code_list{{QStringLiteral("01***Y"), QStringLiteral("u")}, {QStringLiteral("02***Y"), QStringLiteral("W")},
                                                    {QStringLiteral("03***Y"), QStringLiteral("U")}}
        << std::vector<fields>{with(other, {{QStringLiteral("zip"), QStringLiteral("12345")}})} << anna << "W";
    QTest::newRow("a code that tests nothing never holds")
        << code_list{{QStringLiteral("01"), QStringLiteral("U")}} << std::vector<fields>{other} << anna << "-";
    // Position 12 is the last selector. Neither side has a crmid, and two missing values count as
    // equal, so this test accepts a candidate that shares nothing else.
    QTest::newRow("crmid: two empty ones are equal") << code_list{{QStringLiteral("01*********Y"), QStringLiteral("U")}}
                                                     << std::vector<fields>{other} << anna << "U";
    // The second candidate has no phone and no e-mail and is rejected. In the first row of this
    // table the same candidate stays open, because without a configured code the closing tests do
    // not run.
    QTest::newRow("closing: contact and names alike stay open, no contact rejects")
        << some << std::vector<fields>{with(anna, {{QStringLiteral("phone"), QStringLiteral("777777")}, {QStringLiteral("email"), QString()}}), no_contact}
        << anna << "-W";
    QTest::newRow("closing: contact on both sides stays open whatever the names")
        << some << std::vector<fields>{with(other, {{QStringLiteral("phone"), QStringLiteral("777777")}})} << anna << "-";
    QTest::newRow("closing: a source without contact rejects every candidate")
        << some << std::vector<fields>{anna, with(other, {{QStringLiteral("phone"), QStringLiteral("777777")}})} << no_contact << "WW";
}

void test_import_match::decisions()
{
    QFETCH(code_list, codes);
    QFETCH(std::vector<fields>, candidates);
    QFETCH(fields, source);
    QFETCH(QString, want);
    QCOMPARE(fates(codes, candidates, source), want);
    // The second run leaves the seldom read fields to a read at first use and must come to the
    // same fates.
    later_fields later;
    QCOMPARE(fates(codes, candidates, source, &later), want);
}

void test_import_match::seldom_read_data()
{
    QTest::addColumn<code_list>("codes");
    QTest::addColumn<QString>("want");  // n name 1, f first name, 3 name 3
    QTest::newRow("no configured test") << code_list{} << "nf3";
    QTest::newRow("a code that tests none of them") << some << "nf3";
    QTest::newRow("names (3)") << code_list{{QStringLiteral("01Y"), QStringLiteral("U")}} << "f3";
    QTest::newRow("first name (8)") << code_list{{QStringLiteral("01*****S"), QStringLiteral("U")}} << "n3";
    QTest::newRow("name 3 (10), in a second code") << code_list{{QStringLiteral("01"), QStringLiteral("U")}, {QStringLiteral("02*******3"), QStringLiteral("U")}}
                                                  << "nf";
    // The question marks stand at positions 3, 8 and 10, the places of names, first name and name
    // 3. An unknown selector compares nothing, so those fields still count as seldom read.
    QTest::newRow("a selector that tests nothing") << code_list{{QStringLiteral("01?****?*?"), QStringLiteral("U")}} << "nf3";
}

void test_import_match::seldom_read()
{
    QFETCH(code_list, codes);
    QFETCH(QString, want);
    QString got;
    // A field outside the three gives a question mark, so an unexpected one fails the comparison.
    // The order of the returned fields is compared too.
    for (const auto f : import_match::fields_seldom_read(codes))
        got += f == engines::guests::match_row::name1 ? u'n' : f == engines::guests::match_row::firstname ? u'f' : f == engines::guests::match_row::name3 ? u'3' : u'?';
    QCOMPARE(got, want);
}

void test_import_match::later_fields_read_once_when_needed()
{
    // phones that differ: the names are never asked; the same phone: the names and first
    // names, then name 3, in one read
    later_fields later;
    const std::vector<fields> candidates{with(anna, {{QStringLiteral("phone"), QStringLiteral("999999")}, {QStringLiteral("email"), QString()}}),
                                         with(anna, {{QStringLiteral("email"), QString()}, {QStringLiteral("name3"), QStringLiteral("B")}}),
                                         with(anna, {{QStringLiteral("email"), QString()}})};
    // The first candidate's phone differs and costs no read. The second has the right phone and
    // names, but its name 3 is B against the source's A, so it is left. The third has no name 3,
    // which does not stand in the way, and is accepted.
    QCOMPARE(fates(some, candidates, with(anna, {{QStringLiteral("name3"), QStringLiteral("A")}}), &later), QStringLiteral("--U"));
    QCOMPARE(later.reads, (std::vector<int>{0, 1, 1}));
}

QTEST_GUILESS_MAIN(test_import_match)
#include "test_import_match.moc"
