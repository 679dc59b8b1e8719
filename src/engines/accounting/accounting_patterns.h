// accounting_patterns: the booking patterns of a house (table s_accpa): an accounting
// transaction entered on the form, kept under its booking text and loaded again later. A
// pattern holds every field of the form's input record; one pattern per house and name.
//
// Patterns are shared by the workstations of the house. A save replaces a pattern of the
// same name without regard to changes by others (the name is locked meanwhile, so two desks
// saving the same name at once leave one pattern, the later one's); a delete locks the row
// first and says so when another workstation holds it.
#pragma once

#include "framework/house_key.h"

#include <optional>
#include <vector>

#include <QString>

#include "engines/accounting/accounting_booking.h"
#include "framework/framework_fwd.h"
#include "framework/outcome.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/decimal.h"

namespace engines::accounting {

// A pattern as the form loads it: the booking's inputs and the direction of the type.
struct accounting_pattern {
    accounting_entry entry;  // atransact .. split rows, gross and discount; entry.jbtext is the name
    QString creditdeb;
};

class accounting_patterns {
public:
    // `state`: the user a saved pattern is stamped with (read at each save; it outlives the
    // engine, a form's the program's own).
    accounting_patterns(db::session& s, const framework::globals& state);

    struct listed {
        QString name;
        xbase::decimal amount;
    };
    // The patterns of the house in name order.
    std::vector<listed> list(const framework::house_key& house);
    // The first pattern of the house, in name order, whose name begins with `typed`
    // (trailing blanks aside); nothing for a blank text.
    std::optional<accounting_pattern> find(const framework::house_key& house, const QString& typed);
    // A pattern of exactly this name (trailing blanks ignored).
    bool exists(const framework::house_key& house, const QString& name);

    // The input as pattern `p.entry.jbtext`, replacing one of that name: "msgbox53" without
    // a name, "msgbox61" while another workstation saves that name, or the store's failure.
    framework::outcome save(const framework::house_key& house, const accounting_pattern& p);
    // The pattern of exactly this name (done when it is gone already): "msgbox57" while
    // another workstation holds it, or the store's failure.
    framework::outcome remove(const framework::house_key& house, const QString& name);

private:
    db::session& s_;
    const framework::globals& state_;
};

}  // namespace engines::accounting
