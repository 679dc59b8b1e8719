// The stand-alone money count s_count driven through its buttons: the sheet of the
// workstation's desk, a count booked as "20" and its sheet printed over the count's rows,
// a zero count asked about, a closed desk refused or re-opened, the drawer opened and
// booked as "40" (not without a drawer printer, never when the signature device refuses),
// and a count called by another form for another desk: that desk's sheet, the pickers
// closed, the total handed back into the caller's amount. On the files and on the server.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "data/schema_loader.h"
#include "desk_api/count_caller.h"
#include "desk_api/desk_drawer.h"
#include "engines/money/money_count.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/stored_rows.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_object.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "money/cash_count_page.h"
#include "money/money_forms.h"
#include "money/s_count.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "platform/report/printer_output.h"
#include "platform/report/report_job.h"

using fixtures::dec;
using fixtures::form_desk;
using fixtures::house_fixture;
using fixtures::stored;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));

// A house whose workstation "W1" is desk 001 (with a drawer printer and safe 009) and
// whose sheet counts fifties and tens; desk 002 has a row of its own.
void desk_house(form_desk& d, const fixtures::row& house = {}, bool drawer = true)
{
    house_fixture& h = d.h;
    h.house(house);
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")}});
    h.code(s("pos"), s("W1"), s("001"));
    QString posd = xbase::padr(s("009"), 36) + xbase::padr(drawer ? s("RECEIPTS") : QString(), 30);
    h.code(s("posd"), s("001"), posd, s("Front desk"));
    h.code(s("posd"), s("002"), QString(), s("Bar"));
    for (const auto& [article, pos, price] : {std::tuple{"E050", "", "50"}, std::tuple{"E010", "", "10"}, std::tuple{"D002", "002", "20"}})
        h.insert(s("s_countca"), {{s("article"), s(article)}, {s("artd1"), s(article)}, {s("pos"), s(pos)}, {s("pricea"), dec(price)},
                                  {s("currency"), s("EUR")}, {s("inp_qu"), s("Y")}});
    d.ready();
}

money::cash_count_page& page_of(money::s_count& f) { return *dynamic_cast<money::cash_count_page*>(f.cash); }

// Counts typed into the sheet of the form, as the grid's cells take them.
void count(money::s_count& f, const char* article, int pieces)
{
    engines::money::money_count& c = page_of(f).count();
    QVERIFY(c.sheet().locate([&](const db::cursor& r) { return r.text(s("article")).trimmed() == s(article); }));
    QVERIFY(c.enter(s("jquantity"), pieces));
}

QString sheet(money::s_count& f)
{
    QStringList out;
    page_of(f).count().sheet().scan({}, [&](db::cursor& r) {
        out << r.text(s("article")).trimmed();
        return true;
    });
    return out.join(u' ');
}

// A form that asks for a counted amount: its amount and currency boxes.
class amount_box : public QLineEdit, public forms::form_control {
public:
    amount_box(const QString& name, QWidget* parent) : QLineEdit(parent) { setObjectName(name); }
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::text_box; }
    xbase::value value() const override { return xbase::value(text()); }
    void set_value(const xbase::value& v) override
    {
        setText(v.is_numeric() ? v.number().normalized().to_qstring() : v.text().trimmed());
    }
};

// The money counts a caller has opened as windows of their own.
std::vector<money::s_count*> opened_counts()
{
    std::vector<money::s_count*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<money::s_count*>(w))
            out.push_back(c);
    return out;
}

class caller_form : public nelvform, public desk_api::count_caller {
public:
    caller_form() : nelvform(QStringLiteral("s_move"))
    {
        amount_ = new amount_box(QStringLiteral("i_amount"), this);
        currency_ = new amount_box(QStringLiteral("i_currency"), this);
    }
    // as the accounting and the movement forms open the count of their desk and take its total
    void take_count(const xbase::decimal& total, const QString& currency) override { put_count(*amount_, *currency_, total, currency); }
    void count_button(const QString& desk) { open_count(*this, desk); }
    amount_box* amount_ = nullptr;
    amount_box* currency_ = nullptr;
    QString amount() const { return findChild<QLineEdit*>(QStringLiteral("i_amount"))->text(); }
    QString currency() const { return findChild<QLineEdit*>(QStringLiteral("i_currency"))->text(); }
};

}  // namespace

class test_count_form : public QObject {
    Q_OBJECT

