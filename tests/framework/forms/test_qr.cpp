// QR images: drawn locally for every size and length, read back by a QR decoder; the
// limits of size and type, the file names, the private folder.
#include <QtTest>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "framework/forms/f_qr.h"
#include "framework/forms/qrcode.h"

namespace {

QString strip_newline(QString s)
{
    while (s.endsWith(u'\n'))
        s.chop(1);
    return s;
}

QString decoded(const QString& file, const char* charset = "-Sbinary")
{
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QString::fromLatin1(charset), file});
    if (!p.waitForFinished(20000))
        return {};
    return strip_newline(QString::fromUtf8(p.readAllStandardOutput()));
}

// The error-correction level a symbol's format information carries (0 L, 1 M, 2 Q, 3 H),
// read from the modules beside the top-left finder: bits 14 and 13 of the format word sit in
// row 8, columns 0 and 1, under the mask 101010000010010.
int level_of(const QImage& img, int pixel_size)
{
    const auto dark = [&](int row, int col) {
        return qGray(img.pixel((4 + col) * pixel_size, (4 + row) * pixel_size)) < 128 ? 1 : 0;
    };
    const int bits = ((dark(8, 0) ^ 1) << 1) | dark(8, 1);  // L 01, M 00, Q 11, H 10
    static const int level[] = {1, 0, 3, 2};
    return level[bits];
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

    // The large symbols' drawer: the file in the output folder, the level, the pixel size.
    void createqrimage()
    {
        QTemporaryDir dir;
        struct qr_case {
            const char* name;
            QString folder, file;
            int ecc, pixel, level;
            QString written;
        };
        const QString with_slash = dir.path() + u'/', bare_folder = dir.path();
        const qr_case cases[] = {
            {"defaults: QRCode.PNG at level Q", with_slash, {}, 2, 1, 2, with_slash + QStringLiteral("QRCode.PNG")},
            {"level L, no slash", bare_folder, QStringLiteral("low.png"), 0, 3, 0, with_slash + QStringLiteral("low.png")},
            {"level M", with_slash, QStringLiteral("m.bmp"), 1, 2, 1, with_slash + QStringLiteral("m.bmp")},
            {"level H, pixel size 0 is 1", with_slash, QStringLiteral("h.PNG"), 3, 0, 3, with_slash + QStringLiteral("h.PNG")},
        };
        const QString text = QStringLiteral("https://checkin.example.invalid/r?id=4711&h=B\u00fcr");
        for (const qr_case& c : cases) {
            qrcode q;
            q.cOutputDirectory = c.folder;
            const QString file = q.createqrimage(text, c.file, c.ecc, c.pixel);
            QVERIFY2(file == c.written, c.name);
            const QImage img(file);
            QVERIFY2(!img.isNull(), c.name);
            const int px = c.pixel <= 0 ? 1 : c.pixel;
            QVERIFY2(img.width() % px == 0 && (img.width() / px - 8 - 21) % 4 == 0, c.name);
            QVERIFY2(level_of(img, px) == c.level, c.name);
            // the decoder wants modules of a few pixels: it reads an enlarged copy
            const QString copy = dir.filePath(QStringLiteral("read.png"));
            QVERIFY(img.scaled(img.width() * 4 / px, img.height() * 4 / px).save(copy));
            QCOMPARE(decoded(copy), text);
        }
        // f_qr's large symbols keep the level their caller names, L when none
        f_qr qr;
        QCOMPARE(level_of(QImage(qr.qrbarcodeimage(text, {}, 20, f_qr::png)), 1), 0);
        QCOMPARE(level_of(QImage(qr.qrbarcodeimage(text, {}, 20, f_qr::png, 3)), 1), 3);
        // an image that is not written is an error, never a missing file handed on
        qrcode q;
        q.cOutputDirectory = dir.filePath(QStringLiteral("missing/folder"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, q.createqrimage(text));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, q.createqrimage(text, QStringLiteral("x.unknownformat")));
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
