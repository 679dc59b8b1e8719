// The record button bar driven by code as other forms drive it: its state table, rights
// denied by code as well as by button, the save of a room with two child tables, the
// duplicate key, and the empty-house order.
#include <QtTest>

#include <sqlite3.h>

#include <functional>

#include <QPushButton>

#include "platform/db/cursor.h"
#include "platform/db/data_stamp.h"
#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "framework/forms/form_page.h"
#include "framework/forms/grid_view.h"
#include "framework/forms/messages.h"
#include "framework/forms/quiet_refresh.h"
#include "framework/forms/rbuttons.h"
#include "sample_form.h"

namespace {

// Answers the bar's questions in the user's place and notes which rows it was asked.
struct answers {
    QStringList asked;
    std::function<int(const QString&)> pick;
    forms::messages::responder before;
    explicit answers(std::function<int(const QString&)> p) : pick(std::move(p))
    {
        framework::g().run.g_autostart = false;
        before = forms::messages::set_responder([this](const forms::question& q) {
            asked << q.row;
            return pick(q.row);
        });
    }
    ~answers()
    {
        forms::messages::set_responder(before);
        framework::g().run.g_autostart = true;
    }
};

struct house : fixture::forms_installation {
    house()
    {
        row("s_firm", {{"org", "001"}, {"firm", "001"}, {"descript", "Seaside Hostel"}});
        row("s_firm", {{"org", "001"}, {"firm", "002"}, {"descript", "City Hostel"}});
        row("s_firm", {{"org", "001"}, {"firm", "003"}, {"descript", "Empty House"}});
        for (const char* r : {"101", "102", "103"})
            row("t_room", {{"org", "001"}, {"firm", "001"}, {"room", r}, {"descript", QStringLiteral("Room %1").arg(r)}});
        row("t_room", {{"org", "001"}, {"firm", "002"}, {"room", "201"}, {"descript", "Room 201"}});
    }
};

bool enabled(const fixture::sample_form& f, const char* button)
{
    return f.bar->button(QString::fromLatin1(button))->isEnabled();
}

QString room(const fixture::sample_form& f)
{
    db::cursor& c = *f.bar->nworkarea();
    return c.eof() ? QStringLiteral("<eof>") : c.text(QStringLiteral("room")).trimmed();
}

long long stored(house& h, const QString& table)
{
    long long n = 0;
    h.s->read_rows(QStringLiteral("SELECT COUNT(*) FROM ") + table, {}, [&](const std::vector<xbase::value>& r) {
        n = r[0].number().to_int();
        return false;
    });
    return n;
}

}  // namespace

