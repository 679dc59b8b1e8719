/*
 * Builds a hook that stops a delete while a booking exists.
 */
#include "framework/forms/booked_delete.h"

namespace forms {

std::function<bool(const QString& action)> refuse_booked_delete(std::function<QString()> booked,
                                                                std::function<void(const QString& reg)> tell)
{
    return [booked = std::move(booked), tell = std::move(tell)](const QString& action) {
        if (action != QLatin1String("D"))
            return true;
        // Asked anew at each delete, so whatever `booked` captures must live as long as the hook.
        const QString reg = booked();
        if (reg.isEmpty())
            return true;
        tell(reg);
        return false;
    };
}

}  // namespace forms
