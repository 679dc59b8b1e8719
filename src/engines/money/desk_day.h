// desk_day: what the desk day form and the journal window decide without a window.
//
//   report_code   a report choice of code lists "jreportp" (desk day) and "jreport" (journal):
//                 layout name (1-10), one layout or a folder (11), the selection list (12) and,
//                 for the journal, two folders of automatic PDFs (21-30 / 41-50) with their
//                 one-PDF-per-layout flags (31 / 51).
//   journal_desks the desks that booked under a journal code, in code order, one index search
//                 per desk.
//   shift_printable  whether a typed shift may be printed against the desk's counter text:
//                 every earlier shift, and the current one once it is closed.
//   day_closing   the day closing of a desk without a count: the desk row read afresh under its
//                 lock, the closed mark (in a German house the next shift at once), and the
//                 next Z number for the last head of the shift it closes, written together in
//                 one booking step (desk_booking), drawing no receipt and no posting number.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "engines/money/desk_booking.h"
#include "framework/framework_fwd.h"
#include "framework/outcome.h"
#include "platform/db/db_fwd.h"

namespace engines::money {

namespace desk_day {

struct report_code {
    QString name;        // layout or folder name, trailing blanks dropped
    bool folder = false; // the name is a folder of layouts
    QString selection;   // one character, empty for none
    // The automatic PDF folders of a journal report and whether each layout gets a PDF of
    // its own (else one PDF of all layouts).
    QString pdf_folder[2];
    bool pdf_each[2] = {false, false};

    static report_code of(const QString& control);
};

// Desks with a head under `journal` in s_jhead (any order; the cursor's order is kept), in
// code order, at most `limit`.
QStringList journal_desks(db::cursor& heads, const QString& journal, int limit = 100);

// The typed shift (its first ten characters) against the counter text: false while it is
// later than the counter's, or is the counter's and the desk is still open.
bool shift_printable(const QString& typed, const QString& counter_text);

struct closing_outcome {
    bool ok = false;
    // Refused: "msgbox21" the desk is closed already (read under the lock), "msgbox19" no
    // counter row, no desk, or a row held by another workstation, "msgbox15" a failed write
    // (with the booking's reason row and values, "msgbox1519" the heads kept changing, and
    // the store's error).
    framework::outcome told;
    const QString& why() const { return told.row(); }
    QString anumber;       // the desk's counter text after the closing
    QString closed_shift;  // the shift that was closed
    long long z = 0;       // the Z number given to its last head (0: none)
    explicit operator bool() const { return ok; }
};

class day_closing : desk_booker {
public:
    // Over the caller's session (its s_jhead is used, opened when missing) and configuration.
    using desk_booker::desk_booker;

    // Closes the desk's running shift. In a German house (`reopen`) the desk goes straight on
    // to the next shift by the shift advance.
    closing_outcome close(const QString& desk, bool reopen);
};

// The last head of `desk` under `journal` (highest posting number) when it belongs to shift
// `jdayno` and has no Z number yet: its record number, else 0.
long long head_for_z(db::cursor& heads, const QString& journal, const QString& desk, const QString& jdayno);

}  // namespace desk_day
}  // namespace engines::money
