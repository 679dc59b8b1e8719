// The declarations in data/ are readable, and an installation made from them opens every
// table with every tag.
#include <QTemporaryDir>
#include <QtTest>

#include "data/schema_loader.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"

class test_db_data : public QObject {
    Q_OBJECT
private slots:
    void creates_installation();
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

QTEST_GUILESS_MAIN(test_db_data)
#include "test_db_data.moc"
