// device_secrets: what the installation's devices need that nobody but the installation's
// owner may read: the card terminals' passwords and addresses, the signature devices'
// log-on secrets. They lie in the file hqdevices.txt of the installation folder, one
// "name=value" a line (lines beginning with "#" are comments), readable and writable by
// its owner only; a file that others may read or change is refused as a whole. The code
// lists keep only a mark where a secret lies in the file.
//
// Names: "card" and "card2" the address ("host:port") of the terminal each driver talks to;
// "card.<desk>" the password of the desk's terminal; "tse.<device id or client id>" the
// log-on secret of a signature device.
#pragma once

#include <map>
#include <optional>

#include <QString>

namespace framework {

class device_secrets {
public:
    static QString file_name() { return QStringLiteral("hqdevices.txt"); }

    // The entries of the installation in `root`; an empty set when there is no file;
    // nothing, with `problem`, when the file is open to others or cannot be read.
    static std::optional<std::map<QString, QString>> read(const QString& root, QString& problem);
    // One entry, empty when it is not there (or the file is refused: `problem` says why).
    static QString value(const QString& root, const QString& name, QString* problem = nullptr);
    // Stores one entry (an empty value removes it): the file is written anew beside the old
    // one, readable by its owner only before the secret goes in, and then put in its place.
    static bool write(const QString& root, const QString& name, const QString& value, QString& problem);
};

}  // namespace framework
