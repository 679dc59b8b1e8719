// f_spool: the merge rows of the letters. A letter layout prints rows of s_spool, one per
// house, letter code, language, reservation (or inquiry) and copy, that hold every text the
// letter needs already formatted: lists of one line per path, price agreement row or bill
// line, CR LF between lines and none after the last, the bill's summary and the reminder
// values. Every form that queues or prints letters owns one (the reservation form's save,
// the letter and reminder dialogs, the print queue, the inquiries, the guest report).
//
// It works on the owner's cursors by alias in the owner's session, so that a save sees its
// own buffered paths, price rows and bill lines: s_reser and s_reser_p (required),
// s_reser_pr with s_article and s_pricelist (price lines only when s_reser_pr is open),
// s_jhead and s_journal (bill lines only when both are open), s_firm, and for newinquiry
// s_inquiry and s_guest. The rows go into the owner's buffered cursor `target` (s_spool, or
// a private work cursor of its layout for a dialog's output) and nothing is stored here:
// the caller saves, the reservation form within its save's transaction.
//
// Amounts of the letter: without the cash program the open prepayment is what is still to
// be paid of the three prepayments (the due-date lists' rule), never the received amount;
// with the cash program the balance it gives, and nothing (amount 0) when it cannot answer.
#pragma once

#include "framework/house_key.h"

#include <optional>
#include <vector>

#include <QString>

#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace engines::correspondence {

class f_spool {
public:
    // `config`: the owner's configuration access (code lists letter, weekday, boardtype,
    // boardstart, catcode, exchange); `house` the owner's current house.
    f_spool(db::session& s, nelv& config, const framework::house_key& house, const framework::globals& state);

    QString corg, cfirm;
    // The cursor the rows go into.
    QString target = QStringLiteral("s_spool");

    // Reminder values, set by the reminder dialogs before newspool.
    bool reminder = false;
    xbase::datetime termdate, newdate;
    xbase::decimal openamount;
    QString openac = QStringLiteral("    ");
    QString remindl = QStringLiteral(" ");
    xbase::date remindd;

    // What the letter code's control text says.
    struct letter_rule {
        bool found = false;
        QString rule;            // position 1: N, C, R or other
        int copies = 0;          // position 2
        QChar amount = u' ';     // position 3: Y, C, L
        bool summed = false;     // position 4
        bool filed = false;      // position 5: a PDF copy of every output
    };
    letter_rule rule_of(const QString& letter);

    // Rebuilds every row of one letter of one reservation in the owner's house; nothing
    // changes when the reservation does not exist. Gives the rows written.
    int newspool(const QString& letter, const QString& language, const QString& ident, const QString& reg,
                 const QString& guest);
    // The reservation save's queueing: newspool in the house of the current s_reser row, into
    // the session's buffered s_spool, which the save writes in its transaction.
    static void queue(db::session& s, nelv& config, const framework::globals& state, const QString& letter,
                      const QString& language, const QString& ident, const QString& reg, const QString& guest);
    // Removes every row of the house with that letter and reservation (every language and
    // copy; `language` is not used).
    int delspool(const QString& letter, const QString& language, const QString& ident);
    // Rebuilds the rows of the current s_inquiry row.
    int newinquiry();
    // Removes the queued rows of the current s_inquiry row.
    int delinquiry();

    // The amount of the letter into openamount / openac.
    void pinad();
    void credit();
    void lastpay();

    // A letter layout's price lookup: "currency price" of the article's dated price in the house
    // on the day, or empty text.
    QString getprice(const framework::house_key& house, const QString& article, const xbase::value& day) const;
    // The name of the current s_article row in `language`.
    QString getartd(const QString& language) const;

    // The texts of one path list line ("___" fillers and widths as the letters print them).
    static QString three(const xbase::decimal& n);
    static QString three_or_fill(const xbase::decimal& n);

private:
    struct columns;
    // `reservation`: the reservation's org, firm and ident, the leading fields of the keys
    // its paths, prices and bills are walked by.
    void path_lists(columns& c, const std::vector<xbase::value>& reservation);
    void price_lines(columns& c, const std::vector<xbase::value>& reservation);
    void bill_lines(columns& c, const std::vector<xbase::value>& reservation, bool summed);
    QString date_text(const xbase::date& d) const;
    QString time_text(const xbase::datetime& t) const;
    QString code_text(const QString& list, const QString& code, const QString& language);
    db::cursor* find(const char* alias) const;

    db::session& s_;
    const framework::globals& state_;
    nelv& config_;
};

}  // namespace engines::correspondence
