// The command line of the programs: five optional positional arguments (themes, the table
// engine's foreground and background buffer memory, the folder of the guest database, a
// macro name) and the options of a new installation:
//
//   hqdesk [themes [fore [back [shared [macro]]]]] [--supervisor-password-file=PATH | --supervisor-password=TEXT]
//          [--demo] [--prepare] [--driven]
//   hqdesk --store-copy=to-server|from-server|check [--replace]
//   hqdesk --seal-mirror-password=mysql|myuser
//
// --supervisor-password-file reads the first supervisor's password, when the installation is
// created now, from a file only its owner may read ("-": standard input); otherwise the
// program asks for it. --supervisor-password gives it on the command line, which others
// can read while the program runs (throwaway installations); --demo creates the demonstration house
// and its front-desk user with that same password; --prepare creates or updates the
// installation and ends without a window; --store-copy moves the installation between its
// files and its database server (see store_copy_command); --driven lets the starting program
// drive the window by commands on standard input (see input_driver); --seal-mirror-password
// reads a mirror password from standard input and prints the text to store as part 5 of the
// setting, sealed under this installation's key.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace shell {

struct start_arguments {
    QString p_xp, p_fore, p_back, p_shared, p_macro;
    int positional = 0;  // how many of the five were given
    std::optional<QString> supervisor_password;
    std::optional<QString> supervisor_password_file;
    bool demo = false;
    bool prepare = false;
    bool driven = false;
    QString store_copy;   // "to-server", "from-server", "check"; empty: no copy
    bool replace = false;
    QString seal_mirror;  // "mysql" or "myuser": seal a mirror password; empty: no
    QStringList unknown;  // options this program does not know

    // `args` without the program's own name.
    static start_arguments parse(const QStringList& args);
    // kovauto's command line: one optional argument, the folder of the guest database.
    static start_arguments parse_unattended(const QStringList& args);

    bool themes() const;                 // absent or beginning with "XP"
    long long foreground_bytes() const;  // above 1,000,000 as given, else 16,000,000
    bool has_shared() const;             // given and not beginning with "0"
    QString shared_folder() const;       // empty = DATA_SHARED
    bool has_macro() const { return positional >= 5 && !p_macro.isEmpty(); }
    // The folders searched for files named without a folder, below `root`.
    QStringList search_path(const QString& root) const;
};

}  // namespace shell
