// Channel connections (s_internet) without their editor: the sealed credentials and their
// key file, and the block rule (one house and one allotment per server and channel house).
#include <QtTest>

#include <QDir>
#include <QFile>

#include "engines/prices/channel_connections.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using engines::prices::channel_blocks;
using engines::prices::channel_credentials;
using fixtures::house_fixture;

namespace {

// The fields each connection needs are positional; `more` adds those only some tests set, such as
// sealed credentials or is_reser.
void connection(house_fixture& h, const QString& id, const QString& server, const QString& house, const QString& org,
                const QString& firm, const QString& reg, const fixtures::row& more = {})
{
    fixtures::row r{{QStringLiteral("id"), id},           {QStringLiteral("in_server"), server}, {QStringLiteral("in_house"), house},
                    {QStringLiteral("org"), org},         {QStringLiteral("firm"), firm},        {QStringLiteral("reg"), reg}};
    // Fields are appended, not merged, so a name already among the six above would stand in the
    // row twice.
    r.insert(r.end(), more.begin(), more.end());
    h.insert(QStringLiteral("s_internet"), r);
}

// Gathers the text of every column of every row, so a search for a clear credential finds it
// wherever it was stored, not just in its own field.
QString all_stored(house_fixture& h)
{
    QString text;
    h.session().read_rows(QStringLiteral("SELECT * FROM s_internet"), {}, [&](const std::vector<xbase::value>& r) {
        // Values that are not text are passed over; the bar after each value keeps neighbouring
        // columns from running together into a match that no single field holds.
        for (const auto& v : r)
            if (v.is_text())
                text += v.text() + u'|';
        return true;
    });
    return text;
}

}  // namespace

