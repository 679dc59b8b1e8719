// The statistics dialog, the journal report launcher and the guest report on a small house:
// the figures on Refresh and before a print of "01", the variables the layouts receive (date
// bounds, named periods, chosen items, none chosen), and the guest report's outputs: the CSV
// and text files, the workbook read back by an independent reader, the result list, letters
// through the letter queue, the marketing history with its mirror calls, and "Change query".
#include <QtTest>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

#include "framework/forms/form_control.h"
#include "framework/forms/i_selitems.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"

#include "data/schema_loader.h"
#include "engines/common/param_package.h"
#include "engines/guests/guest_mirror.h"
#include "engines/statistics/guest_report_output.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/export_link.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/page_range.h"
#include "platform/report/report_job.h"
#include "platform/report/sheet_writer.h"
#include "platform/xbase/convert.h"
#include "statistics/a_reports.h"
#include "statistics/a_stat.h"
#include "statistics/r_guest.h"
#include "statistics/r_guestres.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

// Text literals in this file go through here as Latin-1, so a literal may hold no character
// outside that set.
QString s(const char* t) { return QString::fromLatin1(t); }
QString g(int n) { return house_fixture::guest_no(n); }
// Builds the same padded ident the fixture stores for a tag, so a row inserted under id("R1") is
// found again under it.
QString id(const char* t) { return house_fixture::ident(s(t)); }

// Stands in for the guest mirror and answers each call with success. Only stays are written down,
// as mode, guest and registration code; the history test compares that list with "I 2 MK".
struct recording_mirror : engines::guests::guest_mirror {
    QStringList stays;
    int opened = 0;
    bool open() override { ++opened; return true; }
    bool push_guest(const db::cursor&, QChar) override { return true; }
    bool push_stay(const db::cursor& st, QChar mode) override
    {
        // The guest number is trimmed of its padding but the code is not, so a code stored with
        // extra blanks would show up in the comparison.
        stays << QString(mode) + u' ' + st.text(s("guest")).trimmed() + u' ' + st.text(s("regcode"));
        return true;
    }
};

// The setting shared by the slots: a house with two guests and one reservation, cleared globals, a
// fixed clock and a responder for messages. A slot declares it first, so the forms declared after
// it are destroyed before it, while the hooks and the house still exist. The member h is destroyed
// after the destructor's body has put the hooks back.
struct desk {
    house_fixture h;
    std::vector<forms::question> asked;
    forms::messages::responder before;
    desk()
    {
        // Cleared first, so nothing a former slot left in the globals reaches this one. The values
        // set after it are what the forms read at start, so a slot that wants others changes them
        // before it calls start().
        framework::g() = {};
        framework::g().run.g_appdirectory = h.root() + u'/';
        framework::g().user.g_user = s("TEST      ");
        framework::g().user.g_seclevel = s("90");
        // The forms are constructed without a session or an installation as argument, so the
        // installation has to be set before a slot makes its first form.
        nelvform::set_installation(h.session().inst_ptr());
        h.house();
        h.guest(g(1), s("VIP"), {{s("name1"), s("Ann")}, {s("match1"), s("ANN")}, {s("language"), s("D ")}});
        h.guest(g(2), s("STD"), {{s("name1"), s("Bob, \"the\" guest")}, {s("match1"), s("BOB")}, {s("language"), s("F ")}});
        // The reservation names two people: guest 1 as its guest and guest 2 in guest_g. The
        // letter and history checks expect guest 2, so exchanging the two numbers changes their
        // expected rows. The arrival carries a time of day, which the CSV check looks for.
        h.reservation(id("R1"), s("1001"), g(1),
                      {{s("guest_g"), g(2)}, {s("st_lett_cu"), s("2")}, {s("regcode"), s("22")}, {s("st_conf"), s("Y")},
                       {s("match1"), s("SMITH")}, {s("arrival"), xbase::datetime::from_parts(ymd(2030, 6, 10), 14)},
                       {s("departure"), xbase::datetime::from_parts(ymd(2030, 6, 14), 10)}, {s("nights"), dec("4")}});
        // The path and the day rows must agree: four nights from 10 June for two persons. They
        // give two overnights for each of 10, 11, 12 and 13 June, which is where the statistics
        // figures 2 and 8 come from.
        h.path(id("R1"), 1, ymd(2030, 6, 10), 4, 2);
        house_fixture::stay st;
        st.ident = id("R1");
        st.beds = dec("2");
        st.number = 2;
        st.regcode = s("22");
        h.days(st, ymd(2030, 6, 10), 4);
        // The fixed moment appears in expected results: 20300620 in the guest report's file name,
        // 0620 and 093005 in the idents of the marketing history. Moving the clock means changing
        // those texts as well.
        os::clock::set(QDateTime(QDate(2030, 6, 20), QTime(9, 30, 5)));
        // Answers 1 to each question without opening a window, and keeps the question so that a
        // slot can check its text or count. The lambda holds this desk's address, so the
        // destructor has to take it out again.
        before = forms::messages::set_responder([this](const forms::question& q) {
            asked.push_back(q);
            return 1;
        });
    }
    ~desk()
    {
        // The hooks are global and the slots give them lambdas that refer to their own local
        // variables, so none may stay set after the slot. Clearing them here also covers a slot
        // that a failed check ends early.
        forms::messages::set_responder(before);
        os::clock::reset();
        export_link::set({});
        engines::guests::set_guest_mirror(nullptr);
        engines::statistics::set_letter_queue({});
        framework::g() = {};
    }
    // Stores one guest report definition with its ranges wide open, so that a slot names only what
    // matters to it: the key, the output type, the join type and the fields in more.
    void definition(const char* key, const char* type, const char* join, const engines::statistics::definition& more = {})
    {
        // The first bounds are not set here, only the last ones, which lie above the fixture's
        // values: nights up to 999, days up to the end of 9999. Without them a range would end at
        // an empty value.
        fixtures::row r{{s("repident"), s(key)}, {s("descript"), s("Summer mailing")}, {s("reporttype"), s(type)},
                             {s("reportjoin"), s(join)}, {s("fileout"), s("out")}, {s("org"), s("001")}, {s("org2"), s("001")},
                             {s("firm"), s("001")}, {s("firm2"), s("001")}, {s("arrival2"), ymd(9999, 12, 31)},
                             {s("departure2"), ymd(9999, 12, 31)}, {s("regcode2"), s("zz")}, {s("nights2"), dec("999")}};
        // A run of z sorts after digits and letters, so these ranges end above codes such as "VIP"
        // or "22".
        for (const char* f : {"nation12", "zip2", "guestcode2", "note2", "state2", "abc2", "catclass2", "user012", "user022", "user032",
                              "user042", "user052", "user062", "user072", "user082", "user092", "user102"})
            r.emplace_back(s(f), s("zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"));
        for (const char* f : {"last_stay2", "first_inq2", "birth2"})
            r.emplace_back(s(f), ymd(9999, 12, 31));
        r.emplace_back(s("stays2"), dec("99999"));
        // Added after the defaults, so a field given in more stands twice in the row and the slots
        // count on the later value: {fileout, "Lay.HQR"} has to win over "out". Keep this loop
        // last before the insert.
        for (const auto& [k, v] : more)
            r.emplace_back(k, v);
        h.insert(s("r_guest"), r);
    }
};

