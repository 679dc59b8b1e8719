// The small utility classes: key/value map, tag/value list, message placeholders and raw
// printer output (through the folder backend of the raw printer layer), user passwords and
// the ranks of printer rules.
#include <QTemporaryDir>
#include <QtTest>

#include "framework/f_string.h"
#include "framework/nelv_list.h"
#include "framework/nelv_mapping.h"
#include "framework/printdev.h"
#include "framework/printer_rule.h"
#include "framework/user_password.h"
#include "platform/os/raw_printer.h"
#include "platform/xbase/convert.h"

using xbase::value;

namespace {
value num(int n) { return value(xbase::decimal(n)); }
QString text_of(const value& v) { return xbase::to_text(v); }
}  // namespace

class test_utilities : public QObject {
    Q_OBJECT

private slots:
    void mapping();
    void mapping_walk_data();
    void mapping_walk();
    void list_growth_and_search();
    void list_windows();
    void fill_out_data();
    void fill_out();
    void kill_newlines();
    void raw_printing();
    void printer_names_data();
    void printer_names();
    void password_codes_data();
    void password_codes();
    void password_test_data();
    void password_test();
    void printer_rule_rank_data();
    void printer_rule_rank();
};

void test_utilities::mapping()
{
    nelv_mapping m(num(0));
    QCOMPARE(text_of(m.get(value(QStringLiteral("x")))), QStringLiteral("0"));
    m.set(value(QStringLiteral("a")), num(1));
    m.set(value(QStringLiteral("b")), num(2));
    m.set(value(QStringLiteral("a  ")), num(5));  // trailing blanks: the same key
    QCOMPARE(m.size(), 2);
    QCOMPARE(text_of(m.get(value(QStringLiteral("a")))), QStringLiteral("5"));
    m.remove(value(QStringLiteral("a")));
    QCOMPARE(m.get_position(value(QStringLiteral("b"))), 1);
    QCOMPARE(m.size(), 1);
    m.remove(value(QStringLiteral("zz")));  // missing: nothing changes
    QCOMPARE(m.size(), 1);

    for (int i = 0; i < 11; ++i)
        m.set(num(100 + i), num(i));
    QCOMPARE(m.size(), 12);
    QCOMPARE(m.capacity(), 20);

    m.clear();
    QVERIFY(!m.exist(value(QStringLiteral("b"))));
    QVERIFY(m.scan_key(value(QStringLiteral("b"))) > 0);  // stale contents stay in the arrays
    m.set(value(QStringLiteral("b")), num(9));
    QCOMPARE(m.get_position(value(QStringLiteral("b"))), 1);

    nelv_mapping sums(num(0));
    sums.add(value(QStringLiteral("n")), num(2));
    sums.add(value(QStringLiteral("n")), num(2));
    QCOMPARE(text_of(sums.get(value(QStringLiteral("n")))), QStringLiteral("4"));
    sums.add(value(QStringLiteral("t")), value(QStringLiteral("ab")));
    sums.add(value(QStringLiteral("t")), value(QStringLiteral("cd")));
    QCOMPARE(text_of(sums.get(value(QStringLiteral("t")))), QStringLiteral("abcd"));
    QVERIFY_THROWS_EXCEPTION(xbase::type_error, sums.add(value(QStringLiteral("t")), num(1)));
    QCOMPARE(sums.show_all().first(), QStringLiteral("1:  n  -  4"));

    sums.init(value(QStringLiteral("?")), 5);
    QCOMPARE(sums.size(), 0);
    QCOMPARE(sums.capacity(), 5);
}

void test_utilities::mapping_walk_data()
{
    QTest::addColumn<QString>("extra");     // "1,F,3": F = .F., - = omitted
    QTest::addColumn<QString>("expected");  // what each call receives after key and value
    QTest::newRow("false inside is passed") << "1,F,3" << "1,.F.,3";
    QTest::newRow("trailing false left out") << "1,F" << "1";
    QTest::newRow("omitted in the middle") << "1,-,3" << "1,.F.,3";
    QTest::newRow("none") << "" << "";
}

