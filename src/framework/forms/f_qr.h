// f_qr: QR-code image files for report layouts (the receipt's QR code). One object serves
// one print: images made without a file name of their own go to the object's private
// temporary folder, which goes with the object.
//
// Every image is drawn here, from libqrencode's symbol: a text of up to 255 characters at
// sizes 2..12 with 4 modules of quiet zone and `size` pixels a module (33 x size pixels for
// the smallest symbols); a larger size at one pixel a module with the error correction
// asked for; a longer text at level L without quiet zone, scaled to the pixel size its
// length calls for. No web service is asked, so a guest's receipt text never leaves the
// machine.
#pragma once

#include <QImage>
#include <QString>

class f_qr {
public:
    enum image_type { bmp = 0, jpg = 1, png = 2 };

    f_qr();
    ~f_qr();
    f_qr(const f_qr&) = delete;
    f_qr& operator=(const f_qr&) = delete;

    QString ctemppath;              // the private temporary folder, with a trailing "/"
    bool ldeletetempfiles = true;   // empty and remove it when the object goes

    // The image of `text` in `file` (or a new file of the private folder when empty);
    // size 2..99 (default 4), type 0 BMP, 1 JPG, 2 PNG, ecc 0..3 (L, M, Q, H; used for sizes
    // above 12). Returns the file's full name; the extension follows the type. Throws
    // std::runtime_error when the text does not fit a QR symbol or the file is not written
    // (sizes above 12 are drawn by qrcode::createqrimage).
    QString qrbarcodeimage(const QString& text, const QString& file = {}, int size = 4, int type = bmp, int ecc = 0);

    // The system's temporary folder with a trailing "/".
    static QString temppath();
    // Deletes every file of `folder`; false when the name is empty or the folder missing.
    static bool emptyfolder(const QString& folder);

    // The symbol drawn as the rules above say (tests read it back).
    static QImage render(const QString& text, int size, int ecc);
    // Pixel size of a long text's image, by its length.
    static int long_text_pixels(int length);
};