// A file that cannot be opened reads as an empty string, so a missing export shows as a failed
// content check after the call rather than as an error here.
QString read_all(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

// Each slot builds its own desk and shares no state with the others, so a slot can be run alone or
// moved. A new slot needs its own desk before the first form.
class test_statistics_forms : public QObject {
    Q_OBJECT

private slots:
    void a_stat_figures_and_variables();
    void a_reports_variables();
    void a_reports_missing_layout_told();
    void a_reports_journal_by_accounts();
    void a_reports_journal_with_a_filter();
    void r_guest_files_and_list();
    void r_guest_letters_and_history();
    void r_guest_change_query();
    void r_guest_layout_output();
    void r_guest_on_a_package();
    void r_guest_lists_what_the_user_may_see();
    void r_guest_page_follows_output_and_join();
};

// Takes the reservation of the desk through three ranges by three ways of computing: the Refresh
// button, the step before a print, and an export. Each changes the last day first, so a figure
// left over from the step before would be seen.
void test_statistics_forms::a_stat_figures_and_variables()
{
    desk d;
    statistics::a_stat f;
    f.start();
    QVERIFY(f.guard());
    // Both days count, so 1 to 10 June makes 10 days. The last bounds of the three text ranges are
    // filled with z to let the reservation's "22", "Y" and the guest code pass.
    f.set_field(s("stat_f"), value(ymd(2030, 6, 1)));
    f.set_field(s("stat_t"), value(ymd(2030, 6, 10)));
    f.set_field(s("regcode2"), value(s("zz")));
    f.set_field(s("st_conf2"), value(s("z")));
    f.set_field(s("guestcode2"), value(s("zzzzzzzzzz")));
    QCOMPARE(f.days(), 10);
    QCOMPARE(f.field(s("stat_30")).text().trimmed(), QString());  // empty until computed
    QTest::mouseClick(f.cmdRefresh, Qt::LeftButton);
    QCOMPARE(f.field(s("stat_30")).text().trimmed(), s("2"));     // the night of 10 June
    // Only one night of the stay lies in the range, yet the average is 4.00: it is taken over the
    // whole stay, not over the part the range cuts out.
    QCOMPARE(f.field(s("stat_25")).text().trimmed(), s("4.00"));
    // a print of "01" computes afresh, and so does an export: the last day changed without
    // Refresh never goes out with the former range's figures
    f.set_field(s("stat_t"), value(ymd(2030, 6, 13)));
    f.set_field(s("statreport"), value(s("01")));
    f.before_render();
    // Up to 13 June all four nights lie in the range: 4 nights times 2 persons make 8.
    QCOMPARE(f.field(s("stat_30")).text().trimmed(), s("8"));
    std::vector<report::export_request> seen;
    // Takes the request in place of the real export, so nothing is rendered and the slot can look
    // at the variables, the layout and the suggested name.
    export_link::set([&](report::export_request r) { seen.push_back(std::move(r)); });
    f.set_field(s("stat_t"), value(ymd(2030, 6, 10)));
    f.report_pdf(true);
    QCOMPARE(seen.size(), size_t(1));
    QStringList names;
    for (const auto& [n, v] : seen[0].params)
        names << n;
    // Names and order are both compared, so a variable added to the dialog, dropped or moved has
    // to be changed here and wherever a layout reads it.
    QCOMPARE(names, (QStringList{s("p_this"), s("p_nights"), s("p_from"), s("p_to"), s("p_guestcode1"), s("p_guestcode2"), s("p_regcode1"),
                                 s("p_regcode2"), s("p_st_conf1"), s("p_st_conf2"), s("p_excel"), s("p_exchange")}));
    QCOMPARE(f.field(s("stat_30")).text().trimmed(), s("2"));  // the export computes the range it names
    QCOMPARE(seen[0].callid, s("a_stat"));
    QVERIFY(seen[0].file_name.startsWith(s("statistics-01-20300601-20300610-")));
    QVERIFY(seen[0].layouts.front().endsWith(s("r_stat01.hqr")));
    // a statistic not in the list: the default layout, no spreadsheet field
    f.set_field(s("statreport"), value(s("77")));
    // The handler is called directly after the field is set. With the unknown code "77" it has to
    // fall back to the layout of "01" and hide the spreadsheet field.
    f.statistic_chosen();
    QCOMPARE(f.layout_base(), s("r_stat01"));
    QVERIFY(f.i_excel->isHidden());
}

// Checks how the launcher turns its fields into report variables: empty and filled date bounds,
// the periods that fill those bounds, and the typed filter.
void test_statistics_forms::a_reports_variables()
{
    desk d;
    statistics::a_reports f;
    f.start();
    // Asks the dialog for its variables anew on each call, so a field set just before is seen. A
    // name that is not among them gives "?", which cannot be mistaken for an empty value.
    const auto var = [&](const char* name) {
        for (const auto& [n, v] : f.variables())
            if (n == QLatin1String(name))
                return xbase::to_text(v).trimmed();
        return s("?");
    };
    // The last bound carries 23:59:59, so the whole last day is inside, and an empty last date
    // reads as the end of 9999. The two ranges differ in one case: with the first date empty and
    // the last one 30 June 2024, the jben range starts at 12/31/1900 while the jinv range keeps
    // its empty start.
    struct {
        const char* what;
        xbase::date ben1, ben2, inv1, inv2;
        const char* jben, *jben2, *jinv, *jinv2;
    } cases[] = {
        {"open", {}, ymd(9999, 12, 31), {}, ymd(9999, 12, 31), "/  /", "12/31/9999 23:59:59", "/  /", "12/31/9999 23:59:59"},
        {"first empty, last set", {}, ymd(2024, 6, 30), {}, ymd(2024, 6, 30), "12/31/1900 00:00:00", "06/30/2024 23:59:59", "/  /", "06/30/2024 23:59:59"},
        {"both set", ymd(2024, 6, 1), ymd(2024, 6, 30), ymd(2024, 6, 2), ymd(2024, 6, 3), "06/01/2024 00:00:00", "06/30/2024 23:59:59", "06/02/2024 00:00:00", "06/03/2024 23:59:59"},
        {"an empty last date is open", ymd(2024, 6, 1), {}, {}, {}, "06/01/2024 00:00:00", "12/31/9999 23:59:59", "/  /", "12/31/9999 23:59:59"},
    };
    for (const auto& c : cases) {
        f.set_field(s("jben_date"), value(c.ben1));
        f.set_field(s("jben_date2"), value(c.ben2));
        f.set_field(s("jinv_date"), value(c.inv1));
        f.set_field(s("jinv_date2"), value(c.inv2));
        // The first bounds are compared by their start only, since the text of an empty date and
        // time may go on after "/  /". The last bounds are never empty and are compared whole.
        QVERIFY2(var("p_jben_date").startsWith(s(c.jben)), c.what);
        QVERIFY2(var("p_jben_date2") == s(c.jben2), c.what);
        QVERIFY2(var("p_jinv_date").startsWith(s(c.jinv)), c.what);
        QVERIFY2(var("p_jinv_date2") == s(c.jinv2), c.what);
    }
    // These two fields were not touched, so this is what the dialog starts with: last bounds high
    // enough to leave the ranges open.
    QCOMPARE(var("p_journalno2"), s("99999999"));
    QCOMPARE(var("p_pos2"), s("zzz"));
    // named periods from the computer's date
    os::clock::set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    // Seen from 15 March 2024, M1 is the month before, up to the 29th because 2024 is a leap year,
    // and Y1 is the whole year before. M0 is the current month through the 31st, not just up to
    // today. A opens the range.
    struct {
        const char* code;
        xbase::date from, to;
    } periods[] = {{"M1", ymd(2024, 2, 1), ymd(2024, 2, 29)}, {"Y1", ymd(2023, 1, 1), ymd(2023, 12, 31)},
                   {"M0", ymd(2024, 3, 1), ymd(2024, 3, 31)}, {"A", {}, ymd(9999, 12, 31)}};
    for (const auto& p : periods) {
        f.set_field(s("datesel2"), value(s(p.code)));
        // The argument says which period field was used: 2 reads datesel2 and fills jben_date and
        // jben_date2. Setting the field alone is not relied on to move the dates.
        f.period_chosen(2);
        QCOMPARE(f.field(s("jben_date")).as_date(), p.from);
        QCOMPARE(f.field(s("jben_date2")).as_date(), p.to);
    }
    f.set_field(s("datesel2"), value(s("XX")));  // not in the list: the dates stay
    f.period_chosen(2);
    QCOMPARE(f.field(s("jben_date2")).as_date(), ymd(9999, 12, 31));
    // nothing chosen; a filter only as a pure condition over the journal's fields
    QCOMPARE(f.reportselitems(), s("'#*12-780'"));
    QVERIFY(f.chosen_items().isEmpty());
    f.set_field(s("filter"), value(s("account_j = '4000' AND eamount > 0")));
    QCOMPARE(f.checked_filter(), s("account_j = '4000' AND eamount > 0"));
    f.set_field(s("filter"), value(s("p_this.cmdclose.click()")));
    // A refused filter comes back as an empty string, just like no filter, so a caller has to look
    // at the reason to tell the two apart.
    QString why;
    QCOMPARE(f.checked_filter(&why), QString());
    QVERIFY(!why.isEmpty());
    // the suggested name's middle parts: report code and the journal range
    QCOMPARE(f.file_name_parts().size(), 3);
}

// A report whose layout is not in the program's reports folder: print and preview say so,
// naming the layout, and print nothing.
void test_statistics_forms::a_reports_missing_layout_told()
{
    desk d;
    statistics::a_reports f;
    f.start();
    // The name must not be empty, because each message contains an empty string and the loop over
    // the messages would then prove nothing.
    const QString base = f.layout_base().trimmed();
    QVERIFY(!base.isEmpty());
    // Messages shown while the form started are dropped, so the count of two stands for one from
    // the print and one from the preview.
    d.asked.clear();
    f.print_routine(s("N"));
    f.preview_routine();
    QCOMPARE(int(d.asked.size()), 2);
    for (const forms::question& q : d.asked)
        QVERIFY2(q.message.contains(base, Qt::CaseInsensitive), qPrintable(q.message));
}

// The journal by accounts (report 02) prints the lines of the chosen accounts within the
// launcher's ranges, each account with its totals, whatever journal number is current; an
// account not chosen, a line outside the ranges and a choice of nothing are left out and
// said so. The layout reads the dialog's choice as the export hands the dialog over.
void test_statistics_forms::a_reports_journal_by_accounts()
{
    desk d;
    // The selection list offers the accounts of the code table. "4100ABCD" begins with "4100", so
    // a choice matched by its first characters alone would bring WINE into the report.
    d.h.code(s("account"), s("4000"), {}, s("Rooms"));
    d.h.code(s("account"), s("4100"), {}, s("Drinks"));
    d.h.code(s("account"), s("4100ABCD"), {}, s("Drinks, long"));
    // The posting number does triple duty: it ends the 17-character ident, padded on the left to
    // 12, and is both posting and receipt number. That lets one number single out a line through
    // the receipt range. The blank jtype makes the line an item and not a payment.
    const auto line = [&](long long number, long long posting, const char* account, const char* article, const char* amount) {
        d.h.insert(s("s_journal"), {{s("ident"), xbase::padr(s("00107"), 5) + xbase::padl(QString::number(posting), 12)},
                                    {s("jnumber"), dec("1")}, {s("jtype"), s(" ")}, {s("journal"), s("07")},
                                    {s("journalno"), xbase::decimal(number)}, {s("journalpno"), xbase::decimal(posting)},
                                    {s("jinvno"), xbase::decimal(posting)}, {s("jposno"), s("001")}, {s("article"), s(article)},
                                    {s("artd1"), s(article)}, {s("eamount"), dec(amount)}, {s("ecurrency"), s("GBP ")},
                                    {s("account_j"), s(account)}, {s("jben_date"), ymd(2030, 6, 10)}, {s("jinv_date"), ymd(2030, 6, 10)}});
    };
    // The only line under journal number 2. It belongs to the total while the number range is open
    // and drops out once the range is narrowed to 3.
    line(2, 30, "4000", "BED", "20.00");
    line(3, 41, "4000", "BED", "25.00");
    line(3, 42, "4100", "BEER", "3.50");
    line(3, 43, "4100ABCD", "WINE", "9.00");  // another account sharing the first characters
    line(3, 44, "4200", "SAUNA", "7.00");
    line(3, 45, "4100", "COLA", "2.00");
    statistics::a_reports f;
    f.start();
    f.set_field(s("jreportr"), value(s("02")));
    // Has to follow the change of jreportr: it switches the layout and shows the account list that
    // the choice is made in.
    f.report_chosen();
    QCOMPARE(f.layout_base(), s("r_journala"));
    QVERIFY(!f.selection->isHidden());
    f.set_field(s("journal"), value(s("07")));
    f.set_field(s("journal2"), value(s("07")));
    std::vector<report::export_request> seen;
    export_link::set([&](report::export_request r) { seen.push_back(std::move(r)); });
    // Exports from the dialog as it stands, renders the request and returns the texts of all pages
    // joined by "|". The joining lets a check tie a label to the figures printed right after it.
    // If there is not exactly one request it returns "<no export>", so a check for an expected
    // text fails.
    const auto printed = [&] {
        seen.clear();
        f.report_pdf(true);
        if (seen.size() != 1)
            return s("<no export>");
        report::render_request req;
        req.session = seen[0].session;
        req.variables = seen[0].params;
        // The layout reads the choice through these objects, which lead back to the dialog, so the
        // job has to run while the form is alive.
        req.objects = seen[0].objects;
        // The layout is taken from the data folder, not from the request, because the desk points
        // the program's folder at the fixture's own directory.
        report::report_job job(req, {data::schema_loader::data_dir() + s("/layouts/reports/r_journala.hqr")});
        QStringList texts;
        for (const report::page& p : job.collect(report::page_range::all()))
            for (const report::page_item& it : p.items)
                if (it.type == report::element_type::text)
                    texts << it.text.trimmed();
        return texts.join(u'|');
    };
    // Sets the state of each entry, so a former choice is cleared as well. The whole trimmed code
    // is compared, which keeps "4100" from also picking "4100ABCD".
    const auto choose = [&](const QStringList& codes) {
        for (int i = 0; i < f.selection->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = f.selection->topLevelItem(i);
            it->setSelected(codes.contains(it->text(0).trimmed()));
        }
        // Selecting by code moves no focus, so the step that hands the choice to the dialog is
        // called by hand. Without it the report would still run on the former choice.
        f.selection->lost_focus();
    };
    QString all = printed();
    QVERIFY2(all.contains(s("No account is chosen")) && !all.contains(s("BED")), qPrintable(all));
    choose({s("4000"), s("4100")});
    all = printed();
    QVERIFY2(all.contains(s("Account 4000|")) && all.contains(s("Account 4100|")), qPrintable(all));
    // Account 4000 has 20.00 and 25.00, together 45.00; account 4100 has 3.50 and 2.00, together
    // 5.50. The next check expects their sum, 50.50. Payments are 0.00 because no line has the
    // payment type.
    QVERIFY2(all.contains(s("Total of account 4000|GBP|45.00|Payments of account 4000|GBP|0.00")) && all.contains(s("Total of account 4100|GBP|5.50|")), qPrintable(all));
    QVERIFY2(all.contains(s("|Total|GBP|50.50|")), qPrintable(all));
    QVERIFY2(!all.contains(s("SAUNA")) && !all.contains(s("WINE")) && !all.contains(s("No journal line")), qPrintable(all));
    // the current number only: the night of number 2 is left out
    f.set_field(s("journalno"), value(dec("3")));
    f.set_field(s("journalno2"), value(dec("3")));
    all = printed();
    // With number 2 left out, account 4000 falls from 45.00 to 25.00, and the line whose posting
    // and receipt number are both 30 is gone.
    QVERIFY2(all.contains(s("Total of account 4000|GBP|25.00|")) && !all.contains(s("|30|30|")), qPrintable(all));
    // a range that holds no line of the chosen accounts says so
    f.set_field(s("jinvno"), value(dec("44")));
    f.set_field(s("jinvno2"), value(dec("44")));
    all = printed();
    // Receipt 44 is the SAUNA line on account 4200. The range is therefore not empty, but nothing
    // in it is on a chosen account, and that must give the message rather than the line.
    QVERIFY2(all.contains(s("No journal line on the chosen accounts")) && !all.contains(s("SAUNA")), qPrintable(all));
}

// The journal with a filter (report 03) prints the lines within the ranges that the typed
// condition holds true for, with their totals; a filter that holds for none says so, and a
// filter that is no pure condition over the journal's fields is told and prints nothing
// rather than every line.
void test_statistics_forms::a_reports_journal_with_a_filter()
{
    desk d;
    // Item and payment of a receipt are written with the same numbers and the same ident; only
    // jtype, blank or "P", tells them apart. The payment equals the item, so any difference
    // between the two totals comes from the filter.
    const auto line = [&](long long posting, const char* type, const char* article, const char* amount) {
        d.h.insert(s("s_journal"), {{s("ident"), xbase::padr(s("00107"), 5) + xbase::padl(QString::number(posting), 12)},
                                    {s("jnumber"), dec("1")}, {s("jtype"), s(type)}, {s("journal"), s("07")},
                                    {s("journalno"), dec("3")}, {s("journalpno"), xbase::decimal(posting)},
                                    {s("jinvno"), xbase::decimal(posting)}, {s("jposno"), s("001")}, {s("article"), s(article)},
                                    {s("artd1"), s(article)}, {s("eamount"), dec(amount)}, {s("ecurrency"), s("GBP ")},
                                    {s("jben_date"), ymd(2030, 6, 10)}, {s("jinv_date"), ymd(2030, 6, 10)}});
    };
    line(41, " ", "BEER", "3.50");
    line(41, "P", "CASH", "3.50");
    line(42, " ", "WINE", "9.00");
    line(42, "P", "CARD", "9.00");
    line(43, " ", "BEER", "7.00");
    line(43, "P", "CASH", "7.00");
    statistics::a_reports f;
    f.start();
    f.set_field(s("jreportr"), value(s("03")));
    f.report_chosen();
    QCOMPARE(f.layout_base(), s("r_journalf"));
    QVERIFY(!f.i_filter->isHidden() && f.selection->isHidden());
    f.set_field(s("journal"), value(s("07")));
    f.set_field(s("journal2"), value(s("07")));
    framework::g().inst.g_export = s("Y");
    framework::g().inst.g_printer = s("Y");
    std::vector<report::export_request> seen;
    export_link::set([&](report::export_request r) { seen.push_back(std::move(r)); });
    // Differs from the accounts slot in going through the Print button's handler, so the check of
    // the filter and its message take part. The list is emptied first: a print that is refused
    // leaves it empty and returns "<no export>".
    const auto printed = [&](const char* filter) {
        seen.clear();
        f.set_field(s("filter"), value(s(filter)));
        f.cmdprint_click();
        if (seen.size() != 1)
            return s("<no export>");
        report::render_request req;
        req.session = seen[0].session;
        req.variables = seen[0].params;
        req.objects = seen[0].objects;
        report::report_job job(req, {data::schema_loader::data_dir() + s("/layouts/reports/r_journalf.hqr")});
        QStringList texts;
        for (const report::page& p : job.collect(report::page_range::all()))
            for (const report::page_item& it : p.items)
                if (it.type == report::element_type::text)
                    texts << it.text.trimmed();
        return texts.join(u'|');
    };
    QString all = printed("");
    // 3.50, 9.00 and 7.00 make 19.50, once as items and once as payments. An empty filter counts
    // as valid and takes each line in the ranges.
    QVERIFY2(all.contains(s("Filter: none")) && all.contains(s("|Total|GBP|19.50|Payments|GBP|19.50")), qPrintable(all));
    all = printed("article = 'BEER' OR article = 'CASH'");
    // Beer is 3.50 and 7.00, cash the same, so both totals are 10.50.
    QVERIFY2(all.contains(s("|Total|GBP|10.50|Payments|GBP|10.50")) && !all.contains(s("WINE")) && !all.contains(s("CARD")),
             qPrintable(all));
    all = printed("jtype = 'P' AND eamount > 5");
    // Of the payments only 9.00 and 7.00 are above 5, which makes 16.00. The item total is 0.00,
    // yet lines were found, so the message for an empty result must stay away.
    QVERIFY2(all.contains(s("|Total|GBP|0.00|Payments|GBP|16.00")) && !all.contains(s("BEER")), qPrintable(all));
    QVERIFY2(!all.contains(s("No journal line")), qPrintable(all));
    all = printed("eamount > 100");
    QVERIFY2(all.contains(s("No journal line lies in these ranges that the filter holds")), qPrintable(all));
    // the ranges hold as well: receipt 43 alone
    f.set_field(s("jinvno"), value(dec("43")));
    f.set_field(s("jinvno2"), value(dec("43")));
    all = printed("article = 'BEER'");
    // Receipt 43 has a BEER item and a CASH payment of 7.00 each. The range keeps both and the
    // filter drops the payment, which leaves 0.00 there.
    QVERIFY2(all.contains(s("|Total|GBP|7.00|Payments|GBP|0.00")), qPrintable(all));
    d.asked.clear();
    QCOMPARE(printed("p_this.cmdclose.click()"), s("<no export>"));
    QCOMPARE(int(d.asked.size()), 1);
    QVERIFY2(d.asked.front().message.startsWith(s("The filter cannot be used:")), qPrintable(d.asked.front().message));
}

// Runs one definition per kind of output over the same single reservation, then checks the
// workbook writer and the rules for file names on their own.
void test_statistics_forms::r_guest_files_and_list()
{
    desk d;
    d.definition("CSV", "15", "12");
    d.definition("TXT", "10", "12");
    d.definition("XLS", "20", "12");
    d.definition("LIST", "02", "20");
    framework::g().run.g_appdirectory = d.h.root() + u'/';
    statistics::r_guest f;
    // The files are written into this folder, so it is set before the form starts and points into
    // the fixture's directory.
    f.exchange = d.h.root();
    f.start();
    db::cursor& r = f.session().at(s("r_guest"));
    // Goes to a definition by its key, padded to the field's width of 10, and runs it. A failed
    // check inside leaves only this lambda: the failure is recorded, but the slot goes on with the
    // checks that follow the call.
    const auto run = [&](const char* key) {
        r.set_order(s("lkey"));
        QVERIFY(r.seek(xbase::padr(s(key), 10)));
        f.cmd1_click();
        QVERIFY2(f.last_error.isEmpty(), qPrintable(f.last_error));
    };
    run("CSV");
    QVERIFY(d.asked.back().message.endsWith(s("      1")));  // the count message
    const QString csv = read_all(d.h.root() + s("/out.csv"));
    // The CSV begins with a line of column names, so one reservation makes two line ends. The text
    // file below has no such line and makes one.
    QVERIFY(csv.startsWith(s("org_a,firm_a,ident,reg,")));
    QVERIFY(csv.contains(s("\"Bob, \"\"the\"\" guest\"")));  // a quote doubled inside its quotes
    QVERIFY(csv.contains(s(",2030-06-10 14:00:00,")));
    QCOMPARE(csv.count(s("\r\n")), 2);
    run("TXT");
    const QString txt = read_all(d.h.root() + s("/out.txt"));
    QVERIFY(txt.startsWith(s("\"001\",\"001\",\"R1\"")));
    QCOMPARE(txt.count(s("\r\n")), 1);
    run("XLS");
    // read back by an independent reader: the workbook's first sheet holds names and the row
    QProcess py;
    // Needs python3 on the path. SMITH shows that the data arrived and match1_a that the column
    // names did; the count of entries shows an archive with more than a few parts.
    py.start(s("python3"), {s("-c"), s("import zipfile,sys;z=zipfile.ZipFile(sys.argv[1]);"
                                       "s=z.read('xl/sharedStrings.xml').decode();print('SMITH' in s, 'match1_a' in s, len(z.namelist())>3)"),
                            d.h.root() + s("/out.xlsx")});
    QVERIFY(py.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), s("True True True"));
    run("LIST");
    QVERIFY(f.result);
    QCOMPARE(f.result->i_grid1->columnCount(), 8);
    QCOMPARE(f.result->i_grid1->topLevelItemCount(), 1);
    // The list shows the date alone in month, day, year order, whereas the CSV writes year first
    // and adds the time.
    QCOMPARE(f.result->i_grid1->topLevelItem(0)->text(2), s("06/10/2030"));  // the path's arrival
    QCOMPARE(f.result->i_grid1->topLevelItem(0)->text(4), s("4"));
    // a workbook past a sheet's rows goes on in a further sheet, its names repeated
    int n = 0;
    QString why;
    // The callback numbers its rows and ends by returning false, so the fourth row it fills is not
    // written. The limit of 3 rows counts the line of names: the first sheet takes the names and
    // rows 1 and 2, the second the names again and row 3.
    QVERIFY(report::sheet_writer::write(d.h.root() + s("/rows.xlsx"), {s("n")}, [&](std::vector<value>& row) {
        row = {value(xbase::decimal(++n))};
        return n <= 3;
    }, &why, 3));
    QProcess sheets;
    sheets.start(s("python3"), {s("-c"), s("import zipfile,sys;z=zipfile.ZipFile(sys.argv[1]);"
                                           "print(sorted(x for x in z.namelist() if x.startswith('xl/worksheets/sheet')))"),
                                d.h.root() + s("/rows.xlsx")});
    QVERIFY(sheets.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(sheets.readAllStandardOutput()).trimmed(), s("['xl/worksheets/sheet1.xml', 'xl/worksheets/sheet2.xml']"));
    // A name that leaves the folder gives an empty path. A name without an extension gets the one
    // asked for, so "out" becomes "out.csv". One with an extension keeps it in its own case:
    // "out.XLS" only gains the x for a workbook, and "out.xls" stays as it is for CSV.
    QVERIFY(engines::statistics::guest_report_output::export_path(s("/x"), s("../out"), s("csv")).isEmpty());
    QCOMPARE(engines::statistics::guest_report_output::export_path(s("/x"), s("out"), s("csv")), s("/x/out.csv"));
    QCOMPARE(engines::statistics::guest_report_output::export_path(s("/x"), s("out.XLS"), s("xlsx")), s("/x/out.XLSx"));
    QCOMPARE(engines::statistics::guest_report_output::export_path(s("/x"), s("out.xls"), s("csv")), s("/x/out.xls"));
}

