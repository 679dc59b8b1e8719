// The desk day form and the journal window driven through their controls: the desk day
// opened for a desk after its shift was closed (fixed, its shift printable, the closing
// answered "closed already"), an open shift refused, the report's export request with the
// desk's variables, the day closing by its button, the button of a German house shown only
// for excluded desks; the journal window's desks, its guard of the current number, and its
// automatic PDFs named by the whole journal number, none replacing another. On the files and
// on the server.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include "data/schema_loader.h"
#include "fixtures/form_desk.h"
#include "fixtures/stored_rows.h"
#include "framework/forms/export_link.h"
#include "framework/forms/form_control.h"
#include "framework/forms/i_selitems.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/globals.h"
#include "money/a_journal.h"
#include "platform/devices/card_terminal_sim.h"
#include "money/a_jpos.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/layout.h"
#include "platform/report/page_range.h"
#include "platform/report/report_job.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::form_desk;
using fixtures::house_fixture;
using fixtures::stored;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));

bool enter(QWidget& f, const char* name, const QString& v)
{
    forms::form_control* c = forms::find_control(&f, QString::fromLatin1(name));
    return c && forms::input(*c, xbase::value(v));
}

QString shown(QWidget& f, const char* name)
{
    forms::form_control* c = forms::find_control(&f, QString::fromLatin1(name));
    return c ? c->value().text().trimmed() : s("<none>");
}

// The seed's text row with a short message of the test's.
void message(house_fixture& h, const char* form, const char* row, const char* text)
{
    h.raw_sql(s("hqfix"), s("UPDATE c_label SET errorm = '%1' WHERE trim(section) = 'FC' AND trim(form) = '%2' AND trim(field) = '%3'")
                              .arg(s(text), s(form), s(row)));
}

void head(house_fixture& h, const char* desk, long long posting, const char* jdayno, long long journalno = 3)
{
    const QString ident = xbase::padr(s(desk) + s("07"), 5) + xbase::padl(QString::number(posting), 12);
    h.insert(s("s_jhead"), {{s("ident"), ident}, {s("jnumber"), dec("1")}, {s("jstate"), s("2")}, {s("transact"), s("40")},
                            {s("journal"), s("07")}, {s("journalno"), xbase::decimal(journalno)},
                            {s("journalpno"), xbase::decimal(posting)}, {s("jposno"), s(desk)}, {s("jdayno"), s(jdayno)}});
}

// Layout files below the program folder `root`: reports\<name>.hqr from the shipped s_eod.
void layout(const QString& root, const QString& relative)
{
    const QString target = root + s("/reports/") + relative;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    QVERIFY(QFile::copy(data::schema_loader::data_dir() + s("/layouts/reports/r_journal.hqr"), target));
}

// The export requests the forms made, in place of the dialog.
struct export_recorder {
    std::vector<report::export_request> requests;
    export_recorder()
    {
        export_link::set([this](report::export_request r) { requests.push_back(std::move(r)); });
    }
    ~export_recorder() { export_link::set({}); }
};

QString param(const report::export_request& r, const char* name)
{
    for (const auto& [k, v] : r.params)
        if (k == QLatin1String(name))
            return v.is_text() ? v.text() : v.number().normalized().to_qstring();
    return s("<none>");
}

// House 001/001, journal 07 number 3 (posting 40), workstation desk 001.
void cash_house(form_desk& d, const char* anumber, const fixtures::row& house = {}, long long journalno = 3)
{
    d.h.house(house);
    d.h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), xbase::decimal(journalno)},
                              {s("nnumber2"), dec("40")}});
    d.h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s(anumber)}, {s("nnumber"), dec("12")}});
    d.h.code(s("pos"), s("WS1"), s("001"));
    d.h.code(s("posd"), s("001"), {}, s("Front desk"));
    d.h.code(s("posd"), s("002"), {}, s("Bar"));
    // the seed's report choice "S1" is the layout s_eod
    message(d.h, "a_jpos", "msgbox19", "no counter row");
    message(d.h, "a_jpos", "msgbox21", "closed already");
    message(d.h, "a_jpos", "msgbox22", "close the day?");
    message(d.h, "a_jpos", "msgbox23", "shift still open");
}

