// Pause markers: files in the program folder ("no-kovauto.txt", "no-updauto.txt") whose
// presence pauses the unattended programs while a maintenance run holds the data. A process
// removes only the markers it wrote itself, so a fatal error in one program cannot lift the
// pause that another program's update still needs.
#pragma once

#include <QString>
#include <QStringList>

namespace framework {

class pause_markers {
public:
    // The markers that pause the unattended programs.
    static QStringList names();
    // Creates `name` in `folder` when it is absent and remembers it as this process's own.
    // False when it already exists (another process holds the pause) or cannot be created.
    static bool write(const QString& folder, const QString& name);
    // Removes the marker when this process wrote it; a marker of another process stays.
    static void remove(const QString& folder, const QString& name);
    // Removes every marker this process wrote.
    static void remove_own();
    // Removes the marker whoever wrote it: the pause a desk's end of shift leaves for its
    // closed state (possibly written by a program that has ended since) ends when the desk is
    // opened again. True when no marker is left.
    static bool lift(const QString& folder, const QString& name);
    // The marker a closed desk leaves for the unattended program.
    static QString desk_closed() { return QStringLiteral("no-kovauto.txt"); }
    static bool owns(const QString& folder, const QString& name);
};

}  // namespace framework