// Follows the letters first, through a queue of the slot's own and then through the letter engine,
// and after that the history rows with their mirror calls. The steps share one form and one house,
// so their order matters.
void test_statistics_forms::r_guest_letters_and_history()
{
    desk d;
    d.definition("LETTERS", "07", "10", {{s("letter"), value(s("L1"))}});
    d.definition("MKT", "15", "12", {{s("ahistory"), value(true)}});
    d.h.reservation(id("GONE"), s("1002"), g(1), {{s("regcode"), s("22")}, {s("arrival"), xbase::datetime::from_parts(ymd(2030, 6, 11), 14)},
                                                  {s("departure"), xbase::datetime::from_parts(ymd(2030, 6, 12), 10)}, {s("nights"), dec("1")},
                                                  {s("firm"), s("009")}});  // its house is gone
    auto mirror = std::make_shared<recording_mirror>();
    engines::guests::set_guest_mirror(mirror);
    framework::g().inst.g_mysql = s("dsn,001,001,u,p");
    QStringList spooled;
    // House, letter and language are taken over as they come, the rest trimmed. That is why the
    // expected text has double blanks: "L1 " and "F " bring their padding with them.
    engines::statistics::set_letter_queue([&](const framework::house_key& house, const QString& letter, const QString& lang, const QString& ident,
                                     const QString& reg, const QString& guest) {
        spooled << house.key() + u' ' + letter + u' ' + lang + u' ' + ident.trimmed() + u' ' + reg.trimmed() + u' ' + guest.trimmed();
    });
    statistics::r_guest f;
    f.exchange = d.h.root();
    f.start();
    db::cursor& r = f.session().at(s("r_guest"));
    r.set_order(s("lkey"));
    QVERIFY(r.seek(xbase::padr(s("LETTERS"), 10)));
    f.cmd1_click();
    // the customer is the letter recipient, in the customer's language (missing: the user's)
    QCOMPARE(spooled, QStringList{s("001001 L1  F  R1 1001 2")});
    // a letter guest missing from the guest file gets the user's language
    d.h.session().execute(s("DELETE FROM s_guest WHERE guest = ?"), {value(g(2))});
    spooled.clear();
    // There is no new seek: a run leaves the cursor on the definition it started from, so this
    // repeats LETTERS.
    f.cmd1_click();
    QCOMPARE(spooled, QStringList{s("001001 L1  E  R1 1001 2")});
    // Guest 2 was deleted for the check before and is put back here, because the runs that follow
    // expect this guest again.
    d.h.guest(g(2), s("STD"), {{s("name1"), s("Bob")}});
    // without a queue of its own the form queues through the letter engine: the merge rows
    // of the letter are stored at once
    engines::statistics::set_letter_queue({});
    // The letter engine works from a stored letter, so L1 must be in the code table before this
    // run; the slot's own queue above did without it.
    d.h.code(s("letter"), s("L1 "), s("C1"), s("Confirmation"));
    QVERIFY(r.seek(xbase::padr(s("LETTERS"), 10)));
    f.cmd1_click();
    QVERIFY2(f.last_error.isEmpty(), qPrintable(f.last_error));
    QCOMPARE(d.h.session().kept_rows(s("SELECT COUNT(*) FROM s_spool WHERE letter = ?"), {value(s("L1 "))}).at(0).at(0).number().to_int(), 1LL);
    QVERIFY(r.seek(xbase::padr(s("MKT"), 10)));
    f.cmd1_click();
    QVERIFY2(f.last_error.isEmpty(), qPrintable(f.last_error));
    QStringList rows;
    d.h.session().read_rows(s("SELECT guest, regcode, ident, stayyear, staymonth, user FROM s_guest_st ORDER BY ident"), {},
                            [&](const std::vector<value>& v) {
                                rows << v[0].text().trimmed() + u' ' + v[1].text() + u' ' + v[2].text() + u' ' + v[3].text() + v[4].text() +
                                            u' ' + v[5].text().trimmed();
                                return true;
                            });
    // The ident is built from the fixed clock and a counter: 0620 is the day, 093005 the time and
    // 000001 the number within that second. The row belongs to guest 2, the one in guest_g.
    QCOMPARE(rows, QStringList{s("2 MK 00620093005000001 203006 TEST")});
    QCOMPARE(mirror->stays, QStringList{s("I 2 MK")});
    // a second run in the same second gets the next number, never the same ident
    f.cmd1_click();
    rows.clear();
    d.h.session().read_rows(s("SELECT ident FROM s_guest_st ORDER BY ident"), {}, [&](const std::vector<value>& v) {
        rows << v[0].text();
        return true;
    });
    // The clock stands still, so both runs fall into the same second and only the counter at the
    // end can keep the idents apart.
    QCOMPARE(rows, (QStringList{s("00620093005000001"), s("00620093005000002")}));
}

