// Customisation packages: a package built from one installation and imported into another
// installation's folder (on either store: the package is a file), the package editors, and
// the refusals: the user's level checked by the actions themselves, the live tables untouched
// by building (also in their own folder), and a cash desk's running numbers and fiscal chain
// kept by an import.
#include <QtTest>

#include <QTableWidget>

#include <QCheckBox>

#include <sqlite3.h>

#include "../framework/config_fixture.h"
#include "config/c_check.h"
#include "config/c_check_grid.h"
#include "config/c_label.h"
#include "config/w_custom.h"
#include "engines/common/custom_package.h"
#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"

namespace {

using fixture::at;

// The form's two notices, their message the row's name.
struct with_notices : fixture::installation {
    with_notices()
    {
        for (const char* box : {"msgbox06", "msgbox07"})
            label(QStringLiteral("FC"), {}, QStringLiteral("w_custom"), QString::fromLatin1(box),
                  QStringLiteral("Customisation package"), {{"errorm", QString::fromLatin1(box)}});
    }
};

struct source : with_notices {
    source()
    {
        label("FC", "", "s_demo", "", "Arrivals");
        label("LA", "", "s_demo", "arrival", "Arrival");
        label("LA", "", "s_old", "arrival", "Gone", {{"delete", "Y"}});
        label("LA", "P1", "s_demo", "arrival", "Arrival of the pool");
        code("regcode", "01", "NYN");
        descript("regcode", "01", "Booking");
        descript("regcode", "01", "Buchung", "D ");
        code("board", "HB", "N");
        descript("board", "HB", "Half board");
        row("c_number", {{"field", "reg"}, {"nnumber", xbase::decimal(1000)}});
        row("c_number", {{"field", "pos-01"}, {"nnumber", xbase::decimal(55)}, {"signature3", "A-CHAIN"}});
        row("c_number", {{"field", "pos-02"}, {"nnumber", xbase::decimal(7)}, {"signature3", "A-CHAIN2"}});
        row("c_number", {{"field", "znum-01"}, {"nnumber", xbase::decimal(90000012)}});
        pool("001", "002", "", "P1");
        row("c_genera", {{"field", "currency"}, {"code", "EUR"}});
    }
};

struct target : with_notices {
    target()
    {
        label("LA", "", "s_old", "arrival", "Old arrival");
        label("FC", "", "s_demo", "", "Old caption");
        row("c_number", {{"field", "reg"}, {"nnumber", xbase::decimal(5)}});
        row("c_number", {{"field", "pos-01"}, {"nnumber", xbase::decimal(900)}, {"signature3", "B-CHAIN"}});
        row("c_number", {{"field", "znum-01"}, {"nnumber", xbase::decimal(90000444)}});
        row("c_genera", {{"field", "currency"}, {"code", "CHF"}});
    }
};

long long count(db::session& s, const QString& sql, const std::vector<xbase::value>& p = {})
{
    long long n = 0;
    s.read_rows(sql, p, [&](const std::vector<xbase::value>& r) {
        n = r[0].number().to_int();
        return false;
    });
    return n;
}

QString text(db::session& s, const QString& sql, const std::vector<xbase::value>& p = {})
{
    QString v;
    s.read_rows(sql, p, [&](const std::vector<xbase::value>& r) {
        v = r[0].is_text() ? r[0].text().trimmed() : QString::number(r[0].number().to_int());
        return false;
    });
    return v;
}

// Rows of a package table, read through a session of `live`.
long long package_rows(const std::shared_ptr<db::installation>& live, const QString& folder, const QString& table)
{
    engines::common::custom_package p(folder, live);
    db::session s(live);
    return s.open(table, QStringLiteral("pk"), p.store()).count();
}

// Messages the form shows, by text row, answered in the user's place.
struct shown_messages {
    QStringList rows;
    forms::messages::responder before;
    shown_messages()
    {
        before = forms::messages::set_responder([this](const forms::question& q) {
            rows << q.message;
            return 1;
        });
    }
    ~shown_messages() { forms::messages::set_responder(before); }
};

std::unique_ptr<config::w_custom> open_form(const std::shared_ptr<db::installation>& inst, const QString& folder)
{
    nelvform::set_installation(inst);
    auto f = std::make_unique<config::w_custom>();
    f->start();
    f->i_dir->set_value(xbase::value(folder));
    return f;
}

}  // namespace

