/*
 * Creates pass phrase files and reads the first line back. pass_phrase calls make only when no
 * file is there, then reads the path the same way whoever created it.
 */
#include "framework/key_file.h"

#include <QFile>
#include <QFileInfo>

#include "framework/sealed_text.h"
#include "platform/os/secret_file.h"

namespace framework {

bool key_file::make(const QString& path, int phrases, QString& problem)
{
    QFile f(path);
    // NewOnly lets the open itself decide who creates the file, so an existing one is never
    // overwritten; its content is not checked here.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(path))
            return true;
        problem = QStringLiteral("the file %1 cannot be made").arg(path);
        return false;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray text;
    for (int i = 0; i < phrases; ++i)
        text += (sealed_text::random_pass_phrase() + u'\n').toUtf8();
    // The flush belongs to the test: buffered bytes may fail only when they reach the disk.
    const bool ok = f.write(text) == text.size() && f.flush();
    sealed_text::wipe(text);
    f.close();
    if (!ok) {
        // A partial file left behind would count as already made at the next call.
        f.remove();
        problem = QStringLiteral("the file %1 cannot be written").arg(path);
    }
    return ok;
}

std::optional<QString> key_file::pass_phrase(const QString& path, bool make, QString& problem)
{
    if (!QFileInfo(path).isFile()) {
        if (!make) {
            problem = QStringLiteral("the file %1 is not there").arg(path);
            return std::nullopt;
        }
        if (!key_file::make(path, 1, problem))
            return std::nullopt;
    }
    auto line = os::secret_file::first_line(path, problem);
    // A message already in `problem` is kept, so callers should pass it in empty.
    if (!line || line->trimmed().isEmpty()) {
        if (problem.isEmpty())
            problem = QStringLiteral("the file %1 holds no pass phrase").arg(path);
        return std::nullopt;
    }
    return line->trimmed();
}

}  // namespace framework