void test_utilities::mapping_walk()
{
    QFETCH(QString, extra);
    QFETCH(QString, expected);
    std::vector<std::optional<value>> args;
    for (const QString& a : extra.split(u',', Qt::SkipEmptyParts)) {
        if (a == u'F')
            args.emplace_back(value(false));
        else if (a == u'-')
            args.emplace_back(std::nullopt);
        else
            args.emplace_back(num(a.toInt()));
    }
    nelv_mapping m;
    m.set(value(QStringLiteral("k1")), num(1));
    m.set(value(QStringLiteral("k2")), num(2));
    QStringList calls;
    m.walk([&](const value& k, const value& v, const std::vector<value>& e) {
        QStringList parts;
        for (const value& x : e)
            parts << text_of(x);
        calls << text_of(k) + u'=' + text_of(v) + u':' + parts.join(u',');
    }, args);
    QCOMPARE(calls, (QStringList{QStringLiteral("k1=1:") + expected, QStringLiteral("k2=2:") + expected}));
}

void test_utilities::list_growth_and_search()
{
    nelv_list l;
    for (int i = 0; i < 51; ++i)
        l.add(QStringLiteral("t%1").arg(i), value(QString::number(i)));
    QCOMPARE(l.capacity(), 100);
    l.init();
    QCOMPARE(l.capacity(), 50);
    QCOMPARE(l.value_count(), 0);

    l.add(QStringLiteral("quota"), value(QStringLiteral("1")));
    l.add(QStringLiteral("other"), value(QStringLiteral("x")));
    l.add(QStringLiteral("quota"), value(QStringLiteral("2")));
    l.add(QStringLiteral("rtype2_1"), value(QStringLiteral("r")));
    l.add(QStringLiteral("rtype12_1"), value(QStringLiteral("s")));
    QCOMPARE(text_of(l.get(QStringLiteral("quota"))), QStringLiteral("1"));
    QCOMPARE(text_of(l.get_next(QStringLiteral("quota"))), QStringLiteral("2"));
    QCOMPARE(text_of(l.get_next(QStringLiteral("quota"))), QString());
    QCOMPARE(text_of(l.get_next(QStringLiteral("quota"))), QStringLiteral("1"));  // starts again at entry 1
    QCOMPARE(text_of(l.get(QStringLiteral("missing"), true)), QStringLiteral(".F."));
    QCOMPARE(text_of(l.get(QStringLiteral("missing"))), QString());
    QCOMPARE(text_of(l.get(QStringLiteral("rtype2,1"))), QStringLiteral("r"));
    QCOMPARE(text_of(l.get(QStringLiteral("rtype12_1"))), QStringLiteral("s"));
    QCOMPARE(text_of(l.get(QStringLiteral("Quota"))), QString());  // case counts
}

void test_utilities::list_windows()
{
    nelv_list l;
    const QString article = QStringLiteral("article");
    l.add(QStringLiteral("a"), value(QStringLiteral("0")));
    for (const char* v : {"1", "3"}) {
        l.add(article, value(QStringLiteral("START")));
        l.add(QStringLiteral("a"), value(QString::fromLatin1(v)));
        l.add(article, value(QStringLiteral("STOP")));
    }
    QCOMPARE(text_of(l.get(QStringLiteral("a"), false, true)), QStringLiteral("0"));  // no window: whole list
    QVERIFY(l.set_limit(article));
    QCOMPARE(text_of(l.get(QStringLiteral("a"), false, true)), QStringLiteral("1"));
    QCOMPARE(text_of(l.get_next(QStringLiteral("a"), false, true)), QString());  // bounded by the window's end
    // after a miss the next search starts at entry 1, before the window
    QCOMPARE(text_of(l.get_next(QStringLiteral("a"), false, true)), QStringLiteral("0"));
    QVERIFY(l.set_limit_next(article));
    QCOMPARE(text_of(l.get(QStringLiteral("a"), false, true)), QStringLiteral("3"));
    QVERIFY(!l.set_limit_next(article));
    QCOMPARE(l.limit_low(), 0);
    QCOMPARE(text_of(l.get(QStringLiteral("a"), false, true)), QStringLiteral("0"));
    QVERIFY(!l.set_limit(QStringLiteral("nothing")));
}