    QStringList drawers;

private slots:
    void initTestCase()
    {
        framework::set_session_rules(engines::reservation::session_rules());
        money::register_forms();
        desk_api::desk_drawer::set([this](nelv&, const QString& desk) {
            drawers << desk;
            return true;
        });
        report::printer_output::set_error_sink([](int, const QString&) {});
    }
    void cleanupTestCase()
    {
        framework::set_session_rules({});
        desk_api::desk_drawer::set({});
    }
    void init()
    {
        fixtures::sign_on();
        framework::g().inst.g_currency = s("EUR ");
        framework::g().run.g_pos = s("W1");
        framework::g().run.g_autostart = true;
        framework::run_log::set_sink([](const QString&, const QString&) {});
        os::clock::set(now);
        drawers.clear();
    }
    void cleanup() { os::clock::reset(); }

    // From the menu: the workstation's desk, its sheet, the safe offered only with safe
    // rights; a count booked on the desk's shift, the desk row let go, the form closed.
    void count_from_the_menu()
    {
        form_desk d;
        desk_house(d);
        framework::g().user.g_possafe = s("Y");
        std::unique_ptr<nelvform> made(forms::form_registry::make(s("s_count"), {}));
        auto& f = dynamic_cast<money::s_count&>(*made);
        QCOMPARE(f.formpos(), s("001"));
        QCOMPARE(f.journal(), s("07"));
        QCOMPARE(sheet(f), s("E010 E050"));
        QCOMPARE(f.i_posd->count(), 2);
        QVERIFY(f.i_posd->isEnabled());
        count(f, "E050", 3);
        count(f, "E010", 4);
        QCOMPARE(page_of(f).total(), dec("190"));
        QPointer<nelvform> alive(&f);
        QVERIFY(f.cmdprint_click());
        QCOMPARE(stored(d.h.session(), s("SELECT transact, jposno, jinvno, jdayno, journal, amount FROM s_jhead")),
                 s("20:001:1:2030061001:07:190"));
        QCOMPARE(stored(d.h.session(), s("SELECT article, jquantity, amount FROM s_journal ORDER BY article")), s("E010:4:40 E050:3:150"));
        // The desk row is free again for another workstation.
        db::cursor& c = d.h.config().c_number();
        QVERIFY(d.h.config().number(s("pos-001")));
        QVERIFY(c.lock(c.recno()));
        c.unlock(c.recno());
        QVERIFY(!f.isVisible());
    }

    // Typed into the grid as the cashier types: a count in an open cell makes the row's
    // amount and the total; below 0 it is 0; a value the row does not open cannot be typed;
    // open cells are drawn in blue, zeros blank.
    void typed_into_the_grid()
    {
        form_desk d;
        desk_house(d);
        std::unique_ptr<nelvform> made(forms::form_registry::make(s("s_count"), {}));
        auto& f = dynamic_cast<money::s_count&>(*made);
        f.show();
        money::s_eod_cashgrid& g = *page_of(f).i_cashgrid;
        const auto type_at = [&](int row, int column, const char* text) {
            g.setFocus();
            g.setCurrentIndex(g.model()->index(row, column));
            QTest::keyClicks(&g, s(text).left(1));
            // The cell's editor, when the cell opened one, takes the rest and the Return.
            QWidget* editor = g.viewport()->findChild<QLineEdit*>();
            QWidget* to = editor && editor->isVisible() ? editor : static_cast<QWidget*>(&g);
            QTest::keyClicks(to, s(text).mid(1));
            QTest::keyClick(to, Qt::Key_Return);
            // The cell commits after the key, and the count takes it after that.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        };
        const auto cell = [&](int row, int column) { return g.model()->index(row, column).data().toString().trimmed(); };
        QCOMPARE(cell(1, 1).trimmed(), s("E050"));
        type_at(1, 0, "3");  // E050
        QCOMPARE(cell(1, 4), s("150.00"));
        QCOMPARE(page_of(f).footer->d_total->value().text(), s("150.00"));
        type_at(0, 0, "-2");  // E010
        QCOMPARE(cell(0, 0), QString());
        QCOMPARE(page_of(f).total(), dec("150"));
        // The value of a note is not open: nothing is typed there.
        type_at(1, 2, "20");
        QCOMPARE(cell(1, 2), s("50.00"));
        QVERIFY(g.cell_open(1, 0));
        QVERIFY(!g.cell_open(1, 2));
        QVERIFY(!g.cell_open(1, 4));
    }

    // The desk picker offers the desk's safe to a user with safe rights, not to others;
    // switching to the safe clears what was counted, and the count is the safe's.
    void switching_to_the_safe_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("offered");
        QTest::newRow("safe rights") << s("Y") << true;
        QTest::newRow("no safe rights") << s(" ") << false;
    }
    void switching_to_the_safe()
    {
        QFETCH(QString, rights);
        QFETCH(bool, offered);
        form_desk d;
        desk_house(d);
        framework::g().user.g_possafe = rights;
        std::unique_ptr<nelvform> made(forms::form_registry::make(s("s_count"), {}));
        auto& f = dynamic_cast<money::s_count&>(*made);
        QCOMPARE(f.i_posd->isEnabled(), offered);
        if (!offered)
            return;
        count(f, "E050", 2);
        f.i_posd->setCurrentIndex(1);
        emit f.i_posd->activated(1);
        QCOMPARE(f.formpos(), s("009"));
        QCOMPARE(page_of(f).total(), dec("0"));
        count(f, "E010", 1);
        QVERIFY(f.cmdprint_click());
        QCOMPARE(stored(d.h.session(), s("SELECT jposno, amount FROM s_jhead")), s("009:10"));
    }