// Two definitions that must not run: one whose condition holds a second statement, one whose file
// name leads out of the exchange folder. Both have to end in last_error, and the first also in a
// message captioned "Change query".
void test_statistics_forms::r_guest_change_query()
{
    desk d;
    d.definition("BAD", "15", "12", {{s("sql"), value(s("s_reser.regcode = '22'; DELETE FROM s_guest"))}});
    d.definition("PATH", "15", "12", {{s("fileout"), value(s("../../escape"))}});
    statistics::r_guest f;
    f.exchange = d.h.root();
    f.start();
    db::cursor& r = f.session().at(s("r_guest"));
    r.set_order(s("lkey"));
    QVERIFY(r.seek(xbase::padr(s("BAD"), 10)));
    QPushButton* run = f.bar->button(s("cmd1"));
    QVERIFY(run && run->isEnabled());
    QTest::mouseClick(run, Qt::LeftButton);
    QVERIFY(!f.last_error.isEmpty());
    QCOMPARE(d.asked.back().caption, s("Change query"));
    QCOMPARE(r.text(s("repident")).trimmed(), s("BAD"));  // back on the definition of the run
    QVERIFY(r.seek(xbase::padr(s("PATH"), 10)));
    QTest::mouseClick(run, Qt::LeftButton);
    QVERIFY(f.last_error.contains(s("file name")));
    // The path is the one the stored name would lead to from the exchange folder with the CSV
    // extension added.
    QVERIFY(!QFile::exists(d.h.root() + s("/../../escape.csv")));
}

