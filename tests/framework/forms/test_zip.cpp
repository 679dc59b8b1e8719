// Post codes and cities (zip), and the nation list's order (f_nation).
#include <QtTest>

#include <QComboBox>

#include "fixtures/house_fixture.h"
#include "forms_fixture.h"
#include "framework/f_nation.h"
#include "framework/forms/combo_list_target.h"
#include "framework/forms/zip.h"
#include "framework/globals.h"
#include "framework/nelv.h"

using fixtures::house_fixture;

namespace {

// Inserts one s_zip row. Without a state argument a null QString goes into that column, as for the
// British rows below.
void place(house_fixture& h, const QString& country, const QString& code, const QString& city,
           const QString& state = {})
{
    h.insert(QStringLiteral("s_zip"), {{QStringLiteral("country"), country},
                                       {QStringLiteral("zip"), code},
                                       {QStringLiteral("city"), city},
                                       {QStringLiteral("state"), state}});
}

// A combo box of the control protocol.
class combo : public QComboBox, public forms::form_control {
public:
    // The box must be editable: QComboBox::setCurrentText on a box that isn't only picks an
    // existing entry, so set_value with a text outside the list would change nothing.
    explicit combo(const QString& name) { setObjectName(name); setEditable(true); }
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::combo_box; }
    xbase::value value() const override { return xbase::value(currentText()); }
    // A value that isn't text empties the edit line, so the previous text never stays behind.
    void set_value(const xbase::value& v) override { setCurrentText(v.is_text() ? v.text() : QString()); }
};

}  // namespace

