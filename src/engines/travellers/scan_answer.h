// scan_answer: the texts of the identity-document scanner service. The two requests, the
// collector that joins an answer's pieces (complete when the text ends with the root's end
// tag, however it was split; linear in the answer's length), the status answer's readiness,
// and the scan answer read with an XML reader: result, reservation number, errors, the
// scanned fields and the two images. Images and field lines count only when met after a good
// result for the requested reservation, as the service writes them last.
#pragma once

#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace engines::travellers {

namespace scan_text {

QByteArray status_request();
QByteArray scan_request(const QString& reg, const QString& workstation = QStringLiteral("FRONTDESK"));
bool ready(const QString& status_answer);

}  // namespace scan_text

class scan_collector {
public:
    void clear();
    // Appends a piece; true when the answer is now complete.
    bool add(const QByteArray& piece);
    bool complete() const;
    int pieces() const { return pieces_; }
    qsizetype length() const { return bytes_.size(); }
    QString text() const { return QString::fromUtf8(bytes_); }

private:
    QByteArray bytes_;
    int pieces_ = 0;
};

struct scan_result {
    bool readable = false;      // well-formed XML
    QString result, resno, errors;
    bool has_info = false;      // a SCANNEDINFO element
    QHash<QString, QString> info;   // its children by lower-case name
    std::vector<std::pair<QString, QString>> lines;   // other elements met while good, for the field list
    QByteArray photo, fullimg;  // decoded, when met while good
    long long controls_dropped = 0;   // control characters taken out of the scanned texts
    // A good scan of reservation `reg` (trimmed comparison of the number).
    bool accepted(const QString& reg) const;
    QString value(const QString& element) const { return info.value(element.toLower()); }

    static scan_result parse(const QString& xml, const QString& reg);
};

}  // namespace engines::travellers