void test_utilities::fill_out_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("args");  // QString = text, int = number
    QTest::addColumn<QString>("expected");
    QTest::newRow("two texts") << "#1 of #2" << QVariantList{QStringLiteral("3"), QStringLiteral("7")} << "3 of 7";
    QTest::newRow("blanks dropped, number leaves marker") << "[#1] #2" << QVariantList{QStringLiteral("  a  "), 5} << "[a] #2";
    QTest::newRow("marker brought in is replaced") << "#1" << QVariantList{QStringLiteral("x#2"), QStringLiteral("y")} << "xy";
    QTest::newRow("every occurrence") << "#1-#1" << QVariantList{QStringLiteral("z")} << "z-z";
    QTest::newRow("omitted arguments") << "#3" << QVariantList{QStringLiteral("a")} << "#3";
}

void test_utilities::fill_out()
{
    QFETCH(QString, format);
    QFETCH(QVariantList, args);
    QFETCH(QString, expected);
    std::vector<value> values;
    for (const QVariant& a : args)
        values.push_back(a.typeId() == QMetaType::QString ? value(a.toString()) : num(a.toInt()));
    QCOMPARE(f_string::fill_out(format, values), expected);
}

void test_utilities::kill_newlines()
{
    QCOMPARE(f_string::kill_newlines(QStringLiteral("a\r\nb\nc\r\n")), QStringLiteral("a b\nc "));
}

void test_utilities::raw_printing()
{
    QTemporaryDir spool;
    QVERIFY(QDir(spool.path()).mkdir(QStringLiteral("receipt")));
    os::raw_printer::config cfg;
    cfg.kind = os::raw_printer::backend::folder;
    cfg.folder = spool.path();
    const os::raw_printer::config before = os::raw_printer::configuration();
    os::raw_printer::configure(cfg);

    printdev unknown;
    unknown.cprintername = QStringLiteral("nosuch");
    QVERIFY(!unknown.oopen());
    QCOMPARE(unknown.nprnhandle, 0);
    QVERIFY(unknown.nopenerror != 0);
    QVERIFY(!unknown.oprintmem(QByteArray("x")));

    printdev p;
    QVERIFY(p.oclose());  // never opened: harmless
    p.cprintername = QStringLiteral("receipt");
    p.cdocname = QStringLiteral("Open Drawer");
    QVERIFY(p.oopen());
    QVERIFY(p.oisopen());
    QVERIFY(!p.oprintmem(QByteArray()));
    const QByteArray kick("\x1bp\x00\x19\xfa", 5);
    QVERIFY(p.oprintmem(kick));
    QVERIFY(p.oprintmem(QStringLiteral("\u00e9")));  // single-byte code page
    QTemporaryDir files;
    const QString empty = QDir(files.path()).filePath(QStringLiteral("empty.bin"));
    const QString big = QDir(files.path()).filePath(QStringLiteral("big.bin"));
    QFile(empty).open(QIODevice::WriteOnly);
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(65536, 'A'));
    }
    p.cfilename = empty;
    QVERIFY(!p.oprintfile());
    const int writes = p.spooler().writes();
    p.cfilename = big;
    QVERIFY(p.oprintfile());
    QCOMPARE(p.spooler().writes() - writes, 2);  // 65535 and 1
    const QString job = p.spooler().job_file();
    QVERIFY(p.oclose());
    QVERIFY(p.oclose());
    QVERIFY(!p.oprintmem(kick));

    QFile out(job);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), kick + QByteArray("\xe9") + QByteArray(65536, 'A'));
    QFile name(QString(job).replace(QLatin1String(".raw"), QLatin1String(".txt")));
    QVERIFY(name.open(QIODevice::ReadOnly));
    QCOMPARE(name.readAll(), QByteArray("Open Drawer\n"));
    os::raw_printer::configure(before);
}

void test_utilities::printer_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "EPSON_TM-T88" << true;
    QTest::newRow("option-like") << "-o" << false;
    QTest::newRow("path") << "../etc" << false;
    QTest::newRow("blank inside") << "a b" << false;
    QTest::newRow("control character") << "a\nb" << false;
    QTest::newRow("empty") << "" << false;
}

