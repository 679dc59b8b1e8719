// The configuration the availability engine reads, through the host form's
// configuration-access object: room-type units, reservation-type abbreviations, the
// period defaults of the unit page and the guest-code block lists. Without an object
// every lookup finds nothing (types count in rooms, no abbreviations, no period).
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/xbase/date.h"

namespace engines::availability {

class fb_config {
public:
    struct code_row {
        QString code;     // as stored (15 characters)
        QString control;
    };

    explicit fb_config(nelv* n) : n_(n) {}
    bool available() const { return n_ != nullptr; }
    // Refuses (errc::usage, naming `method`) a count that reads the configuration when the
    // engine was made without the configuration object: its lookups would all find nothing
    // and the count would come out plausible and wrong.
    void require(const char* method) const;

    // Code `code` of list "rtype" has "B" at control position 9.
    bool rtype_in_beds(const QString& code);
    // Short description of a reservation type in the user's language, trimmed; empty
    // when the code or its description is missing.
    QString regcode_abbr(const QString& regcode);
    // The rule default of a date field for an empty date (empty when there is none).
    xbase::date default_date(const QString& field);
    // Every entry of a code list in code order (deleted entries left out).
    std::vector<code_row> code_list(const QString& field);
    // Control text of one code of a list; nullopt when the code is missing.
    std::optional<QString> control(const QString& field, const QString& code);

private:
    nelv* n_;
};

}  // namespace engines::availability
