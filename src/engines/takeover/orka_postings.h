// The migration postings of the Orka migration: one accounting head (s_jhead) and two payment
// lines (s_journal) booked on cash desk "015" through the takeovers' posting writer
// (journal_posting.h: the posting number from "journalno", the receipt number from the
// desk's counter, made on first use, its shift opened when closed, both under their record
// locks), each stored at once with its counters; and the supplier-liability step that books
// the open supplier rows of file 0050 that way.
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "engines/takeover/journal_posting.h"
#include "platform/xbase/decimal.h"

namespace engines::takeover {

class orka_context;

class orka_postings {
public:
    // One side of a posting.
    struct line {
        QString article, artd1, account_j, account_c, jbtext;
        xbase::decimal amount, eopen;
        bool dated = false;  // jben_date today
    };
    // What a kind of posting writes beside the common fields.
    struct values {
        QString ident;  // empty: "015" + journal code + posting number
        long long jnumber = 1;
        QString reg, guest, jaddress2, jmatch, atransact, suppli, jptype1, jptype2;
        xbase::decimal jpamount1, jpamount2;
        bool empty_vat_slots = false;  // jtax1 .. jtax4 99.99
        line first, second;
    };
    explicit orka_postings(orka_context& c);
    ~orka_postings();
    orka_postings(const orka_postings&) = delete;
    orka_postings& operator=(const orka_postings&) = delete;

    // Draws the numbers (posting, desk shift, receipt) and writes head and lines; the counter
    // rows are stored with them. A failure writes its error line (`ref`) and leaves no head,
    // no line; false then.
    bool post(const values& v, const posting_reference& ref);

    // The prepayment of a selected 0050 row (reference C a reservation number): tied to the
    // taken-over reservation of that number, whose bill counter it raises, or without one.
    // A counter failure writes its line and skips the row; false then.
    bool prepayment(const QStringList& row);
    // A receivable (its reference's last three characters `renr`), never tied to a
    // reservation.
    bool receivable(const QStringList& row, const QString& renr);

    // The supplier liabilities of 0050: false when a journal table is held elsewhere, the
    // file is missing or a posting failed (the rows after it are not posted).
    static bool readlief(orka_context& c);
    // The selected supplier rows: A begins "K", J empty, per reference C the highest running
    // number B.
    static std::vector<QStringList> liability_rows(const std::vector<QStringList>& o0050);

private:
    // The common values of a prepayment or receivable: ORKA's bank side against `side`.
    values money_values(const xbase::decimal& amount, const QString& jptype2, const QString& article2, const QString& artd1_2,
                        const QString& account2) const;
    struct impl;
    orka_context& c_;
    impl* d_;
};

}  // namespace engines::takeover