void test_utilities::printer_names()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(os::raw_printer::valid_name(name), valid);
}

// Digits of base 117, first digit highest: code1 = characters 4, level 2, 8, 10; code2 = 9, 2,
// level 1, 1; code3 = 6, 5, 3, 7 of the password padded to 10.
void test_utilities::password_codes_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("level");
    QTest::addColumn<qlonglong>("code1");
    QTest::addColumn<qlonglong>("code2");
    QTest::addColumn<qlonglong>("code3");
    QTest::newRow("short password padded") << "abc" << "10" << 51912464LL << 52598968LL << 51701279LL;
    QTest::newRow("codes above 116 count as 116, eleventh character unused")
        << "~~~~~~~~~~X" << "9" << 186238844LL << 187381817LL << 187388720LL;
}

void test_utilities::password_codes()
{
    QFETCH(QString, password);
    QFETCH(QString, level);
    QFETCH(qlonglong, code1);
    QFETCH(qlonglong, code2);
    QFETCH(qlonglong, code3);
    const framework::user_password::codes c = framework::user_password::codes_of(password, level);
    QCOMPARE(c.code1, code1);
    QCOMPARE(c.code2, code2);
    QCOMPARE(c.code3, code3);
}

void test_utilities::password_test_data()
{
    QTest::addColumn<bool>("hashed");  // the row holds a hash, else codes
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("level");  // the row's level when tested; set with "20"
    QTest::addColumn<bool>("accepted");
    for (const bool hashed : {true, false}) {
        const char* form = hashed ? "hash" : "codes";
        QTest::addRow("%s: same password", form) << hashed << "secret" << "20" << true;
        QTest::addRow("%s: padding blanks count for nothing", form) << hashed << "secret   " << "20" << true;
        QTest::addRow("%s: other password", form) << hashed << "Secret" << "20" << false;
        QTest::addRow("%s: level changed since", form) << hashed << "secret" << "30" << false;
    }
}

void test_utilities::password_test()
{
    QFETCH(bool, hashed);
    QFETCH(QString, typed);
    QFETCH(QString, level);
    QFETCH(bool, accepted);
    using framework::user_password;
    QString pwhash;
    user_password::codes stored;
    if (hashed) {
        pwhash = user_password::hash(QStringLiteral("secret"), QStringLiteral("20"));
        QVERIFY(pwhash.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(pwhash.size() <= 128);  // fits c_user.pwhash
        QVERIFY(pwhash != user_password::hash(QStringLiteral("secret"), QStringLiteral("20")));  // fresh salt
    } else {
        stored = user_password::codes_of(QStringLiteral("secret"), QStringLiteral("20"));
    }
    QCOMPARE(user_password::matches(typed, level, pwhash, stored), accepted);
}

void test_utilities::printer_rule_rank_data()
{
    QTest::addColumn<QString>("keys");  // computer, terminal client, system user, user code; "-" = blank
    QTest::addColumn<QString>("rank");
    QTest::newRow("all four (terminal session)") << "PC1 CL1 ANNA A" << " 1";
    QTest::newRow("console: no terminal client") << "PC1 - ANNA A" << " 3";
    QTest::newRow("computer and user code") << "PC1 - - A" << "10";
    QTest::newRow("terminal client alone") << "- CL1 - -" << "12";
    QTest::newRow("system user alone") << "- - ANNA -" << "13";
    QTest::newRow("user code alone") << "- - - A" << "14";
    QTest::newRow("computer alone") << "PC1 - - -" << "15";
    QTest::newRow("none: every session") << "- - - -" << "16";
    QTest::newRow("blanks count as empty") << "PC1 - ANNA  -" << " 6";
}

void test_utilities::printer_rule_rank()
{
    QFETCH(QString, keys);
    QFETCH(QString, rank);
    QStringList k = keys.split(u' ', Qt::SkipEmptyParts);
    for (QString& part : k)
        if (part == u'-')
            part = QStringLiteral("   ");
    QCOMPARE(framework::printer_rule::rank(k[0], k[1], k[2], k[3]), rank);
}

QTEST_GUILESS_MAIN(test_utilities)
#include "test_utilities.moc"
