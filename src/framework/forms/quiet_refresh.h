// A form whose refresh asks the user nothing: its refresh_form, and its bar's childrenadjust
// hook before it, read and show. The bar's navigation refreshes such a form under its own read
// transaction (a house being shown excepted): one lock of the files for the whole step, where
// another form's refresh may ask the user and so runs after the navigation's lock is let go.
#pragma once

#include <QObject>
#include <QVariant>

namespace forms {

inline constexpr const char* quiet_refresh_property = "hq_refresh_asks_nobody";

inline void set_refresh_asks_nobody(QObject& form, bool on = true) { form.setProperty(quiet_refresh_property, on); }
inline bool refresh_asks_nobody(const QObject& form) { return form.property(quiet_refresh_property).toBool(); }

}  // namespace forms
