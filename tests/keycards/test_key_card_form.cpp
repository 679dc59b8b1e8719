// The key-card form on a house: opening in issue mode (locks on every card, the open cards
// made again from the room bookings, the simulator started), the buttons and their rules, a
// batch written with the insert-card window's lines, Escape between cards, and a second desk
// that finds the cards locked and opens read-only, saying so.
#include <QtTest>


#include <QBrush>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "engines/keycards/card_generation.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/m_errormsg.h"
#include "framework/globals.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvpageframe.h"
#include "keycards/keycards_forms.h"
#include "keycards/m_card.h"
#include "keycards/s_card.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const QDateTime now(QDate(2030, 6, 10), QTime(9, 0));

struct desk : fixtures::form_desk {
    desk()
    {
        os::clock::set(now);
        h.house({{s("checkouth"), dec("11")}});
        h.room(s("101"), 4);
        h.reservation(s("R1"), s("1"), house_fixture::guest_no(1), {{s("arrival"), value(xbase::datetime::from_parts(ymd(2030, 6, 10), 14))},
                                                                    {s("departure"), value(xbase::datetime::from_parts(ymd(2030, 6, 13), 10))}});
        h.path(s("R1"), 1, ymd(2030, 6, 10), 3, 2);
        h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("2")}});
        h.code(s("card_enabl"), QString(), s("I"));
        h.code(s("card_conf"), QString(), s("nelv,,01,R,,12"));
        fixtures::desk_globals();
    }
    ~desk() { os::clock::reset(); }
    keycards::s_card* open()
    {
        ready();
        std::vector<value> args{value(h.org()), value(h.firm()), value(house_fixture::ident(s("R1")))};
        return static_cast<keycards::s_card*>(forms::form_registry::make(s("s_card"), args));
    }
    // The form shown, as the desk shows it; null when it did not open or never came on screen.
    keycards::s_card* open_shown()
    {
        keycards::s_card* f = open();
        if (!f)
            return nullptr;
        f->show();
        return QTest::qWaitForWindowExposed(f) ? f : nullptr;
    }
    int count(const char* where)
    {
        int n = 0;
        h.session().read_rows(s("SELECT issued, selected FROM s_card WHERE ident = ?"), {value(house_fixture::ident(s("R1")))},
                              [&](const std::vector<value>& r) {
                                  const bool issued = !r[0].empty();
                                  if ((QByteArray(where) == "open" && !issued) || (QByteArray(where) == "issued" && issued))
                                      ++n;
                                  return true;
                              });
        return n;
    }
};

}  // namespace

class test_key_card_form : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { keycards::register_forms(); }
    void opens_for_issuing_and_writes_a_batch();
    void second_desk_is_read_only();
    void show_only_mode();
    void list_ticks_taken_on_open_cards_only();
    void room_header_lists_in_making_order();
    void room_typed_and_the_last_card_in_making_order();
    void room_picker_and_bed_of_the_code_list();
    void house_of_another_installation();
    void insert_card_window_frame();
    void insert_card_window_stops_the_wait();
    void escape_outside_a_batch_is_not_the_forms();
    void menu_opens_the_users_house();
};

