// A plain combo box as the configuration access fills it (nelv::combobox): each item holds
// its code as data and shows the code, or the code and its description.
#pragma once

#include "framework/nelv.h"

class QComboBox;

class combo_list_target : public nelv::list_target {
public:
    explicit combo_list_target(QComboBox& box, bool with_description = true)
        : box_(box), with_description_(with_description) {}
    void clear() override;
    int count() const override;
    void add_item(int item, int column, const QString& text) override;

private:
    QComboBox& box_;
    bool with_description_;
};
