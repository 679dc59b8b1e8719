// The text input box: date hot keys by the hotel day and the user's language, the width
// guard, right alignment, the error colour, and the date strip's one-day buttons.
#include <QStyle>
#include <QtTest>

#include "forms_fixture.h"
#include "framework/forms/nelv_calendar_container.h"
#include "framework/forms/nelv_callback_button.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"

namespace {

// A form over t_room standing on one new record, with boxes for room, arrival and beds.
struct room_form {
    fixture::forms_installation fx;
    nelvform f{QStringLiteral("s_room")};
    nelvtextbox* room;
    nelvtextbox* arrival;
    nelvtextbox* beds;
    room_form()
    {
        db::cursor& c = f.open_table(QStringLiteral("t_room"));
        c.append();
        room = new nelvtextbox(QStringLiteral("i_room"), &f, QStringLiteral("t_room.room"));
        arrival = new nelvtextbox(QStringLiteral("i_arrival"), &f, QStringLiteral("t_room.arrival"));
        beds = new nelvtextbox(QStringLiteral("i_beds"), &f, QStringLiteral("beds"));
        f.start();
        f.refresh_form();
    }
    db::cursor& rooms() { return *f.cursor(QStringLiteral("t_room")); }
};

// A box whose Valid refuses a room number below 100 and counts its steps.
class checked_box : public nelvtextbox {
public:
    using nelvtextbox::nelvtextbox;
    int entered = 0, left = 0;
    bool allow_entry = true;
    bool when() override { return allow_entry; }
    void got_focus() override { ++entered; }
    bool valid() override { return xbase::val(text()) >= xbase::decimal(100); }
    void lost_focus() override { ++left; }
};

}  // namespace

class test_textbox : public QObject {
    Q_OBJECT

private slots:
    void init() { framework::g() = {}; }

