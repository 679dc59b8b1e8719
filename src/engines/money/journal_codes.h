// journal_codes: the codes of the journal records (s_jhead heads, s_journal lines) and the
// small rules every writer and reader of them shares: the identity of a desk event's head,
// the amount a head is shown with, the number of a storno head and the settlement lines an
// accounting transaction keeps in its jtext.
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringView>

#include "platform/xbase/decimal.h"

namespace engines::money::journal {

// Transaction codes (s_jhead.transact); their names come from code list "transact", whose
// further codes are goods movements between desks.
namespace transact {
inline constexpr QStringView reservation_bill = u"05";
inline constexpr QStringView cash_sale = u"10";
inline constexpr QStringView stock_sale = u"12";
inline constexpr QStringView money_moved = u"15";
inline constexpr QStringView goods_received = u"17";
inline constexpr QStringView goods_returned = u"18";
inline constexpr QStringView money_count = u"20";
inline constexpr QStringView goods_count = u"21";
inline constexpr QStringView opening_difference = u"24";
inline constexpr QStringView closing_difference = u"25";  // the end of a shift, with its Z number
inline constexpr QStringView shift_start = u"30";
inline constexpr QStringView accounting = u"35";
inline constexpr QStringView balance_forward = u"36";
inline constexpr QStringView drawer_opened = u"40";
}  // namespace transact

// State of a head and of its lines (jstate).
namespace state {
inline constexpr QStringView open = u" ";      // a bill still being edited: no numbering fields yet
inline constexpr QStringView booked = u"2";
inline constexpr QStringView storno = u"3";    // the negated copy a void writes
inline constexpr QStringView voided = u"9";    // the head a storno reverses
}  // namespace state

// Line type (s_journal.jtype).
namespace line_type {
inline constexpr QStringView article = u" ";
inline constexpr QStringView payment = u"P";
inline constexpr QStringView split = u"S";
inline constexpr QStringView counted = u"C";
inline constexpr QStringView movement = u"M";
inline constexpr QStringView split_rebuilt = u"D";  // only inside the save that rebuilds split rows
}  // namespace line_type

// Line subtype (s_journal.jsubtype) of article lines.
namespace line_subtype {
inline constexpr QStringView overnights = u"1";
inline constexpr QStringView other = u"2";
inline constexpr QStringView package = u"3";
}  // namespace line_subtype

// Origin of a line (s_journal.jbuilder); split rows carry their nesting level instead.
namespace origin {
inline constexpr QStringView generated = u"1";
inline constexpr QStringView tax_line = u"2";
inline constexpr QStringView entered = u"6";   // typed on the billing page, or a balancing line
}  // namespace origin

// Whether the journal browser's void takes a head of this code.
bool voidable(QStringView transact);

// The identity of a desk event's head: desk (3) + journal code (2) + posting number
// right-aligned in 12 characters.
QString desk_ident(const QString& desk, const QString& journal, long long posting);

// jnumber enters every key in four characters.
inline constexpr int jnumber_min = -999;
inline constexpr int jnumber_max = 9999;

// The jnumber of the storno head of a head without reservation: the voided head's number
// negated (0 stays 0), plus 1000 when that is below -999. Nothing when even that cannot be
// written in four characters (a voided number of 2000 or more): the void must refuse.
// 0 comes back as 0, which the unique tag refuses beside the voided head.
std::optional<int> storno_number(int jnumber);

// The amount a head is shown with: its amount, or when that is 0 half the sum of its four
// payments' absolute values, negative when the first payment is.
xbase::decimal shown_amount(const xbase::decimal& amount, const xbase::decimal (&payments)[4]);

// One settlement line of an accounting head's jtext: the settled line's key in the order
// "account" of s_journal and the settled amount.
struct settlement {
    QString journal;        // 2
    long long journalno = 0;
    QString account;        // 8 as written, read back without trailing blanks
    long long journalpno = 0;
    xbase::decimal amount;  // to the cent
    bool operator==(const settlement&) const = default;
};

// "*$" + journal (2) + journalno (8) + account (8) + journalpno (12) + "*#" + the amount in
// hundredths right-aligned in 13 characters with a leading minus when negative.
QString settlement_line(const settlement& s);
// One line read back; nothing when it is no settlement line.
std::optional<settlement> parse_settlement(QStringView line);
// Every settlement line of a jtext (lines separated by CR LF; other lines are skipped).
std::vector<settlement> settlements(const QString& jtext);

}  // namespace engines::money::journal
