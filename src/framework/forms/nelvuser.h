// nelvuser: a read-only box showing the signed-on user's code.
#pragma once

#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"

class nelvuser : public nelvtextbox {
    Q_OBJECT
public:
    explicit nelvuser(const QString& name, QWidget* parent = nullptr) : nelvtextbox(name, parent)
    {
        calendar_enabled = false;
        setEnabled(false);
    }

protected:
    void on_refresh() override { set_value(xbase::value(framework::g().user.g_user)); }
};
