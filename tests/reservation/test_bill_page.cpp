// The billing page of the reservation form: a new bill and its lines as a user types them,
// the issue with the guest-ledger cut-off and the receipt number of the desk, the void, the
// refusals, and desks issuing at the same moment; on the files and on the server.
#include <QtTest>

#include <QDropEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTextStream>

#include "engines/common/code_slots.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "fixtures/workstations.h"
#include "framework/forms/article_drag.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/i_article.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal_tcp.h"
#include "platform/os/clock.h"
#include "reservation/billing/billing_page.h"
#include "reservation/form/s_reser.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using reservation::s_reser;
using reservation::billing_page;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
QString g(int n) { return house_fixture::guest_no(n); }
const QDateTime now(QDate(2030, 6, 15), QTime(12, 0));

void reset_globals()
{
    fixtures::sign_on();
    framework::g().inst.g_currency = s("EUR ");
    framework::g().run.g_pos = s("WS1");
}

// The house: a room article at 80.00 with 19 % VAT, cash as payment type 0, the desk "001"
// of workstation WS1, and reservations R1.. of guest 1 arriving on 10 June.
void make_house(house_fixture& h, const fixtures::row& house_fields = {}, int reservations = 1)
{
    h.house(house_fields);
    h.code(s("vat"), s("1"), s("1900"), s("Full rate"));
    h.code(s("pos"), s("WS1"), s("001     Front desk"));
    h.article(s("ROOM"), {{s("artd1"), s("Room night")}, {s("vat"), s("1")}, {s("overnights"), dec("1")}, {s("account_j"), s("8000")}});
    h.article(s("CASH"), {{s("artd1"), s("Cash")}, {s("ptype"), s("0")}, {s("st_payment"), s("Y")}, {s("account_j"), s("1000")}});
    h.insert(s("s_pricelist"), {{s("article"), s("ROOM")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("80")}, {s("pricec"), s("EUR ")}});
    h.guest(g(1), s("ST"), {{s("name1"), s("North Star Travel")}, {s("nation2"), s("D")}});
    for (int k = 1; k <= reservations; ++k) {
        const QString tag = QStringLiteral("R%1").arg(k);
        h.reservation(tag, QString::number(k), g(1), {{s("store"), s("Y")}, {s("guest_g"), g(1)}});
        h.path(tag, 1, ymd(2030, 6, 10), 2, 1);
    }
}

// Bill 1 of a reservation, open: one room night at 80.00 and `paid` of it in cash (every
// reservation's last bill number is then 1).
void open_bill(house_fixture& h, const QString& tag, const xbase::value& paid = dec("80"))
{
    h.journal_head(tag, 1, {{s("currency"), s("EUR ")}, {s("amount"), dec("80")}, {s("jptype1"), s("CASH")}, {s("jpamount1"), paid}});
    h.journal_line(tag, 1, s("ROOM"), ymd(2030, 6, 10), 1, dec("80"), s("1"), dec("19"), {{s("amount"), dec("80")}});
    h.raw_sql(s("hqvar"), s("UPDATE s_reser SET jnumber = 1"));
}

// One desk: the form on a reservation, page 11 made.
struct desk {
    std::unique_ptr<s_reser> form;
    billing_page* page = nullptr;

    explicit desk(const QString& tag)
    {
        const value args[] = {value(s("001")), value(s("001"))};
        form.reset(dynamic_cast<s_reser*>(forms::form_registry::make(s("s_reser"), args)));
        db::cursor& k = form->session().at(s("s_reser1"));
        k.seek(s("001001") + house_fixture::ident(tag), db::seek_mode::exact);
        form->recno(int(k.recno()));
        form->btns->navrefresh();
        form->jumpopenbill();
        page = forms::find_page<billing_page>(*form);
        if (page)
            page->refresh_page();
    }
    db::cursor& c(const char* alias) const { return form->session().at(s(alias)); }
    QString head(const char* f) const
    {
        const xbase::value v = c("s_jhead").get(s(f));
        return v.is_numeric() ? QString::number(v.number().to_int()) : xbase::alltrim(xbase::to_text(v));
    }
    QString num(const db::cursor& k, const char* f) const { return xbase::alltrim(xbase::str(k.number(s(f)), 15, 2)); }
};

QString stored(db::session& ss, const QString& sql)
{
    QStringList out;
    ss.read_rows(sql, {}, [&](const std::vector<xbase::value>& r) {
        QStringList cells;
        for (const xbase::value& v : r)
            cells << (v.is_numeric() ? xbase::alltrim(xbase::str(v.number(), 15, 2))
                      : v.is_date()  ? xbase::dtos(v.as_date()).trimmed()
                                     : xbase::alltrim(xbase::to_text(v)));
        out << cells.join(u':');
        return true;
    });
    return out.join(u' ');
}

