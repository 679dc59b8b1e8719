// c_code_b9: the accounts, the lists beginning with "account" (engines::money::account_control):
// the transaction types an account is used with as first and as counter account, its
// type, linked account, groups, VAT and the inputs it opens in the accounting entry. The
// save tests the account group against the form's rule of "acgr". Not bound to a house.
#pragma once

#include "desk_api/widgets/code_list_editor.h"

namespace money {

class c_code_b9 : public desk_api::code_list_editor {
    Q_OBJECT
public:
    explicit c_code_b9(QWidget* parent = nullptr);
};

}  // namespace money
