// qrcode: one QR-code image file per call, drawn from libqrencode's symbol with 4 modules of
// quiet zone. f_qr draws its large symbols (sizes above 12) through it.
//
// The image format follows the file name's extension (PNG for the default name). An image
// that cannot be written is an error: callers hand the file on and must not find it missing.
#pragma once

#include <QImage>
#include <QString>

class qrcode {
public:
    // The folder the images go to; a "/" is added when it does not end in one.
    QString cOutputDirectory;

    // Writes the QR code of `data` (UTF-8) to cOutputDirectory + `file_name` ("QRCode.PNG"
    // when empty) at error-correction level `ecc` (0 L, 1 M, 2 Q, 3 H; out of range is
    // bounded) with `pixel_size` pixels a module (0 counts as 1). Returns the full name;
    // throws std::runtime_error when the text does not fit or the file is not written.
    QString createqrimage(const QString& data, const QString& file_name = {}, int ecc = 2, int pixel_size = 1) const;
    // The same for bytes as they stand (f_qr's texts in the installation's code page).
    QString createqrimage(const QByteArray& data, const QString& file_name = {}, int ecc = 2, int pixel_size = 1) const;

    // Saves `img` as `name`, in the format its extension names; throws when not written.
    static void save(const QImage& img, const QString& name);

    // The image createqrimage writes, for the same arguments.
    static QImage image(const QByteArray& data, int ecc, int pixel_size);
    // The symbol's modules, one pixel each, with `margin` modules of quiet zone, at level `ecc`
    // (as above); `version` is the smallest symbol version used (0: the smallest that holds
    // the text). Throws std::runtime_error when the text does not fit.
    static QImage symbol(const QByteArray& data, int ecc, int margin, int version = 0);
};
