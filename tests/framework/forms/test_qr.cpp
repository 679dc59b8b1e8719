// QR images: drawn locally for every size and length, read back by a QR decoder; the
// limits of size and type, the file names, the private folder.
#include <QtTest>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "framework/forms/f_qr.h"

namespace {

QString strip_newline(QString s)
{
    while (s.endsWith(u'\n'))
        s.chop(1);
    return s;
}

}  // namespace

class test_qr : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QFAIL("zbarimg (zbar-tools) is needed to read the images back");
    }

    void decodes_back_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("type");
        QTest::newRow("short, small, BMP") << QStringLiteral("R 4711 EUR 123.45") << 4 << 0;
        QTest::newRow("255 characters at 12, PNG") << QString(255, u'A') << 12 << 2;
        QTest::newRow("256 characters at 12, JPG") << QString(256, u'B') << 12 << 1;
        QTest::newRow("large, short text") << QStringLiteral("https://example.invalid/r?id=1") << 13 << 2;
        QTest::newRow("code-page text") << QStringLiteral("Müller Straße 5") << 4 << 2;
    }
    void decodes_back()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(int, type);
        f_qr qr;
        const QString file = qr.qrbarcodeimage(text, {}, size, type);
        QVERIFY(QFileInfo::exists(file));
        QProcess p;
        p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), file});
        QVERIFY(p.waitForFinished(20000));
        // The symbol holds the text's single-byte form.
        QCOMPARE(strip_newline(QString::fromLatin1(p.readAllStandardOutput())), text);
    }

    void image_sizes()
    {
        // 33 pixels a size step for the smallest symbols.
        QCOMPARE(f_qr::render(QStringLiteral("HELLO"), 2, 0).width(), 66);
        QCOMPARE(f_qr::render(QStringLiteral("HELLO"), 4, 0).width(), 132);
        QCOMPARE(f_qr::render(QStringLiteral("HELLO"), 12, 0).width(), 396);
        QCOMPARE(f_qr::render(QString(256, u'x'), 12, 0).width(), 114);
        QCOMPARE(f_qr::long_text_pixels(586), 162);
        QCOMPARE(f_qr::long_text_pixels(587), 531);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, f_qr::render(QString(5000, u'x'), 4, 0));
    }

    void limits_and_names()
    {
        QTemporaryDir dir;
        f_qr qr;
        QVERIFY(qr.qrbarcodeimage(QStringLiteral("A"), {}, 0, 5).endsWith(QStringLiteral(".PNG")));
        QVERIFY(qr.qrbarcodeimage(QStringLiteral("A"), {}, 150, -1).endsWith(QStringLiteral(".BMP")));
        QCOMPARE(QImage(qr.qrbarcodeimage(QStringLiteral("A"), {}, 0, 2)).width(), 66);  // size 0 -> 2
        const QString named = qr.qrbarcodeimage(QStringLiteral("A"), dir.filePath(QStringLiteral("new/qr.txt")), 4, 1);
        QCOMPARE(named, dir.filePath(QStringLiteral("new/qr.JPG")));
        QVERIFY(QFileInfo::exists(named));
    }

    void private_folder_goes_with_the_object()
    {
        QString folder;
        QString own;
        QTemporaryDir dir;
        {
            f_qr qr;
            folder = qr.ctemppath;
            QVERIFY(!QFileInfo::exists(folder));  // made on first use only
            qr.qrbarcodeimage(QStringLiteral("A"));
            qr.qrbarcodeimage(QStringLiteral("B"));
            own = qr.qrbarcodeimage(QStringLiteral("C"), dir.filePath(QStringLiteral("keep")));
            QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
        }
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QFileInfo::exists(own));  // a caller's own file stays
        QVERIFY(!f_qr::emptyfolder(QString()));
        QVERIFY(!f_qr::emptyfolder(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(f_qr::emptyfolder(dir.path()));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(test_qr)
#include "test_qr.moc"