// The texts a shipped report layout prints for `req`, trimmed, joined by "|".
QString printed(const report::render_request& req, const QString& layout)
{
    report::report_job job(req, {data::schema_loader::data_dir() + s("/layouts/reports/") + layout});
    QStringList texts;
    for (const report::page& p : job.collect(report::page_range::all()))
        for (const report::page_item& it : p.items)
            if (it.type == report::element_type::text)
                texts << it.text.trimmed();
    return texts.join(u'|');
}

}  // namespace

class test_desk_day_forms : public QObject {
    Q_OBJECT

    QTemporaryDir program_;

private slots:
    void init()
    {
        fixtures::sign_on();
        framework::g().run.g_pos = s("WS1");
        framework::g().run.g_appdirectory = program_.path();
        framework::g().user.g_possafe = s("Y");
        os::clock::set(now);
    }
    void cleanup() { os::clock::reset(); }

    // Opened by the shift form right after its closing: house and desk fixed, the closed
    // shift shown and exported at once with the desk's variables; the closing says the desk
    // is closed already and changes nothing.
    void opened_after_a_shift_closing()
    {
        form_desk d;
        cash_house(d, "2030061002 C");
        d.ready();
        layout(program_.path(), s("s_eod.hqr"));
        export_recorder rec;
        const xbase::value args[] = {xbase::value(s("001")), xbase::value(s("001")), xbase::value(s("002"))};
        d.h.insert(s("c_number"), {{s("field"), s("pos-002")}, {s("anumber"), s("2030061004 C")}});
        std::unique_ptr<money::a_jpos> f(money::a_jpos::make(args));
        QCOMPARE(f->formpos, s("002"));
        QCOMPARE(shown(*f, "i_jdayno"), s("2030061004"));
        QVERIFY(!f->x_posd->isEnabled());
        QVERIFY(!f->i_firm->isEnabled());
        QVERIFY(enter(*f, "i_jreportp", s("S1")));
        framework::g().inst.g_export = s("Y");
        framework::g().inst.g_printer = s("Y");
        f->cmdPrint->click();
        QCOMPARE(int(rec.requests.size()), 1);
        const report::export_request& r = rec.requests.front();
        QVERIFY(r.automatic);
        QCOMPARE(r.callid, s("a_journal"));
        QCOMPARE(r.layouts.size(), 1);
        QVERIFY(r.layouts.front().endsWith(s("/reports/s_eod.hqr")));
        QCOMPARE(param(r, "p_pos"), s("002"));
        QCOMPARE(param(r, "p_jdayno"), s("2030061004"));
        QCOMPARE(param(r, "p_journal"), s("07"));
        QVERIFY2(r.file_name.startsWith(s("***-S1-002-20300610-34200-")) || r.file_name.contains(s("-S1-002-20300610-34200-")),
                 qPrintable(r.file_name));
        QVERIFY(!f->current);

        f->cmdjpos->click();
        QCOMPARE(d.told, QStringList{s("closed already")});
        QCOMPARE(stored(d.h, s("SELECT anumber FROM c_number WHERE field = 'pos-002'")), s("2030061004 C"));
    }

    // The shipped journal report: each sale and payment line in the house currency, named;
    // the totals of sales and of payments apart (a booked journal has them equal); lines
    // without article and amount (a shift event's empty line, a closing without difference
    // and its 0.00), counts and movements left out.
    void journal_report_lines_and_totals()
    {
        form_desk d;
        cash_house(d, "2030061002");
        const auto line = [&](long long posting, const char* type, const char* article, const char* text, const char* amount) {
            d.h.insert(s("s_journal"), {{s("ident"), xbase::padr(s("00107"), 5) + xbase::padl(QString::number(posting), 12)},
                                        {s("jnumber"), dec("1")}, {s("jtype"), s(type)}, {s("journal"), s("07")},
                                        {s("journalno"), dec("3")}, {s("journalpno"), xbase::decimal(posting)},
                                        {s("jinvno"), xbase::decimal(posting)}, {s("jposno"), s("001")}, {s("article"), s(article)},
                                        {s("artd1"), s(text)}, {s("amount"), dec(amount)}, {s("eamount"), dec(amount)},
                                        {s("ecurrency"), s("GBP ")}});
        };
        line(1, " ", "COFFEE", "Coffee", "2.20");
        line(1, "P", "CASH", "Cash", "2.20");
        line(2, " ", "", "", "0");                 // the shift's opening: an empty line
        line(3, "C", "C100", "1 pound coins", "5.00");  // a money count
        line(4, " ", "WATER", "Water", "1.50");
        line(4, "P", "CASH", "Cash", "1.50");
        line(5, " ", "", "Surplus", "0");           // the shift's closing without a difference
        report::render_request req;
        req.session = &d.h.session();
        req.set(s("p_journal"), xbase::value(s("07")));
        req.set(s("p_journalno"), xbase::value(dec("3")));
        const QString all = printed(req, s("r_journal.hqr"));
        QVERIFY2(all.contains(s("|Total|GBP|3.70|Payments|GBP|3.70")), qPrintable(all));
        QVERIFY2(all.contains(s("COFFEE|Coffee|GBP|2.20")) && all.contains(s("Paid CASH|Cash|GBP|2.20")), qPrintable(all));
        QVERIFY2(!all.contains(s("1 pound coins")) && !all.contains(s("|2|2|")), qPrintable(all));
        QVERIFY2(!all.contains(s("Surplus")) && !all.contains(s("0.00")), qPrintable(all));
    }

