// The supplier master: numbers drawn from the counter and by block for copies (two desks
// drawing at once, two desks copying in one block), the address rules of page 2, the bank
// right, the picker of the accounting form's supplier input. On the files and on the server.
#include <QtTest>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include "accounting/accounting_forms.h"
#include "accounting/s_acc.h"
#include "accounting/s_suppli.h"
#include "desk_api/widgets/supplier_button.h"
#include "data/schema_loader.h"
#include "engines/accounting/supplier_store.h"
#include "engines/common/param_package.h"
#include "fixtures/control_texts.h"
#include "fixtures/form_desk.h"
#include "fixtures/stored_rows.h"
#include "fixtures/workstations.h"
#include "framework/forms/export_link.h"
#include "framework/forms/form_control.h"
#include "framework/forms/list_print.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/export_request.h"
#include "platform/report/layout_finder.h"
#include "platform/report/render_request.h"
#include "platform/report/report_job.h"
#include "platform/xbase/convert.h"

using engines::accounting::supplier_store;
using fixtures::dec;
using fixtures::form_desk;
using fixtures::house_fixture;
using fixtures::stored;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 3, 15), QTime(9, 30));

void counter(house_fixture& h, const char* increment, const char* next)
{
    h.insert(s("c_number"), {{s("field"), s("suppli")}, {s("anumber"), s(increment)}, {s("nnumber"), dec(next)}});
}

void supplier(house_fixture& h, const QString& number, fixtures::row more = {})
{
    fixtures::row r{{s("suppli"), number.rightJustified(8, u' ')}, {s("name1"), s("Supplier ") + number.trimmed()}};
    r.insert(r.end(), more.begin(), more.end());
    h.insert(s("s_suppli"), r);
}

nelvbtns* bar_of(nelvform& f) { return qobject_cast<nelvbtns*>(f.bar_widget()); }

// The list printed from the form's bar as an export: the requests made, the first one's
// layouts and caller, its pages and the texts of its first page.
struct printed {
    size_t exports = 0, pages = 0;
    QStringList layouts, texts;
    QString callid;
};
printed print_list(accounting::s_suppli& f)
{
    printed out;
    std::vector<report::export_request> seen;
    export_link::set([&](report::export_request r) { seen.push_back(std::move(r)); });
    if (auto* printing = bar_of(f)->findChild<list_print*>())
        printing->user(s("E"));
    export_link::set({});
    out.exports = seen.size();
    if (seen.empty())
        return out;
    out.layouts = seen[0].layouts;
    out.callid = seen[0].callid;
    report::render_request req;
    req.session = seen[0].session;
    for (const auto& [name, v] : seen[0].params)
        req.set(name, v);
    for (auto it = seen[0].objects.begin(); it != seen[0].objects.end(); ++it)
        req.expose(it.key(), it.value());
    report::report_job job(req, seen[0].layouts);
    const std::vector<report::page> pages = job.collect(report::page_range::all());
    out.pages = pages.size();
    if (!pages.empty())
        for (const report::page_item& it : pages[0].items)
            if (it.type == report::element_type::text)
                out.texts << it.text.trimmed();
    return out;
}

// The demo's supplier-invoice type "50" on the accounting form: its supplier input and the
// supplier button beside it open.
void supplier_type(house_fixture& h)
{
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")}});
    h.code(s("atransact"), s("50"), fixtures::control_at({{3, "Y"}, {4, "Y"}, {6, "Y"}, {9, "Y"}, {21, "D"}, {41, "1600"}, {54, "Y"}}, 60),
           s("Supplier invoice"));
    h.code(s("account"), s("1600"), fixtures::control_at({{63, "Y"}, {64, "50 "}, {82, "Y"}}, 90), s("Suppliers"));
}

void choose_supplier_type(accounting::s_acc& acc)
{
    const int at = acc.i_atransact->findData(s("50"));
    QVERIFY(at >= 0);
    acc.i_atransact->setCurrentIndex(at);
    emit acc.i_atransact->activated(at);
    QVERIFY(acc.i_suppli->isEnabled() && acc.i_button_g2->isEnabled());
}

void type_into(nelvform& f, const char* name, const QString& value)
{
    forms::form_control* c = forms::find_control(&f, s(name));
    QVERIFY2(c, name);
    QVERIFY2(forms::input(*c, xbase::value(value)), name);
}

}  // namespace

