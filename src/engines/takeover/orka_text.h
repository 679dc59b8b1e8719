// The readers and text rules of the Orka export files: pure functions from bytes or texts to
// typed values, none of which raises or loops on any input (each is fuzzed). A value that
// does not fit where it goes comes back as nullopt, for its step to report.
#pragma once

#include <optional>
#include <vector>

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "platform/xbase/date.h"

namespace engines::takeover::orka {

// A .tra file's rows: each line (LF or CR LF) read in code page 437 and split at TAB, a field
// in double quotes taken without them. At most `max_columns` fields of a line are kept
// (surplus fields are ignored); a missing field reads as empty through `cell`.
inline constexpr int max_columns = 96;
std::vector<QStringList> read_tra(QByteArrayView bytes);

// Rows a file's load leaves out.
enum class drop {
    none,
    edges,    // the first two and the last two (header and trailer)
    zero_a,   // rows whose column A reads as 0
    empty_d,  // rows whose column D is empty
    zero_f,   // rows whose column F reads as 0
};
void drop_rows(std::vector<QStringList>& rows, drop rule);

// The work-table column of a field position (0 -> "A", 25 -> "Z", 26 -> "AA") and back
// (-1 for a name that is none).
QString column_name(int index);
int column_index(QStringView name);
// The cell of `column` ("A", "AC" ...) of a row; empty when the row is shorter.
QString cell(const QStringList& row, QStringView column);

// A date of the file: dd.mm.yyyy when the text (trailing blanks aside) is 10 long, else
// dd.mm.yy with 86-99 in the 1900s and 00-85 in the 2000s; empty for anything else.
xbase::date getdate(QStringView text);

// The leading whole number of a text (VAL of the digits after leading blanks and a sign);
// 0 when it does not begin with one, nullopt beyond 15 digits.
std::optional<long long> whole_number(QStringView text);
// An amount in the file's form: every "." removed, "," the decimal point, empty = 0; in
// cents, rounded half away from zero at the third decimal; nullopt beyond 13 whole digits.
std::optional<long long> amount_cents(QStringView text);

// A room number of the room file: the text's leading number in `width` digits (its last
// `width` digits, so 1101 in three gives "101"), or, when the number is 0, the text without
// leading blanks (`trim_both`: without either). nullopt for a number that has no such form
// (negative, or 9000 and above in three digits, 90000 and above in four).
std::optional<QString> room_number(QStringView text, int width, bool trim_both = false);
// Room type and type number of a room's bed count.
struct room_type {
    QString rtype;
    int rt = 0;
};
room_type room_type_of(long long beds);

// The ten fixed hour slots of a meeting-room day: the first and last slot a booking from
// `start` to `end` (HH:MM:SS) takes, the last never before the first.
struct slot_range {
    int first = 1, last = 1;
};
slot_range slots_of(QStringView start, QStringView end);
// The info text "14:00-23:59" of those times.
QString slot_info(QStringView start, QStringView end);
// The slot flags own01 .. own10 after a booking from `start` to `end` was added to `flags`
// (ten characters, " " free, "B" booked).
QString mark_slots(const QString& flags, QStringView start, QStringView end);

// The guest code of an Orka guest category (the column's number); nullopt when the number
// is below 0 or above 8999, which the category's two digits cannot hold.
std::optional<QString> guest_code(QStringView category);

// A guest of file 0001 as the guest file takes it: the fields the row decides (the state
// and the post-code line follow from the post-code table, see finish_nation).
struct guest_fields {
    QString name1, lastname, firstname, name3, name2, match1, match2;
    QString zip, city, zip_city, street, phone, fax, email;
    QString guestcode, nation1, nation2;
    QString user05, user12, user13, user14;
    QString salutation, salut1;  // salut1 empty: the default stays
    xbase::date wdate, birth, last_stay;
    QStringList problems;        // values reported, not written (out-of-range codes)
};
guest_fields guest_of(const QStringList& row);
// After the state was found in the post-code table: the region code of a German state
// when none is set, and the post-code line.
void finish_nation(guest_fields& g, const QString& state);
QString zip_city(const QString& nation1, const QString& zip, const QString& city);
// The country the post-code table is asked under ("D  ", "USA"), empty when none.
QString zip_country(const QString& nation1);
// "firstname lastname", or the last name alone.
QString name2_of(const QString& firstname, const QString& lastname);

// A contact person of file 0308 (its master's codes are the caller's).
struct contact_fields {
    QString match2, lastname, firstname, match1, street, zip, city, phone, phone2, fax, email;
    QString salut1, salutation, memo;
    bool adr_lock = false;
    xbase::date wdate;
};
contact_fields contact_of(const QStringList& row);

// Guest numbers: 10 characters, right-aligned.
QString guest_number(long long n);
// The end of a master's block of 100 numbers: the next multiple of 100 above it.
long long block_end(long long master);

}  // namespace engines::takeover::orka