// QtTest runs each private slot as a test of its own and pairs block_rule with block_rule_data by
// name. Each test builds its own house_fixture, so no rows or key files pass from one to the next.
class test_channel_connections : public QObject {
    Q_OBJECT

private slots:
    // A credential is stored sealed, opens only on its own row and field, and its key file
    // is made for its owner alone; a file others may read is refused.
    void credentials()
    {
        house_fixture h;
        QString problem;
        const QByteArray clear("s3cret-Pass");
        // Sealing takes the row's id and the field's name along with the clear text, so it can
        // come before the row is stored. The result may be absent, with the reason in `problem`,
        // hence the check before it is dereferenced.
        const auto sealed = channel_credentials::seal(h.root(), QStringLiteral("A1"), QStringLiteral("in_passwd"), clear, problem);
        QVERIFY2(sealed, qPrintable(problem));
        QVERIFY(!sealed->contains(QString::fromLatin1(clear)));
        const QString key = QDir(h.root()).filePath(channel_credentials::key_file_name());
        // The mask leaves out the owner's own bits, which may be set; no read or write bit for
        // group or others may remain.
        QCOMPARE(QFile::permissions(key) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        const auto key_sealed = channel_credentials::seal(h.root(), QStringLiteral("A1"), QStringLiteral("passkey"), "k-123", problem);
        connection(h, QStringLiteral("A1"), QStringLiteral("book.example"), QStringLiteral("000042"), QStringLiteral("001"),
                   QStringLiteral("001"), QStringLiteral("W1"),
                   {{QStringLiteral("in_passwd"), xbase::value::memo(*sealed)}, {QStringLiteral("passkey"), xbase::value::memo(*key_sealed)}});
        // the same sealed text on another row
        connection(h, QStringLiteral("B2"), QStringLiteral("book.example"), QStringLiteral("000042"), QStringLiteral("001"),
                   QStringLiteral("001"), QStringLiteral("W1"), {{QStringLiteral("in_passwd"), xbase::value::memo(*sealed)}});
        // Both rows are stored by now, so the search covers the copied text on B2 as well.
        QVERIFY(!all_stored(h).contains(QStringLiteral("s3cret")));
        QVERIFY(!all_stored(h).contains(QStringLiteral("k-123")));

        db::cursor& c = h.session().open(QStringLiteral("s_internet"), QStringLiteral("t_internet"));
        c.set_order(QStringLiteral("lkey"));
        QVERIFY(c.seek(QStringLiteral("A1"), db::seek_mode::exact));
        // open gets the cursor and no id: the row the cursor stands on decides what is opened, so
        // each seek must come before its open.
        auto opened = channel_credentials::open(h.root(), c, QStringLiteral("in_passwd"), problem);
        QVERIFY2(opened, qPrintable(problem));
        QCOMPARE(*opened, clear);
        QCOMPARE(*channel_credentials::open(h.root(), c, QStringLiteral("passkey"), problem), QByteArray("k-123"));
        QCOMPARE(channel_credentials::shown(c.text(QStringLiteral("in_passwd"))), QStringLiteral("***"));
        // A field of blanks counts as holding no credential, so it shows as nothing instead of
        // stars.
        QCOMPARE(channel_credentials::shown(QStringLiteral("   ")), QString());

        QVERIFY(c.seek(QStringLiteral("B2"), db::seek_mode::exact));
        // B2 holds the very text that has just opened on A1, so only the row it stands on can make
        // it fail.
        QVERIFY(!channel_credentials::open(h.root(), c, QStringLiteral("in_passwd"), problem));
        // B2 was stored without a passkey. An empty field is no failure: the result is present and
        // holds an empty array, unlike the absent result above.
        QVERIFY(channel_credentials::open(h.root(), c, QStringLiteral("passkey"), problem)->isEmpty());

        // a copy's credential sealed again for its id opens there
        const auto resealed = channel_credentials::reseal(h.root(), *sealed, QStringLiteral("A1"), QStringLiteral("B2"),
                                                          QStringLiteral("in_passwd"), problem);
        QVERIFY2(resealed, qPrintable(problem));
        // The replaced value is opened from the cursor with no save in between, and revert_all
        // then drops it.
        c.replace(QStringLiteral("in_passwd"), xbase::value::memo(*resealed));
        QCOMPARE(*channel_credentials::open(h.root(), c, QStringLiteral("in_passwd"), problem), clear);
        c.revert_all();

        // a key file others may read counts as no key
        QVERIFY(QFile::setPermissions(key, QFile::permissions(key) | QFileDevice::ReadOther));
        // The cursor still stands on B2. A1's text opened before, so the changed permission of the
        // key file is all that can refuse it now.
        QVERIFY(c.seek(QStringLiteral("A1"), db::seek_mode::exact));
        QVERIFY(!channel_credentials::open(h.root(), c, QStringLiteral("in_passwd"), problem));
        QVERIFY(problem.contains(QStringLiteral("others")));
        QVERIFY(!channel_credentials::seal(h.root(), QStringLiteral("A3"), QStringLiteral("in_passwd"), clear, problem));
        // and another installation's key opens nothing
        QVERIFY(QFile::remove(key));
        // With the file gone, sealing works again under a new key. It has to run before the open
        // below, which then meets a different key and not a missing one.
        QVERIFY(channel_credentials::seal(h.root(), QStringLiteral("A3"), QStringLiteral("in_passwd"), clear, problem));
        QVERIFY(!channel_credentials::open(h.root(), c, QStringLiteral("in_passwd"), problem));
    }

    // The block rule: which stored rows a new or moved row meets, and which of house,
    // organisation and allotment it differs in.
    void block_rule_data()
    {
        // block_rule fetches these columns by name, so the names here and in its QFETCH lines must
        // agree.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("house");
        QTest::addColumn<QString>("org");
        QTest::addColumn<QString>("firm");
        QTest::addColumn<QString>("reg");
        QTest::addColumn<QString>("refused");  // the rules raised, joined by ","
        QTest::newRow("same house and allotment") << "book.example" << "000042" << "001" << "001" << "W1" << "";
        QTest::newRow("another house") << "book.example" << "000042" << "001" << "002" << "W1" << "firm_eq";
        QTest::newRow("another organisation") << "book.example" << "000042" << "002" << "001" << "W1" << "org_eq";
        QTest::newRow("another allotment") << "book.example" << "000042" << "001" << "001" << "W2" << "reg_eq";
        // The expected text is compared as one string, so it also fixes the order in which
        // differences reports: organisation, house, allotment.
        QTest::newRow("all three") << "book.example" << "000042" << "002" << "002" << "W2" << "org_eq,firm_eq,reg_eq";
        // Organisation, house and allotment all differ from the stored rows, yet nothing is
        // raised, because 000043 shares no block with 000042.
        QTest::newRow("another channel house is another block") << "book.example" << "000043" << "002" << "002" << "W2" << "";
        QTest::newRow("another server is another block") << "other.example" << "000042" << "002" << "002" << "W2" << "";
    }
    void block_rule()
    {
        QFETCH(QString, server);
        QFETCH(QString, house);
        QFETCH(QString, org);
        QFETCH(QString, firm);
        QFETCH(QString, reg);
        QFETCH(QString, refused);
        house_fixture h;
        connection(h, QStringLiteral("A1"), QStringLiteral("book.example"), QStringLiteral("000042"), QStringLiteral("001"),
                   QStringLiteral("001"), QStringLiteral("W1"));
        // A second row of the same block, with is_reser set; a conflict must still name A1.
        connection(h, QStringLiteral("A2"), QStringLiteral("book.example"), QStringLiteral("000042"), QStringLiteral("001"),
                   QStringLiteral("001"), QStringLiteral("W1"), {{QStringLiteral("is_reser"), QStringLiteral("C")}});
        // No stored row has the id NEW, so neither can be taken for the row itself.
        const channel_blocks::member row{QStringLiteral("NEW"), server, house, org, firm, reg};
        const auto other = channel_blocks::conflict(h.session(), row);
        QStringList rules;
        if (other) {
            // The id comes back at its field's width: "A1" and four blanks.
            QCOMPARE(other->id, xbase::padr(QStringLiteral("A1"), 6));
            for (const auto& d : channel_blocks::differences(row, *other))
                rules << d.rule;
        }
        QCOMPARE(rules.join(u','), refused);
        // a row is never in conflict with itself
        const channel_blocks::member self{QStringLiteral("A1"), QStringLiteral("book.example"), QStringLiteral("000042"),
                                          QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("W1")};
        // Two stored rows have this server and channel house, but the block counts one for A1.
        QCOMPARE(int(channel_blocks::block_of(h.session(), self).size()), 1);
    }

    // A changed house or allotment goes to every row of the block, stored only with the
    // save that stores the row; rows of other blocks keep theirs.
    void carried_to_the_block()
    {
        house_fixture h;
        connection(h, QStringLiteral("A1"), QStringLiteral("book.example"), QStringLiteral("000042"), QStringLiteral("001"),
                   QStringLiteral("001"), QStringLiteral("W1"));
        connection(h, QStringLiteral("A2"), QStringLiteral("book.example"), QStringLiteral("000042"), QStringLiteral("001"),
                   QStringLiteral("001"), QStringLiteral("W1"));
        connection(h, QStringLiteral("A3"), QStringLiteral("book.example"), QStringLiteral("000042"), QStringLiteral("001"),
                   QStringLiteral("001"), QStringLiteral("W1"));
        // Same server but channel house 000099, so this row must come through both passes
        // unchanged.
        connection(h, QStringLiteral("B1"), QStringLiteral("book.example"), QStringLiteral("000099"), QStringLiteral("001"),
                   QStringLiteral("001"), QStringLiteral("W1"));
        // Table buffering holds the changes to several rows until save or revert_all, which lets
        // the first carry be undone whole.
        db::cursor& rows = h.session().open(QStringLiteral("s_internet"), QStringLiteral("t_block"), db::buffering::table);
        // A2 as edited, with house 002 and allotment W7; its stored row still says 001 and W1.
        const channel_blocks::member edited{QStringLiteral("A2"), QStringLiteral("book.example"), QStringLiteral("000042"),
                                            QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("W7")};
        // The two rows are A1 and A3: the edited row is not counted, and B1 lies outside the
        // block.
        QCOMPARE(channel_blocks::carry(rows, edited, QStringLiteral("CLERK")), 2);
        rows.revert_all();
        // Reads with a query instead of the buffered cursor, so it shows what is stored. Each row
        // becomes id:firm:reg, as in "A1:001:W1".
        auto regs = [&h] {
            QStringList out;
            h.session().read_rows(QStringLiteral("SELECT id, firm, reg FROM s_internet ORDER BY id"), {}, [&](const std::vector<xbase::value>& r) {
                out << r[0].text().trimmed() + u':' + r[1].text() + u':' + r[2].text().trimmed();
                return true;
            });
            return out.join(u' ');
        };
        QCOMPARE(regs(), QStringLiteral("A1:001:W1 A2:001:W1 A3:001:W1 B1:001:W1"));
        // The revert dropped the first carry, so it is made again before the save.
        channel_blocks::carry(rows, edited, QStringLiteral("CLERK"));
        rows.save();
        // A2 keeps 001 and W1 because carry leaves the edited row to the caller, whose own save
        // must store it.
        QCOMPARE(regs(), QStringLiteral("A1:002:W7 A2:001:W1 A3:002:W7 B1:001:W1"));
    }
};

// Runs without a GUI application, so tests added here cannot create widgets.
QTEST_GUILESS_MAIN(test_channel_connections)
#include "test_channel_connections.moc"
