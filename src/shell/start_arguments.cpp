/*
 * Turns the argument list into a start_arguments value and answers questions about it with
 * defaults filled in. parse() separates options from the five positional arguments, while
 * parse_unattended() accepts a single folder. The question methods use positional to tell an
 * argument that was left out from one given empty. Nothing is rejected here: what does not fit is
 * collected in unknown for the caller.
 */
#include "shell/start_arguments.h"

#include <QDir>

namespace shell {

namespace {

// Text that is no number, and any value up to and including 1,000,000, gives the fallback:
// "8000000" is taken as given, "500000" becomes 16,000,000.
long long bytes(const QString& arg, long long fallback)
{
    bool ok = false;
    const long long n = arg.trimmed().toLongLong(&ok);
    return ok && n > 1000000 ? n : fallback;
}

}  // namespace

start_arguments start_arguments::parse(const QStringList& args)
{
    start_arguments a;
    // The order is that of the command line, because positional serves as the index.
    QString* fields[] = {&a.p_xp, &a.p_fore, &a.p_back, &a.p_shared, &a.p_macro};
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1String("--supervisor-password-file="))) {
            // Takes everything after the first equals sign, so the value may contain further ones.
            a.supervisor_password_file = arg.section(u'=', 1);
        } else if (arg.startsWith(QLatin1String("--supervisor-password="))) {
            a.supervisor_password = arg.section(u'=', 1);
        } else if (arg == QLatin1String("--demo")) {
            a.demo = true;
        } else if (arg == QLatin1String("--prepare")) {
            a.prepare = true;
        } else if (arg == QLatin1String("--driven")) {
            a.driven = true;
        } else if (arg.startsWith(QLatin1String("--store-copy="))) {
            a.store_copy = arg.section(u'=', 1);
        } else if (arg.startsWith(QLatin1String("--seal-mirror-password="))) {
            a.seal_mirror = arg.section(u'=', 1);
        } else if (arg == QLatin1String("--replace")) {
            a.replace = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            // Must come after the known options, since this test matches them as well.
            a.unknown << arg;
        } else if (a.positional < 5) {
            *fields[a.positional++] = arg;
        } else {
            a.unknown << arg;
        }
    }
    return a;
}

start_arguments start_arguments::parse_unattended(const QStringList& args)
{
    start_arguments a;
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1String("--")) || a.positional > 0) {
            a.unknown << arg;
        } else {
            a.p_shared = arg;
            // The folder is the fourth positional argument, and has_shared() asks for at least
            // four. The three before it count as given but empty, so themes() answers false here.
            a.positional = 4;
        }
    }
    return a;
}

bool start_arguments::themes() const
{
    return positional < 1 || p_xp.startsWith(QLatin1String("XP"), Qt::CaseInsensitive);
}

long long start_arguments::foreground_bytes() const { return bytes(p_fore, 16000000); }

bool start_arguments::has_shared() const
{
    return positional >= 4 && !p_shared.trimmed().isEmpty() && !p_shared.startsWith(u'0');
}

QString start_arguments::shared_folder() const
{
    // A relative folder is resolved against the current directory.
    return has_shared() ? QDir(QDir::fromNativeSeparators(p_shared.trimmed())).absolutePath() : QString();
}

QStringList start_arguments::search_path(const QString& root) const
{
    const QDir r(root);
    // The order of the list is fixed; a shared folder given on the command line takes the place of
    // DATA_SHARED, in third position.
    return {r.filePath(QStringLiteral("DATA_FIX")), r.filePath(QStringLiteral("DATA_VAR")),
            has_shared() ? shared_folder() : r.filePath(QStringLiteral("DATA_SHARED")),
            r.filePath(QStringLiteral("EXCHANGE")), r.filePath(QStringLiteral("INTERFACE"))};
}

}  // namespace shell
