// nelv_set_defaults: a dialog remembers what the user has just entered as the default of
// the next entry. The dialog registers its input controls ("i_" + field) once; set_defaults()
// writes each one's current value into the default columns of the field's rule in c_check
// (adefault for texts, ndefault for numbers and ticks, ddefault for dates), from where
// every later new entry takes its defaults.
#pragma once

#include <vector>

#include <QPointer>
#include <QWidget>

#include "framework/forms/forms_fwd.h"
#include "framework/framework_fwd.h"

class nelv_set_defaults {
public:
    explicit nelv_set_defaults(nelv& n);

    void Init();
    void add_control(forms::form_control& c);
    // Writes every registered control that still exists, is enabled and visible, in the
    // order of registration. A rule row locked by another workstation keeps its default.
    void set_defaults();

    int value_count = 0;
    int capacity() const { return int(value1_.size()); }

private:
    nelv& n_;
    std::vector<QPointer<QWidget>> value1_;
};
