#include "platform/devices/card_terminal_sim.h"

namespace devices {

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

card_terminal_sim::card_terminal_sim(std::shared_ptr<script> s) : script_(std::move(s)) {}

int card_terminal_sim::vxauth(const QString& message, const QString& caption, card_host& host)
{
    return answer_next(QStringLiteral("vxauth"), message, caption, host);
}

int card_terminal_sim::vxvoid(const QString& message, const QString& caption, card_host& host)
{
    return answer_next(QStringLiteral("vxvoid"), message, caption, host);
}

int card_terminal_sim::vxeod(const QString& message, const QString& caption, card_host& host)
{
    return answer_next(QStringLiteral("vxeod"), message, caption, host);
}

int card_terminal_sim::vxsignbox(const QString& message, const QString& caption, card_host& host)
{
    return answer_next(QStringLiteral("vxsignbox"), message, caption, host);
}

int card_terminal_sim::vxsign(card_host& host) { return answer_next(QStringLiteral("vxsign"), {}, {}, host); }

int card_terminal_sim::vxpw(card_host& host) { return answer_next(QStringLiteral("vxpw"), {}, {}, host); }

int card_terminal_sim::answer_next(const QString& kind, const QString& message, const QString& caption, card_host& host)
{
    script_->calls.push_back(
        {kind, currency, amount, sign, message, caption, password, port, inst, reg, authid, transrh, newpassword});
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
    out_return = a.out_return;
    out_error = a.out_error;
    out_fl = a.out_fl;
    out_inst = a.out_inst;
    out_transr = a.out_transr;
    out_transrh = a.out_transrh;
    out_term = a.out_term;
    out_aid = a.out_aid;
    out_time = a.out_time;
    out_date = a.out_date;
    out_cardno = a.out_cardno;
    out_expire = a.out_expire;
    out_account = a.out_account;
    out_bankcode = a.out_bankcode;
    out_detail = a.out_detail;
    out_account_c = a.out_account_c;
    out_artd1 = a.out_artd1;
    return a.result;
}

void card_terminal_sim::install(const QString& name, std::shared_ptr<script> s)
{
    install_card_driver(name, [s] { return std::make_unique<card_terminal_sim>(s); });
}

}  // namespace devices
