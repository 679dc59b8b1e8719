// dated_values: what is valid on a day, for every caller that prices or classifies a date: the
// dated price of an article (s_pricelist) and the marked day of a house (s_days). Both
// read what is stored, through one prepared statement each.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace db {
class session;
}

namespace engines {

class dated_values {
public:
    struct price {
        xbase::decimal pricea;
        QString pricec;
        xbase::date pricedate;
    };
    // The row of the article in the house with the latest pricedate not after `day`.
    static std::optional<price> price_on(db::session& s, const QString& org, const QString& firm,
                                         const QString& article, const xbase::date& day);
    // Day type of the marked day of `day`: the marked day that starts on it, else the one
    // with the latest start before it while `day` is not after its last day. Blank when
    // the day is no marked day.
    static QString marked_day(db::session& s, const QString& org, const QString& firm, const xbase::date& day);
    // Weekday digit of a date, 1 = Monday .. 7 = Sunday (0 for the empty date).
    static int weekday(const xbase::date& day);

    // The same answers for a batch of days (one run of the automatic invoice): the rows of
    // an article, and the house's marked days, are read once and the days looked up in
    // them. For as long as what is stored does not change.
    class memo {
    public:
        explicit memo(db::session& s) : s_(s) {}
        std::optional<price> price_on(const QString& org, const QString& firm, const QString& article, const xbase::date& day);
        QString marked_day(const QString& org, const QString& firm, const xbase::date& day);

    private:
        struct marked {
            xbase::date from, to;
            QString type;
        };
        db::session& s_;
        std::map<QString, std::vector<price>> prices_;    // by house + article, in date order
        std::map<QString, std::vector<marked>> marked_;   // by house, in date order
    };
};

}  // namespace engines