void test_key_card_form::opens_for_issuing_and_writes_a_batch()
{
    desk d;
    keycards::s_card* f = d.open();
    QVERIFY(f);
    QVERIFY(f->opened());
    QVERIFY(f->allow_edit);
    QCOMPARE(f->card_sys, s("nelv"));
    QCOMPARE(d.count("open"), 2);
    QCOMPARE(f->cards_o->text(), s("2"));
    QVERIFY(f->cmd4->isEnabled());
    QVERIFY(f->cmd5->isEnabled());
    QVERIFY(!f->bar->button(s("cmd1"))->isEnabled());
    QVERIFY(f->bar->button(s("cmdAdd"))->isEnabled());   // a card made by hand
    // the second opening of the same desk's form made the open cards again, new numbers
    static_cast<devices::nelv_lock*>(f->issuer()->system())->delay_ms = 50;
    // an Escape while the first card is written: the second is not attempted
    QTimer::singleShot(10, [f] { QTest::keyClick(f, Qt::Key_Escape); });
    QCOMPARE(f->issue_cards(false), 1);
    QCOMPARE(d.count("issued"), 1);
    QCOMPARE(f->issue_cards(false), 1);
    QCOMPARE(d.count("issued"), 2);
    // written cards are light green in the list (the current row keeps the highlight)
    {
        QAbstractItemModel* m = f->grid->model();
        int green = 0;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QColor back = m->index(r, 1).data(Qt::BackgroundRole).value<QBrush>().color();
            if (back == QColor(236, 255, 232))
                ++green;
            else
                QCOMPARE(r, f->grid->currentIndex().row());
        }
        QVERIFY(green >= 1);
    }
    QCOMPARE(f->cards_i->text(), s("2"));
    QVERIFY(!f->cmd5->isEnabled());   // the current card is written
    QVERIFY(!keycards::m_card::find());
    delete f;
}

void test_key_card_form::second_desk_is_read_only()
{
    desk d;
    keycards::s_card* first = d.open();
    QVERIFY(first && first->allow_edit);
    // the second form: its own data session, the cards locked by the first
    d.h.session().set_lock_timeout(200);
    keycards::s_card* second = d.open();
    QVERIFY(second && second->opened());
    QVERIFY(!second->allow_edit);
    QVERIFY(second->d_mode->text().contains(s("another workstation")));
    QVERIFY(!second->cmd4->isEnabled());
    QVERIFY(!second->bar->button(s("cmdEdit"))->isEnabled());
    QCOMPARE(d.count("open"), 2);   // nothing made twice
    delete second;
    delete first;
}

void test_key_card_form::show_only_mode()
{
    desk d;
    d.h.code(s("card_enabl"), fixtures::house_fixture::guest_no(0).left(0), s("Y"));
    d.h.session().execute(s("UPDATE c_code SET control = ? WHERE field = ?"), {value(s("Y")), value(s("card_enabl"))});
    keycards::s_card* f = d.open();
    QVERIFY(f && f->opened());
    QVERIFY(!f->allow_edit);
    QCOMPARE(d.count("open"), 0);   // nothing made in show-only mode
    QVERIFY(!f->cmd4->isEnabled());
    QVERIFY(f->bar->button(s("cmdExit"))->isEnabled());
    delete f;
}

namespace {

// The grid's column of `field` (its creation index, the model's column).
int column_of(nelvgrid& g, const QString& field)
{
    for (forms::grid_column* c : g.columns())
        if (c->control_source.section(u'.', -1).compare(field, Qt::CaseInsensitive) == 0)
            return c->column();
    return -1;
}

// The value stored in `field` of the card `counter` (trimmed), as another program reads it.
QString stored(fixtures::house_fixture& h, const QString& field, const QString& counter)
{
    QString v;
    h.session().read_rows(s("SELECT ") + field + s(" FROM s_card WHERE counter = ?"), {value(counter)},
                          [&](const std::vector<value>& r) {
                              v = r[0].is_logical() ? (r[0].logical() ? s("T") : s("F")) : xbase::alltrim(xbase::to_text(r[0]));
                              return false;
                          });
    return v;
}

}  // namespace

