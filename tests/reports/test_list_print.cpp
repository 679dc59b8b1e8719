// List printing from the button bar and the output menu: the layout name rule, the box of a
// missing layout, the export request a list hands on, printing with the record given back,
// and the menu's entries, marks and results.
#include <QtTest>
#include <QDirIterator>

#include <QDir>
#include <QPrinterInfo>
#include <QPushButton>

#include "data/schema_loader.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/export_link.h"
#include "framework/forms/grid_view.h"
#include "framework/forms/list_print.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/output_menu.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/layout.h"
#include "platform/report/layout_finder.h"
#include "platform/report/report_job.h"
#include "platform/report/printer_output.h"
#include "reports/report_services.h"

namespace {

// A room list form with its bar.
class room_form : public nelvform {
public:
    // The table is opened before the bar is made, and start() is left to the caller, so the bar is
    // already part of the form when start() runs.
    explicit room_form(std::shared_ptr<const db::installation> inst) : nelvform(QStringLiteral("s_room"), inst)
    {
        open_table(QStringLiteral("s_room"), {}, QStringLiteral("lkey"));
        bar = new nelvbtns(*this);
    }
    nelvbtns* bar = nullptr;
    // The list_print is looked up among the bar's child objects; findChild gives null when there
    // is none, which is why a test checks the pointer before using it.
    list_print* printing() const { return bar->findChild<list_print*>(); }
};

// The house is declared before the form and so outlives it. The responder keeps a pointer to this
// object, so a list_house has to stay where it was built.
struct list_house {
    fixtures::house_fixture h;
    std::unique_ptr<room_form> form;
    std::vector<forms::question> told;
    forms::messages::responder before;

    list_house()
    {
        // The globals belong to the whole process, so what an earlier test left in them is cleared
        // before the program folder is pointed at the house, where the layouts are then looked
        // for.
        framework::g() = {};
        framework::g().run.g_appdirectory = h.root() + u'/';
        h.house();
        // The bed counts 2, 3 and 1 add up to the 6 that the test of the shipped room list expects
        // in its totals, beside the 3 rooms. Another room here changes both figures.
        h.room(QStringLiteral("101"), 2);
        h.room(QStringLiteral("102"), 3);
        h.room(QStringLiteral("103"), 1);
        // Questions are recorded and answered with 1, so no box waits for a click. The responder
        // is in place before the form is made, and so also catches what the form might ask while
        // starting.
        before = forms::messages::set_responder([this](const forms::question& q) {
            told.push_back(q);
            return 1;
        });
        form = std::make_unique<room_form>(h.session().inst_ptr());
        form->start();
    }
    ~list_house()
    {
        // The form goes first, while its house and the responder are still there. Then the earlier
        // responder comes back, because the one set above points into this object, and the export
        // receiver is dropped because it refers to a test's local variables.
        form.reset();
        forms::messages::set_responder(before);
        export_link::set({});
        framework::g() = {};
    }
    // Writes a layout with a single element in its detail band to a path relative to the house's
    // folder, in the spelling given; the export test relies on that for its upper-case name.
    void layout(const QString& relative)
    {
        report::layout l;
        report::element e;
        e.id = QStringLiteral("r");
        // The expression reads a column of the row and the name of w_this, so evaluating it takes
        // both the list's table and an exposed form object.
        e.expression = QStringLiteral("TRIM(room) + \" \" + w_this.name");
        e.width = 30000;
        e.height = 1800;
        l.add(report::band_type::detail, e);
        // At 2000 the band is higher than the element's 1800.
        l.band_for(report::band_type::detail).height = 2000;
        // The folder is made first, as the file could not be created in a missing one; mkpath also
        // succeeds when the folder is already there.
        QDir(h.root()).mkpath(QFileInfo(h.root() + u'/' + relative).path());
        l.save(h.root() + u'/' + relative);
    }
};

}  // namespace

// Qt Test runs the private slots one after the other in this order and in one process, so each
// test has to put back the globals, responders and sinks it sets.
class test_list_print : public QObject {
    Q_OBJECT

private slots:
    void layout_names_by_form_variant_and_language();
    void a_missing_layout_is_named_in_msgbox46();
    void export_modes_hand_the_list_to_the_export_dialog();
    void printing_gives_the_record_back_and_survives_a_printer_problem();
    void output_menu_entries_marks_and_results();
    void shipped_room_list_installs_once_and_totals_the_rooms();
    void no_printer_asked_once_a_run();
};

