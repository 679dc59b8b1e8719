/*
 * Opens a PDF with an empty password through libqpdf and copies what the tests compare into a
 * plain struct; an exception from libqpdf is turned into read == false.
 */
#include "pdf_facts.h"

#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

pdf_facts read_pdf_facts(const QString& file)
{
    pdf_facts f;
    try {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(file).constData(), "");
        f.read = true;
        f.encrypted = pdf.isEncrypted();
        f.print_high = pdf.allowPrintHighRes();
        f.modify_all = pdf.allowModifyAll();
        f.modify_annotation = pdf.allowModifyAnnotation();
        f.extract_all = pdf.allowExtractAll();
        f.pages = int(QPDFPageDocumentHelper(pdf).getAllPages().size());
        if (f.encrypted)
            f.owner_key = QByteArray::fromStdString(pdf.getTrailer().getKey("/Encrypt").getKey("/O").getStringValue()).toHex();
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        if (info.isDictionary() && info.hasKey("/Title"))
            f.title = QString::fromStdString(info.getKey("/Title").getUTF8Value());
    } catch (const std::exception&) {
        // Fields filled before the exception keep their values, so a caller has to look at read
        // first.
        f.read = false;
    }
    return f;
}
