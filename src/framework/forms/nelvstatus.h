// nelvstatus: a read-only status box of a form, bound to nothing.
#pragma once

#include "framework/forms/nelvtextbox.h"

class nelvstatus : public nelvtextbox {
    Q_OBJECT
public:
    explicit nelvstatus(const QString& name, QWidget* parent = nullptr) : nelvtextbox(name, parent)
    {
        calendar_enabled = false;
        setEnabled(false);
    }
};
