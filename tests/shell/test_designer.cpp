// The layout designer's entries: cancel leaves everything as it was, the layout's data
// environment survives a designer session, folders stay below the program folder.
#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include "framework/nelv.h"
#include "framework/run_log.h"
#include "platform/expr/expr.h"
#include "shell/macro_mode.h"
#include "platform/report/layout.h"
#include "shell/layout_designer.h"
#include "shell/m_designer.h"
#include "shell_fixture.h"

using shell::layout_designer;
using shell::m_designer;

// Drives the layout designer without a user: static hooks replace the file chooser, the designer's
// modal run, the question for a name and the preview window. Some tests work on an m_designer
// directly, others go through the layout_designer entries, which wrap such a session and guard the
// layout's data environment. Each test gets a new installation from init, and results are checked
// by loading the saved file again or comparing its bytes.
class test_designer : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::desk_installation> inst;
    // Built on the session of inst, so it must be released before inst is.
    std::unique_ptr<nelv> screen;
    QStringList toolbar;

    // Writes a small known layout below REPORTS and returns its path: one query "rooms", which is
    // also the source, and one detail element "room". A file of the same name is replaced, which
    // lets a test start again from the same state.
    QString make_layout(const QString& name)
    {
        report::layout l;
        l.title = QStringLiteral("Rooms");
        // The query has one placeholder and one parameter, g_org, to fill it.
        l.queries.push_back({QStringLiteral("rooms"), QStringLiteral("SELECT room FROM s_room WHERE org = ?"), {QStringLiteral("g_org")}});
        l.source = QStringLiteral("rooms");
        report::element e;
        e.id = QStringLiteral("room");
        e.expression = QStringLiteral("room");
        e.width = 10000;
        e.height = 2000;
        l.add(report::band_type::detail, e);
        QDir(inst->dir.path()).mkpath(QStringLiteral("REPORTS"));
        const QString path = QDir(inst->dir.path()).filePath(QStringLiteral("REPORTS/") + name);
        l.save(path);
        return path;
    }