class test_packages : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().run.g_autostart = true;
        framework::g().user.g_user = QStringLiteral("ADMIN     ");
        framework::g().user.g_seclevel = QStringLiteral("30");
    }

    // A package is its file on every installation, one on a database server too: made in
    // the folder, filled from the live tables and read back through a session of the file
    // alone, the live tables left as they were.
    void package_is_a_file_on_every_store()
    {
        source a;
        const QString folder = a.dir.path() + QStringLiteral("/package");
        QVERIFY(QDir().mkpath(folder));
        engines::common::custom_package p(folder, a.inst);
        p.make_empty();
        QVERIFY(p.complete());
        QVERIFY(p.group_present(2) && p.group_present(5));
        const long long live_labels = count(*a.s, QStringLiteral("SELECT COUNT(*) FROM c_label"));
        engines::common::custom_package::ticks t{};
        t[1] = t[4] = true;  // texts, counters
        engines::common::custom_package::selection all;
        all.to = xbase::date::from_ymd(2999, 12, 31);
        const engines::common::custom_package::result r = p.fill(false, all, t, *a.s);
        QCOMPARE(r.what, engines::common::custom_package::outcome::done);
        QVERIFY(r.written > 0);
        QCOMPARE(count(*a.s, QStringLiteral("SELECT COUNT(*) FROM c_label")), live_labels);
        QVERIFY(a.s->aliases().filter(QStringLiteral("pk_")).isEmpty());  // the package's cursors closed
        db::session file(p.store());
        QCOMPARE(count(file, QStringLiteral("SELECT COUNT(*) FROM c_label")), live_labels);
        QCOMPARE(text(file, QStringLiteral("SELECT nnumber FROM c_number WHERE field = ?"), {xbase::value(QStringLiteral("reg"))}),
                 QStringLiteral("1000"));
    }

    // Built in the source installation's own data folder (the live tables stay whole) and
    // imported into another installation: rows added and overwritten by key, a marked row
    // deleting its key, the running cash-desk counters of the target kept.
    void build_and_import()
    {
        source a;
        // A server installation has no data folder of its own: the package goes beside it.
        const QString folder = test_store::on_server() ? a.dir.path() + QStringLiteral("/package") : a.inst->folder(QStringLiteral("hqfix"));
        QVERIFY(QDir().mkpath(folder));
        const long long live_labels = count(*a.s, QStringLiteral("SELECT COUNT(*) FROM c_label"));
        {
            shown_messages m;
            auto f = open_form(a.inst, folder);
            f->cmdnew_click();
            QCOMPARE(m.rows, QStringList{});
            QCOMPARE(f->last.what, engines::common::custom_package::outcome::done);
        }
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/hqpar.db")));
        QCOMPARE(count(*a.s, QStringLiteral("SELECT COUNT(*) FROM c_label")), live_labels);
        QCOMPARE(count(*a.s, QStringLiteral("SELECT COUNT(*) FROM c_number")), 4LL);
        QCOMPARE(package_rows(a.inst, folder, QStringLiteral("c_label")), live_labels);  // the marked row with its mark
        QCOMPARE(package_rows(a.inst, folder, QStringLiteral("c_code_d")), 3LL);
        QCOMPARE(package_rows(a.inst, folder, QStringLiteral("c_number")), 4LL);

        // New again keeps nothing of the earlier fill: the same rows, not twice as many
        open_form(a.inst, folder)->cmdnew_click();
        QCOMPARE(package_rows(a.inst, folder, QStringLiteral("c_label")), live_labels);

        target b;
        {
            shown_messages m;
            auto f = open_form(b.inst, folder);
            f->cmdimport_click();
            QCOMPARE(m.rows, QStringList{});
            QCOMPARE(f->last.deleted, 1LL);
            QCOMPARE(f->last.kept, 2LL);  // pos-01 and znum-01 of the target
        }
        db::session& s = *b.s;
        QCOMPARE(text(s, QStringLiteral("SELECT label FROM c_label WHERE form = ? AND section = 'FC'"), {xbase::value(QStringLiteral("s_demo"))}),
                 QStringLiteral("Arrivals"));
        QCOMPARE(count(s, QStringLiteral("SELECT COUNT(*) FROM c_label WHERE form = ?"), {xbase::value(QStringLiteral("s_old"))}), 0LL);
        QCOMPARE(count(s, QStringLiteral("SELECT COUNT(*) FROM c_label WHERE pool = ?"), {xbase::value(QStringLiteral("P1"))}), 1LL);
        QCOMPARE(count(s, QStringLiteral("SELECT COUNT(*) FROM c_code_d")), 3LL);
        QCOMPARE(text(s, QStringLiteral("SELECT code FROM c_genera WHERE field = 'currency'")), QStringLiteral("EUR"));
        QCOMPARE(text(s, QStringLiteral("SELECT pool FROM c_pool WHERE firm = '002'")), QStringLiteral("P1"));
        const auto counter = [&](const char* name, const char* column) {
            return text(s, QStringLiteral("SELECT %1 FROM c_number WHERE field = ?").arg(QLatin1String(column)),
                        {xbase::value(QString::fromLatin1(name))});
        };
        QCOMPARE(counter("reg", "nnumber"), QStringLiteral("1000"));  // a plain counter is taken
        QCOMPARE(counter("pos-01", "nnumber"), QStringLiteral("900"));
        QCOMPARE(counter("pos-01", "signature3"), QStringLiteral("B-CHAIN"));
        QCOMPARE(counter("znum-01", "nnumber"), QStringLiteral("90000444"));
        QCOMPARE(counter("pos-02", "nnumber"), QStringLiteral("7"));  // a desk the target lacks
        QCOMPARE(counter("pos-02", "signature3"), QString());       // without the other chain
    }

    // Ranges and dates choose the rows; Add overwrites rows of the same key and keeps the rest.
    void selection_and_add()
    {
        source a;
        QTemporaryDir pkg;
        auto f = open_form(a.inst, pkg.path());
        f->i_form->set_value(xbase::value(QStringLiteral("s_d")));
        f->i_form_t->set_value(xbase::value(QStringLiteral("s_d")));
        for (int g = 0; g < engines::common::custom_package::group_count; ++g)
            f->i_cu[g]->setChecked(g == 1);
        f->cmdnew_click();
        QCOMPARE(package_rows(a.inst, pkg.path(), QStringLiteral("c_label")), 3LL);  // s_demo only
        QCOMPARE(package_rows(a.inst, pkg.path(), QStringLiteral("c_number")), 0LL);
        a.label("LA", "", "s_demo", "departure", "Departure", {{"wdate", at(2026, 12, 1, 9)}});
        f->i_form->set_value(xbase::value(QString()));
        f->i_form_t->set_value(xbase::value(QString()));
        f->i_field->set_value(xbase::value(QStringLiteral("dep")));
        f->i_field_t->set_value(xbase::value(QStringLiteral("dep")));
        // an empty to date takes only rows without a creation stamp
        f->cmdadd_click();
        QCOMPARE(package_rows(a.inst, pkg.path(), QStringLiteral("c_label")), 3LL);
        f->i_cdate_t->set_value(xbase::value(xbase::date::from_ymd(2026, 12, 31)));
        f->cmdadd_click();
        QCOMPARE(package_rows(a.inst, pkg.path(), QStringLiteral("c_label")), 4LL);
        // created before the from date and never changed: not taken
        f->i_cdate->set_value(xbase::value(xbase::date::from_ymd(2026, 12, 2)));
        f->cmdnew_click();
        QCOMPARE(package_rows(a.inst, pkg.path(), QStringLiteral("c_label")), 0LL);
    }

    void range_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("in");
        QTest::newRow("no bounds") << "s_demo    " << "" << "" << true;
        QTest::newRow("to letter admits its words") << "s_demo    " << "" << "s" << true;
        QTest::newRow("below from") << "a_cal     " << "b" << "" << false;
        QTest::newRow("above to") << "t_x       " << "" << "s" << false;
        QTest::newRow("between") << "m_export  " << "c" << "n" << true;
    }
    void range()
    {
        QFETCH(QString, value);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, in);
        QCOMPARE(engines::common::custom_package::in_range(value, from, to), in);
    }

    // Below the administrators' level the actions refuse building and editing even when the
    // controls were enabled, and the import takes every group whatever is ticked.
    void level_checked_by_the_actions()
    {
        source a;
        QTemporaryDir pkg;
        open_form(a.inst, pkg.path())->cmdnew_click();
        const long long labels = package_rows(a.inst, pkg.path(), QStringLiteral("c_label"));
        target b;
        framework::g().user.g_seclevel = QStringLiteral("25");
        shown_messages m;
        auto f = open_form(b.inst, pkg.path());
        QVERIFY(!f->cmdNew->isEnabled());
        QVERIFY(f->cmdImport->isEnabled());
        f->cmdNew->setEnabled(true);  // a display rule or a driving program enabling it
        f->cmdnew_click();
        f->cmdadd_click();
        QVERIFY(!f->cmd_cu_click(2));
        QCOMPARE(m.rows, (QStringList{QStringLiteral("msgbox07"), QStringLiteral("msgbox07"), QStringLiteral("msgbox07")}));
        QCOMPARE(package_rows(a.inst, pkg.path(), QStringLiteral("c_label")), labels);
        for (QCheckBox* c : f->i_cu)
            c->setChecked(false);
        f->cmdimport_click();
        QCOMPARE(text(*b.s, QStringLiteral("SELECT code FROM c_genera WHERE field = 'currency'")), QStringLiteral("EUR"));
        QVERIFY(f->last.written > 0);
    }

    // A folder without package database: Add, Import and the editors show msgbox06 and do
    // nothing; the first editor opened from the form works on the package, the next on the
    // live table.
    void missing_package_and_editors()
    {
        source a;
        QTemporaryDir pkg;
        {
            shown_messages m;
            auto f = open_form(a.inst, pkg.path());
            f->cmdadd_click();
            f->cmdimport_click();
            QVERIFY(!f->cmd_cu_click(2));
            QCOMPARE(m.rows, (QStringList{QStringLiteral("msgbox06"), QStringLiteral("msgbox06"), QStringLiteral("msgbox06")}));
            QVERIFY(!QFileInfo::exists(pkg.path() + QStringLiteral("/hqpar.db")));
        }
        auto f = open_form(a.inst, pkg.path());
        f->cmdnew_click();
        const long long live = count(*a.s, QStringLiteral("SELECT COUNT(*) FROM c_label"));
        forms::config_editor* e = f->cmd_cu_click(2);
        QVERIFY(e);
        QCOMPARE(e->form_name(), QStringLiteral("c_label_c"));
        QVERIFY(e->package());
        QVERIFY(framework::g().run.g_custom.isEmpty());
        e->bar->cmdadd_click();
        for (const auto& [name, v] : {std::pair{"i_section", "LA"}, {"i_form", "s_new"}, {"i_field", "nights"}, {"i_language", "E"}})
            QVERIFY(forms::input(*forms::find_control(e, QString::fromLatin1(name)), xbase::value(QString::fromLatin1(v))));
        e->bar->cmdadd_click();
        QVERIFY(!e->bar->editmode());
        QCOMPARE(package_rows(a.inst, pkg.path(), QStringLiteral("c_label")), live + 1);
        QCOMPARE(count(*a.s, QStringLiteral("SELECT COUNT(*) FROM c_label")), live);
        delete e;
        config::c_label next;
        QCOMPARE(next.form_name(), QStringLiteral("c_label"));
        QVERIFY(!next.package());
    }

    // A package made without a group's table lacks that group; a package whose file lost a
    // table it records is damaged, the store's failure and never a group the package lacks:
    // the check throws the store's error and the editor's button tells it instead of "the
    // files are missing".
    void damaged_package_is_no_missing_group()
    {
        source a;
        QTemporaryDir pkg;
        engines::common::custom_package p(pkg.path(), a.inst);
        p.make_empty();
        const auto run = [&](std::initializer_list<const char*> sql) {
            sqlite3* file = nullptr;
            QCOMPARE(sqlite3_open(p.file().toUtf8().constData(), &file), SQLITE_OK);
            for (const char* q : sql)
                sqlite3_exec(file, q, nullptr, nullptr, nullptr);
            sqlite3_close(file);
        };
        // as a package of a program that had no such table: neither the table nor its entry
        run({"DROP TABLE c_pool", "DELETE FROM _hq_tables WHERE name = 'c_pool'", "DELETE FROM _hq_tags WHERE tbl = 'c_pool'"});
        QVERIFY(!p.group_present(6));
        QVERIFY(p.group_present(2));

        run({"DROP TABLE c_label"});
        bool thrown = false;
        try {
            p.group_present(2);
        } catch (const db::error& e) {
            thrown = true;
            QCOMPARE(e.code(), db::errc::damaged);
        }
        QVERIFY(thrown);
        shown_messages m;
        auto f = open_form(a.inst, pkg.path());
        QVERIFY(!f->cmd_cu_click(2));
        QCOMPARE(m.rows.size(), 1);
        QVERIFY2(m.rows[0] != QStringLiteral("msgbox06") && m.rows[0].contains(QStringLiteral("c_label")), qPrintable(m.rows[0]));
    }

    // The field rules of a package: the rule editor opens on the package, and a rule added
    // there is saved with its message in the package, not in the live tables.
    void rules_edited_in_package()
    {
        source a;
        QTemporaryDir pkg;
        auto f = open_form(a.inst, pkg.path());
        f->cmdnew_click();
        QVERIFY(f->cmd_cu[3]->isEnabled());
        const long long rules = package_rows(a.inst, pkg.path(), QStringLiteral("c_check"));
        const long long messages = package_rows(a.inst, pkg.path(), QStringLiteral("c_check_d"));
        const long long live = count(*a.s, QStringLiteral("SELECT COUNT(*) FROM c_check"));
        const long long live_messages = count(*a.s, QStringLiteral("SELECT COUNT(*) FROM c_check_d"));
        forms::config_editor* e = f->cmd_cu_click(4);
        QVERIFY(e);
        QCOMPARE(e->form_name(), QStringLiteral("c_check_c"));
        QVERIFY(e->package());
        e->bar->cmdadd_click();
        for (const auto& [name, v] : {std::pair{"i_form", "s_new"}, {"i_field", "nights"}, {"i_nulla", "N"}})
            QVERIFY(forms::input(*forms::find_control(e, QString::fromLatin1(name)), xbase::value(QString::fromLatin1(v))));
        auto* grid = static_cast<config::c_check*>(e)->messages;
        QVERIFY(grid->enter());
        grid->add_row();
        grid->grid->item(grid->grid->currentRow(), 0)->setText(QStringLiteral("E"));
        grid->grid->item(grid->grid->currentRow(), 1)->setText(QStringLiteral("How many nights?"));
        e->bar->cmdadd_click();
        QVERIFY(!e->bar->editmode());
        QCOMPARE(package_rows(a.inst, pkg.path(), QStringLiteral("c_check")), rules + 1);
        QCOMPARE(package_rows(a.inst, pkg.path(), QStringLiteral("c_check_d")), messages + 1);
        QCOMPARE(count(*a.s, QStringLiteral("SELECT COUNT(*) FROM c_check")), live);
        QCOMPARE(count(*a.s, QStringLiteral("SELECT COUNT(*) FROM c_check_d")), live_messages);
        delete e;
    }
};

QTEST_MAIN(test_packages)
#include "test_packages.moc"
