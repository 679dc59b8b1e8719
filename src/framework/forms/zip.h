// zip: cities for a post code and post codes for a city (table s_zip), for the guest
// forms. A single match is written into the city, post-code and state controls and
// validated as the user's input would be; several fill the combo box's list (at most
// `max_box_entries`, then one item `too_many_entries_msg`). A British or Dutch post code of
// two parts is searched by its first part, and a single match keeps the second part the
// user typed behind the stored code.
#pragma once

#include <QString>

#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"

class zip {
public:
    explicit zip(db::session& s) : s_(s) {}

    int max_box_entries = 1000;
    QString too_many_entries_msg = QStringLiteral("***");

    // Number of matches; -1 when the country has no post codes at all. A blank country is
    // the installation's home nation. Controls may be nullptr.
    int zip2city(const QString& country, const QString& code, bool exact, bool set, bool clear, bool fill,
                 forms::form_control* city_control, forms::form_control* code_control,
                 forms::form_control* state_control);
    // The same from a city (compared without regard to case, from its start).
    int city2zip(const QString& country, const QString& city, bool exact, bool set, bool clear, bool fill,
                 forms::form_control* code_control, forms::form_control* city_control,
                 forms::form_control* state_control);

private:
    struct row {
        QString zip, city, state;
    };
    int answer(const QString& country, const std::vector<row>& rows, bool set, bool clear, bool fill,
               forms::form_control* list_control, forms::form_control* city_control,
               forms::form_control* code_control, forms::form_control* state_control, bool by_city);
    bool country_has_codes(const QString& country);

    db::session& s_;
};