private slots:
    void init()
    {
        inst = std::make_unique<fixture::desk_installation>();
        nelvform::set_installation(inst->inst);
        framework::g().run.g_appdirectory = inst->dir.path() + u'/';
        screen = std::make_unique<nelv>(*inst->s, nelv::owner_info{QStringLiteral("screen"), false, {}, {}});
        toolbar.clear();
        // The hook is static and captures this object; it notes each switch so that a test can
        // check the order, and cleanup takes it away again.
        layout_designer::toolbar = [this](bool on) { toolbar << (on ? QStringLiteral("on") : QStringLiteral("off")); };
    }
    void cleanup()
    {
        m_designer::show_preview = nullptr;
        layout_designer::toolbar = nullptr;
        // The order matters: the screen uses the installation's session, and the forms must let go
        // of the installation before it is destroyed.
        screen.reset();
        nelvform::set_installation(nullptr);
        inst.reset();
    }

    void cancel_leaves_everything()
    {
        const QString cwd = QDir::currentPath();
        int designers = 0;
        // An empty path is the chooser's cancel.
        layout_designer::choose_file = [](const QString&, bool) { return QString(); };
        // The comma expression counts the call and then returns true, so a designer opened in
        // spite of the cancel would show in the count.
        layout_designer::run_designer = [&designers](m_designer&) { return ++designers, true; };
        make_layout(QStringLiteral("z_room.hqr"));
        layout_designer::modify_report(*screen);
        QCOMPARE(designers, 0);
        // The toolbar is switched off for the entry and must come back on even though no designer
        // ran.
        QCOMPARE(toolbar, (QStringList{QStringLiteral("off"), QStringLiteral("on")}));
        QCOMPARE(QDir::currentPath(), cwd);
        // the designer's own cancel writes nothing
        const QString path = make_layout(QStringLiteral("z_room.hqr"));
        // The bytes are taken before the designer opens, so the comparison at the end would show
        // even a rewrite with equal content but different formatting.
        const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        m_designer d(QStringLiteral("t"), path, false, report::layout_kind::report);
        d.start();
        d.select(QStringLiteral("room"));
        d.i_expression->setText(QStringLiteral("UPPER(room)"));
        // From here on an element, a group, a query and a band are all changed, so the cancel has
        // every kind of edit to throw away.
        d.apply();
        d.add_group();
        d.i_queryname->setText(QStringLiteral("guests"));
        d.apply_query();
        d.select_band(0);
        d.remove_band();
        int previews = 0;
        m_designer::show_preview = [&previews](std::unique_ptr<report::report_job>, const QString&, QWidget*) { ++previews; };
        d.preview();
        QCOMPARE(previews, 1);
        // Escape is the cancel; the edits above lived only in the designer's copy of the layout.
        QTest::keyClick(&d, Qt::Key_Escape);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void data_environment_survives()
    {
        const QString path = make_layout(QStringLiteral("r_list.hqr"));
        // The detour through ".." names the same file: "R_LIST.HQR/.." cancels out and leaves
        // r_list.hqr in the folder.
        layout_designer::choose_file = [](const QString& folder, bool) { return folder + QStringLiteral("/R_LIST.HQR/../r_list.hqr"); };
        QString title;
        layout_designer::run_designer = [&title](m_designer& d) {
            title = d.windowTitle();
            d.start();
            // Damages the data environment behind the boxes' back. After the save the file must
            // still hold the query and source it had, while the moved element and the added text
            // are kept.
            d.edited().queries.clear();
            d.edited().source = QStringLiteral("other");
            d.select(QStringLiteral("room"));
            d.i_x->setText(QStringLiteral("500"));
            d.apply();
            d.add_text();
            return d.save();
        };
        layout_designer::modify_report(*screen);
        QCOMPARE(title, QStringLiteral("Report layouts"));
        const report::layout l = report::layout::load(path);
        QCOMPARE(l.source, QStringLiteral("rooms"));
        QCOMPARE(int(l.queries.size()), 1);
        QCOMPARE(l.find(QStringLiteral("room"))->x, 500);
        // Two elements: "room" from make_layout and the text added in the session.
        QCOMPARE(int(l.find_band(report::band_type::detail)->elements.size()), 2);
    }

    // Bands, groups and the data environment edited in the boxes reach the preview as they
    // stand and the file of a new layout; the entries that edit a layout keep what it reads.
    void bands_groups_and_data_environment()
    {
        QDir(inst->dir.path()).mkpath(QStringLiteral("REPORTS"));
        // For a new layout the path is the folder; the file's name is asked for only when saving,
        // through ask_new_name below.
        m_designer d(QStringLiteral("t"), QDir(inst->dir.path()).filePath(QStringLiteral("REPORTS")), true, report::layout_kind::report);
        d.start();
        d.add_text();  // the detail band
        d.add_group();
        d.i_groupname->setText(QStringLiteral("floor"));
        d.i_groupexpr->setText(QStringLiteral("LEFT(room, 1)"));
        d.i_newpage->setChecked(true);
        d.apply_group();
        // a group's band is added only for a group the layout has
        d.i_bandtype->setCurrentIndex(d.i_bandtype->findData(int(report::band_type::group_header)));
        d.i_bandgroup->setText(QStringLiteral("nosuch"));
        d.add_band();
        QVERIFY(!d.edited().find_band(report::band_type::group_header, QStringLiteral("nosuch")));
        // The list's entries carry the band type as their data, so the type is found by value and
        // not by its place in the list.
        d.i_bandtype->setCurrentIndex(d.i_bandtype->findData(int(report::band_type::summary)));
        d.add_band();
        // A band just added is the selected one, so the height goes to the summary band, as the
        // loaded file confirms further down.
        d.i_bandheight->setText(QStringLiteral("3000"));
        d.apply_band();
        // a text added while a group's band is selected lands in that group's band
        const report::band* header = d.edited().find_band(report::band_type::group_header, QStringLiteral("floor"));
        QVERIFY(header);
        d.select(QString());
        // The band's index is its distance from the start of the vector: a header in third place
        // gives 2. The pointer is not used after the edit that follows; the band is looked up
        // again.
        d.select_band(int(header - d.edited().bands.data()));
        d.add_text();
        QCOMPARE(int(d.edited().find_band(report::band_type::group_header, QStringLiteral("floor"))->elements.size()), 1);
        // If a lookup without a group name finds a header at all, it must be floor's; a band
        // belonging to no group would mean the text had landed in a stray one.
        QVERIFY(!d.edited().find_band(report::band_type::group_header, QString()) ||
                d.edited().find_band(report::band_type::group_header, QString())->group == QStringLiteral("floor"));
        d.add_query();
        d.i_queryname->setText(QStringLiteral("rooms"));
        d.i_sql->setPlainText(QStringLiteral("SELECT room FROM s_room WHERE org = ? AND firm = ?"));
        // Parameters are one to a line; the empty line is dropped and the blanks around g_firm are
        // trimmed, which leaves g_org and g_firm for the two placeholders.
        d.i_parameters->setPlainText(QStringLiteral("g_org\n\n g_firm \n"));
        // "query1" is the name the added query starts with. Applying renames it to "rooms", and a
        // source that pointed at the old name must follow.
        d.i_source->setText(QStringLiteral("query1"));
        d.apply_query();  // the renamed query takes the source with it
        report::layout previewed;
        m_designer::show_preview = [&previewed](std::unique_ptr<report::report_job> job, const QString&, QWidget*) {
            // The layout is copied out because the job belongs to this hook and is gone when it
            // returns.
            previewed = job->layout_at(0);
        };
        d.preview();
        QCOMPARE(previewed, d.edited());
        m_designer::ask_new_name = [](const QString&, report::layout_kind) { return QStringLiteral("floors.hqr"); };
        QVERIFY(d.save());
        const report::layout l = report::layout::load(QDir(inst->dir.path()).filePath(QStringLiteral("REPORTS/floors.hqr")));
        QCOMPARE(l, previewed);
        QCOMPARE(int(l.groups.size()), 1);
        QCOMPARE(l.groups[0].name, QStringLiteral("floor"));
        QCOMPARE(l.groups[0].expression, QStringLiteral("LEFT(room, 1)"));
        QVERIFY(l.groups[0].new_page);
        // No footer was added by hand, so add_group must have made it along with the header, and
        // renaming the group must have renamed it there too.
        QVERIFY(l.find_band(report::band_type::group_footer, QStringLiteral("floor")));
        QCOMPARE(l.find_band(report::band_type::summary)->height, 3000);
        QCOMPARE(l.source, QStringLiteral("rooms"));
        QCOMPARE(int(l.queries.size()), 1);
        QCOMPARE(l.queries[0].parameters, (QStringList{QStringLiteral("g_org"), QStringLiteral("g_firm")}));

        // edited through the menu's entry: the boxes change the preview, not the file's data
        const QString path = make_layout(QStringLiteral("z_floor.hqr"));
        layout_designer::choose_file = [path](const QString&, bool) { return path; };
        layout_designer::run_designer = [&previewed](m_designer& e) {
            e.start();
            // Query and source are emptied in the designer. The preview shows them gone, but the
            // entry keeps the file's own, so after the save only the new group is different.
            e.remove_query();
            e.i_source->setText(QString());
            e.add_group();
            e.preview();
            return e.save();
        };
        layout_designer::modify_report(*screen);
        QVERIFY(previewed.queries.empty());
        const report::layout m = report::layout::load(path);
        QCOMPARE(m.source, QStringLiteral("rooms"));
        QCOMPARE(int(m.queries.size()), 1);
        QCOMPARE(int(m.groups.size()), 1);
        // and removing the group takes its bands along
        m_designer r(QStringLiteral("t"), path, false, report::layout_kind::report);
        r.start();
        // The file holds a single group, the one saved just before, so no choice of group is
        // needed.
        r.remove_group();
        QVERIFY(r.edited().groups.empty());
        QVERIFY(!r.edited().find_band(report::band_type::group_header));
    }

    void folders_and_titles()
    {
        QCOMPARE(layout_designer::title(*screen, layout_designer::what::list, true), QStringLiteral("New list layout"));
        QVERIFY(layout_designer::folder(*screen, layout_designer::what::report).endsWith(QStringLiteral("reports"), Qt::CaseInsensitive));
        // lists and labels without a "labels" setting, or one that leaves the folder: none
        QVERIFY(layout_designer::folder(*screen, layout_designer::what::list).isEmpty());
        // The setting is a row of c_genera with the folder in its code field. "..\elsewhere" leads
        // out of the program folder and yields no folder. The cursor stays on this row, so the
        // next replace corrects the same setting.
        db::cursor& g = inst->table(QStringLiteral("c_genera"));
        g.append();
        g.replace(QStringLiteral("field"), QStringLiteral("labels"));
        g.replace(QStringLiteral("code"), QStringLiteral("..\\elsewhere"));
        g.save();
        QVERIFY(layout_designer::folder(*screen, layout_designer::what::label).isEmpty());
        g.replace(QStringLiteral("code"), QStringLiteral("labels"));
        g.save();
        QVERIFY(layout_designer::folder(*screen, layout_designer::what::label).endsWith(QStringLiteral("labels")));
        // a new label layout is saved in the folder under the name given
        m_designer::ask_new_name = [](const QString&, report::layout_kind) { return QStringLiteral("other/addr.hql"); };
        // The name given above contains a folder, "other/"; only "addr.hql" is taken from it and
        // the file lands in labels.
        QDir(inst->dir.path()).mkpath(QStringLiteral("labels"));
        layout_designer::run_designer = [](m_designer& d) {
            d.start();
            d.add_text();
            return d.save();
        };
        layout_designer::create_label(*screen);
        QVERIFY(QFile::exists(QDir(inst->dir.path()).filePath(QStringLiteral("labels/addr.hql"))));
        QCOMPARE(report::layout::load(QDir(inst->dir.path()).filePath(QStringLiteral("labels/addr.hql"))).kind, report::layout_kind::label);
    }

    // The designer's "show position": the selected element's place in inches and
    // centimetres while the layout's setting is on; the setting is kept with the layout.
    void position_shown_by_the_layout_setting()
    {
        const QString path = make_layout(QStringLiteral("r_pos.hqr"));
        report::layout l = report::layout::load(path);
        // Positions count in ten-thousandths of an inch, so 10000 is one inch or 2.54 cm.
        l.find(QStringLiteral("room"))->x = 10000;
        l.curpos = true;
        l.save(path);
        m_designer d(QStringLiteral("t"), path, false, report::layout_kind::report);
        d.start();
        QVERIFY(d.i_curpos->isChecked());
        d.select(QStringLiteral("room"));
        // The designer is never shown here, so isVisible would be false in any case; isHidden
        // tells whether the label itself was switched off.
        QVERIFY(!d.d_position->isHidden());
        // The height of 2000 gives 0.20 in, and 0.508 cm rounded to 0.51.
        QCOMPARE(d.d_position->text(), QStringLiteral("1.00 in (2.54 cm), 0.00 in (0.00 cm); 1.00 in (2.54 cm) x 0.20 in (0.51 cm)"));
        d.i_curpos->setChecked(false);
        QVERIFY(d.d_position->isHidden());
        QVERIFY(d.save());
        QVERIFY(!report::layout::load(path).curpos);
        // A setting that is off is left out of the file altogether, not written as false.
        QVERIFY(!QString::fromUtf8([&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }()).contains(QStringLiteral("curpos")));
    }

    // reportc5, run from a macro: every report layout of reports\, letters\,
    // reports\journal\ and reports\pos\ (those that exist) has the setting switched off,
    // each file named in the run log; a file that is no layout and label layouts stay as
    // they are, and a layout already without the setting is not written again.
    void reportc5_switches_the_position_off()
    {
        const QDir root(inst->dir.path());
        const auto with_position = [&](const QString& relative, bool on) {
            root.mkpath(QFileInfo(relative).path());
            report::layout l;
            l.curpos = on;
            l.save(root.filePath(relative));
        };
        const auto bytes = [&](const QString& relative) {
            QFile f(root.filePath(relative));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };
        with_position(QStringLiteral("reports/a.hqr"), true);
        with_position(QStringLiteral("letters/b.hqr"), true);
        with_position(QStringLiteral("reports/journal/c.hqr"), false);
        // A layout with the setting on, in a folder that is searched; its extension .hql alone
        // marks it as a label, as no kind is set here.
        with_position(QStringLiteral("reports/label.hql"), true);
        {
            QFile f(root.filePath(QStringLiteral("reports/broken.hqr")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a layout");
        }
        const QByteArray unchanged = bytes(QStringLiteral("reports/journal/c.hqr"));
        const QByteArray label = bytes(QStringLiteral("reports/label.hql"));
        root.mkpath(QStringLiteral("macros"));
        {
            QFile f(root.filePath(QStringLiteral("macros/c5.txt")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The macro is a text file below macros, run by its name without the extension.
            f.write("reportc5()\n");
        }
        QStringList logged;
        framework::run_log::set_sink([&](const QString& source, const QString& text) { logged << source + u':' + text; });
        expr::context ctx;
        QVERIFY(shell::macro_mode::run(root.path(), QStringLiteral("c5"), ctx));
        // The sink holds a reference to the local list, so it is removed before the list goes out
        // of scope.
        framework::run_log::set_sink({});
        // the installation's own layouts are named too; these are the test's, in folder order
        const QRegularExpression ours(QStringLiteral(R"(:(reports|letters)\\(journal\\)?(a|b|c|broken)\.hqr$)"));
        // Keeps only the four .hqr files made above. A label named in the log would be dropped
        // here as well, so its bytes are compared separately below.
        logged.removeIf([&](const QString& l) { return !ours.match(l).hasMatch(); });
        // The folders come in a fixed order, with the journal after the letters. A file is named
        // even when it cannot be read as a layout (broken) or needs no change (c).
        QCOMPARE(logged, (QStringList{QStringLiteral("reportc5:reports\\a.hqr"), QStringLiteral("reportc5:reports\\broken.hqr"),
                                      QStringLiteral("reportc5:letters\\b.hqr"), QStringLiteral("reportc5:reports\\journal\\c.hqr")}));
        QVERIFY(!report::layout::load(root.filePath(QStringLiteral("reports/a.hqr"))).curpos);
        QVERIFY(!report::layout::load(root.filePath(QStringLiteral("letters/b.hqr"))).curpos);
        QCOMPARE(bytes(QStringLiteral("reports/journal/c.hqr")), unchanged);
        QCOMPARE(bytes(QStringLiteral("reports/label.hql")), label);
        QCOMPARE(bytes(QStringLiteral("reports/broken.hqr")), QByteArray("not a layout"));
    }
};

QTEST_MAIN(test_designer)
#include "test_designer.moc"
