// The declarations in data/ are readable, an installation made from them opens every
// table with every tag, and its seed rows hold each record key once.
#include <QDir>
#include <QFile>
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
    void seed_texts_fit_their_fields();
    void text_rows_are_named_in_lower_case();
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

    // A blank composed without a session is the one an installed cursor pads to.
    for (const auto& [table, field] : {std::pair{"s_reser", "ident"}, {"s_guest", "guest"}, {"s_reser_hq", "room"}, {"c_user", "usercode"}})
        QCOMPARE(data::schema_loader::blank_of(QLatin1String(table), QLatin1String(field)),
                 s.padded(QLatin1String(table), QLatin1String(field), {}));
    QVERIFY_THROWS_EXCEPTION(db::error, data::schema_loader::blank_of(QStringLiteral("s_reser"), QStringLiteral("no_such")));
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

// A text of the seed or the demo longer than its field is stored cut (a message or a
// description a form then shows without its end): every text fits its field whole. The
// fields of a record key are names, cut to their width as every lookup cuts them.
void test_db_data::seed_texts_fit_their_fields()
{
    QTemporaryDir dir;
    std::shared_ptr<db::installation> inst = data::schema_loader::open(dir.path());
    QStringList cut;
    const auto check_file = [&](const QString& table, const QString& file) {
        const db::table_def* def = inst->tables().find(table);
        QFile f(file);
        if (!def || !f.open(QIODevice::ReadOnly))
            return;
        QStringList lines = QString::fromUtf8(f.readAll()).remove(u'\r').split(u'\n');
        if (lines.isEmpty())
            return;
        const QStringList names = lines.takeFirst().split(u'\t');
        // the fields of the record key are names cut as every lookup cuts them
        QStringList key;
        if (const db::tag_def* lkey = def->tag(QStringLiteral("lkey")))
            for (const QString& part : lkey->key.split(u'+'))
                key << part.trimmed().toLower();
        for (int ln = 0; ln < lines.size(); ++ln) {
            const QStringList vals = lines[ln].split(u'\t');
            for (int i = 0; i < names.size() && i < vals.size(); ++i) {
                const int at = def->field_index(names[i].trimmed());
                if (at < 0)
                    continue;
                const db::field_def& fd = def->field(at);
                // an escape (a backslash and its letter) is one character
                QString v;
                for (qsizetype k = 0; k < vals[i].size(); ++k) {
                    if (vals[i][k] == u'\\' && k + 1 < vals[i].size())
                        ++k;
                    v += vals[i][k];
                }
                v = xbase::rtrim(v);
                if (fd.type == xbase::kind::text && v.size() > fd.width && !key.contains(fd.name))
                    cut << QStringLiteral("%1 line %2: %3 (%4 of %5): %6")
                               .arg(QDir(data::schema_loader::data_dir()).relativeFilePath(file))
                               .arg(ln + 2)
                               .arg(fd.name)
                               .arg(v.size())
                               .arg(fd.width)
                               .arg(v);
            }
        }
    };
    for (const char* set : {"/seed", "/demo"}) {
        const QDir root(data::schema_loader::data_dir() + QLatin1String(set));
        for (const QString& database : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QDir d(root.filePath(database));
            for (const QFileInfo& t : d.entryInfoList({QStringLiteral("*.tsv")}, QDir::Files))
                check_file(t.completeBaseName(), t.filePath());
            for (const QString& table : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                for (const QFileInfo& t : QDir(d.filePath(table)).entryInfoList({QStringLiteral("*.tsv")}, QDir::Files))
                    check_file(table, t.filePath());
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(QString::number(cut.size()) + QStringLiteral(" cut:\n") + cut.join(u'\n')));
}


// Every lookup of a text row writes the form and the control in lower case (the buttons'
// captions, the prompts), so a row named in capitals is never found: the control shows its
// fallback in place of the text.
void test_db_data::text_rows_are_named_in_lower_case()
{
    QStringList found;
    for (const QString& root : {QStringLiteral("/seed/hqfix/c_label"), QStringLiteral("/demo/hqfix/c_label")}) {
        QDir dir(data::schema_loader::data_dir() + root);
        for (const QString& name : dir.entryList({QStringLiteral("*.tsv")}, QDir::Files)) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(f.readAll()).remove(u'\r').split(u'\n');
            const QStringList head = lines.value(0).split(u'\t');
            const int form = int(head.indexOf(QStringLiteral("form"))), field = int(head.indexOf(QStringLiteral("field")));
            QVERIFY2(form >= 0 && field >= 0, qPrintable(name));
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QStringList cells = lines[i].split(u'\t');
                for (int c : {form, field})
                    if (c < cells.size() && cells[c] != cells[c].toLower())
                        found << name + u' ' + cells.mid(0, field + 1).join(u' ');
            }
        }
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral(", "))));
}

QTEST_GUILESS_MAIN(test_db_data)
#include "test_db_data.moc"
