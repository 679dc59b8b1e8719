/*
 * Holds a random sibling name for a target until commit renames it into place or the destructor
 * deletes it.
 */
#include "platform/report/part_file.h"

#include <cstdio>

#include <QFile>
#include <QRandomGenerator>

namespace report {

part_file::part_file(QString target)
    : target_(std::move(target)),
      part_(target_ + QStringLiteral(".part%1").arg(QRandomGenerator::global()->bounded(1000000))),
      path_(QFile::encodeName(part_))
{
}

part_file::~part_file()
{
    if (!committed_)
        QFile::remove(part_);
}

bool part_file::commit(QString* error)
{
    // Both names share a directory, so the rename needs no copy across file systems.
    if (std::rename(path_.constData(), QFile::encodeName(target_).constData()) != 0) {
        *error = QStringLiteral("%1: cannot be replaced").arg(target_);
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace report
