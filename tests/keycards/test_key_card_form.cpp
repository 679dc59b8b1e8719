// The key-card form on a house: opening in issue mode (locks on every card, the open cards
// made again from the room bookings, the simulator started), the buttons and their rules, a
// batch written with the insert-card window's lines, Escape between cards, and a second desk
// that finds the cards locked and opens read-only, saying so.
#include <QtTest>


#include <QBrush>
#include <QLabel>

#include "engines/card_generation.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvgrid.h"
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
        h.reservation(s("R1"), s("1"), house_fixture::guest_no(1), {{s("departure"), value(xbase::datetime::from_parts(ymd(2030, 6, 13), 10))}});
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

QTEST_MAIN(test_key_card_form)
#include "test_key_card_form.moc"
