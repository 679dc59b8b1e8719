/*
 * Reads the whole file first, then shows its text, or the path with the read error, in a window of
 * its own.
 */
#include "takeover/text_file_window.h"

#include <QFile>

#include "framework/forms/text_window.h"

namespace takeover {

text_window* show_text_file(const QString& form_name, const QString& path)
{
    QFile file(path);
    QString text;
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    else
        text = path + QStringLiteral(": ") + file.errorString();
    auto* w = new text_window(form_name);
    w->centred = true;
    w->start();
    w->set_text(text);
    // The window deletes itself on closing, so the returned pointer is good only until then.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show_form();
    w->bring_to_front();
    return w;
}

}  // namespace takeover
