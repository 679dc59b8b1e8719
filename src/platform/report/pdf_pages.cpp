/*
 * Rewrites a finished PDF in memory with libqpdf and counts the pages of a file on disk. apply
 * loads the new document, adds its pages to the existing one if named, settles encryption and
 * replaces the caller's bytes with the result. qpdf reports trouble by exception, which both
 * functions turn into a return value.
 */
#include "platform/report/pdf_pages.h"

#include <QFile>

// This file holds qpdf's objects in std::shared_ptr only: its old PointerHolder stays out.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace report::pdf_pages {

bool apply(QByteArray& data, const rewrite& how, QString* error)
{
    try {
        QPDF fresh;
        // qpdf reads from these bytes without copying them, so data has to stay unchanged until
        // w.write() is done.
        fresh.processMemoryFile("new", data.constData(), size_t(data.size()));
        QPDF out;
        const bool existing = !how.existing.isEmpty();
        if (existing) {
            out.processFile(QFile::encodeName(how.existing).constData());
            QPDFPageDocumentHelper target(out);
            // The false argument appends at the end. The streams of the added pages still live in
            // fresh, which therefore has to outlive the write.
            for (QPDFPageObjectHelper& pg : QPDFPageDocumentHelper(fresh).getAllPages())
                target.addPage(pg, false);
        }
        QPDF& result = existing ? out : fresh;
        QPDFWriter w(result);
        w.setOutputMemory();
        w.setStaticID(false);
        if (!how.owner_password.isEmpty()) {
            w.setR6EncryptionParameters("", how.owner_password.constData(), true /*accessibility*/,
                                        false /*extract*/, false /*assemble*/, false /*annotate*/,
                                        false /*forms*/, false /*modify*/, qpdf_r3p_full, true);
        } else {
            // the pages added take the protection of the file they join, unless it is removed
            w.setPreserveEncryption(existing && out.isEncrypted() && !how.remove_protection);
        }
        w.write();
        std::shared_ptr<Buffer> b = w.getBufferSharedPointer();
        data = QByteArray(reinterpret_cast<const char*>(b->getBuffer()), qsizetype(b->getSize()));
        return true;
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
}

int count(const QString& file)
{
    try {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(file).constData());
        return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace report::pdf_pages
