// c_check_grid: the messages of one field rule, in every language, below the rule editor.
// The description grid of the code editor keyed by the rule (pool + form + field) in place
// of the code, with the columns language and message.
#pragma once

#include "framework/forms/c_code_grid.h"

namespace config {

class c_check_grid : public forms::c_code_grid {
    Q_OBJECT

public:
    // `rule_alias` the host's rules, `alias` their messages (lkey order), `stored` the
    // stored messages a copy reads.
    c_check_grid(nelvform& host, nelvbtns& bar, QString rule_alias, QString alias, QString stored, QWidget* parent = nullptr);
};

}  // namespace config
