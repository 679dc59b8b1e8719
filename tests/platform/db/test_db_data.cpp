// The declarations in data/ are readable, an installation made from them opens every
// table with every tag, and its seed rows hold each record key once.
#include <QTemporaryDir>
#include <QtTest>

#include "data/schema_loader.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

class test_db_data : public QObject {
    Q_OBJECT
private slots:
    void creates_installation();
    void seed_keys_are_unique_data();
    void seed_keys_are_unique();
};

void test_db_data::creates_installation()
{
    QTemporaryDir dir;
    std::shared_ptr<db::installation> inst;
    try {
        inst = data::schema_loader::open(dir.path());
    } catch (const db::error& e) {
        QFAIL(qPrintable(e.message()));
    }
    QVERIFY(db::installation::exists(dir.path()));
    QVERIFY(!inst->tables().tables().empty());
    db::session s(inst);
    for (const db::table_def& t : inst->tables().tables()) {
        if (t.name().startsWith(u"w_"))
            continue;  // templates of work cursors
        db::cursor& c = s.open(t.name());
        for (const db::tag_def& tag : t.tags()) {
            c.set_order(tag.name);
            c.go_top();
        }
        s.close(t.name());
    }
    // Once made, the installation is up to date.
    QVERIFY(!data::schema_loader::prepare(*inst).changed());
}

// The seed rows of an area lie in files of their own, and the demo's rows go on top of them; a
// key written in two files gives two records of one key (the code editor would refuse the
// second), which text a form shows then depends on the order the rows are read, and a walk
// over a code list that goes on after the code it returned last never ends.
void test_db_data::seed_keys_are_unique_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("seed") << false;
    QTest::newRow("seed and demo") << true;
}

void test_db_data::seed_keys_are_unique()
{
    QFETCH(bool, demo);
    QTemporaryDir dir;
    std::shared_ptr<db::installation> inst = data::schema_loader::open(dir.path());
    if (demo)
        data::schema_loader::add_rows(inst, data::schema_loader::data_dir() + QStringLiteral("/demo"));
    db::session s(inst);
    QStringList doubled;
    for (const db::table_def& t : inst->tables().tables()) {
        const db::tag_def* lkey = t.tag(QStringLiteral("lkey"));
        if (!lkey || t.name().startsWith(u"w_"))
            continue;
        std::vector<int> parts;
        for (const QString& f : lkey->key.split(u'+')) {
            const int i = t.field_index(f.trimmed());
            if (i < 0) {
                parts.clear();
                break;  // a key with functions: not a plain record key
            }
            parts.push_back(i);
        }
        if (parts.empty())
            continue;
        db::cursor& c = s.open(t.name());
        c.set_order(QStringLiteral("lkey"));
        std::vector<xbase::value> last;
        for (bool on = c.go_top(); on && !c.eof(); on = c.skip()) {
            std::vector<xbase::value> key;
            QStringList shown;
            for (int i : parts) {
                xbase::value v = c.get(i);
                if (v.is_text())
                    v = xbase::value(xbase::rtrim(v.text()));
                shown << (v.is_text() ? v.text() : QStringLiteral("?"));
                key.push_back(std::move(v));
            }
            if (key == last)
                doubled << t.name() + u' ' + shown.join(u'|');
            last = std::move(key);
        }
        s.close(t.name());
    }
    QVERIFY2(doubled.isEmpty(), qPrintable(doubled.join(QStringLiteral(", "))));
}

QTEST_GUILESS_MAIN(test_db_data)
#include "test_db_data.moc"
