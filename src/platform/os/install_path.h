// The one mapping of the configuration's Windows-style relative paths ("reports\r_stat01E.hqr")
// to files below an installation's folders. Names are matched without regard to case, as the
// stored names were written on a file system that ignores it. Nothing that arrives from data
// may leave the folder it belongs to: absolute names, drive letters and ".." are refused.
#pragma once

#include <QString>
#include <QStringList>

namespace os {

class install_path {
public:
    // The parts of a relative name split at "\" and "/", empty parts dropped; empty when the
    // name is absolute, carries a drive letter or a "." / ".." part.
    static QStringList parts(const QString& relative);
    // True when `relative` names something below a folder (see parts()).
    static bool is_relative_inside(const QString& relative);
    // `relative` below `base`, each part matched case-insensitively against what exists
    // (an exact match wins); parts that do not exist are kept as written, so the result
    // also names a file to create. Empty when the name would leave `base`.
    static QString resolve(const QString& base, const QString& relative);
    // The first of `candidates` (relative to `base`) that exists as a file; empty when none.
    static QString first_existing(const QString& base, const QStringList& candidates);
    // A file name of one part only (no folder, no ".."), as given for an export.
    static bool is_plain_file_name(const QString& name);
};

}  // namespace os
