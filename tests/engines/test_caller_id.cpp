// Caller identification on the line simulator: the numbers taken, the key of a number in
// the indexed form (the number bound to the expression's field), the guests found on both
// stores, the stay chosen, and the calls: ringing, answered, repeated events, the limit of
// windows per call, a call that ends unanswered and a hostile number.
#include <QtTest>

#include "engines/guests/caller_id.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/telephone_line_sim.h"

using fixtures::house_fixture;
using fixtures::ymd;

namespace {

const QString strip = QStringLiteral("STRTRAN(STRTRAN(phone, ' ', ''), '-', '')");

struct recorder : engines::guests::caller_actions {
    QStringList done;
    bool has_stay = true;
    bool open_guest(const engines::guests::found_guest& g, int page, int shown) override
    {
        done << QStringLiteral("G%1 p%2 @%3").arg(g.guest.trimmed()).arg(page).arg(shown);
        return true;
    }
    bool open_stay(const engines::guests::found_guest& g, int page, bool beside, int shown) override
    {
        if (!has_stay)
            return false;
        done << QStringLiteral("R%1 p%2%3 @%4").arg(g.guest.trimmed()).arg(page).arg(beside ? "+" : "").arg(shown);
        return true;
    }
    void too_many(int showmax, const QString& number) override
    {
        done << QStringLiteral("max %1 %2").arg(showmax).arg(number);
    }
};

}  // namespace

