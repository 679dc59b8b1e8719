// What the report dialogs share: the house whose data lie in another installation, the
// layout with the user's language first, the export request and its proposed name, and the
// filter a user may type.
#include <QtTest>

#include <QComboBox>
#include <QDir>

#include "fixtures/house_fixture.h"
#include "fixtures/test_store.h"
#include "framework/forms/export_link.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/report/filter_expression.h"
#include "platform/report/layout.h"
#include "reports/report_dialog.h"

namespace {

// The smallest dialog that can be run: it supplies a layout name, a part for the file name and one
// input. Its room table shows which installation the dialog reads at the moment.
class t_stat : public report_dialog {
public:
    t_stat() : report_dialog(QStringLiteral("a_stat"))
    {
        open_table(QStringLiteral("s_room"), {}, QStringLiteral("lkey"));
        // The control's name matters: the exported object offers its content as i_from.value.
        i_from = new nelvtextbox(QStringLiteral("i_from"), this);
    }
    QString layout_base() const override { return QStringLiteral("r_stat01"); }
    // This part stands between title and date in the proposed file name, as in stat__a_b-01-.
    QStringList file_name_parts() const override { return {QStringLiteral("01")}; }
    // The cursor is asked for at each call and not kept, since a change of house can move the
    // tables to another installation.
    QString first_room() const
    {
        db::cursor& r = *cursor(QStringLiteral("s_room"));
        r.go_top();
        // An empty table gives an empty string; the blanks that fill up the stored room number are
        // cut off so that it compares with plain text.
        return r.eof() ? QString() : xbase::rtrim(r.text(QStringLiteral("room")));
    }
    nelvtextbox* i_from = nullptr;
};

// Two separate houses on disk: own is the program's installation, other is reached only through
// the folder named in a house record. Both must outlive the dialogs, so a test declares this
// before its dialog.
struct two_installations {
    fixtures::house_fixture own, other;
    two_installations()
    {
        framework::g() = {};
        framework::g().run.g_appdirectory = own.root() + u'/';
        // The dialog's constructor is given no installation, so the one to use has to be set
        // before a dialog is made.
        nelvform::set_installation(own.session().inst_ptr());
        own.house_of(QStringLiteral("001"), QStringLiteral("001"));
        // House 002 names the other installation's folder with a blank on either side, so the
        // dialog has to trim the path before using it.
        own.house_of(QStringLiteral("001"), QStringLiteral("002"), {{QStringLiteral("fuser12"), QStringLiteral(" ") + other.root() + QStringLiteral(" ")}});
        // The folder nothing is not created, which makes house 003 the case of a path that leads
        // nowhere.
        own.house_of(QStringLiteral("001"), QStringLiteral("003"), {{QStringLiteral("fuser12"), own.root() + QStringLiteral("/nothing")}});
        // A house of a second organisation: it must not show up among the three of organisation
        // 001, and it is the one entry left after the change to 002.
        own.house_of(QStringLiteral("002"), QStringLiteral("001"));
        // Room 101 exists in the own installation alone and 901 in the other alone, so the first
        // room tells them apart.
        own.room(QStringLiteral("101"), 2);
        other.room(QStringLiteral("901"), 2);
    }
    ~two_installations() { framework::g() = {}; export_link::set({}); }
};

// Does what a user's choice of a house does, in two steps: the entry is selected, then the dialog
// is told of the house. The entry is found by the house number stored with it, not by the text
// shown.
void choose(report_dialog& d, const char* firm)
{
    d.i_firm->setCurrentIndex(d.i_firm->findData(QString::fromLatin1(firm)));
    d.house_operation(QString::fromLatin1(firm), false);
}

}  // namespace

class test_report_dialog : public QObject {
    Q_OBJECT

private slots:
    void house_in_another_installation_moves_the_tables();
    void layout_language_first_and_the_export_request();
    void filters_are_pure_conditions_over_the_fields();
};

void test_report_dialog::house_in_another_installation_moves_the_tables()
{
    if (test_store::on_server())
        QSKIP("the other installation keeps its data in another server database: a session stays on its own");
    two_installations x;
    t_stat d;
    d.start();
    // Organisation and house are joined, so 001001 is house 001 of organisation 001, where the
    // dialog starts.
    QCOMPARE(d.corg + d.cfirm, QStringLiteral("001001"));
    QVERIFY(d.localdb());
    QCOMPARE(d.i_firm->count(), 3);
    QCOMPARE(d.first_room(), QStringLiteral("101"));

    choose(d, "002");
    QVERIFY(!d.localdb());
    QCOMPARE(d.first_room(), QStringLiteral("901"));
    QCOMPARE(d.i_firm->count(), 3);  // still the program's own houses
    choose(d, "003");                // its folder holds no installation: back home
    QVERIFY(d.localdb());
    QCOMPARE(d.first_room(), QStringLiteral("101"));
    // Going to 002 once more shows that the failed move did no lasting harm, and leaves the tables
    // in the other installation for the checks that follow.
    choose(d, "002");
    QCOMPARE(d.first_room(), QStringLiteral("901"));

    // Another organisation, no house chosen yet: outputs stop at the guard, tables stay.
    std::vector<report::export_request> seen;
    export_link::set([&](report::export_request r) { seen.push_back(std::move(r)); });
    d.organisation_changed(QStringLiteral("002"));
    QVERIFY(!d.guard());
    // Both ways to an output are tried, the button and a menu entry, as each has to respect the
    // guard.
    d.cmdprint_click();
    d.cmdprint_menu(5);
    QCOMPARE(d.first_room(), QStringLiteral("901"));
    QVERIFY(d.i_firm->findData(QStringLiteral("001")) >= 0 && d.i_firm->count() == 1);

    // A user limited to some houses sees only those.
    framework::g().user.g_limitfirm = QStringLiteral("001002");
    // The limit 001002 is organisation 001 with house 002, so one of the three houses is left.
    QCOMPARE(d.own_houses(QStringLiteral("001")).size(), size_t(1));
}

