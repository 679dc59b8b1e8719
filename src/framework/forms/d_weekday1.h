// d_weekday1: the weekday name of the stay's arrival beside it ("weekday" code list, Monday
// = 1 .. Sunday = 7, "0" for an empty date), in the user's language; a blank when the code
// or its text is missing. d_weekday2 shows the departure's.
#pragma once

#include "framework/forms/nelvdescript.h"

class d_weekday1 : public nelvdescript {
    Q_OBJECT
public:
    explicit d_weekday1(QWidget* parent = nullptr);

    // The code of the weekday of `day`.
    static QString weekday_code(const xbase::date& day);

protected:
    d_weekday1(const QString& name, const QString& date_control, QWidget* parent);
    void on_refresh() override;

private:
    QString date_control_;
    forms::kept_control date_source_;
};