void test_statistics_forms::r_guest_layout_output()
{
    desk d;
    // The mixed case is deliberate for the checks below: the layout's path keeps "Lay.HQR" as
    // stored, while the suggested file name uses "lay".
    d.definition("LAY", "05", "12", {{s("fileout"), value(s("Lay.HQR"))}});
    d.definition("NOLAY", "05", "12", {{s("fileout"), value(s("missing.hqr"))}});
    // The layout has to exist before the run, since a definition whose layout is not found exports
    // nothing. An empty list of bands is enough, because the request is caught and never rendered.
    QFile lay(d.h.root() + s("/Lay.HQR"));
    QVERIFY(lay.open(QIODevice::WriteOnly));
    lay.write("{\"format\": \"hq-layout\", \"version\": 1, \"kind\": \"report\", \"title\": \"Guests\", \"bands\": []}\n");
    lay.close();
    std::vector<report::export_request> seen;
    export_link::set([&](report::export_request r) { seen.push_back(std::move(r)); });
    statistics::r_guest f;
    f.labels = d.h.root();
    f.start();
    db::cursor& r = f.session().at(s("r_guest"));
    r.set_order(s("lkey"));
    QVERIFY(r.seek(xbase::padr(s("LAY"), 10)));
    // A definition with a layout is run through cmd2, so cmd1 is off. It is the other way round
    // for the file outputs.
    QVERIFY(f.bar->button(s("cmd2"))->isEnabled() && !f.bar->button(s("cmd1"))->isEnabled());
    f.cmd2_user(s("Y"), s("Y"));  // export at once
    QCOMPARE(seen.size(), size_t(1));
    QCOMPARE(seen[0].callid, s("r_guest"));
    QVERIFY(seen[0].automatic);
    QCOMPARE(seen[0].layouts, QStringList{d.h.root() + s("/Lay.HQR")});
    QVERIFY(seen[0].file_name.startsWith(s("guest_report-lay-20300620-")));
    QCOMPARE(seen[0].params.size(), size_t(2));
    QCOMPARE(seen[0].params[1].first, s("p_self"));
    QCOMPARE(f.session().selected()->alias(), s("r_guest"));  // the definitions again
    QVERIFY(r.seek(xbase::padr(s("NOLAY"), 10)));
    f.cmd2_user(s("Y"), s("Y"));  // no such layout: nothing, no message
    QCOMPARE(seen.size(), size_t(1));
    QVERIFY(f.last_error.isEmpty());
}

