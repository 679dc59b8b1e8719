// Questions, notices and the validation-message window: texts from the text table and their
// fallbacks, the default button under Enter, the declining one under Esc, the toolbar given
// back or not, the unattended program's answers in the run log.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QtTest>

#include "forms_fixture.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/m_msgbox.h"
#include "framework/forms/m_msgend.h"
#include "framework/forms/m_msgspool.h"
#include "framework/forms/m_warning.h"
#include "framework/forms/m_warnings.h"
#include "framework/forms/msgtimer.h"
#include "framework/forms/nelvcmdbutton.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"
#include "framework/forms/messages.h"
#include "framework/forms/modal_state.h"
#include "framework/outcome.h"
#include "framework/run_log.h"

namespace {

// Runs `keys` against the modal box once it is up, then reports what it saw.
struct box_driver {
    // Filled by the posted step, with the texts in the order command1 to command3. A box with two
    // buttons has no command3 and so leaves two entries.
    QStringList seen_buttons;
    QString seen_caption;
    QString seen_message;
    bool still_open_after_escape = false;

    // Call this before the question, because asking blocks until the box is answered. The posted
    // step captures this driver, so the driver must live until the question returns; the seen
    // fields are read after that.
    void press(const QList<int>& keys)
    {
        // A zero timer does not run here but in the next event loop, which is the one the modal
        // box starts. The keys are captured by value because callers pass a temporary list.
        QTimer::singleShot(0, [this, keys] {
            QWidget* box = QApplication::activeModalWidget();
            // A failed check leaves only this lambda, not the test that called press(). With no
            // box up nothing is recorded and no key is sent.
            QVERIFY(box);
            seen_caption = box->windowTitle();
            if (auto* m = box->findChild<QLabel*>(QStringLiteral("message")))
                seen_message = m->text();
            for (int i = 1; i <= 3; ++i)
                if (auto* b = box->findChild<QPushButton*>(QStringLiteral("command%1").arg(i)))
                    seen_buttons << b->text();
            for (int k : keys) {
                // The target is looked up anew for each key, since a key may move the focus. When
                // no widget of the program has the focus, the box itself gets the key.
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
                QTest::keyClick(target, Qt::Key(k));
                if (k == Qt::Key_Escape)
                    still_open_after_escape = box->isVisible();
            }
        });
    }
};

// An installation with the users' mailboxes.
struct mail_installation : fixture::installation {
    // Adds the mailbox table to the forms schema. Its key is unique on usercode, so a user has at
    // most one row, and the code is ten characters wide, which is why the tests set g_user padded
    // to ten.
    static std::shared_ptr<db::schema> schema()
    {
        auto s = fixture::forms_schema();
        s->add(db::table_def::parse(QStringLiteral("table s_msg\n"
                                                   "field usercode C 10\nfield msg01 C 254\nfield lastmsg T\n"
                                                   "field lastread T\nfield lastcheck T\nfield msgurgent L\n"
                                                   "tag lkey unique = usercode\n"),
                                    QStringLiteral("hqvar")));
        return s;
    }
    // The base is built first, so inst exists by the time it is handed to nelvform.
    mail_installation() : installation({}, schema()) { nelvform::set_installation(inst); }
};

}  // namespace

