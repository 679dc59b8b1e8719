// The merge window, on the files and on the server: when Start is open (a side not in the
// guest file, the same guest on both sides, no mode chosen), a pair merged by replacing with
// the questions as the clerk reads them, a side's guest held by another desk (try again or
// give up), a house kept in another installation, and the bulk run over the recorded links
// (a limit of 0 merges nothing).
#include <QtTest>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/count_spinner.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvoptiongroup.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "guests/guests_forms.h"
#include "guests/w_merge.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"

using fixtures::house_fixture;
using guests::w_merge;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
QString no(int n) { return house_fixture::guest_no(n); }

struct merge_desk : fixtures::form_desk {
    merge_desk()
    {
        fixtures::sign_on();
        framework::g().user.g_seclevel = s("90");
        framework::g().run.g_appdirectory = h.root() + u'/';
        h.house();
        h.guest(no(1), s("VIP"), {{s("name1"), s("Miller Tom")}, {s("city"), s("Leeds")}});
        h.guest(no(2), s("VIP"), {{s("name1"), s("Miller T.")}, {s("street"), s("1 High St")}});
        h.guest(no(3), s("STD"), {{s("name1"), s("Smith Ann")}});
        h.reservation(s("R1"), s("1"), no(1));
        h.reservation(s("R2"), s("2"), no(3));
        note = [](const forms::question& q) { return q.row + u':' + q.message; };
        ready();
    }

    std::unique_ptr<w_merge> open()
    {
        auto w = std::make_unique<w_merge>();
        w->start();
        return w;
    }
    QString one(const QString& sql, const std::vector<xbase::value>& p = {})
    {
        QString v = s("<none>");
        h.session().read_rows(sql, p, [&](const std::vector<xbase::value>& r) {
            v = r[0].is_text() ? r[0].text().trimmed() : QString::number(r[0].number().to_int());
            return false;
        });
        return v;
    }
    static void type(w_merge& w, w_merge::side_of side, const QString& number)
    {
        QVERIFY(forms::input(*w.i_guest[side], xbase::value(number)));
    }
    static void mode(w_merge& w, int m) { QVERIFY(forms::input(*w.i_proccust, xbase::value(m))); }
};

}  // namespace

