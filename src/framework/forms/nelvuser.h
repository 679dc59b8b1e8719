// nelvuser: a read-only box showing the signed-on user's code.
#pragma once

#include "framework/forms/nelvstatus.h"
#include "framework/globals.h"

class nelvuser : public nelvstatus {
    Q_OBJECT
public:
    using nelvstatus::nelvstatus;

protected:
    void on_refresh() override { set_value(xbase::value(framework::g().user.g_user)); }
};