// A tick in the list is written at once on an open card in issue mode; on a written card, or
// on a form that only shows the cards, the box keeps what the card holds. The mouse on the
// box and Space on the cell reach the same rule.
void test_key_card_form::list_ticks_taken_on_open_cards_only()
{
    desk d;
    keycards::s_card* f = d.open_shown();
    QVERIFY(f && f->allow_edit && f->isVisible());
    nelvgrid& g = *f->grid;
    QAbstractItemModel* m = g.model();
    const int selected = column_of(g, s("selected")), zone3 = column_of(g, s("zone3"));
    QVERIFY(selected >= 0 && zone3 >= 0);
    QCOMPARE(m->rowCount(), 2);
    const auto counter_of = [&](int row) {
        g.model_().go_row(row);
        return f->cursor(s("s_card"))->text(s("counter"));
    };
    const auto row_of = [&](const QString& counter) {
        for (int r = 0; r < m->rowCount(); ++r)
            if (counter_of(r) == counter)
                return r;
        return -1;
    };
    const QString first = counter_of(0), second = counter_of(1);
    QCOMPARE(m->index(0, selected).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(m->index(0, selected).data(Qt::DisplayRole).toString().isEmpty());   // the box alone
    QVERIFY(m->index(0, column_of(g, s("issued"))).data(Qt::DisplayRole).toString().isEmpty());   // not written
    QVERIFY(m->flags(m->index(0, zone3)) & Qt::ItemIsUserCheckable);
    QCOMPARE(stored(d.h, s("zone3"), first), s("F"));

    // the mouse on the box of zone 3 of the first card
    {
        const QModelIndex at = m->index(0, zone3);
        g.scrollTo(at);
        QStyleOptionViewItem o;
        o.initFrom(&g);
        o.rect = g.visualRect(at);
        o.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = g.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, &g);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, box.center());
    }
    QCOMPARE(stored(d.h, s("zone3"), first), s("T"));
    QCOMPARE(m->index(row_of(first), zone3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Space on the mark of the second card
    g.setFocus();
    g.setCurrentIndex(m->index(row_of(second), selected));
    QTest::keyClick(&g, Qt::Key_Space);
    QCOMPARE(stored(d.h, s("selected"), second), s("F"));

    // a second desk, which shows the cards only, refuses every box
    d.h.session().set_lock_timeout(200);
    keycards::s_card* second_desk = d.open();
    QVERIFY(second_desk && !second_desk->allow_edit);
    nelvgrid& g2 = *second_desk->grid;
    g2.model_().go_row(0);
    const QString open = second_desk->cursor(s("s_card"))->text(s("counter"));
    const QString was = stored(d.h, s("zone7"), open);
    QVERIFY(!g2.model()->setData(g2.model()->index(0, column_of(g2, s("zone7"))), was == u"T" ? Qt::Unchecked : Qt::Checked,
                                 Qt::CheckStateRole));
    QCOMPARE(stored(d.h, s("zone7"), open), was);
    QCOMPARE(g2.model()->index(0, column_of(g2, s("zone7"))).data(Qt::CheckStateRole).toInt(),
             was == u"T" ? int(Qt::Checked) : int(Qt::Unchecked));
    delete second_desk;

    // the second card written: its boxes refuse
    static_cast<devices::nelv_lock*>(f->issuer()->system())->delay_ms = 50;
    g.model_().go_row(row_of(second));
    QCOMPARE(f->issue_cards(true), 1);
    QVERIFY(!stored(d.h, s("issued"), second).isEmpty());
    const int written = row_of(second), zone5 = column_of(g, s("zone5"));
    QCOMPARE(stored(d.h, s("zone5"), second), s("F"));
    QVERIFY(!m->setData(m->index(written, zone5), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(stored(d.h, s("zone5"), second), s("F"));
    QCOMPARE(m->index(row_of(second), zone5).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // the first, still open, takes it
    QVERIFY(m->setData(m->index(row_of(first), zone5), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(stored(d.h, s("zone5"), first), s("T"));
    delete f;
}

// A click on the room's header lists the key's cards in the order they were made and goes to
// the first; a second click only puts the focus into the column.
void test_key_card_form::room_header_lists_in_making_order()
{
    desk d;
    keycards::s_card* f = d.open_shown();
    QVERIFY(f && f->allow_edit && f->isVisible());
    nelvgrid& g = *f->grid;
    db::cursor& c = *f->cursor(s("s_card"));
    QCOMPARE(c.order().toLower(), s("issued2"));
    f->bar->button(s("cmdEnd"))->click();
    const int room = column_of(g, s("room"));
    QHeaderView* h = g.horizontalHeader();
    const auto click_header = [&] {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(room) + h->sectionSize(room) / 2, h->height() / 2));
    };
    click_header();
    QCOMPARE(c.order().toLower(), s("lkey"));
    QString lowest;
    d.h.session().read_rows(s("SELECT MIN(counter) FROM s_card"), {}, [&](const std::vector<value>& r) {
        lowest = r[0].text();
        return false;
    });
    QCOMPARE(xbase::alltrim(c.text(s("counter"))), xbase::alltrim(lowest));
    const long long first = c.recno();
    click_header();
    QCOMPARE(c.order().toLower(), s("lkey"));
    QCOMPARE(c.recno(), first);   // no move
    QCOMPARE(g.currentIndex().column(), room);
    // another header changes no order
    const int bed = column_of(g, s("bed"));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(bed) + h->sectionSize(bed) / 2, h->height() / 2));
    QCOMPARE(c.order().toLower(), s("lkey"));
    delete f;
}

// Typing in the room column finds the key's first card of the room typed, in the list's own
// order (nothing found: the list stays on its card); after the header's order and "last
// card", a move to another cell of the row stays on that card. The zones show bold 10-point,
// headers too.
void test_key_card_form::room_typed_and_the_last_card_in_making_order()
{
    desk d;
    d.h.room(s("201"), 40);
    d.h.room(s("305"), 1);
    d.h.booking(s("R1"), 1, s("201"), {{s("beds"), dec("40")}});
    d.h.booking(s("R1"), 1, s("305"), {{s("beds"), dec("1")}});
    keycards::s_card* f = d.open_shown();
    QVERIFY(f && f->allow_edit && f->isVisible());
    nelvgrid& g = *f->grid;
    db::cursor& c = *f->cursor(s("s_card"));
    QAbstractItemModel* m = g.model();
    QCOMPARE(m->rowCount(), 43);
    const int room = column_of(g, s("room")), bed = column_of(g, s("bed")), zone1 = column_of(g, s("zone1"));
    QVERIFY(QTest::qWaitForWindowActive(f));
    g.setFocus();
    g.setCurrentIndex(m->index(0, room));
    const auto room_now = [&] { return c.text(s("room")).trimmed(); };
    // nullptr: nothing begins so
    const struct { const char* typed; const char* room; } typed[] = {{"3", "305"}, {"2", "201"}, {"20", "201"}, {"9", nullptr}, {"35", "305"}};
    for (const auto& t : typed) {
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(&g, Qt::Key_Backspace);   // the last search undone
        g.setCurrentIndex(m->index(0, room));
        g.model_().go_row(0);
        QCOMPARE(g.currentIndex().column(), room);
        const QString first = room_now();
        QTest::keyClicks(&g, s(t.typed));
        QCOMPARE(room_now(), t.room ? s(t.room) : first);
        QCOMPARE(c.order().toLower(), s("issued2"));   // the list keeps its order
        QCOMPARE(m->index(g.model_().row_of_current(), room).data().toString().trimmed(), room_now());
    }
    // the order the cards were made in, then the last card; a cell move keeps the card
    QHeaderView* h = g.horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(room) + h->sectionSize(room) / 2, h->height() / 2));
    QCOMPARE(c.order().toLower(), s("lkey"));
    f->bar->button(s("cmdEnd"))->click();
    QString highest;
    d.h.session().read_rows(s("SELECT MAX(counter) FROM s_card"), {}, [&](const std::vector<value>& r) {
        highest = r[0].text();
        return false;
    });
    QCOMPARE(c.text(s("counter")).trimmed(), highest.trimmed());
    g.setFocus();
    for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}) {
        QTest::keyClick(&g, Qt::Key(key));
        QCOMPARE(c.text(s("counter")).trimmed(), highest.trimmed());
        QCOMPARE(g.currentIndex().row(), m->rowCount() - 1);
    }
    QVERIFY(g.currentIndex().column() == bed || g.currentIndex().column() == room + 1);
    // a click on another cell of the card's row
    for (int column : {bed, room}) {
        const QModelIndex at = m->index(g.model_().row_of_current(), column);
        g.scrollTo(at);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(at).center());
        QCOMPARE(c.text(s("counter")).trimmed(), highest.trimmed());
    }
    // the same by the key End, from the first card
    f->bar->button(s("cmdTop"))->click();
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_End);
    QCOMPARE(c.text(s("counter")).trimmed(), highest.trimmed());
    for (int key : {Qt::Key_Right, Qt::Key_Left}) {
        QTest::keyClick(&g, Qt::Key(key));
        QCOMPARE(c.text(s("counter")).trimmed(), highest.trimmed());
    }
    // the zones' look
    const QFont cell = m->index(0, zone1).data(Qt::FontRole).value<QFont>(),
                header = m->headerData(zone1, Qt::Horizontal, Qt::FontRole).value<QFont>();
    for (const QFont& font : {cell, header}) {
        QVERIFY(font.bold());
        QCOMPARE(font.pointSize(), 10);
    }
    QVERIFY(!m->index(0, room).data(Qt::FontRole).isValid());
    delete f;
}

