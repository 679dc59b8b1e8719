// A run-time error of an expression or script (unknown name, wrong type, division by
// zero, step bound exceeded). It goes back to the caller, which decides what it means.
#pragma once

#include <stdexcept>

#include <QString>

namespace expr {

class runtime_error : public std::runtime_error {
public:
    // position: 0-based character offset in the source where known, else -1.
    explicit runtime_error(const QString& message, int position = -1);

    const QString& message() const { return message_; }
    int position() const { return position_; }

private:
    QString message_;
    int position_;
};

}  // namespace expr
