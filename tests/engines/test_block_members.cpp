// Block members named by guest number: "#" and a 10-digit number is a member of 11
// characters and matches only itself.
#include <QtTest>

#include "engines/availability/f_freebeds.h"
#include "engines/reservation/f_hq.h"
#include "fixtures/house_fixture.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;

// Writes blocks with guest numbers as members into the house fixture, then checks which block
// gc2block returns for each number.
class test_block_members : public QObject {
    Q_OBJECT

private slots:
    // The numbers differ only in their last character or in length: cut to 10 characters, all four
    // would read #123456789, and #1234567891 would land in a block instead of giving no_block().
    void ten_digit_guest_numbers()
    {
        house_fixture h;
        h.house();
        h.code(QStringLiteral("guestcodeb"), QStringLiteral("A"), QStringLiteral("#1234567890"));
        h.code(QStringLiteral("guestcodeb"), QStringLiteral("B"), QStringLiteral("#1234567899, #123456789"));
        h.open_cursors();
        f_hq hq(h.session(), &h.config(), framework::g());
        QCOMPARE(hq.gc2block(QStringLiteral("#1234567890")), xbase::padr(QStringLiteral("A"), 10));
        QCOMPARE(hq.gc2block(QStringLiteral("#1234567899")), xbase::padr(QStringLiteral("B"), 10));
        QCOMPARE(hq.gc2block(QStringLiteral("#123456789")), xbase::padr(QStringLiteral("B"), 10));
        QCOMPARE(hq.gc2block(QStringLiteral("#1234567891")), f_freebeds::no_block());
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(test_block_members)
#include "test_block_members.moc"
