// The control texts of the lists "ratecode", "guestcode" and "guarantee": every slot at its
// positions and width, written without touching any other position, numbers and colours as
// the readers take them, and the guarantee slots a save refuses.
#include <QtTest>

#include "engines/common/code_slots.h"

using engines::common::control_slot;
using engines::common::control_text;
using engines::common::guarantee_control;
using engines::common::guestcode_control;
using engines::common::ratecode_control;

namespace {

struct expected_slot {
    const char* name;
    int from, to;
};

// The positions as the lists define them, written out here so that a slot moved in the
// code is caught.
const expected_slot rate_positions[] = {{"sdays", 101, 106}};
const expected_slot guest_positions[] = {
    {"summaryorder", 1, 2}, {"color", 3, 20},       {"color_plan", 22, 39}, {"sum", 40, 40},         {"regcode", 50, 51},
    {"template1", 61, 80},  {"template2", 81, 100}, {"sdays", 101, 106},    {"guarantee", 107, 114}, {"boardtype", 115, 116}};
const expected_slot guarantee_positions[] = {
    {"tpinad1d", 1, 3},       {"termpinad1", 4, 7},   {"tpinad2d", 8, 10},      {"termpinad2", 11, 14},
    {"tpinad3d", 15, 17},     {"termpinad3", 18, 21}, {"jptype", 22, 29},       {"ccinput", 30, 30},
    {"ruser04", 31, 40},      {"canceld1", 41, 42},   {"cancelp1", 43, 44},     {"ruser02", 45, 54},
    {"ratecode", 55, 62},     {"minlead", 63, 65},    {"maxlead", 66, 68},      {"minstay", 69, 75},
    {"minstayth", 76, 82},    {"maxstay", 83, 89},    {"maxstayth", 90, 96},    {"cta", 97, 103},
    {"ctd", 104, 110},        {"closedout", 111, 117}, {"maxpeople", 118, 124}, {"minpeople", 125, 131},
    {"termscxl", 132, 138},   {"canceld2", 139, 140}, {"cancelp2", 141, 142},   {"canceld3", 143, 144},
    {"cancelp3", 145, 146},   {"canceld4", 147, 148}, {"cancelp4", 149, 151}};

// 170 characters, none a blank, every position telling its place.
QString filler()
{
    QString s;
    for (int i = 0; i < 170; ++i)
        s += QChar(u'!' + (i % 90));
    return s;
}

}  // namespace

class test_code_slots : public QObject {
    Q_OBJECT

    // Every slot of a list: the code's slots are exactly those expected (names, order,
    // positions); a value of the slot's width is read back at its positions; every other
    // position keeps its character; a short value is padded, a long one cut.
    template <typename T>
    void round_trip(std::span<const expected_slot> expected)
    {
        const auto defined = T::all_slots();
        QCOMPARE(qsizetype(defined.size()), qsizetype(expected.size()));
        for (size_t i = 0; i < defined.size(); ++i) {
            const control_slot& s = defined[i];
            const expected_slot& e = expected[i];
            QCOMPARE(QString::fromLatin1(s.name), QString::fromLatin1(e.name));
            QCOMPARE(s.from, e.from);
            QCOMPARE(s.to(), e.to);

            const QString before = filler();
            QString value;
            for (int k = 0; k < s.width; ++k)
                value += QChar(k % 2 ? u'x' : u'Y');
            T c(before);
            c.set(s, value);
            QCOMPARE(c.text(s), value);
            QCOMPARE(c.str().size(), before.size());
            for (int p = 1; p <= before.size(); ++p) {
                const QChar want = p >= e.from && p <= e.to ? value[p - e.from] : before[p - 1];
                if (c.str()[p - 1] != want)
                    QFAIL(qPrintable(QStringLiteral("%1: position %2 is '%3', not '%4'").arg(QLatin1String(e.name)).arg(p).arg(c.str()[p - 1]).arg(want)));
            }
            // padded and cut, and a short text grows with blanks up to the slot
            c.set(s, QStringLiteral("Q"));
            QCOMPARE(c.text(s), QStringLiteral("Q").leftJustified(s.width, u' '));
            c.set(s, value + QStringLiteral("overflow"));
            QCOMPARE(c.text(s), value);
            QCOMPARE(c.str().mid(e.to, 1), before.mid(e.to, 1));
            T empty;
            empty.set(s, QStringLiteral("Z"));
            QCOMPARE(empty.str().size(), qsizetype(e.to));
            QCOMPARE(empty.str().left(e.from - 1), QString(e.from - 1, u' '));
            QCOMPARE(empty.text(s).trimmed(), QStringLiteral("Z"));
            // a text shorter than the slot reads blanks
            QCOMPARE(T(QStringLiteral("ab")).text(s).size(), qsizetype(s.width));
        }
    }

private slots:
    void every_slot_round_trips()
    {
        round_trip<ratecode_control>(rate_positions);
        round_trip<guestcode_control>(guest_positions);
        round_trip<guarantee_control>(guarantee_positions);
    }