class test_caller_id : public QObject {
    Q_OBJECT

private slots:
    void numbers_taken_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("taken");
        QTest::newRow("digits") << QStringLiteral("030123456") << true;
        QTest::newRow("plus, star, hash") << QStringLiteral("+49*31#") << true;
        QTest::newRow("32 digits") << QString(32, u'9') << true;
        QTest::newRow("33 digits") << QString(33, u'9') << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blank inside") << QStringLiteral("030 123") << false;
        QTest::newRow("quote and statement") << QStringLiteral("1') OR .T. OR ('") << false;
        QTest::newRow("letters") << QStringLiteral("ANONYMOUS") << false;
    }
    void numbers_taken()
    {
        QFETCH(QString, number);
        QFETCH(bool, taken);
        QCOMPARE(engines::guests::valid_caller_number(number), taken);
        QCOMPARE(engines::guests::caller_key(strip, QStringLiteral("phone"), number).has_value(), taken);
    }

    void key_of_a_number()
    {
        QCOMPARE(engines::guests::caller_key(strip, QStringLiteral("phone"), QStringLiteral("030123")),
                 QStringLiteral("030123").leftJustified(20));
        // the field's name in any case, the number bound as its value
        QCOMPARE(engines::guests::caller_key(QStringLiteral("RIGHT(PHONE, 4)"), QStringLiteral("phone"), QStringLiteral("030123")),
                 QStringLiteral("0123").leftJustified(20));
        QCOMPARE(engines::guests::caller_key(QStringLiteral("phone +"), QStringLiteral("phone"), QStringLiteral("1")),
                 std::nullopt);  // an expression that cannot be read
    }

    void guests_found()
    {
        house_fixture h;
        h.guest(house_fixture::guest_no(1), {}, {{QStringLiteral("phone"), QStringLiteral("030 123-45")}});
        h.guest(house_fixture::guest_no(2), {}, {{QStringLiteral("phone"), QStringLiteral("030-12345")}});
        h.guest(house_fixture::guest_no(3), {}, {{QStringLiteral("phone"), QStringLiteral("030 999")}});
        h.guest(house_fixture::guest_no(4), {}, {{QStringLiteral("phone2"), QStringLiteral("03012345")}});
        h.insert(QStringLiteral("s_guest"), {{QStringLiteral("org"), QStringLiteral("002")},
                                             {QStringLiteral("firm"), QStringLiteral("001")},
                                             {QStringLiteral("guest"), house_fixture::guest_no(5)},
                                             {QStringLiteral("phone"), QStringLiteral("03012345")}});
        const auto names = [](const std::vector<engines::guests::found_guest>& f) {
            QStringList n;
            for (const auto& g : f)
                n << g.org + g.guest.trimmed();
            return n;
        };
        const framework::house_key here(h.org(), h.firm());
        QCOMPARE(names(engines::guests::find_callers(h.session(), strip, QStringLiteral("phone"), QStringLiteral("03012345"), here,
                                            false)),
                 (QStringList{QStringLiteral("0011"), QStringLiteral("0012")}));
        QCOMPARE(names(engines::guests::find_callers(h.session(), strip, QStringLiteral("phone"), QStringLiteral("03012345"), here,
                                            true)),
                 (QStringList{QStringLiteral("0011"), QStringLiteral("0012"), QStringLiteral("0025")}));
        QCOMPARE(names(engines::guests::find_callers(h.session(), QString(strip).replace(QStringLiteral("phone"), QStringLiteral("phone2")),
                                            QStringLiteral("phone2"), QStringLiteral("03012345"), here, false)),
                 QStringList{QStringLiteral("0014")});
        QVERIFY(engines::guests::find_callers(h.session(), strip, QStringLiteral("phone"), QStringLiteral("1' OR '1"), here, true)
                    .empty());
    }

    // The tags phone and phone2: built at level 30 only, kept by the writes of every program
    // (a cursor opened before the build, another installation object, a session opened
    // after), kept over a start, and found through as the walk finds; removed again.
    void phone_tags()
    {
        house_fixture h;
        h.guest(house_fixture::guest_no(1), {}, {{QStringLiteral("phone"), QStringLiteral("030 123-45")}});
        h.guest(house_fixture::guest_no(2), {}, {{QStringLiteral("phone"), QStringLiteral("030 999")}});
        const framework::house_key here(h.org(), h.firm());
        db::session& a = h.session();
        // another program on the same installation
        const auto other_inst = std::make_shared<db::installation>(h.installation()->root(), h.installation()->schema_ptr(),
                                                                   h.installation()->shared_folder());
        db::session b(other_inst);
        const QString phone = QStringLiteral("phone");

        // refusals leave no tag behind
        QVERIFY(engines::guests::build_phone_tag(b, phone, strip, QStringLiteral("20")).contains(QStringLiteral("level 30")));
        QVERIFY(!engines::guests::build_phone_tag(b, QStringLiteral("email"), strip, QStringLiteral("30")).isEmpty());
        QVERIFY(!engines::guests::build_phone_tag(b, phone, QStringLiteral("phone +"), QStringLiteral("30")).isEmpty());
        QVERIFY(engines::guests::phone_tag(a, phone).isEmpty());

        QCOMPARE(engines::guests::build_phone_tag(b, phone, strip, QStringLiteral("30")), QString());
        QCOMPARE(engines::guests::phone_tag(a, phone), engines::guests::phone_tag_key(strip));
        // a start of a program keeps the tag and builds nothing again
        const db::update_report start = db::installation(h.installation()->root(), h.installation()->schema_ptr(),
                                                         h.installation()->shared_folder())
                                            .create_or_update();
        QVERIFY2(start.dropped_tags.isEmpty() && start.rebuilt_tags.isEmpty(), qPrintable(start.rebuilt_tags.join(u' ')));

        // writes after the build: the fixture's writer (opened before it), the other program,
        // and a change of a guest's number there
        h.guest(house_fixture::guest_no(3), {}, {{QStringLiteral("phone"), QStringLiteral("03012345")}});
        {
            db::cursor& g = b.open(QStringLiteral("s_guest"), QStringLiteral("g"));
            g.append();
            g.replace(QStringLiteral("org"), xbase::value(here.org()));
            g.replace(QStringLiteral("firm"), xbase::value(here.firm()));
            g.replace(QStringLiteral("guest"), xbase::value(house_fixture::guest_no(4)));
            g.replace(QStringLiteral("phone"), xbase::value(QStringLiteral("030-12345")));
            g.save();
            g.set_order(QStringLiteral("lkey"));
            QVERIFY(g.seek_fields({here.org(), here.firm(), house_fixture::guest_no(2)}));
            g.replace(QStringLiteral("phone"), xbase::value(QStringLiteral("030/12345")));
            g.save();
            b.close(QStringLiteral("g"));
        }
        const QString wide = QStringLiteral("STRTRAN(STRTRAN(STRTRAN(phone, ' ', ''), '-', ''), '/', '')");
        QCOMPARE(engines::guests::build_phone_tag(a, phone, wide, QStringLiteral("30")), QString());  // rebuilt on another key
        // the same expression spelt otherwise is no tag's key: the walk
        const QString walked = QString(wide).replace(QStringLiteral(", "), QStringLiteral(","));
        const auto names = [](const std::vector<engines::guests::found_guest>& g) {
            QStringList n;
            for (const auto& x : g)
                n << x.org + x.guest.trimmed();
            return n;
        };
        db::session c(other_inst);
        for (const QString& number : {QStringLiteral("03012345"), QStringLiteral("030999"), QStringLiteral("0301")})
            for (const bool every : {false, true}) {
                const QStringList through = names(engines::guests::find_callers(c, wide, phone, number, here, every));
                QCOMPARE(through, names(engines::guests::find_callers(c, walked, phone, number, here, every)));
            }
        QCOMPARE(names(engines::guests::find_callers(c, wide, phone, QStringLiteral("03012345"), here, false)),
                 (QStringList{QStringLiteral("0011"), QStringLiteral("0012"), QStringLiteral("0013"), QStringLiteral("0014")}));
        // a row changed beside the layer is not in the tag: the lookup read the tag
        h.raw_sql(QStringLiteral("hqshared"), QStringLiteral("UPDATE s_guest SET phone = '0307' WHERE guest = '%1'")
                                                  .arg(house_fixture::guest_no(1)));
        QCOMPARE(names(engines::guests::find_callers(c, wide, phone, QStringLiteral("0307"), here, false)), QStringList());
        QCOMPARE(names(engines::guests::find_callers(c, walked, phone, QStringLiteral("0307"), here, false)),
                 QStringList{QStringLiteral("0011")});
        // ... nor found by its old key, which leads the run of that key: the rows after it
        // are found all the same, in this house and in every house, as the walk finds them
        for (const bool every : {false, true}) {
            QCOMPARE(names(engines::guests::find_callers(c, wide, phone, QStringLiteral("03012345"), here, every)),
                     (QStringList{QStringLiteral("0012"), QStringLiteral("0013"), QStringLiteral("0014")}));
            QCOMPARE(names(engines::guests::find_callers(c, walked, phone, QStringLiteral("03012345"), here, every)),
                     (QStringList{QStringLiteral("0012"), QStringLiteral("0013"), QStringLiteral("0014")}));
        }

        QVERIFY(!engines::guests::remove_phone_tag(a, phone, QStringLiteral("29")).isEmpty());
        QCOMPARE(engines::guests::remove_phone_tag(a, phone, QStringLiteral("30")), QString());
        QVERIFY(engines::guests::phone_tag(b, phone).isEmpty());
        // writers that knew the tag write on without it
        h.guest(house_fixture::guest_no(5), {}, {{QStringLiteral("phone"), QStringLiteral("0307")}});
        QCOMPARE(names(engines::guests::find_callers(c, wide, phone, QStringLiteral("0307"), here, false)),
                 (QStringList{QStringLiteral("0011"), QStringLiteral("0015")}));
    }

    // A session that looked callers up before there was any tag (the walk) notices a tag
    // another program builds at its next lookup and reads through it, and walks again once
    // the other program removed it. A row changed beside the layer tells which way was read.
    void tag_of_another_program_noticed()
    {
        house_fixture h;
        h.guest(house_fixture::guest_no(1), {}, {{QStringLiteral("phone"), QStringLiteral("030 123-45")}});
        h.guest(house_fixture::guest_no(2), {}, {{QStringLiteral("phone"), QStringLiteral("030 999")}});
        const framework::house_key here(h.org(), h.firm());
        const QString phone = QStringLiteral("phone");
        const auto other_inst = std::make_shared<db::installation>(h.installation()->root(), h.installation()->schema_ptr(),
                                                                   h.installation()->shared_folder());
        db::session desk(other_inst), builder(other_inst);
        const auto found = [&](const QString& number) {
            QStringList n;
            for (const auto& g : engines::guests::find_callers(desk, strip, phone, number, here, false))
                n << g.guest.trimmed();
            return n.join(u',');
        };
        QCOMPARE(found(QStringLiteral("03012345")), QStringLiteral("1"));
        QCOMPARE(found(QStringLiteral("03012345")), QStringLiteral("1"));  // the cursor kept

        QCOMPARE(engines::guests::build_phone_tag(builder, phone, strip, QStringLiteral("30")), QString());
        h.raw_sql(QStringLiteral("hqshared"), QStringLiteral("UPDATE s_guest SET phone = '030999' WHERE guest = '%1'")
                                                  .arg(house_fixture::guest_no(1)));
        QCOMPARE(found(QStringLiteral("030999")), QStringLiteral("2"));  // through the tag: guest 1's key is as built

        QCOMPARE(engines::guests::remove_phone_tag(builder, phone, QStringLiteral("30")), QString());
        QCOMPARE(found(QStringLiteral("030999")), QStringLiteral("1,2"));  // the walk again
        QCOMPARE(found(QStringLiteral("03012345")), QString());
    }

    void stay_chosen()
    {
        const xbase::date today = ymd(2030, 6, 10);
        const std::vector<engines::guests::stay_row> rows{
            {QStringLiteral("001001"), QStringLiteral("PAST"), 1, ymd(2030, 5, 1)},
            {QStringLiteral("001001"), QStringLiteral("LATEST"), 2, ymd(2030, 6, 1)},
            {QStringLiteral("001001"), QStringLiteral("LATER"), 1, ymd(2030, 8, 1)},
            {QStringLiteral("001002"), QStringLiteral("NEXT"), 1, ymd(2030, 7, 1)},
            {QStringLiteral("001001"), QStringLiteral("INQUIRY"), 0, {}},
        };
        QCOMPARE(engines::guests::choose_stay(rows, today, {})->ident, QStringLiteral("NEXT"));
        QCOMPARE(engines::guests::choose_stay(rows, today, {QStringLiteral("001001")})->ident, QStringLiteral("LATER"));
        // a marketing action dated ahead turns the choice to the latest stay before today
        std::vector<engines::guests::stay_row> action = rows;
        action.push_back({QStringLiteral("001001"), QStringLiteral("ACTION"), 0, today});
        QCOMPARE(engines::guests::choose_stay(action, today, {QStringLiteral("001001")})->ident, QStringLiteral("LATEST"));
        QCOMPARE(engines::guests::choose_stay({rows[4]}, today, {}), std::nullopt);
        QCOMPARE(engines::guests::choose_stay(rows, today, {QStringLiteral("009009")}), std::nullopt);
    }

    void calls_on_the_line()
    {
        devices::telephone_line_sim line({QStringLiteral("Line 1"), QStringLiteral("Line 2")});
        line.set_enabled(true);
        line.refuse(1, QStringLiteral("busy device"));
        QVERIFY(!line.open(1));
        QCOMPARE(line.error_text(), QStringLiteral("busy device"));
        QVERIFY(line.open(0));
        recorder act;
        int finds = 0;
        const auto five = [&](const QString& field, const QString&) {
            ++finds;
            std::vector<engines::guests::found_guest> g;
            if (field == QLatin1String("phone"))
                for (int i = 1; i <= 5; ++i)
                    g.push_back({QStringLiteral("001"), QStringLiteral("001"), house_fixture::guest_no(i)});
            return g;
        };
        engines::guests::caller_settings set;
        set.idxphone = strip;
        engines::guests::caller_id id(line, set, five, act);

        // not looked up while ringing; the same number from both events counts once
        line.ring(QStringLiteral("03012345"));
        line.repeat(devices::telephone_line::event::caller_number);
        id.poll();
        QVERIFY(act.done.isEmpty());
        QCOMPARE(id.shown_number(), QStringLiteral("03012345"));
        line.answer(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
        id.poll();
        id.poll();
        QCOMPARE(act.done, (QStringList{QStringLiteral("G1 p2 @0"), QStringLiteral("R1 p2+ @1"), QStringLiteral("G2 p2 @1"),
                                        QStringLiteral("R2 p2+ @2"), QStringLiteral("G3 p2 @2"), QStringLiteral("R3 p2+ @3"),
                                        QStringLiteral("max 3 03012345"), QStringLiteral("max 3 03012345")}));
        QCOMPARE(finds, 1);
        line.hang_up();
        QVERIFY(id.shown_number().isEmpty());

        // a call that ends unanswered opens nothing
        act.done.clear();
        line.ring(QStringLiteral("0309"));
        line.hang_up();
        id.poll();
        QVERIFY(act.done.isEmpty());
        // a hostile number is shown but never looked up
        line.ring(QStringLiteral("1' OR '1'='1"));
        line.answer(QDateTime(QDate(2030, 6, 10), QTime(9, 5)));
        id.poll();
        QCOMPARE(finds, 1);
        // the timer clears the number of a call gone without an event
        line.hang_up();
        line.ring(QStringLiteral("0301"));
        line.disconnect();
        QVERIFY(id.shown_number().isEmpty());
    }

    void on_ring_and_stays_only()
    {
        devices::telephone_line_sim line;
        line.set_enabled(true);
        QVERIFY(line.open(0));
        recorder act;
        engines::guests::caller_settings set;
        set.idxphone = strip;
        set.showonring = true;
        set.showform = u'R';
        set.showmax = 2;
        const auto three = [](const QString&, const QString&) {
            return std::vector<engines::guests::found_guest>{{{}, {}, QStringLiteral("1")}, {{}, {}, QStringLiteral("2")},
                                                    {{}, {}, QStringLiteral("3")}};
        };
        engines::guests::caller_id id(line, set, three, act);
        line.ring(QStringLiteral("0301"));  // opened while it still rings
        QCOMPARE(act.done, (QStringList{QStringLiteral("R1 p2 @0"), QStringLiteral("R2 p2 @1"),
                                        QStringLiteral("max 2 0301")}));
        // a guest without stays counts no window
        act.done.clear();
        act.has_stay = false;
        line.hang_up();
        line.ring(QStringLiteral("0302"));
        QVERIFY(act.done.isEmpty());
        QCOMPARE(id.shown(), 0);
        id.tick();
        QCOMPARE(id.shown_number(), QStringLiteral("0302"));  // the call is still on
    }
};

QTEST_MAIN(test_caller_id)
#include "test_caller_id.moc"
