// The messages form: reading marks the mail read, the recipients list shows who is signed on
// and who has unread mail, sending, the mailbox's delete, and patterns.
#include <QListWidget>
#include <QComboBox>
#include <QtTest>

#include "engines/common/user_messages.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelveditbox.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/internal/store.h"
#include "shell/s_msg.h"
#include "shell_fixture.h"

using shell::s_msg;
using engines::common::user_messages;

// Works the form directly, without showing it, against the c_user and s_msg tables of an
// installation made anew for each test. The signed-on user is ANNA, taken from the globals.
// Questions and notices go to a responder that counts them and answers 1, so no dialog waits for a
// click.
class test_msg_form : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::desk_installation> inst;

    // Adds a user straight to the table. Call it before the form starts, or call refill()
    // afterwards, for the list to show the user.
    void user(const char* code, const char* level)
    {
        db::cursor& u = inst->table(QStringLiteral("c_user"));
        u.append();
        u.replace(QStringLiteral("usercode"), QString::fromLatin1(code));
        u.replace(QStringLiteral("seclevel"), QString::fromLatin1(level));
        u.save();
    }
    // Gives each entry as its text, an equals sign and the last two characters of its user data,
    // which stand for presence and unread mail: BERT=00 is neither, BERT=11 is both.
    QStringList rows(const s_msg& f)
    {
        QStringList out;
        for (int k = 0; k < f.i_recip->count(); ++k)
            out << f.i_recip->item(k)->text() + u'=' + f.i_recip->item(k)->data(Qt::UserRole).toString().right(2);
        return out;
    }

