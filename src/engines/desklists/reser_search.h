// reser_search: the stays the reservation search bar lists. One search is one query: the
// paths of a house that are in the house on the reference day (or, with more days, that
// depart after it), of one registration class, whose reservation and customer exist, and
// that meet the text condition of the search kind; one row per path, its room the lowest
// of the room bookings that passed the conditions.
//
// The reference day is the night whose guests are in the house at the search moment: the
// moment's date, the day before while the moment lies before the house's check-out time.
//
// Search type codes (list "stype"): character 1 is the registration class, compared with
// the first character of the reservation's type; character 2 the kind of text match:
// "1" room, "5" matchcode, "3" full text. Another kind makes no text condition. The typed
// text reaches the query only as bound values ("%" and "_" keep their pattern meaning).
#pragma once

#include "framework/house_key.h"

#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/value.h"

namespace engines::desklists {

class reser_search {
public:
    struct request {
        framework::house_key house;
        xbase::datetime moment;
        QString stype;      // search type code
        QString text;       // the search text as typed
        bool moredays = false;
    };
    // The statement of one search and its bound values.
    struct statement {
        QString sql;
        std::vector<xbase::value> params;
    };

    static constexpr const char* result_alias = "w_arrive";

    // The night whose guests are in the house at `moment`.
    static xbase::date reference_day(const xbase::datetime& moment, int checkouth, int checkoutm);
    // The text as the kind compares it: a room keeps its leading blanks.
    static QString search_text(const QString& stype, const QString& text);

    explicit reser_search(db::session& s) : s_(s) {}

    // The statement for `r` on `reference` in the house org/firm with its guest file
    // orgc/firmc, each as the tables store it.
    static statement make_statement(const request& r, const xbase::date& reference, const framework::house_key& house,
                                    const framework::house_key& guest_house);
    // Runs the search: the result cursor w_arrive of the session, replaced as a whole,
    // standing on its first row. An unknown house finds nothing.
    db::cursor& run(const request& r);
    // The reference day and guest file of the last run.
    xbase::date last_reference() const { return reference_; }
    int statements() const { return statements_; }

    // The result cursor's layout (one row per found path).
    static void create_result(db::session& s);
    // w_regcode: the types of list "regcode" (deleted codes left out) with their
    // descriptions, filled from `codes` (code, description) and ordered by code.
    static db::cursor& fill_regcodes(db::session& s, const std::vector<std::pair<QString, QString>>& codes);

private:
    db::session& s_;
    xbase::date reference_;
    int statements_ = 0;
};

}  // namespace engines::desklists