    // The journal of the report launcher prints the lines its ranges hold, whatever number
    // is current: with the launcher's first ranges every number's sales and payments and
    // their totals; a range of numbers, desks or receipts narrows them; a range that holds
    // no line says so instead of an empty page.
    void journal_report_over_the_launchers_ranges()
    {
        form_desk d;
        cash_house(d, "2030061002");
        const auto line = [&](long long number, long long posting, const char* desk, const char* type, const char* article,
                              const char* amount) {
            d.h.insert(s("s_journal"), {{s("ident"), xbase::padr(s(desk) + s("07"), 5) + xbase::padl(QString::number(posting), 12)},
                                        {s("jnumber"), dec("1")}, {s("jtype"), s(type)}, {s("journal"), s("07")},
                                        {s("journalno"), xbase::decimal(number)}, {s("journalpno"), xbase::decimal(posting)},
                                        {s("jinvno"), xbase::decimal(posting)}, {s("jposno"), s(desk)}, {s("article"), s(article)},
                                        {s("artd1"), s(article)}, {s("amount"), dec(amount)}, {s("eamount"), dec(amount)},
                                        {s("ecurrency"), s("GBP ")}, {s("jben_date"), xbase::date::from_ymd(2030, 6, 10)},
                                        {s("jinv_date"), xbase::date::from_ymd(2030, 6, 10)}});
        };
        line(2, 30, "001", " ", "TOWEL", "4.00");
        line(2, 30, "001", "P", "CASH", "4.00");
        line(3, 41, "001", " ", "COFFEE", "2.20");
        line(3, 41, "001", "P", "CASH", "2.20");
        line(3, 42, "002", " ", "WATER", "1.50");
        line(3, 42, "002", "P", "CASH", "1.50");
        line(3, 43, "002", " ", "", "0");  // a shift event's empty line
        // a line without dates (as a payment may be) is within the first ranges too
        d.h.insert(s("s_journal"), {{s("ident"), xbase::padr(s("00207"), 5) + xbase::padl(s("44"), 12)}, {s("jnumber"), dec("1")},
                                    {s("jtype"), s("P")}, {s("journal"), s("07")}, {s("journalno"), dec("3")},
                                    {s("journalpno"), dec("44")}, {s("jinvno"), dec("44")}, {s("jposno"), s("002")},
                                    {s("article"), s("CARD")}, {s("artd1"), s("Card")}, {s("amount"), dec("0.50")},
                                    {s("eamount"), dec("0.50")}, {s("ecurrency"), s("GBP ")}});
        struct range {
            const char* name;
            long long from_no, to_no;
            const char *pos, *pos2;
            long long from_receipt, to_receipt;
            const char* expected;
            const char* absent;
        };
        const range cases[] = {
            {"the launcher's first ranges", 0, 99999999, "   ", "zzz", 0, 99999999,
             "TOWEL|TOWEL|GBP|4.00|001|30|30|Paid CASH|CASH|GBP|4.00|001|41|41|COFFEE", "No journal line"},
            {"a line without dates", 0, 99999999, "   ", "zzz", 0, 99999999, "|002|44|44|Paid CARD|Card|GBP|0.50|", "No journal line"},
            {"the current number", 3, 3, "   ", "zzz", 0, 99999999, "|Total|GBP|3.70|Payments|GBP|4.20", "TOWEL"},
            {"one desk", 0, 99999999, "002", "002", 0, 99999999, "|Total|GBP|1.50|Payments|GBP|2.00", "COFFEE"},
            {"receipts", 0, 99999999, "   ", "zzz", 41, 41, "|Total|GBP|2.20|", "WATER"},
            {"nothing in the range", 5, 9, "   ", "zzz", 0, 99999999, "No journal line lies in these ranges", "CASH"},
        };
        for (const range& c : cases) {
            report::render_request req;
            req.session = &d.h.session();
            req.set(s("p_journal"), xbase::value(s("07")));
            req.set(s("p_journal2"), xbase::value(s("07")));
            req.set(s("p_journalno"), xbase::value(xbase::decimal(c.from_no)));
            req.set(s("p_journalno2"), xbase::value(xbase::decimal(c.to_no)));
            req.set(s("p_journalpno"), xbase::value(dec("0")));
            req.set(s("p_journalpno2"), xbase::value(dec("999999999999")));
            req.set(s("p_pos"), xbase::value(s(c.pos)));
            req.set(s("p_pos2"), xbase::value(s(c.pos2)));
            req.set(s("p_jinvno"), xbase::value(xbase::decimal(c.from_receipt)));
            req.set(s("p_jinvno2"), xbase::value(xbase::decimal(c.to_receipt)));
            req.set(s("p_jinv_date"), xbase::value(xbase::datetime()));
            req.set(s("p_jinv_date2"), xbase::value(xbase::datetime::from_parts(xbase::date::from_ymd(9999, 12, 31), 23, 59, 59)));
            req.set(s("p_jben_date"), xbase::value(xbase::datetime()));
            req.set(s("p_jben_date2"), xbase::value(xbase::datetime::from_parts(xbase::date::from_ymd(9999, 12, 31), 23, 59, 59)));
            const QString all = printed(req, s("r_journals.hqr"));
            QVERIFY2(all.contains(s(c.expected)) && !all.contains(s(c.absent)), qPrintable(s(c.name) + s(": ") + all));
        }
    }

