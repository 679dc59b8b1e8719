// scanner_sim: a document scanner service on loopback for tests and for trying a desk. It
// answers the status and scan requests of the scanner dialogue in the service's format: a
// ready or not-ready status, a scan answer with result, reservation number, errors, scanned
// fields and the two images; in pieces of a given size, after a delay, for another
// reservation, or not at all; and it can close the connection instead of answering. Every
// request it receives is kept, so a test can read what was sent.
#pragma once

#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace devices {

class scanner_sim : public QObject {
    Q_OBJECT

public:
    explicit scanner_sim(QObject* parent = nullptr);
    ~scanner_sim() override;
    quint16 listen();   // a free loopback port
    quint16 port() const;

    // --- behaviour ----------------------------------------------------------------
    bool ready = true;
    bool status_in_double_quotes = false;   // result="True": not ready for the dialogue
    int piece_size = 0;                     // 0: the whole answer in one write
    int delay_ms = 0;                       // before the scan answer
    bool silent_status = false, silent_scan = false;
    bool close_on_scan = false;             // drops the connection instead of answering
    QString result = QStringLiteral("Success");
    QString errors;
    QString resno;                          // empty: the requested number
    bool with_info = true;
    // Scanned fields in the order written (name, text).
    std::vector<std::pair<QString, QString>> fields = {
        {QStringLiteral("IDtype"), QStringLiteral("Passport")},  {QStringLiteral("PassportNumber"), QStringLiteral("X1234567")},
        {QStringLiteral("LastName"), QStringLiteral("Berger")},  {QStringLiteral("FirstName"), QStringLiteral("Lena")},
        {QStringLiteral("Sex"), QStringLiteral("F")},            {QStringLiteral("DOBISO"), QStringLiteral("1988-04-02")},
        {QStringLiteral("ExpireISO"), QStringLiteral("2031-05-30")}, {QStringLiteral("_NationalityCode"), QStringLiteral("AUT")}};
    // JPEG start and end markers around a word
    QByteArray face = QByteArrayLiteral("\xff\xd8" "face" "\xff\xd9"), page = QByteArrayLiteral("\xff\xd8" "page" "\xff\xd9");

    // The scan answer the service would give for `reg`.
    QByteArray scan_answer(const QString& reg) const;

    // --- what was received ----------------------------------------------------------
    QStringList requests;

private:
    void take(QTcpSocket* s);
    void answer(QTcpSocket* s, const QByteArray& text);

    QTcpServer* server_;
    QByteArray pending_;
};

}  // namespace devices