    // The count sheet's layout over the count's rows: each position with pieces, value and
    // amount, and the total.
    void count_sheet_printed()
    {
        form_desk d;
        desk_house(d);
        report::layout_finder::install_missing(data::schema_loader::data_dir() + s("/layouts"), d.h.root());
        framework::g().run.g_appdirectory = d.h.root();
        std::unique_ptr<nelvform> made(forms::form_registry::make(s("s_count"), {}));
        auto& f = dynamic_cast<money::s_count&>(*made);
        QVERIFY(!f.sheet_layout().isEmpty());
        count(f, "E050", 3);
        auto self = std::make_shared<report::exposed_object>(s("s_count"));
        self->property_value(s("caption"), xbase::value(f.caption()));
        self->property_value(s("pos"), xbase::value(f.pos()));
        self->property_value(s("total"), xbase::value(page_of(f).total()));
        self->property_value(s("currency"), xbase::value(s("EUR")));
        report::render_request req;
        req.session = &f.session();
        req.cursor = s("w_journal");
        req.expose(s("p_this"), self);
        page_of(f).count().sheet().go_top();
        report::report_job job(req, {f.sheet_layout()});
        QStringList texts;
        for (const report::page& p : job.collect(report::page_range::all()))
            for (const report::page_item& it : p.items)
                if (it.type == report::element_type::text)
                    texts << it.text;
        const QString all = texts.join(u'|');
        QVERIFY2(all.contains(s("Cash desk 001")), qPrintable(all));
        QVERIFY2(all.contains(s("3|E050|50.00|EUR|150.00")), qPrintable(all));
        QVERIFY2(all.contains(s("Counted total EUR|150.00")), qPrintable(all));
        framework::g().run.g_appdirectory.clear();
    }

    // A zero count is asked about: declined, nothing is booked and the form stays open with
    // the desk row free; accepted, the empty count is booked.
    void zero_count()
    {
        form_desk d;
        desk_house(d);
        std::unique_ptr<nelvform> made(forms::form_registry::make(s("s_count"), {}));
        auto& f = dynamic_cast<money::s_count&>(*made);
        f.show();
        d.answer = 2;
        QVERIFY(!f.cmdprint_click());
        QCOMPARE(d.told, QStringList{s("Nothing was counted. Book a money count of 0.00?")});
        QCOMPARE(stored(d.h.session(), s("SELECT COUNT(*) FROM s_jhead")), s("0"));
        QVERIFY(f.isVisible());
        {
            db::session other(d.h.installation());
            nelv on(other, nelv::owner_info{s("s_count"), true, s("001"), s("001")});
            QVERIFY(on.number(s("pos-001")));
            QVERIFY(on.c_number().lock(on.c_number().recno()));
        }
        d.answer = 1;
        QVERIFY(f.cmdprint_click());
        QCOMPARE(stored(d.h.session(), s("SELECT transact, amount FROM s_jhead")), s("20:0"));
        QCOMPARE(stored(d.h.session(), s("SELECT jtype, amount FROM s_journal")), s("C:0"));
    }

    // A closed desk: refused with automatic opening off ("msgbox29", nothing booked);
    // re-opened with it on, the count on the new shift.
    void closed_desk_data()
    {
        QTest::addColumn<QString>("aopen");
        QTest::addColumn<bool>("booked");
        QTest::newRow("automatic opening off") << s("N") << false;
        QTest::newRow("automatic opening on") << s("Y") << true;
    }
    void closed_desk()
    {
        QFETCH(QString, aopen);
        QFETCH(bool, booked);
        form_desk d;
        desk_house(d);
        d.h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2030060902 C")}, {s("nnumber"), dec("5")}});
        framework::g().inst.g_aopenpos = aopen;
        std::unique_ptr<nelvform> made(forms::form_registry::make(s("s_count"), {}));
        auto& f = dynamic_cast<money::s_count&>(*made);
        QCOMPARE(f.posd_stat->value().text(), s("C"));
        count(f, "E050", 1);
        QCOMPARE(f.cmdprint_click(), booked);
        if (booked) {
            QCOMPARE(stored(d.h.session(), s("SELECT jinvno, jdayno FROM s_jhead")), s("6:2030061001"));
        } else {
            QCOMPARE(d.told, QStringList{s("The cash desk is closed. Open the cash desk first.")});
            QCOMPARE(stored(d.h.session(), s("SELECT COUNT(*) FROM s_jhead")), s("0"));
        }
    }

