// Pause markers: files in the program folder ("no-kovauto.txt", "no-updauto.txt") whose
// presence pauses the unattended programs while a maintenance run holds the data. A marker
// names its owners, one line each ("host pid form"): a second program that pauses adds its
// line, and the marker goes only when no live owner is left, so one program's end cannot
// lift the pause another still needs. A marker whose owners all died counts as absent; one
// without owner lines (made by hand) pauses until it is removed and is never taken over.
#pragma once

#include <QString>
#include <QStringList>

namespace framework {

class pause_markers {
public:
    // The markers that pause the unattended programs.
    static QStringList names();
    // Creates `name` in `folder`, or adds this process as an owner of the marker there, with
    // `form` (the program's name when empty) in its line. False for a marker without owner
    // lines (another's, which stays as it is) or one that cannot be written.
    static bool write(const QString& folder, const QString& name, const QString& form = {});
    // This process's line goes; the marker goes when no live owner is left.
    static void remove(const QString& folder, const QString& name);
    // The same for every marker this process wrote.
    static void remove_own();
    // Whether the marker pauses: it exists and names a live owner, or names none.
    static bool present(const QString& folder, const QString& name);
    // Removes the marker whoever wrote it: the pause a desk's end of shift leaves for its
    // closed state (possibly written by a program that has ended since) ends when the desk is
    // opened again. True when no marker is left.
    static bool lift(const QString& folder, const QString& name);
    // The marker a closed desk leaves for the unattended program.
    static QString desk_closed() { return QStringLiteral("no-kovauto.txt"); }
    static bool owns(const QString& folder, const QString& name);
};

}  // namespace framework
