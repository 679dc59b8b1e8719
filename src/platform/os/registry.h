// The workstation's registry: text values under keys of the current user or of the
// machine, kept in QSettings INI files (one file per key, "SOFTWARE\Nelv" becomes
// SOFTWARE/Nelv.ini under the scope's folder). Tests point the two folders elsewhere.
#pragma once

#include <optional>

#include <QString>

namespace os {

class registry {
public:
    enum class scope { user, machine };

    // Default folders: the user's configuration folder and the system's (XDG).
    registry();
    registry(QString user_folder, QString machine_folder);

    // The text value `name` under `key` ("Nelv", "SOFTWARE\Nelv"); nullopt when the key
    // or the value is absent. Key parts that would leave the folder ("..", absolute
    // paths) name no key.
    std::optional<QString> read_text(scope where, const QString& key, const QString& name) const;
    bool write_text(scope where, const QString& key, const QString& name, const QString& value) const;

    QString file_of(scope where, const QString& key) const;  // empty for a key that names no file

private:
    QString user_;
    QString machine_;
};

}  // namespace os
