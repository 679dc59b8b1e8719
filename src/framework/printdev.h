// printdev: sends bytes unchanged to a printer as one raw job (the cash drawer's kick
// sequence to a receipt printer, document name "Open Drawer"). The spooler is the raw
// printer layer of the platform (CUPS, or a folder in tests).
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/os/raw_printer.h"

class printdev {
public:
    QString cprintername;  // set by the caller before oopen()
    QString cdocname;
    QString cfilename;     // file that oprintfile() sends
    int nprnhandle = 0;    // non-zero while a job is open
    int nerror = 0;        // result of the last spooler call of oopen(); non-zero = success
    int nopenerror = 0;    // the system's error code of the attempt to open the printer
    QString defprtname;    // kept for callers

    printdev() = default;
    ~printdev() { oclose(); }
    printdev(const printdev&) = delete;
    printdev& operator=(const printdev&) = delete;

    bool oopen();
    bool oprintmem(const QByteArray& bytes);
    // A text goes out in the stored single-byte code page.
    bool oprintmem(const QString& text);
    bool oprintfile();  // the whole file, in blocks of at most 65535 bytes
    bool oclose();      // always true
    bool oisopen() const { return nprnhandle != 0; }

    const os::raw_printer& spooler() const { return printer_; }

private:
    os::raw_printer printer_;
};
