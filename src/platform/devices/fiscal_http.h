// fiscal_http: the HTTP post of the fiscal services that close a shift (the Italian fiscal
// printer, the Polish fiscal service): a text/xml body in UTF-8, 30 seconds for connecting
// and for the answer, the answer's body on HTTP 200 and nothing otherwise, with the reason.
// The call waits in a local event loop, so it needs the program's application object.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace devices {

class fiscal_http {
public:
    static constexpr int timeout_ms = 30000;

    static std::optional<QByteArray> post_xml(const QString& url, const QByteArray& body, QString& problem,
                                              int timeout = timeout_ms);
    // The Italian printer's request: a SOAP envelope with two printer commands, the one
    // that reads the printer's serial and then `xml` as given.
    static QByteArray italian_envelope(const QString& xml);
};

}  // namespace devices
