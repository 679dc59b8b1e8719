// What writing a file came to.
#pragma once

#include <QString>

namespace report {

struct file_result {
    bool written = false;
    bool stopped = false;  // Escape: the file was not touched
    int pages = 0;         // pages in the new part of the file
    QString error;
};

}  // namespace report
