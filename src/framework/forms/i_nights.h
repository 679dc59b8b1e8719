// i_nights: the nights of a stay (field `nights`, 0 to 999). Its validation, which also runs
// on every click of its arrows, puts the departure at arrival + nights, keeping the
// departure's time of day, and refreshes the weekday texts and the free-beds display
// (`d_weekday1`, `d_weekday2`, `d_free`) beside it.
#pragma once

#include "framework/forms/nelvspinner.h"

class i_nights : public nelvspinner {
    Q_OBJECT
public:
    explicit i_nights(QWidget* parent = nullptr, const QString& source = QStringLiteral("nights"));

    bool valid() override;
    void stepBy(int steps) override;

    // The nights input beside `c` (same parent), nullptr when none.
    static i_nights* sibling_of(const QWidget* c);
    // The day of a date or date-time value; the empty date for anything else.
    static xbase::date date_of(const xbase::value& v);

protected:
    void on_refresh() override;
};