    // The shipped shift report prints the shift's stored figures: its cash is the stored
    // cash (the cash payments with the closing difference), not a sum of today's payments.
    void shift_report_prints_the_stored_cash()
    {
        form_desk d;
        cash_house(d, "2030061002", {{s("account_ca"), s("1000")}});
        d.h.insert(s("s_eod"), {{s("journal"), s("07")}, {s("jposno"), s("001")}, {s("jdayno"), s("2030061001")}, {s("znum"), dec("4")},
                                {s("payall"), dec("12.00")}, {s("paycash"), dec("7.50")}});
        d.h.insert(s("s_journal"), {{s("journal"), s("07")}, {s("jposno"), s("001")}, {s("jdayno"), s("2030061001")}, {s("jtype"), s("P")},
                                    {s("account_j"), s("1000")}, {s("eamount"), dec("10.00")}, {s("ecurrency"), s("GBP ")}});
        report::render_request req;
        req.session = &d.h.session();
        req.set(s("p_journal"), xbase::value(s("07")));
        req.set(s("p_pos"), xbase::value(s("001")));
        req.set(s("p_jdayno"), xbase::value(s("2030061001")));
        auto self = std::make_shared<report::exposed_object>(s("a_jpos"));
        self->property(s("current"), [] { return xbase::value(false); });
        req.expose(s("p_this"), self);
        const QString all = printed(req, s("s_eod.hqr"));
        QVERIFY2(all.contains(s("7.50")) && !all.contains(s("10.00")), qPrintable(all));
    }

