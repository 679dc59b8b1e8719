// lock_telegrams: what the program sends to the encoders of the lock systems and how it
// reads their answers. One builder and one reader per protocol, byte for byte; the drivers
// (lock_system.h) and the simulators (lock_encoder_sim.h) use these and nothing else.
//
// Texts go out in the single-byte code page windows-1252 (the EVVA separator 0xB3 is one
// character), Dialock as UTF-8, as its declaration says. Values that come from data (names,
// rooms, zone names) cannot change a telegram's structure: Assa Abloy and timelox values
// lose ";" and control characters, VingCard values lose control bytes, Dialock values are
// XML-escaped, and a request too long for its field or its single write is refused, never cut.
#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace devices::locks {

// The error kinds of the key cards; their texts are the descriptions of these numbers in
// code list "card_error". Socket error numbers are shown from socket_error_base on, so the
// two never meet.
enum card_error : int {
    no_connection = 1,
    timeout = 2,                // the encoder says no card was inserted in time
    room_not_found = 3,
    bad_chars = 4,
    bad_departure = 5,
    bad_number_or_encoder = 6,
    bad_data = 7,
    bad_response = 8,
    hq_timeout = 9,             // no answer within the user time-out
    encoder_not_ready = 10,
    request_too_long = 11,      // a value does not fit its field: refused before sending
    stopped = 12,               // the user stopped the wait (the engine shows no message for it)
};
constexpr int socket_error_base = 1000;

// The lock-system settings of the workstation ("card_conf", "card_conf2", "card_clsid").
struct settings {
    QString system;              // field 1, lower case
    QString host;                // field 2; empty = 127.0.0.1 for the TCP systems
    QString encoder_address;     // field 3
    QString room_or_beds;        // field 4 ("B" per bed; Dialock reads R, C, D, X too)
    QString port;                // field 5
    QString field6;              // field 6 as stored (Dialock's own time-out)
    int user_timeout_s = 12;     // field 6 as seconds, 12 when below 1 or no number
    QString evva_start;          // field 7, "MMHH"
    QString vc_user_type;        // field 8
    QString vc_user_group;       // field 9
    QString class_id;            // "card_clsid"
    QString vc_local_id;         // field 12
    QString additional;          // "card_conf2"
    bool use_bed() const { return room_or_beds == u"B"; }
    QString tcp_host() const { return host.isEmpty() ? QStringLiteral("127.0.0.1") : host; }
};

// One card as the lock systems take it.
struct card {
    QString room;                // the room number for the lock (card room, bed digits)
    int bed = 0;
    QDateTime departure;         // expiry
    QDateTime arrival;           // the card's own arrival; invalid when it has none
    QString zones;               // 40 characters, "1" = zone on, zone 1 first
    bool reservation = false;    // the form's reservation head is stored
    QString match1;              // of the reservation head
    QDateTime reservation_arrival;
    QString guest_number;        // guest_g, 10 characters right-aligned
    QString first_name, last_name;   // of the customer, when found
    QString user;                // the signed-on user
    QDateTime now;
    QStringList zone_names;      // the prompts of zone 1..40 (Assa Abloy's common rooms)
    int room_beds = -1;          // the room's bed count (Dialock), -1 unknown
    bool repeat = false;         // Assa Abloy: the guest card after a joiner found no card
    bool checked_in = false;     // a stay of the reservation is checked in
};

// When a card of the simulated encoder begins to open: at the card's arrival (its day at
// the house's check-in time) while that lies ahead and the guest is not in yet, else now.
QDateTime valid_from(const card& c);

// A driver's answer: 0 done (written, sent), -1 still waiting, a positive card_error, or a
// message of the encoder's own (then `text` is set and shown without a number).
struct answer {
    int code = 0;
    QString text;
    static answer done() { return {0, {}}; }
    static answer waiting() { return {-1, {}}; }
    static answer error(int kind) { return {kind, {}}; }
    static answer message(QString t) { return {1, std::move(t)}; }
    bool is_message() const { return !text.isEmpty(); }
    bool final() const { return code != -1 || is_message(); }
};

QByteArray cp1252(const QString& s);
QString from_cp1252(const QByteArray& b);
// Values of the field-and-";" protocols: ";" and control characters removed.
QString field_value(const QString& v);
// Control characters removed (VingCard).
QString without_controls(const QString& v);
QString xml_escaped(const QString& v);
// The numbers of the zones that are on, ascending.
QList<int> zones_on(const QString& zones);
// The VingCard/Assa Abloy card start: now, moved to the arrival (or 14:00) on the arrival day
// between 06:00 and 14:00 unless the class-id setting is filled.
QDateTime card_start(const card& c, const settings& s);

// --- timelox (a COM encoder object) ---------------------------------------------------
QString timelox_issue(const settings& s, const card& c);
QString timelox_status_request(const settings& s);
answer timelox_status(const QString& status);

