// device_secrets: what the installation's devices need that nobody but the installation's
// owner may read: the card terminals' passwords and addresses, the signature devices'
// log-on secrets. They lie in the file hqdevices.txt of the installation folder, one
// "name=value" a line (lines beginning with "#" are comments), readable and writable by
// its owner only; a file that others may read or change is refused as a whole. The code
// lists keep only a mark where a secret lies in the file.
//
// Every value the program writes is sealed (sealed_text) under the installation's device
// key, the pass phrase of hqdevicekey.txt beside it, with the entry's name as context:
// "name=sealed:" and the Base64 of the box. A value typed into the file by hand (a
// terminal's address) is read as it stands until the program writes it.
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
    static QString key_file_name() { return QStringLiteral("hqdevicekey.txt"); }

    // The entries of the installation in `root`, opened; an empty set when there is no file;
    // nothing, with `problem`, when the file is open to others or cannot be read. A sealed
    // value that does not open (another installation's key, a changed byte) is left out and
    // named in `problem`.
    static std::optional<std::map<QString, QString>> read(const QString& root, QString& problem);
    // One entry, empty when it is not there (or the file is refused: `problem` says why).
    static QString value(const QString& root, const QString& name, QString* problem = nullptr);
    // Stores one entry sealed (an empty value removes it): the file is written anew beside
    // the old one, readable by its owner only before the secret goes in, and then put in its
    // place. The other entries are kept as they stand.
    static bool write(const QString& root, const QString& name, const QString& value, QString& problem);

private:
    // The file's entries as they stand in it (sealed values still sealed).
    static std::optional<std::map<QString, QString>> stored(const QString& root, QString& problem);
};

}  // namespace framework
