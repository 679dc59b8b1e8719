// traveller_store: the stored travellers of one reservation (s_reser_pa) read and written.
// A save writes traveller 1, the customer's document number where the form copies it, and
// the further travellers in one transaction, so the customer's number never stays behind
// when the travellers fail; afterwards the rows are exactly 1..n, those above n marked
// deleted. Before writing it compares the rows with what was read: when another writer (the
// web check-in import, another desk) stored travellers meanwhile, the save says so and
// writes nothing unless the caller asks it to overwrite.
#pragma once

#include "framework/house_key.h"

#include <optional>
#include <vector>

#include <QString>

#include "engines/travellers/traveller_rules.h"
#include "framework/outcome.h"
#include "platform/db/db_fwd.h"

namespace engines::travellers {

class traveller_store {
public:
    explicit traveller_store(db::session& s);

    struct loaded {
        std::optional<traveller> main;
        std::vector<traveller> further;   // 2.. in number order
        QString stamp;                    // what the rows were when read (see changed_since)
    };
    loaded load(const framework::house_key& house, const QString& ident);
    // The rows' numbers and record stamps as one text: another writer's row changes it.
    QString stamp(const framework::house_key& house, const QString& ident);

    struct customer {
        framework::house_key house;  // the guest-file house
        QString guest;               // the customer's number
        QString match2;             // the main guest's document number
    };
    struct request {
        framework::house_key house;
        QString ident, user;
        traveller main{};
        std::vector<traveller> further{};
        std::optional<customer> copy_to{};  // the customer's match2, when the form copies it
        QString read_stamp{};               // from load(); empty: never compared
        bool overwrite = false;             // write also when others wrote meanwhile
    };
    enum class outcome { saved, changed_meanwhile, failed };
    struct result {
        outcome what = outcome::failed;
        framework::outcome failure;  // failed: the store's error
        QStringList others;  // changed_meanwhile: the users whose rows came meanwhile
    };
    result save(const request& r);

private:
    db::session& s_;
};

}  // namespace engines::travellers