private slots:
    void init()
    {
        inst = std::make_unique<fixture::desk_installation>();
        nelvform::set_installation(inst->inst);
        // User codes in the globals are padded to ten characters here, while the table rows are
        // written with the bare code.
        framework::g().user.g_user = xbase::padr(QStringLiteral("ANNA"), 10);
        framework::g().run.g_autostart = true;
    }
    void cleanup()
    {
        nelvform::set_installation(nullptr);
        inst.reset();
    }

    void read_send_and_presence()
    {
        // Time stands still for the whole test, so the lastcheck written for BERT below equals the
        // form's own "now" and he counts as present however slowly the test runs.
        os::fixed_clock clock(QDateTime(QDate(2030, 5, 10), QTime(12, 0)));
        user("ANNA", "20");
        user("BERT", "20");
        user("CHEF", "30");  // above level 29: not offered
        nelv n(*inst->s, nelv::owner_info{QStringLiteral("screen"), false, {}, {}});
        // The current user is BERT for the send and ANNA again before the form is created, so the
        // form opens her mailbox with a message sent under his name.
        framework::g().user.g_user = xbase::padr(QStringLiteral("BERT"), 10);
        QVERIFY(user_messages::sendmessage(n, framework::g(), *inst->s, QStringLiteral("ANNA"), false, false, QStringLiteral("Lunch?")));
        framework::g().user.g_user = xbase::padr(QStringLiteral("ANNA"), 10);
        s_msg f;
        f.start();
        QVERIFY(f.msgtext->toPlainText().contains(QStringLiteral("Lunch?")));
        // opening read the mail: no unread picture for ANNA; BERT has no mailbox yet
        QVERIFY(rows(f).contains(QStringLiteral("ANNA=00")));
        QVERIFY(rows(f).contains(QStringLiteral("BERT=00")));
        QVERIFY(!rows(f).join(u' ').contains(QStringLiteral("CHEF")));
        QVERIFY(rows(f).contains(QStringLiteral("*20=00")));
        // BERT's timer ticks and he gets mail: present and unread
        db::cursor& m = inst->table(QStringLiteral("s_msg"));
        // BERT had no row in s_msg until now; this one, with a current lastcheck, makes him
        // present. The unread half of the 11 comes from the message sent to him below.
        m.append();
        m.replace(QStringLiteral("usercode"), QStringLiteral("BERT"));
        m.replace(QStringLiteral("lastcheck"), os::clock::now_value());
        m.save();
        f.set_recipients(QStringLiteral("BERT"));
        f.i_msg->setPlainText(QStringLiteral("Yes, at one."));
        int asked = 0;
        // The count runs on through the whole test: 2 after the send and the delete, 3 after the
        // send without recipients, which is answered with a message as well.
        auto keep = forms::messages::set_responder([&asked](const forms::question&) {
            ++asked;
            return 1;
        });
        f.cmdsend_click();
        f.refill();
        QVERIFY(rows(f).contains(QStringLiteral("BERT=11")));
        // Refilling the list must keep the selection, or a timer tick would drop the recipients
        // while the user is still writing.
        QCOMPARE(f.i_recip->selectedItems().size(), 1);
        // empty the mailbox
        f.cmddelete_click();
        QVERIFY(f.msgtext->toPlainText().isEmpty());
        QCOMPARE(asked, 2);
        // nothing to send without recipients
        f.set_recipients(QString());
        f.cmdsend_click();
        QCOMPARE(asked, 3);
        forms::messages::set_responder(keep);
    }

    void patterns_private_and_public()
    {
        user("ANNA", "20");
        s_msg f;
        f.start();
        int replace_asked = 0;
        auto keep = forms::messages::set_responder([&replace_asked](const forms::question& q) {
            // Other messages are answered too but not counted, so the number tells only how often
            // a pattern was about to be overwritten.
            if (q.message.contains(QStringLiteral("Replace")))
                ++replace_asked;
            return 1;
        });
        f.i_pattern->setEditText(QStringLiteral("Cleaning"));
        f.i_msg->setPlainText(QStringLiteral("Room 101 please"));
        f.set_recipients(QStringLiteral("*20"));
        f.i_private->setChecked(true);
        // Saved as private, the pattern belongs to ANNA; the public one below is stored under "*".
        // As the owner differs, the same name can exist twice, and only a second save for the same
        // owner asks.
        f.save_pattern();
        f.i_private->setChecked(false);
        f.i_msg->setPlainText(QStringLiteral("All rooms please"));
        f.save_pattern();  // a public one of the same name: no question
        QCOMPARE(replace_asked, 0);
        f.save_pattern();  // the public one again: asked, replaced
        QCOMPARE(replace_asked, 1);
        // The third save replaced the public pattern instead of adding one, so there are still two
        // entries, the user's own before the public one.
        QCOMPARE(f.i_pattern->count(), 2);
        QCOMPARE(f.i_pattern->itemData(0).toString(), QStringLiteral("ANNA"));
        QCOMPARE(f.i_pattern->itemData(1).toString(), QStringLiteral("*"));
        // loading the own one
        f.i_msg->clear();
        // Text and recipients are emptied, and the private box has been unchecked since the second
        // save, so all three values checked below can only come from the loaded pattern.
        f.set_recipients(QString());
        f.i_pattern->setCurrentIndex(0);
        f.load_pattern();
        QCOMPARE(f.i_msg->toPlainText(), QStringLiteral("Room 101 please"));
        QCOMPARE(f.recipients(), QStringLiteral("*20"));
        QVERIFY(f.i_private->isChecked());
        // Removes the private pattern just loaded; the public one of the same name stays.
        f.delete_pattern();
        QCOMPARE(f.i_pattern->count(), 1);
        forms::messages::set_responder(keep);
    }

    // The list's timer meets the messages file held by another program past the busy wait:
    // the list stays as it was and drawn, and the next tick fills it again once it is free.
    void refill_meets_a_held_file()
    {
        user("ANNA", "20");
        user("BERT", "20");
        s_msg f;
        f.start();
        const QStringList before = rows(f);
        QVERIFY(before.contains(QStringLiteral("BERT=00")));
        // Shortens the wait for a held file, so that refill() gives up soon instead of holding up
        // the test.
        f.session().set_busy_timeout(300);
        // A second connection to the database that holds s_msg: the lock has to belong to someone
        // other than the form's own session to get in its way.
        std::unique_ptr<db::store> other = fixtures::house_fixture::raw_connection(
            *inst->inst, inst->dir.path(), inst->inst->tables().at(QStringLiteral("s_msg")).database());
        // refill() reads, so the lock must keep out readers and not just writers. On the server
        // that takes ACCESS EXCLUSIVE, the mode that also blocks a plain SELECT; otherwise the
        // transaction takes the whole database file.
        if (test_store::on_server())
            other->exec("BEGIN; LOCK TABLE s_msg IN ACCESS EXCLUSIVE MODE");
        else
            other->exec("BEGIN EXCLUSIVE");
        try {
            f.refill();
            QFAIL("the list was read from a held file");
        } catch (const db::error& e) {
            // Either code is accepted, as the test runs on two kinds of store.
            QVERIFY2(e.code() == db::errc::busy || e.code() == db::errc::locked, qPrintable(e.message()));
        }
        // The error leaves refill() as an exception, and painting must be on again by then, or the
        // form would stay frozen on the screen.
        QVERIFY(f.updatesEnabled());
        QCOMPARE(rows(f), before);
        other->exec("ROLLBACK");
        // Added only after the lock is released. CARL in the list shows that the next refill()
        // read the tables again and did not just keep the old rows.
        user("CARL", "20");
        f.refill();
        QVERIFY(rows(f).contains(QStringLiteral("CARL=00")));
    }
};

QTEST_MAIN(test_msg_form)
#include "test_msg_form.moc"