    void date_hot_keys_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("keys");        // now, today, tomorrow, yesterday
        QTest::addColumn<QDateTime>("clock");
        QTest::addColumn<QList<QDate>>("dates");
        // 03:00 lies before the default hotel-day change at 05:00: "today" is the day before.
        const QDateTime night(QDate(2026, 3, 10), QTime(3, 0));
        const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0));
        QTest::newRow("english at night") << "E " << "ntwy" << night
                                          << QList<QDate>{{2026, 3, 10}, {2026, 3, 9}, {2026, 3, 10}, {2026, 3, 8}};
        QTest::newRow("english at noon, capitals") << "E " << "NTWY" << noon
                                                   << QList<QDate>{{2026, 3, 10}, {2026, 3, 10}, {2026, 3, 11}, {2026, 3, 9}};
        QTest::newRow("german") << "D " << "jhmg" << noon
                                << QList<QDate>{{2026, 3, 10}, {2026, 3, 10}, {2026, 3, 11}, {2026, 3, 9}};
    }
    void date_hot_keys()
    {
        QFETCH(QString, language);
        QFETCH(QString, keys);
        QFETCH(QDateTime, clock);
        QFETCH(QList<QDate>, dates);
        os::fixed_clock at(clock);
        framework::g().inst.g_language = language;
        room_form r;
        for (int i = 0; i < 4; ++i) {
            r.arrival->clear();
            QTest::keyClick(r.arrival, keys.at(i).toLatin1());
            QCOMPARE(r.arrival->value().as_date().to_qdate(), dates[i]);
        }
        // The other language's letters, and letters in text and number boxes, are typed.
        QVERIFY(r.arrival->hot_key_value(language == "D " ? u't' : u'h').is_null());
        QTest::keyClicks(r.room, "tnwy");
        QCOMPARE(r.room->text(), QStringLiteral("tnwy"));
        QVERIFY(r.beds->hot_key_value(u't').is_null());
    }

    void date_time_hot_keys_take_midnight_of_the_hotel_day()
    {
        os::fixed_clock at(QDateTime(QDate(2026, 3, 10), QTime(3, 30, 15)));
        room_form r;
        r.arrival->value_kind = xbase::kind::datetime;
        const auto t = r.arrival->hot_key_value(u't').as_datetime();
        QCOMPARE(t, xbase::datetime::from_parts(xbase::date::from_ymd(2026, 3, 9)));
        QCOMPARE(r.arrival->hot_key_value(u'n').as_datetime(),
                 xbase::datetime::from_parts(xbase::date::from_ymd(2026, 3, 10), 3, 30, 15));
    }

    // A field of width 9 takes nine characters; the tenth is refused anywhere, Ctrl
    // combinations and Backspace pass; Backspace at the start keeps the box.
    void width_guard()
    {
        room_form r;
        QCOMPARE(r.room->maxLength(), 10);
        QTest::keyClicks(r.room, "ABCDEFGHIJK");
        QCOMPARE(r.room->text(), QStringLiteral("ABCDEFGHI"));
        r.room->setCursorPosition(3);
        QTest::keyClick(r.room, 'x');
        QCOMPARE(r.room->text(), QStringLiteral("ABCDEFGHI"));
        r.room->setSelection(0, 2);
        QTest::keyClick(r.room, 'z');
        QCOMPARE(r.room->text(), QStringLiteral("zCDEFGHI"));
        QTest::keyClick(r.room, Qt::Key_Backspace);
        QCOMPARE(r.room->text(), QStringLiteral("CDEFGHI"));
        r.room->setCursorPosition(0);
        QTest::keyClick(r.room, Qt::Key_Backspace);
        QCOMPARE(r.room->text(), QStringLiteral("CDEFGHI"));
    }

    void align_right_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("padded") << 6 << "12" << "    12";
        QTest::newRow("too long loses the front") << 6 << "1234567" << "234567";
        QTest::newRow("blanks trimmed first") << 4 << " 7 " << "   7";
    }
    void align_right()
    {
        QFETCH(int, width);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        room_form r;
        r.room->alignright = width;
        QVERIFY(forms::input(*r.room, xbase::value(typed)));
        QCOMPARE(r.rooms().text("room"), stored.leftJustified(9));
        // shown without the blanks, so that the box takes a new number typed over it
        QCOMPARE(r.room->text(), stored.trimmed());
        r.f.refresh_form();
        QCOMPARE(r.room->text(), stored.trimmed());
    }

    // The error colour follows nelv1.errorf, by substring as the rules write it.
    void error_colour_follows_the_collected_fields()
    {
        room_form r;
        r.f.nelv1.errorf = QStringLiteral("xroom;beds;");
        r.f.refresh_form();
        QVERIFY(r.room->in_error());
        QVERIFY(r.beds->in_error());
        QVERIFY(!r.arrival->in_error());
        r.f.nelv1.errorf.clear();
        r.f.refresh_form();
        QVERIFY(!r.room->in_error());
    }

    // The keyboard runs the same steps as code: leaving writes the field and runs Valid; a
    // refused Valid keeps the focus; a box whose When refuses passes the focus on.
    void focus_runs_the_steps()
    {
        room_form r;
        auto* checked = new checked_box(QStringLiteral("i_descript"), &r.f, QStringLiteral("descript"));
        auto* next = new nelvtextbox(QStringLiteral("i_kind"), &r.f, QStringLiteral("kind"));
        r.f.refresh_form();
        r.f.show();
        QVERIFY(QTest::qWaitForWindowActive(&r.f));
        checked->setFocus();
        QTRY_VERIFY(checked->hasFocus());
        QCOMPARE(checked->entered, 1);
        QTest::keyClicks(checked, "42");
        next->setFocus();
        QCOMPARE(r.rooms().text("descript").trimmed(), QStringLiteral("42"));
        QTRY_VERIFY(checked->hasFocus());   // refused: back in the box
        QCOMPARE(checked->left, 0);
        QTest::keyClicks(checked, "0");
        next->setFocus();
        QTRY_VERIFY(next->hasFocus());
        QCOMPARE(checked->left, 1);
        checked->allow_entry = false;
        checked->setFocus();
        QTRY_VERIFY(!checked->hasFocus());
        QCOMPARE(checked->entered, 1);
    }

    // A date the calendar lacks is refused where it is typed, and the field keeps what it
    // had; blanks and the format's separators alone are the empty date.
    void impossible_dates_refused_data()
    {
        QTest::addColumn<QString>("format");  // the "date" setting
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("February 30th") << "01" << "02/30/2000" << false;
        QTest::newRow("day before month") << "01" << "31.02.2000" << false;
        QTest::newRow("February 31st, day first") << "04" << "31.02.2000" << false;
        QTest::newRow("no date at all") << "01" << "abc" << false;
        QTest::newRow("no year") << "01" << "12/31" << false;
        QTest::newRow("leap day") << "01" << "02/29/2000" << true;
        QTest::newRow("leap day, day first") << "04" << "29.02.2000" << true;
        QTest::newRow("empty") << "01" << "" << true;
        QTest::newRow("the empty date's shape") << "01" << "  /  /    " << true;
    }
    void impossible_dates_refused()
    {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        framework::g().inst.g_date = format;
        framework::g().run.g_autostart = true;  // the refusal goes to the run log
        room_form r;
        const xbase::date before = xbase::date::from_ymd(2030, 6, 10);
        r.rooms().replace("arrival", xbase::value(before));
        QVERIFY(forms::enter(*r.arrival));
        r.arrival->setText(typed);  // as typed
        QCOMPARE(forms::confirm(*r.arrival), taken);
        QCOMPARE(r.arrival->in_error(), !taken);
        const xbase::date stored = r.rooms().get(r.rooms().field_index("arrival")).as_date();
        if (!taken) {
            QCOMPARE(stored, before);
            QCOMPARE(r.arrival->text(), typed);  // kept for mending
        } else {
            QCOMPARE(stored, typed.trimmed().size() > 8 ? xbase::date::from_ymd(2000, 2, 29) : xbase::date());
        }
    }

    // Whatever date the layer stores comes back from a box unchanged when it is set there (as
    // a macro or another form does) and confirmed, also where the shown year has two digits:
    // date, date-time and date-time shown as its date.
    void every_storable_date_survives_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("century");
        for (const char* century : {"N", "Y"}) {
            const QString c = QString::fromLatin1(century);
            QTest::addRow("first day, century %s", century) << QDate(1, 1, 1) << c;
            QTest::addRow("last day, century %s", century) << QDate(9999, 12, 31) << c;
            QTest::addRow("before the two-digit years, century %s", century) << QDate(1959, 12, 31) << c;
            QTest::addRow("after them, century %s", century) << QDate(2060, 1, 1) << c;
        }
    }
    void every_storable_date_survives()
    {
        QFETCH(QDate, day);
        QFETCH(QString, century);
        framework::g().inst.g_century = century;
        room_form r;
        auto* stamp = new nelvtextbox(QStringLiteral("i_wdate"), &r.f, QStringLiteral("t_room.wdate"));
        auto* day_of = new nelvtextbox(QStringLiteral("i_cdate"), &r.f, QStringLiteral("t_room.cdate"));
        day_of->date_only = true;
        r.f.refresh_form();
        const xbase::date d = xbase::date::from_qdate(day);
        const xbase::datetime t = xbase::datetime::from_parts(d, 13, 45, 7);
        for (const auto& [box, v] : {std::pair<nelvtextbox*, xbase::value>{r.arrival, xbase::value(d)},
                                     {stamp, xbase::value(t)},
                                     {day_of, xbase::value(xbase::datetime::from_parts(d))}}) {
            QVERIFY(forms::enter(*box));
            forms::set(*box, v);
            QVERIFY2(forms::confirm(*box), qPrintable(box->objectName()));
            QCOMPARE(r.rooms().get(box->source_field()), v);
        }
        // what is typed over it is read as typed
        QVERIFY(forms::enter(*r.arrival));
        r.arrival->setText(QStringLiteral("03/04/2031"));
        QVERIFY(forms::confirm(*r.arrival));
        QCOMPARE(r.rooms().get(QStringLiteral("arrival")).as_date(), xbase::date::from_ymd(2031, 3, 4));
    }

    // Control characters never reach a field through a box, whether set by code, pasted or
    // dropped: an escape sequence loses its ESC, line ends, DEL and NUL go.
    void control_characters_dropped()
    {
        room_form r;
        const QString dirty = QStringLiteral("A\x1b[31mB\r\nC\x7f\tD%1E").arg(QChar(u'\0'));
        const QString clean = QStringLiteral("A[31mBCDE");
        QVERIFY(forms::input(*r.room, xbase::value(dirty)));
        QCOMPARE(r.room->text(), clean);
        QCOMPARE(r.rooms().text("room"), clean);
        r.room->clear();
        r.room->insert(QStringLiteral("Ann\x1b\r\nLee"));  // what a paste or a drop puts in
        QCOMPARE(r.room->text(), QStringLiteral("AnnLee"));
        QCOMPARE(r.room->cursorPosition(), 6);
        r.room->setText(QStringLiteral("Bo%1b\x7f").arg(QChar(u'\0')));  // a form's own text
        QVERIFY(forms::confirm(*r.room));
        QCOMPARE(r.rooms().text("room"), QStringLiteral("Bob      "));
    }

    // The strip's one-day buttons run the box's steps; a date-time keeps hour and minute and
    // drops the seconds; disabling or hiding the box takes the strip with it.
    void one_day_buttons()
    {
        room_form r;
        QVERIFY(r.arrival->calendar_button);
        QCOMPARE(r.arrival->calendar_button->objectName(), QStringLiteral("i_arrivalcal_button"));
        QVERIFY(!r.room->calendar_button);
        forms::input(*r.arrival, xbase::value(xbase::date::from_ymd(2026, 2, 28)));
        QTest::mouseClick(r.arrival->calendar_button->date_next, Qt::LeftButton);
        QCOMPARE(r.rooms().get(r.rooms().field_index("arrival")).as_date(), xbase::date::from_ymd(2026, 3, 1));
        QTest::mouseClick(r.arrival->calendar_button->date_prev, Qt::LeftButton);
        QTest::mouseClick(r.arrival->calendar_button->date_prev, Qt::LeftButton);
        QCOMPARE(r.arrival->value().as_date(), xbase::date::from_ymd(2026, 2, 27));

        nelvtextbox stamp(QStringLiteral("i_stamp"), &r.f);
        stamp.value_kind = xbase::kind::datetime;
        stamp.setup();
        stamp.set_value(xbase::datetime::from_parts(xbase::date::from_ymd(2026, 12, 31), 23, 59, 59));
        stamp.calendar_button->callback_button_pressed(1);
        QCOMPARE(stamp.value().as_datetime(), xbase::datetime::from_parts(xbase::date::from_ymd(2027, 1, 1), 23, 59));
        // every strip shows the style's pictures, the second as the first
        for (nelv_calendar_container* strip : {r.arrival->calendar_button, stamp.calendar_button}) {
            const auto same = [&](const QIcon& shown, QStyle::StandardPixmap pix) {
                return !shown.isNull() && shown.pixmap(16, 16).toImage() == strip->style()->standardIcon(pix).pixmap(16, 16).toImage();
            };
            QVERIFY(same(strip->date_next->icon(), QStyle::SP_ArrowUp));
            QVERIFY(same(strip->date_prev->icon(), QStyle::SP_ArrowDown));
            QVERIFY(same(strip->calendar->icon(), QStyle::SP_FileDialogContentsView));
        }

        r.arrival->setEnabled(false);
        QVERIFY(!r.arrival->calendar_button->date_next->isEnabled());
        r.f.show();
        r.arrival->hide();
        QVERIFY(!r.arrival->calendar_button->calendar->isVisible());
    }
};

QTEST_MAIN(test_textbox)
#include "test_textbox.moc"