// --- workstations --------------------------------------------------------------------------

// One desk issuing the stored open bill of its reservation when the start file appears.
int workstation(const QString& root, const QString& tag, const QString& go)
{
    os::clock::set(now);
    reset_globals();
    reservation::register_forms();
    nelvform::set_installation(std::make_shared<db::installation>(root, house_fixture::schema()));
    QStringList notices;
    forms::messages::set_responder([&](const forms::question& q) {
        notices << q.message;
        return 1;
    });
    QTextStream out(stdout);
    desk d(tag);
    if (!d.page) {
        out << "no page" << Qt::endl;
        return 1;
    }
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    // As a user would: a bill refused because the files stayed busy is issued again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        notices.clear();
        if (d.page->cmdbill_click(s("Y"))) {
            out << "receipt " << d.c("s_jhead").number(s("jinvno")).to_int() << Qt::endl;
            return 0;
        }
        out << "refused " << notices.join(u'|') << Qt::endl;
        d.form->btns->navrefresh();
        d.page->refresh_page();
    }
    return 0;
}

}  // namespace

class test_bill_page : public QObject {
    Q_OBJECT

    QStringList notices;
    forms::messages::responder before;
    std::unique_ptr<os::fixed_clock> clock;

private slots:
    void initTestCase() { reservation::register_forms(); }
    void init()
    {
        reset_globals();
        clock = std::make_unique<os::fixed_clock>(now);
        notices.clear();
        before = forms::messages::set_responder([this](const forms::question& q) {
            notices << q.message;
            return 1;
        });
    }
    void cleanup()
    {
        forms::messages::set_responder(before);
        nelvform::set_installation({});
        clock.reset();
    }

    // The reservation's open bills (no state) are listed and a bill is jumped to by its
    // number; another reservation's bills are not its own, a number it has not leaves the
    // heads on its first bill, and the reservation stays the selected table.
    void open_bills_and_jumps()
    {
        house_fixture h;
        make_house(h, {}, 2);
        for (int n : {1, 2, 3})
            h.journal_head(s("R1"), n, {{s("currency"), s("EUR ")}, {s("jstate"), n == 2 ? s("X") : QString()}});
        h.journal_head(s("R2"), 1, {{s("currency"), s("EUR ")}});
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        desk d(s("R1"));
        QVERIFY(d.form->getopenbills());
        QCOMPARE(d.form->openbills, (std::vector<int>{1, 3}));
        QCOMPARE(d.form->selected()->alias(), s("s_reser"));
        QVERIFY(d.form->jumpbill(2));
        QCOMPARE(d.head("jnumber"), s("2"));
        QCOMPARE(d.head("ident"), house_fixture::ident(s("R1")).trimmed());
        QVERIFY(!d.form->jumpbill(7));
        QCOMPARE(d.head("jnumber"), s("1"));
        QCOMPARE(d.head("ident"), house_fixture::ident(s("R1")).trimmed());
        QCOMPARE(d.form->selected()->alias(), s("s_reser"));
    }

