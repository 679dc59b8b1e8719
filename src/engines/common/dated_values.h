// dated_values: what is valid on a day, for every caller that prices or classifies a date: the
// dated price of an article (s_pricelist) and the marked day of a house (s_days). Both
// read what is stored, through one prepared statement each.
//
// The price valid on a day is the row of that house and article with the greatest pricedate
// not after the day among those not marked deleted (`delete` "Y": a withdrawn price, or a
// package's instruction to delete, never prices). The key house + article + day is unique,
// so there is exactly one such row or none. Every reader of both programs asks price_on (or the memo of a batch, which answers
// the same from the rows read once); a form that must see its own unsaved rows, or a
// parameter package, asks the cursor overload, which seeks the same rule in its cursor.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace engines::common {

class dated_values {
public:
    struct price {
        xbase::decimal pricea;
        QString pricec;
        xbase::date pricedate;
    };
    // The row of the article in the house with the latest pricedate not after `day`.
    static std::optional<price> price_on(db::session& s, const framework::house_key& house,
                                         const QString& article, const xbase::date& day);
    // The same rule through `prices`, a cursor over s_pricelist (its pending rows and
    // deletions count, as do the rows of a package database it may lie in): a seek of
    // house + article + yyyymmdd on lkey and, short of an exact hit, the row before (the
    // last row when the seek ran past the end); that row prices when it is of the house and
    // article. The cursor's order and position are kept.
    static std::optional<price> price_on(db::cursor& prices, const framework::house_key& house,
                                         const QString& article, const xbase::date& day);
    // Day type of the marked day of `day`: the marked day that starts on it, else the one
    // with the latest start before it while `day` is not after its last day. Blank when
    // the day is no marked day.
    // A period that starts later takes over from its first day; after its last day the
    // earlier period's remaining days are not marked.
    static QString marked_day(db::session& s, const framework::house_key& house, const xbase::date& day);
    // The marked day of `day` whole: its period, letter and text.
    struct mark {
        xbase::date from, to;
        QString type, text;
    };
    static std::optional<mark> mark_of(db::session& s, const framework::house_key& house, const xbase::date& day);
    // Weekday digit of a date, 1 = Monday .. 7 = Sunday (0 for the empty date).
    static int weekday(const xbase::date& day);

    // The same answers for a batch of days (one run of the automatic invoice): the rows of
    // an article, and the house's marked days, are read once and the days looked up in
    // them. For as long as what is stored does not change.
    class memo {
    public:
        explicit memo(db::session& s) : s_(s) {}
        std::optional<price> price_on(const framework::house_key& house, const QString& article, const xbase::date& day);
        // The article's dated prices in the house, oldest first, read once (the reference
        // stays valid as long as the memo).
        const std::vector<price>& prices_of(const framework::house_key& house, const QString& article);
        // Reads the dated prices of all `articles` of the house not read yet, many articles
        // to a statement, so that prices_of answers them from memory (a grid of many rows).
        void read_ahead(const framework::house_key& house, const QStringList& articles);
        // The row of `rows` (oldest first) with the latest pricedate not after `day`.
        static std::optional<price> in_force(const std::vector<price>& rows, const xbase::date& day);
        QString marked_day(const framework::house_key& house, const xbase::date& day);
        std::optional<mark> mark_of(const framework::house_key& house, const xbase::date& day);
        // The same mark where the memo holds it, without a copy: nullptr when the day is no
        // marked day. Valid as long as the memo.
        const mark* mark_at(const framework::house_key& house, const xbase::date& day)
        {
            // a batch asks day after day of one house: the last answer holds over its days
            if (last_.from <= day && day < last_.before_next && last_.is(house))
                return day < last_.until ? last_.answer : nullptr;
            return look_up(house, day);
        }

    private:
        using marked = mark;
        // The same text as the last question's is mostly the same string: no compare then.
        static bool same(const QString& a, const QString& b)
        {
            return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
        }
        // mark_at from the house's rows, keeping the days the answer holds over
        const mark* look_up(const framework::house_key& house, const xbase::date& day);
        // The house's marked days in date order, read at the first question (with the other
        // houses of the org at the question of a second one).
        const std::vector<marked>& marks_of(const framework::house_key& house);
        // The rows of `sql` (firm, dday, ddayto, daytype, daytext) into the rows `house` gives
        // for a firm (nullptr: not kept).
        void read_marks(const QString& sql, const std::vector<xbase::value>& params,
                        const std::function<std::vector<marked>*(const QString&)>& house);
        db::session& s_;
        std::map<QString, std::vector<price>> prices_;    // by house + article, in date order
        std::map<QString, std::vector<marked>> marked_;   // by house, in date order
        // The orgs asked: the house read first, and whether all their houses are in marked_.
        struct org_house {
            QString first;
            bool all = false;
        };
        std::map<QString, org_house> orgs_;
        // The house asked last and its rows in marked_ (a copy of the memo starts without).
        struct last_house {
            QString org, firm;
            const std::vector<marked>* rows = nullptr;
            size_t after = 0;   // the row after the last answer's start (rows->size(): none)
            // the answer of the last question, the same for the days from..until (not
            // including until; an empty range before the first answer), and no marked day
            // from then until the next period starts (before_next, not included)
            const mark* answer = nullptr;
            xbase::date from, until, before_next;
            // The house asked last, by the characters of its texts (which org and firm keep
            // from going): a batch mostly asks with the same strings.
            bool is(const framework::house_key& h) const
            {
                const QString &o = h.org(), &f = h.firm();
                return rows && o.data_ptr().data() == org.data_ptr().data() && f.data_ptr().data() == firm.data_ptr().data() &&
                       o.size() == org.size() && f.size() == firm.size();
            }
            last_house() = default;
            last_house(const last_house&) {}
            last_house& operator=(const last_house&)
            {
                rows = nullptr;
                return *this;
            }
        } last_;
    };
};

}  // namespace engines::common
