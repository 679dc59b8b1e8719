// Shows the reservation form in a main window as the program would, over a new installation
// with the seed texts and a house of a few reservations, for a look at it:
// `reser_show [list|single|stay|bill|pageN|dates|wizard|wizardsplit|picker|summary|rmove]` the
// list page, single-page mode on the stay page, the stay page, the billing page of the first
// reservation, page N in edit mode, the due dates of the terms page with a manual one added, the
// allocation wizard, the room picker, the summary of a reservation or the room move tool. Quits by
// itself after a moment. Not a test.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>

#include "data/schema_loader.h"
#include "engines/reservation/f_hq.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_page.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvlistbox.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/form/s_reser.h"
#include "reservation/form/terms_page.h"
#include "reservation/reservation_forms.h"
#include "reservation/rooms/m_addroom.h"
#include "reservation/rooms/s_reser_room.h"

#include <QMouseEvent>
#include <QTimer>

#include <QPlainTextEdit>
#include <QAbstractButton>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a small house in a temporary database, then opens the program's own forms on it and
// brings them to the state the first argument names. Data, globals and clock come first and the
// forms last, since the forms read all of these. The seeding session lives in an inner block and
// ends before the installation is handed to the forms. The modes drive the form through its own
// page frame and button handlers, in the order a user would. The rmove mode leaves early with its
// own event loop, the others share the one at the end.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Without an argument the mode is "list", which no branch below tests for: the form just stays
    // as it opens. An unknown word ends the same way.
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("list");
    // The directory is removed when main returns, so each run starts from new tables.
    QTemporaryDir dir;
    const QString data = QStringLiteral(HQ_DATA_DIR);
    auto inst = std::make_shared<db::installation>(dir.path(), data::schema_loader::load(data));
    data::schema_loader::prepare(*inst, data);
    // The name is padded with blanks to ten characters, while the rows below are written with a
    // plain 'ANNA'.
    framework::g().user.g_user = QStringLiteral("ANNA      ");
    framework::g().user.g_seclevel = QStringLiteral("90");
    framework::g().user.g_aroom = true;
    framework::g().inst.g_org = QStringLiteral("001");
    framework::g().inst.g_firm = QStringLiteral("001");
    framework::g().run.g_pos = QStringLiteral("WS1");
    // The date decides how the seeded stays look: on 12 June the first (8 to 11 June) is over, the
    // second (10 to 13) is running, the third arrives and the rest are still to come.
    os::clock::set(QDateTime(QDate(2030, 6, 12), QTime(9, 0)));
    {
        // The session and the cursors opened from it last for this block only; the references
        // taken below must not be used after it.
        db::session s(inst);
        // Firm rows that the seed may have brought go first, so that 001/001, the pair set in
        // g_org and g_firm, is the one house in the table.
        s.execute(QStringLiteral("DELETE FROM s_firm"));
        s.execute(QStringLiteral("INSERT INTO s_firm (org, firm, descript, orgc, firmc, nelvpos_st) VALUES "
                                 "('001', '001', 'Seaside Hostel', '001', '001', '0')"));
        // Each row holds name1, name3, and postcode and city in one text, which is split at its
        // first blank: "BN2 Brighton" gives "BN2" and "Brighton". A postcode with a blank in it
        // would be cut in two.
        const char* names[][3] = {{"Miller", "Anna", "BN2 Brighton"}, {"Baker", "Tom", "PO1 Portsmouth"},
                                  {"Okafor", "Ngozi", "SE1 London"},  {"Schmidt", "Jana", "10115 Berlin"},
                                  {"Rossi", "Luca", "00184 Roma"},    {"Dubois", "Claire", "75001 Paris"}};
        // Row i gives billed and st_conf of reservation i, in that order. This table and the names
        // are read in step by a loop with a fixed bound of 6, so the three have to be changed
        // together.
        const char* states[][2] = {{"O", "Y"}, {"X", "Y"}, {" ", "N"}, {"V", "Y"}, {"O", "Y"}, {" ", "Y"}};
        for (int i = 0; i < 6; ++i) {
            // Guest numbers are right-aligned in ten places. The same text is stored in guest_r
            // and guest_g of the reservation, so the padding must agree for the guest to be found.
            const QString guest = xbase::padl(QString::number(i + 1), 10);
            s.execute(QStringLiteral("INSERT INTO s_guest (org, firm, guest, name1, name3, zip, city, guestcode) VALUES "
                                     "('001', '001', ?, ?, ?, ?, ?, 'ST')"),
                      {xbase::value(guest), xbase::value(QString::fromLatin1(names[i][0])), xbase::value(QString::fromLatin1(names[i][1])),
                       xbase::value(QString::fromLatin1(names[i][2]).section(u' ', 0, 0)),
                       xbase::value(QString::fromLatin1(names[i][2]).section(u' ', 1))});
            // Arrivals are two days apart, from 8 June for i = 0 to 18 June for i = 5. The nights
            // column is a literal 3 in both inserts and has to agree with add_days(3).
            const xbase::date arrival = xbase::date::from_ymd(2030, 6, 8 + 2 * i);
            // The ident is "S" and sixteen digits, S0000000000000001 for the first; the path, the
            // bills and the summary mode build it the same way to meet this row. The first
            // reservation gets jnumber 2, the number of its last bill written below.
            s.execute(QStringLiteral("INSERT INTO s_reser (org, firm, ident, reg, guest_r, guest_g, match1, arrival, departure, "
                                     "nights, number, count, store, billed, st_conf, regcode, jauto, user, jnumber) VALUES "
                                     "('001', '001', ?, ?, ?, ?, ?, ?, ?, 3, ?, 1, 'Y', ?, ?, '01', ?, 'ANNA', ?)"),
                      {xbase::value(QStringLiteral("S%1").arg(i + 1, 16, 10, QChar(u'0'))), xbase::value(xbase::padl(QString::number(1001 + i), 10)),
                       xbase::value(guest), xbase::value(guest), xbase::value(QString::fromLatin1(names[i][0]).toUpper()),
                       xbase::value(xbase::datetime::from_parts(arrival, 14)), xbase::value(xbase::datetime::from_parts(arrival.add_days(3), 10)),
                       xbase::value(1 + i % 3), xbase::value(QString::fromLatin1(states[i][0])), xbase::value(QString::fromLatin1(states[i][1])),
                       xbase::value(QString(i == 1 ? "M" : " ")), xbase::value(i == 0 ? 2 : 0)});
            // One path row, position 1, for each reservation. The persons, 1 + i % 3, run 1, 2, 3,
            // 1, 2, 3, and number, n1, beds and b1 all take that value, as in the head's number.
            s.execute(QStringLiteral("INSERT INTO s_reser_p (org, firm, ident, position, count, arrival, departure, nights, number, "
                                     "n1, beds, b1) VALUES ('001', '001', ?, 1, 1, ?, ?, 3, ?, ?, ?, ?)"),
                      {xbase::value(QStringLiteral("S%1").arg(i + 1, 16, 10, QChar(u'0'))),
                       xbase::value(xbase::datetime::from_parts(arrival, 14)), xbase::value(xbase::datetime::from_parts(arrival.add_days(3), 10)),
                       xbase::value(1 + i % 3), xbase::value(1 + i % 3), xbase::value(1 + i % 3), xbase::value(1 + i % 3)});
        }
        // board types for the board page (slot kinds, then the meal types of the slots)
        const char* boards[][3] = {{"HB", " 2   2", "Half board"}, {"FB", " 2 2 2", "Full board"}};
        db::cursor& codes = s.open(QStringLiteral("c_code"));
        db::cursor& texts = s.open(QStringLiteral("c_code_d"));
        // Each board type needs two records under the same field and code: one in c_code with the
        // control text, one in c_code_d with the description for a language.
        for (const auto& b : boards) {
            codes.append();
            codes.replace(QStringLiteral("field"), QStringLiteral("boardtype"));
            codes.replace(QStringLiteral("code"), QString::fromLatin1(b[0]));
            // The kinds must stay six characters wide, or the three-letter meal codes behind them
            // shift. In " 2   2" the second and sixth places are set, where the codes have BRK and
            // DIN; " 2 2 2" sets the fourth too, LUN.
            codes.replace(QStringLiteral("control"), QString::fromLatin1(b[1]) + QStringLiteral("LODBRKSNKLUNTEADINV1 V2 V3 V4 V5 V6 "));
            texts.append();
            texts.replace(QStringLiteral("field"), QStringLiteral("boardtype"));
            texts.replace(QStringLiteral("code"), QString::fromLatin1(b[0]));
            texts.replace(QStringLiteral("language"), QStringLiteral("E "));
            texts.replace(QStringLiteral("descript"), QString::fromLatin1(b[2]));
        }
        codes.save();
        texts.save();
        db::cursor& heads = s.open(QStringLiteral("s_reser"));
        // Goes over all six reservations just inserted. The history is built with value::memo, not
        // as plain text like the other fields.
        for (heads.go_top(); !heads.eof(); heads.skip()) {
            heads.replace(QStringLiteral("boardstore"), QStringLiteral("Y"));
            heads.replace(QStringLiteral("history"), xbase::value::memo(QStringLiteral("ANNA 08.06.2030 14:02: new stay, persons 1")));
        }
        heads.save();
        // There is no WHERE, so every path gets half board, one of the codes added above, and the
        // same path text.
        s.execute(QStringLiteral("UPDATE s_reser_p SET boardtype = ?, pathinfo = ?"), {xbase::value(QStringLiteral("HB")), xbase::value(QStringLiteral("Late arrival"))});
        // The first reservation's bills: an issued one and an open one with a few lines.
        const char* articles[][4] = {{"BED", "Bed in dormitory", "1", " "}, {"BREAKF", "Breakfast", "1", " "},
                                     {"TOWEL", "Towel hire", "1", " "}, {"CASH", "Cash", " ", "0"}};
        // The last two columns are vat and ptype: the things sold have a vat and a blank ptype,
        // CASH the reverse. CASH is the code the bills below name in jptype1.
        for (const auto& a : articles)
            s.execute(QStringLiteral("INSERT INTO s_article (org, firm, article, artd1, vat, ptype) VALUES ('001', '001', ?, ?, ?, ?)"),
                      {xbase::value(QString::fromLatin1(a[0])), xbase::value(QString::fromLatin1(a[1])),
                       xbase::value(QString::fromLatin1(a[2])), xbase::value(QString::fromLatin1(a[3]))});
        // The code is the workstation name set in g_pos, so the lookup of this workstation finds a
        // row.
        s.execute(QStringLiteral("INSERT INTO c_code (pool, form, field, code, control) VALUES ('', '', 'pos', 'WS1', '001     Front desk')"));
        const xbase::value first(QStringLiteral("S%1").arg(1, 16, 10, QChar(u'0')));
        // Bill 1 is the issued one, with jstate "2" and invoice number 1017; bill 2 is open, with
        // a blank state and 0. The lines below belong to them by jnumber.
        for (int n = 1; n <= 2; ++n)
            s.execute(QStringLiteral("INSERT INTO s_jhead (org, firm, ident, jnumber, jstate, jinvno, currency, amount, jptype1, jpamount1, "
                                     "jmatch, guestcode, nation2) VALUES ('001', '001', ?, ?, ?, ?, 'EUR', ?, 'CASH', ?, ?, 'ST', 'GB')"),
                      {first, xbase::value(n), xbase::value(QString(n == 1 ? "2" : " ")), xbase::value(n == 1 ? 1017 : 0),
                       xbase::value(xbase::val(QString(n == 1 ? "25" : "97.5"))), xbase::value(xbase::val(QString(n == 1 ? "25" : "97.5"))),
                       xbase::value(QStringLiteral("*%1").arg(n))});
        const char* lines[][5] = {{"BED", "Bed in dormitory", "3", "22.50", "20300608"},
                                  {"BREAKF", "Breakfast", "3", "6.50", "20300609"},
                                  {"TOWEL", "Towel hire", "1", "3.00", "20300608"}};
        for (const auto& l : lines) {
            // Quantity and price are parsed into decimals, so the amount is exact: 3 times 22.50
            // is stored as 67.50. The last column of a line is its date as yyyymmdd.
            const xbase::decimal q = xbase::val(QString::fromLatin1(l[2])), p = xbase::val(QString::fromLatin1(l[3]));
            s.execute(QStringLiteral("INSERT INTO s_journal (org, firm, ident, jnumber, jtype, jbuilder, article, artd1, jquantity, pricea, "
                                     "amount, currency, jben_date, vat, jtax, jstate) VALUES ('001', '001', ?, 2, ' ', '6', ?, ?, ?, ?, ?, "
                                     "'EUR', ?, '1', 19, ' ')"),
                      {first, xbase::value(QString::fromLatin1(l[0])), xbase::value(QString::fromLatin1(l[1])), xbase::value(q),
                       xbase::value(p), xbase::value(q * p), xbase::value(xbase::date::from_dtos(QString::fromLatin1(l[4])))});
        }
        // The single line of the issued bill repeats the state "2", the number 1017 and the amount
        // 25 of its head.
        s.execute(QStringLiteral("INSERT INTO s_journal (org, firm, ident, jnumber, jtype, jbuilder, article, artd1, jquantity, pricea, "
                                 "amount, currency, jben_date, vat, jtax, jstate, jinvno) VALUES ('001', '001', ?, 1, ' ', '6', 'TOWEL', "
                                 "'Towel hire', 1, 25.00, 25.00, 'EUR', ?, '1', 19, '2', 1017)"),
                  {first, xbase::value(xbase::date::from_ymd(2030, 6, 8))});
        // The rooms are 101 to 110, the number being "1" and r in two digits. Modes below name
        // 101, 102 and 104, so these must remain.
        for (int r = 1; r <= 10; ++r)
            s.execute(QStringLiteral("INSERT INTO s_room (org, firm, room, descript, bed, rt) VALUES ('001', '001', ?, ?, 4, 1)"),
                      {xbase::value(QStringLiteral("1%1").arg(r, 2, 10, QChar(u'0'))), xbase::value(QStringLiteral("Dormitory %1").arg(r))});
    }
    // Both calls must precede the first form: the registry makes forms by name, and a form takes
    // its tables from the installation set here.
    nelvform::set_installation(inst);
    reservation::register_forms();

    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(1500, 900);
    main.show();
    if (mode == QLatin1String("rmove")) {
        // The room move tool with its inputs filled in, the list printable.
        auto* w = forms::form_registry::make(QStringLiteral("w_rmove"), {});
        w->show_form(area);
        const std::pair<const char*, xbase::value> inputs[] = {
            {"i_room_s", xbase::value(QStringLiteral("101"))}, {"i_room_t", xbase::value(QStringLiteral("104"))},
            {"i_dfrom", xbase::value(xbase::date::from_ymd(2030, 6, 10))}, {"i_dto", xbase::value(xbase::date::from_ymd(2030, 6, 20))}};
        // A name that finds no control is passed over without a word, so a renamed input shows as
        // an empty field.
        for (const auto& [name, v] : inputs)
            if (forms::form_control* c = forms::find_control(w, QString::fromLatin1(name)))
                forms::input(*c, v);
        QTimer::singleShot(20000, &app, &QApplication::quit);
        return app.exec();
    }
    const xbase::value args[] = {xbase::value(QStringLiteral("001")), xbase::value(QStringLiteral("001"))};
    // The registry returns the general form type; the cast gives access to the button bar and the
    // page frame that the modes use.
    auto* f = dynamic_cast<reservation::s_reser*>(forms::form_registry::make(QStringLiteral("s_reser"), args));
    f->show_form(area);
    // Inside the area the form sits in a subwindow, so that frame is resized and not the form.
    // With another parent the cast gives null and the size stays.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget()))
        sub->resize(1400, 760);
    f->btns->navrefresh();
    if (mode == QLatin1String("single")) {
        // Pages are numbered from 1 here, unlike the frame's currentIndex, which starts at 0. The
        // page is chosen before the mode is switched.
        f->reser_pages()->set_active_page(2);
        f->setmode(1);
    } else if (mode == QLatin1String("stay")) {
        // No page is set in this mode; the edit click alone is left to bring up the page.
        f->btns->cmdedit_click();
    } else if (mode == QLatin1String("rooms") || mode == QLatin1String("roomsmenu")) {
        f->reser_pages()->set_active_page(7);
        f->btns->cmdedit_click();
        if (mode == QLatin1String("roomsmenu")) {
            // one bed with the plus button (the rest of the room becomes fill-up beds), then
            // the text-editing menu over the room's name cell
            auto* grid = f->findChild<reservation::s_reser_room*>(QStringLiteral("i_roomgrid"));
            grid->when();
            grid->setorder(QStringLiteral("room"));
            // The row has to be chosen before cmdplus, which takes no argument to say which room
            // it is for.
            grid->go_room(QStringLiteral("102"));
            grid->cmdplus();
            // The delay lets the event loop lay out and paint the grid, so that the cell's
            // rectangle is real. With the grid as context the call is dropped if the grid is gone
            // by then.
            QTimer::singleShot(1500, grid, [grid] {
                grid->go_room(QStringLiteral("102"));
                // Column 4 is the fifth, the room's name. The row is sought anew just before,
                // since the current one may have changed during the wait.
                const QModelIndex at = grid->model()->index(grid->currentIndex().row(), 4);
                const QPoint p = grid->visualRect(at).center();
                QMouseEvent press(QEvent::MouseButtonPress, p, grid->viewport()->mapToGlobal(p), Qt::RightButton, Qt::RightButton, {});
                // An item view takes its mouse events at the viewport, and visualRect counts in
                // the viewport's coordinates too. sendEvent delivers at once, so the event may
                // live on the stack.
                QApplication::sendEvent(grid->viewport(), &press);
            });
        }
    } else if (mode == QLatin1String("summary")) {
        // The ident ending in 2 picks the second reservation, Baker, after the same organisation
        // and firm as above.
        const xbase::value which[] = {xbase::value(QStringLiteral("001")), xbase::value(QStringLiteral("001")),
                                      xbase::value(QStringLiteral("S%1").arg(2, 16, 10, QChar(u'0')))};
        if (nelvform* summary = forms::form_registry::make(QStringLiteral("m_reser"), which))
            summary->show_form();
    } else if (mode == QLatin1String("bill")) {
        // Bills were written for the first reservation only, so the form must stand on it before
        // the billing page is shown.
        f->btns->cmdtop_click();
        f->reser_pages()->set_active_page(11);
        f->btns->cmdedit_click();
    } else if (mode == QLatin1String("dates")) {
        f->reser_pages()->set_active_page(5);
        f->btns->cmdedit_click();
        // The terms page is looked up only after its page has been activated, and the date is
        // added only once the form is in edit mode.
        if (auto* t = forms::find_page<reservation::terms_page>(*f)) {
            t->add_date();
            t->show_inner_page(2);
        }
    } else if (mode.startsWith(QLatin1String("wizard"))) {
        // The button opens the wizard, not a call here, so the area cannot be passed along as with
        // the form; it is set for all forms before the click.
        nelvform::set_mdi_area(area);
        f->reser_pages()->set_active_page(7);
        f->btns->cmdedit_click();
        if (auto* b = f->findChild<QPushButton*>(QStringLiteral("cmdaroom")))
            b->click();
        // The button holds the form it opened in its property prop1, so this is read only after
        // the click, which runs the handler before it returns.
        if (auto* w = qobject_cast<QWidget*>(f->findChild<QPushButton*>(QStringLiteral("cmdaroom"))->property("prop1").value<QObject*>()))
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
                sub->resize(900, 600);
                sub->move(300, 80);
                // "wizardsplit": the persons by gender group
                if (mode == QLatin1String("wizardsplit"))
                    if (auto* split = w->findChild<QAbstractButton*>(QStringLiteral("i_split")))
                        split->click();
            }
    } else if (mode == QLatin1String("picker")) {
        // A stand-in for the template editor: its seven room lists.
        auto* host = new nelvform(QStringLiteral("s_templ"));
        auto* lay = new QVBoxLayout(host);
        std::array<QPlainTextEdit*, 7> boxes{};
        for (int k = 0; k < 7; ++k) {
            boxes[size_t(k)] = new QPlainTextEdit(host);
            // The first box has no number: the names run i_prefroom, i_prefroom1 up to
            // i_prefroom6. Box 1 gets its rooms one to a line, and its name is the one the picker
            // is opened with.
            boxes[size_t(k)]->setObjectName(k == 0 ? QStringLiteral("i_prefroom") : QStringLiteral("i_prefroom%1").arg(k));
            lay->addWidget(boxes[size_t(k)]);
        }
        boxes[1]->setPlainText(QStringLiteral("101\n102"));
        // This host comes from new and not from the registry, so it is started by hand before it
        // is shown.
        host->start();
        host->show_form(area);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(host->parentWidget()))
            sub->resize(300, 600);
        // The array is captured by value because it goes out of scope before the timer fires; the
        // boxes themselves belong to the host, which is also the timer's context. Item 2 is the
        // third in the list.
        QTimer::singleShot(300, host, [host, boxes] {
            auto* p = reservation::m_addroom::open(*host, boxes, QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("i_prefroom1"));
            p->list()->topLevelItem(2)->setSelected(true);
        });
    } else if (mode.startsWith(QLatin1String("page"))) {
        // The number is what follows the four letters: "page12" gives 12. Text that is no number
        // gives 0, which is no page.
        f->reser_pages()->set_active_page(mode.mid(4).toInt());
        f->btns->cmdedit_click();
        if (mode == QLatin1String("page4")) {   // the board rows of the path
            // The path record is changed directly, behind the controls, so the form is refreshed
            // once the board rows have been made. The edit click has to come first.
            f->session().at(QStringLiteral("s_reser_p")).replace(QStringLiteral("board1"), xbase::decimal(1));
            f->hq().boardrecords();
            f->hq().boardcreate(QStringLiteral("A"));
            f->refresh_form();
        }
    }
    // The 20 seconds start only after all the setting up, and the short timers above, 300 and 1500
    // ms, fire well within them.
    QTimer::singleShot(20000, &app, &QApplication::quit);
    return app.exec();
}
