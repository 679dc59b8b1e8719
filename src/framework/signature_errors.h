// signature_errors: the installation's file of fiscal failures, sigerrors.txt in the
// installation folder. Every failure of a signature device, of the Italian fiscal printer
// or of the Polish fiscal service is appended as one line (local time, desk, what failed,
// the device's text), and so is a signature the device made for a booking that was then
// not stored: the device counted it, so the export and whoever checks the device's journal
// against the books find it explained there.
#pragma once

#include <QString>

namespace framework {

class signature_errors {
public:
    static QString file_name() { return QStringLiteral("sigerrors.txt"); }

    // Appends one line; false when the file cannot be written (the failure itself stands).
    static bool append(const QString& root, const QString& desk, const QString& what, const QString& text);
    // A signature whose booking failed after it was made.
    static bool unbooked(const QString& root, const QString& desk, const QString& signature);
};

}  // namespace framework