class test_suppliers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { accounting::register_forms(); }
    void init()
    {
        fixtures::sign_on();
        framework::g().inst.g_home = s("D  ");
        framework::g().inst.g_currency = s("EUR ");
        os::clock::set(now);
    }
    void cleanup() { os::clock::reset(); }

    // --- numbers ------------------------------------------------------------------------

    // A new supplier without a typed number gets the counter's, right-aligned in 8, and the
    // counter moves on by its increment; a typed number stays and draws none.
    void new_supplier_draws_its_number()
    {
        form_desk d;
        d.h.house();
        counter(d.h, "1", "1001");
        d.ready();
        accounting::s_suppli f;
        f.start();
        nelvbtns& bar = *bar_of(f);
        bar.cmdadd_click();
        QVERIFY(bar.editmode());
        type_into(f, "i_name1", s("Blue Harbour Supplies"));
        bar.cmdadd_click();
        QVERIFY2(!bar.editmode(), qPrintable(bar.last_findings()));
        QCOMPARE(stored(d.h, s("SELECT suppli, match1, nation1 FROM s_suppli")), s("    1001:BLUE HARBOUR SUPPLIES:D"));
        QCOMPARE(stored(d.h, s("SELECT nnumber FROM c_number WHERE field = 'suppli'")), s("1002"));

        bar.cmdadd_click();
        type_into(f, "i_suppli", s("77"));
        type_into(f, "i_name1", s("Typed"));
        bar.cmdadd_click();
        QVERIFY2(!bar.editmode(), qPrintable(bar.last_findings()));
        QCOMPARE(stored(d.h, s("SELECT nnumber FROM c_number WHERE field = 'suppli'")), s("1002"));
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_suppli WHERE TRIM(suppli) = '77'")), s("1"));
    }

    // Without a counter row no number can be drawn: the supplier is not saved.
    void no_number_no_supplier()
    {
        form_desk d;
        d.h.house();
        d.ready();
        accounting::s_suppli f;
        f.start();
        nelvbtns& bar = *bar_of(f);
        bar.cmdadd_click();
        type_into(f, "i_name1", s("Nobody"));
        bar.cmdadd_click();
        QVERIFY(bar.editmode());
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_suppli")), s("0"));
    }

    // The number of a copy: in its block after the last saved supplier of the block, else
    // drawn at the save (blank), kept without a counter row.
    void copy_numbers_data()
    {
        QTest::addColumn<QString>("increment");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("number");
        QTest::newRow("in the block") << s("10") << QStringList{s("120"), s("121"), s("124")} << s("121") << s("125");
        QTest::newRow("alone in the block") << s("10") << QStringList{s("120")} << s("120") << s("121");
        QTest::newRow("last of the block") << s("10") << QStringList{s("129")} << s("129") << QString();
        QTest::newRow("block full") << s("10") << QStringList{s("120"), s("129")} << s("120") << QString();
        QTest::newRow("increment 1") << s("1") << QStringList{s("120")} << s("120") << QString();
        QTest::newRow("no counter") << QString() << QStringList{s("120")} << s("120") << s("120");
    }
    void copy_numbers()
    {
        QFETCH(QString, increment);
        QFETCH(QStringList, saved);
        QFETCH(QString, copied);
        QFETCH(QString, number);
        form_desk d;
        d.h.house();
        if (!increment.isEmpty())
            counter(d.h, qPrintable(increment), "5000");
        for (const QString& n : saved)
            supplier(d.h, n);
        d.ready();
        db::session ss(std::make_shared<db::installation>(d.h.root(), house_fixture::schema()));
        nelv n(ss, nelv::owner_info{s("s_suppli"), true, s("001"), s("001")});
        db::cursor& check = ss.open(s("s_suppli"), s("s_suppli1"));
        const std::optional<QString> got = supplier_store::copy_number(n, check, framework::house_key(s("001"), s("001")), copied.rightJustified(8, u' '));
        if (increment.isEmpty())
            QVERIFY(!got);
        else
            QCOMPARE(got->trimmed(), number);
    }

    // Two desks copying in one block at once compute the same number: the second save is
    // refused as a duplicate and stores nothing.
    void two_desks_copy_in_one_block()
    {
        form_desk d;
        d.h.house();
        counter(d.h, "10", "200");
        supplier(d.h, s("120"));
        d.ready();
        accounting::s_suppli a, b;
        a.start();
        b.start();
        for (accounting::s_suppli* f : {&a, &b}) {
            bar_of(*f)->cmdcopy_click();
            QVERIFY(bar_of(*f)->editmode());
            QCOMPARE(f->i_suppli->text().trimmed(), s("121"));
        }
        bar_of(a)->cmdadd_click();
        QVERIFY2(!bar_of(a)->editmode(), qPrintable(bar_of(a)->last_findings()));
        bar_of(b)->cmdadd_click();
        QVERIFY(bar_of(b)->editmode());
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_suppli WHERE TRIM(suppli) = '121'")), s("1"));
        bar_of(b)->cmdedit_click(true);
        QVERIFY(!bar_of(b)->editmode());

        // one supplier edited at two desks: the second desk finds it locked and changes nothing
        bar_of(a)->cmdtop_click();
        bar_of(a)->cmdedit_click(true);
        QVERIFY(bar_of(a)->editmode());
        b.session().set_lock_timeout(200);
        bar_of(b)->cmdtop_click();
        d.answer = 2;  // the lock's retry question answered with "cancel"
        bar_of(b)->cmdedit_click(true);
        d.answer = 1;
        QVERIFY(!bar_of(b)->editmode());
        type_into(a, "i_name2", s("Edited at desk A"));
        bar_of(a)->cmdadd_click();
        QVERIFY2(!bar_of(a)->editmode(), qPrintable(bar_of(a)->last_findings()));
        QCOMPARE(stored(d.h, s("SELECT name2 FROM s_suppli WHERE TRIM(suppli) = '120'")), s("Edited at desk A"));
    }

    // Four processes drawing supplier numbers at once: every number once, none skipped.
    void four_desks_draw_numbers()
    {
        house_fixture h;
        h.house();
        counter(h, "1", "1");
        const int each = 15;
        fixtures::workstations ws(h.root() + s("/go"));
        for (int k = 0; k < 4; ++k)
            QVERIFY(ws.start({s("draw"), h.root(), QString::number(each), h.root() + s("/go")}));
        QVERIFY(ws.ready());
        ws.go();
        QList<int> numbers;
        for (const auto& [exit_code, lines] : ws.finish()) {
            QVERIFY2(exit_code == 0, qPrintable(lines.join(u'|')));
            for (const QString& l : lines)
                numbers << l.toInt();
        }
        std::sort(numbers.begin(), numbers.end());
        QList<int> want;
        for (int k = 1; k <= 4 * each; ++k)
            want << k;
        QCOMPARE(numbers, want);
        QCOMPARE(stored(h, s("SELECT nnumber FROM c_number WHERE field = 'suppli'")), QString::number(4 * each + 1));
    }

    // Opened while g_custom names a parameter package, the form edits the package's suppliers
    // under the blank house: a new one draws its number from the installation's counter and
    // lies in the package, not in the installation's suppliers.
    void package_suppliers()
    {
        form_desk d;
        d.h.house();
        counter(d.h, "1", "700");
        supplier(d.h, s("5"));
        d.ready();
        QTemporaryDir folder;
        engines::common::param_package(folder.path(), d.h.installation(), {})
            .export_rows(true, framework::house_key(s("001"), s("001")), {{}, xbase::date::from_dtos(s("21000101"))}, {false, false, true, false},
                         d.h.session());
        framework::g().run.g_custom = folder.path();
        accounting::s_suppli f;
        f.start();
        QCOMPARE(f.form_name(), s("s_suppli_c"));
        QVERIFY(framework::g().run.g_custom.isEmpty());
        QVERIFY2(f.package_refused().isEmpty(), qPrintable(f.package_refused()));
        QCOMPARE(f.corg + f.cfirm, s("      "));
        db::cursor& c = *f.cursor(s("s_suppli"));
        QVERIFY(c.go_top());
        QCOMPARE(c.text(s("org")) + c.text(s("firm")) + c.text(s("suppli")), s("             5"));
        nelvbtns& bar = *bar_of(f);
        bar.cmdadd_click();
        type_into(f, "i_name1", s("Package supplier"));
        bar.cmdadd_click();
        QVERIFY2(!bar.editmode(), qPrintable(bar.last_findings()));
        QCOMPARE(stored(d.h, s("SELECT nnumber FROM c_number WHERE field = 'suppli'")), s("701"));
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_suppli")), s("1"));
        QVERIFY(c.seek(s("      ") + s("     700"), db::seek_mode::exact));
    }

    // --- address rules ----------------------------------------------------------------

    void address_line_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nation");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("line");
        QTest::newRow("03 foreign") << s("03") << s("USA") << s("CA") << s("Springfield, CA, 12345, USA");
        QTest::newRow("03 no state") << s("03") << s("USA") << QString() << s("Springfield, 12345, USA");
        QTest::newRow("01 home") << s("01") << s("D") << QString() << s("12345 Springfield");
        QTest::newRow("01 foreign") << s("01") << s("USA") << QString() << s("USA-12345 Springfield");
        QTest::newRow("02 home, no state") << s("02") << QString() << QString() << s(", Springfield 12345");
        QTest::newRow("04 foreign") << s("04") << s("USA") << s("CA") << s("Springfield, 12345, USA");
        QTest::newRow("99 typed") << s("99") << s("USA") << QString() << s("-");
        QTest::newRow("05 none here") << s("05") << s("USA") << QString() << s("-");
    }
    void address_line()
    {
        QFETCH(QString, code);
        QFETCH(QString, nation);
        QFETCH(QString, state);
        QFETCH(QString, line);
        const auto got = supplier_store::address_line(code, nation, s("D  "), s("12345"), s("Springfield"), state);
        QCOMPARE(got.value_or(s("-")), line);
    }

    void salutations_data()
    {
        QTest::addColumn<QString>("descript");
        QTest::addColumn<QString>("abbr");
        QTest::addColumn<QString>("name2");
        QTest::addColumn<QString>("built");
        QTest::newRow("appended") << s("Dear Mr") << s("M") << s("John Walker") << s("Dear Mr Walker");
        QTest::newRow("before the comma") << s("Dear Mr,") << s("M") << s("John Walker") << s("Dear Mr Walker,");
        QTest::newRow("abbreviation F") << s("Dear Mr,") << s("F") << s("John Walker") << s("Dear Mr,");
        QTest::newRow("no abbreviation") << s("Dear Sir or Madam,") << QString() << s("John Walker") << s("Dear Sir or Madam,");
    }
    void salutations()
    {
        QFETCH(QString, descript);
        QFETCH(QString, abbr);
        QFETCH(QString, name2);
        QFETCH(QString, built);
        QCOMPARE(supplier_store::salutation(descript, abbr, name2), built);
    }

    void small_rules()
    {
        QCOMPARE(supplier_store::match_candidates(s("Blue Harbour Supplies"), s("Quay Office"), s("Hamburg")),
                 (QStringList{s("BLUE"), s("HARBOUR"), s("SUPPLIES"), s("QUAY"), s("OFFICE"), s("HAMBURG")}));
        QCOMPARE(supplier_store::country_of(s("D  "), s("D  "), s("Germany")), QString());
        QCOMPARE(supplier_store::country_of(s("F  "), s("D  "), s("France")), s("FRANCE"));
        QCOMPARE(supplier_store::zip_from_city_row(s("GB"), s("SW1A 1AA"), s("SW1A")), s("SW1A 1AA"));
        QCOMPARE(supplier_store::zip_from_city_row(s("GB"), s("SW1A 1AA"), s("EC1")), s("EC1 1AA"));
        QCOMPARE(supplier_store::zip_from_city_row(s("NL"), s("1011 AB"), s("1012")), s("1012"));
        QVERIFY(!supplier_store::city_sets_match(s("2")) && supplier_store::city_sets_match(s("1")));
        QVERIFY(!supplier_store::iban_changed(s("DE89 3704 0044"), s(" DE8937040044 ")));
        QVERIFY(supplier_store::iban_changed(s("DE89370400440"), s("DE8937040044")));
        QCOMPARE(supplier_store::masked(s("DE89 3704 0044")), s("********0044"));
    }

    // Page 2 on a new supplier: the name sets the match code, the nation its country, the
    // address format composes the line; "99" opens the line for typing.
    void address_page()
    {
        form_desk d;
        d.h.house();
        counter(d.h, "1", "1");
        d.h.code(s("nation1"), s("F  "), {}, s("France"));
        d.h.code(s("zip_city_c"), s("01"));
        d.h.code(s("zip_city_c"), s("99"));
        d.ready();
        accounting::s_suppli f;
        f.start();
        nelvbtns& bar = *bar_of(f);
        bar.cmdadd_click();
        type_into(f, "i_name1", s("Blue Harbour Supplies"));
        type_into(f, "i_name2", s("Second Line"));
        QCOMPARE(f.i_match1->currentText().trimmed(), s("BLUE HARBOUR SUPPLIES"));
        type_into(f, "i_nation1", s("F"));
        QCOMPARE(f.i_country->text().trimmed(), s("FRANCE"));
        type_into(f, "i_zip", s("75001"));
        type_into(f, "i_city", s("Paris"));
        type_into(f, "i_zip_city_c", s("01"));
        QCOMPARE(f.i_zip_city->text().trimmed(), s("F-75001 Paris"));
        QVERIFY(!f.i_zip_city->isEnabled());
        type_into(f, "i_zip_city_c", s("99"));
        QVERIFY(f.i_zip_city->isEnabled());
        type_into(f, "i_nation1", s("D"));
        QCOMPARE(f.i_country->text().trimmed(), QString());
        bar.cmdadd_click();
        QVERIFY2(!bar.editmode(), qPrintable(bar.last_findings()));
        QCOMPARE(stored(d.h, s("SELECT match1, country, zip_city FROM s_suppli")), s("BLUE HARBOUR SUPPLIES::F-75001 Paris"));
    }

    // --- bank data --------------------------------------------------------------------

    // A user the "bankright" list does not name sees the bank numbers masked and cannot
    // change them; one it names edits them, and a changed IBAN is noted and shown.
    void bank_right()
    {
        form_desk d;
        d.h.house();
        counter(d.h, "1", "1");
        supplier(d.h, s("5"), {{s("iban"), s("DE89370400440532013000")}});
        d.h.code(s("bankright"), s("1"), s("allow:BEN"));
        d.ready();
        {
            accounting::s_suppli f;
            f.start();
            f.set_active_page(3);
            f.refresh_form();
            QCOMPARE(f.i_iban->text(), s("******************3000"));
            bar_of(f)->cmdedit_click(true);
            QVERIFY(bar_of(f)->editmode());
            QVERIFY(!f.i_iban->isEnabled());
            bar_of(f)->cmdedit_click(true);
        }
        framework::g().user.g_user = s("BEN       ");
        accounting::s_suppli f;
        f.start();
        f.set_active_page(3);
        f.refresh_form();
        QCOMPARE(f.i_iban->text().trimmed(), s("DE89370400440532013000"));
        bar_of(f)->cmdedit_click(true);
        QVERIFY(f.i_iban->isEnabled());
        type_into(f, "i_iban", s("DE02120300000000202051"));
        bar_of(f)->cmdadd_click();
        QVERIFY2(!bar_of(f)->editmode(), qPrintable(bar_of(f)->last_findings()));
        QCOMPARE(d.told.size(), 1);
        QVERIFY2(d.told.front().contains(s("IBAN")), qPrintable(d.told.front()));
    }

    // --- print --------------------------------------------------------------------------

    // The shipped supplier list, printed from the bar: the layout chosen by its name, the
    // house's suppliers with a blank first name line printed by the second, the supplier
    // the form stands on marked, the period of page 4, and the count.
    void print_the_supplier_list()
    {
        form_desk d;
        d.h.house();
        supplier(d.h, s("901"), {{s("street"), s("Quay 4")}, {s("zip"), s("2000")}, {s("city"), s("Antwerp")}});
        supplier(d.h, s("902"), {{s("name1"), s("")}, {s("name2"), s("Second Line Only")}});
        d.h.insert(s("s_suppli"), {{s("org"), s("001")}, {s("firm"), s("002")}, {s("suppli"), s("     903")}, {s("name1"), s("Elsewhere")}});
        d.ready();
        framework::g().run.g_appdirectory = d.h.root() + u'/';
        const QString shipped = data::schema_loader::data_dir() + s("/layouts");
        QVERIFY(report::layout_finder::install_missing(shipped, d.h.root()) > 0);
        QVERIFY(QFile::exists(d.h.root() + s("/reports/z_suppli.hqr")));
        accounting::s_suppli f;
        f.start();
        bar_of(f)->cmdnext_click();  // on 902
        f.d_summary1->set_value(xbase::value(fixtures::ymd(2030, 2, 1)));
        f.d_summary2->set_value(xbase::value(fixtures::ymd(2030, 2, 28)));
        QVERIFY(bar_of(f)->findChild<list_print*>());
        const printed p = print_list(f);
        QCOMPARE(p.exports, size_t(1));
        QCOMPARE(p.layouts, QStringList{d.h.root() + s("/reports/z_suppli.hqr")});
        QCOMPARE(p.callid, s("s_suppli"));
        QCOMPARE(p.pages, size_t(1));
        const QStringList& texts = p.texts;
        const QString all = texts.join(u'|');
        const auto day = [](int d) { return xbase::to_text(xbase::value(fixtures::ymd(2030, 2, d)), framework::settings().values); };
        QVERIFY2(texts.contains(s("Period: ") + day(1) + s(" - ") + day(28)), qPrintable(all));
        QVERIFY2(all.contains(s("901|Supplier 901|Quay 4|2000 Antwerp")), qPrintable(all));
        QVERIFY2(all.contains(s("902|Second Line Only||||*")), qPrintable(all));
        QVERIFY2(!all.contains(s("Elsewhere")), qPrintable(all));  // another house's
        QCOMPARE(texts.mid(texts.size() - 2), (QStringList{"Suppliers:", "2"}));
        // the list stands where it stood
        QCOMPARE(f.session().find(s("s_suppli"))->text(s("suppli")).trimmed(), s("902"));
    }

    // The list printed from the package's supplier editor lists the package's suppliers
    // (the blank house), not the installation's, and the editor stands on its row after it.
    void print_the_package_supplier_list()
    {
        form_desk d;
        d.h.house();
        supplier(d.h, s("5"), {{s("city"), s("Ghent")}});
        d.ready();
        QTemporaryDir folder;
        engines::common::param_package(folder.path(), d.h.installation(), {})
            .export_rows(true, framework::house_key(s("001"), s("001")), {{}, xbase::date::from_dtos(s("21000101"))}, {false, false, true, false},
                         d.h.session());
        // a row of the installation under the blank house, which the package's list must not show
        d.h.insert(s("s_suppli"), {{s("org"), s("   ")}, {s("firm"), s("   ")}, {s("suppli"), s("     777")}, {s("name1"), s("Live only")}});
        framework::g().run.g_appdirectory = d.h.root() + u'/';
        QVERIFY(report::layout_finder::install_missing(data::schema_loader::data_dir() + s("/layouts"), d.h.root()) > 0);
        framework::g().run.g_custom = folder.path();
        accounting::s_suppli f;
        f.start();
        QCOMPARE(f.form_name(), s("s_suppli_c"));
        QVERIFY2(f.package_refused().isEmpty(), qPrintable(f.package_refused()));
        const printed p = print_list(f);
        QCOMPARE(p.exports, size_t(1));
        QCOMPARE(p.layouts, QStringList{d.h.root() + s("/reports/z_suppli.hqr")});
        const QStringList& texts = p.texts;
        const QString all = texts.join(u'|');
        QVERIFY2(all.contains(s("5|Supplier 5|")), qPrintable(all));
        QVERIFY2(!all.contains(s("Live only")), qPrintable(all));
        QCOMPARE(texts.mid(texts.size() - 2), (QStringList{"Suppliers:", "1"}));
        db::cursor& c = *f.cursor(s("s_suppli"));
        QCOMPARE(c.text(s("org")) + c.text(s("firm")) + c.text(s("suppli")), s("             5"));
    }

    // --- the picker of the accounting form -----------------------------------------------

    // The supplier button of the accounting form opens the picker on its supplier input;
    // the paste fills the input, runs its leaving step (name, due days, auto-payment) and
    // closes the picker; a second click while it is open brings it back.
    void picker_of_the_accounting_form()
    {
        form_desk d;
        d.h.house();
        counter(d.h, "1", "1");
        supplier(d.h, s("901"), {{s("duedays"), dec("14")}, {s("autopay"), s("Y")}});
        supplier(d.h, s("950"));
        d.h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")}});
        d.h.code(s("atransact"), s("50"), fixtures::control_at({{3, "Y"}, {4, "Y"}, {6, "Y"}, {9, "Y"}, {21, "D"}, {41, "1600"}, {54, "Y"}}, 60),
                 s("Supplier invoice"));
        d.h.code(s("account"), s("1600"), fixtures::control_at({{63, "Y"}, {64, "50 "}, {82, "Y"}}, 90), s("Suppliers"));
        d.ready();
        accounting::s_acc acc;
        acc.start();
        const int at = acc.i_atransact->findData(s("50"));
        QVERIFY(at >= 0);
        acc.i_atransact->setCurrentIndex(at);
        emit acc.i_atransact->activated(at);
        QVERIFY(acc.i_suppli->isEnabled() && acc.i_button_g2->isEnabled());
        QTest::mouseClick(acc.i_button_g2, Qt::LeftButton);
        accounting::s_suppli* picker = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<accounting::s_suppli*>(w))
                picker = p;
        QVERIFY(picker);
        QVERIFY(picker->paste_allowed());
        QTest::mouseClick(acc.i_button_g2, Qt::LeftButton);  // brought back, no second one
        int pickers = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            pickers += qobject_cast<accounting::s_suppli*>(w) != nullptr;
        QCOMPARE(pickers, 1);
        bar_of(*picker)->cmdnext_click();  // from 901 to 950
        bar_of(*picker)->cmdprev_click();
        QPointer<accounting::s_suppli> gone(picker);
        QVERIFY(picker->paste());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
        QCOMPARE(acc.i_suppli->text().trimmed(), s("901"));
        QCOMPARE(acc.i_jbtext->text().trimmed(), s("Supplier 901"));
        QCOMPARE(acc.i_duedays->text().trimmed(), s("14"));
        QCOMPARE(acc.i_autopay->text().trimmed(), s("Y"));
    }

    // The picker opens on the number typed in its caller's input, right-aligned as the numbers
    // are stored, else on the next number after it.
    void picker_stands_on_the_typed_number_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a stored number") << s("950") << s("950");
        QTest::newRow("typed with blanks") << s(" 901 ") << s("901");
        QTest::newRow("between two") << s("920") << s("950");
    }
    void picker_stands_on_the_typed_number()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        form_desk d;
        d.h.house();
        counter(d.h, "1", "1");
        supplier_type(d.h);
        for (const char* n : {"901", "950", "9500"})
            supplier(d.h, s(n));
        d.ready();
        accounting::s_acc acc;
        acc.start();
        choose_supplier_type(acc);
        forms::form_control* input = forms::find_control(&acc, s("i_suppli"));
        QVERIFY(input);
        input->set_value(xbase::value(typed));
        QTest::mouseClick(acc.i_button_g2, Qt::LeftButton);
        QPointer<accounting::s_suppli> picker;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<accounting::s_suppli*>(w))
                picker = p;
        QVERIFY(picker);
        db::cursor* suppliers = picker->session().find(s("s_suppli"));
        QVERIFY(suppliers && suppliers->on_row());
        QCOMPARE(suppliers->text(s("suppli")).trimmed(), shown);
        picker->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete picker.data();
    }

    // A new supplier added in the picker (the right click on the supplier button opens it on
    // page 2 in add mode): with g_addins "Y" its save pastes it into the accounting form at
    // once and the picker closes; with "N" the picker stays, in browse mode on the new one.
    void picker_adds_and_pastes_data()
    {
        QTest::addColumn<QString>("addins");
        QTest::newRow("pasted at once") << s("Y");
        QTest::newRow("stays open") << s("N");
    }
    void picker_adds_and_pastes()
    {
        QFETCH(QString, addins);
        form_desk d;
        d.h.house();
        counter(d.h, "1", "700");
        supplier_type(d.h);
        d.ready();
        framework::g().inst.g_addins = addins;
        accounting::s_acc acc;
        acc.start();
        choose_supplier_type(acc);
        emit acc.i_button_g2->customContextMenuRequested(QPoint(2, 2));
        QPointer<accounting::s_suppli> picker;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<accounting::s_suppli*>(w))
                picker = p;
        QVERIFY(picker);
        QVERIFY(bar_of(*picker)->addmode());
        type_into(*picker, "i_name1", s("Harbour Fish"));
        bar_of(*picker)->button(s("cmdAdd"))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(stored(d.h, s("SELECT TRIM(suppli), name1 FROM s_suppli")), s("700:Harbour Fish"));
        if (addins == u"Y") {
            QVERIFY(!picker || !picker->isVisible());
            QCOMPARE(acc.i_suppli->text().trimmed(), s("700"));
            QCOMPARE(acc.i_jbtext->text().trimmed(), s("Harbour Fish"));
        } else {
            QVERIFY(picker && picker->isVisible());
            QVERIFY(!bar_of(*picker)->editmode());
            QCOMPARE(picker->selected()->text(s("suppli")).trimmed(), s("700"));
            QCOMPARE(acc.i_suppli->text().trimmed(), QString());
            // an edited supplier's save never pastes, whatever g_addins says
            framework::g().inst.g_addins = s("Y");
            bar_of(*picker)->cmdedit_click(true);
            type_into(*picker, "i_name1", s("Harbour Fish Ltd"));
            bar_of(*picker)->button(s("cmdAdd"))->click();
            QVERIFY(picker && picker->isVisible() && !bar_of(*picker)->editmode());
            QCOMPARE(acc.i_suppli->text().trimmed(), QString());
        }
        // no picker is left for the tests after this one
        if (picker)
            picker->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete picker.data();
    }

    // The number cell of the list dragged with the mouse onto the accounting form's supplier
    // input: taken from a list of the form's house (the input then runs its leaving step),
    // refused while the input is closed; a supplier of another house's list is refused.
    void mouse_drag_to_the_accounting_form()
    {
        form_desk d;
        d.h.house();
        supplier(d.h, s("901"), {{s("duedays"), dec("21")}});
        supplier_type(d.h);
        d.ready();
        accounting::s_acc acc;
        acc.start();
        // the mouse pressed on the number cell of the first row and moved away: the drag's data
        const auto dragged = [](accounting::s_suppli& list) -> std::unique_ptr<QMimeData> {
            list.resize(900, 500);
            list.show();
            if (!QTest::qWaitForWindowExposed(&list))
                return nullptr;
            auto* grid = list.findChild<QAbstractItemView*>(s("NelvGrid1"));
            if (!grid || !grid->model() || grid->model()->rowCount() == 0)
                return nullptr;
            QWidget* port = grid->viewport();
            const QPoint at = grid->visualRect(grid->model()->index(0, 1)).center();
            const QPoint to = at + QPoint(0, 3 * QApplication::startDragDistance());
            QMouseEvent press(QEvent::MouseButtonPress, at, port->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &press);
            QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &move);
            QDrag* drag = grid->findChild<QDrag*>();
            if (!drag || !drag->mimeData())
                return nullptr;
            auto copy = std::make_unique<QMimeData>();
            for (const QString& f : drag->mimeData()->formats())
                copy->setData(f, drag->mimeData()->data(f));
            QMouseEvent release(QEvent::MouseButtonRelease, to, port->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(port, &release);
            return copy;
        };
        // dropped on the input: whether the input took it, as its pointer shows
        const auto drop = [&acc](QMimeData* data) {
            QDragEnterEvent enter(QPoint(3, 3), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(acc.i_suppli, &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent dropped(QPointF(3, 3), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(acc.i_suppli, &dropped);
            return dropped.isAccepted();
        };
        accounting::s_suppli here;
        here.start();
        std::unique_ptr<QMimeData> ours = dragged(here);
        QVERIFY(ours);
        QVERIFY(!drop(ours.get()));  // no type chosen: the input is closed
        QCOMPARE(acc.i_suppli->text().trimmed(), QString());
        choose_supplier_type(acc);
        QVERIFY(drop(ours.get()));
        QCOMPARE(acc.i_suppli->text().trimmed(), s("901"));
        QCOMPARE(acc.i_jbtext->text().trimmed(), s("Supplier 901"));
        QCOMPARE(acc.i_duedays->text().trimmed(), s("21"));

        // a supplier of another house's list
        std::unique_ptr<QMimeData> theirs(desk_api::make_supplier_drag(s("001002"), s("     902")));
        QVERIFY(!drop(theirs.get()));  // another house's supplier
        QCOMPARE(acc.i_suppli->text().trimmed(), s("901"));
    }

    // A picker whose caller is gone, or of a caller whose input is closed, pastes nothing.
    void picker_without_a_caller()
    {
        form_desk d;
        d.h.house();
        supplier(d.h, s("901"));
        d.ready();
        auto* acc = new accounting::s_acc;
        acc->start();
        // no type chosen: the input is closed, and its button with it; a picker opened before
        // (the supplier list opened from elsewhere) pastes nothing into the closed input
        QVERIFY(!acc->i_suppli->isEnabled());
        QVERIFY(!acc->i_button_g2->isEnabled());
        acc->suppliers->open();
        QPointer<accounting::s_suppli> picker;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<accounting::s_suppli*>(w))
                picker = p;
        QVERIFY(picker);
        QVERIFY(!picker->paste());
        acc->close();  // in browse mode the caller's picker closes with it
        delete acc;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!picker);
    }
};

// A workstation drawing `count` supplier numbers once let go: one number per line.
int drawing_workstation(const QString& root, int count, const QString& go)
{
    fixtures::sign_on();
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    nelv n(ss, nelv::owner_info{s("s_suppli"), true, s("001"), s("001")});
    db::cursor& check = ss.open(s("s_suppli"), s("s_suppli1"));
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    for (int k = 0; k < count; ++k) {
        const supplier_store::drawn d = supplier_store::draw_number(n, check, framework::house_key(s("001"), s("001")));
        if (!d) {
            out << "failed " << d.message << Qt::endl;
            return 1;
        }
        out << d.number.trimmed() << Qt::endl;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 6 && QByteArray(argv[1]) == "helper" && QByteArray(argv[2]) == "draw") {
        QCoreApplication app(argc, argv);
        return drawing_workstation(QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt(), QString::fromLocal8Bit(argv[5]));
    }
    QApplication app(argc, argv);
    test_suppliers t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_suppliers.moc"