// Each test builds its own house_fixture and fills it with the rows it needs. What the tests share
// are the program's globals, which init replaces before every run.
class test_zip : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. Without it the g_natsort set
    // by nation_order would carry over into the next run.
    void init() { framework::g() = {}; }

    void zip_to_city()
    {
        house_fixture h;
        place(h, QStringLiteral("DE"), QStringLiteral("80331"), QStringLiteral("München"), QStringLiteral("BY"));
        place(h, QStringLiteral("DE"), QStringLiteral("80333"), QStringLiteral("München"), QStringLiteral("BY"));
        place(h, QStringLiteral("GB"), QStringLiteral("SW1A"), QStringLiteral("London"));
        place(h, QStringLiteral("GB"), QStringLiteral("SW1"), QStringLiteral("London West"));
        zip z(h.session());
        combo city(QStringLiteral("i_city"));
        fixture::plain_box code(QStringLiteral("i_zip"), nullptr), state(QStringLiteral("i_state"), nullptr);

        // With the third argument false the text is matched as a beginning: "8033" begins both
        // 80331 and 80333, so 2 is returned and both go into the list.
        QCOMPARE(z.zip2city(QStringLiteral("DE"), QStringLiteral("8033"), false, true, false, true, &city, &code, &state), 2);
        QCOMPARE(city.count(), 2);
        // Each entry carries city, post code and state in this order as its data.
        QCOMPARE(city.itemData(0).toStringList(), (QStringList{QStringLiteral("München"), QStringLiteral("80331"), QStringLiteral("BY")}));
        // The same text with the third argument true must match a whole code, and no row holds
        // just "8033".
        QCOMPARE(z.zip2city(QStringLiteral("DE"), QStringLiteral("8033"), true, true, false, true, &city, &code, &state), 0);
        // Only the part before the blank counts, so "80333 extra" finds the one row 80333, and a
        // single hit fills the city and state boxes.
        QCOMPARE(z.zip2city(QStringLiteral("DE"), QStringLiteral("80333 extra"), true, true, false, true, &city, &code, &state), 1);
        QCOMPARE(city.currentText().trimmed(), QStringLiteral("München"));
        QCOMPARE(state.text().trimmed(), QStringLiteral("BY"));
        // No post codes at all for the country, and none for a post code of a known one.
        QCOMPARE(z.zip2city(QStringLiteral("FR"), QStringLiteral("75001"), true, true, false, false, &city, &code, &state), -1);
        // The result 0 stands apart from the -1 above: DE has post codes, only not this one, while
        // FR has none at all.
        QCOMPARE(z.zip2city(QStringLiteral("DE"), QStringLiteral("99999"), true, true, true, false, &city, &code, &state), 0);
        QCOMPARE(city.currentText(), QString());  // emptied with set and clear

        // A British code of two parts: searched by its first part, the second kept.
        code.setText(QStringLiteral("SW1A 1AA"));
        // "SW1A" begins one of the two British rows, hence 1. Cut down to "SW1" it would fit both,
        // and the whole "SW1A 1AA" would fit neither.
        QCOMPARE(z.zip2city(QStringLiteral("GB"), code.text(), false, true, false, true, &city, &code, &state), 1);
        // A single hit must not write the stored "SW1A" over the box, or the typed "1AA" would be
        // lost.
        QCOMPARE(code.text(), QStringLiteral("SW1A 1AA"));
        QCOMPARE(city.currentText().trimmed(), QStringLiteral("London"));
        // A pattern character in the typed text is only a character.
        QCOMPARE(z.zip2city(QStringLiteral("DE"), QStringLiteral("%"), false, false, false, false, &city, &code, &state), 0);
    }

    void city_to_zip_and_the_list_bound()
    {
        house_fixture h;
        // The codes run from 1000 to 2499, so Salzburg's 5020 is not among them.
        for (int i = 0; i < 1500; ++i)
            place(h, QStringLiteral("AT"), QStringLiteral("%1").arg(1000 + i), QStringLiteral("Wien"));
        place(h, QStringLiteral("AT"), QStringLiteral("5020"), QStringLiteral("Salzburg"));
        zip z(h.session());
        combo code(QStringLiteral("i_zip"));
        fixture::plain_box city(QStringLiteral("i_city"), nullptr), state(QStringLiteral("i_state"), nullptr);
        // Leading blanks and letter case don't count, so "  wi" finds Wien. The result is the
        // number of matches, not the length of the list.
        QCOMPARE(z.city2zip(QStringLiteral("AT"), QStringLiteral("  wi"), true, true, false, true, &code, &city, &state), 1500);
        // 1000 codes plus one closing entry: of the 1500 matches 500 are counted but not listed.
        QCOMPARE(code.count(), 1001);
        QCOMPARE(code.itemText(1000), QStringLiteral("***"));
        // One match fills the boxes, and the city box gets the stored spelling "Salzburg" whatever
        // was typed.
        QCOMPARE(z.city2zip(QStringLiteral("AT"), QStringLiteral("SALZ"), true, true, false, true, &code, &city, &state), 1);
        QCOMPARE(code.currentText().trimmed(), QStringLiteral("5020"));
        QCOMPARE(city.text().trimmed(), QStringLiteral("Salzburg"));
    }

    void nation_order_data()
    {
        QTest::addColumn<QString>("natsort");
        QTest::addColumn<QStringList>("codes");
        // Both rows keep the groups in the same sequence, D, then A and CH, then B and F. Sorted
        // by code, A comes before CH.
        QTest::newRow("by code") << QStringLiteral("1")
                                 << QStringList{QStringLiteral("D"), QStringLiteral("A"), QStringLiteral("CH"),
                                                QStringLiteral("B"), QStringLiteral("F")};
        // Sorted by name, CH (Alps) comes before A (Zealand). B and F keep their places, since
        // Belgium precedes France either way.
        QTest::newRow("by name") << QStringLiteral("2")
                                 << QStringList{QStringLiteral("D"), QStringLiteral("CH"), QStringLiteral("A"),
                                                QStringLiteral("B"), QStringLiteral("F")};
    }
    void nation_order()
    {
        QFETCH(QString, natsort);
        QFETCH(QStringList, codes);
        house_fixture h;
        // Set before f_nation is built and fills the box, because the order of the entries depends
        // on it.
        framework::g().inst.g_natsort = natsort;
        // Sort group "1" first, then "2", then the nations without a group.
        h.code(QStringLiteral("nation"), QStringLiteral("A"), QStringLiteral("      2"), QStringLiteral("Zealand"));
        // An empty group would sort before "      1" as plain text, yet the expected lists put B
        // and F last.
        h.code(QStringLiteral("nation"), QStringLiteral("B"), QStringLiteral(""), QStringLiteral("Belgium"));
        h.code(QStringLiteral("nation"), QStringLiteral("CH"), QStringLiteral("      2"), QStringLiteral("Alps"));
        h.code(QStringLiteral("nation"), QStringLiteral("D"), QStringLiteral("      1"), QStringLiteral("Germany"));
        h.code(QStringLiteral("nation"), QStringLiteral("F"), QStringLiteral(""), QStringLiteral("France"));
        QComboBox box;
        combo_list_target target(box, false);
        f_nation(h.config()).combobox(QStringLiteral("nation"), target);
        QStringList got;
        // The codes are read from the entries' data, not from the visible text, and trimmed
        // because they may be padded.
        for (int i = 0; i < box.count(); ++i)
            got << box.itemData(i).toString().trimmed();
        QCOMPARE(got, codes);
    }
};

// QTEST_MAIN creates a QApplication, which the combo boxes need. The moc include below is there
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(test_zip)
#include "test_zip.moc"