// The card page's room picker: the house's rooms valid over the stay where the installation
// keeps no list of rooms (offered once, at the first entry); the installation's list where it
// keeps one, whose bed in positions 11-12 becomes the card's bed while the card is edited.
void test_key_card_form::room_picker_and_bed_of_the_code_list()
{
    {
        desk d;
        d.h.room(s("102"), 2, 0, {}, ymd(2030, 6, 9));        // ended before the arrival
        d.h.room(s("103"), 2, 0, ymd(2030, 6, 13), {});       // begins on the departure
        d.h.room(s("104"), 2, 0, ymd(2030, 6, 12), ymd(2030, 6, 10));  // covers the stay's ends
        keycards::s_card* f = d.open();
        QVERIFY(f && f->allow_edit && f->i_room);
        QCOMPARE(f->i_room->list_count(), 0);
        static_cast<forms::form_control*>(f->i_room)->when();
        QCOMPARE(f->i_room->codes(), QStringList({s("101"), s("104")}));
        static_cast<forms::form_control*>(f->i_room)->when();
        QCOMPARE(f->i_room->list_count(), 2);   // once for the form's life
        delete f;
    }
    desk d;
    d.h.code(s("room"), s("101"), s("          03"), s("Room 101"));
    d.h.code(s("room"), s("201"), s("          00"), s("Room 201"));
    keycards::s_card* f = d.open_shown();
    QVERIFY(f && f->allow_edit && f->i_room && f->isVisible());
    static_cast<forms::form_control*>(f->i_room)->when();
    QCOMPARE(f->i_room->codes(), QStringList({s("101"), s("201")}));   // the installation's list alone
    f->bar->cmdadd_click();
    QVERIFY2(f->bar->editmode(), qPrintable(d.told.join(u'|') + s(" disabled ") + QString::number(f->bar->button_disabled(s("cmdAdd"))) + s(" ro ") + QString::number(f->bar->read_only())));
    const auto choose = [&](const QString& room) {
        f->i_room->setEditText(room);
        static_cast<forms::form_control*>(f->i_room)->valid();
        f->refresh_form();
    };
    choose(s("201"));
    QCOMPARE(f->cursor(s("s_card"))->number(s("bed")).to_int(), 0LL);   // "00" names no bed
    choose(s("101"));
    QCOMPARE(f->cursor(s("s_card"))->number(s("bed")).to_int(), 3LL);
    QCOMPARE(f->i_bed->value().number().to_int(), 3LL);
    f->bar->button(s("cmdAdd"))->click();   // saved
    QVERIFY(!f->bar->editmode());
    QString bed;
    d.h.session().read_rows(s("SELECT bed FROM s_card WHERE room = ?"), {value(xbase::padr(s("101"), 9))}, [&](const std::vector<value>& r) {
        bed = xbase::to_text(r[0]).trimmed();
        return bed != u"3";
    });
    QCOMPARE(bed, s("3"));
    delete f;
}

