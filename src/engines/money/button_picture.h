// button_picture: the file of a cash button's picture ("cmdcash" positions 9-88), taken only
// from below the program folder (a relative name) or from below the picture folder of the
// setting "iconspos" (relative to the program folder, or a full path), never through a link
// out of them, and only while the file is no larger than `max_bytes`.
#pragma once

#include <QString>

namespace engines::money {

class button_picture {
public:
    static constexpr qint64 max_bytes = 1024 * 1024;
    static constexpr int max_side = 1024;  // pixels the picture may have on each side
    // The file to read, empty when the name is blank, names no file, lies elsewhere or is
    // too large.
    static QString file(const QString& program_folder, const QString& iconspos, const QString& stored);
    // The picture folder as a full path.
    static QString folder(const QString& program_folder, const QString& iconspos);
};

}  // namespace engines::money
