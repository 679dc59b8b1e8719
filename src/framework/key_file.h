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
};

}  // namespace framework
