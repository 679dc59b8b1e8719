// Files that hold a secret (a server's passfile, a first password): they count only when
// nobody but their owner may read or change them, as ssh and the server's own client ask
// of theirs.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace os {

class secret_file {
public:
    // True when the group or others have any right on the file.
    static bool open_to_others(const QString& path);
    // The first line of the file (without its line end), or of standard input for "-";
    // nothing, with `problem` saying why, when the file is not there, not the owner's
    // alone, or cannot be read.
    static std::optional<QString> first_line(const QString& path, QString& problem);
    // The whole file, on the same terms as first_line (no standard input); the caller wipes
    // the bytes once read.
    static std::optional<QByteArray> contents(const QString& path, QString& problem);
};

}  // namespace os
