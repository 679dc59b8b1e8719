// form_card_host: what a card terminal asks of the cashier while it works, shown as the
// form's status text; nobody watches in the unattended program.
#pragma once

#include <QString>
#include <QWidget>

#include "framework/forms/messages.h"
#include "platform/devices/card_terminal.h"

namespace forms {

class form_card_host : public devices::card_host {
public:
    explicit form_card_host(QWidget& form) : form_(form) {}
    void status(const QString& text) override { form_.setStatusTip(text); }
    bool unattended() const override { return messages::unattended(); }

private:
    QWidget& form_;
};

}  // namespace forms