// A house whose data lie in another installation: the form's tables move there, and the cards
// are made and kept in that installation only.
void test_key_card_form::house_of_another_installation()
{
    desk d;
    house_fixture far(s("002"), s("001"));
    far.house({{s("checkouth"), dec("11")}});
    far.room(s("501"), 4);
    far.reservation(s("F1"), s("9"), house_fixture::guest_no(1), {{s("departure"), value(xbase::datetime::from_parts(ymd(2030, 6, 13), 10))}});
    far.path(s("F1"), 1, ymd(2030, 6, 10), 3, 3);
    far.booking(s("F1"), 1, s("501"), {{s("beds"), dec("3")}});
    far.code(s("card_enabl"), QString(), s("I"));
    far.code(s("card_conf"), QString(), s("nelv,,01,R,,12"));
    d.h.house_of(s("002"), s("001"), {{s("fuser12"), value(far.root())}});
    d.ready();
    std::vector<value> args{value(s("002")), value(s("001")), value(house_fixture::ident(s("F1")))};
    auto* f = static_cast<keycards::s_card*>(forms::form_registry::make(s("s_card"), args));
    QVERIFY(f && f->opened() && f->allow_edit);
    QCOMPARE(f->cards_o->text(), s("3"));
    const auto count = [](house_fixture& h) {
        long long n = -1;
        h.session().read_rows(s("SELECT COUNT(*) FROM s_card"), {}, [&](const std::vector<value>& r) {
            n = r[0].number().to_int();
            return false;
        });
        return n;
    };
    QCOMPARE(count(far), 3LL);
    QCOMPARE(count(d.h), 0LL);
    static_cast<devices::nelv_lock*>(f->issuer()->system())->delay_ms = 50;
    QCOMPARE(f->issue_cards(true), 1);
    QCOMPARE(f->cards_i->text(), s("1"));
    delete f;
}