    // The shift report prints the balance its closing booked: a shift closed with nothing
    // counted names the shortfall and the cash it should have held, line by line as the
    // shift form showed them; a shift without its closing (or the closing of another Z
    // number) prints no balance.
    void shift_report_prints_the_closing_balance()
    {
        form_desk d;
        cash_house(d, "2030061002", {{s("account_ca"), s("1000")}});
        const auto shift = [&](const char* jdayno, long long znum) {
            d.h.insert(s("s_eod"), {{s("journal"), s("07")}, {s("jposno"), s("001")}, {s("jdayno"), s(jdayno)},
                                    {s("znum"), xbase::decimal(znum)}, {s("payall"), dec("0")}, {s("paycash"), dec("-6.40")}});
        };
        const auto closing = [&](const char* jdayno, long long posting, long long znum, const char* text) {
            const QString ident = xbase::padr(s("00107"), 5) + xbase::padl(QString::number(posting), 12);
            d.h.insert(s("s_jhead"), {{s("ident"), ident}, {s("jnumber"), dec("1")}, {s("jstate"), s("2")}, {s("transact"), s("25")},
                                      {s("journal"), s("07")}, {s("journalno"), dec("3")}, {s("journalpno"), xbase::decimal(posting)},
                                      {s("jposno"), s("001")}, {s("jdayno"), s(jdayno)}, {s("jblockno"), xbase::decimal(90000000 + znum)},
                                      {s("amount"), dec("-6.40")}, {s("jtext"), xbase::value::memo(s(text))}});
        };
        const char* balance =
            "Opening balance               0.00 GBP\r\nCash sales                    4.40 GBP\r\n\r\n"
            "Computed cash                 6.40 GBP\r\nCounted cash                  0.00 GBP\r\n\r\n"
            "Shortfall                    -6.40 GBP\r\n\r\nkey of the drawer lost\r\n";
        shift("2030061001", 4);
        closing("2030061001", 38, 4, balance);
        shift("2030061002", 5);
        closing("2030061002", 39, 6, "Shortfall                    -1.00 GBP\r\n");  // another Z number's
        const auto report_of = [&](const char* jdayno) {
            report::render_request req;
            req.session = &d.h.session();
            req.set(s("p_journal"), xbase::value(s("07")));
            req.set(s("p_pos"), xbase::value(s("001")));
            req.set(s("p_jdayno"), xbase::value(s(jdayno)));
            auto self = std::make_shared<report::exposed_object>(s("a_jpos"));
            self->property(s("current"), [] { return xbase::value(false); });
            req.expose(s("p_this"), self);
            return printed(req, s("s_eod.hqr"));
        };
        const QString closed = report_of("2030061001");
        QVERIFY2(closed.contains(s("Computed cash                 6.40 GBP\nCounted cash                  0.00 GBP")), qPrintable(closed));
        QVERIFY2(closed.contains(s("Shortfall                    -6.40 GBP")) && closed.contains(s("key of the drawer lost")), qPrintable(closed));
        QVERIFY2(!closed.contains(u'\r'), qPrintable(closed));
        const QString other = report_of("2030061002");
        QVERIFY2(!other.contains(s("Shortfall")) && other.contains(s("-6.40")), qPrintable(other));
    }

    // The desk's open shift and a later one are refused; an earlier one prints.
    void open_shift_refused()
    {
        form_desk d;
        cash_house(d, "2030061002");
        d.ready();
        layout(program_.path(), s("s_eod.hqr"));
        export_recorder rec;
        money::a_jpos f;
        f.start();
        QCOMPARE(f.formpos, s("001"));
        QCOMPARE(f.x_posd->count(), 1);  // no other desk booked in the journal yet
        QVERIFY(enter(f, "i_jreportp", s("S1")));
        framework::g().inst.g_export = s("Y");
        framework::g().inst.g_printer = s("Y");
        for (const char* typed : {"2030061002", "2030061003", "2030061001"}) {
            QVERIFY(enter(f, "i_jdayno", s(typed)));
            f.cmdPrint->click();
        }
        QCOMPARE(d.told, (QStringList{s("shift still open"), s("shift still open")}));
        QCOMPARE(int(rec.requests.size()), 1);
        QCOMPARE(param(rec.requests.front(), "p_jdayno"), s("2030061001"));
    }

