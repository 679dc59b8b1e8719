#include "platform/report/pdf_output.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QSaveFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/report/page_painter.h"
#include "platform/report/report_job.h"

namespace report {

namespace {

constexpr int pdf_resolution = 1200;

QPageSize page_size(const page_setup& s)
{
    return QPageSize(QSizeF(s.width / 10000.0, s.height / 10000.0), QPageSize::Inch, QString(), QPageSize::ExactMatch);
}

QString random_password()
{
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

bool save(const QString& file, const QByteArray& data, QString* error)
{
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        *error = QStringLiteral("%1: %2").arg(file, f.errorString());
        return false;
    }
    return true;
}

}  // namespace

file_result pdf_output::write(report_job& job, const options& o)
{
    file_result r;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(pdf_resolution);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setCreator(QStringLiteral("hq"));
        writer.setTitle(job.title());
        QPainter painter;
        page_painter pp;
        page p;
        int n = 0;
        while (job.next_page(p)) {
            ++n;
            if (!o.range.contains(n)) {
                if (o.range.past_end(n)) {
                    job.finish();
                    break;
                }
                continue;
            }
            writer.setPageSize(page_size(p.setup));
            if (r.pages == 0) {
                if (!painter.begin(&writer)) {
                    r.error = QStringLiteral("%1: the PDF writer did not start").arg(o.file);
                    job.finish();
                    return r;
                }
            } else {
                writer.newPage();
            }
            painter.save();
            const double k = pdf_resolution / 10000.0;
            painter.scale(k, k);
            pp.paint_units(painter, p);
            painter.restore();
            ++r.pages;
        }
        if (job.stopped()) {
            r.stopped = true;
            if (painter.isActive())
                painter.end();
            return r;
        }
        if (r.pages == 0) {
            // Nothing in range (or no layout): an empty file would be a broken PDF.
            return r;
        }
        painter.end();
    }
    QByteArray data = buffer.data();
    const bool existing = o.append && QFileInfo(o.file).isFile() && QFileInfo(o.file).size() > 0;
    if (!existing && !o.protect) {
        r.written = save(o.file, data, &r.error);
        return r;
    }
    try {
        QPDF fresh;
        fresh.processMemoryFile("new", data.constData(), size_t(data.size()));
        QPDF out;
        QByteArray old_name = QFile::encodeName(o.file);
        if (existing) {
            out.processFile(old_name.constData());
            QPDFPageDocumentHelper target(out);
            for (QPDFPageObjectHelper& pg : QPDFPageDocumentHelper(fresh).getAllPages())
                target.addPage(pg, false);
        }
        QPDF& result = existing ? out : fresh;
        QPDFWriter w(result);
        w.setOutputMemory();
        w.setStaticID(false);
        if (o.protect) {
            const QByteArray owner = random_password().toLatin1();
            w.setR6EncryptionParameters("", owner.constData(), true /*accessibility*/, false /*extract*/,
                                        false /*assemble*/, false /*annotate*/, false /*forms*/,
                                        false /*modify*/, qpdf_r3p_full, true);
        } else {
            // the pages added take the protection of the file they join, unless it is removed
            w.setPreserveEncryption(existing && out.isEncrypted() && !o.remove_protection);
        }
        w.write();
        std::shared_ptr<Buffer> b = w.getBufferSharedPointer();
        data = QByteArray(reinterpret_cast<const char*>(b->getBuffer()), qsizetype(b->getSize()));
    } catch (const std::exception& e) {
        r.error = QStringLiteral("%1: %2").arg(o.file, QString::fromUtf8(e.what()));
        return r;
    }
    r.written = save(o.file, data, &r.error);
    return r;
}

int pdf_output::page_count(const QString& file)
{
    try {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(file).constData());
        return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace report
