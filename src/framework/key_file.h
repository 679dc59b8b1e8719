// key_file: an installation's file of one pass phrase (the channel credentials', the mirror
// password's), readable and writable by its owner only. Made with a random phrase, before
// anything is written into it, when it is asked for with `make` and is not there; two
// workstations making it at once: the second reads the first one's.
#pragma once

#include <optional>

#include <QString>

namespace framework {

class key_file {
public:
    // The phrase of the file at `path`; nothing, with `problem`, when it is missing (and not
    // to be made), empty, open to others or cannot be made.
    static std::optional<QString> pass_phrase(const QString& path, bool make, QString& problem);
    // Makes the file at `path` with `phrases` random pass phrases, one a line, readable by its
    // owner only before anything is written into it. True too when another workstation made
    // it meanwhile; false, with `problem`, when it cannot be made or written (nothing is left).
    static bool make(const QString& path, int phrases, QString& problem);
};

}  // namespace framework