    // A new bill, a line typed with its article and quantity, the issue: the lines and the
    // head booked under the desk's first receipt number, the line dated before the cut-off
    // moved past it, the cash payment a payment line; afterwards the bill takes no change.
    void new_bill_line_and_issue()
    {
        house_fixture h;
        make_house(h);
        h.insert(s("c_number"), {{s("field"), s("gledger")}, {s("anumber"), s("20300611")}});
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        desk d(s("R1"));
        QVERIFY(d.page);
        d.form->btns->cmdedit_click();
        QVERIFY(d.form->btns->editmode());

        QVERIFY(d.page->jcmdhadd());
        QCOMPARE(d.head("jnumber"), s("1"));
        QCOMPARE(d.head("jmatch"), s("*1"));
        QCOMPARE(d.head("nation2"), s("D"));
        QCOMPARE(d.head("jptype1"), s("CASH"));
        QVERIFY(d.page->jcmdadd());
        // the article picked from the cell's picker
        auto* grid = d.page->findChild<QTableView*>(s("i_grid1"));
        QVERIFY(grid);
        const QModelIndex cell = grid->model()->index(grid->currentIndex().row(), 2);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* picker = grid->findChild<i_article*>(s("i_article1"));
        QVERIFY(picker);
        picker->set_article(s("ROOM"));
        emit picker->activated(picker->currentIndex());
        db::cursor& w = d.c("w_journal");
        QCOMPARE(w.text(s("artd1")).trimmed(), s("Room night"));
        QCOMPARE(d.num(w, "pricea"), s("80.00"));
        QVERIFY(d.page->set_cell(s("jquantity"), value(dec("2"))));
        QVERIFY(d.page->set_cell(s("jben_date"), value(ymd(2030, 6, 10))));
        QCOMPARE(d.num(w, "amount"), s("160.00"));
        QCOMPARE(d.num(d.c("s_jhead"), "amount"), s("160.00"));
        QCOMPARE(d.num(d.c("s_jhead"), "jpamount1"), s("160.00"));
        // an unknown article is refused and the line keeps its own
        QVERIFY(!d.page->set_cell(s("article"), value(s("NOPE"))));
        QCOMPARE(w.text(s("article")).trimmed(), s("ROOM"));
        QVERIFY(notices.last().contains(s("NOPE")));

        // a bill with lines is not deleted; an empty one is
        QVERIFY(!d.page->jcmdhdel());
        QVERIFY(notices.last().contains(s("still has lines")));
        QVERIFY(d.page->jcmdhadd());
        QCOMPARE(d.head("jnumber"), s("2"));
        QVERIFY(d.page->jcmdhdel());
        QVERIFY(d.page->head_open());
        QCOMPARE(d.head("jnumber"), s("1"));

        QVERIFY(d.page->cmdbill_click(s("Y")));
        QVERIFY(!d.form->btns->editmode());
        QCOMPARE(d.page->LastTransaction, s("001/00000001 EUR 160.00"));
        db::session& ss = h.session();
        QCOMPARE(stored(ss, s("SELECT jnumber, jstate, jinvno, jposno, amount, jpamount4, transact FROM s_jhead")),
                 s("1.00:2:1.00:001:160.00:0.00:05"));
        QCOMPARE(stored(ss, s("SELECT jtype, article, jstate, jinvno, jben_date, jreal_date, amount FROM s_journal ORDER BY jtype")),
                 s(":ROOM:2:1.00:20300612:20300610:160.00 P:CASH:2:1.00:20300615::160.00"));
        QCOMPARE(stored(ss, s("SELECT nnumber FROM c_number WHERE field = 'pos-001'")), s("1.00"));
        QCOMPARE(stored(ss, s("SELECT billed FROM s_reser")), s("X"));

        // booked: no line is added or changed any more
        d.form->btns->cmdedit_click();
        QVERIFY(d.form->btns->editmode());
        QVERIFY(!d.page->head_open());
        QVERIFY(!d.page->jcmdadd());
        QVERIFY(!d.page->set_cell(s("jquantity"), value(dec("5"))));
        d.form->btns->cmdedit_click(true);
    }

    // A price or quantity typed into a line's cell beyond what the field holds is refused at
    // the cell with the field's range in words: the line keeps its figures, and the bill's
    // totals stay what they were (nothing overflows further on).
    // The bill-text button's target is the current line's text: a module takes its place
    // (lines joined, cut to the field) as typed input, while the bill is open and edited.
    void text_module_into_the_line()
    {
        house_fixture h;
        make_house(h);
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        // the library's form as the registry would make it
        forms::form_registry::add_form(s("s_text"), [](std::span<const xbase::value>) -> nelvform* { return nullptr; });
        desk d(s("R1"));
        QVERIFY(d.page);
        auto* button = d.page->findChild<QPushButton*>(s("i_button_t"));
        QVERIFY(button && !button->isEnabled());
        desk_api::text_library::target t = d.page->bill_text_target();
        QVERIFY(!t.editing());
        d.form->btns->cmdedit_click();
        QVERIFY(d.page->jcmdhadd());
        QVERIFY(d.page->jcmdadd());
        QVERIFY(d.page->set_cell(s("article"), value(s("ROOM"))));
        QVERIFY(button->isEnabled());
        QVERIFY(t.editing());
        QCOMPARE(t.text(), s("Room night"));
        QCOMPARE(t.caret(), 0);
        t.paste(s("Late check-out\r\nuntil two o'clock in the afternoon, as agreed"));
        db::cursor& w = d.c("w_journal");
        QCOMPARE(w.text(s("artd1")), s("Late check-out until two o'clock in the "));
        QCOMPARE(d.num(w, "pricea"), s("80.00"));
        // the stored line took it too
        db::cursor& j = d.c("s_journal");
        QVERIFY(j.go_record(w.number(s("jrecno")).to_int()));
        QCOMPARE(j.text(s("artd1")), w.text(s("artd1")));
        forms::form_registry::remove(s("s_text"));
    }

