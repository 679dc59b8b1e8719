// Where an installation keeps its data: its SQLite files (the default, for one machine or
// a terminal server) or a PostgreSQL database shared by workstations on separate machines.
// The choice is the file hqstore.ini in the installation folder:
//   [postgresql]
//   host=db.house.lan         a server name or the folder of its Unix socket
//   port=5432
//   database=hq
//   user=desk
//   passfile=/home/desk/.pgpass   optional; a file readable by its owner only
// Section and keys are read without regard to case. A file that is there but not
// understood (no such section, another section, an unknown key, a line that is no
// key=value) is refused, never taken as "the files".
// The file is shared by the workstations, so it never holds a password: that comes from
// the passfile or from the server's own authentication (peer, certificate).
#pragma once

#include <QString>

namespace db {

struct store_settings {
    bool server = false;      // false: the SQLite files
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString passfile;

    static QString file_name() { return QStringLiteral("hqstore.ini"); }
    // The server as messages name it: its host, or "of this machine" for the local socket.
    QString server_name() const { return host.isEmpty() ? QStringLiteral("of this machine") : host; }
    // The settings of the installation in `root` (SQLite when the file is not there).
    // Throws db::error(errc::schema) naming the file when it is not understood, for a
    // password in it, a missing database or user, or a passfile that others may read.
    static store_settings read(const QString& root);
};

}  // namespace db