    void numbers_as_readers_take_them()
    {
        struct row {
            const char* text;
            int digits;
            long long want;
        } rows[] = {
            {"   ", 3, 0}, {" 12", 3, 12}, {"-5 ", 3, -5}, {"7  ", 3, 7}, {"ab ", 3, 0},
            {"1a2", 3, 1}, {"- 3", 3, 0}, {"30% ", 3, 30}, {"100%", 3, 100}, {"99 %", 3, 99},
        };
        for (const row& r : rows) {
            const QString t = QString::fromLatin1(r.text);
            const control_slot s{"s", 5, int(t.size()), true};
            control_text c;
            c.set(s, t);
            QCOMPARE(c.number(s, r.digits), r.want);
        }
        // the prepayment percent is read from its first three positions only
        guarantee_control g;
        g.set(g.termpinad2, QStringLiteral("1005"));
        QCOMPARE(g.stage_percent(2), 100LL);
        g.set(g.tpinad3d, QStringLiteral("-10"));
        QCOMPARE(g.stage_days(3), -10LL);
        QCOMPARE(g.stage_days(1), 0LL);  // blank
    }

    void guest_code_colours()
    {
        guestcode_control c(QString(120, u' '));
        QVERIFY(!c.colour_pair(c.color));
        c.set(c.color, QStringLiteral("255000000000000000"));
        const auto red = c.colour_pair(c.color);
        QVERIFY(red);
        QCOMPARE(red->back, 255LL);
        QCOMPARE(red->fore, 0LL);
        c.set(c.color_plan, QStringLiteral("000255001abc999010"));
        const auto plan = c.colour_pair(c.color_plan);
        QCOMPARE(plan->back, 255LL * 256 + 65536);
        QCOMPARE(plan->fore, 255LL * 256 + 10 * 65536);  // "abc" reads 0, "999" is cut to 255
        // a colour chosen in the dialog is written as nine digits, the other half untouched
        c.set_colour(c.color, false, 0x102030);
        QCOMPARE(c.text(c.color), QStringLiteral("255000000048032016"));
        QCOMPARE(guestcode_control::colour_digits(0xffffff), QStringLiteral("255255255"));
        QCOMPARE(c.text(c.color_plan), QStringLiteral("000255001abc999010"));
    }

    void flags_and_special_days()
    {
        guestcode_control g;
        g.set(g.sum, QStringLiteral("Y"));
        g.set(g.template1, QStringLiteral("Dorm"));
        g.set(g.template2, QStringLiteral("Private"));
        g.set(g.sdays, QStringLiteral("AB"));
        QVERIFY(g.sums());
        QCOMPARE(g.room_template(false).trimmed(), QStringLiteral("Dorm"));
        QCOMPARE(g.room_template(true).trimmed(), QStringLiteral("Private"));
        QCOMPARE(g.special_day_place(QStringLiteral("B")), 1);
        QCOMPARE(g.special_day_place(QStringLiteral("C")), -1);
        QCOMPARE(g.special_day_place(QString()), -1);
        ratecode_control r;
        QCOMPARE(r.special_day_place(QStringLiteral("A")), -1);  // no letters
        r.set_special_days(QStringLiteral("XYZ"));
        QCOMPARE(r.special_day_place(QStringLiteral("Z")), 2);
        guarantee_control c;
        QVERIFY(!c.card_required());
        c.set(c.ccinput, QStringLiteral("Y"));
        QVERIFY(c.card_required());
    }

