// The readers of the old cash program's export files: columns, amounts and signs, short and
// odd lines, the supplier master's letters and match codes, and the fuzz corpus.
#include <QDir>
#include <QtTest>

#include "engines/takeover/cash_files.h"
#include "engines/takeover/journal_posting.h"

using namespace engines::takeover;

// The fuzz target's entry point, declared here so that corpus_replays can call it as an ordinary
// function. The C linkage has to match the target's definition, or the program does not link.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

using namespace engines::takeover::cash;

namespace {
// The length is taken from the terminating zero, so a literal with a zero byte inside would be cut
// there.
QByteArray b(const char* t) { return QByteArray(t); }
// Decodes UTF-8, which expected values such as "Müller" and "Groß" need.
QString s(const char* t) { return QString::fromUtf8(t); }
}  // namespace

// Feeds bytes to the readers in memory and compares the rows and errors they return; no house or
// database takes part. QtTest runs the private slots, and a slot whose name ends in _data fills
// the table that its namesake fetches from, once per row.
class test_cash_files : public QObject {
    Q_OBJECT
private slots:
    void lines_and_short_records()
    {
        // CR LF and a lone LF end lines; 2 characters or fewer are no record (an end-of-file
        // mark among them); a last line without its end counts.
        const auto r = records(b("abc\r\n12\r\n\x1a\r\nxyz\nlast"));
        // Five lines go in; "12" and the lone 0x1A are dropped, which leaves abc, xyz and last.
        QCOMPARE(r.size(), size_t(3));
        QCOMPARE(r[0].bytes, b("abc"));
        QCOMPARE(r[1].number, 4);
        QCOMPARE(r[2].bytes, b("last"));
        // read 444 at a time: the rest of a longer line is a line of its own
        const auto cut = records(QByteArray(444, 'a') + QByteArray(3, 'b') + "\r\n", 444);
        // The 447 characters split into 444 and 3; the rest survives as a record because it is
        // longer than 2 characters.
        QCOMPARE(cut.size(), size_t(2));
        QCOMPARE(cut[1].bytes, b("bbb"));
        QVERIFY(records({}).empty());
    }

