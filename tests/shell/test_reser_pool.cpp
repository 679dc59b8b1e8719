// The pool of reservation forms, with a stand-in reservation form.
#include <QtTest>

#include "shell_fixture.h"
#include "stand_in_reser.h"
#include "desk_api/reser_pool.h"

using fixture::stand_in_reser;
using desk_api::reser_pool;

class test_reser_pool : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::desk_installation> inst;
    reser_pool& pool = reser_pool::as_reser();

    stand_in_reser* form(int slot) { return dynamic_cast<stand_in_reser*>(pool.at(slot)); }

private slots:
    void init()
    {
        inst = std::make_unique<fixture::desk_installation>();
        nelvform::set_installation(inst->inst);
        framework::g().user.g_userorg = QStringLiteral("001");
        framework::g().user.g_userfirm = QStringLiteral("001");
        stand_in_reser::enlist();
        stand_in_reser::made = 0;
        pool.import_pos = nullptr;
    }
    void cleanup()
    {
        pool.clear();
        forms::form_registry::remove(QStringLiteral("s_reser"));
        nelvform::set_installation(nullptr);
        inst.reset();
    }

    void nothing_opens_without_the_form()
    {
        forms::form_registry::remove(QStringLiteral("s_reser"));
        QCOMPARE(pool.use_reser(QStringLiteral("001"), QStringLiteral("001")), 0);
        QCOMPARE(pool.use_reser_hide(QStringLiteral("001"), QStringLiteral("001")), 0);
        pool.start_reser();
        QCOMPARE(pool.size(), 1);
        QVERIFY(!pool.at(1));
    }

    void editing_forms_are_never_handed_out()
    {
        QCOMPARE(pool.use_reser_hide(QStringLiteral("001"), QStringLiteral("001")), 1);
        form(1)->editing = true;
        // every slot edits: the list grows by one
        QCOMPARE(pool.use_reser_hide(QStringLiteral("001"), QStringLiteral("002")), 2);
        QCOMPARE(pool.size(), 2);
        QCOMPARE(form(2)->cfirm, QStringLiteral("002"));
        QVERIFY(!reser_pool::is_shown(form(2)));
        // the idle hidden one is reused and switched to the house asked for
        QCOMPARE(pool.use_reser_hide(QStringLiteral("001"), QStringLiteral("003")), 2);
        QCOMPARE(form(2)->cfirm, QStringLiteral("003"));
        QCOMPARE(stand_in_reser::made, 2);
        // release leaves the editing form alone and frees the idle one's slot
        pool.release_reser_hide();
        QVERIFY(pool.at(1));
        QVERIFY(!pool.at(2));
        // a free slot is filled before the list grows
        QCOMPARE(pool.use_reser(QStringLiteral("001"), QStringLiteral("001")), 2);
        QCOMPARE(pool.size(), 2);
    }

    void use_reser_takes_a_visible_idle_form()
    {
        QCOMPARE(pool.use_reser(QStringLiteral("001"), QStringLiteral("001")), 1);
        QVERIFY(reser_pool::is_shown(form(1)));
        form(1)->setmode(1);
        form(1)->log.clear();
        QCOMPARE(pool.use_reser(QStringLiteral("001"), QStringLiteral("002")), 1);
        QCOMPARE(form(1)->log, (QStringList{QStringLiteral("setmode 0"), QStringLiteral("house 001002")}));
        QVERIFY(reser_pool::is_shown(form(1)));
        // use_reser_hide never gives a visible form: a hidden one is opened beside it
        QCOMPARE(pool.use_reser_hide(QStringLiteral("001"), QStringLiteral("001")), 2);
        QVERIFY(!reser_pool::is_shown(form(2)));
        // the visible form stays when the hidden ones go
        pool.release_reser_hide();
        QVERIFY(pool.at(1));
        QVERIFY(!pool.at(2));
    }

    // A form the user left maximised (or minimised) and closed comes back from
    // use_reser_hide in the normal window state, still hidden, so that the caller who shows
    // it gets an ordinary window.
    void use_reser_hide_restores_the_window_state()
    {
        for (const Qt::WindowState left : {Qt::WindowMaximized, Qt::WindowMinimized}) {
            QCOMPARE(pool.use_reser(QStringLiteral("001"), QStringLiteral("001")), 1);
            form(1)->setWindowState(left);
            reser_pool::hide(form(1));
            QCOMPARE(pool.use_reser_hide(QStringLiteral("001"), QStringLiteral("002")), 1);
            QVERIFY(!reser_pool::is_shown(form(1)));
            QCOMPARE(form(1)->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), Qt::WindowStates());
            reser_pool::show(form(1));
            QVERIFY(!form(1)->isMaximized() && !form(1)->isMinimized());
            pool.clear();
        }
    }

    void start_reser_never_reuses()
    {
        pool.start_reser();
        pool.start_reser();
        QCOMPARE(pool.size(), 2);
        QVERIFY(reser_pool::is_shown(form(1)) && reser_pool::is_shown(form(2)));
        QCOMPARE(stand_in_reser::made, 2);
    }

    void reuse_imports_the_cash_program_records()
    {
        int imports = 0;
        pool.import_pos = [&imports] { ++imports; };
        framework::g().inst.g_readpos = QStringLiteral("YY");
        pool.use_reser_hide(QStringLiteral("001"), QStringLiteral("001"));
        QCOMPARE(imports, 0);  // a new form imports nothing
        pool.use_reser_hide(QStringLiteral("001"), QStringLiteral("001"));
        pool.use_reser(QStringLiteral("001"), QStringLiteral("001"));
        QCOMPARE(imports, 2);
        framework::g().inst.g_readpos = QStringLiteral("Y ");
        pool.use_reser(QStringLiteral("001"), QStringLiteral("001"));
        QCOMPARE(imports, 2);
    }

    void closing_keeps_one_idle_hidden_form()
    {
        QCOMPARE(pool.use_reser(QStringLiteral("001"), QStringLiteral("001")), 1);
        QCOMPARE(pool.use_reser_hide(QStringLiteral("001"), QStringLiteral("001")), 2);
        // another idle hidden form waits: the shown one is released on close
        QVERIFY(!pool.keep_on_close(form(1)));
        // the only idle hidden form stays, hidden
        QVERIFY(pool.keep_on_close(form(2)));
        form(2)->editing = true;
        QVERIFY(pool.keep_on_close(form(1)));
        // a form outside the pool is released
        stand_in_reser outside(QStringLiteral("001"), QStringLiteral("001"));
        QVERIFY(!pool.keep_on_close(&outside));
        // a released form frees its slot at once
        reser_pool::release(form(1));
        QVERIFY(!pool.at(1));
        QCOMPARE(pool.slot_of(form(2)), 2);
    }
};

QTEST_MAIN(test_reser_pool)
#include "test_reser_pool.moc"
