// The unit form over a house, on the files and on the server: the availability page shows
// a day taken by a booking of one of the unit's rooms; a lock and a note go into the
// unit's day rows with the save, and a day left without either loses its row; rooms
// chosen on the rooms page are stored in the order chosen.
#include <QtTest>

#include <QTreeWidget>

#include <QTableWidget>

#include "allotments/s_quota_mover.h"
#include "allotments/s_unit.h"
#include "allotments/s_unit_quota.h"
#include "fixtures/form_desk.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvlistbox.h"
#include "framework/forms/nelvpageframe.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const xbase::date first = ymd(2030, 6, 10);

QStringList column(db::session& ss, const QString& sql)
{
    QStringList out;
    ss.read_rows(sql, {}, [&](const std::vector<xbase::value>& r) {
        out << (r[0].is_logical() ? (r[0].logical() ? s("T") : s("F")) : xbase::rtrim(r[0].text()));
        return true;
    });
    return out;
}

}  // namespace

class test_unit_form : public QObject {
    Q_OBJECT

private slots:
    void init() { os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0))); }
    void cleanup() { os::clock::reset(); }

    void days_locks_and_rooms()
    {
        fixtures::form_desk d;
        fixtures::sign_on();
        d.h.house();
        for (const char* r : {"101", "102", "103"})
            d.h.room(s(r), 2, 1);
        d.h.unit(s("U1"), {s("101"), s("102")});
        d.h.date_default(s("uadate1"), first);
        d.h.date_default(s("uadate2"), first.add_days(4));
        house_fixture::stay st;
        st.ident = s("R1");
        st.beds = 2;
        d.h.days(st, first.add_days(2), 1);
        d.h.booking(s("R1"), 1, s("102"));
        d.ready();

        allotments::s_unit f;
        f.start();
        f.pages->setCurrentIndex(3);
        QTableWidget& g = *f.days->i_grid;
        QCOMPARE(g.rowCount(), 5);
        QString avail;
        for (int r = 0; r < 5; ++r)
            avail += g.item(r, 2)->text().isEmpty() ? u'.' : u'X';
        QCOMPARE(avail, s("..X.."));

        f.bar->cmdedit_click();
        QVERIFY(f.bar->editmode());
        g.item(0, 1)->setCheckState(Qt::Checked);
        g.item(1, 3)->setText(s("painting"));
        f.pages->setCurrentIndex(2);
        // both room lists headed as the room list is, not by column numbers
        for (QTreeWidget* list : {static_cast<QTreeWidget*>(f.rooms->lstLeft), static_cast<QTreeWidget*>(f.rooms->lstRight)}) {
            QStringList heads;
            for (int c = 0; c < list->columnCount(); ++c)
                heads << list->headerItem()->text(c);
            QCOMPARE(heads, (QStringList{s("Room"), s("Beds"), s("Type"), s("Bld."), s("Floor"), s("Corr."), s("Description")}));
        }
        f.rooms->lstLeft->set_current(0);  // 103
        QVERIFY(f.rooms->move_right());
        f.bar->cmdadd_click();  // save
        QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
        db::session& ss = d.h.session();
        QCOMPARE(column(ss, s("SELECT lock FROM s_unit_quota ORDER BY date")), QStringList({s("T"), s("F")}));
        QCOMPARE(column(ss, s("SELECT info1 FROM s_unit_quota ORDER BY date")).value(1), s("painting"));
        QCOMPARE(column(ss, s("SELECT rooms FROM s_unit")).value(0), s("#101      #\r\n#102      #\r\n#103      #"));

        // a day without lock and notes keeps no row
        f.pages->setCurrentIndex(3);
        f.bar->cmdedit_click();
        f.days->i_grid->item(1, 3)->setText(QString());
        f.bar->cmdadd_click();
        QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
        QCOMPARE(column(ss, s("SELECT lock FROM s_unit_quota ORDER BY date")), QStringList({s("T")}));
    }
};

QTEST_MAIN(test_unit_form)
#include "test_unit_form.moc"
