// c_code_b91: the account transaction types, the lists beginning with "atransact"
// (engines::money::atransact_control): the switches of the accounting entry's inputs, direction,
// default accounts, open status, block number, VAT and desk. Position 7 and the receipt
// counter at 60 have no input and are kept as they are. Not bound to a house.
#pragma once

#include "desk_api/widgets/code_list_editor.h"

namespace money {

class c_code_b91 : public desk_api::code_list_editor {
    Q_OBJECT
public:
    explicit c_code_b91(QWidget* parent = nullptr);
};

}  // namespace money