class test_merge_form : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { guests::register_forms(); }

    void start_open_only_for_a_pair_and_a_mode()
    {
        merge_desk d;
        auto w = d.open();
        QCOMPARE(forms::house_pickers::code_of(*w->i_firm), s("001"));
        QVERIFY(!w->cmdStart->isEnabled());
        merge_desk::type(*w, w_merge::m_side, s("99"));  // not in the guest file
        QCOMPARE(w->shown[w_merge::m_side][0]->text(), s("***"));
        QVERIFY(!w->side_at(w_merge::m_side).selected);
        merge_desk::type(*w, w_merge::m_side, no(1).trimmed());
        merge_desk::type(*w, w_merge::t_side, no(1).trimmed());  // the same guest twice
        QVERIFY(w->side_at(w_merge::m_side).selected && w->side_at(w_merge::t_side).selected);
        QCOMPARE(w->shown[w_merge::t_side][4]->text(), s("Leeds"));
        merge_desk::mode(*w, 1);
        QVERIFY(!w->cmdStart->isEnabled());
        merge_desk::type(*w, w_merge::t_side, no(2).trimmed());
        QVERIFY(w->cmdStart->isEnabled());
        // no mode: Start closes again; a click on a mode opens it
        QVERIFY(forms::input(*w->i_proccust, xbase::value(0)));
        QVERIFY(!w->cmdStart->isEnabled());
        w->i_proccust->button(2)->click();
        QVERIFY(w->cmdStart->isEnabled());
    }

    void pair_merged_by_replacing()
    {
        merge_desk d;
        auto w = d.open();
        merge_desk::type(*w, w_merge::m_side, no(1).trimmed());
        merge_desk::type(*w, w_merge::t_side, no(2).trimmed());
        merge_desk::mode(*w, 1);
        QVERIFY(forms::input(*w->i_procinv, xbase::value(1)));
        d.answers = {2};  // the first question declined: nothing done
        QVERIFY(!w->start_click());
        QCOMPARE(d.one(s("SELECT guest_r FROM s_reser WHERE ident = ?"), {xbase::value(house_fixture::ident(s("R1")))}),
                 no(1).trimmed());
        d.told.clear();
        QVERIFY(w->start_click());
        QCOMPARE(d.told.value(0), s("msgbox01:Replace guest %1 by guest %2? Guest %1 will be removed.").arg(no(1).trimmed(), no(2).trimmed()));
        QCOMPARE(d.told.value(1), s("msgbox06:The guests were merged."));
        QCOMPARE(d.one(s("SELECT guest_r FROM s_reser WHERE ident = ?"), {xbase::value(house_fixture::ident(s("R1")))}),
                 no(2).trimmed());
        QCOMPARE(d.one(s("SELECT COUNT(*) FROM s_guest WHERE guest = ?"), {xbase::value(no(1))}), s("0"));
        // the refresh finds the merged guest no longer: its side shows "***"
        QCOMPARE(w->shown[w_merge::m_side][0]->text(), s("***"));
        QVERIFY(!w->cmdStart->isEnabled());
        QVERIFY(QFile::exists(w_merge::log_file()));
    }

    // A merge the engine refuses is told in the clerk's words: here a target that is a
    // contact of a third guest, which takes no contacts.
    void refusal_told_in_words()
    {
        merge_desk d;
        d.h.raw_sql(s("hqshared"), s("UPDATE s_guest SET guestma = '%1' WHERE guest = '%2'").arg(no(3), no(2)));
        auto w = d.open();
        merge_desk::type(*w, w_merge::m_side, no(1).trimmed());
        merge_desk::type(*w, w_merge::t_side, no(2).trimmed());
        merge_desk::mode(*w, 2);  // make contact
        d.told.clear();
        QVERIFY(!w->start_click());
        QCOMPARE(d.told.value(1), s(":The target guest is a contact of another guest and takes no contacts: merge with its master."));
        QCOMPARE(d.one(s("SELECT guest_r FROM s_reser WHERE ident = ?"), {xbase::value(house_fixture::ident(s("R1")))}),
                 no(1).trimmed());
    }

    // A level that cannot merge hears it before any question: the window does not open for
    // it, and one open when the level drops asks nothing and merges nothing.
    void level_below_30_told_first_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("opens");
        QTest::newRow("29") << s("29") << false;
        QTest::newRow("20") << s("20") << false;
        QTest::newRow("30") << s("30") << true;
        QTest::newRow("90") << s("90") << true;
    }
    void level_below_30_told_first()
    {
        QFETCH(QString, level);
        QFETCH(bool, opens);
        merge_desk d;
        framework::g().user.g_seclevel = level;
        std::unique_ptr<nelvform> made(forms::form_registry::make(s("w_merge"), {}));
        QCOMPARE(bool(made), opens);
        QCOMPARE(d.told.size(), qsizetype(opens ? 0 : 1));
        if (!opens)
            QVERIFY2(d.told.front().contains(s("level 30")), qPrintable(d.told.front()));
        // open at 90, the level taken away: Start tells, before any question
        framework::g().user.g_seclevel = s("90");
        auto w = d.open();
        merge_desk::type(*w, w_merge::m_side, no(1).trimmed());
        merge_desk::type(*w, w_merge::t_side, no(2).trimmed());
        merge_desk::mode(*w, 1);
        framework::g().user.g_seclevel = level;
        d.told.clear();
        const bool ran = w->start_click();
        if (!opens) {
            QVERIFY(!ran);
            QCOMPARE(d.told.size(), qsizetype(1));
            QVERIFY2(d.told.front().contains(s("level 30")), qPrintable(d.told.front()));
            QCOMPARE(d.one(s("SELECT count(*) FROM s_guest WHERE guest = ?"), {xbase::value(no(2))}), s("1"));
        } else {
            QVERIFY(!d.told.isEmpty());
            QVERIFY2(!d.told.front().contains(s("level 30")), qPrintable(d.told.front()));
        }
        framework::g().user.g_seclevel = s("90");
    }

    void side_held_by_another_desk()
    {
        merge_desk d;
        db::session other(d.h.installation());
        db::cursor& g = other.open(s("s_guest"));
        g.set_order(s("lkey"));
        QVERIFY(g.seek(s("001001") + no(2), db::seek_mode::exact));
        QVERIFY(g.lock());
        auto w = d.open();
        w->session().set_lock_timeout(100);
        // try again once, then give up: the side is emptied
        d.answers = {1, 2};
        merge_desk::type(*w, w_merge::t_side, no(2).trimmed());
        QCOMPARE(d.told, (QStringList{s("msgbox04:Guest %1 is being edited by another user.").arg(no(2).trimmed()),
                                      s("msgbox04:Guest %1 is being edited by another user.").arg(no(2).trimmed())}));
        QVERIFY(!w->side_at(w_merge::t_side).selected);
        QCOMPARE(forms::control_of(w->i_guest[w_merge::t_side])->value().text().trimmed(), QString());
        // once free, the side is taken and its row locked for this window
        g.unlock();
        merge_desk::type(*w, w_merge::t_side, no(2).trimmed());
        QVERIFY(w->side_at(w_merge::t_side).selected);
        QVERIFY(g.seek(s("001001") + no(2), db::seek_mode::exact));
        other.set_lock_timeout(100);
        QVERIFY(!g.lock());
        w->close();
        QVERIFY(g.lock());  // the window gave its locks back as it closed
    }

    void house_of_another_installation()
    {
        // House 002 keeps its data in an installation of its own, house 003's row names a
        // folder that holds none: the window moves to 002's installation and works there, and
        // stays with 003's row, which names a folder, and refuses to run.
        merge_desk d;
        house_fixture far(s("001"), s("002"));
        far.house();
        far.guest(no(5), s("STD"), {{s("name1"), s("Far Guest")}});
        d.h.house_of(s("001"), s("002"), {{s("fuser12"), far.root()}});
        d.h.house_of(s("001"), s("003"), {{s("fuser12"), d.h.root() + s("/no-installation-here")}});
        d.ready();
        auto w = d.open();
        const auto choose = [&](const char* firm) {
            d.told.clear();
            const int at = w->i_firm->findData(s(firm));
            QVERIFY(at >= 0);
            w->i_firm->setCurrentIndex(at);
            emit w->i_firm->activated(at);
        };
        choose("002");
        QVERIFY(!w->localdb());
        QVERIFY(!w->remote_house());
        QVERIFY(d.told.isEmpty());
        merge_desk::type(*w, w_merge::m_side, no(5).trimmed());
        QVERIFY(w->side_at(w_merge::m_side).selected);  // from that installation's guest file
        QVERIFY(w->cmdBulk->isEnabled());
        choose("003");
        QVERIFY(w->localdb());
        QVERIFY(d.told.contains(s(":Please select local or central Organization/Hostel")));
        QVERIFY(w->remote_house());
        QVERIFY(!w->cmdStart->isEnabled() && !w->cmdBulk->isEnabled());
    }

    void bulk_run_over_the_links()
    {
        merge_desk d;
        const auto link = [&](int local, int sub) {
            d.h.insert(s("s_guest_a"), {{s("guest"), no(local)}, {s("subguest"), no(sub)}});
        };
        link(7, 2);
        link(7, 1);
        auto w = d.open();
        QCOMPARE(w->bulk_links(), 2);
        QCOMPARE(forms::control_of(w->i_bulkcount)->value().number().to_int(), 2LL);
        QVERIFY(forms::input(*w->i_bulkcount, xbase::value(0)));
        QCOMPARE(w->bulk_run(), 0);  // a limit of 0 merges nothing
        QCOMPARE(d.one(s("SELECT COUNT(*) FROM s_guest_a")), s("2"));
        // the newest change first: the second guest is the target, the first its contact
        // (the target's code is not among the codes that replace)
        d.h.raw_sql(s("hqshared"), s("UPDATE s_guest SET note = ':-) keep' WHERE guest = '%1'").arg(no(2)));
        w->refresh_form();
        QCOMPARE(w->bulk_run(), 1);
        QCOMPARE(d.one(s("SELECT guestma FROM s_guest WHERE guest = ?"), {xbase::value(no(1))}), no(2).trimmed());
        QCOMPARE(d.one(s("SELECT COUNT(*) FROM s_guest_a")), s("1"));
        QVERIFY(!w->bulk());
        QVERIFY(w->isEnabled());
    }
};

QTEST_MAIN(test_merge_form)
#include "test_merge_form.moc"
