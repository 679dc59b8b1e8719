// price_plan: the rows the room-type price and restriction plan adds below a house's free
// beds: the price rows the code list "priceprod" names (an article's dated price per day
// with its total and average, or a count of the day: persons in house "*GH", arrivals "*CI",
// departures "*CO", stay-overs "*SO"), each optionally coloured by its value ("priceprod0"),
// and per public guarantee code its booking restrictions per day and the prices of its rate
// code on the days the restrictions let a stay of the window's length be booked.
//
// Only reads. A "*BR" condition runs in the evaluator over the values of each board row
// read (a leading AND or OR is dropped; a name that is no field of the board row refuses
// it); a "*O" expression sees values only (the day counter nCnt, the occupancy arrays,
// s_firm's fields, first_day). A condition or expression that fails leaves its row empty
// and is written to the run log.
#pragma once

#include <vector>

#include <QString>

#include "engines/calendars/calendar_days.h"
#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

namespace engines::calendars {

class price_plan {
public:
    price_plan(db::session& s, nelv* n, const framework::globals& state) : s_(s), n_(n), state_(state) {}

    // The rows of the house after its free-bed rows, for the window of `days`; `heading` is
    // the price heading's text (none when empty), `today` the workstation's date.
    std::vector<calendar_row> rows(const calendar_days& days, const framework::house_key& house, const QString& heading,
                                   const xbase::date& today);

    // The price of a rate code's article on a day, from the standard price `standard` (a
    // cell text): the rate row in force, its weekday or special-day value, by its mode.
    QString getrateprice(const framework::house_key& house, const QString& guest, const QString& article,
                         const xbase::date& day, const QString& standard);
    // The value colour of a cell: the first pair (limit, colour) of `pairs` whose limit is at
    // least the value; 0 when none or the list is odd.
    static long long value_colour(const QString& pairs, double value);
    // A "*BR" condition as it runs: `condition` without its leading connective; false (with
    // the reason) when it does not compile or names what is no field of the board row.
    static bool board_condition(const QString& stored, QString& condition, QString* why = nullptr);
    // The rule every writer of the list "priceprod" meets inside its write transaction (a
    // before-commit rule of the session rules): an entry whose "*BR" condition
    // board_condition refuses is not saved (db::error refused, naming the code and why).
    static const QString rule_name;
    static void install(db::trigger_set& rules);
    static void verify(const db::commit_event& ev);

private:
    void price_rows(std::vector<calendar_row>& out, const calendar_days& days, const framework::house_key& house,
                    const QString& heading, long long yellow);
    void guarantee_rows(std::vector<calendar_row>& out, const calendar_days& days, const framework::house_key& house,
                        const xbase::date& today, long long yellow);
    std::vector<QString> board_sums(const framework::house_key& house, const calendar_days& days, const QString& stored);
    std::vector<QString> expression_days(const calendar_days& days, const framework::house_key& house,
                                         const QString& stored, const QString& kind);
    QString getprice(const framework::house_key& house, const xbase::date& day, const QString& article);
    bool has_article(const framework::house_key& house, const QString& article, QString* name = nullptr);

    db::session& s_;
    nelv* n_;
    const framework::globals& state_;
};

}  // namespace engines::calendars
