/*
 * Sets up the shared description grid for the messages of a field rule.
 */
#include "config/c_check_grid.h"

namespace config {

namespace {

forms::c_code_grid::shape rule_shape()
{
    // Three fields make the key and no code is among them, so a message belongs to the rule as a
    // whole.
    return {{QStringLiteral("pool"), QStringLiteral("form"), QStringLiteral("field")},
            {{QStringLiteral("language"), 70, {}, true}, {QStringLiteral("errorm"), 240}},
            QStringLiteral("errorm"),
            QStringLiteral("i_field"),
            false};
}

}  // namespace

c_check_grid::c_check_grid(nelvform& host, nelvbtns& bar, QString rule_alias, QString alias, QString stored, QWidget* parent)
    : forms::c_code_grid(rule_shape(), host, bar, std::move(rule_alias), std::move(alias), std::move(stored), parent)
{
    setObjectName(QStringLiteral("c_check_grid"));
}

}  // namespace config