// The insert-card window: a title without frame buttons, centred, kept open against the
// user's close, reused by a second caller (lines overwritten, the caption kept), the caption
// of a missing text row "*** m_card".
void test_key_card_form::insert_card_window_frame()
{
    desk d;
    d.ready();
    keycards::m_card* w = keycards::m_card::open(s("Read card"));
    QVERIFY(w && w->isVisible());
    const Qt::WindowFlags f = w->windowFlags();
    QVERIFY(f & Qt::WindowTitleHint);
    for (Qt::WindowType no : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
        QVERIFY(!(f & no));
    QCOMPARE(w->windowState(), Qt::WindowNoState);
    QCOMPARE(w->frameGeometry().center(), w->screen()->availableGeometry().center());
    int stops = 0;
    QObject::connect(w, &keycards::m_card::stop_requested, w, [&stops] { ++stops; });
    QVERIFY(!w->close());   // the user cannot close it: the close asks for the stop
    QVERIFY(w->isVisible());
    QCOMPARE(stops, 1);
    QVERIFY(w->cmdstop && w->cmdstop->isVisible() && w->cmdstop->isEnabled());
    w->cmdstop->click();
    QCOMPARE(stops, 2);
    QCOMPARE(w->windowTitle(), s("Read card"));
    w->set_lines(s("Room 101"), s("Bed 1"));
    QCOMPARE(keycards::m_card::open(s("Another")), w);
    QCOMPARE(w->windowTitle(), s("Read card"));
    w->set_lines(s("Room 102"), s("Bed 2"));
    QCOMPARE(w->line(1), s("Room 102"));
    QCOMPARE(w->line(2), s("Bed 2"));
    keycards::m_card::release_window();
    QVERIFY(!keycards::m_card::find());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    keycards::m_card* fresh = keycards::m_card::open();
    QVERIFY(!fresh->windowTitle().isEmpty() && fresh->windowTitle() != s("Read card"));
    keycards::m_card::release_window();
}

// The insert-card window's stop ends the wait for an encoder that does not finish: the card
// stays open, the window goes and nothing is told; a close of the window stops it as well.
void test_key_card_form::insert_card_window_stops_the_wait()
{
    desk d;
    keycards::s_card* f = d.open();
    QVERIFY(f && f->allow_edit);
    static_cast<devices::nelv_lock*>(f->issuer()->system())->delay_ms = 600000;
    m_errormsg::release_window();
    QTimer::singleShot(200, [] {
        if (keycards::m_card* w = keycards::m_card::find())
            w->cmdstop->click();
    });
    QElapsedTimer t;
    t.start();
    QCOMPARE(f->issue_cards(true), 0);
    QVERIFY(t.elapsed() < 5000);
    QCOMPARE(d.count("issued"), 0);
    QCOMPARE(d.count("open"), 2);
    QVERIFY(!keycards::m_card::find());
    QVERIFY(!m_errormsg::find());
    QTimer::singleShot(200, [] {
        if (keycards::m_card* w = keycards::m_card::find())
            w->close();
    });
    t.restart();
    QCOMPARE(f->issue_cards(false), 0);   // the batch ends with it
    QVERIFY(t.elapsed() < 5000);
    QCOMPARE(d.count("issued"), 0);
    QVERIFY(!m_errormsg::find());
    // the next card is written as ever
    static_cast<devices::nelv_lock*>(f->issuer()->system())->delay_ms = 50;
    QCOMPARE(f->issue_cards(true), 1);
    delete f;
}

// The form stops a batch on Escape; outside a batch an Escape reaches the window it is for,
// also before the form's first batch.
void test_key_card_form::escape_outside_a_batch_is_not_the_forms()
{
    desk d;
    keycards::s_card* f = d.open();
    QVERIFY(f && f->allow_edit);
    const auto escape_closes_a_dialog = [] {
        QDialog other;
        other.show();
        if (!QTest::qWaitForWindowExposed(&other))
            return false;
        QTest::keyClick(&other, Qt::Key_Escape);
        return !other.isVisible();
    };
    QVERIFY2(escape_closes_a_dialog(), "before a batch");
    static_cast<devices::nelv_lock*>(f->issuer()->system())->delay_ms = 50;
    QCOMPARE(f->issue_cards(false), 2);
    QVERIFY2(escape_closes_a_dialog(), "after a batch");
    delete f;
}

// Opened from the menu (no reservation named) on a desk whose user works in another house
// than the installation's first: the cards of the user's house, as every form of the menu.
void test_key_card_form::menu_opens_the_users_house()
{
    desk d;
    d.ready();
    auto& u = framework::g().user;
    const QString org = u.g_userorg, firm = u.g_userfirm;
    const auto back = qScopeGuard([&] {
        u.g_userorg = org;
        u.g_userfirm = firm;
    });
    for (const auto& [user_org, user_firm, shown] : {std::tuple{s("001"), s("002"), s("001002")}, std::tuple{QString(), QString(), s("001001")}}) {
        u.g_userorg = user_org;
        u.g_userfirm = user_firm;
        std::unique_ptr<nelvform> f(forms::form_registry::make(s("s_card"), {}));
        QVERIFY(f);
        QCOMPARE(f->corg + f->cfirm, shown);
    }
}

QTEST_MAIN(test_key_card_form)
#include "test_key_card_form.moc"
