/*
 * Keeps one table of driver factories for the whole program, and fills, empties and wipes the
 * request and answer members that drivers share. Names are lower-cased on each access, so "Card2"
 * and "card2" mean the same driver.
 */
#include "platform/devices/card_terminal.h"

#include <map>

namespace devices {

namespace {

std::map<QString, card_factory>& drivers()
{
    static std::map<QString, card_factory> d;
    return d;
}

// Zeros are written first because clear() alone would let the buffer go with its bytes intact.
void wipe(QByteArray& b)
{
    b.fill('\0');
    b.clear();
}

}  // namespace

card_terminal::~card_terminal() { clear_details(); }

void card_terminal::set_amount(long long cents)
{
    // -1250 gives sign "-" and amount "00001250"; a number longer than 8 digits is not cut.
    sign = cents < 0 ? QStringLiteral("-") : QStringLiteral(" ");
    amount = QString::number(cents < 0 ? -cents : cents).rightJustified(8, u'0');
}

void card_terminal::clear_answer()
{
    out_return = 0;
    out_error.clear();
    out_fl = 0;
    for (QString* s : {&out_inst, &out_transr, &out_transrh, &out_term, &out_aid, &out_time, &out_date,
                       &out_account_c, &out_artd1})
        s->clear();
    clear_details();
}

void card_terminal::clear_details()
{
    for (QByteArray* b : {&out_cardno, &out_expire, &out_account, &out_bankcode, &out_detail})
        wipe(*b);
}

void install_card_driver(const QString& name, card_factory make)
{
    if (make)
        drivers()[name.toLower()] = std::move(make);
    else
        drivers().erase(name.toLower());
}

bool card_driver_present(const QString& name) { return drivers().count(name.toLower()) != 0; }

std::unique_ptr<card_terminal> make_card_driver(const QString& name)
{
    const auto it = drivers().find(name.toLower());
    return it == drivers().end() ? nullptr : it->second();
}

}  // namespace devices
