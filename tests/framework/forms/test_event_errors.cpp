// An error that leaves an event does not end the program: the programs' application object
// catches it where the event is delivered, tells it over the form, records it and goes on.
// The fault that matters most: a step of the bar that meets a database another desk holds
// beyond the busy wait.
#include <QtTest>

#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "fixtures/house_fixture.h"
#include "fixtures/test_store.h"
#include "framework/error_handler.h"
#include "framework/forms/event_errors.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/internal/store.h"
#include "platform/db/session.h"

using fixtures::house_fixture;

namespace {

// The room file of a desk: the room's description and the bar.
class room_form : public nelvform {
public:
    room_form() : nelvform(QStringLiteral("s_room"))
    {
        open_table(QStringLiteral("s_room"), {}, QStringLiteral("lkey"));
        auto* layout = new QVBoxLayout(this);
        i_room = new nelvtextbox(QStringLiteral("i_room"), this, QStringLiteral("s_room.room"));
        layout->addWidget(i_room);
        bar = new nelvbtns(*this);
        layout->addWidget(bar);
    }
    QString room() { return bar->nworkarea()->text(QStringLiteral("room")).trimmed(); }
    nelvtextbox* i_room = nullptr;
    nelvbtns* bar = nullptr;
};

// How the step reaches the form.
enum class delivery { click, key, queued };

void deliver(room_form& f, delivery how)
{
    QPushButton* next = f.bar->button(QStringLiteral("cmdNext"));
    switch (how) {
    case delivery::click: QTest::mouseClick(next, Qt::LeftButton); break;
    case delivery::key:
        next->setFocus();
        QTest::keyClick(next, Qt::Key_Space);
        break;
    case delivery::queued:
        // as a timer or a socket's signal starts a step
        QMetaObject::invokeMethod(f.bar, [&f] { f.bar->cmdnext_click(); }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        break;
    }
}

// Another desk holds the room file (on the server its table) until it rolls back.
std::unique_ptr<db::store> hold_rooms(house_fixture& h)
{
    std::unique_ptr<db::store> other = h.raw_connection(QStringLiteral("hqvar"));
    if (test_store::on_server())
        other->exec("BEGIN; LOCK TABLE s_room IN ACCESS EXCLUSIVE MODE");
    else
        other->exec("BEGIN EXCLUSIVE");
    return other;
}

// The steps that meet the held room file while a record lock is at stake.
enum class step_case { edit, undo, erase, hook };

// Another desk takes the record's lock at once and saves its description: whether it could.
bool other_desk_saves(const std::shared_ptr<db::installation>& inst, const QString& room, const QString& text)
{
    db::session s(inst);
    s.set_lock_timeout(0);
    db::cursor& c = s.open(QStringLiteral("s_room"), QStringLiteral("other"));
    c.set_order(QStringLiteral("lkey"));
    for (c.go_top(); !c.eof() && c.text(QStringLiteral("room")).trimmed() != room;)
        c.skip(1);
    if (c.eof() || !c.lock())
        return false;
    c.replace(QStringLiteral("descript"), text);
    c.save();
    c.unlock();
    return true;
}

QString read_all(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

Q_DECLARE_METATYPE(delivery)
Q_DECLARE_METATYPE(step_case)

class test_event_errors : public QObject {
    Q_OBJECT

    QTemporaryDir program_;
    QStringList told_;
    QStringList logged_;
    forms::messages::responder before_;

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().user.g_user = QStringLiteral("ANNA      ");
        framework::g().run.g_appdirectory = program_.path();
        framework::g().run.g_exe = QStringLiteral("kovauto");
        QFile::remove(framework::interactive_log_file());
        QFile::remove(framework::unattended_log_file());
        told_.clear();
        logged_.clear();
        before_ = forms::messages::set_responder([this](const forms::question& q) {
            told_ << q.caption + u'|' + q.message;
            return 1;
        });
        framework::run_log::set_sink([this](const QString&, const QString& text) { logged_ << text; });
    }
    void cleanup()
    {
        forms::messages::set_responder(before_);
        framework::run_log::set_sink({});
        nelvform::set_installation({});
    }

    void step_meets_a_held_database_data()
    {
        QTest::addColumn<delivery>("how");
        QTest::addColumn<bool>("unattended");
        QTest::addColumn<int>("from");  // the room stood on; the cursor reads rows eight at a time first
        QTest::newRow("a click, the next room read afresh") << delivery::click << false << 8;
        QTest::newRow("a click, the next room in memory") << delivery::click << false << 1;
        QTest::newRow("a key on the button") << delivery::key << false << 8;
        QTest::newRow("a queued step of the unattended program") << delivery::queued << true << 8;
    }

    // The other desk holds the room file past the busy wait: the step is told and abandoned,
    // the form stays on its room, the program goes on, and once the file is free the same
    // step goes through. On the server a step over rows the cursor holds reads nothing, and
    // so meets no lock.
    void step_meets_a_held_database()
    {
        QFETCH(delivery, how);
        QFETCH(bool, unattended);
        QFETCH(int, from);
        house_fixture h;
        h.house();
        const auto room = [](int i) { return QString::number(100 + i); };
        for (int i = 1; i <= 12; ++i)
            h.room(room(i), 2);
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        framework::g().run.g_autostart = unattended;
        room_form f;
        f.start();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        for (int i = 1; i < from; ++i)
            f.bar->cmdnext_click();
        QCOMPARE(f.room(), room(from));
        f.refresh_form();
        QCOMPARE(f.i_room->text().trimmed(), room(from));
        f.session().set_busy_timeout(300);

        const std::unique_ptr<db::store> other = hold_rooms(h);
        deliver(f, how);
        const bool met = !(test_store::on_server() && from == 1);
        QVERIFY(f.isVisible());
        QCOMPARE(f.room(), room(met ? from : from + 1));
        QVERIFY(!f.bar->editmode());
        QCOMPARE(f.session().transaction_level(), 0);
        QVERIFY(!framework::g().run.g_error);
        QCOMPARE(told_.size(), met ? 1 : 0);
        if (met) {
            QCOMPARE(f.i_room->text().trimmed(), room(from));
            QVERIFY2(told_[0].startsWith(QStringLiteral("Data in use|The data are in use at another workstation")), qPrintable(told_[0]));
            // the record names the table and the step, in the program's own error file
            const QString record = read_all(unattended ? framework::unattended_log_file() : framework::interactive_log_file());
            QVERIFY2(record.contains(QStringLiteral("lock")), qPrintable(record));
            QVERIFY2(record.contains(QStringLiteral("Program with error: s_room")), qPrintable(record));
            QCOMPARE(unattended, !logged_.isEmpty());
        }

        other->exec("ROLLBACK");
        deliver(f, how);
        QCOMPARE(f.room(), room(met ? from + 1 : from + 2));
        QCOMPARE(told_.size(), met ? 1 : 0);
    }

    // A delete whose save meets the held file: told, nothing deleted, the form drawing again
    // (the bar holds its drawing off while it deletes and refreshes), and the desk works on
    // once the file is free.
    void delete_meets_a_held_database()
    {
        house_fixture h;
        h.house();
        for (const char* room : {"101", "102"})
            h.room(QString::fromLatin1(room), 2);
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        room_form f;
        f.start();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.session().set_busy_timeout(300);
        const std::unique_ptr<db::store> other = hold_rooms(h);
        QTest::mouseClick(f.bar->button(QStringLiteral("cmdDelete")), Qt::LeftButton);
        QVERIFY(f.updatesEnabled());
        QVERIFY(f.isVisible());
        QVERIFY(!f.bar->editmode());
        QVERIFY2(told_.size() >= 2, qPrintable(told_.join(u'\n')));  // the question, then the failure
        QCOMPARE(f.session().transaction_level(), 0);
        other->exec("ROLLBACK");

        QTest::mouseClick(f.bar->button(QStringLiteral("cmdEnd")), Qt::LeftButton);
        QCOMPARE(f.room(), QStringLiteral("102"));
        QCOMPARE(f.bar->nworkarea()->count(), 2LL);
    }

    void held_file_leaves_no_lock_data()
    {
        QTest::addColumn<step_case>("what");
        QTest::newRow("an edit whose read after the lock fails") << step_case::edit;
        QTest::newRow("an undo whose read of the stored row fails") << step_case::undo;
        QTest::newRow("a delete whose save fails") << step_case::erase;
        QTest::newRow("a hook of the edit meets a held file") << step_case::hook;
    }

    // A step refused by the held room file leaves no record lock behind (one held with
    // nobody editing blocks every other desk), the form in browse, the busy message told
    // wherever the step met it; once the file is free another desk locks and saves the
    // record, and the form edits on.
    void held_file_leaves_no_lock()
    {
        QFETCH(step_case, what);
        house_fixture h;
        h.house();
        for (const char* room : {"101", "102"})
            h.room(QString::fromLatin1(room), 2);
        const auto inst = std::make_shared<db::installation>(h.root(), house_fixture::schema());
        nelvform::set_installation(inst);
        room_form f;
        if (what == step_case::hook)
            f.bar->hooks.addchildbefore = [](const QString&) {
                throw db::error(db::errc::busy, QStringLiteral("s_room"), {}, QStringLiteral("database is locked"));
            };
        f.start();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.session().set_busy_timeout(300);
        QCOMPARE(f.room(), QStringLiteral("101"));

        std::unique_ptr<db::store> other;
        std::unique_ptr<db::session> holder;
        if (what == step_case::edit) {
            // the record is locked at another desk: the clerk's retry finds it free, and the
            // file held by then, as the edit reads the row again
            holder = std::make_unique<db::session>(inst);
            db::cursor& held = holder->open(QStringLiteral("s_room"), QStringLiteral("held"));
            held.set_order(QStringLiteral("lkey"));
            QVERIFY(held.go_top() && held.lock());
            forms::messages::set_responder([&](const forms::question& q) {
                told_ << q.caption + u'|' + q.message;
                if (!other) {
                    holder.reset();
                    other = hold_rooms(h);
                }
                return 1;
            });
            QTest::mouseClick(f.bar->button(QStringLiteral("cmdEdit")), Qt::LeftButton);
        } else if (what == step_case::undo) {
            f.bar->cmdedit_click();
            QVERIFY(f.bar->editmode());
            f.bar->nworkarea()->replace(QStringLiteral("descript"), QStringLiteral("typed"));
            other = hold_rooms(h);
            QMetaObject::invokeMethod(f.bar, [&f] { f.bar->cmdedit_click(true); }, Qt::QueuedConnection);
            QCoreApplication::processEvents();
        } else if (what == step_case::erase) {
            other = hold_rooms(h);
            QTest::mouseClick(f.bar->button(QStringLiteral("cmdDelete")), Qt::LeftButton);
        } else {
            QTest::mouseClick(f.bar->button(QStringLiteral("cmdEdit")), Qt::LeftButton);
        }
        QVERIFY(!f.bar->editmode());
        QVERIFY(f.updatesEnabled());
        QVERIFY(!framework::g().run.g_error);
        QCOMPARE(f.session().transaction_level(), 0);
        QVERIFY2(!told_.isEmpty() && told_.last().startsWith(QStringLiteral("Data in use|The data are in use at another workstation")),
                 qPrintable(told_.join(u'\n')));
        if (other)
            other->exec("ROLLBACK");

        QVERIFY(other_desk_saves(inst, QStringLiteral("101"), QStringLiteral("from the other desk")));
        f.bar->hooks.addchildbefore = nullptr;
        QTest::mouseClick(f.bar->button(QStringLiteral("cmdTop")), Qt::LeftButton);
        QCOMPARE(f.room(), QStringLiteral("101"));
        QCOMPARE(f.bar->nworkarea()->count(), 2LL);
        f.bar->cmdedit_click();
        QVERIFY(f.bar->editmode());
        QCOMPARE(f.bar->nworkarea()->text(QStringLiteral("descript")).trimmed(), QStringLiteral("from the other desk"));
        f.bar->nworkarea()->replace(QStringLiteral("descript"), QStringLiteral("mine"));
        f.bar->cmdadd_click();
        QVERIFY(!f.bar->editmode());
        QVERIFY(other_desk_saves(inst, QStringLiteral("101"), QStringLiteral("after mine")));
    }

    // Any other error leaving an event: the form's words and the error's own, the record in
    // the error log, and the next event is delivered as ever.
    void other_errors_are_told_with_their_words_data()
    {
        QTest::addColumn<bool>("of_the_store");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("words");
        QTest::newRow("a program error") << false << QStringLiteral("Step not done") << QStringLiteral("no rate for the day");
        QTest::newRow("a store error") << true << QStringLiteral("Nelv - Database") << QStringLiteral("Problem (please undo and retry): 1003");
    }
    void other_errors_are_told_with_their_words()
    {
        QFETCH(bool, of_the_store);
        QFETCH(QString, caption);
        QFETCH(QString, words);
        house_fixture h;
        h.house();
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        room_form f;
        f.start();
        bool later = false;
        QTimer::singleShot(0, f.i_room, [&] {
            if (of_the_store)
                throw db::error(db::errc::io, QStringLiteral("s_room"), {}, QStringLiteral("the file cannot be opened"));
            throw std::runtime_error("no rate for the day");
        });
        QTimer::singleShot(0, &f, [&] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(told_.size(), 1);
        QVERIFY2(told_[0].startsWith(caption + u'|'), qPrintable(told_[0]));
        QVERIFY2(told_[0].contains(words), qPrintable(told_[0]));
        const QString record = read_all(framework::interactive_log_file());
        QVERIFY2(record.contains(QStringLiteral("Program with error: s_room.i_room")), qPrintable(record));
        QVERIFY(!framework::g().run.g_error);
    }
};

// The programs' own application object delivers the events.
int main(int argc, char* argv[])
{
    forms::desk_application app(argc, argv);
    test_event_errors t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "test_event_errors.moc"
