// walkin_import: what the cash/check-in program recorded since the last run becomes
// reservations of the house: new walk-ins with their guest, path, board rows, room booking
// and day rows; check-ins of reservations sent to it before; cancellations of walk-ins.
//
// The link records (s_pos) are read in key order; a cash point whose house is not in link
// mode "1" is skipped. The cash point is asked through vx74 (cash_program) for the documents
// after its last document number; only when there is one is its link record locked (asking
// changes nothing), and one that another workstation holds is skipped.
// Each document is one transaction: every row it makes or changes and the link record's new
// last document number are stored together, or none of them. The derived rows come from the
// reservation engine (board rows, allocation state, day rows, prepayments, term dates), and
// the session's rules check the room bookings as at every save.
//
// A document that does not read (a date, a count, a number that is none), whose rows the
// store refuses, or whose guest gets no number (the counter stays locked after the retries)
// is not taken: the reason goes to the run log and the read of that cash point stops there,
// so the document is asked for again at the next run. A check-in the import cannot apply (the
// reservation is missing, has several paths, or another desk holds it) and a cancellation of
// a walk-in that is not there are passed over and count as read.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "framework/globals.h"
#include "platform/db/db_fwd.h"

namespace engines::prices {
class cash_program;
struct walkin_record;
}

namespace engines::reservation {

struct walkin_outcome {
    QString posno;
    long long first_docno = 0;   // the last document number before the read
    long long last_docno = 0;    // and after it
    int taken = 0;               // documents stored
    int passed = 0;              // documents read and passed over
    bool read = false;           // the cash point had documents and was read
    QString failure;             // why the read stopped at a document (empty: it did not)
};

class walkin_import {
public:
    // `s` carries the programs' session rules (engines::reservation::session_rules); `state` the
    // installation and the user the import runs under (the rows it writes carry that user).
    walkin_import(db::session& s, prices::cash_program& program, const framework::globals& state);
    ~walkin_import();
    walkin_import(const walkin_import&) = delete;
    walkin_import& operator=(const walkin_import&) = delete;

    // The blacklist: the key of a walk-in or check-in (its name, second name line and city,
    // each without trailing blanks, joined, in upper case) is searched when it is not empty
    // and not the key searched last in this run. The hits' text goes to `blacklist_alert`
    // (the desk's alert window m_black); without one (a run without windows) to the run log.
    std::function<void(const QString& text)> blacklist_alert;
    // A message for the user (caption, text): a refused save, a locked walk-in to cancel.
    std::function<void(const QString& caption, const QString& text)> tell;
    // Draws of the guest counter before a walk-in whose guest gets no number fails.
    int counter_tries = 3;

    // Every link record; one outcome per cash point read or refused.
    std::vector<walkin_outcome> run();

    // The match code of a walk-in's name: the whole name when it has at most 10 characters
    // or no blank, the last two words when there are three or more and the last has at most
    // 4 characters, else the last word; upper case.
    static QString match_code(const QString& name);

    struct impl;

private:
    std::unique_ptr<impl> d_;
};

}  // namespace engines::reservation