    void cancellation_slots()
    {
        guarantee_control g(QString(160, u' '));
        QVERIFY(!g.has_cancellation_terms());
        for (int k = 1; k <= 4; ++k)
            QVERIFY(!g.cancel_filled(k));
        g.set(g.canceld3, QStringLiteral(" 7"));
        g.set(g.cancelp3, QStringLiteral("80"));
        QVERIFY(g.has_cancellation_terms());
        QVERIFY(g.cancel_filled(3));
        QCOMPARE(g.cancel_days(3), 7LL);
        QCOMPARE(g.cancel_percent(3), 80LL);
        guarantee_control first(QString(160, u' '));
        first.set(first.cancelp1, QStringLiteral("10"));
        QVERIFY(first.has_cancellation_terms());
        QVERIFY(first.cancel_filled(1));
        QCOMPARE(first.cancel_days(1), 0LL);
        // the restrictions are the ten day values from 69 to 138
        const auto r = guarantee_control::restrictions();
        QCOMPARE(qsizetype(r.size()), qsizetype(10));
        QCOMPARE(QString::fromLatin1(r.front().name), QStringLiteral("minstay"));
        QCOMPARE(QString::fromLatin1(r.back().name), QStringLiteral("termscxl"));
        QCOMPARE(guarantee_control::find(QStringLiteral("cta"))->from, 97);
        QVERIFY(!guarantee_control::find(QStringLiteral("nonesuch")));
    }

    // What a save refuses, and the form it stores.
    void guarantee_slots_at_save()
    {
        struct row {
            const char* slot;
            const char* typed;
            bool refused;
            const char* stored;
        } rows[] = {
            {"tpinad1d", "-5", false, " -5"}, {"tpinad1d", "10", false, " 10"}, {"tpinad1d", "-100", false, "-10"},
            {"tpinad2d", "x", true, nullptr}, {"termpinad1", "30", false, "30% "}, {"termpinad1", "30%", false, "30% "},
            {"termpinad3", "100%", false, "100%"}, {"termpinad2", "101", true, nullptr}, {"termpinad2", "-1", true, nullptr},
            {"termpinad1", "3 0", true, nullptr}, {"canceld1", "7", false, " 7"}, {"canceld2", "99", false, "99"},
            {"canceld4", "-1", true, nullptr}, {"cancelp1", "99", false, "99"}, {"cancelp3", "1a", true, nullptr},
            {"cancelp4", "100", false, "100"}, {"cancelp4", "101", true, nullptr}, {"minlead", "0", false, "  0"},
            {"maxlead", "999", false, "999"}, {"maxlead", "5.5", true, nullptr}, {"canceld1", "", false, "  "},
            {"jptype", "CASH", false, "CASH    "}, {"minstay", "\"2\"", false, "\"2\"    "},
        };
        for (const row& r : rows) {
            const control_slot& s = *guarantee_control::find(QString::fromLatin1(r.slot));
            guarantee_control g(filler());
            g.set(s, QString::fromLatin1(r.typed));
            const auto refused = g.refused();
            const bool is_refused = std::find(refused.begin(), refused.end(), &s) != refused.end();
            QVERIFY2(is_refused == r.refused, r.slot);
            if (r.refused)
                continue;
            // the filler holds no number slot that passes, so clear them before storing
            guarantee_control clean(QString(160, u' '));
            clean.set(s, QString::fromLatin1(r.typed));
            QVERIFY2(clean.refused().empty(), r.slot);
            clean.normalise();
            QCOMPARE(clean.text(s), QString::fromLatin1(r.stored));
            QCOMPARE(clean.str().size(), qsizetype(160));
            // stored, it reads as typed
            guarantee_control again(clean.str());
            QVERIFY(again.refused().empty());
            QCOMPARE(again.number(s, 3), clean.number(s, 3));
        }
    }
};

QTEST_APPLESS_MAIN(test_code_slots)
#include "test_code_slots.moc"
