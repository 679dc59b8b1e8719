// journal_void: the void of a booked journal head, as the journal browser runs it. The head
// and its lines become "9"; a storno head "3" with negated storno lines follows under a new
// receipt number of the browser's desk and its current shift and a new posting number; what
// an accounting transaction settled, closed or ordered is undone; the reservation's open
// credit and advance payments follow; a card payment is reversed at the desk's terminal and
// the storno is counter-signed on a German desk's signature device. Everything but the card
// log's reversal row is written in one transaction of the desk booking step
// (engines::money::desk_booking): a failure anywhere leaves nothing of the void.
//
// The fiscal mode, the own numbering and the accounts are those of the head's own house. The
// terminal's reversal is the last step before the commit; when the commit then fails, the
// reversal (which the terminal has executed) is kept in the card log as a row pending on the
// voided head, the failure says so, and the next void of the head finishes the storno without
// asking the terminal again.
//
// The shared parts with the billing page's void are `storno_rows` (the voided head and lines
// marked, their negated copies appended) and engines::money::card_reversal (the terminal's
// reversal and its log rows).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "engines/money/desk_booking.h"
#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace devices {
class card_host;
}

namespace engines::money {

class card_reversal;
class fiscal_de;

// The rows a storno writes, over the session's s_jhead (on the voided head) and s_journal.
class storno_rows {
public:
    using values = std::vector<xbase::value>;
    // Every field of the current row.
    static values copy(const db::cursor& c);
    // Appends a row with every field of `v` but the record number pkey.
    static void paste(db::cursor& c, const values& v);
    // The amounts a storno head and a storno line carry negated.
    static void negate_head(db::cursor& h);
    static void negate_line(db::cursor& j);
    // The storno's numbers on a pasted head or line: its number `jnumber`, the desk booking's
    // receipt, shift and posting on `desk`, the storno state and the booking day. The journal
    // code stays the pasted row's.
    static void stamp(db::cursor& c, int jnumber, const desk_numbers& nb, const QString& desk, const xbase::date& day);
    // The lines of the current head in key order (tag ident), by record number.
    static std::vector<long long> lines_of(db::session& s, const db::cursor& head);
    // The key of the current head in the tags ident and pkey.
    static QString head_key(const db::cursor& head);
};

struct void_outcome {
    bool ok = false;
    // A refusal or failure: its text row ("msgbox15", "msgbox29", "msgbox38" to "msgbox42"),
    // the reason row of a failure with its values (the desk booking's "msgbox1511" to
    // "msgbox1521", the void's own "msgbox1522" to "msgbox1525") and the store's error when
    // the store failed. Without a row when the reason goes to the error window (`errors`) or
    // the void ended quietly.
    framework::outcome told;
    QStringList errors;      // the error window's texts: rules, signature device, card terminal
    bool cancelled = false;  // the question was answered with the second button
    // A card reversal the terminal executed for a void that was not stored: kept in the card
    // log, pending on the voided head; voiding the head again finishes it.
    bool reversal_kept = false;
    desk_numbers numbers;    // of the storno head
    int storno_jnumber = 0;
    long long storno_recno = 0;
    explicit operator bool() const { return ok; }
    const QString& why() const { return told.row(); }
};

class journal_void : desk_booker {
public:
    using desk_booker::desk_booker;

    // The question before the void (text row "msgbox131"); true goes on. Unset: yes.
    std::function<bool(const QString& row)> ask;
    // Where the terminal tells its progress (the form); unset: nobody watches.
    devices::card_host* card_host = nullptr;
    // The signature device's clock set before a reversal (settime_de): true, or false with
    // the device's text. Unset: the desk's device through engines::money::fiscal_de.
    std::function<bool(const QString& config, QString& text)> device_time;
    // The pause between a terminal's sign-on and the second try.
    std::function<void(int ms)> pause;

    // Voids the head at record `head_recno` of s_jhead on `desk` (the browser's). The storno
    // head is current in s_jhead afterwards; after a refusal or failure the head is.
    void_outcome run(const QString& desk, long long head_recno);

    // The voided head's lines as they were before the void (eopen 0, state "2"): what the
    // void receipt prints.
    const std::vector<storno_rows::values>& voided_lines() const { return voided_; }

    // --- rules, for the form and its tests ---------------------------------------------
    // The storno's process data from the voided head's signature record: its fourth field
    // ("Beleg^V1_V2_V3_V4_V5^P1_P2") with V1, V2, V5, P1 and P2 negated as text; nothing when
    // the record holds six ";" or fewer (an old receipt or one made during an outage).
    static std::optional<QString> storno_process_data(const QString& signature);
    // An amount of process data negated as text: "-" removed where there is one, else put
    // in front; empty and "0.00..." stay.
    static QString negated_text(const QString& amount);
    // The storno number of a head without reservation: the number storno_number gives,
    // unless that is 0, out of range or `in_use`; then the first free of -1 down to -999
    // (nothing when none is free).
    static std::optional<int> free_storno_number(int jnumber, const std::function<bool(int)>& in_use);
    // The text the signature gets on a storno of a head without signature record.
    static QString old_receipt_signature() { return QStringLiteral("Altbeleg oder TSE-Ausfall"); }

private:
    struct storno_job;
    db::cursor& table(const char* name, const char* order);
    std::optional<QString> check_rules(const QString& desk, db::cursor& j, const std::vector<long long>& lines, bool bill,
                                       xbase::date& cutoff, long long& next_day_minutes);
    int receipt_counter(const db::cursor& h);
    static bool own_number(const db::cursor& h, const QString& transact);
    QString void_head(storno_job& k, const desk_numbers& nb, const xbase::value& stamp_now);
    void write_storno(storno_job& k, const desk_numbers& nb, const xbase::value& stamp_now, const xbase::date& today);
    void booking_failed(void_outcome& out, const desk_outcome& booked, card_reversal& card, const QString& card_problem);
    bool device_clock_set(fiscal_de& device, const QString& device_config, const QString& desk, void_outcome& out);
    // The message of text row `row` with its marks filled by `values`.
    QString row_message(const QString& row, const QStringList& values);

    std::vector<storno_rows::values> voided_;
};

}  // namespace engines::money
