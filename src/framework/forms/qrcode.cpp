/*
 * Encodes bytes as a QR symbol with libqrencode, enlarges it and writes it to an image file.
 * createqrimage runs the chain: image takes the bare symbol and scales it, and save writes it in
 * the format its name asks for. A failure to encode or write is thrown as std::runtime_error, so a
 * returned name means that the file was written.
 */
#include "framework/forms/qrcode.h"

#include <stdexcept>

#include <qrencode.h>

#include <QDir>
#include <QFileInfo>

QImage qrcode::symbol(const QByteArray& data, int ecc, int margin, int version)
{
    static const QRecLevel levels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    // ecc is held to 0..3: -1 counts as 0 (level L) and 7 as 3 (level H).
    QRcode* code = QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), version,
                                     levels[qBound(0, ecc, 3)]);
    if (!code)
        throw std::runtime_error("the text does not fit a QR code");
    // The margin counts in modules on both sides: a symbol 21 wide with margin 4 gives 29.
    const int n = code->width, side = n + 2 * margin;
    QImage img(side, side, QImage::Format_Mono);
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    img.fill(0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (code->data[y * n + x] & 1)
                img.setPixel(x + margin, y + margin, 1);
    // The library allocated the symbol, so it is freed here, after its last read.
    QRcode_free(code);
    return img;
}

QImage qrcode::image(const QByteArray& data, int ecc, int pixel_size)
{
    const QImage img = symbol(data, ecc, 4);
    const int side = img.width();
    // Zero and negative sizes count as 1. At 3, an image 29 wide becomes 87.
    const int px = pixel_size <= 0 ? 1 : pixel_size;
    return px == 1 ? img : img.scaled(side * px, side * px);
}

void qrcode::save(const QImage& img, const QString& name)
{
    const QByteArray suffix = QFileInfo(name).suffix().toUpper().toLatin1();
    // Both JPEG spellings become "JPG", so the test below gives either of them quality 100; -1
    // leaves other formats at their default.
    const QByteArray format = suffix.isEmpty() ? QByteArrayLiteral("PNG") : suffix == "JPEG" ? QByteArrayLiteral("JPG") : suffix;
    if (!img.convertToFormat(QImage::Format_RGB32).save(name, format.constData(), format == "JPG" ? 100 : -1))
        throw std::runtime_error("the QR image could not be written: " + name.toStdString());
}

QString qrcode::createqrimage(const QString& data, const QString& file_name, int ecc, int pixel_size) const
{
    return createqrimage(data.toUtf8(), file_name, ecc, pixel_size);
}

QString qrcode::createqrimage(const QByteArray& data, const QString& file_name, int ecc, int pixel_size) const
{
    QString folder = QDir::fromNativeSeparators(cOutputDirectory);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString name = folder + (file_name.trimmed().isEmpty() ? QStringLiteral("QRCode.PNG") : file_name.trimmed());
    save(image(data, ecc, pixel_size), name);
    return name;
}
