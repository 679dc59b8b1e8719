// meal_plan: the meal plan of the room plan's hosts. For the days of a window, its first
// through its last day inclusive, the meals of the six slots of the house's board rows: a
// row per reservation and day (or per guest category and day where the category is summed),
// a sum row per day and a total for the window, split by meal type or all types in one row.
// A board row counts when a shown slot holds a meal; it then adds all its slots.
#pragma once

#include <array>
#include <vector>

#include <QString>

#include "framework/framework_fwd.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::calendars {

class meal_plan {
public:
    struct row {
        QString group1, group2, detail, ident, type, text1, text2, info;
        xbase::date regdate;
        std::array<long long, 6> quantity{};
        // a reservation's detail row (opens the reservation)
        bool reservation() const { return group1 == u"0" && group2 == u"0" && detail == u"1"; }
    };
    struct options {
        bool split = true;          // type_st "A": a row per meal type
        bool by_category = true;    // guesttype_st "A": flagged categories summed
        std::array<bool, 6> shown{true, true, true, true, true, true};
    };
    static std::vector<row> rows(db::session& s, nelv* n, const framework::house_key& house, const xbase::date& first,
                                 int nights, const options& o);

    // The rows in an order ("lkey", "board1", "board2" day sums and totals, "board3" totals).
    static std::vector<row> ordered(const std::vector<row>& rows, const QString& order);
    // Whether `a` comes before `b` in the order.
    static bool less(const row& a, const row& b, const QString& order);
};

}  // namespace engines::calendars
