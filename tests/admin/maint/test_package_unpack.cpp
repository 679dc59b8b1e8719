// Update packages taken apart: which names are packages, a sound archive unpacked with or
// without its folders and over older files, and archives that would write outside the target
// (a ".." part, an absolute name, a drive letter, a link) refused whole, leaving the target
// as it was; a damaged archive likewise.
#include <QtTest>

#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "engines/admin/package_unpack.h"

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

// When link is true, data holds the link's target path instead of file contents. The name is a
// borrowed pointer, so its text must outlive the call to make_zip.
struct entry {
    const char* name;
    QByteArray data;
    bool link = false;
};

// Writes the entries in the order given, so a test decides what the unpacker meets first. An
// existing archive of the same name is replaced.
QString make_zip(const QString& folder, const char* name, const std::vector<entry>& entries)
{
    const QString path = QDir(folder).filePath(s(name));
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (const entry& e : entries) {
        // libzip takes ownership through the last argument of zip_source_buffer and releases the
        // block with free(), so it must come from malloc. The extra byte keeps the request above
        // zero for an empty entry such as "bin/".
        auto* copy = static_cast<char*>(malloc(size_t(e.data.size()) + 1));
        memcpy(copy, e.data.constData(), size_t(e.data.size()));
        zip_source_t* src = zip_source_buffer(za, copy, zip_uint64_t(e.data.size()), 1);
        const zip_int64_t i = zip_file_add(za, e.name, src, ZIP_FL_ENC_UTF_8);
        // The upper 16 bits of the external attributes carry the Unix mode: S_IFLNK | 0777 is
        // 0xA1FF, stored as 0xA1FF0000. That mode is what turns the entry into a symbolic link.
        if (e.link)
            zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // libzip reads the sources and writes the archive only here, so the file is not complete
    // before this call.
    zip_close(za);
    return path;
}

// The marker text keeps an absent file distinct from an empty one when contents are compared.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

// Qt Test runs each plain slot once per row of the slot with the same name plus "_data". Tests
// that touch the disk build their own temporary folder, so none depends on another's files.
class test_package_unpack : public QObject {
    Q_OBJECT

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("data package") << s("prices2031.zip") << true;
        QTest::newRow("program package, any case") << s("FUPD_2.10-1.ZIP") << true;
        QTest::newRow("not a zip") << s("prices.rar") << false;
        QTest::newRow("folder part") << s("../prices.zip") << false;
        QTest::newRow("blank") << s("my prices.zip") << false;
        QTest::newRow("hidden") << s(".zip") << false;
        QTest::newRow("backslash") << s("a\\b.zip") << false;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QCOMPARE(engines::admin::package_name_ok(name), ok);
    }

    void sound_archive()
    {
        QTemporaryDir dir;
        // "bin/" follows the file inside it, so the folder entry is met when that folder is
        // already needed.
        const QString zip = make_zip(dir.path(), "fupd1.zip", {{"bin/tool.txt", "new"}, {"readme.txt", "hello"}, {"bin/", ""}});
        const QString program = dir.filePath(s("program"));
        QDir().mkpath(program + s("/bin"));
        QFile old(program + s("/bin/tool.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        const engines::admin::unpack_result kept = engines::admin::unpack_package(zip, program, true);
        QVERIFY2(kept.ok, qPrintable(kept.message));
        QCOMPARE(read(program + s("/bin/tool.txt")), QByteArray("new"));
        QCOMPARE(read(program + s("/readme.txt")), QByteArray("hello"));
        // A data package's files all at the top of the package folder; no staging left.
        const QString customa = dir.filePath(s("customa"));
        const engines::admin::unpack_result flat = engines::admin::unpack_package(zip, customa, false);
        QVERIFY(flat.ok);
        QCOMPARE(read(customa + s("/tool.txt")), QByteArray("new"));
        // The two are tool.txt and readme.txt; a "bin" folder or a hidden leftover would raise the
        // count.
        QCOMPARE(QDir(customa).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
    }

    void escaping_archives_data()
    {
        QTest::addColumn<QString>("bad");
        QTest::addColumn<bool>("link");
        QTest::newRow("dot-dot") << s("../../escape.txt") << false;
        // From program/bin the two steps up end beside the program folder, although the name
        // starts harmlessly.
        QTest::newRow("inner dot-dot") << s("bin/../../escape.txt") << false;
        QTest::newRow("absolute") << s("/tmp/escape.txt") << false;
        QTest::newRow("drive letter") << s("C:/escape.txt") << false;
        QTest::newRow("backslashes") << s("..\\escape.txt") << false;
        QTest::newRow("link") << s("bin/link") << true;
    }
    void escaping_archives()
    {
        QFETCH(QString, bad);
        QFETCH(bool, link);
        QTemporaryDir dir;
        // Keeps the bytes alive that the entry's name points to.
        const QByteArray name = bad.toUtf8();
        // The good entry comes first, so an unpacker that wrote while still checking would leave
        // good.txt behind. Without the link flag, "/etc/passwd" is just the entry's contents.
        const QString zip = make_zip(dir.path(), "fupd2.zip", {{"good.txt", "fine"}, {name.constData(), "/etc/passwd", link}});
        const QString program = dir.filePath(s("program"));
        const engines::admin::unpack_result r = engines::admin::unpack_package(zip, program, true);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, -1);
        // The message is the offending entry's name exactly as the archive spells it, backslashes
        // included.
        QCOMPARE(r.message, bad);
        // Nothing of it was written, inside or outside.
        QVERIFY(!QFile::exists(program + s("/good.txt")));
        QVERIFY(!QFile::exists(dir.filePath(s("escape.txt"))));
        QVERIFY(!QFile::exists(program + s("/bin/link")));
    }

    void damaged_archive()
    {
        QTemporaryDir dir;
        const QString zip = make_zip(dir.path(), "data.zip", {{"hqpar.dbc", QByteArray(5000, 'x')}});
        QFile f(zip);
        // ReadWrite keeps the existing bytes; WriteOnly alone would truncate the archive.
        QVERIFY(f.open(QIODevice::ReadWrite));
        // A local header is 30 bytes plus the 9 of "hqpar.dbc", so the zeros begin about where the
        // packed data does. As 5000 equal bytes deflate to very few, 200 zeros also run over the
        // directory behind them.
        f.seek(40);
        f.write(QByteArray(200, '\0'));
        f.close();
        const QString customa = dir.filePath(s("customa"));
        const engines::admin::unpack_result r = engines::admin::unpack_package(zip, customa, false);
        QVERIFY(!r.ok);
        QVERIFY(!QFile::exists(customa + s("/hqpar.dbc")));
    }
};

QTEST_MAIN(test_package_unpack)
#include "test_package_unpack.moc"