    // A report choice naming a folder: its layouts in the order of their names, exported in
    // one request; the language's folder first when it exists.
    void folder_of_layouts_data()
    {
        QTest::addColumn<bool>("language_folder");
        QTest::newRow("folder") << false;
        QTest::newRow("folder of the language") << true;
    }
    void folder_of_layouts()
    {
        QFETCH(bool, language_folder);
        form_desk d;
        cash_house(d, "2030061002 C");
        d.h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = 'eodset    X' WHERE trim(field) = 'jreportp' AND trim(code) = 'S1'"));
        d.ready();
        const QString folder = language_folder ? s("eodsetE/") : s("eodset/");
        for (const char* f : {"b_cash.hqr", "a_sums.hqr", "c_cards.hqr"})
            layout(program_.path(), folder + s(f));
        layout(program_.path(), s("eodset/z_other.hqr"));  // beside the language's folder: not taken from it
        framework::g().inst.g_language = s("E ");
        export_recorder rec;
        money::a_jpos f;
        f.start();
        QVERIFY(enter(f, "i_jreportp", s("S1")));
        QVERIFY(enter(f, "i_jdayno", s("2030061001")));
        framework::g().inst.g_export = s("Y");
        framework::g().inst.g_printer = s("N");
        f.cmdPrint->click();
        QCOMPARE(int(rec.requests.size()), 1);
        QVERIFY(!rec.requests.front().automatic);
        QStringList names;
        for (const QString& l : rec.requests.front().layouts)
            names << QFileInfo(QFileInfo(l).absolutePath()).fileName() + u'/' + QFileInfo(l).fileName();
        const QString in = language_folder ? s("eodsetE/") : s("eodset/");
        QStringList want{in + s("a_sums.hqr"), in + s("b_cash.hqr"), in + s("c_cards.hqr")};
        if (!language_folder)
            want << s("eodset/z_other.hqr");
        QCOMPARE(names, want);
    }

    // The closing by its button: asked, closed, the shift's last head numbered; the field
    // shows the closed text. Declined, nothing changes.
    void closing_by_the_button()
    {
        form_desk d;
        cash_house(d, "2030061002");
        head(d.h, "001", 20, "2030061002");
        head(d.h, "002", 21, "2030061002");
        d.ready();
        money::a_jpos f;
        f.start();
        QCOMPARE(f.x_posd->count(), 2);  // its own desk first, then the journal's others
        QVERIFY(f.x_posd->isEnabled());
        d.answer = 2;
        f.cmdjpos->click();
        QCOMPARE(stored(d.h, s("SELECT anumber FROM c_number WHERE field = 'pos-001'")), s("2030061002"));
        d.answer = 1;
        f.cmdjpos->click();
        QCOMPARE(d.told, (QStringList{s("close the day?"), s("close the day?")}));
        QCOMPARE(stored(d.h, s("SELECT anumber FROM c_number WHERE field = 'pos-001'")), s("2030061002 C"));
        QCOMPARE(stored(d.h, s("SELECT jposno, jblockno FROM s_jhead ORDER BY journalpno")), s("001:90000001 002:0"));
        QCOMPARE(xbase::rtrim(f.counter_text), s("2030061002 C"));
        f.cmdjpos->click();
        QCOMPARE(d.told.last(), s("closed already"));
    }

