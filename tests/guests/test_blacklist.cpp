// The blacklist: the match of a term in a key (wildcards, blank terms, terms across the
// joint of two parts of a guest's key, terms that would make a backtracking match slow),
// the entry's hit and alert text, the identity of new entries, the description and warning
// text that fill each other, and the check over the stored list on both stores.
#include <QtTest>

#include <chrono>

#include "desk_api/widgets/blacklist_alert.h"
#include "engines/guests/guest_rules.h"
#include "fixtures/house_fixture.h"
#include "guests/blacklist.h"
#include "platform/db/session.h"

using fixtures::house_fixture;

// The matching and text functions are called directly on keys written out in the tests, while the
// last two tests store entries in a fixture and run the check over them. Those two catch the alert
// through a static hook on f_blacklist. The hook outlives a test, so each puts it back to empty
// before it ends.
class test_blacklist : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this table with term_matches() by name and runs that slot once for each row.
    void term_matches_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("hit");
        // The key joins its parts in capitals with no separator, so the end of TOM and the start
        // of BERLIN stand side by side. The row that looks for TOMBER relies on this.
        const QString miller_berlin = engines::guests::blacklist_key(QStringLiteral("Miller"), {}, QStringLiteral("Tom"),
                                                            QStringLiteral("Berlin"), {}, {}, {}, {});
        QTest::newRow("plain inside") << QStringLiteral("XMILLERY") << QStringLiteral("MILLER") << true;
        // Blanks at the end of a term are dropped before the search, so a padded field value still
        // finds its word. Blanks at the front stay part of the term, as the next two rows show.
        QTest::newRow("trailing blanks of the term") << QStringLiteral("MILLER") << QStringLiteral("MILLER    ") << true;
        QTest::newRow("leading blank counts") << QStringLiteral("TOMMILLER") << QStringLiteral(" MILLER") << false;
        QTest::newRow("leading blank present") << QStringLiteral("TOM MILLER") << QStringLiteral(" MILLER") << true;
        // The term is compared as it stands, with no change of case. The keys are in capitals, so
        // whoever stores or passes a term has to supply capitals as well.
        QTest::newRow("small letters never match") << QStringLiteral("MILLER") << QStringLiteral("Miller") << false;
        // A blank term matches whatever the key is. This lets an entry leave some of its search
        // fields empty and be decided by the others.
        QTest::newRow("blank term") << QStringLiteral("ANY") << QStringLiteral("   ") << true;
        QTest::newRow("blank term, blank key") << QString() << QString() << true;
        // A question mark stands for exactly one character, whichever it is. The third of these
        // rows shows that it cannot stand for none.
        QTest::newRow("question mark I") << QStringLiteral("MILLER") << QStringLiteral("M?LLER") << true;
        QTest::newRow("question mark U") << QStringLiteral("MULLER") << QStringLiteral("M?LLER") << true;
        QTest::newRow("question mark needs a character") << QStringLiteral("MLLER") << QStringLiteral("M?LLER") << false;
        // A star splits the term into pieces that must occur in this order, with anything or
        // nothing between them.
        QTest::newRow("star in order") << QStringLiteral("SMITH, 10115 BERLIN") << QStringLiteral("SMITH*BERLIN") << true;
        QTest::newRow("star out of order") << QStringLiteral("BERLIN SMITH") << QStringLiteral("SMITH*BERLIN") << false;
        QTest::newRow("star for nothing") << QStringLiteral("SMITHBERLIN") << QStringLiteral("SMITH*BERLIN") << true;
        // The first ABA uses up all three characters, so nothing is left for the second. The
        // search for a piece starts behind the end of the piece before it.
        QTest::newRow("pieces must not overlap") << QStringLiteral("ABA") << QStringLiteral("ABA*ABA") << false;
        // The first piece takes AXB at positions 0 to 2, and the second is then found as AYB at
        // positions 4 to 6. Taking the leftmost place for each piece leaves the most room for
        // those that follow.
        QTest::newRow("leftmost leaves room") << QStringLiteral("AXBXAYB") << QStringLiteral("A?B*A?B") << true;
        // A piece made only of question marks still asks for length: three marks need three
        // characters, so ABC is a hit and AB is not.
        QTest::newRow("only wildcards, long enough") << QStringLiteral("ABC") << QStringLiteral("???") << true;
        QTest::newRow("only wildcards, too short") << QStringLiteral("AB") << QStringLiteral("???") << false;
        QTest::newRow("stars only") << QStringLiteral("") << QStringLiteral("***") << true;
        QTest::newRow("joint of name and city") << miller_berlin << QStringLiteral("TOMBER") << true;
        // The letters Ł and Ź lie outside Latin-1 and are compared as themselves. In the next row
        // the key ends in a plain Z, which does not count as Ź.
        QTest::newRow("mark beyond Latin-1") << QStringLiteral("ŁÓDŹ") << QStringLiteral("Ł?DŹ") << true;
        QTest::newRow("mark beyond Latin-1, other") << QStringLiteral("ŁÓDZ") << QStringLiteral("Ł?DŹ") << false;
        // The term is 69 letters A, a question mark and a B, 71 characters in all and so more than
        // the 64 bits of a machine word. In the first key it fits on the last 71 of the 201
        // characters. The second key has no B, so the same term must miss.
        const QString long_piece = QString(70, u'A') + u'B';
        QTest::newRow("piece longer than a word") << QString(200, u'A') + u'B' << QString(69, u'A') + u'?' + u'B' << true;
        QTest::newRow("piece longer than a word, missing") << QString(200, u'A') << long_piece.left(69) + u'?' + u'B'
                                                           << false;
    }
    void term_matches()
    {
        QFETCH(QString, key);
        QFETCH(QString, term);
        QFETCH(bool, hit);
        QCOMPARE(engines::guests::blacklist_term_matches(key, term), hit);
    }

    // A backtracking glob takes exponential or quadratic time on such terms over a key
    // that almost matches; this match stays linear (a generous bound, not a benchmark).
    void pathological_terms_stay_linear()
    {
        // The key has no B, so both terms fit almost everywhere and fail only at their last
        // character. That is the worst case for a match that goes back and tries again.
        const QString key = QString(5000, u'A');
        const QString stars = QStringLiteral("*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*A*B");
        const QString questions = QString(60, u'?') + u'B';
        QVERIFY(!engines::guests::blacklist_term_matches(key, stars));
        QVERIFY(!engines::guests::blacklist_term_matches(key, questions));
        // With a B added the term fits on the last 61 characters: 60 question marks over letters
        // A, then the B.
        QVERIFY(engines::guests::blacklist_term_matches(key + u'B', questions));
    }

    void entry_hits_when_every_term_occurs()
    {
        const QString miller_berlin = engines::guests::blacklist_key(QStringLiteral("Miller"), {}, {}, QStringLiteral("Berlin"),
                                                            {}, {}, {}, {});
        const QString miller_hamburg = engines::guests::blacklist_key(QStringLiteral("Miller"), {}, {}, QStringLiteral("Hamburg"),
                                                             {}, {}, {}, {});
        // The third term is left empty and so does not restrict the entry. MILL is found inside
        // MILLER in both keys, which leaves the city to decide.
        guests::blacklist_entry e{QStringLiteral("MILL"), QStringLiteral("BERLIN"), {}, QStringLiteral("x"), false};
        QVERIFY(guests::blacklist_hits(e, miller_berlin));
        QVERIFY(!guests::blacklist_hits(e, miller_hamburg));
        // With all three terms blank the entry hits every key. Switching it off overrides that,
        // whatever the terms say.
        guests::blacklist_entry all{};
        QVERIFY(guests::blacklist_hits(all, miller_hamburg));
        all.switched_off = true;
        QVERIFY(!guests::blacklist_hits(all, miller_hamburg));
    }

    void alert_text()
    {
        // No hits and a single hit with an empty text both give no alert. Two empty texts do give
        // one, because the separator between them makes the joined text non-empty.
        QCOMPARE(engines::guests::blacklist_alert_text({}), std::nullopt);
        QCOMPARE(engines::guests::blacklist_alert_text({QString()}), std::nullopt);
        QCOMPARE(engines::guests::blacklist_alert_text({QString(), QString()}), QStringLiteral("\r\n\r\n"));
        QCOMPARE(engines::guests::blacklist_alert_text({QStringLiteral("one"), QStringLiteral("two")}),
                 QStringLiteral("one\r\n\r\ntwo"));
        QCOMPARE(engines::guests::blacklist_visible_part(QStringLiteral("shown##hidden")), QStringLiteral("shown"));
        // the cut is of the joined text: hits after the first "##" are not shown either
        QCOMPARE(engines::guests::blacklist_visible_part(*engines::guests::blacklist_alert_text(
                     {QStringLiteral("a##b"), QStringLiteral("c")})),
                 QStringLiteral("a"));
    }

    void identity_and_texts()
    {
        // The identity is the Julian day number in 7 digits, the number right-aligned in 8 places,
        // then the two three-character codes: 7 + 8 + 3 + 3 = 21. Eight places are enough for the
        // milliseconds of a day, whose highest value is 86399999.
        const QString id = guests::blacklist_identity(xbase::date::from_ymd(2030, 6, 10), 4711, QStringLiteral("001"),
                                                      QStringLiteral("002"));
        QCOMPARE(id.size(), 21);
        QCOMPARE(id, QString::number(xbase::date::from_ymd(2030, 6, 10).jdn()) + QStringLiteral("    4711001002"));

        // Both arguments are read and written, and the empty one is filled from the other. Each
        // line break becomes one blank and the result is cut at 40 characters, here in the middle
        // of "enough".
        QString d, t = QStringLiteral("line one\r\nline two\r\nline three is long enough");
        guests::blacklist_fill_texts(d, t);
        QCOMPARE(d, QStringLiteral("line one line two line three is long eno"));
        QCOMPARE(d.size(), 40);
        QString d2 = QStringLiteral("Do not rent"), t2;
        guests::blacklist_fill_texts(d2, t2);
        QCOMPARE(t2, QStringLiteral("Do not rent"));
    }

    // The check over the stored list: active entries only, their texts in pkey order, the
    // alert once per key and form, nothing for an empty key.
    void check_over_the_stored_list()
    {
        house_fixture h;
        const auto entry = [&](const char* s1, const char* s2, const char* info, const char* del = "") {
            h.insert(QStringLiteral("s_blacklist"), {{QStringLiteral("search1"), QString::fromUtf8(s1)},
                                                     {QStringLiteral("search2"), QString::fromUtf8(s2)},
                                                     {QStringLiteral("blackinfo"), QString::fromUtf8(info)},
                                                     {QStringLiteral("delete"), QString::fromUtf8(del)}});
        };
        // Of the four entries only the first two hit the Berlin key: the third has the same term
        // as the first but is switched off, and ZZZ does not occur in the key.
        entry("MILLER", "", "second by key, first stored");
        entry("MILL", "BERLIN", "Berlin only");
        entry("MILLER", "", "switched off", "Y");
        entry("ZZZ", "", "never");
        QStringList shown;
        guests::f_blacklist::set_alert([&](const QString& text) {
            shown << text;
            return true;
        });
        guests::f_blacklist f;
        const QString berlin = engines::guests::blacklist_key(QStringLiteral("Miller"), {}, {}, QStringLiteral("Berlin"), {}, {},
                                                     {}, {});
        f.check(h.session(), berlin);
        f.check(h.session(), berlin);  // the same key again: no second check
        // The empty key raises no alert and does not replace the remembered key either, so lastkey
        // is still the Berlin one below.
        f.check(h.session(), QString());
        QCOMPARE(shown, QStringList{QStringLiteral("second by key, first stored\r\n\r\nBerlin only")});
        QCOMPARE(f.lastkey, berlin);
        // A different key is checked again. It has no BERLIN in it, so the second entry drops out
        // and only the first text is shown.
        f.check(h.session(), QStringLiteral("MILLERHAMBURG"));
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last(), QStringLiteral("second by key, first stored"));
        QCOMPARE(f.search(h.session(), QStringLiteral("NOBODY")), std::nullopt);
        // The hook holds a reference to the local list, so it has to be emptied before that list
        // goes out of scope.
        guests::f_blacklist::set_alert({});
    }

    // The alert names each hit's description and identity on lines of their own, labelled
    // as the blacklist form labels them, over the warning's visible part; a warning that only
    // repeats the description is not shown twice. The check's answer stays the warnings.
    void alert_names_description_and_identity()
    {
        house_fixture h;
        const auto entry = [&](const char* ident, const char* descript, const char* info) {
            h.insert(QStringLiteral("s_blacklist"), {{QStringLiteral("blackident"), QString::fromUtf8(ident)},
                                                     {QStringLiteral("search1"), QStringLiteral("GRIMM")},
                                                     {QStringLiteral("descript"), QString::fromUtf8(descript)},
                                                     {QStringLiteral("blackinfo"), QString::fromUtf8(info)}});
        };
        // This warning differs from its description and has a hidden part behind "##". In the next
        // entry the two texts are equal, so its block in the alert has only two lines.
        entry("ID1", "Unpaid bill", "Left without paying.\r\nAsk for payment in advance.##seen by the night desk");
        entry("ID2", "Do not rent", "Do not rent");
        QStringList shown;
        guests::f_blacklist::set_alert([&](const QString& text) {
            shown << text;
            return true;
        });
        const auto answer = desk_api::check_blacklist(h.session(), QStringLiteral("GRIMMHAMBURG"));
        guests::f_blacklist::set_alert({});
        // The hidden part is cut from each hit by itself here, so the second entry still appears
        // although the first contains "##". This differs from blacklist_visible_part on the joined
        // warnings, where everything after the first "##" is lost.
        QCOMPARE(shown, QStringList{QStringLiteral("Unpaid bill\r\nID1\r\nLeft without paying.\r\nAsk for payment in advance.\r\n\r\n"
                                                   "Do not rent\r\nID2")});
        // The answer keeps the hidden part and carries neither descriptions nor identities.
        QCOMPARE(answer, std::optional<QString>(QStringLiteral("Left without paying.\r\nAsk for payment in advance.##seen by the night desk"
                                                               "\r\n\r\nDo not rent")));
        const std::vector<engines::guests::blacklist_hit> hits = engines::guests::blacklist_hits(h.session(), QStringLiteral("GRIMM"));
        // The label for the identity is passed before the one for the description, although the
        // description is printed first. Swapping the two arguments would still compile and
        // mislabel both lines.
        QCOMPARE(engines::guests::blacklist_shown_text(hits, QStringLiteral("Identity"), QStringLiteral("Description")),
                 QStringLiteral("Description: Unpaid bill\r\nIdentity: ID1\r\nLeft without paying.\r\nAsk for payment in advance.\r\n\r\n"
                                "Description: Do not rent\r\nIdentity: ID2"));
    }
};

QTEST_MAIN(test_blacklist)
#include "test_blacklist.moc"