void test_list_print::layout_names_by_form_variant_and_language()
{
    // The part of the form name before the first underscore gives way to z, then variant and
    // language are added without their blanks. For c_code_b8 with variant 2 and language E the
    // full name comes first, with and without E, then the same pair without _b8. A blank language
    // leaves a single name for s_room.
    const struct {
        const char* form;
        const char* variant;
        const char* language;
        QStringList tried;
        const char* named;
    } cases[] = {
        {"c_code_b8", "2", "E ", {"reports\\z_code_b82E", "reports\\z_code_b82", "reports\\z_code2E", "reports\\z_code2"}, "z_code2"},
        {"s_room", "", "E ", {"reports\\z_roomE", "reports\\z_room"}, "z_room"},
        {"s_room", " 1", "  ", {"reports\\z_room1"}, "z_room1"},
    };
    for (const auto& c : cases) {
        QString last;
        // Besides the list, candidates() hands back the last name tried, without its folder; that
        // is the name a message about a missing layout shows.
        QCOMPARE(list_print::candidates(QString::fromLatin1(c.form), QString::fromLatin1(c.variant), QString::fromLatin1(c.language), &last),
                 c.tried);
        QCOMPARE(last, QString::fromLatin1(c.named));
    }
    // The clock is fixed so that date and time in the name are known: 1 June 2030, 30 seconds
    // after midnight, gives 20300601-30. What follows the next dash is left open by the
    // comparison.
    os::fixed_clock at(QDateTime(QDate(2030, 6, 1), QTime(0, 0, 30)));
    const QString name = list_print::export_file_name(QStringLiteral(" Room list "));
    QVERIFY2(name.startsWith(QLatin1String("room_list-20300601-30-")) && name.endsWith(QLatin1String(".pdf")), qPrintable(name));
    // Colon, blank and slash become one underscore apiece, hence two in a row after stat.
    QVERIFY(list_print::export_file_name(QStringLiteral("Stat: A/B")).startsWith(QLatin1String("stat__a_b-")));
}

void test_list_print::a_missing_layout_is_named_in_msgbox46()
{
    list_house x;
    QVERIFY(x.form->printing());
    QVERIFY(x.form->bar->findChild<QWidget*>(QStringLiteral("x_printlist")));
    // The list is asked to print directly with a mode letter, without going through the buttons,
    // which are disabled in this state.
    x.form->printing()->user(QStringLiteral("N"));
    QCOMPARE(x.told.size(), size_t(1));
    QCOMPARE(x.told[0].caption, QStringLiteral("Print"));
    QCOMPARE(x.told[0].message, QStringLiteral("The list layout was not found: z_room.hqr"));
    // the buttons are off while there is no layout, on again once one is there
    for (const char* b : {"cmdpr2", "cmdpv2"})
        QVERIFY2(!x.form->bar->button(QString::fromLatin1(b))->isEnabled(), b);
    x.layout(QStringLiteral("reports/z_room.hqr"));
    // The layout was written after the last refresh, so the bar has to look for it again before
    // the buttons are compared.
    x.form->bar->buttonrefresh();
    for (const char* b : {"cmdpr2", "cmdpv2"})
        QVERIFY2(x.form->bar->button(QString::fromLatin1(b))->isEnabled(), b);

    // A form worked on hidden shows the same buttons once it shows: off without a layout,
    // on with one, whatever the layouts were at its refreshes while hidden.
    forms::set_worked_hidden(*x.form, true);
    // The remove is verified because a file left behind would enable the buttons and defeat the
    // next check.
    QVERIFY(QFile::remove(x.h.root() + QStringLiteral("/reports/z_room.hqr")));
    x.form->bar->buttonrefresh();
    x.form->show();
    for (const char* b : {"cmdpr2", "cmdpv2"})
        QVERIFY2(!x.form->bar->button(QString::fromLatin1(b))->isEnabled(), b);
    x.form->hide();
    // This refresh still finds no layout. The file is written after it and nothing but show()
    // follows, so the buttons can come on only if showing the form looks again.
    x.form->bar->buttonrefresh();
    x.layout(QStringLiteral("reports/z_room.hqr"));
    x.form->show();
    for (const char* b : {"cmdpr2", "cmdpv2"})
        QVERIFY2(x.form->bar->button(QString::fromLatin1(b))->isEnabled(), b);
}

