// f_nation: the nation pickers' list. The codes of a field's list (chosen as every code
// list of a combo box is) in the order of their sort group, the seventh character of the
// code's control text (nations without one last), then by code, or by name when the
// general setting "natsort" is "2".
#pragma once

#include <QString>

#include "framework/nelv.h"

class f_nation {
public:
    explicit f_nation(nelv& n) : n_(n) {}

    // Fills `control` (cleared first) with code and description of each code.
    void combobox(const QString& field, nelv::list_target& control, const QString& prefix = {},
                  int prefix_length = 0, const QString& language = {});

private:
    nelv& n_;
};