// --- Messerschmitt -------------------------------------------------------------------
// The telegram "41" (83 characters); nothing when the room does not fit its 10 characters.
std::optional<QByteArray> messerschmitt_issue(const settings& s, const card& c);
// An answer taken from the front of `buffer` (consumed): waiting while it is not whole.
// With `room` (the room number the request carried), a "72" that names another room in its
// characters 3-12 is no answer to this request: it is dropped and the search goes on.
answer messerschmitt_take(QByteArray& buffer, const QString& room = QString());

// --- EVVA ------------------------------------------------------------------------------
namespace evva {
constexpr char stx = 0x02, etx = 0x03, enq = 0x05, ack = 0x06, nak = 0x1F, cr = 0x0D;
constexpr char sep = char(0xB3);
// The longest telegram taken: one that has not ended by then is dropped (a peer that starts
// a telegram and never ends it holds no more than this).
constexpr qsizetype max_telegram = 64 * 1024;
// A whole element at the front of `buffer`: a single ACK or NAK byte, or a telegram from
// STX up to ETX CR. Bytes that start neither are dropped; nothing while a telegram is not
// whole. `searched` keeps how far the unfinished telegram at the front was searched for its
// end, so that the next call goes on from there (the caller keeps it with the buffer and sets
// it to 0 whenever it empties the buffer); a telegram longer than max_telegram is dropped.
std::optional<QByteArray> take(QByteArray& buffer, qsizetype& searched);
std::optional<QByteArray> take(QByteArray& buffer);
QByteArray issue(const settings& s, const card& c);
QByteArray read(const settings& s);
// Field 10 of the card telegram: hhddmmyy, empty without reservation or arrival.
QString validity_start(const settings& s, const card& c);
// The answer kind of a telegram (its characters 3 and 4).
QString kind_of(const QByteArray& telegram);
}  // namespace evva

// --- VingCard --------------------------------------------------------------------------
namespace vingcard {
constexpr int header_size = 18, body_size = 565, message_size = header_size + body_size, data_size = 512;
// Fixed text field of width n: n-1 characters at most, 0x00, then 0xFF.
QByteArray fixed_field(const QByteArray& text, int n);
// The encode message, "B" check-out or "G" pre-check-in; nothing when the items do not fit
// the data field.
std::optional<QByteArray> encode(char command, const settings& s, const card& c);
QByteArray answer_frame(char result);   // what an encoding service sends back (simulators)
// A whole message at the front of `buffer`; bytes before a sync word are dropped.
std::optional<QByteArray> take(QByteArray& buffer);
// The lock room, user type and user group of a card by the room;group;mode rules.
struct room_parts {
    QString room, user_type, user_group;
};
room_parts room_of(const settings& s, const card& c);
}  // namespace vingcard

// --- Dialock ---------------------------------------------------------------------------
namespace dialock {
// The check-in message (UTF-8, ending with 0x04); `transaction` 0..9999.
QByteArray checkin(const settings& s, const card& c, int transaction);
// RN and the bed as the bed set-up letter makes them.
struct room_bed {
    QString rn;
    int bed = 0;
    bool knr = false;
};
room_bed room_of(const settings& s, const card& c);
// The longest answer kept while it has not ended.
constexpr qsizetype max_answer = 64 * 1024;
// The return code of the first whole answer at the front of `buffer`, consumed with it. An
// answer ends with 0x04 or with the end tag of its datazone-document; with `quiet` (the line
// has been still for a moment) what has arrived counts as whole once it holds "</RC>". "0"
// anywhere in the answer as "<RC>0</RC>" is success, whatever other return codes it carries;
// else its first return code. With `transaction`, an answer whose TN names another
// transaction number is no answer to this request and is dropped, as is an answer without a
// return code; nothing while no answer is whole.
std::optional<QString> take(QByteArray& buffer, const QString& transaction = QString(), bool quiet = false);
// The answer time-out: field 6's leading digits, else the user time-out.
int timeout_s(const settings& s);
}  // namespace dialock

// --- Assa Abloy ------------------------------------------------------------------------
namespace assaabloy {
// "CCA;" ... CR LF; nothing when it is longer than one write of 1024 bytes. In hotel mode a
// card is a joiner card unless it is the repeat as guest card (`card::repeat`).
std::optional<QByteArray> issue(const settings& s, const card& c);
QByteArray status(const settings& s);
QByteArray read(const settings& s);
// A whole line (up to CR LF) at the front of `buffer`, without its line end.
std::optional<QByteArray> take(QByteArray& buffer);
// A field of an answer line: the text after `code` up to the next ";" (empty when missing).
QString field(const QString& line, const QString& code);
// The card content of a read answer, separated by 0xB3 as the card-information window reads it.
QString card_content(const QString& line);
}  // namespace assaabloy

// Card content fields (field k between the k-th and the (k+1)-th 0xB3 character).
QString content_field(const QString& content, int k);

}  // namespace devices::locks