void test_list_print::export_modes_hand_the_list_to_the_export_dialog()
{
    list_house x;
    // The file is in upper case while the rule builds reports and z_room in lower case, so the
    // finder has to match without regard to case and return the name as it is on disk.
    x.layout(QStringLiteral("REPORTS/Z_ROOM.HQR"));
    std::vector<report::export_request> seen;
    export_link::set([&](report::export_request r) { seen.push_back(std::move(r)); });
    // Y in both settings is click mode A, the export without a dialog; the later call passes E
    // itself and so does not depend on them.
    framework::g().inst.g_export = QStringLiteral("Y");
    framework::g().inst.g_printer = QStringLiteral("Y");
    x.form->bar->buttonrefresh();  // the layout came after the form's start
    x.form->bar->button(QStringLiteral("cmdpr2"))->click();  // export at once
    x.form->printing()->user(QStringLiteral("E"));
    QCOMPARE(seen.size(), size_t(2));
    QVERIFY(seen[0].automatic && !seen[1].automatic);
    QCOMPARE(seen[0].callid, QStringLiteral("s_room"));
    QCOMPARE(seen[0].layouts, QStringList{x.h.root() + QStringLiteral("/REPORTS/Z_ROOM.HQR")});
    QVERIFY(seen[0].file_name.endsWith(QLatin1String(".pdf")));
    QVERIFY(seen[0].objects.contains(QStringLiteral("p_this")) && seen[0].objects.contains(QStringLiteral("p_self")));
    // The request carries the form's own session, not a second one, so the form has to live as
    // long as the request is used.
    QCOMPARE(seen[0].session, &x.form->session());
    QVERIFY(x.told.empty());
}

void test_list_print::printing_gives_the_record_back_and_survives_a_printer_problem()
{
    // With a printer present the job could really be printed and no problem would be reported.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("a printer is installed here");
    list_house x;
    x.layout(QStringLiteral("reports/z_room.hqr"));
    QList<int> problems;
    // The sink collects the numbers in a local list, so it is taken out again at the end of the
    // test.
    report::printer_output::set_error_sink([&](int n, const QString&) { problems << n; });
    db::cursor& rooms = *x.form->selected();
    rooms.go_top();
    // The second row is chosen because a print that left the cursor on the first row or at the end
    // of the table would then be noticed.
    rooms.skip(1);
    const long long at = rooms.recno();
    x.form->printing()->user(QStringLiteral("N"));
    // Comparing the whole list also demands that the problem is reported once, not again for
    // further rows.
    QCOMPARE(problems, QList<int>{1958});
    QCOMPARE(rooms.recno(), at);
    report::printer_output::set_error_sink({});
}

void test_list_print::output_menu_entries_marks_and_results()
{
    fixtures::house_fixture h;
    framework::g() = {};
    nelv n(h.session(), {QStringLiteral("screen"), false, {}, {}});
    framework::g().inst.g_printer = QStringLiteral("Y");
    framework::g().inst.g_export = QStringLiteral("N");
    std::vector<int> numbers, checked;
    for (const output_menu::entry& e : output_menu::export_entries(n)) {
        numbers.push_back(e.number);
        if (e.checked)
            checked.push_back(e.number);
    }
    // Entry numbers are identities, not positions: 5, 6 and 7 stand before 3 and 4. The mark is on
    // 2, the entry whose mode is Y, as the settings are Y for the printer and N for export.
    QCOMPARE(numbers, (std::vector<int>{1, 2, 5, 6, 7, 3, 4, 8, 9}));
    QCOMPARE(checked, std::vector<int>{2});
    QCOMPARE(output_menu::printer_entries(n).size(), size_t(6));

    // Entry 7 is entry 6 with mail: the mail flag is set and 6 comes back as the output to carry
    // out.
    QCOMPARE(output_menu::choose_export(7), 6);
    QVERIFY(framework::g().user.g_mail);
    QCOMPARE(output_menu::choose_export(5, true), 0);  // standing choice: export dialog
    // The standing choice returned 0, so nothing is to be output now, and it stored N and Y, which
    // a click later reads as mode E.
    QCOMPARE(framework::g().inst.g_printer + framework::g().inst.g_export, QStringLiteral("NY"));
    const struct {
        const char* printer;
        const char* exp;
        const char* mode;
    } clicks[] = {{"N", "N", "N"}, {"Y", "N", "Y"}, {"N", "Y", "E"}, {"Y", "Y", "A"}};
    for (const auto& c : clicks) {
        framework::g().inst.g_printer = QString::fromLatin1(c.printer);
        framework::g().inst.g_export = QString::fromLatin1(c.exp);
        QCOMPARE(output_menu::click_mode(), QString::fromLatin1(c.mode));
    }
    QCOMPARE(output_menu::mode_of(1) + output_menu::mode_of(2) + output_menu::mode_of(5) + output_menu::mode_of(6),
             QStringLiteral("NYEA"));
    // The 0 that a standing choice returns has no mode and so starts no output.
    QVERIFY(output_menu::mode_of(0).isEmpty());
    // The last row of the table above left g_printer at Y, so switching gives N.
    QCOMPARE(output_menu::choose_printer(4), 0);  // switches g_printer
    QCOMPARE(framework::g().inst.g_printer, QStringLiteral("N"));
    framework::g() = {};
}

