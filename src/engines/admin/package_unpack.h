// package_unpack: an update package taken apart safely. Only a name of letters, digits, ".",
// "_" and "-" ending in ".zip" is a package. Every entry is checked before anything is
// written: an absolute name, a drive letter, a ".." part, a link, a device or a pipe refuses
// the whole archive. The entries are unpacked into a staging folder inside the target and
// moved into place only when all of them came out whole, so a refused or broken archive
// leaves the target as it was.
#pragma once

#include <QString>
#include <QStringList>

namespace engines::admin {

bool package_name_ok(const QString& name);

struct unpack_result {
    bool ok = false;
    int error = 0;        // libzip's error code, or -1 for a refused entry
    QString message;      // what went wrong (the entry's name where one was refused)
    QStringList files;    // the files put into the target, relative to it
};

// `keep_folders`: the archive's folders below the target (a program package); otherwise
// every file at the top of the target (a data package). `password`: for an encrypted archive.
unpack_result unpack_package(const QString& archive, const QString& target, bool keep_folders, const QString& password = {});

}  // namespace engines::admin
