/*
 * Runs one raw print job at a time, from oopen() through the oprint calls to oclose(), with
 * nprnhandle telling whether a job is open.
 */
#include "framework/printdev.h"

#include <QFile>

#include "platform/xbase/code_page.h"
#include "platform/xbase/convert.h"

bool printdev::oopen()
{
    // Ends a job still open, so that the handle never stands for two.
    oclose();
    const bool ok = printer_.open(cprintername, cdocname);
    nopenerror = printer_.error();
    nerror = ok ? 1 : 0;
    nprnhandle = ok ? 1 : 0;
    return ok;
}

bool printdev::oprintmem(const QByteArray& bytes)
{
    if (!oisopen() || bytes.isEmpty())
        return false;
    return printer_.write(bytes);
}

bool printdev::oprintmem(const QString& text)
{
    return oprintmem(xbase::code_page::by_name(xbase::settings::defaults().code_page).encode(text));
}

bool printdev::oprintfile()
{
    if (!oisopen() || cfilename.isEmpty())
        return false;
    QFile f(cfilename);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() <= 0)
        return false;
    bool ok = true;
    while (!f.atEnd()) {
        const QByteArray block = f.read(65535);
        if (block.isEmpty())
            break;
        // A failed block makes the result false, but the rest is still sent. A file of 100000
        // bytes goes out as 65535 and 34465.
        if (!printer_.write(block))
            ok = false;
    }
    return ok;
}

bool printdev::oclose()
{
    // Makes a repeated close harmless; oopen() and the destructor call it without asking.
    if (nprnhandle != 0) {
        printer_.close();
        nprnhandle = 0;
    }
    return true;
}