// Opened by the package form with g_custom set: the package's definitions, the texts of
// "r_guest_c", and the next form on the installation again.
void test_statistics_forms::r_guest_on_a_package()
{
    desk d;
    d.definition("LIVE", "15", "12");
    // Declared before the form, so the folder is removed only after the form that works on it has
    // been destroyed.
    QTemporaryDir pack;
    engines::common::param_package p(pack.path(), d.h.installation(), {});
    // The package takes what is stored at this moment. Of the four switches only the last is on,
    // and the package then holds the one guest report definition.
    p.export_rows(true, framework::house_key(s("001"), s("001")), {}, {false, false, false, true}, d.h.session());
    d.definition("LATER", "15", "12");  // after the export: live only
    framework::g().run.g_custom = pack.path();
    statistics::r_guest f;
    f.start();
    QCOMPARE(f.form_name(), s("r_guest_c"));
    // The form takes the folder over into package_folder and clears the global at start. If the
    // global stayed set, the next form would open on the package as well, and the count of 2 below
    // would not be reached.
    QVERIFY(framework::g().run.g_custom.isEmpty());
    QCOMPARE(f.package_folder, pack.path());
    QCOMPARE(f.session().at(s("r_guest")).count(), 1LL);
    statistics::r_guest live;
    live.start();
    QCOMPARE(live.form_name(), s("r_guest"));
    QCOMPARE(live.session().at(s("r_guest")).count(), 2LL);
}

