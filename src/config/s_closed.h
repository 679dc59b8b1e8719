// s_closed: the closing periods of a house. A list of the house's periods in start order
// and one details page; a period is keyed by its house and its first closed night, and a
// period whose end lies before its start is refused by the rule every save meets
// (engines::availability::room_master_check), whoever writes it.
#pragma once

#include "framework/forms/config_editor.h"

namespace config {

class s_closed : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_closed(QWidget* parent = nullptr);
};

}  // namespace config
