/*
 * Writes the scanner's two XML requests, gathers its answers and turns the scan answer into a
 * scan_result. Pieces go into scan_collector until the end tag closes the text; that text is then
 * tested by ready for a status request, or read by scan_result::parse for a scan. parse needs the
 * reservation number because images and lines are kept only once the answer has named it.
 */
#include "engines/travellers/scan_answer.h"

#include <QXmlStreamReader>

#include "platform/xbase/plain_text.h"

namespace engines::travellers {

namespace scan_text {

QByteArray status_request()
{
    return QByteArrayLiteral("<?xml version='1.0'?><scan2PMS><request type='getscannerStatus'></request></scan2PMS>");
}

// Both texts are escaped so that a "<" or "&" in them cannot break the XML. The number is trimmed,
// as it is when the answer is compared with it.
QByteArray scan_request(const QString& reg, const QString& workstation)
{
    return QByteArrayLiteral("<?xml version='1.0'?><scan2PMS><request type='getID' workstation='") +
           workstation.toHtmlEscaped().toUtf8() +
           QByteArrayLiteral("' getFaceImage='True' getImage='True' Device='SCANNER01'></request><resNO>") +
           reg.trimmed().toHtmlEscaped().toUtf8() + QByteArrayLiteral("</resNO></scan2PMS>");
}

// A plain text search: the attribute must follow "response" after one blank and be in single
// quotes.
bool ready(const QString& status_answer) { return status_answer.contains(QLatin1String("response result='True'")); }

}  // namespace scan_text

void scan_collector::clear()
{
    bytes_.clear();
    pieces_ = 0;
}

// An empty piece is not counted.
bool scan_collector::add(const QByteArray& piece)
{
    if (piece.isEmpty())
        return complete();
    bytes_.append(piece);
    ++pieces_;
    return complete();
}

// Looks at the joined bytes, so an end tag split as "</scan2" and "PMS>" is still found. The tag
// must be the very last bytes.
bool scan_collector::complete() const { return bytes_.endsWith("</scan2PMS>"); }

bool scan_result::accepted(const QString& reg) const
{
    return readable && result == u"Success" && errors.isEmpty() && resno == reg.trimmed();
}

// Walks the XML once, in document order. readElementText consumes an element up to its end tag, so
// the loop does not see that element's children or its end.
scan_result scan_result::parse(const QString& xml, const QString& reg)
{
    scan_result r;
    QXmlStreamReader x(xml);
    const QString want = reg.trimmed();
    const auto good = [&r, &want] { return r.result == u"Success" && r.errors.isEmpty() && r.resno == want; };
    bool in_info = false;
    xbase::control_filter plain;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.name() == u"SCANNEDINFO") {
            in_info = false;
            continue;
        }
        if (!x.isStartElement())
            continue;
        const QString name = x.name().toString();
        if (name == u"scan2PMS")
            continue;
        if (name == u"response") {
            r.result = x.attributes().value(QStringLiteral("result")).toString();
            continue;
        }
        if (name == u"SCANNEDINFO") {
            r.has_info = in_info = true;
            continue;
        }
        if (name == u"resNO" || name == u"errors" || name == u"ImageFaceBase64" || name == u"ImageBase64") {
            // Taken before the element is read, so it reflects only what came earlier. An image
            // placed before resNO is dropped, as the number does not match yet.
            const bool was_good = good();
            const QString text = x.readElementText(QXmlStreamReader::IncludeChildElements);
            if (name == u"resNO")
                r.resno = text.trimmed();
            else if (name == u"errors")
                r.errors = text.trimmed();
            else if (was_good)
                (name == u"ImageBase64" ? r.fullimg : r.photo) = QByteArray::fromBase64(text.toLatin1());
            continue;
        }
        const bool was_good = good();
        const bool child_of_info = in_info;
        const QString text = x.readElementText(QXmlStreamReader::IncludeChildElements);
        // the scanner's texts become fields: they lose their control characters, counted
        if (child_of_info)
            r.info.insert(name.toLower(), plain.line(text));
        if (was_good)
            r.lines.emplace_back(name, xbase::without_controls(text));
    }
    r.controls_dropped = plain.dropped();
    r.readable = !x.hasError();
    // Broken XML may have passed for good up to the break, so images and lines go; `info` stays,
    // but accepted refuses the result.
    if (!r.readable) {
        r.photo.clear();
        r.fullimg.clear();
        r.lines.clear();
    }
    return r;
}

}  // namespace engines::travellers
