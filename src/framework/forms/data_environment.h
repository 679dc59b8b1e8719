// The data-environment handler: what a form that declares it (nelvform::open_data_environment)
// does with an error of the table layer while it opens its tables. Error 1967 is passed over
// (the table stays unopened and the opening goes on); any other is shown in an exclamation box
// "Nelv - Data Environment" (the number right-aligned in five characters, a blank, the
// message), after which the action ends as it does after the program-wide error handler,
// without a record in the error log: the program is ended and `action_ended` unwinds the
// opening. The number is the one the program-wide handler gives (framework::error_from).
#pragma once

#include <stdexcept>

#include <QString>

#include "platform/db/db_fwd.h"

class QWidget;

namespace forms {

// The table layer's error that a form's opening passes over.
inline constexpr int passed_over_error = 1967;

// The action the handler ended; whoever opens forms lets it go quietly (the user was told).
class action_ended : public std::runtime_error {
public:
    action_ended() : std::runtime_error("the action was ended after a table-opening error") {}
};

// The box's text: "  123 message".
QString data_environment_text(int number, const QString& message);

// Handles `e`, met while `form` opened a table: returns when it is passed over, else tells,
// ends the program's action and throws action_ended.
void data_environment_error(const db::error& e, const QString& form, QWidget* parent = nullptr);

}  // namespace forms
