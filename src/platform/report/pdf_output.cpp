/*
 * Draws a job's pages into a PDF held in memory and touches the target only once that PDF is
 * complete. write pulls pages one by one and drops those outside the range. The bytes are then
 * saved directly, or go through pdf_pages::apply first when there is a file to append to or
 * protection to set.
 */
#include "platform/report/pdf_output.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QSaveFile>

#include "platform/report/page_painter.h"
#include "platform/report/pdf_pages.h"
#include "platform/report/report_job.h"

namespace report {

namespace {

constexpr int pdf_resolution = 1200;

// Page setups count in 1/10000 inch: 85000 by 110000 gives 8.5 by 11 inches. ExactMatch keeps Qt
// from snapping an odd size to a nearby standard one.
QPageSize page_size(const page_setup& s)
{
    return QPageSize(QSizeF(s.width / 10000.0, s.height / 10000.0), QPageSize::Inch, QString(), QPageSize::ExactMatch);
}

QString random_password()
{
    // Filled as six 32-bit words, so the length must stay a multiple of 4; hex turns the 24 bytes
    // into 48 characters.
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
            // Pages come in sequence, so those before the range are rendered and dropped; past its
            // end the job is finished early.
            if (!o.range.contains(n)) {
                if (o.range.past_end(n)) {
                    job.finish();
                    break;
                }
                continue;
            }
            // The size must be set before its page begins: painter.begin opens the first page,
            // newPage the later ones.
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
            // 1200 / 10000 = 0.12 device pixels per unit, so 85000 units span 10200 pixels.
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
        // Ending the painter completes the PDF, so the buffer is read only after this.
        painter.end();
    }
    QByteArray data = buffer.data();
    // A missing or empty file has no pages to join, so an append to it becomes a plain write.
    const bool existing = o.append && QFileInfo(o.file).isFile() && QFileInfo(o.file).size() > 0;
    if (!existing && !o.protect) {
        r.written = save(o.file, data, &r.error);
        return r;
    }
    pdf_pages::rewrite how;
    if (existing)
        how.existing = o.file;
    if (o.protect)
        how.owner_password = random_password().toLatin1();
    how.remove_protection = o.remove_protection;
    QString why;
    if (!pdf_pages::apply(data, how, &why)) {
        r.error = QStringLiteral("%1: %2").arg(o.file, why);
        return r;
    }
    r.written = save(o.file, data, &r.error);
    return r;
}

int pdf_output::page_count(const QString& file)
{
    return pdf_pages::count(file);
}

}  // namespace report
