// The parameter package form: export and import through its buttons with the summary
// asked before anything is written, the refusals (level, house, folder, missing package),
// the editors opened on a package by form name, and its keys.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QTemporaryDir>

#include "articles/articles_forms.h"
#include "articles/w_items.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

using engines::common::param_package;
using fixtures::house_fixture;

namespace {

fixtures::row r(std::initializer_list<std::pair<const char*, xbase::value>> fields)
{
    fixtures::row out;
    for (const auto& [name, v] : fields)
        out.emplace_back(QString::fromLatin1(name), v);
    return out;
}

long long count(db::session& s, const QString& sql)
{
    long long n = -1;
    s.read_rows(sql, {}, [&](const std::vector<xbase::value>& row) {
        n = row[0].number().to_int();
        return false;
    });
    return n;
}

struct desk : fixtures::form_desk {
    QTemporaryDir pack;
    explicit desk(const char* level = "30")
    {
        h.house();
        h.house_of(QStringLiteral("001"), QStringLiteral("002"), {{QStringLiteral("descript"), QStringLiteral("Second house")}});
        h.insert(QStringLiteral("s_article"), r({{"article", "ROOM"}, {"artd1", "Room night"}}));
        h.insert(QStringLiteral("s_suppli"), r({{"suppli", "       1"}, {"name1", "Bakery"}}));
        fixtures::sign_on();
        framework::g().user.g_seclevel = QString::fromLatin1(level);
        ready();
    }
    std::unique_ptr<articles::w_items> open(const QString& folder)
    {
        auto f = std::make_unique<articles::w_items>();
        f->start();
        f->i_dir->set_value(xbase::value(folder));
        return f;
    }
};

void choose_house(articles::w_items& f, const QString& firm)
{
    const int i = f.i_firm->findData(firm);
    QVERIFY(i >= 0);
    f.i_firm->setCurrentIndex(i);
    emit f.i_firm->activated(i);
}

}  // namespace