    void a_cell_beyond_its_field_is_refused_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("price of ten billion") << 4 << s("10000000000") << false;
        QTest::newRow("a price that fits") << 4 << s("95") << true;
        QTest::newRow("quantity of ten billion") << 1 << s("10000000000") << false;
    }
    void a_cell_beyond_its_field_is_refused()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        house_fixture h;
        make_house(h);
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        desk d(s("R1"));
        QVERIFY(d.page);
        d.form->btns->cmdedit_click();
        QVERIFY(d.page->jcmdhadd());
        QVERIFY(d.page->jcmdadd());
        QVERIFY(d.page->set_cell(s("article"), value(s("ROOM"))));
        db::cursor& w = d.c("w_journal");
        QCOMPARE(d.num(w, "amount"), s("80.00"));
        auto* grid = d.page->findChild<QTableView*>(s("i_grid1"));
        QVERIFY(grid);
        const QModelIndex cell = grid->model()->index(grid->currentIndex().row(), column);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
            if (!qobject_cast<QComboBox*>(e->parentWidget()))
                editor = e;
        QVERIFY(editor);
        editor->setText(typed);
        // as the delegate does on Enter: the cell's text to the row
        QWidget* const whole = editor->parentWidget() != grid->viewport() ? editor->parentWidget() : editor;
        QVERIFY(QMetaObject::invokeMethod(grid, "commitData", Q_ARG(QWidget*, whole)));
        m_errormsg* shown = m_errormsg::find();
        if (taken) {
            QVERIFY(!shown || shown->text().trimmed().isEmpty());
            QCOMPARE(d.num(w, "amount"), s("95.00"));
        } else {
            QVERIFY(shown);
            QVERIFY2(shown->text().contains(s("The value must lie between")), qPrintable(shown->text()));
            QCOMPARE(d.num(w, "pricea"), s("80.00"));
            QCOMPARE(d.num(w, "amount"), s("80.00"));
            QCOMPARE(d.num(d.c("s_jhead"), "amount"), s("80.00"));
        }
        m_errormsg::release_window();
        d.form->btns->cmdedit_click(true);
    }

    // --- article drops
    // An article dragged from an article list onto the lines: refused while the form only
    // shows the bill, for an article of another house and for a drag of anything else; on
    // an open bill being edited, a drop below the rows makes a new line of the article and
    // a drop on a line gives that line the article, priced and named as if typed.
    void article_dropped_on_the_lines()
    {
        house_fixture h;
        make_house(h);
        h.article(s("BRKF"), {{s("artd1"), s("Breakfast")}, {s("vat"), s("1")}, {s("account_j"), s("8100")}});
        h.insert(s("s_pricelist"), {{s("article"), s("BRKF")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("7.5")}, {s("pricec"), s("EUR ")}});
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        desk d(s("R1"));
        QVERIFY(d.page);
        auto* grid = d.page->findChild<QTableView*>(s("i_grid1"));
        QVERIFY(grid);
        // a drag entering the lines with `data`: taken or not, as the pointer shows it
        const auto enters = [&](QMimeData* data) {
            std::unique_ptr<QMimeData> owned(data);
            QDragEnterEvent e(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, owned.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(grid->viewport(), &e);
            return e.isAccepted();
        };
        QVERIFY(!enters(forms::make_article_drag(s("001001"), s("ROOM    "))));  // browsing: the bill is not edited
        d.form->btns->cmdedit_click();
        QVERIFY(d.page->jcmdhadd());
        QVERIFY(enters(forms::make_article_drag(s("001001"), s("ROOM    "))));
        QVERIFY(!enters(forms::make_article_drag(s("001002"), s("ROOM    "))));  // another house's article
        auto* text = new QMimeData;
        text->setText(s("ROOM"));
        QVERIFY(!enters(text));  // not one of our articles

        // below the rows: a new line of quantity 1 at the article's price
        db::cursor& w = d.c("w_journal");
        const int before = grid->model()->rowCount();
        QVERIFY(d.page->article_dropped(-1, s("ROOM")));
        QCOMPARE(grid->model()->rowCount(), before + 1);
        QCOMPARE(w.text(s("article")).trimmed(), s("ROOM"));
        QCOMPARE(d.num(w, "jquantity"), s("1.00"));
        QCOMPARE(d.num(w, "pricea"), s("80.00"));
        QCOMPARE(d.num(d.c("s_jhead"), "amount"), s("80.00"));

        // on that line, through the grid's own drop: the line takes the breakfast
        int row = -1;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 2).data().toString().trimmed() == u"ROOM")
                row = r;
        QVERIFY(row >= 0);
        grid->resize(600, 300);
        const QPoint at = grid->visualRect(grid->model()->index(row, 2)).center();
        std::unique_ptr<QMimeData> breakfast(forms::make_article_drag(s("001001"), s("BRKF    ")));
        QDropEvent drop(at, Qt::CopyAction, breakfast.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(grid->model()->rowCount(), before + 1);  // no line more
        QCOMPARE(w.text(s("article")).trimmed(), s("BRKF"));
        QCOMPARE(w.text(s("artd1")).trimmed(), s("Breakfast"));
        QCOMPARE(d.num(w, "pricea"), s("7.50"));
        QCOMPARE(d.num(d.c("s_jhead"), "amount"), s("7.50"));
        d.form->btns->cmdedit_click(true);
    }
    // --- end article drops

    // The bill's guest code: the customer's shown while the bill has none; a typed one goes
    // to the reservation too (a hidden form asks nothing). No new bill past number 9980.
    // --- cash-desk sale
    // The page's cash buttons on a reservation: without a row shown and disabled; with one,
    // enabled in edit mode, a click starts the first bill when there is none and adds the
    // article with the button's quantity.
    void cash_button_on_the_reservation()
    {
        house_fixture h;
        make_house(h);
        engines::common::cmdcash_control c;
        c.set(engines::common::cmdcash_control::article, s("ROOM"));
        c.set(engines::common::cmdcash_control::quantity, s("   2"));
        h.code(s("cmdcash"), s("61"), c.str(), s("Room x 2"));
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        desk d(s("R1"));
        QVERIFY(d.page);
        auto* configured = d.page->findChild<QPushButton*>(s("cmdcash61"));
        auto* free = d.page->findChild<QPushButton*>(s("cmdcash62"));
        QVERIFY(configured && free);
        QVERIFY(!configured->isEnabled());
        d.form->btns->cmdedit_click();
        QVERIFY(d.form->btns->editmode());
        d.page->refresh_jstate();
        QVERIFY(configured->isEnabled());
        QVERIFY(!free->isEnabled() && free->isHidden());  // no row: not shown blank
        QCOMPARE(configured->text(), s("Room x 2"));
        configured->click();
        QCOMPARE(d.head("jnumber"), s("1"));
        db::cursor& w = d.c("w_journal");
        QCOMPARE(w.text(s("article")).trimmed(), s("ROOM"));
        QCOMPARE(d.num(w, "jquantity"), s("2.00"));
        QCOMPARE(d.num(w, "amount"), s("160.00"));
        d.form->btns->cmdedit_click(true);
    }
    // --- end cash-desk sale

    void guest_code_and_bill_limit()
    {
        house_fixture h;
        make_house(h);
        h.journal_head(s("R1"), 9981, {{s("currency"), s("EUR ")}});
        h.raw_sql(s("hqvar"), s("UPDATE s_reser SET jnumber = 9981"));
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        desk d(s("R1"));
        QVERIFY(d.page);
        d.form->btns->cmdedit_click();
        QVERIFY(d.page->head_open());
        forms::form_control* code = forms::find_control(d.page, s("i_guestcode"));
        QVERIFY(code);
        code->refresh();
        QCOMPARE(code->value().text().trimmed(), s("ST"));
        QVERIFY(forms::enter(*code));
        forms::set(*code, value(s("VIP")));
        QVERIFY(forms::confirm(*code));
        QCOMPARE(d.head("guestcode"), s("VIP"));
        QCOMPARE(d.c("s_reser").text(s("guestcodep")).trimmed(), s("VIP"));

        QVERIFY(!d.page->jcmdhadd());
        QVERIFY(notices.last().contains(s("highest bill number")));
        QCOMPARE(d.head("jnumber"), s("9981"));
        d.form->btns->cmdedit_click(true);
    }

    // What automatic billing drives on the open bill: what remains to pay moved into payment
    // 1, then the prepayment booked on another bill of the reservation taken in as payment 2,
    // payment 1 giving way so that no more than the amount is paid.
    void remainder_and_prepayments_of_automatic_billing()
    {
        house_fixture h;
        make_house(h, {{s("account_p"), s("1300")}});
        h.article(s("PREPAID"), {{s("artd1"), s("Prepaid")}, {s("ptype"), s("5")}, {s("st_payment"), s("Y")}, {s("account_j"), s("1300")}});
        open_bill(h, s("R1"), dec("30"));
        h.journal_head(s("R1"), 2, {{s("currency"), s("EUR ")}, {s("jstate"), s("2")}, {s("jptype1"), s("PREPAID")}, {s("jpamount1"), dec("-50")},
                                    {s("jptype2"), s("CASH")}, {s("jpamount2"), dec("50")}});
        h.raw_sql(s("hqvar"), s("UPDATE s_reser SET jnumber = 2"));
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        desk d(s("R1"));
        QVERIFY(d.page);
        d.form->btns->cmdedit_click();
        QCOMPARE(d.head("jnumber"), s("1"));
        const auto payments = [&] {
            db::cursor& k = d.c("s_jhead");
            return d.num(k, "jpamount1") + u' ' + d.num(k, "jpamount2") + u' ' + d.num(k, "jpamount4");
        };
        QCOMPARE(payments(), s("30.00 0.00 50.00"));
        d.page->remainder_to_first_payment();
        QCOMPARE(payments(), s("80.00 0.00 0.00"));
        d.page->take_prepayments();
        QCOMPARE(payments(), s("30.00 50.00 0.00"));
        QCOMPARE(d.head("jptype2"), s("PREPAID"));
        d.form->btns->cmdedit_click(true);
    }

    // The terms page's deposit posting through the page: a new bill, a line at the posting's
    // own price without a day, payment 1 typed as 0.
    void deposit_posting_of_the_terms_page()
    {
        house_fixture h;
        make_house(h);
        h.article(s("DEPOSIT"), {{s("artd1"), s("Deposit")}, {s("vat"), s("1")}});
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        desk d(s("R1"));
        QVERIFY(d.page);
        d.form->btns->cmdedit_click();
        reservation::terms_billing& bill = *d.page;
        bill.add_bill();
        bill.add_line(s("DEPOSIT"), dec("50"));
        db::cursor& w = d.c("w_journal");
        QCOMPARE(w.text(s("article")).trimmed(), s("DEPOSIT"));
        QVERIFY(w.day(s("jben_date")).empty());
        QCOMPARE(d.num(w, "amount"), s("50.00"));
        QCOMPARE(d.num(d.c("s_jhead"), "amount"), s("50.00"));
        bill.set_payment(1, dec("0"));
        QCOMPARE(d.num(d.c("s_jhead"), "jpamount1"), s("0.00"));
        QCOMPARE(d.num(d.c("s_jhead"), "jpamount4"), s("50.00"));
        d.form->btns->cmdedit_click(true);
    }

    // A void issues a storno receipt of the next bill number with the negated amounts and
    // its own receipt number; the voided bill and its lines are marked.
    void void_writes_storno()
    {
        house_fixture h;
        make_house(h);
        open_bill(h, s("R1"));
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        desk d(s("R1"));
        QVERIFY(d.page);
        QVERIFY(d.page->cmdbill_click(s("Y")));
        QVERIFY(d.page->cmdbill_click(s("Y")));  // now booked: the void
        db::session& ss = h.session();
        QCOMPARE(stored(ss, s("SELECT jnumber, jstate, jinvno, amount, jpamount1 FROM s_jhead ORDER BY jnumber")),
                 s("1.00:9:1.00:80.00:80.00 2.00:3:2.00:-80.00:-80.00"));
        QCOMPARE(stored(ss, s("SELECT jnumber, jstate, jquantity, amount FROM s_journal WHERE jtype = ' ' ORDER BY jnumber")),
                 s("1.00:9:1.00:80.00 2.00:3:-1.00:-80.00"));
        QCOMPARE(stored(ss, s("SELECT jnumber FROM s_reser")), s("2.00"));
        QVERIFY(!d.form->voidactive);
    }

    // A bill paid at the desk's terminal: the payment line books on the account and with the
    // text the terminal's approval names; its void reverses the payment at the terminal (the
    // paid amount and transaction) and logs the reversal under the storno's numbers. A
    // reversal the terminal refuses stores nothing: the bill stays booked and unreversed.
    void card_paid_bill_books_on_the_terminal_account_and_is_reversed_by_its_void()
    {
        house_fixture h;
        make_house(h);
        h.article(s("CARD"), {{s("artd1"), s("Card")}, {s("ptype"), s("0")}, {s("st_payment"), s("Y")}, {s("account_j"), s("*reader")}});
        engines::common::posd_control posd;
        posd.set(engines::common::posd_control::cardpay, s("1"));
        posd.set(engines::common::posd_control::password, s("123456"));
        h.code(s("posd"), s("001"), posd.str(), s("Front desk"));
        h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")}, {s("nnumber2"), dec("40")}});
        h.journal_head(s("R1"), 1, {{s("currency"), s("EUR ")}, {s("amount"), dec("80")}, {s("jptype1"), s("CARD")}, {s("jpamount1"), dec("80")}});
        h.journal_line(s("R1"), 1, s("ROOM"), ymd(2030, 6, 10), 1, dec("80"), s("1"), dec("19"), {{s("amount"), dec("80")}});
        h.raw_sql(s("hqvar"), s("UPDATE s_reser SET jnumber = 1"));

        devices::card_terminal_server terminal;
        QVERIFY(terminal.start());
        devices::card_terminal_tcp::install(s("card"), s("127.0.0.1"), terminal.port(), 3000);
        struct driver_off {
            ~driver_off()
            {
                devices::install_card_driver(s("card"), {});
                m_errormsg::release_window();
            }
        } off;
        devices::card_terminal_server::reply approval;
        approval.answer = devices::card_terminal_sim::approved(s("4711"));
        approval.answer.out_account_c = s("1360");
        approval.answer.out_artd1 = s("Card transit");
        terminal.script(approval);

        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        desk d(s("R1"));
        QVERIFY(d.page);
        QVERIFY(d.page->cmdbill_click(s("Y")));
        db::session& ss = h.session();
        QCOMPARE(terminal.calls().size(), size_t(1));
        QCOMPARE(terminal.calls()[0].kind, s("vxauth"));
        QCOMPARE(stored(ss, s("SELECT article, account_j, artd1, amount FROM s_journal WHERE jtype = 'P'")),
                 s("CARD:1360:Card transit:80.00"));
        QCOMPARE(stored(ss, s("SELECT amount, jinvno, journalpno FROM s_cc")), s("80.00:1.00:41.00"));

        // the terminal refuses the reversal: nothing is stored, the bill stays booked
        devices::card_terminal_server::reply declined;
        declined.answer = devices::card_terminal_sim::status_of(0, s("Reversal declined"), 1);
        terminal.script(declined);
        QVERIFY(!d.page->cmdbill_click(s("Y")));
        QCOMPARE(terminal.calls().size(), size_t(2));
        QCOMPARE(terminal.calls()[1].kind, s("vxvoid"));
        m_errormsg* w = m_errormsg::find();
        QVERIFY(w);
        QCOMPARE(w->text().trimmed(), s("Reversal declined"));
        QCOMPARE(stored(ss, s("SELECT jnumber, jstate FROM s_jhead")), s("1.00:2"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_cc")), s("1.00"));

        // the void again: reversed at the terminal with the paid amount and transaction
        d.form->btns->navrefresh();
        d.page->refresh_page();
        QVERIFY(d.page->cmdbill_click(s("Y")));
        QCOMPARE(terminal.calls().size(), size_t(3));
        const devices::card_terminal_sim::call& reversal = terminal.calls()[2];
        QCOMPARE(reversal.kind, s("vxvoid"));
        QCOMPARE(reversal.amount, s("00008000"));
        QCOMPARE(reversal.sign, s("+"));
        QCOMPARE(reversal.port, s("00001"));
        QVERIFY2(!reversal.transrh.isEmpty(), "the paid transaction is handed back");
        QCOMPARE(stored(ss, s("SELECT jnumber, jstate, jinvno, journalpno FROM s_jhead ORDER BY jnumber")),
                 s("1.00:9:1.00:41.00 2.00:3:2.00:42.00"));
        QCOMPARE(stored(ss, s("SELECT amount, jinvno, journalpno, jnumber FROM s_cc ORDER BY amount DESC")),
                 s("80.00:1.00:41.00:1.00 -80.00:2.00:42.00:2.00"));
    }

    // What the page refuses, in words, leaving the bill open: a house that signs receipts
    // fiscally, payments that do not cover the bill.
    void refusals_leave_the_bill_open_data()
    {
        QTest::addColumn<QString>("house_mode");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("pos");
        QTest::addColumn<QString>("said");
        QTest::newRow("fiscal house") << s("2") << s("80") << s("WS1") << s("fiscally");
        QTest::newRow("not covered") << s(" ") << s("30") << s("WS1") << s("do not cover");
    }
    void refusals_leave_the_bill_open()
    {
        QFETCH(QString, house_mode);
        QFETCH(QString, payment);
        QFETCH(QString, pos);
        QFETCH(QString, said);
        house_fixture h;
        make_house(h, {{s("sigcreate"), house_mode}});
        open_bill(h, s("R1"), xbase::value(xbase::val(payment)));
        framework::g().run.g_pos = pos;
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        desk d(s("R1"));
        QVERIFY(d.page);
        QVERIFY(!d.page->cmdbill_click(s("Y")));
        QVERIFY2(!notices.isEmpty() && notices.last().contains(said), qPrintable(notices.join(u'|')));
        QVERIFY(!d.form->btns->editmode());
        db::session& ss = h.session();
        QCOMPARE(stored(ss, s("SELECT jstate, jinvno FROM s_jhead")), s(":0.00"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM c_number WHERE field = 'pos-001'")), s("0.00"));
    }

    // A workstation that no code of list "pos" names issues the bill on the shared desk "***",
    // whose counter row is made at its first receipt.
    void a_workstation_without_desk_bills_on_the_shared_desk()
    {
        house_fixture h;
        make_house(h, {{s("sigcreate"), s(" ")}});
        open_bill(h, s("R1"), xbase::value(xbase::val(s("80"))));
        framework::g().run.g_pos = s("WS9");
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        desk d(s("R1"));
        QVERIFY(d.page);
        QVERIFY2(d.page->cmdbill_click(s("Y")), qPrintable(notices.join(u'|')));
        db::session& ss = h.session();
        QCOMPARE(stored(ss, s("SELECT jinvno, jposno FROM s_jhead")), s("1.00:***"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM c_number WHERE field = 'pos-***'")), s("1.00"));
        framework::g().run.g_pos = s("WS1");
    }

    // What follows the bill's write fails (another desk holds the files past the wait as the
    // form is brought up to date): the bill stays issued and is told as issued, under its
    // number, not as a write that failed, which the desk would repeat and so void the bill.
    void failure_after_the_write_keeps_the_issue()
    {
        house_fixture h;
        make_house(h);
        open_bill(h, s("R1"));
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        desk d(s("R1"));
        QVERIFY(d.page);
        auto& hooks = d.form->btns->hooks;
        const auto after = hooks.afterupdaterows;
        hooks.afterupdaterows = [after](const QString& mode) {
            if (after)
                after(mode);
            throw db::error(db::errc::busy, s("s_reser"), {}, s("the database hqvar.db stayed locked by another program for 10 s"));
        };
        QVERIFY(d.page->cmdbill_click(s("Y")));
        hooks.afterupdaterows = after;
        QVERIFY2(notices.last().contains(s("issued and stored")) && notices.last().contains(s("number: 1 (")),
                 qPrintable(notices.join(u'|')));
        QVERIFY(!d.form->btns->editmode());
        db::session& ss = h.session();
        QCOMPARE(stored(ss, s("SELECT jstate, jinvno FROM s_jhead")), s("2:1.00"));
        QCOMPARE(stored(ss, s("SELECT nnumber FROM c_number WHERE field = 'pos-001'")), s("1.00"));
    }

    // Four desks issue their bills at the same moment: four distinct receipt numbers, none
    // skipped, the counter (created by the first of them) at the last. A desk whose issue
    // met the files busy past the wait was told so and issues again.
    void desks_at_once()
    {
        house_fixture h;
        make_house(h, {}, 4);
        for (int k = 1; k <= 4; ++k)
            open_bill(h, QStringLiteral("R%1").arg(k));
        fixtures::workstations ws(h.root() + s("/go"));
        for (int k = 1; k <= 4; ++k)
            QVERIFY(ws.start({h.root(), QStringLiteral("R%1").arg(k), h.root() + s("/go")}));
        QVERIFY(ws.ready());
        ws.go();
        QList<int> got;
        for (const auto& [exit_code, lines] : ws.finish()) {
            for (const QString& l : lines.mid(0, lines.size() - 1))
                QVERIFY2(l.startsWith(s("refused ")) && l.contains(s("locked")), qPrintable(l));
            QVERIFY2(exit_code == 0 && !lines.isEmpty() && lines.last().startsWith(s("receipt ")), qPrintable(lines.join(u'|')));
            got << lines.last().mid(8).toInt();
        }
        std::sort(got.begin(), got.end());
        QCOMPARE(got, (QList<int>{1, 2, 3, 4}));
        db::session& ss = h.session();
        QCOMPARE(stored(ss, s("SELECT COUNT(*), MAX(nnumber) FROM c_number WHERE field = 'pos-001'")), s("1.00:4.00"));
        QCOMPARE(stored(ss, s("SELECT jinvno FROM s_jhead ORDER BY jinvno")), s("1.00 2.00 3.00 4.00"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "helper")
        return workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    test_bill_page t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_bill_page.moc"