void test_list_print::shipped_room_list_installs_once_and_totals_the_rooms()
{
    list_house x;
    const QString shipped = data::schema_loader::data_dir() + QStringLiteral("/layouts");
    // every shipped layout, z_room among them, is installed once
    int layouts = 0;
    // hasNext() is asked before the body and next() moves on after it, so the count is right even
    // for an empty folder.
    for (QDirIterator it(shipped, {QStringLiteral("*.hqr")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++layouts;
    QVERIFY(layouts >= 1);
    QCOMPARE(report::layout_finder::install_missing(shipped, x.h.root()), layouts);
    const QString file = x.h.root() + QStringLiteral("/reports/z_room.hqr");
    QVERIFY(QFile::exists(file));
    // A copied file can carry over read-only permissions, and the append below would then fail to
    // open it.
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        // The inner block closes the file, so the added blank is on disk before the size is taken.
        QFile f(file);
        QVERIFY(f.open(QIODevice::Append));
        f.write(" ");
    }
    const qint64 adapted = QFileInfo(file).size();
    QCOMPARE(report::layout_finder::install_missing(shipped, x.h.root()), 0);  // the house's own stays
    // A file overwritten by the shipped one would be one byte shorter.
    QCOMPARE(QFileInfo(file).size(), adapted);

    auto w_this = std::make_shared<report::exposed_object>(QStringLiteral("s_room"));
    w_this->property_value(QStringLiteral("caption"), xbase::value(QStringLiteral("Rooms")));
    report::render_request req;
    req.session = &x.form->session();
    req.expose(QStringLiteral("w_this"), w_this);
    report::report_job job(req, {file});
    // collect() returns the laid-out pages, so the texts can be compared without a printer.
    const std::vector<report::page> pages = job.collect(report::page_range::all());
    QCOMPARE(pages.size(), size_t(1));
    QStringList texts;
    for (const report::page_item& it : pages[0].items)
        if (it.type == report::element_type::text)
            texts << it.text;
    QCOMPARE(texts.first(), QStringLiteral("Rooms"));
    QVERIFY(texts.contains(QStringLiteral("103")));
    // The totals end the page: 3 rooms and 2 + 3 + 1 = 6 beds follow the label.
    QCOMPARE(texts.mid(texts.size() - 4), (QStringList{"Rooms:", "3", "6", "0"}));
}

// Without a printer the question comes at the first print of the run: the way chosen then
// is taken by the later prints without asking; a cancelled question chooses nothing and
// asks again, and a new run asks again.
void test_list_print::no_printer_asked_once_a_run()
{
    using choice = report::printer_output::no_printer_answer::choice;
    // Both are captured by reference, so the test can change the answer between calls; 3 leads to
    // cancel and 1 to preview.
    int asked = 0, answer = 3;
    auto before = forms::messages::set_responder([&](const forms::question&) {
        ++asked;
        return answer;
    });
    report_services::install(false);
    // The question is fetched again at each call, so the one put in by a second install() is used.
    const auto ask = [] { return report::printer_output::no_printer()(QStringLiteral("Rooms")).what; };
    QCOMPARE(ask(), choice::cancel);
    answer = 1;
    QCOMPARE(ask(), choice::preview);
    answer = 3;
    // The answer would now be cancel, so a preview shows that the earlier choice was taken without
    // asking.
    QCOMPARE(ask(), choice::preview);
    QCOMPARE(ask(), choice::preview);
    // One question was cancelled and one answered with preview; the two later calls add none.
    QCOMPARE(asked, 2);
    report_services::install(false);
    QCOMPARE(ask(), choice::cancel);
    QCOMPARE(asked, 3);
    // The responder refers to locals of this test and must be gone before they are.
    forms::messages::set_responder(before);
    report::printer_output::set_no_printer_question({});
}

// The test class has its Q_OBJECT in a source file, so the generated moc code has to be included
// below it.
QTEST_MAIN(test_list_print)
#include "test_list_print.moc"