class test_w_items : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { articles::register_forms(); }

    // New package, then an import into the second house: each asks with the summary of
    // what it is about to write; "No" writes nothing.
    void export_and_import_ask_first()
    {
        desk d;
        auto f = d.open(d.pack.path());
        QCOMPARE(f->cfirm, QStringLiteral("001"));
        QVERIFY(f->i_cua->isChecked() && f->i_cur->isChecked());  // the rules' defaults
        d.answer = 2;
        f->cmdnew_click();
        QVERIFY(!f->written);
        QVERIFY(!QFileInfo::exists(d.pack.path() + QStringLiteral("/hqpar.db")));
        QCOMPARE(d.told.size(), 1);
        QVERIFY2(d.told.last().contains(QStringLiteral("1 articles")) && d.told.last().contains(QStringLiteral("1 suppliers"))
                     && d.told.last().contains(QStringLiteral("001/001")),
                 qPrintable(d.told.last()));
        d.answer = 1;
        f->cmdnew_click();
        QVERIFY(f->written);
        QCOMPARE(f->last.rows[param_package::articles], 1LL);

        choose_house(*f, QStringLiteral("002"));
        QCOMPARE(f->d_firm->text(), QStringLiteral("Second house"));
        d.answer = 2;
        f->cmdimport_click();
        QCOMPARE(count(d.h.session(), QStringLiteral("SELECT COUNT(*) FROM s_article WHERE firm = '002'")), 0LL);
        QVERIFY2(d.told.last().contains(QStringLiteral("house 001/002")), qPrintable(d.told.last()));
        d.answer = 1;
        f->cmdimport_click();
        QVERIFY(f->written);
        QCOMPARE(count(d.h.session(), QStringLiteral("SELECT COUNT(*) FROM s_article WHERE firm = '002'")), 1LL);
        QCOMPARE(count(d.h.session(), QStringLiteral("SELECT COUNT(*) FROM s_suppli WHERE firm = '002'")), 1LL);
    }

    // Below level "30" a user imports the sections ticked by default, which he cannot
    // change, into the house he chooses; export stays closed to him.
    void import_below_level_30()
    {
        desk d;
        auto f = d.open(d.pack.path());
        d.answer = 1;
        f->cmdnew_click();
        QVERIFY(f->written);
        framework::g().user.g_seclevel = QStringLiteral("20");
        auto g = d.open(d.pack.path());
        QVERIFY(!g->i_cua->isEnabled() && g->i_cua->isChecked());
        QVERIFY(g->cmdImport->isEnabled());
        choose_house(*g, QStringLiteral("002"));
        g->cmdimport_click();
        QVERIFY(g->written);
        QCOMPARE(count(d.h.session(), QStringLiteral("SELECT COUNT(*) FROM s_article WHERE firm = '002'")), 1LL);
        QCOMPARE(count(d.h.session(), QStringLiteral("SELECT COUNT(*) FROM s_suppli WHERE firm = '002'")), 1LL);
        const qsizetype told = d.told.size();
        g->cmdnew_click();
        QCOMPARE(d.told.size(), told + 1);
        QVERIFY2(d.told.last().contains(QStringLiteral("security level")), qPrintable(d.told.last()));
    }

    // What the form refuses, with its notice, writing nothing: a user below level "30"
    // (every action, whatever its button shows), no house, a refused folder, a folder
    // without a package for add, import and the editors.
    void refusals()
    {
        struct refusal_case {
            const char* name;
            const char* level;
            bool blank_house;
            int folder;  // 0 the package folder, 1 the installation's folder, 2 the data folder
            const char* told;
        };
        const std::vector<refusal_case> cases{
            {"below level 30", "29", false, 0, "security level"},
            {"no house", "30", true, 0, "house first"},
            {"program folder", "30", false, 1, "program folder"},
            {"data folder", "30", false, 2, "holds data"},
            {"no package yet", "30", false, 0, "holds no parameter package"},
        };
        for (const refusal_case& c : cases) {
            desk d(c.level);
            const QString folder = c.folder == 0 ? d.pack.path() : c.folder == 1 ? d.h.root() : d.h.root() + QStringLiteral("/DATA_VAR");
            QDir().mkpath(folder);
            auto f = d.open(folder);
            if (c.blank_house)
                f->cfirm = QStringLiteral("   ");
            const bool admin = QByteArray(c.level) >= "30";
            for (QWidget* w : std::initializer_list<QWidget*>{f->cmdNew, f->cmdAdd, f->i_cua, f->i_cdate})
                QCOMPARE(w->isEnabled(), admin);
            QVERIFY(f->i_dir->isEnabled());
            QVERIFY(f->cmdImport->isEnabled());  // every level imports
            const bool no_package = QByteArray(c.name) == "no package yet";
            if (!no_package)
                f->cmdnew_click();
            f->cmdadd_click();
            if (admin)
                f->cmdimport_click();
            QVERIFY2(!d.told.isEmpty(), c.name);
            for (const QString& t : d.told)
                QVERIFY2(t.contains(QString::fromLatin1(c.told)), qPrintable(QString::fromLatin1(c.name) + u':' + t));
            QCOMPARE(d.told.size(), no_package ? 2 : admin ? 3 : 2);
            QVERIFY(!f->written);
            QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/hqpar.db")));
        }
    }

    // An editor button opens its editor by form name with g_custom holding the package
    // folder while it loads, and leaves g_custom empty; an editor this program does not
    // have keeps its button disabled.
    void editors_open_on_the_package()
    {
        QString seen;
        forms::form_registry::add_form(QStringLiteral("s_suppli"), [&seen](std::span<const xbase::value>) -> nelvform* {
            seen = framework::g().run.g_custom;
            auto* f = new nelvform(QStringLiteral("s_suppli_c"));
            f->start();
            return f;
        });
        desk d;
        auto f = d.open(d.pack.path());
        QVERIFY(f->cmd_cus->isEnabled());
        for (param_package::section s : {param_package::articles, param_package::prices, param_package::reports}) {
            const QString editor = articles::w_items::editor_of(s);
            nelvcmdbutton* b = s == param_package::articles ? f->cmd_cua : s == param_package::prices ? f->cmd_cup : f->cmd_cur;
            QCOMPARE(b->isEnabled(), forms::form_registry::can_make(editor));
        }
        QVERIFY(!f->cmd_editor_click(param_package::suppliers));
        QCOMPARE(d.told.size(), 1);  // no package there yet
        QVERIFY(seen.isEmpty());
        f->cmdnew_click();
        std::unique_ptr<nelvform> editor(f->cmd_editor_click(param_package::suppliers));
        QVERIFY(editor);
        QCOMPARE(seen, QDir::cleanPath(d.pack.path()));
        QVERIFY(framework::g().run.g_custom.isEmpty());
        editor.reset();
        forms::form_registry::remove(QStringLiteral("s_suppli"));
    }

    // The form's keys: the folder holds the focus when it opens, Enter presses the button
    // with the focus, Escape closes the form.
    void keys()
    {
        desk d;
        auto f = d.open(d.pack.path());
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        f->activateWindow();
        QTRY_COMPARE(f->focusWidget(), static_cast<QWidget*>(f->i_dir));
        f->cmdNew->setFocus();
        QTest::keyClick(f->cmdNew, Qt::Key_Return);
        QVERIFY(f->written);
        QTest::keyClick(f->cmdNew, Qt::Key_Escape);
        QTRY_VERIFY(!f->isVisible());
    }
};

QTEST_MAIN(test_w_items)
#include "test_w_items.moc"
