// The price-data export: for one calendar year of a house (with five days either side), the
// overnights and the revenue of every day, split by how long before arrival the reservation
// was booked, written as a CSV file for an outside pricing tool. Its settings come from a
// file of "key = value" lines beside the program.
#pragma once

#include <map>
#include <vector>

#include <QString>
#include <QStringList>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::prices {

// The settings file: "key = value" (or "key: value") lines; "#" and "!" begin comments.
// A missing file or key answers empty.
class properties {
public:
    explicit properties(const QString& file);
    QString getvalue(const QString& key) const;
    bool has(const QString& key) const;  // the key stands in the file, with or without a value

private:
    std::map<QString, QString> values_;
};

struct price_data_settings {
    QString expfilename = QStringLiteral("precalc_pricedata.csv");
    QStringList revaccounts{QString()};
    QStringList guestcodes{QString()};
    int yearoffset = 0;

    // From the settings file; missing keys keep the defaults, and so does an empty one but
    // "guestcodes": its empty line lists every guest code. A file name with a folder part
    // or ".." is refused (db-free: a runtime_error the caller reports).
    static price_data_settings read(const properties& p);
};

struct price_day {
    xbase::date day;
    long long lovern[3] = {0, 0, 0};
    xbase::decimal lrev[3];
    long long overn = 0;
    xbase::decimal revenue;
};

class price_data {
public:
    // A code is listed when some entry, trimmed, begins with the trimmed code, case ignored:
    // so an empty code is listed by every list; an empty list lists every code.
    static bool listed(const QString& code, const QStringList& list);
    // Window of a lead time in days: 0 (0-1 days), 1 (2-14), 2 (15-56), -1 otherwise.
    static int window(long long lead_days);
    // The first and the last day of year `year`'s period.
    static xbase::date first_day(int year) { return xbase::date::from_ymd(year, 1, 1).add_days(-5); }
    static xbase::date last_day(int year) { return xbase::date::from_ymd(year, 12, 31).add_days(5); }

    // The day rows of `year` for `house` whose guest file is `guest_file`: reservations
    // of type "22" or "24" whose customer is in that guest file. Two grouped reads, one of
    // the day rows and one of the journal lines.
    static std::vector<price_day> days(db::session& s, const framework::house_key& house, const framework::house_key& guest_file, int year,
                                       const price_data_settings& set);
    // The CSV text: a line of column names, then a line per day; the day in double quotes,
    // numbers with a point, amounts with two decimals; lines end in CR LF.
    static QByteArray csv(const std::vector<price_day>& days);
    // The whole run in `folder`: settings file pricedata_settings.prop, the year from
    // `this_year` and the offset, the file written whole (replacing one there). Returns the
    // path written; throws std::runtime_error on a refused name or a file not written.
    static QString run(db::session& s, const QString& folder, const framework::house_key& house,
                       const framework::house_key& guest_file, int this_year);
};

}  // namespace engines::prices