class test_nelvbtns : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().run.g_autostart = true;  // questions take their default
        framework::g().user.g_user = QStringLiteral("ANNA      ");
    }

    void states_of_browse_edit_and_add()
    {
        house h;
        fixture::sample_form f;
        f.start();
        auto& b = *f.bar;
        QCOMPARE(room(f), QStringLiteral("101"));
        QVERIFY(!b.editmode());
        QVERIFY(!f.i_descript->isEnabled());
        QVERIFY(enabled(f, "cmdAdd") && enabled(f, "cmdEdit") && enabled(f, "cmdExit"));
        QVERIFY(!enabled(f, "cmdTop") && !enabled(f, "cmdPrev") && enabled(f, "cmdNext"));

        b.cmdedit_click();
        QVERIFY(b.editmode() && !b.addmode() && !b.keymode());
        QVERIFY(f.i_descript->isEnabled());
        QVERIFY(!f.i_room->isEnabled());  // key fields stay closed in an edit
        QVERIFY(!enabled(f, "cmdExit") && !enabled(f, "cmdNext") && !enabled(f, "cmdCopy"));
        QVERIFY(enabled(f, "cmdAdd") && enabled(f, "cmdEdit"));  // save and undo
        QVERIFY(b.nworkarea()->is_locked());
        b.cmdedit_click();
        QVERIFY(!b.editmode());
        QVERIFY(!b.nworkarea()->is_locked());

        b.cmdadd_click();
        QVERIFY(b.editmode() && b.addmode() && b.keymode());
        QVERIFY(f.i_room->isEnabled() && f.i_org->isEnabled());
        QCOMPARE(f.focusobject(), static_cast<QWidget*>(f.i_room));  // the first key that is no house field
        QCOMPARE(f.active_page(), 2);
        QCOMPARE(b.nworkarea()->text("user"), QStringLiteral("ANNA      "));
        QVERIFY(forms::input(*f.i_room, QStringLiteral("104")));
        QVERIFY(forms::input(*f.i_descript, QStringLiteral("New room")));
        b.cmdadd_click();
        QVERIFY(!b.editmode());
        QCOMPARE(room(f), QStringLiteral("104"));
        QVERIFY(!enabled(f, "cmdNext") && !enabled(f, "cmdEnd") && enabled(f, "cmdPrev"));
        QCOMPARE(stored(h, "t_room"), 5);
    }

    // A form worked on hidden (a hidden form of the pool) leaves its buttons' looks waiting
    // until it shows. Whoever asks the bar for a button gets the state a form in plain sight
    // has after the same steps, and the form shows that bar once it shows.
    void a_form_worked_on_hidden_answers_as_one_in_sight()
    {
        house h;
        fixture::sample_form plain, hidden;
        forms::set_worked_hidden(hidden, true);
        auto* copies = new rbuttons(hidden.record);  // the bar's buttons copied on the record page
        hidden.record->layout()->addWidget(copies);
        const auto copied = [&] {
            return QStringList{copies->b1->text(), copies->b2->text(), copies->b3->text()} << QString::number(copies->b1->isEnabled()) +
                   QString::number(copies->b2->isEnabled()) + QString::number(copies->b3->isEnabled());
        };
        const char* const names[] = {"cmdAdd", "cmdEdit", "cmdCopy", "cmdDelete", "cmdTop", "cmdPrev",
                                     "cmdNext", "cmdEnd", "cmdExit", "cmdpr2", "cmdpv2"};
        // each button's state and face, asked of the bar or read off the widgets as they are
        const auto looks = [&](fixture::sample_form& f, bool asked) {
            QStringList out;
            for (const char* n : names) {
                const QString name = QString::fromLatin1(n);
                const QPushButton* b = asked ? f.bar->button(name) : f.bar->findChild<QPushButton*>(name);
                out << name + (b->isEnabled() ? QStringLiteral(" on ") : QStringLiteral(" off ")) + b->text();
            }
            out << (f.bar->editmode() ? QStringLiteral("editing") : QStringLiteral("browsing"));
            out << (f.pages->isTabEnabled(0) ? QStringLiteral("list tab on") : QStringLiteral("list tab off"));
            return out;
        };
        const std::vector<std::pair<const char*, std::function<void(nelvbtns&)>>> road = {
            {"start", [](nelvbtns&) {}},
            {"last", [](nelvbtns& b) { b.cmdend_click(); }},
            {"previous", [](nelvbtns& b) { b.cmdprev_click(); }},
            {"edit", [](nelvbtns& b) { b.cmdedit_click(); }},
            {"undo", [](nelvbtns& b) { b.cmdedit_click(true); }},
            {"add", [](nelvbtns& b) { b.cmdadd_click(); }},
            {"undo of the add", [](nelvbtns& b) { b.cmdedit_click(true); }},
            {"first", [](nelvbtns& b) { b.cmdtop_click(); }},
            {"edit again", [](nelvbtns& b) { b.cmdedit_click(); }},
        };
        std::vector<QStringList> seen;
        plain.start();
        for (const auto& [step, act] : road) {
            act(*plain.bar);
            seen.push_back(looks(plain, true));
        }
        plain.bar->cmdedit_click(true);  // its lock goes before the other form edits the record
        const QStringList undone = looks(plain, true);
        hidden.start();
        QVERIFY(forms::worked_hidden(hidden));
        const QStringList copied_at_start = copied();
        for (size_t i = 0; i < road.size(); ++i) {
            road[i].second(*hidden.bar);
            if (i + 1 == road.size())
                QVERIFY(looks(hidden, false) != seen[i]);  // in edit mode: the widgets still show browsing
            // (the print buttons wait for the list layout's lookup at the showing, list_print)
            const auto but_print = [](QStringList l) {
                l.removeIf([](const QString& x) { return x.startsWith(QLatin1String("cmdp")) || x.startsWith(QLatin1String("list tab")); });
                return l;
            };
            QCOMPARE(but_print(looks(hidden, true)), but_print(seen[i]));
        }
        QCOMPARE(copied(), copied_at_start);  // the copies wait as well
        hidden.show();
        QVERIFY(!forms::worked_hidden(hidden));
        QCOMPARE(looks(hidden, false), seen.back());
        const QPushButton* edit = hidden.bar->button(QStringLiteral("cmdEdit"));
        QCOMPARE(copies->b2->text(), edit->text());  // undo
        QVERIFY(copies->b1->isEnabled() && copies->b2->isEnabled() && !copies->b3->isEnabled());
        hidden.bar->cmdedit_click(true);
        QCOMPARE(looks(hidden, false), undone);  // in sight: applied at once
    }

    // A save on a hidden form whose controls' states are held (the pool's quick
    // reservation) leaves the steps to the record's neighbours to whoever asks: the moves'
    // buttons, the ends and the form once it shows answer as a form in sight after the same
    // save, and the pointer stays on the saved record.
    void held_save_answers_its_ends_as_one_in_sight_data()
    {
        QTest::addColumn<int>("steps_back");  // from the house's last room
        QTest::addColumn<QString>("asked");
        for (int back : {0, 1, 2})
            for (const char* asked : {"buttons", "ends", "shown"})
                QTest::addRow("%d back, %s", back, asked) << back << QString::fromLatin1(asked);
    }
    void held_save_answers_its_ends_as_one_in_sight()
    {
        QFETCH(int, steps_back);
        QFETCH(QString, asked);
        house h;
        const auto save_at = [&](fixture::sample_form& f, bool held) {
            f.bar->cmdend_click();
            for (int i = 0; i < steps_back; ++i)
                f.bar->cmdprev_click();
            f.bar->cmdedit_click();
            QVERIFY(forms::input(*f.i_descript, QStringLiteral("Saved")));
            f.bar->hold_control_states(held);
            f.bar->cmdadd_click();
            f.bar->hold_control_states(false, false);
            QVERIFY(!f.bar->editmode());
        };
        const auto looks = [](fixture::sample_form& f, bool read_off) {
            QStringList out{room(f)};
            for (const char* n : {"cmdTop", "cmdPrev", "cmdNext", "cmdEnd"}) {
                const QString name = QString::fromLatin1(n);
                const QPushButton* b = read_off ? f.bar->findChild<QPushButton*>(name) : f.bar->button(name);
                out << name + (b->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
            }
            return out << QStringLiteral("top %1 end %2").arg(f.bar->topfile()).arg(f.bar->endfile());
        };
        QStringList seen;
        {
            fixture::sample_form plain;
            plain.start();
            save_at(plain, false);
            seen = looks(plain, false);
        }
        fixture::sample_form hidden;
        forms::set_worked_hidden(hidden, true);
        hidden.start();
        save_at(hidden, true);
        QCOMPARE(room(hidden), seen.front());
        if (asked == u"ends") {
            const QString first = QStringLiteral("top %1 end %2").arg(hidden.bar->topfile()).arg(hidden.bar->endfile());
            QCOMPARE(first, seen.back());
            QCOMPARE(looks(hidden, false), seen);
        } else if (asked == u"shown") {
            hidden.show();
            QCOMPARE(looks(hidden, true), seen);
        } else {
            QCOMPARE(looks(hidden, false), seen);
        }
        QCOMPARE(stored(h, "t_room"), 4);
    }

    // An add for a page leaves the controls to the page its caller shows at once: until
    // then they stand as they stood, and the page's activation gives them what the add's
    // own refresh gives (values, edit states, the focus input and the key).
    void add_for_page_leaves_the_controls_to_the_page()
    {
        house h;
        const auto controls = [](fixture::sample_form& f) {
            QStringList out;
            for (nelvtextbox* t : {f.i_org, f.i_firm, f.i_room, f.i_descript})
                out << t->objectName() + u'=' + t->text() + (t->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
            out << (f.focusobject() ? f.focusobject()->objectName() : QStringLiteral("no focus")) << f.bar->primarykey();
            return out;
        };
        QStringList added;
        {
            fixture::sample_form plain;
            plain.start();
            plain.bar->cmdadd_click();
            QVERIFY(plain.bar->addmode());
            added = controls(plain);
            plain.bar->cmdedit_click(true);
        }
        fixture::sample_form f;
        f.start();
        const QStringList browsing = controls(f);
        f.bar->add_for_page();
        QVERIFY(f.bar->editmode() && f.bar->addmode());
        QCOMPARE(controls(f), browsing);
        f.pages->set_active_page(forms::record_page);
        QCOMPARE(controls(f), added);
        f.bar->cmdedit_click(true);
        QVERIFY(!f.bar->editmode());
        // the add after it refreshes the controls itself again
        f.bar->cmdadd_click();
        QVERIFY(f.i_room->isEnabled() && f.i_descript->isEnabled());
        QCOMPARE(f.i_org->text(), QStringLiteral("001"));
        f.bar->cmdedit_click(true);
    }

    // On a form worked on hidden a page turned to keeps what its inputs showed, and a page
    // activated alone opens its own inputs for the bar's mode and shows their fields while
    // the other pages' inputs wait for a whole activation. In sight both activate the page
    // as ever.
    void page_turned_to_or_activated_alone()
    {
        house h;
        for (const bool hidden : {true, false}) {
            fixture::sample_form f;
            auto* copy = new nelvtextbox(QStringLiteral("i_descript3"), f.pages->add_page(), QStringLiteral("t_room.descript"));
            f.start();
            if (hidden)
                forms::set_worked_hidden(f, true);
            else
                f.show();
            f.bar->cmdedit_click();
            db::cursor& c = *f.bar->nworkarea();
            const auto shown = [](nelvtextbox* b) { return b->text().trimmed(); };
            const QString room = hidden ? QStringLiteral("Room 101") : QStringLiteral("Turned");
            c.replace(QStringLiteral("descript"), QStringLiteral("Turned"));
            QVERIFY(f.pages->turn_to_page(3));
            QCOMPARE(f.active_page(), 3);
            QCOMPARE(shown(copy), room);
            QCOMPARE(shown(f.i_descript), room);

            c.replace(QStringLiteral("descript"), QStringLiteral("Alone"));
            copy->disabled = f.i_descript->disabled = true;
            QVERIFY(f.pages->activate_page_alone(3));
            QCOMPARE(shown(copy), QStringLiteral("Alone"));
            QVERIFY(!copy->isEnabled());
            QCOMPARE(shown(f.i_descript), hidden ? room : QStringLiteral("Alone"));
            QCOMPARE(f.i_descript->isEnabled(), hidden);
            QVERIFY(f.pages->set_active_page(2));
            QCOMPARE(shown(f.i_descript), QStringLiteral("Alone"));
            QVERIFY(!f.i_descript->isEnabled());
            f.bar->cmdedit_click(true);
        }
    }

    void navigation_stays_in_the_house()
    {
        house h;
        fixture::sample_form f;
        f.start();
        auto& b = *f.bar;
        b.cmdend_click();
        QCOMPARE(room(f), QStringLiteral("103"));
        QVERIFY(!enabled(f, "cmdNext") && !enabled(f, "cmdEnd"));  // room 201 of the next house follows
        b.cmdnext_click();                                         // refused like a click on a disabled button
        QCOMPARE(room(f), QStringLiteral("103"));
        b.cmdprev_click();
        QCOMPARE(room(f), QStringLiteral("102"));
        QVERIFY(enabled(f, "cmdPrev") && enabled(f, "cmdNext") && enabled(f, "cmdTop") && enabled(f, "cmdEnd"));
        b.cmdtop_click();
        QCOMPARE(room(f), QStringLiteral("101"));
        QVERIFY(!enabled(f, "cmdPrev") && !enabled(f, "cmdTop") && enabled(f, "cmdNext"));
    }

    void rights_are_checked_where_the_action_runs_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("button");
        QTest::newRow("no add") << 1 << "cmdAdd";
        QTest::newRow("no edit") << 2 << "cmdEdit";
        QTest::newRow("no copy") << 3 << "cmdCopy";
        QTest::newRow("no delete") << 4 << "cmdDelete";
    }
    void rights_are_checked_where_the_action_runs()
    {
        QFETCH(int, right);
        QFETCH(QString, button);
        house h;
        auto& u = framework::g().user;
        u.g_r01 = right == 1;
        u.g_r02 = right == 2;
        u.g_r03 = right == 3;
        u.g_r04 = right == 4;
        fixture::sample_form f;
        f.start();
        auto& b = *f.bar;
        QVERIFY(!b.button(button)->isEnabled());
        if (button == "cmdAdd")
            b.cmdadd_click();
        else if (button == "cmdEdit")
            b.cmdedit_click();
        else if (button == "cmdCopy")
            b.cmdcopy_click();
        else
            b.cmddelete_click();
        QVERIFY(!b.editmode());
        QCOMPARE(stored(h, "t_room"), 4);
        QCOMPARE(room(f), QStringLiteral("101"));
        if (right == 1) {
            // In edit mode the add button is the save button, whatever the add right.
            b.cmdedit_click();
            QVERIFY(b.editmode() && enabled(f, "cmdAdd"));
            b.cmdadd_click();
            QVERIFY(!b.editmode());
        }
    }

    void own_record_rule()
    {
        house h;
        framework::g().user.g_userown = true;
        fixture::sample_form f;
        f.start();
        f.bar->cmdedit_click();  // written by nobody: another user's record
        QVERIFY(!f.bar->editmode());
        f.bar->cmddelete_click();
        QCOMPARE(stored(h, "t_room"), 4);
    }

    void own_records_may_be_deleted_within_the_hour_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("minutes_ago");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("own, 59 minutes") << "ANNA" << 59 << true;
        QTest::newRow("own, 60 minutes") << "ANNA" << 60 << false;
        QTest::newRow("another user's") << "BERT" << 5 << false;
    }
    void own_records_may_be_deleted_within_the_hour()
    {
        QFETCH(QString, writer);
        QFETCH(int, minutes_ago);
        QFETCH(bool, deleted);
        os::fixed_clock clock(fixture::qt_at(2024, 5, 1, 12, 0));
        house h;
        const xbase::datetime written =
            xbase::datetime::from_qdatetime(fixture::qt_at(2024, 5, 1, 12, 0).addSecs(-60 * minutes_ago));
        h.s->execute("UPDATE t_room SET user = ?, wdate = ? WHERE room = ?",
                     {xbase::value(writer), xbase::value(written), xbase::value(QStringLiteral("101"))});
        framework::g().user.g_userown = true;
        fixture::sample_form f;
        f.start();
        QCOMPARE(room(f), QStringLiteral("101"));
        f.bar->cmddelete_click();
        QCOMPARE(stored(h, "t_room"), deleted ? 3 : 4);
        QCOMPARE(room(f), deleted ? QStringLiteral("102") : QStringLiteral("101"));  // the one that followed
    }

    // Another desk deletes the record shown: the refused edit leaves the form in browse on a
    // neighbour of the house, never on the deleted row (the house's first, a middle one, the
    // last before the next house's rows).
    void edit_of_a_record_deleted_meanwhile_stays_in_browse_data()
    {
        QTest::addColumn<int>("steps");  // from the house's first room
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("after");
        QTest::newRow("first") << 0 << QStringLiteral("101") << QStringLiteral("102");
        QTest::newRow("middle") << 1 << QStringLiteral("102") << QStringLiteral("101");
        QTest::newRow("last") << 2 << QStringLiteral("103") << QStringLiteral("102");
    }
    void edit_of_a_record_deleted_meanwhile_stays_in_browse()
    {
        QFETCH(int, steps);
        QFETCH(QString, deleted);
        QFETCH(QString, after);
        house h;
        fixture::sample_form f;
        f.start();
        for (int i = 0; i < steps; ++i)
            f.bar->cmdnext_click();
        QCOMPARE(room(f), deleted);
        h.s->execute("DELETE FROM t_room WHERE room = ?", {xbase::value(deleted)});
        f.bar->cmdedit_click();
        QVERIFY(!f.bar->editmode());
        QVERIFY(!f.bar->nworkarea()->is_locked());
        QVERIFY(!f.bar->nworkarea()->is_deleted());
        QCOMPARE(room(f), after);
        // the bar's ends are those of the record landed on, among the house's rows left
        QCOMPARE(enabled(f, "cmdPrev"), steps == 2);
        QCOMPARE(enabled(f, "cmdNext"), steps < 2);
        f.bar->navrefresh();  // a refresh on a shown record stays on it
        QCOMPARE(room(f), after);
        QCOMPARE(enabled(f, "cmdPrev"), steps == 2);
        QCOMPARE(enabled(f, "cmdNext"), steps < 2);
    }

    // A form whose refresh asks nobody is refreshed under the navigation's read: the step
    // shows what another desk stored before it, and an adjustment that fails is told with
    // no lock of the files held (another desk stores while the clerk reads the message).
    void quiet_refresh_under_the_navigations_read()
    {
        house h;
        fixture::sample_form f;
        forms::set_refresh_asks_nobody(f);
        f.start();
        f.pages->setCurrentIndex(1);
        int adjusted = 0;
        f.bar->hooks.childrenadjust = [&] { ++adjusted; };
        h.s->execute("UPDATE t_room SET descript = ? WHERE room = ?", {xbase::value(QStringLiteral("Stored elsewhere")), xbase::value(QStringLiteral("102"))});
        f.bar->cmdnext_click();
        QCOMPARE(room(f), QStringLiteral("102"));
        QCOMPARE(f.i_descript->value().text().trimmed(), QStringLiteral("Stored elsewhere"));
        QVERIFY(adjusted > 0);

        bool stored_meanwhile = false;
        answers a([&](const QString&) {
            h.s->set_lock_timeout(200);
            try {
                h.s->execute("UPDATE t_room SET descript = ? WHERE room = ?", {xbase::value(QStringLiteral("While told")), xbase::value(QStringLiteral("101"))});
                stored_meanwhile = true;
            } catch (const db::error&) {
            }
            return 1;
        });
        f.bar->hooks.childrenadjust = [] { throw db::error(db::errc::refused, "t_room", "", "adjustment refused"); };
        f.bar->cmdnext_click();
        QCOMPARE(room(f), QStringLiteral("103"));
        QVERIFY(f.bar->last_error());
        QCOMPARE(a.asked.size(), 1);
        QVERIFY(stored_meanwhile);
        QCOMPARE(f.i_descript->value().text().trimmed(), QStringLiteral("Room 103"));  // refreshed all the same
    }

    void undo_of_an_add_returns_to_the_record_before()
    {
        house h;
        fixture::sample_form f;
        f.start();
        f.bar->cmdnext_click();
        f.bar->cmdadd_click();
        QVERIFY(forms::input(*f.i_room, QStringLiteral("150")));
        f.bar->cmdedit_click(true);  // undo without the question
        QVERIFY(!f.bar->editmode());
        QCOMPARE(room(f), QStringLiteral("102"));
        QVERIFY(!f.cursor("t_room")->has_pending());

        f.bar->cmdcopy_click();  // a copy keeps the fields but the number, and opens the key
        QVERIFY(f.bar->addmode() && f.i_room->isEnabled());
        QCOMPARE(f.i_descript->value().text().trimmed(), QStringLiteral("Room 102"));
        QVERIFY(f.bar->nworkarea()->recno() < 0);
    }

    // A room with a bed and a note: the note's key exists already, so the commit fails at
    // the second child table and nothing of the room or its bed is written.
    void failed_commit_of_the_second_child_writes_nothing()
    {
        house h;
        h.row("t_note", {{"org", "001"}, {"firm", "001"}, {"room", "105"}, {"text", "stored before"}});
        fixture::sample_form f;
        f.start();
        auto& b = *f.bar;
        QString note_room = QStringLiteral("105");
        b.hooks.children = [&] {
            db::cursor& bed = *f.cursor("t_bed");
            if (bed.pending_rows().empty()) {
                bed.append();
                bed.replace("org", "001");
                bed.replace("firm", "001");
                bed.replace("room", "105");
                bed.replace("bed", "A");
            }
            db::cursor& note = *f.cursor("t_note");
            if (note.pending_rows().empty())
                note.append();
            note.replace("org", "001");
            note.replace("firm", "001");
            note.replace("room", note_room);
            note.replace("text", "new");
        };
        b.cmdadd_click();
        QVERIFY(forms::input(*f.i_room, QStringLiteral("105")));
        b.cmdadd_click();
        QVERIFY(b.editmode() && b.addmode());
        QCOMPARE(stored(h, "t_room"), 4);
        QCOMPARE(stored(h, "t_bed"), 0);
        QCOMPARE(stored(h, "t_note"), 1);
        QVERIFY(f.cursor("t_room")->has_pending() && f.cursor("t_bed")->has_pending());

        note_room = QStringLiteral("106");  // the cause is gone: the second save succeeds
        b.cmdadd_click();
        QVERIFY(!b.editmode());
        QCOMPARE(stored(h, "t_room"), 5);
        QCOMPARE(stored(h, "t_bed"), 1);
        QCOMPARE(stored(h, "t_note"), 2);
    }

    void an_error_in_a_hook_stops_the_save()
    {
        house h;
        fixture::sample_form f;
        f.start();
        auto& b = *f.bar;
        b.hooks.children = [] { throw db::error(db::errc::refused, "t_bed", "", "bed rule refused"); };
        b.cmdedit_click();
        QVERIFY(forms::input(*f.i_descript, QStringLiteral("Changed")));
        b.cmdadd_click();
        QVERIFY(b.editmode());
        QVERIFY(f.cursor("t_room")->has_pending());
        b.hooks.children = {};
        b.cmdadd_click();
        QVERIFY(!b.editmode());
    }

    void duplicate_key_with_and_without_its_rule_data()
    {
        QTest::addColumn<bool>("rule");
        QTest::addColumn<QString>("message");
        QTest::newRow("dupkey rule") << true << "Room number in use";
        QTest::newRow("no rule") << false << "This key exists already.";
    }
    void duplicate_key_with_and_without_its_rule()
    {
        QFETCH(bool, rule);
        QFETCH(QString, message);
        house h;
        h.label("FC", "", "", "msgdupkey", "", {{"errorm", "This key exists already."}});
        if (rule) {
            h.rule("", "", "dupkey", {{"range", "Y"}, {"afrom", "Y"}, {"ato", "Y"}});
            h.message("", "", "dupkey", "Room number in use");
        }
        fixture::sample_form f;
        f.start();
        auto& b = *f.bar;
        b.cmdadd_click();
        QVERIFY(forms::input(*f.i_room, QStringLiteral("102")));
        b.cmdadd_click();
        QVERIFY(b.editmode());
        QCOMPARE(b.last_findings(), message);
        QVERIFY(f.i_room->in_error());  // one way, with or without the rule: the key's controls marked
        QCOMPARE(stored(h, "t_room"), 4);
        QVERIFY(forms::input(*f.i_room, QStringLiteral("109")));
        b.cmdadd_click();
        QVERIFY(!b.editmode());
        QVERIFY(b.last_findings().isEmpty());
        QVERIFY(!f.i_room->in_error());
    }

    // Another workstation holds the room: the bar asks whether to try again until the user
    // gives up; a hidden form gives up at once without asking.
    void locked_record_is_retried_on_request()
    {
        house h;
        db::session other(h.inst);
        db::cursor& theirs = other.open("t_room");
        theirs.set_order("lkey");
        theirs.seek(QStringLiteral("001001101"));
        QVERIFY(theirs.lock());

        fixture::sample_form f;
        f.session().set_lock_timeout(50);
        f.start();
        f.show();
        int tries = 0;
        answers a([&](const QString&) { return ++tries < 3 ? 1 : 2; });
        f.bar->cmdedit_click();
        QCOMPARE(a.asked, (QStringList{"msgbox02", "msgbox02", "msgbox02"}));
        QVERIFY(!f.bar->editmode());

        a.asked.clear();
        a.pick = [&](const QString&) {
            theirs.unlock();  // the other user lets go while the question is open
            return 1;
        };
        f.bar->cmdedit_click();
        QCOMPARE(a.asked, QStringList{"msgbox02"});
        QVERIFY(f.bar->editmode());
        f.bar->cmdedit_click();

        QVERIFY(theirs.lock());
        f.hide();
        a.asked.clear();
        f.bar->cmdedit_click();
        QVERIFY(a.asked.isEmpty());
        QVERIFY(!f.bar->editmode());
    }

    void closing_in_edit_mode_asks_first()
    {
        house h;
        fixture::sample_form f;
        f.start();
        f.show();
        f.bar->cmdedit_click();
        QVERIFY(forms::input(*f.i_descript, QStringLiteral("Changed")));
        {
            answers keep([](const QString&) { return 2; });
            QVERIFY(!f.close());
            QCOMPARE(keep.asked, QStringList{"msgclose"});
            QVERIFY(f.bar->editmode() && f.cursor("t_room")->has_pending());
        }
        {
            answers discard([](const QString&) { return 1; });
            QVERIFY(f.close());
        }
        QVERIFY(!f.cursor("t_room")->has_pending());
        QVERIFY(!f.bar->editmode());
        QCOMPARE(h.s->kept_rows("SELECT descript FROM t_room WHERE room = '101'", {})[0][0].text().trimmed(),
                 QStringLiteral("Room 101"));

        // Unattended nobody is asked: the changes are discarded and logged.
        fixture::sample_form g;
        g.start();
        g.bar->cmdedit_click();
        QVERIFY(forms::input(*g.i_descript, QStringLiteral("Changed")));
        QVERIFY(g.close());
        QVERIFY(!g.cursor("t_room")->has_pending());
    }

    // Two workstations add the same room at once: neither sees the other's unsaved row, and
    // when the second save comes after the first one's duplicate check (here: a form without
    // that check) the table's unique key refuses it; it stays in add mode with its changes.
    void the_same_new_key_from_two_workstations()
    {
        house h;
        fixture::sample_form first, second;
        second.KeyCheck.clear();
        first.start();
        second.start();
        for (fixture::sample_form* f : {&first, &second}) {
            f->bar->cmdadd_click();
            QVERIFY(forms::input(*f->i_room, QStringLiteral("110")));
        }
        first.bar->cmdadd_click();
        QVERIFY(!first.bar->editmode());
        second.bar->cmdadd_click();
        QVERIFY(second.bar->editmode() && second.bar->addmode());
        // refused by the commit, reported as any duplicate key: in the list, the key marked
        QVERIFY(!second.bar->last_findings().isEmpty());
        QVERIFY(second.i_room->in_error());
        QVERIFY(second.cursor("t_room")->has_pending());
        QCOMPARE(stored(h, "t_room"), 5);
    }

    // A move reads its step and the refresh of the record it lands on in one read
    // transaction: no read of the step runs in a transaction of its own, and a positioning
    // handed to the refresh runs inside the refresh's.
    void a_move_and_its_refresh_read_in_one_transaction()
    {
        house h;
        for (int r = 300; r < 400; ++r)
            h.row("t_room", {{"org", "001"}, {"firm", "001"}, {"room", QString::number(r)}, {"descript", QStringLiteral("Room %1").arg(r)}});
        fixture::sample_form f;
        f.start();
        auto& b = *f.bar;
        sqlite3* db = db::detail::access::of(f.session()).conn->handle();
        struct seen {
            sqlite3* db;
            QStringList alone;
        } s{db, {}};
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void* into, void* stmt, void*) {
                auto* v = static_cast<seen*>(into);
                const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
                if (sql.startsWith(QStringLiteral("SELECT")) && sqlite3_get_autocommit(v->db))
                    v->alone << sql;
                return 0;
            },
            &s);
        // the far ends and back: each step reads a window the cursor did not hold
        for (auto click : {&nelvbtns::cmdend_click, &nelvbtns::cmdtop_click, &nelvbtns::cmdend_click, &nelvbtns::cmdprev_click}) {
            (b.*click)();
            QVERIFY2(s.alone.isEmpty(), qPrintable(s.alone.join(QStringLiteral(" | "))));
        }
        QCOMPARE(room(f), QStringLiteral("398"));
        unsigned long long inside = 0;
        b.navrefresh_after([&] {
            inside = db::read_transaction_number(f.session());
            f.bar->nworkarea()->go_top();
        });
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        QVERIFY(inside != 0);
        QCOMPARE(room(f), QStringLiteral("101"));
        QVERIFY(!enabled(f, "cmdPrev") && enabled(f, "cmdNext"));
    }

    void empty_house_order()
    {
        house h;
        framework::g().user.g_userorg = QStringLiteral("001");
        framework::g().user.g_userfirm = QStringLiteral("003");
        fixture::sample_form f;
        f.start();
        auto& b = *f.bar;
        db::cursor& c = *b.nworkarea();
        QCOMPARE(c.order(), QStringLiteral("no"));
        QVERIFY(c.eof());
        for (const char* n : {"cmdTop", "cmdPrev", "cmdNext", "cmdEnd", "cmdEdit", "cmdCopy", "cmdDelete"})
            QVERIFY2(!enabled(f, n), n);
        QVERIFY(enabled(f, "cmdAdd"));

        b.cmdadd_click();  // undo of an add returns to the empty list
        b.cmdedit_click();
        QVERIFY(!b.editmode());
        QCOMPARE(c.order(), QStringLiteral("no"));
        QVERIFY(c.eof());

        b.cmdadd_click();
        QCOMPARE(c.text("firm"), QStringLiteral("003"));
        QVERIFY(forms::input(*f.i_room, QStringLiteral("301")));
        b.cmdadd_click();
        QVERIFY(!b.editmode());
        QCOMPARE(c.order().toLower(), QStringLiteral("lkey"));
        QCOMPARE(room(f), QStringLiteral("301"));
        QVERIFY(enabled(f, "cmdEdit") && !enabled(f, "cmdNext"));

        b.cmddelete_click();  // the only room of the house: the empty list again
        QCOMPARE(c.order(), QStringLiteral("no"));
        QCOMPARE(stored(h, "t_room"), 4);
    }
};

QTEST_MAIN(test_nelvbtns)
#include "test_nelvbtns.moc"
