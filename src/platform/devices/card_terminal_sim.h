// card_terminal_sim: a card terminal that answers from a script, for tests and for trying
// the card flows on a desk without a terminal. Each call (any operation) takes the next
// scripted answer; a call with no answer left fails (result 1) and says so in out_error.
// Every call is recorded with the request it saw, so a test can tell what the terminal
// was asked.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "platform/devices/card_terminal.h"

namespace devices {

class card_terminal_sim : public card_terminal {
public:
    struct answer {
        int result = call_made;
        int out_return = 0;
        QString out_error;
        int out_fl = 0;
        QString out_inst, out_transr, out_transrh, out_term, out_aid, out_time, out_date;
        QByteArray out_cardno, out_expire, out_account, out_bankcode, out_detail;
        QString out_account_c, out_artd1;
        QString status;   // shown through the host while the call runs, when not empty
        // The answer in the terminal's out_ members, as after a call it answered.
        void put(card_terminal& t) const;
    };
    // An approval with card data, as a terminal answers a good card.
    static answer approved(const QString& transr = QStringLiteral("000123"));
    // A communication status or a terminal error.
    static answer status_of(int out_return, const QString& out_error = {}, int out_fl = 0);

    struct call {
        QString kind;   // "vxauth", "vxvoid", "vxeod", "vxsignbox", "vxsign" or "vxpw"
        QString currency, amount, sign, message, caption;
        QString password, port, inst, reg, authid, transrh, newpassword;
    };

    // The script, shared so that a test keeps it while the program makes and drops drivers.
    struct script {
        std::deque<answer> answers;
        std::vector<call> calls;
    };

    explicit card_terminal_sim(std::shared_ptr<script> s);

    // Installs a driver of `name` that makes simulators over `s`.
    static void install(const QString& name, std::shared_ptr<script> s);

protected:
    // Takes the next scripted answer.
    int perform(const QString& operation, const QString& message, const QString& caption, card_host& host) override;

private:
    std::shared_ptr<script> script_;
};

}  // namespace devices