void test_report_dialog::layout_language_first_and_the_export_request()
{
    two_installations x;
    // The language is stored with a blank behind it, while the layout name takes just the E:
    // r_stat01E.
    framework::g().inst.g_language = QStringLiteral("E ");
    QDir(x.own.root()).mkpath(QStringLiteral("reports"));
    t_stat d;
    d.start();
    d.setWindowTitle(QStringLiteral("Stat: A/B"));
    bool exists = true;
    // With neither file there, the path returned is the one without language, and the flag tells
    // that it does not exist; the caller gets a usable name for its message either way.
    QCOMPARE(d.layout_file(&exists), x.own.root() + QStringLiteral("/reports/r_stat01.hqr"));
    QVERIFY(!exists);
    report::layout l;
    // An empty layout is enough, since the dialog looks for the file and passes on its path.
    l.save(x.own.root() + QStringLiteral("/reports/r_stat01.hqr"));
    QCOMPARE(d.layout_file(&exists), x.own.root() + QStringLiteral("/reports/r_stat01.hqr"));
    QVERIFY(exists);
    l.save(x.own.root() + QStringLiteral("/reports/r_stat01E.hqr"));
    // The file for the language wins although the general one is still there.
    QCOMPARE(d.layout_file(), x.own.root() + QStringLiteral("/reports/r_stat01E.hqr"));

    std::vector<report::export_request> seen;
    export_link::set([&](report::export_request r) { seen.push_back(std::move(r)); });
    framework::g().inst.g_export = QStringLiteral("Y");
    framework::g().inst.g_printer = QStringLiteral("Y");
    // The input is filled before the click, because the request is built then and its object is
    // asked for this value below.
    d.i_from->setText(QStringLiteral("2030"));
    d.cmdprint_click();
    QCOMPARE(seen.size(), size_t(1));
    const report::export_request& r = seen.front();
    QVERIFY(r.automatic);
    QCOMPARE(r.callid, QStringLiteral("a_stat"));
    QVERIFY2(r.file_name.startsWith(QLatin1String("stat__a_b-01-")), qPrintable(r.file_name));
    QCOMPARE(r.params.front().first, QStringLiteral("p_this"));
    const report::exposed_object& self = *r.objects.value(QStringLiteral("p_this"));
    QVERIFY(self.find_property(QStringLiteral("i_from.value")));
    // The property is found in another spelling, so names are matched without regard to case.
    // find_property gives something to call, which returns the value.
    QCOMPARE((*self.find_property(QStringLiteral("I_FROM.Value")))().text().trimmed(), QStringLiteral("2030"));
    QVERIFY(!self.find_property(QStringLiteral("cmdclose.value")));
}

void test_report_dialog::filters_are_pure_conditions_over_the_fields()
{
    // Two plain names and one qualified with its table; a filter has to use the names as they are
    // listed here.
    const QStringList fields{"arrival", "regcode", "s_reser.nights"};
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"", true},
        {"arrival >= CTOD('06/01/2030') AND regcode = '22'", true},
        {"BETWEEN(s_reser.nights, 2, 5) OR EMPTY(regcode)", true},
        {"UPPER(regcode) $ 'AB'", true},
        {"guest_r = '1'", false},               // not a field of the report
        {"g_user = 'x'", false},                // a variable
        {"p_this.cmdclose.click()", false},     // an object
        {"EVALUATE('1=1')", false},
        {"&macro", false},
        {"regcode = ", false},                  // not an expression
        {"arr[1] = 2", false},
    };
    for (const auto& c : cases) {
        // The reason starts empty for each case, so a text left by an earlier refusal cannot pass
        // for this one's.
        QString why;
        QCOMPARE(report::filter_expression::check(QString::fromLatin1(c.text), fields, &why), c.ok);
        // A refused filter has to come with a reason, while an accepted one may leave it empty.
        // The filter's text is printed on failure to show which case it was.
        QVERIFY2(c.ok || !why.isEmpty(), c.text);
    }
}

QTEST_MAIN(test_report_dialog)
#include "test_report_dialog.moc"
