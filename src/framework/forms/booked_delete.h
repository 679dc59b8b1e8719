// booked_delete: the bar's check of a master row that bookings name (a room, a conference
// room): its delete is refused at once and the clerk told which reservation books it, before
// the save's own rule would refuse it.
#pragma once

#include <functional>

#include <QString>

namespace forms {

// The bar's `allowed` hook: an action other than delete passes; a delete passes while
// `booked` gives no reservation (empty), else `tell` gets it and the delete is refused.
std::function<bool(const QString& action)> refuse_booked_delete(std::function<QString()> booked,
                                                                std::function<void(const QString& reg)> tell);

}  // namespace forms
