/*
 * Keeps a run's error lines in a text file that is emptied on opening and flushed after each line.
 */
#include "engines/takeover/error_file.h"

#include <QDir>

namespace engines::takeover {

error_file::error_file(const QString& folder, const QString& name) : file_(QDir(folder).filePath(name)) {}

error_file::~error_file()
{
    close();
}

bool error_file::open(QString* why)
{
    // QFile refuses to open a file that is already open, so a second run closes it first.
    close();
    lines_ = 0;
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (why)
            *why = file_.fileName() + QStringLiteral(": ") + file_.errorString();
        return false;
    }
    return true;
}

void error_file::line(const QString& text)
{
    // Without an open file the text is dropped and not counted.
    if (!file_.isOpen())
        return;
    file_.write(text.toUtf8());
    file_.write("\r\n", 2);
    file_.flush();
    ++lines_;
}

void error_file::close()
{
    if (file_.isOpen())
        file_.close();
}

QString error_file::path() const
{
    return file_.fileName();
}

}  // namespace engines::takeover
