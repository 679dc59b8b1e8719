// A compile-time error of an expression or script: where it happened and what the
// parser expected there.
#pragma once

#include <stdexcept>

#include <QString>

namespace expr {

class syntax_error : public std::runtime_error {
public:
    syntax_error(int position, QString expected, QString found = {});

    int position() const { return position_; }        // 0-based character offset in the text
    const QString& expected() const { return expected_; }  // e.g. "')'", "an expression", "ENDIF"
    const QString& found() const { return found_; }        // the text found instead ("" at the end)
    QString message() const;                               // "position 12: expected ')', found 'x'"

private:
    int position_;
    QString expected_;
    QString found_;
};

}  // namespace expr