    // The drawer: booked as "40" with its line and opened after the commit; own numbering
    // takes 50000000 + the second counter; nothing without a drawer printer; a German house
    // whose device refuses books nothing and opens nothing.
    void drawer_data()
    {
        QTest::addColumn<bool>("printer");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("heads");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("drawer opened") << true << s(" ") << s("40:1:0") << QStringList{s("001")};
        QTest::newRow("own numbering") << true << s("Y") << s("40:50000001:0") << QStringList{s("001")};
        QTest::newRow("no drawer printer") << false << s(" ") << QString() << QStringList{};
    }
    void drawer()
    {
        QFETCH(bool, printer);
        QFETCH(QString, own);
        QFETCH(QString, heads);
        QFETCH(QStringList, opened);
        form_desk d;
        desk_house(d, {{s("invno_st"), own}}, printer);
        std::unique_ptr<nelvform> made(forms::form_registry::make(s("s_count"), {}));
        auto& f = dynamic_cast<money::s_count&>(*made);
        // Run by name, as the cash button "*drawer" runs it on a hidden instance.
        auto* button = qobject_cast<QPushButton*>(forms::find_control(&f, s("cmddrawer"))->widget());
        button->click();
        QCOMPARE(stored(d.h.session(), s("SELECT transact, jinvno, amount FROM s_jhead")), heads);
        QCOMPARE(drawers, opened);
        if (!heads.isEmpty())
            QCOMPARE(stored(d.h.session(), s("SELECT jtype, jbuilder, amount FROM s_journal")), s(":1:0"));
        // The form stays open for a count.
        QVERIFY(f.cmdPrint->isEnabled());
    }

    void drawer_in_a_german_house_whose_device_refuses()
    {
        form_desk d;
        desk_house(d, {{s("sigcreate"), s("6")}});
        std::unique_ptr<nelvform> made(forms::form_registry::make(s("s_count"), {}));
        auto& f = dynamic_cast<money::s_count&>(*made);
        // No signature device is configured for the desk: the device refuses.
        QVERIFY(!f.cmddrawer_click());
        QCOMPARE(stored(d.h.session(), s("SELECT COUNT(*) FROM s_jhead")), s("0"));
        QCOMPARE(stored(d.h.session(), s("SELECT nnumber, nnumber2 FROM c_number WHERE field = 'journalno'")), s("3:0"));
        QVERIFY(drawers.isEmpty());
    }

    // Called by a form for desk 002 (not the workstation's): the sheet of desk 002, the
    // pickers closed; the total goes into the caller's amount when the count closes, booked
    // or not; a total of 0 hands nothing back.
    void called_by_a_form_data()
    {
        QTest::addColumn<int>("pieces");
        QTest::addColumn<bool>("book");
        QTest::addColumn<QString>("amount");
        QTest::newRow("booked") << 2 << true << s("40");
        QTest::newRow("closed without booking") << 3 << false << s("60");
        QTest::newRow("nothing counted") << 0 << false << QString();
    }
    void called_by_a_form()
    {
        QFETCH(int, pieces);
        QFETCH(bool, book);
        QFETCH(QString, amount);
        form_desk d;
        desk_house(d);
        caller_form caller;
        caller.count_button(s("002"));   // no house chosen: no count
        QVERIFY(opened_counts().empty());
        caller.corg = s("001");
        caller.cfirm = s("001");
        caller.count_button(s("002"));
        QCOMPARE(opened_counts().size(), size_t(1));
        std::unique_ptr<nelvform> made(opened_counts().front());
        made->setAttribute(Qt::WA_DeleteOnClose, false);
        auto& f = dynamic_cast<money::s_count&>(*made);
        QVERIFY(f.called);
        QCOMPARE(f.formpos(), s("002"));
        QCOMPARE(sheet(f), s("D002 E010 E050"));
        QVERIFY(!f.i_org->isEnabled() && !f.i_firm->isEnabled() && !f.i_posd->isEnabled());
        if (pieces)
            count(f, "D002", pieces);
        if (book)
            QVERIFY(f.cmdprint_click());
        else
            f.close();
        QCOMPARE(caller.amount(), amount);
        QCOMPARE(caller.currency(), amount.isEmpty() ? QString() : s("EUR"));
        QCOMPARE(stored(d.h.session(), s("SELECT jposno, amount FROM s_jhead")), book ? s("002:") + amount : QString());
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test_count_form t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_count_form.moc"
