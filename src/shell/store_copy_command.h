// hqdesk --store-copy=to-server|from-server|check [--replace]: moves the installation in
// the current folder between its SQLite files and the database server its hqstore.ini
// names, or compares the two, without a window. Progress and differences go to standard
// output, errors to standard error; the exit code is 0 when the copy or the check came
// out right.
#pragma once

#include <QString>
#include <QTextStream>

namespace shell {

struct store_copy_command {
    // `mode` as given after "--store-copy=". Returns the program's exit code.
    static int run(const QString& root, const QString& mode, bool replace, QTextStream& out, QTextStream& err);
};

}  // namespace shell
