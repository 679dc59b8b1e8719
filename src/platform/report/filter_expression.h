// The filter a user types into a report dialog: accepted only when it is a pure condition
// over the report's fields. Names must be fields the caller lists (bare or "alias.field"),
// functions come from a short list of pure ones (texts, numbers, dates), and nothing else
// (variables, objects, macros, arrays, EVALUATE and the like) is allowed, so the text cannot
// reach anything but the rows it filters.
#pragma once

#include <QString>
#include <QStringList>

namespace report {

class filter_expression {
public:
    // `fields`: allowed names in lower case ("arrival", "s_reser.arrival"). False with the
    // reason in `why` when the text is not such a filter; an empty text is no filter (true).
    static bool check(const QString& text, const QStringList& fields, QString* why = nullptr);
};

}  // namespace report