// Qt Test calls init() before each test function and again before each row of a test with a _data
// partner, so no row sees the globals of the one before it.
class test_messages : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Globals, log sink and modal hooks outlive a test, and the sinks and hooks set below
        // capture the locals of their test by reference. Clearing them here drops those references
        // before the next test can log or open a box. A responder is not cleared here: a test that
        // sets one puts the former one back itself.
        framework::g() = {};
        framework::run_log::set_sink({});
        forms::modal_state::set_hooks({});
    }

    void texts_from_row_and_fallbacks_data()
    {
        QTest::addColumn<bool>("three");
        QTest::addColumn<QString>("header");      // empty: no row
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("default_button");
        // The header is cut by position: two buttons take 15 and 14 characters, so the default
        // code stands at the 30th. Three buttons take 12 each, so it stands at the 37th.
        const QString two = QStringLiteral("Delete").leftJustified(15) + QStringLiteral("Keep").leftJustified(14) + "2";
        const QString three = QStringLiteral("Yes").leftJustified(12) + QStringLiteral("No").leftJustified(12) +
                              QStringLiteral("Cancel").leftJustified(12) + "2";
        QTest::newRow("two buttons") << false << two << "1" << QStringList{"Delete", "Keep"} << 2;
        // The row exists but ends before the code. The default is then button 1 although the
        // fallback says "2": the fallback code counts when the row is missing, not when its code
        // is blank.
        QTest::newRow("blank code") << false << QStringLiteral("Ok").leftJustified(29) << "2"
                                    << QStringList{"Ok", ""} << 1;
        QTest::newRow("three buttons") << true << three << "1" << QStringList{"Yes", "No", "Cancel"} << 2;
        QTest::newRow("missing row") << false << QString() << "1" << QStringList{"***", "***"} << 1;
        // Without a row the texts are all "***" and the fallback alone picks the default, so a
        // caller can pass "2" to keep a question with lost texts from being answered by its first
        // button.
        QTest::newRow("missing row, safe second") << false << QString() << "2" << QStringList{"***", "***"} << 2;
        QTest::newRow("missing three") << true << QString() << "1" << QStringList{"***", "***", "***"} << 1;
    }
    void texts_from_row_and_fallbacks()
    {
        QFETCH(bool, three);
        QFETCH(QString, header);
        QFETCH(QString, fallback);
        QFETCH(QStringList, buttons);
        QFETCH(int, default_button);
        fixture::forms_installation fx;
        // An empty header column means that no row is written, which is how the "missing" cases
        // reach the fallbacks.
        if (!header.isEmpty())
            fx.label("FC", "", "", "msgbox01", "Rooms", {{"header", header}, {"errorm", QStringLiteral("Delete the room?  ")}});
        nelvform f(QStringLiteral("s_room"));
        const forms::question q = three ? forms::messages::msg3box_texts(f.nelv1, QStringLiteral("msgbox01"), fallback)
                                        : forms::messages::msgbox_texts(f.nelv1, QStringLiteral("msgbox01"), fallback);
        QCOMPARE(q.buttons, buttons);
        QCOMPARE(q.default_button(), default_button);
        QCOMPARE(q.caption, header.isEmpty() ? QStringLiteral("***") : QStringLiteral("Rooms"));
        // The row's text ends in two blanks; the question must hold it without them.
        QCOMPARE(q.message, header.isEmpty() ? QStringLiteral("***") : QStringLiteral("Delete the room?"));
        // The source is the name of the form whose nelv1 was asked; it is what precedes the text
        // in the run log.
        QCOMPARE(q.source, QStringLiteral("s_room"));
    }

    // Enter answers with the default button, Esc with the last one (the one that declines),
    // whichever button holds the focus.
    void keys_answer_the_box_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::newRow("Enter, code 2, two buttons") << "2" << 2 << int(Qt::Key_Return) << 2;
        QTest::newRow("Enter, code 1, two buttons") << "1" << 2 << int(Qt::Key_Return) << 1;
        QTest::newRow("Enter, empty code") << "" << 2 << int(Qt::Key_Enter) << 1;
        QTest::newRow("Enter, code 2, three buttons") << "2" << 3 << int(Qt::Key_Return) << 2;
        // A code that is neither "1" nor "2" falls to the first button, even "3" on a box that has
        // a third one.
        QTest::newRow("Enter, other code, three buttons") << "3" << 3 << int(Qt::Key_Return) << 1;
        QTest::newRow("Esc, code 1, two buttons") << "1" << 2 << int(Qt::Key_Escape) << 2;
        QTest::newRow("Esc, code 2, two buttons") << "2" << 2 << int(Qt::Key_Escape) << 2;
        // For Esc the code does not matter: the answer equals the number of buttons, so 3 here and
        // 2 for a box of two.
        QTest::newRow("Esc, code 1, three buttons") << "1" << 3 << int(Qt::Key_Escape) << 3;
        QTest::newRow("Esc, code 2, three buttons") << "2" << 3 << int(Qt::Key_Escape) << 3;
    }
    void keys_answer_the_box()
    {
        QFETCH(QString, code);
        QFETCH(int, buttons);
        QFETCH(int, key);
        QFETCH(int, answer);
        forms::question q;
        q.caption = QStringLiteral("Guests");
        // The tags and the ampersand must reach the label as they are, neither stripped nor
        // escaped, since names and texts from data can hold them.
        q.message = QStringLiteral("<b>Smith</b> & Co");
        q.buttons = QStringList{"One", "Two", "Three"}.mid(0, buttons);
        q.code = code;
        box_driver d;
        d.press({key});
        // ask() tells only whether the first button was chosen, so its result is turned into 1 or
        // 2 to compare with the number that ask3() returns.
        const int got = buttons == 3 ? forms::messages::ask3(q) : (forms::messages::ask(q) ? 1 : 2);
        QCOMPARE(got, answer);
        QCOMPARE(d.seen_caption, QStringLiteral("Guests"));
        QCOMPARE(d.seen_message, QStringLiteral("<b>Smith</b> & Co"));
        QCOMPARE(d.seen_buttons, q.buttons);
    }

    void toolbar_given_back_only_when_released()
    {
        QList<bool> calls;
        // The first hook is the one that switches the toolbar, true for on; the other three stay
        // empty. The list keeps the order of the calls as well as their values.
        forms::modal_state::set_hooks({[&](bool on) { calls << on; }, {}, {}, {}});
        forms::question q;
        q.buttons = {"Yes", "No"};
        box_driver d1;
        d1.press({Qt::Key_Return});
        // With false as the last argument the toolbar is switched off for the box and stays off
        // afterwards, so a caller can go on working or ask again before giving it back.
        forms::messages::ask(q, nullptr, false);
        QCOMPARE(calls, (QList<bool>{false}));
        QVERIFY(!forms::modal_state::toolbar_on());
        box_driver d2;
        d2.press({Qt::Key_Return});
        forms::messages::ask(q, nullptr, true);
        // The second question switches off once more, although the toolbar was off already, and
        // then on: false from the first question, false and true from the second.
        QCOMPARE(calls, (QList<bool>{false, false, true}));
        QVERIFY(forms::modal_state::toolbar_on());
    }

    // The unattended program opens no window: each question takes its default button and
    // question, answer and notices land in the run log.
    void unattended_takes_defaults_and_logs()
    {
        fixture::forms_installation fx;
        // The code "2" makes Keep the default, so ask() must give false here. A first-button
        // default would not show that the code was honoured.
        fx.label("FC", "", "", "msgbox01", "Rooms",
                 {{"header", QStringLiteral("Delete").leftJustified(15) + QStringLiteral("Keep").leftJustified(14) + "2"},
                  {"errorm", QStringLiteral("Delete the room?")}});
        fx.label("FC", "", "", "msgbox25", "Rooms", {{"errorm", QStringLiteral("Saved.")}});
        framework::g().run.g_autostart = true;
        QStringList log;
        framework::run_log::set_sink([&](const QString& src, const QString& text) { log << src + "|" + text; });
        nelvform f(QStringLiteral("s_room"));
        QTimer watchdog;  // a box that waited would fail here rather than hang
        watchdog.setSingleShot(true);
        // The test runs no event loop of its own, so this timer can fire only inside the loop of a
        // dialog that opened. Closing that dialog lets the blocked call return, and the failure is
        // recorded.
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
            QFAIL("a dialog waited");
        });
        watchdog.start(2000);
        QCOMPARE(forms::messages::ask(f.nelv1, QStringLiteral("msgbox01")), false);
        QCOMPARE(forms::messages::ask(f.nelv1, QStringLiteral("msgbox99")), true);   // missing: "***", first
        // The fallback "2" picks the second of three "***" buttons. The log shows the same "***"
        // for any of them, so the number returned is what proves the choice.
        QCOMPARE(forms::messages::ask3(f.nelv1, QStringLiteral("msg3box1"), nullptr, QStringLiteral("2")), 2);
        forms::messages::tell(f.nelv1, QStringLiteral("msgbox25"));
        // A question is logged as source, caption, message and the text of the answer after an
        // arrow; a notice has no arrow because nothing was answered.
        QCOMPARE(log, (QStringList{"s_room|Rooms: Delete the room? -> Keep", "s_room|***: *** -> ***",
                                   "s_room|***: *** -> ***", "s_room|Rooms: Saved."}));
    }

    void responder_answers_in_the_users_place()
    {
        // The question is copied out so that it can be checked after the call. The responder's 2
        // means the second button, which ask() reports as false, and no box has to be driven.
        forms::question seen;
        auto before = forms::messages::set_responder([&](const forms::question& q) {
            seen = q;
            return 2;
        });
        forms::question q;
        q.caption = QStringLiteral("Close");
        q.buttons = {"Yes", "No"};
        QCOMPARE(forms::messages::ask(q), false);
        QCOMPARE(seen.caption, QStringLiteral("Close"));
        forms::messages::set_responder(before);
    }

    // An engine's outcome told by the form: a refusal as its row with the values in the
    // marks, a store failure in the database box (or as the row the engine gave for it);
    // success tells nothing. In the unattended program each goes to the run log.
    void outcome_told_as_row_or_database_box_data()
    {
        QTest::addColumn<bool>("unattended");
        QTest::newRow("at the desk") << false;
        QTest::newRow("unattended") << true;
    }
    void outcome_told_as_row_or_database_box()
    {
        QFETCH(bool, unattended);
        fixture::forms_installation fx;
        // The text holds both kinds of mark, %s1% and #2. Values are placed by their number
        // counted from one: "101" goes to the first and "house 2" to the second.
        fx.label("FC", "", "", "msgbox61", "Rooms", {{"errorm", QStringLiteral("Room %s1% of #2 is held.  ")}});
        fx.label("FC", "", "", "msgbox62", "Rooms", {{"errorm", QStringLiteral("Nothing was booked.")}});
        fx.label("FC", "", "", "msgbox63", "Rooms", {{"errorm", QStringLiteral("Desk %s1% is closed.")}});
        framework::g().run.g_autostart = unattended;
        QStringList seen, log;
        // The responder gets the notices in both rows, unattended or not; the flag decides only
        // whether they are logged too. That is why one expected list serves both.
        auto before = forms::messages::set_responder([&](const forms::question& q) {
            seen << q.caption + ": " + q.message;
            return 1;
        });
        framework::run_log::set_sink([&](const QString& src, const QString& text) { log << src + "|" + text; });
        nelvform f(QStringLiteral("s_room"));
        const db::error gone(db::errc::engine, QStringLiteral("s_room"), QStringLiteral("001001"),
                             QStringLiteral("no such table: s_room"), 1);
        forms::messages::tell(f.nelv1, framework::outcome{}, &f, QStringLiteral("s_room"));
        forms::messages::tell(f.nelv1, framework::outcome::refusal(QStringLiteral("msgbox61"), {"101", "house 2"}), &f,
                              QStringLiteral("s_room"));
        forms::messages::tell(f.nelv1, framework::outcome::store_failure(gone), &f, QStringLiteral("s_room"));
        // Given a row, the store failure is told by that row and not by the database box. Only one
        // value is supplied, so the mark #2 has nothing to take and stays in the text.
        forms::messages::tell(f.nelv1, framework::outcome::store_failure(gone, QStringLiteral("msgbox61")).with("102"),
                              &f, QStringLiteral("s_room"));
        // a reason follows the row's message; a form's own row stands alone
        const framework::outcome closed =
            framework::outcome::refusal(QStringLiteral("msgbox62"), {"7"}).because(QStringLiteral("msgbox63"));
        // The reason's row is filled from the same values as the refusal: "7" has no mark to fill
        // in msgbox62 but gives "Desk 7 is closed." in msgbox63. The two texts are joined by a
        // blank.
        forms::messages::tell(f.nelv1, closed, &f, QStringLiteral("s_room"));
        forms::messages::tell(f.nelv1, closed.told_as(QStringLiteral("msgbox62")), &f, QStringLiteral("s_room"));
        forms::messages::set_responder(before);
        // Six outcomes are told but five lines come back, because the empty outcome at the start
        // is a success and adds none.
        const QStringList expected{
            "Rooms: Room 101 of house 2 is held.",
            "Nelv - Database: Problem (please undo and retry):    1 no such table: s_room, key 001001\nTable: s_room",
            "Rooms: Room 102 of #2 is held.",
            "Rooms: Nothing was booked. Desk 7 is closed.",
            "Rooms: Nothing was booked."};
        QCOMPARE(seen, expected);
        QStringList logged;
        for (const QString& line : expected)
            logged << "s_room|" + line;
        // At the desk the log must stay empty, since the user has seen the notice. Unattended,
        // each line appears once under the source s_room.
        QCOMPARE(log, unattended ? logged : QStringList{});
    }

    // A save refused twice shows one window holding the second attempt's messages, without
    // the final line break; a later good save releases it.
    void error_list_window_gathers_the_last_messages()
    {
        fixture::forms_installation fx;
        fx.label("FC", "", "m_errormsg", "", "Please check");
        fx.label("BC", "", "", "cmdclose", "Close");
        QVERIFY(!m_errormsg::find());
        m_errormsg* w1 = m_errormsg::show_messages(QStringLiteral("Room missing\r\nBeds 0 to 99\r\n"));
        QVERIFY(w1 && w1->isVisible());
        QCOMPARE(w1->caption(), QStringLiteral("Please check"));
        QCOMPARE(w1->cmdclose->text(), QStringLiteral("Close"));
        m_errormsg* w2 = m_errormsg::show_messages(QStringLiteral("Arrival before departure\r\n"));
        // The same window is used again and its text replaced, not added to, so messages about
        // input that has since been corrected do not linger.
        QCOMPARE(w2, w1);
        QCOMPARE(w2->text(), QStringLiteral("Arrival before departure"));
        QCOMPARE(w2->errorm->isReadOnly(), true);
        m_errormsg::release_window();
        QVERIFY(!m_errormsg::find());
        // The address is looked for among the living windows before w1 is used, because the window
        // may already be deleted. The retry allows for a release that finishes later in the event
        // loop.
        QTRY_VERIFY(QApplication::topLevelWidgets().indexOf(w1) < 0 || !w1->isVisible());

        // Missing caption and button rows show the fallbacks; the close button releases it.
        fixture::forms_installation bare;
        m_errormsg* w3 = m_errormsg::show_messages(QStringLiteral("x\r\n"));
        // The two fallbacks differ: a missing caption gives three stars and the window's name, a
        // missing button text one star and the button's name. Either shows which row is lacking.
        QCOMPARE(w3->caption(), QStringLiteral("*** m_errormsg"));
        QCOMPARE(w3->cmdclose->text(), QStringLiteral("* cmdclose"));
        QTest::mouseClick(w3->cmdclose, Qt::LeftButton);
        QVERIFY(!m_errormsg::find());
    }

    // The list speaks of its form's input: it closes when that form is hidden, closed or
    // gone, and stays while the form is shown (also after a hide it came back from at once).
    void error_list_goes_with_its_form_data()
    {
        // The steps to do with the form, separated by blanks and done in order; an empty text does
        // nothing to it.
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("stays");
        QTest::newRow("hidden") << QStringLiteral("hide") << false;
        QTest::newRow("closed") << QStringLiteral("close") << false;
        QTest::newRow("gone") << QStringLiteral("delete") << false;
        QTest::newRow("hidden and shown again") << QStringLiteral("hide show") << true;
        QTest::newRow("left shown") << QString() << true;
    }
    void error_list_goes_with_its_form()
    {
        QFETCH(QString, what);
        QFETCH(bool, stays);
        fixture::forms_installation fx;
        // The form is made on the heap because one row deletes it during the test.
        auto* owner = new QWidget;
        owner->resize(300, 200);
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner));
        // The form goes in as the last argument; that is what ties the list to it.
        m_errormsg* w = m_errormsg::show_messages(QStringLiteral("Room missing\r\n"), false, {}, owner);
        QVERIFY(w && w->isVisible());
        for (const QString& step : what.split(u' ', Qt::SkipEmptyParts)) {
            if (step == u"hide")
                owner->hide();
            else if (step == u"show")
                owner->show();
            else if (step == u"close")
                owner->close();
            else if (step == u"delete") {
                delete owner;
                // Cleared so that the delete at the end does nothing in the row that has already
                // deleted the form.
                owner = nullptr;
            }
        }
        // The steps run without a return to the event loop, so after "hide show" the form is
        // visible again before any queued work is done. The second round handles what the first
        // one queued.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(m_errormsg::find() != nullptr, stays);
        // There is one list window for the whole program, so a row that leaves it open must
        // release it or the next test would find it.
        m_errormsg::release_window();
        delete owner;
    }

    // The list takes the keys while it is in front: Esc and Enter close it, as any message,
    // and never reach the form behind it (whose Esc would undo its edits).
    void error_list_closes_by_key_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void error_list_closes_by_key()
    {
        QFETCH(int, key);
        fixture::forms_installation fx;
        m_errormsg* w = m_errormsg::show_messages(QStringLiteral("Room missing\r\n"));
        QVERIFY(w);
        // The close button has to hold the window's focus from the start, or Esc and Enter would
        // land in the text instead.
        QCOMPARE(w->focusWidget(), w->cmdclose);
        QTest::keyClick(w->cmdclose, Qt::Key(key));
        QVERIFY(!m_errormsg::find());
    }

    // No delay, no warning; a warning counts down the delay unless the user clicks it.
    void self_closing_warning()
    {
        fixture::forms_installation fx;
        // init() has reset the globals, so no delay is set yet and no window is made. With a delay
        // set, an empty text has the same result.
        QVERIFY(!m_warning::show_warning(QStringLiteral("Room 12 is blocked")));
        framework::g().inst.g_warning = 5;
        QVERIFY(!m_warning::show_warning(QString()));
        // Guarded pointers are used because a warning deletes itself: they turn null when it goes,
        // which is what the waits below look for.
        QPointer<m_warning> w1 = m_warning::show_warning(QStringLiteral("Room 12 is blocked"));
        QPointer<m_warning> w2 = m_warning::show_warning(QStringLiteral("Room 14 is blocked"), true);
        QVERIFY(w1 && w2 && w1 != w2);
        // The setting is in seconds and the timer in milliseconds, so 5 becomes 5000.
        QCOMPARE(w1->timer.interval(), 5000);
        QVERIFY(w1->timer.isActive());
        QCOMPARE(w1->text(), QStringLiteral("Room 12 is blocked"));
        // A scrolling text field gets its mouse events on its viewport, so the click is sent
        // there. It stops the countdown of this warning alone; the first one keeps running.
        QTest::mouseClick(w2->errorm->viewport(), Qt::LeftButton);
        QVERIFY(w2->held() && !w2->timer.isActive());
        QVERIFY(w2->x() > w1->x());   // the second centred, the first at the left edge
        // The delay is cut to one millisecond so that the test need not wait five seconds. The
        // held warning must outlive this one and go only by its button.
        w1->timer.setInterval(1);
        w1->timer.start();
        QTRY_VERIFY(!w1);
        QVERIFY(w2);
        QTest::mouseClick(w2->cmdclose, Qt::LeftButton);
        QTRY_VERIFY(!w2);
    }

    void warnings_window_replaces_its_text()
    {
        fixture::forms_installation fx;
        m_warnings* w = m_warnings::show_text(QStringLiteral("Guest owes 20.00"), QStringLiteral("Smith, John"));
        // The second call gives no caption, and the window keeps the one from the first call while
        // its text is replaced.
        QCOMPARE(m_warnings::show_text(QStringLiteral("Key card not returned")), w);
        QCOMPARE(w->text(), QStringLiteral("Key card not returned"));
        QCOMPARE(w->caption(), QStringLiteral("Smith, John"));
        w->release();
        QVERIFY(!m_warnings::find());
    }

    // The end question shows only its mode's prompt; Esc answers Cancel; the unattended
    // program answers OK. The letter reminder declines when no letter waits.
    void end_question_and_letter_reminder()
    {
        fixture::forms_installation fx;
        fx.label("LA", "", "m_msgend", "msgend", "Close the program?");
        fx.label("LA", "", "m_msgend", "msgoff", "Sign off?");
        {
            m_msgend quit(QStringLiteral("1"));
            QCOMPARE(quit.prompt->text(), QStringLiteral("Close the program?"));
            // No button row was written, so the button shows its fallback while the prompt comes
            // from its own row.
            QCOMPARE(quit.cmdok->text(), QStringLiteral("* cmdok"));
            m_msgend off(QStringLiteral("2"));
            QCOMPARE(off.prompt->text(), QStringLiteral("Sign off?"));
        }
        box_driver d;
        d.press({Qt::Key_Escape});
        // Each question that opens a window needs a driver primed beforehand. The unattended call
        // further down has none: if it opened a window, the test would hang.
        QVERIFY(!m_msgend::ask(QStringLiteral("1")));
        box_driver enter;
        enter.press({Qt::Key_Return});
        QVERIFY(m_msgend::ask(QStringLiteral("1")));
        framework::g().run.g_autostart = true;
        QVERIFY(m_msgend::ask(QStringLiteral("2")));
        QVERIFY(!m_msgspool::remind());
    }

    // Each tick stamps the user's presence; urgent mail opens the messages form, other mail
    // shows the alert on the toolbar button, no mail puts its own picture back; logout
    // empties the stamp. A reorganisation window stops the ticks.
    void message_timer()
    {
        mail_installation fx;
        fx.row("s_msg", {{"usercode", "anna"}});
        framework::g().user.g_user = QStringLiteral("anna      ");
        // The clock is held at 9:30, so the stamp can be compared to the minute with a known time.
        os::fixed_clock at(QDateTime(QDate(2026, 5, 1), QTime(9, 30)));
        int opened = 0;
        QPushButton button;
        const QIcon normal = button.style()->standardIcon(QStyle::SP_DialogOkButton);
        // The button must have its picture before the first tick, since this is the picture that
        // has to come back when the alert ends.
        button.setIcon(normal);
        msgtimer t;
        t.open_messages = [&] { ++opened; };
        t.message_button = &button;
        t.alert_icon = button.style()->standardIcon(QStyle::SP_MessageBoxWarning);
        // The tick is called directly, so the test never starts the timer or waits for it.
        t.Timer();
        db::cursor& box = fx.s->at("fx_s_msg");
        const auto stamp = [&] {
            // The row is read again before its value is taken, because the tick has changed it
            // since this cursor last looked.
            box.refresh_row();
            return box.get(box.field_index("lastcheck")).as_datetime();
        };
        QCOMPARE(stamp(), fixture::at(2026, 5, 1, 9, 30));
        QVERIFY(!t.alert_shown() && opened == 0);

        box.refresh_row();
        // A message has arrived at 9:00 and lastread is still empty, so the mail counts as unread.
        // It is not urgent yet: the alert shows but the form is not opened.
        box.replace("lastmsg", xbase::value(fixture::at(2026, 5, 1, 9, 0)));
        box.save();
        t.Timer();
        QVERIFY(t.alert_shown());
        QCOMPARE(opened, 0);
        box.refresh_row();
        box.replace("msgurgent", xbase::value(true));
        box.save();
        t.Timer();
        QCOMPARE(opened, 1);
        box.refresh_row();
        // An empty lastmsg means no mail. The urgent flag is still set in the row, yet the alert
        // must go.
        box.replace("lastmsg", xbase::value(xbase::datetime()));
        box.save();
        t.Timer();
        QVERIFY(!t.alert_shown());
        // Icons have no comparison of their own; a copy shares the cache key of its source, so
        // equal keys show that the very same picture is back.
        QCOMPARE(button.icon().cacheKey(), normal.cacheKey());

        t.logout();
        QVERIFY(stamp().empty());
        QWidget reorg;
        // The window is recognised by its object name. The stamp was emptied by logout just
        // before, so if it is still empty after the tick, the tick wrote nothing.
        reorg.setObjectName(QStringLiteral("W_REORG"));
        reorg.show();
        t.Timer();
        QVERIFY(stamp().empty());
    }

    // Only users of level "29" or lower get a heartbeat, and only with an interval set.
    void message_timer_start_data()
    {
        // The interval is in milliseconds and is handed to the timer unchanged. Zero and negative
        // values both mean no heartbeat, whatever the level.
        QTest::addColumn<long long>("interval");
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("runs");
        QTest::newRow("front desk") << 60000LL << "20" << true;
        QTest::newRow("level 29") << 60000LL << "29" << true;
        QTest::newRow("level 30") << 60000LL << "30" << false;
        QTest::newRow("switched off") << 0LL << "10" << false;
        QTest::newRow("negative setting") << -5LL << "10" << false;
    }
    void message_timer_start()
    {
        QFETCH(long long, interval);
        QFETCH(QString, level);
        QFETCH(bool, runs);
        mail_installation fx;
        fx.row("s_msg", {{"usercode", "anna"}});
        framework::g().user.g_user = QStringLiteral("anna      ");
        framework::g().user.g_seclevel = level;
        framework::g().inst.g_msgtimer = interval;
        os::fixed_clock at(QDateTime(QDate(2026, 5, 1), QTime(9, 30)));
        msgtimer t;
        t.begin();
        QCOMPARE(t.isActive(), runs);
        if (runs)
            QCOMPARE(t.interval(), int(interval));
        db::cursor& box = fx.s->at("fx_s_msg");
        box.refresh_row();
        // begin() stamps the user at once and does not wait for the first interval: no event loop
        // has run here, yet lastcheck is filled when the timer runs and empty when it does not.
        QCOMPARE(box.get(box.field_index("lastcheck")).as_datetime().empty(), !runs);
    }

    void error_list_in_unattended_run_goes_to_the_log()
    {
        fixture::forms_installation fx;
        framework::g().run.g_autostart = true;
        QStringList log;
        framework::run_log::set_sink([&](const QString& src, const QString& text) { log << src + "|" + text; });
        m_errormsg::show_messages(QStringLiteral("Room missing\r\nBeds 0 to 99\r\n"), true, QStringLiteral("s_room"));
        // The whole list makes one log entry under the source that was passed. The final line
        // break is dropped, but the one between the messages stays.
        QCOMPARE(log, QStringList{"s_room|Room missing\r\nBeds 0 to 99"});
        m_errormsg::release_window();
    }
};

// Makes the QApplication that the windows need and runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(test_messages)
#include "test_messages.moc"