// The user's level is lowered to 50. The definitions are picked so that each differs in what that
// level reaches: seclevel1 is for running, seclevel2 for editing.
void test_statistics_forms::r_guest_lists_what_the_user_may_see()
{
    desk d;
    framework::g().user.g_seclevel = s("50");
    d.definition("OPEN", "15", "12");
    // 50 reaches neither 60 nor 70, so HIGH is not listed. RUNS is listed for its 40 and EDITS for
    // its second level of 50, so reaching one of the two is enough.
    d.definition("HIGH", "15", "12", {{s("seclevel1"), value(s("60"))}, {s("seclevel2"), value(s("70"))}});
    d.definition("RUNS", "15", "12", {{s("seclevel1"), value(s("40"))}, {s("seclevel2"), value(s("90"))}});
    d.definition("EDITS", "15", "12", {{s("seclevel1"), value(s("90"))}, {s("seclevel2"), value(s("50"))}});
    statistics::r_guest f;
    f.start();
    QStringList seen;
    db::cursor& r = f.session().at(s("r_guest"));
    for (bool ok = r.go_top(); ok && !r.eof(); ok = r.skip())
        seen << r.text(s("repident")).trimmed();
    QCOMPARE(seen, (QStringList{s("OPEN"), s("RUNS"), s("EDITS")}));
    // RUNS may run but not be edited by this user, and its Edit shows so, after a move
    // from a definition the user edits as well
    r.go_top();
    // The cursor is moved directly here, not through the bar, so the bar has to be told; otherwise
    // its buttons would still show the rights of the former definition.
    f.bar->navrefresh();
    QVERIFY(f.bar->button(s("cmdEdit"))->isEnabled());
    r.skip();
    f.bar->navrefresh();
    QVERIFY(f.bar->button(s("cmd1"))->isEnabled());
    QVERIFY(!f.bar->button(s("cmdEdit"))->isEnabled());
    // A click on a disabled button does nothing, so edit mode staying off shows that the right is
    // enforced through the button's state.
    QTest::mouseClick(f.bar->button(s("cmdEdit")), Qt::LeftButton);
    QVERIFY(!f.bar->editmode());
    r.skip();  // EDITS: this user edits it
    f.bar->navrefresh();
    QVERIFY(f.bar->button(s("cmdEdit"))->isEnabled());
    QTest::mouseClick(f.bar->button(s("cmdEdit")), Qt::LeftButton);
    QVERIFY(f.bar->editmode());
    // Leaves edit mode before the cursor moves on, so that no open change is carried to RUNS.
    f.bar->cmdedit_click(true);
    r.skip(-1);  // back on RUNS
    f.bar->navrefresh();
    QVERIFY(!f.bar->button(s("cmdEdit"))->isEnabled());
}

