/*
 * Plays a terminal from a shared script: each call is recorded, then takes the front answer off
 * the queue and copies it into the out_ members. Installed drivers hold the same script, so a
 * driver made for a single use carries on where the one before it stopped.
 */
#include "platform/devices/card_terminal_sim.h"

namespace devices {

// The default "000123" gives out_transrh "H000123".
card_terminal_sim::answer card_terminal_sim::approved(const QString& transr)
{
    answer a;
    a.out_inst = QStringLiteral("SIMBANK");
    a.out_transr = transr;
    a.out_transrh = QStringLiteral("H") + transr;
    a.out_term = QStringLiteral("T0000001");
    a.out_aid = QStringLiteral("A0000000031010");
    a.out_time = QStringLiteral("14:05:00");
    a.out_date = QStringLiteral("2030-06-01");
    a.out_cardno = QByteArrayLiteral("4111111111111111");
    a.out_expire = QByteArrayLiteral("1233");
    a.out_account = QByteArrayLiteral("0001234567");
    a.out_bankcode = QByteArrayLiteral("12345678");
    a.out_detail = QByteArrayLiteral("APPROVED 0.01   ");
    return a;
}

card_terminal_sim::answer card_terminal_sim::status_of(int out_return, const QString& out_error, int out_fl)
{
    answer a;
    a.out_return = out_return;
    a.out_error = out_error;
    a.out_fl = out_fl;
    return a;
}

void card_terminal_sim::answer::put(card_terminal& t) const
{
    t.out_return = out_return;
    t.out_error = out_error;
    t.out_fl = out_fl;
    t.out_inst = out_inst;
    t.out_transr = out_transr;
    t.out_transrh = out_transrh;
    t.out_term = out_term;
    t.out_aid = out_aid;
    t.out_time = out_time;
    t.out_date = out_date;
    t.out_cardno = out_cardno;
    t.out_expire = out_expire;
    t.out_account = out_account;
    t.out_bankcode = out_bankcode;
    t.out_detail = out_detail;
    t.out_account_c = out_account_c;
    t.out_artd1 = out_artd1;
}

card_terminal_sim::card_terminal_sim(std::shared_ptr<script> s) : script_(std::move(s)) {}

int card_terminal_sim::perform(const QString& operation, const QString& message, const QString& caption, card_host& host)
{
    // Recorded ahead of the empty-script test, so a call that fails for want of an answer is still
    // seen. The values stand in the order of the fields of call.
    script_->calls.push_back(
        {operation, currency, amount, sign, message, caption, password, port, inst, reg, authid, transrh, newpassword});
    clear_answer();
    if (script_->answers.empty()) {
        out_fl = 1;
        out_error = QStringLiteral("no scripted answer");
        return 1;
    }
    answer a = std::move(script_->answers.front());
    script_->answers.pop_front();
    if (!a.status.isEmpty())
        host.status(a.status);
    // Every out_ member is overwritten, also with empty values, so a scripted answer must carry
    // all that the caller is to read.
    a.put(*this);
    return a.result;
}

void card_terminal_sim::install(const QString& name, std::shared_ptr<script> s)
{
    // The captured pointer keeps the script alive for as long as the factory stays installed.
    install_card_driver(name, [s] { return std::make_unique<card_terminal_sim>(s); });
}

}  // namespace devices
