// drawer_code: the bytes a desk's drawer-opening code ("posd" positions 67-112) sends to the
// drawer's printer. The code is text, not a program: string literals ("..", '..' or [..])
// and CHR(n) with n from 0 to 255, joined by "+"; nothing else is taken, and the bytes are at
// most `max_bytes`. A blank code is the standard ESC "p" 0 32 32.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace engines::money {

class drawer_code {
public:
    static constexpr int max_bytes = 64;
    static QByteArray standard() { return QByteArray("\x1bp\x00\x20\x20", 5); }
    // The bytes of `code` (the standard ones for a blank code); nullopt with `why` when the
    // code holds anything but literals and CHR() joined by "+", or too many bytes.
    static std::optional<QByteArray> bytes(const QString& code, QString* why = nullptr);
};

}  // namespace engines::money