// The selection page as the definition's output and join types have it: the layout pickers
// of a layout, the letter of letters, the booking and service days of a pick-up join without
// the upper house and the nights; the house lists of the user's own houses.
void test_statistics_forms::r_guest_page_follows_output_and_join()
{
    desk d;
    // Four houses in two organisations test the two conditions on the list: 002 belongs to the
    // organisation but not to the user's limit, and "Far away" lies in another organisation.
    d.h.house_of(s("001"), s("002"), {{s("descript"), s("Annex")}});
    d.h.house_of(s("001"), s("003"), {{s("descript"), s("Barn")}});
    d.h.house_of(s("002"), s("001"), {{s("descript"), s("Far away")}});
    d.h.code(s("org"), s("002"), {}, s("Abroad"));
    d.definition("LAY", "05", "10", {{s("fileout"), value(s("old.hqr"))}});
    d.definition("LETTERS", "07", "10", {{s("letter"), value(s("L1"))}});
    d.definition("PICK", "02", "72");
    // letters whose control begins with "N" or "R" are not offered
    d.h.code(s("letter"), s("L1 "), s("C1"), s("Confirmation"));
    d.h.code(s("letter"), s("L2 "), s("N1"), s("Not for lists"));
    d.h.code(s("letter"), s("L3 "), s("R1"), s("Reminder"));
    // Each entry is organisation and house written together, so this user may work on houses 001
    // and 003 of organisation 001.
    framework::g().user.g_limitfirm = s("001001,001003");
    QString folder_asked;
    bool label_asked = false;
    const auto before = statistics::r_guest::choose_layout;
    // Replaces the file dialog, notes what it was asked for and answers with a file in a
    // subfolder, so that the check can show the folder being dropped.
    statistics::r_guest::choose_layout = [&](const QString& folder, bool label) {
        folder_asked = folder;
        label_asked = label;
        return folder + s("/sub/Vouchers.hql");
    };
    // The picker is static and shared by later forms. The guard puts it back even when a failed
    // check returns from the slot early.
    const auto restore = qScopeGuard([&] { statistics::r_guest::choose_layout = before; });
    statistics::r_guest f;
    f.labels = d.h.root() + s("/layouts");
    f.start();
    db::cursor& r = f.session().at(s("r_guest"));
    r.set_order(s("lkey"));
    // Asks for the widget's own hidden flag and not for isVisible(), which is false for a child
    // while its window is not on screen. A name that is not found counts as hidden, so a renamed
    // control has to be renamed here too.
    const auto shown = [&f](const char* name) {
        QWidget* w = f.findChild<QWidget*>(s(name));
        return w && !w->isHidden();
    };
    const auto prompt = [&f](const char* name) {
        auto* p = f.findChild<nelvprompt*>(s(name));
        return p ? p->full_text() : s("<none>");
    };
    // Moves to a definition and refreshes the bar, which makes the page follow it; the seek alone
    // is not relied on for that.
    const auto on = [&](const char* key) {
        QVERIFY(r.seek(xbase::padr(s(key), 10)));
        f.bar->navrefresh();
    };

    on("LAY");
    QVERIFY(shown("i_cmdlab") && shown("i_cmdrep"));
    QVERIFY(!shown("i_letter") && !shown("letter"));
    QVERIFY(shown("i_org2") && shown("i_firm2") && shown("i_nights2"));
    QCOMPARE(prompt("arrival"), s("Arrival"));
    // the pickers fill the file name in edit mode only: the chosen file's name, no folder
    QVERIFY(!f.cmdlab->isEnabled());
    // The same call turns edit mode on when it is off and ends it without keeping the changes when
    // it is on, so the later one marked undo is its counterpart.
    f.bar->cmdedit_click(true);
    QVERIFY(f.bar->editmode() && f.cmdlab->isEnabled());
    QTest::mouseClick(f.cmdlab, Qt::LeftButton);
    QVERIFY(label_asked);
    QCOMPARE(folder_asked, f.labels);
    // The picker answered with a folder, "/sub/" and the name; only "Vouchers.hql" may be stored.
    QCOMPARE(r.text(s("fileout")).trimmed(), s("Vouchers.hql"));
    QTest::mouseClick(f.cmdrep, Qt::LeftButton);
    QVERIFY(!label_asked);

    // the houses offered: those of the organisation shown that the user may work on; another
    // organisation empties the house
    auto* firm = qobject_cast<QComboBox*>(f.findChild<QWidget*>(s("i_firm")));
    QVERIFY(firm);
    // The list is filled when it opens, so it is opened and closed once before its entries are
    // read.
    firm->showPopup();
    firm->hidePopup();
    QStringList listed;
    for (int i = 0; i < firm->count(); ++i)
        listed << firm->itemText(i);
    QCOMPARE(listed, (QStringList{s("001"), s("003")}));
    QCOMPARE(f.findChild<QLineEdit*>(s("d_firm"))->text(), s("House 001001"));
    QCOMPARE(f.findChild<QLineEdit*>(s("d_firm2"))->text(), s("House 001001"));
    auto* org2 = qobject_cast<QComboBox*>(f.findChild<QWidget*>(s("i_org2")));
    QVERIFY(org2);
    auto* org2_control = dynamic_cast<forms::form_control*>(org2);
    org2_control->set_value(value(s("002")));
    // Setting the value runs no check. valid() does what leaving the field would do, and it is
    // this step that empties the house and its description.
    QVERIFY(org2_control->valid());
    QCOMPARE(r.text(s("firm2")).trimmed(), QString());
    QCOMPARE(f.findChild<QLineEdit*>(s("d_firm2"))->text(), QString());
    f.bar->cmdedit_click(true);  // undo

    on("LETTERS");
    QVERIFY(!shown("i_cmdlab") && shown("i_letter") && shown("letter"));
    auto* letter = f.findChild<nelvcombobox*>(s("i_letter"));
    QVERIFY(letter);
    letter->fill();
    QCOMPARE(letter->codes(), QStringList{s("L1")});

    on("PICK");
    QVERIFY(!shown("i_cmdlab") && !shown("i_letter"));
    QVERIFY(!shown("i_org2") && !shown("d_org2") && !shown("i_firm2") && !shown("d_firm2"));
    QVERIFY(!shown("nights") && !shown("i_nights") && !shown("i_nights2"));
    QVERIFY(shown("i_org") && shown("i_firm"));
    QCOMPARE(prompt("arrival"), s("Booking day"));
    QCOMPARE(prompt("departure"), s("Service date"));
    // Back from the pick-up join: what PICK hid must show again and the prompts must return, so
    // the page may not merely hide things on the way.
    on("LAY");
    QVERIFY(shown("i_firm2") && shown("i_nights"));
    QCOMPARE(prompt("departure"), s("Departure"));

    // an input its security rule hides stays hidden when a definition would show it
    d.h.raw_sql(s("hqfix"), s("UPDATE c_label SET applyprops = 'Y', invisible = 'Y' WHERE rtrim(section) = 'LA' "
                              "AND rtrim(form) = 'r_guest' AND rtrim(field) = 'nights'"));
    // A new form is needed, since f was started before the rule was written.
    statistics::r_guest ruled;
    ruled.start();
    db::cursor& rr = ruled.session().at(s("r_guest"));
    rr.set_order(s("lkey"));
    QVERIFY(rr.seek(xbase::padr(s("LAY"), 10)));
    ruled.bar->navrefresh();
    ruled.bar->cmdedit_click();
    QVERIFY(ruled.bar->editmode());
    auto* join = forms::find_control(&ruled, s("i_reportjoin"));
    QVERIFY(join);
    // Typing 72 hides the nights by the join and 10 would show them again. The second step is the
    // one that matters: the rule has to win over the join.
    for (const char* typed : {"72", "10"}) {
        QVERIFY(forms::input(*join, value(s(typed))));
        QWidget* nights = ruled.findChild<QWidget*>(s("i_nights"));
        QVERIFY2(nights && nights->isHidden(), typed);
    }
    ruled.bar->cmdedit_click(true);

    // a user bound to one house switches none of the four
    framework::g().user.g_r_firm = true;
    statistics::r_guest bound;
    bound.start();
    bound.session().at(s("r_guest")).go_top();
    bound.bar->navrefresh();
    // Switches edit mode on, which is when the inputs would otherwise be open. A disabled field
    // outside edit mode would say nothing about the user's limit.
    bound.bar->cmdedit_click(true);
    for (const char* n : {"i_org", "i_org2", "i_firm", "i_firm2"})
        QVERIFY2(!bound.findChild<QWidget*>(s(n))->isEnabled(), n);
}

QTEST_MAIN(test_statistics_forms)
#include "test_statistics_forms.moc"
