// A layout that cannot be rendered: an expression that does not compile or fails, a query
// the table layer refuses, a file that cannot be written. The message names the layout
// element or the file.
#pragma once

#include <stdexcept>

#include <QString>

namespace report {

class render_error : public std::runtime_error {
public:
    explicit render_error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace report
