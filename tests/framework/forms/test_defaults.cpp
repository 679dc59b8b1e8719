// Remembered defaults: what a dialog's controls hold becomes the default of their fields'
// rules, by kind; disabled, hidden and rule-less controls are left out.
#include <QtTest>

#include "framework/forms/nelv_set_defaults.h"
#include "platform/db/cursor.h"
#include "forms_fixture.h"

using forms::control_kind;

// Registers one box per case with nelv_set_defaults, lets it write the boxes' values into the
// rules once the form has started, and reads the rules back from c_check. The comparison covers
// the three default columns of a rule together: a value lands in the column for its type, and the
// other two must keep what they held before.
class test_defaults : public QObject {
    Q_OBJECT

private slots:
    void init() { framework::g() = {}; }

    void values_become_the_defaults_of_their_rules()
    {
        fixture::forms_installation h;
        for (const char* f : {"guest", "nights", "single", "arrival", "board", "hidden", "off"})
            h.rule("", "", f);
        h.rule("", "", "note", {{"adefault", "*fUPPER(w_value)"}});
        nelvform f("m_quick");
        f.lorgfirm = false;
        nelv_set_defaults d(f.nelv1);
        std::vector<fixture::value_box*> boxes;
        // Registration comes first and the calls below hide or disable a box afterwards, so that
        // state has to be read later than add_control.
        auto box = [&](const char* name, control_kind k, xbase::value v) {
            auto* b = new fixture::value_box(QString::fromLatin1(name), &f, k, std::move(v));
            d.add_control(*b);
            return b;
        };
        box("i_guest", control_kind::text_box, "Meyer");
        box("i_nights", control_kind::spinner, xbase::value(3));
        box("i_single", control_kind::check_box, xbase::value(true));
        box("i_arrival", control_kind::text_box, xbase::date::from_ymd(2024, 5, 1));
        box("i_board", control_kind::combo_box, "HP")->shown = "Half board";
        box("i_hidden", control_kind::text_box, "x")->hide();
        box("i_off", control_kind::text_box, "y")->setEnabled(false);
        box("i_nothing", control_kind::text_box, "no rule");
        box("i_note", control_kind::spinner, xbase::value(5));
        // The hidden, the disabled and the rule-less box count too, so they are left out by
        // set_defaults and not on registration.
        QCOMPARE(d.value_count, 9);
        QCOMPARE(d.capacity(), 10);
        f.start();
        d.set_defaults();

        std::map<QString, QStringList> stored;
        h.s->read_rows("SELECT field, adefault, ndefault, ddefault FROM c_check", {}, [&](const std::vector<xbase::value>& r) {
            // An empty date becomes an empty string; a set one is written with its time, so 1 May
            // 2024 reads 20240501000000.
            stored[r[0].text().trimmed()] = {r[1].text().trimmed(), xbase::to_text(r[2]).trimmed(),
                                             r[3].as_datetime().empty() ? QString() : xbase::ttoc1(r[3].as_datetime())};
            return true;
        });
        QCOMPARE(stored["guest"], (QStringList{"Meyer", "0.00", ""}));
        QCOMPARE(stored["nights"], (QStringList{"", "3.00", ""}));
        QCOMPARE(stored["single"], (QStringList{"", "1.00", ""}));
        QCOMPARE(stored["arrival"], (QStringList{"", "0.00", "20240501000000"}));
        QCOMPARE(stored["board"], (QStringList{"Half board", "0.00", ""}));  // the displayed text
        QCOMPARE(stored["hidden"], (QStringList{"", "0.00", ""}));
        QCOMPARE(stored["off"], (QStringList{"", "0.00", ""}));
        // A number leaves an expression default in place.
        QCOMPARE(stored["note"], (QStringList{"*fUPPER(w_value)", "5.00", ""}));
        // Looked up with count, because the [] used above would itself insert the missing key.
        QVERIFY(!stored.count("nothing"));
    }
};

QTEST_MAIN(test_defaults)
#include "test_defaults.moc"