    // The layout under test is two characters of desk, nine of amount and one of sign: "01",
    // "000012345", "-" gives -12345 cents. Only a minus in the sign column turns the amount.
    void amounts_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<long long>("cents");
        QTest::newRow("plus") << b("01000012345 ") << 12345LL;
        QTest::newRow("minus") << b("01000012345-") << -12345LL;
        QTest::newRow("no sign column") << b("01000012345") << 12345LL;
        QTest::newRow("leading blanks") << b("01    12345+") << 12345LL;
        QTest::newRow("no digits") << b("01  abc    -") << 0LL;
        QTest::newRow("digits end the number") << b("0112x45    ") << 12LL;
        QTest::newRow("line ends early") << b("015") << 5LL;
    }
    void amounts()
    {
        QFETCH(QByteArray, line);
        QFETCH(long long, cents);
        // The desk of two characters comes back with three, "01" as "001", the form the desk codes
        // have in c_code.
        const auto r = read_money_counts(line);
        QCOMPARE(r.rows.size(), size_t(1));
        QCOMPARE(r.rows[0].desk, s("001"));
        QCOMPARE(r.rows[0].cents, cents);
    }

    void columns_of_each_file()
    {
        // Desk 07, article 701, quantity 00005; what follows column 10 is ignored. The second line
        // has only 2 characters and so is no record.
        const auto art = read_article_counts(b("0770100005tail\r\n07"));
        QCOMPARE(art.rows.size(), size_t(1));
        QCOMPARE(art.rows[0].desk, s("007"));
        QCOMPARE(art.rows[0].article, s("701"));
        QCOMPARE(art.rows[0].quantity, 5LL);
        // With the flag set, 701 and 726 are renamed while 702 passes through; without it even 701
        // stays as it is.
        QCOMPARE(mapped_article(s("701"), true), s("MS100.01"));
        QCOMPARE(mapped_article(s("726"), true), s("MS102.02"));
        QCOMPARE(mapped_article(s("702"), true), s("702"));
        QCOMPARE(mapped_article(s("701"), false), s("701"));

        // Five characters of reservation number, ten skipped, thirteen of cents, then the sign.
        // The number is right-aligned to ten places, and "ab", which holds no number, reads as 0
        // and keeps its row.
        const auto dep = read_deposits(b("   42xxxxxxxxxx0000000015000-\r\nab   xxxxxxxxxx0000000000100 "));
        QCOMPARE(dep.rows.size(), size_t(2));
        QCOMPARE(dep.rows[0].reg, s("        42"));
        QCOMPARE(dep.rows[0].cents, -15000LL);
        QCOMPARE(dep.rows[1].reg, s("         0"));

        // The text keeps its full ten characters, trailing blank included, unlike the account of a
        // balance further down.
        const auto tr = read_transfers(b("Bank 1    0000000025000-"));
        QCOMPARE(tr.rows[0].text, s("Bank 1    "));
        QCOMPARE(tr.rows[0].cents, -25000LL);
        // The supplier number gets a 0 appended and is right-aligned to eight places, so 00042
        // becomes 420. The second line ends with its text, so its amount and supplier both read as
        // 0.
        const auto lief = read_supplier_postings(b("Rechnung 10000000015000 00042\r\nshort text"));
        QCOMPARE(lief.rows[0].suppli, s("     420"));
        QCOMPARE(lief.rows[0].cents, 15000LL);
        QCOMPARE(lief.rows[1].suppli, s("       0"));  // supplier 0: seven blanks and 0
        QCOMPARE(lief.rows[1].cents, 0LL);

        // The account takes the first eight characters. A line with a blank account is still a
        // row, with an empty account.
        const auto sal = read_balances(b("  1600  0000000000995-\r\n        0000000001000 "));
        QCOMPARE(sal.rows[0].account, s("  1600"));  // leading blanks stay, trailing go
        QCOMPARE(sal.rows[0].cents, -995LL);
        QCOMPARE(sal.rows[1].account, QString());
    }

    void amounts_out_of_range_are_reported_data()
    {
        // 13 digits of cents go beyond the ten digits a journal amount holds before its point;
        // the largest amount it holds is read
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("transfers") << s("extrans") << b("Big       9999999999999-\r\nOk        0999999999999");
        QTest::newRow("supplier postings") << s("exlief") << b("Big       1000000000000 00042\r\nOk        0999999999999-00042");
        QTest::newRow("deposits") << s("exvzlg") << b("   42          9999999999999 \r\n   43          0999999999999");
        QTest::newRow("balances") << s("exsaldo") << b("1600    1000000000000-\r\n1700    0999999999999");
    }
    void amounts_out_of_range_are_reported()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        // A generic lambda, since the readers return different row types that share the members
        // rows, errors and cents. A failing check leaves only the lambda, but the test is still
        // marked as failed.
        const auto check = [](const auto& r) {
            QCOMPARE(r.rows.size(), size_t(1));
            // The supplier row carries a minus, so the limit is compared without its sign; it
            // holds in both directions.
            QCOMPARE(std::llabs(r.rows[0].cents), max_cents);
            QCOMPARE(r.errors.size(), 1);
            QVERIFY(r.errors[0].startsWith(s("Zeile 1:")));
        };
        // The file name only picks the reader; a name not tested for falls through to the
        // balances.
        if (file == u"extrans")
            check(read_transfers(bytes));
        else if (file == u"exlief")
            check(read_supplier_postings(bytes));
        else if (file == u"exvzlg")
            check(read_deposits(bytes));
        else
            check(read_balances(bytes));
    }

    void match_codes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("match");
        QTest::newRow("plain") << s("Stadtwerke Nord") << s("STADTWERKE NORD");
        QTest::newRow("KD before a number") << s("KD 17 Brauerei Stein") << s("BRAUEREI STEIN");
        // The letters KD are taken out even in the middle of a word: BACKDIENST loses them and
        // leaves BACIENST.
        QTest::newRow("KD inside a word") << s("Backdienst Lenz") << s("BACIENST LENZ");
        QTest::newRow("one word behind a sign") << s(":Meyer") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void match_codes()
    {
        QFETCH(QString, name);
        QFETCH(QString, match);
        // The name is padded to 30 characters, the width it has in the supplier master.
        QCOMPARE(match_code(name.leftJustified(30, u' ')).trimmed(), match);
    }

    void supplier_master()
    {
        // Builds one record of 438 characters: the kind stands at offset 23, the name at 28, the
        // nation at 118, the bank code at 420 and the account at 428. leftJustified pads but does
        // not cut, so a value longer than its field would shift all the columns behind it.
        auto line = [](const QByteArray& number, char kind, const QByteArray& name, const QByteArray& nation,
                       const QByteArray& bankcode, const QByteArray& account) {
            QByteArray l = number.leftJustified(5, ' ') + QByteArray(18, ' ') + kind + QByteArray(4, ' ') +
                           name.leftJustified(30, ' ') + QByteArray(30, ' ') + QByteArray("Weg 1").leftJustified(30, ' ') +
                           nation.leftJustified(3, ' ') + QByteArray(" 12345 ") + QByteArray("Ort").leftJustified(30, ' ') +
                           QByteArray(235, ' ') + QByteArray("Inhaber").leftJustified(27, ' ') + bankcode.leftJustified(8, ' ') +
                           account.leftJustified(10, ' ');
            return l + "\r\n";
        };
        // Only the lines of kind L become suppliers; the K line between them leaves no row.
        const QByteArray file = line("00042", 'L', "M\x81ller", "", "00000000", "1234567890") +
                                line("00005", 'K', "Skipped", "", "", "") + line("7", 'L', "Gro\xe1", "at", "12345678", "0012");
        const auto r = read_suppliers(file);
        QCOMPARE(r.rows.size(), size_t(2));
        QCOMPARE(r.rows[0].suppli, s("     420"));
        QCOMPARE(r.rows[0].name1.trimmed(), s("Müller"));  // 0x81 of code page 437
        // An empty nation becomes D, padded to three characters; "at" on the other line is put in
        // capitals.
        QCOMPARE(r.rows[0].nation1, s("D  "));
        QCOMPARE(r.rows[0].zip_city, s("12345 Ort"));
        QCOMPARE(r.rows[0].bankcode, QString());  // only zeros: emptied
        QCOMPARE(r.rows[0].account.trimmed(), s("1234567890"));
        // Without a usable bank code autopay stays empty; the second supplier has a bank code and
        // an account and gets Y.
        QCOMPARE(r.rows[0].autopay, QString());
        QCOMPARE(r.rows[1].suppli, s("      70"));
        QCOMPARE(r.rows[1].name1.trimmed(), s("Groß"));
        QCOMPARE(r.rows[1].nation1, s("AT "));
        QCOMPARE(r.rows[1].autopay, s("Y"));
    }

    void posting_identity_and_shift()
    {
        // Three characters of desk, two of journal and the posting number right-aligned to twelve,
        // so the identity is 17 characters long whatever the number's length.
        QCOMPARE(posting_writer::identity(s("001"), s("11"), 7), s("00111") + QString(11, u' ') + s("7"));
        QCOMPARE(posting_writer::identity(s("015"), s("05"), 123456), s("01505") + QString(6, u' ') + s("123456"));
        // a closed desk opens: the next shift of a day not past, shift 01 of today otherwise;
        // the day itself never moves, so the shift after 99 is refused
        QCOMPARE(posting_writer::opened_shift(s("2026123102 C"), s("20261231")), s("2026123103"));
        // The 30th is past on the 31st, so its shift 02 is not continued; today starts at 01.
        QCOMPARE(posting_writer::opened_shift(s("2026123002 C"), s("20261231")), s("2026123101"));
        QCOMPARE(posting_writer::opened_shift(s("2026123199 C"), s("20261231")), QString());
    }

    void corpus_replays()
    {
        const QDir dir(QStringLiteral(HQ_CASH_CORPUS));
        const QStringList files = dir.entryList(QDir::Files);
        // Without this a wrong or empty folder would pass, since the loop would replay nothing.
        QVERIFY(files.size() >= 5);
        for (const QString& f : files) {
            QFile in(dir.filePath(f));
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QByteArray bytes = in.readAll();
            // every reader on the same bytes, as the target picks them
            for (uint8_t kind = 0; kind < 7; ++kind) {
                // A fresh copy for each reader, because the first byte is overwritten with the
                // reader's number, 0 to 6. An empty file grows to that one byte and so gives the
                // reader empty content.
                QByteArray input = bytes;
                if (input.isEmpty())
                    input.append(char(kind));
                else
                    input[0] = char(kind);
                // The target's return value is 0 for input it has handled; a crash in a reader
                // ends the whole test program here.
                QCOMPARE(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size())), 0);
            }
        }
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below belongs to it, since
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(test_cash_files)
#include "test_cash_files.moc"
