// Slows down guessing at the sign-on box: after repeated failures for one user code each
// further try of that code waits a growing time (1 s after the third failure, doubling up to
// a minute). A success clears the code's count. The count lives in the running program.
#pragma once

#include <map>

#include <QDateTime>
#include <QString>

namespace shell {

class signon_throttle {
public:
    static constexpr int free_failures = 2;
    static constexpr int max_wait_seconds = 60;

    // Seconds the user code must still wait before its next try is judged; 0 = now.
    int wait_seconds(const QString& usercode) const;
    void failed(const QString& usercode);
    void succeeded(const QString& usercode);
    int failures(const QString& usercode) const;

private:
    struct entry {
        int failures = 0;
        QDateTime next_try;
    };
    static QString key(const QString& usercode);
    std::map<QString, entry> entries_;
};

}  // namespace shell
