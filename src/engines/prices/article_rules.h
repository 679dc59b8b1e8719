// article_rules: the named save rules of an article (the article forms' checks after the
// field rules). Each rule hands a value to the check table under its name ("account_j2",
// "ar031", "overn2", ...); the rule's row decides whether that is an error, so the caller
// passes them to nelv::check. Headless: the article comes as a cursor row, its components
// through a lookup of the saved articles of the house.
#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/decimal.h"

namespace engines::prices {

class article_rules {
public:
    // What the rules read of a component.
    struct component {
        xbase::decimal overnights;
        QString vat;
        QString disable;
    };
    using lookup = std::function<std::optional<component>(const QString& article)>;
    // The saved articles of `house` (what another workstation saved included).
    static lookup saved_in(db::session& s, const framework::house_key& house);

    struct house_accounts {
        QString account_s, account_d, account_c, account_ca;
    };
    struct options {
        house_accounts house;
        // The account list offered only accounts marked "AR": the account must be one of them.
        bool ac_check = false;
        std::function<bool(const QString& account)> account_marked;
        // The mark is asked of payment types too (the house articles' form, whose marks are
        // not of revenue); else a payment type books on any account.
        bool marks_payments = false;
        // Deactivated components are refused in packages.
        bool artdc = false;
    };
    // Runs the rules in their order on the current row of `article` and hands each verdict
    // to `check` (rule name, "Y" or "N").
    static void run(const db::cursor& article, const options& o, const lookup& find,
                    const std::function<void(const QString& rule, const QString& value)>& check);
};

}  // namespace engines::prices