    // A desk with a card terminal runs the terminal's end of day first and signs it on
    // again; a terminal that fails leaves the desk open, one that answers 5 counts as done.
    void terminal_end_of_day_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("out_return");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<bool>("closed");
        QTest::newRow("done") << 0 << 0 << s("vxeod:00003:654321 vxsign") << true;
        QTest::newRow("result 5") << 5 << 0 << s("vxeod:00003:654321 vxsign") << true;
        QTest::newRow("no line") << 0 << 2 << s("vxeod:00003:654321") << false;
    }
    void terminal_end_of_day()
    {
        QFETCH(int, result);
        QFETCH(int, out_return);
        QFETCH(QString, calls);
        QFETCH(bool, closed);
        form_desk d;
        cash_house(d, "2030061002");
        d.h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = '%1' WHERE trim(field) = 'posd' AND trim(code) = '001'")
                                    .arg(QString(112, u' ') + s("3654321")));
        auto script = std::make_shared<devices::card_terminal_sim::script>();
        devices::card_terminal_sim::answer a = devices::card_terminal_sim::status_of(out_return);
        a.result = result;
        script->answers = {a, devices::card_terminal_sim::status_of(0)};
        devices::card_terminal_sim::install(s("card"), script);
        d.ready();
        {
            money::a_jpos f;
            f.start();
            f.cmdjpos->click();
        }
        devices::install_card_driver(s("card"), {});
        QStringList made;
        for (const devices::card_terminal_sim::call& c : script->calls)
            made << (c.kind == u"vxeod" ? c.kind + u':' + c.port + u':' + c.password : c.kind);
        QCOMPARE(made.join(u' '), calls);
        QCOMPARE(stored(d.h, s("SELECT anumber FROM c_number WHERE field = 'pos-001'")), s(closed ? "2030061002 C" : "2030061002"));
    }

    // The closing button: the text table's rules for the user's level first; a German house
    // offers it only for desks that work without the device (whole codes of its list).
    void closing_button_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("exclude");
        QTest::addColumn<QString>("disabled");  // the button's rule in the text table
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("German, excluded") << true << s("002,001") << QString() << s("30") << true << true;
        QTest::newRow("German, not excluded") << true << s("0010,002") << QString() << s("30") << false << false;
        QTest::newRow("below the rule's level") << false << QString() << s("2") << s("20") << true << false;
        QTest::newRow("above the rule's level") << false << QString() << s("2") << s("30") << true << true;
        QTest::newRow("German, excluded, below") << true << s("001") << s("2") << s("20") << true << false;
    }
    void closing_button()
    {
        QFETCH(bool, german);
        QFETCH(QString, exclude);
        QFETCH(QString, disabled);
        QFETCH(QString, level);
        QFETCH(bool, shown);
        QFETCH(bool, enabled);
        form_desk d;
        cash_house(d, "2030061002", german ? fixtures::row{{s("sigcreate"), s("6")}} : fixtures::row{});
        d.h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = '%1' WHERE trim(field) = 'germany' AND trim(code) = 'exclude'").arg(exclude));
        if (!disabled.isEmpty())
            d.h.raw_sql(s("hqfix"), s("UPDATE c_label SET applyprops = 'Y', disabled = '%1' WHERE trim(section) = 'BC' AND "
                                      "trim(form) = 'a_jpos' AND trim(field) = 'cmdjpos'")
                                        .arg(disabled));
        d.ready();
        framework::g().user.g_seclevel = level;
        money::a_jpos f;
        f.start();
        QCOMPARE(f.cmdjpos->isVisibleTo(&f), shown);
        QCOMPARE(f.cmdjpos->isEnabled(), enabled);
    }

    // The journal window's lists follow the house and what is stored: a second house shows
    // its own payment articles in the report's list, and a desk whose first head another
    // desk stored meanwhile (or whose shift it opened again), or an article added meanwhile,
    // is there when a house is chosen (again).
    void lists_follow_the_house()
    {
        form_desk d;
        cash_house(d, "2030061002 C");
        head(d.h, "001", 1, "2030061002");
        head(d.h, "002", 2, "2030061001");
        d.h.house_of(s("001"), s("002"));
        const fixtures::row payment{{s("st_payment"), s("Y")}};
        d.h.article(s("CASH"), payment);
        d.h.article(s("BAR"), {{s("org"), s("001")}, {s("firm"), s("002")}, {s("st_payment"), s("Y")}});
        // report J1 lists the payment articles to choose from
        d.h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = '%1' WHERE trim(field) = 'jreport' AND trim(code) = 'J1'")
                                    .arg(xbase::padr(s("r_jour"), 10) + s(" P")));
        d.ready();
        const auto desks = [](QTreeWidget& t) {
            QStringList l;
            for (int i = 0; i < t.topLevelItemCount(); ++i)
                l << t.topLevelItem(i)->text(0).trimmed() + u' ' + t.topLevelItem(i)->text(3).trimmed();
            return l.join(u',');
        };
        const auto listed = [](QTreeWidget& t) {
            QStringList l;
            for (int i = 0; i < t.topLevelItemCount(); ++i)
                l << t.topLevelItem(i)->text(0);
            return l.join(u',');
        };
        money::a_journal f;
        f.start();
        QCOMPARE(desks(*f.i_pos), s("001 closed,002 open"));
        QVERIFY(enter(f, "i_jreport", s("J1")));
        QVERIFY(f.selection->isVisibleTo(&f));
        QCOMPARE(listed(*f.selection), s("CASH"));
        f.house_chosen(s("002"));
        QCOMPARE(listed(*f.selection), s("BAR"));
        // meanwhile another desk: desk 003's first head, desk 001's shift opened again, an article
        head(d.h, "003", 3, "2030061003");
        d.h.raw_sql(s("hqvar"), s("UPDATE c_number SET anumber = '2030061003' WHERE trim(field) = 'pos-001'"));
        d.h.article(s("CARD"), payment);
        f.house_chosen(s("001"));
        QCOMPARE(desks(*f.i_pos), s("001 open,002 open,003 open"));
        QCOMPARE(listed(*f.selection), s("CARD,CASH"));
    }

    // The journal window: every desk of the journal with its state, the current number
    // refused, a closed one exported; its automatic PDFs of one layout each carry the whole
    // journal number, the PDF of all layouts the report code with "-2" for the second
    // folder; an output again replaces none of them.
    void journal_window()
    {
        form_desk d;
        cash_house(d, "2030061002 C", {}, 124);
        d.h.insert(s("c_number"), {{s("field"), s("pos-002")}, {s("anumber"), s("2030061001")}});
        d.h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = '002' WHERE trim(field) = 'germany' AND trim(code) = 'exclude2'"));
        const QString control = xbase::padr(s("r_jour"), 20) + xbase::padr(s("jeach"), 10) + s("N") + QString(9, u' ') +
                                xbase::padr(s("jall"), 10) + s("Y");
        d.h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = '%1' WHERE trim(field) = 'jreport' AND trim(code) = 'J1'").arg(control));
        message(d.h, "a_journal", "msgbox20", "current number");
        head(d.h, "002", 2, "2030061001", 123);
        head(d.h, "001", 1, "2030061002", 123);
        d.h.insert(s("s_journal"), {{s("ident"), s("x")}, {s("journal"), s("07")}, {s("journalno"), dec("123")}, {s("jposno"), s("001")}});
        d.ready();
        layout(program_.path(), s("r_jour.hqr"));
        layout(program_.path(), s("jeach/a.hqr"));
        layout(program_.path(), s("jeach/b.hqr"));
        layout(program_.path(), s("jall/c.hqr"));
        export_recorder rec;
        money::a_journal f;
        f.start();
        QCOMPARE(f.journal, s("07"));
        QCOMPARE(f.current_no, 124LL);
        QCOMPARE(f.i_pos->topLevelItemCount(), 2);
        QCOMPARE(f.i_pos->topLevelItem(0)->text(3), s("closed"));
        QCOMPARE(f.i_pos->topLevelItem(1)->text(3), s("open OK"));
        QCOMPARE(f.openstatus, QString());
        QVERIFY(!f.cmdjournal->isEnabled());  // no closing form registered here

        QVERIFY(enter(f, "i_jreport", s("J1")));
        framework::g().inst.g_export = s("Y");
        framework::g().inst.g_printer = s("Y");
        f.cmdPrint->click();  // the current number
        QCOMPARE(d.told, QStringList{s("current number")});
        QVERIFY(rec.requests.empty());
        QVERIFY(f.written_pdfs.isEmpty());

        QVERIFY(enter(f, "i_journalno", s("123")));
        f.cmdPrint->click();
        QCOMPARE(int(rec.requests.size()), 1);
        QCOMPARE(param(rec.requests.front(), "p_journalno"), s("123"));
        QVERIFY2(rec.requests.front().file_name.contains(s("-J1-07-123-20300610-34200-")), qPrintable(rec.requests.front().file_name));
        QStringList names;
        for (const QString& p : f.written_pdfs)
            names << QFileInfo(p).fileName();
        QCOMPARE(names.size(), 3);
        QCOMPARE(names[0], s("20300610_093000_123_a.hqr.pdf"));
        QCOMPARE(names[1], s("20300610_093000_123_b.hqr.pdf"));
        QVERIFY2(names[2].contains(s("-J1-2-07-123-20300610-34200-")), qPrintable(names[2]));
        for (const QString& p : f.written_pdfs)
            QVERIFY(QFile(p).size() > 0);
        QCOMPARE(QFileInfo(f.written_pdfs[0]).absolutePath(), QDir(program_.path() + s("/own")).absolutePath());

        const QStringList first = f.written_pdfs;
        f.cmdPrint->click();
        QCOMPARE(f.written_pdfs.size(), 3);
        QCOMPARE(QFileInfo(f.written_pdfs[0]).fileName(), s("20300610_093000_123_a.hqr-2.pdf"));
        for (const QString& p : first)
            QVERIFY(QFile::exists(p));
    }
};

QTEST_MAIN(test_desk_day_forms)
#include "test_desk_day_forms.moc"
